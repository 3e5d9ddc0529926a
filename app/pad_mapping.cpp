/*
 * Turns controller readings into the game's input record and offers the console-style pad calls
 * over the same kind of sample. On the adapter path, a sample is read through a callback,
 * `DualSenseInput::update` compares it with the held word of the last call and fills the record,
 * and an exit request clears the flag that the main loop polls. The console-style calls keep their
 * own previous word in `PadState`, so the two paths share no edge state. Both need exactly one
 * edge step per reading, or presses are lost.
 */
#include "app/pad_mapping.h"

#include <algorithm>
#include <cstdio>

namespace velora::ps5 {

namespace {

struct BitPair {
    std::uint32_t pad;
    std::uint64_t snapshot;
};

// Both conversions scan this one table, so a new pair works in both directions.
constexpr BitPair kBitPairs[] = {
    {pad::kA, runtime::snap::kA},           {pad::kB, runtime::snap::kB},
    {pad::kX, runtime::snap::kX},           {pad::kY, runtime::snap::kY},
    {pad::kStart, runtime::snap::kPlus},    {pad::kBack, runtime::snap::kMinus},
    {pad::kL1, runtime::snap::kL},          {pad::kR1, runtime::snap::kR},
    {pad::kL2, runtime::snap::kZL},         {pad::kR2, runtime::snap::kZR},
    {pad::kL3, runtime::snap::kLeftStick},  {pad::kR3, runtime::snap::kRightStick},
    {pad::kLeft, runtime::snap::kLeft},     {pad::kUp, runtime::snap::kUp},
    {pad::kRight, runtime::snap::kRight},   {pad::kDown, runtime::snap::kDown},
};

// `user` must be the adapter that `make_runtime_platform` stored in the record.
bool adapter_running(void* user) { return static_cast<RuntimeAdapter*>(user)->running; }

}  // namespace

std::uint64_t pad_to_snapshot_bits(std::uint64_t pad_bits) {
    std::uint64_t out = 0;
    for (const BitPair& p : kBitPairs) {
        if (pad_bits & p.pad) out |= p.snapshot;
    }
    return out;
}

std::uint32_t snapshot_to_pad_bits(std::uint64_t snapshot_bits) {
    std::uint32_t out = 0;
    for (const BitPair& p : kBitPairs) {
        if (snapshot_bits & p.snapshot) out |= p.pad;
    }
    return out;
}

std::int32_t full_scale(std::uint8_t byte) {
    // There are 128 steps below the centre but 127 above it, so each side has its own slope to
    // reach its limit exactly: 64 gives -64 * 256 = -16384, and 192 gives 64 * 32767 / 127 =
    // 16512.
    const std::int32_t centred = static_cast<std::int32_t>(byte) - 128;
    return byte >= 128 ? centred * 32767 / 127 : centred * 256;
}

std::uint32_t menu_pressed_word(std::uint32_t pressed, unsigned mode) {
    using namespace platform::menu;
    std::uint32_t word = 0;
    if (pressed & pad::kStart) word |= kPressStart;
    if (pressed & pad::kA) word |= kPressA;
    if (pressed & pad::kB) word |= kPressB;
    if (pressed & pad::kUp) word |= kPressUp;
    if (pressed & pad::kDown) word |= kPressDown;
    if (pressed & pad::kLeft) word |= kPressLeft;
    if (pressed & pad::kRight) word |= kPressRight;
    // The shoulders turn pages in menus; in a race they shift gears.
    if (mode != 16 && mode != 18) {
        if (pressed & pad::kL1) word |= kPressL;
        if (pressed & pad::kR1) word |= kPressR;
    }
    if (pressed & pad::kY) word |= kPressY;
    if (pressed & pad::kX) word |= kPressX;
    return word;
}

std::uint32_t menu_held_word(std::uint32_t held, unsigned mode) {
    using namespace platform::menu;
    std::uint32_t word = 0;
    if (held & pad::kStart) word |= kHeldStart;
    // A counts as R in every mode but 16, where R1 alone sets the bit.
    if ((held & pad::kR1) || ((held & pad::kA) && mode != 16)) word |= kHeldR;
    if (held & pad::kB) word |= kHeldB;
    if (held & pad::kL1) word |= kHeldL;
    if (held & pad::kX) word |= kHeldX;
    if (held & pad::kRight) word |= kHeldRight;
    if (held & pad::kLeft) word |= kHeldLeft;
    return word;
}

std::uint32_t triggers_pressed_word(std::uint32_t pressed) {
    std::uint32_t word = 0;
    if (pressed & pad::kL2) word |= platform::menu::kTriggerLeft;
    if (pressed & pad::kR2) word |= platform::menu::kTriggerRight;
    return word;
}

// The angle is in hundredths of a degree clockwise from up, with all bits set for a centred hat.
// Up wins over down and right over left, so up, down and left together give 31500.
std::uint32_t hat_position(std::uint32_t held) {
    const bool up = held & pad::kUp, down = held & pad::kDown;
    const bool left = held & pad::kLeft, right = held & pad::kRight;
    if (up) return right ? 4500 : left ? 31500 : 0;
    if (down) return right ? 13500 : left ? 22500 : 18000;
    if (right) return 9000;
    if (left) return 27000;
    return 0xFFFFFFFFu;
}

void fill_pad_buttons(std::uint32_t held, bool left_trigger, bool right_trigger, platform::PcDirectInputPad& block) {
    // The position in this array is the button index in the block, so reordering it remaps the
    // buttons.
    const std::uint32_t order[10] = {pad::kA,  pad::kB,    pad::kX,     pad::kY,  pad::kL1,
                                     pad::kR1, pad::kBack, pad::kStart, pad::kL3, pad::kR3};
    for (int i = 0; i < 10; ++i) block.buttons[i] = (held & order[i]) ? 0x80 : 0;
    block.buttons[10] = left_trigger ? 0x80 : 0;
    block.buttons[11] = right_trigger ? 0x80 : 0;
    // Clears the unused buttons so that a reused block keeps no old presses.
    for (int i = 12; i < 32; ++i) block.buttons[i] = 0;
}

platform::NativeInputState DualSenseInput::update(const PadSample& sample, unsigned mode) {
    platform::NativeInputState state{};
    // A disconnected pad counts as nothing held, so buttons down at that moment are reported as
    // released once.
    const std::uint32_t held = sample.connected ? sample.buttons : 0;
    // With 0x3 held before and 0x6 now, pressed is 0x4 and released is 0x1. `previous_` may change
    // only after both are taken.
    const std::uint32_t pressed = held & ~previous_;
    const std::uint32_t released = previous_ & ~held;
    previous_ = held;
    state.connected = sample.connected ? 1 : 0;
    state.held = held;
    state.pressed = pressed;
    state.released = released;
    if (!sample.connected) return state;

    const std::int32_t lx = full_scale(sample.left_x), ly = full_scale(sample.left_y);
    const std::int32_t rx = full_scale(sample.right_x), ry = full_scale(sample.right_y);
    state.full_sticks[0] = lx;
    // Sample y grows downwards and is negated here, while `state.pad.y` below keeps the downward
    // sense.
    state.full_sticks[1] = -ly;
    state.full_sticks[2] = rx;
    state.full_sticks[3] = -ry;

    // The D-pad overrides the stick with full lock, and right wins if both sides are held.
    if (held & pad::kRight) {
        state.steering = 127;
    } else if (held & pad::kLeft) {
        state.steering = -128;
    } else {
        state.steering = static_cast<std::int32_t>(sample.left_x) - 128;
    }
    state.accelerator = (held & pad::kA) ? 255 : sample.right_trigger;
    state.brake = (held & pad::kB) ? 255 : sample.left_trigger;

    // Gear shifts use the press edge, so holding a shoulder shifts once.
    state.shift_up = (pressed & pad::kR1) ? 1 : 0;
    state.shift_down = (pressed & pad::kL1) ? 1 : 0;
    state.dpad_pressed[0] = (pressed & pad::kLeft) ? 1 : 0;
    state.dpad_pressed[1] = (pressed & pad::kRight) ? 1 : 0;
    state.dpad_pressed[2] = (pressed & pad::kUp) ? 1 : 0;
    state.dpad_pressed[3] = (pressed & pad::kDown) ? 1 : 0;
    state.confirm = (pressed & (pad::kA | pad::kStart)) ? 1 : 0;
    state.cancel = (pressed & pad::kB) ? 1 : 0;
    state.start = (pressed & pad::kStart) ? 1 : 0;
    // Fires only on the reading that completes the chord: with L1 and R1 already down, pressing
    // Start gives pressed 0x10 and held 0x70. Holding on does not repeat it.
    state.exit_request = ((pressed & pad::kExitChord) && (held & pad::kExitChord) == pad::kExitChord) ? 1 : 0;

    state.stick_bytes[0] = static_cast<std::int16_t>(sample.left_x - 128);
    state.stick_bytes[1] = static_cast<std::int16_t>(sample.left_y - 128);
    state.stick_bytes[2] = static_cast<std::int16_t>(sample.right_x - 128);
    state.stick_bytes[3] = static_cast<std::int16_t>(sample.right_y - 128);

    state.menu_pressed = menu_pressed_word(pressed, mode);
    state.triggers_pressed = triggers_pressed_word(pressed);
    // Keeps the low 16 bits of the signed value, so a stick byte of 127 (-256) becomes 0xFF00. The
    // D-pad does not affect this field.
    state.full_steering = static_cast<std::uint16_t>(lx);
    state.pedal_brake = static_cast<std::uint16_t>(state.brake);
    state.pedal_accelerator = static_cast<std::uint16_t>(state.accelerator);
    state.menu_held = menu_held_word(held, mode);

    state.pad_present = 1;
    // A trigger counts as a button here from 65 upwards, even when its bit in `held` is not set.
    fill_pad_buttons(held, (held & pad::kL2) || sample.left_trigger > 64, (held & pad::kR2) || sample.right_trigger > 64,
                     state.pad);
    state.pad.x = lx;
    state.pad.y = ly;
    state.pad.rx = rx;
    state.pad.ry = ry;
    state.pad.pov = hat_position(held);
    return state;
}

platform::NativeRuntimePlatform make_runtime_platform(RuntimeAdapter& adapter) {
    platform::NativeRuntimePlatform record = platform::make_system_runtime_platform();
    // The record keeps a plain pointer, so the adapter must outlive it.
    record.user = &adapter;
    record.main_loop = &adapter_running;
    return record;
}

platform::NativeInputState runtime_adapter_sample(RuntimeAdapter& adapter) {
    PadSample sample;
    // Resetting after a failed read also discards anything the callback had partly written.
    if (adapter.read == nullptr || !adapter.read(adapter.user, sample)) sample = PadSample{};
    const unsigned mode = adapter.mode ? adapter.mode(adapter.user) : 0;
    platform::NativeInputState state = adapter.input.update(sample, mode);
    if (state.exit_request) adapter.running = false;
    return state;
}

}  // namespace velora::ps5

void padConfigureInput(int, std::uint64_t) {}

void padInitializeDefault(velora::ps5::PadState* pad) { *pad = velora::ps5::PadState{}; }

bool padIsConnected(const velora::ps5::PadState* pad) { return pad->sample.connected != 0; }
std::uint64_t padGetButtons(const velora::ps5::PadState* pad) { return pad->sample.buttons; }
std::uint64_t padGetButtonsDown(const velora::ps5::PadState* pad) { return pad->pressed; }
std::uint64_t padGetButtonsUp(const velora::ps5::PadState* pad) { return pad->released; }

PadStickPosition padGetStickPos(const velora::ps5::PadState* pad, unsigned stick) {
    const std::uint8_t x = stick == 0 ? pad->sample.left_x : pad->sample.right_x;
    const std::uint8_t y = stick == 0 ? pad->sample.left_y : pad->sample.right_y;
    // One slope serves both sides: byte 128 gives 0, x of 255 gives 32512 and y of 0 gives 32768.
    return {static_cast<std::int32_t>(x) * 256 - 32768, 32768 - static_cast<std::int32_t>(y) * 256};
}

// Call once after each new sample is stored; a second call on the same sample clears both edge
// words.
void padUpdateEdges(velora::ps5::PadState* pad) {
    const std::uint64_t buttons = pad->sample.buttons;
    pad->pressed = buttons & ~pad->previous;
    pad->released = pad->previous & ~buttons;
    pad->previous = buttons;
}

void consoleInit(void*) { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }
void consoleUpdate(void*) { std::fflush(stdout); }
void consoleExit(void*) { std::fflush(stdout); }
