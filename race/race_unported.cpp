// The race modules are not built yet. Each entry point the native runtime
// reaches answers as an unported routine does: one service-hole line and a
// neutral answer. The race-end mode test is complete and needs no
// module.
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {


bool native_race_end_mode_active(std::uint32_t mode) {
    return (mode >= 1 && mode <= 5) || (mode >= 7 && mode <= 12) || (mode >= 19 && mode <= 31) ||
           (mode >= 33 && mode <= 36);
}

void native_race_end_mode(NativeRuntimeContext&, std::uint32_t, std::uint32_t, NativeModePhase) {
    driving::service_hole("native_race_end_mode", "native rewrite");
}

void native_race_end_miles_init(NativeRuntimeContext&) {
    driving::service_hole("native_race_end_miles_init", "native rewrite");
}

void native_rob_chr_load_488b80(NativeRuntimeContext&) {
    driving::service_hole("native_rob_chr_load_488b80", "native rewrite");
}

}  // namespace velora::platform

#include "runtime/race_services.h"

namespace velora::platform {

unsigned native_race_manager_call(NativeRuntimeContext&, std::uint32_t, const std::uint32_t*, unsigned long,
                                  std::uint32_t& out, bool) {
    out = 0;
    driving::service_hole("native_race_manager_call", "native rewrite");
    return 0;
}

// The race end keeps no state block yet; only its result word exists.
driving::Bytes native_race_end_view(NativeRuntimeContext&) { return {}; }

std::uint32_t native_race_end_word(NativeRuntimeContext& context, std::uint32_t routine) {
    return routine == 0x4EDCE0 ? native_race_end(context).result : 0;
}

void native_race_end_set_word(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t value) {
    if (routine == 0x4EDCE0) native_race_end(context).result = value;
}

}  // namespace velora::platform

#include "race/race_area_manager.h"
#include "race/race_sound.h"

namespace velora::platform {

std::string native_race_area_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_area_status", "native rewrite");
    return {};
}

std::string native_race_manager_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_manager_status", "native rewrite");
    return {};
}

std::string native_race_sound_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_sound_status", "native rewrite");
    return {};
}

std::string native_race_end_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_end_status", "native rewrite");
    return {};
}

}  // namespace velora::platform
