// A small target and draws for the tile executor tests: vertices given in
// pixel coordinates (the layer's, pixel centres at half-integers), a vertex
// function that passes attribute 0 as the clip position and attribute 1 as
// the first four varyings, and a fragment function that writes those four
// varyings as the colour.
#pragma once

#include "metal/tile_executor.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::test_support::tiles {

namespace metal = ::velora::metal;
using metal::float4;
namespace tile = metal::tile;

struct TargetSet {
    std::uint32_t width = 0, height = 0, samples = 1;
    std::vector<std::uint8_t> colour;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;

    TargetSet(std::uint32_t w, std::uint32_t h, std::uint32_t n = 1)
        : width(w), height(h), samples(n), colour(std::size_t{w} * h * n * 4, 0), depth(std::size_t{w} * h * n, 1.0f),
          stencil(std::size_t{w} * h * n, 0) {}

    std::size_t index(std::uint32_t x, std::uint32_t y, std::uint32_t s = 0) const {
        return (std::size_t{y} * width + x) * samples + s;
    }
    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y, std::uint32_t s = 0) const {
        return &colour[index(x, y, s) * 4];
    }
    std::uint8_t stencil_at(std::uint32_t x, std::uint32_t y, std::uint32_t s = 0) const { return stencil[index(x, y, s)]; }
};

// One vertex as the fixture's buffer holds it.
struct PlainVertex {
    float position[4];
    float colour[4];
};

// A clip position for a point in pixels (x right, y down) on a target of
// the given size with the full viewport, at depth z and with w.
inline PlainVertex at_pixel(float x, float y, std::uint32_t width, std::uint32_t height, float z = 0.5f,
                            float w = 1.0f, float4 colour = {1.0f, 1.0f, 1.0f, 1.0f}) {
    const float nx = x / static_cast<float>(width) * 2.0f - 1.0f;
    const float ny = 1.0f - y / static_cast<float>(height) * 2.0f;
    return {{nx * w, ny * w, z * w, w}, {colour.x, colour.y, colour.z, colour.w}};
}

inline void pass_through_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    out.position = in.attributes[0];
    out.varyings[0] = in.attributes[1].x;
    out.varyings[1] = in.attributes[1].y;
    out.varyings[2] = in.attributes[1].z;
    out.varyings[3] = in.attributes[1].w;
}

inline bool varying_colour(const metal::FragmentIn& in, float4& colour) {
    colour = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    return true;
}

// The vertex buffer of a draw, kept alive by the caller.
struct Bound {
    metal::VertexResources vertex;
    metal::FragmentResources fragment;
};

// A draw over `vertices` with the fixture's functions and layout, the full
// viewport and scissor of the target, nothing culled, no depth or stencil
// test, no blending. `bound` must outlive the pass.
inline tile::Draw plain_draw(const std::vector<PlainVertex>& vertices, const TargetSet& target, Bound& bound,
                             metal::PrimitiveType primitive = metal::PrimitiveType::Triangle) {
    tile::Draw d;
    d.vertex = pass_through_vertex;
    d.fragment = varying_colour;
    bound.vertex.buffers[0] = {reinterpret_cast<const std::uint8_t*>(vertices.data()),
                               vertices.size() * sizeof(PlainVertex)};
    d.vertex_resources = &bound.vertex;
    d.fragment_resources = &bound.fragment;
    d.vertex_descriptor.attributes[0] = {metal::VertexFormat::Float4, 0, 0};
    d.vertex_descriptor.attributes[1] = {metal::VertexFormat::Float4, 16, 0};
    d.vertex_descriptor.layouts[0] = {sizeof(PlainVertex), metal::VertexStepFunction::PerVertex, 1};
    d.varying_count = 4;
    d.sample_count = target.samples;
    d.viewport = {0.0f, 0.0f, static_cast<float>(target.width), static_cast<float>(target.height), 0.0f, 1.0f};
    d.scissor = {0, 0, target.width, target.height};
    d.primitive = primitive;
    d.vertex_count = static_cast<std::uint32_t>(vertices.size());
    return d;
}

// A pass over the target with everything loaded.
inline tile::Pass pass_over(TargetSet& target, bool with_depth = true) {
    tile::Pass p;
    p.colour = {target.colour.data(), target.width, target.height, target.samples};
    if (with_depth) p.depth = {target.depth.data(), target.stencil.data(), target.width, target.height, target.samples};
    return p;
}

// Stencil counting: every covered sample adds 1, whatever else happens.
inline void count_in_stencil(tile::Draw& d) {
    d.depth_stencil.stencil_enabled = true;
    d.depth_stencil.stencil.depth_stencil_pass_operation = metal::StencilOperation::IncrementWrap;
}

inline tile::PassResult run(tile::Pass& pass, unsigned threads = 1) {
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    return executor.execute(pass);
}

}  // namespace velora::test_support::tiles
