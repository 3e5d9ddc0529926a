// The second body pass of the player car: the extra accelerations that the
// steering and the assists set are scaled and limited, the compulsive move
// runs, the force accumulators are rebuilt from the last force work with
// the tyre forces added again, and the wanderer assist, the wall rebound,
// the delayed recovery and the integration follow in that order, each
// seeing what the one before wrote.
#include "vehicle/body_pass.h"
#include "vehicle/body_vectors.h"
#include "vehicle/force_work.h"
#include "vehicle/road_info.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/wrecker.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace body_detail;

constexpr std::size_t kTorque = 104;
constexpr std::size_t kForce = 116;
constexpr std::size_t kExtraLinear = 192;
constexpr std::size_t kExtraAngular = 204;
constexpr std::size_t kLastForce = 556;
constexpr std::size_t kLastTorque = 568;

// Speeds in units a frame: 50 and 150 km/h.
const float kSlowSpeed = std::bit_cast<float>(0x3E6C3FE2u);
const float kFastSpeed = std::bit_cast<float>(0x3F312FE9u);
const float kSpeedRamp = std::bit_cast<float>(0x400AB367u);

float P(Bytes parameters, std::size_t k) { return parameters.f32(76 * k); }

float clamp01(float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

void scale_extra(Bytes physical, float s) {
    write_vec(physical, kExtraLinear, scale_vec_x87(read_vec(physical, kExtraLinear), s));
    write_vec(physical, kExtraAngular, scale_vec_x87(read_vec(physical, kExtraAngular), s));
}

void check(const PcCalcPlBody2Context& c) {
    if (c.compulsive == nullptr) throw std::invalid_argument("PcCalcPlBody2Context.compulsive is null");
    if (c.road == nullptr) throw std::invalid_argument("PcCalcPlBody2Context.road is null");
    if (c.stages == nullptr) throw std::invalid_argument("PcCalcPlBody2Context.stages is null");
    if (c.wrecker == nullptr) throw std::invalid_argument("PcCalcPlBody2Context.wrecker is null");
    if (c.road->stack == nullptr) throw std::invalid_argument("PcRoadInfoContext.stack is null");
}

}  // namespace VLR_UNITY_ID
}  // namespace

const PcCalcPlBody2Steps kPcCalcPlBody2Steps = {
    calc_pl_body_force_limit_4a3c60, ass_compulsive_move_5184b0, make_force_work_tire_4a0000,
    assist_wanderer_4a5470,          reb_pl_body_4a62e0,         wrec_pl_body_4a0c70,
    action_force2,
};

void calc_pl_body_2nd_4a7ec0(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                             Bytes wheel_block, PcCalcPlBody2Context& context, const PcCalcPlBody2Steps& steps) {
    using namespace VLR_UNITY_ID;
    check(context);
    car.require(3528);
    physical.require(1588);
    parameters.require(8820);
    wheel_block.require(976);
    PcMatrixStack& stack = *context.road->stack;

    const float x =
        car.u32(500) == 0 ? 0.0f : std::fabs(static_cast<float>(x87_sin(X87(radians(car.i16(78))))));
    const float previous = car.f32(3412);
    const float t = clamp01(previous + (x - previous) * 0.5f);
    car.putf(3412, t);
    scale_extra(physical, t);

    if (get_i8(car, 3382) <= 0)
        steps.force_limit(physical, ((P(parameters, 51) + P(parameters, 50)) * 0.5f * car.f32(3524) + 2.0f) * 9.80665f);
    steps.compulsive_move(car, physical, parameters, *context.compulsive);

    write_vec(physical, kTorque, read_vec(physical, kLastTorque));
    write_vec(physical, kForce, read_vec(physical, kLastForce));
    steps.tyre_forces(car, physical, parameters, wheels, stack);

    const std::uint32_t crash_kind = (car.u32(752) >> 2) & 0x1Fu;
    const float speed = car.f32(452);
    if (car.f32(712) > 0.0001f && crash_kind != 3 && crash_kind != 6) {
        write_vec(physical, kExtraLinear, {});
        write_vec(physical, kExtraAngular, {});
    } else if (speed < kFastSpeed) {
        scale_extra(physical, clamp01((speed - kSlowSpeed) * kSpeedRamp));
    }

    steps.wanderer(car, physical, stack);
    steps.rebound(car, physical, *context.road, *context.stages);
    steps.recovery(car, physical, parameters, wheel_block, *context.wrecker);
    steps.integrate(physical, car.f32(3516), stack);
}

}  // namespace velora::driving
