#include "app/event_routing.h"

#include "app/autoplay.h"
#include "app/game_host.h"
#include "app/profile.h"
#include "hud/race_hud_runtime.h"
#include "vehicle/car_event_invoke.h"
#include "race/race_end.h"
#include "race/race_mission_events.h"
#include "race/race_traffic.h"
#include "race/race_sound.h"
#include "race/sprite_2d_entries.h"
#include "race_area/race_area_events.h"
#include "race_area/race_manager_runtime.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"

#include <cstdio>
#include <exception>

namespace velora::runtime {
namespace {

// The scene renderer answers camera, scene, environment and display
// routines. The context keeps no race-variant word yet; variant 0 is the
// plain race.
bool scene_renderer_entry(const EventOffer& offer) {
    return platform::pc_scene_invoke(*offer.host.scene_renderer, offer.routine, 0, offer.work,
                                     offer.context.mode.current, 0);
}

bool sprites_2d_entry(const EventOffer& offer) { return platform::native_sprite2d_event(offer.context, offer.routine); }

bool missions_entry(const EventOffer& offer) { return platform::native_mission_event_invoke(offer.context, offer.routine); }

bool race_end_entry(const EventOffer& offer) { return platform::native_race_end_event_invoke(offer.context, offer.routine); }

// The translated fallback draws with the scene renderer's matrix stack.
bool bulk_fallback_entry(const EventOffer& offer) {
    return platform::native_bulk_event_invoke(offer.context, offer.routine, offer.work,
                                              offer.host.scene_renderer->matrix_stack);
}

// The HUD publishers draw nothing here; their navigation calls take the
// renderer's matrix stack and its ground query.
bool race_hud_entry(const EventOffer& offer) {
    platform::PcSceneRenderer& renderer = *offer.host.scene_renderer;
    return platform::native_race_hud_event_invoke(offer.context, offer.routine, offer.work, offer.event,
                                                  renderer.matrix_stack, &renderer);
}

bool race_sound_entry(const EventOffer& offer) {
    return platform::native_race_sound_invoke(offer.context, offer.routine, offer.host.scene_renderer.get());
}

// The car events run their environment passes through the renderer's
// environment state and draw with its matrix stack. The runner holds only
// the renderer, so it is made without allocating.
bool cars_entry(const EventOffer& offer) {
    platform::PcSceneRenderer& renderer = *offer.host.scene_renderer;
    const platform::PcEnvironmentRunner runner = [&renderer](driving::Bytes car, driving::Bytes environment,
                                                             const platform::PcEnvironmentStep& step) {
        platform::with_environment(renderer, car, environment, step);
    };
    return platform::native_car_event_invoke(offer.context, offer.routine, runner, renderer.matrix_stack);
}

// The race manager's rules run on the renderer's matrix stack.
bool race_manager_entry(const EventOffer& offer) {
    platform::PcSceneRenderer& renderer = *offer.host.scene_renderer;
    return platform::native_race_manager_invoke(offer.context, offer.routine, renderer.matrix_stack, &renderer);
}

// The race area's events run on the renderer's matrix stack.
bool race_area_entry(const EventOffer& offer) {
    platform::PcSceneRenderer& renderer = *offer.host.scene_renderer;
    return platform::native_race_area_event_invoke(offer.context, offer.routine, offer.work, 0, renderer.matrix_stack,
                                                   &renderer);
}

// The request manager's callbacks run on the renderer's matrix stack.
bool race_requests_entry(const EventOffer& offer) {
    return platform::native_race_requests_event(offer.context, offer.routine, offer.work,
                                                offer.host.scene_renderer->matrix_stack,
                                                offer.host.scene_renderer.get());
}

EventRoutes make_system_routes() {
    EventRoutes routes;
    routes.entries[kEventMissions] = &missions_entry;
    routes.entries[kEventRaceEnd] = &race_end_entry;
    routes.entries[kEventSprites2d] = &sprites_2d_entry;
    routes.entries[kEventRaceHud] = &race_hud_entry;
    routes.entries[kEventRaceManager] = &race_manager_entry;
    routes.entries[kEventRaceArea] = &race_area_entry;
    routes.entries[kEventRaceSound] = &race_sound_entry;
    routes.entries[kEventCars] = &cars_entry;
    routes.entries[kEventSceneRenderer] = &scene_renderer_entry;
    routes.entries[kEventBulkFallback] = &bulk_fallback_entry;
    routes.entries[kEventRaceRequests] = &race_requests_entry;
    return routes;
}

struct SpecialCounter {
    std::uint32_t routine;
    std::uint32_t event;
    std::uint32_t GameHost::*counter;
};

constexpr SpecialCounter kSpecialCounters[] = {
    {0x49E490, 405, &GameHost::event405_init},  {0x49E4A0, 405, &GameHost::event405_ctrl},
    {0x414940, 406, &GameHost::event406_init},  {0x414980, 406, &GameHost::event406_ctrl},
    {0x414BB0, 406, &GameHost::event406_destroy},
};

bool offer(EventEntry entry, const EventOffer& o) { return entry != nullptr && entry(o); }

}  // namespace

const EventRoutes& system_event_routes() {
    static const EventRoutes routes = make_system_routes();
    return routes;
}

bool event_routine_expected_unclaimed(std::uint32_t routine) {
    switch (routine) {
        case 0x414940:
        case 0x414980:
        case 0x414BB0:
        case 0x427F70:
        case 0x49E490:
        case 0x49E4A0: return true;
        default: return false;
    }
}

void event_invoke(void* user, std::uint32_t routine, std::uint32_t work, std::uint32_t event) {
    GameHost& host = *static_cast<GameHost*>(user);
    ++host.event_callbacks;
    host.last_event = event;
    host.last_callback = routine;

    if (autoplay().trace != nullptr) {
        char mark[32];
        std::snprintf(mark, sizeof mark, "e%u:%x", event, routine);
        trace_mark(mark);
    }

    ProfileScope zone((kZoneEventControl << 56) | (static_cast<std::uint64_t>(event & 0xFFFFFFu) << 32) | routine);

    for (const SpecialCounter& special : kSpecialCounters) {
        if (special.routine == routine && special.event == event) {
            ++(host.*special.counter);
            break;
        }
    }

    if (host.context == nullptr) return;
    const EventRoutes& routes = host.event_routes != nullptr ? *host.event_routes : system_event_routes();
    const EventOffer o{host, *host.context, routine, work, event};
    if (offer(routes.entries[kEventMissions], o) || offer(routes.entries[kEventRaceEnd], o)) return;

    // Until a scene renderer is attached only those two may answer; the
    // rest would draw or need its matrix stack, so the routine is dropped.
    if (!host.scene_renderer) return;
    try {
        for (std::size_t i = kEventSprites2d; i < kEventModuleCount; ++i) {
            if (offer(routes.entries[i], o)) {
                ++host.claimed_callbacks;
                return;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "event %u callback %x threw: %s\n", event, routine, e.what());
        throw;
    }
    if (!event_routine_expected_unclaimed(routine))
        ++host.unhandled_callbacks[(static_cast<std::uint64_t>(event) << 32) | routine];
}

}  // namespace velora::runtime
