// The race HUD's blocks as the Thrill Chase code reaches them from another
// module's guest map: the navigation blocks, the race words the mode reads,
// the robots' blocks and the voice queue, all writable, later ones winning
// over the navigation bytes they cover. And the runner through which the
// navigation code calls that mode's routines.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

#include "hud/race_hud_runtime.h"
#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

// Lends the HUD's and the race's live storage to the Thrill Chase code by guest address, runs that
// code's routines and carries out the drawing they ask for. A run binds the map callback and two
// local lists, one for HUD draws and one for vehicle models, then rebuilds the HUD's own map and
// works through the lists. The maps lead to the live state, so guest writes land there directly
// and the storage must stay in place while a map is in use. Work that cannot be carried out is
// noted in the HUD runtime.
void native_race_hud_map_thrill(NativeRuntimeContext& context, PcRaceMemory& memory) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    // The first four navigation blocks; the fifth (0x7F9400) is not the mode's.
    for (std::size_t i = 0; i < 4; ++i) {
        const NaviPubGlobals::Block& b = NaviPubGlobals::kBlocks[i];
        // These go in first because a later mapping wins; placed after the race words, they would
        // cover them wherever the two overlap.
        memory.map(b.guest, hud.navi.bytes() + b.offset, b.length);
    }
    NativeRaceState& race = context.race;
    memory.map(0x84210C, race.g_84210c.data(), race.g_84210c.size());
    memory.map(0x7F1938, race.g_7f1938.data(), race.g_7f1938.size());
    memory.map(0x7F2428, race.g_7f2428.data(), race.g_7f2428.size());
    memory.map(0x7F8ABC, race.g_7f8abc.data(), race.g_7f8abc.size());
    memory.map(0x655B59, context.start.g_655b59.data(), context.start.g_655b59.size());
    std::array<std::uint8_t, 4>& models = native_race_end(context).word_7d2698;
    memory.map(0x7D2698, models.data(), models.size());
    memory.map(0x84DEF8, race.g_84def8.data(), race.g_84def8.size());
    // The robots' own vectors, never a copy.
    PcRaceRobotState& robot = race.robots.robot;
    memory.map(PcRaceRobotState::kGlobals, robot.globals.data(), robot.globals.size());
    memory.map(PcRaceRobotState::kWorks, robot.works.data(), robot.works.size());
    memory.map(PcRaceRobotState::kData, robot.data.data(), robot.data.size());
    native_race_hud_map_voice(context, memory);
    // The start word is mapped only here, so a map filled by native_race_hud_map_voice alone does
    // not include it.
    memory.map(0x7F8B40, reinterpret_cast<std::uint8_t*>(&hud.voice.start), sizeof hud.voice.start);
}

// The write and read words are mapped as raw bytes, so a guest store moves the queue itself. In
// guest addresses the entries begin 4 bytes after the write word, and the read word lies 716 bytes
// after the start of the entries.
void native_race_hud_map_voice(NativeRuntimeContext& context, PcRaceMemory& memory) {
    NaviVoiceQueue& voice = native_race_hud(context).voice;
    memory.map(0x7F1994, reinterpret_cast<std::uint8_t*>(&voice.write), sizeof voice.write);
    memory.map(0x7F1998, voice.entries.data(), voice.entries.size());
    memory.map(0x7F1C64, reinterpret_cast<std::uint8_t*>(&voice.read), sizeof voice.read);
}

// The untyped user pointer must be a ThrillRunUser with its context set, as thrill_run binds it.
void thrill_map(void* user, PcRaceMemory& memory) {
    native_race_hud_map_thrill(*static_cast<ThrillRunUser*>(user)->context, memory);
}

namespace {

// Copies the bytes instead of casting the pointer, so a field declared with another type can be
// read as a float without breaking the aliasing rules. The offset counts from the start of the
// record and must leave four bytes inside it.
float f32_at(const RaceHudDraw& d, std::size_t offset) {
    float value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&d) + offset, 4);
    return value;
}

std::int32_t i32_at(const RaceHudDraw& d, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&d) + offset, 4);
    return value;
}

// The NUL-terminated text in the 16 bytes at +16.
std::string_view text_at_16(const RaceHudDraw& d) {
    const char* text = reinterpret_cast<const char*>(&d) + 16;
    // A text that fills all 16 bytes has no terminator and is taken whole. The view points into
    // the draw, which must outlive it.
    return std::string_view(text, strnlen(text, 16));
}

void run_thrill_draw(ThrillRunUser& u, const RaceHudDraw& d) {
    NativeRaceHudRuntime& hud = *u.runtime;
    // This kind needs no navigation services, so it is settled before the null test that stops the
    // others.
    if (d.kind == 0x4289E0) {
        hud.draws.push_back(d);
        std::array<float, 16> matrix;
        std::memcpy(matrix.data(), d.matrix, sizeof matrix);
        sprani_draw_428a10(u.context->frontend.sprites, hud.sprani, *u.stack, d.params[0], &matrix, d.params[1],
                           i32_at(d, 16), 1.0f, f32_at(d, 20), 0.0f, hud.sprani_draws, hud.saved_2d_transform);
        return;
    }
    if (u.services == nullptr) {
        note(hud, d.kind);
        return;
    }
    NaviPubServices& s = *u.services;
    switch (d.kind) {
        case 0x4BC990:
            // The record's bytes mean different things by kind: those at +16 are text here, but a
            // float for 4295D0.
            if (!navi_digits_4ba9d0(s, d.params[0], i32_at(d, 8), i32_at(d, 12), text_at_16(d), 9, 1.0f))
                note(hud, 0x4BC990);
            break;
        case 0x4295D0:
            // For this kind the matrix field holds loose values: its first three floats form one
            // argument and the fourth is the last argument.
            if (!navi_sprite3d_4295d0(s, d.params[0], {d.matrix[0], d.matrix[1], d.matrix[2]}, i32_at(d, 8),
                                      i32_at(d, 12), f32_at(d, 16), f32_at(d, 20), f32_at(d, 24), d.params[6],
                                      d.matrix[3]))
                note(hud, 0x4295D0);
            break;
        case 0x429530: navi_emit_draw(s, d); break;
        default: note(hud, d.kind); break;
    }
}

}  // namespace

void thrill_apply(ThrillRunUser& u, const std::vector<RaceHudDraw>& draws,
                  const std::vector<PcVehicleDrawCall>& models) {
    NativeRaceHudRuntime& hud = *u.runtime;
    for (const RaceHudDraw& d : draws) run_thrill_draw(u, d);
    if (models.empty()) return;
    // The HUD draws above are already done by now; without a renderer only the models are dropped,
    // under one note.
    if (u.renderer == nullptr) {
        note(hud, 0x405360);
        return;
    }
    try {
        native_race_draw_list_execute(*u.context, *u.renderer, models);
    } catch (const std::exception& e) {
        note(hud, 0x405360);
        // An earlier fault is kept, so the text names the first thing that went wrong.
        if (hud.fault.empty()) hud.fault = std::string("thrill models: ") + e.what();
    }
}

bool thrill_run(void* user, unsigned routine) {
    ThrillRunUser& u = *static_cast<ThrillRunUser*>(user);
    NativeRuntimeContext& context = *u.context;
    NativeRaceHudRuntime& hud = *u.runtime;
    // The pair links run only in mode 9.
    if (routine == 0x46ED20 && guest_word(context.race.g_7f2428) != 9) return true;
    std::vector<RaceHudDraw> draws;
    std::vector<PcVehicleDrawCall> models;
    NativeThrillBinding binding;
    binding.user = &u;
    binding.map = &thrill_map;
    binding.hud_draws = &draws;
    binding.display = routine == 0x462CD0 || routine == 0x46ED20;
    binding.draws = &models;
    binding.renderer = u.renderer;
    // The outcome is held back because the rebuild and the queued draws follow even when the
    // routine failed.
    const bool ok = native_race_traffic_thrill(context, *u.stack, routine, binding);
    // The mode's code may have changed the state the map mirrors.
    rebuild(context, hud);
    thrill_apply(u, draws, models);
    if (ok) return true;
    const TrafficLatch& latch = native_race_traffic(context).thrill;
    // A fault set while the models were drawn takes precedence over the latched text.
    if (latch.latched && hud.fault.empty()) hud.fault = "thrill chase: " + latch.text;
    return false;
}

}  // namespace velora::platform
