/*
 * Turns material, texture layer and pass flag words into device state and into a per-stage colour
 * and alpha program held in the renderer globals. Render, stage and sampler states go straight to
 * the device, filtered by its current values, while the program is only recorded as words of the
 * combiner block, with word 403 raised when instructions change. Mode words remember how a stage
 * was last set up, so repeated requests return early. The init routines have to run first, then
 * render_reset_states_408880 puts the device and the recorded state in step. All state lives in
 * the globals, so a Flush can be built for one call and dropped.
 */
#include "bridge/matrix_arith.h"
#include "render/pc_flush.h"

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "render/embedded_shader_data.h"
#include "render/render_local.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {
namespace {

using render_local::alpha_count;
using render_local::as_float;
using render_local::bits;
using render_local::colour_count;
using render_local::instr;
using render_local::kIdentity;

using driving::Bytes;
using driving::X87;

// Finds a block by the exact start address of its range; an address inside a range throws like an
// unknown one. The const is cast away because the caller needs to write. Flush keeps the returned
// reference, so the ranges must stay in place while a Flush is in use.
std::vector<std::uint32_t>& block(PcRenderGlobals& g, std::uint32_t address) {
    for (const PcRenderGlobals::Range& r : g.ranges())
        if (r.address == address) return const_cast<std::vector<std::uint32_t>&>(r.words);
    throw std::out_of_range("PC renderer global outside the modelled ranges");
}

// Device numbers.
using namespace render_local::rs;
// Direct3D 9 sampler state numbers: address U and V, then the magnification, minification and mip
// filters.
enum : std::uint32_t { kSampU = 1, kSampV = 2, kSampMag = 5, kSampMin = 6, kSampMip = 7 };

// Switch A becomes 1 when stage 0 enters mode 4 while switch C is 1. Other colour mode changes of
// stage 0 clear it again.
constexpr std::uint32_t kFlagSwitchA = 0x89EDC8;
constexpr std::uint32_t kFlagSwitchB = 0x89EDCC;
constexpr std::uint32_t kFlagSwitchC = 0x89EDD0;

// Words of a stage's record and of its instructions.

}  // namespace

// The device and globals pointers are dereferenced at once, so both must be set in the context.
// The four block references alias the globals, which is how separate Flush objects see each
// other's changes.
Flush::Flush(PcFlushContext& c)
    : context(c),
      device(*c.device),
      globals(*c.globals),
      material_(block(*c.globals, kMaterialBlock)),
      combiner_(block(*c.globals, kCombinerBlock)),
      transform_(block(*c.globals, kTransformBlock)),
      light_(block(*c.globals, kLightFrameBlock)) {}

std::uint32_t& Flush::W(std::uint32_t n) {
    if (n >= combiner_.size()) throw std::out_of_range("PC renderer global outside the modelled ranges");
    return combiner_[n];
}

// The comparison uses the value read from the device, not a local copy, so a state set elsewhere
// through the same device cannot make this skip a needed write.
void Flush::render_state(std::uint32_t state, std::uint32_t value) {
    if (device.get_render_state(state) != value) device.set_render_state(state, value);
}
void Flush::stage_state(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (device.get_texture_stage_state(stage, type) != value) device.set_texture_stage_state(stage, type, value);
}
void Flush::sampler(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (device.get_sampler_state(stage, type) != value) device.set_sampler_state(stage, type, value);
}
void Flush::vertex_constant(std::uint32_t reg, const std::array<float, 4>& v) {
    device.set_vertex_shader_constant_f(reg, v.data(), 1);
}
void Flush::vertex_identity(std::uint32_t first) { device.set_vertex_shader_constant_f(first, kIdentity.data(), 4); }

// Makes the colour program of stage s a single instruction, given as op and modifier words. Mode
// 27 marks the stage as set by hand: a later stage_mode_40b800 with another number then misses its
// early return and rebuilds the instruction. If the words already match, the mode number is left
// as it was.
void Flush::colour_instruction0(std::uint32_t s, std::uint32_t op, std::uint32_t modifier) {
    const std::uint32_t i = instr(s, 0);
    if (W(i) != op || W(i + 1) != modifier || W(colour_count(s)) != 1) {
        W(i) = op;
        W(i + 1) = modifier;
        W(colour_count(s)) = 1;
        W(12 + s) = 27;
        W(403) = 1;
    }
}

// The early return compares the mode number alone, so a given mode must always come with the same
// op for a given stage; a different op under the same number would be ignored. Alpha words sit at
// +2 and +3 of the instruction, beside the colour words at +0 and +1.
void Flush::alpha_mode(std::uint32_t s, std::uint32_t mode, std::uint32_t op) {
    if (W(479 + s) == mode) return;
    W(479 + s) = mode;
    W(403) = 1;
    W(instr(s, 0) + 2) = op;
    W(instr(s, 0) + 3) = 0xC0;
    W(alpha_count(s)) = 1;
}

// Builds the same words as mode 13 of stage_mode_40b800, which is why both may share that number.
// For stage 1 both give 0x09190C39 with modifier 0xC00.
void Flush::colour_mode13(std::uint32_t s) {
    if (W(12 + s) == 13) return;
    W(12 + s) = 13;
    W(403) = 1;
    std::uint32_t op = s | 0x100038u | ((s | 8u) << 16) | ((s | 8u) << 24);
    if (s == 0) {
        globals.w(kFlagSwitchA) = 0;
        op |= 0x400;
    } else {
        op |= 0xC00;
    }
    W(instr(s, 0)) = op;
    W(instr(s, 0) + 1) = 0xC00;
    W(colour_count(s)) = 1;
}

// A stage takes 74 words and an instruction 8. Stage 4, instruction 8 gives 296 + 64 + 35 = 395.
// The sum is made in 64 bits so that a huge stage or n cannot wrap round and pass the range check.
std::uint32_t& Flush::combiner(std::uint32_t stage, std::uint32_t n) {
    const std::uint64_t index = 74ull * stage + 8ull * n + 35;
    if (index >= 478) throw std::out_of_range("PC renderer global outside the modelled ranges");
    return combiner_[static_cast<std::size_t>(index)];
}

std::array<float, 4> Flush::desc_vec(Bytes bytes, std::size_t offset) {
    return {bytes.f32(offset), bytes.f32(offset + 4), bytes.f32(offset + 8), bytes.f32(offset + 12)};
}

// Reorders a packed alpha, red, green, blue colour into the red, green, blue, alpha order of a
// shader constant. 0x80FF4020 gives 255, 64, 32 and 128, each multiplied by the scale and then
// stored as a 32-bit float.
std::array<float, 4> Flush::argb(std::uint32_t colour) const {
    const X87 scale(as_float(pc_shader_data_u32(0x6280BC)));
    auto channel = [&](unsigned shift) { return (X87(static_cast<std::int32_t>((colour >> shift) & 0xFF)) * scale).stored(); };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// Slots are 64 bytes apart. Texture stage s uses slot s + 2, and texture_matrix_411230 reads it
// from there, so the slot must be filled before that call.
void Flush::set_matrix_410f90(std::uint32_t slot, const std::array<float, 16>& m) {
    globals.put_matrix(kTransformBlock + 64 * slot, m);
}

// Applies one pass record to the device and to the alpha instruction of stage 4. A record whose
// first word is 0 returns false before anything is changed. The index is checked first because the
// record address is computed from it.
bool Flush::pass_404600(std::uint32_t index) {
    render_pass_check_index(index);
    const std::uint32_t r = kRenderPassRecords + kRenderPassRecordSize * index;
    if (globals.w(r) == 0) return false;
    const std::uint32_t blending = globals.w(r + 4), test = globals.w(r + 8), reference = globals.w(r + 12);
    const std::uint32_t depth = globals.w(r + 16), mask = globals.w(r + 20);
    render_state(kRsAlphaBlend, blending);
    render_state(kRsZWrite, depth);
    render_state(kRsColourWrite, mask);
    render_state(kRsAlphaRef, reference);
    const float v = ((X87(globals.f(0x8A8C1C)) * X87(0.25f)) * X87(4.0f)).stored();
    W(404) = test;
    W(405) = mask & 7u;
    W(406) = mask;
    W(407) = reference;
    W(408) = 1;
    W(409) = bits(v);
    W(410) = 12;
    const std::uint32_t a = instr(4, 0) + 2;
    // With the test on, the reference picks the instruction: below 128 the words equal those of
    // the branch without a test, so the mode may stay 3; from 128 on they differ and the mode
    // becomes 27. That 27 makes a later pass without a test restore the default.
    if (test != 0) {
        const std::uint32_t op = reference < 128 ? 0x1C301010u : 0x10101230u;
        const std::uint32_t modifier = reference < 128 ? 0xC0u : 0x4C00u;
        if (W(a) != op || W(a + 1) != modifier || W(alpha_count(4)) != 1) {
            W(a) = op;
            W(a + 1) = modifier;
            W(alpha_count(4)) = 1;
            W(403) = 1;
            W(483) = 27;
        }
    } else if (W(483) != 3) {
        W(483) = 3;
        W(403) = 1;
        W(a) = 0x1C301010;
        W(a + 1) = 0xC0;
        W(alpha_count(4)) = 1;
    }
    return true;
}

// Bits in `changed` choose which state groups are written, and `flags` holds their new values.
// mat(56) must still hold the previous flags on entry, because leaving an old effect is decided
// from it. `material` is read only for effect 5, where it must reach past offset 84, and
// `resources` may be null.
void Flush::material_states_408f90(std::uint32_t changed, std::uint32_t flags, const PcPmtResources* resources,
                                   Bytes material, std::uint32_t mirrored) {
    if (changed & 0x1) render_state(kRsSpecular, flags & 1u);
    // Direct3D 9 cull values: 1 draws both sides, 2 culls clockwise and 3 counter-clockwise faces.
    // A mirrored transform reverses the winding, so the culled side has to swap.
    if (changed & 0x2) render_state(kRsCull, (flags & 0x2) ? 1u : (mirrored ? 3u : 2u));
    if (changed & 0x8) {
        std::uint32_t bias = 0;
        if (flags & 0x8) {
            const X87 scale(as_float(pc_shader_data_u32(0x628160)));
            // The device takes the depth bias as the bit pattern of a float. The four bits from 23
            // up are scaled and negated.
            bias = bits((-(X87(static_cast<std::int32_t>((flags >> 23) & 0xF)) * scale)).stored());
        }
        render_state(kRsDepthBias, bias);
    }
    // A material can switch fog off but not on: without the bit it gets back the fog state saved
    // in mat(84).
    if (changed & 0x10) render_state(kRsFog, (flags & 0x10) ? 0u : mat(84));
    if (changed & 0xF00) render_state(kRsSrcBlend, pc_shader_data_u32(0x61E784 + 4 * ((flags >> 8) & 0xF)));
    if (changed & 0xF000) render_state(kRsDestBlend, pc_shader_data_u32(0x61E784 + 4 * ((flags >> 12) & 0xF)));
    if (changed & 0x70000) render_state(kRsBlendOp, pc_shader_data_u32(0x61E7B0 + 4 * ((flags >> 16) & 7)));
    if (changed & 0x780000) {
        const std::uint32_t previous = mat(56);
        // Matches effects 4 and 5 together, since dropping the lowest of the four effect bits
        // turns both into 2. Their textures are undone here before the new effect is set up.
        // Effect 5 also leaves a texture matrix on stage 1, whose count, camera mark and registers
        // from 72 are reset.
        if (((previous >> 20) & 7) == 2) {
            const bool was5 = ((previous >> 19) & 0xF) == 5;
            if (was5) {
                T(418) = 0;
                T(422) = 0;
                vertex_identity(72);
            }
            device.set_texture(3, mat(36));
            sampler(3, kSampU, mat(52));
            sampler(3, kSampV, mat(52));
            if (was5)
                sampler(3, kSampMag, 2);
            else
                mat(12) = static_cast<std::uint32_t>(-2);
            // These words steer end_408bb0: mat(4), mat(8) and mat(12) stand for stages 0 to 2 and
            // mat(16) for stage 3. A negative value makes it leave that stage alone, while
            // 0x7FFFFFFF, set by effects 4 and 5, makes it put mat(36) back on stage 3.
            mat(4) = static_cast<std::uint32_t>(-2);
            mat(8) = static_cast<std::uint32_t>(-1);
            mat(16) = static_cast<std::uint32_t>(-2);
        }
        const std::uint32_t e = (flags >> 19) & 0xF;
        if (e == 5) {
            // The texture goes on stage 3 but its coordinates use the matrix of stage 1, hence
            // slot 3 and T(414). Both must be written before texture_matrix_411230, which reads
            // them.
            set_matrix_410f90(3, globals.matrix(0x95BF98));
            W(411) = 5;
            T(414) = 0x30000;
            texture_matrix_411230(3, 1);
            std::uint32_t texture = 0;
            const std::uint32_t number = material.u32(84);
            if (resources && resources->texture_table != 0) {
                const Bytes system(const_cast<std::uint8_t*>(resources->system.data()), resources->system.size());
                // The word at the texture-table offset holds the handle array's offset.
                if (system.fits(resources->texture_table, 4)) {
                    // Two steps: the table word gives the array's offset, and the number picks a
                    // 4-byte handle in it. An array at 0x200 and number 3 read the word at 0x20C.
                    // The 64-bit sum cannot wrap before the bounds check; anything out of range
                    // leaves texture 0.
                    const std::uint64_t at = std::uint64_t{system.u32(resources->texture_table)} + 4ull * number;
                    if (system.fits(at, 4)) texture = system.u32(static_cast<std::size_t>(at));
                }
            }
            device.set_texture(3, texture);
            sampler(3, kSampU, 3);
            sampler(3, kSampV, 3);
            sampler(3, kSampMin, 2);
            sampler(3, kSampMag, 2);
            mat(8) = static_cast<std::uint32_t>(-1);
            mat(16) = 0x7FFFFFFF;
        } else if (e == 4) {
            W(411) = 4;
            device.set_texture(2, mat(80));
            device.set_texture(3, mat(80));
            for (std::uint32_t s : {2u, 3u}) {
                sampler(s, kSampU, 3);
                sampler(s, kSampV, 3);
            }
            mat(60) = static_cast<std::uint32_t>(-2);
            mat(12) = static_cast<std::uint32_t>(-1);
            mat(16) = 0x7FFFFFFF;
        } else {
            W(411) = e;
        }
    }
    // Two flag bits choose one of four 16-byte parameter sets for vertex constant c9. With flags
    // 0x10000000 the index is 2 and the set starts at 0x8A8A24.
    if (changed & 0x18000000) {
        const std::uint32_t at = 0x8A8A04 + 16 * ((flags >> 27) & 3);
        const std::array<float, 4> c = {globals.f(at), globals.f(at + 4), globals.f(at + 8), globals.f(at + 12)};
        vertex_constant(9, c);
    }
}

// Works in two halves. The low ten bits of `changed` rebuild coordinate generation and the stage
// program; the higher bits set the plain colour mode, addressing and filters. An empty `layer` is
// accepted and skips the bump values.
void Flush::texture_stage_409430(std::uint32_t changed, std::uint32_t s, std::uint32_t flags, Bytes layer) {
    const std::uint32_t b = pc_shader_data_u32(0x61E750 + 4 * ((flags >> 21) & 0x1F));
    const std::uint32_t h = (s << 24) | (s == 0 ? 0x40000u : 0xC0000u) | 0x18101010u;
    const std::uint32_t alpha3 = s == 0 ? 0x14301010u : 0x1C301010u;
    // Order matters: texture_matrix_411230 reads both the slot and the generation word, so they
    // are stored before it runs.
    auto reflection_slot = [&] {
        set_matrix_410f90(s + 2, globals.matrix(0x95BF98));
        T(413 + s) = 0x30000;
        texture_matrix_411230(3, s);
    };
    if (changed & 0x3FF) {
        // Bits that have just gone from set to clear. Their effects are undone first so that the
        // modes still set can be written over the defaults. With changed 0x82 and flags 0x80,
        // `off` is 0x02: the stage is reset to its plain mode, then the 0x80 block below builds
        // the new one.
        const std::uint32_t off = changed & 0x3FF & ~flags;
        if (off & 0x20) {
            stage_mode_40b800(s, b);
            alpha_mode(s, 4, h);
        }
        if (off & 0x01) stage_mode_40b800(s, b);
        if (off & 0x8E) {
            stage_mode_40b800(s, b);
            alpha_mode(s, 4, h);
            T(413 + s) = 0;
            T(417 + s) = 0;
            T(421 + s) = 0;
            vertex_identity(68 + 4 * s);
        }
        // This and the following tests look at `flags`, not at `changed`: a mode that stays on is
        // applied again, because the resets above may have just wiped it. When several bits are
        // set, the later blocks overwrite the program of the earlier ones.
        if (flags & 0x04) {
            std::array<float, 16> m{};
            for (std::uint32_t i = 0; i < 16; ++i) m[i] = as_float(pc_shader_data_u32(0x61E710 + 4 * i));
            set_matrix_410f90(s + 2, m);
            T(413 + s) = 0x10000;
            texture_matrix_411230(2, s);
            colour_mode13(s);
            alpha_mode(s, 3, alpha3);
        }
        if (flags & 0x08) {
            reflection_slot();
            colour_mode13(s);
            alpha_mode(s, 3, alpha3);
        }
        // Builds a program of several colour instructions, three on stage 0 and four on the
        // others. No numbered mode describes it, so the stage is marked 27 and a later
        // stage_mode_40b800 will not mistake it for its own.
        if (flags & 0x80) {
            reflection_slot();
            const std::uint32_t i0 = instr(s, 0);
            if (W(i0) != (s | 0x15203518u) || W(i0 + 1) != 0xD00) {
                W(i0) = s | 0x15203518u;
                W(i0 + 1) = 0xD00;
                W(403) = 1;
                W(12 + s) = 27;
            }
            W(colour_count(s)) = 2;
            W(instr(s, 1)) = (s << 24) | 0x80D0020u | (s == 0 ? 0x400u : 0xC00u);
            W(instr(s, 1) + 1) = 0xC00;
            W(12 + s) = 27;
            W(403) = 1;
            if (s == 0) {
                W(instr(s, 2)) = 0;
                W(instr(s, 2) + 1) = 0x50;
                W(colour_count(s)) = 3;
                alpha_mode(s, 3, 0x14301010);
            } else {
                W(instr(s, 2)) = 0x05080000;
                W(instr(s, 2) + 1) = 0x50;
                W(instr(s, 3)) = 0x05380000;
                W(instr(s, 3) + 1) = 0x20050;
                W(colour_count(s)) = 4;
                // Alpha mode 3 means 0x1C301010 on stages other than 0. The word wanted here is
                // 0x14301010, so it is written directly under mark 27 instead of through
                // alpha_mode.
                if (W(i0 + 2) != 0x14301010 || W(i0 + 3) != 0xC0 || W(alpha_count(s)) != 1) {
                    W(i0 + 2) = 0x14301010;
                    W(i0 + 3) = 0xC0;
                    W(alpha_count(s)) = 1;
                    W(479 + s) = 27;
                    W(403) = 1;
                }
            }
        }
        if (flags & 0x02) {
            reflection_slot();
            colour_instruction0(s, s | 0x201008u | (s == 0 ? 0x4000400u : 0xC000C00u), 0xC00);
            alpha_mode(s, 2, ((s | 8u) << 24) + 0x10301010u);
        }
        if (flags & 0x01) {
            colour_instruction0(s, (s << 24) | 0x8050000u, 0x50);
            alpha_mode(s, 4, (s << 24) | 0x18101010u | (s == 0 ? 0x40000u : 0xC0000u));
        }
        // States 7 to 10 are the 2 x 2 bump environment matrix. The layer's word goes on the
        // diagonal, 7 and 10, as raw float bits, and the other two are zero, so both axes are
        // scaled alike without rotation.
        if ((flags & 0x20) && layer.data != nullptr) {
            const std::uint32_t bump = layer.u32(12);
            stage_state(s, 7, bump);
            stage_state(s, 10, bump);
            stage_state(s, 8, 0);
            stage_state(s, 9, 0);
        }
    }
    if ((changed & ~0x3FFu) == 0) return;
    // The colour mode from bits 21 to 25 applies only while none of the special modes in 0xAF is
    // set; otherwise it would replace the program built above.
    if ((flags & 0xAF) == 0 && (changed & 0x3E00000)) {
        stage_mode_40b800(s, b);
        alpha_mode(s, 4, h);
    }
    // Address mode 5, mirror once, is replaced by 2, plain mirror; the other numbers are already
    // those of the device.
    auto address_mode = [](std::uint32_t m) { return m == 5 ? 2u : m; };
    if (changed & 0x1C00) sampler(s, kSampU, address_mode((flags >> 10) & 7));
    if (changed & 0xE000) sampler(s, kSampV, address_mode((flags >> 13) & 7));
    if (changed & 0x70000) {
        // Filters 0 to 2 are device values. Larger ones ask for the best filter allowed:
        // anisotropic (3) if the matching global byte is set, otherwise linear (2), decided
        // separately for magnification and minification.
        const std::uint32_t f = (flags >> 16) & 7;
        if (f <= 2) {
            sampler(s, kSampMag, f);
            sampler(s, kSampMin, f);
        } else {
            sampler(s, kSampMag, globals.byte(0x95AF0B) ? 3u : 2u);
            sampler(s, kSampMin, globals.byte(0x95AF0A) ? 3u : 2u);
        }
    }
    if (changed & 0x180000) {
        const std::uint32_t mip = (flags >> 19) & 3;
        sampler(s, kSampMip, mip == 3 ? 1u : mip);
    }
    if ((changed & 0xF0000000u) && (flags & 0x8E) == 0) T(413 + s) = 0;
}

// Writes the single colour instruction of a numbered mode, with `f` as its op and `e` as its
// modifier. The mode is stored and the changed mark raised before the switch, so they also hold
// for a number that has no case.
void Flush::stage_mode_40b800(std::uint32_t s, std::uint32_t mode) {
    if (W(12 + s) == mode) return;
    W(12 + s) = mode;
    W(403) = 1;
    std::uint32_t f = 0, e = 0;
    if (s == 0) globals.w(kFlagSwitchA) = 0;
    if (s == 0 && mode == 4) {
        f = 0x8040000;
        e = 0xC0;
        // Stage 0 in mode 4 has the usual words of that mode, but with switch C at 1 it takes the
        // modifier of mode 5.
        if (globals.w(kFlagSwitchC) == 1) {
            globals.w(kFlagSwitchA) = 1;
            e = 0x100C0;
        }
    } else {
        // Pieces of op words with the stage number worked in. For stage 1, g is 9, H is 0x09000000
        // and d is 12, so F is 0x090C0000 and L is 0x09000C00; mode 7 then gives 0x09200C20.
        const std::uint32_t g = s + 8, H = g << 24, d = s == 0 ? 4u : 12u;
        const std::uint32_t F = (d << 16) | H, L = (d << 8) | H, O = g | L, Tv = (s << 16) + 0x80000u;
        const std::uint32_t U = (d << 16) | (g << 8);
        switch (mode) {
            case 1: f = 0, e = 0xC0; break;
            case 2: f = H | 0x200000u, e = 0xC0; break;
            case 4: f = F, e = 0xC0; break;
            case 5: f = F, e = 0x100C0; break;
            case 6: f = F, e = 0x200C0; break;
            case 7: f = L | 0x200020u, e = 0xC00; break;
            case 8: f = L | 0x200020u, e = 0x8C00; break;
            case 9: f = L | 0x200020u, e = 0x18C00; break;
            case 10: f = L | 0x20E020u, e = 0xC00; break;
            case 11: f = O | 0x200020u, e = 0xC00; break;
            case 12: f = L | 0x140034u, e = 0xC00; break;
            case 13: f = (d << 8) | Tv | g | H | 0x100030u, e = 0xC00; break;
            case 14: f = L | 0x110031u, e = 0xC00; break;
            case 15: f = O | 0x300030u, e = 0xC00; break;
            case 16: f = d | (d << 8) | (d << 16) | H | 0x100030u, e = 0xC00; break;
            // Uses the number of the next stage where Tv has the stage's own: stage 1 gives
            // 0x090A0000. From stage 3 on it falls back to its own number.
            case 17: f = H | (((s < 3 ? s + 1 : s) << 16) + 0x80000u), e = 0xC0; break;
            case 18: f = O | 0x200010u, e = 0xC00; break;
            case 19: f = F | g | 0x2010u, e = 0xC00; break;
            case 20: f = H | 0x30000020u | U, e = 0xC00; break;
            case 21: f = H | 0x20001020u | U, e = 0xC00; break;
            case 24: f = F, e = 0x20C0; break;
            case 25: f = 0x1200000u | (g << 8) | d, e = 0xC00; break;
            case 26: f = 0x1002100u | Tv | d, e = 0xC00; break;
            default:
                // On a later stage an unlisted mode means no colour instruction at all: the count
                // becomes 0 and the old words stay unused. Stage 0 instead keeps one instruction,
                // 0x04200000 with modifier 0xC0.
                if (s != 0) {
                    W(colour_count(s)) = 0;
                    return;
                }
                f = (d << 24) | 0x200000u, e = 0xC0;
                break;
        }
    }
    W(instr(s, 0)) = f;
    W(instr(s, 0) + 1) = e;
    W(colour_count(s)) = 1;
}

// Loads the texture matrix of stage s into four vertex registers from 68 + 4s, so stage 1 starts
// at 72. T(417 + s) keeps the coordinate count and T(421 + s) tells whether the camera matrix in
// slot 11 went into the result. A count of 0 loads the identity.
void Flush::texture_matrix_411230(std::uint32_t count, std::uint32_t s) {
    T(417 + s) = count;
    T(421 + s) = 0;
    std::array<float, 16> result = kIdentity;
    if (count != 0) {
        const std::array<float, 16> m = globals.matrix(kTransformBlock + 64 * (s + 2));
        const std::uint32_t generation = T(413 + s);
        if (generation == 0x10000 || generation == 0x30000) {
            std::array<float, 16> camera = globals.matrix(kTransformBlock + 64 * 11);
            // Clearing the translation leaves the camera's rotation, so these generated
            // coordinates turn with the camera but do not slide as it moves. Generation 0x20000
            // keeps the translation.
            camera[12] = camera[13] = camera[14] = 0.0f;
            result = driving::pc_d3dx_matrix_multiply(camera, m);
            T(421 + s) = 1;
        } else if (generation == 0x20000) {
            result = driving::pc_d3dx_matrix_multiply(globals.matrix(kTransformBlock + 64 * 11), m);
            T(421 + s) = 1;
        } else {
            result = m;
        }
        // After the transpose each register holds one column of the matrix, so a dot product with
        // the row vector gives one output coordinate.
        result = driving::pc_d3dx_matrix_transpose(result);
    }
    device.set_vertex_shader_constant_f(68 + 4 * s, result.data(), 4);
}

// Unbinds what the materials left on the device. Stages with a negative word are skipped, and
// clearing a bound slot raises the changed mark.
void Flush::end_408bb0() {
    for (std::uint32_t s = 0; s < 3; ++s) {
        if (static_cast<std::int32_t>(mat(4 + 4 * s)) < 0) continue;
        device.set_texture(s, 0);
        if (W(18 + 4 * s) != 0) {
            W(18 + 4 * s) = 0;
            W(403) = 1;
        }
    }
    // Texture 3 is rebound while the handle is still held, and the reference is given up after
    // that. Zeroing mat(36) keeps a second call from releasing it again.
    if (static_cast<std::int32_t>(mat(16)) >= 0) device.set_texture(3, mat(36));
    if (mat(36) != 0) {
        device.release(mat(36));
        mat(36) = 0;
    }
    render_state(kRsFog, mat(84));
    device.set_pixel_shader(0);
}

void PcRenderStageOps::mode_40b800(std::uint32_t stage, std::uint32_t mode) { Flush(*context).stage_mode_40b800(stage, mode); }

void PcRenderStageOps::colour_40b710(std::uint32_t s, std::uint32_t op, std::uint32_t modifier) {
    Flush(*context).colour_instruction0(s, op, modifier);
}

// The alpha counterpart of colour_instruction0: mark 27 stops alpha_mode and alpha_default3 from
// taking the stage as already set.
void PcRenderStageOps::alpha_40b7b0(std::uint32_t s, std::uint32_t op, std::uint32_t modifier) {
    Flush f(*context);
    const std::uint32_t i = instr(s, 0);
    if (f.W(i + 2) != op || f.W(i + 3) != modifier || f.W(alpha_count(s)) != 1) {
        f.W(alpha_count(s)) = 1;
        f.W(403) = 1;
        f.W(479 + s) = 27;
        f.W(i + 2) = op;
        f.W(i + 3) = modifier;
    }
}

void PcRenderStageOps::alpha_default3(std::uint32_t s) {
    Flush f(*context);
    if (f.W(479 + s) == 3) return;
    f.W(479 + s) = 3;
    f.W(403) = 1;
    f.W(instr(s, 0) + 2) = s == 0 ? 0x14301010u : 0x1C301010u;
    f.W(instr(s, 0) + 3) = 0xC0;
    f.W(alpha_count(s)) = 1;
}

// Here the stored colour words, not the device, decide whether anything is sent. Stage 4 uses `b`
// alone, in pixel constant 7; other stages send both colours to 2s and 2s + 1, so stage 2 fills
// constants 4 and 5.
void PcRenderStageOps::constants_40b4b0(std::uint32_t a, std::uint32_t s, std::uint32_t b) {
    Flush f(*context);
    if (s == 4) {
        if (f.W(262) == b) return;
        f.W(262) = b;
        f.W(403) = 1;
        const auto c = f.argb(b);
        f.device.set_pixel_shader_constant_f(7, c.data(), 1);
        return;
    }
    const std::uint32_t i = instr(s, 0);
    if (f.W(i + 4) == a && f.W(i + 5) == b) return;
    f.W(i + 4) = a;
    f.W(i + 5) = b;
    f.W(403) = 1;
    const auto ca = f.argb(a), cb = f.argb(b);
    f.device.set_pixel_shader_constant_f(2 * s, ca.data(), 1);
    f.device.set_pixel_shader_constant_f(2 * s + 1, cb.data(), 1);
}

// Records the slot bound to a stage, with 0 for none; end_408bb0 clears the same word.
void PcRenderStageOps::bound(std::uint32_t s, std::uint32_t slot) {
    Flush f(*context);
    if (f.W(18 + 4 * s) == slot) return;
    f.W(18 + 4 * s) = slot;
    f.W(403) = 1;
}

// The generation is stored first because the Flush method chooses its camera product from it. Slot
// s + 2 must already hold the matrix.
void PcRenderStageOps::texture_matrix_411230(std::uint32_t count, std::uint32_t s, std::uint32_t generation) {
    Flush f(*context);
    f.T(413 + s) = generation;
    f.texture_matrix_411230(count, s);
}

void PcRenderStageOps::sampler(std::uint32_t s, std::uint32_t state, std::uint32_t value) {
    Flush(*context).sampler(s, state, value);
}

void render_state_init_40f6b0(PcFlushContext& context) {
    Flush f(context);
    PcRenderGlobals& g = f.globals;
    for (std::uint32_t a = 0x89EDB8; a <= 0x89EDC4; a += 4) g.w(a) = 0;
    for (std::uint32_t a = 0x89EDD4; a <= 0x89EDE0; a += 4) g.w(a) = 0;
    g.w(0x89EDE8) = 0;
    auto four = [](std::uint32_t at) {
        return std::array<float, 4>{as_float(pc_shader_data_u32(at)), as_float(pc_shader_data_u32(at + 4)),
                                    as_float(pc_shader_data_u32(at + 8)), as_float(pc_shader_data_u32(at + 12))};
    };
    f.vertex_constant(0, four(0x625668));
    f.vertex_constant(1, four(0x625658));
    // Slot 11 also starts as the identity, so the camera has to be stored before texture matrices
    // that depend on it are built.
    for (std::uint32_t slot = 0; slot <= 12; ++slot) f.set_matrix_410f90(slot, kIdentity);
    for (std::uint32_t a = 0x95DC5C; a < 0x95DC7C; a += 4) g.w(a) = 0;
    // Three groups of four words, for stages 0 to 3: generation from 413, coordinate count from
    // 417 and camera mark from 421.
    for (std::uint32_t n = 413; n <= 424; ++n) f.T(n) = 0;
    g.w(kFlagSwitchA) = 0;
    g.w(kFlagSwitchB) = 0;
    g.w(kFlagSwitchC) = 0;
    f.vertex_constant(16, four(0x6222CC));
}

void render_pixel_state_init_40ac60(PcFlushContext& context) {
    Flush f(context);
    // A failed creation returns 0 and leaves the word as it was, so an earlier handle there is not
    // overwritten.
    auto create = [&](std::uint32_t n, std::uint32_t tokens_at) {
        const std::vector<std::uint32_t> tokens = pc_shader_tokens(tokens_at);
        const std::uint32_t handle = f.device.create_pixel_shader(tokens.data());
        if (handle != 0) f.W(n) = handle;
    };
    create(1, 0x623CF0);
    create(2, 0x623D40);
    create(3, 0x623DA8);
    create(4, 0x623BB0);
    create(5, 0x623C88);
    // The token addresses of six further shaders come from a table, and their handles fill words 6
    // to 11.
    for (std::uint32_t k = 0; k < 6; ++k) create(6 + k, pc_shader_data_u32(0x73DBE4 + 4 * k));
    for (std::uint32_t n = 17; n <= 27; ++n) f.W(n) = 0;
    for (std::uint32_t n = 29; n <= 31; ++n) f.W(n) = 0;
    f.W(28) = 1;
    f.W(32) = 2;
    for (std::uint32_t s = 0; s < 5; ++s) {
        f.W(colour_count(s)) = 0;
        f.W(alpha_count(s)) = 0;
        for (std::uint32_t n = 0; n < 9; ++n) {
            for (std::uint32_t k = 0; k < 6; ++k) f.W(instr(s, n) + k) = 0;
            f.W(instr(s, n) + 6) = 15;
            f.W(instr(s, n) + 7) = 15;
        }
    }
    f.device.set_pixel_shader(0);
    f.W(477) = 0xFFFFFFFFu;
    // Cleared before the comparisons below, so after this routine the mark is 1 only if one of the
    // words they check really changed.
    f.W(403) = 0;
    f.W(411) = 0;
    for (std::uint32_t s = 0; s < 4; ++s) {
        f.W(12 + s) = 1;
        f.W(479 + s) = 1;
    }
    f.W(460) = 0;
    for (std::uint32_t n = 424; n <= 441; ++n) f.W(n) = 0;
    f.W(473) = 0;
    f.W(474) = 0;
    f.W(475) = 0x210000;
    f.W(476) = 0xFFFFFFFFu;
    if (f.W(461) != 0 || f.W(462) != 0) f.W(403) = 1;
    f.W(461) = 0;
    f.W(462) = 0;
    auto put = [&](std::uint32_t n, std::uint32_t v) {
        if (f.W(n) != v) {
            f.W(n) = v;
            f.W(403) = 1;
        }
    };
    put(478, 511);
    put(422, 0x130C0305);
    put(423, 0x1C80);
    for (std::uint32_t n = 404; n <= 409; ++n) f.W(n) = 0;
}

// Forces the known starting state by passing every bit as changed, so that later calls can work
// from differences. The defaults must be written before pass 0 is applied from them.
void render_reset_states_408880(PcFlushContext& context, std::uint32_t pass_mode) {
    Flush f(context);
    render_pass_defaults_404540(f.globals, pass_mode);
    f.pass_404600(0);
    // The fog state is saved before material_states_408f90 runs, since with zero flags that call
    // writes mat(84) back to the device. mat(56) is zeroed first so that no earlier effect is
    // undone, and zero flags mean that the empty material is not read.
    f.mat(84) = f.device.get_render_state(kRsFog);
    f.mat(56) = 0;
    f.material_states_408f90(0xFFFFFFFFu, 0, nullptr, Bytes(), 0);
    for (std::uint32_t s = 0; s < 3; ++s) {
        // 0x22400 decodes to address mode 1 (wrap) for U and V, filter 2 (linear), mip filter 0
        // and colour mode index 0. The low ten bits are clear, so the special modes are all reset.
        // The word is also stored as the stage's current flags.
        f.mat(64 + 4 * s) = 0x22400;
        f.texture_stage_409430(0xFFFFFFFFu, s, 0x22400, Bytes());
    }
}

}  // namespace velora::platform
