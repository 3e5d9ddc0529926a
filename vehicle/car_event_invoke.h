// The car events: the station of the host's event order that offers an
// event routine to the car-related modules (robots, race variants, ghost
// and traffic cars, course objects, race effects) and then answers the
// player car's own routines (arcade, PAS and control, the race-end camera,
// the car display, the vehicle preview and the three car initialisers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "vehicle/pc_scene_router.h"

namespace velora::platform {

struct NativeCarEventState;
struct NativeRuntimeContext;
struct VehicleCreationQueue;
struct VehicleParameterSelection;

// Given by the host: prepares an environment pass over the car block and
// the environment block and runs the step inside it (at most once).
using PcEnvironmentRunner =
    std::function<void(driving::Bytes car, driving::Bytes environment, const PcEnvironmentStep& step)>;

// One module of the claim order: true when it claims (and ran) the routine.
using CarEventStation = bool (*)(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);

// The modules offered a routine before the car events' own routines, in
// order: robots, race variants, ghost cars, traffic cars, course objects,
// race effects. A null station is passed over.
struct CarEventStations {
    std::array<CarEventStation, 6> stations{};
};

const CarEventStations& system_car_event_stations();

// True when the routine is claimed (and run). Every own routine is claimed
// whatever its outcome; a failure leaves its address in the car missing
// word (first failure only).
bool native_car_event_invoke(NativeRuntimeContext& context, std::uint32_t routine, const PcEnvironmentRunner& runner,
                             driving::PcMatrixStack& stack);
bool native_car_event_invoke(NativeRuntimeContext& context, std::uint32_t routine, const PcEnvironmentRunner& runner,
                             driving::PcMatrixStack& stack, const CarEventStations& stations);

// The player car's LAN grid (the grid service of 0x4A6ED0): when
// native_race_network_grid_4a6ed0 places the car, its position (the three
// floats at bytes 20, 24 and 28 of the car view, which must hold 32 bytes)
// becomes the position record's. Answers the grid routine's result.
bool car_event_grid_4a6ed0(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t argument,
                           driving::Bytes car, driving::Bytes position);

// The player-car start record (31 words) from the init's two result words:
// words 1 to 30 cleared, word 0 the second result, the 16-bit fields at
// bytes 64 and 4 the first result's low and high halves.
void player_car_start_record(NativeCarEventState& state);

// What every car of a race is built with (the player's by the initialisers,
// the others' by the traffic runtime's construction): the class byte, the
// player count, the game variant, and the car selection's word or, in a LAN
// race, the LAN settings' car mode byte.
VehicleParameterSelection native_vehicle_parameter_selection(const NativeRuntimeContext& context);

// The context's vehicle creation queue, created on first use.
VehicleCreationQueue& native_vehicle_creation_queue(NativeRuntimeContext& context);

}  // namespace velora::platform
