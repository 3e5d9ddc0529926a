// A two-copy LAN race with the peer's car as an opponent on each copy: the
// course lane under both cars, the driving data and the image a LAN car's
// start and settling read, the opponent's event slot opened by the vehicle
// creation (0x440380) with the routines the event table gives kind 103, its
// phases run by the car event stations, and the race brought to its start
// on the host and the guest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "race/race_traffic.h"
#include "race_copies_rig.h"
#include "runtime/start_owned_call.h"
#include "support/course_builder.h"
#include "support/synthetic_image.h"
#include "tests/vehicle/driving_pack.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace lan_test::netcar_copies {

inline constexpr u32 kOwnCar = 0x7804B0, kCarBytes = 4336, kOpponentEvent = 9, kOpponentCar = kOwnCar + kCarBytes;
inline constexpr u32 kLanCarKind = 103;

// The routines an event kind runs.
struct Routines {
    u32 init, control, destructor;
};

// The driving data with every car on the pack's well-formed parameter
// column.
inline DrivingDataPack well_formed_pack() {
    DrivingDataPack pack = velora::test_vehicle::default_pack();
    for (std::uint32_t& column : pack.selectors) column = velora::test_support::kWellFormedCarColumn;
    return pack;
}

// The default image with what a LAN car's start and settling read there:
// the parameter column of every car kind (0x5E3050, as the loaded game
// holds the pack's selectors) and model 0's shape, its table entry pointing
// through two words at the shape whose three contact points (nose, rear
// left, rear right) settling a placed car reads. The words lie in the model
// table's unused entries (no car kind above 29 is built).
inline bool install_lan_car_image(std::string* error) {
    velora::test_support::SyntheticImage image;
    for (u32 i = 0; i < 60; ++i) image.put32(0x5E3050 + 4 * i, velora::test_support::kWellFormedCarColumn);
    // The route step's across-road blend factor and speed margin, chosen
    // (the user's executable alone holds them).
    image.putf(0x6280E8, 0.25f);
    image.putf(0x6281C0, 0.125f);
    constexpr u32 kEntry = 0x650500, kHandle = 0x650500 + 68 * 30, kLink = kHandle + 4, kShape = kHandle + 8;
    image.put32(kEntry, kHandle);
    image.put32(kHandle, kLink);
    image.put32(kLink, kShape);
    const float points[3][3] = {{0.0f, 0.0f, 1.5f}, {-0.8f, 0.0f, -1.5f}, {0.8f, 0.0f, -1.5f}};
    for (u32 p = 0; p < 3; ++p)
        for (u32 i = 0; i < 3; ++i) image.putf(kShape + (p == 0 ? 60 : p == 1 ? 92 : 108) + 4 * i, points[p][i]);
    return exe_image_loaded() ? velora::test_support::replace_synthetic_image(image.bytes, error)
                              : velora::test_support::install_synthetic_image(
                                    image.bytes, velora::test_support::synthetic_identity(image.bytes), error);
}

// The standard course lane as the course's load leaves it: admitted with
// identity transforms, which are also the lane matrices the set's road
// queries load.
inline void admit_course_lane(NativeRuntimeContext& x) {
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
    std::memcpy(x.game_mode.course.identity_a, identity.data(), 64);
    std::memcpy(x.game_mode.course.placement, identity.data(), 64);
    const std::uint32_t self = 0x7D2DE0;
    std::memcpy(x.game_mode.course.second_copy + 0x14, &self, 4);
}

// The peer's car on this copy: the event table gives kind 103 `routines`,
// the vehicle creation opens the opponent's slot with that kind and queues
// its car after the own one (whose start, not run here, takes the first
// request).
struct Opponent {
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    DrivingDataPack pack = well_formed_pack();
    std::string printed;

    // `peer`: the peer's race entry, the car's player index.
    Opponent(Routines routines, u32 peer) {
        NativeRuntimeContext& x = context();
        std::string error;
        EXPECT_TRUE(install_lan_car_image(&error)) << error;
        admit_course_lane(x);
        x.game_mode.driving_data = &pack;
        x.race.work.assign(kCarBytes, 0);
        x.race.manager.car_works.assign(23 * kCarBytes, 0);
        x.frontend.event.race_variant = 4;
        x.routine_descriptors[kLanCarKind] = {routines.init, routines.control, 0, 0, routines.destructor};
        x.scene_world.start_words.local_slot = x.race.g_7dd138[0];
        VehicleCreationQueue& queue = native_vehicle_creation_queue(x);
        queue = VehicleCreationQueue{};
        u32 result = 0;
        EXPECT_TRUE(native_start_owned_call(x, 0x440380, nullptr, 0, result)) << "the vehicle creation";
        EXPECT_EQ(queue.request_count, 2);
        queue.next_request = 1;
        x.events.slots[8].argument = kOwnCar;
        x.events.slots[kOpponentEvent].argument = kOpponentCar;
        car().put32(4180, peer);
    }
    const velora::driving::PcEventSlot& slot() const { return context().events.slots[kOpponentEvent]; }
    // One phase of the opponent's slot through the car event stations:
    // claimed and nothing latched.
    bool run(u32 routine) {
        NativeRuntimeContext& x = context();
        x.events.current = kOpponentEvent;
        ::testing::internal::CaptureStderr();
        const bool claimed = native_car_event_invoke(x, routine, PcEnvironmentRunner{}, stack);
        printed += ::testing::internal::GetCapturedStderr();
        return claimed && !native_race_traffic(x).traffic.latched;
    }
    velora::driving::Bytes car() const {
        return velora::driving::Bytes(context().race.manager.car_works.data(), kCarBytes);
    }
};

inline constexpr float kDriveStart = -1.0f, kDriveRate = -0.02f;

// Where this copy's own car is at a step: along the lane's middle, 0.02 a
// step toward -z from z -1.
inline float driven_z(u32 step) { return kDriveStart + kDriveRate * static_cast<float>(step); }

// This copy's own car at a step, as the race code keeps it: its car work's
// position and the race frame's record of the own history ring (x, z,
// their changes since the previous frame; heading 0), whose last four
// records every fourth race state carries to the peer.
inline void drive(Copy& c, u32 step) {
    const float z = driven_z(step);
    c.m.putf(kOwnCar + 20, 0.0f);
    c.m.putf(kOwnCar + 28, z);
    const u32 f = c.m.u32(kRaceFrame);
    const u32 r = 0x7DF350 + 36 * (f & 63);
    c.m.put32(r, f);
    c.m.putf(r + 4, 0.0f);
    c.m.putf(r + 8, z);
    c.m.putf(r + 12, 0.0f);
    c.m.putf(r + 16, step == 0 ? 0.0f : kDriveRate);
    c.m.putf(r + 20, 0.0f);
    c.m.putf(r + 24, 0.0f);
    c.m.put32(r + 28, 0);
    c.m.put32(r + 32, 0);
}

// The "[netdiff]" lines of `printed` that differ anywhere but in the route
// progress word at `progress`, by one or two units in its last place (
// the set rounds each x87 step of the route progress to single precision,
// the one native body of 0x457480 keeps its last steps in double), and how
// many lines differ there only.
struct NetDiffs {
    u32 progress_only = 0;
    std::string others;
};
inline NetDiffs net_diffs(const std::string& printed, u32 progress) {
    NetDiffs out;
    for (std::size_t at = 0; (at = printed.find("[netdiff]", at)) != std::string::npos; ++at) {
        const std::size_t end = printed.find('\n', at);
        const std::string line = printed.substr(at, end == std::string::npos ? std::string::npos : end - at);
        bool ruled = line.rfind("[netdiff] 4A60D0 frame ", 0) == 0;
        u32 bytes = 0;
        for (std::size_t p = line.find(':'); ruled && (p = line.find(' ', p + 1)) != std::string::npos;) {
            u32 address = 0, translated = 0, native = 0;
            if (std::sscanf(line.c_str() + p, " %8x:%2x/%2x", &address, &translated, &native) != 3) continue;
            // A carry out of the low byte shows the next bytes too.
            const u32 apart = std::min((translated - native) & 0xFF, (native - translated) & 0xFF);
            const bool low = apart >= 1 && apart <= 2;
            ruled = bytes++ == 0 ? address == progress && low : (address & ~3u) == progress;
        }
        if (ruled && bytes >= 1)
            ++out.progress_only;
        else
            out.others += line + "\n";
    }
    return out;
}

// The host with the guest joined, a new race begun, armed and started; the
// index of the guest's race entry.
inline u32 host_until_started(Copy& c) {
    EXPECT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    const u32 guest = player_at_index(c, 1);
    c.until(1.0, [] { return false; });
    EXPECT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    EXPECT_TRUE(c.until(5.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    EXPECT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    return c.m.u32(entry_at(0) + 4) == c.m.u16(guest) ? 0 : 1;
}

// The guest accepted, the host's messages taken, the race begun, armed and
// started; the index of the host's race entry.
inline u32 guest_until_started(Copy& c) {
    EXPECT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    EXPECT_TRUE(c.until(10.0, [&] {
        return c.m.u32(c.session + 104 + 4) != 0 && c.m.u32(c.session + 104 + 8) != 0 && c.m.u8(c.session + 132) == 0;
    })) << "no host messages";
    c.m.put32(kLanFlags, 2);
    EXPECT_TRUE(c.until(15.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    c.arm();
    EXPECT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    return c.m.u32(entry_at(0) + 4) == 4 ? 0 : 1;
}

}  // namespace lan_test::netcar_copies
