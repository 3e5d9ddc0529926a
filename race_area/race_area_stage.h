// The race area event's own routines: the area init and destroy, the sky
// queries, the per-frame control with the stage state machine, the fade,
// the stage geometry load and the ending choice. Each works on guest memory
// and reaches other game routines through the race context's call service.
// No other folder of the program includes this header (tests and
// benchmarks do).
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// 0x44CB00 and 0x44B7F0.
void race_area_init_44cb00(PcRaceContext& context);
void race_area_destroy_44b7f0(PcRaceContext& context);

// 0x44C610: the sky trigger position; 0x44C640: the number of sky steps;
// 0x44C420: the sky id block at `out` of the current stage record, or of
// the one left behind when `previous` is non-zero.
std::int16_t race_area_sky_time_44c610(const PcRaceMemory& memory);
std::uint8_t race_area_sky_steps_44c640(const PcRaceMemory& memory);
void race_area_sky_ids_44c420(PcRaceContext& context, std::uint32_t out, std::uint32_t previous);

// 0x44F7C0: one frame (the state machine, the stage step, the course-object
// step); 0x44E590: one frame of the stage state machine.
void race_area_control_44f7c0(PcRaceContext& context, std::uint32_t key);
void race_area_control_44e590(PcRaceContext& context, std::uint32_t key);

// 0x44C530: 1 while the fade runs. 0x44C310: 1 while the caller has to
// come back for geometry slot `slot`.
std::uint32_t race_area_fade_44c530(PcRaceContext& context);
std::uint32_t race_area_geometry_load_44c310(PcRaceContext& context, std::uint32_t file, std::uint32_t slot);

// 0x44D410: the ending set index, negative for none.
std::int32_t race_area_ending_44d410(PcRaceContext& context);

// 0x44EDE0: one frame of the player's race statistics.
void race_area_stats_44ede0(PcRaceContext& context);

// 0x44CF00: one frame of the stage step that keeps lane 1 a stage ahead;
// 0x44F190: one frame of the course objects (the ending object set).
void race_area_stage_44cf00(PcRaceContext& context);
void race_area_objects_44f190(PcRaceContext& context);

// The displays record draw entries into the context's draw list: 0x44F120
// the course of one frame, 0x44DE10 the stage scenery and 0x44E290 the
// stage road (for the player work and the current layout record); 0x44CD30
// and 0x451C20 the car reflections' surroundings and sky.
void race_area_display_44f120(PcRaceContext& context);
void race_area_geometry_44de10(PcRaceContext& context, std::uint32_t player_work, std::uint32_t layout);
void race_area_stage_draw_44e290(PcRaceContext& context, std::uint32_t player_work, std::uint32_t layout);
void race_env_model_44cd30(PcRaceContext& context);
void race_env_sky_451c20(PcRaceContext& context, std::uint32_t work);

// The sky task over its 288-byte work: init, control, display, and one
// sky object with its strength. (Reset 0x451DD0 and step 0x451E90 are
// declared with the area's other entries.)
void race_sky_init_451a30(PcRaceContext& context, std::uint32_t work);
void race_sky_control_451b40(PcRaceContext& context, std::uint32_t work);
void race_sky_display_4521c0(PcRaceContext& context, std::uint32_t work);
void race_sky_object_452080(PcRaceContext& context, std::uint32_t object, float strength);

}  // namespace velora::platform
