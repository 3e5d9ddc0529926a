// The host's mode services as the mode control receives them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/mode_state.h"

namespace velora::platform {

struct NativeModeServices {
    void* user = nullptr;
    void (*invoke)(void* user, std::uint32_t routine, std::uint32_t mode, NativeModePhase phase) = nullptr;
    bool (*start_ready)(void* user, std::uint32_t x86) = nullptr;
    bool (*start_call)(void* user, std::uint32_t x86, const std::uint32_t* words, std::size_t count,
                       std::uint32_t& result) = nullptr;
};

}  // namespace velora::platform
