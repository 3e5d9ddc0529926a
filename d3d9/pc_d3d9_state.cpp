/*
 * Keeps the Direct3D 9 state that draws depend on and does the fixed-function vertex lighting in
 * software. Setters store words under Direct3D's own numbers and ignore indices out of range;
 * getters answer 0 for those. An indexed draw from user memory is flattened here: its vertices are
 * fetched by index, lit from the stored transforms, lights and material, packed into a simpler
 * layout and passed to draw_primitive_up. That last step borrows the vertex format and the
 * lighting switch, so both are put back after the draw.
 */
#include "d3d9/pc_d3d9_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velora::platform {

namespace {

// Rows follow one another, so elements 12 to 14 hold the translation.
constexpr PcMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Render-state numbers the record and the lighting act on.
constexpr std::uint32_t kRsZEnable = 7, kRsFillMode = 8, kRsShadeMode = 9, kRsZWriteEnable = 14,
                        kRsAlphaTestEnable = 15, kRsLastPixel = 16, kRsSrcBlend = 19, kRsDestBlend = 20,
                        kRsCullMode = 22, kRsZFunc = 23, kRsAlphaRef = 24, kRsAlphaFunc = 25,
                        kRsAlphaBlendEnable = 27, kRsSpecularEnable = 29, kRsFogEnd = 37, kRsFogDensity = 38,
                        kRsStencilEnable = 52, kRsStencilFail = 53, kRsStencilZFail = 54, kRsStencilPass = 55,
                        kRsStencilFunc = 56, kRsStencilMask = 58, kRsStencilWriteMask = 59,
                        kRsTextureFactor = 60, kRsClipping = 136, kRsLighting = 137, kRsAmbient = 139,
                        kRsColourVertex = 141, kRsLocalViewer = 142, kRsNormalizeNormals = 143,
                        kRsDiffuseSource = 145, kRsSpecularSource = 146, kRsAmbientSource = 147,
                        kRsEmissiveSource = 148, kRsColourWriteEnable = 168, kRsBlendOp = 171,
                        kRsColourWriteEnable1 = 190, kRsColourWriteEnable2 = 191, kRsColourWriteEnable3 = 192,
                        kRsBlendFactor = 193, kRsSrcBlendAlpha = 207, kRsDestBlendAlpha = 208,
                        kRsBlendOpAlpha = 209;

struct V3 {
    float x, y, z;
};

float dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v x the upper 3 x 3 of m.
V3 times3(const float v[3], const PcMatrix& m) {
    // Vectors are rows multiplied from the left. Leaving out m[12] to m[14] is what makes this fit
    // for directions and normals, which must not move with a translation.
    return {v[0] * m[0] + v[1] * m[4] + v[2] * m[8], v[0] * m[1] + v[1] * m[5] + v[2] * m[9],
            v[0] * m[2] + v[1] * m[6] + v[2] * m[10]};
}

// v x m with w = 1.
V3 times4(const float v[3], const PcMatrix& m) {
    // The fourth component is not computed and nothing is divided by it, so this suits world and
    // view matrices but not a projection.
    return {v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12], v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13],
            v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14]};
}

// A NaN fails both comparisons and comes through unchanged; pack_channel later turns it into 0.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A channel 0..1 as a byte: 0 below 0, else the integer part of
// min(c, 1) x 255 + 0.5. A NaN channel (no order) packs to 0 instead of
// reaching the conversion.
std::uint32_t pack_channel(float c) {
    if (!(c >= 0.0f)) return 0;
    // The added half rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5,
    // which is cut to 255 and so still fits the byte.
    const float v = std::min(c, 1.0f) * 255.0f + 0.5f;
    return static_cast<std::uint32_t>(v);
}

// The floats run red, green, blue, alpha, while the word has alpha on top, then red, green and
// blue: {1, 0.5, 0, 1} packs to 0xFFFF8000.
std::uint32_t pack_colour(const float c[4]) {
    return pack_channel(c[3]) << 24 | pack_channel(c[0]) << 16 | pack_channel(c[1]) << 8 | pack_channel(c[2]);
}

// The inverse of pack_colour. A byte survives the round trip: 128 / 255 x 255 + 0.5 is about
// 128.5, which is cut back to 128.
void unpack_colour(std::uint32_t packed, float out[4]) {
    out[0] = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(packed & 0xFF) / 255.0f;
    out[3] = static_cast<float>(packed >> 24) / 255.0f;
}

}  // namespace

// With row vectors, a takes effect before b. The terms are added in a fixed order from k = 0,
// since another order could round differently in single precision.
PcMatrix pc_matrix_multiply(const PcMatrix& a, const PcMatrix& b) {
    PcMatrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum = sum + a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = sum;
        }
    }
    return r;
}

PcD3D9StateDevice::PcD3D9StateDevice() {
    // The three matrices are set here and not in reset_state, so a later reset leaves the
    // transforms as they are.
    world_ = kIdentity;
    view_ = kIdentity;
    projection_ = kIdentity;
    reset_state();
}

void PcD3D9StateDevice::reset_state() {
    // States not named below read as 0 after a reset. Among them are the ambient and emissive
    // sources, for which ffp_light then uses the material.
    render_states_.fill(0);
    auto& rs = render_states_;
    rs[kRsZEnable] = 1;
    rs[kRsFillMode] = 3;
    rs[kRsShadeMode] = 2;
    rs[kRsZWriteEnable] = 1;
    rs[kRsLastPixel] = 1;
    // Factor 2 is one and factor 1 is zero, so blending switched on without other factors still
    // writes the source colour as it is.
    rs[kRsSrcBlend] = 2;
    rs[kRsDestBlend] = 1;
    rs[kRsCullMode] = 3;
    rs[kRsZFunc] = 4;
    rs[kRsAlphaFunc] = 8;
    // Float states are kept as bit patterns; this word is 1.0.
    rs[kRsFogEnd] = 0x3F800000u;
    rs[kRsFogDensity] = 0x3F800000u;
    rs[kRsStencilFail] = 1;
    rs[kRsStencilZFail] = 1;
    rs[kRsStencilPass] = 1;
    rs[kRsStencilFunc] = 8;
    rs[kRsStencilMask] = 0xFFFFFFFFu;
    rs[kRsStencilWriteMask] = 0xFFFFFFFFu;
    rs[kRsTextureFactor] = 0xFFFFFFFFu;
    rs[kRsClipping] = 1;
    rs[kRsLighting] = 1;
    rs[kRsColourVertex] = 1;
    rs[kRsLocalViewer] = 1;
    // Source 1 is the vertex's diffuse colour and 2 its specular colour, the numbers ffp_light
    // compares with.
    rs[kRsDiffuseSource] = 1;
    rs[kRsSpecularSource] = 2;
    rs[kRsColourWriteEnable] = 0xF;
    rs[kRsBlendOp] = 1;
    rs[kRsColourWriteEnable1] = 0xF;
    rs[kRsColourWriteEnable2] = 0xF;
    rs[kRsColourWriteEnable3] = 0xF;
    rs[kRsBlendFactor] = 0xFFFFFFFFu;
    rs[kRsSrcBlendAlpha] = 2;
    rs[kRsDestBlendAlpha] = 1;
    rs[kRsBlendOpAlpha] = 1;

    for (auto& s : sampler_states_) {
        s.fill(0);
        s[1] = s[2] = s[3] = 1;  // address u, v, w: wrap
        s[5] = 1;                // magnification: point
        s[6] = 1;                // minification: point
        s[7] = 0;                // mip filter: none
        s[10] = 1;               // maximum anisotropy
    }
    for (std::uint32_t stage = 0; stage < kStages; ++stage) {
        auto& t = stage_states_[stage];
        t.fill(0);
        const std::uint32_t op = stage == 0 ? 4 : 1;  // modulate on stage 0, disabled after
        // Types 1 to 3 are the colour operation and its two arguments, 4 to 6 the same for alpha.
        // Argument 2 is the texture and 1 the current colour.
        t[1] = op;
        t[2] = 2;
        t[3] = 1;
        t[4] = op;
        t[5] = 2;
        t[6] = 1;
        // Each stage starts out reading the texture coordinate set of its own number.
        t[11] = stage;
    }
    lights_.fill(PcLight{});
    light_enables_.fill(0);
    material_ = PcMaterial{};
    // Bindings are bare handles: set_texture and set_stream_source take no reference, so none is
    // released here.
    textures_.fill(0);
    streams_.fill(PcStreamSource{});
    index_buffer_ = declaration_ = vertex_shader_ = pixel_shader_ = 0;
    for (auto& c : vs_constants_) c.fill(0.0f);
    for (auto& c : ps_constants_) c.fill(0.0f);
    // The clearing above changed the whole register file, so the written range covers all of it.
    vs_written_low_ = 0;
    vs_written_high_ = kVsConstants;
}

void PcD3D9StateDevice::set_vertex_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) {
    if (count == 0) return;
    // Tested before the subtraction below, which would wrap for a start past the end. A run that
    // crosses the end is cut: 5 registers from kVsConstants - 2 store 2.
    if (start >= kVsConstants) return;
    const std::uint32_t n = std::min(count, kVsConstants - start);
    std::memcpy(vs_constants_[start].data(), floats, std::size_t{n} * 16);
    vs_written_low_ = std::min(vs_written_low_, start);
    // The sum is made in 64 bits because start + count could wrap in 32 and give an end that is
    // too low. The end is exclusive.
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{start} + count, kVsConstants);
    vs_written_high_ = std::max(vs_written_high_, static_cast<std::uint32_t>(end));
}

void PcD3D9StateDevice::set_pixel_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) {
    // Same clipping as for the vertex constants, but without a record of the written range.
    if (start >= kPsConstants || count == 0) return;
    const std::uint32_t n = std::min(count, kPsConstants - start);
    std::memcpy(ps_constants_[start].data(), floats, std::size_t{n} * 16);
}

std::uint32_t PcD3D9StateDevice::get_render_state(std::uint32_t state) {
    return state < kRenderStates ? render_states_[state] : 0;
}

void PcD3D9StateDevice::set_render_state(std::uint32_t state, std::uint32_t value) {
    if (state < kRenderStates) render_states_[state] = value;
}

std::uint32_t PcD3D9StateDevice::get_texture(std::uint32_t stage) {
    if (stage >= kTextureSlots) return 0;
    const std::uint32_t handle = textures_[stage];
    // The caller receives a reference of its own and has to release it, as with Direct3D's
    // GetTexture. An empty slot gives 0 and takes none.
    if (handle != 0) add_ref(handle);
    return handle;
}

void PcD3D9StateDevice::set_texture(std::uint32_t stage, std::uint32_t texture) {
    if (stage < kTextureSlots) textures_[stage] = texture;
}

std::uint32_t PcD3D9StateDevice::get_texture_stage_state(std::uint32_t stage, std::uint32_t type) {
    return stage < kStages && type < kStageStates ? stage_states_[stage][type] : 0;
}

void PcD3D9StateDevice::set_texture_stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (stage < kStages && type < kStageStates) stage_states_[stage][type] = value;
}

std::uint32_t PcD3D9StateDevice::get_sampler_state(std::uint32_t sampler, std::uint32_t type) {
    return sampler < kSamplers && type < kSamplerStates ? sampler_states_[sampler][type] : 0;
}

void PcD3D9StateDevice::set_sampler_state(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    if (sampler < kSamplers && type < kSamplerStates) sampler_states_[sampler][type] = value;
}

void PcD3D9StateDevice::set_stream_source(std::uint32_t stream, std::uint32_t buffer, std::uint32_t offset,
                                          std::uint32_t stride) {
    if (stream < kStreams) streams_[stream] = {buffer, offset, stride};
}

void PcD3D9StateDevice::set_light(std::uint32_t index, const std::uint32_t words[26]) {
    // A raw copy, so PcLight must keep the order and width of the 26 words. Storing a light does
    // not switch it on; light_enable does that.
    if (index < kLights) std::memcpy(&lights_[index], words, sizeof(PcLight));
}

void PcD3D9StateDevice::light_enable(std::uint32_t index, std::uint32_t enable) {
    if (index < kLights) light_enables_[index] = enable;
}

void PcD3D9StateDevice::set_material(const float material[17]) { std::memcpy(&material_, material, sizeof material_); }

void PcD3D9StateDevice::set_transform(std::uint32_t kind, const float matrix[16]) {
    // Other kinds, such as texture matrices, are ignored.
    PcMatrix* target = kind == kPcTransformWorld        ? &world_
                       : kind == kPcTransformView       ? &view_
                       : kind == kPcTransformProjection ? &projection_
                                                        : nullptr;
    if (target != nullptr) std::memcpy(target->data(), matrix, 64);
}

PcMatrix PcD3D9StateDevice::transform_wvp() const {
    // World is applied first and projection last, as row vectors need. The product is made anew on
    // each call, so there is no cached copy to invalidate.
    return pc_matrix_multiply(pc_matrix_multiply(world_, view_), projection_);
}

// Adds to a tally of draws grouped by the states that matter to them. Draws often come in runs
// with the same state, so the last entry is remembered to spare the lookup.
void PcD3D9StateDevice::note_dip_state(std::uint64_t count) {
    const auto& rs = render_states_;
    // The alpha reference counts by its low byte alone, so 0x180 and 0x80 share one entry.
    const PcDipKey key = {rs[kRsCullMode],         rs[kRsZEnable],          rs[kRsZWriteEnable],
                          rs[kRsZFunc],            rs[kRsAlphaTestEnable],  rs[kRsAlphaFunc],
                          rs[kRsAlphaRef] & 0xFF,  rs[kRsAlphaBlendEnable], rs[kRsSrcBlend],
                          rs[kRsDestBlend],        rs[kRsColourWriteEnable], rs[kRsStencilEnable]};
    // The pointer leads into census_ itself, so code that clears or erases entries must also set
    // it to null.
    if (census_last_count_ != nullptr && key == census_last_key_) {
        *census_last_count_ += count;
        return;
    }
    census_last_key_ = key;
    // try_emplace leaves an existing count alone and starts a new one at 0.
    census_last_count_ = &census_.try_emplace(key, 0).first->second;
    *census_last_count_ += count;
}

// Lights one vertex in view space, where the eye is at the origin. A null vertex colour means the
// vertex has none. Ambient, diffuse and specular light add up over the enabled lights and are
// clamped once at the end.
void PcD3D9StateDevice::ffp_light(const float position[3], const float normal[3], const float* vertex_diffuse,
                                  const float* vertex_specular, float diffuse_out[4], float specular_out[4]) const {
    const auto& rs = render_states_;
    const PcMatrix wv = pc_matrix_multiply(world_, view_);

    // Scaling in the matrices changes the normal's length and with it the brightness; the
    // normalising state below brings it back to 1. A zero normal is left as zero, which avoids a
    // division by 0.
    V3 n = times3(normal, wv);
    if (rs[kRsNormalizeNormals] != 0) {
        const float sq = dot(n, n);
        if (sq > 0.0f) {
            const float len = std::sqrt(sq);
            n = {n.x / len, n.y / len, n.z / len};
        }
    }
    const V3 p = times4(position, wv);

    const bool colour_vertex = rs[kRsColourVertex] != 0;
    // The vertex colour is used only if vertex colours are enabled, the state names it and the
    // vertex has it. Otherwise the material answers, so source 1 on a vertex without a diffuse
    // colour is not an error.
    auto source = [&](std::uint32_t state, const float* material) -> const float* {
        if (colour_vertex && rs[state] == 1 && vertex_diffuse != nullptr) return vertex_diffuse;
        if (colour_vertex && rs[state] == 2 && vertex_specular != nullptr) return vertex_specular;
        return material;
    };
    const float* diffuse_src = source(kRsDiffuseSource, material_.diffuse);
    const float* specular_src = source(kRsSpecularSource, material_.specular);
    const float* ambient_src = source(kRsAmbientSource, material_.ambient);
    const float* emissive_src = source(kRsEmissiveSource, material_.emissive);

    const std::uint32_t ambient = rs[kRsAmbient];
    const float g[3] = {static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((ambient >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(ambient & 0xFF) / 255.0f};
    float c[3], s[3] = {0.0f, 0.0f, 0.0f};
    // The part that needs no light: emission plus the global ambient colour.
    for (int k = 0; k < 3; ++k) c[k] = emissive_src[k] + ambient_src[k] * g[k];

    // Direction towards the viewer. Without the local viewer it is the same for every vertex,
    // straight back along z; with it, it runs from the point to the origin.
    V3 v = {0.0f, 0.0f, -1.0f};
    if (rs[kRsLocalViewer] != 0) {
        const float sq = dot(p, p);
        if (sq > 0.0f) {
            const float len = std::sqrt(sq);
            v = {-p.x / len, -p.y / len, -p.z / len};
        }
    }

    for (std::uint32_t i = 0; i < kLights; ++i) {
        if (light_enables_[i] == 0) continue;
        const PcLight& light = lights_[i];
        V3 l{0.0f, 0.0f, 0.0f};
        float f = 1.0f;
        if (light.type == 3) {
            // Lights are given in world space, so they take the view matrix alone and not the
            // world matrix. The sign is turned because l has to point from the surface to the
            // light. A directional light keeps f = 1: no range, no attenuation.
            const V3 d = times3(light.direction, view_);
            const V3 neg = {-d.x, -d.y, -d.z};
            const float sq = dot(neg, neg);
            if (sq > 0.0f) {
                const float len = std::sqrt(sq);
                l = {neg.x / len, neg.y / len, neg.z / len};
            }
        } else {
            const V3 q = times4(light.position, view_);
            const V3 d = {q.x - p.x, q.y - p.y, q.z - p.z};
            const float sq = dot(d, d);
            const float dist = std::sqrt(sq);
            // Out of range drops the light entirely, its ambient part included.
            if (dist > light.range) continue;
            // A light exactly at the vertex has no direction; l stays zero, so it gives its
            // ambient part and nothing else.
            if (sq > 0.0f) l = {d.x / dist, d.y / dist, d.z / dist};
            // Factors 1, 0 and 0.25 at distance 2 give 1 + 0 + 1 = 2, so the light counts half. A
            // sum that is not above 0 means full strength instead of a division by 0.
            const float a = light.attenuation0 + dist * light.attenuation1 + dist * (dist * light.attenuation2);
            const float att = a > 0.0f ? 1.0f / a : 1.0f;
            float spot = 1.0f;
            if (light.type == 2) {
                const V3 e = times3(light.direction, view_);
                const float esq = dot(e, e);
                // Cosine of the angle between the spot's axis and the line from the light to the
                // vertex. Theta and phi are full cone angles, hence the halves below.
                const float rho = esq > 0.0f ? -dot(e, l) / std::sqrt(esq) : 0.0f;
                const float ct = std::cos(light.theta * 0.5f);
                const float cp = std::cos(light.phi * 0.5f);
                // Dark outside the outer cone, full inside the inner one. The last branch is
                // reached with cp < rho < ct, so its divisor is above 0. Theta 60 and phi 120
                // degrees give ct = 0.866 and cp = 0.5; a rho of 0.683 then gives 0.5 before the
                // falloff power.
                if (rho <= cp)
                    spot = 0.0f;
                else if (rho >= ct)
                    spot = 1.0f;
                else
                    spot = std::pow((rho - cp) / (ct - cp), light.falloff);
            }
            f = spot * att;
        }
        // Added ahead of the facing test, so a surface turned away from the light still gets its
        // ambient part.
        for (int k = 0; k < 3; ++k) c[k] += ambient_src[k] * light.ambient[k] * f;
        const float ndotl = dot(n, l);
        // Written as a negation so that a NaN is skipped too. It also keeps highlights off
        // surfaces that face away.
        if (!(ndotl > 0.0f)) continue;
        for (int k = 0; k < 3; ++k) c[k] += diffuse_src[k] * light.diffuse[k] * ndotl * f;
        if (rs[kRsSpecularEnable] != 0) {
            // The half vector between light and viewer. If the two are exactly opposite it is
            // zero, and the highlight is left out.
            const V3 h = {l.x + v.x, l.y + v.y, l.z + v.z};
            const float hsq = dot(h, h);
            if (hsq > 0.0f) {
                const float ndoth = dot(n, h) / std::sqrt(hsq);
                if (ndoth > 0.0f) {
                    const float sp = std::pow(ndoth, material_.power);
                    for (int k = 0; k < 3; ++k) s[k] += specular_src[k] * light.specular[k] * (f * sp);
                }
            }
        }
    }

    for (int k = 0; k < 3; ++k) diffuse_out[k] = clamp01(c[k]);
    // Alpha comes straight from the diffuse source; the lights do not change it. The specular
    // alpha is the vertex's own, or 1.
    diffuse_out[3] = clamp01(diffuse_src[3]);
    for (int k = 0; k < 3; ++k) specular_out[k] = clamp01(s[k]);
    specular_out[3] = vertex_specular != nullptr ? vertex_specular[3] : 1.0f;
}

void PcD3D9StateDevice::draw_indexed_primitive_up(std::uint32_t type, std::uint32_t, std::uint32_t,
                                                  std::uint32_t primitive_count, const void* indices,
                                                  std::uint32_t index_format, const void* vertices,
                                                  std::uint32_t stride) {
    // An empty draw returns before the type and format checks, so it does not throw whatever they
    // are.
    if (primitive_count == 0 || indices == nullptr || vertices == nullptr) return;
    // One output vertex per index: 10 triangles take 30 indices as a list, 12 as a strip or fan.
    // The order is kept, so the flattened draw can use the same type.
    std::uint64_t emitted = 0;
    if (type == kPcTriangleList)
        emitted = std::uint64_t{primitive_count} * 3;
    else if (type == kPcTriangleStrip || type == kPcTriangleFan)
        emitted = std::uint64_t{primitive_count} + 2;
    else
        throw std::runtime_error("DrawIndexedPrimitiveUP: unsupported primitive type");
    const std::uint32_t fvf = fvf_;
    // These bits select the position format. Transformed or blended positions are larger than the
    // three floats that the offsets below start from.
    if ((fvf & 0x400E) != 0x2)
        throw std::runtime_error("DrawIndexedPrimitiveUP: only the XYZ fixed-function FVFs are supported");

    // Fields follow in FVF order: position, normal, point size, diffuse, specular, then texture
    // coordinates. Format 0x152 puts the normal at 12, diffuse at 24 and the rest from 28; with
    // stride 36 that leaves a tail of 8 and an output stride of 28.
    std::uint32_t offset = 12;
    const bool has_normal = (fvf & 0x10) != 0;
    const std::uint32_t normal_at = offset;
    if (has_normal) offset += 12;
    // The point size is stepped over and not carried into the output.
    if (fvf & 0x20) offset += 4;
    const bool has_diffuse = (fvf & 0x40) != 0;
    const std::uint32_t diffuse_at = offset;
    if (has_diffuse) offset += 4;
    const bool has_specular = (fvf & 0x80) != 0;
    const std::uint32_t specular_at = offset;
    if (has_specular) offset += 4;
    // A stride that ends at or before the known fields gives no tail rather than a wrapped length.
    const std::uint32_t tail = stride > offset ? stride - offset : 0;
    const bool lit = has_normal && render_states_[kRsLighting] != 0;
    const std::uint32_t out_stride = 20 + tail;

    std::vector<std::uint8_t> buffer(emitted * out_stride, 0);
    const auto* index_bytes = static_cast<const std::uint8_t*>(indices);
    const auto* vertex_bytes = static_cast<const std::uint8_t*>(vertices);
    for (std::uint64_t i = 0; i < emitted; ++i) {
        std::uint32_t index = 0;
        // Any format other than the 32-bit one is read as 16-bit indices. The copies through
        // memcpy allow for index data that is not aligned.
        if (index_format == kPcIndex32) {
            std::memcpy(&index, index_bytes + i * 4, 4);
        } else {
            std::uint16_t i16;
            std::memcpy(&i16, index_bytes + i * 2, 2);
            index = i16;
        }
        // Indices count from the start of the vertex data; the minimum index and vertex count are
        // not needed. The product is 64 bits wide, so it does not wrap.
        const std::uint8_t* src = vertex_bytes + std::uint64_t{index} * stride;
        std::uint8_t* dst = buffer.data() + i * out_stride;
        float pos[3], nrm[3] = {0, 0, 0};
        std::memcpy(pos, src, 12);
        if (has_normal) std::memcpy(nrm, src + normal_at, 12);
        // What a vertex without colours gets: white diffuse and black specular.
        float diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 1};
        std::uint32_t packed;
        if (has_diffuse) {
            std::memcpy(&packed, src + diffuse_at, 4);
            unpack_colour(packed, diffuse);
        }
        if (has_specular) {
            std::memcpy(&packed, src + specular_at, 4);
            unpack_colour(packed, specular);
        }
        if (lit) {
            // ffp_light writes its results into diffuse and specular, so the vertex colours go in
            // as copies.
            const float vd[4] = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
            const float vs[4] = {specular[0], specular[1], specular[2], specular[3]};
            ffp_light(pos, nrm, has_diffuse ? vd : nullptr, has_specular ? vs : nullptr, diffuse, specular);
        }
        std::memcpy(dst, pos, 12);
        const std::uint32_t d = pack_colour(diffuse), s = pack_colour(specular);
        std::memcpy(dst + 12, &d, 4);
        std::memcpy(dst + 16, &s, 4);
        if (tail != 0) std::memcpy(dst + 20, src + offset, tail);
    }

    const std::uint32_t saved_fvf = fvf_;
    // Clears the normal, point size and remaining position bits and sets both colours, while the
    // texture coordinate bits stay: 0x152 becomes 0x1C2, matching the layout written above.
    set_fvf((fvf & ~0x40FCu) | 0xC0u);
    const std::uint32_t saved_lighting = render_states_[kRsLighting];
    // The colours are already lit, so the draw must not light them again. Restoring the state
    // afterwards keeps this hidden from the caller.
    render_states_[kRsLighting] = 0;
    draw_primitive_up(type, primitive_count, buffer.data(), out_stride);
    render_states_[kRsLighting] = saved_lighting;
    set_fvf(saved_fvf);
}

}  // namespace velora::platform
