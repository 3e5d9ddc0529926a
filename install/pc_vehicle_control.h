// The PC vehicle control: one car whose game records (car work, physical
// work, parameter column and drivetrain tables, in the game's own layouts)
// live inside the state, configured from the driving data, placed on the
// course through the road contacts and advanced by the game's own driving
// routines from a small pad-like input. The vehicle subsystem defines the
// operations; the runtime uses them to prove the driving data usable and to
// place the player's car.
#pragma once

#include <array>
#include <cstdint>

#include "install/course_world_runtime.h"

namespace velora::platform {

struct DrivingDataPack;

// How often each stage ran, in the order the status report prints them.
struct PcVehicleControlCounters {
    std::uint32_t chassis_steps = 0;
    std::uint32_t pose_sets = 0;
    std::uint32_t motion_rejections = 0;
    std::uint32_t frames = 0;
    std::uint32_t inputs = 0;
    std::uint32_t steering_passes = 0;
    std::uint32_t transmission_passes = 0;
    std::uint32_t wheel_angle_advances = 0;
    std::uint32_t shift_up_requests = 0;
    std::uint32_t shift_down_requests = 0;
    std::uint32_t gear_changes = 0;
    std::uint32_t collision_halts = 0;
    std::uint32_t torque_calls = 0;
    std::uint32_t brake_calls = 0;
    std::uint32_t live_contact_frames = 0;
    std::uint32_t contact_hits = 0;
    std::uint32_t suspension_passes = 0;
    std::uint32_t tyre_load_passes = 0;
    std::uint32_t driving_control_passes = 0;
    std::uint32_t road_surface_passes = 0;
};

struct PcVehicleControlState {
    std::array<std::uint8_t, 4336> car{};       // the game's car record
    std::array<std::uint8_t, 2304> physical{};  // wheel records of 244 bytes at 600
    std::array<std::uint8_t, 9808> parameters{};  // the car's column of the driving data
    std::array<std::uint8_t, 648> torque_a{};
    std::array<std::uint8_t, 648> torque_b{};
    std::array<std::uint8_t, 1024> brake_table{};  // 256 samples
    VehicleRoadContactFrame contacts{};
    float speed = 0;  // course units per frame
    float engine_speed = 0;
    float engine_torque = 0;
    float brake_pressure = 0;
    std::array<std::uint8_t, 512> matrix_arena{};
    PcVehicleControlCounters counters{};
    std::uint32_t column = 0;
    std::uint32_t car_index = 0;
    std::uint16_t full_lock = 0;
    std::uint8_t configured = 0;
    std::uint8_t contacts_valid = 0;
    std::uint8_t physics_views_ready = 0;
    std::uint8_t pose_set = 0;
    std::uint8_t chassis_stepped = 0;
    std::uint8_t initialised = 0;
};

struct PcVehicleControlInput {
    std::int32_t steering = 0;      // -128..127 after clamping
    std::uint32_t accelerator = 0;  // 0..255 after clamping
    std::uint32_t brake = 0;
    std::uint8_t shift_up = 0;
    std::uint8_t shift_down = 0;
};

struct PcVehicleControlWheelOutput {
    float suspension_offset = 0;  // of the contact
    std::uint16_t angle_a = 0;    // the wheel's two angle words
    std::uint16_t angle_b = 0;
};

// A value record; every field an operation does not set is zero.
struct PcVehicleControlOutput {
    float speed = 0;
    std::int16_t steering_angle = 0;
    std::uint16_t full_lock = 0;
    std::uint32_t gear = 0;
    float engine_speed = 0;
    float torque = 0;
    float brake_pressure = 0;
    std::array<float, 3> position{};
    float yaw = 0;  // atan2(-m[8], m[10]) of the body matrix
    std::array<float, 3> velocity{};
    std::uint8_t chassis_stepped = 0;
    std::uint32_t contact_hit_flags = 0;
    std::array<float, 4> tyre_forces{};
    std::array<float, 4> tyre_loads{};
    std::array<float, 4> road_friction{};
    std::array<std::uint32_t, 4> road_surfaces{};
    std::uint8_t driving_control_ran = 0;
    std::array<PcVehicleControlWheelOutput, 4> wheels{};
};

void initialize_pc_vehicle_control(PcVehicleControlState& state);
// False when the column or the drivetrain tables cannot be taken; a column
// whose mass or inertia is not positive and finite raises
// std::runtime_error "invalid retail rigid-body mass/inertia".
bool configure_pc_vehicle_control(PcVehicleControlState& state, const DrivingDataPack& data, std::uint32_t car,
                                  std::uint32_t table);
// Initialises an uninitialised state first.
PcVehicleControlOutput pc_vehicle_control_output(PcVehicleControlState& state);
void set_pc_vehicle_road_contacts(PcVehicleControlState& state, const VehicleRoadContactFrame& frame);
void set_pc_vehicle_world_pose(PcVehicleControlState& state, const std::array<float, 3>& position, float yaw,
                               bool reset_motion);
void set_pc_vehicle_world_position(PcVehicleControlState& state, const std::array<float, 3>& position);
PcVehicleControlOutput step_pc_vehicle_control(PcVehicleControlState& state, const PcVehicleControlInput& input);
void reject_pc_vehicle_motion(PcVehicleControlState& state);
float normalized_pc_vehicle_steering(const PcVehicleControlOutput& output);
float pc_vehicle_yaw_step(const PcVehicleControlOutput& output);

}  // namespace velora::platform
