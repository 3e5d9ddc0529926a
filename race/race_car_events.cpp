/*
 * Gives car events their table of module entry points and their vehicle creation queue. The
 * shorter invoke passes the system table to the longer one, which reports a service hole and
 * answers false without calling a station.
 */
#include "race/race_car_events.h"

#include "race/race_effects.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "race/race_core.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {

const CarEventStations& system_car_event_stations() {
    // Entries are matched to the table's fields by position, so their order must follow the
    // declaration. The table is built once, and the returned reference stays valid between calls.
    static const CarEventStations stations{{
        &native_race_robots_invoke,
        &native_race_variant_invoke,
        &native_ghost_car_invoke,
        &native_race_traffic_car_invoke,
        &native_race_traffic_object_invoke,
        &native_race_effects_invoke,
    }};
    return stations;
}

VehicleCreationQueue& native_vehicle_creation_queue(NativeRuntimeContext& context) {
    return native_runtime_state(context.car_events.queue);
}

bool native_car_event_invoke(NativeRuntimeContext& context, std::uint32_t routine, const PcEnvironmentRunner& runner,
                             driving::PcMatrixStack& stack) {
    // The fifth argument selects the other overload, so this is no recursion.
    return native_car_event_invoke(context, routine, runner, stack, system_car_event_stations());
}

bool native_car_event_invoke(NativeRuntimeContext&, std::uint32_t, const PcEnvironmentRunner&, driving::PcMatrixStack&,
                             const CarEventStations&) {
    driving::service_hole("native_car_event_invoke", "native rewrite");
    return false;
}

}  // namespace velora::platform
