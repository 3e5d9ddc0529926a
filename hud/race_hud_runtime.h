// The race HUD runtime of one context: the HUD publishers' host state, the
// pending sound requests and the bookkeeping of what could not be run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/frontend_items.h"
#include "hud/gad_pub.h"
#include "hud/navi_pub.h"
#include "hud/navi_voice.h"

namespace velora::platform {

struct NativeRuntimeContext;

class NativeRaceHudRuntime {
public:
    GadPubState gad;          // the GAD_PUB blocks, also the race end's
    float gad_level = 0.0f;   // what the GAD control writes back
    NaviPubGlobals navi;      // the NAVI_PUB blocks
    NaviVoiceQueue voice;
    std::vector<std::uint32_t> sound_requests;        // since the last drain
    std::map<std::uint32_t, std::uint32_t> sound_counts;  // requests per sound id
    std::uint32_t sounds_enqueued = 0;
    std::uint32_t sounds_dropped = 0;
    std::uint32_t frame = 0;                            // the context's frame at the latest entry
    std::map<std::uint32_t, std::uint32_t> missing;     // notes per x86 address, whole run
    std::vector<std::uint64_t> first_frame;             // frame << 32 | address, at each first note
    std::map<std::uint32_t, std::uint32_t> missing_this_frame;
    std::uint32_t missing_frame = 0;
    std::string fault;
    // The HUD words the race end's calls read and write: the values of
    // 0x45B820 and 0x45B830, the word 0x4B8E20 clears and the one 0x4B8E30
    // sets, the banner sprite 0x4B9C80 keeps with its flag, and the car
    // table 0x4B99D0 reads by car id.
    std::uint32_t word_45b820 = 0;
    std::uint32_t word_45b830 = 0;
    std::uint32_t word_4b8e20 = 0;
    std::uint32_t word_4b8e30 = 0;
    std::uint32_t kept_sprite = 0;
    std::uint32_t kept_sprite_flag = 0;
    std::array<std::uint32_t, 32> car_table{};

    // What the displays draw and what their execution counted.
    std::array<std::uint8_t, 43> bank_bind_tried{};  // SPRANI banks 32..74, tried once each
    std::string bank_bind_error;
    std::uint32_t arcade_displays = 0;
    SpraniGlobals sprani{0xFFFFFFFFu, 0, 0};
    std::vector<RaceHudDraw> draws;
    std::vector<SpraniDraw> sprani_draws;
    const std::vector<FrontendGlyph>* race_end_glyphs = nullptr;  // set while race-end draws run
    std::array<float, 3> saved_2d_transform{};
    std::uint8_t navi_ready = 0;
    std::uint8_t navi_failed = 0;
    std::map<std::uint32_t, std::uint32_t> unmapped_reads;
    std::map<std::uint32_t, std::uint32_t> draws_executed;   // by kind
    std::map<std::uint32_t, std::uint32_t> scenes_rendered;  // by scene id
    std::uint32_t gad_displays = 0;
    std::uint32_t navi_displays = 0;
};

// Records one call that could not be run; 0 is ignored.
void note(NativeRaceHudRuntime& hud, std::uint32_t address);
// Moves the pending sound requests into the game's sound ring, counting
// what the ring took and what its gate refused.
void drain_sounds(NativeRuntimeContext& context, NativeRaceHudRuntime& hud);

}  // namespace velora::platform
