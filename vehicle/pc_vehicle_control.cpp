// The PC vehicle control over its own copies of the game's car records.
// Stage failures of the live path come back as runtime errors whose text
// names the stage, so a status report says which of the game's routines
// gave up.
#include "install/pc_vehicle_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "install/driving_data.h"
#include "race/player_car_input.h"
#include "vehicle/force_work.h"
#include "vehicle/driving_steps.h"
#include "vehicle/vehicle_records.h"

namespace velora::platform {
namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace car = driving::car;
namespace phys = driving::phys;
namespace wheel = driving::wheel;
using driving::param_row;

// Velocities in the physical work are per second. This factor turns them into the distance per
// tick that s.speed holds, so a velocity of 30.1 becomes 0.5.
constexpr float kFrameSeconds = 0.016611295f;  // 1 / 60.2
// Wheels 0 and 1 share one axle and wheels 2 and 3 the other, which is why the loops below take i
// / 2 as the axle index.
constexpr float kWheelLateral[4] = {-0.677f, 0.677f, -0.715f, 0.715f};
constexpr float kWheelLongitudinal[4] = {-1.267f, -1.267f, 1.158f, 1.158f};

// Parameter fields of the column.
constexpr std::size_t kMass = 0;
constexpr std::size_t kInertiaFactors[3] = {76, 152, 228};
// Rows of the column lie 76 bytes apart, so the second axle has its ride height at 1140 and its
// limits at 1292 and 1444.
constexpr std::size_t kRideHeight = 1064;  // + 76 per axle
constexpr std::size_t kRideMinimum = 1216;
constexpr std::size_t kRideMaximum = 1368;
constexpr std::size_t kGearCount = 4256;
constexpr std::size_t kGearRatios = 4408;
constexpr std::size_t kIdle = 5624;
constexpr std::size_t kRedLine = 5700;
constexpr std::size_t kCeiling = 5776;
constexpr std::size_t kCopyScale = 8360;

// Physical work fields.
constexpr std::size_t kActive = 0;
constexpr std::size_t kSecondMatrix = 480;
// Start of a block of eight floats: mass at 152, its inverse at 156, three inertias from 160 and
// their inverses from 172.
constexpr std::size_t kMassField = 152;
// Both motion ranges are half-open and lie on either side of the mass block (152 to 184), so
// clearing them leaves mass and inertia in place.
constexpr std::size_t kMotionA = 80, kMotionAEnd = 128;
constexpr std::size_t kMotionB = 192, kMotionBEnd = 216;

constexpr driving::SuspensionTuning kLiveSuspension{5.0f, 60.2f, 6.6666665f, 0.4f, 19228.988f, 0.7368476f,
                                                    0.10197162f};
constexpr driving::RunningResistanceTuning kLiveResistance{{0.0225f, 0.2f, 1.0f, 0.9f, 0.175f, 0.175f}};

Bytes car_view(PcVehicleControlState& s) { return Bytes(s.car.data(), s.car.size()); }
Bytes physical_view(PcVehicleControlState& s) { return Bytes(s.physical.data(), s.physical.size()); }
Bytes parameter_view(PcVehicleControlState& s) { return Bytes(s.parameters.data(), s.parameters.size()); }

driving::Tables tables_of(PcVehicleControlState& s) {
    return {{Bytes(s.torque_a.data(), s.torque_a.size()), Bytes(s.torque_b.data(), s.torque_b.size()),
             Bytes(s.brake_table.data(), s.brake_table.size())}};
}

// The stack only borrows the state's arena, at 64 bytes per matrix. Callers load an identity
// first, so nothing from an earlier use of the arena enters their product.
driving::PcMatrixStack arena_stack(PcVehicleControlState& s) {
    driving::PcMatrixStack stack;
    stack.arena = s.matrix_arena.data();
    stack.size = s.matrix_arena.size();
    stack.limit = static_cast<std::int32_t>(s.matrix_arena.size() / 64);
    return stack;
}

void put_identity(Bytes view, std::size_t offset) {
    const Bytes m = view.sub(offset, 64);
    for (std::size_t i = 0; i < 16; ++i) m.putf(4 * i, i % 5 == 0 ? 1.0f : 0.0f);
}

void clear_motion(PcVehicleControlState& s) {
    std::fill(s.physical.begin() + kMotionA, s.physical.begin() + kMotionAEnd, std::uint8_t{0});
    std::fill(s.physical.begin() + kMotionB, s.physical.begin() + kMotionBEnd, std::uint8_t{0});
}

bool positive_finite(float v) { return std::isfinite(v) && v > 0.0f; }

// Rounds to the nearest integer, halves away from zero, within [0, cap];
// a NaN gives 0 and anything at or beyond the cap gives the cap, so the
// conversion only ever sees a value it can represent.
std::uint32_t rounded_word(float v, std::uint32_t cap) {
    // The negated test is what catches NaN: v <= 0 would be false for it and let it through to
    // lround.
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(cap)) return cap;
    return static_cast<std::uint32_t>(std::lround(v));
}

// Derives mass, inertia and wheel set-up from the parameter column, so the column has to be filled
// before this runs. It also resets the pose matrix to identity and clears the motion.
void initialize_physics_views(PcVehicleControlState& s) {
    const Bytes pw = physical_view(s);
    const Bytes pv = parameter_view(s);
    put_identity(pw, phys::body_matrix);
    put_identity(pw, kSecondMatrix);
    pw.put32(kActive, 1);
    clear_motion(s);

    const float mass = pv.f32(kMass);
    float inertia[3];
    for (int i = 0; i < 3; ++i) inertia[i] = mass * pv.f32(kInertiaFactors[i]);
    // The inverses are stored below, so a zero, negative or non-finite value has to stop here,
    // before it reaches the force stages as an infinity or NaN.
    if (!positive_finite(mass) || !positive_finite(inertia[0]) || !positive_finite(inertia[1]) ||
        !positive_finite(inertia[2]))
        throw std::runtime_error("invalid retail rigid-body mass/inertia");
    pw.putf(kMassField, mass);
    pw.putf(kMassField + 4, 1.0f / mass);
    for (std::size_t i = 0; i < 3; ++i) {
        pw.putf(kMassField + 8 + 4 * i, inertia[i]);
        pw.putf(kMassField + 20 + 4 * i, 1.0f / inertia[i]);
    }

    // The ground counts as level, with its normal straight up, until a contact frame supplies
    // another one.
    pw.putf(phys::ground_normal, 0.0f);
    pw.putf(phys::ground_normal + 4, 1.0f);
    pw.putf(phys::ground_normal + 8, 0.0f);
    const std::array<Bytes, 4> wheels = driving::embedded_wheels(pw);
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        const std::size_t axle = i / 2;
        driving::put_u8(w, wheel::flags, 0);
        w.putf(wheel::position_x, kWheelLateral[i]);
        const float ride = pv.f32(kRideHeight + 76 * axle);
        // Only a NaN or infinite ride height falls back to 0.15; a finite value is taken unclamped
        // here, and the live path applies the axle's limits later.
        w.putf(wheel::reference_length, std::isfinite(ride) ? ride : 0.15f);
        w.putf(wheel::position_z, kWheelLongitudinal[i]);
        for (std::size_t o : {40u, 44u, 64u, 68u, 80u, 84u, 112u, 120u}) w.putf(o, 0.0f);
        // The mass is shared equally at the start: a mass of 1200 gives each wheel 300.
        w.putf(wheel::reference_load, mass * 0.25f);
        w.putf(72, -1.0f);
        w.putf(76, -1.0f);
        w.putf(116, 1.0f);
    }

    driving::PcMatrixStack stack = arena_stack(s);
    driving::pc_matrix_identity(stack);
    s.physics_views_ready = 1;
}

// The steering angle of a full lock to the right, found on copies of the
// car so that the state itself is left as it was.
void compute_full_lock(PcVehicleControlState& s) {
    // The steering routines write into the work they are given, so the trial lock runs on copies
    // and the state's own angle stays untouched.
    std::array<std::uint8_t, 4336> car_copy = s.car;
    std::array<std::uint8_t, 2304> physical_copy = s.physical;
    const Bytes cw(car_copy.data(), car_copy.size());
    const Bytes pw(physical_copy.data(), physical_copy.size());
    driving::operation_input_49fad0(cw, {16, 127, 0, 0});
    driving::steering_operation(cw, pw, parameter_view(s));
    const std::int32_t angle = cw.i16(car::steering_angle);
    // The angle is widened to 32 bits before it is negated, so -32768 becomes 32768 and is then
    // clamped to 32767. The lower bound of 1 keeps the later division by full_lock defined.
    const std::int32_t lock = angle < 0 ? -angle : angle;
    s.full_lock = static_cast<std::uint16_t>(std::clamp(lock, 1, 32767));
}

// The two speed words of the car work from the state's speed.
void store_speed_words(PcVehicleControlState& s, bool live) {
    const Bytes cw = car_view(s);
    const float magnitude = std::fabs(s.speed);
    cw.putf(car::ground_speed, live ? magnitude : magnitude * 1000.0f);
    // 216.72 is 60.2 times 3.6. A speed of 0.5 per tick is stored as 108 on the live path and as
    // 500 on the other one.
    cw.put32(car::speed, rounded_word((live ? 216.72f : 1000.0f) * magnitude, 100000));
}

// Takes the horizontal velocity only: the component at +4 is left out, so rising or falling does
// not count as speed. The result is never negative, whichever way the car moves.
void speed_from_velocity(PcVehicleControlState& s) {
    const Bytes pw = physical_view(s);
    s.speed = std::hypot(pw.f32(phys::linear_velocity), pw.f32(phys::linear_velocity + 8)) * kFrameSeconds;
}

template <class Fn>
void live_stage(const char* prefix, Fn&& fn) {
    // Puts the stage name in front of the message. Whatever derives from std::exception leaves as
    // a runtime_error, so its original type is lost to callers; other thrown types pass through
    // unchanged.
    try {
        fn();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(prefix) + e.what());
    }
}

// Copies the contact frame into the wheels and then runs the force stages in order. Suspension and
// tyre load work on the contact fields written by the loop, so the loop has to come first.
void live_contacts_and_drive(PcVehicleControlState& s, const PcVehicleControlInput& in) {
    const Bytes cw = car_view(s);
    const Bytes pw = physical_view(s);
    const Bytes pv = parameter_view(s);
    const std::array<Bytes, 4> wheels = driving::embedded_wheels(pw);
    const VehicleRoadContactFrame& f = s.contacts;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        const VehicleRoadContactWheel& c = f.wheels[i];
        const std::size_t axle = i / 2;
        // The flag is inverted: 1 marks a wheel without ground contact.
        driving::put_u8(w, wheel::flags, c.hit ? 0 : 1);
        const float lo = pv.f32(kRideMinimum + 76 * axle);
        const float hi = pv.f32(kRideMaximum + 76 * axle);
        float ride = pv.f32(kRideHeight + 76 * axle) + c.suspension_offset;
        // Keeps the length within the axle's limits. With limits 0.10 and 0.20, a ride height of
        // 0.15 and an offset of 0.08 give 0.23, which is stored as 0.20.
        ride = ride < lo ? lo : (ride > hi ? hi : ride);
        w.putf(wheel::reference_length, ride);
        w.putf(wheel::suspension_length, 0.0f);
        w.put32(wheel::surface, c.kind_mask);
        // A wheel that hit nothing has no normal of its own and takes the one of the whole frame.
        w.putf(wheel::ground_normal, c.hit ? c.normal_x : f.normal_x);
        w.putf(wheel::ground_normal + 4, c.hit ? c.normal_y : f.normal_y);
        w.putf(wheel::ground_normal + 8, c.hit ? c.normal_z : f.normal_z);
    }
    pw.putf(phys::ground_normal, f.normal_x);
    pw.putf(phys::ground_normal + 4, f.normal_y);
    pw.putf(phys::ground_normal + 8, f.normal_z);

    const driving::Tables tables = tables_of(s);
    live_stage("live suspension_force: ", [&] { driving::suspension_force(pw, pv, kLiveSuspension); });
    live_stage("live tire_load: ", [&] { driving::tire_load(cw, pw, pv, kLiveSuspension); });
    driving::DrivingControlInputs inputs;
    // toe_factor carries the accelerator, the same value that simple_controls passes to toe_angle.
    inputs.toe_factor = static_cast<std::int32_t>(in.accelerator);
    inputs.manual_shift_hold = false;
    inputs.shift_up = in.shift_up != 0;
    inputs.shift_down = in.shift_down != 0;
    inputs.running_resistance = kLiveResistance;
    inputs.copy_scale = pv.f32(kCopyScale);
    live_stage("live DrivingControl: ", [&] { driving::driving_control(cw, pw, pv, tables, inputs); });

    // The counters move only after all three stages have returned; a stage that throws leaves them
    // as they were for this tick.
    PcVehicleControlCounters& n = s.counters;
    ++n.suspension_passes;
    ++n.tyre_load_passes;
    ++n.driving_control_passes;
    ++n.road_surface_passes;
    ++n.steering_passes;
    ++n.transmission_passes;
    ++n.torque_calls;
    ++n.brake_calls;
    ++n.live_contact_frames;
    n.contact_hits += f.hit_count;
    n.wheel_angle_advances += 4;
    // The output reads the engine values from the state, not from the car work, so they are copied
    // back once the stages have changed them.
    s.engine_speed = cw.f32(car::engine_speed);
    s.engine_torque = cw.f32(car::engine_torque);
    s.brake_pressure = driving::brake_pressure(cw.i32(car::brake), tables);
}

// Handles steering and gears when there are no usable contacts or no configured data. No forces
// are computed here; speed_model supplies the motion afterwards.
void simple_controls(PcVehicleControlState& s, const PcVehicleControlInput& in) {
    const Bytes cw = car_view(s);
    const Bytes pw = physical_view(s);
    const Bytes pv = parameter_view(s);
    driving::steering_operation(cw, pw, pv);
    driving::toe_angle(cw, pw, pv, static_cast<std::int32_t>(in.accelerator));
    driving::tire_direction_angles(cw, pw);
    ++s.counters.steering_passes;
    const std::array<Bytes, 4> wheels = driving::embedded_wheels(pw);
    // Without tyre forces nothing else in this path gives the rear pair a road speed, so it is set
    // from the state's speed before the transmission runs.
    wheels[2].putf(wheel::road_speed, s.speed * 100.0f);
    wheels[3].putf(wheel::road_speed, s.speed * 100.0f);
    driving::manual_transmission(cw, pw, pv, false, in.shift_up != 0, in.shift_down != 0);
    ++s.counters.transmission_passes;
}

// Builds the body forces, adds the tyre forces and then applies them to the body, in that order.
// Faults nest their prefixes, as in "live recovered chassis: MakeForceWork: ...".
void chassis(PcVehicleControlState& s) {
    const Bytes cw = car_view(s);
    const Bytes pw = physical_view(s);
    const Bytes pv = parameter_view(s);
    const std::array<Bytes, 4> wheels = driving::embedded_wheels(pw);
    driving::PcMatrixStack stack = arena_stack(s);
    driving::pc_matrix_identity(stack);
    try {
        live_stage("MakeForceWork: ", [&] { driving::make_force_work(cw, pw, pv, wheels, stack); });
        try {
            // This stage has a handler of its own because its message also reports the current
            // gear and the gear count.
            driving::make_force_work_tire_4a0000(cw, pw, pv, wheels, stack);
        } catch (const std::exception& e) {
            throw std::runtime_error("MakeForceWorkTire gear=" + std::to_string(cw.u32(car::gear)) +
                                     " max=" + std::to_string(pv.u32(kGearCount)) + ": " + e.what());
        }
        // The field at 3516 is set to 1.0 when the state is initialised.
        live_stage("ActionForce2: ", [&] { driving::action_force2(pw, cw.f32(3516), stack); });
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("live recovered chassis: ") + e.what());
    }
}

// The speed model of a car that is not stepped by the chassis.
void speed_model(PcVehicleControlState& s, const PcVehicleControlInput& in, bool live) {
    // A live car also comes here when no pose has been set. It then takes the plain pedal branch
    // below, because the engine branch is for configured cars without contacts.
    const Bytes cw = car_view(s);
    const Bytes pw = physical_view(s);
    const Bytes pv = parameter_view(s);
    const std::uint32_t gear = cw.u32(car::gear);
    // Gear 0 counts as first and anything above 6 as sixth, so the formulas below stay within
    // their range.
    const std::uint32_t J = std::clamp<std::uint32_t>(gear, 1, 6);
    const float jf = static_cast<float>(J);
    const float A = static_cast<float>(in.accelerator) / 255.0f;
    float B = 0.0f;
    float drive = 0.0f;
    if (!live && s.configured) {
        const float idle = pv.f32(kIdle);
        const float predicted = driving::predicted_engine_speed(cw, pw, pv, J);
        float target = std::max(idle, predicted);
        const float ceiling = pv.f32(kCeiling);
        target = target < 0.0f ? 0.0f : (target > ceiling ? ceiling : target);
        float step = target - s.engine_speed;
        // The engine speed follows its target by at most 18 up or 24 down per tick: from 100
        // towards 200 it reaches 118 first.
        step = step < -24.0f ? -24.0f : (step > 18.0f ? 18.0f : step);
        s.engine_speed += step;
        cw.putf(car::engine_speed, s.engine_speed);
        // 9.549296 is 60 / (2 pi), radians per second to revolutions per minute: 100 gives 955.
        // The cap of 20000 keeps the value within the 16-bit field.
        driving::put_u16(cw, car::revolutions, static_cast<std::uint16_t>(rounded_word(s.engine_speed * 9.549296f, 20000)));
        driving::put_u16(cw, car::revolutions + 2, 0);
        driving::accel_operation(cw, pw, pv);
        driving::auto_clutch_control(cw, pw, pv);
        const driving::Tables tables = tables_of(s);
        driving::engine_torque(cw, pv, tables);
        s.engine_torque = cw.f32(car::engine_torque);
        ++s.counters.torque_calls;
        B = driving::brake_pressure(cw.i32(car::brake), tables);
        s.brake_pressure = B;
        ++s.counters.brake_calls;
        // Higher gears pull less: the divisor is 1.0 in first and 1.16 in third. Negative engine
        // torque counts as zero, so it does not slow the car here.
        drive = A * (std::max(s.engine_torque, 0.0f) * 3.4e-5f) / ((jf - 1.0f) * 0.08f + 1.0f);
    } else {
        B = static_cast<float>(in.brake) / 255.0f;
        drive = ((jf - 1.0f) * -0.06f + 1.0f) * A * 0.0045f;
    }
    // Without accelerator the car loses 0.6 percent of its speed per tick, with it only 0.1
    // percent.
    const float keep = A > 0.0f ? 0.999f : 0.994f;
    // The inner maximum stops the brake at standstill, so it cannot drive the car backwards. The
    // outer limit depends on the gear: 0.15 per tick in first, 0.4 in sixth.
    s.speed = std::min(jf * 0.05f + 0.1f, keep * std::max(drive + s.speed - 0.012f * B, 0.0f));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Fills a neutral parameter column, so that the control can be stepped before any driving data is
// loaded. Everything held before is discarded, including contacts, pose and counters.
void initialize_pc_vehicle_control(PcVehicleControlState& s) {
    using namespace VLR_UNITY_ID;
    s = PcVehicleControlState{};
    const Bytes pv = parameter_view(s);
    pv.putf(kMass, 1.0f);
    for (std::size_t o : kInertiaFactors) pv.putf(o, 1.0f);
    pv.put32(param_row(4), 1);
    pv.put32(param_row(5), 1);
    pv.put32(param_row(57), 1);
    // Rows 83 and 84 are the steering response; as the integer 1 they would
    // be denormals and every full lock would divide by zero.
    pv.putf(param_row(83), 1.0f);
    pv.putf(param_row(84), 1.0f);
    pv.put32(param_row(85), 4);
    pv.put32(kGearCount, 6);
    pv.putf(kRedLine, 1000.0f);
    pv.putf(param_row(39), 0.31f);
    // The ratios follow 3 / (k + 1), so the fourth gear gets 0.75. Eight rows are filled although
    // the gear count is 6.
    const float ratios[8] = {3.0f, 1.5f, 1.0f, 0.75f, 0.6f, 0.5f, 0.4285714f, 0.375f};
    for (std::size_t k = 0; k < 8; ++k) pv.putf(kGearRatios + 76 * k, ratios[k]);

    const Bytes cw = car_view(s);
    driving::put_u8(cw, car::transmission, 1);
    cw.put32(car::gear, 1);
    cw.put32(car::clutch, 255);
    driving::put_u8(cw, car::gear_sequence, 0);
    cw.putf(3516, 1.0f);
    cw.putf(3520, 1.0f);
    cw.put32(692, 0xDEAD0001u);
    const Bytes pw = physical_view(s);
    for (std::uint32_t i = 0; i < 4; ++i) pw.put32(584 + 4 * i, 0xBAD00001u + i);

    // Both calls read the column, the first for mass and inertia and the second for the steering
    // rows, so they stay after the parameter writes.
    initialize_physics_views(s);
    compute_full_lock(s);
    s.initialised = 1;
}

bool configure_pc_vehicle_control(PcVehicleControlState& s, const DrivingDataPack& data, std::uint32_t car_index,
                                  std::uint32_t table) {
    using namespace VLR_UNITY_ID;
    // Starting from the neutral state means that a false return leaves configured at 0, and the
    // step then keeps to the simple path.
    initialize_pc_vehicle_control(s);
    std::uint32_t column = 0;
    if (!copy_driving_parameter_view(data, table, car_index, s.parameters.data(), s.parameters.size(), &column))
        return false;
    // The sizes have to match exactly, since the copies below take their length from the state's
    // tables and not from the data.
    if (data.drivetrain_a.size() != s.torque_a.size() || data.drivetrain_b.size() != s.torque_b.size() ||
        data.drivetrain_c.size() != s.brake_table.size())
        return false;
    std::memcpy(s.torque_a.data(), data.drivetrain_a.data(), s.torque_a.size());
    std::memcpy(s.torque_b.data(), data.drivetrain_b.data(), s.torque_b.size());
    std::memcpy(s.brake_table.data(), data.drivetrain_c.data(), s.brake_table.size());

    const Bytes cw = car_view(s);
    s.engine_speed = parameter_view(s).f32(kIdle);
    cw.putf(car::engine_speed, s.engine_speed);
    cw.putf(car::throttle_limit, 1.0f);
    cw.put32(car::clutch_capacity, 0);
    cw.put32(car::clutch_capacity + 4, 0);
    s.column = column;
    s.car_index = car_index;

    // Initialisation already ran these two on the neutral column. They are repeated because mass,
    // ride height and steering response now come from the real one.
    initialize_physics_views(s);
    compute_full_lock(s);
    s.configured = 1;
    return true;
}

PcVehicleControlOutput pc_vehicle_control_output(PcVehicleControlState& s) {
    using namespace VLR_UNITY_ID;
    // A state that was never set up is initialised on first use, which is why the function takes
    // it by non-const reference.
    if (!s.initialised) initialize_pc_vehicle_control(s);
    const Bytes cw = car_view(s);
    const Bytes pw = physical_view(s);
    PcVehicleControlOutput out;
    out.speed = s.speed;
    out.steering_angle = cw.i16(car::steering_angle);
    out.full_lock = s.full_lock;
    out.gear = cw.u32(car::gear);
    out.engine_speed = s.engine_speed;
    out.torque = s.engine_torque;
    out.brake_pressure = s.brake_pressure;
    for (std::size_t i = 0; i < 3; ++i) {
        out.position[i] = pw.f32(phys::body_matrix + 48 + 4 * i);
        out.velocity[i] = pw.f32(phys::linear_velocity + 4 * i);
    }
    // Reads the yaw from the matrix's third row. An identity gives 0; with -1 at +32 and 0 at +40
    // the result is about 1.5708.
    out.yaw = static_cast<float>(
        std::atan2(-static_cast<double>(pw.f32(phys::body_matrix + 32)), static_cast<double>(pw.f32(phys::body_matrix + 40))));
    out.chassis_stepped = s.chassis_stepped;
    out.contact_hit_flags = s.contacts.hit_flags;
    const std::array<Bytes, 4> wheels = driving::embedded_wheels(pw);
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        out.tyre_forces[i] = w.f32(wheel::suspension_force);
        out.tyre_loads[i] = w.f32(wheel::load);
        out.road_friction[i] = w.f32(wheel::mu);
        out.road_surfaces[i] = w.u32(wheel::surface);
        out.wheels[i].suspension_offset = s.contacts.wheels[i].suspension_offset;
        out.wheels[i].angle_a = w.u16(wheel::rolling_angle);
        out.wheels[i].angle_b = w.u16(wheel::heading);
    }
    // This tells whether the stage has run since the state was last initialised, not whether it
    // ran in this tick.
    out.driving_control_ran = s.counters.driving_control_passes != 0 ? 1 : 0;
    return out;
}

void set_pc_vehicle_road_contacts(PcVehicleControlState& s, const VehicleRoadContactFrame& frame) {
    s.contacts = frame;
    // Fewer than three wheel hits make the frame unusable for the live path, whatever its own
    // valid flag says. The frame is stored all the same, and the output still reports its offsets
    // and hit flags.
    s.contacts_valid = frame.hit_count >= 3 ? frame.valid : 0;
}

void set_pc_vehicle_world_pose(PcVehicleControlState& s, const std::array<float, 3>& position, float yaw,
                               bool reset_motion) {
    using namespace VLR_UNITY_ID;
    // Builds the body matrix from scratch, so any earlier pitch and roll are dropped. The yaw goes
    // in negated, to match the sign under which the output reads it back.
    driving::PcMatrixStack stack = arena_stack(s);
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_rotate_y(stack, -yaw);
    driving::pc_matrix_set_translation(stack, driving::CourseProbe{position[0], position[1], position[2]});
    driving::pc_matrix_get(stack, physical_view(s).sub(phys::body_matrix, 64));
    // Without the reset the car keeps its velocities and carries on moving from the new pose.
    if (reset_motion) {
        s.speed = 0.0f;
        clear_motion(s);
    }
    s.pose_set = 1;
    ++s.counters.pose_sets;
}

// Moves the body without touching its orientation or velocities. It also counts as setting a pose,
// which the chassis step requires.
void set_pc_vehicle_world_position(PcVehicleControlState& s, const std::array<float, 3>& position) {
    using namespace VLR_UNITY_ID;
    const Bytes pw = physical_view(s);
    for (std::size_t i = 0; i < 3; ++i) pw.putf(phys::body_matrix + 48 + 4 * i, position[i]);
    s.pose_set = 1;
    ++s.counters.pose_sets;
}

PcVehicleControlOutput step_pc_vehicle_control(PcVehicleControlState& s, const PcVehicleControlInput& input) {
    using namespace VLR_UNITY_ID;
    if (!s.initialised) initialize_pc_vehicle_control(s);
    PcVehicleControlInput in = input;
    // Pedals and steering are brought into range before they are written to the car work, since
    // the later stages read them from there.
    in.steering = std::clamp(in.steering, -128, 127);
    in.accelerator = std::min<std::uint32_t>(in.accelerator, 255);
    in.brake = std::min<std::uint32_t>(in.brake, 255);
    const Bytes cw = car_view(s);
    driving::operation_input_49fad0(cw, {16, in.steering, static_cast<std::int32_t>(in.accelerator),
                                         static_cast<std::int32_t>(in.brake)});
    ++s.counters.inputs;

    // Decided once per tick, so that the speed words, the controls and the speed model all follow
    // the same path.
    const bool live = s.configured && s.contacts_valid;
    // Picks up the velocity that the last chassis step or a motion reset left, so the controls
    // work with the body's real speed.
    if (live && s.physics_views_ready) speed_from_velocity(s);
    store_speed_words(s, live);

    const std::uint32_t gear_before = cw.u32(car::gear);
    if (live)
        live_contacts_and_drive(s, in);
    else
        simple_controls(s, in);
    if (in.shift_up == 1) ++s.counters.shift_up_requests;
    if (in.shift_down == 1) ++s.counters.shift_down_requests;
    if (cw.u32(car::gear) != gear_before) ++s.counters.gear_changes;

    // The chassis needs a pose as well as contacts: until one is set the body matrix is the
    // identity, and the car would be driven from the origin.
    if (live && s.physics_views_ready && s.pose_set) {
        chassis(s);
        ++s.counters.chassis_steps;
        s.chassis_stepped = 1;
        // The chassis has changed the velocity, so speed and speed words are refreshed before the
        // output is taken; otherwise both would lag by a tick.
        speed_from_velocity(s);
        store_speed_words(s, true);
        ++s.counters.frames;
        return pc_vehicle_control_output(s);
    }

    speed_model(s, in, live);
    // In the live path driving_control has dealt with the wheels already, so turning them here as
    // well would advance their angles twice.
    if (!live) {
        for (const Bytes& w : driving::embedded_wheels(physical_view(s))) {
            const float spin = s.speed * 15.0f;
            w.putf(wheel::turning_rate, spin);
            driving::advance_wheel_angle_inline(w, spin);
            ++s.counters.wheel_angle_advances;
        }
    }
    ++s.counters.frames;
    return pc_vehicle_control_output(s);
}

// Stops the car where it stands: speed, body motion and wheel rotation go to zero, while pose,
// gear and engine speed are kept.
void reject_pc_vehicle_motion(PcVehicleControlState& s) {
    using namespace VLR_UNITY_ID;
    s.speed = 0.0f;
    clear_motion(s);
    for (const Bytes& w : driving::embedded_wheels(physical_view(s))) w.putf(wheel::turning_rate, 0.0f);
    ++s.counters.motion_rejections;
    ++s.counters.collision_halts;
}

// Gives the steering as a share of full lock, with the sign turned round: an angle of -300 with a
// full lock of 600 gives 0.5. An output that was never filled has no lock and gives 0.
float normalized_pc_vehicle_steering(const PcVehicleControlOutput& output) {
    if (output.full_lock == 0) return 0.0f;
    const float v = -static_cast<float>(output.steering_angle) / static_cast<float>(output.full_lock);
    return std::clamp(v, -1.0f, 1.0f);
}

// The added 0.15 lets a standing car still turn: full steering gives 0.0021 at rest and 0.007 at a
// speed of 0.35.
float pc_vehicle_yaw_step(const PcVehicleControlOutput& output) {
    return normalized_pc_vehicle_steering(output) * 0.014f * (std::fabs(output.speed) + 0.15f);
}

}  // namespace velora::platform
