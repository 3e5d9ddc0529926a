/*
 * Fills three table regions of a synthetic image with known patterns, installs the image and
 * checks that the process-wide arrays hold those patterns. The arrays are overwritten beforehand,
 * so values left from an earlier install can't pass for a fresh copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/event_metadata.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::SyntheticImage;

TEST(ImageTables, CopiedWhenTheImageIsInstalled) {
    SyntheticImage image;
    // The cast wraps modulo 256, so i = 37 gives 260, stored as 4. As 7 is odd, values repeat only
    // after 256 entries, and a copy shifted by a few bytes would show.
    for (std::uint32_t i = 0; i < 480; ++i) image.put8(0x68EAC8 + i, static_cast<std::uint8_t>(i * 7 + 1));
    for (std::uint32_t i = 0; i < 96; ++i) image.put8(0x5CED30 + i, static_cast<std::uint8_t>(200 - i));
    // Halves from 0.5 to 8.5 are exact in binary, so the later comparison can be exact.
    for (std::uint32_t i = 0; i < 9; ++i) image.putf(0x5A9098 + 4 * i, 0.5f + static_cast<float>(i));
    // The bytes just outside the tables must not be copied.
    image.put8(0x68EAC8 + 480, 0xEE);
    image.put8(0x5A9098 + 36, 0xEE);
    // Stale values, as an earlier image of this process may have left.
    std::memset(VehicleColourUnlocks.data(), 0xCC, sizeof VehicleColourUnlocks);
    std::memset(RatingThresholds4eee60.data(), 0xCC, sizeof RatingThresholds4eee60);
    std::memset(HandicapControlWeights.data(), 0xCC, sizeof HandicapControlWeights);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes),
                                                              &error))
        << error;
    for (std::uint32_t i = 0; i < 480; ++i) EXPECT_EQ(VehicleColourUnlocks[i], static_cast<std::uint8_t>(i * 7 + 1));
    for (std::uint32_t i = 0; i < 96; ++i) EXPECT_EQ(RatingThresholds4eee60[i], static_cast<std::uint8_t>(200 - i));
    for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(HandicapControlWeights[i], 0.5f + static_cast<float>(i));
}

}  // namespace
