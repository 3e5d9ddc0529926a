// What this folder's sources share of their own: the render-state numbers
// and matrix helpers the sprite layers would otherwise each repeat. Only
// the sources of this folder include it.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::platform::race_local {

// The blend render states.
inline constexpr std::uint32_t kSrcBlend = 19;
inline constexpr std::uint32_t kDestBlend = 20;

inline constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Multiplies the stack's current matrix by `m`.
inline void multiply(driving::PcMatrixStack& stack, std::array<float, 16> m) {
    driving::pc_matrix_multiply_current(stack, driving::Bytes(m.data(), 64));
}

}  // namespace velora::platform::race_local
