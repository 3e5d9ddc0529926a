// The car events' entry points reached by the mode control.
#pragma once

namespace velora::platform {

struct NativeRuntimeContext;

// The car loader's tick (game routine 0x48BFE0).
bool native_car_loader_tick_48bfe0(NativeRuntimeContext& context);

}  // namespace velora::platform
