/*
 * Drives the event slot routines and their neighbours in event_control.h on the host, checking the
 * state they leave and the service calls they make. Guest routines are never executed: slots hold
 * made-up addresses, and callbacks log the address, argument and slot they are handed. Most slot
 * tests follow one path: descriptor tables fill the slots, an operation changes a slot's flags,
 * and a pass over the slots turns those flags into calls and new flags. The fixture must
 * initialise the state before any pass. The later tests cover work allocation, the allocator state
 * stacks, byte stacks inside an object, and debug output read back from a child process.
 */
#include "runtime/event_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/service_hole.h"
#include "tests/support/process.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::driving;

// The defaulted comparison covers all three words, so a call with the right routine but a wrong
// argument or slot still fails a test.
struct Call {
    u32 routine, argument, slot;
    bool operator==(const Call&) const = default;
};

struct Recorder {
    std::vector<Call> calls;
    // Optional action run when a routine is called (to model routines that
    // change slots while they run).
    void (*action)(Recorder&, u32 routine) = nullptr;
    // Borrowed from the fixture, which owns the state. An action is a plain function pointer and
    // can capture nothing, so this is its way to the slots.
    PcEventControlState* state = nullptr;
};

// Matches the call service's signature; user must point to a Recorder. The call is logged before
// the action runs, so the log keeps the order in which routines were entered even when an action
// changes slots.
void record_call(void* user, u32 routine, u32 argument, u32 slot) {
    auto* r = static_cast<Recorder*>(user);
    r->calls.push_back({routine, argument, slot});
    if (r->action) r->action(*r, routine);
}

// The result keeps the address of r, so the recorder must outlive it. The setup service is left
// null, which is enough for passes, immediate closes and static opens, but not for
// event_open_440180.
PcEventServices services_for(Recorder& r) { return PcEventServices{&r, record_call, nullptr}; }

// Descriptor tables whose values reveal their origin. Routine i has the words 0x500000 + i * 0x10
// + 1 to + 5, so index 2 has init 0x500021, control 0x500022 and destructor 0x500025. Event i has
// id 1000 + i, argument 0x9000 + i and display scene 7 + i. Pausable, resident and routine index
// are 0, so initialisation opens no slot unless a test edits an entry first.
struct Tables {
    std::unique_ptr<PcEventDescriptors> events = std::make_unique<PcEventDescriptors>();
    std::unique_ptr<PcRoutineDescriptors> routines = std::make_unique<PcRoutineDescriptors>();
    Tables() {
        for (u32 i = 0; i < kRoutineDescriptorCount; ++i)
            (*routines)[i] = {0x500000 + i * 0x10 + 1, 0x500000 + i * 0x10 + 2, 0x500000 + i * 0x10 + 3,
                              0x500000 + i * 0x10 + 4, 0x500000 + i * 0x10 + 5};
        for (u32 i = 0; i < kEventSlotCount; ++i) (*events)[i] = {1000 + i, 0x9000 + i, 0, 0, 0, 7 + i};
    }
    u32 init(u32 index) const { return (*routines)[index].init; }
    u32 control(u32 index) const { return (*routines)[index].control; }
    u32 destructor(u32 index) const { return (*routines)[index].destructor; }
};

// Gives each test fresh tables, state and recorder. With the default tables every slot starts
// closed and not pausable.
struct EventControl : ::testing::Test {
    Tables t;
    std::unique_ptr<PcEventControlState> state = std::make_unique<PcEventControlState>();
    Recorder rec;
    void SetUp() override {
        init_event_control_440bf0(*state, *t.events, *t.routines);
        rec.state = state.get();
    }
    // Runs one pass with the recorder as the call service, so what it calls is appended to
    // rec.calls. A test that wants one pass alone must clear the log first.
    void pass() { event_control_43fab0(*state, services_for(rec)); }
};

// Initialisation starts every slot afresh: what an earlier run left in a
// slot (its flags, routines and work) is gone, whether the slot is opened
// again or not.
TEST_F(EventControl, InitialisationClearsWhatAnEarlierRunLeft) {
    (*t.events)[3] = {77, 0x1234, 1, 1, 5, 99};
    (*t.events)[5] = {79, 0x9ABC, 1, 0, 6, 97};  // not resident
    // Both slots are dirtied in the same way but take different paths: slot 3 is resident and is
    // opened again, slot 5 is not and must end up closed. The filler 0xDEAD0000 + i matches no
    // routine in the tables, so any survivor would show.
    for (const u32 i : {3u, 5u}) {
        PcEventSlot& slot = state->slots[i];
        slot.flags = 0xFF;
        slot.init = slot.control = slot.display = slot.shadow = slot.destructor = 0xDEAD0000u + i;
        slot.work_end = 0x7000 + i;
    }
    init_event_control_440bf0(*state, *t.events, *t.routines);
    const PcEventSlot& s5 = state->slots[5];
    EXPECT_EQ(s5.flags, 0u);
    EXPECT_EQ(s5.init, 0u);
    EXPECT_EQ(s5.control, 0u);
    EXPECT_EQ(s5.display, 0u);
    EXPECT_EQ(s5.shadow, 0u);
    EXPECT_EQ(s5.destructor, 0u);
    EXPECT_EQ(s5.work_end, 0u);
    // The slot stays closed but still takes its id from the edited descriptor, so descriptor words
    // are copied for slots that are not opened too.
    EXPECT_EQ(s5.event_id, 79u);
    const PcEventSlot& s3 = state->slots[3];
    EXPECT_EQ(s3.flags, kEventOpenPending);
    // Routine index 5 gives 0x500051, which replaces the filler.
    EXPECT_EQ(s3.init, t.init(5));
    EXPECT_EQ(s3.work_end, 0u);
}

// Opening at initialisation depends on the resident word alone. Slot 4 asks for routine index 128,
// which has no descriptor, so it is marked open pending with its routine words at 0. Slot 5 has a
// usable index but is not resident, so it gets neither flags nor routines.
TEST_F(EventControl, InitialisationOpensOnlyResidentSlotsAndKeepsDescriptorWords) {
    (*t.events)[3] = {77, 0x1234, 1, 1, 5, 99};
    (*t.events)[4] = {78, 0x5678, 0, 1, 128, 98};  // resident but no routine descriptor
    (*t.events)[5] = {79, 0x9ABC, 1, 0, 6, 97};    // not resident
    init_event_control_440bf0(*state, *t.events, *t.routines);
    const PcEventSlot& s3 = state->slots[3];
    EXPECT_EQ(s3.flags, kEventOpenPending);
    EXPECT_EQ(s3.event_id, 77u);
    EXPECT_EQ(s3.argument, 0x1234u);
    EXPECT_EQ(s3.pausable, 1u);
    EXPECT_EQ(s3.routine_index, 5u);
    EXPECT_EQ(s3.display_scene, 99u);
    EXPECT_EQ(s3.slot_number, 3u);
    EXPECT_EQ(s3.init, t.init(5));
    EXPECT_EQ(state->slots[4].flags, kEventOpenPending);
    EXPECT_EQ(state->slots[4].init, 0u);
    EXPECT_EQ(state->slots[5].flags, 0);
    EXPECT_EQ(state->slots[5].init, 0u);

    pass();
    // Slot 3 runs init then control in the same pass; slot 4 becomes running
    // without any call.
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0], (Call{t.init(5), 0x1234, 3}));
    EXPECT_EQ(rec.calls[1], (Call{t.control(5), 0x1234, 3}));
    EXPECT_EQ(state->slots[4].flags, kEventRunning);
    // The pass records each slot it visits as the current one, closed slots included, and does not
    // reset it at the end, so the last slot number remains.
    EXPECT_EQ(state->current, 409u);
}

// One row: the flags a slot holds before an operation, the operation, the
// flags after it, and the routines the next pass runs.
enum class Op { Setup, Close, CloseImmediate, Suspend, Resume, Pause, None };
// Flag values are written as numbers so that combinations can be read off: 0x01 open pending, 0x02
// running, 0x04 close pending, 0x08 paused, 0x10 suspended. now_calls lists what the operation
// itself must call, pass_calls what the following pass must call.
struct SlotRow {
    const char* name;
    u8 before;
    Op op;
    u8 after_op;
    std::vector<int> now_calls;   // 0 init, 1 control, 4 destructor (routine offsets of index 2)
    std::vector<int> pass_calls;
    u8 after_pass;
};

// Takes one slot through each row from a clean state. For a close pending slot that is set up
// again, 0x04 becomes 0x05; the pass then runs the destructor for the old use, init and control
// for the new one, and ends at 0x02. For an open pending slot that is suspended, 0x01 becomes
// 0x11; init still runs but control is held back, leaving 0x12.
TEST_F(EventControl, SlotTransitionsTable) {
    const std::vector<SlotRow> rows = {
        {"closed + setup", 0x00, Op::Setup, 0x01, {}, {0, 1}, 0x02},
        {"running + setup runs init again", 0x02, Op::Setup, 0x03, {}, {0, 1}, 0x02},
        {"close pending + setup: destructor then init", 0x04, Op::Setup, 0x05, {}, {4, 0, 1}, 0x02},
        {"paused running + setup clears pause", 0x0A, Op::Setup, 0x03, {}, {0, 1}, 0x02},
        {"suspended running + setup clears suspension", 0x12, Op::Setup, 0x03, {}, {0, 1}, 0x02},
        {"open pending + close never runs init", 0x01, Op::Close, 0x00, {}, {}, 0x00},
        {"running + close runs destructor next pass", 0x02, Op::Close, 0x04, {}, {4}, 0x00},
        {"paused running + close keeps pause bit", 0x0A, Op::Close, 0x0C, {}, {4}, 0x08},
        {"closed + close is nothing", 0x00, Op::Close, 0x00, {}, {}, 0x00},
        {"running + immediate close", 0x02, Op::CloseImmediate, 0x00, {4}, {}, 0x00},
        {"open pending + immediate close", 0x01, Op::CloseImmediate, 0x00, {}, {}, 0x00},
        {"running + suspend: no control", 0x02, Op::Suspend, 0x12, {}, {}, 0x12},
        {"suspended + resume", 0x12, Op::Resume, 0x02, {}, {1}, 0x02},
        {"open pending + suspend: init still runs", 0x01, Op::Suspend, 0x11, {}, {0}, 0x12},
        {"running pausable + pause", 0x02, Op::Pause, 0x0A, {}, {}, 0x0A},
        {"running untouched", 0x02, Op::None, 0x02, {}, {1}, 0x02},
    };
    const u32 slot = 17;
    const u32 index = 2;
    // Index 2 gives base 0x500020. These are the same addresses the routine table holds for that
    // index, so the expected calls agree whether the slot was filled by hand or by setup.
    const u32 base = 0x500000 + index * 0x10;
    for (const SlotRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Must come before the slot is filled in, since it rewrites flags, routines and descriptor
        // words. It keeps one row's result from leaking into the next.
        init_event_control_440bf0(*state, *t.events, *t.routines);
        PcEventSlot& s = state->slots[slot];
        // Flags are stored directly, so combinations such as paused and running (0x0A) need no
        // chain of earlier operations to reach.
        s.flags = row.before;
        // Pausing marks pausable slots alone, and the default descriptor leaves this at 0, so the
        // pause row would not change without it.
        s.pausable = 1;
        // Initialisation leaves a slot that is not resident without routines. Apart from setup,
        // none of the operations looks them up in the table, so they are supplied here.
        s.init = base + 1;
        s.control = base + 2;
        s.destructor = base + 5;
        rec.calls.clear();
        PcEventPauseServices no_pause{};
        switch (row.op) {
            case Op::Setup: event_setup_440110(*state, slot, index, *t.events, *t.routines); break;
            case Op::Close: event_close_4401d0(*state, slot); break;
            case Op::CloseImmediate: event_close_immediate_440200(*state, slot, services_for(rec)); break;
            case Op::Suspend: event_suspend_440a10(*state, slot, 1); break;
            case Op::Resume: event_resume_440a30(*state, slot, 1); break;
            case Op::Pause: set_ev_pause_flag_440930(*state, no_pause); break;
            case Op::None: break;
        }
        EXPECT_EQ(s.flags, row.after_op);
        // The assertion on the size leaves this lambda alone, not the test: a wrong count stops
        // the indexing below, while the flag checks and the later rows still run.
        auto expect_calls = [&](const std::vector<int>& which) {
            ASSERT_EQ(rec.calls.size(), which.size());
            for (size_t i = 0; i < which.size(); ++i) {
                const u32 routine = which[i] == 0 ? base + 1 : which[i] == 1 ? base + 2 : base + 5;
                // s refers to the live slot, so the argument is read after the operation. A setup
                // that rewrote it from the event descriptor is therefore compared with the new
                // value.
                EXPECT_EQ(rec.calls[i], (Call{routine, s.argument, slot}));
            }
        };
        expect_calls(row.now_calls);
        // Separates the calls made by the operation from those of the pass. Without it, the
        // immediate close's destructor would be counted twice.
        rec.calls.clear();
        pass();
        expect_calls(row.pass_calls);
        EXPECT_EQ(s.flags, row.after_pass);
    }
}

// Each routine gets a slot or index just past its range, or 0xFFFFFFFF, and the whole state is
// then compared byte for byte with a copy taken first, so a stray write to any slot or counter
// would show.
TEST_F(EventControl, OutOfRangeSlotsAndIndexesAreIgnored) {
    auto before = std::make_unique<PcEventControlState>(*state);
    event_setup_440110(*state, 410, 0, *t.events, *t.routines);
    event_setup_440110(*state, 5, 128, *t.events, *t.routines);
    event_close_4401d0(*state, 410);
    event_close_immediate_440200(*state, 0xFFFFFFFF, services_for(rec));
    change_ctrl_func_440bb0(*state, 410, 1);
    change_disp_scene_440bd0(*state, 410, 1);
    event_suspend_440a10(*state, 409, 100);  // clipped to slot 409
    // The count is cut down to the one slot that exists. Suspension sets its bit even on a closed
    // slot.
    EXPECT_EQ(state->slots[409].flags, kEventSuspended);
    // Undoes the one intended change, so that the byte comparison below covers nothing but the
    // ignored calls.
    state->slots[409].flags = before->slots[409].flags;
    EXPECT_EQ(0, std::memcmp(before.get(), state.get(), sizeof(PcEventControlState)));
    EXPECT_EQ(check_event_destructing_440370(*state, 410), 0u);
    EXPECT_EQ(check_event_suspend_440a50(*state, 410), 0u);
    EXPECT_TRUE(rec.calls.empty());
}

// Closing a slot that is open pending simply drops the request. Init never ran, so there is
// nothing for a destructor to undo and the pass calls neither.
TEST_F(EventControl, OpenAndCloseBeforeThePassLeavesTheSlotClosed) {
    event_setup_440110(*state, 30, 1, *t.events, *t.routines);
    event_close_4401d0(*state, 30);
    pass();
    EXPECT_EQ(state->slots[30].flags, 0);
    EXPECT_TRUE(rec.calls.empty());
}

// Setup and init happen inside the call, and the slot is already running on return. Control is not
// called here; that is left to the next pass. The routine comes from index 3 (init 0x500031),
// while the argument 0x9028 and display scene 47 come from event descriptor 40.
TEST_F(EventControl, OpenStaticRunsInitAtOnce) {
    event_open_static_440180(*state, 40, 3, *t.events, *t.routines, services_for(rec));
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], (Call{t.init(3), state->slots[40].argument, 40}));
    EXPECT_EQ(state->slots[40].flags, kEventRunning);
    EXPECT_EQ(state->slots[40].display_scene, (*t.events)[40].display_scene);
}

// Here user points to a Tables, not a Recorder, so a service set that uses this callback must
// carry the tables as its user pointer.
void setup_through_service(void* user, PcEventControlState& state, u32 slot, u32 index) {
    auto* tables = static_cast<Tables*>(user);
    event_setup_440110(state, slot, index, *tables->events, *tables->routines);
}

// The first open has a setup service but no call service: the slot still becomes running although
// its init is not executed. The second has no setup service, so nothing fills the slot, it stays
// closed, and the gap is counted.
TEST_F(EventControl, OpenThroughTheSetupServiceAndItsHole) {
    PcEventServices s{&t, nullptr, setup_through_service};
    event_open_440180(*state, 41, 4, s);
    EXPECT_EQ(state->slots[41].flags, kEventRunning);
    EXPECT_EQ(state->slots[41].control, t.control(4));

    // The count is compared with its value just before the call, so holes recorded earlier in the
    // process do not matter.
    const auto holes = service_hole_count("event_open_440180", "services.setup");
    PcEventServices none{};
    event_open_440180(*state, 42, 4, none);
    EXPECT_EQ(state->slots[42].flags, 0);
    EXPECT_EQ(service_hole_count("event_open_440180", "services.setup"), holes + 1);
}

TEST_F(EventControl, CloseAllSparesResidentSlotsAndSerialCloseClipsTheRange) {
    for (u32 i : {10u, 11u, 12u}) event_setup_440110(*state, i, 1, *t.events, *t.routines);
    pass();
    // Set by hand after the pass, so slot 11 differs from its neighbours in this word alone.
    // Closing all slots must then leave it running.
    state->slots[11].resident = 1;
    event_close_all_440240(*state);
    EXPECT_EQ(state->slots[10].flags, kEventClosePending);
    EXPECT_EQ(state->slots[11].flags, kEventRunning);
    EXPECT_EQ(state->slots[12].flags, kEventClosePending);

    for (u32 i : {407u, 408u, 409u}) state->slots[i].flags = kEventRunning;
    // 408 + 0xFFFFFFFF is 407 in 32 bits, so the end lies below the first slot and the range is
    // empty. The clipping at the last slot does not turn this into a close of 408 and 409.
    event_close_serial_440330(*state, 408, 0xFFFFFFFF);  // first + count wraps in 32 bits: nothing
    for (u32 i : {407u, 408u, 409u}) EXPECT_EQ(state->slots[i].flags, kEventRunning);
    event_close_serial_440330(*state, 408, 100);  // clipped at the last slot
    EXPECT_EQ(state->slots[407].flags, kEventRunning);
    EXPECT_EQ(state->slots[408].flags, kEventClosePending);
    EXPECT_EQ(state->slots[409].flags, kEventClosePending);
    // The query returns the flag bit itself rather than 1.
    EXPECT_EQ(check_event_destructing_440370(*state, 409), kEventClosePending);
}

// Shows that the pass reads each slot's flags when it reaches it, not from a snapshot. Slots are
// visited in rising order, so slot 60, closed by slot 50, is destroyed in the same pass, while
// slot 50's close of itself waits for the next.
TEST_F(EventControl, RoutinesChangingSlotsDuringThePassAreSeenAtOnce) {
    // Slot 50's control closes slot 60 and opens slot 20 (already passed).
    event_setup_440110(*state, 50, 1, *t.events, *t.routines);
    event_setup_440110(*state, 60, 2, *t.events, *t.routines);
    // Brings both slots to running before the action is installed, so that the pass under test
    // starts with control calls.
    pass();
    rec.calls.clear();
    rec.action = [](Recorder& r, u32 routine) {
        // 0x500012 is the control routine of index 1, which slot 50 alone uses here, so the action
        // fires once in this pass.
        if (routine == 0x500012) {
            event_close_4401d0(*r.state, 60);
            event_close_4401d0(*r.state, 50);  // its own close: destructor next pass
        }
    };
    pass();
    // Slot 50 control, then slot 60's destructor in the same pass.
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].routine, 0x500012u);
    EXPECT_EQ(rec.calls[1].routine, 0x500025u);
    EXPECT_EQ(state->slots[50].flags, kEventClosePending);
    EXPECT_EQ(state->slots[60].flags, 0);
}

// Shared by the whole process and written without a bounds check: a test must set the count to 0
// before it starts and make at most 16 calls.
u32 g_pause_log[16][2];
int g_pause_count = 0;
void pause_log(void*, u32 x86, u32 value) {
    g_pause_log[g_pause_count][0] = x86;
    g_pause_log[g_pause_count][1] = value;
    ++g_pause_count;
}

// Two pauses raise the depth to 2, and the paused bit stays until the second unpause brings it
// back to 0. Slot 8 is not pausable and keeps running throughout.
TEST_F(EventControl, PauseDepthNeedsAsManyUnpausesAndCallsInOrder) {
    g_pause_count = 0;
    PcEventPauseServices ps{nullptr, pause_log};
    state->slots[7].pausable = 1;
    state->slots[8].pausable = 0;
    state->slots[7].flags = state->slots[8].flags = kEventRunning;
    set_ev_pause_flag_440930(*state, ps);
    set_ev_pause_flag_440930(*state, ps);
    EXPECT_EQ(state->pause_depth, 2u);
    EXPECT_EQ(state->slots[7].flags, kEventRunning | kEventPaused);
    EXPECT_EQ(state->slots[8].flags, kEventRunning);
    clr_ev_pause_flag_4409c0(*state, ps);
    EXPECT_EQ(state->pause_depth, 1u);
    EXPECT_EQ(state->slots[7].flags, kEventRunning | kEventPaused);
    clr_ev_pause_flag_4409c0(*state, ps);
    EXPECT_EQ(state->pause_depth, 0u);
    EXPECT_EQ(state->slots[7].flags, kEventRunning);
    // Each pause makes its three calls even when already paused, and the first unpause makes none
    // because the depth is still 1: 3 + 3 + 0 + 3 = 9. Unpausing also swaps the first two calls,
    // so the order is not simply repeated with 0.
    const u32 expected[][2] = {{0x43F9D0, 1}, {0x429810, 1}, {0x449040, 1}, {0x43F9D0, 1}, {0x429810, 1},
                               {0x449040, 1}, {0x429810, 0}, {0x43F9D0, 0}, {0x449040, 0}};
    ASSERT_EQ(g_pause_count, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(g_pause_log[i][0], expected[i][0]) << i;
        EXPECT_EQ(g_pause_log[i][1], expected[i][1]) << i;
    }
}

// The depth must not wrap below 0. The slots here are not pausable, yet they lose the paused bit,
// so clearing does not look at that word.
TEST_F(EventControl, UnpauseAtDepthZeroStaysZeroAndClearsEveryPauseBit) {
    for (auto& s : state->slots) s.flags = kEventRunning | kEventPaused;
    PcEventPauseServices none{};
    clr_ev_pause_flag_4409c0(*state, none);
    EXPECT_EQ(state->pause_depth, 0u);
    for (auto& s : state->slots) EXPECT_EQ(s.flags, kEventRunning);
}

TEST_F(EventControl, CurrentSlotQueriesAndChanges) {
    // After initialisation there is no current slot, which is stored as 0xFFFFFFFF. Routines that
    // act on the current slot must check for it before indexing.
    EXPECT_EQ(get_now_event_id_440b80(*state), 0xFFFFFFFFu);
    change_now_event_ctrl_func_440b90(*state, 0x1234);  // no current slot: nothing
    for (auto& s : state->slots) EXPECT_NE(s.control, 0x1234u);
    state->current = 12;
    // The value is the slot number: slot 12 has event id 1012 in its descriptor, but 12 is
    // returned.
    EXPECT_EQ(get_now_event_id_440b80(*state), 12u);
    change_now_event_ctrl_func_440b90(*state, 0x1234);
    change_now_event_shadow_func_440ba0(*state, 0x5678);
    EXPECT_EQ(state->slots[12].control, 0x1234u);
    EXPECT_EQ(state->slots[12].shadow, 0x5678u);
    change_ctrl_func_440bb0(*state, 409, 9);
    change_disp_scene_440bd0(*state, 409, 10);
    EXPECT_EQ(state->slots[409].control, 9u);
    EXPECT_EQ(state->slots[409].display_scene, 10u);

    std::array<u32, kEventSlotCount> ids{};
    // The pattern repeats, so 3 stands at positions 3, 10 and onwards; the lowest must be
    // returned. An absent id gives 410, one past the last slot.
    for (u32 i = 0; i < kEventSlotCount; ++i) ids[i] = i % 7;
    EXPECT_EQ(get_event_id_440b30(ids, 3), 3u);
    EXPECT_EQ(get_event_id_440b30(ids, 99), 410u);
    ids[409] = 99;
    EXPECT_EQ(get_event_id_440b30(ids, 99), 409u);
}

struct WorkLog {
    std::vector<std::pair<u32, u32>> calls;
    std::vector<u32> allocations;
    std::vector<u32> releases;
    u32 next = 0x7000000;
};
void work_call(void* u, u32 x86, u32 v) { static_cast<WorkLog*>(u)->calls.push_back({x86, v}); }
u32 work_alloc(void* u, u32 bytes) {
    auto* w = static_cast<WorkLog*>(u);
    w->allocations.push_back(bytes);
    return w->next;
}
void work_release(void* u, u32 address) { static_cast<WorkLog*>(u)->releases.push_back(address); }

// Follows one block from allocation to release and checks the handle, the slot and the order of
// calls, since allocator state is pushed before the allocation and popped after it.
TEST_F(EventControl, WorkAllocationAndReleaseThroughTheWorkCalls) {
    WorkLog log;
    PcEventWorkServices ws{&log, work_call, work_alloc, work_release};
    PcEventWorkHandle handle;
    // No current slot: nothing.
    EXPECT_EQ(malloc_now_event_work_440a60(*state, handle, 64, 3, ws), 0u);
    EXPECT_TRUE(log.calls.empty());

    state->current = 9;
    const u32 address = malloc_now_event_work_440a60(*state, handle, 64, 3, ws);
    EXPECT_EQ(address, 0x7000000u);
    // Eight bytes more than asked for are allocated (64 + 8 = 72), but work_end below is the
    // address plus the 64 requested.
    EXPECT_EQ(log.allocations, (std::vector<u32>{72}));
    EXPECT_EQ(handle.address, address);
    EXPECT_EQ(handle.work_end, address + 64);
    EXPECT_EQ(handle.kind, 3u);
    EXPECT_EQ(handle.valid, 1);
    EXPECT_EQ(state->slots[9].work_end, address + 64);
    // The block's address replaces the slot's argument, which is the word later routine calls are
    // given.
    EXPECT_EQ(state->slots[9].argument, address);
    // The slot's event id is announced first and cleared with 0 last. Between them come the pushes
    // on stacks A and B, then, once the allocation has succeeded, the two pops and two calls with
    // the work's end.
    const std::vector<std::pair<u32, u32>> alloc_calls = {
        {0x440D90, state->slots[9].event_id}, {0x440D10, 1}, {0x440D50, 1}, {0x440D30, 0},
        {0x440D70, 0}, {0x49A650, address + 64}, {0x49A650, address + 64}, {0x440D90, 0}};
    EXPECT_EQ(log.calls, alloc_calls);

    log.calls.clear();
    free_event_work_handle_440cd0(*state, handle, ws);
    EXPECT_EQ(log.releases, (std::vector<u32>{address}));
    // Release pushes and pops stack A alone; stack B is not touched.
    EXPECT_EQ(log.calls, (std::vector<std::pair<u32, u32>>{{0x440D10, 1}, {0x440D30, 0}}));
    EXPECT_EQ(state->slots[9].work_end, 0u);
    EXPECT_EQ(handle.valid, 0);
    // A second release finds no work and does nothing.
    free_now_event_work_440b20(*state, handle, ws);
    EXPECT_EQ(log.releases.size(), 1u);
}

// The kind selects the values pushed: stack A gets 1 for kinds 2 and 3, stack B follows the table.
// With a full allocator the call stops after the pushes, so the log holds the event id and these
// two values.
TEST_F(EventControl, WorkKindBValuesAndAFullAllocator) {
    const u32 b_values[] = {0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0};  // kinds 0 to 10
    state->current = 2;
    for (u32 kind = 0; kind <= 10; ++kind) {
        WorkLog log;
        log.next = 0;  // full
        PcEventWorkServices ws{&log, work_call, work_alloc, work_release};
        PcEventWorkHandle handle;
        const u32 before_argument = state->slots[2].argument;
        EXPECT_EQ(malloc_now_event_work_440a60(*state, handle, 16, kind, ws), 0u);
        // Failure returns before the pops and before the event id is cleared. A change that tidied
        // up on this path would alter the call sequence checked here.
        ASSERT_EQ(log.calls.size(), 3u);  // the pushes stay in place
        EXPECT_EQ(log.calls[1], (std::pair<u32, u32>{0x440D10, kind == 2 || kind == 3 ? 1u : 0u}));
        EXPECT_EQ(log.calls[2], (std::pair<u32, u32>{0x440D50, b_values[kind]})) << kind;
        EXPECT_EQ(handle.valid, 0);
        EXPECT_EQ(state->slots[2].argument, before_argument);
    }
    PcEventWorkServices no_alloc{};
    PcEventWorkHandle handle;
    // A missing allocator gives the same result as a full one, 0, but is also counted as a hole.
    const auto holes = service_hole_count("malloc_now_event_work_440a60", "services.allocate");
    EXPECT_EQ(malloc_now_event_work_440a60(*state, handle, 16, 1, no_alloc), 0u);
    EXPECT_EQ(service_hole_count("malloc_now_event_work_440a60", "services.allocate"), holes + 1);
}

// Push stores at the count and then raises it; pop reads at the count and then lowers it. After
// 10, 20, 30, 40 the count is 4, so the pops read entries 4, 3, 2, 1 and 0 in turn, one entry
// behind what a usual stack would give.
TEST(AllocatorStateStacks, LimitsOfPushAndPop) {
    PcAllocatorStateStacks s;
    for (u32 v = 1; v <= 5; ++v) push_alloc_state_a_440d10(s, v * 10);
    EXPECT_EQ(s.count_a, 4u);  // the fifth push is ignored
    EXPECT_EQ(s.a[4], 0u);
    // A pop reads the entry at the count, one past the last push.
    s.a[4] = 99;
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 99u);
    EXPECT_EQ(s.count_a, 3u);
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 40u);
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 30u);
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 20u);
    EXPECT_EQ(s.count_a, 0u);
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 10u);  // entry 0
    // Popping at count 0 is not refused: the count wraps. From there a pop reads entry 0 again and
    // a push is ignored, as the wrapped count is past the limit.
    EXPECT_EQ(s.count_a, 0xFFFFFFFFu);
    EXPECT_EQ(pop_alloc_state_a_440d30(s), 10u);  // entry 0 again
    push_alloc_state_a_440d10(s, 7);              // a wrapped count refuses pushes
    EXPECT_EQ(s.a[0], 10u);
    // Stack B is independent.
    EXPECT_EQ(s.count_b, 0u);
    push_alloc_state_b_440d50(s, 5);
    EXPECT_EQ(s.b[0], 5u);
    EXPECT_EQ(s.count_b, 1u);
    // The 5 just pushed is in entry 0, but the pop reads entry 1, so the pushed value does not
    // come back.
    EXPECT_EQ(pop_alloc_state_b_440d70(s), 0u);  // entry 1, never written
    EXPECT_EQ(s.count_b, 0u);
}

struct ChildLog {
    std::vector<std::pair<u32, u32>> void_calls;
    u32 bool_answer = 0;
    std::vector<std::tuple<u32, u32, u32, u32>> bool_calls;
};
void child_void(void* u, u32 x86, u32 off) { static_cast<ChildLog*>(u)->void_calls.push_back({x86, off}); }
// Returns the answer word as it is, so a test can use a value other than 0 or 1 to see whether the
// caller passes it on unchanged.
u32 child_bool(void* u, u32 x86, u32 off, u32 a, u32 b) {
    auto* l = static_cast<ChildLog*>(u);
    l->bool_calls.push_back({x86, off, a, b});
    return l->bool_answer;
}

// Two byte stacks in the object share one depth. A push copies the entry at the depth one place up
// in both, a pop clears the top entry in both, and each then calls a routine for the block at
// 0x51C.
TEST(ObjectByteState, PushAndPopAtTheirLimits) {
    std::vector<u8> object(0x600, 0);
    // The view writes straight into the vector, so the vector must not be resized while the view
    // is in use.
    Bytes view(object.data(), object.size());
    ChildLog log;
    PcObjectChildServices s{&log, child_void, child_bool};
    // The object's bytes before a step, offsets standing for addresses.
    const auto watch = [&] { return velora::test_support::GuestDiff(std::span<const u8>(object), 0); };
    using velora::test_support::GuestWrites;
    object[kObjectByteStackOne] = 0xA1;
    object[kObjectByteStackTwo] = 0xB2;
    {
        // The depth, and each stack's top copied one entry up.
        const auto d = watch();
        object_push_byte_state_440e10(view, s);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u8(kObjectByteDepth, 1)
                                .u8(kObjectByteStackOne + 1, 0xA1)
                                .u8(kObjectByteStackTwo + 1, 0xB2)));
    }
    EXPECT_EQ(log.void_calls.back(), (std::pair<u32, u32>{0x446FC0, 0x51C}));

    // The last depth from which a push is accepted; it is also where the first stack's new entry
    // runs into the second stack.
    object[kObjectByteDepth] = 31;
    object[kObjectByteStackOne + 31] = 0x11;
    object[kObjectByteStackTwo + 31] = 0x22;
    {
        // Entry 32 of the first stack is entry 0 of the second in the game's layout.
        const auto d = watch();
        object_push_byte_state_440e10(view, s);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u8(kObjectByteDepth, 32)
                                .u8(kObjectByteStackTwo, 0x11)
                                .u8(kObjectByteStackTwo + 32, 0x22)));
    }
    // Remembered so that the ignored push can be shown to make no child call, besides writing no
    // byte.
    const size_t pushes = log.void_calls.size();
    {
        const auto d = watch();
        object_push_byte_state_440e10(view, s);  // depth 32: ignored
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(log.void_calls.size(), pushes);

    object[kObjectByteDepth] = 2;
    object[kObjectByteStackOne + 2] = 5;
    object[kObjectByteStackTwo + 2] = 6;
    {
        const auto d = watch();
        object_pop_byte_state_440e60(view, s);
        EXPECT_TRUE(d.wrote(
            GuestWrites().u8(kObjectByteDepth, 1).u8(kObjectByteStackOne + 2, 0).u8(kObjectByteStackTwo + 2, 0)));
    }
    EXPECT_EQ(log.void_calls.back(), (std::pair<u32, u32>{0x4464F0, 0x51C}));
    object[kObjectByteDepth] = 0;
    const size_t pops = log.void_calls.size();
    {
        const auto d = watch();
        object_pop_byte_state_440e60(view, s);  // depth 0: ignored
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(log.void_calls.size(), pops);
}

// Bounds must be checked before the first store or call, so that a failed step leaves the object
// as it was. The views of 7 and 11 bytes are one byte short of the words at offsets 4 and 8, and
// 0x222 bytes do not reach the child block at 0x51C.
TEST(ObjectByteState, ShortViewsFaultBeforeAnythingChanges) {
    std::vector<u8> object(0x222, 0);
    for (std::size_t i = 0; i < object.size(); ++i) object[i] = static_cast<u8>(0x40 + i);  // a store of any value shows
    ChildLog log;
    PcObjectChildServices s{&log, child_void, child_bool};
    object[kObjectByteDepth] = 3;  // entries past the view
    const velora::test_support::GuestDiff d(std::span<const u8>(object), 0);
    EXPECT_THROW(object_push_byte_state_440e10(Bytes(object.data(), object.size()), s), std::out_of_range);
    EXPECT_THROW(object_take_token_440dc0(Bytes(object.data(), 543)), std::out_of_range);
    EXPECT_THROW(object_set_field4_440df0(Bytes(object.data(), 7), 1), std::out_of_range);
    EXPECT_THROW(object_set_field8_440e00(Bytes(object.data(), 11), 1), std::out_of_range);
    EXPECT_THROW(object_child_call_a_440ea0(Bytes(object.data(), object.size()), s), std::out_of_range);
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    EXPECT_TRUE(log.void_calls.empty());
}

TEST(ObjectChildCalls, TokenSettersAndChildRoutines) {
    // A patterned object, so that each setter's word shows and a write
    // beside it would too; the kind word 0 for the conditional's first ask.
    std::vector<u8> object(0x51D, 0xA5);
    Bytes view(object.data(), object.size());
    view.put32(kObjectKind, 0);
    ChildLog log;
    PcObjectChildServices s{&log, child_void, child_bool};
    using velora::test_support::GuestWrites;
    const auto watch = [&] { return velora::test_support::GuestDiff(std::span<const u8>(object), 0); };
    {
        const auto d = watch();
        object_set_token_440de0(view, 21);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(kObjectToken, 21)));
    }
    {
        const auto d = watch();
        // Taking hands back the token and leaves 0xFFFFFFFF in its place, so a second take yields
        // that value instead of 21 again.
        EXPECT_EQ(object_take_token_440dc0(view), 21u);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(kObjectToken, 0xFFFFFFFF)));
    }
    {
        const auto d = watch();
        EXPECT_EQ(object_take_token_440dc0(view), 0xFFFFFFFFu);
        EXPECT_TRUE(d.wrote(GuestWrites()));  // none again over none
    }
    {
        const auto d = watch();
        object_set_field4_440df0(view, 4);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(4, 4)));
    }
    {
        const auto d = watch();
        object_set_field8_440e00(view, 8);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(8, 8)));
    }
    {
        // The child routines and the conditional are calls on the block at
        // 0x51C alone: no byte of the object.
        const auto d = watch();
        object_child_call_a_440ea0(view, s);
        object_child_call_b_440eb0(view, s);
        object_child_call_c_440ec0(view, s);
        EXPECT_EQ(log.void_calls,
                  (std::vector<std::pair<u32, u32>>{{0x446D90, 0x51C}, {0x4464B0, 0x51C}, {0x4464D0, 0x51C}}));
        log.bool_answer = 9;
        // The answer is set to 9 beforehand, so the 0 here shows that kind 0 is turned away
        // without asking the child. The single logged call further down confirms it.
        EXPECT_EQ(object_child_conditional_440ed0(view, 1, 2, s), 0u);  // kind 0
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    view.put32(kObjectKind, 2);
    {
        const auto d = watch();
        EXPECT_EQ(object_child_conditional_440ed0(view, 1, 2, s), 9u);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(log.bool_calls.size(), 1u);
    EXPECT_EQ(log.bool_calls[0], (std::tuple<u32, u32, u32, u32>{0x446F30, 0x51C, 1, 2}));

    const auto holes = service_hole_count("object_child_conditional_440ed0", "services.call_bool2");
    EXPECT_EQ(object_child_conditional_440ed0(view, 1, 2, PcObjectChildServices{}), 0u);
    EXPECT_EQ(service_hole_count("object_child_conditional_440ed0", "services.call_bool2"), holes + 1);

    u32 target = 0;
    hmm_handle_move_440cc0(target, 0xABC);
    EXPECT_EQ(target, 0xABCu);
}

// zero starts at 1 so that the 0 the service passes can be told from a field that was never
// written.
struct MaskLog {
    u32 mask = 0, zero = 1, last = 0;
    int calls = 0;
};
void mask_fn(void* u, u32 mask, u32 zero, u32 last) {
    auto* m = static_cast<MaskLog*>(u);
    m->mask = mask;
    m->zero = zero;
    m->last = last;
    ++m->calls;
}

// 35 modulo 32 is 3, so the mask is 1 shifted left by 3, which is 8. The last argument is 409, the
// highest slot number. A null service is skipped without a call.
TEST(MaskedService, BitTakenModulo32) {
    MaskLog m;
    masked_service_440ca0(35, &m, mask_fn);
    EXPECT_EQ(m.mask, 8u);
    EXPECT_EQ(m.zero, 0u);
    EXPECT_EQ(m.last, 409u);
    masked_service_440ca0(3, &m, nullptr);
    EXPECT_EQ(m.calls, 1);
}

}  // namespace

namespace {

// Runs only in a child started with VLR_PAUSE_DEBUG set.
TEST(PauseDebugChild, PrintsOpenAndRunningSlots) {
    if (std::getenv("VLR_PAUSE_DEBUG") == nullptr) GTEST_SKIP() << "child of PauseDebug.Lines";
    auto state = std::make_unique<PcEventControlState>();
    for (u32 i = 0; i < kEventSlotCount; ++i) state->slots[i].slot_number = i;
    // Three slots cover the cases: a running one that gains the paused bit (0x02 becomes 0x0A), an
    // open pending one whose aux word is 0 and so keeps 0x01, and a close pending one that must
    // not be printed.
    state->slots[0x11] = {kEventRunning, 0, 0x11, 0x9000, 0, 0, 0x500022, 0, 0, 0, 0, 1, 0, 0};
    state->slots[0x20] = {kEventOpenPending, 0, 0x20, 0x1234, 0, 0, 0x500033, 0, 0, 0, 0, 0, 0, 0};
    state->slots[0x30] = {kEventClosePending, 0, 0x30, 0, 0, 0, 0x500044, 0, 0, 0, 0, 1, 0, 0};
    set_ev_pause_flag_440930(*state, PcEventPauseServices{});
    std::fflush(stdout);
}

// Starts this same executable again with the variable set and the filter narrowed to the child
// test, then searches its output. A skipped child would also exit with 0, so the expected lines
// are what prove that it ran.
TEST(PauseDebug, Lines) {
    const auto result = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=PauseDebugChild.*"}, {"VLR_PAUSE_DEBUG=1"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    // Numbers are printed in hexadecimal without a prefix, and flags a shows that the line reports
    // the slot after the pause was applied.
    EXPECT_NE(result.output.find("pause ev 11 flags a aux28 1 work 9000 ctrl 500022\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("pause ev 20 flags 1 aux28 0 work 1234 ctrl 500033\n"), std::string::npos);
    EXPECT_EQ(result.output.find("pause ev 30 "), std::string::npos);
}

}  // namespace
