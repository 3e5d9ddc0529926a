// The write marks a differential rig compares by: which blocks of a tracked
// host range each kind of write marks, through the map that owns it and
// through another that maps the same bytes, and which accesses mark none.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"

using velora::platform::GuestHeap;
using velora::platform::PcRaceMemory;
using velora::platform::PcWriteMarks;

namespace {

constexpr std::uint32_t kBlock = PcWriteMarks::kBlock;
// Three whole blocks and a short fourth, so that the range's end is no
// block's end.
constexpr std::uint32_t kTracked = 3 * kBlock + 100;
constexpr std::uint32_t kBase = 0x100000, kOther = 0x200000, kAlias = 0x300000, kConst = 0x400000;

struct Marked : ::testing::Test {
    std::vector<std::uint8_t> tracked = std::vector<std::uint8_t>(kTracked, 0);
    std::vector<std::uint8_t> other = std::vector<std::uint8_t>(2 * kBlock, 0);
    std::vector<std::uint8_t> constant = std::vector<std::uint8_t>(64, 0);
    PcRaceMemory memory, alias;
    PcWriteMarks marks;

    Marked() {
        memory.map(kBase, tracked.data(), tracked.size());
        memory.map(kOther, other.data(), other.size());
        memory.map_const(kConst, constant.data(), constant.size());
        // A second map of the same bytes, as the module's shared blocks are
        // mapped into the race's.
        alias.map(kAlias, tracked.data() + kBlock, 2 * kBlock);
        marks.track(tracked.data(), tracked.size());
        PcWriteMarks::activate(&marks);
    }
    ~Marked() override { PcWriteMarks::activate(nullptr); }

    std::set<std::uint32_t> blocks() const {
        std::set<std::uint32_t> out;
        for (std::uint32_t b = 0; b * kBlock < kTracked; ++b) {
            const std::uint32_t length = std::min(kBlock, kTracked - b * kBlock);
            if (marks.touched(tracked.data() + b * kBlock, length)) out.insert(b);
        }
        return out;
    }
};

struct Row {
    const char* name;
    std::function<void(Marked&)> access;
    std::set<std::uint32_t> blocks;
};

TEST_F(Marked, EachWriteMarksTheBlocksItsBytesFallInAndNoReadMarksAny) {
    const std::vector<Row> rows = {
        {"a byte at the range's start", [](Marked& m) { m.memory.put8(kBase, 1); }, {0}},
        {"a byte at a block's last", [](Marked& m) { m.memory.put8(kBase + kBlock - 1, 1); }, {0}},
        {"a byte at the next block's first", [](Marked& m) { m.memory.put8(kBase + kBlock, 1); }, {1}},
        {"a half word across a block's end", [](Marked& m) { m.memory.put16(kBase + kBlock - 1, 0x0101); }, {0, 1}},
        {"a word across a block's end", [](Marked& m) { m.memory.put32(kBase + 2 * kBlock - 2, 1); }, {1, 2}},
        {"a float in the short last block", [](Marked& m) { m.memory.putf(kBase + kTracked - 4, 1.0f); }, {3}},
        {"a view over three blocks", [](Marked& m) { m.memory.bytes(kBase + kBlock - 8, kBlock + 16); }, {0, 1, 2}},
        {"a pointer handed out for writing", [](Marked& m) { *m.memory.at(kBase + 3 * kBlock, 1, true) = 1; }, {3}},
        {"a write through the other map of the bytes", [](Marked& m) { m.alias.put32(kAlias + kBlock, 1); }, {2}},
        {"reads of every width", [](Marked& m) {
             (void)m.memory.u8(kBase);
             (void)m.memory.u16(kBase + kBlock - 1);
             (void)m.memory.u32(kBase + 2 * kBlock);
             (void)m.memory.f32(kBase + kTracked - 4);
         }, {}},
        {"a pointer handed out for reading", [](Marked& m) { (void)m.memory.at(kBase + kBlock, 8, false); }, {}},
        {"a write to a range not tracked", [](Marked& m) { m.memory.put32(kOther + kBlock, 1); }, {}},
        {"a refused write to a read-only map",
         [](Marked& m) { EXPECT_THROW(m.memory.put8(kConst, 1), std::logic_error); }, {}},
        {"a write with no set active", [](Marked& m) {
             PcWriteMarks::activate(nullptr);
             m.memory.put8(kBase, 1);
             PcWriteMarks::activate(&m.marks);
         }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        marks.clear();
        // Through the near-span cache and through a fresh lookup alike.
        for (int pass = 0; pass < 2; ++pass) {
            marks.clear();
            if (pass == 1) (void)memory.u8(kOther);
            row.access(*this);
            EXPECT_EQ(blocks(), row.blocks);
        }
    }
}

TEST_F(Marked, AChunkCountsAsWrittenWhenAnyOfItsBlocksIsAndClearingForgetsThem) {
    memory.put8(kBase + 2 * kBlock + 5, 1);
    std::size_t count = 0;
    const std::uint8_t* first = marks.blocks_of(tracked.data() + kBlock + 10, kBlock, count);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(count, 2u);  // blocks 1 and 2
    EXPECT_EQ(first[0], 0);
    EXPECT_NE(first[1], 0);
    EXPECT_TRUE(marks.touched(tracked.data() + kBlock + 10, kBlock));
    EXPECT_FALSE(marks.touched(tracked.data(), kBlock));
    // Bytes past the range are not tracked, and count as written.
    EXPECT_EQ(marks.blocks_of(tracked.data() + kTracked - 4, 8, count), nullptr);
    EXPECT_TRUE(marks.touched(other.data(), 4));
    marks.clear();
    EXPECT_TRUE(blocks().empty());
}

// The edges of a mark and of the questions: bytes that end where the range
// begins, or start where it ends, mark nothing, one byte more marks the
// block it reaches; an empty span marks nothing and is never written, even
// over a marked block, and has no mark bytes.
TEST_F(Marked, SpansAtTheRangesEdgesAndEmptySpans) {
    const std::uint8_t* start = tracked.data();
    struct Case {
        const char* name;
        const std::uint8_t* at;
        std::size_t length;
        std::set<std::uint32_t> blocks;
    };
    const Case cases[] = {
        {"ending where the range begins", start - 16, 16, {}},
        {"one byte into the range", start - 16, 17, {0}},
        {"starting where the range ends", start + kTracked, 8, {}},
        {"the range's last byte", start + kTracked - 1, 8, {3}},
        {"empty, inside a block", start + kBlock + 5, 0, {}},
        {"one byte, inside a block", start + kBlock + 5, 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        marks.mark(c.at, c.length);
        EXPECT_EQ(blocks(), c.blocks);
    }
    marks.clear();
    marks.mark(start + kBlock, kBlock);
    EXPECT_FALSE(marks.touched(start + kBlock + 5, 0));
    EXPECT_TRUE(marks.touched(start + kBlock + 5, 1));
    std::size_t count = 99;
    EXPECT_EQ(marks.blocks_of(start + kBlock + 5, 0, count), nullptr);
    EXPECT_EQ(count, 99u);
    EXPECT_NE(marks.blocks_of(start + kBlock + 5, 1, count), nullptr);
    EXPECT_EQ(count, 1u);
    // A span not wholly inside the range is untracked, so counts as written.
    marks.clear();
    EXPECT_FALSE(marks.touched(start, kTracked));
    EXPECT_TRUE(marks.touched(start - 1, 1));
    EXPECT_TRUE(marks.touched(start, kTracked + 1));
    EXPECT_TRUE(marks.touched(start + 1, kTracked));
    EXPECT_EQ(marks.blocks_of(start + 1, kTracked, count), nullptr);
}

TEST(HeapWriteMarks, AFreshBlocksFillIsMarkedThoughItPassesNoMap) {
    GuestHeap heap(0x10000000, 4 * kBlock);
    PcWriteMarks marks;
    marks.track(heap.data(), heap.size());
    PcWriteMarks::activate(&marks);
    heap.alloc(kBlock + 16);  // blocks 0 and 1
    const std::uint32_t second = heap.alloc(16);
    PcWriteMarks::activate(nullptr);
    ASSERT_EQ(second, 0x10000000 + kBlock + 16);
    EXPECT_TRUE(marks.touched(heap.data(), kBlock));
    EXPECT_TRUE(marks.touched(heap.data() + kBlock, kBlock));
    EXPECT_FALSE(marks.touched(heap.data() + 2 * kBlock, 2 * kBlock));
}

}  // namespace
