// What the bulk set's network setup screens read of the image, from the
// installed default synthetic image: the race settings screen's, the six
// dialogs' and the dialog window's class tables, whose every slot the bulk
// set holds but the frontend base's input query, which leaves through the
// call service (the dialog window's routines are the bulk set's too), the
// rows' option tables, the layout floats and the double, and the texts.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(NetSetupImage, TheClassTablesResolveInTheBulkSetOrLeaveByName) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    // The input query leaves the set.
    const std::uint32_t leaving[] = {0x48F5F0};
    const struct {
        const char* name;
        std::uint32_t table, slots, held;  // held: the slots the bulk set answers
    } tables[] = {
        {"race settings screen", 0x5CDF20, 6, 5}, {"dialog 65", 0x5CEC34, 8, 7}, {"dialog 70", 0x5CEC54, 8, 7},
        {"dialog 71", 0x5CEC78, 8, 7},            {"dialog 72", 0x5CEC98, 8, 7}, {"dialog 73", 0x5CECB8, 8, 7},
        {"dialog 74", 0x5CECD8, 8, 7},            {"dialog window", 0x5C1868, 8, 6},
    };
    for (const auto& t : tables) {
        ASSERT_NE(exe_image_bytes(t.table, 4 * t.slots), nullptr) << t.name;
        std::uint32_t own = 0;
        for (std::uint32_t i = 0; i < t.slots; ++i) {
            const std::uint32_t routine = exe_image_u32(t.table + 4 * i);
            if (routine == 0) continue;  // the window's slot 0 is never called
            const bool leaves = std::find(std::begin(leaving), std::end(leaving), routine) != std::end(leaving);
            EXPECT_TRUE(held_by_bulk(routine) || leaves) << t.name << " slot " << i << ": " << std::hex << routine;
            own += held_by_bulk(routine) ? 1 : 0;
        }
        EXPECT_EQ(own, t.held) << t.name;
    }
}

TEST(NetSetupImage, TheOptionTablesFloatsAndTexts) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    // Rows 7 and 12's two-entry tables and the group texts: {text, value i}.
    for (const std::uint32_t table : {0x69BEC0u, 0x69BFCCu}) {
        ASSERT_NE(exe_image_bytes(table, 16), nullptr) << std::hex << table;
        EXPECT_EQ(exe_image_u32(table + 4), 0u);
        EXPECT_EQ(exe_image_u32(table + 12), 1u);
        EXPECT_NE(exe_image_u32(table), exe_image_u32(table + 8)) << "two texts";
    }
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(exe_image_u32(0x69BFB8 + 4 * i), 900 + i);
    const struct {
        std::uint32_t address;
        float value;
    } floats[] = {{0x5CDF38, 3.0f}, {0x6280C0, 5.0f}, {0x6281C8, 320.0f}, {0x628138, 5.0f}, {0x5C1854, 14.0f}, {0x628074, 14.0f}};
    for (const auto& f : floats) EXPECT_EQ(std::bit_cast<float>(exe_image_u32(f.address)), f.value) << std::hex << f.address;
    std::uint64_t d = exe_image_u32(0x5C1C60) | std::uint64_t{exe_image_u32(0x5C1C64)} << 32;
    EXPECT_EQ(std::bit_cast<double>(d), -10.0);
    const std::uint8_t* players = exe_image_bytes(0x5C9828, 6);
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(std::memcmp(players, "%d/%d", 6), 0);
    const std::uint8_t* bang = exe_image_bytes(0x5CEC74, 2);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(std::memcmp(bang, "!", 2), 0);
    // The dialogs 70 to 74's windows: left, top, width and height.
    const std::uint32_t windows[] = {0x69FCB4, 0x6A036C, 0x6A0A24, 0x6A10DC, 0x6A1794};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float want[4] = {120.0f, 140.0f + 10.0f * static_cast<float>(i), 400.0f, 120.0f};
        for (std::uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(std::bit_cast<float>(exe_image_u32(windows[i] + 4 * k)), want[k]) << std::hex << windows[i] << " " << k;
    }
    // The tables and formats the synthetic image leaves at zero (the empty
    // text 0x6255D5 among them) lie inside it: a read there is the image's,
    // not a fault.
    for (const std::uint32_t a : {0x5E3104u, 0x69BCECu, 0x626468u, 0x5C2130u, 0x6255D5u, 0x5C18C8u})
        EXPECT_NE(exe_image_bytes(a, 4), nullptr) << std::hex << a;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
