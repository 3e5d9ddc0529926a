// What the HUD's draw execution is tested with: a context with the 2D
// runtime over a logging flush device, a matrix stack, a font pack whose
// font 9 has glyphs for every printable character, and a reader of the
// image records queued in one list, in list order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/font_pack.h"
#include "hud/race_hud_display.h"
#include "install/pack_bytes.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"
#include "tests/race/sprite_flush_fixture.h"

namespace velora::test_support {

// One queued image record as the tests read it back.
struct QueuedImage {
    std::uint32_t texture = 0;
    float scale_x = 0, scale_y = 0, x = 0, y = 0;
    std::uint32_t colour = 0;
};

inline platform::FrontendFontPack hud_fonts() {
    platform::FrontendFontPack pack;
    for (std::uint32_t i = 0; i < 10; ++i) pack.fonts[i].index = i;
    platform::FrontendFont& f = pack.fonts[9];
    f.metric_a = 10;
    f.metric_b = 10;
    f.first_char = 32;
    f.glyph_count = 96;
    f.glyphs.assign(192, 0);
    for (std::size_t k = 0; k < 96; ++k) {
        f.glyphs[2 * k] = k == 0 ? 0 : 6;  // the space has no glyph
        f.glyphs[2 * k + 1] = 8;
    }
    f.texture.width = 160;
    f.texture.height = 60;
    return pack;
}

struct HudExec {
    FlushBench bench;
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    platform::FrontendFontPack fonts = hud_fonts();

    HudExec() {
        driving::pc_matrix_identity(stack);
        context->frontend.font_pack = &fonts;
        // Banks the tests do not load are never tried from files.
        for (std::uint32_t b = 0; b < platform::kSpriteBankCount; ++b) rt().bank_status[b] = "test";
    }
    platform::NativeSprite2d& rt() { return platform::native_sprite2d(*context); }
    platform::PcSprite2dState& s() { return rt().sprite_state; }
    platform::NativeRaceHudRuntime& hud() { return platform::native_race_hud(*context); }

    void run(std::vector<platform::RaceHudDraw> draws) {
        hud().draws = std::move(draws);
        platform::run_navi_draws(*context, hud(), bench.device, stack);
    }

    // The image records of list `list`, first to last.
    std::vector<QueuedImage> queued(std::uint32_t list) {
        using platform::pack_bytes::le32;
        using platform::pack_bytes::lef;
        std::vector<QueuedImage> out;
        const std::uint32_t head = s().list_heads[list];
        if (head == 0) return out;
        for (std::uint32_t e = le32(s().node(head, 16)); e != 0 && out.size() < platform::kSpriteNodeCount;
             e = le32(s().node(e, 16))) {
            const std::uint8_t* r = s().node(e, platform::kSpriteNodeSize) + 16;
            out.push_back({le32(r), lef(r + 20), lef(r + 24), lef(r + 36), lef(r + 40), le32(r + 44)});
        }
        return out;
    }
    std::uint32_t notes(std::uint32_t address) {
        const auto it = hud().missing.find(address);
        return it == hud().missing.end() ? 0 : it->second;
    }
};

// Record builders.
inline platform::RaceHudDraw draw(std::uint32_t kind, std::vector<std::uint32_t> words = {}) {
    platform::RaceHudDraw r;
    r.kind = kind;
    for (std::size_t k = 0; k < words.size() && k < 7; ++k) r.params[k] = words[k];
    return r;
}
inline std::uint32_t bits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
inline platform::RaceHudDraw short_text(const std::string& text) {
    platform::RaceHudDraw r = draw(0x42CCE0);
    std::memcpy(reinterpret_cast<char*>(&r.params[1]), text.data(), std::min<std::size_t>(text.size(), 24));
    return r;
}
inline platform::RaceHudDraw long_text(const std::string& text) {
    platform::RaceHudDraw r = draw(0x42CDD0);
    std::memcpy(r.data, text.data(), std::min<std::size_t>(text.size(), 72));
    return r;
}

}  // namespace velora::test_support
