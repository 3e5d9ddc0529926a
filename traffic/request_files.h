// The readers of outside bytes the traffic router uses: a request file's
// relocation table and the category tables of a loaded file.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// True when a request file of `size` bytes holds its whole relocation table
// ({u32 offset, u32 target} pairs counted by the word at +4, from +8) and
// every entry's word and target lie in the file; all sums in 64 bits. Files
// under 8 bytes have no table and answer false.
bool request_file_relocations_fit(const std::vector<std::uint8_t>& file);

// Writes base + target at each entry's offset, in the host copy that will
// lie at guest `base`; the file must have passed the check above.
void request_file_relocate(std::vector<std::uint8_t>& file, std::uint32_t base);

// The index of the first of `count` 12-byte entries {hash, value, offset}
// at guest `entries` whose hash is not below `hash` (unsigned), or `count`.
// Reads raise PcRaceUnmapped when the table leaves the map.
std::uint32_t category_lower_bound(const PcRaceMemory& memory, std::uint32_t entries, std::uint32_t count,
                                   std::uint32_t hash);

}  // namespace velora::platform
