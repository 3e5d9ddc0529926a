// The LAN race state of the bulk set over one LAN fixture: the group records
// and their queries, the running gate and tick step, the statistics words,
// the status texts, the race entry table and its connected tests, and the
// race progress messages from the packing through the reading.
#include <bit>
#include <cstring>

#include "lan_race_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lanrace;

// ---- Group records ---------------------------------------------------------------

TEST_F(LanRaceStateTest, GroupChecksOffAnswerAtOnce) {
    group(4, 1);
    f.put8(kChecksOff, 1);
    f.memory.put16(kGroupTimer, 100);
    f.put8(rec(1) + 0x29, 7);
    for (const std::uint32_t routine : {0x455350u, 0x455420u, 0x455480u, 0x4554E0u, 0x455680u}) {
        SCOPED_TRACE(routine);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(routine), 0u);
        EXPECT_EQ(removed, 0u);
        EXPECT_TRUE(f.calls.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the sync state and the timer kept";
    }
    // The ranking still reads the members and copies its ranks into both lists.
    f.put8(kGroupCount, 3);
    f.write(kGroupMembers, {2, 0, 3});
    put16(rec(2) + 0x12, 5);
    put16(rec(0) + 0x12, 9);
    put16(rec(3) + 0x12, 0xFFFB);  // -5 ranks as 0
    EXPECT_EQ(run(0x455530), 1u);
    EXPECT_EQ(f.read(kGroupRanks, 3), (std::vector<std::uint8_t>{1, 0, 2}));
    EXPECT_EQ(f.read(rec(1) + 0x20, 3), (std::vector<std::uint8_t>{1, 0, 2}));
}

TEST_F(LanRaceStateTest, CountsListsAndLeaders) {
    // Players 0..4; the local player is 1. leader/target per player.
    group(5, 1);
    const std::uint8_t leader[] = {0, 1, 1, 3, 1}, target[] = {1, 1, 1, 1, 0}, marked[] = {1, 0, 3, 0, 1};
    for (std::uint32_t i = 0; i < 5; ++i) {
        f.put8(rec(i) + 0x16, leader[i]);
        f.put8(rec(i) + 0x15, target[i]);
        f.put8(rec(i) + 0x14, marked[i]);
    }
    EXPECT_EQ(run(0x455350), 3u);
    EXPECT_EQ(run(0x455420), 2u) << "0 and 3 chose the local player without following it";
    EXPECT_EQ(run(0x4553A0), 3u);
    EXPECT_EQ(f.read(rec(1) + 0x18, 3), (std::vector<std::uint8_t>{1, 2, 4}));
    EXPECT_EQ(f.u8(rec(1) + 0x17), 3u);
    // Another available leader: 0 and 3 lead; the leader record is never counted.
    f.memory.put16(kGroupTimer, 1);
    put16(rec(3) + 0x10, 1);
    EXPECT_EQ(run(0x455480), 1u);
    f.put32(kLeaderRecord, rec(3));
    EXPECT_EQ(run(0x455480), 0u) << "only the leader record itself is available";
    put16(rec(0) + 0x10, 2);
    EXPECT_EQ(run(0x455480), 1u);
    f.memory.put16(kGroupTimer, 0);
    EXPECT_EQ(run(0x455480), 0u) << "timer 0";
    put16(rec(4) + 0x10, 5);  // available but follows 1
    f.put32(kLeaderRecord, rec(1));
    f.memory.put16(kGroupTimer, 5);
    put16(rec(0) + 0x10, 0);
    put16(rec(3) + 0x10, 0);
    EXPECT_EQ(run(0x455480), 0u) << "a follower is no leader";
    // No players: counts 0, the list holds the local player alone.
    for (const std::int8_t n : {std::int8_t{0}, std::int8_t{-3}}) {
        group(n, 2);
        f.calls.clear();
        EXPECT_EQ(run(0x455350), 0u);
        EXPECT_EQ(run(0x455420), 0u);
        EXPECT_EQ(run(0x4553A0), 1u);
        EXPECT_EQ(f.u8(rec(2) + 0x18), 2u);
        EXPECT_EQ(f.u8(rec(2) + 0x17), 1u);
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST_F(LanRaceStateTest, SyncStateWaitersAndGroupFlag) {
    group(4, 2);
    f.put32(kLeaderRecord, rec(0));
    f.put8(rec(0) + 0x17, 3);
    f.write(rec(0) + 0x18, {0, 2, 3});
    f.put8(rec(3) + 0x29, 1);
    EXPECT_EQ(run(0x4554E0), 1u) << "2 is set to 1 itself, 3 already is, 0 is not";
    EXPECT_EQ(f.u8(rec(2) + 0x29), 1u);
    // Waiting members: looked at only once the timer is past 59.
    f.put8(kGroupCount, 2);
    f.write(kGroupMembers, {1, 3});
    f.put8(rec(3) + 0x4E, 1);
    for (const auto& [timer, want] : {std::pair{59, 0u}, std::pair{60, 1u}, std::pair{-1, 0u}}) {
        put16(kGroupTimer, static_cast<std::uint16_t>(timer));
        EXPECT_EQ(run(0x455680), want) << timer;
    }
    f.put32(0x7DF1A4, 0xA5A5A5A5);
    EXPECT_EQ(run(0x455670), 0xA5A5A5A5u);
}

TEST_F(LanRaceStateTest, RankingComparesEveryMembersRanks) {
    group(3, 0);
    f.put8(kGroupCount, 3);
    f.write(kGroupMembers, {0, 1, 2});
    put16(rec(0) + 0x12, 4);
    put16(rec(1) + 0x12, 4);  // a tie: the later member ranks first
    put16(rec(2) + 0x12, 0);
    const std::vector<std::uint8_t> ranks = {1, 0, 2};
    f.write(rec(0) + 0x20, ranks);  // the self record is compared with what it held
    f.write(rec(1) + 0x20, ranks);
    f.write(rec(2) + 0x20, ranks);
    EXPECT_EQ(run(0x455530), 1u);
    EXPECT_EQ(f.read(rec(0) + 0x20, 3), ranks);
    EXPECT_EQ(f.read(kGroupRanks, 3), (std::vector<std::uint8_t>(3, 0))) << "published only with the checks off";
    f.put8(rec(2) + 0x22, 1);
    EXPECT_EQ(run(0x455530), 0u);
    f.put8(kGroupCount, 0);
    EXPECT_EQ(run(0x455530), 1u);
    // Nine members would overrun the two eight-entry arrays: refused before
    // any write.
    f.put8(kGroupCount, 9);
    f.write(rec(0) + 0x20, std::vector<std::uint8_t>(8, 0xEE));
    f.calls.clear();
    EXPECT_ANY_THROW(run(0x455530));
    EXPECT_EQ(f.read(rec(0) + 0x20, 8), std::vector<std::uint8_t>(8, 0xEE));
    EXPECT_TRUE(f.calls.empty());
}

// ---- Statistics words, status texts, tick step ---------------------------------------

TEST_F(LanRaceStateTest, StatisticsSettersAndGetters) {
    const std::pair<std::uint32_t, std::uint32_t> setters[] = {
        {0x453290, 0x7D6748}, {0x4532A0, 0x7D674C}, {0x4532B0, 0x7D672C}, {0x4532C0, 0x7D6734}, {0x4532D0, 0x7D6738}};
    std::uint32_t v = 0x10203040;
    for (const auto& [routine, word] : setters) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(routine, {v}), v);
        EXPECT_EQ(removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(word, v))) << std::hex << routine;
        ++v;
    }
    EXPECT_EQ(run(0x4532F0), 0x10203040u);
    EXPECT_EQ(run(0x453300), 0x10203043u);
    EXPECT_EQ(run(0x453310), 0x10203044u);
}

TEST_F(LanRaceStateTest, StatusLines) {
    // The printed texts, in order, and the traffic count's value where printed.
    auto printed = [this] {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kPrint)) {
            out.push_back(c.args[0]);
            if (c.args[0] == 0x5A915C) out.push_back(c.args[1]);
        }
        return out;
    };
    f.put32(0x680AD4, 7);
    const struct {
        std::uint32_t status, above;
        std::vector<std::uint32_t> texts;
    } cases[] = {
        {0, 7, {0x5A916C}},
        {0, 8, {0x5A916C, 0x5A915C, 7}},
        {0, 0xFFFFFFFF, {0x5A916C}},  // the word is signed: -1 says less
        {0x100000, 0, {0x5A916C, 0x5A915C, 7}},
        {0x80000 | 0x2000000, 0, {0x5A916C, 0x5A9148, 0x5A90DC}},
        {0x7FFFFFFF, 0, {0x5A916C, 0x5A915C, 7, 0x5A9148, 0x5A9130, 0x5A9114, 0x5A9100, 0x5A90F0, 0x5A90DC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "status " << c.status << ", +4 " << c.above);
        f.calls.clear();
        f.registers.esi = c.status;
        // The local record +4 is whatever the stack held: place it there.
        for (std::uint32_t a = kStackBase + 0xF000; a < kStackBase + 0x10000; a += 4) f.put32(a, c.above);
        run(0x455010);
        EXPECT_EQ(removed, 0u);
        EXPECT_EQ(printed(), c.texts);
        const auto pairs = f.calls_to(kTextPair);
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].args[1], 11u);
        EXPECT_EQ(pairs[1].args[1], 14u);
        EXPECT_EQ(f.calls.front().address, kNothing);
    }
    f.calls.clear();
    run(0x4550F0);
    std::vector<std::uint32_t> order;
    for (const PcRaceCall& c : f.calls) order.push_back(c.address);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kFont, kTextMode, kAlign, kCursor, kPrint}));
    EXPECT_EQ(f.calls[3].args[0], 320u);
    EXPECT_EQ(f.calls[3].args[1], 400u);
    EXPECT_EQ(f.calls[4].args[0], 0x5A917Cu);
}

TEST_F(LanRaceStateTest, SettingCheck) {
    const struct {
        std::uint8_t off;
        std::int8_t players;
        std::uint8_t third;
        std::uint32_t result;
        bool notice;
    } cases[] = {{1, 3, 9, 1, false}, {0, 0, 9, 1, false}, {0, 3, 4, 1, false}, {0, 3, 9, 0, true}};
    for (const auto& c : cases) {
        f.calls.clear();
        group(c.players, 0);
        f.put8(kChecksOff, c.off);
        for (std::uint32_t i = 0; i < 3; ++i) f.put8(rec(i) + 0x4F, 4);
        f.put8(rec(2) + 0x4F, c.third);
        EXPECT_EQ(run(0x455A00), c.result);
        const auto prints = f.calls_to(kPrint);
        EXPECT_EQ(prints.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(prints[0].args[0], 0x5A9194u);
        }
        // With the checks on, the empty routine is called twice, the second
        // time with 2, before anything else; a service must answer both.
        std::vector<std::uint32_t> order, want;
        for (const PcRaceCall& call : f.calls) order.push_back(call.address);
        if (c.off == 0) want = {kNothing, kNothing};
        if (c.notice) want.insert(want.end(), {kFont, kTextMode, kTextPair, kPrint});
        EXPECT_EQ(order, want) << int{c.players};
        if (c.off == 0 && order.size() >= 2) {
            EXPECT_EQ(f.calls[1].args[0], 2u);
        }
    }
}

TEST_F(LanRaceStateTest, TickStepKeepsTheWordOutsideALanSession) {
    f.stand_in(kTick, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x1234ABCDu; });
    const struct {
        std::uint32_t mode;
        std::uint8_t off;
        bool calls;
    } cases[] = {{0, 0, true}, {2, 1, true}, {0x302, 0, false}};
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(0x7EE230, 0x55);
        f.put32(kLanMode, c.mode);
        f.put8(kChecksOff, c.off);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t eax = run(0x455130);
        EXPECT_EQ(f.calls_to(kTick).size(), c.calls ? 1u : 0u);
        test_support::GuestWrites w;
        if (c.calls) w.u32(0x7EE230, 0x1234ABCD);
        EXPECT_TRUE(diff.wrote(w)) << c.mode;
        EXPECT_EQ(eax, c.calls ? 0x1234ABCDu : 0x300u);
    }
}

// ---- The running gate ------------------------------------------------------------------

TEST_F(LanRaceStateTest, GatePassesTheRequestOutsideALanSession) {
    group(3, 1);
    f.put32(kRunningCount, 4);  // the last count, which a passed request keeps
    for (const std::uint32_t request : {0u, 1u, 0xDEADBEEFu}) {
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(0x455940, {request}), request);
        EXPECT_EQ(removed, 0u);
        EXPECT_TRUE(f.calls.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << request;
    }
    f.put32(kLanMode, 1);
    f.put8(kChecksOff, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x455940, {7}), 7u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "checks off";
}

TEST_F(LanRaceStateTest, GateAnswersOnceTheRunningCountFalls) {
    group(3, 1);
    f.put32(kLanMode, 1);
    f.put8(rec(0) + 0x29, 5);
    f.put8(rec(2) + 0x29, 5);
    // First call with 0: count 2 (the local record not yet running), answers 0.
    f.put32(kRunningCount, 1);  // below the first count: no fall, and its store shows
    f.write(rec(1) + 0x2A, {0xA5, 0xA5, 0xA5});  // past the local sync state byte
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x455940, {0}), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRunningCount, 2).u8(rec(1) + 0x29, 5)));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x455940, {0}), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRunningCount, 3)));
    f.put8(rec(2) + 0x29, 0);  // a peer stops
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x455940, {0}), 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRunningCount, 2)));
    // A request of 1 leaves the running state; the next 0 answers 0 whatever the count.
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x455940, {1}), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRunningCount, 0).u8(rec(1) + 0x29, 0)));
    EXPECT_EQ(run(0x455940, {1}), 1u) << "the local record had already left";
    EXPECT_EQ(run(0x455940, {0}), 0u);
}

// ---- Race entry table --------------------------------------------------------------------

TEST_F(LanRaceStateTest, EntriesAreBuiltFromTheSlots) {
    race({{0x11, 3}, {0x22, 4}});
    f.put32(kTable, 0);
    f.write(session_player(1) + 32, std::vector<std::uint8_t>(16, 'B'));
    f.put32(session_player(1) + 128, fbits(2.5f));
    f.put8(session_player(1) + 148, 7);
    f.put8(session_player(1) + 152, 8);
    // Slot 0: id 0x22 (found in the session); slot 1: id 0x33 (named after the slot).
    f.put32(kSlots, 0x22);
    f.put32(kSlots + 32, 0x33);
    f.write(kSlots + 32 + 8, std::vector<std::uint8_t>(16, 'S'));
    f.put8(kSlots + 32 + 24, 1);
    f.put8(kSlots + 32 + 25, 2);
    f.put32(kSlots + 32 + 28, fbits(-1.0f));
    f.put32(0x850B1C, kSlots);
    f.put32(0x850B34, 2);
    f.put32(kClock, 0x500);
    f.write(entry(0), std::vector<std::uint8_t>(216, 0xEE));
    f.put8(kTable + 876, 1);
    f.put32(kTable + 880, 5);
    f.put32(kTable + 884, 6);
    f.write(0x7EE1F0, std::vector<std::uint8_t>(0x18, 0xEE));
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x456CB0), 0u);
    // Each entry written whole, over the filled table: its player record,
    // id, flag, the two bytes, the name of 16 and its end, the float, the
    // clock and zeros elsewhere; the count, the table's tail words and the
    // words at 0x7EE1F0 (two of them left); nothing else.
    {
        const auto whole = [&](std::uint32_t player, std::uint32_t id, std::uint8_t b9, std::uint8_t b10, char letter,
                               float value) {
            std::vector<std::uint8_t> e(108, 0);
            const auto word = [&](std::uint32_t at, std::uint32_t v) { std::memcpy(e.data() + at, &v, 4); };
            word(0, player);
            word(4, id);
            e[8] = 1;
            e[9] = b9;
            e[10] = b10;
            std::memset(e.data() + 11, letter, 16);
            word(28, fbits(value));
            word(84, 0x500);
            return e;
        };
        EXPECT_TRUE(built.wrote(test_support::GuestWrites()
                                    .u32(kTable, 2)
                                    .bytes(entry(0), whole(session_player(1), 0x22, 7, 8, 'B', 2.5f))
                                    .bytes(entry(1), whole(session_player(0), 0x33, 1, 2, 'S', -1.0f))
                                    .u8(kTable + 876, 0)
                                    .u32(kTable + 880, 0)
                                    .u32(kTable + 884, 0)
                                    .bytes(0x7EE1F0, {0, 0, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0})
                                    .u32(0x7EE204, 0)));
    }
    EXPECT_EQ(f.u32(kTable), 2u);
    EXPECT_EQ(f.u32(entry(0)), session_player(1));
    EXPECT_EQ(f.u32(entry(0) + 4), 0x22u);
    EXPECT_EQ(f.u8(entry(0) + 8), 1u);
    EXPECT_EQ(f.u8(entry(0) + 9), 7u);
    EXPECT_EQ(f.u8(entry(0) + 10), 8u);
    std::vector<std::uint8_t> name(16, 'B');
    name.push_back(0);
    EXPECT_EQ(f.read(entry(0) + 11, 17), name);
    EXPECT_EQ(f.u32(entry(0) + 28), fbits(2.5f));
    EXPECT_EQ(f.u32(entry(0) + 84), 0x500u);
    EXPECT_EQ(f.u32(entry(0) + 36), 0u);
    EXPECT_EQ(f.u32(entry(1)), session_player(0)) << "the session's first player";
    EXPECT_EQ(f.u8(entry(1) + 9), 1u);
    EXPECT_EQ(f.u32(entry(1) + 28), fbits(-1.0f));
    EXPECT_EQ(f.u8(entry(1) + 11), 'S');
    EXPECT_EQ(f.u8(entry(1) + 27), 0u);
    EXPECT_EQ(f.u8(kTable + 876), 0u);
    EXPECT_EQ(f.u32(kTable + 880), 0u);
    EXPECT_EQ(f.u32(kTable + 884), 0u);
    EXPECT_EQ(f.read(0x7EE1F0, 12), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0}));
    EXPECT_EQ(f.u32(0x7EE204), 0u);
    const auto lines = f.calls_to(kPrintf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args[0], 0x5A91C0u);
    EXPECT_EQ(lines[0].args[1], session_player(1) + 32);
    EXPECT_EQ(lines[1].args[0], 0x5A91E4u);
    EXPECT_EQ(lines[1].args[1], kSlots + 32 + 8);
    // Without a session an entry names no player record.
    f.put32(kSessionWord, 0);
    EXPECT_EQ(run(0x456560, {kSlots}, entry(3)), 0x500u);
    EXPECT_EQ(removed, 4u);
    EXPECT_EQ(f.u32(entry(3)), 0u);
    // Seven slots: the table takes the six that own a history.
    f.put32(0x850B34, 7);
    run(0x4566C0, {}, kTable);
    EXPECT_EQ(f.u32(kTable), 6u);
}

TEST_F(LanRaceStateTest, ConnectedTests) {
    race({{1, 3}, {2, 4}, {3, 2}, {4, 5}});
    f.put32(kClock, 1000);
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(entry(i) + 84, 1000);
    const struct {
        std::uint32_t versus, heard;
        std::uint8_t want;
    } ages[] = {{0, 0, 1}, {1, 1000 - 254, 1}, {1, 1000 - 255, 0}, {1, 1005, 1}};
    for (const auto& a : ages) {
        versus = a.versus;
        f.put32(entry(0) + 84, a.heard);
        f.calls.clear();
        EXPECT_EQ(f.run(0x456AE0, kTable, {0}).eax & 0xFF, a.want) << a.heard;
        EXPECT_EQ(f.calls_to(kVersus).size(), 1u);
    }
    versus = 0;
    // States 3 and 4 are in the race, 2 and 5 not.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.run(0x456AE0, kTable, {i}).eax & 0xFF, i < 2 ? 1u : 0u);
    EXPECT_EQ(run(0x456B40, {}, kTable), 2u);
    // A finished entry counts even when its player has left.
    f.put8(entry(3) + 88, 1);
    f.put32(session_player(3) + 8, 7);
    EXPECT_EQ(run(0x456C30, {}, kTable), 3u);
    // A changed id: not connected.
    f.put32(entry(1) + 4, 9);
    EXPECT_EQ(run(0x456B40, {}, kTable), 1u);
    // By player id: the first entry with the id only.
    f.put32(entry(2) + 4, 1);
    EXPECT_EQ(run(0x4575B0, {1}), 1u);
    EXPECT_EQ(run(0x4575B0, {3}), 0u);
    EXPECT_EQ(run(0x4575B0, {9}), 0u) << "its player's id differs";
    run(0x456CE0);
    EXPECT_EQ(f.u32(kTable), 0u);
    f.calls.clear();
    EXPECT_EQ(run(0x456B40, {}, kTable), 0u);
    EXPECT_EQ(run(0x456C30, {}, kTable), 0u);
    EXPECT_EQ(run(0x4575B0, {1}), 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(run(0x455D30, {0xABC}), 0xABCu);
    EXPECT_EQ(run(0x455D40), 0xABCu);
}

// ---- Race progress messages ---------------------------------------------------------------

struct State {
    float x, z, x_rate, z_rate, heading, heading_rate;
    std::uint32_t flags, course;
};

class LanProgressTest : public LanRaceStateTest {
protected:
    void SetUp() override {
        LanRaceStateTest::SetUp();
        race({{0x10, 3}, {0x20, 3}, {0x30, 3}});
        f.put8(kOwnIndex, 0);
    }
    void put_state(std::uint32_t r, const State& s, std::uint32_t stamp) {
        f.put32(r, stamp);
        putf(r + 4, s.x);
        putf(r + 8, s.z);
        putf(r + 12, s.x_rate);
        putf(r + 16, s.z_rate);
        putf(r + 20, s.heading);
        putf(r + 24, s.heading_rate);
        f.put32(r + 28, s.flags);
        f.put32(r + 32, s.course);
    }
    // Four own states, and the own entry's fields for a packet to entry 1.
    void own(std::uint32_t clock, std::uint32_t status_stamp, std::uint32_t block2_stamp, std::uint32_t echo) {
        f.put32(kClock, clock);
        for (std::uint32_t j = 0; j < 4; ++j)
            put_state(kOwnHistory + 36 * j,
                      {100.0f + j, -50.0f - j, 0.5f + j, -0.25f, 1000.0f + 10 * j, 3.0f, j & 1, 0x00123400u + j},
                      clock - 4 + j);
        putf(entry(0) + 100, 12.5f);
        f.put8(entry(0) + 96, 0x5A);
        f.put32(entry(0) + 44, status_stamp);
        f.put32(entry(0) + 48, 0x89ABCDEF);
        f.put32(entry(0) + 76, block2_stamp);
        f.put32(entry(0) + 68, 0x1C1);
        f.put32(entry(0) + 72, 0x2C2);
        f.put32(entry(1) + 36, clock - 7);
        f.put32(entry(1) + 40, echo);
    }
    std::uint32_t pack(std::uint32_t buffer) { return run(0x457600, {0x20, buffer, kOwnHistory}); }
};

TEST_F(LanProgressTest, PackedFlagsAndLengths) {
    const std::uint32_t buffer = 0x7DD180;
    const struct {
        std::uint32_t status, block2, echo, flags, length;
    } cases[] = {
        {398, 398, 1, 0, 60},    // echo 1: the subtraction wraps, nothing repeated
        {298, 290, 300, 1, 65},  // the status block two ticks before the echo
        {290, 298, 300, 2, 63},
        {350, 350, 300, 3, 68},
        {144, 145, 100, 2, 63},  // 256 ticks old is dropped, 255 sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        own(400, c.status, c.block2, c.echo);
        f.write(buffer, std::vector<std::uint8_t>(80, 0xEE));
        EXPECT_EQ(pack(buffer), c.length);
        EXPECT_EQ(removed, 0u);
        EXPECT_EQ(f.u8(buffer + c.length - 1), c.flags);
        EXPECT_EQ(f.u8(buffer + c.length), 0xEEu) << "nothing past the flags byte";
        EXPECT_EQ(f.u32(buffer), 400u);
        EXPECT_EQ(f.u8(buffer + 54), 7u);
        EXPECT_EQ(f.u8(buffer + 55) | f.u8(buffer + 56) << 8 | f.u8(buffer + 57) << 16, 3200u);
        EXPECT_EQ(f.u8(buffer + 58), 0x5Au);
        // Read back on a copy whose entry 0 is the sender.
        f.put32(entry(0) + 36, 0);
        f.put32(kHistorySlot, 8);
        run(0x457210, {buffer, c.length, 0x10});
        const std::uint32_t h = kHistories + 36 * 8;
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::uint32_t r = h + 36 * j, o = kOwnHistory + 36 * j;
            EXPECT_EQ(f.u32(r), 396u + j);
            EXPECT_EQ(fl(r + 12), fl(o + 12));
            EXPECT_EQ(fl(r + 16), fl(o + 16));
            EXPECT_EQ(f.u32(r + 28), j & 1);
            EXPECT_EQ(f.u32(r + 32), (0x00123400u + j) | (j & 1) << 24);
            EXPECT_EQ(fl(r + 24), 3.0f);
        }
        // The newest position and heading as sent; the older ones worked back
        // from them by the rates.
        EXPECT_EQ(fl(h + 36 * 3 + 4), 103.0f);
        EXPECT_EQ(fl(h + 36 * 3 + 8), -53.0f);
        EXPECT_EQ(fl(h + 36 * 3 + 20), 1030.0f);
        EXPECT_EQ(fl(h + 36 * 2 + 4), 103.0f - 3.5f);
        EXPECT_EQ(fl(h + 36 * 1 + 4), 103.0f - 3.5f - 2.5f);
        EXPECT_EQ(fl(h + 36 * 2 + 8), -53.0f + 0.25f);
        EXPECT_EQ(fl(h + 36 * 0 + 20), 1030.0f - 9.0f);
        EXPECT_EQ(f.u32(kHistorySlot), 12u);
        EXPECT_EQ(f.u32(kLags), 3u);
        EXPECT_EQ(f.u32(entry(0) + 36), 400u);
        EXPECT_EQ(fl(entry(0) + 104), 12.5f);
        EXPECT_EQ(f.u16(entry(0) + 90), 3200u >> 8);
        if (c.flags & 1) {
            EXPECT_EQ(f.u32(entry(0) + 48), 0x89ABCDEFu);
        }
        if (c.flags & 2) {
            EXPECT_EQ(f.u32(entry(0) + 68), 0xC1u);
            EXPECT_EQ(f.u32(entry(0) + 72), 0xC2u);
            // An age of 128 or more reads back negative: the stamp lies ahead.
            EXPECT_EQ(f.u32(entry(0) + 76), 400u - static_cast<std::uint32_t>(static_cast<std::int8_t>(400 - c.block2)));
        }
        // The sender packed its entry's fields: restore them for the next case.
        own(400, c.status, c.block2, c.echo);
    }
    // A peer without an entry gets nothing.
    f.write(buffer, std::vector<std::uint8_t>(80, 0xEE));
    EXPECT_EQ(run(0x457600, {0x99, buffer, kOwnHistory}), 0u);
    EXPECT_EQ(f.read(buffer, 80), std::vector<std::uint8_t>(80, 0xEE));
}

TEST_F(LanProgressTest, HalfFloats) {
    const struct {
        std::uint32_t in;
        std::uint16_t half;
        std::uint32_t out;
    } rows[] = {
        {fbits(0.0f), 0, 0},
        {0x33000000, 0, 0},                // below 2^-25
        {0x33000001 | 0x2000, 0x0001, 0x33003FFF},  // exponent 102: the smallest kept
        {fbits(-1.5f), 0xE600, fbits(-1.5f)},
        {fbits(128.0f), 0xFFFF, 0xC2FFFFFF},
        {fbits(-300.0f), 0xFFFF, 0xC2FFFFFF},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        f.calls.clear();
        for (std::uint32_t j = 0; j < 4; ++j) f.put32(kOwnHistory + 36 * j + 12, r.in);
        EXPECT_EQ(f.run(0x456E40, 0, {kOwnHistory}, 0x7DD180).eax, 50u);
        EXPECT_EQ(f.u16(0x7DD180), r.half);
        EXPECT_EQ(f.calls_to(kPrintf).size(), r.half == 0xFFFF ? 4u : 0u);
        if (r.half == 0xFFFF) {
            EXPECT_EQ(f.calls_to(kPrintf)[0].args[0], 0x5A9204u);
        }
        EXPECT_EQ(f.run(0x457010, 0, {kHistories, 500}, 0x7DD180).eax, 50u);
        EXPECT_EQ(f.u32(kHistories + 12), r.out);
    }
    // A heading rate of -1 goes as 0xFFFF, comes back as 65535; the older
    // heading is still the true difference.
    for (std::uint32_t j = 0; j < 4; ++j) putf(kOwnHistory + 36 * j + 24, -1.0f);
    putf(kOwnHistory + 36 * 3 + 20, 500.0f);
    f.run(0x456E40, 0, {kOwnHistory}, 0x7DD180);
    EXPECT_EQ(f.u16(0x7DD180 + 34), 0xFFFFu);
    f.run(0x457010, 0, {kHistories, 500}, 0x7DD180);
    EXPECT_EQ(fl(kHistories + 36 * 3 + 24), 65535.0f);
    EXPECT_EQ(fl(kHistories + 36 * 2 + 20), 501.0f);
}

TEST_F(LanProgressTest, RefusedStaleAndUnhistoriedPayloads) {
    const std::uint32_t buffer = 0x7DD180;
    own(400, 150, 150, 100);
    ASSERT_EQ(pack(buffer), 68u);
    const auto entries = f.read(kTable, 0x370);
    const auto histories = f.read(kHistories, 6 * 2304);
    // Lengths that disagree with the flags byte, or shorter than the fixed part.
    for (const std::uint32_t length : {0u, 59u, 60u, 63u, 65u, 67u, 69u}) {
        if (length != 0) f.put8(buffer + length - 1, 3);
        run(0x457210, {buffer, length, 0x10});
        EXPECT_EQ(f.read(kTable, 0x370), entries) << length;
        EXPECT_EQ(f.read(kHistories, 6 * 2304), histories) << length;
    }
    ASSERT_EQ(pack(buffer), 68u);
    // An unknown sender: nothing.
    run(0x457210, {buffer, 68, 0x99});
    EXPECT_EQ(f.read(kTable, 0x370), entries);
    // A stale packet fills the history only.
    f.put32(entry(0) + 36, 400);
    f.put32(kHistorySlot, 60);
    run(0x457210, {buffer, 68, 0x10});
    EXPECT_EQ(f.u32(kHistories + 36 * 63), 399u);
    EXPECT_EQ(f.u32(kHistorySlot), 0u);
    EXPECT_EQ(f.u32(entry(0) + 40), entries[4 + 40] | entries[4 + 41] << 8 | entries[4 + 42] << 16 | entries[4 + 43] << 24);
    EXPECT_EQ(f.u32(entry(0) + 104), 0u);
    // Entry 6 owns no history: its entry is fed, no history or lag written.
    race({{0x10, 3}, {0x20, 3}, {0x30, 3}, {0x40, 3}, {0x50, 3}, {0x60, 3}, {0x70, 3}});
    const auto all = f.read(kHistories, 6 * 2304);
    const auto lags = f.read(kLags, 24);
    run(0x457210, {buffer, 68, 0x70});
    EXPECT_EQ(f.read(kHistories, 6 * 2304), all);
    EXPECT_EQ(f.read(kLags, 24), lags);
    EXPECT_EQ(f.u32(entry(6) + 36), 400u);
    EXPECT_EQ(f.u32(kClock), 400u);
}

TEST_F(LanProgressTest, StatusWordAndResets) {
    const struct {
        std::uint32_t word, stamp, first2;
        bool taken;
    } rows[] = {{0x2, 10, 0, true},       {0x55555555, 10, 14, true}, {0, 11, 14, true},
                {0xA0000000, 11, 14, true}, {0x800, 11, 5, true},        {0x8, 10, 0, false}};
    for (const auto& r : rows) {
        const std::uint32_t before = f.u32(entry(2) + 48);
        run(0x4567D0, {2, r.word, r.stamp}, kTable);
        EXPECT_EQ(removed, 12u);
        EXPECT_EQ(f.u32(entry(2) + 48), r.taken ? r.word : before);
        if (r.taken) {
            EXPECT_EQ(f.u32(entry(2) + 52), r.first2) << r.word;
        }
    }
    f.put32(kClock, 77);
    for (std::uint32_t h = 0; h < 6; ++h) f.put32(kLags + 4 * h, 3);
    putf(kHistories + 4, 9.0f);
    run(0x455EF0);
    EXPECT_EQ(f.u32(kClock), 0u);
    for (std::uint32_t n = 0; n < 64; ++n) {
        EXPECT_EQ(f.u32(kOwnHistory + 36 * n), 0x7FFFu);
        EXPECT_EQ(f.u32(kHistories + 2304 * 5 + 36 * n), 0x7FFFu);
    }
    EXPECT_EQ(f.read(kLags, 24), std::vector<std::uint8_t>(24, 0));
    EXPECT_EQ(fl(kHistories + 4), 9.0f) << "only the stamps";
    // A car pose record: fifteen blocks through the clearing routine, the
    // listed fields zeroed, +8 -1, the rest kept.
    const std::uint32_t pose = 0x7DFC58 + 816 * 2;
    f.write(pose, std::vector<std::uint8_t>(816, 0xEE));
    f.calls.clear();
    f.registers.esi = pose;
    EXPECT_EQ(run(0x455C30), 0u);
    std::vector<std::uint32_t> blocks;
    for (const PcRaceCall& c : f.calls_to(kClearPose)) blocks.push_back(c.args[0] - pose);
    EXPECT_EQ(blocks, (std::vector<std::uint32_t>{12, 52, 92, 132, 172, 212, 292, 372, 412, 452, 552, 592, 632, 672, 752}));
    EXPECT_EQ(f.u32(pose + 8), 0xFFFFFFFFu);
    for (const std::uint32_t w : {0u, 4u, 532u, 544u, 792u, 800u, 808u}) EXPECT_EQ(f.u32(pose + w), 0u);
    EXPECT_EQ(f.u16(pose + 812), 0u);
    EXPECT_EQ(f.u8(pose + 551), 0u);
    EXPECT_EQ(f.u32(pose + 796), 0xEEEEEEEEu);
    EXPECT_EQ(f.u16(pose + 814), 0xEEEEu);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
