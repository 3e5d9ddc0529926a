// Pass entries of race modules not rewritten yet: one service-hole line
// each; a leaf answers false, so the scene counts it as a missing leaf, and
// a word answers 0 (no routine, no work, no flags).
#include "render/pc_scene_pass_entries.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

bool native_race_end_layer_invoke(NativeRuntimeContext&, std::uint32_t) {
    service_hole("native_race_end_layer_invoke", "race end");
    return false;
}

std::uint32_t native_race_end_layer_callback(NativeRuntimeContext&, std::uint32_t) {
    service_hole("native_race_end_layer_callback", "race end");
    return 0;
}

std::uint32_t native_race_end_84a318(NativeRuntimeContext&) {
    service_hole("native_race_end_84a318", "race end");
    return 0;
}

}  // namespace velora::platform
