// The ghost and course boards together: every path they refuse with the
// condition that raises it, the flow ghost board -> course board over one
// owner word and one globals block, the image copies they read, and what a
// missing licence or common block does to a slot.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "frontend/frontend_board_entries.h"
#include "frontend/frontend_glue.h"
#include "runtime/native_runtime_context.h"

#include "tests/frontend/ghosts_courses_fixture.h"

namespace {

using namespace velora::ghosts_courses_fixture;
namespace g = velora::platform::rankings::ghost;
namespace c = velora::platform::rankings::course;
namespace gl = velora::platform::rankings::globals;
namespace cs = velora::platform::carousel;

// The five slots of one board as plain function pointers, so that one test body can drive either
// board. Control alone has a third parameter, through which it hands back the frame's result.
// Display is not among them, so a test that draws has to name that slot itself.
struct Slots {
    bool (*construct)(vp::FrontendRankings&, vp::FrontendRankingServices&);
    bool (*init)(vp::FrontendRankings&, vp::FrontendRankingServices&);
    bool (*control)(vp::FrontendRankings&, vp::FrontendRankingServices&, u32&);
    bool (*suspend)(vp::FrontendRankings&, vp::FrontendRankingServices&);
    bool (*destroy)(vp::FrontendRankings&, vp::FrontendRankingServices&);
};
const Slots kGhost{vp::frontend_ghosts_construct_4cebf0, vp::frontend_ghosts_init_4cece0,
                   vp::frontend_ghosts_control_4cef30, vp::frontend_ghosts_suspend_4ce3e0,
                   vp::frontend_ghosts_destroy_4ce830};
const Slots kCourse{vp::frontend_courses_construct_4d05e0, vp::frontend_courses_init_4d01a0,
                    vp::frontend_courses_control_4d06d0, vp::frontend_courses_suspend_4cfb40,
                    vp::frontend_courses_destroy_4d00d0};

// One board of a flow over a shared world.
struct Screen : Board {
    // Keeps only a reference to the slot table, which must outlive the screen; kGhost and kCourse
    // do, being namespace constants.
    Screen(World& w, const Slots& s) : Board(w), slots(s) {}
    const Slots& slots;
    // Init runs only if construct succeeded, so after a false return fault_out belongs to the
    // first slot that failed.
    bool open() { return run(slots.construct) && run(slots.init); }
    // Runs one control frame. Buttons are queued as scripted input that this call uses up, so a
    // press lasts a single frame; with no buttons nothing is queued and the board gets an idle
    // frame, unless inputs pushed earlier are still waiting. The return type rules out ASSERT
    // here, so a failed control is recorded and the test goes on.
    u32 frame(u32 buttons = 0, u32 second = 0) {
        if (buttons != 0 || second != 0) press(buttons, second);
        // No test expects 0xDEAD, so a control call that leaves its result unwritten shows up in a
        // caller that compares it.
        u32 out = 0xDEAD;
        EXPECT_TRUE(control(slots.control, out)) << std::hex << fault_out;
        return out;
    }
    // Suspend has to succeed before destroy is run.
    bool close() { return run(slots.suspend) && run(slots.destroy); }
};

class GhostsCourses : public WithImage {};

// Table test: each row breaks one condition and names the address expected both in the call's
// fault_out and in the board's lasting state.fault. A row with address 0 expects the call to pass
// and both to read 0.
TEST_F(GhostsCourses, EveryRefusedPathLatchesItsAddress) {
    enum When { kAtInit, kAtControl };
    struct Row {
        const char* condition;
        const Slots& board;
        u32 word;
        When when;
        std::function<void(World&, Screen&)> arrange;
        u32 address;  // 0: no refusal
    };
    const Row rows[] = {
        {"ghost: globals +47 set at control's entry", kGhost, 0x880, kAtControl,
         [](World& w, Screen&) { w.globals[gl::kRefused47] = 1; }, 0x4CEF4D},
        {"ghost: globals +47 set at init", kGhost, 0x880, kAtInit,
         [](World& w, Screen&) { w.globals[gl::kRefused47] = 1; }, 0x4CEE7F},
        {"ghost: object +659 set", kGhost, 0x880, kAtControl, [](World&, Screen& b) { b.set_byte(g::kMustBeZero, 1); },
         0x4CF001},
        {"ghost: globals +45 set", kGhost, 0x880, kAtControl,
         [](World& w, Screen&) { w.globals[gl::kRefused45] = 1; }, 0x4CF09E},
        {"ghost: object +160064 set", kGhost, 0x880, kAtControl,
         [](World&, Screen& b) { b.set_byte(g::kMustBeZero2, 1); }, 0x4CF17C},
        {"course: ranking mode 0x40 at init", kCourse, 0x40, kAtInit, [](World&, Screen&) {}, 0x4CFCE6},
        {"course: ranking mode 0xA0 at init", kCourse, 0xA0, kAtInit, [](World&, Screen&) {}, 0x4CFCE6},
        {"course: the mode changes under control", kCourse, 0x80, kAtControl,
         [](World& w, Screen&) { w.set_owner_word(0x20); }, 0x4CFCE6},
        {"course: globals +47 set, +48 clear at init", kCourse, 0x80, kAtInit,
         [](World& w, Screen&) { w.globals[gl::kRefused47] = 1; }, 0x4D02D3},
        {"course: globals +47 and +48 set at init pass", kCourse, 0x80, kAtInit,
         [](World& w, Screen&) {
             // The counterpart of the row before it: +47 alone stops the course board's init at
             // 0x4D02D3, while +47 together with +48 lets it through.
             w.globals[gl::kRefused47] = 1;
             w.globals[gl::kWith47] = 1;
         },
         0},
        {"course: globals +47 set at control's entry", kCourse, 0x80, kAtControl,
         [](World& w, Screen&) { w.globals[gl::kRefused47] = 1; }, 0x4D06EB},
        {"course: object +976 set", kCourse, 0x80, kAtControl, [](World&, Screen& b) { b.set_byte(c::kMustBeZero, 1); },
         0x4D07B2},
        {"course: globals +45 set", kCourse, 0x80, kAtControl,
         [](World& w, Screen&) { w.globals[gl::kRefused45] = 1; }, 0x4D0849},
        {"course: object +160388 set", kCourse, 0x80, kAtControl,
         [](World&, Screen& b) { b.set_byte(c::kMustBeZero2, 1); }, 0x4D0B2E},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.condition);
        // A fresh world for each row, because the arrange steps write to globals and the owner
        // word and would otherwise leak into the rows after it.
        World w;
        Screen b(w, r.board);
        w.set_owner_word(r.word);
        ASSERT_TRUE(b.run(r.board.construct));
        bool ok = true;
        // For an init row the condition is arranged between construct and init. For a control row
        // init must pass first, so the refusal can only come from control; this also keeps the
        // object bytes from being set before construct and init have run.
        if (r.when == kAtInit) {
            r.arrange(w, b);
            ok = b.run(r.board.init);
        } else {
            ASSERT_TRUE(b.run(r.board.init)) << std::hex << b.fault_out;
            r.arrange(w, b);
            u32 out = 0;
            ok = b.control(r.board.control, out);
            // No control row expects a pass, so the result must still hold the 0 it started with:
            // a refused frame reports no outcome.
            EXPECT_EQ(out, 0u);
        }
        EXPECT_EQ(ok, r.address == 0);
        EXPECT_EQ(b.fault_out, r.address);
        EXPECT_EQ(b.state.fault, r.address);
    }
}

// Each board builds its base on the previous-action word and draws its
// texts in the fonts: without the word the construct fails at the base's
// routine, without the fonts the display at the font's. With both the same
// board constructs and draws.
TEST_F(GhostsCourses, ABoardWithoutThePreviousActionWordOrTheFontsFailsAtTheirRoutines) {
    struct Board2 {
        const char* name;
        const Slots& slots;
        u32 word;
        bool (*display)(vp::FrontendRankings&, vp::FrontendRankingServices&);
    };
    const Board2 boards[] = {{"ghost", kGhost, 0x880, vp::frontend_ghosts_display_4ce3b0},
                             {"course", kCourse, 0x80, vp::frontend_courses_display_4cfb10}};
    for (const Board2& board : boards) {
        // Gap 0 leaves nothing out and is the control case, gap 1 withholds the previous-action
        // word, gap 2 the fonts.
        for (const int gap : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << board.name << " " << gap);
            World w;
            Screen b(w, board.slots);
            w.set_owner_word(board.word);
            b.no_last_action = gap == 1;
            const bool built = b.run(board.slots.construct);
            EXPECT_EQ(built, gap != 1);
            if (gap == 1) {
                EXPECT_EQ(b.fault_out, 0x48F480u);
                // The construct failed as expected, so there is no built board to init or draw.
                continue;
            }
            ASSERT_TRUE(b.run(board.slots.init)) << std::hex << b.fault_out;
            // The flag takes effect when the next call's services are built. Setting it after init
            // pins the failure on display.
            b.no_fonts = gap == 2;
            EXPECT_EQ(b.run(board.display), gap != 2);
            EXPECT_EQ(b.fault_out, gap == 2 ? 0x42CA60u : 0u);
        }
    }
}

TEST_F(GhostsCourses, TheGhostLeaveStepRefusesAnItemBeyondItsTable) {
    // The carousel offers items 0 and 1 only (its tick refuses others first),
    // so the step is reached here directly.
    struct Row {
        i32 item;
        u32 fault;
        u32 next;
    };
    // Items 0 and 1 lead to screens 38 and 39. The refused rows sit just past each end of that
    // range, 2 above and -1 below, so a check of the upper bound alone would not be enough. Both
    // must leave 83 in word 4.
    const Row rows[] = {{0, 0, 38}, {1, 0, 39}, {2, 0x4CF3B2, 83}, {-1, 0x4CF3B2, 83}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        World w;
        Screen b(w, kGhost);
        w.set_owner_word(0x880);
        ASSERT_TRUE(b.open());
        vp::FrontendRankingServices s = b.services();
        u32 fault = 0;
        // Called directly, the step reports a refusal by throwing rk::Fault instead of returning
        // false, so the address is taken from the exception and not from fault_out.
        try {
            rk::ghost_leave(b.state, s, r.item);
        } catch (const rk::Fault& f) {
            fault = f.address;
        }
        EXPECT_EQ(fault, r.fault);
        EXPECT_EQ(b.word(4), r.next);
        // The leave mark is set for an accepted item only; a refused one must not start the
        // board's exit.
        EXPECT_EQ(b.byte(g::kLeave), r.fault == 0 ? 1 : 0);
    }
}

TEST_F(GhostsCourses, GhostBoardThenCourseBoardOverOneOwnerWordAndGlobals) {
    World w;
    // The modes menu left ranking mode 0x80 and table choice 1; an earlier
    // visit of the course board remembered course 9 (second set).
    w.set_owner_word(0x80 | 1 | (9u << 12));
    // This byte goes with the course number in the owner word: course 9 in the second set opens as
    // item 9 - 6 = 3, which is checked once the course board is up.
    w.globals[gl::kRememberedSet] = 1;
    {
        // Each visit has its own block and so its own state record. Only the world outlives it,
        // which means that whatever the next board knows must have come through the owner word,
        // the globals or the licence.
        Screen ghost(w, kGhost);
        ASSERT_TRUE(ghost.open()) << std::hex << ghost.fault_out;
        EXPECT_EQ(ghost.sword(g::kCarousel + cs::kCurrent), 1) << "bit 0x800 clear: the ghosts";
        EXPECT_EQ(w.globals[gl::kGhostEntries], 1);
        ghost.frame(kLeft);
        EXPECT_EQ(w.globals[gl::kGhostEntries], 0);
        // Leaving takes two frames: the confirm frame itself still returns 0, and the idle frame
        // after it returns 1.
        EXPECT_EQ(ghost.frame(kConfirm), 0u);
        EXPECT_EQ(ghost.frame(), 1u);
        EXPECT_EQ(ghost.word(4), 38u);
        ASSERT_TRUE(ghost.close());
    }
    // The ghost board added bit 0x800 for item 0 and kept the mode, the table choice and the
    // course: 0x9081 became 0x9881.
    EXPECT_EQ(w.owner_word(), 0x80u | 1 | 0x800 | (9u << 12));
    {
        Screen course(w, kCourse);
        ASSERT_TRUE(course.open()) << std::hex << course.fault_out;
        EXPECT_EQ(course.byte(c::kSet), 1);
        EXPECT_EQ(course.sword(c::kCarousel + cs::kCurrent), 3);
        EXPECT_EQ(course.word(c::kCarousel + cs::kTable), 0x5CA5A8u) << "table choice 1, second set";
        EXPECT_EQ(w.globals[gl::kCourseSet], 1);
        // Item 4 of the second set with table choice 1 needs bit 201.
        w.unlock(201);
        // Bit 201 lies in licence byte 40 + 201 / 8 = 65 with mask 1 << 1. Setting it after open
        // is early enough, because these frames are handed the same licence record.
        EXPECT_EQ(course.frame(kRight), 0u);
        EXPECT_EQ(course.frame(kConfirm), 0u);
        EXPECT_EQ(course.frame(), 1u);
        EXPECT_EQ(course.word(4), 10u) << "on to the car select";
        EXPECT_EQ(course.sounds, (std::vector<u32>{1, 64}));
        ASSERT_TRUE(course.close());
    }
    // Moving from item 3 to item 4 changed only the course bits, from 9 to 10, so the word is now
    // 0xA881.
    EXPECT_EQ(w.owner_word(), 0x80u | 1 | 0x800 | (10u << 12));
    EXPECT_EQ(w.globals[gl::kRememberedSet], 1);
    {
        // Back on the ghost board: item 0, as bit 0x800 says; its back keeps
        // the bit.
        Screen ghost(w, kGhost);
        ASSERT_TRUE(ghost.open());
        EXPECT_EQ(ghost.sword(g::kCarousel + cs::kCurrent), 0);
        EXPECT_EQ(ghost.frame(kRight), 0u);
        EXPECT_EQ(ghost.frame(kConfirm), 0u);
        EXPECT_EQ(ghost.frame(), 1u);
        EXPECT_EQ(ghost.word(4), 39u);
        ASSERT_TRUE(ghost.close());
    }
    EXPECT_EQ(w.owner_word(), 0x80u | 1 | (10u << 12)) << "item 1 clears bit 0x800";
    {
        // The course board again: course 10 is item 4 of the second set;
        // back forgets it and the set but leaves bit 0x800 as it is.
        w.set_owner_word(w.owner_word() | 0x800);
        Screen course(w, kCourse);
        ASSERT_TRUE(course.open());
        EXPECT_EQ(course.sword(c::kCarousel + cs::kCurrent), 4);
        EXPECT_EQ(course.frame(kBack), 0u);
        // Back also takes effect one frame late, but returns 2 where confirm returns 1.
        EXPECT_EQ(course.frame(), 2u);
        ASSERT_TRUE(course.close());
    }
    // The course bits are cleared, giving 0x881, while mode, table choice and bit 0x800 stay.
    EXPECT_EQ(w.owner_word(), 0x80u | 1 | 0x800);
    EXPECT_EQ(w.globals[gl::kRememberedSet], 0);
    {
        // With no course and no set remembered, the board falls back to the first set at item 0.
        Screen course(w, kCourse);
        ASSERT_TRUE(course.open());
        EXPECT_EQ(course.byte(c::kSet), 0);
        EXPECT_EQ(course.sword(c::kCarousel + cs::kCurrent), 0);
    }
}

TEST_F(GhostsCourses, TheFlowThroughTheRuntimeEntries) {
    // The runtime's own owner object, globals block, input and sound hook.
    auto context = std::make_unique<vp::NativeRuntimeContext>();
    // The frontend state needs its context pointer, sprite timings, step, fonts, texts and sound
    // hook before the first entry call. The fonts, texts and sound list are locals passed by
    // address, so they must stay alive through the last call.
    vp::NativeEventFunction36State& s = context->frontend;
    s.context = context.get();
    const std::vector<vp::FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
    s.sprites.bind_timing(0x44, scenes);
    s.frame_seconds = 1.0f;
    const vp::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    s.font_pack = &fonts;
    vp::FrontendTextTable texts;
    const std::vector<std::uint8_t> table = text_table_file(835, "RANKING");
    ASSERT_TRUE(texts.parse(table.data(), table.size()));
    context->session.text_table = &texts;
    std::vector<u32> sounds;
    context->session.effect.user = &sounds;
    context->session.effect.play = [](void* user, u32 sound) {
        static_cast<std::vector<u32>*>(user)->push_back(sound);
        return true;
    };
    const velora::driving::Bytes owner = vp::frontend_owner_bytes(s);
    owner.put32(524, 0x880 | (4u << 12));
    // Runs one control frame through an entry, 8 being the control call. The input is cleared
    // first, so a button from the previous frame is not seen as still held.
    const auto frame = [&](unsigned (*entry)(vp::NativeEventFunction36State&, unsigned), u32 buttons) {
        s.event.input = {};
        s.event.input.buttons = buttons;
        return entry(s, 8);
    };

    // The entry takes either the construct routine's address or a small slot offset; construct has
    // to come first, then 4 for init.
    ASSERT_EQ(vp::native_ghosts_virtual(s, 0x4CEBF0), 1u);
    ASSERT_EQ(vp::native_ghosts_virtual(s, 4), 1u) << std::hex << s.event.missing;
    const vp::FrontendRankings& ghost = s.rankings[static_cast<unsigned>(vp::NativeBoard::ghosts)];
    EXPECT_EQ(ghost.buffer.size(), 162408u);
    EXPECT_EQ(frame(vp::native_ghosts_virtual, kConfirm), 0u);
    EXPECT_EQ(frame(vp::native_ghosts_virtual, 0), 1u);
    EXPECT_EQ(velora::driving::Bytes::load32(ghost.buffer.data() + 4), 38u);
    EXPECT_EQ(vp::native_ghosts_virtual(s, 12), 0u);
    EXPECT_EQ(vp::native_ghosts_virtual(s, 16), 0u);
    EXPECT_EQ(vp::native_ghosts_virtual(s, 0), 0u);

    ASSERT_EQ(vp::native_courses_virtual(s, 0x4D05E0), 1u);
    ASSERT_EQ(vp::native_courses_virtual(s, 4), 1u) << std::hex << s.event.missing;
    const vp::FrontendRankings& course = s.rankings[static_cast<unsigned>(vp::NativeBoard::courses)];
    // The view type wants a mutable pointer, hence the const_cast; the buffer is only read here.
    // With no second set remembered, course 4 in the owner word is item 4 directly.
    EXPECT_EQ(velora::driving::Bytes(const_cast<std::uint8_t*>(course.buffer.data()), course.buffer.size())
                  .i32(c::kCarousel + cs::kCurrent),
              4);
    EXPECT_EQ(frame(vp::native_courses_virtual, kLeft), 0u);
    EXPECT_EQ(frame(vp::native_courses_virtual, kConfirm), 0u);
    EXPECT_EQ(frame(vp::native_courses_virtual, 0), 1u);
    EXPECT_EQ(velora::driving::Bytes::load32(course.buffer.data() + 4), 10u);
    // Left moved from item 4 to item 3, and confirm stored that as course 3; the 0x880 part is
    // untouched.
    EXPECT_EQ(owner.u32(524), 0x880u | (3u << 12));
    // One list collects the sounds of both visits, so these two entries are everything the whole
    // flow played.
    EXPECT_EQ(sounds, (std::vector<u32>{1, 64}));
    EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(vp::NativeBoard::courses)], 0u);
    EXPECT_EQ(s.welcome.board_fault[static_cast<unsigned>(vp::NativeBoard::ghosts)], 0u);
}

// The ghost board accepts mode 0x20 and can be confirmed; the course board constructs with it too,
// and only its init refuses.
TEST_F(GhostsCourses, ARankingModeOtherThan80StopsTheFlowAtTheCourseBoard) {
    World w;
    w.set_owner_word(0x20);
    Screen ghost(w, kGhost);
    ASSERT_TRUE(ghost.open());
    ghost.frame(kLeft);
    EXPECT_EQ(ghost.frame(kConfirm), 0u);
    // Word 4 already holds the next screen on the confirm frame, before the later frame that
    // reports the exit.
    EXPECT_EQ(ghost.word(4), 38u);
    Screen course(w, kCourse);
    ASSERT_TRUE(course.run(kCourse.construct));
    EXPECT_FALSE(course.run(kCourse.init));
    EXPECT_EQ(course.fault_out, 0x4CFCE6u);
}

TEST_F(GhostsCourses, AMissingLicenceOrCommonBlockFailsTheSlotAtItsOwnAddress) {
    {
        World w;
        Screen ghost(w, kGhost);
        w.set_owner_word(0x880);
        ASSERT_TRUE(ghost.run(kGhost.construct));
        // Taken away only after construct has passed, so the fault carries the address of init,
        // 0x4CECE0.
        ghost.no_common = true;
        EXPECT_FALSE(ghost.run(kGhost.init));
        EXPECT_EQ(ghost.fault_out, 0x4CECE0u);
    }
    {
        // Item 5 is read from the licence's unlock bits every frame.
        World w;
        Screen course(w, kCourse);
        w.set_owner_word(0x80 | (5u << 12));
        ASSERT_TRUE(course.open());
        // Open ran with the licence present; it is missing for the control frame alone, which must
        // then fail at control's address and latch it in the state.
        course.no_licence = true;
        u32 out = 0;
        EXPECT_FALSE(course.control(kCourse.control, out));
        EXPECT_EQ(course.fault_out, 0x4D06D0u);
        EXPECT_EQ(course.state.fault, 0x4D06D0u);
    }
}

TEST_F(GhostsCourses, TheDefaultImageGivesTheNextScreensAndTheCourseTables) {
    // These two keys are the screens the ghost board puts in word 4 for items 0 and 1.
    EXPECT_EQ(rk::NextKey690e80[0], 38u);
    EXPECT_EQ(rk::NextKey690e80[1], 39u);
    // The four tables share these frame ranges and differ only in their scene. Odd entries hold a
    // single frame, the even ones run between them, and the last is the only one to run backwards,
    // from 160 to 130.
    const u32 frames[13][2] = {{0, 10},    {10, 10},   {10, 40},   {40, 40},   {40, 70},   {70, 70},  {70, 100},
                               {100, 100}, {100, 130}, {130, 130}, {130, 160}, {160, 160}, {160, 130}};
    struct Table {
        const std::array<vp::FrontendCarouselEntry, 25>& copy;
        u32 address;
        u32 scene;
    };
    // An entry takes 300 / 25 = 12 bytes, and the tables start 0xA0 = 160 bytes apart, so thirteen
    // entries (156 bytes) fit before the next table. A 25-entry copy therefore reads into its
    // neighbour: entry 23 starts at byte 276 and its second word at 280, which is byte 120 of the
    // following table, the scene of that table's entry 10.
    const Table tables[] = {{rk::Carousel5ca3c8, 0x5CA3C8, 0x44002C},
                            {rk::Carousel5ca468, 0x5CA468, 0x44009E},
                            {rk::Carousel5ca508, 0x5CA508, 0x440032},
                            {rk::Carousel5ca5a8, 0x5CA5A8, 0x44009D}};
    velora::test_support::SyntheticImage image;
    for (const Table& t : tables) {
        SCOPED_TRACE(t.address);
        for (std::size_t i = 0; i < 13; ++i) {
            EXPECT_EQ(t.copy[i].scene, t.scene) << i;
            EXPECT_EQ(t.copy[i].first, frames[i][0]) << i;
            EXPECT_EQ(t.copy[i].last, frames[i][1]) << i;
        }
        // The copy runs on past the thirteen entries, 300 bytes in all.
        EXPECT_EQ(std::memcmp(t.copy.data(), image.at(t.address, 300), 300), 0);
    }
    // Entry 23 of the first table, the idle entry of item 11, lies in the
    // second table.
    EXPECT_EQ(rk::Carousel5ca3c8[23].first, 0x44009Eu);
}

}  // namespace
