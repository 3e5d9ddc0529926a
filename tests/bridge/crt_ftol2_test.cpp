// The game runtime's float-to-integer conversion (0x582194) as one body for
// every layer: toward zero through 64 bits, the low half kept, and the
// 64-bit integer indefinite (low half 0) for what 64 bits cannot hold.
#include "bridge/checked_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using velora::driving::pc_ftol2_582194;
using velora::driving::truncate_checked;
using velora::driving::truncate_low_byte;
using velora::driving::truncate_or;
using velora::driving::truncate_or_throw;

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

// The 32-bit conversion holds [-2^31, 2^31): each end tried at its equality,
// and a substitute that is not the indefinite, so a value refused at -2^31
// cannot pass for the indefinite it would otherwise give.
TEST(CheckedConvert, ThirtyTwoBitRangeHoldsEachEndAtItsEquality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        std::optional<std::int32_t> r;
    } cases[] = {
        {-2147483648.0, INT32_MIN},         // -2^31 itself converts
        {-2147483648.0000005, std::nullopt},  // the next double below
        {2147483647.9999998, 2147483647},   // just below 2^31
        {2147483648.0, std::nullopt},       // 2^31 is outside
        {-0.9, 0},
        {-70000.75, -70000},
        {nan, std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncate_checked(c.value), c.r) << c.value;
        EXPECT_EQ(truncate_or(c.value, 0x12345), c.r.value_or(0x12345)) << c.value;
        if (c.r) {
            EXPECT_EQ(truncate_or_throw(c.value, "step"), *c.r) << c.value;
        } else {
            try {
                truncate_or_throw(c.value, "the step's own text");
                ADD_FAILURE() << c.value << " converted";
            } catch (const std::domain_error& e) {
                EXPECT_EQ(std::string(e.what()), "the step's own text");
            }
        }
    }
    EXPECT_EQ(truncate_or(2147483648.0), INT32_MIN);  // the indefinite by default
    EXPECT_EQ(truncate_low_byte(-1.5), 0xFFu);
    EXPECT_EQ(truncate_low_byte(4294967297.9), 1u);
    EXPECT_EQ(truncate_low_byte(nan), 0u);
    // The range's ends: -2^63 converts (its low byte is 0), 2^63 does not;
    // a value below 2^63 whose low byte shows converts.
    EXPECT_EQ(truncate_low_byte(36028797018964008.0), 0x28u);  // 2^55 + 40
    EXPECT_EQ(truncate_low_byte(-36028797018964008.0), 0xD8u);
    EXPECT_EQ(truncate_low_byte(9223372036854775808.0), 0u);
    EXPECT_EQ(truncate_low_byte(-9223372036854775808.0), 0u);
    EXPECT_EQ(truncate_low_byte(std::numeric_limits<double>::infinity()), 0u);
    EXPECT_EQ(truncate_low_byte(-std::numeric_limits<double>::infinity()), 0u);
}

}  // namespace
