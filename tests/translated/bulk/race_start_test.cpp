// START's control code (game mode 13) over stand-ins for every callee
// outside the set, with the request manager's entries it calls directly run
// within the set over the manager's record: the dispatch by the image's
// index table, each state's steps and waits, the start camera and the end
// steps.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "request_manager_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

// The routine under test. It takes no stack arguments and finds its place through the word at
// kState, so a test picks a body by writing that word before the call.
constexpr std::uint32_t kStart = 0x49E370;
// The state, the play mode and the LAN word are handled as 32-bit words, while the start timer and
// the step counter are 16 bits wide. A test that writes or compares one of them has to use the
// matching width.
constexpr std::uint32_t kState = 0x8367A8, kTimer = 0x8367BC, kCounter = 0x83DAD0, kArmedWord = 0x836CE4,
                        kLan = 0x8369C0, kPlayMode = 0x780258, kRaceKind = 0x78024C, kDispatch = 0x49E320,
                        kPictures = 0x499D74;
constexpr std::uint32_t kRequestMode = 0x43F8C0, kModeState = 0x43F980, kCountTimer = 0x43FA90,
                        kEventSetup = 0x440110, kEventClose = 0x4401D0, kCourseLoad = 0x44DA00, kArm = 0x448AD0,
                        kLoaded = 0x448960, kPlayTest = 0x4999A0, kLoadingClose = 0x4999F0, kClear = 0x428600,
                        kRuntimeReady = 0x4518A0, kWorld = 0x4557F0, kLoaderIdle = 0x45A920, kDescriptor = 0x44C2D0,
                        kSelector = 0x48B140, kAreaLoader = 0x44FCE0, kNetSetting = 0x4EDCE0, kVoices = 0x427DB0,
                        kControlFlag = 0x43F9C0, kScene = 0x49BA80, kMission4 = 0x4962A0, kMission6 = 0x4962D0,
                        kFlagByte = 0x43F860, kReady = 0x55A930, kPlayers = 0x456D60, kFlagA = 0x4957F0,
                        kFlagB = 0x48B310, kFlagC = 0x495490, kObjects = 0x4F0D10, kObjectsLane = 0x4F03A0,
                        kVehicles = 0x440380, kVersus = 0x4F53B0, kManagerStep = 0x46C4D0, kBank = 0x42DEB0,
                        kBind = 0x429920, kBanks = 0x42DF90, kBound = 0x4299A0, kReleaseBank = 0x42DFB0,
                        kUnbind = 0x4299C0, kCamera = 0x4871A0, kGhosts = 0x440880, kRecorded = 0x440870,
                        kLanArm = 0x4F5360, kLanStep = 0x4F53A0, kLanWork = 0x4F5150, kPoseClear = 0x4F6250,
                        kPicture = 0x428460;
// What the request manager's entries reach outside the set.
constexpr std::uint32_t kApplyData = 0x44D720, kLevelOf = 0x44C940, kScriptLoad = 0x4F12A0, kPushA = 0x440D10,
                        kPopA = 0x440D30, kPushB = 0x440D50, kPopB = 0x440D70;
constexpr std::uint32_t kObjectWorks = 0x84D6CC;

// The state dispatch of the supported build: states 0 to 5, 59, 60 and 64
// have bodies 0 to 8, every other state below 65 body 9.
std::vector<std::uint8_t> dispatch_table() {
    // Filling with 9 first makes the countdown the default, so just the nine exceptions need
    // naming. State 7 keeps 9, for instance, while state 59 becomes 6. The 65 entries cover states
    // 0 to 64, and a state of 65 or more has no byte here.
    std::vector<std::uint8_t> t(65, 9);
    for (std::uint8_t s = 0; s <= 5; ++s) t[s] = s;
    t[59] = 6;
    t[60] = 7;
    t[64] = 8;
    return t;
}

// Runs the start routine one call at a time over scripted callees. A test fills `answers`, sets
// the guest words that matter, calls frame() and then compares the call log and the memory
// difference. Since an unlisted callee answers 0, which the waits take as not ready, a row needs
// to list just the conditions that are met.
class RaceStartTest : public RequestManagerTest {
protected:
    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(0x836700, 0x700);
        f.block(0x83DA00, 0x200);
        f.block(0x780200, 0x100);
        // The race-control reset runs in the set: the session word, the
        // start records' word and the race-control block.
        f.block(0x7D6800, 0x100);
        f.block(0x850B00, 0x40);
        f.block(0x7DE000, 0x14000);
        f.stand_in(kPoseClear, 0);
        f.block(0x84D600, 0x200);
        f.image32(0x5B4A24, {0x11111111});  // the copies' empty and end marks
        f.image32(0x5B0060, {0x22222222});
        // The script name of course id 0, which the load measures before
        // it formats the path.
        place_strings({"stage_zero"});
        place_page({{0, string_at[0]}});
        // The routine reads its index bytes from guest memory, so the table must be in place
        // before the first run. The fault test later overwrites it with a changed copy.
        f.image(kDispatch, dispatch_table());
        f.image(kPictures, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0});
        const TranslatedFixture::Answer answer = [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = answers.find(c.address);
            return it == answers.end() ? 0u : it->second;
        };
        // The 0 passed to stand_in is the number of argument bytes the callee takes off the stack.
        // These callees leave that to the caller; kNetSetting below is registered with 4 because
        // it removes its own argument.
        for (const std::uint32_t a :
             {kRequestMode, kModeState,  kCountTimer, kEventSetup,  kCourseLoad, kArm,      kLoaded,
              kPlayTest,    kLoadingClose, kClear,    kRuntimeReady, kWorld,     kLoaderIdle, kDescriptor, kSelector,
              kAreaLoader,  kVoices,     kControlFlag, kScene,      kMission4,   kMission6, kFlagByte,
              kReady,       kPlayers,    kFlagA,      kFlagB,       kFlagC,      kObjects,    kObjectsLane, kVehicles,
              kVersus,      kManagerStep, kBank,      kBind,        kBanks,      kBound,      kReleaseBank, kUnbind,
              kCamera,      kGhosts,     kRecorded,   kLanArm,      kLanStep,    kLanWork,    kPicture,
              kApplyData,   kLevelOf,    kScriptLoad, kPushA,       kPopA,       kPushB,      kPopB})
            f.stand_in(a, 0, answer);
        // The event close is absent from the list above and is registered through its own helper,
        // but it draws on the same answers.
        f.stand_in_event_close(answer);
        // The network race setting's store removes its argument.
        f.stand_in(kNetSetting, 4);
        // The path text is not looked at: the loader's answer decides.
        f.stand_in(kSprintf, 0);
        // This default lets state 5 pass its script wait. The state 5 test overwrites the field
        // for each row, using 1 where the wait must hold.
        set_field(kScriptFile + 8, 3);  // the request script loaded
        // The bytes after the start timer and the step counter hold a
        // pattern, so a store wider than 16 bits shows.
        for (std::uint32_t a : {kTimer + 2, kTimer + 3, kCounter + 2, kCounter + 3}) f.put8(a, 0xA5);
    }
    // Every wait of the sequence met.
    void all_ready() {
        // Two zeros are listed on purpose: a nonzero kPopB would mean busy and hold play mode 5,
        // and selector 0 is a plain table index. kCountTimer is left out, so the countdown does
        // not run out until a test asks for it.
        answers = {{kCourseLoad, 1}, {kBanks, 1},        {kBound, 1}, {kReady, 1},      {kLoaded, 1},
                   {kApplyData, 1},  {kManagerStep, 1},  {kScene, 1}, {kWorld, 1},      {kLoaderIdle, 1},
                   {kPlayers, 1},    {kSelector, 0},     {kPopB, 0}};
    }
    // One frame from `state`; `last` holds the guest bytes from before its
    // call (the state word already put), for a row that states the frame's
    // whole difference.
    void frame(std::uint32_t state) {
        // The state goes in before the snapshot is taken. Otherwise the test's own store would
        // show up in the difference, and a frame that waits could not be told from one that
        // rewrites the state.
        f.put32(kState, state);
        f.calls.clear();
        // The snapshot belongs to this frame alone, and emplace drops the one before it. Guest
        // words that a test changes must be set before frame(), or they count as writes of the
        // routine.
        last.emplace(test_support::GuestDiff::writable(f.memory));
        // The call passes no stack arguments, and the check below requires that none are removed.
        const auto r = f.run(kStart, 0x5A5A, {});
        EXPECT_EQ(r.removed, 0u);
    }
    std::optional<test_support::GuestDiff> last;
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    // The calls of the state's body: every call before the end steps.
    std::vector<std::uint32_t> body_calls() const {
        // The end steps are peeled off from the back in reverse order: the mode request, the mode
        // state, then the area loader. Each is dropped just when present, so the order of these
        // three lines matters. kControlFlag is not peeled off, so tests that reach the countdown
        // compare addresses() instead.
        auto all = addresses();
        if (!all.empty() && all.back() == kRequestMode) all.pop_back();
        if (!all.empty() && all.back() == kModeState) all.pop_back();
        if (!all.empty() && all.back() == kAreaLoader) all.pop_back();
        return all;
    }
    // Returns the first n argument words of the i-th call to one callee. If that call never
    // happened the result is empty, so a comparison fails cleanly instead of reading past the log.
    std::vector<std::uint32_t> args(std::uint32_t a, std::size_t i = 0, std::size_t n = 2) const {
        const auto calls = f.calls_to(a);
        if (i >= calls.size()) return {};
        return std::vector<std::uint32_t>(calls[i].args, calls[i].args + n);
    }
    std::size_t count(std::uint32_t a) const { return f.calls_to(a).size(); }
    // The event slots set up in this frame, as pairs of the first two arguments in call order.
    // Comparing the whole list therefore checks the order and the absence of extra slots too.
    std::vector<std::vector<std::uint32_t>> slots() const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls_to(kEventSetup)) out.push_back({c.args[0], c.args[1]});
        return out;
    }
    // Read as signed 16 bits. A timer that has counted below zero shows as negative here, while
    // the wrap test reads the raw word with u16.
    std::int16_t timer() const { return static_cast<std::int16_t>(f.u16(kTimer)); }

    // Callee address to the value it returns in EAX. Several tests put 0x100 or 0x101 here to show
    // that the routine looks at the low byte alone.
    std::map<std::uint32_t, std::uint32_t> answers;
};

// These states skip the index table, so the countdown body is reached by the range test itself.
// The row with 0xFFFFFFFF shows that the comparison is unsigned: a signed one would take it for -1
// and index before the table.
TEST_F(RaceStartTest, StatesPastTheTableCountDownAndTheEndStepsFollowEveryState) {
    // Above 64: the countdown body; 0x44FCE0 only for the state word 65.
    for (const std::uint32_t state : {0xFFFFFFFFu, 65u, 66u}) {
        SCOPED_TRACE(state);
        answers = {{kCountTimer, 1}};
        f.put32(kPlayMode, 3);
        f.memory.put16(kTimer, 7);
        frame(state);
        // The order is part of the check. The mode request and the network setting come first,
        // then the flag byte that decides whether the timer steps, and the end steps follow.
        std::vector<std::uint32_t> want = {kCountTimer, kRequestMode, kNetSetting, kControlFlag};
        if (state == 65) want.push_back(kAreaLoader);
        want.push_back(kModeState);
        EXPECT_EQ(addresses(), want);
        EXPECT_EQ(args(kRequestMode, 0, 1), std::vector<std::uint32_t>{16});
        // The object of the network setting's store is passed in ECX, so it is checked apart from
        // the stack argument.
        EXPECT_EQ(f.calls_to(kNetSetting).at(0).ecx, 0x659930u);
        EXPECT_EQ(args(kNetSetting, 0, 1), std::vector<std::uint32_t>{1});
        EXPECT_EQ(timer(), 179);  // 180, then this frame's step
        EXPECT_EQ(f.u32(kState), state);
    }
    // The timer not run out, the flag byte set: nothing counts; the start
    // timer wraps in 16 bits.
    answers = {{kControlFlag, 0x101}};
    f.put32(kPlayMode, 0);
    f.memory.put16(kTimer, 0x8000);
    frame(65);
    EXPECT_EQ(count(kRequestMode), 0u);
    // The flag answered 0x101, whose low byte is nonzero, so the timer stays at 0x8000. With the
    // flag at 0 the next frame subtracts 1 and gives 0x7FFF, passing from the lowest signed value
    // to the highest.
    EXPECT_EQ(f.u16(kTimer), 0x8000u);
    answers = {};
    frame(65);
    EXPECT_EQ(f.u16(kTimer), 0x7FFFu);
    // Mode 29 after the body of every state.
    for (const std::uint32_t state : {0u, 1u, 2u, 3u, 4u, 5u, 59u, 60u, 64u, 65u, 7u}) {
        SCOPED_TRACE(state);
        answers = {{kModeState, 1}};
        frame(state);
        // Needed before the indexing below: with fewer than two calls, size() - 2 would wrap round
        // to a huge index.
        ASSERT_GE(f.calls.size(), 2u);
        EXPECT_EQ(f.calls.back().address, kRequestMode);
        EXPECT_EQ(f.calls.back().args[0], 29u);
        EXPECT_EQ(f.calls[f.calls.size() - 2].address, kModeState);
    }
}

// With a course loaded, or none needed, states 0, 1 and 2 all run in one call, which is why the
// rows end in state 2 rather than 1. Play 2 with kind 2 asks for course 5 and then stops at the
// bank wait, since kBanks answers 0.
TEST_F(RaceStartTest, CourseLoadByPlayModeAndRaceKind) {
    const struct {
        std::uint32_t play, kind, answer;
        std::int32_t course;  // -1: none loaded
        std::uint32_t state;
    } cases[] = {
        {0, 0, 1, 0, 2}, {1, 1, 1, 1, 2},      {2, 2, 1, 5, 2},  {0, 3, 1, 6, 2},
        {3, 0, 1, -1, 2}, {0, 4, 1, -1, 2},    // no course: state 1 at once
        {0, 1, 0x100, 1, 0},                   // the low byte 0: wait
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + " " + std::to_string(c.kind));
        answers = {{kCourseLoad, c.answer}};  // the banks not loaded: state 2 waits
        f.put32(kPlayMode, c.play);
        f.put32(kRaceKind, c.kind);
        f.put32(kArmedWord, 0x77777777);  // left by the last race: state 2 clears it, not these
        frame(0);
        // Starts empty, and stays so for the row that waits. That row then proves the frame
        // changed no guest byte at all, not just that the state stayed 0.
        test_support::GuestWrites writes;
        if (c.state != 0) writes.u32(kState, c.state);
        EXPECT_TRUE(last->wrote(writes));
        if (c.course < 0) {
            EXPECT_EQ(count(kCourseLoad), 0u);
        } else {
            EXPECT_EQ(args(kCourseLoad), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.course), 1}));
        }
        // State 1 asks the flag byte once, so this count tells whether the call went on past state
        // 0. The row answering 0x100 must not get there.
        EXPECT_EQ(count(kFlagByte), c.state == 0 ? 0u : 1u);
    }
}

TEST_F(RaceStartTest, LoadingBanksAndTheirWait) {
    // LAN takes bank 73 whatever the flag says. Without LAN the low byte of the flag decides: 0
    // and 0x100 both load bank 47, while 1 loads nothing. In the last row bank 0 stands for no
    // load and no bind.
    const struct {
        std::uint32_t lan, flag, bank;
    } cases[] = {{1, 1, 73}, {1, 0, 73}, {0, 0, 47}, {0, 0x100, 47}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lan) + " " + std::to_string(c.flag));
        answers = {{kFlagByte, c.flag}};
        f.put32(kLan, c.lan);
        frame(1);
        // State 1 does not wait for its own request. It moves to state 2 at once, and that state
        // asks kBanks in the same call, which is why kBanks ends both expected lists.
        EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kState, 2)));
        if (c.bank == 0) {
            EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kFlagByte, kBanks}));
        } else {
            EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kFlagByte, kBank, kBind, kBanks}));
            EXPECT_EQ(args(kBank), (std::vector<std::uint32_t>{c.bank, 2}));
            EXPECT_EQ(args(kBind), (std::vector<std::uint32_t>{c.bank, 2}));
        }
    }
    // Loaded but not bound: still waiting.
    answers = {{kBanks, 1}};
    // kBanks passes but kBound answers 0. Both are asked again on the next frame, so this wait
    // must leave no trace in memory.
    frame(2);
    EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kBanks, kBound}));
    EXPECT_TRUE(last->wrote(test_support::GuestWrites()));
    // Both: the first slot, the loading picture, the counter cleared.
    answers = {{kBanks, 1}, {kBound, 1}};
    f.put32(kLan, 0);
    f.put32(kPlayMode, 0);
    f.put32(kRaceKind, 2);
    f.put32(kArmedWord, 0x77777777);
    // A nonzero start value makes the clearing visible. The store must be 16 bits wide, since the
    // pattern bytes that SetUp put after the counter are not among the expected writes.
    f.memory.put16(kCounter, 99);
    frame(2);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kState, 3).u32(kArmedWord, 0).u16(kCounter, 0)));
    // No kPlayers call appears, so state 3 does not start in this call even though the state word
    // already says 3.
    EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kBanks, kBound, kEventSetup, kFlagByte, kSelector, kPicture}));
    EXPECT_EQ(slots(), (std::vector<std::vector<std::uint32_t>>{{389, 15}}));
    EXPECT_EQ(args(kPicture, 0, 5), (std::vector<std::uint32_t>{0x2F0000, 2, 0, 0, 119}));
}

// The counter is tested before it is raised. With two players 119 becomes 120 and the state
// advances, 120 becomes 121 and the state holds, and 121 becomes 122 and advances again. One
// player outside play mode 4 neither counts nor holds, even at 120. A player answer of 0x201 has
// the low byte 1 and behaves as one player.
TEST_F(RaceStartTest, StateThreeHoldsTheHundredAndTwentiethFrameWithTwoPlayers) {
    const struct {
        std::uint32_t players, play;
        std::uint16_t before, after;
        bool advances;
    } cases[] = {
        {2, 0, 119, 120, true}, {2, 0, 120, 121, false}, {2, 0, 121, 122, true},
        {1, 0, 119, 119, true}, {1, 0, 120, 120, true},  {1, 0, 121, 121, true},
        {1, 4, 120, 121, false},  // play mode 4 counts with one player
        {0x201, 0, 120, 120, true},  // the low byte of the count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " " + std::to_string(c.before));
        answers = {{kPlayers, c.players}, {kReady, 1}};
        f.put32(kPlayMode, c.play);
        f.memory.put16(kCounter, c.before);
        // Put back to 3 for each row, because an advancing row leaves 1 here and the next one
        // could not show the change.
        set_field(kCourseFile + 8, 3);
        frame(3);
        // The counter, the state and, with the manager ready, the course
        // data file marked empty.
        test_support::GuestWrites writes;
        if (c.after != c.before) writes.u16(kCounter, c.after);
        // The two writes go together in these rows because kReady answers 1. With the manager not
        // ready the state still advances, as the end of the test shows, but the steps behind
        // kReady are skipped.
        if (c.advances) writes.u32(kState, 4).u32(rm::field(kCourseFile + 8), 1);
        EXPECT_TRUE(last->wrote(writes));
        if (c.advances) {
            // The request manager's start (the course data file marked empty)
            // and the course's resource request.
            EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kPlayers, kReady, kArm}));
            EXPECT_EQ(f.calls_to(kReady).at(0).ecx, kManager);
            EXPECT_EQ(args(kArm), (std::vector<std::uint32_t>{494, 7}));
        } else {
            // On the held frame the manager is not even asked, so neither its start nor the
            // resource request can happen early.
            EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kPlayers}));
        }
    }
    // The manager not ready: state 4 without its steps.
    answers = {{kPlayers, 1}};
    // kReady answers 0 here and still does not hold the state: it guards kArm, not the advance to
    // state 4.
    frame(3);
    EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kPlayers, kReady}));
    EXPECT_EQ(f.u32(kState), 4u);
}

// State 5 keeps no record of how far it got. Each frame begins again at the first kReady, so a
// later wait shows the calls of the earlier steps before its own. kReady is asked ahead of each
// manager step, and a 0 skips that step instead of waiting, which is how the last two rows reach
// the scene test directly.
TEST_F(RaceStartTest, StateFiveWaitsRepeatTheStepsBeforeThem) {
    struct Case {
        const char* what;
        std::map<std::uint32_t, std::uint32_t> answers;
        // Written to the script file's state field: 3 lets the step pass, while 1 makes the
        // routine format the path, start the load and stay in state 5.
        std::uint32_t script_state;
        std::vector<std::uint32_t> calls;
        std::uint32_t state;
    };
    const Case cases[] = {
        {"resource 494 not loaded", {{kReady, 1}}, 3, {kReady, kLoaded}, 5},
        {"course data not applied", {{kReady, 1}, {kLoaded, 1}}, 3, {kReady, kLoaded, kReady, kApplyData}, 5},
        {"request script not loaded",
         {{kReady, 1}, {kLoaded, 1}, {kApplyData, 1}},
         1,
         {kReady, kLoaded, kReady, kApplyData, kReady, kLevelOf, kSprintf, kScriptLoad},
         5},
        {"manager not ready for the race",
         {{kReady, 1}, {kLoaded, 1}, {kApplyData, 1}},
         3,
         {kReady, kLoaded, kReady, kApplyData, kReady, kReady, kManagerStep},
         5},
        {"scene not complete",
         {{kReady, 1}, {kLoaded, 1}, {kApplyData, 1}, {kManagerStep, 1}},
         3,
         {kReady, kLoaded, kReady, kApplyData, kReady, kReady, kManagerStep, kScene},
         5},
        {"manager not ready: its steps skipped", {{kScene, 0}}, 3, {kReady, kReady, kReady, kReady, kScene}, 5},
        {"all done", {{kScene, 1}}, 3, {kReady, kReady, kReady, kReady, kScene, kEventClose}, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers = c.answers;
        f.put32(kPlayMode, 0);
        f.put32(kLan, 0);
        set_field(kScriptFile + 8, c.script_state);
        set_field(kRequestedToken, 9);
        frame(5);
        EXPECT_EQ(body_calls(), c.calls);
        EXPECT_EQ(f.u32(kState), c.state);
    }
    // frame() clears the log, so this looks at the last row alone, the one where the event close
    // is reached.
    EXPECT_EQ(args(kEventClose, 0, 1), std::vector<std::uint32_t>{383});
    // A LAN race clears the shared records (the race-control reset, in the
    // set: its pose blocks' clears) and arms the LAN start.
    answers = {{kScene, 1}};
    f.put32(kLan, 1);
    // A nonzero value, so that the reset's clearing of this word can be seen below.
    f.put32(0x7F1938, 77);
    frame(5);
    std::vector<std::uint32_t> lan{kReady, kReady, kReady, kReady, kScene, kEventClose};
    // The reset clears 8 * 15 = 120 pose blocks, all after the event close and before the LAN
    // start is armed.
    lan.insert(lan.end(), 8 * 15, kPoseClear);
    lan.push_back(kLanArm);
    EXPECT_EQ(body_calls(), lan);
    EXPECT_EQ(f.u32(0x7F1938), 0u);
    EXPECT_EQ(f.u32(0x7DEBFC), 0x7FFFFFFFu);
    EXPECT_EQ(f.u32(kState), 59u);
    // State 4 sets the voices and runs state 5 in the same call.
    answers = {{kScene, 0}};
    f.put32(kLan, 0);
    // The scene answers 0, so the frame ends with the word at 5. That shows state 4 wrote its
    // successor before running state 5's steps.
    frame(4);
    EXPECT_EQ(f.calls.at(0).address, kVoices);
    EXPECT_EQ(f.u32(kState), 5u);
}

// The manager's work is handed over through a word on the routine's own stack, so the test takes
// its address from the call's first argument instead of expecting a fixed one. A nonzero kPopB
// stops before the handover and keeps state 5.
TEST_F(RaceStartTest, PlayModeFiveHandsTheManagersWordToTheRaceObjects) {
    for (const std::uint32_t busy : {0u, 1u}) {
        SCOPED_TRACE(busy);
        answers = {{kScene, 1}, {kPopB, busy}};
        f.put32(kPlayMode, 5);
        f.put32(kLan, 0);
        frame(5);
        // The manager's work: a block of 251 copies and its trailer through
        // the routine's own stack word.
        const auto mallocs = f.calls_to(kMalloc);
        ASSERT_EQ(mallocs.size(), 1u);
        // 251 copies of 40 bytes are 10040 bytes, and the 8-byte trailer brings the request to
        // 10048.
        EXPECT_EQ(mallocs[0].args[0], 251u * 40 + 8);
        if (busy != 0) {
            EXPECT_EQ(count(kObjectsLane), 0u);
            EXPECT_EQ(f.u32(kState), 5u);
            continue;
        }
        const auto lane = f.calls_to(kObjectsLane);
        ASSERT_EQ(lane.size(), 1u);
        const std::uint32_t local = lane[0].args[0];
        EXPECT_EQ(lane[0].args[1], 0u);
        EXPECT_GE(local, kStackBase);
        EXPECT_LT(local, kStackBase + platform::kGuestStackSize);
        // The stack word points at the trailer, not at the start of the block. Going back 10040
        // bytes gives the block's address, which must still be allocated, and the trailer's first
        // word must lead back to it.
        const std::uint32_t block = f.u32(local) - 251 * 40;
        EXPECT_TRUE(live().count(block)) << std::hex << block;
        EXPECT_EQ(f.u32(f.u32(local)), block);  // the trailer's first word
        EXPECT_EQ(f.u32(kState), 59u);
    }
}

// Versus is asked first, and a yes skips the LAN step; otherwise the step's low byte decides, so
// 0x100 keeps waiting. Once the world is ready, state 60 runs in the same call, which is why
// passing rows end in 64 and never show 60. kLanWork appears in the LAN rows alone.
TEST_F(RaceStartTest, StateFiftyNineTheLanHandshakeAndTheWorld) {
    struct Case {
        const char* what;
        std::uint32_t lan;
        std::map<std::uint32_t, std::uint32_t> answers;
        std::vector<std::uint32_t> calls;  // up to the vehicles of state 60
        std::uint32_t state;
    };
    const Case cases[] = {
        {"LAN: neither versus nor the step", 1, {{kLanStep, 0x100}}, {kVersus, kLanStep}, 59},
        {"LAN: the step lets it on", 1, {{kLanStep, 1}, {kWorld, 1}}, {kVersus, kLanStep, kWorld, kLanWork, kVehicles}, 64},
        {"LAN: versus, the step not asked", 1, {{kVersus, 1}, {kWorld, 1}}, {kVersus, kWorld, kLanWork, kVehicles}, 64},
        {"world not ready", 0, {}, {kWorld}, 59},
        {"offline", 0, {{kWorld, 1}}, {kWorld, kVehicles}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers = c.answers;
        f.put32(kLan, c.lan);
        f.put32(kPlayMode, 1);
        f.memory.put16(kCounter, 0x1234);  // the step counter of state 3, left as it stands
        frame(59);
        test_support::GuestWrites writes;
        if (c.state != 59) writes.u32(kState, c.state);
        EXPECT_TRUE(last->wrote(writes));
        auto calls = addresses();
        // When the call runs on into state 60, the list is cut after kVehicles, since the rest of
        // that body has its own test. A waiting row never reaches kVehicles, so there just the end
        // steps are removed.
        const auto vehicles = std::find(calls.begin(), calls.end(), kVehicles);
        if (vehicles != calls.end()) calls.erase(vehicles + 1, calls.end());
        else calls = body_calls();
        EXPECT_EQ(calls, c.calls);
    }
}

// Slot 363 depends on a chain of tests that stops at the first answer to settle it. A yes from
// kMission6 grants the slot without asking further, so the type-6 row passes although kFlagA is
// also set. After that a yes from kPlayTest, kFlagB or kFlagC refuses it, and if all say no the
// slot is set up. kMission4 is absent from the chain in play modes 0 and 7.
TEST_F(RaceStartTest, StateSixtyEventSlotsByPlayModeAndMission) {
    struct Case {
        const char* what;
        std::uint32_t play;
        std::map<std::uint32_t, std::uint32_t> answers;
        std::uint32_t events;  // 0, kGhosts or kRecorded
        bool slot_363, slot_394, slot_400;
        std::vector<std::uint32_t> tests;  // the slot-363 tests asked
    };
    const Case cases[] = {
        {"recorded cars", 0, {}, kRecorded, true, false, false, {kMission6, kPlayTest, kFlagA, kFlagB, kFlagC}},
        {"ghost cars", 7, {{kReady, 1}}, kGhosts, true, false, true, {kMission6, kPlayTest, kFlagA, kFlagB, kFlagC}},
        {"a type-4 mission", 2, {{kMission4, 0x101}}, kGhosts, true, false, false,
         {kMission4, kMission6, kPlayTest, kFlagA, kFlagB, kFlagC}},
        {"the mission tests' high bytes", 2, {{kMission4, 0x100}}, 0, true, false, false,
         {kMission4, kMission6, kPlayTest, kFlagA, kFlagB, kFlagC}},
        {"a type-6 mission", 3, {{kMission6, 1}, {kFlagA, 1}}, 0, true, true, false, {kMission4, kMission6}},
        {"play-mode test holds", 4, {{kPlayTest, 1}}, 0, false, true, false, {kMission4, kMission6, kPlayTest}},
        {"second flag holds", 1, {{kFlagB, 1}}, 0, false, false, false,
         {kMission4, kMission6, kPlayTest, kFlagA, kFlagB}},
        {"third flag holds", 1, {{kFlagC, 1}}, 0, false, false, false,
         {kMission4, kMission6, kPlayTest, kFlagA, kFlagB, kFlagC}},
    };
    // Used to pick the tests out of the frame's calls. Filtering the log keeps its order, so the
    // comparison also shows where the chain stopped.
    const std::set<std::uint32_t> tests = {kMission4, kMission6, kPlayTest, kFlagA, kFlagB, kFlagC};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers = c.answers;
        f.put32(kPlayMode, c.play);
        frame(60);
        EXPECT_EQ(count(kGhosts), c.events == kGhosts ? 1u : 0u);
        EXPECT_EQ(count(kRecorded), c.events == kRecorded ? 1u : 0u);
        std::vector<std::uint32_t> asked;
        for (const std::uint32_t a : addresses())
            if (tests.count(a)) asked.push_back(a);
        EXPECT_EQ(asked, c.tests);
        if (std::find(asked.begin(), asked.end(), kPlayTest) != asked.end()) {
            EXPECT_EQ(args(kPlayTest, 0, 1), std::vector<std::uint32_t>{c.play});
        }
        // These nine slots are common to all rows. The optional ones must fall in their exact
        // places around slot 364: 363 and 394 before it, 400 after it.
        std::vector<std::vector<std::uint32_t>> want = {{359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27},
                                                        {388, 14}, {383, 23}, {387, 52}, {362, 55}};
        if (c.slot_363) want.push_back({363, 57});
        if (c.slot_394) want.push_back({394, 60});
        want.push_back({364, 59});
        if (c.slot_400) want.push_back({400, 31});
        EXPECT_EQ(slots(), want);
        // The race objects are called twice, with 0 and then with 1, and args() returns an empty
        // list if either call is missing.
        EXPECT_EQ(args(kObjects, 0, 1), std::vector<std::uint32_t>{0});
        EXPECT_EQ(args(kObjects, 1, 1), std::vector<std::uint32_t>{1});
        EXPECT_EQ(count(kRuntimeReady), 1u);
        EXPECT_EQ(f.u32(kState), 64u);
    }
}

// Two or more players get kind 10 without a look at the selector. Otherwise the selector picks
// from a table: 2 gives 14 at once, while 1 gives 12 and the descriptor is asked too. Descriptor 3
// turns that 12 into 11, and 0 or 15 leave it. In these rows the descriptor is asked just where
// the table's choice is 12 or 13.
TEST_F(RaceStartTest, StartCameraByPlayersSelectorAndDescriptor) {
    const struct {
        std::uint32_t players, selector, descriptor, kind;
        bool asks_selector, asks_descriptor;
    } cases[] = {
        {7, 0, 0, 10, false, false},   {2, 0, 0, 10, false, false},  {0, 2, 0, 14, true, false},
        {1, 1, 15, 12, true, true},    {1, 1, 0, 12, true, true},    {1, 1, 3, 11, true, true},
        {0, 4, 3, 11, true, true},     {0, 19, 15, 13, true, true},  {0, 30, 0, 11, true, false},
        {0, 0x1FF, 0, 11, true, false},  // beyond the table: nothing read past it
        {0, 0x102, 0, 14, true, false},  // the selector's low byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " " + std::to_string(c.selector) + " " + std::to_string(c.descriptor));
        answers = {{kPlayers, c.players}, {kSelector, c.selector}, {kDescriptor, c.descriptor}};
        f.put32(kPlayMode, 1);
        // Without this, a table left on the stack by an earlier row would be found again, and the
        // rows that must not build one would fail.
        clear_stack_top();
        frame(60);
        EXPECT_EQ(args(kCamera, 0, 1), std::vector<std::uint32_t>{c.kind});
        EXPECT_EQ(count(kSelector), c.asks_selector ? 1u : 0u);
        EXPECT_EQ(count(kDescriptor), c.asks_descriptor ? 1u : 0u);
        EXPECT_EQ(f.calls.back().address, kModeState);
        // The camera table was built on the routine's stack when asked.
        std::vector<std::uint8_t> table;
        // Each kind is laid out as a 32-bit little-endian word, so 11 becomes the bytes 0B 00 00
        // 00 and the ten entries make a 40-byte pattern to search for.
        for (const std::uint32_t kind : {11, 12, 14, 11, 13, 14, 13, 12, 11, 11})
            for (int b = 0; b < 4; ++b) table.push_back(static_cast<std::uint8_t>(kind >> (8 * b)));
        const auto top = f.read(kStackBase + 0xF000, 0x1000);
        const bool found = std::search(top.begin(), top.end(), table.begin(), table.end()) != top.end();
        EXPECT_EQ(found, c.asks_selector);
    }
}

// While the loader is busy not even the timer moves, because the countdown belongs to the next
// state. Once it is idle, the release and the first countdown step share one call, taking the
// timer from 7 to 6.
TEST_F(RaceStartTest, StateSixtyFourReleasesTheLoadingResources) {
    answers = {};
    f.memory.put16(kTimer, 7);
    frame(64);
    EXPECT_EQ(body_calls(), (std::vector<std::uint32_t>{kLoaderIdle}));
    EXPECT_TRUE(last->wrote(test_support::GuestWrites()));
    answers = {{kLoaderIdle, 1}};
    frame(64);
    // State 65 and its countdown's step in the same call.
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kState, 65).u16(kTimer, 6)));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kLoaderIdle, kLoadingClose, kClear, kReleaseBank, kReleaseBank,
                                                       kUnbind, kReleaseBank, kUnbind, kCountTimer, kControlFlag,
                                                       kAreaLoader, kModeState}));
    std::vector<std::uint32_t> banks;
    for (const PcRaceCall& c : f.calls)
        if (c.address == kReleaseBank || c.address == kUnbind) banks.push_back(c.args[0]);
    // Banks 47 and 73 are both released and unbound, whichever of them state 1 loaded. Bank 21 is
    // released without an unbind.
    EXPECT_EQ(banks, (std::vector<std::uint32_t>{21, 47, 47, 73, 73}));
    // The area loader runs in this same call because the state word is already 65 when the end
    // steps look at it.
    EXPECT_EQ(args(kAreaLoader, 0, 1), std::vector<std::uint32_t>{0});
}

// Calls the routine directly, since frame() would overwrite the state word that has to carry over
// from one call to the next.
TEST_F(RaceStartTest, TheWholePathOverFrames) {
    all_ready();
    f.put32(kPlayMode, 0);
    f.put32(kRaceKind, 1);
    f.put32(kLan, 0);
    std::vector<std::uint32_t> states;
    f.put32(kState, 0);
    for (int i = 0; i < 6; ++i) {
        f.calls.clear();
        f.run(kStart, 0, {});
        states.push_back(f.u32(kState));
    }
    // The first call runs from state 0 through to 3, the next stops at 4, the third passes through
    // 5 to 59, and the fourth goes by way of 60 to 64. The fifth reaches 65 and the sixth stays
    // there, as kCountTimer still answers 0.
    EXPECT_EQ(states, (std::vector<std::uint32_t>{3, 4, 59, 64, 65, 65}));
    // The countdown ran out on the last frame: the race mode.
    answers[kCountTimer] = 1;
    f.calls.clear();
    f.run(kStart, 0, {});
    EXPECT_EQ(args(kRequestMode, 0, 1), std::vector<std::uint32_t>{16});
    // The timer is reloaded with 180 and stepped once in the same frame, whatever the two
    // countdown frames before it left.
    EXPECT_EQ(timer(), 179);
}

// The index table has ten bodies, 0 to 9, so a byte of 10 must end in an error that names the
// routine and the cause instead of falling into some body.
TEST_F(RaceStartTest, AnIndexByteBeyondTheCasesIsTheJumpTableFault) {
    auto planted = dispatch_table();
    planted[7] = 10;
    f.image(kDispatch, planted);
    f.put32(kState, 7);
    const std::string what = test_support::thrown<std::exception>([&] { f.run(kStart, 0, {}); });
    EXPECT_NE(what.find("49E370"), std::string::npos) << what;
    EXPECT_NE(what.find("jump table index"), std::string::npos) << what;
    // The fault comes before the body and before the end steps, so no callee may have been
    // reached.
    EXPECT_TRUE(f.calls.empty());
    // Byte 9 for state 7: the countdown body.
    planted[7] = 9;
    // The same state with an index in range runs normally, which pins the fault on the planted
    // byte rather than on state 7.
    f.image(kDispatch, planted);
    frame(7);
    EXPECT_EQ(f.calls.at(0).address, kCountTimer);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
