/*
 * Turns the vertex format and material words of a model part into a vertex declaration and a
 * vertex shader, using tables and tokens read from the executable's image. The ranges must be
 * bound first, since every such read goes through pc_shader_data_u32. The two set-up functions
 * choose by group or kind between a stored shader, a table shader with a declaration built from
 * the format, and a shader linked from fragments picked by a material key. Each path ends in the
 * shader cache and leaves its handles, kind and key in a 24-byte binding record.
 */
#include "render/embedded_shader_data.h"

#include "install/exe_image.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace velora::platform {

// Guest address, byte count and pointer of each range, the pointer being null until the image is
// bound. An address outside these ranges is refused even if the image holds it, so a new table
// needs an entry here.
std::array<EmbeddedRenderRange, 14> EmbeddedRenderRanges::table = {{
    {0x61E700, 30016, nullptr}, {0x628000, 512, nullptr}, {0x5A91B0, 16, nullptr},   {0x619A30, 16, nullptr},
    {0x73F000, 272, nullptr},   {0x740C98, 8, nullptr},   {0x74209C, 64, nullptr},   {0x64CFA0, 504, nullptr},
    {0x5B30D0, 2352, nullptr},  {0x73DBE4, 24, nullptr},  {0x6837C0, 448, nullptr},  {0x5C4050, 1448, nullptr},
    {0x683A30, 24, nullptr},    {0x5C4684, 180, nullptr},
}};

void bind_embedded_render_ranges() {
    for (EmbeddedRenderRange& r : EmbeddedRenderRanges::table) r.bytes = exe_image_bytes(r.address, r.size);
}

namespace {

// Every range lies inside a full-size image, so this cannot fail there.
const ExeBind bind_ranges(&bind_embedded_render_ranges);

// The ranges are the image's own bytes: unbound again when it goes.
void forget_embedded_render_ranges() {
    for (EmbeddedRenderRange& r : EmbeddedRenderRanges::table) r.bytes = nullptr;
}
// Exists for its constructor: the one static instance registers the unbinding hook during static
// initialisation.
struct DropRegistration {
    DropRegistration() { exe_image_on_drop(forget_embedded_render_ranges); }
} const drop_registration;

using driving::Bytes;

constexpr std::uint32_t kEndToken = 0x0000FFFF;

// The values are Direct3D 9's D3DDECLTYPE codes and go into the elements unchanged. The blend
// weight code also relies on FLOAT1 to FLOAT4 being 0 to 3.
enum : std::uint8_t {
    kFloat1 = 0, kFloat2 = 1, kFloat3 = 2, kFloat4 = 3, kColor = 4, kUbyte4 = 5,
};
// D3DDECLUSAGE codes; the gap from 6 to 8 is tangent, binormal and tessellation factor, which no
// FVF produces.
enum : std::uint8_t {
    kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kPsize = 4, kTexcoord = 5, kPositionT = 9,
    kColorUsage = 10,
};

std::uint16_t type_size(std::uint8_t type) {
    switch (type) {
        case kFloat1: return 4;
        case kFloat2: return 8;
        case kFloat3: return 12;
        case kFloat4: return 16;
        case kColor:
        case kUbyte4: return 4;
        default: return 0;
    }
}

// Appends elements at running offsets; 64 elements plus the end marker at
// most.
struct Builder {
    PcDeclaration& out;
    std::size_t count = 0;
    // Byte offset inside one stream. A second stream needs a new Builder that starts at 0 while
    // count carries on.
    std::uint16_t offset = 0;
    const char* what;

    void add(std::uint16_t stream, std::uint8_t type, std::uint8_t usage, std::uint8_t index) {
        if (count >= 64) throw std::length_error(what);
        out[count++] = PcVertexElement{stream, offset, type, 0, usage, index};
        offset = static_cast<std::uint16_t>(offset + type_size(type));
    }
    void end() { out[count] = kPcDeclEnd; }
};

// Emits the elements in FVF order, so the offsets match the packed vertex. For 0x112 (position,
// normal, one texture set) that is FLOAT3 at 0, FLOAT3 at 12 and FLOAT2 at 24, then the end
// marker. A refused format returns false before the declaration is touched.
bool declarator(std::uint32_t fvf, PcDeclaration& declaration, std::size_t* end_index) {
    // Bit 0x4000 belongs to the XYZW position, so that format is refused here along with the
    // reserved bits.
    if (fvf & 0x6001u) return false;
    const std::uint32_t p = fvf & 0xE;
    int weights = 0;
    if (p >= 6) {
        // The result doubles as the type code: XYZB1 (6) gives 0, which is FLOAT1, and XYZB4 (12)
        // gives 3, which is FLOAT4. If the last beta holds indices, one weight fewer remains, so 6
        // becomes -1 and only indices are emitted. XYZB5 without indices would need five floats,
        // which no type offers.
        weights = static_cast<int>((p - 6) / 2);
        if (fvf & 0x9000u) weights -= 1;
        if (weights == 4) return false;
    }
    const std::uint32_t sets = (fvf >> 8) & 0xF;
    if (sets > 8) return false;
    declaration.fill(PcVertexElement{});
    Builder b{declaration, 0, 0, "FVF declaration"};
    if (p == 4)
        b.add(0, kFloat4, kPositionT, 0);
    else if (p != 0)
        b.add(0, kFloat3, kPosition, 0);
    if (p >= 6) {
        if (weights >= 0) b.add(0, static_cast<std::uint8_t>(weights), kBlendWeight, 0);
        if (fvf & 0x9000u) b.add(0, (fvf & 0x1000u) ? kUbyte4 : kColor, kBlendIndices, 0);
    }
    if (fvf & 0x10) b.add(0, kFloat3, kNormal, 0);
    if (fvf & 0x20) b.add(0, kFloat1, kPsize, 0);
    if (fvf & 0x40) b.add(0, kColor, kColorUsage, 0);
    if (fvf & 0x80) b.add(0, kColor, kColorUsage, 1);
    // Each texture set has two bits from bit 16 up, and FVF gives code 0 to two floats, hence the
    // order 2, 3, 4, 1.
    static constexpr std::uint8_t kSetTypes[4] = {kFloat2, kFloat3, kFloat4, kFloat1};
    for (std::uint32_t i = 0; i < sets; ++i)
        b.add(0, kSetTypes[(fvf >> (16 + 2 * i)) & 3], kTexcoord, static_cast<std::uint8_t>(i));
    b.end();
    if (end_index) *end_index = b.count;
    return true;
}

// Turns a refused format into an exception; the tag names the calling path in the message.
void fvf_declaration(std::uint32_t fvf, PcDeclaration& declaration, const char* tag) {
    if (!d3dx_declarator_from_fvf(fvf, declaration))
        throw std::runtime_error(std::string(tag) +
                                 " D3DXDeclaratorFromFVF failed (the PC would use an uninitialised declaration)");
}

// Builds a two-stream layout: the plain FVF elements in stream 0, then a second position, normal,
// optional colour and up to four texture sets in stream 1. It throws on failure, so a return value
// of false does not occur.
bool stream1_declaration(std::uint32_t fvf, PcDeclaration& declaration, bool second_variant) {
    std::size_t end = 0;
    if (!declarator(fvf, declaration, &end)) throw std::runtime_error("4101C0 FVF declaration");
    // Counting resumes at the index of the first layout's end marker, which the next element
    // overwrites. The offset restarts at 0 because stream 1 has its own vertex.
    Builder b{declaration, end, 0, "4101C0 declaration"};
    b.add(1, kFloat3, kPosition, 1);
    b.add(1, kFloat3, kNormal, 1);
    if (fvf & 0x40) b.add(1, kColor, kColorUsage, 1);
    // One to four sets are repeated in stream 1; with none or more than four, stream 1 gets no
    // texture coordinates.
    const std::uint32_t set_bits = fvf & 0xF00;
    const std::uint32_t sets = (set_bits >= 0x100 && set_bits <= 0x400) ? set_bits >> 8 : 0;
    // The variants differ only in the usage index. With two sets, the second variant numbers these
    // 2 and 3, right after those of stream 0, and the first numbers them 4 and 5.
    for (std::uint32_t j = 0; j < sets; ++j)
        b.add(1, kFloat2, kTexcoord, static_cast<std::uint8_t>((second_variant ? sets : 4) + j));
    if (b.count > 64) throw std::length_error("4101C0 declaration");
    b.end();
    return true;
}

// The handles are written after the cache call returns, so a throw there leaves words +0 and +4 of
// the binding as they were.
std::uint32_t cached_shader(Bytes binding, PcD3D9Device& device, PcShaderCache& cache, std::uint32_t kind,
                            const PcDeclaration& declaration, const std::vector<std::uint32_t>& tokens,
                            std::uint32_t key) {
    std::uint32_t declaration_handle = 0;
    const std::uint32_t shader = shader_cache_40f4e0(cache, device, kind, declaration, tokens, key, declaration_handle);
    binding.put32(4, declaration_handle);
    binding.put32(0, shader);
    return shader;
}

// The table word is the address of a pointer, not of the tokens: its content is looked up first
// and the stream is read from there.
void fixed_shader(Bytes binding, PcD3D9Device& device, PcShaderCache& cache, std::uint32_t kind,
                  std::uint32_t declaration_address, std::uint32_t table_word) {
    binding.require(24);
    const PcDeclaration declaration = pc_shader_declaration(declaration_address);
    const std::vector<std::uint32_t> tokens = pc_shader_tokens(pc_shader_data_u32(table_word));
    binding.put32(8, kind);
    // All ones stands for "no link key". Shaders that are not linked share it, so the cache tells
    // them apart by kind and checksum.
    binding.put32(12, 0xFFFFFFFFu);
    binding.put32(20, 1);
    cached_shader(binding, device, cache, kind, declaration, tokens, 0xFFFFFFFFu);
}

void table_shader_40fe90(Bytes binding, Bytes part, PcD3D9Device& device, PcShaderCache& cache, std::uint32_t kind) {
    binding.require(24);
    PcDeclaration declaration{};
    fvf_declaration(part.u32(32), declaration, "40FE90");
    // The kind indexes a table of stream addresses, four bytes each: kind 2 reads 0x7420A4, the
    // word fixed_shader is given for it. The sum is done in 64 bits so a huge kind cannot wrap
    // round to a valid address. The bound range has 64 bytes, so a kind above 15 fails in the
    // lookup.
    const std::uint64_t table_word = 0x74209Cull + 4ull * kind;
    if (table_word > 0xFFFFFFFFull) throw std::out_of_range("PC renderer data address out of range");
    const std::vector<std::uint32_t> tokens = pc_shader_tokens(pc_shader_data_u32(static_cast<std::uint32_t>(table_word)));
    binding.put32(8, kind);
    binding.put32(12, 0xFFFFFFFFu);
    binding.put32(20, 1);
    cached_shader(binding, device, cache, kind, declaration, tokens, 0xFFFFFFFFu);
}

void linked_shader_40fe30(Bytes binding, Bytes material, Bytes part, const PcDeclaration& declaration,
                          PcD3D9Device& device, PcShaderCache& cache, const PcShaderGlobals& globals) {
    binding.require(24);
    // The key is computed from the declaration that will be bound, so a layer does not ask for a
    // texture set the vertex lacks.
    const std::uint32_t key = material_config_40de10(part, material, &declaration);
    const std::vector<std::uint32_t> tokens = link_vertex_shader_40e140(key);
    const std::uint32_t kind = globals.linked_kind;
    binding.put32(8, kind);
    // Word +20 carries the kind only while mode is set and second is clear, otherwise 0; the other
    // paths store 1.
    binding.put32(20, (globals.mode != 0 && globals.second == 0) ? kind : 0u);
    binding.put32(12, key);
    cached_shader(binding, device, cache, kind, declaration, tokens, key);
}

}  // namespace

std::uint32_t pc_shader_data_u32(std::uint32_t address) {
    for (const EmbeddedRenderRange& r : EmbeddedRenderRanges::table) {
        // An unbound range is passed over, so reading before the image is bound gives the same
        // error as a bad address. The size test also keeps size - 4 below from wrapping.
        if (r.bytes == nullptr || r.size < 4) continue;
        // The whole word must lie in one range. Comparing offsets rather than address + 4 avoids
        // overflow at the top of the address space.
        if (address >= r.address && address - r.address <= r.size - 4)
            return Bytes::load32(r.bytes + (address - r.address));
    }
    char text[40];
    std::snprintf(text, sizeof text, "PC renderer data address %08x", address);
    throw std::out_of_range(text);
}

// The end token is part of the result. A stream without one runs until it leaves its range and
// raises the range error.
std::vector<std::uint32_t> pc_shader_tokens(std::uint32_t address) {
    std::vector<std::uint32_t> tokens;
    for (std::uint64_t a = address;; a += 4) {
        if (a > 0xFFFFFFFFull) pc_shader_data_u32(0xFFFFFFFFu);  // past the address space: the range error
        const std::uint32_t token = pc_shader_data_u32(static_cast<std::uint32_t>(a));
        tokens.push_back(token);
        if (token == kEndToken) return tokens;
    }
}

PcDeclaration pc_shader_declaration(std::uint32_t address) {
    PcDeclaration declaration{};
    for (std::uint32_t i = 0; i < 65; ++i) {
        const std::uint64_t at = std::uint64_t{address} + 8ull * i;
        // The second word must have a 32-bit address too. No range reaches 0xFFFFFFFF, so that
        // read always throws.
        if (at + 4 > 0xFFFFFFFFull) pc_shader_data_u32(0xFFFFFFFFu);
        const std::uint32_t first = pc_shader_data_u32(static_cast<std::uint32_t>(at));
        const std::uint32_t second = pc_shader_data_u32(static_cast<std::uint32_t>(at + 4));
        PcVertexElement& e = declaration[i];
        e.stream = static_cast<std::uint16_t>(first);
        e.offset = static_cast<std::uint16_t>(first >> 16);
        e.type = static_cast<std::uint8_t>(second);
        e.method = static_cast<std::uint8_t>(second >> 8);
        e.usage = static_cast<std::uint8_t>(second >> 16);
        e.usage_index = static_cast<std::uint8_t>(second >> 24);
        // Tested after the copy, so the returned declaration carries its own end marker (stream
        // 0xFF).
        if (e.stream == 0xFF) return declaration;
    }
    throw std::runtime_error("PC declaration without end marker");
}

// Adler-32: a is the byte sum plus one and b the sum of the running a values, both modulo 65521.
// An empty input gives 1, and the single byte 0x61 gives 0x00620062.
std::uint32_t pc_adler32_43a6f0(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t a = 1, b = 0;
    while (length > 0) {
        // 5552 is the longest run of 0xFF bytes for which b still fits in 32 bits, so the modulo
        // can wait until the block ends.
        const std::size_t block = length < 5552 ? length : 5552;
        for (std::size_t i = 0; i < block; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        bytes += block;
        length -= block;
    }
    return (b << 16) | a;
}

bool d3dx_declarator_from_fvf(std::uint32_t fvf, PcDeclaration& declaration) {
    return declarator(fvf, declaration, nullptr);
}

bool type2_declaration_4101c0(std::uint32_t fvf, PcDeclaration& declaration) {
    return stream1_declaration(fvf, declaration, false);
}

bool type2_declaration_40fee0(std::uint32_t fvf, PcDeclaration& declaration) {
    return stream1_declaration(fvf, declaration, true);
}

// Picks the coordinate code and class of one texture layer. The empty result, code 0, means the
// layer adds nothing to the linked shader; a negative texture number gives it at once.
PcLayerTexcoord layer_texcoord_40e010(Bytes layer, const PcDeclaration* declaration, std::uint32_t group_type) {
    // The layer record: flags at +0, texture number at +16.
    if (layer.i32(16) < 0) return {};
    const std::uint32_t flags = layer.u32(0);
    // Any of these bits decides without consulting the declaration. 0x80 wins over 0x0A, and what
    // remains is 0x04 alone.
    if (flags & 0x8E) {
        if (flags & 0x80) return {12, 2};
        if (flags & 0x0A) return {11, 2};
        return {9, 1};
    }
    // The top four bits name the texture set, with anything but 1 to 3 read as 0. Set 2 becomes
    // code 3, or 7 in group 2, whose codes start at 5.
    std::uint32_t t = flags >> 28;
    if (t < 1 || t > 3) t = 0;
    const std::uint32_t code = group_type == 2 ? t + 5 : t + 1;
    if (declaration) {
        bool found = false;
        for (const PcVertexElement& e : *declaration) {
            if (e.stream == 0xFF) break;
            if (e.usage == kTexcoord && e.usage_index == t) {
                found = true;
                break;
            }
        }
        if (!found) return {};
    }
    return {code, 0};
}

// Packs the shader's choices into a key that link_vertex_shader_40e140 takes apart: bits 0 to 2
// for the vertex layout, 3 and 4 for colour, 5 for the lit result, 6 for material flag 4, and a
// six-bit field per layer from bit 9.
std::uint32_t material_config_40de10(Bytes part, Bytes material, const PcDeclaration* declaration) {
    part.require(44);
    material.require(88);
    const std::uint32_t fvf = part.u32(32);
    const std::uint32_t group = part.u32(40);
    const std::uint32_t flags = material.u32(4);
    std::uint32_t key = 0;
    if (group == 2) {
        key |= 1;
    } else {
        // 0x400E is the FVF position mask. One, two or three blend betas give 2, 3 or 4; other
        // positions leave the field 0.
        switch (fvf & 0x400E) {
            case 6: key |= 2; break;
            case 8: key |= 3; break;
            case 10: key |= 4; break;
            default: break;
        }
    }
    if (fvf & 0x40) key |= 8;
    else if (group == 2) key |= 16;
    // The flag words of four 20-byte layer records are merged, though only the first three layers
    // get a field in the key.
    const std::uint32_t layers = material.u32(8) | material.u32(28) | material.u32(48) | material.u32(68);
    bool lit = ((flags | layers) & 1u) != 0;
    // Both material bits and a layer with 0x80 are needed to cancel lit, wherever the lit bit came
    // from.
    if (lit && (layers & 0x80u) && (flags & 0x18000000u) == 0x18000000u) lit = false;
    if (flags & 0x4) key |= 0x40 | (lit ? 0x20u : 0u);
    else if (lit) key |= 0x20;
    static constexpr std::uint32_t kLayerOffsets[3] = {8, 28, 48};
    static constexpr unsigned kShifts[3] = {9, 15, 21};
    for (int i = 0; i < 3; ++i) {
        const PcLayerTexcoord t = layer_texcoord_40e010(material.sub(kLayerOffsets[i], 20), declaration, group);
        // Code in the low four bits, class in the two above: {12, 2} becomes 44, which for the
        // second layer is shifted by 15.
        key |= ((t.klass * 16 + t.code) & 0x3F) << kShifts[i];
    }
    return key;
}

// Collects fragment addresses from the tables according to the key, then joins the fragments into
// one token stream. Every fragment address comes from bound data, so an unbound image makes this
// throw.
std::vector<std::uint32_t> link_vertex_shader_40e140(std::uint32_t key) {
    std::vector<std::uint32_t> inputs, code;
    inputs.reserve(8);
    code.reserve(12);
    code.push_back(pc_shader_data_u32(0x73F004 + 8 * (key & 7)));
    inputs.push_back(pc_shader_data_u32(0x73F008 + 8 * (key & 7)));
    // The masked bits are already the selector times 8, the size of a table pair, so no shift is
    // needed.
    code.push_back(pc_shader_data_u32(0x73F02C + (key & 0x18)));
    inputs.push_back(pc_shader_data_u32(0x73F030 + (key & 0x18)));
    code.push_back(pc_shader_data_u32(0x73F044 + 4 * ((key >> 5) & 0xF)));
    auto pair = [&](std::uint32_t c) {
        code.push_back(pc_shader_data_u32(0x73F068 + 8 * c));
        inputs.push_back(pc_shader_data_u32(0x73F06C + 8 * c));
    };
    const std::uint32_t d = (key >> 9) & 0xF, k0 = (key >> 13) & 3;
    if (d != 0) {
        pair(d);
        // A layer of class 0 takes its own fixed fragment; classes 1 to 3 index a table that
        // belongs to the layer's position.
        code.push_back(pc_shader_data_u32(k0 ? 0x73F0D0 + 4 * k0 : 0x73F100));
    }
    const std::uint32_t g = (key >> 15) & 0xF, k1 = (key >> 19) & 3;
    if (g != 0) {
        // A class 0 layer with the first layer's code finds that pair already in the lists and
        // adds just its own fragment, so the same input is not brought in twice.
        if (k1 != 0 || g != d) pair(g);
        code.push_back(pc_shader_data_u32(k1 ? 0x73F0E0 + 4 * k1 : 0x73F104));
    }
    const std::uint32_t m = (key >> 21) & 0xF, k2 = (key >> 25) & 3;
    if (m != 0) {
        if (k2 != 0 || m != d) pair(m);
        code.push_back(pc_shader_data_u32(k2 ? 0x73F0F0 + 4 * k2 : 0x73F108));
    }
    code.push_back(0x621648);
    // This is the vs_1_1 version token. The first word and end token of each fragment are left
    // out, because the joined stream has one version token in front and one end token behind.
    std::vector<std::uint32_t> out{0xFFFE0101u};
    auto append = [&](std::uint32_t fragment) {
        for (std::uint64_t a = std::uint64_t{fragment} + 4;; a += 4) {
            if (a > 0xFFFFFFFFull) pc_shader_data_u32(0xFFFFFFFFu);
            const std::uint32_t token = pc_shader_data_u32(static_cast<std::uint32_t>(a));
            if (token == kEndToken) return;
            out.push_back(token);
        }
    };
    // Input fragments go ahead of all code, as Direct3D wants input declarations before
    // instructions.
    for (std::uint32_t a : inputs) append(a);
    for (std::uint32_t a : code) append(a);
    out.push_back(kEndToken);
    return out;
}

// Looks for an entry with the same link key, kind and checksum, and creates the device objects
// only on a miss. A hit just raises its use count.
std::uint32_t shader_cache_40f4e0(PcShaderCache& cache, PcD3D9Device& device, std::uint32_t kind,
                                  const PcDeclaration& declaration, const std::vector<std::uint32_t>& tokens,
                                  std::uint32_t link_key, std::uint32_t& declaration_handle) {
    // The checksum covers the tokens before the end token, so a stream with or without one yields
    // the same entry.
    std::size_t body = 0;
    while (body < tokens.size() && tokens[body] != kEndToken) ++body;
    std::vector<std::uint8_t> bytes(body * 4);
    for (std::size_t i = 0; i < body; ++i) Bytes::store32(bytes.data() + 4 * i, tokens[i]);
    const std::uint32_t checksum = pc_adler32_43a6f0(bytes.data(), bytes.size());
    for (std::uint32_t i = 0; i < cache.count; ++i) {
        PcShaderCache::Entry& e = cache.entries[i];
        if (e.link_key == link_key && e.kind == kind && e.checksum == checksum) {
            ++e.uses;
            declaration_handle = e.declaration;
            return e.shader;
        }
    }
    // Entries are not evicted, so the 257th distinct shader throws.
    if (cache.count >= cache.entries.size()) throw std::length_error("40F4E0 shader cache full");
    // The device reads the stream up to its end token.
    std::vector<std::uint32_t> stream(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(body));
    stream.push_back(kEndToken);
    PcShaderCache::Entry& e = cache.entries[cache.count];
    e.kind = kind;
    e.link_key = link_key;
    e.checksum = checksum;
    e.uses = 1;
    e.declaration = device.create_vertex_declaration(declaration.data());
    declaration_handle = e.declaration;
    e.shader = device.create_vertex_shader(stream.data());
    // Counted last: an entry whose creation throws stays outside the searched part and its slot is
    // filled again by the next miss.
    ++cache.count;
    return e.shader;
}

void shader_cache_release_40f650(PcShaderCache& cache, PcD3D9Device& device) {
    for (std::uint32_t i = 0; i < cache.count && i < cache.entries.size(); ++i) {
        PcShaderCache::Entry& e = cache.entries[i];
        // Handles are zeroed as they are released, so calling this twice does not release one
        // twice.
        if (e.shader) {
            device.release(e.shader);
            e.shader = 0;
        }
        if (e.declaration) {
            device.release(e.declaration);
            e.declaration = 0;
        }
    }
}

// Chooses by the part's group word alone. Group and kind numbers differ: group 1 uses kind 2,
// while group 3 uses kind 3. The rest get a linked shader, with the two-stream declaration for
// group 2.
void material_setup_40fd70(Bytes binding, Bytes material, Bytes part, PcD3D9Device& device, PcShaderCache& cache,
                           const PcShaderGlobals& globals) {
    part.require(44);
    const std::uint32_t group = part.u32(40);
    if (group == 3) return fixed_shader(binding, device, cache, 3, 0x625BE0, 0x7420A8);
    if (group == 1) return fixed_shader(binding, device, cache, 2, 0x625C10, 0x7420A4);
    PcDeclaration declaration{};
    if (group == 2)
        stream1_declaration(part.u32(32), declaration, false);
    else
        fvf_declaration(part.u32(32), declaration, "40FD70");
    linked_shader_40fe30(binding, material, part, declaration, device, cache, globals);
}

// Here the caller names the kind, and the group matters only for kinds 1 and 5.
void material_kind_setup_4104d0(Bytes binding, Bytes material, Bytes part, std::uint32_t kind, PcD3D9Device& device,
                                PcShaderCache& cache, const PcShaderGlobals& globals) {
    part.require(44);
    const std::uint32_t fvf = part.u32(32);
    const std::uint32_t group = part.u32(40);
    switch (kind) {
        case 1: {
            PcDeclaration declaration{};
            if (group == 2)
                stream1_declaration(fvf, declaration, false);
            else
                fvf_declaration(fvf, declaration, "410180");
            return linked_shader_40fe30(binding, material, part, declaration, device, cache, globals);
        }
        case 2: return fixed_shader(binding, device, cache, 2, 0x625C10, 0x7420A4);
        case 3: return fixed_shader(binding, device, cache, 3, 0x625BE0, 0x7420A8);
        case 5: {
            // A coloured group 2 part needs both streams, so it uses kind 7 with the second index
            // variant; 0x7420B8 is slot 7 of the kind table.
            if ((fvf & 0x40) && group == 2) {
                binding.require(24);
                PcDeclaration declaration{};
                stream1_declaration(fvf, declaration, true);
                const std::vector<std::uint32_t> tokens = pc_shader_tokens(pc_shader_data_u32(0x7420B8));
                binding.put32(8, 7);
                binding.put32(12, 0xFFFFFFFFu);
                binding.put32(20, 1);
                cached_shader(binding, device, cache, 7, declaration, tokens, 0xFFFFFFFFu);
                return;
            }
            // Colour picks 6 over 5, and a clear 0x200 bit in the texture count adds 7: without
            // colour and with one set, 5 becomes 12.
            const std::uint32_t k = (fvf & 0x40) ? 6 : 5;
            return table_shader_40fe90(binding, part, device, cache, (fvf & 0x200) ? k : k + 7);
        }
        // 0x100 is the lowest bit of the texture count, so an odd number of sets takes kind 10 and
        // an even number 11.
        case 10: return table_shader_40fe90(binding, part, device, cache, (fvf & 0x100) ? 10 : 11);
        default: return table_shader_40fe90(binding, part, device, cache, kind);
    }
}

}  // namespace velora::platform
