// The screen handles of the welcome screen and the title owner: their
// virtual slots, the title controller's window answers and tick calls, the
// pause, and the services the title owner's init and tick are given.
#include <cstdint>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_screen_handles.h"
#include "frontend/frontend_screen_handles_parts.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_window.h"
#include "input/pc_input_config.h"
#include "network/pc_network_services.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {
using namespace screen_handles_parts;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace screen_handles_parts {

// Offsets in the frontend owner object.
constexpr std::size_t kOwnerPhase = 536;
// Read as a float, and passed to both the controller's motion answer and the widgets' frame.
constexpr std::size_t kOwnerStep = 3488;

// The title controller block inside the title owner.
constexpr unsigned long kTitleController = 2492;
// The title storage must hold at least 2492 + 5076 = 7568 bytes before title_tick_call takes a
// view of this block.
constexpr std::size_t kTitleControllerSize = 5076;

// Network guest words.
constexpr u32 kNetworkSession = 0x7D68AC;

// --- The welcome screen, the gate and the title owner -----------------------

u32 welcome_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    // The view lies over the store's own bytes, so what one slot writes there is what the next
    // slot finds.
    Bytes view(st.welcome.data(), st.welcome.size());
    FrontendWelcomeServices services{&s, &native_welcome_call, 0};
    switch (slot) {
    case 8: {
        // A menu sound that could not be played holds the welcome screen
        // until the word is cleared.
        if (s.event.missing == 0x4249F0) return 0;
        // Counted after the hold above, so held calls don't add to it.
        ++st.counters.welcome_controls;
        u32 result = 0;
        if (frontend_welcome_control_4c5210(view, services, result)) return result;
        // A routine that the services named is more exact than the slot's own, so the slot's
        // routine is only the fallback. Either way the word ends up non-zero only as a refusal,
        // and the slot answers 0.
        s.event.missing = services.missing != 0 ? services.missing : welcome_routine::kControl;
        return 0;
    }
    case 4:
        ++st.counters.welcome_inits;
        s.welcome.profiles_reloaded = 0;
        if (frontend_welcome_init_4c5180(view, services)) return 1;
        s.event.missing = services.missing != 0 ? services.missing : welcome_routine::kInit;
        return 0;
    case 16:
        if (!frontend_welcome_suspend_4c5350(view, services))
            s.event.missing = services.missing != 0 ? services.missing : welcome_routine::kSuspend;
        return 0;
    default: return 0;
    }
}

// Serves the routines title_controller_tick_48d420 asks for, picked by address. False means not
// served: some cases name the routine in title_missing, and the motion case leaves that to
// title_tick_call's fallback. `out` is zeroed first, so an answer that sets nothing reads as 0.
bool title_window_answer(void* user, u32 routine, Bytes view, u32 offset, std::int32_t argument, u32& out) {
    State& s = *as_state(user);
    auto& st = native_frontend_screen_store(s);
    out = 0;
    switch (routine) {
    case 0x47F110: out = driving::runtime_current_player_47f110(); return true;
    case 0x48CC00: {
        ++st.counters.title_motions;
        if (!view.fits(0, frontend_window::kSize)) return false;
        return title_controller_motion_48cc00(view.sub(0, frontend_window::kSize), frontend_owner_bytes(s).f32(kOwnerStep));
    }
    case 0x48F5F0: {
        // The input record is the 52 bytes at `offset` in the controller's view, and a record that
        // would run past the end is refused before its pointer is formed.
        if (!view.fits(offset, 52)) return false;
        FrontendUiResources ui = make_ui(s);
        FrontendUiFeedback feedback{&ui, frontend_owner_bytes(s)};
        const bool ok = frontend_input_action_48f5f0(view.data + offset, 52, s.event.input, argument,
                                                     s.screens.input_word, &feedback, &frontend_ui_input_feedback, out);
        if (!ok) {
            // An error from the UI resources, raised while giving feedback, takes precedence over
            // the input routine itself. Both words get the same value, since the event state and
            // the title services each read their own.
            const u32 refused = ui.error != 0 ? ui.error : routine;
            s.event.missing = refused;
            s.screens.title_missing = refused;
        }
        return ok;
    }
    default: s.screens.title_missing = routine; return false;
    }
}

bool title_tick_call(State& s, u32 routine, unsigned long offset, u32& out);

// Slot 4 runs the init and answers 1 on success. Slot 8 runs one control and answers the tick's
// result. Other slots, an empty title storage and refusals answer 0, so a 0 from slot 8 alone
// doesn't tell a refusal from a tick that yielded 0; event.missing names the refusal.
u32 title_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    Bytes title = title_storage(s);
    if (title.size == 0) return 0;
    FrontendTitleWidgets* widgets = title_widgets(s);
    Bytes owner = frontend_owner_bytes(s);
    if (slot == 4) {
        // The widgets are cleared before the owner is built again; if they refuse, the init
        // doesn't run and isn't counted.
        if (widgets != nullptr && !widgets->clear()) return 0;
        TitleOwnerServices services = native_title_init_services(s);
        if (!title_owner_init_4d5d00(title, owner.u32(kOwnerPhase), s.event.variant_copy,
                                     Bytes(st.title.owner.data(), st.title.owner.size()), services)) {
            s.event.missing = services.missing != 0 ? services.missing : title_owner_routine::kInit;
            return 0;
        }
        ++st.counters.title_inits;
        return 1;
    }
    if (slot != 8) return 0;
    ++st.counters.title_controls;
    if (widgets != nullptr) {
        // These copies are taken before the frame and the tick because title_tick_call decides by
        // them, not by the owner's bytes.
        st.title.phase = owner.u32(kOwnerPhase);
        st.title.variant = s.event.variant_copy;
        if (st.title.variant == 4) {
            const u32 session = native_network_u32(kNetworkSession);
            if (session != 0) {
                // The word is two reads away: session + 92 holds a guest address, and the word is
                // 8 bytes past it. With a session but a zero inner address the word is 0, while
                // session_present is still 1.
                const u32 inner = native_network_u32(session + 92);
                st.title.session_word = inner != 0 ? native_network_u32(inner + 8) : 0;
                st.title.session_present = 1;
            } else {
                st.title.session_word = 0;
                st.title.session_present = 0;
            }
        }
        // Set for every variant; in phase 3 of variant 4, title_tick_call refuses the widget calls
        // until it is set.
        st.title.session_read = 1;
        widgets->frame(Bytes(st.title.menu.data(), st.title.menu.size()),
                       Bytes(st.title.owner.data(), st.title.owner.size()), owner.f32(kOwnerStep), 0.0f,
                       s.event.title_frame, s.frame_seconds);
        if (s.context != nullptr && s.context->words.input_config == 1)
            widgets->configuration(s.context, &native_pc_input_config_runner);
    }
    TitleOwnerServices services = native_title_tick_services(s);
    u32 result = 0;
    if (!title_owner_tick_4d8c50(title, services, result)) {
        s.event.missing = services.missing != 0 ? services.missing : title_owner_routine::kTick;
        return 0;
    }
    return result;
}

// Answers the title tick's calls in a fixed order: 0x55A930 from the context, then everything else
// through the widgets if there are any. Without widgets only the controller tick at
// kTitleController is served, on the title storage itself.
bool title_tick_call(State& s, u32 routine, unsigned long offset, u32& out) {
    auto& st = native_frontend_screen_store(s);
    out = 0;
    if (routine == 0x55A930) {
        if (s.context == nullptr) return true;
        // Only a zero word is served. A non-zero one is left in `out` but refused, with 0x46C270
        // named in place of the routine that was called.
        out = s.context->words.word_55a930;
        if (out != 0) {
            s.screens.title_missing = 0x46C270;
            return false;
        }
        return true;
    }
    if (FrontendTitleWidgets* widgets = title_widgets(s)) {
        if (st.title.phase == 3 && st.title.variant == 4 && st.title.session_read == 0) {
            s.screens.title_missing = title_owner_routine::kMenuRecords;
            return false;
        }
        // Counted before the call, so refused ticks count too.
        if (routine == 0x48D420) ++st.counters.title_controller_ticks;
        if (!widgets->invoke(routine, offset, out)) {
            s.screens.title_missing = widgets->failing_routine() != 0 ? widgets->failing_routine() : routine;
            return false;
        }
        // The records are rebuilt only after a successful call, from the menu globals as they
        // stand then.
        if (routine == title_owner_routine::kMenuRecords)
            st.title.records = title_menu_records(TitleMenuGlobals{Bytes(st.title.menu.data(), st.title.menu.size())});
        s.screens.title_missing = 0;
        return true;
    }
    if (routine == 0x48D420 && offset == kTitleController) {
        Bytes title = title_storage(s);
        if (!title.fits(kTitleController, kTitleControllerSize)) {
            s.screens.title_missing = routine;
            return false;
        }
        ++st.counters.title_controller_ticks;
        FrontendWindowServices services{&s, &title_window_answer, frontend_owner_bytes(s).u32(kOwnerPhase)};
        if (!title_controller_tick_48d420(title.sub(kTitleController, kTitleControllerSize), services, out)) {
            // A word already set, such as the input routine named by title_window_answer, is kept;
            // the controller's own address only fills a zero.
            if (s.screens.title_missing == 0) s.screens.title_missing = routine;
            return false;
        }
        return true;
    }
    s.screens.title_missing = routine;
    return false;
}

}  // namespace screen_handles_parts

// --- The services the dispatch builds -------------------------------------

bool native_title_call(NativeEventFunction36State& state, std::uint32_t routine, unsigned long offset,
                       std::uint32_t& out) {
    using namespace VLR_UNITY_ID;
    return title_tick_call(state, routine, offset, out);
}

void native_title_pause_flag(NativeEventFunction36State& state) {
    using namespace VLR_UNITY_ID;
    // Both pointers are needed; without either the call does nothing and isn't counted.
    if (state.event.event_pause == nullptr || state.event.pause_flag == nullptr) return;
    driving::set_ev_pause_flag_440930(*state.event.event_pause, native_frontend_pause_services(state));
    ++native_frontend_screen_store(state).counters.pause_flags;
}

TitleOwnerServices native_title_init_services(NativeEventFunction36State& state) {
    using namespace VLR_UNITY_ID;
    TitleOwnerServices services;
    services.user = &state;
    // The callbacks capture nothing and reach the state through `user`, so the state must outlive
    // the services.
    services.controller_init = [](void* user) {
        const Bytes title = title_storage(*as_state(user));
        if (title.size != 0) title_controller_init_48c5b0(title.sub(title_owner::kWindow, frontend_window::kSize));
    };
    // Installed only when the event state can take the flag; otherwise the field keeps its
    // default.
    if (state.event.event_pause != nullptr && state.event.pause_flag != nullptr)
        services.pause_flag = [](void* user) { native_title_pause_flag(*as_state(user)); };
    return services;
}

TitleOwnerServices native_title_tick_services(NativeEventFunction36State& state) {
    using namespace VLR_UNITY_ID;
    TitleOwnerServices services;
    services.user = &state;
    // Every call of the tick goes to title_tick_call, which names its refusals in title_missing;
    // title_slot puts its own in event.missing.
    services.call = [](void* user, u32 routine, unsigned long offset, u32& out) {
        return title_tick_call(*as_state(user), routine, offset, out);
    };
    return services;
}

}  // namespace velora::platform
