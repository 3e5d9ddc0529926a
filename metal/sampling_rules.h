// Texture sampling and the fixed-function texture stages of the processor
// path, over plain values: texel arrays reached through a level accessor,
// the sampler's state words and the stages' state words. Nothing here knows
// the device's object table, so another executor can call the same rules.
#pragma once

#include "metal/float4.h"

#include <array>
#include <cstdint>

namespace velora::metal::rules {

using V4 = float4;

// One level of one face: width x height RGBA bytes, rows top to bottom.
// Null texels mean the level's array is held elsewhere (it is the colour
// target being drawn): such a level reads (0, 0, 0, 1).
struct TexelLevel {
    const std::uint8_t* rgba = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A texture as the sampler sees it. `level` answers any face below `faces`
// and any level below `levels`.
struct TextureView {
    bool cube = false;
    std::uint32_t faces = 0;
    std::uint32_t levels = 0;
    const void* context = nullptr;
    TexelLevel (*level)(const void* context, std::uint32_t face, std::uint32_t level) = nullptr;
};

// Sampler state words by their Direct3D 9 numbers (index 0 unused).
using SamplerWords = std::array<std::uint32_t, 14>;

// Packed colour word (alpha in the top byte) as four floats in [0, 1].
V4 unpack_colour(std::uint32_t word);

// One level sampled at (u, v) with the filter, the address modes and the
// border colour of the sampler words.
V4 sample_level(const TexelLevel& level, float u, float v, std::uint32_t filter, const SamplerWords& sampler);

// The whole sampler: cube face, level of detail from the derivatives, mip
// selection and blending.
V4 sample_texture(const TextureView& texture, const SamplerWords& sampler, const V4& coordinate, float dudx,
                  float dvdx, float dudy, float dvdy);

// The same at a given level of detail instead of one found from the
// derivatives and the bias.
V4 sample_texture_at_lod(const TextureView& texture, const SamplerWords& sampler, const V4& coordinate, float lod);

}  // namespace velora::metal::rules
