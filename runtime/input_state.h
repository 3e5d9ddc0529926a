// The input of one poll as the host hands it to the native runtime, and the
// pad snapshot it is made from.
//
// PadSnapshot is what the pad read hook gives, what the replay file stores
// and what the autoplay script presses; NativeInputState is what the
// runtime copies into its context and what the emulated input devices read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velora::runtime {

// Snapshot bits: the button words of PadSnapshot, of the replay file and of
// the autoplay script.
namespace snap {
inline constexpr std::uint64_t kA = 0x1;
inline constexpr std::uint64_t kB = 0x2;
inline constexpr std::uint64_t kX = 0x4;
inline constexpr std::uint64_t kY = 0x8;
inline constexpr std::uint64_t kLeftStick = 0x10;
inline constexpr std::uint64_t kRightStick = 0x20;
inline constexpr std::uint64_t kL = 0x40;
inline constexpr std::uint64_t kR = 0x80;
inline constexpr std::uint64_t kZL = 0x100;
inline constexpr std::uint64_t kZR = 0x200;
inline constexpr std::uint64_t kPlus = 0x400;
inline constexpr std::uint64_t kMinus = 0x800;
inline constexpr std::uint64_t kLeft = 0x1000;
inline constexpr std::uint64_t kUp = 0x2000;
inline constexpr std::uint64_t kRight = 0x4000;
inline constexpr std::uint64_t kDown = 0x8000;
// Start with both shoulders: "L1+R1+Options".
inline constexpr std::uint64_t kExitChord = kPlus | kL | kR;
}  // namespace snap

struct PadSnapshot {
    std::uint8_t connected = 0;
    std::uint64_t held = 0;
    std::uint64_t pressed = 0;
    std::uint64_t released = 0;
    // x from -32768 to 32512 growing to the right, y from -32512 to 32768
    // growing upwards.
    std::int32_t left_x = 0;
    std::int32_t left_y = 0;
    std::int32_t right_x = 0;
    std::int32_t right_y = 0;
};

}  // namespace velora::runtime

namespace velora::platform {

// The DirectInput-style pad state that the emulated joystick serves.
struct PcDirectInputPad {
    std::int32_t x = 0, y = 0, z = 0;     // y down positive
    std::int32_t rx = 0, ry = 0, rz = 0;  // right stick in rx, ry
    std::int32_t slider[2] = {0, 0};
    std::uint32_t pov = 0xFFFFFFFFu;      // hundredths of a degree clockwise from up; centred all ones
    std::uint8_t buttons[32] = {};        // 0x80 when down
    std::uint8_t unused[4] = {};
};
static_assert(sizeof(PcDirectInputPad) == 72);
static_assert(offsetof(PcDirectInputPad, pov) == 32 && offsetof(PcDirectInputPad, buttons) == 36);

// The emulated devices' condensed per-tick snapshot for the race input.
struct PcInputDevice {
    std::uint32_t buttons = 0;
    std::uint16_t values[48] = {};
};
static_assert(sizeof(PcInputDevice) == 100);

// One poll's input. The host fills the named fields; the reserved ones and
// the device fields stay 0 on the host side (the runtime's input step owns
// `device` and `device_updated`).
struct NativeInputState {
    std::int16_t stick_bytes[4] = {};     // stick bytes minus 128: lx, ly, rx, ry
    std::uint32_t menu_pressed = 0;       // menu keys newly pressed
    std::uint32_t triggers_pressed = 0;   // 0x1000 left, 0x2000 right
    std::uint32_t menu_held = 0;          // menu keys held
    std::uint16_t pedal_brake = 0;        // 0 to 255
    std::uint16_t pedal_accelerator = 0;  // 0 to 255
    std::uint16_t full_steering = 0;      // -32768 to 32767 as two's complement
    std::uint16_t reserved0 = 0;
    std::uint8_t device_updated = 0;      // runtime: this tick's device update counted
    std::uint8_t reserved1[3] = {};
    PcInputDevice device;                 // runtime: the tick's device snapshot
    PcDirectInputPad pad;                 // handed to the emulated joystick
    std::uint8_t pad_present = 0;         // the pad block is valid (the emulated devices are in use)
    std::uint8_t connected = 0;
    std::uint8_t reserved2[2] = {};
    std::int32_t steering = 0;            // -128 to 127
    std::int32_t accelerator = 0;         // 0 to 255
    std::int32_t brake = 0;               // 0 to 255
    std::uint8_t shift_up = 0;
    std::uint8_t shift_down = 0;
    std::uint8_t dpad_pressed[4] = {};    // left, right, up, down
    std::uint8_t confirm = 0;
    std::uint8_t cancel = 0;
    std::uint16_t reserved3 = 0;
    std::uint8_t start = 0;
    std::uint8_t exit_request = 0;
    std::uint64_t held = 0;
    std::uint64_t pressed = 0;
    std::uint64_t released = 0;
    std::int32_t full_sticks[4] = {};     // lx, ly, rx, ry; y up positive
};

// Menu key words of NativeInputState.
namespace menu {
inline constexpr std::uint32_t kPressStart = 0x1, kPressA = 0x4, kPressB = 0x8, kPressL = 0x10, kPressR = 0x20;
inline constexpr std::uint32_t kPressUp = 0x400, kPressDown = 0x800, kPressLeft = 0x1000, kPressRight = 0x2000;
inline constexpr std::uint32_t kPressY = 0x4000, kPressX = 0x48000;
inline constexpr std::uint32_t kTriggerLeft = 0x1000, kTriggerRight = 0x2000;
inline constexpr std::uint32_t kHeldStart = 0x1, kHeldR = 0x2, kHeldB = 0x4, kHeldL = 0x8, kHeldX = 0x10;
inline constexpr std::uint32_t kHeldRight = 0x80, kHeldLeft = 0x100;
}  // namespace menu

// Size in bytes of the emulated input device's record (with the word at
// 0x1D0 that the input step tests).
inline constexpr std::size_t kPcInputRecordBytes = 0x1D4;

// The emulated input devices' statistics, zero at start; the input step's
// debug lines print them.
struct NativePcInputStats {
    std::uint32_t creations = 0;  // successful creations
    std::uint32_t updates = 0;    // successful updates
    std::uint32_t failures = 0;
    std::string text;             // the last failure, with its entry point's prefix
};

}  // namespace velora::platform
