// The frontend input of one frame as the menus read it. The context keeps
// this frame's copy; the frontend's input action turns it into a menu
// action (frontend/frontend_base.h).
#pragma once

#include <cstdint>

namespace velora::platform {

// Four axes, then two button words.
struct FrontendInputSnapshot {
    std::int16_t axes[4] = {0, 0, 0, 0};
    std::uint32_t buttons = 0;  // the first button word
    std::uint32_t second = 0;   // the second button word
};
static_assert(sizeof(FrontendInputSnapshot) == 16);

}  // namespace velora::platform
