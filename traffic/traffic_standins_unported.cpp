// The traffic routines that later work builds. Each reports its hole and
// does nothing: no traffic car is placed or driven, and no latch is set.
#include "runtime/service_hole.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform {

using driving::service_hole;

// Of the LAN-car routines only the contact pass is native so far.
bool traffic_network_call(PcRaceContext& race, std::uint32_t x86, std::uint32_t, const std::uint32_t*, std::size_t,
                          std::uint32_t& result) {
    if (x86 != 0x4F9EA0) return false;
    traffic_module::T t(race);
    t.collide_4f9ea0();
    result = 0;
    return true;
}

void traffic_init_47dac0(PcRaceContext&) { service_hole("traffic_init_47dac0", "native rewrite"); }
void traffic_spawn_47d8b0(PcRaceContext&) { service_hole("traffic_spawn_47d8b0", "native rewrite"); }
void traffic_control_47ec00(PcRaceContext&) { service_hole("traffic_control_47ec00", "native rewrite"); }

}  // namespace velora::platform

namespace velora::platform::traffic_module {

// Rival routines that translated callers reach through the router: each
// refuses with its own address until its rewrite lands.

void T::appear_47c8a0() {
    driving::service_hole("T::appear_47c8a0", "native rewrite");
    throw TrafficUnported(0x47C8A0, "rival advance not ported");
}

}  // namespace velora::platform::traffic_module
