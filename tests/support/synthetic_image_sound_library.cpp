// What the game's own sound library reads of the image: the method tables
// of its sound, streaming, wave, Ogg Vorbis and base sound file records
// (the slots whose routines are known; the named-file routines' slots stay
// 0), the level's two factors, the time a rewind seeks to, the file mode
// text and the stack-guard word of the creation routines.
#include "support/synthetic_image.h"

namespace {

void place_sound_library(velora::test_support::SyntheticImage& image) {
    constexpr std::uint32_t kOgg = 0x625CD0, kBase = 0x625CF4, kWave = 0x625D18, kStream = 0x625D3C,
                            kSound = 0x625D40;
    image.put32(kOgg + 0, 0x413910);
    image.put32(kOgg + 4, 0x413990);
    image.put32(kOgg + 8, 0x411B40);
    image.put32(kOgg + 16, 0x413A90);
    image.put32(kOgg + 28, 0x413B00);
    image.put32(kBase + 4, 0x411B50);
    image.put32(kBase + 8, 0x411B40);
    image.put32(kWave + 0, 0x413090);
    image.put32(kWave + 8, 0x413200);
    image.put32(kStream + 0, 0x412D60);
    image.put32(kSound + 0, 0x412430);
    image.putf(0x628178, 2000.0f);
    image.putf(0x62817C, 1.0f / 128.0f);
    const std::uint8_t rewind_time[8] = {};  // f64 0.0: the start of the stream
    image.put(0x628090, rewind_time, sizeof rewind_time);
    image.put(0x62563C, "rb", 3);
    image.put32(0x735A00, 0xBB40E64E);
}

const velora::test_support::SyntheticImagePlacer place_sound_library_tables(place_sound_library);

}  // namespace
