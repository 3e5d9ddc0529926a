/*
 * Turns one reading of the input device into the race's controls: a remapped button word with its
 * press and release edges, then pedals, axes and steering. The update routine picks a
 * configuration, stores the steering option and runs the button pass and the analog pass on the
 * state kept in the context. Both passes compare with the values left by the call before, so a
 * second call on the same reading loses the edges and moves the steering another step.
 */
#include "race_core/race_input.h"

#include <cmath>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "race/race_core.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

constexpr const char* kOptionOutside = "7C24CB steering option outside 5A7C30";
// Works out to byte 235 of the block that starts at 0x7C23E0.
constexpr std::uint32_t kOptionByte = 0x7C24CB - 0x7C23E0;

// The game's joystick layouts (0x5A7B50).
constexpr std::array<PcInputConfig, 4> kJoystick = {{
    {14, 13, 12, 0x2, 0x8, 0x10, 1},
    {14, 13, 12, 0x8, 0x2, 0x10, 1},
    {14, 23, 24, 0x2000, 0x1000, 0x10, 1},
    {14, 1, 3, 0x2000, 0x1000, 0x10, 1},
}};

const SteerRow& row_of(std::int32_t option) {
    if (option < 0 || option > 8) throw std::out_of_range(kOptionOutside);
    return steer_rows()[static_cast<std::size_t>(option)];
}

std::uint16_t value_at(const PcInputDevice& device, std::uint32_t index) {
    if (index >= 48) throw std::out_of_range("input axis index outside the device record");
    return device.values[index];
}

// A raw value as signed 16 bits over 32768, with the dead zone taken out.
float shaped(std::uint16_t raw, float dead) {
    // The cast to signed gives the axis its direction: raw 0xC000 is -16384, which becomes -0.5.
    const float r = static_cast<float>(static_cast<std::int16_t>(raw)) / 32768.0f;
    if (std::fabs(r) < dead) return 0.0f;
    const float span = 1.0f - dead;
    // Rescaling avoids a jump at the edge of the dead zone and keeps full travel at 1: with a dead
    // zone of 0.2, 0.6 becomes 0.5.
    return r > 0.0f ? (r - dead) / span : (r + dead) / span;
}

std::int32_t scaled(float v) { return driving::truncate_or(127.0f * v); }

std::int32_t sign_of(std::int32_t v) { return v < 0 ? -1 : 1; }
std::int32_t clamp_to(std::int32_t v, std::int32_t limit) { return v > limit ? limit : v < -limit ? -limit : v; }

}  // namespace VLR_UNITY_ID
}  // namespace

const SteerRows& steer_rows() {
    static const SteerRows rows = {{
        {11, 4, 16, 3, 0.06f, 0.071f},
        {12, 4, 17, 3, 0.07f, 0.0825f},
        {14, 4, 18, 3, 0.08f, 0.094f},
        {15, 4, 19, 3, 0.09f, 0.1055f},
        {17, 4, 20, 3, 0.10f, 0.117f},
        {18, 4, 21, 3, 0.11f, 0.129f},
        {19, 4, 22, 3, 0.12f, 0.141f},
        {20, 4, 23, 3, 0.13f, 0.153f},
        {21, 4, 25, 3, 0.14f, 0.165f},
    }};
    return rows;
}

PcInputConfig pc_input_keyboard_config() { return {14, 13, 12, 0x2, 0x4, 0x10, 0}; }

PcInputConfig pc_input_joystick_config(std::uint32_t index) {
    using namespace VLR_UNITY_ID;
    if (index > 3) throw std::out_of_range("7D6880 joystick configuration outside 5A7B50");
    return kJoystick[index];
}

std::uint32_t pc_input_switch_453640(PcInputSwitchRecord& record, const PcInputDevice& device,
                                     const PcInputConfig& config) {
    const std::uint32_t b = device.buttons;
    // Each pair is {result bit, device bit}: device bit 0x200 sets result bit 0x2. Bits 0x40, 0x80
    // and 0x40000 are absent because the configuration's masks supply them.
    static constexpr std::uint32_t kDirect[][2] = {
        {0x1, 0x1},         {0x2, 0x200},       {0x4, 0x2},     {0x8, 0x4},     {0x10, 0x8},
        {0x20, 0x10},       {0x100, 0x100000},  {0x200, 0x8000000}, {0x400, 0x40}, {0x800, 0x20},
        {0x1000, 0x100},    {0x2000, 0x80},     {0x4000, 0x800},    {0x8000, 0x400},
    };
    std::uint32_t c = 0;
    for (const auto& [to, from] : kDirect)
        if ((b & from) != 0) c |= to;
    if ((b & config.mask_40) != 0) c |= 0x40;
    if ((b & config.mask_80) != 0) c |= 0x80;
    if ((b & config.mask_40000) != 0) c |= 0x40000;
    // Saved before `current` is replaced, since both edges need it: going from 0x3 to 0x6 gives
    // pressed 0x4 and released 0x1.
    const std::uint32_t previous = record.current;
    record.previous = previous;
    record.current = c;
    record.pressed = c & ~previous;
    record.released = previous & ~c;
    return c;
}

std::int32_t pc_input_analog_453860(PcInputAnalog& analog, float& digital_steer, const PcInputDevice& device,
                                    const PcInputConfig& config, std::int8_t option, std::uint32_t game_mode) {
    using namespace VLR_UNITY_ID;
    analog.previous = analog.current;
    const std::uint32_t accel = value_at(device, config.accel_value);
    const std::uint32_t brake = value_at(device, config.brake_value);
    // The edge needs a bit of value 128 or more that was clear before: 127 to 128 sets it, while
    // 200 to 255 adds only 55 and does not.
    analog.accel_edge = (accel & ~analog.previous.accel) > 127 ? 1u : 0u;
    analog.brake_edge = (brake & ~analog.previous.brake) > 127 ? 1u : 0u;
    analog.current.accel = accel;
    analog.current.brake = brake;

    const float dead = (config.flags & 1) != 0 ? 0.0078125f : 0.2f;
    // Outside mode 16 the ramp uses the last row whatever the option is. The option is still
    // range-checked later if the step limiter runs.
    const SteerRow& row = game_mode == 16 ? row_of(option) : steer_rows()[8];
    float m = digital_steer;
    // Bit 0x80 wins when both steering buttons are held. With neither held the value returns to
    // zero and is stopped there, so it cannot swing to the other side.
    if ((device.buttons & 0x80) != 0) {
        m = m + row.digital_rate;
        if (m > 1.0f) m = 1.0f;
    } else if ((device.buttons & 0x100) != 0) {
        m = m - row.digital_rate;
        if (m < -1.0f) m = -1.0f;
    } else if (m > 0.0f) {
        m = m - row.digital_return;
        if (m < 0.0f) m = 0.0f;
    } else if (m < 0.0f) {
        m = m + row.digital_return;
        if (m > 0.0f) m = 0.0f;
    }
    digital_steer = m;
    const float s = shaped(value_at(device, config.steer_value), dead);
    // The stronger of ramp and stick steers, and the stick wins a tie.
    std::int32_t steer = scaled(std::fabs(m) > std::fabs(s) ? m : s);
    static constexpr std::uint32_t kAxes[4] = {14, 15, 21, 22};
    for (int i = 0; i < 4; ++i) analog.current.axes[i] = scaled(shaped(value_at(device, kAxes[i]), dead));
    // `analog.previous` was copied at the top of the routine, so the limiter works from the last
    // call's steering.
    if ((config.flags & 1) == 0) steer = pc_input_digital_steer_4537c0(steer, analog.previous.steer, option);
    analog.current.steer = steer;
    return steer;
}

// Moves from the previous steering b towards the wanted a, with one limit for turning further out
// and another for coming back or crossing the centre.
std::int32_t pc_input_digital_steer_4537c0(std::int32_t a, std::int32_t b, std::int8_t option) {
    using namespace VLR_UNITY_ID;
    const SteerRow& row = row_of(option);
    if (a == b) return a;
    const std::int32_t d = a - b;
    const bool same_side = (a >= 0 && b >= 0) || (a <= 0 && b <= 0);
    if (same_side && std::abs(a) > std::abs(b)) {
        const std::int32_t step = clamp_to(d, row.outward);
        // Leaving the centre takes a quarter of the step, so 12 gives 3. A step of 3 or less would
        // divide to 0 and never start, so it becomes 1 in the right direction.
        if (b == 0) return std::abs(step) <= 3 ? sign_of(d) : step / 4;
        return b + step;
    }
    // Coming back covers a third of the distance: from 30 to 0 the step is -10 before the limit. A
    // distance of 1 or 2 would divide to 0, so it moves by 1 and still arrives.
    const std::int32_t step = std::abs(d) <= 2 ? sign_of(d) : d / 3;
    return b + clamp_to(step, row.back);
}

void race_input_update_453bb0(NativeRuntimeContext& context, const PcInputDevice& device, bool use_keyboard_config) {
    using namespace VLR_UNITY_ID;
    RaceInputState& s = context.race.car_world.input;
    const PcInputConfig config =
        use_keyboard_config ? pc_input_keyboard_config() : pc_input_joystick_config(s.joystick_config);
    // Stored as a signed byte before the analog pass uses it; a byte of 128 or more turns negative
    // and row_of refuses it.
    s.steering_option = static_cast<std::int8_t>(context.frontend.g_7c23e0[kOptionByte]);
    pc_input_switch_453640(s.switches, device, config);
    pc_input_analog_453860(s.analog, s.digital_steer, device, config, s.steering_option, context.mode.current);
}

}  // namespace velora::platform
