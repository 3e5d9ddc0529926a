// Route progress within a road segment, the edge offsets and the crossing
// ratio of a car (the race time that takes the ratio is the race manager's,
// tested with it).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/bridge/x87_oracle.h"
#include "tests/support/thrown.h"
#include "vehicle/route_progress.h"
#include "vehicle/wall_response.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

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

// A skewed segment: edges neither along an axis nor parallel, a tilted up
// vector, so that every product and sum of the routines is inexact.
struct SkewedSegment {
    std::array<std::uint8_t, 100> block{};
    std::array<float, 15> v{};  // N, A, B, C, D
    explicit SkewedSegment(test_x87::Rng& rng) {
        auto draw = [&](float centre, float spread) {
            return centre + spread * static_cast<float>(rng.range(-100000, 100000)) / 100000.0f;
        };
        v = {draw(0.1f, 0.1f),   draw(0.99f, 0.01f), draw(-0.1f, 0.1f),  // N
             draw(-7.3f, 1.0f),  draw(1.1f, 0.5f),   draw(3.7f, 1.0f),   // A
             draw(6.9f, 1.0f),   draw(1.6f, 0.5f),   draw(-2.3f, 1.0f),  // B
             draw(-4.1f, 1.0f),  draw(0.7f, 0.5f),   draw(11.3f, 1.0f),  // C
             draw(9.7f, 1.0f),   draw(1.3f, 0.5f),   draw(6.1f, 1.0f)};  // D
        Bytes b(block.data(), block.size());
        for (std::size_t i = 0; i < v.size(); ++i) b.putf(24 + 4 * i, v[i]);
    }
    PcRoadInfoResult road() { return {true, block.data(), block.size()}; }
};

// The route progress as written: differences single; products, sums, roots
// and quotients double, with the cross components, both lengths and q1
// rounded to single and q2 kept double.
double written_progress(const std::array<float, 15>& v, CourseProbe p, std::uint16_t segment) {
    const double nx = v[0], ny = v[1], nz = v[2];
    const float e1x = v[6] - v[3], e1y = v[7] - v[4], e1z = v[8] - v[5];
    const float e2x = v[12] - v[9], e2y = v[13] - v[10], e2z = v[14] - v[11];
    const float c1x = static_cast<float>(e1y * nz - e1z * ny), c1y = static_cast<float>(e1z * nx - e1x * nz),
                c1z = static_cast<float>(e1x * ny - e1y * nx);
    const float c2x = static_cast<float>(ny * e2z - nz * e2y), c2y = static_cast<float>(nz * e2x - nx * e2z),
                c2z = static_cast<float>(nx * e2y - ny * e2x);
    auto length = [](double x, double y, double z) { return static_cast<float>(std::sqrt(z * z + (x * x + y * y))); };
    const double q1 = static_cast<float>(
        (c1x * double(p.x - v[3]) + (c1z * double(p.z - v[5]) + c1y * double(p.y - v[4]))) / length(c1x, c1y, c1z));
    const double q2 =
        (c2x * double(p.x - v[9]) + (c2z * double(p.z - v[11]) + c2y * double(p.y - v[10]))) / length(c2x, c2y, c2z);
    return q2 / (q2 + q1) + segment;
}

// The edge offsets as written: the midpoints' sums and halves double
// rounded to single, the rest single.
std::pair<float, float> written_offsets(const std::array<float, 15>& v, CourseProbe p) {
    const float m1x = static_cast<float>((double(v[3]) + v[6]) * 0.5), m1z = static_cast<float>((double(v[5]) + v[8]) * 0.5);
    const float m2x = static_cast<float>((double(v[9]) + v[12]) * 0.5), m2z = static_cast<float>((double(v[11]) + v[14]) * 0.5);
    std::array<std::uint8_t, 8> out{};
    pc_direction_xz(m2x, m2z, m1x, m1z, Bytes(out.data(), 4), Bytes(out.data() + 4, 4));  // M2 - M1
    const float dx = Bytes(out.data(), 8).f32(0), dz = Bytes(out.data(), 8).f32(4);
    const float first = -(dx * (v[6] - p.x) + dz * (v[8] - p.z));
    const float second = -(dx * (v[12] - p.x) + dz * (v[14] - p.z));
    return {first, second};
}

TEST(RouteProgress, SkewedSegmentsFollowTheSingleAndDoublePrecisionRules) {
    test_x87::Rng rng(0x5E6E47u);
    int unlike_double = 0, unlike_single = 0;
    for (int n = 0; n < 2000; ++n) {
        SCOPED_TRACE(n);
        SkewedSegment s(rng);
        const CourseProbe p{static_cast<float>(rng.range(-90000, 90000)) / 10000.0f,
                            static_cast<float>(rng.range(0, 30000)) / 10000.0f,
                            static_cast<float>(rng.range(-40000, 120000)) / 10000.0f};
        const auto segment = static_cast<std::uint16_t>(rng.range(0, 500));
        Car car;
        car.at(0x14, p.x, p.y, p.z);
        car.view().put32(0x260, segment);
        const double want = written_progress(s.v, p, segment);
        const double got = pc_route_progress_457480(car.view(), s.road());
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want));
        const auto offsets = pc_road_side_offsets_4a4440(s.road(), p);
        const auto written = written_offsets(s.v, p);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(offsets.first), std::bit_cast<std::uint32_t>(written.first));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(offsets.second), std::bit_cast<std::uint32_t>(written.second));

        // The same progress all in double, or with q2 rounded like q1,
        // differs: the cases tell the rules apart.
        const auto& v = s.v;
        const double e1x = double(v[6]) - v[3], e1y = double(v[7]) - v[4], e1z = double(v[8]) - v[5];
        const double c1x = e1y * v[2] - e1z * v[1], c1y = e1z * v[0] - e1x * v[2], c1z = e1x * v[1] - e1y * v[0];
        const double e2x = double(v[12]) - v[9], e2y = double(v[13]) - v[10], e2z = double(v[14]) - v[11];
        const double c2x = v[1] * e2z - v[2] * e2y, c2y = v[2] * e2x - v[0] * e2z, c2z = v[0] * e2y - v[1] * e2x;
        const double q1 = (c1x * (p.x - double(v[3])) + (c1z * (p.z - double(v[5])) + c1y * (p.y - double(v[4])))) /
                          std::sqrt(c1z * c1z + (c1x * c1x + c1y * c1y));
        const double q2 = (c2x * (p.x - double(v[9])) + (c2z * (p.z - double(v[11])) + c2y * (p.y - double(v[10])))) /
                          std::sqrt(c2z * c2z + (c2x * c2x + c2y * c2y));
        if (q2 / (q2 + q1) + segment != want) ++unlike_double;
        if (float(want - segment) != float(float(q2) / (float(q2) + float(q1)))) ++unlike_single;
    }
    EXPECT_GT(unlike_double, 1000);
    EXPECT_GT(unlike_single, 100);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
