// Constants and small helpers shared by the tyre and wheel-rotation steps.
#pragma once

#include "bridge/x87.h"
#include "vehicle/angle_units.h"
#include "vehicle/vehicle_records.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace velora::driving {

// One physics frame (1/60.2 s) in single precision.
inline constexpr float kFrameSeconds = 0.016611295f;
inline constexpr float kUnitRadians = 9.58738019e-05f;
inline constexpr float kInvGravity = 0.10197162f;
inline constexpr char kWheelConversion[] = "wheel integer conversion outside validated finite domain";

inline bool zero_or_nonfinite(float v) { return v == 0.0f || !std::isfinite(v); }

inline void require_nonzero_finite(float v, const char* text) {
    if (zero_or_nonfinite(v)) throw std::domain_error(text);
}

// A wheel's slip angle in radians, the product kept extended.
inline X87 slip_radians(const Bytes& w) {
    return X87(static_cast<std::int32_t>(w.i16(wheel::slip_angle))) * X87(kUnitRadians);
}

// The overall ratio of the current gear.
inline float gear_ratio(Bytes car_work, Bytes parameters) {
    const std::uint32_t g = car_work.u32(car::gear);
    if (g >= 17) throw std::out_of_range("gear outside validated parameter view");
    const float k = parameters.f32(4408 + 76 * static_cast<std::size_t>(g)) * parameters.f32(4940) *
                    parameters.f32(4332);
    require_nonzero_finite(k, "zero/nonfinite selected transmission ratio");
    return k;
}

}  // namespace velora::driving
