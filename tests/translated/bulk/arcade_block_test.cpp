// The arcade flow block's routines over stand-ins for every callee outside
// the set: the two set-ups and the leave, the choice's buttons and panel,
// the fade step and overlay, the four-car order, the timed notice and the
// second common sprite's release.
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Guest addresses of the block's state. Several are single bytes that share a word with a
// neighbour, such as kChoice and kPairIndex at 0x842850 and 0x842851, or kStage and kFlowByte at
// 0x842874 and 0x842875. Those must be set and read with the byte accessors, since a 32-bit write
// to one would overwrite the other.
constexpr std::uint32_t kFlowWord = 0x842820, kArmed = 0x842828, kProgress = 0x84282C, kOpen = 0x842830,
                        kOrderFrames = 0x842834, kFade = 0x842838, kFadeColour = 0x84283C, kState = 0x842840,
                        kOrder = 0x842844, kFadeStep = 0x842848, kEntryCount = 0x84284C, kChoice = 0x842850,
                        kPairIndex = 0x842851, kNotice = 0x842854, kFadeFrames = 0x842858, kTimerWord = 0x84285C,
                        kFlowWord2 = 0x842860, kSprite = 0x842864, kSpriteScene = 0x842868, kPage = 0x84286C,
                        kTarget = 0x842870, kStage = 0x842874, kFlowByte = 0x842875, kCounter = 0x842878,
                        kFirstRank = 0x84287C, kChosen = 0x842884, kCommonKind = 0x842888, kCommonFirst = 0x687774,
                        kCommonSecond = 0x687778, kRaceStage = 0x83DAE9, kStartTimer = 0x8367BC;
constexpr std::uint32_t kSetting = 0x455C20, kSetTimer = 0x43F900, kTimer = 0x43F910, kCountTimer = 0x43FA90,
                        kPlayMode = 0x43F940, kRaceKind = 0x43F950, kCourseLoad = 0x44DA00, kCourseMatrix = 0x44C0D0,
                        kCourseTable = 0x4EFB50, kPlayer = 0x47F110, kPressed = 0x4536F0, kCourseMode = 0x44C0A0,
                        kVehicleReset = 0x49FA60, kImageDraw = 0x42CFE0, kSceneDraw = 0x429530,
                        kRuntimeWord = 0x40EC60, kMusicStop = 0x401050, kEmpty = 0x49A650, kCreate = 0x428320,
                        kRelease = 0x4285A0, kClearSprites = 0x428600, kSelection = 0x49EED0;
// Start of the mapped scratch block. The order test lays four records here 0x200 bytes apart, and
// the overlay test borrows the same bytes for a bare 72-byte record.
constexpr std::uint32_t kCars = 0x0C400000;

// Shared harness: a test seeds guest memory and the answers map, calls run(), then checks the
// recorded calls, the saved EAX and the memory the routine changed.
class ArcadeBlockTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x842800, 0x100);
        f.block(0x687700, 0x100);
        f.block(0x83DA00, 0x200);
        f.block(0x836700, 0x100);
        f.block(0x799D00, 0x100);
        f.block(kCars, 0x1000);
        f.image(0x5C6B7C, {0x01, 0x00, 0x00, 0x02, 0x01, 0x01, 0x00, 0x01, 0x01, 0x02});
        // A table of scene words indexed by setting: with setting 3 the timed notice must create
        // its sprite from the word at 0x5C6B68 + 4 * 3, which is 0x90003.
        f.image32(0x5C6B68, {0x90000, 0x90001, 0x90002, 0x90003, 0x90004});
        // The level at which the fade step holds. The next two values are the floor the overlay
        // must exceed and the factor that turns a level into an alpha byte.
        f.image32(0x5B43B8, {std::bit_cast<std::uint32_t>(0.6f)});
        f.image32(0x619A34, {std::bit_cast<std::uint32_t>(0.1f)});
        f.image32(0x5A91B8, {std::bit_cast<std::uint32_t>(255.0f)});
        // The overlay must copy this word, and the one at 0x628148, bit for bit into its record.
        // Both differ from a round float in the last bits, so a routine using plain 0.5 or 160.0
        // would fail the comparison.
        f.image32(0x628134, {0x3F000001});
        f.image32(0x6280E8, {std::bit_cast<std::uint32_t>(0.05f)});
        f.image32(0x628148, {0x43200002});
        for (const std::uint32_t a :
             {kSetting, kSetTimer, kTimer, kCountTimer, kPlayMode, kRaceKind, kCourseLoad, kCourseMatrix, kCourseTable,
              kPlayer, kPressed, kCourseMode, kVehicleReset, kSceneDraw, kRuntimeWord, kMusicStop, kEmpty, kRelease,
              kClearSprites, kSelection})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        // The handle carries the low byte of the scene argument, so a stored handle shows which
        // scene made it: 0x90003 gives 0x103 and 0x00320005 gives 0x105.
        f.stand_in(kCreate, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x100 + (c.args[0] & 0xFF); });
        // The 2D image record as it was handed over.
        f.stand_in(kImageDraw, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // The record lies in the routine's stack frame, so it has to be copied during the
            // call; after the return those bytes no longer belong to it.
            image = fx.read(c.args[0], 72);
            return 0u;
        });
    }
    // Clears the call log first, so each check sees the calls of one run only. It passes no stack
    // arguments; tests that need some, or a starting EAX, call f.run directly and clear the log
    // themselves.
    void run(std::uint32_t routine, std::uint32_t ecx = 0) {
        f.calls.clear();
        const auto r = f.run(routine, ecx, {});
        EXPECT_EQ(r.removed, 0u);
        eax = r.eax;
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    // Returns the first n argument words of the i-th call to a. If there was no such call the
    // result is empty, so a comparison fails cleanly instead of reading past the list.
    std::vector<std::uint32_t> args(std::uint32_t a, std::size_t i = 0, std::size_t n = 1) const {
        const auto calls = f.calls_to(a);
        if (i >= calls.size()) return {};
        return std::vector<std::uint32_t>(calls[i].args, calls[i].args + n);
    }
    // Assembles a little-endian word byte by byte, whatever the host's byte order. The caller must
    // make sure that at + 4 does not pass the end of b.
    static std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
        return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
               std::uint32_t{b[at + 3]} << 24;
    }

    // Tests assign the whole map at once, which also drops the answers left from an earlier case.
    std::map<std::uint32_t, std::uint32_t> answers;
    std::vector<std::uint8_t> image;
    // EAX from the latest run(). Direct f.run calls do not update it.
    std::uint32_t eax = 0;
};

TEST_F(ArcadeBlockTest, ChoiceButtonsStepTheStageAndFlipThePage) {
    // Stages run from 0 to 14, and each wrap flips the page. With both buttons at stage 0, down
    // gives stage 14 on page 1, then up wraps back to stage 0 on page 0, so the two flips cancel.
    const struct {
        const char* what;
        std::uint32_t down, up;
        std::uint8_t armed, stage, page;
        std::uint8_t stage_after, page_after, choice_after, armed_after;
    } cases[] = {
        {"no button", 0, 0, 0, 3, 0, 3, 0, 0, 0},
        {"the first press only arms", 0x40, 0, 0, 3, 0, 3, 0, 0, 1},
        {"down", 0x40, 0, 1, 3, 0, 2, 0, 1, 1},
        {"down from 0 wraps to 14", 0x40, 0, 1, 0, 0, 14, 1, 1, 1},
        {"up from 14 wraps to 0", 0, 0x80, 1, 14, 1, 0, 0, 1, 1},
        {"both at 14: down then up", 0x40, 0x80, 1, 14, 0, 14, 0, 1, 1},
        {"both at 0: wrap down then up", 0x40, 0x80, 1, 0, 0, 0, 0, 1, 1},
        {"0x80 up is below 14 signed", 0, 0x80, 1, 0x80, 0, 0x81, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.stand_in(kPressed, 0, [&](TranslatedFixture&, const PcRaceCall& p) { return p.args[0] == 0x40 ? c.down : c.up; });
        f.put8(kArmed, c.armed);
        f.put8(kStage, c.stage);
        f.put8(kPage, c.page);
        f.put8(kChoice, 0);
        run(0x4B6FA0);
        // Both buttons are queried in every case, even when the flow is not yet armed or the first
        // one is down. Asking for 0x40 before 0x80 matches the down-then-up order of the results.
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPressed, kPressed}));
        EXPECT_EQ(args(kPressed, 0), std::vector<std::uint32_t>{0x40});
        EXPECT_EQ(args(kPressed, 1), std::vector<std::uint32_t>{0x80});
        EXPECT_EQ(f.u8(kStage), c.stage_after);
        EXPECT_EQ(f.u8(kPage), c.page_after);
        EXPECT_EQ(f.u8(kChoice), c.choice_after);
        EXPECT_EQ(f.u8(kArmed), c.armed_after);
    }
}

TEST_F(ArcadeBlockTest, ChoicePanelFrames) {
    const auto frames = [&] {
        // Checks the arguments that all panel draws share and returns only the fifth, the frame,
        // so the expectations below read as plain frame lists in drawing order.
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSceneDraw)) {
            EXPECT_EQ(std::vector<std::uint32_t>(c.args, c.args + 4), (std::vector<std::uint32_t>{0x32000C, 0, 0, 2}));
            out.push_back(c.args[4]);
        }
        return out;
    };
    f.put8(kArmed, 0);
    // Unarmed, the panel draws nothing, whatever the choice and stage bytes hold.
    run(0x4B7030);
    EXPECT_TRUE(f.calls.empty());
    // The race's stage.
    f.put8(kArmed, 1);
    f.put8(kChoice, 0);
    f.put8(kRaceStage, 6);
    run(0x4B7030);
    // The second frame is 10 plus the stage: stage 6 gives 16 here, and stage 5 gives 15 below.
    EXPECT_EQ(frames(), (std::vector<std::uint32_t>{0, 16, 25, 28, 30}));
    // The arcade stage, page and the pair (kind 0, level 1 at index 3).
    f.put8(kChoice, 1);
    // With the choice byte set, this stage is used in place of the race's. kRaceStage still holds
    // 6, so reading the wrong byte would give frame 16 instead of 15.
    f.put8(kStage, 5);
    f.put8(kPage, 1);
    f.put8(kPairIndex, 3);
    run(0x4B7030);
    EXPECT_EQ(frames(), (std::vector<std::uint32_t>{0, 15, 26, 28, 29}));
    // The gated panel: only in the steady state 22.
    for (const std::uint32_t state : {21u, 23u, 22u}) {
        // The armed and choice bytes stay as the last panel run left them, so only the state can
        // suppress the five draws. In the states on either side of 22 the routine also leaves the
        // incoming EAX, 0x4321, as it was.
        f.put32(kState, state);
        f.calls.clear();
        const auto r = f.run(0x4B7440, 0, {}, 0x4321);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.calls.size(), state == 22 ? 5u : 0u) << state;
        if (state != 22) {
            EXPECT_EQ(r.eax, 0x4321u);
        }
    }
}

TEST_F(ArcadeBlockTest, FadeStepHoldsAtTheMaximum) {
    putf(kFade, 0.5f);
    putf(kFadeStep, 0.25f);
    f.put32(kFadeFrames, 7);
    run(0x4B7140);
    // 0.5 + 0.25 = 0.75 passes the maximum, so the level is set to 0.6. The frame count still
    // rises, from 7 to 8, and is the routine's result; it goes on counting while the level is
    // held.
    EXPECT_EQ(fl(kFade), 0.6f);
    EXPECT_EQ(eax, 8u);
    run(0x4B7140);
    EXPECT_EQ(fl(kFade), 0.6f);
    EXPECT_EQ(f.u32(kFadeFrames), 9u);
    // Below the maximum it only adds; a NaN level never holds.
    putf(kFade, 0.125f);
    putf(kFadeStep, 0.25f);
    run(0x4B7140);
    EXPECT_EQ(fl(kFade), 0.375f);
    // Adding NaN makes the level NaN, and an ordered comparison with the maximum is then false, so
    // the result is stored instead of being replaced by 0.6.
    putf(kFadeStep, std::numeric_limits<float>::quiet_NaN());
    run(0x4B7140);
    EXPECT_TRUE(std::isnan(fl(kFade)));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(ArcadeBlockTest, FadeOverlayRecord) {
    putf(kFade, 0.5f);
    f.put32(kFadeColour, 0x12345678);
    clear_stack_top();
    // The record's other bytes lie on the stack: the initialiser clears them.
    f.write(kStackBase + 0xF000, std::vector<std::uint8_t>(0x1000, 0xCC));
    run(0x4B7180);
    EXPECT_EQ(addresses(), std::vector<std::uint32_t>{kImageDraw});
    EXPECT_EQ(f.calls[0].args[1], 0x40000000u);
    EXPECT_GE(f.calls[0].args[0], kStackBase);
    ASSERT_EQ(image.size(), 72u);
    EXPECT_EQ(word(image, 0x00), 0x3000Au);
    EXPECT_EQ(word(image, 0x14), 0x43200002u);
    EXPECT_EQ(word(image, 0x18), 0x3F000001u);
    // The alpha 127, or 0x7F, replaces the top byte 0x12 of the stored colour, while the low three
    // bytes 0x345678 pass through unchanged.
    EXPECT_EQ(word(image, 0x2C), 0x7F345678u);  // 0.5 x 255 = 127.5, truncated
    for (const std::size_t at : {4u, 8u, 0x10u, 0x1Cu, 0x28u, 0x30u, 0x44u}) EXPECT_EQ(word(image, at), 0u) << at;
    // The record's initialiser on its own: 72 bytes cleared, nothing popped,
    // EAX the record.
    f.write(kCars, std::vector<std::uint8_t>(80, 0xCC));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x42A070, 0, {kCars});
    EXPECT_EQ(r.eax, kCars);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kCars, std::vector<std::uint8_t>(72, 0))));
    // At or below the floor, or NaN: no overlay.
    for (const float level : {0.1f, 0.05f, std::numeric_limits<float>::quiet_NaN()}) {
        putf(kFade, level);
        run(0x4B7180);
        EXPECT_TRUE(f.calls.empty()) << level;
    }
}

TEST_F(ArcadeBlockTest, FourCarOrderEveryThirtyFirstCall) {
    // The keys sort in descending order and ties keep their entry order: 9, 9, 5, 1 gives entries
    // 1, 2, 0, 3. The order holds each record's byte at 0x10, hence 0xA1, 0xA2, 0xA0, 0xA3.
    const std::uint16_t keys[] = {5, 9, 9, 1};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t car = kCars + 0x200 * k;
        f.put32(0x799D18 + 60 * k, car);
        f.memory.put16(car + 0x64, keys[k]);
        f.put8(car + 0x10, static_cast<std::uint8_t>(0xA0 + k));
    }
    f.put32(kOrderFrames, 0);
    // A guard word: the order is four bytes long, and the diff below would report any change here.
    f.put32(kOrder + 4, 0x5A5A5A5A);  // past the order
    const auto built = test_support::GuestDiff::writable(f.memory);
    run(0x4B7200);
    // Entry 1 to the front first; entry 2's equal key is not swapped over it.
    EXPECT_TRUE(built.wrote(test_support::GuestWrites().bytes(kOrder, {0xA1, 0xA2, 0xA0, 0xA3}).u32(kOrderFrames, 30)));
    // The next 30 calls only count down.
    f.write(kOrder, {0, 0, 0, 0});
    for (int i = 0; i < 30; ++i) run(0x4B7200);
    EXPECT_EQ(f.u32(kOrderFrames), 0u);
    EXPECT_EQ(f.u32(kOrder), 0u);
    run(0x4B7200);
    EXPECT_EQ(f.u32(kOrderFrames), 30u);
    // A negative count builds at once; keys compare unsigned.
    f.memory.put16(kCars + 0x64, 0xFFFF);
    f.put32(kOrderFrames, 0xFFFFFFFD);
    run(0x4B7200);
    EXPECT_EQ(f.read(kOrder, 4), (std::vector<std::uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
}

TEST_F(ArcadeBlockTest, TimedNoticeAndTheModeTimer) {
    struct Case {
        std::uint32_t timer, setting, player;
        std::vector<std::uint32_t> calls;
    };
    // At 300 the notice is released, and at 1800 it is created only if the setting is 3. The 1799
    // row shows that the match is exact, because even the setting is not asked for. The timer is
    // set only when the player call answers 0.
    const Case cases[] = {
        {300, 2, 0, {kTimer, kRelease, kCountTimer, kPlayer, kSetTimer}},
        {1800, 1, 0, {kTimer, kSetting, kCountTimer, kPlayer, kSetTimer}},
        {1800, 3, 0, {kTimer, kSetting, kCreate, kCountTimer, kPlayer, kSetTimer}},
        {1799, 3, 0, {kTimer, kCountTimer, kPlayer, kSetTimer}},
        {1800, 3, 0x25, {kTimer, kSetting, kCreate, kCountTimer, kPlayer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        answers = {{kTimer, c.timer}, {kSetting, c.setting}, {kPlayer, c.player}, {kSetTimer, 0x6060}};
        f.put32(kNotice, 0x33);
        f.calls.clear();
        // The argument 0x77 fills the slot that the routine later reuses, so passing it on
        // unchanged to kSetTimer would fail the check for 0 below.
        const auto r = f.run(0x4B6E80, 0, {0x77});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(addresses(), c.calls);
        if (c.timer == 300) {
            EXPECT_EQ(args(kRelease), std::vector<std::uint32_t>{0x33});
            EXPECT_EQ(f.u32(kNotice), 0x33u);  // the old handle kept
        }
        if (c.timer == 1800 && c.setting == 3) {
            EXPECT_EQ(args(kCreate, 0, 3), (std::vector<std::uint32_t>{0x90003, 9, 2}));
            EXPECT_EQ(f.u32(kNotice), 0x103u);
        }
        if (c.player == 0) {
            // The timer set to 0 through the routine's own argument slot,
            // its answer the routine's.
            EXPECT_EQ(args(kSetTimer), std::vector<std::uint32_t>{0});
            EXPECT_EQ(r.eax, 0x6060u);
        } else {
            // With a nonzero answer kSetTimer is skipped, so EAX still holds what the player call
            // returned, 0x25.
            EXPECT_EQ(r.eax, c.player);
        }
    }
}

TEST_F(ArcadeBlockTest, SetUpAClearsTheChoiceWithTheCallersSceneWord) {
    // Fills the state block with a pattern, so that a field the routine should clear but misses,
    // or one it should leave alone but touches, differs from the expected writes.
    for (std::uint32_t a = 0x842820; a < 0x842890; a += 4) f.put32(a, 0x5A5A5A5A);
    answers = {{kSetting, 2}};
    f.put32(kStartTimer, 0x5A5A5A5A);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x4B7380, 0x00320005);
    EXPECT_EQ(addresses(),
              (std::vector<std::uint32_t>{kRuntimeWord, kPlayMode, kCourseMode, kVehicleReset, kEmpty, kCourseMatrix,
                                          kEmpty, kCourseTable, kSetting, kCreate}));
    EXPECT_EQ(args(kRuntimeWord), std::vector<std::uint32_t>{0xFFFFFFFF});
    EXPECT_EQ(args(kPlayMode), std::vector<std::uint32_t>{0});
    EXPECT_EQ(args(kCourseMode), std::vector<std::uint32_t>{0});
    EXPECT_EQ(args(kCourseTable), std::vector<std::uint32_t>{0});
    EXPECT_EQ(args(kCreate, 0, 3), (std::vector<std::uint32_t>{0x00320005, 4, 1}));  // ECX at entry
    EXPECT_EQ(eax, 0x105u);
    // Untouched: the fade, the order and the entry, and the rest of the
    // block's bytes.
    test_support::GuestWrites wr;
    // Only the low half of the timer word is written; the upper half must keep its 0x5A5A pattern.
    wr.u16(kStartTimer, 60);
    for (const std::uint32_t a : {kState, kFlowWord2, kFlowWord, kCounter, kTimerWord, kFirstRank, kProgress}) wr.u32(a, 0);
    // The sprite handle 0x105 comes from scene 0x00320005, received in ECX. The scene word itself
    // is not stored: kSpriteScene is absent from the expected writes.
    wr.u32(kOpen, 1).u32(kSprite, 0x105).u32(kTarget, 1);
    wr.u8(kChoice, 0).u8(kPairIndex, 3).u8(kArmed, 0).u8(kPage, 0).u8(kStage, 0).u8(kFlowByte, 0);
    EXPECT_TRUE(diff.wrote(wr));
}

TEST_F(ArcadeBlockTest, SetUpBByTheRaceWord) {
    // Each row gives the inputs, then the opening calls, which vary, and the values that depend on
    // the race word. The fixed run of reset calls after the head is checked separately in the
    // loop.
    struct Case {
        const char* what;
        std::uint32_t race, setting;
        std::uint8_t choice, page, stage;
        std::vector<std::uint32_t> head;  // the calls before the course reset
        std::uint32_t course_mode, scene, target;
        bool releases_second;
    };
    // In the first row the course mode is the play-mode answer 0x55000000 with its low byte
    // replaced by the race's stage 6. With race word 5 it is the bare arcade stage, and the scene
    // 0xABCDEF and target 0x77 keep their seeded values.
    const Case cases[] = {
        {"race word 3, the race's stage", 3, 2, 0, 1, 9,
         {kSetting, kRuntimeWord, kSelection, kPlayMode, kCourseMode}, 0x55000000 | 6, 0x320006, 1, true},
        {"race word 4, setting 1", 4, 1, 1, 1, 9, {kSetting, kRuntimeWord, kSelection, kPlayMode, kCourseMode}, 1,
         0x320002, 0, false},
        {"race word 4, setting 2", 4, 2, 0, 0, 9, {kSetting, kRuntimeWord, kSelection, kPlayMode, kCourseMode}, 1,
         0x320002, 1, false},
        {"race word 5, the arcade stage on its page", 5, 2, 1, 1, 9,
         {kSetting, kRuntimeWord, kSelection, kRaceKind, kCourseLoad, kPlayMode, kCourseMode}, 9, 0xABCDEF, 0x77,
         false},
        {"race word 5, the arcade stage", 5, 2, 1, 0, 12,
         {kSetting, kRuntimeWord, kSelection, kPlayMode, kCourseMode}, 12, 0xABCDEF, 0x77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers = {{kSelection, c.race}, {kSetting, c.setting}, {kPlayMode, 0x55000000}};
        f.put8(kChoice, c.choice);
        f.put8(kPage, c.page);
        f.put8(kStage, c.stage);
        f.put8(kRaceStage, 6);
        f.put32(kSpriteScene, 0xABCDEF);
        f.put32(kTarget, 0x77);
        f.put32(kCommonSecond, 0x44);
        f.put32(kProgress, 9);
        putf(kFade, 0.9f);
        f.put32(kFadeFrames, 5);
        f.put32(kFadeColour, 0);
        f.put32(kEntryCount, 12);
        f.put8(kChosen, 5);
        run(0x4B7450);
        const auto all = addresses();
        EXPECT_EQ(std::vector<std::uint32_t>(all.begin(), all.begin() + c.head.size()), c.head);
        EXPECT_EQ(std::vector<std::uint32_t>(all.begin() + c.head.size(), all.begin() + c.head.size() + 6),
                  (std::vector<std::uint32_t>{kVehicleReset, kEmpty, kCourseMatrix, kEmpty, kCourseTable, kMusicStop}));
        EXPECT_EQ(args(kPlayMode), std::vector<std::uint32_t>{c.race == 4 ? 3u : 0u});
        EXPECT_EQ(args(kCourseMode), std::vector<std::uint32_t>{c.course_mode});
        // The extra course load needs the choice, a nonzero page and a race word other than 4. The
        // row with race word 4 and setting 1 has both bytes set and still lists no load among its
        // opening calls.
        if (c.choice != 0 && c.page != 0 && c.race != 4) {
            EXPECT_EQ(args(kRaceKind), std::vector<std::uint32_t>{1});
            EXPECT_EQ(args(kCourseLoad, 0, 2), (std::vector<std::uint32_t>{1, 0}));
        }
        EXPECT_EQ(f.u32(kSpriteScene), c.scene);
        EXPECT_EQ(args(kCreate, 0, 3), (std::vector<std::uint32_t>{c.scene, 4, 1}));
        EXPECT_EQ(f.u32(kSprite), 0x100 + (c.scene & 0xFF));
        // Releasing the second common sprite also replaces its handle with 0xFFFFFFFF; otherwise
        // the seeded 0x44 stays and kRelease is not called at all.
        EXPECT_EQ(f.u32(kCommonSecond), c.releases_second ? 0xFFFFFFFFu : 0x44u);
        EXPECT_EQ(f.calls_to(kRelease).size(), c.releases_second ? 1u : 0u);
        EXPECT_EQ(f.u32(kTarget), c.target);
        EXPECT_EQ(f.u32(kProgress), 0u);
        EXPECT_EQ(f.u16(kStartTimer), 60u);
        EXPECT_EQ(fl(kFade), 0.0f);
        EXPECT_EQ(f.u32(kFadeFrames), 0u);
        EXPECT_EQ(f.u32(kFadeColour), 0xFFFFFFFFu);
        EXPECT_EQ(fl(kFadeStep), 0.05f);
        EXPECT_EQ(f.u8(kChosen), 5u);
        EXPECT_EQ(f.u32(kState), 0u);
        EXPECT_EQ(f.u32(kOpen), 1u);
    }
    // The chosen entry clamped to the table.
    for (const auto& [chosen, after] : {std::pair{12, 0}, std::pair{0xFF, 0}, std::pair{11, 11}, std::pair{0x80, 0}}) {
        answers = {{kSelection, 5}};
        f.put8(kChosen, static_cast<std::uint8_t>(chosen));
        run(0x4B7450);
        EXPECT_EQ(f.u8(kChosen), after) << chosen;
    }
}

TEST_F(ArcadeBlockTest, LeaveShowsCommonAnimationKindOneAnew) {
    f.put32(kCommonFirst, 0x21);
    f.put32(kCommonSecond, 0x22);
    f.put32(kCommonKind, 2);
    f.put32(kFlowWord2, 5);
    f.put32(kOpen, 0);
    f.put32(kFlowWord, 6);
    const auto left = test_support::GuestDiff::writable(f.memory);
    run(0x4B7660);
    // Both old sprites are released before either new one is created, so the handles 0x21 and 0x22
    // must be read before their words are overwritten.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kClearSprites, kEmpty, kEmpty, kRelease, kRelease, kCreate, kCreate}));
    EXPECT_EQ(f.calls_to(kEmpty)[1].args[0], 1u);
    EXPECT_EQ(args(kRelease, 0), std::vector<std::uint32_t>{0x21});
    EXPECT_EQ(args(kRelease, 1), std::vector<std::uint32_t>{0x22});
    EXPECT_EQ(args(kCreate, 0, 3), (std::vector<std::uint32_t>{0x330001, 1, 0}));
    EXPECT_EQ(args(kCreate, 1, 3), (std::vector<std::uint32_t>{0x330000, 1, 0}));
    // The handles tell the two creations apart: scene 0x330001 gives 0x101 for the first word and
    // 0x330000 gives 0x100 for the second. The kind changes from 2 to 1 in the same step.
    EXPECT_TRUE(left.wrote(test_support::GuestWrites()
                              .u32(kCommonFirst, 0x101)
                              .u32(kCommonSecond, 0x100)
                              .u32(kCommonKind, 1)
                              .u32(kFlowWord2, 0)
                              .u32(kOpen, 1)
                              .u32(kFlowWord, 0)));
    // The second common sprite's release on its own, with its answer.
    answers = {{kRelease, 0x9191}};
    f.put32(kCommonSecond, 0x31);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x4B7360);
    EXPECT_EQ(args(kRelease), std::vector<std::uint32_t>{0x31});
    // The handle word is the only memory changed: it becomes 0xFFFFFFFF, while the release's own
    // answer passes through in EAX.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kCommonSecond, 0xFFFFFFFF)));
    EXPECT_EQ(eax, 0x9191u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
