// The LAN race's player records as translations: the state byte both ways,
// the state block read and refused, the send test and the comparator, the
// slot fill and reset, the race state records, the race record totals.
#include "lan_session_fixture.h"

#include "bridge/malformed_datagram.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_race_players_tests {

using namespace lan_session_fixture;

class LanSessionPlayersTest : public LanSessionTest {
protected:
    // Every byte of a player record from +0 up to `bytes` holding `fill`, so
    // that each field a call stores shows, a zero among them.
    void fill_player(u32 p, std::uint8_t fill, u32 bytes = 600) {
        for (u32 i = 0; i < bytes; ++i) f.put8(p + i, fill);
    }
};

// ---- State byte ------------------------------------------------------------------------

TEST_F(LanSessionPlayersTest, StateBytePackedAndUnpacked) {
    const u32 p = player(0);
    struct Case {
        const char* name;
        u32 state, secondary, slots;
        std::vector<std::uint8_t> flags;
        u32 packed;
    };
    const Case cases[] = {
        {"two flagged slots, -1", 3, 0xFFFFFFFF, 2, {1, 1}, 0x33},
        {"no slot", 0x1B, 1, 0, {}, 0x4B},
        {"four slots, slot 3 only", 2, 2, 4, {0, 0, 0, 5}, 0x82 | 0x60},
        {"a count past four packs four", 1, 0xFFFFFFFF, 9, {0, 0, 0, 1}, 0x81},
    };
    for (const Case& c : cases) {
        f.put32(p + 8, c.state);
        f.put32(p + 12, c.secondary);
        f.put32(p + 24, c.slots);
        for (u32 i = 0; i < 4; ++i) f.put8(p + 75 + 136 * i, i < c.flags.size() ? c.flags[i] : 0);
        const auto packed = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4F4700, p, {}).eax, c.packed) << c.name;
        EXPECT_TRUE(packed.wrote(test_support::GuestWrites())) << "packing writes nothing: " << c.name;
    }
    // 0x33 back: +12 becomes 0 (it was -1), both flags set.
    f.put32(p + 12, 0xFFFFFFFF);
    f.put32(p + 24, 2);
    f.put8(p + 75, 0);
    f.put8(p + 211, 0);
    const auto unpacked = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4740, p, {0x33}).removed, 4u);
    EXPECT_TRUE(unpacked.wrote(test_support::GuestWrites().u32(p + 8, 3).u32(p + 12, 0).u8(p + 75, 1).u8(p + 211, 1)));
    // Bits 5 and 6 clear: +12 stays; only the slots in use are written, at
    // most four.
    f.put32(p + 12, 2);
    f.put32(p + 24, 40);
    const std::uint8_t flags_before[] = {0, 9, 9, 0, 9};
    for (u32 i = 0; i < 5; ++i) f.put8(p + 75 + 136 * i, flags_before[i]);
    const auto four = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F4740, p, {0x94});
    // 0x94: state 4, the flags of slots 0 and 3 set, those of 1 and 2 clear;
    // the fifth slot's flag (9) is no slot's.
    EXPECT_TRUE(four.wrote(test_support::GuestWrites()
                               .u32(p + 8, 4)
                               .u8(p + 75, 1)
                               .u8(p + 75 + 136, 0)
                               .u8(p + 75 + 136 * 2, 0)
                               .u8(p + 75 + 136 * 3, 1)));
}

TEST_F(LanSessionPlayersTest, MaySendAndCompare) {
    const u32 p = player(2), s = 0x988DC8;
    session(s, {p});
    f.put32(s + 144, 10);
    struct Case {
        u32 waiting, stamp, frames, flag, al;
    };
    const Case cases[] = {{4, 0, 0, 0, 1}, {0, 11, 0, 0, 1}, {0, 10, 8, 1, 1}, {0, 10, 7, 1, 0}, {0, 10, 8, 0, 0}};
    for (const Case& c : cases) {
        f.put32(p + 672, c.waiting);
        f.put32(p + 596, c.stamp);
        f.put32(p + 652, c.frames);
        f.put32(p + 2136, c.flag);
        const auto asked = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4F4B90, p, {}).eax & 0xFF, c.al) << c.waiting << " " << c.stamp << " " << c.frames;
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << "a question only";
    }
    const u32 a = f.bump(8);
    f.put32(a, player(0));
    f.put32(a + 4, player(1));
    f.memory.put16(player(0), 8);
    f.memory.put16(player(1), 4);
    const auto compared = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4680, 0, {a, a + 4}).eax, 4u);
    EXPECT_TRUE(compared.wrote(test_support::GuestWrites())) << "a comparison writes nothing";
    EXPECT_EQ(f.run(0x4F4680, 0, {a + 4, a}).eax, 0xFFFFFFFCu);
}

// ---- State block -------------------------------------------------------------------------

class LanSessionStateBlockTest : public LanSessionPlayersTest {
protected:
    u32 reader = 0, data = 0;
    void SetUp() override {
        LanSessionPlayersTest::SetUp();
        f.stand_in(0x4F46A0, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.memory.put16(c.ecx, static_cast<std::uint16_t>(c.args[0]));
            return 0u;
        });
        f.stand_in(0x4549F0, 0);
        reader = f.bump(16);
        data = f.bump(512);
    }
    std::vector<std::uint8_t> block(u32 slots) {
        std::vector<std::uint8_t> b = {0x08, 0x01, static_cast<std::uint8_t>(slots), 1, 2, 3, 4, 0xEF, 0xA1, 9, 9, 9, 9, 5, 0xFF};
        for (u32 n = 0; n < slots; ++n) {
            for (u32 i = 0; i < 75; ++i) b.push_back(static_cast<std::uint8_t>(0x20 + n * 8 + (i % 7)));
            b[15 + 75 * n + 32] = static_cast<std::uint8_t>(n == 0 ? 0x77 : 0);  // the flag byte
        }
        return b;
    }
    // The head of block `b` as the reader stores it in player record `p`:
    // the slot count, the address record (but where a peer keeps its own),
    // the per-player value and the secondary value's low byte; the reader
    // past the head and the slots. The id goes through the sort's stand-in;
    // a count the record already held cannot show.
    void head_writes(test_support::GuestWrites& w, u32 p, const std::vector<std::uint8_t>& b, bool address = true,
                     bool count = true) const {
        if (count) w.u32(p + 24, b[2]);
        if (address) w.bytes(p + 580, {b[3], b[4], b[5], b[6]}).bytes(p + 584, {b[7], b[8]});
        w.bytes(p + 588, {b[9], b[10], b[11], b[12]}).u32(p + 592, b[13]).u32(p + 12, b[14]);
        w.u32(reader + 12, 15 + 75 * u32{b[2]});
    }
    // Slot n of block `b` as the reader lays it into player record `p`: the
    // two names cut at 16 and terminated, the flag as 0 or 1, the six
    // bytes widened to words, the slot's +44 word cleared.
    static void slot_writes(test_support::GuestWrites& w, u32 p, const std::vector<std::uint8_t>& b, u32 n) {
        const u32 slot = p + 32 + 136 * n, from = 15 + 75 * n;
        const auto field = [&](u32 at, u32 count) {
            return std::vector<std::uint8_t>(b.begin() + from + at, b.begin() + from + at + count);
        };
        w.bytes(slot, field(0, 16)).u8(slot + 16, 0).bytes(slot + 24, field(16, 16));
        w.u8(slot + 42, b[from + 32] != 0 ? 1 : 0).bytes(slot + 64, field(33, 12)).bytes(slot + 96, field(45, 8));
        w.bytes(slot + 76, field(53, 16)).u8(slot + 92, 0);
        for (u32 i = 0; i < 6; ++i) w.u32(slot + 104 + 4 * i, b[from + 69 + i]);
        w.u32(slot + 44, 0);
    }
    void place(const std::vector<std::uint8_t>& bytes, u32 held) {
        f.write(data, bytes);
        f.put32(reader, data);
        f.put32(reader + 4, held);
        f.put32(reader + 12, 0);
    }
};

TEST_F(LanSessionStateBlockTest, ABlockIsReadIntoThePlayerRecord) {
    const u32 p = player(3);
    session(0x988DC8, {p});
    fill_player(p, 0xCC);
    const auto bytes = block(2);
    place(bytes, static_cast<u32>(bytes.size()));
    const auto read = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F4950, p, {reader}).removed, 4u);
    // -1 arrives zero-extended (255); the flag as 0 or 1.
    test_support::GuestWrites w;
    w.u16(p, 0x0108);
    head_writes(w, p, bytes);
    for (u32 n = 0; n < 2; ++n) slot_writes(w, p, bytes, n);
    EXPECT_TRUE(read.wrote(w));
    EXPECT_EQ(f.u32(p + 12), 255u) << "-1 arrives zero-extended";
    ASSERT_EQ(f.calls_to(0x4549F0).size(), 1u);
    EXPECT_EQ(f.calls_to(0x4549F0)[0].args[0], p);
    // No session: the slot table is left alone; no slot: nothing cleared.
    f.put32(kCurrent, 0);
    fill_player(p, 0xCC);
    const auto empty = block(0);
    place(empty, 15);
    const auto none = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F4950, p, {reader});
    test_support::GuestWrites head;
    head.u16(p, 0x0108);
    head_writes(head, p, empty);
    EXPECT_TRUE(none.wrote(head));
    EXPECT_EQ(f.calls_to(0x4549F0).size(), 1u);
}

TEST_F(LanSessionStateBlockTest, ShortOrOverfullBlocksAreDroppedBeforeAnythingIsStored) {
    const u32 p = player(4);
    struct Case {
        const char* name;
        u32 slots, held;
    };
    const Case cases[] = {{"shorter than the head", 0, 14},
                          {"one slot cut short", 1, 15 + 74},
                          {"five slots", 5, 15 + 75 * 5}};
    for (const Case& c : cases) {
        f.memory.put16(p, 0x55);
        f.put32(p + 24, 1);
        place(block(c.slots), c.held);
        const auto dropped = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(0x4F4950, p, {reader}), platform::MalformedDatagram) << c.name;
        // Not the id, the slot count, the reader's position or any other byte.
        EXPECT_TRUE(dropped.wrote(test_support::GuestWrites())) << c.name;
        EXPECT_TRUE(f.calls_to(0x4F46A0).empty()) << c.name;
    }
}

TEST_F(LanSessionStateBlockTest, AJoinedGuestCannotChangeItsIdOrSlotsAndAPeerKeepsItsAddress) {
    const u32 p = player(5), s = 0x988DC8;
    session(s, {p});
    f.put8(s + 7, 1);  // hosting
    f.memory.put16(p, 0x0108);
    f.put32(p + 580, 0x0A000007);
    f.memory.put16(p + 584, 41456);
    struct Case {
        const char* name;
        std::uint8_t id_low;
        u32 slots_before, slots;
        bool refused;
    };
    const Case cases[] = {{"another id", 0x0C, 1, 1, true},
                          {"more slots than it joined with", 0x08, 1, 2, true},
                          {"its own id and slots", 0x08, 1, 1, false},
                          {"slots not yet counted", 0x08, 0, 2, false}};
    for (const Case& c : cases) {
        fill_player(p, 0xCC);
        f.memory.put16(p, 0x0108);
        f.put32(p + 580, 0x0A000007);
        f.memory.put16(p + 584, 41456);
        f.put32(p + 24, c.slots_before);
        std::vector<std::uint8_t> b = block(c.slots);
        b[0] = c.id_low;
        place(b, static_cast<u32>(b.size()));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        if (c.refused) {
            EXPECT_THROW(f.run(0x4F4950, p, {reader}), platform::MalformedDatagram) << c.name;
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "nothing stored: " << c.name;
        } else {
            f.run(0x4F4950, p, {reader});
            // The id stands as it was; the peer's address stays.
            test_support::GuestWrites w;
            head_writes(w, p, b, false, c.slots_before != c.slots);
            for (u32 n = 0; n < c.slots; ++n) slot_writes(w, p, b, n);
            EXPECT_TRUE(diff.wrote(w)) << c.name;
        }
    }
}

// ---- Player slot ---------------------------------------------------------------------------

class LanSessionSlotTest : public LanSessionPlayersTest {
protected:
    u32 slot = 0;
    void SetUp() override {
        LanSessionPlayersTest::SetUp();
        slot = player(0) + 32;
        f.stand_in(0x48B140, 0, [](TranslatedFixture& x, const PcRaceCall&) { return 0x1200u | x.u8(0x655B59); });
        f.stand_in(0x48B160, 0, [](TranslatedFixture& x, const PcRaceCall&) { return 0x3400u | x.u8(0x655B5A); });
        f.stand_in(0x48B180, 0, [](TranslatedFixture& x, const PcRaceCall&) { return 0x5600u | x.u8(0x830374); });
        f.block(0x655B50, 0x10);
        f.block(0x830370, 0x8);
        f.image32(0x6282CC, {bits(100.0f)});
        auto put_text = [&](u32 at, const std::string& t) {
            for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        };
        put_text(0x830C10, "Driver");
        put_text(0x7C23E0, "Profile");
        f.put32(0x7C23F8, 11);
        f.put32(0x7C23FC, 12);
        f.put32(0x7C2400, 13);
        f.put32(0x7C2404, bits(1.5f));
        f.put32(0x7C24E4, bits(3.0f));
        f.put32(0x7C24E8, bits(4.0f));
        f.put32(0x7C24EC, 14);
        f.put32(0x7C24F0, bits(2.5f));
        f.put8(0x655B59, 0xFF);
        f.put8(0x655B5A, 1);
        f.put8(0x830374, 0x80);
        f.memory.put16(slot + 40, 0x105);
    }
    // The slot's 136 bytes at `fill` but its slot id, so each field a call
    // stores shows, a zero among them.
    void fill_slot(std::uint8_t fill) {
        for (u32 i = 0; i < 136; ++i) f.put8(slot + i, fill);
        f.memory.put16(slot + 40, 0x105);
    }
    // The fill's writes with SetUp's profile and frontend flags: the name
    // cut at 16, the identifier, the profile's values, the flags widened
    // with their sign; the completion only where one is given.
    test_support::GuestWrites fill_writes(const std::string& name, u32 id_low, u32 id_high, const float* completion,
                                          float ratio) const {
        test_support::GuestWrites w;
        w.text(slot, name.substr(0, 16)).u32(slot + 24, id_low).u32(slot + 28, id_high).u32(slot + 32, 0);
        w.u8(slot + 42, 0).u8(slot + 43, 0).text(slot + 76, "Profile");
        if (completion != nullptr) w.f32(slot + 64, *completion);
        w.f32(slot + 68, ratio).f32(slot + 72, 1.5f).f32(slot + 96, 2.5f);
        w.u32(slot + 100, 14).u32(slot + 104, 12).u32(slot + 108, 13).u32(slot + 112, 11);
        w.u32(slot + 116, 0xFFFFFFFF).u32(slot + 120, 1).u32(slot + 124, 0xFFFFFF80);
        return w;
    }
};

TEST_F(LanSessionSlotTest, TheFillTakesThisMachinesNamesAndProfile) {
    f.put32(kCurrent, 0x988DC8);
    fill_slot(0xCC);
    f.put32(slot + 64, bits(9.0f));
    f.put32(0x659944, 1);
    const auto filled = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x520840, slot, {2}).removed, 4u);
    // The slot id outside the game session; +64 left as it was outside LAN
    // mode 2; 3 / 4 of 100; 0xFF is -1.
    EXPECT_TRUE(filled.wrote(fill_writes("Driver", 0x105, 0, nullptr, 75.0f)));
    // (The game state word the completion reads first is not mapped until
    // now: had the fill asked for the completion outside LAN mode 2, the
    // run would have failed.)
    // The game session and LAN mode 2: its identifier and the completion,
    // the shown value outside the licence screens; a divisor of 0 gives 0
    // with no division.
    f.block(0x780268, 8);
    f.put32(0x78026C, 16);
    f.image32(0x619A34, {bits(0.75f)});
    f.put32(kCurrent, kSession);
    f.put32(0x98AB20, 0xA1);
    f.put32(0x98AB24, 0xA2);
    f.put32(0x659944, 2);
    f.put32(0x7C24E8, 0);
    fill_slot(0xCC);
    const auto session = test_support::GuestDiff::writable(f.memory);
    f.run(0x520840, slot, {0});
    const float completion = 0.75f;
    EXPECT_TRUE(session.wrote(fill_writes("Driver", 0xA1, 0xA2, &completion, 0.0f)));
}

TEST_F(LanSessionSlotTest, NamesAreCutAtSixteenCharacters) {
    const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i <= long_name.size(); ++i) f.put8(0x830C10 + static_cast<u32>(i), i < long_name.size() ? long_name[i] : 0);
    fill_slot(0x5A);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x520840, slot, {0});
    // Nothing past the name's 17 bytes: +17 keeps its 0x5A.
    EXPECT_TRUE(diff.wrote(fill_writes(long_name, 0x105, 0, nullptr, 75.0f)));
}

TEST_F(LanSessionSlotTest, TheResetKeepsTheProfilesValues) {
    for (u32 i = 0; i < 136; ++i) f.put8(slot + i, 0xAA);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x5207F0, slot, {});
    // +64 to +100, +108 and +112 keep the profile's values.
    test_support::GuestWrites w;
    w.u8(slot, 0);
    for (u32 at : {24u, 28u, 32u, 36u}) w.u32(slot + at, 0);
    w.u16(slot + 40, 0).u8(slot + 42, 0).u8(slot + 43, 0).u32(slot + 44, 0).u32(slot + 52, 0);
    w.u32(slot + 56, 0xFFFFFFFF).u32(slot + 60, 0xFFFFFFFF).u8(slot + 128, 0).u32(slot + 104, 0);
    for (u32 at : {116u, 120u, 124u}) w.u32(slot + at, 0);
    EXPECT_TRUE(diff.wrote(w));
}

// ---- Race state records ---------------------------------------------------------------------

TEST_F(LanSessionPlayersTest, RaceStateRecordsGoToEveryConnectedOtherPlayer) {
    const u32 s = 0x988DC8;
    const u32 own = player(0), a = player(1), gone = player(2), b = player(3);
    session(s, {own, a, gone, b}, own);
    f.memory.put16(own, 4);
    f.memory.put16(a, 8);
    f.memory.put16(gone, 12);
    f.memory.put16(b, 16);
    f.put32(s + 148, 0x09090909);
    f.stand_in(0x4575B0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] == 12 ? 0u : 1u; });
    f.stand_in(0x457600, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        // A body of 60 bytes that names its destination.
        for (u32 i = 0; i < 60; ++i) x.put8(c.args[1] + i, static_cast<std::uint8_t>(c.args[0] + i));
        return 60u;
    });
    const u32 frames = f.bump(144);
    // The record each connected other player gets: type 23, the body the
    // stand-in names it by, the byte sum of both; the session's +148
    // cleared. The body is built on the stack.
    test_support::GuestWrites w;
    w.u32(s + 148, 0);
    for (const u32 p : {a, b}) {
        std::vector<std::uint8_t> record = {23};
        for (u32 i = 0; i < 60; ++i) record.push_back(static_cast<std::uint8_t>(f.u16(p) + i));
        u32 sum = 0;
        for (const std::uint8_t x : record) sum += x;
        record.push_back(static_cast<std::uint8_t>(sum));
        packet_writes(w, p, {record});
    }
    const auto sent = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F5A60, 0, {frames, 144}).removed, 0u);
    EXPECT_TRUE(sent.wrote(w));
    const std::vector<Queued> queued = this->queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].player, a);
    EXPECT_EQ(queued[1].player, b);
    for (const Queued& q : queued) {
        ASSERT_EQ(q.bytes.size(), 62u);
        EXPECT_EQ(q.bytes[0], 23);
        const u32 id = q.player == a ? 8 : 16;
        u32 sum = 0;
        for (u32 i = 0; i < 61; ++i) sum += q.bytes[i];
        for (u32 i = 0; i < 60; ++i) EXPECT_EQ(q.bytes[1 + i], static_cast<std::uint8_t>(id + i));
        EXPECT_EQ(q.bytes[61], sum & 0xFF) << "the checksum covers the type byte and the body";
    }
    for (const PcRaceCall& c : f.calls_to(0x457600)) {
        EXPECT_EQ(c.args[2], frames);
        EXPECT_EQ(c.args[3], 144u);
    }
    EXPECT_EQ(f.u32(s + 148), 0u);
    // No session, nothing.
    clear_queued();
    f.put32(kCurrent, 0);
    f.put32(s + 148, 9);
    const auto none = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F5A60, 0, {frames, 144});
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no session";
    EXPECT_TRUE(this->queued().empty());
}

// ---- Race record totals -------------------------------------------------------------------

class LanSessionTotalsTest : public LanSessionPlayersTest {
protected:
    static constexpr u32 kRecords = 0x7D68E0;
    u32 s = 0x988DC8;
    void SetUp() override {
        LanSessionPlayersTest::SetUp();
        session(s, {player(0), player(1)});
        f.memory.put16(player(0), 4);
        f.memory.put16(player(1), 8);
        f.stand_in(0x453E70, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (u32 i = 0; i < x.u32(c.ecx + 20); ++i) {
                const u32 p = x.u32(c.ecx + 24 + 4 * i);
                if (x.u16(p) == (c.args[0] & 0xFFFF)) return p;
            }
            return 0u;
        });
    }
    void record(u32 k, u32 slot_id, std::int32_t value, bool flagged, std::int32_t contribution) {
        const u32 r = kRecords + 20 * k;
        // The bytes between the fields hold a pattern, so a field written
        // wider than it is shows.
        for (u32 i = 0; i < 20; ++i) f.put8(r + i, 0xA5);
        f.memory.put16(r, static_cast<std::uint16_t>(slot_id));
        f.put32(r + 8, static_cast<u32>(value));
        f.put8(r + 12, flagged ? 1 : 0);
        f.put32(r + 16, static_cast<u32>(contribution));
    }
    std::int32_t total(u32 p, u32 n) const { return static_cast<std::int32_t>(f.u32(p + 32 + 136 * n + 52)); }
    void store(u32 k, std::int32_t v, u32 own) { EXPECT_EQ(f.run(0x4F4FC0, 0, {k, static_cast<u32>(v), own}).removed, 0u); }
    // A store whose whole difference is `w`.
    void store(u32 k, std::int32_t v, u32 own, const test_support::GuestWrites& w, const char* what) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        store(k, v, own);
        EXPECT_TRUE(diff.wrote(w)) << what;
    }
    static u32 value_at(u32 k) { return kRecords + 20 * k + 8; }
    static u32 flag_at(u32 k) { return kRecords + 20 * k + 12; }
    static u32 contribution_at(u32 k) { return kRecords + 20 * k + 16; }
    static u32 total_at(u32 p, u32 n) { return p + 32 + 136 * n + 52; }
};

TEST_F(LanSessionTotalsTest, FlaggedRecordsMakeTheirSlotsTotals) {
    f.put32(s + 96, 2);
    record(0, 9, -1, false, 0);  // player 8, slot 1
    record(1, 9, 7, true, 7);
    f.put32(player(1) + 32 + 136 + 52, 7);
    using test_support::GuestWrites;
    const u32 total = total_at(player(1), 1);
    // m 0 into an unflagged record: stored, out of the totals (the
    // recompute takes the flagged record's 7 back and adds it again).
    store(0, 5, 0, GuestWrites().u32(value_at(0), 5), "m 0, unflagged");
    // The same value with m 1: flagged and added, 5 + 7.
    store(0, 5, 1, GuestWrites().u8(flag_at(0), 1).u32(contribution_at(0), 5).u32(total, 12), "m 1, the same value");
    // m 0 into a flagged record is ignored, whatever the value.
    store(0, 50, 0, GuestWrites(), "m 0, flagged, another value");
    store(0, 5, 0, GuestWrites(), "m 0, flagged, the same value");
    // -1 takes the contribution back and adds nothing.
    store(0, -1, 1, GuestWrites().u32(value_at(0), 0xFFFFFFFF).u32(contribution_at(0), 0).u32(total, 7), "-1");
    // With +100 set the record changes, no total does.
    f.put8(s + 100, 1);
    store(0, 30, 1, GuestWrites().u32(value_at(0), 30), "+100 set");
}

TEST_F(LanSessionTotalsTest, RecordsOfNoPlayerAreLeftOutAndThePassesStopAtSix) {
    f.put32(s + 96, 9);
    for (u32 k = 0; k < 6; ++k) record(k, k == 2 ? 0x31 : 4, 0, k != 5, 0);
    using test_support::GuestWrites;
    const u32 sum = total_at(player(0), 0);
    store(0, 3, 1, GuestWrites().u32(value_at(0), 3).u32(contribution_at(0), 3).u32(sum, 3), "record 0");
    // No player 0x30: out of both passes, its contribution not written.
    store(2, 40, 1, GuestWrites().u32(value_at(2), 40), "record 2");
    store(1, 2, 1, GuestWrites().u32(value_at(1), 2).u32(contribution_at(1), 2).u32(sum, 5), "record 1");
    EXPECT_EQ(total(player(0), 0), 5);
    EXPECT_EQ(f.calls_to(0x453E70).size(), 18u) << "six lookups a recompute, whatever the count says";
}

}  // namespace lan_race_players_tests
}  // namespace velora::test
