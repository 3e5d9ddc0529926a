/*
 * Runs rating_4eee60 on a small block with the float rating at offset 0 and the integer rank at
 * offset 8. The thresholds live in a process-wide table, so each test places them before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "runtime/event_metadata.h"
#include "runtime/licence_rating.h"

namespace {

using namespace velora::platform;

// Thresholds 100, 200, ..., 2400, as the image's table would hold them.
void place_thresholds() {
    for (int i = 0; i < 24; ++i) {
        const float t = 100.0f * static_cast<float>(i + 1);
        std::memcpy(RatingThresholds4eee60.data() + 4 * i, &t, 4);
    }
}

TEST(LicenceRating, ClampsTheRatingAndFindsItsRank) {
    place_thresholds();
    struct Case {
        const char* name;
        float rating;
        float stored;
        std::int32_t rank;
    };
    // The rank is the number of thresholds reached: 200 reaches 100 and 200, giving 2. Reaching
    // all 24 gives -1 instead of 24.
    const Case cases[] = {
        {"negative becomes zero", -3.0f, 0.0f, 0},
        {"negative zero becomes zero", -0.0f, 0.0f, 0},
        {"below the first threshold", 99.5f, 99.5f, 0},
        {"at a threshold takes the next rank", 200.0f, 200.0f, 2},
        {"just under a threshold", 199.99f, 199.99f, 1},
        {"under the last threshold", 2399.0f, 2399.0f, 23},
        {"at the last threshold", 2400.0f, 2400.0f, -1},
        {"beyond the last threshold", 1.0e9f, 1.0e9f, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> block(16, 0xAA);
        // The view covers 12 of the 16 bytes, and the rest keep 0xAA to reveal a write past its
        // end.
        const velora::driving::Bytes view(block.data(), 12);
        view.putf(0, c.rating);
        rating_4eee60(view);
        EXPECT_EQ(view.f32(0), c.stored) << c.name;
        // -0.0f compares equal to 0.0f, so only the sign bit shows that negative zero was
        // replaced.
        EXPECT_FALSE(std::signbit(view.f32(0))) << c.name;
        EXPECT_EQ(view.i32(8), c.rank) << c.name;
        EXPECT_EQ(view.u32(4), 0xAAAAAAAAu) << c.name << ": the word between is the licence's";
        EXPECT_EQ(block[12], 0xAA) << c.name;
    }
}

TEST(LicenceRating, ShortBlockIsRefusedBeforeAnyChange) {
    place_thresholds();
    // One byte short of the rank word, which ends at 12.
    std::vector<std::uint8_t> block(11, 0);
    const velora::driving::Bytes view(block.data(), block.size());
    // A negative rating would be clamped to 0, so its survival proves the throw came before the
    // first write.
    view.putf(0, -3.0f);
    EXPECT_THROW(rating_4eee60(view), std::out_of_range);
    EXPECT_EQ(view.f32(0), -3.0f);
}

}  // namespace
