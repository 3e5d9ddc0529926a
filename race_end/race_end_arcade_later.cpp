// Arcade callbacks that later work builds: the option list (fn5), the
// course choice (fn6), the music list (fn9) and the three-way choice
// (fn10). Each answers as an unported routine does: one
// service-hole line under its own name (which carries its address), nothing
// done, the call taken.
#include "race_end/race_end_arcade.h"
#include "runtime/service_hole.h"

namespace velora::platform {

using driving::service_hole;

void arcade_fn6_init_4c18c0(PcRaceContext&, std::uint32_t) { service_hole("arcade_fn6_init_4c18c0", "native rewrite"); }
void arcade_fn6_ctrl_4c2d20(PcRaceContext&, std::uint32_t) { service_hole("arcade_fn6_ctrl_4c2d20", "native rewrite"); }
void arcade_fn6_dest_4bfdb0(PcRaceContext&, std::uint32_t) { service_hole("arcade_fn6_dest_4bfdb0", "native rewrite"); }

}  // namespace velora::platform
