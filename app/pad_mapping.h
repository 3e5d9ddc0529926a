// The pad layer: the host's pad record with the small console-style pad
// interface over it, and the mapping of a DualSense-style controller (or the
// keyboard standing in for it) to the game's input.
#pragma once

#include "runtime/input_state.h"
#include "install/native_runtime_platform.h"

#include <cstdint>

namespace velora::ps5 {

// Pad sample bits: the button word of PadState and PadSample.
namespace pad {
inline constexpr std::uint32_t kA = 0x1;      // Cross; Space
inline constexpr std::uint32_t kB = 0x2;      // Circle; Backspace
inline constexpr std::uint32_t kX = 0x4;      // Square
inline constexpr std::uint32_t kY = 0x8;      // Triangle
inline constexpr std::uint32_t kStart = 0x10; // Options; Return
inline constexpr std::uint32_t kL1 = 0x20;    // Q
inline constexpr std::uint32_t kR1 = 0x40;    // E
inline constexpr std::uint32_t kL2 = 0x80;    // left trigger at 128 or more; S
inline constexpr std::uint32_t kR2 = 0x100;   // right trigger at 128 or more; W
inline constexpr std::uint32_t kLeft = 0x200;
inline constexpr std::uint32_t kRight = 0x400;
inline constexpr std::uint32_t kUp = 0x800;
inline constexpr std::uint32_t kDown = 0x1000;
inline constexpr std::uint32_t kL3 = 0x2000;
inline constexpr std::uint32_t kR3 = 0x4000;
inline constexpr std::uint32_t kBack = 0x8000;  // Create
inline constexpr std::uint32_t kDpad = kLeft | kRight | kUp | kDown;
inline constexpr std::uint32_t kExitChord = kStart | kL1 | kR1;
}  // namespace pad

// One reading of the pad: the first part of PadState.
struct PadSample {
    std::uint8_t connected = 0;
    std::uint32_t buttons = 0;
    std::uint8_t left_x = 0x80, left_y = 0x80, right_x = 0x80, right_y = 0x80;  // larger y is down
    std::uint8_t left_trigger = 0, right_trigger = 0;                          // 0 to 255
};

// The host's pad: a sample followed by the edge words of the last reading.
struct PadState {
    PadSample sample;
    std::uint64_t previous = 0;
    std::uint64_t pressed = 0;
    std::uint64_t released = 0;
};

// Pad sample bits to snapshot bits and back (bits without a counterpart
// are dropped).
std::uint64_t pad_to_snapshot_bits(std::uint64_t pad_bits);
std::uint32_t snapshot_to_pad_bits(std::uint64_t snapshot_bits);

// Full-scale value of a stick byte: -32768 for 0, 0 for 128, 32767 for 255.
std::int32_t full_scale(std::uint8_t byte);

// The menu words and the DirectInput-style pad block shared by the
// controller mapping and the host's default mapping. Bits are pad sample
// bits; `mode` is the current game mode.
std::uint32_t menu_pressed_word(std::uint32_t pressed, unsigned mode);
std::uint32_t menu_held_word(std::uint32_t held, unsigned mode);
std::uint32_t triggers_pressed_word(std::uint32_t pressed);
std::uint32_t hat_position(std::uint32_t held);
// Buttons of the pad block; the trigger buttons show when `left_trigger` /
// `right_trigger` say so.
void fill_pad_buttons(std::uint32_t held, bool left_trigger, bool right_trigger, platform::PcDirectInputPad& pad_block);

class DualSenseInput {
public:
    // Maps one sample; fields it does not name stay 0.
    platform::NativeInputState update(const PadSample& sample, unsigned mode);

private:
    std::uint32_t previous_ = 0;
};

// Adapter of the runtime's own input path (without the host's sampler).
struct RuntimeAdapter {
    void* user = nullptr;
    bool (*read)(void* user, PadSample& sample) = nullptr;  // false when nothing was read
    unsigned (*mode)(void* user) = nullptr;
    DualSenseInput input;
    bool running = true;
};

// The system runtime platform whose main-loop poll answers the adapter's
// running flag.
platform::NativeRuntimePlatform make_runtime_platform(RuntimeAdapter& adapter);

// One reading through the adapter: a neutral sample when the read fails or
// is missing; clears the running flag when the result asks to exit.
platform::NativeInputState runtime_adapter_sample(RuntimeAdapter& adapter);

}  // namespace velora::ps5

// The console-style pad interface over the host's PadState.
void padConfigureInput(int players, std::uint64_t styles);
void padInitializeDefault(velora::ps5::PadState* pad);
bool padIsConnected(const velora::ps5::PadState* pad);
std::uint64_t padGetButtons(const velora::ps5::PadState* pad);
std::uint64_t padGetButtonsDown(const velora::ps5::PadState* pad);
std::uint64_t padGetButtonsUp(const velora::ps5::PadState* pad);
struct PadStickPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
// Stick 0 is the left, any other value the right stick; y grows upwards.
PadStickPosition padGetStickPos(const velora::ps5::PadState* pad, unsigned stick);
// Finishes a reading: the edge words from the new buttons and the previous ones.
void padUpdateEdges(velora::ps5::PadState* pad);
void consoleInit(void*);
void consoleUpdate(void*);
void consoleExit(void*);
