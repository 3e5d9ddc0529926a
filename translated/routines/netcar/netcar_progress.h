// How far a car has come along the course: its course position plus the
// fraction of the course run under it, the local player's own progress in
// its race record, and the length of a special action by its kind.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netcar_progress {
inline constexpr u32 kPos = 20, kPlace = 92, kCoursePos = 608;
inline constexpr u32 kInfoBytes = 100, kNormal = 24, kA = 36, kB = 48, kC = 60, kD = 72;
inline constexpr u32 kNoRun = 0x619A34, kLocalCar = 0x799D18, kOwnIndex = 0x7DD138, kProgress = 0x7DE480,
                     kRecord = 108, kActionLengths = 0x5E08EC, kActionStride = 8;
}  // namespace netcar_progress

// 0x457480: the route progress of the car in EDI: the course position plus
// where the car stands between the run's two cross edges (0 on C-D, 1 on
// A-B); 0.0 with EAX 0 when no course run lies under it.
template <class S>
double F_457480(Ctx<S>& k, kit::Edi edi) {
    using namespace netcar_progress;
    using velora::driving::X87;
    const u32 car = edi.value;
    kit::Locals l(k.c, kInfoBytes + 6 * 12);
    const u32 r = l.at(0), e1 = l.at(kInfoBytes), e2 = e1 + 12, k1 = e1 + 24, k2 = e1 + 36, q1 = e1 + 48,
              q2 = e1 + 60;
    if (k.template call<0x43E3B0>(r, car + kPlace, 0xFFFFFFFFu) == 0) {
        k.c.eax = 0;
        return k.rf(kNoRun);
    }
    k.template call<0x40EFA0>(e1, r + kB, r + kA);
    k.template call<0x40EFA0>(e2, r + kD, r + kC);
    k.template call<0x40EFF0>(k1, e1, r + kNormal);
    k.template call<0x40EFF0>(k2, r + kNormal, e2);
    k.template call<0x40EFA0>(q1, car + kPos, r + kA);
    k.template call<0x40EFA0>(q2, car + kPos, r + kC);
    const float l1 = X87(k.template call_st0<0x40F0E0>(k1)).stored();
    const float l2 = X87(k.template call_st0<0x40F0E0>(k2)).stored();
    const float d1 = (X87(k.template call_st0<0x40EFD0>(q1, k1)) / X87(l1)).stored();
    const X87 d2 = X87(k.template call_st0<0x40EFD0>(q2, k2)) / X87(l2);
    const X87 f = d2 / (d2 + X87(d1));
    const u32 position = k.r16(car + kCoursePos);
    k.c.eax = position;
    return (f + X87(static_cast<double>(position))).value;
}

// 0x457770: the local player's car's route progress stored in the own
// player index's race record; EAX the record's offset.
template <class S>
u32 F_457770(Ctx<S>& k) {
    using namespace netcar_progress;
    using velora::driving::X87;
    const u32 car = k.r32(kLocalCar);
    const double progress = k.template call_st0<0x457480>(kit::Edi{car});
    const u32 offset = kRecord * k.r8(kOwnIndex);
    k.wf(kProgress + offset, X87(progress).stored());
    return offset;
}

// 0x4F6580: the length of a special action of the kind in the argument's
// low byte, read signed; EAX the kind.
template <class S>
double F_4f6580(Ctx<S>& k, u32 kind) {
    using namespace netcar_progress;
    const u32 e = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(kind & 0xFF)));
    k.c.eax = e;
    return k.rf(kActionLengths + kActionStride * e);
}

}  // namespace vlrx86::body
