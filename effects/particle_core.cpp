// The emitter pool: the per-race init, the per-frame control, birth, the
// free-particle search, the run of an emitter and the routine dispatch.
#include "effects/particles.h"

#include "bridge/checked_convert.h"

#include <stdexcept>

namespace velora::platform {

using driving::X87;
using namespace particles;
using particles_detail::P;

// Seeds the emitters from the template, then runs the effects' own inits. The first copy must
// precede the second, which reads the emitter just filled. In game mode 24 effect_init_420470
// replaces the eight inits after it, leaving only tyre marks and tyre smoke set up beside it.
void particles_init_41bbf0(PcParticleContext& context) {
    P p(context);
    p.copy(kEmitters, kTemplate, 33);
    // Forward, one word at a time over the overlap: emitter 0 replicates
    // into emitters 1 to 10.
    p.copy(kEmitters + kEmitterBytes, kEmitters, 330);
    p.memory.put32(kWorkBase, 0);
    particles_detail::tire_mark_init_41fb10(p);
    particles_detail::pc_tire_smoke_init_41c420(p);
    if (p.memory.u32(kGameMode) == 24) {
        particles_detail::effect_init_420470(p);
        return;
    }
    particles_detail::spark_init_41d6b0(p);
    particles_detail::gravel_init_41de20(p);
    particles_detail::grass_init_41e360(p);
    particles_detail::water_init_41e910(p);
    particles_detail::misc_init_41ee40(p);
    particles_detail::backfire_init_41f4b0(p);
    particles_detail::effect_init_420020(p);
    particles_detail::effect_init_420200(p);
}

// Refreshes the car parameters first, then runs the request routines, then steps the emitters.
// Mode 24 makes no requests, and mode 19 makes them all except the spark request.
void particles_control_41bc60(PcParticleContext& context) {
    P p(context);
    PcRaceMemory& m = p.memory;
    const std::uint32_t work = m.u32(kPlayerWorkWord);
    particles_detail::make_plcar_param_41bd50(p);
    particles_detail::make_occar_param_41c190(p);

    const std::uint32_t mode = m.u32(kGameMode);
    const bool slot8_quiet = (m.u8(kEventStatus) & 0x10u) == 0;
    bool requests = false;
    if (mode == 19) {
        requests = slot8_quiet;
    } else if (mode != 24 && slot8_quiet) {
        // Requests are held back here only if both words are nonzero and the player's word at
        // +3352 is at least 1; one zero word is enough to let them through.
        if (m.u32(0x7F94C0) == 0 || m.u32(0x800ABC) == 0 || m.i32(work + 3352) < 1) {
            particles_detail::spark_req_41d810(p);
            requests = true;
        }
    }
    if (requests) {
        particles_detail::gravel_req_41df00(p);
        particles_detail::grass_req_41e440(p);
        particles_detail::water_req_41e9f0(p);
        particles_detail::misc_req_41ef00(p);
        particles_detail::backfire_req_41f5f0(p);
        particles_detail::pc_tire_smoke_req_41c570(p);
        particles_detail::oc_tire_smoke_req_41c940(p);
        particles_detail::tire_mark_req_41fb50(p);
    }
    particles_detail::glow_colour_4160f0(p);

    for (std::uint32_t k = 0; k < kEmitterCount; ++k) {
        const std::uint32_t e = emitter_address(k);
        // Bit 31 of the flags marks an emitter in use, hence the signed test: 0x80000002 is run,
        // 0x00000002 is passed over.
        if (m.i32(e + em::kFlags) < 0) particles_source_ctrl_418540(context, m.u32(e + em::kArray), e);
    }
}

// Records the emitter in kSelected even when it returns 0, because particles_born_418350 takes its
// emitter from there. With a free list it pops the last entry: a count of 5 becomes 4 and the word
// at list + 16 is returned. Without one it scans for the first slot whose routine word (+28) is 0.
// The slot itself is not marked as taken until birth writes that word.
std::uint32_t particles_get_work_418420(PcParticleContext& context, std::uint32_t emitter_index) {
    PcRaceMemory& m = context.race.memory;
    const std::uint32_t e = kEmitters + kEmitterBytes * emitter_index;
    m.put32(kSelected, e);
    const std::uint32_t free_list = m.u32(e + em::kFreeList);
    if (free_list != 0) {
        const std::int32_t length = m.i32(e + em::kFreeCount);
        if (length <= 0) return 0;
        m.put32(e + em::kFreeCount, static_cast<std::uint32_t>(length - 1));
        return m.u32(free_list + 4 * static_cast<std::uint32_t>(length - 1));
    }
    const std::uint32_t count = m.u32(e + em::kCount);
    const std::uint32_t stride = m.u32(e + em::kStride);
    std::uint32_t particle = m.u32(e + em::kArray);
    for (std::uint32_t i = 0; i < count; ++i, particle += stride)
        if (m.u32(particle + 28) == 0) return particle;
    return 0;
}

// Needs a preceding particles_get_work_418420, which selects the emitter. A null particle returns
// before any random number is drawn, so the sequence does not advance.
void particles_born_418350(PcParticleContext& context, std::uint32_t particle) {
    PcRaceMemory& m = context.race.memory;
    const std::uint32_t e = m.u32(kSelected);
    if (particle == 0) return;
    const std::uint32_t state = m.u32(kRandom);
    const std::uint32_t multiplier = m.u32(kRandom + 4);
    const std::uint32_t mask = m.u32(kRandom + 8);
    const float scale = m.f32(kRandom + 12);
    const float offset = m.f32(kRandom + 16);
    const std::uint32_t e0 = state * multiplier;
    m.put32(kBirthRandom, e0);
    // The shift is arithmetic: a product of 0x80000000 gives 0xFFFF8000 before the mask. A draw
    // above the emitter's threshold refuses the birth but still stores the advanced state; the
    // slot stays free and is listed again on the emitter's next run.
    const std::int32_t draw = static_cast<std::int32_t>(mask & static_cast<std::uint32_t>(static_cast<std::int32_t>(e0) >> 16));
    if (draw > m.i32(e + em::kThreshold)) {
        m.put32(kRandom, e0);
        return;
    }
    m.put32(particle + 28, m.u32(e + em::kRoutine));
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t g = m.u32(kBirthRandom) * multiplier;
        m.put32(kBirthRandom, g);
        // Six masked views of one product are added, so the sum clusters around the middle of its
        // range. Scale and offset turn it into a factor for the spread, which is added to the base
        // to fill the six floats at +4 to +24.
        const std::uint32_t sum = ((g >> 1) & mask) +
                                  (static_cast<std::uint32_t>(static_cast<std::int32_t>(g) >> 16) & mask) +
                                  ((g >> 2) & mask) + ((g >> 3) & mask) + ((g >> 4) & mask) + ((g >> 5) & mask);
        const std::int32_t s = static_cast<std::int32_t>(sum);
        const X87 unit = X87(s) * X87(scale) - X87(offset);
        const X87 value = X87(m.f32(e + em::kBase + 4 * i)) + X87(m.f32(e + em::kSpread + 4 * i)) * unit;
        m.putf(particle + 4 + 4 * i, value.stored());
    }
    m.put32(e + em::kLive, m.u32(e + em::kLive) + 1);
    particles_call(context, m.u32(particle + 28), particle, e);
    // Read back after the routine has run, so whatever it leaves in kBirthRandom becomes the next
    // random state.
    m.put32(kRandom, m.u32(kBirthRandom));
}

// Rebuilds the free list from nothing while it runs the occupied slots. A slot whose routine frees
// it during this pass is not listed until the next one. Slots are listed in ascending order and
// popped from the end: with slots 2 and 5 free, slot 5 is handed out first.
void particles_source_ctrl_418540(PcParticleContext& context, std::uint32_t array, std::uint32_t emitter) {
    PcRaceMemory& m = context.race.memory;
    m.put32(emitter + em::kFreeCount, 0);
    const std::uint32_t count = m.u32(emitter + em::kCount);
    std::uint32_t live = 0;
    std::uint32_t a = array;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t routine = m.u32(a + 28);
        if (routine != 0) {
            particles_call(context, routine, a, emitter);
            // Counted after the call, so a particle that has just died is left out.
            if (m.i32(a) < 0) ++live;
        } else {
            const std::uint32_t free_list = m.u32(emitter + em::kFreeList);
            if (free_list != 0) {
                const std::uint32_t length = m.u32(emitter + em::kFreeCount);
                m.put32(free_list + 4 * length, a);
                m.put32(emitter + em::kFreeCount, length + 1);
            }
        }
        a += m.u32(emitter + em::kStride);
    }
    m.put32(emitter + em::kLive, live);
}

// Clearing word 0 stops the draw routines from showing the particle, and clearing +28 makes the
// slot free.
void particle_dead_4182b0(P& p, std::uint32_t particle) {
    for (std::uint32_t o = 0; o < 16; o += 4) p.memory.put32(particle + o, 0);
    p.memory.put32(particle + 28, 0);
}

// Tries the death routine, then the effects' callbacks, and passes on to the guest call only a
// routine that neither handled.
void particles_call(PcParticleContext& context, std::uint32_t routine, std::uint32_t particle,
                    std::uint32_t emitter) {
    P p(context);
    if (routine == kDeadRoutine) {
        particle_dead_4182b0(p, particle);
        return;
    }
    if (particles_detail::effect_callback(p, routine, particle, emitter) != 0) return;
    p.call(routine, {particle, emitter});
}

// Scales each byte of the colour separately, with alpha in the top byte: red 0x80 times 0.5 gives
// 0x40, which goes back in as 0x00400000.
std::uint32_t particles_colour_scale_41ff70(PcParticleContext&, std::uint32_t colour, float a, float r, float g,
                                            float b) {
    auto channel = [colour](unsigned shift, float factor) {
        const X87 scaled = X87(static_cast<std::int32_t>((colour >> shift) & 0xFFu)) * X87(factor);
        return static_cast<std::uint32_t>(driving::truncate_low_byte(scaled.value)) << shift;
    };
    return channel(24, a) | channel(16, r) | channel(8, g) | channel(0, b);
}

// Repeats only the two tyre inits of particles_init_41bbf0; the emitter copies and the other
// effects are left alone.
void particles_tire_reset_41fb10_41c420(PcParticleContext& context) {
    P p(context);
    particles_detail::tire_mark_init_41fb10(p);
    particles_detail::pc_tire_smoke_init_41c420(p);
}

}  // namespace velora::platform
