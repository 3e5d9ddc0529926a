// The HUD's answers to other modules' calls: the quest routines over the
// HUD's own guest map, each failure a false result with a text for the
// caller's fault report and a note in the HUD's bookkeeping.
#include <cstdio>
#include <exception>
#include <string>

#include "hud/hud_local.h"
#include "hud/navi_quest.h"
#include "hud/race_hud_runtime.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_missions.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using hud_local::hex;

// Runs navigation routines for other modules, one chosen by address and one fixed, over the HUD's
// guest map. Each call stamps the frame number and refreshes the sprite queue lock, binds the
// course records, rebuilds the map and only then runs the routine. A refusal and an exception both
// come back as false with the error text filled in; an exception's text also stays in the
// runtime's fault.
NativeRaceHudRuntime& enter(NativeRuntimeContext& context) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    hud.frame = context.frame_number;
    native_sprite2d(context).sprite_state.queue_lock = guest_word(context.frontend.g_8a8cdc);
    return hud;
}

// A services record with the guest map only.
NaviPubServices memory_only(NativeRuntimeContext& context, NativeRaceHudRuntime& hud) {
    // The rebuild comes before the routine can read through the pointer below. That pointer leads
    // into hud, so the record must not outlive the runtime.
    rebuild(context, hud);
    NaviPubServices services;
    services.memory = &hud.memory;
    return services;
}

std::string refusal(const NaviPubServices& s) {
    return ": missing " + hex(s.missing) + " unmapped " + hex(s.unmapped);
}

// Refusals are tallied per unmapped value; zero means that no read was unmapped and leaves the
// tally alone.
void count_unmapped(NativeRaceHudRuntime& hud, const NaviPubServices& s) {
    if (s.unmapped != 0) ++hud.unmapped_reads[s.unmapped];
}

}  // namespace

bool native_race_hud_service(NativeRuntimeContext& context, std::uint32_t x86, const std::uint32_t* args,
                             std::size_t count, std::uint32_t& result, std::string& error) {
    NativeRaceHudRuntime& hud = enter(context);
    try {
        // This failure returns before the map is rebuilt and leaves only the error text, with no
        // note or count.
        if (!native_race_area_bind_records(context)) {
            error = hex(x86) + ": course record table (7D33BC) not identified";
            return false;
        }
        NaviPubServices services = memory_only(context, hud);
        if (navi_service(services, x86, args, count, result)) return true;
        // A missing callee is noted in preference to the routine asked for: with missing at 0, the
        // note falls back to x86.
        note(hud, services.missing != 0 ? services.missing : x86);
        count_unmapped(hud, services);
        error = hex(x86) + refusal(services);
        return false;
    } catch (const std::exception& e) {
        hud.fault = hex(x86) + ": " + e.what();
        note(hud, x86);
        error = hud.fault;
        return false;
    }
}

bool native_race_hud_quest_object_45c470(NativeRuntimeContext& context, std::uint32_t stage, std::uint32_t& result,
                                         std::string& error) {
    NativeRaceHudRuntime& hud = enter(context);
    try {
        if (!native_race_area_bind_records(context)) {
            error = "45C470: course record table (7D33BC) not identified";
            return false;
        }
        NaviPubServices services = memory_only(context, hud);
        if (navi_quest_object_45c470(services, stage, result)) return true;
        note(hud, services.missing != 0 ? services.missing : 0x45C470);
        count_unmapped(hud, services);
        error = "45C470 stage " + hex(stage) + refusal(services);
        return false;
    } catch (const std::exception& e) {
        hud.fault = std::string("45c470: ") + e.what();
        note(hud, 0x45C470);
        error = hud.fault;
        return false;
    }
}

}  // namespace velora::platform
