/*
 * Builds the matrix a car is drawn with, and rebuilds a car's posture from the road under it. The
 * display path blends the previous and current position and angles, shifts the origin along the
 * car's own forward axis, adds the crash tumble when its flags ask for it, and stores the result
 * in the car work. The rebuild path runs as named stages that hand each other the road polygon,
 * its corners and its normal. Both work on a shared matrix stack, which they push at the start and
 * pop at the end. The display path is also published through the module entry table.
 */
#include "vehicle/display_matrix.h"

#include "bridge/x87.h"
#include "runtime/module_entries.h"
#include "vehicle/camera.h"
#include "vehicle/course_surface.h"
#include "vehicle/ground_contact.h"
#include "vehicle/x87_vector.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kDisplayCarBytes = 4172;
// A full turn is 65536 units, so an angle of 16384 becomes about 1.5708, a quarter turn.
constexpr double kUnitRadians = 9.58738019107841e-05;  // 2 pi / 65536
// Either bit 31, which the crash advance keeps up to date, or bit 23 shows the pose; bit 23 also
// selects the rotation order.
constexpr std::uint32_t kCrashPoseShown = 0x80800000u;
constexpr std::uint32_t kCrashPoseOrder = 0x00800000u;

CourseProbe probe_at(Bytes view, std::size_t at) {
    return {view.f32(at), view.f32(at + 4), view.f32(at + 8)};
}

void put_probe(Bytes view, std::size_t at, CourseProbe p) {
    view.putf(at, p.x);
    view.putf(at + 4, p.y);
    view.putf(at + 8, p.z);
}

float radians(std::int32_t angle) { return (X87(angle) * X87(kUnitRadians)).stored(); }

// Blends the current pose, position at +728 and rotation at +740, with the earlier one, where the
// rotation comes first (+4148) and the position after it (+4160). Rotations do not commute, so
// swapping the Y and Z turns gives a different tumble.
void crash_pose(Bytes car, PcMatrixStack& stack, float a, float c, bool order_flag, std::uint8_t scene) {
    pc_matrix_translate_vector(stack, weighted_sum_40f180(probe_at(car, 728), a, probe_at(car, 4160), c));
    const float ax = camera_angle_lerp_449580(car.f32(4148), car.f32(740), a);
    const float ay = camera_angle_lerp_449580(car.f32(4152), car.f32(744), a);
    const float az = camera_angle_lerp_449580(car.f32(4156), car.f32(748), a);
    if (order_flag && scene != 6 && scene != 15) {
        pc_matrix_rotate_y(stack, ay);
        pc_matrix_rotate_z(stack, az);
    } else {
        pc_matrix_rotate_z(stack, az);
        pc_matrix_rotate_y(stack, ay);
    }
    pc_matrix_rotate_x(stack, ax);
}

CourseProbe minus(CourseProbe a, CourseProbe b) {
    return {(X87(a.x) - X87(b.x)).stored(), (X87(a.y) - X87(b.y)).stored(), (X87(a.z) - X87(b.z)).stored()};
}

constexpr std::size_t kWheelBytes = 244;

template <class Step>
void stage(const char* name, Step step) {
    try {
        step();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("ReconstructPostureMatrixAndFaceWork/") + name + ": " + e.what());
    }
}

// The push below fills a new slot only while the stack has room; refuse an
// offset that would wrap or land outside the arena before anything moves.
void check_push(const PcMatrixStack& stack) {
    // The sum is made in 64 bits so that a depth at the top of its type cannot wrap past this
    // test.
    if (std::int64_t{stack.depth} + 1 >= std::int64_t{stack.limit}) return;
    if (stack.offset >= std::numeric_limits<std::int64_t>::max() - 64)
        throw std::out_of_range("matrix push overflow");
    if (stack.offset < -64) throw std::out_of_range("matrix push before storage");
    // Called only for its bounds check; the slot itself is not used. An offset of -64 passes the
    // test above and lands on 0, the start of the arena.
    slot(stack, stack.offset + 64);
}

}  // namespace VLR_UNITY_ID
}  // namespace

void pc_reconstruct_posture_matrix_and_face_work(Bytes car, Bytes physical, Bytes parameters, Bytes wheels,
                                                 CourseWorldQuery& query) {
    using namespace VLR_UNITY_ID;
    PcMatrixStack& stack = query.stack;
    stage("input validation", [&] {
        car.require(696);
        physical.require(1612);
        parameters.require(2968);
        wheels.require(4 * VLR_UNITY_ID::kWheelBytes);
    });
    stage("initial posture matrix", [&] {
        check_push(stack);
        pc_matrix_push(stack);
        pc_matrix_unit_rotation(stack);
        pc_matrix_rotate_y(stack, radians(car.i16(46)));
        pc_matrix_rotate_x(stack, radians(car.i16(44)));
        pc_matrix_rotate_z(stack, radians(car.i16(48)));
        // The car keeps this rotation built from its angles, while the axes written at physical
        // +16, +32 and +48 are replaced by the road-aligned ones in the heading basis stage.
        pc_matrix_store_rotation(stack, car.sub(112, kRotationBytes));
        if (physical.data == nullptr) Bytes::null_view();
        pc_matrix_store_rotation(stack, physical.sub(16, kRotationBytes));
    });
    std::uint32_t polygon = 0;
    std::uint32_t type = 0;
    stage("GetYPositionProg", [&] {
        CourseProbe p = probe_at(car, 20);
        type = get_y_position_prog(query, kRoadModeSpline, p, &polygon, nullptr, nullptr);
        put_probe(car, 20, p);
        put_probe(physical, 1600, p);
        put_probe(physical, 64, p);
        // Only the body origin at +64 is raised by the parameter height; +1600 keeps the road
        // point, which the face normal stage reads as its ground.
        physical.putf(68, physical.f32(68) + parameters.f32(608));
    });
    std::array<std::array<std::uint8_t, 12>, 4> corners{};
    stage("CopColiPoint", [&] {
        if (type > 3) throw std::runtime_error("course type=" + std::to_string(type));
        const std::uint64_t bytes = query.tables.lanes[type].polygon_table.size;
        // Widening to 64 bits keeps a huge index from wrapping. Records are 64 bytes apart and the
        // first 48 must fit: in a 128-byte table polygon 1 needs 112 bytes and passes, polygon 2
        // needs 176 and is refused.
        if (polygon == 0xFFFFFFFFu || std::uint64_t{polygon} * 64 + 48 > bytes)
            throw std::runtime_error("polygon=" + std::to_string(polygon) + " type=" + std::to_string(type) +
                                     " polygon_bytes=" + std::to_string(bytes));
        cop_coli_point(query.tables, polygon, type, stack,
                       {Bytes(corners[0].data(), 12), Bytes(corners[1].data(), 12), Bytes(corners[2].data(), 12),
                        Bytes(corners[3].data(), 12)});
    });
    CourseProbe n;
    stage("face normal", [&] {
        const CourseProbe p0 = probe_at(Bytes(corners[0].data(), 12), 0);
        const CourseProbe p1 = probe_at(Bytes(corners[1].data(), 12), 0);
        const CourseProbe p2 = probe_at(Bytes(corners[2].data(), 12), 0);
        // The operand order decides which side of the face the normal points to. Corners on one
        // line give a zero cross product and so a zero normal.
        n = d3dx_normalized_wrecker(cross_pc(minus(p1, p2), minus(p0, p2)));
        put_probe(physical, 1576, n);
        const CourseProbe ground = probe_at(physical, 1600);
        const float up = 0.01f;
        // A second ground point, lifted 0.01 along the normal: a flat road at height 5 gives 5.01.
        put_probe(physical, 1588,
                  {(X87(ground.x) + X87(up) * X87(n.x)).stored(), (X87(ground.y) + X87(up) * X87(n.y)).stored(),
                   (X87(ground.z) + X87(up) * X87(n.z)).stored()});
    });
    stage("heading basis", [&] {
        const X87 h = X87(car.i16(352)) * X87(kUnitRadians);
        const X87 s = X87(x87_sin(X87(h.stored())));
        const X87 c = X87(x87_cos(X87(h.stored())));
        // The level heading (sin h, 0, cos h) loses its part along the normal, which lays it in
        // the road face. With h = 0 and n = (0, 0.8, -0.6) the dot is -0.6, t is (0, 0.48, 0.64),
        // and forward becomes (0, 0.6, 0.8).
        const X87 dot = ((X87(n.y) * X87(0.0f)) + X87(n.x) * s) + X87(n.z) * c;
        const CourseProbe t{(s - dot * X87(n.x)).stored(), (X87(0.0f) - dot * X87(n.y)).stored(),
                            (c - dot * X87(n.z)).stored()};
        const CourseProbe forward = d3dx_normalized_wrecker(t);
        const CourseProbe right = cross_pc(n, forward);
        put_probe(physical, 16, right);
        put_probe(physical, 32, n);
        put_probe(physical, 48, forward);
        const X87 drift(-1.3f);
        // A vector 1.3 long pointing against the forward axis.
        put_probe(physical, 92,
                  {(X87(forward.x) * drift).stored(), (X87(forward.y) * drift).stored(),
                   (X87(forward.z) * drift).stored()});
    });
    stage("suspension reinit", [&] {
        if (wheels.data == nullptr) Bytes::null_view();
        const float r = physical.f32(548);
        for (std::size_t w = 0; w < 4; ++w) {
            const Bytes wheel = wheels.sub(w * VLR_UNITY_ID::kWheelBytes, VLR_UNITY_ID::kWheelBytes);
            // Wheels 0 and 1 share one parameter, wheels 2 and 3 the other. With 0.35 here, r =
            // 0.1 and 0.3 at wheel +8, the wheel gets 0.25 at +40, -0.1 at +44 and 0.05 at +24.
            const float radius = parameters.f32(w < 2 ? 2888 : 2964);
            const float reach = (X87(radius) - X87(r)).stored();
            wheel.putf(40, reach);
            wheel.putf(44, -r);
            wheel.putf(24, (X87(wheel.f32(8)) - X87(reach)).stored());
        }
    });
    stage("matrix pop", [&] { pc_matrix_pop(stack); });
}

CourseProbe d3dx_normalized_wrecker(CourseProbe v) {
    const X87 w = (X87(v.x) * X87(v.x) + X87(v.y) * X87(v.y)) + X87(v.z) * X87(v.z);
    if (std::isfinite(w.value) && std::fabs((w - X87(1.0f)).value) <= 0x1p-23) return v;
    // Written as a negated comparison so that NaN also ends here, before the division.
    if (!(w.value > 0x1p-126)) return {0.0f, 0.0f, 0.0f};
    // For (0, 3, 4) the squared length is 25 and k is 0.2, giving (0, 0.6, 0.8).
    const X87 k = X87(1.0f) / x87_sqrt(w);
    return {(k * X87(v.x)).stored(), (k * X87(v.y)).stored(), (k * X87(v.z)).stored()};
}

// Products and sums stay in X87 form and are rounded to float once per component, at the end.
CourseProbe weighted_sum_40f180(CourseProbe p, float a, CourseProbe q, float b) {
    const X87 ax = X87(a) * X87(p.x), ay = X87(a) * X87(p.y), az = X87(a) * X87(p.z);
    const X87 bx = X87(b) * X87(q.x), by = X87(b) * X87(q.y), bz = X87(b) * X87(q.z);
    return {(ax + bx).stored(), (ay + by).stored(), (az + bz).stored()};
}

void pc_calc_disp_matrix(Bytes car, PcDispMatrixContext& context) {
    using namespace VLR_UNITY_ID;
    if (context.stack == nullptr) throw std::invalid_argument("PcDispMatrixContext.stack is null");
    car.require(kDisplayCarBytes);
    PcMatrixStack& stack = *context.stack;
    // The result is dropped; the call is made before the push so that an unusable current slot
    // shows up early.
    stack.current();
    const float a = context.blend;
    // The weights sum to 1 but the blend is not clamped, so a value outside 0 to 1 extrapolates.
    const float c = (X87(1.0f) - X87(a)).stored();

    const CourseProbe position = weighted_sum_40f180(probe_at(car, 20), a, probe_at(car, 364), c);
    pc_matrix_push_unit(stack);
    pc_matrix_translate_vector(stack, position);

    const float pitch = radians(car.i16(44));
    // The extra yaw is added in 32 bits, so 30000 + 10000 stays 40000 (about 3.835 radians)
    // instead of wrapping negative. The previous frame has its own extra yaw at +3118.
    const float yaw = radians(std::int32_t{car.i16(46)} + std::int32_t{car.i16(3116)});
    const float roll = radians(car.i16(48));
    const float previous_pitch = radians(car.i16(380));
    const float previous_yaw = radians(std::int32_t{car.i16(382)} + std::int32_t{car.i16(3118)});
    const float previous_roll = radians(car.i16(384));
    pc_matrix_rotate_y(stack, camera_angle_lerp_449580(previous_yaw, yaw, a));
    pc_matrix_rotate_x(stack, camera_angle_lerp_449580(previous_pitch, pitch, a));
    pc_matrix_rotate_z(stack, camera_angle_lerp_449580(previous_roll, roll, a));

    const float k = car.f32(3364);
    if (k > 0x1p-23f) {
        // Moves the origin k along the car's rotated Z axis, so this must follow the rotations: an
        // unrotated car at (10, 0, 0) with k = 2 gets (10, 0, 2). The point at +3368 is written
        // before the crash pose and does not include it.
        const CourseProbe p = pc_matrix_point(stack, {0.0f, 0.0f, k});
        pc_matrix_set_translation(stack, p);
        put_probe(car, 3368, p);
    } else {
        put_probe(car, 3368, position);
    }

    const std::uint32_t flags = car.u32(4);
    if ((flags & kCrashPoseShown) != 0)
        crash_pose(car, stack, a, c, (flags & kCrashPoseOrder) != 0, context.scene);

    // The matrix must be copied out before the pop, which gives the slot up.
    pc_matrix_get(stack, car.sub(176, kMatrixBytes));
    pc_matrix_pop(stack);
}

}  // namespace velora::driving

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

// Adapts the entry table's plain arguments to the context form; taking the stack by reference
// means the pointer passed on is not null.
void calc_disp_matrix(driving::Bytes car, driving::PcMatrixStack& stack, float blend, std::uint8_t scene) {
    driving::PcDispMatrixContext context{&stack, blend, scene};
    driving::pc_calc_disp_matrix(car, context);
}

// The flag exists so that its initialiser runs during static initialisation and fills the table
// entry.
const bool registered = [] {
    native_module_entries().calc_disp_matrix = &calc_disp_matrix;
    return true;
}();

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::platform
