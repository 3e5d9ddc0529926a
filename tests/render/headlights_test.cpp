// The headlight beam mesh against the kept bytes and its shape, and the
// beam display's conditions and its state changes on a logging device.
#include "recording_device.h"
#include "render/pc_headlights.h"
#include "render/pc_scene_renderer.h"
#include "support/synthetic_image.h"
#include "vehicle_draw_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstring>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// A vertex is 24 bytes, read here as 4-byte words: x, y and z are fields 0 to 2, the packed colour
// is field 3 and the texture coordinates are fields 4 and 5. Vertex 6, field 4 is therefore byte
// 24 * 6 + 16 = 160. There is no range check, so the caller must stay inside the mesh.
float at(const std::vector<std::uint8_t>& mesh, std::size_t vertex, std::size_t field) {
    float f;
    std::memcpy(&f, mesh.data() + 24 * vertex + 4 * field, 4);
    return f;
}

TEST(HeadlightMesh, MatchesTheKeptBytes) {
    const std::vector<std::uint8_t> mesh = pc_headlight_vertices_4171f0();
    ASSERT_EQ(mesh.size(), kHeadlightMeshBytes);
    std::string text;
    char word[16];
    for (std::size_t i = 0; i < mesh.size(); i += 4) {
        std::uint32_t w;
        std::memcpy(&w, mesh.data() + i, 4);
        // Every sixth word ends its line, so each line of the kept text is one vertex and a
        // mismatch points to it. Printing raw bits rather than decimals makes the comparison
        // exact.
        std::snprintf(word, sizeof word, "%08X%c", w, (i / 4) % 6 == 5 ? '\n' : ' ');
        text += word;
    }
    velora::test_support::compare_with_golden_text("render", "headlight_mesh", text);
}

TEST(HeadlightMesh, StripsLieFlatAndMirrorEachOther) {
    const std::vector<std::uint8_t> mesh = pc_headlight_vertices_4171f0();
    for (std::size_t v = 0; v < 160; ++v) {
        EXPECT_EQ(at(mesh, v, 1), 0.0f);
        // The colour is copied out as an integer because at() would read its bits as a float.
        std::uint32_t colour;
        std::memcpy(&colour, mesh.data() + 24 * v + 12, 4);
        EXPECT_EQ(colour, 0x80808080u);
    }
    for (std::size_t segment = 0; segment < 10; ++segment) {
        for (std::size_t k = 0; k < 8; ++k) {
            // Each segment holds 16 vertices, eight for the left strip and then eight for the
            // right. Segment 1 with k = 3 pairs vertex 19 with vertex 27.
            const std::size_t left = 16 * segment + k, right = left + 8;
            // An x of zero also passes, since 0.0f and -0.0f compare equal.
            EXPECT_EQ(at(mesh, left, 0), -at(mesh, right, 0)) << segment << " " << k;
            EXPECT_EQ(at(mesh, left, 2), at(mesh, right, 2));
            EXPECT_EQ(at(mesh, left, 5), at(mesh, right, 5));
        }
    }
    // Segment 1 starts at the lamp: its near vertices have v = 0.
    for (std::size_t k = 1; k < 8; k += 2) EXPECT_EQ(at(mesh, k, 5), 0.0f);
    // Outer edge first, centre line last, across coordinates 1 to 0.5.
    EXPECT_EQ(at(mesh, 0, 4), 1.0f);
    EXPECT_EQ(at(mesh, 6, 4), 0.5f);
    // The beam reaches ahead of the car (negative z in car space).
    EXPECT_LT(at(mesh, 144, 2), at(mesh, 1, 2));
}

class BeamDevice : public velora::test_support::LoggingDevice {
public:
    std::uint32_t strips = 0;
    std::uint32_t fvf = 0;
    // Render states 7, 19, 20, 27, 22, sampler address U, colour and alpha
    // operation of stage 0, its texture, and the vertex shader at the first
    // strip.
    std::vector<std::uint32_t> at_draw;
    // The states are sampled inside the draw call because the display puts many of them back
    // before it returns. The order of at_draw must match the list expected in
    // BlendsAdditivelyAndPutsTheStatesBack.
    void draw_primitive_up(std::uint32_t type, std::uint32_t count, const void*, std::uint32_t stride) override {
        note("draw_up %u %u %u", type, count, stride);
        if (strips++ == 0)
            at_draw = {get_render_state(7),          get_render_state(19),           get_render_state(20),
                       get_render_state(27),         get_render_state(22),           get_sampler_state(0, 1),
                       get_texture_stage_state(0, 1), get_texture_stage_state(0, 4), get_texture(0)};
    }
    void set_fvf(std::uint32_t f) override {
        fvf = f;
        PcD3D9StateDevice::set_fvf(f);
    }
    void set_transform(std::uint32_t kind, const float m[16]) override {
        // Element 12 is the x translation, so the log line shows which matrix was set without
        // printing all sixteen values.
        note("transform %u %g", kind, m[12]);
        PcD3D9StateDevice::set_transform(kind, m);
    }
};

class HeadlightDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
        renderer = std::make_unique<PcSceneRenderer>(device);
        // Anything logged while the renderer was built is dropped, so that
        // AShortMeshChangesNoState can demand an empty log.
        device.log.clear();
        car.assign(4336, 0);
        // 0x900 joins the two flags 0x100 and 0x800; the case table shows that either one alone
        // draws nothing.
        view().put32(4, 0x900);
        // An identity matrix moved to x = 7, z = 3. The 7 is what the transform check later looks
        // for in the log.
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 3, 1};
        for (int i = 0; i < 16; ++i) view().putf(176 + 4 * i, world[i]);
        mesh = pc_headlight_vertices_4171f0();
    }
    Bytes view() { return Bytes(car.data(), car.size()); }
    // car_bytes only shortens the view, while the vector keeps its full size. It must not exceed
    // car.size().
    std::uint32_t draw(std::size_t car_bytes, std::uint32_t texture) {
        return pc_headlight_display_4695c0(Bytes(car.data(), car_bytes), *renderer->flush_context, device,
                                           renderer->matrix_stack, mesh, texture);
    }

    // Declared before the renderer that is built on it, so it is destroyed after it.
    BeamDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::vector<std::uint8_t> car;
    std::vector<std::uint8_t> mesh;
};

TEST_F(HeadlightDisplay, DrawsOnlyWhenLampsAreOnAndReady) {
    // Each row differs from the first in one input only. The 716-byte car is the shortest that
    // still holds the float at byte 712, which ends at 712 + 4.
    struct Case {
        const char* what;
        std::size_t car_bytes;
        std::uint32_t texture;
        std::size_t mesh_bytes;
        float lamp_word;
        std::uint32_t flags;
        std::uint32_t drawn;
    };
    const Case cases[] = {
        {"on and ready", 4336, 9, 3840, 0.0f, 0x900, 1},
        {"shortest car", 716, 9, 3840, 0.0f, 0x900, 1},
        {"car too short", 715, 9, 3840, 0.0f, 0x900, 0},
        {"no texture", 4336, 0, 3840, 0.0f, 0x900, 0},
        {"short mesh", 4336, 9, 3839, 0.0f, 0x900, 0},
        {"+712 above zero", 4336, 9, 3840, 0.5f, 0x900, 0},
        {"+712 below zero", 4336, 9, 3840, -0.5f, 0x900, 1},
        {"lamps on, not ready", 4336, 9, 3840, 0.0f, 0x100, 0},
        {"ready, lamps off", 4336, 9, 3840, 0.0f, 0x800, 0},
    };
    // The loop cuts the member mesh short, so each case is rebuilt from this full copy.
    const std::vector<std::uint8_t> full = mesh;
    for (const Case& c : cases) {
        view().put32(4, c.flags);
        view().putf(712, c.lamp_word);
        mesh.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.mesh_bytes));
        device.strips = 0;
        const int depth = renderer->matrix_stack.depth;
        EXPECT_EQ(draw(c.car_bytes, c.texture), c.drawn) << c.what;
        // Ten segments with a left and a right strip each make 20 draws, while the return value is
        // 1 for the whole display.
        EXPECT_EQ(device.strips, c.drawn ? 20u : 0u) << c.what;
        EXPECT_EQ(renderer->matrix_stack.depth, depth) << c.what;
    }
}

TEST_F(HeadlightDisplay, AShortMeshChangesNoState) {
    // One byte less than 160 vertices * 24 bytes = 3840.
    mesh.resize(3839);
    EXPECT_EQ(draw(car.size(), 9), 0u);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // log.
    EXPECT_TRUE(device.log.empty()) << device.log.front();
}

TEST_F(HeadlightDisplay, BlendsAdditivelyAndPutsTheStatesBack) {
    const std::uint32_t kept[] = {7, 14, 24, 25, 27, 20, 19, 171, 22};
    std::vector<std::uint32_t> before;
    // The values are read from the device rather than written out, so the test holds whatever the
    // renderer's constructor set.
    for (std::uint32_t s : kept) before.push_back(device.get_render_state(s));
    ASSERT_EQ(draw(car.size(), 9), 1u);
    for (std::size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(device.get_render_state(kept[i]), before[i]) << kept[i];
    EXPECT_EQ(device.fvf, kHeadlightFvf);
    EXPECT_EQ(device.get_texture(0), 0u);
    // In Direct3D 9 terms: depth test off, source alpha added to the full destination, blending
    // on, no culling, U mirrored, colour and alpha modulated, and texture 9 bound.
    EXPECT_EQ(device.at_draw, (std::vector<std::uint32_t>{0, 5, 2, 1, 1, 2, 4, 4, 9}));
    // 256 is the Direct3D world transform, and 7 is the car's x as %g prints it.
    const auto transform = std::find(device.log.begin(), device.log.end(), "transform 256 7");
    EXPECT_NE(transform, device.log.end());
    // The address V mode and the stage states are not put back.
    EXPECT_EQ(device.get_texture_stage_state(0, 1), 4u);
}

TEST(HeadlightForce, ShowsTheBeamsWhateverTheLampFlags) {
    setenv("VLR_HEADLIGHT_FORCE", "", 1);
    // The reread follows each change of the variable, here and at the end, so that the display
    // code picks it up.
    pc_headlight_force_reread_for_tests();
    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    BeamDevice device;
    PcSceneRenderer renderer(device);
    std::vector<std::uint8_t> car(4336, 0);
    const std::vector<std::uint8_t> mesh = pc_headlight_vertices_4171f0();
    Bytes view(car.data(), car.size());
    // Steps of 20 bytes are five floats, the diagonal of a 4 by 4 matrix, which gives an identity
    // world matrix.
    view.putf(176, 1.0f);
    view.putf(176 + 20, 1.0f);
    view.putf(176 + 40, 1.0f);
    view.putf(176 + 60, 1.0f);
    // The flags at byte 4 are still zero and this word is above zero. Either would stop the draw
    // in the case table, yet the forced display returns 1.
    view.putf(712, 1.0f);
    EXPECT_EQ(pc_headlight_display_4695c0(view, *renderer.flush_context, device, renderer.matrix_stack, mesh, 9), 1u);
    // Forcing overrides the lamp conditions but not the need for a texture.
    EXPECT_EQ(pc_headlight_display_4695c0(view, *renderer.flush_context, device, renderer.matrix_stack, mesh, 0), 0u);
    // The environment belongs to the whole process, so a variable left set would affect tests that
    // run later.
    unsetenv("VLR_HEADLIGHT_FORCE");
    pc_headlight_force_reread_for_tests();
}

}  // namespace
