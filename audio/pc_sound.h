// The emulated sound device as the native runtime holds it, and the race
// sound's mode token. Declarations of what the runtime uses; the sound
// subsystem fills them in.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// The game's sound manager, held in the context and constructed in place.
class PcSound {
public:
    unsigned request_427700(unsigned request);
    void unload_4278d0(unsigned bank);
    void unload_all_4276b0();
    void voice_set_427db0(unsigned a, bool flag, unsigned kind, unsigned mode_word);
};

// For the mode routines 0x48B2A0 and 0x48B210 the race-sound byte mirrored
// at guest 0x83036C becomes 255; any other routine changes nothing.
void native_race_sound_mode_token(NativeRuntimeContext& context, std::uint32_t routine);

}  // namespace velora::platform
