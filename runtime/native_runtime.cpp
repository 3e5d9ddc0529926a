/*
 * Drives the program from startup through the frame loop to cleanup by issuing the game's routine
 * addresses, in a fixed order, to callbacks in services records. The driving half knows only those
 * records and its state structs; the platform half fills them with bridges that do native work for
 * some addresses and forward to the host. Startup reaches the frame loop through the bridge's
 * main-loop address, so platform init and bootstrap are done before loop setup. Setup results are
 * copied for cleanup before the first frame, and the context carries state between frames.
 */
#include "runtime/native_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "runtime/display_rate.h"
#include "runtime/frontend_event.h"
#include "runtime/mode_control.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

// Calls through a services record whose call may be missing; each record
// reports its own hole text.
template <typename Services>
u32 call3(const Services& s, const char* hole, u32 x86, u32 a = 0, u32 b = 0, u32 c = 0) {
    // A missing call answers 0, and callers act on it as a real answer: startup, for one, takes 0
    // from 0x417740 as a failed platform init.
    if (s.call == nullptr) {
        service_hole(hole, "services.call");
        return 0;
    }
    return s.call(s.user, x86, a, b, c);
}

// Same contract as call3, but with a word list of any length. The words live only until the call
// returns, so the callee must copy what it wants to keep.
template <typename Services>
u32 call_words(const Services& s, const char* hole, u32 x86, std::initializer_list<u32> words) {
    if (s.call == nullptr) {
        service_hole(hole, "services.call");
        return 0;
    }
    return s.call(s.user, x86, words.begin(), words.size());
}

constexpr const char* kStartupHole = "pc_common_control:6022";
constexpr const char* kPlatformInitHole = "runtime_platform_init_417740";
constexpr const char* kBootstrapHole = "bootstrap_call_417810";
constexpr const char* kLoopSetupHole = "runtime_loop_setup_417a20";
constexpr const char* kFrameStepHole = "runtime_frame_step_417c7b";
constexpr const char* kCleanupHole = "runtime_loop_cleanup_417970";

void cleanup_call(const PcRuntimeLoopCleanupServices417970& s, u32 x86, u32 a, u32 b) {
    if (s.call == nullptr) {
        service_hole(kCleanupHole, "services.call");
        return;
    }
    s.call(s.user, x86, a, b);
}

}  // namespace

u32 runtime_startup_owner_4176e0(PcEventControlState& events, const PcEventDescriptors& descriptors,
                                 const PcRoutineDescriptors& routines, u32& first_handle, u32& second_handle,
                                 const PcStartupOwnerServices4176e0& services) {
    u32 ok = 0;
    // The native init needs both its state and its services; with either one absent the whole
    // routine goes to the host as a single call.
    if (services.platform_init_state != nullptr && services.platform_init_services != nullptr)
        ok = runtime_platform_init_417740(*services.platform_init_state, first_handle,
                                          *services.platform_init_services);
    else
        ok = call3(services, kStartupHole, 0x417740);
    // A failed init skips bootstrap and the main loop, but the closing calls below still run, and
    // the result is 0 in both cases.
    if (ok != 0) {
        // Bootstrap gets the same user and call as startup, so a bridge installed there also sees
        // every bootstrap address.
        runtime_bootstrap_417810(events, descriptors, routines,
                                 PcBootstrapServices417810{services.user, services.call, first_handle});
        call3(services, kStartupHole, 0x417B20);  // the main loop: returns when the game stops
        call3(services, kStartupHole, 0x417E30);
    }
    call3(services, kStartupHole, 0x49A650);
    call3(services, kStartupHole, 0x40E3B0);
    call3(services, kStartupHole, 0x403FB0);
    // Each handle is released only when set and then zeroed in the caller's variable, so it is not
    // released twice.
    if (first_handle != 0) {
        call3(services, kStartupHole, 0x417713, first_handle);
        first_handle = 0;
    }
    if (second_handle != 0) {
        call3(services, kStartupHole, 0x41772C, second_handle);
        second_handle = 0;
    }
    return 0;
}

u32 runtime_platform_init_417740(PcPlatformInitState417740& state, u32 handle,
                                 const PcPlatformInitServices417740& services) {
    // Cleared before the service check, so this field is reset even when the init then fails for
    // lack of a call.
    state.first_zeroed = 0;
    if (services.call == nullptr) {
        service_hole(kPlatformInitHole, "services.call");
        return 0;
    }
    auto call = [&](u32 x86, u32 a = 0, u32 b = 0, u32 c = 0) { return services.call(services.user, x86, a, b, c); };
    call(0x49A650);
    // The one answer that can stop the init. On 0 the later fields (second_zeroed, words,
    // handle_result) keep their old values.
    if (call(0x40E470, state.instance) == 0) return 0;
    call(0x409BB0);
    call(0x417779, handle, 9, 0x89F680);
    state.second_zeroed = 0;
    call(0x4231E0, 2, 1, 32);
    call(0x42ED00);
    call(0x403DE0);
    state.words.fill(0);
    for (u32 x86 : {0x4535F0u, 0x49A650u, 0x453440u, 0x45ACB0u}) call(x86);
    call(0x4493D0, state.second);
    call(0x465DF0);
    call(0x427DB0);
    // The answer is kept in the state and also handed to the next call, so these two cannot change
    // places.
    state.handle_result = call(0x4177E6, 0x424090);
    call(0x4177F3, state.handle_result);
    return 1;
}

u32 runtime_bootstrap_417810(PcEventControlState& events, const PcEventDescriptors& descriptors,
                             const PcRoutineDescriptors& routines, const PcBootstrapServices417810& services) {
    auto call = [&](u32 x86, u32 a = 0, u32 b = 0, u32 c = 0) { return call3(services, kBootstrapHole, x86, a, b, c); };
    for (u32 x86 : {0x4487D0u, 0x429B60u, 0x413B30u, 0x43F880u}) call(x86);
    // Event control is set up natively between two groups of calls, and it runs even when
    // services.call is missing.
    init_event_control_440bf0(events, descriptors, routines);
    for (u32 x86 : {0x448CE0u, 0x44F7D0u, 0x49A650u}) call(x86);
    call(0x41784F, services.instance, 0x623830, 0x95AF9C);
    call(0x414CE0);
    call(0x41786C, services.instance, 0x623E38, 0x955A40);
    for (u32 x86 : {0x49A650u, 0x45AE10u, 0x44A630u, 0x416A40u}) call(x86);
    return call(0x448730);
}

u32 runtime_loop_setup_417a20(PcRuntimeLoopSetupState417a20& state, const PcRuntimeLoopSetupServices417a20& services) {
    const u32 h = state.instance;
    auto call = [&](u32 x86, std::initializer_list<u32> words) { return call_words(services, kLoopSetupHole, x86, words); };
    call(0x4041E0, {});
    call(0x417A36, {h, 0, 0x625668, 1});
    call(0x417A4D, {h, 1, 0x625658, 1});
    // Both window results and third_result below are kept because the frame loop copies them into
    // the cleanup handles.
    state.first_window = call(0x417A6F, {h, 0x80, 1, 1, 0x15, 0, 0x8A89F4, 0});
    state.second_window = call(0x417A93, {h, 0x80, 0x80, 0x4B, 0, 0, 0, 0x8A8A00, 0});
    // Either of the two low option bits enables these calls, except in modes 10 and 32. Options 2
    // in mode 5 makes both calls; options 4 makes neither, since 4 & 3 is 0.
    if ((state.options & 3) != 0 && state.mode != 10 && state.mode != 32) {
        call(0x46BB90, {});
        call(0x477ED0, {});
    }
    call(0x414C00, {});
    call(0x4227C0, {});
    call(0x417ACA, {state.handle_a, 0x34});
    if (state.handle_b != 0) call(0x417AD9, {state.handle_b, 0x24});
    state.third_result = call(0x417AEB, {h, 9, 0x89F680});
    state.zeroed = 0;
    state.ready = 1;
    return call(0x42FD90, {});
}

// Turns elapsed clock counts into whole ticks at the given rate and carries the rest. At frequency
// 1,000,000 and rate 60, an advance of 40,000 counts gives 2 ticks (2,400,000 / 1,000,000) and
// leaves 40,000 - 33,333 = 6,667 counts for the next frame. An advance of 10,000 gives 0 ticks and
// keeps all 10,000.
u32 runtime_frame_ticks_417890(PcRuntimeTimingState417890& state, u32 rate,
                               const PcRuntimeTimingServices417890& services) {
    // Without a query the frequency and current reading already in the state are used, so the
    // caller must have set them.
    if (services.query != nullptr) {
        state.frequency = static_cast<std::int64_t>(services.query(services.user, 0x596104));
        state.current = static_cast<std::int64_t>(services.query(services.user, 0x5960FC));
    }
    // Thrown before previous and remainder change, though a query has by then already replaced
    // frequency and current.
    if (rate == 0 || state.frequency == 0) throw std::invalid_argument("runtime_frame_ticks_417890 zero divisor");
    // 128-bit intermediates: a clock far from its last reading must not
    // overflow the products.
    const __int128 d = static_cast<__int128>(state.current) - state.previous + state.remainder;
    state.scale = 1.0f;
    const __int128 ticks = d * rate / state.frequency;
    state.remainder = static_cast<std::int64_t>(d - ticks * state.frequency / rate);
    state.previous = state.current;
    // With clock_ticks at 0 the clock does not pace the game: each call gives one tick and drops
    // the remainder, so no backlog builds up for a later switch to clocked ticks.
    if (state.clock_ticks == 0) {
        state.remainder = 0;
        return 1;
    }
    if (ticks <= 0) return 0;
    return ticks > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<u32>(ticks);
}

std::uint64_t runtime_frame_step_417c7b(PcRuntimeFrameState417c7b& state, const PcRuntimeFrameServices417c7b& services) {
    auto call = [&](u32 x86, std::initializer_list<u32> words) { return call_words(services, kFrameStepHole, x86, words); };
    call(0x449430, {});
    // The clock below is read even when the fixed step ignores its answer. That keeps previous and
    // remainder moving, so the time spent in fixed steps is not paid out later as a burst of
    // ticks.
    const bool fixed_step = call(0x455C20, {}) > 1;
    const u32 clock =
        services.timing != nullptr && services.timing_services != nullptr
            ? runtime_frame_ticks_417890(*services.timing, 60, *services.timing_services)
            : 1;
    const PcRuntimeDisplayHooks* hooks = services.display_hooks;
    const u8 hooks_on = hooks != nullptr ? hooks->enable : 0;
    u32 ticks = 1;
    // With hooks off a clock of 0 still runs one tick, and modes 24, 32 and 36 run one whatever
    // the clock says. With hooks on the clock is taken as it is: 0 means a frame with no tick, 3
    // means three ticks.
    if (!fixed_step) {
        if (hooks_on == 0 && (state.mode == 24 || state.mode == 32 || state.mode == 36))
            ticks = 1;
        else if (hooks_on != 0 || clock != 0)
            ticks = clock;
    }
    state.ticks = ticks;
    // The tick count is announced before the first tick runs.
    call(0x43FA10, {ticks});
    state.tick = 0;
    for (; state.tick < ticks; ++state.tick) {
        if (hooks != nullptr && hooks->before_tick != nullptr) hooks->before_tick();
        // The order matters: input is taken first, then mode control (0x43FA20) and event control
        // (0x43FAB0) run on it, and the records and ghost steps follow them.
        for (u32 x86 : {0x453BB0u, 0x42F330u, 0x455130u, 0x43FA20u, 0x43FAB0u, 0x480F80u, 0x4666A0u}) call(x86, {});
    }
    state.tick = 0;
    // Runs even after 0 ticks, because the remainder left in the timing state decides how far the
    // display blends.
    if (hooks != nullptr && hooks->after_ticks != nullptr) hooks->after_ticks(services.timing, ticks);

    // From here on the calls are made once a frame, not once a tick, so the network step runs once
    // even when several ticks did.
    call(0x454670, {});
    call(0x417D2B, {state.device, 164});
    call(0x449050, {});
    if (call(0x55A930, {0x7F9460}) != 0) call(0x4819C0, {0x7F9460});
    call(0x417D56, {state.device, 168});
    if (call(0x417D68, {state.device, 0, 0, 0, 0, 68}) == 0x88760868) call(0x4021B0, {0x624D08});
    ++state.presented;
    call(0x44FBA0, {0});

    bool short_frame = true;
    if (services.elapsed != nullptr) {
        const float e = services.elapsed(services.user, 0x449DF0);
        state.frame_ms = e;
        // slow describes this frame alone, while slow_frames adds up over the run. Exactly 17.0
        // does not count as slow.
        if (e > 17.0f) {
            state.slow = 1;
            ++state.slow_frames;
        } else {
            state.slow = 0;
        }
        short_frame = services.elapsed(services.user, 0x449DF0) < 0.016666668f;
    } else {
        service_hole(kFrameStepHole, "services.elapsed");
        state.frame_ms = 0;
        state.slow = 0;
    }
    // The tick count and the short-frame flag share one 64-bit result; the frame loop tests the
    // flag with kShortFrame.
    return ticks | (short_frame ? kShortFrame : 0);
}

void runtime_loop_cleanup_417970(PcRuntimeLoopCleanupState417970& state,
                                 const PcRuntimeLoopCleanupServices417970& services) {
    auto& h = state.handles;
    // Skips an empty handle and zeroes a released one, so running cleanup again does not release
    // it a second time.
    auto release = [&](u32& handle, u32 x86, u32 size) {
        if (handle == 0) return;
        cleanup_call(services, x86, handle, size);
        handle = 0;
    };
    release(h[0], 0x41797F, 8);
    release(h[1], 0x417994, 8);
    cleanup_call(services, 0x414C80, 0, 0);
    release(h[2], 0x4179AE, 8);
    release(h[3], 0x4179C3, 8);
    release(h[4], 0x4179D8, 8);
    // Handle 5 is passed on even when it is 0, while handle 6 is passed only when set. Neither is
    // zeroed here.
    cleanup_call(services, 0x4179E9, h[5], 48);
    if (h[6] != 0) cleanup_call(services, 0x4179F8, h[6], 40);
    release(h[7], 0x417A07, 8);
}

}  // namespace velora::driving

namespace velora::platform {
namespace {

using driving::service_hole;

// Borrowed pointers to the context and the host services. The record lives on the stack of
// run_native_runtime, which outlasts every startup call.
struct StartupBridgeRecord {
    NativeRuntimeContext* context;
    const NativeRuntimeServices* services;
};

// The variable is looked up once, at the first call. Being set is enough, whatever its value, and
// later changes have no effect.
bool input_debug() {
    static const bool on = std::getenv("VLR_INPUT_DEBUG") != nullptr;
    return on;
}

// Expresses the leftover counts as a part of one 60 Hz tick: remainder 6,667 at frequency
// 1,000,000 gives a blend of about 0.4. Without a usable frequency the blend is 1.
void after_ticks(const driving::PcRuntimeTimingState417890* timing, u32 ticks) {
    float blend = 1.0f;
    if (timing != nullptr && timing->frequency >= 1)
        blend = static_cast<float>(static_cast<double>(timing->remainder) * 60.0 / static_cast<double>(timing->frequency));
    enhancements::display_after_ticks(blend, ticks);
}

// Runs once per tick: takes the host's sample, lets the pad modules turn it into a device, then
// passes device and idle flag to the race input mapping.
void input_step(NativeRuntimeContext& c, NativeInputServices& input) {
    if (input.sample != nullptr) {
        // The host fills a zeroed local that then replaces the context's input, so a field it
        // leaves alone reads as 0 and not as last tick's value.
        NativeInputState state{};
        input.sample(input.user, state);
        c.input = state;
        ++input.samples;
    } else {
        c.input = NativeInputState{};
    }
    NativeInputState& s = c.input;
    const NativeModuleEntries& e = native_module_entries();
    bool idle = false;
    if (s.pad_present == 1) {
        if (native_module_entry(e.pc_input_set_pad, "native_pc_input_set_pad")) e.pc_input_set_pad(c, s.pad);
        PcInputDevice device{};
        const u32 updated = native_module_entry(e.pc_input_update_406fa0, "native_pc_input_update_406fa0")
                                ? e.pc_input_update_406fa0(c, device)
                                : 0;
        // The pad update runs in every mode, but its device replaces the sampled one only in modes
        // 16 and 18.
        const bool counts = c.mode.current == 16 || c.mode.current == 18;
        s.device_updated = static_cast<u8>(counts ? updated : 0);
        if (s.device_updated == 1) s.device = device;
        if (input_debug()) {
            static std::string last;
            static const NativePcInputStats none{};
            const NativePcInputStats& stats = e.pc_input_stats != nullptr ? e.pc_input_stats() : none;
            if (stats.text != last) {
                std::printf("[input] %s\n", stats.text.c_str());
                last = stats.text;
            }
            // Prints at updates 1, 61, 121 and so on, while the text above is printed only when it
            // changes.
            if (stats.updates % 60 == 1)
                std::printf("[input] updates %u bits %08x steer %d accel %d brake %d\n",
                            static_cast<unsigned>(stats.updates), s.device.buttons,
                            static_cast<int>(static_cast<std::int16_t>(s.device.values[0])),
                            static_cast<int>(s.device.values[1]), static_cast<int>(s.device.values[2]));
        }
        if (s.device_updated == 1) {
            u8* device_record = native_module_entry(e.pc_input_record, "native_pc_input_record")
                                    ? e.pc_input_record(c)
                                    : nullptr;
            const driving::Bytes record(device_record, kPcInputRecordBytes);
            // Idle can become true only here, after an accepted device update; without a pad it
            // stays false.
            idle = record.u32(0x1D0) == 0;
        }
    }
    if (!native_module_entry(e.race_input_update_453bb0, "race_input_update_453bb0")) return;
    // A bad option or layout byte raises out of the mapping; the tick keeps
    // what was written before it and the text is printed once per text.
    try {
        e.race_input_update_453bb0(c, s.device, idle);
    } catch (const std::exception& error) {
        static std::string reported;
        if (reported != error.what()) {
            reported = error.what();
            std::fprintf(stderr, "[input] 453BB0: %s\n", reported.c_str());
        }
    }
}

}  // namespace

long run_native_runtime(NativeRuntimeContext& context, const NativeRuntimeServices& services) {
    // Works on a copy, so the redirections below do not alter the host's own services record.
    driving::PcStartupOwnerServices4176e0 startup = services.startup;
    StartupBridgeRecord record{&context, &services};
    if (services.native_main_loop == 1) {
        // Every startup and bootstrap call now passes through the bridge, which picks out the main
        // loop and sends the rest to the host.
        startup.user = &record;
        startup.call = native_startup_bridge_call;
    }
    if (services.native_platform_init == 1) {
        startup.platform_init_state = &context.platform_init;
        startup.platform_init_services = &services.platform_init;
    }
    driving::runtime_startup_owner_4176e0(context.events, context.event_descriptors, context.routine_descriptors,
                                          context.first_handle, context.second_handle, startup);
    return 0;
}

u32 native_startup_bridge_call(void* user, u32 x86, u32 a, u32 b, u32 c) {
    auto* record = static_cast<StartupBridgeRecord*>(user);
    const NativeRuntimeServices& host = *record->services;
    // The main-loop address runs the native frame loop to its end, so startup's closing calls wait
    // until the game has stopped. Other addresses go on with the host's own user pointer.
    if (x86 == 0x417B20 && host.native_main_loop == 1) {
        run_native_frame_loop(*record->context, host.loop);
        return 0;
    }
    if (host.startup.call == nullptr) {
        service_hole("native_startup_bridge_call", "out.call");
        return 0;
    }
    return host.startup.call(host.startup.user, x86, a, b, c);
}

long run_native_frame_loop(NativeRuntimeContext& context, const NativeRuntimeLoopServices& loop) {
    static const driving::PcRuntimeDisplayHooks display_hooks{1, enhancements::display_before_tick, after_ticks};

    context.loop_setup.instance = context.first_handle;
    driving::runtime_loop_setup_417a20(context.loop_setup, loop.setup);
    const auto& setup = context.loop_setup;
    // Slots 2 to 4 stay 0, so cleanup skips their releases. The order must match the indexes
    // cleanup uses: windows at 0 and 1, handle_a, handle_b and third_result at 5 to 7.
    context.loop_cleanup.handles = {setup.first_window, setup.second_window, 0, 0, 0,
                                    setup.handle_a,     setup.handle_b,      setup.third_result};
    context.frame.mode = setup.mode;
    context.frame.device = context.first_handle;
    context.frame_number = 0;

    NativeRuntimePlatform* platform = loop.platform;
    auto platform_ready = [platform] { return platform != nullptr && runtime_platform_ready(*platform); };
    if (platform_ready()) {
        auto& t = context.timing;
        t.frequency = static_cast<std::int64_t>(runtime_platform_clock_query(*platform, kClockSlotFrequency));
        // Current and previous start from one reading, so the first frame is not charged for the
        // time before the loop began.
        t.current = t.previous = static_cast<std::int64_t>(runtime_platform_clock_query(*platform, kClockSlotCounter));
        t.remainder = 0;
        t.clock_ticks = 1;
    }

    NativeFrameBridge bridge{&context, &loop};
    const driving::PcRuntimeTimingServices417890 timing_services{&bridge, native_frame_platform_clock_query};
    for (;;) {
        // Rebuilt from the host's record every frame, because the platform's readiness and the
        // display setting are asked anew each time.
        driving::PcRuntimeFrameServices417c7b services = loop.frame;
        services.timing = &context.timing;
        const bool ready = platform_ready();
        // The bridge is installed when at least one native part is in use. Otherwise the host's
        // callbacks are called directly, and the native network, ghost and records steps of the
        // bridge do not run.
        if (ready || (loop.input != nullptr && loop.input->sample != nullptr) || loop.native_event_control == 1 ||
            loop.native_mode_control == 1) {
            services.user = &bridge;
            services.call = native_frame_platform_call;
            services.elapsed = native_frame_platform_elapsed;
        }
        // If the platform is not ready, the host's own timing services stay in place; with none,
        // the frame step takes a clock of 1.
        if (ready) services.timing_services = &timing_services;
        if (enhancements::display_frames()) {
            services.display_hooks = &display_hooks;
            context.frame.mode = context.mode.current;
        }

        const std::uint64_t r = driving::runtime_frame_step_417c7b(context.frame, services);
        ++context.frame_number;
        if ((r & driving::kShortFrame) != 0) {
            if (platform_ready()) runtime_platform_wait_pc_guard(*platform);
            if (loop.frame_end != nullptr) loop.frame_end(loop.loop_user);
        }
        if (platform_ready() && !runtime_platform_poll(*platform)) break;
        if (loop.continue_loop != nullptr && loop.continue_loop(loop.loop_user, context.frame_number) == 0) break;
        // With neither a platform nor a continue callback nothing could end the loop, so it stops
        // after one frame.
        if (platform == nullptr && loop.continue_loop == nullptr) break;
    }

    driving::runtime_loop_cleanup_417970(context.loop_cleanup, loop.cleanup);
    return 0;
}

// Does the native work of an address, if it has any, and then still forwards the address to the
// host. The returned answer is the host's, or 0 without a host call, never that of the native
// work.
u32 native_frame_platform_call(void* user, u32 x86, const u32* args, std::size_t count) {
    auto& b = *static_cast<NativeFrameBridge*>(user);
    NativeRuntimeContext* c = b.context;
    const NativeRuntimeLoopServices& loop = *b.loop;
    NativeRuntimePlatform* platform = loop.platform;
    switch (x86) {
        case 0x43FA20:
            if (c != nullptr && loop.native_mode_control == 1) native_runtime_mode_control(*c, loop.modes);
            break;
        case 0x43FAB0:
            if (c != nullptr && loop.native_event_control == 1) {
                // The record is a local that serves one event pass. It lets the callback do its
                // native part and then reach the host's event services.
                NativeEventCallbackRecord record{c, loop.events};
                driving::event_control_43fab0(c->events,
                                              driving::PcEventServices{&record, native_event_callback_invoke, nullptr});
            }
            break;
        case 0x449050:
            if (c != nullptr && c->object_runtime_ready == 1) {
                const driving::PcEventSlot& slot = c->events.slots[405];
                // Only a display that ran is counted: the host's report reads the count.
                if ((slot.flags & driving::kEventRunning) != 0 && slot.display == 0x49E4B0 &&
                    native_runtime_event_function36_display(*c) != 0)
                    ++c->frontend.display_count;
            }
            break;
        case 0x449430:
            if (platform != nullptr) {
                // Saved first because beginning the frame renews frame_start. At frequency
                // 1,000,000 a difference of 20,000 counts is 20 ms, stored as 0.02 seconds.
                const std::uint64_t previous = platform->frame_start;
                runtime_platform_begin_frame(*platform);
                if (c != nullptr) {
                    const std::uint64_t now = platform->frame_start;
                    const std::uint64_t frequency = platform->cached_frequency;
                    const std::uint64_t elapsed = now - previous;
                    // The first frame has no earlier start: measured from 0 it
                    // would last as long as the clock has been running.
                    c->frontend.frame_seconds =
                        previous == 0 || frequency == 0
                            ? 0.0f
                            : static_cast<float>(static_cast<double>(elapsed) * 1000.0 / static_cast<double>(frequency)) *
                                  0.001f;
                    if (enhancements::display_frames()) c->frontend.frame_seconds = 0.016666668f;
                }
            }
            break;
        case 0x453BB0:
            if (c != nullptr && loop.input != nullptr) input_step(*c, *loop.input);
            break;
        case 0x454670:
            if (c != nullptr) {
                // Ticks ran with a fixed sixtieth of a second; after them the value becomes the
                // time they covered together. Two display ticks give about 0.0333, which the
                // network step and the later display then see.
                if (enhancements::display_frames())
                    c->frontend.frame_seconds = static_cast<float>(enhancements::display_ticks()) * 16.666666f * 0.001f;
                const NativeModuleEntries& e = native_module_entries();
                if (native_module_entry(e.network_tick_454670, "native_network_tick_454670"))
                    e.network_tick_454670(*c);
            }
            break;
        case 0x4666A0:
            if (c != nullptr && native_module_entry(native_module_entries().ghost_frame_4666a0, "native_ghost_frame_4666a0"))
                native_module_entries().ghost_frame_4666a0(*c);
            break;
        case 0x480F80:
            if (c != nullptr &&
                native_module_entry(native_module_entries().records_frame_480f80, "native_records_frame_480f80"))
                native_module_entries().records_frame_480f80(*c);
            break;
        default: break;
    }
    const driving::PcRuntimeFrameServices417c7b& upstream = loop.frame;
    if (upstream.call == nullptr) {
        service_hole("native_frame_platform_call", "b.upstream.call");
        return 0;
    }
    return upstream.call(upstream.user, x86, args, count);
}

float native_frame_platform_elapsed(void* user, u32 x86) {
    const NativeRuntimeLoopServices& loop = *static_cast<NativeFrameBridge*>(user)->loop;
    // A platform takes precedence over the host's timer. With neither, 0 makes the frame count as
    // short and not slow.
    if (loop.platform != nullptr) return runtime_platform_elapsed_ms(*loop.platform);
    if (loop.frame.elapsed != nullptr) return loop.frame.elapsed(loop.frame.user, x86);
    service_hole("native_frame_platform_elapsed", "b.upstream.elapsed");
    return 0.0f;
}

std::uint64_t native_frame_platform_clock_query(void* user, u32 slot) {
    NativeRuntimePlatform* platform = static_cast<NativeFrameBridge*>(user)->loop->platform;
    // Without a platform this gives 0, a frequency the tick computation refuses; the loop installs
    // this query only while the platform is ready.
    return platform != nullptr ? runtime_platform_clock_query(*platform, slot) : 0;
}

void native_event_callback_invoke(void* user, u32 routine, u32 argument, u32 event) {
    auto& record = *static_cast<NativeEventCallbackRecord*>(user);
    // The native handling comes first and does not replace the host's: the same routine, argument
    // and event are then passed on.
    if (record.context != nullptr) native_runtime_event_function36_invoke(*record.context, routine, event);
    if (record.events.invoke == nullptr) {
        service_hole("native_event_callback_invoke", "bridge.upstream.invoke");
        return;
    }
    record.events.invoke(record.events.user, routine, argument, event);
}

}  // namespace velora::platform
