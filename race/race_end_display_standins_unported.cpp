// The race end's arcade displays are not rewritten yet: one service-hole
// line and false, with no fault word, so the HUD notes the callback.
#include "race/race_end.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool native_race_end_arcade_display(NativeRuntimeContext&, std::uint32_t, std::vector<RaceHudDraw>&,
                                    std::vector<FrontendGlyph>&, unsigned int& failed) {
    driving::service_hole("native_race_end_arcade_display", "native rewrite");
    failed = 0;
    return false;
}

}  // namespace velora::platform
