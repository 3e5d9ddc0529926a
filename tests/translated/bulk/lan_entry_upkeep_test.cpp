// The bulk set's race entry upkeep: the oldest state clock a connected peer
// still owes, the lost-player sweep with its messages, goodbyes and event
// closes, and the race message queue, over the one body the network-car
// set runs too; the versus flag leaves the bulk set through the service.
#include "lan_race_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lanrace {
namespace {

using u32 = std::uint32_t;

namespace upkeep {
constexpr u32 kList = 0x7EE070, kCarSlots = 0x799D18, kCars = 0x0C400000, kHost = 0x0C0F0000;
constexpr u32 kText = 0x465EB0, kMeasure = 0x42C480, kClose = 0x4401D0, kAppend = 0x491900, kSend = 0x491B60;
u32 car(u32 j) { return kCars + 0x1100 * j; }
}  // namespace upkeep

using namespace upkeep;

class LanEntryUpkeepTest : public LanRaceStateTest {
protected:
    void SetUp() override {
        LanRaceStateTest::SetUp();
        f.block(0x799D00, 0x200);
        f.block(kCars, 0x1100 * 6);
        f.block(kHost, 0x300);
        f.block(0x0C0E0000, 0x100);
        f.image32(0x627C48, {kAppend});
        for (u32 j = 0; j < 6; ++j) f.put32(kCarSlots + 60 * j, car(j));
        // A text's address is 0x0C0E0000 + its id's low byte; a width is the
        // text's first byte times 2.
        f.stand_in(kText, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0C0E0000u + (c.args[0] & 0xFF); });
        f.stand_in(kMeasure, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return 2u * x.u8(c.eax); });
        f.stand_in_event_close();
        f.stand_in(kAppend, 8);
        f.stand_in(kSend, 12);
    }
    void heard(u32 i, u32 at, u32 state_clock) {
        f.put32(entry(i) + 84, at);
        f.put32(entry(i) + 36, state_clock);
    }
};

TEST_F(LanEntryUpkeepTest, OldestClockOverTheConnectedPeers) {
    f.put32(kClock, 1000);
    // An empty table: the clock itself, and the sweep does nothing.
    f.put32(kTable, 0);
    EXPECT_EQ(run(0x459BB0, {}, kTable), 1000u);
    EXPECT_EQ(run(0x459F60, {}, kTable), 0u);
    EXPECT_TRUE(f.calls_to(kText).empty());
    EXPECT_TRUE(f.calls_to(kClose).empty());
    EXPECT_EQ(removed, 0u);

    race({{11, 3}, {12, 4}, {13, 3}});
    struct Case {
        const char* what;
        u32 versus, silence;
        u32 oldest;
    };
    // Entry 1 owes state 900 and has been silent for `silence` frames; the
    // others owe 990 and 995.
    const Case cases[] = {
        {"versus clear: a silent peer stays connected", 0, 5000, 900},
        {"versus set, silence 254: still counted", 1, 254, 900},
        {"versus set, silence 255: no longer", 1, 255, 990},
    };
    for (const Case& c : cases) {
        versus = c.versus;
        heard(0, 1000, 990);
        heard(1, 1000 - c.silence, 900);
        heard(2, 1000, 995);
        EXPECT_EQ(run(0x459BB0, {}, kTable), c.oldest) << c.what;
    }
    // A player record that carries another id: not connected.
    versus = 0;
    heard(1, 1000, 900);
    f.put32(session_player(1), 0x77770000u | 99);
    EXPECT_EQ(run(0x459BB0, {}, kTable), 990u);
}

TEST_F(LanEntryUpkeepTest, SweepDropsEachLostEntryOnce) {
    struct Case {
        const char* what;
        u32 lost, state, id, hosting, versus, silence;
        u32 text, goodbye;  // goodbye: the player record told, 0 none
    };
    const Case cases[] = {
        {"record 0 timed out: the host player told", 0, 2, 11, 0, 1, 300, 1153, kHost},
        {"state 6, hosting, timed out: told", 2, 6, 13, 1, 1, 255, 972, 0xFFFFFFFF},
        {"silence 254 while not racing: no goodbye", 2, 6, 13, 1, 1, 254, 972, 0},
        {"another id: dropped, never told", 2, 3, 99, 1, 1, 300, 1153, 0},
        {"not hosting: not told", 2, 2, 13, 0, 1, 300, 1153, 0},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        race({{11, 3}, {12, 3}, {13, 3}});
        f.put32(kClock, 1000);
        for (u32 i = 0; i < 3; ++i) heard(i, 1000, 990);
        versus = c.versus;
        f.put32(entry(c.lost) + 84, 1000 - c.silence);
        f.put32(session_player(c.lost) + 8, c.state);
        f.put32(session_player(c.lost), 0x77770000u | c.id);
        f.put8(kSession + 7, static_cast<std::uint8_t>(c.hosting));
        f.put32(kSession + 92, kHost);
        f.put32(kHost + 8, 3);
        for (u32 o = 0; o < 16; ++o) f.put8(entry(c.lost) + 11 + o, static_cast<std::uint8_t>('a' + o));
        // Car j shows entry (j + 2) mod 3: entry 0 is car 1's, entry 2 car 0's.
        for (u32 j = 0; j < 3; ++j) f.put32(car(j) + 4180, (j + 2) % 3);
        f.put32(kList + 404, 0), f.put32(kList + 384, 0), f.put32(kList + 388, 0);
        f.write(kList, std::vector<std::uint8_t>(24, 0xA5));  // the first message's slot, so that each byte shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(0x459F60, {}, kTable), 3u) << c.what;
        EXPECT_EQ(removed, 0u);
        {
            // The whole difference: the entry let go, its message (text,
            // name, end byte) with the list's words, and the goodbye's
            // player state.
            test_support::StatedWrites w(f.memory, diff);
            w.writes().u8(entry(c.lost) + 8, 0);
            w.writes().u32(kList, c.text).bytes(kList + 4, f.read(entry(c.lost) + 11, 16)).u8(kList + 20, 0);
            w.u32(kList + 388, 1);
            w.u32(kList + 392, 240);
            w.u32(kList + 396, 2u * 'a');
            w.u32(kList + 400, 2u * f.u8(0x0C0E0000 + (c.text & 0xFF)));
            w.u32(kList + 404, 1);
            if (c.goodbye != 0) w.u32((c.goodbye == 0xFFFFFFFF ? session_player(c.lost) : c.goodbye) + 8, 7);
            EXPECT_TRUE(diff.wrote(w.writes())) << c.what;
        }
        EXPECT_EQ(f.u32(kList + 404), 1u) << c.what;
        EXPECT_EQ(f.u32(kList), c.text) << c.what;
        EXPECT_EQ(f.read(kList + 4, 16), f.read(entry(c.lost) + 11, 16)) << c.what;
        const u32 told = c.goodbye == 0xFFFFFFFF ? session_player(c.lost) : c.goodbye;
        if (c.goodbye == 0) {
            EXPECT_TRUE(f.calls_to(kSend).empty()) << c.what;
        } else {
            const auto sends = f.calls_to(kSend);
            ASSERT_EQ(sends.size(), 6u) << c.what;
            EXPECT_EQ(sends[0].args[0], told + 580) << c.what;
            EXPECT_EQ(f.u32(told + 8), 7u) << c.what;
        }
        const auto closes = f.calls_to(kClose);
        if (c.lost == 2) {
            EXPECT_TRUE(closes.empty()) << "event slot 8 is never closed: " << c.what;
        } else {
            ASSERT_EQ(closes.size(), 1u) << c.what;
            EXPECT_EQ(closes[0].args[0], 9u) << c.what;
        }
        EXPECT_EQ(f.u8(entry(c.lost) + 8), 0u) << c.what;
        f.calls.clear();
        const auto again = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(0x459F60, {}, kTable), 3u) << c.what;
        EXPECT_TRUE(f.calls_to(kText).empty()) << "handled once: " << c.what;
        EXPECT_TRUE(again.wrote(test_support::GuestWrites())) << "handled once: " << c.what;
    }
}

// Each append's whole difference: the message it writes (its slot filled
// first, so that each of its bytes shows) and the list's words, stated
// against their values after the call.
TEST_F(LanEntryUpkeepTest, MessageQueueWidthsAndTheSeventeenth) {
    const u32 name = kRecords + 0x800;
    f.put8(name, 10);
    f.put8(0x0C0E0000 + 0x33, 40);  // text 0x33
    f.put8(0x0C0E0000 + 0x44, 50);  // text 0x44
    const auto append = [&](u32 text, u32 slot, const std::vector<std::pair<u32, u32>>& words) {
        f.write(kList + 24 * slot, std::vector<std::uint8_t>(24, 0xA5));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x459AA0, kList, {text, name}).removed, 8u);
        test_support::StatedWrites w(f.memory, diff);
        for (const auto& [offset, value] : words) w.u32(kList + offset, value);
        w.writes().u32(kList + 24 * slot, text).bytes(kList + 24 * slot + 4, f.read(name, 16)).u8(kList + 24 * slot + 20, 0);
        EXPECT_TRUE(diff.wrote(w.writes())) << "message " << slot;
    };
    // The first message: both widths its own, the timer started, the count 1.
    append(0x33, 0, {{388, 1}, {392, 240}, {396, 20}, {400, 80}, {404, 1}});
    // The second: +396 the new name's, +400 still the head's text, the timer
    // as it ran.
    f.put8(name, 30);
    f.put32(kList + 392, 17);
    append(0x44, 1, {{388, 2}, {392, 17}, {396, 60}, {400, 80}, {404, 2}});
    for (u32 i = 2; i < 16; ++i) f.run(0x459AA0, kList, {0x44, name});
    EXPECT_EQ(f.u32(kList + 404), 16u);
    EXPECT_EQ(f.u32(kList + 388), 0u);
    // The 17th replaces the oldest and restarts the timer; the new head is
    // message 1 (text 0x44).
    append(0x33, 0, {{384, 1}, {388, 1}, {392, 240}, {396, 60}, {400, 100}, {404, 16}});
}

}  // namespace
}  // namespace lanrace
}  // namespace velora::test
