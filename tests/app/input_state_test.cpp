// The host's default mapping from a pad snapshot to one poll's input, used
// when no pad-to-game hook is installed, and the fixed-step clock.
#include "app/frame_clock.h"
#include "app/input_state.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace velora::runtime;
using velora::platform::NativeInputState;

// Builds a connected snapshot. Held and newly pressed bits are separate arguments, and a bit given
// in one is not added to the other, so a test can hold a button without an edge. The right stick
// keeps its default unless the test sets it afterwards.
PadSnapshot snap_of(std::uint64_t held, std::uint64_t pressed, std::int32_t lx = 0, std::int32_t ly = 0) {
    PadSnapshot s;
    s.connected = 1;
    s.held = held;
    s.pressed = pressed;
    s.left_x = lx;
    s.left_y = ly;
    return s;
}

TEST(InputStateLayout, PadBlockAndDeviceRecordKeepTheirSizes) {
    EXPECT_EQ(sizeof(velora::platform::PcDirectInputPad), 72u);
    EXPECT_EQ(sizeof(velora::platform::PcInputDevice), 100u);
    const NativeInputState fresh{};
    EXPECT_EQ(fresh.pad.pov, 0xFFFFFFFFu) << "a new state has the hat centred";
    // These checks fix the order of the fields, not their distances: a field may grow, but moving
    // one across its neighbour fails.
    EXPECT_LT(offsetof(NativeInputState, stick_bytes), offsetof(NativeInputState, menu_pressed));
    EXPECT_LT(offsetof(NativeInputState, pad), offsetof(NativeInputState, pad_present));
    EXPECT_LT(offsetof(NativeInputState, exit_request), offsetof(NativeInputState, held));
    EXPECT_LT(offsetof(NativeInputState, released), offsetof(NativeInputState, full_sticks));
}

TEST(DefaultMapping, SteeringFromDpadOrStick) {
    struct Case {
        std::uint64_t held;
        std::int32_t left_x;
        std::int32_t steering;
    };
    // A direction bit beats an opposite stick, and right beats left when both are held. Otherwise
    // the stick is divided by 256 towards zero and clamped to -128..127: 1480 gives 5, -255 gives
    // 0 where rounding down would give -1, and 40000 gives 156, which is clamped to 127.
    const Case cases[] = {{snap::kRight | snap::kLeft, -32768, 127},
                          {snap::kLeft, 32512, -128},
                          {0, -32768, -128},
                          {0, 32512, 127},
                          {0, 40000, 127},
                          {0, -40000, -128},
                          {0, -255, 0},
                          {0, 256 * 5 + 200, 5}};
    for (const Case& c : cases) {
        NativeInputState st{};
        default_input_state(snap_of(c.held, 0, c.left_x), 32, true, false, st);
        EXPECT_EQ(st.steering, c.steering) << c.left_x;
    }
}

TEST(DefaultMapping, PedalsAndEdgesFromSnapshotBits) {
    NativeInputState st{};
    // A and the left trigger are only held, the right shoulder and down are also newly pressed.
    // Pedals follow the held bits, while shifting and confirming need the press, so A gives full
    // accelerator but no confirm.
    default_input_state(snap_of(snap::kA | snap::kZL | snap::kR | snap::kDown, snap::kR | snap::kDown), 16, true,
                        false, st);
    EXPECT_EQ(st.accelerator, 255);
    EXPECT_EQ(st.brake, 255);
    EXPECT_EQ(st.pedal_accelerator, 255);
    EXPECT_EQ(st.shift_up, 1);
    EXPECT_EQ(st.shift_down, 0);
    EXPECT_EQ(st.dpad_pressed[3], 1);
    EXPECT_EQ(st.confirm, 0) << "A is held, not newly pressed";
    EXPECT_EQ(st.menu_held & 0x2, 0x2u) << "the right shoulder is held";
    EXPECT_EQ(st.pad.buttons[0], 0x80);
    EXPECT_EQ(st.pad.buttons[10], 0x80) << "the left trigger from its bit";
    EXPECT_EQ(st.pad.pov, 18000u);
    EXPECT_EQ(st.pad_present, 1);

    NativeInputState none{};
    // The snapshot itself is connected here while the host's flag is false, which shows that
    // pad_present does not come from the snapshot. One press of plus gives both start and confirm.
    default_input_state(snap_of(snap::kPlus, snap::kPlus), 32, false, false, none);
    EXPECT_EQ(none.start, 1);
    EXPECT_EQ(none.confirm, 1);
    EXPECT_EQ(none.menu_pressed, 0x1u);
    EXPECT_EQ(none.accelerator, 0);
    EXPECT_EQ(none.pad_present, 0) << "follows the host's pad-present flag";
}

TEST(DefaultMapping, SticksAreClampedAndYIsNegatedForTheGame) {
    // 32768 is one past the signed 16-bit maximum. Negated for the pad block it becomes -32768,
    // which fits, and divided by 256 it gives the stick byte -128.
    PadSnapshot s = snap_of(0, 0, -32768, 32768);
    s.right_x = 32512;
    s.right_y = -32512;
    NativeInputState st{};
    default_input_state(s, 16, true, false, st);
    EXPECT_EQ(st.stick_bytes[0], -128);
    EXPECT_EQ(st.stick_bytes[1], -128);
    EXPECT_EQ(st.stick_bytes[2], 127);
    EXPECT_EQ(st.stick_bytes[3], 127);
    EXPECT_EQ(st.pad.x, -32768);
    EXPECT_EQ(st.pad.y, -32768) << "up on the stick is negative in the pad block";
    EXPECT_EQ(st.pad.rx, 32512);
    EXPECT_EQ(st.pad.ry, 32512);
    EXPECT_EQ(static_cast<std::int16_t>(st.full_steering), -32768);
    EXPECT_EQ(st.full_sticks[0], -32768);
    EXPECT_EQ(st.full_sticks[1], 32768) << "the full-scale sticks are the snapshot's values unchanged";
    EXPECT_EQ(st.full_sticks[3], -32512);

    // Clamping has to cover the negated axis too: -100000 turns into 100000 and then stops at
    // 32767.
    PadSnapshot loose = snap_of(0, 0, 100000, -100000);
    NativeInputState clamped{};
    default_input_state(loose, 16, true, false, clamped);
    EXPECT_EQ(clamped.pad.x, 32767);
    EXPECT_EQ(clamped.pad.y, 32767);
    EXPECT_EQ(static_cast<std::int16_t>(clamped.full_steering), 32767);
}

// The held bits and the steering still count without a connection: 20000 / 256 is 78 after
// truncation. The stick bytes, the menu edges and the pad block keep their fresh values, with the
// hat centred.
TEST(DefaultMapping, DisconnectedSnapshotLeavesThePadBlockAlone) {
    PadSnapshot s = snap_of(snap::kA, snap::kA, 20000);
    s.connected = 0;
    NativeInputState st{};
    default_input_state(s, 32, true, false, st);
    EXPECT_EQ(st.connected, 0);
    EXPECT_EQ(st.accelerator, 255);
    EXPECT_EQ(st.steering, 78);
    EXPECT_EQ(st.stick_bytes[0], 0);
    EXPECT_EQ(st.menu_pressed, 0u);
    EXPECT_EQ(st.pad.x, 0);
    EXPECT_EQ(st.pad.pov, 0xFFFFFFFFu);
}

TEST(DefaultMapping, ExitOnTheChordsPressOrAHostFailure) {
    struct Case {
        std::uint64_t held, pressed;
        bool failed;
        std::uint8_t exit;
    };
    // An exit needs the whole chord held and one of its own buttons newly pressed. Holding the
    // chord therefore does not repeat the request, pressing A during it does nothing, and pressing
    // both shoulders without the rest is not enough. A host failure asks for the exit with no
    // button at all.
    const Case cases[] = {{snap::kExitChord, snap::kPlus, false, 1},
                          {snap::kExitChord, snap::kL, false, 1},
                          {snap::kExitChord, 0, false, 0},
                          {snap::kExitChord, snap::kA, false, 0},
                          {snap::kL | snap::kR, snap::kL | snap::kR, false, 0},
                          {0, 0, true, 1}};
    for (const Case& c : cases) {
        NativeInputState st{};
        default_input_state(snap_of(c.held, c.pressed), 16, true, c.failed, st);
        EXPECT_EQ(st.exit_request, c.exit) << c.held << "/" << c.pressed;
    }
}

TEST(FixedStepClock, PeriodFromTheVariable) {
    struct Case {
        const char* value;
        double period;
    };
    // Text that is missing, not a number or below 1 falls back to a period of one second, so "0.5"
    // does not give two seconds.
    const Case cases[] = {{"120", 1e9 / 120}, {"60", 1e9 / 60}, {"0", 1e9},   {"text", 1e9},
                          {"0.5", 1e9},       {"-30", 1e9},     {"nan", 1e9}, {nullptr, 1e9}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(fixed_step_period_ns(c.value), c.period) << (c.value ? c.value : "");
    // The period keeps its fraction and is cut to whole nanoseconds after multiplying by the frame
    // count. Adding up cut periods would drift: 120 times 8333333 is 999999960, not 1000000000.
    EXPECT_EQ(fixed_step_ticks(fixed_step_period_ns("120"), 120), 1000000000u);
    EXPECT_EQ(fixed_step_ticks(fixed_step_period_ns("120"), 1), 8333333u);
    EXPECT_EQ(fixed_step_ticks(fixed_step_period_ns("60"), 0), 0u);
}

TEST(FixedStepClock, InstalledClockAdvancesOnePeriodPerDrawnFrame) {
    // The variable has to be set before the first installation in the process, since a later one
    // does not read a new rate.
    setenv("VLR_HOST_FRAME_HZ", "120", 1);
    std::uint64_t drawn = 0;
    velora::platform::NativeRuntimePlatform record = velora::platform::make_system_runtime_platform();
    install_fixed_step_clock(record, [&] { return drawn; });
    EXPECT_EQ(record.frequency(record.user), 1000000000u);
    EXPECT_EQ(record.ticks(record.user), 0u);
    drawn = 120;
    EXPECT_EQ(record.ticks(record.user), 1000000000u);
    // The period and the frame source are fixed by the first installation.
    setenv("VLR_HOST_FRAME_HZ", "30", 1);
    velora::platform::NativeRuntimePlatform other = velora::platform::make_system_runtime_platform();
    // With its own source and rate this record would read 33333333. It reads 120 frames of 1/120
    // second instead, so the clock is shared between records.
    install_fixed_step_clock(other, [] { return std::uint64_t{1}; });
    EXPECT_EQ(other.ticks(other.user), 1000000000u);
}

}  // namespace
