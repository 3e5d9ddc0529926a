/*
 * Advances a car's forced cruise one step per call and answers small race queries over byte views
 * or plain values. The cruise keeps its level, target and boost countdown in the manager view, so
 * they carry over between calls. While the level is positive it settles one speed, from which the
 * car's velocity and the wheel rates follow; the engine words come from the parameters. The
 * remaining routines write to no view: one scans the race records, the others turn their arguments
 * into a factor, a flag or a word.
 */
#include "vehicle/race_state.h"

#include "bridge/x87.h"
#include "race/road_stage_gate.h"
#include "bridge/checked_convert.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

namespace cruise {
constexpr std::size_t rate = 0x184;
constexpr std::size_t boost_active = 0x7668;
constexpr std::size_t boost_frames = 0x766C;
constexpr std::size_t level = 0x7670;
constexpr std::size_t target = 0x7674;
// The _end values are the shortest views the cruise accepts: target at 0x7674 plus four bytes
// gives 0x7678. A field added past one needs its bound raised too.
constexpr std::size_t manager_end = 0x7678;
constexpr std::size_t velocity = 0x20;
constexpr std::size_t yaw = 0x2E;
constexpr std::size_t word_3c = 0x3C;
constexpr std::size_t word_48 = 0x48;
constexpr std::size_t minimum_speed = 0x178;
constexpr std::size_t speed = 0x1C4;
constexpr std::size_t keep_direction = 0x1F4;
constexpr std::size_t word_208 = 0x208;
constexpr std::size_t word_20c = 0x20C;
constexpr std::size_t word_210 = 0x210;
constexpr std::size_t rate_21c = 0x21C;
constexpr std::size_t car_end = 0x220;
constexpr std::size_t wheels_end = 1552;
constexpr std::size_t front_radius = 0xB48;
constexpr std::size_t rear_radius = 0xB94;
constexpr std::size_t param_10a0 = 0x10A0;
constexpr std::size_t param_1644 = 0x1644;
constexpr std::size_t parameters_end = 0x1648;
}  // namespace cruise

constexpr double kUnitRadians = 9.58738019107841e-05;

}  // namespace VLR_UNITY_ID
}  // namespace

void pc_manager_forced_cruise_4fb870(Bytes manager, Bytes car, Bytes wheels, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    manager.require(cruise::manager_end);
    car.require(cruise::car_end);
    wheels.require(cruise::wheels_end);
    parameters.require(cruise::parameters_end);

    float c = manager.f32(cruise::level);
    // A level at or below zero ends the call with nothing written, so raising the target alone
    // does not start the cruise.
    if (c <= 0.0f) return;
    float speed = car.f32(cruise::speed);
    if (manager.u32(cruise::boost_active) != 0) {
        // The gain goes back into the car's speed below, so it builds up from call to call. The
        // call that uses the last frame also clears the active word.
        const std::int32_t frames = manager.i32(cruise::boost_frames);
        if (frames > 0) {
            speed += 0.004614249f;
            manager.puti(cruise::boost_frames, frames - 1);
            if (frames == 1) manager.put32(cruise::boost_active, 0);
        }
    }

    const float rate = manager.f32(cruise::rate);
    float t = manager.f32(cruise::target);
    // The level climbs at four times the rate until it meets the target, then both sink together.
    // With rate 0.125, level 0.25 and target 1.0 the level becomes 0.75, then 1.25 is cut to 1.0,
    // and the next call takes both to 0.93125.
    if (t > c) {
        c = c + rate * 4.0f;
        if (t <= c) c = t;
    } else if (c > 0.0f) {
        const float g = rate * 0.55f;
        c = c - g;
        t = t - g;
        if (c < 0.0f) c = 0.0f;
        if (t < 0.0f) t = 0.0f;
    }
    manager.putf(cruise::level, c);
    manager.putf(cruise::target, t);

    const float minimum = car.f32(cruise::minimum_speed);
    if (minimum > speed) speed = minimum;
    car.putf(cruise::speed, speed);

    if (car.u32(cruise::keep_direction) != 0) {
        CourseProbe v = read_vec(car, cruise::velocity);
        pc_unit_vector_40eeb0(v);
        write_vec(car, cruise::velocity, {speed * v.x, speed * v.y, speed * v.z});
    } else {
        // The heading replaces the old direction and the vertical part becomes zero. Yaw 0 points
        // along negative z, yaw 0x4000 (a quarter turn) along negative x.
        const float yaw = (X87(static_cast<std::int32_t>(car.i16(cruise::yaw))) * X87(kUnitRadians)).stored();
        const double sine = x87_sin(X87(yaw));
        const double cosine = x87_cos(X87(yaw));
        write_vec(car, cruise::velocity,
                  {(-(X87(speed) * X87(sine))).stored(), 0.0f, (-(X87(speed) * X87(cosine))).stored()});
    }

    car.put32(cruise::word_208, parameters.u32(cruise::param_10a0));
    const float engine = parameters.f32(cruise::param_1644);
    car.putf(cruise::rate_21c, engine);
    car.put32(cruise::word_3c, 255);
    // The factor is about 60 / (2 pi), which turns radians per second into revolutions per minute:
    // 100 gives 954.
    const std::int32_t n = truncate_or(static_cast<double>(engine) * 9.549296379089355, 0);
    car.puti(cruise::word_20c, n);
    car.puti(cruise::word_210, n);
    car.puti(cruise::word_48, n);

    const float front = parameters.f32(cruise::front_radius);
    const float rear = parameters.f32(cruise::rear_radius);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t base = kWheelsOffset + kWheelBytes * i;
        wheels.putf(base + wheel::road_speed, speed * 60.2f);
        wheels.putf(base + wheel::turning_rate, speed / (i < 2 ? front : rear) * 60.2f);
    }
}

float pc_manager_road_mu_4fc390(float mu, unsigned kind, unsigned) {
    // The kind is compared as a whole value, not bit by bit, so 2 | 4 = 6 falls to the default
    // 1.0.
    switch (kind) {
    case 1:
        return 0.0f;
    case 2:
    case 256:
    case 1024:
    case 0x100000:
    case 0x200000:
    case 0x400000:
    case 0x800000:
        return mu;
    case 4:
    case 8:
    case 16:
    case 0x8000:
        return mu > 0.95f ? 0.7f : 1.5f;
    default:
        return 1.0f;
    }
}

float pc_manager_road_mu_lookup(void* mu_pointer, unsigned unused, unsigned kind) {
    if (mu_pointer == nullptr) throw std::invalid_argument("road-mu manager context");
    // The two integer arguments arrive in the opposite order here and are swapped for the call.
    return pc_manager_road_mu_4fc390(*static_cast<const float*>(mu_pointer), kind, unused);
}

std::uint16_t pc_reference_course_position_456bb0(Bytes records, Bytes const* slot_records,
                                                   std::size_t slot_count, unsigned now,
                                                   unsigned char recent_only) {
    std::uint16_t best = 0;
    const std::uint32_t count = records.u32(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Checked inside the loop, so a record count of zero needs no slot views.
        if (i >= slot_count || slot_records == nullptr) throw std::out_of_range("456BB0 slot record view missing");
        const std::size_t base = 108 * static_cast<std::size_t>(i);
        const Bytes slot = slot_records[i];
        if (records.u32(base + 8) != slot.u16(0)) continue;
        const std::uint32_t state = slot.u32(8);
        if (state != 3 && state != 4) continue;
        // The unsigned difference read as signed survives a counter wrap: now 5 and stamp
        // 0xFFFFFFF0 give an age of 21. Age 254 still counts, 255 does not, and a stamp ahead of
        // now is kept.
        if (recent_only != 0 &&
            static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - records.u32(base + 88)) > 254)
            continue;
        const std::uint16_t position = records.u16(base + 94);
        if (position > best) best = position;
    }
    return best;
}

unsigned pc_race_ready_4963e0(unsigned a, bool b, unsigned c) { return (a == 4 && c != 0) ? (b ? 1u : 0u) : 0u; }

bool pc_versus_flag_4f53b0(unsigned char flag) { return flag != 0; }

bool pc_protected_gate_450130(unsigned flags) { return (flags & 2u) != 0; }

// Only the low two bits of the state matter: 6 passes the value through, 7 gives 0.
int pc_owner_mode_4b5fd0(unsigned char state, int value) { return (state & 3) == 2 ? value : 0; }

bool pc_road_stage_gate_44f0f0(int layout, unsigned short position, unsigned short value) {
    return velora::platform::road_stage_gate_44f0f0(layout, position, value, 1) != 0;
}

std::uint32_t pc_road_cache_selector_4a3f8a(Bytes car) { return car.u32(0x10D0); }

std::uint32_t pc_ofs_left_lane_selector_4a45f9(Bytes car) { return car.u32(0x230); }

}  // namespace velora::driving
