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
#include <cstring>
#include <limits>
#include <vector>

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

// Only a version 1.1 or 1.4 program replaces the stages; a pixel shader
// made of vertex program blobs leaves the pixel to them, and they read the
// coordinate set stage 0 names (6 here), not a program's registers.
TEST_F(SoftPrograms, AProgramOfAnotherVersionLeavesThePixelToTheStages) {
    using velora::platform::kPcPs14;
    using velora::platform::kPcVs11;
    const PcShaderProgram ps11 = program({0});           // r0 = v0
    const PcShaderProgram ps14 = program({2}, kPcPs14);  // r0 = texture at t0
    const PcShaderProgram vs11 = program({26}, kPcVs11);
    ASSERT_EQ(vs11.version, kPcVs11);
    struct Case {
        const char* name;
        const PcShaderProgram* program;
        std::array<std::uint8_t, 4> pixel;
    };
    const Case cases[] = {{"no_program", nullptr, {160, 0, 0, 255}},
                          {"vertex_program_blobs", &vs11, {160, 0, 0, 255}},
                          {"version_1_1", &ps11, {160, 96, 224, 255}},
                          {"version_1_4", &ps14, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        SoftDrawDevice d(1, 1);
        // Texel 0 black, texel 1 red (bytes B, G, R, A).
        const std::uint32_t t = d.create_texture(2, 1, 1, 0, 21, 0);
        const std::uint32_t s = d.get_surface_level(t, 0);
        std::uint32_t pitch = 0;
        auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(s, pitch));
        ASSERT_NE(bytes, nullptr);
        const std::uint8_t row[8] = {0, 0, 0, 255, 0, 0, 255, 255};
        std::memcpy(bytes, row, sizeof row);
        d.unlock_rect(s);
        d.release(s);
        d.set_texture(0, t);
        d.set_texture_stage_state(0, 11, 6);
        d.use_program(c.program);
        d.screen_space(true);
        d.set_render_state(22, 1);
        // The stages modulate texel 1 by diffuse; set 0 points at texel 0.
        Vertex v[3] = {vertex(0, -1), vertex(8, -1), vertex(0, 3)};
        for (Vertex& each : v) {
            each = coloured(each, 160.0f / 255, 96.0f / 255, 224.0f / 255, 1);
            each.tex[0][0] = 0.25f;
            each.tex[0][1] = 0.5f;
            each.tex[6][0] = 0.75f;
            each.tex[6][1] = 0.5f;
        }
        d.raster(v, 3);
        EXPECT_EQ(d.debug_shaded(), 1u) << c.name;
        EXPECT_EQ(first_pixel(d), c.pixel) << c.name;
    }
}

// texbem on the processor: stage 1's coordinate moved by the bump matrix
// (stage 1's states 7 to 10) times stage 0's texel, the sample scaled by
// the luminance offset and scale (states 23 and 22).
TEST_F(SoftPrograms, BumpMappingReadsTheStageMatrixAndLuminance) {
    using velora::platform::kPcPs11;
    using velora::platform::PcShaderBlobs;
    // Three blobs of the image, none a short body, take the three steps.
    const std::vector<std::vector<std::uint32_t>> steps = {
        {op(TEX), d(kTex, 0)}, {op(TEXBEM), d(kTex, 1), s(kTex, 0)}, {op(MOV), d(kTemp, 0), s(kTex, 1)}};
    std::vector<std::uint32_t> tokens{kPcPs11};
    std::vector<std::uint32_t> used;
    for (const auto& step : steps) {
        for (const auto& blob : PcShaderBlobs) {
            bool short_body = false;
            for (const Body& b : short_bodies()) short_body = short_body || (b.version == kPcPs11 && b.id == blob.id);
            if (blob.version != kPcPs11 || blob.count != step.size() || short_body ||
                std::find(used.begin(), used.end(), blob.id) != used.end())
                continue;
            inject(kPcPs11, blob.id, step);
            used.push_back(blob.id);
            break;
        }
        tokens.insert(tokens.end(), step.begin(), step.end());
    }
    ASSERT_EQ(used.size(), 3u);
    ASSERT_EQ(velora::platform::pc_shader_decode_blobs(false), 0u);
    tokens.push_back(velora::platform::kPcShaderEnd);
    PcShaderProgram p;
    ASSERT_TRUE(velora::platform::pc_shader_split(tokens.data(), p));
    SoftDrawDevice dev(1, 1);
    // Stage 0: the bump texel (1, 0, 0); stage 1: four texels, (1, 1) yellow.
    dev.set_texture(0, solid_texture(dev, 255, 0, 0));
    const std::uint32_t t = dev.create_texture(2, 2, 1, 0, 21, 0);
    const std::uint32_t surface = dev.get_surface_level(t, 0);
    std::uint32_t pitch = 0;
    auto* bytes = static_cast<std::uint8_t*>(dev.lock_rect(surface, pitch));
    const std::uint8_t texels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) std::memcpy(bytes + 4 * i, texels[i], 4);  // B, G, R, A
    dev.unlock_rect(surface);
    dev.set_texture(1, t);
    auto bits = [](float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    };
    struct Case {
        const char* name;
        std::array<float, 4> matrix;
        float scale, offset;
        std::array<std::uint8_t, 4> pixel;
    };
    const Case cases[] = {
        {"both rows of the matrix", {0.75f, 0.75f, 0.0f, 0.0f}, 0.0f, 1.0f, {255, 255, 0, 255}},
        {"the first row only", {0.75f, 0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, {0, 255, 0, 255}},
        {"a second row the bump's y never moves", {0.0f, 0.0f, 0.75f, 0.75f}, 0.0f, 1.0f, {0, 0, 255, 255}},
        {"luminance scale by the bump's z, which is 0", {0.75f, 0.75f, 0.0f, 0.0f}, 1.0f, 0.0f, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t k = 0; k < 4; ++k) dev.set_texture_stage_state(1, 7 + k, bits(c.matrix[k]));
        dev.set_texture_stage_state(1, 22, bits(c.scale));
        dev.set_texture_stage_state(1, 23, bits(c.offset));
        dev.use_program(&p);
        draw_row(dev, 1, 1, 1, 1);
        EXPECT_EQ(first_pixel(dev), c.pixel);
    }
    // The blobs the test wrote hold nothing again for the next one.
    for (std::size_t k = 0; k < used.size(); ++k)
        inject(kPcPs11, used[k], std::vector<std::uint32_t>(steps[k].size(), 0));
    EXPECT_EQ(velora::platform::pc_shader_decode_blobs(false), 0u);
}

}  // namespace
