// Executable shader data, vertex declarations, the linker and the cache.
#include "d3d9/pc_d3d9_state.h"
#include "render/embedded_shader_data.h"
#include "scene_image.h"
#include "support/guest_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
namespace ts = velora::test_support;

// Records the shader and declaration objects it is asked for.
class ShaderDevice : public PcD3D9StateDevice {
public:
    // Token lists as the device received them, end token included, so a test can compare a whole
    // shader in one go.
    std::vector<std::vector<std::uint32_t>> shaders;
    std::vector<std::vector<PcVertexElement>> declarations;
    std::vector<std::uint32_t> released;
    // Shared by declarations and shaders, and raised before it is handed out: the first object
    // made gets 0x101, the next 0x102. A created handle therefore differs from the 0 that the
    // buffer, texture and pixel shader stubs answer.
    std::uint32_t next = 0x100;

    std::uint32_t create_vertex_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t create_index_buffer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void* lock(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    // Copies up to and including the element whose stream is 0xFF. The pointer brings no length
    // with it, so without that marker the loop would read past the caller's array.
    std::uint32_t create_vertex_declaration(const PcVertexElement* e) override {
        std::vector<PcVertexElement> d;
        for (;; ++e) {
            d.push_back(*e);
            if (e->stream == 0xFF) break;
        }
        declarations.push_back(d);
        return ++next;
    }
    // Ends at a token equal to 0x0000FFFF as a whole word; a version token such as 0xFFFE0101 is
    // copied like the rest. The end token is stored too, which is why expected lists in the tests
    // carry it.
    std::uint32_t create_vertex_shader(const std::uint32_t* t) override {
        std::vector<std::uint32_t> s;
        for (;; ++t) {
            s.push_back(*t);
            if (*t == 0x0000FFFF) break;
        }
        shaders.push_back(s);
        return ++next;
    }
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return 0; }
    // Frees nothing and keeps the handles in call order, from which the cache test reads which
    // object of an entry goes first.
    void release(std::uint32_t h) override { released.push_back(h); }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return 0; }
    std::uint32_t get_declaration(std::uint32_t, PcVertexElement*) override { return 0; }
};

using Element = std::tuple<int, int, int, int, int>;  // stream, offset, type, usage, index

// Drops the end marker and compares five of an element's six fields, so a test that cares about
// the marker has to check it separately. If no element has stream 0xFF, the whole array comes
// back.
std::vector<Element> elements(const PcDeclaration& d) {
    std::vector<Element> out;
    for (const PcVertexElement& e : d) {
        if (e.stream == 0xFF) break;
        out.emplace_back(e.stream, e.offset, e.type, e.usage, e.usage_index);
    }
    return out;
}

class ShaderData : public ::testing::Test {
protected:
    // Runs before each test body, since the linker, the stored declarations and the table shaders
    // are all read from the image by address.
    void SetUp() override { ts::install_scene_image(); }
};

TEST_F(ShaderData, FvfDeclarations) {
    struct Case {
        std::uint32_t fvf;
        bool ok;
        std::vector<Element> elements;
    };
    // Offsets are running sums of the element sizes. In 0x1110E the position takes 12 bytes, four
    // of the five betas follow as a FLOAT4 at 12, the fifth as four bytes at 28, and the texture
    // set lands at 32. Its bit 0x10000 makes that set a FLOAT3. Without bit 0x1000 the five betas
    // of 0x010E are refused.
    const Case cases[] = {
        {0x4002, false, {}},  // XYZW
        {0x0003, false, {}},  // bit 0
        {0x010E, false, {}},  // five betas
        {0x0C02, false, {}},  // twelve sets
        {0x1110E, true, {{0, 0, 2, 0, 0}, {0, 12, 3, 1, 0}, {0, 28, 5, 2, 0}, {0, 32, 2, 5, 0}}},
        {0x0004, true, {{0, 0, 3, 9, 0}}},
        {0x00F2, true, {{0, 0, 2, 0, 0}, {0, 12, 2, 3, 0}, {0, 24, 0, 4, 0}, {0, 28, 4, 10, 0}, {0, 32, 4, 10, 1}}},
        {0x8006, true, {{0, 0, 2, 0, 0}, {0, 12, 4, 2, 0}}},  // one beta, last beta as colour
        {0xC0302, true, {{0, 0, 2, 0, 0}, {0, 12, 1, 5, 0}, {0, 20, 0, 5, 1}, {0, 24, 1, 5, 2}}}  // set 1 FLOAT1,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fvf);
        PcDeclaration d;
        // Sevens are neither a valid result here nor an end marker, so a marker found later must
        // have been written by the conversion.
        d.fill(PcVertexElement{7, 7, 7, 7, 7, 7});
        EXPECT_EQ(d3dx_declarator_from_fvf(c.fvf, d), c.ok);
        // A refused code leaves no end marker in d, so there is no element list to compare.
        if (!c.ok) continue;
        EXPECT_EQ(elements(d), c.elements);
        // The marker must follow the last element directly: 0xF2 yields five elements, so it sits
        // at index 5. Type 17 is Direct3D's unused type.
        EXPECT_EQ(d[c.elements.size()].stream, 0xFF);
        EXPECT_EQ(d[c.elements.size()].type, 17);
    }
    PcDeclaration untouched;
    untouched.fill(PcVertexElement{7, 7, 7, 7, 7, 7});
    // A refusal must leave the output as it was, so the first element still holds the fill.
    EXPECT_FALSE(d3dx_declarator_from_fvf(0x4002, untouched));
    EXPECT_EQ(untouched[0].stream, 7);
}

TEST_F(ShaderData, MorphingDeclarationsOf0x242) {
    // Stream 0 of 0x242: position at 0, diffuse colour at 12 and two FLOAT2 texture sets at 16 and
    // 24. Both builders are expected to start with these four.
    const std::vector<Element> front = {{0, 0, 2, 0, 0}, {0, 12, 4, 10, 0}, {0, 16, 1, 5, 0}, {0, 24, 1, 5, 1}};
    auto with = [&](std::vector<Element> tail) {
        std::vector<Element> all = front;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    PcDeclaration d{};
    ASSERT_TRUE(type2_declaration_4101c0(0x242, d));
    // Stream 1 repeats the layout under usage index 1 and adds a normal at offset 12, though 0x242
    // has no normal bit. Its texture sets are numbered from 4 here and from 2 in the other
    // builder, which is the one difference between the two results.
    EXPECT_EQ(elements(d), with({{1, 0, 2, 0, 1}, {1, 12, 2, 3, 1}, {1, 24, 4, 10, 1}, {1, 28, 1, 5, 4}, {1, 36, 1, 5, 5}}));
    ASSERT_TRUE(type2_declaration_40fee0(0x242, d));
    EXPECT_EQ(elements(d), with({{1, 0, 2, 0, 1}, {1, 12, 2, 3, 1}, {1, 24, 4, 10, 1}, {1, 28, 1, 5, 2}, {1, 36, 1, 5, 3}}));
    // A code the FVF conversion refuses surfaces as an exception, not as a false answer.
    EXPECT_THROW(type2_declaration_4101c0(0x4002, d), std::runtime_error);
}

// The second stream's texture coordinate sets: one to four as the FVF's
// set count says, none without sets or past four.
TEST_F(ShaderData, SecondStreamTakesOneToFourTextureSets) {
    // The set count is the hexadecimal digit above the low byte: 0x442 has four sets, 0x542 five.
    // Five and eight give no second-stream sets at all; they are not cut down to four.
    const struct {
        std::uint32_t fvf, sets;
    } cases[] = {{0x042, 0}, {0x142, 1}, {0x442, 4}, {0x542, 0}, {0x842, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf);
        PcDeclaration d{};
        // Still true for the counts past four: the declaration is built, just without those
        // elements.
        ASSERT_TRUE(type2_declaration_4101c0(c.fvf, d));
        std::vector<std::uint8_t> indices;
        for (const PcVertexElement& e : d) {
            if (e.stream == 0xFF) break;
            if (e.stream == 1 && e.usage == 5) indices.push_back(e.usage_index);
        }
        std::vector<std::uint8_t> expected;
        // Numbering starts at 4, so four sets give 4, 5, 6 and 7.
        for (std::uint32_t j = 0; j < c.sets; ++j) expected.push_back(static_cast<std::uint8_t>(4 + j));
        EXPECT_EQ(indices, expected);
    }
}

// The token expected from the fragment table at an address: its word index counted from 0x73F004,
// under a leading 0xF. For 0x73F030 that is 0x2C / 4 = 11, hence 0xF000000B. Addresses below
// 0x73F004 would wrap around.
std::uint32_t fragment_token(std::uint32_t table_address) { return 0xF0000000u | ((table_address - 0x73F004) / 4); }

TEST_F(ShaderData, LinkKeyZeroTakesTheBaseFragments) {
    // Shows the order of a linked shader: version token, the inputs of all steps, then their code,
    // the closing token and the end token. Inputs are gathered ahead of the code, so the two
    // tokens of one step are not neighbours.
    const std::vector<std::uint32_t> expected = {
        0xFFFE0101,
        fragment_token(0x73F008), fragment_token(0x73F030),                            // inputs of steps 1 and 2
        fragment_token(0x73F004), fragment_token(0x73F02C), fragment_token(0x73F044),  // code of steps 1 to 3
        ts::kSceneClosingToken,    0x0000FFFF};
    EXPECT_EQ(link_vertex_shader_40e140(0), expected);
}

TEST_F(ShaderData, LinkKeyLayers) {
    // Layer 0 code 2 class 1, layer 1 the same code without a class (no new
    // pair), layer 2 code 3.
    const std::uint32_t key = (2u << 9) | (1u << 13) | (2u << 15) | (3u << 21);
    // A layer's pair sits 8 bytes per code into the table: code 2 reads at +16, code 3 at +24,
    // with the input word 4 bytes after the code word. Layer 1 adds a single token, 0x73F104,
    // because it reuses layer 0's pair. The key works out as 0x612400.
    const std::vector<std::uint32_t> expected = {
        0xFFFE0101,
        fragment_token(0x73F008), fragment_token(0x73F030), fragment_token(0x73F06C + 16), fragment_token(0x73F06C + 24),
        fragment_token(0x73F004), fragment_token(0x73F02C), fragment_token(0x73F044),
        fragment_token(0x73F068 + 16), fragment_token(0x73F0D4),
        fragment_token(0x73F104),
        fragment_token(0x73F068 + 24), fragment_token(0x73F108),
        ts::kSceneClosingToken, 0x0000FFFF};
    EXPECT_EQ(link_vertex_shader_40e140(key), expected);
}

// The third layer takes a pair of its own unless it has the first layer's
// code and no class: its code is compared with the first layer's.
TEST_F(ShaderData, LinkKeyThirdLayerSharesTheFirstLayersPair) {
    // Code 2 in layer 0 and nothing in layer 1, so the third layer can be matched with the first
    // layer alone.
    const std::uint32_t first = 2u << 9;
    const std::vector<std::uint32_t> shared = {
        0xFFFE0101,
        fragment_token(0x73F008), fragment_token(0x73F030), fragment_token(0x73F06C + 16),
        fragment_token(0x73F004), fragment_token(0x73F02C), fragment_token(0x73F044),
        fragment_token(0x73F068 + 16), fragment_token(0x73F100),
        fragment_token(0x73F108),
        ts::kSceneClosingToken, 0x0000FFFF};
    EXPECT_EQ(link_vertex_shader_40e140(first | (2u << 21)), shared);
    // Bit 25 gives the third layer class 1. The pair at +16 is then taken a second time although
    // the codes are equal, and the layer's last fragment changes from 0x73F108 to 0x73F0F4.
    const std::vector<std::uint32_t> own = {
        0xFFFE0101,
        fragment_token(0x73F008), fragment_token(0x73F030), fragment_token(0x73F06C + 16), fragment_token(0x73F06C + 16),
        fragment_token(0x73F004), fragment_token(0x73F02C), fragment_token(0x73F044),
        fragment_token(0x73F068 + 16), fragment_token(0x73F100),
        fragment_token(0x73F068 + 16), fragment_token(0x73F0F4),
        ts::kSceneClosingToken, 0x0000FFFF};
    EXPECT_EQ(link_vertex_shader_40e140(first | (2u << 21) | (1u << 25)), own);
}

TEST_F(ShaderData, Adler32StandardVectors) {
    struct Case {
        std::string text;
        std::uint32_t sum;
    };
    // For "a" the low sum is 1 + 97 = 0x62 and the high sum, starting at 0, becomes the same 0x62.
    // Empty input leaves the starting value 1.
    const Case cases[] = {{"", 1u}, {"a", 0x00620062u}, {"abc", 0x024D0127u}, {"Wikipedia", 0x11E60398u}};
    for (const Case& c : cases)
        EXPECT_EQ(pc_adler32_43a6f0(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()), c.sum) << c.text;
    // Over a block boundary, against the sum taken byte by byte without reduction steps.
    std::vector<std::uint8_t> big(12000, 0xFF);
    // The reference reduces both sums after each byte, so they stay below 65521 and fit the two
    // 16-bit halves. Unreduced, 12000 bytes of 0xFF would bring the high sum to about 18 billion,
    // more than 32 bits hold, so the function has to reduce along the way.
    std::uint64_t a = 1, b = 0;
    for (std::uint8_t v : big) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(pc_adler32_43a6f0(big.data(), big.size()), static_cast<std::uint32_t>((b << 16) | a));
}

TEST_F(ShaderData, DataAddressesAndStoredDeclarations) {
    EXPECT_EQ(pc_shader_data_u32(0x740C9C), ts::kSceneShaderSwitch);
    EXPECT_EQ(pc_shader_data_u32(0x625C3C), 0u);  // the last whole word of range 0
    try {
        // FAIL returns from the test, so a read that does not throw cannot slip through to the
        // checks below.
        pc_shader_data_u32(0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "PC renderer data address 00000000");
    }
    EXPECT_THROW(pc_shader_data_u32(0x625C3E), std::out_of_range);  // word crosses the range's end
    // A range whose image bytes are gone holds no words.
    const std::uint8_t* const bound = EmbeddedRenderRanges::table[5].bytes;
    // The table is global. Between here and the line that puts the pointer back there are EXPECT
    // checks and no ASSERT, so a failed check cannot leave the range empty for later tests.
    EmbeddedRenderRanges::table[5].bytes = nullptr;
    EXPECT_THROW(pc_shader_data_u32(0x740C9C), std::out_of_range);
    EmbeddedRenderRanges::table[5].bytes = bound;
    EXPECT_EQ(pc_shader_data_u32(0x740C9C), ts::kSceneShaderSwitch);
    EXPECT_EQ(elements(pc_shader_declaration(0x625BE0)), (std::vector<Element>{{0, 0, 2, 0, 0}, {0, 12, 1, 5, 0}}));
    try {
        // A zero stream does not match the 0xFF marker, so the reader has to give up with an error
        // instead of returning a declaration that a device would overrun.
        pc_shader_declaration(0x61E900);  // zero words: stream 0 throughout
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PC declaration without end marker");
    }
    // The end token belongs to the result, as the device's create call needs it.
    EXPECT_EQ(pc_shader_tokens(ts::kSceneTableTokens), (std::vector<std::uint32_t>{0xFFFE0101, 0xA0000000, 0xFFFF}));
}

TEST_F(ShaderData, CacheKindsUsesAndCapacity) {
    ShaderDevice device;
    PcShaderCache cache;
    PcDeclaration d{};
    ASSERT_TRUE(d3dx_declarator_from_fvf(0x102, d));
    const std::vector<std::uint32_t> tokens = {0xFFFE0101, 0x12345678, 0xFFFF};
    std::uint32_t decl_a = 0, decl_b = 0, decl_c = 0;
    // Three requests with equal tokens and key 5: kind 1, kind 2, then kind 1 again. The kind is
    // part of an entry's identity, so the second makes a new entry and the third answers the first
    // one's shader and declaration and raises its use count to 2.
    const std::uint32_t a = shader_cache_40f4e0(cache, device, 1, d, tokens, 5, decl_a);
    const std::uint32_t b = shader_cache_40f4e0(cache, device, 2, d, tokens, 5, decl_b);
    const std::uint32_t c = shader_cache_40f4e0(cache, device, 1, d, tokens, 5, decl_c);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(decl_a, decl_c);
    EXPECT_EQ(cache.count, 2u);
    EXPECT_EQ(cache.entries[0].uses, 2u);
    // The checksum runs over the bytes of the two tokens before the end token, lowest byte first:
    // 0xFFFE0101 is 01 01 FE FF in memory.
    EXPECT_EQ(cache.entries[0].checksum, pc_adler32_43a6f0(reinterpret_cast<const std::uint8_t*>("\x01\x01\xFE\xFF\x78\x56\x34\x12"), 8));
    EXPECT_EQ(device.shaders[0], tokens);

    // Two entries exist already; keys 102 to 355 add 254 more and fill the cache to exactly 256.
    for (std::uint32_t k = 2; k < 256; ++k) {
        std::uint32_t h = 0;
        shader_cache_40f4e0(cache, device, 1, d, tokens, 100 + k, h);
    }
    EXPECT_EQ(cache.count, 256u);
    const std::size_t created = device.shaders.size();
    std::uint32_t h = 0;
    try {
        // A new key with no room left must throw before the device is asked for anything, or the
        // shader made would have no entry to release it. The unchanged shader count below shows
        // this.
        shader_cache_40f4e0(cache, device, 1, d, tokens, 9999, h);
        FAIL();
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "40F4E0 shader cache full");
    }
    EXPECT_EQ(device.shaders.size(), created);

    shader_cache_release_40f650(cache, device);
    // 256 entries with two objects apiece, the shader going before its declaration. Equal
    // declarations are not shared between entries.
    EXPECT_EQ(device.released.size(), 512u);
    EXPECT_EQ(device.released[0], a);
    EXPECT_EQ(device.released[1], decl_a);
    // Releasing clears the handles but leaves the count, so a released cache still counts as full.
    EXPECT_EQ(cache.count, 256u);
    EXPECT_EQ(cache.entries[0].shader, 0u);
}

// The cache tells shaders of one kind and key apart by their checksum,
// taken over the tokens before the end token (all of them without one).
TEST_F(ShaderData, CacheEntriesDifferByChecksum) {
    ShaderDevice device;
    PcShaderCache cache;
    PcDeclaration d{};
    ASSERT_TRUE(d3dx_declarator_from_fvf(0x102, d));
    std::uint32_t h = 0;
    // Same kind, key and declaration throughout; the first two lists differ in their second token
    // alone, so the checksum must separate them.
    const std::uint32_t a = shader_cache_40f4e0(cache, device, 1, d, {0xFFFE0101, 0x12345678, 0xFFFF}, 5, h);
    const std::uint32_t b = shader_cache_40f4e0(cache, device, 1, d, {0xFFFE0101, 0x9ABCDEF0, 0xFFFF}, 5, h);
    // Without an end token the same 8 bytes are summed as for the first list, so this request
    // finds entry 0 and raises its uses to 2.
    const std::uint32_t c = shader_cache_40f4e0(cache, device, 1, d, {0xFFFE0101, 0x12345678}, 5, h);
    EXPECT_NE(a, b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(cache.count, 2u);
    EXPECT_EQ(cache.entries[0].uses, 2u);
    EXPECT_EQ(cache.entries[1].checksum,
              pc_adler32_43a6f0(reinterpret_cast<const std::uint8_t*>("\x01\x01\xFE\xFF\xF0\xDE\xBC\x9A"), 8));
}

TEST_F(ShaderData, MaterialSetUpChoosesTheShader) {
    ShaderDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    std::uint8_t binding[24] = {}, part[44] = {}, material[88] = {};
    Bytes b(binding, 24), p(part, 44), m(material, 88);
    // Sets the part's group word at +40 and checks the binding: kind at +8, link key at +12, which
    // is all ones for a shader taken from the table, and 1 at +20. Word 1 of the image's table
    // shaders names the table entry read.
    auto fixed = [&](std::uint32_t group, std::uint32_t kind, std::uint32_t table_entry) {
        p.put32(40, group);
        material_setup_40fd70(b, m, p, device, cache, shader_globals);
        EXPECT_EQ(b.u32(8), kind);
        EXPECT_EQ(b.u32(12), 0xFFFFFFFFu);
        EXPECT_EQ(b.u32(20), 1u);
        EXPECT_EQ(device.shaders.back()[1], 0xA0000000u | table_entry);
    };
    fixed(3, 3, 3);  // 0x7420A8
    fixed(1, 2, 2);  // 0x7420A4

    // A linked shader: XYZ with one texture set, layer 0 textured.
    p.put32(40, 0);
    p.put32(32, 0x102);
    m.put32(8, 0);
    m.puti(24, 0);
    m.puti(44, -1);
    m.puti(64, -1);
    // With group 0 and this mode the set-up links a shader, and the binding takes its kind, 4,
    // from the globals instead of the table.
    shader_globals.mode = 1;
    shader_globals.linked_kind = 4;
    material_setup_40fd70(b, m, p, device, cache, shader_globals);
    // Texture 0 in layer 0 with set 0 gives code 1, so the key is 0x200. The -1 at +44 and +64
    // leaves the other two layers without a texture.
    const std::uint32_t key = 1u << 9;  // code 1 of layer 0, nothing else
    EXPECT_EQ(b.u32(12), key);
    EXPECT_EQ(b.u32(8), 4u);
    EXPECT_EQ(b.u32(20), 4u);
    EXPECT_EQ(device.shaders.back(), link_vertex_shader_40e140(key));
    // With a second pass set the binding keeps no kind for it.
    shader_globals.second = 1;
    // Same part and material again: the word at +20 falls from 4 to 0 while the kind at +8 stays
    // 4.
    material_setup_40fd70(b, m, p, device, cache, shader_globals);
    EXPECT_EQ(b.u32(8), 4u);
    EXPECT_EQ(b.u32(20), 0u);
    shader_globals.second = 0;

    // A refused FVF names the set-up.
    p.put32(32, 0x4002);
    // The conversion itself answers false for 0x4002; the set-up turns that into an exception, so
    // no shader is bound with an unfilled declaration.
    try {
        material_setup_40fd70(b, m, p, device, cache, shader_globals);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "40FD70 D3DXDeclaratorFromFVF failed (the PC would use an uninitialised declaration)");
    }

    // Kind 5 without a diffuse colour and without two sets: table kind 12.
    p.put32(32, 0x102);
    // 0x102 is a position with one texture set and no colour bit, so the requested kind 5 becomes
    // 12 both in the binding and in the table entry read.
    material_kind_setup_4104d0(b, m, p, 5, device, cache, shader_globals);
    EXPECT_EQ(b.u32(8), 12u);
    EXPECT_EQ(device.shaders.back()[1], 0xA000000Cu);
}

// The shader a requested kind sets up: the table entry it reads (the test
// image's tokens name their entry in word 1) and the kind the binding keeps.
TEST_F(ShaderData, KindSetUpChoosesTheTableEntry) {
    struct Case {
        const char* name;
        std::uint32_t kind, fvf, group;
        std::uint32_t binding_kind;  // also the table entry
    };
    // Kinds 5 and 10 depend on the part. The colour is bit 0x40 and the set count the digit above
    // the low byte: 0x242 has both colour and two sets and gives 6, while 0x142 gives 13, or 7
    // when the group is 2. The other kinds listed pass through unchanged.
    const Case cases[] = {
        {"fixed kind 2", 2, 0x102, 0, 2},
        {"fixed kind 3", 3, 0x102, 0, 3},
        {"5, morphing with colour", 5, 0x142, 2, 7},
        {"5, colour, two sets", 5, 0x242, 0, 6},
        {"5, colour, one set", 5, 0x142, 0, 13},
        {"5, no colour, three sets", 5, 0x302, 0, 5},
        {"5, no colour, one set", 5, 0x102, 0, 12},
        {"10, one set", 10, 0x102, 0, 10},
        {"10, no set", 10, 0x002, 0, 11},
        {"another kind", 8, 0x102, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderDevice device;
        PcShaderCache cache;
        PcShaderGlobals shader_globals;
        // A filled binding, so each word the set-up writes shows and the word
        // at +16 it leaves keeps the fill; the part and the material are only
        // read.
        std::uint8_t binding[24], part[44] = {}, material[88] = {};
        std::memset(binding, 0xA5, sizeof binding);
        Bytes b(binding, 24), p(part, 44), m(material, 88);
        p.put32(32, c.fvf);
        p.put32(40, c.group);
        // Built ahead of the call, while the three blocks still hold their starting bytes.
        const ts::GuestDiff own(std::span<const std::uint8_t>(binding), 0);
        const ts::GuestDiff read(std::span<const std::uint8_t>(part), 0), read_too(std::span<const std::uint8_t>(material), 0);
        material_kind_setup_4104d0(b, m, p, c.kind, device, cache, shader_globals);
        // Must stop the test on failure, because back() on an empty list is undefined. The
        // declaration is made first and gets 0x101, the shader 0x102.
        ASSERT_EQ(device.shaders.size(), 1u);
        EXPECT_EQ(device.shaders.back()[1], 0xA0000000u | c.binding_kind);
        // The shader is the last handle made, its declaration the one before.
        EXPECT_TRUE(own.wrote(ts::GuestWrites()
                                  .u32(0, device.next)
                                  .u32(4, device.next - 1)
                                  .u32(8, c.binding_kind)
                                  .u32(12, 0xFFFFFFFFu)
                                  .u32(20, 1)));
        EXPECT_TRUE(read.wrote(ts::GuestWrites()));
        EXPECT_TRUE(read_too.wrote(ts::GuestWrites()));
    }
    // Kind 1 links a shader from the part and material under the globals'
    // kind, for an FVF part and a morphing one alike.
    for (const std::uint32_t group : {0u, 2u}) {
        SCOPED_TRACE(group);
        ShaderDevice device;
        PcShaderCache cache;
        PcShaderGlobals shader_globals;
        shader_globals.mode = 1;
        shader_globals.linked_kind = 4;
        std::uint8_t binding[24] = {}, part[44] = {}, material[88] = {};
        Bytes b(binding, 24), p(part, 44), m(material, 88);
        p.put32(32, 0x142);
        p.put32(40, group);
        m.puti(24, 0);
        m.puti(44, -1);
        m.puti(64, -1);
        material_kind_setup_4104d0(b, m, p, 1, device, cache, shader_globals);
        EXPECT_EQ(b.u32(8), 4u);
        ASSERT_EQ(device.shaders.size(), 1u);
        // Feeds the key kept in the binding back to the linker, so the shader and the stored key
        // must agree whatever the key is.
        EXPECT_EQ(device.shaders.back(), link_vertex_shader_40e140(b.u32(12)));
        ASSERT_EQ(device.declarations.size(), 1u);
        // The morphing part's second positions come from stream 1.
        const bool second_stream =
            std::any_of(device.declarations[0].begin(), device.declarations[0].end(),
                        [](const PcVertexElement& e) { return e.stream == 1; });
        // Group 2 must add stream 1 to the declaration; group 0 must not.
        EXPECT_EQ(second_stream, group == 2);
    }
}

TEST_F(ShaderData, LinkKeyOfPartAndMaterial) {
    std::uint8_t part[44] = {}, material[88] = {};
    Bytes p(part, 44), m(material, 88);
    struct Case {
        // Where the values go: flags to material +4, layer0 to +8, texture0 to +24 and layer_any
        // to +68; fvf and group go to the part.
        std::uint32_t fvf, group, flags, layer0, layer_any;
        std::int32_t texture0;
        std::uint32_t key;
    };
    // A layer's texture set is read from bit 28 up and its code is the set plus one: 0x10000000
    // names set 1, giving code 2 and key 0x400. With 0x102 the declaration has set 0 alone, so the
    // same layer adds nothing. The larger factors hold a class above the four code bits: 44 is
    // class 2 with code 12.
    const Case cases[] = {
        {0x002, 0, 0, 0, 0, -1, 0},
        {0x006, 0, 0, 0, 0, -1, 2},
        {0x00A, 0, 0, 0, 0, -1, 4},
        {0x042, 2, 0, 0, 0, -1, 1 | 8},
        {0x002, 2, 0, 0, 0, -1, 1 | 16},
        {0x002, 0, 4, 0, 0, -1, 0x40},
        {0x002, 0, 5, 0, 0, -1, 0x60},
        {0x002, 0, 0, 0, 1, -1, 0x20},
        {0x002, 0, 0x18000001, 0, 0x80, -1, 0},   // lit test fails
        {0x002, 0, 0x08000001, 0, 0x80, -1, 0x20},  // one of the two flags only
        {0x002, 0, 0x18000001, 0, 0, -1, 0x20},     // no layer flag 0x80
        {0x102, 0, 0, 0x80, 0, 0, 44u << 9},
        {0x102, 0, 0, 0x08, 0, 0, 43u << 9},
        {0x102, 0, 0, 0x04, 0, 0, 25u << 9},
        {0x202, 0, 0, 0x10000000, 0, 0, 2u << 9},
        {0x402, 0, 0, 0x30000000, 0, 0, 4u << 9},   // set 3, the last a layer names
        {0x202, 0, 0, 0x40000000, 0, 0, 1u << 9},   // past set 3: set 0
        {0x102, 0, 0, 0x10000000, 0, 0, 0},       // no TEXCOORD1 in the declaration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        p.put32(32, c.fvf);
        p.put32(40, c.group);
        m.put32(4, c.flags);
        m.put32(8, c.layer0);
        m.put32(68, c.layer_any);
        m.puti(24, c.texture0);
        m.puti(44, -1);
        m.puti(64, -1);
        PcDeclaration d{};
        ASSERT_TRUE(d3dx_declarator_from_fvf(c.fvf, d));
        // The declaration is passed along with the part because the key depends on which texture
        // sets it really contains.
        EXPECT_EQ(material_config_40de10(p, m, &d), c.key);
    }
}

}  // namespace
