// Bit streams in the network set, and their typed values: ranged integers
// written and read back with and without their bounds, the typed 32-bit
// read, the value-type names and the width of a range.
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using StreamTest = ClientFixture;

std::string lsb(std::uint32_t v, std::uint32_t n) {
    std::string s;
    for (std::uint32_t j = 0; j < n; ++j) s += ((v >> j) & 1) ? '1' : '0';
    return s;
}

TEST_F(StreamTest, Construction) {
    // No capacity: a 0-byte block, then one byte for the header bit.
    for (std::uint32_t typed : {0u, 1u}) {
        const std::uint32_t s = stream(0, typed);
        EXPECT_EQ(f.u32(s), kStreamVtable);
        EXPECT_EQ(f.u32(s + 12), 1u);
        EXPECT_EQ(f.u32(s + 16), 1u);
        EXPECT_EQ(f.u32(s + 24), 1u);
        EXPECT_EQ(f.u32(s + 28), 1u);  // the one body's read position (no reader of a written stream tells)
        EXPECT_EQ(content(s), std::vector<std::uint8_t>{static_cast<std::uint8_t>(typed)});
        EXPECT_EQ(f.u8(s + 33), typed);
    }
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint32_t bits, whole;
        std::uint32_t typed, length, read, count;
        std::vector<std::uint8_t> stored;
    } cases[] = {
        {{0x35, 0x12, 0x01}, 17, 1, 1, 17, 1, 3, {0x35, 0x12, 0x01}},  // the 17-bit image, byte 0 odd: typed
        {{0xA5}, 0, 1, 0, 1, 1, 1, {0x00}},                            // image flag, no bits: the raw branch
        {{0xA5}, 8, 0, 0, 9, 1, 2, {0x4A, 0x01}},                      // raw 0xA5 behind an untyped header
    };
    for (const auto& c : cases) {
        const std::uint32_t s = image_stream(c.bytes, c.bits, c.whole);
        EXPECT_EQ(f.u8(s + 33), c.typed) << c.bits;
        EXPECT_EQ(f.u32(s + 24), c.length) << c.bits;
        EXPECT_EQ(f.u32(s + 20), c.length) << c.bits;
        EXPECT_EQ(f.u32(s + 28), c.read) << c.bits;
        EXPECT_EQ(f.u32(s + 16), c.count) << c.bits;
        EXPECT_EQ(content(s), c.stored) << c.bits;
    }
    // Raw 0xA5 reads back from the start of the data.
    const std::uint32_t raw = image_stream({0xA5}, 8, 0);
    // The destination filled, so a read wider than its bits shows.
    const std::uint32_t out = f.bump(4);
    f.put32(out, 0xCCCCCCCC);
    const auto read = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523300, raw, {out, 8}).eax & 0xFF, 1u);
    EXPECT_TRUE(read.wrote(test_support::GuestWrites().u8(out, 0xA5).u32(raw + 28, 9)));
    // One bit more than remains: refused, marked, the position and the
    // destination kept.
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523300, raw, {out, 1}).eax & 0xFF, 0u);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites().u8(raw + 32, 1)));
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523300, raw, {out, 0}).eax & 0xFF, 1u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
}

TEST_F(StreamTest, AppendsAndCopies) {
    // 12 bits at write position 5: bytes 0 to 2, the bits below 5 kept.
    const std::uint32_t s = stream(0, 1);
    write_bits(s, 0x0A, 4);  // bits 1..4
    ASSERT_EQ(f.u32(s + 20), 5u);
    write_bits(s, 0xFFF, 12);
    EXPECT_EQ(f.u32(s + 16), 3u);
    EXPECT_EQ(bits_of(s, 0, 17), "1" + lsb(0x0A, 4) + lsb(0xFFF, 12));
    // A stream of the other mode is refused; a header-only one appends nothing.
    const std::uint32_t untyped = stream(0, 0);
    write_bits(untyped, 5, 3);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5239F0, untyped, {s}).eax & 0xFF, 0u);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()));
    const std::uint32_t empty = stream(0, 1);
    const std::uint32_t target = stream(0, 1);
    fill_block_to_come(f.heap_next, 1);  // the copy's scratch block, freed again
    const auto nothing = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5239F0, target, {empty}).eax & 0xFF, 1u);
    EXPECT_TRUE(nothing.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.run(0x5239F0, target, {s}).eax & 0xFF, 1u);
    EXPECT_EQ(bits_of(target, 0, 17), bits_of(s, 0, 17));
    EXPECT_EQ(f.u32(s + 28), 1u);  // the source's read position put back
    // Destruction frees the storage and leaves the base vtable.
    frees.clear();
    const std::uint32_t data = f.u32(target + 8);
    EXPECT_EQ(f.run(0x523520, target, {}).removed, 0u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{data});
    EXPECT_EQ(f.u32(target), kBaseVtable);
    EXPECT_EQ(f.u32(target + 8), 0u);
}

TEST_F(StreamTest, RangedValuesBothWays) {
    const struct {
        std::uint32_t typed, value, min, max, header;
        std::string written;
        std::uint32_t read_back;
    } cases[] = {
        {0, 5, 0, 7, 1, "101", 5},
        {1, 5, 0, 7, 1, "00110" "00010" + lsb(0, 32) + "00010" + lsb(7, 32) + "101", 5},
        {0, 9, 0, 5, 0, lsb(5, 3), 5},  // clamped without a report
        {0, 2, 3, 10, 0, "000", 3},
        {0, 42, 42, 42, 1, "", 42},
        {0, 0xDEADBEEF, 0, 0xFFFFFFFF, 0, lsb(0xDEADBEEF, 32), 0xDEADBEEF},
    };
    for (const auto& c : cases) {
        logs.clear();
        const std::uint32_t s = stream(0, c.typed);
        EXPECT_EQ(f.run(0x523BD0, s, {c.value, c.min, c.max, c.header}).removed, 16u);
        EXPECT_EQ(bits_of(s, 1, f.u32(s + 24) - 1), c.written) << c.value;
        EXPECT_TRUE(logs.empty()) << c.value;
        f.put32(s + 28, 1);
        const std::uint32_t out = f.bump(4);
        const auto r = f.run(0x523840, s, {out, c.min, c.max, c.header});
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(r.eax & 0xFF, 1u) << c.value;
        EXPECT_EQ(f.u32(out), c.read_back) << c.value;
        EXPECT_EQ(f.u32(s + 28), f.u32(s + 24)) << c.value;
        EXPECT_TRUE(logs.empty()) << c.value;
    }
    // [42, 42] reads 42 even from an exhausted stream.
    const std::uint32_t spent = stream(0, 0);
    f.put32(spent + 28, 1);
    const std::uint32_t out = f.bump(4);
    EXPECT_EQ(f.run(0x523840, spent, {out, 42, 42, 0}).eax & 0xFF, 1u);
    EXPECT_EQ(f.u32(out), 42u);
}

TEST_F(StreamTest, RangedReadReports) {
    const std::uint32_t out = f.bump(4);
    // Raw bits that land outside the range: reported at line 305 and stored
    // clamped. The sum with the minimum wraps in a guest word, so all ones
    // read in [1, 0xFFFFFFFF] come out below the minimum.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t bits, min, max, stored;
    } outside[] = {
        {"111 in [0, 5]: 7, stored as 5", {0x07}, 3, 0, 5, 5},
        {"all ones in [1, 0xFFFFFFFF]: wrapped to 0, stored as 1", {0xFF, 0xFF, 0xFF, 0xFF}, 32, 1, 0xFFFFFFFF, 1},
    };
    std::uint32_t s = 0;
    TranslatedFixture::Result r{};
    for (const auto& c : outside) {
        SCOPED_TRACE(c.what);
        full.clear();
        s = image_stream(c.bytes, c.bits, 0);
        r = f.run(0x523840, s, {out, c.min, c.max, 0});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(f.u32(out), c.stored);
        ASSERT_EQ(full.size(), 1u);
        EXPECT_EQ(full[0].site[2], 305u);
        EXPECT_EQ(full[0].format, 0x5EA58Cu);
    }
    // -5 to 5 passes min above max: the assertion at 266, then the read goes on.
    full.clear();
    s = image_stream({0x00, 0x00, 0x00, 0x00}, 32, 0);
    f.run(0x523840, s, {out, 0xFFFFFFFB, 5, 0});
    ASSERT_GE(full.size(), 1u);
    EXPECT_EQ(full[0].site[2], 266u);
    EXPECT_EQ(full[0].format, 0x5EA670u);
    // Written with [0, 100] and read as [0, 50]: the mismatch logged with both
    // pairs, the value read in the reader's 6 bits.
    full.clear();
    s = stream(0, 1);
    f.run(0x523BD0, s, {37, 0, 100, 1});
    f.put32(s + 28, 1);
    r = f.run(0x523840, s, {out, 0, 50, 1});
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].site[2], 285u);
    EXPECT_EQ(full[0].site[3], 0x5EA554u);
    EXPECT_EQ(full[0].text, 0x5EA55Cu);
    EXPECT_EQ(full[0].format, 0x5EA5CCu);
    EXPECT_EQ(words(full[0], 4), (std::vector<std::uint32_t>{0, 50, 0, 100}));
    EXPECT_EQ(f.u32(s + 28), 1u + 79 + 6);
    EXPECT_EQ(f.u32(out), 37u);  // the low six of seven bits: 37 fits
    // A past-the-end read answers 0, marks the stream and keeps the flag.
    // The position is kept: no bit of the value was read.
    s = image_stream({0x01}, 1, 0);
    const auto past = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x523840, s, {out, 0, 255, 0});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_TRUE(past.wrote(test_support::GuestWrites().u32(out, 0).u8(s + 32, 1)));
    const auto fixed = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x523840, s, {out, 7, 7, 0});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(fixed.wrote(test_support::GuestWrites().u32(out, 7)));
}

TEST_F(StreamTest, TypedWords) {
    const std::uint32_t out = f.bump(4);
    const std::uint32_t s = stream(0, 1);
    f.run(0x523CD0, s, {8});
    write_bits(s, 0x12345678, 32);
    f.put32(s + 28, 1);
    const auto typed = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x523690, s, {out});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(typed.wrote(test_support::GuestWrites().u32(out, 0x12345678).u32(s + 28, 1 + 5 + 32)));
    // A wrong tag fails the read and consumes the tag.
    const std::uint32_t wrong = stream(0, 1);
    f.run(0x523CD0, wrong, {3});
    write_bits(wrong, 0xFFFFFFFF, 32);
    f.put32(wrong + 28, 1);
    f.put32(out, 0xAAAAAAAA);
    const auto mistagged = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523690, wrong, {out}).eax & 0xFF, 0u);
    EXPECT_TRUE(mistagged.wrote(test_support::GuestWrites().u32(wrong + 28, 6)));
    // Untyped: no tag, 32 bits; too few bits: 0, marked, the position and
    // the destination kept.
    const std::uint32_t plain = image_stream({0x78, 0x56, 0x34}, 24, 0);
    const auto short_read = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523690, plain, {out}).eax & 0xFF, 0u);
    EXPECT_TRUE(short_read.wrote(test_support::GuestWrites().u8(plain + 32, 1)));
}

TEST_F(StreamTest, TypeNamesAndWidths) {
    const std::uint32_t buffer = f.bump(40);
    const struct {
        std::int32_t tag;
        std::uint32_t size;
        std::string name;
        std::uint32_t answer;
    } cases[] = {{100, 40, "n21", 3}, {-1, 40, "n0", 2}, {17, 40, "n16", 3}, {12, 40, "n12", 3},
                 {12, 1, "", 0},      {12, 3, "n1", 2},  {12, 0, "\x7F", 3}};
    for (const auto& c : cases) {
        // The buffer filled past a short text, so its terminator and a byte
        // written past it show.
        for (std::uint32_t i = 2; i < 40; ++i) f.put8(buffer + i, 0xA5);
        f.put8(buffer, 0x7F);
        f.put8(buffer + 1, 0);
        const auto named = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x523410, 0, {static_cast<std::uint32_t>(c.tag), buffer, c.size});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.answer) << c.tag << "/" << c.size;
        // A size of 0 leaves the buffer as it was.
        test_support::GuestWrites w;
        if (c.size != 0) w.text(buffer, c.name);
        EXPECT_TRUE(named.wrote(w)) << c.tag << "/" << c.size;
    }
    const struct {
        std::uint32_t x, width;
    } widths[] = {{1, 0}, {2, 1}, {3, 1}, {31, 4}, {0x80000000, 31}, {0xFFFFFFFF, 31}};
    for (const auto& w : widths) EXPECT_EQ(f.run(0x525410, 0, {w.x}).eax, w.width) << w.x;
    logs.clear();
    EXPECT_EQ(f.run(0x525410, 0, {0}).eax, 0u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[2], 41u);
}

}  // namespace
}  // namespace velora::test
