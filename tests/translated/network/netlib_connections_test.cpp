// The connection layer's containers through the fixture: the connection base
// and its counted references, the connection hash map with its constructors,
// erase, clear and destroy, the endpoint registry, and the four list kinds.
// Guest bytes and reference counts before and after, the calls made and the
// bytes removed.
#include <algorithm>

#include "network_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace connection_layer {

constexpr std::uint32_t kDead = 0xDEADBEEF;

// Each table runs over the network set and over the bulk set, which holds
// the same bodies.
class ConnectionLayerTest : public NetworkTest, public ::testing::WithParamInterface<NetSet> {
protected:
    ConnectionLayerTest() : NetworkTest(GetParam()) {}
    void SetUp() override {
        NetworkTest::SetUp();
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(1.0f), bits(4294967296.0f)});
    }
    // A counted object of 0x24 bytes with a word at +0x20 (a key's hash word,
    // or an endpoint's flag) and one at +0x1C (an endpoint's id).
    std::uint32_t keyed(std::uint32_t refs, std::uint32_t hash, std::uint32_t id = 0) {
        const std::uint32_t o = counted(refs);
        const std::uint32_t big = f.bump(0x24);
        f.put32(big, f.u32(o));
        f.put32(big + 4, refs);
        f.put32(big + 0x1C, id);
        f.put32(big + 0x20, hash);
        return big;
    }
    std::uint32_t cell(std::uint32_t value) {
        const std::uint32_t c = f.bump(4);
        f.put32(c, value);
        return c;
    }
    std::uint32_t refs(std::uint32_t o) const { return f.u32(o + 4); }
    std::uint32_t new_map(std::uint32_t capacity = 4) {
        const std::uint32_t m = f.bump(24);
        f.run(0x55C9E0, m, {capacity, bits(0.75f)});
        return m;
    }
    std::uint32_t bucket_head(std::uint32_t map, std::uint32_t b) const { return f.u32(f.u32(map + 16) + 4 * b); }
    void refuse_allocation() {
        f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    }
    void allow_allocation() {
        f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
    }
    bool freed(std::uint32_t block) const { return std::find(frees.begin(), frees.end(), block) != frees.end(); }

    // The map's header after a growth into `heads`: `count` entries over
    // `buckets` buckets and their threshold; the load kept.
    static void grown_header(test_support::GuestWrites& w, std::uint32_t map, std::uint32_t count,
                             std::uint32_t buckets, std::uint32_t threshold, std::uint32_t heads) {
        w.u32(map, count).u32(map + 4, buckets).u32(map + 12, threshold).u32(map + 16, heads);
    }
    // A bucket array: each bucket's first node, 0 for an empty one.
    static void bucket_array(test_support::GuestWrites& w, std::uint32_t heads, const std::vector<std::uint32_t>& first) {
        for (std::uint32_t i = 0; i < first.size(); ++i) w.u32(heads + 4 * i, first[i]);
    }
    // A 12-byte map node: the value, the key, the next node of its bucket.
    static void map_node(test_support::GuestWrites& w, std::uint32_t node, std::uint32_t value, std::uint32_t key,
                         std::uint32_t next) {
        w.u32(node, value).u32(node + 4, key).u32(node + 8, next);
    }};

// ---- Connection base -------------------------------------------------------------

TEST_P(ConnectionLayerTest, ConnectionConstructorsLayTheBase) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        bool with_ref;
        std::uint32_t count;  // the by-value argument's count, the caller's copy included
    };
    for (const Case c : {Case{"default", 0x55AAE0, false, 0}, Case{"empty reference", 0x55AB50, false, 0},
                         Case{"reference of count 3", 0x55AB50, true, 3},
                         Case{"caller's copy only", 0x55AB50, true, 1}}) {
        deleted.clear();
        const std::uint32_t conn = f.bump(0x68);
        // The object and the rest of its block hold a pattern, so that a
        // write past its end shows.
        for (std::uint32_t i = 0; i < TranslatedFixture::block_size(0x68); i += 4) f.put32(conn + i, 0xAAAAAAAA);
        const std::uint32_t o = c.with_ref ? counted(c.count) : 0;
        // The base's words over the pattern: the vtable, the reference at
        // +8 and the statistics record, the words to +0x60 0; the word at
        // +0x64 and the reference's count as they were (one taken for +8,
        // the argument let go).
        test_support::GuestWrites want;
        want.u32(conn, 0x607978).u32(conn + 4, 0).u32(conn + 8, o).u32(conn + 0x0C, 0);
        for (std::uint32_t at = 0x10; at <= 0x60; at += 4)
            want.u32(conn + at, at == 0x30 || at == 0x38 ? 0xFFFFFFFF : at == 0x48 ? 0xBF800000 : 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, conn, c.routine == 0x55AB50 ? std::vector<std::uint32_t>{o}
                                                                     : std::vector<std::uint32_t>{});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.eax, conn) << c.what;
        EXPECT_EQ(r.removed, c.routine == 0x55AB50 ? 4u : 0u) << c.what;
        EXPECT_EQ(f.u32(conn), 0x607978u) << c.what;
        EXPECT_EQ(f.u32(conn + 4), 0u) << c.what;
        EXPECT_EQ(f.u32(conn + 8), o) << c.what;
        EXPECT_EQ(f.u32(conn + 0x0C), 0u) << c.what;
        // One taken for +8, the argument let go.
        if (o != 0) {
            EXPECT_EQ(refs(o), c.count) << c.what;
        }
        EXPECT_TRUE(deleted.empty()) << c.what;
        for (std::uint32_t at = 0x10; at < 0x50; at += 4) {
            const std::uint32_t want = at == 0x30 || at == 0x38 ? 0xFFFFFFFF : at == 0x48 ? 0xBF800000 : 0;
            EXPECT_EQ(f.u32(conn + at), want) << c.what << " +" << std::hex << at;
        }
        for (std::uint32_t at = 0x50; at <= 0x60; at += 4) EXPECT_EQ(f.u32(conn + at), 0u) << c.what;
        EXPECT_EQ(f.u32(conn + 0x64), 0xAAAAAAAAu) << c.what;
    }
}

TEST_P(ConnectionLayerTest, PeerLinkAssignment) {
    const std::uint32_t conn = f.bump(0x68);
    f.run(0x55AAE0, conn, {});
    const std::uint32_t first = counted(1), second = counted(2);
    // An empty member takes the source's reference.
    const std::uint32_t first_cell = cell(first);
    const auto taken = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55A990, conn, {first_cell}).removed, 4u);
    EXPECT_TRUE(taken.wrote(test_support::GuestWrites().u32(conn + 0x0C, first).u32(first + 4, 2)));
    // Its own member as the source changes nothing.
    const auto own = test_support::GuestDiff::writable(f.memory);
    f.run(0x55A990, conn, {conn + 0x0C});
    EXPECT_TRUE(own.wrote(test_support::GuestWrites()));
    // The old reference goes before the new one is taken: at its last it is
    // deleted while the member still names it.
    f.put32(first + 4, 1);
    std::uint32_t member_at_delete = 0;
    f.stand_in(kDeleter, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        deleted.push_back(c.ecx);
        member_at_delete = x.u32(conn + 0x0C);
        return 0u;
    });
    const std::uint32_t second_cell = cell(second);
    const auto replaced = test_support::GuestDiff::writable(f.memory);
    f.run(0x55A990, conn, {second_cell});
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{first});
    EXPECT_EQ(member_at_delete, first);
    EXPECT_TRUE(replaced.wrote(
        test_support::GuestWrites().u32(conn + 0x0C, second).u32(first + 4, 0).u32(second + 4, 3)));
    // An empty source empties the member.
    const std::uint32_t empty_cell = cell(0);
    const auto emptied = test_support::GuestDiff::writable(f.memory);
    f.run(0x55A990, conn, {empty_cell});
    EXPECT_TRUE(emptied.wrote(test_support::GuestWrites().u32(conn + 0x0C, 0).u32(second + 4, 2)));
}

TEST_P(ConnectionLayerTest, ElementAccessCounterAndSocketWrapper) {
    const std::uint32_t array = f.bump(12), data = f.bump(16);
    f.put32(array, data);
    f.put32(array + 4, 4);
    f.put32(array + 8, 3);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x55AED0, array, {2});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an address, nothing written";
    EXPECT_EQ(r.eax, data + 8);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(logs.empty());
    // Past the count: the report, then a fault naming the routine instead of
    // an address past the elements.
    f.put32(array + 8, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(0x55AED0, array, {0});
        ADD_FAILURE() << "an index past the count answered";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("55AED0"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the report alone";
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x5EA364u);
    EXPECT_EQ(logs[0].site[1], 0x607BF0u);
    EXPECT_EQ(logs[0].site[2], 80u);
    EXPECT_EQ(logs[0].site[3], 0x627E10u);
    EXPECT_EQ(logs[0].text, 0x6255D5u);
    EXPECT_EQ(logs[0].format, 0x5EA3E8u);

    const std::uint32_t counter = cell(5);
    f.put32(counter + 4, 0xA5A5A5A5);  // the word after the counter, so a wider write shows
    diff = test_support::GuestDiff::writable(f.memory);
    const auto add = f.run(0x55E300, counter, {0xFFFFFFFF});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(counter, 4)));
    EXPECT_EQ(add.eax, 0xFFFFFFFFu);
    EXPECT_EQ(add.removed, 4u);
    EXPECT_EQ(f.u32(counter), 4u);

    const std::uint32_t wrapper = f.bump(8);
    f.write(wrapper, std::vector<std::uint8_t>(TranslatedFixture::block_size(8), 0x5A));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x565D30, wrapper, {}).eax, wrapper);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(wrapper, 0x60A608).u32(wrapper + 4, 0xFFFFFFFF)));
    EXPECT_EQ(f.u32(wrapper), 0x60A608u);
    EXPECT_EQ(f.u32(wrapper + 4), 0xFFFFFFFFu);
}

// ---- Connection hash map ----------------------------------------------------------

TEST_P(ConnectionLayerTest, ConstructorFamilyAndLoadChecks) {
    struct Copy {
        std::uint32_t routine, place;
    };
    const Copy copies[] = {{0x55C9E0, 0x608308}, {0x566D90, 0x60AB90}, {0x567A10, 0x60AE40}, {0x567B40, 0x60AEC0},
                           {0x569520, 0x60B4F0}, {0x56DC50, 0x60CBD8}, {0x56DD80, 0x60CC98}};
    struct Case {
        std::uint32_t capacity;
        float load;
        std::uint32_t buckets, threshold;
        bool logged;
    };
    const Case cases[] = {{4, 0.75f, 4, 3, false}, {5, 0.75f, 8, 6, false}, {4, 1.5f, 4, 3, true},
                          {4, -1.0f, 4, 3, true}, {4, 1.0f, 4, 4, false}};
    for (const Copy& copy : copies) {
        for (const Case& c : cases) {
            logs.clear();
            const std::uint32_t m = f.bump(20);
            for (std::uint32_t i = 0; i < TranslatedFixture::block_size(20); i += 4) f.put32(m + i, 0x5A5A5A5A);
            // The five words over the pattern (a load out of range taken as
            // 0.75) and the buckets, in the block to come filled first; the
            // sixth word the owner's.
            const std::uint32_t heads = f.heap_next;
            f.fill_block_to_come(heads, 4 * c.buckets);
            test_support::GuestWrites want;
            want.u32(m, 0).u32(m + 4, c.buckets).u32(m + 8, bits(c.logged ? 0.75f : c.load)).u32(m + 12, c.threshold);
            want.u32(m + 16, heads);
            for (std::uint32_t b = 0; b < c.buckets; ++b) want.u32(heads + 4 * b, 0);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(copy.routine, m, {c.capacity, bits(c.load)});
            EXPECT_TRUE(diff.wrote(want)) << std::hex << copy.routine << " " << c.capacity;
            EXPECT_EQ(r.removed, 8u);
            EXPECT_EQ(f.u32(m), 0u);
            EXPECT_EQ(f.u32(m + 4), c.buckets) << std::hex << copy.routine;
            EXPECT_EQ(f.u32(m + 8), bits(c.logged ? 0.75f : c.load));
            EXPECT_EQ(f.u32(m + 12), c.threshold) << std::hex << copy.routine << " " << c.capacity;
            for (std::uint32_t b = 0; b < c.buckets; ++b) EXPECT_EQ(bucket_head(m, b), 0u);
            ASSERT_EQ(logs.size(), c.logged ? 1u : 0u);
            if (c.logged) {
                EXPECT_EQ(logs[0].site[0], 0x5EAE9Cu);
                EXPECT_EQ(logs[0].site[1], copy.place);
                EXPECT_EQ(logs[0].site[2], 476u);
                EXPECT_EQ(logs[0].format, 0x5EAF50u);
            }
        }
    }
}

TEST_P(ConnectionLayerTest, InsertFindAndResize) {
    const std::uint32_t m = new_map();
    // Find on an empty map reads no key (a key cell at guest 0 would fault).
    const std::uint32_t out = cell(0x77);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55CE60, m, {0, out}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty map";
    EXPECT_EQ(f.u32(out), 0x77u);

    std::vector<std::uint32_t> keys, values;
    for (std::uint32_t i = 0; i < 3; ++i) {
        keys.push_back(keyed(1, 0x10 + i));
        values.push_back(counted(1));
        const std::uint32_t key_cell = cell(keys[i]), value_cell = cell(values[i]);
        // A new node (its block filled first) holding the value and the
        // key, each taken once more, at the head of its bucket; the count
        // one more.
        const std::uint32_t node = f.heap_next, bucket = f.u32(m + 16) + 4 * ((0x10 + i) & 3);
        f.fill_block_to_come(node, 12);
        test_support::GuestWrites want;
        want.u32(node, values[i]).u32(node + 4, keys[i]).u32(node + 8, f.u32(bucket)).u32(bucket, node);
        want.u32(m, i + 1).u32(keys[i] + 4, 2).u32(values[i] + 4, 2);
        diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x55D010, m, {key_cell, value_cell});
        EXPECT_TRUE(diff.wrote(want)) << i;
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(refs(keys[i]), 2u);
        EXPECT_EQ(refs(values[i]), 2u);
    }
    EXPECT_EQ(f.u32(m), 3u);
    EXPECT_EQ(f.u32(m + 4), 4u);
    // Another object with a present hash word is the same key.
    const std::uint32_t twin = keyed(1, 0x11), spare = counted(1);
    const std::uint32_t twin_cell = cell(twin), spare_cell = cell(spare);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55D010, m, {twin_cell, spare_cell}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a present key: nothing";
    EXPECT_EQ(f.u32(m), 3u);
    EXPECT_EQ(refs(twin), 1u);
    EXPECT_EQ(refs(spare), 1u);
    // Equal low bits share a bucket: 0x10 and 0x14 in bucket 0 of 4.
    keys.push_back(keyed(1, 0x14));
    values.push_back(counted(1));
    const std::uint32_t grow_key = cell(keys[3]), grow_value = cell(values[3]);
    // The fourth entry passes the threshold 3: 8 buckets (threshold 6) first.
    // The old entries, one to each of buckets 0 to 2, go to the same buckets
    // of 8 in new nodes; the new key 0x14 goes to bucket 4. The new bucket
    // array comes first from the heap, then the three re-inserted nodes in
    // bucket order, then the fourth entry's: all filled first, so every word
    // shows.
    std::vector<std::uint32_t> old_nodes;
    for (std::uint32_t b = 0; b < 3; ++b) old_nodes.push_back(bucket_head(m, b));
    const std::uint32_t old_heads = f.u32(m + 16);
    frees.clear();
    const std::uint32_t grown_heads = f.heap_next, first_node = grown_heads + TranslatedFixture::block_size(32);
    const auto new_node = [&](std::uint32_t j) { return first_node + j * TranslatedFixture::block_size(12); };
    fill_block_to_come(grown_heads, TranslatedFixture::block_size(32) + 4 * TranslatedFixture::block_size(12));
    test_support::GuestWrites grown;
    grown_header(grown, m, 4, 8, 6, grown_heads);
    bucket_array(grown, grown_heads, {new_node(0), new_node(1), new_node(2), 0, new_node(3), 0, 0, 0});
    for (std::uint32_t j = 0; j < 4; ++j) map_node(grown, new_node(j), values[j], keys[j], 0);
    // The old nodes freed as they held: each reference one gives back is
    // one its new node took, so no object goes and no word is emptied (the
    // old entries' counts as they were); the new entry's references taken
    // once.
    grown.u32(keys[3] + 4, 2).u32(values[3] + 4, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55D010, m, {grow_key, grow_value}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(grown)) << "the growing insert";
    old_nodes.push_back(old_heads);
    EXPECT_EQ(frees, old_nodes);  // each old node as it goes, the old bucket array last
    EXPECT_EQ(f.u32(m), 4u);
    EXPECT_EQ(f.u32(m + 4), 8u);
    EXPECT_EQ(f.u32(m + 12), 6u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(refs(keys[i]), 2u) << i;  // re-inserting took one, the old node gave one back
        EXPECT_EQ(refs(values[i]), 2u) << i;
        const std::uint32_t found = cell(0);
        EXPECT_EQ(f.run(0x55CE60, m, {cell(keys[i]), found}).eax & 0xFF, 1u) << i;
        EXPECT_EQ(f.u32(found), values[i]);
        EXPECT_EQ(refs(values[i]), 3u);
        f.put32(values[i] + 4, 2);
    }
    // The old nodes and the old bucket array were freed (above), nothing
    // since.
    EXPECT_EQ(frees.size(), 4u);
    // Found into an occupied output: the old reference is let go first.
    const std::uint32_t old = counted(1);
    const std::uint32_t occupied = cell(old), first_key = cell(keys[0]), value_refs = refs(values[0]);
    // The old reference let go (the test deleter's mark), the value taken
    // once more into the output.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55CE60, m, {first_key, occupied}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(old + 4, 0xDDDD).u32(occupied, values[0]).u32(values[0] + 4, value_refs + 1)));
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{old});
    EXPECT_EQ(f.u32(occupied), values[0]);
    // An output that is the node's own value changes nothing.
    const std::uint32_t node = bucket_head(m, 0x10 & 7);
    ASSERT_EQ(f.u32(node), values[0]);
    const std::uint32_t before = refs(values[0]), own_key = cell(keys[0]);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55CE60, m, {own_key, node}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "its own value: nothing";
    EXPECT_EQ(refs(values[0]), before);
    // An absent key leaves the output alone.
    const std::uint32_t untouched = cell(0x99), absent = cell(keyed(1, 0x33));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55CE60, m, {absent, untouched}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an absent key";
    EXPECT_EQ(f.u32(untouched), 0x99u);
    // A request whose power of two is not above the bucket count changes
    // nothing.
    const std::uint32_t heads = f.u32(m + 16);
    const std::size_t allocations = f.calls_to(kNetAlloc).size();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55D0C0, m, {5}).removed, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no growth";
    EXPECT_EQ(f.u32(m + 4), 8u);
    EXPECT_EQ(f.u32(m + 16), heads);
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations) << "nothing allocated";
}

TEST_P(ConnectionLayerTest, ResizeReversesAChain) {
    const std::uint32_t m = new_map();
    // Three keys of bucket 0 of 4 that stay together in 8 buckets.
    const std::uint32_t a = keyed(1, 0x00), b = keyed(1, 0x08), c = keyed(1, 0x10);
    for (const std::uint32_t key : {a, b, c}) f.run(0x55D010, m, {cell(key), cell(counted(1))});
    const std::uint32_t old_heads = f.u32(m + 16);
    frees.clear();
    std::uint32_t node = bucket_head(m, 0);
    EXPECT_EQ(f.u32(f.u32(node + 4) + 0x20), 0x10u);  // newest first
    const std::uint32_t old_c = node, old_b = f.u32(old_c + 8), old_a = f.u32(old_b + 8);
    // The new bucket array, then a new node for each entry in the old
    // chain's order, each at the head of bucket 0 of 8: the chain comes out
    // reversed. Every block filled first, so every word shows.
    const std::uint32_t heads = f.heap_next, first_node = heads + TranslatedFixture::block_size(32);
    const auto new_node = [&](std::uint32_t j) { return first_node + j * TranslatedFixture::block_size(12); };
    fill_block_to_come(heads, TranslatedFixture::block_size(32) + 3 * TranslatedFixture::block_size(12));
    test_support::GuestWrites w;
    // The count set to 0 and back to 3: as it was.
    w.u32(m + 4, 8).u32(m + 12, 6).u32(m + 16, heads);
    bucket_array(w, heads, {new_node(2), 0, 0, 0, 0, 0, 0, 0});
    map_node(w, new_node(0), f.u32(old_c), c, 0);
    map_node(w, new_node(1), f.u32(old_b), b, new_node(0));
    map_node(w, new_node(2), f.u32(old_a), a, new_node(1));
    // The old nodes freed as they held (each reference given back was
    // taken again by the new node: no count changes).
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55D0C0, m, {8});
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(frees, (std::vector<std::uint32_t>{old_c, old_b, old_a, old_heads}));
    node = bucket_head(m, 0);
    std::vector<std::uint32_t> order;
    for (; node != 0; node = f.u32(node + 8)) order.push_back(f.u32(f.u32(node + 4) + 0x20));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x00, 0x08, 0x10}));
    EXPECT_EQ(f.u32(m), 3u);
}

TEST_P(ConnectionLayerTest, ARefusedAllocationLinksNothing) {
    const std::uint32_t m = new_map();
    for (std::uint32_t i = 0; i < 3; ++i) f.run(0x55D010, m, {cell(keyed(1, i)), cell(counted(1))});
    const std::vector<std::uint8_t> before = f.read(m, 20);
    const std::vector<std::uint8_t> heads = f.read(f.u32(m + 16), 16);
    const std::uint32_t key = keyed(1, 7), value = counted(1);
    refuse_allocation();
    // The fourth insert's resize is refused before the header changes.
    const std::uint32_t key_cell = cell(key), value_cell = cell(value);
    const auto refused_resize = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55D010, m, {key_cell, value_cell}), std::runtime_error);
    EXPECT_TRUE(refused_resize.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.read(m, 20), before);
    EXPECT_EQ(f.read(f.u32(m + 16), 16), heads);
    const auto refused_rehash = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55D0C0, m, {16}), std::runtime_error);
    EXPECT_TRUE(refused_rehash.wrote(test_support::GuestWrites()));
    // A refused node: nothing counted, nothing linked.
    allow_allocation();
    const std::uint32_t m2 = new_map();
    refuse_allocation();
    const auto refused_node = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55D010, m2, {key_cell, value_cell}), std::runtime_error);
    EXPECT_TRUE(refused_node.wrote(test_support::GuestWrites()));
}

TEST_P(ConnectionLayerTest, ACorruptChainFaultsInsteadOfLooping) {
    const std::uint32_t m = new_map();
    f.run(0x55D010, m, {cell(keyed(1, 0)), cell(counted(1))});
    const std::uint32_t node = bucket_head(m, 0);
    f.put32(node + 8, node);  // the chain runs into itself
    // The clear and the growth are refused before they free a node or
    // change the header.
    const std::vector<std::uint8_t> header = f.read(m, 20);
    const struct {
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
    } walks[] = {
        {0x55CE60, {cell(keyed(1, 4)), cell(0x5A5A5A5A)}},
        {0x55D010, {cell(keyed(1, 4)), cell(counted(1))}},
        {0x55D910, {cell(keyed(1, 4))}},
        {0x55D8B0, {}},
        {0x55D0C0, {64}},
    };
    for (const auto& w : walks) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_NE(test_support::thrown<std::runtime_error>([&] { f.run(w.routine, m, w.args); })
                      .find("chain holds more nodes than its count"),
                  std::string::npos)
            << std::hex << w.routine;
        // Refused before any byte is written: no node freed, no key or
        // value taken, no output filled, the header as it was.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << w.routine;
    }
    EXPECT_EQ(f.read(m, 20), header);
    EXPECT_EQ(bucket_head(m, 0), node);
    EXPECT_EQ(f.u32(node + 8), node);
}

TEST_P(ConnectionLayerTest, NodeDestructorsReleaseKeyThenValue) {
    for (const std::uint32_t routine : {0x55CAB0u, 0x567980u}) {
        deleted.clear();
        const std::uint32_t value = counted(1), key = counted(1), node = f.bump(12);
        f.put32(node, value);
        f.put32(node + 4, key);
        f.put32(node + 8, 0xA5A5A5A5);  // the next word, so a wider write shows
        // Both words emptied as their objects go (each count the test
        // deleter's mark); the next word kept.
        const auto both = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(routine, node, {}).removed, 0u);
        EXPECT_TRUE(both.wrote(test_support::GuestWrites().u32(node, 0).u32(node + 4, 0).u32(key + 4, 0xDDDD).u32(value + 4, 0xDDDD)))
            << std::hex << routine;
        EXPECT_EQ(deleted, (std::vector<std::uint32_t>{key, value})) << std::hex << routine;
        // An empty word and a shared object: its count alone.
        const std::uint32_t shared = counted(2);
        f.put32(node, 0);
        f.put32(node + 4, shared);
        const auto one = test_support::GuestDiff::writable(f.memory);
        f.run(routine, node, {});
        EXPECT_TRUE(one.wrote(test_support::GuestWrites().u32(shared + 4, 1))) << std::hex << routine;
        EXPECT_EQ(refs(shared), 1u);
        EXPECT_EQ(f.u32(node + 4), shared);
    }
}

// ---- Erase, clear and destroy -------------------------------------------------------

TEST_P(ConnectionLayerTest, EraseByKey) {
    const std::uint32_t m = new_map();
    // Three keys in bucket 1 of 4, one in bucket 2.
    const std::uint32_t k1 = keyed(1, 0x01), k2 = keyed(1, 0x05), k3 = keyed(1, 0x09), k4 = keyed(1, 0x02);
    std::vector<std::uint32_t> values;
    for (const std::uint32_t key : {k1, k2, k3}) {
        values.push_back(counted(1));
        f.run(0x55D010, m, {cell(key), cell(values.back())});
    }
    ASSERT_EQ(f.u32(m + 4), 4u);
    // Chain: k3, k2, k1. Absent key (same bucket, other word): false.
    const std::uint32_t absent = cell(keyed(1, 0x0D));
    const auto kept = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55D910, m, {absent}).eax & 0xFF, 0u);
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    // The chain's second node, named by another object with its word.
    const std::uint32_t first = bucket_head(m, 1), second = f.u32(first + 8), third = f.u32(second + 8);
    const std::uint32_t named = cell(keyed(1, 0x05));
    const auto erased = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x55D910, m, {named});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(freed(second));
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{}));  // the map's references let go, the test's kept
    EXPECT_TRUE(erased.wrote(test_support::GuestWrites()
                                 .u32(m, 2)
                                 .u32(first + 8, third)
                                 .u32(k2 + 4, 1)
                                 .u32(values[1] + 4, 1)));
    // The head: the bucket word takes its next, the count and the map's
    // references one less.
    const std::uint32_t head_key = cell(k3);
    const auto head = test_support::GuestDiff::writable(f.memory);
    f.run(0x55D910, m, {head_key});
    EXPECT_TRUE(head.wrote(test_support::GuestWrites()
                               .u32(m, 1)
                               .u32(f.u32(m + 16) + 4 * 1, third)
                               .u32(k3 + 4, 1)
                               .u32(values[2] + 4, 1)));
    EXPECT_EQ(bucket_head(m, 1), third);
    // An empty bucket: nothing.
    const std::uint32_t other = cell(k4);
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55D910, m, {other}).eax & 0xFF, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
}

TEST_P(ConnectionLayerTest, ClearFamilyAndDestroy) {
    // An empty map: every bucket visited and left 0.
    std::uint32_t m = new_map();
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55D8B0, m, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty map: nothing";
    EXPECT_EQ(f.u32(m), 0u);
    EXPECT_EQ(f.u32(m + 4), 4u);
    for (const std::uint32_t routine : {0x55D8B0u, 0x567E20u}) {
        m = new_map();
        std::vector<std::uint32_t> objects;
        for (std::uint32_t i = 0; i < 5; ++i) {
            objects.push_back(keyed(0, i));
            objects.push_back(counted(0));
            f.run(0x55D010, m, {cell(objects[2 * i]), cell(objects[2 * i + 1])});
        }
        deleted.clear();
        frees.clear();
        const std::uint32_t heads = f.u32(m + 16), buckets = f.u32(m + 4), threshold = f.u32(m + 12);
        // The count and every bucket emptied; each node's two words emptied
        // as their objects go (the test deleter's mark); the freed nodes
        // keep their next words.
        test_support::GuestWrites want;
        want.u32(m, 0);
        for (std::uint32_t bk = 0; bk < buckets; ++bk) {
            if (bucket_head(m, bk) != 0) want.u32(heads + 4 * bk, 0);
            for (std::uint32_t n = bucket_head(m, bk); n != 0; n = f.u32(n + 8)) want.u32(n, 0).u32(n + 4, 0);
        }
        for (const std::uint32_t o : objects) want.u32(o + 4, 0xDDDD);
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(routine, m, {}).removed, 0u);
        EXPECT_TRUE(diff.wrote(want)) << std::hex << routine;
        EXPECT_EQ(f.u32(m), 0u);
        EXPECT_EQ(f.u32(m + 4), buckets);
        EXPECT_EQ(f.u32(m + 12), threshold);
        EXPECT_EQ(f.u32(m + 16), heads);
        for (std::uint32_t b = 0; b < buckets; ++b) EXPECT_EQ(bucket_head(m, b), 0u);
        EXPECT_EQ(deleted.size(), 10u) << std::hex << routine;
        EXPECT_EQ(frees.size(), 5u);
    }
    // The answer stage's map: 20-byte nodes, next at +0x10, each node's
    // array-and-reference record destroyed by its own destructor (the set's:
    // the reference let go, the storage freed) before the node is freed.
    m = new_map();
    const std::uint32_t a = f.bump(20), b = f.bump(20), a_data = f.bump(8), b_data = f.bump(8);
    const std::uint32_t a_ref = counted(1), b_ref = counted(2);
    f.put32(a, a_data);
    f.put32(a + 0x0C, a_ref);
    f.put32(b, b_data);
    f.put32(b + 0x0C, b_ref);
    f.put32(a + 0x10, b);
    f.put32(f.u32(m + 16) + 8, a);
    f.put32(m, 2);
    frees.clear();
    deleted.clear();
    // Each record's storage word emptied (and its count and capacity words,
    // 0 already), the last reference's word with it; the count and the
    // bucket emptied.
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x5689D0, m, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(a, 0)
                               .u32(a + 0x0C, 0)
                               .u32(a_ref + 4, 0xDDDD)
                               .u32(b, 0)
                               .u32(b_ref + 4, 1)
                               .u32(f.u32(m + 16) + 8, 0)
                               .u32(m, 0)));
    EXPECT_EQ(frees, (std::vector<std::uint32_t>{a_data, a, b_data, b}));
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{a_ref}));
    EXPECT_EQ(f.u32(b_ref + 4), 1u) << "a reference held elsewhere only drops";
    EXPECT_EQ(bucket_head(m, 2), 0u);
    EXPECT_EQ(f.u32(m), 0u);

    // Destroy: cleared, bucket array freed, the trailing reference let go.
    struct Case {
        const char* what;
        std::uint32_t trailing_refs;  // 0: no reference
    };
    for (const Case c : {Case{"no trailing reference", 0}, Case{"held elsewhere", 2}, Case{"the last", 1}}) {
        m = new_map();
        const std::uint32_t key = keyed(1, 3), value = counted(1);
        f.run(0x55D010, m, {cell(key), cell(value)});
        const std::uint32_t trailing = c.trailing_refs != 0 ? counted(c.trailing_refs) : 0;
        f.put32(m + 20, trailing);
        frees.clear();
        deleted.clear();
        const std::uint32_t heads = f.u32(m + 16);
        // The entry's references let go (held elsewhere, their words
        // stay), the count and its bucket emptied; the trailing reference
        // one less, or its word emptied as it goes.
        test_support::GuestWrites want;
        want.u32(m, 0).u32(heads + 4 * 3, 0).u32(key + 4, 1).u32(value + 4, 1);
        if (c.trailing_refs == 2) want.u32(trailing + 4, 1);
        if (c.trailing_refs == 1) want.u32(trailing + 4, 0xDDDD).u32(m + 20, 0);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x55DB00, m, {});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(f.u32(m), 0u) << c.what;
        ASSERT_EQ(frees.size(), 2u) << c.what;
        EXPECT_EQ(frees[1], heads) << c.what;
        if (c.trailing_refs == 2) {
            EXPECT_EQ(refs(trailing), 1u);
            EXPECT_EQ(f.u32(m + 20), trailing);
        }
        if (c.trailing_refs == 1) {
            EXPECT_EQ(deleted, std::vector<std::uint32_t>{trailing});
            EXPECT_EQ(f.u32(m + 20), 0u);
        }
    }
}

// ---- Endpoint registry -----------------------------------------------------------------

class EndpointRegistryTest : public ConnectionLayerTest {
protected:
    std::uint32_t services = 0;
    void SetUp() override {
        ConnectionLayerTest::SetUp();
        f.block(0x85EBA0, 0x10);
        services = f.bump(20);
        const std::uint32_t routines = f.bump(16);
        f.put32(services + 4, routines);
        f.put32(services + 8, 4);
        f.put32(services + 12, 1);
        f.put32(routines, 0x438CF0);
        f.put32(kNetRegistryWord, services);  // the service registry, made already
    }
    std::uint32_t enrolled() const { return f.u32(services + 12); }
    // The registry made in the next block, its map's buckets in the one
    // after (both filled first): no reference, an empty map of four buckets
    // at 0.75, the trailing word 0; the registry word.
    std::uint32_t registry_made(test_support::GuestWrites& want) {
        const std::uint32_t block = f.heap_next, heads = block + TranslatedFixture::block_size(28);
        f.fill_block_to_come(block, 28);
        f.fill_block_to_come(heads, 16);
        want.u32(block, 0).u32(block + 4, 0).u32(block + 8, 4).f32(block + 12, 0.75f).u32(block + 16, 3).u32(block + 20, heads);
        want.u32(block + 0x18, 0);
        for (std::uint32_t i = 0; i < 4; ++i) want.u32(heads + 4 * i, 0);
        want.u32(0x85EBA8, block);
        return block;
    }
    std::uint32_t enrolled(std::uint32_t i) const { return f.u32(f.u32(services + 4) + 4 * i); }
};

TEST_P(EndpointRegistryTest, FirstUseMakesAndEnrolsOnce) {
    const std::size_t allocations = f.calls_to(kNetAlloc).size();
    // The registry made; the shutdown enrolled after the service
    // registry's first routine.
    test_support::GuestWrites want;
    registry_made(want);
    want.u32(f.u32(services + 4) + 4, 0x55DBE0).u32(services + 12, 2);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x55DC10, 0, {});
    EXPECT_TRUE(diff.wrote(want));
    ASSERT_NE(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(0x85EBA8), r.eax);
    const auto made = f.calls_to(kNetAlloc);
    ASSERT_EQ(made.size(), allocations + 2);  // the registry, then its map's buckets
    EXPECT_EQ(made[allocations].args[0], 28u);
    EXPECT_EQ(f.u32(r.eax), 0u);
    EXPECT_EQ(f.u32(r.eax + 4 + 4), 4u);
    EXPECT_EQ(f.u32(r.eax + 4 + 8), bits(0.75f));
    EXPECT_EQ(f.u32(r.eax + 0x18), 0u);
    EXPECT_EQ(enrolled(), 2u);
    EXPECT_EQ(enrolled(1), 0x55DBE0u);
    // Again: the same registry, nothing made or enrolled.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55DC10, 0, {}).eax, r.eax);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "made already";
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations + 2);
    EXPECT_EQ(enrolled(), 2u);
}

TEST_P(EndpointRegistryTest, AFullArrayGrowsAClosedRegistryEnrolsNothing) {
    f.put32(services + 8, 1);  // count = capacity
    // The registry made, then the routine array grown to two in the block
    // after its blocks (its one routine copied, the shutdown after it).
    test_support::GuestWrites want;
    registry_made(want);
    const std::uint32_t grown = f.heap_next + TranslatedFixture::block_size(28) + TranslatedFixture::block_size(16);
    f.fill_block_to_come(grown, 8);
    want.u32(grown, 0x438CF0).u32(grown + 4, 0x55DBE0).u32(services + 4, grown).u32(services + 8, 2).u32(services + 12, 2);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55DC10, 0, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(f.u32(services + 8), 2u);
    EXPECT_EQ(enrolled(), 2u);
    EXPECT_EQ(enrolled(0), 0x438CF0u);
    EXPECT_EQ(enrolled(1), 0x55DBE0u);
    // Closed: the registry is made, no shutdown enrolled.
    f.put32(0x85EBA8, 0);
    f.put8(services + 16, 1);
    test_support::GuestWrites closed;
    registry_made(closed);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(f.run(0x55DC10, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(closed)) << "made, nothing enrolled";
    EXPECT_EQ(enrolled(), 2u);
}

TEST_P(EndpointRegistryTest, ARefusedBlockEnrolsTheShutdownAgain) {
    refuse_allocation();
    // Refused: no registry, the shutdown enrolled all the same.
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55DC10, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(f.u32(services + 4) + 4, 0x55DBE0).u32(services + 12, 2)));
    EXPECT_EQ(f.u32(0x85EBA8), 0u);
    EXPECT_EQ(enrolled(), 2u);
    allow_allocation();
    // Then made, and enrolled again.
    test_support::GuestWrites made;
    registry_made(made);
    made.u32(f.u32(services + 4) + 8, 0x55DBE0).u32(services + 12, 3);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(f.run(0x55DC10, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(made));
    EXPECT_EQ(enrolled(), 3u);
    EXPECT_EQ(enrolled(2), 0x55DBE0u);
}

// Without a service registry (its block refused) the registry is made all
// the same and its shutdown enrolled nowhere: no word written past it.
TEST_P(EndpointRegistryTest, NoServiceRegistryEnrolsNothing) {
    f.put32(kNetRegistryWord, 0);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 20 ? 0u : x.bump(c.args[0]);
    });
    const std::uint32_t routines = f.u32(services + 4);
    // The registry made and nothing else: no service registry word, no
    // shutdown anywhere.
    test_support::GuestWrites want;
    registry_made(want);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x55DC10, 0, {});
    EXPECT_TRUE(diff.wrote(want));
    ASSERT_NE(r.eax, 0u);
    EXPECT_EQ(f.u32(0x85EBA8), r.eax);
    EXPECT_EQ(f.u32(kNetRegistryWord), 0u);
    const auto asked = f.calls_to(kNetAlloc);
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const PcRaceCall& c) { return c.args[0] == 20; }), 1)
        << "the service registry asked for once";
    EXPECT_EQ(enrolled(), 1u);
    EXPECT_EQ(f.u32(services + 4), routines);
    EXPECT_EQ(enrolled(0), 0x438CF0u);
    EXPECT_EQ(f.u32(routines + 4), 0u) << "no shutdown after the registry's own clean-up";
}

TEST_P(EndpointRegistryTest, Shutdown) {
    // With the word 0 nothing happens.
    const std::size_t calls = f.calls.size();
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55DBE0, 0, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no registry";
    EXPECT_EQ(f.calls.size(), calls);
    const std::uint32_t registry = f.run(0x55DC10, 0, {}).eax;
    const std::uint32_t key = keyed(1, 0, 9), link = counted(1), front = counted(1), trailing = counted(1);
    f.run(0x55D010, registry + 4, {cell(key), cell(link)});
    f.put32(key + 4, 1);
    f.put32(link + 4, 1);
    f.put32(registry, front);
    f.put32(registry + 0x18, trailing);
    const std::uint32_t heads = f.u32(registry + 4 + 16);
    frees.clear();
    // The registry word cleared; the map cleared (its count, the entry's
    // bucket and the node's two words as their objects go), its trailing
    // and front references let go (their words emptied); every object the
    // test deleter's mark; the freed blocks keep the rest.
    const std::uint32_t bucket = heads, node = f.u32(bucket);  // the key's hash 0: bucket 0
    test_support::GuestWrites want;
    want.u32(0x85EBA8, 0).u32(registry + 4, 0).u32(bucket, 0).u32(node, 0).u32(node + 4, 0);
    want.u32(registry + 0x18, 0).u32(registry, 0);
    for (const std::uint32_t o : {key, link, trailing, front}) want.u32(o + 4, 0xDDDD);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55DBE0, 0, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(f.u32(0x85EBA8), 0u);
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{key, link, trailing, front}));
    ASSERT_EQ(frees.size(), 3u);  // the node, the buckets, the block
    EXPECT_EQ(frees[1], heads);
    EXPECT_EQ(frees[2], registry);
}

TEST_P(EndpointRegistryTest, AssignmentByValueAndAnswerEntry) {
    struct Case {
        const char* what;
        bool old, same, null;
    };
    for (const Case c : {Case{"into empty", false, false, false}, Case{"replacing", true, false, false},
                         Case{"the same object", true, true, false}, Case{"null", true, false, true}}) {
        deleted.clear();
        const std::uint32_t old = c.old ? counted(1) : 0;
        std::uint32_t object = c.null ? 0 : c.same ? old : counted(1);
        if (c.same) f.put32(old + 4, 2);  // the word's reference and the caller's copy
        const std::uint32_t word = cell(old);
        // The word takes the object (its count as the caller's copy left
        // it: one taken, the by-value argument let go) and lets its old one
        // go (the test deleter's mark); the same object: nothing but the
        // argument's count.
        test_support::GuestWrites want;
        if (object != old) want.u32(word, object);
        if (c.old && !c.same) want.u32(old + 4, 0xDDDD);
        if (c.same) want.u32(old + 4, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x566F40, word, {object}).removed, 4u) << c.what;
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(f.u32(word), object) << c.what;
        if (object != 0) {
            EXPECT_EQ(refs(object), 1u) << c.what;
        }
        EXPECT_EQ(deleted, c.old && !c.same ? std::vector<std::uint32_t>{old} : std::vector<std::uint32_t>{})
            << c.what;
    }
    // The answer entry destructor and its forwarding entry.
    for (const std::uint32_t routine : {0x567C70u, 0x567E80u}) {
        deleted.clear();
        const std::uint32_t entry = f.bump(64), ref = counted(1);
        f.put32(entry, ref);
        f.put32(entry + 0x20, 0x0100007F);
        f.put32(entry + 0x24, 0x1234);
        // The address record marked, the reference let go and its word
        // emptied; the port and the rest stay.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(routine, entry, {}).removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(entry + 0x20, kDead).u32(ref + 4, 0xDDDD).u32(entry, 0)))
            << std::hex << routine;
        EXPECT_EQ(f.u32(entry + 0x20), kDead);
        EXPECT_EQ(f.u32(entry + 0x24), 0x1234u);
        EXPECT_EQ(deleted, std::vector<std::uint32_t>{ref});
        EXPECT_EQ(f.u32(entry), 0u);
    }
    // The handshake entry's forwarding entry continues in the handshake
    // entry's destructor with its object: the target, then the source.
    deleted.clear();
    const std::uint32_t source = counted(1), target = counted(1);
    // The entry's other words filled, so a write beside the two shows.
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(0x0B000040 + i, 0xA5);
    f.put32(0x0B000040 + 4, source);
    f.put32(0x0B000040 + 8, target);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x569F40, 0x0B000040, {});
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{target, source}));
    // Both references at their last: each object deleted (the deleter's
    // mark) and its word emptied; nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x0B000040 + 8, 0)
                               .u32(target + 4, 0xDDDD)
                               .u32(0x0B000040 + 4, 0)
                               .u32(source + 4, 0xDDDD)));
}

// ---- Lists ----------------------------------------------------------------------------------

struct Kind {
    const char* what;
    std::uint32_t insert, erase, remove_first, front;  // 0: none in this layer
    std::uint32_t node, next_at;
};
constexpr Kind kKinds[] = {
    {"reference list", 0x55CF20, 0x562A60, 0x55D980, 0x55CED0, 12, 4},
    {"counter and mark queues' list", 0x55CF20, 0x562A60, 0x562BB0, 0, 12, 4},
    {"tagged reference list", 0, 0x55F010, 0x55F320, 0, 16, 8},
    {"address list", 0x567EF0, 0x567E90, 0x5688E0, 0x567DD0, 16, 8},
    {"key list", 0x569690, 0x569620, 0x569F60, 0x569EF0, 12, 4},
};

class NetlibListsTest : public ConnectionLayerTest {
protected:
    std::uint32_t list() { return f.bump(12); }
    // A value for a kind's node: a counted object, an address record or a key.
    std::uint32_t value_cell(const Kind& k, std::uint32_t i) {
        if (k.insert == 0x567EF0) {
            const std::uint32_t r = f.bump(8);
            f.put32(r, 0x0A000000 + i);
            f.put32(r + 4, 1000 + i);
            return r;
        }
        if (k.insert == 0x569690) return cell(0x4000 + i);
        return cell(counted(1));
    }
    // Appends a node by hand, for the kinds whose insert is not in this layer.
    std::uint32_t append(const Kind& k, std::uint32_t l, std::uint32_t i) {
        if (k.insert != 0) {
            f.run(k.insert, l, {f.u32(l + 4), value_cell(k, i)});
            const std::uint32_t n = f.u32(l + 4);
            if (k.insert == 0x55CF20) f.put32(f.u32(n) + 4, 1);  // the list's reference the only one
            return n;
        }
        const std::uint32_t n = f.bump(k.node), tail = f.u32(l + 4);
        f.put32(n, counted(1));
        f.put32(n + 4, 0x7A60 + i);
        f.put32(n + k.next_at + 4, tail);
        if (tail != 0) f.put32(tail + k.next_at, n); else f.put32(l, n);
        f.put32(l + 4, n);
        f.put32(l + 8, f.u32(l + 8) + 1);
        return n;
    }
    std::vector<std::uint32_t> forward(const Kind& k, std::uint32_t l) const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t n = f.u32(l); n != 0 && v.size() < 10; n = f.u32(n + k.next_at)) v.push_back(n);
        return v;
    }
    std::vector<std::uint32_t> backward(const Kind& k, std::uint32_t l) const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t n = f.u32(l + 4); n != 0 && v.size() < 10; n = f.u32(n + k.next_at + 4)) v.push_back(n);
        std::reverse(v.begin(), v.end());
        return v;
    }
};

TEST_P(NetlibListsTest, InsertAfterAndAppend) {
    for (const Kind& k : kKinds) {
        if (k.insert == 0 || k.remove_first == 0x562BB0) continue;
        const std::uint32_t l = list();
        const std::uint32_t first_value = value_cell(k, 0);
        // A new node (its block filled first) holding the value (a counted
        // one taken once more), linked between `prev` and `next` (0: the
        // list's end) with the list's ends and count as they become.
        const std::uint32_t nx = k.next_at, pv = k.next_at + 4;
        const auto inserted = [&](std::uint32_t value, std::uint32_t prev, std::uint32_t next, std::uint32_t count) {
            const std::uint32_t node = f.heap_next;
            f.fill_block_to_come(node, k.node);
            test_support::GuestWrites w;
            if (k.insert == 0x567EF0)
                w.u32(node, f.u32(value)).u16(node + 4, f.u16(value + 4));
            else if (k.insert == 0x569690)
                w.u32(node, f.u32(value));
            else
                w.u32(node, f.u32(value)).u32(f.u32(value) + 4, refs(f.u32(value)) + 1);
            w.u32(node + nx, next).u32(node + pv, prev);
            w.u32(prev != 0 ? prev + nx : l, node).u32(next != 0 ? next + pv : l + 4, node).u32(l + 8, count);
            return w;
        };
        auto want = inserted(first_value, 0, 0, 1);
        auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.insert, l, {0, first_value});
        EXPECT_TRUE(diff.wrote(want)) << k.what;
        EXPECT_EQ(r.removed, 8u) << k.what;
        const std::uint32_t a = f.u32(l);
        EXPECT_EQ(f.u32(l + 4), a) << k.what;
        EXPECT_EQ(f.u32(l + 8), 1u);
        EXPECT_EQ(f.u32(a + k.next_at), 0u);
        EXPECT_EQ(f.u32(a + k.next_at + 4), 0u);
        if (k.insert == 0x55CF20) {
            EXPECT_EQ(refs(f.u32(first_value)), 2u) << k.what;
        }
        if (k.insert == 0x567EF0) {
            EXPECT_EQ(f.u32(a), 0x0A000000u);
            EXPECT_EQ(f.u16(a + 4), 1000u);
        }
        if (k.insert == 0x569690) {
            EXPECT_EQ(f.u32(a), 0x4000u);
        }
        // Position 0 appends.
        const std::uint32_t second_value = value_cell(k, 1);
        want = inserted(second_value, a, 0, 2);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(k.insert, l, {0, second_value});
        EXPECT_TRUE(diff.wrote(want)) << k.what;
        const std::uint32_t b = f.u32(l + 4);
        EXPECT_EQ(f.u32(a + k.next_at), b) << k.what;
        EXPECT_EQ(f.u32(b + k.next_at + 4), a);
        // After the first node: in the middle.
        const std::uint32_t third_value = value_cell(k, 2);
        want = inserted(third_value, a, b, 3);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(k.insert, l, {a, third_value});
        EXPECT_TRUE(diff.wrote(want)) << k.what;
        const std::uint32_t m = f.u32(a + k.next_at);
        EXPECT_EQ(forward(k, l), (std::vector<std::uint32_t>{a, m, b})) << k.what;
        EXPECT_EQ(backward(k, l), (std::vector<std::uint32_t>{a, m, b})) << k.what;
        EXPECT_EQ(f.u32(l + 8), 3u);
        EXPECT_TRUE(logs.empty());
        // After a node with no successor that is not the tail: reported, and
        // the new node becomes the tail.
        const std::uint32_t stray = f.bump(k.node), stray_value = value_cell(k, 3);
        want = inserted(stray_value, stray, 0, 4);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(k.insert, l, {stray, stray_value});
        EXPECT_TRUE(diff.wrote(want)) << k.what << ": after the stray node, the new tail";
        ASSERT_EQ(logs.size(), 1u) << k.what;
        EXPECT_EQ(logs[0].site[0], 0x608230u);
        EXPECT_EQ(logs[0].site[1], k.insert == 0x55CF20 ? 0x608578u : k.insert == 0x567EF0 ? 0x60AFA8u : 0x60B588u);
        EXPECT_EQ(logs[0].site[2], 363u);
        EXPECT_EQ(logs[0].format, 0x608608u);
        EXPECT_EQ(f.u32(l + 4), f.u32(stray + k.next_at));
        logs.clear();
    }
    // An empty counted reference is stored as 0 and counts nothing.
    const std::uint32_t l = list();
    f.run(0x55CF20, l, {0, cell(0)});
    EXPECT_EQ(f.u32(f.u32(l)), 0u);
}

TEST_P(NetlibListsTest, EraseAtAnIterator) {
    for (const Kind& k : kKinds) {
        if (k.remove_first == 0x562BB0) continue;
        // The only node.
        std::uint32_t l = list();
        const std::uint32_t only = append(k, l, 0);
        const std::uint32_t only_value = f.u32(only);
        std::uint32_t it = cell(only);
        frees.clear();
        deleted.clear();
        // The node's value destroyed: a counted one let go (its word
        // emptied, the test deleter's mark), an address record marked, a
        // key left as it is.
        const auto destroyed = [&](test_support::GuestWrites& w, std::uint32_t node) {
            if (k.insert == 0x567EF0)
                w.u32(node, kDead);
            else if (k.insert != 0x569690)
                w.u32(node, 0).u32(f.u32(node) + 4, 0xDDDD);
        };
        // The list emptied, the iterator at the end.
        test_support::GuestWrites emptied;
        emptied.u32(l, 0).u32(l + 4, 0).u32(l + 8, 0).u32(it, 0);
        destroyed(emptied, only);
        auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.erase, l, {it});
        EXPECT_TRUE(diff.wrote(emptied)) << k.what;
        EXPECT_EQ(r.removed, 4u) << k.what;
        EXPECT_EQ(r.eax, 0u) << k.what;  // the new count
        EXPECT_EQ(f.u32(l), 0u);
        EXPECT_EQ(f.u32(l + 4), 0u);
        EXPECT_EQ(f.u32(l + 8), 0u);
        EXPECT_EQ(f.u32(it), 0u);
        EXPECT_EQ(frees, std::vector<std::uint32_t>{only}) << k.what;
        if (k.next_at == 8 && k.insert == 0x567EF0) {
            EXPECT_EQ(f.u32(only), kDead);
        }
        if (k.insert != 0x567EF0 && k.insert != 0x569690) {
            EXPECT_EQ(deleted, std::vector<std::uint32_t>{only_value}) << k.what;  // its last reference
        }
        // Head, middle and tail of three.
        for (std::uint32_t which = 0; which < 3; ++which) {
            l = list();
            std::vector<std::uint32_t> n;
            for (std::uint32_t i = 0; i < 3; ++i) n.push_back(append(k, l, i));
            it = cell(n[which]);
            // The neighbours (or the list's ends) linked past the node, the
            // count 2, the iterator on the next node, the value destroyed.
            test_support::GuestWrites unlinked;
            const std::uint32_t next = k.next_at, prev = k.next_at + 4;
            if (which == 0) unlinked.u32(l, n[1]).u32(n[1] + prev, 0);
            if (which == 1) unlinked.u32(n[0] + next, n[2]).u32(n[2] + prev, n[0]);
            if (which == 2) unlinked.u32(l + 4, n[1]).u32(n[1] + next, 0);
            unlinked.u32(l + 8, 2).u32(it, which == 2 ? 0 : n[which + 1]);
            destroyed(unlinked, n[which]);
            diff = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(f.run(k.erase, l, {it}).eax, 2u) << k.what;
            EXPECT_TRUE(diff.wrote(unlinked)) << k.what << " " << which;
            std::vector<std::uint32_t> rest = n;
            rest.erase(rest.begin() + which);
            EXPECT_EQ(forward(k, l), rest) << k.what << " " << which;
            EXPECT_EQ(backward(k, l), rest) << k.what << " " << which;
            EXPECT_EQ(f.u32(it), which == 2 ? 0u : n[which + 1]);
            EXPECT_EQ(f.u32(rest.front() + k.next_at + 4), 0u);
            EXPECT_EQ(f.u32(rest.back() + k.next_at), 0u);
        }
        // Repeated erase at one iterator walks to the end.
        l = list();
        std::vector<std::uint32_t> n;
        for (std::uint32_t i = 0; i < 3; ++i) n.push_back(append(k, l, i));
        it = cell(n[1]);
        f.run(k.erase, l, {it});
        f.run(k.erase, l, {it});
        EXPECT_EQ(forward(k, l), std::vector<std::uint32_t>{n[0]});
        // An empty iterator changes nothing.
        diff = test_support::GuestDiff::writable(f.memory);
        const auto none = f.run(k.erase, l, {it});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << k.what;
        EXPECT_EQ(none.eax, k.erase == 0x569620 ? 0u : it) << k.what;
        EXPECT_EQ(f.u32(l + 8), 1u);
    }
}

TEST_P(NetlibListsTest, RemoveFirstAndFronts) {
    const std::uint32_t places[] = {0x6086D0, 0x609BD8, 0x608D70, 0x60B2E8, 0x60B75C};
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& k = kKinds[i];
        std::uint32_t l = list();
        std::vector<std::uint32_t> n;
        for (std::uint32_t j = 0; j < 2; ++j) n.push_back(append(k, l, j));
        // The head past the first node, the second's previous word cleared,
        // the count 1, the first node's value destroyed (a counted one let
        // go, its word emptied; an address record marked; a key kept).
        test_support::GuestWrites want;
        want.u32(l, n[1]).u32(n[1] + k.next_at + 4, 0).u32(l + 8, 1);
        if (k.insert == 0x567EF0)
            want.u32(n[0], kDead);
        else if (k.insert != 0x569690)
            want.u32(n[0], 0).u32(f.u32(n[0]) + 4, 0xDDDD);
        auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.remove_first, l, {});
        EXPECT_TRUE(diff.wrote(want)) << k.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(forward(k, l), std::vector<std::uint32_t>{n[1]}) << k.what;
        EXPECT_EQ(f.u32(n[1] + k.next_at + 4), 0u) << k.what;
        EXPECT_TRUE(logs.empty());
        // Empty: one report at line 20, nothing changed.
        l = list();
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(k.remove_first, l, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << k.what << ": empty, the report alone";
        ASSERT_EQ(logs.size(), 1u) << k.what;
        EXPECT_EQ(logs[0].site[0], 0x6084B0u);
        EXPECT_EQ(logs[0].site[1], places[i]);
        EXPECT_EQ(logs[0].site[2], 20u);
        EXPECT_EQ(logs[0].site[3], 0x627E10u);
        EXPECT_EQ(logs[0].text, 0x6255D5u);
        EXPECT_EQ(logs[0].format, 0x608720u);
        EXPECT_EQ(f.read(l, 12), std::vector<std::uint8_t>(12, 0));
        logs.clear();
    }
    struct Front {
        std::uint32_t front, first, front_place, first_place;
    };
    for (const Front c : {Front{0x55CED0, 0x55C990, 0x6084D8, 0x608258}, Front{0x567DD0, 0x567870, 0x60AF68, 0x60AD80},
                          Front{0x569EF0, 0x569300, 0x60B720, 0x60B4A8}}) {
        const std::uint32_t l = list();
        const std::uint32_t node = f.bump(16);
        f.put32(l, node);
        f.put32(l + 4, node);
        f.put32(l + 8, 1);
        // The accessors answer and write nothing, the empty list's reports
        // included.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(c.front, l, {}).eax, node);
        EXPECT_EQ(f.run(c.first, l, {}).eax, node);
        EXPECT_TRUE(logs.empty());
        // Empty: line 27, then the first node's line 55; the answer 0.
        const std::uint32_t empty = list();
        const auto reported = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(c.front, empty, {}).eax, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()) && reported.wrote(test_support::GuestWrites())) << std::hex << c.front;
        ASSERT_EQ(logs.size(), 2u) << std::hex << c.front;
        EXPECT_EQ(logs[0].site[1], c.front_place);
        EXPECT_EQ(logs[0].site[2], 27u);
        EXPECT_EQ(logs[0].format, 0x608548u);
        EXPECT_EQ(logs[1].site[0], 0x608230u);
        EXPECT_EQ(logs[1].site[1], c.first_place);
        EXPECT_EQ(logs[1].site[2], 55u);
        EXPECT_EQ(logs[1].format, 0x6082D0u);
        logs.clear();
    }
}

TEST_P(NetlibListsTest, ClearsAndRefusedNodes) {
    // The reference list's clear lets every reference go once.
    std::uint32_t l = list();
    std::vector<std::uint32_t> objects;
    for (std::uint32_t i = 0; i < 3; ++i) {
        objects.push_back(counted(i == 1 ? 2 : 0));
        f.run(0x55CF20, l, {f.u32(l + 4), cell(objects.back())});
    }
    // A chain whose last node points back to the first: refused at the
    // list's count before a reference goes or a node is freed.
    const std::uint32_t first = f.u32(l), last = f.u32(l + 4);
    f.put32(last + 4, first);
    deleted.clear();
    frees.clear();
    const auto refused_clear = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55D1B0, l, {}), std::runtime_error);
    EXPECT_TRUE(frees.empty());
    EXPECT_TRUE(refused_clear.wrote(test_support::GuestWrites()));
    f.put32(last + 4, 0);
    deleted.clear();
    frees.clear();
    // The header emptied; each node's reference dropped: at its last the
    // object deleted (the deleter's mark) and the node's word emptied,
    // otherwise one count less; the nodes freed (a free writes nothing).
    test_support::GuestWrites cleared;
    cleared.u32(l, 0).u32(l + 4, 0).u32(l + 8, 0);
    for (std::uint32_t node = first, i = 0; node != 0; node = f.u32(node + 4), ++i) {
        if (refs(objects[i]) == 1)
            cleared.u32(node, 0).u32(objects[i] + 4, 0xDDDD);
        else
            cleared.u32(objects[i] + 4, refs(objects[i]) - 1);
    }
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55D1B0, l, {});
    EXPECT_TRUE(diff.wrote(cleared));
    // The set's own release ran once per node: one reference off each, the
    // two at their last deleted (the test deleter marks the count word).
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(refs(objects[i]), i == 1 ? 2u : 0xDDDDu) << i;
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{objects[0], objects[2]}));
    EXPECT_EQ(refs(objects[1]), 2u);
    EXPECT_EQ(frees.size(), 3u);
    EXPECT_EQ(f.read(l, 12), std::vector<std::uint8_t>(12, 0));
    // The address list's clear marks both records.
    l = list();
    const Kind& address = kKinds[3];
    const std::uint32_t a = append(address, l, 0), b = append(address, l, 1);
    f.put32(f.u32(l + 4) + 8, f.u32(l));
    frees.clear();
    const auto refused_marks = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x568540, l, {}), std::runtime_error);
    EXPECT_TRUE(frees.empty());
    EXPECT_TRUE(refused_marks.wrote(test_support::GuestWrites()));
    f.put32(f.u32(l + 4) + 8, 0);
    // Both records' addresses marked (their ports left), the header
    // emptied; the nodes freed.
    const auto marked = test_support::GuestDiff::writable(f.memory);
    f.run(0x568540, l, {});
    EXPECT_TRUE(marked.wrote(test_support::GuestWrites().u32(a, kDead).u32(b, kDead).u32(l, 0).u32(l + 4, 0).u32(l + 8, 0)));
    EXPECT_EQ(f.u32(a), kDead);
    EXPECT_EQ(f.u32(b), kDead);
    EXPECT_EQ(frees, (std::vector<std::uint32_t>{a, b}));
    EXPECT_EQ(f.read(l, 12), std::vector<std::uint8_t>(12, 0));
    // Clear of an empty list only zeroes the header.
    for (const std::uint32_t routine : {0x568540u, 0x55D1B0u}) {
        f.put32(l + 4, 0x1234);
        f.put32(l + 8, 0);
        const auto emptied = test_support::GuestDiff::writable(f.memory);
        f.run(routine, l, {});
        EXPECT_TRUE(emptied.wrote(test_support::GuestWrites().u32(l + 4, 0))) << std::hex << routine;
        EXPECT_EQ(f.u32(l), 0u) << std::hex << routine;
    }
    // A refused node links nothing.
    const std::uint32_t object = counted(1);
    refuse_allocation();
    for (const std::uint32_t routine : {0x55CF20u, 0x567EF0u, 0x569690u}) {
        l = list();
        const std::uint32_t object_cell = cell(object);
        const auto refused_node = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(routine, l, {0, object_cell}), std::runtime_error) << std::hex << routine;
        EXPECT_TRUE(refused_node.wrote(test_support::GuestWrites())) << std::hex << routine;
    }
    // A list whose count is short of its nodes faults instead of running on.
    allow_allocation();
    l = list();
    for (std::uint32_t i = 0; i < 3; ++i) f.run(0x569690, l, {f.u32(l + 4), cell(0)});
    f.put32(f.u32(l + 4) + 4, f.u32(l));  // the tail's next back to the head
    const auto looped = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55D1B0, l, {}), std::runtime_error);
    EXPECT_TRUE(looped.wrote(test_support::GuestWrites())) << "refused before a node goes";
}

// ---- Session map ------------------------------------------------------------------------------

TEST_P(NetlibListsTest, SessionMapLookupAndRemoval) {
    // One bucket, so that every key shares the chain.
    const std::uint32_t m = f.bump(20), heads = f.bump(4);
    f.put32(m + 4, 1);
    f.put32(m + 16, heads);
    // Lookup in an empty map hashes nothing (a key at guest 0 would fault)
    // and writes nothing.
    const auto quiet = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5678C0, m, {0}).eax, 0u);
    EXPECT_TRUE(quiet.wrote(test_support::GuestWrites()));
    auto node = [&](std::uint32_t address, std::uint16_t port, std::uint32_t value) {
        const std::uint32_t n = f.bump(16);
        f.put32(n, value);
        f.put32(n + 4, address);
        f.put32(n + 8, port);
        f.put32(n + 12, f.u32(heads));
        f.put32(heads, n);
        f.put32(m, f.u32(m) + 1);
        return n;
    };
    const std::uint32_t c = node(0x0A000001, 7000, 0x111), b = node(0x0A000001, 7001, 0x222),
                        a = node(0x0A000002, 7000, 0x333);
    auto key = [&](std::uint32_t address, std::uint16_t port) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, address);
        f.put32(r + 4, port);
        return r;
    };
    // Keys that differ only in their port are different keys. The lookups
    // and a removal that finds nothing write nothing.
    const std::uint32_t k7000 = key(0x0A000001, 7000), k7001 = key(0x0A000001, 7001), k7002 = key(0x0A000001, 7002),
                        absent = key(0x0A000003, 7000);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5678C0, m, {k7000}).eax, c);
    EXPECT_EQ(f.run(0x5678C0, m, {k7001}).eax, b);
    EXPECT_EQ(f.run(0x5678C0, m, {k7002}).eax, 0u);
    EXPECT_EQ(f.run(0x5683D0, m, {absent}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // Removing the head with its own key as the argument: the key is marked
    // before the node is freed, the value left alone.
    frees.clear();
    // The head past it, the count one less, its key marked.
    diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x5683D0, m, {a + 4});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(heads, b).u32(m, 2).u32(a + 4, kDead)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(heads), b);
    EXPECT_EQ(f.u32(a + 4), kDead);
    EXPECT_EQ(f.u32(a), 0x333u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{a});
    EXPECT_EQ(f.u32(m), 2u);
    EXPECT_EQ(f.run(0x5678C0, m, {key(0x0A000001, 7000)}).eax, c);
    EXPECT_EQ(f.run(0x5678C0, m, {key(0x0A000001, 7001)}).eax, b);
    // A real map's buckets: the key's hash picks the chain.
    const std::uint32_t m4 = new_map();
    const std::uint32_t k1 = key(0x0A000001, 7000);
    const std::uint32_t h = f.run(0x525050, k1, {}).eax;
    const std::uint32_t n = f.bump(16);
    f.put32(n, 0x444);
    f.put32(n + 4, 0x0A000001);
    f.put32(n + 8, 7000);
    f.put32(f.u32(m4 + 16) + 4 * (h & 3), n);
    f.put32(m4, 1);
    EXPECT_EQ(f.run(0x5678C0, m4, {k1}).eax, n);
    // Its bucket emptied, the count 0, the node's key marked; the argument
    // key, a copy, as it was.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5683D0, m4, {k1}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(f.u32(m4 + 16) + 4 * (h & 3), 0).u32(m4, 0).u32(n + 4, kDead)));
    EXPECT_EQ(f.u32(m4), 0u);
}

TEST_P(NetlibListsTest, SessionAndRegistryWalksFaultOnACorruptChain) {
    // A one-bucket map of one node whose chain runs into itself.
    auto looped = [&](std::uint32_t next_at) {
        const std::uint32_t m = f.bump(20), heads = f.bump(4), node = f.bump(16);
        f.put32(m, 1);
        f.put32(m + 4, 1);
        f.put32(m + 16, heads);
        f.put32(heads, node);
        f.put32(node + next_at, node);
        return std::pair{m, node};
    };
    // Each walk refused before it writes a byte (no node freed or
    // unlinked, no count changed, no output filled).
    const auto refused = [&](std::uint32_t routine, std::uint32_t map, const std::vector<std::uint32_t>& args) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(routine, map, args), std::runtime_error) << std::hex << routine;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
    };
    const std::uint32_t key = f.bump(8);
    f.put32(key, 0x0A000009);
    auto [sessions, session_node] = looped(12);
    f.put32(session_node + 4, 0x0A000001);
    refused(0x5678C0, sessions, {key});
    refused(0x5683D0, sessions, {key});
    // Removal in an empty map hashes the key and finds nothing.
    f.put32(sessions, 0);
    f.put32(f.u32(sessions + 16), 0);
    const auto empty = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5683D0, sessions, {key}).eax & 0xFF, 0u);
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites()));
    // The registry's removal by endpoint and its walk by address (its
    // output cell filled, so a write of it would show).
    auto [endpoints, endpoint_node] = looped(8);
    f.put32(endpoint_node, keyed(1, 0));
    f.put32(endpoint_node + 4, keyed(1, 0, 4));
    refused(0x567330, endpoints, {cell(keyed(1, 0, 8))});
    const std::uint32_t registry = endpoints - 4;
    refused(0x567060, registry, {key, cell(0x5A5A5A5A)});
}

// ---- Reference copy, peer link lookup and the link's endpoint ---------------------

TEST_P(NetlibListsTest, ReferenceCopy) {
    struct Case {
        const char* what;
        bool src, dst, same;
        std::uint8_t result;
    };
    for (const Case c : {Case{"set into empty", true, false, false, 1}, Case{"onto itself", true, false, true, 1},
                         Case{"empty over an object", false, true, false, 0},
                         Case{"set over an object", true, true, false, 1}}) {
        deleted.clear();
        const std::uint32_t o = c.src ? counted(1) : 0, old = c.dst ? counted(1) : 0;
        const std::uint32_t src = cell(o), dst = c.same ? src : cell(old);
        // The destination takes the source's object (one more count) and
        // lets its own go (the test deleter's mark); onto itself nothing.
        test_support::GuestWrites want;
        if (!c.same) {
            if (o != old) want.u32(dst, o);
            if (o != 0) want.u32(o + 4, 2);
            if (old != 0) want.u32(old + 4, 0xDDDD);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x566F00, src, {dst});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.what;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(dst), o) << c.what;
        if (o != 0) {
            EXPECT_EQ(refs(o), c.same ? 1u : 2u) << c.what;
        }
        EXPECT_EQ(deleted, old != 0 ? std::vector<std::uint32_t>{old} : std::vector<std::uint32_t>{}) << c.what;
    }
}

TEST_P(NetlibListsTest, PeerLinkByAddressWalksTheWholeRegistry) {
    const std::uint32_t registry = f.bump(28);
    f.run(0x566D90, registry + 4, {4, bits(0.75f)});
    // Links keyed by endpoints of ids 2, 6 (bucket 2) and 1 (bucket 1).
    auto link = [&](std::uint32_t address, std::uint16_t port) {
        const std::uint32_t l = keyed(1, 0);
        f.put32(l + 0x0C, address);
        f.put32(l + 0x10, port);
        return l;
    };
    const std::uint32_t l2 = link(0x0A000005, 9), l6 = link(0x0A000005, 9), l1 = link(0x0A000007, 9);
    for (const auto& [id, l] : {std::pair{2u, l2}, std::pair{6u, l6}, std::pair{1u, l1}}) {
        const std::uint32_t endpoint = keyed(1, 0, id);
        const std::uint32_t node = f.bump(12);
        f.put32(node, l);
        f.put32(node + 4, endpoint);
        const std::uint32_t head = f.u32(registry + 4 + 16) + 4 * (id & 3);
        f.put32(node + 8, f.u32(head));
        f.put32(head, node);
        f.put32(registry + 4, f.u32(registry + 4) + 1);
    }
    auto address = [&](std::uint32_t a, std::uint16_t p) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, a);
        f.put32(r + 4, p);
        return r;
    };
    // Bucket 1 comes before bucket 2; in bucket 2, 6 was put last and heads it.
    std::uint32_t out = cell(0);
    std::uint32_t wanted = address(0x0A000007, 9);
    // A link found: the out word takes it with a reference of its own.
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x567060, registry, {wanted, out});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, l1).u32(l1 + 4, 2)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u32(out), l1);
    EXPECT_EQ(refs(l1), 2u);
    out = cell(0);
    wanted = address(0x0A000005, 9);
    const std::uint32_t l6_refs = refs(l6);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567060, registry, {wanted, out}).eax & 0xFF, 1u);
    // The first of bucket 2's chain (6, put last) taken once more.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, l6).u32(l6 + 4, l6_refs + 1)));
    EXPECT_EQ(f.u32(out), l6);
    out = cell(0x55);
    wanted = address(0x0A000005, 10);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567060, registry, {wanted, out}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "none found: the out word as it was";
    EXPECT_EQ(f.u32(out), 0x55u);
    // An empty map reads no bucket.
    const std::uint32_t empty = f.bump(28);
    f.put32(empty + 4 + 16, 0);
    wanted = address(1, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567060, empty, {wanted, out}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty map: the out word as it was";
}

TEST_P(NetlibListsTest, LinkEndpointAndValue) {
    auto peer_link = [&](std::uint32_t endpoint) {
        const std::uint32_t l = keyed(1, 0);
        f.put32(l + 0x14, endpoint);
        f.put32(l + 0x18, 0x11112222);
        f.put32(l + 0x1C, 0x33334444);
        return l;
    };
    // A link with an endpoint: dst takes it, the value is copied.
    const std::uint32_t endpoint = counted(1), l = peer_link(endpoint);
    const std::uint32_t old = counted(1);
    std::uint32_t dst = cell(old), value = f.bump(8);
    const std::uint32_t link_cell = cell(l);
    // dst takes the endpoint (one more count) and lets its own go; the
    // link's value copied.
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x566E60, 0, {link_cell, dst, value});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(dst, endpoint)
                               .u32(endpoint + 4, 2)
                               .u32(old + 4, 0xDDDD)
                               .u32(value, 0x11112222)
                               .u32(value + 4, 0x33334444)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(f.u32(dst), endpoint);
    EXPECT_EQ(refs(endpoint), 2u);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{old});
    EXPECT_EQ(f.u32(value), 0x11112222u);
    EXPECT_EQ(f.u32(value + 4), 0x33334444u);
    EXPECT_TRUE(logs.empty());
    // dst that is the link's own endpoint word changes no count.
    const std::uint32_t again = cell(l);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x566E60, 0, {again, l + 0x14, value});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "its own word, the value as it was";
    EXPECT_EQ(refs(endpoint), 2u);
    // A link without an endpoint: dst emptied, the value still copied, line 66.
    const std::uint32_t bare = peer_link(0);
    const std::uint32_t held = counted(2);
    dst = cell(held);
    value = f.bump(8);
    const std::uint32_t bare_cell = cell(bare);
    // dst emptied (its object's count one less), the value copied.
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x566E60, 0, {bare_cell, dst, value});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(dst, 0)
                               .u32(held + 4, 1)
                               .u32(value, 0x11112222)
                               .u32(value + 4, 0x33334444)));
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(dst), 0u);
    EXPECT_EQ(f.u32(value), 0x11112222u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x60AC5Cu);
    EXPECT_EQ(logs[0].site[1], 0x60AC70u);
    EXPECT_EQ(logs[0].site[2], 66u);
    EXPECT_EQ(logs[0].site[3], 0x5EA554u);
    EXPECT_EQ(logs[0].text, 0x60AD18u);
    EXPECT_EQ(logs[0].format, 0x60AD2Cu);
    // An empty link reference: dst left empty, the value as it was, nothing
    // read below guest 0x20.
    logs.clear();
    dst = cell(0);
    value = f.bump(8);
    f.put32(value, 0xABCD);
    const std::uint32_t empty_cell = cell(0);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x566E60, 0, {empty_cell, dst, value});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty link: nothing";
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(dst), 0u);
    EXPECT_EQ(f.u32(value), 0xABCDu);
    EXPECT_EQ(logs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sets, ConnectionLayerTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, EndpointRegistryTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, NetlibListsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace connection_layer
}  // namespace velora::test
