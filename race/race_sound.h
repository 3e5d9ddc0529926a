// What the host uses of the race sound: its status line.
#pragma once

#include <string>

namespace velora::platform {

struct NativeRuntimeContext;

// One status line of the native race sound (it begins "race sound inits="
// once the race sound is built; empty until then).
std::string native_race_sound_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
