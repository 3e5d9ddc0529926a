// Route progress within a road segment, the edge offsets and the crossing
// ratio of a car (the race time that takes the ratio is the race manager's,
// tested with it).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/thrown.h"
#include "vehicle/route_progress.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// A straight segment along -z: its first edge A..B across the road at
// z = 0, its second edge C..D at z = -4, the road's up vector N.
struct Segment {
    std::array<std::uint8_t, 100> block{};
    Segment() {
        Bytes b(block.data(), block.size());
        const float values[5][3] = {{0, 1, 0}, {-2, 0, 0}, {2, 0, 0}, {-2, 0, -4}, {2, 0, -4}};
        for (int v = 0; v < 5; ++v)
            for (int k = 0; k < 3; ++k) b.putf(24 + 12 * static_cast<std::size_t>(v) + 4 * static_cast<std::size_t>(k), values[v][k]);
    }
    PcRoadInfoResult road() { return {true, block.data(), block.size()}; }
};

struct Car {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(4336);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    void at(std::size_t offset, float x, float y, float z) {
        view().putf(offset, x);
        view().putf(offset + 4, y);
        view().putf(offset + 8, z);
    }
};

TEST(RouteProgress, WithinTheSegment) {
    Segment s;
    const struct {
        float z;
        std::uint16_t segment;
        double want;
    } cases[] = {{0.0f, 0, 1.0}, {-4.0f, 0, 0.0}, {-1.0f, 7, 7.75}, {-3.0f, 2, 2.25}, {2.0f, 1, 2.5}};
    for (const auto& c : cases) {
        Car car;
        car.at(0x14, 0.5f, 3.0f, c.z);
        car.view().put32(0x260, c.segment);
        EXPECT_DOUBLE_EQ(pc_route_progress_457480(car.view(), s.road()), c.want) << c.z;
    }
    Car car;
    car.at(0x14, 0.5f, 0.0f, -1.0f);
    EXPECT_EQ(pc_route_progress_457480(car.view(), PcRoadInfoResult{}), 0.0);
    std::vector<std::uint8_t> records(3 * 108, 0);
    EXPECT_EQ(pc_route_state4_457770(car.view(), 2, Bytes(records.data(), records.size()), s.road()), 0.75f);
    EXPECT_EQ(Bytes(records.data(), records.size()).f32(216), 0.75f);
    EXPECT_THROW(pc_route_state4_457770(car.view(), 3, Bytes(records.data(), records.size()), s.road()),
                 std::out_of_range);
    EXPECT_EQ(test_support::thrown<std::invalid_argument>([&] { pc_route_progress_457480(Bytes(), s.road()); }),
              "null byte view");
    PcRoadInfoResult short_block = s.road();
    short_block.size = 87;
    EXPECT_THROW(pc_route_progress_457480(car.view(), short_block), std::out_of_range);
}

TEST(RouteProgress, EdgeOffsetsAndCrossingRatio) {
    Segment s;
    EXPECT_EQ(pc_road_side_offsets_4a4440(PcRoadInfoResult{}, {0, 0, 0}), (std::pair<float, float>{4.0f, -4.0f}));
    // The segment runs from z = 0 toward z = -4.
    EXPECT_EQ(pc_road_side_offsets_4a4440(s.road(), {1, 0, -1}), (std::pair<float, float>{1.0f, -3.0f}));

    // a = 4 + now z (how far short of the second edge), b = -before z (how
    // far past the first); the ratio is -(a / (a + b)).
    const struct {
        const char* what;
        float now_z, before_z;
        float want;
    } cases[] = {
        {"a quarter of the way", -3.0f, -3.0f, -0.25f},
        {"past the line", -4.25f, -3.25f, -(-0.25f / 3.0f)},
        {"3 is returned as 2", -1.0f, 4.0f, 2.0f},
        {"-3 is returned as -2", -1.0f, 2.0f, -2.0f},
        {"a + b = 0 with a nonzero", -1.0f, 3.0f, -2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Car car;
        car.at(0x14, 0.0f, 0.0f, c.now_z);
        car.at(0x16C, 0.0f, 0.0f, c.before_z);
        // The same segment before and now: b is how far the last position
        // lay beyond the first edge.
        const PcRoadInfoResult before{true, s.block.data(), s.block.size()};
        EXPECT_EQ(pc_lane_ratio_4506b0(car.view(), s.road(), before), c.want);
    }
    Car still;
    still.at(0x14, 0.0f, 0.0f, -4.0f);
    still.at(0x16C, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(pc_lane_ratio_4506b0(still.view(), s.road(), s.road()))) << "0 / 0 is returned as it is";
}

}  // namespace
}  // namespace velora::test_vehicle
