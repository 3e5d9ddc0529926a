// The routines beside START: the arcade resource requests, the loading
// picture, the two-choice prompt mode; and the race start's timers: the
// start timer's accessors, the network-race flag, the restart set-up (the
// request manager's restart run within the set) and the continue mode.
#include <algorithm>
#include <bit>
#include <map>
#include <optional>

#include "race_event_fixture.h"
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kFlags = 0x8367C0, kPlayMode = 0x780258, kRaceKind = 0x78024C, kPictures = 0x499D74,
                        kPromptState = 0x8369A8, kCounter = 0x836918, kChoice = 0x8367EC, kTimer = 0x8367BC,
                        kLan = 0x8369C0, kStartState = 0x8367A8, kContinues = 0x8367B0, kPlayerCar = 0x799D18,
                        kTimeWord = 0x7C24C0;
constexpr std::uint32_t kArm = 0x448AD0, kFlagByte = 0x43F860, kSelector = 0x48B140, kPicture = 0x428460,
                        kSetTimer = 0x43F900, kReduceTimer = 0x43F920, kCountTimer = 0x43FA90, kSound = 0x424940,
                        kAnalog = 0x453720, kButtons = 0x4536C0, kConfirm = 0x4BFB20, kGameTime = 0x44FE30,
                        kRequestMode = 0x43F8C0, kModeState = 0x43F980, kRequestClear = 0x43F990,
                        kPauseClear = 0x4409C0, kControlFlag = 0x43F9C0, kReady = 0x55A930, kCourseMode = 0x44C090,
                        kVehicleReset = 0x49FA60, kEmpty = 0x49A650, kCourseMatrix = 0x44C0D0,
                        kCourseTable = 0x4EFB50, kMusicStop = 0x401050, kSoundStop = 0x401030, kMusicFade = 0x42E020,
                        kEventSetup = 0x440110, kScore = 0x4B99D0, kAddScore = 0x4B9770, kSide = 0x44DD60,
                        kExtended = 0x44DC70, kStageLevel = 0x44C940, kAdjust = 0x450600, kFlag0 = 0x44FE50,
                        kFlag1 = 0x450110, kFlag3 = 0x450140, kFlag2 = 0x44FEF0, kRaceOver = 0x450230,
                        kCamera = 0x4871A0, kRaceClose = 0x49A4F0;
// What the request manager's restart reaches outside the set.
constexpr std::uint32_t kStateWord = 0x43F940, kManagerTimer = 0x4AF500, kUiMake = 0x465160, kUiReset = 0x465250,
                        kCourseService = 0x44BF10, kReleaseResource = 0x448990, kUnload = 0x4278C0,
                        kArrayMake = 0x5816BD, kArrayUnmake = 0x58165D;
constexpr std::uint32_t kCar = 0x0C500000;

class RaceRestartTest : public RequestManagerTest {
protected:
    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(0x836700, 0x400);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x100);
        f.block(0x7C2400, 0x100);
        f.block(kCar, 0x1100);
        f.block(0x84D900, 0x80);
        f.image(kPictures, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0});
        f.image32(0x62806C, {std::bit_cast<std::uint32_t>(1.0f)});
        f.image32(0x62812C, {std::bit_cast<std::uint32_t>(0.001f)});
        f.image32(0x5B44EC, {0x8051, 0x8052, 0x8053, 0x8054});
        place_page();
        revt::place_vtables(f);
        f.put32(kPlayerCar, kCar);
        for (const std::uint32_t a :
             {kArm,          kFlagByte,     kSelector,  kPicture,    kSetTimer,   kReduceTimer,  kCountTimer,
              kSound,        kAnalog,       kButtons,   kConfirm,    kGameTime,   kRequestMode,  kModeState,
              kRequestClear, kPauseClear,   kControlFlag, kReady,    kCourseMode, kVehicleReset, kEmpty,
              kCourseMatrix, kCourseTable,  kMusicStop, kSoundStop,  kMusicFade,  kEventSetup,   kScore,
              kAddScore,     kSide,         kExtended,  kStageLevel, kAdjust,     kFlag0,        kFlag1,
              kFlag3,        kFlag2,        kRaceOver,  kCamera,     kRaceClose,  kStateWord,    kUiMake,
              kUiReset,      kCourseService, kReleaseResource, kUnload})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        f.stand_in(kSide, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return c.args[1] != 0 ? side1 : side0; });
        // This callee returns a floating-point value in ST0, so the 0.0 goes there and EAX is
        // handed back as it came.
        f.stand_in(kManagerTimer, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 0.0);
            return c.eax;
        });
        // The second argument is the stack space the callee removes: 20 bytes are five words for
        // the array constructor, 16 are four for its counterpart.
        f.stand_in(revt::kDestroy, 4);
        f.stand_in(kArrayMake, 20);
        f.stand_in(kArrayUnmake, 16);
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    // The first n arguments of the i-th call to a, counted from 0. A call that was not made gives
    // an empty vector, so the comparison fails instead of reading past the log.
    std::vector<std::uint32_t> args(std::uint32_t a, std::size_t i = 0, std::size_t n = 1) const {
        const auto calls = f.calls_to(a);
        if (i >= calls.size()) return {};
        return std::vector<std::uint32_t>(calls[i].args, calls[i].args + n);
    }
    std::size_t count(std::uint32_t a) const { return f.calls_to(a).size(); }
    // Runs a routine without arguments; the routines here all keep ECX.
    void run(std::uint32_t routine) {
        f.calls.clear();
        const auto r = f.run(routine, 0xC0C0, {});
        EXPECT_EQ(r.removed, 0u);
        last_ecx = r.ecx;
    }
    // The bytes after the prompt's byte-wide state and counter, so that a
    // store wider than either shows.
    void narrow_neighbours() {
        f.write(kPromptState + 1, {0xA5, 0xA5, 0xA5});
        f.write(kCounter + 1, {0xA5, 0xA5, 0xA5});
    }
    // One prompt frame from the given state, counter and choice; the
    // frame's whole difference is taken against `moved`.
    void prompt(std::uint8_t state, std::uint8_t counter, std::uint32_t choice) {
        f.put8(kPromptState, state);
        f.put8(kCounter, counter);
        f.put32(kChoice, choice);
        // The guard bytes must be in place before the snapshot, or the diff would count them as
        // stores of the frame.
        narrow_neighbours();
        from = {state, counter, choice};
        frame_diff.emplace(test_support::GuestDiff::writable(f.memory));
        run(0x499EB0);
    }
    // Whether the last frame wrote only the prompt's state, counter and
    // choice, to these values (each stated where it moved).
    ::testing::AssertionResult moved(std::uint8_t state, std::uint8_t counter, std::uint32_t choice) const {
        test_support::GuestWrites w;
        // A value is listed when it differs from the start of the frame. After prompt(0, 27, 0),
        // moved(0, 28, 0) lists the counter alone, so a change to the state or choice fails the
        // check.
        if (state != from.state) w.u8(kPromptState, state);
        if (counter != from.counter) w.u8(kCounter, counter);
        if (choice != from.choice) w.u32(kChoice, choice);
        return frame_diff->wrote(w);
    }
    struct Prompt {
        std::uint8_t state, counter;
        std::uint32_t choice;
    } from{};
    // Empty until the first prompt(); moved() dereferences it, so it must not be called before.
    std::optional<test_support::GuestDiff> frame_diff;
    // Read as signed, so 0xFFFE after counting below zero shows as -2.
    std::int16_t timer() const { return static_cast<std::int16_t>(f.u16(kTimer)); }

    std::map<std::uint32_t, std::uint32_t> answers;
    std::uint32_t side0 = 0, side1 = 0;
    std::uint32_t last_ecx = 0;
};

// ---- Arcade resource requests and the loading picture ------------------------

TEST_F(RaceRestartTest, ArcadeResourceRequestsAreMarkedOneByOne) {
    std::vector<std::uint32_t> flags_seen;
    f.stand_in(kArm, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        EXPECT_EQ(c.args[1], 8u);
        std::uint32_t set = 0;
        for (std::uint32_t i = 0; i < 10; ++i) set += fx.u8(kFlags + i);
        flags_seen.push_back(set);
        return 0u;
    });
    f.put8(kFlags + 10, 0x5A);
    run(0x499C00);
    std::vector<std::uint32_t> ids;
    for (const PcRaceCall& c : f.calls) ids.push_back(c.args[0]);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{135, 131, 136, 133, 130, 132, 137, 129, 134, 128}));
    // Each flag is set after its own request.
    EXPECT_EQ(flags_seen, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(f.read(kFlags, 11), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x5A}));
}

TEST_F(RaceRestartTest, LoadingPictureByPlayModeAndRaceKind) {
    const struct {
        std::uint32_t flag, play, kind;
        std::uint32_t scene;  // 0: none
        bool asks_selector;
    } cases[] = {
        {1, 0, 0, 0, false},          {0x100, 0, 2, 0x2F0000, true},  // the flag's low byte
        {0, 0, 0, 0x2F0002, true},    {0, 1, 1, 0x2F0003, true},     {0, 9, 3, 0x2F0001, true},
        {0, 3, 0, 0, true},           {0, 4, 0, 0, true},            {0, 5, 0, 0, true},
        {0, 12, 0, 0, true},          {0, 0, 4, 0, true},  // no picture beyond the four kinds
    };
    // With a clear flag and a play mode that shows a picture, race kinds 0 to 3 give scenes
    // 0x2F0002, 0x2F0003, 0x2F0000 and 0x2F0001. Play modes 3, 4, 5 and 12 and race kind 4 still
    // ask the selector but draw nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + " " + std::to_string(c.kind));
        answers = {{kFlagByte, c.flag}};
        f.put32(kPlayMode, c.play);
        f.put32(kRaceKind, c.kind);
        run(0x499CC0);
        EXPECT_EQ(last_ecx, 0xC0C0u);
        EXPECT_EQ(count(kSelector), c.asks_selector ? 1u : 0u);
        EXPECT_EQ(count(kPicture), c.scene != 0 ? 1u : 0u);
        if (c.scene != 0) {
            EXPECT_EQ(args(kPicture, 0, 5), (std::vector<std::uint32_t>{c.scene, 2, 0, 0, 119}));
        }
    }
    // A case byte other than 0 and 1 is the jump-table fault.
    f.image(kPictures, {0, 2, 0, 1, 1, 1, 0, 0, 0, 0});
    answers = {};
    f.put32(kPlayMode, 1);
    const std::string what = test_support::thrown<std::exception>([&] { f.run(0x499CC0, 0, {}); });
    EXPECT_NE(what.find("jump table index"), std::string::npos) << what;
}

// ---- The two-choice prompt ---------------------------------------------------

TEST_F(RaceRestartTest, PromptEnterArmsTheTimer) {
    // Non-zero values go in first, so the three stores of 0 show up in the diff.
    f.put32(kChoice, 1);
    f.put8(kPromptState, 2);
    f.put8(kCounter, 40);
    narrow_neighbours();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x499E80);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kChoice, 0).u8(kPromptState, 0).u8(kCounter, 0)));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kSetTimer, kSound}));
    EXPECT_EQ(args(kSetTimer), std::vector<std::uint32_t>{480});
    EXPECT_EQ(args(kSound), std::vector<std::uint32_t>{0});
}

TEST_F(RaceRestartTest, PromptIntroIgnoresInputUntilTheTwentyNinthFrame) {
    // Both inputs are held from the start: had the frame read them, kConfirm and kButtons would be
    // in the log.
    answers = {{kConfirm, 1}, {kButtons, 1}};
    prompt(0, 27, 0);
    EXPECT_EQ(addresses(), std::vector<std::uint32_t>{kModeState});
    EXPECT_TRUE(moved(0, 28, 0));
    // The 29th frame takes the choice at once.
    prompt(0, 28, 0);
    // Button 64 counts as down, so choice 0 becomes 1, and the change moves the prompt to state 3
    // with the counter at 0.
    EXPECT_TRUE(moved(3, 0, 1));
}

TEST_F(RaceRestartTest, PromptChoiceBySteeringAndButtons) {
    // The order of tests the rows pin down: steering below -64, then button 64, gives choice 1;
    // failing both, steering above 64, then button 128, gives choice 0. So -65 asks no button, 65
    // still asks button 64, and with both buttons held 64 wins.
    const struct {
        const char* what;
        std::int32_t steer;
        std::uint32_t b64, b128, before, after;
        std::vector<std::uint32_t> asked;  // the buttons asked, in order
    } cases[] = {
        {"steering -65", -65, 0, 0, 0, 1, {}},
        {"steering -64, no button", -64, 0, 0, 1, 1, {64, 128}},
        {"steering -64, button 64", -64, 1, 0, 0, 1, {64}},
        {"steering 65", 65, 0, 1, 1, 0, {64}},
        {"steering 64, button 128", 64, 0, 1, 1, 0, {64, 128}},
        {"both buttons", 0, 1, 1, 0, 1, {64}},
        {"both buttons, choice 1 already", 0, 1, 1, 1, 1, {64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers = {};
        // Registered again in each round, since these lambdas hold the loop's c by reference and
        // must not outlive it.
        f.stand_in(kAnalog, 0, [&](TranslatedFixture&, const PcRaceCall& a) {
            EXPECT_EQ(a.args[0], 0u);
            return static_cast<std::uint32_t>(c.steer);
        });
        f.stand_in(kButtons, 0, [&](TranslatedFixture&, const PcRaceCall& a) { return a.args[0] == 64 ? c.b64 : c.b128; });
        prompt(1, 10, c.before);
        std::vector<std::uint32_t> asked;
        for (const PcRaceCall& b : f.calls_to(kButtons)) asked.push_back(b.args[0]);
        EXPECT_EQ(asked, c.asked);
        if (c.after != c.before) {
            // A moved choice: state 3 from frame 0, nothing more this frame.
            EXPECT_TRUE(moved(3, 0, c.after));
            EXPECT_EQ(count(kConfirm), 0u);
        } else {
            // With the choice unchanged the frame goes on: the counter rises from 10 to 11 and
            // confirm is asked.
            EXPECT_TRUE(moved(1, 11, c.before));
            EXPECT_EQ(count(kConfirm), 1u);
        }
    }
}

TEST_F(RaceRestartTest, PromptCycleConfirmAndTimeout) {
    // The 59-frame cycle.
    answers = {};
    prompt(1, 57, 0);
    EXPECT_TRUE(moved(1, 58, 0));
    prompt(1, 58, 0);
    EXPECT_TRUE(moved(1, 0, 0));
    prompt(1, 0x7F, 0);  // 0x80 is below 59 as a signed byte
    EXPECT_TRUE(moved(1, 0x80, 0));
    // Confirm takes the whole timer; the timer's end takes the choice.
    answers = {{kConfirm, 1}};
    prompt(1, 3, 0);
    EXPECT_EQ(args(kReduceTimer), std::vector<std::uint32_t>{480});
    EXPECT_TRUE(moved(1, 4, 0));
    answers = {{kCountTimer, 1}};
    prompt(1, 3, 1);
    // The timer running out sets it to 0, sends 64 to kSound and enters state 2 at counter 0 with
    // the choice kept; the mode check still comes last.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kAnalog, kButtons, kButtons, kConfirm, kCountTimer, kSetTimer,
                                                       kSound, kModeState}));
    EXPECT_EQ(args(kSetTimer), std::vector<std::uint32_t>{0});
    EXPECT_EQ(args(kSound), std::vector<std::uint32_t>{64});
    EXPECT_TRUE(moved(2, 0, 1));
}

TEST_F(RaceRestartTest, PromptMovedChoiceShowsFifteenFrames) {
    answers = {};
    prompt(3, 13, 1);
    EXPECT_TRUE(moved(3, 14, 1));
    EXPECT_EQ(count(kSound), 0u);
    prompt(3, 14, 1);
    // State 3 starts at counter 0, so the frames that see 0 to 14 make fifteen. The counter
    // carries on at 15 in state 1 instead of starting over.
    EXPECT_TRUE(moved(1, 15, 1));
    EXPECT_EQ(args(kSound), std::vector<std::uint32_t>{356});
    // Confirm and the timer still work while it shows.
    answers = {{kConfirm, 1}, {kCountTimer, 1}};
    prompt(3, 2, 1);
    EXPECT_EQ(args(kReduceTimer), std::vector<std::uint32_t>{480});
    EXPECT_EQ(f.u8(kPromptState), 2u);
    EXPECT_EQ(args(kSound), std::vector<std::uint32_t>{64});
}

TEST_F(RaceRestartTest, PromptLeavesForTheRaceOnTheTwentyNinthFrameOfStateTwo) {
    for (const std::uint32_t choice : {0u, 1u}) {
        SCOPED_TRACE(choice);
        answers = {};
        prompt(2, 27, choice);
        EXPECT_EQ(addresses(), std::vector<std::uint32_t>{kModeState});
        prompt(2, 28, choice);
        std::vector<std::uint32_t> want = {kRequestMode, kPauseClear, kModeState};
        // Choice 1 adds a call with -100 in front; the rest is the same for both choices.
        if (choice != 0) want.insert(want.begin(), kGameTime);
        EXPECT_EQ(addresses(), want);
        if (choice != 0) {
            EXPECT_EQ(args(kGameTime), std::vector<std::uint32_t>{static_cast<std::uint32_t>(-100)});
        }
        EXPECT_EQ(args(kRequestMode), std::vector<std::uint32_t>{16});
        // The prompt stays in state 2: leaving is asked for through kRequestMode with 16, not by a
        // state of its own.
        EXPECT_EQ(f.u8(kPromptState), 2u);
    }
    // States above 3 do nothing; mode 29 through the pause-clearing request
    // in every state.
    for (const std::uint8_t state : {0, 1, 2, 3, 4, 0xFF}) {
        SCOPED_TRACE(state);
        answers = {{kModeState, 1}};
        prompt(state, 0, 0);
        EXPECT_EQ(f.calls.back().address, kRequestClear);
        EXPECT_EQ(f.calls.back().args[0], 29u);
        if (state > 3) {
            // The mode check and the request it leads to: states 4 and 0xFF make no further call.
            EXPECT_EQ(f.calls.size(), 2u);
        }
    }
}

// ---- Start timer, network flag, restart and continue --------------------------

TEST_F(RaceRestartTest, StartTimerAccessorsAndTheNetworkFlag) {
    auto r = f.run(0x49B2A0, 0, {0x12345}, 0xABCD0000);
    // The setter stores 16 bits and returns them in AX: the high half 0xABCD of the incoming EAX
    // stays.
    EXPECT_EQ(f.u16(kTimer), 0x2345u);
    EXPECT_EQ(r.eax, 0xABCD2345u);
    EXPECT_EQ(r.removed, 0u);
    // Counted down by 7 from 5 with the flag clear; kept with it set.
    f.memory.put16(kTimer, 5);
    // The flag's low byte is 0, so 5 - 7 is stored without stopping at zero. EAX comes back with
    // the flag call's high half and the amount in the low half.
    answers = {{kControlFlag, 0x11110000}};
    r = f.run(0x49B2B0, 0, {7});
    EXPECT_EQ(timer(), -2);
    EXPECT_EQ(r.eax, 0x11110007u);
    f.memory.put16(kTimer, 5);
    answers = {{kControlFlag, 0x201}};
    // The low byte of 0x201 is 1, so the timer stays at 5 and the flag call's EAX is returned
    // unchanged.
    r = f.run(0x49B2B0, 0, {7});
    EXPECT_EQ(timer(), 5);
    EXPECT_EQ(r.eax, 0x201u);
    // The flag's word whole.
    r = f.run(0x49B450, 0, {0x80000001});
    EXPECT_EQ(f.u32(kLan), 0x80000001u);
    EXPECT_EQ(r.eax, 0x80000001u);
}

TEST_F(RaceRestartTest, RestartLeavesStartAtItsRaceData) {
    const struct {
        std::uint32_t play, ready, mode_timer;
        std::int16_t start_timer;
    } cases[] = {{4, 1, 180, 360}, {3, 0, 180, 360}, {0, 1, 120, 300}, {0, 0, 120, 300}};
    // Play modes 3 and 4 give timers of 180 and 360, play mode 0 gives 120 and 300, whether or not
    // the manager is ready; readiness decides just the manager's restart.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + " " + std::to_string(c.ready));
        answers = {{kReady, c.ready}, {kCourseMode, 0xABCDEF07}};
        f.put32(kPlayMode, c.play);
        // Eleven words, 44 bytes, from 0x8367C0 up to 0x8367E8 are poisoned with ones. The next
        // word, 0x8367EC, gets 0x99 and must survive the clearing.
        for (std::uint32_t a = 0x8367C0; a < 0x8367EC; a += 4) f.put32(a, 0xFFFFFFFF);
        f.put32(0x8367EC, 0x99);
        for (const std::uint32_t a : {0x836798u, 0x83679Cu, 0x8369ACu, 0x8369B0u, 0x836718u}) f.put32(a, 0x77);
        // 0x55 stays when the manager is not ready; otherwise the restart replaces it with the low
        // byte of 0xABCDEF07, which is 7.
        set_field(kRequestedToken, 0x55);
        run(0x49C780);
        // The set-up's own calls: the manager's test (and the course mode),
        // the manager's restart when ready (the game state word first), then
        // the race's reset from the vehicle queue on.
        const auto all = addresses();
        // The calls between this head and the vehicle reset belong to the manager's restart and
        // are not compared.
        std::vector<std::uint32_t> head(all.begin(), all.begin() + (c.ready != 0 ? 3 : 1));
        EXPECT_EQ(head, c.ready != 0 ? (std::vector<std::uint32_t>{kReady, kCourseMode, kStateWord})
                                     : std::vector<std::uint32_t>{kReady});
        // Without a vehicle reset in the log, find gives the end and own is empty, so the
        // comparison below fails.
        const std::vector<std::uint32_t> own(std::find(all.begin(), all.end(), kVehicleReset), all.end());
        const std::vector<std::uint32_t> want = {kVehicleReset, kEmpty,    kCourseMatrix, kEmpty,
                                                 kCourseTable,  kSetTimer, kMusicStop,    kEventSetup};
        EXPECT_EQ(own, want);
        EXPECT_EQ(f.calls_to(kReady).at(0).ecx, kManager);
        // With the manager ready its race event objects are released for
        // the course mode byte (the manager's restart for that token).
        EXPECT_EQ(count(kStateWord), c.ready != 0 ? 1u : 0u);
        EXPECT_EQ(field(kRequestedToken), c.ready != 0 ? 7u : 0x55u);
        EXPECT_EQ(args(kCourseTable), std::vector<std::uint32_t>{0});
        EXPECT_EQ(args(kSetTimer), std::vector<std::uint32_t>{c.mode_timer});
        EXPECT_EQ(timer(), c.start_timer);
        EXPECT_EQ(args(kEventSetup, 0, 2), (std::vector<std::uint32_t>{1, 28}));
        EXPECT_EQ(f.read(0x8367C0, 44), std::vector<std::uint8_t>(44, 0));
        EXPECT_EQ(f.u32(0x8367EC), 0x99u);
        EXPECT_EQ(f.u32(0x836718), 5u);
        for (const std::uint32_t a : {0x836798u, 0x83679Cu, 0x8369ACu, 0x8369B0u}) EXPECT_EQ(f.u32(a), 0u);
        EXPECT_EQ(f.u32(kStartState), 5u);
    }
}

TEST_F(RaceRestartTest, ContinueTimeFromTheStageAhead) {
    // How the rows get their numbers: L is the low 16 bits of side1 + side0, q is 1 - a / L held
    // at 0 or above, and the time is q * extended + 60. Stage 1 has a base of 1200 and stage 4 one
    // of 600; adjust is the base less the time, or 0 once the time passes the base. Row one: a = L
    // gives q = 0, time 60 and 1200 - 60 = 1140.
    const struct {
        const char* what;
        std::uint32_t side1, side0;
        std::int16_t ahead;
        std::uint32_t flag, extended, stage;
        std::uint32_t adjust, remaining;
    } cases[] = {
        {"a = L, stage 1", 400, 600, 1000, 0, 2000, 1, 1140, 1800},
        {"a = L, stage 4", 400, 600, 1000, 0, 2000, 4, 540, 1800},
        {"a = 0, extended 3000, stage 4", 400, 600, 0, 0, 3000, 4, 0, 4260},
        {"a above L", 400, 600, 1500, 0, 3000, 1, 1140, 1800},
        {"L = 0, a above 0", 0, 0, 5, 0, 3000, 1, 1140, 1800},
        // 0 / 0: a NaN quotient, a NaN time, the integer indefinite.
        {"L = 0, a = 0", 0, 0, 0, 0, 3000, 1, 1200u - (0x80000000u + 60u), 1800},
        // The flag adds the far side: a = 100 + 600 of L = 1000.
        {"far side added", 400, 600, 100, 1, 1000, 1, 1200 - 360, 1800},
        // 1 - 1/10 in single is 0.89999998, times 1000 rounds to 900.0 in
        // single (899.99998 in double would give 899).
        {"q x e in single precision", 4, 6, 1, 0, 1000, 1, 1200 - 960, 1800},
        {"the length's 16 bits", 0x10064, 0, 50, 0, 2000, 1, 1200 - 1060, 1800},
    };
    // Remaining is time plus adjust plus 1800 less the base. Stage 1: 60 + 1140 + 600 = 1800;
    // stage 4 with extended 3000 and a = 0: time 3060, adjust 0, then 3060 + 0 + 1200 = 4260. The
    // length row has 0x10064 cut to 100, so q = 0.5, time 1060 and adjust 140.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        side1 = c.side1;
        side0 = c.side0;
        answers = {{kScore, 1234}, {kExtended, c.extended}, {kStageLevel, c.stage}};
        f.put32(kPlayMode, 6);
        f.put32(kTimeWord, 0x5151);
        f.put32(kCar + 0x68, 0xC0);
        f.put32(kCar + 0x5C, c.flag);
        f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(c.ahead));
        f.memory.put16(kContinues, 2);
        run(0x49D2F0);
        EXPECT_EQ(last_ecx, 0xC0C0u);
        // The score read is taken back by adding its negative, -1234, for the player car.
        EXPECT_EQ(args(kAddScore, 0, 4), (std::vector<std::uint32_t>{kCar, 0, static_cast<std::uint32_t>(-1234), 0xFFFFFFFF}));
        EXPECT_EQ(args(kSide, 0, 2), (std::vector<std::uint32_t>{0xC0, 1}));
        EXPECT_EQ(args(kSide, 1, 2), (std::vector<std::uint32_t>{0xC0, 0}));
        // A set flag costs a third kSide call, whose result is added to a. In the flagged row 100
        // + 600 = 700 of 1000 leaves q = 0.3, so the time is 300 + 60.
        EXPECT_EQ(count(kSide), c.flag != 0 ? 3u : 2u);
        EXPECT_EQ(args(kExtended, 0, 3), (std::vector<std::uint32_t>{6, 0xC0, 0x5151}));
        EXPECT_EQ(args(kAdjust), std::vector<std::uint32_t>{c.adjust});
        EXPECT_EQ(args(kGameTime), std::vector<std::uint32_t>{c.remaining});
        for (const std::uint32_t flag : {kFlag0, kFlag1, kFlag3, kFlag2, kRaceOver})
            EXPECT_EQ(args(flag), std::vector<std::uint32_t>{0});
        EXPECT_EQ(args(kSetTimer), std::vector<std::uint32_t>{240});
        EXPECT_EQ(f.u16(kContinues), 3u);
        EXPECT_EQ(timer(), 300);
        EXPECT_EQ(args(kMusicFade, 0, 3), (std::vector<std::uint32_t>{0, std::bit_cast<std::uint32_t>(1.0f), 60}));
        EXPECT_EQ(args(kSoundStop), std::vector<std::uint32_t>{1});
        EXPECT_EQ(args(kCamera), std::vector<std::uint32_t>{7});
    }
    // The order of the calls.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kScore, kAddScore, kSide, kSide, kExtended, kStageLevel, kAdjust,
                                                       kGameTime, kFlag0, kFlag1, kFlag3, kFlag2, kRaceOver, kSetTimer,
                                                       kMusicFade, kSoundStop, kEmpty, kCamera}));
}

TEST_F(RaceRestartTest, ContinueControlAndTheRaceCloseEntry) {
    const struct {
        std::uint32_t ran_out, state, flag;
        std::vector<std::uint32_t> calls;
        std::int16_t timer;
    } cases[] = {
        {0, 0, 0, {kCountTimer, kModeState, kControlFlag}, 9},
        {1, 0, 0x100, {kCountTimer, kRequestMode, kModeState, kControlFlag}, 9},
        {0, 1, 1, {kCountTimer, kModeState, kRequestClear, kControlFlag}, 10},
    };
    // The start timer goes from 10 to 9 unless the low byte of the control flag is set: 0x100 has
    // a zero low byte and still counts down, 1 holds it at 10.
    for (const auto& c : cases) {
        answers = {{kCountTimer, c.ran_out}, {kModeState, c.state}, {kControlFlag, c.flag}};
        f.memory.put16(kTimer, 10);
        run(0x49D460);
        EXPECT_EQ(addresses(), c.calls);
        EXPECT_EQ(timer(), c.timer);
        if (c.ran_out) {
            EXPECT_EQ(args(kRequestMode), std::vector<std::uint32_t>{16});
        }
        if (c.state) {
            EXPECT_EQ(args(kRequestClear), std::vector<std::uint32_t>{29});
        }
    }
    // 0x49D2E0 goes on into the race close with the caller's stack.
    answers = {{kRaceClose, 0x77}};
    f.calls.clear();
    // The two arguments are pushed once, for 0x49D2E0; the race close sees the same 3 and 4, and
    // its EAX comes back as the result. With removed at 0 they are left for the caller to take
    // off.
    const auto r = f.run(0x49D2E0, 0, {3, 4});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(addresses(), std::vector<std::uint32_t>{kRaceClose});
    EXPECT_EQ(args(kRaceClose, 0, 2), (std::vector<std::uint32_t>{3, 4}));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
