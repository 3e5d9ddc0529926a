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

// camera_control_485fe0 asks this only while the three lock words are zero and race inputs are
// present.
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

namespace velora::driving {

// Returns false, with the camera left as it was, when the mode has no camera work here or a lock
// word blocks it. Modes that need control.race also return false when it is null, unless the debug
// camera applies. Throws std::out_of_range for a preset outside 0 and 1.
bool camera_control_485fe0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                           const PcCameraBlend& blend, const PcCameraControl& control);

// Sends a start counter below 181 to the race camera. From 181 up, mode words 3 and 4 take the LAN
// start and the rest the plain start.
float race_camera_mode16(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                         const PcCameraBlend& blend, const PcRaceCameraInputs& in);
float race_camera_start_485250(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                               const PcCameraScreen& screen, const PcCameraBlend& blend, const PcRaceCameraInputs& in);
// Works like the plain start but in unit frames at the origin, and takes the race view at count
// 359 instead of 299.
float race_camera_start_lan_485300(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                   const PcCameraScreen& screen, const PcCameraBlend& blend,
                                   const PcRaceCameraInputs& in);
float race_camera_race_4858d0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in);
float race_camera_demo_485b40(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in);
float race_camera_goal_4853d0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                              const PcCameraBlend& blend, const PcRaceCameraInputs& in);
float race_camera_timeover_485830(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                  const PcCameraScreen& screen, const PcCameraBlend& blend,
                                  const PcRaceCameraInputs& in);
// Takes no race inputs, so it can run when control.race is null.
float race_camera_ending_485470(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device,
                                const PcCameraScreen& screen, const PcCameraBlend& blend);
// The frames at camera 0x200 and 0x240 must be current before the call. frames is the full blend
// length that the count left at 0x33C is divided by. Throws std::logic_error without a course
// query.
void race_camera_eye_look_485590(Bytes car, Bytes camera, Bytes entry, int frames, PcMatrixStack& stack,
                                 const PcRaceCameraInputs& in);

}  // namespace velora::driving
