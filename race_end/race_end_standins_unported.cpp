// Race-end rewrites that later work builds. Each answers as an unported
// routine does: one service-hole line under its own name (which carries its
// address), nothing done, the call taken.
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "runtime/service_hole.h"

namespace velora::platform {

void race_modes_callback(PcRaceContext&, std::uint32_t) {
    driving::service_hole("race_modes_callback", "native rewrite");
}

}  // namespace velora::platform
