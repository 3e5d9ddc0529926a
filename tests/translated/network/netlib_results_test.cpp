// The result readers: lists of result records read field by field with
// their byte blocks, the refusal of a block that would not fit the record's
// buffer and of a buffer size the reply could not fill, one 64-bit result,
// the typed byte block and the record's base.
#include "bridge/fresh_blocks.h"
#include "lan/lan_state.h"
#include "netlib_records_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using test_support::GuestDiff;
using test_support::GuestWrites;
// A stream's read position (bits), its failed mark, and the count word the
// test deleter marks as the last reference goes.
constexpr std::uint32_t kReadPos = 28, kReadFailed = 32, kRefs = 4;

struct Fields {
    std::uint32_t size = 8;
    std::uint64_t first = 0x1122334455667788ull;
    std::uint32_t a = 0xA1, b = 0xB2;
    std::uint32_t flag1 = 1, flag2 = 0;
    std::uint64_t second = 0x0102030405060708ull;
    std::string text = "name";
    std::vector<std::uint8_t> block = {1, 2, 3};
};

class ResultsTest : public RecordsFixture {
protected:
    std::uint32_t list = 0;
    std::vector<std::uint32_t> made;  // the records the constructor built
    void SetUp() override {
        RecordsFixture::SetUp();
        list = f.bump(16);
        f.put32(list, 0x5EB000);
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t b = x.fresh(c.args[0]);
            if (c.args[0] == 184) made.push_back(b);
            return b;
        });
    }
    void record(std::uint32_t s, const Fields& r, std::size_t cut_after = 99) {
        put(s, 8, r.size, 32);
        fields(s, r, cut_after);
    }
    // What follows a record's size.
    void fields(std::uint32_t s, const Fields& r, std::size_t cut_after = 99) {
        const std::function<void()> steps[] = {
            [&] { put(s, 10, r.first, 64); },  [&] { put(s, 8, r.a, 32); },      [&] { put(s, 8, r.b, 32); },
            [&] { put(s, 1, r.flag1, 1); },    [&] { put(s, 1, r.flag2, 1); },   [&] { put(s, 10, r.second, 64); },
            [&] { put_text(s, r.text); },      [&] { put_block(s, r.block, static_cast<std::uint32_t>(r.block.size())); },
        };
        for (std::size_t i = 0; i < std::size(steps) && i < cut_after; ++i) steps[i]();
    }
    // A record's bytes as the list reader leaves it (its 184 and the
    // allocator's rounding after them): the base part and the buffer fields,
    // the fields of `r` read up to `cut` (the block's length the eighth),
    // its count word `refs`; the allocator's fill where nothing is written.
    static std::vector<std::uint8_t> record_after(const Fields& r, std::size_t cut, std::uint32_t buffer,
                                                  std::uint32_t refs) {
        const std::uint8_t fill = velora::platform::fresh_block_fill();
        std::vector<std::uint8_t> b(192, 0);
        const auto word = [&](std::uint32_t at, std::uint32_t v) {
            for (std::uint32_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        word(0, 0x5EBB60);
        word(4, refs);
        if (cut >= 1) word(8, static_cast<std::uint32_t>(r.first)), word(12, static_cast<std::uint32_t>(r.first >> 32));
        if (cut >= 2) word(16, r.a);
        if (cut >= 3) word(20, r.b);
        word(24, cut >= 4 ? r.flag1 : 2);
        word(28, cut >= 5 ? r.flag2 : 2);
        if (cut >= 6) word(32, static_cast<std::uint32_t>(r.second)), word(36, static_cast<std::uint32_t>(r.second >> 32));
        if (cut >= 7) std::copy(r.text.begin(), r.text.end(), b.begin() + 40);
        word(168, cut >= 8 ? static_cast<std::uint32_t>(r.block.size()) : r.size);
        word(172, fill * 0x01010101u);
        word(176, buffer);
        b[180] = r.size != 0 ? 1 : fill;
        std::fill(b.begin() + 181, b.end(), fill);
        return b;
    }
    std::vector<std::uint32_t> listed() const {
        std::vector<std::uint32_t> e;
        for (std::uint32_t i = 0; i < f.u32(list + 12); ++i) e.push_back(f.u32(f.u32(list + 4) + 4 * i));
        return e;
    }
};

TEST_F(ResultsTest, NothingAnnounced) {
    // Nothing read: the stream only dropped.
    const std::uint32_t s = held(stream(0, 1));
    const auto listed_none = GuestDiff::writable(f.memory);
    auto r = f.run(0x52BA40, list, {0, s});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{s});
    EXPECT_TRUE(listed_none.wrote(GuestWrites().u32(s + kRefs, 0xDDDD)));
    const std::uint32_t holder = f.bump(16), t = held(stream(0, 1));
    f.put32(holder + 8, 0x5555);
    f.put32(holder + 12, 0x6666);
    const auto long_none = GuestDiff::writable(f.memory);
    r = f.run(0x52C2D0, holder, {0, t});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(deleted.back(), t);
    EXPECT_TRUE(long_none.wrote(GuestWrites().u32(t + kRefs, 0xDDDD)));
}

TEST_F(ResultsTest, RecordsReadAndAppended) {
    const std::uint32_t s = held(stream(0, 1));
    Fields one, two;
    two.size = 16;
    two.flag1 = 0, two.flag2 = 1;
    two.text = "";
    two.block = {9, 8, 7, 6, 5};
    record(s, one);
    record(s, two);
    const std::size_t freed = frees.size();
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52BA40, list, {2, s}).eax & 0xFF, 1u);
    const auto e = listed();
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(made, e);
    // Both records as the reader leaves them with the list's reference,
    // each block in its buffer; the list grown by one each time (1, 2), the
    // first block left behind with the first record; the stream read to its
    // end and dropped.
    const std::uint8_t fill = velora::platform::fresh_block_fill();
    std::vector<std::uint32_t> blocks;
    for (std::size_t i = freed; i < frees.size(); ++i)
        if (frees[i] != 0) blocks.push_back(frees[i]);
    blocks.push_back(f.u32(list + 4));
    ASSERT_EQ(blocks.size(), 2u);
    GuestWrites read;
    const Fields* fields[2] = {&one, &two};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t buffer = f.u32(e[i] + 176);
        std::vector<std::uint8_t> held(16, fill), grown(16, fill);
        std::copy(fields[i]->block.begin(), fields[i]->block.end(), held.begin());
        for (std::uint32_t j = 0; j <= i; ++j)
            for (std::uint32_t b = 0; b < 4; ++b) grown[4 * j + b] = static_cast<std::uint8_t>(e[j] >> (8 * b));
        read.bytes(e[i], record_after(*fields[i], 8, buffer, 1)).bytes(buffer, held).bytes(blocks[i], grown);
    }
    read.u32(list + 4, blocks[1]).u32(list + 8, 2).u32(list + 12, 2).u32(s + kRefs, 0xDDDD).u32(s + kReadPos, f.u32(s + 24));
    EXPECT_TRUE(diff.wrote(read));
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{s});
}

TEST_F(ResultsTest, AFailedRecordEndsTheList) {
    // The second of three is cut after its first 64-bit value.
    const std::uint32_t s = held(stream(0, 1));
    Fields r;
    record(s, r);
    record(s, r, 1);
    const std::uint32_t third = f.u32(s + 20);  // where the third record's size begins
    record(s, r);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52BA40, list, {3, s}).eax & 0xFF, 0u);
    ASSERT_EQ(listed().size(), 1u);
    ASSERT_EQ(made.size(), 2u);  // the third is neither made nor read
    EXPECT_EQ(listed()[0], made[0]);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), made[1]), deleted.end());
    EXPECT_EQ(deleted.back(), s);
    // The first listed whole, its block in its buffer, the list grown to
    // one. The cut one takes the third's size for its first word (both
    // tagged 8), fails at the third's next tag, and is destroyed with its
    // flags unread and its buffer untouched. The stream read up to that
    // tag, dropped.
    const std::uint8_t fill = velora::platform::fresh_block_fill();
    const std::uint32_t listed_buffer = f.u32(made[0] + 176), cut_buffer = f.u32(made[1] + 176),
                        block = f.u32(list + 4);
    std::vector<std::uint8_t> cut = record_after(r, 1, cut_buffer, 0xDDDD);
    cut[16] = static_cast<std::uint8_t>(r.size);
    std::vector<std::uint8_t> held_block(16, fill), growth(16, fill);
    std::copy(r.block.begin(), r.block.end(), held_block.begin());
    for (std::uint32_t i = 0; i < 4; ++i) growth[i] = static_cast<std::uint8_t>(made[0] >> (8 * i));
    GuestWrites read;
    read.bytes(made[0], record_after(r, 8, listed_buffer, 1))
        .bytes(listed_buffer, held_block)
        .bytes(made[1], cut)
        .bytes(block, growth)
        .u32(list + 4, block)
        .u32(list + 8, 1)
        .u32(list + 12, 1)
        .u32(s + kRefs, 0xDDDD)
        .u32(s + kReadPos, third + 5 + 32 + 5);
    if (fill != 0) read.bytes(cut_buffer, std::vector<std::uint8_t>(16, fill));
    EXPECT_TRUE(diff.wrote(read));
}

// A record cut after any of its fields is not listed: each field up to the
// cut is read into it, the first one missing ends the read. With no field
// at all the size alone is more than the reply holds: no record is made.
TEST_F(ResultsTest, ARecordCutAfterAnyFieldIsNotListed) {
    const Fields r;
    for (std::size_t cut = 0; cut < 8; ++cut) {
        SCOPED_TRACE(cut);
        list = f.bump(16);
        f.put32(list, 0x5EB000);
        made.clear();
        const std::uint32_t s = held(stream(0, 1));
        record(s, r, cut);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x52BA40, list, {1, s}).eax & 0xFF, 0u);
        ASSERT_EQ(made.size(), cut == 0 ? 0u : 1u);
        // The list as it was; the stream read to its end, marked failed and
        // dropped; the record made of the size destroyed (the deleter's
        // mark), its fields up to the cut, its buffer never reached.
        GuestWrites read;
        read.u32(s + kRefs, 0xDDDD).u32(s + kReadPos, f.u32(s + 24));
        if (cut != 0) {
            read.u8(s + kReadFailed, 1);
            const std::uint32_t rec = made[0], buffer = f.u32(rec + 176);
            read.bytes(rec, record_after(r, cut, buffer, 0xDDDD));
            if (const std::uint8_t fill = velora::platform::fresh_block_fill(); fill != 0)
                read.bytes(buffer, std::vector<std::uint8_t>(16, fill));
        }
        EXPECT_TRUE(diff.wrote(read));
    }
}

TEST_F(ResultsTest, LongTextsAndBlocksThatDoNotFit) {
    const struct {
        const char* what;
        std::uint32_t size;
        std::uint32_t text_length;
        std::vector<std::uint8_t> block;
        std::uint32_t announced;
        bool read;
        // Where the read stops: 0 the stream's end, 1 the text's end (a
        // block refused by its length is looked at and left), 2 five bits
        // into the text's terminator (the tag looked for there).
        int stop;
    } cases[] = {
        {"fits exactly", 4, 3, {1, 2, 3, 4}, 4, true, 0},
        {"longer than the buffer", 4, 3, {1, 2, 3, 4, 5, 6}, 6, false, 1},
        {"a block without a buffer", 0, 3, {7}, 1, false, 1},
        {"an empty block without a buffer", 0, 3, {}, 0, true, 0},
        {"a huge announced length", 4, 3, {1}, 0xFFFFFFF0, false, 1},
        {"a 128-character text", 4, 128, {1}, 1, false, 2},
    };
    for (const auto& c : cases) {
        list = f.bump(16);
        made.clear();
        const std::uint32_t s = held(stream(0, 1));
        Fields r;
        r.size = c.size;
        r.text = std::string(c.text_length, 'x');
        r.block = c.block;
        record(s, r, 7);
        const std::uint32_t text_end = f.u32(s + 20);
        put_block(s, c.block, c.announced);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x52BA40, list, {1, s}).eax & 0xFF, c.read ? 1u : 0u) << c.what;
        ASSERT_EQ(made.size(), 1u);
        const std::uint32_t rec = made[0], buffer = f.u32(rec + 176);
        EXPECT_EQ(listed().size(), c.read ? 1u : 0u) << c.what;
        // The record: read to its text (all 128 bytes of the longest, no
        // terminator), the block's length only when read (the size
        // otherwise), listed or destroyed. The buffer's whole heap block
        // (16 bytes): the block's bytes when read, nothing written past the
        // buffer either way. The list grown to one for a record read; the
        // stream dropped where the read stopped.
        const std::uint8_t fill = velora::platform::fresh_block_fill();
        GuestWrites read;
        read.bytes(rec, record_after(r, c.read ? 8 : 7, buffer, c.read ? 1 : 0xDDDD));
        if (c.size != 0) {
            std::vector<std::uint8_t> want(16, fill);
            if (c.read) std::copy(c.block.begin(), c.block.end(), want.begin());
            if (std::any_of(want.begin(), want.end(), [](std::uint8_t b) { return b != 0; })) read.bytes(buffer, want);
        }
        if (c.read) {
            const std::uint32_t block = f.u32(list + 4);
            std::vector<std::uint8_t> grown(16, fill);
            for (std::uint32_t i = 0; i < 4; ++i) grown[i] = static_cast<std::uint8_t>(rec >> (8 * i));
            read.bytes(block, grown).u32(list + 4, block).u32(list + 8, 1).u32(list + 12, 1);
        }
        const std::uint32_t stops[] = {f.u32(s + 24), text_end, text_end - 8 + 5};
        read.u32(s + kRefs, 0xDDDD).u32(s + kReadPos, stops[c.stop]);
        EXPECT_TRUE(diff.wrote(read)) << c.what;
    }
}

// The size that opens each record comes from the server and sizes a buffer
// on the network heap before the record's block is read: a size that the
// bytes left in the reply could not fill, besides what the buffers before it
// were left short, is refused before a record is made of it.
TEST_F(ResultsTest, SizesTheReplyCannotFillAreRefused) {
    struct Announced {
        bool left;  // the size: the whole bytes the reply has left after it, plus `size`
        std::int64_t size;
        std::uint32_t block;  // the record's block: this many bytes
    };
    const struct {
        const char* what;
        std::vector<Announced> records;
        std::size_t listed;
    } cases[] = {
        {"every byte the reply has left", {{true, 0, 0}}, 1},
        {"one byte more than the reply has left", {{true, 1, 0}}, 0},
        {"blocks that fill their buffers", {{false, 40, 40}, {false, 40, 40}}, 2},
        {"a second size over the bytes the first buffer left unfilled", {{true, 0, 0}, {false, 1, 0}}, 1},
        {"a second size within what the first buffer's shortfall leaves", {{false, 40, 10}, {true, -30, 0}}, 2},
        {"a second size one byte past it", {{false, 40, 10}, {true, -29, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list = f.bump(16);
        made.clear();
        // The layout does not depend on the sizes: a first build finds where
        // each size ends, the second announces the sizes.
        std::vector<std::uint32_t> sizes(c.records.size(), 0), ends;
        auto write = [&] {
            const std::uint32_t s = held(stream(0, 1));
            ends.clear();
            for (std::size_t i = 0; i < c.records.size(); ++i) {
                Fields r;
                r.size = sizes[i];
                r.block.assign(c.records[i].block, static_cast<std::uint8_t>(0x40 + i));
                put(s, 8, r.size, 32);
                ends.push_back(f.u32(s + 20));
                fields(s, r);
            }
            return s;
        };
        const std::uint32_t first = write(), length = f.u32(first + 24);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const std::int64_t left = (length - ends[i]) / 8;
            sizes[i] = static_cast<std::uint32_t>(c.records[i].left ? left + c.records[i].size : c.records[i].size);
        }
        const std::uint32_t s = write();
        deleted.clear();
        const bool all = c.listed == c.records.size();
        const std::size_t freed = frees.size();
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x52BA40, list, {static_cast<std::uint32_t>(c.records.size()), s}).eax & 0xFF, all ? 1u : 0u);
        EXPECT_EQ(listed().size(), c.listed);
        EXPECT_EQ(made.size(), c.listed) << "no record made of a refused size";
        EXPECT_EQ(deleted.back(), s);
        // Each record listed whole (its block's length at +168), its block
        // at the start of its buffer's heap block; the list grown by one a
        // record, each block it left behind holding the records so far; the
        // stream dropped at its end or just past the refused size.
        const std::uint8_t fill = velora::platform::fresh_block_fill();
        std::vector<std::uint32_t> blocks;
        for (std::size_t i = freed; i < frees.size(); ++i)
            if (frees[i] != 0) blocks.push_back(frees[i]);
        if (c.listed != 0) blocks.push_back(f.u32(list + 4));
        ASSERT_EQ(blocks.size(), c.listed);
        GuestWrites read;
        for (std::size_t i = 0; i < c.listed; ++i) {
            Fields r;
            r.size = sizes[i];
            r.block.assign(c.records[i].block, static_cast<std::uint8_t>(0x40 + i));
            const std::uint32_t rec = made[i], buffer = f.u32(rec + 176);
            read.bytes(rec, record_after(r, 8, buffer, 1));
            if (r.size != 0) {
                std::vector<std::uint8_t> held(TranslatedFixture::block_size(r.size), fill);
                std::copy(r.block.begin(), r.block.end(), held.begin());
                if (std::any_of(held.begin(), held.end(), [](std::uint8_t b) { return b != 0; })) read.bytes(buffer, held);
            }
            std::vector<std::uint8_t> grown(TranslatedFixture::block_size(4 * (i + 1)), fill);
            for (std::size_t j = 0; j <= i; ++j)
                for (std::uint32_t b = 0; b < 4; ++b) grown[4 * j + b] = static_cast<std::uint8_t>(made[j] >> (8 * b));
            read.bytes(blocks[i], grown);
        }
        if (c.listed != 0)
            read.u32(list + 4, blocks.back())
                .u32(list + 8, static_cast<std::uint32_t>(c.listed))
                .u32(list + 12, static_cast<std::uint32_t>(c.listed));
        read.u32(s + kRefs, 0xDDDD).u32(s + kReadPos, all ? f.u32(s + 24) : ends[c.listed]);
        EXPECT_TRUE(diff.wrote(read));
    }
}

// Four records announcing a mebibyte each in a reply of a few hundred bytes
// would take the whole of the module's 4 MiB network heap: refused at the
// first, nothing is taken from it.
TEST_F(ResultsTest, AReplyNeverFillsTheNetworkHeap) {
    const std::uint32_t s = held(stream(0, 1));
    Fields r;
    r.size = 0x100000;
    r.block = {};
    for (int i = 0; i < 4; ++i) record(s, r);
    EXPECT_LT(f.u32(s + 16), 400u);
    // From here on the library's allocations come from the network heap.
    platform::GuestHeap heap{0x10000000, platform::lan::kHeapSize};
    heap.map(f.memory);
    f.stand_in(kNetAlloc, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        const std::uint32_t b = heap.alloc(c.args[0]);
        if (c.args[0] == 184) made.push_back(b);
        return b;
    });
    EXPECT_EQ(f.run(0x52BA40, list, {4, s}).eax & 0xFF, 0u);
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(heap.allocated().empty()) << heap.allocated().size() << " blocks taken";
    EXPECT_EQ(deleted.back(), s);
    const std::uint32_t room = heap.alloc(platform::lan::kHeapSize - 0x1000);
    EXPECT_NE(room, 0u) << "the heap keeps its room";
}

TEST_F(ResultsTest, AListThatCannotGrow) {
    // The list's first growth (4 bytes) is refused: the record read is not
    // appended, and the reply counts as not read.
    f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
        if (c.args[0] == 4) return 0u;
        const std::uint32_t b = x.fresh(c.args[0]);
        if (c.args[0] == 184) made.push_back(b);
        return b;
    });
    const std::uint32_t s = held(stream(0, 1));
    const Fields r;
    record(s, r);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52BA40, list, {1, s}).eax & 0xFF, 0u);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), made[0]), deleted.end());
    // The record read whole and destroyed (the deleter's mark in its count):
    // the allocator's fill where nothing was written (+172, past the owned
    // byte, past the record), its buffer holding the block; the stream read
    // to its end and dropped; the list as it was.
    const std::uint32_t rec = made[0], buffer = f.u32(rec + 176);
    const std::uint8_t fill = velora::platform::fresh_block_fill();
    const std::vector<std::uint8_t> fields = record_after(r, 8, buffer, 0xDDDD);
    std::vector<std::uint8_t> held_block(16, fill);
    std::copy(r.block.begin(), r.block.end(), held_block.begin());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(rec, fields)
                               .bytes(buffer, held_block)
                               .u32(s + kRefs, 0xDDDD)
                               .u32(s + kReadPos, f.u32(s + 24))));
}

TEST_F(ResultsTest, ByteBlocks) {
    const std::uint32_t out = f.bump(8), length = f.bump(4);
    // Untyped: a bare length and the bytes, the stream read to its end.
    std::uint32_t s = image_stream({3, 0, 0, 0, 0xAA, 0xBB, 0xCC}, 56, 0);
    std::uint32_t from = f.u32(s + kReadPos);
    const auto untyped = GuestDiff::writable(f.memory);
    auto r = f.run(0x527310, s, {out, length});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(untyped.wrote(
        GuestWrites().u32(length, 3).bytes(out, {0xAA, 0xBB, 0xCC}).u32(s + kReadPos, from + 32 + 24)));
    // Typed: tags 19 and 8; a length past the bytes is stored, the read
    // fails at the bytes, consuming none of them.
    s = stream(0, 1);
    put_block(s, {1, 2}, 5);
    from = f.u32(s + kReadPos);
    const auto short_block = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x527310, s, {out, length}).eax & 0xFF, 0u);
    EXPECT_TRUE(short_block.wrote(
        GuestWrites().u32(length, 5).u32(s + kReadPos, from + 5 + 5 + 32).u8(s + kReadFailed, 1)));
    // A wrong first tag: nothing stored, the tag read.
    s = stream(0, 1);
    put(s, 8, 2, 32);
    f.put32(length, 0x99);
    from = f.u32(s + kReadPos);
    const auto wrong_tag = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x527310, s, {out, length}).eax & 0xFF, 0u);
    EXPECT_TRUE(wrong_tag.wrote(GuestWrites().u32(s + kReadPos, from + 5)));
}

TEST_F(ResultsTest, OneLongResult) {
    const std::uint32_t holder = f.bump(16);
    const struct {
        std::uint32_t announced, tag;
        bool ok;
    } cases[] = {{1, 10, true}, {3, 10, true}, {1, 8, false}};
    for (const auto& c : cases) {
        const std::uint32_t s = held(stream(0, 1));
        put(s, c.tag, 0xFEDCBA9876543210ull, 64);
        put(s, c.tag, 0x1111, 64);
        // A value of the holder's that a failed read leaves.
        f.put32(holder + 8, 0xA5A5A5A5), f.put32(holder + 12, 0xA5A5A5A5);
        const std::uint32_t from = f.u32(s + kReadPos);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x52C2D0, holder, {c.announced, s}).eax & 0xFF, c.ok ? 1u : 0u);
        EXPECT_EQ(deleted.back(), s);
        // One value read whatever the count; a wrong tag read alone.
        GuestWrites read;
        read.u32(s + kRefs, 0xDDDD);
        if (c.ok)
            read.u32(holder + 8, 0x76543210).u32(holder + 12, 0xFEDCBA98).u32(s + kReadPos, from + 5 + 64);
        else
            read.u32(s + kReadPos, from + 5);
        EXPECT_TRUE(diff.wrote(read)) << c.announced << " " << c.tag;
    }
}

TEST_F(ResultsTest, BaseConstructor) {
    // The full record's buffer fields after the base part keep their bytes.
    const std::uint32_t r = f.bump(184);
    f.write(r, std::vector<std::uint8_t>(184, 0x5C));
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52F920, r, {}).eax, r);
    GuestWrites base;
    base.u32(r, 0x5EC43C);
    for (std::uint32_t o = 4; o < 172; o += 4) base.u32(r + o, (o == 24 || o == 28) ? 2u : 0u);
    EXPECT_TRUE(diff.wrote(base));
}

}  // namespace
}  // namespace velora::test
