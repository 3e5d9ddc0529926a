// Two copies race over the one-host virtual LAN with the peer's car in each
// copy as event kind 103's opponent (start 0x4A5F10, control 0x4A60D0,
// destructor 0x49A650), its phases run by the traffic module with
// VLR_NET_DIFF: each phase through the network-car set, then through the
// traffic's rewrite on the same bytes. Each copy drives its own car along
// the course lane for 300 race steps; the opponent follows the peer's race
// states, and neither copy prints a difference, latches or misses a callee.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "netcar_copies_rig.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

namespace netcar_rewrite_copies {

constexpr u32 kSteps = 300;

// The route step's image, installed before the copy's module maps it.
void install_route_step_image() {
    std::string error;
    ASSERT_TRUE(netcar_copies::install_image(netcar_copies::kRouteStepImage, &error)) << error;
}

// One copy's race with the opponent, `peer` the peer's race entry: each
// step's move stays within the route step's limit (the previous step's
// length and the speed margin, 0x6280EC), and the car ends near where the
// peer's newest states put the peer's car.
void race_with_opponent(Copy& c, u32 peer) {
    ASSERT_NE(std::getenv("VLR_NET_DIFF"), nullptr);
    netcar_copies::Opponent o(c, {{0x4A5F10, 0x4A60D0, 0x49A650}}, peer);
    ASSERT_EQ(o.slot().init, 0x4A5F10u);
    ASSERT_EQ(o.slot().control, 0x4A60D0u);
    ASSERT_EQ(o.slot().destructor, 0x49A650u);
    ASSERT_TRUE(o.run(o.slot().init)) << native_race_traffic(context()).traffic.text;
    EXPECT_EQ(o.car().u32(0x1054), peer) << "the peer's player slot";
    const float margin = c.m.f32(0x6280EC);
    u32 steps = 0, placed = 0, over = 0;
    bool ok = true;
    float previous = 0.0f;
    ASSERT_TRUE(c.until(15.0, [&] {
        netcar_copies::drive(c, steps);
        ok = ok && o.run(o.slot().control);
        const velora::driving::Bytes car = o.car();
        const float moved = std::hypot(car.f32(32), car.f32(40));
        if ((car.u32(8) & 1) == 0) {
            ++placed;
            over += moved > previous + margin + 1e-4f;
        }
        previous = moved;
        return !ok || ++steps >= kSteps;
    }));
    ASSERT_TRUE(ok) << "step " << steps << ": " << native_race_traffic(context()).traffic.text;
    const NativeRaceTraffic& t = native_race_traffic(context());
    const netcar_copies::NetDiffs diffs = netcar_copies::net_diffs(o.printed, 0x7DE480 + 108 * peer);
    EXPECT_EQ(diffs.others, "") << "only the route progress parts by its rounding";
    EXPECT_LT(diffs.progress_only, kSteps / 3);
    EXPECT_EQ(t.car_inits, 1u);
    EXPECT_EQ(t.car_controls, kSteps);
    const std::string status = native_race_traffic_status(context());
    EXPECT_NE(status.find(" latched=0 "), std::string::npos) << status;
    EXPECT_EQ(status.substr(status.size() - 8), "missing:") << status;
    EXPECT_GT(placed, kSteps / 2) << "on the road";
    EXPECT_EQ(over, 0u);
    // Near the peer's car, which its copy drove to z -6.98 on x 0: its
    // states reach this copy a few frames late.
    const float x = o.car().f32(20), z = o.car().f32(28);
    const u32 channel = 0x7DD140 + 780 * peer;
    EXPECT_LT(std::hypot(x, z - netcar_copies::driven_z(kSteps - 1)), 1.0f)
        << "at " << x << ", " << z << "; x channel " << c.m.f32(channel + 8) << " at clock " << c.m.u32(channel + 4)
        << "; " << c.dump();
    EXPECT_EQ(o.stack.depth, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace netcar_rewrite_copies

TEST(LanChild, NetCarHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    netcar_copies::race_side(true, netcar_rewrite_copies::race_with_opponent,
                             netcar_rewrite_copies::install_route_step_image);
}

TEST(LanChild, NetCarGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    netcar_copies::race_side(false, netcar_rewrite_copies::race_with_opponent,
                             netcar_rewrite_copies::install_route_step_image);
}

TEST(LanFresh, TwoCopiesRaceWithThePeersCarAsAnOpponentThroughTheNetworkCarSet) {
    VlanDir dir;
    run_two_copies(dir, {"NetCarHost", "10.0.0.2"}, {"NetCarGuest", "10.0.0.3"}, 90000, {"VLR_NET_DIFF=1"});
}

}  // namespace
