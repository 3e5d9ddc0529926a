// The tyre-load assists over the constants of the player's own executable,
// when VLR_TEST_GAME_ROOT names an installation (never in CI): the image is
// read without the identity check, only its constant range is mapped, and
// the loads must come out as single precision computes them from the
// image's unit constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>

#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"
#include "support/installed_image.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace platform;


TEST(CarImage, TyreLoadAssistsOverTheImagesConstants) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image, why)) << why;
    ASSERT_EQ(image.size(), kExeImageSize);

    TranslatedFixture f{bulk_functions, bulk_pops_table()};
    f.block(kGuestStackBase, kGuestStackSize);
    constexpr std::uint32_t kRange = 0x628000, kPhys = 0x82E7F0;
    f.image(kRange, std::vector<std::uint8_t>(image.begin() + (kRange - kExeImageBase),
                                              image.begin() + (kRange - kExeImageBase) + 0x400));
    f.block(0x82E700, 0xB00);
    const auto image_float = [&](std::uint32_t a) { return f.memory.f32(a); };
    const float unit = image_float(0x62806C);

    const float loads[4] = {1000, 1000, 1000, 1000}, refs[4] = {2000, 2000, 1000, 1000};
    for (std::uint32_t w = 0; w < 4; ++w) {
        const std::uint32_t wheel = kPhys + 600 + 244 * w;
        f.put32(kPhys + 584 + 4 * w, wheel);
        f.memory.putf(wheel + 52, loads[w]);
        f.memory.putf(wheel + 56, refs[w]);
    }
    f.run(0x518120, 0, {kPhys});
    const float r = unit / 6000.0f, d = 4000.0f - 6000.0f;
    for (std::uint32_t w = 0; w < 4; ++w) {
        const float want = std::max(0.0f, loads[w] - (refs[w] * r) * d);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f.memory.f32(kPhys + 600 + 244 * w + 52)), std::bit_cast<std::uint32_t>(want))
            << w;
    }
    if (unit == 1.0f) {
        EXPECT_EQ(f.memory.f32(kPhys + 600 + 52), 1666.666748046875f);
    }

    const auto rule = f.run(0x518110, 0, {});
    EXPECT_EQ(static_cast<float>(rule.st0), image_float(0x628138));
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
