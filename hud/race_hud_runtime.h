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
#include "race/race_hud_draws.h"
#include "race/sprani_draw.h"

namespace velora::driving {
struct CourseProbe;
struct PcMatrixStack;
}  // namespace velora::driving

namespace velora::platform {

struct NativeRuntimeContext;
struct FrontendGlyph;
struct PcVehicleDrawCall;
class PcSceneRenderer;

class NativeRaceHudRuntime;

// The user data of the navigation code's ground query; a null renderer
// answers nothing.
struct GroundUser {
    NativeRuntimeContext* context = nullptr;
    PcSceneRenderer* renderer = nullptr;
};

// The user data of the Thrill Chase runner.
struct ThrillRunUser {
    NativeRuntimeContext* context = nullptr;
    NativeRaceHudRuntime* runtime = nullptr;
    driving::PcMatrixStack* stack = nullptr;
    NaviPubServices* services = nullptr;
    PcSceneRenderer* renderer = nullptr;
};

class NativeRaceHudRuntime {
public:
    std::array<std::uint8_t, 43> bank_bind_tried{};  // animation banks 32..74 a binding was tried for
    std::string bank_bind_error;
    std::uint32_t arcade_displays = 0;
    // Zero blocks lent read-only at 0x810120 and 0x813738 while the context
    // keeps no ghosts.
    std::array<std::uint8_t, 816> ghost_stand_in{};
    std::array<std::uint8_t, 16> ghost_stand_in_tail{};
    SpraniGlobals sprani;                 // its first word is mapped at 0x7551B4
    std::vector<SpraniDraw> sprani_pool;  // nothing fills it; its size is printed
    GadPubState gad;          // the GAD_PUB blocks, also the race end's
    float gad_level = 0.0f;   // what the GAD control writes back
    NaviPubGlobals navi;      // the NAVI_PUB blocks
    PcRaceMemory memory;      // the guest map of every HUD call, rebuilt per call
    std::vector<RaceHudDraw> draws;        // of the current call
    std::vector<SpraniDraw> sprani_draws;  // of the current call
    const std::vector<FrontendGlyph>* race_end_glyphs = nullptr;  // set while race-end draws run
    SpraniTransform saved_2d_transform{};
    // Read-only mirrors, refreshed by every map rebuild.
    std::vector<std::uint8_t> event_records = std::vector<std::uint8_t>(410 * 60);  // 0x799B30
    std::vector<std::uint8_t> event_flags = std::vector<std::uint8_t>(410);         // 0x79FB48
    std::uint32_t preset_word = 0;        // 0x78024C
    std::uint32_t variant_word = 0;       // 0x780258
    std::uint32_t race_state_word = 0;    // 0x78026C
    std::array<std::uint32_t, 2> racer_buffers{};  // 0x80FB00, 0x80FB1C
    std::uint32_t race_record_address = 0;         // 0x83637C
    std::uint8_t mission_end_flag = 0;             // 0x836374
    std::array<std::uint8_t, 8> network_pad{};     // 0x956BB4, writable
    std::uint8_t navi_ready = 0;
    std::uint8_t navi_failed = 0;
    NaviVoiceQueue voice;
    std::uint8_t mission_ui_built = 0;
    std::vector<std::uint32_t> sound_requests;        // since the last drain
    std::map<std::uint32_t, std::uint32_t> sound_counts;  // requests per sound id
    std::uint32_t sounds_enqueued = 0;
    std::uint32_t sounds_dropped = 0;
    std::uint32_t frame = 0;                            // the context's frame at the latest entry
    std::map<std::uint32_t, std::uint32_t> missing;     // notes per x86 address, whole run
    std::vector<std::uint64_t> first_frame;             // frame << 32 | address, at each first note
    std::map<std::uint32_t, std::uint32_t> missing_this_frame;
    std::uint32_t missing_frame = 0;
    std::map<std::uint32_t, std::uint32_t> unmapped_reads;   // guest address outside the map, per count
    std::map<std::uint32_t, std::uint32_t> draws_executed;   // per draw kind
    std::map<std::uint32_t, std::uint32_t> scenes_rendered;  // per animation scene
    std::array<std::uint32_t, 3> sprani_counts{};
    std::uint32_t gad_inits = 0, gad_controls = 0, gad_displays = 0, gad_clears = 0;
    std::uint32_t navi_inits = 0, navi_controls = 0, navi_displays = 0, navi_destroys = 0;
    std::uint32_t mission_controls = 0;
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
    // The word the race end's runs see at 0x84BD00: a LAN race's rating
    // change, or the measure variant 4's miles take. It lasts from the run
    // that stores it to the one that uses it.
    std::array<std::uint8_t, 4> end_word{};
    // The user data of the services a display call fills, which outlive the
    // call that fills them.
    GroundUser display_ground;
    ThrillRunUser display_thrill;
};

// Records one call that could not be run; 0 is ignored.
void note(NativeRaceHudRuntime& hud, std::uint32_t address);
// Rebuilds the guest map from the current host state.
void rebuild(NativeRuntimeContext& context, NativeRaceHudRuntime& hud);

// Answers kind 0x100 with a renderer through the course's height query.
bool ground_43eb60(void* user, unsigned kind, driving::CourseProbe& probe, unsigned& hint);

// Runs one Thrill Chase routine the navigation code calls, then turns what
// it drew into HUD and model draws.
bool thrill_run(void* user, unsigned routine);
// Turns what one Thrill Chase run produced into the runtime's draws and the
// renderer's model draws; what cannot be run is noted.
void thrill_apply(ThrillRunUser& user, const std::vector<RaceHudDraw>& draws,
                  const std::vector<PcVehicleDrawCall>& models);
// The Thrill Chase binding's map: the HUD's blocks.
void thrill_map(void* user, PcRaceMemory& memory);

// Fills every member of a services record for one navigation call; the
// ground and runner user data live in the caller's frame.
void fill_navi_services(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, driving::PcMatrixStack& stack,
                        NaviPubServices& services, GroundUser& ground, ThrillRunUser& thrill,
                        PcSceneRenderer* renderer);

// The six publisher callbacks (init, clear and control of GAD_PUB; init,
// control and destroy of NAVI_PUB): true for those, false for any other
// before the runtime exists. The middle two words are not used.
bool native_race_hud_event_invoke(NativeRuntimeContext& context, std::uint32_t callback, std::uint32_t,
                                  std::uint32_t, driving::PcMatrixStack& stack, PcSceneRenderer* renderer);
// One status line, and the whole report for the result log.
std::string native_race_hud_status(const NativeRuntimeContext& context);
std::string native_race_hud_report(const NativeRuntimeContext& context);

// Moves the pending sound requests into the game's sound ring, counting
// what the ring took and what its gate refused.
void drain_sounds(NativeRuntimeContext& context, NativeRaceHudRuntime& hud);

}  // namespace velora::platform
