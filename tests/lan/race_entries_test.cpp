// Race entries: the block built from the start table, race states through
// the datagram reader (stale, short, disagreeing with their flags, for an
// entry without a ring), clocks and results, the packed word's digit, lost
// players dropped once, the race step and the race reset.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "install/course_world.h"
#include "race/race_traffic.h"
#include "lan/lan_widgets.h"
#include "race_rig.h"
#include "support/course_builder.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
namespace tg = velora::test_support;

// Every writable guest byte but the module's scratch stack, whose words the
// receive loop leaves behind as its reader and sub-readers.
tg::GuestDiff whole(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

// A race state record (type 23) for frame o with the given flags; its
// checksum right unless `bad_sum`.
Bytes race_state(u32 o, u32 flags, u32 distance = 0x012345, bool bad_sum = false) {
    Bytes b = {23};
    put_le(b, o, 4);
    for (u32 k = 0; k < 4; ++k) {
        put_le(b, 0x3C00, 2);      // change of A: 2^-10
        put_le(b, 0, 2);           // change of B
        put_le(b, 0xFFFF, 2);      // change of C: -1
        put_le(b, 0x123456 + k, 3);
        b.push_back(0x11);         // flag bit 1, top byte 0x01
    }
    put_le(b, 0x3F800000, 4);      // A = 1.0
    put_le(b, 0x40000000, 4);      // B = 2.0
    put_le(b, 100, 2);             // C
    b.push_back(3);                // delay
    put_le(b, distance, 3);
    b.push_back(7);                // position
    if ((flags & 1) != 0) {
        b.push_back(2);
        put_le(b, 0x2, 4);         // lowest digit 2
    }
    if ((flags & 2) != 0) {
        b.push_back(1);
        b.push_back(0xAA);
        b.push_back(0xBB);
    }
    b.push_back(static_cast<std::uint8_t>(flags));
    u32 sum = 0;
    for (std::uint8_t c : b) sum += c;
    b.push_back(static_cast<std::uint8_t>(bad_sum ? sum + 1 : sum));
    return b;
}

// The record's checksum made right again after an edit.
Bytes resum(Bytes b) {
    u32 sum = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) sum += b[i];
    b.back() = static_cast<std::uint8_t>(sum);
    return b;
}

// Car slot c's work word where a race keeps it: the work word of event
// slot 8 + c, which every entry into the module copies to its word at
// 0x799D18 + 60c (written here at once too, for the calls a case makes
// straight into the module). The event slots are put back after the case.
struct CarWorks {
    RaceRig& r;
    std::vector<std::pair<u32, u32>> kept;
    explicit CarWorks(RaceRig& rig) : r(rig) {}
    CarWorks(const CarWorks&) = delete;
    CarWorks& operator=(const CarWorks&) = delete;
    void set(u32 c, u32 work) {
        kept.emplace_back(c, context().events.slots[8 + c].argument);
        context().events.slots[8 + c].argument = work;
        r.m.put32(0x799D18 + 60 * c, work);
    }
    ~CarWorks() {
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) context().events.slots[8 + k->first].argument = k->second;
    }
};

// Entries for the rig's players, from a start table the host would build.
void build_entries(RaceRig& r, u32 count) {
    r.m.put32(0x850B34, count);
    const u32 table = r.m.u32(kStartTable);
    for (u32 i = 0; i < count; ++i) r.m.put32(table + 32 * i, 4 * (i + 1));
    r.n.block_4566c0(kBlock);
}

// One race entry as its build leaves it: every other byte of its 108
// cleared.
Bytes entry_bytes(u32 player, u32 id, std::uint8_t car, std::uint8_t variant, const Bytes& name, u32 word, u32 frame) {
    Bytes b(108, 0);
    auto put = [&b](u32 at, u32 v) {
        for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, player);
    put(4, id);
    b[8] = 1;
    b[9] = car;
    b[10] = variant;
    std::copy(name.begin(), name.end(), b.begin() + 11);
    put(28, word);
    put(84, frame);
    return b;
}

TEST(LanRaceEntries, BlockFromTheStartTable) {
    RaceRig r(3, 0, true, 3);
    r.m.put32(kRaceFrame, 77);
    // The whole block a pattern first, so that each entry's clearing, its
    // fields and the block's tail words show; put back at the end for the
    // rows after.
    const tg::GuestRanges block{{{kBlock, 888}}};
    const Bytes kept = block.take(r.m);
    auto pattern = [&] {
        for (u32 b = 4; b < 888; ++b) r.m.put8(kBlock + b, static_cast<std::uint8_t>(0x11 + b % 0xDC));
    };
    auto tail = [](tg::GuestWrites& w) { w.u8(kBlock + 876, 0).u32(kBlock + 880, 0).u32(kBlock + 884, 0); };
    pattern();
    r.m.put32(0x850B34, 3);
    const u32 table = r.m.u32(kStartTable);
    for (u32 i = 0; i < 3; ++i) r.m.put32(table + 32 * i, 4 * (i + 1));
    auto diff = whole(r.m);
    r.n.block_4566c0(kBlock);
    tg::GuestWrites w;
    w.u32(kBlock, 3);
    for (u32 i = 0; i < 3; ++i) {
        w.bytes(entry_at(i), entry_bytes(r.players[i], 4 * (i + 1), static_cast<std::uint8_t>(10 + i),
                                         static_cast<std::uint8_t>(i % 3), r.guest(r.players[i] + 32, 16), 0x100 + i, 77));
    }
    tail(w);
    EXPECT_TRUE(diff.wrote(w));
    // A start record whose id has no player takes the record's own car,
    // variant, word and name, and the session's first player.
    r.m.put32(table + 64, 200);
    r.m.put8(table + 64 + 24, 33);
    r.m.put8(table + 64 + 25, 2);
    r.m.put32(table + 64 + 28, 0x0BADF00D);
    const Bytes own_name = {'s', 't', 'a', 'r', 't', 'e', 'r', 0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8};
    for (u32 b = 0; b < 16; ++b) r.m.put8(table + 64 + 8 + b, own_name[b]);
    pattern();
    diff = whole(r.m);
    r.n.block_4566c0(kBlock);
    tg::GuestWrites again;
    for (u32 i = 0; i < 2; ++i)
        again.bytes(entry_at(i), entry_bytes(r.players[i], 4 * (i + 1), static_cast<std::uint8_t>(10 + i),
                                             static_cast<std::uint8_t>(i % 3), r.guest(r.players[i] + 32, 16), 0x100 + i, 77));
    again.bytes(entry_at(2), entry_bytes(r.players[0], 200, 33, 2, own_name, 0x0BADF00D, 77));
    tail(again);
    EXPECT_TRUE(diff.wrote(again));
    // More than six start records build six entries.
    r.m.put32(0x850B34, 9);
    r.n.block_4566c0(kBlock);
    EXPECT_EQ(r.m.u32(kBlock), 6u);
    block.put(r.m, kept);
}

TEST(LanRaceEntries, PackedWordDigit) {
    RaceRig r(1, 0, true, 3);
    build_entries(r, 1);
    struct Case {
        u32 word;
        u32 frame;
        u32 index;  // expected +52 after the store; 99: nothing stored
    };
    const Case cases[] = {{0x2, 10, 0}, {0x0, 12, 14}, {0x20, 12, 2}, {0x80000000u, 13, 14}, {0x2, 11, 99}};
    u32 last = 0;
    const u32 e = entry_at(0);
    for (const Case& c : cases) {
        // The word and its index other values first, so that each store shows.
        r.m.put32(e + 48, 0x5A5A5A5A);
        r.m.put32(e + 52, 0xA5A5A5A5);
        const auto diff = whole(r.m);
        r.n.packed_4567d0(kBlock, 0, c.word, c.frame);
        if (c.index == 99) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << std::hex << c.word;
            continue;
        }
        tg::GuestWrites w;
        w.u32(e + 48, c.word).u32(e + 52, c.index);
        if (c.frame != last) w.u32(e + 44, c.frame);  // an equal frame stores it again
        last = c.frame;
        EXPECT_TRUE(diff.wrote(w)) << std::hex << c.word;
    }
}

// The compact floats of the history groups, as the unpacking reads them.
TEST(LanRaceEntries, CompactFloats) {
    const struct {
        u32 sent, bits;
    } cases[] = {
        {0x3C00, 0x3A800000},                  // 2^-10
        {0x0001, (102u << 23) | 0x3FFF},       // exponent 102, the fourteen lowest mantissa bits
        {0x0000, 0},
        {0x8001, 0x80000000u | (102u << 23) | 0x3FFF},
    };
    for (const auto& c : cases) EXPECT_EQ(lan::compact_float_bits(c.sent), c.bits) << std::hex << c.sent;
    float f;
    const u32 b = lan::compact_float_bits(0x3C00);
    std::memcpy(&f, &b, 4);
    EXPECT_EQ(f, 0.0009765625f);
}

// A race state from player 2 (id 8) through the receive loop.
struct StateRig : RaceRig {
    StateRig() : RaceRig(2, 0, true, 3) {
        m.put32(0x7F1954, 0);
        n.histories_455ef0();
        m.put32(kRaceFrame, 500);
        build_entries(*this, 2);
        m.put8(0x850B04, 1);
    }
    // A datagram of player 2's waiting at the own socket, the sender's marks
    // of being heard other values first, so that the receive's show.
    void arrive(const Bytes& record) {
        Bytes d = {0, 8};
        d.insert(d.end(), record.begin(), record.end());
        deliver(d);
        m.put8(players[1] + 16, 0);
        m.put32(players[1] + 596, 0x5A5A5A5A);
    }
    void send(const Bytes& record) {
        arrive(record);
        n.receive_all_490690(0);
    }
    // What the receive loop writes of the sender before its records: heard,
    // its silence count cleared.
    tg::GuestWrites heard() const { return tg::GuestWrites().u8(players[1] + 16, 1).u32(players[1] + 596, 0); }
};

// The four history records race_state() sends for frame o, at index t of
// `ring`: frames o - 4 to o - 1, the change of A 2^-10, of B 0 and of C
// 0xFFFF read unsigned, flag bit 1 and the status words; the newest holds
// A 1.0, B 2.0 and C 100, each older one A less the change, C one up.
void history(tg::GuestWrites& w, u32 ring, u32 t, u32 o) {
    for (u32 k = 0; k < 4; ++k) {
        const u32 r = ring + 36 * ((t + k) & 63);
        w.u32(r, o - 4 + k).f32(r + 4, 1.0f - 0.0009765625f * static_cast<float>(3 - k)).f32(r + 8, 2.0f);
        w.f32(r + 12, 0.0009765625f).f32(r + 16, 0.0f).f32(r + 20, static_cast<float>(103 - k)).f32(r + 24, 65535.0f);
        w.u32(r + 28, 1).u32(r + 32, 0x01123456 + k);
    }
}

TEST(LanRaceEntries, RaceStateFillsTheEntryAndItsRing) {
    StateRig r;
    const u32 e = entry_at(1);
    const u32 ring = 0x7EE240 + 2304;
    // Entry 1's words the state fills, and its ring, other values first.
    for (u32 off : {40u, 48u, 52u, 68u, 72u, 76u, 80u, 104u}) r.m.put32(e + off, 0xC3C3C3C3);
    r.m.put32(e + 84, 480);
    for (u32 b = 0; b < 2304; b += 4) r.m.put32(ring + b, 0x7FFF0000 + b);
    r.arrive(race_state(400, 3));
    const auto first = whole(r.m);
    r.n.receive_all_490690(0);
    tg::GuestWrites w = r.heard();
    // The entry: clock 400 less the delay 3, heard at frame 500, the
    // position, the distance 0x012345 as a float and its integer part, the
    // packed word 2 of frame 398 (its lowest digit 2), the extras of 399.
    w.u32(e + 36, 400).u32(e + 40, 397).u32(e + 84, 500).u8(e + 96, 7).u32(e + 80, 0);
    w.f32(e + 104, static_cast<float>(0x012345) * r.m.f32(0x628130)).u16(e + 90, 0x0123);
    w.u32(e + 48, 2).u32(e + 52, 0).u32(e + 44, 398).u32(e + 68, 0xAA).u32(e + 72, 0xBB).u32(e + 76, 399);
    history(w, ring, 0, 400);
    w.u32(0x7DF334 + 4, 3).u32(0x7F1954, 4);
    EXPECT_TRUE(first.wrote(w));
    // Out of order: four more history records, the entry as it was.
    r.m.put32(0x7DF334 + 4, 0);
    r.arrive(race_state(390, 0, 0x000100));
    const auto second = whole(r.m);
    r.n.receive_all_490690(0);
    tg::GuestWrites later = r.heard();
    history(later, ring, 4, 390);
    later.u32(0x7DF334 + 4, 3).u32(0x7F1954, 8);
    EXPECT_TRUE(second.wrote(later));
}

TEST(LanRaceEntries, RaceStatesRefused) {
    struct Case {
        const char* what;
        Bytes record;
    };
    Bytes short_one = race_state(400, 0);
    short_one.erase(short_one.begin() + 20);
    Bytes disagreeing = race_state(400, 1);
    disagreeing[disagreeing.size() - 2] = 3;  // flags say 8 more bytes than there are
    const Case cases[] = {
        {"shorter than 62 bytes", short_one},
        {"length disagrees with the flags", resum(disagreeing)},
        {"bad checksum", race_state(400, 0, 0x12345, true)},
    };
    for (const Case& c : cases) {
        StateRig r;
        const u32 faults = native_network_stats().faults;
        const u32 dropped = native_network_stats().dropped;
        r.arrive(c.record);
        // Only the sender heard: no entry word, ring, history word or index.
        const auto diff = whole(r.m);
        r.n.receive_all_490690(0);
        EXPECT_TRUE(diff.wrote(r.heard())) << c.what;
        EXPECT_EQ(native_network_stats().faults, faults) << c.what;
        EXPECT_EQ(native_network_stats().dropped, dropped + 1) << c.what;
    }
}

// An entry of index 6 or more has no history ring: its race state writes
// none, the entry itself is filled.
TEST(LanRaceEntries, SeventhEntryWritesNoRing) {
    StateRig r;
    r.m.put32(kBlock, 8);
    for (u32 i = 0; i < 8; ++i) r.m.put32(entry_at(i) + 4, 1000 + i);
    r.m.put32(entry_at(6) + 4, 8);
    const u32 e = entry_at(6);
    r.m.put32(e + 36, 0);
    for (u32 off : {40u, 80u, 84u, 104u}) r.m.put32(e + off, 0xC3C3C3C3);
    r.m.put16(e + 90, 0xC3C3);
    r.m.put8(e + 96, 0xC3);
    r.arrive(race_state(400, 0));
    // The entry's clock, delay, heard frame, position and distance; no
    // history record where a seventh ring would lie, no history word and
    // no index moved.
    const auto diff = whole(r.m);
    r.n.receive_all_490690(0);
    EXPECT_TRUE(diff.wrote(r.heard().u32(e + 36, 400).u32(e + 40, 397).u32(e + 84, 500).u8(e + 96, 7).u32(e + 80, 0)
                               .f32(e + 104, static_cast<float>(0x012345) * r.m.f32(0x628130)).u16(e + 90, 0x0123)));
}

TEST(LanRaceEntries, ClockAndResults) {
    StateRig r;
    const u32 e = entry_at(1);
    // The words each record sets other values first, so that its writes show.
    auto unlike = [&] {
        for (u32 off : {40u, 56u, 60u, 64u}) r.m.put32(e + off, 0xC3C3C3C3);
        r.m.put32(e + 84, 480);
        r.m.put8(e + 88, 0);
    };
    unlike();
    Bytes clock = {24, 0};
    put_le(clock, 450, 4);
    r.arrive(clock);
    const auto clocked = whole(r.m);
    r.n.receive_all_490690(0);
    EXPECT_TRUE(clocked.wrote(r.heard().u32(e + 36, 450).u32(e + 40, 0).u32(e + 84, 500)));
    // Record 29: finished without a finish frame.
    unlike();
    Bytes late = {29};
    put_le(late, 460, 2);
    put_le(late, 1234, 2);
    put_le(late, 0, 4);
    put_le(late, 5000, 4);
    r.arrive(late);
    const auto finished = whole(r.m);
    r.n.receive_all_490690(0);
    EXPECT_TRUE(finished.wrote(r.heard().u32(e + 36, 460).u32(e + 60, 5000).u8(e + 88, 1).u32(e + 56, 0).u32(e + 64, 1234)
                                   .u32(e + 84, 500)));
    // Record 28: a finish frame, the block's byte, the car's event closed.
    unlike();
    context().events.slots[9].flags = 0x02;
    CarWorks cars(r);
    cars.set(1, 0x7804B0);  // car slot 1's work names entry 1
    r.m.put32(0x7804B0 + 4180, 1);
    Bytes done = {28};
    put_le(done, 470, 2);
    put_le(done, 465, 2);
    put_le(done, 1300, 2);
    put_le(done, 0, 4);
    put_le(done, 4000, 4);
    r.arrive(done);
    const auto goal = whole(r.m);
    r.n.receive_all_490690(0);
    EXPECT_TRUE(goal.wrote(r.heard().u8(0x7DE784, 1).u8(e + 88, 1).u32(e + 56, 465).u32(e + 36, 470).u32(e + 60, 4000)
                               .u32(e + 64, 1300).u32(e + 84, 500)));
    EXPECT_EQ(context().events.slots[9].flags, 0x04);  // close pending
    // A truncated result changes nothing.
    r.m.put32(e + 60, 1);
    r.arrive(Bytes{29, 1, 2, 3});
    const auto truncated = whole(r.m);
    r.n.receive_all_490690(0);
    EXPECT_TRUE(truncated.wrote(r.heard()));
}

// The result routines by address, as translated code calls them: plain
// stack values (the stamps, the section, an unused word, the sender's id
// and the finish time), no record address.
TEST(LanRaceEntries, ResultsByAddressTakePlainValues) {
    struct Case {
        const char* what;
        u32 routine;
        std::vector<u32> args;
        u32 goal;
        u8 reported;
    };
    const Case cases[] = {
        {"goal result", 0x457790, {470, 465, 1300, 0xDEAD, 8, 4000}, 465, 1},
        {"goal result without a goal stamp", 0x457790, {470, 0, 1300, 0xDEAD, 8, 4000}, 0, 0},
        {"finish result", 0x4578D0, {470, 1300, 0xDEAD, 8, 4000}, 0, 0},
    };
    for (const Case& c : cases) {
        StateRig r;
        const u32 e = entry_at(1);
        r.m.put32(e + 56, 77);
        r.m.put32(e + 64, 0xC3C3C3C3);
        r.m.put32(e + 84, 480);
        const auto diff = whole(r.m);
        const auto [ran, eax] = invoke(c.routine, 0, c.args);
        ASSERT_TRUE(ran) << c.what << ": " << native_network_stats().last_fault;
        tg::GuestWrites w;
        w.u32(e + 36, 470).u32(e + 56, c.goal).u32(e + 60, 4000).u32(e + 64, 1300).u32(e + 84, 500).u8(e + 88, 1);
        if (c.reported != 0) w.u8(0x7DE784, c.reported);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        // Another id reaches no entry.
        r.m.put32(e + 60, 1);
        std::vector<u32> stranger = c.args;
        stranger[stranger.size() - 2] = 99;
        const auto none = whole(r.m);
        EXPECT_TRUE(invoke(c.routine, 0, stranger).first) << c.what;
        EXPECT_TRUE(none.wrote(tg::GuestWrites())) << c.what;
    }
}

TEST(LanRaceEntries, ConnectionsAndAllDone) {
    StateRig r;
    // Counts and tests: none of them writes guest memory.
    auto diff = whole(r.m);
    EXPECT_EQ(r.n.connected_456b40(kBlock), 2u);
    EXPECT_EQ(r.n.all_done_456870(kBlock), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    r.m.put8(entry_at(0) + 88, 1);
    r.m.put32(entry_at(1) + 84, 500 - 255);  // not heard for 255 frames
    diff = whole(r.m);
    EXPECT_EQ(r.n.connected_456b40(kBlock), 1u);
    EXPECT_EQ(r.n.all_done_456870(kBlock), 1u);
    EXPECT_EQ(r.n.racing_4575b0(8), 0u);
    EXPECT_EQ(r.n.racing_4575b0(4), 1u);
    EXPECT_EQ(r.n.racing_4575b0(99), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// The race message list the lost-player sweep appends its notices to.
constexpr u32 kTicker = 0x7EE070;

// The list empty, its sixteen messages a pattern so that every byte a
// notice writes shows.
void empty_ticker(PcRaceMemory& m) {
    std::memset(m.at(kTicker, 384, true), 0xA5, 384);
    std::memset(m.at(kTicker + 384, 24, true), 0, 24);
}

// What the notices of the entries dropped in order (entry index, text id)
// write of the empty list: each message's text id, the entry's 16 name
// bytes and the NUL behind them; every append looks the head message's
// text up into the text ring (from `ring` on, each copy a word-rounded
// slot) and measures it, as it measures the name just written, with the
// fixture's fonts as the list's drawing does; the write index, the timer
// started by the first notice and the count.
tg::GuestWrites& notices(tg::GuestWrites& w, RaceRig& r, const std::vector<std::pair<u32, u32>>& dropped, u32 ring) {
    const u32 n = static_cast<u32>(dropped.size());
    const std::string head = "T" + std::to_string(dropped[0].second);
    for (u32 k = 0; k < n; ++k) {
        const u32 at = kTicker + 24 * k;
        w.u32(at, dropped[k].second).bytes(at + 4, r.guest(entry_at(dropped[k].first) + 11, 16)).u8(at + 20, 0);
        w.text(ring + static_cast<u32>(head.size() / 4 * 4 + 4) * k, head);
    }
    const u32 last_ring = ring + static_cast<u32>(head.size() / 4 * 4 + 4) * (n - 1);
    w.u32(kTicker + 396, lan::text_width_42c370(r.n, kTicker + 24 * (n - 1) + 4));
    w.u32(kTicker + 400, lan::text_width_42c370(r.n, last_ring));
    return w.u32(kTicker + 388, n).u32(kTicker + 392, 240).u32(kTicker + 404, n);
}

// Lost players, on the host: entry 1's player left the racing states
// (state 6: notice 972), entry 2's copy went unheard for 255 frames after
// the start (notice 1153, the goodbye of reason 0, its car's event closed).
// Car slots whose work word is 0 or unmapped are passed over. A second
// pass finds nothing more to drop. The sweep is called by its address, so
// that VLR_NET_TR=all runs its translation.
TEST(LanRaceEntries, LostPlayersDroppedOnce) {
    Screens screens;
    RaceRig r(3, 0, true, 3);
    build_entries(r, 3);
    r.m.put8(0x850B04, 1);
    const u32 f = 1000;
    r.m.put32(kRaceFrame, f);
    for (u32 i = 0; i < 3; ++i) r.m.put32(entry_at(i) + 84, f);
    r.m.put32(r.players[1] + 8, 6);
    r.m.put32(entry_at(2) + 84, f - 255);
    const u32 ticker = kTicker;
    empty_ticker(r.m);
    CarWorks cars(r);
    cars.set(0, 0);                          // car slot 0: no work
    cars.set(1, 0x12340000);                 // car slot 1: outside the map
    cars.set(2, 0x7804B0);                   // car slot 2 names entry 2
    r.m.put32(0x7804B0 + 4180, 2);
    context().events.slots[9].flags = 0x02;
    context().events.slots[10].flags = 0x02;
    r.peer("10.0.0.3");
    r.peer("10.0.0.4");
    const u32 faults = native_network_stats().faults;
    for (u32 pass = 0; pass < 2; ++pass) {
        const u32 ring = lan::kTextRing + r.s.text_used;
        const auto diff = whole(r.m);
        ASSERT_TRUE(invoke(0x459F60, kBlock).first) << native_network_stats().last_fault;
        // The first pass: entries 1 and 2 inactive and named; entry 2's
        // player left, its goodbyes' send opening the unicast socket (the
        // rig's words all closed, it is the module's socket 1). Once
        // dropped, an entry is passed over: the second pass writes nothing.
        tg::GuestWrites w;
        if (pass == 0) {
            notices(w, r, {{1, 972}, {2, 1153}}, ring);
            w.u8(entry_at(1) + 8, 0).u8(entry_at(2) + 8, 0).u32(r.players[2] + 8, 7).u32(kSocketWords[0], 1);
        }
        EXPECT_TRUE(diff.wrote(w)) << pass;
        EXPECT_EQ(r.m.u32(ticker + 404), 2u) << pass;
        EXPECT_EQ(r.m.u32(ticker), 972u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m.at(ticker + 4, 8, false))), "racer1");
        EXPECT_EQ(r.m.u32(ticker + 24), 1153u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m.at(ticker + 28, 8, false))), "racer2");
        EXPECT_EQ(r.m.u8(entry_at(0) + 8), 1);
        EXPECT_EQ(r.m.u8(entry_at(1) + 8), 0);
        EXPECT_EQ(r.m.u8(entry_at(2) + 8), 0);
        EXPECT_EQ(context().events.slots[9].flags, 0x02) << pass;   // no car names entry 1
        EXPECT_EQ(context().events.slots[10].flags, 0x04) << pass;  // close pending
        EXPECT_TRUE(r.at("10.0.0.3").empty()) << pass;               // heard lately: no goodbye
        const auto goodbyes = r.at("10.0.0.4");
        EXPECT_EQ(goodbyes.size(), pass == 0 ? 6u : 0u);
        for (const auto& d : goodbyes) EXPECT_EQ(Bytes(d.bytes.begin() + 2, d.bytes.end()), (Bytes{17, 0}));
    }
    EXPECT_EQ(r.m.u32(r.players[2] + 8), 7u);
    EXPECT_EQ(native_network_stats().faults, faults);

    // On a guest, a lost entry 0 is the host's: the goodbye goes to it.
    RaceRig g(2, 1, false, 3);
    build_entries(g, 2);
    g.m.put8(0x850B04, 1);
    g.m.put32(kRaceFrame, f);
    g.m.put32(entry_at(0) + 84, f - 300);
    g.m.put32(entry_at(1) + 84, f);
    empty_ticker(g.m);
    CarWorks guest_cars(g);
    guest_cars.set(1, 0);
    g.m.put32(g.players[0] + 580, MemoryLan::ip("10.0.0.9"));  // the host, away from the own copy's address
    g.peer("10.0.0.9");
    const u32 ring = lan::kTextRing + g.s.text_used;
    const auto diff = whole(g.m);
    ASSERT_TRUE(invoke(0x459F60, kBlock).first) << native_network_stats().last_fault;
    // Entry 0 inactive and named, the host left.
    tg::GuestWrites w;
    notices(w, g, {{0, 1153}}, ring).u8(entry_at(0) + 8, 0).u32(g.players[0] + 8, 7).u32(kSocketWords[0], 1);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(g.m.u32(ticker), 1153u);
    EXPECT_EQ(g.at("10.0.0.9").size(), 6u);
    EXPECT_EQ(g.m.u32(g.players[0] + 8), 7u);
}

// Finish ranks (0x459D10 through the dispatch, the block in ECX as the
// game passes it; natively the traffic runtime's one body on the network
// map): record-28 finishers by finish value then index, record-29
// finishers behind them by distance, -1 while some clock has not reached
// the finish frame or the entry still races, and a lost entry behind
// every connected entry from its own index on.
TEST(LanRaceEntries, FinishRanks) {
    struct Entry {
        u32 finish_frame, value, distance;
        bool finished, connected;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<u32> ranks;
    };
    const u32 none = 0xFFFFFFFFu;
    const Case cases[] = {
        {"equal finish values by index", {{90, 500, 0, true, true}, {80, 500, 0, true, true}, {85, 400, 0, true, true}},
         {1, 2, 0}},
        {"record 29 behind record 28, larger distance first",
         {{0, 0, 700, true, true}, {95, 900, 0, true, true}, {0, 0, 800, true, true}}, {2, 0, 1}},
        {"a finish frame past the oldest clock", {{1500, 100, 0, true, true}, {90, 200, 0, true, true}}, {none, 1}},
        {"still racing", {{0, 0, 300, false, true}, {90, 200, 0, true, true}}, {none, 0}},
        {"lost before finishing", {{0, 0, 300, false, true}, {0, 0, 100, false, false}, {0, 0, 50, false, true}},
         {none, 2, none}},
    };
    for (const Case& c : cases) {
        const u32 n = static_cast<u32>(c.entries.size());
        RaceRig r(n, 0, true, 3);
        build_entries(r, n);
        r.m.put8(0x850B04, 1);
        r.m.put32(kRaceFrame, 1000);
        for (u32 i = 0; i < n; ++i) {
            const Entry& e = c.entries[i];
            const u32 at = entry_at(i);
            r.m.put32(at + 36, 1000);
            r.m.put32(at + 84, e.connected ? 1000 : 0);
            r.m.put32(at + 56, e.finish_frame);
            r.m.put32(at + 60, e.value);
            r.m.put32(at + 64, e.distance);
            r.m.put8(at + 88, e.finished ? 1 : 0);
        }
        // Ranks are read only: nothing written.
        const auto diff = whole(r.m);
        for (u32 i = 0; i < n; ++i) {
            const auto [ran, eax] = invoke(0x459D10, kBlock, {i});
            ASSERT_TRUE(ran) << c.what << " " << native_network_stats().last_fault;
            EXPECT_EQ(eax, c.ranks[i]) << c.what << " entry " << i;
            EXPECT_EQ(invoke(0x45A0B0, 0, {i}).second, c.ranks[i]) << c.what << " entry " << i;
        }
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.what;
    }
}

// The race reset's writes, from its arrays' layout: eight car slots'
// words and pose records, the shared words, the start records' ids for
// the first `players` (at most six), then the history reset.
tg::GuestWrites& race_reset(tg::GuestWrites& w, const std::vector<u32>& ids) {
    for (u32 i = 0; i < 8; ++i) {
        for (u32 k = 0; k < 3; ++k) w.u32(0x7DE3B0 + 12 * i + 4 * k, 0).f32(0x7EDFB0 + 12 * i + 4 * k, 0.0f);
        w.u32(0x7DEBFC + 4 * i, 0x7FFFFFFF).u32(0x7EE030 + 4 * i, 1).u32(0x7E15D8 + 4 * i, 1);
        for (u32 base : {0x7EE210u, 0x7EE050u, 0x7DE390u, 0x7F184Cu, 0x7E16C8u, 0x7EE010u}) w.u32(base + 4 * i, 0);
        w.u32(0x7DF1D0 + 44 * i, 0).f32(0x7DF1E8 + 44 * i, 0.0f).f32(0x7DF1EC + 44 * i, 0.0f);
        const u32 car = 0x7DFC58 + 816 * i;
        for (u32 off : {12u, 52u, 92u, 132u, 172u, 212u, 292u, 372u, 412u, 452u, 552u, 592u, 632u, 672u, 752u})
            for (u32 k = 0; k < 10; ++k) w.u32(car + off + 4 * k, 0);
        for (u32 off : {0u, 4u, 532u, 536u, 540u, 544u, 792u, 800u, 804u, 808u}) w.u32(car + off, 0);
        w.u16(car + 548, 0).u16(car + 812, 0).u8(car + 550, 0).u8(car + 551, 0).u32(car + 8, 0xFFFFFFFF);
    }
    for (u32 k = 0; k < 264; ++k) w.u32(0x7DECE8 + 4 * k, 0);
    for (u32 word : {0x7DF1CCu, 0x7DE410u, 0x7DF19Cu, 0x7E16ECu, 0x7DF330u, 0x7DE790u, 0x7EE23Cu, 0x7DEBF4u, 0x7DEBF8u,
                     0x7F1880u, 0x7F187Cu, 0x7E16E8u, 0x7F1874u, 0x7F1870u, 0x7F1878u, 0x7F1840u})
        w.u32(word, 0);
    w.f32(0x7EE208, 0.0f);
    for (u32 i = 0; i < 8; ++i) w.u32(0x7DEC34 + 24 * i, 0);
    w.u32(0x7DE388, 0xFFFFFFFF).u32(0x7F1848, 6).u16(0x7F186C, 0xFFFF);
    for (u32 i = 0; i < ids.size(); ++i) w.u32(0x7EE010 + 4 * i, ids[i]);
    for (u32 e = 0; e < 6; ++e)
        for (u32 k = 0; k < 64; ++k) w.u32(0x7EE240 + 2304 * e + 36 * k, 0x7FFF);
    for (u32 k = 0; k < 64; ++k) w.u32(0x7DF350 + 36 * k, 0x7FFF);
    for (u32 e = 0; e < 6; ++e) w.u32(0x7DF334 + 4 * e, 0);
    return w.u32(kRaceFrame, 0);
}

TEST(LanRaceEntries, RaceResetAndHistories) {
    RaceRig r(8, 0, true, 3);
    const u32 table = r.m.u32(kStartTable);
    std::vector<u32> ids;
    for (u32 i = 0; i < 6; ++i) {
        r.m.put32(table + 32 * i, 4 * (i + 1));
        ids.push_back(4 * (i + 1));
    }
    // The race arrays from 0x7DE388 to the ring index, every byte a value of
    // a pattern holding neither 0 nor 0xFF, so that each write shows and
    // one beside a field too; put back at the end for the rows after.
    const tg::GuestRanges arrays{{{0x7DE388, 0x7F1958 - 0x7DE388}}};
    const Bytes kept = arrays.take(r.m);
    for (u32 b = 0; b < arrays.ranges[0].second; ++b) r.m.put8(0x7DE388 + b, static_cast<std::uint8_t>(0x11 + b % 0xDC));
    const auto diff = whole(r.m);
    r.n.race_reset_459210();
    // Eight players, six start records: a seventh player has none.
    tg::GuestWrites w;
    EXPECT_TRUE(diff.wrote(race_reset(w, ids)));
    arrays.put(r.m, kept);
}

// The race end's LAN goal calls, every frame of a 600-frame race end, on
// three entries that stay heard: entries 2 and 1 finish with finish frames
// 650 and 700 at frame 550 (record 28), the own entry 0 late at frame 900
// without one (record 29). 0x456D40 is traffic's earliest finish (0 with
// none, 648 at network frame 600); 0x45A0B0 ranks once every clock has
// passed an entry's finish frame, a record-29 finisher behind both.
TEST(LanRaceEntries, GoalCallsOverSixHundredFrames) {
    RaceRig r(3, 0, true, 3);
    // A LAN race on a course: the traffic runtime lends the course world
    // and the network windows to its queries.
    NativeRuntimeContext& c = context();
    const velora::test_support::BuiltCourseLane lane =
        velora::test_support::build_course_lane(velora::test_support::flat_and_sloped_lane());
    std::string error;
    ASSERT_TRUE(c.game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(), {}, &error)) << error;
    ASSERT_TRUE(c.game_mode.world.set_transform(0, course_world_identity_transform(), &error)) << error;
    const u32 variant = c.frontend.event.race_variant;
    c.frontend.event.race_variant = 4;
    native_race_traffic(c).traffic = {};
    r.n.histories_455ef0();
    build_entries(r, 3);
    r.m.put8(0x850B04, 1);
    r.m.put8(0x7DF118, 2);  // the rank table's place of car 0
    auto finish = [&](u32 i, u32 frame, u32 value, u32 distance) {
        r.m.put8(entry_at(i) + 88, 1);
        r.m.put32(entry_at(i) + 56, frame);
        r.m.put32(entry_at(i) + 60, value);
        r.m.put32(entry_at(i) + 64, distance);
    };
    const u32 faults = native_network_stats().faults;
    const u32 unset = 0xFFFFFFFFu;
    for (u32 f = 500; f < 1100; ++f) {
        r.m.put32(kRaceFrame, f);
        if (f == 550) {
            finish(1, 700, 4000, 1300);
            finish(2, 650, 4500, 1200);
        }
        if (f == 900) finish(0, 0, 0, 1500);
        for (u32 i = 0; i < 3; ++i) {
            r.m.put32(entry_at(i) + 36, f);
            r.m.put32(entry_at(i) + 84, f);
        }
        struct Call {
            u32 address;
            std::vector<u32> args;
            u32 want;
        };
        const Call calls[] = {
            {0x456D40, {}, f < 550 ? 0u : 650 - f + 598},
            {0x456D60, {}, 3},
            {0x456D70, {}, f < 900 ? 0u : 1u},
            {0x456E10, {}, 3},
            {0x457840, {}, 0},
            {0x45A0B0, {0}, f < 900 ? unset : 2u},
            {0x45A0B0, {1}, f < 700 ? unset : 0u},
            {0x45A0B0, {2}, f < 650 ? unset : 1u},
            {0x45A2B0, {0}, 2},
        };
        // The goal calls are queries: on the frames where an answer turns,
        // and the first and the last, none of them writes guest memory.
        const bool watched = f == 500 || f == 549 || f == 550 || f == 600 || f == 649 || f == 650 || f == 699 ||
                             f == 700 || f == 899 || f == 900 || f == 1099;
        std::optional<tg::GuestDiff> diff;
        if (watched) diff.emplace(whole(r.m));
        for (const Call& c : calls) {
            const auto [ran, eax] = invoke(c.address, 0, c.args);
            ASSERT_TRUE(ran) << std::hex << c.address << " " << native_network_stats().last_fault;
            EXPECT_EQ(eax, c.want) << std::hex << c.address << std::dec << " frame " << f;
        }
        if (f == 600) { EXPECT_EQ(invoke(0x456D40, 0).second, 648u); }
        if (watched) { EXPECT_TRUE(diff->wrote(tg::GuestWrites())) << "frame " << f; }
    }
    EXPECT_EQ(native_network_stats().faults, faults);
    EXPECT_FALSE(native_race_traffic(c).traffic.latched) << native_race_traffic(c).traffic.text;
    c.frontend.event.race_variant = variant;
    c.game_mode.world.reset();
}


// The LAN rank call (0x45A2B0) of three finished entries, whose traffic
// ranks are 2, 0, 1, beside a rank table holding other places (1, 2, 0): a
// racing LAN race (mode 16) of either racing variant asks the traffic
// runtime; another variant of a racing LAN race has no rank; out of the
// race (mode 15 or 17) the rank table answers, whatever the variant.
TEST(LanRaceEntries, TheRankCallAsksTheTrafficRuntimeOnlyInARacingRace) {
    RaceRig r(3, 0, true, 3);
    NativeRuntimeContext& c = context();
    const velora::test_support::BuiltCourseLane lane =
        velora::test_support::build_course_lane(velora::test_support::flat_and_sloped_lane());
    std::string error;
    ASSERT_TRUE(c.game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(), {}, &error)) << error;
    ASSERT_TRUE(c.game_mode.world.set_transform(0, course_world_identity_transform(), &error)) << error;
    const u32 variant = c.frontend.event.race_variant, mode = c.mode.current;
    native_race_traffic(c).traffic = {};
    r.n.histories_455ef0();
    build_entries(r, 3);
    r.m.put8(0x850B04, 1);
    const u32 frame = 1000;
    r.m.put32(kRaceFrame, frame);
    struct Finish {
        u32 frame, value, distance;
    };
    const Finish finishes[3] = {{0, 0, 1500}, {700, 4000, 1300}, {650, 4500, 1200}};
    const std::uint8_t table[3] = {1, 2, 0};
    for (u32 i = 0; i < 3; ++i) {
        r.m.put32(entry_at(i) + 36, frame);
        r.m.put32(entry_at(i) + 84, frame);
        r.m.put8(entry_at(i) + 88, 1);
        r.m.put32(entry_at(i) + 56, finishes[i].frame);
        r.m.put32(entry_at(i) + 60, finishes[i].value);
        r.m.put32(entry_at(i) + 64, finishes[i].distance);
        r.m.put8(0x7DF118 + i, table[i]);
    }
    struct Case {
        u32 mode, variant;
        std::vector<u32> ranks;
    };
    const Case cases[] = {
        {16, 3, {2, 0, 1}}, {16, 4, {2, 0, 1}}, {16, 2, {0, 0, 0}}, {16, 5, {0, 0, 0}},
        {15, 3, {1, 2, 0}}, {17, 4, {1, 2, 0}}, {15, 2, {1, 2, 0}},
    };
    const u32 faults = native_network_stats().faults;
    for (const Case& k : cases) {
        c.mode.current = k.mode;
        c.frontend.event.race_variant = k.variant;
        const auto diff = whole(r.m);
        for (u32 i = 0; i < 3; ++i) {
            const auto [ran, eax] = invoke(0x45A2B0, 0, {i});
            ASSERT_TRUE(ran) << native_network_stats().last_fault;
            EXPECT_EQ(eax, k.ranks[i]) << "mode " << k.mode << " variant " << k.variant << " entry " << i;
        }
        // A query: the rank table and the entries as they were.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << "mode " << k.mode << " variant " << k.variant;
    }
    EXPECT_EQ(native_network_stats().faults, faults);
    EXPECT_FALSE(native_race_traffic(c).traffic.latched) << native_race_traffic(c).traffic.text;
    c.frontend.event.race_variant = variant;
    c.mode.current = mode;
    c.game_mode.world.reset();
}

// The race step in the race modes (16 and 18) puts the own entry's
// position byte from the stage level plus the car's progress, scaled by
// the near scale for course kinds 0, 1 and 4 and the far one for 2 and 3;
// another kind counts no progress. Another mode (17) only stamps the
// entry's frames.
TEST(LanRaceEntries, TheRaceStepsPositionByTheModeAndTheCourseKind) {
    struct Case {
        u32 mode, kind;
        std::uint8_t position;
    };
    const Case cases[] = {{16, 0, 51}, {16, 1, 51}, {16, 4, 51}, {16, 2, 25}, {16, 3, 25},
                          {16, 5, 0},  {18, 0, 51}, {18, 3, 25}, {17, 0, 0xEE}};
    // The near and the far scale are the image's constants.
    velora::test_support::SyntheticImage image;
    image.putf(0x59DCCC, 0.5f);
    image.putf(0x6281E8, 0.25f);
    std::string error;
    ASSERT_TRUE(velora::test_support::replace_synthetic_image(image.bytes, &error)) << error;
    for (const Case& c : cases) {
        RaceRig r(2, 1, false, 3);
        build_entries(r, 2);
        for (u32 i = 0; i < 2; ++i) r.m.put8(entry_at(i) + 8, 0);
        r.m.put8(0x7DD138, 1);  // the own entry
        r.m.put8(entry_at(1) + 96, 0xEE);
        r.m.put16(entry_at(1) + 90, 0x4321);
        r.m.put32(kRaceFrame, 5);
        r.m.put32(0x78026C, c.mode);
        r.m.put32(0x78024C, c.kind);
        const u32 car = r.s.heap->alloc(4200);
        CarWorks cars(r);
        cars.set(0, car);
        r.m.put16(car + 608, 0x1234);
        r.m.put32(car + 104, 0x5150);
        r.m.putf(car + 4140, 2.5f);
        context().network.stage_lookup = {0x50, 0x51, 0, 0, 100, 0, 0, 0};
        // The own entry's words the step stamps other values first, and the
        // runtime's word it takes a value of its own, so that each shows.
        const u32 own = entry_at(1);
        for (u32 off : {36u, 40u, 64u, 80u, 84u}) r.m.put32(own + off, 0xC3C3C3C3);
        const u32 runtime_word = guest_word(context().mission.g_836388);
        set_guest_word(context().mission.g_836388, 0x00ABCDEF);
        const auto diff = whole(r.m);
        r.n.race_frame_45a0c0();
        set_guest_word(context().mission.g_836388, runtime_word);
        // Racing: the own entry's clocks and heard frame, its distance (as a
        // word and its integer part), the runtime's word and the position;
        // in any other mode the clocks and heard frame only; the frame one
        // up either way (no send at frame 5).
        tg::GuestWrites w;
        w.u32(own + 36, 5).u32(own + 40, 5).u32(own + 84, 5).u32(kRaceFrame, 6);
        if (c.mode != 17) {
            w.u32(own + 64, 0x1234).u32(own + 80, 0x00ABCDEF).u16(own + 90, 0x1234);
            if (c.position != 0xEE) w.u8(own + 96, c.position);
        }
        EXPECT_TRUE(diff.wrote(w)) << c.mode << " " << c.kind;
        const bool racing = c.mode != 17;
        EXPECT_EQ(r.m.u8(entry_at(1) + 96), c.position) << c.mode << " " << c.kind;
        EXPECT_EQ(r.m.u16(entry_at(1) + 90), racing ? 0x1234u : 0x4321u) << c.mode << " " << c.kind;
        EXPECT_EQ(r.m.u32(entry_at(1) + 36), 5u) << c.mode << " " << c.kind;
        EXPECT_EQ(r.m.u32(kRaceFrame), 6u) << c.mode << " " << c.kind;
    }
}

// The step runs only for an own record that has joined and not left.
TEST(LanRaceEntries, TheRaceStepOnlyForAJoinedOwnRecord) {
    struct Case {
        u32 state;
        bool steps;
    };
    for (const Case c : {Case{0, false}, Case{7, false}, Case{1, true}, Case{6, true}}) {
        RaceRig r(2, 1, false, 3);
        r.m.put32(r.players[1] + 8, c.state);
        r.m.put32(0x78026C, 32);
        r.m.put32(kRaceFrame, 9);
        const auto diff = whole(r.m);
        r.n.race_frame_45a280();
        // In mode 32 the step only counts the frame.
        tg::GuestWrites w;
        if (c.steps) w.u32(kRaceFrame, 10);
        EXPECT_TRUE(diff.wrote(w)) << c.state;
    }
}

// A lost entry's player is sent away (six goodbyes, its state 7) only on a
// started race, by the host, for the entry's own player (the id it was
// made for) gone silent; otherwise it is only dropped and named.
TEST(LanRaceEntries, ALostEntrysGoodbyeNeedsAStartedRaceTheHostAndItsOwnSilentPlayer) {
    struct Case {
        const char* what;
        std::uint8_t started, hosting;
        bool same_id, silent, has_player;
        bool goodbye;
        u32 text;
    };
    const Case cases[] = {
        {"sent away", 1, 1, true, true, true, true, 1153},
        {"before the start", 0, 1, true, true, true, false, 1153},
        {"on a guest", 1, 0, true, true, true, false, 1153},
        {"another id", 1, 1, false, true, true, false, 1153},
        {"heard lately", 1, 1, true, false, true, false, 1153},
        {"no player", 1, 1, true, true, false, false, 1153},
    };
    for (const Case& c : cases) {
        Screens screens;
        RaceRig r(3, 0, true, 2);
        build_entries(r, 3);
        r.m.put8(r.session + 7, c.hosting);
        r.m.put8(0x850B04, c.started);
        const u32 f = 1000;
        r.m.put32(kRaceFrame, f);
        for (u32 i = 0; i < 3; ++i) r.m.put8(entry_at(i) + 8, i == 2 ? 1 : 0);
        r.m.put32(entry_at(2) + 84, c.silent ? f - 255 : f);
        if (!c.same_id) r.m.put32(entry_at(2) + 4, 0x28);
        if (!c.has_player) r.m.put32(entry_at(2), 0);
        const u32 ticker = kTicker;
        empty_ticker(r.m);
        CarWorks cars(r);
        for (u32 k = 0; k < 3; ++k) cars.set(k, 0);
        r.peer("10.0.0.4");
        const u32 ring = lan::kTextRing + r.s.text_used;
        const auto diff = whole(r.m);
        ASSERT_TRUE(invoke(0x459F60, kBlock).first) << c.what << ": " << native_network_stats().last_fault;
        // Entry 2 inactive and named; sent away, its player left, the
        // goodbyes' send opening the unicast socket.
        tg::GuestWrites w;
        notices(w, r, {{2, c.text}}, ring).u8(entry_at(2) + 8, 0);
        if (c.goodbye) w.u32(r.players[2] + 8, 7).u32(kSocketWords[0], 1);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_EQ(r.m.u8(entry_at(2) + 8), 0) << c.what;
        EXPECT_EQ(r.m.u32(ticker), c.text) << c.what;
        EXPECT_EQ(r.at("10.0.0.4").size(), c.goodbye ? 6u : 0u) << c.what;
        EXPECT_EQ(r.m.u32(r.players[2] + 8), c.goodbye ? 7u : 2u) << c.what;
    }
}

}  // namespace
