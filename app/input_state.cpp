/*
 * Maps a snapshot to the game's input in two parts. Steering, pedals and button flags are set even
 * when the pad is disconnected, while sticks, menu words and the pad record are filled only when
 * it is connected. The caller must therefore pass a cleared state.
 */
#include "app/input_state.h"

#include "app/pad_mapping.h"

#include <algorithm>

namespace velora::runtime {

namespace {

std::int32_t clamp_axis(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }
std::int16_t clamp_byte(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -128, 127)); }

}  // namespace

void default_input_state(const PadSnapshot& snapshot, unsigned mode, bool pad_present, bool host_failed,
                         platform::NativeInputState& state) {
    namespace pad = velora::ps5::pad;
    const std::uint64_t held = snapshot.held;
    const std::uint64_t pressed = snapshot.pressed;
    const std::uint32_t held_pad = ps5::snapshot_to_pad_bits(held);
    const std::uint32_t pressed_pad = ps5::snapshot_to_pad_bits(pressed);

    state.connected = snapshot.connected ? 1 : 0;
    state.held = held;
    state.pressed = pressed;
    state.released = snapshot.released;

    // The direction buttons override the stick with full lock, and right wins when both are held.
    if (held & snap::kRight) {
        state.steering = 127;
    } else if (held & snap::kLeft) {
        state.steering = -128;
    } else {
        // Division truncates toward zero: -32768 gives -128, 32767 gives 127, and any deflection
        // smaller than 256 gives 0.
        state.steering = clamp_byte(snapshot.left_x / 256);
    }
    state.accelerator = (held & (snap::kA | snap::kZR)) ? 255 : 0;
    state.brake = (held & (snap::kB | snap::kZL)) ? 255 : 0;
    // Taken from the newly pressed bits, so holding the button does not repeat the shift.
    state.shift_up = (pressed & snap::kR) ? 1 : 0;
    state.shift_down = (pressed & snap::kL) ? 1 : 0;
    state.dpad_pressed[0] = (pressed & snap::kLeft) ? 1 : 0;
    state.dpad_pressed[1] = (pressed & snap::kRight) ? 1 : 0;
    state.dpad_pressed[2] = (pressed & snap::kUp) ? 1 : 0;
    state.dpad_pressed[3] = (pressed & snap::kDown) ? 1 : 0;
    // kPlus counts here and for start below, so one press sets both.
    state.confirm = (pressed & (snap::kA | snap::kPlus)) ? 1 : 0;
    state.cancel = (pressed & snap::kB) ? 1 : 0;
    state.start = (pressed & snap::kPlus) ? 1 : 0;

    if (snapshot.connected) {
        state.stick_bytes[0] = clamp_byte(snapshot.left_x / 256);
        // Widened before the sign flip: -32768 becomes 32768, which divides to 128 and is clamped
        // to 127.
        state.stick_bytes[1] = clamp_byte(-static_cast<std::int64_t>(snapshot.left_y) / 256);
        state.stick_bytes[2] = clamp_byte(snapshot.right_x / 256);
        state.stick_bytes[3] = clamp_byte(-static_cast<std::int64_t>(snapshot.right_y) / 256);
        state.menu_pressed = ps5::menu_pressed_word(pressed_pad, mode);
        state.triggers_pressed = ps5::triggers_pressed_word(pressed_pad);
        state.menu_held = ps5::menu_held_word(held_pad, mode);
        state.pedal_brake = static_cast<std::uint16_t>(state.brake);
        state.pedal_accelerator = static_cast<std::uint16_t>(state.accelerator);
        // Stored as the unsigned bit pattern: -1 becomes 65535, so a reader must convert it back
        // to signed.
        state.full_steering = static_cast<std::uint16_t>(clamp_axis(snapshot.left_x));
        ps5::fill_pad_buttons(held_pad, held_pad & pad::kL2, held_pad & pad::kR2, state.pad);
        state.pad.x = clamp_axis(snapshot.left_x);
        state.pad.y = clamp_axis(-static_cast<std::int64_t>(snapshot.left_y));
        state.pad.rx = clamp_axis(snapshot.right_x);
        state.pad.ry = clamp_axis(-static_cast<std::int64_t>(snapshot.right_y));
        state.pad.pov = ps5::hat_position(held_pad);
        state.full_sticks[0] = snapshot.left_x;
        state.full_sticks[1] = snapshot.left_y;
        state.full_sticks[2] = snapshot.right_x;
        state.full_sticks[3] = snapshot.right_y;
    }
    state.pad_present = pad_present ? 1 : 0;
    // A host failure requests the exit on every poll. The chord needs all its buttons held and at
    // least one newly pressed, so it fires when the last button goes down and not again while they
    // stay held.
    state.exit_request =
        (host_failed || ((held & snap::kExitChord) == snap::kExitChord && (pressed & snap::kExitChord))) ? 1 : 0;
}

}  // namespace velora::runtime
