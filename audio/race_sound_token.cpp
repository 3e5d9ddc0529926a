#include "audio/pc_sound.h"

#include "runtime/service_hole.h"

namespace velora::platform {

// Until the race sound is built this is a routine without a native rewrite.
void native_race_sound_mode_token(NativeRuntimeContext&, std::uint32_t routine) {
    if (routine == 0x48B2A0 || routine == 0x48B210)
        driving::service_hole("native_race_sound_mode_token", "native rewrite");
}

}  // namespace velora::platform
