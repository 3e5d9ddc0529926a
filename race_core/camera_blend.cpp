// The display matrix's camera blend, apart from the car records: the
// camera header and the vehicle records each name the car work's size.
#include "race_core/player_car_runner.h"
#include "runtime/display_rate.h"
#include "vehicle/camera.h"

namespace velora::platform {

float player_camera_blend(std::uint32_t blend_word, std::uint8_t slot6_state) {
    driving::PcCameraBlend blend;
    blend.fixed = blend_word;
    blend.state = slot6_state;
    blend.mode = 0;
    blend.weight = enhancements::display_blend();
    return driving::camera_blend_4493e0(blend);
}

}  // namespace velora::platform
