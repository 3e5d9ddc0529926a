// The services the native screens' handle dispatch builds for its screens:
// the title owner's call service and pause-flag service, and the network
// menus' services. The entry points themselves are in frontend_glue.h.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/frontend_network_menus.h"
#include "frontend/frontend_title_owner.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

struct NativeEventFunction36State;

// The title owner tick's call service: routine `routine` called on the
// title owner at `offset`. True when served, with eax in `out`; a refusal
// leaves the refused routine in the state's title missing-routine word (a
// success clears it where the widgets answered).
bool native_title_call(NativeEventFunction36State& state, std::uint32_t routine, unsigned long offset,
                       std::uint32_t& out);

// The title owner's pause-flag service: sets the event-pause flag (x86
// 0x440930) through the pause setter; nothing without the event-pause word
// and the flag pointer.
void native_title_pause_flag(NativeEventFunction36State& state);

// The services the title owner's init (0x4D5D00) and tick (0x4D8C50) are
// given over the state: the init the controller init and, with the
// event-pause word and the flag pointer, the pause-flag service; the tick
// the call service above.
TitleOwnerServices native_title_init_services(NativeEventFunction36State& state);
TitleOwnerServices native_title_tick_services(NativeEventFunction36State& state);

// The network menus' services over the state, with `ui` as their UI
// resources: the network ready byte, guest reads and writes, the two name
// copies into the 16-byte name buffer 0x830C10, and the network routines.
// The name the copy service writes to the name buffer 0x830C10: the
// active licence's first 32 bytes up to the first 0, cut to 15 characters
// so that it and its terminator stay inside the 16-byte buffer.
std::string native_network_menu_name(const NativeEventFunction36State& state);

NetworkMenuServices native_network_menu_services(NativeEventFunction36State& state, FrontendUiResources& ui);

}  // namespace velora::platform
