// The player car's control step: the order of its calls in each mode, the
// fields it keeps itself (state bits, lane word, stage ratio, clutch hold),
// the passenger-mode control, the time-up braking and the set speed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bridge/x87.h"
#include "race_core/player_car_control.h"
#include "runtime/service_hole.h"
#include "tests/race_core/car_records.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using Seq = std::vector<std::uint32_t>;

// The calls shared by the mode rows below while both flags are clear. Its second and third entries
// drop out when a flag is set, as the next test but one shows, and the calls that depend on the
// mode come after its last entry.
const Seq kHead = {0x43F9F0, 0x43F9C0, 0x44FF10, 0x43CC20, 0x44C940, 0x451350, 0x409EF0, 0x487740, 0x40A270,
                   0x40A7D0, 0x40A270, 0x40A0D0, 0x49FAD0, 0x49FB70, 0x4A4D20, 0x4A50F0, 0x4A5260, 0x502C90,
                   0x4A8100, 0x40A010, 0x455F50, 0x4A2130};

using test_support::GuestWrites;

// The first list is taken by value, so appending to it leaves a shared list such as kHead
// unchanged for the next row.
Seq concat(Seq a, const Seq& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One control step with its own records and call log. The tests build a new one for each row, so
// no field, state or logged call carries over from the row before.
struct Ctrl {
    CarWork car;
    PcGamePlCarParentInputs in;
    PcGamePlCarParentState state;
    CallLog log;
    Seq run() {
        const PcGamePlCarServices services{log.user(), &CallLog::record};
        game_pl_car_ctrl_4a8330(car.view(), in, state, services);
        return log.addresses();
    }
};

// Each row adds to kHead what its inputs call for. Course kind 0 puts 0x43D470 first, mode 2 puts
// 0x45C440 after 0x45A2B0, a set race flag puts 0x46C390 before 0x4A2EE0, and mode 4 ends with
// 0x457770. Sub-mode 18 counts only together with mode 2: there 0x4A5650 takes the place of
// 0x55A930, and 0x46C390 stays out although that row sets the race flag.
TEST(GamePlCarCtrl, CallsInTheGameOrderForEachMode) {
    const struct Row {
        const char* name;
        std::uint32_t mode, sub_mode;
        std::uint8_t race_flag;
        std::uint32_t course_kind;
        Seq want;
    } rows[] = {
        {"mode 0", 0, 0, 0, 1, concat(kHead, {0x45A2B0, 0x55A930, 0x4A2EE0})},
        {"mode 16", 16, 0, 0, 1, concat(kHead, {0x45A2B0, 0x55A930, 0x4A2EE0})},
        {"course kind 0 asks the course end", 0, 0, 0, 0, concat(kHead, {0x43D470, 0x45A2B0, 0x55A930, 0x4A2EE0})},
        {"mode 2", 2, 17, 0, 1, concat(kHead, {0x45A2B0, 0x45C440, 0x55A930, 0x4A2EE0})},
        {"mode 2 sub-mode 18", 2, 18, 1, 1, concat(kHead, {0x45A2B0, 0x45C440, 0x4A5650, 0x4A2EE0})},
        {"sub-mode 18 outside mode 2", 3, 18, 0, 1, concat(kHead, {0x45A2B0, 0x55A930, 0x4A2EE0})},
        {"network tail", 0, 0, 1, 1, concat(kHead, {0x45A2B0, 0x55A930, 0x46C390, 0x4A2EE0})},
        {"mode 4", 4, 0, 0, 1, concat(kHead, {0x45A2B0, 0x55A930, 0x4A2EE0, 0x457770})},
    };
    for (const Row& r : rows) {
        Ctrl c;
        c.in.mode = r.mode;
        c.in.thrill_mode = r.sub_mode;
        c.in.race_flag = r.race_flag;
        c.car.put32(92, r.course_kind);
        EXPECT_EQ(c.run(), r.want) << r.name;
        // The word handed over with each address is 0 throughout this step, unlike the goal step
        // further down, which passes wheel numbers in it.
        for (const auto& call : c.log.calls) EXPECT_EQ(call.second, 0u) << r.name;
    }
}

// The second flag alone drops 0x44FF10 and the first flag drops 0x43F9C0 too. Either way the step
// goes on to 0x43CC20.
TEST(GamePlCarCtrl, TheFlagsAreReadAfterTheCallsThatFillThem) {
    const struct Row {
        const char* name;
        std::uint8_t paused, second;
        bool fill_in_call;  // the first call sets both flags
        Seq want_head;
    } rows[] = {
        {"both flags", 1, 1, false, {0x43F9F0, 0x43CC20}},
        {"second flag", 0, 1, false, {0x43F9F0, 0x43F9C0, 0x43CC20}},
        {"filled by 0x43F9F0", 0, 0, true, {0x43F9F0, 0x43CC20}},
    };
    for (const Row& r : rows) {
        Ctrl c;
        c.in.paused = r.paused;
        c.in.second_flag = r.second;
        if (r.fill_in_call) {
            c.log.context = &c.in;
            // The hook runs inside the logged call, so the flags change while the step is under
            // way. A step that had read them before 0x43F9F0 would still see zeros and go on to
            // 0x43F9C0, and the third row would fail.
            c.log.hook = [](CallLog& log, std::uint32_t address) {
                auto* in = static_cast<PcGamePlCarParentInputs*>(log.context);
                if (address == 0x43F9F0) in->paused = in->second_flag = 1;
            };
        }
        const Seq got = c.run();
        // Only the opening calls are compared, since the flags decide nothing else that this test
        // is about.
        EXPECT_EQ(Seq(got.begin(), got.begin() + static_cast<long>(r.want_head.size())), r.want_head) << r.name;
    }
}

TEST(GamePlCarCtrl, LaneWordByLaneBitsAndCourseKind) {
    // Indexed by course kind, then by the two low route bits. Kind 0 gives 0 whatever the bits.
    // For kind 1, bits 0 give 100, bits 1 give 101, and both values with the upper bit set give
    // all ones.
    const std::uint32_t want[2][4] = {{0, 0, 0, 0}, {100, 101, 0xFFFFFFFF, 0xFFFFFFFF}};
    for (std::uint32_t kind = 0; kind < 2; ++kind)
        for (std::uint32_t bits = 0; bits < 4; ++bits) {
            Ctrl c;
            c.car.put32(92, kind);
            c.car.put32(96, 0x12345678);
            // Both lane bits start set and the high nibble is full, so the test sees the low bits
            // replaced and the others kept. For bits 1 the byte goes from 0xF3 to 0xF1.
            c.car.put8(7, 0xF3);
            // The extra 0x10 must have no effect, as only the two low bits of the route choose the
            // lane.
            c.in.route = 0x10 | bits;
            // The watch is taken after the setup, so the expected list holds just what the step
            // itself changes. A field that is written with the value it already had is left out of
            // that list.
            const auto dc = watch(c.car);
            c.run();
            // The lane word and the lane bits, beside the previous-frame copy
            // of +92..+99 taken before the word changed (+388, 8 bytes).
            GuestWrites w;
            // With bits 3 the byte already reads 0xF3, so there is no difference to list. The same
            // holds for the copy at +388 when the kind is 0.
            if (bits != 3) w.u8(7, static_cast<std::uint8_t>(0xF0 | bits));
            w.u32(96, want[kind][bits]);
            if (kind != 0) w.u32(388, kind);
            w.u32(392, 0x12345678);
            EXPECT_TRUE(dc.wrote(w)) << kind << " " << bits;
        }
}

// For kind 1 the ratio is (length + section) / (length + 242): 58 and 10 give 68 / 300. For kind 0
// the length is the course end plus one, 57 + 1 = 58, and the section stands alone above the line:
// 30 / 300. The sum above is signed and the one below unsigned, so a length of -243 gives -263
// over 4294967295, and 0x7FFFFFFF + 5 wraps to -2147483644.
TEST(GamePlCarCtrl, StageRatioAndLength) {
    const struct Row {
        std::uint32_t kind;
        std::int16_t section;
        std::int32_t length_word;
        std::uint16_t course_end;
        std::uint32_t want_length;
        float want_ratio;
    } rows[] = {
        {1, 10, 58, 0, 58, 68.0f / 300.0f},
        {1, 10, -242, 0, 0xFFFFFF0E, 0.0f},  // the denominator would be 0
        {1, -20, -243, 0, 0xFFFFFF0D, -263.0f / 4294967295.0f},  // unsigned denominator
        {1, 5, 0x7FFFFFFF, 0, 0x7FFFFFFF, static_cast<float>(-2147483644.0 / 2147483889.0)},  // wraps
        {0, 30, 0, 57, 58, 30.0f / 300.0f},
    };
    for (const auto& r : rows) {
        Ctrl c;
        c.car.put32(92, r.kind);
        c.car.put16(100, static_cast<std::uint16_t>(r.section));
        c.car.put8(102, 9);
        c.in.course_end_word = r.length_word;
        c.in.course_end = r.course_end;
        const auto dc = watch(c.car);
        c.run();
        EXPECT_EQ(c.state.stage_length, r.want_length) << r.length_word;
        // The ratio, the section byte cleared, and the previous-frame copies
        // of +92 (+388) and of the section word and its byte (+396).
        GuestWrites w;
        // A ratio of 0 equals what the field held at the start, so it makes no difference to list.
        if (r.want_ratio != 0.0f) w.f32(4140, r.want_ratio);
        // The copy at +398 still holds 9 although +102 ends as 0, so the copy has to be made
        // before the section byte is cleared.
        w.u8(102, 0).u16(396, static_cast<std::uint16_t>(r.section)).u8(398, 9);
        if (r.kind != 0) w.u32(96, 100).u32(388, r.kind);
        EXPECT_TRUE(dc.wrote(w)) << r.length_word;
    }
}

// Several fields pass a value along, so the order of the moves matters. The old +464 (7) must
// reach +468 before +464 takes 2.5 - 2.0 = 0.5, and +480 must be worked out from the old +476, 9 -
// 4 = 5, before +476 takes the 9.
TEST(GamePlCarCtrl, KeepsLastFrameAndScalesTheVelocity) {
    Ctrl c;
    c.car.put32(8, 0x40 | 0x2000);  // bit 6 and bit 13
    c.car.put32(4, (1u << 17) | (1u << 23));
    c.car.put32(520, 3);
    c.car.putf(452, 2.5f);
    c.car.putf(376, 2.0f);
    c.car.putf(464, 7.0f);
    c.car.putf(732, 9.0f);
    c.car.putf(476, 4.0f);
    c.car.vec(32, 1.0f, 2.0f, 3.0f);
    c.car.put8(3363, 2);
    // The velocity in the state is the vector at +32 divided by this time: 1 / 0.5 = 2 and 3 / 0.5
    // = 6.
    c.in.frame_time = 0.5f;
    c.in.rank = 6;
    c.in.extra[3] = 0x5A;
    c.in.extra_word = 77;
    const auto dc = watch(c.car);
    c.run();
    EXPECT_TRUE(dc.wrote(GuestWrites()
                             .u32(8, 0x40u | 0x80u | (1u << 11))  // bit 13 cleared
                             .u32(472, 3)
                             .f32(468, 7.0f)
                             .f32(464, 0.5f)
                             .f32(480, 5.0f)  // +732 less the old +476; +484 takes the old 0
                             .f32(476, 9.0f)
                             .f32(488, 1.0f)
                             .f32(492, 2.0f)
                             .f32(496, 3.0f)
                             .u8(3363, 1)
                             .f32(4164, 9.0f)  // the previous frame's +732
                             .u8(3504, 6)));
    EXPECT_EQ(c.state.velocity[0], 2.0f);
    EXPECT_EQ(c.state.velocity[2], 6.0f);
    EXPECT_EQ(c.state.extra[3], 0x5A);
    EXPECT_EQ(c.state.extra_word, 77u);

    Ctrl zero;  // a divisor of 0 gives 0
    // The frame time is left at its default here. A plain division would give infinity, so the
    // step has to test the divisor first.
    zero.car.vec(32, 1.0f, 2.0f, 3.0f);
    zero.run();
    EXPECT_EQ(zero.state.velocity[1], 0.0f);
}

// The view is one byte short: 4171 is 0x104b, and the step needs 0x104c. The whole range is
// checked before the first call or write, so a failed step leaves no half-updated car.
TEST(GamePlCarCtrl, AShortViewRaisesBeforeAnything) {
    Record car(4171);
    car.put32(8, 0x40);
    CallLog log;
    PcGamePlCarParentInputs in;
    PcGamePlCarParentState state;
    // A marker value: a step that got as far as the stage length would have replaced it.
    state.stage_length = 5;
    const PcGamePlCarServices services{log.user(), &CallLog::record};
    EXPECT_EQ(test_support::thrown<std::out_of_range>([&] { game_pl_car_ctrl_4a8330(car.view(), in, state, services); }),
              "PC field outside view (+0/104c of 104b)");
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(car.u32(8), 0x40u);
    EXPECT_EQ(state.stage_length, 5u);
}

// The wheel views lie inside the physical record, wheel k at 600 + 244 * k. What the step writes
// through them therefore shows up in a watch on the physical record.
struct Common {
    CarWork car;
    PhysicalWork physical;
    Parameters params;
    PcCommonPlCarParentInputs in;
    CallLog log;
    Seq run() {
        const Bytes wheels[4] = {physical.wheel(0), physical.wheel(1), physical.wheel(2), physical.wheel(3)};
        common_pl_car_4a8100(car.view(), physical.view(), params.view(), wheels, in,
                             {log.user(), &CallLog::record});
        return log.addresses();
    }
};

// The list up to 0x4A4710 is fixed, and the record mode decides the rest. Mode 7 goes to 0x4671D0
// for both kinds. Mode 3 first calls 0x4962A0 and then picks by kind, 0x4671D0 for 1 and 0x47F780
// for 0. 0x479670 comes last in each row.
TEST(CommonPlCar, CallsInTheGameOrderByRecordMode) {
    const Seq head = {0x49B2D0, 0x4A4010, 0x4A61F0, 0x4A0000, 0x517410, 0x4A2FA0, 0x4A3310, 0x4A3950,
                      0x4A7EC0, 0x519830, 0x4A1B70, 0x4A1A90, 0x4A63C0, 0x4A65C0, 0x4A1140, 0x4A1680,
                      0x458E40, 0x4A4830, 0x4A4900, 0x4A4BA0, 0x4A2400, 0x4A25F0, 0x4A2650, 0x4A2D70,
                      0x4A2910, 0x4A3D40, 0x4A45F0, 0x46EB40, 0x4A4710};
    const struct Row {
        std::uint32_t record_mode;
        std::uint8_t kind;
        Seq tail;
    } rows[] = {
        {7, 0, {0x4671D0, 0x479670}},
        {7, 1, {0x4671D0, 0x479670}},
        {3, 1, {0x4962A0, 0x4671D0, 0x479670}},
        {3, 0, {0x4962A0, 0x47F780, 0x479670}},
    };
    for (const auto& r : rows) {
        Common c;
        c.in.record_mode = r.record_mode;
        c.in.record_kind = r.kind;
        EXPECT_EQ(c.run(), concat(head, r.tail)) << r.record_mode << " " << int(r.kind);
    }
}

// Mode 16 holds the clutch only once the counter has passed 60, so 60 is free and 61 is held. Mode
// 13 holds it from frame 0, and mode 2 does not hold it even at 500.
TEST(CommonPlCar, ClutchHoldByModeAndFrame) {
    const struct Row {
        std::uint32_t mode;
        std::int16_t counter;
        bool held;
    } rows[] = {{16, 60, false}, {16, 61, true}, {13, 0, true}, {2, 500, false}};
    for (const auto& r : rows) {
        Common c;
        // The bit starts opposite to the expected result, so each row has to change it. The body
        // word starts at 7 for the same reason, since the step leaves either 0 or 1 there.
        c.car.put32(4, r.held ? 0 : 8);
        c.physical.put32(0, 7);
        c.in.mode = r.mode;
        c.in.frame_counter = r.counter;
        const auto dc = watch(c.car), dp = watch(c.physical), dq = watch(c.params);
        c.run();
        // The flag bit and the body word; the step copies the body state
        // after the hold, so both copies agree.
        EXPECT_TRUE(dc.wrote(GuestWrites().u32(4, r.held ? 8 : 0))) << r.mode << " " << r.counter;
        GuestWrites body;
        body.u32(0, r.held ? 0 : 1);
        // When the clutch is held the copied word is 0, which +240 already contained, so only the
        // free case shows a change.
        if (!r.held) body.u32(240, 1);
        EXPECT_TRUE(dp.wrote(body)) << r.mode << " " << r.counter;
        EXPECT_TRUE(dq.wrote(GuestWrites()));
    }
}

// Each wheel gets its own length and angle, so a mixed-up index would show. The front wheels give
// 10 - 1.5 = 8.5 and 11 - 1.5 = 9.5, the rear ones 12 - 0.25 = 11.75 and 13 - 0.25 = 12.75.
TEST(CommonPlCar, WheelLengthsAndTail) {
    Common c;
    for (int k = 0; k < 4; ++k) {
        c.physical.putf(600 + 244 * k + 8, 10.0f + k);
        c.physical.put16(600 + 244 * k + 48, static_cast<std::uint16_t>(0x100 * (k + 1)));
    }
    c.params.putf(1368, 1.5f);
    c.params.putf(1444, 0.25f);
    c.car.put8(3362, 0);
    c.car.put8(3492, 3);
    c.car.put32(3472, 1);
    const auto dc = watch(c.car), dp = watch(c.physical), dq = watch(c.params);
    c.run();
    // The rolling angles, and the two counters above 0 counted down (+3362
    // stays at 0).
    EXPECT_TRUE(dc.wrote(GuestWrites()
                             .u16(64, 0x100)
                             .u16(66, 0x200)
                             .u16(68, 0x300)
                             .u16(70, 0x400)
                             .u8(3492, 2)
                             .u32(3472, 0)));
    // The body word of the clutch step and its copy at +240, and each
    // wheel's length: +8 less row 18 at the front, row 19 at the rear.
    EXPECT_TRUE(dp.wrote(GuestWrites()
                             .u32(0, 1)
                             .u32(240, 1)
                             .f32(600 + 40, 8.5f)
                             .f32(600 + 244 + 40, 9.5f)
                             .f32(600 + 488 + 40, 11.75f)
                             .f32(600 + 732 + 40, 12.75f)));
    EXPECT_TRUE(dq.wrote(GuestWrites()));
}

// Only the physical view is too short here, as the wheel views come from a full record. The 9 must
// survive, because the clutch step would have made it 0 or 1.
TEST(CommonPlCar, AShortViewRaisesBeforeAnything) {
    Common c;
    Record physical(2047);
    physical.put32(0, 9);
    const Bytes wheels[4] = {c.physical.wheel(0), c.physical.wheel(1), c.physical.wheel(2), c.physical.wheel(3)};
    EXPECT_THROW(common_pl_car_4a8100(c.car.view(), physical.view(), c.params.view(), wheels, c.in,
                                      {c.log.user(), &CallLog::record}),
                 std::out_of_range);
    EXPECT_TRUE(c.log.calls.empty());
    EXPECT_EQ(physical.u32(0), 9u);
}

TEST(PasPlCarCtrl, ByInputByteAndWheelWord) {
    const Seq own = {0x4A2650, 0x409F30, 0x40A0D0, 0x40A010, 0x4A2EE0, 0x4A4710};
    // These are the edges of the ranges. Kinds 1 to 7 and 15 run the step's own calls, while 0 and
    // 8 to 14 hand over to 0x4A8330.
    for (std::uint8_t kind : {0, 1, 7, 8, 14, 15}) {
        CarWork car;
        PhysicalWork physical;
        Record in(196);
        in.put8(0, kind);
        for (int i = 0; i < 4; ++i) {
            const std::size_t g = 48 * static_cast<std::size_t>(i);
            in.putf(g + 8, 1.0f);
            in.putf(g + 16, 4.0f);
            in.put32(g + 20, 0x70 + i);
            // Wheel 1 gets the word 1, which marks it as done. It then makes only the first two of
            // its four calls, and its word in the car at +588 + 4 ends as 0 and not 1.
            in.put32(g + 24, i == 1 ? 1 : 0x20 + i);
            in.putf(g + 32, 0.5f);
            in.put32(g + 40, 0xA0 + i);
        }
        car.putf(308 + 12 * 2, 10.0f);
        CallLog log;
        const Bytes wheels[4] = {physical.wheel(0), physical.wheel(1), physical.wheel(2), physical.wheel(3)};
        pas_pl_car_ctrl_475720(car.view(), wheels, in.view(), {log.user(), &CallLog::record});

        Seq want = {0x4755C0, 0x4872F0};
        if (kind != 0 && (kind < 8 || kind > 14))  // the player's own children
            want = concat(want, own);
        else
            want.push_back(0x4A8330);
        want.push_back(0x409F90);
        for (std::uint32_t i = 0; i < 4; ++i) {
            want = concat(want, {0x40A7D0, 0x43EB60});
            if (i != 1) want = concat(want, {0x46BBF0, 0x43D390});
        }
        want.push_back(0x40A010);
        EXPECT_EQ(log.addresses(), want) << int(kind);
        // The first call passes all ones in place of a wheel number.
        EXPECT_EQ(log.calls[0].second, 0xFFFFFFFFu);
        EXPECT_EQ(log.calls[want.size() - 2].second, 3u);  // the last wheel's 0x43D390

        EXPECT_NE(car.u32(4) & (1u << 23), 0u);
        EXPECT_EQ(physical.u32(600 + 244 + 16), 0x71u);  // the wheel word is copied even when done
        EXPECT_EQ(car.u32(588 + 4), 0u);                 // wheel 1 done
        EXPECT_EQ(car.u32(588 + 8), 0x22u);
        EXPECT_EQ(physical.f32(600 + 488 + 60), 4.0f);
        EXPECT_EQ(physical.f32(600 + 488 + 228), 1.0f);
        EXPECT_EQ(car.f32(308 + 24), 13.5f);  // ((4 + 0.5) - 1) + 10
        EXPECT_EQ(physical.u32(600 + 488 + 112), 0xA2u);
    }
}

// Without a callback each call is counted as a hole and the step carries on. The text on stderr
// comes once per routine however often it is called, which is why everything runs twice here.
TEST(PlCarServices, AnEmptyCallbackIsOneHolePerRoutineAndTheStepGoesOn) {
    // The counts outlast a single test, so what earlier tests left must go before the totals below
    // mean anything.
    service_hole_reset_for_tests();
    testing::internal::CaptureStderr();
    for (int run = 0; run < 2; ++run) {
        Ctrl c;
        c.car.put32(92, 1);
        c.in.route = 1;
        game_pl_car_ctrl_4a8330(c.car.view(), c.in, c.state, {});
        EXPECT_EQ(c.car.u32(96), 101u);  // the step went on
        Common m;
        m.in.mode = 13;
        const Bytes wheels[4] = {m.physical.wheel(0), m.physical.wheel(1), m.physical.wheel(2), m.physical.wheel(3)};
        common_pl_car_4a8100(m.car.view(), m.physical.view(), m.params.view(), wheels, m.in, {});
        EXPECT_NE(m.car.u32(4) & 8, 0u);
        Record in(196);
        pas_pl_car_ctrl_475720(m.car.view(), wheels, in.view(), {});
        network_tail_forward_46c390(m.car.view(), m.physical.view(), {});
    }
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* routine :
         {"game_pl_car_ctrl_4a8330", "common_pl_car_4a8100", "pas_pl_car_ctrl_475720", "network_tail_forward_46c390"}) {
        std::size_t lines = 0;
        for (std::size_t at = err.find(routine); at != std::string::npos; at = err.find(routine, at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << routine << "\n" << err;
    }
    // kHead alone has 22 calls, so two runs pass this lower bound easily. The forward makes
    // exactly one call per run, hence the exact 2 at the end.
    EXPECT_GT(service_hole_count("game_pl_car_ctrl_4a8330", "svc.callback"), 20u);
    EXPECT_GT(service_hole_count("common_pl_car_4a8100", "services.callback"), 20u);
    EXPECT_GT(service_hole_count("pas_pl_car_ctrl_475720", "svc.callback"), 10u);
    EXPECT_EQ(service_hole_count("network_tail_forward_46c390", "services.callback"), 2u);
}

TEST(NetworkTail, StateWordAndForward) {
    // The state word occupies bytes 96 to 99, so a view of 100 bytes is the shortest that works
    // and 99 must raise.
    Record small(99), view(100);
    view.put32(96, 0xCAFE);
    EXPECT_THROW(network_tail_state_55a930(small.view()), std::out_of_range);
    EXPECT_EQ(network_tail_state_55a930(view.view()), 0xCAFEu);
    struct Seen {
        std::uint32_t address = 0;
        std::uint8_t* first = nullptr;
        std::uint64_t second = 0;
    } seen;
    PcNetworkTailServices services;
    services.user = reinterpret_cast<std::uintptr_t>(&seen);
    services.callback = [](std::uint64_t user, std::uint32_t address, Bytes a, Bytes b) {
        auto* s = reinterpret_cast<Seen*>(static_cast<std::uintptr_t>(user));
        s->address = address;
        s->first = a.data;
        s->second = b.size;
    };
    // The forward passes both views on as they are: the callback sees the caller's own buffer and
    // not a copy, and the 99-byte view goes through without a length check.
    network_tail_forward_46c390(view.view(), small.view(), services);
    EXPECT_EQ(seen.address, 0x46C390u);
    EXPECT_EQ(seen.first, view.bytes.data());
    EXPECT_EQ(seen.second, 99u);
}

struct Braking {
    CarWork car;
    PhysicalWork physical;
    Parameters params;
    void run(std::int32_t t) { control_timeup_braking_49fb70(car.view(), physical.view(), params.view(), t); }
};

// At t frames left the stop takes 1/t of the speed and the lateral part 1/t of what remains. For t
// = 10, 3 goes to 2.7 and then to 2.43. The change at +456 counts 60.2 times and is added to the
// share, so for t = 2 the step is -1 + 1.5 = 0.5, leaving 2.5, and half of that is 1.25.
TEST(TimeupBraking, ByFramesLeft) {
    const struct Row {
        std::int32_t t;
        float speed_change;  // car work +456
        std::int32_t brake_in;
        float param_6080;
        std::uint16_t want_steering;
        std::int32_t want_brake, want_accelerator;
        float want_vx;
    } rows[] = {
        {61, 0.0f, 3, 1e9f, 0x1234, 3, 200, 3.0f},           // nothing
        {60, 0.0f, 3, 1e9f, 0x1234, 10, 0, 2.9008334f},     // brake raised to 10; 1/60 of each part taken
        {10, 0.0f, 30, 1e9f, 0, 30, 0, 2.43f},              // steering released
        {10, 0.0f, 30, 0.0f, 0, 255, 0, 2.43f},             // hard stop: full brake
        {2, -1.0f / 60.2f, 3, 1e9f, 0, 10, 0, 1.25f},       // l = -1 + 1.5, then half the lateral part
        {1, -1.0f / 60.2f, 3, 1e9f, 0, 10, 0, 1.0f},        // l = -1 + 3, no lateral correction
        {0, 0.0f, 3, 1e9f, 0, 255, 0, 3.0f},                // done at once
    };
    for (const auto& r : rows) {
        Braking b;
        // Steering and both pedals start away from their rest values, so each release or raise
        // shows as a change.
        b.car.put16(514, 0x1234);
        b.car.put32(56, static_cast<std::uint32_t>(r.brake_in));
        b.car.put32(52, 200);
        b.car.putf(452, 0.5f);
        b.car.putf(456, r.speed_change);
        b.params.putf(6080, r.param_6080);
        b.physical.vec(92, 3.0f, 0.0f, 0.0f);  // sideways to the reference heading 0
        b.physical.vec(1576, 0.0f, 1.0f, 0.0f);
        const auto car = watch(b.car), physical = watch(b.physical), params = watch(b.params);
        b.run(r.t);
        GuestWrites pedals;
        if (r.want_steering != 0x1234) pedals.u16(514, r.want_steering);
        if (r.want_brake != r.brake_in) pedals.u32(56, static_cast<std::uint32_t>(r.want_brake));
        if (r.want_accelerator != 200) pedals.u32(52, static_cast<std::uint32_t>(r.want_accelerator));
        EXPECT_TRUE(car.wrote(pedals)) << r.t;
        // Only the velocity's x moves: the stop along it and the lateral part
        // both lie on x here.
        EXPECT_NEAR(b.physical.f32(92), r.want_vx, 2e-6f) << r.t;
        GuestWrites velocity;
        // The stored value itself goes into the list, since the comparison is of exact bytes. Its
        // size has just been checked within the tolerance.
        if (r.want_vx != 3.0f) velocity.f32(92, b.physical.f32(92));
        EXPECT_TRUE(physical.wrote(velocity)) << r.t;
        EXPECT_TRUE(params.wrote(GuestWrites())) << r.t;
    }
}

// The limit is copied to +540 as given, even when it is negative or not a number, and only the rpm
// made from it falls to 0. A limit of 100 gives 954, a factor of about 9.5, so 1e18 also passes
// 2^63 (about 9.22e18) once scaled.
TEST(SetSpeed, LimiterGearRpmAndWheels) {
    const struct Row {
        float limit;
        std::uint32_t want_rpm;
    } rows[] = {{100.0f, 954}, {1e30f, 0}, {-1e30f, 0}, {std::nanf(""), 0}, {1e18f, 0}};
    for (const auto& r : rows) {
        CarWork car;
        PhysicalWork physical;
        Parameters params;
        params.put32(4256, 5);
        params.putf(5700, r.limit);
        params.putf(2888, 0.5f);
        params.putf(2964, 0.25f);
        // The earlier speed is below the target, so the target wins. The case after the loop
        // starts at 9 instead and keeps it.
        car.putf(376, 0.1f);
        const auto dc = watch(car), dp = watch(physical), dq = watch(params);
        tcm_nos_set_speed_4a5650(car.view(), physical.view(), params.view(), 1.0f);
        constexpr float kSpeed = 2.7685492f;
        // Heading 0 drives along -z: x is -0.
        GuestWrites w;
        w.f32(452, kSpeed).f32(32, -0.0f).f32(40, -kSpeed).u32(520, 5).f32(540, r.limit).u32(60, 255);
        if (r.want_rpm != 0) w.u32(72, r.want_rpm).u32(524, r.want_rpm).u32(528, r.want_rpm);
        EXPECT_TRUE(dc.wrote(w)) << r.limit;
        // Each wheel's speed and its spin by the front or rear radius, as the
        // x87 rounds them.
        using velora::driving::X87;
        GuestWrites wheels;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const float radius = k < 2 ? 0.5f : 0.25f;
            // The expected values are worked out in X87 and rounded once, when stored. Rounding to
            // float after each operation could differ in the last bit and fail the exact
            // comparison.
            wheels.f32(600 + 244 * k + 212, (X87(kSpeed) * X87(60.2f)).stored())
                .f32(600 + 244 * k + 216, (X87(kSpeed) / X87(radius) * X87(60.2f)).stored());
        }
        EXPECT_TRUE(dp.wrote(wheels)) << r.limit;
        EXPECT_TRUE(dq.wrote(GuestWrites()));
        EXPECT_FLOAT_EQ(physical.f32(600 + 216), 2.7685492f / 0.5f * 60.2f);
    }
    // Beyond 2^63 the conversion's indefinite gives a low word of 0 (rows above).
    CarWork car;
    PhysicalWork physical;
    Parameters params;
    car.putf(376, 9.0f);
    // With this word set, the car keeps the direction it is moving in and does not take the
    // heading. The vector (3, 0, 4) has length 5 and is scaled by 9 / 5, which gives 5.4 and 7.2.
    car.put32(500, 1);
    car.vec(32, 3.0f, 0.0f, 4.0f);
    tcm_nos_set_speed_4a5650(car.view(), physical.view(), params.view(), 1.0f);
    EXPECT_EQ(car.f32(452), 9.0f);  // never slower than before
    EXPECT_FLOAT_EQ(car.f32(32), 5.4f);
    EXPECT_FLOAT_EQ(car.f32(40), 7.2f);
    CarWork still;
    // An input of 0 leaves the accelerator word at 0, where the rows above, with 1.0, expect the
    // full 255.
    tcm_nos_set_speed_4a5650(still.view(), physical.view(), params.view(), 0.0f);
    EXPECT_EQ(still.u32(60), 0u);
}

}  // namespace
}  // namespace velora::test_race_core
