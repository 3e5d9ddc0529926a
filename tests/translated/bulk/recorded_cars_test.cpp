// Cars driven from their records: the player car's physical step (when the
// record plays, the velocity it gives, the car put back and the control chain
// in its order with its register arguments) and the per-tick event routines
// (start hold, fade, heading from the movement, event close).
#include <cmath>
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kCar = 0x7804B0, kRaceState = 0x78026C, kPhys = 0x82E7F0, kParams = 0x0C300000;
constexpr std::uint32_t kCounters = 0x841F90, kFastForward = 0x841B40, kTimeStep = 0x7162C4;
constexpr std::uint32_t kPlayerCarWord = 0x799D18, kOther = 0x0C500000;
constexpr std::uint32_t kCurrentWord = 0x89B564, kMatrix = 0x0C400000;
constexpr float kAngleScale = 9.58738e-05f, kToAngle = 10430.378f, kNear = 0.25f, kFar = 0.75f, kStep = 0.125f;

// Callees.
constexpr std::uint32_t kPush = 0x409EF0, kPop = 0x40A010, kKind = 0x49EED0, kCountdown = 0x49B2D0, kPlay = 0x480220,
                        kClose = 0x4401D0, kSub = 0x40EFA0, kProject = 0x40F1F0, kAdd = 0x40EF10,
                        kToFloat = 0x4493A0, kRotY = 0x40A410, kRotX = 0x40A3E0, kRotZ = 0x40A440, kStoreRot = 0x40A100,
                        kLoadRot = 0x487740, kSetPos = 0x40A270, kTransform = 0x40A7D0, kStoreMatrix = 0x40A0D0,
                        kPhysics = 0x502C90, kRoad = 0x4A4010, kForce = 0x4A61F0, kIntegrate = 0x5170D0,
                        kCollision = 0x519830, kSuspension = 0x4A1B70, kTyre = 0x4A1A90, kContact = 0x4A63C0,
                        kVelCheck = 0x4A65C0, kDisplayCopy = 0x4A1140, kCamera = 0x4A1680, kCrash = 0x4A2400,
                        kNight = 0x4A25F0, kDisplay = 0x4A2650, kWrongWay = 0x4A2910, kLane = 0x4A45F0,
                        kSteerHistory = 0x4A4710, kPrevParams = 0x4A2EE0, kIdentity = 0x40A060, kAnglesOf = 0x449800;

class RecordedCarsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780000, 0x1400);
        f.block(0x82E700, 0xB00);
        f.block(kParams, 0x800);
        f.block(0x841B00, 0x500);
        f.block(0x716200, 0x100);
        f.block(0x799D00, 0x40);
        f.block(kOther, 0x1000);
        f.block(0x89B500, 0x100);
        f.block(kMatrix, 0x100);
        f.put32(kCurrentWord, kMatrix);
        f.image32(0x628064, {bits(kFar), 0, bits(1.0f)});
        f.image32(0x62813C, {bits(kNear)});
        f.image32(0x628254, {bits(kAngleScale)});
        f.image32(0x6282C0, {bits(kToAngle)});
        f.image32(0x5C3730, {bits(kStep)});
        putf(kTimeStep, 1.0f / 30.0f);

        for (const std::uint32_t a :
             {kPush,     kPop,       kRotY,        kRotX,    kRotZ,      kStoreRot,  kLoadRot,
              kSetPos,   kTransform, kStoreMatrix,  kRoad,        kForce,   kIntegrate, kCollision, kSuspension,
              kTyre,     kContact,   kVelCheck,     kDisplayCopy, kCamera,  kCrash,     kNight,     kDisplay,
              kWrongWay, kLane,      kSteerHistory, kPrevParams,  kIdentity})
            f.stand_in(a, 0);
        f.stand_in_event_close();
        f.stand_in(kKind, 0, [this](TranslatedFixture&, const PcRaceCall&) { return kind; });
        f.stand_in(kCountdown, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            const std::uint32_t v = countdowns.empty() ? 0 : countdowns.front();
            if (countdowns.size() > 1) countdowns.erase(countdowns.begin());
            return 0xABCD0000u | (v & 0xFFFF);  // the count-down is ax
        });
        // The records work, whose slots' free-run words 0x480990 reads before
        // it leaves to the playback of their records.
        f.block(0x80FB40, 0x914);
        for (const std::uint32_t a : {kPlay})
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
                const std::uint32_t car = c.args[0];
                for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(car + 20 + 4 * i, recorded[i]);
                fx.memory.put16(car + 44, 0x1111);
                fx.memory.put16(car + 46, 0xC222);
                fx.memory.put16(car + 48, 0x3333);
                return playback;
            });
        f.stand_in(kSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, fx.memory.f32(c.args[1] + 4 * i) - fx.memory.f32(c.args[2] + 4 * i));
            return c.args[0];
        });
        f.stand_in(kAdd, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, fx.memory.f32(c.args[0] + 4 * i) + fx.memory.f32(c.args[1] + 4 * i));
            return c.args[0];
        });
        // The projection on an axis-aligned unit normal: the normal's component.
        f.stand_in(kProject, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            float dot = 0;
            for (std::uint32_t i = 0; i < 3; ++i)
                dot += fx.memory.f32(c.args[1] + 4 * i) * fx.memory.f32(c.args[2] + 4 * i);
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, dot * fx.memory.f32(c.args[2] + 4 * i));
            return c.args[0];
        });
        f.stand_in(kToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return c.eax;
        });
        // The physics step writes the steer angles the step must put back.
        f.stand_in(kPhysics, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.put16(c.args[0] + 50, 0x7777);
            fx.memory.put8(c.args[0] + 643, 0x99);
            fx.memory.put16(c.args[1] + 650, 0x6666);
            return 0u;
        });
        f.stand_in(kAnglesOf, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float x = fx.memory.f32(c.args[1]), z = fx.memory.f32(c.args[1] + 8);
            fx.memory.putf(c.args[0] + 4, std::atan2(x, z));
            return c.args[0];
        });
        place_car(kCar, 8);
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

    // A car at (10, 20, 30), where it was the tick before, with angles, a displacement, the ground normal
    // straight up and its wheels and parameter view.
    void place_car(std::uint32_t c, std::uint32_t number) {
        f.put32(c, number);
        for (std::uint32_t i = 0; i < 3; ++i) putf(c + 20 + 4 * i, 10.0f * (i + 1));
        for (std::uint32_t i = 0; i < 3; ++i) putf(c + 364 + 4 * i, 10.0f * (i + 1));
        for (std::uint32_t i = 0; i < 3; ++i) putf(c + 32 + 4 * i, 0.5f + i);
        f.memory.put16(c + 44, 0xC000);
        f.memory.put16(c + 46, 0x0100);
        f.memory.put16(c + 48, 0x0200);
        f.memory.put16(c + 50, 0x0123);
        f.put32(c + 56, 99);
        f.put32(c + 692, kParams);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(c + 92 + 4 * i, 0x900 + i);
        f.put32(c + 752, 0xF);
        putf(kParams + 1368, 0.25f);
        putf(kParams + 1444, 0.5f);
        putf(kPhys + 1580, 1.0f);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t w = kPhys + 600 + 244 * i;
            f.put32(kPhys + 584 + 4 * i, w);
            putf(w + 8, 2.0f + i);
            f.memory.put16(w + 48, 0x4000 + i);
        }
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    bool played() const { return !f.calls_to(kPlay).empty(); }

    std::uint32_t kind = 0, playback = 1;
    std::vector<std::uint32_t> countdowns = {59};
    float recorded[3] = {11.0f, 24.0f, 27.0f};
};

TEST_F(RecordedCarsTest, PhysicalStepCallsItsChainInOrderWithItsRegisters) {
    f.put32(kRaceState, 0);
    const auto r = f.run(0x4A7690, kCar, {0}, 2);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.fpu_top, 0u);
    EXPECT_EQ(addresses(),
              (std::vector<std::uint32_t>{
                  kPush,    kCountdown,   kPlay,     kSub,       kProject,      kAdd,         kToFloat,   kRotY,
                  kToFloat, kRotX,        kToFloat,  kRotZ,      kStoreRot,     kLoadRot,     kSetPos,    kTransform,
                  kSetPos,  kStoreMatrix, kPhysics,  kCountdown, kRoad,         kForce,       kIntegrate, kCollision,
                  kKind,    kSuspension,  kTyre,     kContact,   kVelCheck,     kDisplayCopy, kCamera,    kCrash,
                  kNight,   kDisplay,     kWrongWay, kLane,      kSteerHistory, kPrevParams,  kPop}));
    const auto one = [&](std::uint32_t a) { return f.calls_to(a).at(0); };
    EXPECT_EQ(one(kPlay).args[0], kCar);
    EXPECT_EQ(one(kPlay).args[1], 2u);
    EXPECT_EQ(one(kForce).args[0], kCar);
    EXPECT_EQ(one(kForce).eax, kPhys);
    EXPECT_EQ(one(kVelCheck).eax, kPhys);
    EXPECT_EQ(one(kContact).ebx, kPhys);
    EXPECT_EQ(one(kDisplayCopy).edi, kPhys);
    EXPECT_EQ(one(kDisplayCopy).esi, kCar);
    EXPECT_EQ(one(kCamera).esi, kCar);
    EXPECT_EQ(one(kCamera).args[0], kPhys);
    for (const std::uint32_t a : {kPhysics, kCollision, kSuspension, kTyre}) {
        EXPECT_EQ(one(a).args[0], kCar) << std::hex << a;
        EXPECT_EQ(one(a).args[1], kPhys) << std::hex << a;
    }
    EXPECT_EQ(one(kIntegrate).args[0], kPhys);
    EXPECT_EQ(one(kStoreRot).args[0], kCar + 112);
    EXPECT_EQ(one(kSetPos).args[0], kCar + 20);
    EXPECT_EQ(one(kTransform).args[1], kPhys + 544);
    EXPECT_EQ(f.calls_to(kSetPos).at(1).args[0], one(kTransform).args[0]);
    EXPECT_EQ(one(kStoreMatrix).args[0], kPhys + 16);
    // Heading first, then the angles about x and z, each sign-extended into
    // ecx and scaled to radians in single precision.
    const auto floats = f.calls_to(kToFloat);
    EXPECT_EQ(floats.at(0).ecx, 0xFFFFC222u);  // the record's heading
    EXPECT_EQ(floats.at(1).ecx, 0xFFFFC000u);  // +44 taken back
    EXPECT_EQ(floats.at(2).ecx, 0x200u);
    EXPECT_EQ(one(kRotY).args[0], bits(static_cast<float>(-15838.0 * kAngleScale)));
    EXPECT_EQ(one(kRotX).args[0], bits(static_cast<float>(-16384.0 * kAngleScale)));
    EXPECT_EQ(one(kRotZ).args[0], bits(static_cast<float>(512.0 * kAngleScale)));
    // The unit rotation ran within the set on the current matrix.
    EXPECT_EQ(fl(kMatrix), 1.0f);
    EXPECT_EQ(fl(kMatrix + 20), 1.0f);
}

TEST_F(RecordedCarsTest, WhenTheRecordPlays) {
    const struct {
        const char* what;
        std::uint32_t state, kind;
        std::uint8_t slot_byte;
        std::uint32_t countdown, fast_forward, selector;
        bool plays;
    } cases[] = {
        {"count-down 61", 0, 0, 0, 61, 0, 0, false},
        {"count-down 60", 0, 0, 0, 60, 0, 0, false},
        {"count-down 59", 0, 0, 0, 59, 0, 0, true},
        {"count-down negative", 0, 0, 0, 0xFFF0, 0, 0, true},
        {"fast-forward at 61", 0, 0, 0, 61, 1, 0, true},
        {"fast-forward at 59", 0, 0, 0, 59, 7, 0, true},
        {"state 3 kind 4 with its byte", 3, 4, 1, 500, 0, 0, true},
        {"state 3 kind 4 without its byte", 3, 4, 0, 61, 0, 0, false},
        {"state 3 kind 2", 3, 2, 1, 61, 0, 0, false},
        {"kind 4 outside state 3", 2, 4, 1, 61, 0, 0, false},
        {"second playback", 0, 0, 0, 10, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        f.put32(kRaceState, c.state);
        kind = c.kind;
        f.put8(kCar + 16, c.slot_byte);
        countdowns = {c.countdown};
        f.put32(kFastForward + 4 * 1, c.fast_forward);
        f.put32(kCounters + 4 * 1, 40);
        f.run(0x4A7690, kCar, {c.selector}, 1);
        EXPECT_EQ(played(), c.plays);
        EXPECT_EQ(f.u32(kCounters + 4 * 1), c.plays ? 41u : 40u);
        if (c.plays) {
            const PcRaceCall p = f.calls_to(kPlay).at(0);  // 0x480990 of a playing slot jumps there
            EXPECT_EQ(p.args[1], 1u);
            EXPECT_EQ(p.args[2], 40u);  // the counter's value before it advanced
        }
        // State 3 with kind 4 needs no count-down for the decision.
        const bool decided_by_kind = c.state == 3 && c.kind == 4 && c.slot_byte != 0;
        EXPECT_EQ(f.calls_to(kCountdown).size(), decided_by_kind ? 1u : 2u);
        place_car(kCar, 8);
    }
}

TEST_F(RecordedCarsTest, RecordGivesVelocityAndHeadingNotThePlace) {
    for (const bool plays : {true, false}) {
        SCOPED_TRACE(plays ? "played" : "held");
        f.calls.clear();
        place_car(kCar, 8);
        // Every field the step writes holds another value first, so each
        // write shows: the previous-tick copies, the accelerator, the flags,
        // the physical work's words and the current matrix.
        for (std::uint32_t i = 0; i < 3; ++i) putf(kCar + 364 + 4 * i, -1.0f - i);
        for (std::uint32_t i = 0; i < 3; ++i) f.memory.put16(kCar + 380 + 2 * i, 0x5A5A);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kCar + 388 + 4 * i, 0xA5A5A5A5);
        f.put32(kCar + 52, 7);
        f.put8(kCar + 643, 0x5A);
        f.put32(kCar + 4, 0xFF);
        f.put8(kCar + 604, 0xC1);
        f.memory.put16(kCar + 508, 0x5A5A);
        for (std::uint32_t i = 0; i < 4; ++i) f.memory.put16(kCar + 64 + 2 * i, 0x5A5A);
        f.put32(kPhys, 0xA5A5A5A5);
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(kPhys + 92 + 4 * i, 0xA5A5A5A5);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kPhys + 600 + 244 * i + 40, 0xA5A5A5A5);
        for (const std::uint32_t steer : {650u, 894u}) f.memory.put16(kPhys + steer, 0x5A5A);
        for (std::uint32_t i = 0; i < 16; ++i) f.put32(kMatrix + 4 * i, 0xA5A5A5A5);
        f.put32(kCounters, 40);
        f.put32(kRaceState, 0);
        countdowns = {plays ? 59u : 61u};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4A7690, kCar, {0}, 0);
        test_support::GuestWrites wrote;
        // The previous-tick copies of the place, the angles and the course
        // place; the place itself back where it was, and of the angles only
        // the heading the record's.
        for (std::uint32_t i = 0; i < 3; ++i) wrote.f32(kCar + 364 + 4 * i, 10.0f * (i + 1));
        wrote.u16(kCar + 380, 0xC000).u16(kCar + 382, 0x0100).u16(kCar + 384, 0x0200);
        for (std::uint32_t i = 0; i < 4; ++i) wrote.u32(kCar + 388 + 4 * i, 0x900 + i);
        if (plays) wrote.u16(kCar + 46, 0xC222).u32(kCounters, 41);
        wrote.u32(kCar + 752, 0xE).u32(kCar + 56, 0).u32(kCar + 52, 255);
        // The movement across the ground normal plus the old displacement
        // along it: (1, 1.5, -3) played, (0, 1.5, 0) held.
        const float d[3] = {plays ? 1.0f : 0.0f, 1.5f, plays ? -3.0f : 0.0f};
        const float fv = 1.0f / fl(kTimeStep);
        // The displacement's +36 keeps its 1.5: the old one is all along the
        // normal, so the store there cannot show.
        wrote.f32(kCar + 32, d[0]).f32(kCar + 40, d[2]);
        for (std::uint32_t i = 0; i < 3; ++i) wrote.f32(kPhys + 92 + 4 * i, fv * d[i]);
        // The unit rotation ran within the set on the current matrix: its
        // three rotation rows, not their fourth words nor the position row.
        for (std::uint32_t r = 0; r < 3; ++r)
            for (std::uint32_t c = 0; c < 3; ++c) wrote.f32(kMatrix + 16 * r + 4 * c, r == c ? 1.0f : 0.0f);
        // The steer angle after the physics step is the one the record left
        // (+50 keeps it), and the front wheels take it.
        wrote.u8(kCar + 643, 0).u16(kPhys + 650, 0x0123).u16(kPhys + 894, 0x0123);
        // An active body, race kind 0 clears bit 7 of +604, +508 takes +44.
        wrote.u32(kPhys, 1).u32(kCar + 4, 0xF7).u8(kCar + 604, 0x41).u16(kCar + 508, 0xC000);
        // Wheel reference heights and spin angles.
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t w = kPhys + 600 + 244 * i;
            wrote.f32(w + 40, (2.0f + i) - (i < 2 ? 0.25f : 0.5f)).u16(kCar + 64 + 2 * i, 0x4000 + i);
        }
        EXPECT_TRUE(diff.wrote(wrote));
    }
}

TEST_F(RecordedCarsTest, BodyActivityCrashStateAndCountDowns) {
    const struct {
        std::uint32_t state, kind, second_countdown;
        bool active, crash, night_kept;
    } cases[] = {
        {0, 0, 61, true, true, false},   {13, 0, 0, false, true, false}, {16, 0, 60, true, true, false},
        {16, 0, 61, false, true, false}, {3, 4, 70, true, false, false}, {3, 2, 70, true, true, true},
        {5, 2, 70, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.kind) + " " + std::to_string(c.second_countdown));
        f.calls.clear();
        place_car(kCar, 8);
        f.put32(kCar + 4, c.active ? 0xFF : 0xF0);
        f.put8(kCar + 604, 0xC1);
        f.put32(kRaceState, c.state);
        kind = c.kind;
        countdowns = {59, c.second_countdown};
        const struct {
            std::uint32_t offset, width, before, after;
        } holds[] = {{3492, 1, 0x80, 0x80}, {3472, 4, 1, 0}, {3362, 1, 0, 0}, {3363, 1, 5, 4}};
        for (const auto& h : holds)
            h.width == 1 ? f.put8(kCar + h.offset, h.before) : f.put32(kCar + h.offset, h.before);
        f.run(0x4A7690, kCar, {0}, 0);
        EXPECT_EQ(f.u32(kPhys), c.active ? 1u : 0u);
        EXPECT_EQ(f.u32(kCar + 4), c.active ? 0xF7u : 0xF8u);
        EXPECT_EQ(f.calls_to(kCrash).size(), c.crash ? 1u : 0u);
        EXPECT_EQ(f.u8(kCar + 604), c.night_kept ? 0xC1 : 0x41);
        for (const auto& h : holds)
            EXPECT_EQ(h.width == 1 ? f.u8(kCar + h.offset) : f.u32(kCar + h.offset), h.after) << h.offset;
    }
    f.put32(kCar + 3472, 0x80000000);
    f.run(0x4A7690, kCar, {0}, 0);
    EXPECT_EQ(f.u32(kCar + 3472), 0x80000000u);
}

TEST_F(RecordedCarsTest, PlayerCarTicksThroughThePhysicalStep) {
    const struct {
        std::uint32_t routine, number;
        std::uint8_t slot_byte;
        std::uint32_t playback, slot;
    } cases[] = {
        {0x4A7B30, 8, 3, kPlay, 0},
        {0x4A7B30, 11, 3, kPlay, 0},  // no test of the car number
        {0x4A7C50, 8, 3, kPlay, 0},  // through 0x480990, whose slot plays its record
        {0x4A7DF0, 8, 3, kPlay, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.routine) + " car " + std::to_string(c.number));
        f.calls.clear();
        place_car(kCar, c.number);
        f.put8(kCar + 16, c.slot_byte);
        f.put32(kRaceState, 0);
        countdowns = {10};
        const auto r = f.run(c.routine, 0, {kCar});
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(f.calls_to(c.playback).size(), 1u);
        EXPECT_EQ(f.calls_to(c.playback)[0].args[1], c.slot);
        EXPECT_EQ(f.calls.front().address, kPush);
        EXPECT_EQ(f.calls.back().address, kPop);
        EXPECT_EQ(f.calls_to(kPhysics).size(), 1u);
    }
}

TEST_F(RecordedCarsTest, OtherCarsHoldBeforeTheStartThenPlayAndFade) {
    const std::uint32_t player = kOther + 0x800;
    f.put32(kPlayerCarWord, player);
    const struct {
        const char* what;
        std::vector<std::uint32_t> countdowns;
        std::uint32_t bit_before, bit_after;
        bool plays;
    } starts[] = {
        {"61", {61}, 0x2000, 0, false},
        {"60", {59, 60}, 0, 0x2000, true},  // the second read decides the bit
        {"59", {59, 59}, 0, 0, true},
        {"59 with the bit", {59, 59}, 0x2000, 0x2000, true},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        f.calls.clear();
        place_car(kOther, 10);
        f.put32(kOther + 3164, 0x11110000 | s.bit_before);
        putf(kOther + 2920, 0.5f);
        f.put32(kCounters + 8, 7);
        countdowns = s.countdowns;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4A7C50, 0, {kOther});
        EXPECT_EQ(f.calls_to(kCountdown).size(), s.plays ? 2u : 1u);
        // Held: the bit and the fade level 0 alone. Played: the bit, slot 2's
        // counter, the record's pose and the fade a step towards the near
        // bound (both cars at course place 0: two counts or fewer apart).
        test_support::GuestWrites wrote;
        if (s.bit_after != s.bit_before) wrote.u32(kOther + 3164, 0x11110000 | s.bit_after);
        if (!s.plays) {
            EXPECT_TRUE(diff.wrote(wrote.f32(kOther + 2920, 0.0f)));
            EXPECT_EQ(f.calls.size(), 1u);
            continue;
        }
        wrote.u32(kCounters + 8, 8);
        for (std::uint32_t i = 0; i < 3; ++i) wrote.f32(kOther + 20 + 4 * i, recorded[i]);
        wrote.u16(kOther + 44, 0x1111).u16(kOther + 46, 0xC222).u16(kOther + 48, 0x3333);
        wrote.f32(kOther + 2920, 0.5f - kStep);
        EXPECT_TRUE(diff.wrote(wrote));
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kCountdown, kCountdown, kPlay, kDisplay, kIdentity}));
        EXPECT_EQ(f.calls_to(kPlay)[0].args[1], 2u);
        EXPECT_EQ(f.calls_to(kPlay)[0].args[2], 7u);
        EXPECT_EQ(f.calls_to(kIdentity)[0].args[0], kOther + 240);
    }

    const struct {
        std::uint16_t car, lead_of_player;
        float before, after;
    } fades[] = {
        {12, 10, 0.5f, 0.375f},     // D = 2: towards the near bound
        {13, 10, 0.5f, 0.625f},     // D = 3: towards the far bound
        {9, 10, 0.5f, 0.375f},      // behind the player car
        {1, 0xFFFF, 0.625f, 0.5f},  // both read unsigned: far behind
        {12, 10, 0.1f, kNear},      // past the bound: the bound in one tick
        {12, 10, 0.25f, kNear},    {13, 10, 0.9f, kFar}, {13, 10, 0.75f, kFar},
    };
    for (const auto& c : fades) {
        SCOPED_TRACE(std::to_string(c.car) + " " + std::to_string(c.before));
        place_car(kOther, 9);
        f.memory.put16(kOther + 608, c.car);
        f.memory.put16(player + 608, c.lead_of_player);
        // The fade level's neighbours filled, so a store wider than it shows.
        f.put32(kOther + 2916, 0x5A5A5A5A), f.put32(kOther + 2924, 0x5A5A5A5A);
        putf(kOther + 2920, c.before);
        countdowns = {20};
        const std::uint32_t played = f.u32(kCounters + 4);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4A7C50, 0, {kOther});
        // Slot 1's counter, the record's pose, the fade level; nothing else.
        test_support::GuestWrites wrote;
        wrote.u32(kCounters + 4, played + 1);
        for (std::uint32_t i = 0; i < 3; ++i) wrote.f32(kOther + 20 + 4 * i, recorded[i]);
        wrote.u16(kOther + 44, 0x1111).u16(kOther + 46, 0xC222).u16(kOther + 48, 0x3333);
        if (c.after != c.before) wrote.f32(kOther + 2920, c.after);
        EXPECT_TRUE(diff.wrote(wrote));
    }
}

TEST_F(RecordedCarsTest, EndOfRecordClosesTheSlotAndTheTickGoesOn) {
    f.put32(kPlayerCarWord, kOther + 0x800);
    playback = 0;
    place_car(kOther, 10);
    countdowns = {20};
    putf(kOther + 2920, 0.5f);
    const std::uint32_t played = f.u32(kCounters + 8);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4A7C50, 0, {kOther});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kCountdown, kCountdown, kPlay, kClose, kDisplay, kIdentity}));
    EXPECT_EQ(f.calls_to(kClose)[0].args[0], 10u);
    // The tick goes on after the close: slot 2's counter, the last pose,
    // the fade a step towards the near bound; the slot's closing is the
    // event control's.
    test_support::GuestWrites wrote;
    wrote.u32(kCounters + 8, played + 1);
    for (std::uint32_t i = 0; i < 3; ++i) wrote.f32(kOther + 20 + 4 * i, recorded[i]);
    wrote.u16(kOther + 44, 0x1111).u16(kOther + 46, 0xC222).u16(kOther + 48, 0x3333).f32(kOther + 2920, 0.5f - kStep);
    EXPECT_TRUE(diff.wrote(wrote));

    f.calls.clear();
    place_car(kOther, 12);
    f.put8(kOther + 16, 3);
    f.run(0x4A7DF0, 0, {kOther});
    EXPECT_EQ(addresses(),
              (std::vector<std::uint32_t>{kPlay, kClose, kSub, kAnglesOf, kDisplay, kIdentity, kPrevParams}));
    EXPECT_EQ(f.calls_to(kClose)[0].args[0], 12u);
    EXPECT_EQ(f.calls_to(kPlay)[0].args[1], 3u);
}

TEST_F(RecordedCarsTest, HeadingFromTheMovement) {
    const struct {
        float moved[3];
    } cases[] = {
        {{0, 0, 0}},  // no movement: atan2 of two zeros
        {{1, 5, 1}},
        {{-2, 0, -1}},
    };
    for (const auto& c : cases) {
        f.calls.clear();
        place_car(kOther, 12);
        for (std::uint32_t i = 0; i < 3; ++i) recorded[i] = 10.0f * (i + 1) + c.moved[i];
        // The two words and the word past them filled, so a store wider than
        // a word shows.
        f.put32(kOther + 352, 0x5A5A5A5A);
        f.put32(kOther + 356, 0x5A5A5A5A);
        f.put32(kCounters, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4A7DF0, 0, {kOther});
        const float angle = std::atan2(c.moved[0], c.moved[2]);
        const auto h = static_cast<std::uint16_t>(static_cast<std::int32_t>(std::trunc(angle * kToAngle)));
        // Slot 0's counter and the record's pose (a place it does not move
        // cannot show); the heading from the movement and the turn against
        // the heading the record has just given; nothing else.
        test_support::GuestWrites wrote;
        wrote.u32(kCounters, 6).u16(kOther + 44, 0x1111).u16(kOther + 46, 0xC222).u16(kOther + 48, 0x3333);
        for (std::uint32_t i = 0; i < 3; ++i)
            if (c.moved[i] != 0) wrote.f32(kOther + 20 + 4 * i, recorded[i]);
        wrote.u16(kOther + 352, h).u16(kOther + 354, static_cast<std::uint16_t>(h - 0xC222));
        EXPECT_TRUE(diff.wrote(wrote));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
