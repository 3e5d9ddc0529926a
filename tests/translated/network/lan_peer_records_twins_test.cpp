// One table of cases for the lobby records between a LAN host and its
// guests: the host's sequenced updates, welcome, start, other player and
// sync on a guest, and the join, where-are-you, acknowledgement, guest state
// and state byte on the host. The update handlers are called by address;
// the records whose handlers take their reader in a register go through the
// dispatchers, and the refused ones through the receive loop. In the test
// process lan/'s bodies answer, in a child whose VLR_NET_TR lists the
// addresses the translations do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../lan/transport_rig.h"
#include "lan_peer_records_cases.h"
#include "lan_peer_records_steps.h"
#include "lan_twin_steps_runner.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"
#include "support/lan_race_harness.h"
#include "support/lan_twin_rulings.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using lan_test::Bytes;
using lan_test::MemoryLan;
using lan_test::TransportRig;
using lan_test::u32;
using test_support::TwinBytes;
using test_support::TwinCase;

const char* const kTranslatedList =
    "VLR_NET_TR=490030,490690,5152b0,515300,515350,5153e0,515410,515440,5155a0,515660,5156a0,515780,5157b0,"
    "515b60,515c30,516460,516500,516850,516a10,516ac0,516b10,516c10,516cf0";

u32 call(u32 routine, u32 self, std::vector<u32> args = {}) {
    const auto [ran, eax] = lan_test::invoke(routine, self, std::move(args));
    EXPECT_TRUE(ran) << std::hex << routine << ": " << platform::native_network_stats().last_fault;
    return eax;
}
// Byte by byte: a range may span two of the module's windows.
void fill(TransportRig& r, u32 at, u32 n, u32 value) {
    for (u32 i = 0; i < n; ++i) r.m.put8(at + i, static_cast<std::uint8_t>(value));
}
u32 reader(TransportRig& r, const Bytes& bytes) {
    const u32 rd = r.s.heap->alloc(24);
    const u32 buffer = r.s.heap->alloc(static_cast<u32>(bytes.size()) + 8);
    fill(r, rd, 24, 0);
    if (!bytes.empty()) std::memcpy(r.m.at(buffer, bytes.size(), true), bytes.data(), bytes.size());
    r.m.put32(rd, buffer);
    r.m.put32(rd + 4, static_cast<u32>(bytes.size()));
    r.m.put32(rd + 8, static_cast<u32>(bytes.size()));
    r.m.put32(rd + 12, 1);
    return rd;
}
Bytes le(u32 v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A player state block of `id`, the least one the state reader takes.
Bytes block(u32 id) {
    Bytes b = le(id, 2);
    b.resize(15, 0);
    return b;
}
u32 queued_bytes(TransportRig& r, u32 player) { return r.m.u32(player + 0x2A0); }
// An address record of a peer with a port.
u32 address(TransportRig& r, const char* ip, u32 port = 41455) {
    const u32 a = r.s.heap->alloc(12);
    r.m.put32(a, MemoryLan::ip(ip));
    r.m.put16(a + 4, static_cast<std::uint16_t>(port));
    r.m.put16(a + 6, 0);
    r.m.put32(a + 8, MemoryLan::ip(ip));
    return a;
}
// ---- Host updates on a guest ---------------------------------------------------------------

void sequenced_updates(bool) {
    // The race settings, lobby counters and ready cases are the table's
    // (lan_peer_records_cases.h), the line-ups' a case of several calls
    // (lan_peer_records_steps.h), which checks each side's received byte of
    // the line-up table handed on by the gate. The ruling that lets them
    // part names that byte for the gate and for the handler, and not for
    // another message.
    TransportRig r;
    std::size_t named = 0;
    for (const u32 routine : {0x515C30u, 0x5157B0u}) {
        for (const u32 type : {1u, 5u}) {
            const u32 words[3] = {type, 0, 0};
            test_support::lan_twin_ruled_bytes({routine, 0, words, 3, &r.m}, [&](u32 at, u32 length) {
                EXPECT_EQ(type, 5u) << std::hex << routine;
                EXPECT_EQ(at, 0x850B2Cu);
                EXPECT_EQ(length, 1u);
                ++named;
            });
        }
    }
    EXPECT_EQ(named, 2u);
}

void players_and_online_ids(bool) {
    // The list's and the online ids' own cases are the table's
    // (lan_peer_records_cases.h), those behind views no datagram makes
    // cases of several calls (lan_peer_records_steps.h). No ruling covers
    // the merge: both twins read the own and host ids only for an id the
    // session lacks, as the game does, so an own word that names no record
    // is ruled on neither side.
    TransportRig r;
    const u32 host = r.make_player(0, 0x0004, "10.0.0.3", 3);
    const u32 own = r.make_player(1, 0x0008, "10.0.0.2", 1);
    const u32 s = r.make_session({host, own}, own, host, false);
    auto list_ruled = [&] {
        const u32 words[1] = {0};
        return test_support::lan_twin_ruled({0x515440, 0, words, 1, &r.m}) != 0;
    };
    EXPECT_FALSE(list_ruled());
    r.m.put32(s + 88, 0x10);
    EXPECT_FALSE(list_ruled());
}

// ---- The host's other records on a guest ------------------------------------------------------

void welcome_start_other_sync(bool) {
    TransportRig r;
    const u32 host = r.make_player(0, 0x0004, "10.0.0.3", 3);
    const u32 own = r.make_player(1, 0, "10.0.0.2", 0);
    u32 s = r.make_session({host, own}, own, host, false);
    // Without an own player the welcome's id is read and nothing more (its
    // dispatcher hands it no such session; the native member is asked
    // directly).
    r.m.put32(s + 88, 0);
    const u32 early = reader(r, cat({{11}, le(0x0C, 2), Bytes(10, 0)}));
    {
        // The reader's position past the id, and nothing else anywhere but
        // the frames (the guest stack and the native scratch).
        const auto diff = test_support::GuestDiff::writable_but(r.m, platform::lan::kScratchBase,
                                                                platform::lan::kScratchTop - platform::lan::kScratchBase);
        r.n.welcome_515b60(early);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(early + 12, 3)));
    }
    r.m.put32(s + 88, own);
    // The welcome, another player and the syncs are cases of several calls
    // (lan_peer_records_steps.h); here the ruling on the wide sync.
    const u32 host2 = r.make_player(0, 0x0004, "10.0.0.3", 3);
    const u32 own2 = r.make_player(1, 0x0008, "10.0.0.2", 1);
    s = r.make_session({host2, own2}, own2, host2, false);
    for (u32 t = 0; t < 7; ++t) r.m.put32(s + 104 + 4 * t, 2);
    // The sync's own cases are the table's (lan_peer_records_cases.h).
    // A view whose length word has its top bit set, which no datagram
    // makes: the ruling names it and not the same record held whole.
    auto sync_ruled = [&](u32 view) {
        const u32 words[1] = {view};
        return (test_support::lan_twin_ruled({0x515350, 0, words, 1, &r.m}) & test_support::kTwinRuledRefusal) != 0;
    };
    const Bytes held = cat({{15}, le(9, 4), {0x10, 0x00}});
    // The guest's dispatch hands a sync on with the same view: its ruling
    // names type 15, not another type.
    auto handed_ruled = [&](u32 type, u32 view) {
        const u32 words[2] = {type, view};
        return (test_support::lan_twin_ruled({0x515C30, 0, words, 2, &r.m}) & test_support::kTwinRuledRefusal) != 0;
    };
    EXPECT_FALSE(sync_ruled(reader(r, held)));
    EXPECT_FALSE(handed_ruled(15, reader(r, held)));
    const u32 wide = reader(r, held);
    r.m.put32(wide + 4, 0x80000007u);
    EXPECT_TRUE(sync_ruled(wide));
    EXPECT_TRUE(handed_ruled(15, wide));
    EXPECT_FALSE(handed_ruled(14, wide));
    // Without a session (its dispatcher never calls it so, the native
    // member is asked directly) the record is read and nothing written.
    r.m.put32(platform::lan::kSessionWord, 0);
    const u32 sync = reader(r, cat({{15}, le(9, 4), {0x10, 0x00}}));
    EXPECT_NO_THROW(r.n.sync_in_515350(sync));
    EXPECT_EQ(r.m.u32(sync + 12), 7u);
    r.m.put32(platform::lan::kSessionWord, s);
}

// ---- Guests' records on the host --------------------------------------------------------------

// A join whose sender's address record lies over the joining player's own
// address words, which the parse never hands over, is ruled no more: both
// twins read the request's address record into the player's words and then
// the sender's over them, as the game does. Neither a sender elsewhere nor
// another record type is named either. The join itself is a case of
// several calls (lan_peer_records_steps.h).
void join_rulings(bool) {
    TransportRig r;
    const u32 g = r.make_player(1, 0x0008, "10.0.0.3", 3);
    const u32 source = address(r, "10.0.0.3");
    const u32 over = g + 580 + 4;
    r.m.put32(over, MemoryLan::ip("10.0.0.3"));
    r.m.put16(over + 4, 41455);
    const u32 view = reader(r, cat({{10}, le(0x77, 4), {2, 0}, le(MemoryLan::ip("10.0.0.7"), 4), le(41455, 2),
                                    le(MemoryLan::ip("10.0.0.8"), 4)}));
    auto ruled = [&](u32 type, u32 sender) {
        std::vector<std::pair<u32, u32>> out;
        const u32 words[4] = {type, view, g, sender};
        const test_support::TwinRulingInput in{0x516C10, 0, words, 4, &r.m};
        test_support::lan_twin_ruled_bytes(in, [&](u32 at, u32 length) { out.push_back({at, length}); });
        return std::pair{test_support::lan_twin_ruled(in), out};
    };
    for (const auto& [type, sender] : {std::pair{10u, over}, std::pair{10u, source}, std::pair{12u, over}}) {
        const auto [what, bytes] = ruled(type, sender);
        EXPECT_EQ(what, 0u) << type;
        EXPECT_TRUE(bytes.empty()) << type;
    }
}

void where_ack_state(bool translated) {
    TransportRig r;
    const u32 me = r.make_player(0, 0x0004, "10.0.0.2", 3);
    const u32 g = r.make_player(1, 0x0008, "10.0.0.3", 2);
    r.m.put16(me + 584, 41999);
    const u32 s = r.make_session({me, g}, me, me, true);
    // Where-are-you and the guest state are a case of several calls
    // (lan_peer_records_steps.h); here a guest's where record is taken
    // whether or not its answer could be sent: a refused record would drop
    // the whole datagram it came in.
    r.peer("10.0.0.9");
    const Bytes where = cat({{18}, le(MemoryLan::ip("10.0.0.7"), 4), le(41455, 2), le(0, 4)});
    r.net.fail_open = true;
    EXPECT_EQ(call(0x516C10, 0, {18, reader(r, where), g, address(r, "10.0.0.9")}) & 0xFF, 1u);
    EXPECT_TRUE(r.at("10.0.0.9").empty());
    r.net.fail_open = false;
    // The acknowledgements' and the state byte's own cases are the table's
    // (lan_peer_records_cases.h), those behind views no datagram makes cases
    // of several calls (lan_peer_records_steps.h); the native
    // acknowledgement, which takes its reader in a register, is asked
    // directly here as well, the host holding sequence 3 of every message.
    for (u32 t = 0; t < 7; ++t) r.m.put32(s + 104 + 4 * t, 3);
    if (!translated) {
        // Behind a view whose length word has its top bit set no id is
        // read, as the position is not below the length as signed numbers:
        // the four slots are cleared.
        const u32 wide = reader(r, cat({{8}, Bytes(28, 0), le(0x0C, 2)}));
        r.m.put32(wide + 4, 0x8000001Fu);
        for (u32 u = 0; u < 4; ++u) r.m.put16(g + 612 + 2 * u, 0xEEEE);
        EXPECT_NO_THROW(r.n.acknowledgement_516460(wide, g));
        for (u32 u = 0; u < 4; ++u) EXPECT_EQ(r.m.u16(g + 612 + 2 * u), 0u) << u;
        EXPECT_EQ(r.m.u32(wide + 12), 29u);
        // An acknowledgement longer than a datagram is refused before
        // anything of it is stored.
        Bytes b = cat({{8}, Bytes(28, 0)});
        b.resize(1401, 0x0C);
        for (u32 u = 0; u < 4; ++u) r.m.put16(g + 612 + 2 * u, 0xEEEE);
        EXPECT_ANY_THROW(r.n.acknowledgement_516460(reader(r, b), g));
        for (u32 u = 0; u < 4; ++u) EXPECT_EQ(r.m.u16(g + 612 + 2 * u), 0xEEEEu) << u;
        // A sender record that lies over the acknowledgement's own view:
        // the second id lands on the read position and moves it to the last
        // byte; the walk goes on while the position is below the length
        // and is refused past the bytes held.
        const u32 block = r.s.heap->alloc(1024);
        fill(r, block, 1024, 0);
        const u32 over = block, view = block + 602;
        r.m.put32(over + 8, 1);
        Bytes o = {8};
        for (u32 t = 0; t < 7; ++t) o = cat({o, le(3, 4)});
        o = cat({o, le(0x0C, 2), le(32, 2)});
        const u32 buffer = r.s.heap->alloc(40);
        std::memcpy(r.m.at(buffer, o.size(), true), o.data(), o.size());
        r.m.put32(view, buffer);
        r.m.put32(view + 4, static_cast<u32>(o.size()));
        r.m.put32(view + 8, static_cast<u32>(o.size()));
        r.m.put32(view + 12, 1);
        EXPECT_ANY_THROW(r.n.acknowledgement_516460(view, over));
        EXPECT_EQ(r.m.u32(view + 12), 32u);
        EXPECT_EQ(r.m.u16(over + 612), 0x0Cu);
        EXPECT_EQ(r.m.u32(view), buffer);
    }
    // A session without its host record answers nothing (the dispatcher
    // hands it no such session; the native member is asked directly).
    r.make_player(1, 0x0008, "10.0.0.3", 2);
    r.m.put32(s + 92, 0);
    EXPECT_NO_THROW(r.n.state_offer_516a10(reader(r, cat({{12}, block(8)})), g));
    EXPECT_EQ(r.m.u32(g + 8), 2u);
    EXPECT_EQ(queued_bytes(r, g), 0u);
    r.m.put32(s + 92, me);
}

void records_table(bool translated) {
    const std::uint32_t faults = platform::native_network_stats().faults;
    for (const std::string& f : run_twins_on_module(lan_peer_records_cases::peer_records_cases(), translated))
        ADD_FAILURE() << f;
    sequenced_updates(translated);
    players_and_online_ids(translated);
    welcome_start_other_sync(translated);
    join_rulings(translated);
    where_ack_state(translated);
    for (const std::string& f : run_twin_steps_on_module(lan_peer_records_steps::peer_records_steps(), translated))
        ADD_FAILURE() << f;
    EXPECT_EQ(platform::native_network_stats().faults, faults) << platform::native_network_stats().last_fault;
}

// One case of each record the table's routines take, on the module with its
// whole guest difference: the case's expected bytes, and the `unlisted` ones
// its table leaves out, that differ from what the case placed, and nothing
// else anywhere but the frames (the guest stack and the native scratch).
// The scratch block is the module heap's: its address, and every word the
// case points into it, is the one the heap picked.
void whole_case(const TwinCase& c, bool translated, const std::vector<TwinBytes>& unlisted) {
    platform::lan::State& s = lan_test::started();
    const u32 base = s.heap->alloc(test_support::kTwinScratchSize);
    ASSERT_NE(base, 0u);
    for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) s.memory.put8(base + i, 0);
    test_support::twin_place(c.placed, base, s.memory);
    std::vector<TwinBytes> expected = c.expected;
    expected.insert(expected.end(), unlisted.begin(), unlisted.end());
    test_support::GuestWrites writes;
    test_support::twin_changed_writes(expected, base, s.memory, writes);
    std::vector<u32> args;
    for (const u32 a : c.args) args.push_back(test_support::twin_resolve(a, base));
    const auto diff = test_support::GuestDiff::writable_but(s.memory, platform::lan::kScratchBase,
                                                            platform::lan::kScratchTop - platform::lan::kScratchBase);
    u32 result = 0;
    EXPECT_NE(platform::native_network_invoke(lan_test::context(), c.routine, test_support::twin_resolve(c.self, base),
                                              args.data(), args.size(), result),
              0)
        << c.name;
    EXPECT_TRUE(diff.wrote(writes)) << c.name << (translated ? ", translated" : ", native");
    s.heap->free(base);
}

// The representatives, by name and the instance of that name in the table,
// with the writes the table leaves out: every record moves its reader to
// the end of what it read (the view's position word); the applied race
// settings copy all 40 bytes of the record into the game's settings; a
// player list keeps the ids the host listed (+64, two bytes each) and
// their count (+84) in the session.
struct Representative {
    const char* name;
    int instance;
    std::vector<TwinBytes> unlisted;
};
std::vector<Representative> representatives() {
    using namespace lan_peer_records_cases;
    const auto position = [](u32 at) { return TwinBytes::words(kView + 12, {at}); };
    return {
        {"race settings of a sequence", 3, {position(45), TwinBytes::raw(kSetup, std::vector<std::uint8_t>(40, 0x44))}},
        {"ready for a race number", 1, {position(2)}},
        {"online ids of two players", 0, {position(17)}},
        {"player list of five strangers",
         0,
         {position(16), TwinBytes::raw(kSession + 64, {20, 0, 24, 0, 28, 0, 32, 0, 36, 0}),
          TwinBytes::words(kSession + 84, {5})}},
        {"sync of a sum", 0, {position(5)}},
        {"acknowledgement of type 3 behind", 0, {position(33)}},
        {"guest status of a state byte", 0, {position(2)}},
    };
}

void whole_differences(bool translated) {
    const std::vector<TwinCase> cases = lan_peer_records_cases::peer_records_cases();
    for (const Representative& r : representatives()) {
        int instance = 0;
        const TwinCase* found = nullptr;
        for (const TwinCase& c : cases)
            if (std::string(c.name) == r.name && instance++ == r.instance) found = &c;
        ASSERT_NE(found, nullptr) << r.name;
        whole_case(*found, translated, r.unlisted);
    }
}

TEST(LanPeerRecordsTwins, OneCaseOfEachRecordStatesItsWholeDifference) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        whole_differences(false);
        return;
    }
    const auto r = lan_test::child("LanPeerRecordsNativeChild.OneCaseOfEachRecordStatesItsWholeDifference");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanPeerRecordsNativeChild, OneCaseOfEachRecordStatesItsWholeDifference) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    whole_differences(false);
}

TEST(LanPeerRecordsChild, OneCaseOfEachRecordStatesItsWholeDifference) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    whole_differences(true);
}

TEST(LanPeerRecordsTwins, OneCaseOfEachRecordStatesItsWholeDifferenceTranslated) {
    const auto r = lan_test::child("LanPeerRecordsChild.OneCaseOfEachRecordStatesItsWholeDifference", {kTranslatedList});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The native rows whatever the environment asks: a process whose
// VLR_NET_TR sends any routine to its translation (the table's, or one the
// native rows call by address) runs the table in a child that names none.
TEST(LanPeerRecordsTwins, TheNativeBodiesAnswerTheTable) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        records_table(false);
        return;
    }
    const auto r = lan_test::child("LanPeerRecordsNativeChild.TheNativeBodiesAnswerTheTable");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanPeerRecordsNativeChild, TheNativeBodiesAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    records_table(false);
}

TEST(LanPeerRecordsChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    records_table(true);
}

TEST(LanPeerRecordsTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanPeerRecordsChild.TheTranslationsAnswerTheTable", {kTranslatedList});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
