// Blending of two angles in radians along the shorter arc (0x449580).
#pragma once

namespace velora::driving {

// `from` and `to` are each brought into [-pi, pi] by repeated steps of 2 pi,
// then their difference likewise; the answer is from + t * difference. An
// infinite angle, or one so large that a step of 2 pi no longer changes it
// (magnitude above 2^27), answers NaN at once instead of looping forever.
float angle_lerp_449580(float from, float to, float t);

}  // namespace velora::driving
