// The shared 64 x 48 scene drawn by the GPU executor on the process's GL
// context, against the tile executor's kept images: every render scale the
// kept images have up to 3, multisampling 2 and 4, and FXAA, on both vertex
// paths. Every draw goes to GL, the game's programs as written GLSL, but
// for a sample count GL cannot make exactly (llvmpipe offers 4 samples, not
// 2), which the processor draws.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "metal/gl_executor.h"
#include "metal_gpu_fixture.h"
#include "metal_scene_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using velora::mac::MetalD3D9Device;
namespace scene = velora::test_support::metal_scene;
namespace gpu = velora::test_support::gpu;

struct GpuCase {
    const char* golden;
    std::uint32_t scale = 1;
    std::uint32_t msaa = 1;
    bool fxaa = false;
    bool cpu_vertex = true;
};

class MetalGpuScene : public ::testing::TestWithParam<GpuCase> {};

TEST_P(MetalGpuScene, MatchesTheTileExecutorsKeptImage) {
    gpu::require_gpu();
    const GpuCase& c = GetParam();
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    const scene::VertexPathSwitch path(c.cpu_vertex ? "1" : nullptr);
    const gpu::ExecutorSwitch on_gpu("gpu");
    MetalD3D9Device d(scene::kWidth, scene::kHeight, c.scale, 2);
    ASSERT_TRUE(d.on_gpu()) << d.device_name();
    d.msaa_samples = c.msaa;
    d.fxaa = c.fxaa ? 1 : 0;
    velora::metal::GlExecutor& executor = *d.metal().device->gl_executor();
    const velora::metal::GlExecutor::Counts before = executor.counts();
    d.begin_frame();
    scene::draw_scene(d, [&] { d.finish_scene(); });
    d.end_frame();
    ASSERT_TRUE(d.errors().empty()) << d.errors().front();
    const velora::metal::GlExecutor::Counts after = executor.counts();
    EXPECT_GT(after.gpu_draws, before.gpu_draws);
    if (c.msaa != 2) {
        EXPECT_EQ(after.processor_draws, before.processor_draws) << "draws left to the processor";
    }
    gpu::expect_close(c.golden, gpu::kept_image(c.golden), d.colour_buffer(), d.presentation_width(),
                      d.presentation_height());
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndAntialiasing, MetalGpuScene,
    ::testing::Values(GpuCase{"scene_scale1"}, GpuCase{"scene_scale2", 2}, GpuCase{"scene_scale3", 3},
                      GpuCase{"scene_scale1_msaa2", 1, 2}, GpuCase{"scene_scale1_msaa4", 1, 4},
                      GpuCase{"scene_scale1_fxaa", 1, 1, true}, GpuCase{"scene_scale1", 1, 1, false, false},
                      GpuCase{"scene_scale1_msaa4", 1, 4, false, false}),
    [](const ::testing::TestParamInfo<GpuCase>& info) {
        return std::string(info.param.golden) + (info.param.cpu_vertex ? "_processor_vertices" : "_executor_vertices");
    });

}  // namespace

namespace {

// A steady frame of the same scene finds every GL object made: no program
// or sampler more, no texture upload but the scene's own texture (made
// afresh each frame) and one download, the read-back.
TEST(MetalGpuSceneObjects, ASteadyFrameMakesAndUploadsNothing) {
    gpu::require_gpu();
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    const gpu::ExecutorSwitch on_gpu("gpu");
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    velora::metal::GlExecutor& executor = *d.metal().device->gl_executor();
    auto frame = [&] {
        d.begin_frame();
        scene::draw_scene(d, [&] { d.finish_scene(); });
        d.end_frame();
    };
    // The scene leaves its last states set, so its second frame starts from
    // other states than its first: the third is the steady one.
    frame();
    const velora::metal::GlExecutor::Counts start = executor.counts();
    frame();
    const velora::metal::GlExecutor::Counts first = executor.counts();
    frame();
    const velora::metal::GlExecutor::Counts second = executor.counts();
    ASSERT_TRUE(d.errors().empty()) << d.errors().front();
    EXPECT_EQ(second.programs, first.programs);
    EXPECT_EQ(second.samplers, first.samplers);
    // Only the scene's own texture, made afresh each frame, goes up again:
    // the targets are cleared whole, the placeholders stay resident.
    EXPECT_EQ(second.uploads - first.uploads, 1u);
    EXPECT_EQ(second.downloads - first.downloads, 1u);  // the read-back
    EXPECT_EQ(second.gpu_draws - first.gpu_draws, first.gpu_draws - start.gpu_draws);
    EXPECT_EQ(second.processor_draws, start.processor_draws);
}

}  // namespace

namespace {

// One row's program laid in its blob and drawn by the processor and by the
// GPU, the two images compared pixel by pixel.
template <class Version, class Index, class Draw>
void expect_drawn_alike(const char* row, const std::string& image, Version version, Index index,
                        std::vector<std::uint32_t> body, std::size_t words, Draw drawn) {
    namespace sw = velora::test_support::shader_words;
    ASSERT_LE(body.size(), words) << row;
    body.resize(words, sw::op(sw::NOP));
    sw::inject(version, index, body);
    ASSERT_EQ(velora::platform::pc_shader_decode_blobs(false), 0u) << row;
    std::uint64_t on_gpu = 0, unused = 0;
    const std::vector<std::uint8_t> processor = drawn("cpu", body, unused);
    const std::vector<std::uint8_t> gl = drawn("gpu", body, on_gpu);
    EXPECT_GT(on_gpu, 0u) << row;
    gpu::expect_close(image, processor, gl, scene::kWidth, scene::kHeight);
}

// A result saturated by its instruction is held in [0, 1] before the next
// one reads it: r0 = sat(v0 + v0), then r0 - v0, over a grey of 0.6 gives
// 0.4 (0.6 unsaturated), with alpha 1 + 1 held at 1 and then 0.
TEST(MetalGpuPrograms, ASaturatedResultIsHeldForTheNextInstruction) {
    gpu::require_gpu();
    namespace sw = velora::test_support::shader_words;
    const scene::SceneBlobs blobs;
    std::vector<std::uint32_t> body = {sw::op(sw::ADD), sw::d(sw::kTemp, 0, sw::kAll, true), sw::s(sw::kInput, 0),
                                       sw::s(sw::kInput, 0), sw::op(sw::SUB), sw::d(sw::kTemp, 0),
                                       sw::s(sw::kTemp, 0), sw::s(sw::kInput, 0)};
    body.resize(sw::short_body(velora::platform::kPcPs11, 2).size(), sw::op(sw::NOP));
    sw::inject(velora::platform::kPcPs11, 2, body);
    ASSERT_EQ(velora::platform::pc_shader_decode_blobs(false), 0u);
    const gpu::ExecutorSwitch on_gpu("gpu");
    MetalD3D9Device d(scene::kWidth, scene::kHeight, 1, 1);
    ASSERT_TRUE(d.on_gpu()) << d.device_name();
    velora::metal::GlExecutor& executor = *d.metal().device->gl_executor();
    const velora::metal::GlExecutor::Counts before = executor.counts();
    d.begin_frame();
    d.clear(7, 0xFF000000, 1.0f, 0);
    const auto ps = sw::stream(velora::platform::kPcPs11, {body});
    const std::uint32_t pixel_shader = d.create_pixel_shader(ps.data());
    d.set_pixel_shader(pixel_shader);
    d.set_render_state(7, 0);
    d.set_render_state(22, 1);
    const std::uint32_t grey = scene::colour_word(0.6f, 0.6f, 0.6f, 1.0f);
    auto at = [&](float x, float y) { return scene::ScreenVertex{x, y, 0.5f, 1.0f, grey, 0, 0}; };
    scene::screen_quad(d, at(0, 0), at(scene::kWidth, 0), at(scene::kWidth, scene::kHeight), at(0, scene::kHeight));
    d.set_pixel_shader(0);
    d.release(pixel_shader);
    d.finish_scene();
    d.end_frame();
    ASSERT_TRUE(d.errors().empty()) << d.errors().front();
    EXPECT_GT(executor.counts().gpu_draws, before.gpu_draws);
    const std::vector<std::uint8_t>& pixels = d.presentation_pixels();
    const std::size_t centre = (std::size_t{scene::kHeight / 2} * scene::kWidth + scene::kWidth / 2) * 4;
    ASSERT_GT(pixels.size(), centre + 3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixels[centre + c], 102, 1) << c;
    EXPECT_EQ(pixels[centre + 3], 0);
}


// Each pixel instruction, source modifier and result shift as written
// GLSL draws what the processor's interpreter draws: one body a row over a
// quad of four corner colours with the checker at stage 0, on the GPU and
// on the processor, compared pixel by pixel.
TEST(MetalGpuPrograms, EachPixelInstructionDrawsAsOnTheProcessor) {
    gpu::require_gpu();
    namespace sw = velora::test_support::shader_words;
    using sw::d;
    using sw::op;
    using sw::s;
    constexpr std::uint32_t kNeg = 1, kBx2 = 4, kBx2Neg = 5, kComp = 6;
    const std::uint32_t t0 = sw::kTex, v = sw::kInput, r = sw::kTemp;
    struct Row {
        const char* name;
        std::vector<std::uint32_t> body;  // after t0 = tex 0
    };
    const Row rows[] = {
        {"add_negated", {op(sw::ADD), d(r, 0), s(t0, 0), s(v, 0, sw::kXYZW, kNeg)}},
        {"mul_biased_x2", {op(sw::MUL), d(r, 0), s(t0, 0, sw::kXYZW, kBx2), s(v, 0)}},
        {"add_negated_bias_x2", {op(sw::ADD), d(r, 0), s(t0, 0), s(v, 0, sw::kXYZW, kBx2Neg)}},
        {"mul_complement", {op(sw::MUL), d(r, 0), s(t0, 0, sw::kXYZW, kComp), s(v, 0)}},
        {"dp3", {op(sw::DP3), d(r, 0), s(t0, 0, sw::kXYZW, kBx2), s(v, 0, sw::kXYZW, kBx2)}},
        {"dp4", {op(sw::DP4), d(r, 0), s(t0, 0), s(v, 0)}},
        {"mad", {op(sw::MAD), d(r, 0), s(t0, 0), s(v, 0), s(v, 0, sw::kXYZW, kNeg)}},
        {"lrp_by_alpha", {op(sw::LRP), d(r, 0), s(v, 0, sw::kWWWW), s(t0, 0), s(v, 0, sw::kXYZW, kComp)}},
        // The texel alphas, biased, lie on both sides of one half and
        // none near it.
        {"cnd_on_r0_alpha",
         {op(sw::MOV), d(r, 0), s(t0, 0, sw::kXYZW, kBx2), op(sw::CND), d(r, 0), s(r, 0, sw::kWWWW), s(v, 0),
          s(v, 0, sw::kXYZW, kComp)}},
        // The biased colour lies on both sides of zero across the quad.
        {"cmp_on_biased_colour", {op(sw::CMP), d(r, 0), s(v, 0, sw::kXYZW, kBx2), s(t0, 0), s(v, 0, sw::kXYZW, kComp)}},
        {"mul_x2", {op(sw::MUL), d(r, 0, sw::kAll, false, 1), s(t0, 0), s(v, 0)}},
        {"mul_x4_saturated", {op(sw::MUL), d(r, 0, sw::kAll, true, 2), s(t0, 0), s(v, 0)}},
    };
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    const std::size_t words = sw::short_body(velora::platform::kPcPs11, 2).size();
    const std::uint32_t corners[4] = {scene::colour_word(0.9f, 0.2f, 0.4f, 1.0f), scene::colour_word(0.1f, 0.7f, 0.3f, 0.6f),
                                      scene::colour_word(0.3f, 0.4f, 0.95f, 0.2f), scene::colour_word(0.6f, 0.6f, 0.1f, 0.8f)};
    auto drawn = [&](const char* executor, std::uint32_t version, const std::vector<std::uint32_t>& body,
                     std::uint64_t& gpu_draws) {
        const gpu::ExecutorSwitch choice(executor);
        MetalD3D9Device dev(scene::kWidth, scene::kHeight, 1, 1);
        velora::metal::GlExecutor* executor_object = dev.metal().device->gl_executor();
        const std::uint64_t before = executor_object != nullptr ? executor_object->counts().gpu_draws : 0;
        dev.begin_frame();
        dev.clear(7, 0xFF000000, 1.0f, 0);
        const std::uint32_t texture = scene::checker_texture(dev);
        dev.set_texture(0, texture);
        const auto ps = sw::stream(version, {body});
        const std::uint32_t pixel_shader = dev.create_pixel_shader(ps.data());
        dev.set_pixel_shader(pixel_shader);
        dev.set_render_state(7, 0);
        dev.set_render_state(22, 1);
        // The coordinates are offset so that no pixel centre samples on a
        // texel edge, where a point sample may round either way.
        const float w = scene::kWidth, h = scene::kHeight, u0 = 0.013f, v0 = 0.021f;
        scene::screen_quad(dev, {0, 0, 0.5f, 1.0f, corners[0], u0, v0}, {w, 0, 0.5f, 1.0f, corners[1], 1 + u0, v0},
                           {w, h, 0.5f, 1.0f, corners[2], 1 + u0, 1 + v0}, {0, h, 0.5f, 1.0f, corners[3], u0, 1 + v0});
        dev.set_pixel_shader(0);
        dev.release(pixel_shader);
        dev.set_texture(0, 0);
        dev.release(texture);
        dev.finish_scene();
        dev.end_frame();
        EXPECT_TRUE(dev.errors().empty()) << dev.errors().front();
        gpu_draws = executor_object != nullptr ? executor_object->counts().gpu_draws - before : 0;
        return dev.presentation_pixels();
    };
    for (const Row& row : rows) {
        std::vector<std::uint32_t> body = {op(sw::TEX), d(t0, 0)};
        body.insert(body.end(), row.body.begin(), row.body.end());
        ASSERT_NO_FATAL_FAILURE(expect_drawn_alike(
            row.name, std::string("pixel_instruction_") + row.name, velora::platform::kPcPs11, 2, body, words,
            [&](const char* e, const std::vector<std::uint32_t>& b, std::uint64_t& n) {
                return drawn(e, velora::platform::kPcPs11, b, n);
            }));
    }
    // Version 1.4 programs: the texture read into a temporary, and an
    // instruction pair issued together, in the seven words of ps14_43.
    const Row rows14[] = {
        {"ps14_texld_times_colour", {op(sw::TEX), d(r, 0), s(t0, 0), op(sw::MUL), d(r, 0), s(r, 0), s(v, 0)}},
        {"ps14_coissued_alpha",
         {op(sw::ADD), d(r, 0, sw::kRGB), s(v, 0), s(v, 0, sw::kXYZW, kNeg), op(sw::MOV, true), d(r, 0, sw::kA),
          s(v, 0, sw::kXYZW, kComp)}},
    };
    const std::size_t words14 = sw::short_body(velora::platform::kPcPs14, 43).size();
    for (const Row& row : rows14) {
        ASSERT_NO_FATAL_FAILURE(expect_drawn_alike(
            row.name, std::string("pixel_instruction_") + row.name, velora::platform::kPcPs14, 43, row.body, words14,
            [&](const char* e, const std::vector<std::uint32_t>& b, std::uint64_t& n) {
                return drawn(e, velora::platform::kPcPs14, b, n);
            }));
    }
}

// The texture-addressing instructions as written GLSL sample where the
// processor samples: a bumped read of stage 1 through stage 0's texel and
// the stage's matrix, and the three-row reflection read of stage 3, over a
// quad whose four coordinate sets (each of four components) differ at
// every corner, on the GPU and on the processor, compared pixel by pixel.
TEST(MetalGpuPrograms, EachTextureAddressingInstructionDrawsAsOnTheProcessor) {
    gpu::require_gpu();
    namespace sw = velora::test_support::shader_words;
    using sw::d;
    using sw::op;
    using sw::s;
    const std::uint32_t t = sw::kTex, r = sw::kTemp;
    struct Row {
        const char* name;
        std::vector<std::uint32_t> body;
    };
    const Row rows[] = {
        {"texbem", {op(sw::TEX), d(t, 0), op(sw::TEXBEM), d(t, 1), s(t, 0), op(sw::MOV), d(r, 0), s(t, 1)}},
        {"texm3x3vspec",
         {op(sw::TEX), d(t, 0), op(sw::TEXM3X3PAD), d(t, 1), s(t, 0), op(sw::TEXM3X3PAD), d(t, 2), s(t, 0),
          op(sw::TEXM3X3VSPEC), d(t, 3), s(t, 0), op(sw::MOV), d(r, 0), s(t, 3)}},
    };
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float t[4][4];
    };
    const float w = scene::kWidth, h = scene::kHeight;
    const Vertex corners[4] = {
        {0, 0, 0.5f, 1, 0xFFFFFFFFu, {{0.013f, 0.021f, 0, 1}, {0.9f, 0.1f, 0.3f, 0.4f}, {0.2f, 0.8f, 0.1f, 0.6f}, {0.1f, 0.3f, 0.7f, 0.9f}}},
        {w, 0, 0.5f, 1, 0xFFFFFFFFu, {{1.013f, 0.021f, 0, 1}, {0.2f, 0.7f, 0.5f, 0.8f}, {0.6f, 0.3f, 0.2f, 0.5f}, {0.4f, 0.1f, 0.9f, 0.3f}}},
        {w, h, 0.5f, 1, 0xFFFFFFFFu, {{1.013f, 1.021f, 0, 1}, {0.5f, 0.5f, 0.8f, 0.2f}, {0.3f, 0.9f, 0.4f, 0.7f}, {0.8f, 0.6f, 0.2f, 0.1f}}},
        {0, h, 0.5f, 1, 0xFFFFFFFFu, {{0.013f, 1.021f, 0, 1}, {0.7f, 0.3f, 0.1f, 0.9f}, {0.1f, 0.4f, 0.6f, 0.3f}, {0.6f, 0.8f, 0.3f, 0.5f}}},
    };
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    // ps11_4 holds 24 words: room for the four reads and the move.
    const std::size_t words = sw::blob_of(velora::platform::kPcPs11, 4).count;
    auto drawn = [&](const char* executor, const std::vector<std::uint32_t>& body, std::uint64_t& gpu_draws) {
        const gpu::ExecutorSwitch choice(executor);
        MetalD3D9Device dev(scene::kWidth, scene::kHeight, 1, 1);
        velora::metal::GlExecutor* executor_object = dev.metal().device->gl_executor();
        const std::uint64_t before = executor_object != nullptr ? executor_object->counts().gpu_draws : 0;
        dev.begin_frame();
        dev.clear(7, 0xFF000000, 1.0f, 0);
        const std::uint32_t texture = scene::checker_texture(dev);
        for (std::uint32_t stage = 0; stage < 4; ++stage) dev.set_texture(stage, texture);
        // Stage 1's bump matrix: a quarter turn and a scale, every entry its own.
        const float matrix[4] = {0.25f, -0.5f, 0.375f, 0.125f};
        for (std::uint32_t k = 0; k < 4; ++k) dev.set_texture_stage_state(1, 7 + k, sw::fbits(matrix[k]));
        const auto ps = sw::stream(velora::platform::kPcPs11, {body});
        const std::uint32_t pixel_shader = dev.create_pixel_shader(ps.data());
        dev.set_pixel_shader(pixel_shader);
        dev.set_render_state(7, 0);
        dev.set_render_state(22, 1);
        dev.set_fvf(0x444u | 0xAA0000u);  // screen position, colour, four sets of four
        dev.draw_primitive_up(velora::platform::kPcTriangleFan, 2, corners, sizeof(Vertex));
        dev.set_pixel_shader(0);
        dev.release(pixel_shader);
        for (std::uint32_t stage = 0; stage < 4; ++stage) dev.set_texture(stage, 0);
        dev.release(texture);
        dev.finish_scene();
        dev.end_frame();
        EXPECT_TRUE(dev.errors().empty()) << dev.errors().front();
        gpu_draws = executor_object != nullptr ? executor_object->counts().gpu_draws - before : 0;
        return dev.presentation_pixels();
    };
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(expect_drawn_alike(row.name, std::string("pixel_instruction_") + row.name,
                                                   velora::platform::kPcPs11, 4, row.body, words, drawn));
    }
}

// A texture read through a border clamp (sampler states 1 and 2 at 4),
// over a quad whose coordinates run past the texture on every side: the
// border colour beyond it, the linear filter's columns and rows clamped
// within it. With one filter for both sides the game's GLSL samples as the
// processor does and the draw stays on the GPU; with a linear filter on one
// side only GL's border clamp would blend the border in, and the processor
// draws it. Compared pixel by pixel.
TEST(MetalGpuSampling, TheBorderClampSamplesAsOnTheProcessor) {
    gpu::require_gpu();
    struct Row {
        const char* name;
        std::uint32_t address_u, address_v, border, magnify, minify;
        bool on_gpu;
    };
    const Row rows[] = {
        {"border_white_linear", 4, 4, 0xFFFFFFFFu, 2, 2, true},
        {"border_black_on_u_alone_linear", 4, 1, 0xFF000000u, 2, 2, true},
        {"border_black_on_v_alone_linear", 3, 4, 0xFF000000u, 2, 2, true},
        {"border_clear_linear", 4, 4, 0, 2, 2, true},
        {"border_white_point", 4, 4, 0xFFFFFFFFu, 1, 1, true},
        {"border_white_linear_minification_alone", 4, 4, 0xFFFFFFFFu, 1, 2, false},
    };
    const float w = scene::kWidth, h = scene::kHeight;
    const std::uint32_t white = 0xFFFFFFFFu;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto drawn = [&](const char* executor, std::uint64_t& gpu_draws, std::uint64_t& processor_draws) {
            const gpu::ExecutorSwitch choice(executor);
            MetalD3D9Device dev(scene::kWidth, scene::kHeight, 1, 1);
            velora::metal::GlExecutor* executor_object = dev.metal().device->gl_executor();
            const velora::metal::GlExecutor::Counts before =
                executor_object != nullptr ? executor_object->counts() : velora::metal::GlExecutor::Counts{};
            dev.begin_frame();
            dev.clear(7, 0xFF000000, 1.0f, 0);
            const std::uint32_t texture = scene::checker_texture(dev);
            dev.set_texture(0, texture);
            dev.set_sampler_state(0, 1, row.address_u);
            dev.set_sampler_state(0, 2, row.address_v);
            dev.set_sampler_state(0, 4, row.border);
            dev.set_sampler_state(0, 5, row.magnify);
            dev.set_sampler_state(0, 6, row.minify);
            dev.set_sampler_state(0, 7, 0);
            dev.set_render_state(7, 0);
            dev.set_render_state(22, 1);
            // No pixel centre samples on a texel edge, where a point sample
            // may round either way.
            const float u0 = -0.313f, v0 = -0.271f, u1 = 1.287f, v1 = 1.329f;
            scene::screen_quad(dev, {0, 0, 0.5f, 1.0f, white, u0, v0}, {w, 0, 0.5f, 1.0f, white, u1, v0},
                               {w, h, 0.5f, 1.0f, white, u1, v1}, {0, h, 0.5f, 1.0f, white, u0, v1});
            dev.set_texture(0, 0);
            dev.release(texture);
            dev.finish_scene();
            dev.end_frame();
            EXPECT_TRUE(dev.errors().empty()) << dev.errors().front();
            if (executor_object != nullptr) {
                gpu_draws = executor_object->counts().gpu_draws - before.gpu_draws;
                processor_draws = executor_object->counts().processor_draws - before.processor_draws;
            }
            return dev.presentation_pixels();
        };
        std::uint64_t unused = 0, also_unused = 0, on_gpu = 0, on_processor = 0;
        const std::vector<std::uint8_t> processor = drawn("cpu", unused, also_unused);
        const std::vector<std::uint8_t> gl = drawn("gpu", on_gpu, on_processor);
        if (row.on_gpu) {
            EXPECT_GT(on_gpu, 0u);
            EXPECT_EQ(on_processor, 0u);
        } else {
            EXPECT_GT(on_processor, 0u);
        }
        gpu::expect_close(std::string("border_clamp_") + row.name, processor, gl, scene::kWidth, scene::kHeight);
    }
}

// A cube texture read through the same border clamp, linear both sides,
// over a quad whose directions cross from the +x face onto its four
// neighbours: a cube's coordinates never leave their face, so the processor
// clamps the filter's texels to the face's edge and never gives the border;
// the GPU does the same, on the GPU.
TEST(MetalGpuSampling, ACubeThroughTheBorderClampIsClampedToItsFaces) {
    gpu::require_gpu();
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float d[3];
    };
    const float w = scene::kWidth, h = scene::kHeight;
    // Corners of one plane of directions, so that the face boundaries are
    // straight lines; none passes within rounding of a pixel centre, where
    // GL's face choice and the processor's may fall either way.
    const Vertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, {1.0f, 1.3137f, -1.3371f}},
                               {w, 0, 0.5f, 1, 0xFFFFFFFFu, {1.0f, 1.3137f, 1.3629f}},
                               {w, h, 0.5f, 1, 0xFFFFFFFFu, {1.0f, -1.3263f, 1.3629f}},
                               {0, h, 0.5f, 1, 0xFFFFFFFFu, {1.0f, -1.3263f, -1.3371f}}};
    auto drawn = [&](const char* executor, std::uint64_t& gpu_draws, std::uint64_t& processor_draws) {
        const gpu::ExecutorSwitch choice(executor);
        MetalD3D9Device dev(scene::kWidth, scene::kHeight, 1, 1);
        velora::metal::GlExecutor* executor_object = dev.metal().device->gl_executor();
        const velora::metal::GlExecutor::Counts before =
            executor_object != nullptr ? executor_object->counts() : velora::metal::GlExecutor::Counts{};
        dev.begin_frame();
        dev.clear(7, 0xFF000000, 1.0f, 0);
        const std::uint32_t cube = dev.create_cube_texture(8, 1, 0, 21, 0);
        for (std::uint32_t face = 0; face < 6; ++face) {
            const std::uint32_t surface = dev.get_cube_map_surface(cube, face, 0);
            std::uint32_t pitch = 0;
            auto* bytes = static_cast<std::uint8_t*>(dev.lock_rect(surface, pitch));
            EXPECT_NE(bytes, nullptr);
            for (std::uint32_t y = 0; bytes != nullptr && y < 8; ++y)
                for (std::uint32_t x = 0; x < 8; ++x) {
                    std::uint8_t* p = bytes + y * pitch + x * 4;
                    const bool odd = ((x / 2) ^ (y / 2)) & 1;
                    p[0] = static_cast<std::uint8_t>(odd ? 30 + 20 * face : 200 - 25 * face);
                    p[1] = static_cast<std::uint8_t>(odd ? 170 - 15 * face : 60 + 30 * face);
                    p[2] = static_cast<std::uint8_t>(40 + 35 * face);
                    p[3] = static_cast<std::uint8_t>(140 + 12 * x);
                }
            dev.unlock_rect(surface);
            dev.release(surface);
        }
        dev.set_texture(0, cube);
        dev.set_sampler_state(0, 1, 4);
        dev.set_sampler_state(0, 2, 4);
        dev.set_sampler_state(0, 3, 4);
        dev.set_sampler_state(0, 4, 0xFFFFFFFFu);
        dev.set_sampler_state(0, 5, 2);
        dev.set_sampler_state(0, 6, 2);
        dev.set_sampler_state(0, 7, 0);
        dev.set_render_state(7, 0);
        dev.set_render_state(22, 1);
        dev.set_fvf(0x144u | 0x10000u);  // screen position, colour, one set of three
        dev.draw_primitive_up(velora::platform::kPcTriangleFan, 2, corners, sizeof(Vertex));
        dev.set_texture(0, 0);
        dev.release(cube);
        dev.finish_scene();
        dev.end_frame();
        EXPECT_TRUE(dev.errors().empty()) << dev.errors().front();
        if (executor_object != nullptr) {
            gpu_draws = executor_object->counts().gpu_draws - before.gpu_draws;
            processor_draws = executor_object->counts().processor_draws - before.processor_draws;
        }
        return dev.presentation_pixels();
    };
    std::uint64_t unused = 0, also_unused = 0, on_gpu = 0, on_processor = 0;
    const std::vector<std::uint8_t> processor = drawn("cpu", unused, also_unused);
    const std::vector<std::uint8_t> gl = drawn("gpu", on_gpu, on_processor);
    EXPECT_GT(on_gpu, 0u);
    EXPECT_EQ(on_processor, 0u);
    gpu::expect_close("border_clamp_cube", processor, gl, scene::kWidth, scene::kHeight);
}

// Each vertex instruction as written GLSL computes what the processor's
// vertex function computes: a body a row writes the colour output from the
// vertex colour, the coordinate pair and a few constants over a quad whose
// corners differ in every input, drawn through the GPU's vertex stage and on
// the processor, compared pixel by pixel.
TEST(MetalGpuPrograms, EachVertexInstructionDrawsAsOnTheProcessor) {
    gpu::require_gpu();
    namespace sw = velora::test_support::shader_words;
    using sw::d;
    using sw::op;
    using sw::s;
    const std::uint32_t v = sw::kInput, c = sw::kConst, od = sw::kAttr;
    struct Row {
        const char* name;
        std::vector<std::uint32_t> body;  // after oPos = v0 x c64..c67
    };
    const Row rows[] = {
        {"rcp_of_coordinate_y", {op(sw::RCP), d(od, 0), s(v, 5, sw::kYYYY)}},
        {"rsq_of_coordinate_y", {op(sw::RSQ), d(od, 0), s(v, 5, sw::kYYYY)}},
        {"lit_of_colour", {op(sw::LIT), d(od, 0), s(v, 3)}},
        {"m3x4", {op(sw::M3X4), d(od, 0), s(v, 3), s(c, 70)}},
        {"m3x3", {op(sw::M3X3), d(od, 0), s(v, 3), s(c, 70)}},
        {"m3x2", {op(sw::M3X2), d(od, 0), s(v, 3), s(c, 70)}},
        {"min", {op(sw::MIN), d(od, 0), s(v, 3), s(c, 74)}},
        {"max", {op(sw::MAX), d(od, 0), s(v, 3), s(c, 74)}},
        {"slt", {op(sw::SLT), d(od, 0), s(v, 3), s(c, 74)}},
        {"sge", {op(sw::SGE), d(od, 0), s(v, 3), s(c, 74)}},
        {"dst", {op(sw::DST), d(od, 0), s(v, 3), s(v, 5, sw::kYYYY)}},
    };
    const scene::SceneBlobs blobs;
    ASSERT_TRUE(blobs.decoded);
    const std::size_t words = sw::short_body(velora::platform::kPcVs11, 0).size();
    // Identity rows for the position, rows that mix the colour's channels,
    // and a threshold between the corners' channel values.
    // c64..c67, unused c68 and c69, c70..c73 and c74.
    const float constants[11][4] = {{1, 0, 0, 0},       {0, 1, 0, 0},          {0, 0, 1, 0},
                                    {0, 0, 0, 1},       {0, 0, 0, 0},          {0, 0, 0, 0},
                                    {0.5f, 0.25f, 0.25f, 0}, {0, 0.75f, 0.25f, 0}, {0.25f, 0, 0.5f, 0},
                                    {0.3f, 0.3f, 0.3f, 0},   {0.5f, 0.45f, 0.35f, 0.55f}};
    const std::uint32_t corners[4] = {scene::colour_word(0.9f, 0.2f, 0.4f, 1.0f), scene::colour_word(0.1f, 0.7f, 0.3f, 0.6f),
                                      scene::colour_word(0.3f, 0.4f, 0.95f, 0.2f), scene::colour_word(0.6f, 0.6f, 0.1f, 0.8f)};
    auto drawn = [&](const char* executor, const std::vector<std::uint32_t>& body, std::uint64_t& gpu_draws) {
        using namespace velora::platform;
        const gpu::ExecutorSwitch choice(executor);
        const scene::VertexPathSwitch gpu_vertex(nullptr);
        MetalD3D9Device dev(scene::kWidth, scene::kHeight, 1, 1);
        velora::metal::GlExecutor* executor_object = dev.metal().device->gl_executor();
        const std::uint64_t before = executor_object != nullptr ? executor_object->counts().gpu_draws : 0;
        dev.begin_frame();
        dev.clear(7, 0xFF000000, 1.0f, 0);
        const PcVertexElement elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
        const std::uint32_t declaration = dev.create_vertex_declaration(elements);
        dev.set_vertex_declaration(declaration);
        const auto vs = sw::stream(kPcVs11, {sw::inputs_body(), body});
        const std::uint32_t vertex_shader = dev.create_vertex_shader(vs.data());
        dev.set_vertex_shader(vertex_shader);
        const auto ps = sw::stream(kPcPs11, {sw::short_body(kPcPs11, 0)});
        const std::uint32_t pixel_shader = dev.create_pixel_shader(ps.data());
        dev.set_pixel_shader(pixel_shader);
        dev.set_vertex_shader_constant_f(64, constants[0], 11);
        const scene::ModelVertex quad[4] = {{-1, 1, 0.5f, corners[0], 0.25f, 1.0f},
                                            {1, 1, 0.5f, corners[1], 0.5f, 2.0f},
                                            {1, -1, 0.5f, corners[2], 0.75f, 3.0f},
                                            {-1, -1, 0.5f, corners[3], 1.0f, 4.0f}};
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        const std::uint32_t vb = dev.create_vertex_buffer(sizeof quad, 0, 0, 0);
        std::memcpy(dev.lock(vb, 0, sizeof quad, 0), quad, sizeof quad);
        dev.unlock(vb);
        const std::uint32_t ib = dev.create_index_buffer(sizeof indices, 0, kPcIndex16, 0);
        std::memcpy(dev.lock(ib, 0, sizeof indices, 0), indices, sizeof indices);
        dev.unlock(ib);
        dev.set_stream_source(0, vb, 0, sizeof(scene::ModelVertex));
        dev.set_indices(ib);
        dev.set_render_state(7, 0);
        dev.set_render_state(22, 1);
        dev.draw_indexed_primitive(kPcTriangleList, 0, 0, 4, 0, 2);
        dev.set_vertex_shader(0);
        dev.set_pixel_shader(0);
        dev.set_stream_source(0, 0, 0, 0);
        dev.set_indices(0);
        dev.release(vb);
        dev.release(ib);
        dev.release(declaration);
        dev.release(vertex_shader);
        dev.release(pixel_shader);
        dev.finish_scene();
        dev.end_frame();
        EXPECT_TRUE(dev.errors().empty()) << dev.errors().front();
        gpu_draws = executor_object != nullptr ? executor_object->counts().gpu_draws - before : 0;
        return dev.presentation_pixels();
    };
    for (const Row& row : rows) {
        std::vector<std::uint32_t> body = {op(sw::M4X4), d(sw::kRast, 0), s(v, 0), s(c, 64)};
        body.insert(body.end(), row.body.begin(), row.body.end());
        ASSERT_NO_FATAL_FAILURE(expect_drawn_alike(row.name, std::string("vertex_instruction_") + row.name,
                                                   velora::platform::kPcVs11, 0, body, words, drawn));
    }
}

}  // namespace
