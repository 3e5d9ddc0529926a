// A four-car LAN race fed scripted network states: clean states move the
// network cars without a fault; hostile ones (an entry count of 0xFFFFFFFF,
// stale and future clocks, empty histories, a slot far outside the records)
// end only in the module's own faults, which its runner latches, and every
// call returns in bounded time with the scratch and matrix stacks where
// they began.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "install/exe_image.h"
#include "race_core/pas_save.h"
#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "support/traffic_race.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "translated/bulk/bulk_set.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::FrameFixture;
using velora::test_support::LanCars;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418;

struct Race : LanCars {
    Race() : LanCars(4) {
        // The placement runs the bulk set's body, which needs an image.
        std::string error;
        if (!velora::platform::exe_image_loaded()) {
            EXPECT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
        }
        memory.put32(kTable, 4);
        for (u32 i = 0; i < 4; ++i) {
            const u32 r = 0x7D8000 + 16 * i, e = kTable + 4 + 108 * i;
            memory.put16(r, static_cast<std::uint16_t>(i + 1));
            memory.put32(r + 8, 3);
            memory.put32(e, r);
            memory.put32(e + 4, i + 1);
        }
    }
    // A newest state of slot k at the clock, moving along z.
    void state(u32 k, u32 clock, float z) {
        const u32 at = 0x7EE240 + 2304 * k + 36 * (3 + 4 * (clock % 16));
        memory.put32(at, clock);
        memory.putf(at + 4, 4.0f + 3.0f * static_cast<float>(k));
        memory.putf(at + 8, z);
        memory.putf(at + 16, 1.0f);
        memory.put32(at + 32, static_cast<u32>(z) << 8);
    }
    // One tick; the faults raised, each checked to be one the runner latches.
    int tick(u32 clock) {
        memory.put32(0x7F1938, clock);
        int faults = 0;
        const auto guarded = [&](u32 x86, const u32* args, std::size_t n) {
            u32 result = 0;
            try {
                velora::platform::traffic_network_call(race, x86, kTable, args, n, result);
            } catch (const PcRaceUnmapped&) {
                ++faults;
            } catch (const TrafficUnported&) {
                ++faults;
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()).rfind("race traffic: ", 0), 0u) << e.what();
                ++faults;
            }
            EXPECT_EQ(stack.depth, 0);
        };
        for (u32 k = 1; k < 4; ++k) {
            const u32 args[1] = {work(k)};
            guarded(0x4A60D0, args, 1);
        }
        const u32 place[1] = {2};
        const u32 shared[3] = {1, work(0) + 4000, 1};
        guarded(0x4F9EA0, nullptr, 0);
        guarded(0x456790, nullptr, 0);
        guarded(0x459C30, nullptr, 0);
        guarded(0x45A2B0, place, 1);
        guarded(0x4568E0, shared, 3);
        return faults;
    }
};

TEST(LanRace, CleanStatesMoveTheCarsWithoutAFault) {
    Race r;
    int faults = 0;
    for (u32 clock = 100; clock < 220; ++clock) {
        for (u32 k = 1; k < 4; ++k) r.state(k, clock, 10.0f * static_cast<float>(k) + 0.25f * (clock - 100));
        faults += r.tick(clock);
    }
    EXPECT_EQ(faults, 0);
    for (u32 k = 1; k < 4; ++k) {
        const float z = r.memory.f32(LanCars::work(k) + 28);
        EXPECT_TRUE(std::isfinite(z)) << k;
        EXPECT_GT(z, 10.0f * static_cast<float>(k) + 20.0f) << k;
    }
}

TEST(LanRace, HostileStatesEndInLatchedFaultsOnly) {
    Race r;
    int faults = 0;
    for (u32 clock = 100; clock < 160; ++clock) {
        const u32 phase = clock % 6;
        for (u32 k = 1; k < 4; ++k) r.state(k, phase == 1 ? clock - 40000 : phase == 2 ? clock + 9 : clock, 1.0f);
        if (phase == 3)
            for (u32 at = 0x7EE240; at < 0x7EE240 + 2304 * 4; at += 36) r.memory.put32(at, 0x7FFF);
        r.memory.put32(kTable, phase == 4 ? 0xFFFFFFFFu : 4u);
        r.memory.put32(0x7DF334 + 4 * (clock % 4), phase == 5 ? 0x7FFFFFFFu : 0u);
        r.memory.put32(LanCars::work(3) + 0x1054, phase == 5 ? 0x00FFFFFFu : 3u);
        faults += r.tick(clock);
    }
    EXPECT_GT(faults, 0);
}

// One LAN car at (7, 0, 10) on a road at angle 0 (N = (0, 0, -1)), its
// newest state taken as it is with a rate of 1 along z: the correction
// toward the predicted position is applied whole when it is short and cut
// to its limit when long, along N at least the predicted speed plus
// K[0x6280EC] and across at least K[0x6281C0]; above the speed ceiling the
// step is scaled to K[0x6280EC] over the old speed.
TEST(LanRace, CorrectionsAreAppliedWholeOrCutToTheirLimit) {
    struct Case {
        const char* name;
        float dx, dz;
        float along, least, across, least_across;  // 0x62813C, 0x6280EC, 0x6280E8, 0x6281C0
        double ceiling;                            // 0x6282A8
        float step_x, step_z;
    };
    const Case cases[] = {
        {"short: whole", 0.5f, 1.5f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.5f, 1.5f},
        {"long along N: the grown limit", 0.0f, 9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, 3.0f},
        {"long along N: the least above the speed", 0.0f, 9.0f, 0.0625f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, 2.0f},
        {"long backward along N", 0.0f, -9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, -3.0f},
        {"long across: the grown limit", 6.0f, 0.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 3.0f, 0.0f},
        {"long across: the least", -6.0f, 0.0f, 0.25f, 1.0f, 0.0625f, 1.0f, 1e9, -1.0f, 0.0f},
        {"over the ceiling: scaled to the least over the old speed", 0.0f, 9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 0.0,
         0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Race r;
        const u32 w = LanCars::work(1);
        r.memory.putf(0x62813C, c.along);
        r.memory.putf(0x6280EC, c.least);
        r.memory.putf(0x6280E8, c.across);
        r.memory.putf(0x6281C0, c.least_across);
        const std::uint64_t ceiling = std::bit_cast<std::uint64_t>(c.ceiling);
        r.memory.put32(0x6282A8, static_cast<u32>(ceiling));
        r.memory.put32(0x6282AC, static_cast<u32>(ceiling >> 32));
        const u32 at = 0x7EE240 + 2304 * 1 + 36 * 3;
        r.memory.put32(at, 99);
        r.memory.putf(at + 4, 7.0f + c.dx);
        r.memory.putf(at + 8, 10.0f + c.dz);
        r.memory.putf(at + 12, 0.0f);
        r.memory.putf(at + 16, 1.0f);
        r.memory.put8(at + 28, 1);  // the rates as they are
        r.memory.put32(0x7F1938, 100);
        u32 result = 0;
        const u32 args[1] = {w};
        ASSERT_TRUE(velora::platform::traffic_network_call(r.race, 0x4A60D0, kTable, args, 1, result)) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 20), 7.0f + c.step_x) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 28), 10.0f + c.step_z) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 32), c.step_x) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 40), c.step_z) << c.name;
        EXPECT_EQ(r.memory.u32(w + 8) & 1u, 0u) << c.name << ": on the road";
    }
}

// The player car's LAN grid: the grid position of its race entry (the
// first when 0x4963B0 answers 0), x mirrored as 0.0 - x on course sets 0
// and 2 only (so 0.0 stays +0.0), then the native road placement.
TEST(LanGrid, GridPositionMirroredOnCourseSets0And2Only) {
    struct Case {
        u32 course_set, use_entry;
        u32 x_bits;
        float y;
    };
    const Case cases[] = {
        {0, 1, FrameFixture::bits_of(-5.0f), 6.0f}, {2, 1, FrameFixture::bits_of(-5.0f), 6.0f},
        {1, 1, FrameFixture::bits_of(5.0f), 6.0f},  {3, 1, FrameFixture::bits_of(5.0f), 6.0f},
        {0x100, 1, FrameFixture::bits_of(5.0f), 6.0f}, {2, 0, 0u, 1.0f},
        {0, 0, 0u, 1.0f},                            {1, 0, 0u, 1.0f},
    };
    for (const Case& c : cases) {
        Race r;
        r.block(0x5C2000, 0x1000);
        r.putv(0x5C2500, 0.0f, 1.0f, 2.0f);           // grid position 0
        r.putv(0x5C2500 + 24, 5.0f, 6.0f, 7.0f);      // grid position 2
        r.memory.put32(kTable + 4 + 92, 2);           // entry 0's grid index
        r.memory.put32(0x78024C, c.course_set);
        r.answer(0x4963B0, c.use_entry);
        const u32 w = LanCars::work(0);
        r.putv(w + 20, 99.0f, 99.0f, 99.0f);
        velora::platform::traffic_network_grid(r.race, w);
        EXPECT_EQ(r.bits(w + 20), c.x_bits) << c.course_set << ' ' << c.use_entry;
        EXPECT_EQ(r.memory.f32(w + 24), c.y) << c.course_set << ' ' << c.use_entry;
        EXPECT_EQ(r.memory.f32(w + 28), c.y + 1.0f) << c.course_set << ' ' << c.use_entry;
        // Placed on the course's lane 0 by the road height: found (carried
        // back out of the area once), the section of the run under z.
        EXPECT_EQ(r.count(0x40A7D0), 1u) << "placed on the road";
        EXPECT_EQ(r.memory.u32(w + 92), 0u) << "lane 0";
        EXPECT_EQ(r.memory.u16(w + 100), c.y + 1.0f > 4.0f ? 12u : 13u) << c.course_set << ' ' << c.use_entry;
    }
}


// A traffic car another machine drives, on the LAN contact course: the
// traffic step's network step gives its slot the remote car control, which
// then carries the car every tick through the bulk set with the course's
// service standing in for the traffic's router. The network placement hook
// 0x45ABC0 runs in the set and reads the car's slot record: unmarked, the
// car is left to its velocity; marked, the network car update places it. A
// call nobody answers throws, so a run without a fault left nothing missing.
struct RemoteTrafficCar : Race {
    static constexpr u32 kSlot = 12, kTrafficCar = 4, kSlotRecord = 0x7DD41C + 2140 * kSlot;
    u32 control = 0;
    std::uint32_t seed = 1;
    RemoteTrafficCar() {
        block(0x800D00, 0x100);
        memory.put8(0x79FB48 + kSlot, 2);
        const u32 w = work(kTrafficCar);
        memory.put32(w, kSlot);
        memory.put8(w + 3528, 2);  // driven by machine 2, not this one (0)
        putv(w + 20, 30.0f, 0.0f, 50.0f);
        putv(w + 32, 0.0f, 0.0f, 6.0f);
        memory.put32(w + 92, 1);  // off the local player's course place: no ground drop
        memory.putf(w + 3516, 0.25f);
        memory.putf(w + 3548, 2.5f);  // a gain that relaxes toward its rest, 0
        // The velocity history's average factor, which the course's block over
        // that page hides from the image: the image's value.
        memory.put32(0x5A91BC, velora::platform::exe_image_u32(0x5A91BC));
        // The correction's image floats on pages the course leaves unmapped.
        block(0x5C1000, 0x1000);
        block(0x5C3000, 0x1000);
        for (const u32 at : {0x5C1C70u, 0x5C3688u, 0x5C368Cu}) memory.put32(at, velora::platform::exe_image_u32(at));
        // Taking part, its slot record naming machine 2 as it was and is, and
        // not marked as placed by the network (bit 0).
        memory.put8(0x7E16FC, 1);
        memory.put32(kSlotRecord, 2u << 3 | 2u << 7);
        answer(0x455C10, 1);   // this machine's number, one up
        answer(0x44FF10, 0);
        answer(0x455670, 1);   // no car restarted
        answer(0x4401D0, 0);
        // The tick's saved values, as the traffic's router answers them (the car in eax).
        answers[0x4755C0] = [this](const velora::platform::PcRaceCall& c) {
            velora::platform::pas_save_4755c0(memory, c.eax);
            return 0u;
        };
        // The vector rows the traffic's router answers, and the car routines of
        // the other parts the remote control asks (their effects are theirs).
        using velora::platform::PcRaceCall;
        const auto st0 = [](const PcRaceCall& c, double v) { velora::platform::pc_answer_st0(c, v); };
        answers[0x40F0E0] = [this, st0](const PcRaceCall& c) { st0(c, t.len_40f0e0(c.args[0]).value); return c.args[0]; };
        answers[0x40EFD0] = [this, st0](const PcRaceCall& c) { st0(c, t.dot_40efd0(c.args[0], c.args[1]).value); return c.args[0]; };
        answers[0x40EF10] = [this](const PcRaceCall& c) { t.add_40ef10(c.args[0], c.args[1]); return c.args[0]; };
        answers[0x40EF70] = [this](const PcRaceCall& c) { t.sub_40ef70(c.args[0], c.args[1]); return c.args[0]; };
        answers[0x40EFA0] = [this](const PcRaceCall& c) { t.sub_40efa0(c.args[0], c.args[1], c.args[2]); return c.args[1]; };
        answers[0x40F050] = [this](const PcRaceCall& c) {
            t.scale_40f050(c.args[0], c.args[1], from_bits(c.args[2]));
            return c.args[1];
        };
        for (const u32 x86 : {0x4A25F0u, 0x470360u, 0x46E4B0u, 0x46E740u, 0x470570u, 0x470760u, 0x4A2650u})
            answer(x86, 0);
        answers[0x440BB0] = [this](const velora::platform::PcRaceCall& c) {
            if (c.args[0] == kSlot) control = c.args[1];
            return 0u;
        };
    }
    // One tick: the traffic step's network step, then the slot's control.
    void tick() {
        t.lan_step(work(0), work(0) + 92, 4);
        if (control != 0x4758C0) return;
        velora::platform::PcRaceCall c;
        c.address = control;
        c.count = 1;
        c.args[0] = work(kTrafficCar);
        velora::platform::bulk_call(memory, race.service, c, &stack, &seed, nullptr);
    }
};

TEST(LanRace, ARemoteTrafficCarIsCarriedForSixHundredTicks) {
    RemoteTrafficCar r;
    // The gain's bounds as the control reads them: the image's lower one, the course's upper one.
    const float low = r.memory.f32(0x5C1C70), high = r.memory.f32(0x628248);
    ASSERT_LT(low, high);
    float lowest = 1e9f, highest = -1e9f;
    const u32 w = r.work(RemoteTrafficCar::kTrafficCar);
    float z = r.memory.f32(w + 28);
    for (u32 tick = 0; tick < 600; ++tick) {
        r.memory.put32(0x7F1938, 100 + tick);
        ASSERT_NO_THROW(r.tick()) << tick;
        ASSERT_EQ(r.control, 0x4758C0u) << "the step gives the slot the remote car control";
        ASSERT_EQ(r.stack.depth, 0);
        const float now = r.memory.f32(w + 28);
        ASSERT_GE(now, z + 6.0f) << tick << ": carried by its velocity, and pushed on along it";
        z = now;
        EXPECT_EQ(r.memory.f32(w + 20), 30.0f);
        EXPECT_EQ(r.memory.f32(w + 40), 6.0f) << "the velocity the network gave it, kept";
        lowest = std::min(lowest, r.memory.f32(w + 3548));
        highest = std::max(highest, r.memory.f32(w + 3548));
    }
    for (u32 j = 0; j < 30; ++j) {
        EXPECT_EQ(r.memory.f32(w + 3748 + 4 * j), 0.0f);
        EXPECT_EQ(r.memory.f32(w + 3748 + 240 + 4 * j), 6.0f) << "the 30-tick history full";
    }
    EXPECT_GE(lowest, low);
    EXPECT_LE(highest, high);
    EXPECT_LT(lowest, 2.5f) << "the gain moved";
    EXPECT_GT(r.memory.f32(w + 3560), 0.0f) << "the correction's push along the velocity";
    EXPECT_EQ(r.count(0x45ABC0), 0u) << "the placement hook runs in the set";
    EXPECT_EQ(r.count(0x45A5D0), 0u) << "an unmarked car is not asked of the network";

    // Marked, the hook hands the car to the network car update (the record's
    // offset from 0x7E16FC in eax), which places it: the control does not
    // carry it on by its velocity, and the road offset follows the placement.
    r.memory.put32(RemoteTrafficCar::kSlotRecord, 1u | 2u << 3 | 2u << 7);
    u32 offset = 0;
    r.answers[0x45A5D0] = [&](const velora::platform::PcRaceCall& c) {
        offset = c.eax;
        EXPECT_EQ(c.args[0], w);
        r.memory.putf(w + 28, 7.0f);
        return 0u;
    };
    r.answer(0x4F6E40, 0);
    r.answer(0x4A4010, 0);
    r.memory.put32(0x7F1938, 700);
    ASSERT_NO_THROW(r.tick());
    EXPECT_EQ(offset, 2140u * (RemoteTrafficCar::kSlot - 8));
    EXPECT_EQ(r.count(0x45A5D0), 1u);
    EXPECT_EQ(r.count(0x4A4010), 1u);
    EXPECT_EQ(r.count(0x4F6E40), r.memory.u8(w + 820) != r.memory.u8(w + 17) ? 1u : 0u);
    EXPECT_EQ(r.memory.f32(w + 28), 7.0f + r.memory.f32(w + 3560))
        << "where the network placed it, not carried: only the correction's push";
}

// The constants the LAN cars share with the traffic, which every traffic run
// over the default image reads too: the courses place them, not the image.
// The LAN contact course holds the remote car control's least speed, start
// gain and gain ceiling, the tracks' angle factor and blends, the tags'
// nearest depth, full alpha and fade; the drive course's cars hold the gear
// table and the traffic race the screen centre. The installation holds the
// contact pair table. Each is shown where its run reads it: the course's
// own page answers over the image's.
TEST(LanCarsCourseConstants, TheCoursesAndTheInstallationPlaceWhatTheLanCarsRead) {
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    const struct {
        const char* what;
        u32 at;
        float v;
    } lan_course[] = {
        {"least speed", 0x5B4398, 3.0f},      {"start gain", 0x5B005C, 1.5f},
        {"gain ceiling", 0x628248, 3.0f},     {"angle factor", 0x6282C0, 10430.378f},
        {"nearest depth", 0x5B43F4, -50.0f},  {"full alpha", 0x62821C, 0.75f},
        {"fade from", 0x6282BC, 0.5f},        {"fade rate and across margin", 0x6281C0, 0.5f},
        {"along blend", 0x62813C, 100.0f},    {"across blend", 0x6280E8, 0.5f},
    };
    const LanCars lan(4);
    for (const auto& c : lan_course) {
        EXPECT_NE(lan.memory.find(c.at, 4), nullptr) << c.what << ": the course's page";
        EXPECT_EQ(lan.memory.f32(c.at), c.v) << c.what;
    }
    EXPECT_LT(std::bit_cast<float>(velora::platform::exe_image_u32(0x5C1C70)), lan.memory.f32(0x628248))
        << "the gain's floor, the image's, below the course's ceiling";

    // Six gears of five floats, as the remote car control reads a gear's
    // engine range.
    const velora::test_support::TrafficRace race;
    for (u32 g = 0; g < 6; ++g) {
        const u32 at = 0x5B3E08 + 20 * g;
        EXPECT_NE(race.memory.find(at, 20), nullptr) << g;
        EXPECT_EQ(race.memory.f32(at), 1.0f) << g;
        EXPECT_EQ(race.memory.f32(at + 16), 2.0f) << g;
        EXPECT_LT(race.memory.f32(at + 4), race.memory.f32(at + 8)) << g;
    }
    EXPECT_EQ(race.memory.f32(0x6281C8), 320.0f) << "the screen centre";

    // The contact pair table, first kind's row by the other kind's column,
    // from the installed image.
    for (u32 first = 0; first < 7; ++first)
        for (u32 other = 0; other < 7; ++other)
            EXPECT_EQ(std::bit_cast<float>(velora::platform::exe_image_u32(0x6AC8F0 + 4 * (other + 7 * first))),
                      0.0625f * static_cast<float>((first + 2 * other) % 9))
                << first << ' ' << other;
}

}  // namespace
