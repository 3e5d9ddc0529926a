// The speedometer cluster: speed digits with their unit label and
// highlight, the rev needle, the gear read-out and the warning sprite.
#include <cstdio>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "hud/navi_display.h"
#include "hud/navi_n.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

using driving::X87;
using navi_draw::bits;
using navi_draw::latch;

RaceHudDraw sprite_at_origin(std::uint32_t sprite, std::uint32_t layer) {
    RaceHudDraw r;
    r.kind = 0x429530;
    r.params[0] = sprite;
    r.params[1] = bits(0.0f);
    r.params[2] = bits(0.0f);
    r.params[3] = layer;
    r.params[4] = 0;
    return r;
}

// Gives a held handle back and marks the word free, with or without a
// sprite table.
void release_word(N& n, std::uint32_t word) {
    // A negative word means no handle is held, so calling this again after a release does nothing.
    if (n.m.i32(word) < 0) return;
    if (n.s.sprites != nullptr) n.s.sprites->release(n.m.u32(word));
    n.m.put32(word, 0xFFFFFFFFu);
}

}  // namespace

// Draws the speed in one of two styles. The highlight sprite is created when the highlighted style
// starts and released as soon as the plain style is drawn.
bool speed_4bcf10(N& n, std::uint32_t car) {
    PcRaceMemory& m = n.m;
    const bool kmh = m.u32(0x7C24BC) == 0;
    // The label sprites and the scale go to game memory first, because the lines below read them
    // back from there.
    m.put32(0x844778, kmh ? 0x2C00AFu : 0x2C00B1u);
    m.put32(0x842C0C, kmh ? 0x2C00AEu : 0x2C00B0u);
    m.putf(0x688B30, kmh ? 1.0f : 0.6215f);
    // A speed of 200 with the second scale gives 124.3, shown as 124, since the fraction is cut
    // off and not rounded.
    const X87 shown = X87(m.f32(0x688B30)) * X87(m.f32(car + 0x1F8));
    char text[16];
    std::snprintf(text, sizeof text, "%03d", driving::truncate_or(shown.value));

    const auto turn = static_cast<std::int16_t>(m.u16(car + 0x162));
    // Both conditions must hold: the value at +0xE68 above 0.18, and a turn within 1499 either
    // way.
    const bool highlighted = m.f32(car + 0xE68) > 0.18f && turn >= -1499 && turn <= 1499;
    if (!highlighted) {
        if (!navi_digits_4ba9d0_impl(n, 2, 120, 401, text, 9, 1.0f)) return false;
        n.emit(sprite_at_origin(m.u32(0x844778), 5));
        release_word(n, 0x844700);
        return true;
    }
    if (!navi_digits_4ba9d0_impl(n, 11, 120, 401, text, 9, 1.0f)) return false;
    n.emit(sprite_at_origin(m.u32(0x842C0C), 5));
    // Creates the sprite only when no handle is held, so repeated calls reuse it.
    if (m.i32(0x844700) < 0) m.put32(0x844700, n.sprite_create(0x2C00CC, 5, 0));
    const float play = m.u32(0x780258) == 1 && m.f32(car + 0x1C4) > m.f32(car + 0xE64) ? 6.0f : 1.0f;
    // The playing speed is set on each highlighted call because its condition can change while the
    // sprite lives. A missing table or a refused handle latches a fault, which the return value
    // then reports.
    if (n.s.sprites == nullptr || !n.s.sprites->set_speed(m.u32(0x844700), play)) latch(n, 0x428800);
    return n.s.missing == 0;
}

// Draws the needle as one of 180 frames of a sprite picked by the car's signed byte at +0x11.
bool needle_4b8f30(N& n, std::uint32_t car) {
    PcRaceMemory& m = n.m;
    const auto index = static_cast<std::int8_t>(m.u8(car + 0x11));
    // The entry's address wraps in 32 bits as the game's sum does.
    const std::uint32_t entry = 0x5C6C00u + 4u * static_cast<std::uint32_t>(std::int32_t{index});
    // A negative index would read before the table. The fault carries the address of that entry:
    // -1 gives 0x5C6BFC.
    if (index < 0) {
        latch(n, entry);
        return false;
    }
    const std::uint32_t sprite = m.u32(entry);
    // The revs word is unsigned: 0xFFFFFFFF is 4,294,967,295, not -1.
    const X87 revs(m.u32(car + 0x20C));
    // 10,000 revs span the 180 frames, so 5,050 revs work out at 90.9 and give frame 90.
    const X87 turned = revs * X87(0.0001f) * X87(180.0f);
    std::int32_t frame = driving::truncate_or(turned.value);
    // Frames run from 0 to 179. At 12,050 revs the result is 216, which is held at the last frame.
    if (frame > 179) frame = 179;
    RaceHudDraw r;
    r.kind = 0x4289B0;
    r.params[0] = sprite;
    r.params[1] = 2;
    r.params[3] = static_cast<std::uint32_t>(frame);
    r.params[4] = 0;
    const std::array<float, 16> matrix = sprani_translation(-219.0f, 127.0f);
    std::memcpy(r.matrix, matrix.data(), sizeof r.matrix);
    n.emit(r);
    return true;
}

bool gear_4b9010(N& n, std::uint32_t car) {
    PcRaceMemory& m = n.m;
    // The gear limit is reached through the pointer at +0x2B4, so that pointer must be valid
    // before this is called.
    const std::uint32_t limit = m.u32(m.u32(car + 0x2B4) + 0x10A0);
    n.emit(sprite_at_origin(limit == 5 ? 0x2C00A1u : 0x2C00A2u, 8));
    // Unsigned, as the limit compare takes it: a wrapped gear word shows
    // gear 6 rather than reading before the table.
    const std::uint32_t gear = m.u32(car + 0x208);
    // Gear 0 shares the entry of gear 1, at 0x5C6DAC. A gear of 9 is clamped to 6 and reads
    // 0x5C6DC0.
    const std::uint32_t entry = gear == 0 ? 0x5C6DACu : 0x5C6DA8u + 4u * (gear < 6 ? gear : 6u);
    n.emit(sprite_at_origin(m.u32(entry), 9));
    // The images and the extra record below are for cars whose byte at +0x13 is 1; for the others
    // the read-out ends here.
    if (m.u8(car + 0x13) != 1) return true;
    const auto image = [&](std::uint32_t sprite, std::uint32_t y) {
        RaceHudDraw r;
        r.kind = 0x42D280;
        r.params[0] = sprite;
        r.params[1] = 149;
        r.params[2] = y;
        r.params[3] = 0;
        r.params[4] = bits(4.0f);
        r.params[5] = 0xFFFFFFFFu;
        n.emit(r);
    };
    image(0x2C00D3, 306);
    image(0x2C0115, 326);
    // Compares the unclamped gear with the limit, so nothing is emitted once the car is in its
    // highest gear.
    if ((m.u32(0x95AF0C) & 8) != 0 && m.u32(car + 0x48) > 7900 && gear < limit) {
        RaceHudDraw r;
        r.kind = 0x42D5F0;
        r.params[0] = 0x30002;
        r.params[1] = 40;
        r.params[2] = 18;
        r.params[3] = bits(5.0f);
        r.params[4] = 0xFFFFFFFFu;
        r.params[5] = 0x8000;
        n.emit(r);
    }
    return true;
}

// Keeps one sprite alive while all four conditions hold. The handle at 0x842BF0 carries over
// between calls: it is created once and released when a condition fails.
void warning_4ba070(N& n, std::uint32_t car) {
    PcRaceMemory& m = n.m;
    const bool shown = m.i16(0x8446E8) <= 0 && m.i16(0x8447F4) <= 0 && m.u8(car + 0x13) == 1 &&
                       m.u32(car + 0xE80) != 0;
    if (!shown) {
        release_word(n, 0x842BF0);
        return;
    }
    if (m.i32(0x842BF0) < 0) m.put32(0x842BF0, n.sprite_create(0x2C00A0, 4, 0));
}

}  // namespace velora::platform
