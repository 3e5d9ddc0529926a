// What the screen handle files share: the short names of the state and the
// handle words, the state views every screen's slots build on, the latch
// rule of the screens that refuse once and then stay quiet, and each
// screen's virtual slots, which the handle dispatch calls. The handle table
// and its dispatch are in frontend_screen_handles.cpp, each screen's slots
// in the frontend_screen_handles_*.cpp file named after it. Those files
// keep their own steps in this namespace too; no other file opens it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

class FrontendTitleWidgets;

namespace screen_handles_parts {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using State = NativeEventFunction36State;
using driving::Bytes;
namespace sh = screen_handle;

// The state behind a handle call's user pointer.
State* as_state(void* p);
// The title widgets and the title owner's storage (empty without a context).
FrontendTitleWidgets* title_widgets(State& s);
Bytes title_storage(State& s);
// The UI resources every screen's slot is given: sprites, step and sound.
FrontendUiResources make_ui(State& s);

// The latch rule (frontend_screen_handles_choices.cpp).
u32 refuse_latched(State& s, u32& latch, u32 reported, u32 fallback);
bool latched_answers(u32 latch, unsigned slot);
u32 answer(unsigned slot, u32 result);

// The fixed choices, the ranking selector, the categories, the missions and
// the requests (frontend_screen_handles_choices.cpp).
u32 categories_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);
u32 missions_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);
u32 requests_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);
u32 ranking_selector_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);
u32 fixed_choice_slot(State& s, NativeFrontendScreenStore& st, std::size_t which, unsigned slot);

// The network menus and the network screens
// (frontend_screen_handles_network.cpp).
u32 network_menu_dispatch(State& s, NativeFrontendScreenStore& st, std::size_t which, unsigned slot);
u32 network_screen_slot(State& s, NativeFrontendScreenStore& st, u32 handle, unsigned slot);

// The welcome screen and the title owner (frontend_screen_handles_title.cpp).
u32 welcome_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);
u32 title_slot(State& s, NativeFrontendScreenStore& st, unsigned slot);

}  // namespace screen_handles_parts
}  // namespace velora::platform
