// Ground material thrown from the player car's wheels: gravel from the
// rear wheels, grass from any wheel, water spray from the rear wheels for
// a while after water.
#include "effects/particle_families.h"

#include "bridge/pc_matrix_stack.h"
#include "effects/effects_local.h"
#include "vehicle/x87_vector.h"

#include <cmath>

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

using effects_local::f;

// Throws particles from the wheels in three families that share one pattern: a request routine
// tests each wheel record, writes position, velocity and their spreads into the family's emitter,
// and births from it; the born step sets count and look; the control step moves the particle and
// decides its end. Gravel and grass share setup and birth helpers, while water has its own birth
// and a spray counter per wheel. The emitter's kAux word names the wheel whose road plane the
// control steps test against, so it is shared by all live particles of that family.
constexpr std::uint32_t kGravel = 0x8A8D9C;  // emitter 1
constexpr std::uint32_t kGrass = 0x8A8E20;   // emitter 2
constexpr std::uint32_t kWater = 0x8A8FAC;   // emitter 5
constexpr std::uint32_t kSprayFrames = 0x9154C8;

float w(P& p, std::uint32_t wheel, std::uint32_t n) { return p.memory.f32(wheel + 4 * n); }
using effects_local::min1;

void setup_debris(P& p, std::uint32_t e, std::uint32_t array, std::uint32_t stride, std::uint32_t routine,
                  std::uint32_t entry, std::uint32_t kind) {
    PcRaceMemory& m = p.memory;
    setup_pool(p, e, 256, array, stride, 0);
    m.put32(e + em::kRoutine, routine);
    m.put32(e + em::kTexture, texture_list_entry(p, entry));
    m.put32(e + em::kTextureTable, 0);
    m.put32(e + em::kTextureCount, 0);
    set_draw_kind(p, e, kind);
}

// The 80-byte particles of gravel and grass keep their count at +32 and one colour at +56. The
// 92-byte water particles have their size at +32, four colours from +36 and the count at +72, so
// the two layouts can't share a born routine.
void born_debris(P& p, std::uint32_t particle, std::uint32_t emitter, std::uint32_t routine, std::int32_t base) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, routine);
    m.put32(particle + 56, m.u32(emitter + em::kColour));
    m.putf(particle + 60, 1.0f);
    // The draw is scaled to a negative number and subtracted, so it adds to the base: 90 with a
    // draw of 0.5 gives 105.
    m.put32(particle + 32, static_cast<std::uint32_t>(wrap_sub(base, trunc32(frand(p) * X87(-30.0f)))));
    random_cell(p, particle);
}

}  // namespace

void random_cell(P& p, std::uint32_t particle) {
    PcRaceMemory& m = p.memory;
    // Each draw supplies two bits, so the cell is one of a 4 by 4 grid. Bits 2 and 1 give u 0.5
    // and v 0.25, with the opposite corner at 0.75 and 0.5. The draw for u must stay first to keep
    // the sequence of the seed.
    const float u = (X87(static_cast<std::int32_t>((next_seed(p) >> 29) & 3u)) * X87(0.25f)).stored();
    const float v = (X87(static_cast<std::int32_t>((next_seed(p) >> 29) & 3u)) * X87(0.25f)).stored();
    m.putf(particle + 72, u);
    m.putf(particle + 76, v);
    m.putf(particle + 64, (X87(u) + X87(0.25f)).stored());
    m.putf(particle + 68, (X87(v) + X87(0.25f)).stored());
}

void gravel_init_41de20(P& p) {
    setup_debris(p, kGravel, 0x8FA340, 80, 0x41E190, 21, 2);
    PcRaceMemory& m = p.memory;
    m.putf(kGravel + em::kSize, 0.05f);
    m.putf(kGravel + em::kPointSize, 0.05f);
    m.put32(kGravel + em::kColour, 0xFFFFFFFFu);
    m.put32(kGravel + em::kSrcBlend, 5);
    m.put32(kGravel + em::kDestBlend, 6);
}

void grass_init_41e360(P& p) {
    setup_debris(p, kGrass, 0x90EB10, 80, 0x41E780, 22, 2);
    PcRaceMemory& m = p.memory;
    m.putf(kGrass + em::kSize, 0.075f);
    m.putf(kGrass + em::kPointSize, 0.075f);
    m.put32(kGrass + em::kColour, 0xFFFFFFFFu);
    m.put32(kGrass + em::kSrcBlend, 5);
    m.put32(kGrass + em::kDestBlend, 6);
}

void water_init_41e910(P& p) {
    setup_debris(p, kWater, 0x92E848, 92, 0x41ED00, 24, 3);
    PcRaceMemory& m = p.memory;
    m.putf(kWater + em::kSize, f(p, 0x74FFD0));
    m.putf(kWater + em::kPointSize, f(p, 0x74FFD0));
    m.put32(kWater + em::kAux, kCarParams);
    // Clearing the counters keeps spray left over from an earlier run from starting at once.
    for (std::uint32_t k = 0; k < 4; ++k) m.put32(kSprayFrames + 4 * k, 0);
}

void gravel_req_41df00(P& p) {
    PcRaceMemory& m = p.memory;
    const std::int32_t repeats = m.i32(0x74FFA8);
    for (std::int32_t r = 0; r < repeats; ++r) {
        // Only wheels 2 and 3 are visited, and each birth needs a surface flag and a wheel value
        // of at least 0.01. With 3 repeats that makes at most 6 births a call; zero or negative
        // repeats make none.
        for (std::uint32_t k = 2; k < 4; ++k) {
            const std::uint32_t W = wheel_entry(0, k);
            if ((m.u32(W + 64) & 0x200010u) == 0 || !(w(p, W, 0) >= 0.01f)) continue;
            // This also changes the plane for gravel already in flight, because gravel_ctrl_41e230
            // reads the wheel from the emitter and not from the particle.
            m.put32(kGravel + em::kAux, W);
            const X87 half = X87(0.5f);
            put_vec(p, kGravel + em::kBase, (X87(w(p, W, 1)) - half * X87(w(p, W, 10))).stored(),
                    ((X87(w(p, W, 2)) - half * X87(w(p, W, 11))) + X87(0.1f)).stored(),
                    (X87(w(p, W, 3)) - half * X87(w(p, W, 12))).stored());
            put_vec(p, kGravel + em::kSpread, 0.15f, 0.01f, 0.15f);
            // The throw weakens as the wheel value grows: constants of 8 and 2 with a value of 0.5
            // give 8 - 1 = 7, which then scales the vector between the wheel's two points.
            const X87 z = X87(f(p, 0x74FF90)) - X87(f(p, 0x74FF94)) * X87(w(p, W, 0));
            put_vec(p, kGravel + em::kBase + 12, ((X87(w(p, W, 1)) - X87(w(p, W, 7))) * z).stored(),
                    ((X87(w(p, W, 2)) - X87(w(p, W, 8))) * z).stored(),
                    ((X87(w(p, W, 3)) - X87(w(p, W, 9))) * z).stored());
            const X87 a = X87(f(p, 0x74FFA4)) * X87(w(p, W, 0)) * X87(f(p, 0x74FF9C));
            put_vec(p, kGravel + em::kSpread + 12, (a * X87(w(p, W, 10))).stored(),
                    (X87(f(p, 0x74FFA0)) * X87(w(p, W, 0)) + X87(f(p, 0x74FFA4))).stored(),
                    (a * X87(w(p, W, 12))).stored());
            particles_born_418350(p.context, particles_get_work_418420(p.context, 1));
        }
    }
}

void gravel_born_41e190(P& p, std::uint32_t particle, std::uint32_t emitter) {
    born_debris(p, particle, emitter, 0x41E230, wrap_add(p.memory.i32(0x74FFAC), 30));
}

void gravel_ctrl_41e230(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    const RoadPlane r = RoadPlane::load(m, m.u32(emitter + em::kAux));
    Particle q = Particle::load(m, particle);
    advance(q);
    // The bounce works on the position just advanced, and gravity is taken off afterwards, so it
    // acts on the velocity of the next step.
    if (plane(q, r) < 0.0f) bounce(q, r);
    q.vy = (X87(q.vy) - X87(kGravity)).stored();
    q.store(m, particle);
    const std::int32_t old = m.i32(particle + 32);
    m.put32(particle + 32, static_cast<std::uint32_t>(wrap_sub(old, 1)));
    // The old count is tested, so a particle that enters with 1 still moves once before it ends.
    // Being more than 15 units from the player's point ends it early.
    if (old <= 1 || distance_to(p, player_work(p) + 20, q) > 15.0f) kill(p, particle);
}

void grass_req_41e440(P& p) {
    PcRaceMemory& m = p.memory;
    const float red = min1(f(p, 0x899C40)), green = min1(f(p, 0x899C44)), blue = min1(f(p, 0x899C48));
    // The colour follows the three light values, each capped at 1, so bright light can't push a
    // channel past full. It is set before the loop because born_debris copies it into each
    // particle.
    m.put32(kGrass + em::kColour, particles_colour_scale_41ff70(p.context, 0xFFFFFFFFu, 1.0f, red, green, blue));
    const std::uint32_t work = player_work(p);
    // The births below run with the player's matrix on the stack. The loops leave a wheel with
    // continue and never return, so the pop at the end is always reached.
    p.push_load(work + 176);
    const std::uint32_t surface = m.u32(work + 752);
    const std::uint32_t number = (surface >> 2) & 31u;
    // Bit 1 of the surface word must be set, and bits 2 to 6 form a number that selects a bit of
    // the mask. For 0x16 the number is 5, and bit 5 of the mask is set, so the result is true.
    const bool rough = (surface & 2u) != 0 && ((0xEB024u >> number) & 1u) != 0;
    const std::int32_t repeats = m.i32(0x74FFC4);
    for (std::int32_t r = 0; r < repeats; ++r) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t W = wheel_entry(0, k);
            if (!(w(p, W, 0) >= 0.01f) || (m.u32(W + 64) & 4u) == 0) continue;
            const X87 l = X87(w(p, W, 0)) + X87(0.5f);
            put_vec(p, kGrass + em::kBase, (X87(w(p, W, 1)) - l * X87(w(p, W, 10))).stored(),
                    ((X87(w(p, W, 2)) + X87(0.1f)) - l * X87(w(p, W, 11))).stored(),
                    (X87(w(p, W, 3)) - l * X87(w(p, W, 12))).stored());
            put_vec(p, kGrass + em::kSpread, 0.03f, 0.0f, 0.03f);
            const X87 g = f(p, 0x74FFB0);
            // On a rough surface the lift is a constant; elsewhere it grows with the wheel value
            // from a base amount.
            const X87 lift = rough ? X87(f(p, 0x74FFC0)) : X87(f(p, 0x74FFB8)) * X87(w(p, W, 0)) + X87(f(p, 0x74FFBC));
            const float vy = ((X87(w(p, W, 2)) - X87(w(p, W, 8))) * g + lift).stored();
            put_vec(p, kGrass + em::kBase + 12, ((X87(w(p, W, 1)) - X87(w(p, W, 7))) * g).stored(), vy,
                    ((X87(w(p, W, 3)) - X87(w(p, W, 9))) * g).stored());
            m.put32(kGrass + em::kAux, W);
            const X87 spread = f(p, 0x74FFB4);
            const float side = (spread * X87(w(p, W, 0))).stored();
            // The vertical spread is a share of the vertical speed, so a stronger throw also
            // scatters more in height, while the sideways spread follows the wheel value.
            put_vec(p, kGrass + em::kSpread + 12, side, (X87(vy) * spread).stored(), side);
            particles_born_418350(p.context, particles_get_work_418420(p.context, 2));
        }
    }
    driving::pc_matrix_pop(p.runtime.matrices);
}

void grass_born_41e780(P& p, std::uint32_t particle, std::uint32_t emitter) {
    born_debris(p, particle, emitter, 0x41E820, 90);
}

void grass_ctrl_41e820(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    const RoadPlane r = RoadPlane::load(m, m.u32(emitter + em::kAux));
    const std::uint32_t work = player_work(p);
    Particle q = Particle::load(m, particle);
    advance(q);
    const X87 d = f(p, 0x74FFC8);
    q.vx = (X87(q.vx) * d).stored();
    // Gravity is taken off before the damping factor is applied, so it is damped too; swapping the
    // two would change the fall.
    q.vy = ((X87(q.vy) - X87(kGravity)) * d).stored();
    q.vz = (X87(q.vz) * d).stored();
    // Below the height of the player's point the vertical speed is turned upward whatever its
    // sign: -0.3 becomes 0.3 less gravity.
    if (q.y < m.f32(work + 24)) q.vy = (X87(std::fabs(q.vy)) - X87(kGravity)).stored();
    q.store(m, particle);
    // Grass ends on position alone, once it is under the wheel's plane or more than 10 units from
    // the player's point.
    if (plane(q, r) < 0.0f || distance_to(p, work + 20, q) > 10.0f) kill(p, particle);
}

void water_req_41e9f0(P& p) {
    PcRaceMemory& m = p.memory;
    // The counters are refilled on every call, before the frame test below, so water touched
    // between two spray frames still counts.
    for (std::uint32_t k = 0; k < 4; ++k)
        if ((m.u32(wheel_entry(0, k) + 64) & 0x400080u) != 0) m.put32(kSprayFrames + 4 * k, m.u32(0x74FFE8));
    m.put32(kWater + em::kColour, m.u32(0x74FFCC));
    m.put32(kWater + em::kAux, wheel_entry(0, 2));
    // Spray is made only when the low two bits of the frame word are 0. The counters go down after
    // this test, so they count spray passes, not frames: with a frame word rising by one, a count
    // of 10 lasts about 40 frames.
    if ((m.u32(kFrameWord) & 3u) != 0) return;
    const std::uint32_t work = player_work(p);
    for (std::uint32_t k = 2; k < 4; ++k) {
        const std::uint32_t W = wheel_entry(0, k);
        // A wheel whose value is under 0.01 is skipped whole, so its counter is kept and the spray
        // can resume later.
        if (!(w(p, W, 0) >= 0.01f)) continue;
        const std::int32_t frames = m.i32(kSprayFrames + 4 * k);
        if (frames > 0) {
            const X87 F = f(p, 0x74FFDC);
            const X87 cx = F * X87(m.f32(work + 32));
            const X87 cy = F * X87(m.f32(work + 36)) + X87(f(p, 0x95AFB4));
            const X87 cz = F * X87(m.f32(work + 40));
            const CourseProbe d{(X87(w(p, W, 1)) - X87(w(p, W, 7))).stored(),
                                (X87(w(p, W, 2)) - X87(w(p, W, 8))).stored(),
                                (X87(w(p, W, 3)) - X87(w(p, W, 9))).stored()};
            const X87 nx = w(p, W, 4), ny = w(p, W, 5), nz = w(p, W, 6);
            // The cross product of the contact vector and the wheel's normal points sideways: (0,
            // 0, 1) with (0, 1, 0) gives (-1, 0, 0). The sign is turned for wheel 2, so with like
            // vectors the two wheels spray to opposite sides.
            CourseProbe s{(X87(d.y) * nz - X87(d.z) * ny).stored(), (X87(d.z) * nx - X87(d.x) * nz).stored(),
                          (X87(d.x) * ny - X87(d.y) * nx).stored()};
            s = driving::r032_normalize_scale(s, f(p, 0x74FFEC));
            if (k == 2) s = {-s.x, -s.y, -s.z};
            put_vec(p, kWater + em::kBase + 12, (X87(s.x) + cx).stored(), (X87(s.y) + cy).stored(),
                    (X87(s.z) + cz).stored());
            const float spread = f(p, 0x74FFE0);
            put_vec(p, kWater + em::kSpread + 12, spread, spread, spread);
            const std::int32_t n = m.i32(0x74FFE4);
            const X87 inverse = X87(1.0f) / X87(n);
            // The births are spread along the line from the wheel's second point to its first.
            // With n at 4 they sit at 0, 0.25, 0.5 and 0.75 of the way, so the end point gets
            // none; with n at zero or less the loop births nothing.
            const float dx = (X87(d.x) * inverse).stored(), dy = (X87(d.y) * inverse).stored(),
                        dz = (X87(d.z) * inverse).stored();
            float x = w(p, W, 7), y = (X87(w(p, W, 8)) + X87(f(p, 0x74FFF0))).stored(), z = w(p, W, 9);
            for (std::int32_t i = 0; i < n; ++i) {
                put_vec(p, kWater + em::kBase, x, y, z);
                put_vec(p, kWater + em::kSpread, 0.01f, 0.01f, 0.01f);
                particles_born_418350(p.context, particles_get_work_418420(p.context, 5));
                x = (X87(x) + X87(dx)).stored();
                y = (X87(y) + X87(dy)).stored();
                z = (X87(z) + X87(dz)).stored();
            }
        }
        m.put32(kSprayFrames + 4 * k, static_cast<std::uint32_t>(frames > 0 ? frames - 1 : 0));
    }
}

void water_born_41ed00(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41ED80);
    for (std::uint32_t i = 0; i < 4; ++i) m.put32(particle + 36 + 4 * i, m.u32(0x74FFF4 + 4 * i) | 0xFF000000u);
    m.putf(particle + 32, f(p, 0x74FFD0));
    put_vec(p, particle + 52, 1.0f, 1.0f, 0.0f);
    m.putf(particle + 64, 0.0f);
    m.put32(particle + 72,
            static_cast<std::uint32_t>(wrap_sub(m.i32(0x750004), trunc32(frand(p) * X87(-30.0f)))));
}

void water_ctrl_41ed80(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    const RoadPlane r = RoadPlane::load(m, m.u32(emitter + em::kAux));
    Particle q = Particle::load(m, particle);
    advance(q);
    const X87 drag = f(p, 0x750008);
    // Drag acts on the level speeds only; the vertical speed is left to gravity.
    q.vx = (X87(q.vx) * drag).stored();
    q.vz = (X87(q.vz) * drag).stored();
    // A drop below the plane ends here, before its size and count are touched. Its position is
    // stored first, so the record holds where it went under.
    if (plane(q, r) < 0.0f) {
        q.store(m, particle);
        kill(p, particle);
        return;
    }
    q.vy = (X87(q.vy) - X87(kGravity)).stored();
    q.store(m, particle);
    // The growth per step scales with the player's value at +452, so at zero the drop keeps its
    // size.
    m.putf(particle + 32, (X87(m.f32(particle + 32)) +
                           X87(f(p, 0x74FFD4)) * X87(m.f32(player_work(p) + 452))).stored());
    const std::int32_t old = m.i32(particle + 72);
    m.put32(particle + 72, static_cast<std::uint32_t>(wrap_sub(old, 1)));
    if (old <= 1) kill(p, particle);
}

}  // namespace particles_detail

}  // namespace velora::platform
