// The races file and the race-assignment file as the runtime holds them.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::platform {

struct RaceAssetPack {
    std::vector<std::uint8_t> bytes;   // a private copy of the whole file
    std::uint64_t records_offset = 0;  // of the "Races" records
    std::uint32_t count = 0;           // 94 in a valid pack
};

struct RaceAssignmentPack {
    std::vector<std::uint32_t> keys;
    std::uint32_t count = 0;  // 40 in a valid pack
};

}  // namespace velora::platform
