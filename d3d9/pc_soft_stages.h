// The software device's own per-pixel pieces over plain values: the render
// states the shared pixel steps read, and the eight fixed-function texture
// stages. The shared rules (clipping, coverage, pixel steps, sampling) live
// in metal/ and are read here under the device's `soft` names.
#pragma once

#include "metal/raster_rules.h"
#include "metal/sampling_rules.h"

#include <array>
#include <cstdint>

namespace velora::platform::soft {

using namespace ::velora::metal::rules;

// The pixel steps' rules from the device's render-state words.
PixelRules pixel_rules(const std::array<std::uint32_t, 256>& render_states);

// What the stage cascade needs from its caller: whether a texture is bound
// to a stage and the sample of that stage's texture.
struct StageTextures {
    void* context = nullptr;
    std::uint32_t bound_mask = 0;  // bit n: a texture is bound to stage n
    V4 (*sample)(void* context, std::uint32_t stage, const V4& coordinate, float dudx, float dvdx, float dudy,
                 float dvdy) = nullptr;
};

using StageWords = std::array<std::array<std::uint32_t, 33>, 8>;

// One enabled stage with the words the cascade reads, taken out once: the
// operations and their arguments, where the result goes, the coordinate
// set and the stage's constant colour.
// Left uninitialised by default, so a cascade made per pixel costs only
// the stages it fills.
struct Stage {
    std::uint32_t colour_op, colour_arg0, colour_arg1, colour_arg2;
    std::uint32_t alpha_op, alpha_arg0, alpha_arg1, alpha_arg2;
    std::uint32_t result;  // 5: the temporary register, else current
    std::uint32_t set;     // texture coordinate set, 0 to 7
    Lanes4 constant;       // r, g, b, a
};

// The stages up to the first disabled one (`count` of them), with the
// texture factor and whether specular is added after them.
struct StageCascade {
    std::array<Stage, 8> stages;
    std::uint32_t count = 0;
    Lanes4 factor;
    bool specular_enable = false;
};

// The cascade as the stage words and render states set it.
void stage_cascade(const StageWords& stages, std::uint32_t texture_factor, bool specular_enable, StageCascade& out);

// The eight fixed-function texture stages. `at`, `right` and `below` are the
// eight texture coordinate sets at the pixel, one column right and one row
// down; only the sets of enabled stages are read.
V4 run_stages(const StageCascade& cascade, const StageTextures& textures, const V4& diffuse, const V4& specular,
              const V4* at, const V4* right, const V4* below);

// Both steps at once.
V4 fixed_function_stages(const StageWords& stages, std::uint32_t texture_factor, bool specular_enable,
                         const StageTextures& textures, const V4& diffuse, const V4& specular, const V4* at,
                         const V4* right, const V4* below);

}  // namespace velora::platform::soft
