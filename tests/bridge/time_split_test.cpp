// The split of a tick count into a packed clock time and the join back to
// milliseconds, as the race manager and the cars' race records use them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "bridge/time_split.h"

namespace {

using namespace velora::driving;

std::string clock(std::uint64_t packed) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u.%03u", static_cast<unsigned>(packed & 0xFFFF),
                  static_cast<unsigned>((packed >> 16) & 0xFFFF), static_cast<unsigned>((packed >> 32) & 0xFFFF),
                  static_cast<unsigned>(packed >> 48));
    return text;
}

TEST(TimeSplit, SplitOfFrameCounts) {
    const struct {
        unsigned frames;
        float fraction;
        const char* want;
    } cases[] = {
        {0, 0.0f, "0:00:00.000"},      {1, 0.0f, "0:00:00.016"},     {60, 0.0f, "0:00:00.996"},
        {61, 0.0f, "0:00:01.013"},     {602, 0.0f, "0:00:09.999"},   {3612, 0.0f, "0:00:59.999"},
        {3613, 0.0f, "0:01:00.016"},   {216720, 0.0f, "0:59:59.999"}, {1, -0.5f, "0:00:00.008"},
        {0, -1.0f, "18:12:15.983"},
        {2107, 0.0f, "0:00:35.000"},  // 34.999998 s, whose single is 35.0: the 1,000 ms carry into the seconds
    };
    for (const auto& c : cases) EXPECT_EQ(clock(pc_time_split_449b30(c.frames, c.fraction)), c.want) << c.frames;
}

// A NaN or infinite fraction reaches both conversions (whole seconds and
// milliseconds); each gives its substitute instead of undefined behaviour:
// the low 16 bits of either substitute are 0.
TEST(TimeSplit, NaNAndInfiniteFractionsGiveTheSubstitutes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(clock(pc_time_split_449b30(100, nan)), "0:00:00.000");
    EXPECT_EQ(clock(pc_time_split_449b30(0, inf)), "0:00:00.000");
    // Minus infinity: the negative millisecond rule takes a second off 0.
    EXPECT_EQ(clock(pc_time_split_449b30(0, -inf)), "18:12:15.000");
    // The largest count stays within the conversions' range.
    EXPECT_NO_THROW(pc_time_split_449b30(0xFFFFFFFFu, 2.0f));
}

TEST(TimeSplit, JoinInUnsignedArithmetic) {
    EXPECT_EQ(pc_time_join_449c10(1, 2, 3, 4), 3723004u);
    EXPECT_EQ(pc_time_join_449c10(0, 0, 0, 0), 0u);
    // Beyond 32 bits the sum wraps, as the game's does, without overflow.
    const std::uint64_t wide = ((65535ull * 60 + 65535) * 60 + 65535) * 1000 + 65535;
    EXPECT_EQ(pc_time_join_449c10(65535, 65535, 65535, 65535), static_cast<unsigned>(wide));
    EXPECT_EQ(pc_time_join_449c10(1200, 0, 0, 0), static_cast<unsigned>(1200ull * 3600 * 1000));
}

}  // namespace
