// The network library's base layer on network memory: strings, arrays,
// hash maps, the singletons, the logger's channels and the counted
// reference release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "lobby_rig.h"
#include "race_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;
namespace tg = velora::test_support;

struct Library {
    lan::State& s = started();
    lan::N n{context(), s};
    PcRaceMemory& m = s.memory;
    // The fonts the sinks' label texts are measured with.
    Screens screens;
    u32 sink_table = 0;

    // A log sink whose write (slot 1) is a scrolling label's init, which
    // takes five words and removes them as a sink's write does: the channel
    // name's characters become its text (its length kept whole), the three
    // log-site words its x, y and window width, and the message's address its
    // colour. Its layer word lands where the table word stands, so `arm`
    // puts the table back before each message.
    u32 sink() {
        if (sink_table == 0) {
            sink_table = s.heap->alloc(8);
            m.put32(sink_table, 0);
            m.put32(sink_table + 4, 0x4EDAF0);
        }
        const u32 at = s.heap->alloc(kSinkSize);
        arm(at);
        return at;
    }
    void arm(u32 sink) {
        std::memset(m.at(sink, kSinkSize, true), 0, kSinkSize);
        m.put32(sink, sink_table);
    }
    bool heard(u32 sink) const { return m.u32(sink) != sink_table; }
    // The channel name a sink heard ("" when it heard nothing).
    std::string heard_name(u32 sink) const { return heard(sink) ? guest_text(m, sink + 0x24, 100) : ""; }
    static constexpr u32 kSinkSize = 140;

    u32 text(const std::string& t) {
        const u32 at = s.heap->alloc(static_cast<u32>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) m.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    u32 cell() {
        const u32 c = s.heap->alloc(4);
        m.put32(c, 0);
        return c;
    }
    u32 string(const std::string& t) {
        const u32 c = cell();
        n.string_523d60(c, text(t));
        return c;
    }
    static u32 bits(float f) {
        u32 b;
        std::memcpy(&b, &f, 4);
        return b;
    }
};

TEST(LanLibrary, StringsCapacitiesAndTheSharedEmptyString) {
    Library l;
    struct Case {
        std::size_t length;
        u32 capacity;
    };
    for (const Case c : {Case{1, 64}, Case{63, 64}, Case{64, 128}, Case{127, 128}, Case{128, 192}}) {
        const u32 cell = l.cell(), text = l.text(std::string(c.length, 'q'));
        for (const auto& [at, size] : l.s.heap->free_blocks())
            for (u32 b = 0; b < std::min<u32>(size, 256); ++b) l.m.put8(at + b, 0xCC);
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.string_523d60(cell, text);
        const u32 h = l.m.u32(cell);
        // A block from the heap (handed out cleared to its rounding): the
        // count, length and capacity words before the text, the text and
        // its end; and the cell.
        std::vector<std::uint8_t> block(l.s.heap->size_of(h - 12), 0);
        for (u32 k = 0; k < c.length; ++k) block[12 + k] = 'q';
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .bytes(h - 12, block)
                                   .u32(h - 12, 1)
                                   .u32(h - 8, static_cast<u32>(c.length))
                                   .u32(h - 4, c.capacity)
                                   .u32(cell, h)))
            << c.length;
        EXPECT_EQ(l.m.u32(h - 12), 1u) << c.length;
        EXPECT_EQ(l.m.u32(h - 8), c.length);
        EXPECT_EQ(l.m.u32(h - 4), c.capacity) << c.length;
        EXPECT_GE(l.s.heap->size_of(h - 12), c.capacity + 12) << c.length;
        EXPECT_LT(l.s.heap->size_of(h - 12), c.capacity + 12 + 16) << c.length;
        EXPECT_EQ(guest_text(l.m, h, 200), std::string(c.length, 'q'));
    }
    const u32 before = l.m.u32(0x7246A4);
    const u32 empty = l.string("");
    EXPECT_EQ(l.m.u32(empty), 0x7246B0u);
    EXPECT_EQ(l.m.u32(0x7246A4), before + 1);
    // A copy shares the block; the last drop releases it.
    const u32 a = l.string("shared");
    const u32 b = l.cell();
    l.n.string_copy_523cf0(b, a);
    const u32 h = l.m.u32(a);
    EXPECT_EQ(l.m.u32(b), h);
    EXPECT_EQ(l.m.u32(h - 12), 2u);
    EXPECT_EQ(l.n.string_equal_523d00(a, b), 1u);
    EXPECT_EQ(l.n.string_equal_523d00(a, l.string("sharee")), 0u);
    EXPECT_EQ(l.n.string_equal_523d00(a, l.string("shared!")), 0u);
    l.n.string_free_523df0(a);
    EXPECT_NE(l.s.heap->size_of(h - 12), 0u);
    l.n.string_free_523df0(b);
    EXPECT_EQ(l.s.heap->size_of(h - 12), 0u);
}

TEST(LanLibrary, HashAndPowersOfTwo) {
    Library l;
    EXPECT_EQ(l.n.string_hash_5254a0(l.string("ab")), 3105u);
    // The byte 0xE9 counts as -23.
    EXPECT_EQ(l.n.string_hash_5254a0(l.string("\xE9")), static_cast<u32>(-23));
    EXPECT_EQ(l.n.string_hash_5254a0(l.string("a\xE9")), 97u * 31u - 23u);
    struct Case {
        u32 n, p;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 4}, Case{4, 4}, Case{5, 8}, Case{0x80000000u, 0x80000000u},
                         Case{0x80000001u, 0}})
        EXPECT_EQ(l.n.pow2_5253d0(c.n), c.p) << c.n;
}

TEST(LanLibrary, HashMapsAndTheLoadWarning) {
    Library l;
    const u32 map = l.s.heap->alloc(20);
    for (u32 i = 0; i < l.s.heap->size_of(map); ++i) l.m.put8(map + i, 0xA5);  // the whole block
    // The block the buckets will take holds 0xCC until then, so that their
    // clearing shows.
    const u32 to_come = l.s.heap->alloc(32);
    for (u32 i = 0; i < 32; ++i) l.m.put8(to_come + i, 0xCC);
    l.s.heap->free(to_come);
    {
        // The map's five words (no entries, 8 buckets, the load, its
        // threshold of 6, the buckets' block) and the eight cleared buckets.
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.hashmap_5255a0(map, 5, Library::bits(0.75f));
        const u32 buckets = l.m.u32(map + 16);
        EXPECT_EQ(buckets, to_come);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(map, 0)
                                   .u32(map + 4, 8)
                                   .f32(map + 8, 0.75f)
                                   .u32(map + 12, 6)
                                   .u32(map + 16, buckets)
                                   .bytes(buckets, std::vector<std::uint8_t>(32, 0))));
    }
    // A load above the image's limit (1.0 here) is warned about: the root
    // channel's sink hears the warning under the root's name.
    const u32 root = l.m.u32(l.n.logger_523f40() + 4);
    ASSERT_NE(root, 0u);  // made by the start-up's second initialisation
    const std::string root_name = guest_text(l.m, l.m.u32(root), 100);
    const u32 sink = l.sink();
    l.n.ptr_push_534090(root + 28, sink);
    l.n.hashmap_5255a0(map, 4, Library::bits(0.75f));
    EXPECT_FALSE(l.heard(sink));
    // A load at the limit itself is kept.
    l.n.hashmap_5255a0(map, 4, Library::bits(1.0f));
    EXPECT_FALSE(l.heard(sink));
    EXPECT_EQ(l.m.u32(map + 8), Library::bits(1.0f));
    EXPECT_EQ(l.m.u32(map + 12), 4u);
    l.n.hashmap_5255a0(map, 4, Library::bits(1.5f));
    EXPECT_EQ(l.m.u32(map + 4), 4u);
    EXPECT_EQ(l.m.u32(map + 8), Library::bits(0.75f));
    EXPECT_EQ(l.m.u32(map + 12), 3u);
    EXPECT_TRUE(l.heard(sink));
    EXPECT_EQ(l.heard_name(sink), root_name);
    l.arm(sink);
    l.n.hashmap_5255a0(map, 4, Library::bits(0.0f));
    EXPECT_TRUE(l.heard(sink));
    EXPECT_EQ(l.heard_name(sink), root_name);
    l.m.put32(root + 36, 0);
    // Thresholds by the runtime's conversion: a NaN gives the low half of
    // the 64-bit integer indefinite.
    l.n.hashmap(map, 4, Library::bits(std::numeric_limits<float>::quiet_NaN()), 0x5EC4F8);
    EXPECT_EQ(l.m.u32(map + 12), 0u);
    l.n.hashmap(map, 4, Library::bits(0.75f), 0x5EC4F8);
    EXPECT_EQ(l.m.u32(map + 12), 3u);
    l.n.hashmap(map, 4, Library::bits(1.0f), 0x5EC4F8);
    EXPECT_EQ(l.m.u32(map + 8), Library::bits(1.0f));
    EXPECT_EQ(l.m.u32(map + 12), 4u);
    // A node found by its key's text; an empty map finds nothing.
    EXPECT_EQ(l.n.hashmap_find_5254e0(map, l.string("alpha")), 0u);
    const u32 key = l.string("alpha");
    const u32 node = l.s.heap->alloc(12);
    l.m.put32(node, 0x1234);
    l.m.put32(node + 4, l.m.u32(key));
    l.m.put32(node + 8, 0);
    l.m.put32(l.m.u32(map + 16) + 4 * (l.n.string_hash_5254a0(key) & 3), node);
    l.m.put32(map, 1);
    EXPECT_EQ(l.n.hashmap_find_5254e0(map, l.string("alpha")), node);
    EXPECT_EQ(l.n.hashmap_find_5254e0(map, l.string("alphb")), 0u);
}

// An instance's own map rejects a load at or below 0 and one above the
// image's limit (1.0 here), each bound at its equality and its neighbour:
// a rejected load is warned about and becomes 0.75; a kept one stays.
TEST(LanLibrary, InstanceMapsRejectLoadsOutsideTheLimit) {
    Library l;
    const u32 root = l.m.u32(l.n.logger_523f40() + 4);
    ASSERT_NE(root, 0u);
    const u32 sink = l.sink();
    l.n.ptr_push_534090(root + 28, sink);
    struct Case {
        float load;
        bool rejected;
        u32 threshold;  // of 4 buckets
    };
    const Case cases[] = {
        {0.0f, true, 3},
        {-0.0f, true, 3},
        {-0.5f, true, 3},
        {std::numeric_limits<float>::denorm_min(), false, 0},
        {0.5f, false, 2},
        {1.0f, false, 4},
        {std::nextafter(1.0f, 2.0f), true, 3},
        {1.5f, true, 3},
    };
    const u32 map = l.s.heap->alloc(20);
    for (const Case& c : cases) {
        l.arm(sink);
        l.n.hashmap(map, 4, Library::bits(c.load), 0x5EC4F8);
        EXPECT_EQ(l.heard(sink), c.rejected) << c.load;
        EXPECT_EQ(l.m.u32(map + 8), c.rejected ? Library::bits(0.75f) : Library::bits(c.load)) << c.load;
        EXPECT_EQ(l.m.u32(map + 12), c.threshold) << c.load;
        EXPECT_EQ(l.m.u32(map + 4), 4u) << c.load;
    }
    l.m.put32(root + 36, 0);
}

TEST(LanLibrary, ArraysGrowAndSizesStayIn32Bits) {
    Library l;
    const u32 array = l.s.heap->alloc(12);
    for (u32 w = 0; w < 3; ++w) l.m.put32(array + 4 * w, 0);
    const u32 expected[] = {1, 2, 4, 4, 8};
    for (u32 i = 0; i < 5; ++i) {
        const u32 data = l.m.u32(array), capacity = l.m.u32(array + 4);
        // Every free block's first bytes hold 0xCC, so that the block a
        // growth takes shows each byte it is handed and given.
        for (const auto& [at, size] : l.s.heap->free_blocks())
            for (u32 b = 0; b < std::min<u32>(size, 64); ++b) l.m.put8(at + b, 0xCC);
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.ptr_push_534090(array, 100 + i);
        // A push with room: the word and the count. One without: a new
        // block (handed out cleared, the heap's rounding included) holding
        // the old words and the new one, its address and capacity; the old
        // block given back as it is.
        tg::GuestWrites writes;
        const u32 now = l.m.u32(array);
        if (capacity == i) {
            writes.bytes(now, std::vector<std::uint8_t>(l.s.heap->size_of(now), 0));
            for (u32 k = 0; k < i; ++k) writes.u32(now + 4 * k, l.m.u32(data + 4 * k));
            writes.u32(array, now).u32(array + 4, expected[i]);
        }
        writes.u32(now + 4 * i, 100 + i).u32(array + 8, i + 1);
        EXPECT_TRUE(diff.wrote(writes)) << i;
        EXPECT_EQ(l.m.u32(array + 4), expected[i]) << i;
    }
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(l.m.u32(l.m.u32(array) + 4 * i), 100 + i);
    // Strings keep their counts across growth and are released by the clear.
    const u32 names = l.s.heap->alloc(12);
    for (u32 w = 0; w < 3; ++w) l.m.put32(names + 4 * w, 0);
    const u32 one = l.text("one");
    l.n.push_string(names, one);
    l.n.push_string(names, l.text("two"));
    l.n.push_string(names, l.text("three"));
    EXPECT_EQ(l.m.u32(names + 4), 4u);
    const u32 first = l.m.u32(l.m.u32(names));
    EXPECT_EQ(guest_text(l.m, first, 8), "one");
    EXPECT_EQ(l.m.u32(first - 12), 1u);
    l.n.strings_clear_45aaa0(names);
    EXPECT_EQ(l.s.heap->size_of(first - 12), 0u);
    EXPECT_EQ(l.m.u32(names), 0u);
    EXPECT_EQ(l.m.u32(names + 4), 0u);
    EXPECT_EQ(l.m.u32(names + 8), 0u);
    // A capacity whose bytes pass 32 bits is a fault, not a wrap.
    l.m.put32(array + 4, 0x40000000);
    l.m.put32(array + 8, 0);
    EXPECT_THROW(l.n.ptr_grow_567c10(array, 1), std::runtime_error);
    // So is a map of 2^31 buckets.
    EXPECT_THROW(l.n.hashmap(l.s.heap->alloc(20), 0x80000000u, Library::bits(0.75f), 0x5ECA88), std::runtime_error);
}

// With the library's allocation hook cleared every block asked for is 0: a
// growth that needs one is refused before any word moves, and one that
// needs none (an empty array grown by nothing) goes through.
TEST(LanLibrary, AGrowthTheAllocationRefusesWritesNothing) {
    Library l;
    auto array_of = [&](u32 data, u32 capacity, u32 count) {
        const u32 a = l.s.heap->alloc(12);
        l.m.put32(a, data);
        l.m.put32(a + 4, capacity);
        l.m.put32(a + 8, count);
        return a;
    };
    const u32 data = l.s.heap->alloc(8);
    l.m.put32(data, 0x1234ABCD);
    l.m.put32(data + 4, 0x5678EF01);
    const u32 data_size = l.s.heap->size_of(data);
    ASSERT_NE(data_size, 0u);
    const u32 full = array_of(data, 2, 2);
    const u32 empty = array_of(0, 0, 0);
    const u32 hook = l.m.u32(0x85DE8C);
    ASSERT_NE(hook, 0u);
    l.m.put32(0x85DE8C, 0);
    {
        const auto diff = tg::GuestDiff::writable(l.m);
        EXPECT_THROW(l.n.ptr_grow_567c10(full, 1), std::runtime_error);
        EXPECT_THROW(l.n.ptr_grow_567c10(empty, 1), std::runtime_error);
        EXPECT_NO_THROW(l.n.ptr_grow_567c10(empty, 0));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(l.s.heap->size_of(data), data_size) << "the old block is kept";
    // The hook back: the same growths take their blocks.
    l.m.put32(0x85DE8C, hook);
    l.n.ptr_grow_567c10(full, 1);
    const u32 moved = l.m.u32(full);
    EXPECT_NE(moved, 0u);
    EXPECT_EQ(l.m.u32(full + 4), 4u);
    EXPECT_EQ(l.m.u32(moved), 0x1234ABCDu);
    EXPECT_EQ(l.m.u32(moved + 4), 0x5678EF01u);
    l.n.ptr_grow_567c10(empty, 1);
    EXPECT_NE(l.m.u32(empty), 0u);
    EXPECT_EQ(l.m.u32(empty + 4), 1u);
}

// A singleton made anew enrols its exit routine with the registry only
// while the registry is open; a closed one (any bit of its byte +16 set,
// here the top one) takes none.
TEST(LanLibrary, ASingletonEnrolsOnlyWithAnOpenRegistry) {
    for (const bool closed : {false, true}) {
        Library l;
        const u32 registry = l.m.u32(0x85DEB0);
        ASSERT_NE(registry, 0u);
        const u32 before = l.m.u32(registry + 12);
        l.m.put8(registry + 16, closed ? 0x80 : 0);
        l.m.put32(0x85DED0, 0);  // the client word: made anew
        const u32 client = l.n.client_45ac10();
        ASSERT_NE(client, 0u);
        EXPECT_EQ(l.m.u32(0x85DED0), client);
        EXPECT_EQ(l.m.u32(registry + 12), closed ? before : before + 1) << closed;
        if (!closed) {
            EXPECT_EQ(l.m.u32(l.m.u32(registry + 4) + 4 * before), 0x4586F0u);
        }
        l.m.put8(registry + 16, 0);
    }
}

// Singletons made anew while the allocation hook is cleared: the registry
// and the logger are 0, their words stay 0, and nothing is enrolled
// anywhere; with the hook back the next asking makes both and enrols the
// logger's exit routine after the registry's own.
TEST(LanLibrary, NoSingletonWhereTheAllocationRefuses) {
    Library l;
    const u32 hook = l.m.u32(0x85DE8C);
    ASSERT_NE(hook, 0u);
    l.m.put32(0x85DEB0, 0);
    l.m.put32(0x85DEA8, 0);
    l.m.put32(0x85DE8C, 0);
    {
        const auto diff = tg::GuestDiff::writable(l.m);
        EXPECT_EQ(l.n.registry_438c60(), 0u);
        EXPECT_EQ(l.n.logger_523f40(), 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
    l.m.put32(0x85DE8C, hook);
    const u32 logger = l.n.logger_523f40();
    ASSERT_NE(logger, 0u);
    const u32 registry = l.m.u32(0x85DEB0);
    ASSERT_NE(registry, 0u);
    EXPECT_EQ(l.m.u32(0x85DEA8), logger);
    ASSERT_EQ(l.m.u32(registry + 12), 2u);
    EXPECT_EQ(l.m.u32(l.m.u32(registry + 4)), 0x438CF0u);
    EXPECT_EQ(l.m.u32(l.m.u32(registry + 4) + 4), 0x523E60u);
}

// The registry, logger and client singletons as the start-up leaves them.
TEST(LanLibrary, SingletonsAndTheirRegistrations) {
    Library l;
    const u32 registry = l.m.u32(0x85DEB0);
    ASSERT_NE(registry, 0u);
    EXPECT_EQ(l.n.registry_438c60(), registry);
    EXPECT_EQ(l.m.u32(registry), 0x627FFCu);
    std::vector<u32> routines;
    for (u32 i = 0; i < l.m.u32(registry + 12); ++i) routines.push_back(l.m.u32(l.m.u32(registry + 4) + 4 * i));
    // The registry itself first, then the logger (the start-up's second
    // initialisation warns) and the client.
    EXPECT_EQ(routines, (std::vector<u32>{0x438CF0, 0x523E60, 0x4586F0}));
    const u32 client = l.m.u32(0x85DED0);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(l.m.u32(client), 0x5EC878u);
    EXPECT_EQ(l.m.u32(client + 52 + 4), 4u);     // its map
    EXPECT_EQ(l.m.u32(client + 88), 1u);         // one task manager
    const u32 task = l.m.u32(l.m.u32(client + 80));
    EXPECT_EQ(task, client + 92);
    EXPECT_EQ(l.m.u32(task), 0x5ECD44u);
    EXPECT_EQ(l.m.u32(task + 8), 0x5ECD28u);
    EXPECT_EQ(l.m.u8(task + 60), 1u);
    EXPECT_EQ(l.m.u32(task + 64), client + 80);
    // The service list record of the start-up: the invalid address appended
    // and then replaced by the local address, two names pushed.
    EXPECT_EQ(l.m.u32(0x836100 + 24 + 8), 1u);
    EXPECT_EQ(l.m.u32(l.m.u32(0x836100 + 24)), l.m.u32(0x7D6894));
    EXPECT_EQ(l.m.u32(0x836100 + 8 + 8), 2u);
    EXPECT_EQ(l.m.u32(0x836128) & 1, 1u);
}

// A message along the path alpha/beta reaches the root's sinks, then
// alpha's, then beta's; without a child beta it stops after alpha. A
// component of 100 bytes or more is refused. Each sink hears the
// delivering channel's name, the three log-site words and the message.
TEST(LanLibrary, ChannelsCarryAMessageAlongItsPath) {
    Library l;
    auto channel = [&](const std::string& name) {
        const u32 c = l.s.heap->alloc(40);
        l.n.channel_525860(c, l.text(name));
        const u32 sink = l.sink();
        l.n.ptr_push_534090(c + 28, sink);
        return std::pair<u32, u32>{c, sink};
    };
    auto add_child = [&](u32 parent, u32 child) {
        const u32 node = l.s.heap->alloc(12);
        l.m.put32(node, child);
        l.m.put32(node + 4, l.m.u32(child));
        const u32 map = parent + 4;
        const u32 bucket = l.n.string_hash_5254a0(child) & (l.m.u32(map + 4) - 1);
        const u32 slot = l.m.u32(map + 16) + 4 * bucket;
        l.m.put32(node + 8, l.m.u32(slot));
        l.m.put32(slot, node);
        l.m.put32(map, l.m.u32(map) + 1);
    };
    const auto root = channel("root");
    const auto alpha = channel("alpha");
    const auto beta = channel("beta");
    const std::string long_name(99, 'x');
    const auto longest = channel(long_name);
    add_child(root.first, alpha.first);
    add_child(alpha.first, beta.first);
    add_child(root.first, longest.first);
    struct Case {
        std::string path;
        bool root, alpha, beta, longest;
    };
    const Case cases[] = {
        {"alpha/beta", true, true, true, false},
        {"alpha/gamma", true, true, false, false},
        {"alpha", true, true, false, false},
        {"", true, false, false, false},
        {long_name, true, false, false, true},
        {long_name + "y", true, false, false, false},
        {long_name + "y/alpha", true, false, false, false},
    };
    for (const Case& c : cases) {
        for (const auto& ch : {root, alpha, beta, longest}) l.arm(ch.second);
        const u32 message = l.text("message");
        l.n.channel_log_525670(root.first, 1, 2, 3, l.text(c.path), message);
        EXPECT_EQ(l.heard_name(root.second), c.root ? "root" : "") << c.path;
        EXPECT_EQ(l.heard_name(alpha.second), c.alpha ? "alpha" : "") << c.path;
        EXPECT_EQ(l.heard_name(beta.second), c.beta ? "beta" : "") << c.path;
        EXPECT_EQ(l.heard_name(longest.second), c.longest ? long_name : "") << c.path.size();
        if (c.longest) {
            EXPECT_EQ(l.m.u32(longest.second + 0x18), 99u);
        }
        // The site words and the message travel unchanged.
        EXPECT_EQ(l.m.u32(root.second + 4), 1u) << c.path;
        EXPECT_EQ(l.m.u32(root.second + 8), 2u) << c.path;
        EXPECT_EQ(l.m.u32(root.second + 0x14), 3u) << c.path;
        EXPECT_EQ(l.m.u32(root.second + 0x88), message) << c.path;
    }
    // The component's string is held while its sub-channel hears the
    // message: the descent's second string takes a block of its own, and
    // the first block keeps the first component.
    {
        for (const auto& ch : {root, alpha, beta, longest}) l.arm(ch.second);
        const u32 path = l.text("alpha/beta"), message = l.text("message");
        const u32 first = l.s.heap->alloc(76);
        l.s.heap->free(first);
        l.n.channel_log_525670(root.first, 1, 2, 3, path, message);
        EXPECT_EQ(guest_text(l.m, first + 12, 16), "alpha");
        EXPECT_EQ(l.s.heap->size_of(first), 0u);
    }
    // A child named by 100 characters is past the component's buffer: the
    // message stops at the root.
    const auto over = channel(std::string(100, 'z'));
    add_child(root.first, over.first);
    for (const auto& ch : {root, over}) l.arm(ch.second);
    l.n.channel_log_525670(root.first, 1, 2, 3, l.text(std::string(100, 'z')), l.text("message"));
    EXPECT_EQ(l.heard_name(root.second), "root");
    EXPECT_FALSE(l.heard(over.second));
    // A sink's label keeps 99 characters of a longer channel name, and the
    // name's whole length.
    const auto named = channel(std::string(111, 'n'));
    l.arm(named.second);
    l.n.channel_log_525670(named.first, 1, 2, 3, l.text(""), l.text("message"));
    EXPECT_EQ(l.heard_name(named.second), std::string(99, 'n'));
    EXPECT_EQ(l.m.u32(named.second + 0x18), 111u);
    // A path that starts with the slash names no component: the message
    // stops at the root, even where a sub-channel has the empty name.
    const auto unnamed = channel("");
    add_child(root.first, unnamed.first);
    for (const auto& ch : {root, alpha, unnamed}) l.arm(ch.second);
    l.n.channel_log_525670(root.first, 1, 2, 3, l.text("/alpha"), l.text("message"));
    EXPECT_EQ(l.heard_name(root.second), "root");
    EXPECT_FALSE(l.heard(unnamed.second));
    EXPECT_FALSE(l.heard(alpha.second));
    // An entry that names no channel is refused where the message would
    // go down to it, as the translation's read of a channel at 0 is.
    const auto hollow = channel("hollow");
    add_child(root.first, hollow.first);
    for (u32 b = 0; b < l.m.u32(root.first + 8); ++b)
        for (u32 node = l.m.u32(l.m.u32(root.first + 20) + 4 * b); node != 0; node = l.m.u32(node + 8))
            if (l.m.u32(node) == hollow.first) l.m.put32(node, 0);
    l.arm(root.second);
    EXPECT_THROW(l.n.channel_log_525670(root.first, 1, 2, 3, l.text("hollow"), l.text("message")), std::runtime_error);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

TEST(LanLibrary, ReleaseDropsAReferenceAndDeletesAtZero) {
    Library l;
    // The target's first entry is 0x440DF0 too: "deleting" stores 1 at +4.
    const u32 table = l.s.heap->alloc(4);
    l.m.put32(table, 0x440DF0);
    const u32 target = l.s.heap->alloc(8);
    l.m.put32(target, table);
    l.m.put32(target + 4, 2);
    const u32 handle = l.s.heap->alloc(8);
    l.m.put32(handle, 77);
    l.m.put32(handle + 4, target);
    {
        // One reference left, not deleted.
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.release_525f80(handle);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(handle, 0).u32(handle + 4, 0).u32(target + 4, 1)));
    }
    l.m.put32(handle, 78);
    l.m.put32(handle + 4, target);
    l.m.put32(target + 4, 1);
    {
        // The count reaches 0, then the delete with 1 stores 1: the count
        // word ends as it was.
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.release_525f80(handle);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(handle, 0).u32(handle + 4, 0)));
    }
    l.m.put32(handle, 79);
    {
        // No target: only the word is cleared.
        const auto diff = tg::GuestDiff::writable(l.m);
        l.n.release_525f80(handle);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(handle, 0)));
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
