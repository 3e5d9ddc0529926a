// Small routines of the bulk set that the library calls: a word getter, the
// counted string release, pointer array growth, the float-to-integer routine.
#include <cmath>

#include "bridge/fresh_blocks.h"
#include "netlib_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

TEST_F(NetlibTest, FirstWordGetter) {
    f.put32(kObjects, 0x5EA4E4);
    const auto r = f.run(0x48C360, kObjects, {});
    EXPECT_EQ(r.eax, 0x5EA4E4u);
    EXPECT_EQ(r.removed, 0u);
}

TEST_F(NetlibTest, CountedStringRelease) {
    const std::uint32_t block = f.bump(64), word = kObjects + 0x10;
    f.put32(block, 2);
    f.put32(word, block + 12);
    f.run(0x523DF0, word, {});
    EXPECT_EQ(f.u32(block), 1u);
    EXPECT_TRUE(frees.empty());
    const auto r = f.run(0x523DF0, word, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(block), 0u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{block});
}

TEST_F(NetlibTest, PointerArrayGrowth) {
    const std::uint32_t arr = kObjects + 0x20;
    const struct {
        std::uint32_t capacity, count, request, grown;
    } cases[] = {{0, 0, 1, 1}, {8, 3, 1, 16}, {8, 8, 20, 28}};
    for (const auto& c : cases) {
        const std::uint32_t old = c.capacity ? f.bump(4 * c.capacity) : 0;
        for (std::uint32_t i = 0; i < c.count; ++i) f.put32(old + 4 * i, 0x1000 + i);
        f.put32(arr, old);
        f.put32(arr + 4, c.capacity);
        f.put32(arr + 8, c.count);
        f.calls.clear();
        frees.clear();
        // The block to come filled as the heap would hand it, so each word
        // copied shows, and so does one written past the count.
        const std::uint32_t block = f.heap_next;
        f.fill_block_to_come(block, 4 * c.grown);
        const auto grown = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x567C10, arr, {c.request});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.calls_to(kAlloc).at(0).args[0], 4 * c.grown);
        test_support::GuestWrites want;
        want.u32(arr, block).u32(arr + 4, c.grown);
        for (std::uint32_t i = 0; i < c.count; ++i) want.u32(block + 4 * i, 0x1000 + i);
        EXPECT_TRUE(grown.wrote(want)) << "the count kept";
        EXPECT_EQ(frees, std::vector<std::uint32_t>{old});
    }
}

// From a capacity of 2^30 words the grown block's bytes pass 32 bits: the
// growth is refused before anything is allocated, copied or freed, and
// the array stays as it was; just below, the size is asked in full.
TEST_F(NetlibTest, PointerArrayGrowthBeyond32BitsIsRefused) {
    const std::uint32_t arr = kObjects + 0x20;
    // Nothing is copied from an empty array: any block will do.
    f.stand_in(kAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return kObjects + 0x800; });
    const struct {
        std::uint32_t capacity, request;
        bool refused;
        std::uint32_t bytes;
    } cases[] = {{0x3FFFFFFF, 1, true, 0},  {0x40000000, 1, true, 0}, {0x80000000, 0, true, 0},
                 {0x1FFFFFFF, 1, false, 0xFFFFFFF8}, {0, 0x3FFFFFFF, false, 0xFFFFFFFC},
                 {0, 0x40000000, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        f.put32(arr, 0);
        f.put32(arr + 4, c.capacity);
        f.put32(arr + 8, 0);
        f.calls.clear();
        frees.clear();
        bool refused = false;
        const auto grown = test_support::GuestDiff::writable(f.memory);
        try {
            f.run(0x567C10, arr, {c.request});
        } catch (const std::exception& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("beyond 32 bits"), std::string::npos) << e.what();
        }
        EXPECT_EQ(refused, c.refused);
        if (c.refused) {
            EXPECT_TRUE(f.calls_to(kAlloc).empty());
            EXPECT_TRUE(frees.empty());
            EXPECT_TRUE(grown.wrote(test_support::GuestWrites()));
        } else {
            ASSERT_EQ(f.calls_to(kAlloc).size(), 1u);
            EXPECT_EQ(f.calls_to(kAlloc)[0].args[0], c.bytes);
        }
    }
}

TEST_F(NetlibTest, FloatToIntegerTowardZero) {
    const struct {
        double v;
        std::uint64_t r;
    } cases[] = {{2.75, 2}, {-2.75, static_cast<std::uint64_t>(-2)}, {0.5, 0}, {-0.0, 0},
                 {4294967296.5, 4294967296ull}, {-9.2233720368547758e18, 0x8000000000000000ull},
                 {1e19, 0x8000000000000000ull}, {NAN, 0x8000000000000000ull}};
    for (const auto& c : cases) {
        f.fpu = {c.v};
        const auto r = f.run(0x582194, 0, {});
        EXPECT_EQ((std::uint64_t{r.edx} << 32) | r.eax, c.r) << c.v;
        EXPECT_EQ(r.fpu_top, 0u);  // popped
        EXPECT_EQ(r.removed, 0u);
    }
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

TEST_F(NetlibTest, CountedStringFromText) {
    f.block(0x724680, 0x40);  // the shared empty string and its header
    f.put32(0x7246A4, 5);
    const std::uint32_t word = kObjects + 0x30, text = kObjects + 0x100;
    const struct {
        std::uint32_t length, capacity;
    } cases[] = {{1, 64}, {63, 64}, {64, 128}, {100, 128}};
    for (const auto& c : cases) {
        f.write(text, std::vector<std::uint8_t>(c.length, 'q'));
        f.put8(text + c.length, 0);
        f.calls.clear();
        const auto r = f.run(0x523D60, word, {text});
        EXPECT_EQ(r.removed, 4u);
        ASSERT_EQ(f.calls_to(kAlloc).size(), 1u);
        EXPECT_EQ(f.calls_to(kAlloc)[0].args[0], c.capacity + 12);
        const std::uint32_t chars = f.u32(word);
        EXPECT_EQ(f.u32(chars - 12), 1u);
        EXPECT_EQ(f.u32(chars - 8), c.length);
        EXPECT_EQ(f.u32(chars - 4), c.capacity);
        EXPECT_EQ(f.u8(chars + c.length - 1), 'q');
        EXPECT_EQ(f.u8(chars + c.length), 0);
    }
    // An empty text shares the empty string and clears the byte the word
    // at 0x7246B4 names.
    const std::uint32_t cleared = kObjects + 0x200;
    f.put8(cleared, 'Z');
    f.put8(cleared + 1, 'Y');
    f.put32(0x7246B4, cleared);
    f.put8(text, 0);
    f.calls.clear();
    f.run(0x523D60, word, {text});
    EXPECT_EQ(f.u32(word), 0x7246B0u);
    EXPECT_EQ(f.u32(0x7246A4), 6u);
    EXPECT_EQ(f.u8(cleared), 0);
    EXPECT_EQ(f.u8(cleared + 1), 'Y');
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NetlibTest, AddressRecordListElementAndDestruction) {
    const std::uint32_t list = kObjects + 0x40, data = f.bump(24);
    f.put32(list, data);
    f.put32(list + 4, 3);
    f.put32(list + 8, 2);
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(data + 8 * i, 0x0A000001 + i);
    const struct {
        std::uint32_t index;
        bool logs;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        logs.clear();
        if (c.logs) {
            EXPECT_THROW(f.run(0x4339A0, list, {c.index}), std::runtime_error);
        } else {
            const auto r = f.run(0x4339A0, list, {c.index});
            EXPECT_EQ(r.eax, data + 8 * c.index);
            EXPECT_EQ(r.removed, 4u);
        }
        ASSERT_EQ(logs.size(), c.logs ? 1u : 0u);
        if (c.logs) {
            EXPECT_EQ(logs[0].site[0], 0x627D88u);
            EXPECT_EQ(logs[0].site[2], 104u);
            EXPECT_EQ(logs[0].format, 0x627D5Cu);
        }
    }
    f.run(0x433A00, list, {});
    EXPECT_EQ(f.u32(data), 0xDEADBEEFu);
    EXPECT_EQ(f.u32(data + 8), 0xDEADBEEFu);
    EXPECT_EQ(f.u32(data + 16), 0x0A000003u);  // beyond the count: untouched
    EXPECT_EQ(frees, std::vector<std::uint32_t>{data});
    for (std::uint32_t o : {0u, 4u, 8u}) EXPECT_EQ(f.u32(list + o), 0u);
}

TEST_F(NetlibTest, StringArrayDestruction) {
    const std::uint32_t arr = kObjects + 0x50, data = f.bump(8);
    const std::uint32_t s1 = f.bump(32), s2 = f.bump(32);
    f.put32(s1, 1);
    f.put32(s2, 2);
    f.put32(data, s1 + 12);
    f.put32(data + 4, s2 + 12);
    f.put32(arr, data);
    f.put32(arr + 4, 2);
    f.put32(arr + 8, 2);
    f.run(0x45AAA0, arr, {});
    EXPECT_EQ(f.u32(s1), 0u);
    EXPECT_EQ(f.u32(s2), 1u);
    EXPECT_EQ(frees, (std::vector<std::uint32_t>{s1, data}));
    for (std::uint32_t o : {0u, 4u, 8u}) EXPECT_EQ(f.u32(arr + o), 0u);
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

TEST_F(NetlibTest, AddressRecordCopies) {
    const std::uint32_t src = kObjects + 0x80, dst = kObjects + 0x90;
    f.put32(src, 0x0100007F);
    f.put32(src + 4, 0xBEEF1234);  // port 0x1234; the upper half is not copied
    f.put32(dst + 4, 0xAAAAAAAA);
    auto r = f.run(0x524EA0, dst, {src});
    EXPECT_EQ(r.eax, dst);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(dst), 0x0100007Fu);
    EXPECT_EQ(f.u32(dst + 4), 0xAAAA1234u);
    EXPECT_TRUE(f.calls_to(0x534A20).empty()) << "the address object's constructor runs in the set";

    // A list of three records, copied into a new block.
    const std::uint32_t list = kObjects + 0xA0, copy = kObjects + 0xB0, data = f.bump(32);
    for (std::uint32_t i = 0; i < 3; ++i) {
        f.put32(data + 8 * i, 0x0A000000 + i);
        f.put32(data + 8 * i + 4, 100 + i);
    }
    f.put32(list, data);
    f.put32(list + 4, 4);
    f.put32(list + 8, 3);
    r = f.run(0x433940, copy, {list});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(copy + 4), 4u);
    EXPECT_EQ(f.u32(copy + 8), 3u);
    EXPECT_EQ(f.calls_to(kAlloc).back().args[0], 32u);
    const std::uint32_t block = f.u32(copy);
    EXPECT_NE(block, data);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.u32(block + 8 * i), 0x0A000000 + i);
        EXPECT_EQ(f.u16(block + 8 * i + 4), 100 + i);
    }
}

// A null block from the allocation entry is refused only where bytes were
// asked for (for a list copy, more than one record to write through it): a
// block of no bytes may be null, and the object then holds it.
TEST_F(NetlibTest, ANullBlockIsRefusedOnlyWhereBytesWereAsked) {
    // Streams made while the heap still answers.
    const std::uint32_t a = stream(0, 1), flag_only = stream(0, 1), b = stream(0, 1);
    write_bits(b, 0x2D, 6);
    f.put32(b + 28, 5);
    f.stand_in(kAlloc, 0);  // answers 0 from here on
    const auto refused = [&](std::uint32_t routine, std::uint32_t self, std::vector<std::uint32_t> args) {
        try {
            f.run(routine, self, args);
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("allocation returned 0"), std::string::npos) << e.what();
            return true;
        }
        return false;
    };
    // The list copy: two records refused; one or none taken with the null block.
    const std::uint32_t list = kObjects + 0xA0, copy = kObjects + 0xB0, data = f.bump(32);
    f.put32(list, data);
    f.put32(list + 4, 4);
    for (const auto& [count, refuse] : std::vector<std::pair<std::uint32_t, bool>>{{2, true}, {1, false}, {0, false}}) {
        SCOPED_TRACE(count);
        f.put32(list + 8, count);
        f.put32(copy, 0xC0C0C0C0);
        EXPECT_EQ(refused(0x433940, copy, {list}), refuse);
        if (!refuse) {
            EXPECT_EQ(f.u32(copy), 0u);
            EXPECT_EQ(f.u32(copy + 8), count);
        }
    }
    // The pointer and byte arrays: growth from nothing by nothing asks 0
    // bytes; by one, some.
    const std::uint32_t arr = kObjects + 0x20;
    for (const std::uint32_t routine : {0x567C10u, 0x5232A0u}) {
        for (const std::uint32_t request : {1u, 0u}) {
            SCOPED_TRACE(::testing::Message() << std::hex << routine << " by " << request);
            f.put32(arr, 0xC0C0C0C0);
            f.put32(arr + 4, 0);
            f.put32(arr + 8, 0);
            EXPECT_EQ(refused(routine, arr, {request}), request != 0);
            EXPECT_EQ(f.u32(arr), request != 0 ? 0xC0C0C0C0u : 0u);
            EXPECT_EQ(f.u32(arr + 4), 0u);
        }
    }
    // A stream of no bits takes the null block as its storage and is refused
    // only when its flag bit asks for a byte; one of a bit is refused at once.
    const std::uint32_t s = f.bump(36);
    f.write(s, std::vector<std::uint8_t>(36, 0xCC));
    EXPECT_TRUE(refused(0x523A50, s, {0, 1}));
    EXPECT_EQ(field(s, 12), 0u) << "the storage taken";
    EXPECT_EQ(f.u8(s + 33), 1) << "the flag byte set";
    f.write(s, std::vector<std::uint8_t>(36, 0xCC));
    EXPECT_TRUE(refused(0x523A50, s, {1, 1}));
    EXPECT_EQ(field(s, 12), 0xCCCCCCCCu);
    // Appending a stream of only its flag bit needs no block; one of more
    // bits does, and the other stream's read position is given back.
    EXPECT_FALSE(refused(0x5239F0, a, {flag_only}));
    EXPECT_EQ(field(a, 24), 1u);
    EXPECT_TRUE(refused(0x5239F0, a, {b}));
    EXPECT_EQ(field(b, 28), 5u);
    EXPECT_EQ(field(a, 24), 1u);
}

}  // namespace
}  // namespace velora::test
