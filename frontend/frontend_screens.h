// What the native runtime holds of the native frontend screens: the board
// records and the showroom. Declarations; the screens fill them in.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::platform {

// The record of a board screen (rankings, ghosts, courses, modes, board48,
// board50).
struct FrontendRankings {
    std::vector<std::uint8_t> buffer;  // 163,740 bytes once constructed
};

struct FrontendShowroom {};

}  // namespace velora::platform
