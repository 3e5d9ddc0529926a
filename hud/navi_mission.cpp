// The mission panel of race variants 6 and 9: badges, progress bars, the
// mission's score or time against its rival, then the rival labels; and
// the lookup of the mission's rival record.
#include <cstdio>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "hud/navi_display.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;
using driving::X87;

using navi_draw::bits;
using navi_draw::scene;

void mission_image(N& n, u32 sprite, s32 x, s32 y) {
    RaceHudDraw r;
    r.kind = 0x42D280;
    r.params[0] = sprite;
    r.params[1] = static_cast<u32>(x);
    r.params[2] = static_cast<u32>(y);
    r.params[4] = bits(4.0f);
    r.params[5] = 0xFFFFFFFFu;
    n.emit(r);
}

// A distance along the course as a frame of the 180-frame progress bar.
u32 progress(u32 distance, X87 length) {
    // For example, 1500 along a course of 6000 gives frame 45.
    return static_cast<u32>(driving::truncate_or((X87(distance) / length * X87(180.0f)).value));
}

// Keeps the row at seven digits: 4200 becomes "0004200", and anything from 10000000 up shows as
// all nines.
std::string score_text(u32 score) {
    if (score >= 10000000) return "9999999";
    char text[16];
    std::snprintf(text, sizeof text, "%07d", static_cast<int>(score));
    return text;
}

// Divides by six, rounding up: 600 gives "0100" and 601 gives "0101".
std::string time_units(u32 score) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", static_cast<int>((score + 5) / 6));
    return text;
}

}  // namespace

// Answers 0 without a table or when the word at 0x80FB2C is below 2, and callers must test for
// that before reading the record. A negative index falls back to the word at +36 of the record
// that 0x80FB1C points to, and a negative one there to entry 0. Records are 160 bytes apart.
std::uint32_t N::rival_47da80() {
    const u32 table = m.u32(0x80FB00);
    if (table == 0 || m.u32(0x80FB2C) < 2) return 0;
    s32 index = m.i32(0x64E190);
    if (index < 0) index = m.i32(m.u32(0x80FB1C) + 36);
    if (index < 0) index = 0;
    return table + 160 * static_cast<u32>(index);
}

// Draws the fixed badges first, then the bars, the figures and finally the rival labels. A failure
// in the figures returns at once, so the labels are not attempted.
bool mission_4bed13(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    const u32 mission = m.u32(0x83637C);
    const u32 kind = mission == 0 ? 0 : m.u32(mission + 0x20);
    scene(n, 0x2C004C, 3, 0);
    if (kind == 2 || kind == 3 || kind == 6) scene(n, 0x2C002F, 3, 0);
    switch (m.u32(0x7D33C0)) {
        case 1: scene(n, 0x2C0118, 1, 0); break;
        case 2: scene(n, 0x2C0119, 1, 0); break;
        case 3: scene(n, 0x2C011A, 1, 0); break;
        case 4: scene(n, 0x2D0001, 1, 0); break;
        case 14: scene(n, 0x2D0002, 1, 0); break;
        default: break;
    }
    const X87 length(m.u32(0x803710));
    const u32 rival = n.rival_47da80();
    // The rival's bar precedes the player's on the same layer, and is left out when there is no
    // rival record.
    if (rival != 0) scene(n, 0x2C011B, 0, progress(m.u32(rival + 60), length));
    scene(n, 0x2C011C, 0, progress(m.u16(car + 0x260), length));
    if (m.u8(0x836374) != 0) {
        const u32 score = m.u32(0x836388);
        if (kind == 2 || kind == 3) {
            // Any one of three conditions on the car switches its score to digit style 13. The
            // middle byte is read as signed, so 0x80 and above do not count as positive.
            const bool marked = (m.u8(car + 0x244) & 0x9C) != 0 || static_cast<std::int8_t>(m.u8(car + 0xDA4)) > 0 ||
                                (m.u8(car + 6) & 1) != 0;
            if (!navi_digits_4ba9d0_impl(n, marked ? 13 : 1, 481, 73, score_text(score), 9, 1.0f)) return false;
            if (rival != 0) {
                if (!navi_digits_4ba9d0_impl(n, 1, 481, 103, score_text(m.u32(rival + 152)), 9, 1.0f)) return false;
                mission_image(n, 0x2C027B, navi_add(m.i32(0x688D60), 481), navi_add(m.i32(0x688D64), 103));
            }
        } else if (kind == 6) {
            // The two rows take opposite digit styles: when this holds, the player's figure has 13
            // and the rival's 1; otherwise they swap. Without a rival the player's row has style 1
            // and the second row is absent.
            const bool ahead = rival != 0 && m.u8(rival + 116) == 0;
            mission_image(n, 0x2C019E, 481, 54);
            if (!navi_digits_4ba9d0_impl(n, ahead ? 13 : 1, 551, 73, time_units(score), 9, 1.0f)) return false;
            if (rival != 0) {
                mission_image(n, 0x2C019E, 481, 84);
                if (!navi_digits_4ba9d0_impl(n, ahead ? 1 : 13, 551, 103, time_units(m.u32(rival + 152)), 9, 1.0f))
                    return false;
                mission_image(n, 0x2C027B, navi_add(m.i32(0x688D60), 501), navi_add(m.i32(0x688D64), 103));
            }
        } else if (kind == 0 || kind == 1) {
            if (!position_4b9d80(n, car)) return false;
        }
    }
    // Runs even when the byte at 0x836374 is zero and the figures were skipped. Its answer also
    // reflects a fault latched earlier.
    return navi_rival_labels_4bad20_impl(n.s, car);
}

}  // namespace velora::platform
