// What the native runtime uses of the race HUD and the 2D sprites.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_items.h"
#include "race/sprite_2d_runtime.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race HUD's own runtime (hud/race_hud_runtime.h).
class NativeRaceHudRuntime;

// The 2D sprite runtime of one context. The state comes first, so the
// record's address is the state's.
class NativeSprite2d {
public:
    PcSprite2dState sprite_state;
    // The result of every bank load tried, by bank number; a bank with an
    // entry is never tried again.
    std::map<std::uint32_t, std::string> bank_status;
    std::uint32_t displays = 0;      // sprite pool displays run (0x428170)
    std::uint32_t flushes = 0;       // flushes run (0x42D710)
    std::uint32_t last_draws = 0;    // draw calls of the latest flush
    std::uint32_t frames_drawn = 0;  // flushes that drew anything
    std::uint32_t inits = 0;         // animation init events (0x427E30)
    std::uint32_t controls = 0;      // animation control events (0x427F70)
    std::uint32_t init_mode = 0;     // the game mode at the latest init
    // The frontend's items of the current frame.
    std::vector<FrontendGlyph> frontend_glyphs;
    std::vector<FrontendListImage> frontend_images;
    std::vector<FrontendWindowIcon> frontend_icons;
    std::uint32_t ui_displays = 0;  // frontend UI displays (0x49E4B0) with something to draw
    std::uint32_t glyphs = 0;       // glyphs those displays queued
    std::uint32_t images = 0;       // list images they queued
    std::uint32_t icons = 0;        // icons they drew
};

// Created on first use.
NativeRaceHudRuntime& native_race_hud(NativeRuntimeContext& context);

// What the race end's map takes of the race HUD: its blocks at 0x836630
// (232 bytes), 0x67EE38 (28), 0x67EF60 (16) and 0x7F2560 (384), mapped over
// the race end's own bytes there, and its word at 0x84BD00 (null while the
// HUD runtime does not exist; it is not made for the word).
void native_race_hud_map_end_blocks(NativeRuntimeContext& context, PcRaceMemory& memory);
std::uint8_t* native_race_hud_end_word(NativeRuntimeContext& context);
NativeSprite2d& native_sprite2d(NativeRuntimeContext& context);

}  // namespace velora::platform
