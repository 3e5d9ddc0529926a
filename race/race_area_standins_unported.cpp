// The neighbours the race area's call service reaches before their modules
// are built: each answers as an unported routine does (one service-hole
// line) with the answer its module gives while it has nothing loaded.
#include <cstdio>

#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool native_race_hud_service(NativeRuntimeContext&, std::uint32_t x86, const std::uint32_t*, std::size_t,
                             std::uint32_t& eax, std::string& error) {
    driving::service_hole("native_race_hud_service", "native rewrite");
    eax = 0;
    char text[48];
    std::snprintf(text, sizeof text, "race HUD service %X not ported", x86);
    error = text;
    return false;
}

}  // namespace velora::platform
