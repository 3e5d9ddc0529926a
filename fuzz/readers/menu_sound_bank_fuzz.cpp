// The MENU.pak / FE.PAK reader on arbitrary bytes (the first byte picks the
// table); an accepted bank plays a few commands and is mixed.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/menu_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool frontend = (data[0] & 1) != 0;
    velora::platform::MenuAudio audio;
    std::string err;
    if (frontend) {
        // FE needs a loaded MENU bank; an empty one cannot be, so go through
        // the reader directly.
        audio.load_bank(data + 1, size - 1, true, err);
    } else if (!audio.load(std::vector<std::uint8_t>(data + 1, data + size), err)) {
        return 0;
    }
    for (std::uint32_t code : {0u, 0x801u, 0x4000u, 0x1001u, 0x8000u, 64u, 0x4003u}) audio.command(code, err);
    std::vector<std::int16_t> out;
    audio.mix(2048, out, err);
    return 0;
}
