// The watched policy's log: every value noted keeps its own place, so a
// value outside the single normal range is flagged wherever in an
// evaluation it came, and a log that wrapped is flagged whatever it holds.
// The log is filled with tame values first, so that a value noted over
// another's place would hide behind them.
#include "bridge/matrix_arith.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace velora::driving::math_detail;

namespace {

struct WatchCase {
    const char* name;
    unsigned before;  // tame values noted before the odd one
    float odd;
    unsigned after;   // and after it
    bool flagged;
};

class WatchedLog : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchedLog, EachValueNotedIsJudged) {
    const WatchCase& c = GetParam();
    WatchLog log;
    for (float& v : log.values) v = 1.5f;
    Watched w(log);
    for (unsigned i = 0; i < c.before; ++i) w.note(2.0f + static_cast<float>(i));
    EXPECT_EQ(w.note(c.odd), c.odd);
    for (unsigned i = 0; i < c.after; ++i) w.note(3.0f + static_cast<float>(i));
    EXPECT_EQ(w.n, c.before + 1 + c.after);
    EXPECT_EQ(w.flagged(), c.flagged);
}

const float kSubnormal = std::numeric_limits<float>::denorm_min();
const float kHuge = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Places, WatchedLog,
    ::testing::Values(WatchCase{"TameAlone", 0, 4.0f, 0, false},
                      WatchCase{"ZeroIsTame", 3, 0.0f, 3, false},
                      WatchCase{"SubnormalFirst", 0, kSubnormal, 5, true},
                      WatchCase{"SubnormalInTheMiddle", 7, kSubnormal, 9, true},
                      WatchCase{"InfinityLast", 12, kHuge, 0, true},
                      WatchCase{"TameToTheLastPlace", 254, 4.0f, 1, false},
                      WatchCase{"SubnormalAtTheLastPlace", 255, kSubnormal, 0, true},
                      WatchCase{"WrappedWhileTame", 255, 4.0f, 1, true}),
    [](const ::testing::TestParamInfo<WatchCase>& i) { return std::string(i.param.name); });

}  // namespace
