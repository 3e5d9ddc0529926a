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
void arcade_event4_invoke(PcRaceContext&, std::uint32_t, std::uint32_t) {
    driving::service_hole("arcade_event4_invoke", "native rewrite");
}
void logos_event3(NativeRuntimeContext&, PcRaceContext&, std::uint32_t) {
    driving::service_hole("logos_event3", "native rewrite");
}
void name_entry2_4b2f00(NativeRuntimeContext&, PcRaceContext&, std::uint32_t) {
    driving::service_hole("name_entry2_4b2f00", "native rewrite");
}

}  // namespace velora::platform
