// The traffic routines that later work builds. Each reports its hole and
// does nothing: no traffic car is placed or driven, and no latch is set.
#include "runtime/service_hole.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform {

using driving::service_hole;

bool traffic_network_call(PcRaceContext&, std::uint32_t, std::uint32_t, const std::uint32_t*, std::size_t,
                          std::uint32_t&) {
    return false;
}

void traffic_init_47dac0(PcRaceContext&) { service_hole("traffic_init_47dac0", "native rewrite"); }
void traffic_spawn_47d8b0(PcRaceContext&) { service_hole("traffic_spawn_47d8b0", "native rewrite"); }
void traffic_control_47ec00(PcRaceContext&) { service_hole("traffic_control_47ec00", "native rewrite"); }
void traffic_car_init(PcRaceContext&, std::uint32_t, std::uint32_t) {
    service_hole("traffic_car_init", "native rewrite");
}
void traffic_car_control_47e780(PcRaceContext&, std::uint32_t) {
    service_hole("traffic_car_control_47e780", "native rewrite");
}

}  // namespace velora::platform
