// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace velora::platform::race_area_local {

// The float a guest word holds.
inline float bits_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// True for a packed (".sz") file name.
inline bool ends_with_sz(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 3, 3, ".sz") == 0;
}

inline constexpr std::uint32_t kCurrent = 0x7D3188;
inline constexpr std::uint32_t kLatch = 0x7D33D0;
inline constexpr std::uint32_t kLeft = 0x7D31DC;
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;
inline constexpr std::uint32_t kObjectState = 0x7D2D80;
inline constexpr std::uint32_t kPlayMode = 0x780258;
inline constexpr std::uint32_t kSameLayout = 0x7D33B4;

}  // namespace velora::platform::race_area_local
