// The race input mapping (0x453BB0 and its routines): each tick the device
// snapshot becomes the switch record and the analog record the player car
// reads, by the keyboard layout or one of four joystick layouts, with a
// dead zone, a digital steering position and, for the keyboard, a rate
// limiter shaped by the player's steering option.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/input_state.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct PcInputConfig {
    std::uint32_t steer_value = 0;  // index into the snapshot's values
    std::uint32_t accel_value = 0;
    std::uint32_t brake_value = 0;
    std::uint32_t mask_80 = 0;  // snapshot bits raising switch bit 0x80
    std::uint32_t mask_40 = 0;
    std::uint32_t mask_40000 = 0;
    std::uint32_t flags = 0;  // bit 0: analog layout
};
static_assert(sizeof(PcInputConfig) == 28);

// A row of the steering table (the game's 0x5A7C30): the rate limiter's
// outward and return limits with their fixed divisors, and the digital
// steering rate and return.
struct SteerRow {
    std::int32_t outward = 0;
    std::int32_t four = 4;
    std::int32_t back = 0;
    std::int32_t three = 3;
    float digital_rate = 0.0f;
    float digital_return = 0.0f;
};
using SteerRows = std::array<SteerRow, 9>;
const SteerRows& steer_rows();

PcInputConfig pc_input_keyboard_config();
// "7D6880 joystick configuration outside 5A7B50" above 3.
PcInputConfig pc_input_joystick_config(std::uint32_t index);

std::uint32_t pc_input_switch_453640(PcInputSwitchRecord& record, const PcInputDevice& device,
                                     const PcInputConfig& config);
std::int32_t pc_input_analog_453860(PcInputAnalog& analog, float& digital_steer, const PcInputDevice& device,
                                    const PcInputConfig& config, std::int8_t option, std::uint32_t game_mode);
std::int32_t pc_input_digital_steer_4537c0(std::int32_t target, std::int32_t current, std::int8_t option);

}  // namespace velora::platform
