// The world sources of the one native course world: the inflated files of
// its stage folder in one byte block with an entry per file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

struct WorldSourceEntry {
    std::uint32_t descriptor_field = 0;  // the course descriptor field naming the file
    std::uint64_t offset = 0;            // from the start of the pack's bytes
    std::uint64_t length = 0;
};

struct WorldSourcePack {
    std::vector<std::uint8_t> bytes;
    std::array<WorldSourceEntry, 7> entries{};
    std::uint32_t course_index = 0;  // 15 in a valid pack
    std::uint32_t source_id = 0;
};

// The bytes of entry `source`, or null when absent or outside the pack.
const std::uint8_t* world_source_bytes(const WorldSourcePack& pack, std::uint32_t source);

}  // namespace velora::platform
