// The "VLRSRC1" reader on arbitrary bytes; every entry of an accepted pack
// is looked up.
#include <cstdint>
#include <string>

#include "install/world_source_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    WorldSourcePack pack;
    std::string error;
    if (!parse_world_source_pack(data, size, pack, &error)) return 0;
    for (const WorldSourceEntry& entry : pack.entries) {
        if (world_source_find(pack, entry.descriptor_field, entry.token) == nullptr) __builtin_trap();
        if (world_source_bytes(pack, entry) == nullptr) __builtin_trap();
    }
    return 0;
}
