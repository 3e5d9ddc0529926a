// What the LAN car routines read of the image, from the installed default
// synthetic image: the constants of the route progress and step, the lead
// smoothing and the vehicle construction, the road height's area grid
// offset, the spline height's root bounds and the no-road height, the
// special action lengths, the model pointer table, the start
// grids and the packet writer's table.
#include <gtest/gtest.h>

#include <bit>

#include "install/exe_image.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace {

using platform::exe_image_bytes;
using platform::exe_image_u32;

TEST(NetcarLanCarsImage, TheInstalledImageHoldsTheLanCarsConstantsAndTables) {
    test_support::ImageStateScope scope;
    std::string why;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&why)) << why;
    const struct {
        const char* what;
        std::uint32_t address, value;
    } words[] = {
        {"no course run", 0x619A34, 0},
        {"acceleration weight", 0x628064, std::bit_cast<std::uint32_t>(0.5f)},
        {"one", 0x62806C, std::bit_cast<std::uint32_t>(1.0f)},
        {"radians to angle units", 0x6282C0, std::bit_cast<std::uint32_t>(10430.378f)},
        {"angle units to radians", 0x628254, 0x38C90FDB},
        {"clearance", 0x6280A0, std::bit_cast<std::uint32_t>(10000.0f)},
        {"area grid offset", 0x599420, std::bit_cast<std::uint32_t>(3072.0f)},
        {"linear root upper bound", 0x599424, std::bit_cast<std::uint32_t>(1.01f)},
        {"linear root lower bound", 0x599428, std::bit_cast<std::uint32_t>(-0.01f)},
        {"quadratic root upper bound", 0x59942C, std::bit_cast<std::uint32_t>(1.001f)},
        {"quadratic root lower bound", 0x599430, std::bit_cast<std::uint32_t>(-0.001f)},
        {"quadratic threshold", 0x599434, std::bit_cast<std::uint32_t>(1e-5f)},
        {"no-road height", 0x599440, std::bit_cast<std::uint32_t>(-0.1f)},
        {"largest float", 0x59943C, std::bit_cast<std::uint32_t>(3.4028235e38f)},
        {"radians a second to revolutions a minute", 0x5C370C, std::bit_cast<std::uint32_t>(9.549296379089355f)},
        {"gear-shift scale", 0x628110, std::bit_cast<std::uint32_t>(60.2f)},
        {"gear table low end", 0x5C09C4, std::bit_cast<std::uint32_t>(-9999.0f)},
        {"gear table high end", 0x5C09C8, std::bit_cast<std::uint32_t>(9999.0f)},
        {"lead step lower limit", 0x5C368C, std::bit_cast<std::uint32_t>(-0.125f)},
        {"lag correction speed", 0x5C3688, std::bit_cast<std::uint32_t>(1.0f)},
        {"special action 0", 0x5E08EC, std::bit_cast<std::uint32_t>(0.5f)},
        {"special action 19", 0x5E08EC + 8 * 19, std::bit_cast<std::uint32_t>(5.25f)},
        {"packet writer's method table", 0x627C48, 0x491900},
    };
    for (const auto& w : words) EXPECT_EQ(exe_image_u32(w.address), w.value) << w.what;
    // Read at run time whatever the image holds: each lies in the image.
    for (const std::uint32_t a : {0x6280ECu, 0x62813Cu, 0x6280E8u, 0x6281C0u, 0x5A460Cu, 0x5A29E0u, 0x5C1C70u,
                                  0x628248u, 0x5B005Cu, 0x59DCCCu, 0x6281E8u})
        EXPECT_NE(exe_image_bytes(a, 4), nullptr) << std::hex << a;
    // Tables: the parameter columns, the model pointers, the model records
    // and the start grids.
    EXPECT_NE(exe_image_bytes(0x5E3050, 240), nullptr);
    EXPECT_NE(exe_image_bytes(0x5E3140, 9880), nullptr);
    EXPECT_NE(exe_image_bytes(0x5B2F68, 120), nullptr);
    EXPECT_NE(exe_image_bytes(0x650500, 68 * 30), nullptr);
    EXPECT_NE(exe_image_bytes(0x5C24D0, 0x5C2570 - 0x5C24D0), nullptr);
    EXPECT_EQ(exe_image_u32(0x5C2500), std::bit_cast<std::uint32_t>(-4.0f));
}

}  // namespace
}  // namespace velora::test
