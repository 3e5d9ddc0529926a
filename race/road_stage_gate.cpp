/*
 * Passes its name to service_hole, then answers 0 whatever the stage key, section or value.
 */
#include "race/road_stage_gate.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint32_t road_stage_gate_44f0f0(int, std::uint16_t, std::uint16_t, std::uint32_t) {
    driving::service_hole("road_stage_gate_44f0f0", "native rewrite");
    return 0;
}

}  // namespace velora::platform
