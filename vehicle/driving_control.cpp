// One physics tick of a car: the 23 steps in their fixed order, each inside
// its own handler so that a failure names the step it came from.
#include "vehicle/driving_steps.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// Runs one labelled step; a standard exception leaving it comes back as a
// runtime_error naming the step, anything else passes through.
template <class Step>
void labelled(const char* label, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("DrivingControl ") + label + ": " + e.what());
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

void driving_control(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables,
                     const DrivingControlInputs& inputs) {
    using namespace VLR_UNITY_ID;
    Bytes& cw = car_work;
    Bytes& pw = physical_work;
    Bytes& p = parameters;
    labelled("tire_velocity", [&] { tire_velocity(pw); });
    labelled("steering_operation", [&] { steering_operation(cw, pw, p); });
    labelled("toe_angle", [&] { toe_angle(cw, pw, p, inputs.toe_factor); });
    labelled("tire_direction", [&] { tire_direction(cw, pw); });
    // Read outside any handler: a short car work fails unwrapped.
    if (get_u8(cw, car::transmission) == 1)
        labelled("manual_transmission", [&] {
            manual_transmission(cw, pw, p, inputs.manual_shift_hold, inputs.shift_up, inputs.shift_down);
        });
    else
        labelled("auto_transmission", [&] { auto_transmission(cw, p); });
    labelled("accel_operation", [&] { accel_operation(cw, pw, p); });
    labelled("distribute_brake_torque", [&] { distribute_brake_torque(cw, pw, p, tables); });
    labelled("auto_clutch_control", [&] { auto_clutch_control(cw, pw, p); });
    labelled("engine_torque", [&] { engine_torque(cw, p, tables); });
    labelled("get_road_mu", [&] { get_road_mu(cw, pw, inputs.road_mu); });
    const std::array<Bytes, 4> w = embedded_wheels(pw);
    labelled("tire_grip", [&] { tire_grip(cw, pw, p, w); });
    labelled("cornering_power", [&] { cornering_power(cw, p, w); });
    labelled("side_force", [&] { side_force(w); });
    labelled("front_driving_force", [&] { front_driving_force(p, w); });
    labelled("rear_driving_force", [&] { rear_driving_force(cw, pw, p); });
    labelled("friction_circle", [&] { friction_circle(cw, p, w); });
    labelled("resolve_wheel_forces", [&] { resolve_wheel_forces(w); });
    labelled("front_wheel_rotation", [&] { front_wheel_rotation(p, w); });
    labelled("rear_wheel_rotation", [&] { rear_wheel_rotation(cw, pw, p); });
    labelled("rolling_resistance", [&] { rolling_resistance(cw, p, w); });
    labelled("slip_ratio", [&] { slip_ratio(p, w); });
    labelled("running_resistance", [&] { running_resistance(cw, pw, inputs.running_resistance); });
    labelled("copy_physical_work", [&] { copy_physical_work(cw, pw, inputs.copy_scale); });
}

}  // namespace velora::driving
