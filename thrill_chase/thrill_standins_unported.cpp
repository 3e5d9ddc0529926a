// The Thrill Chase routines that later work builds: the thrill meter, the
// screen effects, the banners, the gates and the escorts. Each reports its
// hole and does nothing, so the mode's frame goes on.
#include "runtime/service_hole.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

using driving::service_hole;

void T::thrill_meter_45fb80() { service_hole("T::thrill_meter_45fb80", "native rewrite"); }
void T::effects_45b950() { service_hole("T::effects_45b950", "native rewrite"); }
void T::banner_460ad0() { service_hole("T::banner_460ad0", "native rewrite"); }
void T::banner_open_460970(u32, u32, u32, u32, u32) { service_hole("T::banner_open_460970", "native rewrite"); }
void T::banner_close_45bec0() { service_hole("T::banner_close_45bec0", "native rewrite"); }
void T::gates_place_4611d0(u32, u32) { service_hole("T::gates_place_4611d0", "native rewrite"); }
void T::gates_open_461080(u32) { service_hole("T::gates_open_461080", "native rewrite"); }
void T::gates_close_45c880(u32) { service_hole("T::gates_close_45c880", "native rewrite"); }
void T::escorts_45b5b0(u32, u32) { service_hole("T::escorts_45b5b0", "native rewrite"); }
void T::escort_speed_45b520() { service_hole("T::escort_speed_45b520", "native rewrite"); }
void T::escort_land_45d830() { service_hole("T::escort_land_45d830", "native rewrite"); }

}  // namespace velora::platform::traffic_module
