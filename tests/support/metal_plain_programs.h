// A small program in both of the drawing layer's languages, for the rows and
// benchmarks that set the two executors side by side: a vertex of position,
// colour and coordinate (attributes 0 to 2) passed through, and a fragment
// that multiplies texture 0's sample by the colour.
#pragma once

#include <cstring>
#include <string>

#include "metal/metal_api.h"

namespace velora::test_support::metal_plain {

struct V {
    float p[4];
    float c[4];
    float t[4];
};

inline void plain_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    out.position = in.attributes[0];
    const metal::float4& c = in.attributes[1];
    const metal::float4& t = in.attributes[2];
    const float v[8] = {c.x, c.y, c.z, c.w, t.x, t.y, t.z, t.w};
    std::memcpy(out.varyings.data(), v, sizeof v);
}

inline bool plain_vertex_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.varyings = "vec4 colour; vec4 coordinate;";
    out.source = R"(
vec4 vlr_vertex() {
    vlr_out.colour = vlr_attribute1;
    vlr_out.coordinate = vlr_attribute2;
    return vlr_attribute0;
})";
    return true;
}

inline bool textured_fragment(const metal::FragmentIn& in, metal::float4& colour) {
    const metal::float4 t = in.sample(0, 0, {in.varyings[4], in.varyings[5], 0, 0}, {in.ddx[4], in.ddx[5]},
                                      {in.ddy[4], in.ddy[5]}, 0.0f);
    colour = {t.x * in.varyings[0], t.y * in.varyings[1], t.z * in.varyings[2], t.w * in.varyings[3]};
    return true;
}

inline bool textured_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.texture_sampler[0] = 0;
    out.source = R"(
uniform sampler2D vlr_texture0;
bool vlr_fragment(out vec4 colour) {
    colour = texture(vlr_texture0, vlr_in.coordinate.xy) * vlr_in.colour;
    return true;
})";
    return true;
}

}  // namespace velora::test_support::metal_plain
