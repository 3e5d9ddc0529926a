// The native runtime's clock and main-loop hooks, supplied by the host, and
// the placing of relocatable data blobs at a guest base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora::platform {

// The game's import-area slots through which its frame timing asks for the
// performance counter and its frequency.
inline constexpr std::uint32_t kClockSlotCounter = 0x5960FC;
inline constexpr std::uint32_t kClockSlotFrequency = 0x596104;

struct NativeRuntimePlatform {
    void* user = nullptr;
    std::uint64_t (*ticks)(void* user) = nullptr;
    std::uint64_t (*frequency)(void* user) = nullptr;
    void (*sleep_ns)(void* user, std::uint64_t nanoseconds) = nullptr;  // 0 may return at once
    bool (*main_loop)(void* user) = nullptr;                             // false: stop the frame loop
    std::uint64_t frame_start = 0;
    std::uint64_t cached_frequency = 0;
    std::uint32_t guard_waits = 0;
    std::uint32_t polls = 0;
};

// Steady clock in nanoseconds, a thread sleep, and a main loop that never
// asks to stop.
NativeRuntimePlatform make_system_runtime_platform();

// Ready when all four callbacks are set; every operation on a record that is
// not ready does nothing and answers its neutral value.
bool runtime_platform_ready(const NativeRuntimePlatform& platform);
void runtime_platform_begin_frame(NativeRuntimePlatform& platform);
float runtime_platform_elapsed_ms(NativeRuntimePlatform& platform);
std::uint64_t runtime_platform_clock_query(NativeRuntimePlatform& platform, std::uint32_t guest_slot);
// Keeps 1/60,000 s from the frame start.
void runtime_platform_wait_pc_guard(NativeRuntimePlatform& platform);
bool runtime_platform_poll(NativeRuntimePlatform& platform);

// A relocatable blob: u32 (unused), u32 fix-up count N, N fix-ups {u32
// offset, u32 value}, then the rest. Each fix-up writes value + base at its
// offset in the copy. A blob whose count, offsets or values do not fit is
// refused as a whole and `out` is left untouched.
bool pc_relocate_blob(const std::uint8_t* blob, std::size_t size, std::uint32_t base, std::vector<std::uint8_t>& out);
inline bool pc_relocate_blob(const std::vector<std::uint8_t>& blob, std::uint32_t base,
                             std::vector<std::uint8_t>& out) {
    return pc_relocate_blob(blob.data(), blob.size(), base, out);
}

}  // namespace velora::platform
