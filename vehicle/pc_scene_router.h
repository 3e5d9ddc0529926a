// The scene renderer's event router, its race camera road and the
// environment lists through which the course environment reaches the
// renderer's environment state.
//
// The router claims the scene environment's events (0x449FC0 initialise,
// 0x44A890 control) and the race camera's (0x484EE0 initialise, 0x485FE0
// control), answers 0x41BD40 and 0x49A650 without doing anything and lets
// every other routine pass; `pc_scene_invoke` (declared with the renderer)
// is that router. The camera routines live with the vehicle code, so the
// road that drives them lives here, next to them.
//
// Camera and environment-control faults never reach the host: they are
// counted and their text kept in the renderer's `last_fault`, and the event
// stays claimed. Main thread only.
#pragma once

#include "bridge/bytes.h"
#include "install/course_collision.h"
#include "render/pc_scene_renderer.h"
#include "vehicle/camera.h"
#include "vehicle/course_environment.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace velora::platform {

// The environment list token that the runtime resolves natively.
inline constexpr std::uint32_t kNativeEnvironmentListToken = 0x844A08;

// Replays a camera device on the renderer: the matrix writes through the
// flush context, the device transforms, then the render view of the object
// walk (the camera view must hold the eye and look-at points, 272 bytes).
void apply_camera(PcSceneRenderer& renderer, const driving::PcCameraDevice& device, driving::Bytes camera);

// Above 60 Hz: notes the camera so interpolated display frames show it
// blended between `before` (its first 948 bytes before the control step)
// and the state the control step left, and put it back before the next tick.
void note_camera_replay(PcSceneRenderer& renderer, driving::Bytes camera, const std::vector<std::uint8_t>& before);

// The game routine 0x4857C0: puts the race camera back to its start view.
void camera_reset_4857c0(PcSceneRenderer& renderer);

// 0 gives an empty view; 0x844A08 the runtime's one native list when it is
// not empty; any other token raises "environment list token %08x not
// resolved natively".
driving::Bytes environment_list(PcSceneRenderer& renderer, std::uint32_t token);

using PcEnvironmentStep = std::function<void(driving::PcEnvironmentFrame&, const driving::CourseCollisionTables&,
                                             driving::PcEnvironmentBlendContext&)>;

// Runs `step` over the renderer's environment state, the car and the camera;
// returns the environment result (the fade's total) it leaves.
float with_environment(PcSceneRenderer& renderer, driving::Bytes car, driving::Bytes camera,
                       const PcEnvironmentStep& step);
// `with_environment` with the course environment update 0x44A8DF.
float update_environment(PcSceneRenderer& renderer, driving::Bytes car, driving::Bytes camera);

// The working list tokens, mirrored with the runtime's three words.
void pull_lists(PcSceneRenderer& renderer);
void push_lists(PcSceneRenderer& renderer);

}  // namespace velora::platform
