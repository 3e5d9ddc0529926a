// A two-copy LAN race with the peer's car as an opponent on each copy: the
// course lane under both cars, the driving data and the image the run
// reads, the opponent's event slot opened by the vehicle creation
// (0x440380) with the routines the event table gives kind 103, its phases
// run by the car event stations, the peer's player record where the
// session code keeps it, the own car driven down the lane, and the race
// brought to its start on the host and the guest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "race/race_traffic.h"
#include "race_copies_rig.h"
#include "runtime/start_owned_call.h"
#include "support/netcar_lane_image.h"
#include "support/synthetic_image.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

namespace lan_test::netcar_copies {

inline constexpr u32 kOwnCar = 0x7804B0, kCarBytes = 4336, kOpponentEvent = 9, kOpponentCar = kOwnCar + kCarBytes;
inline constexpr u32 kLanCarKind = 103;

// The routines an event kind runs.
struct Routines {
    u32 init, control, destructor;
    // The display routine the event table gives the kind beside them.
    u32 display = 0;
};

// The default image with the words a copy's run reads: a LAN car's start
// and settling (the parameter column of every car kind, model 0's shape),
// if asked, and chosen values the user's executable alone holds.
struct Image {
    bool lan_car = true;
    std::vector<std::pair<u32, float>> floats;
};
// The route step's across-road blend factor and speed margin.
inline const Image kRouteStepImage{true, {{0x6280E8, 0.25f}, {0x6281C0, 0.125f}}};

inline bool install_image(const Image& words, std::string* error) {
    velora::test_support::SyntheticImage image;
    if (words.lan_car) velora::test_support::netcar_lane::put_lan_car_words(image);
    for (const auto& [at, value] : words.floats) image.putf(at, value);
    return velora::test_support::netcar_lane::install_image(image, error);
}

// What the peer's car on a copy is set up with beside its routines.
struct Setup {
    Routines routines;
    // The driving data loaded.
    bool pack = true;
    // The car's player slot (its word at 4180) given the peer's race entry
    // before the start.
    bool player_slot = true;
    // What the session code keeps for the peer: its player record lent at
    // its slot of the record table, and its racer slot.
    bool player_record = false;
};

inline constexpr u32 kPlayerRecords = 0x957A6C, kRecordBytes = 224, kRacerSlots = 0x7DF110;

// The peer's car on this copy: the event table gives kind 103 its
// routines, the vehicle creation opens the opponent's slot with that kind
// and queues its car after the own one (whose start, not run here, takes
// the first request).
struct Opponent {
    Copy& c;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    DrivingDataPack pack = velora::test_support::netcar_lane::well_formed_pack();
    // The peer's lent player record, or 0.
    u32 record = 0;
    std::string printed;

    // `peer`: the peer's race entry, the car's player index.
    Opponent(Copy& copy, const Setup& setup, u32 peer) : c(copy) {
        NativeRuntimeContext& x = context();
        velora::test_support::netcar_lane::admit_course_lane(x);
        if (setup.pack) x.game_mode.driving_data = &pack;
        x.race.work.assign(kCarBytes, 0);
        x.race.manager.car_works.assign(23 * kCarBytes, 0);
        x.frontend.event.race_variant = 4;
        const Routines& r = setup.routines;
        x.routine_descriptors[kLanCarKind] = {r.init, r.control, r.display, 0, r.destructor};
        if (setup.player_record) {
            record = c.s.heap->alloc(kRecordBytes);
            std::memset(c.m.at(record, kRecordBytes, true), 0, kRecordBytes);
            c.m.put32(kPlayerRecords + 4 * peer, record);
            x.race.car_world.car_block_7de418[kRacerSlots - 0x7DE418 + peer] = static_cast<std::uint8_t>(peer);
        }
        x.scene_world.start_words.local_slot = x.race.g_7dd138[0];
        VehicleCreationQueue& queue = native_vehicle_creation_queue(x);
        queue = VehicleCreationQueue{};
        u32 result = 0;
        EXPECT_TRUE(native_start_owned_call(x, 0x440380, nullptr, 0, result)) << "the vehicle creation";
        EXPECT_EQ(queue.request_count, 2);
        queue.next_request = 1;
        x.events.slots[8].argument = kOwnCar;
        x.events.slots[kOpponentEvent].argument = kOpponentCar;
        if (setup.player_slot) car().put32(4180, peer);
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
    // The lent record filled as the session code keeps it from the peer's
    // reported `state`: the position at the road's height 0, the velocity,
    // the heading, the lead factor and the course placement of that
    // position (by the traffic's own placement, as the game places a
    // reported car).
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
        m.put32(record + 192, std::bit_cast<u32>(1.0f));
        m.put32(record + 196, std::bit_cast<u32>(1.0f));
        u32 result = 0;
        return native_race_network_call(context(), stack, 0x43F730, {record + 128, record + 208, m.u32(record + 208)},
                                        result, 0, nullptr);
    }
};

inline constexpr float kDriveStart = -1.0f, kDriveRate = -0.02f;

// Where this copy's own car is at a step: 0.02 a step toward -z from z -1.
inline float driven_z(u32 step) { return kDriveStart + kDriveRate * static_cast<float>(step); }

// The line the own car drives down the lane: its x (the lane's middle or
// beside it) and its heading in angle units.
struct Path {
    float x = 0.0f;
    float heading = 0.0f;
};

// This copy's own car at a step, as the race code keeps it: its car work's
// position and the race frame's record of the own history ring (x, z,
// their changes since the previous frame, the heading), whose last four
// records every fourth race state carries to the peer.
inline void drive(Copy& c, u32 step, const Path& path = {}) {
    const float z = driven_z(step);
    c.m.putf(kOwnCar + 20, path.x);
    c.m.putf(kOwnCar + 28, z);
    const u32 f = c.m.u32(kRaceFrame);
    const u32 r = 0x7DF350 + 36 * (f & 63);
    c.m.put32(r, f);
    c.m.putf(r + 4, path.x);
    c.m.putf(r + 8, z);
    c.m.putf(r + 12, 0.0f);
    c.m.putf(r + 16, step == 0 ? 0.0f : kDriveRate);
    c.m.putf(r + 20, path.heading);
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

// One copy's side of the race with the peer's car: `before`, if given,
// run ahead of the copy (an image its module maps), the copy brought to its
// start as the host or the guest, `race` run with the peer's race entry,
// then a while longer served for the peer's last steps.
inline void race_side(bool hosting, void (*race)(Copy&, u32), void (*before)() = nullptr) {
    if (before != nullptr) {
        before();
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    Copy c(hosting, !hosting);
    const u32 peer = hosting ? host_until_started(c) : guest_until_started(c);
    ASSERT_FALSE(::testing::Test::HasFailure());
    race(c, peer);
    c.until(1.0, [] { return false; });
}

}  // namespace lan_test::netcar_copies
