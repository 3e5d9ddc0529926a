// The race area's road tables: the copy into the three blocks with its
// handles and its overrun refusal, and the loader run over the arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race_area/race_road_tables.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using test_support::GuestDiff;
using test_support::GuestWrites;

// The three road blocks' whole difference over a call, each block by its
// own offsets: `want[k]` the writes of block k.
struct RoadDiff {
    // One snapshot per road block, in the order of `road_blocks`, so an index here is also the
    // runtime's block index.
    std::vector<GuestDiff> blocks;
    // Build this before the call under test: the constructor takes the baseline that `wrote`
    // compares against. Base 0 makes offsets count from each block's own start.
    explicit RoadDiff(const NativeRaceAreaRuntime& r) {
        for (const std::vector<std::uint8_t>& b : r.road_blocks) blocks.emplace_back(std::span<const std::uint8_t>(b), 0);
    }
    ::testing::AssertionResult wrote(std::size_t block, const GuestWrites& w) const {
        // All blocks are checked, not just the target: the others are held to an empty write set,
        // so a stray write into a neighbour fails and the message names that block.
        for (std::size_t k = 0; k < blocks.size(); ++k)
            if (::testing::AssertionResult a = blocks[k].wrote(k == block ? w : GuestWrites()); !a)
                return a << " (block " << k << ")";
        return ::testing::AssertionSuccess();
    }
};

// Returns the refusal's text, or "" when the copy is taken. A taken copy really writes the block
// and moves the counters, and an exception that is not a `runtime_error` passes through to the
// test.
std::string overrun(NativeRaceAreaRuntime& r, const std::vector<std::uint8_t>& payload, std::uint8_t region,
                    std::uint32_t offset) {
    try {
        platform::race_road_table_copy(r, "t.sz", payload.data(), payload.size(), region, offset);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(RaceRoadTables, HandlesStartAtTwoAndRegionsChooseTheBlock) {
    NativeRaceAreaRuntime r;
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4};
    struct Row {
        std::uint8_t region;
        std::size_t block;
    };
    // Region 7 is no block index, yet it lands in block 2, so the region cannot be used directly
    // as a subscript.
    const Row rows[] = {{0, 0}, {1, 1}, {7, 2}};
    for (std::vector<std::uint8_t>& b : r.road_blocks) std::fill(b.begin(), b.end(), 0x5A);  // a write beside shows
    std::uint32_t handle = 2;
    for (const Row& row : rows) {
        // A fresh baseline per row; with a single one, the bytes of the earlier rows would show up
        // as writes to the wrong block.
        const RoadDiff diff(r);
        // The post-increment compares with the old value, so the three copies must answer 2, 3 and
        // 4.
        EXPECT_EQ(platform::race_road_table_copy(r, "t", payload.data(), payload.size(), row.region, 8), handle++);
        EXPECT_TRUE(diff.wrote(row.block, GuestWrites().bytes(8, payload))) << int(row.region);
    }
    EXPECT_EQ(r.road_requests, 3u);
    // Three copies of four bytes each.
    EXPECT_EQ(r.road_bytes, 12u);
}

TEST(RaceRoadTables, AnExactFitIsTakenAndOneByteMoreOverruns) {
    NativeRaceAreaRuntime r;
    const std::vector<std::uint8_t> payload(100, 0xAB);
    const std::uint32_t end = 8288;  // the second block
    {
        const RoadDiff diff(r);
        // The payload covers 8188 to 8287, so its last byte is the block's last byte.
        EXPECT_EQ(overrun(r, payload, 1, end - 100), "");
        EXPECT_TRUE(diff.wrote(1, GuestWrites().bytes(end - 100, payload)));
    }
    // The refusals write nothing anywhere; an offset near the top does not
    // wrap back into the block.
    const RoadDiff diff(r);
    // 8189 + 100 = 8289, one past the block's 8288 bytes.
    EXPECT_EQ(overrun(r, payload, 1, end - 99), "road table t.sz (100 bytes) overruns its region");
    // In 32 bits 0xFFFFFFF0 + 32 wraps to 0x10, which would seem to fit; the bounds check must not
    // form the end that way.
    EXPECT_EQ(overrun(r, std::vector<std::uint8_t>(32, 1), 0, 0xFFFFFFF0), "road table t.sz (32 bytes) overruns its region");
    // With an empty write set the block number makes no difference: all three must be unchanged.
    // The baseline already holds the accepted copy.
    EXPECT_TRUE(diff.wrote(0, GuestWrites()));
    EXPECT_EQ(r.road_requests, 1u);  // refusals count nothing
    EXPECT_EQ(r.road_bytes, 100u);
}

TEST(RaceRoadTables, TheArenaIsTheRuntimesBlocksAndTheResetMakesTheLoader) {
    auto c = std::make_unique<platform::NativeRuntimeContext>();
    const driving::PcRoadTableArena arena = platform::native_race_road_tables(*c);
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    // Comparing pointers rather than contents shows that the arena refers to the runtime's own
    // storage, so what is written through it needs no copying back.
    EXPECT_EQ(arena.stage.data, r.road_blocks[0].data());
    EXPECT_EQ(arena.second.size, 8288u);
    EXPECT_EQ(arena.branch.data, r.road_blocks[2].data());
    // Asking for the arena does not create the loader; only after the 0x46FC30 call below does it
    // exist.
    EXPECT_FALSE(r.road_loader);
    EXPECT_EQ(platform::native_race_road_tables_46fc30(*c, 0), 0u);
    ASSERT_TRUE(r.road_loader);
}

TEST(RaceRoadTables, ASubmitWithoutTheInstallationNamesTheTable) {
    auto c = std::make_unique<platform::NativeRuntimeContext>();
    driving::PcRoadTableRequest request;
    request.path = "\\Common\\road.sz";
    try {
        platform::race_road_table_submit(*c, request);
        FAIL() << "answered without a store";
    } catch (const std::runtime_error& e) {
        // The path appears in the message exactly as requested, backslashes included.
        EXPECT_EQ(std::string(e.what()), "road table \\Common\\road.sz: no retail store");
    }
    // The refusal comes before the request is counted.
    EXPECT_EQ(platform::native_race_area(*c).road_requests, 0u);
}

TEST(RaceRoadTables, ASubmitReadsTheInflatedFileAndCopiesItsPayload) {
    auto c = std::make_unique<platform::NativeRuntimeContext>();
    platform::RetailAssetStore store;
    c->game_mode.retail_store = &store;
    // Inflated .sz: a size word, then the payload.
    store.guest_file_cache["I:Road/r1.sz"] = {3, 0, 0, 0, 7, 8, 9};
    driving::PcRoadTableRequest request;
    // The store's cache key is this path with "I:" in front, so the entry seeded above answers the
    // request.
    request.path = "Road/r1.sz";
    request.region = 1;
    request.offset = 16;
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    {
        const RoadDiff diff(r);
        // 2 is the first handle of a fresh runtime.
        EXPECT_EQ(platform::race_road_table_submit(*c, request), 2u);
        EXPECT_TRUE(diff.wrote(1, GuestWrites().bytes(16, {7, 8, 9})));  // the payload alone, not the size word
    }
    // Only the three payload bytes count; the four of the size word do not.
    EXPECT_EQ(r.road_bytes, 3u);
    request.path = "Road/none.sz";
    // The request still carries region 1 and offset 16, so the new baseline has to include the
    // first copy for a stray write to stand out.
    const RoadDiff diff(r);
    try {
        platform::race_road_table_submit(*c, request);
        FAIL() << "a missing file answered";
    } catch (const std::runtime_error& e) {
        // `rfind` from position 0 is a prefix test: the table's name is fixed, while the reason
        // after it is left open.
        EXPECT_EQ(std::string(e.what()).rfind("road table Road/none.sz: ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(diff.wrote(1, GuestWrites()));
}

}  // namespace
