// Context values two router rows need, kept apart from the router's own file:
// the headers that declare them name the car work's size a second time.
#include "traffic/traffic_frame.h"
#include "vehicle/camera.h"
#include "vehicle/car_event_invoke.h"

namespace velora::platform::traffic_module {

float tick_blend_4493e0(u32 blend_word, std::uint8_t slot6_state) {
    driving::PcCameraBlend blend;
    blend.fixed = blend_word;
    blend.state = slot6_state;
    blend.mode = 0;
    blend.weight = 1.0f;
    return driving::camera_blend_4493e0(blend);
}

VehicleCreationQueue& creation_queue(NativeRuntimeContext& context) { return native_vehicle_creation_queue(context); }

}  // namespace velora::platform::traffic_module
