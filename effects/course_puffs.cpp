// Course-side puffs: in areas of kind 7, puffs at regular course intervals
// ahead of the player car, scattered sideways and faded by distance.
#include "effects/effects_local.h"
#include "effects/particle_families.h"

#include <array>

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

using effects_local::f;
using effects_local::load_vec;

// Places a puff beside the course ahead of the car, then lets it grow, drift and fade by its
// distance from the camera. The request routine opens a scratch window in guest memory and runs
// emit, which tests the car's course position, asks the road service for two course points and
// builds a sideways direction from them. If the scattered point lies in view and a particle is
// free, emit fills the emitter and births it. The born step records the birth distance, which the
// control step needs for the fade.
constexpr std::uint32_t kPuffEmitter = 0x8A9030;  // emitter 6
// The blocks sit back to back: 16 bytes of place at +0x44 end where the zero vector starts, and
// that ends where the road record starts at +0x60. The road service takes 100 bytes there, up to
// byte 196 of the 208 that misc_req_41ef00 maps, so moving a block or growing a record needs this
// arithmetic again.
constexpr std::uint32_t kScratch = 0x7FFF1000;
constexpr std::uint32_t kA = kScratch + 0x10, kC = kScratch + 0x20, kB = kScratch + 0x2C, kN = kScratch + 0x38;
constexpr std::uint32_t kPlace = kScratch + 0x44, kZero = kScratch + 0x54, kRoad = kScratch + 0x60;

using effects_local::min1;
// The course point at index i, from the road information of 0x43E3B0.
CourseProbe course_point(P& p, std::uint32_t index, std::uint32_t length) {
    PcRaceMemory& m = p.memory;
    m.put32(kPlace, 0);
    m.put32(kPlace + 4, 0);
    // The index is cut to 16 bits here. Each call overwrites the same road record, so the point is
    // returned by value.
    m.put16(kPlace + 8, static_cast<std::uint16_t>(index));
    p.call(0x43E3B0, {kRoad, kPlace, length});
    return load_vec(m, kRoad + 8);
}

// The distance of a point from the camera record's point at +offset, in the
// sum order (z, x, y).
float camera_distance(P& p, std::uint32_t offset, float x, float y, float z) {
    const PcRaceMemory& m = p.memory;
    const std::uint32_t c = camera(p) + offset;
    return hyp(X87(m.f32(c + 8)) - X87(z), X87(m.f32(c)) - X87(x), X87(m.f32(c + 4)) - X87(y));
}

// The emission point of the frame, when it passes every test.
void emit(P& p, std::uint32_t work) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t position = m.u16(work + 100);
    const std::uint32_t interval = m.u32(0x750038);
    // The zero test on the interval has to come before the remainder, which would otherwise divide
    // by zero. With an interval of 4, position 12 passes and 13 does not; the position must also
    // be beyond the one stored at +0x18C.
    if (m.u32(0x750054) == 0 || area_kind(p, m.u32(work + 104)) != 7 || interval == 0 ||
        position % interval != 0 || position <= m.u16(work + 0x18C) || m.u32(work + 92) != 0)
        return;
    const std::uint32_t i = (position + m.u32(0x750034)) & 0xFFFFu;
    const std::uint32_t course = m.u32(0x780140);
    const std::uint32_t sections = course != 0 ? m.u32(course + 12) : 0;
    // The last entry of the length table is the upper bound: if it is 150, a car at 120 looking 30
    // ahead gets nothing. A lane that is not loaded leaves its header word 0, so sections is 0 and
    // the table pointer is not followed.
    if (sections == 0 || i >= m.u16(m.u32(0x780228) + 2 * (sections - 1))) return;

    const std::uint32_t length = m.u32(work + 0x1C0);
    const CourseProbe here = course_point(p, i, length);
    put_vec(p, kA, here.x, (X87(here.y) + X87(f(p, 0x750040))).stored(), here.z);
    put_vec(p, kB, here.x, here.y, here.z);
    const CourseProbe before = course_point(p, i - 1, length);
    put_vec(p, kC, before.x, before.y, before.z);
    // The first point is the second one raised, so the cross product is level and perpendicular to
    // the course. With a height of 2, here at (0, 0, 5) and before at the origin, it is (-10, 0,
    // 0), normalized to (-1, 0, 0).
    const CourseProbe n = normal_40f2c0(load_vec(m, kA), load_vec(m, kB), load_vec(m, kC));
    put_vec(p, kN, n.x, n.y, n.z);

    // A draw of 0.75 with a width of 12 moves the point 3 units along the normal; draws below 0.5
    // move it the other way. The seed advances even if the view tests below reject the point.
    const X87 r = (frand15(p) - X87(0.5f)) * X87(f(p, 0x75003C));
    CourseProbe a = load_vec(m, kA);
    a = {(X87(a.x) + r * X87(n.x)).stored(), (X87(a.y) + r * X87(n.y)).stored(), (X87(a.z) + r * X87(n.z)).stored()};
    put_vec(p, kA, a.x, a.y, a.z);

    const std::uint32_t c = camera(p);
    const X87 ex = m.f32(c + 248), ey = m.f32(c + 252), ez = m.f32(c + 256);
    put_vec(p, kC, (X87(m.f32(c + 260)) - ex).stored(), (X87(m.f32(c + 264)) - ey).stored(),
            (X87(m.f32(c + 268)) - ez).stored());
    put_vec(p, kB, (X87(a.x) - ex).stored(), (X87(a.y) - ey).stored(), (X87(a.z) - ez).stored());
    const CourseProbe dv = load_vec(m, kC), rv = load_vec(m, kB);
    const X87 facing = (X87(rv.z) * X87(dv.z) + X87(rv.y) * X87(dv.y)) + X87(rv.x) * X87(dv.x);
    // A negative dot product means the point is behind the view direction. Both tests are written
    // negated so that a NaN is rejected too.
    if (!(facing.value >= 0.0) || !(camera_distance(p, 212, a.x, a.y, a.z) <= f(p, 0x75002C))) return;

    const std::uint32_t particle = particles_get_work_418420(p.context, 6);
    if (particle == 0) return;
    p.copy(kPuffEmitter + em::kBase, kA, 3);
    p.copy(kPuffEmitter + em::kSpread, kZero, 3);
    p.copy(kPuffEmitter + em::kBase + 12, 0x95AFB8, 3);
    p.copy(kPuffEmitter + em::kSpread + 12, 0x75001C, 3);
    m.put32(kPuffEmitter + em::kRoutine, 0x41F180);
    particles_born_418350(p.context, particle);
}

}  // namespace

CourseProbe normal_40f2c0(const CourseProbe& a, const CourseProbe& b, const CourseProbe& c) {
    const X87 ux = X87(a.x) - X87(b.x), uy = X87(a.y) - X87(b.y), uz = X87(a.z) - X87(b.z);
    const X87 vx = X87(c.x) - X87(a.x), vy = X87(c.y) - X87(a.y), vz = X87(c.z) - X87(a.z);
    CourseProbe n{(uy * vz - uz * vy).stored(), (uz * vx - ux * vz).stored(), (ux * vy - uy * vx).stored()};
    const X87 squared = (X87(n.x) * X87(n.x) + X87(n.y) * X87(n.y)) + X87(n.z) * X87(n.z);
    // Points in one line, or coinciding ones, give a zero vector, which is returned as it is
    // instead of dividing by its length.
    if (squared.value == 0.0) return n;
    const X87 inverse = X87(1.0f) / driving::x87_sqrt(squared);
    return {(X87(n.x) * inverse).stored(), (X87(n.y) * inverse).stored(), (X87(n.z) * inverse).stored()};
}

void misc_init_41ee40(P& p) {
    PcRaceMemory& m = p.memory;
    setup_pool(p, kPuffEmitter, 64, 0x913B10, 92, 0);
    m.put32(kPuffEmitter + em::kThreshold, 0x7FFF);
    set_draw_kind(p, kPuffEmitter, 3);
    m.put32(kPuffEmitter + em::kTexture, texture_list_entry(p, 25));
    m.put32(kPuffEmitter + em::kTextureTable, 0);
    m.put32(kPuffEmitter + em::kTextureCount, 0);
    m.put32(kPuffEmitter + em::kSrcBlend, 5);
    m.put32(kPuffEmitter + em::kDestBlend, 6);
    m.put32(kPuffEmitter + em::kPremultiplied, 1);
}

void misc_req_41ef00(P& p) {
    std::array<std::uint8_t, 208> block{};
    // The window must stay open until emit returns, since emit and the road service both work in
    // this block.
    const ScratchWindow window(p.memory, kScratch, block.data(), block.size());
    put_vec(p, kZero, 0.0f, 0.0f, 0.0f);
    emit(p, player_work(p));
}

void misc_born_41f180(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41F2F0);
    m.putf(particle + 32, f(p, 0x750044));
    // A base of 60 and a draw of 0.5 give 60 + 45 = 105 frames.
    const std::int32_t frames = wrap_sub(m.i32(0x750030), trunc32(frand(p) * X87(-90.0f)));
    m.put32(particle + 68, static_cast<std::uint32_t>(frames));
    m.put32(particle + 72, static_cast<std::uint32_t>(frames));
    const float red = min1(f(p, 0x899C40)), green = min1(f(p, 0x899C44)), blue = min1(f(p, 0x899C48));
    for (std::uint32_t i = 0; i < 4; ++i)
        m.put32(particle + 36 + 4 * i,
                particles_colour_scale_41ff70(p.context, m.u32(0x75000C + 4 * i), 1.0f, red, green, blue) |
                    0xFF000000u);
    put_vec(p, particle + 52, 1.0f, 1.0f, 0.0f);
    m.putf(particle + 64, 0.0f);
    const Particle q = Particle::load(m, particle);
    put_vec(p, particle + 80, q.x, q.y, q.z);
    // The distance at birth is the far end of the fade in misc_ctrl_41f2f0, so it has to be taken
    // from the position the particle already holds.
    m.putf(particle + 76, camera_distance(p, 248, q.x, q.y, q.z));
}

void misc_ctrl_41f2f0(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    m.putf(particle + 32, (X87(m.f32(particle + 32)) + X87(f(p, 0x750028))).stored());
    Particle q = Particle::load(m, particle);
    advance(q);
    q.store(m, particle);
    const std::int32_t old = m.i32(particle + 68);
    m.put32(particle + 68, static_cast<std::uint32_t>(wrap_sub(old, 1)));
    if (behind_camera(p, q) || camera_distance(p, 212, q.x, q.y, q.z) > f(p, 0x75002C) || old == 1) {
        kill(p, particle);
        return;
    }
    const X87 d = camera_distance(p, 248, q.x, q.y, q.z);
    const X87 near = f(p, 0x750050), d0 = m.f32(particle + 76);
    // The puff starts clear, is strongest at the near distance and fades again as the camera
    // reaches it. Born at 50 with near at 10, it gets 0 at 50, 0.5 at 30, 1 at 10 and 0.5 at 5,
    // before the scale and the two caps.
    X87 a = d.value < near.value ? d / near : (d0 - d) / (d0 - near);
    a = a * X87(f(p, 0x75004C));
    const float limit = f(p, 0x750048);
    if (a.value > limit) a = X87(limit);
    if (a.value > 1.0) a = X87(1.0f);
    set_alpha(p, particle + 36, 4, static_cast<std::uint32_t>(trunc32(a * X87(255.0f))) & 0xFFu);
}

}  // namespace particles_detail

}  // namespace velora::platform
