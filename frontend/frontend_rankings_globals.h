// Members of the rankings globals block that more than one board reads.
#pragma once

#include <cstddef>

namespace velora::platform::rankings::globals {
inline constexpr std::size_t kVariant = 16;    // u8 table variant flag
inline constexpr std::size_t kCourseSet = 28;  // u8
}  // namespace velora::platform::rankings::globals
