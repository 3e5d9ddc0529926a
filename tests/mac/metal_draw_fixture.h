// A Metal device of 64 x 48 logical pixels with one thread, cleared and
// ready to draw, and rectangles handed to `flush` as the draw paths hand
// their triangles: clip space, moved by half a pixel. Also hand-assembled
// pixel programs placed in blob slots for the test's life.
#pragma once

#include "d3d9/pc_shader.h"
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "tests/d3d9/shader_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velora::mac::test_draw {

using Vertex = MetalD3D9Device::Vertex;

inline constexpr std::uint32_t kLogicalWidth = 64, kLogicalHeight = 48;

struct Rig {
    MetalD3D9Device device;
    explicit Rig(std::uint32_t scale = 1, std::uint32_t msaa = 1) : device(kLogicalWidth, kLogicalHeight, scale, 1) {
        device.msaa_samples = msaa;
        device.begin_frame();
        device.clear(7, 0xFF000000u, 1.0f, 0);
        device.set_render_state(22, 1);  // no culling: the rectangles' winding does not matter
    }

    // A rectangle over logical pixels [x0, x1) x [y0, y1) at depth z, of one
    // diffuse colour, as two triangles in `pending`; coordinates 0 to 1 in
    // texture coordinate set 0..7.
    void rectangle(float x0, float y0, float x1, float y1, std::array<float, 4> colour, float z = 0.5f) {
        auto corner = [&](float x, float y, float u, float v) {
            Vertex p{};
            const float w = 1.0f;
            p.position[0] = (2.0f * x / kLogicalWidth - 1.0f) + w / kLogicalWidth;
            p.position[1] = (1.0f - 2.0f * y / kLogicalHeight) - w / kLogicalHeight;
            p.position[2] = z;
            p.position[3] = w;
            for (int c = 0; c < 4; ++c) p.diffuse[c] = colour[c];
            for (auto& t : p.tex) t[0] = u, t[1] = v, t[2] = 0.0f, t[3] = 1.0f;
            p.fog = 1.0f;
            return p;
        };
        const Vertex a = corner(x0, y0, 0, 0), b = corner(x1, y0, 1, 0), c = corner(x0, y1, 0, 1),
                     d = corner(x1, y1, 1, 1);
        device.pending.insert(device.pending.end(), {a, b, c, c, b, d});
    }

    void draw_rectangle(float x0, float y0, float x1, float y1, std::array<float, 4> colour, float z = 0.5f) {
        rectangle(x0, y0, x1, y1, colour, z);
        device.flush();
    }

    // Ends the frame and answers the presentation pixels (RGBA rows).
    const std::vector<std::uint8_t>& frame() {
        device.end_frame();
        return device.colour_buffer();
    }

    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const {
        const auto& c = device.colour_buffer();
        const std::size_t at = (std::size_t{y} * device.presentation_width() + x) * 4;
        return {c.at(at), c.at(at + 1), c.at(at + 2), c.at(at + 3)};
    }
};

// Pixel programs assembled into blob slots: each body is padded with no-ops
// to its slot's length, decoded, and recognised by the device from the
// same words. The token table and decoded blobs are put back afterwards.
class ProgramSlots {
public:
    ProgramSlots() { saved_ = platform::PcShaderBlobTokens; }
    ~ProgramSlots() {
        platform::PcShaderBlobTokens = saved_;
        platform::pc_shader_decode_blobs(false);
    }
    // Places the body in the first slot of the family long enough for it
    // and answers the shader's whole token stream.
    std::vector<std::uint32_t> place(std::uint32_t version, std::vector<std::uint32_t> body) {
        for (const auto& b : platform::PcShaderBlobs) {
            if (b.version != version || b.count < body.size() || used(b.address)) continue;
            body.resize(b.count, 0);
            test_support::shader_words::inject(version, b.id, body);
            used_.push_back(b.address);
            EXPECT_EQ(platform::pc_shader_decode_blobs(false), 0u);
            return test_support::shader_words::stream(version, {body});
        }
        ADD_FAILURE() << "no blob slot of " << body.size() << " words";
        return {};
    }

private:
    bool used(std::uint32_t address) const {
        for (auto a : used_)
            if (a == address) return true;
        return false;
    }
    std::array<std::uint32_t, platform::kPcShaderBlobTokenWords> saved_{};
    std::vector<std::uint32_t> used_;
};

}  // namespace velora::mac::test_draw
