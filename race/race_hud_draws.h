// The sprite draws that race modules hand to the race HUD, the HUD's binding
// of a Thrill Chase run, and the HUD and race-area services a race module's
// map and draw list use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct PcVehicleDrawCall;
class PcSceneRenderer;

// One recorded HUD draw, executed after the routine that made it returns:
// the game routine it stands for (or a glyph range), that routine's
// parameters, a matrix or a position read from guest memory, and a text or
// a 2D image record. Fields a kind does not use are zero. Other modules
// build records as raw words, so the offsets are fixed.
struct RaceHudDraw {
    static constexpr std::uint32_t kGlyphRange = 0xF0000001u;
    std::uint32_t kind = 0;         // +0: x86 address of the routine, or kGlyphRange
    std::uint32_t params[7] = {};   // +4..+28: u32 or f32 by kind (params[0] high u16: bank)
    float matrix[16] = {};          // +32: a 4x4 matrix, or a position in the first three
    std::uint8_t data[72] = {};     // +96: a NUL-terminated text or a 72-byte image record
};
static_assert(sizeof(RaceHudDraw) == 168);
static_assert(offsetof(RaceHudDraw, params) == 4);
static_assert(offsetof(RaceHudDraw, matrix) == 32);
static_assert(offsetof(RaceHudDraw, data) == 96);

// What the HUD gives a Thrill Chase run: its own map callback with its user
// data, its 2D draw list, whether the run is a display, the 3D draw list and
// the renderer of a display run.
struct NativeThrillBinding {
    void* user = nullptr;
    void (*map)(void* user, PcRaceMemory& memory) = nullptr;
    std::vector<RaceHudDraw>* hud_draws = nullptr;
    bool display = false;
    std::vector<PcVehicleDrawCall>* draws = nullptr;
    PcSceneRenderer* renderer = nullptr;
};

// Lends the HUD's navigation and Thrill Chase blocks to a map.
void native_race_hud_map_thrill(NativeRuntimeContext& context, PcRaceMemory& memory);
// Lends the HUD's navigation voice queue (its write index, entries and read
// index) to a map, for translated code that drops the waiting requests.
void native_race_hud_map_voice(NativeRuntimeContext& context, PcRaceMemory& memory);
// 0x45BD30, the HUD's voice request as translated callers reach it: the
// context and three signed 16-bit words; its answer is the routine's eax.
std::uint32_t native_race_hud_voice_45bd30(NativeRuntimeContext& context, std::int16_t a0, std::int16_t a1,
                                           std::int16_t a2);
// 0x45BCD0, the navigation voice pump the request manager's frame step ends
// in: plays the queued voice requests; its answer is the routine's eax.
std::uint32_t navi_voice_pump_45bcd0(NativeRuntimeContext& context);
// Lends the attack models' blocks to a map.
void native_race_attack_map(NativeRuntimeContext& context, PcRaceMemory& memory);
// Plays another module's recorded draws on the renderer; the objects drawn.
// Its errors propagate.
std::uint32_t native_race_draw_list_execute(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                                            const std::vector<PcVehicleDrawCall>& draws);

// The HUD routines the race area passes on (0x45C470, 0x45DFB0, 0x45E000,
// 0x47FBD0): true with eax set, or false with the reason in `error`.
bool native_race_hud_service(NativeRuntimeContext& context, std::uint32_t x86, const std::uint32_t* args,
                             std::size_t count, std::uint32_t& eax, std::string& error);

}  // namespace velora::platform
