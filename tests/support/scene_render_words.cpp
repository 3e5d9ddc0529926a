#include "support/scene_render_words.h"

namespace velora::test_support {
namespace {

void put_stream(SyntheticImage& image, std::uint32_t at, std::initializer_list<std::uint32_t> tokens) {
    for (std::uint32_t t : tokens) {
        image.put32(at, t);
        at += 4;
    }
}

void put_declaration(SyntheticImage& image, std::uint32_t at, std::initializer_list<std::uint64_t> elements) {
    for (std::uint64_t e : elements) {
        image.put32(at, static_cast<std::uint32_t>(e));
        image.put32(at + 4, static_cast<std::uint32_t>(e >> 32));
        at += 8;
    }
}

}  // namespace

void place_scene_render_words(SyntheticImage& image) {
    // The token streams the renderer initialisation and the passes create.
    const std::uint32_t streams[] = {0x623CF0, 0x623D40, 0x623DA8, 0x623BB0, 0x623C88};
    for (std::uint32_t k = 0; k < 5; ++k) put_stream(image, streams[k], {0xFFFE0101, 0xB0000000 | k, 0x0000FFFF});
    // The six words at 0x73DBE4 name streams of their own.
    for (std::uint32_t k = 0; k < 6; ++k) {
        const std::uint32_t at = 0x625000 + 16 * k;
        image.put32(0x73DBE4 + 4 * k, at);
        put_stream(image, at, {0xFFFF0101, 0xC0000000 | k, 0x0000FFFF});
    }
    // Stage and blend tables of the combiner, small counting values.
    for (std::uint32_t base : {0x61E710u, 0x61E750u, 0x61E784u, 0x61E7B0u})
        for (std::uint32_t i = 0; i < 4; ++i) image.put32(base + 4 * i, (base & 0xFF) + i);
    // Constants.
    image.putf(0x625658, 0.5f);
    image.putf(0x625668, 0.25f);
    image.putf(0x6222CC, 1.0f);
    image.putf(0x6222DC, 2.0f);
    image.putf(0x628160, 0.75f);
    image.putf(0x6280BC, 3.0f);
    image.putf(0x619A34, 4.0f);
    image.put32(0x740C9C, kSceneShaderSwitch);
    // Fog constants.
    image.putf(0x61F63C, 1.5f);
    image.putf(0x61F640, 100.0f);
    image.putf(0x61F644, 0.001f);
    image.putf(0x61F648, 2.5f);
    image.putf(0x628158, 1000.0f);
    image.putf(0x62815C, 0.3f);
    image.putf(0x6280F0, 10.0f);
    // The linker's fragment table and its fragments.
    for (std::uint32_t k = 0; 0x73F004 + 4 * k <= 0x73F10C; ++k) {
        const std::uint32_t at = kSceneFragmentBase + kSceneFragmentStride * k;
        image.put32(0x73F004 + 4 * k, at);
        put_stream(image, at, {0xDEAD0000 | k, 0xF0000000 | k, 0x0000FFFF});
    }
    put_stream(image, 0x621648, {0xDEADFFFF, kSceneClosingToken, 0x0000FFFF});
    // Stored declarations: a position and a texture set, then the end.
    put_declaration(image, 0x625BE0, {0x0000000000000000ull | (std::uint64_t{0x00000002} << 32),
                                      0x000C0000ull | (std::uint64_t{0x00050001} << 32), 0x000000FFull | (std::uint64_t{17} << 32)});
    put_declaration(image, 0x625C10, {std::uint64_t{0x00000002} << 32, 0x000000FFull | (std::uint64_t{17} << 32)});
    // The vertex shader table.
    for (std::uint32_t k = 0; k < 16; ++k) {
        const std::uint32_t at = kSceneTableTokens + 12 * k;
        image.put32(0x74209C + 4 * k, at);
        put_stream(image, at, {0xFFFE0101, 0xA0000000 | k, 0x0000FFFF});
    }
}

}  // namespace velora::test_support
