#pragma once
// The byte a fresh guest heap block is filled with. The game's allocators
// hand out zeroed blocks and the product never changes this; a test rig
// sets a pattern so that a byte a routine leaves unwritten in a block it
// was given shows instead of reading as the zero it relies on.
#include <cstdint>

namespace velora::platform {

std::uint8_t fresh_block_fill();
void set_fresh_block_fill(std::uint8_t byte);

}  // namespace velora::platform
