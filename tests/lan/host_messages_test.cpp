// Host and guest messages: sequence numbers and pending marks, a missed
// player list recovered through records 15 and 8, the list merge, joins and
// their seats, the host-location answer and the state byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "join_writes.h"
#include "race_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

constexpr u32 kWriter2 = 0x63AFB0 + 2 * 1328;
// The own public address, 0 while it is not learned.
constexpr u32 kOwnPublic = 0x7D6890;

namespace tg = velora::test_support;
// Every writable byte but the guest stack's and the native scratch stack's,
// where a handler builds its answers.
tg::GuestDiff every_byte_but_the_stacks(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

TEST(LanHostMessages, SequenceNumbersFollowContent) {
    RaceRig r(3, 0, true);
    const u32 sequence = r.session + 104 + 2 * 4;
    // The writer's length (+8), write position (+16), saved length (+20)
    // and changed byte (+22), and its buffer.
    const u32 buffer = r.m.u32(kWriter2 + 4);
    const u32 first = r.m.u32(sequence) + 1;
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.host_message_5162f0(2);
        // Kind 2, its new number, each player's id and state byte (state 2,
        // bit 5 from the word +12 of 0); pending for every player but the
        // own one (player 0).
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kWriter2 + 8, 14)
                                   .u32(kWriter2 + 16, 5)
                                   .u8(kWriter2 + 22, 1)
                                   .bytes(buffer, {2, static_cast<std::uint8_t>(first), 0, 0, 0, 4, 0, 0x22, 8, 0, 0x22,
                                                   12, 0, 0x22})
                                   .u32(sequence, first)
                                   .u8(r.players[1] + 602, 1)
                                   .u8(r.players[2] + 602, 1)));
    }
    for (u32 p : r.players) r.m.put8(p + 602, 0);
    {
        // Unchanged content: the same number, nothing pending; only the
        // writer's position, saved length and changed byte move.
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.host_message_5162f0(2);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kWriter2 + 16, 14).u16(kWriter2 + 20, 14).u8(kWriter2 + 22, 0)));
    }
    // One byte changed (a state), or the length (a player gone): one more.
    r.m.put32(r.players[2] + 8, 3);
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.host_message_5162f0(2);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kWriter2 + 16, 5)
                                   .u8(kWriter2 + 22, 1)
                                   .u8(buffer + 1, static_cast<std::uint8_t>(first + 1))
                                   .u8(buffer + 13, 0x23)
                                   .u32(sequence, first + 1)
                                   .u8(r.players[1] + 602, 1)
                                   .u8(r.players[2] + 602, 1)));
    }
    r.m.put32(r.players[2] + 8, 7);
    for (u32 p : r.players) r.m.put8(p + 602, 0);
    {
        // The gone player's three bytes fall out of the length; the bytes
        // past it stay as they were.
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.host_message_5162f0(2);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kWriter2 + 8, 11)
                                   .u8(buffer + 1, static_cast<std::uint8_t>(first + 2))
                                   .u32(sequence, first + 2)
                                   .u8(r.players[1] + 602, 1)
                                   .u8(r.players[2] + 602, 1)));
    }
    const Bytes w = r.written(kWriter2);
    ASSERT_EQ(w.size(), 5u + 2 * 3);
    EXPECT_EQ(w[1] | w[2] << 8, static_cast<int>(first + 2));
    EXPECT_THROW(r.n.host_message_5162f0(5), std::runtime_error);
    EXPECT_THROW(r.n.host_message_5162f0(7), std::runtime_error);
}

// The guest missed host message 2; record 15 tells it its sum is behind, it
// asks with record 8 at its next allowed frame, the host resends exactly
// the kinds it is behind on.
TEST(LanHostMessages, AMissedMessageIsRecovered) {
    RaceRig host(2, 0, true);
    host.m.put32(host.session + 104 + 4 * 2, 5);
    host.m.put32(host.session + 104 + 4 * 0, 2);
    const u32 guest_player = host.players[1];
    // On the guest: its numbers, with kind 2 one behind.
    const u32 guest_session = host.s.heap->alloc(256);
    for (u32 i = 0; i < 256; i += 4) host.m.put32(guest_session + i, host.m.u32(host.session + i));
    host.m.put8(guest_session + 7, 0);
    host.m.put32(guest_session + 88, host.players[1]);
    host.m.put32(guest_session + 104 + 4 * 2, 4);
    host.m.put32(guest_session + 144, 0);
    host.m.put32(lan::kSessionWord, guest_session);
    // Record 15 with the host's sum (kind 1's number is the session's +108).
    u32 sum = 0;
    for (u32 k = 0; k < 7; ++k) sum += host.m.u32(host.session + 104 + 4 * k);
    Bytes sync = {15};
    put_le(sync, sum, 4);
    const u32 sync_reader = host.reader(sync);
    {
        // Behind: the acknowledgement wanted, no word after the sum (-1),
        // the sum read.
        const auto diff = every_byte_but_the_stacks(host.m);
        host.n.sync_in_515350(sync_reader);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(guest_session + 132, 1)
                                   .u32(guest_session + 164, 0xFFFFFFFFu)
                                   .u32(sync_reader + 12, 5)));
    }
    // The guest's next allowed frame sends record 8.
    const u32 host_player = host.players[0];
    host.m.put32(host_player + 596, 5);
    host.m.put32(host_player + 648, 8);
    host.m.put32(host_player + 656, 0);
    host.m.put32(guest_session + 152, 100);
    host.clear_queues();
    {
        // The host's silence ticked; record 8 with the guest's seven numbers
        // queued first in the host's empty output (no record 16: the host's
        // +656 is 0 and the session's +152 above 5), its frame counter +648
        // and the wanted acknowledgement cleared.
        const auto diff = every_byte_but_the_stacks(host.m);
        EXPECT_EQ(host.n.guest_frame_515800(), 1u);
        Bytes queued = {0, 0, 8};
        for (u32 k = 0; k < 7; ++k) put_le(queued, host.m.u32(guest_session + 104 + 4 * k), 4);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(host_player + 596, 6)
                                   .bytes(host_player + 684, queued)
                                   .u32(host_player + 672, static_cast<u32>(queued.size()))
                                   .u32(host_player + 680, 2)
                                   .u32(host_player + 1988, 2)
                                   .u32(host_player + 648, 0)
                                   .u8(guest_session + 132, 0)));
    }
    const Bytes ack = host.queued(host_player);
    ASSERT_EQ(ack.size(), 29u);
    EXPECT_EQ(ack[0] & 0x9F, 8);
    // On the host: only kind 2 is behind.
    host.m.put32(lan::kSessionWord, host.session);
    Bytes record(ack.begin(), ack.end());
    record[0] = 8;
    for (u32 k = 0; k < 7; ++k) host.m.put8(guest_player + 600 + k, 0);
    const u32 record_reader = host.reader(record);
    const auto diff = every_byte_but_the_stacks(host.m);
    EXPECT_EQ(host.n.guest_in_516c10(8, record_reader, guest_player, 0), 1u);
    // Kind 2 pending, the record read whole; no asked id to clear.
    EXPECT_TRUE(diff.wrote(
        tg::GuestWrites().u8(guest_player + 602, 1).u32(record_reader + 12, static_cast<u32>(record.size()))));
    for (u32 k = 0; k < 7; ++k) EXPECT_EQ(host.m.u8(guest_player + 600 + k), k == 2 ? 1 : 0) << k;
}

// The guest is behind on a message when its sequence is below the held one
// as signed numbers, on either side of the sign bit: a held 0x80000002 is
// below a guest's 3, a guest's 0x80000000 below a held 3. Through the
// runner, so the translated run asks the translation.
TEST(LanHostMessages, AnAcknowledgementIsBehindAsSignedNumbers) {
    struct Case {
        const char* what;
        u32 theirs, held;
        bool behind;
    };
    const Case cases[] = {
        {"one behind", 2, 3, true},
        {"the same", 3, 3, false},
        {"one ahead", 4, 3, false},
        {"a held sequence past the sign bit", 3, 0x80000002u, false},
        {"a guest's sequence past the sign bit", 0x80000000u, 3, true},
        {"both past the sign bit", 0x80000001u, 0x80000002u, true},
    };
    for (const Case& c : cases) {
        RaceRig r(2, 0, true, 2);
        const u32 guest = r.players[1];
        // Type 4's sequences differ, every other one is held alike.
        Bytes ack = {8};
        for (u32 k = 0; k < 7; ++k) {
            r.m.put32(r.session + 104 + 4 * k, k == 4 ? c.held : 7);
            put_le(ack, k == 4 ? c.theirs : 7, 4);
            r.m.put8(guest + 600 + k, 0);
        }
        // The asked ids a pattern, so that their clearing shows.
        r.m.put32(guest + 612, 0x5A5A5A5A);
        r.m.put32(guest + 616, 0x5A5A5A5A);
        const u32 reader = r.reader(ack);
        const auto diff = every_byte_but_the_stacks(r.m);
        const auto [ran, al] = invoke(0x516C10, 0, {8, reader, guest, 0});
        ASSERT_TRUE(ran) << c.what << ": " << native_network_stats().last_fault;
        EXPECT_EQ(al & 0xFF, 1u) << c.what;
        // Type 4 pending where behind; the record read whole, no id in it:
        // the four asked-id slots cleared.
        tg::GuestWrites w;
        if (c.behind) w.u8(guest + 604, 1);
        EXPECT_TRUE(diff.wrote(w.u32(guest + 612, 0).u32(guest + 616, 0).u32(reader + 12, static_cast<u32>(ack.size()))))
            << c.what;
        for (u32 k = 0; k < 7; ++k) EXPECT_EQ(r.m.u8(guest + 600 + k), k == 4 && c.behind ? 1 : 0) << c.what << " " << k;
    }
}

// A host list of five ids the guest has no record of fills the four wanted
// slots and reports the merge incomplete: the number is not stored. Each
// merge writes the host's list and its count, the wanted ids, the states it
// applies and the reader's position, and nothing else.
TEST(LanHostMessages, FiveUnknownIds) {
    RaceRig r(2, 1, false, 2);
    r.m.put32(r.players[1] + 8, 2);
    Bytes b = {2};
    put_le(b, 9, 4);
    const u32 listed[] = {4, 8, 100, 104, 108, 112, 116};
    for (u32 id : listed) {
        put_le(b, id, 2);
        b.push_back(2);
    }
    const u32 first = r.reader(b);
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.host_in_515c30(2, first), 1u);
        tg::GuestWrites want;
        for (u32 k = 0; k < 7; ++k) want.u16(r.session + 64 + 2 * k, static_cast<std::uint16_t>(listed[k]));
        want.u32(r.session + 84, 7);
        for (u32 slot = 0; slot < 4; ++slot) want.u16(r.session + 134 + 2 * slot, static_cast<std::uint16_t>(100 + 4 * slot));
        want.u32(first + 12, static_cast<u32>(b.size()));
        // The number (+112) stays unstored.
        EXPECT_TRUE(diff.wrote(want));
    }
    // Once known, the list merges and its number is kept. The list's old
    // ids are another pattern, so that the two written show and the five
    // past the new count stay.
    for (u32 k = 0; k < 7; ++k) r.m.put16(r.session + 64 + 2 * k, 0xA5A5);
    Bytes c = {2};
    put_le(c, 10, 4);
    for (u32 id : {4u, 8u}) {
        put_le(c, id, 2);
        c.push_back(3);
    }
    const u32 second = r.reader(c);
    const auto diff = every_byte_but_the_stacks(r.m);
    EXPECT_EQ(r.n.host_in_515c30(2, second), 1u);
    // The host's state byte applied, never to the own player; the wanted
    // ids stay for the acknowledgement.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u16(r.session + 64, 4)
                               .u16(r.session + 66, 8)
                               .u32(r.session + 84, 2)
                               .u32(r.session + 104 + 8, 10)
                               .u32(r.players[0] + 8, 3)
                               .u32(second + 12, static_cast<u32>(c.size()))));
}

// Hostile records: refused whole, nothing written past the records.
TEST(LanHostMessages, MalformedRecordsAreRefusedWhole) {
    RaceRig r(2, 1, false, 2);
    Bytes eleven = {2};
    put_le(eleven, 9, 4);
    for (u32 i = 0; i < 11; ++i) {
        put_le(eleven, 4 * (i + 1), 2);
        eleven.push_back(2);
    }
    // Eleven ids are one past the host list's room: the record is refused
    // with only its sequence number read, before any id is stored.
    const u32 hostile = r.reader(eleven);
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_THROW(r.n.host_in_515c30(2, hostile), lan::MalformedDatagram);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(hostile + 12, 5)));
    }
    // Six asked ids on the host keep four; the fields after the slots stay.
    RaceRig h(2, 0, true, 2);
    const u32 guest = h.players[1];
    h.m.put16(guest + 620, 0x5A5A);
    Bytes ack = {8};
    for (u32 k = 0; k < 7; ++k) put_le(ack, 0, 4);
    for (u32 id : {12u, 16u, 20u, 24u, 28u, 32u}) put_le(ack, id, 2);
    const u32 six = h.reader(ack);
    {
        const auto diff = every_byte_but_the_stacks(h.m);
        EXPECT_EQ(h.n.guest_in_516c10(8, six, guest, 0), 1u);
        // Kind 1 is the one behind the host's (session +108 is 5); the
        // surplus ids are read and dropped.
        tg::GuestWrites want;
        want.u8(guest + 601, 1);
        for (u32 slot = 0; slot < 4; ++slot) want.u16(guest + 612 + 2 * slot, static_cast<std::uint16_t>(12 + 4 * slot));
        want.u32(six + 12, static_cast<u32>(ack.size()));
        EXPECT_TRUE(diff.wrote(want));
    }
    // A truncated acknowledgement changes nothing, its reader included.
    Bytes short_ack = {8, 1, 0, 0};
    const u32 truncated = h.reader(short_ack);
    const auto diff = every_byte_but_the_stacks(h.m);
    EXPECT_THROW(h.n.guest_in_516c10(8, truncated, guest, 0), lan::MalformedDatagram);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Joins: seats against the free ones, a changed join id or seat count
// marks the player left, more than four seats is refused.
TEST(LanHostMessages, JoinSeats) {
    struct Case {
        const char* what;
        u32 seats;
        u32 setting;  // the race setup's player setting (signed byte)
        bool welcomed;
        u32 state_after;
    };
    const Case cases[] = {
        {"one seat free", 1, 0, true, 0},
        {"two seats, one free", 2, 0xFF, false, 7},
        {"nine seats", 9, 20, false, 7},
    };
    for (const Case& c : cases) {
        RaceRig r(1, 0, true, 2);
        r.m.put8(0x65A7A7, static_cast<std::uint8_t>(c.setting));
        const u32 p = r.make_player(1, 0, "10.0.0.9", 0);
        r.m.put32(p + 4, 0x1234);
        Bytes b = {10};
        put_le(b, 0x1234, 4);
        b.push_back(static_cast<std::uint8_t>(c.seats));
        b.push_back(0);
        put_le(b, MemoryLan::ip("10.0.0.9"), 4);
        put_le(b, 41455, 2);
        put_le(b, 0, 4);
        r.m.put32(r.session + 20, 2);
        r.m.put32(r.session + 28, p);
        r.m.put32(kIdCounter, 0x0B);  // the next id is 0x30
        // The address record another copy's, so that the request's shows.
        if (c.welcomed) {
            r.m.put32(p + 580, MemoryLan::ip("10.0.0.77"));
            r.m.put16(p + 584, 0x5A5A);
        }
        const Bytes before = r.guest(p + 32, 4 * 136);
        r.peer("10.0.0.9");
        const u32 reader = r.reader(b);
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.guest_in_516c10(10, reader, p, 0);
        if (c.welcomed) {
            // Welcomed: the whole request read; the seat count the only one.
            tg::GuestWrites w;
            welcomed(w, p, 0x30, c.seats, MemoryLan::ip("10.0.0.9"), 41455, 0);
            EXPECT_TRUE(diff.wrote(w.u32(reader + 12, static_cast<u32>(b.size())))) << c.what;
        } else {
            // Refused: the address read into the player (its extra, 0 here,
            // over the rig's), the goodbye's send opening the unicast socket
            // (the rig's words all closed, it is the module's socket 1), the
            // player left and the whole request read; no seat taken.
            EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                       .u32(p + 588, 0)
                                       .u32(kSocketWords[0], 1)
                                       .u32(p + 8, 7)
                                       .u32(reader + 12, static_cast<u32>(b.size()))))
                << c.what;
        }
        const Bytes q = r.queued(p);
        // A refused join hears the goodbye of reason 1 (session full).
        const auto sent = r.at("10.0.0.9");
        EXPECT_EQ(sent.size(), c.welcomed ? 0u : 6u) << c.what;
        for (const auto& d : sent) EXPECT_EQ(Bytes(d.bytes.begin() + 2, d.bytes.end()), (Bytes{17, 1})) << c.what;
        if (c.welcomed) {
            ASSERT_FALSE(q.empty()) << c.what;
            EXPECT_EQ(q[0] & 0x9F, 11) << c.what;
            EXPECT_EQ(r.m.u32(p + 24), c.seats) << c.what;
            EXPECT_NE(r.m.u16(p), 0u) << c.what;
        } else {
            EXPECT_EQ(r.m.u32(p + 24), 0u) << c.what;
            EXPECT_EQ(r.guest(p + 32, 4 * 136), before) << c.what;
        }
        EXPECT_EQ(r.m.u32(p + 8), c.state_after) << c.what;
    }
}

// A stranger's join looks for a free player record first, as the game's
// does: with none free it is not taken (the parse then answers the stranger
// with a leave), however short the request; with one free a request shorter
// than its 16 bytes is refused before the record is taken (no half-made
// player stays), and a whole one is welcomed.
TEST(LanHostMessages, AStrangersJoinLooksForAFreeRecordBeforeItsBytesAreRead) {
    struct Case {
        const char* what;
        u32 players;       // in the session before the join
        std::size_t kept;  // bytes of the request past its type
        bool refused;
        u32 answer, players_after;
    };
    const Case cases[] = {
        {"full, short", 10, 7, false, 0, 10},
        {"full, whole", 10, 16, false, 0, 10},
        {"a record free, short", 1, 7, true, 0, 1},
        {"a record free, whole", 1, 16, false, 1, 2},
    };
    for (const Case& c : cases) {
        RaceRig r(1, 0, true, 2);
        r.m.put8(0x65A7A7, 4);
        Bytes b = {10};
        put_le(b, 0x1234, 4);
        b.push_back(1);
        b.push_back(0);
        put_le(b, MemoryLan::ip("10.0.0.9"), 4);
        put_le(b, 41455, 2);
        put_le(b, 0, 4);
        b.resize(1 + c.kept);
        r.m.put32(r.session + 20, c.players);
        r.m.put32(kIdCounter, 0x0B);  // the next id is 0x30
        const u32 taken = pattern_taken_record(r);
        r.peer("10.0.0.9");
        bool refused = false;
        u32 answer = 0;
        const u32 reader = r.reader(b);
        const auto diff = every_byte_but_the_stacks(r.m);
        try {
            answer = r.n.stranger_join_516ac0(10, reader, 0);
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        // No record taken: nothing written, the request's reader included.
        // One taken: the session's second player, its record reset, the
        // join id read into it and the join welcomed, the request read.
        tg::GuestWrites w;
        if (c.players_after != c.players) {
            player_reset(w, taken).u32(taken + 4, 0x1234).u32(r.session + 20, 2).u32(r.session + 28, taken);
            welcomed(w, taken, 0x30, 1, MemoryLan::ip("10.0.0.9"), 41455, 0).u32(reader + 12, static_cast<u32>(b.size()));
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        if (!c.refused) {
            EXPECT_EQ(answer, c.answer) << c.what;
        }
        EXPECT_EQ(r.m.u32(r.session + 20), c.players_after) << c.what;
    }
}

// The answer goes to where the request came from, never to the address
// the request names; with no known source nobody is answered. An asker
// behind the host's own public address is reached on the local address its
// request names, at the session port.
TEST(LanHostMessages, WhereIsAnsweredWithThirteenBytesToItsSource) {
    struct Case {
        const char* what;
        const char* source;  // null: none known
        unsigned short port;
        const char* own_public;  // null: not learned
        const char* reached;     // null: the source
        unsigned short reached_port;
    };
    const Case cases[] = {
        {"from the named address", "10.0.0.7", 41455, nullptr, nullptr, 0},
        {"from a third address", "10.0.0.9", 41455, nullptr, nullptr, 0},
        {"from another port", "10.0.0.9", 41460, nullptr, nullptr, 0},
        {"from behind another public address", "10.0.0.9", 41460, "10.0.0.5", nullptr, 0},
        {"from behind the host's public address", "10.0.0.9", 41460, "10.0.0.9", "10.0.0.8", 41455},
        {"no source", nullptr, 0, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaceRig r(1, 0, true, 2);
        r.peer("10.0.0.7");
        r.peer("10.0.0.8");
        r.peer("10.0.0.9");
        r.peer("10.0.0.9", 41460);
        r.m.put32(kOwnPublic, c.own_public != nullptr ? MemoryLan::ip(c.own_public) : 0);
        Bytes b = {18};
        put_le(b, MemoryLan::ip("10.0.0.7"), 4);
        put_le(b, 41455, 2);
        put_le(b, MemoryLan::ip("10.0.0.8"), 4);
        u32 source = 0;
        if (c.source != nullptr) {
            source = r.s.heap->alloc(8);
            r.m.put32(source, MemoryLan::ip(c.source));
            r.m.put16(source + 4, c.port);
            r.m.put16(source + 6, 0);
        }
        const char* reached = c.reached != nullptr ? c.reached : c.source;
        const unsigned short reached_port = c.reached != nullptr ? c.reached_port : c.port;
        const u32 reader = r.reader(b);
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.where_516b10(source, reader), c.source != nullptr ? 1u : 0u) << c.what;
        // The requester is built in scratch: of guest memory, the request's
        // ten bytes read and, with a source, the answer's send opening the
        // unicast socket (the rig's words all closed, it is the module's
        // socket 1).
        {
            tg::GuestWrites w;
            w.u32(reader + 12, 11);
            if (c.source != nullptr) w.u32(kSocketWords[0], 1);
            EXPECT_TRUE(diff.wrote(w)) << c.what;
        }
        std::size_t answers = 0;
        const std::pair<const char*, unsigned short> sockets[] = {
            {"10.0.0.7", 41455}, {"10.0.0.8", 41455}, {"10.0.0.9", 41455}, {"10.0.0.9", 41460}};
        for (const auto& [peer, port] : sockets) {
            MemoryLan::Datagram got;
            while (r.net.take(MemoryLan::ip(peer), port, got)) {
                ++answers;
                EXPECT_TRUE(reached != nullptr && std::string(peer) == reached) << c.what << " " << peer;
                EXPECT_EQ(port, reached_port) << c.what;
                ASSERT_EQ(got.bytes.size(), 13u) << c.what;
                EXPECT_EQ(got.bytes[2], 18) << c.what;
                EXPECT_EQ(got.bytes[7] | got.bytes[8] << 8, 41455) << c.what;
            }
        }
        EXPECT_EQ(answers, c.source != nullptr ? 1u : 0u) << c.what;
    }
}

// Ready bits of sub-players 1 and 2 and the word +12 share bits 5 and 6.
TEST(LanHostMessages, StateBytePacking) {
    RaceRig r(1, 0, true, 2);
    const u32 p = r.players[0];
    struct Case {
        u32 seats;
        u32 state;
        u32 ready;  // bit j: sub-player j ready
        u32 word;
        u32 byte;
    };
    const Case cases[] = {
        {1, 2, 0, 0xFFFFFFFF, 0x02}, {1, 3, 1, 0, 0x33},   {2, 2, 2, 0xFFFFFFFF, 0x22},
        {3, 1, 4, 0xFFFFFFFF, 0x41}, {4, 4, 15, 2, 0xF4 | 0x60}, {4, 2, 0, 1, 0x42},
    };
    for (const Case& c : cases) {
        r.m.put32(p + 24, c.seats);
        r.m.put32(p + 8, c.state);
        r.m.put32(p + 12, c.word);
        for (u32 j = 0; j < 4; ++j) r.m.put8(p + 72 + 136 * j + 3, (c.ready >> j) & 1);
        EXPECT_EQ(r.n.state_byte_4f4700(p), c.byte) << c.seats << " " << c.ready;
    }
    // Two seats: each set writes the state and the two seats' ready bytes,
    // and the word only from bits 5 and 6; the ready bytes are set against
    // what is written, and a third seat's (past the count) stays.
    r.m.put32(p + 24, 2);
    r.m.put32(p + 12, 9);
    r.m.put8(p + 75 + 136, 1);
    r.m.put8(p + 75 + 2 * 136, 1);
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.set_state_byte_4f4740(p, 0x13);  // no bit 5 or 6: the word stays
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(p + 8, 3).u8(p + 75, 1).u8(p + 75 + 136, 0)));
    }
    r.m.put8(p + 75 + 136, 1);
    const auto diff = every_byte_but_the_stacks(r.m);
    r.n.set_state_byte_4f4740(p, 0x44);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(p + 8, 4).u32(p + 12, 1).u8(p + 75, 0).u8(p + 75 + 136, 0)));
}

TEST(LanHostMessages, HostTimesOutASilentGuest) {
    RaceRig r(2, 0, true, 3);
    const u32 guest = r.players[1];
    r.m.put32(guest + 596, 238);
    EXPECT_EQ(r.n.host_frame_5165f0(guest), 1u);
    {
        // Timed out: the silence counted on, nothing else written.
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.host_frame_5165f0(guest), 0u);  // 240 racing ticks
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(guest + 596, 240)));
    }
    r.m.put32(r.players[0] + 8, 2);
    r.m.put32(guest + 596, 300);
    EXPECT_EQ(r.n.host_frame_5165f0(guest), 1u);  // 360 outside a race
    r.m.put32(guest + 8, 7);
    // A player left is answered before anything is counted or sent.
    const auto diff = every_byte_but_the_stacks(r.m);
    EXPECT_EQ(r.n.host_frame_5165f0(guest), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// A guest's asked id is answered with record 14 and the state of the
// player holding it, only where that is a third player: an id nobody
// holds, the asker's own and the host's are dropped. The slot and the
// frame counter clear either way.
TEST(LanHostMessages, AnAskedIdIsAnsweredOnlyWithAThirdPlayersState) {
    struct Case {
        const char* what;
        std::uint16_t id;
        bool answered;
    };
    const Case cases[] = {
        {"an id no player holds", 0x44, false},
        {"the asker's own id", 8, false},
        {"the host's id", 4, false},
        {"a third player's id", 12, true},
    };
    for (const Case& c : cases) {
        RaceRig r(3, 0, true);
        const u32 guest = r.players[1];
        r.m.put16(guest + 612, c.id);
        r.m.put32(guest + 648, 8);
        r.m.put32(guest + 596, 100);
        r.m.put32(r.session + 144, 50);  // the guest may send: its silence is past the session's
        r.m.put32(r.session + 152, 6);   // host message 2 is not due
        const u32 w = r.s.heap->alloc(24);
        r.n.new_writer(w, r.s.heap->alloc(1304), 1304);
        r.n.write_byte(w, 14);
        r.n.write_state_4f4790(r.players[2], w);
        const Bytes state = r.written(w);
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.host_frame_5165f0(guest), 1u) << c.what;
        EXPECT_EQ(r.queued(guest), c.answered ? state : Bytes{}) << c.what;
        EXPECT_EQ(r.m.u16(guest + 612), 0u) << c.what;
        EXPECT_EQ(r.m.u32(guest + 648), 0u) << c.what;
        // Dropped: the silence counted (one tick), the slot and the counter
        // cleared, and no record queued.
        if (!c.answered) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(guest + 596, 101).u16(guest + 612, 0).u32(guest + 648, 0)))
                << c.what;
        }
    }
}

// Host message 3 holds the seats (each seat's id and word) of every player
// but one not yet joined (state 0) or gone (state 7), in list order.
TEST(LanHostMessages, TheOnlineMessageSkipsPlayersNotJoinedAndGone) {
    RaceRig r(4, 0, true);
    r.session = kLanSession;
    r.make_session(r.players, r.players[0], r.players[0], true);
    const u32 states[] = {2, 0, 7, 3};
    for (u32 k = 0; k < 4; ++k) {
        const u32 p = r.players[k];
        r.m.put32(p + 8, states[k]);
        r.m.put32(p + 24, k == 3 ? 2 : 1);
        for (u32 j = 0; j < 2; ++j) {
            r.m.put16(p + 72 + 136 * j, static_cast<std::uint16_t>(0x4100 + 0x10 * k + j));
            r.m.put32(p + 88 + 136 * j, 0xA1B2C3D0u + 0x100 * k + j);
        }
    }
    const u32 w = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(256);
    r.n.new_writer(w, buffer, 256);
    // The buffer a pattern, so that every byte written shows.
    std::memset(r.m.at(buffer, 256, true), 0xA5, 256);
    const auto diff = every_byte_but_the_stacks(r.m);
    r.n.host_online_515f70(w);
    const Bytes want = {0x00, 0x41, 0xD0, 0xC3, 0xB2, 0xA1,   // the first player's seat
                        0x30, 0x41, 0xD0, 0xC6, 0xB2, 0xA1,   // the fourth's two
                        0x31, 0x41, 0xD1, 0xC6, 0xB2, 0xA1};
    EXPECT_EQ(r.written(w), want);
    // The seats and the writer's length and position: nothing else.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .bytes(buffer, want)
                               .u32(w + 8, static_cast<u32>(want.size()))
                               .u32(w + 16, static_cast<u32>(want.size()))));
}

// A host record of a numbered kind goes to its handler only with a
// session, a kind of the seven, an own record that has joined and a
// number past the one stored; else nothing is kept, neither the number
// nor what the handler would store (here the online ids' host seat word).
TEST(LanHostMessages, TheVersionGateKeepsNothingWithoutAllItNeeds) {
    struct Case {
        const char* what;
        bool session;
        u32 kind;
        bool own;
        u32 own_state, stored;
        bool kept;
    };
    const Case cases[] = {
        {"a newer number", true, 3, true, 2, 8, true},
        {"no session", false, 3, true, 2, 8, false},
        {"a kind past the seven", true, 7, true, 2, 8, false},
        {"no own record", true, 3, false, 2, 8, false},
        {"an own record not joined", true, 3, true, 0, 8, false},
        {"a number not newer", true, 3, true, 2, 9, false},
    };
    for (const Case& c : cases) {
        RaceRig r(2, 1, false);
        const u32 host_word = r.players[0] + 88 + 136;
        r.m.put32(host_word, 0x01020304);
        r.m.put32(r.session + 104 + 4 * 3, c.stored);
        r.m.put32(r.players[1] + 8, c.own_state);
        if (!c.own) r.m.put32(r.session + 88, 0);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        Bytes record = {3};
        put_le(record, 9, 4);
        put_le(record, 5, 2);  // the host's id (4), seat 1
        put_le(record, 0x5A6B7C8D, 4);
        const u32 reader = r.reader(record);
        const auto diff = every_byte_but_the_stacks(r.m);
        r.n.version_gate_5157b0(c.kind, reader, 0x5155A0);
        // The number is read whatever follows; kept, the handler's word,
        // the number and the rest of the record read.
        tg::GuestWrites want;
        if (c.kept) want.u32(host_word, 0x5A6B7C8Du).u32(r.session + 104 + 4 * 3, 9).u32(reader + 12, 11);
        else want.u32(reader + 12, 5);
        EXPECT_TRUE(diff.wrote(want)) << c.what;
    }
}

// The host's goodbye (record 17): reasons 0 to 4 end the host's record,
// and 1 to 4 post the leave event with the reason moved past 4; a reason
// past 4 is read and nothing else done.
TEST(LanHostMessages, TheHostsGoodbyeByItsReason) {
    struct Case {
        u32 reason;
        bool gone, posted;
    };
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{4, true, true}, Case{5, false, false},
                         Case{0xFF, false, false}}) {
        RaceRig r(2, 1, false);
        r.m.put32(0x830BF0, 0);
        r.m.put32(0x830BF4, 0x99);
        r.m.put32(0x830BF8, 0x99);
        const u32 reader = r.reader({17, static_cast<std::uint8_t>(c.reason)});
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.host_in_515c30(17, reader), 1u) << c.reason;
        // The own player's record stays in state 2 whatever the reason.
        tg::GuestWrites want;
        want.u32(reader + 12, 2);
        if (c.gone) want.u32(r.players[0] + 8, 7);
        if (c.posted) want.u32(0x830BF0, 7).u32(0x830BF4, c.reason + 4).u32(0x830BF8, 0xFFFFFFFFu);
        EXPECT_TRUE(diff.wrote(want)) << c.reason;
    }
}

// Online ids are matched on the id without its seat bits: an id no player
// holds, below a listed one, stores nothing and leaves the merge
// incomplete; the ids around it are stored in their seats.
TEST(LanHostMessages, AnOnlineIdNoPlayerHoldsStoresNothing) {
    RaceRig r(3, 0, false);
    r.m.put16(r.players[2], 20);
    for (u32 p : r.players)
        for (u32 seat = 0; seat < 4; ++seat) r.m.put32(p + 88 + 136 * seat, 0x0D0D0D0D);
    Bytes record = {3};
    put_le(record, 0x0009, 2);  // 8, seat 1
    put_le(record, 0x11223344, 4);
    put_le(record, 0x0012, 2);  // 16, seat 2: nobody's
    put_le(record, 0x55667788, 4);
    put_le(record, 0x0017, 2);  // 20, seat 3
    put_le(record, 0x99AABBCC, 4);
    const u32 reader = r.reader(record);
    const auto diff = every_byte_but_the_stacks(r.m);
    EXPECT_EQ(r.n.online_ids_in_5155a0(reader), 0u);
    // Player 1 seat 1 and player 2 seat 3, every other seat's word kept;
    // the whole record read.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u32(r.players[1] + 88 + 136 * 1, 0x11223344u)
                               .u32(r.players[2] + 88 + 136 * 3, 0x99AABBCCu)
                               .u32(reader + 12, static_cast<u32>(record.size()))));
}

// A guest not yet joined asks the host with record 10 once the host's
// counter is past 4: the join word, 1, whether the LAN session is the
// current one and its word at 0x98A644 negative, and the own addresses.
// Without an own record the frame is a quiet 1, even with the host gone.
TEST(LanHostMessages, AGuestsJoinRequestAndAFrameWithoutAnOwnRecord) {
    struct Case {
        const char* what;
        bool lan_session;
        std::int32_t word;
        u32 counter;
        bool sent;
        std::uint8_t flag;
    };
    const Case cases[] = {
        {"the LAN session, its word negative", true, -1, 5, true, 1},
        {"the LAN session, its word 0", true, 0, 5, true, 0},
        {"another session, the word negative", false, -1, 5, true, 0},
        {"the counter at 4", true, -1, 4, false, 0},
    };
    for (const Case& c : cases) {
        RaceRig r(2, 1, false);
        if (c.lan_session) {
            r.session = kLanSession;
            r.make_session(r.players, r.players[1], r.players[0], false);
        }
        const u32 own = r.players[1], host = r.players[0];
        r.m.put32(own + 8, 0);
        r.m.put32(host + 656, c.counter);
        r.m.put32(0x98A644, static_cast<u32>(c.word));
        r.m.put32(0x7D6888, 0x31323334);
        r.m.put32(own + 580, 0xC0A80107);
        r.m.put16(own + 584, 0xA1B2);
        r.m.put32(own + 588, 0x0A000009);
        r.m.put32(host + 648, 3);  // the host's other counter, which a join request leaves
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.guest_frame_515800(), 1u) << c.what;
        // Not yet due: nothing written anywhere.
        if (!c.sent) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
        }
        const Bytes want = {10, 0x34, 0x33, 0x32, 0x31, 1, c.flag, 0x07, 0x01, 0xA8, 0xC0, 0xB2, 0xA1, 0x09, 0x00, 0x00, 0x0A};
        EXPECT_EQ(r.queued(host), c.sent ? want : Bytes{}) << c.what;
        EXPECT_EQ(r.m.u32(host + 656), c.sent ? 0u : c.counter) << c.what;
    }
    RaceRig r(2, 1, false);
    r.m.put32(r.session + 88, 0);
    r.m.put32(r.players[0] + 8, 7);
    r.m.put32(r.players[0] + 656, 5);
    // Nothing counted, queued or cleared anywhere.
    const auto diff = every_byte_but_the_stacks(r.m);
    EXPECT_EQ(r.n.guest_frame_515800(), 1u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(r.queued(r.players[0]), Bytes{});
}

// The host's player list names the guest's own record and the host's even
// where the guest's list lacks them: those ids are no player to ask for.
// A session without its own or host record matches no id to it (an id of
// 0 then is one the session lacks like any other).
TEST(LanHostMessages, ThePlayerListsOwnAndHostIdsAreNeverAskedFor) {
    struct Case {
        const char* what;
        std::vector<u32> listed;  // of the rig's players
        bool own, host;
        std::vector<u32> ids;
        u32 complete;
        std::uint16_t wanted;
    };
    const Case cases[] = {
        {"the own record not listed", {0, 2}, true, true, {4, 8, 12}, 1, 0},
        {"the host's record not listed", {1, 2}, true, true, {4, 8, 12}, 1, 0},
        {"no own record", {0, 2}, false, true, {0, 4, 12}, 0, 0},
        {"no host record", {1, 2}, true, false, {0, 8, 12}, 0, 0},
        {"an unknown id", {0, 1, 2}, true, true, {4, 8, 10, 12}, 0, 10},
    };
    for (const Case& c : cases) {
        RaceRig r(3, 1, false);
        std::vector<u32> players;
        for (u32 k : c.listed) players.push_back(r.players[k]);
        r.make_session(players, c.own ? r.players[1] : 0, c.host ? r.players[0] : 0, false);
        Bytes b = {2};
        for (u32 id : c.ids) {
            put_le(b, id, 2);
            b.push_back(2);
        }
        // Every player in state 3, so that the state byte's 2 shows where it
        // is applied; the host list in a pattern, so that each id written
        // shows, 0 among them.
        for (u32 p : r.players) r.m.put32(p + 8, 3);
        for (u32 i = 0; i < 20; ++i) r.m.put8(r.session + 64 + i, 0xA5);
        const u32 reader = r.reader(b);
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_EQ(r.n.players_in_515440(reader), c.complete) << c.what;
        tg::GuestWrites want;
        for (u32 i = 0; i < c.ids.size(); ++i) want.u16(r.session + 64 + 2 * i, static_cast<std::uint16_t>(c.ids[i]));
        want.u32(r.session + 84, static_cast<u32>(c.ids.size()));
        // The listed players the list names take its state, the own one not;
        // an id of 0 taken as wanted leaves its free slot as it was.
        for (u32 k : c.listed) {
            const bool named = std::find(c.ids.begin(), c.ids.end(), 4 * (k + 1)) != c.ids.end();
            if (named && !(c.own && k == 1)) want.u32(r.players[k] + 8, 2);
        }
        if (c.wanted != 0) want.u16(r.session + 134, c.wanted);
        want.u32(reader + 12, static_cast<u32>(b.size()));
        EXPECT_TRUE(diff.wrote(want)) << c.what;
    }
}

// A reader whose length is past the sign bit is not walked for ids (the
// position is not below it as signed numbers): its seven numbers are read
// and its asked ids cleared, the record not refused as longer than a
// datagram. A length of that size as an unsigned number that the walk
// would take is refused.
TEST(LanHostMessages, AnAcknowledgementPastTheSignBitIsNotWalked) {
    RaceRig r(2, 0, true, 2);
    const u32 guest = r.players[1];
    Bytes ack = {8};
    for (u32 k = 0; k < 7; ++k) {
        r.m.put32(r.session + 104 + 4 * k, 7);
        put_le(ack, k == 2 ? 6 : 7, 4);
        r.m.put8(guest + 600 + k, 0);
    }
    for (u32 slot = 0; slot < 4; ++slot) r.m.put16(guest + 612 + 2 * slot, static_cast<std::uint16_t>(0x40 + slot));
    const u32 reader = r.reader(ack);
    r.m.put32(reader + 4, 0x80000101u);  // 0x80000100 left: an even count of id bytes
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_NO_THROW(r.n.acknowledgement_516460(reader, guest));
        // Kind 2 behind, the four asked ids cleared, the numbers read.
        tg::GuestWrites want;
        want.u8(guest + 602, 1);
        for (u32 slot = 0; slot < 4; ++slot) want.u16(guest + 612 + 2 * slot, 0);
        want.u32(reader + 12, 29);
        EXPECT_TRUE(diff.wrote(want));
    }
    // Below the sign bit a record's ids are walked: two are stored and the
    // slots after them cleared, and a count past a datagram's bytes is
    // refused before any (the pending byte and the slots are set again, so
    // that each write shows).
    r.m.put8(guest + 602, 0);
    r.m.put16(guest + 616, 0x4242);
    r.m.put16(guest + 618, 0x4242);
    Bytes with_ids = ack;
    put_le(with_ids, 0x10, 2);
    put_le(with_ids, 0x14, 2);
    const u32 walked_ids = r.reader(with_ids);
    {
        const auto diff = every_byte_but_the_stacks(r.m);
        EXPECT_NO_THROW(r.n.acknowledgement_516460(walked_ids, guest));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(guest + 602, 1)
                                   .u16(guest + 612, 0x10)
                                   .u16(guest + 614, 0x14)
                                   .u16(guest + 616, 0)
                                   .u16(guest + 618, 0)
                                   .u32(walked_ids + 12, static_cast<u32>(with_ids.size()))));
    }
    const u32 walked = r.reader(ack);
    r.m.put32(walked + 4, 0x7FFFFF01u);
    const auto diff = every_byte_but_the_stacks(r.m);
    EXPECT_THROW(r.n.acknowledgement_516460(walked, guest), std::exception);
    // Refused before anything is stored, or its reader moved.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

}  // namespace
