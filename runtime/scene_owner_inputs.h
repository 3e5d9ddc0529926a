// What one step of the game's scene owner (0x49BA80) takes: the words its
// caller reads for it before each step, and the call service through which
// it reaches every game routine it needs.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

struct SceneOwnerInputs {
    std::uint32_t mode = 0;       // the race variant
    std::uint32_t race_kind = 0;  // the mission scene word
    std::uint8_t branch_flag = 0;  // 1 when the course is loaded: lanes 2 and 3 are admitted
    std::uint32_t lane2_key = 0;
    std::uint32_t lane3_key = 0;
    std::uint32_t course_extra = 0;
};

// (x86 address, first argument, three further arguments) -> eax. A null
// `call` is an empty service.
struct SceneOwnerCalls {
    void* user = nullptr;
    std::uint32_t (*call)(void* user, std::uint32_t x86, std::uint32_t first,
                          const std::array<std::uint32_t, 3>& rest) = nullptr;
};

}  // namespace velora::platform
