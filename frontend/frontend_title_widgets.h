// The title widgets: the native side of the title menus. For now the
// slider routines the title and options menus share, which need only the
// 192-byte slider record and the UI resource service.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

class FrontendTitleWidgets {
public:
    // x86 0x446440: resets the slider's UI resource, configures it with
    // entry minimum + position of the slider's frame table (animation, first
    // and last frame), its sprite group, looping, at its x and y, scales and
    // speed 1.0, and commits it; `result` is the commit's. Only the game's
    // two tables (0x5CC048, 11 entries; 0x5CC118, 10 entries) are known: any
    // other table, or an entry outside the table, is refused with 0x446440
    // in the service's `error` and nothing changed. False as well when the
    // service refused a request. A view under 192 bytes raises its range
    // error.
    static bool slider_refresh_446440(driving::Bytes slider, FrontendUiResources& ui, std::uint32_t& result);

    // x86 0x4469C0: ticks the slider's UI resource, then refreshes when the
    // resource is ready or has no sprite. False when a request was refused.
    static bool slider_tick_4469c0(driving::Bytes slider, FrontendUiResources& ui);
};

}  // namespace velora::platform
