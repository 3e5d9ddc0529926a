// The arcade result screens of mode 10: twelve events in event slot 4, each
// a set of callbacks over the one event record at guest 0x780440, with the
// shared panel, stick, banner and entry-wait routines they use. Every
// routine works on the run's guest map and calls game routines through the
// run's call service (the race-end call hook).
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The event record every arcade callback receives (112 bytes).
inline constexpr std::uint32_t kArcadeRecord = 0x780440;
// The sequence script of the arcade screens and the sprite row table.
inline constexpr std::uint32_t kArcadeScript = 0x5C8BE0;
inline constexpr std::uint32_t kArcadeSpriteRows = 0x5C7170;
// The game's slot-caption object.
inline constexpr std::uint32_t kArcadeCaptions = 0x84A320;

// ---- Dispatch and the shared routines -------------------------------------------------

// Runs the arcade callback `callback` on the record `event`; false, nothing
// done, for an address that is no arcade callback.
bool arcade_event4_invoke(PcRaceContext& race, std::uint32_t callback, std::uint32_t event);
// The logo sequence's callback on the running slot's work record (0 when
// the current slot index lies past the table); true.
bool logos_event3(NativeRuntimeContext& context, PcRaceContext& race, std::uint32_t callback);
// The second name-entry screen: 0x4B42C0 its control, 0x4B2F00 its init
// (whose result is returned), any other address its display; 0 but for the
// init.
std::uint32_t name_entry2_4b2f00(NativeRuntimeContext& context, PcRaceContext& race, std::uint32_t callback);
// The sound rule: the sounds 6 to 63 play in language 0 only.
void arcade_sound_4bee60(PcRaceContext& race, std::uint32_t sound);
// The handle of a sprite made from the 12-byte sprite row at `row` with the
// group and mode words (a, b).
std::uint32_t create_row(PcRaceContext& race, std::uint32_t row, std::uint32_t a, std::uint32_t b);
// The guest address of sprite row `index` of the row table.
inline constexpr std::uint32_t arcade_row(std::uint32_t index) { return kArcadeSpriteRows + 12 * index; }
// The common timed init: closing state and hand-over bits cleared, the
// countdown and a closing delay of 60.
void arcade_timed_init(PcRaceContext& race, std::uint32_t event, std::uint16_t countdown);

void arcade_4bee80(PcRaceContext& race, std::uint32_t event);
void arcade_slots_4bf4d0(PcRaceContext& race, std::uint32_t event);
void arcade_fn11_ctrl_4bf500(PcRaceContext& race, std::uint32_t event);
void arcade_fn1_disp_4bf3f0(PcRaceContext& race, std::uint32_t event);
void arcade_fn5_disp_4c22c0(PcRaceContext& race, std::uint32_t event);
void arcade_disp_4c2420(PcRaceContext& race, std::uint32_t event);
void arcade_fn4_init_4c0060(PcRaceContext& race, std::uint32_t event);
void arcade_fn8_init_4c02b0(PcRaceContext& race, std::uint32_t event);

// ---- Sequence script, pre-steps, banner, layer-8 flag ---------------------------------

void arcade_sequence_4c2ac0(PcRaceContext& race, std::uint32_t script, std::uint32_t index);
void arcade_step2_4bffc0(PcRaceContext& race);
void arcade_step4_4c0110(PcRaceContext& race);
void arcade_step5_4c2570(PcRaceContext& race);
void arcade_step6_4bf3b0(PcRaceContext& race);
void arcade_step8_4c2610(PcRaceContext& race);
void arcade_step11_4c0de0(PcRaceContext& race);
void arcade_banner_4c0b70(PcRaceContext& race);
void arcade_banner_4c2430(PcRaceContext& race);
void arcade_layer8_4bfa20(PcRaceContext& race);

// ---- Panel, hints, arrows, entry markers, stick, side init, displays ------------------

void arcade_panel_4c0a10(PcRaceContext& race, std::uint32_t event);
void arcade_hint_4bf8d0(PcRaceContext& race, std::uint32_t event);
void arcade_arrows_4bf780(PcRaceContext& race);
void arcade_entries_4bf570(PcRaceContext& race);
// -1, 0 or 1; `repeat` is 0 or 1.
std::int32_t arcade_stick_4c0bd0(PcRaceContext& race, std::uint32_t repeat);
// Sets the cursor bytes by the steering held at the screen's start and
// clears the byte at `shown`.
void arcade_side_init(PcRaceContext& race, std::uint32_t event, std::uint32_t shown);
void arcade_fn2_disp_4c1fa0(PcRaceContext& race, std::uint32_t event);
void arcade_fn6_disp_4c1e80(PcRaceContext& race, std::uint32_t event);
void arcade_fn9_disp_4c22e0(PcRaceContext& race, std::uint32_t event);

// ---- Events fn1, fn2, fn3, fn4, fn7, fn8, fn11, fn12 ----------------------------------

void arcade_fn1_init_4bfe00(PcRaceContext& race, std::uint32_t event);
void arcade_fn1_ctrl_4c3510(PcRaceContext& race, std::uint32_t event);
void arcade_fn2_init_4bff80(PcRaceContext& race, std::uint32_t event);
void arcade_fn2_ctrl_4c3530(PcRaceContext& race, std::uint32_t event);
void arcade_fn3_init_4c2240(PcRaceContext& race, std::uint32_t event);
void arcade_fn3_ctrl_4c3960(PcRaceContext& race, std::uint32_t event);
void arcade_fn4_ctrl_4c0090(PcRaceContext& race, std::uint32_t event);
void arcade_fn7_init_4c1f10(PcRaceContext& race, std::uint32_t event);
void arcade_fn7_ctrl_4c30b0(PcRaceContext& race, std::uint32_t event);
void arcade_fn8_ctrl_4c02e0(PcRaceContext& race, std::uint32_t event);
void arcade_fn11_init_4c05f0(PcRaceContext& race, std::uint32_t event);
void arcade_fn11_dest_4bf510(PcRaceContext& race, std::uint32_t event);
void arcade_fn12_init_4bfb90(PcRaceContext& race, std::uint32_t event);
void arcade_fn12_ctrl_4c2b70(PcRaceContext& race, std::uint32_t event);

// ---- The entry routines the call hook answers -----------------------------------------

// 0x4B6EE0, 0x4B88D0, 0x4B89B0, 0x4B89E0 and 0x4B8C00: true, with the
// routine's eax in `result`, when the callee is one of them.
bool arcade_entry_invoke(PcRaceContext& race, const PcRaceCall& call, std::uint32_t& result);

// ---- The menus: the option list fn5, the course choice fn6, the music list
// fn9, the three-way choice fn10, and the logo sequence's callbacks --------------------

void arcade_fn5_init_4c01e0(PcRaceContext& race, std::uint32_t event);
void arcade_fn5_ctrl_4c3dc0(PcRaceContext& race, std::uint32_t event);
void arcade_fn6_init_4c18c0(PcRaceContext& race, std::uint32_t event);
void arcade_fn6_ctrl_4c2d20(PcRaceContext& race, std::uint32_t event);
void arcade_fn6_dest_4bfdb0(PcRaceContext& race, std::uint32_t event);
void arcade_fn9_init_4c04d0(PcRaceContext& race, std::uint32_t event);
void arcade_fn9_ctrl_4c4880(PcRaceContext& race, std::uint32_t event);
void arcade_fn10_init_4c2330(PcRaceContext& race, std::uint32_t event);
void arcade_fn10_ctrl_4c26d0(PcRaceContext& race, std::uint32_t event);
// The logo sequence's event routines 0x4AEF30 to 0x4AF280 on the running
// slot's work record; other addresses do nothing.
void race_logos_callback(PcRaceContext& race, std::uint32_t routine, std::uint32_t work);

}  // namespace velora::platform
