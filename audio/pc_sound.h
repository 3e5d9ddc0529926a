// The game's sound manager (routines 0x412120 to 0x42FC90; its record is
// in runtime/sound_record.h), the tables it reads from the installed image,
// and the race sound's mode token.
#pragma once

#include <cstdint>

#include "runtime/sound_record.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The tables of the installed image; empty until an image is installed.
const SoundTables& image_sound_tables();
// Reads the tables from the installed image, checking their exact sizes;
// runs as an image binding. Throws std::runtime_error on unexpected tables.
void build_sound_tables();
// The same reading into `out`, without installing the result.
void read_sound_tables(SoundTables& out);

// For the mode routines 0x48B2A0 and 0x48B210 the race-sound byte mirrored
// at guest 0x83036C becomes 255; any other routine changes nothing.
void native_race_sound_mode_token(NativeRuntimeContext& context, std::uint32_t routine);

}  // namespace velora::platform
