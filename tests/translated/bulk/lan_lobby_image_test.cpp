// What the bulk set's LAN lobby screens read of the image, from the
// installed default synthetic image: the hosts list's, the rooms' and the
// start dialog's class tables, whose every slot the bulk set either holds
// or hands to the call service by a routine the screens name (the frontend
// base's input query, the base's settings poll and label refresh, the
// dialog's init and its deleting destructor), the players line's format
// and the layout floats the screens place their widgets by.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "install/exe_image.h"
#include "support/installed_image.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

bool in_bulk(std::uint32_t x86) {
    for (const platform::TranslatedFunction* t = platform::bulk_functions; t->routine != nullptr; ++t)
        if (t->x86 == x86) return true;
    return false;
}

TEST(LanLobbyImage, TheScreensClassTablesResolveInTheBulkSet) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    // Routines the screens reach through their tables that the bulk set
    // does not hold: they leave through the call service.
    const std::uint32_t leaving[] = {0x48F5F0, 0x4EDF00, 0x4EDFC0, 0x4C6DC0, 0x443640};
    const struct {
        const char* name;
        std::uint32_t table, slots;
    } tables[] = {
        {"hosts list", 0x5C97FC, 11},
        {"host room", 0x5C9920, 11},
        {"guest room", 0x5C9A28, 11},
        {"race start dialog", 0x59DAD4, 6},
    };
    for (const auto& t : tables) {
        ASSERT_NE(exe_image_bytes(t.table, 4 * t.slots), nullptr) << t.name;
        std::uint32_t held = 0;
        for (std::uint32_t i = 0; i < t.slots; ++i) {
            const std::uint32_t routine = exe_image_u32(t.table + 4 * i);
            const bool leaves = std::find(std::begin(leaving), std::end(leaving), routine) != std::end(leaving);
            EXPECT_TRUE(in_bulk(routine) || leaves) << t.name << " slot " << i << ": " << std::hex << routine;
            held += in_bulk(routine) ? 1 : 0;
        }
        // Control, display and suspend are the bulk set's in every table.
        for (std::uint32_t i = 2; i <= 4; ++i) EXPECT_TRUE(in_bulk(exe_image_u32(t.table + 4 * i))) << t.name << " " << i;
        EXPECT_GE(held, 3u) << t.name;
    }
    // The deleting destructors and inits of the three screens the bulk set
    // constructs are its own.
    for (const std::uint32_t table : {0x5C97FCu, 0x5C9920u, 0x5C9A28u}) {
        EXPECT_TRUE(in_bulk(exe_image_u32(table))) << std::hex << table;
        EXPECT_TRUE(in_bulk(exe_image_u32(table + 4))) << std::hex << table;
    }
}

TEST(LanLobbyImage, TheFormatAndLayoutFloats) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    // The players line: two numbers.
    const std::uint8_t* format = exe_image_bytes(0x5C9828, 6);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(std::memcmp(format, "%d/%d", 6), 0);
    // The labels' spacing and top, the settings picture's offsets and the
    // menu's left inset the screens place their widgets by.
    const struct {
        std::uint32_t address;
        float value;
    } floats[] = {{0x6281CC, 240.0f}, {0x6280EC, 0.5f}, {0x62813C, 0.25f}, {0x5C1C44, 20.0f}, {0x628074, 14.0f}};
    for (const auto& f : floats) EXPECT_EQ(std::bit_cast<float>(exe_image_u32(f.address)), f.value) << std::hex << f.address;
    // The tables and words the screens read that the synthetic image leaves
    // at zero lie inside it: a read there is the image's, not a fault.
    for (const std::uint32_t a : {0x68D56Cu, 0x68D584u, 0x68D5A4u, 0x5C97C0u, 0x6A3290u, 0x6A3320u, 0x68E33Cu,
                                  0x68F370u, 0x628100u, 0x628248u, 0x6282CCu, 0x5B4354u, 0x5C1858u, 0x6255D5u})
        EXPECT_NE(exe_image_bytes(a, 4), nullptr) << std::hex << a;
}

// With an installation (VLR_TEST_GAME_ROOT): every slot of the screens'
// class tables and of the LAN screen base's 0x5CED04 is a routine of the
// bulk set or one the screens hand to the call service.
TEST(LanLobbyImage, TheGameImagesClassTablesResolveInTheBulkSet) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image, why)) << why;
    auto word = [&](std::uint32_t a) {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < 4; ++i) v |= std::uint32_t{image.at(a + i - platform::kExeImageBase)} << (8 * i);
        return v;
    };
    // Beyond the synthetic image's: the base's deleting destructor.
    const std::uint32_t leaving[] = {0x48F5F0, 0x4EDF00, 0x4EDFC0, 0x4C6DC0, 0x443640, 0x4EEA50};
    auto resolves = [&](std::uint32_t table, std::uint32_t i) {
        const std::uint32_t routine = word(table + 4 * i);
        const bool leaves = std::find(std::begin(leaving), std::end(leaving), routine) != std::end(leaving);
        EXPECT_TRUE(in_bulk(routine) || leaves) << std::hex << table << " slot " << i << ": " << routine;
    };
    const struct {
        std::uint32_t table, slots;
    } tables[] = {{0x5C97FC, 11}, {0x5C9920, 11}, {0x5C9A28, 11}, {0x59DAD4, 6}};
    for (const auto& t : tables)
        for (std::uint32_t i = 0; i < t.slots; ++i) resolves(t.table, i);
    // The base's slots with routines of its own: delete, suspend, the two
    // choice steps, settings and labels.
    for (const std::uint32_t i : {0u, 4u, 6u, 7u, 8u, 9u}) resolves(0x5CED04, i);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
