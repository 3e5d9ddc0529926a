// What the bulk set's course index list, car model list and room player
// menu screens and the request select screen's destruction read of the
// installed default synthetic image: their class tables, whose slots the
// bulk set holds but the frontend base's input query, the text widget's,
// the panel's and the frontend base's tables, the lists' layout floats, the
// course index list's variant tables (bytes 0 or 1 only), and the tables,
// constants, format and text the screens and the option screen read.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "install/exe_image.h"
#include "support/chained_sets.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

bool held_by_bulk(std::uint32_t x86) { return test_support::set_holds(platform::bulk_functions, x86); }

TEST(NetListsImage, TheClassTablesResolveInTheBulkSet) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* name;
        std::uint32_t table, destroy;
    } tables[] = {{"course index list", 0x5CDF3C, 0x4E7A60},
                  {"car model list", 0x5CE07C, 0x4E7D30},
                  {"room player menu", 0x5CE094, 0x4E8110},
                  {"request select screen", 0x5CEC1C, 0x4EB0E0},
                  {"option screen", 0x59DABC, 0x443580}};
    for (const auto& t : tables) {
        ASSERT_NE(exe_image_bytes(t.table, 24), nullptr) << t.name;
        EXPECT_EQ(exe_image_u32(t.table), t.destroy) << t.name;
        for (std::uint32_t i = 0; i < 5; ++i) {
            const std::uint32_t routine = exe_image_u32(t.table + 4 * i);
            // The option screen's destroy and slots are the option screen's
            // own list lines; the rest the bulk set holds here.
            if (t.table != 0x59DABC) {
                EXPECT_TRUE(held_by_bulk(routine)) << t.name << " slot " << i << std::hex << " " << routine;
            }
        }
        EXPECT_EQ(exe_image_u32(t.table + 20), 0x48F5F0u) << t.name << ": the input query";
    }
    // The text widget's, the panel's and the frontend base's tables.
    EXPECT_EQ(exe_image_u32(0x5C18A0 + 12), 0x48F3C0u);
    EXPECT_EQ(exe_image_u32(0x5C1838 + 4), 0x48C5B0u);
    ASSERT_NE(exe_image_bytes(0x5C18C8, 24), nullptr);
}

TEST(NetListsImage, TheListsLayoutTablesAndTexts) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        std::uint32_t address;
        float value;
    } floats[] = {{0x69C6A4, 16.0f}, {0x69C6A8, 40.0f}, {0x6280DC, 460.0f},
                  {0x69CDD0, 14.5f}, {0x69CDD4, 60.0f}, {0x628074, 14.0f}};
    for (const auto& f : floats)
        EXPECT_EQ(std::bit_cast<float>(exe_image_u32(f.address)), f.value) << std::hex << f.address;
    // The variant tables hold only the switch's two cases.
    const std::uint8_t* code = exe_image_bytes(0x4E7920, 0x130);
    ASSERT_NE(code, nullptr);
    for (std::uint32_t k = 0; k < 20; ++k) {
        EXPECT_LE(code[k], 1u) << "label table, index " << 10 + k;
        EXPECT_LE(code[0x30 + k], 1u) << "choice table, index " << 10 + k;
    }
    const std::uint8_t* format = exe_image_bytes(0x626468, 3);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(std::memcmp(format, "%s", 3), 0);
    const std::uint8_t* label = exe_image_bytes(0x5CDF54, 4);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::memcmp(label, "ALT", 4), 0);
    // The default car of each course slot (the option screen's).
    const std::uint8_t* cars = exe_image_bytes(0x5B39F4, 10);
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars[0], 1u);
    EXPECT_EQ(cars[7], 5u);
    // The tables and constants the synthetic image leaves at zero lie
    // inside it: a read there is the image's, not a fault.
    for (const std::uint32_t a : {0x69CD58u, 0x69D480u, 0x69D504u, 0x635F40u, 0x68F370u, 0x5E3104u, 0x5C9AB0u,
                                  0x6A1E4Cu, 0x6A1E80u, 0x6A1E84u, 0x6A1E94u, 0x6255D5u})
        EXPECT_NE(exe_image_bytes(a, 4), nullptr) << std::hex << a;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
