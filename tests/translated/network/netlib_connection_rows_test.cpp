// The connection layer's rows beside its tables, over the network set and
// over the bulk set that holds the same bodies: a one-bucket and a NaN-factor
// table, a pair holding one object twice, the request sender's node with no
// block, the statistics record alone, the accessors and the flag reset. Over
// the bulk set alone, without the network set behind it, the tick stamps'
// and the timer span's calls of the counter routines leave through the call
// service, as do the table clear the table's destroy reaches and the
// reference release of the list clear.
#include <bit>
#include <limits>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace connection_rows {

using u32 = std::uint32_t;

constexpr u32 kConstructors[] = {0x55C9E0, 0x566D90, 0x567A10, 0x567B40, 0x569520, 0x56DC50, 0x56DD80};

class ConnectionRowsTest : public NetworkTest, public ::testing::WithParamInterface<NetSet> {
protected:
    ConnectionRowsTest() : NetworkTest(GetParam()) {}

    void SetUp() override {
        NetworkTest::SetUp();
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(1.0f), bits(4294967296.0f)});
    }
};

// One bucket asked for: one bucket and a threshold of 0, so that the first
// insert grows the table; a NaN factor passes the range test unlogged and
// its product truncates to the integer indefinite's low word.
TEST_P(ConnectionRowsTest, OneBucketAndANaNFactor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const u32 routine : kConstructors) {
        SCOPED_TRACE(vlrx86::hex(routine));
        // The tables and their bucket arrays to come filled, so each word
        // written shows, and so does one written past the buckets; the sixth
        // word is the owner's.
        const u32 one = f.bump(24);
        f.write(one, std::vector<std::uint8_t>(24, 0x5A));
        const u32 one_heads = f.heap_next;
        fill_block_to_come(one_heads, 4);
        const auto single = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(routine, one, {1, bits(0.75f)}).removed, 8u);
        EXPECT_TRUE(single.wrote(test_support::GuestWrites()
                                     .u32(one, 0)
                                     .u32(one + 4, 1)
                                     .f32(one + 8, 0.75f)
                                     .u32(one + 12, 0)
                                     .u32(one + 16, one_heads)
                                     .u32(one_heads, 0)));

        const u32 m = f.bump(24);
        f.write(m, std::vector<std::uint8_t>(24, 0x5A));
        const u32 heads = f.heap_next;
        fill_block_to_come(heads, 16);
        const auto odd = test_support::GuestDiff::writable(f.memory);
        f.run(routine, m, {4, bits(nan)});
        test_support::GuestWrites w;
        w.u32(m, 0).u32(m + 4, 4).u32(m + 8, bits(nan)).u32(m + 12, 0).u32(m + 16, heads);
        for (u32 i = 0; i < 4; ++i) w.u32(heads + 4 * i, 0);
        EXPECT_TRUE(odd.wrote(w));
        EXPECT_TRUE(logs.empty());
    }
}

// One object in both fields of a pair with two references: the +4 release
// leaves one and the field as it was; the +0 release deletes it once and
// empties its field.
TEST_P(ConnectionRowsTest, PairHoldingOneObjectTwice) {
    for (const u32 routine : {0x55CAB0u, 0x567980u}) {
        deleted.clear();
        const u32 o = counted(2), pair = f.bump(12);
        f.put32(pair + 8, 0xA5A5A5A5);  // the word after the pair, so a wider write shows
        f.put32(pair, o);
        f.put32(pair + 4, o);
        // The +0 field emptied and the object's count the test deleter's
        // mark: the +4 field keeps the object, nothing else is written.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(routine, pair, {}).removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(pair, 0).u32(o + 4, 0xDDDD))) << routine;
        EXPECT_EQ(deleted, std::vector<u32>{o}) << routine;
        EXPECT_EQ(f.u32(pair + 4), o) << "the first release left a reference";
        EXPECT_EQ(f.u32(pair), 0u);
    }
}

// The request sender's node with no block: the free hook still receives 0,
// and the three words end as 0 after the reference goes.
TEST_P(ConnectionRowsTest, RequestSenderNodeWithoutABlock) {
    const u32 node = f.bump(16), ref = counted(1);
    f.put32(node + 4, 5);
    f.put32(node + 8, 6);
    f.put32(node + 12, ref);
    // The three words emptied, the reference's count the test deleter's
    // mark; the block word was 0 and stays so.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x568580, node, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(node + 4, 0).u32(node + 8, 0).u32(node + 12, 0).u32(ref + 4, 0xDDDD)));
    EXPECT_EQ(frees, std::vector<u32>{0}) << "the release reaches the free hook with 0";
    EXPECT_EQ(deleted, std::vector<u32>{ref});
    for (u32 at = 0; at < 16; at += 4) EXPECT_EQ(f.u32(node + at), 0u) << at;
}

// The statistics record on its own: sixteen words, the bytes past it kept.
TEST_P(ConnectionRowsTest, StatisticsRecordAlone) {
    const u32 stats = f.bump(0x48);
    f.write(stats, std::vector<std::uint8_t>(0x48, 0xAA));
    const auto made = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x55E430, stats, {});
    EXPECT_EQ(r.eax, stats);
    EXPECT_EQ(r.removed, 0u);
    test_support::GuestWrites w;
    for (u32 at = 0; at < 0x40; at += 4)
        w.u32(stats + at, at == 0x20 || at == 0x28 ? 0xFFFFFFFF : at == 0x38 ? 0xBF800000 : 0);
    EXPECT_TRUE(made.wrote(w));
    EXPECT_TRUE(f.calls.empty());
}

// The accessors answer an address and touch nothing; the flag reset writes
// its one byte.
TEST_P(ConnectionRowsTest, AccessorsAndTheFlagReset) {
    const u32 o = f.bump(32);
    f.write(o, std::vector<std::uint8_t>(32, 0x77));
    const auto read = test_support::GuestDiff::writable(f.memory);
    const auto a = f.run(0x56F230, o, {});
    EXPECT_EQ(a.eax, o + 20);
    EXPECT_EQ(a.removed, 0u);
    EXPECT_EQ(f.run(0x56F220, o, {}).eax, o + 28);
    EXPECT_TRUE(read.wrote(test_support::GuestWrites())) << "the accessors write nothing";
    f.put32(o, 0x60A5FC);
    const auto reset = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x565BC0, o, {}).removed, 0u);
    EXPECT_TRUE(reset.wrote(test_support::GuestWrites().u8(o + 4, 0)));
    EXPECT_TRUE(f.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Sets, ConnectionRowsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

// ---- The bulk set alone -------------------------------------------------------

// Without the network set behind it, the bulk set's calls of the counter
// routines leave through the service with their shapes: the count in
// edx:eax, the seconds on the x87 stack from two counts passed by value.
TEST(BulkAlone, CounterRoutinesLeaveWithTheirShapes) {
    TranslatedFixture alone{platform::bulk_functions, platform::bulk_pops_table()};
    alone.block(0x85DE80, 0x40);
    alone.image32(0x6282CC, {std::bit_cast<u32>(100.0f)});
    std::uint64_t now = 0x0000000500000064ull;
    alone.stand_in(0x534A90, 0, [&now](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_TRUE(platform::pc_answer_edx(c, static_cast<u32>(now >> 32)));
        return static_cast<u32>(now);
    });
    alone.stand_in(0x534AB0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        const std::uint64_t a = c.args[0] | std::uint64_t{c.args[1]} << 32;
        const std::uint64_t b = c.args[2] | std::uint64_t{c.args[3]} << 32;
        EXPECT_TRUE(platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int64_t>(b - a)) / 1e6));
        return 0u;
    });
    const u32 word = alone.block(0x0B000000, 0x40);
    // The stamp's low word alone: the word after it holds a pattern, so a
    // 64-bit store shows.
    alone.write(word, std::vector<std::uint8_t>(8, 0xA5));
    const auto diff = test_support::GuestDiff::writable(alone.memory);
    alone.run(0x566480, word, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(word, static_cast<u32>(now / 100))));
    // The count divided by 100 in place, its low word kept.
    EXPECT_EQ(alone.u32(word), static_cast<u32>(now / 100));
    now += 300;
    const auto r = alone.run(0x5664C0, word, {});
    EXPECT_FLOAT_EQ(static_cast<float>(r.st0), static_cast<float>(3.0 / 1e6 * 100.0));
    const auto reads = alone.calls_to(0x534AB0);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args[0], static_cast<u32>((now - 300) / 100));
    EXPECT_EQ(reads[0].args[1], 0u) << "a stamp widened with a high word of 0";
    EXPECT_EQ(reads[0].args[2], static_cast<u32>(now / 100));
    EXPECT_EQ(reads[0].args[3], 0u);
    EXPECT_EQ(alone.calls_to(0x534A90).size(), 2u);

    // The timer span hands both halves on as they stand.
    const u32 timer = word + 16;
    alone.put32(timer, 1);
    alone.put32(timer + 4, 2);
    alone.put32(timer + 8, 3);
    alone.put32(timer + 12, 4);
    alone.run(0x565B30, timer, {});
    const auto span = alone.calls_to(0x534AB0);
    ASSERT_EQ(span.size(), 2u);
    EXPECT_EQ((std::vector<u32>(span[1].args, span[1].args + 4)), (std::vector<u32>{1, 2, 3, 4}));
}

// The connection table's destroy without the network set behind it: the
// clear, which only the network set holds, leaves through the service with
// the table in ecx and nothing removed; then the buckets go to the free hook
// and the trailing reference is let go.
TEST(BulkAlone, TheTablesClearLeavesFromTheDestroy) {
    TranslatedFixture alone{platform::bulk_functions, platform::bulk_pops_table()};
    alone.block(0x85DE80, 0x40);
    const u32 map = alone.block(0x0B000000, 0x40);
    std::vector<u32> order;
    alone.stand_in(0x55D8B0, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, map);
        order.push_back(0x55D8B0);
        return 0u;
    });
    alone.stand_in(kNetFreeHook, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.args[0], 0x0B000020u);
        order.push_back(kNetFreeHook);
        return 0u;
    });
    alone.put32(0x85DE90, kNetFreeHook);
    alone.put32(map + 16, 0x0B000020);
    const u32 ref = map + 0x30;
    alone.put32(ref + 4, 2);
    alone.put32(map + 0x14, ref);
    const auto diff = test_support::GuestDiff::writable(alone.memory);
    EXPECT_EQ(alone.run(0x55DB00, map, {}).removed, 0u);
    // The clear and the free are stand-ins: the reference's count is all
    // the destroy itself writes; the bucket word and the reference word stay.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(ref + 4, 1)));
    EXPECT_EQ(order, (std::vector<u32>{0x55D8B0, kNetFreeHook}));
    EXPECT_EQ(alone.u32(ref + 4), 1u);
    EXPECT_EQ(alone.u32(map + 0x14), ref);
}

// The reference list's clear without the network set behind it: the bulk
// set holds each node's reference release, so every node's object has
// lost its reference before the node goes to the free hook, and the next
// node is visited after that.
TEST(BulkAlone, TheReferenceReleaseRunsInTheSetBeforeTheNodeIsFreed) {
    TranslatedFixture alone{platform::bulk_functions, platform::bulk_pops_table()};
    alone.block(0x85DE80, 0x40);
    const u32 list = alone.block(0x0B000000, 0x80);
    const u32 first = list + 0x10, second = list + 0x20;
    const u32 objects[2] = {list + 0x40, list + 0x60};
    alone.put32(list, first);
    alone.put32(list + 4, second);
    alone.put32(list + 8, 2);
    alone.put32(first, objects[0]);
    alone.put32(first + 4, second);
    alone.put32(second, objects[1]);
    alone.put32(second + 8, first);
    for (const u32 o : objects) alone.put32(o + 4, 2);
    // {node freed, the two objects' counts then}
    std::vector<std::vector<u32>> freed;
    alone.stand_in(kNetFreeHook, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        freed.push_back({c.args[0], x.u32(objects[0] + 4), x.u32(objects[1] + 4)});
        return 0u;
    });
    alone.put32(0x85DE90, kNetFreeHook);
    const auto diff = test_support::GuestDiff::writable(alone.memory);
    EXPECT_EQ(alone.run(0x55D1B0, list, {}).removed, 0u);
    // The list's head, tail and count emptied and each object's count one
    // less; the freed nodes keep their words.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(list, 0)
                               .u32(list + 4, 0)
                               .u32(list + 8, 0)
                               .u32(objects[0] + 4, 1)
                               .u32(objects[1] + 4, 1)));
    EXPECT_EQ(freed, (std::vector<std::vector<u32>>{{first, 1, 2}, {second, 1, 1}}));
    EXPECT_TRUE(alone.calls_to(0x55E5D0).empty()) << "the release leaves the set no more";
    EXPECT_EQ(alone.read(list, 12), std::vector<std::uint8_t>(12, 0));
    // Each object keeps the reference it had beside the list's.
    for (const u32 o : objects) EXPECT_EQ(alone.u32(o + 4), 1u);
}

// The shutdown without the network set behind it, as no runner chains
// one: a service that refuses every call, as the runners' does, stops a
// client with a manager at the first call that leaves the set, before the
// manager is released: +76 still holds it and the status stays 2.
TEST(BulkAlone, AShutdownWithAManagerStopsAtItsFirstLeavingCall) {
    TranslatedFixture alone{platform::bulk_functions, platform::bulk_pops_table()};
    alone.block(0x85DE80, 0x40);
    alone.block(kNetTib, 0x10);
    alone.put32(kNetTib, kNetEndOfChain);
    alone.module.tib = kNetTib;
    alone.block(0x5E0000, 0x50000);  // the log's texts, all empty
    const u32 client = alone.block(0x0B000000, 0x100), manager = alone.block(0x0B001000, 0x200);
    alone.put32(client + 76, manager);
    alone.put32(client + 8, 0x0B002000);
    alone.put32(client + 160, 2);
    const auto diff = test_support::GuestDiff::writable(alone.memory);
    EXPECT_THROW(alone.run(0x5318A0, client, {}), std::runtime_error);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "stopped before anything is written";
    ASSERT_EQ(alone.calls.size(), 1u);
    // The connections' notice (line 141) formats its text through the C
    // runtime, which only the network set's chain answers.
    EXPECT_EQ(alone.calls[0].address, 0x580F62u);
    EXPECT_EQ(alone.u32(client + 76), manager);
    EXPECT_EQ(alone.u32(client + 8), 0x0B002000u);
    EXPECT_EQ(alone.u32(client + 160), 2u);
}

}  // namespace connection_rows
}  // namespace velora::test
