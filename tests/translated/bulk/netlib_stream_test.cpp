// The bit-stream buffer: construction, raw writing and reading, growth,
// appending, destruction; and a model check of the writer and reader.
#include <random>

#include "bridge/fresh_blocks.h"
#include "netlib_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kBuf = kObjects + 0x800;

TEST_F(NetlibTest, ConstructionWritesTheFlagBit) {
    for (std::uint32_t typed : {0u, 1u, 0x7u}) {
        const std::uint32_t s = f.bump(36);
        const auto r = f.run(0x523A50, s, {0, typed});
        EXPECT_EQ(r.eax, s);
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(field(s, 0), 0x5EA4E4u);
        EXPECT_EQ(field(s, 4), 0u);
        EXPECT_EQ(field(s, 16), 1u);      // count
        EXPECT_EQ(field(s, 12), 1u);      // capacity grew from 0 to 1 for the flag bit
        EXPECT_EQ(field(s, 20), 1u);      // write position
        EXPECT_EQ(field(s, 24), 1u);      // bit length
        EXPECT_EQ(field(s, 28), 1u);      // read position
        EXPECT_EQ(f.u8(s + 32), 0);
        EXPECT_EQ(f.u8(s + 33), typed);   // the byte as given
        EXPECT_EQ(content(s), std::vector<std::uint8_t>{static_cast<std::uint8_t>(typed ? 1 : 0)});
    }
    // Capacity in bits rounds up to bytes.
    const std::uint32_t s = stream(17, 0);
    EXPECT_EQ(field(s, 12), 3u);
    EXPECT_EQ(f.calls_to(kAlloc).back().args[0], 3u);
}

TEST_F(NetlibTest, RawWritesAndReadsFollowTheBitOrder) {
    std::uint32_t s = stream(0, 0);
    write_bits(s, 5, 3);
    EXPECT_EQ(content(s), std::vector<std::uint8_t>{0x0A});
    EXPECT_EQ(field(s, 24), 4u);

    s = stream(0, 0);
    write_bits(s, 0xAB, 8);
    EXPECT_EQ(content(s), (std::vector<std::uint8_t>{0x56, 0x01}));
    EXPECT_EQ(field(s, 24), 9u);
    f.put32(kBuf, 0xFFFFFFFF);
    auto r = f.run(0x523300, s, {kBuf, 8});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u8(kBuf), 0xAB);
    EXPECT_EQ(f.u8(kBuf + 1), 0xFF);  // one destination byte only

    // A read of 3 bits stores one byte with its top five bits 0.
    s = stream(0, 0);
    write_bits(s, 0xFF, 8);
    f.put8(kBuf, 0xFF);
    f.run(0x523300, s, {kBuf, 3});
    EXPECT_EQ(f.u8(kBuf), 0x07);
    EXPECT_EQ(field(s, 28), 4u);
}

TEST_F(NetlibTest, ReadPastTheEndFailsWithoutReading) {
    const std::uint32_t s = stream(0, 0);
    write_bits(s, 0x3, 2);  // bit length 3
    f.put8(kBuf, 0x5A);
    // The object's two bytes past its typed byte hold a pattern, so a
    // failure byte stored as a word shows.
    f.put8(s + 34, 0xA5);
    f.put8(s + 35, 0x5A);
    // Only the stream's failure byte: no destination byte, the read
    // position kept.
    const auto failed = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x523300, s, {kBuf, 3}, 0x12345600);
    EXPECT_EQ(r.eax, 0x12345600u);  // AL 0, the rest untouched
    EXPECT_TRUE(failed.wrote(test_support::GuestWrites().u8(s + 32, 1)));
    const auto empty = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x523300, s, {kBuf, 0});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites())) << "the failure byte stays set";
}

TEST_F(NetlibTest, ReadCountWrapsInAGuestWord) {
    // Position + count is a 32-bit sum: a count that wraps it past the bit
    // length is not refused up front; the loop reads whole bytes until it
    // runs past the bytes in use.
    const struct {
        std::uint32_t n;
        std::uint32_t first_byte, position;
    } cases[] = {{0xFFFFFFFF, 0xAB, 9}, {0xFFFFFFFE, 0x5A, 1}};  // 1 + n: 0, then 0xFFFFFFFF
    for (const auto& c : cases) {
        const std::uint32_t s = stream(0, 0);
        write_bits(s, 0xAB, 8);  // bit length 9, two bytes in use
        f.write(kBuf, {0x5A, 0x5A});
        const auto r = f.run(0x523300, s, {kBuf, c.n});
        EXPECT_EQ(r.eax & 0xFF, 0u) << std::hex << c.n;
        EXPECT_EQ(f.u8(kBuf), c.first_byte) << std::hex << c.n;
        EXPECT_EQ(f.u8(kBuf + 1), 0x5A);
        EXPECT_EQ(field(s, 28), c.position) << std::hex << c.n;
        EXPECT_EQ(f.u8(s + 32), 1);
    }
}

TEST_F(NetlibTest, GrowthFollowsTheWritesFromAnEmptyCapacity) {
    const std::uint32_t s = stream(0, 0);
    EXPECT_EQ(field(s, 12), 1u);
    const struct {
        std::uint32_t n, capacity;
    } steps[] = {{7, 1}, {1, 2}, {8, 4}, {16, 8}};
    for (const auto& st : steps) {
        write_bits(s, 0, st.n);
        EXPECT_EQ(field(s, 12), st.capacity) << "after " << field(s, 24) << " bits";
    }
    // 32 bits written: one write that needs 20 more bytes than a capacity of 8.
    const std::uint32_t big = f.bump(32);
    const auto r = f.run(0x5236E0, s, {big, 184});  // last byte 27: a shortfall of 20
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(field(s, 12), 28u);
}

TEST_F(NetlibTest, ConstructionOverGivenBytes) {
    const std::uint32_t data = kObjects + 0x600;
    f.write(data, {0x35, 0x81, 0xC4, 0x0F});
    const struct {
        std::uint32_t bits, whole, length, count, typed;
    } cases[] = {
        {24, 1, 24, 3, 1},  // whole stream: the flag is bit 0 of the first byte
        {0, 1, 1, 1, 0},    // no bits: the raw path, an empty untyped stream
        {12, 0, 13, 2, 0},  // payload: a 0 flag bit, then the 12 bits
        {9, 0x100, 10, 2, 0},  // only the low byte of the whole-stream word counts
    };
    for (const auto& c : cases) {
        const std::uint32_t s = f.bump(36);
        const auto r = f.run(0x523B00, s, {data, c.bits, c.whole});
        EXPECT_EQ(r.eax, s);
        EXPECT_EQ(r.removed, 12u);
        EXPECT_EQ(field(s, 24), c.length);
        EXPECT_EQ(field(s, 16), c.count);
        EXPECT_EQ(f.u8(s + 33), c.typed);
        EXPECT_EQ(field(s, 28), 1u);
        EXPECT_EQ(field(s, 0), 0x5EA4E4u);
    }
    // The payload path shifts the data by the flag bit.
    const std::uint32_t s = f.bump(36);
    f.run(0x523B00, s, {data, 12, 0});
    EXPECT_EQ(bits(s, 0, 13), "0" "10101100" "1000");
}

TEST_F(NetlibTest, AppendingAStream) {
    const std::uint32_t a = stream(0, 1);
    const std::uint32_t b = stream(0, 1);
    write_bits(b, 0x2D, 6);  // bits 1..6 of b
    write_bits(a, 0x1, 2);
    f.put32(b + 28, 5);      // b's read position is given back afterwards
    auto r = f.run(0x5239F0, a, {b});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(field(a, 24), 9u);
    EXPECT_EQ(bits(a, 0, 9), "1" "10" "101101");
    EXPECT_EQ(field(b, 28), 5u);
    EXPECT_EQ(field(b, 24), 7u);

    // A stream holding only its flag bit appends nothing.
    const std::uint32_t empty = stream(0, 1);
    // The scratch block it is handed (and frees) holds what the heap fills
    // it with already, so only a write of the append's own shows.
    const std::uint8_t fill = platform::fresh_block_fill() != 0 ? platform::fresh_block_fill() : 0xCC;
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(f.heap_next + i, fill);
    const auto nothing = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x5239F0, a, {empty});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(nothing.wrote(test_support::GuestWrites()));

    // Typed onto untyped is refused and changes nothing.
    const std::uint32_t u = stream(0, 0);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x5239F0, u, {b});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "neither stream changed";
}

TEST_F(NetlibTest, DestructorReleasesTheStorage) {
    const std::uint32_t s = stream(64, 0);
    const std::uint32_t data = field(s, 8);
    frees.clear();
    const auto r = f.run(0x523520, s, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{data});
    EXPECT_EQ(field(s, 8), 0u);
    EXPECT_EQ(field(s, 12), 0u);
    EXPECT_EQ(field(s, 16), 0u);
    EXPECT_EQ(field(s, 0), kLibraryBaseVtable) << "the base's destructor ran in the set";
    EXPECT_TRUE(f.calls_to(0x525140).empty());
}

// Random writes of random widths at random offsets against a plain bit vector,
// then the same bits read back in random chunks.
TEST_F(NetlibTest, WriterAndReaderAgreeWithABitVectorModel) {
    std::mt19937 rng(1234);
    const std::uint32_t s = stream(0, 0);
    std::vector<int> model{0};
    for (int i = 0; i < 60; ++i) {
        const std::uint32_t n = rng() % 33;
        const std::uint32_t v = rng();
        write_bits(s, v, n);
        for (std::uint32_t j = 0; j < n; ++j) model.push_back((v >> j) & 1);
    }
    ASSERT_EQ(field(s, 24), model.size());
    std::string expected;
    for (int b : model) expected += b ? '1' : '0';
    EXPECT_EQ(bits(s, 0, static_cast<std::uint32_t>(model.size())), expected);
    std::size_t pos = 1;
    while (pos < model.size()) {
        const std::uint32_t n = std::min<std::uint32_t>(rng() % 20 + 1, static_cast<std::uint32_t>(model.size() - pos));
        f.write(kBuf, {0, 0, 0, 0});
        const auto r = f.run(0x523300, s, {kBuf, n});
        ASSERT_EQ(r.eax & 0xFF, 1u);
        std::uint32_t got = f.u32(kBuf);
        for (std::uint32_t j = 0; j < n; ++j) ASSERT_EQ((got >> j) & 1, static_cast<std::uint32_t>(model[pos + j]));
        // Bytes of the destination beyond the bits read are cleared high bits.
        if (n < 32) {
            ASSERT_EQ(got >> n, 0u);
        }
        pos += n;
    }
    EXPECT_EQ(f.u8(s + 32), 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
