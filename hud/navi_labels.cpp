// Rank labels over the rivals just ahead of the player: sorted by rank,
// placed over each car, faded by distance, with the rank's digits, suffix
// and plate (or a marker in missions and for the podium ranks).
#include <algorithm>
#include <cstring>

#include "bridge/checked_convert.h"
#include "hud/navi_display.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

using navi_draw::bits;
using navi_draw::latch;

void label_image(N& n, u32 sprite, s32 x, s32 y, u32 colour) {
    RaceHudDraw r;
    r.kind = 0x42D280;
    r.params[0] = sprite;
    r.params[1] = static_cast<u32>(x);
    r.params[2] = static_cast<u32>(y);
    r.params[4] = bits(0.0f);
    r.params[5] = colour;
    n.emit(r);
}

// Unlike label_image, this record carries its position as floats and the fade as a separate
// factor, not inside a colour word.
void marker(N& n, u32 sprite, s32 x, s32 y, float alpha) {
    RaceHudDraw r;
    r.kind = 0x429580;
    r.params[0] = sprite;
    r.params[1] = bits(static_cast<float>(x));
    r.params[2] = bits(static_cast<float>(y));
    r.params[5] = bits(alpha);
    n.emit(r);
}

bool rival_labels(NaviPubServices& s, u32 player) {
    N n(s, *s.memory);
    PcRaceMemory& m = n.m;
    // Unless the LAN branch replaces it, this divisor exceeds any 16-bit position, so the
    // remainder taken later changes nothing and `own` needs no reduction.
    s32 wrap = 0xFFFFFF;
    s32 own = m.u16(player + 0x260);
    const u32 lan = m.u32(0x80FB0C);
    if (lan != 0 && m.u32(lan + 24) > 1) {
        wrap = m.i16(0x804388);
        // Zero has to be refused before the remainder just below divides by it.
        if (wrap == 0) {
            latch(n, 0x4BAD5C);
            return false;
        }
        own %= wrap;
    }
    const u32 count = m.u32(0x680AD4);
    if (m.u32(0x80FB2C) < 2 || count <= 1) return true;
    u32 cars[8];
    u32 found = 0;
    // Visits count - 1 entries: a count of 6 reads entries 0 to 4. The early return above
    // guarantees a count of at least 2.
    for (u32 j = 0; j + 2 <= count; ++j) {
        const std::uint8_t state = m.u8(0x79FB51 + j);
        const u32 car = m.u32(0x799D54 + 60 * j);
        if ((state & 3) != 2 || (state & 0x10) != 0 || (m.u32(car + 8) & 0x20000000) != 0) continue;
        if (found == 8) {
            latch(n, 0x4BADC3);
            return false;
        }
        cars[found++] = car;
    }
    // Ascending order of the rank byte lets the drawing loop stop at the first rival ranked behind
    // the player. The `+ 1 < found` form keeps an empty list from wrapping the unsigned count.
    for (u32 pass = 0; pass + 1 < found; ++pass)
        for (u32 k = 0; k + 1 < found; ++k)
            if (m.u8(cars[k] + 0xC36) > m.u8(cars[k + 1] + 0xC36)) std::swap(cars[k], cars[k + 1]);
    if (s.matrix_stack == nullptr) {
        latch(n, 0x4BAEAA);
        return false;
    }
    const u32 race_state = m.u32(0x78026C);
    for (u32 k = 0; k < found; ++k) {
        const u32 car = cars[k];
        const s32 rank = m.u8(car + 0xC36);
        // Ranks count from zero. For a player at 5, rivals at 0 and 1 are skipped, 2 to 5 go on,
        // and 6 ends the loop.
        const s32 h = static_cast<s32>(m.u8(player + 0xC36)) - rank;
        if (h < 0) break;
        if (h > 3) continue;
        const NaviScreenPoint p = navi_place_car(n, car, 1.0f);
        // Written as a negated range so that a depth that is not a number is rejected too.
        if (!(p.z >= -500.0f && p.z <= 200.0f)) continue;
        s32 pos = m.u16(car + 0x260);
        if (wrap != 0 && wrap != -1) pos %= wrap;
        const s32 w = pos - own;
        if (w < -26 || w > 127) continue;
        float a = p.x, c = p.y, e = 1.0f;
        if (race_state != 13 && race_state != 15) {
            // A positive depth lies behind the camera, where the projection mirrors x, so the sign
            // is turned back; such a label also goes to the bottom edge below.
            if (p.z > 0.0f) a = -a;
            const float slope = w < 0 ? -0.03846154f : 0.007874016f;
            // The lower of two fades wins. One falls from 1 at equal positions to 0 at w = -26 or
            // 127, the other from 1 at depth 0 to 0 at depth 200 or -500. With w = -13 and z =
            // -100 they are 0.5 and 0.8, so e is 0.5.
            e = std::min(1.0f - slope * static_cast<float>(w), 1.0f - p.z * (p.z > 0.0f ? 0.005f : -0.002f));
            c = p.z > 0.0f ? -220.0f : std::max(c, -220.0f);
            a = std::clamp(a, -290.0f, 290.0f);
        }
        bool visible = false;
        if (!line_of_sight_4ba0e0(n, car, visible)) return false;
        if (!visible) continue;
        const s32 number = rank + 1;
        const s32 y0 = driving::truncate_or(240.0f - c - 32.0f), x0 = driving::truncate_or(a);
        const u32 style = m.u32(0x7D2698);
        u32 suffix;
        // In style 0, places 10 to 19 share one suffix whatever their last digit, which 11, 12 and
        // 13 need; other places go by last digit through a table. A nonzero style only tells first
        // place from the rest.
        if (style != 0)
            suffix = rank != 0 ? 0x5C6C84 : 0x5C6C78;
        else if (rank >= 9 && rank <= 18)
            suffix = 0x5C6C84;
        else
            suffix = 0x5C6C78 + 4 * m.u32(0x688D68 + 4 * static_cast<u32>(number % 10));
        const u32 mission = m.u32(0x83637C);
        const u32 kind = mission == 0 ? 0 : m.u32(mission + 0x20);
        if (m.u8(0x836374) != 0 && (kind == 2 || kind == 3 || kind == 6)) {
            marker(n, 0x2C00CB, navi_add(x0, 320), navi_sub(y0, 12), e);
        } else if (rank <= 2) {
            marker(n, 0x2B0047 + static_cast<u32>(rank), navi_add(x0, 320), navi_sub(y0, 12), e);
        } else {
            // Full strength is 224, not 255: e = 0.5 gives 112, so the colour word is 0x70FFFFFF.
            const u32 colour = static_cast<u32>(driving::truncate_or(e * 224.0f)) << 24 | 0xFFFFFFu;
            const u32 units = static_cast<u32>(number % 10), tens = static_cast<u32>(number / 10);
            // Signed nudges per digit. In 12, the nudge of the 2 moves both digits, while that of
            // the 1 moves only itself.
            const s32 au = static_cast<std::int8_t>(m.u8(0x5C6F80 + units));
            const bool one = number < 10;
            if (one) {
                label_image(n, m.u32(0x5C6D70 + 4 * units), navi_add(x0, au + 294), navi_sub(y0, 24), colour);
            } else {
                const s32 bt = static_cast<std::int8_t>(m.u8(0x5C6F74 + tens));
                label_image(n, m.u32(0x5C6D70 + 4 * tens), navi_add(x0, au + bt + 284), navi_sub(y0, 24), colour);
                label_image(n, m.u32(0x5C6D70 + 4 * units), navi_add(x0, au + 302), navi_sub(y0, 24), colour);
            }
            // The address can depend on a table word, so it is bounded before the read, and a bad
            // one is itself latched as the fault.
            if (suffix < 0x5C6C00 || suffix > 0x5C70BC) {
                latch(n, suffix);
                return false;
            }
            const bool raised = style == 3 || style == 4;
            label_image(n, m.u32(suffix), navi_add(x0, (one ? 312 : 320) + (raised ? 2 : 0)),
                  navi_sub(y0, raised ? 27 : 23), colour);
            label_image(n, 0x2B0095, navi_add(x0, 308), y0, colour);
        }
    }
    // A fault already latched in these services also makes the answer false, even when the labels
    // were drawn.
    return n.s.missing == 0;
}

}  // namespace

bool navi_rival_labels_4bad20_impl(NaviPubServices& s, u32 car) { return rival_labels(s, car); }

}  // namespace velora::platform
