// The race modules are not built yet. Each entry point the native runtime
// reaches answers as an unported routine does: one service-hole line and a
// neutral answer.
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {


void native_race_end_miles_init(NativeRuntimeContext&) {
    driving::service_hole("native_race_end_miles_init", "native rewrite");
}


}  // namespace velora::platform

#include "runtime/race_services.h"

namespace velora::platform {

std::uint8_t* native_race_hud_end_word(NativeRuntimeContext&) { return nullptr; }

}  // namespace velora::platform

