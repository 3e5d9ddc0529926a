// The road offset of a car (game routine 0x4A4010): its inputs and sample
// tables, the cached-road selector, and the computation itself.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

// The road-offset inputs, 120 bytes: +0 i32 key (the cached-road
// selector), +4 u8 valid (the road-info result), +5..+92 the road section
// (the first 88 bytes of the car's road cache block), +96 the lane inputs
// {+96 f32 lane-width divisor (the route width), +100 u8 lane bits (the
// route flags), +104 i32 stage key (the road table word), +108 i32 stage end
// section, +112 i32 window switch}, +116 u8 (bit 0: classify by the lane
// inputs).
struct PcGetRoadOfsInputs {
    static constexpr std::size_t kSectionBytes = 88;
    std::array<std::uint8_t, 120> bytes{};
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// Six views of the main road's lane tables (4,144 bytes each) and twelve of
// the branch road's (1,804 bytes each).
struct PcRoadSampleTables {
    std::array<Bytes, 6> main{};
    std::array<Bytes, 12> branch{};
};

// Places the car across its road section and writes its lane class and
// offsets into the car work.
void get_road_ofs_4a4010(Bytes car, PcGetRoadOfsInputs& inputs, Bytes road_matrix, const PcRoadSampleTables& samples);

}  // namespace velora::driving
