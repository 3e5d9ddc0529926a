// What the car contacts read of the image, from the installed default
// synthetic image: the constants, the priorities, sound ids, model radii
// and the trace selection bytes the set reads through its code-data range;
// the step, factor, code, weight and pair tables from 0x6AC898, with the
// stage-17 tables the image's course descriptors name kept clear of them.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <utility>

#include "install/exe_image.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {

using platform::exe_image_bytes;
using platform::exe_image_u32;

// Samples single words, bytes and one double at fixed addresses. The contacts fixture writes many
// of the same values by hand into guest memory (1.0 at 0x5B440C, 0x3F333333 at 0x5C403C), so a
// value changed in one place has to be changed in the other, or the routines are tested on numbers
// the image does not hold.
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
        {"gate limit", 0x5A29E0, std::bit_cast<std::uint32_t>(0.001f)},
        {"hit record speed", 0x5A923C, std::bit_cast<std::uint32_t>(0.25f)},
        {"closing step unit", 0x5B43A4, std::bit_cast<std::uint32_t>(0.125f)},
        {"strong push factor", 0x5B43EC, std::bit_cast<std::uint32_t>(1.5f)},
        {"two", 0x6280B0, std::bit_cast<std::uint32_t>(2.0f)},
        {"interlock position", 0x628128, std::bit_cast<std::uint32_t>(0.75f)},
        {"trace scale", 0x6282CC, std::bit_cast<std::uint32_t>(50.0f)},
        {"traffic level limit", 0x628148, std::bit_cast<std::uint32_t>(3.0f)},
        {"strong feedback speed", 0x5C4044, std::bit_cast<std::uint32_t>(0.75f)},
        {"medium feedback speed", 0x6280E4, std::bit_cast<std::uint32_t>(0.25f)},
        {"boost speed", 0x5AFD28, std::bit_cast<std::uint32_t>(0.5f)},
        {"push factor above the upper threshold", 0x5B0068, std::bit_cast<std::uint32_t>(0.875f)},
        {"least movement along an axis", 0x5E0AB8, std::bit_cast<std::uint32_t>(0.01f)},
        {"least ranking", 0x5E0AC0, std::bit_cast<std::uint32_t>(-1000.0f)},
        {"impact sound speed", 0x628324, std::bit_cast<std::uint32_t>(0.5f)},
        {"sound row 3 column 2", 0x5E0A78 + 16 * 3 + 8, 132},
        {"radius of model 29", 0x650500 + 68 * 29 + 24, std::bit_cast<std::uint32_t>(3.0f)},
    };
    // Floats are compared as bit patterns, so a difference in the last bit or in the sign of zero
    // fails. The sound row entry follows the fixture's rule 100 + 10 x row + column: row 3, column
    // 2 gives 132.
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    // Priority records are 12 bytes apart with the priority in the first byte; code 7 gives 3 x 7
    // + 1 = 22, as in the fixture.
    EXPECT_EQ(*exe_image_bytes(0x5E0990 + 12 * 7, 1), 22);
    double limit = 0;
    // This limit is an eight-byte double, too wide for the four-byte word table above; memcpy
    // reads it without asking for alignment.
    std::memcpy(&limit, exe_image_bytes(0x6282A8, 8), 8);
    EXPECT_EQ(limit, 0.0001);
    // Thirteen bytes are requested so that index 12, the last one checked, lies inside the range.
    const std::uint8_t* trace = exe_image_bytes(0x4F76D0, 13);
    EXPECT_EQ(trace[6], 0);
    EXPECT_EQ(trace[12], 1);
}

// The pair table is 7 by 7 floats, indexed second + 7 x first: kinds 1 and 3 give entry 10 at
// 0x6AC918, kinds 6 and 6 entry 48 at 0x6AC9B0. The tables therefore end at 0x6AC9B4, the upper
// bound used in the overlap check below.
TEST(NetcarContactsImage, TheClosingExchangeAndPairTablesStandApartFromTheStage17Tables) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } words[] = {
        {"lower closing step", 0x6AC898, 4},
        {"upper closing step", 0x6AC89C, 12},
        {"variants' lower step", 0x6AC8A0, 2},
        {"variants' upper step", 0x6AC8A4, 6},
        {"low band factor", 0x6AC8A8, std::bit_cast<std::uint32_t>(0.25f)},
        {"variants' high band factor", 0x6AC8BC, std::bit_cast<std::uint32_t>(0.625f)},
        {"light code, other kinds", 0x6AC8C0, 3},
        {"hard code, kinds 0 to 2", 0x6AC8D4, 8},
        {"grazing code, kinds 0 to 2", 0x6AC8DC, 10},
        {"weight of a car with state bit 0", 0x6AC8E0, std::bit_cast<std::uint32_t>(0.5f)},
        {"weight of kinds 0 to 2", 0x6AC8E8, std::bit_cast<std::uint32_t>(0.75f)},
        {"pair kinds 0 and 0", 0x6AC8F0, 0},
        {"pair kinds 1 and 3", 0x6AC8F0 + 4 * (3 + 7 * 1), std::bit_cast<std::uint32_t>(0.4375f)},
        {"pair kinds 6 and 6, the last entry", 0x6AC9B0, 0},
        {"pair kinds 6 and 5", 0x6AC9AC, std::bit_cast<std::uint32_t>(0.4375f)},
    };
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    // The stage-17 tables the installed image's descriptors name.
    for (std::uint32_t i = 0; i < 66; ++i) {
        // Each of the 66 words is itself an image address, so the table addresses take a second
        // read through it, at offsets 104 and 108.
        const std::uint32_t d = exe_image_u32(0x6A54E0 + 4 * i);
        // Both ranges are half-open, so touching is allowed: a 96-byte table at 0x6AC838 ends
        // exactly at 0x6AC898 and passes, while one starting a byte later fails.
        for (const auto& [token, bytes] : {std::pair{exe_image_u32(d + 104), 96u}, std::pair{exe_image_u32(d + 108), 350u}})
            EXPECT_TRUE(token + bytes <= 0x6AC898 || token >= 0x6AC9B4) << "descriptor " << i;
    }
}

}  // namespace
}  // namespace velora::test
