// Material selection: the render states, texture stages, colour-material
// constants and pixel program of one PMT material, the census that applies
// every material of a bank once, and the normalisation cube texture.
#include "bridge/d3dx_math.h"
#include "bridge/matrix_arith.h"
#include "bridge/perf_zone.h"
#include "bridge/x87.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_queue.h"
#include "render/render_local.h"

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace velora::platform {
namespace {

using render_local::alpha_count;
using render_local::as_float;
using render_local::colour_count;
using render_local::instr;

using driving::Bytes;
using driving::X87;
namespace rec = pmt_records;

constexpr std::uint32_t kPixelShaderWord = 0x95AEE8;
constexpr std::uint32_t kStageFourSwitch = 0x95AEF4;
using render_local::kAmbientSum;
using render_local::kSlotEnable;
using render_local::kSlotLight;
using render_local::kShaderSwitch;
using render_local::kNone;

using namespace render_local::rs;
enum : std::uint32_t { kSampAddressU = 1, kSampLodBias = 8 };

// Words of the combiner block's compiled program.
enum : std::uint32_t {
    // Six arrays of nine words, one word per slot. The key covers words 413 to 478 and so takes in
    // all six along with the slot and texture words; the dirty word at 403 lies outside it.
    kAlphaOp = 413, kConstA = 424, kConstB = 433, kAlphaMod = 442, kColourOp = 451, kColourMod = 463,
    kSlotWord = 472, kTextureWord = 473, kKeyFirst = 413, kKeyWords = 66, kDirty = 403,
};
constexpr std::uint32_t kSlots = 9;

using render_local::system_of;

using render_local::truncate32;

// Handle of texture `index` of a bank whose texture area has begun; the
// handle array's offset is the word at the texture-table offset.
std::uint32_t texture_handle(PcPmtResources& r, std::uint32_t index) {
    const Bytes system = system_of(r);
    const std::uint64_t array = system.u32(r.texture_table);
    return system.u32(static_cast<std::size_t>(array + 4ull * index));
}

std::uint32_t data_word(std::uint64_t address) {
    // Throwing here, instead of wrapping to a low address, also ends a table scan that finds no
    // terminator.
    if (address > 0xFFFFFFFFull) throw std::out_of_range("PC renderer data address beyond 32 bits");
    return pc_shader_data_u32(static_cast<std::uint32_t>(address));
}

}  // namespace

// The list is a zero-terminated array of row addresses, and each row begins with its key. Columns
// are counted in words from that key, so column 0 returns the key itself. The first matching row
// wins, and value is left untouched when there is none.
bool pc_colour_list_alt_408c80(std::uint32_t list, std::uint32_t key, std::uint32_t column, std::uint32_t& value) {
    for (std::uint64_t at = list;; at += 4) {
        const std::uint32_t p = data_word(at);
        if (p == 0) return false;
        if (pc_shader_data_u32(p) == key) {
            value = data_word(std::uint64_t{p} + 4ull * column);
            return true;
        }
    }
}

// Fits the lookup to a callback signature with a user pointer, which it ignores.
bool pc_colour_list_lookup(void*, std::uint32_t list, std::uint32_t key, std::uint32_t column, std::uint32_t& value) {
    return pc_colour_list_alt_408c80(list, key, column, value);
}

// Table records are 12 bytes: a key, a second key and a list address. The first match is copied
// and ends the search; without a match nothing is appended.
void Flush::append_matching(std::vector<std::uint32_t>& out, std::uint32_t table, std::uint32_t count,
                            std::uint32_t key, std::optional<std::uint32_t> second) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = std::uint64_t{table} + 12ull * i;
        if (data_word(record) != key) continue;
        if (second && data_word(record + 4) != *second) continue;
        const std::uint32_t list = data_word(record + 8);
        // Copying starts one word into the list and stops before 0x0000FFFF. That is the shader
        // end token and must not land in the middle of the program.
        for (std::uint64_t at = std::uint64_t{list} + 4;; at += 4) {
            const std::uint32_t word = data_word(at);
            if (word == 0x0000FFFF) return;
            out.push_back(word);
        }
    }
}

// Makes the next material_408c80 call compare against reset values instead of what the last
// material left. Stage 3 is not among the three layers a material sets, so its texture and
// addressing are read back from the device, as is the fog state. Raising the dirty word forces a
// new program choice when no effect is active.
void Flush::invalidate_materials() {
    for (std::uint32_t s = 0; s < 4; ++s) mat(64 + 4 * s) |= 0x3E00000u;
    for (std::uint32_t s = 0; s < 4; ++s) mat(4 + 4 * s) = 0xFFFFFFFEu;
    mat(36) = device.get_texture(3);
    mat(52) = device.get_sampler_state(3, kSampAddressU);
    mat(84) = device.get_render_state(kRsFog);
    mat(60) = kNone;
    mat(88) = kNone;
    mat(0) = 0;
    mat(20) = 0;
    W(kDirty) = 1;
}

// Flattens the instruction lists of four or five stages into at most nine slots, the form that
// select_program uses as its key.
void Flush::compile_program() {
    const bool stage_four = (globals.w(kStageFourSwitch) & 0xFF) == 0;
    std::uint32_t j = 0;
    for (std::uint32_t s = 0; s < (stage_four ? 5u : 4u) && j < kSlots; ++s) {
        const std::uint32_t c = W(colour_count(s)), a = W(alpha_count(s));
        // A stage takes as many slots as its longer list. With two colour and one alpha
        // instruction it uses two, and the second gets the filler alpha words. Both constants come
        // from the stage's first instruction for each of its slots.
        const std::uint32_t n = std::max(c, a);
        for (std::uint32_t k = 0; k < n && j < kSlots; ++k, ++j) {
            W(kColourOp + j) = k < c ? W(instr(s, k)) : 0x0C200000u;
            W(kColourMod + j) = k < c ? W(instr(s, k) + 1) : 0xC0u;
            W(kAlphaOp + j) = k < a ? W(instr(s, k) + 2) : 0x1C301010u;
            W(kAlphaMod + j) = k < a ? W(instr(s, k) + 3) : 0xC0u;
            W(kConstA + j) = W(instr(s, 0) + 4);
            W(kConstB + j) = W(instr(s, 0) + 5);
        }
    }
    const std::uint32_t used = j;
    // Unused slots are zeroed so that leftovers from a longer program cannot make equal programs
    // look different in the key.
    for (; j < kSlots; ++j)
        for (std::uint32_t word : {kColourOp, kColourMod, kAlphaOp, kAlphaMod, kConstA, kConstB}) W(word + j) = 0;
    // The low four bits hold the slot count, at most 9, which select_program masks out again.
    W(kSlotWord) = used | 0x11100u;
    // Four fields of five bits, one per texture stage. With textures on the first three stages and
    // none on the fourth, the word is 1 + 32 + 1024 = 0x421.
    W(kTextureWord) = W(18) | W(22) << 5 | W(26) << 10 | W(30) << 15;
}

// Finds or creates the pixel shader for the compiled words in two steps: key to checksum through a
// small cache, then checksum to handle through the program list. It expects compile_program to
// have just filled the key words.
void Flush::select_program() {
    PcRenderGlobals::ProgramCacheEntry key_entry;
    for (std::uint32_t i = 0; i < kKeyWords; ++i) {
        const std::uint32_t w = W(kKeyFirst + i);
        std::memcpy(key_entry.key.data() + 4 * i, &w, 4);
    }
    std::uint32_t checksum = 0;
    bool cached = false;
    for (const PcRenderGlobals::ProgramCacheEntry& e : globals.program_cache) {
        // The whole 264-byte key is compared, so a hit here saves computing the checksum.
        if (e.valid && e.key == key_entry.key) {
            checksum = e.checksum;
            cached = true;
            break;
        }
    }
    if (!cached) {
        checksum = pc_adler32_43a6f0(key_entry.key.data(), key_entry.key.size());
        // Entries are replaced in turn: after index 7 the next one written is 0.
        PcRenderGlobals::ProgramCacheEntry& slot = globals.program_cache[globals.program_cache_next % 8];
        slot.key = key_entry.key;
        slot.checksum = checksum;
        slot.valid = 1;
        globals.program_cache_next = (globals.program_cache_next + 1) % 8;
    }
    std::uint32_t handle = 0;
    bool known = false;
    // A program whose key has been pushed out of the eight-entry cache can still be found here,
    // which avoids creating it twice.
    for (const PcRenderGlobals::PixelProgram& p : globals.pixel_programs) {
        if (p.checksum == checksum) {
            handle = p.pixel_shader;
            known = true;
            break;
        }
    }
    if (!known) {
        const bool ps14 = globals.byte(kShaderSwitch) != 0;
        std::vector<std::uint32_t> tokens;
        tokens.reserve(128);
        if (ps14) {
            // Version token of pixel shader 1.4; the other branch writes that of 1.1, followed by
            // the opcode of a constant definition whose operands come from the table.
            tokens.push_back(0xFFFF0104u);
        } else {
            tokens.push_back(0xFFFF0101u);
            tokens.push_back(0x00000051u);
            for (std::uint64_t at = 0x61E9CC;; at += 4) {
                const std::uint32_t word = data_word(at);
                if (word == 0x0000FFFF) break;
                tokens.push_back(word);
            }
        }
        append_matching(tokens, ps14 ? 0x61F5D0 : 0x61F560, 9, W(kTextureWord));
        const std::uint32_t slots = W(kSlotWord) & 0xF;
        for (std::uint32_t j = 0; j < slots && j < kSlots; ++j) {
            // A slot whose colour modifier has 5 in its high nibble adds no code, and its alpha
            // half is skipped with it.
            if ((W(kColourMod + j) & 0xF0) == 0x50) continue;
            append_matching(tokens, ps14 ? 0x61F440 : 0x61F320, 24, W(kColourOp + j), W(kColourMod + j));
            append_matching(tokens, ps14 ? 0x61F2B0 : 0x61F240, 9, W(kAlphaOp + j), W(kAlphaMod + j));
        }
        // Unlike the earlier lists, this closing one is copied including its 0x0000FFFF, since the
        // token stream must end with it.
        for (std::uint64_t at = ps14 ? 0x61F21C : 0x61EDC8;; at += 4) {
            const std::uint32_t word = data_word(at);
            tokens.push_back(word);
            if (word == 0x0000FFFF) break;
        }
        handle = device.create_pixel_shader(tokens.data());
        globals.pixel_programs.push_back({checksum, handle});
    }
    globals.w(kPixelShaderWord) = handle;
    device.set_pixel_shader(handle);
}

// Brings the device from the previous material to this one by sending mostly differences; the mat
// words hold what was last applied. State flags, texture layers and colour constants come first
// and the pixel program last, because the earlier steps may raise the dirty word that decides
// whether a program must be built.
void Flush::material_408c80(const rec::DrawEntry& entry, PcPmtResources& resources, std::uint32_t offset) {
    static PcPerfZone zone("408C80 material");
    PcPerfScope timed(zone);
    const Bytes system = system_of(resources);
    const Bytes material = system.sub(offset, rec::material::kSize);
    if (resources.texture_table == 0)
        throw std::runtime_error("408C80 bank without texture table (uninitialised on the PC)");

    const std::uint32_t flags = material.u32(rec::material::kStateFlags);
    if (mat(56) != flags) {
        // The exclusive or marks the bits that changed: from 0110 to 0011 it is 0101. The stored
        // flags are replaced only after the call, which still needs the old ones.
        material_states_408f90(mat(56) ^ flags, flags, &resources, material, entry.mirrored & 1u);
        mat(56) = flags;
    }

    for (std::uint32_t s = 0; s < 3; ++s) {
        const Bytes layer = material.sub(rec::material::kLayers[s], rec::material::kLayerSize);
        const std::uint32_t layer_flags = layer.u32(0);
        const std::int32_t number = layer.i32(rec::material::kLayerTexture);
        if (number == -1) {
            // The stage is already empty, so neither the device nor the layer flags are touched.
            if (mat(4 + 4 * s) == kNone) continue;
            mat(4 + 4 * s) = kNone;
            device.set_texture(s, 0);
            // This word is 1 with a texture and 0 without and feeds the texture word of the
            // program key, so only a real change marks the program dirty.
            if (W(18 + 4 * s) != 0) {
                W(18 + 4 * s) = 0;
                W(kDirty) = 1;
            }
            stage_mode_40b800(s, 3);
            PcRenderStageOps{&context}.alpha_default3(s);
            T(417 + s) = 0;
            T(421 + s) = 0;
            vertex_identity(68 + 4 * s);
            // Records a default flag word for the emptied stage, so the next textured layer is
            // compared with that and not with the flags of the texture just removed.
            mat(64 + 4 * s) = (mat(64 + 4 * s) & 0xFFFFFC00u) | 0x3E00000u;
            continue;
        }
        std::uint32_t handle = texture_handle(resources, static_cast<std::uint32_t>(number));
        // An id joins the bank in the high half with the texture number, so equal numbers from
        // different banks stay distinct.
        std::uint32_t id = entry.bank_high | static_cast<std::uint32_t>(number);
        if (entry.colour_list != 0 && context.colour_list != nullptr) {
            std::uint32_t answer = 0;
            // A replacement colour answers with another id: 0x00050012 means bank 5, texture 18.
            // When the lookup fails or answers none, the material's own texture stays.
            if (context.colour_list(context.colour_list_user, entry.colour_list, id,
                                    static_cast<std::uint32_t>(entry.colour_index), answer) &&
                answer != kNone) {
                if (context.bank_resources == nullptr) throw std::bad_function_call();
                PcPmtResources* other = context.bank_resources(context.bank_resources_user, answer >> 16);
                if (other == nullptr) throw std::runtime_error("408C80 colour texture bank not loaded");
                const Bytes other_system = system_of(*other);
                const std::uint32_t index = answer & 0xFFFF;
                // A bank still loading has no texture area yet: no handle.
                handle = other->texture_table != 0 && index < other_system.u32(rec::kSystemTextureCount)
                             ? texture_handle(*other, index)
                             : 0;
                id = answer;
            }
        }
        // Binding is decided by id, not by handle.
        if (id != mat(4 + 4 * s)) {
            if (W(18 + 4 * s) != 1) {
                W(18 + 4 * s) = 1;
                W(kDirty) = 1;
            }
            mat(4 + 4 * s) = id;
            device.set_texture(s, handle);
        }
        // Set apart from the texture check, because two layers may share a texture and still
        // differ in bias.
        sampler(s, kSampLodBias, layer.u32(8));
        if (mat(64 + 4 * s) != layer_flags) {
            const std::uint32_t old = mat(64 + 4 * s);
            mat(64 + 4 * s) = layer_flags;
            texture_stage_409430(old ^ layer_flags, s, layer_flags, layer);
        }
    }

    const std::uint32_t index = material.u32(rec::material::kColourMaterial);
    const std::uint32_t key = globals.object_key(entry.bank, entry.object);
    // The index counts within one object's table, so the same index in another object is a
    // different colour material; hence both values are compared.
    if (mat(60) != index || mat(0) != key) {
        const std::uint32_t table = system.u32(std::size_t{entry.object} + rec::object::kColourMaterials);
        // A record is 72 bytes, or 18 floats, and F(17) below is the last of them.
        const Bytes cm = system.sub(static_cast<std::size_t>(std::uint64_t{table} + 72ull * index),
                                    rec::kColourMaterialSize);
        auto F = [&](std::uint32_t i) { return cm.f32(4 * i); };
        vertex_constant(18, {F(0), F(1), F(2), F(3)});
        vertex_constant(19, {F(4), F(5), F(6), F(7)});
        vertex_constant(20, {F(12), F(13), F(14), F(15)});
        // Counts down from slot 4 to 0, so light_product ends up holding the lowest enabled slot,
        // normally the directional light. The pixel constant below relies on that order.
        for (std::uint32_t i = 5; i-- > 0;) {
            if (globals.w(kSlotEnable + 4 * i) == 0) continue;
            const std::uint32_t specular = kSlotLight + 104 * i + 20;
            globals.light_product = {(X87(globals.f(specular)) * X87(F(8))).stored(),
                                     (X87(globals.f(specular + 4)) * X87(F(9))).stored(),
                                     (X87(globals.f(specular + 8)) * X87(F(10))).stored(), F(16)};
            vertex_constant(32 + i, globals.light_product);
        }
        // Tests the index word left from before this material, so it has to run before mat(60) is
        // overwritten below.
        if (mat(60) == 0xFFFFFFFEu) {
            const std::uint32_t diffuse = kSlotLight + 4;
            const std::array<float, 4> c0 = {(X87(globals.f(diffuse)) * X87(F(0))).stored(),
                                             (X87(globals.f(diffuse + 4)) * X87(F(1))).stored(),
                                             (X87(globals.f(diffuse + 8)) * X87(F(2))).stored(), F(3)};
            std::array<float, 4> c1{};
            for (std::uint32_t i = 0; i < 3; ++i)
                c1[i] = (X87(globals.f(kAmbientSum + 4 * i)) * X87(F(4 + i)) + X87(F(12 + i))).stored();
            device.set_pixel_shader_constant_f(0, c0.data(), 1);
            device.set_pixel_shader_constant_f(1, c1.data(), 1);
            device.set_pixel_shader_constant_f(2, globals.light_product.data(), 1);
        }
        // With F(17) = 1 and a factor of 1.0 the result is 127.5, cut to 127, and the word becomes
        // 0x7F000000. Zero is raised to 1 and large values stop at 255.
        const X87 n = ((X87(F(17)) + X87(1.0f)) * X87(0.25f)) * X87(as_float(W(409))) * X87(255.0f);
        const std::uint32_t t = truncate32(n.value);
        const std::uint32_t alpha = t == 0 ? 1u : (t < 255 ? t : 255u);
        const std::uint32_t word = alpha << 24;
        if (W(262) != word) {
            W(262) = word;
            W(kDirty) = 1;
            const std::array<float, 4> c7 = argb(word);
            device.set_pixel_shader_constant_f(7, c7.data(), 1);
        }
        mat(60) = index;
        mat(0) = key;
    }

    // Bit 8 of the first layer's flags goes into the low byte of the switch; the upper 24 bits are
    // kept. Since compile_program takes five stages when that byte is 0 and four otherwise, a
    // change needs a new program.
    const Bytes layer0 = material.sub(rec::material::kLayers[0], rec::material::kLayerSize);
    const std::uint32_t bit8 = (layer0.u32(0) >> 8) & 1u;
    std::uint32_t& switch_word = globals.w(kStageFourSwitch);
    if ((switch_word & 0xFF) != bit8) {
        switch_word = (switch_word & 0xFFFFFF00u) | bit8;
        W(kDirty) = 1;
    }

    // Zero means the program is built from the material. Any other value is the number of the word
    // that holds a ready shader handle.
    const std::uint32_t effect = W(411);
    if (effect == 0) {
        if (W(kDirty) != 0) {
            compile_program();
            select_program();
            light_colours_410d00(true);
            W(410) = W(411);
            W(kDirty) = 0;
        }
        // Runs even when the program is unchanged, because the colour write mask depends on the
        // switch.
        if (W(404) != 0) {
            render_state(kRsColourWrite, (switch_word & 0xFF) != 0 ? W(405) : W(406));
            render_state(kRsAlphaRef, 0x80);
        }
    } else if (W(410) != effect) {
        // Reached only when the effect changes, so consecutive materials under one effect keep its
        // shader bound. Effects use the plain light colours, built programs the scaled ones.
        device.set_pixel_shader(W(effect));
        light_colours_410d00(false);
        // Read before W(410) is replaced. The mask and alpha reference are set only when coming
        // from a built program or from effect 12.
        const std::uint32_t previous = W(410);
        if ((previous == 12 || previous == 0) && W(404) != 0) {
            render_state(kRsColourWrite, W(405));
            render_state(kRsAlphaRef, W(407));
        }
        W(410) = effect;
        // The effect has displaced the built program, so the next material without an effect must
        // select one again.
        W(kDirty) = 1;
    }
}

// Runs each material through the normal path without drawing. When no effect is active, the pixel
// programs they need are then already created.
void render_material_census(PcFlushContext& context, std::uint32_t bank) {
    if (context.bank_resources == nullptr) throw std::bad_function_call();
    PcPmtResources* resources = context.bank_resources(context.bank_resources_user, bank);
    if (resources == nullptr) throw std::runtime_error("census bank not loaded");
    Flush f(context);
    f.invalidate_materials();
    f.pass_404600(0);
    const Bytes system = system_of(*resources);
    for (std::uint32_t i = 0; i < resources->object_count; ++i) {
        const std::uint64_t object = rec::kSystemHeader + std::uint64_t{rec::object::kSize} * i;
        const Bytes record = system.sub(static_cast<std::size_t>(object), rec::object::kSize);
        const Bytes info = system.sub(record.u32(rec::object::kInfo), rec::info::kColourMaterialCount + 4);
        const std::int32_t count = info.i32(rec::info::kMaterialCount);
        const std::uint64_t materials = record.u32(rec::object::kMaterials);
        // The zeroed entry means no replacement colours and no mirroring.
        rec::DrawEntry entry{};
        entry.bank = bank;
        // This is the object's byte offset in the system area, not its index; material_408c80 adds
        // field offsets to it.
        entry.object = static_cast<std::uint32_t>(object);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::uint64_t at = materials + std::uint64_t{rec::material::kSize} * static_cast<std::uint32_t>(k);
            // Past the bank's bytes nothing is left to apply.
            if (at > system.size) break;
            // A material that throws is skipped, so one bad record does not stop the rest of the
            // census.
            try {
                f.material_408c80(entry, *resources, static_cast<std::uint32_t>(at));
            } catch (const std::exception&) {
            }
        }
    }
    f.end_408bb0();
}

// Fills each cube texel with the unit vector pointing at it, packed as a colour, so that a lookup
// normalises a direction. A failed creation returns a failure code and leaves handle unchanged.
// The handle is set before the faces are filled, so it is already valid if a lock failure throws.
std::uint32_t render_normal_cube_420b80(PcFlushContext& context, std::uint32_t size, std::uint32_t& handle) {
    PcD3D9Device& device = *context.device;
    const std::uint32_t cube = device.create_cube_texture(size, 1, 0, 22, 1);
    if (cube == 0) return 0x80004005u;
    handle = cube;
    auto coordinate = [&](std::uint32_t k) {
        // One texel per face divides 0 by 0, as the game does.
        const X87 q = size > 1 ? X87(k) / X87(size - 1) : X87(std::numeric_limits<double>::quiet_NaN());
        // Maps 0..size-1 onto -1..1 inclusive. Size 4 gives -1, -1/3, 1/3 and 1, so the outer
        // texels lie exactly on the cube's edges.
        return ((X87(2.0f) * q) - X87(1.0f)).stored();
    };
    auto channel = [](float component) {
        // Packs -1..1 into a byte: -1 becomes 0, 0 becomes 127 and 1 becomes 255.
        return truncate32(((X87(component) + X87(1.0f)) * X87(127.5f)).value);
    };
    std::vector<std::uint32_t> texels(std::size_t{size} * size);
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t r = 0; r < size; ++r) {
            for (std::uint32_t c = 0; c < size; ++c) {
                const float u = coordinate(c), v = coordinate(r);
                const float nu = driving::math_detail::flip_sign(u), nv = driving::math_detail::flip_sign(v);
                driving::PcVec3 d;
                // Faces follow the Direct3D order +X, -X, +Y, -Y, +Z, -Z. The middle texel of face
                // 0 at size 3 is (1, 0, 0) and is stored as 0xFFFF7F7F.
                switch (face) {
                    case 0: d = {1.0f, nv, nu}; break;
                    case 1: d = {-1.0f, nv, u}; break;
                    case 2: d = {u, 1.0f, v}; break;
                    case 3: d = {u, -1.0f, nv}; break;
                    case 4: d = {u, nv, 1.0f}; break;
                    default: d = {nu, nv, -1.0f}; break;
                }
                d = driving::pc_d3dx_vec3_normalize(d);
                texels[std::size_t{r} * size + c] = 0xFF000000u | channel(d[0]) << 16 | channel(d[1]) << 8 | channel(d[2]);
            }
        }
        const std::uint32_t surface = device.get_cube_map_surface(cube, face, 0);
        std::uint32_t pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device.lock_rect(surface, pitch));
        // A pitch shorter than a row counts as failure too. The surface is unlocked only if the
        // lock succeeded and released before the throw.
        if (bits == nullptr || pitch < 4ull * size) {
            if (bits != nullptr) device.unlock_rect(surface);
            if (surface != 0) device.release(surface);
            throw std::runtime_error("420B80: cube map surface lock failed");
        }
        // Copied row by row, since the pitch may be larger than the row's 4 * size bytes.
        for (std::uint32_t r = 0; r < size; ++r)
            std::memcpy(bits + std::size_t{r} * pitch, texels.data() + std::size_t{r} * size, 4ull * size);
        device.unlock_rect(surface);
        device.release(surface);
    }
    return 0;
}

}  // namespace velora::platform
