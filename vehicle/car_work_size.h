// The size of a car's work record, which the camera and the car records share.
#pragma once

#include <cstddef>

namespace velora::driving {
inline constexpr std::size_t kCarWorkBytes = 4336;
}  // namespace velora::driving
