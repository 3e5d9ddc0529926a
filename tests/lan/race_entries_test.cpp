// Race entries: the block built from the start table, race states through
// the datagram reader (stale, short, disagreeing with their flags, for an
// entry without a ring), clocks and results, the packed word's digit, lost
// players dropped once, the race step and the race reset.
#include <gtest/gtest.h>

#include <vector>

#include "race_rig.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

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

// Entries for the rig's players, from a start table the host would build.
void build_entries(RaceRig& r, u32 count) {
    r.m.put32(0x850B34, count);
    const u32 table = r.m.u32(kStartTable);
    for (u32 i = 0; i < count; ++i) r.m.put32(table + 32 * i, 4 * (i + 1));
    r.n.block_4566c0(kBlock);
}

TEST(LanRaceEntries, BlockFromTheStartTable) {
    RaceRig r(3, 0, true, 3);
    r.m.put32(kRaceFrame, 77);
    build_entries(r, 3);
    EXPECT_EQ(r.m.u32(kBlock), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(r.m.u32(entry_at(i)), r.players[i]);
        EXPECT_EQ(r.m.u8(entry_at(i) + 8), 1);
        EXPECT_EQ(r.m.u8(entry_at(i) + 9), 10 + i);
        EXPECT_EQ(r.m.u32(entry_at(i) + 84), 77u);
        EXPECT_EQ(r.guest(entry_at(i) + 11, 6), r.guest(r.players[i] + 32, 6));
    }
    // A start record whose id has no player takes the record's own car.
    const u32 table = r.m.u32(kStartTable);
    r.m.put32(table + 64, 200);
    r.m.put8(table + 64 + 24, 33);
    r.n.block_4566c0(kBlock);
    EXPECT_EQ(r.m.u8(entry_at(2) + 9), 33);
    EXPECT_EQ(r.m.u32(entry_at(2)), r.players[0]);
    // More than six start records build six entries.
    r.m.put32(0x850B34, 9);
    r.n.block_4566c0(kBlock);
    EXPECT_EQ(r.m.u32(kBlock), 6u);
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
    for (const Case& c : cases) {
        r.n.packed_4567d0(kBlock, 0, c.word, c.frame);
        if (c.index == 99) {
            EXPECT_EQ(r.m.u32(entry_at(0) + 44), last);
            continue;
        }
        last = c.frame;
        EXPECT_EQ(r.m.u32(entry_at(0) + 52), c.index) << std::hex << c.word;
        EXPECT_EQ(r.m.u32(entry_at(0) + 48), c.word);
    }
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
    void send(const Bytes& record) {
        Bytes d = {0, 8};
        d.insert(d.end(), record.begin(), record.end());
        deliver(d);
        n.receive_all_490690(0);
    }
};

TEST(LanRaceEntries, RaceStateFillsTheEntryAndItsRing) {
    StateRig r;
    r.send(race_state(400, 3));
    const u32 e = entry_at(1);
    EXPECT_EQ(r.m.u32(e + 36), 400u);
    EXPECT_EQ(r.m.u32(e + 40), 397u);
    EXPECT_EQ(r.m.u32(e + 84), 500u);
    EXPECT_EQ(r.m.u8(e + 96), 7);
    EXPECT_EQ(r.m.u16(e + 90), 0x0123u);
    EXPECT_EQ(r.m.u32(e + 44), 398u);
    EXPECT_EQ(r.m.u32(e + 52), 0u);
    EXPECT_EQ(r.m.u32(e + 68), 0xAAu);
    EXPECT_EQ(r.m.u32(e + 76), 399u);
    const u32 ring = 0x7EE240 + 2304;
    EXPECT_EQ(r.m.u32(ring), 396u);
    EXPECT_EQ(r.m.u32(ring + 36 * 3), 399u);
    EXPECT_EQ(r.m.f32(ring + 36 * 3 + 4), 1.0f);
    EXPECT_EQ(r.m.f32(ring + 36 * 2 + 4), 1.0f - 0.0009765625f);
    EXPECT_EQ(r.m.f32(ring + 36 * 2 + 20), 101.0f);
    EXPECT_EQ(r.m.u32(ring + 32), 0x01123456u);
    EXPECT_EQ(r.m.u32(ring + 28), 1u);
    EXPECT_EQ(r.m.u32(0x7DF334 + 4), 3u);
    EXPECT_EQ(r.m.u32(0x7F1954), 4u);
    // Out of order: four more history records, the entry as it was.
    r.send(race_state(390, 0, 0x000100));
    EXPECT_EQ(r.m.u32(e + 36), 400u);
    EXPECT_EQ(r.m.u16(e + 90), 0x0123u);
    EXPECT_EQ(r.m.u32(ring + 36 * 4), 386u);
    EXPECT_EQ(r.m.u32(0x7F1954), 8u);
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
        const Bytes entry = r.guest(entry_at(1), 108);
        const Bytes ring = r.each(0x7EE240 + 2304, 2304);
        const u32 faults = native_network_stats().faults;
        r.send(c.record);
        EXPECT_EQ(r.guest(entry_at(1), 108), entry) << c.what;
        EXPECT_EQ(r.each(0x7EE240 + 2304, 2304), ring) << c.what;
        EXPECT_EQ(native_network_stats().faults, faults) << c.what;
    }
}

// An entry of index 6 or more has no history ring: its race state writes
// none, the entry itself is filled.
TEST(LanRaceEntries, SeventhEntryWritesNoRing) {
    StateRig r;
    r.m.put32(kBlock, 8);
    for (u32 i = 0; i < 8; ++i) r.m.put32(entry_at(i) + 4, 1000 + i);
    r.m.put32(entry_at(6) + 4, 8);
    r.m.put32(entry_at(6) + 36, 0);
    const Bytes after = r.each(0x7EE240 + 2304 * 6, 2304);  // what lies where a seventh ring would
    r.send(race_state(400, 0));
    EXPECT_EQ(r.m.u32(entry_at(6) + 36), 400u);
    EXPECT_EQ(r.each(0x7EE240 + 2304 * 6, 2304), after);
    EXPECT_EQ(r.m.u32(0x7F1954), 0u);
}

TEST(LanRaceEntries, ClockAndResults) {
    StateRig r;
    const u32 e = entry_at(1);
    Bytes clock = {24, 0};
    put_le(clock, 450, 4);
    r.send(clock);
    EXPECT_EQ(r.m.u32(e + 36), 450u);
    EXPECT_EQ(r.m.u32(e + 40), 0u);
    // Record 29: finished without a finish frame.
    Bytes late = {29};
    put_le(late, 460, 2);
    put_le(late, 1234, 2);
    put_le(late, 0, 4);
    put_le(late, 5000, 4);
    r.send(late);
    EXPECT_EQ(r.m.u8(e + 88), 1);
    EXPECT_EQ(r.m.u32(e + 56), 0u);
    EXPECT_EQ(r.m.u32(e + 60), 5000u);
    EXPECT_EQ(r.m.u32(e + 64), 1234u);
    // Record 28: a finish frame, the block's byte, the car's event closed.
    context().events.slots[9].flags = 0x02;
    r.m.put32(0x799D18 + 60, 0x7804B0);  // car slot 1's work names entry 1
    r.m.put32(0x7804B0 + 4180, 1);
    Bytes done = {28};
    put_le(done, 470, 2);
    put_le(done, 465, 2);
    put_le(done, 1300, 2);
    put_le(done, 0, 4);
    put_le(done, 4000, 4);
    r.send(done);
    EXPECT_EQ(r.m.u32(e + 56), 465u);
    EXPECT_EQ(r.m.u8(0x7DE784), 1);
    EXPECT_EQ(context().events.slots[9].flags, 0x04);  // close pending
    // A truncated result changes nothing.
    r.m.put32(e + 60, 1);
    r.send(Bytes{29, 1, 2, 3});
    EXPECT_EQ(r.m.u32(e + 60), 1u);
}

TEST(LanRaceEntries, ConnectionsAndAllDone) {
    StateRig r;
    EXPECT_EQ(r.n.connected_456b40(kBlock), 2u);
    EXPECT_EQ(r.n.all_done_456870(kBlock), 0u);
    r.m.put8(entry_at(0) + 88, 1);
    r.m.put32(entry_at(1) + 84, 500 - 255);  // not heard for 255 frames
    EXPECT_EQ(r.n.connected_456b40(kBlock), 1u);
    EXPECT_EQ(r.n.all_done_456870(kBlock), 1u);
    EXPECT_EQ(r.n.racing_4575b0(8), 0u);
    EXPECT_EQ(r.n.racing_4575b0(4), 1u);
    EXPECT_EQ(r.n.racing_4575b0(99), 0u);
}

TEST(LanRaceEntries, RaceResetAndHistories) {
    RaceRig r(8, 0, true, 3);
    const u32 table = r.m.u32(kStartTable);
    for (u32 i = 0; i < 6; ++i) r.m.put32(table + 32 * i, 4 * (i + 1));
    r.m.put32(0x7EE010 + 24, 0xABCD);
    r.m.put32(0x7DFC58 + 816 * 3 + 8, 5);
    r.m.put32(kRaceFrame, 99);
    r.n.race_reset_459210();
    EXPECT_EQ(r.m.u32(0x7DFC58 + 816 * 3 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(r.m.u32(0x7DEBFC + 4 * 7), 0x7FFFFFFFu);
    EXPECT_EQ(r.m.u32(0x7F1848), 6u);
    EXPECT_EQ(r.m.u16(0x7F186C), 0xFFFFu);
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(r.m.u32(0x7EE010 + 4 * i), 4 * (i + 1));
    EXPECT_EQ(r.m.u32(0x7EE010 + 24), 0u);  // a seventh player has no start record
    EXPECT_EQ(r.m.u32(kRaceFrame), 0u);
    EXPECT_EQ(r.m.u32(0x7EE240 + 2304 * 5 + 36 * 63), 0x7FFFu);
    EXPECT_EQ(r.m.u32(0x7DF350 + 36 * 63), 0x7FFFu);
}


// The race end's LAN goal calls, every frame of a 600-frame race end: each
// answers natively, none counts a fault. 0x45A0B0 ranks through the traffic
// module's rank: entry 1, alive and unfinished, is not rankable (-1) until
// its result flag is raised at frame 300, then stands behind entry 0, whose
// key it ties.
TEST(LanRaceEntries, GoalCallsOverSixHundredFrames) {
    StateRig r;
    r.m.put8(entry_at(0) + 88, 1);
    const u32 faults = native_network_stats().faults;
    for (u32 frame = 0; frame < 600; ++frame) {
        r.m.put32(kRaceFrame, 500 + frame);
        if (frame == 300) r.m.put8(entry_at(1) + 88, 1);
        struct Call {
            u32 address;
            std::vector<u32> args;
            u32 want;
        };
        const bool done = frame >= 300;
        const Call calls[] = {
            {0x456D40, {}, 0},
            {0x456D60, {}, 2},
            {0x456D70, {}, done ? 1u : 0u},
            {0x456E10, {}, 2},
            {0x457840, {}, 0},
            {0x45A0B0, {1}, done ? 1u : 0xFFFFFFFFu},
        };
        for (const Call& c : calls) {
            r.m.put32(entry_at(0) + 84, 500 + frame);
            r.m.put32(entry_at(1) + 84, 500 + frame);
            const auto [ran, eax] = invoke(c.address, 0, c.args);
            ASSERT_TRUE(ran) << std::hex << c.address << " " << native_network_stats().last_fault;
            EXPECT_EQ(eax, c.want) << std::hex << c.address << std::dec << " frame " << frame;
        }
        EXPECT_TRUE(invoke(0x45A2B0, 0, {0}).first);
    }
    EXPECT_EQ(native_network_stats().faults, faults);
}

}  // namespace
