// Player ids from 0x8000 up: the host hands ids out from a counter that a
// long session never sets back, so they reach the upper half of the 16-bit
// field. The lookup by id widens the record's id with zeros, never with its
// sign, and so do its callers: the race entry built from a start record,
// a guest taking a player's state block, and a guest taking a race mark
// its host relayed. Each row sits on or about the sign bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "race_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
namespace tg = velora::test_support;

// Every writable guest byte but the module's scratch stack.
tg::GuestDiff high_ids_diff(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

struct IdRow {
    const char* what;
    std::uint16_t id;     // the id of player 1
    std::uint16_t other;  // the id of player 2
};

constexpr IdRow kRows[] = {
    {"just below the sign bit", 0x7FFC, 0x7FF8},
    {"the sign bit alone", 0x8000, 0x8004},
    {"past the sign bit", 0x8004, 0x8000},
    {"the highest id", 0xFFFC, 0x0008},
};

// Three players (ids 4, then the row's two); the own player 0.
struct HighIds : RaceRig {
    explicit HighIds(const IdRow& row, bool hosting) : RaceRig(3, 0, hosting) {
        m.put16(players[1], row.id);
        m.put16(players[2], row.other);
    }
};

TEST(LanHighIds, TheLookupWidensTheIdWithZeros) {
    for (const IdRow& row : kRows) {
        SCOPED_TRACE(row.what);
        HighIds r(row, true);
        const auto diff = high_ids_diff(r.m);  // a lookup only
        EXPECT_EQ(invoke(0x453E70, r.session, {row.id}), std::make_pair(true, r.players[1]));
        EXPECT_EQ(invoke(0x453E70, r.session, {row.other}), std::make_pair(true, r.players[2]));
        // The id word widened with its sign names nobody: the record's id
        // is compared as its 16 bits and zeros above.
        const u32 signed_id = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int16_t>(row.id)));
        EXPECT_EQ(invoke(0x453E70, r.session, {signed_id}), std::make_pair(true, signed_id == row.id ? r.players[1] : 0u));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
}

// A start record naming player 1 builds the entry from that player's
// record (its car byte 11, its word +128), not from the start record's own
// fields with the first player named.
TEST(LanHighIds, TheRaceEntryNamesThePlayerOfTheStartRecord) {
    for (const IdRow& row : kRows) {
        SCOPED_TRACE(row.what);
        HighIds r(row, true);
        const u32 record = r.s.heap->alloc(32);
        for (u32 b = 0; b < 32; ++b) r.m.put8(record + b, static_cast<std::uint8_t>(0x60 + b));
        r.m.put32(record, row.id);
        const u32 entry = entry_at(0);
        for (u32 b = 0; b < 108; ++b) r.m.put8(entry + b, static_cast<std::uint8_t>(0xA1 + b));
        const auto diff = high_ids_diff(r.m);
        ASSERT_TRUE(invoke(0x456560, entry, {record}).first) << native_network_stats().last_fault;
        // The whole entry, every byte not named below cleared: the player,
        // the id, active, car and variant, the name, the word, the frame.
        Bytes expected(108, 0);
        auto put = [&expected](u32 at, u32 v) {
            for (u32 i = 0; i < 4; ++i) expected[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(0, r.players[1]);
        put(4, row.id);
        expected[8] = 1;
        expected[9] = 11;
        expected[10] = 1;
        const Bytes name = r.guest(r.players[1] + 32, 16);
        std::copy(name.begin(), name.end(), expected.begin() + 11);
        put(28, 0x101);
        put(84, r.m.u32(kRaceFrame));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().bytes(entry, expected)));
        EXPECT_EQ(r.m.u32(entry), r.players[1]);
        EXPECT_EQ(r.m.u32(entry + 4), u32{row.id});
        EXPECT_EQ(r.m.u8(entry + 9), 11u);
        EXPECT_EQ(r.m.u8(entry + 10), 1u);
        EXPECT_EQ(r.m.u32(entry + 28), 0x101u);
        EXPECT_EQ(r.guest(entry + 11, 6), (Bytes{'r', 'a', 'c', 'e', 'r', '1'}));
    }
}

// On a guest, a state block of a player it knows goes to that player's
// record; none is added.
TEST(LanHighIds, AGuestTakesTheStateBlockIntoThePlayerItKnows) {
    for (const IdRow& row : kRows) {
        SCOPED_TRACE(row.what);
        HighIds r(row, false);
        Bytes block;
        put_le(block, row.id, 2);
        block.push_back(0);  // no seats
        put_le(block, 0x0A000009, 4);
        put_le(block, 41455, 2);
        put_le(block, 0x0A000019, 4);
        block.push_back(0x5B);
        block.push_back(0x02);
        const u32 reader = r.reader(block, 0);
        r.m.put32(r.players[1] + 12, 0x5A);
        r.m.put16(r.players[1] + 584, 999);
        const auto diff = high_ids_diff(r.m);
        EXPECT_EQ(r.n.other_in_515300(reader), 1u);
        // Player 1's record: its id and the four entry ids, no seats, both
        // addresses and the port, the two bytes as words; the session's list
        // sorted by id; the reader past the block. Player 2 untouched.
        const u32 p = r.players[1];
        tg::GuestWrites w;
        for (u32 k = 0; k < 4; ++k) w.u16(p + 32 + 136 * k + 40, static_cast<std::uint16_t>(k == 0 ? row.id & 0xFFFC : (row.id & 0xFFFC) | k));
        w.u32(p + 24, 0).u32(p + 580, 0x0A000009).u16(p + 584, 41455).u32(p + 588, 0x0A000019).u32(p + 592, 0x5B).u32(p + 12, 2);
        std::vector<u32> sorted = r.players;
        std::stable_sort(sorted.begin(), sorted.end(), [&](u32 a, u32 b) { return r.m.u16(a) < r.m.u16(b); });
        // (a word the sort leaves in its place cannot show its write)
        for (u32 i = 0; i < 3; ++i)
            if (sorted[i] != r.players[i]) w.u32(r.session + 24 + 4 * i, sorted[i]);
        w.u32(reader + 12, static_cast<u32>(block.size()));
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(r.m.u32(r.session + 20), 3u) << "no player added";
        EXPECT_EQ(r.m.u32(r.players[1] + 592), 0x5Bu);
        EXPECT_EQ(r.m.u32(r.players[1] + 588), 0x0A000019u);
        EXPECT_EQ(r.m.u32(r.players[2] + 592), 0u);
    }
}

// On a guest, its host's relay of player 1's race mark marks player 1.
TEST(LanHighIds, AGuestTakesItsHostsRelayOfAMark) {
    for (const IdRow& row : kRows) {
        SCOPED_TRACE(row.what);
        HighIds r(row, false);
        const u32 host = r.players[0];
        r.make_session(r.players, r.players[2], host, false);
        Bytes mark = {24, 1};
        put_le(mark, row.id, 4);
        put_le(mark, 0x3F4CCCCD, 4);
        mark.push_back(0x82);
        const u32 reader = r.reader(mark);
        const auto diff = high_ids_diff(r.m);
        ASSERT_TRUE(invoke(0x4F6020, 0, {reader, host}).first) << native_network_stats().last_fault;
        // Player 1 marked, nothing relayed from a guest, the reader past the mark.
        const u32 p = r.players[1];
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(p + 2140, 1).u32(p + 2144, 0x3F4CCCCD).u8(p + 2148, 1).u32(p + 2152, 2)
                                   .u32(reader + 12, static_cast<u32>(mark.size()))));
        EXPECT_EQ(r.m.u8(r.players[1] + 2140), 1u);
        EXPECT_EQ(r.m.u32(r.players[1] + 2144), 0x3F4CCCCDu);
        EXPECT_EQ(r.m.u8(r.players[1] + 2148), 1u);
        EXPECT_EQ(r.m.u32(r.players[1] + 2152), 2u);
        EXPECT_EQ(r.m.u8(r.players[2] + 2140), 0u);
    }
}

}  // namespace
