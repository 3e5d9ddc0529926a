// The Thrill Chase panels of the navigation display: the request rows with
// the meter and its sprite, and the level panel.
#include <cstdio>
#include <cstring>

#include "hud/navi_display.h"
#include "hud/navi_quest.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

constexpr u32 kMinusFormat = 0x5C18C4;
using hud_local::kTable;
using hud_local::kTableEnd;

using navi_draw::bits;
using navi_draw::colour;
using navi_draw::latch;
using navi_draw::record;
using navi_draw::scene;

// Font 3 at unit scale in mode 1, then the minus sign at (x, y).
void minus(N& n, s32 x, s32 y, bool red) {
    n.emit(record(0x42CA60, {3}));
    n.emit(record(0x42CC60, {bits(1.0f), bits(1.0f)}));
    n.emit(record(0x42CCB0, {1}));
    // Without `red` no colour is emitted, so the sign takes whichever colour is in force.
    if (red) n.emit(record(0x42CCA0, {0xFFFF0000u}));
    n.text_position(x, y);
    RaceHudDraw sign = record(0x42CCE0, {kMinusFormat});
    sign.params[1] = '-';
    n.emit(sign);
}

std::string number(const char* format, s32 v) {
    // Sixteen bytes hold any 32-bit number with its sign; the longest, -2147483648, needs twelve
    // with the terminator.
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

u32 player_level(N& n) {
    return navi::level_44c940(n.m, n.m.u32(navi_event_work(n.m, navi_player_car(n.m)) + 0x68));
}

}  // namespace

// Draws one request row: badge, then digits, with the minus as a separate sign. The row is checked
// first because it indexes the five badges.
bool request_row_4bb9e0(N& n, u32 row, s32 value) {
    static constexpr u32 kBadges[5] = {0x2C003D, 0x2C003E, 0x2C003F, 0x2C0040, 0x2C0041};
    if (row >= 5) {
        latch(n, 0x4BBA18);
        return false;
    }
    scene(n, kBadges[row], 60.0f, 0.0f, 1, 1);
    const s32 y = static_cast<s32>(67 + 21 * row);
    if (value < 0) {
        value = navi_sub(0, value);
        // The sign moves 16 pixels left per digit to stay beside the right-aligned number: 542 for
        // -7, 526 for -45, 510 for -120.
        minus(n, value >= 100 ? 510 : value < 10 ? 542 : 526, y, true);
        colour(n, 0xFFFF0000u);
    } else {
        colour(n, 0xFFFFFFFFu);
    }
    if (!navi_digits_4ba9d0_impl(n, 10, 541, static_cast<s32>(83 + 21 * row), number("%3d", value), 1, 1.0f))
        return false;
    // Sets the colour back so that a red row does not tint what is drawn next.
    colour(n, 0xFFFFFFFFu);
    return true;
}

bool requests_4bcd50(N& n) {
    PcRaceMemory& m = n.m;
    const u32 level = player_level(n);
    // The rows below the player's level come from one array and the row at the level itself from
    // its own word. Level 4 fills the five rows; a higher one makes request_row_4bb9e0 refuse.
    for (u32 i = 0; i < level; ++i)
        if (!request_row_4bb9e0(n, i, m.i32(0x7F244C + 4 * i))) return false;
    if (!request_row_4bb9e0(n, level, m.i32(0x7F2464))) return false;
    const s32 meter = m.i32(0x7F1C80);
    // One frame per 370,000, held at frame 99 from 36,630,000 on. A meter of 18,500,000 shows
    // frame 50 and the number 1850.
    const s32 frame = meter / 370000 < 99 ? meter / 370000 : 99;
    scene(n, 0x2C006D, 0.0f, 0.0f, 0, static_cast<u32>(frame));
    constexpr u32 kHandle = 0x688B34;
    const u32 handle = m.u32(kHandle);
    FrontendSprites* sprites = n.s.sprites;
    if (m.u32(0x78026C) == 16 && m.u32(0x7F1CAC) == 0xFFFFFFFFu) {
        bool make = handle == 0xFFFFFFFFu;
        if (!make) {
            if (sprites == nullptr) {
                latch(n, 0x428880);
                return false;
            }
            // A held sprite with status 3 is released and made anew; with another status it is
            // left running.
            if (sprites->status(handle) == 3) {
                sprites->release(handle);
                make = true;
            }
        }
        if (make) {
            if (sprites == nullptr) {
                m.put32(kHandle, 0xFFFFFFFFu);
                latch(n, 0x428320);
            } else {
                const u32 made = sprites->create(0x2B000E, 6, 1, -1, -1, false, n.s.sprite_option);
                m.put32(kHandle, made);
                if (made != FrontendSprites::kNone) sprites->set_matrix(made, sprani_translation(166.0f, 182.0f));
            }
            // Sounds only when a sprite is due to be made, so it does not repeat on each call
            // while that sprite runs.
            n.sound(212);
        }
    } else if (handle != 0xFFFFFFFFu) {
        if (sprites != nullptr) sprites->release(handle);
        m.put32(kHandle, 0xFFFFFFFFu);
    }
    return navi_digits_4ba9d0_impl(n, 10, 518, 434, number("%4d", meter / 10000), 9, 1.0f);
}

bool level_4bd0a0(N& n) {
    PcRaceMemory& m = n.m;
    const u32 level = player_level(n);
    const u32 entry = 0x5C6FE0 + 4 * (level - 1);
    // The whole 4-byte entry has to lie inside the table; if not, its address is latched and
    // nothing is drawn.
    if (entry < kTable || entry + 4 > kTableEnd) {
        latch(n, entry);
        return false;
    }
    scene(n, m.u32(entry), 0.0f, 0.0f, 2, 1);
    s32 value = m.i32(0x7F2438 + 4 * (level - 1));
    s32 x = 355;
    const s32 row = m.i32(0x688B48);
    if (value < 0) {
        value = navi_sub(0, value);
        const s32 length = static_cast<s32>(number("%d", value).size());
        s32 sign = 388 - 16 * length;
        // -250 has its sign at 388 - 48 = 340 and its digits at 355. With four digits the sign
        // stays at 340 and the digits move 16 pixels right, to 371.
        if (value > 999) {
            sign = 340;
            x = 371;
        }
        // The sign is placed 16 above the digits' row, the same offset as in the request rows.
        minus(n, sign, navi_sub(row, 16), false);
    }
    if (!navi_digits_4ba9d0_impl(n, 10, x, row, number("%4d", value), 9, 1.0f)) return false;
    if (m.i32(0x7F2538 + 68 * level) > 0) scene(n, 0x2B0016, 40.0f, -10.0f, 2, 1);
    return true;
}

}  // namespace velora::platform
