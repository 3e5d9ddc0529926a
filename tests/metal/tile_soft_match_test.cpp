// The executor against the processor device: the same triangles, shifted
// by half a pixel as the layer's users shift them, cover the same pixels
// with the same interpolated colours, texture samples and depths, within
// one step of the last bit.
#include <gtest/gtest.h>

#include "d3d9/pc_soft_device.h"
#include "tile_fixture.h"

#include <cmath>
#include <cstdlib>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_support::tiles;
using velora::platform::PcSoftD3D9Device;
namespace rules = velora::metal::rules;

// Both renderers get a target of this size, so one index p names the same pixel in either buffer.
constexpr std::uint32_t W = 96, H = 64, kEdge = 16;

// What both sides read: the texture and the sampler words.
struct Shared {
    std::vector<std::uint8_t> rgba;  // kEdge x kEdge
    // Indexed directly by the device's sampler state number, so one list of pairs can set up both
    // sides.
    rules::SamplerWords sampler{};
    float viewport[2] = {float(W), float(H)};
};

// Ignores its last two arguments because the view built in modulate has one face and one level.
// The returned pointer borrows the vector's storage, so rgba must not be resized while a pass
// runs.
rules::TexelLevel shared_level(const void* context, std::uint32_t, std::uint32_t) {
    const auto& s = *static_cast<const Shared*>(context);
    return {s.rgba.data(), kEdge, kEdge};
}

// The vertex as the device keeps it, moved by half a pixel onto the
// layer's centres: x + w / width, y - w / height.
void device_vertex(const velora::metal::VertexIn& in, velora::metal::VertexOut& out) {
    const auto& s = *static_cast<const Shared*>(in.specialised);
    rules::Vertex v;
    // Buffer 0 is raw bytes, so the vertex is copied out. vertex_id must stay below the number of
    // vertices bound there; the tests take vertex_count from the same vector.
    std::memcpy(&v, in.resources->buffers[0].bytes + std::size_t{in.vertex_id} * sizeof v, sizeof v);
    // The offset is scaled by w because the perspective divide comes later. After it x has moved
    // by 1/96 in a range of 2 that spans 96 pixels, which is half a pixel; y points up in clip
    // space, so subtracting moves the vertex down.
    out.position = {v.position[0] + v.position[3] / s.viewport[0], v.position[1] - v.position[3] / s.viewport[1],
                    v.position[2], v.position[3]};
    // One copy runs from diffuse across the fields that follow it, so the varying indices in the
    // fragment functions are float offsets from diffuse. Reordering the fields of rules::Vertex
    // would change what they read.
    std::memcpy(out.varyings.data(), &v.diffuse[0], sizeof out.varyings);
}

// Texture stage 0 modulating the diffuse colour, as the device's stages do
// with the texture's derivatives from texture coordinate set 0.
bool modulate(const velora::metal::FragmentIn& in, float4& colour) {
    const auto& s = *static_cast<const Shared*>(in.specialised);
    rules::TextureView view;
    view.faces = 1;
    view.levels = 1;
    view.context = &s;
    view.level = shared_level;
    // Coordinate set 0 starts eight floats after diffuse, hence also the indices 8 and 9 for its
    // derivatives.
    const float* t0 = in.varyings + 8;
    const float4 texel = rules::sample_texture(view, s.sampler, {t0[0], t0[1], t0[2], t0[3]}, in.ddx[8], in.ddx[9],
                                               in.ddy[8], in.ddy[9]);
    const float* d = in.varyings;
    // A NaN fails the first comparison and becomes 0, so the result lies within 0 to 1 for every
    // input.
    auto unit = [](float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; };
    colour = {unit(texel.x * d[0]), unit(texel.y * d[1]), unit(texel.z * d[2]), unit(texel.w * d[3])};
    return true;
}

// Builds 72 vertices from a fixed seed, so a failure repeats exactly. The order of the calls to
// next is part of the scene: one call more or less changes the values drawn after it.
std::vector<rules::Vertex> scene_triangles() {
    std::vector<rules::Vertex> out;
    std::uint32_t seed = 7;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 24; ++i) {
        for (int k = 0; k < 3; ++k) {
            rules::Vertex v{};
            const float w = next(0.6f, 4.0f);
            // Position is multiplied by w so that the divide gives back the drawn value. At up to
            // 1.1 a vertex can fall outside the target, while z stays at most 0.95, below the
            // cleared depth of 1.
            v.position[0] = next(-1.1f, 1.1f) * w;
            v.position[1] = next(-1.1f, 1.1f) * w;
            v.position[2] = next(0.05f, 0.95f) * w;
            v.position[3] = w;
            for (int c = 0; c < 4; ++c) v.diffuse[c] = next(0.2f, 1.0f);
            v.tex[0][0] = next(-1.0f, 2.0f);
            v.tex[0][1] = next(-1.0f, 2.0f);
            v.tex[0][3] = 1.0f;
            v.fog = 1.0f;
            out.push_back(v);
        }
    }
    return out;
}

TEST(TileSoftMatch, CoverageColoursSamplesAndDepthWithinOneStep) {
    Shared shared;
    shared.rgba.resize(kEdge * kEdge * 4);
    for (std::uint32_t i = 0; i < kEdge * kEdge; ++i) {
        // The cast keeps the low eight bits: texel 40 gives 280, stored as 24.
        shared.rgba[i * 4 + 0] = static_cast<std::uint8_t>(i * 7);
        shared.rgba[i * 4 + 1] = static_cast<std::uint8_t>(i * 13 + 50);
        shared.rgba[i * 4 + 2] = static_cast<std::uint8_t>((i / kEdge) * 16);
        shared.rgba[i * 4 + 3] = static_cast<std::uint8_t>(128 + (i % 64));
    }
    // Wrap addressing, linear filters, no mipmaps.
    const std::pair<std::uint32_t, std::uint32_t> sampler_states[] = {{1, 1}, {2, 1}, {5, 2}, {6, 2}, {7, 0}};
    for (auto [state, value] : sampler_states) shared.sampler[state] = value;
    const std::vector<rules::Vertex> triangles = scene_triangles();

    // The device: stage 0 modulates texture and diffuse, depth less-equal.
    PcSoftD3D9Device device(W, H);
    const std::uint32_t texture = device.create_texture(kEdge, kEdge, 1, 0, 21, 0);
    const std::uint32_t surface = device.get_surface_level(texture, 0);
    std::uint32_t pitch = 0;
    auto* bgra = static_cast<std::uint8_t*>(device.lock_rect(surface, pitch));
    ASSERT_NE(bgra, nullptr);
    for (std::uint32_t i = 0; i < kEdge * kEdge; ++i) {
        // Red and blue trade places here, since the device's texels hold blue first and rgba holds
        // red first.
        bgra[i * 4 + 0] = shared.rgba[i * 4 + 2];
        bgra[i * 4 + 1] = shared.rgba[i * 4 + 1];
        bgra[i * 4 + 2] = shared.rgba[i * 4 + 0];
        bgra[i * 4 + 3] = shared.rgba[i * 4 + 3];
    }
    device.unlock_rect(surface);
    device.set_texture(0, texture);
    for (auto [state, value] : sampler_states) device.set_sampler_state(0, state, value);
    const std::pair<std::uint32_t, std::uint32_t> stage0[] = {{1, 4}, {2, 2}, {3, 0}, {4, 4}, {5, 2}, {6, 0}};
    for (auto [state, value] : stage0) device.set_texture_stage_state(0, state, value);
    device.set_texture_stage_state(1, 1, 1);
    const std::pair<std::uint32_t, std::uint32_t> render_states[] = {{22, 1}, {7, 1}, {14, 1}, {23, 4}};
    for (auto [state, value] : render_states) device.set_render_state(state, value);
    // The cleared depth of 1 doubles as the mark of an untouched pixel when coverage is compared
    // below.
    device.clear(7, 0, 1.0f, 0);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        device.triangle(triangles[i], triangles[i + 1], triangles[i + 2]);

    // The executor.
    TargetSet target(W, H);
    tile::Pass pass = pass_over(target);
    Bound bound;
    // The draw only points at the triangles, shared and bound, so all three must outlive run.
    bound.vertex.buffers[0] = {reinterpret_cast<const std::uint8_t*>(triangles.data()),
                               triangles.size() * sizeof(rules::Vertex)};
    tile::Draw d;
    d.vertex = device_vertex;
    d.vertex_specialised = &shared;
    d.vertex_resources = &bound.vertex;
    d.fragment = modulate;
    d.fragment_specialised = &shared;
    d.fragment_resources = &bound.fragment;
    d.varying_count = 41;
    // Bit 2 stands for the third group of four varyings, 8 to 11, whose derivatives modulate
    // reads.
    d.derivative_mask = 1u << 2;  // texture coordinate set 0
    d.viewport = {0, 0, float(W), float(H), 0, 1};
    d.scissor = {0, 0, W, H};
    d.depth_stencil.depth_compare_function = velora::metal::CompareFunction::LessEqual;
    d.depth_stencil.depth_write_enabled = true;
    d.vertex_count = static_cast<std::uint32_t>(triangles.size());
    pass.draws.push_back(d);
    run(pass);

    const std::vector<std::uint8_t>& expected = device.colour_buffer();
    // Fatal, because the loop indexes both buffers with the same offsets.
    ASSERT_EQ(expected.size(), target.colour.size());
    int covered = 0, off_by_one = 0;
    for (std::size_t p = 0; p < std::size_t{W} * H; ++p) {
        const bool drawn = device.depth_buffer()[p] < 1.0f;
        EXPECT_EQ(target.depth[p] < 1.0f, drawn) << "coverage at " << p % W << ", " << p / W;
        if (!drawn) continue;
        ++covered;
        EXPECT_NEAR(target.depth[p], device.depth_buffer()[p], 1e-5f) << p % W << ", " << p / W;
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(int(target.colour[p * 4 + c]) - int(expected[p * 4 + c]));
            EXPECT_LE(diff, 1) << "channel " << c << " at " << p % W << ", " << p / W;
            // Counts channels, not pixels, so one pixel can add up to four.
            off_by_one += diff == 1;
        }
    }
    // More than 3072 of the 6144 pixels must be drawn, so two empty targets cannot pass.
    EXPECT_GT(covered, int(W * H / 2));
    // Rounding differences are rare, not the rule.
    EXPECT_LT(off_by_one, covered / 10);
}

}  // namespace

namespace {

bool diffuse_colour(const velora::metal::FragmentIn& in, float4& colour) {
    colour = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    return true;
}

TEST(TileSoftMatch, SegmentsTakeTheDevicesPixelsAndColours) {
    Shared shared;
    std::vector<rules::Vertex> ends;
    std::uint32_t seed = 11;
    auto next = [&](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 40; ++i) {
        rules::Vertex v{};
        const float w = next(0.8f, 2.0f);
        // Ends may lie outside the target, up to 1.2 after the divide, so segments that cross its
        // edge are covered too.
        v.position[0] = next(-1.2f, 1.2f) * w;
        v.position[1] = next(-1.2f, 1.2f) * w;
        v.position[2] = next(0.1f, 0.9f) * w;
        v.position[3] = w;
        for (int c = 0; c < 4; ++c) v.diffuse[c] = next(0.0f, 1.0f);
        ends.push_back(v);
    }
    // The device: diffuse colour only, no depth test, later segments over
    // earlier ones.
    PcSoftD3D9Device device(W, H);
    const std::pair<std::uint32_t, std::uint32_t> stage0[] = {{1, 3}, {3, 0}, {4, 3}, {6, 0}};
    for (auto [state, value] : stage0) device.set_texture_stage_state(0, state, value);
    device.set_texture_stage_state(1, 1, 1);
    device.set_render_state(7, 0);
    device.clear(7, 0, 1.0f, 0);
    // Ends are taken in pairs, 20 segments from 40 vertices, which the Line primitive below must
    // match.
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) device.segment(ends[i], ends[i + 1]);

    TargetSet target(W, H);
    tile::Pass pass = pass_over(target, false);
    Bound bound;
    bound.vertex.buffers[0] = {reinterpret_cast<const std::uint8_t*>(ends.data()), ends.size() * sizeof(rules::Vertex)};
    tile::Draw d;
    d.vertex = device_vertex;
    d.vertex_specialised = &shared;
    d.vertex_resources = &bound.vertex;
    d.fragment = diffuse_colour;
    d.fragment_resources = &bound.fragment;
    d.varying_count = 41;
    d.viewport = {0, 0, float(W), float(H), 0, 1};
    d.scissor = {0, 0, W, H};
    d.primitive = velora::metal::PrimitiveType::Line;
    d.vertex_count = static_cast<std::uint32_t>(ends.size());
    pass.draws.push_back(d);
    run(pass);

    const std::vector<std::uint8_t>& expected = device.colour_buffer();
    int drawn = 0;
    for (std::size_t p = 0; p < std::size_t{W} * H; ++p) {
        // Every pixel is compared, drawn or not, so a segment that lands one pixel aside shows up
        // as a colour difference.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(int(target.colour[p * 4 + c]) - int(expected[p * 4 + c])), 1)
                << "channel " << c << " at " << p % W << ", " << p / W;
        drawn += expected[p * 4 + 3] != 0 || expected[p * 4] != 0;
    }
    EXPECT_GT(drawn, 200);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
