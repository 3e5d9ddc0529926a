// Two copies race over the one-host virtual LAN with the peer's car in each
// copy as event kind 103's opponent of the kind that is filled from the
// peer's reported states (start 0x4A5B90, control 0x4A5C70, destructor
// 0x49A650), its phases run by the traffic module through the network-car
// set with VLR_NET_DIFF (no rewrite: the set's bytes stay). The vehicle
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
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "install/exe_image.h"
#include "race/race_traffic.h"
#include "race_copies_rig.h"
#include "runtime/event_control.h"
#include "support/course_builder.h"
#include "support/synthetic_image.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

namespace kind2_copies {

constexpr u32 kOwnCar = 0x7804B0, kCar = 0x7815A0, kCarBytes = 4336, kSlot = 9, kKind = 103, kFrames = 300;
constexpr u32 kInit = 0x4A5B90, kControl = 0x4A5C70, kDestructor = 0x49A650;
// The racer slot table and the player record table the state copy reads.
constexpr u32 kRacerSlots = 0x7DF110, kPlayerRecords = 0x957A6C, kRecordBytes = 224;
// The own ring the race frame sends from, the peers' history rings.
constexpr u32 kOwnRing = 0x7DF350, kRings = 0x7EE240, kRingBytes = 2304, kStateBytes = 36, kNoState = 0x7FFF;
// Image constants: the LAN start places, the lead's start and limits.
constexpr u32 kLanStartFew = 0x5C2530, kLeadStart = 0x5B005C, kLeadLow = 0x5C1C70, kLeadHigh = 0x628248,
              kLagSpeed = 0x5C3688;

float image_f32(u32 at) {
    float f;
    std::memcpy(&f, exe_image_bytes(at, 4), 4);
    return f;
}
u32 bits(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The default image with the lead's start and upper limit, which it leaves
// 0 (its lower limit, 0x5C1C70, is 2.0), and the speed from which the lead
// takes up the reported jumps below the peer's 0.02 a frame: installed
// before the copy's module maps the image.
void install_lead_image() {
    velora::test_support::SyntheticImage image;
    image.putf(kLeadStart, 2.5f);
    image.putf(kLeadHigh, 4.0f);
    image.putf(kLagSpeed, 0.01f);
    std::string error;
    const bool installed =
        exe_image_loaded() ? velora::test_support::replace_synthetic_image(image.bytes, &error)
                           : velora::test_support::install_synthetic_image(
                                 image.bytes, velora::test_support::synthetic_identity(image.bytes), &error);
    ASSERT_TRUE(installed) << error;
}

// This copy's own car: from (2, 0, -1) at 0.02 a frame toward -z, written
// into the own ring entry of frame f as the race frame sends it (x and z,
// the velocity, the heading in angle units, a float).
void report_own(Copy& c, u32 f, u32 frames_driven) {
    const u32 r = kOwnRing + kStateBytes * (f & 63);
    c.m.put32(r, f);
    c.m.putf(r + 4, 2.0f);
    c.m.putf(r + 8, -1.0f - 0.02f * static_cast<float>(frames_driven));
    c.m.putf(r + 12, 0.0f);
    c.m.putf(r + 16, -0.02f);
    c.m.putf(r + 20, 32768.0f);
    for (u32 o : {24u, 28u, 32u}) c.m.put32(r + o, 0);
}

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

struct Opponent {
    Copy& c;
    u32 peer;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    u32 record = 0;
    std::string printed;

    Opponent(Copy& copy, u32 peer_entry) : c(copy), peer(peer_entry) {
        NativeRuntimeContext& x = context();
        std::string error;
        const velora::test_support::BuiltCourseLane lane =
            velora::test_support::build_course_lane(velora::test_support::flat_and_sloped_lane());
        EXPECT_TRUE(x.game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(), CourseWorldSourceIdentity{},
                                                  &error))
            << error;
        std::array<float, 16> identity{};
        for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
        EXPECT_TRUE(x.game_mode.world.set_transform(0, identity, &error)) << error;
        EXPECT_TRUE(x.game_mode.world.set_transform(1, identity, &error)) << error;
        // The lane matrices the set's road queries load, as the course's
        // load leaves them.
        std::memcpy(x.game_mode.course.identity_a, identity.data(), 64);
        std::memcpy(x.game_mode.course.placement, identity.data(), 64);
        const u32 self = 0x7D2DE0;
        std::memcpy(x.game_mode.course.second_copy + 0x14, &self, 4);
        x.race.work.assign(kCarBytes, 0);
        x.race.manager.car_works.assign(23 * kCarBytes, 0);
        x.frontend.event.race_variant = 4;
        // The image's routine table gives the opponents' kind these routines.
        velora::driving::PcRoutineDescriptor& kind = x.routine_descriptors[kKind];
        kind.init = kInit;
        kind.control = kControl;
        kind.display = kDestructor;
        kind.destructor = kDestructor;
        // The peer's player record, lent at its slot of the record table.
        record = c.s.heap->alloc(kRecordBytes);
        std::memset(c.m.at(record, kRecordBytes, true), 0, kRecordBytes);
        c.m.put32(kPlayerRecords + 4 * peer, record);
        x.race.car_world.car_block_7de418[kRacerSlots - 0x7DE418 + peer] = static_cast<std::uint8_t>(peer);
    }
    // The vehicle creation of a LAN race for its two players: the own car
    // on slot 8, the peer's on slot 9 with kind 103.
    bool create(u32 own_index) {
        NativeRuntimeContext& x = context();
        VehicleCreationQueue& queue = native_vehicle_creation_queue(x);
        const auto open = [](NativeRuntimeContext* cx, std::uint32_t slot, std::uint32_t routine) {
            velora::driving::event_setup_440110(cx->events, slot, routine, cx->event_descriptors,
                                                cx->routine_descriptors);
            return true;
        };
        const auto& block = x.race.car_world.car_block_7de418;
        if (!vehicle_creation_network_440380(queue, 2, own_index, 4, block.data(), block.size(),
                                             VehicleCreationServices{&x, open}))
            return false;
        x.events.slots[8].argument = kOwnCar;
        x.events.slots[kSlot].argument = kCar;
        // The own car's start takes the first request; the opponent's the next.
        queue.next_request = 1;
        return true;
    }
    bool run(u32 phase) {
        NativeRuntimeContext& x = context();
        x.events.current = kSlot;
        ::testing::internal::CaptureStderr();
        const bool claimed = native_race_traffic_car_invoke(x, phase, stack);
        printed += ::testing::internal::GetCapturedStderr();
        return claimed && !native_race_traffic(x).traffic.latched;
    }
    velora::driving::Bytes car() const {
        return velora::driving::Bytes(context().race.manager.car_works.data(), kCarBytes);
    }
    // The rank the start asks for (player index 0), by the traffic's rewrite.
    u32 rank() {
        u32 result = 0;
        EXPECT_TRUE(native_race_network_call(context(), stack, 0x45A2B0, {0}, result, 0, nullptr));
        return result & 0xFF;
    }
    // What the session code keeps for the peer: its newest reported state
    // (position at the road's height 0, velocity, heading), the lead factor
    // and the course placement of that position (by the traffic's own
    // placement, as the game places a reported car).
    bool fill(u32 state) {
        PcRaceMemory& m = c.m;
        m.put32(record + 124, 0);
        m.putf(record + 128, m.f32(state + 4));
        m.putf(record + 132, 0.0f);
        m.putf(record + 136, m.f32(state + 8));
        m.put32(record + 140, m.u32(state + 12));
        m.putf(record + 144, 0.0f);
        m.put32(record + 148, m.u32(state + 16));
        m.put16(record + 154, static_cast<std::uint16_t>(static_cast<std::int32_t>(m.f32(state + 20))));
        m.put32(record + 192, bits(1.0f));
        m.put32(record + 196, bits(1.0f));
        u32 result = 0;
        return native_race_network_call(context(), stack, 0x43F730, {record + 128, record + 208, m.u32(record + 208)},
                                        result, 0, nullptr);
    }
};

// One copy's race with the peer's car as its opponent; `peer` is the
// peer's entry.
void race_with_opponent(Copy& c, u32 peer) {
    ASSERT_NE(std::getenv("VLR_NET_DIFF"), nullptr);
    c.m.put32(0x78026C, 16);
    u32 driven = 0;
    const auto drive = [&] {
        report_own(c, c.m.u32(kRaceFrame), driven++);
        return false;
    };
    Opponent o(c, peer);
    ASSERT_TRUE(o.create(c.m.u8(0x7DD138)));
    const auto& slot = context().events.slots[kSlot];
    ASSERT_EQ(slot.init, kInit);
    ASSERT_EQ(slot.control, kControl);

    // Built and placed by rank.
    const u32 rank = o.rank();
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
    kind2_copies::install_lead_image();
    Copy c(true);
    ASSERT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    const u32 guest = player_at_index(c, 1);
    c.until(1.0, [] { return false; });
    ASSERT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(5.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    kind2_copies::race_with_opponent(c, c.m.u32(entry_at(0) + 4) == c.m.u16(guest) ? 0 : 1);
    // Serving a while longer for the guest's last frames.
    c.until(1.0, [] { return false; });
}

TEST(LanChild, Kind2Guest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    kind2_copies::install_lead_image();
    Copy c(false, true);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    ASSERT_TRUE(c.until(10.0, [&] {
        return c.m.u32(c.session + 104 + 4) != 0 && c.m.u32(c.session + 104 + 8) != 0 && c.m.u8(c.session + 132) == 0;
    })) << "no host messages";
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    kind2_copies::race_with_opponent(c, c.m.u32(entry_at(0) + 4) == 4 ? 0 : 1);
    c.until(1.0, [] { return false; });
}

TEST(LanFresh, TwoCopiesRaceWithThePeersReportedCarThroughTheNetworkCarSet) {
    VlanDir dir;
    run_two_copies(dir, {"Kind2Host", "10.0.0.2"}, {"Kind2Guest", "10.0.0.3"}, 90000, {"VLR_NET_DIFF=1"});
}

}  // namespace
