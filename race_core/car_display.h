// The car work brought up to date after the physics step: position, angles,
// velocity and speeds (0x4A1140), the car camera (0x4A1680), the speed-change
// average (0x4A2D70), the heading limit (0x4A3D40), the displayed steering
// step (0x46EB40) and the night, tunnel and lighting bits (0x4A25F0). The
// body display matrix, the mean drift and the steering history are declared
// in race/player_car_input.h, where the vehicle code reaches them.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "race/player_car_input.h"

namespace velora::driving {

// Car work 692 bytes, physical work 1,588, parameter view 9,276, four wheel
// views of 44 bytes (all checked before anything is written).
void copy_car_work_4a1140(Bytes car, Bytes physical, Bytes parameters, const Bytes (&wheels)[4],
                          PcMatrixStack& stack);
// Car work 514, physical work 1,588.
void set_car_camera_4a1680(Bytes car, Bytes physical, PcMatrixStack& stack);
// Car work 464; the history holds one 120-byte slot per car id from 8 up.
void calc_vibrate_matrix_4a2d70(Bytes car, Bytes history);
// Car work 3,412.
void calc_light_rate_4a3d40(Bytes car, PcMatrixStack& stack);
// Car work 641.
void calc_disp_steering_angle_46eb40(Bytes car);

struct PcNightTunnelInputs {
    std::uint8_t night = 0;
    std::uint8_t tunnel = 0;
    std::uint8_t lighting = 0;  // the stage lighting bits; bit 3 counts
};
// Car work 8.
void check_night_and_tunnel_4a25f0(Bytes car, const PcNightTunnelInputs& inputs);

}  // namespace velora::driving
