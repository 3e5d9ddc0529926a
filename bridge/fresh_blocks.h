#pragma once
// The bytes fresh guest memory is filled with. The game's allocators hand
// out zeroed blocks and the product never changes this; a test rig sets a
// pattern so that a byte a routine leaves unwritten in a block it was given
// shows instead of reading as the zero it relies on.
//
// Likewise a fresh stack frame: with a frame fill set, every translated
// call finds the guest stack below its esp holding that byte, and a native
// row's scratch frame (the network module's, the race traffic's) starts
// from it too, so that a local read before its write, or a copy that stops
// short of its terminator, reads the same stale byte on both sides rather
// than whatever the last call left on one of them. 0 leaves frames as the
// product has them.
#include <cstdint>

namespace velora::platform {

std::uint8_t fresh_block_fill();
void set_fresh_block_fill(std::uint8_t byte);

std::uint8_t fresh_frame_fill();
void set_fresh_frame_fill(std::uint8_t byte);

}  // namespace velora::platform
