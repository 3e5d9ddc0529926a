// The tyre contact velocities (the point velocity of the body, the wheels'
// travel, sideways direction and heading in the contact frame, up to the
// matrix routine the bulk bridge refuses), the manual gearbox with its
// over-rev penalty, and the crash table and selector accessors.
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>

#include "bridge/x87.h"

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace cars;

std::string refusal(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class TyreVelocityTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        matrix_model();
        put_matrix(kPhys + 16, identity());
        put_matrix(kPhys + 480, identity());
        put_vec(kPhys + 1576, {0, 1, 0});
        for (std::uint32_t w = 0; w < 4; ++w) {
            putf(wheel(w) + 4, w < 2 ? 1.0f : -1.0f);
            putf(wheel(w) + 12, w % 2 == 0 ? 2.0f : -2.0f);
            putf(wheel(w) + 44, -0.25f);
            put_vec(wheel(w) + 64, {0, 0, 1});  // resting direction: forward
        }
    }
    void run_step() {
        f.registers.ebx = kPhys;
        const auto r = f.run(0x500230, 0, {});
        f.registers.ebx = 0xB0B0B0B0;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
};

TEST_F(TyreVelocityTest, PointVelocityOfTheBody) {
    constexpr std::uint32_t kR = 0x780100, kOut = 0x780110;
    put_vec(kPhys + 80, {0, 1, 0});
    put_vec(kPhys + 92, {10, 20, 30});
    put_vec(kR, {1, 0, 2});
    put_vec(kOut, {-1, -1, -1});
    f.put32(kOut + 12, 0x77777777);  // past the output
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x517730, 0, {kPhys, kR, kOut});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{0x409F90, kAnyEcx, {kPhys + 16}},
                {0x40A270, kAnyEcx, {kPhys + 92}},
                {0x40EFF0, kAnyEcx, {kOut, kPhys + 80, kR}},
                {0x40A7D0, kAnyEcx, {kOut, kOut}},
                {0x40A010, kAnyEcx, {}}});  // the tail
    // (w x r) + v, and nothing else: the point and the body only read.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kOut, 12).f32(kOut + 4, 20).f32(kOut + 8, 29)));
    EXPECT_EQ(matrices.size(), 1u);
}

// Under the bulk bridge the position-row store has no routine: the step
// stops in the first wheel's point velocity, the normal already copied.
TEST_F(TyreVelocityTest, StopsAtThePositionRowStore) {
    f.drop_stand_in(0x40A270);
    const std::string what = refusal([&] { run_step(); });
    EXPECT_NE(what.find("40A270"), std::string::npos) << what;
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40A170, 0x40A220, 0x409F90, 0x40A270}));
    EXPECT_EQ(vec(wheel(0) + 112), Vec({0, 1, 0}));
    EXPECT_EQ(vec(wheel(1) + 112), Vec({0, 0, 0}));
    EXPECT_EQ(f.calls_to(0x40A170).at(0).args[0], kPhys + 16);
    EXPECT_EQ(f.calls_to(0x40A220).at(0).args[0], kPhys + 480);
}

TEST_F(TyreVelocityTest, EachWheelsTravelSideAndHeading) {
    put_vec(kPhys + 80, {0, 1, 0});  // turning: w x r differs per wheel
    put_vec(kPhys + 92, {0, 0, 0});
    run_step();
    for (std::uint32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const float x = w < 2 ? 1.0f : -1.0f, z = w % 2 == 0 ? 2.0f : -2.0f;
        const Vec motion = {z, 0, -x};  // (0, 1, 0) x (x, -0.25, z)
        const float l = length(motion);
        EXPECT_EQ(fl(wheel(w) + 212), l);
        EXPECT_EQ(vec(wheel(w) + 88), Vec({motion[0] * (1 / l), 0, motion[2] * (1 / l)}));
        const Vec d = vec(wheel(w) + 88);
        Vec side = {d[2], 0, -d[0]};  // (0, 1, 0) x d, already unit
        EXPECT_FLOAT_EQ(fl(wheel(w) + 100), side[0]);
        EXPECT_FLOAT_EQ(fl(wheel(w) + 108), side[2]);
        const double turn = static_cast<float>(std::atan2(static_cast<double>(0.0f - d[0]), static_cast<double>(0.0f - d[2])));
        const float heading = static_cast<float>((driving::X87(turn) * driving::X87(kToAngle)).value);
        EXPECT_EQ(f.u16(wheel(w) + 236), static_cast<std::uint16_t>(static_cast<std::int32_t>(heading)));
    }
    // Each wheel: point velocity, ground plane, unit, side, unit, carried back, arc tangent.
    const std::vector<std::uint32_t> wheel_calls = {0x409F90, 0x40A270, 0x40EFF0, 0x40A7D0, 0x40A010, 0x40EEB0,
                                                    0x40EFF0, 0x40EF00, 0x40A8A0, 0x449330};
    std::vector<std::uint32_t> want = {0x40A170, 0x40A220};
    for (int w = 0; w < 4; ++w) want.insert(want.end(), wheel_calls.begin(), wheel_calls.end());
    EXPECT_EQ(addresses(), want);
    EXPECT_EQ(f.calls_to(0x40A8A0).at(2).args[1], wheel(2) + 88);
    // The current matrix stays contact x body; the stack is at its depth.
    EXPECT_EQ(matrices.size(), 1u);
}

TEST_F(TyreVelocityTest, SlowContactPointsTakeTheRestingDirection) {
    const struct {
        const char* what;
        Vec linear;
        bool own_direction;
    } cases[] = {
        {"at rest", {0, 0, 0}, false},
        {"along the normal", {0, 5, 0}, false},
        {"below the bound", {0.25f, 0, 0}, false},
        {"at the bound", {kLeastTravel, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_vec(kPhys + 92, c.linear);
        run_step();
        for (std::uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(vec(wheel(w) + 88), c.own_direction ? Vec({1, 0, 0}) : Vec({0, 0, 1})) << w;
            EXPECT_EQ(vec(wheel(w) + 100), c.own_direction ? Vec({0, 0, -1}) : Vec({1, 0, 0})) << w;
            EXPECT_EQ(fl(wheel(w) + 212), c.own_direction ? kLeastTravel : length({0, 0, 0}) + length({c.linear[0], 0, c.linear[2]}));
        }
    }
}

TEST_F(TyreVelocityTest, HeadingInTheContactFrame) {
    // Straight along the frame's forward axis: atan2(+0, -1), half a turn;
    // straight back: atan2(+0, +1), zero. A quarter-turned contact frame
    // turns the heading with it.
    const struct {
        Vec travel;
        Matrix contact;
        std::uint16_t heading;
    } cases[] = {
        {{0, 0, 1}, identity(), 0x8000},
        {{0, 0, -1}, identity(), 0},
        {{0, 0, 1}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, 0x4000},
    };
    for (const auto& c : cases) {
        put_matrix(kPhys + 480, c.contact);
        for (std::uint32_t w = 0; w < 4; ++w) put_vec(wheel(w) + 64, c.travel);
        run_step();
        for (std::uint32_t w = 0; w < 4; ++w) EXPECT_EQ(f.u16(wheel(w) + 236), c.heading) << w;
        EXPECT_EQ(f.calls.back().address, 0x449330u);
        f.calls.clear();
    }
}

class GearboxTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        f.put32(kPlayer + 692, kParams);
        f.stand_in(0x43F9F0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | control; });
        f.stand_in(0x4536F0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] & buttons; });
        f.stand_in(0x502420, 0);
        f.stand_in(0x502070, 0);
        f.put8(kPlayer + 662, 0x77);
    }
    void shift(std::uint32_t gear) {
        f.put32(kPlayer + 520, gear);
        f.put8(kPlayer + 663, 0xA5);  // the byte after the shift mark
        f.calls.clear();
        shifted.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x5024C0, 0, {kPhys}, kPlayer);
        EXPECT_EQ(r.removed, 0u);
    }
    std::uint32_t control = 0, buttons = 0;
    std::optional<test_support::GuestDiff> shifted;  // over the last shift
};

TEST_F(GearboxTest, ShiftsUpAndDown) {
    const struct {
        const char* what;
        std::uint32_t buttons, gear, gear_after;
        std::uint8_t mark;
        std::vector<std::uint32_t> calls;
    } cases[] = {
        {"up", 128, 2, 3, 1, {0x43F9F0, 0x4536F0}},
        {"both buttons: up only", 192, 2, 3, 1, {0x43F9F0, 0x4536F0}},
        {"up in top gear", 128, 5, 5, 0x77, {0x43F9F0, 0x4536F0}},
        {"down", 64, 3, 2, 3, {0x43F9F0, 0x4536F0, 0x4536F0, 0x502070}},
        {"down from gear 1", 64, 1, 1, 0x77, {0x43F9F0, 0x4536F0, 0x4536F0}},
        {"down from gear 0", 64, 0, 0, 0x77, {0x43F9F0, 0x4536F0, 0x4536F0}},
        {"no button", 0, 3, 3, 0x77, {0x43F9F0, 0x4536F0, 0x4536F0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buttons = c.buttons;
        f.put32(kPlayer + 3716, 0);
        f.put8(kPlayer + 662, 0x77);
        shift(c.gear);
        // The gear and its mark when it moves, nothing when it cannot (the
        // pending shift was 0 already).
        test_support::GuestWrites wr;
        if (c.gear_after != c.gear) wr.u32(kPlayer + 520, c.gear_after).u8(kPlayer + 662, c.mark);
        EXPECT_TRUE(shifted->wrote(wr));
        EXPECT_EQ(addresses(), c.calls);
        EXPECT_EQ(f.calls.at(1).args[0], 128u);
        if (c.calls.size() > 2) {
            EXPECT_EQ(f.calls.at(2).args[0], 64u);
        }
    }
    // The engine speed in the lower gear: the gear in eax, the car in ebx,
    // the physical work in esi (both kept across the call).
    buttons = 64;
    shift(4);
    const PcRaceCall e = f.calls_to(0x502070).at(0);
    EXPECT_EQ(e.eax, 3u);
    EXPECT_EQ(e.ebx, kPlayer);
    EXPECT_EQ(e.esi, kPhys);
}

TEST_F(GearboxTest, PendingShiftAndTheControlState) {
    const struct {
        std::uint32_t pending, control, buttons;
        std::vector<std::uint32_t> calls;
        std::uint32_t pending_after;
        bool up;  // gear 1 shifted up to 2
    } cases[] = {
        {1, 0x01, 128, {0x502420, 0x43F9F0}, 1, false},  // forbidden: the pending shift still runs
        {1, 0x00, 128, {0x502420, 0x43F9F0, 0x4536F0}, 0, true},
        {7, 0x00, 64, {0x502420, 0x43F9F0, 0x4536F0, 0x4536F0}, 0, false},  // cleared though gear 1 cannot move
        {0, 0x00, 0, {0x43F9F0, 0x4536F0, 0x4536F0}, 0, false},
        {5, 0x00, 0, {0x502420, 0x43F9F0, 0x4536F0, 0x4536F0}, 5, false},  // no shift keeps it
    };
    for (const auto& c : cases) {
        f.put32(kPlayer + 3716, c.pending);
        control = c.control;
        buttons = c.buttons;
        f.put8(kPlayer + 662, 0x77);
        shift(1);
        EXPECT_EQ(addresses(), c.calls);
        test_support::GuestWrites wr;
        if (c.pending_after != c.pending) wr.u32(kPlayer + 3716, c.pending_after);
        if (c.up) wr.u32(kPlayer + 520, 2).u8(kPlayer + 662, 1);
        EXPECT_TRUE(shifted->wrote(wr));
        if (c.pending != 0) {
            EXPECT_EQ(f.calls.at(0).args[0], kPlayer);
        }
    }
}

TEST_F(GearboxTest, OverRevvingShiftDown) {
    const float nan = std::nanf("");
    const struct {
        const char* what;
        float engine;
        std::int32_t brake, accelerator;
        std::int8_t grip;
        bool over_rev, long_timers;
    } cases[] = {
        {"grip counter 11", 9000, 0, 200, 11, true, true},
        {"grip counter 12", 9000, 0, 200, 12, true, false},
        {"negative grip counter", 9000, 127, 17, -5, true, true},
        {"at the over-rev speed", 8000, 0, 200, 50, true, false},
        {"brake 128", 9000, 128, 200, 0, false, false},
        {"accelerator 16", 9000, 0, 16, 0, false, false},
        {"below the over-rev speed", 7999, 0, 200, 0, false, false},
        {"not a number", nan, 0, 200, 0, false, false},
    };
    buttons = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.xmm0 = c.engine;
        f.put32(kPlayer + 56, static_cast<std::uint32_t>(c.brake));
        f.put32(kPlayer + 52, static_cast<std::uint32_t>(c.accelerator));
        f.put8(kPlayer + 3382, static_cast<std::uint8_t>(c.grip));
        for (std::uint32_t t = 0; t < 3; ++t) f.put32(kPlayer + 3476 + 4 * t, 7);
        for (std::uint32_t b = 1; b < 4; ++b) f.put8(kPlayer + 3382 + b, 0xA5);  // after the grip counter
        f.put8(kPlayer + 662, 0x77);
        shift(4);
        // The gear lowered before the test, its mark; over the over-rev speed
        // the grip counter and its timers, the long ones below counter 12.
        test_support::GuestWrites wr;
        wr.u32(kPlayer + 520, 3).u8(kPlayer + 662, c.over_rev ? 0 : 3);
        if (c.over_rev) wr.u8(kPlayer + 3382, 80).u32(kPlayer + 3484, 60);
        if (c.long_timers) wr.u32(kPlayer + 3476, 180).u32(kPlayer + 3480, 60);
        EXPECT_TRUE(shifted->wrote(wr));
    }
}

// Without an answer for the engine speed in a gear the shift down ends in
// the call's refusal, the gear already lowered and the pending shift gone.
TEST_F(GearboxTest, ShiftDownEndsAtTheUnansweredEngineSpeed) {
    f.drop_stand_in(0x502070);
    buttons = 64;
    f.put32(kPlayer + 3716, 0);
    const std::string what = refusal([&] { shift(4); });
    EXPECT_NE(what.find("502070"), std::string::npos) << what;
    EXPECT_EQ(f.u32(kPlayer + 520), 3u);
    EXPECT_EQ(f.u8(kPlayer + 662), 0x77);
    EXPECT_EQ(f.calls.back().address, 0x502070u);
}

TEST_F(CarTest, CrashTablesAndSelector) {
    for (const std::uint32_t word : {0u, 19u, 0xABCD1205u, 0x1FFu}) {
        SCOPED_TRACE(word);
        const std::int32_t kind = static_cast<std::int8_t>(word & 0xFF);
        const auto key = f.run(0x4F6570, 0, {word});
        EXPECT_EQ(key.removed, 0u);
        EXPECT_EQ(key.eax, f.u32(0x5E08E8 + 8 * kind));
        if (kind >= 0) {
            EXPECT_EQ(key.eax, 0xC0DE0000u + kind);
        }
        const auto recovery = f.run(0x4F6590, 0, {word});
        EXPECT_EQ(recovery.removed, 0u);
        EXPECT_EQ(recovery.fpu_top, 7u);
        EXPECT_EQ(recovery.eax, static_cast<std::uint32_t>(3 * kind));
        EXPECT_EQ(recovery.st0, fl(0x5E0988 + 12 * kind));
        if (kind >= 0) {
            EXPECT_EQ(recovery.st0, 1.5f + kind);
        }
    }
    for (const std::uint32_t v : {0u, 1u, 0xDEADBEEFu}) {
        f.put32(0x8514A0, ~v);
        f.put32(0x8514A4, 0x77777777);  // past the selector
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5051C0, 0, {v});
        EXPECT_EQ(r.eax, v);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x8514A0, v)));
    }
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
