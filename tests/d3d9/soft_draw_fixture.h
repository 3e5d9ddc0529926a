// A software device that records what its draws hand to the rasteriser, and
// a pass-through vertex program assembled into a blob slot: position from
// v0, diffuse from v3 (colour 0) and texture coordinate 0 from v5.
#pragma once

#include "d3d9/pc_soft_device.h"
#include "shader_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace velora::test_soft_draw {

using platform::PcSoftD3D9Device;
using platform::PcVertexElement;
using Vertex = PcSoftD3D9Device::Vertex;

struct Drawn {
    std::vector<Vertex> vertices;
    bool pretransformed = false;
    std::array<std::uint32_t, 4> states{};  // cull, alpha blend, source and destination blend
    std::uint32_t fvf = 0;
    std::uint32_t texture0 = 0;
    const platform::PcShaderProgram* program = nullptr;  // the pixel program shading it
};

class RecordingDevice : public PcSoftD3D9Device {
public:
    using PcSoftD3D9Device::PcSoftD3D9Device;
    void raster(const Vertex* vertices, std::size_t count) override {
        Drawn d;
        d.vertices.assign(vertices, vertices + count);
        d.pretransformed = pretransformed_ != 0;
        d.states = {render_states_[22], render_states_[27], render_states_[19], render_states_[20]};
        d.fvf = fvf_;
        d.texture0 = textures_[0];
        d.program = pixel_program_;
        drawn.push_back(d);
    }
    void raster_segment(const Vertex& a, const Vertex& b) override {
        Drawn d;
        d.vertices = {a, b};
        d.pretransformed = pretransformed_ != 0;
        segments.push_back(d);
    }
    bool pretransformed_now() const { return pretransformed_ != 0; }
    std::vector<Drawn> drawn;
    std::vector<Drawn> segments;
};

// The pass-through program in the 22 words of vs_2.
inline std::vector<std::uint32_t> pass_through_body() {
    using namespace test_support::shader_words;
    std::vector<std::uint32_t> w = {
        op(DCL), 0x80000000u | 0,  d(kInput, 0),            // position 0
        op(DCL), 0x80000000u | 10, d(kInput, 3),            // colour 0
        op(DCL), 0x80000000u | 5,  d(kInput, 5),            // texture coordinate 0
        op(MOV), d(kRast, 0),      s(kInput, 0),            // oPos
        op(MOV), d(kAttr, 0),      s(kInput, 3),            // oD0
        op(MOV), d(kTexOut, 0),    s(kInput, 5),            // oT0
    };
    w.resize(22, 0);  // nops to the blob's length
    return w;
}

class SoftDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace test_support::shader_words;
        platform::PcShaderBlobTokens.fill(0);
        inject(platform::kPcVs11, 2, pass_through_body());
        ASSERT_EQ(platform::pc_shader_decode_blobs(false), 0u);
    }
    void TearDown() override {
        platform::PcShaderBlobTokens.fill(0);
        platform::pc_shader_decode_blobs(false);
    }

    static std::uint32_t pass_through(PcSoftD3D9Device& d) {
        using namespace test_support::shader_words;
        const auto tokens = stream(platform::kPcVs11, {pass_through_body()});
        return d.create_vertex_shader(tokens.data());
    }

    static std::uint32_t buffer(PcSoftD3D9Device& d, const void* bytes, std::uint32_t size) {
        const std::uint32_t b = d.create_vertex_buffer(size, 0, 0, 0);
        if (size != 0) std::memcpy(d.lock(b, 0, size, 0), bytes, size);
        return b;
    }

    static std::uint32_t indices(PcSoftD3D9Device& d, const std::vector<std::uint16_t>& list, std::uint32_t trim = 0) {
        const std::uint32_t size = static_cast<std::uint32_t>(list.size() * 2) - trim;
        const std::uint32_t b = d.create_index_buffer(size, 0, 101, 0);
        if (size != 0) std::memcpy(d.lock(b, 0, size, 0), list.data(), size);
        return b;
    }

    // Binds the program, a declaration of float4 position (stream 0) and the
    // vertex buffer of `positions` (x carries the vertex's number).
    static void bind_positions(PcSoftD3D9Device& d, const std::vector<std::array<float, 4>>& positions) {
        const PcVertexElement elements[] = {{0, 0, 3, 0, 0, 0}, platform::kPcDeclEnd};
        d.set_vertex_declaration(d.create_vertex_declaration(elements));
        d.set_vertex_shader(pass_through(d));
        d.set_stream_source(0, buffer(d, positions.data(), static_cast<std::uint32_t>(positions.size() * 16)), 0, 16);
    }

    // Vertex numbers 0..n-1 at x = number, inside the clip volume.
    static std::vector<std::array<float, 4>> numbered(std::size_t n) {
        std::vector<std::array<float, 4>> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<float>(i) * 0.01f, 0.0f, 0.5f, 1.0f});
        return out;
    }

    static int id_of(const Vertex& v) { return static_cast<int>(v.position[0] * 100.0f + 0.5f); }

    // The vertex numbers of each triangle that reached the rasteriser.
    static std::vector<std::array<int, 3>> triangles(const RecordingDevice& d) {
        std::vector<std::array<int, 3>> out;
        for (const Drawn& t : d.drawn) {
            EXPECT_EQ(t.vertices.size(), 3u);
            if (t.vertices.size() != 3) continue;
            std::array<int, 3> ids{};
            for (int k = 0; k < 3; ++k) ids[k] = id_of(t.vertices[k]);
            out.push_back(ids);
        }
        return out;
    }
};

}  // namespace velora::test_soft_draw
