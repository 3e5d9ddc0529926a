// The Ogg music reader on arbitrary bytes (the first byte picks looping):
// open, then a bounded run of mixes.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/music_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    velora::platform::MusicStream music;
    std::string err;
    if (!music.open(std::vector<std::uint8_t>(data + 1, data + size), (data[0] & 1) != 0, err)) return 0;
    std::vector<double> acc(2 * 4096, 0.0);
    for (int block = 0; block < 24 && music.playing(); ++block)
        if (!music.mix_add(acc.data(), 4096, 1.0, err)) break;
    return 0;
}
