// Race-end rewrites that later work builds. Each answers as an unported
// routine does: one service-hole line under its own name (which carries its
// address), nothing done, the call taken.
#include "race_end/gad_displays.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "runtime/service_hole.h"

namespace velora::platform {

void mode7_init_48ae40(PcRaceContext&) { driving::service_hole("mode7_init_48ae40", "native rewrite"); }
void mode7_control_49f360(PcRaceContext&) { driving::service_hole("mode7_control_49f360", "native rewrite"); }
void mode7_exit_49f370(PcRaceContext&) { driving::service_hole("mode7_exit_49f370", "native rewrite"); }
void mode9_control_48ae50(PcRaceContext&) { driving::service_hole("mode9_control_48ae50", "native rewrite"); }
void mode10_init_48b210(PcRaceContext&) { driving::service_hole("mode10_init_48b210", "native rewrite"); }
void mode10_control_48ae90(PcRaceContext&) { driving::service_hole("mode10_control_48ae90", "native rewrite"); }
void mode10_exit_48b070(PcRaceContext&) { driving::service_hole("mode10_exit_48b070", "native rewrite"); }
void mode11_control_48b0b0(PcRaceContext&) { driving::service_hole("mode11_control_48b0b0", "native rewrite"); }
void mode12_init_48b0f0(PcRaceContext&) { driving::service_hole("mode12_init_48b0f0", "native rewrite"); }
void mode12_control_48b120(PcRaceContext&) { driving::service_hole("mode12_control_48b120", "native rewrite"); }
void mode12_exit_48b2a0(PcRaceContext&) { driving::service_hole("mode12_exit_48b2a0", "native rewrite"); }
void mode20_init_49a1e0(PcRaceContext&) { driving::service_hole("mode20_init_49a1e0", "native rewrite"); }
void mode20_control_49a280(PcRaceContext&) { driving::service_hole("mode20_control_49a280", "native rewrite"); }
void mode20_exit_49d1e0(PcRaceContext&) { driving::service_hole("mode20_exit_49d1e0", "native rewrite"); }
void mode21_init_49a2e0(PcRaceContext&) { driving::service_hole("mode21_init_49a2e0", "native rewrite"); }
void mode21_control_49d210(PcRaceContext&) { driving::service_hole("mode21_control_49d210", "native rewrite"); }
void mode22_init_49a370(PcRaceContext&) { driving::service_hole("mode22_init_49a370", "native rewrite"); }
void mode22_control_49a400(PcRaceContext&) { driving::service_hole("mode22_control_49a400", "native rewrite"); }
void mode23_init_49a450(PcRaceContext&) { driving::service_hole("mode23_init_49a450", "native rewrite"); }
void mode23_control_49a480(PcRaceContext&) { driving::service_hole("mode23_control_49a480", "native rewrite"); }
void mode25_init_49a790(PcRaceContext&) { driving::service_hole("mode25_init_49a790", "native rewrite"); }
void mode25_control_49a800(PcRaceContext&) { driving::service_hole("mode25_control_49a800", "native rewrite"); }
void mode25_exit_49a920(PcRaceContext&) { driving::service_hole("mode25_exit_49a920", "native rewrite"); }
void mode27_init_49adc0(PcRaceContext&) { driving::service_hole("mode27_init_49adc0", "native rewrite"); }
void mode27_control_49aea0(PcRaceContext&) { driving::service_hole("mode27_control_49aea0", "native rewrite"); }
void mode27_exit_49aed0(PcRaceContext&) { driving::service_hole("mode27_exit_49aed0", "native rewrite"); }
void mode28_init_49b170(PcRaceContext&) { driving::service_hole("mode28_init_49b170", "native rewrite"); }
void mode28_control_49af90(PcRaceContext&) { driving::service_hole("mode28_control_49af90", "native rewrite"); }
void mode29_control_49b130(PcRaceContext&) { driving::service_hole("mode29_control_49b130", "native rewrite"); }
void mode29_exit_49b140(PcRaceContext&) { driving::service_hole("mode29_exit_49b140", "native rewrite"); }
void mode30_control_49b190(PcRaceContext&) { driving::service_hole("mode30_control_49b190", "native rewrite"); }
void mode31_init_49ab90(PcRaceContext&) { driving::service_hole("mode31_init_49ab90", "native rewrite"); }
void mode31_control_49ac00(PcRaceContext&) { driving::service_hole("mode31_control_49ac00", "native rewrite"); }
void mode31_exit_49ac80(PcRaceContext&) { driving::service_hole("mode31_exit_49ac80", "native rewrite"); }
void mode34_init_49b470(PcRaceContext&) { driving::service_hole("mode34_init_49b470", "native rewrite"); }
void mode34_control_49b570(PcRaceContext&) { driving::service_hole("mode34_control_49b570", "native rewrite"); }
void mode34_exit_49b7c0(PcRaceContext&) { driving::service_hole("mode34_exit_49b7c0", "native rewrite"); }
void mode35_init_49b7e0(PcRaceContext&) { driving::service_hole("mode35_init_49b7e0", "native rewrite"); }
void mode35_control_49d9c0(PcRaceContext&) { driving::service_hole("mode35_control_49d9c0", "native rewrite"); }
void mode35_exit_49dae0(PcRaceContext&) { driving::service_hole("mode35_exit_49dae0", "native rewrite"); }
void mode36_init_4981a0(PcRaceContext&) { driving::service_hole("mode36_init_4981a0", "native rewrite"); }
void mode36_control_4981f0(PcRaceContext&) { driving::service_hole("mode36_control_4981f0", "native rewrite"); }
void mode36_exit_4983d0(PcRaceContext&) { driving::service_hole("mode36_exit_4983d0", "native rewrite"); }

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
void miles_digits_497fa0(PcRaceContext&) { driving::service_hole("miles_digits_497fa0", "native rewrite"); }

}  // namespace velora::platform
