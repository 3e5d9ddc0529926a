// The small routines beside the carousel and the rankings list: the
// carousel's two motion steps and its sprite group, the placement of the
// list's second row set after a scroll back, and the text widget's copy
// assignment with its placed-widget base.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/frontend/rankings_screens.h"

namespace vlrx86::body {

using kit::Ctx;

namespace motion {
inline constexpr u32 kScaleVector = 0x40F050, kAddVector = 0x40EF10;
inline constexpr u32 kPosition = 0xBC, kScale = 0xE0, kPositionActive = 0x104, kScaleActive = 0x108,
                     kTimeStep = 0x114, kGroup = 0xB8, kGroupLimit = 21;
// A motion record: current, target, step, three floats each.
inline constexpr u32 kTarget = 12, kStep = 24;

// One time step of a motion record: the step scaled by the frame's time is
// added to the current vector, z included; the motion ends once x and y have
// each stopped or passed their target.
template <class S>
void step(Ctx<S>& k, u32 self, u32 record, u32 active) {
    if (k.r32(self + active) == 0) return;
    const u32 current = self + record, target = current + kTarget, rate = current + kStep;
    bool x_done = k.rf(rate) == 0.0f, y_done = k.rf(rate + 4) == 0.0f;
    kit::Locals moved(k.c, 12);
    k.external(kScaleVector, moved.base, rate, k.rf(self + kTimeStep));
    k.external(kAddVector, current, moved.base);
    auto arrived = [&](u32 axis) {
        const float s = k.rf(rate + axis), c = k.rf(current + axis), t = k.rf(target + axis);
        return (s < 0.0f && c <= t) || (s > 0.0f && c >= t);
    };
    x_done = x_done || arrived(0);
    y_done = y_done || arrived(4);
    if (!(x_done && y_done)) return;
    for (u32 o = 0; o < 12; o += 4) k.w32(current + o, k.r32(target + o));
    k.w32(self + active, 0);
}
}  // namespace motion

// 0x51B8D0 and 0x51B9F0: the carousel's scale and position motion steps.
template <class S>
void F_51b8d0(Ctx<S>& k, u32 self) {
    motion::step(k, self, motion::kScale, motion::kScaleActive);
}
template <class S>
void F_51b9f0(Ctx<S>& k, u32 self) {
    motion::step(k, self, motion::kPosition, motion::kPositionActive);
}

// 0x51BE10: the items' sprite group; 21 is admitted with the 21 groups.
template <class S>
u32 F_51be10(Ctx<S>& k, u32 self, u32 group) {
    if (group <= motion::kGroupLimit) k.w32(self + motion::kGroup, group);
    return group;
}

// 0x51CA90: the second row set moved down by `steps` row pitches, placed at
// once (current = target, no step); the window from `first` is shown and
// every other row hidden. Answers the rows in use, or the window for an
// empty list.
template <class S>
u32 F_51ca90(Ctx<S>& k, u32 self, u32 first, u32 steps) {
    using namespace rankings;
    const i64 window = k.r8(self + kSixRows) != 0 ? 6 : 5;
    if (static_cast<i32>(k.r32(self + kRowsInUse)) < 1) return static_cast<u32>(window);
    const float d = static_cast<float>(static_cast<long double>(static_cast<i32>(steps)) * k.rf(scroll::kPitch));
    for (i32 n = 0; n < static_cast<i32>(k.r32(self + kRowsInUse)); ++n) {
        const u32 row = self + kShown + static_cast<u32>(n) * kRowBytes;
        const float x = k.rf(scroll::kRowX);
        k.wf(row + scroll::kX, x);
        k.wf(row + scroll::kX2, x);
        const float y = k.rf(row + scroll::kY) + d;
        k.wf(row + scroll::kY, y);
        k.wf(row + scroll::kY2, y);
        k.wf(row + scroll::kZ, 0.0f);
        for (u32 o = scroll::kZeroFrom; o < scroll::kZeroTo; o += 4) k.w32(row + o, 0);
        k.w32(row + scroll::kOne, 1);
        const i64 f = static_cast<i32>(first);
        if (f <= n && n < f + window) {
            k.w32(row + kVisible, 1);
        } else {
            k.w32(row + kVisible, 0);
            k.template method<scroll::kHide>(row);
        }
    }
    return k.r32(self + kRowsInUse);
}

// 0x51D050: the placed-widget base's copy assignment; the vtable stays.
template <class S>
u32 F_51d050(Ctx<S>& k, u32 self, u32 src) {
    for (u32 o : {0x04u, 0x08u}) k.w32(self + o, k.r32(src + o));
    for (u32 o = 0x0C; o <= 0x1A; o += 2) k.w16(self + o, k.r16(src + o));
    for (u32 o = 0x1C; o <= 0x28; o += 4) k.w32(self + o, k.r32(src + o));
    for (u32 o = 0x2C; o <= 0x33; ++o) k.w8(self + o, k.r8(src + o));
    return self;
}

// 0x51EFC0: the text widget's copy assignment, member by member: the pad
// bytes +0x44E, +0x44F and +0x471 to +0x473 keep the destination's.
template <class S>
u32 F_51efc0(Ctx<S>& k, u32 self, u32 src) {
    k.template method<0x51d050>(self, src);
    auto words = [&](u32 from, u32 to) {
        for (u32 o = from; o <= to; o += 4) k.w32(self + o, k.r32(src + o));
    };
    words(0x34, 0x48);
    k.w8(self + 0x4C, k.r8(src + 0x4C));
    k.w8(self + 0x4D, k.r8(src + 0x4D));
    for (u32 o = 0x4E; o <= 0x44D; ++o) k.w8(self + o, k.r8(src + o));
    words(0x450, 0x46C);
    k.w8(self + 0x470, k.r8(src + 0x470));
    words(0x474, 0x488);
    return self;
}

}  // namespace vlrx86::body
