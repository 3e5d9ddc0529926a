// What the bulk set's network game option screen reads of the image, from
// the installed default synthetic image: its class table, whose init,
// control, display and suspend the bulk set holds (as it holds the second
// entries of control and display) while the delete slot and the input query
// leave through the call service, and the tables and layout constants its
// lists, labels and arrows read, each inside the image.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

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

TEST(NetOptionsImage, TheClassTableResolvesInTheBulkSetOrLeavesByName) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    ASSERT_NE(exe_image_bytes(0x59DABC, 24), nullptr);
    const std::uint32_t held[] = {0x4ECF90, 0x4ECB00, 0x4EC650, 0x4EC290};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(exe_image_u32(0x59DABC + 4 * (i + 1)), held[i]) << "slot " << i + 1;
        EXPECT_TRUE(held_by_bulk(held[i])) << std::hex << held[i];
    }
    for (const std::uint32_t second : {0x4ECAF0u, 0x4ECD20u}) EXPECT_TRUE(held_by_bulk(second)) << std::hex << second;
    // The delete slot is the frontend base's, the input query the
    // frontend's: both leave the set.
    EXPECT_EQ(exe_image_u32(0x59DABC), 0x443580u);
    EXPECT_EQ(exe_image_u32(0x59DABC + 20), 0x48F5F0u);
    EXPECT_FALSE(held_by_bulk(0x443580));
    EXPECT_FALSE(held_by_bulk(0x48F5F0));
}

TEST(NetOptionsImage, TheListTablesAndLayoutConstantsLieInTheImage) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        std::uint32_t at, size;
        const char* what;
    } ranges[] = {
        {0x5E3104, 4 * 30, "course groups"},       {0x5C9AB0, 4 * 28, "entry unlock bits"},
        {0x68F370, 4 * 28, "stored entry bytes"},  {0x5B3974, 0x100, "class cars, by a signed course"},
        {0x632E8C, 30, "car numbers"},             {0x689FA8, 10, "course classes"},
        {0x5C9204, 4 * 10, "class car lists"},     {0x6A1E4C, 4, "menu images"},
        {0x6A1E7C, 8, "row and label widths"},     {0x6A1E84, 20, "window box"},
        {0x6A1E94, 4, "left of the rows"},         {0x628074, 4, "row step"},
        {0x628138, 4, "row 0 offset"},             {0x5CECF8, 12, "label offsets"},
        {0x5C1C70, 8, "text scale"},               {0x6255D5, 1, "empty text"},
    };
    for (const auto& r : ranges) EXPECT_NE(exe_image_bytes(r.at, r.size), nullptr) << r.what;
    EXPECT_EQ(std::bit_cast<float>(exe_image_u32(0x628074)), 14.0f);
    EXPECT_EQ(*exe_image_bytes(0x6255D5, 1), 0u);
    // A stored entry names one of the 28 entries.
    for (std::uint32_t i = 0; i < 28; ++i) EXPECT_LT(exe_image_u32(0x68F370 + 4 * i), 28u) << "entry " << i;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
