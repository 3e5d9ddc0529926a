// The shared 64 x 48 scene drawn by the GPU executor on the process's GL
// context, against the tile executor's kept images: every render scale the
// kept images have up to 3, multisampling 2 and 4, and FXAA, on both vertex
// paths (the executor vertex path's vertex programs, and the pixel programs
// on both, are drawn by the processor within the GPU passes).
#include "mac/metal_d3d9_device.h"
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
    const gpu::ExecutorSwitch executor("gpu");
    MetalD3D9Device d(scene::kWidth, scene::kHeight, c.scale, 2);
    ASSERT_TRUE(d.on_gpu()) << d.device_name();
    d.msaa_samples = c.msaa;
    d.fxaa = c.fxaa ? 1 : 0;
    d.begin_frame();
    scene::draw_scene(d, [&] { d.finish_scene(); });
    d.end_frame();
    ASSERT_TRUE(d.errors().empty()) << d.errors().front();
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
