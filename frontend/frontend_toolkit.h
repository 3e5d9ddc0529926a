// What the native runtime holds of the frontend toolkit: the animated
// sprites and the record manager. Declarations; the frontend subsystem
// fills them in.
#pragma once

#include <array>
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

}  // namespace velora::platform
