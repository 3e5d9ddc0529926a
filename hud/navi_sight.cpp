// Whether the course hides a car from the camera: probes of the course
// height along the line from the camera's eye to the car.
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "hud/navi_display.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using driving::X87;

struct Point {
    X87 x, y, z;
};

Point at(PcRaceMemory& m, u32 address) { return {X87(m.f32(address)), X87(m.f32(address + 4)), X87(m.f32(address + 8))}; }

// The course height below `p` into `height`; false (with 0x43EB60) when the
// ground query is missing or refuses.
bool probe(N& n, const Point& p, float& height, unsigned& hint) {
    driving::CourseProbe q{p.x.stored(), p.y.stored(), p.z.stored()};
    if (n.s.ground == nullptr || !n.s.ground(n.s.ground_user, 256, q, hint)) {
        if (n.s.missing == 0) n.s.missing = 0x43EB60;
        return false;
    }
    height = q.y;
    return true;
}

constexpr unsigned kHidden = 0xF00002;

}  // namespace

bool line_of_sight_4ba0e0(N& n, u32 car, bool& visible) {
    PcRaceMemory& m = n.m;
    const Point e = at(m, m.u32(0x79F574) + 0xD4);
    const Point p = at(m, car + 0x14);
    const X87 dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
    const X87 d = driving::x87_sqrt((dz * dz + dx * dx) + dy * dy);
    unsigned hint = 0;
    float height = 0.0f;
    visible = false;
    if (d.value <= 200.0) {
        const Point mid{(e.x + p.x) * X87(0.5f), (e.y + p.y) * X87(0.5f), (e.z + p.z) * X87(0.5f)};
        if (!probe(n, mid, height, hint)) return false;
        visible = (mid.y + X87(2.0f)).value > height || (hint & kHidden) == 0;
        return true;
    }
    for (int i = 1; i <= 10; ++i) {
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
