/*
 * Runs a table of event slots as a small cooperative scheduler driven by flag bits. Setup and
 * close calls mostly just mark a slot; event_control_43fab0 then walks the table in index order
 * and runs destructor, init and control routines through the services callback. state.current
 * names the slot being walked, and work allocation and the change_now calls act on it, so they
 * belong inside a routine of that walk. Pausing is counted and covers pausable slots, while
 * suspending is a plain bit over a slot range. The remaining helpers keep allocator state stacks
 * and edit object blocks in place.
 */
#include "runtime/event_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

bool pause_debug() {
    static const bool on = std::getenv("VLR_PAUSE_DEBUG") != nullptr;
    return on;
}

// Routine 0 means none. Argument and slot number are read at the moment of the call, so a work
// block allocated by the init is already the argument of the control routine that follows.
void run_routine(PcEventServices const& services, u32 routine, PcEventSlot const& slot) {
    if (routine != 0 && services.call != nullptr) services.call(services.user, routine, slot.argument, slot.slot_number);
}

void take_routines(PcEventSlot& slot, PcRoutineDescriptor const& routine) {
    slot.init = routine.init;
    slot.control = routine.control;
    slot.display = routine.display;
    slot.shadow = routine.shadow;
    slot.destructor = routine.destructor;
}

// The mask drops bits 0x01, 0x08 and 0x10 and keeps the rest: flags 0x1A become 0x02 before the
// open-pending bit is added. The slot's argument is left as it was.
void prepare_slot(PcEventSlot& slot, PcRoutineDescriptor const& routine, PcEventDescriptor const& descriptor) {
    slot.flags = static_cast<u8>((slot.flags & 0xE6) | kEventOpenPending);
    take_routines(slot, routine);
    slot.display_scene = descriptor.display_scene;
}

// The open half of 0x440180: an open-pending slot runs its init at once.
void open_now(PcEventControlState& state, u32 slot, PcEventServices const& services) {
    PcEventSlot& s = state.slots[slot];
    if ((s.flags & kEventOpenPending) == 0) return;
    run_routine(services, s.init, s);
    s.flags = static_cast<u8>((s.flags & ~kEventOpenPending) | kEventRunning);
}

// The game sums first and count in a 32-bit register: a sum that wraps
// ends the range before it starts.
u32 range_end(u32 first, u32 count) { return std::min<u32>(first + count, kEventSlotCount); }

void pause_call(PcEventPauseServices const& services, u32 x86, u32 value) {
    services.call(services.user, x86, value);
}

void work_call(PcEventWorkServices const& services, u32 x86, u32 value) {
    if (services.call != nullptr) services.call(services.user, x86, value);
}

// Kinds 1 to 9 index the table from 0, so kind 6 reads entry 5 and gives 0; kind 0 and kinds above
// 9 also give 0.
u32 kind_b_value(u32 kind) {
    static constexpr u32 table[9] = {1, 0, 1, 1, 1, 0, 1, 0, 1};
    return kind >= 1 && kind <= 9 ? table[kind - 1] : 0;
}

// Needs a current slot with work and a valid handle, and clears both marks at the end, so a second
// release does nothing. The kind kept in the handle selects the same first allocator state as at
// allocation.
void release_work(PcEventControlState& state, PcEventWorkHandle& handle, PcEventWorkServices const& services) {
    if (state.current > 409) return;
    PcEventSlot& slot = state.slots[state.current];
    if (slot.work_end == 0 || handle.valid == 0) return;
    work_call(services, 0x440D10, handle.kind == 2 || handle.kind == 3 ? 1 : 0);
    if (services.release != nullptr)
        services.release(services.user, handle.address);
    else
        service_hole("free_event_work_handle_440cd0", "services.release");
    work_call(services, 0x440D30, 0);
    slot.work_end = 0;
    handle = PcEventWorkHandle{};
}

void child_void(u32 x86, PcObjectChildServices const& services) {
    if (services.call_void != nullptr)
        services.call_void(services.user, x86, kObjectChild);
    else
        service_hole("r056_child_void", "s.call_void");
}

u32 pop_stack(u32 (&entries)[5], u32& count) {
    const u32 value = count < 5 ? entries[count] : entries[0];
    --count;
    return value;
}

void push_stack(u32 (&entries)[5], u32& count, u32 value) {
    if (count > 3) return;
    entries[count] = value;
    ++count;
}

}  // namespace

void event_control_43fab0(PcEventControlState& state, PcEventServices const& services) {
    for (u32 i = 0; i < kEventSlotCount; ++i) {
        state.current = i;
        PcEventSlot& slot = state.slots[i];
        // Each step re-reads the flags: a routine may open, close or pause any slot.
        if (slot.flags & kEventClosePending) {
            run_routine(services, slot.destructor, slot);
            slot.flags = static_cast<u8>(slot.flags & ~kEventClosePending);
        }
        if (slot.flags & kEventOpenPending) {
            run_routine(services, slot.init, slot);
            slot.flags = static_cast<u8>((slot.flags & ~kEventOpenPending) | kEventRunning);
        }
        // After masking with 0x1A nothing but the running flag may remain, so another set bit
        // there holds the control routine back. A slot whose init has just run can get its first
        // control call in the same pass.
        if ((slot.flags & 0x1A) == kEventRunning) run_routine(services, slot.control, slot);
    }
}

// Wipes the slots and refills each from the descriptor of the same index. Resident events are only
// marked open-pending; their init runs in the next event_control_43fab0 walk. The current index
// and the pause depth are left alone.
void init_event_control_440bf0(PcEventControlState& state, PcEventDescriptors const& descriptors,
                               PcRoutineDescriptors const& routines) {
    for (u32 i = 0; i < kEventSlotCount; ++i) {
        PcEventSlot& slot = state.slots[i];
        PcEventDescriptor const& d = descriptors[i];
        slot = PcEventSlot{};
        slot.event_id = d.event_id;
        slot.argument = d.argument;
        slot.pausable = d.pausable;
        slot.resident = d.resident;
        slot.routine_index = d.routine_index;
        slot.display_scene = d.display_scene;
        slot.slot_number = i;
        if (d.resident != 0) {
            if (d.routine_index < kRoutineDescriptorCount) take_routines(slot, routines[d.routine_index]);
            slot.flags = kEventOpenPending;
        }
    }
}

void event_setup_440110(PcEventControlState& state, u32 slot, u32 routine_index, PcEventDescriptors const& descriptors,
                        PcRoutineDescriptors const& routines) {
    if (slot >= kEventSlotCount || routine_index >= kRoutineDescriptorCount) return;
    prepare_slot(state.slots[slot], routines[routine_index], descriptors[slot]);
}

void event_open_static_440180(PcEventControlState& state, u32 slot, u32 routine_index,
                              PcEventDescriptors const& descriptors, PcRoutineDescriptors const& routines,
                              PcEventServices const& services) {
    if (slot >= kEventSlotCount) return;
    // A routine index out of range skips the setup but not the open, so a slot already marked by
    // an earlier setup still runs its init.
    if (routine_index < kRoutineDescriptorCount)
        prepare_slot(state.slots[slot], routines[routine_index], descriptors[slot]);
    open_now(state, slot, services);
}

void event_open_440180(PcEventControlState& state, u32 slot, u32 routine_index, PcEventServices const& services) {
    if (slot >= kEventSlotCount) return;
    if (services.setup != nullptr)
        services.setup(services.user, state, slot, routine_index);
    else
        service_hole("event_open_440180", "services.setup");
    open_now(state, slot, services);
}

void event_close_4401d0(PcEventControlState& state, u32 slot) {
    if (slot >= kEventSlotCount) return;
    PcEventSlot& s = state.slots[slot];
    // An event still waiting for its init has nothing to destroy, so dropping the mark is enough;
    // a running one loses its low three bits and waits for the walk to run its destructor.
    if (s.flags & kEventOpenPending) {
        s.flags = static_cast<u8>(s.flags & ~kEventOpenPending);
    } else if (s.flags & kEventRunning) {
        s.flags = static_cast<u8>((s.flags & 0xF8) | kEventClosePending);
    }
}

void event_close_immediate_440200(PcEventControlState& state, u32 slot, PcEventServices const& services) {
    if (slot >= kEventSlotCount) return;
    PcEventSlot& s = state.slots[slot];
    if (s.flags & kEventOpenPending) {
        s.flags = static_cast<u8>(s.flags & ~kEventOpenPending);
    } else if (s.flags & kEventRunning) {
        // Flags go to 0 before the destructor runs: a close of the same slot from inside it finds
        // nothing to do, and a setup made there is not wiped afterwards.
        s.flags = 0;
        run_routine(services, s.destructor, s);
    }
}

void event_close_all_440240(PcEventControlState& state) {
    for (u32 i = 0; i < kEventSlotCount; ++i)
        if (state.slots[i].resident == 0) event_close_4401d0(state, i);
}

void event_close_serial_440330(PcEventControlState& state, u32 first, u32 count) {
    // With first 5 and count 0xFFFFFFFF the sum wraps to 4, so the loop from 5 does nothing; a
    // range past the table is cut at kEventSlotCount.
    for (u32 i = first, end = range_end(first, count); i < end; ++i) event_close_4401d0(state, i);
}

u32 check_event_destructing_440370(PcEventControlState const& state, u32 slot) {
    if (slot >= kEventSlotCount) return 0;
    return state.slots[slot].flags & kEventClosePending;
}

// Not counted, unlike pausing: one resume undoes several suspends of the same slot.
void event_suspend_440a10(PcEventControlState& state, u32 first, u32 count) {
    for (u32 i = first, end = range_end(first, count); i < end; ++i)
        state.slots[i].flags = static_cast<u8>(state.slots[i].flags | kEventSuspended);
}

void event_resume_440a30(PcEventControlState& state, u32 first, u32 count) {
    for (u32 i = first, end = range_end(first, count); i < end; ++i)
        state.slots[i].flags = static_cast<u8>(state.slots[i].flags & ~kEventSuspended);
}

u32 check_event_suspend_440a50(PcEventControlState const& state, u32 slot) {
    if (slot >= kEventSlotCount) return 0;
    return state.slots[slot].flags & kEventSuspended;
}

void set_ev_pause_flag_440930(PcEventControlState& state, PcEventPauseServices const& services) {
    if (services.call != nullptr) {
        pause_call(services, 0x43F9D0, 1);
        pause_call(services, 0x429810, 1);
        pause_call(services, 0x449040, 1);
    }
    for (PcEventSlot& slot : state.slots) {
        if (slot.pausable != 0) slot.flags = static_cast<u8>(slot.flags | kEventPaused);
        if (pause_debug() && (slot.flags & (kEventOpenPending | kEventRunning)) != 0)
            std::printf("pause ev %x flags %x aux28 %x work %x ctrl %x\n", slot.slot_number, slot.flags, slot.pausable,
                        slot.argument, slot.control);
    }
    ++state.pause_depth;
}

void clr_ev_pause_flag_4409c0(PcEventControlState& state, PcEventPauseServices const& services) {
    const u32 depth = state.pause_depth - 1;
    state.pause_depth = depth;
    // Two pauses need two clears: depth 2 becomes 1 and the slots stay paused. A clear at depth 0
    // wraps to 0xFFFFFFFF, falls outside the range as a negative number would, and goes on to
    // reset the depth to 0.
    if (depth >= 1 && depth <= 0x7FFFFFFF) return;
    state.pause_depth = 0;
    if (services.call != nullptr) {
        pause_call(services, 0x429810, 0);
        pause_call(services, 0x43F9D0, 0);
        pause_call(services, 0x449040, 0);
    }
    for (PcEventSlot& slot : state.slots) slot.flags = static_cast<u8>(slot.flags & ~kEventPaused);
}

// The first match wins when ids repeat. The not-found answer kEventSlotCount is refused by the
// range checks of the open and close calls, so it can be passed on to them.
u32 get_event_id_440b30(std::array<u32, kEventSlotCount> const& ids, u32 id) {
    for (u32 i = 0; i < kEventSlotCount; ++i)
        if (ids[i] == id) return i;
    return kEventSlotCount;
}

// Answers the slot number, which init_event_control_440bf0 sets to the table index, not the
// event_id; 0xFFFFFFFF means there is no current slot.
u32 get_now_event_id_440b80(PcEventControlState const& state) {
    if (state.current >= kEventSlotCount) return 0xFFFFFFFF;
    return state.slots[state.current].slot_number;
}

// Set from an init, the new routine can already run in the same pass; set from the control
// routine, it takes over on the next. A later setup of the slot overwrites it.
void change_now_event_ctrl_func_440b90(PcEventControlState& state, u32 routine) {
    if (state.current <= 409) state.slots[state.current].control = routine;
}

void change_now_event_shadow_func_440ba0(PcEventControlState& state, u32 routine) {
    if (state.current <= 409) state.slots[state.current].shadow = routine;
}

void change_ctrl_func_440bb0(PcEventControlState& state, u32 slot, u32 routine) {
    if (slot <= 409) state.slots[slot].control = routine;
}

void change_disp_scene_440bd0(PcEventControlState& state, u32 slot, u32 scene) {
    if (slot <= 409) state.slots[slot].display_scene = scene;
}

// Records the new work in both the handle and the current slot. With bytes 0x100 and a returned
// address of 0x1000, the request is 0x108 and work_end is 0x1100, so the extra 8 bytes lie behind
// the work area. When allocation fails the answer is 0 and neither handle nor slot changes.
u32 malloc_now_event_work_440a60(PcEventControlState& state, PcEventWorkHandle& handle, u32 bytes, u32 kind,
                                 PcEventWorkServices const& services) {
    if (state.current >= kEventSlotCount) return 0;
    PcEventSlot& slot = state.slots[state.current];
    work_call(services, 0x440D90, slot.event_id);
    work_call(services, 0x440D10, kind == 2 || kind == 3 ? 1 : 0);
    work_call(services, 0x440D50, kind_b_value(kind));
    if (services.allocate == nullptr) {
        service_hole("malloc_now_event_work_440a60", "services.allocate");
        return 0;
    }
    // The game adds its 8-byte header in 32 bits; the allocator sees the wrapped size.
    const u32 address = services.allocate(services.user, bytes + 8);
    if (address == 0) return 0;
    handle = PcEventWorkHandle{address + bytes, address, kind, 1};
    slot.work_end = address + bytes;
    work_call(services, 0x440D30, 0);
    work_call(services, 0x440D70, 0);
    work_call(services, 0x49A650, slot.work_end);
    work_call(services, 0x49A650, slot.work_end);
    work_call(services, 0x440D90, 0);
    // From here on the slot's routines receive the work address in place of the descriptor's
    // argument.
    slot.argument = address;
    return address;
}

// Acts on the current slot as well, so the handle passed must be the one filled for that slot.
void free_event_work_handle_440cd0(PcEventControlState& state, PcEventWorkHandle& handle,
                                   PcEventWorkServices const& services) {
    release_work(state, handle, services);
}

void free_now_event_work_440b20(PcEventControlState& state, PcEventWorkHandle& handle,
                                PcEventWorkServices const& services) {
    release_work(state, handle, services);
}

void push_alloc_state_a_440d10(PcAllocatorStateStacks& stacks, u32 value) { push_stack(stacks.a, stacks.count_a, value); }
u32 pop_alloc_state_a_440d30(PcAllocatorStateStacks& stacks) { return pop_stack(stacks.a, stacks.count_a); }
void push_alloc_state_b_440d50(PcAllocatorStateStacks& stacks, u32 value) { push_stack(stacks.b, stacks.count_b, value); }
u32 pop_alloc_state_b_440d70(PcAllocatorStateStacks& stacks) { return pop_stack(stacks.b, stacks.count_b); }

void hmm_handle_move_440cc0(u32& target, u32 value) { target = value; }

// Only the low five bits of the number count, as in an x86 shift: bit 33 gives mask 2. Without the
// modulo a shift by 32 or more would be undefined.
void masked_service_440ca0(u32 bit, void* user, void (*function)(void* user, u32 mask, u32 zero, u32 last_slot)) {
    if (function != nullptr) function(user, u32{1} << (bit % 32), 0, 409);
}

// Taking leaves 0xFFFFFFFF behind, so a second take before object_set_token_440de0 answers that
// value.
u32 object_take_token_440dc0(Bytes object) {
    const u32 token = object.u32(kObjectToken);
    object.put32(kObjectToken, 0xFFFFFFFF);
    return token;
}

void object_set_token_440de0(Bytes object, u32 value) { object.put32(kObjectToken, value); }
void object_set_field4_440df0(Bytes object, u32 value) { object.put32(4, value); }
void object_set_field8_440e00(Bytes object, u32 value) { object.put32(8, value); }

// Duplicates the top entry of both byte stacks: at depth 2, entry 2 is copied to entry 3 and the
// depth becomes 3. The depth is a signed byte, and above 31 nothing happens.
void object_push_byte_state_440e10(Bytes object, PcObjectChildServices const& services) {
    (void)object.sub(kObjectByteDepth, 1);
    const auto depth = static_cast<std::int8_t>(object.data[kObjectByteDepth]);
    if (depth > 31) return;
    // Entry offsets follow the game's indexing (depth -1 reads the depth byte
    // itself, entry 32 of the first stack is entry 0 of the second); all of
    // them are checked before anything changes.
    const std::int64_t from_one = std::int64_t{kObjectByteStackOne} + depth;
    const std::int64_t from_two = std::int64_t{kObjectByteStackTwo} + depth;
    (void)object.sub(static_cast<std::size_t>(from_one), 2);
    (void)object.sub(static_cast<std::size_t>(from_two), 2);
    // The depth is written first because at depth -1 the first copy reads the depth byte itself,
    // and so takes the new value 0 rather than 0xFF.
    object.data[kObjectByteDepth] = static_cast<u8>(depth + 1);
    object.data[from_one + 1] = object.data[from_one];
    object.data[from_two + 1] = object.data[from_two];
    child_void(0x446FC0, services);
}

void object_pop_byte_state_440e60(Bytes object, PcObjectChildServices const& services) {
    (void)object.sub(kObjectByteDepth, 1);
    const auto depth = static_cast<std::int8_t>(object.data[kObjectByteDepth]);
    // Entry 0 is the base and is not popped. At depth 3, entry 3 of both stacks is zeroed and
    // entry 2 becomes the top; the child call is skipped when nothing was popped.
    if (depth < 1) return;
    (void)object.sub(kObjectByteStackOne + static_cast<u32>(depth), 1);
    (void)object.sub(kObjectByteStackTwo + static_cast<u32>(depth), 1);
    object.data[kObjectByteStackOne + depth] = 0;
    object.data[kObjectByteStackTwo + depth] = 0;
    object.data[kObjectByteDepth] = static_cast<u8>(depth - 1);
    child_void(0x4464F0, services);
}

void object_child_call_a_440ea0(Bytes object, PcObjectChildServices const& services) {
    (void)object.sub(kObjectChild, 1);
    child_void(0x446D90, services);
}
void object_child_call_b_440eb0(Bytes object, PcObjectChildServices const& services) {
    (void)object.sub(kObjectChild, 1);
    child_void(0x4464B0, services);
}
void object_child_call_c_440ec0(Bytes object, PcObjectChildServices const& services) {
    (void)object.sub(kObjectChild, 1);
    child_void(0x4464D0, services);
}

// Kind 2 alone reaches the service; other kinds and a missing callback both answer 0, so a 0 does
// not show that the service ran.
u32 object_child_conditional_440ed0(Bytes object, u32 a, u32 b, PcObjectChildServices const& services) {
    (void)object.sub(kObjectChild, 1);
    if (object.u32(kObjectKind) != 2) return 0;
    if (services.call_bool == nullptr) {
        service_hole("object_child_conditional_440ed0", "services.call_bool2");
        return 0;
    }
    return services.call_bool(services.user, 0x446F30, kObjectChild, a, b);
}

}  // namespace velora::driving
