/*
 * Turns the camera record into the matrices and lens values that the renderer takes.
 * camera_init_484ee0 fills the record, partly from entry 30 of the source table, and ends by
 * calling camera_project_484bd0, which works out the lens angles, stores the projection, has
 * camera_view_482f20 build the view and then keeps the view's inverse. The view blends the
 * previous pose kept in the record with the current one, so each call depends on the history the
 * last one left.
 */
#include "vehicle/camera.h"

#include "bridge/pc_view_projection.h"
#include "bridge/x87.h"
#include "vehicle/course_surface.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr float kPi = 3.1415927f;
constexpr float kTurn = 6.2831855f;
// Floats just above this limit are 16 apart, so subtracting 6.28 rounds back to the same value;
// just below it they are 8 apart and a subtraction still moves the angle.
constexpr float kWrapLimit = 134217728.0f;  // 2^27

float st(X87 v) { return v.stored(); }

CourseVec3 vec_at(Bytes b, std::size_t o) { return {b.f32(o), b.f32(o + 4), b.f32(o + 8)}; }

void put_u16(Bytes b, std::size_t o, std::uint16_t v) {
    Bytes s = b.sub(o, 2);
    s.data[0] = static_cast<std::uint8_t>(v);
    s.data[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u8(Bytes b, std::size_t o, std::uint8_t v) { b.sub(o, 1).data[0] = v; }
void clear(Bytes b, std::size_t o, std::size_t n) { std::memset(b.sub(o, n).data, 0, n); }

PcMatrix16 matrix_of(Bytes m) {
    PcMatrix16 out;
    for (std::size_t i = 0; i < 16; ++i) out[i] = m.f32(i * 4);
    return out;
}

}  // namespace VLR_UNITY_ID
}  // namespace

float camera_angle_wrap(float a) {
    using namespace VLR_UNITY_ID;
    if (std::isinf(a) || std::fabs(a) > kWrapLimit) return std::numeric_limits<float>::quiet_NaN();
    while (a > kPi) a = a - kTurn;
    while (a < -kPi) a = a + kTurn;
    return a;
}

float camera_blend_4493e0(const PcCameraBlend& blend) {
    // A weight of 1 makes camera_view_482f20 use the current pose alone, so both early answers
    // switch the blending off.
    if (blend.fixed != 0) return 1.0f;
    if (blend.mode == 3 && (blend.state & 3) == 2) return 1.0f;
    return blend.weight;
}

float camera_angle_lerp_449580(float a, float b, float t) {
    using namespace VLR_UNITY_ID;
    a = camera_angle_wrap(a);
    b = camera_angle_wrap(b);
    // Wrapping the difference turns the short way round: from 3.0 to -3.0 it is -6.0, wrapped to
    // about 0.283, so t = 0.5 gives about 3.142. The sum is not wrapped again, and t = 1 gives
    // about 3.283 rather than -3.0.
    const float d = camera_angle_wrap(b - a);
    return st(X87(a) + X87(t) * X87(d));
}

void copy_words(Bytes view, std::size_t to, std::size_t from, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t k = std::size_t{i} * 4;
        view.put32(to + k, view.u32(from + k));
    }
}

void copy_words(Bytes to_view, std::size_t to, Bytes from_view, std::size_t from, unsigned count) {
    const unsigned n = count < 3 ? count : 3;
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t k = std::size_t{i} * 4;
        to_view.put32(to + k, from_view.u32(from + k));
    }
}

void camera_device_store(PcMatrixStack& stack, PcCameraDevice& device, unsigned slot) {
    using namespace VLR_UNITY_ID;
    const PcMatrix16 m = matrix_of(stack.current());
    if (slot < device.matrices.size()) device.matrices[slot] = m;
    device.stores.push_back({slot, m});
    device.slots.push_back(slot);
}

float camera_fov_483c10(Bytes camera, const PcCameraScreen& screen) {
    using namespace VLR_UNITY_ID;
    const float base = camera.f32(0x0AC);
    const X87 r = X87(screen.width) / X87(screen.height);
    const X87 r_inv = X87(screen.height) / X87(screen.width);
    // The 0.75 cancels a 4:3 ratio, so at 640 x 480 the horizontal angle equals the base angle.
    // The vertical one comes from tan(base / 2) * 0.75 whatever the screen: a base of 50 degrees
    // gives about 38.6 high, and 50 wide at 640 x 480 but about 63.7 at 1280 x 720.
    const X87 m = X87(x87_tan(X87(base) * X87(0.5f))) * r * X87(0.75f);
    const X87 h = X87(x87_atan2(m, X87(1.0f)));
    const X87 v = X87(x87_atan2(m * r_inv, X87(1.0f)));
    camera.putf(0x0A4, st(h + h));
    camera.putf(0x0A0, st(v + v));
    return camera.f32(0x0A0);
}

void camera_perspective_404310(PcMatrixStack& stack, float fov, float aspect, float near_plane, float far_plane,
                               float offset_x, float offset_y, PcCameraDevice& device) {
    const PcPerspectiveFrustum frustum =
        pc_perspective_404310(stack, fov, aspect, near_plane, far_plane, offset_x, offset_y);
    device.frustum = frustum.bounds;
    device.planes = frustum.planes;
}

PcMatrixStack& camera_view_482f20(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, float weight) {
    using namespace VLR_UNITY_ID;
    camera.require(kCameraWorkBytes);
    // A move of more than 10 units in either point counts as a cut: the history is overwritten
    // with the current pose, so the blend below has equal ends and the view does not sweep between
    // the two places.
    if (course_vec3_distance(vec_at(camera, 0x0F8), vec_at(camera, 0x390)) > 10.0f ||
        course_vec3_distance(vec_at(camera, 0x104), vec_at(camera, 0x39C)) > 10.0f) {
        copy_words(camera, 0x384, 0x128, 3);
        copy_words(camera, 0x3A8, 0x0D4, 3);
        copy_words(camera, 0x390, 0x0F8, 3);
        copy_words(camera, 0x39C, 0x104, 3);
    }
    const X87 x(weight);
    const float pitch = camera_angle_lerp_449580(camera.f32(0x384), camera.f32(0x128), weight);
    const float yaw = camera_angle_lerp_449580(camera.f32(0x388), camera.f32(0x12C), weight);
    const float roll = camera_angle_lerp_449580(camera.f32(0x38C), camera.f32(0x130), weight);
    const X87 keep(1.0f - weight);
    float p[3];
    // With weight 0.25, a previous coordinate of 2 and a current one of 6 give 0.75 * 2 + 0.25 * 6
    // = 3.
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = st(keep * X87(camera.f32(0x390 + i * 4)) + x * X87(camera.f32(0x0F8 + i * 4)));

    // The negated angles and position undo the camera's placement, which makes this a
    // world-to-camera matrix; changing the order of the turns and the translation would change the
    // result.
    pc_matrix_push_unit(stack);
    pc_matrix_rotate_z(stack, -roll);
    pc_matrix_rotate_x(stack, -pitch);
    pc_matrix_rotate_y(stack, -yaw);
    pc_matrix_translate_vector(stack, CourseProbe{-p[0], -p[1], -p[2]});
    // Must come before the read below, or 0x180 would hold the new view instead of the previous
    // one.
    copy_words(camera, 0x180, 0x140, 16);
    pc_matrix_get(stack, camera.sub(0x140, kMatrixBytes));
    camera_device_store(stack, device, 0);
    pc_matrix_pop(stack);

    // The history takes the unblended pose, so the next call starts from this call's target and
    // not from the view it showed.
    copy_words(camera, 0x384, 0x128, 3);
    copy_words(camera, 0x390, 0x0F8, 3);
    copy_words(camera, 0x39C, 0x104, 3);
    return stack;
}

float camera_project_484bd0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                            const PcCameraBlend& blend) {
    using namespace VLR_UNITY_ID;
    camera.require(kCameraWorkBytes);
    pc_matrix_push(stack);
    camera_fov_483c10(camera, screen);
    camera_perspective_404310(stack, camera.f32(0x0A0), camera.f32(0x0B8), camera.f32(0x0BC), camera.f32(0x0C0),
                              camera.f32(0x0C4), camera.f32(0x0C8), device);
    camera_device_store(stack, device, 1);
    pc_matrix_pop(stack);

    camera_view_482f20(camera, stack, device, camera_blend_4493e0(blend));

    // Inverts the view just written at 0x140 on a pushed copy, so 0x1C0 leads from camera space
    // back to the world while 0x140 stays as it was.
    pc_matrix_push_load(stack, camera.sub(0x140, kMatrixBytes));
    const Bytes current = stack.current();
    pc_d3dx_matrix_inverse(current, nullptr, current);
    pc_matrix_get(stack, camera.sub(0x1C0, kMatrixBytes));
    pc_matrix_pop(stack);

    const X87 half(0.5f);
    // Focal lengths in pixels of a 640 x 480 picture, whatever the real screen size. A 50 degree
    // lens on a 4:3 screen gives about 686 for both.
    camera.putf(0x0B4, st(X87(240.0f) / X87(x87_tan(X87(camera.f32(0x0A0)) * half))));
    camera.putf(0x0B0, st(X87(320.0f) / X87(x87_tan(X87(camera.f32(0x0A4)) * half))));
    return camera.f32(0x0B0);
}

float camera_init_484ee0(Bytes camera, PcMatrixStack& stack, PcCameraDevice& device, const PcCameraScreen& screen,
                         const PcCameraBlend& blend, int keep_lens, PcCameraTables& tables) {
    using namespace VLR_UNITY_ID;
    camera.require(kCameraWorkBytes);
    tables.entries_source.require(kCameraEntriesBytes);
    tables.drivers_source.require(kDriverTableBytes);
    tables.views_source.require(kViewTableBytes);
    tables.entries.require(kCameraEntriesBytes);
    tables.drivers.require(kDriverTableBytes);
    tables.views.require(kViewTableBytes);
    const Bytes entries = tables.entries_source;
    constexpr std::size_t kLast = 30 * kCameraEntryBytes;

    clear(camera, 0x000, 12);
    clear(camera, 0x018, 12);
    static constexpr PcMatrix16 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < 16; ++i) camera.putf(0x040 + i * 4, kIdentity[i]);
    camera.putf(0x080, 1.1235f);
    camera.putf(0x084, 0.5f);
    camera.putf(0x088, 3200.0f);
    clear(camera, 0x08C, 8);
    camera.put32(0x094, 0);
    camera.putf(0x0B8, screen.width / screen.height);
    camera.putf(0x0BC, 0.1f);
    camera.putf(0x0C0, 5000.0f);
    VLR_UNITY_ID::put_u8(camera, 0x34A, 30);
    VLR_UNITY_ID::put_u8(camera, 0x34B, 30);

    // The lens and the entry's two points are left alone only when both values are nonzero; if
    // either is zero they are loaded afresh.
    if (!(keep_lens != 0 && blend.fixed != 0)) {
        constexpr float kFifty = 0.87266463f;
        camera.putf(0x0A4, kFifty);
        camera.putf(0x0A8, kFifty);
        camera.putf(0x0AC, kFifty);
        camera_fov_483c10(camera, screen);
        copy_words(camera, 0x0E0, entries, kLast + 0, 3);
        copy_words(camera, 0x110, entries, kLast + 0, 3);
        copy_words(camera, 0x0EC, entries, kLast + 12, 3);
        copy_words(camera, 0x11C, entries, kLast + 12, 3);
    }

    // Equal history points keep the first view from being taken for a cut. The previous angles are
    // zeroed below, so a weight below 1 makes that view turn from zero.
    copy_words(camera, 0x390, 0x0F8, 3);
    copy_words(camera, 0x39C, 0x104, 3);
    copy_words(camera, 0x3A8, 0x0D4, 3);

    clear(camera, 0x384, 12);
    camera.put32(0x0C4, entries.u32(kLast + 24));
    camera.put32(0x0CC, entries.u32(kLast + 24));
    camera.put32(0x0C8, entries.u32(kLast + 28));
    camera.put32(0x0D0, entries.u32(kLast + 28));
    camera.put32(0x358, entries.u32(kLast + 40));
    camera.put32(0x35C, entries.u32(kLast + 40));
    camera.put32(0x34C, entries.u32(kLast + 48));
    VLR_UNITY_ID::put_u16(camera, 0x368, 0);
    clear(camera, 0x33C, 8);
    clear(camera, 0x344, 4);
    VLR_UNITY_ID::put_u16(camera, 0x348, 0);

    pc_matrix_push_unit(stack);
    // The closing projection copies 0x140 to 0x180 before replacing it, so the previous view after
    // an initialisation is this unit matrix.
    for (std::size_t o : {0x140u, 0x180u, 0x1C0u, 0x200u, 0x240u, 0x280u, 0x2C0u})
        pc_matrix_get(stack, camera.sub(o, kMatrixBytes));
    pc_matrix_pop(stack);

    std::memmove(tables.entries.data, tables.entries_source.data, kCameraEntriesBytes);
    std::memmove(tables.drivers.data, tables.drivers_source.data, kDriverTableBytes);
    std::memmove(tables.views.data, tables.views_source.data, kViewTableBytes);

    clear(camera, 0x300, 0x33C - 0x300);
    camera.put32(0x354, 0);
    clear(camera, 0x36C, 0x380 - 0x36C);
    camera.putf(0x380, 1.0f);

    // Comes last because it reads the aspect, planes and offsets set above.
    return camera_project_484bd0(camera, stack, device, screen, blend);
}

}  // namespace velora::driving
