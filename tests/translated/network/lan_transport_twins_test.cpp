// One table of cases for the LAN transport's native rows and translations:
// packet fields, the queue and its flush, the state writer and the
// race-record feed, the in-race and lobby handlers, the parse, the receive
// loop, the host's and the guest's frames and the session close. Each case
// runs through the module's guarded entry point: in the test process the
// native rows answer, in a child whose VLR_NET_TR lists the addresses the
// translations do. Where the two answer differently by a ruling, the case
// says so and checks each side's own answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../lan/transport_rig.h"
#include "bridge/fresh_blocks.h"
#include "lan_transport_cases.h"
#include "lan_transport_steps.h"
#include "lan_twin_steps_runner.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"
#include "support/lan_race_harness.h"
#include "support/lan_twin_rulings.h"
#include "frontend/frontend_text.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test::lan_transport_twins {
namespace {

using lan_test::Bytes;
using lan_test::MemoryLan;
using lan_test::TransportRig;
using lan_test::u32;

const char* const kTranslatedList =
    "VLR_NET_TR=490020,490030,490530,490690,491840,4918a0,491940,491990,491c50,4f4790,4f4b80,4f4d80,4f4ed0,"
    "4f51e0,4f5910,4f5970,4f59f0,4f6020,515700,515800,515c30,5163c0,5165f0,516ac0,516c10,516cf0";

u32 call(u32 routine, u32 self, std::vector<u32> args = {}) {
    const auto [ran, eax] = lan_test::invoke(routine, self, std::move(args));
    EXPECT_TRUE(ran) << std::hex << routine << ": " << platform::native_network_stats().last_fault;
    return eax;
}

// A reader (or record view) over `bytes`, read position `at`.
u32 reader(TransportRig& r, const Bytes& bytes, u32 at = 1) {
    const u32 rd = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(static_cast<u32>(bytes.size()) + 8);
    std::memset(r.m.at(rd, 24, true), 0, 24);
    if (!bytes.empty()) std::memcpy(r.m.at(buffer, bytes.size(), true), bytes.data(), bytes.size());
    r.m.put32(rd, buffer);
    r.m.put32(rd + 4, static_cast<u32>(bytes.size()));
    r.m.put32(rd + 8, static_cast<u32>(bytes.size()));
    r.m.put32(rd + 12, at);
    r.m.put16(rd + 20, 41455);
    return rd;
}
u32 out_length(TransportRig& r, u32 player) { return r.m.u32(player + 0x2A0); }
Bytes le32(u32 v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Every writable guest byte but the frames: the guest stack and the native
// rows' scratch stack.
test_support::GuestDiff outside_the_frames(const platform::PcRaceMemory& m) {
    return test_support::GuestDiff::writable_but(m, platform::lan::kScratchBase,
                                                 platform::lan::kScratchTop - platform::lan::kScratchBase);
}

// ---- Packet fields -----------------------------------------------------------------

void packet_fields(bool translated) {
    TransportRig r;
    // The header 0x85: tag 5, three value bytes, the value's top byte 0.
    const u32 rd = reader(r, {0x85, 0x01, 0x02, 0x03, 0xAA}, 0);
    const u32 cells = r.s.heap->alloc(8);
    r.m.put32(cells, 0xEEEEEEEE);
    r.m.put32(cells + 4, 0xEEEEEEEE);
    // The ruling lets the value word's byte past the three read differ, and
    // nothing else; the tag word and the position are compared.
    std::vector<std::pair<u32, u32>> ruled;
    const u32 words[2] = {cells, cells + 4};
    test_support::lan_twin_ruled_bytes({0x491C50, rd, words, 2, &r.m},
                                       [&](u32 at, u32 length) { ruled.push_back({at, length}); });
    EXPECT_EQ(ruled, (std::vector<std::pair<u32, u32>>{{cells + 7, 1}}));
    EXPECT_EQ(test_support::lan_twin_ruled({0x491C50, rd, words, 2, &r.m}), 0u);
    const auto read = outside_the_frames(r.m);
    call(0x491C50, rd, {cells, cells + 4});
    // The tag and value words and the reader's position: nothing else. The
    // translation clears the value word first; the native row keeps the
    // bytes above the ones read.
    EXPECT_TRUE(read.wrote(test_support::GuestWrites()
                               .u32(cells, 5)
                               .u32(cells + 4, translated ? 0x030201u : 0xEE030201u)
                               .u32(rd + 12, 4)));
    // A reader at its end is refused before its header byte is taken: the
    // tag word and the read position stay as they were.
    {
        const u32 spent = reader(r, {0x41, 0x02, 0x03}, 3);
        r.m.put32(spent + 4, 2);
        r.m.put32(spent + 12, 2);
        r.m.put32(cells, 0xEEEEEEEE);
        r.m.put32(cells + 4, 0xEEEEEEEE);
        const u32 faults = r.s.stats.faults;
        const auto refused = outside_the_frames(r.m);
        EXPECT_FALSE(lan_test::invoke(0x491C50, spent, {cells, cells + 4}).first);
        EXPECT_EQ(r.s.stats.faults, faults + 1);
        r.s.stats.faults = faults;
        EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "nothing written anywhere";
    }
    // A source that runs past the end of memory (here the native scratch
    // stack's top, unused between calls): both writes copy byte by byte as
    // the game's loop does, so the bytes before the missing one stand in
    // the buffer when the write is refused there; the position and the
    // length stay, and the refusal is the call's fault. No twin departs:
    // neither copies nor checks ahead.
    {
        constexpr u32 kEdge = platform::lan::kScratchTop - 2;
        ASSERT_EQ(r.m.find(kEdge + 2, 1), nullptr);
        for (const u32 routine : {0x491900u, 0x491940u}) {
            SCOPED_TRACE(routine == 0x491900 ? "write" : "write marking its change");
            const u32 into = r.message(Bytes(6, 0xEE));
            r.m.put32(into + 8, 1);
            r.m.put32(into + 16, 1);
            r.m.put8(into + 22, 0);
            r.m.put8(kEdge, 0x52);
            r.m.put8(kEdge + 1, 0x53);
            const u32 faults = r.s.stats.faults;
            EXPECT_FALSE(lan_test::invoke(routine, into, {kEdge, 4}).first);
            EXPECT_EQ(r.s.stats.faults, faults + 1);
            r.s.stats.faults = faults;
            EXPECT_EQ(r.guest(r.m.u32(into + 4), 6), (Bytes{0xEE, 0x52, 0x53, 0xEE, 0xEE, 0xEE}));
            EXPECT_EQ(r.m.u32(into + 8), 1u);
            EXPECT_EQ(r.m.u32(into + 16), 1u);
            EXPECT_EQ(r.m.u8(into + 22), routine == 0x491940 ? 1 : 0);
        }
    }
    // Kind 7 is the session's socket; a second request makes no new one.
    const u32 socket = call(0x491990, 0, {7});
    EXPECT_NE(socket, 0xFFFFFFFFu);
    EXPECT_EQ(r.m.u32(0x65B51C), socket);
    EXPECT_EQ(call(0x491990, 0, {0}), socket);
    EXPECT_EQ(r.m.u32(0x65B520), 0xFFFFFFFFu);
}

// ---- In-race records ---------------------------------------------------------------------

// The rulings the in-race records meet, each on the state the in-race
// case of several calls (lan_transport_steps.h) has laid when it makes
// that call: the relay back to a waiting sender (ruled no more: both twins
// make it), and a race-state view not at its record's first payload byte.
void in_race_rulings(bool translated) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2", 2);
    const u32 a = r.make_player(1, 0x0008, "10.0.0.3", 1);
    const u32 b = r.make_player(2, 0x000C, "10.0.0.4", 2);
    r.make_session({own, a, b}, own, own, true);
    r.m.put16(a + 0x48, 8);
    r.m.put16(b + 0x48, 0x0C);
    using Ranges = std::vector<std::pair<u32, u32>>;
    auto ruled = [&](u32 view, u32 sender, Ranges* bytes = nullptr) {
        const u32 words[2] = {view, sender};
        const test_support::TwinRulingInput in{0x4F6020, 0, words, 2, &r.m};
        if (bytes != nullptr)
            test_support::lan_twin_ruled_bytes(in, [&](u32 at, u32 length) { bytes->push_back({at, length}); });
        return test_support::lan_twin_ruled(in);
    };
    // A mark from a waiting sender is relayed back to it by both twins, as
    // to every waiting player but the own one: no ruling names it, nor a
    // sender that races, nor a ping. Its queue, B's and the own player's
    // are compared.
    const u32 marked = reader(r, cat({{24, 1}, le32(0x0008), le32(0x01020304), {0x81}}));
    {
        Ranges bytes;
        EXPECT_EQ(ruled(marked, a, &bytes), 0u);
        EXPECT_TRUE(bytes.empty());
        r.m.put32(a + 8, 3);
        EXPECT_EQ(ruled(marked, a, &bytes), 0u);
        EXPECT_TRUE(bytes.empty());
        r.m.put32(a + 8, 1);
        EXPECT_EQ(ruled(reader(r, cat({{24, 0}, le32(7)})), a, &bytes), 0u);
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(lan_test::invoke(0x4F6020, 0, {marked, a}).first);
        for (const u32 p : {a, b}) {
            EXPECT_EQ(out_length(r, p), 2u + 11);
            EXPECT_EQ(r.guest(p + 684 + 2, 11), cat({{24, 1}, le32(0x0008), le32(0x01020304), {0x81}}));
        }
        EXPECT_EQ(out_length(r, own), 0u);
        for (const u32 p : {a, b}) {
            r.n.new_writer(p + 664, p + 684, 1304);
            r.m.put32(p + 0x7E8, 0);
        }
        r.m.put8(a + 0x85C, 0);
        r.m.put32(marked + 12, 1);
    }
    // A sender's packet that cannot take the relay's 11 bytes is sent to
    // the sender before the relay is queued: from a packet one byte short
    // of the room, not at the room (queued behind), nor where the packet
    // is too small to ever take the relay (dropped). Nothing reaches B's
    // address.
    {
        r.peer("10.0.0.3");
        r.peer("10.0.0.4");
        struct Row {
            u32 length, capacity;
            bool flushed;
            u32 after;  // the sender's packet length after the call
        };
        for (const Row& row : {Row{1304 - 13, 1304, false, 1304 - 2}, Row{1304 - 12, 1304, true, 2 + 11},
                               Row{2, 12, false, 2}}) {
            SCOPED_TRACE(testing::Message() << "length " << row.length << " of " << row.capacity);
            r.n.new_writer(a + 664, a + 684, row.capacity);
            r.m.put32(a + 0x2A0, row.length);
            r.m.put32(a + 0x7C4, 0);
            r.m.put32(a + 0x7E8, 0);
            r.m.put32(marked + 12, 1);
            EXPECT_EQ(ruled(marked, a), 0u);
            EXPECT_NE(r.m.u32(b + 580), r.m.u32(a + 580));
            EXPECT_TRUE(lan_test::invoke(0x4F6020, 0, {marked, a}).first);
            EXPECT_EQ(r.at("10.0.0.3").size(), row.flushed ? 1u : 0u);
            EXPECT_EQ(out_length(r, a), row.after);
            EXPECT_TRUE(r.at("10.0.0.4").empty());
            r.n.new_writer(b + 664, b + 684, 1304);
            r.m.put32(b + 0x7C4, 0);
            r.m.put32(b + 0x7E8, 0);
        }
        r.n.new_writer(a + 664, a + 684, 1304);
        r.m.put32(a + 0x7C4, 0);
        r.m.put32(a + 0x7E8, 0);
        r.m.put8(a + 0x85C, 0);
        r.m.put32(marked + 12, 1);
    }
    // A sender's buffer word naming no memory: both twins relay to A first
    // (it comes before B in the list) and are refused there, B never
    // reached; no ruling names it.
    {
        r.m.put32(a + 0x29C, 0x10);
        EXPECT_EQ(ruled(marked, a), 0u);
        const u32 faults = r.s.stats.faults;
        EXPECT_FALSE(lan_test::invoke(0x4F6020, 0, {marked, a}).first);
        EXPECT_EQ(r.s.stats.faults, faults + 1);
        r.s.stats.faults = faults;
        EXPECT_EQ(out_length(r, b), 0u);
        EXPECT_EQ(r.m.u8(a + 0x85C), 1u);
        EXPECT_EQ(out_length(r, a), 0u);
        r.m.put32(a + 0x29C, a + 684);
        r.m.put32(marked + 12, 1);
        r.n.new_writer(b + 664, b + 684, 1304);
        r.m.put32(b + 0x7C4, 0);
        r.m.put32(b + 0x7E8, 0);
    }
    // On a guest, a mark from its host whose id word is wider than 16 bits
    // (0x10004): both compare the whole word and mark nobody, so no ruling
    // names it, from the host or from B.
    {
        r.make_session({own, a, b}, own, a, false);
        const u32 wide = reader(r, cat({{24, 1}, le32(0x10004), le32(5), {0}}));
        for (const u32 sender : {a, b}) {
            Ranges bytes;
            EXPECT_EQ(ruled(wide, sender, &bytes), 0u);
            EXPECT_TRUE(bytes.empty());
        }
        r.make_session({own, a, b}, own, own, true);
    }
    // A view not at its record's first payload byte, which the parse never
    // hands over: the ruling names it and not the view at its start; the
    // native row refuses it before the sum, the translation reads the sum
    // first and drops the record whose sum disagrees. On a guest whose host
    // is A, A's race entry taken.
    r.m.put32(own + 8, 3);
    r.make_session({own, a, b}, own, a, false);
    const u32 entry = 0x7DE41C;
    r.m.put32(0x7DE418, 1);
    r.m.put32(entry + 4, 0x0008);
    const Bytes state = lan_transport_steps::race_state(1);
    auto state_ruled = [&](u32 view) {
        const u32 words[2] = {view, a};
        return (test_support::lan_twin_ruled({0x4F5910, 0, words, 2, &r.m}) & test_support::kTwinRuledRefusal) != 0;
    };
    EXPECT_FALSE(state_ruled(reader(r, state)));
    const u32 moved = reader(r, state, 5);
    EXPECT_TRUE(state_ruled(moved));
    r.m.put32(entry + 36, 0);
    if (translated) {
        const std::uint32_t dropped = platform::native_network_stats().dropped;
        call(0x4F5910, 0, {moved, a});
        EXPECT_EQ(platform::native_network_stats().dropped, dropped + 1);
    } else {
        // Asked directly: a refused row counts a fault the table checks.
        EXPECT_ANY_THROW(r.n.race_state_in_4f5910(moved, a));
    }
    EXPECT_EQ(r.m.u32(entry + 36), 0u);
    // A view whose bytes are its own record (its buffer word names it): the
    // fields are read one after another, so a record's last field reads the
    // position as the reads before it moved it.
    auto own_view = [&](u32 held, u32 at) {
        const u32 v = r.s.heap->alloc(24);
        std::memset(r.m.at(v, 24, true), 0, 24);
        r.m.put32(v, v);
        r.m.put32(v + 4, held);
        r.m.put32(v + 12, at);
        return v;
    };
    // The finish record from 4: the clock is the held count's low half, the
    // finish the position after three fields (12), not where it began.
    const u32 finish = own_view(16, 4);
    call(0x4F59F0, 0, {finish, a});
    EXPECT_EQ(r.m.u32(entry + 36), 16u);
    EXPECT_EQ(r.m.u32(entry + 60), 12u);
    EXPECT_EQ(r.m.u32(finish + 12), 16u);
    // The result record from 0: its value's high half is the position after
    // four fields (10), its low half the +8 word's high half.
    const u32 result = own_view(24, 0);
    r.m.put32(result + 8, 0x5555);
    call(0x4F5970, 0, {result, a});
    EXPECT_EQ(r.m.u32(entry + 60), 10u << 16);
    EXPECT_EQ(r.m.u32(result + 12), 14u);
    // A race table whose count runs past eight, which the game never holds,
    // the sender's entry the ninth: the network set carries no body of the
    // entry routines, so both twins' records reach the module's own, which
    // walks eight entries: neither writes the ninth, and no ruling is asked.
    {
        const u32 ninth = entry + 108 * 8;
        for (u32 i = 0; i < 9; ++i) r.m.put32(entry + 108 * i + 4, i == 8 ? 0x0008 : 0x0100 + i);
        r.m.put32(ninth + 36, 0);
        r.m.put32(ninth + 60, 0);
        r.m.put32(0x7DE418, 9);
        for (const u32 routine : {0x4F59F0u, 0x4F5970u}) {
            const u32 words[2] = {reader(r, cat({{29}, Bytes(14, 0x07)})), a};
            EXPECT_EQ(test_support::lan_twin_ruled({routine, 0, words, 2, &r.m}), 0u) << std::hex << routine;
        }
        call(0x4F59F0, 0, {reader(r, cat({{29}, {0x00, 0x30}, {0x03, 0x00}, le32(1), le32(88)})), a});
        call(0x4F5970, 0, {reader(r, cat({{28}, {0x00, 0x20}, {0x01, 0x00}, {0x02, 0x00}, le32(9), le32(77)})), a});
        EXPECT_EQ(r.m.u32(ninth + 36), 0u);
        EXPECT_EQ(r.m.u32(ninth + 60), 0u);
        r.m.put32(0x7DE418, 1);
        r.m.put32(entry + 4, 0x0008);
    }
    // A start sync record of a guest's ask's length heard on a guest, which
    // no guest sends another but any peer's datagram can carry: both twins
    // refuse it as short of the host's countdown, whoever sent it and in
    // any state.
    r.m.put32(0x850B10, 9);
    r.m.put32(0x7D68A4, 3);
    r.make_session({own, a, b}, own, a, false);
    for (const u32 sender : {a, b}) {
        const u32 ask = reader(r, cat({{24, 2}, le32(3), le32(0x77)}));
        if (translated) {
            const u32 faults = r.s.stats.faults;
            EXPECT_FALSE(lan_test::invoke(0x4F6020, 0, {ask, sender}).first);
            EXPECT_EQ(r.s.stats.faults, faults + 1);
            r.s.stats.faults = faults;
        } else {
            EXPECT_THROW(r.n.control_in_4f6020(ask, sender), platform::MalformedDatagram);
        }
    }
}

// The receive record the parse is handed starts at its first byte (the
// receive loop sets its position to 0): the ruling names a record moved on
// and not one at its start. The native row reads the head word at the
// datagram's start whatever the position; the translation reads it from
// the position, as the game does, and is refused past the bytes held.
void parse_rulings(bool translated) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2", 3);
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3", 3);
    r.make_session({own, p}, own, own, true);
    std::vector<std::pair<u32, u32>> bytes;
    auto ruled = [&](u32 view) {
        const u32 words[2] = {view, p};
        bytes.clear();
        test_support::lan_twin_ruled_bytes({0x490030, 0x830BEC, words, 2, &r.m},
                                           [&](u32 at, u32 length) { bytes.push_back({at, length}); });
        return test_support::lan_twin_ruled({0x490030, 0x830BEC, words, 2, &r.m});
    };
    EXPECT_EQ(ruled(reader(r, {0x02, 0x00, 19, 1}, 0)), 0u);
    EXPECT_TRUE(bytes.empty());
    const u32 moved = reader(r, {0x02, 0x00, 19, 1}, 3);
    EXPECT_EQ(ruled(moved), test_support::kTwinRuledAnswer | test_support::kTwinRuledCalls |
                                test_support::kTwinRuledRefusal | test_support::kTwinRuledSent);
    // The bytes named: the record's words, the datagram's bytes held (each
    // walk rewrites the type bytes of the region its own head gives), the
    // sender's record, what the parse reads into, the socket words (a
    // socket one walk opens to answer) and the id counter (a join one walk
    // takes); not the own player's.
    const std::vector<std::pair<u32, u32>> named = {
        {moved, 16}, {r.m.u32(moved), 4}, {p, 0x86C}, {0x65B51C, 12}, {0x7D68B8, 4}};
    EXPECT_EQ(bytes, named);
    // The datagrams that may differ: those to the datagram's sender and to
    // the sending player, whichever walk answers.
    r.m.put32(moved + 16, 0x0900000A);
    r.m.put16(moved + 20, 41455);
    std::vector<std::pair<u32, std::uint16_t>> sent;
    {
        const u32 words[2] = {moved, p};
        test_support::lan_twin_ruled_sent({0x490030, 0x830BEC, words, 2, &r.m},
                                          [&](u32 at, std::uint16_t port) { sent.push_back({at, port}); });
    }
    const std::vector<std::pair<u32, std::uint16_t>> destinations = {{0x0900000Au, 0xEFA1}, {0x0300000Au, 0xEFA1}};
    EXPECT_EQ(sent, destinations);
    // From a stranger the walk that takes a join adds a player: besides
    // the same words, the session's count and list and every record not in
    // the session (the one the join takes); on the LAN session object also
    // its seat counts. A sending player's join adds none.
    auto stranger_bytes = [&]() {
        const u32 words[2] = {moved, 0};
        bytes.clear();
        test_support::lan_twin_ruled_bytes({0x490030, 0x830BEC, words, 2, &r.m},
                                           [&](u32 at, u32 length) { bytes.push_back({at, length}); });
        return bytes;
    };
    std::vector<std::pair<u32, u32>> from_stranger = {
        {moved, 16}, {r.m.u32(moved), 4}, {0x65B51C, 12}, {0x7D68B8, 4}, {r.session + 20, 44}};
    for (u32 k = 2; k < 10; ++k) from_stranger.push_back({TransportRig::player(k), 2160});
    EXPECT_EQ(stranger_bytes(), from_stranger);
    r.make_session({own}, own, own, true);
    EXPECT_EQ(stranger_bytes().size(), 5u + 9u);
    {
        namespace lan = velora::platform::lan;
        // The LAN session object and its seat counts.
        const u32 lan_session = 0x98A650, seats = 0x77FF90;
        r.m.put32(lan::kSessionWord, lan_session);
        r.m.put32(lan_session + 20, 0);
        const auto lan_bytes = stranger_bytes();
        ASSERT_EQ(lan_bytes.size(), 5u + 10u + 1u);
        EXPECT_EQ(lan_bytes.back(), (std::pair<u32, u32>{seats + 8, 8u}));
    }
    r.make_session({own, p}, own, own, true);
    r.m.put8(p + 0x11, 0);
    if (translated) {
        const u32 faults = r.s.stats.faults;
        EXPECT_FALSE(lan_test::invoke(0x490030, 0x830BEC, {moved, p}).first);
        EXPECT_EQ(r.s.stats.faults, faults + 1);
        r.s.stats.faults = faults;
        EXPECT_EQ(r.m.u8(p + 0x11), 0);
    } else {
        EXPECT_EQ(r.n.parse_490030(moved, p) & 0xFF, 1u);
        EXPECT_EQ(r.m.u8(p + 0x11), 1);
        EXPECT_EQ(r.m.u32(moved + 12), 4u);
    }
}

// The player-state read behind a reader over the player's first words,
// which the parse never hands over: the ruling names a reader whose
// position lies on the count word (the reader at player +12) and one whose
// bytes begin under the id, not the same readers elsewhere nor one just
// past those words. The native row walks the seats of the count it
// checked; the translation the count word as each seat finds it.
void state_reader_rulings(bool translated) {
    TransportRig r;
    r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    const u32 other = r.make_player(2, 0x000C, "10.0.0.4");
    r.m.put32(platform::lan::kSessionWord, 0);
    auto ruled = [&](u32 rd, u32 player, std::vector<std::pair<u32, u32>>* bytes = nullptr) {
        const u32 words[2] = {rd, player};
        const test_support::TwinRulingInput in{0x4F4B80, 0, words, 2, &r.m};
        if (bytes != nullptr)
            test_support::lan_twin_ruled_bytes(in, [&](u32 at, u32 length) { bytes->push_back({at, length}); });
        return test_support::lan_twin_ruled(in);
    };
    // A block of no seats whose secondary value byte is 0, in a record of
    // 64 bytes, and a reader over it laid at a record's +12 (its bytes
    // word on +12, its position on +24).
    Bytes block = {0x08, 0x00, 0};
    block.resize(64, 0);
    const u32 bytes = r.s.heap->alloc(64);
    std::memcpy(r.m.at(bytes, block.size(), true), block.data(), block.size());
    auto lay = [&](u32 at) {
        r.m.put32(at, bytes);
        r.m.put32(at + 4, static_cast<u32>(block.size()));
        r.m.put32(at + 8, static_cast<u32>(block.size()));
        r.m.put32(at + 12, 0);
        return at;
    };
    const u32 on_count = lay(p + 12);
    EXPECT_EQ(ruled(on_count, p), test_support::kTwinRuledRefusal | test_support::kTwinKeptTranslationFaults);
    // The same reader at the other player's +12, and at this one's +28.
    EXPECT_EQ(ruled(lay(other + 12), p), 0u);
    EXPECT_EQ(ruled(lay(p + 28), p), 0u);
    // A reader whose bytes begin two before the player: the count byte lies
    // under the id's low byte, and the id's bytes (3, 0) say three seats
    // once stored; its length holds three seats. The same bytes just past
    // the player's +28 are not named.
    const u32 under = reader(r, {}, 0);
    r.m.put32(under, p - 2);
    r.m.put32(under + 4, 15 + 75 * 3);
    r.m.put32(under + 8, 15 + 75 * 3);
    {
        std::vector<std::pair<u32, u32>> named;
        EXPECT_EQ(ruled(under, p, &named), test_support::kTwinRuledRefusal);
        EXPECT_EQ(named, (std::vector<std::pair<u32, u32>>{{p + 24, 4}, {p + 32, 136 * 256}, {under + 12, 4}}));
        r.m.put32(under, p + 28);
        EXPECT_EQ(ruled(under, p), 0u);
        r.m.put32(under, p - 2);
    }
    // With the position on the count word, the translation's first seat is
    // read from the first page and refused; the native row reads no seat.
    lay(p + 12);
    const u32 faults = r.s.stats.faults;
    if (translated) {
        EXPECT_FALSE(lan_test::invoke(0x4F4B80, 0, {on_count, p}).first);
        EXPECT_EQ(r.s.stats.faults, faults + 1);
        r.s.stats.faults = faults;
    } else {
        call(0x4F4B80, 0, {on_count, p});
    }
    // Both stored the header: the bytes word the secondary value's byte,
    // the position where the seats begin.
    EXPECT_EQ(r.m.u16(p), 0x0008);
    EXPECT_EQ(r.m.u32(p + 12), 0u);
    EXPECT_EQ(r.m.u32(p + 24), 12u);
    // Under the id: one seat checked, three once the id is stored. The
    // native row reads one seat, the translation three, and clears the
    // +44 word of each it read.
    r.m.put8(p - 2, 3);
    r.m.put8(p - 1, 0);
    r.m.put8(p, 1);
    r.m.put8(p + 1, 0);
    for (u32 i = 0; i < 4; ++i) {
        r.m.put8(p + 32 + 136 * i + 16, 0xEE);
        r.m.put32(p + 76 + 136 * i, 0xEEEEEEEE);
    }
    call(0x4F4B80, 0, {under, p});
    EXPECT_EQ(r.m.u16(p), 3);
    EXPECT_EQ(r.m.u32(p + 24), 3u);
    const u32 walked = translated ? 3 : 1;
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.m.u8(p + 32 + 136 * i + 16), i < walked ? 0 : 0xEE);
        EXPECT_EQ(r.m.u32(p + 76 + 136 * i), i < walked ? 0u : 0xEEEEEEEEu);
    }
    EXPECT_EQ(r.m.u32(under + 12), 15 + 75 * walked);
}

// The same read behind a reader that the id's stores move before the count
// is read, asked of the read itself (the player its object, the reader its
// word) and of the parse's trampoline: a reader whose bytes word or
// position lies under a seat's id word or whose position lies on the count
// word, one whose count byte lies under its own position word, one in the
// session's list the id's sort reorders. Not a reader just past a seat's
// id, nor the list's reader without a session.
// Then the state a run found: the reader inside seat 1, its bytes word
// moved by the seat's id onto a block of one seat where the checked one
// has none. The native row walks none; the translation reads the seat past
// the bytes held and is refused.
void state_reader_moved_rulings(bool translated) {
    TransportRig r;
    r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.m.put32(platform::lan::kSessionWord, 0);
    const u32 heap = r.s.heap->alloc(0x1000);
    std::memset(r.m.at(heap, 0x1000, true), 0, 0x1000);
    auto lay = [&](u32 at, u32 bytes, u32 held, u32 position = 0) {
        r.m.put32(at, bytes);
        r.m.put32(at + 4, held);
        r.m.put32(at + 8, held);
        r.m.put32(at + 12, position);
        return at;
    };
    auto ruled = [&](u32 rd, bool direct) {
        const u32 words[2] = {rd, p};
        const test_support::TwinRulingInput in =
            direct ? test_support::TwinRulingInput{0x4F4950, p, words, 1, &r.m}
                   : test_support::TwinRulingInput{0x4F4B80, 0, words, 2, &r.m};
        return test_support::lan_twin_ruled(in);
    };
    const u32 session = r.s.heap->alloc(256);
    std::memset(r.m.at(session, 256, true), 0, 256);
    struct Row {
        const char* name;
        u32 reader;
        u32 bytes, position;
        bool session;
        unsigned what;
    };
    const u32 scratch = heap + 0x800;
    const Row rows[] = {
        {"bytes word under seat 1's id", p + 207, heap, 0, false, test_support::kTwinRuledRefusal},
        {"position under seat 3's id", p + 480 - 12, heap, 0, false, test_support::kTwinRuledRefusal},
        {"position on the count word", p + 12, heap, 0, false,
         test_support::kTwinRuledRefusal | test_support::kTwinKeptTranslationFaults},
        {"just past seat 1's id", p + 210, heap, 0, false, 0},
        {"a reader past the seats", p + 600, heap, 0, false, 0},
        {"count byte under its own position", scratch, scratch + 10, 0, false, test_support::kTwinRuledRefusal},
        {"count byte past its own position", scratch, scratch + 14, 0, false, 0},
        {"bytes word in the sorted list", session + 24, heap, 0, true, test_support::kTwinRuledRefusal},
        {"the list's reader without a session", session + 24, heap, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        r.m.put32(platform::lan::kSessionWord, row.session ? session : 0);
        lay(row.reader, row.bytes, 15, row.position);
        EXPECT_EQ(ruled(row.reader, true), row.what);
        EXPECT_EQ(ruled(row.reader, false), row.what);
        std::memset(r.m.at(row.reader, 16, true), 0, 16);
    }
    r.m.put32(platform::lan::kSessionWord, 0);
    r.make_player(1, 0x0008, "10.0.0.3");

    // The found state. The bytes word's two middle bytes lie under seat 1's
    // id, which the read sets to the block's id with its low bits 1: the
    // moved word names `seat`, whose count byte says one seat, where the
    // checked block (at `held`, the word less 0x100) holds none.
    u32 seat = heap + 0x100;
    while (((seat >> 8) & 3) != 1) seat += 0x100;
    seat += 0x10;
    const u32 checked = seat - 0x100;
    const std::uint16_t id = static_cast<std::uint16_t>((seat >> 8) & 0xFFFC);
    r.m.put16(checked, id);
    r.m.put8(checked + 2, 0);
    r.m.put8(seat + 2, 1);
    const u32 inside = lay(p + 207, checked, 15);
    EXPECT_EQ(ruled(inside, true), test_support::kTwinRuledRefusal);
    r.m.put32(p + 76, 0xEEEEEEEE);
    const u32 faults = r.s.stats.faults;
    if (translated) {
        EXPECT_FALSE(lan_test::invoke(0x4F4B80, 0, {inside, p}).first);
        EXPECT_EQ(r.s.stats.faults, faults + 1);
        r.s.stats.faults = faults;
        EXPECT_NE(platform::native_network_stats().last_fault.find("read past the bytes held"), std::string::npos)
            << platform::native_network_stats().last_fault;
    } else {
        call(0x4F4B80, 0, {inside, p});
        EXPECT_EQ(r.m.u32(inside + 12), 15u);
        EXPECT_EQ(r.m.u32(p + 76), 0xEEEEEEEEu) << "no seat walked, none cleared";
    }
    // Both stored the id, its seats' ids and the count read from the moved
    // bytes.
    EXPECT_EQ(r.m.u16(p), id);
    EXPECT_EQ(r.m.u32(inside), seat);
    EXPECT_EQ(r.m.u32(p + 24), 1u);
}

// ---- The receive loop ---------------------------------------------------------------------

// Hostile datagrams through the loop: each dropped and counted, no fault,
// no leave, the guest stack where it was; a flood waits for later calls.
void hostile(bool) {
    TransportRig r;
    const u32 own = r.make_player(0, 0x0004, "10.0.0.2");
    const u32 p = r.make_player(1, 0x0008, "10.0.0.3");
    r.make_session({own, p}, own, own, true);
    r.peer("10.0.0.3");
    Bytes five = {0x00, 0x08, 25, 0x08, 0x00, 5};
    five.resize(2 + 1 + 15 + 75 * 5, 1);
    five[5] = 5;
    const Bytes cases[] = {
        {0x00},
        {0x00, 0x08, 19 | 0x20, 1, 0},
        {0x00, 0x08, 19 | 0x40},
        {0x00, 0x08, 19 | 0x40, 0x01},
        {0x00, 0x08, 19 | 0x20, 1, 9},
        {0x00, 0x08, 19},
        five,
        {0x00, 0x08, 23, 0x10, 0x20, 0x30, 0x77},  // a sum that matches, but no race state is 5 bytes
        {0x00, 0x08, 23, 0x10, 0x20, 0x30, 0x78},
        {0x00, 0x08, 24, 0, 1},
        {0x00, 0x08, 28, 1, 2, 3},
        {0x00, 0x08, 29, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {0x00, 0x08, 8, 1},
    };
    // A race state whose sum matches but whose flags byte asks for 5 bytes
    // more than it carries.
    Bytes flagged(62, 0);
    flagged[0] = 23;
    flagged[60] = 1;
    std::uint32_t flagged_sum = 0;
    for (int i = 0; i < 61; ++i) flagged_sum += flagged[static_cast<std::size_t>(i)];
    flagged[61] = static_cast<std::uint8_t>(flagged_sum);
    std::vector<Bytes> all(std::begin(cases), std::end(cases));
    all.push_back(cat({{0x00, 0x08}, flagged}));
    const std::uint32_t faults = platform::native_network_stats().faults;
    for (const Bytes& c : all) {
        const std::uint32_t dropped = platform::native_network_stats().dropped;
        r.deliver(c);
        const u32 sp = platform::lan::N::sp;
        call(0x490690, 0x830BEC, {0});
        EXPECT_EQ(platform::lan::N::sp, sp) << c.size();
        EXPECT_EQ(platform::native_network_stats().dropped, dropped + 1) << c.size();
        EXPECT_TRUE(r.at("10.0.0.3").empty()) << c.size();
        EXPECT_EQ(r.m.u32(p + 24), 0u) << c.size();
    }
    // A read past its record inside a well-framed datagram: the record
    // before it stays handled.
    r.m.put8(p + 17, 0);
    const std::uint32_t dropped = platform::native_network_stats().dropped;
    r.deliver({0x00, 0x08, 19 | 0x20, 1, 19 | 0x20, 2});
    call(0x490690, 0x830BEC, {0});
    EXPECT_EQ(platform::native_network_stats().dropped, dropped + 1);
    EXPECT_EQ(r.m.u8(p + 17), 1);
    EXPECT_EQ(platform::native_network_stats().faults, faults);
    // What was dropped is kept by record type, the first text of each: the
    // race state (type 23) refused for its length, a datagram too short for
    // its head before any record.
    const auto first_drop = [](u32 type) -> std::string {
        for (const platform::NativeNetworkStats::FirstDrop& d : platform::native_network_stats().first_drops)
            if (d.type == type) return d.text;
        return "(none)";
    };
    EXPECT_NE(first_drop(23).find("race state"), std::string::npos) << first_drop(23);
    EXPECT_NE(first_drop(platform::NativeNetworkStats::kNoRecord).find("head"), std::string::npos)
        << first_drop(platform::NativeNetworkStats::kNoRecord);
    // A handler's own error, not the datagram's (the relay's write into a
    // waiting player whose packet lies in no memory), drops the datagram
    // as a refusal does: counted, no fault, and its text kept for its
    // record type; a later error of that type keeps the first.
    platform::native_network_stats().first_drops.clear();
    const u32 q = r.make_player(2, 0x000C, "10.0.0.4", 2);
    r.make_session({own, p, q}, own, own, true);
    r.m.put32(q + 0x298 + 4, 0x10);
    for (const std::uint8_t kind : {1, 0}) {
        const std::uint32_t before_error = platform::native_network_stats().dropped;
        r.deliver(cat({{0x00, 0x08, 24, kind}, le32(8), le32(5), {0x81}}));
        call(0x490690, 0x830BEC, {0});
        EXPECT_EQ(platform::native_network_stats().dropped, before_error + (kind == 1 ? 1u : 0u)) << int{kind};
    }
    r.deliver({0x00, 0x08, 24, 0, 1});
    call(0x490690, 0x830BEC, {0});
    ASSERT_EQ(platform::native_network_stats().first_drops.size(), 1u);
    EXPECT_EQ(platform::native_network_stats().first_drops[0].type, 24u);
    EXPECT_NE(first_drop(24).find("not mapped"), std::string::npos) << first_drop(24);
    EXPECT_EQ(platform::native_network_stats().faults, faults);
    r.make_session({own, p}, own, own, true);
    // A flood: 256 a call (their cost is the benchmarks').
    for (int i = 0; i < 1000; ++i)
        r.net.inject(MemoryLan::ip("10.0.0.2"), 41455, {0x00, 0x08, 19 | 0x40}, MemoryLan::ip("10.0.0.3"), 41455);
    const std::uint32_t before = platform::native_network_stats().dropped;
    call(0x490690, 0x830BEC, {0});
    EXPECT_EQ(platform::native_network_stats().dropped, before + 256);
    for (int i = 0; i < 3; ++i) call(0x490690, 0x830BEC, {0});
    EXPECT_EQ(platform::native_network_stats().dropped, before + 1000);
    EXPECT_EQ(platform::native_network_stats().faults, faults);
}

void transport_table(bool translated) {
    for (const std::string& f : run_twins_on_module(lan_transport_cases::transport_cases(), translated)) ADD_FAILURE() << f;
    for (const std::string& f : run_twin_steps_on_module(lan_transport_steps::transport_steps(), translated))
        ADD_FAILURE() << f;
    packet_fields(translated);
    in_race_rulings(translated);
    parse_rulings(translated);
    state_reader_rulings(translated);
    state_reader_moved_rulings(translated);
    hostile(translated);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// Whether this process runs the table's addresses translated: none of them
// unless VLR_NET_TR names them (as a process-wide "all" does), and then every
// one, so the cases of a ruled difference check the translations' answers.
bool table_runs_translated() {
    const std::vector<u32> listed = platform::lan::parse_bypass(std::strchr(kTranslatedList, '=') + 1);
    std::size_t translated = 0;
    for (const u32 address : listed) translated += platform::lan::bypassed(address) ? 1 : 0;
    EXPECT_TRUE(translated == 0 || translated == listed.size()) << translated << " of " << listed.size();
    return translated != 0;
}

TEST(LanTransportTwins, TheNativeRowsAnswerTheTable) { transport_table(table_runs_translated()); }

// A ruling of bytes or datagrams lets differ only what it lists: each lists
// some, and the rulings' kinds never carry the bytes bit, so that a ruling
// listing none lets nothing differ rather than every byte.
TEST(LanTwinRulings, EachRulingOfBytesOrDatagramsListsThem) {
    for (const test_support::LanTwinRuling& r : test_support::kLanTwinRulings) {
        SCOPED_TRACE(testing::Message() << std::hex << r.routine << ": " << r.reason);
        if ((r.what & test_support::kTwinRuledBytes) != 0) {
            EXPECT_TRUE(r.bytes_length != 0 || r.bytes_of != nullptr) << "a ruling of bytes that lists none";
        }
        if ((r.what & test_support::kTwinRuledSent) != 0) {
            EXPECT_NE(r.sent_to, nullptr) << "a ruling of datagrams that names no destination";
        }
    }
    TransportRig r;
    const u32 words[3] = {1, 0, 0};
    std::vector<std::pair<u32, u32>> bytes;
    test_support::lan_twin_ruled_bytes({0x5156A0, 0, words, 3, &r.m},
                                       [&](u32 at, u32 length) { bytes.push_back({at, length}); });
    EXPECT_EQ(test_support::lan_twin_ruled({0x5156A0, 0, words, 3, &r.m}), 0u);
    EXPECT_EQ(bytes, (std::vector<std::pair<u32, u32>>{{0x850B2C, 1}}));
}

// A race state handed on without its sender is ruled as a refusal only,
// and only there: the parse answers 0 for such a record before it calls.
TEST(LanTwinRulings, ARaceStateWithoutASenderIsRuledAsARefusalOnly) {
    TransportRig r;
    // A view at its record's first payload byte, as the parse hands one on.
    const u32 view = TransportRig::player(0);
    r.m.put32(view + 4, 62);
    r.m.put32(view + 12, 1);
    struct Row {
        u32 sender;
        unsigned ruled;
    };
    for (const Row row : {Row{0, test_support::kTwinRuledRefusal}, Row{TransportRig::player(1), 0u}, Row{1, 0u}}) {
        const u32 words[2] = {view, row.sender};
        EXPECT_EQ(test_support::lan_twin_ruled({0x4F5910, 0, words, 2, &r.m}), row.ruled) << row.sender;
    }
    const u32 one[1] = {view};
    EXPECT_EQ(test_support::lan_twin_ruled({0x4F5910, 0, one, 1, &r.m}), 0u);
}

// A routine of the bulk set on the module's memory and call service, the
// network set behind it, inside a run as the runner enters one.
u32 bulk_call(u32 routine, u32 self, std::vector<u32> args = {}, bool network_only = false) {
    namespace lan = velora::platform::lan;
    lan::State& s = lan_test::started();
    const platform::TranslatedModule network = lan::network_module(lan_test::context(), s);
    platform::TranslatedModule bulk = network;
    if (!network_only) {
        bulk.functions = platform::bulk_functions;
        bulk.pops = platform::bulk_pops_table();
        bulk.next = &network;
    }
    const platform::PcCallService service = [&s](const platform::PcRaceCall& c) {
        return lan::network_external(lan_test::context(), s, c);
    };
    platform::TranslatedRegisters registers;
    registers.ecx = self;
    ++s.depth;
    const u32 out = platform::translated_call_list(s.memory, service, bulk, routine, registers, args);
    --s.depth;
    return out;
}

// The finish message run by the bulk set on a racing host's map queues its
// records through the set, and the bulk flushes send the datagrams the
// native finish and flushes send from the same map: to the racing peers
// with a race entry, not to the own record nor a player not racing.
TEST(LanTransportBulk, TheFinishMessageQueuedAndFlushedInTheBulkSetSendsTheNativeDatagrams) {
    const char* peers[3] = {"10.0.0.3", "10.0.0.4", "10.0.0.5"};
    const std::uint32_t faults = platform::native_network_stats().faults;
    std::vector<Bytes> sent[2];
    for (int bulk = 0; bulk < 2; ++bulk) {
        TransportRig r;
        const u32 own = r.make_player(0, 4, "10.0.0.2");
        const u32 a = r.make_player(1, 8, peers[0]), b = r.make_player(2, 12, peers[1]);
        const u32 c = r.make_player(3, 16, peers[2], 2);
        r.make_session({own, a, b, c}, own, own, true);
        for (const char* p : peers) r.peer(p);
        r.m.put32(0x7DE418, 4);
        const u32 players[4] = {own, a, b, c};
        for (u32 i = 0; i < 4; ++i) {
            r.m.put32(0x7DE41C + 108 * i, players[i]);
            r.m.put32(0x7DE41C + 108 * i + 4, r.m.u16(players[i]));
        }
        r.m.put32(0x7F1938, 0x1234);
        r.m.put8(0x850B04, 0);
        if (bulk != 0) {
            bulk_call(0x4F5F00, 0, {7, 0x89ABCDEF, 0x01020304});
            for (const u32 p : {a, b, c})
                if (out_length(r, p) != 0) bulk_call(0x4F4D80, p);
        } else {
            r.n.finish_send_4f5f00(7, 0x89ABCDEF, 0x01020304);
            for (const u32 p : {a, b, c})
                if (out_length(r, p) != 0) r.n.flush_4f4d80(p);
        }
        for (const char* p : peers)
            for (const MemoryLan::Datagram& d : r.at(p)) sent[bulk].push_back(d.bytes);
    }
    ASSERT_EQ(sent[0].size(), 2u);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(sent[0][0][2], 29);
    EXPECT_EQ(platform::native_network_stats().faults, faults) << platform::native_network_stats().last_fault;
}

TEST(LanTransportChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    transport_table(true);
}

TEST(LanTransportTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanTransportChild.TheTranslationsAnswerTheTable", {kTranslatedList});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The wait and error screens made by the native factories, by the network
// set's and by the bulk set's constructors at their addresses, then opened
// and updated frame by frame, the translated screens through their class
// tables: every frame leaves the same bytes in all three (words that point
// into a screen compared as offsets), and the bulk screens answer as the
// network set's. (Where the native control answers otherwise, the network
// set's own twin table rules; the bulk set follows the network set's body.)
TEST(LanWaitBulk, TheBulkScreensGiveTheNativeScreensBytesFrameByFrame) {
    std::string why;
    ASSERT_TRUE(test_support::ensure_default_synthetic_image(&why)) << why;
    TransportRig r;
    // Texts "T<id>" for the error's, prompt's and message box's ids, and the
    // fonts the windows measure with, for this test only.
    std::vector<std::uint8_t> file(8 + 4 * 1201, 0);
    for (std::uint32_t i = 0; i < 1200; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(file.size());
        std::memcpy(file.data() + 8 + 4 * i, &at, 4);
        for (const char ch : "T" + std::to_string(i)) file.insert(file.end(), {static_cast<std::uint8_t>(ch), 0});
        file.insert(file.end(), {0, 0});
    }
    platform::FrontendTextTable texts;
    texts.parse(file.data(), file.size());
    static platform::FrontendFontPack fonts = widget_fixture::font_pack();
    auto& context = lan_test::context();
    const auto kept_texts = context.session.text_table;
    const auto kept_fonts = context.frontend.font_pack;
    context.session.text_table = &texts;
    context.frontend.font_pack = &fonts;
    struct Restore {
        platform::NativeRuntimeContext& c;
        decltype(kept_texts) t;
        decltype(kept_fonts) f;
        ~Restore() { c.session.text_table = t, c.frontend.font_pack = f; }
    } restore{context, kept_texts, kept_fonts};
    const std::uint32_t faults = platform::native_network_stats().faults;
    struct Kind {
        u32 factory, constructor, size;
    };
    for (const Kind& k : {Kind{0x441D50, 0x4DC080, 216}, Kind{0x441DB0, 0x4DCC00, 4840}}) {
        SCOPED_TRACE(k.constructor);
        const u32 native = call(k.factory, 0);
        ASSERT_NE(native, 0u);
        u32 made[2];
        for (int b = 0; b < 2; ++b) {
            made[b] = r.s.heap->alloc(k.size);
            // A fresh block, as the factory's own allocation hands the
            // native row one: the constructors leave +4 and +52 to it.
            std::memset(r.m.at(made[b], k.size, true), platform::fresh_block_fill(), k.size);
            EXPECT_EQ(bulk_call(k.constructor, made[b], {}, b == 0), made[b]);
        }
        const u32 network = made[0], bulk = made[1];
        const auto same = [&](u32 other, const std::string& when) {
            for (u32 at = 0; at + 4 <= k.size; at += 4) {
                u32 a = r.m.u32(native + at), b = r.m.u32(other + at);
                if (a - native < k.size) a -= native;
                if (b - other < k.size) b -= other;
                if (a != b) {
                    ADD_FAILURE() << when << ": +" << at << " native " << a << ", translated " << b;
                    return;
                }
            }
        };
        const auto all_same = [&](const std::string& when) {
            same(network, when + " (network)");
            same(bulk, when + " (bulk)");
        };
        all_same("constructed");
        const u32 table = r.m.u32(bulk);
        call(r.m.u32(table + 4), native);
        EXPECT_EQ(bulk_call(r.m.u32(table + 4), bulk) & 0xFF, bulk_call(r.m.u32(table + 4), network, {}, true) & 0xFF);
        all_same("opened");
        for (u32 f = 0; f < 8; ++f) {
            const auto frame = [&](auto run) {
                r.m.put32(0x7D68D8, (f * 7) % 35);
                r.m.put8(0x7D68BC, f & 1);
                r.m.put8(0x7D68BD, (f >> 1) & 1);
                r.m.put8(0x7D68D0, (f >> 2) & 1);
                return run();
            };
            frame([&] { return call(r.m.u32(table + 8), native); });
            const u32 n = frame([&] { return bulk_call(r.m.u32(table + 8), network, {}, true); });
            const u32 b = frame([&] { return bulk_call(r.m.u32(table + 8), bulk); });
            EXPECT_EQ(b, n) << "frame " << f;
            all_same("frame " + std::to_string(f));
        }
        call(r.m.u32(table), native, {1});
        bulk_call(r.m.u32(table), network, {1}, true);
        bulk_call(r.m.u32(table), bulk, {1});
    }
    EXPECT_EQ(platform::native_network_stats().faults, faults) << platform::native_network_stats().last_fault;
}

}  // namespace
}  // namespace velora::test::lan_transport_twins

namespace velora::test::lan_transport_fuzz {
namespace {

using lan_test::Bytes;

// The race fuzz target's harness with the translated receive loop and the
// translated parse alone: seeds of every record type, then a bounded run of
// made-up datagrams, over the four copies and both senders. Each is read or
// dropped: no fault, no guard word touched, the scratch stack given back.
TEST(LanTransportFuzzHarness, TranslatedReadersNeverFault) {
    velora::test_support::LanRaceHarness harness;
    const std::vector<Bytes> seeds = {
        {0x00, 0x08, 19 | 0x20, 1, 25, 0x08, 0x00, 9, 0, 0, 0, 0},
        {0x00, 0x0C, 23, 1, 2, 3},
        {0x00, 0x0C, 11 | 0x40, 1, 2, 20, 3, 0, 0x00},
        {0x00},
        {0x00, 0x08, 17, 0},
        {0x00, 0x08, 24, 1, 8, 0, 0, 0, 5, 0, 0, 0, 0x81},
        {0x00, 0x08, 24, 2, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0},
        {0x00, 0x08, 28, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 5, 0, 0, 0},
        {0x00, 0x08, 29, 1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0},
        {0x00, 0x08, 8, 1, 0, 0, 0},
        {0x00, 0x08, 16, 0x13, 0x45, 0x01},
        {0x00, 0x08, 10, 1, 0, 0, 0, 1, 0},
        {0x00, 0x08, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {0x00, 0x08, 22, 1, 4},
        {0x00, 0x08, 0, 6, 0, 0, 0},
    };
    const std::uint32_t faults = platform::native_network_stats().faults;
    for (const Bytes& b : seeds)
        for (std::uint8_t mode = 8; mode < 32; ++mode) {
            if ((mode & 24) == 24) continue;
            Bytes input = {mode};
            input.insert(input.end(), b.begin(), b.end());
            EXPECT_TRUE(harness.run(input.data(), input.size())) << int{mode} << ": " << harness.failure;
        }
    std::uint32_t x = 4242;
    for (int i = 0; i < 3000; ++i) {
        Bytes input(2 + (x % 120));
        for (auto& v : input) {
            x = x * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(x >> 16);
        }
        input[0] = static_cast<std::uint8_t>((input[0] & 7) | ((i & 1) != 0 ? 8 : 16));
        if (input.size() > 3 && (i & 2) == 0) input[3] = static_cast<std::uint8_t>((x >> 8) % 30) | (input[3] & 0x60);
        if (!harness.run(input.data(), input.size())) {
            std::string dump;
            for (auto v : input) dump += std::to_string(v) + ",";
            FAIL() << i << ": " << harness.failure << "; input " << dump;
        }
    }
    EXPECT_EQ(platform::native_network_stats().faults, faults);
}

// The bulk set's race control handler over the harness's copies: the
// seeds of each sub-type, then made-up records, hosting and as a guest,
// from either sender. Each is read or refused within its record.
TEST(LanTransportFuzzHarness, BulkRaceControlStaysInsideItsRecord) {
    velora::test_support::LanRaceHarness harness;
    const std::vector<Bytes> seeds = {{1, 8, 0, 0, 0, 5, 0, 0, 0, 0x81}, {1, 12, 0, 0, 0, 5, 0, 0, 0, 0x02},
                                      {1, 8, 0, 1, 0, 5, 0, 0, 0, 0},     {2, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0},
                                      {0, 1, 0, 0, 0},                    {1, 8, 0},
                                      {2, 3, 0},                          {}};
    const std::uint32_t faults = platform::native_network_stats().faults;
    for (const Bytes& b : seeds)
        for (std::uint8_t mode = 32; mode < 40; ++mode) {
            Bytes input = {mode};
            input.insert(input.end(), b.begin(), b.end());
            EXPECT_TRUE(harness.run(input.data(), input.size())) << int{mode} << ": " << harness.failure;
        }
    std::uint32_t x = 2424;
    for (int i = 0; i < 1000; ++i) {
        Bytes input(1 + (x % 16));
        for (auto& v : input) {
            x = x * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(x >> 16);
        }
        input[0] = static_cast<std::uint8_t>(32 | (input[0] & 7));
        if (input.size() > 1) input[1] %= 4;
        if (!harness.run(input.data(), input.size())) {
            std::string dump;
            for (auto v : input) dump += std::to_string(v) + ",";
            FAIL() << i << ": " << harness.failure << "; input " << dump;
        }
    }
    EXPECT_EQ(platform::native_network_stats().faults, faults);
}

}  // namespace
}  // namespace velora::test::lan_transport_fuzz

namespace velora::test::lan_transport_image {
namespace {

// What the transport reads of the image and of the module's import words,
// each through the routine that reads it: the plain writers' class (the
// player-state writer appends through it), the host-message writers' class
// (its write marks the bytes that change), the LAN link listener's class
// (the session close resets the listener through its slot 1), and the
// Winsock import words 0x596208 to 0x596244, each naming its slot's thunk.
TEST(LanTransportImage, TheBytesTheTransportReads) {
    platform::PcRaceMemory& m = lan_test::started().memory;
    const auto call = [](std::uint32_t routine, std::uint32_t self, std::vector<std::uint32_t> args) {
        const auto [ran, eax] = lan_test::invoke(routine, self, std::move(args));
        EXPECT_TRUE(ran) << std::hex << routine << ": " << platform::native_network_stats().last_fault;
        return eax;
    };
    const auto bytes = [&m](std::uint32_t at, std::uint32_t n) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t i = 0; i < n; ++i) out.push_back(m.u8(at + i));
        return out;
    };
    // The player-state writer: a tagged value lands in its own buffer.
    const std::uint32_t state = 0x63D930;
    m.put32(state + 8, 0);
    m.put32(state + 16, 0);
    call(0x4918A0, state, {3, 0x1234});
    EXPECT_EQ(m.u32(state + 8), 3u);
    EXPECT_EQ(bytes(m.u32(state + 4), 3), (std::vector<std::uint8_t>{0x43, 0x34, 0x12}));
    // Each host-message writer: its bytes written again leave its changed
    // flag clear; one byte that differs sets it.
    for (std::uint32_t k = 0; k < 7; ++k) {
        const std::uint32_t w = 0x63AFB0 + 0x530 * k;
        m.put32(w + 8, 0);
        m.put32(w + 16, 0);
        call(0x4918A0, w, {1, 7});
        EXPECT_EQ(bytes(m.u32(w + 4), 2), (std::vector<std::uint8_t>{0x01, 0x07})) << k;
        m.put8(w + 22, 0);
        m.put32(w + 16, 0);
        call(0x4918A0, w, {1, 7});
        EXPECT_EQ(m.u8(w + 22), 0) << k;
        m.put32(w + 16, 0);
        call(0x4918A0, w, {1, 8});
        EXPECT_EQ(m.u8(w + 22), 1) << k;
        EXPECT_EQ(m.u32(w + 8), 2u) << k;
    }
    // The LAN link listener of the module's class: the session close,
    // without a session, ends in its slot 1, which clears its close request
    // and the network frame counter.
    EXPECT_EQ(m.u32(0x830BEC), 0x5C1BE8u);
    m.put32(platform::lan::kSessionWord, 0);
    m.put8(0x830BEC + 20, 1);
    m.put32(0x830BE8, 77);
    call(0x490530, 0x830BEC, {0});
    EXPECT_EQ(m.u8(0x830BEC + 20), 0);
    EXPECT_EQ(m.u32(0x830BE8), 0u);
    for (std::uint32_t slot = 4; slot <= 19; ++slot)
        EXPECT_EQ(m.u32(0x5961F8 + 4 * slot), 0xFA10000u + 4 * slot) << slot;
}

}  // namespace
}  // namespace velora::test::lan_transport_image
