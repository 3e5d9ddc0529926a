// The ghost save file reader on arbitrary bytes: the first two bytes are the
// buffer size the game asks for, the rest is the file. An accepted file fills
// exactly that buffer and nothing past it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "race/race_ghosts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint64_t requested = data[0] | (data[1] << 8);
    const std::vector<std::uint8_t> file(data + 2, data + size);
    std::vector<std::uint8_t> buffer(requested);
    if (velora::platform::ghost_save_fill(file, buffer.data(), requested)) {
        const std::uint64_t length = file.size() - 4;
        if (length > requested) __builtin_trap();
        if (length != 0 && std::memcmp(buffer.data(), file.data() + 4, length) != 0) __builtin_trap();
    } else {
        // Still all zero: the first byte zero and every byte equal to the one
        // before it, in one comparison.
        if (!buffer.empty() && (buffer[0] != 0 || std::memcmp(buffer.data(), buffer.data() + 1, buffer.size() - 1) != 0))
            __builtin_trap();
    }
    return 0;
}
