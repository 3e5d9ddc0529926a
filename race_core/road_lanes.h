// Where a car stands across its road: the cached road section (0x4A3F80),
// the split-road side test and its sample decoding (0x479A70, 0x46FFC0),
// the lane class of a car (0x47B890), the lane offset value (0x4A45F0), the
// split windows (0x44DDC0; 0x44F0F0 in race/road_stage_gate.h) and the road
// table choice (0x4700D0). The road offset itself (0x4A4010) is declared in
// vehicle/road_offset.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "vehicle/road_offset.h"

namespace velora::driving {

// The lane inputs, 20 bytes (at +96 of the road-offset inputs).
struct PcRoadLaneInputs {
    float divisor = 0.0f;          // +0 lane-width divisor
    std::uint8_t lane_bits = 0;    // +4
    std::int32_t stage_key = 0;    // +8
    std::int32_t stage_end = 0;    // +12 stage end section
    std::int32_t window_switch = 0;  // +16
    static PcRoadLaneInputs read(Bytes view);  // 20 bytes
};
static_assert(offsetof(PcRoadLaneInputs, stage_key) == 8 && offsetof(PcRoadLaneInputs, window_switch) == 16 &&
              sizeof(PcRoadLaneInputs) == 20);

// The lane offset value's inputs: a selector (-1: none), four lane values
// and four reference points.
struct PcLaneOffsetInputs {
    std::int32_t selector = 0;  // +0
    float values[4] = {};       // +4
    float points[4][3] = {};    // +20, +32, +44, +56
};
static_assert(offsetof(PcLaneOffsetInputs, points) == 20 && sizeof(PcLaneOffsetInputs) == 68);

struct PcRoadTableChoice {
    bool found = false;
    bool second_set = false;
    std::int64_t index = 0;
    std::uint64_t offset = 0;  // bytes into the set's table block
};

// 1 when the cached road section is valid (car work 4,308 bytes).
std::uint32_t refresh_cached_road_4a3f80(Bytes car, std::uint32_t key, PcGetRoadOfsInputs& inputs);
// 1 when the point lies nearer the current row's sample than the alternate
// row's (record view at least 12 bytes: +0 u32 set selector, +8 u16 index).
std::uint32_t road_side_test_479a70(float x, float z, Bytes record, std::int8_t row, std::int8_t alternate_row,
                                    const PcRoadSampleTables& samples);
// A 6-byte sample into a 20-byte vertex record.
void road_decode_sample_46ffc0(Bytes sample, Bytes out);
// Stores the lane class (car work 3,124 bytes); returns the raw lane.
std::int32_t road_lane_classify_47b890(Bytes car, const PcRoadLaneInputs& inputs);
// Car work 504.
void calc_ofs_left_lane_4a45f0(Bytes car, const PcLaneOffsetInputs& inputs);
// 1275 inside a split window, else -1.
std::int32_t road_stage_window_44ddc0(std::int32_t stage_key, std::uint16_t section, std::uint16_t stage_end);
// Index and offset arithmetic in 64 bits.
PcRoadTableChoice road_table_choice_4700d0(std::uint32_t kind, std::int32_t a, std::int32_t b);

}  // namespace velora::driving
