// The race camera's reset as the network screens reach it: by address
// through the network runner, answered by the host's reset of the running
// game's camera.
#include <gtest/gtest.h>

#include "lan_rig.h"
#include "network/pc_network_services.h"
#include "support/guest_ranges.h"
#include "translated/network/network_set.h"

namespace {
namespace VLR_UNITY_ID {

using namespace lan_test;

TEST(LanCameraReset, TheRunnerResetsTheRunningGamesCameraOnce) {
    NativeRuntimeContext& c = context();
    started();
    EXPECT_FALSE(velora::platform::network_translated(0x4857C0));
    int resets = 0;
    c.camera_reset = [&resets] { ++resets; };
    const std::uint64_t faults = velora::platform::native_network_stats().faults;
    // The host's camera is reset; of guest memory nothing is written.
    const auto diff = velora::test_support::GuestDiff::writable(lan::state().memory);
    const auto [ran, eax] = invoke(0x4857C0, 0);
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    EXPECT_TRUE(ran);
    EXPECT_EQ(eax, 0u);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(velora::platform::native_network_stats().faults, faults) << velora::platform::native_network_stats().last_fault;
}

TEST(LanCameraReset, WithoutAHostCameraTheCallFails) {
    NativeRuntimeContext& c = context();
    started();
    c.camera_reset = nullptr;
    const auto diff = velora::test_support::GuestDiff::writable(lan::state().memory);
    EXPECT_FALSE(invoke(0x4857C0, 0).first);
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
}

}  // namespace VLR_UNITY_ID
}  // namespace
