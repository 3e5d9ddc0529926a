// The differential targets' fresh guest memory: every heap block a run is
// handed and every stack frame a run starts (the translation's guest stack
// below its esp, the native rows' scratch frames) holds a pattern rather
// than zeros, the same on both sides. A copy that leaves out its terminator
// or a byte of its record, or a local read before its write, then shows as
// the pattern where the other body wrote, where zeros would read as the
// zero the other body often writes. Different bytes for the two, so that a
// stray one says where it came from.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "bridge/fresh_blocks.h"

namespace velora::fuzz {

inline constexpr std::uint8_t kTwinBlockFill = 0xA5, kTwinFrameFill = 0xCC;

// Set once, before a target's rig is made (its own blocks taken from the
// heap start patterned too). VLR_TWIN_FRESH_ZERO left set keeps the
// product's zeros, to see what the pattern finds.
inline bool twins_fresh_fill() {
    static const bool set = [] {
        if (std::getenv("VLR_TWIN_FRESH_ZERO") != nullptr) return false;
        platform::set_fresh_block_fill(kTwinBlockFill);
        platform::set_fresh_frame_fill(kTwinFrameFill);
        return true;
    }();
    return set;
}

}  // namespace velora::fuzz
