// The frontend event's glue: the services NativeEventFunction36State hands
// the object runtime and the native screens, each answering game routines
// by x86 address. A `void* state` is the NativeEventFunction36State; a null
// state answers 0 everywhere.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_stack.h"
#include "runtime/event_control.h"
#include "runtime/frontend_event.h"
#include "runtime/native_handles.h"
#include "runtime/object_ui.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeEventFunction36State;
struct NativeFrontendScreenStore;
class FrontendLicenseOwners;

// The frontend owner object: the 4,096-byte page of the object arena.
driving::Bytes frontend_owner_bytes(NativeEventFunction36State& state);
// The object runtime's view of the state's handle table.
driving::PcNativeHandleResolver frontend_handle_resolver(const NativeEventFunction36State& state);
// The class word (+8) of a screen handle's storage; 83 (none) for a handle
// the table does not hold or whose storage cannot hold the word.
std::uint32_t frontend_handle_class(const NativeEventFunction36State& state, std::uint32_t handle);
// The classes the network play builds: 11 to 74 where bit (class - 11) of
// 0xF84400080083C15F is set.
bool frontend_network_class(unsigned cls);
// The licence owners of the attached context's session, or null.
FrontendLicenseOwners* frontend_licence_owners(const NativeEventFunction36State& state);

// --- The event (slot 405) ---------------------------------------------------

// The object runtime's call-out for game routines that take an object.
void native_event36_owner_call(void* state, unsigned routine, driving::Bytes object, unsigned long offset);
// native_frontend_commands with no argument and with one.
unsigned native_stage12_embedded_void(void* state, unsigned routine, driving::Bytes object, unsigned long offset);
unsigned native_stage12_embedded_u32(void* state, unsigned routine, driving::Bytes object, unsigned long offset,
                                     unsigned value);

// --- The native screens and their handles -----------------------------------

// The screens' storages, made on first use.
NativeFrontendScreenStore& native_frontend_screen_store(NativeEventFunction36State& state);
// Builds the screen of factory `factory` for class `cls`; its handle or 0.
unsigned native_stage12_callback(void* state, unsigned factory, unsigned long cls);
unsigned native_stage12_factory_allocate(void* state, unsigned routine, unsigned size);
unsigned native_stage12_factory_construct(void* state, unsigned routine, unsigned handle);
// The runtime's control call of the current screen (slot 8 only).
unsigned native_state2_selector_virtual(void* state, unsigned handle, unsigned slot);
unsigned native_state2_selector_void(void* state, unsigned routine, unsigned slot);
unsigned native_commit_virtual(void* state, unsigned handle, unsigned slot, unsigned spare, bool force);
int native_network_screen_index(unsigned cls);
// Destroys every constructed screen (the close's steps 1 to 3), and clears
// the screens' storages and the handle table (the init's step 1).
void native_frontend_destroy_screens(NativeEventFunction36State& state);
void native_frontend_clear_screens(NativeEventFunction36State& state);

// --- The stack and the object-runtime services ------------------------------

FrontendStackServices native_frontend_stack(NativeEventFunction36State& state);
void native_frontend_release_441200(void* state, unsigned handle);
void native_event36_close_overlays_443ea0(NativeRuntimeContext& context);
void native_state2_owner_action(void* state, unsigned routine, driving::Bytes object, int kind, unsigned flag);
unsigned native_state2_runtime_u32(void* state, unsigned routine, unsigned handle);
unsigned native_state2_network_query(void* state, unsigned routine, unsigned value);
unsigned native_state2_ui_open(void* state, unsigned routine, driving::Bytes object, unsigned value);
unsigned native_state2_ui_resource_call(void* state, unsigned routine, const unsigned* args, unsigned long count);
unsigned native_state2_ui_finalize(void* state, unsigned routine, driving::Bytes object);
void native_state2_ui_invalid(void* state, unsigned routine);
// The UI services record (status, font, lookup, text) over the state.
driving::PcUiNotifyServices native_state2_ui_services(NativeEventFunction36State& state);
void native_state2_gate_configure(void* state);
void native_state2_gate_action(void* state, unsigned routine);
void native_state2_transition_activate(void* state);
void native_network_globals_in(NativeEventFunction36State& state);
void native_state2_queue_format(void* state, unsigned flag, unsigned target, driving::Bytes message,
                                unsigned long start, unsigned word1, unsigned word2);
float native_event_timer(void* state, unsigned routine);
unsigned native_stage12_global_call(void* state, unsigned routine, const unsigned* args, unsigned long count);
unsigned native_stage12_this_call(void* state, unsigned routine, driving::Bytes object, unsigned long offset,
                                  const unsigned* args, unsigned long count);
unsigned native_stage12_dispatch_global(void* state, unsigned routine, unsigned value);
// The event pause's setters over the frontend's pause words (x86 0x429810,
// 0x43F9D0 and 0x449040), for a pause or resume run outside the frontend.
driving::PcEventPauseServices native_frontend_pause_services(NativeEventFunction36State& state);
void native_commit_prepare(void* state, unsigned routine, driving::Bytes object, unsigned long offset);
void native_commit_global(void* state, unsigned routine, unsigned value);
// Routines code outside the native frontend calls on the owner object, UI
// resources and the text layer; 1 when served, with eax in `out`.
unsigned native_frontend_owner_call(NativeRuntimeContext& context, unsigned routine, unsigned self,
                                    const unsigned* args, unsigned long count, unsigned& out);

// --- Boards, the welcome screen's calls and the title's pause service -------

unsigned native_rankings_virtual(NativeEventFunction36State& state, unsigned slot);
unsigned native_ghosts_virtual(NativeEventFunction36State& state, unsigned slot);
unsigned native_courses_virtual(NativeEventFunction36State& state, unsigned slot);
unsigned native_rankings_list_virtual(NativeEventFunction36State& state, unsigned slot);
// false: the modes board; true: board48.
unsigned native_rankings_menu_virtual(NativeEventFunction36State& state, bool board48, unsigned slot);
unsigned native_welcome_call(void* state, unsigned routine, const unsigned* args, unsigned long count);
unsigned native_title_pause_service(void* state, unsigned routine, unsigned index, unsigned value, unsigned& out);

}  // namespace velora::platform
