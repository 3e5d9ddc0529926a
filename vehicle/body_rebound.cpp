// The rebound after a wall contact: for the frames the wall response set,
// the car's velocity is turned to the rebound heading and its body turned
// toward the target heading; one mode also moves the body toward the road
// along a cosine ease.
#include "vehicle/body_pass.h"
#include "vehicle/body_vectors.h"
#include "vehicle/course_surface.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"
#include "vehicle/vehicle_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace body_detail;

const float kTicksPerSecond = std::bit_cast<float>(0x4270CCCDu);  // 60.2
constexpr float kPerTick = 0.016611295f;
constexpr double kPerTickExact = 0.016611294820904732;
// Thirty steps make a quarter turn, so the ease term 1 - cos(K * step) is 1 at 30 frames left and
// 0 at none.
constexpr float kEaseStep = 0.05235988f;  // pi / 60

constexpr std::size_t kBody = 16;
constexpr std::size_t kVelocity = 92;
constexpr std::size_t kTorque = 104;
// Six floats, linear then angular: the same two vectors that cornering_ctrl writes at 0xC0 and
// 0xCC.
constexpr std::size_t kExtraAccelerations = 192;
constexpr std::size_t kGroundNormal = 1576;

constexpr std::size_t kPosition = 20;
constexpr std::size_t kYaw = 46;
constexpr std::size_t kFramesLeft = 643;
constexpr std::size_t kRestCounter = 644;
constexpr std::size_t kReboundHeading = 646;
constexpr std::size_t kSpin = 648;
constexpr std::size_t kKeptSpeed = 652;
constexpr std::size_t kMode = 656;
constexpr std::size_t kReferenceYaw = 660;
// This heading and the next are the ones the wanderer assist reads at 0xD4C and 0xD4E.
constexpr std::size_t kRoadHeading = 3404;
constexpr std::size_t kTargetHeading = 3406;
constexpr std::size_t kTargetPoint = 3420;

PcMatrixStack& stack_of(PcRoadInfoContext& road) {
    if (road.stack == nullptr) throw std::invalid_argument("PcRoadInfoContext.stack is null");
    return *road.stack;
}

// Turns the body matrix about y by `angle` radians, keeping its position.
void turn_body(Bytes physical, PcMatrixStack& stack, float angle) {
    // The view aliases the record, so the store writes straight into the car's matrix. The top of
    // the stack is overwritten, hence callers need an entry pushed beforehand.
    const Bytes body = physical.sub(kBody, kMatrixBytes);
    pc_matrix_unit_rotation(stack);
    pc_matrix_rotate_y(stack, angle);
    pc_matrix_multiply_current(stack, body);
    pc_matrix_store_rotation(stack, body);
}

// The rebound frame count divides the turn; a count of 0 (never set by the
// wall response) would trap the divide, so it is refused.
std::int32_t frames_left(Bytes car) {
    const std::uint8_t k = get_u8(car, kFramesLeft);
    if (k == 0) throw std::domain_error("rebound turn with no rebound frames left");
    return k;
}

// The turn toward heading a over the K frames left, in two rounded halves.
void turn_toward(Bytes car, Bytes physical, PcMatrixStack& stack, std::int32_t a, std::int32_t K) {
    // The second quotient is taken from what the first leaves, so a frame covers nearly 2/K of the
    // gap and the turn slows as it closes. With d = 3000 and K = 30 the parts are 100 and 96. With
    // K = 1 the first part is the whole gap and the second is 0, so the last frame lands on the
    // heading.
    const std::int16_t d = diff16(a, car.i16(kYaw));
    const std::int32_t q1 = d / K;
    const std::int32_t q2 = diff16(d, q1) / K;
    turn_body(physical, stack, radians(sum16(q1, q2)));
}

CourseVec3 vec(CourseProbe p) { return {p.x, p.y, p.z}; }

}  // namespace VLR_UNITY_ID
}  // namespace

void reb_pl_body_4a62e0(Bytes car, Bytes physical, PcRoadInfoContext& road, const PcStageViews& stages) {
    using namespace VLR_UNITY_ID;
    car.require(3476);
    physical.require(1588);
    // With no rebound running, the call just counts the rest counter down towards zero and touches
    // neither the physical record nor the stack.
    if (get_u8(car, kFramesLeft) == 0) {
        const std::uint8_t rest = get_u8(car, kRestCounter);
        if (rest != 0) put_u8(car, kRestCounter, static_cast<std::uint8_t>(rest - 1));
        return;
    }
    PcMatrixStack& stack = stack_of(road);
    // No guard pops on failure: the runner that latches the error owns the
    // stack from there, as in the game.
    pc_matrix_push(stack);
    // Any mode other than 1 or 2 takes the plain turn. The steered routines may themselves set the
    // mode to 0, which sends the remaining frames this way.
    const std::uint32_t mode = car.u32(kMode);
    if (mode == 2)
        reb_pl_body_sub3_4a08f0(car, physical, road);
    else if (mode == 1)
        reb_pl_body_sub2_4a0320(car, physical, road, stages);
    else
        reb_pl_body_base_4a0200(car, physical, stack);
    car.put32(76, 0);
    // The count drops after the step has run, so the steps see K from the starting value down to
    // 1, and their divisions by K finish the motion on the last frame.
    const std::uint8_t left = static_cast<std::uint8_t>(get_u8(car, kFramesLeft) - 1);
    put_u8(car, kFramesLeft, left);
    if (left == 0) car.put32(3472, 60);
    // Clears both extra acceleration vectors, so a cornering correction already stored there does
    // not act against the rebound.
    for (std::size_t o = kExtraAccelerations; o < kExtraAccelerations + 24; o += 4) physical.put32(o, 0);
    write_vec(physical, kTorque, r033_projective(read_vec(physical, kTorque), read_vec(physical, kGroundNormal)));
    pc_matrix_pop(stack);
}

void reb_pl_body_base_4a0200(Bytes car, Bytes physical, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(664);
    physical.require(104);
    // Horizontal speed is kept while its direction is replaced; the y component stays as it was.
    // Heading 0 points along negative z, so a heading of 16384 with h = 20 gives x = -20 and z
    // close to 0.
    const CourseProbe v = read_vec(physical, kVelocity);
    const float h = r033_sqrt_xz(v.x, v.z);
    const float theta = radians(car.i16(kReboundHeading));
    physical.putf(kVelocity, -(X87(x87_sin(X87(theta))) * X87(h)).stored());
    physical.putf(kVelocity + 8, -(X87(x87_cos(X87(theta))) * X87(h)).stored());
    // With one of these flags set, a body within 2048 units (11.25 degrees) of its reference yaw
    // is not spun further; the velocity has already been turned by then.
    if ((car.u32(580) & 0x00F00002u) != 0 &&
        std::abs(static_cast<std::int32_t>(diff16(car.i16(kYaw), car.i16(kReferenceYaw)))) < 2048)
        return;
    // One thirtieth of the stored spin per frame, truncated: 3000 gives 100 units, and anything
    // smaller than 30 in magnitude gives no turn.
    const std::int32_t step = car.i16(kSpin) / 30;
    turn_body(physical, stack, static_cast<float>(step) * kAngleToRadians);
}

CourseProbe r033_choose_rebound_delta(Bytes car, PcRoadInfoContext& road, CourseProbe fallback) {
    using namespace VLR_UNITY_ID;
    // The fallback comes back untouched unless the word at 92 is set and the value at 100 is at
    // most 49.
    if (car.u32(92) == 0 || car.i16(100) > 49) return fallback;
    const CourseProbe position = read_vec(car, kPosition);
    std::uint8_t place_a[kRoadPlaceBytes], place_b[kRoadPlaceBytes];
    std::uint8_t road_a[100] = {}, road_b[100] = {};
    const Bytes from = car.sub(92, kRoadPlaceBytes);
    // The lookups work on copies of the car's road place, because the word at +4 is replaced to
    // ask for roads 100 and 101 in turn. The car's own record keeps its value.
    std::copy(from.data, from.data + kRoadPlaceBytes, place_a);
    std::copy(from.data, from.data + kRoadPlaceBytes, place_b);
    Bytes(place_a, sizeof place_a).put32(4, 100);
    Bytes(place_b, sizeof place_b).put32(4, 101);
    const int hint = car.i32(448);
    pc_get_cs_road_info_by_cs_len(Bytes(road_a, sizeof road_a), Bytes(place_a, sizeof place_a), hint, road);
    pc_get_cs_road_info_by_cs_len(Bytes(road_b, sizeof road_b), Bytes(place_b, sizeof place_b), hint, road);
    const CourseProbe centre_a = read_vec(Bytes(road_a, sizeof road_a), 8);
    const CourseProbe centre_b = read_vec(Bytes(road_b, sizeof road_b), 8);
    const float da = course_vec3_distance(vec(position), vec(centre_a));
    const float db = course_vec3_distance(vec(position), vec(centre_b));
    // At equal distances the first road wins. The result points from the car to the chosen centre.
    return r033_sub(db >= da ? centre_a : centre_b, position);
}

namespace {
namespace VLR_UNITY_ID {

// A car flagged at +4 bit 16 takes the plain rebound pass and drops back to
// mode 0 instead of either steered one; true when it did.
bool leave_rebound_when_flagged(Bytes car, Bytes physical, PcMatrixStack& stack) {
    // Clearing the mode makes the change last: later frames go directly to the plain pass. The
    // caller must return at once on true, since this frame's velocity and turn are already done.
    if (!(car.u32(4) & (1u << 16))) return false;
    reb_pl_body_base_4a0200(car, physical, stack);
    car.put32(kMode, 0);
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void reb_pl_body_sub3_4a08f0(Bytes car, Bytes physical, PcRoadInfoContext& road) {
    using namespace VLR_UNITY_ID;
    car.require(3432);
    physical.require(1588);
    PcMatrixStack& stack = stack_of(road);
    if (leave_rebound_when_flagged(car, physical, stack)) return;
    // f and o are the road and target headings as unit directions projected against the ground
    // normal. Projecting the way to the target against both leaves the sideways part that the car
    // still has to cover.
    const CourseProbe n = read_vec(physical, kGroundNormal);
    const CourseProbe f = r033_void_unit(r033_projective(r033_heading(car.i16(kRoadHeading)), n));
    const CourseProbe o = r033_void_unit(r033_projective(r033_heading(car.i16(kTargetHeading)), n));
    const CourseProbe A =
        r033_choose_rebound_delta(car, road, r033_sub(read_vec(car, kTargetPoint), read_vec(car, kPosition)));
    CourseProbe J = r033_projective(r033_projective(A, f), o);
    // J is normalised in place and its former length returned, so the two together still describe
    // the full offset.
    float len = r033_unit(J);
    const std::int32_t K = frames_left(car);
    // Each frame takes 1.5/K of the remaining offset, and the last frame takes all of it. An
    // offset of 10 gives 0.5 at K = 30, 7.5 at K = 2 and 10 at K = 1.
    if (K >= 2) len = len * 1.5f / static_cast<float>(K);
    const CourseProbe L = r033_scale(J, len);
    const float O = car.f32(kKeptSpeed);
    float a = 0.0f;
    // The kept speed is a distance per tick. What the sideways step does not use goes along the
    // road: 5 with a step of 3 leaves 4. If the step alone reaches the kept speed, nothing is left
    // for the road direction, and the square root of a negative number is avoided.
    if (O > len) {
        const float oo = O * O;
        const float ll = len * len;
        a = x87_sqrt(X87(oo - ll)).stored();
    }
    write_vec(physical, kVelocity,
              r033_projective(r033_scale(r033_add(L, r033_scale(f, a)), kTicksPerSecond), n));
    turn_toward(car, physical, stack, car.i16(kTargetHeading), K);
}

void reb_pl_body_sub2_4a0320(Bytes car, Bytes physical, PcRoadInfoContext& road, const PcStageViews& stages) {
    using namespace VLR_UNITY_ID;
    car.require(3432);
    physical.require(1588);
    PcMatrixStack& stack = stack_of(road);
    if (leave_rebound_when_flagged(car, physical, stack)) return;
    std::int32_t a = car.i16(kTargetHeading);
    const std::int32_t b = car.i16(kRoadHeading);
    std::int32_t c = diff16(a, b);
    const float lateral = car.f32(620);
    // A target more than 1024 units off the road heading, on the side opposite in sign to the
    // lateral value, is dropped in favour of the road heading itself.
    if (std::abs(c) > 1024 && lateral * static_cast<float>(c) < 0.0f) {
        a = b;
        c = 0;
    }
    const std::int32_t K = frames_left(car);
    const std::int16_t heading = car.i16(kReboundHeading);
    // The velocity aims midway between target and road heading: 4000 and 1000 give 2500. It closes
    // 1/K of the gap each frame and stores the result, so the next frame continues from there.
    const std::int16_t towards = diff16(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) -
                                                                   static_cast<std::uint32_t>(c / 2)),
                                        heading);
    put_i16(car, kReboundHeading, sum16(heading, towards / K));

    const CourseProbe n = read_vec(physical, kGroundNormal);
    const CourseProbe v = read_vec(physical, kVelocity);
    const float h = r033_sqrt_xz(v.x, v.z);
    const float theta = radians(car.i16(kReboundHeading));
    const CourseProbe turned{-(X87(x87_sin(X87(theta))) * X87(h)).stored(), v.y,
                             -(X87(x87_cos(X87(theta))) * X87(h)).stored()};
    const float L = r033_length_spill(turned);
    // Projection against the ground normal may shorten the vector; scaling to L restores the speed
    // it had before.
    write_vec(physical, kVelocity, r033_scale_unit(r033_projective(turned, n), L));

    const std::uint32_t stage = pc_stage_number(stages, car.u32(104));
    // On these two stages, under these flags and with 22 frames or fewer left, the pull towards
    // the road ends early. The body still gets its turn for this frame, and later frames use mode
    // 0.
    if ((stage == 28 || stage == 18) && car.u32(92) == 0 && (car.u32(4) & (1u << 17)) != 0 && K <= 22) {
        car.put32(kMode, 0);
        turn_toward(car, physical, stack, a, K);
        return;
    }
    const CourseProbe w = r033_void_unit(r033_projective(r033_heading(b), n));
    CourseProbe d =
        r033_choose_rebound_delta(car, road, r033_sub(read_vec(car, kTargetPoint), read_vec(car, kPosition)));
    // The threshold keeps the divisions by lateral from blowing up near zero. Otherwise the
    // shorter of the two rescaled offsets replaces d if it is shorter than d. With lateral 4 and
    // fields 0 and 7 the factors are 0.5 and 1.25, so d is halved.
    if (std::fabs(lateral) >= 0x1p-23f) {
        const CourseProbe J = r033_scale(d, (car.f32(612) + 2.0f) / lateral);
        const CourseProbe Kv = r033_scale(d, (car.f32(616) - 2.0f) / lateral);
        const CourseProbe P = r037_length_ext(Kv).value < r033_length_spill(J) ? Kv : J;
        if (r037_length_ext(P).value < r033_length_spill(d)) d = P;
    }
    const float ease = static_cast<float>(K) * -0.033333335f + 1.0f;
    // Takes off part of the travel the old velocity makes in one tick: none at K = 30, half at K =
    // 15, nearly all at K = 1. It uses v as read before the new velocity was stored.
    const CourseProbe m = r033_scale(r033_scale(v, kPerTick), ease);
    CourseProbe e = r033_projective(r033_sub(d, m), w);
    const float len = r033_unit(e);
    const float c1 = (X87(1.0f) - X87(r033_cos_ext(X87(K) * X87(kEaseStep)))).stored();
    const float c2 = (X87(1.0f) - X87(r033_cos_ext(X87(K - 1) * X87(kEaseStep)))).stored();
    // The share of the remaining offset to cover now, so that successive frames follow the cosine
    // curve. At K = 30 it is about 0.05 of len; at K = 1, c2 is 0 and the whole remainder is
    // taken. K = 0 would make c1 zero, but frames_left has already refused it.
    const float s = ((X87(1.0f) - X87(c2) / X87(c1)) * X87(len)).stored();
    e = r033_projective(r033_scale(e, s), n);
    // A shift longer than the car's own travel in one tick is skipped entirely, not shortened, so
    // the body does not visibly jump.
    if (!(r037_length_ext(e).value > (X87(L) * X87(kPerTickExact)).stored())) {
        const Bytes body = physical.sub(kBody, kMatrixBytes);
        pc_matrix_identity(stack);
        pc_matrix_translate_vector(stack, e);
        pc_matrix_multiply_current(stack, body);
        // Here the whole matrix is read back, position included, unlike the rotation-only store in
        // turn_body. The turn below then starts from the moved body.
        pc_matrix_get(stack, body);
    }
    turn_toward(car, physical, stack, a, K);
}

}  // namespace velora::driving
