// The collision grid cell and the lane history, one table of cases run
// against the bulk set's bodies and the native rewrites that stand for the
// same game routines.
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

}  // namespace
}  // namespace velora::test
