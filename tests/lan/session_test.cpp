// The LAN session's records: player ids, the list order, the sender
// lookup, name slots, pending and session events, seats, the session's
// start and its close with goodbyes.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lobby_rig.h"
#include "support/guest_ranges.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::MemoryLan;
namespace tg = velora::test_support;

constexpr u32 kSlots = 0x7DCBE0;
constexpr u32 kSlotCount = 0x7DD130;

struct Session {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    lan::N n{context(), s};
    PcRaceMemory& m = s.memory;

    Session() {
        native_network_set_platform(net.platform("10.0.0.2"));
        m.put32(lan::kSessionWord, 0);
        m.put32(0x659944, 0);
        m.put32(kSlotCount, 0);
        m.put32(0x7D6890, 0);
        for (u32 k = 0; k < 10; ++k) n.player_reset_4f4bd0(player(k));
        std::memset(m.at(kLanSession + 4, 168, true), 0, 168);
        m.put32(kLanSession + 84, 0xFFFFFFFF);
    }
    ~Session() { native_network_set_platform(PcNetworkPlatform{}); }

    static u32 player(u32 k) { return kPlayerRecords + 2160 * k; }
    // The LAN session current, holding players k with the given ids.
    void hold(const std::vector<std::pair<u32, u32>>& players) {
        m.put32(lan::kSessionWord, kLanSession);
        m.put32(kLanSession + 20, static_cast<u32>(players.size()));
        for (std::size_t i = 0; i < players.size(); ++i) {
            const u32 p = player(players[i].first);
            m.put16(p, static_cast<std::uint16_t>(players[i].second));
            m.put32(kLanSession + 24 + 4 * static_cast<u32>(i), p);
        }
    }
    // A name slot's 136 bytes, as the table holds them now.
    std::vector<std::uint8_t> slot(u32 i) {
        const std::uint8_t* at = m.at(kSlots + 136 * i, 136, false);
        return {at, at + 136};
    }
    // The own names, profile words and choices the own record's first entry
    // is filled from, each field's source a value of its own.
    void own_profile() {
        put_text("net name", 0x830C10);
        put_text("Profile", 0x7C23E0);
        m.putf(0x7C24E4, 3.0f);
        m.putf(0x7C24E8, 4.0f);
        m.put32(0x7C2404, 0x11223344);
        const u32 words[5] = {0x7C24F0, 0x7C24EC, 0x7C23FC, 0x7C2400, 0x7C23F8};
        for (u32 i = 0; i < 5; ++i) m.put32(words[i], 0x0A0B0C00 + i);
        m.put8(0x655B59, 0xFF);
        m.put8(0x655B5A, 0x05);
        m.put8(0x830374, 0x80);
    }
    void put_text(const char* text, u32 at) { std::memcpy(m.at(at, std::strlen(text) + 1, true), text, std::strlen(text) + 1); }
    // Each of the `n` bytes at `at` a value of a pattern that holds neither
    // 0 nor 0xFF, so that every write of a reset shows.
    void pattern(u32 at, u32 n) {
        for (u32 b = 0; b < n; ++b) m.put8(at + b, static_cast<std::uint8_t>(0x11 + b % 0xDC));
    }
    // What the own record's entry `e` takes from own_profile's sources, with
    // the identity pair {first, second} and LAN flags other than 2 (its
    // rating kept).
    tg::GuestWrites& own_entry(tg::GuestWrites& w, u32 e, u32 first, u32 second) const {
        w.text(e, "net name").u32(e + 24, first).u32(e + 28, second).u32(e + 32, 0).u8(e + 42, 0).u8(e + 43, 0);
        w.text(e + 76, "Profile").f32(e + 68, 3.0f / 4.0f * m.f32(0x6282CC)).u32(e + 72, 0x11223344);
        for (u32 i = 0; i < 5; ++i) w.u32(e + 96 + 4 * i, 0x0A0B0C00 + i);
        return w.u32(e + 116, 0xFFFFFFFF).u32(e + 120, 5).u32(e + 124, 0xFFFFFF80);
    }
    // A player record's reset: its words, its four entries, its writer's
    // position and length, its link state 2.
    static tg::GuestWrites& reset_player(tg::GuestWrites& w, u32 p) {
        w.u16(p, 0);
        for (u32 off : {4u, 8u, 20u, 24u}) w.u32(p + off, 0);
        for (u32 k = 0; k < 4; ++k) {
            const u32 e = p + 32 + 136 * k;
            w.u8(e, 0).u32(e + 24, 0).u32(e + 28, 0).u32(e + 32, 0).u32(e + 36, 0).u16(e + 40, 0).u8(e + 42, 0).u8(e + 43, 0);
            w.u32(e + 44, 0).u32(e + 52, 0).u32(e + 56, 0xFFFFFFFF).u32(e + 60, 0xFFFFFFFF).u8(e + 128, 0);
            for (u32 off : {104u, 116u, 120u, 124u}) w.u32(e + off, 0);
        }
        for (u32 off : {580u, 584u, 588u, 596u, 600u}) w.u32(p + off, 0);
        w.u16(p + 604, 0).u8(p + 606, 0).u32(p + 612, 0).u32(p + 616, 0).u32(p + 624, 0xFFFFFFFF).u32(p + 636, 0xFFFFFFFF);
        for (u32 off : {620u, 621u, 622u}) w.u8(p + off, 0);
        w.u32(p + 628, 0).u32(p + 632, 3600).u32(p + 640, 0);
        for (u32 i = 0; i < 4; ++i) w.u32(p + 644 + 4 * i, 3600);
        w.u32(p + 680, 0).u32(p + 672, 0);
        for (u32 off : {1988u, 2024u, 2132u, 2136u}) w.u32(p + off, 0);
        for (u32 off : {576u, 2140u, 16u, 17u}) w.u8(p + off, 0);
        return w.u32(p + 12, 2);
    }
    // Each byte of slots 0 to 9 a value of its own slot's pattern, so that a
    // slot copied from another shows in every byte.
    void pattern_slots() {
        for (u32 i = 0; i < 10; ++i)
            for (u32 b = 0; b < 136; ++b) m.put8(kSlots + 136 * i + b, static_cast<std::uint8_t>(0x17 * i + b));
    }
};

TEST(LanSession, PlayerIds) {
    Session t;
    struct Case {
        const char* what;
        u32 counter;
        bool session;
        u32 expected, counter_after;
    };
    const Case cases[] = {
        {"the counter skips 0", 0x3FFF, false, 4, 1},
        {"not cut to a byte", 63, false, 256, 64},
        {"an id held in the session is skipped", 9, true, 48, 12},
        {"without a session unchecked", 9, false, 40, 10},
    };
    for (const Case& c : cases) {
        t.m.put32(lan::kSessionWord, 0);
        if (c.session) t.hold({{0, 40}, {1, 44}});
        t.m.put32(0x7D68B8, c.counter);
        // The id is a u16: the two bytes after it keep theirs.
        const u32 out = t.s.heap->alloc(4);
        t.m.put32(out, 0xA5A5A5A5);
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.new_id_453fe0(out);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u16(out, static_cast<std::uint16_t>(c.expected))
                                   .u32(0x7D68B8, c.counter_after)))
            << c.what;
    }
}

TEST(LanSession, SettingAnIdSortsTheListAndNumbersTheEntries) {
    Session t;
    t.hold({{0, 12}, {1, 8}, {2, 0}});
    const u32 p = Session::player(2);
    for (u32 e = 0; e < 4; ++e) t.m.put32(p + 32 + 136 * e + 40, 0xA5A5A5A0 + e);  // the id and the two bytes after it
    // The id, each entry numbered from it, and the list sorted by id (the
    // third player first, the first last); nothing else.
    const auto diff = tg::GuestDiff::writable(t.m);
    t.n.set_id_4f46a0(p, 4);
    tg::GuestWrites writes;
    writes.u16(p, 4).u32(kLanSession + 24, p).u32(kLanSession + 32, Session::player(0));
    for (u32 e = 0; e < 4; ++e) writes.u16(p + 32 + 136 * e + 40, static_cast<std::uint16_t>(4 + e));
    EXPECT_TRUE(diff.wrote(writes));
    std::vector<u32> ids;
    for (u32 i = 0; i < 3; ++i) ids.push_back(t.m.u16(t.m.u32(kLanSession + 24 + 4 * i)));
    EXPECT_EQ(ids, (std::vector<u32>{4, 8, 12}));
}

TEST(LanSession, SenderLookup) {
    Session t;
    t.hold({{0, 4}, {1, 8}});
    const u32 a = Session::player(0), b = Session::player(1);
    t.m.put32(a + 580, MemoryLan::ip("10.0.0.3"));
    t.m.put16(a + 584, 41455);
    t.m.put32(b + 580, MemoryLan::ip("192.0.2.1"));  // behind the own public address
    t.m.put32(b + 588, MemoryLan::ip("10.0.0.9"));
    t.m.put16(b + 584, 41455);
    const u32 sender = t.s.heap->alloc(8);
    struct Case {
        const char* address;
        u32 head, own_public, expected;
    };
    const Case cases[] = {
        {"10.0.0.3", 8, 0, a},                              // b's head from a's address: a's
        {"192.0.2.1", 8, 0, b},                             // the head from its own address
        {"10.0.0.9", 8, 0, b},                              // or from its second address
        {"10.0.0.7", 4, 0, 0},                              // a's head from nobody's address
        {"10.0.0.3", 0, 0, a},
        {"10.0.0.9", 0, MemoryLan::ip("192.0.2.1"), b},     // matched on the local address
        {"10.0.0.9", 0, 0, 0},
        {"10.0.0.3", 20, 0, a},                             // an unknown head falls back
    };
    for (const Case& c : cases) {
        t.m.put32(0x7D6890, c.own_public);
        t.m.put32(sender, MemoryLan::ip(c.address));
        t.m.put16(sender + 4, 41455);
        t.m.put16(sender + 6, static_cast<std::uint16_t>(c.head));
        EXPECT_EQ(t.n.find_player_453ee0(kLanSession, sender), c.expected) << c.address << " " << c.head;
    }
    // By id, by address as the game calls it: a player left in the slot
    // after the count is no longer the session's.
    const u32 gone = Session::player(2);
    t.m.put16(gone, 12);
    t.m.put32(kLanSession + 24 + 4 * 2, gone);
    for (const auto& [id, expected] : {std::pair<u32, u32>{8, b}, {4, a}, {12, 0}})
        EXPECT_EQ(invoke(0x453E70, kLanSession, {id}), std::make_pair(true, expected)) << id;
    t.m.put32(kLanSession + 24 + 4 * 2, 0);
}

TEST(LanSession, NameSlots) {
    Session t;
    t.hold({{0, 4}, {1, 8}});
    t.m.put32(kLanSession + 88, Session::player(0));
    // Ten slots, each with its own identity pair.
    for (u32 i = 0; i < 10; ++i) {
        const u32 slot = kSlots + 136 * i;
        std::memset(t.m.at(slot, 136, true), 0, 136);
        t.m.put8(slot, static_cast<std::uint8_t>('a' + i));
        t.m.put32(slot + 24, 100 + i);
        t.m.put8(slot + 128, 1);
    }
    t.m.put32(kSlotCount, 10);
    const u32 p = Session::player(1);
    t.m.put32(p + 24, 1);
    t.m.put8(p + 32, 'P');
    t.m.put32(p + 32 + 24, 500);
    t.m.put32(p + 32 + 128, 0x5D5C5B01);  // its byte +128 set, the three after it its own
    {
        // The slots move up one, j, the oldest, falling out, and the
        // player's entry goes in at 0 with its byte +128 cleared: the count
        // lowered and raised again ends as it was.
        std::vector<std::uint8_t> entry(t.m.at(p + 32, 136, false), t.m.at(p + 32, 136, false) + 136);
        entry[128] = 0;
        tg::GuestWrites writes;
        writes.bytes(kSlots, entry);
        for (u32 i = 0; i < 9; ++i) writes.bytes(kSlots + 136 * (i + 1), t.slot(i));
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.player_slots_454a90(p);
        EXPECT_TRUE(diff.wrote(writes));
    }
    EXPECT_EQ(t.m.u8(kSlots + 136 * 9), 'i');  // j, the oldest, fell out
    // Recorded again, the player's slot is removed first: still one.
    t.n.player_slots_454a90(p);
    u32 mine = 0;
    for (u32 i = 0; i < t.m.u32(kSlotCount); ++i) mine += t.m.u32(kSlots + 136 * i + 24) == 500 ? 1 : 0;
    EXPECT_EQ(mine, 1u);
    EXPECT_EQ(t.m.u32(kSlotCount), 10u);
    // The own record and the lobby session record nothing.
    t.n.player_slots_454a90(Session::player(0));
    EXPECT_EQ(t.m.u8(kSlots), 'P');
    // Taking names in: the highest unmarked slot first.
    t.m.put32(0x659944, 2);
    t.m.put8(kSlots + 136 * 3 + 128, 0);
    t.n.names_490810();
    EXPECT_EQ(t.m.u8(kSlots + 136 * 3 + 128), 1);
    EXPECT_EQ(t.m.u8(kSlots + 128), 0);
    t.n.names_490810();
    EXPECT_EQ(t.m.u8(kSlots + 128), 1);
}

// Past the tenth slot lie the count word and the race entry index: an
// insert at ten or past the count, and a remove at or past the count, are
// faults that write nothing.
TEST(LanSession, SlotInsertAndRemoveStayInTheTable) {
    Session t;
    const u32 entry = t.s.heap->alloc(136);
    std::memset(t.m.at(entry, 136, true), 0x5A, 136);
    struct Case {
        u32 count, index;
        bool insert;
    };
    const Case cases[] = {{10, 0, true}, {3, 4, true}, {0xFFFFFFFF, 0, true}, {3, 3, false}, {0, 0, false},
                          {3, 0xFFFFFFFF, false}, {11, 3, false}};
    t.pattern_slots();
    for (const Case& c : cases) {
        t.m.put32(kSlotCount, c.count);
        t.m.put8(0x7DD138, 7);
        const auto diff = tg::GuestDiff::writable(t.m);
        if (c.insert)
            EXPECT_THROW(t.n.slot_insert_454490(kSlots, c.index, entry), std::runtime_error) << c.count;
        else
            EXPECT_THROW(t.n.slot_remove_4544f0(kSlots, c.index), std::runtime_error) << c.count;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.count << " " << c.index;
    }
    // Through the dispatch the fault names the address and is counted.
    t.m.put32(kSlotCount, 10);
    const u32 faults = native_network_stats().faults;
    EXPECT_FALSE(invoke(0x454490, kSlots, {0, entry}).first);
    EXPECT_EQ(native_network_stats().faults, faults + 1);
    EXPECT_NE(native_network_stats().last_fault.find("454490"), std::string::npos);
    // In bounds: inserted at 1, the later ones moved up, the slot past them
    // kept.
    t.pattern_slots();
    t.m.put32(kSlotCount, 3);
    {
        const std::vector<std::uint8_t> one = t.slot(1), two = t.slot(2);
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.slot_insert_454490(kSlots, 1, entry);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kSlotCount, 4)
                                   .bytes(kSlots + 136, std::vector<std::uint8_t>(136, 0x5A))
                                   .bytes(kSlots + 272, one)
                                   .bytes(kSlots + 408, two)));
    }
    // Removed at 0: the later ones moved down, the last used slot keeping
    // its old bytes.
    {
        const std::vector<std::uint8_t> one = t.slot(1), two = t.slot(2), three = t.slot(3);
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.slot_remove_4544f0(kSlots, 0);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kSlotCount, 3)
                                   .bytes(kSlots, one)
                                   .bytes(kSlots + 136, two)
                                   .bytes(kSlots + 272, three)));
    }
}

// A player's slots go when both identity words of a slot match one of its
// entries, whichever entry that is; a slot matching only the first word
// stays.
TEST(LanSession, ASlotGoesOnlyOnBothIdentityWordsOfAnyEntry) {
    Session t;
    const u32 pairs[][2] = {{100, 200}, {101, 201}, {102, 999}, {103, 203}};
    t.pattern_slots();
    for (u32 i = 0; i < 4; ++i) {
        const u32 slot = kSlots + 136 * i;
        t.m.put8(slot, static_cast<std::uint8_t>('a' + i));
        t.m.put32(slot + 24, pairs[i][0]);
        t.m.put32(slot + 28, pairs[i][1]);
    }
    t.m.put32(kSlotCount, 4);
    const u32 p = Session::player(1);
    t.m.put32(p + 24, 2);
    t.m.put32(p + 32 + 24, 101);
    t.m.put32(p + 32 + 28, 201);
    t.m.put32(p + 32 + 136 + 24, 102);
    t.m.put32(p + 32 + 136 + 28, 202);
    // Slot b goes: c and d move down a slot, d's old place keeping its bytes.
    const std::vector<std::uint8_t> c = t.slot(2), d = t.slot(3);
    const auto diff = tg::GuestDiff::writable(t.m);
    t.n.drop_slots_4549f0(p);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kSlotCount, 3).bytes(kSlots + 136, c).bytes(kSlots + 272, d)));
}

// The own record's state follows the LAN flags' first set bit of 4, 1, 8
// and 16 (to 4, 3, 5 and 6), only for a record that has joined and not
// left: states 0 and 7 stay; its entry count becomes 1 either way.
TEST(LanSession, TheOwnStateByTheFlagsOnlyForAJoinedRecord) {
    struct Case {
        u32 state, flags, expected;
    };
    const Case cases[] = {{3, 0x0C, 4}, {2, 0x19, 3}, {2, 0x18, 5}, {1, 0x10, 6}, {2, 0x20, 2},
                          {0, 0x01, 0}, {7, 0x01, 7}, {7, 0x04, 7}};
    for (const Case& c : cases) {
        Session t;
        const u32 p = Session::player(3);
        t.m.put32(p + 8, c.state);
        t.m.put32(p + 24, 3);
        t.m.put32(0x659944, c.flags);
        t.m.put32(0x659A54, 0x6A7B8C9D);
        t.m.put32(p + 592, 0x5A5A5A5A);
        t.own_profile();
        t.pattern(p + 32, 136);
        t.m.put16(p + 32 + 40, 0xB3C4);
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.own_player_4f4590(p);
        tg::GuestWrites writes;
        if (c.expected != c.state) writes.u32(p + 8, c.expected);
        writes.u32(p + 24, 1).u32(p + 592, 0x6A7B8C9D);
        EXPECT_TRUE(diff.wrote(t.own_entry(writes, p + 32, 0xB3C4, 0))) << c.state << " " << c.flags;
    }
}

TEST(LanSession, PendingAndSessionEvents) {
    Session t;
    t.n.make_current_430630(kLobby);
    const u32 search_event = kSearch + 4;
    // An inactive session skips the LAN listener; a closing one sees only it.
    t.m.put8(kLobby + 5, 0);
    t.m.put8(kLobby + 4, 0);
    t.n.post_event(0x830BF0, 1);
    EXPECT_EQ(t.n.pending_453cd0(kLobby), 0u);
    t.n.post_event(search_event, 1);
    EXPECT_EQ(t.n.pending_453cd0(kLobby), search_event);
    t.m.put8(kLobby + 4, 1);
    EXPECT_EQ(t.n.pending_453cd0(kLobby), 0x830BF0u);
    t.n.clear_event_48f8e0(0x830BF0);
    EXPECT_EQ(t.n.pending_453cd0(kLobby), 0u);
    t.m.put8(kLobby + 4, 0);
    t.m.put8(kLobby + 5, 1);
    t.n.clear_event_48f8e0(search_event);
    t.n.post_event(0x830BF0, 3, 77);
    EXPECT_EQ(t.n.pending_453cd0(kLobby), 0x830BF0u);
    // LAN flags 0 and 4: answered 0, the session not asked (its class table
    // would be read otherwise).
    const u32 table = t.m.u32(kLobby);
    t.m.put32(kLobby, 0x12345678);
    for (u32 flags : {0u, 4u, 6u}) {
        t.m.put32(0x659944, flags);
        const auto diff = tg::GuestDiff::writable(t.m);
        EXPECT_EQ(t.n.session_event_454260(kLobby), 0u) << flags;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << flags << ": the event kept";
    }
    t.m.put32(kLobby, table);
    // Kind 6 outside the lobby phase is cleared and wants no notice.
    t.m.put32(0x659944, 1);
    t.n.post_event(0x830BF0, 6, 5);
    t.m.put8(0x7D68CB, 1);
    {
        const auto diff = tg::GuestDiff::writable(t.m);
        EXPECT_EQ(t.n.session_event_454260(kLobby), 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(0x830BF0, 0).u32(0x830BF4, 0).u8(0x7D68CB, 0)));
    }
    // Nothing pending: 1.
    EXPECT_EQ(t.n.session_event_454260(kLobby), 1u);
}

// Kind 7 in the lobby phase with the frontend at its page: an active
// session runs its leave routine (+20) and the event stays posted; an
// inactive one clears it, closes its listeners and wants a notice.
TEST(LanSession, KindSevenOnActiveAndInactiveSessions) {
    Session t;
    t.n.make_current_430630(kLobby);
    const u32 table = t.s.heap->alloc(40);
    std::memset(t.m.at(table, 40, true), 0, 40);
    t.m.put32(table + 20, 0x454200);  // the session end: its effect shows the call
    t.m.put32(table + 36, 0x453CD0);
    const u32 saved = t.m.u32(kLobby);
    t.m.put32(kLobby, table);
    t.m.put32(0x659944, 2);
    t.m.put32(lan::kOwnerWindow + 536, 2);
    t.m.put8(0x7D68D2, 0);
    t.m.put8(0x7D68D0, 0);
    t.m.put8(kLobby + 5, 1);
    t.m.put8(kLobby + 7, 1);
    t.n.post_event(0x830BF0, 7, 44);
    EXPECT_EQ(t.n.session_event_454260(kLobby), 0u);
    EXPECT_EQ(t.m.u32(0x7D68CC), 44u);
    EXPECT_EQ(t.m.u8(kLobby + 5), 0);   // +20 ran
    EXPECT_EQ(t.m.u32(0x830BF0), 7u);   // and the event stays
    // Inactive now: the LAN listener no longer counts; a listener's kind 7.
    t.m.put8(0x7D68CB, 0);
    t.m.put32(kJoin + 20, 6);
    t.n.post_event(0x988E78 + 4, 7, 45);
    EXPECT_EQ(t.n.session_event_454260(kLobby), 0u);
    EXPECT_EQ(t.m.u32(0x7D68CC), 45u);
    EXPECT_EQ(t.m.u32(0x988E78 + 4), 0u);
    EXPECT_EQ(t.m.u32(kJoin + 20), 0u);
    EXPECT_EQ(t.m.u8(0x7D68CB), 1);
    t.m.put32(kLobby, saved);
}

// Kinds 6 and 7 are taken only in the lobby phase (LAN flags exactly 2)
// with the owner at its state 2, kind 7 also only while 0x7D68D2 is clear:
// taken, the event's word is reported (kind 7 then runs the active
// session's leave routine and keeps the event, kind 6 wants a notice);
// otherwise the event is cleared, the notice dropped and nothing reported.
TEST(LanSession, KindsSixAndSevenByThePhaseTheOwnerAndTheBusyByte) {
    struct Case {
        const char* what;
        u32 kind, flags, owner_state;
        std::uint8_t busy;
        bool taken;
    };
    const Case cases[] = {
        {"7 taken", 7, 2, 2, 0, true},
        {"7 with flags 3", 7, 3, 2, 0, false},
        {"7 with the owner at 1", 7, 2, 1, 0, false},
        {"7 with the busy byte", 7, 2, 2, 1, false},
        {"6 taken", 6, 2, 2, 1, true},
        {"6 with flags 3", 6, 3, 2, 1, false},
        {"6 with the owner at 1", 6, 2, 1, 1, false},
    };
    for (const Case& c : cases) {
        Session t;
        t.n.make_current_430630(kLobby);
        const u32 table = t.s.heap->alloc(40);
        std::memset(t.m.at(table, 40, true), 0, 40);
        t.m.put32(table + 20, 0x454200);
        t.m.put32(table + 36, 0x453CD0);
        const u32 saved = t.m.u32(kLobby);
        t.m.put32(kLobby, table);
        t.m.put32(0x659944, c.flags);
        t.m.put32(lan::kOwnerWindow + 536, c.owner_state);
        t.m.put8(0x7D68D2, c.busy);
        t.m.put8(0x7D68D0, 0);
        t.m.put8(0x7D68CB, 0x5A);
        t.m.put32(0x7D68CC, 0xDEAD);
        t.m.put8(kLobby + 5, 1);
        t.m.put8(kLobby + 7, 1);
        t.n.post_event(0x830BF0, c.kind, 44);
        t.m.put32(0x659930, 0x5A6B7C8D);
        t.m.put8(kLobby + 8, 0x3C);
        const auto diff = tg::GuestDiff::writable(t.m);
        EXPECT_EQ(t.n.session_event_454260(kLobby), 0u) << c.what;
        // Taken: the word reported, kind 6 a notice, kind 7 the session's
        // end (its bytes +5, +7, +8 and the globals' word); not taken: the
        // event cleared and the notice dropped.
        tg::GuestWrites writes;
        if (c.taken) {
            writes.u32(0x7D68CC, 44);
            if (c.kind == 6) writes.u8(0x7D68CB, 1);
            if (c.kind == 7) writes.u8(kLobby + 5, 0).u8(kLobby + 7, 0).u8(kLobby + 8, 0).u32(0x659930, 0);
        } else {
            writes.u32(0x830BF0, 0).u32(0x830BF4, 0).u8(0x7D68CB, 0);  // the kind and its word
        }
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        t.m.put32(kLobby, saved);
    }
}

TEST(LanSession, Seats) {
    Session t;
    t.hold({{0, 4}, {1, 8}, {2, 12}});
    const u32 out = t.s.heap->alloc(8);
    struct Case {
        u32 states[3];
        u32 seats[3];
        std::uint8_t setting;
        u32 used, free;
    };
    const Case cases[] = {
        {{0, 7, 0}, {1, 2, 3}, 4, 0, 6},
        {{2, 7, 3}, {1, 2, 3}, 4, 4, 2},
        {{1, 1, 1}, {1, 1, 1}, 0xFE, 3, static_cast<u32>(-3)},
    };
    for (const Case& c : cases) {
        for (u32 k = 0; k < 3; ++k) {
            t.m.put32(Session::player(k) + 8, c.states[k]);
            t.m.put32(Session::player(k) + 24, c.seats[k]);
        }
        t.m.put8(0x65A7A7, c.setting);
        t.m.put32(out, 0xA5A5A5A5);
        t.m.put32(out + 4, 0xA5A5A5A5);
        // The two counts, nothing else.
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.weights_453f80(kLanSession, out, out + 4);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(out, c.used).u32(out + 4, c.free)));
    }
}

TEST(LanSession, StartAsHostAndAsGuest) {
    Session t;
    const u32 own = Session::player(0);
    constexpr u32 kRaceRecords = 0x7D68E0, kWriters = 0x63AFB0;
    // Every field the start writes holds a pattern first (its neighbours in
    // the session and the own record too); the module's later rows share
    // these bytes, so they are put back at the end.
    const tg::GuestRanges filled{{{kLanSession + 4, 168}, {kLanSession + 0x4D0, 8}, {own, 2160}, {kRaceRecords, 120},
                                  {kWriters, 8 * 1328}, {0x7D688C, 4}, {0x7D68A4, 8}, {0x850B30, 8}, {0x63AA7C, 4}}};
    const std::vector<std::uint8_t> kept = filled.take(t.m);
    t.m.put32(0x7D6894, MemoryLan::ip("10.0.0.2"));
    t.m.put32(0x63D9C8, 300);
    t.m.put32(0x659A54, 0x6A7B8C9D);
    t.own_profile();
    for (const bool host : {true, false}) {
        for (const auto& [at, n] : filled.ranges) t.pattern(at, n);
        t.m.put32(0x7D68B8, 20);
        t.m.put32(lan::kSessionWord, kLanSession);
        t.m.put32(kLanSession + 20, 3);  // emptied first
        const auto diff = tg::GuestDiff::writable_but(t.m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
        t.n.start_session_454c60(kLanSession, host ? 1 : 0);
        tg::GuestWrites w;
        const u32 s = kLanSession;
        w.u32(s + 20, 1).u32(s + 24, own).u32(s + 84, 0xFFFFFFFF).u32(s + 88, own).u32(s + 92, host ? own : 0u);
        w.u32(s + 96, 0).u8(s + 100, 0);
        for (u32 i = 0; i < 7; ++i) w.u32(s + 104 + 4 * i, 0);
        w.u8(s + 132, 0).u8(s + 133, 0).u32(s + 134, 0).u32(s + 138, 0).u32(s + 144, 300).u8(s + 7, host ? 1 : 0);
        w.u32(s + 148, 3600).u32(s + 152, 3600).u32(s + 156, 0).u32(s + 160, 2).u32(s + 164, 0xFFFFFFFF);
        w.u8(s + 5, 1).u8(s + 6, 0);
        for (u32 k = 0; k < 6; ++k) {
            const u32 r = kRaceRecords + 20 * k;
            w.u16(r, 0).u16(r + 2, 0).u32(r + 4, 0xFFFFFFFF).u32(r + 8, 0xFFFFFFFF).u8(r + 12, 0).u32(r + 16, 0);
        }
        for (u32 k = 0; k < 8; ++k) {
            const u32 writer = kWriters + 1328 * k;
            w.u32(writer + 8, 0).u32(writer + 16, 0).u16(writer + 20, 0).u8(writer + 22, 0);
        }
        for (u32 a : {0x7D68A4u, 0x850B30u, 0x850B34u, 0x7D68A8u, 0x7D688Cu, 0x63AA7Cu}) w.u32(a, 0);
        // The own record: reset, then the own player's seat count, class
        // word and first entry (its identity pair the LAN session's), then
        // the local address on both words and the default port.
        Session::reset_player(w, own).u32(own + 24, 1).u32(own + 592, 0x6A7B8C9D);
        t.own_entry(w, own + 32, t.m.u32(0x98AB20), t.m.u32(0x98AB24));
        w.u32(own + 580, MemoryLan::ip("10.0.0.2")).u32(own + 588, MemoryLan::ip("10.0.0.2")).u16(own + 584, 41455).u16(own + 586, 0);
        // The host's id, 4 times the counter's next value, on the record
        // and its four entries, and the host state.
        if (host) {
            w.u32(0x7D68B8, 21).u16(own, 84).u32(own + 8, 2);
            for (u32 k = 0; k < 4; ++k) w.u16(own + 32 + 136 * k + 40, static_cast<std::uint16_t>(k == 0 ? 84 : 84 | k));
        }
        EXPECT_TRUE(diff.wrote(w)) << host;
    }
    filled.put(t.m, kept);
}

// The dispatch starts the lobby's session itself and leaves the LAN game
// session's start to its translation, which asks the library for the
// own player's address where the lobby's start takes the local one.
TEST(LanSession, TheGameSessionsStartIsLeftToItsTranslation) {
    Session t;
    t.m.put32(0x7D6894, MemoryLan::ip("10.0.0.2"));
    const u32 args[1] = {1};
    for (const auto& [session, answered] : {std::pair{kLanSession, false}, std::pair{0x988DC8u, true}}) {
        std::memset(t.m.at(session + 4, 168, true), 0, 168);
        t.m.put32(session + 84, 0xFFFFFFFF);
        t.m.put32(lan::kSessionWord, session);
        t.m.put32(session + 20, 3);
        t.m.put32(session + 88, 0x5A5A5A5A);
        u32 r = 0xFFFFFFFF;
        const auto diff = tg::GuestDiff::writable(t.m);
        EXPECT_EQ(lan::network_native_row(context(), t.s, 0x454C60, session, args, 1, r), answered) << std::hex << session;
        // Declined, the row has touched nothing at all.
        if (!answered) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << std::hex << session;
        }
        EXPECT_EQ(t.m.u32(session + 20), answered ? 1u : 3u) << std::hex << session;
        EXPECT_EQ(t.m.u32(session + 88) == 0x5A5A5A5A, !answered) << std::hex << session;
    }
}

// Closing: the host says goodbye (4) to every other player not yet gone,
// a guest (0) to its host; the list is emptied and the session ended.
TEST(LanSession, CloseSendsGoodbyesAndEmptiesTheList) {
    for (const bool host : {true, false}) {
        Session t;
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) t.m.put32(w, 0xFFFFFFFF);
        t.s.sockets = {};
        t.hold({{0, 4}, {1, 8}, {2, 12}});
        const char* addresses[3] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
        for (u32 k = 0; k < 3; ++k) {
            const u32 p = Session::player(k);
            t.m.put32(p + 8, k == 2 ? 7 : 2);
            t.m.put32(p + 580, MemoryLan::ip(addresses[k]));
            t.m.put16(p + 584, 41455);
            if (k > 0) t.net.platform(addresses[k]).open(41455, false);
        }
        t.m.put32(kLanSession + 88, Session::player(0));
        t.m.put32(kLanSession + 92, host ? Session::player(0) : Session::player(1));
        t.m.put8(kLanSession + 5, 1);
        t.m.put8(kLanSession + 7, host ? 1 : 0);
        ASSERT_TRUE(invoke(0x490530, 0x830BEC, {1}).first) << native_network_stats().last_fault;
        auto count = [&](const char* address) {
            u32 n = 0;
            MemoryLan::Datagram d;
            while (t.net.take(MemoryLan::ip(address), 41455, d)) {
                EXPECT_EQ(d.bytes.size(), 4u);
                EXPECT_EQ(d.bytes[2], 17);
                EXPECT_EQ(d.bytes[3], host ? 4 : 0);
                ++n;
            }
            return n;
        };
        EXPECT_EQ(count("10.0.0.3"), 6u) << host;
        EXPECT_EQ(count("10.0.0.4"), 0u) << host;  // already gone
        EXPECT_EQ(t.m.u32(kLanSession + 20), 0u);
        EXPECT_EQ(t.m.u32(kLanSession + 88), 0u);
        EXPECT_EQ(t.m.u32(kLanSession + 92), 0u);
        EXPECT_EQ(t.m.u8(kLanSession + 5), 0);
        EXPECT_EQ(t.m.u8(kLanSession + 7), 0);
        EXPECT_EQ(t.m.u16(Session::player(1)), 0);
    }
}

// The same close of a hosting game session of three through the bulk set's
// 0x490530 (its removals, listener closes and leave messages in the set, the
// sends and the end of the session through LAN play's rows) and through LAN
// play's row, from one memory: the same bytes and the same leave datagrams.
TEST(LanSession, TheBulkSetsCloseAnswersAsTheRow) {
    Session t;
    for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) t.m.put32(w, 0xFFFFFFFF);
    t.s.sockets = {};
    t.hold({{0, 4}, {1, 8}, {2, 12}});
    const char* addresses[3] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
    for (u32 k = 0; k < 3; ++k) {
        const u32 p = Session::player(k);
        t.m.put32(p + 8, 3);
        t.m.put32(p + 20, k == 0 ? 0 : 1);
        t.m.put32(p + 24, 1);
        t.m.put32(p + 580, MemoryLan::ip(addresses[k]));
        t.m.put16(p + 584, 41455);
        if (k > 0) t.net.platform(addresses[k]).open(41455, false);
    }
    t.m.put32(kLanSession + 88, Session::player(0));
    t.m.put32(kLanSession + 92, Session::player(0));
    t.m.put8(kLanSession + 5, 1);
    t.m.put8(kLanSession + 7, 1);
    struct Region {
        u32 at, n;
    };
    const Region regions[] = {{0x988D00, 0x1F00}, {0x7D6880, 0xD8}, {Session::player(0), 2160 * 3},
                              {kSlots, 1364}, {0x77FF80, 0xB0}, {0x830BE0, 0x60}};
    auto snapshot = [&] {
        std::vector<std::uint8_t> out;
        for (const Region& r : regions)
            for (u32 b = 0; b < r.n; ++b) out.push_back(t.m.u8(r.at + b));
        return out;
    };
    auto restore = [&](const std::vector<std::uint8_t>& bytes) {
        std::size_t i = 0;
        for (const Region& r : regions)
            for (u32 b = 0; b < r.n; ++b) t.m.put8(r.at + b, bytes[i++]);
    };
    auto sent = [&] {
        std::vector<std::vector<std::uint8_t>> out;
        for (const char* a : {"10.0.0.3", "10.0.0.4"}) {
            MemoryLan::Datagram d;
            while (t.net.take(MemoryLan::ip(a), 41455, d)) out.push_back(d.bytes);
        }
        return out;
    };
    const std::vector<std::uint8_t> before = snapshot();
    // With the goodbye flag, and without it: no leave message then, and the
    // host's request listener left alone.
    for (const u32 farewell : {1u, 0u}) {
        SCOPED_TRACE(farewell);
        restore(before);
        ASSERT_TRUE(invoke(0x490530, 0x830BEC, {farewell}).first) << native_network_stats().last_fault;
        const std::vector<std::uint8_t> native = snapshot();
        const auto native_sent = sent();
        ASSERT_EQ(native_sent.size(), farewell != 0 ? 12u : 0u) << "six leave datagrams to each guest";

        restore(before);
        TranslatedModule module = lan::network_module(context(), t.s);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.code_data = nullptr;
        const PcCallService service = [&](const PcRaceCall& call) { return lan::network_external(context(), t.s, call); };
        TranslatedRegisters registers;
        registers.ecx = 0x830BEC;
        const std::vector<u32> args = {farewell};
        translated_call_list(t.m, service, module, 0x490530, registers, std::span<const u32>(args.data(), args.size()));
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
        EXPECT_EQ(sent(), native_sent);
        const std::vector<std::uint8_t> bulk = snapshot();
        std::size_t base = 0;
        for (const Region& r : regions) {
            for (u32 b = 0; b < r.n; ++b)
                if (native[base + b] != bulk[base + b]) {
                    ADD_FAILURE() << std::hex << "byte " << r.at + b << ": row " << int{native[base + b]} << ", bulk "
                                  << int{bulk[base + b]};
                    break;
                }
            base += r.n;
        }
        EXPECT_EQ(t.m.u32(kLanSession + 20), 0u);
    }
}

// The own record's names are copied within their fields, whatever the
// sources hold; the slot's other fields come from the profile words and the
// three frontend flag bytes (a byte above 0x7F sign-extended), +64 kept
// outside the LAN mode, and nothing else is written.
TEST(LanSession, PlayerInfoCopiesStayInTheirFields) {
    Session t;
    const u32 e = t.s.heap->alloc(136);
    std::memset(t.m.at(e, 136, true), 0xEE, 136);
    for (u32 i = 0; i < 16; ++i) t.m.put8(0x830C10 + i, 'n');
    for (u32 i = 0; i < 16; ++i) t.m.put8(0x830C20 + i, 'x');  // the edited name right behind
    for (u32 i = 0; i < 20; ++i) t.m.put8(0x7C23E0 + i, 'p');
    t.m.put8(0x7C23E0 + 20, 'z');
    // The profile's words, each its own value.
    t.m.putf(0x7C24E4, 5.0f);
    t.m.putf(0x7C24E8, 2.0f);
    t.m.putf(0x7C2404, 0.75f);
    t.m.putf(0x7C24F0, -3.5f);
    t.m.put32(0x7C24EC, 0x11223344);
    t.m.put32(0x7C23FC, 0x55667788);
    t.m.put32(0x7C2400, 0x0A0B0C0D);
    t.m.put32(0x7C23F8, 0x31415926);
    t.m.put8(0x655B59, 0xFF);
    t.m.put8(0x655B5A, 0x01);
    t.m.put8(0x830374, 0x80);
    const float ratio = (5.0f / 2.0f) * t.m.f32(0x6282CC);
    const auto diff = tg::GuestDiff::writable(t.m);
    t.n.player_info_520840(e);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .text(e, std::string(16, 'n'))   // nothing past the NUL
                               .u32(e + 24, 0xEEEE)             // the slot id at +40, widened
                               .u32(e + 28, 0)
                               .u32(e + 32, 0)
                               .u8(e + 42, 0)
                               .u8(e + 43, 0)
                               .f32(e + 68, ratio)
                               .f32(e + 72, 0.75f)
                               .text(e + 76, std::string(16, 'p'))  // the 16 bytes the state record sends
                               .f32(e + 96, -3.5f)
                               .u32(e + 100, 0x11223344)
                               .u32(e + 104, 0x55667788)
                               .u32(e + 108, 0x0A0B0C0D)
                               .u32(e + 112, 0x31415926)
                               .u32(e + 116, 0xFFFFFFFF)
                               .u32(e + 120, 1)
                               .u32(e + 124, 0xFFFFFF80)));
}

// The racing count reads at most 75 entries of a table whatever its count
// word says; each with its racing byte (+92) set counts.
TEST(LanSession, TheRacingCountReadsAtMost75Entries) {
    Session t;
    const u32 table = t.s.heap->alloc(108 * 90 + 8);
    struct Case {
        u32 count, racing;
    };
    for (const Case c : {Case{80, 75}, Case{75, 75}, Case{74, 74}, Case{0xFFFFFFFF, 75}}) {
        std::memset(t.m.at(table, 108 * 90 + 8, true), 0, 108 * 90 + 8);
        t.m.put32(table, c.count);
        for (u32 i = 0; i < 90; ++i) t.m.put8(table + 108 * i + 92, 1);
        EXPECT_EQ(t.n.racing_count_456c30(table), c.racing) << c.count;
    }
}

// A slot count word past ten reads no slot past the tenth: a match there
// (the words past the table) would be removed from a table of more than
// ten, which the remove refuses.
TEST(LanSession, SlotsPastTheTenthAreNeverMatched) {
    Session t;
    for (u32 i = 0; i < 10; ++i) {
        std::memset(t.m.at(kSlots + 136 * i, 136, true), 0, 136);
        t.m.put32(kSlots + 136 * i + 24, 300 + i);
    }
    t.m.put32(kSlotCount, 11);
    // The eleventh slot's identity words, where the table ends.
    const u32 eleventh = kSlots + 136 * 10;
    t.m.put32(eleventh + 24, 0x1234);
    t.m.put32(eleventh + 28, 0x5678);
    const u32 p = Session::player(1);
    t.m.put32(p + 24, 1);
    t.m.put32(p + 32 + 24, 0x1234);
    t.m.put32(p + 32 + 28, 0x5678);
    const auto diff = tg::GuestDiff::writable(t.m);
    EXPECT_NO_THROW(t.n.drop_slots_4549f0(p));
    EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << "no slot removed, the count kept";
}

TEST(LanSession, RacingCountOfAnEmptyTable) {
    Session t;
    t.m.put32(0x7DE418, 0);
    EXPECT_EQ(invoke(0x456E30, 0, {}).second, 0u);
}

}  // namespace
