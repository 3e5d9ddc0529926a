// The rating of the active licence and the rank it earns.
#pragma once

#include "bridge/bytes.h"

namespace velora::platform {

// On the licence's 12-byte rating block (f32 rating at +0, i32 rank at +8):
// a negative rating becomes 0.0, and the rank becomes the index of the first
// of the 24 thresholds above the rating, or -1 when the rating has reached
// the last one. A shorter block is a byte-view error before anything
// changes.
void rating_4eee60(driving::Bytes block);

}  // namespace velora::platform
