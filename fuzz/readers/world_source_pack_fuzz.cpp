// The "VLRSRC1" reader on any bytes; the first byte chooses whether the
// entries' data CRCs are fixed up. Every entry of an accepted pack is
// looked up.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/readers/fuzz_support.h"
#include "install/world_source_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    if (fix) {
        for (std::uint64_t i = 0; i < 7 && 32 + 24 * i + 24 <= bytes.size(); ++i) {
            const std::uint64_t e = 32 + 24 * i;
            std::uint32_t crc = 0;
            if (velora::fuzz::crc_of(bytes, velora::fuzz::word(bytes, e + 8), velora::fuzz::word(bytes, e + 12), crc))
                velora::fuzz::put(bytes, e + 20, crc);
        }
    }
    WorldSourcePack pack;
    std::string error;
    if (!parse_world_source_pack(bytes.data(), bytes.size(), pack, &error)) return 0;
    for (const WorldSourceEntry& entry : pack.entries) {
        if (world_source_find(pack, entry.descriptor_field, entry.token) == nullptr) __builtin_trap();
        if (world_source_bytes(pack, entry) == nullptr) __builtin_trap();
    }
    return 0;
}
