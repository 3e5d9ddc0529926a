// Typed bit-stream writing: tags, ranged integers, the integer logarithm, two
// 8-bit values; and a message read back bit for bit by a reader of the layout.
#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Spells the low n bits of v lowest first, the order in which the stream stores them, so lsb(10,
// 5) is "01010". n must not pass 32, as the shift would then be undefined; n of 0 gives an empty
// string.
std::string lsb(std::uint32_t v, std::uint32_t n) {
    std::string s;
    for (std::uint32_t j = 0; j < n; ++j) s += ((v >> j) & 1) ? '1' : '0';
    return s;
}

TEST_F(NetlibTest, TypeTags) {
    // A tag takes five bits, lowest first, so 3 becomes "11000". 40 is clamped to 31, not masked:
    // its low five bits would read "00010". A typed byte of 2 sets the flag bit but still gets no
    // tag.
    const struct {
        std::uint32_t typed, tag;
        const char* added;
    } cases[] = {{0, 3, ""}, {1, 3, "11000"}, {1, 40, "11111"}, {2, 3, ""}};
    for (const auto& c : cases) {
        const std::uint32_t s = stream(0, c.typed);
        const auto r = f.run(0x523CD0, s, {c.tag});
        EXPECT_EQ(r.removed, 4u);
        // The bit length includes the flag bit at position 0, hence the 1 taken off here and the
        // start at 1 below.
        const std::uint32_t added = field(s, 24) - 1;
        EXPECT_EQ(bits(s, 1, added), c.added) << c.typed << " " << c.tag;
    }
}

TEST_F(NetlibTest, RangedIntegers) {
    // The value is clamped to min..max, then value minus min is written in the bit length of max
    // minus min. For 5..9 the span 4 needs three bits: 3 clamps to 5 and gives "000", 100 clamps
    // to 9 and gives "001". Tags and bounds appear only when the stream is typed and the call asks
    // for them.
    const struct {
        std::uint32_t typed, value, min, max, tagged;
        std::string added;
        std::size_t logs;
    } cases[] = {
        {0, 5, 0, 7, 0, "101", 0},
        {0, 3, 5, 9, 0, "000", 0},
        {0, 100, 5, 9, 0, "001", 0},
        {0, 10, 10, 10, 0, "", 0},
        {1, 10, 10, 10, 1, "00110" "00010" + lsb(10, 32) + "00010" + lsb(10, 32), 0},
        {0, 7, 0, 255, 1, lsb(7, 8), 0},  // tagged in an untyped stream: the value only
        {1, 7, 0, 255, 0, lsb(7, 8), 0},  // untagged in a typed stream: the value only
        {0, 5, 9, 2, 0, lsb(2u - 9u, 32), 1},  // max below min: logged; clamped to max, minus min wraps; 32 bits
        {0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, lsb(0xFFFFFFFF, 32), 0},
    };
    for (const auto& c : cases) {
        logs.clear();
        const std::uint32_t s = stream(0, c.typed);
        const auto r = f.run(0x523BD0, s, {c.value, c.min, c.max, c.tagged});
        EXPECT_EQ(r.removed, 16u);
        const std::uint32_t added = field(s, 24) - 1;
        EXPECT_EQ(bits(s, 1, added), c.added) << c.value << " in " << c.min << ".." << c.max;
        ASSERT_EQ(logs.size(), c.logs);
        if (c.logs) {
            EXPECT_EQ(logs[0].site[0], 0x5EA4E8u);
            EXPECT_EQ(logs[0].site[2], 82u);
            EXPECT_EQ(logs[0].format, 0x5EA670u);
        }
    }
    // A range of 79 tagged bits in a typed stream.
    const std::uint32_t s = stream(0, 1);
    // One tag of 5 bits, then two bounds of 5 + 32 each; equal bounds leave no value bits.
    f.run(0x523BD0, s, {10, 10, 10, 1});
    EXPECT_EQ(field(s, 24) - 1, 79u);
}

TEST_F(NetlibTest, IntegerLogarithm) {
    const struct {
        std::uint32_t x, r;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {31, 4}, {32, 5}, {0xFFFF, 15}, {0x10000, 16}, {0x80000000, 31}, {0xFFFFFFFF, 31}};
    for (const auto& c : cases) {
        const auto r = f.run(0x525410, 0, {c.x});
        EXPECT_EQ(r.eax, c.r) << c.x;
        EXPECT_EQ(r.removed, 0u);
    }
    for (std::uint32_t k = 0; k < 32; ++k) EXPECT_EQ(f.run(0x525410, 0, {1u << k}).eax, k);
    EXPECT_TRUE(logs.empty());
    // Zero has no logarithm: the routine answers 0, as it does for 1, and only the log entry tells
    // them apart.
    EXPECT_EQ(f.run(0x525410, 0, {0}).eax, 0u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x5EAD78u);
    EXPECT_EQ(logs[0].site[2], 41u);
}

TEST_F(NetlibTest, TwoByteValues) {
    std::uint32_t s = stream(0, 1);
    // The second value, 0x13C, is cut to its low byte 0x3C without a log entry.
    auto r = f.run(0x52E480, 0, {s, 0xA5, 0x13C});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(field(s, 24), 27u);
    EXPECT_EQ(bits(s, 1, 26), "11000" + lsb(0xA5, 8) + "11000" + lsb(0x3C, 8));
    EXPECT_TRUE(logs.empty());

    s = stream(0, 0);
    f.run(0x52E480, 0, {s, 300, 1});
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[2], 207u);
    EXPECT_EQ(logs[0].format, 0x5EC110u);
    // The logged value is still written, cut to eight bits: 300 - 256 = 44.
    EXPECT_EQ(bits(s, 1, 16), lsb(44, 8) + lsb(1, 8));
}

// A reader of the message layout, written from its description: 5-bit tags,
// tagged bounds, values in just enough bits.
struct Reader {
    std::vector<std::uint8_t> bytes;
    // Starts past the flag bit, which the test checks by itself.
    std::uint32_t pos = 1;
    std::uint32_t take(std::uint32_t n) {
        std::uint32_t v = 0;
        // at() throws when a read runs past the bytes, so a message cut short fails the test.
        for (std::uint32_t j = 0; j < n; ++j, ++pos) v |= ((bytes.at(pos / 8) >> (pos % 8)) & 1u) << j;
        return v;
    }
    // Bit length of the span, counted by shifting so that it does not lean on the logarithm
    // routine under test: 1000..2000 spans 1000 and takes 10 bits.
    static std::uint32_t width(std::uint32_t min, std::uint32_t max) {
        if (min == max) return 0;
        std::uint32_t w = 0;
        for (std::uint32_t d = max - min; d; d >>= 1) ++w;
        return w;
    }
};

TEST_F(NetlibTest, MessageBuiltByTheTypedWritersReadsBackBitForBit) {
    const std::uint32_t m = f.bump(20);
    f.run(0x55C690, m, {9, 1});
    // The message holds its stream's address at offset 12; the first tag is read right after the
    // flag bit, so making the message adds no other bits.
    const std::uint32_t s = f.u32(m + 12);
    f.run(0x52E480, 0, {s, 0x42, 0x99});
    f.run(0x523BD0, s, {1234, 1000, 2000, 1});
    f.run(0x523CD0, s, {8});
    // Untagged, so the tag 8 written just before is the only one the reader meets ahead of these
    // 32 bits.
    f.run(0x523BD0, s, {0xDEADBEEF, 0, 0xFFFFFFFF, 0});
    f.run(0x523BD0, s, {77, 5, 9, 1});  // clamped to 9

    Reader rd{content(s)};
    EXPECT_EQ(rd.bytes.size(), field(s, 16));
    EXPECT_EQ(rd.bytes[0] & 1, 1);  // typed
    EXPECT_EQ(rd.take(5), 3u);
    EXPECT_EQ(rd.take(8), 0x42u);
    EXPECT_EQ(rd.take(5), 3u);
    EXPECT_EQ(rd.take(8), 0x99u);
    EXPECT_EQ(rd.take(5), 12u);
    EXPECT_EQ(rd.take(5), 8u);
    const std::uint32_t lo = rd.take(32);
    EXPECT_EQ(rd.take(5), 8u);
    const std::uint32_t hi = rd.take(32);
    EXPECT_EQ(lo, 1000u);
    EXPECT_EQ(hi, 2000u);
    EXPECT_EQ(rd.take(Reader::width(lo, hi)) + lo, 1234u);
    EXPECT_EQ(rd.take(5), 8u);
    EXPECT_EQ(rd.take(32), 0xDEADBEEFu);
    EXPECT_EQ(rd.take(5), 12u);
    EXPECT_EQ(rd.take(5), 8u);
    const std::uint32_t lo2 = rd.take(32);
    EXPECT_EQ(rd.take(5), 8u);
    const std::uint32_t hi2 = rd.take(32);
    EXPECT_EQ(rd.take(Reader::width(lo2, hi2)) + lo2, 9u);
    // The reader must end exactly at the bit length: 1 + 26 + 89 + 37 + 82 = 235 bits.
    EXPECT_EQ(rd.pos, field(s, 24));
    // Unwritten bits of the last byte are 0.
    for (std::uint32_t k = rd.pos; k < 8 * rd.bytes.size(); ++k) EXPECT_EQ((rd.bytes[k / 8] >> (k % 8)) & 1, 0);
    EXPECT_TRUE(logs.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
