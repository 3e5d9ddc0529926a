// What every default synthetic image holds so that the scene renderer
// constructs over it: the pixel shader streams its start-up creates, each
// a version token, a body of exactly the word count the device's shader
// table gives that address (no-operation words, which the device decodes)
// and the end token; the shadow volumes' vs_1_1 stream at 0x623E38 and the
// race effects' ps_1_1 stream at 0x623830, made the same way; the six
// stream pointers at 0x73DBE4; and the
// overlapping stage, blend-factor and blend-operation tables at 0x61E750,
// 0x61E784 and 0x61E7B0 filled with values each of their readers accepts.
// Tests that need recognisable values place their own over these.
#include "support/synthetic_image.h"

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

void place_renderer_baseline(SyntheticImage& image) {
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
