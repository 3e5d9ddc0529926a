// The game's task scheduler: 410 event slots, each naming up to five game
// routines by x86 address, run once per game tick by the event control
// (0x43FAB0), plus the small routines around it (0x440110 to 0x440ED0) that
// open, close, suspend, pause and query slots, allocate an event's work
// memory, and keep the allocator and byte-state stacks. Routines are never
// run here: each is handed by address to a routine service, which decides
// whether a native module or a translation answers it.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kEventSlotCount = 410;
inline constexpr u32 kRoutineDescriptorCount = 128;

// Slot flag bits.
inline constexpr u8 kEventOpenPending = 0x01;
inline constexpr u8 kEventRunning = 0x02;
inline constexpr u8 kEventClosePending = 0x04;
inline constexpr u8 kEventPaused = 0x08;
inline constexpr u8 kEventSuspended = 0x10;

struct PcEventSlot {
    u8 flags = 0;
    u32 event_id = 0;       // descriptor word 0; the allocator's key
    u32 slot_number = 0;    // the slot's own index
    u32 argument = 0;       // passed to every routine; the work address once allocated
    u32 display_scene = 0;  // descriptor word 5
    u32 init = 0;
    u32 control = 0;
    u32 display = 0;
    u32 shadow = 0;
    u32 destructor = 0;
    u32 work_end = 0;       // work address + size while the event owns work
    u32 pausable = 0;       // descriptor word 2
    u32 resident = 0;       // descriptor word 3: opened at initialisation, kept by close-all
    u32 routine_index = 0;  // descriptor word 4
};

struct PcEventControlState {
    std::array<PcEventSlot, kEventSlotCount> slots{};
    u32 current = 0xFFFFFFFF;  // slot being run; 409 after a complete pass
    u32 pause_depth = 0;
};

// Six words in the order of the game's event table.
struct PcEventDescriptor {
    u32 event_id = 0;
    u32 argument = 0;
    u32 pausable = 0;
    u32 resident = 0;
    u32 routine_index = 0;
    u32 display_scene = 0;
};

struct PcRoutineDescriptor {
    u32 init = 0;
    u32 control = 0;
    u32 display = 0;
    u32 shadow = 0;
    u32 destructor = 0;
};

using PcEventDescriptors = std::array<PcEventDescriptor, kEventSlotCount>;
using PcRoutineDescriptors = std::array<PcRoutineDescriptor, kRoutineDescriptorCount>;

struct PcEventWorkHandle {
    u32 work_end = 0;
    u32 address = 0;
    u32 kind = 0;
    u8 valid = 0;
};

struct PcAllocatorStateStacks {
    u32 a[5] = {};
    u32 count_a = 0;
    u32 b[5] = {};
    u32 count_b = 0;
};

// Services records: user data first; a null function is a missing service.
struct PcEventServices {
    void* user = nullptr;
    void (*call)(void* user, u32 routine, u32 argument, u32 slot) = nullptr;
    void (*setup)(void* user, PcEventControlState& state, u32 slot, u32 routine_index) = nullptr;
};

struct PcEventPauseServices {
    void* user = nullptr;
    void (*call)(void* user, u32 x86, u32 value) = nullptr;
};

struct PcEventWorkServices {
    void* user = nullptr;
    void (*call)(void* user, u32 x86, u32 value) = nullptr;
    u32 (*allocate)(void* user, u32 bytes) = nullptr;  // guest address, 0 when full
    void (*release)(void* user, u32 address) = nullptr;
};

struct PcObjectChildServices {
    void* user = nullptr;
    void (*call_void)(void* user, u32 x86, u32 child_offset) = nullptr;
    u32 (*call_bool)(void* user, u32 x86, u32 child_offset, u32 a, u32 b) = nullptr;
};

// Guest object fields touched here (offsets into the object's bytes).
inline constexpr u32 kObjectKind = 0x218;
inline constexpr u32 kObjectToken = 0x21C;
inline constexpr u32 kObjectByteDepth = 0x220;
inline constexpr u32 kObjectByteStackOne = 0x221;
inline constexpr u32 kObjectByteStackTwo = 0x241;
inline constexpr u32 kObjectChild = 0x51C;

void event_control_43fab0(PcEventControlState& state, PcEventServices const& services);
void init_event_control_440bf0(PcEventControlState& state, PcEventDescriptors const& descriptors,
                               PcRoutineDescriptors const& routines);
void event_setup_440110(PcEventControlState& state, u32 slot, u32 routine_index, PcEventDescriptors const& descriptors,
                        PcRoutineDescriptors const& routines);
void event_open_static_440180(PcEventControlState& state, u32 slot, u32 routine_index,
                              PcEventDescriptors const& descriptors, PcRoutineDescriptors const& routines,
                              PcEventServices const& services);
void event_open_440180(PcEventControlState& state, u32 slot, u32 routine_index, PcEventServices const& services);
void event_close_4401d0(PcEventControlState& state, u32 slot);
void event_close_immediate_440200(PcEventControlState& state, u32 slot, PcEventServices const& services);
void event_close_all_440240(PcEventControlState& state);
void event_close_serial_440330(PcEventControlState& state, u32 first, u32 count);
u32 check_event_destructing_440370(PcEventControlState const& state, u32 slot);
void event_suspend_440a10(PcEventControlState& state, u32 first, u32 count);
void event_resume_440a30(PcEventControlState& state, u32 first, u32 count);
u32 check_event_suspend_440a50(PcEventControlState const& state, u32 slot);
void set_ev_pause_flag_440930(PcEventControlState& state, PcEventPauseServices const& services);
void clr_ev_pause_flag_4409c0(PcEventControlState& state, PcEventPauseServices const& services);
u32 get_event_id_440b30(std::array<u32, kEventSlotCount> const& ids, u32 id);
u32 get_now_event_id_440b80(PcEventControlState const& state);
void change_now_event_ctrl_func_440b90(PcEventControlState& state, u32 routine);
void change_now_event_shadow_func_440ba0(PcEventControlState& state, u32 routine);
void change_ctrl_func_440bb0(PcEventControlState& state, u32 slot, u32 routine);
void change_disp_scene_440bd0(PcEventControlState& state, u32 slot, u32 scene);
u32 malloc_now_event_work_440a60(PcEventControlState& state, PcEventWorkHandle& handle, u32 bytes, u32 kind,
                                 PcEventWorkServices const& services);
void free_event_work_handle_440cd0(PcEventControlState& state, PcEventWorkHandle& handle,
                                   PcEventWorkServices const& services);
void free_now_event_work_440b20(PcEventControlState& state, PcEventWorkHandle& handle,
                                PcEventWorkServices const& services);

void push_alloc_state_a_440d10(PcAllocatorStateStacks& stacks, u32 value);
u32 pop_alloc_state_a_440d30(PcAllocatorStateStacks& stacks);
void push_alloc_state_b_440d50(PcAllocatorStateStacks& stacks, u32 value);
u32 pop_alloc_state_b_440d70(PcAllocatorStateStacks& stacks);

void hmm_handle_move_440cc0(u32& target, u32 value);
void masked_service_440ca0(u32 bit, void* user, void (*function)(void* user, u32 mask, u32 zero, u32 last_slot));

u32 object_take_token_440dc0(Bytes object);
void object_set_token_440de0(Bytes object, u32 value);
void object_set_field4_440df0(Bytes object, u32 value);
void object_set_field8_440e00(Bytes object, u32 value);
void object_push_byte_state_440e10(Bytes object, PcObjectChildServices const& services);
void object_pop_byte_state_440e60(Bytes object, PcObjectChildServices const& services);
void object_child_call_a_440ea0(Bytes object, PcObjectChildServices const& services);
void object_child_call_b_440eb0(Bytes object, PcObjectChildServices const& services);
void object_child_call_c_440ec0(Bytes object, PcObjectChildServices const& services);
u32 object_child_conditional_440ed0(Bytes object, u32 a, u32 b, PcObjectChildServices const& services);

}  // namespace velora::driving
