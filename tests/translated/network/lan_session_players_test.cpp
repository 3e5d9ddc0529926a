// The LAN race's player records as translations: the state byte both ways,
// the state block read and refused, the send test and the comparator, the
// slot fill and reset, the race state records, the race record totals.
#include "lan_session_fixture.h"

#include "bridge/malformed_datagram.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_race_players_tests {

using namespace lan_session_fixture;

class LanSessionPlayersTest : public LanSessionTest {};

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
        EXPECT_EQ(f.run(0x4F4700, p, {}).eax, c.packed) << c.name;
    }
    // 0x33 back: +12 becomes 0 (it was -1), both flags set.
    f.put32(p + 12, 0xFFFFFFFF);
    f.put32(p + 24, 2);
    f.put8(p + 75, 0);
    f.put8(p + 211, 0);
    EXPECT_EQ(f.run(0x4F4740, p, {0x33}).removed, 4u);
    EXPECT_EQ(f.u32(p + 8), 3u);
    EXPECT_EQ(f.u32(p + 12), 0u);
    EXPECT_EQ(f.u8(p + 75), 1);
    EXPECT_EQ(f.u8(p + 211), 1);
    // Bits 5 and 6 clear: +12 stays; only the slots in use are written, at
    // most four.
    f.put32(p + 12, 2);
    f.put32(p + 24, 40);
    f.put8(p + 75 + 136 * 4, 9);
    f.run(0x4F4740, p, {0x94});
    EXPECT_EQ(f.u32(p + 12), 2u);
    EXPECT_EQ(f.u32(p + 8), 4u);
    EXPECT_EQ(f.u8(p + 75), 1);
    EXPECT_EQ(f.u8(p + 75 + 136 * 3), 1);
    EXPECT_EQ(f.u8(p + 75 + 136 * 4), 9) << "no fifth slot";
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
        EXPECT_EQ(f.run(0x4F4B90, p, {}).eax & 0xFF, c.al) << c.waiting << " " << c.stamp << " " << c.frames;
    }
    const u32 a = f.bump(8);
    f.put32(a, player(0));
    f.put32(a + 4, player(1));
    f.memory.put16(player(0), 8);
    f.memory.put16(player(1), 4);
    EXPECT_EQ(f.run(0x4F4680, 0, {a, a + 4}).eax, 4u);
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
    f.put32(p + 76, 0x4444);
    f.put32(p + 76 + 136, 0x4444);
    const auto bytes = block(2);
    place(bytes, static_cast<u32>(bytes.size()));
    EXPECT_EQ(f.run(0x4F4950, p, {reader}).removed, 4u);
    EXPECT_EQ(f.u16(p), 0x0108);
    EXPECT_EQ(f.u32(p + 24), 2u);
    EXPECT_EQ(f.u32(p + 580), 0x04030201u);
    EXPECT_EQ(f.u16(p + 584), 0xA1EF);
    EXPECT_EQ(f.u32(p + 588), 0x09090909u);
    EXPECT_EQ(f.u32(p + 592), 5u);
    EXPECT_EQ(f.u32(p + 12), 255u) << "-1 arrives zero-extended";
    EXPECT_EQ(f.u32(reader + 12), 15u + 150u);
    for (u32 n = 0; n < 2; ++n) {
        const u32 slot = p + 32 + 136 * n;
        const u32 from = data + 15 + 75 * n;
        EXPECT_EQ(f.read(slot, 16), f.read(from, 16));
        EXPECT_EQ(f.u8(slot + 16), 0);
        EXPECT_EQ(f.read(slot + 24, 16), f.read(from + 16, 16));
        EXPECT_EQ(f.u8(slot + 42), n == 0 ? 1 : 0) << "the flag as 0 or 1";
        EXPECT_EQ(f.read(slot + 64, 12), f.read(from + 33, 12));
        EXPECT_EQ(f.read(slot + 96, 8), f.read(from + 45, 8));
        EXPECT_EQ(f.read(slot + 76, 16), f.read(from + 53, 16));
        EXPECT_EQ(f.u8(slot + 92), 0);
        for (u32 i = 0; i < 6; ++i) EXPECT_EQ(f.u32(slot + 104 + 4 * i), f.u8(from + 69 + i));
        EXPECT_EQ(f.u32(slot + 44), 0u);
    }
    ASSERT_EQ(f.calls_to(0x4549F0).size(), 1u);
    EXPECT_EQ(f.calls_to(0x4549F0)[0].args[0], p);
    // No session: the slot table is left alone; no slot: nothing cleared.
    f.put32(kCurrent, 0);
    f.put32(p + 76, 0x4444);
    const auto empty = block(0);
    place(empty, 15);
    f.run(0x4F4950, p, {reader});
    EXPECT_EQ(f.u32(p + 24), 0u);
    EXPECT_EQ(f.u32(p + 76), 0x4444u);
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
        f.put32(p + 24, c.slots_before);
        std::vector<std::uint8_t> b = block(c.slots);
        b[0] = c.id_low;
        place(b, static_cast<u32>(b.size()));
        if (c.refused) {
            EXPECT_THROW(f.run(0x4F4950, p, {reader}), platform::MalformedDatagram) << c.name;
            EXPECT_EQ(f.u32(p + 24), c.slots_before) << c.name;
        } else {
            f.run(0x4F4950, p, {reader});
            EXPECT_EQ(f.u32(p + 24), c.slots) << c.name;
            EXPECT_EQ(f.u32(p + 580), 0x0A000007u) << "the peer's address stays: " << c.name;
            EXPECT_EQ(f.u16(p + 584), 41456) << c.name;
            EXPECT_EQ(f.u32(p + 588), 0x09090909u) << c.name;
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
};

TEST_F(LanSessionSlotTest, TheFillTakesThisMachinesNamesAndProfile) {
    f.put32(kCurrent, 0x988DC8);
    f.put32(slot + 64, bits(9.0f));
    f.put32(0x659944, 1);
    EXPECT_EQ(f.run(0x520840, slot, {2}).removed, 4u);
    EXPECT_EQ(f.read(slot, 7), (std::vector<std::uint8_t>{'D', 'r', 'i', 'v', 'e', 'r', 0}));
    EXPECT_EQ(f.read(slot + 76, 8), (std::vector<std::uint8_t>{'P', 'r', 'o', 'f', 'i', 'l', 'e', 0}));
    EXPECT_EQ(f.u32(slot + 24), 0x105u) << "the slot id outside the game session";
    EXPECT_EQ(f.u32(slot + 28), 0u);
    EXPECT_EQ(real(f.u32(slot + 64)), 9.0f) << "left as it was outside LAN mode 2";
    EXPECT_EQ(real(f.u32(slot + 68)), 75.0f);
    EXPECT_EQ(real(f.u32(slot + 72)), 1.5f);
    EXPECT_EQ(real(f.u32(slot + 96)), 2.5f);
    EXPECT_EQ(f.u32(slot + 100), 14u);
    EXPECT_EQ(f.u32(slot + 104), 12u);
    EXPECT_EQ(f.u32(slot + 108), 13u);
    EXPECT_EQ(f.u32(slot + 112), 11u);
    EXPECT_EQ(f.u32(slot + 116), 0xFFFFFFFFu) << "0xFF is -1";
    EXPECT_EQ(f.u32(slot + 120), 1u);
    EXPECT_EQ(f.u32(slot + 124), 0xFFFFFF80u);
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
    f.run(0x520840, slot, {0});
    EXPECT_EQ(f.u32(slot + 24), 0xA1u);
    EXPECT_EQ(f.u32(slot + 28), 0xA2u);
    EXPECT_EQ(real(f.u32(slot + 64)), 0.75f);
    EXPECT_EQ(f.u32(slot + 68), 0u);
}

TEST_F(LanSessionSlotTest, NamesAreCutAtSixteenCharacters) {
    const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i <= long_name.size(); ++i) f.put8(0x830C10 + static_cast<u32>(i), i < long_name.size() ? long_name[i] : 0);
    f.put8(slot + 17, 0x5A);
    f.run(0x520840, slot, {0});
    EXPECT_EQ(f.read(slot, 16), std::vector<std::uint8_t>(long_name.begin(), long_name.begin() + 16));
    EXPECT_EQ(f.u8(slot + 16), 0);
    EXPECT_EQ(f.u8(slot + 17), 0x5A) << "nothing past the name's 17 bytes";
}

TEST_F(LanSessionSlotTest, TheResetKeepsTheProfilesValues) {
    for (u32 i = 0; i < 136; ++i) f.put8(slot + i, 0xAA);
    f.run(0x5207F0, slot, {});
    EXPECT_EQ(f.u8(slot), 0);
    for (u32 at : {24u, 28u, 32u, 36u, 44u, 52u, 104u, 116u, 120u, 124u}) EXPECT_EQ(f.u32(slot + at), 0u) << at;
    EXPECT_EQ(f.u16(slot + 40), 0);
    EXPECT_EQ(f.u32(slot + 56), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(slot + 60), 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(slot + 128), 0);
    for (u32 at : {64u, 68u, 72u, 76u, 96u, 100u, 108u, 112u}) EXPECT_EQ(f.u32(slot + at), 0xAAAAAAAAu) << at;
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
    f.put32(s + 148, 9);
    f.stand_in(0x4575B0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] == 12 ? 0u : 1u; });
    f.stand_in(0x457600, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        // A body of 60 bytes that names its destination.
        for (u32 i = 0; i < 60; ++i) x.put8(c.args[1] + i, static_cast<std::uint8_t>(c.args[0] + i));
        return 60u;
    });
    const u32 frames = f.bump(144);
    EXPECT_EQ(f.run(0x4F5A60, 0, {frames, 144}).removed, 0u);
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
    f.run(0x4F5A60, 0, {frames, 144});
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
        f.memory.put16(r, static_cast<std::uint16_t>(slot_id));
        f.put32(r + 8, static_cast<u32>(value));
        f.put8(r + 12, flagged ? 1 : 0);
        f.put32(r + 16, static_cast<u32>(contribution));
    }
    std::int32_t total(u32 p, u32 n) const { return static_cast<std::int32_t>(f.u32(p + 32 + 136 * n + 52)); }
    void store(u32 k, std::int32_t v, u32 own) { EXPECT_EQ(f.run(0x4F4FC0, 0, {k, static_cast<u32>(v), own}).removed, 0u); }
};

TEST_F(LanSessionTotalsTest, FlaggedRecordsMakeTheirSlotsTotals) {
    f.put32(s + 96, 2);
    record(0, 9, -1, false, 0);  // player 8, slot 1
    record(1, 9, 7, true, 7);
    f.put32(player(1) + 32 + 136 + 52, 7);
    // m 0 into an unflagged record: stored, out of the totals.
    store(0, 5, 0);
    EXPECT_EQ(f.u32(kRecords + 8), 5u);
    EXPECT_EQ(total(player(1), 1), 7);
    // The same value with m 1: flagged and added, 5 + 7.
    store(0, 5, 1);
    EXPECT_EQ(f.u8(kRecords + 12), 1);
    EXPECT_EQ(total(player(1), 1), 12);
    // m 0 into a flagged record is ignored, whatever the value.
    store(0, 50, 0);
    EXPECT_EQ(f.u32(kRecords + 8), 5u);
    store(0, 5, 0);
    EXPECT_EQ(total(player(1), 1), 12);
    // -1 takes the contribution back and adds nothing.
    store(0, -1, 1);
    EXPECT_EQ(f.u32(kRecords + 16), 0u);
    EXPECT_EQ(total(player(1), 1), 7);
    // With +100 set the record changes, no total does.
    f.put8(s + 100, 1);
    store(0, 30, 1);
    EXPECT_EQ(f.u32(kRecords + 8), 30u);
    EXPECT_EQ(total(player(1), 1), 7);
}

TEST_F(LanSessionTotalsTest, RecordsOfNoPlayerAreLeftOutAndThePassesStopAtSix) {
    f.put32(s + 96, 9);
    for (u32 k = 0; k < 6; ++k) record(k, k == 2 ? 0x31 : 4, 0, k != 5, 0);
    store(0, 3, 1);
    store(2, 40, 1);  // no player 0x30: out of both passes
    store(1, 2, 1);
    EXPECT_EQ(total(player(0), 0), 5);
    EXPECT_EQ(f.u32(kRecords + 20 * 2 + 16), 0u);
    EXPECT_EQ(f.calls_to(0x453E70).size(), 18u) << "six lookups a recompute, whatever the count says";
}

}  // namespace lan_race_players_tests
}  // namespace velora::test
