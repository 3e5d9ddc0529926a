// The helpers the particle families share and the dispatch of particle
// routines by the game's addresses.
#include "effects/particle_families.h"

#include "race/race_area_record.h"

namespace velora::platform::particles_detail {

using namespace particles;

namespace {
// 1/32767 as the game's single constant.
constexpr float kInv32767 = 1.0f / 32767.0f;
// An exact power of two, so frand15 peaks at 32767/32768, about 0.99997, and never reaches 1.
constexpr float kInv32768 = 1.0f / 32768.0f;
}  // namespace

// Advances the one seed word shared by all draws here, so adding, dropping or reordering a draw
// changes every later random value. The unsigned arithmetic wraps modulo 2^32. A null seed pointer
// throws before anything is written.
std::uint32_t next_seed(P& p) {
    if (p.context.seed == nullptr) throw std::logic_error("particles: no random seed");
    *p.context.seed = *p.context.seed * 214013u + 2531011u;
    return *p.context.seed;
}

// Keeps bits 16 to 30 of the new seed, so the result is 0 to 32767 and never negative. From seed 1
// the step gives 2745024, which yields 41.
std::int32_t rand15(P& p) { return static_cast<std::int32_t>((next_seed(p) >> 16) & 0x7FFFu); }

X87 frand(P& p) { return X87(rand15(p)) * X87(kInv32767); }

X87 frand15(P& p) { return X87(rand15(p)) * X87(kInv32768); }

std::uint32_t texture_list_entry(P& p, std::uint32_t n) {
    PcRaceMemory& m = p.memory;
    // The 40 bytes asked for cover the read at +36 below as well as the first word.
    if (m.find(kEffectsBankDescriptor, 40) == nullptr) return 0;
    const std::uint32_t base = m.u32(kEffectsBankDescriptor);
    if (base == 0) return 0;
    // The word at base + 8 bounds the index: with 5 there, n = 4 is read and n = 5 gives 0.
    if (n >= m.u32(base + 8)) return 0;
    // Two reads: the descriptor's word at +36 points to a word that in turn holds the table's
    // address.
    const std::uint32_t table = m.u32(m.u32(kEffectsBankDescriptor + 36));
    return m.u32(table + 4 * n);
}

std::uint32_t area_kind(P& p, std::uint32_t area) {
    const std::uint32_t record = race_area_record_44c8d0(p.memory, area);
    // Both branches give an address, not a kind; the read below fetches the kind either way.
    const std::uint32_t word = record != 0 ? p.memory.u32(record + 20) : 0x7D2DF4u;
    return p.memory.u32(word);
}

void set_live(P& p, std::uint32_t particle) { p.memory.put32(particle, p.memory.u32(particle) | kLiveBit); }

void kill(P& p, std::uint32_t particle) { particle_dead_4182b0(p, particle); }

// Only the sign of the dot product matters, so nothing is normalised. With the eye at the origin,
// the target at z = 10 and the particle at z = -2, the sum is -20 and the result true. A sum of
// exactly 0 counts as not behind.
bool behind_camera(P& p, const Particle& q) {
    const PcRaceMemory& m = p.memory;
    const std::uint32_t c = camera(p);
    const X87 ex = m.f32(c + 248), ey = m.f32(c + 252), ez = m.f32(c + 256);
    const X87 dz = (X87(m.f32(c + 268)) - ez) * (X87(q.z) - ez);
    const X87 dy = (X87(m.f32(c + 264)) - ey) * (X87(q.y) - ey);
    const X87 dx = (X87(m.f32(c + 260)) - ex) * (X87(q.x) - ex);
    // Keep this grouping: floating-point addition is not associative, and another order could flip
    // the sign near zero.
    return ((dz + dy) + dx).value < 0.0;
}

void set_alpha(P& p, std::uint32_t colours, std::uint32_t n, std::uint32_t alpha) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t a = colours + 4 * i;
        // Only the low 8 bits of alpha survive the shift, so 256 would store 0. The lower three
        // bytes are kept.
        p.memory.put32(a, (p.memory.u32(a) & 0x00FFFFFFu) | (alpha << 24));
    }
}

void setup_pool(P& p, std::uint32_t e, std::uint32_t count, std::uint32_t array, std::uint32_t stride,
                std::uint32_t free_list) {
    PcRaceMemory& m = p.memory;
    m.put32(e + em::kCount, count);
    m.put32(e + em::kArray, array);
    m.put32(e + em::kStride, stride);
    init_particles(p, array, count, stride);
    m.put32(e + em::kFreeList, free_list);
    m.put32(e + em::kFreeCount, 0);
    // A non-zero list must have room for count words; zero skips the clearing, which would
    // otherwise write from guest address 0.
    if (free_list != 0)
        for (std::uint32_t i = 0; i < count; ++i) m.put32(free_list + 4 * i, 0);
}

void set_draw_kind(P& p, std::uint32_t e, std::uint32_t kind) {
    // Only the low three bits are replaced, so kind must be 0 to 7; a larger value would leak into
    // the flags above. Flags 0x13 with kind 2 become 0x80000012.
    p.memory.put32(e + em::kFlags, (p.memory.u32(e + em::kFlags) & ~7u) | kind | kLiveBit);
}

void put_vec(P& p, std::uint32_t guest, float x, float y, float z) {
    p.memory.putf(guest, x);
    p.memory.putf(guest + 4, y);
    p.memory.putf(guest + 8, z);
}

// Returns 1 after running the matching routine, or 0 with nothing run for an unlisted address. A
// new born or control routine needs its own case here to be reached through this dispatch.
std::uint32_t effect_callback(P& p, std::uint32_t routine, std::uint32_t particle, std::uint32_t emitter) {
    switch (routine) {
    case 0x41D1E0: smoke_born_41d1e0(p, particle, emitter); return 1;
    case 0x41D330: smoke_ctrl_41d330(p, particle, emitter); return 1;
    case 0x41D270: smoke_born_41d270(p, particle, emitter); return 1;
    case 0x41D5C0: smoke_ctrl_41d5c0(p, particle, emitter); return 1;
    case 0x4209D0: smoke_born_4209d0(p, particle, emitter); return 1;
    case 0x420A70: smoke_ctrl_420a70(p, particle, emitter); return 1;
    case 0x41DC60: spark_born_41dc60(p, particle, emitter); return 1;
    case 0x41DCC0: spark_ctrl_41dcc0(p, particle, emitter); return 1;
    case 0x41E190: gravel_born_41e190(p, particle, emitter); return 1;
    case 0x41E230: gravel_ctrl_41e230(p, particle, emitter); return 1;
    case 0x41E780: grass_born_41e780(p, particle, emitter); return 1;
    case 0x41E820: grass_ctrl_41e820(p, particle, emitter); return 1;
    case 0x41ED00: water_born_41ed00(p, particle, emitter); return 1;
    case 0x41ED80: water_ctrl_41ed80(p, particle, emitter); return 1;
    case 0x41F180: misc_born_41f180(p, particle, emitter); return 1;
    case 0x41F2F0: misc_ctrl_41f2f0(p, particle, emitter); return 1;
    // These four addresses share one routine and differ in the last two arguments, pipe and side;
    // the emitter is not passed on.
    case 0x41F7F0: backfire_born(p, particle, 0, 0); return 1;
    case 0x41F870: backfire_born(p, particle, 0, 1); return 1;
    case 0x41F8F0: backfire_born(p, particle, 1, 0); return 1;
    case 0x41F970: backfire_born(p, particle, 1, 1); return 1;
    case 0x41F9F0: backfire_ctrl_41f9f0(p, particle, emitter); return 1;
    case 0x420110: texchg_born_420110(p, particle, emitter); return 1;
    case 0x420180: texchg_ctrl_420180(p, particle, emitter); return 1;
    case 0x420350: texchg_born_420350(p, particle, emitter); return 1;
    case 0x4203E0: texchg_ctrl_4203e0(p, particle, emitter); return 1;
    case 0x4207B0: texchg_born_4207b0(p, particle, emitter); return 1;
    case 0x420820: texchg_ctrl_420820(p, particle, emitter); return 1;
    default: return 0;
    }
}

}  // namespace velora::platform::particles_detail
