// The race core is not built: 0x4B0390 answers as an unported routine does
// (one service-hole line) and sets no model, so race variant 9's model list
// is refused.
#include "race/race_attack_models.h"
#include "runtime/service_hole.h"

namespace velora::platform {

bool native_race_attack_models_4b0390(NativeRuntimeContext&, std::uint8_t*, std::uint32_t) {
    driving::service_hole("native_race_attack_models_4b0390", "native rewrite");
    return false;
}

}  // namespace velora::platform
