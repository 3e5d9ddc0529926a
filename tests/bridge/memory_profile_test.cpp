// Table builds of the memory map show up in the host's performance zones
// while profiling is on, and cost nothing to count while it is off.
#include "app/profile.h"
#include "bridge/pc_race_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

velora::platform::PcPerfZone* build_zone() {
    for (auto* zone : velora::platform::pc_perf_zones())
        if (std::strcmp(zone->name, "race memory build") == 0) return zone;
    return nullptr;
}

TEST(MemoryProfile, TableBuildsAreCountedOnlyWhileProfiling) {
    std::vector<std::uint8_t> block(64);
    velora::platform::PcRaceMemory memory;
    velora::runtime::pc_perf_enabled() = false;
    // The zone lives for the process; an earlier case may have counted in it.
    if (auto* earlier = build_zone()) earlier->calls = 0;
    // Nine mappings mark the map dirty, so the first sized lookup builds.
    for (std::uint32_t i = 0; i < 9; ++i) memory.map(0x10000 + i * 0x100, block.data(), block.size());
    memory.u32(0x10000);
    auto* zone = build_zone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->calls.load(), 0u);

    velora::runtime::pc_perf_enabled() = true;
    for (std::uint32_t i = 0; i < 9; ++i) memory.map(0x20000 + i * 0x100, block.data(), block.size());
    memory.u32(0x20000);
    EXPECT_EQ(zone->calls.load(), 1u);
    memory.u32(0x20004);  // served by the built table: no further build
    EXPECT_EQ(zone->calls.load(), 1u);
    velora::runtime::pc_perf_enabled() = false;
}

}  // namespace
