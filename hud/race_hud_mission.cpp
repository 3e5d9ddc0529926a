// The HUD's mission entry: gathers the race-side inputs of the mission
// control from the context, runs one frame of it and books what failed.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "frontend/frontend_ui_resources.h"
#include "hud/mission_control.h"
#include "hud/mission_manager.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_missions.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using driving::Bytes;

constexpr std::uint32_t kOverWord = 0x7D38F0;

// The marker's point in the car's frame, by the car's model row.
std::array<float, 3> model_offset(std::int32_t row) {
    switch (row) {
        case 1: return {0.324f, 1.284f, 0.187f};
        case 3: return {0.363f, 1.269f, 0.177f};
        case 4: return {0.345f, 1.376f, 0.446f};
        case 6: return {0.345f, 1.29f, 0.125f};
        default: return {0.345f, 1.29f, 0.07f};
    }
}

// The race score routine for an entrant's object, on a scratch stack of two
// slots of its own.
bool score_call(void* user, std::uint32_t id) {
    NativeRuntimeContext& context = *static_cast<NativeRuntimeContext*>(user);
    std::array<std::uint8_t, 128> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
    return native_race_score(context, stack, 0x4763D0, id);
}

}  // namespace

void native_race_hud_mission_control(NativeRuntimeContext& context, MissionManagerServices& services) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    hud.frame = context.frame_number;
    native_sprite2d(context).sprite_state.queue_lock = guest_word(context.frontend.g_8a8cdc);

    NativeMissionEventState& events = context.mission_events;
    FrontendUiResources ui;
    ui.sprites = &context.frontend.sprites;
    ui.owner = events.ui_owner;
    ui.step = events.ui_step;
    ui.sound = FrontendSoundHook{context.session.effect.user, context.session.effect.play};
    MissionManagerState& state = events.manager;
    if (hud.mission_ui_built == 0) {
        mission_manager_construct_ui_465160(state, ui);
        hud.mission_ui_built = 1;
    }

    NativeMissionState& mission = context.mission;
    RacerSetupState& racers = events.racer_setup;
    MissionEntrants entrants;
    entrants.records = Bytes(racers.racers.data(), racers.racers.size());
    entrants.record_count = guest_word(mission.g_80fb04);
    entrants.index = Bytes(racers.table20.data(), racers.table20.size());
    entrants.count = guest_word(mission.g_80fb2c);
    entrants.player = static_cast<std::int32_t>(guest_word(mission.g_64e190));
    entrants.rival = static_cast<std::int32_t>(guest_word(mission.g_64e194));
    Bytes licence(context.frontend.profiles.active.data(), context.frontend.profiles.active.size());
    // The game gives control no matrix stack, so the marker's projection
    // failed every frame at camera modes 2 and up and the voice pump after it
    // never ran: control gets a scratch stack of two slots.
    std::array<std::uint8_t, 128> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
    const std::int32_t row = static_cast<std::int8_t>(context.start.g_655b59[0]);

    MissionRaceServices race;
    race.ui = &ui;
    race.car = Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
    race.speed_reference = events.speed_reference;
    race.camera = Bytes(context.frontend.g_79fe10.data(), context.frontend.g_79fe10.size());
    race.matrix_stack = &stack;
    race.model_offset = row >= 0 && row <= 19 ? model_offset(row) : std::array<float, 3>{};
    race.entrants = &entrants;
    race.licence = &licence;
    race.voice = &hud.voice;
    std::memcpy(&race.voice_services.clock, context.race.g_84210c.data() + 4, 4);
    race.voice_services.block_a = guest_word(context.start.g_7f94c0);
    race.voice_services.block_b = 0;
    race.voice_services.sounds = &hud.sound_requests;
    race.race_state = context.mode.current;
    RaceManagerState& manager = context.race.manager.state;
    race.over = manager.u32(kOverWord);
    race.hold = events.hold;
    race.sounds = &hud.sound_requests;
    race.user = &context;
    race.score_call = &score_call;
    if (race.voice_services.block_a != 0) note(hud, 0x46C530);

    bool ok = false;
    try {
        ok = mission_manager_control_496a30(state, services, race);
    } catch (const std::exception& e) {
        hud.fault = std::string("496A30: ") + e.what();
        ok = false;
    }
    if (!ok) {
        const std::uint32_t address = race.fault != 0 ? race.fault : services.fault != 0 ? services.fault : 0x496A30;
        note(hud, address);
        if (events.first_fault == 0) events.first_fault = address;
    }
    manager.put32(kOverWord, race.over);
    if (ui.error != 0) note(hud, ui.error);
    if (row < 0 || row > 19) note(hud, 0x495DB9);
    ++hud.mission_controls;
    drain_sounds(context, hud);
}

}  // namespace velora::platform
