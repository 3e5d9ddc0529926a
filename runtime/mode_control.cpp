/*
 * Moves the runtime between game modes, one pass at a time. A pass enters the mode a pending
 * request names, runs the current mode's control and, when a request is pending after that, runs
 * its leave; the next pass then enters the new mode. Each phase looks up its routine address in
 * the context's mode table, does the native work tied to that address and hands the routine to the
 * host's invoke service. Controls and callers communicate through the requested mode and its
 * pending flag in the context.
 */
#include "runtime/mode_control.h"

#include "runtime/car_events.h"
#include "runtime/course_loading.h"
#include "runtime/frontend_event.h"
#include "runtime/game_mode.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_runtime.h"
#include "runtime/service_hole.h"
#include "runtime/start_mode.h"

namespace velora::platform {
namespace {

constexpr float kObjectStateStep = 0.016611295f;

driving::Bytes object_arena(NativeRuntimeContext& c) {
    return driving::Bytes(c.frontend.object_arena.data(), c.frontend.object_arena.size());
}

u32 teardown_reset_runtime(void* user, u32 routine, driving::Bytes owner, unsigned long offset) {
    return native_frontend_commands(*static_cast<NativeEventFunction36State*>(user), routine, owner, offset, nullptr,
                                    0);
}

// The teardown passes slot before handle while the stage 12 call takes handle before slot, so this
// adapter swaps them and drops the fourth word.
u32 teardown_handle_virtual(void* user, u32 slot, u32 handle, u32) {
    return native_stage12_handle_virtual(user, handle, slot);
}

void teardown_release_sprite(void* frontend, u32 routine, u32 handle) {
    native_state2_ui_release(frontend, routine, handle);
}

void title_enter(NativeRuntimeContext& c) {
    const NativeModuleEntries& e = native_module_entries();
    // The character load runs only while its count is 0, so coming back to the title does not
    // repeat a counted load.
    if (c.race.robots.chr_load_count == 0 && native_module_entry(e.rob_chr_load_488b80, "native_rob_chr_load_488b80"))
        e.rob_chr_load_488b80(c);
    if (native_module_entry(e.race_end_miles_init, "native_race_end_miles_init")) e.race_end_miles_init(c);
    native_game_load_course(c.game_mode, 1, 0);
    driving::event_setup_440110(c.events, 406, 81, c.event_descriptors, c.routine_descriptors);
    ++c.mode.mode32_enters;
    // Set before the ready test: without an object runtime the flag stays 1, recording that the
    // reset has not run.
    c.mode.object_state_pending = 1;
    if (c.object_runtime_ready) {
        driving::PcObjectResetServices timer{};
        driving::object_state_reset_442c20(object_arena(c), c.frontend.arena_reset_byte, kObjectStateStep, timer);
        ++c.mode.object_state_resets;
        c.mode.object_state_pending = 0;
    }
    c.start.start_flag = 1;
    c.start.start_word = 0;
}

void title_control(NativeRuntimeContext& c) {
    if (c.object_runtime_ready) native_car_loader_tick_48bfe0(c);
    ++c.mode.mode32_passes;
    // All ones means no token, so a pass that returns early does not keep the previous pass's
    // token.
    c.mode.last_token = 0xFFFFFFFF;
    if (!c.object_runtime_ready) return;
    const u32 token = driving::object_take_token_440dc0(object_arena(c));
    c.mode.last_token = token;
    // The range test also drops the all-ones value. A token taken while a request is already
    // pending is consumed without effect, so the earlier request stands.
    if (token < kGameModeCount && c.mode.request_pending == 0) {
        c.mode.requested = token;
        c.mode.request_pending = 1;
        if (token == 16) ++c.mode.mode16_requests;
    }
}

void title_leave(NativeRuntimeContext& c) {
    driving::event_close_4401d0(c.events, 406);
    ++c.mode.mode32_leaves;
    // The title is no longer up; its loader sets the word again when it has
    // built the screens of the next title.
    c.session.ready = 0;
    if (!c.object_runtime_ready) return;
    driving::PcObjectRuntimeTeardownServices services{};
    services.user = &c.frontend;
    // These callbacks cast their user pointer back to the frontend state, so both user fields must
    // point at it.
    services.reset_runtime = teardown_reset_runtime;
    services.handle_virtual = teardown_handle_virtual;
    services.global_call = native_mode32_pair_counter;
    // The header's and status line's sprites go back to the frontend's table.
    services.second_user = &c.frontend;
    services.handle_void = teardown_release_sprite;
    driving::object_runtime_teardown_443c30(object_arena(c), services);
    ++c.mode.teardowns;
}

// The last request wins here. With kind 4, a token of 19 taken first is replaced by 22 if the game
// mode control then finds race-over state 4.
void menu_race_control(NativeRuntimeContext& c) {
    if (c.object_runtime_ready) {
        const u32 token = driving::object_take_token_440dc0(object_arena(c));
        if (token < kGameModeCount) {
            c.mode.requested = token;
            c.mode.request_pending = 1;
        }
    }
    if (c.game_mode.kind == 4) native_game_mode_control(c);
    ++c.mode.mode18_passes;
}

// The native work of one phase; false only when the race start's enter fails.
bool native_work(NativeRuntimeContext& c, u32 mode, u32 routine, NativeModePhase phase,
                 const NativeModeServices& services) {
    using P = NativeModePhase;
    // Mode, phase and routine address must all match. A table entry with another address gets no
    // native work here but still reaches the invoke service.
    switch (mode) {
        case 13:
            if (phase == P::enter && routine == 0x49DB20) return native_start_mode_enter(c);
            if (phase == P::control && routine == 0x49DD40) native_start_mode_control(c, services);
            if (phase == P::leave && routine == 0x499D80) native_start_mode_leave(c);
            break;
        case 16:
            if (phase == P::enter && routine == 0x499D90) native_game_mode_init(c);
            if (phase == P::control && routine == 0x49C840) native_game_mode_control(c);
            if (phase == P::leave && routine == 0x499E50) {
                ++c.game_mode.leave_count;
                // At 0 the game mode control returns at once, also when mode 18 calls it;
                // native_game_mode_init sets the word to 1 again.
                c.game_mode.running = 0;
            }
            break;
        case 18:
            if (phase == P::control && routine == 0x49C980) menu_race_control(c);
            if (phase == P::leave && routine == 0x49A050) c.game_mode.token_taken = 0;
            break;
        case 32:
            if (phase == P::enter && routine == 0x49E380) title_enter(c);
            if (phase == P::control && routine == 0x49E3E0) title_control(c);
            if (phase == P::leave && routine == 0x49E410) title_leave(c);
            break;
        default: break;
    }
    return true;
}

bool run_phase(NativeRuntimeContext& c, u32 mode, NativeModePhase phase, const NativeModeServices& services) {
    if (mode >= kGameModeCount) return false;
    const NativeModeRecord& record = c.mode_table[mode];
    const u32 routine = phase == NativeModePhase::enter     ? record.enter
                        : phase == NativeModePhase::control ? record.control
                                                            : record.leave;
    // An empty table entry fails the phase before anything is counted or recorded, and that ends
    // the caller's pass.
    if (routine == 0) return false;
    c.mode.last_routine = routine;
    c.mode.last_mode = mode;
    const NativeModuleEntries& e = native_module_entries();
    // These hooks run ahead of the native work, so they see the context as it was before the phase
    // changed it.
    if (native_module_entry(e.race_sound_mode_token, "native_race_sound_mode_token")) e.race_sound_mode_token(c, routine);
    if (native_module_entry(e.race_end_mode_active, "native_race_end_mode_active") && e.race_end_mode_active(mode) &&
        native_module_entry(e.race_end_mode, "native_race_end_mode"))
        e.race_end_mode(c, mode, routine, phase);
    switch (phase) {
        case NativeModePhase::enter: ++c.mode.enters; break;
        case NativeModePhase::control: ++c.mode.controls; break;
        case NativeModePhase::leave: ++c.mode.leaves; break;
    }
    // On failure the phase is already counted, but the host's invoke is not called.
    if (!native_work(c, mode, routine, phase, services)) return false;
    if (services.invoke != nullptr)
        services.invoke(services.user, routine, mode, phase);
    else
        driving::service_hole("native_runtime_mode_control", "services.invoke");
    return true;
}

}  // namespace

// A later valid request replaces an earlier pending one; a refused mode leaves the earlier one
// untouched.
bool native_runtime_request_mode(NativeRuntimeContext& context, std::uint32_t mode) {
    if (mode >= kGameModeCount) return false;
    context.mode.requested = mode;
    context.mode.request_pending = 1;
    return true;
}

// For example, token 16 in mode 32's control makes this pass end with mode 32's leave; the next
// pass sets previous to 32 and current to 16, then runs mode 16's enter and control.
bool native_runtime_mode_control(NativeRuntimeContext& context, const NativeModeServices& services) {
    NativeModeState& m = context.mode;
    ++m.passes;
    m.pass_argument = m.argument;
    if (m.request_pending != 0) {
        const u32 next = m.requested;
        if (next >= kGameModeCount) return false;
        // Must be set before the enter runs: native_game_mode_init reads it to tell a return from
        // pause mode 15 from a fresh race.
        m.previous = m.current;
        m.current = next;
        // Cleared before the enter, so a request the enter itself makes survives and triggers the
        // leave at the end of this pass.
        m.request_pending = 0;
        // A failed enter is not retried: the mode is already current and the request gone, so the
        // next pass goes straight to its control.
        if (!run_phase(context, next, NativeModePhase::enter, services)) return false;
    }
    if (!run_phase(context, m.current, NativeModePhase::control, services)) return false;
    if (m.request_pending != 0) {
        if (!run_phase(context, m.current, NativeModePhase::leave, services)) return false;
    }
    return true;
}

std::uint32_t native_mode32_pair_counter(void* frontend_state, std::uint32_t, std::uint32_t a, std::uint32_t b) {
    auto* state = static_cast<NativeEventFunction36State*>(frontend_state);
    // The key packs both words: a = 5 and b = 2 count under 0x02000005. Pairs stay distinct only
    // while a is below 0x1000000 and b below 256.
    ++state->pair_counts[a | (b << 24)];
    return 0;
}

}  // namespace velora::platform
