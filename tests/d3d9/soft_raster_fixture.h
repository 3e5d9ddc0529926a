// Small software devices for the draw tests: vertices given on screen or in
// clip space, coverage read back as rows of text.
#pragma once

#include "d3d9/pc_soft_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_soft_raster {

using velora::platform::PcSoftD3D9Device;
using Vertex = PcSoftD3D9Device::Vertex;

// A device whose vertices can be given already mapped to the screen.
struct SoftDrawDevice : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    void screen_space(bool on) { pretransformed_ = on ? 1 : 0; }
    void use_program(const velora::platform::PcShaderProgram* program) { pixel_program_ = program; }
    std::vector<std::uint8_t>& colour() { return colour_; }
    std::vector<std::uint8_t>& stencil() { return stencil_; }
    std::vector<float>& depth() { return depth_; }
};

// (x, y, z, w) position, white diffuse, black specular, fog 1.
inline Vertex vertex(float x, float y, float z = 0.5f, float w = 1.0f) {
    Vertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.position[3] = w;
    for (float& c : v.diffuse) c = 1.0f;
    v.fog = 1.0f;
    return v;
}

inline Vertex coloured(Vertex v, float r, float g, float b, float a) {
    v.diffuse[0] = r;
    v.diffuse[1] = g;
    v.diffuse[2] = b;
    v.diffuse[3] = a;
    return v;
}

inline Vertex textured(Vertex v, float u, float t) {
    v.tex[0][0] = u;
    v.tex[0][1] = t;
    return v;
}

// Each draw adds 1 to the stencil byte of every pixel it covers (always
// passing, wrapping increment, depth off): the bytes count coverage.
inline void count_coverage(PcSoftD3D9Device& d) {
    d.set_render_state(7, 0);
    d.set_render_state(52, 1);
    d.set_render_state(56, 8);
    d.set_render_state(55, 7);
    d.set_render_state(22, 1);
}

// Stencil bytes as rows: '.' for 0, else the digit.
inline std::vector<std::string> stencil_rows(const PcSoftD3D9Device& d) {
    std::vector<std::string> rows;
    const auto& s = d.stencil_buffer();
    for (std::uint32_t y = 0; y < d.target_height(); ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < d.target_width(); ++x) {
            const std::uint8_t v = s[std::size_t{y} * d.target_width() + x];
            row += v == 0 ? '.' : static_cast<char>(v < 10 ? '0' + v : '+');
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace velora::test_soft_raster
