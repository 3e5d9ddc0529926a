// The game runtime's float-to-integer conversion (0x582194) as one body for
// every layer: toward zero through 64 bits, the low half kept, and the
// 64-bit integer indefinite (low half 0) for what 64 bits cannot hold.
#include "bridge/checked_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using velora::driving::pc_ftol2_582194;

TEST(Ftol2, TruncatesThroughSixtyFourBitsAndKeepsTheLowHalf) {
    const struct {
        double value;
        std::uint32_t low;
    } cases[] = {
        {3.7, 3u},
        {-3.7, 0xFFFFFFFDu},
        {-0.9, 0u},
        {2147483648.0, 0x80000000u},  // 2^31: outside 32 bits, still the low half of 64
        {4294967301.0, 5u},           // 2^32 + 5
        {-4294967301.0, 0xFFFFFFFBu},
        {9223372036854774784.0, 0xFFFFFC00u},  // the largest double below 2^63
        {9223372036854775808.0, 0u},           // 2^63: the indefinite
        {-9223372036854775808.0, 0u},          // -2^63 converts to the indefinite's own bits
        {1e300, 0u},
        {-std::numeric_limits<double>::infinity(), 0u},
        {std::numeric_limits<double>::quiet_NaN(), 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_ftol2_582194(c.value), c.low) << c.value;
    // A single converts exactly.
    EXPECT_EQ(pc_ftol2_582194(16777217.0f), 16777216u);
    EXPECT_EQ(pc_ftol2_582194(-1.5f), 0xFFFFFFFFu);
}

}  // namespace
