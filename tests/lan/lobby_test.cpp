// The lobby: search requests and the host table, the host's reply bytes,
// hosting's seat clipping and settings copy, the join's steps and its
// timeout, the LAN menu's join with nothing selected, the wait screens'
// join and service shutdown on both sides of 0x7D68BC, the record request
// resets, and the LAN menu services run by their rows and by the network
// set from the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "lobby_rig.h"
#include "support/guest_ranges.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::MemoryLan;
using Bytes = std::vector<std::uint8_t>;
namespace tg = velora::test_support;

// Every writable byte but the guest stack's and the native scratch stack's,
// whose frames a call that builds a datagram leaves behind as the guest
// stack's.
tg::GuestDiff outside_the_stacks(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

struct Lobby {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    lan::N n{context(), s};
    PcRaceMemory& m = s.memory;
    int peer = -1;

    Lobby() {
        // The sockets the first tick opened stay this copy's.
        native_network_set_platform(net.platform("10.0.0.2"));
        m.put32(0x659944, 0);
        m.put32(0x7D6890, 0);
        peer = net.platform("10.0.0.9").open(41455, false);
        n.open_socket_491990(0);
        n.open_socket_491990(1);
    }
    ~Lobby() { native_network_set_platform(PcNetworkPlatform{}); }

    u32 broadcasts() {
        u32 count = 0;
        MemoryLan::Datagram d;
        while (net.take(MemoryLan::ip("10.0.0.9"), 41455, d)) {
            EXPECT_EQ(d.bytes, (Bytes{1, 0, 26}));
            ++count;
        }
        return count;
    }
    void reply_from(const char* address, std::uint8_t free_seats = 3) {
        Bytes b(63, 0);
        b[2] = 27;
        b[13] = free_seats;
        b[14] = 1;
        const char name[] = "Host";
        std::memcpy(b.data() + 15, name, 4);
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41456, b, MemoryLan::ip(address), 41455));
    }
};

TEST(LanLobbySearch, RequestsEveryFifteenFramesAndNoneOnAShortListen) {
    Lobby t;
    invoke(0x430630, kLobby);
    t.n.search_4306a0();
    std::vector<u32> sent_at;
    for (u32 frame = 0; frame < 62; ++frame) {
        const u32 countdown = t.m.u32(kSearch + 20);
        t.n.search_430b40(kSearch);
        if (t.broadcasts() != 0) sent_at.push_back(countdown);
    }
    EXPECT_EQ(sent_at, (std::vector<u32>{60, 45, 30, 15}));
    EXPECT_EQ(t.m.u32(kSearch + 20), 0u);
    EXPECT_EQ(t.m.u32(kSearch + 4), 0u);
    t.n.arm_430ee0(kSearch);
    EXPECT_EQ(t.m.u32(kSearch + 4), 1u);
    for (u32 frame = 0; frame < 6; ++frame) t.n.search_430b40(kSearch);
    EXPECT_EQ(t.broadcasts(), 0u);
    EXPECT_EQ(t.m.u32(kSearch + 4), 0u);
    // A target address turns the request into a unicast to it.
    t.n.address_4306d0(MemoryLan::ip("10.0.0.9"));
    t.n.search_4306a0();
    t.n.search_430b40(kSearch);
    MemoryLan::Datagram d;
    ASSERT_TRUE(t.net.take(MemoryLan::ip("10.0.0.9"), 41455, d));
    EXPECT_EQ(d.bytes.size(), 3u);
    EXPECT_EQ(d.bytes[2], 26);
}

TEST(LanLobbySearch, TheHostTable) {
    Lobby t;
    invoke(0x430630, kLobby);
    // A search without a reply leaves the table empty.
    t.m.put32(kHostCount, 3);
    t.n.arm_430ee0(kSearch);
    t.m.put8(kSearch + 24, 0);
    for (int i = 0; i < 5; ++i) t.n.search_430b40(kSearch);
    EXPECT_EQ(t.m.i32(kHostCount), 0);
    // The first reply empties the table; a second from the same address is
    // dropped.
    t.m.put32(kHostCount, 4);
    t.n.arm_430ee0(kSearch);
    t.m.put32(kSearch + 20, 14);
    t.reply_from("10.0.0.5");
    t.reply_from("10.0.0.5", 9);
    t.reply_from("10.0.0.6");
    for (int i = 0; i < 14; ++i) t.n.search_430b40(kSearch);
    ASSERT_EQ(t.m.i32(kHostCount), 2);
    EXPECT_EQ(t.m.u32(kHosts + 32), MemoryLan::ip("10.0.0.5"));
    EXPECT_EQ(t.m.u32(kHosts + 36), 3u);
    EXPECT_EQ(t.m.u32(kHosts + 44), 1u);
    EXPECT_EQ(guest_text(t.m, kHosts + 48, 17), "Host");
    EXPECT_EQ(t.m.u32(kHosts + 144 + 32), MemoryLan::ip("10.0.0.6"));
}

// The reply: 63 bytes, its head the own id big-endian on the wire, the own
// addresses, seats, the two 17-byte texts as they stand, the flag and the
// 13 race settings.
TEST(LanLobbyReply, TheReplysBytes) {
    Lobby t;
    t.m.put32(0x7D6894, MemoryLan::ip("10.0.0.2"));
    t.m.put32(0x7D68B8, 0x4F);  // the next id is 0x140
    ASSERT_TRUE(invoke(0x454100, 0, {}).first);
    const u32 own = t.m.u32(kLobby + 88);
    ASSERT_EQ(t.m.u16(own), 0x140);
    for (u32 i = 0; i < 17; ++i) t.m.put8(0x7C23E0 + i, static_cast<std::uint8_t>('A' + i));
    for (u32 i = 0; i < 17; ++i) t.m.put8(0x65A7B8 + i, static_cast<std::uint8_t>('a' + i));
    for (u32 i = 0; i < 13; ++i) t.m.put8(0x65A7A4 + i, static_cast<std::uint8_t>(0x30 + i));
    t.m.put8(0x65A7A7, 4);
    t.m.put32(0x659944, 4);
    const int searcher = t.net.platform("10.0.0.9").open(41456, true);
    ASSERT_GE(searcher, 0);
    ASSERT_TRUE(t.net.inject(MemoryLan::ip("10.0.0.2"), 41455, Bytes{1, 0, 26}, MemoryLan::ip("10.0.0.9"), 41456));
    t.m.put32(0x659944, 0);
    ASSERT_TRUE(invoke(0x490690, 0, {0}).first);
    MemoryLan::Datagram d;
    ASSERT_TRUE(t.net.take(MemoryLan::ip("10.0.0.9"), 41456, d));
    ASSERT_EQ(d.bytes.size(), 63u);
    Bytes expected = {0x01, 0x40, 27, 10, 0, 0, 2, 0xEF, 0xA1, 10, 0, 0, 2, 5, 1};
    for (u32 i = 0; i < 17; ++i) expected.push_back(static_cast<std::uint8_t>('A' + i));
    for (u32 i = 0; i < 17; ++i) expected.push_back(static_cast<std::uint8_t>('a' + i));
    expected.push_back(0);
    for (u32 i = 0; i < 13; ++i) expected.push_back(static_cast<std::uint8_t>(i == 3 ? 4 : 0x30 + i));
    EXPECT_EQ(d.bytes, expected);
    // Bit 0 or 2 of the LAN flags sets the flag byte.
    for (u32 flags : {1u, 4u, 2u}) {
        t.m.put32(0x659944, flags);
        ASSERT_TRUE(t.net.inject(MemoryLan::ip("10.0.0.2"), 41455, Bytes{1, 0, 26}, MemoryLan::ip("10.0.0.9"), 41456));
        ASSERT_TRUE(invoke(0x490690, 0, {1}).first);
        ASSERT_TRUE(t.net.take(MemoryLan::ip("10.0.0.9"), 41456, d));
        EXPECT_EQ(d.bytes.at(49), flags == 2 ? 0 : 1) << flags;
    }
    // Any other type is left to the other handlers.
    const u32 reader = t.s.heap->alloc(64);
    std::memset(t.m.at(reader, 64, true), 0, 64);
    t.m.put32(reader, reader + 32);
    t.m.put32(reader + 4, 3);
    t.m.put8(reader + 34, 25);
    t.m.put32(reader + 12, 2);
    EXPECT_EQ(t.n.reply_4307b0(reader), 0u);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// A search (record 26) is answered only by the lobby session, active and
// hosting: another current session, an inactive lobby or a lobby that
// does not host answers nothing.
TEST(LanLobbyReply, OnlyAnActiveHostingLobbyAnswers) {
    struct Case {
        const char* what;
        bool lobby;
        std::uint8_t active, hosting;
        u32 answer;
    };
    const Case cases[] = {
        {"the lobby hosting", true, 1, 1, 1},
        {"another session", false, 1, 1, 0},
        {"the lobby inactive", true, 0, 1, 0},
        {"the lobby not hosting", true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Lobby t;
        ASSERT_TRUE(invoke(0x454100, 0, {}).first);
        const int searcher = t.net.platform("10.0.0.9").open(41456, true);
        ASSERT_GE(searcher, 0);
        const u8 active = t.m.u8(kLobby + 5), hosting = t.m.u8(kLobby + 7);
        t.m.put8(kLobby + 5, c.active);
        t.m.put8(kLobby + 7, c.hosting);
        const u8 lan_active = t.m.u8(kLanSession + 5), lan_hosting = t.m.u8(kLanSession + 7);
        if (!c.lobby) {
            t.m.put32(lan::kSessionWord, kLanSession);
            t.m.put8(kLanSession + 5, 1);
            t.m.put8(kLanSession + 7, 1);
        }
        const u32 reader = t.s.heap->alloc(64);
        std::memset(t.m.at(reader, 64, true), 0, 64);
        t.m.put32(reader, reader + 32);
        t.m.put32(reader + 4, 3);
        t.m.put8(reader + 34, 26);
        t.m.put32(reader + 12, 2);
        t.m.put32(reader + 16, MemoryLan::ip("10.0.0.9"));
        t.m.put16(reader + 20, 41456);
        // The answer reads the record's type, its reader one byte on; the
        // others look at nothing of the record and write nothing.
        const auto diff = outside_the_stacks(t.m);
        EXPECT_EQ(t.n.reply_4307b0(reader), c.answer) << c.what;
        tg::GuestWrites writes;
        if (c.answer != 0) writes.u32(reader + 12, 3);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        MemoryLan::Datagram d;
        EXPECT_EQ(t.net.take(MemoryLan::ip("10.0.0.9"), 41456, d), c.answer != 0) << c.what;
        if (c.answer != 0) {
            EXPECT_EQ(d.bytes.at(2), 27) << c.what;
        }
        t.m.put8(kLobby + 5, active);
        t.m.put8(kLobby + 7, hosting);
        t.m.put8(kLanSession + 5, lan_active);
        t.m.put8(kLanSession + 7, lan_hosting);
        EXPECT_EQ(native_network_stats().faults, 0u) << c.what;
    }
}

// A lobby state change sets the gate byte and tells the current session,
// except on the LAN session while its byte at +7 (0x98A657) is set: that
// session alone is told, the gate left as it was.
TEST(LanLobbyHost, AStateChangeSetsTheGateButOnAHostingLanSession) {
    struct Case {
        const char* what;
        u32 session;
        std::uint8_t hosting;
        bool gate;
    };
    const Case cases[] = {
        {"the LAN session hosting", kLanSession, 1, false},
        {"the LAN session joined", kLanSession, 0, true},
        {"the lobby session", kLobby, 1, true},
        {"no session", 0, 1, true},
    };
    for (const Case& c : cases) {
        Lobby t;
        const u32 table = t.s.heap->alloc(16);
        std::memset(t.m.at(table, 16, true), 0, 16);
        t.m.put32(table + 4, 0x454200);  // the session end: its effect shows the call
        const u32 saved = c.session != 0 ? t.m.u32(c.session) : 0;
        if (c.session != 0) {
            t.m.put32(c.session, table);
            t.m.put8(c.session + 5, 1);
        }
        t.m.put32(lan::kSessionWord, c.session);
        t.m.put8(0x98A657, c.hosting);
        t.m.put8(0x7D68D4, 0);
        t.m.put32(0x7D68D8, 0x1F2E3D4C);
        t.m.put32(0x659930, 0x5A6B7C8D);
        if (c.session != 0) t.m.put8(c.session + 8, 0x3C);
        // The state word, the gate where it is set, and the told session's
        // end: its bytes +5, +7 and +8 and the network globals' word.
        tg::GuestWrites writes;
        writes.u32(0x7D68D8, 33);
        if (c.gate) writes.u8(0x7D68D4, 1);
        if (c.session != 0) {
            writes.u32(0x659930, 0).u8(c.session + 5, 0).u8(c.session + 8, 0);
            if (t.m.u8(c.session + 7) != 0) writes.u8(c.session + 7, 0);
        }
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.lobby_state_48ff00(33);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        if (c.session != 0) t.m.put32(c.session, saved);
    }
}

TEST(LanLobbyHost, SeatsAndSettings) {
    Lobby t;
    struct Case {
        std::uint8_t total, reserved;
        u32 total_after, reserved_after;
    };
    for (const Case c : {Case{1, 0, 2, 0}, Case{1, 5, 2, 1}, Case{6, 6, 6, 5}, Case{8, 2, 8, 2}}) {
        t.m.put8(0x65A7B1, c.total);
        t.m.put8(0x65A7B2, c.reserved);
        t.m.put32(0x77FF98, 9);
        t.n.host_open_431b10(1);
        EXPECT_EQ(t.m.u32(0x77FF90), c.total_after);
        EXPECT_EQ(t.m.u32(0x77FF94), c.reserved_after);
        EXPECT_EQ(t.m.u32(0x77FF98), 0u);
        EXPECT_EQ(t.m.u32(lan::kSessionWord), kLanSession);
        EXPECT_EQ(t.m.u32(0x988ED4 + 4), 1u);
    }
    // A 16-character room text is copied without a terminator; a shorter
    // one with zeros after it. Setting bytes are signed.
    // The 13 setting bytes each their own, every fourth above 0x7F; the
    // record filled with 0xAB, so each word written shows and the words
    // between them (+8 to +19) and after the room text keep theirs.
    constexpr u32 kRecord = 0x77FF90;
    for (u32 i = 0; i < 13; ++i) t.m.put8(0x65A7A4 + i, static_cast<std::uint8_t>(i % 4 == 0 ? 0x80 + i : 0x10 + i));
    t.m.put8(0x65A7B1, 7);
    t.m.put8(0x65A7B2, 0xFE);
    const auto copied = [&](const std::vector<std::uint8_t>& room) {
        std::memset(t.m.at(kRecord, 92, true), 0xAB, 92);
        tg::GuestWrites writes;
        for (u32 i = 0; i < 13; ++i)
            writes.u32(kRecord + 20 + 4 * i,
                       static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(t.m.u8(0x65A7A4 + i)))));
        writes.u32(kRecord, 7).u32(kRecord + 4, 0xFFFFFFFE).bytes(kRecord + 72, room);
        const auto diff = tg::GuestDiff::writable(t.m);
        t.n.settings_434eb0(kRecord);
        EXPECT_TRUE(diff.wrote(writes));
    };
    for (u32 i = 0; i < 16; ++i) t.m.put8(0x65A7B8 + i, 'r');
    t.m.put8(0x65A7B8 + 16, 'X');
    copied(std::vector<std::uint8_t>(16, 'r'));
    t.m.put8(0x65A7B8 + 3, 0);
    std::vector<std::uint8_t> short_room(16, 0);
    for (u32 i = 0; i < 3; ++i) short_room[i] = 'r';
    copied(short_room);
}

TEST(LanLobbyJoin, StepsAndTimeouts) {
    Lobby t;
    invoke(0x430630, kLobby);
    t.m.put32(kHostCount, 5);
    for (u32 i = 0; i < 5; ++i) {
        t.m.put32(kHosts + 144 * i + 32, MemoryLan::ip("10.0.0.5") + (i << 24));
        t.m.put32(kHosts + 144 * i + 36, i == 4 ? 0 : 2);
    }
    t.m.put32(0x659934, 3);
    // The session's join operation takes a second word it does not read.
    ASSERT_TRUE(invoke(0x430700, 0, {3, 0}).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(kJoin + 28), 3u);
    EXPECT_EQ(t.m.u32(0x7D6898), 41455u);
    t.m.put32(kJoin + 20, 5);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(kJoin + 20), 6u);
    const u32 host = t.m.u32(kLobby + 92);
    EXPECT_EQ(t.m.u32(host + 580), MemoryLan::ip("10.0.0.5") + (3u << 24));
    // 600 frames of waiting, then the timeout: the frontend at its top
    // class 7 and the word 0x68C81C at 0: no later host has seats.
    owner_top_class(t.m, 7);
    t.m.put32(0x68C81C, 0);
    {
        // A frame of waiting counts itself, and writes nothing else.
        const u32 waited = t.m.u32(kJoin + 24);
        const auto diff = outside_the_stacks(t.m);
        t.n.join_frame_491cd0(kJoin);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kJoin + 24, waited + 1)));
    }
    for (int i = 1; i < 600; ++i) t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(kJoin + 20), 6u);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(kJoin + 20), 0u);
    EXPECT_EQ(t.m.u32(0x7D68D8), 34u);
    EXPECT_EQ(t.m.u32(0x659934), 5u);
    EXPECT_EQ(t.m.u32(0x659938), 0u);
    // A cursor already past the table: the scan stops one past it, as the
    // game's does, not at the count.
    for (const u32 cursor : {4u, 6u, 30u}) {
        t.m.put32(0x659934, cursor);
        t.m.put32(kJoin + 20, 6);
        t.m.put32(kJoin + 24, 600);
        t.n.join_frame_491cd0(kJoin);
        EXPECT_EQ(t.m.u32(0x7D68D8), 34u) << cursor;
        EXPECT_EQ(t.m.u32(0x659934), cursor + 1) << cursor;
    }
    // With seats at host 4 the join moves on to it (state 33).
    t.m.put32(kHosts + 144 * 4 + 36, 1);
    t.m.put32(0x659934, 3);
    t.m.put32(kJoin + 20, 6);
    t.m.put32(kJoin + 24, 600);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(0x7D68D8), 33u);
    EXPECT_EQ(t.m.u32(0x659934), 4u);
    EXPECT_EQ(t.m.u32(0x659938), 5u);
    EXPECT_EQ(t.m.u32(0x65993C), 4u);
    // Any other frontend answer: the LAN event {7, 9}.
    owner_top_class(t.m, 12);
    t.m.put32(kJoin + 20, 6);
    t.m.put32(kJoin + 24, 600);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(0x830BF0), 7u);
    EXPECT_EQ(t.m.u32(0x830BF4), 9u);
    // A LAN event above 1 ends the wait at once.
    t.m.put32(kJoin + 20, 6);
    t.m.put32(kJoin + 24, 0);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(kJoin + 20), 0u);
    // The wait is a signed count: one past the sign bit has not exceeded
    // 600 frames, and the join keeps waiting.
    t.n.clear_event_48f8e0(0x830BF0);
    const u32 quiet = t.m.u32(0x830BF0);
    t.m.put32(kJoin + 20, 6);
    t.m.put32(kJoin + 24, 0x7FFFFFFFu);
    {
        const auto diff = outside_the_stacks(t.m);
        t.n.join_frame_491cd0(kJoin);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kJoin + 24, 0x80000000u)));
    }
    EXPECT_EQ(t.m.u32(0x830BF0), quiet);
    // Accepted: joined.
    t.n.clear_event_48f8e0(0x830BF0);
    const u32 own = t.n.new_player_453df0(kLobby);
    t.m.put32(kLobby + 88, own);
    t.m.put32(own + 8, 1);
    t.m.put32(kJoin + 20, 6);
    t.n.join_frame_491cd0(kJoin);
    EXPECT_EQ(t.m.u32(kJoin + 20), 7u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Joining from the host table with no host chosen (the cursor at -1) or a
// cursor past the table reads no entry: the bytes before the table (here a
// marked word where entry -1's address would stand) never become the host.
TEST(LanLobbyJoin, NoChosenHostReadsNoEntry) {
    Lobby t;
    invoke(0x430630, kLobby);
    t.m.put32(kHostCount, 1);
    t.m.put32(kHosts + 32, MemoryLan::ip("10.0.0.5"));
    t.m.put32(kHosts - 144 + 32, 0xA1B2C3D4);
    // The join's words (the cursor, the host's address and port, the join
    // listener) and the listener's start (its event posted, step 5); nothing
    // else, and nothing read from before the table.
    const auto joined = [&](u32 index, u32 address) {
        t.m.put32(0x7D689C, 0x11111111);
        t.m.put32(0x7D6898, 0x5A5A5A5A);
        t.m.put32(0x830C08, 0);
        t.m.put32(kJoin + 28, 0x22222222);
        t.m.put32(kJoin + 4, 0);
        t.m.put32(kJoin + 20, 0);
        const auto diff = outside_the_stacks(t.m);
        ASSERT_TRUE(invoke(0x430700, 0, {index, 0}).first) << index << " " << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kJoin + 28, index)
                                   .u32(0x7D689C, address)
                                   .u32(0x7D6898, 41455)
                                   .u32(0x830C08, kJoin)
                                   .u32(kJoin + 4, 1)
                                   .u32(kJoin + 20, 5)))
            << index;
    };
    for (const u32 index : {0xFFFFFFFFu, 25u, 0x80000000u}) joined(index, 0);
    joined(0, MemoryLan::ip("10.0.0.5"));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Step 5 with all ten records taken ends the join as a failed one does,
// with no write through address 0.
TEST(LanLobbyJoin, NoFreeRecordForTheHost) {
    Lobby t;
    invoke(0x430630, kLobby);
    t.m.put32(kLobby + 20, 10);
    for (u32 k = 0; k < 10; ++k) t.m.put32(kLobby + 24 + 4 * k, kPlayerRecords + 2160 * k);
    t.m.put32(kJoin + 20, 5);
    t.n.post_event(kJoin + 4, 1);
    t.m.put32(0x830BF0, 0);
    t.m.put32(0x830BF4, 0);
    const u32 host_word = t.m.u32(kLobby + 92);
    t.m.put32(kLobby + 92, 0x5C5C5C5C);  // the host record's word: no record, no write
    // The failure's event (7, then 9), the step back to 0 and the join's
    // own event cleared; no record taken, nothing else written.
    const auto diff = outside_the_stacks(t.m);
    ASSERT_TRUE(invoke(0x491CD0, kJoin).first) << native_network_stats().last_fault;
    EXPECT_TRUE(diff.wrote(
        tg::GuestWrites().u32(0x830BF0, 7).u32(0x830BF4, 9).u32(kJoin + 20, 0).u32(kJoin + 4, 0)));
    t.m.put32(kLobby + 92, host_word);
}

// With no hosts and nothing selected, the LAN menu's join still runs the
// session's routine +16 with {-1, v}: here a text widget's position setter,
// which removes its two words as the join's operation does and writes them
// to the session's words +52 and +56.
TEST(LanLobbyMenu, JoinWithNothingSelected) {
    Lobby t;
    invoke(0x430630, kLobby);
    const u32 table = t.s.heap->alloc(40);
    std::memset(t.m.at(table, 40, true), 0, 40);
    t.m.put32(table + 16, 0x48E530);
    const u32 saved = t.m.u32(kLobby), saved52 = t.m.u32(kLobby + 52), saved56 = t.m.u32(kLobby + 56);
    t.m.put32(kLobby, table);
    t.m.put32(kHostCount, 0);
    t.m.put32(0x659934, 0xFFFFFFFF);
    t.m.put32(kLobby + 52, 0xDDDDDDDD);
    t.m.put32(kLobby + 56, 0xDDDDDDDD);
    ASSERT_TRUE(invoke(0x454180, 0, {1, 7}).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(kLobby + 52), 0xFFFFFFFFu);
    EXPECT_EQ(t.m.u32(kLobby + 56), 7u);
    // Choice 0 with no hosts: nothing.
    t.m.put32(kLobby + 52, 0xDDDDDDDD);
    t.m.put32(kLobby + 56, 0xDDDDDDDD);
    {
        const auto diff = outside_the_stacks(t.m);
        ASSERT_TRUE(invoke(0x454180, 0, {0, 7}).first) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    t.m.put32(kLobby, saved);
    t.m.put32(kLobby + 52, saved52);
    t.m.put32(kLobby + 56, saved56);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The join with no current session calls nothing; with no join listener in
// use it skips that call and still resets the search.
TEST(LanLobbyMenu, JoinWithoutASessionOrAJoinListener) {
    Lobby t;
    const u32 faults = native_network_stats().faults;
    t.m.put32(velora::platform::lan::kSessionWord, 0);
    t.m.put32(0x830C08, 0);
    t.m.put32(kHostCount, 2);
    t.m.put32(0x659934, 1);
    t.m.put32(0x988EA0, 60);
    {
        const auto diff = outside_the_stacks(t.m);
        EXPECT_TRUE(invoke(0x454180, 0, {1, 7}).first) << native_network_stats().last_fault;
        EXPECT_TRUE(invoke(0x454180, 0, {0, 7}).first) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // A session whose slot 4 is a text widget's position setter (two words,
    // removed, written to +52 and +56): the chosen host reaches it and the
    // search reset runs.
    const u32 table = t.s.heap->alloc(40);
    std::memset(t.m.at(table, 40, true), 0, 40);
    t.m.put32(table + 16, 0x48E530);
    const u32 saved = t.m.u32(kLobby), saved52 = t.m.u32(kLobby + 52), saved56 = t.m.u32(kLobby + 56);
    t.m.put32(kLobby, table);
    t.m.put32(velora::platform::lan::kSessionWord, kLobby);
    EXPECT_TRUE(invoke(0x454180, 0, {0, 7}).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(kLobby + 52), 1u);
    EXPECT_EQ(t.m.u32(kLobby + 56), 7u);
    EXPECT_EQ(t.m.u32(0x988EA0), 0u);
    t.m.put32(kLobby, saved);
    t.m.put32(kLobby + 52, saved52);
    t.m.put32(kLobby + 56, saved56);
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// The LAN menu services, one table run by lan/'s rows and by the network
// set from the same bytes: host, back to the lobby, find, join as a guest,
// the join through the current session's slot 4 and the choices that do
// nothing. Their calls out go to the rows in both. A game session not made
// yet (no operation table) is not called through by either.
TEST(LanLobbyMenu, ServicesOverTheNetworkSetLeaveTheRowsBytes) {
    Lobby t;
    const TranslatedModule network = lan::network_module(context(), t.s);
    const PcCallService service = [&t](const PcRaceCall& c) -> u32 { return lan::network_external(context(), t.s, c); };
    const velora::test_support::GuestRanges watched{
        {{0x77FF80, 0xC0}, {0x7D6880, 0x80}, {0x830B00, 0x200}, {0x988D00, 0x300}, {0x98A600, 0x600}}};
    auto snapshot = [&] { return watched.take(t.m); };
    auto restore = [&](const std::vector<std::uint8_t>& all) { watched.put(t.m, all); };
    // A table whose slot 4 removes its two words and writes them to the
    // session's +52 and +56 (a text widget's position setter).
    const u32 join_table = t.s.heap->alloc(32);
    std::memset(t.m.at(join_table, 32, true), 0, 32);
    t.m.put32(join_table + 16, 0x48E530);
    const struct {
        const char* what;
        u32 routine;
        std::vector<u32> args;
        bool changes;
        // Words put after the session word is cleared: the current session,
        // its table, the host count and the chosen host.
        std::vector<std::pair<u32, u32>> words = {};
    } cases[] = {
        {"host the LAN session", 0x454100, {1}, true},
        {"back to the lobby", 0x454100, {0}, true},
        {"menu choice 2: nothing", 0x454100, {2}, false},
        {"find from the lobby", 0x454140, {0, 0}, true},
        {"find: its value unused", 0x454140, {0, 9}, true},
        {"guest, race words kept", 0x454140, {1, 0}, true},
        {"guest, race words reset", 0x454140, {1, 1}, true},
        {"find choice 3: nothing", 0x454140, {3, 1}, false},
        {"join, nothing chosen: the game session's slot 4", 0x454180, {1, 7}, true,
         {{lan::kSessionWord, kLanSession}, {kLanSession, join_table}, {kHostCount, 0}, {0x659934, 0xFFFFFFFF}}},
        {"join, nothing chosen, the game session without its table: nothing", 0x454180, {1, 7}, false,
         {{lan::kSessionWord, kLanSession}, {kLanSession, 0}, {kHostCount, 0}, {0x659934, 0xFFFFFFFF}}},
        {"join choice 0, the game session without its table: the search reset alone", 0x454180, {0, 7}, true,
         {{lan::kSessionWord, kLanSession}, {kLanSession, 0}, {kHostCount, 2}, {0x659934, 1}, {0x830C08, 0},
          {0x988EA0, 60}}},
    };
    const auto start = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restore(start);
        // The race configuration words and the session word as a screen
        // leaves them.
        for (u32 i = 0; i < 14; ++i) t.m.put32(0x77FFEC + 4 * i, 0x40 + i);
        t.m.put32(lan::kSessionWord, 0);
        for (const auto& [at, word] : c.words) t.m.put32(at, word);
        const auto before = snapshot();
        u32 ignored = 0;
        ASSERT_TRUE(lan::network_native_row(context(), t.s, c.routine, 0, c.args.data(),
                                            static_cast<u32>(c.args.size()), ignored));
        const auto native = snapshot();
        restore(before);
        TranslatedRegisters registers;
        translated_call_list(t.m, service, network, c.routine, registers, {c.args.data(), c.args.size()});
        const auto translated = snapshot();
        EXPECT_EQ(native != before, c.changes);
        EXPECT_TRUE(translated == native);
        std::size_t i = 0;
        bool told = false;
        for (const auto& [at, n_bytes] : watched.ranges)
            for (u32 k = 0; k < n_bytes && !told; ++k, ++i)
                if (translated[i] != native[i]) {
                    ADD_FAILURE() << std::hex << "first difference at " << at + k << ": " << int{translated[i]}
                                  << " against " << int{native[i]};
                    told = true;
                }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The menu services' other choices and the join row of a given listener.
TEST(LanLobbyMenu, HostFindAndJoinRows) {
    Lobby t;
    t.m.put32(lan::kSessionWord, 0);
    ASSERT_TRUE(invoke(0x454100, 0, {2}).first);  // neither 0 nor 1: nothing
    EXPECT_EQ(t.m.u32(lan::kSessionWord), 0u);
    ASSERT_TRUE(invoke(0x454100, 0, {1}).first);  // host the LAN session
    EXPECT_EQ(t.m.u32(lan::kSessionWord), kLanSession);
    EXPECT_EQ(t.m.u32(0x988ED4 + 4), 1u);
    ASSERT_TRUE(invoke(0x454140, 0, {0, 0}).first);  // find: the lobby session searches
    EXPECT_EQ(t.m.u32(lan::kSessionWord), kLobby);
    EXPECT_EQ(t.m.u32(kSearch + 20), 60u);
    EXPECT_EQ(t.m.u32(0x988EA8), 0u);
    t.m.put32(0x77FFF0, 0);
    ASSERT_TRUE(invoke(0x454140, 0, {1, 1}).first);  // find as guest of the LAN session
    EXPECT_EQ(t.m.u32(lan::kSessionWord), kLanSession);
    EXPECT_EQ(t.m.u32(0x77FFEC), 1u);
    EXPECT_EQ(t.m.i32(0x77FFF0), -1);
    ASSERT_TRUE(invoke(0x491E60, kJoin).first);
    EXPECT_EQ(t.m.u32(0x830C08), kJoin);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The wait screens' join (0x454B00) and service shutdown (0x4946E0), on
// both sides of the byte 0x7D68BC: the sign-in's steps, as the bulk set's
// copies take them.
TEST(LanLobbyWait, JoinAndServiceDownOnBothSides) {
    Lobby t;
    invoke(0x430630, kLobby);
    // Set: the number parked, lobby state 10, the gate raised and the
    // status request restarted, failed at once without a network service.
    t.m.put8(0x7D68BC, 1);
    t.m.put8(0x7D68BE, 1);
    t.m.put32(0x98A6FC, 0);
    ASSERT_TRUE(invoke(0x454B00, 0, {2, 0}).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(0x63AA70), 2u);
    EXPECT_EQ(t.m.u32(0x7D68D8), 10u);
    EXPECT_EQ(t.m.u8(0x7D68BE), 0);
    EXPECT_EQ(t.m.u8(0x7D68D4), 1);
    EXPECT_EQ(t.m.u32(0x98AAE0 + 4), 2u);
    EXPECT_EQ(t.m.u32(0x98AAE0 + 8), 37u);
    EXPECT_EQ(t.m.u8(0x7D68BF), 0);
    // Clear: the stored names listed, the game session's listeners
    // registered and reset (one listener whose reset clears its event), the
    // name taken, the sign-in by number 2 started (failed without a
    // service: code 38).
    const u32 listener = t.s.heap->alloc(32), table = t.s.heap->alloc(8);
    t.m.put32(table + 4, 0x48F900);
    t.m.put32(listener, table);
    t.m.put32(listener + 16, 0);
    t.m.put32(0x98A650 + 12, listener);
    t.n.post_event(listener + 4, 3);
    t.m.put8(0x7D68BC, 0);
    t.m.put32(0x63AA70, 0);
    const char names[3][8] = {"ann", "bo", "cyd"};
    for (u32 i = 0; i < 3; ++i)
        for (u32 c = 0; c < 4; ++c) t.m.put8(0x7C205C + 16 * i + c, static_cast<std::uint8_t>(names[i][c]));
    ASSERT_TRUE(invoke(0x454B00, 0, {2, 0}).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(0x63AA70), 0u);
    EXPECT_EQ(t.m.u8(0x830C40), 1);
    EXPECT_EQ(t.m.u8(0x830C38), 1);
    EXPECT_EQ(t.m.u8(0x659952 + 32), 'c');
    EXPECT_EQ(t.m.u8(0x830C10), 'c');
    EXPECT_EQ(t.m.u8(0x830C20 + 2), 'd');
    EXPECT_EQ(t.m.u32(0x98AB00 + 88), 2u);
    EXPECT_EQ(t.m.u32(0x98AB00 + 4), 2u);
    EXPECT_EQ(t.m.u32(0x98AB00 + 8), 38u);
    EXPECT_EQ(t.m.u32(listener + 4), 0u);
    // Service down, set: the service cleared, lobby state 10, the session
    // end step, answer 1.
    const u32 service = 0x83612C;
    invoke(0x430630, kLobby);
    t.m.put8(0x7D68BC, 1);
    t.m.put32(service + 20, 8);
    t.m.put32(service + 36, 5);
    t.n.post_event(service + 4, 2);
    t.m.put8(0x7D68CA, 1);
    t.m.put32(0x7D68D8, 0);
    t.n.post_event(kSearch + 4, 1);
    t.m.put8(0x7D68D4, 0);
    t.m.put32(0x98AAE0 + 4, 0);
    auto r = invoke(0x4946E0, service);
    ASSERT_TRUE(r.first) << native_network_stats().last_fault;
    // The shutdown answers in AL.
    EXPECT_EQ(r.second & 0xFF, 1u);
    EXPECT_EQ(t.m.u32(service + 20), 0u);
    EXPECT_EQ(t.m.u32(service + 36), 0u);
    EXPECT_EQ(t.m.u32(service + 4), 0u);
    EXPECT_EQ(t.m.u8(0x7D68CA), 0);
    EXPECT_EQ(t.m.u32(0x7D68D8), 10u);
    // The status restart step: the gate raised, the status request run.
    EXPECT_EQ(t.m.u8(0x7D68D4), 1);
    EXPECT_EQ(t.m.u32(0x98AAE0 + 4), 2u);
    // Clear: the answer of 0x494410's row (0 without a library holder).
    t.m.put8(0x7D68BC, 0);
    t.m.put32(0x98A6FC, 0);
    t.m.put32(0x7D68D8, 0);
    t.m.put32(service + 20, 8);
    r = invoke(0x4946E0, service);
    ASSERT_TRUE(r.first);
    EXPECT_EQ(r.second & 0xFF, 0u);
    EXPECT_EQ(t.m.u32(service + 20), 0u);
    EXPECT_EQ(t.m.u32(0x7D68D8), 0u);
}

// ---- Record request resets ------------------------------------------------------------

TEST(LanRequests, BoundedCopy) {
    Lobby t;
    const u32 from = t.s.heap->alloc(16);
    const u32 to = t.s.heap->alloc(16);
    const char text[] = "network";
    for (u32 i = 0; i < 8; ++i) t.m.put8(from + i, static_cast<std::uint8_t>(text[i]));
    struct Case {
        u32 size;
        const char* result;
        bool touched;
    };
    for (const Case c : {Case{0, "", false}, Case{1, "", true}, Case{4, "net", true}, Case{8, "network", true},
                         Case{16, "network", true}}) {
        std::memset(t.m.at(to, 16, true), 0x7E, 16);
        const auto diff = tg::GuestDiff::writable(t.m);
        const auto [ran, eax] = invoke(0x431BA0, 0, {to, from, c.size});
        ASSERT_TRUE(ran);
        // The source's whole length, cut or not.
        EXPECT_EQ(eax, 7u) << c.size;
        // The text kept and its end, nothing after them.
        tg::GuestWrites writes;
        if (c.touched) writes.text(to, c.result);
        EXPECT_TRUE(diff.wrote(writes)) << c.size;
    }
}

TEST(LanRequests, ResetsOfTheRequestAndTheManager) {
    Lobby t;
    // A request without handles or owned object: reset without any release.
    // The bytes +908 to +918 cleared (not the one after them), the state
    // words set; every other byte, the handle words' zeros and the words
    // between the state words included, keeps its own.
    const u32 request = t.s.heap->alloc(920);
    for (u32 off = 0; off < 920; ++off) t.m.put8(request + off, static_cast<std::uint8_t>(0x40 + off % 0x3F));
    for (u32 off = 24; off < 52; off += 4) t.m.put32(request + off, 0);
    t.m.put32(request + 4, 3);
    t.m.put32(request + 20, 2);
    {
        const auto diff = tg::GuestDiff::writable(t.m);
        ASSERT_TRUE(invoke(0x435FF0, request).first) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .bytes(request + 908, std::vector<std::uint8_t>(11, 0))
                                   .u32(request + 20, 9)
                                   .u32(request + 4, 0)
                                   .u32(request + 8, 0)
                                   .u32(request + 12, 0xFFFFFFFF)));
    }
    // Handles are released and the owned object deleted (its first entry,
    // the row 0x440DF0, stores the 1 it is given at +4).
    const u32 target_table = t.s.heap->alloc(4);
    t.m.put32(target_table, 0x440DF0);
    const u32 target = t.s.heap->alloc(8);
    t.m.put32(target, target_table);
    t.m.put32(target + 4, 1);
    const u32 handle = t.s.heap->alloc(8);
    t.m.put32(handle + 4, target);
    const u32 owned = t.s.heap->alloc(8);
    t.m.put32(owned, target_table);
    t.m.put32(owned + 4, 0);
    t.m.put32(request + 36, handle);
    t.m.put32(request + 48, owned);
    ASSERT_TRUE(invoke(0x435FF0, request).first) << native_network_stats().last_fault;
    EXPECT_EQ(t.m.u32(request + 36), 0u);
    EXPECT_EQ(t.m.u32(handle + 4), 0u);
    EXPECT_EQ(t.m.u32(request + 48), 0u);
    EXPECT_EQ(t.m.u32(owned + 4), 1u);
    // The manager and the session's own request.
    // The manager's counts and flag, each queue entry marked done and each
    // row's words reset; the session's own request reset as above. The
    // request's bytes, patterned so that each of its writes shows, are put
    // back after.
    const u32 manager = t.s.heap->alloc(121664);
    std::memset(t.m.at(manager, 121664, true), 0x22, 121664);
    t.m.put32(manager + 81180, 7);
    constexpr u32 kOwn = 0x98A708;
    const std::vector<std::uint8_t> own(t.m.at(kOwn, 920, false), t.m.at(kOwn, 920, false) + 920);
    for (u32 off = 0; off < 920; ++off) t.m.put8(kOwn + off, static_cast<std::uint8_t>(0x40 + off % 0x3F));
    for (u32 off = 24; off < 52; off += 4) t.m.put32(kOwn + off, 0);
    t.m.put32(kOwn + 20, 3);
    tg::GuestWrites writes;
    writes.bytes(kOwn + 908, std::vector<std::uint8_t>(11, 0))
        .u32(kOwn + 20, 9)
        .u32(kOwn + 4, 0)
        .u32(kOwn + 8, 0)
        .u32(kOwn + 12, 0xFFFFFFFF)
        .u32(manager + 81184, 7)   // the count before
        .u32(manager + 81180, 0)
        .u32(manager + 81188, 0)
        .u8(manager + 81204, 0)
        .u32(manager + 121632, 0);
    for (u32 k = 0; k < 15; ++k) {
        writes.u32(manager + 64 * k + 20, 0xFFFFFFFF).u32(manager + 64 * k + 48, 0).u32(manager + 64 * k + 52, 0);
        writes.u32(manager + 121332 + 20 * k, 0).u32(manager + 121332 + 20 * k + 4, 0).u8(manager + 121332 + 20 * k + 8, 1);
    }
    const auto diff = tg::GuestDiff::writable(t.m);
    ASSERT_TRUE(invoke(0x4940D0, manager).first) << native_network_stats().last_fault;
    EXPECT_TRUE(diff.wrote(writes));
    for (u32 off = 0; off < 920; ++off) t.m.put8(kOwn + off, own[off]);
}

}  // namespace
