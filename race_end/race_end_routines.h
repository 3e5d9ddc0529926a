// The race end's rewrites that its mode and event dispatch run, by game
// routine. Each takes the run's race context.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The modes after a race: enter, control and leave callbacks.
void mode7_init_48ae40(PcRaceContext& race);
void mode7_control_49f360(PcRaceContext& race);
void mode7_exit_49f370(PcRaceContext& race);
void mode9_control_48ae50(PcRaceContext& race);
void mode10_init_48b210(PcRaceContext& race);
void mode10_control_48ae90(PcRaceContext& race);
void mode10_exit_48b070(PcRaceContext& race);
void mode11_control_48b0b0(PcRaceContext& race);
void mode12_init_48b0f0(PcRaceContext& race);
void mode12_control_48b120(PcRaceContext& race);
void mode12_exit_48b2a0(PcRaceContext& race);
void mode19_init_49c9c0(PcRaceContext& race);
void mode19_control_49cc50(PcRaceContext& race);
void mode19_exit_49cfd0(PcRaceContext& race);
void mode20_init_49a1e0(PcRaceContext& race);
void mode20_control_49a280(PcRaceContext& race);
void mode20_exit_49d1e0(PcRaceContext& race);
void mode21_init_49a2e0(PcRaceContext& race);
void mode21_control_49d210(PcRaceContext& race);
void mode22_init_49a370(PcRaceContext& race);
void mode22_control_49a400(PcRaceContext& race);
void mode23_init_49a450(PcRaceContext& race);
void mode23_control_49a480(PcRaceContext& race);
void mode25_init_49a790(PcRaceContext& race);
void mode25_control_49a800(PcRaceContext& race);
void mode25_exit_49a920(PcRaceContext& race);
void mode27_init_49adc0(PcRaceContext& race);
void mode27_control_49aea0(PcRaceContext& race);
void mode27_exit_49aed0(PcRaceContext& race);
void mode28_init_49b170(PcRaceContext& race);
void mode28_control_49af90(PcRaceContext& race);
void mode29_control_49b130(PcRaceContext& race);
void mode29_exit_49b140(PcRaceContext& race);
void mode30_control_49b190(PcRaceContext& race);
void mode31_init_49ab90(PcRaceContext& race);
void mode31_control_49ac00(PcRaceContext& race);
void mode31_exit_49ac80(PcRaceContext& race);
void mode33_init_49d4a0(PcRaceContext& race);
void mode33_control_49d850(PcRaceContext& race);
void mode34_init_49b470(PcRaceContext& race);
void mode34_control_49b570(PcRaceContext& race);
void mode34_exit_49b7c0(PcRaceContext& race);
void mode35_init_49b7e0(PcRaceContext& race);
void mode35_control_49d9c0(PcRaceContext& race);
void mode35_exit_49dae0(PcRaceContext& race);
void mode36_init_4981a0(PcRaceContext& race);
void mode36_control_4981f0(PcRaceContext& race);
void mode36_exit_4983d0(PcRaceContext& race);
// 0x49A4F0 and 0x49D2E0: the race close; one body answers both.
void race_close_49a4f0(PcRaceContext& race);

// The game's shared race-mode callbacks (0x49E790 to 0x49F2F0).
void race_modes_callback(PcRaceContext& race, std::uint32_t callback);

// The event routines of the result screen's route map and course progress.
void route_init_4ae750(PcRaceContext& race);
void route_control_4ae960(PcRaceContext& race);
void route_destroy_4aed20(PcRaceContext& race);
void ta_result_init_4aed50(PcRaceContext& race);
void ta_result_control_4aeec0(PcRaceContext& race);
void ta_result_destroy_4aeee0(PcRaceContext& race);
// The progress bar's last frame for the stop words (stage reached, second
// half, fraction covered).
std::int32_t ta_result_last_frame(std::int32_t stage, std::uint32_t half, float fraction);

}  // namespace velora::platform
