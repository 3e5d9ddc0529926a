// What this folder's sources share of their own: the small helpers they
// would otherwise each repeat. Only the sources of this folder include it.
#pragma once

#include <chrono>
#include <cstdint>

#include "app/game_host.h"

namespace velora::runtime::app_local {

// The steady clock in nanoseconds.
inline std::uint64_t steady_ns() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The host a callback's user pointer carries.
inline GameHost& host_of(void* user) { return *static_cast<GameHost*>(user); }

}  // namespace velora::runtime::app_local
