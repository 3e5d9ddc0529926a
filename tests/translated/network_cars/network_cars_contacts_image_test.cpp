// What the car contacts read of the image, from the installed default
// synthetic image: the constants, the priorities, sound ids, model radii
// and the trace selection bytes the set reads through its code-data range.
// The step, factor, code, weight and pair tables from 0x6AC898 lie under
// the synthetic image's pack descriptor table: the contacts' tests map
// their own.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "install/exe_image.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {

using platform::exe_image_bytes;
using platform::exe_image_u32;

TEST(NetcarContactsImage, TheInstalledImageHoldsTheContactsTablesAndConstants) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } words[] = {
        {"hard closing speed", 0x5B440C, std::bit_cast<std::uint32_t>(1.0f)},
        {"one half", 0x628064, std::bit_cast<std::uint32_t>(0.5f)},
        {"two to the 32", 0x628070, std::bit_cast<std::uint32_t>(4294967296.0f)},
        {"one", 0x62806C, std::bit_cast<std::uint32_t>(1.0f)},
        {"minus one", 0x6280C4, std::bit_cast<std::uint32_t>(-1.0f)},
        {"two to the -23", 0x6281F0, 0x34000000},
        {"low push factor 0.7", 0x5C403C, 0x3F333333},
        {"angle unit", 0x628254, 0x38C90FDB},
        {"largest float", 0x59943C, std::bit_cast<std::uint32_t>(3.4028235e38f)},
        {"zero", 0x619A34, 0},
        {"sound row 3 column 2", 0x5E0A78 + 16 * 3 + 8, 132},
        {"radius of model 29", 0x650500 + 68 * 29 + 24, std::bit_cast<std::uint32_t>(3.0f)},
    };
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    EXPECT_EQ(*exe_image_bytes(0x5E0990 + 12 * 7, 1), 22);
    double limit = 0;
    std::memcpy(&limit, exe_image_bytes(0x6282A8, 8), 8);
    EXPECT_EQ(limit, 0.0001);
    const std::uint8_t* trace = exe_image_bytes(0x4F76D0, 13);
    EXPECT_EQ(trace[6], 0);
    EXPECT_EQ(trace[12], 1);
}

}  // namespace
}  // namespace velora::test
