// Where a car stands across its road: the cached section, the edges and
// side, the lane class, the split-road side test over sample blocks, the
// windows and the road table choice.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "race/road_stage_gate.h"
#include "race_core/road_lanes.h"
#include "tests/race_core/car_records.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using test_support::GuestWrites;
using test_support::thrown;

// A section 8 wide along -z: left edge x = 4, right edge x = -4.
void place_section(PcGetRoadOfsInputs& in, std::uint8_t valid) {
    const float corners[8] = {4, 0, -4, 0, 4, -10, -4, -10};
    for (int k = 0; k < 4; ++k) {
        std::memcpy(in.bytes.data() + 5 + 36 + 12 * k, &corners[2 * k], 4);
        std::memcpy(in.bytes.data() + 5 + 44 + 12 * k, &corners[2 * k + 1], 4);
    }
    const float r[2] = {1.0f, -2.0f};
    std::memcpy(in.bytes.data() + 5 + 8, &r[0], 4);
    std::memcpy(in.bytes.data() + 5 + 16, &r[1], 4);
    in.bytes[4] = valid;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Road {
    CarWork car;
    PcGetRoadOfsInputs in;
    PcRoadSampleTables samples;
    std::array<float, 16> matrix{};
    Road() {
        std::memcpy(matrix.data(), kIdentity, sizeof kIdentity);
        place_section(in, 1);
        in.view().puti(0, -1);
    }
    void at(float x, float z) {
        car.putf(20, x);
        car.putf(28, z);
    }
    void run() { get_road_ofs_4a4010(car.view(), in, Bytes(matrix.data(), 64), samples); }
};

TEST(RoadOffset, EdgesOffsetsAndSide) {
    const struct Row {
        const char* name;
        float x;
        std::uint32_t side;
        std::uint8_t lane;
    } rows[] = {
        {"middle", 0.0f, 0, 1},         // 4 from the left edge: lane trunc(4 x 0.25)
        {"on the left edge", 4.0f, 1, 0},  // distance 0 counts as off
        {"off the right", -6.0f, 2, 5},
        {"near the left", 3.0f, 0, 0},
    };
    for (const auto& r : rows) {
        Road road;
        road.at(r.x, -5.0f);
        // The outputs, the cache's copy of +92..+107 and its key hold a
        // pattern, so every write shows, zeros too.
        for (std::uint32_t at = 612; at < 640; ++at) road.car.put8(at, 0xA5);
        road.car.put8(3122, 0xA5);
        for (std::uint32_t at = 4288; at < 4308; ++at) road.car.put8(at, 0xA5);
        const auto d = watch(road.car);
        road.run();
        GuestWrites w;
        w.f32(616, 4.0f - r.x)
            .f32(612, -4.0f - r.x)
            .f32(620, 1.0f - r.x)  // across from R
            .f32(624, 5.0f)        // back to the start corner
            .f32(628, -5.0f);      // ahead to the far corner
        w.u32(636, r.side).u8(3122, r.lane);
        // The refresh: the section copied, +92..+107 cached, the key (run
        // polygon 0) kept.
        w.bytes(4188, std::vector<std::uint8_t>(road.in.bytes.begin() + 5, road.in.bytes.begin() + 5 + 88))
            .bytes(4288, std::vector<std::uint8_t>(16, 0))
            .u32(4304, 0);
        EXPECT_TRUE(d.wrote(w)) << r.name;
    }
}

TEST(RoadOffset, LaneKindsAndTheClassClamp) {
    const struct Row {
        std::uint32_t kind, lane_kind;
        float x;
        std::uint8_t lane;
    } rows[] = {{1, 100, -6.0f, 2}, {1, 101, 4.0f, 3}, {0, 101, 0.0f, 4}, {0, 101, -3.9f, 4}};  // trunc(7.9 x 0.25) + 3
    for (const auto& r : rows) {
        Road road;
        road.car.put32(92, r.kind);
        road.car.put32(96, r.lane_kind);
        road.at(r.x, -5.0f);
        road.run();
        EXPECT_EQ(road.car.u8(3122), r.lane) << r.kind << " " << r.lane_kind << " " << r.x;
    }
    Road wide;  // trunc(36 x 0.25) + 0 = 9, kept at 5
    const float far[2] = {40, 40};
    std::memcpy(wide.in.bytes.data() + 5 + 36, &far[0], 4);
    std::memcpy(wide.in.bytes.data() + 5 + 60, &far[1], 4);
    wide.at(0.0f, -5.0f);
    wide.run();
    EXPECT_EQ(wide.car.u8(3122), 5);
}

TEST(RoadOffset, CacheHitKeyChangeAndInvalidSection) {
    Road road;
    road.car.put32(448, 7);
    road.car.put32(92, 0);
    road.car.put16(100, 12);
    road.car.put32(104, 3);
    road.in.view().puti(0, 7);
    EXPECT_EQ(refresh_cached_road_4a3f80(road.car.view(), 7, road.in), 1u);  // copies and caches
    EXPECT_EQ(road.car.u32(4304), 7u);
    EXPECT_EQ(road.car.f32(4188 + 36), 4.0f);

    road.in.bytes[5 + 36] = 0x55;  // a new section in the inputs is not taken on a hit
    EXPECT_EQ(refresh_cached_road_4a3f80(road.car.view(), 7, road.in), 1u);
    EXPECT_EQ(road.car.f32(4188 + 36), 4.0f);

    road.car.put32(104, 4);  // only the stage key changes: copied again
    EXPECT_EQ(refresh_cached_road_4a3f80(road.car.view(), 7, road.in), 1u);
    EXPECT_EQ(road.car.u8(4188 + 36), 0x55);
    EXPECT_EQ(road.car.u32(4300), 4u);

    road.in.bytes[4] = 0;  // invalid: the key is dropped, the section still copied first
    road.in.bytes[5] = 0x66;
    road.car.put32(104, 5);
    EXPECT_EQ(refresh_cached_road_4a3f80(road.car.view(), 7, road.in), 0u);
    EXPECT_EQ(road.car.u32(4304), 0xFFFFFFFFu);
    EXPECT_EQ(road.car.u8(4188), 0x66);

    Road stale;  // nothing more happens without a valid section
    stale.in.bytes[4] = 0;
    stale.car.putf(616, 9.0f);
    stale.run();
    EXPECT_EQ(stale.car.f32(616), 9.0f);
}

// Sample blocks of a magic word and 6-byte samples (x, z in 1/4.096 units).
std::vector<std::uint8_t> block(const std::vector<std::array<std::int16_t, 2>>& points, std::uint8_t flags = 0,
                                std::uint16_t magic = 0x4F53) {
    std::vector<std::uint8_t> b(4 + 6 * points.size());
    b[0] = static_cast<std::uint8_t>(magic);
    b[1] = static_cast<std::uint8_t>(magic >> 8);
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::memcpy(b.data() + 4 + 6 * i, &points[i][0], 2);
        std::memcpy(b.data() + 6 + 6 * i, &points[i][1], 2);
        b[9 + 6 * i] = flags;
    }
    return b;
}

TEST(RoadSideTest, NearerRowFlagsMagicAndRanges) {
    auto near = block({{0, 0}, {4096, 0}});       // sample 1 at x = 1000
    auto far = block({{0, 0}, {-4096, 0}});       // sample 1 at x = -1000
    auto flagged = block({{0, 0}, {0, 0}}, 0x80);
    auto nomagic = block({{0, 0}, {0, 0}}, 0, 0x1234);
    PcRoadSampleTables t;
    t.main[0] = Bytes(near.data(), near.size());
    t.main[3] = Bytes(far.data(), far.size());
    t.main[1] = Bytes(flagged.data(), flagged.size());
    t.main[2] = Bytes(nomagic.data(), nomagic.size());
    t.branch[11] = Bytes(near.data(), near.size());
    t.branch[0] = Bytes(far.data(), far.size());
    Record record(16);
    record.put16(8, 1);
    const Bytes r = record.view();
    EXPECT_EQ(road_side_test_479a70(900.0f, 0.0f, r, 0, 3, t), 1u);
    EXPECT_EQ(road_side_test_479a70(-900.0f, 0.0f, r, 0, 3, t), 0u);
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 0, 3, t), 1u);   // equal distances: 1
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 1, 3, t), 0u);   // current sample flagged
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 0, 1, t), 1u);   // alternate flagged
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 2, 0, t), 0u);   // no magic
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 0, 2, t), 1u);
    EXPECT_EQ(road_side_test_479a70(0.0f, 0.0f, r, 4, 0, t), 0u);   // an empty block has no magic
    record.put32(0, 1);  // the second set, 12 rows
    EXPECT_EQ(road_side_test_479a70(900.0f, 0.0f, r, 11, 0, t), 1u);
    EXPECT_EQ(thrown<std::out_of_range>([&] { road_side_test_479a70(0, 0, r, 12, 0, t); }),
              "road current sample block");
    EXPECT_EQ(thrown<std::out_of_range>([&] { road_side_test_479a70(0, 0, r, 11, -1, t); }),
              "road alternate sample block");
    record.put32(0, 0);
    EXPECT_EQ(thrown<std::out_of_range>([&] { road_side_test_479a70(0, 0, r, 6, 0, t); }),
              "road current sample block");
    record.put16(8, 0x8000);
    EXPECT_EQ(thrown<std::out_of_range>([&] { road_side_test_479a70(0, 0, r, 0, 3, t); }),
              "negative road sample index");
    record.put16(8, 2);  // past the block
    EXPECT_THROW(road_side_test_479a70(0, 0, r, 0, 3, t), std::out_of_range);
}

TEST(RoadSideTest, SplitWindowsUseTheSideTest) {
    // The record of the side test is car work +92..+107: its index is the
    // section word, so the blocks hold a sample for every section.
    const std::vector<std::array<std::int16_t, 2>> at_origin(600, {0, 0});
    const std::vector<std::array<std::int16_t, 2>> far_left(600, {-8192, 0});  // x = -2000
    auto origin = block(at_origin);
    auto far = block(far_left);
    for (std::uint16_t section : {95, 96, 574, 575}) {
        const bool inside = section >= 96 && section <= 574;
        for (bool swapped : {false, true}) {
            Road road;
            road.in.view().puti(112, 1);  // window switch
            road.in.view().puti(104, 28);
            road.samples.main[swapped ? 3 : 0] = Bytes(origin.data(), origin.size());
            road.samples.main[swapped ? 0 : 3] = Bytes(far.data(), far.size());
            road.car.put16(100, section);
            road.at(4.5f, -5.0f);  // off the left edge
            road.run();
            EXPECT_EQ(road.car.u32(636), 1u);
            EXPECT_EQ(road.car.u8(3122), inside && swapped ? 3 : 0) << section << " " << swapped;
        }
    }
    // A section with its top bit set is a negative sample index: stage 58's
    // window can hold it (its bounds follow the stage end), and only there
    // the side test runs and raises.
    for (std::int32_t key : {28, 58}) {
        Road road;
        road.in.view().puti(112, 1);
        road.in.view().puti(104, key);
        road.in.view().puti(108, 0x8000 + 600);
        road.samples.main[0] = Bytes(origin.data(), origin.size());
        road.car.put16(100, 0x8000 + 100);
        road.at(4.5f, -5.0f);
        if (key == 58) {
            EXPECT_EQ(thrown<std::out_of_range>([&] { road.run(); }), "negative road sample index");
        } else {
            road.run();
            EXPECT_EQ(road.car.u8(3122), 0);
        }
    }
}

TEST(RoadWindows, StageTwentyEightAndFiftyEight) {
    const struct Row {
        std::int32_t key;
        std::uint16_t section, end;
        std::int32_t want;
    } rows[] = {{28, 95, 0, -1},    {28, 96, 0, 1275},   {28, 574, 0, 1275}, {28, 575, 0, -1},
                {58, 426, 1000, -1}, {58, 427, 1000, 1275}, {58, 905, 1000, 1275}, {58, 906, 1000, -1},
                {58, 65100, 100, -1},  // both bounds wrap as u16: 65063..5 holds nothing
                {58, 0, 100, -1},     {27, 300, 0, -1}};
    for (const auto& r : rows) {
        EXPECT_EQ(road_stage_window_44ddc0(r.key, r.section, r.end), r.want) << r.key << " " << r.section;
        EXPECT_EQ(platform::road_stage_gate_44f0f0(r.key, r.section, r.end, 77), r.want == 1275 ? 77u : 0u);
    }
}

TEST(RoadLaneClassify, PlayerAndOtherCars) {
    const struct Row {
        const char* name;
        std::uint32_t flags, kind, lane_kind;
        float left, lateral;
        std::uint8_t base;
        PcRoadLaneInputs in;
        std::int32_t raw;
        std::uint8_t lane;
    } rows[] = {
        {"player, kind 1, lane kind 100", 1, 1, 100, 13.0f, 0, 0, {}, 3, 2},
        {"player, kind 1, lane kind 101", 1, 1, 101, 1.0f, 0, 0, {}, 3, 3},
        {"player, divisor kept at 4", 1, 0, 0, 10.0f, 0, 0, {9.0f, 0x30, 0, 0, 0}, 4, 4},
        {"player, divisor kept at 1", 1, 0, 0, 2.5f, 0, 0, {0.5f, 0x10, 0, 0, 0}, 3, 3},
        {"other car", 0, 0, 0, 0, 5.0f, 1, {}, 2, 2},
        {"other car, negative", 0, 0, 0, 0, -20.0f, 0, {}, -4, 0},
        {"other car, kind 1, lane kind 100", 0, 1, 100, 0, 20.0f, 1, {}, 6, 2},
        {"other car, split window", 0, 0, 0, 0, 20.0f, 1, {1.0f, 0, 28, 0, 1}, 6, 2},
    };
    for (const auto& r : rows) {
        CarWork car;
        car.put32(4, r.flags);
        car.put32(92, r.kind);
        car.put32(96, r.lane_kind);
        car.putf(616, r.left);
        car.putf(2824, r.lateral);
        car.put8(102, r.base);
        car.put16(100, 200);
        const auto d = watch(car);
        EXPECT_EQ(road_lane_classify_47b890(car.view(), r.in), r.raw) << r.name;
        // The lane class, and for the player's car off course kind 1 its
        // lane bits.
        GuestWrites w;
        if (r.lane != 0) w.u8(3122, r.lane);
        if (r.flags == 1 && r.kind == 0) w.u8(3123, r.in.lane_bits);
        EXPECT_TRUE(d.wrote(w)) << r.name;
    }
}

TEST(RoadSamples, DecodeAndTableChoice) {
    const std::uint8_t plain[6] = {0x00, 0x10, 0x00, 0xF0, 0xFF, 0x7F};  // x 4096, z -4096, height -1
    const std::uint8_t flagged[6] = {0, 0, 0, 0, 0x00, 0xC0};           // height -16384, flag
    std::array<std::uint8_t, 20> out{};
    out.fill(0xEE);
    road_decode_sample_46ffc0(Bytes(const_cast<std::uint8_t*>(plain), 6), Bytes(out.data(), out.size()));
    const Bytes o(out.data(), out.size());
    EXPECT_EQ(o.f32(0), 1000.0f);
    EXPECT_EQ(o.f32(4), -0.24414063f);
    EXPECT_EQ(o.f32(8), -1000.0f);
    EXPECT_EQ(o.u32(12), 0x3FB12800u);  // 0, 40, 177, 63
    EXPECT_EQ(o.u32(16), 0u);
    road_decode_sample_46ffc0(Bytes(const_cast<std::uint8_t*>(flagged), 6), o);
    EXPECT_EQ(o.f32(4), -4000.0f);
    EXPECT_EQ(o.u32(12), 0xC06C3C00u);  // 0, 60, 108, 192
    EXPECT_THROW(road_decode_sample_46ffc0(Bytes(const_cast<std::uint8_t*>(plain), 5), o), std::out_of_range);

    const struct Row {
        std::uint32_t kind;
        std::int32_t a, b;
        bool found, second;
        std::int64_t index;
        std::uint64_t offset;
    } rows[] = {
        {1, 2, 3, true, true, 27, 27 * 1804},
        {1, 178956970, 7, true, true, 2147483647, 2147483647ull * 1804},  // the last index below 2^31
        {1, 178956970, 8, false, false, 2147483648, 0},
        {1, -1, 0, false, false, 0, 0},
        {1, 0, -1, false, false, 0, 0},
        {0, -1, 0, false, false, 0, 0},
        {0, 0, -1, false, false, 0, 0},
        {0, 4, 5, true, false, 29, 29 * 4144},
        {0, 0x7FFFFFFF, 5, true, false, 12884901887, 12884901887ull * 4144},
        {0, 1, 6, false, false, 0, 0},
    };
    for (const auto& r : rows) {
        const PcRoadTableChoice c = road_table_choice_4700d0(r.kind, r.a, r.b);
        EXPECT_EQ(c.found, r.found) << r.a << " " << r.b;
        EXPECT_EQ(c.second_set, r.second) << r.a;
        EXPECT_EQ(c.index, r.index) << r.a;
        EXPECT_EQ(c.offset, r.offset) << r.a;
    }
}

TEST(LaneOffsetValue, NearestPointAndTheSlowBlend) {
    PcLaneOffsetInputs in;
    in.selector = 0;
    const float values[4] = {10, 20, 30, 40};
    const float points[4][3] = {{200000, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 5, 0}};
    std::memcpy(in.values, values, sizeof values);
    std::memcpy(in.points, points, sizeof points);
    CarWork car;
    car.putf(88, 0.0f);
    car.put32(500, 300);
    const auto d = watch(car);
    calc_ofs_left_lane_4a45f0(car.view(), in);
    EXPECT_TRUE(d.wrote(GuestWrites().f32(88, 20.0f)));  // point 1 wins: strictly nearer, in order
    car.put32(500, 200);
    calc_ofs_left_lane_4a45f0(car.view(), in);
    EXPECT_EQ(car.f32(88), 20.0f);  // 20 + (20 - 20) x 0.4
    car.putf(88, 0.0f);
    calc_ofs_left_lane_4a45f0(car.view(), in);
    EXPECT_EQ(car.f32(88), 8.0f);
    in.selector = -1;
    calc_ofs_left_lane_4a45f0(car.view(), in);
    EXPECT_EQ(car.f32(88), 1.0f);
}

}  // namespace
}  // namespace velora::test_race_core
