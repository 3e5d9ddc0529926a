// The result displays of the race's 2D layer (the game's 0x4998C0 and its
// sub-displays): start, pause, countdown, goal, time over, game over, the
// stage table and the ranking rows. They draw through the call hook, which
// turns every sprite and text call into records of the HUD's lists, and keep
// their state in the GAD words of guest memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

void gad_display_4998c0(PcRaceContext& race);

void gad_start_499a30(PcRaceContext& race);
void gad_pause_49a060(PcRaceContext& race);
void gad_countdown_497900(PcRaceContext& race);
void gad_game_over_497960(PcRaceContext& race);
bool gad_stage_table_4979e0(PcRaceContext& race);
void gad_rank_row_497560(PcRaceContext& race, std::uint32_t x, std::uint32_t rank, std::uint32_t name_x,
                         std::uint32_t name_y, std::uint32_t colour, std::uint32_t y);
void gad_goal_498670(PcRaceContext& race);
void gad_time_over_499020(PcRaceContext& race);
void gad_row_time_497330(PcRaceContext& race, std::uint32_t stage, std::uint32_t x, std::uint32_t y,
                         std::uint32_t colour);

// The mode-34 miles board's eight digits (the miles counter's).
void miles_digits_497fa0(PcRaceContext& race);

namespace gad_detail {
// The game's sprintf (0x5802DD's one body) for the nine formats of the
// result displays, by the format's guest address; at most three values.
// Anything else throws std::logic_error "5802DD format not modelled".
std::string format_5802dd(PcRaceMemory& memory, std::uint32_t format, std::initializer_list<int> values);
// One step of a bounce animation record (position, allowance, velocity,
// stage) at `record`.
void anim_497220(PcRaceMemory& memory, std::uint32_t record, float start, float bounce, float rest, float brake);
// The time split of a time in milliseconds: hours, minutes, seconds and
// milliseconds, each as the 16-bit value the displays keep.
struct TimeSplit {
    std::uint16_t hours, minutes, seconds, milliseconds;
};
TimeSplit split_ms(std::uint32_t ms);
}  // namespace gad_detail

}  // namespace velora::platform
