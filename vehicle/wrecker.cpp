/*
 * Returns a crashed car to the road by writing its position, heading, speed and wheel spin
 * straight into the byte views. pc_pl_wrecker either does this at once or, for more than one
 * frame, stores a target and a countdown in the car view. wrec_pl_body_4a0c70 then has to run once
 * a frame: it reads that countdown, pulls the car towards the target through accelerations, and on
 * the last frame calls the immediate path to settle it exactly. Both paths get their road point
 * and heading from pc_pl_wrecker_sub.
 */
#include "vehicle/wrecker.h"

#include "bridge/x87.h"
#include "bridge/checked_convert.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"

#include <array>
#include <cstring>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr double kUnitRadians = 9.58738019107841e-05;
constexpr float kRadiansToAngle = 10430.378f;
constexpr float kFramesPerSecond = 60.2f;
// 60.2 squared: turns a step per frame into an acceleration per second squared.
constexpr float kFramesSquared = 3624.04f;
constexpr float kRecoverySpeedCap = 0.7382798f;  // 160 km/h in units a frame
constexpr std::size_t kWheelBytes = 244;

using Record = std::array<std::uint8_t, 100>;

void put16(Bytes v, std::size_t at, std::uint16_t value) {
    v.sub(at, 2);
    v.data[at] = static_cast<std::uint8_t>(value);
    v.data[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

CourseProbe probe_at(Bytes v, std::size_t at) { return {v.f32(at), v.f32(at + 4), v.f32(at + 8)}; }
CourseVec3 vec_at(Bytes v, std::size_t at) { return {v.f32(at), v.f32(at + 4), v.f32(at + 8)}; }

// Radians to a 16-bit angle: products that are no 32-bit integer give `outside`.
std::uint16_t angle_of(float radians, std::int32_t outside) {
    // The cast keeps the low 16 bits, so negative angles wrap: -1 radian gives -10430, stored as
    // 55106.
    const float p = radians * kRadiansToAngle;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncate_or(p, outside)));
}

std::uint32_t crash_kind(Bytes car) { return (car.u32(752) >> 2) & 0x1Fu; }

void zero3(Bytes v, std::size_t at) { write3(v, at, {0.0f, 0.0f, 0.0f}); }

// All four are needed even for a delayed start, since its last frame runs the immediate path.
// Checking here fails before any view is written.
void require_context(const PcPlWreckerContext& c) {
    if (c.advance == nullptr) throw std::invalid_argument("PcPlWreckerContext.advance is null");
    if (c.road == nullptr) throw std::invalid_argument("PcPlWreckerContext.road is null");
    if (c.query == nullptr) throw std::invalid_argument("PcPlWreckerContext.query is null");
    if (c.display == nullptr) throw std::invalid_argument("PcPlWreckerContext.display is null");
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Gives the number of the last point, one less than the word at 12. A type above 3, a table whose
// flag is not 1 and an empty header give 0, each tested before the header is read.
int r034_get_max_road_pnum(const CourseWorldTables& tables, std::uint32_t type) {
    if (type > 3) return 0;
    const CourseCollisionTables& t = tables.lanes[type];
    if (t.run_flag_b != 1) return 0;
    if (t.header.size == 0) return 0;
    return static_cast<int>(t.header.u32(12) - 1u);
}

// The result is an acceleration in radians per second squared, whatever the name says: 100 angle
// units give 0.00958738 x 3624.04, about 34.7.
float r034_wrec_angular_velocity(int step) {
    using namespace VLR_UNITY_ID;
    const X87 a = X87(static_cast<std::int32_t>(step)) * X87(VLR_UNITY_ID::kUnitRadians);
    return (a * X87(kFramesSquared)).stored();
}

void pc_pl_wrecker_sub(Bytes car, Bytes place, Bytes out, PcRoadInfoContext& road) {
    using namespace VLR_UNITY_ID;
    car.require(452);
    place.require(16);
    out.require(100);
    const int hint = car.i32(448);
    if (car.u32(92) != 0 && place.i16(8) <= 40) {
        std::array<std::array<std::uint8_t, 16>, 2> candidate{};
        std::array<Record, 2> record{};
        std::array<X87, 2> distance;
        for (int k = 0; k < 2; ++k) {
            std::memcpy(candidate[k].data(), place.data, 16);
            const Bytes c(candidate[k].data(), 16);
            c.put32(4, 100u + static_cast<std::uint32_t>(k));
            const Bytes r(record[k].data(), record[k].size());
            pc_get_cs_road_info_by_cs_len(r, c, hint, road);
            distance[k] = course_vec3_distance_x87(vec_at(car, 20), vec_at(r, 8));
        }
        // A tie goes to the first road. The choice is copied back because the delayed path passes
        // a view into the car here and so keeps the chosen road; the immediate path passes a copy
        // and leaves the car's own place alone.
        const int winner = distance[1].value >= static_cast<double>(distance[0].stored()) ? 0 : 1;
        std::memcpy(place.data, candidate[winner].data(), 16);
        std::memcpy(out.data, record[winner].data(), kRoadInfoBytes);
        return;
    }
    Record record{};
    pc_get_cs_road_info_by_cs_len(Bytes(record.data(), record.size()), place, hint, road);
    std::memcpy(out.data, record.data(), kRoadInfoBytes);
}

void pc_pl_wrecker_immediate(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, int frames,
                             PcRoadInfoContext& road, CourseWorldQuery& query, PcDispMatrixContext& display) {
    using namespace VLR_UNITY_ID;
    if (frames >= 2) throw std::invalid_argument("PlWrecker delayed branch requested through immediate entry");
    car.require(4172);
    physical.require(1612);
    parameters.require(5628);
    wheels.require(4 * VLR_UNITY_ID::kWheelBytes);
    if (road.stack != &query.stack || display.stack != &query.stack)
        throw std::invalid_argument("PlWrecker contexts must share one matrix stack");

    const float old = car.f32(452);
    const std::uint32_t kind = crash_kind(car);
    float wanted = 0.0f;
    if (kind == 2 || kind == 5) {
        wanted = old * 0.67f;
        if (wanted > kRecoverySpeedCap) wanted = kRecoverySpeedCap;
    }
    // Blends from wanted to the old speed by the factor at 3508: 0 gives wanted, 1 keeps old. For
    // kind 2 with old = 1.2, wanted is 0.804 capped to 0.738, and a factor of 0.5 gives 0.969.
    // Other kinds have wanted = 0.
    const float speed = wanted + (old - wanted) * car.f32(3508);
    car.putf(452, speed);
    car.putf(376, speed);

    std::array<std::uint8_t, 16> place{};
    std::memcpy(place.data(), car.data + 92, 16);
    Record record{};
    const Bytes info(record.data(), record.size());
    pc_pl_wrecker_sub(car, Bytes(place.data(), 16), info, road);

    const std::uint16_t h = angle_of(info.f32(20), 0);
    const CourseProbe centre = probe_at(info, 8);
    write3(car, 20, centre);
    write3(car, 364, centre);
    car.put32(8, car.u32(8) & ~0x140u);
    // Negation in 16 bits: 0x0100 becomes 0xFF00, the same angle the other way.
    const auto pitch = static_cast<std::uint16_t>(0u - car.u16(44));
    const auto roll = static_cast<std::uint16_t>(0u - car.u16(48));
    put16(car, 44, pitch);
    put16(car, 48, roll);
    put16(car, 380, pitch);
    put16(car, 384, roll);
    put16(car, 352, h);
    put16(car, 382, h);
    put16(car, 46, h);

    // The heading is read as signed, so it spans minus half a turn to half a turn. Heading 0 gives
    // a velocity of (0, 0, -speed), in units a frame.
    const X87 a = X87(static_cast<std::int32_t>(as_i16(h))) * X87(VLR_UNITY_ID::kUnitRadians);
    const X87 s(x87_sin(X87(a.stored()))), c(x87_cos(X87(a.stored())));
    car.putf(32, (-(s * X87(speed))).stored());
    car.putf(36, 0.0f);
    car.putf(40, (-(c * X87(speed))).stored());
    car.put32(76, 0);
    car.put32(3396, 0);

    pc_calc_disp_matrix(car, display);
    zero3(physical, 80);
    zero3(physical, 192);
    zero3(physical, 204);
    pc_reconstruct_posture_matrix_and_face_work(car, physical, parameters, wheels, query);
    write3(physical, 92,
           {car.f32(32) * kFramesPerSecond, car.f32(36) * kFramesPerSecond, car.f32(40) * kFramesPerSecond});
    car.put32(540, parameters.u32(5624));

    if (wheels.data == nullptr) Bytes::null_view();
    // From units a frame to units a second, so that v / radius is the spin of a wheel rolling
    // without slip: a speed of 0.5 gives 30.1, and a radius of 0.35 then gives 86.
    const float v = car.f32(452) * kFramesPerSecond;
    for (std::size_t w = 0; w < 4; ++w) {
        const Bytes wheel = wheels.sub(w * VLR_UNITY_ID::kWheelBytes, VLR_UNITY_ID::kWheelBytes);
        const float radius = parameters.f32(w < 2 ? 2888 : 2964);
        put16(wheel, 238, 0);
        wheel.putf(212, v);
        wheel.putf(216, v / radius);
    }
}

void pc_pl_wrecker_delayed(Bytes car, int frames, PcCourseAdvanceContext& advance, PcRoadInfoContext& road) {
    using namespace VLR_UNITY_ID;
    if (frames <= 1) throw std::invalid_argument("PlWrecker immediate branch not reconstructed");
    car.require(3468);
    std::memmove(car.data + 3452, car.data + 92, 16);
    const Bytes target = car.sub(3452, 16);
    // Advances the copy at 3452; the car's own place at 92 stays where it is.
    pc_advance_on_road_place(target, 10, advance);
    Record record{};
    const Bytes info(record.data(), record.size());
    pc_pl_wrecker_sub(car, target, info, road);
    put16(car, 3448, angle_of(info.f32(20), 0));
    write3(car, 3436, probe_at(info, 8));
    car.put32(8, (car.u32(8) | 0x40u) & ~0x100u);
    // One more than frames, because the body counts down before it works: 30 stores 31, which
    // gives 30 pulling frames and then the landing. The count is read back as signed, so frames
    // must not exceed 32766. 3434 keeps the starting value while 3432 falls.
    const auto count = static_cast<std::uint16_t>(static_cast<std::uint32_t>(frames) + 1u);
    put16(car, 3434, count);
    put16(car, 3432, count);
}

void pc_pl_wrecker(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, int frames, PcPlWreckerContext& context) {
    using namespace VLR_UNITY_ID;
    require_context(context);
    if (frames > 1) {
        pc_pl_wrecker_delayed(car, frames, *context.advance, *context.road);
        return;
    }
    pc_pl_wrecker_immediate(car, physical, parameters, wheels, frames, *context.road, *context.query,
                            *context.display);
}

void wrec_pl_body_4a0c70(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, PcPlWreckerContext& context) {
    using namespace VLR_UNITY_ID;
    require_context(context);
    car.require(3468);
    physical.require(216);
    int b = car.i16(3432);
    if (b <= 0) return;
    b -= 1;
    put16(car, 3432, static_cast<std::uint16_t>(b));
    put16(car, 3408, 0);
    car.put32(3396, 0);
    physical.putf(108, 0.0f);
    physical.putf(116, 0.0f);
    physical.putf(124, 0.0f);
    // The landing. Passing 1 selects the immediate path, which uses the car's place at 92 as it
    // now stands, not the stored target.
    if (b == 0) {
        zero3(physical, 92);
        zero3(physical, 80);
        zero3(physical, 192);
        zero3(physical, 204);
        pc_pl_wrecker(car, physical, parameters, wheels, 1, context);
        return;
    }

    if (context.advance->stages == nullptr) throw std::invalid_argument("PcCourseAdvanceContext.stages is null");
    const std::uint32_t n = pc_stage_number(*context.advance->stages, car.u32(104));
    // In the last three quarters of the countdown (from b = 30 for a start of 41) the target is
    // chosen anew each frame. The two lookups differ only in their hint, 0 and the last point
    // number; the result nearer the car wins, a tie going to the last point.
    if ((n == 28 || n == 18) && car.u32(92) == 0 && (car.u32(4) & 0x20000u) != 0 &&
        b <= (static_cast<int>(car.i16(3434)) * 3) / 4) {
        if (context.road->tables == nullptr) throw std::invalid_argument("PcRoadInfoContext.tables is null");
        std::array<std::uint8_t, 16> place{};
        std::memcpy(place.data(), car.data + 3452, 16);
        const Bytes p(place.data(), 16);
        Record a{}, z{};
        const Bytes ra(a.data(), a.size()), rz(z.data(), z.size());
        pc_get_cs_road_info_by_cs_len(ra, p, 0, *context.road);
        pc_get_cs_road_info_by_cs_len(rz, p, r034_get_max_road_pnum(*context.road->tables, p.u32(0)), *context.road);
        const float da = course_vec3_distance(vec_at(car, 20), vec_at(ra, 8));
        const float dz = course_vec3_distance(vec_at(car, 20), vec_at(rz, 8));
        const Bytes winner = dz <= da ? rz : ra;
        write3(car, 3436, probe_at(winner, 8));
        // The game converts without a range test here; an outside product
        // gives the integer indefinite, whose low 16 bits are kept.
        put16(car, 3448, angle_of(winner.f32(20), kIntegerIndefinite));
    }

    // b is at least 1 here. Taking 1/b of the remaining gap while b falls gives equal steps: a gap
    // of 30 with b = 3 is closed by 10, 10 and 10.
    const X87 s(1.0f / static_cast<float>(static_cast<std::uint16_t>(b)));
    const CourseProbe target = probe_at(car, 3436), at = probe_at(car, 20);
    auto pull = [&](float t, float x) { return (((X87(t) - X87(x)) * s) * X87(kFramesSquared)).stored(); };
    write3(physical, 192, {pull(target.x, at.x), pull(target.y, at.y), pull(target.z, at.z)});

    const std::uint32_t kind = crash_kind(car);
    // Kinds 2 and 5 are pulled sideways only: their vertical velocity at 96 is kept and the
    // vertical pull is dropped.
    if (kind == 2 || kind == 5) {
        physical.putf(92, 0.0f);
        physical.putf(100, 0.0f);
        physical.putf(196, 0.0f);
    } else {
        zero3(physical, 92);
    }
    physical.putf(84, 0.0f);
    physical.putf(204, 0.0f);
    physical.putf(212, 0.0f);
    // The signed 16-bit difference turns the short way: from 65000 to 500 is 1036, not -64500.
    // Division by b drops the remainder, which the landing makes up by setting the heading
    // outright.
    const std::int16_t turn = as_i16(angle_sub(car.i16(3448), car.i16(46)));
    physical.putf(208, r034_wrec_angular_velocity(static_cast<std::int16_t>(turn / b)));
}

}  // namespace velora::driving
