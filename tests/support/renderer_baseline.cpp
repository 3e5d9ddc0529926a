// What every default synthetic image holds so that the scene renderer
// constructs over it: the pixel shader streams its start-up creates, each
// a version token, a body of exactly the word count the device's shader
// table gives that address (no-operation words, which the device decodes)
// and the end token; the shadow volumes' vs_1_1 stream at 0x623E38 and the
// race effects' ps_1_1 stream at 0x623830, made the same way; the six
// stream pointers at 0x73DBE4; and the
// overlapping stage, blend-factor and blend-operation tables at 0x61E750,
// 0x61E784 and 0x61E7B0 filled with values each of their readers accepts.
// The vertex shaders the model banks make come from the linker table at
// 0x73F004..0x73F10C and the per-kind table at 0x74209C; both name one
// vs_1_1 blob of the device's table written here with a small program of
// the image's own (declare the position, transform it by the matrix the
// world transform puts in c64..c67, write a white diffuse colour), so every
// linked or fixed shader is a chain of that blob and the device takes it.
// Tests that need recognisable values place their own over these.
#include "support/synthetic_image.h"

#include "d3d9/pc_shader.h"

#include <iterator>
#include <stdexcept>

namespace velora::test_support {
namespace {

struct Stream {
    std::uint32_t address;
    std::uint32_t words;
};
// The pixel shader 1.1 streams of the renderer start-up, with the body
// lengths of their entries in the device's shader table.
constexpr Stream kStartStreams[] = {
    {0x623CF0, 17}, {0x623D40, 23}, {0x623DA8, 34}, {0x623BB0, 51}, {0x623C88, 23},
};

// Made on first use by the car code: the shadow volume vertex shader and
// the race effects' pixel shader.
constexpr Stream kCarVertexStream = {0x623E38, 19};
constexpr Stream kEffectsPixelStream = {0x623830, 23};

void put_stream(SyntheticImage& image, const Stream& s, std::uint32_t version) {
    image.put32(s.address, version);
    for (std::uint32_t i = 0; i < s.words; ++i) image.put32(s.address + 4 + 4 * i, 0);
    image.put32(s.address + 4 + 4 * s.words, 0x0000FFFF);
}

// Token forms of the shader instructions used below.
constexpr std::uint32_t kDcl = 0x0000001F, kDef = 0x00000051, kMov = 0x00000001, kM4x4 = 0x00000014;
constexpr std::uint32_t kUsagePosition = 0x80000000, kUsageColour = 0x8000000A;  // index 0 each
constexpr std::uint32_t kInputV0Write = 0x900F0000, kInputV0 = 0x90E40000;
constexpr std::uint32_t kInputV5Write = 0x900F0005, kInputV5 = 0x90E40005;
constexpr std::uint32_t kOutPosition = 0xC00F0000, kOutDiffuse = 0xD00F0000;
constexpr std::uint32_t kConst64 = 0xA0E40040;
constexpr std::uint32_t kOne = 0x3F800000;

// The body of the shared vertex program, sixteen words: the position
// through the world-view-projection matrix, the vertex colour (black where
// a declaration has none) as the diffuse colour.
constexpr std::uint32_t kTransformBody[] = {
    kDcl, kUsagePosition, kInputV0Write,      // dcl_position v0
    kDcl, kUsageColour, kInputV5Write,        // dcl_color v5
    kM4x4, kOutPosition, kInputV0, kConst64,  // m4x4 oPos, v0, c64
    kMov, kOutDiffuse, kInputV5,              // mov oD0, v5
    0, 0, 0,                                  // nop
};

// The first vs_1_1 blob whose body length fits the program exactly.
const velora::platform::PcShaderBlob& transform_blob() {
    for (const auto& b : velora::platform::PcShaderBlobs)
        if (b.version == velora::platform::kPcVs11 && b.count == std::size(kTransformBody)) return b;
    throw std::logic_error("no vertex blob of the transform program's length");
}

void place_vertex_programs(SyntheticImage& image) {
    const velora::platform::PcShaderBlob& blob = transform_blob();
    image.put32(blob.address, blob.version);
    for (std::uint32_t i = 0; i < blob.count; ++i) image.put32(blob.address + 4 + 4 * i, kTransformBody[i]);
    image.put32(blob.address + 4 + 4 * blob.count, 0x0000FFFF);
    // The linker reads its fragments from 4 bytes past each word's address:
    // every word names the same blob; the closing fragment at 0x621648 is
    // the empty blob there, its end token right after its leading word.
    image.put32(0x621648, velora::platform::kPcVs11);
    image.put32(0x62164C, 0x0000FFFF);
    for (std::uint32_t at = 0x73F004; at <= 0x73F10C; at += 4) image.put32(at, blob.address);
    for (std::uint32_t k = 0; k < 16; ++k) image.put32(0x74209C + 4 * k, blob.address);
}

// The material pixel program is made of: a def whose operands the
// renderer reads from 0x61E9CC (the body of ps11_6 after its def token),
// the lists the three matching tables name (records of key, second key,
// list address) and the closing part from 0x61EDC8 (the body of ps11_49).
// Every list names an empty blob; the closing part copies the diffuse
// colour to the result, so a material shows its vertex colour.
constexpr std::uint32_t kPsDefBlob = 0x61E9C4, kPsEmptyBlob = 0x61E9E4, kPsClosingBlob = 0x61EDC4;
constexpr std::uint32_t kPs14EmptyBlob = 0x61EDE8;
constexpr std::uint32_t kPsTemp0Write = 0x800F0000, kPsConst7Def = 0xA00F0007;

void put_blob(SyntheticImage& image, std::uint32_t address, std::uint32_t version,
              std::initializer_list<std::uint32_t> body, std::uint32_t words) {
    image.put32(address, version);
    std::uint32_t i = 0;
    for (std::uint32_t t : body) image.put32(address + 4 + 4 * i++, t);
    for (; i < words; ++i) image.put32(address + 4 + 4 * i, 0);
    image.put32(address + 4 + 4 * words, 0x0000FFFF);
}

void place_pixel_programs(SyntheticImage& image) {
    using velora::platform::kPcPs11;
    using velora::platform::kPcPs14;
    put_blob(image, kPsDefBlob, kPcPs11, {kDef, kPsConst7Def, kOne, kOne, kOne, kOne}, 6);
    put_blob(image, kPsEmptyBlob, kPcPs11, {}, 0);
    put_blob(image, kPs14EmptyBlob, kPcPs14, {}, 0);
    put_blob(image, kPsClosingBlob, kPcPs11, {kMov, kPsTemp0Write, kInputV0}, 7);
    struct Table {
        std::uint32_t address, records, list;
    };
    const Table tables[] = {{0x61F560, 9, kPsEmptyBlob},  {0x61F320, 24, kPsEmptyBlob}, {0x61F240, 9, kPsEmptyBlob},
                            {0x61F5D0, 9, kPs14EmptyBlob}, {0x61F440, 24, kPs14EmptyBlob}, {0x61F2B0, 9, kPs14EmptyBlob}};
    for (const Table& t : tables)
        for (std::uint32_t i = 0; i < t.records; ++i) image.put32(t.address + 12 * i + 8, t.list);
}

void place_renderer_baseline(SyntheticImage& image) {
    place_vertex_programs(image);
    place_pixel_programs(image);
    for (const Stream& s : kStartStreams) put_stream(image, s, 0xFFFF0101);
    put_stream(image, kCarVertexStream, 0xFFFE0101);
    put_stream(image, kEffectsPixelStream, 0xFFFF0101);
    for (std::uint32_t k = 0; k < 6; ++k) image.put32(0x73DBE4 + 4 * k, kStartStreams[k % 5].address);
    // Stage modes only (0x61E750..0x61E783): modulate.
    for (std::uint32_t at = 0x61E750; at < 0x61E784; at += 4) image.put32(at, 4);
    // Stage modes and blend factors (..0x61E7AF): one.
    for (std::uint32_t at = 0x61E784; at < 0x61E7B0; at += 4) image.put32(at, 2);
    // Stage modes, blend factors and blend operations (..0x61E7C3): the
    // value all three accept. The words from 0x61E7C4 belong to a shader.
    for (std::uint32_t at = 0x61E7B0; at < 0x61E7C4; at += 4) image.put32(at, 1);
}

const SyntheticImagePlacer place_baseline(place_renderer_baseline);

}  // namespace
}  // namespace velora::test_support
