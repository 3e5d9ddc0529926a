#include "vehicle/angle_lerp.h"

#include "bridge/x87.h"

#include <cmath>
#include <limits>

namespace velora::driving {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kNoProgress = 134217728.0f;  // 2^27

// False when the angle cannot be wrapped in a bounded number of steps.
bool wrap(float& a) {
    if (std::isinf(a) || std::fabs(a) > kNoProgress) return false;
    while (a > kPi) a = a - kTwoPi;
    while (a < -kPi) a = a + kTwoPi;
    return true;
}

}  // namespace

float angle_lerp_449580(float from, float to, float t) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    if (!wrap(from) || !wrap(to)) return nan;
    float d = to - from;
    if (!wrap(d)) return nan;
    return (X87(from) + X87(t) * X87(d)).stored();
}

}  // namespace velora::driving
