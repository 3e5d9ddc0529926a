/*
 * Turns one pad read into one poll's input: the snapshot passes through the input replay, then the
 * autoplay script while it is active, and is mapped by the installed hook or by
 * default_input_state. The order matters, since each stage works on the buttons the one before it
 * left. Without a context the poll still runs, with mode 0 and no pad handed on.
 */
#include "app/input_sampling.h"

#include "app/autoplay.h"
#include "app/host_diagnostics.h"
#include "app/host_records.h"
#include "app/input_state.h"
#include "app/presenter.h"
#include "app/profile.h"
#include "input/pc_input_devices.h"
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"

namespace velora::runtime {

void input_sample(void* user, platform::NativeInputState& state) {
    GameHost& host = *static_cast<GameHost*>(user);
    platform::NativeRuntimeContext* context = host.context;
    const unsigned mode = context != nullptr ? context->mode.current : 0;

    if (context != nullptr) {
        crash_breadcrumbs().set_mode(mode);
        if (mode == 16) {
            frame_profile().frame_start(true, 16);
        } else {
            frame_profile().frame_start(platform::native_race_end_mode_active(mode), mode);
        }
    }

    PadSnapshot snapshot = host.pad_read ? host.pad_read() : PadSnapshot{};
    snapshot = input_replay().filter(snapshot);

    Autoplay& script = autoplay();
    if (!script.loaded) {
        script.load();
        if (script.no_specialised_shaders && host.presenter != nullptr) host.presenter->disable_pc_specialised_shaders();
    }
    std::uint64_t held = snapshot.held;
    std::uint64_t pressed = snapshot.pressed;
    if (script.active) {
        const unsigned frame = script.step(held, pressed);
        if (context != nullptr) {
            // The selected child, the START stage and the game flag are not
            // kept by the context yet; the trace shows them as 0.
            script.trace_frame(frame, mode, 0, context->start.start_flag, 0, 0);
        }
        if (host.presenter != nullptr) {
            // The script returns a count, so 2 for one frame cycles the diagnostic twice.
            for (unsigned i = script.diagnostic_cycles(frame); i > 0; --i) host.presenter->cycle_pc_diagnostic();
        }
    }
    // Both mappings take the snapshot, so without this copy default_input_state would map the
    // pad's own buttons instead of the script's.
    snapshot.held = held;
    snapshot.pressed = pressed;

    // Cleared first because default_input_state leaves the stick, menu and pad fields untouched
    // for a disconnected snapshot; old values would otherwise survive.
    state = platform::NativeInputState{};
    state.connected = snapshot.connected;
    state.held = held;
    state.pressed = pressed;
    if (host.perf_overlay) host.perf_overlay(held, pressed);
    state.released = snapshot.released;

    if (host.pad_to_game) {
        host.pad_to_game(held, pressed, snapshot, state);
    } else {
        default_input_state(snapshot, mode, host.pad_present, host.host_failure, state);
    }

    if (context != nullptr && state.pad_present) platform::native_pc_input_set_pad(*context, state.pad);

    host_diagnostics_poll(host, pressed);

    host.last_input = state;
    // Bits only accumulate here, so a button pressed once stays recorded on later polls.
    host.seen_input |= held | pressed;
    ++host.input_polls;

    if (host.console_input_display) host.console_input_display(state, held, pressed, snapshot.released);
}

}  // namespace velora::runtime
