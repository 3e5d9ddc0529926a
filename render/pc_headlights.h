// The player car's headlight beams: a fixed mesh of twenty triangle strips
// lying in the car's ground plane, shaped once from the edge of a tilted
// lamp cone projected onto the road, and drawn with the car's world matrix,
// additive blending and the beam texture, without depth testing.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/pc_flush.h"

#include <cstdint>
#include <vector>

namespace velora::platform {

// 20 strips of 8 vertices of 24 bytes (position, diffuse, one texture
// coordinate pair; format 0x142).
inline constexpr std::size_t kHeadlightStripBytes = 192;
inline constexpr std::size_t kHeadlightMeshBytes = 3840;
inline constexpr std::uint32_t kHeadlightFvf = 0x142;

// 0x4171F0: the beam mesh, segment by segment, left strip then right.
std::vector<std::uint8_t> pc_headlight_vertices_4171f0();

// 0x4695C0: draws the beams of the car; 1 when drawn, 0 when not.
std::uint32_t pc_headlight_display_4695c0(driving::Bytes car, PcFlushContext& flush, PcD3D9Device& device,
                                          driving::PcMatrixStack& stack, const std::vector<std::uint8_t>& mesh,
                                          std::uint32_t texture);

// VLR_HEADLIGHT_FORCE (the beams whatever the lamp flags) is read once per
// run; a test that sets it makes the next display read it again.
void pc_headlight_force_reread_for_tests();

}  // namespace velora::platform
