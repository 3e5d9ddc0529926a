// What a datagram may make a copy do, decided by where it really came from:
// a head is a player's only from that player's address; a datagram carries
// at most nine records and earns at most one join and one host-location
// answer, each answer going back to its source; a join takes seats 1 to 4
// and is where it came from; a join never finished times out; a state block
// keeps the id and seats of its join; an acknowledgement and a race mark
// are their sender's; the host's start waits a bounded time. Each case over
// the in-memory LAN with the host at 10.0.0.2, the guest at 10.0.0.3 and a
// stranger at 10.0.0.9.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lan/lan_race.h"
#include "crafted_datagrams.h"
#include "join_writes.h"
#include "state_block.h"
#include "race_rig.h"
#include "support/guest_ranges.h"
#include "support/lan_script_harness.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;

constexpr u32 kSetup = 0x65A7A4;

// How many datagrams wait at a peer's socket (taken, and kept in `out`).
std::size_t count_at(RaceRig& r, const char* peer, unsigned short port = 41455, std::vector<Bytes>* out = nullptr) {
    std::size_t n = 0;
    MemoryLan::Datagram d;
    while (r.net.take(MemoryLan::ip(peer), port, d)) {
        ++n;
        if (out != nullptr) out->push_back(d.bytes);
    }
    return n;
}

void receive(RaceRig& r) { r.n.receive_all_490690(0); }

namespace tg = velora::test_support;

// Every writable guest byte but the module's scratch stack, which holds
// the receive loop's readers.
tg::GuestDiff received_diff(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

// Each player's silence count other than 0 first, so that the receive's
// clearing of a known sender's shows.
void quiet(RaceRig& r) {
    for (u32 p : r.players) r.m.put32(p + 596, 0x5A5A5A5A);
}

// What the receive loop writes of a known sender before its records: heard,
// its silence count cleared.
tg::GuestWrites& heard(tg::GuestWrites& w, u32 p) { return w.u8(p + 16, 1).u32(p + 596, 0); }

// A guest hears host records only from its host's address: a stranger
// writing the host's head can neither make it drop its host nor push its
// sequence numbers so far ahead that the host's own messages go stale.
TEST(LanSenders, AHostsHeadFromAnotherAddressIsAStrangers) {
    struct Case {
        const char* what;
        const char* from;
        bool host_left;
    };
    const Case cases[] = {
        {"from a stranger", "10.0.0.9", false},
        {"from the other guest", "10.0.0.4", false},
        {"from the host", "10.0.0.2", true},
    };
    for (const Case& c : cases) {
        RaceRig r(3, 1, false, 2);
        const u32 host = r.players[0];
        r.peer("10.0.0.9");
        r.deliver(datagram(4, {{17, 0}}), c.from);
        quiet(r);
        const auto diff = received_diff(r.m);
        receive(r);
        EXPECT_EQ(r.m.u32(host + 8), c.host_left ? 7u : 2u) << c.what;
        // A stranger's datagram writes nothing; the other guest's only marks
        // it heard; the host's goodbye, its leaving too.
        tg::GuestWrites w;
        if (std::string(c.from) == "10.0.0.4") heard(w, r.players[2]);
        if (c.host_left) heard(w, host).u32(host + 8, 7);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // The stale sequence number: the stranger's 0x7FFFFFFF is not taken,
    // and the host's next setup (number 6, after the 5 the guest holds) is.
    RaceRig r(2, 1, false, 2);
    Bytes setup = {1};
    put_le(setup, 0x7FFFFFFF, 4);
    for (u32 i = 0; i < 40; ++i) setup.push_back(0xEE);
    r.deliver(datagram(4, {setup}), "10.0.0.9");
    quiet(r);
    {
        const auto diff = received_diff(r.m);
        receive(r);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(r.m.u32(r.session + 104 + 4), 5u);
    // The host's setup under the number the guest holds: already had.
    const std::uint8_t had = r.m.u8(kSetup + 5);
    Bytes again = {1};
    put_le(again, 5, 4);
    for (u32 i = 0; i < 40; ++i) again.push_back(0xEE);
    r.deliver(datagram(4, {again}), "10.0.0.2");
    quiet(r);
    {
        // The host heard, nothing of its setup taken.
        const auto diff = received_diff(r.m);
        receive(r);
        tg::GuestWrites w;
        EXPECT_TRUE(diff.wrote(heard(w, r.players[0])));
    }
    EXPECT_EQ(r.m.u8(kSetup + 5), had);
    Bytes real = {1};
    put_le(real, 6, 4);
    for (u32 i = 0; i < 40; ++i) real.push_back(static_cast<std::uint8_t>(i));
    r.deliver(datagram(4, {real}), "10.0.0.2");
    receive(r);
    EXPECT_EQ(r.m.u32(r.session + 104 + 4), 6u);
    EXPECT_EQ(r.m.u8(kSetup + 5), 5);
}

// A host answers a host-location request once per datagram, at the
// datagram's source; a datagram of more records than any writer sends is
// dropped whole and counted.
TEST(LanSenders, RecordsPerDatagramAndWhereAnswers) {
    struct Case {
        u32 records;
        std::size_t answers;
        bool dropped;
    };
    const Case cases[] = {{1, 1, false}, {2, 1, false}, {9, 1, false}, {10, 0, true}, {169, 0, true}};
    for (const Case& c : cases) {
        RaceRig r(1, 0, true, 2);
        r.peer("10.0.0.7");
        r.peer("10.0.0.9");
        const std::vector<Bytes> records(c.records, where_record("10.0.0.7"));
        const Bytes d = datagram(0, records);
        ASSERT_LE(d.size(), 2048u);
        const u32 dropped = native_network_stats().dropped;
        r.deliver(d, "10.0.0.9");
        const auto diff = received_diff(r.m);
        receive(r);
        // A stranger's requests are answered from the scratch stack: of
        // guest memory nothing is written, answered or dropped.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.records;
        std::vector<Bytes> answers;
        EXPECT_EQ(count_at(r, "10.0.0.9", 41455, &answers), c.answers) << c.records;
        EXPECT_EQ(count_at(r, "10.0.0.7"), 0u) << c.records;
        for (const Bytes& a : answers) {
            ASSERT_EQ(a.size(), 13u);
            EXPECT_EQ(a[2], 18);
        }
        EXPECT_EQ(native_network_stats().dropped, dropped + (c.dropped ? 1u : 0u)) << c.records;
    }
}

// Strangers' joins: one per datagram, one to four seats, and the player is
// where the datagram came from whatever address the request names.
TEST(LanSenders, StrangerJoins) {
    struct Case {
        const char* what;
        u32 records;
        u32 seats;
        u32 players_after;  // the session's, the host included
        std::size_t leaves;  // goodbyes of reason 1 at the stranger
    };
    const Case cases[] = {
        {"one join of one seat", 1, 1, 2, 0},
        {"nine joins in one datagram", 9, 1, 2, 0},
        {"a join of no seat", 1, 0, 2, 6},
        {"nine joins of no seat", 9, 0, 2, 6},
        {"a join of five seats", 1, 5, 2, 6},
    };
    for (const Case& c : cases) {
        RaceRig r(1, 0, true, 2);
        r.m.put8(0x65A7A7, 6);
        r.peer("10.0.0.9");
        r.peer("10.0.0.50");
        std::vector<Bytes> records;
        for (u32 i = 0; i < c.records; ++i) records.push_back(join_record(0x100 + i, c.seats, "10.0.0.50"));
        r.deliver(datagram(0, records), "10.0.0.9");
        r.m.put32(kIdCounter, 0x0B);  // the next id is 0x30
        const u32 taken = pattern_taken_record(r);
        const auto diff = received_diff(r.m);
        receive(r);
        // The first join takes the record: the session's second player,
        // reset, its join id and the request's address record read, the
        // source's address over the one it names; the later joins of the
        // datagram write nothing. Seats out of range: the player left (its
        // goodbyes go out unqueued); else the join welcomed. A stranger is
        // nobody: not marked heard.
        tg::GuestWrites w;
        player_reset(w, taken).u32(taken + 4, 0x100).u32(r.session + 20, 2).u32(r.session + 28, taken);
        if (c.leaves == 0)
            welcomed(w, taken, 0x30, c.seats, MemoryLan::ip("10.0.0.9"), 41455, MemoryLan::ip("10.0.0.50"));
        else
            w.u32(taken + 580, MemoryLan::ip("10.0.0.9")).u16(taken + 584, 41455).u32(taken + 588, MemoryLan::ip("10.0.0.50")).u32(taken + 8, 7);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        ASSERT_EQ(r.m.u32(r.session + 20), c.players_after) << c.what;
        const u32 joined = r.m.u32(r.session + 24) == r.players[0] ? r.m.u32(r.session + 28) : r.m.u32(r.session + 24);
        EXPECT_EQ(r.m.u32(joined + 580), MemoryLan::ip("10.0.0.9")) << c.what;
        EXPECT_EQ(r.m.u32(joined + 588), MemoryLan::ip("10.0.0.50")) << c.what;  // only its second address
        std::vector<Bytes> at_stranger;
        count_at(r, "10.0.0.9", 41455, &at_stranger);
        EXPECT_EQ(at_stranger.size(), c.leaves) << c.what;
        for (const Bytes& d : at_stranger) EXPECT_EQ(Bytes(d.begin() + 2, d.end()), (Bytes{17, 1})) << c.what;
        EXPECT_EQ(count_at(r, "10.0.0.50"), 0u) << c.what;
        if (c.leaves == 0) {
            EXPECT_EQ(r.m.u32(joined + 24), c.seats) << c.what;
            r.n.flush_4f4d80(joined);
            std::vector<Bytes> welcome;
            count_at(r, "10.0.0.9", 41455, &welcome);
            ASSERT_EQ(welcome.size(), 1u) << c.what;
            EXPECT_EQ(welcome[0][2] & 0x9F, 11) << c.what;
        } else {
            EXPECT_EQ(r.m.u32(joined + 8), 7u) << c.what;
        }
    }
}

// A player that never finishes its join times out as a silent player does.
TEST(LanSenders, AJoinNeverFinishedTimesOut) {
    struct Case {
        u32 state;
        u32 silent;
        u32 kept;
    };
    const Case cases[] = {{0, 100, 1}, {0, 358, 1}, {0, 359, 0}, {0, 5000, 0}, {2, 358, 1}, {2, 359, 0}};
    for (const Case& c : cases) {
        RaceRig r(2, 0, true, 2);
        const u32 guest = r.players[1];
        r.m.put32(guest + 8, c.state);
        r.m.put32(guest + 596, c.silent);
        const auto diff = received_diff(r.m);
        EXPECT_EQ(r.n.host_frame_5165f0(guest), c.kept) << c.state << " " << c.silent;
        // The frame's tick on the silence count; a joined guest kept gets
        // host message 2 (its writer empty in this rig: the head alone), as
        // the session's +152 is 5 or less.
        tg::GuestWrites w;
        w.u32(guest + 596, c.silent + 1);
        if (c.state == 2 && c.kept != 0) w.u32(guest + 664 + 8, 2).u32(guest + 664 + 16, 2).u32(guest + 1988, 2);
        EXPECT_TRUE(diff.wrote(w)) << c.state << " " << c.silent;
    }
}

// After its join a guest's state block cannot change the id or the seats
// the host holds for it, nor the address its datagrams come from.
TEST(LanSenders, AStateBlockKeepsTheJoin) {
    struct Case {
        const char* what;
        std::uint16_t id;
        u32 seats;
        bool taken;
    };
    const Case cases[] = {
        {"its own id and seats", 8, 1, true},
        {"another id", 12, 1, false},
        {"the host's id", 4, 1, false},
        {"more seats", 8, 4, false},
    };
    for (const Case& c : cases) {
        for (const u32 type : {12u, 25u}) {
            RaceRig r(2, 0, true, 2);
            const u32 guest = r.players[1];
            r.m.put32(guest + 24, 1);
            // The block as a copy writes it, from a record of its own.
            const u32 own = TransportRig::player(5);
            r.make_player(5, c.id, "10.0.0.77", 2);
            r.m.put32(own + 24, c.seats);
            r.m.put32(own + 592, 0x1A5);  // a class byte the guest's record does not hold
            // The block's entries counting bytes, the guest's a pattern and
            // its local address, class and link words others, so that each
            // field the block carries shows where it lands.
            for (u32 b = 0; b < 4 * kEntrySize; ++b) r.m.put8(own + 32 + b, static_cast<std::uint8_t>(3 + 7 * b));
            std::memset(r.m.at(guest + 32, 4 * kEntrySize, true), 0xA5, 4 * kEntrySize);
            r.m.put32(guest + 588, 0xA5A5A5A5);
            r.m.put32(guest + 592, 0xA5A5A5A5);
            r.m.put32(guest + 12, 0xA5A5A5A5);
            r.m.put32(0x7DCBE0 + 1360, 0);  // no name slots to drop
            const u32 w = r.s.heap->alloc(24);
            const u32 buffer = r.s.heap->alloc(1024);
            r.n.new_writer(w, buffer, 1024);
            r.n.write_byte(w, type);
            r.n.write_state_4f4790(own, w);
            const Bytes record = r.guest(buffer, r.m.u32(w + 8));
            const u32 dropped = native_network_stats().dropped;
            r.deliver(datagram(8, {record}), "10.0.0.3");
            quiet(r);
            const auto diff = received_diff(r.m);
            receive(r);
            // Refused, the guest is heard and nothing of the block is taken.
            if (!c.taken) {
                tg::GuestWrites w;
                EXPECT_TRUE(diff.wrote(heard(w, guest))) << c.what << " " << type;
            } else {
                // Taken: the guest heard; the block read into its record:
                // the id (on its four entries), the seats, the local
                // address (the outside one and the port stay the source's),
                // the class and link bytes widened, and each entry's fields
                // (the names and the second names given their NULs, the flag
                // as 0 or 1, the low bytes widened, +44 cleared).
                tg::GuestWrites w;
                heard(w, guest);
                // Its id and seats are those it holds already: their words
                // cannot show.
                w.u32(guest + 588, MemoryLan::ip("10.0.0.77"));
                w.u32(guest + 592, r.m.u8(own + 592)).u32(guest + 12, r.m.u8(own + 12));
                for (u32 e = 0; e < 4; ++e) w.u16(guest + 32 + kEntrySize * e + 40, static_cast<std::uint16_t>(c.id | e));
                for (u32 e = 0; e < c.seats; ++e) {
                    const u32 from = own + 32 + kEntrySize * e, to = guest + 32 + kEntrySize * e;
                    w.bytes(to, r.guest(from, 16)).u8(to + 16, 0).bytes(to + 24, r.guest(from + 24, 16));
                    w.u8(to + 42, r.m.u8(from + 42) != 0 ? 1 : 0);
                    for (u32 off : {64u, 68u, 72u, 96u, 100u}) w.u32(to + off, r.m.u32(from + off));
                    w.bytes(to + 76, r.guest(from + 76, 16)).u8(to + 92, 0);
                    for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) w.u32(to + off, r.m.u8(from + off));
                    w.u32(to + 44, 0);
                }
                // A join's state (type 12) is answered: record 13, the race
                // number (0, no LAN flag lowering it) and the host's state
                // block, queued first in the guest's empty output.
                if (type == 12) {
                    Bytes queued = {0, 0, 13};
                    put_le(queued, r.m.u32(kRaceNumber), 4);
                    const Bytes host = state_block(r, r.players[0]);
                    queued.insert(queued.end(), host.begin(), host.end());
                    w.bytes(guest + 684, queued).u32(guest + 664 + 8, static_cast<u32>(queued.size()));
                    w.u32(guest + 664 + 16, 2).u32(guest + 1988, 2);
                }
                EXPECT_TRUE(diff.wrote(w)) << c.what << " " << type;
            }
            EXPECT_EQ(r.m.u16(guest), c.taken ? c.id : 8u) << c.what << " " << type;
            EXPECT_EQ(r.m.u32(guest + 24), c.taken ? c.seats : 1u) << c.what << " " << type;
            EXPECT_EQ(r.m.u32(guest + 580), MemoryLan::ip("10.0.0.3")) << c.what << " " << type;
            EXPECT_EQ(native_network_stats().dropped, dropped + (c.taken ? 0u : 1u)) << c.what << " " << type;
        }
    }
}

// On the LAN session the host counts the seats its guests took: a guest
// that joined with one seat and then claims four in its state block gives
// back one when it leaves, and the count does not wrap.
TEST(LanSenders, TheSeatsTakenNeverWrap) {
    RaceRig r(2, 0, true, 2);
    r.session = lan::race::kLanSession;
    r.make_session(r.players, r.players[0], r.players[0], true);
    r.m.put8(0x98A657, 1);
    const u32 block = 0x77FF90, guest = r.players[1];
    r.m.put32(block, 4);
    r.m.put32(block + 8, 1);  // the guest's one seat
    r.m.put32(guest + 24, 1);
    r.m.put32(guest + 20, 0);
    const u32 w = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(1024);
    const u32 claim = TransportRig::player(5);
    r.make_player(5, 8, "10.0.0.3", 2);
    r.m.put32(claim + 24, 4);
    r.n.new_writer(w, buffer, 1024);
    r.n.write_byte(w, 25);
    r.n.write_state_4f4790(claim, w);
    r.deliver(datagram(8, {r.guest(buffer, r.m.u32(w + 8))}), "10.0.0.3");
    receive(r);
    // The removal's whole difference: the guest's record a pattern but for
    // what the removal reads (its reserved seats and seats, its one entry's
    // name), so that its reset shows; the name slots empty, the first a
    // pattern, so that the copy shows.
    const u32 seats = r.m.u32(guest + 24), reserved = r.m.u32(guest + 20);
    std::memset(r.m.at(guest, kPlayerSize, true), 0xA5, kPlayerSize);
    r.n.new_writer(guest + 664, guest + 684, 1304);
    r.m.put32(guest + 672, 0xA5A5A5A5);
    r.m.put32(guest + 680, 0xA5A5A5A5);
    r.m.put32(guest + 20, reserved);
    r.m.put32(guest + 24, seats);
    std::memcpy(r.m.at(guest + 32, 7, true), "racer1", 7);
    constexpr u32 kNameSlots = 0x7DCBE0, kNameSlotCount = kNameSlots + 1360;
    r.m.put32(kNameSlotCount, 0);
    std::memset(r.m.at(kNameSlots, kEntrySize, true), 0x5A, kEntrySize);
    Bytes named = r.guest(guest + 32, kEntrySize);
    named[128] = 0;
    const auto diff = received_diff(r.m);
    r.n.remove_player_454bb0(lan::race::kLanSession, guest);
    // Its entry in the first name slot (not yet taken in), the count 1;
    // the seats taken less the one it took, the reserved ones as they were
    // (none held); the record reset; the session's count one lower, the
    // guest the last in its list.
    // Its reserved seats are none already: that word of the reset cannot
    // show.
    tg::GuestWrites reset, removed;
    player_reset(reset, guest);
    for (const auto& [at, bytes] : reset.entries())
        if (at != guest + 20) removed.bytes(at, bytes);
    removed.bytes(kNameSlots, named).u32(kNameSlotCount, 1).u32(block + 8, 0);
    EXPECT_TRUE(diff.wrote(removed.u32(lan::race::kLanSession + 20, 1)));
    EXPECT_EQ(r.m.u32(block + 8), 0u);
}

// A start acknowledgement marks its sender only, matched on the sender's
// whole id: two guests whose ids share a low byte cannot answer for each
// other, and a guest cannot answer for another.
TEST(LanSenders, AnAcknowledgementMarksItsSender) {
    struct Case {
        const char* what;
        const char* from;
        std::uint16_t head;
        u32 byte;
        bool first, second;
    };
    const Case cases[] = {
        {"the first for itself", "10.0.0.3", 0x108, 0x08, true, false},
        {"the second for itself", "10.0.0.4", 0x208, 0x08, false, true},
        {"the first naming another byte", "10.0.0.3", 0x108, 0x0C, false, false},
        {"a stranger with the first's head", "10.0.0.9", 0x108, 0x08, false, false},
    };
    for (const Case& c : cases) {
        RaceRig r(3, 0, true, 3);
        const u32 first = r.players[1], second = r.players[2];
        r.n.set_id_4f46a0(first, 0x108);
        r.n.set_id_4f46a0(second, 0x208);
        r.m.put32(kStartState, 10);
        for (u32 p : r.players) r.m.put8(p + 576, 0);
        r.deliver(datagram(c.head, {{22, 1, static_cast<std::uint8_t>(c.byte)}}), c.from);
        quiet(r);
        const auto diff = received_diff(r.m);
        receive(r);
        // The sender heard (a stranger is nobody) and, naming itself, marked.
        tg::GuestWrites w;
        const std::string from = c.from;
        if (from == "10.0.0.3") heard(w, first);
        if (from == "10.0.0.4") heard(w, second);
        if (c.first) w.u8(first + 576, 1);
        if (c.second) w.u8(second + 576, 1);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

// A race mark is taken for what its source backs: a sender's mark about
// itself, on the host as on a guest; on a guest, any its host relays. A
// mark about a third player from a guest, or one naming nobody (an id with
// a high bit set among them), is passed over.
TEST(LanSenders, ARaceMarkIsItsSenders) {
    auto mark = [](u32 id) {
        Bytes b = {24, 1};
        put_le(b, id, 4);
        put_le(b, 0x3F800000, 4);
        b.push_back(0x81);
        return b;
    };
    struct Case {
        const char* what;
        bool hosting;
        const char* from;
        std::uint16_t head;
        u32 named;
        int marked;  // index of the player marked, -1: none
    };
    const Case cases[] = {
        {"host: a guest naming itself", true, "10.0.0.3", 8, 8, 1},
        {"host: a guest naming another", true, "10.0.0.3", 8, 12, -1},
        {"host: a guest naming the host's id with a high bit", true, "10.0.0.3", 8, 0x10004, -1},
        {"host: a guest naming its own id with a high bit", true, "10.0.0.3", 8, 0x10008, -1},
        {"host: a stranger", true, "10.0.0.9", 8, 8, -1},
        {"guest: its host naming a player", false, "10.0.0.2", 4, 12, 2},
        {"guest: its host naming a player's id with a high bit", false, "10.0.0.2", 4, 0x1000C, -1},
        {"guest: another guest naming itself", false, "10.0.0.4", 12, 12, 2},
        {"guest: another guest naming the host", false, "10.0.0.4", 12, 4, -1},
        {"guest: another guest naming the host's id with a high bit", false, "10.0.0.4", 12, 0x10004, -1},
    };
    for (const Case& c : cases) {
        RaceRig r(3, c.hosting ? 0 : 1, c.hosting, 3);
        r.deliver(datagram(c.head, {mark(c.named)}), c.from);
        quiet(r);
        const auto diff = received_diff(r.m);
        receive(r);
        // The sender heard (a stranger is nobody); the player marked: the
        // mark present, its value, its kind (the flags' bit 7) and index
        // (their low two bits).
        tg::GuestWrites w;
        const std::string from = c.from;
        for (u32 i = 0; i < 3; ++i)
            if (from == "10.0.0." + std::to_string(2 + i)) heard(w, r.players[i]);
        if (c.marked >= 0) {
            const u32 p = r.players[static_cast<u32>(c.marked)];
            w.u8(p + 2140, 1).u32(p + 2144, 0x3F800000).u8(p + 2148, 1).u32(p + 2152, 1);
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // The host passes a guest's own mark on to every player in the room
    // (state 1 or 2) but itself: the sender too while it is in the room, as
    // the game walks the list.
    struct Relay {
        u32 sender_state;
        bool back_to_the_sender;
    };
    for (const Relay& row : {Relay{1, true}, Relay{2, true}, Relay{3, false}}) {
        SCOPED_TRACE(testing::Message() << "the sender in state " << row.sender_state);
        RaceRig r(3, 0, true, 2);
        r.m.put32(r.players[1] + 8, row.sender_state);
        r.clear_queues();
        r.deliver(datagram(8, {mark(8)}), "10.0.0.3");
        receive(r);
        EXPECT_EQ(r.m.u8(r.players[1] + 2140), 1);
        EXPECT_EQ(r.m.u8(r.players[2] + 2140), 0);
        EXPECT_EQ(r.queued(r.players[2]), mark(8));
        EXPECT_EQ(r.queued(r.players[1]), row.back_to_the_sender ? mark(8) : Bytes{});
        EXPECT_TRUE(r.queued(r.players[0]).empty());
    }
}

// Host message 6's writer, the go's.
constexpr u32 kWriter6 = 0x63AFB0 + 6 * 1328;

// The go's writer emptied, its buffer a pattern, so that the go's message
// shows whole whatever an earlier row left there.
void empty_go_writer(RaceRig& r) {
    const u32 buffer = r.m.u32(kWriter6 + 4), capacity = r.m.u32(kWriter6 + 12);
    r.n.new_writer(kWriter6, buffer, capacity);
    std::memset(r.m.at(buffer, capacity, true), 0xA5, capacity);
}

// What the go writes: host message 6 built (the kind, its sequence number
// one up from the session's 0, the race number's low byte), its writer's
// length and position (its changed byte stays clear: over an empty writer
// the new length alone tells the change); the number stored; pending for
// every guest; the start state 7.
tg::GuestWrites& go_writes(tg::GuestWrites& w, RaceRig& r) {
    const u32 buffer = r.m.u32(kWriter6 + 4);
    w.bytes(buffer, {6, 1, 0, 0, 0, static_cast<std::uint8_t>(r.m.u32(kRaceNumber))});
    w.u32(kWriter6 + 8, 6).u32(kWriter6 + 16, 5).u32(r.session + 104 + 4 * 6, 1);
    for (std::size_t k = 1; k < r.players.size(); ++k) w.u8(r.players[k] + 606, 1);
    return w.u32(kStartState, 7);
}

// A guest that never acknowledges holds the host's start only so long:
// then it is sent away (six leaves of reason 2 at its address) and the go
// goes out to the others.
TEST(LanSenders, TheStartWaitsABoundedTime) {
    RaceRig r(3, 0, true, 3);
    const u32 quiet = r.players[1], answering = r.players[2];
    r.peer("10.0.0.3");
    r.m.put32(kRaceNumber, 1);
    r.n.host_message_5162f0(4);  // the start table of all three
    ASSERT_EQ(r.m.u32(0x850B34), 3u);
    r.m.put32(kStartState, 2);
    r.n.race_start_4f5680();
    ASSERT_EQ(r.m.u32(kStartState), 10u);
    r.m.put8(answering + 576, 1);
    empty_go_writer(r);
    u32 ticks = 0;
    while (r.m.u32(kStartState) == 10 && ticks < 5000) {
        // Waiting ticks write nothing; the last sends the quiet guest away
        // (its goodbyes' send opening the unicast socket, the rig's words
        // all closed: the module's socket 1) and the go.
        const auto diff = received_diff(r.m);
        r.n.race_start_4f5680();
        ++ticks;
        tg::GuestWrites w;
        if (r.m.u32(kStartState) != 10) go_writes(w, r).u32(quiet + 8, 7).u32(kSocketWords[0], 1);
        if (ticks < 3 || r.m.u32(kStartState) != 10) { EXPECT_TRUE(diff.wrote(w)) << ticks; }
    }
    EXPECT_EQ(r.m.u32(kStartState), 7u);
    EXPECT_GT(ticks, 500u);
    EXPECT_LT(ticks, 700u);
    EXPECT_EQ(r.m.u32(quiet + 8), 7u);
    EXPECT_EQ(r.m.u32(answering + 8), 3u);
    std::vector<Bytes> leaves;
    count_at(r, "10.0.0.3", 41455, &leaves);
    ASSERT_EQ(leaves.size(), 6u);
    for (const Bytes& d : leaves) EXPECT_EQ(Bytes(d.begin() + 2, d.end()), (Bytes{17, 2}));
    // Every guest answering in time: the go at once, nobody sent away.
    RaceRig again(2, 0, true, 3);
    again.m.put32(kRaceNumber, 1);
    again.n.host_message_5162f0(4);
    again.m.put32(kStartState, 2);
    again.n.race_start_4f5680();
    again.m.put8(again.players[1] + 576, 1);
    empty_go_writer(again);
    const auto diff = received_diff(again.m);
    again.n.race_start_4f5680();
    tg::GuestWrites w;
    EXPECT_TRUE(diff.wrote(go_writes(w, again)));
    EXPECT_EQ(again.m.u32(kStartState), 7u);
    EXPECT_EQ(again.m.u32(again.players[1] + 8), 3u);
}

// The sync word after the sum is a 16-bit value, taken zero-extended.
TEST(LanSenders, TheSyncWordIsZeroExtended) {
    struct Case {
        bool word;
        u32 value;
        u32 stored;
    };
    const Case cases[] = {{true, 0xFFFF, 0xFFFF}, {true, 0x8000, 0x8000}, {true, 100, 100}, {false, 0, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        RaceRig r(2, 1, false, 2);
        Bytes b = {15};
        put_le(b, 0, 4);
        if (c.word) put_le(b, c.value, 2);
        const u32 reader = r.reader(b);
        const auto diff = received_diff(r.m);
        EXPECT_EQ(r.n.sync_in_515350(reader), 1u);
        // The word, and the reader past it.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(r.session + 164, c.stored).u32(reader + 12, c.word ? 7 : 5))) << c.value;
    }
}

// A search shorter than the search record gets no reply.
TEST(LanSenders, AShortSearchGetsNoReply) {
    const std::pair<Bytes, std::size_t> cases[] = {{Bytes{1, 0}, 0}, {Bytes{0, 0}, 0}, {Bytes{1, 0, 26}, 1}};
    for (const auto& [search, replies] : cases) {
        RaceRig r(1, 0, true, 2);
        const u32 lobby = 0x988DC8;
        r.m.put32(lan::kSessionWord, lobby);
        r.m.put8(lobby + 5, 1);
        r.m.put8(lobby + 7, 1);
        r.m.put32(lobby + 20, 1);
        r.m.put32(lobby + 24, r.players[0]);
        r.m.put32(lobby + 88, r.players[0]);
        r.peer("10.0.0.9");
        r.deliver(search, "10.0.0.9");
        const auto diff = received_diff(r.m);
        r.n.receive_all_490690(1);
        EXPECT_EQ(count_at(r, "10.0.0.9"), replies) << search.size();
        // The reply is built in scratch: of guest memory, nothing written,
        // answered or not.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << search.size();
    }
}

// The fuzz target's harness over fixed scripts: each step a source, a
// length and a datagram. Every datagram's sends stay within the bound and
// the player table keeps one record a source, where it is.
TEST(LanSenders, ScriptHarnessInputs) {
    auto step = [](Bytes& script, u32 source, const Bytes& d) {
        script.push_back(static_cast<std::uint8_t>(source));
        put_le(script, static_cast<u32>(d.size()), 2);
        script.insert(script.end(), d.begin(), d.end());
    };
    struct Case {
        const char* what;
        Bytes script;
        u32 most;  // the most one datagram may have made the host send
    };
    std::vector<Case> cases;
    {
        Bytes s;
        for (u32 i = 0; i < 4; ++i) step(s, 1, datagram(0, std::vector<Bytes>(169, where_record("10.0.0.50"))));
        step(s, 1, datagram(0, std::vector<Bytes>(9, where_record("10.0.0.50"))));
        cases.push_back({"where floods", s, 1});
    }
    {
        Bytes s;
        for (u32 source = 1; source < 8; ++source)
            step(s, source, datagram(0, std::vector<Bytes>(9, join_record(0x10 + source, source % 3, "10.0.0.50"))));
        cases.push_back({"joins from every source", s, 6});
    }
    {
        Bytes s;
        step(s, 1, datagram(8, {{17, 0}}));
        step(s, 0, datagram(4, std::vector<Bytes>(9, join_record(0x20, 0, "10.0.0.50"))));
        step(s, 2, datagram(8, {{22, 1, 8}}));
        cases.push_back({"spoofed heads", s, 6});
    }
    velora::test_support::LanScriptHarness harness;
    for (const Case& c : cases) {
        EXPECT_TRUE(harness.run(c.script.data(), c.script.size())) << c.what;
        EXPECT_LE(harness.most_sent(), c.most) << c.what;
    }
    EXPECT_LE(harness.most_sent(), velora::test_support::LanScriptHarness::kMostSendsPerDatagram);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
