// The frontend event 405 over a context of its own: which calls it answers,
// the ready flag that gates control and close, what init sets up and keeps,
// the control step's sprites, mode flags and host navigation, the display
// entry, the owner's call-out with its loader stages, and the view checks of
// the UI command door.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/font_pack.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_title_widgets.h"
#include "runtime/event_control.h"
#include "runtime/frontend_event.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "support/pack_writers_world.h"

namespace {

using namespace velora;
using driving::Bytes;
using platform::NativeEventFunction36State;
using platform::NativeRuntimeContext;
namespace ol = driving::owner_layout;

constexpr unsigned kInit = 0x49E490;
constexpr unsigned kControl = 0x49E4A0;
// Not answered by the invoke entry that serves the other three; the display has an entry of its
// own, native_runtime_event_function36_display.
constexpr unsigned kDisplay = 0x49E4B0;
constexpr unsigned kClose = 0x49E4C0;

// Holds one context and the shortcuts the tests use to place screens on the owner. A new context
// starts with the ready flag at 0, so a test either runs kInit first or sets the flag itself.
struct FrontendEvent : ::testing::Test {
    // Held by pointer so that table-driven tests can swap in a fresh context for each row. s() and
    // owner() look through `c` on each call and so follow the swap; a reference kept across it
    // would not.
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();

    NativeEventFunction36State& s() { return c->frontend; }
    Bytes owner() { return Bytes(c->frontend.object_arena.data(), c->frontend.object_arena.size()); }
    unsigned call(unsigned routine, unsigned event = 405) {
        return platform::native_runtime_event_function36_invoke(*c, routine, event);
    }
    // Places `handle` on the owner's stack as its only screen.
    void stack_top(std::uint32_t handle) {
        // The entry for depth n lies at kStack + 4 * n, so a depth of 1 goes with the word at
        // kStack + 4.
        owner().puti(ol::kStackDepth, 1);
        owner().put32(ol::kStack + 4, handle);
    }
    // Registers a screen of class `cls` under `handle` in the handle table.
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(64, 0);
    // The class is the word at byte 8 of the screen. The table entry points into the fixture's
    // `screen` buffer and always takes place 0, so a second call replaces the first screen.
    void register_screen(std::uint32_t handle, std::uint32_t cls) {
        Bytes(screen.data(), screen.size()).put32(8, cls);
        s().screens.handles[0] = driving::PcNativeHandleEntry{handle, screen.data(), screen.size()};
        s().screens.handle_count = 1;
    }
    // Puts a fixed choice on top, its handle kept as the allocation keeps it.
    void choice(std::uint32_t handle) {
        // Handle 0x73000003 is kept in place 0 and any other in place 1. The handle has to be in
        // both the choice table and the stack for the screen to count as a fixed choice on top.
        s().screens.choice_handle[handle == 0x73000003 ? 0 : 1] = handle;
        stack_top(handle);
    }
    // An overlay needs its handle and its up byte; the handle alone does not show it.
    void overlay(std::uint32_t handle) {
        owner().put32(ol::kOverlay, handle);
        owner().data[ol::kOverlayUp] = 1;
    }
};

TEST_F(FrontendEvent, AnswersOnlyItsOwnRoutinesOfEvent405) {
    struct Row {
        const char* name;
        unsigned routine;
        unsigned event;
    };
    // Each row misses by one thing: a known routine with a wrong event, or event 405 with a
    // routine that invoke does not serve.
    const Row rows[] = {
        {"display through invoke", kDisplay, 405},
        {"init of another event", kInit, 404},
        {"control of another event", kControl, 406},
        {"another routine", 0x49E4B4, 405},
        {"close of event 0", kClose, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy of the whole arena, so that a write anywhere in the owner's block shows up, not
        // just one in the fields checked by name.
        const auto before = s().object_arena;
        EXPECT_EQ(call(row.routine, row.event), 0u);
        EXPECT_EQ(c->object_runtime_ready, 0);
        EXPECT_EQ(s().event.inits, 0u);
        EXPECT_EQ(s().event.controls, 0u);
        EXPECT_EQ(s().event.closes, 0u);
        EXPECT_TRUE(s().object_arena == before);
    }
}

// No init runs here, so the ready flag is still 0. Each input set in the loop would leave a trace
// if the call went through: the mode in mode_copy, the select in pending_select, the commit in
// choice_done, the frame time in the clock, and the table count through the close.
TEST_F(FrontendEvent, ControlAndCloseWhileNotReadyChangeNothing) {
    for (unsigned routine : {kControl, kClose}) {
        SCOPED_TRACE(routine);
        c->mode.current = 32;
        c->words.select_bytes[0] = 1;
        c->words.commit = 1;
        s().frame_seconds = 0.5f;
        s().course_tables[0].count = 3;
        const auto arena = s().object_arena;
        EXPECT_EQ(call(routine), 0u);
        EXPECT_TRUE(s().object_arena == arena);
        EXPECT_EQ(s().context, nullptr);
        EXPECT_EQ(s().event.mode_copy, 0u);
        EXPECT_EQ(s().event.clock, 0.0f);
        EXPECT_EQ(s().event.pending_select, -1);
        EXPECT_EQ(s().event.choice_done, 0);
        EXPECT_EQ(s().event.controls + s().event.closes, 0u);
        EXPECT_EQ(s().course_tables[0].count, 3u);
    }
}

TEST_F(FrontendEvent, InitSetsTheOwnerUpAndTheReadyFlag) {
    c->object_runtime_ready = 1;  // init runs whatever the flag holds
    // Values left by an earlier session, each different from what init must store, so that the
    // checks below show real writes.
    s().event.missing = 0x1234;
    s().event.pending_select = 1;
    s().event.choice_done = 1;
    s().event.clock = 3.0f;
    s().text_ids[0] = 7;
    ASSERT_EQ(call(kInit), 1u);
    EXPECT_EQ(c->object_runtime_ready, 1);
    EXPECT_EQ(s().event.inits, 1u);
    EXPECT_EQ(s().event.task_state, 7u);
    EXPECT_EQ(s().event.missing, 0u);
    // -1 means no action and no select; 0 is a real select, so these fields cannot be cleared to
    // 0.
    EXPECT_EQ(s().event.requested_action, -1);
    EXPECT_EQ(s().event.pending_select, -1);
    EXPECT_EQ(s().event.choice_done, 0);
    EXPECT_EQ(s().event.clock, 0.0f);
    EXPECT_EQ(s().event.current_class, 0xFFFFFFFFu);
    EXPECT_EQ(s().event.progress.mode, 32u);
    EXPECT_EQ(s().text_ids[0], 0x295u);
    EXPECT_EQ(s().text_ids[1], 0x296u);
    EXPECT_EQ(owner().i32(3152), -1);
    EXPECT_EQ(owner().i32(3324), -1);
    // The runtime's init: the owner's state word and the callback table.
    EXPECT_EQ(owner().u32(ol::kState), 3u);
    EXPECT_EQ(s().event.callbacks[74].factory, 0x442950u);
    EXPECT_EQ(s().loader.more_to_load, 1u);
}

TEST_F(FrontendEvent, ASecondInitKeepsTheLicenceBank) {
    ASSERT_EQ(call(kInit), 1u);
    EXPECT_EQ(s().event.bank_initialised, 1);
    EXPECT_EQ(s().profiles.initialized, 1);
    const std::uint32_t seed = s().random_seed;
    EXPECT_NE(seed, 1u);  // four numbers were drawn
    // A change the player made to a licence after the first init.
    s().profiles.licences[0][40] ^= 0x5A;
    const auto licences = s().profiles.licences;

    ASSERT_EQ(call(kInit), 1u);
    EXPECT_EQ(s().event.inits, 2u);
    // An unchanged seed shows that the second init drew no random numbers, and so did not generate
    // the bank again.
    EXPECT_EQ(s().random_seed, seed);
    EXPECT_TRUE(s().profiles.licences == licences);
}

TEST_F(FrontendEvent, CloseTearsDownOnceAndClearsTheReadyFlag) {
    ASSERT_EQ(call(kInit), 1u);
    s().course_tables[2].count = 5;
    s().course_tables[2].records.assign(120, 1);
    // Init has already set this word to 1. It is cleared here so that the 1 expected after the
    // close must come from the close.
    s().loader.more_to_load = 0;
    ASSERT_EQ(call(kClose), 1u);
    EXPECT_EQ(c->object_runtime_ready, 0);
    EXPECT_EQ(s().event.closes, 1u);
    EXPECT_EQ(s().course_tables[2].count, 0u);
    EXPECT_TRUE(s().course_tables[2].records.empty());
    EXPECT_EQ(s().loader.more_to_load, 1u);
    EXPECT_EQ(owner().u32(ol::kPhase), 4u);  // the runtime's teardown ran

    // The first close cleared the ready flag, so a second close and a control are both turned away
    // with 0 and the counters stay where they were.
    EXPECT_EQ(call(kClose), 0u);
    EXPECT_EQ(call(kControl), 0u);
    EXPECT_EQ(s().event.closes, 1u);
    EXPECT_EQ(s().event.controls, 0u);
}

// The close also resets the session's licence owners and title widgets.
TEST_F(FrontendEvent, CloseResetsTheLicenceOwnersAndTheTitleWidgets) {
    platform::FrontendFontPack fonts;
    platform::FrontendTextTable texts;
    platform::FrontendLicenseOwners owners(*c, fonts, texts);
    auto& block = c->session.title_state;
    platform::FrontendTitleWidgets widgets(block.data(), block.size(), owner(), s().sprites, fonts, texts,
                                           c->session.input, c->session.input_word);
    // The session takes plain pointers to objects of this test, so both must still exist when the
    // close resets them.
    c->session.license_owners = &owners;
    c->session.title_widgets = &widgets;
    ASSERT_EQ(call(kInit), 1u);
    // Marks one byte of an owner's storage; the reset must bring it back to 0.
    owners.storage(21)[100] = 7;
    widgets.confirm(5);
    ASSERT_EQ(call(kClose), 1u);
    EXPECT_EQ(owners.storage(21)[100], 0);
    // Starts at a value other than 5, so the check also holds when the invoke leaves `out`
    // untouched.
    std::uint32_t out = 9;
    // The reset forgets the confirmation: the display no longer answers it.
    widgets.invoke(0x4D6510, 0, out);
    EXPECT_NE(out, 5u);
}

// A sprite that advances one frame per tick.
std::uint32_t running_sprite(platform::FrontendSprites& sprites) {
    platform::FrontendSpriteTiming timing;
    // Far more frames than one tick uses, so the frame time after a control can be read without
    // the loop wrapping round.
    timing.frames = 100.0f;
    // The bank is bound before the sprite is made from it: token 0x200000 carries the bank number
    // in its upper half, 0x20 = 32. The checks are EXPECT because ASSERT needs a function that
    // returns void.
    EXPECT_TRUE(sprites.bind_timing(32, {timing}));
    const std::uint32_t handle = sprites.create(0x200000, 0, platform::kSpriteLoop, 0, -1, false, 0);
    EXPECT_NE(handle, platform::FrontendSprites::kNone);
    return handle;
}

TEST_F(FrontendEvent, ControlTicksTheSpritesExceptInTheRace) {
    struct Row {
        const char* name;
        std::uint32_t mode;
        std::uint32_t sprite_pause;
        float frame;
    };
    // Mode 16 stops the sprites while mode 18 does not, so the test in the control step cannot
    // treat the two race modes alike. The pause word stops them in the title too.
    const Row rows[] = {
        {"title", 32, 0, 1.0f},
        {"menu race", 18, 0, 1.0f},
        {"race", 16, 0, 0.0f},
        {"title, sprites paused", 32, 1, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh context for each row keeps the frame time and the counters from adding up across
        // rows; its ready flag is 0 again, hence the init that follows.
        c = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(call(kInit), 1u);
        const std::uint32_t sprite = running_sprite(s().sprites);
        c->mode.current = row.mode;
        s().service.sprite_pause = row.sprite_pause;
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().sprites.get(sprite)->frame_time, row.frame);
        // The control counts as run and copies the mode even in rows where the sprites stand
        // still.
        EXPECT_EQ(s().event.controls, 1u);
        EXPECT_EQ(s().event.mode_copy, row.mode);
    }
}

TEST_F(FrontendEvent, ControlAttachesTheContextAndSetsTheShownFlag) {
    struct Row {
        std::uint32_t mode;
        std::uint8_t race_frontend;
        std::uint8_t visible;
        std::uint32_t flag;
    };
    // Modes 16 and 18 take the flag from race_frontend and ignore frontend_visible; modes 32 and
    // 13 do the reverse. The visible byte must be exactly 1: with mode 32, a value of 2 gives flag
    // 0.
    const Row rows[] = {
        {16, 1, 0, 1}, {16, 0, 1, 0}, {18, 1, 0, 1}, {18, 0, 1, 0},
        {32, 0, 1, 1}, {32, 1, 0, 0}, {32, 0, 2, 0}, {13, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " race " << int(row.race_frontend)
                                          << " visible " << int(row.visible));
        c = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(call(kInit), 1u);
        // Bit 0 starts as the opposite of the expected flag, so control has to write it in each
        // row. Bit 0x10 must survive: for an expected flag of 1 the word goes from 0x10 to 0x11.
        s().event.mode_flags = 0x10u | (row.flag ^ 1u);
        c->mode.current = row.mode;
        c->words.race_frontend = row.race_frontend;
        c->words.frontend_visible = row.visible;
        s().event.race_variant = 9;
        s().frame_seconds = 0.25f;
        c->session.input.buttons = 0x40;
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().event.mode_flags, 0x10u | row.flag);
        EXPECT_EQ(s().context, c.get());
        // The event keeps pointers and not copies here: one to the context's event table and one
        // to its own pause byte.
        EXPECT_EQ(s().event.event_pause, &c->events);
        EXPECT_EQ(s().event.pause_flag, &s().event.pause_byte);
        EXPECT_EQ(s().event.variant_copy, 9u);
        EXPECT_EQ(s().event.input.buttons, 0x40u);
        // One control adds one frame time to the clock, which init left at 0: 0 + 0.25.
        EXPECT_EQ(s().event.clock, 0.25f);
    }
}

TEST_F(FrontendEvent, ControlRunsTheOwnersFrame) {
    ASSERT_EQ(call(kInit), 1u);
    owner().put32(ol::kPhase, 1);
    // The first word of the owner is the loader's stage, the same word that routine 0x445500
    // advances.
    owner().put32(0, 9);
    c->frame.presented = 60;
    ASSERT_EQ(call(kControl), 1u);
    // The owner's loader took its step through the owner call: stage 9 runs
    // on into stage 12, where the welcome screen's init is refused here (no
    // installation), so the screen is released and the runtime torn down
    // (phase 4) with the stage kept at 12.
    EXPECT_EQ(owner().u32(0), 12u);
    EXPECT_EQ(s().event.missing, 0x4C5180u);
    EXPECT_EQ(owner().u32(ol::kPhase), 4u);
    // The timer is the count of presented frames times a fixed frame length: 60 * 0.016611295 is
    // about 0.9967. The product is formed in double and narrowed once, and the exact comparison
    // depends on that order.
    EXPECT_EQ(owner().f32(ol::kTimer), static_cast<float>(60.0 * static_cast<double>(0.016611295f)));
    EXPECT_EQ(s().event.result_byte, 1);
    EXPECT_EQ(s().event.active_controls, 1u);
}

// Starts each test initialised and in mode 32, the title, where control reads the host's select,
// request and commit words. Tests that swap the context must repeat both steps.
struct FrontendEventNavigation : FrontendEvent {
    void SetUp() override {
        ASSERT_EQ(call(kInit), 1u);
        c->mode.current = 32;
    }
};

TEST_F(FrontendEventNavigation, ASelectIsDeliveredOnce) {
    overlay(0x73000008);
    c->words.select_bytes[1] = 1;
    ASSERT_EQ(call(kControl), 1u);
    // The select's number is the index of its byte: byte 1 becomes action 1. It goes through
    // pending_select and is delivered within the same control because an overlay can take it.
    EXPECT_EQ(s().event.requested_action, 1);
    EXPECT_EQ(s().event.pending_select, -1);
    EXPECT_EQ(s().event.selects_delivered[1], 1u);

    c->words.select_bytes[1] = 0;
    // With the action cleared by hand, a second delivery of the same select would show as 1 again.
    // The delivery count, still 1, confirms that none happened.
    s().event.requested_action = -1;  // the screen took it
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.requested_action, -1);
    EXPECT_EQ(s().event.pending_select, -1);
    EXPECT_EQ(s().event.selects_delivered[1], 1u);
}

TEST_F(FrontendEventNavigation, ASelectWaitsUntilAScreenCanTakeIt) {
    // This screen sits on the stack without being an overlay, a licence owner, a fixed choice or
    // the welcome screen, so nothing takes the select and it stays pending.
    stack_top(0x73000008);
    c->words.select_bytes[0] = 1;
    c->words.select_bytes[1] = 1;  // the first byte wins
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.pending_select, 0);
    EXPECT_EQ(s().event.requested_action, -1);

    // The host's byte is released before the overlay appears. The action must therefore come from
    // the stored select, which outlives the key press.
    c->words.select_bytes[0] = 0;
    overlay(0x73000009);
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.requested_action, 0);
    EXPECT_EQ(s().event.pending_select, -1);
}

TEST_F(FrontendEventNavigation, RequestsBecomeActionsWhileAnOverlayIsUp) {
    struct Row {
        std::uint8_t bytes[4];
        std::int32_t action;
    };
    // With an overlay up, only the first two request bytes count: byte 0 gives action 2, byte 1
    // gives action 4. Byte 0 goes first, so {1, 1, 0, 0} gives 2; bytes 2 and 3 alone give
    // nothing.
    const Row rows[] = {
        {{1, 1, 0, 0}, 2}, {{0, 1, 1, 0}, 4}, {{0, 0, 1, 0}, -1}, {{0, 0, 0, 1}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.action);
        // Reset for each row, because the action of the row before would otherwise still stand in
        // the rows that expect -1.
        s().event.requested_action = -1;
        overlay(0x73000018);
        std::memcpy(c->words.request_bytes, row.bytes, 4);
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().event.requested_action, row.action);
    }
}

TEST_F(FrontendEventNavigation, LicenceOwnersAndFixedChoicesTakeNoSelect) {
    // `place` is a plain function pointer, so its lambdas capture nothing and get the fixture as
    // an argument. `pending` defaults to -1, the result when the select is dropped; 0 means it is
    // still waiting.
    struct Row {
        const char* name;
        void (*place)(FrontendEvent&);
        std::uint8_t requests[4];
        std::int32_t action;
        std::int32_t pending = -1;
    };
    // For a fixed choice, request byte 1 gives action 4, byte 2 gives 3 and byte 3 gives 5, the
    // lowest set byte winning: {0, 0, 1, 1} gives 3. A licence owner on top or shown as child
    // clears the action to -1 and drops the select.
    const Row rows[] = {
        {"licence owner on top", [](FrontendEvent& e) { e.stack_top(0x73000006); }, {1, 0, 0, 0}, -1},
        {"licence owner at the deepest level",
         [](FrontendEvent& e) {
             // 128 is the deepest level that is still read; its entry lies at kStack + 4 * 128.
             e.owner().puti(ol::kStackDepth, 128);
             e.owner().put32(ol::kStack + 4 * 128, 0x73000007);
         },
         {1, 0, 0, 0},
         -1},
        // A depth past the stack reads no top: the select is kept for a
        // screen that can take it, the action left as it was.
        {"a depth past the stack",
         [](FrontendEvent& e) {
             e.owner().puti(ol::kStackDepth, 129);
             e.owner().put32(ol::kStack + 4 * 128, 0x73000007);
         },
         {1, 0, 0, 0},
         4,
         0},
        {"another screen as child",
         [](FrontendEvent& e) {
             e.owner().put32(ol::kChild, 0x73000008);
             e.owner().data[ol::kChildUp] = 1;
         },
         {1, 0, 0, 0},
         4,
         0},
        {"licence owner as a child not shown", [](FrontendEvent& e) { e.owner().put32(ol::kChild, 0x73000006); },
         {1, 0, 0, 0},
         4,
         0},
        {"licence owner as child",
         [](FrontendEvent& e) {
             // The handle and the up byte together make the child count. The row before sets the
             // same handle without the byte, and there the select is kept instead.
             e.owner().put32(ol::kChild, 0x73000006);
             e.owner().data[ol::kChildUp] = 1;
         },
         {1, 0, 0, 0},
         -1},
        // An overlay takes the requests whatever it is.
        {"licence owner as overlay", [](FrontendEvent& e) { e.overlay(0x73000007); }, {1, 0, 0, 0}, 2},
        {"fixed choice, nothing asked", [](FrontendEvent& e) { e.choice(0x73000003); }, {0, 0, 0, 0}, -1},
        {"fixed choice, third request", [](FrontendEvent& e) { e.choice(0x73000003); }, {0, 0, 1, 1}, 3},
        {"fixed choice, fourth request", [](FrontendEvent& e) { e.choice(0x73000004); }, {0, 0, 0, 1}, 5},
        {"fixed choice, second request", [](FrontendEvent& e) { e.choice(0x73000004); }, {0, 1, 1, 0}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(call(kInit), 1u);
        c->mode.current = 32;
        row.place(*this);
        // 4 is neither the cleared value nor the waiting select, so a row that expects -1 proves a
        // write, and one that expects 4 with the select pending proves that the action was left
        // alone.
        s().event.requested_action = 4;
        c->words.select_bytes[0] = 1;
        std::memcpy(c->words.request_bytes, row.requests, 4);
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().event.requested_action, row.action);
        EXPECT_EQ(s().event.pending_select, row.pending);
    }
}

TEST_F(FrontendEventNavigation, TheReadyWelcomeScreenTakesTheSelect) {
    // Large enough for the ready word read below: 0x740 is 1856, so the word ends at byte 1860 of
    // 1880.
    std::vector<std::uint8_t> welcome(1880, 0);
    // The screen must be known as the welcome screen, be listed in the handle table with its bytes
    // and be on top of the stack before its ready word can matter.
    s().screens.welcome_handle = 0x73000001;
    s().screens.handles[0] = driving::PcNativeHandleEntry{0x73000001, welcome.data(), welcome.size()};
    s().screens.handle_count = 1;
    stack_top(0x73000001);
    c->words.select_bytes[1] = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.pending_select, 1);  // not ready yet: it waits
    EXPECT_EQ(s().event.requested_action, -1);

    Bytes(welcome.data(), welcome.size()).put32(0x740, 1);
    // The byte is released before the screen becomes ready, so what is delivered is the select
    // stored by the first control.
    c->words.select_bytes[1] = 0;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.requested_action, 1);
    EXPECT_EQ(s().event.pending_select, -1);
}

// The welcome screen the handle table lacks, or holds without its bytes,
// is not ready: the select waits.
TEST_F(FrontendEventNavigation, AWelcomeScreenWithoutItsBytesIsNotReady) {
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        c = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(call(kInit), 1u);
        c->mode.current = 32;
        s().screens.welcome_handle = 0x73000001;
        if (listed) {
            // A length without a pointer: the entry is found, but there is no ready word to read.
            // A check of the size alone would go through the null pointer.
            s().screens.handles[0] = driving::PcNativeHandleEntry{0x73000001, nullptr, 1880};
            s().screens.handle_count = 1;
        }
        stack_top(0x73000001);
        c->words.select_bytes[1] = 1;
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().event.pending_select, 1);
        EXPECT_EQ(s().event.requested_action, -1);
    }
}

TEST_F(FrontendEventNavigation, OutsideTheTitleTheHostsRequestsAreNotRead) {
    c->mode.current = 18;
    // In the title this overlay would take the select at once, and the commit would be taken too,
    // so the mode alone is what holds them back.
    overlay(0x73000008);
    c->words.select_bytes[0] = 1;
    c->words.commit = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.pending_select, -1);
    EXPECT_EQ(s().event.requested_action, -1);
    EXPECT_EQ(s().event.choice_done, 0);
}

TEST_F(FrontendEventNavigation, ACommitIsTakenOnceAndAsksForTheStartMode) {
    c->words.commit = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.choice_done, 1);
    EXPECT_EQ(s().event.commits, 1u);
    // No races pack: no race is chosen.
    EXPECT_EQ(c->races.race_chosen, 0);
    EXPECT_EQ(c->races.race_requested, 0);
    // The commit leaves 13 with the owner as its request for the start mode;
    // object_take_token_440dc0 collects it.
    EXPECT_EQ(driving::object_take_token_440dc0(owner()), 13u);

    // Once a choice is done, neither a commit nor a select is taken.
    overlay(0x73000008);
    // The commit word is still 1 from the first half, so both a commit and a select are on offer,
    // with an overlay ready for the select. choice_done must stop them both.
    c->words.select_bytes[0] = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.commits, 1u);
    EXPECT_EQ(s().event.pending_select, -1);
    EXPECT_EQ(s().event.requested_action, -1);
}

TEST_F(FrontendEventNavigation, BothGateCompletionsMarkTheGateDone) {
    struct Row {
        const char* name;
        std::uint32_t phase;
        std::uint32_t first, second;
        bool done;
    };
    // The gate is done when the phase is 2 and both completion words are nonzero. The last row has
    // both words set but phase 1, and nothing is taken.
    const Row rows[] = {
        {"both in the owner's frame", 2, 1, 1, true},
        {"the first only", 2, 1, 0, false},
        {"the second only", 2, 0, 7, false},
        {"the owner not in its frame", 1, 1, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(call(kInit), 1u);
        c->mode.current = 32;
        // The owner runs its frame with the categories screen on its stack.
        owner().put32(ol::kPhase, row.phase);
        // Phase 2 runs the owner's frame over the top screen, so the handle on the stack also gets
        // an entry with bytes and a class in the handle table.
        register_screen(0x73000008, 58);
        stack_top(0x73000008);
        s().event.gate_completion[0] = row.first;
        s().event.gate_completion[1] = row.second;
        ASSERT_EQ(call(kControl), 1u);
        EXPECT_EQ(s().event.gate_done, row.done ? 1 : 0);
        // The words are used up together. When the gate is not done both keep their values, so a
        // first completion is still there when the second arrives.
        EXPECT_EQ(s().event.gate_completion[0], row.done ? 0u : row.first);
        EXPECT_EQ(s().event.gate_completion[1], row.done ? 0u : row.second);
    }
}

// The title with the race packs attached: 94 races, 40 menu keys
// 1000 + i % 31, and the three request-course tables.
struct FrontendEventWithRaces : FrontendEventNavigation {
    // The context stores the addresses of both packs, so they are fixture members and not locals
    // of SetUp, which would be gone before the test body runs.
    platform::RaceAssetPack races;
    platform::RaceAssignmentPack assignment;

    void SetUp() override {
        // The base step comes first: it initialises the context whose course tables and pack
        // pointers are filled below.
        FrontendEventNavigation::SetUp();
        using namespace velora::test_support;
        const auto race_bytes = write_races(default_races_plan());
        ASSERT_TRUE(platform::parse_race_asset_pack(race_bytes.data(), race_bytes.size(), races));
        std::vector<std::uint32_t> keys;
        // The keys repeat after 31 slots: slot 2 gets 1000 + 2 % 31 = 1002, and slot 31 gets 1000
        // again, like slot 0.
        for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 31);
        const auto key_bytes = write_race_assignment(keys);
        ASSERT_TRUE(platform::parse_race_assignment_pack(key_bytes.data(), key_bytes.size(), assignment));
        const char* names[3] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2"};
        for (std::uint32_t t = 0; t < 3; ++t) {
            // Each table gets 15 records of 120 zero bytes. The name must belong to table number
            // t, which is also passed to the parser.
            std::vector<std::vector<std::uint8_t>> records(15, std::vector<std::uint8_t>(120, 0));
            const auto table = write_request_courses(names[t], records);
            ASSERT_TRUE(platform::parse_frontend_course_table(t, table.data(), table.size(), s().course_tables[t]));
        }
        s().race_pack = &races;
        s().assignment_pack = &assignment;
    }
};

TEST_F(FrontendEventWithRaces, ACommitChoosesTheRequestedRace) {
    s().event.commit_slot = 2;
    s().event.commit_choice = 1;
    c->words.commit = 1;
    ASSERT_EQ(call(kControl), 1u);
    // The race is found through the assignment key of the slot, not by the slot itself: slot 2
    // carries key 1000 + 2 = 1002.
    EXPECT_EQ(c->words.chosen_race[0], 1002u);
    EXPECT_EQ(c->words.chosen_race[1], 2u);
    EXPECT_EQ(c->races.race_chosen, 1);
    EXPECT_EQ(c->races.race_requested, 1);
    EXPECT_EQ(s().event.choice_done, 1);
}

TEST_F(FrontendEventWithRaces, AnUnknownSlotChoosesNoRaceButStillCommits) {
    // The first slot outside the assignment: its 40 keys cover slots 0 to 39.
    s().event.commit_slot = 40;
    c->words.commit = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(c->races.race_chosen, 0);
    EXPECT_EQ(s().event.choice_done, 1);
    EXPECT_EQ(driving::object_take_token_440dc0(owner()), 13u);
}

// Without the assignment pack no race is chosen, the commit still taken.
TEST_F(FrontendEventWithRaces, NoAssignmentPackChoosesNoRace) {
    // Removed after SetUp attached it; the races stay attached, so the missing assignment is the
    // sole reason no race is chosen.
    s().assignment_pack = nullptr;
    s().event.commit_slot = 2;
    s().event.commit_choice = 1;
    c->words.commit = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(c->races.race_chosen, 0);
    EXPECT_EQ(c->races.race_requested, 0);
    EXPECT_EQ(c->words.chosen_race[0], 0u);
    EXPECT_EQ(s().event.choice_done, 1);
}

TEST_F(FrontendEventWithRaces, ControlRebuildsTheProgressTablesUnlessPinned) {
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.progress.mode, 32u);
    EXPECT_EQ(s().event.progress.race_counts[0], 3);  // key 1000 is carried by three races

    // The first control filled the tables, so they are emptied first. If they are still empty
    // after the next control, the pin byte kept them from being rebuilt.
    s().event.progress = platform::LicenseProgressTables{};
    s().loader.course_tables_byte = 1;
    ASSERT_EQ(call(kControl), 1u);
    EXPECT_EQ(s().event.progress.mode, 0u);
    EXPECT_EQ(s().event.progress.race_counts[0], 0);
}

TEST_F(FrontendEvent, DisplayRunsOnlyForItsRunningSlot) {
    struct Row {
        const char* name;
        std::uint8_t ready;
        std::uint8_t flags;
        std::uint32_t display;
        unsigned answer;
    };
    // Each of the first three rows breaks one condition and keeps the other two: the ready flag,
    // the running state of slot 405 and the display routine stored in that slot.
    const Row rows[] = {
        {"not ready", 0, driving::kEventRunning, kDisplay, 0},
        {"slot not running", 1, driving::kEventOpenPending, kDisplay, 0},
        {"another display routine", 1, driving::kEventRunning, 0x49E4B4, 0},
        {"every condition holds", 1, driving::kEventRunning, kDisplay, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c = std::make_unique<NativeRuntimeContext>();
        // The flag is set directly, without an init: the display goes by the flag and the slot,
        // and needs no other set-up to answer.
        c->object_runtime_ready = row.ready;
        c->events.slots[405].flags = row.flags;
        c->events.slots[405].display = row.display;
        EXPECT_EQ(platform::native_runtime_event_function36_display(*c), row.answer);
        // The owner's captions are the one command the display accepts.
        EXPECT_EQ(s().event.display_commands, row.answer);
    }
}

TEST_F(FrontendEvent, DisplayOfTheTitleOwnerWithoutWidgetsIsRefused) {
    c->object_runtime_ready = 1;
    c->events.slots[405].flags = driving::kEventRunning;
    c->events.slots[405].display = kDisplay;
    stack_top(0x73000001);  // the welcome screen draws nothing here
    ASSERT_EQ(platform::native_runtime_event_function36_display(*c), 1u);
    EXPECT_EQ(s().event.missing, 0u);

    // The title owner's display needs the widgets. Without them the routine it could not run is
    // stored in `missing`, yet the entry still answers 1, because the display itself ran.
    stack_top(0x73000005);
    ASSERT_EQ(platform::native_runtime_event_function36_display(*c), 1u);
    EXPECT_EQ(s().event.missing, 0x4D7260u);

    // With the widgets of an attached context the title owner's display goes
    // to them; they refuse the display slot itself, and their failing
    // routine is the one stored.
    platform::FrontendFontPack fonts;
    platform::FrontendTextTable texts;
    auto& block = c->session.title_state;
    platform::FrontendTitleWidgets widgets(block.data(), block.size(), owner(), s().sprites, fonts, texts,
                                           c->session.input, c->session.input_word);
    c->session.title_widgets = &widgets;
    // Normally the control step attaches the context. None runs here, so it is set by hand; the
    // widgets are found through its session.
    s().context = c.get();
    // The first half left the same number here, so it must be cleared for the last check to show a
    // new write.
    s().event.missing = 0;
    ASSERT_EQ(platform::native_runtime_event_function36_display(*c), 1u);
    EXPECT_EQ(widgets.failing_routine(), 0x4D7260u);
    EXPECT_EQ(s().event.missing, 0x4D7260u);
}

// The display draws the screens that draw themselves: the licence owners
// to the showroom, the two list boards, the requests and the network
// screens get their display slot; the welcome screen, the gate, the fixed
// choices, the ranking selector, the modes board and the network menus do
// not. Each drawn screen here, never constructed, refuses its display.
TEST_F(FrontendEvent, DisplayDrawsOnlyTheScreensThatDrawThemselves) {
    struct Row {
        std::uint32_t handle;
        std::uint32_t missing;  // 0: no display slot was run
    };
    // Most screens that draw leave the number of their display routine. Handles 0x7300010B and
    // 0x7300014A leave the handle itself, so `missing` is not always a routine number.
    const Row rows[] = {
        {0x73000001, 0},          {0x73000002, 0},          {0x73000003, 0},          {0x73000004, 0},
        {0x73000008, 0x4E8C60},   {0x73000009, 0x4E95A0},   {0x73000011, 0},          {0x73000012, 0},
        {0x73000013, 0x4CC390},   {0x73000014, 0x4D9430},   {0x73000015, 0},          {0x73000016, 0},
        {0x73000017, 0},          {0x73000018, 0x4EA610},   {0x7300010B, 0x7300010B}, {0x7300014A, 0x7300014A},
        {0x7300010A, 0},          {0x7300014B, 0},          {0x73000160, 0},
    };
    for (const Row& row : rows) {
        // Each handle gets a fresh context, so a refusal stored for one row cannot pass for the
        // result of the next.
        c = std::make_unique<NativeRuntimeContext>();
        c->object_runtime_ready = 1;
        c->events.slots[405].flags = driving::kEventRunning;
        c->events.slots[405].display = kDisplay;
        stack_top(row.handle);
        ASSERT_EQ(platform::native_runtime_event_function36_display(*c), 1u);
        EXPECT_EQ(s().event.missing, row.missing) << std::hex << row.handle;
    }
}

TEST_F(FrontendEvent, OwnerCallsNeedTheirOffset) {
    struct Row {
        unsigned routine;
        unsigned long offset;
    };
    // The known routines come with an offset they do not accept: 0x445500, for one, is served at
    // offset 0 and refused at 1. The last row is a routine number that is not served at any offset
    // tried here.
    const Row rows[] = {
        {0x444470, 4}, {0x441020, 1308}, {0x443110, 8}, {0x446CF0, 0}, {0x445500, 1}, {0x123456, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.routine);
        // Stage 9 is one the loader would leave at once, going to 12, so a call wrongly let
        // through would change the arena.
        owner().put32(0, 9);
        const auto arena = s().object_arena;
        platform::native_event36_owner_call(&s(), row.routine, owner(), row.offset);
        EXPECT_TRUE(s().event.owner_calls.empty());
        EXPECT_TRUE(s().object_arena == arena);
    }
    // A null state is turned away before the owner is touched, even with a valid routine and
    // offset; the stage stays at 9.
    platform::native_event36_owner_call(nullptr, 0x445500, owner(), 0);
    EXPECT_EQ(owner().u32(0), 9u);
}

TEST_F(FrontendEvent, LoaderStagesAdvanceTheStageWord) {
    struct Row {
        const char* name;
        std::uint32_t stage;
        std::int32_t list_count;
        std::uint8_t busy;
        std::uint32_t after;
    };
    // The expected stage is the one after a single call. Stage 3 moves on when the callback list
    // is empty and stage 4 when the loader is not busy; at 14 the loading is over and further
    // calls change nothing.
    const Row rows[] = {
        {"stage 3 starts the loader", 3, 0, 0, 4},
        {"stage 3 waits for the callback list", 3, 1, 0, 3},
        {"stage 4 with the loader idle", 4, 0, 0, 5},
        {"stage 4 while busy", 4, 0, 1, 4},
        {"stage 9 jumps to 12", 9, 0, 0, 12},
        {"stage 13 ends the loading", 13, 0, 0, 14},
        {"stage 14 stays", 14, 0, 0, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c = std::make_unique<NativeRuntimeContext>();
        // No init is run: the loader works from the stage word, the list count and the busy byte
        // alone, so a row can start at any stage.
        owner().put32(0, row.stage);
        owner().puti(ol::kListCount, row.list_count);
        s().loader.busy = row.busy;
        platform::native_event36_owner_call(&s(), 0x445500, owner(), 0);
        EXPECT_EQ(owner().u32(0), row.after);
    }
}

// The frontend-ready word the host's first showing waits for is set when
// the loader's last stage has built the title's screens, not before.
TEST_F(FrontendEvent, TheLoadersLastStageSetsTheFrontendReadyWord) {
    // The ready word lives in the context's session, which the loader reaches through this
    // pointer; without a control step it has to be attached by hand.
    s().context = c.get();
    owner().put32(0, 4);
    platform::native_event36_owner_call(&s(), 0x445500, owner(), 0);
    EXPECT_EQ(c->session.ready, 0u);
    owner().put32(0, 12);
    // Leaves out the building of the screens, so stage 12 succeeds without an installation and the
    // same call runs on through 13 to 14.
    s().event.stage12.skip_build = 1;
    platform::native_event36_owner_call(&s(), 0x445500, owner(), 0);
    ASSERT_EQ(owner().u32(0), 14u);
    EXPECT_EQ(c->session.ready, 1u);
}

TEST_F(FrontendEvent, LoaderStage3RequestsBothLoaderResources) {
    owner().put32(0, 3);
    platform::native_event36_owner_call(&s(), 0x445500, owner(), 0);
    // Both requests are made in the single call that stage 3 takes, and that call counts as one
    // loader pass.
    EXPECT_EQ(s().loader.requests, 2u);
    EXPECT_EQ(s().event.loader_passes, 1u);
    EXPECT_EQ(s().event.loader_record[0], 1);  // the loader record is active
}

TEST_F(FrontendEvent, TheSharedLoaderWaitsForItsParts) {
    // Without assets the shared parts never load: the shared loader stops
    // at its readiness step and the stage stays 5.
    owner().put32(0, 5);
    // Repeated calls must not push the shared loader past its wait: after three passes the step is
    // still 3 and the result still 0.
    for (int pass = 0; pass < 3; ++pass) platform::native_event36_owner_call(&s(), 0x445500, owner(), 0);
    EXPECT_EQ(owner().u32(0), 5u);
    EXPECT_EQ(s().event.shared_result, 0);
    EXPECT_EQ(s().event.shared_loader.step, 3u);
}

TEST_F(FrontendEvent, OwnerCallRunsTheEmbeddedTickAndCountsIt) {
    ASSERT_EQ(call(kInit), 1u);
    // Unlike the stage routine, this one is served at the offset of the embedded slots; offset 0
    // is refused in the offset test.
    platform::native_event36_owner_call(&s(), 0x446CF0, owner(), ol::kSlots);
    EXPECT_EQ(s().event.owner_calls[0x446CF0], 1u);
    EXPECT_EQ(s().event.missing, 0u);
}

TEST_F(FrontendEvent, ATransitionRequestTurnsIntoDone) {
    ASSERT_EQ(call(kInit), 1u);
    for (unsigned routine : {0x444530u, 0x444650u}) {
        SCOPED_TRACE(routine);
        // Set again for each routine, since the first pass has already turned the request into a
        // done mark and the second would find nothing to do.
        s().service.network_globals.first_transition = 1;
        s().service.network_globals.second_transition = 0;
        platform::native_event36_owner_call(&s(), routine, owner(), 0);
        EXPECT_EQ(s().service.network_globals.first_transition, 0);
        EXPECT_EQ(s().service.network_globals.second_transition, 1);
        EXPECT_EQ(s().event.owner_calls[routine], 1u);
    }
}

TEST_F(FrontendEvent, FrontendCommandsCheckTheirView) {
    std::vector<std::uint8_t> bytes(4096, 0);
    const Bytes object(bytes.data(), bytes.size());
    // One past the end of the 4,096-byte block: the offset is checked against the size before the
    // command is looked at.
    EXPECT_THROW(platform::native_frontend_commands(s(), 0x446CF0, object, 4097, nullptr, 0), std::out_of_range);

    Bytes null_object;
    null_object.size = 4096;
    // Caught by hand because the text is checked too; EXPECT_THROW looks at the type alone.
    try {
        platform::native_frontend_commands(s(), 0x446CF0, null_object, 1308, nullptr, 0);
        ADD_FAILURE() << "a null object with a length was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "null byte view");
    }
    // Both checks come before the counter and the interpreter, so a call that throws leaves no
    // trace in the state.
    EXPECT_EQ(s().event.command_calls, 0u);
    EXPECT_EQ(s().event.missing, 0u);

    // No bytes and no length: an empty block, which the interpreter refuses.
    EXPECT_EQ(platform::native_frontend_commands(s(), 0x446CF0, Bytes(), 0, nullptr, 0), 0u);
    EXPECT_EQ(s().event.command_calls, 1u);
    EXPECT_EQ(s().event.missing, 0x446CF0u);
}

TEST_F(FrontendEvent, FrontendCommandsAnswerTheInterpreterAndKeepItsRefusal) {
    std::vector<std::uint8_t> bytes(4096, 0);
    const Bytes object(bytes.data(), bytes.size());
    // The answer 0 does not tell success from refusal, since a refused command also gives 0. The
    // difference is in `missing`, which stays 0 for a command that was served.
    ASSERT_EQ(platform::native_frontend_commands(s(), 0x442AC0, object, 1308, nullptr, 0), 0u);
    EXPECT_EQ(s().event.missing, 0u);

    // A command the interpreter does not serve, and a block too short.
    EXPECT_EQ(platform::native_frontend_commands(s(), 0x446A50, object, 1308, nullptr, 0), 0u);
    EXPECT_EQ(s().event.missing, 0x446A50u);
    s().event.missing = 0;
    // The offset lies inside the block, so the view check passes, but just 1,000 bytes remain
    // after it, too few for this command. The refusal comes from the interpreter and is stored,
    // not thrown.
    EXPECT_EQ(platform::native_frontend_commands(s(), 0x446CF0, object, 4096 - 1000, nullptr, 0), 0u);
    EXPECT_EQ(s().event.missing, 0x446CF0u);
    // The served command, the unknown one and the short block each count, so the counter tells how
    // many calls reached the interpreter and not how many succeeded.
    EXPECT_EQ(s().event.command_calls, 3u);

    // The embedded forms answer 0 without a state.
    EXPECT_EQ(platform::native_stage12_embedded_void(nullptr, 0x442AC0, object, 1308), 0u);
    EXPECT_EQ(platform::native_stage12_embedded_u32(nullptr, 0x446EA0, object, 1308, 1), 0u);
    // Still 3: with a null state the embedded forms return before any command is run.
    EXPECT_EQ(s().event.command_calls, 3u);
}

}  // namespace
