// The frontend stack and object-runtime services over a frontend state whose
// screens the test registers: which keys the stack admits for open and push,
// the close-child step's bounded pause clear, the release of 0x441200, the
// text draw's "%s" and "%d", the queued network message, the stage-12 calls
// with the rebuild of the stack from the runtime snapshot, the race set-up
// commit and the pause service.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_ui_resources.h"
#include "glue_services_fixture.h"
#include "runtime/event_control.h"
#include "tests/support/race_count_cases.h"
#include "widget_fixture.h"

namespace {

using namespace velora;
using namespace velora::glue_fixture;
using platform::NativeFrontendScreens;

// These are handles, not pointers: the stack, child, overlay and list words of the owner object
// hold them. A test registers one with World::screen(handle, class, key), and an owner action
// started from that screen works on the key given there. A handle that was never registered ends
// the action early.
constexpr u32 kTop = 0x73000001;     // the screen on the stack (class 0)
constexpr u32 kChild = 0x73000003;   // the child screen (class 1)
constexpr u32 kListed = 0x73000004;  // the callback list's head (class 2)
// The all-ones word stands for "none" in several places below: the unserved class after a push
// that was served, the context's loading sprite once it is forgotten, the current resource without
// a status line, and the answer of a resource call on a null state.
constexpr u32 kNone = 0xFFFFFFFF;

using StackServices = GlueServices;

// One row is one call of the owner action on a fresh World. The kind says which screen the call
// starts from: 0 the stack top, 1 the overlay, 2 the child, 3 the callback list's head. Kinds
// outside 0 to 3 are refused.
struct Admission {
    const char* name;
    u32 routine;
    int kind;
    u32 flag;
    u32 key;
    // attached hands the context to the state; owners sets the licence owners in that context's
    // session. The state reaches the owners through the context, so each row with owners set has
    // attached set as well.
    bool attached;
    bool owners;
    // Expected: the unserved class, the stack's missing routine, the depth
    // and the overlay handle afterwards (0: the old one, not up, stays).
    u32 unserved;
    // Read this together with the unserved class. A refused key writes both, the key and the
    // routine. A refused routine, flag or kind writes the routine alone and leaves the unserved
    // class at 99. Pushing key 3 gives 3 and 0x4450A0, while pushing key 10 with flag 1 gives 99
    // and 0x4450A0.
    u32 missing;
    std::int32_t depth;
    u32 overlay;
};

// Routine 0x4442A0 opens a screen as the overlay and leaves the stack depth at 1, while 0x4450A0
// pushes one and raises the depth to 2. That is why a row expects either a new overlay handle or
// depth 2, but not both.
TEST_F(StackServices, AdmitsKeysByRoutineKindAndWhatTheStateHolds) {
    // Before each call the unserved class is 99 and the missing word 0x1234:
    // a refusal overwrites them, a push clears them, an open leaves them.
    const Admission cases[] = {
        {"open 16 without a context", 0x4442A0, 0, 0, 16, false, false, 16, 0x4442A0, 1, 0},
        {"open 16 with the context", 0x4442A0, 0, 0, 16, true, false, 99, 0x1234, 1, 0x7300B010},
        {"open 24 without licence owners", 0x4442A0, 0, 0, 24, true, false, 24, 0x4442A0, 1, 0},
        {"open 24 with licence owners", 0x4442A0, 0, 0, 24, true, true, 99, 0x1234, 1, 0x7300B018},
        {"open the network class 46 needs no context", 0x4442A0, 0, 0, 46, false, false, 99, 0x1234, 1,
         0x7300B02E},
        {"open class 10, not a network class", 0x4442A0, 0, 0, 10, true, true, 10, 0x4442A0, 1, 0},
        {"open from the overlay's key", 0x4442A0, 1, 0, 16, false, false, 16, 0x4442A0, 1, 0x73000005},
        {"push 21 without licence owners", 0x4450A0, 0, 0, 21, true, false, 21, 0x4450A0, 1, 0},
        {"push 21 with licence owners", 0x4450A0, 0, 0, 21, true, true, kNone, 0, 2, 0},
        {"push 24 with licence owners", 0x4450A0, 0, 0, 24, true, true, kNone, 0, 2, 0},
        {"push 10", 0x4450A0, 0, 0, 10, false, false, kNone, 0, 2, 0},
        {"push 3 is never pushed", 0x4450A0, 0, 0, 3, true, true, 3, 0x4450A0, 1, 0},
        {"push 69 is never pushed", 0x4450A0, 0, 0, 69, true, true, 69, 0x4450A0, 1, 0},
        {"push 74, the last class pushed", 0x4450A0, 0, 0, 74, false, false, kNone, 0, 2, 0},
        {"push 75 lies beyond the classes", 0x4450A0, 0, 0, 75, true, true, 75, 0x4450A0, 1, 0},
        {"push with flag 1", 0x4450A0, 0, 1, 10, true, true, 99, 0x4450A0, 1, 0},
        {"close child from the stack top", 0x445160, 0, 1, 10, true, true, 99, 0x445160, 1, 0},
        {"pop of the callback list", 0x445160, 3, 0, 10, true, true, 99, 0x445160, 1, 0},
        {"unwind with flag 1", 0x4448C0, 0, 1, 10, true, true, 99, 0x4448C0, 1, 0},
        {"a routine the stack does not serve", 0x444000, 0, 0, 10, true, true, 99, 0x444000, 1, 0},
        {"a kind beyond the list", 0x4450A0, 4, 0, 10, true, true, 99, 0x4450A0, 1, 0},
    };
    // Both stay empty and are shared by all rows. They are declared ahead of the loop so that they
    // outlive each set of licence owners built over them.
    platform::FrontendFontPack fonts;
    platform::FrontendTextTable texts;
    for (const Admission& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Built in each row, even when the row does not use it, so that its address can be handed
        // to the session below. It is declared after w and is therefore destroyed before the
        // context it was built on.
        platform::FrontendLicenseOwners owners(*w.context, fonts, texts);
        if (c.attached) w.s.context = w.context.get();
        if (c.owners) w.context->session.license_owners = &owners;
        // The stack top and the overlay carry the same key, so a row can change its kind without
        // changing which key is asked for.
        w.screen(kTop, 0, c.key);
        w.screen(0x73000005, 44, c.key);
        w.stack({kTop});
        w.put(ol::kOverlay, 0x73000005);  // an overlay that is not up
        // The handle a made screen gets tells the two routines apart: an open of key 16 gives
        // 0x7300B000 + 16 = 0x7300B010, a push of key 10 gives 0x7300A00A. The overlay handles in
        // the table above follow from this sum.
        w.makes(c.key, c.routine == 0x4442A0 ? 0x7300B000 + c.key : 0x7300A000 + c.key);
        // The two start values are ones the call itself would not write: no row uses key 99, and
        // 0x1234 is no routine. A word still holding its start value was therefore not touched.
        w.s.screens.unserved_class = 99;
        w.s.service.stack_missing = 0x1234;
        platform::native_state2_owner_action(&w.s, c.routine, w.owner(), c.kind, c.flag);
        EXPECT_EQ(w.s.screens.unserved_class, c.unserved);
        EXPECT_EQ(w.s.service.stack_missing, c.missing);
        EXPECT_EQ(w.owner().i32(ol::kStackDepth), c.depth);
        if (c.depth == 2) {
            // Level n of the stack lies at kStack + 4 * n, counted from 1, so the screen pushed
            // onto a stack of one is found at kStack + 8.
            EXPECT_EQ(w.word(ol::kStack + 8), w.made[c.key]);
        }
        // 0: the overlay that is not up stays as it was.
        EXPECT_EQ(w.word(ol::kOverlay), c.overlay == 0 ? 0x73000005 : c.overlay);
        // The up byte is checked apart from the handle, because the overlay word holds 0x73000005
        // from the start while its byte is 0. An open has to write both.
        EXPECT_EQ(w.byte(ol::kOverlayUp), c.overlay == 0 || c.overlay == 0x73000005 ? 0 : 1);
    }
}

// Every key a push may name: the classes the game's stack never holds are
// refused as unserved, every other class up to 74 is pushed (21 and 24 with
// the licence owners), and the fixed choices' pushes are counted apart.
TEST_F(StackServices, APushAdmitsEveryClassButTheNeverPushedOnes) {
    // Thirty classes, all of them below 75. Of the 75 keys from 0 to 74 this leaves 45 that can be
    // pushed, and 43 when the licence owners are absent, since 21 and 24 then drop out. A class
    // added to the stack's push has to leave this list too.
    const std::vector<u32> never = {3,  5,  7,  9,  18, 20, 23, 29, 30, 31, 32, 33, 35, 39, 40,
                                    41, 42, 45, 47, 52, 54, 55, 56, 62, 63, 64, 66, 67, 68, 69};
    platform::FrontendFontPack fonts;
    platform::FrontendTextTable texts;
    // The loop runs two keys past the last class, 74, so that the upper bound is tested from both
    // sides.
    for (u32 key = 0; key <= 76; ++key) {
        for (const bool owners_present : {false, true}) {
            World w;
            platform::FrontendLicenseOwners owners(*w.context, fonts, texts);
            // In the pass without owners the context is not attached either. That pass therefore
            // also shows that the other admitted classes are pushed without any context.
            if (owners_present) {
                w.s.context = w.context.get();
                w.context->session.license_owners = &owners;
            }
            w.screen(kTop, 0, key);
            w.stack({kTop});
            w.makes(key, 0x7300A000 + key);
            w.s.screens.unserved_class = 99;
            w.s.service.stack_missing = 0x1234;
            platform::native_state2_owner_action(&w.s, 0x4450A0, w.owner(), 0, 0);
            const bool licence = key == 21 || key == 24;
            // The expected answer is worked out from the list, not read from the state. Key 24
            // without owners passes the first two conditions and fails the third: the depth stays
            // 1, the unserved class becomes 24 and the missing word 0x4450A0.
            const bool admitted =
                key <= 74 && std::find(never.begin(), never.end(), key) == never.end() && (!licence || owners_present);
            EXPECT_EQ(w.owner().i32(ol::kStackDepth), admitted ? 2 : 1) << key << (owners_present ? " owners" : "");
            EXPECT_EQ(w.s.screens.unserved_class, admitted ? kNone : key) << key;
            EXPECT_EQ(w.s.service.stack_missing, admitted ? 0u : 0x4450A0u) << key;
            // Only keys 1 and 2 have a counter, in slots 0 and 1. Each pass has its own World, so
            // a counter can reach 1 at most.
            EXPECT_EQ(w.s.service.choice_pushes[0], key == 1 ? 1u : 0u) << key;
            EXPECT_EQ(w.s.service.choice_pushes[1], key == 2 ? 1u : 0u) << key;
        }
    }
}

// A push from the callback list's head releases that head and compacts the
// list before the new screen goes on the stack; a push whose screen cannot
// be made leaves the refusal words as they were.
TEST_F(StackServices, APushFromTheListReleasesItsHeadAndAFailedPushCountsNothing) {
    World w;
    // The key to push, 10, sits on the list's head, while the stack top below carries key 0. Kind
    // 3 has to read the head: only key 10 can be made here, so a push that took the top's key
    // would leave the depth at 1.
    w.screen(kListed, 2, 10);
    w.stack({kTop});
    w.screen(kTop, 0, 0);
    w.put(ol::kList, kListed);
    // The second list entry is a bare word with no screen registered behind it. Compacting only
    // has to move it down one place, from kList + 4 to kList.
    w.put(ol::kList + 4, 0x7300C000);
    w.owner().puti(ol::kListCount, 2);
    w.makes(10, 0x7300A00A);
    w.s.service.stack_missing = 0x1234;
    platform::native_state2_owner_action(&w.s, 0x4450A0, w.owner(), 3, 0);
    // A log line names the slot called and the handle in hexadecimal. Slot 16 is the call a screen
    // gets when it is released from the list, the child or the overlay.
    EXPECT_TRUE(w.logged("slot 16 73000004"));
    EXPECT_EQ(w.word(ol::kList), 0x7300C000u);
    EXPECT_EQ(w.owner().i32(ol::kListCount), 1);
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 2);
    EXPECT_EQ(w.s.service.stack_missing, 0u);
    // The count per routine rises only for a call that was carried out, so it is the counterpart
    // of the missing word, which a refused call writes.
    EXPECT_EQ(w.s.service.calls[0x4450A0], 1u);

    World failed;
    // Class 12 is one the stack admits, but no screen is registered to be made for it. The push
    // gets past the admission and fails at the making, which is why neither refusal word changes.
    failed.screen(kTop, 0, 12);
    failed.stack({kTop});
    failed.s.screens.unserved_class = 99;
    failed.s.service.stack_missing = 0x1234;
    platform::native_state2_owner_action(&failed.s, 0x4450A0, failed.owner(), 0, 0);
    EXPECT_EQ(failed.owner().i32(ol::kStackDepth), 1);
    EXPECT_EQ(failed.s.service.stack_missing, 0x1234u);
    EXPECT_EQ(failed.s.screens.unserved_class, 99u);
    // The count is asked with count() because reading a map with [] would itself create the entry.
    EXPECT_EQ(failed.s.service.calls.count(0x4450A0), 0u);
}

// The unwind and the close child from the overlay and the list: the overlay
// is closed, the list's head suspended and the list compacted.
TEST_F(StackServices, UnwindAndCloseChildFromTheOverlayAndTheList) {
    // Routine 0x4448C0 with flag 0 is the unwind. Routine 0x445160 does two things by its flag: 1
    // closes the child step, 0 pops. Kind 1 starts from the overlay and kind 3 from the callback
    // list.
    struct Case {
        const char* name;
        u32 routine;
        int kind;
        u32 flag;
        const char* logged;  // a slot call that must have been made
        bool list_compacted;
    };
    const Case cases[] = {
        {"unwind from the overlay closes it", 0x4448C0, 1, 0, "slot 16 73000005", false},
        {"unwind from the list releases its head", 0x4448C0, 3, 0, "slot 16 73000004", true},
        {"close child of the overlay closes it", 0x445160, 1, 1, "slot 16 73000005", false},
        {"close child of the list suspends its head", 0x445160, 3, 1, "slot 16 73000004", true},
        {"pop of the overlay closes it", 0x445160, 1, 0, "slot 16 73000005", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.screen(kTop, 0, 0);
        w.screen(0x73000005, 44, 0);
        w.screen(kListed, 2, 0);
        w.stack({kTop});
        // Overlay and list are both filled in each row, so a row that works on the overlay also
        // shows that the list keeps its head and its count of 2.
        w.put(ol::kOverlay, 0x73000005);
        w.byte(ol::kOverlayUp) = 1;
        w.put(ol::kList, kListed);
        w.put(ol::kList + 4, 0x7300C000);
        w.owner().puti(ol::kListCount, 2);
        platform::native_state2_owner_action(&w.s, c.routine, w.owner(), c.kind, c.flag);
        EXPECT_TRUE(w.logged(c.logged));
        EXPECT_EQ(w.word(ol::kList), c.list_compacted ? 0x7300C000u : kListed);
        EXPECT_EQ(w.owner().i32(ol::kListCount), c.list_compacted ? 1 : 2);
        if (c.kind == 1) {
            EXPECT_EQ(w.word(ol::kOverlay), 0u);
        }
        // No start value is planted here. A zero means that the routine, kind and flag were all
        // accepted, since a refusal would have written the routine's address.
        EXPECT_EQ(w.s.service.stack_missing, 0u);
    }
}

// The stack holds a handle that no screen is registered for, so its key cannot be read. The call
// ends before any admission: the missing word keeps its start value, unlike with a refused key,
// and no slot is called. A null state is also accepted without effect.
TEST_F(StackServices, AHandleOutsideTheTableEndsTheCallUntouched) {
    World w;
    w.s.context = w.context.get();
    w.stack({0x7300F000});
    w.s.service.stack_missing = 0x1234;
    platform::native_state2_owner_action(&w.s, 0x4450A0, w.owner(), 0, 0);
    EXPECT_EQ(w.s.service.stack_missing, 0x1234u);
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 1);
    EXPECT_TRUE(w.log.empty());
    EXPECT_NO_THROW(platform::native_state2_owner_action(nullptr, 0x4450A0, w.owner(), 0, 0));
}

// The open makes the screen first and asks its init afterwards. The answer 0x100 is not zero as a
// word, but its low byte is, so it is a refusal: the new screen is released through slot 16 and
// the overlay word and its up byte end at 0.
TEST_F(StackServices, AnOpenWhoseInitRefusesReleasesTheScreenAgain) {
    World w;
    // An open of class 16 is refused without the context, so it has to be attached for the call to
    // get as far as the init.
    w.s.context = w.context.get();
    w.screen(kTop, 0, 16);
    w.stack({kTop});
    w.makes(16, 0x7300B010);
    w.init_answers[0x7300B010] = 0x100;  // only the low byte counts
    platform::native_state2_owner_action(&w.s, 0x4442A0, w.owner(), 0, 0);
    EXPECT_EQ(w.word(ol::kOverlay), 0u);
    EXPECT_EQ(w.byte(ol::kOverlayUp), 0);
    EXPECT_TRUE(w.logged("slot 16 7300B010"));
}

// An open started from the list uses up the list's head in the same way as a push does: the head
// is released, the next entry moves down and the count falls from 2 to 1, while the new screen
// becomes the overlay.
TEST_F(StackServices, AnOpenFromTheListReleasesItsHeadAndCompactsTheList) {
    World w;
    w.s.context = w.context.get();
    w.screen(kListed, 2, 16);
    w.put(ol::kList, kListed);
    w.put(ol::kList + 4, 0x7300C000);
    w.owner().puti(ol::kListCount, 2);
    w.makes(16, 0x7300B010);
    platform::native_state2_owner_action(&w.s, 0x4442A0, w.owner(), 3, 0);
    EXPECT_EQ(w.word(ol::kOverlay), 0x7300B010u);
    EXPECT_EQ(w.word(ol::kList), 0x7300C000u);
    EXPECT_EQ(w.owner().i32(ol::kListCount), 1);
    EXPECT_TRUE(w.logged("slot 16 73000004"));
}

// Kind 0 works on the stack and kind 2 on the child, for both routines. What differs is the side
// effect on the other one: the unwind from the top leaves the child up, while the pop from the top
// closes it first.
TEST_F(StackServices, UnwindAndPopByKind) {
    struct Case {
        const char* name;
        u32 routine;
        int kind;
        std::int32_t depth;
        bool child_up;
    };
    // The stack starts three deep. An unwind drops levels until a class 0 screen is on top, which
    // gives depth 1. A pop of the top takes one level, 3 to 2, and a pop of the child takes none.
    const Case cases[] = {
        {"unwind from the top to class 0", 0x4448C0, 0, 1, true},
        {"unwind from the child drops it", 0x4448C0, 2, 1, false},
        {"pop of the top closes the overlays first", 0x445160, 0, 2, false},
        {"pop of the child", 0x445160, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.screen(kTop, 0, 0);
        w.screen(0x73000002, 5, 0);
        w.screen(0x73000006, 7, 0);
        w.screen(kChild, 1, 0);
        // The list runs from the bottom to the top with classes 0, 5 and 7. In spite of its name
        // kTop is the bottom screen here, the one the unwind stops at.
        w.stack({kTop, 0x73000002, 0x73000006});
        w.put(ol::kChild, kChild);
        w.byte(ol::kChildUp) = 1;
        platform::native_state2_owner_action(&w.s, c.routine, w.owner(), c.kind, 0);
        EXPECT_EQ(w.owner().i32(ol::kStackDepth), c.depth);
        EXPECT_EQ(w.byte(ol::kChildUp), c.child_up ? 1 : 0);
    }
}

// A World in which the close-child step has everything it needs to clear a pause: the event pause
// record, the pause flag, the context and a child that is up. The tests below take away one of
// these at a time or change the pause depth.
struct PauseWorld : World {
    std::uint8_t flag = 1;
    PauseWorld(u32 pause_depth) {
        s.context = context.get();
        s.event.event_pause = &context->events;
        // The state points at this object's own flag and at its context's event record. A copy of
        // the object would still point at the first one's flag, so each test builds its PauseWorld
        // in place.
        s.event.pause_flag = &flag;
        context->events.pause_depth = pause_depth;
        put(ol::kPhase, 3);
        screen(kChild, 1, 0);
        put(ol::kChild, kChild);
        byte(ol::kChildUp) = 1;
        s.service.title_pause = 1;
    }
};

TEST_F(StackServices, TheCloseChildStepClearsThePauseFlagAtMost256Times) {
    // A deep pause keeps the flag set through every clear: the step gives up
    // after 256 of them.
    PauseWorld deep(1000);
    // Each clear takes one level off the pause depth, so 256 clears turn 1000 into 1000 - 256 =
    // 744. The bound keeps the loop finite when the flag does not fall. The title's pause word is
    // cleared and the child closed all the same.
    platform::native_state2_owner_action(&deep.s, 0x445160, deep.owner(), 2, 1);
    EXPECT_EQ(deep.context->events.pause_depth, 744u);
    EXPECT_EQ(deep.flag, 1);
    EXPECT_EQ(deep.s.service.title_pause, 0);
    EXPECT_EQ(deep.word(ol::kChild), 0u);
    EXPECT_EQ(deep.byte(ol::kChildUp), 0);
    EXPECT_TRUE(deep.logged("slot 16 73000003"));

    // A single pause level: the first clear ends it and the setter writes
    // the flag back to 0.
    PauseWorld single(1);
    platform::native_state2_owner_action(&single.s, 0x445160, single.owner(), 2, 1);
    EXPECT_EQ(single.context->events.pause_depth, 0u);
    EXPECT_EQ(single.flag, 0);
}

// Without the event pause record or its flag there is nothing to clear:
// the pause and the title's pause word stay; the mode to return to is not
// picked without the context either.
TEST_F(StackServices, TheCloseChildStepWithoutThePauseRecordOrItsFlagKeepsThePause) {
    // The number picks what is taken away: 0 the event pause record, 1 the pause flag, 2 the
    // context.
    for (const int missing : {0, 1, 2}) {
        SCOPED_TRACE(missing);
        PauseWorld w(1);
        if (missing == 0) w.s.event.event_pause = nullptr;
        if (missing == 1) w.s.event.pause_flag = nullptr;
        // Mode 18 with previous mode 13 and no pending request is the setting in which the step
        // would otherwise request mode 13. The request staying at -1 therefore shows that no mode
        // was picked.
        w.s.event.mode_copy = 18;
        w.context->mode.previous = 13;
        w.owner().puti(ol::kModeRequest, -1);
        // Only the state's pointer is cleared. The World still owns the context, and the event
        // pause record still points into it, so the pause can be cleared and its depth read
        // afterwards.
        if (missing == 2) w.s.context = nullptr;
        platform::native_state2_owner_action(&w.s, 0x445160, w.owner(), 2, 1);
        const bool cleared = missing == 2;
        EXPECT_EQ(w.context->events.pause_depth, cleared ? 0u : 1u);
        EXPECT_EQ(w.s.service.title_pause, cleared ? 0 : 1);
        EXPECT_EQ(w.owner().i32(ol::kModeRequest), -1);
        // The child is closed in all three cases, whether or not there was a pause to clear.
        EXPECT_EQ(w.word(ol::kChild), 0u);
    }
}

// An overlay that is up counts as an active screen. The step then leaves the pause depth, the flag
// and the title's pause word as they are, although every pointer needed for the clear is present.
TEST_F(StackServices, TheCloseChildStepKeepsThePauseWhileAScreenIsActive) {
    PauseWorld w(1);
    w.put(ol::kOverlay, 0x7300B000);
    w.byte(ol::kOverlayUp) = 1;
    platform::native_state2_owner_action(&w.s, 0x445160, w.owner(), 2, 1);
    EXPECT_EQ(w.context->events.pause_depth, 1u);
    EXPECT_EQ(w.flag, 1);
    EXPECT_EQ(w.s.service.title_pause, 1);
}

TEST_F(StackServices, TheCloseChildStepInMode18PicksTheModeToReturnTo) {
    struct Case {
        u32 previous;
        std::int32_t request_before;
        std::int32_t request_after;
    };
    // With no request pending (-1) the step asks for the previous mode, here 13. If the previous
    // mode is 18 itself, it asks for 16, so that it does not return to the mode being left. A
    // request already pending, here 32, is kept.
    const Case cases[] = {{13, -1, 13}, {18, -1, 16}, {13, 32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        PauseWorld w(1);
        w.s.event.mode_copy = 18;
        w.context->mode.previous = c.previous;
        w.owner().puti(ol::kModeRequest, c.request_before);
        platform::native_state2_owner_action(&w.s, 0x445160, w.owner(), 2, 1);
        EXPECT_EQ(w.owner().i32(ol::kModeRequest), c.request_after);
    }
}

// Every released handle gets slot 16. The handles 0x73000006 and 0x73000007 get slot 0 as well,
// which destroys them, while 0x73000008 does not. The levels are popped in all three cases.
TEST_F(StackServices, TheReleaseSuspendsDestroysLicenceOwnersAndPopsTheirLevel) {
    struct Case {
        u32 handle;
        bool destroyed;
    };
    for (const Case& c : {Case{0x73000006, true}, Case{0x73000007, true}, Case{0x73000008, false}}) {
        SCOPED_TRACE(c.handle);
        World w;
        w.byte(ol::kPairDepth) = 2;
        // The pair bytes are indexed by the pair depth, so at depth 2 the byte in use is
        // kPairFirst + 2. The release has to clear it under the old depth while lowering the depth
        // to 1.
        w.byte(ol::kPairFirst + 2) = 1;
        w.put(ol::kSlotsLevel, 5);
        platform::native_frontend_release_441200(&w.s, c.handle);
        EXPECT_TRUE(w.logged("slot 16 " + World::hex(c.handle)));
        EXPECT_EQ(w.logged("slot 0 " + World::hex(c.handle)), c.destroyed);
        EXPECT_EQ(w.byte(ol::kPairDepth), 1);
        EXPECT_EQ(w.byte(ol::kPairFirst + 2), 0);
        EXPECT_EQ(w.word(ol::kSlotsLevel), 4u);
    }
    World none;
    // Handle 0 means that there is no screen, so no slot may be called for it.
    platform::native_frontend_release_441200(&none.s, 0);
    EXPECT_TRUE(none.log.empty());
}

TEST_F(StackServices, ClosingTheOverlaysReleasesTheChildThenTheOverlay) {
    World w;
    w.put(ol::kChild, kChild);
    w.byte(ol::kChildUp) = 1;
    // This overlay is one of the handles that are destroyed on release, which is why two calls are
    // expected for it and one for the child.
    w.put(ol::kOverlay, 0x73000007);
    w.byte(ol::kOverlayUp) = 1;
    platform::native_event36_close_overlays_443ea0(*w.context);
    // Comparing the whole log fixes the order as well as the calls: the child goes first, then the
    // overlay, and the overlay's slot 16 comes before its slot 0.
    EXPECT_EQ(w.log, (std::vector<std::string>{"slot 16 73000003", "slot 16 73000007", "slot 0 73000007"}));
    EXPECT_EQ(w.word(ol::kChild), 0u);
    EXPECT_EQ(w.word(ol::kOverlay), 0u);
    EXPECT_EQ(w.byte(ol::kChildUp) + w.byte(ol::kOverlayUp), 0);
}

// Routine 0x4432B0 looks up the header of a class, and 0x444880 stores it in the owner as the
// requested header, sets byte 3312 if there is one and clears byte 3313. A class beyond the table
// answers 0, stores -1 and leaves byte 3312 at 0.
TEST_F(StackServices, TheStackEventsKeepTheHeaderAndTheStatusCode) {
    World w;
    const platform::FrontendStackServices stack = platform::native_frontend_stack(w.s);
    // Class 61 lies beyond the event table: no header.
    EXPECT_EQ(stack.event(&w.s, 0x444880, 61), 0u);
    EXPECT_EQ(w.owner().i32(ol::kHeaderRequested), -1);
    EXPECT_EQ(w.byte(3312), 0);
    // The header is taken from the service, not written down as a number. The checks below compare
    // the two routines with each other and hold for a class with or without a header.
    const u32 header = stack.event(&w.s, 0x4432B0, 1);
    w.byte(3313) = 1;
    stack.event(&w.s, 0x444880, 1);
    EXPECT_EQ(w.word(ol::kHeaderRequested), header);
    EXPECT_EQ(w.byte(3312), header != kNone ? 1 : 0);
    EXPECT_EQ(w.byte(3313), 0);
    // Without an active status line there is no status code.
    stack.event(&w.s, 0x4448C0, 1);
    EXPECT_EQ(w.s.service.current_resource, kNone);
}

// --- The text draw ---------------------------------------------------------------

struct TextWorld : World {
    platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    platform::FrontendTextTable texts;
    TextWorld() {
        const auto file = text_file(8, {{1, "Hi %s"}, {2, "N%d!"}, {3, "%s=%d"}, {4, "plain"}});
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        // The state and the session keep pointers to members of this object, so these stay valid
        // only as long as the object stays where it was built.
        s.font_pack = &fonts;
        s.context = context.get();
        context->session.text_table = &texts;
        strings[0x830C20] = "Bob";
    }
    // Drawn text ends up as glyphs in the context's frontend lists. The count of glyphs is how the
    // tests see what was drawn, and the list grows with each further draw.
    std::vector<platform::FrontendGlyph>& glyphs() { return platform::native_frontend_lists(*context).glyphs; }
};

TEST_F(StackServices, TheTextDrawReplacesTheFirstPercentSOrElseTheFirstPercentD) {
    struct Case {
        const char* name;
        u32 id;
        // The meaning depends on the text: for "%s" the value is the address of a network string,
        // for "%d" it is the number itself. The case with -42 shows that the word is read as a
        // signed number.
        u32 value;
        bool string_flag;
        std::size_t glyphs;  // one per drawn character; the space draws none
    };
    // When a text has both marks, only "%s" is replaced and "%d" is drawn as it stands: "%s=%d"
    // becomes "Bob=%d", six glyphs. "Hi Bob" has six characters but five glyphs, because the space
    // draws none.
    const Case cases[] = {
        {"%s takes the network string", 1, 0x830C20, true, 5},           // "Hi Bob"
        {"%s without the string flag is empty", 1, 0x830C20, false, 2},  // "Hi "
        {"%d takes the value in decimal", 2, static_cast<u32>(-42), false, 5},  // "N-42!"
        {"a text with both replaces only %s", 3, 0x830C20, true, 6},     // "Bob=%d"
        {"a text without either", 4, 7, true, 5},                        // "plain"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextWorld w;
        w.s.event.ui_globals.alternative = c.string_flag ? 1 : 0;
        w.s.event.ui_globals.x = 100;
        w.s.event.ui_globals.y = 50;
        w.s.event.ui_globals.colour = 0xFF00FF00;
        w.s.event.ui_globals.draw_mode = 7;
        const auto ui = platform::native_state2_ui_services(w.s);
        // Font 9 has to be chosen before the draw. The lookup then turns the text id into the
        // handle that the draw takes, which is the id itself.
        ui.value_void(ui.user, 0x42CA60, 9);
        ui.draw(ui.user, 0x42CDD0, ui.lookup(ui.user, 0x465EB0, c.id), c.value);
        ASSERT_EQ(w.glyphs().size(), c.glyphs);
        EXPECT_EQ(w.s.service.text_drawn, 1u);
        // Colour, position and mode come from the UI globals set above, not from the arguments of
        // the draw. The first glyph starts exactly at x 100, so the text is neither centred nor
        // shifted.
        EXPECT_EQ(w.glyphs()[0].colour, 0xFF00FF00u);
        EXPECT_EQ(w.glyphs()[0].x, 100.0f);
        EXPECT_EQ(w.s.service.cursor_y, 50);
        EXPECT_EQ(w.s.service.text_mode, 7u);
    }
}

// Three draws fail for three reasons, in this order: no font was chosen, the chosen font 10 is not
// in the pack, and text 99 lies outside a table of eight. The first two use text 1, which exists,
// so there the font alone is what stops them.
TEST_F(StackServices, TheTextDrawWithoutAFontOrATextDrawsNothing) {
    TextWorld w;
    const auto ui = platform::native_state2_ui_services(w.s);
    ui.draw(ui.user, 0x42CDD0, 1, 0);  // no font chosen yet
    ui.value_void(ui.user, 0x42CA60, 10);  // no font 10
    ui.draw(ui.user, 0x42CDD0, 1, 0);
    ui.value_void(ui.user, 0x42CA60, 9);
    ui.draw(ui.user, 0x42CDD0, 99, 0);  // no text 99
    EXPECT_TRUE(w.glyphs().empty());
    EXPECT_EQ(w.s.service.text_drawn, 0u);
}

// The UI services answer only their own routines: another routine to the
// font or the text draws nothing, the status of another routine is 0, and
// the lookup hands back its argument whatever the routine; without the
// state's font pack, or without the context's text table, nothing is
// chosen or drawn.
TEST_F(StackServices, TheUiServicesAnswerOnlyTheirOwnRoutines) {
    TextWorld w;
    const auto ui = platform::native_state2_ui_services(w.s);
    // A scene can only be created once its timing is bound. The timing is bound under 0x2C, the
    // upper half of the scene word 0x2C0000 used below.
    ASSERT_TRUE(w.s.sprites.bind_timing(0x2C, {platform::FrontendSpriteTiming{10, 0, 640, 480, 0}}));
    const u32 scene[3] = {0x2C0000, 1, 0};
    const u32 sprite = platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 3);
    const std::int32_t status = static_cast<std::int32_t>(w.s.sprites.status(sprite));
    // The status has to be other than 0 here, or the 0 given for another routine further down
    // would prove nothing.
    EXPECT_NE(status, 0);
    EXPECT_EQ(ui.handle_i32(ui.user, 0x428880, sprite), status);
    EXPECT_EQ(ui.handle_i32(ui.user, 0x428881, sprite), 0);
    EXPECT_EQ(ui.lookup(ui.user, 0x465EB0, 17), 17u);
    EXPECT_EQ(ui.lookup(ui.user, 0x465EB1, 17), 17u);
    ui.value_void(ui.user, 0x42CA61, 9);
    // Choosing a font through another routine leaves the ready word at 0. The right routine then
    // sets both the ready word and the font.
    EXPECT_EQ(w.s.service.text_ready, 0u);
    ui.value_void(ui.user, 0x42CA60, 9);
    EXPECT_EQ(w.s.service.text_ready, 1u);
    EXPECT_EQ(w.s.service.font, 9u);
    ui.draw(ui.user, 0x42CDD1, 4, 0);
    EXPECT_TRUE(w.glyphs().empty());
    // Without the text table, and without the font pack.
    w.context->session.text_table = nullptr;
    ui.draw(ui.user, 0x42CDD0, 4, 0);
    EXPECT_TRUE(w.glyphs().empty());
    w.context->session.text_table = &w.texts;
    w.s.font_pack = nullptr;
    ui.draw(ui.user, 0x42CDD0, 4, 0);
    EXPECT_TRUE(w.glyphs().empty());
    w.s.service.text_ready = 0;
    // Font 3 is a start value unlike the 9 asked for. Without the pack the choice has to leave it,
    // and the ready word, as they are.
    w.s.service.font = 3;
    ui.value_void(ui.user, 0x42CA60, 9);
    EXPECT_EQ(w.s.service.text_ready, 0u);
    EXPECT_EQ(w.s.service.font, 3u);
    EXPECT_EQ(w.s.service.text_drawn, 0u);
    // With both back the plain text draws.
    w.s.font_pack = &w.fonts;
    // The font is chosen again because the ready word was put back to 0 above. Giving the pack
    // back does not restore the choice.
    ui.value_void(ui.user, 0x42CA60, 9);
    ui.draw(ui.user, 0x42CDD0, 4, 0);
    EXPECT_EQ(w.glyphs().size(), 5u);
    EXPECT_EQ(w.s.service.text_drawn, 1u);
    // Asked without a state, each answers nothing and changes nothing.
    w.s.service.text_ready = 0;
    // Each service gets its state through the user argument, so passing null here stands for a
    // missing state even though ui was built from w.s.
    EXPECT_EQ(ui.handle_i32(nullptr, 0x428880, sprite), 0);
    ui.value_void(nullptr, 0x42CA60, 9);
    EXPECT_EQ(w.s.service.text_ready, 0u);
    ui.draw(nullptr, 0x42CDD0, 4, 0);
    // The five glyphs are those of the draw before; the list is not emptied between draws.
    EXPECT_EQ(w.glyphs().size(), 5u);
    EXPECT_EQ(w.s.service.text_drawn, 1u);
}

// --- The queued network message ---------------------------------------------------------

struct QueueCase {
    const char* name;
    std::size_t formatted;
    std::size_t written;
};

// The message buffer at 0x65D40C ends where the format's begins, at 0x65D80C, which is 0x400 or
// 1024 bytes further on. That leaves 1023 characters and the closing zero. The argument's buffer
// follows at 0x65DC0C after another 1024 bytes.
TEST_F(StackServices, TheNetworkMessageIsCutTo1023Characters) {
    const QueueCase cases[] = {{"short", 12, 12}, {"exactly the buffer", 1023, 1023}, {"too long", 1500, 1023}};
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextWorld w;
        // A table of 0x342 entries ends at text 0x341, the last one needed. Kind 1 takes text
        // 0x341, the "shout" one.
        const auto file = text_file(0x342, {{0x340, "say %s"}, {0x341, "shout %s"}});
        ASSERT_TRUE(w.texts.parse(file.data(), file.size()));
        w.formatted = std::string(c.formatted, 'x');
        // The call below starts at byte 2 of the message and stops at the zero, so it takes "hey".
        // The two bytes before the start and the one after the zero must not show up.
        std::vector<std::uint8_t> message = {'z', 'z', 'h', 'e', 'y', 0, 'q'};
        platform::native_state2_queue_format(&w.s, 1, 0xABCD, driving::Bytes(message.data(), message.size()), 2, 5,
                                             6);
        EXPECT_EQ(w.strings[0x65D80C], "shout %s");
        EXPECT_EQ(w.strings[0x65DC0C], "hey");
        EXPECT_EQ(w.strings[0x65D40C].size(), c.written);
        ASSERT_EQ(w.invoked.size(), 1u);
        EXPECT_EQ(w.invoked[0].first, 0x492690u);
        // The message box call gets the caller's word 0xABCD, the address of the formatted text,
        // and the last two arguments unchanged.
        EXPECT_EQ(w.invoked[0].second, (std::vector<u32>{0, 0xABCD, 0x65D40C, 5, 6}));
    }
}

// The owner's message queue over the lobby query of the network memory: a
// peer's request (kind 1) or invitation (kind 5) in the query's entries is
// taken once, its sender kept as the query's answer words (and an
// invitation's session beside them), the message box's byte set, the text
// sent to the message box as kind 0 or 1 and the box opened; every byte
// that holds notices back shows nothing and takes nothing.
struct QueueRig : TextWorld {
    static constexpr u32 kQuery = 0x988F40;
    // A reference into the map of views, which the base class has already set up when this member
    // is bound. Erasing the view leaves the reference with nothing behind it, so code that may run
    // after that has to ask the map first.
    std::vector<std::uint8_t>& query;
    QueueRig() : query(views[kQuery]) {
        // The entries start at byte 24 and take 48 bytes each, so twenty of them end at 24 + 960 =
        // 984. The answer words follow at 992 to 1004, and the control bytes and words lie near
        // the end, from 5812 on.
        query.assign(5864, 0);
        const auto file = text_file(0x342, {{0x340, "%s asks"}, {0x341, "%s invites"}});
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        // The queue also holds back in phase 3, while a child is up and while a fetch has brought
        // nothing, so the rig starts in a state in which a message would be shown.
        put(ol::kPhase, 2);
        query[5813] = 1;  // a fetch took messages
        // Byte 41 of an entry is 1 when the entry is empty. After the fill with zeros all twenty
        // would count as waiting messages, so they are marked empty here.
        for (u32 i = 0; i < 20; ++i) query[24 + 48 * i + 41] = 1;
        makes(46, 0x7300012E);
    }
    driving::Bytes q() { return driving::Bytes(query.data(), query.size()); }
    // Message i of `kind` from a sender whose words and session differ by i.
    void message(u32 i, u32 kind, const std::string& name) {
        // Message 1 starts at 24 + 48 = 72, so its name lies at 88, its session words at 105 and
        // 109 and its empty byte at 113. The session words are not aligned, which is why they go
        // through put32.
        const std::size_t at = 24 + 48 * i;
        q().put32(at, kind);
        q().put32(at + 8, 0xA1B2C3D0 + i);
        q().put32(at + 12, 0x0F1E2D30 + i);
        // No closing zero is copied; it is there from the fill with zeros. The name has the 17
        // bytes from 16 to 32 before the session words begin, so a longer name would be
        // overwritten by them.
        std::copy(name.begin(), name.end(), query.begin() + static_cast<long>(at + 16));
        q().put32(at + 33, 0x11223340 + i);
        q().put32(at + 37, 0x55667780 + i);
        // Clearing the empty byte is what makes the entry a waiting message.
        query[at + 41] = 0;
    }
    std::uint8_t empty(u32 i) const { return query[24 + 48 * i + 41]; }
};

TEST_F(StackServices, TheMessageQueueShowsAPeersNoticeOnce) {
    struct Case {
        const char* name;
        std::vector<u32> kinds;  // of messages 0, 1, ...
        int shown;               // the message shown, -1 for none
        std::vector<std::uint8_t> empty;
        int next;  // the message the next call shows, -1 for none
    };
    // One call goes through the entries in order, takes those it does not show and stops at the
    // first one it does. With kinds 3, 5 and 1 it takes messages 0 and 1, shows 1 and leaves
    // message 2 for the next call.
    const Case cases[] = {
        {"a request", {1}, 0, {1, 1}, -1},
        {"an invitation", {5}, 0, {1, 1}, -1},
        {"another kind is taken and passed", {3, 5, 1}, 1, {1, 1, 0}, 2},
        {"only kinds not shown", {2, 4}, -1, {1, 1}, -1},
        {"no message", {}, -1, {1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig w;
        for (u32 i = 0; i < c.kinds.size(); ++i) w.message(i, c.kinds[i], "Peer" + std::to_string(i));
        platform::native_event36_owner_call(&w.s, 0x445A50, w.owner(), 0);
        EXPECT_EQ(w.s.event.owner_calls[0x445A50], 1u);
        for (u32 i = 0; i < c.empty.size(); ++i) EXPECT_EQ(w.empty(i), c.empty[i]) << i;
        if (c.shown < 0) {
            EXPECT_TRUE(w.invoked.empty());
            // The busy byte is set as soon as a message is taken, even if it is of a kind that is
            // not shown. It stays 0 only in the row without any message.
            EXPECT_EQ(w.query[5812], c.kinds.empty() ? 0 : 1) << "a taken message marks the box busy";
            EXPECT_EQ(w.word(ol::kOverlay), 0u);
            continue;
        }
        const u32 k = static_cast<u32>(c.shown);
        // Kind 5 is an invitation and goes out as type 1 with text 0x341; kind 1 is a request and
        // goes out as type 0 with text 0x340.
        const u32 type = c.kinds[k] == 5 ? 1 : 0;
        EXPECT_EQ(w.strings[0x65D80C], type == 1 ? "%s invites" : "%s asks");
        EXPECT_EQ(w.strings[0x65DC0C], "Peer" + std::to_string(k));
        ASSERT_EQ(w.invoked.size(), 1u);
        EXPECT_EQ(w.invoked[0].first, 0x492690u);
        EXPECT_EQ(w.invoked[0].second, (std::vector<u32>{0, type, 0x65D40C, 0xFFFFFFFF, 10}));
        EXPECT_EQ(w.query[5812], 1);
        EXPECT_EQ(w.q().u32(992), 0xA1B2C3D0 + k);
        EXPECT_EQ(w.q().u32(996), 0x0F1E2D30 + k);
        // A request has no session to keep, so its two session words are written as 0, although
        // the entry itself holds values there.
        EXPECT_EQ(w.q().u32(1000), type == 1 ? 0x11223340 + k : 0u);
        EXPECT_EQ(w.q().u32(1004), type == 1 ? 0x55667780 + k : 0u);
        EXPECT_TRUE(w.logged("make 46"));
        // Once taken it is not shown again, even with the box's byte cleared.
        w.query[5812] = 0;
        w.invoked.clear();
        platform::native_event36_owner_call(&w.s, 0x445A50, w.owner(), 0);
        EXPECT_EQ(w.invoked.size(), c.next < 0 ? 0u : 1u);
        if (c.next >= 0) {
            EXPECT_EQ(w.strings[0x65DC0C], "Peer" + std::to_string(c.next));
        }
    }
}

TEST_F(StackServices, TheMessageQueueHoldsBackWhileAnythingBlocksIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*set)(QueueRig&);
    };
    // Each row changes one thing in a rig that would otherwise show the message from "Ann". A new
    // condition that holds the queue back belongs here as one more row.
    const Case cases[] = {
        {"the network closing", [](QueueRig& w) { w.words[0x7D68D2] = 1; }},
        {"no fetch took messages", [](QueueRig& w) { w.query[5813] = 0; }},
        {"notices held", [](QueueRig& w) { w.words[0x7D68D0] = 1; }},
        {"the box busy", [](QueueRig& w) { w.query[5812] = 1; }},
        {"a request waiting to be sent", [](QueueRig& w) { w.q().put32(4, 1); }},
        {"a query at work", [](QueueRig& w) { w.q().put32(5840, 2); }},
        {"a list request out", [](QueueRig& w) { w.q().put32(5844, 0x4000); }},
        {"a message fetch out", [](QueueRig& w) { w.q().put32(5848, 0x4000); }},
        {"the owner in phase 3", [](QueueRig& w) { w.put(ol::kPhase, 3); }},
        {"a child up", [](QueueRig& w) { w.byte(ol::kChildUp) = 1; }},
        {"the runtime ready", [](QueueRig& w) { w.words[0x7D68D4] = 1; }},
        {"the network not mapped", [](QueueRig& w) { w.mapped = false; }},
        {"no query in the memory", [](QueueRig& w) { w.views.erase(QueueRig::kQuery); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueRig w;
        w.message(0, 1, "Ann");
        // The answer and session words a held-back queue must leave as they
        // are, each of its own value.
        for (std::uint32_t i = 0; i < 4; ++i) w.q().put32(992 + 4 * i, 0x91A2B3C4u + 0x01010101u * i);
        c.set(w);
        // The copy is taken after the row's change and before the call, so the comparison covers
        // the whole query apart from that change. In the row that erases the view, w.query no
        // longer refers to anything, so the map is asked first here and again below.
        const std::vector<std::uint8_t> before = w.views.count(QueueRig::kQuery) ? w.query : std::vector<std::uint8_t>{};
        platform::native_event36_owner_call(&w.s, 0x445A50, w.owner(), 0);
        // The call is counted even when it is held back, so this count says that the queue was
        // asked, not that a message was shown.
        EXPECT_EQ(w.s.event.owner_calls[0x445A50], 1u);
        EXPECT_TRUE(w.invoked.empty());
        EXPECT_FALSE(w.logged("make 46"));
        if (w.views.count(QueueRig::kQuery)) {
            EXPECT_TRUE(w.query == before);
        }
    }
}

TEST_F(StackServices, TheNetworkMessageWithoutTheNetworkIsAHole) {
    TextWorld w;
    // The table reaches up to 0x341, so in the first part the unmapped network is what stops the
    // message.
    const auto file = text_file(0x342, {});
    ASSERT_TRUE(w.texts.parse(file.data(), file.size()));
    w.mapped = false;
    std::vector<std::uint8_t> message = {'a', 0};
    platform::native_state2_queue_format(&w.s, 0, 1, driving::Bytes(message.data(), message.size()), 0, 0, 0);
    EXPECT_TRUE(w.invoked.empty());
    EXPECT_EQ(w.strings.count(0x65D40C), 0u);
    // A start beyond the message is the view's range error.
    w.mapped = true;
    // Start 3 lies beyond a message of two bytes. With the network mapped this is reported by an
    // exception, unlike the other cases here, which return quietly.
    EXPECT_THROW(platform::native_state2_queue_format(&w.s, 0, 1, driving::Bytes(message.data(), message.size()), 3,
                                                      0, 0),
                 std::out_of_range);
    // Without the text (a table that ends before 0x341), or without a
    // context to hold the table, nothing is sent either.
    const auto short_file = text_file(0x341, {});
    ASSERT_TRUE(w.texts.parse(short_file.data(), short_file.size()));
    // Kind 1 needs text 0x341, and a table of 0x341 entries ends at 0x340.
    platform::native_state2_queue_format(&w.s, 1, 1, driving::Bytes(message.data(), message.size()), 0, 0, 0);
    EXPECT_TRUE(w.invoked.empty());
    // The full table goes back in first, so that the missing context is the only reason left for
    // the last call to send nothing.
    ASSERT_TRUE(w.texts.parse(file.data(), file.size()));
    w.s.context = nullptr;
    platform::native_state2_queue_format(&w.s, 1, 1, driving::Bytes(message.data(), message.size()), 0, 0, 0);
    EXPECT_TRUE(w.invoked.empty());
    EXPECT_EQ(w.strings.count(0x65D40C), 0u);
}

// --- Stage 12 -----------------------------------------------------------------------------

TEST_F(StackServices, TheRebuildPushesTheSnapshotsScreens) {
    World w;
    // The snapshot's state table (object bytes 12..523 at snapshot 8..519)
    // names classes 0, 1 and 6; the rest is none or negative.
    auto& snap = w.s.service.runtime_snapshot;
    // Filling with 0xFF turns each word of the state table into -1, which names no class. Only the
    // words written below can then push a screen.
    std::fill(snap.begin(), snap.end(), 0xFF);
    // The fourth word, 83, gets no screen: the depth below ends at 3, for the classes 0, 1 and 6.
    const u32 classes[] = {0, 1, 6, 83};
    // The words land at snapshot bytes 8, 12, 16 and 20, which are object bytes 12, 16, 20 and 24.
    // The snapshot is an array of bytes, so they are copied in and not assigned.
    for (std::size_t i = 0; i < 4; ++i) std::memcpy(snap.data() + 8 + 4 * i, &classes[i], 4);
    w.makes(0, 0x73000001);
    w.makes(1, 0x73000003);
    w.makes(6, 0x73000015);
    EXPECT_EQ(platform::native_stage12_this_call(&w.s, 0x444E10, w.owner(), 0, nullptr, 0), 1u);
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 3);
    EXPECT_EQ(w.word(ol::kStack + 4), 0x73000001u);
    EXPECT_EQ(w.word(ol::kStack + 8), 0x73000003u);
    EXPECT_EQ(w.word(ol::kStack + 12), 0x73000015u);
    // Slot 4 is called on the screen that ends up on top, the one made for class 6.
    EXPECT_TRUE(w.logged("slot 4 73000015"));
    EXPECT_TRUE(w.logged("command 447000 @1308 0 1"));
    EXPECT_TRUE(w.logged("command 447000 @1308 1 0"));
    EXPECT_EQ(w.s.service.calls[0x444E10], 1u);
}

// Class 5 is named by the snapshot, but no screen is registered for it. The rebuild answers 0 and
// records 0x444E4E as missing, an address inside the routine and not its entry 0x444E10, so this
// failure can be told from a routine that is not served.
TEST_F(StackServices, TheRebuildStopsAtAScreenThatCannotBeMade) {
    World w;
    auto& snap = w.s.service.runtime_snapshot;
    std::fill(snap.begin(), snap.end(), 0xFF);
    const u32 cls = 5;
    std::memcpy(snap.data() + 8, &cls, 4);
    EXPECT_EQ(platform::native_stage12_this_call(&w.s, 0x444E10, w.owner(), 0, nullptr, 0), 0u);
    EXPECT_EQ(w.s.event.missing, 0x444E4Eu);
}

TEST_F(StackServices, TheRebuildRefusesAStackBeyond128Levels) {
    World w;
    auto& snap = w.s.service.runtime_snapshot;
    std::fill(snap.begin(), snap.end(), 0xFF);
    const u32 cls = 0;
    std::memcpy(snap.data() + 8, &cls, 4);
    // The screen for class 0 can be made, so the full stack is the only thing left that can stop
    // the rebuild.
    w.makes(0, 0x73000001);
    // The snapshot does not reach the depth word: a stack already full stays.
    w.owner().puti(ol::kStackDepth, 128);
    // The exception is caught by hand so that its text can be compared too; EXPECT_THROW would
    // check only its type.
    try {
        platform::native_stage12_this_call(&w.s, 0x444E10, w.owner(), 0, nullptr, 0);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "444E10 callback list capacity");
    }
}

TEST_F(StackServices, TheStageTwelveCallsByRoutineAndArguments) {
    World w;
    w.s.context = w.context.get();
    // Takes down what the music callback was given. The callback is a plain function pointer, so
    // it reaches this record through the user pointer and not through a capture.
    struct Music {
        u32 track = 0, loop = 0, calls = 0;
    } music;
    w.context->session.music.user = &music;
    w.context->session.music.play = [](void* user, u32, u32 track, u32 loop) {
        auto& m = *static_cast<Music*>(user);
        m.track = track;
        m.loop = loop;
        ++m.calls;
        return true;
    };
    // Track 30 with first word 0 and last word 1 counts as a start of the title music, while track
    // 12 does not. Both are played, so there are two calls but one title start.
    const u32 title[3] = {0, 30, 1};
    const u32 other[3] = {0, 12, 0};
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x401000, title, 3), 1u);
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x401000, other, 3), 1u);
    // The music start takes three words. With two it answers 0, plays nothing and is not counted,
    // which is why the counts below stay at 2.
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x401000, other, 2), 0u);
    EXPECT_EQ(music.calls, 2u);
    EXPECT_EQ(music.track, 12u);
    EXPECT_EQ(w.s.welcome.last_music_track, 12u);
    EXPECT_EQ(w.s.service.title_music_starts, 1u);
    EXPECT_EQ(w.s.service.calls[0x401000], 2u);

    // The words are an address and a value. Only a 2 meant for 0x659930 is counted; the same value
    // for 0x659934 is not.
    const u32 end[2] = {0x659930, 2};
    const u32 elsewhere[2] = {0x659934, 2};
    platform::native_stage12_global_call(&w.s, 0x4EDCE0, end, 2);
    platform::native_stage12_global_call(&w.s, 0x4EDCE0, elsewhere, 2);
    EXPECT_EQ(w.s.service.race_end_twos, 1u);

    // The loading animation's sprite goes when it is the animation's scene.
    w.context->words.loading_sprite = 7;
    platform::native_stage12_global_call(&w.s, 0x4999F0, nullptr, 0);
    EXPECT_EQ(w.context->words.loading_sprite, kNone);

    const u32 zero[2] = {0, 0};
    const u32 one[2] = {0, 1};
    // The answer is 0 although the call was carried out, so the log and not the answer shows that
    // the command was sent.
    EXPECT_EQ(platform::native_stage12_this_call(&w.s, 0x447000, w.owner(), 1308, zero, 2), 0u);
    EXPECT_TRUE(w.logged("command 447000 @1308 0 0"));
    w.log.clear();
    // A second word of 1, or the offset 0 in place of 1308, keeps the command from being sent. The
    // log was emptied just before, so it has to stay empty.
    platform::native_stage12_this_call(&w.s, 0x447000, w.owner(), 1308, one, 2);
    platform::native_stage12_this_call(&w.s, 0x447000, w.owner(), 0, zero, 2);
    EXPECT_TRUE(w.log.empty());
    w.makes(0, 0x73000001);
    EXPECT_EQ(platform::native_stage12_this_call(&w.s, 0x443EB0, w.owner(), 0, zero, 1), 0x73000001u);
    // The pointer one + 1 passes the single word 1, so this asks for class 1, which cannot be made
    // here. The call before asked for class 0 and got its handle.
    EXPECT_EQ(platform::native_stage12_this_call(&w.s, 0x443EB0, w.owner(), 0, one + 1, 1), 0u);
}

// The stage-12 calls with any other offset or argument shape answer 0 and
// count nothing.
TEST_F(StackServices, TheStageTwelveThisCallRefusesEveryOtherShape) {
    struct Case {
        u32 routine;
        unsigned long offset;
        std::vector<u32> args;
    };
    // The rows vary the offset, the number of words or their values for each served routine, and
    // end with an address next to a served one. The accepted shapes are tested apart, for example
    // 0x447000 at 1308 with the words 0 and 0.
    const Case cases[] = {
        {0x4470F0, 0, {}},          {0x4470F0, 1308, {0}},     {0x447000, 1308, {0}},
        {0x447000, 1308, {1, 0}},   {0x447000, 1308, {0, 0, 0}}, {0x443EB0, 4, {0}},
        {0x443EB0, 0, {}},          {0x444E10, 4, {}},         {0x444E10, 0, {0}},
        {0x441200, 4, {kTop}},      {0x441200, 0, {}},         {0x443C30, 4, {}},
        {0x443C30, 0, {0}},         {0x447001, 1308, {}},
    };
    for (const Case& c : cases) {
        World w;
        // The screen and the class 0 that some rows name do exist, so a refusal comes from the
        // shape of the call and not from a missing screen.
        w.screen(kTop, 0, 0);
        w.makes(0, 0x73000001);
        EXPECT_EQ(platform::native_stage12_this_call(&w.s, c.routine, w.owner(), c.offset, c.args.data(), c.args.size()),
                  0u)
            << std::hex << c.routine << " @" << std::dec << c.offset << " " << c.args.size();
        EXPECT_TRUE(w.s.service.calls.empty()) << std::hex << c.routine;
        // gtest evaluates the streamed part only when the check fails, and the log then has a
        // first entry, so front() is not reached on an empty log.
        EXPECT_TRUE(w.log.empty()) << std::hex << c.routine << ": " << w.log.front();
    }
    EXPECT_EQ(platform::native_stage12_this_call(nullptr, 0x4470F0, driving::Bytes{}, 1308, nullptr, 0), 0u);
}

TEST_F(StackServices, TheStageTwelveGlobalCallsOfTheSpritesAndTheRaceEnd) {
    World w;
    ASSERT_TRUE(w.s.sprites.bind_timing(0x2C, {platform::FrontendSpriteTiming{10, 0, 640, 480, 0}}));
    const u32 scene[3] = {0x2C0000, 1, 0};
    const u32 sprite = platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 3);
    // The first sprite created gets handle 64. Other tests rely on this when they name 64
    // directly.
    ASSERT_EQ(sprite, 64u);
    const u32 one[1] = {sprite};
    const u32 two[2] = {sprite, 0};
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x428880, two, 2), 0u);
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x428880, one, 1), w.s.sprites.status(sprite));
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x4285A0, two, 2), 0u);
    // The release with two words was refused, so the sprite has to be there still for the release
    // with one word that follows.
    EXPECT_NE(w.s.sprites.get(sprite), nullptr);
    EXPECT_NE(platform::native_stage12_global_call(&w.s, 0x4285A0, one, 1), 0u);
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x4285A0, one, 1), 0u);  // already gone
    // This routine answers 0 even when it is served. The count below is what tells it from a
    // routine that is not.
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x48C370, nullptr, 0), 0u);
    EXPECT_EQ(w.s.service.calls[0x48C370], 1u);
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x400FFF, one, 1), 0u);
    EXPECT_EQ(platform::native_stage12_global_call(nullptr, 0x48C370, nullptr, 0), 0u);

    // The race end's word: three arguments are refused; without the context
    // only a 2 is counted.
    const u32 three[3] = {0x659930, 2, 0};
    platform::native_stage12_global_call(&w.s, 0x4EDCE0, three, 3);
    EXPECT_EQ(w.s.service.race_end_twos, 0u);
    const u32 end[2] = {0x659930, 2};
    const u32 other[2] = {0x659930, 3};
    platform::native_stage12_global_call(&w.s, 0x4EDCE0, end, 2);
    platform::native_stage12_global_call(&w.s, 0x4EDCE0, other, 2);
    EXPECT_EQ(w.s.service.race_end_twos, 1u);

    // The loading animation's sprite stays unless it is the animation's
    // scene, and the context forgets it all the same; the music start goes
    // without the context too.
    w.s.context = w.context.get();
    w.context->words.loading_sprite = sprite;
    // This sprite comes from scene 0x2C0000, which is not the loading animation's scene, so it has
    // to survive the call below even though the context named it as its loading sprite.
    const u32 second = platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 3);
    w.context->words.loading_sprite = second;
    platform::native_stage12_global_call(&w.s, 0x4999F0, nullptr, 0);
    EXPECT_EQ(w.context->words.loading_sprite, kNone);
    EXPECT_NE(w.s.sprites.get(second), nullptr);
    w.s.context = nullptr;
    // These two triples differ from the title's start {0, 30, 1} in the first word and in the last
    // word. Both are accepted, and neither is counted as a title start.
    const u32 music[3] = {1, 30, 1};
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x401000, music, 3), 1u);
    EXPECT_EQ(w.s.service.title_music_starts, 0u);
    const u32 music_once[3] = {0, 30, 0};
    EXPECT_EQ(platform::native_stage12_global_call(&w.s, 0x401000, music_once, 3), 1u);
    EXPECT_EQ(w.s.service.title_music_starts, 0u);
    EXPECT_EQ(w.s.welcome.last_music_track, 30u);
}

// The services' answers to a null state and to routines they do not serve.
TEST_F(StackServices, TheServicesAnswerNothingForANullStateOrAnotherRoutine) {
    // The answer to a null state is a zero of the service's own type, or simply a return. The
    // empty byte views passed along show that nothing is read from the object before the state is
    // checked.
    EXPECT_EQ(platform::native_state2_runtime_u32(nullptr, 0x564C90, kTop), 0u);
    EXPECT_EQ(platform::native_state2_network_query(nullptr, 0x453CA0, 1), 0u);
    EXPECT_EQ(platform::native_state2_ui_open(nullptr, 0x4447D0, driving::Bytes{}, 0), 0u);
    EXPECT_EQ(platform::native_state2_ui_release(nullptr, 0x4285A0, 64), 0u);
    EXPECT_EQ(platform::native_state2_ui_finalize(nullptr, 0x4656B0, driving::Bytes{}), 0u);
    EXPECT_EQ(platform::native_event_timer(nullptr, 0x4AF500), 0.0f);
    EXPECT_EQ(platform::native_stage12_dispatch_global(nullptr, 0x43F9E0, 1), 0u);
    EXPECT_NO_THROW(platform::native_state2_ui_invalid(nullptr, 0x1039CC4));
    EXPECT_NO_THROW(platform::native_state2_gate_configure(nullptr));
    EXPECT_NO_THROW(platform::native_state2_gate_action(nullptr, 0x444FE0));
    EXPECT_NO_THROW(platform::native_state2_transition_activate(nullptr));
    EXPECT_NO_THROW(platform::native_state2_queue_format(nullptr, 0, 0, driving::Bytes{}, 0, 0, 0));
    EXPECT_NO_THROW(platform::native_commit_prepare(nullptr, 0x4EEC80, driving::Bytes{}, 0));
    EXPECT_NO_THROW(platform::native_commit_global(nullptr, 0x43F870, 1));
    EXPECT_NO_THROW(platform::native_frontend_release_441200(nullptr, kTop));

    World w;
    w.screen(kTop, 5, 0);
    EXPECT_EQ(platform::native_state2_runtime_u32(&w.s, 0x564C90, kTop), 5u);
    EXPECT_EQ(platform::native_state2_runtime_u32(&w.s, 0x564C91, kTop), 0u);
    w.s.event.event_timer = 2.5f;
    EXPECT_EQ(platform::native_event_timer(&w.s, 0x4AF500), 2.5f);
    EXPECT_EQ(platform::native_event_timer(&w.s, 0x4AF501), 0.0f);
    EXPECT_EQ(platform::native_state2_ui_release(&w.s, 0x4285A1, 64), 0u);
    EXPECT_EQ(platform::native_state2_ui_release(&w.s, 0x4285A0, 64), 0u);  // no such sprite
    // A release that found no sprite is not counted, although its routine is the right one.
    EXPECT_EQ(w.s.service.calls.count(0x4285A0), 0u);
    std::array<std::uint8_t, 64> record{};
    EXPECT_EQ(platform::native_state2_ui_finalize(&w.s, 0x4656B1, driving::Bytes(record.data(), record.size())), 0u);
    // A finalize through another routine answers 0 without recording anything missing. A finalize
    // that was served but failed also answers 0, but does write the missing word.
    EXPECT_EQ(w.s.event.missing, 0u);
    EXPECT_EQ(platform::native_state2_ui_open(&w.s, 0x4447D1, w.owner(), 0), 0u);
    EXPECT_EQ(platform::native_stage12_dispatch_global(&w.s, 0x43F9E1, 1), 0u);
    EXPECT_EQ(w.s.service.title_pause, 0);
    // The counted services.
    platform::native_state2_ui_invalid(&w.s, 0x1039CC4);
    platform::native_state2_ui_invalid(&w.s, 0x1039CC5);
    platform::native_state2_gate_action(&w.s, 0x444FE0);
    platform::native_state2_gate_action(&w.s, 0x444FE1);
    platform::native_state2_gate_configure(&w.s);
    platform::native_state2_transition_activate(&w.s);
    platform::native_state2_transition_activate(&w.s);
    EXPECT_EQ(w.s.service.calls[0x1039CC4], 1u);
    EXPECT_EQ(w.s.service.calls.count(0x1039CC5), 0u);
    EXPECT_EQ(w.s.service.calls[0x444FE0], 1u);
    EXPECT_EQ(w.s.service.calls.count(0x444FE1), 0u);
    EXPECT_EQ(w.s.service.gate_configures, 1u);
    EXPECT_EQ(w.s.service.transition_activations, 2u);
    // The commit globals need the context, and the prepare its own routine,
    // the context and an offset within the object.
    platform::native_commit_global(&w.s, 0x43F870, 3);
    platform::native_commit_global(&w.s, 0x4957E0, 0);
    EXPECT_EQ(w.s.service.stack_missing, 0u);
    platform::native_commit_prepare(&w.s, 0x4EEC80, w.owner(), 4);
    EXPECT_EQ(w.s.service.calls.count(0x4EEC80), 0u);
    // Another routine is recorded as missing even without the context, while the right routine
    // without the context stays silent. The routine is therefore judged before the context.
    platform::native_commit_prepare(&w.s, 0x4EEC81, w.owner(), 4);
    EXPECT_EQ(w.s.service.stack_missing, 0x4EEC81u);
    w.s.context = w.context.get();
    w.s.service.stack_missing = 0;
    // One byte past the end of the owner object is not a valid offset. The call is dropped without
    // a count and without a missing word, which was put back to 0 just before.
    platform::native_commit_prepare(&w.s, 0x4EEC80, w.owner(), w.owner().size + 1);
    EXPECT_EQ(w.s.service.calls.count(0x4EEC80), 0u);
    EXPECT_EQ(w.s.service.stack_missing, 0u);
}

// The remaining answers of the services: a kind below the stack's, a
// released sprite counted, creations and speeds with other word counts not
// counted, the finalize of a record and its refusal, the pause without its
// flag, and the loading animation's own sprite released.
TEST_F(StackServices, TheSpriteServicesCountOnlyWhatTheyDid) {
    World w;
    w.stack({kTop});
    w.screen(kTop, 0, 10);
    platform::native_state2_owner_action(&w.s, 0x4450A0, w.owner(), -1, 0);
    EXPECT_EQ(w.s.service.stack_missing, 0x4450A0u);
    EXPECT_EQ(w.owner().i32(ol::kStackDepth), 1);

    ASSERT_TRUE(w.s.sprites.bind_timing(0x2C, {platform::FrontendSpriteTiming{10, 0, 640, 480, 0}}));
    // 0x48 is the timing for the loading animation's scene 0x480000, which is created near the end
    // of this test.
    ASSERT_TRUE(w.s.sprites.bind_timing(0x48, {platform::FrontendSpriteTiming{10, 0, 640, 480, 0}}));
    const u32 scene[4] = {0x2C0000, 1, 0, 0};
    platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 4);
    EXPECT_EQ(w.s.service.calls.count(0x428320), 0u) << "four words are not the creation's three";
    const u32 sprite = platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 3);
    // A speed call takes two words, the sprite and its speed. The sprite exists, so the third word
    // is the only reason this call is not counted.
    const u32 speed[3] = {sprite, 0x3F800000, 0};
    platform::native_state2_ui_resource_call(&w.s, 0x428800, speed, 3);
    EXPECT_EQ(w.s.service.calls.count(0x428800), 0u);
    EXPECT_NE(platform::native_state2_ui_release(&w.s, 0x4285A0, sprite), 0u);
    EXPECT_EQ(w.s.service.calls[0x4285A0], 1u);

    std::array<std::uint8_t, platform::ui_resource::kSize> record{};
    // The record has to be constructed before it can be finalized; a block of zeros is not yet a
    // valid record. As constructed it names no sprite, and its finalize answers 1.
    ASSERT_TRUE(platform::title_ui_resource_construct_465160(record.data(), record.size()));
    const driving::Bytes r(record.data(), record.size());
    EXPECT_EQ(platform::native_state2_ui_finalize(&w.s, 0x4656B0, r), 1u);
    // A sprite record that follows another cannot take a matrix of its own.
    r.put32(platform::ui_resource::kHandle, sprite);
    r.put32(platform::ui_resource::kFollowed, 1);
    w.s.event.missing = 0;
    EXPECT_EQ(platform::native_state2_ui_finalize(&w.s, 0x4656B0, r), 0u);
    EXPECT_NE(w.s.event.missing, 0u);

    driving::PcEventControlState events{};
    w.s.event.event_pause = &events;
    // The pause record is there, but the flag pointer is not. The service needs both, so it
    // answers 0 and leaves the depth at 0 instead of pausing by half.
    EXPECT_EQ(platform::native_stage12_dispatch_global(&w.s, 0x440930, 0), 0u);
    EXPECT_EQ(events.pause_depth, 0u);
    w.s.event.event_pause = nullptr;

    w.s.context = w.context.get();
    const u32 loading_scene[3] = {0x480000, 1, 0};
    const u32 loading = platform::native_state2_ui_resource_call(&w.s, 0x428320, loading_scene, 3);
    ASSERT_NE(w.s.sprites.get(loading), nullptr);
    // The sprite keeps its scene word as its token. A loading sprite with the token 0x480000 is
    // released by the call below, while the one from scene 0x2C0000 in the test before is only
    // forgotten.
    ASSERT_EQ(w.s.sprites.get(loading)->token, 0x480000u);
    w.context->words.loading_sprite = loading;
    platform::native_stage12_global_call(&w.s, 0x4999F0, nullptr, 0);
    EXPECT_EQ(w.context->words.loading_sprite, kNone);
    EXPECT_EQ(w.s.sprites.status(loading), 0u) << "the loading animation's sprite is released";
}

// --- Pause, commit and the network query ---------------------------------------------------

TEST_F(StackServices, ThePauseServiceSetsEveryPauseWord) {
    World w;
    std::uint8_t flag = 0;
    // Neither the pause record nor the flag is attached at this point, so the answer is 0; once
    // both are, the same call answers 1.
    EXPECT_EQ(platform::native_stage12_dispatch_global(&w.s, 0x440930, 0), 0u);  // nothing to pause yet
    w.s.event.event_pause = &w.context->events;
    w.s.event.pause_flag = &flag;
    EXPECT_EQ(platform::native_stage12_dispatch_global(&w.s, 0x440930, 0), 1u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(w.s.service.sprite_pause, 1u);
    EXPECT_EQ(w.s.service.second_pause, 1u);
    EXPECT_EQ(w.context->events.pause_depth, 1u);
    // Routine 0x43F9E0 stores its argument as the title's pause word; it is a setter and not a
    // switch, hence the 5.
    platform::native_stage12_dispatch_global(&w.s, 0x43F9E0, 5);
    EXPECT_EQ(w.s.service.title_pause, 5);
}

TEST_F(StackServices, TheCommitPreparesTheRaceSetUpFromTheContextsWords) {
    World w;
    w.s.context = w.context.get();
    platform::RaceAssignmentPack keys;
    // The first two keys differ from each other and from all the rest, so a commit that took the
    // wrong key would not give the 100 expected below.
    keys.keys.assign(40, 300);
    keys.keys[0] = 100;
    keys.keys[1] = 200;
    keys.count = 40;
    w.s.assignment_pack = &keys;
    // Set to 0 beforehand, so that the 1 read after the commit must have been written by it.
    w.context->races.race_requested = 0;
    // Settings word 0 (owner +524): primary mode 1, route configuration of
    // kind 0 over category 0: entry 1 of the first race key is chosen.
    platform::native_commit_prepare(&w.s, 0x4EEC80, w.owner(), 4);
    EXPECT_EQ(w.context->words.setup_first, 1u);
    EXPECT_EQ(w.s.event.race_variant, 6u);
    EXPECT_EQ(w.context->words.chosen_race[0], 100u);
    EXPECT_EQ(w.context->words.chosen_race[1], 1u);
    EXPECT_EQ(w.context->races.race_chosen, 1);
    EXPECT_EQ(w.context->races.race_requested, 1);
    EXPECT_EQ(w.s.service.calls[0x4EEC80], 1u);

    // This global writes its argument into the race request, so the 1 that the commit left becomes
    // 0. Routine 0x44DA00 at the end is not served and is recorded as missing.
    platform::native_commit_global(&w.s, 0x4957E0, 0);
    EXPECT_EQ(w.context->races.race_requested, 0);
    platform::native_commit_global(&w.s, 0x43F870, 3);
    EXPECT_EQ(w.context->words.game_byte_43f870, 3);
    platform::native_commit_global(&w.s, 0x44DA00, 3);
    EXPECT_EQ(w.s.service.stack_missing, 0x44DA00u);
}

// The commit's count through its choice of entry 7 of a category: an
// empty category chooses entry 8, one of n races the n-th.
TEST_F(StackServices, TheCommitCountsTheRacesOfEverySelectorCase) {
    const auto keys = test_support::race_count_keys();
    for (const auto& c : test_support::kRaceCountCases) {
        // Only the cases that lead to a choice are run: state 3, reached through the selector,
        // with an index that has a race key.
        if (c.state != 3 || !c.selector || c.index >= keys.size()) continue;  // no entry to choose
        SCOPED_TRACE(c.name);
        World w;
        w.s.context = w.context.get();
        platform::RaceAssignmentPack assignment{{keys.begin(), keys.end()}, 40};
        w.s.assignment_pack = &assignment;
        const platform::RaceAssetPack races = test_support::race_count_pack(c);
        w.s.race_pack = c.loaded ? &races : nullptr;
        // The settings word at owner byte 524 holds the category's index from bit 12 and the
        // chosen entry from bit 18. For index 2 and entry 7 it is 0x2000 + 0x1C0000 = 0x1C2000.
        w.put(524, c.index << 12 | 7u << 18);
        platform::native_commit_prepare(&w.s, 0x4EEC80, w.owner(), 4);
        EXPECT_EQ(w.context->races.race_chosen, 1);
        EXPECT_EQ(w.context->words.chosen_race[0], keys[c.index]);
        // Entries are counted from 1 in the chosen race word, so entry 7 stands for 8. A category
        // with 3 races gives 3, one with 12 gives 8, and one with none gives 8.
        EXPECT_EQ(w.context->words.chosen_race[1], c.count == 0 ? 8u : std::min(c.count, 8u));
    }
}

// The menus' race keys are the race assignment pack's: the commit chooses
// an entry of the attached pack up to its last (39), and clears the choice
// past it or without a pack.
TEST_F(StackServices, TheCommitChoosesAmongTheRaceAssignmentKeys) {
    struct Case {
        const char* name;
        u32 index;
        bool attached;
        std::uint8_t chosen;
    };
    const Case cases[] = {
        {"the first key", 0, true, 1},
        {"the last key", 39, true, 1},
        {"past the last key", 40, true, 0},
        {"no assignment pack", 0, false, 0},
    };
    platform::RaceAssignmentPack keys;
    // All forty keys differ; the last one is 0x5A0000 + 0x101 * 39 = 0x5A2727. A neighbouring key
    // taken by mistake would show.
    for (u32 i = 0; i < 40; ++i) keys.keys.push_back(0x5A0000 + 0x101 * i);
    keys.count = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.s.context = w.context.get();
        w.s.assignment_pack = c.attached ? &keys : nullptr;
        // The choice starts as the opposite of what is expected, so the commit has to write it in
        // each row, also when it clears it.
        w.context->races.race_chosen = static_cast<std::uint8_t>(1 - c.chosen);
        w.context->words.chosen_race[0] = 0xDEAD;
        w.put(524, c.index << 12 | 7u << 18);
        platform::native_commit_prepare(&w.s, 0x4EEC80, w.owner(), 4);
        EXPECT_EQ(w.context->races.race_chosen, c.chosen);
        // When the choice is cleared, the chosen race's key keeps its old value. A reader
        // therefore has to look at race_chosen before using the key.
        EXPECT_EQ(w.context->words.chosen_race[0], c.chosen != 0 ? keys.keys[c.index] : 0xDEADu);
        if (c.chosen != 0) {
            EXPECT_EQ(w.context->words.chosen_race[1], 8u) << "no races loaded: entry 7 + 1";
        }
    }
}

TEST_F(StackServices, TheNetworkQueryAnswersTheLowByteWithAContext) {
    World w;
    // Without the context the query answers 0 and nothing is sent to the network. With it, the
    // call goes out with the one word it was given.
    EXPECT_EQ(platform::native_state2_network_query(&w.s, 0x453CA0, 0x98A650), 0u);
    EXPECT_TRUE(w.invoked.empty());
    w.s.context = w.context.get();
    platform::native_state2_network_query(&w.s, 0x453CA0, 0x98A650);
    ASSERT_EQ(w.invoked.size(), 1u);
    EXPECT_EQ(w.invoked[0].second, std::vector<u32>{0x98A650});
    EXPECT_EQ(platform::native_state2_network_query(&w.s, 0x453CA1, 1), 0u);
}

TEST_F(StackServices, TheNetworkGlobalsAreCopiedInOnlyWhileTheNetworkIsMapped) {
    World w;
    // Ten network words, one for each field checked below. The handles and the listener word have
    // values of their own; the remaining ones are all 1.
    w.words = {{0x7D68D4, 1}, {0x7D68AC, 0x98A650}, {0x7D68B0, 0x98A700}, {0x836130, 1}, {0x7D68D2, 1},
               {0x7D68BF, 1}, {0x7D68D1, 1}, {0x659930, 9}, {0x7D68CB, 1}, {0x7D68D0, 1}};
    w.mapped = false;
    platform::native_network_globals_in(w.s);
    // While the network is not mapped nothing is copied, so the session handle keeps its 0
    // although the words above are already there.
    EXPECT_EQ(w.s.service.network_globals.session_handle, 0u);
    w.mapped = true;
    platform::native_network_globals_in(w.s);
    const auto& g = w.s.service.network_globals;
    EXPECT_EQ(g.gate, 1);
    EXPECT_EQ(g.session_handle, 0x98A650u);
    EXPECT_EQ(g.target_session, 0x98A700u);
    EXPECT_EQ(g.session_mode, 1u);
    EXPECT_EQ(g.listener_word, 9u);
    // Each of these five flags is 1 when its word has been copied, so a sum of 5 covers them all
    // at once.
    EXPECT_EQ(g.first_transition + g.second_transition + g.session_active + g.shutdown_busy + g.finished, 5);
}

TEST_F(StackServices, TheUiResourceCallCountsCreationsAndKeepsTheLastSprite) {
    World w;
    // On a null state the answer is the "none" handle and not 0, unlike with the other services.
    EXPECT_EQ(platform::native_state2_ui_resource_call(nullptr, 0x428320, nullptr, 0), kNone);
    const u32 missing[1] = {0};
    // A creation with one word instead of three records its routine as missing and is not counted.
    // No timing is bound yet at this point either.
    platform::native_state2_ui_resource_call(&w.s, 0x428320, missing, 1);
    EXPECT_EQ(w.s.event.missing, 0x428320u);
    EXPECT_EQ(w.s.service.calls.count(0x428320), 0u);
    ASSERT_TRUE(w.s.sprites.bind_timing(0x2C, {platform::FrontendSpriteTiming{10, 0, 640, 480, 0}}));
    const u32 scene[3] = {0x2C0000, 1, 0};
    EXPECT_EQ(platform::native_state2_ui_resource_call(&w.s, 0x428320, scene, 3), 64u);
    EXPECT_EQ(w.s.service.last_sprite, 64u);
    EXPECT_EQ(w.s.service.calls[0x428320], 1u);
    // The words are the sprite's handle and its speed. The handle 64 is the one the creation just
    // above gave back.
    const u32 speed[2] = {64, 0x3F800000};
    platform::native_state2_ui_resource_call(&w.s, 0x428800, speed, 2);
    EXPECT_EQ(w.s.service.calls[0x428800], 1u);
}

}  // namespace
