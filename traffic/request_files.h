// The readers of outside bytes the traffic router uses: a request file's
// relocation table and the category tables of a loaded file.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// Relocates a request file in the host copy that will lie at guest `base`:
// the relocation table ({u32 offset, u32 target} pairs counted by the word at
// +4, from +8) must lie in the file, then each pair, read as the game reads
// it (after the pairs before it were applied, which may have rewritten it),
// must have its word and its target in the file, and base + target is
// written at its offset. All sums in 64 bits. False at the first fault (the
// copy is then half relocated and must be dropped); files under 8 bytes have
// no table and answer false.
bool request_file_relocate(std::vector<std::uint8_t>& file, std::uint32_t base);

// The index of the first of `count` 12-byte entries {hash, value, offset}
// at guest `entries` whose hash is not below `hash` (unsigned), or `count`.
// Reads raise PcRaceUnmapped when the table leaves the map.
std::uint32_t category_lower_bound(const PcRaceMemory& memory, std::uint32_t entries, std::uint32_t count,
                                   std::uint32_t hash);

}  // namespace velora::platform
