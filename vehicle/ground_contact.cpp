/*
 * Places a car on the course ground, working on raw byte views at fixed offsets.
 * calc_ground_coli_face samples the ground under the body and the four wheels and stores the
 * ground point, the ground normal and each wheel's ground height. The suspension check reads that
 * normal and those heights, and the bump push reads the normal and the point, so both depend on
 * the face having run first. Each of these two has a pair of entry points that differ only in
 * where the body matrix comes from and share one worker through BodyFrame.
 */
#include "vehicle/ground_contact.h"

#include "race/robot_dangle.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/wall_contact.h"
#include "vehicle/x87_vector.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

namespace {

using platform::Dangle;
namespace VLR_UNITY_ID {

// Car work fields.
constexpr std::size_t kHeadingPrimary = 8;
constexpr std::size_t kHeadingSecondary = 12;
constexpr std::size_t kSelector = 92;  // u32 course type, i32 secondary hint, i16 course key
constexpr std::size_t kSelectorBytes = 10;
// Lies inside the selector: 92 + 4 + 4 = 100. The key stored in step 4 is therefore part of the
// ten bytes handed to the run search in step 5.
constexpr std::size_t kCourseKey = 100;
constexpr std::size_t kRunPolygon = 448;
constexpr std::size_t kGroundPolygon = 560;
constexpr std::size_t kGroundMask = 584;
constexpr std::size_t kPolygonFlags = 604;
constexpr std::size_t kCarHeading = 660;
constexpr std::size_t kCarViewBytes = 664;

// Physical work fields.
constexpr std::size_t kTranslation = 64;
constexpr std::size_t kContactFlags = 580;
constexpr std::size_t kGroundLift = 1588;
constexpr std::size_t kFacePhysicalBytes = 1612;
// The suspension check accepts a view that ends where the lifted ground point begins; the face and
// the bump push ask for 1612.
constexpr std::size_t kCheckPhysicalBytes = 1588;

// Wheel block fields.
constexpr std::size_t kWheelPolygon = 16;
constexpr std::size_t kWheelMask = 20;
constexpr std::size_t kWheelGround = 60;
constexpr std::size_t kWheelViewBytes = 64;
constexpr std::uint32_t kOffGround = 1;

// Parameter view: wheel radius and lower bump-stop compression per axle.
constexpr std::size_t kParameterViewBytes = 2968;
// Indexed by wheel / 2: wheels 0 and 1 use the first entry, wheels 2 and 3 the second.
constexpr std::size_t kRadius[2] = {2888, 2964};
constexpr std::size_t kBumpStop[2] = {1216, 1292};

// Bits 10 and 11 of the polygon flags, both in the upper byte of the 16-bit value.
constexpr std::uint16_t kBlockBits = 0x0C00;

void require_wheels(const std::array<Bytes, 4>& wheels, std::size_t n) {
    for (const Bytes& w : wheels) w.require(n);
}

// The game's own point transform: (x m0j + y m1j) + (z m2j + m3j), exact.
CourseProbe body_point(const PcMatrix16& m, const CourseProbe& p) {
    auto axis = [&](int j) {
        // Keep the grouping: floating-point addition is not associative, so another order could
        // change the last bit of the result.
        return ((X87(p.x) * X87(m[j]) + X87(p.y) * X87(m[4 + j])) + (X87(p.z) * X87(m[8 + j]) + X87(m[12 + j])))
            .stored();
    };
    return {axis(0), axis(1), axis(2)};
}

// Either the body matrix of the physical work or the stack's current one.
struct BodyFrame {
    PcMatrix16 m;
    const PcMatrixStack* stack = nullptr;
    CourseProbe point(const CourseProbe& p) const { return stack ? pc_matrix_point(*stack, p) : body_point(m, p); }
    // Second matrix row: the direction body_point gives the body's Y axis, without the
    // translation.
    CourseProbe up() const { return {m[4], m[5], m[6]}; }
};

BodyFrame frame_of(Bytes physical) { return {read_mat(physical, phys::body_matrix), nullptr}; }
BodyFrame frame_of(const PcMatrixStack& stack) {
    BodyFrame f{read_mat(stack.current(), 0), &stack};
    return f;
}

// The wheel's lowest point in body space: its position with the suspension
// length (or any other length) minus the axle's reach downward.
CourseProbe wheel_point(Bytes wheel, float length) { return {wheel.f32(4), length, wheel.f32(12)}; }

// Unit length unless already within 2^-23 of it; zero when the squared
// length is not above the smallest normal single (NaN included).
CourseProbe ground_unit(CourseProbe n) {
    const X87 l2 = (X87(n.x) * X87(n.x) + X87(n.y) * X87(n.y)) + X87(n.z) * X87(n.z);
    if (std::isfinite(l2.value) && std::fabs((l2 - X87(1.0f)).value) <= 0x1p-23) return n;
    // The negated comparison is what sends a NaN here; a plain <= would let it through to the
    // division.
    if (!(l2.value > 0x1p-126)) return {0.0f, 0.0f, 0.0f};
    const X87 r = X87(1.0f) / x87_sqrt(l2);
    return {(X87(n.x) * r).stored(), (X87(n.y) * r).stored(), (X87(n.z) * r).stored()};
}

// Compares each wheel's lowest point with the ground height stored for it. The length is a height
// in body space, so a larger value is a higher wheel: with length 0.5, ground at 0 and the lowest
// point at -0.05, the length becomes 0.55.
void sus_coli_check(Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels, const BodyFrame& body) {
    physical.require(kCheckPhysicalBytes);
    parameters.require(kParameterViewBytes);
    // Views sized for calc_ground_coli_face, which asks for 64 bytes, are too short here.
    require_wheels(wheels, 124);
    const CourseProbe normal = read_vec(physical, phys::ground_normal);
    // Negative when the body is turned over relative to the ground; then no wheel can be grounded,
    // whatever its height. A zero normal from ground_unit gives 0 and still passes.
    const X87 up = dot(normal, body.up());

    std::uint32_t airborne = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        const float r = parameters.f32(kRadius[i / 2]);
        const float length = w.f32(wheel::suspension_length);
        const float y = body.point(wheel_point(w, length - r)).y;
        const float g = w.f32(kWheelGround);
        std::uint32_t flags = w.u32(wheel::flags);
        // A NaN height fails this comparison, so such a wheel counts as off the ground.
        if (y <= g && up >= X87(0.0f)) {
            w.putf(wheel::suspension_length, length + (g - y));
            flags &= ~kOffGround;
        } else {
            flags |= kOffGround;
        }
        w.put32(wheel::flags, flags);
        if (flags & kOffGround) ++airborne;
        // The length is read back from the wheel because the branch above may just have raised it;
        // the local copy still holds the old value.
        w.putf(wheel::position_y, w.f32(wheel::suspension_length) - r);
        write_vec(w, wheel::ground_normal, normal);
    }

    const std::uint32_t before = physical.u32(kContactFlags);
    // Left-ground marks only the step on which the last wheel lifts. From 0x2 with four wheels off
    // the flags become 0x84; on the next airborne step they are 0x4. With one to three wheels off,
    // all three bits are clear.
    std::uint32_t flags = before & ~(kContactAllGrounded | kContactAllAirborne | kContactLeftGround);
    if (airborne == 0) flags |= kContactAllGrounded;
    if (airborne == 4) {
        flags |= kContactAllAirborne;
        if ((before & kContactAllAirborne) == 0) flags |= kContactLeftGround;
    }
    physical.put32(kContactFlags, flags);
}

CourseProbe bump_translation(Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                             const BodyFrame& body) {
    physical.require(kFacePhysicalBytes);
    parameters.require(kParameterViewBytes);
    require_wheels(wheels, 16);
    const CourseProbe n = read_vec(physical, phys::ground_normal);
    const CourseProbe g = read_vec(physical, phys::ground_point);
    // Starting at zero means the body is only ever pushed out along the normal, never pulled in;
    // with no point below the plane the depth stays 0.
    float depth = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        const float reach = parameters.f32(kRadius[i / 2]) + parameters.f32(kBumpStop[i / 2]);
        // Uses the reference length, not the suspension length that the check rewrites.
        const CourseProbe p = body.point(wheel_point(w, w.f32(wheel::reference_length) - reach));
        // Signed distance from the ground plane, negative below it. Distances of -0.02 and -0.05
        // give a depth of 0.05, the deepest wheel deciding for the whole body.
        const float s = dot({p.x - g.x, p.y - g.y, p.z - g.z}, n).stored();
        if (-s > depth) depth = -s;
    }
    const CourseProbe t = read_vec(physical, kTranslation);
    const CourseProbe moved{t.x + n.x * depth, t.y + n.y * depth, t.z + n.z * depth};
    write_vec(physical, kTranslation, moved);
    return moved;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Later steps read what earlier ones stored in the car work: the type from step 2 picks the lane,
// the key from step 4 enters the search in step 5, and the run from step 5 gives the heading in
// step 10.
void calc_ground_coli_face(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                           GroundCollisionContext& context) {
    using namespace VLR_UNITY_ID;
    car.require(kCarViewBytes);
    physical.require(kFacePhysicalBytes);
    parameters.require(kParameterViewBytes);
    require_wheels(wheels, kWheelViewBytes);
    CourseWorldQuery& query = context.query;
    const PcMatrixStack& stack = query.stack;

    // 1-2: the ground under the body.
    CourseProbe p = pc_matrix_translation(stack);
    // Taken before step 2 can overwrite it; step 5 needs it to notice a change of course type.
    const std::uint32_t old_type = car.u32(kSelector);
    std::uint32_t polygon = car.u32(kGroundPolygon);
    std::uint32_t run = car.u32(kRunPolygon);
    std::uint32_t mask = car.u32(kGroundMask);
    CourseProbe probe = p;
    const std::uint32_t found_type = get_y_position_spl_chk(query, probe, &polygon, &run, &mask);
    // With a mask of 1 the car keeps its previous polygon, run, mask and type, and the ground
    // point keeps the body's own height.
    if (mask != 1) {
        car.put32(kGroundPolygon, polygon);
        car.put32(kRunPolygon, run);
        car.put32(kGroundMask, mask);
        car.put32(kSelector, found_type);
        p.y = probe.y;
    }

    // 3: the selector's lane.
    const std::uint32_t type = car.u32(kSelector);
    // The range test must come first, as it guards the table index.
    if (type > 3 || query.tables.lanes[type].lane != type)
        throw std::out_of_range("ground collision course selector/view mismatch");
    const CourseCollisionTables& lane = query.tables.lanes[type];
    const bool runs_present = lane.run_flag_b == 1;
    const bool polygons_present = (lane.valid & 1) != 0;

    // 4: the course key of the ground polygon.
    const auto ground = static_cast<std::int32_t>(car.u32(kGroundPolygon));
    put_u16(car, kCourseKey, course_length(lane.length_table, ground, runs_present));

    // 5: the run the car is attributed to.
    if (car.u32(kRunPolygon) == car.u32(kGroundPolygon)) {
        put_u16(car, kPolygonFlags, course_collision_ext_flags(lane.polygon_table, ground, polygons_present));
    } else {
        // A run number kept from another course type is no use as a hint in this one.
        if (type != old_type) car.put32(kRunPolygon, 0);
        const auto hint = static_cast<std::int32_t>(car.u32(kRunPolygon));
        int first = 0, last = 0;
        const int count = find_selected_course_run(query.tables, car.sub(kSelector, kSelectorBytes), hint, first, last);
        // (first + last) / 2 in 64 bits: the guest's sum could not wrap either.
        const std::int32_t f =
            count != 0 ? static_cast<std::int32_t>((std::int64_t{first} + std::int64_t{last}) / 2) : hint;
        const std::uint16_t f2 = course_collision_ext_flags(lane.polygon_table, ground, polygons_present);
        const std::uint16_t f3 = course_collision_ext_flags(lane.polygon_table, f, polygons_present);
        // The low byte comes from the run's polygon, the block bits from the ground polygon. With
        // f3 = 0x0434 and f2 = 0x0812 the bytes are 0x34 and 0x08.
        put_u8(car, kPolygonFlags, static_cast<std::uint8_t>(f3));
        put_u8(car, kPolygonFlags + 1, static_cast<std::uint8_t>(((f3 & ~kBlockBits) | (f2 & kBlockBits)) >> 8));
        // The run moves only when both polygons agree in the block bits; otherwise it keeps the
        // hint.
        if ((f2 & kBlockBits) == (f3 & kBlockBits)) car.puti(kRunPolygon, f);
    }

    // 6.
    write_vec(physical, phys::ground_point, p);

    // 7: the ground under each wheel.
    std::array<CourseProbe, 4> g;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        const float r = parameters.f32(kRadius[i / 2]);
        CourseProbe at = pc_matrix_point(stack, wheel_point(w, w.f32(wheel::suspension_length) - r));
        std::uint32_t wheel_polygon = w.u32(kWheelPolygon);
        std::uint32_t wheel_mask = w.u32(kWheelMask);
        // Unlike the body, a wheel stores its polygon, mask and height whatever mask comes back.
        get_y_position_spl_chk(query, at, &wheel_polygon, nullptr, &wheel_mask);
        w.put32(kWheelPolygon, wheel_polygon);
        w.put32(kWheelMask, wheel_mask);
        w.putf(kWheelGround, at.y);
        g[i] = at;
    }

    // 8-9: the ground plane.
    const CourseProbe n = ground_unit(cross_pc(Dangle::sub(g[1], g[2]), Dangle::sub(g[0], g[3])));
    write_vec(physical, phys::ground_normal, n);
    write_vec(physical, kGroundLift, {n.x * 0.01f + p.x, n.y * 0.01f + p.y, n.z * 0.01f + p.z});

    // 10: the car's heading on the course.
    const float heading = car.f32(type == 0 ? kHeadingPrimary : kHeadingSecondary);
    const std::int32_t direction =
        course_collision_offset_direction(lane.polygon_table, car.u32(kRunPolygon), heading, polygons_present);
    // Keeps the low 16 bits: -1 is stored as 0xFFFF.
    put_u16(car, kCarHeading, static_cast<std::uint16_t>(static_cast<std::uint32_t>(direction)));
}

void car_sus_coli_check(Bytes, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    using namespace VLR_UNITY_ID;
    // Checked here because frame_of reads the matrix before the worker makes its own size check.
    physical.require(kCheckPhysicalBytes);
    sus_coli_check(physical, parameters, wheels, frame_of(physical));
}

void car_sus_coli_check(Bytes, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                        const PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    sus_coli_check(physical, parameters, wheels, frame_of(stack));
}

void car_sus_bump_push(Bytes, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    using namespace VLR_UNITY_ID;
    physical.require(kFacePhysicalBytes);
    bump_translation(physical, parameters, wheels, frame_of(physical));
}

void car_sus_bump_push(Bytes, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                       PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    // The depth is measured with the stack's matrix as it was; the stack moves only afterwards.
    const CourseProbe moved = bump_translation(physical, parameters, wheels, frame_of(stack));
    pc_matrix_set_translation(stack, moved);
}

void cop_coli_point(const CourseWorldTables& tables, std::uint32_t polygon, std::uint32_t course_type,
                    PcMatrixStack& stack, const std::array<Bytes, 4>& points) {
    if (course_type > 3) throw std::out_of_range("wall course type outside explicit table");
    const CourseCollisionTables& lane = tables.lanes[course_type];
    if ((lane.valid & 1) == 0) throw std::invalid_argument("CopColiPoint needs the selected polygon table");
    // Records are 64 bytes, the first 48 being four vertices of 12. The product is 64-bit because
    // polygon 0x4000000 times 64 would wrap to 0 in 32 bits.
    const Bytes vertices = lane.polygon_table.sub(64 * std::uint64_t{polygon}, 48);
    // Course types 1 to 3 share the second transform.
    const Bytes transform = (course_type == 0 ? tables.transform0 : tables.transform1).sub(0, kMatrixBytes);
    for (const Bytes& p : points) p.require(12);
    check_wall_matrix_push(stack);

    std::array<CourseProbe, 4> world;
    for (std::size_t k = 0; k < 4; ++k) world[k] = pc_transform_point(transform, read_vec(vertices, 12 * k));
    pc_matrix_push(stack);
    pc_matrix_load(stack, transform);
    for (std::size_t k = 0; k < 4; ++k) write_vec(points[k], 0, world[k]);
    pc_matrix_pop(stack);
}

bool coli_car(Bytes car, Bytes physical, const CollisionStages& stages) {
    // A separate pass, so that an empty last slot keeps even the first stage from running.
    for (CollisionStage s : stages.stages)
        if (s == nullptr) return false;
    for (CollisionStage s : stages.stages) s(car, physical, stages.user);
    return true;
}

}  // namespace velora::driving
