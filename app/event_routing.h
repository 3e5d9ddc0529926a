// The host's answer to every game event callback that the runtime's event
// control runs: the routine is offered to the native modules in a fixed
// order, the first claim wins, and the translated fallback comes last.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {
struct NativeRuntimeContext;
}

namespace velora::runtime {

struct GameHost;

// One offer: the routine's x86 address, the guest address of its slot's
// work area and the slot's event number.
struct EventOffer {
    GameHost& host;
    platform::NativeRuntimeContext& context;
    std::uint32_t routine;
    std::uint32_t work;
    std::uint32_t event;
};

// True when the module ran the routine natively.
using EventEntry = bool (*)(const EventOffer&);

// The modules in the order of their offer. A null entry is a module that is
// not in the build; it is passed over.
enum EventModule : std::size_t {
    kEventMissions,
    kEventRaceEnd,
    kEventSprites2d,
    kEventRaceHud,
    kEventRaceSound,
    kEventRaceManager,
    kEventRaceArea,
    kEventCars,
    kEventSceneRenderer,
    kEventRaceRequests,
    kEventBulkFallback,
    kEventModuleCount
};

struct EventRoutes {
    std::array<EventEntry, kEventModuleCount> entries{};
};

// The system's own modules.
const EventRoutes& system_event_routes();

// The routines that the host never reports as unhandled.
bool event_routine_expected_unclaimed(std::uint32_t routine);

// The runtime's event callback; `host` is the GameHost.
void event_invoke(void* host, std::uint32_t routine, std::uint32_t work, std::uint32_t event);

}  // namespace velora::runtime
