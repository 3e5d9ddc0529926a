// Kind 24's own routines around its update and draw: the object reset, its
// 256 x 256 render target made and released, and the course points its
// event's kind record carries, each active from its start road point until
// the player car passes its end road point.
#pragma once

#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

namespace k24 {
// ---- The object --------------------------------------------------------------------
inline constexpr u32 kManager = 4, kKind = 8, kPointsReady = 12, kCurrentPoint = 16, kPointCount = 20,
                     kTargetTexture = 124, kTargetSurface = 128;
inline constexpr u32 kNoPoint = 0xFFFFFFFF;
inline constexpr u32 kRedrawSlot = 9;
// ---- Manager, event, kind record, car ------------------------------------------------
inline constexpr u32 kCurrentEvent = 0x80, kPlayerCar = 0x7660, kCarRoadPoint = 0x64;
inline constexpr u32 kEventStart = 0x00, kEventKindRecord = 0x58;
inline constexpr u32 kRecordKind = 0x00, kRecordPoints = 0x70, kRecordPointsRelative = 0x74;
// ---- Course point -------------------------------------------------------------------
inline constexpr u32 kPointSize = 32, kActive = 0, kDone = 4, kPosition = 12, kPointStart = 24, kPointEnd = 28;
inline constexpr u32 kEndMark = 0xFFFFFFFF;
// ---- Services -----------------------------------------------------------------------
inline constexpr u32 kNothing = 0x49A650, kStatePush = 0x440D50, kStatePop = 0x440D70, kVoice = 0x45BD30,
                     kRand = 0x580F40;
inline constexpr u32 kVoiceOdd = 244, kVoiceEven = 243, kVoiceInterval = 60, kVoicePriority = 4;
inline constexpr u32 kTargetSide = 256, kRenderTargetUsage = 1, kArgb = 21, kDefaultPool = 0;
}  // namespace k24

// 0x507100: the object reset: the words of the class's update and draw back
// to their starting values, the texture released (its word kept), then the
// redraw slot inside allocator state 1, ending in the state's pop.
template <class S>
Tail F_507100(Ctx<S>& k, u32 self) {
    using namespace k24;
    k.c.ecx = self;
    k.external(kNothing);
    const u32 texture = k.r32(self + kTargetTexture);
    k.w32(self + kPointsReady, 0);
    k.w32(self + kCurrentPoint, kNoPoint);
    k.w32(self + kPointCount, 0);
    for (const u32 o : {24u, 28u, 32u, 48u, 36u, 40u}) k.w32(self + o, 0);
    k.w32(self + 84, 174);
    k.w32(self + 88, 154);
    k.w32(self + 92, 4);
    k.w32(self + 96, 30);
    k.wf(self + 100, 0.0f);
    k.w8(self + 44, 0);
    if (texture != 0) k.template call<0x411b20>(texture);
    k.external(kStatePush, 1u);
    k.virtual_call(self, kRedrawSlot);
    return k.jump_to(kStatePop);
}

// 0x507180: the render target and its level-0 surface. A creation that
// leaves no texture asks for no surface.
template <class S>
void F_507180(Ctx<S>& k, u32 self) {
    using namespace k24;
    const u32 made = k.external_pops(render::kCreateTexture, k.r32(render::kDevice), kTargetSide, kTargetSide, 1u,
                                     kRenderTargetUsage, kArgb, kDefaultPool, self + kTargetTexture);
    const u32 texture = k.r32(self + kTargetTexture);
    if (made != 0 || texture == 0) {
        k.w32(self + kTargetTexture, 0);
        k.w32(self + kTargetSurface, 0);
        return;
    }
    render::com(k, texture, render::kGetSurfaceLevel, 0u, self + kTargetSurface);
}

// 0x5071C0: surface, then texture, each released and cleared.
template <class S>
void F_5071c0(Ctx<S>& k, u32 self) {
    using namespace k24;
    if (const u32 surface = k.r32(self + kTargetSurface); surface != 0) {
        render::com(k, surface, render::kRelease);
        k.w32(self + kTargetSurface, 0);
    }
    if (const u32 texture = k.r32(self + kTargetTexture); texture != 0) {
        render::com(k, texture, render::kRelease);
        k.w32(self + kTargetTexture, 0);
    }
}

// 0x507200: the release of the class's destructor: the texture through the
// interface release, both words cleared.
template <class S>
void F_507200(Ctx<S>& k, u32 self) {
    using namespace k24;
    k.c.ecx = self;
    k.external(kNothing);
    if (const u32 surface = k.r32(self + kTargetSurface); surface != 0) render::com(k, surface, render::kRelease);
    if (const u32 texture = k.r32(self + kTargetTexture); texture != 0) k.template call<0x411b20>(texture);
    k.w32(self + kTargetSurface, 0);
    k.w32(self + kTargetTexture, 0);
}

// The current event of this object's kind, with a player car; 0 otherwise.
template <class S>
u32 own_event(Ctx<S>& k, u32 self) {
    using namespace k24;
    const u32 manager = k.r32(self + kManager);
    if (manager == 0) return 0;
    const u32 event = k.r32(manager + kCurrentEvent);
    if (event == 0 || k.r32(manager + kPlayerCar) == 0) return 0;
    const u32 record = k.r32(event + kEventKindRecord);
    if (record == 0 || k.r32(record + kRecordKind) != k.r32(self + kKind)) return 0;
    return event;
}

// 0x507240: the position of the active course point into out; out is left
// as it was without one (or without a point list).
template <class S>
void F_507240(Ctx<S>& k, u32 self, u32 out) {
    using namespace k24;
    const u32 event = own_event(k, self);
    if (event == 0) return;
    const i32 current = static_cast<i32>(k.r32(self + kCurrentPoint));
    if (current < 0) return;
    const u32 points = k.r32(k.r32(event + kEventKindRecord) + kRecordPoints);
    if (points == 0) return;
    const u32 from = points + kPointSize * static_cast<u32>(current) + kPosition;
    for (u32 o = 0; o < 12; o += 4) k.w32(out + o, k.r32(from + o));
}

// 0x5072A0: every point of the list back to idle, and the count of them.
template <class S>
void F_5072a0(Ctx<S>& k, u32 self, u32 event) {
    using namespace k24;
    const u32 record = k.r32(event + kEventKindRecord);
    k.w32(self + kPointsReady, 1);
    k.w32(self + kPointCount, 0);
    for (;;) {
        const u32 points = k.r32(record + kRecordPoints);
        if (points == 0) return;
        const u32 p = points + kPointSize * k.r32(self + kPointCount);
        if (k.r32(p + kPointStart) == kEndMark) return;
        k.w32(p + kActive, 0);
        k.w32(p + kDone, 0);
        k.w32(self + kPointCount, k.r32(self + kPointCount) + 1);
    }
}

// 0x5072F0: points become active once the car is past their start road
// point (with one of two voice phrases) and done once past their end.
template <class S>
void F_5072f0(Ctx<S>& k, u32 self, u32 event) {
    using namespace k24;
    const u32 record = k.r32(event + kEventKindRecord);
    const u32 points = k.r32(record + kRecordPoints);
    if (points == 0) return;
    const i32 base = k.r32(record + kRecordPointsRelative) != 0 ? static_cast<int16_t>(k.r16(event + kEventStart)) : 0;
    for (i32 i = 0; i < static_cast<i32>(k.r32(self + kPointCount)); ++i) {
        const u32 e = points + kPointSize * static_cast<u32>(i);
        const u32 car = k.r32(k.r32(self + kManager) + kPlayerCar);
        const i32 p = static_cast<int16_t>(k.r16(car + kCarRoadPoint));
        if (k.r32(e + kDone) != 0) continue;
        if (k.r32(e + kActive) == 0) {
            if (p > base + static_cast<i32>(k.r32(e + kPointStart))) {
                k.w32(e + kActive, 1);
                k.w32(self + kCurrentPoint, static_cast<u32>(i));
                const u32 phrase = (k.external(kRand) & 1) != 0 ? kVoiceOdd : kVoiceEven;
                k.external(kVoice, phrase, kVoiceInterval, kVoicePriority);
            }
        } else if (p > base + static_cast<i32>(k.r32(e + kPointEnd))) {
            k.w32(e + kActive, 0);
            k.w32(e + kDone, 1);
            k.w32(self + kCurrentPoint, kNoPoint);
        }
    }
}

}  // namespace vlrx86::body
