// The logo sequence's event routines: fades timed against the mode timer,
// the logo sprite, a timed animation, the centred caption and the step to
// the next game mode.
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_mode_callbacks.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kLogoSprite = 0x68479C;
constexpr u32 kAnimationSprites = 0x6847A8, kThreshold = 0x6847B0;
constexpr u32 kAnimationIndex = 0x842100, kCaption = 0x842104, kAlpha = 0x842108;
constexpr u32 kCaptions = 0x5C4C00;
constexpr u32 kTextX = 0x956BB4, kTextY = 0x956BB6, kTextX2 = 0x956BB8, kTextY2 = 0x956BBA;
constexpr u32 kCellWidth = 0x956BBC, kCellHeight = 0x956BBE, kScaleX = 0x956BC4, kScaleY = 0x956BC8;
// These are guest addresses of floats, not the step values; fade_4aef80 loads the value through
// the address it is given.
constexpr u32 kLogoStepA = 0x5C4E94, kLogoStepB = 0x5A91B8, kLogoStepC = 0x5C4E90, kCeiling = 0x5C4E8C;

// The step of the fade by the timer's window.
u32 fade_step_address(i32 t) {
    if (t >= 1170) return kLogoStepA;
    // Below 1170, windows of 30 frames of C, 180 of B and 30 of A, from
    // the top down to 240; nothing below.
    struct Window {
        i32 from;
        u32 step;
    };
    // Each row holds the inclusive lower end of its window, and the first row that fits wins, so
    // the rows must stay in descending order. A timer of 800 fails 990, 960 and 930 and stops at
    // 750, which gives step B.
    constexpr Window kWindows[] = {{990, kLogoStepB}, {960, kLogoStepC}, {930, kLogoStepA}, {750, kLogoStepB}, {720, kLogoStepC},
                                   {690, kLogoStepA}, {510, kLogoStepB}, {480, kLogoStepC}, {450, kLogoStepA}, {270, kLogoStepB},
                                   {240, kLogoStepC}};
    for (const Window& w : kWindows)
        if (t >= w.from) return w.step;
    // No window applies below 240; the caller takes this 0 as no step and never reads memory at
    // it.
    return 0;
}

void fade_4aef80(Modes& modes, u32 work) {
    PcRaceMemory& m = modes.memory();
    const i32 t = static_cast<i32>(modes.call(0x43F910, {}));
    const u32 step = fade_step_address(t);
    // The fade level is kept in the event's work between calls. Each call adds one step and limits
    // the result to the range from 0 to the ceiling.
    float v = (step != 0 ? m.f32(step) : 0.0f) + m.f32(work);
    const float ceiling = m.f32(kCeiling);
    if (v >= ceiling)
        v = ceiling;
    else if (v < 0.0f)
        v = 0.0f;
    m.putf(work, v);
    // The level is published only in these two windows; at other times the alpha word keeps its
    // last value while the level goes on changing. The whole part goes into the top byte, so 128.6
    // becomes 0x80000000.
    if ((t >= 720 && t < 750) || t >= 1170) m.put32(kAlpha, driving::pc_ftol2_582194(static_cast<double>(v)) << 24);
}

void animation_4af160(Modes& modes) {
    PcRaceMemory& m = modes.memory();
    const i32 t = static_cast<i32>(modes.call(0x43F910, {}));
    const i32 n = m.i32(kThreshold);
    const u32 k = m.u32(kAnimationIndex);
    const u32 h = m.u32(kAnimationSprites + 4 * k);
    // Subtracted as unsigned so that an extreme timer wraps instead of overflowing. At timer 700
    // this is 200: a threshold above 200 takes the first call, one of exactly 200 the second. The
    // case for timer 660 is reached only with a threshold below 240.
    const i32 left = static_cast<i32>(900u - static_cast<u32>(t));
    if (n > left)
        modes.call(0x4289B0, {h, 1, 0, 0});
    else if (n == left)
        modes.call(0x428320, {h, 1, 1});
    else if (t == 660)
        modes.call(0x428320, {0x220002, 1, 1});
}

// A cell size times its scale as the x87 forms it at single precision,
// truncated (0 outside the integer range).
u32 scaled(std::int16_t cell, float scale) {
    return driving::pc_ftol2_582194((driving::X87(cell) * driving::X87(scale)).value);
}

void caption_4af220(Modes& modes) {
    PcRaceMemory& m = modes.memory();
    modes.call(0x42CA60, {0});
    modes.call(0x42CCB0, {14});
    const u32 text = m.u32(kCaptions + 4 * m.u32(kCaption));
    // Counts bytes up to the terminating zero, so the caption must end with one inside mapped
    // memory.
    u32 length = 0;
    while (m.u8(text + length) != 0) ++length;
    // Centres the text on column 25: 10 or 11 characters both start at column 20. From 44
    // characters on the start stays at column 3, and longer text runs on to the right.
    i32 column = 25 - static_cast<i32>(length / 2);
    if (column <= 3) column = 3;
    const u32 w = scaled(m.i16(kCellWidth), m.f32(kScaleX));
    // Only the low 16 bits of the pixel position are kept, as the position fields are halfwords. A
    // scaled cell width of 12 and column 20 give 240.
    const auto x = static_cast<std::uint16_t>(w * static_cast<u32>(column));
    m.put16(kTextX2, x);
    m.put16(kTextX, x);
    const u32 height = scaled(m.i16(kCellHeight), m.f32(kScaleY));
    const auto y = static_cast<std::uint16_t>(height * 20u);
    m.put16(kTextY2, static_cast<std::uint16_t>(y & ~3u));
    m.put16(kTextY, y);
    modes.call(0x42CCE0, {0x6270EC, text});
}

}  // namespace

// Dispatches on the routine's guest address; an address not listed does nothing. Only the fade
// uses work.
void race_logos_callback(PcRaceContext& race, u32 routine, u32 work) {
    Modes modes(race);
    PcRaceMemory& m = race.memory;
    switch (routine) {
    case 0x4AEF30: modes.fade_init(); return;
    case 0x4AEF50: modes.call(0x440B20, {}); return;
    case 0x4AEF60: modes.image_42d1a0(0x130001); return;
    case 0x4AEF80: fade_4aef80(modes, work); return;
    case 0x4AF090: {
        modes.fade_init();
        const u32 bank = modes.call(0x4532E0, {}) == 1 ? 0x200000 : 0x210000;
        // Keeps the sprite handle in guest memory, where the 0x4AF0E0 case picks it up.
        m.put32(kLogoSprite, modes.call(0x428320, {bank, 0, 1}));
        return;
    }
    case 0x4AF0E0:
        modes.call(0x4285A0, {m.u32(kLogoSprite)});
        // Marks the handle as empty, and only after the call above has read it.
        m.put32(kLogoSprite, 0xFFFFFFFF);
        modes.call(0x440B20, {});
        return;
    case 0x4AF100: modes.image_42d1a0(0x130000); return;
    case 0x4AF120:
        modes.fade_init();
        // Selects the third entry of the sprite table for animation_4af160, while the call below
        // is given the first entry.
        m.put32(kAnimationIndex, 2);
        modes.call(0x49A650, {m.u32(kAnimationSprites), 1});
        return;
    case 0x4AF160: animation_4af160(modes); return;
    case 0x4AF1D0:
        modes.call(0x401030, {1});
        // The four routines run in the listed order, each without arguments, between the two calls
        // that take 1.
        for (u32 callee : {0x49A650u, 0x428600u, 0x440B20u, 0x4B7630u}) modes.call(callee, {});
        modes.call(0x4B72F0, {1});
        return;
    case 0x4AF200:
        // When the word is already 8 the routine is not even asked, so mode 8 is not requested
        // again.
        if (m.u32(0x78026C) != 8 && modes.call(0x43F8E0, {}) != 0) modes.next_mode(8);
        return;
    case 0x4AF220: caption_4af220(modes); return;
    case 0x4AF280:
        // Reads three constants and asks 0x47F110, which the hook answers
        // with 0; nothing follows.
        (void)m.f32(0x62806C);
        (void)m.f32(0x5C4E98);
        (void)m.f32(0x6280DC);
        modes.call(0x47F110, {});
        return;
    default: return;
    }
}

}  // namespace velora::platform
