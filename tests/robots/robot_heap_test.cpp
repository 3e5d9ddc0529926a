// The robot heap: sizes, the full heap, free, reuse of freed blocks, and
// many races in a row without growth.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "runtime/race_records.h"

namespace {

using velora::platform::PcRaceMemory;
using velora::platform::RobotHeap;

TEST(RobotHeap, SizesRoundUpToSixteenAndFillWithCD) {
    struct Case {
        std::uint32_t n;
        std::uint32_t taken;  // bytes the next address moves by; 0: refused
    };
    // Sizes go up to the next multiple of 16, with 16 as the least: 0 still takes a block of its
    // own, 17 takes 32, and 848 * 20 = 16960 is a multiple already. 0x1000000 is the whole space
    // from 0x72000000 to 0x73000000; one byte more rounds up past its end and is refused.
    const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {848 * 20, 848 * 20}, {0x1000000, 0x1000000},
                          {0x1000001, 0}};
    for (const Case& c : cases) {
        RobotHeap heap;
        const std::uint32_t a = heap.malloc(c.n);
        if (c.taken == 0) {
            EXPECT_EQ(a, 0u) << c.n;
            EXPECT_TRUE(heap.blocks.empty());
            continue;
        }
        EXPECT_EQ(a, 0x72000000u) << c.n;
        EXPECT_EQ(heap.next, 0x72000000u + c.taken) << c.n;
        ASSERT_EQ(heap.blocks.size(), 1u);
        EXPECT_EQ(heap.blocks[0].bytes.size(), c.taken);
        for (std::uint8_t b : heap.blocks[0].bytes) ASSERT_EQ(b, 0xCD);
    }
}

TEST(RobotHeap, AFullHeapAnswersZero) {
    RobotHeap heap;
    // 0xFFFFE1 rounds up to 0xFFFFF0, which leaves exactly the last 16 bytes, from 0x72FFFFF0 on.
    ASSERT_EQ(heap.malloc(0xFFFFE1), 0x72000000u);
    EXPECT_EQ(heap.malloc(17), 0u) << "32 bytes would pass 0x73000000";
    EXPECT_EQ(heap.malloc(16), 0x72FFFFF0u);
    EXPECT_EQ(heap.next, 0x73000000u);
    EXPECT_EQ(heap.malloc(1), 0u);
    // Refused requests are not counted: four calls, two blocks.
    EXPECT_EQ(heap.allocations, 2u);
}

TEST(RobotHeap, FreeTakesOnlyAddressesItHandedOut) {
    RobotHeap heap;
    const std::uint32_t a = heap.malloc(40);
    heap.free(0);
    EXPECT_EQ(heap.frees, 0u);
    // An address inside the 48-byte block is refused too; what counts is its start.
    EXPECT_THROW(heap.free(a + 16), std::runtime_error);
    heap.free(a);
    EXPECT_EQ(heap.frees, 1u);
    try {
        heap.free(a);
        ADD_FAILURE() << "a second free of one address";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "race robots: 580BC2 frees an address the robot heap did not return");
    }
}

TEST(RobotHeap, AFreedBlockComesBackToTheFirstRequestItFits) {
    RobotHeap heap;
    const std::uint32_t a = heap.malloc(64);
    const std::uint32_t b = heap.malloc(32);
    const std::uint32_t c = heap.malloc(256);
    heap.blocks[0].bytes[3] = 7;
    heap.free(a);
    heap.free(c);
    EXPECT_EQ(heap.malloc(100), c) << "the 64-byte block is too small; the 256-byte one fits";
    EXPECT_EQ(heap.malloc(48), a);
    EXPECT_EQ(heap.blocks[0].bytes[3], 0xCD) << "a reused block reads 0xCD again";
    // The 256-byte block now serves a request of 112 bytes, yet its other 144 are not handed out.
    // A reused block is taken whole, so this request goes to the end of the three blocks, at +352.
    EXPECT_EQ(heap.malloc(16), 0x72000000u + 64 + 32 + 256) << "no dead block is left: new space";
    EXPECT_EQ(heap.allocations, 6u);
    // Dead or live, every block stays mapped.
    heap.free(b);
    PcRaceMemory memory;
    heap.map(memory);
    ASSERT_EQ(memory.count(), 4u);
    memory.put32(b, 0x01020304);
    EXPECT_EQ(memory.u32(b), 0x01020304u);
}

TEST(RobotHeap, ManyRacesInARowDoNotGrowTheHeap) {
    // One race: each of three robots takes a bone set and its swing chains,
    // robot code takes a few small blocks; all of it is freed at race end.
    RobotHeap heap;
    std::uint32_t after_first = 0;
    for (int race = 0; race < 500; ++race) {
        std::vector<std::uint32_t> taken;
        for (int robot = 0; robot < 3; ++robot) {
            // The bone sets take 25440, 26288 and 27136 bytes. Later races ask for the same sizes
            // in the same order, so the first dead block that fits is the one that served the same
            // request before.
            taken.push_back(heap.malloc(848 * (30 + robot)));
            taken.push_back(heap.malloc(2048));
            taken.push_back(heap.malloc(5 + robot));
        }
        for (std::uint32_t a : taken) ASSERT_NE(a, 0u) << "race " << race;
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) heap.free(*it);
        // Freeing does not lower next, so this is the high mark of the first race, and every later
        // race has to fit below it.
        if (race == 0) after_first = heap.next;
        ASSERT_EQ(heap.next, after_first) << "race " << race;
    }
    EXPECT_EQ(heap.blocks.size(), 9u);
}

}  // namespace
