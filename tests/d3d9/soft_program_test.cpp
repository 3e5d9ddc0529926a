// Pixel programs on the software rasteriser: the colour a program leaves
// goes through the same clamp and per-pixel steps as the stage cascade's,
// and its texture reads reach the device's samplers. The programs are
// chains of the hand-assembled short blobs, installed with a synthetic
// image.
#include "shader_words.h"
#include "soft_raster_fixture.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using namespace velora::test_soft_raster;
using namespace velora::test_support::shader_words;
using velora::platform::PcShaderProgram;
using velora::test_support::SyntheticImage;

class SoftPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        SyntheticImage image;
        for (const Body& body : short_bodies()) {
            const auto& blob = blob_of(body.version, body.id);
            image.put32(blob.address, blob.version);
            for (std::uint32_t i = 0; i < blob.count; ++i) image.put32(blob.address + 4 + 4 * i, body.words[i]);
        }
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
    }

    static PcShaderProgram program(std::initializer_list<std::uint32_t> ids,
                                   std::uint32_t version = velora::platform::kPcPs11) {
        std::vector<std::uint32_t> tokens{version};
        for (std::uint32_t id : ids)
            for (const Body& b : short_bodies())
                if (b.version == version && b.id == id)
                    tokens.insert(tokens.end(), b.words.begin(), b.words.end());
        tokens.push_back(velora::platform::kPcShaderEnd);
        PcShaderProgram p;
        EXPECT_TRUE(velora::platform::pc_shader_split(tokens.data(), p));
        return p;
    }

    // A 2 x 2 texture of one colour (bytes B, G, R, A).
    static std::uint32_t solid_texture(SoftDrawDevice& d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint32_t t = d.create_texture(2, 2, 1, 0, 21, 0);
        const std::uint32_t s = d.get_surface_level(t, 0);
        std::uint32_t pitch = 0;
        auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(s, pitch));
        for (int i = 0; i < 4; ++i) {
            bytes[4 * i] = b;
            bytes[4 * i + 1] = g;
            bytes[4 * i + 2] = r;
            bytes[4 * i + 3] = 255;
        }
        d.unlock_rect(s);
        return t;
    }

    static void draw_row(SoftDrawDevice& d, float r, float g, float b, float a,
                         std::array<float, 4> specular = {0, 0, 0, 0}) {
        d.screen_space(true);
        d.set_render_state(22, 1);
        Vertex v[3] = {coloured(vertex(0, -1), r, g, b, a), coloured(vertex(8, -1), r, g, b, a),
                       coloured(vertex(0, 3), r, g, b, a)};
        for (Vertex& each : v) std::copy(specular.begin(), specular.end(), each.specular);
        d.raster(v, 3);
    }
    static std::array<std::uint8_t, 4> first_pixel(const SoftDrawDevice& d) {
        return {d.colour_buffer()[0], d.colour_buffer()[1], d.colour_buffer()[2], d.colour_buffer()[3]};
    }
};

TEST_F(SoftPrograms, ColourOutOfRangeOrNaNIsClampedBeforeTheTests) {
    const PcShaderProgram p = program({0});  // r0 = v0
    SoftDrawDevice d(2, 1);
    d.use_program(&p);
    // Alpha 1.5 passes "equal to 255" only once clamped.
    d.set_render_state(15, 1);
    d.set_render_state(25, 3);
    d.set_render_state(24, 0xFF);
    draw_row(d, 1.5f, std::numeric_limits<float>::quiet_NaN(), -0.5f, 1.5f);
    EXPECT_EQ(d.debug_shaded(), 2u);
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(d.colour_buffer(), expected);
}

TEST_F(SoftPrograms, TextureReadsUseTheDeviceSamplers) {
    const PcShaderProgram p = program({2});  // r0 = t0 v0 t1
    struct Case {
        const char* name;
        bool second_texture;
        std::array<std::uint8_t, 4> pixel;
    };
    // Without a texture on stage 1 its reads are (0, 0, 0, 1).
    const Case cases[] = {{"both_stages", true, {255, 128, 64, 255}}, {"stage_1_unbound", false, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        SoftDrawDevice d(1, 1);
        d.set_texture(0, solid_texture(d, 255, 128, 64));
        if (c.second_texture) d.set_texture(1, solid_texture(d, 255, 255, 255));
        d.use_program(&p);
        draw_row(d, 1, 1, 1, 1);
        const std::array<std::uint8_t, 4> got = {d.colour_buffer()[0], d.colour_buffer()[1], d.colour_buffer()[2],
                                                 d.colour_buffer()[3]};
        EXPECT_EQ(got, c.pixel) << c.name;
    }
}

// The 1.4 programs read their coordinates into t0..t5 and the two colours
// into v0 and v1; the pair's second half reads r4 as the first found it.
TEST_F(SoftPrograms, VersionOneFourProgramsReadTexturesAndBothColours) {
    using velora::platform::kPcPs14;
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> ids;
        std::array<std::uint8_t, 4> pixel;
    };
    // r0 = tex; then r4.rgb = r0, r0.rgb = r4 + v1 and r0.a = r4.a, whose
    // alpha no instruction wrote.
    const Case cases[] = {{"texture_only", {2}, {255, 0, 0, 255}},
                          {"texture_plus_specular", {2, 19, 43}, {255, 255, 0, 0}}};
    for (const Case& c : cases) {
        const PcShaderProgram p = program(c.ids, kPcPs14);
        ASSERT_EQ(p.version, kPcPs14) << c.name;
        SoftDrawDevice d(1, 1);
        d.set_texture(0, solid_texture(d, 255, 0, 0));
        d.use_program(&p);
        draw_row(d, 0.25f, 0.25f, 0.25f, 0.25f, {0.5f, 1.0f, 0.0f, 0.75f});
        EXPECT_EQ(d.debug_shaded(), 1u) << c.name;
        EXPECT_EQ(first_pixel(d), c.pixel) << c.name;
    }
}

}  // namespace
