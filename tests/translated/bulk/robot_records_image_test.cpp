// The robot display record's initialiser over the tables of the player's own
// executable, when VLR_TEST_GAME_ROOT names an installation (never in CI):
// the case bytes in the routine's code pick the hand bones and body tables
// the record's cases give, and every body model name lies in the display's
// read-only data, terminated.
#include <gtest/gtest.h>

#include <cstdlib>

#include "install/exe_image.h"
#include "race_setup_fixture.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;

class RobotRecordsImageTest : public RaceSetupTest {
protected:
    void SetUp() override {
        const char* root = std::getenv("VLR_TEST_GAME_ROOT");
        if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
        std::string why;
        ASSERT_TRUE(test_support::read_installed_image(root, exe, why)) << why;
        ASSERT_EQ(exe.size(), kExeImageSize);
        RaceSetupTest::SetUp();
    }
    std::vector<std::uint8_t> bytes(std::uint32_t address, std::uint32_t n) const {
        const auto at = exe.begin() + (address - kExeImageBase);
        return std::vector<std::uint8_t>(at, at + n);
    }
    std::vector<std::uint8_t> exe;
};

TEST_F(RobotRecordsImageTest, TheInitialiserOverTheImagesCasesAndBodyTables) {
    constexpr std::uint32_t kRecord = 0x8577D8, kRequest = 0x857990, kRdata = 0x5E62F0, kRdataEnd = 0x5E6B40;
    f.image(0x514AAC, bytes(0x514AAC, 0x100));
    f.image(kRdata, bytes(kRdata, kRdataEnd - kRdata));
    f.block(0x857700, 0x300);
    f.block(0x82F300, 0x200);
    std::vector<std::uint32_t> names;
    f.stand_in(0x448CD0, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        names.push_back(c.args[0]);
        return 0x100u + static_cast<std::uint32_t>(names.size());
    });
    for (const std::uint32_t a : {0x4066D0u, 0x4103F0u, 0x514680u}) f.stand_in(a, 0);
    f.stand_in(0x513840, 4);
    const struct {
        std::uint32_t left, right, no_body, lookups;
    } by_character[15] = {{45, 29, 1, 0}, {45, 29, 1, 0}, {45, 29, 1, 0}, {45, 29, 1, 0}, {45, 29, 1, 0},
                          {45, 29, 1, 0}, {21, 32, 1, 0}, {21, 32, 1, 0}, {40, 56, 0, 3}, {40, 56, 0, 3},
                          {40, 56, 0, 3}, {39, 56, 0, 3}, {21, 32, 1, 0}, {21, 32, 1, 0}, {45, 29, 1, 0}};
    for (std::uint32_t c = 5; c <= 19; ++c) {
        SCOPED_TRACE(c);
        names.clear();
        f.put32(kRequest + 8, c);
        f.run(0x514910, kRecord, {kRequest});
        const auto& want = by_character[c - 5];
        EXPECT_EQ(f.u32(kRecord + 80), want.left);
        EXPECT_EQ(f.u32(kRecord + 84), want.right);
        EXPECT_EQ(f.u32(kRecord), want.no_body);
        ASSERT_EQ(names.size(), want.lookups);
        for (const std::uint32_t n : names) {
            ASSERT_GE(n, kRdata);
            ASSERT_LT(n, kRdataEnd);
            const auto text = bytes(n, kRdataEnd - n);
            EXPECT_NE(std::find(text.begin(), text.end(), 0), text.end()) << std::hex << n;
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
