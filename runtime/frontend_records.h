// The frontend's records that the context's frontend state holds in place:
// the animated sprites, the record manager, the board records, the
// showroom and the network screens' widgets. They live with the context,
// below the frontend and network folders, which fill them in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora::platform {

// The table of animated frontend sprites: 1,344 slots of 29 words in 21
// layers of 64.
struct FrontendSprites {
    static constexpr std::size_t kSlots = 1344;
    std::array<std::array<std::uint32_t, 29>, kSlots> slots{};
};

struct FrontendRecordManager {
    std::vector<std::uint8_t> records[3];  // 332, 332 and 500 bytes once constructed
};

// The record of a board screen (rankings, ghosts, courses, modes, board48,
// board50).
struct FrontendRankings {
    std::vector<std::uint8_t> buffer;  // 163,740 bytes once constructed
};

struct FrontendShowroom {};

// The network screens' widgets.
struct NetworkWidgets {};

}  // namespace velora::platform
