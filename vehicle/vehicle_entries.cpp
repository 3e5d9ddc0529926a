// The vehicle creation queue's routines that the race start calls,
// registered with the runtime when the program starts. Each works on the
// context's own queue.
#include "runtime/module_entries.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

// 0x49FA60: a queue that holds a failure keeps it, and hands its routine on.
bool creation_reset(NativeRuntimeContext& context, std::uint32_t& failing_routine) {
    VehicleCreationQueue& queue = native_vehicle_creation_queue(context);
    if (vehicle_creation_reset_49fa60(queue)) return true;
    failing_routine = queue.fault;
    return false;
}

// 0x440380 of a LAN race.
bool creation_network(NativeRuntimeContext& context, std::uint32_t player_count, std::uint32_t local_slot,
                      std::uint32_t variant, const std::uint8_t* players, std::size_t players_size,
                      NativeEventOpen open) {
    return vehicle_creation_network_440380(native_vehicle_creation_queue(context), player_count, local_slot, variant,
                                           players, players_size, VehicleCreationServices{&context, open});
}

// 0x440380 of any other race.
bool creation_offline(NativeRuntimeContext& context, std::uint32_t car, std::uint32_t option,
                      std::uint32_t local_slot, NativeEventOpen open) {
    return vehicle_creation_offline_440380(native_vehicle_creation_queue(context), car, option, local_slot,
                                           VehicleCreationServices{&context, open});
}

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.vehicle_creation_reset_49fa60 = &creation_reset;
    e.vehicle_creation_network_440380 = &creation_network;
    e.vehicle_creation_offline_440380 = &creation_offline;
    return true;
}();

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::platform
