// The emulated sound device as the native runtime holds it (its record is
// in runtime/sound_record.h), and the race sound's mode token. Declarations
// of what the runtime uses; the sound subsystem fills them in.
#pragma once

#include <cstdint>

#include "runtime/sound_record.h"

namespace velora::platform {

struct NativeRuntimeContext;

// For the mode routines 0x48B2A0 and 0x48B210 the race-sound byte mirrored
// at guest 0x83036C becomes 255; any other routine changes nothing.
void native_race_sound_mode_token(NativeRuntimeContext& context, std::uint32_t routine);

}  // namespace velora::platform
