// The state records of the game's start-up routine and main loop, kept in
// the context.
#pragma once

#include <array>
#include <cstdint>

namespace velora::driving {

struct PcPlatformInitState417740 {
    std::uint32_t instance = 0;  // 0x2001 from the host
    std::uint32_t second = 0;    // 0x2002 from the host
    std::uint64_t first_zeroed = 0;
    std::uint64_t second_zeroed = 0;
    std::array<std::uint32_t, 117> words{};
    std::uint32_t handle_result = 0;  // the answer of 0x4177E6
};

struct PcRuntimeLoopSetupState417a20 {
    std::uint32_t instance = 0;
    std::uint32_t handle_a = 0;  // 0x3001 from the host
    std::uint32_t handle_b = 0;
    std::uint8_t options = 0;
    std::uint32_t mode = 0;  // 16 from the host
    std::uint32_t first_window = 0;
    std::uint32_t second_window = 0;
    std::uint32_t third_result = 0;
    std::uint64_t zeroed = 0;
    std::uint8_t ready = 0;
};

struct PcRuntimeLoopCleanupState417970 {
    // In release order: first and second window results, three handles the
    // loop leaves at 0, handle A, handle B, the third result.
    std::array<std::uint32_t, 8> handles{};
};

struct PcRuntimeTimingState417890 {
    std::int64_t frequency = 0;
    std::int64_t current = 0;
    std::int64_t previous = 0;
    std::int64_t remainder = 0;
    std::uint32_t clock_ticks = 0;  // 1: the clock decides the tick count
    float scale = 0;                // 1.0 after every count
};

struct PcRuntimeFrameState417c7b {
    std::uint32_t mode = 0;
    std::uint32_t ticks = 0;
    std::uint32_t tick = 0;
    std::uint32_t device = 0;
    std::uint32_t presented = 0;  // the game's word at 0x95AF0C
    float frame_ms = 0;
    std::uint32_t slow = 0;
    std::uint32_t slow_frames = 0;
};

}  // namespace velora::driving
