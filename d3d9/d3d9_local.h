// What this folder's sources share of their own: the small helpers they
// would otherwise each repeat. Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>

namespace velora::platform::d3d9_local {

// The 64-bit FNV-1a prime the state and draw hashes step with.
inline constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// The float a render-state word holds.
inline float bits_float(std::uint32_t word) { return std::bit_cast<float>(word); }

}  // namespace velora::platform::d3d9_local
