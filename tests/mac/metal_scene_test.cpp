// The executor device drawing the shared 64 x 48 scene: kept images at each
// render scale, with multisampling and with FXAA; the software device's
// image matched within one step on nearly every pixel at scale 1; the same
// bytes on either vertex path and on any number of executor threads.
#include "d3d9/golden_compare.h"
#include "mac/metal_d3d9_device.h"
#include "metal_scene_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using velora::mac::MetalD3D9Device;
using velora::platform::PcSoftD3D9Device;
namespace scene = velora::test_support::metal_scene;

// What one run leaves behind. It owns its pixels and messages, so two runs can be compared after
// both devices are gone. `rgba` holds four bytes a pixel; width and height are in output pixels,
// not logical ones.
struct Drawn {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    std::vector<std::string> errors;
};

// The cases below fill this by position, so moving a field changes what they mean. The defaults
// are the plain run: {1, 4, false} leaves one thread and the executor's vertex path.
struct MetalRun {
    std::uint32_t scale = 1;
    std::uint32_t msaa = 1;
    bool fxaa = false;
    unsigned threads = 1;
    bool cpu_vertex = false;
};

// Blobs and the vertex path switch are set up before the device and, being declared first, outlive
// it. A false `cpu_vertex` clears the variable, so a value set in the caller's environment can't
// change the run.
Drawn draw_on_metal(const MetalRun& run) {
    const scene::SceneBlobs blobs;
    EXPECT_TRUE(blobs.decoded);
    const scene::VertexPathSwitch path(run.cpu_vertex ? "1" : nullptr);
    MetalD3D9Device d(scene::kWidth, scene::kHeight, run.scale, run.threads);
    d.msaa_samples = run.msaa;
    d.fxaa = run.fxaa ? 1 : 0;
    d.begin_frame();
    // The hook finishes the 3D scene before the overlay is drawn, inside the frame.
    scene::draw_scene(d, [&] { d.finish_scene(); });
    d.end_frame();
    return {d.colour_buffer(), d.presentation_width(), d.presentation_height(), d.errors()};
}

Drawn draw_on_software() {
    const scene::SceneBlobs blobs;
    EXPECT_TRUE(blobs.decoded);
    PcSoftD3D9Device d(scene::kWidth, scene::kHeight);
    // Nothing to finish between the scene and the overlay here, so the hook is empty.
    scene::draw_scene(d, [] {});
    return {d.colour_buffer(), scene::kWidth, scene::kHeight, d.errors()};
}

struct GoldenCase {
    const char* name;
    MetalRun run;
};

class MetalSceneGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MetalSceneGolden, MatchesKeptImage) {
    const GoldenCase& c = GetParam();
    const Drawn drawn = draw_on_metal(c.run);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(drawn.errors.empty()) << drawn.errors.front();
    // A wrong size stops the test before the image comparison. Scale 3 must give 192 x 144.
    ASSERT_EQ(drawn.width, scene::kWidth * c.run.scale);
    ASSERT_EQ(drawn.height, scene::kHeight * c.run.scale);
    velora::test_support::compare_with_golden_image("mac", c.name, drawn.rgba, drawn.width, drawn.height);
}

// Each name serves both as the kept image's name and as the test's suffix, so it must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scales, MetalSceneGolden,
    ::testing::Values(GoldenCase{"scene_scale1", {1, 1, false}}, GoldenCase{"scene_scale1_msaa2", {1, 2, false}},
                      GoldenCase{"scene_scale1_msaa4", {1, 4, false}}, GoldenCase{"scene_scale1_fxaa", {1, 1, true}},
                      GoldenCase{"scene_scale2", {2, 1, false}}, GoldenCase{"scene_scale3", {3, 1, false}},
                      GoldenCase{"scene_scale4", {4, 1, false}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Pixels of the software device's image that the executor device matches
// within one step in every channel.
TEST(MetalSceneParity, MatchesSoftwareDeviceWithinOneStep) {
    const Drawn soft = draw_on_software();
    // The default run has scale 1, so both images are 64 x 48 and pixels pair up by index.
    const Drawn metal = draw_on_metal({});
    ASSERT_TRUE(soft.errors.empty()) << soft.errors.front();
    ASSERT_TRUE(metal.errors.empty()) << metal.errors.front();
    // The loop indexes both buffers by the first one's size.
    ASSERT_EQ(soft.rgba.size(), metal.rgba.size());
    std::size_t close = 0, pixels = soft.rgba.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        bool same = true;
        for (std::size_t c = 0; c < 4; ++c) {
            const int a = soft.rgba[4 * p + c], b = metal.rgba[4 * p + c];
            same = same && (a > b ? a - b : b - a) <= 1;
        }
        close += same ? 1 : 0;
    }
    // Whole-number arithmetic for 99.5%: of 3072 pixels at least 3057 must be close, so 15 may
    // differ.
    EXPECT_GE(close * 1000, pixels * 995) << close << " of " << pixels << " pixels within one step";
}

// Every run here must give the bytes of one thread on the executor's
// vertex path.
class MetalSceneIdentity : public ::testing::TestWithParam<MetalRun> {};

TEST_P(MetalSceneIdentity, SameBytesAsOneThreadOnTheExecutorVertexPath) {
    // Scale, sample count and FXAA stay as in the case; only threads and vertex path are reset.
    MetalRun reference = GetParam();
    reference.threads = 1;
    reference.cpu_vertex = false;
    const Drawn expected = draw_on_metal(reference);
    const Drawn drawn = draw_on_metal(GetParam());
    EXPECT_TRUE(drawn.errors.empty());
    // Compared as a bool so that a mismatch doesn't print both buffers.
    EXPECT_TRUE(drawn.rgba == expected.rgba);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndPaths, MetalSceneIdentity,
                         ::testing::Values(MetalRun{1, 1, false, 2, false}, MetalRun{1, 1, false, 4, false},
                                           MetalRun{1, 1, false, 1, true}, MetalRun{1, 1, false, 4, true},
                                           MetalRun{1, 4, false, 4, true}, MetalRun{2, 1, true, 2, true},
                                           // 192 x 144: thirty tiles of 32 shared by seven workers.
                                           MetalRun{3, 1, false, 7, false}),
                         [](const ::testing::TestParamInfo<MetalRun>& info) {
                             const MetalRun& r = info.param;
                             // All five fields go into the name, so cases that differ in any one
                             // get distinct names, as in scale1_msaa4_threads4_processor.
                             return "scale" + std::to_string(r.scale) + "_msaa" + std::to_string(r.msaa) +
                                    (r.fxaa ? "_fxaa" : "") + "_threads" + std::to_string(r.threads) +
                                    (r.cpu_vertex ? "_processor" : "_executor");
                         });

}  // namespace
