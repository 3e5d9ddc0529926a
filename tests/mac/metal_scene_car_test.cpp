// The synthetic car scene on the executor device against the software
// device: within one step in every channel on nearly every pixel.
#include "d3d9/pc_soft_device.h"
#include "mac/metal_d3d9_device.h"
#include "support/car_scene.h"

#include <gtest/gtest.h>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

namespace scene = velora::test_support::car_scene;
using velora::mac::MetalD3D9Device;
using velora::platform::PcSoftD3D9Device;

TEST(MetalCarScene, MatchesSoftwareDeviceWithinOneStep) {
    std::string error;
    ASSERT_TRUE(scene::install_car_scene_image(&error)) << error;

    std::vector<std::uint8_t> soft_image;
    {
        PcSoftD3D9Device soft(scene::kWidth, scene::kHeight);
        scene::Scene car(soft);
        ASSERT_TRUE(car.draw(soft, error)) << error;
        ASSERT_TRUE(soft.errors().empty()) << soft.errors().front();
        soft_image = soft.colour_buffer();
    }
    MetalD3D9Device metal(scene::kWidth, scene::kHeight, 1, 1);
    metal.begin_frame();
    {
        scene::Scene car(metal);
        ASSERT_TRUE(car.draw(metal, error)) << error;
    }
    metal.finish_scene();
    metal.end_frame();
    ASSERT_TRUE(metal.errors().empty()) << metal.errors().front();
    const std::vector<std::uint8_t>& metal_image = metal.colour_buffer();
    ASSERT_EQ(soft_image.size(), metal_image.size());
    std::size_t close = 0;
    const std::size_t pixels = soft_image.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        bool same = true;
        for (std::size_t c = 0; c < 4; ++c) {
            const int a = soft_image[4 * p + c], b = metal_image[4 * p + c];
            same = same && (a > b ? a - b : b - a) <= 1;
        }
        close += same ? 1 : 0;
    }
    EXPECT_GE(close * 1000, pixels * 995) << close << " of " << pixels << " pixels within one step";
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
