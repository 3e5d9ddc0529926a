// What a LAN car on the standard course lane needs around it: the driving
// data on the well-formed parameter column, the image words its start and
// settling read, and the course lane admitted as the course's load leaves
// it, with the lane matrices the network-car set's road queries load.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "runtime/native_runtime_context.h"
#include "support/course_builder.h"
#include "support/synthetic_image.h"
#include "tests/vehicle/driving_pack.h"

namespace velora::test_support::netcar_lane {

// The driving data with every car on the pack's well-formed parameter
// column.
inline platform::DrivingDataPack well_formed_pack() {
    platform::DrivingDataPack pack = test_vehicle::default_pack();
    for (std::uint32_t& column : pack.selectors) column = kWellFormedCarColumn;
    return pack;
}

// Into the default image, what a LAN car's start and settling read there:
// the parameter column of every car kind (0x5E3050, as the loaded game
// holds the pack's selectors: the well-formed column, which the traffic's
// own choice takes from the pack) and model 0's shape, its table entry
// pointing through two words at the shape whose three contact points
// (nose, rear left, rear right) settling a placed car reads. The words lie
// in the model table's unused entries (no car kind above 29 is built).
inline void put_lan_car_words(SyntheticImage& image) {
    for (std::uint32_t i = 0; i < 60; ++i) image.put32(0x5E3050 + 4 * i, kWellFormedCarColumn);
    constexpr std::uint32_t kEntry = 0x650500, kHandle = 0x650500 + 68 * 30, kLink = kHandle + 4,
                            kShape = kHandle + 8;
    image.put32(kEntry, kHandle);
    image.put32(kHandle, kLink);
    image.put32(kLink, kShape);
    const float points[3][3] = {{0.0f, 0.0f, 1.5f}, {-0.8f, 0.0f, -1.5f}, {0.8f, 0.0f, -1.5f}};
    for (std::uint32_t p = 0; p < 3; ++p)
        for (std::uint32_t i = 0; i < 3; ++i)
            image.putf(kShape + (p == 0 ? 60 : p == 1 ? 92 : 108) + 4 * i, points[p][i]);
}

// `image` in place of the loaded one, or installed under its synthetic
// identity when none is loaded yet.
inline bool install_image(const SyntheticImage& image, std::string* error) {
    return platform::exe_image_loaded() ? replace_synthetic_image(image.bytes, error)
                                        : install_synthetic_image(image.bytes, synthetic_identity(image.bytes), error);
}

// The default image with the LAN car's words.
inline bool install_lan_car_image(std::string* error) {
    SyntheticImage image;
    put_lan_car_words(image);
    return install_image(image, error);
}

// The standard course lane as the course's load leaves it: admitted with
// identity transforms, which are also the lane matrices the set's road
// queries load (0x44BED0 names them).
inline void admit_course_lane(platform::NativeRuntimeContext& x) {
    std::string error;
    const BuiltCourseLane lane = build_course_lane(flat_and_sloped_lane());
    EXPECT_TRUE(x.game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(),
                                             platform::CourseWorldSourceIdentity{}, &error))
        << error;
    std::array<float, 16> identity{};
    for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
    EXPECT_TRUE(x.game_mode.world.set_transform(0, identity, &error)) << error;
    EXPECT_TRUE(x.game_mode.world.set_transform(1, identity, &error)) << error;
    std::memcpy(x.game_mode.course.identity_a, identity.data(), 64);
    std::memcpy(x.game_mode.course.placement, identity.data(), 64);
    const std::uint32_t self = 0x7D2DE0;
    std::memcpy(x.game_mode.course.second_copy + 0x14, &self, 4);
}

}  // namespace velora::test_support::netcar_lane
