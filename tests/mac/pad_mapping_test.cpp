// The mapping of a DualSense-style pad (or the keyboard standing in for it)
// to the game's input of one poll.
#include "app/pad_mapping.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace velora::ps5;
using velora::platform::NativeInputState;

// Marks the sample connected, since a disconnected one is mapped as if no button were held. Sticks
// and triggers keep the defaults of PadSample, so a test sets just the axes it examines.
PadSample sample(std::uint32_t buttons) {
    PadSample s;
    s.connected = 1;
    s.buttons = buttons;
    return s;
}

TEST(PadMapping, ExitChordFiresOnTheFrameTheLastButtonGoesDownOnly) {
    DualSenseInput input;
    // One DualSenseInput must see all six steps, because the request is judged against the frame
    // before. Frame 2 completes the chord and fires, frame 3 merely holds it and gives 0, frame 4
    // lets one button go, and frame 5 completes it again and fires a second time.
    const std::uint32_t steps[] = {pad::kL1, pad::kL1 | pad::kR1, pad::kExitChord, pad::kExitChord,
                                   pad::kL1 | pad::kR1, pad::kExitChord};
    const std::uint8_t exits[] = {0, 0, 1, 0, 0, 1};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(input.update(sample(steps[i]), 32).exit_request, exits[i]) << "frame " << i;
    }
    // All three at once in one frame count too.
    DualSenseInput fresh;
    EXPECT_EQ(fresh.update(sample(pad::kExitChord), 16).exit_request, 1);
}

TEST(PadMapping, StickBytesAtTheirLimits) {
    struct Case {
        std::uint8_t byte;
        std::int32_t full;
        std::int16_t centred;
    };
    // The two sides of the centre scale differently. Below 128 a step is 256, so 127 gives -256
    // and 0 gives -32768; above it a step is 32767/127 cut to a whole number, so 129 gives 258 and
    // 255 gives exactly 32767, the top of a signed 16-bit value. The centred form is just the byte
    // minus 128.
    const Case cases[] = {{0, -32768, -128}, {1, -32512, -127}, {127, -256, -1},
                          {128, 0, 0},       {129, 258, 1},     {255, 32767, 127}};
    for (const Case& c : cases) {
        EXPECT_EQ(full_scale(c.byte), c.full) << int(c.byte);
        DualSenseInput input;
        PadSample s = sample(0);
        s.left_x = s.left_y = s.right_x = s.right_y = c.byte;
        const NativeInputState st = input.update(s, 32);
        EXPECT_EQ(st.full_sticks[0], c.full);
        // For byte 0 this expects +32768, one more than 16 bits can hold, so the full-scale sticks
        // need a wider type than the centred ones.
        EXPECT_EQ(st.full_sticks[1], -c.full) << "y grows upwards in the full-scale sticks";
        EXPECT_EQ(st.full_sticks[2], c.full);
        EXPECT_EQ(st.full_sticks[3], -c.full);
        EXPECT_EQ(st.pad.x, c.full);
        EXPECT_EQ(st.pad.y, c.full) << "y grows downwards in the pad block";
        EXPECT_EQ(st.pad.rx, c.full);
        EXPECT_EQ(st.pad.ry, c.full);
        EXPECT_EQ(st.stick_bytes[0], c.centred);
        EXPECT_EQ(st.stick_bytes[3], c.centred);
        EXPECT_EQ(st.steering, c.centred);
        // Both sides are cut to their low 16 bits, so this check says nothing about the upper half
        // of full_steering.
        EXPECT_EQ(static_cast<std::int16_t>(st.full_steering), static_cast<std::int16_t>(c.full));
    }
}

TEST(PadMapping, TriggersAndPedals) {
    struct Case {
        std::uint32_t buttons;
        std::uint8_t left, right;
        std::int32_t brake, accelerator;
        std::uint8_t left_button, right_button;
    };
    // The pedals and pad buttons 10 and 11 follow different rules. A pedal takes the trigger byte,
    // or 255 while its face button is held, as with bytes 10 and 20 in the A and B row. A pad
    // button shows 0x80 when the trigger byte is above 64 or the trigger bit is set, whatever the
    // pedal reads.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0, 64, 65, 64, 65, 0, 0x80},          // the pad button shows above 64
        {0, 127, 127, 127, 127, 0x80, 0x80},   // below the trigger bit, above the pad button threshold
        {pad::kL2 | pad::kR2, 255, 255, 255, 255, 0x80, 0x80},
        {pad::kA | pad::kB, 10, 20, 255, 255, 0, 0},
        {pad::kL2, 0, 0, 0, 0, 0x80, 0},      // the keyboard's S key: the bit alone
    };
    for (const Case& c : cases) {
        DualSenseInput input;
        PadSample s = sample(c.buttons);
        s.left_trigger = c.left;
        s.right_trigger = c.right;
        const NativeInputState st = input.update(s, 16);
        EXPECT_EQ(st.brake, c.brake);
        EXPECT_EQ(st.accelerator, c.accelerator);
        EXPECT_EQ(st.pedal_brake, c.brake);
        EXPECT_EQ(st.pedal_accelerator, c.accelerator);
        EXPECT_EQ(st.pad.buttons[10], c.left_button) << int(c.left);
        EXPECT_EQ(st.pad.buttons[11], c.right_button) << int(c.right);
    }
}

TEST(PadMapping, SteeringPrefersTheDpadRightOverLeft) {
    DualSenseInput input;
    PadSample s = sample(pad::kLeft | pad::kRight);
    s.left_x = 255;  // as the keyboard leaves it with both arrows down
    EXPECT_EQ(input.update(s, 16).steering, 127);
    // Left alone gives full lock the other way. The range is uneven, -128 against 127, as it is
    // for a stick byte less 128.
    EXPECT_EQ(input.update(sample(pad::kLeft), 16).steering, -128);
}

TEST(PadMapping, MenuWordsByMode) {
    struct Case {
        unsigned mode;
        std::uint32_t held;
        std::uint32_t menu_pressed;
        std::uint32_t menu_held;
    };
    // Outside a race (32 here) the shoulders give a pressed bit; in modes 16 and 18 they do not,
    // though their held bits stay. A loses its held bit in mode 16 but keeps its pressed one. The
    // pressed and held words number their bits separately: X is 0x48000, two bits at once, in the
    // first and 0x10 in the second.
    const Case cases[] = {
        {16, pad::kA, 0x4, 0},
        {32, pad::kA, 0x4, 0x2},
        {16, pad::kR1, 0, 0x2},
        {32, pad::kR1, 0x20, 0x2},
        {18, pad::kL1, 0, 0x8},
        {32, pad::kL1, 0x10, 0x8},
        {32, pad::kX, 0x48000, 0x10},
        {32, pad::kY, 0x4000, 0},
        {32, pad::kStart | pad::kB, 0x1 | 0x8, 0x1 | 0x4},
        {32, pad::kUp | pad::kDown, 0x400 | 0x800, 0},
        {32, pad::kLeft | pad::kRight, 0x1000 | 0x2000, 0x100 | 0x80},
        {32, pad::kBack | pad::kL3, 0, 0},
    };
    for (const Case& c : cases) {
        DualSenseInput input;
        const NativeInputState first = input.update(sample(c.held), c.mode);
        EXPECT_EQ(first.menu_pressed, c.menu_pressed) << c.mode << " " << c.held;
        EXPECT_EQ(first.menu_held, c.menu_held) << c.mode << " " << c.held;
        // The same buttons go to the same object again, so nothing is newly down: the pressed word
        // falls to 0 while the held word repeats.
        const NativeInputState second = input.update(sample(c.held), c.mode);
        EXPECT_EQ(second.menu_pressed, 0u) << "pressed words only on the press frame";
        EXPECT_EQ(second.menu_held, c.menu_held);
    }
}

TEST(PadMapping, EdgesAndFlags) {
    DualSenseInput input;
    NativeInputState st = input.update(sample(pad::kA | pad::kR1 | pad::kUp | pad::kL2), 16);
    EXPECT_EQ(st.pressed, pad::kA | pad::kR1 | pad::kUp | pad::kL2);
    EXPECT_EQ(st.confirm, 1);
    EXPECT_EQ(st.shift_up, 1);
    EXPECT_EQ(st.shift_down, 0);
    EXPECT_EQ(st.dpad_pressed[2], 1);
    EXPECT_EQ(st.triggers_pressed, 0x1000u);
    // A stays down, Start is new, and R1, up and L2 are let go. Pressed is what is down now and
    // was not before; released is the reverse.
    st = input.update(sample(pad::kA | pad::kStart), 16);
    EXPECT_EQ(st.pressed, pad::kStart);
    EXPECT_EQ(st.released, pad::kR1 | pad::kUp | pad::kL2);
    EXPECT_EQ(st.start, 1);
    // A was already down in the frame before, so confirm follows the held button and not its edge.
    EXPECT_EQ(st.confirm, 1);
    EXPECT_EQ(st.cancel, 0);
    st = input.update(sample(pad::kB), 16);
    EXPECT_EQ(st.cancel, 1);
    EXPECT_EQ(st.confirm, 0);
}

TEST(PadMapping, DisconnectedSampleReleasesEverythingAndStopsThere) {
    DualSenseInput input;
    input.update(sample(pad::kA), 16);
    // B arrives with the disconnect and must not count: held is 0 and only A, down in the last
    // connected frame, is released. The left stick at 0 would steer to -128 if the sample's axes
    // were still read.
    PadSample gone = sample(pad::kA | pad::kB);
    gone.connected = 0;
    gone.left_x = 0;
    const NativeInputState st = input.update(gone, 16);
    EXPECT_EQ(st.connected, 0);
    EXPECT_EQ(st.held, 0u);
    EXPECT_EQ(st.released, pad::kA);
    EXPECT_EQ(st.pad_present, 0);
    EXPECT_EQ(st.steering, 0);
    EXPECT_EQ(st.pad.pov, 0xFFFFFFFFu);
}

TEST(PadMapping, HatPositions) {
    struct Case {
        std::uint32_t held;
        std::uint32_t pov;
    };
    // Positions are hundredths of a degree clockwise from up, and 0xFFFFFFFF means centred. Of two
    // opposite directions right wins over left and up over down, so both together give 9000 and 0.
    const Case cases[] = {{0, 0xFFFFFFFFu},
                          {pad::kUp, 0},
                          {pad::kUp | pad::kRight, 4500},
                          {pad::kRight, 9000},
                          {pad::kDown | pad::kRight, 13500},
                          {pad::kDown, 18000},
                          {pad::kDown | pad::kLeft, 22500},
                          {pad::kLeft, 27000},
                          {pad::kUp | pad::kLeft, 31500},
                          {pad::kLeft | pad::kRight, 9000},
                          {pad::kUp | pad::kDown, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(hat_position(c.held), c.pov) << c.held;
        DualSenseInput input;
        EXPECT_EQ(input.update(sample(c.held), 32).pad.pov, c.pov);
    }
}

TEST(PadMapping, PadBlockButtonsInDirectInputOrder) {
    DualSenseInput input;
    const NativeInputState st = input.update(
        sample(pad::kA | pad::kY | pad::kR1 | pad::kBack | pad::kStart | pad::kR3 | pad::kUp), 32);
    // A held button is 0x80. Up is held too but sets none of the 32 bytes, since directions are
    // reported through pov.
    const std::uint8_t expected[12] = {0x80, 0, 0, 0x80, 0, 0x80, 0x80, 0x80, 0, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(st.pad.buttons, expected, 12), 0);
    for (int i = 12; i < 32; ++i) EXPECT_EQ(st.pad.buttons[i], 0);
    EXPECT_EQ(st.pad_present, 1);
    EXPECT_EQ(st.pad.z, 0);
    EXPECT_EQ(st.pad.rz, 0);
}

TEST(PadMapping, SnapshotBitsRoundTrip) {
    struct Case {
        std::uint32_t pad_bits;
        std::uint64_t snapshot_bits;
    };
    const Case cases[] = {{pad::kA, 0x1},      {pad::kB, 0x2},       {pad::kX, 0x4},      {pad::kY, 0x8},
                          {pad::kStart, 0x400}, {pad::kBack, 0x800},  {pad::kL1, 0x40},    {pad::kR1, 0x80},
                          {pad::kL2, 0x100},    {pad::kR2, 0x200},    {pad::kL3, 0x10},    {pad::kR3, 0x20},
                          {pad::kLeft, 0x1000}, {pad::kUp, 0x2000},   {pad::kRight, 0x4000}, {pad::kDown, 0x8000},
                          {pad::kExitChord, 0x4C0}};
    std::uint32_t all_pad = 0;
    std::uint64_t all_snapshot = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(pad_to_snapshot_bits(c.pad_bits), c.snapshot_bits);
        EXPECT_EQ(snapshot_to_pad_bits(c.snapshot_bits), c.pad_bits);
        all_pad |= c.pad_bits;
        all_snapshot |= c.snapshot_bits;
    }
    // Sixteen single-bit rows that together fill 0xFFFF show that each pad bit has a snapshot bit
    // of its own. The chord row adds no new bits; it checks that a combination maps bit by bit,
    // 0x40, 0x80 and 0x400 making 0x4C0.
    EXPECT_EQ(all_pad, 0xFFFFu);
    EXPECT_EQ(all_snapshot, 0xFFFFu);
    // Snapshot bits above the low sixteen have no pad button and are dropped.
    EXPECT_EQ(snapshot_to_pad_bits(0xFFFF0000ull), 0u);
}

TEST(PadInterface, DefaultsAndStickPositions) {
    PadState pad;
    // Filled with other values first, so the zeros checked below must have been written by
    // padInitializeDefault.
    pad.sample.buttons = 7;
    pad.previous = 9;
    padInitializeDefault(&pad);
    EXPECT_FALSE(padIsConnected(&pad));
    EXPECT_EQ(padGetButtons(&pad), 0u);
    EXPECT_EQ(pad.previous, 0u);
    EXPECT_EQ(pad.sample.left_x, 0x80);
    EXPECT_EQ(pad.sample.right_trigger, 0);
    const PadStickPosition centre = padGetStickPos(&pad, 0);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
    pad.sample.right_x = 0;
    pad.sample.right_y = 255;
    pad.sample.left_x = 255;
    pad.sample.left_y = 1;
    EXPECT_EQ(padGetStickPos(&pad, 1).x, -32768);
    EXPECT_EQ(padGetStickPos(&pad, 1).y, -32512);
    EXPECT_EQ(padGetStickPos(&pad, 7).x, -32768) << "any stick but 0 is the right one";
    // This scale is 256 a step on both sides, so byte 255 gives 127 * 256 = 32512 and not the
    // 32767 of full_scale. y is turned to grow upwards: byte 1 gives +32512.
    EXPECT_EQ(padGetStickPos(&pad, 0).x, 32512);
    EXPECT_EQ(padGetStickPos(&pad, 0).y, 32512);

    pad.sample.buttons = pad::kA | pad::kB;
    padUpdateEdges(&pad);
    pad.sample.buttons = pad::kB | pad::kX;
    // Each call compares the buttons with those of the call before, so it belongs once after every
    // new sample. B, down in both, is in neither the down nor the up word.
    padUpdateEdges(&pad);
    EXPECT_EQ(padGetButtonsDown(&pad), pad::kX);
    EXPECT_EQ(padGetButtonsUp(&pad), pad::kA);
}

// The pad behind the adapter's user pointer. A test changes it between polls; next is not used up
// by a read and is given again until replaced.
struct FakePad {
    PadSample next;
    bool readable = true;
    unsigned mode = 16;
};

bool read_fake(void* user, PadSample& s) {
    auto* fake = static_cast<FakePad*>(user);
    if (!fake->readable) return false;
    s = fake->next;
    return true;
}
unsigned mode_fake(void* user) { return static_cast<FakePad*>(user)->mode; }

TEST(RuntimeAdapter, ExitChordStopsTheMainLoop) {
    FakePad fake;
    RuntimeAdapter adapter;
    adapter.user = &fake;
    adapter.read = &read_fake;
    adapter.mode = &mode_fake;
    velora::platform::NativeRuntimePlatform record = make_runtime_platform(adapter);
    ASSERT_NE(record.main_loop, nullptr);
    // The record points at the adapter itself, not at a copy, so the adapter must outlive it, and
    // main_loop sees a later change of running.
    EXPECT_EQ(record.user, &adapter);
    EXPECT_TRUE(record.main_loop(record.user));
    EXPECT_NE(record.ticks, nullptr);

    fake.next = sample(pad::kA);
    EXPECT_EQ(runtime_adapter_sample(adapter).held, pad::kA);
    fake.readable = false;  // a failed read is a neutral, disconnected sample
    EXPECT_EQ(runtime_adapter_sample(adapter).released, pad::kA);
    EXPECT_TRUE(adapter.running);
    fake.readable = true;
    fake.next = sample(pad::kExitChord);
    EXPECT_EQ(runtime_adapter_sample(adapter).exit_request, 1);
    EXPECT_FALSE(adapter.running);
    EXPECT_FALSE(record.main_loop(record.user));
}

// An adapter without a reader reads a neutral, disconnected sample; one
// without a mode hook maps the menu words as outside a race (mode 0), where
// the shoulders turn pages.
TEST(RuntimeAdapter, MissingReaderOrModeHook) {
    FakePad fake;
    fake.next = sample(pad::kA | pad::kR1);
    RuntimeAdapter adapter;
    adapter.user = &fake;
    adapter.read = &read_fake;
    adapter.mode = &mode_fake;
    NativeInputState st = runtime_adapter_sample(adapter);
    EXPECT_EQ(st.held, pad::kA | pad::kR1);
    EXPECT_EQ(st.menu_pressed, 0x4u) << "mode 16: R1 shifts gears";

    adapter.read = nullptr;
    st = runtime_adapter_sample(adapter);
    EXPECT_EQ(st.connected, 0);
    EXPECT_EQ(st.held, 0u);
    EXPECT_EQ(st.released, pad::kA | pad::kR1);
    EXPECT_TRUE(adapter.running);

    // The neutral sample in between has released both buttons, so they count as newly pressed
    // here. Had they stayed held, menu_pressed would be 0 and the page bit 0x20 would not show.
    adapter.read = &read_fake;
    adapter.mode = nullptr;
    st = runtime_adapter_sample(adapter);
    EXPECT_EQ(st.pressed, pad::kA | pad::kR1);
    EXPECT_EQ(st.menu_pressed, 0x4u | 0x20u) << "mode 0: R1 turns a page";
}

}  // namespace
