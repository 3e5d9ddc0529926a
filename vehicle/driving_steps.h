// The first steps of a car's physics: the copy of the physical work, the
// steering, toe and wheel headings, the tyre kinematics, the gearboxes and
// road friction, the suspension and tyre loads, the contact matrix, the
// maximum velocity check and the powertrain. Each works only on the Bytes
// views of the car's records (vehicle_records.h) and raises the standard
// exceptions with fixed texts; what a step wrote before a failure stays
// written where the step says so.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

#include <array>
#include <cstdint>

namespace velora::driving {

// The forces of the tyre steps turned into force vectors along and across
// each wheel's travel, with the lateral share along the travel scaled by
// `scale` and the rear-grip factor; the per-axle slip-ratio means.
void copy_physical_work(Bytes car_work, Bytes physical_work, float scale);
// The vector writer of the copy step.
void putv(Bytes view, std::size_t offset, const Vec3& v);

void steering_operation(Bytes car_work, Bytes physical_work, Bytes parameters);
void toe_angle(Bytes car_work, Bytes physical_work, Bytes parameters, std::int32_t toe_factor);
void tire_direction_angles(Bytes car_work, Bytes physical_work);

void tire_velocity(Bytes physical_work);
void tire_direction(Bytes car_work, Bytes physical_work);
// The wheel's rotational velocity c carried through the body matrix with
// its translation row replaced by the linear velocity v: X, Y, Z and W of
// the tyre-velocity step, before the division by W.
std::array<X87, 4> tire_point_velocity(Vec3 c, const PcMatrix16& body, Vec3 v);

void auto_transmission(Bytes car_work, Bytes parameters);
void manual_transmission(Bytes car_work, Bytes physical_work, Bytes parameters, bool hold, bool shift_up,
                         bool shift_down);
void get_road_mu(Bytes car_work, Bytes physical_work, const RoadMuSource& source);
void ass_mu_control(Bytes physical_work);

// Game routine 0x4A1B70.
void suspension_force(Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning);
// Game routine 0x4A1A90; the second form also leaves the body matrix in the
// current slot of the matrix stack, as the game routine does.
void tire_load(Bytes car_work, Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning);
void tire_load(Bytes car_work, Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning,
               PcMatrixStack& stack);
void ass_specific_amount_of_tire_load(Bytes physical_work);
void ass_diagonal_tire_load(Bytes physical_work, Bytes parameters);

// Game routine 0x4A63C0.
void contact_matrix(Bytes physical_work);
// Game routine 0x4A65C0: true when anything was changed.
bool maximum_velocity_check(Bytes physical_work);

float engine_friction(Bytes car_work, Bytes parameters, const Tables& tables, float engine_speed);
void engine_torque(Bytes car_work, Bytes parameters, const Tables& tables);
float predicted_engine_speed(Bytes car_work, Bytes physical_work, Bytes parameters, std::uint32_t gear);
float accel_operation(Bytes car_work, Bytes physical_work, Bytes parameters);
float auto_clutch_control(Bytes car_work, Bytes physical_work, Bytes parameters);

// Brakes and the drivetrain sequence of the contact-driven tail.
float brake_pressure(std::int32_t brake, const Tables& tables);
void distribute_brake_torque(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables);
void drivetrain_step_from_contacts(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables);

// Grip limits, cornering compliance and side forces.
void tire_grip(Bytes car_work, Bytes physical_work, Bytes parameters, const std::array<Bytes, 4>& wheels);
void induce_spin(Bytes car_work, Bytes physical_work);
void cornering_power(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels);
void side_force(const std::array<Bytes, 4>& wheels);

// Driving forces, the friction circle and the forces in the wheel frame.
void front_driving_force(Bytes parameters, const std::array<Bytes, 4>& wheels);
void rear_driving_force(Bytes car_work, Bytes physical_work, Bytes parameters);
void friction_circle(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels);
void resolve_wheel_forces(const std::array<Bytes, 4>& wheels);

// Wheel rotation, engine coupling, slip ratio and resistances.
void front_wheel_rotation(Bytes parameters, const std::array<Bytes, 4>& wheels);
void rear_wheel_rotation(Bytes car_work, Bytes physical_work, Bytes parameters);
void advance_wheel_angle_inline(Bytes wheel_view, float angular_velocity);
void rolling_resistance(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels);
void slip_ratio(Bytes parameters, const std::array<Bytes, 4>& wheels);
void running_resistance(Bytes car_work, Bytes physical_work, const RunningResistanceTuning& tuning);

// The rear-grip assists: the grip curve (0x4A3260), the rear grip factor
// (0x4A2FA0, also stored at car +0xD38) and the slip-angle assist (0x4A3310).
float rear_grip_curve_4a3260(Bytes car_work, Bytes parameters, int index);
float rear_grip_ctrl(Bytes car_work, Bytes physical_work, Bytes parameters, const RearGripInputs& inputs);
void slip_angle_ctrl(Bytes car_work, Bytes physical_work, Bytes parameters, const SlipAngleInputs& inputs);

// Game routine 0x502C90: one physics tick of a car, 23 steps in order; a
// step's standard exception comes back as a runtime_error whose text starts
// "DrivingControl " + the step's label + ": ".
void driving_control(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables,
                     const DrivingControlInputs& inputs);

}  // namespace velora::driving
