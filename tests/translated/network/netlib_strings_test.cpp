// Counted strings and the string-keyed hash map.
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

TEST_F(NetworkTest, StringsTakeTheSmallestMultipleOf64AboveTheirLength) {
    struct Case {
        std::uint32_t length, capacity;
    };
    for (const Case c : {Case{1, 64}, Case{63, 64}, Case{64, 128}, Case{127, 128}}) {
        const std::uint32_t cell = f.bump(4);
        const std::uint32_t t = text(std::string(c.length, 'q'));
        const std::uint32_t allocated = f.heap_next;
        // The block to come filled, so a byte written past the terminator
        // shows, and so does a terminator left unwritten.
        fill_block_to_come(allocated, c.capacity + 12);
        const auto made = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x523D60, cell, {t});
        EXPECT_EQ(r.eax, cell);
        EXPECT_EQ(r.removed, 4u);
        ASSERT_EQ(f.calls_to(kNetAlloc).back().args[0], c.capacity + 12) << c.length;
        const std::uint32_t h = allocated + 12;
        EXPECT_TRUE(made.wrote(test_support::GuestWrites()
                                   .u32(cell, h)
                                   .u32(h - 12, 1)
                                   .u32(h - 8, c.length)
                                   .u32(h - 4, c.capacity)
                                   .text(h, std::string(c.length, 'q'))))
            << c.length;
        EXPECT_EQ(f.run(0x523D50, cell, {}).eax, c.length);
    }
}

TEST_F(NetworkTest, TheEmptyTextSharesTheStaticBlock) {
    // The byte the word after the characters names, and the three behind
    // it, so a clear one word long shows.
    for (std::uint32_t b = 0x7246B8; b < 0x7246BC; ++b) f.put8(b, 0x55);
    const std::size_t allocations = f.calls_to(kNetAlloc).size();
    const std::uint32_t cell = f.bump(4), empty = text("");
    const auto made = test_support::GuestDiff::writable(f.memory);
    f.run(0x523D60, cell, {empty});
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
    EXPECT_TRUE(made.wrote(test_support::GuestWrites().u32(cell, 0x7246B0).u32(kEmptyCount, 2).u8(0x7246B8, 0)));
    const auto released = test_support::GuestDiff::writable(f.memory);
    f.run(0x523DF0, cell, {});
    EXPECT_TRUE(released.wrote(test_support::GuestWrites().u32(kEmptyCount, 1)));
    EXPECT_TRUE(frees.empty());
}

TEST_F(NetworkTest, CopiesAssignmentsAndComparisons) {
    // Both slots followed by a filled word, so a handle stored wide shows.
    const std::uint32_t a = string("shared"), b = f.bump(8);
    f.put32(a + 4, 0xCCCCCCCC);
    f.put32(b + 4, 0xA5A5A5A5);
    const std::uint32_t h = f.u32(a);
    const auto shared = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x523CF0, b, {a}).eax, b);
    EXPECT_TRUE(shared.wrote(test_support::GuestWrites().u32(b, h).u32(h - 12, 2)));
    // Self-assignment and assignment within one block write nothing.
    for (const std::uint32_t source : {a, b}) {
        const auto kept = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x523E10, a, {source}).eax, a);
        EXPECT_TRUE(kept.wrote(test_support::GuestWrites())) << (source == a ? "self" : "same block");
    }
    // Assigning over the last handle of a block frees it first.
    const std::uint32_t c = string("other");
    const std::uint32_t hc = f.u32(c);
    f.run(0x523E10, b, {c});
    f.run(0x523E10, a, {c});
    EXPECT_EQ(frees, std::vector<std::uint32_t>{h - 12});
    EXPECT_EQ(f.u32(hc - 12), 3u);
    struct Case {
        const char *x, *y;
        std::uint8_t equal;
    };
    for (const Case k : {Case{"abc", "abc", 1}, Case{"abc", "abcd", 0}, Case{"abcd", "abc", 0}, Case{"", "", 1},
                         Case{"abc", "abd", 0}}) {
        const auto r = f.run(0x523D00, string(k.x), {string(k.y)});
        EXPECT_EQ(r.eax & 0xFF, k.equal) << k.x << " " << k.y;
        EXPECT_EQ(r.removed, 4u);
    }
    // Two makes of one text are two blocks that compare equal.
    const std::uint32_t p = string("twin"), q = string("twin");
    EXPECT_NE(f.u32(p), f.u32(q));
    EXPECT_EQ(f.run(0x523D00, p, {q}).eax & 0xFF, 1u);
}

TEST_F(NetworkTest, PowersOfTwoAndTextHashes) {
    struct Round {
        std::uint32_t v, p;
    };
    for (const Round r : {Round{0, 0}, Round{1, 1}, Round{3, 4}, Round{4, 4}, Round{5, 8},
                          Round{0x80000000, 0x80000000}, Round{0x80000001, 0}})
        EXPECT_EQ(f.run(0x5253D0, 0, {r.v}).eax, r.p) << std::hex << r.v;
    struct Hash {
        const char* t;
        std::uint32_t h;
    };
    for (const Hash h : {Hash{"ab", 3105}, Hash{"\xE9", 0xFFFFFFE9u}, Hash{"", 0}}) {
        const auto r = f.run(0x5254A0, 0x1234, {string(h.t)});
        EXPECT_EQ(r.eax, h.h);
        EXPECT_EQ(r.removed, 4u);
    }
}

TEST_F(NetworkTest, MapsInitialiseWithTheirThresholdAndRefuseBadLoadFactors) {
    f.image(0x619A34, {0, 0, 0, 0});
    f.image32(0x62806C, {bits(10.0f)});
    const std::uint32_t map = kNetObjects + 0x100;
    struct Case {
        std::uint32_t wanted;
        float load;
        std::uint32_t buckets, threshold;
        bool logs;
    };
    for (const Case c : {Case{4, 0.75f, 4, 3, false}, Case{5, 0.75f, 8, 6, false}, Case{0, 0.75f, 0, 0, false},
                         Case{4, 0.0f, 4, 3, true}, Case{4, -1.0f, 4, 3, true}, Case{4, 11.0f, 4, 3, true},
                         Case{4, 10.0f, 4, 40, false}}) {
        logs.clear();
        // The record filled with distinct words, +20 (the hashing object's
        // place, never written) among them, and the bucket array to come
        // filled, so each word the construction writes shows.
        for (std::uint32_t w = 0; w < 24; w += 4) f.put32(map + w, 0xA5A50000 + w);
        const std::uint32_t heads = f.heap_next;
        fill_block_to_come(heads, 4 * c.buckets);
        const auto made = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5255A0, map, {c.wanted, bits(c.load)});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], c.buckets * 4);
        test_support::GuestWrites w;
        w.u32(map, 0).u32(map + 4, c.buckets).f32(map + 8, c.logs ? 0.75f : c.load).u32(map + 12, c.threshold);
        w.u32(map + 16, heads);
        for (std::uint32_t i = 0; i < c.buckets; ++i) w.u32(heads + 4 * i, 0);
        EXPECT_TRUE(made.wrote(w)) << c.wanted << " at " << c.load;
        ASSERT_EQ(logs.size(), c.logs ? 1u : 0u) << c.load;
        if (c.logs) {
            EXPECT_EQ(logs[0].site[0], 0x5EAE9Cu);
            EXPECT_EQ(logs[0].site[2], 476u);
            EXPECT_EQ(logs[0].text, 0x5EAF48u);
            EXPECT_EQ(logs[0].format, 0x5EAF50u);
        }
    }
}

// A map whose bucket array the allocator cannot give is refused before a
// head is written through guest address 0.
TEST_F(NetworkTest, AMapWithoutItsBucketArrayIsRefused) {
    f.image(0x619A34, {0, 0, 0, 0});
    f.image32(0x62806C, {bits(10.0f)});
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    const std::uint32_t map = kNetObjects + 0x100;
    EXPECT_THROW(f.run(0x5255A0, map, {4, bits(0.75f)}), std::runtime_error);
    // No buckets wanted: nothing is written, nothing refused.
    EXPECT_NO_THROW(f.run(0x5255A0, map, {0, bits(0.75f)}));
    EXPECT_EQ(f.u32(map + 16), 0u);
}

TEST_F(NetworkTest, MapLookUpAndClearing) {
    f.image(0x619A34, {0, 0, 0, 0});
    f.image32(0x62806C, {bits(10.0f)});
    const std::uint32_t map = kNetObjects + 0x100;
    f.run(0x5255A0, map, {4, bits(0.75f)});
    const std::uint32_t heads = f.u32(map + 16);
    // Three nodes: "ab" (3105 & 3 = 1) and "a" chained behind it is not its
    // bucket, so "a" (97 & 3 = 1) shares bucket 1; "c" (99 & 3 = 3).
    auto node = [&](const char* key, std::uint32_t value, std::uint32_t next) {
        const std::uint32_t n = f.bump(12);
        f.put32(n, value);
        f.run(0x523D60, n + 4, {text(key)});
        f.put32(n + 8, next);
        return n;
    };
    const std::uint32_t na = node("a", 0xA, 0);
    const std::uint32_t nab = node("ab", 0xAB, na);
    const std::uint32_t nc = node("c", 0xC, 0);
    f.put32(heads + 4, nab);
    f.put32(heads + 12, nc);
    // With count 0 the key is not even hashed.
    EXPECT_EQ(f.run(0x5254E0, map, {string("a")}).eax, 0u);
    f.put32(map, 3);
    struct Look {
        const char* key;
        std::uint32_t node;
    };
    for (const Look l : {Look{"a", na}, Look{"ab", nab}, Look{"c", nc}, Look{"b", 0}, Look{"e", 0}})
        EXPECT_EQ(f.run(0x5254E0, map, {string(l.key)}).eax, l.node) << l.key;
    const std::uint32_t ka = f.u32(na + 4) - 12, kab = f.u32(nab + 4) - 12, kc = f.u32(nc + 4) - 12;
    // A chain whose last node points back to the first: the look-up of a key
    // it lacks and the clear are refused, the clear before it frees a node.
    f.put32(na + 8, nab);
    frees.clear();
    for (const std::uint32_t routine : {0x5254E0u, 0x5257E0u}) {
        try {
            f.run(routine, map, routine == 0x5254E0 ? std::vector<std::uint32_t>{string("e")} : std::vector<std::uint32_t>{});
            ADD_FAILURE() << std::hex << routine << " walked a chain that meets itself";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_TRUE(frees.empty());
    EXPECT_EQ(f.u32(heads + 4), nab);
    EXPECT_EQ(f.u32(map), 3u);
    f.put32(na + 8, 0);
    frees.clear();
    EXPECT_EQ(f.run(0x5257E0, map, {}).removed, 0u);
    // Each node freed once with its key, in bucket and chain order; the
    // values are not touched.
    EXPECT_EQ(frees, (std::vector<std::uint32_t>{kab, nab, ka, na, kc, nc}));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.u32(heads + 4 * i), 0u);
    EXPECT_EQ(f.u32(map), 0u);
    EXPECT_EQ(f.u32(map + 4), 4u);
    EXPECT_EQ(f.u32(map + 16), heads);
    // 0x525490 releases a node's key.
    const std::uint32_t lone = node("zz", 1, 0);
    const std::uint32_t key = f.u32(lone + 4) - 12;
    frees.clear();
    f.run(0x525490, lone, {});
    EXPECT_EQ(frees, std::vector<std::uint32_t>{key});
}

}  // namespace
}  // namespace velora::test
