// The Metal device's construction and frame cycle, read through its Metal
// record: which command buffers, encoders and targets exist after each step
// and what the presentation texture holds when read back.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velora::mac {
namespace {

using test_support::thrown;

TEST(MetalDeviceConstruction, ScaleOutsideOneToFourIsRefusedFirst) {
    struct Case {
        std::uint32_t width, height, scale;
    };
    // A scale of 0 with a zero size shows the scale is checked before the
    // back buffers are made.
    for (const Case c : {Case{64, 48, 0}, Case{64, 48, 5}, Case{0, 0, 0}, Case{64, 48, 0xFFFFFFFFu}}) {
        EXPECT_EQ(thrown<std::runtime_error>([&] { MetalD3D9Device device(c.width, c.height, c.scale, 1); }),
                  "Metal render scale must be between 1 and 4")
            << c.scale;
    }
}

TEST(MetalDeviceConstruction, PresentationIsTheLogicalSizeTimesTheScale) {
    struct Case {
        std::uint32_t scale, width, height;
    };
    for (const Case c : {Case{1, 64, 48}, Case{2, 128, 96}, Case{4, 256, 192}}) {
        MetalD3D9Device device(64, 48, c.scale, 1);
        EXPECT_EQ(device.presentation_width(), c.width);
        EXPECT_EQ(device.presentation_height(), c.height);
        EXPECT_EQ(device.target_width(), 64u);
        EXPECT_EQ(device.target_height(), 48u);
        EXPECT_EQ(device.metal().command_buffer, nullptr);
    }
}

}  // namespace
}  // namespace velora::mac
