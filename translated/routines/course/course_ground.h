// The ground under a world point: the predicted collision lane tried first
// and the other lane second, the point carried into the lane's space by its
// course transform, the area list of its grid cell searched, and the height
// found carried back; the lane that answered goes into the lane history.
// With the two accessors of the course transforms.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/course/course_cells.h"

namespace vlrx86::body {

namespace ground {
inline constexpr u32 kLane0Transform = 0x7D2DA0, kOtherTransform = 0x7D3190;
inline constexpr u32 kCrossSection = 0xF00002;
}  // namespace ground

// 0x44BEA0 and 0x44BEC0: lane 0's course transform and the other lanes'.
template <class S>
u32 F_44bea0(Ctx<S>&) {
    return ground::kLane0Transform;
}
template <class S>
u32 F_44bec0(Ctx<S>&) {
    return ground::kOtherTransform;
}

// 0x43EB60: the ground height under the probe by the given method, written
// into the probe's y; the polygon, the cross-section polygon (kinds 1 and 20
// to 23 only) and the kind mask into the outputs given. EAX the lane that
// answered, or the lane tried second when none did: the probe's y then
// takes the height of no road, the polygon -1 and the mask 1. An area
// offset of 0 never answers. The matrix stack comes back as it was.
template <class S>
u32 F_43eb60(Ctx<S>& k, u32 method, u32 probe, u32 polygon_out, u32 section_out, u32 mask_out) {
    using namespace cells;
    const u32 predicted = k.r32(kPredicted);
    k.template call<kPush>();
    kit::Locals frame(k.c, 32);
    const u32 v = frame.at(0), back = frame.at(12), index_at = frame.at(24), flags_at = frame.at(28);
    u32 transform = 0;
    const auto attempt = [&](u32 lane) {
        const u32 grid = k.r32(kGrids + 4 * lane);
        if (grid == 0) return false;
        transform = lane != 0 ? k.template call<kAreaMatrix1>() : k.template call<kAreaMatrix0>();
        k.template call<kLoad>(transform);
        k.template call<kIntoArea>(v, probe);
        const u32 cell = k.template call<kCellOf>(k.rf(v), k.rf(v + 8));
        const u32 area = k.r16(grid + 2 * cell);
        k.template call<kSurface>(kit::Eax{area}, method, k.rf(v), v + 4, k.rf(v + 8), index_at, flags_at, lane);
        return static_cast<i32>(k.r32(index_at)) >= 0 && area != 0;
    };
    const u32 second = predicted == 0 ? 1u : 0u;
    u32 lane = predicted;
    if (!attempt(predicted)) {
        lane = second;
        if (!attempt(second)) {
            k.w32(probe + 4, k.r32(kNoRoad));
            k.template call<kPop>();
            if (polygon_out != 0) k.w32(polygon_out, 0xFFFFFFFFu);
            if (mask_out != 0) k.w32(mask_out, 1);
            return second;
        }
    }
    k.template call<kRecord>(kit::Edx{lane});
    const u32 index = k.r32(index_at);
    const u32 mask = 1u << (k.r8(k.r32(kKinds + 4 * lane) + index) & 31);
    if (polygon_out != 0) k.w32(polygon_out, index);
    if (mask_out != 0) k.w32(mask_out, mask);
    if (section_out != 0 && (mask & ground::kCrossSection) != 0) k.w32(section_out, index);
    k.template call<kOutOfArea>(back, v);
    k.w32(probe + 4, k.r32(back + 4));
    k.template call<kPop>();
    return lane;
}

}  // namespace vlrx86::body
