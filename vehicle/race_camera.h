// What the race camera modes share: the car frames, the camera's yaw and
// angles, the save before a blend, the event sequences and view changes,
// and the cabin test with the car's display bits.
#pragma once

#include "vehicle/camera.h"

#include <cstdint>

namespace velora::driving {

// Frames an event of the given kind is shown for (kinds past the seconds
// table last one frame).
std::uint16_t race_camera_event_frames(unsigned kind);

bool race_camera_mode_48618d(int mode);
void race_camera_car_matrices_484810(Bytes camera, Bytes car, PcMatrixStack& stack, Bytes entries);
float race_camera_yaw_483110(Bytes camera, Bytes car);
float race_camera_angles_484df0(Bytes camera);
void race_camera_save_4833e0(Bytes camera, unsigned short frames);
void race_camera_view_timers_4832f0(Bytes camera, Bytes car, unsigned watch, int hold);
void race_camera_view_switch_484a40(Bytes camera, unsigned input_bits, unsigned char block);
void camera_car_test_482e80(Bytes camera, const PcCameraControl& control);
void camera_car_flags_4a2ba0(Bytes car, Bytes camera, unsigned char state, int mode);

}  // namespace velora::driving
