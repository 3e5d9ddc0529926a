// The car-select screen's record as the frontend state holds it.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::platform {

struct FrontendCarSelect {
    std::vector<std::uint8_t> buffer;  // 10,492 bytes once constructed
};

}  // namespace velora::platform
