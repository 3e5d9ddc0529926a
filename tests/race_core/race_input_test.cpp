// The race input mapping: the rate limiter's steps, the pedal edges, the
// dead zones, the digital steering rows, the switch bits of each layout,
// the three refusals, and the runtime's input step over a bad option byte.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "race/race_core.h"
#include "race_core/race_input.h"
#include "runtime/native_runtime.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace platform;
using test_support::thrown;

// One player's input over several frames. The context keeps the previous pedals, switches and
// steering between runs, so a test that needs a clean history makes a new one.
struct Tick {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    PcInputDevice device{};
    explicit Tick(std::uint8_t option = 4, std::uint32_t mode = 16) {
        // The option byte is placed by its guest address less the address of the block's first
        // byte. The update reads it from there on each run.
        context->frontend.g_7c23e0[0x7C24CB - 0x7C23E0] = option;
        context->mode.current = mode;
    }
    RaceInputState& input() { return context->race.car_world.input; }
    std::int32_t run(bool keyboard) {
        // One call is one frame. The flag chooses the keyboard layout or the joystick one, and
        // only the keyboard's steering goes through the limiter.
        race_input_update_453bb0(*context, device, keyboard);
        return input().analog.current.steer;
    }
};

// Steering out starts with 4, then goes up by 17 until the last step is cut to land on 127. The
// return takes a third of what is left, at least 1 and at most 20 at option 4: 127 - 20 = 107,
// later 47 - 15 = 32, and 2 - 1 = 1.
TEST(RaceInputLimiter, OptionFourOutAndBack) {
    std::vector<std::int32_t> out, back;
    std::int32_t s = 0;
    // Bounded, so that a limiter that never arrives fails at once.
    for (int i = 0; i < 32 && s != 127; ++i) out.push_back(s = pc_input_digital_steer_4537c0(127, s, 4));
    for (int i = 0; i < 32 && s != 0; ++i) back.push_back(s = pc_input_digital_steer_4537c0(0, s, 4));
    EXPECT_EQ(out, (std::vector<std::int32_t>{4, 21, 38, 55, 72, 89, 106, 123, 127}));
    EXPECT_EQ(back, (std::vector<std::int32_t>{107, 87, 67, 47, 32, 22, 15, 10, 7, 5, 4, 3, 2, 1, 0}));
    // From 0 a small step is one unit; across zero the return rule applies.
    EXPECT_EQ(pc_input_digital_steer_4537c0(3, 0, 0), 1);
    EXPECT_EQ(pc_input_digital_steer_4537c0(-3, 0, 0), -1);
    EXPECT_EQ(pc_input_digital_steer_4537c0(-100, 50, 0), 34);  // -150 / 3 limited to 16
    // At the target already, so no minimum step of 1 is taken and the value doesn't hunt around
    // it.
    EXPECT_EQ(pc_input_digital_steer_4537c0(5, 5, 0), 5);
}

// The same steps through the tick: the keyboard layout with a full left
// stick, then released.
TEST(RaceInputTick, KeyboardSteeringFollowsTheLimiter) {
    Tick t;
    // As a signed 16-bit value this is -32768. The nine results mirror the rising row of the
    // limiter test, so both directions use the same steps.
    t.device.values[14] = 0x8000;  // -1.0
    std::vector<std::int32_t> out;
    for (int i = 0; i < 9; ++i) out.push_back(t.run(true));
    EXPECT_EQ(out, (std::vector<std::int32_t>{-4, -21, -38, -55, -72, -89, -106, -123, -127}));
    t.device.values[14] = 0;
    std::vector<std::int32_t> back;
    for (int i = 0; i < 15; ++i) back.push_back(t.run(true));
    EXPECT_EQ(back, (std::vector<std::int32_t>{-107, -87, -67, -47, -32, -22, -15, -10, -7, -5, -4, -3, -2, -1, 0}));
    EXPECT_EQ(t.input().steering_option, 4);
}

// An edge compares bits and not sizes: the new value with the old value's bits taken out must be
// above 127. Going from 0 to 255 leaves 255 and is an edge; staying at 255 leaves 0.
TEST(RaceInputTick, PedalEdges) {
    Tick t;
    t.device.values[13] = 0;
    t.run(true);
    t.device.values[13] = 255;
    t.run(true);
    EXPECT_EQ(t.input().analog.accel_edge, 1u);
    EXPECT_EQ(t.input().analog.current.accel, 255u);
    EXPECT_EQ(t.input().analog.previous.accel, 0u);
    t.run(true);
    EXPECT_EQ(t.input().analog.accel_edge, 0u);
    t.device.values[13] = 200;
    t.run(true);
    t.device.values[13] = 255;
    t.run(true);
    EXPECT_EQ(t.input().analog.accel_edge, 0u);  // 255 & ~200 is 55
    t.device.values[12] = 255;
    t.run(true);
    EXPECT_EQ(t.input().analog.brake_edge, 1u);
    // An edge is more than 127 newly set bits, on either pedal.
    const struct {
        // From 128 to 255 leaves 127 and is no edge, while from 127 to 255 leaves 128 and is one,
        // although the second rise is only one unit larger.
        std::uint16_t from, to;
        std::uint32_t edge;
    } cases[] = {{0, 127, 0}, {0, 128, 1}, {127, 255, 1}, {128, 255, 0}, {1, 255, 1}};
    for (const auto& c : cases)
        for (std::size_t pedal : {13u, 12u}) {
            // A new state for each pair, as the first run must record the starting value as
            // previous before the second run can be judged against it.
            Tick p;
            p.device.values[pedal] = c.from;
            p.run(true);
            p.device.values[pedal] = c.to;
            p.run(true);
            const auto& a = p.input().analog;
            EXPECT_EQ(pedal == 13 ? a.accel_edge : a.brake_edge, c.edge) << c.from << " -> " << c.to << " " << pedal;
        }
}

// The raw value over 32768 loses the dead zone, is stretched back to the full range and is
// multiplied by 127. The product is cut toward zero, so 0.375 gives 47 and -0.375 gives -47.
TEST(RaceInputTick, DeadZonesOfBothLayouts) {
    const struct Case {
        bool keyboard;
        std::int16_t raw;
        std::int32_t axis;
    } cases[] = {
        {true, 6553, 0},       // 0.19998: inside the keyboard's 0.2
        {true, 16384, 47},     // (0.5 - 0.2) / 0.8 = 0.375
        {true, -16384, -47},
        {false, 255, 0},       // below 0.0078125
        {false, 257, 0},       // 0.0000305 past it: 127 x 3e-5 truncates to 0
        {false, 1000, 2},      // 127 x 0.0229 (3 were the zone not taken out)
        {false, -1000, -2},
        {false, 16384, 63},    // (0.5 - 0.0078125) / 0.9921875
        {false, -32768, -127},
    };
    for (const Case& c : cases) {
        Tick t;
        // The same raw value goes into four device values, so that all four axes can be checked
        // together in either layout.
        for (std::size_t i : {14u, 15u, 21u, 22u}) t.device.values[i] = static_cast<std::uint16_t>(c.raw);
        t.run(c.keyboard);
        for (int a = 0; a < 4; ++a) EXPECT_EQ(t.input().analog.current.axes[a], c.axis) << c.raw << " " << a;
        // Left out for the keyboard, whose steering moves by limiter steps and would not reach the
        // axis value in one frame.
        if (!c.keyboard) { EXPECT_EQ(t.input().analog.current.steer, c.axis) << c.raw; }
    }
}

TEST(RaceInputTick, DigitalRatesByRow) {
    const struct Case {
        std::uint8_t option;
        std::uint32_t mode;
        float want;
    } cases[] = {{0, 16, 0.06f}, {4, 16, 0.10f}, {8, 16, 0.14f}, {0, 18, 0.14f}, {99, 18, 0.14f}};
    for (const Case& c : cases) {
        Tick t(c.option, c.mode);
        t.device.buttons = 0x80;
        t.run(false);  // joystick 0: no limiter
        EXPECT_EQ(t.input().digital_steer, c.want) << int(c.option) << " " << c.mode;
        // The product is truncated: 127 * 0.06 is 7.62 and steers 7.
        EXPECT_EQ(t.input().analog.current.steer, static_cast<std::int32_t>(127.0f * c.want));
        // Released, it returns toward 0 without crossing.
        t.device.buttons = 0;
        t.run(false);
        EXPECT_EQ(t.input().digital_steer, 0.0f);
    }
    Tick t(4, 16);
    t.device.buttons = 0x100;
    // At 0.10 a frame the end is reached in about ten frames; the rest show that it holds at
    // exactly -1.
    for (int i = 0; i < 12; ++i) t.run(false);
    EXPECT_EQ(t.input().digital_steer, -1.0f);
    EXPECT_EQ(t.input().analog.current.steer, -127);
}

// Held either way the digital steering stops at 1 and -1; released, it
// returns toward 0 a step a frame from either side and stops there.
TEST(RaceInputTick, DigitalSteeringClampsAndReturnsFromBothSides) {
    for (const std::uint32_t button : {0x80u, 0x100u}) {
        SCOPED_TRACE(button);
        // Multiplying by the end's sign makes both directions positive, so one set of comparisons
        // serves both.
        const float end = button == 0x80 ? 1.0f : -1.0f;
        Tick t(4, 16);
        t.device.buttons = button;
        for (int i = 0; i < 12; ++i) t.run(false);
        EXPECT_EQ(t.input().digital_steer, end);
        t.device.buttons = 0;
        t.run(false);
        const float one = t.input().digital_steer;
        EXPECT_GT(one * end, 0.0f);
        EXPECT_LT(one * end, 1.0f);
        t.run(false);
        EXPECT_LT(t.input().digital_steer * end, one * end);
        // More frames than the return needs, so a value that swung around 0 instead of stopping
        // there would be caught.
        for (int i = 0; i < 60; ++i) t.run(false);
        EXPECT_EQ(t.input().digital_steer, 0.0f);
    }
}

// One button can raise two switch bits, and the same button differs by layout: 0x8 adds 0x40 on
// joystick 0 and 0x80 on joystick 1.
TEST(RaceInputSwitches, EachLayoutMapsItsBits) {
    const struct Case {
        PcInputConfig config;
        std::uint32_t bits;
        std::uint32_t want;
    } cases[] = {
        {pc_input_keyboard_config(), 0x2, 0x4 | 0x80},
        {pc_input_keyboard_config(), 0x4, 0x8 | 0x40},
        {pc_input_keyboard_config(), 0x8, 0x10},
        {pc_input_keyboard_config(), 0x10, 0x20 | 0x40000},
        {pc_input_joystick_config(0), 0x8, 0x10 | 0x40},
        {pc_input_joystick_config(1), 0x8, 0x10 | 0x80},
        {pc_input_joystick_config(1), 0x2, 0x4 | 0x40},
        {pc_input_joystick_config(2), 0x2000, 0x80},
        {pc_input_joystick_config(3), 0x1000, 0x40},
        {pc_input_joystick_config(3), 0x1 | 0x200 | 0x40 | 0x20 | 0x100 | 0x80 | 0x800 | 0x400,
         0x1 | 0x2 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000},
        {pc_input_joystick_config(0), 0x100000 | 0x8000000, 0x100 | 0x200},
    };
    for (const Case& c : cases) {
        // An empty record has no previous bits, so on the first call everything held also counts
        // as pressed.
        PcInputSwitchRecord r;
        PcInputDevice d{};
        d.buttons = c.bits;
        EXPECT_EQ(pc_input_switch_453640(r, d, c.config), c.want) << std::hex << c.bits;
        EXPECT_EQ(r.current, c.want);
        EXPECT_EQ(r.pressed, c.want);
        d.buttons = 0;
        // The second call moves the old bits to previous. With no button held, all of them are
        // reported as released and none as pressed.
        pc_input_switch_453640(r, d, c.config);
        EXPECT_EQ(r.previous, c.want);
        EXPECT_EQ(r.released, c.want);
        EXPECT_EQ(r.pressed, 0u);
    }
    const PcInputConfig j2 = pc_input_joystick_config(2);
    EXPECT_EQ(j2.accel_value, 23u);
    EXPECT_EQ(j2.brake_value, 24u);
    EXPECT_EQ(pc_input_joystick_config(3).accel_value, 1u);
}

// Joystick layouts 0 to 3 exist, so 4 is the first one refused. Options go up to 8 in mode 16,
// which makes 9 the first one out.
TEST(RaceInputRefusals, TheThreeTexts) {
    Tick t;
    t.input().joystick_config = 4;
    EXPECT_EQ(thrown<std::out_of_range>([&] { t.run(false); }), "7D6880 joystick configuration outside 5A7B50");
    Tick o(9, 16);
    EXPECT_EQ(thrown<std::out_of_range>([&] { o.run(false); }), "7C24CB steering option outside 5A7C30");
    Tick k(0xFF, 18);  // the limiter checks the option in every mode
    EXPECT_EQ(thrown<std::out_of_range>([&] { k.run(true); }), "7C24CB steering option outside 5A7C30");
    PcInputConfig bad = pc_input_keyboard_config();
    // The index is set by hand on an otherwise good layout, so the refusal can only come from the
    // steering value.
    bad.steer_value = 48;
    PcInputAnalog a;
    float m = 0;
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_input_analog_453860(a, m, PcInputDevice{}, bad, 0, 16); }),
              "input axis index outside the device record");
}

// The runtime's input step catches the refusal: the tick's switch record
// stays written and the loop goes on.
TEST(RaceInputTick, TheRuntimeInputStepSurvivesABadOptionByte) {
    Tick t(9, 16);
    NativeInputServices input;
    NativeRuntimeLoopServices loop;
    loop.input = &input;
    // The bridge holds plain pointers to the context and the loop services, which must therefore
    // outlive it.
    NativeFrameBridge bridge{t.context.get(), &loop};
    // A mark to follow: finding it in previous afterwards proves that the switch step ran before
    // the option was refused. Current is 0 because no button is held.
    t.input().switches.current = 0x55;
    EXPECT_NO_THROW(native_frame_platform_call(&bridge, 0x453BB0, nullptr, 0));
    EXPECT_EQ(t.input().switches.previous, 0x55u);
    EXPECT_EQ(t.input().switches.current, 0u);
    // The bad option is stored before it is refused, so the state shows the value that caused the
    // refusal.
    EXPECT_EQ(t.input().steering_option, 9);
    // A second frame meets the same refusal and is caught again, so the first one leaves nothing
    // behind that stops the loop.
    EXPECT_NO_THROW(native_frame_platform_call(&bridge, 0x453BB0, nullptr, 0));
}

}  // namespace
}  // namespace velora::test_race_core
