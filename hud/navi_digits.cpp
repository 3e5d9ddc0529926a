// The navigation digit-string writer: animated digits, image digits and the
// text position of every other character.
#include <cstring>

#include "bridge/checked_convert.h"
#include "hud/navi_display.h"
#include "hud/navi_n.h"

namespace velora::platform {
namespace {

using navi_draw::bits;

}  // namespace

// Each digit becomes one draw record, placed by a running offset. Other characters draw no glyph
// but store a text position. Draws already emitted stay when a later one fails.
bool navi_digits_4ba9d0_impl(N& n, std::uint32_t style, std::int32_t x, std::int32_t y, std::string_view text,
                             std::uint32_t depth, float alpha) {
    // Checked before the style's record address is used, since there are only 44 styles. An
    // earlier failure address is kept.
    if (style >= 44) {
        if (n.s.missing == 0) n.s.missing = 0x4BA9F0;
        return false;
    }
    PcRaceMemory& m = n.m;
    const std::uint32_t record = 0x5C6DF8 + 16 * style;
    // The sign of this word picks the drawing path for every digit: zero or more is an animated
    // sprite, negative means separate images.
    const std::int32_t sprite = m.i32(record);
    const std::int32_t advance = m.i32(record + 4);
    const float dx = m.f32(record + 8);
    const float dy = m.f32(record + 12);
    // Screen sums wrap as the game's 32-bit additions do.
    const auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    std::int32_t offset = 0;
    for (const char ch : text) {
        if (ch == 0) break;
        RaceHudDraw r;
        if (ch < '0' || ch > '9') {
            const auto cx = static_cast<std::uint16_t>(x);
            // This position uses x without the running offset, and y moved by the advance.
            const auto cy = static_cast<std::uint16_t>(add(y, advance));
            m.put16(0x956BB8, cx);
            m.put16(0x956BBA, cy);
            m.put16(0x956BB4, cx);
            m.put16(0x956BB6, cy);
            r.kind = 0x42CC00;
            r.params[0] = cx;
            r.params[1] = cy;
        } else if (sprite >= 0) {
            const auto d = static_cast<std::uint32_t>(ch - '0');
            r.kind = 0x429580;
            r.params[0] = static_cast<std::uint32_t>(sprite);
            r.params[1] = bits((dx + static_cast<float>(offset)) + static_cast<float>(x));
            r.params[2] = bits(dy + static_cast<float>(y));
            // The offset is added to dx before x; another order could round the float differently.
            r.params[3] = depth;
            r.params[4] = d;
            r.params[5] = bits(alpha);
        } else {
            const auto d = static_cast<std::uint32_t>(ch - '0');
            const float a = alpha * 255.0f;
            r.kind = 0x42D280;
            // Each style has a row of 40 bytes, one image word for each of the ten digits.
            r.params[0] = m.u32(0x688DE0 + 40 * style + 4 * d);
            r.params[1] = static_cast<std::uint32_t>(driving::truncate_or(static_cast<float>(add(x, offset)) + dx));
            r.params[2] = static_cast<std::uint32_t>(driving::truncate_or(static_cast<float>(y) + dy));
            r.params[3] = 0;
            r.params[4] = bits(static_cast<float>(depth));
            // Alpha goes into the top byte over the current 24-bit colour: 1.0 becomes 255, or
            // 0xFF000000.
            r.params[5] = (m.u32(0x7551B4) & 0x00FFFFFFu) | (static_cast<std::uint32_t>(driving::truncate_or(a)) << 24);
        }
        n.emit(r);
        // Other characters advance too, so with an advance of 10 the digits of "1 2" stand at 0
        // and 20.
        offset = add(offset, advance);
    }
    return n.s.missing == 0;
}

bool navi_digits_4ba9d0(NaviPubServices& s, std::uint32_t style, std::int32_t x, std::int32_t y,
                        std::string_view text, std::uint32_t depth, float alpha) {
    return navi_guarded(s, [&] {
        N n(s, *s.memory);
        return navi_digits_4ba9d0_impl(n, style, x, y, text, depth, alpha);
    });
}

}  // namespace velora::platform
