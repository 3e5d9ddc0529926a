// The arcade flow's restart and entry countdown panel, the race selection
// reset with the arcade entry table, and the staged loader, over stand-ins for every callee outside the
// set (and for the set's routines not written yet).
#include <bit>
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kFlowWord = 0x842820, kEntries = 0x842824, kArmed = 0x842828, kFade = 0x842838,
                        kFadeColour = 0x84283C, kFadeStep = 0x842848, kEntryCount = 0x84284C, kChoice = 0x842850,
                        kPairIndex = 0x842851, kFadeFrames = 0x842858, kFlowWord2 = 0x842860, kPage = 0x84286C,
                        kStage = 0x842874, kChosen = 0x842884, kCommonKind = 0x842888, kCommonFirst = 0x687774,
                        kCommonSecond = 0x687778, kLoaderStep = 0x83DAF0, kAreaSlot = 0x7D2D84;
constexpr std::uint32_t kLanGroup = 0x7DF100, kSelection = 0x49EED0, kSpritesClear = 0x428600, kSoundStop = 0x401030,
                        kAttractRelease = 0x45AF40, kCameraReset = 0x487240, kRelease = 0x4285A0, kCreate = 0x428320,
                        kArcadeReset = 0x4B6F80, kSoundBoot = 0x424600, kSoundUnload = 0x4276B0, kVoiceSet = 0x427DB0,
                        kRequestBank = 0x42DEB0, kBanksLoaded = 0x42DF90, kAnimationsLoaded = 0x4299A0,
                        kTextStateBlock = 0x956BA0, kLanMode = 0x7DF34C, kLanStartState = 0x7EDF98, kCourseLoad = 0x44DA00, kRobotFiles = 0x488B80,
                        kCategoryLoad = 0x4F12A0, kCategoryRecords = 0x4F1A90, kMilesInit = 0x4EF280,
                        kRequestMode = 0x43F8C0;

class ArcadeSceneTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x842800, 0x100);
        f.block(0x687700, 0x100);
        f.block(0x83DA00, 0x200);
        f.block(0x7D2D00, 0x100);
        f.block(0x836300, 0x100);
        f.block(kTextStateBlock, 0x4C);  // the text state reset runs in the set
        f.block(kLanGroup, 0x250);       // the running gate runs in the set: no LAN session
        f.block(kLanStartState, 4);      // the race communication start-up runs in the set
        for (const std::uint32_t a :
             {kSelection, kSpritesClear, kSoundStop, kAttractRelease, kCameraReset, kRelease,
              kArcadeReset, kSoundBoot, kSoundUnload, kVoiceSet, kRequestBank, kBanksLoaded, kAnimationsLoaded,
              kCourseLoad, kRobotFiles, kCategoryLoad, kCategoryRecords, kMilesInit,
              kRequestMode})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        f.stand_in(kCreate, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            return 0x7000 + (c.args[0] & 0xF) + 0x10 * static_cast<std::uint32_t>(fx.calls_to(kCreate).size());
        });
    }
    std::uint32_t run(std::uint32_t routine) {
        f.calls.clear();
        const auto r = f.run(routine, 0, {});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    // The log as (address, first arguments) pairs, n words of each call.
    std::vector<std::vector<std::uint32_t>> log(std::size_t n = 4) const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls) {
            std::vector<std::uint32_t> e{c.address};
            const std::size_t words = c.address == kRequestBank || c.address == kCourseLoad ||
                                              c.address == kCategoryRecords
                                          ? 2
                                      : c.address == kCreate        ? 3
                                      : c.address == kCategoryLoad ? 4
                                      : c.address == kSoundStop ||
                                                c.address == kRelease || c.address == kRequestMode
                                          ? 1
                                          : 0;
            for (std::size_t i = 0; i < words && i < n; ++i) e.push_back(c.args[i]);
            out.push_back(e);
        }
        return out;
    }

    std::map<std::uint32_t, std::uint32_t> answers;
    // The race communication start-up (in the set): done at once without
    // a communication mode; waiting, with no call, in a state past its last.
    void lan_waits(bool waiting) {
        f.put32(kLanMode, waiting ? 1 : 0);
        f.put32(kLanStartState, waiting ? 7 : 0);
    }
};

using Log = std::vector<std::vector<std::uint32_t>>;

// The restart's writes over a flow block filled with 0xAB: the reset words,
// the common kind, and the two common sprites remade (the second create's
// answer second).
test_support::GuestWrites restart_writes(std::uint32_t kind) {
    test_support::GuestWrites wr;
    wr.u32(kFlowWord2, 0).u32(kFlowWord, 0);
    for (const std::uint32_t a : {kChoice, kStage, kPage, kArmed}) wr.u8(a, 0);
    wr.u8(kPairIndex, 3).u32(kFadeColour, 0xFFFFFFFF).u32(kFadeFrames, 0).u32(kFade, 0).u32(kFadeStep, 0);
    wr.u32(kCommonKind, kind).u32(kCommonFirst, 0x7011).u32(kCommonSecond, 0x7020);
    return wr;
}

TEST_F(ArcadeSceneTest, RestartMovesTheChosenEntryOnInTheSteppedSelection) {
    const struct {
        const char* what;
        std::uint32_t selection;
        std::uint8_t chosen;
        std::uint32_t count;
        std::uint8_t chosen_after;
        std::uint32_t kind;
    } cases[] = {
        {"10 to 11", 4, 10, 12, 11, 2},
        {"11 wraps to 0 at the count", 4, 11, 12, 0, 2},
        {"127 overflows the byte: -128 is negative, 0", 4, 127, 200, 0, 2},
        {"a negative count leaves nothing below it", 4, 0, 0xFFFFFFFF, 0, 2},
        {"selection 3 leaves the entry alone", 3, 5, 12, 5, 1},
        {"selection 3 even past the count", 3, 20, 12, 20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers[kSelection] = c.selection;
        f.write(0x842820, std::vector<std::uint8_t>(0x70, 0xAB));
        f.put8(kChosen, c.chosen);
        f.put32(kEntryCount, c.count);
        f.put32(kCommonFirst, 0x1111);
        f.put32(kCommonSecond, 0x2222);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t eax = run(0x4B86B0);
        // The second common sprite's handle, the second create's answer.
        EXPECT_EQ(eax, 0x7020u);
        // The count read, not written; the chosen entry only when it moves.
        test_support::GuestWrites wr = restart_writes(c.kind);
        if (c.chosen_after != c.chosen) wr.u8(kChosen, c.chosen_after);
        EXPECT_TRUE(diff.wrote(wr));
        EXPECT_EQ(log(), (Log{{kSelection},
                              {kSpritesClear},
                              {kSoundStop, 0},
                              {kAttractRelease},
                              {kCameraReset},
                              {kRelease, 0x1111},
                              {kRelease, 0x2222},
                              {kCreate, 0x330001, 1, 0},
                              {kCreate, 0x330000, 1, 0}}));
    }
}

TEST_F(ArcadeSceneTest, RestartResetsTheFlowBlockAndRemakesTheCommonSprites) {
    answers[kSelection] = 1;
    f.write(0x842820, std::vector<std::uint8_t>(0x70, 0xAB));
    f.put32(kCommonFirst, 0xFFFFFFFF);
    f.put32(kCommonSecond, 0xFFFFFFFF);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x4B86B0);
    // A handle of -1 goes to the release as it stands.
    const auto releases = f.calls_to(kRelease);
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].args[0], 0xFFFFFFFFu);
    EXPECT_EQ(releases[1].args[0], 0xFFFFFFFFu);
    // The reset words, the rest of the block (the chosen entry with it) as
    // it was.
    EXPECT_TRUE(diff.wrote(restart_writes(1)));
}

TEST_F(ArcadeSceneTest, RestartStopsAtTheFirstFaultingCallee) {
    // The selection is answered by nothing here: the restart ends there,
    // the block untouched.
    f.drop_stand_in(kSelection);
    f.write(0x842820, std::vector<std::uint8_t>(0x70, 0xAB));
    f.put32(kFlowWord, 0x55);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_ANY_THROW(f.run(0x4B86B0, 0, {}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(ArcadeSceneTest, ResetGivesTheSelectionBlockItsFirstValues) {
    f.write(0x83DAE0, std::vector<std::uint8_t>(0x30, 0xEE));
    f.write(kAreaSlot, std::vector<std::uint8_t>(20, 0xEE));  // and the word after the slot
    f.put32(kEntries, 0);
    f.put32(kEntryCount, 0);
    answers[kArcadeReset] = 0x4B6F;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(0x49E4F0), 0x4B6Fu);
    EXPECT_EQ(log(), (Log{{kArcadeReset}}));
    // 0x83DAE8 to 0x83DB09; the unnamed bytes between keep what they held.
    // The arcade entry table set up through the set's own routine; the race
    // area's category slot empty.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .bytes(0x83DAE8, {0x01, 0x00, 0x00, 0x00, 0x00})  // second car, stage, a, LAN, value
                               .u32(0x83DAF0, 0)                                // step word
                               .u32(0x83DAF4, 1)                                // selection word
                               .u8(0x83DAF8, 0)                                 // course selection
                               .u8(0x83DB00, 0)                                 // music selection
                               .u8(0x83DB01, 1)                                 // track 1
                               .u32(0x83DB04, 2)                                // next mode
                               .u8(0x83DB08, 0)                                 // car model
                               .u8(0x83DB09, 0)                                 // b
                               .u32(kEntries, 0x5C6A90u)
                               .u32(kEntryCount, 12)
                               .bytes(kAreaSlot, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})));
}

TEST_F(ArcadeSceneTest, EntryTableSetUp) {
    f.put32(kEntries, 0x1234);
    f.put32(kEntryCount, 99);
    f.put8(kChosen, 5);  // the chosen entry is not the table's
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x4B6F60);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kEntries, 0x5C6A90u).u32(kEntryCount, 12)));
}

const Log kBanks = {{kRequestBank, 0, 8}, {kRequestBank, 3, 8}, {kRequestBank, 23, 8}};
const Log kPolls = {{kBanksLoaded}, {kAnimationsLoaded}};
// Slot B's load runs in the set (its own calls show it).
const Log kLast = {{kCourseLoad, 0, 0},
                   {kRobotFiles},
                   {kCategoryLoad, 0x5C1D8C, 0x836360, 0, 0},
                   {kCategoryRecords, 0x5C1D78, 0x836360},
                   {kMilesInit},
                   {kRequestMode, 32}};

Log joined(std::initializer_list<Log> parts) {
    Log out;
    for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(ArcadeSceneTest, LoaderRunsEveryStepInOneCallWhenNothingWaits) {
    answers = {{kBanksLoaded, 1}, {kAnimationsLoaded, 1}, {kRequestMode, 0x20E}};
    lan_waits(false);
    f.put32(kLoaderStep, 0);
    EXPECT_EQ(run(0x49E6A0), 0x20Eu);
    EXPECT_EQ(log(), joined({{{kSoundBoot}, {kSoundUnload}, {kVoiceSet}},
                             kBanks,
                             kPolls,
                             kLast}));
    EXPECT_EQ(f.u32(kLoaderStep), 12u);
    EXPECT_EQ(f.u32(kTextStateBlock + 0x2C), 0xFFC0C0C0u) << "the text state reset";
    // Step 12 stays the step: the next call runs it again.
    EXPECT_EQ(run(0x49E6A0), 0x20Eu);
    EXPECT_EQ(log(), kLast);
    EXPECT_EQ(f.u32(kLoaderStep), 12u);
}

TEST_F(ArcadeSceneTest, LoaderWaitsOnItsPolls) {
    answers = {{kBanksLoaded, 0}, {kAnimationsLoaded, 0}, {kRequestMode, 7}};
    lan_waits(true);
    f.put32(kLoaderStep, 0);
    // The banks not loaded: the requests made once, then a wait at step 3.
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), joined({{{kSoundBoot}, {kSoundUnload}, {kVoiceSet}}, kBanks, {{kBanksLoaded}}}));
    EXPECT_EQ(f.u32(kLoaderStep), 3u);
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), (Log{{kBanksLoaded}}));
    // The banks loaded, the animations not: both polled again, in order.
    answers[kBanksLoaded] = 1;
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), kPolls);
    EXPECT_EQ(f.u32(kLoaderStep), 3u);
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), kPolls);
    // Both ready, the LAN race communication not: a wait at step 11.
    answers[kAnimationsLoaded] = 1;
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), kPolls);
    EXPECT_EQ(f.u32(kLoaderStep), 11u);
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(log(), Log{});
    lan_waits(false);
    EXPECT_EQ(run(0x49E6A0), 7u);
    EXPECT_EQ(log(), kLast);
    EXPECT_EQ(f.u32(kLoaderStep), 12u);
}

TEST_F(ArcadeSceneTest, LoaderEntersAtTheStepWord) {
    answers = {{kBanksLoaded, 1}, {kAnimationsLoaded, 1}, {kRequestMode, 0}};
    lan_waits(true);
    const struct {
        std::uint32_t step;
        Log calls;
        std::uint32_t step_after, eax;
    } cases[] = {
        {1, joined({kBanks, kPolls}), 11, 0},
        {2, joined({kBanks, kPolls}), 11, 0},
        {3, kPolls, 11, 0},
        {4, {}, 11, 0},
        {8, {}, 11, 0},
        {9, {}, 11, 0},
        {10, {}, 11, 0},
        {11, {}, 11, 0},
        {13, {}, 13, 13},
        {0x80000000, {}, 0x80000000, 0x80000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        f.put32(kLoaderStep, c.step);
        EXPECT_EQ(run(0x49E6A0), c.eax);
        EXPECT_EQ(log(), c.calls);
        EXPECT_EQ(f.u32(kLoaderStep), c.step_after);
    }
}

TEST_F(ArcadeSceneTest, ResetStartsTheLoaderAfresh) {
    answers = {{kBanksLoaded, 0}};
    f.put32(kLoaderStep, 12);
    run(0x49E4F0);
    EXPECT_EQ(run(0x49E6A0), 0u);
    EXPECT_EQ(f.calls.front().address, kSoundBoot);
    EXPECT_EQ(f.u32(kLoaderStep), 3u);
}

constexpr std::uint32_t kPanelFrame = 0x84288C, kPanelCounter = 0x842894, kCountdownSound = 0x842898,
                        kEntered = 0x8428A0, kCountdown = 0x8428B0, kPanelStage = 0x8428B4, kMarkerRows = 0x687E04;
constexpr std::uint32_t kCreateRange = 0x428460, kEntryTime = 0x455AB0, kPositionsShown = 0x455C20,
                        kOccupied = 0x4B89E0, kSoundStart = 0x401000, kSceneDraw = 0x429530,
                        kCommonRelease = 0x4B7630;

class EntryPanelTest : public ArcadeSceneTest {
protected:
    void SetUp() override {
        ArcadeSceneTest::SetUp();
        for (const std::uint32_t a : {kEntryTime, kPositionsShown, kOccupied, kSoundStart, kSceneDraw, kCommonRelease})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        f.stand_in(kCreateRange, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return 0x6000 + (c.args[0] & 0xFF) + 0x100 * c.args[3];
        });
        // Marker x by row n (1 to 4), position p.
        std::vector<std::uint32_t> rows;
        for (std::uint32_t n = 0; n < 5; ++n)
            for (std::uint32_t p = 0; p < 4; ++p) rows.push_back(n * 100 + p * 10 + 1);
        f.image32(kMarkerRows, rows);
    }
    // The draws of one frame: animation id, x, y, 5, frame.
    struct Draw {
        std::uint32_t id;
        float x, y;
        std::uint32_t mode, frame;
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> draws() const {
        std::vector<Draw> out;
        for (const PcRaceCall& c : f.calls_to(kSceneDraw))
            out.push_back({c.args[0], std::bit_cast<float>(c.args[1]), std::bit_cast<float>(c.args[2]), c.args[3],
                           c.args[4]});
        return out;
    }
    std::uint32_t frame(std::uint32_t time, std::uint32_t shown = 2, std::uint32_t occupied = 0) {
        answers[kEntryTime] = time;
        answers[kPositionsShown] = shown;
        answers[kOccupied] = occupied;
        return run(0x4B8A20);
    }
    // A panel in its shown stage, the sound running.
    void shown(std::uint32_t counter) {
        f.put32(kPanelStage, 1);
        f.put32(kPanelCounter, counter);
        f.put32(kCountdownSound, 31);
    }
};

TEST_F(EntryPanelTest, OpenCreatesTheAnimationsAndTailsIntoTheCommonRelease) {
    f.write(0x84288C, std::vector<std::uint8_t>(0x30, 0x77));  // the panel and the word after it
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4B8840, 0, {0xA1, 0xA2});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(log(5), (Log{{kCreateRange}, {kCreateRange}, {kCommonRelease}}));
    const auto creates = f.calls_to(kCreateRange);
    EXPECT_EQ(std::vector<std::uint32_t>(creates[0].args, creates[0].args + 5),
              (std::vector<std::uint32_t>{0x2E0046, 2, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(creates[1].args, creates[1].args + 5),
              (std::vector<std::uint32_t>{0x2E0055, 3, 1, 0, 10}));
    // The common release sees the caller's own words.
    const auto tail = f.calls_to(kCommonRelease);
    EXPECT_EQ(tail[0].args[0], 0xA1u);
    EXPECT_EQ(tail[0].args[1], 0xA2u);
    // The two animations, the counter, stage and sound, the four entered
    // flags; the words at 0x842890 and 0x84289C keep theirs.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kPanelFrame, 0x6046)
                               .u32(kCountdown, 0x6055)
                               .u32(kCountdownSound, 0xFFFFFFFF)
                               .u32(kPanelCounter, 0)
                               .u32(kPanelStage, 0)
                               .bytes(kEntered, std::vector<std::uint8_t>(16, 0))));
}

TEST_F(EntryPanelTest, CloseReleasesBothOverTheCallersWord) {
    f.put32(kPanelFrame, 0x146);
    f.put32(kCountdown, 0x255);
    answers[kRelease] = 0x4285;
    f.put32(kPanelStage, 1);  // a shown panel
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4B88B0, 0, {0xCAFE});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, 0x4285u);
    const auto releases = f.calls_to(kRelease);
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].args[0], 0x146u);
    // The tail jump's argument is the caller's word, overwritten.
    EXPECT_EQ(releases[1].args[0], 0x255u);
    // Nothing of the guest but the caller's word on the stack.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(EntryPanelTest, CountdownSoundStartsInTheFirstFrameAndStopsAtTimeZero) {
    f.put32(kPanelCounter, 0);
    f.put32(kPanelStage, 0);
    f.put32(kCountdownSound, 0xFFFFFFFF);
    // Time 0 in the first frame: started and stopped in the same frame.
    EXPECT_EQ(frame(0), 1u);
    EXPECT_EQ(log(), (Log{{kEntryTime}, {kPositionsShown}, {kOccupied}, {kSoundStart}, {kSoundStop, 0}}));
    const auto start = f.calls_to(kSoundStart);
    EXPECT_EQ(std::vector<std::uint32_t>(start[0].args, start[0].args + 3), (std::vector<std::uint32_t>{0, 31, 1}));
    EXPECT_EQ(f.u32(kCountdownSound), 0xFFFFFFFFu);
    // Later frames: no start again; a running sound stops at 0 only (the
    // low 16 bits of the answer, signed).
    f.put32(kCountdownSound, 31);
    frame(0x10000);
    EXPECT_TRUE(f.calls_to(kSoundStart).empty());
    EXPECT_EQ(f.calls_to(kSoundStop).size(), 1u);
    f.put32(kCountdownSound, 31);
    frame(5);
    EXPECT_TRUE(f.calls_to(kSoundStop).empty());
    EXPECT_EQ(f.u32(kCountdownSound), 31u);
    EXPECT_EQ(f.u32(kPanelCounter), 3u);
}

TEST_F(EntryPanelTest, CountdownIsHeldAtFrameTenAndDrawnFromTheNext) {
    f.put32(kPanelStage, 0);
    f.put32(kCountdownSound, 31);
    f.put32(kCountdown, 0x255);
    f.put32(kPanelCounter, 9);
    EXPECT_EQ(frame(600), 10u);
    EXPECT_TRUE(f.calls_to(kRelease).empty());
    EXPECT_EQ(f.u32(kPanelStage), 0u);
    EXPECT_EQ(frame(600), 11u);
    EXPECT_EQ(f.u32(kPanelStage), 1u);
    ASSERT_EQ(f.calls_to(kRelease).size(), 1u);
    EXPECT_EQ(f.calls_to(kRelease)[0].args[0], 0x255u);
    const auto create = f.calls_to(kCreateRange);
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(create[0].args, create[0].args + 5),
              (std::vector<std::uint32_t>{0x2E0055, 3, 1, 10, 10}));
    EXPECT_EQ(f.u32(kCountdown), 0x6A55u);
    EXPECT_TRUE(draws().empty());
    frame(600);
    EXPECT_FALSE(draws().empty());
}

TEST_F(EntryPanelTest, SecondsDigits) {
    const struct {
        std::uint32_t time, tens, ones;
    } cases[] = {{5999, 9, 9}, {600, 1, 0}, {59, 0, 0}, {6000, 0, 0}, {0x7FFF, 4, 6}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        shown(200);
        frame(c.time, 0);
        EXPECT_EQ(draws(), (std::vector<Draw>{{0x2E000D, 300.0f, 231.0f, 5, c.tens}, {0x2E000D, 345.0f, 231.0f, 5, c.ones}}));
    }
    // A negative time draws nothing; the counter still moves on.
    shown(200);
    EXPECT_EQ(frame(0xFFFF, 4), 201u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(EntryPanelTest, PositionMarkers) {
    shown(125);
    f.write(kEntered, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(frame(60, 3, 0x2), 126u);
    const auto d = draws();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(std::vector<Draw>(d.begin() + 2, d.end()),
              (std::vector<Draw>{{0x2E0048, 301.0f, 340.0f, 5, 0},
                                 {0x2E0047, 311.0f, 340.0f, 5, 65},
                                 {0x2E0048, 321.0f, 340.0f, 5, 2}}));
    // The position freed again stays entered; a new one is marked too.
    frame(60, 3, 0x4);
    EXPECT_EQ(f.read(kEntered, 16), (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    const auto e = draws();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[3], (Draw{0x2E0047, 311.0f, 340.0f, 5, 66}));
    EXPECT_EQ(e[4], (Draw{0x2E0047, 321.0f, 340.0f, 5, 126 % 60 + 120}));
    // Bit 3 sets the fourth flag even while only one position is shown.
    frame(60, 1, 0x8);
    EXPECT_EQ(f.u32(kEntered + 12), 1u);
    const auto one = draws();
    EXPECT_EQ(std::vector<Draw>(one.begin() + 2, one.end()), (std::vector<Draw>{{0x2E0048, 101.0f, 340.0f, 5, 0}}));
    // No positions below 1.
    frame(60, 0xFFFFFFFF, 0);
    EXPECT_EQ(draws().size(), 2u);
}

// The scene loader's callees and how many argument words of each the log keeps.
const std::map<std::uint32_t, std::size_t> kLoaderArity = {
    {0x49EED0, 0}, {0x44FCC0, 1}, {0x43DB00, 1}, {0x46BBE0, 1}, {0x448AD0, 2}, {0x488090, 1}, {0x44DBB0, 1},
    {0x4F2020, 2}, {0x448980, 0}, {0x4F21B0, 0}, {0x44C220, 1}, {0x43DBA0, 2}, {0x44A080, 0}, {0x44AA80, 3},
    {0x44C2E0, 0}, {0x44C310, 2}, {0x4F0380, 1}, {0x4F0400, 1}, {0x46FC30, 1}, {0x4EF860, 0}, {0x4EF850, 0},
    {0x4F10D0, 2}, {0x4F0430, 2}, {0x49A650, 0}, {0x47F110, 0}, {0x428880, 1}, {0x4AD190, 0},
    {0x43F900, 1}, {0x440110, 2}, {0x49FA80, 5}, {0x4AD1A0, 4}, {0x4518A0, 0}, {0x4871A0, 1}, {0x4B7630, 0},
    {0x4285A0, 1}, {0x43FA90, 0}, {0x43F910, 0}, {0x42E020, 3}, {0x49B2D0, 0}, {0x43F9C0, 0}, {0x4536F0, 1}};
constexpr std::uint32_t kFlowState = 0x842840, kProgress = 0x84282C, kTarget = 0x842870, kFlowSprite = 0x842864,
                        kReplay = 0x842880, kStartTimer = 0x8367BC;

class SceneLoaderTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x842800, 0x100);
        f.block(0x836700, 0x100);
        f.block(0x799B00, 0x400);
        f.block(0x79FB00, 0x100);
        f.block(0x80FB40, 0x914);  // the records work the replay's records reset clears
        f.block(0x780200, 0x100);
        f.image(0x599800, std::vector<std::uint8_t>(0x200, 0));
        f.image(0x59BE00, std::vector<std::uint8_t>(0x400, 0));
        for (const auto& [a, n] : kLoaderArity)
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) -> std::uint32_t {
                if (c.address == 0x44C220) return 0xF000 + c.args[0];
                if (c.address == 0x44FCC0) states_at_request.push_back(fx.u32(kFlowState));
                if (c.address == 0x43FA90) {
                    if (flag == 0) --timer;
                    return 0;
                }
                if (c.address == 0x43F910) return timer;
                if (c.address == 0x43F9C0) return flag;
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        // Nothing waits.
        answers = {{0x448980, 1}, {0x4F21B0, 1}, {0x428880, 3}, {0x46BBE0, 0x4600}, {0x488090, 0x4880},
                   {0x44DBB0, 0x4DB0}};
        f.put32(kFlowSprite, 0x5E);
        f.put32(kProgress, 4);
        f.put32(kTarget, 4);
    }
    std::uint32_t run() {
        f.calls.clear();
        const auto r = f.run(0x4B7730, 0, {0xC0DE});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    Log log() const {
        Log out;
        for (const PcRaceCall& c : f.calls) {
            std::vector<std::uint32_t> e{c.address};
            const auto it = kLoaderArity.find(c.address);
            const std::size_t n = it == kLoaderArity.end() ? 0 : it->second;
            for (std::size_t i = 0; i < n; ++i) e.push_back(c.args[i]);
            out.push_back(e);
        }
        return out;
    }

    std::map<std::uint32_t, std::uint32_t> answers;
    std::vector<std::uint32_t> states_at_request;
    std::uint32_t timer = 0, flag = 0;
};

Log scene_resources() {
    Log l = {{0x46BBE0, 0}, {0x448AD0, 0x4600, 8}};
    for (const std::uint32_t id : {135, 131, 136, 133, 130, 132, 137, 129, 134, 128}) l.push_back({0x448AD0, id, 8});
    l.insert(l.end(), {{0x448AD0, 186, 8},
                       {0x448AD0, 87, 8},
                       {0x488090, 0},
                       {0x448AD0, 0x4880, 8},
                       {0x488090, 1},
                       {0x448AD0, 0x4880, 8},
                       {0x448AD0, 187, 8}});
    for (const std::uint32_t w : {0, 2, 6, 10}) l.insert(l.end(), {{0x44DBB0, w}, {0x448AD0, 0x4DB0, 9}});
    for (const auto& g : std::vector<std::vector<std::uint32_t>>{
             {6, 0}, {4, 0}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {34, 1}, {32, 0}})
        l.push_back({0x4F2020, g[0], g[1]});
    return l;
}
const Log kLanes = {
    {0x448980}, {0x4F21B0},                                                                      // 19
    {0x44C220, 0}, {0x43DBA0, 0xF000, 0}, {0x43DB00, 1}, {0x44C220, 1}, {0x43DBA0, 0xF001, 1},   // 1 to 3
    {0x44A080}, {0x44C220, 7}, {0x44C220, 6}, {0x44C220, 5}, {0x44AA80, 0xF005, 0xF006, 0xF007}, // 4, 5
    {0x44C2E0}, {0x44C220, 4}, {0x44C310, 0xF004, 0}, {0x44C220, 12}, {0x44C310, 0xF00C, 1},     // 6, 7
    {0x4F0380, 0}, {0x4F0400, 0}, {0x46FC30, 0}, {0x4EF860}, {0x4EF850},                         // 8
    {0x44C220, 8}, {0x4F10D0, 0xF008, 0}, {0x44C220, 10}, {0x4F0430, 0xF00A, 0},                 // 9
    {0x4F0380, 1}, {0x4F0400, 1}, {0x46FC30, 1},                                                 // 10
    {0x44C220, 9}, {0x4F10D0, 0xF009, 1}, {0x44C220, 11}, {0x4F0430, 0xF00B, 1}, {0x44FCC0, 0},  // 11
    {0x49A650}, {0x47F110}, {0x428880, 0x5E}};                                                   // 14 to 17
const Log kOneCar = {{0x440110, 8, 41}, {0x49FA80, 8, 0, 0, 1, 0x4081}};
Log events_and_camera(std::uint32_t camera) {
    Log l;
    for (const auto& e : std::vector<std::vector<std::uint32_t>>{
             {359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27}, {387, 52}, {362, 56}, {363, 58}})
        l.push_back({0x440110, e[0], e[1]});
    l.insert(l.end(), {{0x4518A0}, {0x4871A0, camera}, {0x4B7630}, {0x4285A0, 0x5E}});
    return l;
}

TEST_F(SceneLoaderTest, WholePathInOneCall) {
    f.put32(kFlowState, 0);
    f.put32(kReplay, 0);
    run();
    EXPECT_EQ(log(), joined({{{0x49EED0}, {0x44FCC0, 0}, {0x43DB00, 0}},
                             scene_resources(),
                             kLanes,
                             kOneCar,
                             events_and_camera(15)}));
    EXPECT_EQ(f.u32(kFlowState), 22u);
    // 12 stands only for the length of the loader request of state 11.
    EXPECT_EQ(states_at_request, (std::vector<std::uint32_t>{0, 12}));
    // The flow sprite released through the routine's own argument slot; its
    // word keeps the old handle.
    EXPECT_EQ(f.u32(kFlowSprite), 0x5Eu);
    EXPECT_TRUE(f.calls_to(0x43F900).empty());
}

TEST_F(SceneLoaderTest, ReplayCarsTheModeTimerAndCameraSixteen) {
    f.put32(kFlowState, 20);
    f.put32(kReplay, 1);
    f.put8(0x78024C, 4);
    run();
    // The records work reset (flag 0: the race's setting byte as its mode),
    // then the replay cars arm their slots themselves (8 to 11, open pending).
    Log replay = {{0x49EED0}, {0x4AD190}, {0x49FA80, 8, 0, 0, 0, 0x4081}};
    for (std::uint32_t i = 1; i < 4; ++i) replay.push_back({0x4AD1A0, 8 + i, i + 1, 0, 0});
    replay.push_back({0x43F900, 4690});
    EXPECT_EQ(log(), joined({replay, events_and_camera(16)}));
    EXPECT_EQ(f.u32(0x810128), 2u);
    EXPECT_EQ(f.u8(0x810444), 4u);
    EXPECT_EQ(f.u32(kFlowState), 22u);
    for (std::uint32_t slot = 8; slot < 12; ++slot) EXPECT_EQ(f.u8(0x79FB48 + slot), 1u);
}

TEST_F(SceneLoaderTest, WaitsLeaveTheStateAndRepeatOnlyTheirOwnSteps) {
    const struct {
        const char* what;
        std::uint32_t state;
        std::map<std::uint32_t, std::uint32_t> waiting;
        Log calls;
    } cases[] = {
        {"resources not loaded", 19, {{0x448980, 0}}, {{0x448980}}},
        {"scene owner not ready", 19, {{0x4F21B0, 0}}, {{0x448980}, {0x4F21B0}}},
        {"first collision lane", 1, {{0x43DBA0, 1}}, {{0x44C220, 0}, {0x43DBA0, 0xF000, 0}}},
        {"second collision lane", 3, {{0x43DBA0, 1}}, {{0x44C220, 1}, {0x43DBA0, 0xF001, 1}}},
        {"environment lanes",
         5,
         {{0x44AA80, 1}},
         {{0x44C220, 7}, {0x44C220, 6}, {0x44C220, 5}, {0x44AA80, 0xF005, 0xF006, 0xF007}}},
        {"first geometry lane", 7, {{0x44C310, 1}}, {{0x44C220, 4}, {0x44C310, 0xF004, 0}}},
        {"player index", 15, {{0x47F110, 1}}, {{0x47F110}}},
        {"sprite status 4", 17, {{0x428880, 4}}, {{0x428880, 0x5E}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto saved = answers;
        for (const auto& [a, v] : c.waiting) answers[a] = v;
        f.put32(kFlowState, c.state);
        for (int call = 0; call < 2; ++call) {
            run();
            EXPECT_EQ(log(), joined({{{0x49EED0}}, c.calls}));
            EXPECT_EQ(f.u32(kFlowState), c.state);
        }
        answers = saved;
    }
    // The second geometry lane waits after the first is done.
    f.put32(kFlowState, 7);
    f.stand_in(0x44C310, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[1]; });
    run();
    EXPECT_EQ(log(), (Log{{0x49EED0}, {0x44C220, 4}, {0x44C310, 0xF004, 0}, {0x44C220, 12}, {0x44C310, 0xF00C, 1}}));
    EXPECT_EQ(f.u32(kFlowState), 7u);
}

TEST_F(SceneLoaderTest, ProgressCountBeforeTheSpriteStatus) {
    f.put32(kFlowState, 17);
    f.put32(kProgress, 0);
    f.put32(kTarget, 1);
    run();
    EXPECT_EQ(log(), (Log{{0x49EED0}}));
    EXPECT_EQ(f.u32(kFlowState), 17u);
    f.put32(kProgress, 1);
    answers[0x428880] = 4;
    run();
    EXPECT_EQ(f.u32(kFlowState), 17u);
    answers[0x428880] = 3;
    run();
    EXPECT_EQ(f.u32(kFlowState), 22u);
}

TEST_F(SceneLoaderTest, StatesWithoutStepsPassStraightOn) {
    for (const std::uint32_t state : {12u, 13u, 16u}) {
        SCOPED_TRACE(state);
        answers[0x47F110] = 1;  // stop at 15 if it is reached
        f.put32(kFlowState, state);
        run();
        if (state == 16) {
            EXPECT_EQ(log(), joined({{{0x49EED0}, {0x428880, 0x5E}}, kOneCar, events_and_camera(15)}));
            EXPECT_EQ(f.u32(kFlowState), 22u);
        } else {
            EXPECT_EQ(log(), (Log{{0x49EED0}, {0x49A650}, {0x47F110}}));
            EXPECT_EQ(f.u32(kFlowState), 15u);
        }
    }
}

TEST_F(SceneLoaderTest, SteadyBodyTimersThenTheChoiceInput) {
    const struct {
        const char* what;
        std::uint32_t state, timer, flag;
        bool fade;
        std::uint32_t start, start_after;
    } cases[] = {
        {"121 counted down to 120 fades", 22, 121, 0, true, 0, 0},
        {"120 counted down to 119 does not", 22, 120, 0, false, 0, 0},
        {"120 held by the flag fades every call", 22, 120, 1, true, 0, 0},
        {"start timer 5 counts down", 22, 500, 0, false, 5, 4},
        {"start timer 0x8000 is negative", 22, 500, 0, false, 0x8000, 0x8000},
        {"state 21", 21, 500, 0, false, 0, 0},
        {"state 0xFFFFFFFF", 0xFFFFFFFF, 500, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kFlowState, c.state);
        timer = c.timer;
        flag = c.flag;
        answers[0x49B2D0] = c.start;
        f.put32(kStartTimer, c.start);
        run();
        Log want = {{0x49EED0}, {0x43FA90}, {0x43F910}};
        if (c.fade) want.push_back({0x42E020, 0, 0, 120});
        want.push_back({0x49B2D0});
        if (static_cast<std::int16_t>(c.start) > 0) want.push_back({0x43F9C0});
        // The choice input, as the caller's own routine.
        want.insert(want.end(), {{0x4536F0, 0x40}, {0x4536F0, 0x80}});
        EXPECT_EQ(log(), want);
        EXPECT_EQ(f.u16(kStartTimer), c.start_after);
        EXPECT_EQ(f.u32(kFlowState), c.state);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
