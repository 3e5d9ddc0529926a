// The course rankings board slot by slot: construct's object, init from the
// remembered course and set, and control's state machine over scripted
// input with the sound hook's log and the call log.
#include <gtest/gtest.h>

#include "tests/frontend/ghosts_courses_fixture.h"
// After the fixture: the boards' parts name the rankings globals it brings.
#include "frontend/frontend_rankings_board48_board50_parts.h"

namespace {

using namespace velora::ghosts_courses_fixture;
namespace c = velora::platform::rankings::course;
namespace gl = velora::platform::rankings::globals;
namespace lst = velora::platform::rankings::list;
namespace cs = velora::platform::carousel;

// List fields are given as offsets from the start of the list, so a board offset is this base plus
// an lst:: offset. The call log names its objects by board offset too, which is why later checks
// add the two.
constexpr std::size_t kListAt = c::kList;

// Drives the board through its slots and reads state back by byte offset. The slot wrappers return
// false when the slot faults, and fault_out then holds the faulting address.
struct Course : Board {
    using Board::Board;
    bool construct() { return run(vp::frontend_courses_construct_4d05e0); }
    bool init() { return run(vp::frontend_courses_init_4d01a0); }
    bool display() { return run(vp::frontend_courses_display_4cfb10); }
    bool suspend() { return run(vp::frontend_courses_suspend_4cfb40); }
    bool destroy() { return run(vp::frontend_courses_destroy_4d00d0); }
    bool step(u32& out) { return control(vp::frontend_courses_control_4d06d0, out); }
    // Runs one control step, queuing input beforehand if there is some. The result starts as
    // 0xDEAD, which no test expects, so a step that succeeds without writing its result can't pass
    // for 0, 1 or 2. A failing step is recorded as a test failure here, so tests that want a fault
    // must call press and step themselves.
    u32 frame(u32 buttons = 0, u32 second = 0) {
        if (buttons != 0 || second != 0) press(buttons, second);
        u32 out = 0xDEAD;
        EXPECT_TRUE(step(out)) << std::hex << fault_out;
        return out;
    }
    // The returned object is a view of the board's own bytes: tests write through the temporary
    // with puti or data and the next slot sees the change. It needs a constructed board, since the
    // list lies inside the state buffer.
    velora::driving::Bytes list() { return rk::clist(state); }
    i32 item() { return sword(c::kCarousel + cs::kCurrent); }
    i32 count() { return list().i32(lst::kCount); }
    std::uint8_t focus() { return byte(c::kFocus); }
    std::uint8_t arrows() { return list().data[lst::kArrows]; }
    // A handle of -1 means that the resource holds nothing. Construct leaves the resources in that
    // state, and suspend brings the lock, title, marker and set sprite back to it.
    bool holds(std::size_t resource) { return sword(resource + vp::ui_resource::kHandle) != -1; }
};

// The owner word of ranking mode 0x80 with table choice u, bit 0x800 and
// remembered course x.
constexpr u32 owner(u32 u, u32 x = 0, bool remembered = false) {
    // The course sits from bit 12 up. For example, owner(1, 9, true) is 0x80 | 1 | 0x800 | 0x9000
    // = 0x9881. The course is not masked, so it must stay below 64 to fit the six bits that a
    // confirm rewrites.
    return 0x80 | u | (remembered ? 0x800u : 0u) | (x << 12);
}

// The board keeps a reference to the world, so world has to stay declared before it: members are
// built in declaration order and destroyed in reverse. Tests that loop over rows make their own
// pair instead, so that nothing carries over from one row to the next.
class CourseBoard : public WithImage {
protected:
    // The owner word and the remembered set must be in place before init, which picks the course
    // from them. Sounds and calls made while opening are dropped, so a test counts just what its
    // own frames cause. It returns void because the ASSERT macros need that.
    void open(u32 word, std::uint8_t set = 0) {
        world.set_owner_word(word);
        world.globals[gl::kRememberedSet] = set;
        ASSERT_TRUE(board.construct());
        ASSERT_TRUE(board.init()) << std::hex << board.fault_out;
        board.sounds.clear();
        board.log.clear();
    }
    World world;
    Course board{world};
};

// The buffer starts larger than the object and full of 0xAA. A field that construct forgot to
// write would read 0xAA and not zero, and the size check shows that the old length of 163740 is
// cut to 162728.
TEST_F(CourseBoard, ConstructBuildsTheObjectOverAnyEarlierBytes) {
    board.state.buffer.assign(163740, 0xAA);
    ASSERT_TRUE(board.construct());
    EXPECT_EQ(board.state.buffer.size(), 162728u);
    EXPECT_EQ(board.state.constructed, 1);
    EXPECT_EQ(board.word(0), 0x5CA6CCu);
    EXPECT_EQ(board.word(4), 0u);
    EXPECT_EQ(board.word(8), 38u);
    // These five resources start with no handle and play mode 1. The one at offset 60 is the last
    // to be reset on destroy.
    for (const std::size_t at : {std::size_t{60}, c::kLock, c::kTitle, c::kMarker, c::kSetSprite}) {
        EXPECT_EQ(board.sword(at + vp::ui_resource::kHandle), -1) << at;
        EXPECT_EQ(board.word(at + vp::ui_resource::kPlayMode), 1u) << at;
    }
    for (const std::size_t at : {c::kText, c::kFilterText})
        EXPECT_EQ(board.word(at), vp::text_widget::kVtable) << at;
    EXPECT_EQ(board.word(kListAt + lst::kFrameTable), 0x5E70F8u);
    // Construct leaves the list at kind 3; init later changes it to 1, the kind that most of the
    // tests below start from.
    EXPECT_EQ(board.sword(kListAt + lst::kKind), 3);
    // The zero checks cover the gaps between the embedded objects. A field added to one of these
    // ranges with a start value other than zero would have to be taken out of its loop.
    for (std::size_t at = 52; at < 56; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = c::kMustBeZero; at < c::kList; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = c::kTop; at < c::kText; ++at) EXPECT_EQ(board.byte(at), 0) << at;
    for (std::size_t at = c::kStepCopy; at < c::kSize; ++at) EXPECT_EQ(board.byte(at), 0) << at;
}

// Init, control and display refuse an unconstructed board and report their own entry address as
// the fault. Suspend and destroy succeed instead, so tearing down a board that was never built is
// no error.
TEST_F(CourseBoard, SlotsBeforeConstructFailOrDoNothing) {
    // Starts at 7 so that the zero checked below proves that control writes its result even when
    // it fails.
    u32 out = 7;
    EXPECT_FALSE(board.init());
    EXPECT_EQ(board.fault_out, 0x4D01A0u);
    EXPECT_FALSE(board.step(out));
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(board.fault_out, 0x4D06D0u);
    EXPECT_FALSE(board.display());
    EXPECT_EQ(board.fault_out, 0x4CFB10u);
    EXPECT_TRUE(board.suspend());
    EXPECT_TRUE(board.destroy());
}

// The carousel item is the remembered course less six for the second set: course 9 gives 9 - 6 = 3
// and course 11 gives 5. Course 2 with the second set would give -4, and the carousel then stays
// on item 0. In the first set course 11 is taken as it is, because the carousel's last index is
// 11.
TEST_F(CourseBoard, InitSelectsTheRememberedCourseInTheRememberedSet) {
    struct Row {
        const char* name;
        u32 word;
        std::uint8_t set;
        i32 item;
        // Address of the carousel's table, chosen by table choice and set. The four lie 0xA0
        // apart: choice 0 uses 0x5CA3C8 and 0x5CA468 for its two sets, while choice 1 in the
        // second set and choice 2 in the first use the later pair.
        u32 table;
    };
    const Row rows[] = {
        {"nothing remembered", owner(0), 0, 0, 0x5CA3C8},
        {"course 3 of the first set", owner(0, 3), 0, 3, 0x5CA3C8},
        {"course 9: item 3 of the second set", owner(0, 9), 1, 3, 0x5CA468},
        {"course 11 of the second set, other tables", owner(1, 11), 1, 5, 0x5CA5A8},
        {"course 5, table choice 2", owner(2, 5), 0, 5, 0x5CA508},
        {"course 11 in the first set reaches item 11", owner(0, 11), 0, 11, 0x5CA3C8},
        {"course 2 in the second set selects nothing", owner(0, 2), 1, 0, 0x5CA468},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(r.word);
        w.globals[gl::kRememberedSet] = r.set;
        // Set to 1 beforehand so that the zero expected below can only come from init clearing it.
        w.globals[gl::kGhostEntries] = 1;
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init()) << std::hex << b.fault_out;
        EXPECT_EQ(b.word(4), 83u);
        EXPECT_EQ(b.byte(c::kSet), r.set);
        EXPECT_EQ(b.item(), r.item);
        EXPECT_EQ(b.word(c::kCarousel + cs::kTable), r.table);
        EXPECT_EQ(b.sword(c::kCarousel + cs::kLast), 11) << "25 entries: twelve items";
        EXPECT_EQ(b.count(), 10);
        EXPECT_EQ(b.list().i32(lst::kKind), 1);
        EXPECT_EQ(w.global32(gl::kCourseSelected), 5);
        EXPECT_EQ(w.globals[gl::kGhostEntries], 0);
        EXPECT_EQ(w.owner_word(), r.word) << "init leaves the owner word";
        EXPECT_EQ(b.logged(0x440EA0).size(), 1u);
        EXPECT_EQ(text_at(b, c::kText), "");
        EXPECT_EQ(b.object().f32(c::kFilterText + 56), 82.0f);
    }
}

// The variant depends on the item within the set and not on the course number: item 5 loads
// variant 1 in both sets, item 2 loads variant 0. The set goes into a global of its own. Course 11
// in the second set is item 5, so it gives variant 1 and course set 1.
TEST_F(CourseBoard, TheEntriesOfACourseFollowItemAndSet) {
    struct Row {
        const char* name;
        u32 word;
        std::uint8_t set;
        int variant;  // globals +16 after the load, and each row's copy of it
        int course_set;  // globals +28
    };
    const Row rows[] = {
        {"first set, course 2", owner(0, 2), 0, 0, 0},
        {"second set, course 8 (item 2)", owner(0, 8), 1, 0, 1},
        {"first set, item 5", owner(0, 5), 0, 1, 0},
        {"second set, item 5", owner(1, 11), 1, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(r.word);
        w.globals[gl::kRememberedSet] = r.set;
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init()) << std::hex << b.fault_out;
        EXPECT_EQ(w.globals[gl::kVariant], r.variant);
        EXPECT_EQ(w.globals[gl::kCourseSet], r.course_set);
        for (i32 i = 0; i < 10; ++i) {
            // The load stamps the variant into the rows as well as into the global, so the ten
            // rows are checked one by one; a row left from an earlier load would show the old
            // value.
            const velora::driving::Bytes row = rk::rec(b.list(), lst::kBankA, i);
            EXPECT_EQ(row.i32(rk::row::kKind), 6);
            EXPECT_EQ(row.data[rk::row::kVariant], r.variant);
        }
    }
}

// Items 0 to 4 of the first set open without any bit. Item 5, and the tested items of the second
// set, need an unlock bit that depends on the table choice too: first set item 5 needs bit 204
// with choice 0 but bit 203 with choice 1. Several rows set a neighbouring bit to show that it
// does not count.
TEST_F(CourseBoard, ALockedCourseRefusesWithSoundThreeAndShowsTheLock) {
    struct Row {
        const char* name;
        u32 word;  // table choice and remembered course (the item)
        std::uint8_t set;
        i32 unlocked_bit;  // -1: none
        bool locked;
        // Course number stored on confirm: the item, plus six in the second set, so item 2 there
        // is stored as 8. Rows that are locked leave it 0 and don't read it.
        u32 chosen;
    };
    const Row rows[] = {
        {"first set, item 0", owner(0, 0), 0, -1, false, 0},
        {"first set, item 1", owner(0, 1), 0, -1, false, 1},
        {"first set, item 2, other tables", owner(2, 2), 0, -1, false, 2},
        {"first set, item 3", owner(0, 3), 0, -1, false, 3},
        {"first set, item 4", owner(0, 4), 0, -1, false, 4},
        {"first set, item 5, bit 204 clear", owner(0, 5), 0, -1, true, 0},
        {"first set, item 5, bit 204 set", owner(0, 5), 0, 204, false, 5},
        {"other tables, item 5 needs bit 203", owner(1, 5), 0, 204, true, 0},
        {"other tables, item 5, bit 203 set", owner(1, 5), 0, 203, false, 5},
        {"second set, item 5, bit 206 set", owner(0, 11), 1, 206, false, 11},
        {"second set, item 5, other tables, bit 206 is not 205", owner(3, 11), 1, 206, true, 0},
        {"second set, item 2, bit 198 set", owner(0, 8), 1, 198, false, 8},
        {"second set, item 2, bit 198 clear", owner(0, 8), 1, 197, true, 0},
        {"second set, item 0, other tables, bit 193", owner(2, 6), 1, 193, false, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(r.word);
        w.globals[gl::kRememberedSet] = r.set;
        if (r.unlocked_bit >= 0) w.unlock(static_cast<u32>(r.unlocked_bit));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        // The lock is drawn by control and not by init, so one idle frame has to run before it can
        // be checked.
        b.frame();
        EXPECT_EQ(b.holds(c::kLock), r.locked);
        if (r.locked) {
            const auto lock = b.logged(0x465860, c::kLock);
            // Stops here when nothing was logged, because back() on an empty vector is undefined.
            // The position words are floats logged as raw bits, hence the bit_cast below.
            ASSERT_FALSE(lock.empty());
            EXPECT_EQ(lock.back().words[0], 0x440047u);
            EXPECT_EQ(lock.back().words[1], 5u);
            EXPECT_EQ(lock.back().words[5], std::bit_cast<u32>(-363.0f));
            EXPECT_EQ(lock.back().words[6], std::bit_cast<u32>(-206.0f));
        }
        b.sounds.clear();
        // A confirm returns 0 in its own frame whether the course is open or not. When it is
        // accepted, word 4 goes from 83 to 10 and the result word becomes 1, and the following
        // frame returns that 1. When it is refused, word 4 stays 83 and the next frame still
        // returns 0.
        EXPECT_EQ(b.frame(kConfirm), 0u);
        if (r.locked) {
            EXPECT_EQ(b.sounds, (std::vector<u32>{3}));
            EXPECT_EQ(b.byte(c::kLeave), 0);
            EXPECT_EQ(w.owner_word(), r.word);
            EXPECT_EQ(b.word(4), 83u);
            EXPECT_EQ(b.frame(), 0u);
        } else {
            EXPECT_EQ(b.sounds, (std::vector<u32>{64}));
            // The mask clears bits 12 to 17, then the remembered bit and the course go in. For
            // course 8 in the second set, 0x8080 becomes 0x80 and then 0x80 | 0x800 | 0x8000 =
            // 0x8880. Mode and table choice are kept.
            EXPECT_EQ(w.owner_word(), (r.word & 0xFFFC0FFFu) | 0x800 | (r.chosen << 12));
            EXPECT_EQ(b.word(4), 10u);
            EXPECT_EQ(b.word(c::kResult), 1u);
            EXPECT_EQ(b.frame(), 1u);
        }
    }
}

// Course 5 is locked here, as bit 204 is not set, so the confirm asks for the refusal sound.
// Whether the hook is absent or turns the sound down, control fails and the fault address lands
// both in the returned fault and in the state.
TEST_F(CourseBoard, AMenuSoundThatCannotPlayStopsTheBoard) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no hook" : "refused");
        World w;
        Course b(w);
        w.set_owner_word(owner(0, 5));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.sound_accepted = false;
        b.sound_missing = missing;
        b.press(kConfirm);
        u32 out = 0;
        EXPECT_FALSE(b.step(out));
        EXPECT_EQ(b.fault_out, 0x4249F0u);
        EXPECT_EQ(b.state.fault, 0x4249F0u);
    }
}

// Focus 1 is the lower page arrow and adds five to the top while it is below 5; focus 7 is the
// upper arrow and takes five off while it is above 0. The result is not clamped, so 4 gives 9 and
// 1 gives -4. Starting from 0 the tops therefore stay 0 and 5. At a limit the arrow stays lit but
// there is no sound.
TEST_F(CourseBoard, PagingGivesTheTopsZeroAndFive) {
    struct Row {
        i32 top;
        std::uint8_t focus;
        i32 top_after;
        std::uint8_t arrows;
        std::vector<u32> sounds;
    };
    const Row rows[] = {
        {0, 1, 5, 1, {64}}, {4, 1, 9, 1, {64}}, {5, 1, 5, 1, {}},
        {5, 7, 0, 2, {64}}, {1, 7, -4, 2, {64}}, {0, 7, 0, 2, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "top " << r.top << " focus " << int(r.focus));
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.object().puti(c::kTop, r.top);
        b.set_byte(c::kFocus, r.focus);
        b.sounds.clear();
        EXPECT_EQ(b.frame(kConfirm), 0u);
        EXPECT_EQ(b.sword(c::kTop), r.top_after);
        EXPECT_EQ(b.arrows(), r.arrows);
        EXPECT_EQ(b.sounds, r.sounds);
    }
}

// Focus 0 is the carousel, 1 the lower arrow, 2 to 6 the five visible rows from bottom to top, and
// 7 the upper arrow. On a row the selection is 6 - focus: focus 4 is row 2, and moving up gives
// focus 5 and row 1. With the list as init leaves it, the two arrows lead straight to each other
// past the rows, so tests that need a row set the focus by hand.
TEST_F(CourseBoard, EveryVerticalMoveSoundsOnce) {
    struct Row {
        const char* name;
        std::uint8_t focus;
        i32 sel;
        u32 button;
        std::uint8_t focus_after;
        i32 sel_after;
        i32 lit;
        std::uint8_t arrows;
        std::vector<u32> sounds;
    };
    const Row rows[] = {
        {"up from the carousel", 0, 2, kUp, 1, 2, -1, 1, {1}},
        {"up from the lower arrow", 1, 2, kUp, 7, 2, -1, 2, {1}},
        {"up at the upper arrow", 7, 2, kUp, 7, 2, -1, 0, {}},
        {"up over the rows", 4, 2, kUp, 5, 1, 1, 0, {1}},
        {"up from the top row", 6, 0, kUp, 7, 0, -1, 2, {1}},
        {"down from the bottom row", 2, 4, kDown, 1, 4, -1, 1, {1}},
        {"down over the rows", 5, 1, kDown, 4, 2, 2, 0, {1}},
        {"down from the lower arrow", 1, 2, kDown, 0, 2, -1, 0, {1}},
        {"down from the upper arrow", 7, 2, kDown, 1, 2, -1, 1, {1}},
        {"down at the carousel", 0, 2, kDown, 0, 2, -1, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(c::kFocus, r.focus);
        // The globals are a byte array, so the 32-bit value is copied in with memcpy rather than
        // written through a cast pointer.
        std::memcpy(w.globals.data() + gl::kCourseSelected, &r.sel, 4);
        // With the focus on a row, that row has to be lit beforehand; otherwise the loop below
        // could not show that the move puts the old light out.
        if (r.focus >= 2 && r.focus <= 6) rk::flag_row(b.list(), r.sel).puti(rk::row::kHighlight, 1);
        b.sounds.clear();
        EXPECT_EQ(b.frame(r.button), 0u);
        EXPECT_EQ(b.focus(), r.focus_after);
        EXPECT_EQ(w.global32(gl::kCourseSelected), r.sel_after);
        EXPECT_EQ(b.arrows(), r.arrows);
        EXPECT_EQ(b.sounds, r.sounds);
        for (i32 i = 0; i < 10; ++i) EXPECT_EQ(highlight(b.list(), i), i == r.lit ? 1 : 0) << "row " << i;
    }
}

// Movement stops at item 5, the last of a set, although the carousel's last index is 11. A press
// against an end makes no sound, and at the left end no row plate is released, which shows that
// the list was not loaded again.
TEST_F(CourseBoard, LeftAndRightStopAtTheEndsAndReloadTheCourse) {
    open(owner(0, 0));
    EXPECT_EQ(board.frame(kLeft), 0u);
    EXPECT_EQ(board.item(), 0);
    EXPECT_TRUE(board.sounds.empty());
    EXPECT_TRUE(board.logged(0x465250, kListAt + lst::kBankA + rk::row::kPlate).empty()) << "no release";
    for (i32 to = 1; to <= 5; ++to) {
        EXPECT_EQ(board.frame(kRight), 0u);
        EXPECT_EQ(board.item(), to);
        EXPECT_EQ(board.count(), 10);
    }
    EXPECT_EQ(world.globals[gl::kVariant], 1) << "item 5's table";
    // Round brackets matter here: (5, 1) is five sounds of value 1, one for each step right, while
    // braces would mean the two sounds 5 and 1.
    EXPECT_EQ(board.sounds, (std::vector<u32>(5, 1)));
    board.sounds.clear();
    EXPECT_EQ(board.frame(kRight), 0u);
    EXPECT_EQ(board.item(), 5);
    EXPECT_TRUE(board.sounds.empty());
    EXPECT_EQ(board.frame(kLeft), 0u);
    EXPECT_EQ(board.item(), 4);
    EXPECT_EQ(world.globals[gl::kVariant], 0);
    // Leaving item 5 must bring variant 0 back in the rows too, not just in the global.
    EXPECT_EQ(rk::rec(board.list(), lst::kBankA, 0).data[rk::row::kVariant], 0);
}

// The phase and top are moved off zero first, so that the zeros after the switch prove a restart.
// The item stays 3, while the carousel table changes to that of the other set.
TEST_F(CourseBoard, TheSetSwitchKeepsTheItemAndStartsAgain) {
    open(owner(0, 3));
    board.set_byte(kListAt + lst::kPhase, 2);
    board.object().puti(c::kTop, 5);
    board.frame();
    EXPECT_EQ(board.logged(0x465860, c::kSetSprite).size(), 1u) << "the first control draws it";
    board.log.clear();
    // The switch comes in the second input word, so the buttons word stays 0.
    EXPECT_EQ(board.frame(0, kSetSwitch), 0u);
    EXPECT_EQ(board.byte(c::kSet), 1);
    EXPECT_EQ(world.globals[gl::kRememberedSet], 1);
    EXPECT_EQ(board.item(), 3);
    EXPECT_EQ(board.word(c::kCarousel + cs::kTable), 0x5CA468u);
    EXPECT_EQ(board.sword(c::kTop), 0);
    EXPECT_EQ(board.list().data[lst::kPhase], 0);
    EXPECT_EQ(board.count(), 10);
    EXPECT_EQ(world.globals[gl::kCourseSet], 1);
    EXPECT_FALSE(board.holds(c::kSetSprite)) << "reset at the end of the switch";
    // The next frame draws the set sprite of the second set and the lock of
    // the second set's item 3.
    board.log.clear();
    // The switch leaves the set sprite without a handle, so the frame after it has to draw the
    // sprite again. Item 3 is open in the first set but locked in the second with no bit set, so
    // the lock appears now and goes away after the switch back.
    board.frame();
    const auto set = board.logged(0x465860, c::kSetSprite);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].words[0], 0x4400D9u);
    EXPECT_EQ(set[0].words[1], 1u);
    EXPECT_EQ(set[0].words[2], 1u);
    EXPECT_TRUE(board.holds(c::kLock));
    // And back to the first set.
    EXPECT_EQ(board.frame(0, kSetSwitch), 0u);
    EXPECT_EQ(board.byte(c::kSet), 0);
    EXPECT_EQ(world.globals[gl::kRememberedSet], 0);
    EXPECT_EQ(board.item(), 3);
    board.frame();
    EXPECT_FALSE(board.holds(c::kLock));
}

// Back starts from 0x9881 and leaves 0x881: the course bits are cleared, while the table choice
// and the remembered bit stay. Like a confirm it returns 0 in its own frame, but it plays no
// sound.
TEST_F(CourseBoard, BackForgetsCourseAndSetButNotTheBit) {
    open(owner(1, 9, true), 1);
    rk::flag_row(board.list(), 5).puti(rk::row::kHighlight, 1);
    EXPECT_EQ(board.frame(kBack), 0u);
    EXPECT_EQ(world.owner_word(), 0x881u);
    EXPECT_EQ(world.globals[gl::kRememberedSet], 0);
    EXPECT_EQ(highlight(board.list(), 5), 0);
    EXPECT_TRUE(board.sounds.empty());
    // Once the board is leaving, a confirm no longer changes the outcome: the result stays 2
    // rather than becoming 1. It is repeated on later frames, and suspend then clears the leave
    // byte.
    EXPECT_EQ(board.frame(kConfirm), 2u);
    EXPECT_EQ(board.frame(), 2u);
    ASSERT_TRUE(board.suspend());
    EXPECT_EQ(board.byte(c::kLeave), 0);
    for (const std::size_t at : {c::kLock, c::kTitle, c::kMarker, c::kSetSprite}) EXPECT_FALSE(board.holds(at)) << at;
}

TEST_F(CourseBoard, TheFilterTitleComesFromItsTable) {
    struct Row {
        std::uint8_t phase;
        // Sprite frame for the phase; 0 means that there is no sprite for it, and the filter text
        // shows a fallback instead.
        u32 frame;
    };
    const Row rows[] = {{0, 8}, {1, 4}, {2, 3}, {3, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.phase));
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(kListAt + lst::kPhase, r.phase);
        b.log.clear();
        b.frame();
        const auto title = b.logged(0x465860, c::kTitle);
        if (r.frame != 0) {
            ASSERT_EQ(title.size(), 1u);
            EXPECT_EQ(title[0].words[0], 0x4400DEu);
            EXPECT_EQ(title[0].words[1], r.frame);
            EXPECT_EQ(title[0].words[3], 15u);
        } else {
            EXPECT_TRUE(title.empty());
            EXPECT_EQ(text_at(b, c::kFilterText), "UNKNOWN FILTER");
        }
    }
}

// A filter press reloads the list, and the restore then follows the focus. The lower arrow sets
// the selection to 5 and the upper arrow sets it to 0, with no row lit. A row keeps its selection
// and lights top + selection, so top 5 and row 2 light row 7. On the carousel the selection stays
// and nothing is lit.
TEST_F(CourseBoard, RestoreAfterTheFilterPutsTheArrowsBack) {
    struct Row {
        const char* name;
        std::uint8_t focus;
        i32 sel;
        i32 top;
        std::uint8_t arrows;
        i32 sel_after;
        i32 lit;
    };
    const Row rows[] = {
        {"on the lower arrow", 1, 2, 0, 1, 5, -1},
        {"on the upper arrow", 7, 2, 5, 2, 0, -1},
        {"on a row", 4, 2, 5, 0, 2, 7},
        {"on the carousel nothing", 0, 2, 0, 0, 2, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.set_byte(c::kFocus, r.focus);
        b.object().puti(c::kTop, r.top);
        std::memcpy(w.globals.data() + gl::kCourseSelected, &r.sel, 4);
        EXPECT_EQ(b.frame(kFilter6), 0u);
        EXPECT_EQ(b.arrows(), r.arrows);
        EXPECT_EQ(w.global32(gl::kCourseSelected), r.sel_after);
        EXPECT_EQ(b.sword(c::kTop), r.top);
        for (i32 i = 0; i < 10; ++i) EXPECT_EQ(highlight(b.list(), i), i == r.lit ? 1 : 0) << "row " << i;
    }
}

// The restore after a refill, by whether the list was reloaded, the kind
// it had and the kind it has now, and the focus: the focus, the selected
// row, the top row, the page arrows and the lit row afterwards (-1: none
// lit; rows that scroll the list are not checked for their light).
TEST_F(CourseBoard, TheRestoreAfterARefillByKindAndFocus) {
    // The focus of a row depends on the kind of list: 6 - row for kinds 1 and 6, but 5 - row for
    // kind 5. Row 5 of kind 6 has no place in kinds 5 and 1 and becomes row 4, with focus 1 in
    // kind 5 and focus 2 in kind 1. Coming from the upper arrow of kind 1, row 0 gets focus 5 in
    // kind 5 and focus 6 in kind 6.
    struct Row {
        const char* name;
        bool flag, reload;
        i32 kind, now;
        std::uint8_t focus;
        i32 top, sel;
        std::uint8_t focus_after;
        i32 top_after, sel_after;
        std::uint8_t arrows;
        i32 lit;  // -2: not checked
    };
    const Row rows[] = {
        {"reload from 6 at row 5 into a list of 5", false, true, 6, 5, 3, 0, 5, 1, 0, 4, 0, 4},
        {"reload from 6 at row 5 into a list of 1", false, true, 6, 1, 3, 0, 5, 2, 0, 4, 0, 4},
        {"reload from 6 at row 5 into a list of 6", false, true, 6, 6, 3, 0, 5, 3, 0, 5, 0, 5},
        {"reload from 6 at row 2", false, true, 6, 5, 3, 0, 2, 3, 0, 2, 0, 2},
        {"reload from 3", false, true, 3, 5, 3, 0, 2, 3, 0, 2, 0, 2},
        {"reload from 1 into 5 on the lower arrow", false, true, 1, 5, 1, 5, 2, 1, 0, 4, 0, 4},
        {"reload from 1 into 5 on the upper arrow", false, true, 1, 5, 7, 5, 2, 5, 0, 0, 0, 0},
        {"reload from 1 into 6 on the lower arrow", false, true, 1, 6, 1, 5, 2, 1, 0, 5, 0, 5},
        {"reload from 1 into 6 on the upper arrow", false, true, 1, 6, 7, 5, 2, 6, 0, 0, 0, 0},
        {"reload from 1 into 5 on a row", false, true, 1, 5, 3, 5, 2, 3, 0, 2, 0, 2},
        {"reload from 1 into 1 on the lower arrow", false, true, 1, 1, 1, 0, 2, 1, 0, 5, 1, -2},
        {"reload from 1 into 1 on the upper arrow", false, true, 1, 1, 7, 0, 2, 7, 0, 0, 2, -2},
        {"reload from 1 into 1 on a row", false, true, 1, 1, 3, 0, 2, 3, 0, 2, 0, -2},
        {"reload from 1 into 2", false, true, 1, 2, 3, 0, 2, 3, 0, 2, 0, 2},
        {"no reload from 3", false, false, 3, 1, 3, 0, 2, 3, 0, 2, 0, 2},
        {"no reload from 1 on the lower arrow", false, false, 1, 1, 1, 0, 2, 1, 0, 5, 1, -1},
        {"no reload from 1 on the upper arrow", false, false, 1, 1, 7, 0, 2, 7, 0, 0, 2, -1},
        {"no reload from 1 on a row", false, false, 1, 5, 3, 0, 2, 3, 0, 2, 0, 2},
        {"no reload from 1 on a row, scrolled", true, false, 1, 1, 3, 0, 2, 3, 0, 2, 0, -2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        // Init may leave lights and arrows behind, so they are cleared first; what is found
        // afterwards is the work of the restore alone.
        for (i32 i = 0; i < 10; ++i) rk::flag_row(b.list(), i).puti(rk::row::kHighlight, 0);
        b.list().data[lst::kArrows] = 0;
        // The kind is written by hand instead of loading a list, so the restore can be tried for a
        // pair of kinds without the input that would lead to it.
        b.list().puti(lst::kKind, r.now);
        b.set_byte(c::kFocus, r.focus);
        vp::FrontendRankingServices sv = b.services();
        rk::course_restore_4cfe10(b.state, sv, r.flag, r.reload, r.top, r.sel, r.kind);
        EXPECT_EQ(b.focus(), r.focus_after);
        EXPECT_EQ(b.sword(c::kTop), r.top_after);
        EXPECT_EQ(w.global32(gl::kCourseSelected), r.sel_after);
        EXPECT_EQ(b.arrows(), r.arrows);
        if (r.lit != -2) {
            for (i32 i = 0; i < 10; ++i) EXPECT_EQ(highlight(b.list(), i), i == r.lit ? 1 : 0) << "row " << i;
        }
    }
    // Outside the filter phases 0 and 3, or with the focus on the carousel,
    // nothing changes.
    for (const auto& [phase, focus] : {std::pair<std::uint8_t, std::uint8_t>{1, 3}, {3, 0}}) {
        World w;
        Course b(w);
        w.set_owner_word(owner(0));
        ASSERT_TRUE(b.construct());
        ASSERT_TRUE(b.init());
        b.list().data[lst::kPhase] = phase;
        b.set_byte(c::kFocus, focus);
        // A top of 9 differs from the 0 passed to the restore, so finding 9 again shows that the
        // top was not written. With phase 0 and focus 3 the same arguments would move row 5 to row
        // 4.
        b.object().puti(c::kTop, 9);
        vp::FrontendRankingServices sv = b.services();
        rk::course_restore_4cfe10(b.state, sv, false, true, 0, 5, 6);
        EXPECT_EQ(b.focus(), focus);
        EXPECT_EQ(b.sword(c::kTop), 9);
    }
}

// The mode and list boards apply the course board's restore rule to their
// own focus, top and selected words: from the same list, words and
// arguments both give the same focus, top, selected row, arrows and lit
// rows. The list board also acts in the records-book filter phases of mode
// 0x80, where the course board does not.
TEST_F(CourseBoard, TheBoardsRestoreIsTheCourseRuleOnTheirOwnWords) {
    // Input for one comparison, run through both restore functions. The expected values are not
    // written out: the course board's outcome serves as the reference.
    struct Args {
        bool flag, reload;
        i32 kind, now;
        std::uint8_t focus, phase;
        i32 top, sel;
    };
    // The last three rows repeat the first with just the focus or the phase changed. Focus 0 and
    // phase 1 cover the cases where nothing may happen, and phase 7 is the one where the list
    // board departs from the course board.
    const Args rows[] = {
        {false, true, 6, 5, 3, 0, 0, 5},  {false, true, 6, 1, 3, 3, 0, 5},  {false, true, 1, 5, 1, 0, 5, 2},
        {false, true, 1, 6, 7, 0, 5, 2},  {false, true, 1, 1, 1, 0, 0, 2},  {false, true, 1, 1, 3, 0, 0, 2},
        {false, true, 1, 2, 3, 0, 0, 2},  {false, false, 3, 1, 3, 0, 0, 2}, {false, false, 1, 1, 7, 0, 0, 2},
        {true, false, 1, 1, 3, 0, 0, 2},  {false, true, 6, 5, 0, 0, 0, 5},  {false, true, 6, 5, 3, 1, 0, 5},
        {false, true, 6, 5, 3, 7, 0, 5},
    };
    for (const Args& a : rows) {
        SCOPED_TRACE(testing::Message() << a.reload << " kind " << a.kind << " now " << a.now << " focus "
                                        << int(a.focus) << " phase " << int(a.phase));
        struct Outcome {
            std::uint8_t focus, arrows;
            i32 top, sel;
            std::vector<i32> lit;
            bool operator==(const Outcome&) const = default;
        };
        // Builds a fresh world each time and runs either the course board's restore or the shared
        // rule, which works on a view. With book_phases false the view stands for the mode board,
        // with true for the list board.
        const auto run = [&](bool board, bool book_phases) {
            World w;
            Course b(w);
            w.set_owner_word(owner(0));
            EXPECT_TRUE(b.construct());
            EXPECT_TRUE(b.init());
            for (i32 i = 0; i < 10; ++i) rk::flag_row(b.list(), i).puti(rk::row::kHighlight, 0);
            b.list().data[lst::kArrows] = 0;
            b.list().data[lst::kPhase] = a.phase;
            b.list().puti(lst::kKind, a.now);
            vp::FrontendRankingServices sv = b.services();
            Outcome o;
            if (board) {
                // Stand-alone words in place of a board object: the focus is byte 0 and the top a
                // 32-bit value at offset 4, and the view is given those two offsets. The selection
                // has its own buffer, while the list is still that of the real board.
                std::array<std::uint8_t, 8> words{};
                words[0] = a.focus;
                velora::driving::Bytes(words.data(), 8).puti(4, -9);
                std::array<std::uint8_t, 4> selected{};
                velora::driving::Bytes(selected.data(), 4).puti(0, a.sel);
                const vp::board48_board50_parts::RestoreView view{velora::driving::Bytes(words.data(), words.size()),
                                                                  b.list(),
                                                                  velora::driving::Bytes(selected.data(), 4), 0, 4,
                                                                  book_phases};
                vp::board48_board50_parts::restore_rule(view, sv, a.flag, a.reload, a.top, a.sel, a.kind);
                o.focus = words[0];
                o.top = velora::driving::Bytes(words.data(), 8).i32(4);
                o.sel = velora::driving::Bytes(selected.data(), 4).i32(0);
            } else {
                b.set_byte(c::kFocus, a.focus);
                // The same -9 is put into both tops, so a path that leaves the top alone gives
                // equal outcomes, and an untouched top can be told from one set to 0.
                b.object().puti(c::kTop, -9);
                std::memcpy(w.globals.data() + gl::kCourseSelected, &a.sel, 4);
                rk::course_restore_4cfe10(b.state, sv, a.flag, a.reload, a.top, a.sel, a.kind);
                o.focus = b.focus();
                o.top = b.sword(c::kTop);
                o.sel = w.global32(gl::kCourseSelected);
            }
            o.arrows = b.arrows();
            for (i32 i = 0; i < 10; ++i) o.lit.push_back(highlight(b.list(), i));
            return o;
        };
        const Outcome course = run(false, false);
        EXPECT_TRUE(run(true, false) == course) << "the mode board";
        // For phase 7 the two outcomes must differ, so equality can't be used. Row 5 becomes row 4
        // with focus 1 on the list board, and with top 0 it is row 0 + 4 = 4 that is lit.
        if (a.phase >= 7) {
            // The list board acts where the course board left everything:
            // from kind 6 at row 5 into a list of 5, focus 1 and row 4.
            const Outcome list = run(true, true);
            EXPECT_EQ(course.focus, a.focus);
            EXPECT_EQ(course.top, -9);
            EXPECT_EQ(course.sel, a.sel);
            EXPECT_EQ(list.focus, 1);
            EXPECT_EQ(list.top, a.top);
            EXPECT_EQ(list.sel, 4);
            EXPECT_EQ(list.lit[static_cast<std::size_t>(a.top + 4)], 1);
        } else {
            EXPECT_TRUE(run(true, true) == course) << "the list board";
        }
    }
}

// Suspend resets the lock, title, marker and set sprite and then goes on to the list. Destroy goes
// the other way round: list first, then the sprites in reverse, and the resource at offset 60
// last. Moving a member in either slot means changing the matching order array.
TEST_F(CourseBoard, DisplaySuspendAndDestroyInTheirOrder) {
    open(owner(0, 5));
    board.set_byte(kListAt + lst::kPhase, 4);
    board.frame();
    board.log.clear();
    ASSERT_TRUE(board.display()) << std::hex << board.fault_out;
    const auto texts = board.logged(0x48F3C0);
    // Guards the index below: size() - 2 is unsigned and would wrap round to a huge number with
    // fewer than two texts.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].object, c::kText);
    EXPECT_EQ(texts.back().object, c::kFilterText);
    EXPECT_FALSE(vp::frontend_rankings_output(board.state).glyphs.empty());

    ASSERT_TRUE(board.holds(c::kLock));
    board.log.clear();
    ASSERT_TRUE(board.suspend());
    {
        const auto resets = board.logged(0x465250);
        ASSERT_GE(resets.size(), 4u);
        const std::size_t order[] = {c::kLock, c::kTitle, c::kMarker, c::kSetSprite};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(resets[i].object, order[i]) << i;
        EXPECT_EQ(resets[4].object, kListAt + lst::kFrame) << "then the list";
    }
    // Suspend also empties the glyphs that display produced, so text from this board does not
    // linger in the output.
    EXPECT_TRUE(vp::frontend_rankings_output(board.state).glyphs.empty());
    board.log.clear();
    ASSERT_TRUE(board.destroy());
    const auto resets = board.logged(0x465250);
    ASSERT_GE(resets.size(), 5u);
    EXPECT_EQ(resets[0].object, kListAt + lst::kFrame);
    const std::size_t order[] = {c::kSetSprite, c::kMarker, c::kTitle, c::kLock, 60};
    // Counts back from the end of the log, because the list makes a number of resets of its own
    // before the sprites follow.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(resets[resets.size() - 5 + i].object, order[i]) << i;
    EXPECT_EQ(board.state.constructed, 0);
}

}  // namespace
