// What the Metal device's draw translation works out from state words alone:
// the cache keys, the state objects' descriptors, the uniform record
// and where a draw lands on the presentation texture. `flush` puts them
// together; each raises the draw's runtime error for a state it refuses.
#pragma once

#include "d3d9/pc_shader.h"
#include "mac/metal_shader_library.h"
#include "metal/metal_api.h"

#include <array>
#include <cstdint>
#include <string>

namespace velora::mac {
class MetalD3D9Device;
}

namespace velora::mac::draw_translation {

using RenderStates = std::array<std::uint32_t, 256>;
using SamplerWords = std::array<std::uint32_t, 14>;
using StageWords = std::array<std::array<std::uint32_t, 33>, 8>;

// 0 without a pixel shader, 1 for version 1.1, 2 for version 1.4; null
// `program` gives 0. Raises "Unsupported Metal pixel shader version" and
// "Metal pixel program exceeds retained 16-blob layout".
std::uint32_t pixel_kind(const platform::PcShaderProgram* program);

// The blend and write-mask side of the pipeline: raises "Unsupported D3D9
// blend factor" and "Invalid D3D9 blend operation" with blending on.
metal::ColorAttachmentDescriptor colour_attachment(const RenderStates& rs);

// The keys come as new strings, or written over `out` (which keeps its
// storage, so a steady frame builds them without allocating).
//
// The depth-stencil key and state: raises "Invalid D3D9 comparison",
// "Invalid D3D9 stencil operation" and "Stencil enabled without a
// depth/stencil attachment".
std::string depth_stencil_key(const RenderStates& rs, bool surface_bound);
void depth_stencil_key(const RenderStates& rs, bool surface_bound, std::string& out);
metal::DepthStencilDescriptor depth_stencil_descriptor(const RenderStates& rs, bool surface_bound);

// The sampler key (its fourteen state words and the level count of the
// stage's texture, 1 without one) and state: raises "Unknown D3D9 sampler
// address mode" and "Custom D3D border colour requires shader emulation".
std::string sampler_key(const SamplerWords& words, std::uint32_t levels);
void sampler_key(const SamplerWords& words, std::uint32_t levels, std::string& out);
metal::SamplerDescriptor sampler_descriptor(const SamplerWords& words, std::uint32_t levels);

// Where the draw lands. `viewport` is the device's (x, y, width, height,
// minimum and maximum depth) in logical pixels; on the back buffer the
// logical size is scaled onto the presentation size, and a screen-space
// draw on a widescreen presentation keeps 4:3 in the middle. The scissor is
// the viewport's share of the target. Raises "Metal viewport outside target".
struct Placement {
    metal::Viewport viewport;
    metal::ScissorRect scissor;
    double sx = 1.0, sy = 1.0;  // presentation pixels per logical pixel
};
struct PlacementInput {
    std::array<float, 6> viewport{};
    bool back_buffer = true;
    bool keep_four_three = false;  // widescreen, screen-space vertices, processor path
    std::uint32_t logical_width = 0, logical_height = 0;            // the device's own size
    std::uint32_t presentation_width = 0, presentation_height = 0;  // the back buffer's
    std::uint32_t target_width = 0, target_height = 0;              // the current target's, logical
};
Placement placement(const PlacementInput& in);

// The uniform record of the draw from the recorded state of `device`.
shader_library::Uniforms uniforms(const MetalD3D9Device& device, const platform::PcShaderProgram* pixel_program);

}  // namespace velora::mac::draw_translation
