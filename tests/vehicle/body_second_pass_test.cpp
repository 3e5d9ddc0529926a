/*
 * Exercises the second pass over a car body by calling calc_pl_body_2nd_4a7ec0 on byte views and
 * checking what reaches its steps. Except in the last test, the real steps are replaced by
 * recording ones that write into the Seen record of the current rig through a file-wide pointer. A
 * test pokes fields by byte offset, runs the pass once per rig, then compares the record or the
 * fields left in the car. The last test leaves the step table out, so the real steps run and the
 * body itself is checked.
 */
#include "tests/support/thrown.h"
#include "tests/vehicle/body_pass_rig.h"
#include "vehicle/force_work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace velora::test_vehicle {
namespace {

using test_support::thrown;

// What the recording steps saw, in the order they ran.
struct Seen {
    std::vector<std::string> calls;
    float limit = 0.0f;
    CourseProbe force_at_tyres{}, torque_at_tyres{};
    CourseProbe extra_linear{}, extra_angular{};
    float step_scale = 0.0f;
};
// The recording steps capture nothing, so they find their record here. SecondRig sets the pointer
// and its destructor clears it, so two rigs must not be alive at once: the later one would take
// over the recording, and destroying either would leave null for the other.
Seen* seen = nullptr;

// The entries are matched to the table's members by position, so their order here has to follow
// its declaration. Values are read inside the step because the record must show the state at that
// moment, not what remains after the pass.
const PcCalcPlBody2Steps kRecording = {
    [](Bytes, float limit) {
        seen->calls.push_back("force limit");
        seen->limit = limit;
    },
    [](Bytes, Bytes, Bytes, PcAssCompulsiveMoveContext&) -> std::int16_t {
        seen->calls.push_back("compulsive move");
        return 0;
    },
    [](Bytes, Bytes physical, Bytes, const std::array<Bytes, 4>&, PcMatrixStack&) {
        seen->calls.push_back("tyre forces");
        seen->force_at_tyres = read_vec(physical, 116);
        seen->torque_at_tyres = read_vec(physical, 104);
    },
    [](Bytes, Bytes physical, PcMatrixStack&) {
        seen->calls.push_back("wanderer");
        seen->extra_linear = read_vec(physical, 192);
        seen->extra_angular = read_vec(physical, 204);
    },
    [](Bytes, Bytes, PcRoadInfoContext&, const PcStageViews&) { seen->calls.push_back("rebound"); },
    [](Bytes, Bytes, Bytes, Bytes, PcPlWreckerContext&) { seen->calls.push_back("recovery"); },
    [](Bytes, float scale, PcMatrixStack&) {
        seen->calls.push_back("integrate");
        seen->step_scale = scale;
    },
};

// Steering a quarter turn with the factor already at 1, so the extra
// accelerations enter the speed step unscaled.
struct SecondRig : PassRig {
    Seen record;
    SecondRig() {
        seen = &record;
        // A non-zero value is needed here: at 0 the steering factor would fall from 1 to 0.5 and
        // halve the extra accelerations.
        car().put32(500, 100);
        put_angle(car(), 78, 16384);
        car().putf(3412, 1.0f);
        // Above the 150 km/h mark of 0.6921373, so the speed scaling leaves the accelerations
        // alone too.
        car().putf(452, 1.0f);
        write_vec(phys(), 192, {2, 4, 8});
        write_vec(phys(), 204, {1, 3, 5});
    }
    ~SecondRig() { seen = nullptr; }
    void run() {
        calc_pl_body_2nd_4a7ec0(car(), phys(), params(), wheels(), wheel_block(), pass, kRecording);
    }
};

TEST(SecondBodyPass, RunsItsStepsInOrder) {
    // The force limit runs for a timer of 0 or below and is skipped above 0. The -3 row guards the
    // sign: stored as byte 253, it would skip the step if read as unsigned.
    struct Case {
        std::int8_t timer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"force limit", "compulsive move", "tyre forces", "wanderer", "rebound", "recovery", "integrate"}},
        {-3, {"force limit", "compulsive move", "tyre forces", "wanderer", "rebound", "recovery", "integrate"}},
        {1, {"compulsive move", "tyre forces", "wanderer", "rebound", "recovery", "integrate"}},
    };
    for (const Case& k : cases) {
        SecondRig r;
        put_u8(r.car(), 3382, static_cast<std::uint8_t>(k.timer));
        r.run();
        EXPECT_EQ(r.record.calls, k.calls) << int(k.timer);
    }
}

TEST(SecondBodyPass, AccumulatorsRestoredBeforeTheTyresAndTheStepScalePassed) {
    SecondRig r;
    write_vec(r.phys(), 556, {10, 20, 30});
    write_vec(r.phys(), 568, {-1, -2, -3});
    // Stale values that the restore from 556 must overwrite; a force z still at 9 at the tyre step
    // would mean it had not happened yet.
    write_vec(r.phys(), 116, {9, 9, 9});
    r.car().putf(3516, 1.75f);
    r.run();
    EXPECT_EQ(r.record.force_at_tyres.z, 30.0f);
    EXPECT_EQ(r.record.torque_at_tyres.x, -1.0f);
    EXPECT_EQ(r.record.step_scale, 1.75f);
}

TEST(SecondBodyPass, ForceLimitFromTheGripRows) {
    struct Case {
        float p50, p51, factor, limit;
    };
    // The expected limits fit (mean of the two rows * factor + 2) * 9.80665. Rows 1 and 3 with
    // factor 2 give 2 * 2 + 2 = 6; unequal rows show that both count.
    const Case cases[] = {{4, 4, 1, 6 * 9.80665f}, {4, 4, 0, 2 * 9.80665f}, {1, 3, 2, 6 * 9.80665f}};
    for (const Case& k : cases) {
        SecondRig r;
        r.c.row(50, k.p50);
        r.c.row(51, k.p51);
        r.car().putf(3524, k.factor);
        r.run();
        EXPECT_FLOAT_EQ(r.record.limit, k.limit);
    }
}

TEST(SecondBodyPass, SteeringFactor) {
    struct Case {
        const char* what;
        std::uint32_t speed;
        std::int16_t steering;
        float previous, factor;
    };
    // The new factor is the average of the previous one and the steering's sine, clamped to 0..1,
    // with the sine taken as 0 when standing. From 3 at full lock, (3 + 1) / 2 = 2 is clamped to
    // 1; from -3 standing, -1.5 is clamped to 0.
    const Case cases[] = {
        {"standing: halves", 0, 16384, 0.8f, 0.4f},
        {"full lock from 0", 100, 16384, 0.0f, 0.5f},
        {"full lock held", 100, 16384, 1.0f, 1.0f},
        {"straight from 1", 100, 0, 1.0f, 0.5f},
        {"a twelfth of a turn: sine 0.5", 100, 5461, 0.0f, 0.25f},
        {"above 1 comes down", 100, 16384, 3.0f, 1.0f},
        {"below 0 is clamped", 0, 0, -3.0f, 0.0f},
    };
    for (const Case& k : cases) {
        SecondRig r;
        r.car().put32(500, k.speed);
        put_angle(r.car(), 78, k.steering);
        r.car().putf(3412, k.previous);
        r.car().putf(452, 1.0f);
        r.run();
        EXPECT_NEAR(r.car().f32(3412), k.factor, 1e-4f) << k.what;
        // The fresh factor, not the previous one, must already scale the accelerations by the time
        // the wanderer step sees them.
        EXPECT_NEAR(r.record.extra_linear.z, 8 * k.factor, 1e-3f) << k.what;
    }
}

TEST(SecondBodyPass, SpeedAndCrashScaling) {
    struct Case {
        const char* what;
        float speed, crash_time;
        std::uint32_t crash_kind;
        float scale;
    };
    // The scale rises linearly from 0 at 0.23071244 to 1 at 0.6921373, so 0.46142488 lies midway
    // and gives 0.5. Of the crash kinds tried, 1 clears the accelerations, and only when the crash
    // time is above 0.0001.
    const Case cases[] = {
        {"50 km/h: nothing left", 0.23071244f, 0, 0, 0.0f},
        {"below 50 km/h: nothing left", 0.1f, 0, 0, 0.0f},
        {"halfway", 0.46142488f, 0, 0, 0.5f},
        {"just below 150 km/h", 0.6921372f, 0, 0, 1.0f},
        {"150 km/h: untouched", 0.6921373f, 0, 0, 1.0f},
        {"fast: untouched", 3.0f, 0, 0, 1.0f},
        {"crash kind 1: cleared", 3.0f, 1.0f, 1, 0.0f},
        {"crash kind 3: speed scaling only", 0.46142488f, 1.0f, 3, 0.5f},
        {"crash kind 6: speed scaling only", 3.0f, 1.0f, 6, 1.0f},
        {"crash time 0.0001: no crash", 3.0f, 0.0001f, 1, 1.0f},
    };
    for (const Case& k : cases) {
        SecondRig r;
        r.car().putf(452, k.speed);
        r.car().putf(712, k.crash_time);
        // The kind sits above the two lowest bits of its word, so kind 3 is stored as 12.
        r.car().put32(752, k.crash_kind << 2);
        r.run();
        EXPECT_NEAR(r.record.extra_linear.y, 4 * k.scale, 1e-4f) << k.what;
        EXPECT_NEAR(r.record.extra_angular.z, 5 * k.scale, 1e-4f) << k.what;
    }
}

TEST(SecondBodyPass, RefusedContexts) {
    struct Case {
        const char* what;
        std::function<void(SecondRig&)> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"compulsive", [](SecondRig& r) { r.pass.compulsive = nullptr; }, "PcCalcPlBody2Context.compulsive is null"},
        {"road", [](SecondRig& r) { r.pass.road = nullptr; }, "PcCalcPlBody2Context.road is null"},
        {"stages", [](SecondRig& r) { r.pass.stages = nullptr; }, "PcCalcPlBody2Context.stages is null"},
        {"wrecker", [](SecondRig& r) { r.pass.wrecker = nullptr; }, "PcCalcPlBody2Context.wrecker is null"},
        {"stack", [](SecondRig& r) { r.road.stack = nullptr; }, "PcRoadInfoContext.stack is null"},
    };
    for (const Case& k : cases) {
        SecondRig r;
        k.spoil(r);
        // Copied after the spoiling, so a difference below can come only from the pass. A refusal
        // must precede the first step and the first store, even for the stack, which is reached
        // through the road context.
        const std::vector<std::uint8_t> car = r.c.car, phys = r.c.phys;
        EXPECT_EQ(thrown<std::invalid_argument>([&] { r.run(); }), k.text) << k.what;
        EXPECT_TRUE(r.record.calls.empty()) << k.what;
        EXPECT_EQ(r.c.car, car) << k.what;
        EXPECT_EQ(r.c.phys, phys) << k.what;
    }
    SecondRig r;
    EXPECT_EQ(thrown<std::out_of_range>([&] {
                  // One byte short: the pass asks for 0x3d0 = 976 bytes of the wheel block and the
                  // view holds 0x3cf = 975. The message gives these sizes in hexadecimal.
                  calc_pl_body_2nd_4a7ec0(r.car(), r.phys(), r.params(), r.wheels(), r.wheel_block().sub(0, 975),
                                          r.pass, kRecording);
              }),
              "PC field outside view (+0/3d0 of 3cf)");
}

TEST(SecondBodyPass, WholePassMovesTheBody) {
    // The real steps on a car gliding along the straight course with
    // nothing else to do: the integration moves it one tick.
    PassRig r;
    r.phys().put32(0, 1);
    r.phys().putf(0x98, 1000.0f);
    r.phys().putf(0x9C, 0.001f);
    write_vec(r.phys(), 0x5C, {0, 0, -60.2f});
    write_vec(r.phys(), 332, {0, 0, -60.2f});
    write_vec(r.phys(), 0x628, {0, 1, 0});
    r.car().putf(3516, 1.0f);
    // A timer above 0 leaves the force limit step out.
    put_u8(r.car(), 3382, 1);
    r.car().putf(452, 1.0f);
    calc_pl_body_2nd_4a7ec0(r.car(), r.phys(), r.params(), r.wheels(), r.wheel_block(), r.pass);
    // One tick at step scale 1 covers 1/60.2 of the velocity, so -60.2 moves the body by -1.
    EXPECT_NEAR(r.phys().f32(0x48), -1.0f, 1e-5f);
    // Every matrix pushed by the real steps must have been popped again.
    EXPECT_EQ(r.stack().depth, 0);
    // The compulsive move kept the road values on the way.
    EXPECT_NEAR(r.car().f32(3428), -10.0f, 1e-4f);
}

}  // namespace
}  // namespace velora::test_vehicle
