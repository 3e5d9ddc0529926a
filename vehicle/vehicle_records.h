// The three blocks a car's physics works on (the car work, the physical work
// with its four wheel blocks, and the parameter view) are the game's own
// records, reached only through bounds-checked Bytes views at the game's
// offsets; the small native records below carry what the caller of the
// physics step supplies.
#pragma once

#include "bridge/bytes.h"
#include "vehicle/car_work_size.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velora::driving {

// Sizes of the game records.
inline constexpr std::size_t kPhysicalWorkBytes = 2304;
inline constexpr std::size_t kParameterBytes = 9808;
inline constexpr std::size_t kWheelBytes = 244;
inline constexpr std::size_t kWheelsOffset = 600;
inline constexpr std::size_t kParameterRowBytes = 76;

// Guest homes of the player's blocks.
inline constexpr std::uint32_t kPlayerCarWorkGuest = 0x7804B0;
inline constexpr std::uint32_t kPlayerPhysicalWorkGuest = 0x82E7F0;

// Offset of parameter row r in a car's parameter view.
constexpr std::size_t param_row(std::size_t r) { return kParameterRowBytes * r; }

// Car work fields.
namespace car {
inline constexpr std::size_t flags = 4;
inline constexpr std::size_t nitro_level = 17;
inline constexpr std::size_t transmission = 19;
inline constexpr std::size_t steering_angle = 50;
inline constexpr std::size_t accelerator = 52;
inline constexpr std::size_t brake = 56;
inline constexpr std::size_t clutch = 60;
inline constexpr std::size_t revolutions = 72;
inline constexpr std::size_t front_slip_mean = 76;
inline constexpr std::size_t rear_slip_mean = 78;
inline constexpr std::size_t front_slip_ratio = 80;
inline constexpr std::size_t rear_slip_ratio = 84;
inline constexpr std::size_t front_slip_change = 360;
inline constexpr std::size_t rear_slip_change = 362;
inline constexpr std::size_t ground_speed = 452;
inline constexpr std::size_t speed = 500;
inline constexpr std::size_t steering_input = 514;
inline constexpr std::size_t gear = 520;
inline constexpr std::size_t previous_revolutions = 528;
inline constexpr std::size_t engine_torque = 532;
inline constexpr std::size_t engine_speed = 540;
inline constexpr std::size_t idle_torque = 544;
inline constexpr std::size_t clutch_capacity = 552;
inline constexpr std::size_t clutch_engagement = 556;
inline constexpr std::size_t impact_level = 642;
inline constexpr std::size_t no_load = 643;
inline constexpr std::size_t gear_sequence = 662;
inline constexpr std::size_t clutch_mode = 663;
inline constexpr std::size_t remembered_accelerator = 668;
inline constexpr std::size_t throttle_limit = 672;
inline constexpr std::size_t forced_braking = 760;
inline constexpr std::size_t rear_grip_counter = 3382;
inline constexpr std::size_t road_key = 3384;
inline constexpr std::size_t overrev_counter_a = 3476;
inline constexpr std::size_t overrev_counter_b = 3480;
inline constexpr std::size_t overrev_counter_c = 3484;
inline constexpr std::size_t upshift_speeds = 3600;
inline constexpr std::size_t downshift_speeds = 3628;
inline constexpr std::size_t downshift_speeds_braking = 3656;
inline constexpr std::size_t slipstream_boost = 3692;
inline constexpr std::size_t auto_in_manual = 3716;
inline constexpr std::size_t lagged_revolutions = 524;
inline constexpr std::size_t reaction_torque = 536;
inline constexpr std::size_t car_state = 584;
inline constexpr std::size_t rear_split = 676;
inline constexpr std::size_t spin_timer = 772;
inline constexpr std::size_t spin_duration = 776;
inline constexpr std::size_t low_speed_cornering = 3472;
inline constexpr std::size_t drag_reduction = 3508;
inline constexpr std::size_t rolling_divisor = 3520;
inline constexpr std::size_t drag_switch = 3576;
}  // namespace car

// Physical work fields.
namespace phys {
inline constexpr std::size_t body_matrix = 16;
inline constexpr std::size_t body_height = 68;
inline constexpr std::size_t angular_velocity = 80;
inline constexpr std::size_t linear_velocity = 92;
inline constexpr std::size_t vertical_velocity = 96;
inline constexpr std::size_t contact_matrix = 480;
inline constexpr std::size_t contact_offset = 528;
inline constexpr std::size_t ground_normal = 1576;
inline constexpr std::size_t ground_point = 1600;
inline constexpr std::size_t ground_height = 1604;
}  // namespace phys

// Wheel block fields (offsets inside one 244-byte block).
namespace wheel {
inline constexpr std::size_t flags = 0;
inline constexpr std::size_t position_x = 4;
inline constexpr std::size_t reference_length = 8;
inline constexpr std::size_t position_z = 12;
inline constexpr std::size_t surface = 20;
inline constexpr std::size_t compression = 24;
inline constexpr std::size_t previous_compression = 28;
inline constexpr std::size_t compression_speed = 32;
inline constexpr std::size_t suspension_force = 36;
inline constexpr std::size_t suspension_length = 40;
inline constexpr std::size_t position_y = 44;
inline constexpr std::size_t heading = 50;
inline constexpr std::size_t load = 52;
inline constexpr std::size_t reference_load = 56;
inline constexpr std::size_t heading_direction = 64;
inline constexpr std::size_t lateral_direction = 76;
inline constexpr std::size_t velocity_direction = 88;
inline constexpr std::size_t velocity_normal = 100;
inline constexpr std::size_t ground_normal = 112;
inline constexpr std::size_t along_force = 124;
inline constexpr std::size_t across_force = 136;
inline constexpr std::size_t correction_force = 160;
inline constexpr std::size_t side_force = 172;
inline constexpr std::size_t driving_force = 176;
inline constexpr std::size_t side_component = 180;
inline constexpr std::size_t driving_component = 184;
inline constexpr std::size_t rolling_resistance = 188;
inline constexpr std::size_t toe = 204;
inline constexpr std::size_t compliance = 208;
inline constexpr std::size_t road_speed = 212;
inline constexpr std::size_t turning_rate = 216;
inline constexpr std::size_t slip_ratio = 224;
inline constexpr std::size_t friction_circle = 228;
inline constexpr std::size_t mu = 232;
inline constexpr std::size_t velocity_heading = 236;
inline constexpr std::size_t slip_angle = 238;
inline constexpr std::size_t rolling_angle = 48;
inline constexpr std::size_t running_force = 148;
inline constexpr std::size_t grip_limit = 192;
inline constexpr std::size_t brake_torque = 196;
inline constexpr std::size_t cornering_compliance = 200;
inline constexpr std::size_t coupled_turning_rate = 220;
inline constexpr std::size_t force_direction = 240;
}  // namespace wheel

// Byte-wide and 16-bit fields, which Bytes itself does not offer.
inline std::uint8_t get_u8(Bytes view, std::size_t offset) { return view.sub(offset, 1).data[0]; }
inline std::int8_t get_i8(Bytes view, std::size_t offset) {
    return static_cast<std::int8_t>(get_u8(view, offset));
}
inline void put_u8(Bytes view, std::size_t offset, std::uint8_t value) { view.sub(offset, 1).data[0] = value; }
inline void put_u16(Bytes view, std::size_t offset, std::uint16_t value) {
    std::uint8_t* p = view.sub(offset, 2).data;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The four wheel blocks, in the order 0, 1, 2, 3: 0 and 1 the front axle,
// 0 and 2 on one side. A view shorter than 1,576 bytes is refused.
std::array<Bytes, 4> embedded_wheels(Bytes physical_work);

// The driving tables of the driving data pack: two torque tables (648
// bytes each) and the brake table (1,024 bytes).
struct Tables {
    std::array<Bytes, 3> views;
};

// The suspension and tyre-load tuning: a record of the caller, which passes
// the values its own step gives.
struct SuspensionTuning {
    float press_down = 0.0f;          // plus one: the gain of the spring terms and the load divisor
    float steps_per_second = 0.0f;    // compression speed per change of compression
    float deflection_scale = 0.0f;    // of the damper reduction
    float damper_reduction = 0.0f;    // at full deflection
    float damper_coefficient = 0.0f;
    float rebound_share = 0.0f;       // of the damper force while extending
    float output_scale = 0.0f;        // of the suspension force
};

float ass_get_press_down(const SuspensionTuning& tuning);

// Six floats read by the running-resistance step, passed by the caller.
struct RunningResistanceTuning {
    float values[6] = {};
};

// Where the road friction of each wheel comes from: a caller's lookup of
// (user, road key, surface attribute), or the built-in table when not
// available.
struct RoadMuSource {
    bool available = false;
    void* user = nullptr;
    float (*lookup)(void* user, std::uint32_t road_key, std::uint32_t surface) = nullptr;
};

// The pedal readings (0..255) of this tick and the last, from the player
// car's input record.
struct RearGripInputs {
    std::int32_t accelerator = 0;
    std::int32_t brake = 0;
    std::int32_t previous_accelerator = 0;
    std::int32_t previous_brake = 0;
};

struct SlipAngleInputs {
    std::uint32_t enable = 0;
    float ratio = 0.0f;
};

struct DrivingControlInputs {
    std::int32_t toe_factor = 0;
    bool manual_shift_hold = false;
    bool shift_up = false;
    bool shift_down = false;
    RoadMuSource road_mu;
    RunningResistanceTuning running_resistance;
    float copy_scale = 0.0f;
};

}  // namespace velora::driving
