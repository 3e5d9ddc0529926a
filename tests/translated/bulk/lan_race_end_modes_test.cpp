// The bulk set's LAN race end modes 21 and 22: the race frozen with its
// event slots suspended, the finish counted once in the LAN results, the
// wait for the goal or the timer, and the finish reported each frame in LAN
// play, over the LAN fixture.
#include <array>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "lan_race_fixture.h"
#include "support/guest_ranges.h"
#include "race_end/race_end_routines.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lanrace;

constexpr std::uint32_t kFrontend = 0x4035F0, kCloseOverlays = 0x443EA0, kStopSounds = 0x427630, kSetTimer = 0x43F900,
                        kTimerDone = 0x43FA90, kSuspend = 0x440A10, kResetAttract = 0x45AEF0,
                        kReleaseSprites = 0x428600, kRequestMode = 0x43F8C0, kModeState = 0x43F980,
                        kRequestModeClear = 0x43F990, kParticipants = 0x456D60, kGoalMet = 0x456D70,
                        kLeastStamp = 0x456D40, kLocal = 0x455AD0, kPlayerTest = 0x45A0B0, kEntryCount = 0x456E10,
                        kFrameCount = 0x4505D0;
constexpr std::uint32_t kCounted = 0x836CE1, kResults = 0x7C24E4, kCarWork = 0x0C500000;

class LanRaceEndTest : public LanRaceStateTest {
protected:
    void SetUp() override {
        LanRaceStateTest::SetUp();
        f.block(0x799D00, 0x100);
        f.block(kCarWork, 0x1000);
        f.block(0x836C00, 0x100);
        f.block(0x7C2400, 0x400);
        f.block(0x780200, 0x100);
        f.put32(0x799D18, kCarWork);
        for (const std::uint32_t a : {kFrontend, kCloseOverlays, kStopSounds, kSetTimer, kTimerDone, kSuspend,
                                      kResetAttract, kReleaseSprites, kRequestMode, kModeState, kRequestModeClear,
                                      kParticipants, kGoalMet, kLeastStamp, kLocal, kPlayerTest, kEntryCount, kFrameCount})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        answers[kFrontend] = 0xF0F0;
        answers[kEntryCount] = 2;
        answers[kParticipants] = 0x102;
        f.put32(kTable, 0);  // no entries to send the finish to
        // The counted flag's neighbours patterned: a flag stored wide shows.
        f.write(kCounted - 1, {0xA5, 0, 0xA5, 0xA5, 0xA5});
    }
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> v;
        for (const auto& c : f.calls) v.push_back(c.address);
        return v;
    }
    // Runs a routine of the set (no arguments, pops none) and holds it to
    // the whole guest difference `writes`.
    ::testing::AssertionResult ran(std::uint32_t x86, const test_support::GuestWrites& writes) {
        const auto whole = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(x86, 0, {}).removed, 0u);
        return whole.wrote(writes);
    }
    std::map<std::uint32_t, std::uint32_t> answers;
};

TEST_F(LanRaceEndTest, EnterFreezesTheRace) {
    for (const std::uint32_t enter : {0x49A2E0u, 0x49A370u}) {
        for (const std::uint32_t flags : {0xFFFFFFFFu, 0u}) {
            f.put32(kCarWork + 4, flags);
            f.put8(kCounted, 7);
            f.calls.clear();
            // Mode 21's entry clears the counted flag; mode 22's writes nothing.
            EXPECT_TRUE(ran(enter, enter == 0x49A2E0 ? test_support::GuestWrites().u8(kCounted, 0) : test_support::GuestWrites()))
                << std::hex << enter << " " << flags;
            std::vector<std::vector<std::uint32_t>> suspended;
            for (const auto& c : f.calls_to(kSuspend)) suspended.push_back({c.args[0], c.args[1]});
            std::vector<std::vector<std::uint32_t>> want = {{8, 24}, {390, 1}, {391, 1}, {32, 250}, {282, 26}};
            if (flags != 0) want.push_back({362, 21});
            EXPECT_EQ(suspended, want) << std::hex << enter << " " << flags;
            EXPECT_EQ(f.calls_to(kCloseOverlays).at(0).ecx, 0xF0F0u);
            EXPECT_EQ(f.calls_to(kSetTimer).at(0).args[0], 660u);
            EXPECT_EQ(order().front(), kFrontend);
            EXPECT_EQ(order().back(), kResetAttract);
        }
    }
}

TEST_F(LanRaceEndTest, ModeTwentyOneCountsTheFinishOnce) {
    f.put32(0x780258, 4);
    f.put8(kOwnIndex, 1);
    f.memory.putf(kResults, 2.0f);
    f.put8(kCounted, 0);
    // Goal not met, timer running: the wait line, the report in LAN play.
    f.calls.clear();
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites().u8(entry(1) + 88, 1))) << "the finish reported";
    EXPECT_EQ(f.calls_to(kPrintf).at(0).args[0], 0x5C2420u);
    // The goal met: counted once, the flag set.
    answers[kGoalMet] = 1;
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites().f32(kResults, 3.0f).u8(kCounted, 1)));
    f.calls.clear();
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(kPrintf).empty());
    // The timer out with the flag still 0: counted then, and mode 34.
    f.put8(kCounted, 0);
    answers[kGoalMet] = 0;
    answers[kTimerDone] = 1;
    f.calls.clear();
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites().f32(kResults, 4.0f)));
    EXPECT_EQ(f.calls_to(kRequestMode).at(0).args[0], 34u);
    // A player test that answers: the flag becomes 1 but nothing is counted; one entry counts nothing.
    answers[kTimerDone] = 0;
    answers[kGoalMet] = 1;
    answers[kPlayerTest] = 0x100 | 1;
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites().u8(kCounted, 1)));
    answers[kPlayerTest] = 0;
    answers[kEntryCount] = 1;
    f.put8(kCounted, 0);
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites().u8(kCounted, 1)));
    // One participant: no report.
    f.put8(entry(1) + 88, 0);
    answers[kParticipants] = 0x201;
    EXPECT_TRUE(ran(0x49D210, test_support::GuestWrites()));
}

TEST_F(LanRaceEndTest, ModeTwentyTwoWaitsForTheStampAndTheGoal) {
    f.put8(kOwnIndex, 0);
    for (const auto& [stamp, goal, mode34] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{{static_cast<std::uint32_t>(-661), 1, true},
                                                                     {static_cast<std::uint32_t>(-660), 1, false},
                                                                     {static_cast<std::uint32_t>(-661), 0, false}}) {
        answers[kLeastStamp] = stamp;
        answers[kGoalMet] = goal;
        f.calls.clear();
        EXPECT_TRUE(ran(0x49A400, test_support::GuestWrites()))
            << static_cast<std::int32_t>(stamp) << " " << goal << ": no report outside LAN play";
        EXPECT_EQ(f.calls_to(kRequestMode).size(), mode34 ? 1u : 0u) << static_cast<std::int32_t>(stamp) << " " << goal;
    }
    answers[kModeState] = 1;
    f.put32(0x780258, 4);
    f.calls.clear();
    EXPECT_TRUE(ran(0x49A400, test_support::GuestWrites().u8(entry(0) + 88, 1)));
    EXPECT_EQ(f.calls_to(kRequestModeClear).at(0).args[0], 29u);
}

// ---- The race end's own modes on the same bytes --------------------------------------------

// The race end's modes 21 and 22 against the bulk bodies: the same answers,
// the same calls in order (the finish report run through the bulk body for
// both, the race end asking for it by address), the same counted flag and
// results (the report's own calls by address: their stack words are where
// each caller left them). The wait line the bulk body prints is the game's debug trace,
// which the race end leaves out: the printer's calls are not compared.
class LanRaceEndTwinTest : public LanRaceEndTest {
protected:
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::vector<std::vector<std::uint32_t>> twin_calls;
    std::uint32_t answer(const PcRaceCall& c) {
        if (c.address == 0x457940) {
            const std::size_t from = f.calls.size();
            const std::uint32_t eax = f.run(0x457940, 0, {}).eax;
            for (std::size_t i = from; i < f.calls.size(); ++i)
                if (f.calls[i].address != kPrintf) twin_calls.push_back({f.calls[i].address, 0});
            return eax;
        }
        twin_calls.push_back(log_of(c));
        const auto it = answers.find(c.address);
        return it == answers.end() ? 0u : it->second;
    }
    // A call as both sides make it: the address, the screen in ecx where one is
    // passed, and the arguments the race end gives (the bridge's record holds
    // the stack words beyond them too).
    static std::vector<std::uint32_t> log_of(const PcRaceCall& c) {
        std::vector<std::uint32_t> v{c.address, c.address == kCloseOverlays ? c.ecx : 0u};
        v.insert(v.end(), c.args, c.args + std::min<std::uint32_t>(c.count, 12));
        return v;
    }
    static bool agree(const std::vector<std::uint32_t>& twin, const std::vector<std::uint32_t>& bulk) {
        return twin.size() <= bulk.size() && std::equal(twin.begin(), twin.end(), bulk.begin());
    }
    platform::PcRaceContext race{f.memory, stack, [this](const PcRaceCall& c) { return answer(c); }, nullptr};
    // Both from the same bytes: the entries, the counted flag and the results.
    template <class Twin>
    void same(std::uint32_t bulk, Twin twin, const char* row) {
        SCOPED_TRACE(row);
        const auto table = f.read(kTable, 4 + 108 * 8);
        const std::uint8_t counted = f.u8(kCounted);
        const float results = f.memory.f32(kResults);
        f.calls.clear();
        f.run(bulk, 0, {});
        std::vector<std::vector<std::uint32_t>> by_bulk;
        for (const auto& c : f.calls)
            if (c.address != kPrintf) by_bulk.push_back(log_of(c));
        const auto bulk_table = f.read(kTable, 4 + 108 * 8);
        const std::uint8_t bulk_counted = f.u8(kCounted);
        const float bulk_results = f.memory.f32(kResults);
        f.write(kTable, table);
        f.put8(kCounted, counted);
        f.memory.putf(kResults, results);
        f.calls.clear();
        twin_calls.clear();
        twin(race);
        ASSERT_EQ(twin_calls.size(), by_bulk.size());
        for (std::size_t i = 0; i < by_bulk.size(); ++i)
            EXPECT_TRUE(agree(twin_calls[i], by_bulk[i])) << "call " << i << " to " << std::hex << by_bulk[i][0];
        EXPECT_EQ(f.read(kTable, 4 + 108 * 8), bulk_table);
        EXPECT_EQ(f.u8(kCounted), bulk_counted);
        EXPECT_EQ(f.memory.f32(kResults), bulk_results);
    }
};

TEST_F(LanRaceEndTwinTest, ModesTwentyOneAndTwentyTwoMatchTheRaceEnd) {
    f.put8(kOwnIndex, 1);
    f.memory.putf(kResults, 2.0f);
    // The flags word is negative by its top bit alone, not by its low half's.
    for (const std::uint32_t flags : {0xFFFFFFFFu, 0u, 0x80000000u, 0x00008000u}) {
        f.put32(kCarWork + 4, flags);
        f.put8(kCounted, 7);
        same(0x49A2E0, platform::mode21_init_49a2e0, "enter 21");
        same(0x49A370, platform::mode22_init_49a370, "enter 22");
    }
    struct Row {
        const char* name;
        std::uint32_t variant, counted, goal, timer, player, entries, participants, stamp, mode_state;
    };
    for (const Row& c : std::vector<Row>{{"waiting in LAN play", 4, 0, 0, 0, 0, 2, 0x102, 0, 0},
                                         {"goal met", 4, 0, 1, 0, 0, 2, 0x102, 0, 0},
                                         {"counted already", 4, 1, 1, 0, 0, 2, 0x102, 0, 0},
                                         {"timer out uncounted", 4, 0, 0, 1, 0, 2, 0x102, 0, 0},
                                         {"timer out counted", 0, 1, 1, 1, 0, 2, 0x102, 0, 0},
                                         {"player test answers", 4, 0, 1, 0, 0x101, 2, 0x102, 0, 0},
                                         {"one entry", 4, 0, 1, 0, 0, 1, 0x102, 0, 0},
                                         {"one participant", 4, 0, 0, 0, 0, 2, 0x201, 0, 0},
                                         {"stamp -661 goal met", 0, 0, 1, 0, 0, 2, 0x102, static_cast<std::uint32_t>(-661), 0},
                                         {"stamp -660 goal met", 0, 0, 1, 0, 0, 2, 0x102, static_cast<std::uint32_t>(-660), 0},
                                         {"stamp -661 goal not met", 4, 0, 0, 0, 0, 2, 0x102, static_cast<std::uint32_t>(-661), 0},
                                         {"the exit asked", 4, 0, 0, 0, 0, 2, 0x102, 0, 1}}) {
        f.put32(0x780258, c.variant);
        answers[kGoalMet] = c.goal;
        answers[kTimerDone] = c.timer;
        answers[kPlayerTest] = c.player;
        answers[kEntryCount] = c.entries;
        answers[kParticipants] = c.participants;
        answers[kLeastStamp] = c.stamp;
        answers[kModeState] = c.mode_state;
        f.put8(kCounted, static_cast<std::uint8_t>(c.counted));
        f.put8(entry(1) + 88, 0);
        same(0x49D210, platform::mode21_control_49d210, c.name);
        f.put8(kCounted, static_cast<std::uint8_t>(c.counted));
        f.put8(entry(1) + 88, 0);
        same(0x49A400, platform::mode22_control_49a400, c.name);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
