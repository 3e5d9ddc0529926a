// What this folder's sources share of their own: the guest words several
// of them read. Only the sources of this folder include it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velora::driving::runtime_local {

// Guest words read by more than one of the folder's sources.
inline constexpr std::uint32_t kClassWord = 0x564C90;
inline constexpr std::uint32_t kSpriteRelease = 0x4285A0;
inline constexpr std::size_t kStackLimit = 128;

}  // namespace velora::driving::runtime_local
