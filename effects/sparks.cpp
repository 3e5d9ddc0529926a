// Sparks from the player car's scraping or side-touching wheels, and the
// scrape sound placed at the wheel's screen point.
#include "effects/particle_families.h"

#include "bridge/pc_matrix_stack.h"
#include "effects/effects_local.h"

#include <array>
#include <cmath>

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

using effects_local::f;

// Throws sparks from the player car's four wheels through particle emitter 3. spark_init_41d6b0
// must run first: it sets up the pool and empties the countdown and sound slots. spark_req_41d810
// then arms a countdown per wheel, tends the scrape sounds and births particles while a countdown
// runs. The emitter's base, spread and wheel words are shared scratch, rewritten for each emitting
// wheel, and the control function reads the wheel word back to find the road plane.
constexpr std::uint32_t kSparkEmitter = 0x8A8EA4;  // emitter 3
constexpr std::uint32_t kSpreads = 0x92E818;
constexpr std::uint32_t kCountdowns = 0x9366C8;
constexpr std::uint32_t kSounds = 0x8FA32C;
constexpr std::uint32_t kLevelWindow = 0x7FFF0100;
constexpr std::uint32_t kSoundMatrix = 0x7FFF0240;

// The scrape sound of wheel k at its contact point's screen position.
void scrape_sound(P& p, std::uint32_t k, std::uint32_t wheel) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t cam = camera(p);
    driving::PcMatrixStack& stack = p.runtime.matrices;
    p.push_load(cam + 0x140);
    const float lift = k < 2 ? 0.5f : 0.75f;
    const CourseProbe view = driving::pc_matrix_point(
        stack, {m.f32(wheel + 4), (X87(m.f32(wheel + 8)) + X87(lift)).stored(), m.f32(wheel + 12)});
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    // A point almost on the camera plane would divide by nearly zero. It leaves sz at 0, which the
    // test after the pop rejects.
    if (!(std::fabs(view.z) < 1.1920929e-7f)) {
        const float inverse = 1.0f / (0.0f - view.z);
        // Perspective divide: with view.z = -10, view.x = 2 and a camera scale of 1, sx = 2 * (1 *
        // 0.1) = 0.2.
        sx = view.x * (m.f32(cam + 0xB0) * inverse);
        sy = view.y * (m.f32(cam + 0xB4) * inverse);
        sz = view.z;
    }
    // Popped ahead of the early return, so the push is balanced on both paths.
    driving::pc_matrix_pop(stack);
    // Only a negative view z counts as in front of the camera; a NaN returns here too.
    if (!(sz < 0.0f)) return;
    std::array<std::uint8_t, 64> matrix{};
    const ScratchWindow window(m, kSoundMatrix, matrix.data(), matrix.size());
    // Identity matrix with the screen point in its last row, y negated.
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, sx, -sy, 0, 1};
    for (std::uint32_t i = 0; i < 16; ++i) m.putf(kSoundMatrix + 4 * i, rows[i]);
    const std::uint32_t handle = p.call(0x428320, {0x2C0001, 5, 1});
    m.put32(kSounds + 4 * k, handle);
    if (static_cast<std::int32_t>(handle) >= 0) p.call(0x4287B0, {handle, kSoundMatrix});
}

}  // namespace

void spark_init_41d6b0(P& p) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t texture = texture_list_entry(p, 20);
    std::array<std::uint8_t, 32> level{};
    {
        const ScratchWindow window(m, kLevelWindow, level.data(), level.size());
        p.call(0x10000044, {texture, 0, kLevelWindow});
        m.putf(kSparkEmitter + em::kSize, static_cast<float>(m.u32(kLevelWindow + 24)));
        m.putf(kSparkEmitter + em::kPointSize, static_cast<float>(m.u32(kLevelWindow + 28)));
    }
    setup_pool(p, kSparkEmitter, 500, 0x9183D8, 80, 0x904340);
    m.put32(kSparkEmitter + em::kRoutine, 0x41DC60);
    m.put32(kSparkEmitter + em::kThreshold, 0x7FFF);
    m.put32(kSparkEmitter + em::kTextureTable, 0);
    m.put32(kSparkEmitter + em::kTextureCount, 0);
    m.put32(kSparkEmitter + em::kTexture, texture);
    m.put32(kSparkEmitter + em::kSrcBlend, 2);
    m.put32(kSparkEmitter + em::kDestBlend, 2);
    set_draw_kind(p, kSparkEmitter, 5);
    m.put32(kSparkEmitter + em::kAux, kCarParams);
    for (std::uint32_t k = 0; k < 4; ++k) {
        m.put32(kCountdowns + 4 * k, 0);
        // All ones reads as -1, the mark of an empty slot. Zero would pass the >= 0 tests as a
        // live handle.
        m.put32(kSounds + 4 * k, 0xFFFFFFFFu);
    }
}

void spark_req_41d810(P& p) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = player_work(p);
    const X87 s = f(p, 0x74FF64);
    const float one = s.stored(), three = (s * X87(3.0f)).stored();
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t wheel = wheel_entry(0, k);
        const bool scrape = m.u32(wheel + 76) != 0 && (m.u32(work + 0x2A8) & 0x10F0020u) != 0;
        if (scrape) {
            // Scraping spreads the sparks three times wider vertically; the side touch below does
            // the reverse, three times wider in x and z.
            put_vec(p, kSpreads + 12 * k, one, three, one);
            // Rearmed on each frame of contact, so sparks outlast it. With a stored length of 3,
            // the last contact frame and the next two emit.
            m.put32(kCountdowns + 4 * k, m.u32(0x74FF6C));
        } else {
            const std::uint32_t i = m.u32(0x74FF70 + 4 * k);
            if (m.u32(work + 0x514 + 4 * i) != 0 || m.u32(work + 0x700 + 4 * i) != 0) {
                put_vec(p, kSpreads + 12 * k, three, one, three);
                m.put32(kCountdowns + 4 * k, m.u32(0x74FF6C));
            }
        }
        const std::uint32_t handle = m.u32(kSounds + 4 * k);
        // A handle for which 0x428880 answers anything but 1 is dropped and its slot emptied, so a
        // wheel still scraping can start a new sound in this same pass.
        if (static_cast<std::int32_t>(handle) >= 0 && p.call(0x428880, {handle}) != 1) {
            p.call(0x4285A0, {handle});
            m.put32(kSounds + 4 * k, 0xFFFFFFFFu);
        }
        if (scrape && m.i32(kSounds + 4 * k) < 0 && m.f32(wheel) > 0.01f && m.u8(camera(p) + 0x34A) == 2)
            scrape_sound(p, k, wheel);
    }

    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::int32_t countdown = m.i32(kCountdowns + 4 * k);
        if (countdown <= 0) continue;
        // Counts down even when the wheel test below skips the births.
        m.put32(kCountdowns + 4 * k, static_cast<std::uint32_t>(countdown - 1));
        const std::uint32_t wheel = wheel_entry(0, k);
        if (!(m.f32(wheel) >= 0.01f)) continue;
        const X87 factor = f(p, 0x74FF60);
        put_vec(p, kSparkEmitter + em::kBase + 12, (factor * X87(m.f32(work + 0x20))).stored(),
                (factor * X87(m.f32(work + 0x24)) + X87(f(p, 0x74FF80))).stored(),
                (factor * X87(m.f32(work + 0x28))).stored());
        p.copy(kSparkEmitter + em::kSpread + 12, kSpreads + 12 * k, 3);
        // spark_ctrl_41dcc0 loads its road plane through this word, so live sparks meet the plane
        // of the wheel written here last.
        m.put32(kSparkEmitter + em::kAux, wheel);
        m.put32(kSparkEmitter + em::kColour, 0xFFFFFFFFu);
        const std::int32_t n = m.i32(0x74FF68);
        const X87 inverse = X87(1.0f) / X87(n);
        const float w1 = m.f32(wheel + 4), w2 = m.f32(wheel + 8), w3 = m.f32(wheel + 12);
        const float w7 = m.f32(wheel + 28), w8 = m.f32(wheel + 32), w9 = m.f32(wheel + 36);
        const float dx = ((X87(w1) - X87(w7)) * inverse).stored();
        const float dy = ((X87(w2) - X87(w8)) * inverse).stored();
        const float dz = ((X87(w3) - X87(w9)) * inverse).stored();
        // Births run from the wheel's previous contact, lifted by 0.7, towards the current one.
        // With n = 4 they fall at 0, 1/4, 1/2 and 3/4 of the way; the end point itself gets none.
        float x = w7, y = (X87(w8) + X87(0.7f)).stored(), z = w9;
        for (std::int32_t i = 0; i < n; ++i) {
            put_vec(p, kSparkEmitter + em::kBase, x, y, z);
            put_vec(p, kSparkEmitter + em::kSpread, 0.01f, 0.01f, 0.01f);
            particles_born_418350(p.context, particles_get_work_418420(p.context, 3));
            x = (X87(x) + X87(dx)).stored();
            y = (X87(y) + X87(dy)).stored();
            z = (X87(z) + X87(dz)).stored();
        }
    }
}

void spark_born_41dc60(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41DCC0);
    m.put32(particle + 56, m.u32(emitter + em::kColour));
    m.putf(particle + 60, 1.0f);
    const std::int32_t lo = m.i32(0x74FF84), hi = m.i32(0x74FF88);
    // Lifetime from lo to hi, both reachable: with lo = 10 and hi = 20, a draw of 0 gives 10 and a
    // draw of 0x7FFF gives 20.
    const std::int32_t frames = wrap_add(lo, div_trunc(wrap_mul(rand15(p), wrap_sub(hi, lo)), 0x7FFF));
    m.put32(particle + 36, static_cast<std::uint32_t>(frames));
}

void spark_ctrl_41dcc0(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    const RoadPlane r = RoadPlane::load(m, m.u32(emitter + em::kAux));
    Particle q = Particle::load(m, particle);
    advance(q);
    const X87 drag = f(p, 0x74FF8C);
    // Drag slows x and z only; the vertical speed changes through gravity and the bounce.
    q.vx = (X87(q.vx) * drag).stored();
    q.vz = (X87(q.vz) * drag).stored();
    if (plane(q, r) < 0.0f) bounce(q, r);
    const std::int32_t old = m.i32(particle + 36);
    q.vy = (X87(q.vy) - X87(kGravity)).stored();
    q.store(m, particle);
    m.put32(particle + 36, static_cast<std::uint32_t>(wrap_sub(old, 1)));
    // Tests the count before the decrement, so a spark born with n frames is controlled n times
    // and dies on the last.
    if (old <= 1) kill(p, particle);
    m.put32(kSparkEmitter + em::kTextureTable, 0);
    m.put32(kSparkEmitter + em::kTextureCount, 0);
    // The texture belongs to the emitter, not the particle. Each control call overwrites it, so
    // the last spark handled decides between entries 20 (odd count) and 19 (even).
    m.put32(kSparkEmitter + em::kTexture, texture_list_entry(p, (old & 1) != 0 ? 20 : 19));
}

}  // namespace particles_detail

}  // namespace velora::platform
