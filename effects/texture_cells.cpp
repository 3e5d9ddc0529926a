// The texture-cell effects of emitters 8, 9 and 10, the flare of the ending
// that births into emitter 10, and the per-frame glow colour.
#include "effects/particle_families.h"

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"

#include <cmath>
#include <stdexcept>

namespace velora::platform {

using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

// Runs three particle pools whose particles step through texture cells, and computes a glow record
// each frame. The init functions set up emitters 8, 9 and 10 through setup_cells; each birth
// function stores a lifetime, a period or step and a starting cell, and names the control routine
// that later advances the cell and ages the particle. particles_flare_420560 fills emitter 10's
// texture table and births into it during game mode 24. glow_colour_4160f0 stands apart from the
// pools and only writes its own record.
constexpr std::uint32_t kEffectA = 0x8A9138;  // emitter 8
constexpr std::uint32_t kEffectB = 0x8A91BC;  // emitter 9
constexpr std::uint32_t kEffectC = 0x8A9240;  // emitter 10
constexpr std::uint32_t kFlareTextures = 0x9406D8;

// 0x8001 x 2^-27, 0x48009 x 2^-28 and 0x8001 x 2^-29 as the game's singles.
const float kPeriodScale = std::ldexp(static_cast<float>(0x8001), -27);
// Nine times the period scale's mantissa at half its exponent step: the largest draw, 0x7FFF,
// lands just under 36, so truncation gives 0 to 35.
const float kIndexScale = std::ldexp(static_cast<float>(0x48009), -28);
// The largest draw lands just under 2, so truncation gives 0 or 1.
const float kStepScale = std::ldexp(static_cast<float>(0x8001), -29);

void setup_cells(P& p, std::uint32_t e, std::uint32_t count, std::uint32_t array, std::uint32_t free_list,
                 float size, std::uint32_t routine, std::uint32_t destination_blend) {
    PcRaceMemory& m = p.memory;
    setup_pool(p, e, count, array, 40, free_list);
    m.put32(e + em::kColour, 0xFFFFFFFFu);
    // age_cell reads the player car's height through this word, so it must be set before any
    // particle is controlled.
    m.put32(e + em::kAux, kPlayerSummary);
    m.putf(e + em::kSize, size);
    m.putf(e + em::kPointSize, size);
    m.put32(e + em::kRoutine, routine);
    m.put32(e + em::kSrcBlend, 5);
    m.put32(e + em::kDestBlend, destination_blend);
    set_draw_kind(p, e, 6);
}

void clear_words(P& p, std::uint32_t guest, std::uint32_t words) {
    for (std::uint32_t i = 0; i < words; ++i) p.memory.put32(guest + 4 * i, 0);
}

// 130 .. 160 frames, as births B and C draw them.
std::int32_t long_life(P& p) { return wrap_sub(130, trunc32(frand(p) * X87(-30.0f))); }

// Shared particle layout: control routine at +28, frames left at +32, then two 16-bit fields, the
// period at +36 and the cell index at +38. Birth C keeps a step per frame in the period field
// instead.
void born_cell(P& p, std::uint32_t particle, std::uint32_t routine, std::int32_t frames, std::int32_t period,
               std::int32_t index) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, routine);
    m.put32(particle + 32, static_cast<std::uint32_t>(frames));
    m.put16(particle + 36, static_cast<std::uint16_t>(period));
    m.put16(particle + 38, static_cast<std::uint16_t>(index));
}

// Frames - 1; the particle dies when its time ran out or it sank below the
// player car.
void age_cell(P& p, std::uint32_t particle, std::uint32_t emitter, const Particle& q) {
    PcRaceMemory& m = p.memory;
    const std::int32_t old = m.i32(particle + 32);
    m.put32(particle + 32, static_cast<std::uint32_t>(wrap_sub(old, 1)));
    // Compares the count before the decrement, so a particle with 1 frame left dies in this call.
    // The height is the one already advanced this frame.
    if (old <= 1 || q.y < m.f32(m.u32(emitter + em::kAux) + 4)) kill(p, particle);
}

// The period is a divisor in the callers, so zero is refused with an exception. The births here
// store at least 1.
std::int16_t period_of(P& p, std::uint32_t particle, const char* text) {
    const std::int16_t period = p.memory.i16(particle + 36);
    if (period == 0) throw std::domain_error(text);
    return period;
}

}  // namespace

void effect_init_420020(P& p) {
    setup_cells(p, kEffectA, 1024, 0x904B10, 0x92D818, 32.0f, 0x420110, 6);
    clear_words(p, 0x915210, 6);
}

void effect_init_420200(P& p) {
    setup_cells(p, kEffectB, 2048, 0x940750, 0x9154D8, 24.0f, 0x420350, 6);
    clear_words(p, 0x9406F0, 23);
    // This word directly follows the 23 cleared above (0x9406F0 + 92 = 0x94074C), making 24 in a
    // row, as many as the cell indices birth B can give.
    p.memory.put32(0x94074C, 0);
}

void effect_init_420470(P& p) {
    setup_cells(p, kEffectC, 1024, 0x9366D8, 0x954A30, 32.0f, 0x4207B0, 2);
    // The six words end exactly where emitter 9's cleared block begins, 0x9406F0, so the table
    // cannot grow in place.
    clear_words(p, kFlareTextures, 6);
}

void texchg_born_420110(P& p, std::uint32_t particle, std::uint32_t) {
    const std::int32_t base = p.memory.i32(0x75007C);
    // Subtracting a truncated negative adds it: the life is the stored base plus 30 to 60 frames.
    const std::int32_t frames = wrap_sub(wrap_add(base, 30), trunc32(frand(p) * X87(-30.0f)));
    // The draw truncates to 0 to -7, which gives a period of 1 to 8 frames.
    const std::int32_t period = wrap_sub(1, trunc32(X87(rand15(p)) * X87(-kPeriodScale)));
    born_cell(p, particle, 0x420180, frames, period, 0);
}

void texchg_ctrl_420180(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    Particle q = Particle::load(m, particle);
    advance(q);
    q.store(m, particle);
    const std::int16_t period = period_of(p, particle, "particles: 420180 divide by zero (the PC faults)");
    // The frames left serve as the clock. With a period of 3 and 30 frames left, the cell changes
    // now and again at 27, 24 and so on.
    if (rem_trunc(m.i32(particle + 32), period) == 0) {
        const std::int32_t next = m.i16(particle + 38) + 1;
        m.put16(particle + 38, static_cast<std::uint16_t>(next == 6 ? 0 : next));
    }
    age_cell(p, particle, emitter, q);
}

void texchg_born_420350(P& p, std::uint32_t particle, std::uint32_t) {
    const std::int32_t frames = long_life(p);
    const std::int32_t period = wrap_sub(4, trunc32(X87(rand15(p)) * X87(-kPeriodScale)));
    std::int32_t index = trunc32(X87(rand15(p)) * X87(kIndexScale));
    // Draws of 24 to 35 fold back onto 0 to 5, so each of the first six cells comes up three times
    // as often as each of the other eighteen.
    if (index > 23) index %= 6;
    born_cell(p, particle, 0x4203E0, frames, period, index);
}

void texchg_ctrl_4203e0(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    Particle q = Particle::load(m, particle);
    advance(q);
    q.store(m, particle);
    const std::int16_t period = period_of(p, particle, "particles: 4203E0 divide by zero (the PC faults)");
    if (rem_trunc(m.i32(particle + 32), period) == 0) {
        const std::int32_t index = m.i16(particle + 38);
        const std::int32_t next = index + 1;
        // The index cycles inside the group of six it was born in: 10 goes to 11, then next is 12
        // and it returns to 6.
        m.put16(particle + 38, static_cast<std::uint16_t>(next % 6 == 0 ? index - 5 : next));
    }
    age_cell(p, particle, emitter, q);
}

void texchg_born_4207b0(P& p, std::uint32_t particle, std::uint32_t) {
    const std::int32_t frames = long_life(p);
    // Gives a step of 1 or 2 cells per frame.
    const std::int32_t step = wrap_sub(1, trunc32(X87(rand15(p)) * X87(-kStepScale)));
    born_cell(p, particle, 0x420820, frames, step, 0);
}

void texchg_ctrl_420820(P& p, std::uint32_t particle, std::uint32_t emitter) {
    PcRaceMemory& m = p.memory;
    Particle q = Particle::load(m, particle);
    advance(q);
    q.store(m, particle);
    std::int32_t index = m.i16(particle + 38) + m.i16(particle + 36);
    // The cell moves each frame with no period test, so nothing is divided by the stored word. A
    // step of 2 from cell 0 shows 2, 4, 0 and never an odd cell.
    if (index >= 6) index = (index - 6) % 6;
    m.put16(particle + 38, static_cast<std::uint16_t>(index));
    age_cell(p, particle, emitter, q);
}

// Picks one of the 68-byte glow records by game mode or course area, copies it to 0x8A8C18 and
// scales two of its words by e. With e = 1 the record is kept as it is.
void glow_colour_4160f0(P& p) {
    PcRaceMemory& m = p.memory;
    std::uint32_t record = 15;
    X87 e = X87(1.0f);
    if (m.u32(kGameMode) == 24) {
        static constexpr std::uint32_t kEnding[5] = {29, 25, 27, 28, 26};
        // Unsigned on purpose of the range test: a value below 5 wraps to a huge number and falls
        // to record 15, while 5 selects 29 and 9 selects 26.
        const std::uint32_t s = m.u32(0x638E9C) - 5u;
        record = s < 5 ? kEnding[s] : 15u;
    } else {
        const std::uint32_t work = player_work(p);
        const std::uint32_t mode = m.u32(work + 92);
        if (mode == 0) {
            record = area_kind(p, m.u32(work + 104)) % 66u;
        } else if (mode == 1) {
            X87 half = X87(0.0f);
            const std::uint32_t course = m.u32(0x780144);
            if (course != 0) {
                const std::uint32_t sections = m.u32(course + 12);
                if (sections != 0) {
                    // The last section's entry in the 16-bit table is the full length; half of it
                    // is where the glow changes from this area to the next.
                    const std::uint32_t last = m.u16(m.u32(0x78022C) + 2 * (sections - 1));
                    half = X87(static_cast<std::int32_t>(last)) * X87(0.5f);
                }
            }
            const X87 r = X87(static_cast<std::int32_t>(m.u16(work + 100)));
            if (r.value < half.value) {
                record = area_kind(p, m.u32(work + 104)) % 66u;
                // e falls from 1 to 0 over the first half and rises again over the second. With an
                // entry of 200, half is 100: position 25 gives 0.75 of this area, position 150
                // gives 0.5 of the next.
                e = X87(1.0f) - r / half;
            } else {
                const std::uint32_t next = m.u32(0x7D3188);
                const std::uint32_t area = next != 0 ? m.u32(next + 4) : 15u;
                record = area_kind(p, area) % 66u;
                e = (r - half) / half;
            }
        } else {
            throw std::logic_error("particles: 4160F0 reads an uninitialized PC stack word (car+5C not 0/1)");
        }
    }
    p.copy(0x8A8C18, 0x622528 + 68 * record, 17);
    for (std::uint32_t word : {6u, 2u}) {
        const std::uint32_t a = 0x8A8C18 + 4 * word;
        // Blends words 6 and 2 between a neutral 4 and the record's value: a value of 10 with e =
        // 0.5 gives 7. At e = 0 both areas give 4, so these words do not jump where the record
        // changes; the other fifteen switch at once.
        m.putf(a, ((X87(m.f32(a)) - X87(4.0f)) * e + X87(4.0f)).stored());
    }
}

}  // namespace particles_detail

void particles_flare_420560(PcParticleContext& context) {
    using namespace particles_detail;
    P p(context);
    PcRaceMemory& m = p.memory;
    if ((m.u8(0x79FCD5) & 3u) != 2u) return;
    if (m.u32(kGameMode) != 24) {
        // Emptied outside mode 24, so the textures are looked up afresh on the next entry.
        if (m.u32(kFlareTextures) != 0) clear_words(p, kFlareTextures, 6);
        return;
    }
    // The first word doubles as the filled flag for all six.
    if (m.u32(kFlareTextures) == 0) {
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint32_t reference = m.u32(0x623B98 + 4 * k);
            // The reference packs a bank number above a texture index: 0x00030002 means descriptor
            // 3, at 3 * 72 bytes, and texture 2. An index at or past the bank's count stores 0.
            const std::uint32_t descriptor = 0x7C2800 + 72 * (reference >> 16);
            const std::uint32_t base = m.u32(descriptor);
            const std::uint32_t index = reference & 0xFFFFu;
            std::uint32_t texture = 0;
            if (index < m.u32(base + 8)) texture = m.u32(m.u32(m.u32(descriptor + 36)) + 4 * index);
            m.put32(kFlareTextures + 4 * k, texture);
        }
    }
    driving::PcMatrixStack& stack = p.runtime.matrices;
    p.push_load(m.u32(kCameraWord) + 448);
    m.put32(kEffectC + em::kTexture, 0);
    m.put32(kEffectC + em::kTextureTable, kFlareTextures);
    m.put32(kEffectC + em::kTextureCount, 6);
    driving::PcMatrix16 top{};
    const driving::Bytes current = stack.current();
    for (std::uint32_t i = 0; i < 16; ++i) top[i] = current.f32(4 * i);
    for (int n = 0; n < 12; ++n) {
        const X87 v = X87(rand15(p)) * X87(0.000030518509f);
        // Heights from 1.5 down to -1 in camera space, three units along negative z.
        const float y = (X87(1.5f) - v * X87(2.5f)).stored();
        const driving::PcVec3 at = driving::pc_d3dx_vec3_transform_coord({0.0f, y, -3.0f}, top);
        // Transformed as a direction, so the matrix's translation does not enter the velocity as
        // it does the position above.
        const driving::PcVec3 velocity = driving::pc_d3dx_vec3_transform_normal({0.0f, -0.005f, 0.0f}, top);
        put_vec(p, kEffectC + em::kBase, at[0], at[1], at[2]);
        put_vec(p, kEffectC + em::kSpread, 1.0f, 0.0f, 1.0f);
        put_vec(p, kEffectC + em::kBase + 12, velocity[0], velocity[1], velocity[2]);
        put_vec(p, kEffectC + em::kSpread + 12, 0.003f, 0.0f, 0.003f);
        particles_born_418350(context, particles_get_work_418420(context, 10));
    }
    driving::pc_matrix_pop(stack);
}

}  // namespace velora::platform
