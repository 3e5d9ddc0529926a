// Arcade routines being rewritten: each answers as unported for now.
#include "race_end/race_end_arcade.h"
#include "runtime/service_hole.h"

namespace velora::platform {

// Shares its name and signature with the body in arcade_panel.cpp. A program can hold only one
// definition of each, so linking both files fails on duplicate symbols; a stub has to go when its
// body is linked. The string repeats the function's name and must be changed along with it.
void arcade_panel_4c0a10(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_panel_4c0a10", "native rewrite"); }
void arcade_hint_4bf8d0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_hint_4bf8d0", "native rewrite"); }
void arcade_fn2_disp_4c1fa0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn2_disp_4c1fa0", "native rewrite"); }
void arcade_fn6_disp_4c1e80(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn6_disp_4c1e80", "native rewrite"); }
void arcade_fn9_disp_4c22e0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn9_disp_4c22e0", "native rewrite"); }
// The entry address goes unused and unnamed here. No stub reads or writes race memory itself, so
// the record stays as the caller left it unless service_hole changes it.
void arcade_fn1_init_4bfe00(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn1_init_4bfe00", "native rewrite"); }
void arcade_fn1_ctrl_4c3510(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn1_ctrl_4c3510", "native rewrite"); }
void arcade_fn2_init_4bff80(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn2_init_4bff80", "native rewrite"); }
void arcade_fn2_ctrl_4c3530(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn2_ctrl_4c3530", "native rewrite"); }
void arcade_fn3_init_4c2240(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn3_init_4c2240", "native rewrite"); }
void arcade_fn3_ctrl_4c3960(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn3_ctrl_4c3960", "native rewrite"); }
void arcade_fn4_ctrl_4c0090(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn4_ctrl_4c0090", "native rewrite"); }
void arcade_fn7_init_4c1f10(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn7_init_4c1f10", "native rewrite"); }
void arcade_fn7_ctrl_4c30b0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn7_ctrl_4c30b0", "native rewrite"); }
void arcade_fn8_ctrl_4c02e0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn8_ctrl_4c02e0", "native rewrite"); }
void arcade_fn11_init_4c05f0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn11_init_4c05f0", "native rewrite"); }
void arcade_fn11_dest_4bf510(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn11_dest_4bf510", "native rewrite"); }
void arcade_fn12_init_4bfb90(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn12_init_4bfb90", "native rewrite"); }
void arcade_fn12_ctrl_4c2b70(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_fn12_ctrl_4c2b70", "native rewrite"); }
// Steps take no record address. In arcade_script.cpp they are reached from arcade_sequence_4c2ac0,
// and those that need the record, 2 and 11, fetch its pointer themselves.
void arcade_step2_4bffc0(PcRaceContext&) { driving::service_hole("arcade_step2_4bffc0", "native rewrite"); }
void arcade_step4_4c0110(PcRaceContext&) { driving::service_hole("arcade_step4_4c0110", "native rewrite"); }
void arcade_step5_4c2570(PcRaceContext&) { driving::service_hole("arcade_step5_4c2570", "native rewrite"); }
void arcade_step6_4bf3b0(PcRaceContext&) { driving::service_hole("arcade_step6_4bf3b0", "native rewrite"); }
void arcade_step8_4c2610(PcRaceContext&) { driving::service_hole("arcade_step8_4c2610", "native rewrite"); }
void arcade_step11_4c0de0(PcRaceContext&) { driving::service_hole("arcade_step11_4c0de0", "native rewrite"); }
// Only the address suffix tells the two banners apart, and they are not interchangeable: in
// arcade_script.cpp 4c0b70 starts the banner and clears its phase, while 4c2430 moves it on.
void arcade_banner_4c0b70(PcRaceContext&) { driving::service_hole("arcade_banner_4c0b70", "native rewrite"); }
void arcade_banner_4c2430(PcRaceContext&) { driving::service_hole("arcade_banner_4c2430", "native rewrite"); }
void arcade_layer8_4bfa20(PcRaceContext&) { driving::service_hole("arcade_layer8_4bfa20", "native rewrite"); }
void arcade_arrows_4bf780(PcRaceContext&) { driving::service_hole("arcade_arrows_4bf780", "native rewrite"); }
void arcade_entries_4bf570(PcRaceContext&) { driving::service_hole("arcade_entries_4bf570", "native rewrite"); }
// The two words are the script's address and the index to start from, in that order; both are
// plain u32, so a swap would compile.
void arcade_sequence_4c2ac0(PcRaceContext&, std::uint32_t, std::uint32_t) { driving::service_hole("arcade_sequence_4c2ac0", "native rewrite"); }
// The only stub with a result. The return satisfies the signature should service_hole come back,
// and 0 is the value arcade_panel.cpp uses for no step.
std::int32_t arcade_stick_4c0bd0(PcRaceContext&, std::uint32_t) { driving::service_hole("arcade_stick_4c0bd0", "native rewrite"); return 0; }
// The last word is the address of a byte to clear, not a flag value.
void arcade_side_init(PcRaceContext&, std::uint32_t, std::uint32_t) { driving::service_hole("arcade_side_init", "native rewrite"); }

}  // namespace velora::platform
