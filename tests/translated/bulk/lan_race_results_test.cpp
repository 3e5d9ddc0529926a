// The LAN race's clock and result messages, its finish and goal countdown,
// the group's leader following and agreement, the race entry accessors, the
// race message display and the library element copies, over the LAN fixture.
#include <bit>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "bridge/pc_matrix_stack.h"
#include "bridge/x87_pow.h"
#include "lan_race_fixture.h"
#include "race_end/lan_ratings.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lanrace;

constexpr std::uint32_t kCloseEvent = 0x4401D0, kFrameCount = 0x4505D0, kStatsOne = 0x4532E0, kColour = 0x42CCA0,
                        kAttribute = 0x42C360, kTextOf = 0x465EB0, kLinePrint = 0x42CDD0, kTicks = 0x43FA00,
                        kAddressInit = 0x534A20;
constexpr std::uint32_t kCarSlots = 0x799D18, kCarWorks = 0x0C500000, kOwnTable = 0x7F1884;
constexpr std::uint32_t kList = 0x7EE070;
constexpr std::uint32_t kTib0 = 0x0EFB8000, kTib0Value = 0xFFFFFFFF;

class LanResultsTest : public LanRaceStateTest {
protected:
    void SetUp() override {
        LanRaceStateTest::SetUp();
        f.block(0x799D00, 0x200);
        f.block(kCarWorks, 0x8000);
        f.block(0x7C2400, 0x400);
        const TranslatedFixture::Answer answer = [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = answers.find(c.address);
            return it == answers.end() ? 0u : it->second;
        };
        for (const std::uint32_t a : {kFrameCount, kStatsOne, kColour, kAttribute, kLinePrint, kAddressInit})
            f.stand_in(a, 0, answer);
        f.stand_in_event_close(answer);
        f.stand_in(kTextOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x9000u + c.args[0]; });
        f.stand_in(kTicks, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ticks; });
    }
    std::map<std::uint32_t, std::uint32_t> answers;
    std::uint32_t ticks = 1;
};

// ---- Clock and results -------------------------------------------------------------

TEST_F(LanResultsTest, ClockAndResultMessages) {
    race({{0x10, 3}, {0x20, 3}, {0x30, 3}});
    f.put32(kClock, 900);
    // A sender without an entry changes nothing.
    f.put32(0x7DD180, 1234);
    for (std::uint32_t c = 0; c < 3; ++c) f.put32(kCarSlots + 60 * c, kCarWorks + 0x1200 * c);
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x457410, {0x7DD180, 0x99});
    run(0x457790, {1, 2, 3, 0, 0x99, 4});
    run(0x4578D0, {1, 3, 0, 0x99, 4});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "not the goal report either";
    EXPECT_TRUE(f.calls_to(kCloseEvent).empty());
    // A clock message: an older clock replaces a newer one.
    f.put32(entry(1) + 36, 5000);
    f.put32(entry(1) + 40, 77);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x457410, {0x7DD180, 0x20});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(entry(1) + 36, 1234).u32(entry(1) + 40, 0).u32(entry(1) + 84, 900)));
    // A goal result of 0: finished, no goal reported; the car playing entry 2
    // (slot 1) has its event closed.
    for (std::uint32_t c = 0; c < 3; ++c) f.put32(kCarWorks + 0x1200 * c + 4180, c == 1 ? 2 : 7);
    f.put32(entry(2) + 56, 0x5A5A);  // the goal stamp the result clears
    // The finished byte's neighbours, which a word-wide store would clear.
    f.write(entry(2) + 89, {0xA5, 0xA5, 0xA5});
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x457790, {600, 0, 44, 0xDEAD, 0x30, 321});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(entry(2) + 88, 1)
                               .u32(entry(2) + 56, 0)
                               .u32(entry(2) + 36, 600)
                               .u32(entry(2) + 60, 321)
                               .u32(entry(2) + 64, 44)
                               .u32(entry(2) + 84, 900)))
        << "no goal reported";
    ASSERT_EQ(f.calls_to(kCloseEvent).size(), 1u);
    EXPECT_EQ(f.calls_to(kCloseEvent)[0].args[0], 9u);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x457790, {600, 0x80000000, 44, 0, 0x10, 321});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kTable + 876, 1)
                               .u8(entry(0) + 88, 1)
                               .u32(entry(0) + 56, 0x80000000)
                               .u32(entry(0) + 36, 600)
                               .u32(entry(0) + 60, 321)
                               .u32(entry(0) + 64, 44)
                               .u32(entry(0) + 84, 900)));
    EXPECT_EQ(f.calls_to(kCloseEvent).size(), 1u) << "no car plays entry 0";
    // A car slot without a work, or with one outside guest memory, is
    // passed over: the car of slot 2 plays entry 0.
    f.put32(kCarSlots, 0);
    f.put32(kCarSlots + 60, 0x12340000);
    f.put32(kCarWorks + 0x1200 * 2 + 4180, 0);
    f.put32(kClock, 905);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x457790, {610, 0, 46, 0, 0x10, 331});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(0) + 56, 0)
                               .u32(entry(0) + 36, 610)
                               .u32(entry(0) + 60, 331)
                               .u32(entry(0) + 64, 46)
                               .u32(entry(0) + 84, 905)))
        << "the goal report kept";
    ASSERT_EQ(f.calls_to(kCloseEvent).size(), 2u) << "the car of slot 2 plays entry 0";
    EXPECT_EQ(f.calls_to(kCloseEvent)[1].args[0], 10u);
    // A finish result clears the goal stamp.
    f.put32(entry(0) + 56, 0x1234);
    f.put8(entry(0) + 88, 0);
    f.put32(kClock, 910);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x4578D0, {700, 45, 0, 0x10, 400});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(0) + 56, 0)
                               .u32(entry(0) + 60, 400)
                               .u32(entry(0) + 36, 700)
                               .u32(entry(0) + 64, 45)
                               .u8(entry(0) + 88, 1)
                               .u32(entry(0) + 84, 910)));
}

TEST_F(LanResultsTest, CountdownAndOwnFinish) {
    race({{0x10, 3}, {0x20, 3}, {0x30, 3}});
    f.put32(kClock, 400);
    EXPECT_EQ(run(0x456790, {}, kTable), 0u) << "no goal stamp";
    f.put32(entry(1) + 56, 500);
    f.put32(entry(2) + 56, 300);
    EXPECT_EQ(run(0x456790, {}, kTable), 498u);
    f.put32(kClock, 1000);
    EXPECT_EQ(run(0x456790, {}, kTable), static_cast<std::uint32_t>(-102)) << "below 0 once run out";
    f.put32(kTable, 0);
    EXPECT_EQ(run(0x456790, {}, kTable), 0u);
    f.put32(kTable, 3);
    // The own finish: the countdown plus the race's frames, fixed at the
    // first call; the finish message goes to every racing connected peer.
    f.image32(0x627C48, {0x491900});
    std::vector<std::vector<std::uint8_t>> sent;
    f.stand_in(0x491900, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
        const std::uint32_t b = c.ecx, at = x.u32(b + 16);
        x.write(x.u32(b + 4) + at, x.read(c.args[0], c.args[1]));
        x.put32(b + 16, at + c.args[1]);
        x.put32(b + 8, at + c.args[1]);
        return 0u;
    });
    // The finish's queue runs in the set: each peer's packet, empty at first,
    // takes the records; a record is the packet's bytes from its start.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t out = session_player(i) + 0x298;
        f.put32(out, 0x627C48);
        f.put32(out + 4, session_player(i) + 0x2AC);
        f.put32(out + 12, 1304);
    }
    const auto records = [&] {
        sent.clear();
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t p = session_player(i), held = f.u32(p + 0x298 + 8);
            for (std::uint32_t n = 0, at = 2; at < held; ++n) {
                const std::uint32_t end = n < f.u32(p + 0x7E8) ? at + f.u32(p + 0x7C8 + 4 * n) : held;
                std::vector<std::uint8_t> r = f.read(p + 0x2AC + at, end - at);
                r[0] &= 0x1F;  // the closed record's length code
                sent.push_back(r);
                at = end;
            }
        }
    };
    f.put8(kOwnIndex, 1);
    f.put32(kClock, 400);
    answers[kFrameCount] = 5000;
    f.put32(entry(1) + 64, 12);
    run(0x457940);
    EXPECT_EQ(f.u32(entry(1) + 60), 5498u);
    EXPECT_EQ(f.u8(entry(1) + 88), 1u);
    for (const std::uint32_t o : {36u, 40u, 84u}) EXPECT_EQ(f.u32(entry(1) + o), 400u);
    f.put32(kClock, 420);
    run(0x457940);
    EXPECT_EQ(f.u32(entry(1) + 60), 5498u) << "the first finish time kept";
    EXPECT_EQ(f.u32(entry(1) + 36), 420u);
    EXPECT_EQ(f.calls_to(kFrameCount).size(), 2u);
    records();
    ASSERT_EQ(sent.size(), 6u) << "three peers, twice";
    EXPECT_EQ(sent[5], (std::vector<std::uint8_t>{29, 420 & 0xFF, 420 >> 8, 12, 0, 0, 0, 0, 0, 0x7A, 0x15, 0, 0}));
    // Without goal stamps the frames alone.
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(entry(i) + 56, 0);
    f.put32(entry(1) + 60, 0);
    run(0x457940);
    EXPECT_EQ(f.u32(entry(1) + 60), 5000u);
}

// ---- Group following and agreement -----------------------------------------------------

TEST_F(LanResultsTest, FollowingClimbsTheChainOrJoinsTheHighestLeaderBelow) {
    group(5, 3);
    f.put32(kOwnTable, rec(3));
    // Following 1, which follows 0: one step per call.
    f.put32(kLeaderRecord, rec(1));
    f.put8(rec(1) + 0x16, 0);
    f.put8(rec(0) + 0x16, 0);
    f.put8(rec(3) + 0x16, 0x33);
    f.put8(rec(3) + 0x17, 0xA5);  // beside the leader index: a wider store shows
    put16(kGroupTimer, 9);
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x458A60);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kLeaderRecord, rec(0)).u8(rec(3) + 0x16, 0)))
        << "the timer left alone on this path";
    // Following nobody: leaders 0 and 2 are available below index 3.
    f.put32(kLeaderRecord, rec(3));
    put16(kGroupTimer, 0);
    put16(rec(0) + 0x10, 1);
    put16(rec(2) + 0x10, 1);
    f.put8(rec(2) + 0x16, 2);
    f.put8(rec(3) + 0x16, 3);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x458A60);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "timer 0: nothing";
    put16(kGroupTimer, 4);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x458A60);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kLeaderRecord, rec(2)).u8(rec(3) + 0x16, 2).u16(kGroupTimer, 0)));
    f.put8(kChecksOff, 1);
    f.put32(kLeaderRecord, rec(1));
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x458A60);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "checks off: nothing";
}

TEST_F(LanResultsTest, FlagAgreement) {
    // The agreed word's value before each call, every byte set so that a
    // store narrower than the word shows.
    constexpr std::uint32_t kKept = 0xA5A5A5EE;
    const struct {
        std::vector<std::uint8_t> flags;
        bool follows, leader_flag;
        std::uint32_t result, stored;
    } cases[] = {
        {{1, 1, 1}, false, false, 1, 1}, {{0, 0}, false, false, 1, 0}, {{1, 0}, false, false, 0, 0},
        {{1}, false, false, 1, kKept},    {{1, 1}, true, false, 1, kKept}, {{1, 1}, true, true, 1, 1},
    };
    for (const auto& [routine, offset, word] :
         {std::tuple{0x458AF0u, 0x33u, 0x7DF1A0u}, std::tuple{0x458B80u, 0x34u, 0x7DF1A4u}}) {
        for (const auto& c : cases) {
            group(6, 0);
            f.put32(kOwnTable, rec(0));
            f.put32(word, kKept);
            f.put8(kGroupCount, static_cast<std::uint8_t>(c.flags.size()));
            for (std::uint32_t m = 0; m < c.flags.size(); ++m) {
                f.put8(kGroupMembers + m, static_cast<std::uint8_t>(m + 1));
                f.put8(rec(m + 1) + offset, c.flags[m]);
            }
            if (c.follows) {
                f.put32(kLeaderRecord, rec(5));
                f.put8(rec(5) + offset, c.leader_flag ? 1 : 0);
            }
            const auto diff = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(run(routine), c.result) << routine;
            test_support::GuestWrites w;
            if (c.stored != kKept) w.u32(word, c.stored);
            EXPECT_TRUE(diff.wrote(w)) << routine;
        }
    }
}

TEST_F(LanResultsTest, SettingsArePublishedAdoptedAndCompared) {
    group(2, 1);
    f.put32(0x7C24C0, 0x0104);
    f.put32(0x7C24BC, 3);
    answers[kStatsOne] = 0x1FF;
    f.put32(0x7D6748, 6);
    f.put32(0x7D6734, 7);
    f.put32(0x7D6738, 8);
    // Player 0 holds other settings; the local player is 1.
    f.write(rec(0) + 0x4F, {9, 16, 17, 18, 19, 20});
    f.put32(kLanMode, 1);
    // The self record's neighbours of the six bytes it takes.
    f.put8(rec(1) + 0x4E, 0xA5);
    f.put8(rec(1) + 0x55, 0xA5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x458D10), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(rec(1) + 0x4F, {0xFF, 6, 3, 4, 7, 8})))
        << "no setting word changed";
    // LAN mode 2 adopts player 0's settings into the words, the self record
    // keeps what it published.
    f.put32(kLanMode, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x458D10);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x7D672C, 18)
                               .u32(0x7D6748, 16)
                               .u32(0x7D674C, 17)
                               .u32(0x7D6734, 19)
                               .u32(0x7D6738, 20)));
    // Agreement over what the words hold now: every byte but +0x4F.
    f.put32(0x7C24C0, 18);
    f.put32(0x7C24BC, 17);
    f.put32(kLanMode, 1);
    f.put8(rec(0) + 0x4F, 0x55);
    EXPECT_EQ(run(0x458D10), 1u);
    group(0, 0);
    EXPECT_EQ(run(0x458D10), 1u) << "no players";
}

// ---- Entry accessors and the leader's choices -----------------------------------------------

TEST_F(LanResultsTest, LeaderChoices) {
    f.put32(kLeaderRecord, rec(4));
    f.put8(rec(4) + 0x5E + 2, 0xFF);
    f.put8(rec(4) + 0x5E + 3, 0x0E);  // low 2, high 3
    f.put8(rec(4) + 0x6C + 0x101, 0xA5);
    for (const std::uint32_t r : {0x455B80u, 0x455BA0u, 0x455BD0u}) EXPECT_EQ(run(r, {2}), 0u) << "no LAN session";
    f.put32(kLanMode, 1);
    EXPECT_EQ(run(0x455B80, {2}), 3u);
    EXPECT_EQ(run(0x455BA0, {2}), 7u);
    EXPECT_EQ(run(0x455B80, {3}), 2u);
    EXPECT_EQ(run(0x455BA0, {3}), 3u);
    EXPECT_EQ(f.run(0x455B80, 0, {3}).ecx, rec(4));
    EXPECT_EQ(run(0x455BD0, {0x101}), 0x1A5u) << "the upper bits those of the index";
}

TEST_F(LanResultsTest, OwnStatusWord) {
    f.put8(kOwnIndex, 2);
    const struct {
        std::uint32_t word, stamp, result, first2, stored;
    } rows[] = {
        {0x8, 100, 100, 1, 0x8},              // group 1
        {0x8, 101, 1, 1, 0x8},                // the same group: unchanged, g answered
        {0x2, 102, 0, 1, 0x8},                // an earlier group never replaces
        {0x8000000, 50, 50, 13, 0x8000000},   // group 13, the stamp not compared
        {0xA0000000, 60, 60, 14, 0xA0000000}, // only groups 14 and 15: none
        {0, 70, 14, 14, 0xA0000000},
    };
    std::uint32_t first2 = 0;
    for (const auto& r : rows) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(run(0x456820, {r.word, r.stamp}, kTable), r.result) << r.word;
        EXPECT_EQ(removed, 8u);
        // Replaced: the first group, the word and its stamp; else nothing.
        test_support::GuestWrites w;
        if (r.first2 != first2) w.u32(entry(2) + 52, r.first2).u32(entry(2) + 48, r.stored).u32(entry(2) + 44, r.stamp);
        EXPECT_TRUE(diff.wrote(w)) << r.word;
        first2 = r.first2;
    }
}

TEST_F(LanResultsTest, EntryFields) {
    race({{1, 3}, {2, 4}, {3, 3}, {4, 3}});
    f.put32(kClock, 10);
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(entry(i) + 84, 10);
    f.put32(entry(0) + 80, 1);
    f.put32(entry(2) + 80, 5);
    f.put32(session_player(2) + 8, 2);  // framed but not connected
    f.put32(entry(3) + 80, 0);           // connected, no frame word
    EXPECT_EQ(run(0x456A60, {}, kTable), 1u);
    EXPECT_EQ(run(0x4579D0), 1u);
    f.put32(kTable, 0);
    f.calls.clear();
    EXPECT_EQ(run(0x4579D0), 0u);
    EXPECT_TRUE(f.calls.empty());
    f.put32(kTable, 4);

    f.put32(entry(3) + 60, 0xCAFE);
    EXPECT_EQ(run(0x456D90, {3}), 0xCAFEu);
    for (const std::uint32_t goal : {0u, 0x80000000u, 7u}) {
        f.put32(entry(2) + 56, goal);
        const auto r = f.run(0x456DA0, 0, {2});
        EXPECT_EQ(r.eax, goal != 0 ? 1u : 0u);
        EXPECT_EQ(r.ecx, r.eax);
        EXPECT_EQ(r.edx, goal);
    }
    f.put8(entry(3) + 96, 0x5C);
    f.put8(entry(3) + 9, 0x11);
    EXPECT_EQ(run(0x456E20, {3}), (108u * 3 & 0xFFFFFF00u) | 0x5C);
    EXPECT_EQ(run(0x4579E0, {3}), (108u * 3 & 0xFFFFFF00u) | 0x11);
    for (const auto& [b, want] : {std::pair{0, 1u}, std::pair{5, 5u}, std::pair{8, 8u}, std::pair{200, 8u}}) {
        f.put8(entry(1) + 10, static_cast<std::uint8_t>(b));
        EXPECT_EQ(run(0x4579F0, {1}), want) << b;
    }
    EXPECT_EQ(run(0x457A20, {5}), 0x7DE427u + 108 * 5);
    f.put32(entry(6) + 28, fbits(-2.75f));
    const auto v = f.run(0x457A30, 0, {6});
    EXPECT_EQ(v.st0, -2.75);
    EXPECT_EQ(v.eax, 108u * 6);
    EXPECT_EQ(v.fpu_top, 7u) << "one value pushed";
    EXPECT_EQ(run(0x457A40, {7, 0x1234}), 108u * 7);
    EXPECT_EQ(f.u32(entry(7) + 32), 0x1234u);
}

// ---- Race message display ----------------------------------------------------------------------

TEST_F(LanResultsTest, MessageFadeAndLines) {
    f.put32(0x63E0BC, 600);
    f.put32(0x63E0C0, 440);
    f.put32(kList + 404, 0);
    f.calls.clear();
    EXPECT_EQ(run(0x456540), 0u);
    EXPECT_TRUE(f.calls.empty()) << "nothing pending: nothing drawn";
    const struct {
        std::uint32_t timer, alpha;
    } fades[] = {{240, 0}, {225, 127}, {211, 246}, {210, 255}, {31, 255}, {30, 255}, {1, 8}};
    f.put32(kList + 404, 3);
    f.put32(kList + 384, 2);
    f.put32(kList + 24 * 2, 77);  // text id
    f.put32(kList + 396, 60);
    f.put32(kList + 400, 68);  // W = 128: one line
    for (const auto& c : fades) {
        f.calls.clear();
        f.put32(kList + 392, c.timer);
        ticks = 0;
        run(0x456540);
        const auto colours = f.calls_to(kColour);
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours[0].args[0], c.alpha << 24) << c.timer;
        EXPECT_EQ(colours[1].args[0], c.alpha << 24 | 0xFFFFFF) << c.timer;
    }
    // One line twice: shadow then text, right-aligned on x 600.
    const auto cursors = f.calls_to(kCursor);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].args[0], 600u - 128 - 7);
    EXPECT_EQ(cursors[0].args[1], 440u - 17);
    EXPECT_EQ(cursors[1].args[0], 600u - 128 - 8);
    const auto prints = f.calls_to(kLinePrint);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].args[0], 0x5A91B0u);
    EXPECT_EQ(prints[0].args[1], kList + 48 + 4);
    EXPECT_EQ(prints[0].args[2], 0x9000u + 77);
    EXPECT_EQ(f.calls_to(kFont)[0].args[0], 9u);
    EXPECT_EQ(f.calls_to(kAttribute)[0].args[0], 0x101u);
    // W = 129: two lines, each twice.
    f.put32(kList + 400, 69);
    f.calls.clear();
    ticks = 1;
    f.put32(kList + 392, 100);
    EXPECT_EQ(run(0x456540), 99u);
    EXPECT_EQ(f.calls_to(kLinePrint).size(), 4u);
    EXPECT_EQ(f.calls_to(kLinePrint)[0].args[0], 0x626468u);
    EXPECT_EQ(f.calls_to(kCursor)[0].args[0], 600u - 60 + 1);
    EXPECT_EQ(f.calls_to(kCursor)[1].args[1], 440u - 17);
    EXPECT_EQ(f.calls_to(kCursor)[2].args[1], 440u - 36);
}

TEST_F(LanResultsTest, MessageEndsAndTheNextStarts) {
    f.put32(kList + 404, 2);
    f.put32(kList + 384, 15);
    f.put32(kList + 392, 1);
    ticks = 2;
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4562C0, kList, {600, 440});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, 1u) << "the new pending count";
    EXPECT_EQ(r.ecx, 0u) << "the new shown index";
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kList + 384, 0).u32(kList + 392, 240).u32(kList + 404, 1)));
    f.put32(kList + 392, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4562C0, kList, {600, 440}).eax, 0u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kList + 384, 1).u32(kList + 392, 240).u32(kList + 404, 0)));
    f.put32(kList + 392, 7);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4562C0, kList, {600, 440}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "nothing pending: the timer kept";
}

// The shown message ends when its time is up to the tick: one tick left
// keeps it shown and answers that tick, none left moves the ring on.
TEST_F(LanResultsTest, AMessageEndsOnTheTickItsTimeRunsOut) {
    struct Case {
        std::uint32_t timer;
        bool ends;
    };
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.timer);
        f.put32(kList + 404, 2);
        f.put32(kList + 384, 15);
        f.put32(kList + 392, c.timer);
        f.put32(kList + 388, 9);  // the write index, beside the shown one
        ticks = 2;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4562C0, kList, {600, 440});
        EXPECT_EQ(r.eax, 1u) << (c.ends ? "the new pending count" : "the tick left");
        test_support::GuestWrites w;
        if (c.ends)
            w.u32(kList + 384, 0).u32(kList + 392, 240).u32(kList + 404, 1);
        else
            w.u32(kList + 392, 1);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- Library elements --------------------------------------------------------------------------

TEST_F(LanResultsTest, ElementCopies) {
    // The copies keep a frame on the exception chain while they run.
    constexpr std::uint32_t kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
    f.module.tib = kTib;
    f.block(kTib, 64);
    f.put32(kTib, kEndOfChain);
    const std::uint32_t kEmpty = 0x7DD1C0, kSrc = 0x7DD180, kDst = 0x7DD1A0;
    f.put32(kEmpty - 12, 5);  // the shared empty string's count
    f.put32(kSrc, kEmpty);
    f.put32(kSrc + 4, kEmpty);
    f.write(kDst, std::vector<std::uint8_t>(8, 0xEE));
    f.calls.clear();
    EXPECT_EQ(run(0x458710, {kDst, kSrc, 0}), kDst);
    EXPECT_EQ(removed, 12u);
    EXPECT_EQ(f.u32(kDst), 0xEEEEEEEEu) << "n = 0 constructs nothing";
    run(0x458710, {kDst, kSrc, 2});
    EXPECT_EQ(f.u32(kDst), kEmpty);
    EXPECT_EQ(f.u32(kDst + 4), kEmpty);
    EXPECT_EQ(f.u32(kEmpty - 12), 7u) << "the empty string is counted too";
    EXPECT_EQ(f.run(0x458650, 0, {kDst, kSrc}).removed, 8u);
    EXPECT_EQ(f.u32(kEmpty - 12), 8u);
    run(0x458650, {0, kSrc});
    EXPECT_EQ(f.u32(kEmpty - 12), 8u) << "a null destination";
    EXPECT_EQ(f.run(0x523CF0, kDst, {kSrc}).removed, 4u);
    EXPECT_EQ(f.u32(kEmpty - 12), 9u);
    // Addresses: made invalid first, then the source's word; the address
    // object's constructor runs in the set, so nothing leaves for it.
    f.put32(kSrc, 0x0A000002);
    f.put32(kSrc + 4, 0x0A000003);
    run(0x458790, {kDst, kSrc, 2});
    EXPECT_EQ(removed, 12u);
    EXPECT_EQ(f.read(kDst, 8), f.read(kSrc, 8));
    EXPECT_TRUE(f.calls_to(kAddressInit).empty());
    EXPECT_EQ(run(0x4586A0, {kDst, kSrc + 4}), kDst);
    EXPECT_EQ(f.u32(kDst), 0x0A000003u);
    EXPECT_EQ(f.u32(kTib), kEndOfChain) << "the copies' frames unlinked after them";
    // The client deleted once.
    f.block(0x85DE80, 0x80);
    // The client's deleting destructor removes its flag: a stand-in at an
    // address the pops table gives 4 bytes.
    const std::uint32_t client = 0x7DD1E0, deleter = 0x441200;
    f.put32(client, 0x7DD1F0);
    f.put32(0x7DD1F0, deleter);
    f.stand_in(deleter, 4);
    f.put32(0x85DED0, client);
    run(0x4586F0);
    run(0x4586F0);
    ASSERT_EQ(f.calls_to(deleter).size(), 1u);
    EXPECT_EQ(f.calls_to(deleter)[0].ecx, client);
    EXPECT_EQ(f.calls_to(deleter)[0].args[0], 1u);
    EXPECT_EQ(f.u32(0x85DED0), 0u);
}

// ---- LAN ratings ------------------------------------------------------------------------------

class LanRatingsTest : public LanResultsTest {
protected:
    void SetUp() override {
        LanResultsTest::SetUp();
        // Grades every 100 points, tiers below 1000 and 2000, factors 32, 24, 16, scale 1/400, base 10.
        std::vector<std::uint32_t> image;
        for (std::uint32_t g = 0; g < 24; ++g) image.push_back(fbits(100.0f * static_cast<float>(g + 1)));
        image.resize((0x5CEDF8 - 0x5CED30) / 4, 0);
        image[(0x5CEDE0 - 0x5CED30) / 4] = fbits(1.0f / 400.0f);
        const std::uint64_t ten = std::bit_cast<std::uint64_t>(10.0);
        image[(0x5CEDE8 - 0x5CED30) / 4] = static_cast<std::uint32_t>(ten);
        image[(0x5CEDEC - 0x5CED30) / 4] = static_cast<std::uint32_t>(ten >> 32);
        image[(0x5CEDF0 - 0x5CED30) / 4] = fbits(2000.0f);
        image[(0x5CEDF4 - 0x5CED30) / 4] = fbits(1000.0f);
        f.image32(0x5CED30, image);
        f.image32(0x5B0424, {fbits(32.0f)});
        f.image32(0x5B4440, {fbits(24.0f)});
        f.image32(0x5B018C, {fbits(16.0f)});
        f.block(0x836700, 0x100);
        f.block(0x84BD00, 0x10);
        f.block(0x67EE00, 0x100);
        f.block(0x0C600000, 0x1000);
        f.heap_next = 0x0C600000;
        f.heap_end = 0x0C601000;
        for (const std::uint32_t a : {0x580253u, 0x580C33u})
            f.stand_in(a, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        for (const std::uint32_t a : {0x580C38u, 0x580BC2u, 0x4EF260u}) f.stand_in(a, 0);
        f.stand_in(0x456D70, 0, [this](TranslatedFixture&, const PcRaceCall&) { return all_done; });
        f.stand_in(0x456D60, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return 0xABCDEF00u | static_cast<std::uint32_t>(places.size());
        });
        f.stand_in(0x45A0B0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return 0x7700u | places[c.args[0]]; });
        f.put32(kCarSlots, kCarWorks);
        f.put32(0x7DE418, 8);
        f.module.tib = kTib0;
        f.block(kTib0, 64);
        f.put32(kTib0, kTib0Value);
    }
    // Participants' ratings before the race (the player's own from its record).
    void ratings(const std::vector<float>& before, std::uint32_t me, float own) {
        f.put8(kCarWorks + 16, static_cast<std::uint8_t>(me));
        for (std::uint32_t i = 0; i < before.size(); ++i) f.put32(entry(i) + 28, fbits(before[i]));
        putf(0x7C24F0, own);
        f.put32(0x7C24F4, 3);
    }
    std::uint32_t all_done = 1;
    std::vector<std::uint32_t> places;
};

TEST_F(LanRatingsTest, WinnerAndLoserOfEqualRatings) {
    places = {0, 1};
    ratings({1500.0f, 1500.0f}, 0, 1500.0f);
    EXPECT_EQ(run(0x498410), 1u);
    EXPECT_EQ(fl(entry(0) + 32), 1512.0f) << "K 24 times +0.5";
    EXPECT_EQ(fl(entry(1) + 32), 1488.0f);
    EXPECT_EQ(fl(0x7C24F0), 1512.0f);
    EXPECT_EQ(f.u32(0x7C24F4), 4u);
    EXPECT_EQ(f.u32(0x7C24F8), 15u);
    EXPECT_EQ(fl(0x84BD00), 12.0f);
    EXPECT_EQ(f.u32(0x83670C), 1u);
    EXPECT_EQ(f.u8(0x7C27D4), 2u);
    // The temporary records were built by the record constructor, one each.
    EXPECT_EQ(f.calls_to(0x4EF260).size(), 2u);
    EXPECT_EQ(f.calls_to(0x580C38).size(), 1u);
    EXPECT_EQ(f.calls_to(0x580BC2).size(), 2u) << "the work array and the entry list";
    EXPECT_EQ(f.u32(kTib0), kTib0Value) << "the exception chain put back";
}

TEST_F(LanRatingsTest, DrawsTiersAndTheExpectedScore) {
    // A draw leaves equal ratings alone.
    places = {1, 1};
    ratings({800.0f, 800.0f}, 1, 800.0f);
    run(0x498410);
    EXPECT_EQ(fl(entry(0) + 32), 800.0f);
    EXPECT_EQ(fl(0x7C24F0), 800.0f);
    // 400 points apart: the expected score of the lower is 1/11 in single
    // precision, each step rounded; K by each one's tier (32 below 1000, 16
    // from 2000).
    places = {0, 1};
    ratings({900.0f, 2100.0f}, 0, 900.0f);
    run(0x498410);
    auto expected = [](double y) {
        bool domain = false;
        const double p = driving::x87_pow_5826d0(10.0, y, domain);
        return 1.0f / static_cast<float>(p + 1.0);
    };
    EXPECT_EQ(fl(entry(0) + 32), 900.0f + 32.0f * (1.0f - expected(3.0)));
    EXPECT_EQ(fl(entry(1) + 32), 2100.0f + 16.0f * (0.0f - expected(-3.0)));
    EXPECT_GT(fl(entry(0) + 32), 931.9f);
}

TEST_F(LanRatingsTest, OneParticipantAndAPlayerNumberPastTheCount) {
    places = {0};
    ratings({1234.0f}, 0, 1200.0f);
    run(0x498410);
    EXPECT_EQ(f.u32(0x7C24F4), 3u) << "no opponents";
    EXPECT_EQ(fl(0x84BD00), 1200.0f - 1234.0f);
    EXPECT_EQ(f.u32(0x7C24F8), 12u);
    // The player's number not below the count: only the step marked done.
    places = {0, 1};
    ratings({1500.0f, 1500.0f}, 2, 1500.0f);
    f.put32(0x83670C, 0);
    f.put32(entry(0) + 32, 0xEEEEEEEE);
    f.calls.clear();
    EXPECT_EQ(run(0x498410), 1u);
    EXPECT_EQ(f.u32(0x83670C), 1u);
    EXPECT_EQ(fl(0x7C24F0), 1500.0f);
    EXPECT_TRUE(f.calls_to(0x580253).empty());
    EXPECT_EQ(f.u32(entry(0) + 32), 0xEEEEEEEEu);
    // Not every participant done: nothing, eax 0.
    all_done = 0;
    f.put32(0x83670C, 0);
    EXPECT_EQ(run(0x498410), 0u);
    EXPECT_EQ(f.u32(0x83670C), 0u);
}

// The count is a peer's byte, and the CommRace block holds 75 records:
// past them the ratings would be read from and written to the words that
// follow the block. 76 participants rate as the 75 the block holds.
TEST_F(LanRatingsTest, AParticipantCountPastTheBlockRatesTheRecordsItHolds) {
    f.block(0x7DE800, 0x800);
    f.block(0x0C601000, 0x3000);
    f.heap_end = 0x0C604000;
    std::vector<float> before;
    for (std::uint32_t i = 0; i < 76; ++i) before.push_back(1000.0f + 10.0f * static_cast<float>(i));
    const auto rate = [&](std::uint32_t count) {
        places.clear();
        for (std::uint32_t i = 0; i < count; ++i) places.push_back(i % 9);
        ratings(std::vector<float>(before.begin(), before.begin() + count), 3, 1030.0f);
        f.put32(entry(75) + 28, 0xEEEEEEEE);
        f.put32(entry(75) + 32, 0xEEEEEEEE);
        f.heap_next = 0x0C600000;
        EXPECT_EQ(run(0x498410), 1u);
        std::vector<std::uint32_t> after{f.u32(0x7C24F0), f.u32(0x84BD00)};
        for (std::uint32_t i = 0; i < 75; ++i) after.push_back(f.u32(entry(i) + 32));
        return after;
    };
    const std::vector<std::uint32_t> peer = rate(76);
    EXPECT_EQ(f.u32(entry(75) + 28), 0xEEEEEEEEu);
    EXPECT_EQ(f.u32(entry(75) + 32), 0xEEEEEEEEu) << "nothing written past the block";
    EXPECT_EQ(peer, rate(75));
}

// The ratings after a LAN race through the race end's body and the bulk
// set's, one table over the same memory and answers. Equal ratings, draws,
// a player number past the count, one participant (whose kept rating both
// grade again, a negative one stored as 0) and ratings apart (each step of
// the expected score rounded to single on both) agree to the bit. A rating
// before the race that is not a number or infinite, a peer's word, counts as
// 0 on both, whichever participant's entry holds it: no stored rating and no
// change is left a NaN.
TEST_F(LanRatingsTest, RaceEndAndBulkBodiesRateAlike) {
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceContext race{f.memory, stack, [this](const platform::PcRaceCall& c) -> std::uint32_t {
                           if (c.address == 0x456D70) return all_done;
                           if (c.address == 0x456D60) return 0xABCDEF00u | static_cast<std::uint32_t>(places.size());
                           if (c.address == 0x45A0B0) return 0x7700u | places[c.args[0]];
                           return 0;
                       }};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<std::uint32_t> places;
        std::vector<float> before;
        std::uint32_t me;
        float own;
    } rows[] = {
        {"equal ratings, a winner", {0, 1}, {1500.0f, 1500.0f}, 0, 1500.0f},
        {"a draw", {1, 1}, {800.0f, 800.0f}, 1, 800.0f},
        {"one participant", {0}, {1234.0f}, 0, 1200.0f},
        {"one participant, a negative kept rating", {0}, {10.0f}, 0, -50.0f},
        {"the player's number past the count", {0, 1}, {1500.0f, 1500.0f}, 2, 1500.0f},
        {"four equals", {3, 0, 2, 1}, {1000.0f, 1000.0f, 1000.0f, 1000.0f}, 2, 1000.0f},
        {"ratings apart", {0, 1}, {900.0f, 2100.0f}, 0, 900.0f},
        {"ratings apart, three", {2, 0, 1}, {1733.0f, 950.5f, 2410.25f}, 1, 950.5f},
        // Each step of the expected score rounded to single sets these apart
        // in the last bit from terms taken in double and rounded once.
        {"ratings apart in the last bit, two", {1, 0}, {1450.5f, 1888.75f}, 1, 1888.75f},
        {"ratings apart in the last bit, four", {1, 0, 3, 2}, {1908.25f, 1977.75f, 1560.25f, 1053.0f}, 1,
         1977.75f},
        // And these by the product's rounding alone.
        {"ratings apart by the product's rounding", {1, 0}, {1100.5f, 1230.75f}, 0, 1100.5f},
        {"a NaN peer rating", {0, 1}, {1500.0f, nan}, 0, 1500.0f},
        {"a NaN peer rating, the peer ahead", {1, 0}, {1325.5f, -nan}, 0, 1325.5f},
        {"an infinite peer rating", {0, 1}, {1500.0f, inf}, 0, 1500.0f},
        {"a peer rating of minus infinity among three", {2, 0, 1}, {1733.0f, -inf, 2410.25f}, 2, 2410.25f},
        {"a NaN in the player's own entry", {0, 1}, {nan, 1400.0f}, 0, 1512.75f},
        {"a NaN in a lone player's own entry", {0}, {nan}, 0, 987.5f},
    };
    auto snapshot = [this] {
        std::vector<std::uint32_t> v;
        for (std::uint32_t a = 0x7DE418; a < 0x7DE418 + 888; a += 4) v.push_back(f.u32(a));
        for (std::uint32_t a = 0x7C24F0; a < 0x7C2800; a += 4) v.push_back(f.u32(a));
        v.push_back(f.u32(0x83670C));
        v.push_back(f.u32(0x84BD00));
        return v;
    };
    auto restore = [this](const std::vector<std::uint32_t>& v) {
        std::size_t i = 0;
        for (std::uint32_t a = 0x7DE418; a < 0x7DE418 + 888; a += 4) f.put32(a, v[i++]);
        for (std::uint32_t a = 0x7C24F0; a < 0x7C2800; a += 4) f.put32(a, v[i++]);
        f.put32(0x83670C, v[i++]);
        f.put32(0x84BD00, v[i++]);
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        places = r.places;
        ratings(r.before, r.me, r.own);
        f.put32(0x7C24F8, 99);
        f.put32(0x83670C, 0);
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(entry(i) + 32, 0xEEEEEEEE);
        const auto start = snapshot();
        platform::lan_ratings_498410(race);
        const auto native = snapshot();
        restore(start);
        EXPECT_EQ(run(0x498410), 1u);
        const auto translated = snapshot();
        const std::uint32_t n = static_cast<std::uint32_t>(r.places.size());
        EXPECT_EQ(translated, native);
        EXPECT_FALSE(std::isnan(fl(0x7C24F0))) << "the player's rating";
        EXPECT_FALSE(std::isnan(fl(0x84BD00))) << "the player's change";
        for (std::uint32_t i = 0; i < n; ++i) EXPECT_FALSE(std::isnan(fl(entry(i) + 32))) << "participant " << i;
    }
}

TEST_F(LanRatingsTest, SetAndGradeStepPowerAndArrayConstructor) {
    const struct {
        float x, stored;
        std::uint32_t grade, record;
    } rows[] = {{50.0f, 50.0f, 0, 0}, {-3.0f, 0.0f, 0, 0}, {2399.0f, 2399.0f, 23, 23}, {2400.0f, 2400.0f, 24, 0xFFFFFFFF}};
    for (const auto& r : rows) {
        EXPECT_EQ(run(0x4EF1E0, {fbits(r.x)}, 0x7C2500), r.grade) << r.x;
        EXPECT_EQ(removed, 4u);
        EXPECT_EQ(fl(0x7C2500), r.stored);
        EXPECT_EQ(f.u32(0x7C2508), r.record);
    }
    run(0x4EF410, {fbits(-7.5f)});
    EXPECT_EQ(fl(0x84BD00), -7.5f);
    run(0x498400);
    EXPECT_EQ(f.u32(0x67EE3C), 1u);
    // ST(1) to the power ST(0), one register popped.
    f.fpu = {10.0, 2.0};
    const auto p = f.run(0x5826D0, 0, {});
    EXPECT_EQ(p.st0, 100.0);
    EXPECT_EQ(p.fpu_top, 7u);
    f.fpu.clear();
    // The constructor run over each element in turn.
    f.calls.clear();
    EXPECT_EQ(f.run(0x4035C0, 0, {0x0C600100, 12, 3, 0x4EF260}).removed, 16u);
    std::vector<std::uint32_t> each;
    for (const PcRaceCall& c : f.calls_to(0x4EF260)) each.push_back(c.ecx);
    EXPECT_EQ(each, (std::vector<std::uint32_t>{0x0C600100, 0x0C60010C, 0x0C600118}));
}

// The set-and-grade step and the power, each through the race end's body and
// the bulk body over one record: both store the rating the game's arithmetic
// makes (x plus its band factor times 0, so a negative zero comes out +0 and
// a signalling NaN quietened), and both take a power whose scale lies far
// past the exponent's range to infinity or zero.
TEST_F(LanRatingsTest, SetAndGradeStepAndPowerAsTheRaceEndsBodies) {
    const struct {
        std::uint32_t x, stored, record;
    } rows[] = {
        {fbits(50.0f), fbits(50.0f), 0},
        {fbits(-3.0f), fbits(0.0f), 0},
        {fbits(2400.0f), fbits(2400.0f), 0xFFFFFFFF},
        {0x80000000, 0x00000000, 0},           // -0.0
        {0xFFBBFFFF, 0xFFFBFFFF, 0xFFFFFFFF},  // a signalling NaN
    };
    const platform::LanRating rating(f.memory);
    for (const auto& r : rows) {
        float stored = 1.0f;
        unsigned grade = 7;
        rating.set_4ef1e0(&stored, &grade, std::bit_cast<float>(r.x));
        EXPECT_EQ(fbits(stored), r.stored) << std::hex << r.x;
        EXPECT_EQ(grade, r.record) << std::hex << r.x;
        run(0x4EF1E0, {r.x}, 0x7C2500);
        EXPECT_EQ(f.u32(0x7C2500), r.stored) << std::hex << r.x;
        EXPECT_EQ(f.u32(0x7C2508), r.record) << std::hex << r.x;
    }
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double base, exponent, power;
    } powers[] = {{10.0, 2.0, 100.0}, {2.0, 1e300, inf}, {0.5, 1e300, 0.0}, {2.0, -1e300, 0.0}, {3.0, 5e9, inf}};
    for (const auto& p : powers) {
        bool domain = true;
        EXPECT_EQ(driving::x87_pow_5826d0(p.base, p.exponent, domain), p.power) << p.base << " " << p.exponent;
        EXPECT_FALSE(domain);
        f.fpu = {p.base, p.exponent};
        EXPECT_EQ(f.run(0x5826D0, 0, {}).st0, p.power) << p.base << " " << p.exponent;
    }
    f.fpu.clear();
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
