// Backfire flames from the player car's exhaust pipes: bursts near the
// engine's limit and random pairs while a race state runs.
#include "effects/particle_families.h"

#include "bridge/pc_matrix_stack.h"

namespace velora::platform {

using driving::CourseProbe;
using driving::X87;
using namespace particles;

namespace particles_detail {

namespace {

// Births flames at the exhaust, ties them to the moving car and counts each one down to its end.
// The request routine loads the car's matrix, decides whether this call births anything and names
// a born routine in the emitter before each birth. The born step gives the particle its pipe,
// mirror flag and count, and the control step turns these into a position and a texture slice.
// Emitter and particles live in guest memory, so the steps hand over through those fields.
constexpr std::uint32_t kBackfireEmitter = 0x8A90B4;  // emitter 7
constexpr float kRpmPerRadian = 9.549296f;

void birth(P& p, std::uint32_t routine) {
    p.memory.put32(kBackfireEmitter + em::kRoutine, routine);
    particles_born_418350(p.context, particles_get_work_418420(p.context, 7));
}

}  // namespace

void backfire_init_41f4b0(P& p) {
    PcRaceMemory& m = p.memory;
    setup_pool(p, kBackfireEmitter, 8, 0x954750, 92, 0);
    m.putf(kBackfireEmitter + em::kSize, m.f32(0x75005C));
    m.putf(kBackfireEmitter + em::kPointSize, m.f32(0x75005C));
    m.put32(kBackfireEmitter + em::kRoutine, 0x41F7F0);
    set_draw_kind(p, kBackfireEmitter, 3);
    m.put32(kBackfireEmitter + em::kTexture, texture_list_entry(p, 29));
    m.put32(kBackfireEmitter + em::kTextureTable, 0);
    m.put32(kBackfireEmitter + em::kTextureCount, 0);
    m.putf(kBackfireEmitter + 128, -0.01f);
    m.put32(kBackfireEmitter + em::kSrcBlend, 2);
    m.put32(kBackfireEmitter + em::kDestBlend, 2);
}

void backfire_req_41f5f0(P& p) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = player_work(p);
    m.put32(kBackfireEmitter + em::kColour, m.u32(0x750058));
    put_vec(p, kBackfireEmitter + em::kBase + 12, 0.0f, 0.0f, 0.0f);
    put_vec(p, kBackfireEmitter + em::kSpread + 12, 0.0f, 0.0f, 0.0f);
    p.push_load(work + 176);

    // The factor turns radians per second into rpm: a stored 800 gives 7639.4, cut to 7639, so the
    // threshold is 6639.
    const float limit = m.f32(m.u32(work + 692) + 5700);
    // The threshold is 1,000 rpm below the limit, in a 32-bit register: a
    // limit below 1,000 rpm wraps it to a huge unsigned value.
    const std::uint32_t threshold = static_cast<std::uint32_t>(trunc32(X87(limit) * X87(kRpmPerRadian))) - 1000u;
    // The comparison is strict and unsigned: with a threshold of 6639, 6640 passes and 6639 does
    // not. When all three tests pass, the random branch below is not tried and draws nothing from
    // the seed.
    if (m.u8(kPlayerSummary + 24) == 1 && m.u32(kPlayerSummary + 20) > threshold &&
        m.i32(kPlayerSummary + 16) >= 255) {
        for (std::uint32_t routine : {0x41F7F0u, 0x41F8F0u, 0x41F870u, 0x41F970u, 0x41F7F0u, 0x41F8F0u, 0x41F870u,
                                      0x41F970u})
            birth(p, routine);
        p.call(0x424940, {81});
    } else if (m.u32(0x7F94C0) != 0 && m.f32(0x800AD0) > 0.0f) {
        // The first draw lets a pair through for three of the four values of its two bits. The
        // second, taken only then, just picks which of the same two flames is born first. Adding
        // or dropping a draw shifts the numbers every later user of the seed gets.
        if (((next_seed(p) >> 16) & 3u) != 0) {
            if (((next_seed(p) >> 16) & 1u) == 0) {
                birth(p, 0x41F8F0);
                birth(p, 0x41F970);
            } else {
                birth(p, 0x41F970);
                birth(p, 0x41F8F0);
            }
        }
    }
    // This balances the push_load above; an early return added in between would have to pop as
    // well.
    driving::pc_matrix_pop(p.runtime.matrices);
}

void backfire_born(P& p, std::uint32_t particle, std::uint32_t pipe, std::uint32_t mirrored) {
    PcRaceMemory& m = p.memory;
    set_live(p, particle);
    m.put32(particle + 28, 0x41F9F0);
    for (std::uint32_t i = 0; i < 4; ++i) m.put32(particle + 36 + 4 * i, m.u32(0x750060 + 4 * i));
    m.putf(particle + 32, m.f32(0x75005C));
    m.put32(particle + 68, pipe);
    m.put32(particle + 72, mirrored);
    // The scaled draw is negative and is subtracted, so it lengthens the count: 0.55 gives -5.5,
    // cut to -5, and the count becomes 13.
    m.put32(particle + 76, static_cast<std::uint32_t>(wrap_sub(8, trunc32(frand15(p) * X87(-10.0f)))));
}

void backfire_ctrl_41f9f0(P& p, std::uint32_t particle, std::uint32_t) {
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = player_work(p);
    // Each car has 24 bytes, two pipes of three floats: car 3, pipe 1 is 84 bytes into the table.
    const std::uint32_t pipe = 0x6238C8 + 24 * m.u8(work + 17) + 12 * m.u32(particle + 68);
    CourseProbe offset{m.f32(pipe), m.f32(pipe + 4), m.f32(pipe + 8)};
    if (m.u32(particle + 72) != 0) offset.x = -offset.x;
    const std::int32_t n = m.i32(particle + 76);
    const std::uint32_t flags = m.u32(particle);
    // A count above 8 is a delay. A flame born with 13 keeps its live bit clear from 13 to 9, has
    // it set from 8 to 1, and is killed in the step that sees 1.
    m.put32(particle, n <= 8 ? flags | kLiveBit : flags & ~kLiveBit);

    driving::PcMatrixStack& stack = p.runtime.matrices;
    p.push_load(work + 176);
    driving::pc_matrix_multiply_current(stack, driving::Bytes(m.at(work + 240, 64, false), 64));
    // The pipe offset is transformed anew on every step, which keeps the flame on the pipe while
    // the car moves.
    const CourseProbe at = driving::pc_matrix_point(stack, offset);
    driving::pc_matrix_pop(stack);
    put_vec(p, particle + 4, at.x, at.y, at.z);

    // The values at +52 and +60 bound one eighth, moving down with the count: 1.0 and 0.875 at 8,
    // then 0.125 and 0 at 1.
    m.putf(particle + 52, (X87(n) * X87(0.125f)).stored());
    m.putf(particle + 56, 1.0f);
    m.putf(particle + 64, 0.0f);
    const std::int32_t next = wrap_sub(n, 1);
    m.put32(particle + 76, static_cast<std::uint32_t>(next));
    m.putf(particle + 60, (X87(next) * X87(0.125f)).stored());
    if (n <= 1) kill(p, particle);
}

}  // namespace particles_detail

}  // namespace velora::platform
