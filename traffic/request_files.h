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

// 0x4F1A90 (`address` 0x4F1A90: the category's first record, as a guest
// address) or 0x4F1BA0 (its record count) over a loaded file record
// {data, block, state, byte count} at guest `record`, whose block the
// request file loader filled: the block's bytes [block, block + byte count)
// are opened as a category file, so the search runs over its own validated
// table and an offset it answers lies in the block. A block the file check
// refuses, or one not wholly mapped, answers 0. The further entry after the
// table, which the search reads when every hash is below the name's, holds
// an offset the file check does not bound: one past the file raises
// std::out_of_range ("r077 category record offset"). The caller has seen
// data and block non-zero. Reads of the record raise PcRaceUnmapped.
std::uint32_t request_category_answer(const PcRaceMemory& memory, std::uint32_t address, std::uint32_t record,
                                      const char* name);

}  // namespace velora::platform
