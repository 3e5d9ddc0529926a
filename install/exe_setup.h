// First-launch setup: makes sure the executable image is installed before
// anything reads it. Later launches only load the image cache; the first
// one (or one whose cache is missing or stale) searches the installation,
// verifies and caches the image, showing its progress, and tells the player
// what to do when it cannot.
#pragma once

#include "install/exe_image.h"
#include "install/exe_setup_screen.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velora::platform {

inline constexpr int kSetupScreenWidth = 1280;
inline constexpr int kSetupScreenHeight = 720;

// The setup's sense of time: milliseconds from any origin, and a sleep. The
// default is the steady clock and a thread sleep.
struct SetupClock {
    std::function<std::uint64_t()> now_ms;
    std::function<void(std::uint64_t)> sleep_ms;
};
SetupClock system_setup_clock();

// `error` (may be null) receives the detailed message of the failed step,
// on failure only.
bool exe_setup_prepare(const std::string& installation, const std::string& cache_folder,
                       const SetupPlatform& platform, std::string* error = nullptr,
                       const ExeIdentity& identity = supported_exe_identity(),
                       const SetupClock& clock = system_setup_clock());

// Moves an image cache left in a former cache folder under `base` into
// place (the first path, else the second when given) and clears those
// folders. An empty `second` means none.
void adopt_former_cache(const std::string& base, const std::string& first, const std::string& second);

}  // namespace velora::platform
