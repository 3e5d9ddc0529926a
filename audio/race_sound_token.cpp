#include "audio/pc_sound.h"

#include "runtime/native_runtime_context.h"

namespace velora::platform {

// The whole effect is one guest byte, so it needs nothing of the sound
// device itself.
void native_race_sound_mode_token(NativeRuntimeContext& context, std::uint32_t routine) {
    if (routine == 0x48B2A0 || routine == 0x48B210) context.race.g_83036c[0] = 255;
}

}  // namespace velora::platform
