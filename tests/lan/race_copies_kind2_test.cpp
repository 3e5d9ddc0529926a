// Two copies race over the one-host virtual LAN with the peer's car in each
// copy as event kind 103's opponent of the kind that is filled from the
// peer's reported states (start 0x4A5B90, control 0x4A5C70, destructor
// 0x49A650), its phases handed by the car event stations to the traffic
// module and run through the network-car set with VLR_NET_DIFF (no
// rewrite: the set's bytes stay). The vehicle
// creation opens the opponent's slot from the routine table; the car is
// built from its creation request and put on the start place of its rank.
// Each copy drives its own car along the course lane and sends its race
// states; this test stands in for the session code that keeps the player
// records at 0x957A6C, filling the peer's record every frame from the
// newest state of the peer's history. For 300 race frames the opponent
// takes the reported position plus its lead's offset, the lead within its
// limits, and nothing latches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "netcar_copies_rig.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

namespace kind2_copies {

constexpr u32 kFrames = 300;
constexpr u32 kInit = 0x4A5B90, kControl = 0x4A5C70, kDestructor = 0x49A650;
// The peers' history rings.
constexpr u32 kRings = 0x7EE240, kRingBytes = 2304, kStateBytes = 36, kNoState = 0x7FFF;
// Image constants: the LAN start places, the lead's start and limits.
constexpr u32 kLanStartFew = 0x5C2530, kLeadStart = 0x5B005C, kLeadLow = 0x5C1C70, kLeadHigh = 0x628248,
              kLagSpeed = 0x5C3688;

float image_f32(u32 at) {
    float f;
    std::memcpy(&f, exe_image_bytes(at, 4), 4);
    return f;
}

// The default image with the lead's start and upper limit, which it leaves
// 0 (its lower limit, 0x5C1C70, is 2.0), and the speed from which the lead
// takes up the reported jumps below the peer's 0.02 a frame: installed
// before the copy's module maps the image.
void install_lead_image() {
    const netcar_copies::Image lead{false, {{kLeadStart, 2.5f}, {kLeadHigh, 4.0f}, {kLagSpeed, 0.01f}}};
    std::string error;
    ASSERT_TRUE(netcar_copies::install_image(lead, &error)) << error;
}

// This copy's own car: from (2, 0, -1) at 0.02 a frame toward -z, heading
// half a turn.
constexpr netcar_copies::Path kOwnPath{2.0f, 32768.0f};

// The newest state of the peer's history ring (its highest clock), or 0.
u32 newest_state(Copy& c, u32 peer) {
    const u32 ring = kRings + kRingBytes * peer;
    u32 best = 0, clock = 0;
    for (u32 k = 0; k < 64; ++k) {
        const u32 r = ring + kStateBytes * k, t = c.m.u32(r);
        if (t != kNoState && t != 0 && t > clock) best = r, clock = t;
    }
    return best;
}

// The rank the start asks for (player index 0), by the traffic's rewrite.
u32 rank(netcar_copies::Opponent& o) {
    u32 result = 0;
    EXPECT_TRUE(native_race_network_call(context(), o.stack, 0x45A2B0, {0}, result, 0, nullptr));
    return result & 0xFF;
}

// One copy's race with the peer's car as its opponent; `peer` is the
// peer's entry. The image is the lead's, the driving data is not loaded
// and the car's player slot is left to its start.
void race_with_opponent(Copy& c, u32 peer) {
    ASSERT_NE(std::getenv("VLR_NET_DIFF"), nullptr);
    u32 driven = 0;
    const auto drive = [&] {
        netcar_copies::drive(c, driven++, kOwnPath);
        return false;
    };
    netcar_copies::Setup setup{{kInit, kControl, kDestructor, kDestructor}};
    setup.pack = false;
    setup.player_slot = false;
    setup.player_record = true;
    netcar_copies::Opponent o(c, setup, peer);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const auto& slot = o.slot();
    ASSERT_EQ(slot.init, kInit);
    ASSERT_EQ(slot.control, kControl);

    // Built and placed by rank.
    const u32 rank = kind2_copies::rank(o);
    ASSERT_TRUE(o.run(kInit)) << native_race_traffic(context()).traffic.text;
    const velora::driving::Bytes w = o.car();
    EXPECT_EQ(w.data[16], peer) << "the racer of the peer's request";
    EXPECT_EQ(w.u32(4180), 0u);
    EXPECT_EQ(w.f32(20), image_f32(kLanStartFew + 12 * rank)) << "rank " << rank;
    EXPECT_EQ(w.f32(28), image_f32(kLanStartFew + 12 * rank + 8)) << "rank " << rank;
    EXPECT_EQ(w.f32(3544), image_f32(kLeadStart));
    EXPECT_EQ(w.f32(3548), image_f32(kLeadStart));
    EXPECT_EQ(native_vehicle_creation_queue(context()).next_request, 2);

    // The peer's first states.
    u32 state = 0;
    ASSERT_TRUE(c.until(10.0, [&] { return drive() || (state = newest_state(c, peer)) != 0; })) << c.dump();

    const float low = image_f32(kLeadLow), high = image_f32(kLeadHigh);
    u32 frames = 0, off_lead = 0, outside = 0, uncopied = 0;
    float first_z = 0.0f, last_reported = 0.0f, least = high, most = low;
    bool ok = true;
    ASSERT_TRUE(c.until(15.0, [&] {
        drive();
        state = newest_state(c, peer);
        ok = ok && state != 0 && o.fill(state) && o.run(kControl);
        if (!ok) return true;
        const PcRaceMemory& m = c.m;
        // The reported position plus this frame's lead offset (the height
        // is the ground's when the car shares the own car's lane).
        if (w.f32(20) != m.f32(o.record + 128) + w.f32(3552) || w.f32(28) != m.f32(o.record + 136) + w.f32(3560))
            ++off_lead;
        if (w.u16(46) != m.u16(o.record + 154) || w.u32(40) != m.u32(o.record + 148)) ++uncopied;
        const float lead = w.f32(3548);
        if (!(lead >= low && lead <= high)) ++outside;
        least = std::min(least, lead);
        most = std::max(most, lead);
        if (frames == 0) first_z = w.f32(28);
        last_reported = m.f32(o.record + 136);
        return ++frames >= kFrames;
    }));
    ASSERT_TRUE(ok) << "frame " << frames << ": " << native_race_traffic(context()).traffic.text << " "
                    << o.printed.substr(0, 600);
    const NativeRaceTraffic& t = native_race_traffic(context());
    EXPECT_EQ(t.car_inits, 1u);
    EXPECT_EQ(t.car_controls, kFrames);
    EXPECT_EQ(off_lead, 0u);
    EXPECT_EQ(uncopied, 0u);
    // Its speed is the reported velocity's: 0.02 a frame, as the states'
    // compact floats carry it.
    EXPECT_NEAR(w.f32(452), 0.02f, 0.001f);
    EXPECT_EQ(outside, 0u) << w.f32(3548) << " outside " << low << ".." << high;
    // The states arrive four frames at a time: the lead takes up each jump
    // and each standstill between them.
    EXPECT_LT(least, most);
    // It followed the peer down the lane: the peer drove 6 units in 300
    // frames, its states reaching this copy a few frames late.
    EXPECT_LT(w.f32(28), first_z - 4.0f) << c.dump();
    EXPECT_NEAR(w.f32(20), 2.0f, 0.5f);
    EXPECT_NEAR(w.f32(28), last_reported, 0.5f);
    const std::string status = native_race_traffic_status(context());
    EXPECT_NE(status.find(" latched=0 "), std::string::npos) << status;
    EXPECT_EQ(status.substr(status.size() - 8), "missing:") << status;
    // Sharing the own car's lane and stage, it was grounded every frame.
    EXPECT_NE(status.find(" 43EB60x300 "), std::string::npos) << status;
    // No rewrite to compare with: the comparison lists the set's changes.
    EXPECT_NE(o.printed.find("[netdiff] 4A5C70 frame "), std::string::npos) << o.printed.substr(0, 600);
    EXPECT_EQ(o.stack.depth, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace kind2_copies

TEST(LanChild, Kind2Host) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    netcar_copies::race_side(true, kind2_copies::race_with_opponent, kind2_copies::install_lead_image);
}

TEST(LanChild, Kind2Guest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    netcar_copies::race_side(false, kind2_copies::race_with_opponent, kind2_copies::install_lead_image);
}

TEST(LanFresh, TwoCopiesRaceWithThePeersReportedCarThroughTheNetworkCarSet) {
    VlanDir dir;
    run_two_copies(dir, {"Kind2Host", "10.0.0.2"}, {"Kind2Guest", "10.0.0.3"}, 90000, {"VLR_NET_DIFF=1"});
}

}  // namespace
