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
