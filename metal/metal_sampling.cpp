// Texture sampling for fragment functions, through the shared sampling
// rules.
#include "metal/metal_api.h"
#include "metal/sampling_rules.h"

#include <cstring>

namespace velora::metal {

namespace {

struct SampledTexture {
    const Texture* texture;
    const FragmentResources* resources;
};

// A level of a face as the rules read it. The level and slice the pass
// draws into hands back no texels, which the rules read as (0, 0, 0, 1);
// so does a texture without RGBA texels (depth or multisampled).
rules::TexelLevel level_of(const void* context, std::uint32_t face, std::uint32_t level) {
    const auto& s = *static_cast<const SampledTexture*>(context);
    const Texture& t = *s.texture;
    if (s.resources->target == &t && s.resources->target_level == level && s.resources->target_slice == face)
        return {nullptr, t.level_width(level), t.level_height(level)};
    const TexturePlane p = t.plane(level, face);
    if (p.rgba == nullptr || p.samples != 1) return {nullptr, p.width, p.height};
    return {p.rgba, p.width, p.height};
}

rules::TextureView view_of(const SampledTexture& s) {
    const Texture& t = *s.texture;
    return {t.texture_type() == TextureType::TypeCube, t.slice_count(), t.mipmap_level_count(), &s, level_of};
}

}  // namespace

float4 FragmentIn::sample(std::uint32_t texture, std::uint32_t sampler, const float4& coordinate, float2 dx,
                          float2 dy, float bias) const {
    if (resources == nullptr || texture >= kFragmentTextures || sampler >= kFragmentSamplers) return {};
    const Texture* t = resources->textures[texture];
    const SamplerState* s = resources->samplers[sampler];
    if (t == nullptr || s == nullptr) return {};
    rules::SamplerWords words = s->words();
    std::memcpy(&words[8], &bias, sizeof bias);
    const SampledTexture context{t, resources};
    return rules::sample_texture(view_of(context), words, coordinate, dx.x, dx.y, dy.x, dy.y);
}

float4 FragmentIn::sample_level(std::uint32_t texture, std::uint32_t sampler, const float4& coordinate,
                                float lod) const {
    if (resources == nullptr || texture >= kFragmentTextures || sampler >= kFragmentSamplers) return {};
    const Texture* t = resources->textures[texture];
    const SamplerState* s = resources->samplers[sampler];
    if (t == nullptr || s == nullptr) return {};
    const SampledTexture context{t, resources};
    return rules::sample_texture_at_lod(view_of(context), s->words(), coordinate, lod);
}

}  // namespace velora::metal
