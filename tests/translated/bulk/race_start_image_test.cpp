// START's dispatch and set-up B over the tables of the player's own
// executable, when VLR_TEST_GAME_ROOT names an installation: each state
// below 65 runs the body the image's index table names (the first call
// shows which), and set-up B takes the image's fade step. The executable is
// read without the identity check, only for this suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"
#include "race_setup_fixture.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;


class RaceStartImageTest : public RaceSetupTest {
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

TEST_F(RaceStartImageTest, EveryStateRunsTheBodyOfTheImagesIndexTable) {
    f.image(0x49E320, bytes(0x49E320, 65));
    f.block(0x836700, 0x700);
    f.block(0x780200, 0x100);
    f.block(0x83DA00, 0x200);
    // Every callee answers 0: each body stops at its first wait, or runs on
    // to the countdown's.
    for (const std::uint32_t a :
         {0x43F8C0u, 0x43F980u, 0x43FA90u, 0x440110u, 0x4401D0u, 0x44DA00u, 0x448AD0u, 0x448960u, 0x4999A0u,
          0x4999F0u, 0x428600u, 0x4518A0u, 0x4557F0u, 0x45A920u, 0x44C2D0u, 0x48B140u, 0x44FCE0u,
          0x427DB0u, 0x43F9C0u, 0x49BA80u, 0x4962A0u, 0x4962D0u, 0x43F860u, 0x55A930u, 0x456D60u, 0x4957F0u,
          0x48B310u, 0x495490u, 0x4F0D10u, 0x4F03A0u, 0x440380u, 0x4F53B0u, 0x46C4D0u, 0x42DEB0u, 0x429920u,
          0x42DF90u, 0x4299A0u, 0x42DFB0u, 0x4299C0u, 0x4871A0u, 0x440880u, 0x440870u})
        f.stand_in(a, 0);
    f.stand_in(0x4EDCE0, 4);  // the network race setting's store removes its argument
    // The first call of each body, in the order of the bodies.
    const std::uint32_t first[10] = {0x44DA00, 0x43F860, 0x42DF90, 0x456D60, 0x427DB0,
                                     0x55A930, 0x4557F0, 0x440380, 0x45A920, 0x43FA90};
    for (std::uint32_t s = 0; s <= 64; ++s) {
        SCOPED_TRACE(s);
        const std::uint32_t body = s <= 5 ? s : s == 59 ? 6 : s == 60 ? 7 : s == 64 ? 8 : 9;
        f.put32(0x8367A8, s);
        f.calls.clear();
        f.run(0x49E370, 0, {});
        ASSERT_FALSE(f.calls.empty());
        EXPECT_EQ(f.calls[0].address, first[body]);
    }
}

TEST_F(RaceStartImageTest, SetUpBTakesTheImagesFadeStepAndThePairTableFitsTheLoader) {
    f.image(0x6280E8, bytes(0x6280E8, 4));
    f.image(0x5C6B7C, bytes(0x5C6B7C, 16));
    for (const std::uint32_t a : {0x842800u, 0x687700u, 0x83DA00u, 0x836700u}) f.block(a, 0x100);
    for (const std::uint32_t a : {0x455C20u, 0x40EC60u, 0x49EED0u, 0x43F940u, 0x44C0A0u, 0x49FA60u, 0x49A650u,
                                  0x44C0D0u, 0x4EFB50u, 0x401050u, 0x428320u, 0x4285A0u, 0x43F950u, 0x44DA00u})
        f.stand_in(a, 0);
    f.run(0x4B7450, 0, {});
    EXPECT_EQ(f.read(0x842848, 4), bytes(0x6280E8, 4));
    // The record pair the choice reset names (3): a kind and a level the
    // recorded-car loader takes.
    f.put8(0x842851, 3);
    EXPECT_LE(f.run(0x4B7130, 0, {}).eax, 1u);
    EXPECT_LE(f.run(0x4B7120, 0, {}).eax, 2u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
