// The collision grid cell and the lane history, one table of cases run
// against the bulk set's bodies and the native rewrites that stand for the
// same game routines.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "race_setup_fixture.h"
#include "vehicle/course_surface.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kHistory = 0x7801A8, kIndex = 0x780240, kPredicted = 0x78023C;

class CourseCellTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780000, 0x1000);
        std::vector<std::uint32_t> image(0x40, 0);
        image[(0x599420 - 0x599400) / 4] = std::bit_cast<std::uint32_t>(3072.0f);
        f.image32(0x599400, image);
    }
    std::uint32_t cell(float x, float z, std::uint32_t* column = nullptr) {
        const auto r = f.run(0x43CB40, 0, {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(z)});
        EXPECT_EQ(r.removed, 0u);
        if (column) *column = r.ecx;
        return r.eax;
    }
    TranslatedFixture::Result record(std::uint32_t lane) {
        f.registers.edx = lane;
        const auto r = f.run(0x43CBC0, 0, {});
        f.registers.edx = 0xD0D0D0D0;
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
};

TEST_F(CourseCellTest, GridCells) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        std::uint32_t cell;
    };
    const std::vector<Case> cases = {
        {-3072.0f, -3072.0f, 0},      {-3049.0f, -3049.0f, 0},  {-3048.0f, -3048.0f, 257},
        {3071.9f, 3071.9f, 0xFFFF},   {-3100.0f, 0.0f, 128 << 8}, {1e10f, 0.0f, 128 << 8},
        {0.0f, kNaN, 128},            {kNaN, kNaN, 0},          {-3024.1f, 0.0f, 1 | 128 << 8},
        {-3095.5f, 5000.0f, 255 << 8},  // -23.5 truncates to -23, then -23 / 24 is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        std::uint32_t column = 0;
        EXPECT_EQ(cell(c.x, c.z, &column), c.cell);
        EXPECT_EQ(column, c.cell & 0xFF);
        EXPECT_EQ(driving::calc_collision_area(c.x, c.z), c.cell);
    }
}

TEST_F(CourseCellTest, LaneHistory) {
    driving::EasyLctPredictionState native;
    // Sixteen records of lane 1 from an empty history (index 0: the first
    // lands in slot 1). Slot 15 is written on the fifteenth but never
    // counted; the eighth counted slot makes the prediction 1.
    for (std::uint32_t i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const auto r = record(1);
        driving::update_easy_lct_prediction_table(native, 1);
        const std::uint32_t counted = i <= 14 ? i : i == 15 ? 14 : 15;
        EXPECT_EQ(r.eax, counted > 7 ? 1u : 0u);
        EXPECT_EQ(r.ecx, counted);
        EXPECT_EQ(r.edx, i >= 15 ? 1u : 0u);
        EXPECT_EQ(f.u32(kIndex), i & 15);
        EXPECT_EQ(f.u32(kPredicted), r.eax);
        EXPECT_EQ(native.predicted, r.eax);
        EXPECT_EQ(native.index, f.u32(kIndex));
    }
    // Eight non-zero slots, one of them slot 15: seven counted, prediction 0.
    for (std::uint32_t s = 0; s < 16; ++s) f.put32(kHistory + 4 * s, s < 7 || s == 15 ? 3 : 0);
    f.put32(kIndex, 14);
    driving::EasyLctPredictionState same;
    for (std::uint32_t s = 0; s < 16; ++s) same.slots[s] = f.u32(kHistory + 4 * s);
    same.index = 14;
    const auto r = record(0);  // slot 15 written again, with 0
    driving::update_easy_lct_prediction_table(same, 0);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, 7u);
    EXPECT_EQ(same.predicted, 0u);
    f.put32(kIndex, 14);
    f.put32(kHistory + 4 * 7, 9);
    EXPECT_EQ(record(5).eax, 1u);  // an eighth counted slot
}

// The plane heights, the vector library standing in as the game's (single
// precision), each case also run through the native rewrites.
class PlaneHeightTest : public CourseCellTest {
protected:
    static constexpr std::uint32_t kRecord = 0x780800;
    using Vec = std::array<float, 3>;
    void SetUp() override {
        CourseCellTest::SetUp();
        std::vector<std::uint32_t> split(0x10, 0);
        f.image32(0x619A30, split);  // 0x619A34: 0.0
        f.stand_in(0x40EF70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            subtracted.push_back(a);
            put_vec(c.args[0], {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
            return 0u;
        });
        f.stand_in(0x40EFF0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]), b = vec(c.args[2]);
            put_vec(c.args[0], {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
            return c.args[0];
        });
    }
    Vec vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put_vec(std::uint32_t a, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) putf(a + 4 * i, v[i]);
    }
    void put_record(const std::array<Vec, 4>& v) {
        for (std::uint32_t i = 0; i < 4; ++i) put_vec(kRecord + 12 * i, v[i]);
    }
    float height(std::uint32_t x86, float x, float z) {
        const auto r = f.run(x86, 0, {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(z)}, kRecord);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        return r.xmm0;
    }
    driving::Bytes record_bytes() {
        bytes = f.read(kRecord, 48);
        return driving::Bytes(bytes.data(), bytes.size());
    }
    static bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b)); }
    std::vector<Vec> subtracted;  // each difference's first operand, before it
    std::vector<std::uint8_t> bytes;
};

TEST_F(PlaneHeightTest, TrianglePlane) {
    struct Case {
        std::array<Vec, 4> v;
        float x, z, want;
    };
    const float kInf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {{{{0, 2, 0}, {1, 2, 0}, {0, 2, 1}, {}}}, 5, -7, 2},
        {{{{0, 0, 0}, {10, 5, 0}, {10, 0, 10}, {}}}, 2, 8, -3},           // y = x / 2 - z / 2
        {{{{1.5f, 0.25f, -3}, {7.25f, 1.75f, 2}, {-2, 3.5f, 4.5f}, {}}}, 0.3f, 0.7f, 0},  // native's answer
        {{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {}}}, 1, 1, kInf},           // degenerate: unguarded, not finite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.calls.clear(), subtracted.clear();
        put_record(c.v);
        const float y = height(0x43CC90, c.x, c.z);
        const float native = driving::course_triangle_plane_y(record_bytes(), c.x, c.z);
        EXPECT_TRUE(same(y, native)) << y << " " << native;
        if (std::isinf(c.want)) {
            EXPECT_FALSE(std::isfinite(y));
        } else if (c.want != 0) {
            EXPECT_EQ(y, c.want);
        }
        EXPECT_EQ(subtracted, (std::vector<Vec>{c.v[1], c.v[2]}));
    }
}

TEST_F(PlaneHeightTest, QuadSplitsAtTheDiagonal) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // V0 V1 V2: y = x / 2 - z / 2; V0 V2 V3: y = z / 2 - x / 2. d = 10 z - 10 x.
    put_record({{{0, 0, 0}, {10, 5, 0}, {10, 0, 10}, {0, 5, 10}}});
    struct Case {
        float x, z, want;
        bool first_side;
    };
    const std::vector<Case> cases = {
        {2, 8, -3, true}, {8, 1, -3.5f, false}, {5, 5, 0, true}, {kNaN, 1, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.calls.clear(), subtracted.clear();
        const float y = height(0x43DE80, c.x, c.z);
        EXPECT_TRUE(same(y, c.want)) << y;
        EXPECT_TRUE(same(y, driving::course_quad_plane_y(record_bytes(), c.x, c.z)));
        ASSERT_EQ(subtracted.size(), 2u);
        EXPECT_EQ(subtracted[0], c.first_side ? Vec({10, 5, 0}) : Vec({10, 0, 10}));
        EXPECT_EQ(subtracted[1], c.first_side ? Vec({10, 0, 10}) : Vec({0, 5, 10}));
    }
}

}  // namespace
}  // namespace velora::test
