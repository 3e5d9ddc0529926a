// Whether the course hides a car from the camera: probes of the course
// height along the line from the camera's eye to the car.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "hud/navi_display.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;
using driving::X87;

// Coordinates stay in X87 form through the arithmetic along the line; probe turns them into floats
// with stored() when it builds its query.
struct Point {
    X87 x, y, z;
};

Point at(PcRaceMemory& m, u32 address) { return {X87(m.f32(address)), X87(m.f32(address + 4)), X87(m.f32(address + 8))}; }

// The course height below `p` into `height`; false (with 0x43EB60) when the
// ground query is missing or refuses.
bool probe(N& n, const Point& p, float& height, unsigned& hint) {
    // The query is both input and output: the ground callback gets the point and the course height
    // is read back from its y. `hint` is passed by reference and its bits are tested by the
    // callers after each probe.
    driving::CourseProbe q{p.x.stored(), p.y.stored(), p.z.stored()};
    if (n.s.ground == nullptr || !n.s.ground(n.s.ground_user, 256, q, hint)) {
        // Keeps the first fault recorded and does not replace it with a later one.
        if (n.s.missing == 0) n.s.missing = 0x43EB60;
        return false;
    }
    height = q.y;
    return true;
}

constexpr unsigned kHidden = 0xF00002;

std::array<std::uint8_t, 64> matrix(PcRaceMemory& m, u32 at) {
    std::array<std::uint8_t, 64> out;
    for (u32 k = 0; k < 64; ++k) out[k] = m.u8(at + k);
    return out;
}

using navi_draw::bits;

}  // namespace

// Takes a point at height local_y on the car through the car's matrix, then through the camera's
// view, and projects it. The matrix stack must not be null here; rival_markers_4bb640 tests it
// before calling.
NaviScreenPoint navi_place_car(N& n, u32 car, float local_y) {
    PcRaceMemory& m = n.m;
    driving::PcMatrixStack& stack = *n.s.matrix_stack;
    const u32 camera = m.u32(0x79F574);
    std::array<std::uint8_t, 64> world = matrix(m, car + 0xB0), view = matrix(m, camera + 0x140);
    driving::pc_matrix_push_load(stack, driving::Bytes(world.data(), 64));
    // Pops the one pushed matrix on both return paths. The view matrix is loaded over the car's
    // and not pushed, so a single pop keeps the stack balanced.
    struct Pop {
        driving::PcMatrixStack& stack;
        ~Pop() { driving::pc_matrix_pop(stack); }
    } pop{stack};
    const driving::CourseProbe w = driving::pc_matrix_point(stack, {0.0f, local_y, 0.0f});
    driving::pc_matrix_load(stack, driving::Bytes(view.data(), 64));
    const driving::CourseProbe v = driving::pc_matrix_point(stack, w);
    // A point at almost zero depth would divide by zero below, so a default point is returned.
    if (std::fabs(v.z) < 0x1p-23f) return {};
    // Points in front of the camera have negative z. At z = -50, t is 0.02, so x = 10 with a focal
    // length of 500 lands at 100.
    const float t = 1.0f / (0.0f - v.z);
    return {v.x * (m.f32(camera + 0xB0) * t), v.y * (m.f32(camera + 0xB4) * t), v.z};
}

// A false result means the test could not be made; whether the car is seen is in `visible`, which
// stays false until each probe has passed.
bool sight_4babf0(N& n, u32 camera, u32 car, bool& visible) {
    PcRaceMemory& m = n.m;
    visible = false;
    if (n.s.matrix_stack == nullptr) {
        if (n.s.missing == 0) n.s.missing = 0x4BAC21;
        return false;
    }
    driving::PcMatrixStack& stack = *n.s.matrix_stack;
    std::array<std::uint8_t, 64> view = matrix(m, camera + 0x140);
    driving::pc_matrix_push_load(stack, driving::Bytes(view.data(), 64));
    const driving::CourseProbe v =
        driving::pc_matrix_point(stack, {m.f32(car + 0x14), m.f32(car + 0x18), m.f32(car + 0x1C)});
    driving::pc_matrix_pop(stack);
    // Positive z is behind the camera. The car is reported as not visible without probing the
    // course.
    if (v.z > 0.0f) return true;
    const Point e = at(m, camera + 0xD4);
    const Point p = at(m, car + 0x14);
    unsigned hint = 0;
    for (int i = 1; i <= 10; ++i) {
        const X87 f = X87(0.1f) * X87(i);
        // The samples run from a tenth of the way to the car itself, each raised by 2. With the
        // line at height 5 the sample is at 7, so a course height of 6.5 does not hide the car but
        // 8 does, provided bit 0 of the hint is clear.
        const Point s{e.x + f * (p.x - e.x), e.y + f * (p.y - e.y) + X87(2.0f), e.z + f * (p.z - e.z)};
        float height = 0.0f;
        if (!probe(n, s, height, hint)) return false;
        if ((hint & 1) == 0 && height > s.y.value) return true;
    }
    visible = true;
    return true;
}

// Marks each of 23 table entries that passes the state tests and is in sight. One refused probe
// ends the loop, and markers already emitted stay emitted.
bool rival_markers_4bb640(N& n) {
    PcRaceMemory& m = n.m;
    const u32 camera = m.u32(0x79F574);
    bool first = true;
    float first_z = 0.0f;
    for (u32 i = 0; i <= 22; ++i) {
        const u32 car = m.u32(0x799D54 + 60 * i);
        if ((m.u8(0x79FB51 + i) & 3) != 2 || m.u32(car + 0x324) != 5 || (m.u32(car + 0xC5C) & 0x800000) != 0)
            continue;
        bool visible = false;
        if (!sight_4babf0(n, camera, car, visible)) return false;
        if (!visible) continue;
        if (n.s.matrix_stack == nullptr) continue;
        const NaviScreenPoint p = navi_place_car(n, car, 0.0f);
        // The lift shrinks with distance down to a minimum. With a base of 100 and z = -30, 60 is
        // taken off and 40 is left.
        const s32 lift = std::max(navi_sub(m.i32(0x689210), driving::truncate_or(p.z * -2.0f)), m.i32(0x68920C));
        u32 layer = 1;
        if (first) {
            first = false;
            first_z = p.z;
        } else {
            // Later markers are ordered against the first one only. With the first at z = -50, one
            // at -20 is nearer and gets layer 2, while one at -80 gets layer 0.
            layer = p.z > first_z ? 2 : 0;
        }
        RaceHudDraw r;
        r.kind = 0x429580;
        r.params[0] = 0x2C00CB;
        r.params[1] = bits(p.x + 320.0f);
        // Moves the projected point to a screen centre of (320, 240). The projected y grows
        // upwards, so both it and the lift are subtracted.
        r.params[2] = bits(240.0f - p.y - static_cast<float>(lift));
        r.params[3] = layer;
        r.params[4] = 0;
        r.params[5] = bits(0.8f);
        n.emit(r);
    }
    return true;
}

// Uses a looser rule than sight_4babf0: one clear probe is enough to make the car visible, and
// there is no test for a car behind the camera.
bool line_of_sight_4ba0e0(N& n, u32 car, bool& visible) {
    PcRaceMemory& m = n.m;
    const Point e = at(m, m.u32(0x79F574) + 0xD4);
    const Point p = at(m, car + 0x14);
    const X87 dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
    const X87 d = driving::x87_sqrt((dz * dz + dx * dx) + dy * dy);
    unsigned hint = 0;
    float height = 0.0f;
    visible = false;
    // Up to 200 units away, the midpoint alone decides, with 2 units of tolerance added to its
    // height.
    if (d.value <= 200.0) {
        const Point mid{(e.x + p.x) * X87(0.5f), (e.y + p.y) * X87(0.5f), (e.z + p.z) * X87(0.5f)};
        if (!probe(n, mid, height, hint)) return false;
        visible = (mid.y + X87(2.0f)).value > height || (hint & kHidden) == 0;
        return true;
    }
    for (int i = 1; i <= 10; ++i) {
        // The probes lie 2.5 to 25 units from the eye. At a distance of 250 the tenth has f = 0.1,
        // and d is above 200 here, so the division cannot be by zero.
        const X87 f = X87(2.5f) * X87(i) / d;
        const Point s{e.x + f * (p.x - e.x), e.y + f * (p.y - e.y), e.z + f * (p.z - e.z)};
        if (!probe(n, s, height, hint)) return false;
        if ((hint & kHidden) == 0 || s.y.value > height) {
            visible = true;
            return true;
        }
    }
    return true;
}

}  // namespace velora::platform
