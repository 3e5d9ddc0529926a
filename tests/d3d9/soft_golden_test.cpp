// Whole scenes drawn by the software device on a 64 x 48 target and
// compared byte for byte with images kept in tests/d3d9/golden
// (golden_compare.h says how to write them afresh).
#include "golden_compare.h"
#include "stencil_shadow.h"
#include "soft_raster_fixture.h"
#include "support/dds_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace velora::test_soft_raster;
using velora::test_support::DdsHeader;
using velora::test_support::dds_dxt_header;
using velora::test_support::write_dds;
using velora::platform::PcTextureFileRequest;

// The scenes also write 64 and 48 as plain numbers, and their layout fills the target exactly:
// four fog bands of 12 rows, a blend grid of 8 by 6 cells of 8 pixels. A new size means new scenes
// and new kept images.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// Render states are 32-bit words, so a float setting travels as its bit pattern: 1.0f becomes
// 0x3F800000, not 1.
std::uint32_t float_bits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The caller-memory vertex of format 0x144: screen position with 1/w, a
// colour word, one texture coordinate pair.
struct ScreenVertex {
    // The order of the fields is fixed by the vertex format: 0x144 is 0x004 for position with 1/w,
    // 0x040 for the colour and 0x100 for one coordinate pair.
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// Seven 4-byte fields without padding. The size is also the stride handed to the draw.
static_assert(sizeof(ScreenVertex) == 28);

std::uint32_t colour_word(float r, float g, float b, float a) {
    // Rounds to nearest, so 0.5 gives 128. Nothing is clamped: a component above 1 would spill
    // into the neighbouring byte, so callers keep to 0..1.
    auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 255.0f)); };
    // Alpha is the top byte: (1, 0, 0, 0.33) gives 0x54FF0000.
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Pixel (x, y) at eye depth w and depth z.
ScreenVertex on_screen(float x, float y, float w, float z, std::uint32_t colour = 0xFFFFFFFF, float u = 0,
                       float v = 0) {
    // w must not be zero. Its reciprocal is what makes colours and coordinates follow perspective
    // between corners of different depth.
    return {x, y, z, 1.0f / w, colour, u, v};
}

// Four corners in order, drawn as a fan through the user-pointer draw.
void quad(PcSoftD3D9Device& d, const ScreenVertex& tl, const ScreenVertex& tr, const ScreenVertex& br,
          const ScreenVertex& bl) {
    // The fan yields the triangles tl, tr, br and tl, br, bl, so corners must be passed in order
    // around the edge.
    const ScreenVertex fan[4] = {tl, tr, br, bl};
    d.set_fvf(0x144);
    d.draw_primitive_up(velora::platform::kPcTriangleFan, 2, fan, sizeof(ScreenVertex));
}

// ---- the scenes ----

std::uint16_t rgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Keeps the top 5, 6 and 5 bits: (240, 80, 40) becomes 30, 20 and 5, packed as 0xF285.
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A 32 x 32 DXT1 texture of six levels, each level its own tint in a
// checker of 4 x 4 blocks with a gradient inside each block.
std::vector<std::uint8_t> dxt1_file() {
    const DdsHeader header = dds_dxt_header("DXT1", 32, 32, 6);
    std::vector<std::uint8_t> data;
    const std::uint32_t tints[6][3] = {{240, 80, 40}, {60, 200, 60}, {50, 90, 230}, {230, 220, 60}, {200, 60, 220},
                                       {240, 240, 240}};
    for (std::uint32_t level = 0; level < 6; ++level) {
        const std::uint32_t edge = std::max(1u, 32u >> level);
        // A block covers 4 x 4 texels, and levels of edge 2 and 1 still need a whole one. The
        // counts per side are 8, 4, 2, 1, 1, 1, in all 87 blocks of 8 bytes.
        const std::uint32_t blocks = std::max(1u, edge / 4);
        const auto* t = tints[level];
        for (std::uint32_t by = 0; by < blocks; ++by) {
            for (std::uint32_t bx = 0; bx < blocks; ++bx) {
                const bool odd = ((bx + by) & 1) != 0;
                // Odd blocks run from the tint to a quarter of it, even ones from white to half
                // the tint, so both the level and the checker can be told apart in the image.
                std::uint16_t c0 = odd ? rgb565(t[0], t[1], t[2]) : rgb565(255, 255, 255);
                std::uint16_t c1 = odd ? rgb565(t[0] / 4, t[1] / 4, t[2] / 4) : rgb565(t[0] / 2, t[1] / 2, t[2] / 2);
                // DXT1 reads a block as four opaque colours only while the first endpoint is
                // greater than the second; otherwise index 3 means transparent black.
                if (c0 <= c1) std::swap(c0, c1);
                // 0xE4 holds the 2-bit indices 0, 1, 2, 3 from left to right. The exclusive or
                // varies the row by level: level 1 gives 0xF5, which is 1, 1, 3, 3.
                const std::uint32_t indices = 0xE4E4E4E4u ^ (level * 0x11111111u);
                // The block is written byte by byte, low byte first, so the file does not depend
                // on the byte order of the machine.
                data.push_back(static_cast<std::uint8_t>(c0));
                data.push_back(static_cast<std::uint8_t>(c0 >> 8));
                data.push_back(static_cast<std::uint8_t>(c1));
                data.push_back(static_cast<std::uint8_t>(c1 >> 8));
                for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(indices >> (8 * i)));
            }
        }
    }
    return write_dds(header, data);
}

std::vector<std::uint8_t> dxt1_trilinear_scene() {
    SoftDrawDevice d(kWidth, kHeight);
    d.clear(1, 0xFF202040, 1.0f, 0);
    const std::vector<std::uint8_t> file = dxt1_file();
    PcTextureFileRequest request;
    // The request takes a bare pointer, so file has to stay alive and unchanged through the create
    // call.
    request.data = file.data();
    request.size = static_cast<std::uint32_t>(file.size());
    const std::uint32_t texture = d.create_texture_from_file(request);
    EXPECT_NE(texture, 0u) << (d.errors().empty() ? "" : d.errors().back());
    d.set_texture(0, texture);
    // Linear filtering for magnification, minification and between mip levels; the three together
    // make the sampling trilinear.
    d.set_sampler_state(0, 5, 2);
    d.set_sampler_state(0, 6, 2);
    d.set_sampler_state(0, 7, 2);
    d.set_render_state(22, 1);
    // A floor going away from the viewer: near edge at the bottom, far
    // edge at eye depth 12.
    quad(d, on_screen(20, 6, 12, 0.5f, 0xFFFFFFFF, 0, 0), on_screen(44, 6, 12, 0.5f, 0xFFFFFFFF, 4, 0),
         on_screen(90, 48, 1, 0.5f, 0xFFFFFFFF, 4, 12), on_screen(-26, 48, 1, 0.5f, 0xFFFFFFFF, 0, 12));
    return d.colour_buffer();
}

std::vector<std::uint8_t> fog_scene() {
    SoftDrawDevice d(kWidth, kHeight);
    d.clear(1, 0xFF000000, 1.0f, 0);
    d.set_render_state(22, 1);
    // Fog on, with one colour for all bands; the loop then changes only mode, density and range.
    d.set_render_state(28, 1);
    d.set_render_state(34, 0x8090A0);
    struct Band {
        std::uint32_t mode;
        float density, start, end;
    };
    // Exponential, squared exponential, then linear twice. The last band has start equal to end,
    // where the linear formula would divide by zero, so the image pins down what the device does
    // there.
    const Band bands[4] = {{1, 0.15f, 0, 0}, {2, 0.15f, 0, 0}, {3, 0, 2, 9}, {3, 0, 5, 5}};
    for (int k = 0; k < 4; ++k) {
        d.set_render_state(35, bands[k].mode);
        d.set_render_state(38, float_bits(bands[k].density));
        d.set_render_state(36, float_bits(bands[k].start));
        d.set_render_state(37, float_bits(bands[k].end));
        const float top = 12.0f * k;
        const float bottom = top + 12.0f;
        // Eye depth 1 at the left to 10 at the right.
        quad(d, on_screen(0, top, 1, 0.5f, colour_word(1, 0.2f, 0.1f, 1)),
             on_screen(64, top, 10, 0.5f, colour_word(0.2f, 1, 0.3f, 1)),
             on_screen(64, bottom, 10, 0.5f, colour_word(0.1f, 0.3f, 1, 1)),
             on_screen(0, bottom, 1, 0.5f, colour_word(1, 1, 0.2f, 1)));
    }
    return d.colour_buffer();
}

std::vector<std::uint8_t> blend_grid_scene() {
    SoftDrawDevice d(kWidth, kHeight);
    d.set_render_state(22, 1);
    // Depth testing is off because everything here lies at 0.5, and each cell must blend over the
    // background whatever the comparison.
    d.set_render_state(7, 0);
    quad(d, on_screen(0, 0, 1, 0.5f, colour_word(0, 0, 0, 0)), on_screen(64, 0, 1, 0.5f, colour_word(1, 0, 0, 0.33f)),
         on_screen(64, 48, 1, 0.5f, colour_word(1, 1, 1, 1)), on_screen(0, 48, 1, 0.5f, colour_word(0, 1, 0, 0.66f)));
    // Switched on after the background quad, which must be written as it is. Its alpha runs from 0
    // to 1 across the target, so factors that read destination alpha meet different values.
    d.set_render_state(27, 1);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            // The factors cycle through 1 to 11 and the operations through 1 to 5. Column 7 of row
            // 5 gets source 2, destination 3 and operation 1.
            d.set_render_state(19, 1 + (col + row) % 11);
            d.set_render_state(20, 1 + (col * 3 + row * 5) % 11);
            d.set_render_state(171, 1 + row % 5);
            // Quads of 6 pixels in cells of 8 leave a border of untouched background around each
            // one.
            const float x = 8.0f * col + 1, y = 8.0f * row + 1;
            // The steps stay inside 0..1 over the whole grid, as colour_word needs: red ends at
            // 0.9, green at 0.3, alpha at 0.85.
            const float r = 0.2f + 0.1f * col, g = 0.9f - 0.12f * row, b = 0.5f, a = 0.15f + 0.1f * col;
            const std::uint32_t top = colour_word(r, g, b, a), bottom = colour_word(b, r, g, 1 - a);
            quad(d, on_screen(x, y, 1, 0.5f, top), on_screen(x + 6, y, 1, 0.5f, top),
                 on_screen(x + 6, y + 6, 1, 0.5f, bottom), on_screen(x, y + 6, 1, 0.5f, bottom));
        }
    }
    return d.colour_buffer();
}

std::vector<std::uint8_t> stencil_shadow_scene() {
    SoftDrawDevice d(kWidth, kHeight);
    // Flags 1, 2 and 4 together: colour, depth and stencil all start from known values.
    d.clear(7, 0xFF304050, 1.0f, 0);
    // Floor at depth 0.5, and a block standing in front of it.
    d.set_render_state(22, 1);
    const std::uint32_t floor_far = colour_word(0.6f, 0.7f, 0.5f, 1), floor_near = colour_word(0.5f, 0.6f, 0.4f, 1);
    quad(d, on_screen(0, 0, 2, 0.5f, floor_far), on_screen(64, 0, 2, 0.5f, floor_far),
         on_screen(64, 48, 2, 0.5f, floor_near), on_screen(0, 48, 2, 0.5f, floor_near));
    const std::uint32_t block_top = colour_word(0.8f, 0.3f, 0.2f, 1), block_bottom = colour_word(0.6f, 0.2f, 0.1f, 1);
    quad(d, on_screen(8, 8, 2, 0.3f, block_top), on_screen(24, 8, 2, 0.3f, block_top),
         on_screen(24, 24, 2, 0.3f, block_bottom), on_screen(8, 24, 2, 0.3f, block_bottom));
    const std::uint32_t shade = colour_word(0.4f, 0.4f, 0.55f, 1);
    velora::test_support::draw_stencil_shadow(
        d,
        [&] {
            // Front faces of the volume: nearer than the floor at 0.5 everywhere, but behind the
            // block at 0.3, which therefore lies outside the volume.
            quad(d, on_screen(16, 16, 2, 0.4f), on_screen(56, 20, 2, 0.4f), on_screen(60, 44, 2, 0.45f),
                 on_screen(20, 40, 2, 0.45f));
        },
        // The back faces lie in front of the floor over their top half only.
        [&] {
            // The same outline with its corners in the opposite order, which reverses the winding.
            // Depth passes 0.5 halfway down; below that the floor lies between front and back
            // faces, inside the volume.
            quad(d, on_screen(16, 16, 2, 0.45f), on_screen(20, 40, 2, 0.55f), on_screen(60, 44, 2, 0.55f),
                 on_screen(56, 20, 2, 0.45f));
        },
        [&] {
            quad(d, on_screen(0, 0, 1, 0.5f, shade), on_screen(64, 0, 1, 0.5f, shade),
                 on_screen(64, 48, 1, 0.5f, shade), on_screen(0, 48, 1, 0.5f, shade));
        });
    return d.colour_buffer();
}

// The particles' line vertex (format 0x42): a position before the
// transforms and a colour word.
struct LineVertex {
    float x, y, z;
    std::uint32_t colour;
};
static_assert(sizeof(LineVertex) == 16);

// Eye-space point seen at screen pixel (x, y) from eye depth z.
LineVertex seen_at(float x, float y, float z, std::uint32_t colour) {
    // Undoes the viewport and the divide by w = z. Pixel x = 60 at depth 4 gives (60 / 32 - 1) * 4
    // = 3.5, and 3.5 / 4 leads back to column 60. y is flipped because rows grow downwards.
    return {(x / (kWidth / 2.0f) - 1.0f) * z, (1.0f - y / (kHeight / 2.0f)) * z, z, colour};
}

std::vector<std::uint8_t> blended_lines_scene() {
    SoftDrawDevice d(kWidth, kHeight);
    d.clear(1, 0xFF101418, 1.0f, 0);
    // A projection with w = eye depth, near 0.5, far 10.
    const float a = 10.0f / 9.5f;
    // For row vectors: depth is (a * z - 0.5 * a) / z, which is 0 at z = 0.5 and 1 at z = 10.
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, a, 1, 0, 0, -0.5f * a, 0};
    d.set_transform(velora::platform::kPcTransformProjection, projection);
    d.set_render_state(27, 1);
    d.set_render_state(19, 5);
    d.set_render_state(20, 6);
    d.set_render_state(23, 4);
    std::vector<LineVertex> lines;
    for (int i = 0; i < 24; ++i) {
        // 24 spokes 15 degrees apart, so the lines cover both major axes and both directions along
        // each.
        const float angle = static_cast<float>(i) * 0.2617994f;
        const float x = 32.0f + 30.0f * std::cos(angle);
        const float y = 24.0f + 22.0f * std::sin(angle);
        const float k = static_cast<float>(i) / 23.0f;
        // Eye depth grows outwards, so colour changes with perspective.
        lines.push_back(seen_at(32, 24, 1, colour_word(1, 1 - k, k, 0.9f)));
        lines.push_back(seen_at(x, y, 4, colour_word(k, 0.3f, 1 - k, 0.3f)));
    }
    // One segment starting in front of the near plane.
    lines.push_back(seen_at(4, 44, 0.25f, colour_word(1, 1, 1, 1)));
    // The segment goes from depth 0.25 to 2 and crosses the near plane at 0.5 one seventh of the
    // way along, so its start must be clipped.
    lines.push_back(seen_at(60, 4, 2, colour_word(0, 1, 0, 1)));
    d.set_fvf(0x42);
    // Type 2 is a line list with two vertices to a segment: 50 vertices make 25 segments.
    d.draw_primitive_up(2, static_cast<std::uint32_t>(lines.size() / 2), lines.data(), sizeof(LineVertex));
    EXPECT_TRUE(d.errors().empty());
    return d.colour_buffer();
}

struct GoldenCase {
    // Names both the kept image and the test, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    // A plain function without arguments: each scene builds its own device, so the cases can run
    // alone or in any order.
    std::vector<std::uint8_t> (*scene)();
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesKeptImage) {
    velora::test_support::compare_with_golden_image(GetParam().name, GetParam().scene(), kWidth, kHeight);
}

INSTANTIATE_TEST_SUITE_P(SoftDevice, Golden,
                         ::testing::Values(GoldenCase{"dxt1_trilinear", dxt1_trilinear_scene},
                                           GoldenCase{"fog_modes", fog_scene},
                                           GoldenCase{"blend_grid", blend_grid_scene},
                                           GoldenCase{"stencil_shadow", stencil_shadow_scene},
                                           GoldenCase{"blended_lines", blended_lines_scene}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
