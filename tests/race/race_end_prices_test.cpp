// The race end's showroom price table before any miles file replaces
// entries: 10 miles per item number, on a fresh context.
#include <gtest/gtest.h>

#include <memory>

#include "race/race_end.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

TEST(RaceEndPrices, EachItemCostsTenMilesPerItemNumber) {
    auto context = std::make_unique<NativeRuntimeContext>();
    const NativeRaceEnd& end = native_race_end(*context);
    ASSERT_EQ(end.prices.size(), 207u);
    for (std::uint32_t i = 0; i < end.prices.size(); ++i) EXPECT_EQ(end.prices[i], 10 * i) << i;
}

}  // namespace
