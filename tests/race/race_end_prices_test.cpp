// The showroom's price table through the module entry: the race end's miles
// block words at 0x84B920 as they stand when the showroom asks, zero before
// the miles file has been loaded.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;

TEST(RaceEndPrices, TheShowroomReadsTheMilesBlockPriceWords) {
    auto context = std::make_unique<NativeRuntimeContext>();
    const NativeModuleEntries& e = native_module_entries();
    ASSERT_NE(e.race_end_prices, nullptr);
    const std::array<std::uint32_t, 207>* prices = e.race_end_prices(*context);
    ASSERT_NE(prices, nullptr);
    for (std::uint32_t i = 0; i < prices->size(); ++i) EXPECT_EQ((*prices)[i], 0u) << i;
    NativeRaceEnd& end = native_race_end(*context);
    velora::driving::Bytes::store32(end.guest(0x84B920, 4), 7);
    velora::driving::Bytes::store32(end.guest(0x84B920 + 4 * 206, 4), 2060);
    prices = e.race_end_prices(*context);
    EXPECT_EQ((*prices)[0], 7u);
    EXPECT_EQ((*prices)[206], 2060u);
    EXPECT_EQ((*prices)[1], 0u);
}

}  // namespace
