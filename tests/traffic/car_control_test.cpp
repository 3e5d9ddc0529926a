// A traffic car's event callbacks on the traffic course: the three set-ups,
// the control tick (turns, a switched-off car, the engine figure, the racer
// speed by place, the body matrix a LAN race leaves alone), and the AI step
// (waits, the side step ending a LAN race's step, the player's lane byte)
// with the rival's trim countdown.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_drive.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::test_support::DriveCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff control_diff(const DriveCourse& c, u32 skip = 0, u32 skip_bytes = 0) {
    using namespace velora::platform::traffic_module;
    const GuestRanges r = GuestRanges::writable(c.memory);
    return GuestDiff(c.memory, velora::test_support::without(velora::test_support::without(r, kScratchFloor,
                                                                                        kScratchTop - kScratchFloor),
                                                              skip, skip_bytes));
}
// The same but for one car's work, which the row reads field by field.
GuestDiff outside_work(const DriveCourse& c, u32 car) { return control_diff(c, car, DriveCourse::kWork); }
// What a tick keeps of the past (the position, speed, angles, road probe,
// two triples and a word) lands on 0xA5, so that each copy shows.
void mark_past(DriveCourse& c, u32 car) {
    for (u32 o = 360; o < 408; ++o) c.memory.put8(car + o, 0xA5);
    for (u32 o = 4144; o < 4176; ++o) c.memory.put8(car + o, 0xA5);
    c.memory.put16(car + 3118, 0xA5A5);
}
// The copies a tick makes of the past, from the car's fields as they stand.
GuestWrites& kept_past(GuestWrites& w, const DriveCourse& c, u32 car) {
    const auto& m = c.memory;
    for (u32 k = 0; k < 3; ++k) w.u32(car + 364 + 4 * k, m.u32(car + 20 + 4 * k));
    w.u32(car + 376, m.u32(car + 452));
    for (u32 k = 0; k < 3; ++k) w.u16(car + 380 + 2 * k, m.u16(car + 44 + 2 * k));
    for (u32 k = 0; k < 4; ++k) w.u32(car + 388 + 4 * k, m.u32(car + 92 + 4 * k));
    for (u32 k = 0; k < 3; ++k) w.u32(car + 4160 + 4 * k, m.u32(car + 728 + 4 * k)).u32(car + 4148 + 4 * k, m.u32(car + 740 + 4 * k));
    return w.u16(car + 3118, m.u16(car + 3116));
}

constexpr u32 kModels = 0x650500, kModelData = 0x650900, kFlagsA = 4, kFlagsB = 8, kFlagsC = 12, kFlagsE = 3164;
constexpr u32 kTick = 0x802E08, kVariant = 0x780258, kRaceState = 0x78026C, kCount = 0x680AD4;

struct CarControl : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0), p = DriveCourse::kPlayer;
    std::vector<u32> scenes;

    CarControl() {
        c.block(0x650000, 0x1000);
        c.block(0x680000, 0x1000);
        c.memory.put32(kModels, kModels + 0x300);
        c.memory.put32(kModels + 0x300, kModelData);
        c.memory.put32(kModels + 4, 1);        // engine factor
        c.memory.putf(kModels + 8, 2.0f);      // wheel-spin divisor
        c.memory.putf(0x5B3E08, 1.0f);         // engine divisor of state 0
        c.memory.putf(0x5A460C, 100.0f);
        for (u32 x86 : {0x4A4010u, 0x4A25F0u, 0x470360u, 0x470570u, 0x470760u, 0x4A2400u, 0x4A2650u, 0x4A2910u,
                        0x4A2130u, 0x4A2EE0u, 0x4A45F0u, 0x4B00D0u, 0x456D60u})
            c.answer(x86, 0);
        c.answer(0x47BC00, 1);
        c.answer(0x450680, 0);  // the cars here have odd slots: no inside test
        c.answers[0x440BD0] = [this](const velora::platform::PcRaceCall& k) {
            scenes.push_back(k.args[1]);
            return 0u;
        };
        c.answer(0x4EFB90, DriveCourse::kSection);
        c.answer(0x4F0030, DriveCourse::kSpeed);
        // A car that keeps to another stage: its AI step ends at once.
        c.memory.put32(car + kFlagsA, 0x60);
        c.memory.put32(car + 104, c.piece + 1);
    }
    void tick() { velora::platform::traffic_car_control_47e780(c.race, car); }
    void ai(u32 w) { c.t.ai_47e6c0(w); }
};

TEST_F(CarControl, TheThreeSetUpsWriteTheirFieldsAndSceneMasks) {
    struct Row {
        u32 callback, flags_a, flags_e, timer_a, mask;
        bool rate_reset, identity;
    } rows[] = {
        {0x4AD280, 0xA0, 0xFFFFFFFFu & ~(3u << 22), 60, 64, true, false},
        {0x4704A0, 0x80, 0xFFFFFFFFu & ~(3u << 22) & ~0x18001u, 60, 64, true, true},
        {0x4AD310, 0xE0, 0xFFFFFFFFu & ~(3u << 22), 60, 256, false, false},
    };
    c.memory.putf(0x6280C4, -7.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.callback);
        scenes.clear();
        for (u32 i = 4; i < 4336; i += 4) c.memory.put32(car + i, 0xFFFFFFFFu);
        c.memory.put8(car + 17, 0);
        c.putv(car + 20, 1.0f, 2.0f, 3.0f);
        const GuestDiff outside = outside_work(c, car);
        velora::platform::traffic_car_init(c.race, r.callback, car);
        EXPECT_TRUE(outside.wrote(GuestWrites())) << "a set-up writes only its car's work";
        EXPECT_EQ(c.memory.u32(car + kFlagsA), r.flags_a);
        EXPECT_EQ(c.memory.u32(car + kFlagsE), r.flags_e | (r.callback == 0x4AD310 ? 0x2000u : 0u));
        EXPECT_EQ(c.memory.i16(car + 2914), static_cast<std::int16_t>(r.timer_a));
        EXPECT_EQ(c.memory.i16(car + 2916), 0);
        EXPECT_EQ(c.memory.f32(car + 3368), 1.0f);
        EXPECT_EQ(c.memory.f32(car + 3376), 3.0f);
        EXPECT_EQ(c.memory.u32(car + 3364), r.callback == 0x4704A0 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(c.memory.u32(car + 4320), r.rate_reset ? 0xC0E00000u : 0xFFFFFFFFu);  // -7.0
        EXPECT_EQ(c.memory.u32(car + 4308), r.rate_reset ? 0u : 0xFFFFFFFFu);
        EXPECT_EQ(c.memory.u8(car + 2924), r.identity ? 0 : 0xFF);
        EXPECT_EQ(c.memory.u8(car + 2925), r.identity ? 0 : 0xFF);
        EXPECT_EQ(c.memory.u32(car + 3216), r.identity ? 0x3F800000u : 0xFFFFFFFFu);
        EXPECT_EQ(c.memory.u32(car + 3280 + 20), r.identity ? 0x3F800000u : 0xFFFFFFFFu);
        EXPECT_EQ(c.memory.u32(car + 3280 + 4), r.identity ? 0u : 0xFFFFFFFFu);
        EXPECT_EQ(scenes, std::vector<u32>{r.mask});
    }
    // Network play starts the first timer at 0.
    c.memory.put32(kVariant, 4);
    velora::platform::traffic_car_init(c.race, 0x4704A0, car);
    EXPECT_EQ(c.memory.i16(car + 2914), 0);
    velora::platform::traffic_car_init_4ad280(c.race, car);
    EXPECT_EQ(c.memory.i16(car + 2914), 0);
    velora::platform::traffic_car_init(c.race, 0x4AD310, car);
    EXPECT_EQ(c.memory.i16(car + 2914), 60);
    try {
        velora::platform::traffic_car_init(c.race, 0x4AD2A0, car);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "race traffic: car init callback outside 4AD280 / 4704A0 / 4AD310");
    }
}

TEST_F(CarControl, SlotsFourApartShareTheirTurnAndAnOffCarOnlyMovesItsTurnBits) {
    const u32 slots[] = {8, 9, 12};
    std::vector<std::vector<std::uint8_t>> before;
    for (u32 i = 0; i < 3; ++i) {
        const u32 w = DriveCourse::car(i);
        c.memory.put32(w, slots[i]);
        c.memory.put32(w + kFlagsB, 1);
        c.memory.put32(w + kFlagsC, 1u << 18);
    }
    for (u32 tick = 0; tick < 4; ++tick) {
        c.memory.put32(kTick, tick);
        for (u32 i = 0; i < 3; ++i) {
            const u32 w = DriveCourse::car(i);
            std::vector<std::uint8_t> was(4336);
            for (u32 k = 0; k < 4336; ++k) was[k] = c.memory.u8(w + k);
            velora::platform::traffic_car_control_47e780(c.race, w);
            const bool turn = ((slots[i] ^ tick) & 3u) == 0;
            EXPECT_EQ((c.memory.u32(w + kFlagsC) >> 26) & 1u, turn ? 0u : 1u) << tick << " " << slots[i];
            for (u32 k = 0; k < 4336; ++k)
                if (k < 12 || k >= 16) { ASSERT_EQ(c.memory.u8(w + k), was[k]) << k; }
        }
    }
    // Slots 8 and 12 on tick 0, slot 9 on tick 1; bit 18 went on the turn.
    EXPECT_EQ(c.memory.u32(DriveCourse::car(0) + kFlagsC) & (1u << 18), 0u);
    EXPECT_EQ(c.memory.u32(DriveCourse::car(2) + kFlagsC) & (1u << 18), 0u);
    EXPECT_TRUE(c.calls.empty());
}

TEST_F(CarControl, EngineFigureClampsAsUnsigned) {
    struct Row {
        u32 q;
        float divisor;
        u32 engine;
    } rows[] = {{0, 1.0f, 1500},        {1499, 1.0f, 1500},  {1500, 1.0f, 1500},     {10000, 1.0f, 10000},
                {10001, 1.0f, 10000},   {5, -1.0f, 10000},   {0xFFFFFFFFu, 1.0f, 1500} /* out of range: 0 */,
                {3000, 0.0f, 1500}};
    for (const Row& r : rows) {
        c.memory.put32(car + 500, r.q);
        c.memory.putf(0x5B3E08, r.divisor);
        tick();
        EXPECT_EQ(c.memory.u32(car + 72), r.engine) << r.q << " " << r.divisor;
    }
}

TEST_F(CarControl, ATickKeepsThePastAndStepsSpinTimersAndSpeedWord) {
    c.memory.putf(car + 452, 3.0f);
    c.memory.put16(car + 64, 65530);
    c.memory.put16(car + 2914, 2);
    c.memory.put16(car + 2916, 0);
    c.memory.put8(car + 3362, 1);
    c.memory.put8(car + 3363, 0x80);
    c.memory.putf(car + 3216, 7.0f);
    // What the tick keeps of the past lands on 0xA5 and comes from fields of
    // their own values; the body matrix, bit 15 of flags C and bits 4-5 of
    // flags E hold what the tick replaces.
    mark_past(c, car);
    for (u32 k = 0; k < 6; ++k) c.memory.put32(car + 728 + 4 * k, 0x11110000u + k);
    c.memory.put16(car + 3116, 0x1234);
    for (u32 i = 0; i < 16; ++i) c.memory.putf(car + 112 + 4 * i, 5.0f);
    c.memory.put32(car + kFlagsC, 1u << 15);
    c.memory.put32(car + kFlagsE, 0x30);
    const GuestDiff diff = control_diff(c);
    tick();
    GuestWrites w;
    w.u32(car + kFlagsC, 1u << 26);  // not its turn (slot 9 on tick 0); bit 15 cleared
    w.f32(car + 364, c.memory.f32(car + 20)).f32(car + 368, c.memory.f32(car + 24)).f32(car + 372, c.memory.f32(car + 28));
    w.f32(car + 376, 3.0f);
    for (u32 k = 0; k < 3; ++k) w.u16(car + 380 + 2 * k, c.memory.u16(car + 44 + 2 * k));
    for (u32 k = 0; k < 4; ++k) w.u32(car + 388 + 4 * k, c.memory.u32(car + 92 + 4 * k));
    for (u32 k = 0; k < 3; ++k) w.u32(car + 4160 + 4 * k, 0x11110000u + k).u32(car + 4148 + 4 * k, 0x11110003u + k);
    w.u16(car + 3118, 0x1234).u32(car + kFlagsE, 0);  // bits 4-5 cleared
    w.u32(car + 72, 1500);  // the engine figure of speed word 0, held at 1500
    w.u32(car + 52, 128);   // a racer without bit 12
    w.u8(car + 3362, 0);    // a negative byte (+3363) stays
    // 3 / 2 x 10430.378 = 15645.567: the wheel wraps as a 16-bit word.
    w.u16(car + 64, static_cast<std::uint16_t>(65530 + 15645)).u16(car + 68, 15645);
    w.u32(car + 500, 300);
    w.u8(car + 640, 1);  // the displayed steering of a car 4 from the left: 4 / 4
    for (u32 i = 0; i < 16; ++i) w.f32(car + 112 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);  // angles 0
    w.u16(car + 2914, 1);  // +2916 at 0 stays
    // No rear section: no shadow step (+3280 kept).
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(c.count(0x4A45F0), 0u);
    // An infinite spin leaves both wheels; a shadow word runs the shadow.
    c.memory.putf(kModels + 8, 0.0f);
    c.memory.put32(kModelData + 4, kModelData + 0x40);
    c.memory.put32(car + kFlagsA, 0x61);
    tick();
    EXPECT_EQ(c.memory.u16(car + 68), 15645);
    EXPECT_EQ(c.memory.u8(car + 3362), 0) << "a spent timer stays at 0";
    EXPECT_EQ(c.memory.f32(car + 3280), 7.0f);
    EXPECT_EQ(c.count(0x4A45F0), 1u);
    // The order of the bookkeeping calls after the body.
    std::vector<u32> order;
    for (const auto& k : c.calls)
        if (k.address >= 0x4A2000 && k.address < 0x4A3000 && k.address != 0x4A25F0) order.push_back(k.address);
    EXPECT_EQ(order, (std::vector<u32>{0x4A2400, 0x4A2650, 0x4A2910, 0x4A2130, 0x4A2EE0,
                                       0x4A2400, 0x4A2650, 0x4A2910, 0x4A2130, 0x4A2EE0}));
}

TEST_F(CarControl, OffTheCourseTypeOrUnmovedSwitchesTheCarOff) {
    c.far_stage = 0;
    mark_past(c, car);
    c.memory.put32(car + kFlagsB, 0xA5A5A5A4u);
    c.memory.put32(car + kFlagsE, 0xA5A5A584u);  // bits 4-5 clear already
    {
        const GuestDiff diff = control_diff(c);
        tick();
        GuestWrites w;
        kept_past(w, c, car).u32(car + kFlagsC, 1u << 26).u32(car + kFlagsB, 0xA5A5A5A5u).u32(car + kFlagsE, 0xA5A5A595u);
        EXPECT_TRUE(diff.wrote(w)) << "the past kept, then switched off";
    }
    EXPECT_EQ(c.count(0x4A4010), 0u);
    c.far_stage = 1;
    c.memory.put32(car + kFlagsB, 0);
    c.memory.put32(car + kFlagsE, 0);
    // No lane point ahead (lane 7 of the main road): the car stays put.
    c.memory.put32(car + kFlagsA, 0);
    c.memory.put32(car + 104, c.piece);
    c.memory.put8(car + 102, 7);
    c.memory.putf(car + 4320, -1.0f);  // no decision to repeat yet
    c.memory.put32(car + 72, 77);
    tick();
    EXPECT_EQ(c.memory.u32(car + kFlagsB) & 1u, 0u);
    EXPECT_EQ(c.memory.u32(car + kFlagsE) & 0x11u, 0x11u);
    EXPECT_EQ(c.memory.u32(car + 72), 77u);
}

TEST_F(CarControl, RacersTakeTheSpeedByPlace) {
    c.answer(0x4B00D0, 1);
    std::vector<u32> args;
    c.answers[0x4B01A0] = [&](const velora::platform::PcRaceCall& k) {
        args = {k.args[0], k.args[1]};
        float f = 9.5f;
        u32 bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    };
    c.memory.put32(kCount, 3);
    c.memory.putf(car + 452, 2.0f);
    c.memory.put8(car + 3126, 4);
    c.memory.put32(car, 10);  // a racer: slot below 3 + 8
    tick();
    EXPECT_EQ(c.memory.f32(car + 452), 9.5f);
    EXPECT_EQ(args, (std::vector<u32>{0x40000000u, 4u}));
    c.memory.put32(car, 11);  // traffic
    c.memory.putf(car + 452, 2.0f);
    tick();
    EXPECT_EQ(c.memory.f32(car + 452), 2.0f);
}

TEST_F(CarControl, ALanRaceKeepsTheMatrixOfACarWithoutBit0) {
    c.memory.put32(kVariant, 4);
    c.memory.put32(kRaceState, 16);
    c.memory.put16(car + 46, 16384);  // a quarter turn about y
    for (u32 i = 0; i < 16; ++i) c.memory.putf(car + 112 + 4 * i, 5.0f);
    tick();
    EXPECT_EQ(c.memory.f32(car + 112), 5.0f);
    c.memory.put32(car + kFlagsA, 0x61);
    tick();
    EXPECT_NEAR(c.memory.f32(car + 112), 0.0f, 1e-4);
    EXPECT_NEAR(std::abs(c.memory.f32(car + 112 + 8)), 1.0f, 1e-4);
    EXPECT_EQ(c.memory.f32(car + 112 + 20), 1.0f);
    EXPECT_EQ(c.memory.f32(car + 112 + 60), 1.0f);
    EXPECT_EQ(c.stack.depth, 0);
}

TEST_F(CarControl, TheNetworkRecordAndContactsOfARace) {
    c.block(0x7DD000, 0x10000);
    c.memory.put32(kRaceState, 16);
    c.memory.put32(kVariant, 3);
    c.answer(0x456D60, 2);
    const u32 n = 0x7DD418 + 10 * 2140;
    c.memory.put32(car, 10);
    c.memory.put16(n + 14, 0x1234);
    c.memory.put32(n, 0xABCD);
    c.memory.put32(n + 4, (9u << 3) | 4u);
    c.memory.put32(car + kFlagsE, 0);
    tick();
    EXPECT_EQ(c.memory.u16(car + 3536), 0x1234);
    EXPECT_EQ(c.memory.u32(car + 3532), 0xABCDu);
    EXPECT_EQ(c.memory.u8(car + 3528), 9);
    EXPECT_EQ(c.memory.u32(car + kFlagsE) & 1u, 1u);
    EXPECT_EQ(c.memory.u32(car + 2904), 18u);
    // Bit 0 of the record's flags is the car's own, inverted; the lone
    // race-manager bit 0 reads no record.
    c.memory.put32(n + 4, 1);
    c.memory.put32(car + 2904, 0);
    tick();
    EXPECT_EQ(c.memory.u32(car + kFlagsE) & 1u, 0u);
    EXPECT_EQ(c.memory.u8(car + 3528), 0);
    c.answer(0x456D60, 1);
    c.memory.put32(n + 4, 4);
    tick();
    EXPECT_EQ(c.memory.u32(car + 2904), 0u);
}

TEST_F(CarControl, RacersAimedAtThisCarHitIt) {
    c.memory.put32(kRaceState, 16);
    c.memory.put32(kCount, 3);
    const u32 other = DriveCourse::car(1);
    c.memory.put32(car, 10);
    c.memory.put32(other + kFlagsA, 1);
    c.memory.put32(other + 3496, 10);
    c.memory.put32(other + 3500, 0);
    for (u32 x86 : {0x424940u, 0x4A6EA0u, 0x44FE40u, 0x4A2270u}) c.answer(x86, 0);
    // Outside modes 3 and 4 nobody hits; in mode 3 the racer at index 2
    // does while its slot runs.
    c.memory.put8(car + 2925, 0);
    c.memory.put32(kVariant, 0);
    tick();
    EXPECT_EQ(c.memory.u8(car + 2925), 0);
    c.memory.put32(kVariant, 3);
    tick();
    EXPECT_EQ(c.memory.u8(car + 2925), 1);
    c.memory.put8(0x79FB50 + 2, 0);
    tick();
    EXPECT_EQ(c.memory.u8(car + 2925), 1);
}

struct Body : CarControl {
    static constexpr u32 kAnchor = kModelData + 0x40;
    std::array<float, 3> eye{};
    Body() {
        const struct {
            u32 at;
            float v;
        } k[] = {{0x6280C8, 3.14159265f}, {0x5A29D8, -3.14159265f}, {0x6282B8, 1.0f}, {0x5B439C, -1.0f},
                 {0x5B43A0, 1.0f},        {0x5B438C, -0.25f},       {0x5B4390, 0.25f}, {0x628244, 0.1f},
                 {0x5B4384, -0.1f},       {0x5B4388, 0.1f},         {0x5B4380, 1.0f}};
        for (const auto& x : k) c.memory.putf(x.at, x.v);
        c.memory.put32(kModelData + 4, kAnchor);
        c.putv(kAnchor + 4, 0.5f, 1.0f, -2.0f);
        c.putv(car + 20, 0.0f, 0.0f, 0.0f);
        c.answers[0x483E90] = [this](const velora::platform::PcRaceCall& k) {
            c.putv(k.args[0], eye[0], eye[1], eye[2]);
            return 0u;
        };
    }
    float hitch_distance() {
        const float dx = c.memory.f32(car + 3184) - c.memory.f32(car + 20);
        const float dy = c.memory.f32(car + 3188) - c.memory.f32(car + 24);
        const float dz = c.memory.f32(car + 3192) - c.memory.f32(car + 28);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

TEST_F(Body, TheHitchTrailsAt12AndThePreviousRearMatrixIsKept) {
    c.putv(car + 3184, 0.0f, 0.0f, -20.0f);
    for (u32 i = 0; i < 16; ++i) c.memory.putf(car + 3216 + 4 * i, static_cast<float>(i));
    // The step's fields run from the hitch point (+3184) through its angles
    // (+3196), the rear matrix (+3216) and its kept copy (+3280): nothing
    // outside them changes.
    const GuestDiff outside = control_diff(c, car + 3184, 3344 - 3184);
    c.t.shadow_470360(car);
    EXPECT_TRUE(outside.wrote(GuestWrites()));
    EXPECT_NEAR(hitch_distance(), 12.0f, 1e-4f);
    EXPECT_NEAR(c.memory.f32(car + 3192), -12.0f, 1e-4f);
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(c.memory.f32(car + 3280 + 4 * i), static_cast<float>(i));
    // The rear matrix sits on the anchor, turned half round toward the hitch.
    EXPECT_EQ(c.memory.f32(car + 3216 + 48), 0.5f);
    EXPECT_EQ(c.memory.f32(car + 3216 + 52), 1.0f);
    EXPECT_EQ(c.memory.f32(car + 3216 + 56), -2.0f);
    EXPECT_NEAR(c.memory.f32(car + 3216), -1.0f, 1e-5f);
    // The car drives off to the side: the hitch is dragged, still 12 away.
    c.putv(car + 20, 5.0f, 0.0f, 3.0f);
    c.memory.put16(car + 46, 12000);
    for (int i = 0; i < 3; ++i) {
        c.t.shadow_470360(car);
        EXPECT_NEAR(hitch_distance(), 12.0f, 1e-3f) << i;
    }
    EXPECT_EQ(c.stack.depth, 0);
    EXPECT_EQ(c.t.scratch, 0x7FFC4000u);
}

TEST_F(Body, TheEyeInsideABoxFaceIncludedSwitchesTheScene) {
    c.answer(0x450680, 1);  // the odd slot's frame
    c.memory.put32(car + 800, 0);
    c.memory.put8(car + 821, 1);
    const u32 part = car + 824;
    c.putv(part, 1.0f, 2.0f, 3.0f);
    c.putv(part + 12, -1.0f, 0.0f, -3.0f);
    struct Row {
        float x, y, z, ext;
        bool inside;
    } rows[] = {{1.0f, 1.0f, 0.0f, 0.0f, true},   {1.5f, 1.0f, 0.0f, 0.0f, false}, {0.0f, 2.0f, -3.0f, 0.0f, true},
                {0.0f, 1.0f, 4.5f, 0.0f, false},  {0.0f, 1.0f, 4.5f, 2.0f, true},  {0.0f, 1.0f, -2.0f, 2.0f, false},
                {0.0f, 1.0f, 0.0f, 0.25f, true},
                // Each lower face and the far z face count too.
                {-1.0f, 1.0f, 0.0f, 0.0f, true},  {-1.5f, 1.0f, 0.0f, 0.0f, false}, {0.0f, 0.0f, 0.0f, 0.0f, true},
                {0.0f, -0.5f, 0.0f, 0.0f, false}, {0.0f, 1.0f, 3.0f, 0.0f, true}};
    for (const Row& r : rows) {
        scenes.clear();
        eye = {r.x, r.y, r.z};
        c.memory.putf(car + 3364, r.ext);
        c.memory.put32(car + kFlagsA, r.inside ? 0 : 4);
        const GuestDiff diff = control_diff(c);
        c.t.inside_470570(car);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(car + kFlagsA, r.inside ? 4 : 0))) << r.x << " " << r.z << " " << r.ext;
        EXPECT_EQ(scenes, r.inside ? (std::vector<u32>{64, 256}) : std::vector<u32>{64});
    }
    // The box follows the car: moved and turned a quarter, the eye beside it
    // is in front of it.
    c.putv(car + 20, 10.0f, 0.0f, 0.0f);
    c.memory.put16(car + 46, 16384);
    c.memory.putf(car + 3364, 0.0f);
    eye = {12.5f, 1.0f, 0.0f};
    scenes.clear();
    c.t.inside_470570(car);
    EXPECT_EQ(scenes, (std::vector<u32>{64, 256}));
    EXPECT_EQ(c.stack.depth, 0);
}

TEST_F(Body, NoPartsOrTheOtherFrameOrModelWord3) {
    c.memory.put32(car + 800, 0);
    c.memory.put8(car + 821, 0);
    c.memory.put32(car + kFlagsA, 4);
    c.answer(0x450680, 3);
    {
        const GuestDiff diff = control_diff(c);
        c.t.inside_470570(car);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(car + kFlagsA, 0)));
    }
    EXPECT_EQ(scenes, std::vector<u32>{64});
    scenes.clear();
    c.memory.put32(car + kFlagsA, 4);
    c.answer(0x450680, 2);
    {
        const GuestDiff diff = control_diff(c);
        c.t.inside_470570(car);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "the other frame";
    }
    c.memory.put32(car + 800, 3);
    c.answer(0x450680, 1);
    const GuestDiff diff = control_diff(c);
    c.t.inside_470570(car);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "model word 3";
    EXPECT_TRUE(scenes.empty());
}

TEST_F(Body, LeanAcrossTheWrapAndItsStepLimit) {
    const float u = 9.58738e-5f;
    c.memory.put32(car + 804, 0);
    // From just below a half turn to just above minus a half turn: a small
    // turn to the left, not nearly a whole one.
    c.memory.put16(car + 382, 32700);
    c.memory.put16(car + 46, static_cast<std::uint16_t>(-32700));
    c.memory.put16(car + 50, 0);
    for (u32 o = 510; o < 520; ++o) c.memory.put8(car + o, 0xA5);  // the displayed lean and its neighbours
    const GuestDiff diff = control_diff(c);
    c.t.body_470760(car);
    const float r = static_cast<float>(-32700) * u - 32700.0f * u + 6.283185f;
    EXPECT_GT(r, 0.0f);
    // The lean, and the displayed lean from it.
    const auto lean = static_cast<std::int16_t>(r * 0.5f * 10430.378f);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u16(car + 50, static_cast<std::uint16_t>(lean))
                               .u16(car + 514, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                                   static_cast<float>(lean) * u * 10430.378f)))));
    // A hard turn: the lean climbs by at most 0.1 a tick.
    c.memory.put16(car + 382, 0);
    c.memory.put16(car + 46, 20000);
    c.memory.put16(car + 50, 0);
    std::vector<int> leans;
    for (int i = 0; i < 4; ++i) {
        c.t.body_470760(car);
        leans.push_back(c.memory.i16(car + 50));
    }
    EXPECT_EQ(leans[0], 1043);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(leans[i] - leans[i - 1], 1043, 1) << i;
    EXPECT_EQ(c.memory.i16(car + 514), static_cast<std::int16_t>(static_cast<float>(leans[3]) * u * 10430.378f));
    // States 5 and 6 hold to their own limits.
    c.memory.put32(car + 804, 6);
    c.memory.put16(car + 50, 0);
    c.memory.putf(0x5B4388, 1.0f);
    c.t.body_470760(car);
    EXPECT_EQ(c.memory.i16(car + 50), static_cast<std::int16_t>(0.25f * 0.5f * 10430.378f));
    // Lean words out of the 32-bit range become 0.
    c.memory.putf(0x6282C0, 1e30f);
    c.memory.put16(car + 50, 7);
    c.t.body_470760(car);
    EXPECT_EQ(c.memory.i16(car + 50), 0);
    EXPECT_EQ(c.memory.i16(car + 514), 0);
}

struct Move : CarControl {
    u32 ground_flags = 0, ground_type = 0, ground_index = 5;
    float ground_y = 0.0f;
    Move() {
        c.memory.put32(car + kFlagsA, 0);
        c.memory.put32(car + 104, c.piece);
        c.memory.put32(p + 104, c.piece);
        c.memory.putf(0x628218, 1.0f);
        c.memory.putf(0x5B4414, -0.5f);
        c.memory.putf(0x5B4418, 0.5f);
        c.memory.putf(0x62821C, 1.0f);
        c.memory.putf(0x6280C8, 3.14159265f);
        c.memory.putf(0x5A29D8, -3.14159265f);
        c.memory.put32(0x780228, 0x781000);  // section numbers by road index
        for (u32 i = 0; i < 64; ++i) c.memory.put16(0x781000 + 2 * i, static_cast<std::uint16_t>(100 + i));
        c.answers[0x43EB60] = [this](const velora::platform::PcRaceCall& k) {
            if (k.args[0] != 0x100) return 0u;  // the wall's probes find no ground
            c.memory.putf(k.args[1] + 4, ground_y);
            c.memory.put32(k.args[2], ground_index);
            c.memory.put32(k.args[4], ground_flags);
            return ground_type;
        };
        c.answer(0x43D440, 0);
        c.answer(0x4A3F80, 0);  // no cached road: the tilt leaves the car
        c.answer(0x5041B0, 0);
        c.memory.putf(0x628324, 1.0f);  // the tilt, not the settle
        c.memory.put32(car + 800, 2);
        // The settle on the main road reads the wall work and a zero there.
        c.block(0x850000, 0x2000);
        c.block(0x619000, 0x1000);
    }
    u32 move() { return c.t.move_47bc00(car); }
    // The car's whole work block, taken and put back, so that two moves
    // start from the same car and their works compare whole.
    std::vector<std::uint8_t> work() {
        const std::uint8_t* at = c.memory.at(car, DriveCourse::kWork, false);
        return std::vector<std::uint8_t>(at, at + DriveCourse::kWork);
    }
    void put_work(const std::vector<std::uint8_t>& w) {
        std::memcpy(c.memory.at(car, DriveCourse::kWork, true), w.data(), w.size());
    }
};

TEST_F(Move, AHeldCarOnAnotherStageReturns1Unmoved) {
    c.memory.put32(car + kFlagsA, 0x60);
    c.memory.put32(car + 104, c.piece + 1);
    c.memory.putf(car + 452, 5.0f);
    const GuestDiff diff = control_diff(c);
    EXPECT_EQ(move(), 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    EXPECT_TRUE(c.calls.empty());
}

TEST_F(Move, AHeldCarMovesOnlyOnThePlayersCourseTypeAndBeforeTheMainRoadsEnd) {
    struct Row {
        const char* why;
        u32 course, player_course;
        std::uint16_t index;
        u32 result;
        bool moved;
    } rows[] = {
        {"the player on a branch", 0, 1, 30, 1, false},
        {"on the player's branch", 1, 1, 30, 1, true},
        {"at the main road's last index", 0, 0, 99, 1, false},
        {"past it", 0, 0, 120, 1, false},
        {"one before it", 0, 0, 98, 1, true},
    };
    for (const Row& r : rows) {
        c.memory.put32(car + kFlagsA, 0x60);
        c.memory.put32(car + 92, r.course);
        c.memory.put32(p + 92, r.player_course);
        c.memory.put16(car + 100, r.index);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, 1.0f);
        c.calls.clear();
        const GuestDiff diff = control_diff(c);
        EXPECT_EQ(move(), r.result) << r.why;
        EXPECT_EQ(c.memory.f32(car + 28) != 10.0f, r.moved) << r.why;
        if (!r.moved) { EXPECT_TRUE(diff.wrote(GuestWrites())) << r.why << ": unmoved, nothing stored"; }
        // Unmoved, it asks no more than the main road's end.
        EXPECT_EQ(c.calls.size() == c.count(0x43D470), !r.moved) << r.why;
    }
}

TEST_F(Move, ACarMovesAlongItsLaneAndTheGroundPlacesIt) {
    c.memory.putf(car + 452, 1.0f);
    c.memory.putf(car + 32 + 8, 1.0f);
    const float z = c.memory.f32(car + 28);
    ground_y = 0.5f;
    EXPECT_EQ(move(), 1u);
    EXPECT_GT(c.memory.f32(car + 28), z);
    EXPECT_EQ(c.memory.f32(car + 24), 0.5f);
    EXPECT_EQ(c.memory.u32(car + 560), 5u);
    EXPECT_EQ(c.memory.i16(car + 100), 105);
    EXPECT_EQ(c.stack.depth, 0);
    EXPECT_EQ(c.t.scratch, 0x7FFC4000u);
    // A ground query with flags 1 keeps the index, the flags and the course type.
    c.memory.put32(car + 560, 9);
    c.memory.put32(car + 584, 0x33);
    ground_flags = 1;
    ground_type = 1;
    EXPECT_EQ(move(), 1u);
    EXPECT_EQ(c.memory.u32(car + 560), 9u);
    EXPECT_EQ(c.memory.u32(car + 584), 0x33u);
    EXPECT_EQ(c.memory.u32(car + 92), 0u);
}

TEST_F(Move, TheStageKeyNeverFallsBelowTheLastTicks) {
    c.memory.putf(car + 452, 1.0f);
    c.memory.put32(car + 388, 0);
    c.memory.put32(car + 400, c.piece + 5);
    move();
    EXPECT_EQ(c.memory.u32(car + 104), c.piece + 5);
    // Back on the main road from a branch with the same key: the next key.
    c.memory.put32(car + 388, 1);
    c.memory.put32(car + 400, c.piece + 5);
    c.piece = c.piece + 9;
    move();
    EXPECT_EQ(c.memory.u32(car + 104), c.piece);
}

// A car back on the main road (+388 set) whose key is still the one it
// left with (+400) takes the next key; a car on a branch, one that never
// left, or one whose key has moved on keeps its own.
TEST_F(Move, OnlyACarBackOnTheMainRoadWithItsOldKeyTakesTheNext) {
    const u32 key = 0x3A5C1E72, next = 0x4B6D2F83;
    struct Row {
        const char* why;
        u32 course, left, old_key, expected;
    } rows[] = {
        {"back with its old key", 0, 1, key, next},
        {"on a branch", 1, 1, key, key},
        {"never left", 0, 0, key, key},
        {"a key moved on", 0, 1, key - 0x10000, key},
    };
    c.piece = next;
    c.memory.put32(0x78022C, 0x781000);  // the branch's sections as the main road's
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        c.memory.putf(car + 452, 1.0f);
        c.memory.put32(car + 92, 0);
        c.memory.put32(car + 104, key);
        c.memory.put32(car + 388, r.left);
        c.memory.put32(car + 400, r.old_key);
        ground_type = r.course;
        EXPECT_EQ(move(), 1u);
        EXPECT_EQ(c.memory.u32(car + 104), r.expected);
        EXPECT_EQ(c.memory.u32(car + 400), r.old_key);
    }
}

// The lateral offset follows the car only while it rests not and lies
// inside the road (left edge above 0, right edge below 0, each bound at 0).
TEST_F(Move, TheLateralOffsetFollowsOnlyACarInsideTheRoad) {
    struct Row {
        const char* why;
        u32 rest;
        float left, right;
        bool follows;
    } rows[] = {
        {"inside", 0, 4.0f, -8.0f, true},
        {"resting", 0x00010000, 4.0f, -8.0f, false},
        {"left edge at 0", 0, 0.0f, -8.0f, false},
        {"right edge at 0", 0, 4.0f, 0.0f, false},
        {"just inside both", 0, 0x1p-20f, -0x1p-20f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        c.memory.put32(car + 92, 0);
        c.memory.put16(car + 100, 30);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, 1.0f);
        c.memory.put32(car + 2836, r.rest);
        c.memory.putf(car + 616, r.left);
        c.memory.putf(car + 612, r.right);
        c.memory.putf(car + 2824, 1.375f);
        EXPECT_EQ(move(), 1u);
        EXPECT_EQ(c.memory.f32(car + 2824) != 1.375f, r.follows);
    }
}

TEST_F(Move, SpeedZeroStillGroundsAndTurnsNot) {
    c.memory.putf(car + 452, 0.0f);
    c.memory.put16(car + 46, 1234);
    EXPECT_EQ(move(), 1u);
    EXPECT_EQ(c.memory.i16(car + 46), 1234);
    EXPECT_EQ(c.count(0x43EB60), 1u);
    EXPECT_EQ(c.memory.f32(car + 32), 0.0f);
    EXPECT_EQ(c.memory.f32(car + 40), 0.0f);
}

// The forward extension follows the lean source at speed: its step towards
// |source| x scale (capped) x factor is held to a band, the result to 0..its
// top; below the speed it is left, and bit 1 of +752 clears it.
TEST_F(Move, TheForwardExtensionStepsTowardsTheLeanWithinItsBands) {
    c.memory.putf(0x5B4404, 2.0f);   // the least speed
    c.memory.putf(0x628138, 10.0f);  // the source's cap (scale 0.01)
    c.memory.putf(0x5B441C, 0.3f);
    c.memory.putf(0x599428, -0.25f);  // the step's band, up to 0.5
    struct Row {
        const char* what;
        float speed;
        std::int16_t source;
        float before, after;
        std::uint8_t flags = 0;  // +752
    } rows[] = {
        {"a small step", 3.0f, 100, 0.0f, 0.3f},
        {"the step held to its top", 3.0f, 2000, 0.0f, 0.5f},
        {"the step held to its foot", 3.0f, 0, 1.0f, 0.75f},
        {"a capped source, the result held to its top", 3.0f, -20000, 1.4f, 1.5f},
        {"the result held to 0", 3.0f, 0, -1.0f, 0.0f},
        {"below the least speed", 1.0f, 2000, 0.4f, 0.4f},
        {"no look-ahead", 3.0f, 2000, 0.4f, 0.0f, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(car + 92, 0);
        c.memory.put16(car + 100, 30);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, r.speed);
        c.memory.put16(car + 3380, static_cast<std::uint16_t>(r.source));
        c.memory.putf(car + 3364, r.before);
        c.memory.put8(car + 752, r.flags);
        EXPECT_EQ(move(), 1u);
        EXPECT_NEAR(c.memory.f32(car + 3364), r.after, 1e-6);
    }
}

TEST_F(Move, TheLastSectionIsClampedAndTheStartAreaTakesTheDirection) {
    // Near the end of the main road (last section 24) the sample index
    // stops at the last - 1: the near target kept at +2804 is the lane point
    // of section + 1 (a point of section s lies at z = s), at most 23.
    c.main_end = 24;
    const struct {
        std::uint16_t section;
        float z;
    } rows[] = {{19, 22.0f}, {20, 23.0f}, {21, 23.0f}, {22, 23.0f}};
    for (const auto& row : rows) {
        c.memory.put32(car + 92, 0);
        c.memory.put16(car + 100, row.section);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, 0.5f);
        EXPECT_EQ(move(), 1u);
        EXPECT_EQ(c.memory.f32(car + 2812), row.z) << row.section;
    }
    // In the start area of the first level the velocity is the direction at
    // the speed, without the blend with the old velocity: two old
    // velocities, to either side, give the same move.
    c.main_end = 99;
    c.stage = 0;
    c.memory.put32(car + 92, 0);
    c.memory.put16(car + 100, 3);
    c.putv(car + 20, 4.0f, 0.0f, 0.0f);
    c.memory.putf(car + 452, 0.5f);
    const std::vector<std::uint8_t> start = work();
    const auto moved = [&](float old_x) {
        put_work(start);
        c.putv(car + 32, old_x, 0.0f, 0.0f);
        move();
        return work();
    };
    const auto left = moved(-5.0f), right = moved(5.0f);
    const float vx = c.memory.f32(car + 32), vz = c.memory.f32(car + 40);
    EXPECT_NEAR(std::sqrt(vx * vx + vz * vz), 0.5f, 1e-5f);
    EXPECT_TRUE(left == right);
}

// The start area ends 5 sections before the road's end: at section 3 a
// road ending at 9 still takes the direction as it is (two old velocities
// give one move), one ending at 8 blends it with the old velocity.
TEST_F(Move, TheStartAreaEndsFiveSectionsBeforeTheRoadsEnd) {
    c.stage = 0;
    c.memory.put32(car + 92, 0);
    c.memory.put16(car + 100, 3);
    c.putv(car + 20, 4.0f, 0.0f, 0.0f);
    c.memory.putf(car + 452, 0.5f);
    const std::vector<std::uint8_t> start = work();
    const auto moved = [&](float old_x) {
        put_work(start);
        c.putv(car + 32, old_x, 0.0f, 0.0f);
        move();
        return work();
    };
    for (const u32 end : {9u, 8u}) {
        SCOPED_TRACE(end);
        c.main_end = end;
        EXPECT_EQ(moved(-5.0f) == moved(5.0f), end == 9);
    }
}

// A speed no lane point lies beyond stops the look-ahead at its 32767th
// step, at the road's last point but one.
TEST_F(Move, TheLookAheadStopsAtItsLastStep) {
    c.main_end = 24;
    const auto samples = [&](float speed) {
        c.memory.put32(car + 92, 0);
        c.memory.put16(car + 100, 19);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, speed);
        c.calls.clear();
        EXPECT_EQ(move(), 1u);
        return c.count(0x44BED0);
    };
    // A slow car samples at step 2 alone; the fastest at every step from 2
    // to 32767.
    const std::size_t one = samples(0.5f);
    EXPECT_EQ(c.memory.f32(car + 2812), 22.0f);
    EXPECT_EQ(samples(1.0e30f), one + 32765u);
    EXPECT_EQ(c.memory.f32(car + 2812), 23.0f);
}

// A far count near the top of the 32-bit range wraps as the game's 32-bit
// adds do: 5 + 0x7FFFFF80 steps take the far record back 123 sections (its
// 16-bit index), and the far section, that index + steps - 1 past the top,
// names the lane point that -123 steps name: the move is that of a count of
// -128.
TEST_F(Move, AFarCountNearTheTopOfTheRangeWrapsAsTheGamesAdds) {
    c.main_end = 400;
    for (u32 lane = 0; lane < 6; ++lane)
        c.LaneCourse::table(c.main_table(lane), 400, static_cast<std::int16_t>(8 * lane));
    c.memory.put32(car + 804, 5);  // a state whose far count comes from the speed
    c.answer(0x43E570, 0);         // no course sample: the radius keeps to the car
    c.memory.putf(0x5B0068, 1.0f);
    c.memory.put16(car + 100, 300);
    c.putv(car + 20, 2.0f, 0.0f, 300.0f);
    c.putv(car + 32, 0.0f, 0.0f, 1.0f);
    c.memory.putf(car + 452, 1.0f);
    const std::vector<std::uint8_t> start = work();
    const auto moved = [&](float factor, std::uint8_t far_off = 0) {
        put_work(start);
        c.memory.put8(car + 752, far_off);
        c.memory.putf(0x5A460C, factor);
        EXPECT_EQ(move(), 1u);
        return work();
    };
    const auto top = moved(2147483520.0f);  // truncated to 0x7FFFFF80
    EXPECT_TRUE(top == moved(-128.0f));
    // The far target there is not the near one: the yaw differs from a
    // car that keeps no far target.
    const auto none = moved(-128.0f, 2);
    EXPECT_NE(none[46] | (none[47] << 8), top[46] | (top[47] << 8));
}

// States 5 and 6 take their far count from the speed, the others the near
// count: on the wrapping fixture above, a state-6 car moves as a state-5
// car, and a state-4 or state-7 car as one that keeps the near count.
TEST_F(Move, StatesFiveAndSixTakeTheFarCountFromTheSpeed) {
    c.main_end = 400;
    for (u32 lane = 0; lane < 6; ++lane)
        c.LaneCourse::table(c.main_table(lane), 400, static_cast<std::int16_t>(8 * lane));
    c.answer(0x43E570, 0);
    c.memory.putf(0x5B0068, 1.0f);
    c.memory.putf(0x5A460C, -128.0f);
    c.memory.put16(car + 100, 300);
    c.putv(car + 20, 2.0f, 0.0f, 300.0f);
    c.putv(car + 32, 0.0f, 0.0f, 1.0f);
    c.memory.putf(car + 452, 1.0f);
    const std::vector<std::uint8_t> start = work();
    // The work after a move of a car in `state`, its state word put back.
    const auto moved = [&](u32 state) {
        put_work(start);
        c.memory.put32(car + 804, state);
        EXPECT_EQ(move(), 1u);
        c.memory.put32(car + 804, 0);
        return work();
    };
    const auto by_speed = moved(5), by_near = moved(4);
    ASSERT_NE(by_speed[46] | (by_speed[47] << 8), by_near[46] | (by_near[47] << 8));
    EXPECT_TRUE(moved(6) == by_speed);
    EXPECT_TRUE(moved(7) == by_near);
    EXPECT_TRUE(moved(0) == by_near);
}

// A racer's radius ahead keeps to its default within 3 sections of the
// road's end, and on a branch before section 10 and past 170; elsewhere a
// count of one section takes the lateral offset. Each bound at its equality.
TEST_F(Move, TheRadiusAheadKeepsItsDefaultNearTheEndAndABranchsEnds) {
    struct Row {
        const char* why;
        u32 course;
        std::uint16_t at;
        u32 last;
        bool by_default;
    } rows[] = {
        {"three before the end", 0, 50, 53, false},
        {"two before the end", 0, 51, 53, true},
        {"a branch at 10", 1, 10, 200, false},
        {"a branch at 9", 1, 9, 200, true},
        {"a branch at 170", 1, 170, 200, false},
        {"a branch at 171", 1, 171, 200, true},
        {"the main road at 9", 0, 9, 200, false},
        {"the main road at 171", 0, 171, 200, false},
    };
    c.memory.put32(0x80FB14, 1);  // the racers are out
    c.memory.put32(0x78022C, 0x781200);
    c.memory.putf(0x6282B8, 1.0f);  // one section a unit of speed
    c.answer(0x43E570, 0);          // no course sample: the radius keeps to the car
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        c.memory.put32(car + kFlagsA, 0x20);
        c.memory.put32(car + 92, 0);
        c.memory.put16(car + 100, 30);
        c.putv(car + 20, 4.0f, 0.0f, 10.0f);
        c.memory.putf(car + 452, 1.0f);
        c.memory.put8(car + 3124, 0);
        c.memory.putf(car + 2900, 0.375f);
        c.memory.putf(car + 2996, -9.0f);
        ground_type = r.course;
        c.memory.put16((r.course == 0 ? 0x781000 : 0x781200) + 2 * ground_index, r.at);
        c.main_end = r.course == 0 ? r.last : 99;
        c.branch_end = r.course == 1 ? r.last : 49;
        EXPECT_EQ(move(), 1u);
        ASSERT_EQ(c.memory.u32(car + 92), r.course);
        ASSERT_EQ(c.memory.u16(car + 100), r.at);
        EXPECT_EQ(c.memory.f32(car + 2996), r.by_default ? 4.0f : 0.375f);
    }
}

struct AiStep : CarControl {
    AiStep() {
        c.memory.put32(car + kFlagsA, 0);
        c.memory.put32(car + 104, c.piece);
        c.memory.put32(p + 104, c.piece);
        c.memory.put8(p + 102, 0xFF);
        c.speed_word(4, 10);
        c.speed_word(8, 10);
    }
    bool sided(u32 w) { return (c.memory.u32(w + kFlagsA) & 0x2000000u) != 0; }
};

TEST_F(AiStep, WaitsOfModes2And5) {
    struct Row {
        u32 mode, type, bit18, answer_b510, answer_d820, release;
        bool waits;
    } rows[] = {
        {2, 6, 0, 0, 1, 0, true},  {2, 6, 0, 1, 1, 0, false}, {2, 0, 1, 1, 0, 0, true},
        {2, 0, 1, 1, 1, 0, false}, {5, 0, 1, 0, 0, 0, true},  {5, 0, 1, 0, 0, 1, false},
        {5, 0, 0, 0, 0, 0, false}, {2, 5, 0, 0, 1, 0, false},
    };
    for (const Row& r : rows) {
        c.memory.put32(kVariant, r.mode);
        c.memory.put32(car + 804, r.type);
        c.memory.put32(car + kFlagsA, 0);
        c.memory.put32(car + kFlagsE, r.bit18 << 18);
        c.memory.put32(0x800AA0, r.release);
        c.answer(0x45B510, r.answer_b510);
        c.answer(0x45D820, r.answer_d820);
        c.mode = 0;
        c.calls.clear();
        ai(car);
        EXPECT_EQ(sided(car), !r.waits) << r.mode << " " << r.type << " " << r.bit18;
    }
}

TEST_F(AiStep, HeldCarsAndLateRacersDoNotAct) {
    struct Row {
        u32 flags, piece_off, spawned, manager;
        std::int16_t section;
        bool acts;
    } rows[] = {
        {0x60, 0, 0, 0, 98, true},  {0x60, 0, 0, 0, 99, false}, {0x60, 1, 0, 0, 20, false},
        {0x20, 1, 0, 0, 99, true},  {0x20, 0, 1, 61, 20, false}, {0x20, 0, 1, 60, 20, true},
        {0x00, 0, 1, 61, 20, true}, {0x20, 0, 1, 0xFFFF, 20, true},
    };
    c.answer(0x49B2D0, 0);
    for (const Row& r : rows) {
        c.memory.put32(car + kFlagsA, r.flags);
        c.memory.put32(car + 104, c.piece + r.piece_off);
        c.memory.put32(0x80FB14, r.spawned);
        c.answer(0x49B2D0, r.manager);
        c.memory.put16(car + 100, static_cast<std::uint16_t>(r.section));
        c.memory.put32(kVariant, 4);  // the step ends after the side step
        ai(car);
        EXPECT_EQ(sided(car), r.acts) << r.flags << " " << r.section << " " << r.manager;
    }
}

TEST_F(AiStep, ALanRaceEndsAfterTheSideStep) {
    c.memory.put32(kVariant, 4);
    const GuestDiff diff = control_diff(c);
    ai(car);
    // The side step's side alone: not even the player's lane byte.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(car + kFlagsA, 2u << 24)));
    EXPECT_EQ(c.count(0x4EFB90), 0u);
}

TEST_F(AiStep, ThePlayersLaneByteIsTheSameForEveryCar) {
    c.memory.put8(p + 640, 2);
    c.memory.put32(p + 96, 101);
    c.memory.putf(p + 616, 0.25f);  // 0.25 - 0.0 below the narrow width 0.5
    c.memory.putf(p + 612, 0.0f);
    for (u32 i = 0; i < 3; ++i) {
        ai(DriveCourse::car(i));
        EXPECT_EQ(c.memory.u8(p + 102), 5) << i;
    }
    EXPECT_EQ(c.count(0x4EFB90), 3u);
    c.memory.putf(p + 616, 0.5f);
    ai(car);
    EXPECT_EQ(c.memory.u8(p + 102), 2);
}

TEST_F(AiStep, OffItsTurnACarRepeatsItsLastDecision) {
    c.memory.put32(car + kFlagsC, 1u << 26);
    c.memory.putf(car + 4320, 1.0f);
    c.memory.put32(car + 4308, 0x5B3E08);
    c.memory.putf(car + 4316, 12.0f);
    c.memory.putf(car + 452, 10.0f);
    c.memory.put32(0x800DA0, 0xDEAD);
    const GuestDiff diff = control_diff(c);
    ai(car);
    // The traffic speed routine did not run (it writes its course difference,
    // 0x800DA0), nor anything else but the side and the player's lane byte.
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(p + 102, 0).u32(car + kFlagsA, 2u << 24)));
    c.memory.put32(car + kFlagsC, 0);
    ai(car);
    EXPECT_NE(c.memory.u32(0x800DA0), 0xDEADu);
}

TEST_F(AiStep, ARacerTakesTheRivalSpeedOnItsTurnAfterItsTrim) {
    c.answer(0x49B2D0, 0);
    c.answer(0x502420, 0);
    c.answer(0x44FDF0, 0);
    c.block(0x6A4000, 0x1000);
    c.block(0x690000, 0x3000);  // the car's vehicle record: the top-speed cap
    c.memory.put32(car + 692, 0x690000);
    c.memory.putf(0x690000 + 9272, 1.0f);
    c.memory.put32(0x80FB00, 0x80F000);  // the racer records
    c.memory.put32(0x80FB14, 1);
    c.memory.put32(car + kFlagsA, 0x20);
    c.memory.put32(car + 520, 1);  // the trim's trigger grew: the gear selection runs
    // The lateral step's racer lane choice waits for the start countdown.
    ai(car);
    EXPECT_EQ(c.memory.u32(car + 4308), 0x5B40B0u);  // the racer's rate record
    EXPECT_EQ(c.count(0x502420), 1u);
    // Off its turn it repeats its last decision instead.
    c.memory.put32(car + kFlagsC, 1u << 26);
    c.memory.putf(car + 4320, 1.0f);
    c.memory.put32(car + 4308, 0x5B3E08);
    ai(car);
    EXPECT_EQ(c.memory.u32(car + 4308), 0x5B3E08u);
    EXPECT_EQ(c.count(0x502420), 2u);
}

TEST_F(AiStep, AStoppingRequestRunsOnlyTheStop) {
    c.memory.put32(kVariant, 2);
    c.mode = 9;
    c.memory.putf(car + 452, 10.0f);
    c.memory.put32(0x800DA0, 0xDEAD);
    const GuestDiff diff = control_diff(c);
    ai(car);
    // The stop's speed 0, the side and the player's lane byte; no speed
    // routine (0x800DA0 kept).
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(car + 452, 0.0f).u8(p + 102, 0).u32(car + kFlagsA, 2u << 24)));
    EXPECT_EQ(c.count(0x4F0030), 1u);
}

struct Trim : CarControl {
    u32 frames = 1000;
    Trim() {
        c.answer(0x502420, 0);
        c.answers[0x44FDF0] = [this](const velora::platform::PcRaceCall&) { return frames; };
        c.memory.put32(car + 520, 5);
        c.memory.put32(car + 472, 4);
        c.memory.putf(0x5B4320, 1.0f);
        c.memory.putf(car + 3016, 1e9f);
        c.block(0x6A4000, 0x1000);
        c.memory.put32(0x6A4E2C, 7);
    }
};

TEST_F(Trim, ACountdownOf120TicksWithoutTheGearSelection) {
    c.memory.put32(0x6A4E2C, 0xA5A50007u);  // seed 7 in the low half; the whole word is stored back
    const GuestDiff diff = control_diff(c);
    c.t.trim_474d30(car);
    EXPECT_TRUE(diff.wrote(GuestWrites().u16(car + 3110, 120).u32(0x6A4E2C, (7u * 1509u + 41u) & 0xFFFFu)));
    c.memory.putf(car + 3016, 0.0f);
    for (int i = 0; i < 120; ++i) c.t.trim_474d30(car);
    EXPECT_EQ(c.memory.u16(car + 3110), 0);
    EXPECT_EQ(c.count(0x502420), 0u);
    EXPECT_EQ(c.memory.u32(car + 472), 4u);
    c.t.trim_474d30(car);
    EXPECT_EQ(c.count(0x502420), 1u);
    EXPECT_EQ(c.memory.u32(car + 472), 5u);
}

TEST_F(Trim, TheRandomStateMovesOnlyWhenTheTestsPass) {
    struct Row {
        u32 level, last, frames, no_trim;
        bool moves, starts;
    } rows[] = {{5, 5, 1000, 0, false, false},
                {5, 4, 900, 0, false, false},
                {5, 4, 901, 1, true, false},
                {5, 4, 901, 0, true, true},
                {0, 0xFFFFFFFFu, 1000, 0, false, false}};
    for (const Row& r : rows) {
        c.memory.put32(0x6A4E2C, 7);
        c.memory.put16(car + 3110, 0);
        c.memory.put32(car + 520, r.level);
        c.memory.put32(car + 472, r.last);
        c.memory.put8(car + 10, static_cast<std::uint8_t>(r.no_trim));
        frames = r.frames;
        c.t.trim_474d30(car);
        EXPECT_EQ(c.memory.u32(0x6A4E2C) != 7u, r.moves) << r.level << " " << r.frames;
        EXPECT_EQ(c.memory.u16(car + 3110), r.starts ? 120 : 0);
        EXPECT_EQ(c.memory.u32(car + 472), r.starts ? r.last : r.level);
    }
}

}  // namespace
