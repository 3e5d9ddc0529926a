// The start mode's car loader tick (0x48BFE0): one tick of the car loader
// kept with the car select, over the frontend resource services.
#include <array>
#include <cstdint>

#include "frontend/frontend_vehicle_preview.h"
#include "runtime/car_events.h"
#include "runtime/frontend_resources.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

bool native_car_loader_tick_48bfe0(NativeRuntimeContext& context) {
    NativeCarSelectWords& words = context.screen_entries.car_select;
    // The tick works on a copy, which is written back whatever it answers.
    std::array<std::uint8_t, 52> loader = words.loader;
    FrontendVehicleLoaderServices services;
    services.user = &context;
    services.request = &resource_request;
    const bool ok = frontend_vehicle_loader_tick_48bfe0(driving::Bytes(loader.data(), loader.size()), services);
    words.loader = loader;
    if (!ok && words.missing == 0) words.missing = 0x48BFE0;
    return ok;
}

}  // namespace velora::platform
