// The start of a LAN race: the start step's states on host and guest, the
// clock agreement, and the start packet from the host's build to the
// guest's table, with the packets a guest must leave unapplied.
#include <gtest/gtest.h>

#include <stdexcept>

#include "race_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using lan_test::Bytes;
using lan_test::RaceRig;
using lan_test::u32;
using namespace lan_test;
namespace tg = velora::test_support;

// Every writable guest byte but the module's scratch stack, where the
// records are built before they are queued.
tg::GuestDiff diff_of(const PcRaceMemory& m) {
    return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

// Player p's output buffer a pattern where a queue writes its head and
// first record, so that each of their bytes shows.
void pattern_output(RaceRig& r, u32 p) {
    for (u32 b = 0; b < 16; ++b) r.m.put8(p + 684 + b, static_cast<std::uint8_t>(0xA1 + b));
}

// A record queued alone to player p's empty output: the head's two zero
// bytes through the writer (its position past them), the record after
// them at the saved offset 2, the length.
tg::GuestWrites& queued_alone(tg::GuestWrites& w, u32 p, const Bytes& record) {
    Bytes b = {0, 0};
    b.insert(b.end(), record.begin(), record.end());
    return w.bytes(p + 684, b).u32(p + 672, static_cast<u32>(b.size())).u32(p + 680, 2).u32(p + 1988, 2);
}

// The start step on a guest in state 9: the first race frame from a
// countdown that ends within this tick (1/2048 ticks, one tick per frame).
TEST(LanRaceStart, GuestFirstFrameFromTheOvershoot) {
    struct Case {
        std::int32_t countdown;  // before the tick
        bool starts;
        u32 frame;
    };
    const Case cases[] = {
        {2048, true, 1},              // ends exactly
        {2048 + 1023, true, 1},       // 1023 left counts as the end
        {2048 + 1024, false, 0},      // 1024 left keeps counting
        {2048 - 5120, true, 3},       // 2.5 ticks of overshoot
        {2048 - 2048 * 7, true, 8},   // seven ticks late
    };
    for (const Case& c : cases) {
        RaceRig r(2, 1, false);
        r.m.put32(kStartState, 9);
        r.m.put32(kCountdown, static_cast<u32>(c.countdown));
        // A tick count past every sixth (no ask) that no first frame equals,
        // and a race frame of another value, so that their writes show.
        r.m.put32(kStartTicks, 7);
        r.m.put32(kRaceFrame, 0x5A5A);
        r.m.put8(0x850B04, 0);
        const u32 counter = r.m.u32(0x6AA334);
        const auto diff = diff_of(r.m);
        r.n.race_start_4f5680();
        EXPECT_EQ(r.m.u8(0x850B04) != 0, c.starts) << c.countdown;
        // The guest counter one down, the countdown one tick less; started,
        // the byte, state 0, the first frame in the tick counter and the
        // race frame counter.
        tg::GuestWrites w;
        w.u32(0x6AA334, counter - 1).u32(kCountdown, static_cast<u32>(c.countdown - 2048));
        if (c.starts) w.u8(0x850B04, 1).u32(kStartState, 0).u32(kStartTicks, c.frame).u32(kRaceFrame, c.frame);
        EXPECT_TRUE(diff.wrote(w)) << c.countdown;
        if (!c.starts) continue;
        EXPECT_EQ(r.m.u32(kStartState), 0u);
        EXPECT_EQ(r.m.u32(kStartTicks), c.frame) << c.countdown;
        EXPECT_EQ(r.m.u32(kRaceFrame), c.frame) << c.countdown;
    }
}

TEST(LanRaceStart, GuestAsksOnEverySixthCount) {
    RaceRig r(2, 1, false);
    const u32 host = r.players[0];
    r.m.put32(kStartState, 9);
    r.m.put32(kCountdown, 0x3C000);
    std::vector<u32> asked;
    for (u32 t = 1; t <= 18; ++t) {
        r.clear_queue(host);
        r.m.put32(kStartTicks, t);
        r.n.race_start_4f5680();
        const Bytes q = r.queued(host);
        if (!q.empty() && (q[0] & 0x9F) == 24) asked.push_back(t);
    }
    EXPECT_EQ(asked, (std::vector<u32>{6, 12, 18}));
}

// The first answer replaces the countdown by the host's less half the round
// trip; later ones average latency and countdown. Stale and foreign answers
// change nothing.
TEST(LanRaceStart, ClockAgreement) {
    RaceRig r(2, 1, false);
    const u32 host = r.players[0];
    r.m.put32(kRaceNumber, 7);
    r.m.put32(kStartState, 9);
    r.m.put32(kCountdown, 100000);
    r.m.put32(kStartTicks, 20);
    auto answer = [&](u32 race, u32 asked, u32 countdown) {
        Bytes b;
        put_le(b, race, 4);
        put_le(b, asked, 4);
        put_le(b, countdown, 2);
        const u32 data = r.s.heap->alloc(16);
        std::memcpy(r.m.at(data, 10, true), b.data(), 10);
        return data;
    };
    // The first: the estimate, the countdown and the newest ask, nothing else.
    const u32 first = answer(7, 12, 100);
    const auto diff = diff_of(r.m);
    r.n.start_sync_4f53d0(first, 10, host);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(0x850B20, 8 * 1024).u32(kCountdown, 100 * 2048 - 8 * 1024).u32(0x850B28, 12)));
    // Stale (not newer than 12: equal, older), another race, a sender that
    // is not the host.
    for (const auto& [race, asked, sender] : {std::tuple{7u, 12u, host}, std::tuple{7u, 11u, host}, std::tuple{8u, 18u, host},
                                             std::tuple{7u, 18u, r.players[1]}}) {
        const u32 data = answer(race, asked, 50);
        const auto diff = diff_of(r.m);
        r.n.start_sync_4f53d0(data, 10, sender);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << race << " " << asked;
    }
    r.n.start_sync_4f53d0(answer(7, 18, 90), 10, host);
    const std::int32_t e = (8 * 1024 + 2 * 1024) / 2;
    EXPECT_EQ(r.m.i32(0x850B20), e);
    EXPECT_EQ(r.m.i32(kCountdown), (100 * 2048 - 8 * 1024 + 90 * 2048 - e) / 2);
    // Sums past the signed range wrap in 32 bits.
    r.m.put32(0x850B20, 0x7FFFFFFF);
    r.m.put32(kCountdown, 0x7FFFFFFF);
    r.n.start_sync_4f53d0(answer(7, 19, 0xFFFF), 10, host);
    EXPECT_EQ(r.m.i32(0x850B20), static_cast<std::int32_t>(0x7FFFFFFFu + 1024u) / 2);
}

// A start sync shorter than its role's fields is refused whoever sent it
// and whatever the state: eight bytes on the host (race number and ask
// counter), ten on a guest (the host's countdown too). One of its fields'
// length goes on to the routing checks.
TEST(LanRaceStart, ShortStartSyncsAreRefusedBeforeTheirSender) {
    struct Row {
        const char* name;
        bool hosting;
        u32 length, state;
        bool from_host, refused;
    };
    const Row rows[] = {
        {"a host's ask of 7 bytes", true, 7, 7, false, true},
        {"a host's ask of 8 bytes", true, 8, 7, false, false},
        {"a guest's answer of 9 bytes from the host", false, 9, 9, true, true},
        {"a guest's answer of 9 bytes from another guest", false, 9, 9, false, true},
        {"a guest's answer of 9 bytes outside its countdown", false, 9, 2, true, true},
        {"a guest's answer of 7 bytes from another guest", false, 7, 9, false, true},
        {"a guest's answer of 10 bytes from another guest", false, 10, 9, false, false},
    };
    for (const Row& row : rows) {
        RaceRig r(3, row.hosting ? 0 : 1, row.hosting);
        r.m.put32(kRaceNumber, 7);
        r.m.put32(kStartState, row.state);
        const u32 data = r.s.heap->alloc(16);
        r.m.put32(data, 7);
        r.m.put32(data + 4, 3);
        r.m.put16(data + 8, 40);
        r.m.put32(kCountdown, 0x5A1234);
        const u32 sender = row.from_host ? r.players[0] : r.players[2];
        pattern_output(r, sender);
        bool refused = false;
        const auto diff = diff_of(r.m);
        try {
            r.n.start_sync_4f53d0(data, row.length, sender);
        } catch (const MalformedDatagram&) {
            refused = true;
        }
        EXPECT_EQ(refused, row.refused) << row.name;
        // Refused, nothing is written; taken, the host in its countdown
        // answers the ask (its first eight bytes and the countdown's low 16
        // bits); a guest's answer from another guest is passed over.
        tg::GuestWrites w;
        if (!refused && row.hosting) queued_alone(w, sender, {24, 2, 7, 0, 0, 0, 3, 0, 0, 0, 0x34, 0x12});
        EXPECT_TRUE(diff.wrote(w)) << row.name;
    }
}

TEST(LanRaceStart, HostArmsWaitsAndSendsTheGo) {
    RaceRig r(3, 0, true);
    // The started byte, the table's count byte and each player's
    // acknowledgement other values first, so that the arming's and the
    // first step's writes show.
    r.m.put8(0x850B04, 1);
    r.m.put8(0x850B2C, 1);
    for (u32 i = 0; i < 3; ++i) r.m.put8(r.players[i] + 576, i == 0 ? 0 : 1);
    auto diff = diff_of(r.m);
    EXPECT_EQ(r.n.start_arm_4f5360(), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(0x850B04, 0).u32(kStartState, 2)));
    diff = diff_of(r.m);
    EXPECT_EQ(r.n.start_arm_4f5360(), 2u);  // armed already: unchanged
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    diff = diff_of(r.m);
    r.n.race_start_4f5680();
    // The host waits (state 10, 120 ticks), the table's count byte cleared,
    // every acknowledgement cleared but its own.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .u32(kStartState, 10)
                               .u32(kCountdown, 120)
                               .u8(0x850B2C, 0)
                               .u8(r.players[0] + 576, 1)
                               .u8(r.players[1] + 576, 0)
                               .u8(r.players[2] + 576, 0)));
    EXPECT_EQ(r.m.u8(r.players[1] + 576), 0);
    // Start records of players 0 and 1: player 1 must acknowledge.
    const u32 table = r.m.u32(kStartTable);
    r.m.put32(0x850B34, 2);
    r.m.put32(table, 4);
    r.m.put32(table + 32, 8);
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 10u);
    // The acknowledgement matches the id's low byte: that player marked,
    // the reader past the two bytes.
    const u32 ack = r.reader({22, 0, 8});
    diff = diff_of(r.m);
    EXPECT_EQ(r.n.reset_in_515700(ack), 1u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(r.players[1] + 576, 1).u32(ack + 12, 3)));
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 7u);
    EXPECT_EQ(r.m.u8(r.players[2] + 606), 1);  // the go is pending for every guest
    EXPECT_EQ(r.m.u8(r.players[0] + 606), 0);
    // An acknowledgement outside state 10 marks nobody (its bytes read).
    const u32 late = r.reader({22, 0, 12});
    diff = diff_of(r.m);
    EXPECT_EQ(r.n.reset_in_515700(late), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(late + 12, 3)));
    r.m.put32(kCountdown, 1);
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u8(0x850B04), 1);
    EXPECT_EQ(r.m.u32(kRaceFrame), 1u);
}

TEST(LanRaceStart, EmptyTableGoesAtOnce) {
    RaceRig r(2, 0, true);
    r.n.start_arm_4f5360();
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 10u);
    // Host message 6's writer holding an older message of 3 bytes, its
    // buffer a pattern, so that each byte of the go shows.
    const u32 go = 0x63AFB0 + 6 * 1328;
    const u32 buffer = r.m.u32(go + 4);
    for (u32 b = 0; b < 8; ++b) r.m.put8(buffer + b, static_cast<std::uint8_t>(0xC1 + b));
    r.m.put32(go + 8, 3);
    r.m.put16(go + 20, 0x5A);
    const auto diff = diff_of(r.m);
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 7u);
    // The go at once: host message 6 rebuilt (its kind, its sequence number
    // one up written over bytes 1 to 4, the race number's low byte; the old
    // length saved, the changed byte set, the position past the number),
    // pending for the guest; state 7.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .bytes(buffer, {6, 1, 0, 0, 0, 0})
                               .u32(go + 8, 6)
                               .u32(go + 16, 5)
                               .u16(go + 20, 3)
                               .u8(go + 22, 1)
                               .u32(r.session + 104 + 4 * 6, 1)
                               .u8(r.players[1] + 600 + 6, 1)
                               .u32(kStartState, 7)));
}

TEST(LanRaceStart, GuestAcknowledgesThenCountsDownOnTheGo) {
    RaceRig r(2, 1, false);
    const u32 host = r.players[0];
    r.m.put32(kRaceNumber, 0x105);
    r.n.start_arm_4f5360();
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 11u);
    EXPECT_EQ(r.m.u32(kCountdown), 0x3C000u);
    r.n.race_start_4f5680();
    const Bytes q = r.queued(host);
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[0] & 0x9F, 22);
    EXPECT_EQ(q[1], 0x05);  // the race number's low byte
    EXPECT_EQ(q[2], 8);     // the own first sub-player id
    // A go of another race number's low byte is not this race's: only its
    // reader moves past the byte; this race's sets the go.
    const u32 other = r.reader({6, 0x06}), go = r.reader({6, 0x05});
    auto diff = diff_of(r.m);
    r.n.ready_in_515780(other);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(other + 12, 2)));
    diff = diff_of(r.m);
    r.n.ready_in_515780(go);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(go + 12, 2).u8(0x850B24, 1)));
    // The tick that takes the go also runs the host's countdown step once.
    r.n.race_start_4f5680();
    EXPECT_EQ(r.m.u32(kStartState), 9u);
    EXPECT_EQ(r.m.u32(kCountdown), 0x3C000u - 1);
}

TEST(LanRaceStart, LostSessionOrHostFallsToState1) {
    RaceRig r(2, 1, false);
    r.m.put32(kStartState, 11);
    r.m.put32(r.session + 92, 0);
    r.m.put8(0x850B2C, 1);
    r.m.put8(0x850B24, 1);
    auto diff = diff_of(r.m);
    r.n.race_start_4f5680();
    // State 1, the table's count byte and the go cleared; then nothing.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kStartState, 1).u8(0x850B2C, 0).u8(0x850B24, 0)));
    diff = diff_of(r.m);
    r.n.race_start_4f5680();
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// The host builds host message 4; a guest keeps it and applies it: the
// settings, race records and start table come out byte for byte.
TEST(LanRaceStart, StartPacketFromHostToGuest) {
    RaceRig r(3, 0, true);
    for (u32 i = 0; i < 40; ++i) r.m.put8(0x65A7A4 + i, static_cast<std::uint8_t>(0xA0 + i));
    for (u32 i = 0; i < 6 * 32; ++i) r.m.put8(r.m.u32(kStartTable) + i, 0);
    r.n.new_race_4f50d0();
    EXPECT_EQ(r.m.u32(kRaceNumber), 1u);
    EXPECT_EQ(r.m.u32(r.session + 96), 3u);
    r.n.host_message_5162f0(4);
    const Bytes packet = r.written(0x63AFB0 + 4 * 1328);
    ASSERT_EQ(packet.size(), 5u + 8 + 40 + 1 + 6 + 1 + 3 * 27);
    EXPECT_EQ(packet[0], 4);
    const u32 table = r.m.u32(kStartTable);
    const Bytes start_table = r.guest(table, 3 * 32);
    const Bytes settings = r.each(0x65A7A4, 40);
    EXPECT_EQ(r.m.u32(table + 32), 8u);
    EXPECT_EQ(r.m.u8(table + 32 + 24), 11);
    // The guest: everything cleared, then the packet applied.
    r.m.put8(r.session + 7, 0);
    for (u32 i = 0; i < 3 * 32; ++i) r.m.put8(table + i, 0);
    for (u32 i = 0; i < 3 * 20; i += 4) r.m.put16(0x7D68E0 + i, 0);
    for (u32 i = 0; i < 40; ++i) r.m.put8(0x65A7A4 + i, 0);
    r.m.put32(kRaceNumber, 0);
    const u32 reader = r.reader(packet);
    const auto diff = diff_of(r.m);
    EXPECT_EQ(r.n.lobby_in_515660(reader), 1u);
    EXPECT_EQ(r.n.take_start_490290(), 0u);
    // The packet kept in the slot and read to its end (the slot consumed,
    // its length 0 again), the settings, the race number, the records' first
    // ids and the start table taken; the counts and words the host's build
    // left as the packet holds them are written with their own values.
    tg::GuestWrites w;
    w.bytes(r.m.u32(kSlot), packet).u32(kSlot + 12, static_cast<u32>(packet.size()));
    w.bytes(0x65A7A4, settings).u32(kRaceNumber, 1).bytes(table, start_table);
    for (u32 i = 0; i < 3; ++i) w.u16(0x7D68E0 + 20 * i, static_cast<std::uint16_t>(4 * (i + 1)));
    EXPECT_TRUE(diff.wrote(w));  // the record's own reader left where it stood
    EXPECT_EQ(r.guest(table, 3 * 32), start_table);
    EXPECT_EQ(r.each(0x65A7A4, 40), settings);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(r.m.u16(0x7D68E0 + 20 * i), r.m.u16(r.players[i])) << i;
    EXPECT_EQ(r.m.u32(kRaceNumber), 1u);
    EXPECT_EQ(r.m.u32(0x850B34), 3u);
    EXPECT_EQ(r.m.u32(kSlot + 4), 0u);  // consumed
}

// The race record count is the game's signed word: the byte written is
// min(count, 6), so that a count past the sign bit writes its low byte and
// no record, and a count past six writes six.
TEST(LanRaceStart, StartPacketTakesTheRecordCountSigned) {
    struct Case {
        u32 count, byte, records;
    };
    for (const Case& c : {Case{3, 3, 3}, Case{7, 6, 6}, Case{0, 0, 0}, Case{0xFFFFFFFE, 0xFE, 0}, Case{0x80000000, 0, 0}}) {
        SCOPED_TRACE(c.count);
        RaceRig r(3, 0, true);
        r.n.new_race_4f50d0();
        r.m.put32(r.session + 96, c.count);
        r.n.host_message_5162f0(4);
        const Bytes packet = r.written(0x63AFB0 + 4 * 1328);
        ASSERT_EQ(packet.size(), 5u + 8 + 40 + 1 + 2 * c.records + 1 + 3 * 27);
        EXPECT_EQ(packet[5 + 8 + 40], c.byte);
    }
}

// Packets a guest leaves as they are: short, from a later limit, while
// racing, and counts that claim more bytes than the packet holds.
TEST(LanRaceStart, PacketsLeftUnapplied) {
    RaceRig r(2, 1, false);
    auto packet = [](u32 limit, u32 records, u32 starts, std::size_t cut) {
        Bytes b = {4, 1, 0, 0, 0};
        put_le(b, 9, 4);
        put_le(b, limit, 4);
        for (int i = 0; i < 40; ++i) b.push_back(0x55);
        b.push_back(static_cast<std::uint8_t>(records));
        for (u32 i = 0; i < records; ++i) put_le(b, 4 * (i + 1), 2);
        b.push_back(static_cast<std::uint8_t>(starts));
        for (u32 i = 0; i < starts * 27; ++i) b.push_back(static_cast<std::uint8_t>(i));
        if (cut != 0) b.resize(b.size() - cut);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        u32 flags;
        u32 answer;
        bool consumed;  // its slot emptied
    };
    const Case cases[] = {
        {"shorter than 13 bytes", Bytes{4, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0}, 0, 0, false},
        {"limit above the session's", packet(6, 1, 1, 0), 0, 0, false},
        {"while racing", packet(5, 1, 1, 0), 1, 1, false},
        {"start records cut short", packet(5, 1, 2, 1), 0, 0, true},
        {"record ids cut short", packet(5, 3, 0, 4), 0, 0, true},
    };
    for (const Case& c : cases) {
        r.m.put32(kLanFlags, c.flags);
        r.m.put32(kRaceNumber, 3);
        for (u32 i = 0; i < 40; ++i) r.m.put8(0x65A7A4 + i, 0);
        r.m.put32(kSlot + 4, 0);
        r.m.put32(kSlot + 12, 0x77);
        r.m.put32(r.session + 96, 0x5A);  // a race-record count an applied packet would set
        const u32 reader = r.reader(c.bytes);
        const auto diff = diff_of(r.m);
        r.n.lobby_in_515660(reader);
        EXPECT_EQ(r.n.take_start_490290(), c.answer) << c.what;
        // The record copied into the slot and read no further than its
        // limit word where it holds one; one whose counts claim more than it
        // holds consumed (its length 0 again). No race number, setting,
        // race record or start record taken.
        tg::GuestWrites w;
        w.bytes(r.m.u32(kSlot), c.bytes).u32(kSlot + 12, c.bytes.size() >= 13 ? 13 : 0);
        if (!c.consumed) w.u32(kSlot + 4, static_cast<u32>(c.bytes.size()));
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // A slot of a smaller capacity refuses a packet longer than it.
    const Bytes fits = packet(5, 2, 2, 0);
    const u32 capacity = r.m.u32(kSlot + 8);
    r.m.put32(kSlot + 8, static_cast<u32>(fits.size()) - 1);
    r.m.put32(kSlot + 4, 0);
    EXPECT_THROW(r.n.lobby_in_515660(r.reader(fits)), lan::MalformedDatagram);
    EXPECT_EQ(r.m.u32(kSlot + 4), 0u);
    r.m.put32(kSlot + 8, capacity);
    // A slot whose buffer word names no memory: the length and the read
    // position are stored before the copy, as the game stores them, and
    // the copy is refused; a buffer word of 0 is refused before either,
    // whichever twin takes the record.
    {
        const u32 buffer = r.m.u32(kSlot);
        struct Row {
            u32 buffer, stored;
        };
        for (const Row& row : {Row{0x5A, static_cast<u32>(fits.size())}, Row{0, 0}}) {
            SCOPED_TRACE(testing::Message() << "buffer word " << row.buffer);
            r.m.put32(kSlot, row.buffer);
            r.m.put32(kSlot + 4, 0);
            r.m.put32(kSlot + 12, 7);
            const u32 faults = r.s.stats.faults;
            EXPECT_FALSE(lan_test::invoke(0x515660, 0, {r.reader(fits)}).first);
            EXPECT_EQ(r.s.stats.faults, faults + 1);
            r.s.stats.faults = faults;
            EXPECT_EQ(r.m.u32(kSlot + 4), row.stored);
            EXPECT_EQ(r.m.u32(kSlot + 12), row.stored != 0 ? 0u : 7u);
        }
        r.m.put32(kSlot, buffer);
        r.m.put32(kSlot + 4, 0);
        r.m.put32(kSlot + 12, 0);
    }
    // Seven start records and seven race records keep six of each.
    r.m.put32(kLanFlags, 0);
    const Bytes seven = packet(5, 7, 7, 0);
    EXPECT_THROW(r.n.lobby_in_515660(r.reader(seven)), lan::MalformedDatagram);  // longer than 229 bytes
    r.m.put32(kSlot + 4, static_cast<u32>(seven.size()));
    std::memcpy(r.m.at(r.m.u32(kSlot), seven.size(), true), seven.data(), seven.size());
    EXPECT_EQ(r.n.take_start_490290(), 0u);
    EXPECT_EQ(r.m.u32(0x850B34), 6u);
    EXPECT_EQ(r.m.u32(r.session + 96), 6u);
    EXPECT_EQ(r.m.u16(r.players[0]), 4u);  // player record 0 untouched by a seventh race record
}

TEST(LanRaceStart, HostMessage5KeepsSixRecords) {
    RaceRig r(2, 1, false);
    const u32 table = r.m.u32(kStartTable);
    // The heap block after the table must stay as it was.
    const Bytes after = r.guest(table + 192, 32);
    Bytes b = {5, 0, 0, 0, 0, 9};
    for (u32 i = 0; i < 7 * 32; ++i) b.push_back(static_cast<std::uint8_t>(i));
    const u32 reader = r.reader(b, 5);
    const auto diff = diff_of(r.m);
    r.n.starts_in_5156a0(reader);
    // Six records of the seven into the table, the counts, the first byte,
    // the reader past the record; the heap block after the table as it was.
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                               .bytes(table, Bytes(b.begin() + 6, b.begin() + 6 + 192))
                               .u32(0x850B34, 6)
                               .u32(0x850B38, 6)
                               .u8(0x850B2C, 6)
                               .u32(0x850B30, 9)
                               .u32(reader + 12, static_cast<u32>(b.size()))));
    EXPECT_EQ(r.guest(table + 192, 32), after);
}

// The table's bytes are read from the position the copy started at, and
// the reader left past them and at its record's end, even where the table
// lies over the reader's own position word (the copy rewrites it as it
// goes), whichever twin takes the record.
TEST(LanRaceStart, HostMessage5LeavesItsReaderAtTheRecordsEnd) {
    Bytes b = {5, 0, 0, 0, 0, 9};
    for (u32 i = 0; i < 7 * 32; ++i) b.push_back(static_cast<std::uint8_t>(i));
    for (const bool over_the_reader : {false, true}) {
        SCOPED_TRACE(over_the_reader ? "the table over the reader's position" : "the table apart");
        RaceRig r(2, 1, false);
        const u32 reader = r.reader(b, 5);
        if (over_the_reader) r.m.put32(kStartTable, reader + 8);
        EXPECT_TRUE(lan_test::invoke(0x5156A0, 0, {reader}).first);
        EXPECT_EQ(r.m.u32(reader + 12), static_cast<u32>(b.size()));
        EXPECT_EQ(r.m.u32(0x850B34), 6u);
        EXPECT_EQ(r.m.u32(0x850B30), 9u);
    }
}

TEST(LanRaceStart, NewRaceTakesAtMostSixPlayers) {
    RaceRig r(8, 0, true);
    r.m.put8(r.session + 100, 0x5A);
    // The records a pattern (what the new race leaves of it put back after,
    // for the rows that follow).
    const tg::GuestRanges records{{{0x7D68E0, 120}}};
    const Bytes kept = records.take(r.m);
    for (u32 b = 0; b < 120; ++b) r.m.put8(0x7D68E0 + b, static_cast<std::uint8_t>(0x31 + b));
    const auto diff = diff_of(r.m);
    r.n.new_race_4f50d0();
    // Six records of the first six players, each its id twice; nothing
    // where a seventh would lie (player record 0).
    tg::GuestWrites w;
    w.u32(kRaceNumber, 1).u32(r.session + 96, 6).u32(0x7D688C, 5).u8(r.session + 100, 0);
    for (u32 i = 0; i < 6; ++i) {
        const u32 at = 0x7D68E0 + 20 * i;
        const auto id = static_cast<std::uint16_t>(4 * (i + 1));
        w.u16(at, id).u16(at + 2, id).u32(at + 4, 0xFFFFFFFF).u32(at + 8, 0xFFFFFFFF).u8(at + 12, 0).u32(at + 16, 0);
    }
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(r.m.u16(0x7D68E0 + 20 * 5), 24u);
    EXPECT_EQ(r.m.u16(r.players[0]), 4u);  // the seventh record would lie here
    // The bytes the records' layout leaves as the pattern made them, back.
    for (u32 i = 0; i < 6; ++i)
        for (u32 b = 13; b < 16; ++b) r.m.put8(0x7D68E0 + 20 * i + b, kept[20 * i + b]);
    r.n.host_message_5162f0(4);
    EXPECT_EQ(r.m.u32(0x850B34), 6u);
}

TEST(LanRaceStart, InRaceAndRaceRecords) {
    RaceRig r(3, 1, false);
    r.m.put32(r.session + 96, 1);
    r.m.put16(0x7D68E0, 8 | 2);  // a sub-player of the own player
    r.m.put32(kRaceNumber, 4);
    {
        // In the line-up: nothing written.
        const auto diff = diff_of(r.m);
        EXPECT_EQ(r.n.in_race_4904e0(), 1u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    r.m.put16(0x7D68E0, 12);
    // Not in the line-up: this race number settled, nothing else written.
    const auto diff = diff_of(r.m);
    EXPECT_EQ(r.n.in_race_4904e0(), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(0x7D68A8, 4)));
}

// Without a session, or with a session without its host record, a start
// under way falls back to state 1 and drops its table and its go.
TEST(LanRaceStart, TheStartFallsToState1WithoutASessionOrAHost) {
    struct Case {
        const char* what;
        bool session, host;
        u32 state;
    };
    for (const Case& c : {Case{"no host", true, false, 1}, Case{"no session", false, true, 1},
                          Case{"both", true, true, 11}}) {
        RaceRig r(2, 1, false);
        r.m.put32(kStartState, 11);
        r.m.put8(0x850B2C, 1);
        r.m.put8(0x850B24, 1);
        r.m.put32(kCountdown, 0x3C000);
        r.m.put32(r.players[0] + 8, 3);
        if (!c.host) r.m.put32(r.session + 92, 0);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        pattern_output(r, r.players[0]);
        const auto diff = diff_of(r.m);
        r.n.race_start_4f5680();
        // Falling, the state, the table's count byte and the go; else the
        // answer to the host, the countdown state and its first step.
        tg::GuestWrites w;
        if (c.state == 1)
            w.u32(kStartState, 1).u8(0x850B2C, 0).u8(0x850B24, 0);
        else
            queued_alone(w, r.players[0], {22, 0, 8}).u32(kStartState, 9).u32(kCountdown, 0x3C000 - 1);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

// A guest waiting for the go (state 11) counts down once the go came or
// the host's record has left; else it waits on.
TEST(LanRaceStart, AGuestCountsDownOnTheGoOrAHostGone) {
    struct Case {
        u32 host_state;
        std::uint8_t go;
        u32 state;
    };
    for (const Case c : {Case{3, 0, 11}, Case{3, 1, 9}, Case{7, 0, 9}}) {
        RaceRig r(2, 1, false);
        r.m.put32(kStartState, 11);
        r.m.put32(kCountdown, 0x3C000);
        r.m.put32(r.players[0] + 8, c.host_state);
        r.m.put8(0x850B24, c.go);
        pattern_output(r, r.players[0]);
        const auto diff = diff_of(r.m);
        r.n.race_start_4f5680();
        // The acknowledgement each tick; counting, the state and one step.
        tg::GuestWrites w;
        queued_alone(w, r.players[0], {22, 0, 8});
        if (c.state == 9) w.u32(kStartState, 9).u32(kCountdown, 0x3C000 - 1);
        EXPECT_TRUE(diff.wrote(w)) << c.host_state << " " << int(c.go);
    }
}

// The host waits in state 10 for each listed player's acknowledgement, but
// not for one whose record has left (state 7).
TEST(LanRaceStart, TheHostWaitsForNoPlayerThatLeft) {
    struct Case {
        u32 state;
        std::uint8_t acknowledged;
        u32 after;
    };
    for (const Case c : {Case{2, 0, 10}, Case{7, 0, 7}, Case{2, 1, 7}}) {
        RaceRig r(3, 0, true);
        r.n.start_arm_4f5360();
        r.n.race_start_4f5680();
        ASSERT_EQ(r.m.u32(kStartState), 10u);
        const u32 table = r.m.u32(kStartTable);
        r.m.put32(0x850B34, 2);
        r.m.put32(table, 4);
        r.m.put32(table + 32, 8);
        r.m.put32(r.players[1] + 8, c.state);
        r.m.put8(r.players[1] + 576, c.acknowledged);
        const auto diff = diff_of(r.m);
        r.n.race_start_4f5680();
        EXPECT_EQ(r.m.u32(kStartState), c.after) << c.state << " " << int(c.acknowledged);
        // Waiting, nothing is written.
        if (c.after == 10) {
            EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
        }
    }
}

// A new race is numbered and its records laid out only by a hosting
// session.
TEST(LanRaceStart, ANewRaceOnlyOnTheHost) {
    struct Case {
        const char* what;
        bool session, hosting;
    };
    for (const Case& c : {Case{"hosting", true, true}, Case{"a guest", true, false}, Case{"no session", false, true}}) {
        RaceRig r(3, 0, true);
        r.m.put8(r.session + 7, c.hosting ? 1 : 0);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        r.m.put32(kRaceNumber, 0x41);
        r.m.put32(r.session + 96, 0x5A);
        r.m.put8(r.session + 100, 0x5A);
        // The six race records a pattern, so that each field laid out shows
        // and the three records past the players stay; put back after.
        const tg::GuestRanges records{{{0x7D68E0, 120}}};
        const Bytes kept = records.take(r.m);
        for (u32 b = 0; b < 120; ++b) r.m.put8(0x7D68E0 + b, static_cast<std::uint8_t>(0x31 + b));
        const auto diff = diff_of(r.m);
        r.n.new_race_4f50d0();
        // Made: the race number one up, the session's limit word copied, its
        // byte +100 cleared, one record a player holding its id twice.
        tg::GuestWrites w;
        if (c.session && c.hosting) {
            w.u32(kRaceNumber, 0x42).u32(r.session + 96, 3).u32(0x7D688C, 5).u8(r.session + 100, 0);
            for (u32 i = 0; i < 3; ++i) {
                const u32 at = 0x7D68E0 + 20 * i;
                const auto id = static_cast<std::uint16_t>(4 * (i + 1));
                w.u16(at, id).u16(at + 2, id).u32(at + 4, 0xFFFFFFFF).u32(at + 8, 0xFFFFFFFF).u8(at + 12, 0).u32(at + 16, 0);
            }
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        records.put(r.m, kept);
    }
}

// The guest's start answer (record 22) goes to the host only with a
// session holding both the host's and the own record.
TEST(LanRaceStart, TheStartAnswerNeedsTheHostAndTheOwnRecord) {
    struct Case {
        const char* what;
        bool own;
        bool sent;
    };
    for (const Case& c : {Case{"both records", true, true}, Case{"no own record", false, false}}) {
        RaceRig r(2, 1, false);
        r.m.put32(kRaceNumber, 0x105);
        if (!c.own) r.m.put32(r.session + 88, 0);
        pattern_output(r, r.players[0]);
        const auto diff = diff_of(r.m);
        r.n.start_answer_516550();
        // The race number's low byte and the own first sub-player id's.
        tg::GuestWrites w;
        if (c.sent) queued_alone(w, r.players[0], {22, 0x05, 8});
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // No host record, or no session: nothing to send to, nothing read.
    RaceRig r(2, 1, false);
    r.m.put32(r.session + 92, 0);
    auto diff = diff_of(r.m);
    EXPECT_NO_THROW(r.n.start_answer_516550());
    EXPECT_NO_THROW(r.n.start_ask_4f55d0());
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    r.m.put32(lan::kSessionWord, 0);
    diff = diff_of(r.m);
    EXPECT_NO_THROW(r.n.start_answer_516550());
    EXPECT_NO_THROW(r.n.start_ask_4f55d0());
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// The host feeds its own race records' values in every 60th pass, or every
// pass while the race setting (0x850B00) is on; a guest, or no session,
// feeds none.
TEST(LanRaceStart, TheRaceRecordsAreFedOnTheHostByThePassOrTheSetting) {
    struct Case {
        const char* what;
        bool session, hosting;
        u32 setting;
        std::int32_t pass;
        bool fed;
    };
    const Case cases[] = {
        {"the 60th pass", true, true, 0, 120, true},
        {"another pass", true, true, 0, 121, false},
        {"another pass, the setting on", true, true, 1, 121, true},
        {"a negative 60th pass", true, true, 0, -120, true},
        {"a guest", true, false, 1, 120, false},
        {"no session", false, true, 1, 120, false},
    };
    for (const Case& c : cases) {
        RaceRig r(3, 0, true);
        r.n.new_race_4f50d0();
        r.m.put32(0x7D68E0 + 4, 77);  // record 0, the own player's
        r.m.put8(r.session + 7, c.hosting ? 1 : 0);
        if (!c.session) r.m.put32(lan::kSessionWord, 0);
        r.m.put32(0x850B00, c.setting);
        r.m.put32(0x7D68B4, static_cast<u32>(c.pass));
        const auto diff = diff_of(r.m);
        r.n.race_records_4f51e0();
        // Fed, the record update takes record 0's value: its stored value,
        // flag and counter, and the own first sub-player's slot total.
        tg::GuestWrites w;
        if (c.fed) w.u32(0x7D68E0 + 8, 77).u8(0x7D68E0 + 12, 1).u32(0x7D68E0 + 16, 77).u32(r.players[0] + 32 + 52, 77);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

}  // namespace
