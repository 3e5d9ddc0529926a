// The native rewrite of the game's start-up routine (0x4176E0) and main loop
// (0x417B20, frame body from 0x417C7B), and the bridge that answers the
// routines they call by x86 address. A few addresses are answered natively
// (mode control, event control, input, frame timing, network tick, ghost and
// record frames, display); every call, answered or not, then goes on to the
// host's callback of its phase, which answers the game's Windows, window,
// Direct3D and DirectInput set-up with handles or 0 so that they never run.
// A missing callback is never fatal: it is reported once and yields 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/input_state.h"
#include "install/native_runtime_platform.h"
#include "runtime/event_control.h"
#include "runtime/frame_states.h"
#include "runtime/mode_services.h"

namespace velora::platform {
struct NativeRuntimeContext;
}

namespace velora::driving {

struct PcPlatformInitServices417740 {
    void* user = nullptr;
    u32 (*call)(void* user, u32 x86, u32 a, u32 b, u32 c) = nullptr;
};

struct PcStartupOwnerServices4176e0 {
    void* user = nullptr;
    u32 (*call)(void* user, u32 x86, u32 a, u32 b, u32 c) = nullptr;
    PcPlatformInitState417740* platform_init_state = nullptr;
    const PcPlatformInitServices417740* platform_init_services = nullptr;
};

struct PcBootstrapServices417810 {
    void* user = nullptr;
    u32 (*call)(void* user, u32 x86, u32 a, u32 b, u32 c) = nullptr;
    u32 instance = 0;
};

struct PcRuntimeLoopSetupServices417a20 {
    void* user = nullptr;
    u32 (*call)(void* user, u32 x86, const u32* words, std::size_t count) = nullptr;
};

struct PcRuntimeTimingServices417890 {
    void* user = nullptr;
    std::uint64_t (*query)(void* user, u32 slot) = nullptr;
};

// Frame interpolation hooks, installed while the display rate is above 60.
struct PcRuntimeDisplayHooks {
    u8 enable = 0;
    void (*before_tick)() = nullptr;
    void (*after_ticks)(const PcRuntimeTimingState417890* timing, u32 ticks) = nullptr;
};

struct PcRuntimeFrameServices417c7b {
    void* user = nullptr;
    u32 (*call)(void* user, u32 x86, const u32* words, std::size_t count) = nullptr;
    float (*elapsed)(void* user, u32 x86) = nullptr;  // milliseconds
    PcRuntimeTimingState417890* timing = nullptr;
    const PcRuntimeTimingServices417890* timing_services = nullptr;
    const PcRuntimeDisplayHooks* display_hooks = nullptr;
};

struct PcRuntimeLoopCleanupServices417970 {
    void* user = nullptr;
    void (*call)(void* user, u32 x86, u32 a, u32 b) = nullptr;
};

// Bit 32 of a frame step's answer: the frame was short.
inline constexpr std::uint64_t kShortFrame = std::uint64_t{1} << 32;

u32 runtime_startup_owner_4176e0(PcEventControlState& events, const PcEventDescriptors& descriptors,
                                 const PcRoutineDescriptors& routines, u32& first_handle, u32& second_handle,
                                 const PcStartupOwnerServices4176e0& services);
u32 runtime_platform_init_417740(PcPlatformInitState417740& state, u32 handle,
                                 const PcPlatformInitServices417740& services);
u32 runtime_bootstrap_417810(PcEventControlState& events, const PcEventDescriptors& descriptors,
                             const PcRoutineDescriptors& routines, const PcBootstrapServices417810& services);
u32 runtime_loop_setup_417a20(PcRuntimeLoopSetupState417a20& state, const PcRuntimeLoopSetupServices417a20& services);
std::uint64_t runtime_frame_step_417c7b(PcRuntimeFrameState417c7b& state, const PcRuntimeFrameServices417c7b& services);
// Throws std::invalid_argument("runtime_frame_ticks_417890 zero divisor")
// for a zero rate or clock frequency.
u32 runtime_frame_ticks_417890(PcRuntimeTimingState417890& state, u32 rate,
                               const PcRuntimeTimingServices417890& services);
void runtime_loop_cleanup_417970(PcRuntimeLoopCleanupState417970& state,
                                 const PcRuntimeLoopCleanupServices417970& services);

}  // namespace velora::driving

namespace velora::platform {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

struct NativeInputServices {
    void* user = nullptr;
    void (*sample)(void* user, NativeInputState& state) = nullptr;
    u32 samples = 0;
};

struct NativeEventServices {
    void* user = nullptr;
    void (*invoke)(void* user, u32 routine, u32 argument, u32 event) = nullptr;
    u32 word = 0;
};

struct NativeRuntimeLoopServices {
    driving::PcRuntimeLoopSetupServices417a20 setup;
    driving::PcRuntimeFrameServices417c7b frame;  // upstream: the host's frame call
    driving::PcRuntimeLoopCleanupServices417970 cleanup;
    void* loop_user = nullptr;
    int (*continue_loop)(void* user, u32 frame) = nullptr;  // 0 ends the loop
    void (*frame_end)(void* user) = nullptr;                 // after a short frame
    NativeRuntimePlatform* platform = nullptr;
    NativeInputServices* input = nullptr;
    NativeEventServices events;
    NativeModeServices modes;
    u8 native_event_control = 0;
    u8 native_mode_control = 0;
};

struct NativeRuntimeServices {
    driving::PcStartupOwnerServices4176e0 startup;
    driving::PcPlatformInitServices417740 platform_init;
    NativeRuntimeLoopServices loop;
    u8 native_platform_init = 0;
    u8 native_main_loop = 0;
};

// The frame step's services' user data: the context and the loop's
// services, whose frame call is the upstream every call goes on to.
struct NativeFrameBridge {
    NativeRuntimeContext* context = nullptr;
    const NativeRuntimeLoopServices* loop = nullptr;
};

// Runs the game from its start-up routine until it shuts down; always 0.
long run_native_runtime(NativeRuntimeContext& context, const NativeRuntimeServices& services);
u32 native_startup_bridge_call(void* user, u32 x86, u32 a, u32 b, u32 c);
long run_native_frame_loop(NativeRuntimeContext& context, const NativeRuntimeLoopServices& loop);
u32 native_frame_platform_call(void* bridge, u32 x86, const u32* args, std::size_t count);
float native_frame_platform_elapsed(void* bridge, u32 x86);
std::uint64_t native_frame_platform_clock_query(void* bridge, u32 slot);

// The event control's routine service: offers the routine to the frontend
// event, then hands it to the host's event invoke.
struct NativeEventCallbackRecord {
    NativeRuntimeContext* context = nullptr;
    NativeEventServices events;
};
void native_event_callback_invoke(void* record, u32 routine, u32 argument, u32 event);

}  // namespace velora::platform
