#include "runtime/licence_rating.h"

#include <cstdint>
#include <cstring>

#include "bridge/x87.h"
#include "runtime/event_metadata.h"

namespace velora::platform {

void rating_4eee60(driving::Bytes block) {
    using driving::X87;
    block.require(12);
    // The game's update adds the move of no change to the rating first, which
    // leaves a number as it is but quietens a signalling NaN.
    float rating = (X87(block.f32(0)) + X87(0.0f)).stored();
    // Also turns -0.0 into +0.0.
    if (rating <= 0.0f) rating = 0.0f;
    block.putf(0, rating);
    std::int32_t rank = -1;
    for (std::int32_t i = 0; i < 24; ++i) {
        float threshold;
        std::memcpy(&threshold, RatingThresholds4eee60.data() + 4 * i, 4);
        if (threshold > rating) {
            rank = i;
            break;
        }
    }
    block.puti(8, rank);
}

}  // namespace velora::platform
