// A sprite bank's ANI animation: the wrapper checks and the relocation walk
// into the bank's guest window. Input: one byte choosing the bank (32 to
// 74), then the inflated ANI file.
#include <cstdint>
#include <string>

#include "race/sprite_2d_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 1) return 0;
    const std::uint32_t bank = 32 + data[0] % 43;
    PcSpriteBank record;
    std::string error;
    pc_sprite_bank_load_animation(record, bank, std::span<const std::uint8_t>(data + 1, size - 1), error);
    return 0;
}
