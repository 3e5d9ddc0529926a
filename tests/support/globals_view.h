// The renderer's globals seen as guest memory, so a row can take a call's
// whole difference over them with the guest-range helpers. Each range's
// words never move, so the view stays good while the globals live.
#pragma once

#include "bridge/pc_race_memory.h"
#include "render/pc_render_globals.h"

#include <cstdint>

namespace velora::test_support {

// Maps every range of the globals into `memory` at its guest address.
inline void map_render_globals(const platform::PcRenderGlobals& globals, platform::PcRaceMemory& memory) {
    for (const auto& r : globals.ranges())
        memory.map(r.address, reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(r.words.data())),
                   4 * r.words.size());
}

inline platform::PcRaceMemory globals_view(const platform::PcRenderGlobals& globals) {
    platform::PcRaceMemory view;
    map_render_globals(globals, view);
    return view;
}

}  // namespace velora::test_support
