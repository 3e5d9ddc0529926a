// What the LAN cars read of the image, from the installed default synthetic
// image: the remote car control's and correction's constants, the racer
// tags' depth, fade and tag constants, the start grid, the marker sprites,
// the event table, the model table, and the diagnostic, wait and tag
// texts. The traffic's own constants these routines share (least speed,
// start gain, gain ceiling, spin factor, gears, the tags' nearest depth,
// centre and fade) stay with the courses that choose them, as every traffic
// run over the default image reads them too; the traffic tests show them
// there, with the contact pair table the installation places.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::exe_image_bytes;
using platform::exe_image_u32;

float image_f32(std::uint32_t at) { return std::bit_cast<float>(exe_image_u32(at)); }

TEST(LanCarsImage, TheInstalledImageHoldsTheLanCarsConstantsTablesAndTexts) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t at;
        float v;
    } floats[] = {
        {"history average", 0x5A91BC, 1.0f / 30.0f},
        {"stop speed", 0x6281F0, std::bit_cast<float>(0x34000000u)},
        {"whole-speed factor", 0x5A460C, 216.72f},
        {"unsigned fix", 0x628070, 4294967296.0f},
        {"ground limit", 0x628324, 0.5f},
        {"one", 0x62806C, 1.0f},
        {"one half", 0x628064, 0.5f},
        {"gain speed", 0x5A29E0, 0.001f},
        {"sign limit", 0x619A34, 0.0f},
        {"relaxation floor", 0x5C368C, -0.125f},
        {"relaxation ceiling, tag rate", 0x6280EC, 0.5f},
        {"whole-step speed", 0x5C3688, 1.0f},
        {"gain floor", 0x5C1C70, 2.0f},
        {"lift factor", 0x5A4608, -2.0f},
        {"alpha scale", 0x5A91B8, 255.0f},
        {"centre y", 0x6281CC, 240.0f},
        {"tag from", 0x62810C, 150.0f},
        {"tag full", 0x6282CC, 50.0f},
        {"angle unit", 0x628254, std::bit_cast<float>(0x38C90FDBu)},
    };
    for (const auto& f : floats) EXPECT_EQ(image_f32(f.at), f.v) << f.what;
    EXPECT_LT(image_f32(0x5C368C), image_f32(0x6280EC)) << "the relaxation bounds in order";

    // The start grid by rank (two abreast) and the start without a place.
    for (std::uint32_t rank = 0; rank < 12; ++rank) {
        EXPECT_EQ(image_f32(0x5C24D0 + 12 * rank), rank % 2 == 0 ? -4.0f : 4.0f) << rank;
        EXPECT_EQ(image_f32(0x5C24D0 + 12 * rank + 4), 0.0f) << rank;
    }
    EXPECT_GT(image_f32(0x5C24D0 + 8), image_f32(0x5C24D0 + 12 * 11 + 8)) << "later ranks further back";
    EXPECT_EQ(image_f32(0x5C2568), -16.0f);
    for (std::uint32_t r = 0; r < 8; ++r) EXPECT_EQ(exe_image_u32(0x5C6FA0 + 4 * r), 0x2C0150 + r) << r;
    EXPECT_EQ(image_f32(0x5E08EC + 8 * 19), 0.5f + 0.25f * 19.0f) << "the event kind 19's float";
    // The event kinds' floats are the crash kinds' durations: the channel
    // words of the crash kind table between them are left without curves.
    for (std::uint32_t k = 0; k < 20; ++k) EXPECT_EQ(exe_image_u32(0x5E08E8 + 8 * k), 0u) << "crash kind " << k;
    EXPECT_EQ(*exe_image_bytes(0x5E0990 + 12 * 7, 1), 22) << "the crash codes after it kept";
    EXPECT_EQ(image_f32(0x650500 + 68 * 29 + 24), 3.0f) << "a model's reach";

    const struct {
        std::uint32_t at;
        const char* text;
    } texts[] = {{0x5A9218, "moved car not placed\n"}, {0x5C2420, "waiting for the others\n"}, {0x626468, "%s"}};
    for (const auto& t : texts) {
        const auto n = static_cast<std::uint32_t>(std::strlen(t.text) + 1);
        EXPECT_EQ(std::memcmp(exe_image_bytes(t.at, n), t.text, n), 0) << std::hex << t.at;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
