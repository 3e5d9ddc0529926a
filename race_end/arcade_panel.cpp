// What the arcade screens share on screen and at the stick: the selection
// panel at the right edge, the hint counters, the menu arrows, the race
// entries' markers, the stick's menu steps with their auto-repeat, the side
// init, and the display callbacks made of little more than these.
#include <bit>
#include <cstdlib>

#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::bits;
using race_end_local::signed_byte;

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using i32 = std::int32_t;

using race_end_local::kNone;
// Read as a signed byte. It picks the 16-byte position record in arcade_arrows_4bf780, and the
// value 2 also picks another pair of rows there.
constexpr u32 kArrowLayout = 0x84A2BC;
constexpr u32 kArrows[] = {0x8449AC, 0x8449B0, 0x8449B4, 0x8449B8};
constexpr u32 kArrowFlags = 0x8449F4;
// Held in 16 bits and compared sign-extended, so a stored 0xFFFF counts as -1 and no small code
// matches it.
constexpr u32 kLastCode = 0x8449F8;
constexpr u32 kHintCount = 0x84A2B4;
constexpr u32 kHintDelay = 0x8449E4;
constexpr u32 kStickResult = 0x84A2B0;
constexpr u32 kStickSmoothed = 0x84A314;
// Frames spent outside the band since the last step; it is held at 0xFFFF while the steering is
// inside the band.
constexpr u32 kOutOfBand = 0x84A9F4;
constexpr u32 kInBand = 0x84A9F8;
constexpr u32 kBandHigh = 0x689FB4;
constexpr u32 kBandLow = 0x689FB8;

u32 entries(PcRaceContext& race) { return call(race, 0x456D60, {}) & 0xFF; }

void draw(PcRaceContext& race, u32 code, float x, float y, u32 word, u32 frame) {
    call(race, 0x429530, {code, bits(x), bits(y), word, frame});
}

// The steering of this frame and the last, 0 while the owner holds the pad.
void steering(PcRaceContext& race, i32& a, i32& b) {
    const u32 owner = call(race, 0x4035F0, {});
    a = b = 0;
    // Both values are zeroed before this return, so the caller sees a centred stick.
    if (race.memory.i32(owner + 1304) > 0) return;
    a = static_cast<i32>(call(race, 0x453720, {0}));
    b = static_cast<i32>(call(race, 0x453750, {0}));
}

void set_band(PcRaceMemory& m, i32 low, i32 high) {
    m.put32(kBandLow, static_cast<u32>(low));
    m.put32(kBandHigh, static_cast<u32>(high));
}

// Entry j's marker: its slot's place on the row.
void marker(PcRaceContext& race, u32 j, u32 code, u32 base) {
    PcRaceMemory& m = race.memory;
    // The slot serves twice, as the step count down the row and as the marker's frame. Slot 0 sits
    // exactly at the height stored at `base`.
    const u32 p = call(race, 0x455B00, {j}) & 0xFF;
    const float y = m.f32(0x5B4440) * static_cast<float>(p) + m.f32(base);
    draw(race, code, 8.0f, y, 5, p);
}
void first_row(PcRaceContext& race, u32 j) { marker(race, j, 0x2C00E0, 0x5C6FBC); }
void second_row(PcRaceContext& race, u32 j) { marker(race, j, 0x2C00E1, 0x5C6FB8); }

void image(PcRaceContext& race, u32 picture, u32 x, u32 y, float depth) {
    call(race, 0x42D5C0, {picture, x, y, bits(depth), kNone});
}
void image_flags(PcRaceContext& race, u32 picture, u32 x, u32 y, float depth) {
    call(race, 0x42D280, {picture, x, y, 0, bits(depth), kNone});
}

}  // namespace

// Steps the hint counters, then draws one line for each selection that is set, 0xFF meaning unset.
// An unset line leaves d alone, so the lines below it close up instead of leaving a gap.
void arcade_panel_4c0a10(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    arcade_hint_4bf8d0(race, e);
    call(race, 0x446CF0, {}, kArcadeCaptions);
    call(race, 0x446A50, {}, kArcadeCaptions);
    u32 d = 0;
    // Captures d by reference and so reads the 16-bit height table at the current line: with d = 2
    // it reads 0x5C9338.
    auto line_y = [&] { return static_cast<float>(m.u16(0x5C9334 + 2 * d)); };
    if (m.u8(e + 34) != 0xFF) {
        draw(race, 0x2E0011, 580.0f, 90.0f, 5, static_cast<u32>(signed_byte(m, e + 29)));
        ++d;
        draw(race, 0x2E0016, 580.0f, line_y(), 5, static_cast<u32>(signed_byte(m, e + 34)));
        ++d;
    }
    const u32 option = m.u8(e + 31);
    // Options 0, 2 and 1 give frames 2, 1 and 0, and a 1 at +39 moves to the second set of three.
    // Option 2 with that byte set gives 1 + 3 = frame 4. Options 3, 4 and 0xFF take no line.
    if (option != 3 && option != 4 && option != 0xFF) {
        u32 frame = option == 0 ? 2 : option == 2 ? 1 : 0;
        if (m.u8(e + 39) == 1) frame += 3;
        draw(race, 0x2E0012, 580.0f, line_y(), 5, frame);
        ++d;
    }
    if (m.u8(e + 35) != 0xFF) {
        draw(race, 0x2E0015, 580.0f, line_y(), 5, static_cast<u32>(signed_byte(m, e + 35)));
        ++d;
    }
    if (m.u8(e + 32) != 0xFF) draw(race, 0x2E0013, 580.0f, line_y(), 5, static_cast<u32>(signed_byte(m, e + 32)));
}

// Follows the script entry the record stands on, script base at +0 and signed index at +21. Each
// call takes one off both counters, so it must run once per displayed frame; arcade_panel_4c0a10
// makes that call.
void arcade_hint_4bf8d0(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    const u32 code = m.u32(m.u32(e) + 4 * static_cast<u32>(signed_byte(m, e + 21)));
    // A new code restarts the counters and then falls through to the countdown. For codes 4, 5, 6
    // and 8 the delay of 15 is therefore already 14 when the first call returns.
    if (static_cast<i32>(code) != m.i16(kLastCode)) {
        m.put16(kLastCode, static_cast<std::uint16_t>(code));
        m.put16(kHintCount, 0);
        m.put16(kHintDelay, 15);
        m.put16(0x84494C, 0);
    }
    if (code != 4 && code != 5 && code != 6 && code != 8) return;
    if (m.u8(e + 24) != 0) m.put16(kHintCount, code == 6 ? 0 : 14);
    // The zero tests keep the 16-bit counters from wrapping round to 65535.
    if (m.u16(kHintCount) != 0) m.put16(kHintCount, static_cast<std::uint16_t>(m.u16(kHintCount) - 1));
    if (m.u16(kHintDelay) != 0) m.put16(kHintDelay, static_cast<std::uint16_t>(m.u16(kHintDelay) - 1));
}

// Rebuilds the arrows from nothing: all four handles are released and cleared first, so repeated
// calls do not pile up sprites. Only the last two handles are filled again.
void arcade_arrows_4bf780(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const i32 layout = signed_byte(m, kArrowLayout);
    // Each layout has two x, y pairs in 16 bytes, so layout 1 starts at 0x689EE8.
    const u32 at = 0x689ED8 + 16 * static_cast<u32>(layout);
    const float x1 = m.f32(at), y1 = m.f32(at + 4), x2 = m.f32(at + 8), y2 = m.f32(at + 12);
    for (u32 handle : kArrows) {
        call(race, 0x4285A0, {m.u32(handle)});
        m.put32(handle, kNone);
    }
    Locals locals(m);
    const u32 flags = m.u8(kArrowFlags);
    struct Arrow {
        u32 bit, row, other_row, handle;
        float x, y;
    };
    // Bit 2 takes the first position and bit 1 the second. The flags value 3, which
    // arcade_side_init writes, shows both.
    for (const Arrow& a : {Arrow{2, 15, 3, 0x8449B4, x1, y1}, Arrow{1, 21, 9, 0x8449B8, x2, y2}}) {
        if ((flags & a.bit) == 0) continue;
        const u32 handle = create_row(race, arcade_row(layout == 2 ? a.row : a.other_row), 10, 1);
        m.put32(a.handle, handle);
        translation(m, Locals::kBase, a.x, a.y, 0.0f);
        call(race, 0x4287B0, {handle, Locals::kBase});
    }
}

// Has two ways to draw. If one entry answers 0 to 0x455BF0, markers appear only for entries with a
// nonzero 0x455B60. Otherwise it is all or nothing, with the two rows drawn in the opposite order.
void arcade_entries_4bf570(PcRaceContext& race) {
    bool some_unready = false;
    if (entries(race) != 0) {
        for (u32 j = 0; j < entries(race); ++j)
            if (call(race, 0x455BF0, {j}) == 0) {
                some_unready = true;
                break;
            }
    }
    if (some_unready) {
        for (u32 j = 0; j < entries(race); ++j)
            if (call(race, 0x455B60, {j}) != 0) first_row(race, j);
        for (u32 j = 0; j < entries(race); ++j)
            if (call(race, 0x455B60, {j}) != 0) second_row(race, j);
        return;
    }
    // This check has its own loop ahead of the drawing, so a refusal by a late entry cannot leave
    // half a row on screen.
    for (u32 j = 0; j < entries(race); ++j)
        if (call(race, 0x455B60, {j}) == 0) return;
    for (u32 j = 0; j < entries(race); ++j) second_row(race, j);
    for (u32 j = 0; j < entries(race); ++j) first_row(race, j);
}

// Turns the steering into one menu step: 1, -1 or 0, returned and also kept at kStickResult. A
// movable band decides what counts as pushed, and kOutOfBand times the repeats, so it has to be
// called once per frame.
std::int32_t arcade_stick_4c0bd0(PcRaceContext& race, u32 repeat) {
    PcRaceMemory& m = race.memory;
    i32 a = 0, b = 0;
    steering(race, a, b);
    u32 g = m.u32(kOutOfBand);
    if (m.i32(kBandLow) < a && a < m.i32(kBandHigh)) {
        const u32 count = m.u32(kInBand);
        m.put32(kInBand, count + 1);
        // The count is tested as it was before this frame, so the 51st frame inside the band
        // restores the even -40 to 40.
        if (count >= 50) {
            set_band(m, -40, 40);
            m.put32(kInBand, 0);
        }
        // 0xFFFF passes the frame limits below, and it stays when the stick leaves the band. The
        // first push therefore steps without waiting.
        g = 0xFFFF;
    } else if (g <= 0xFFFE) {
        ++g;
    }
    m.put32(kOutOfBand, g);

    const float before = m.f32(kStickSmoothed);
    const i32 dead = m.i32(0x689FA4);
    const float k = m.f32(0x689FA0);
    float l = 0.0f;
    if (a > dead) {
        const float t = static_cast<float>(a - dead);
        // A stick that is still or coming back eases toward t by the factor k, while one moving
        // further out is followed at once. The left side mirrors this.
        l = a - b < 1 ? before + (t - before) * k : t;
        if (l < m.f32(0x5B4354)) l = m.f32(0x5B4354);
    } else if (a < -dead) {
        const float t = static_cast<float>(a + dead);
        l = a - b >= 0 ? before + (t - before) * k : t;
        if (l > m.f32(0x5B4350)) l = m.f32(0x5B4350);
    }
    m.putf(kStickSmoothed, l);

    // The band as it stands now: a rest long enough has just restored it.
    const i32 low = m.i32(kBandLow), high = m.i32(kBandHigh);
    const bool outside = a <= low || a >= high;
    const bool far = std::abs(a) >= 80;
    bool step = false;
    if (repeat == 1)
        step = (far && g > 40) || (g >= 81 && outside);
    else
        step = ((a >= 1 && l < static_cast<float>(a)) || (a <= -1 && l > static_cast<float>(a))) && g >= 1 &&
               (far || outside);
    i32 result = 0;
    if (step) {
        m.put32(kInBand, 0);
        m.put32(kOutOfBand, 0);
        if (a >= 1) {
            // After a step right the upper bound is 30, so the stick must drop below 30 to count
            // as released. The lower bound of -90 keeps the swing back to the left inside the
            // band.
            set_band(m, -90, 30);
            result = 1;
        } else {
            set_band(m, -30, 90);
            result = -1;
        }
    }
    m.put32(kStickResult, static_cast<u32>(result));
    return result;
}

void arcade_side_init(PcRaceContext& race, u32 e, u32 shown) {
    PcRaceMemory& m = race.memory;
    const u32 owner = call(race, 0x4035F0, {});
    const bool held = m.i32(owner + 1304) < 1 && static_cast<i32>(call(race, 0x453720, {0})) > 100;
    // One steering reading above 100 sets the three flags alike; a positive word at owner + 1304
    // makes them 0 without asking for the steering.
    const u8 f = held ? 1 : 0;
    m.put8(e + 62, f);
    m.put8(e + 25, f);
    m.put8(e + 26, f);
    m.put8(shown, 0);
    m.put32(kArrowFlags, 3);
}

void arcade_fn6_disp_4c1e80(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    // Masking with 0xFE lets this pass for a count of 0 or 1 only.
    if ((call(race, 0x456D60, {}) & 0xFE) == 0 && m.u32(0x844928) != 0) {
        const float c = static_cast<float>(m.i32(0x844954));
        // The counter slides the sprite in a straight line: at 0 it stands at the stored start,
        // then x and y move by a fixed amount per count.
        draw(race, 0x2E0000, m.f32(0x5C9434) * c + m.f32(0x5C9430), m.f32(0x5C9438) - m.f32(0x6281E8) * c, 10, 0);
        draw(race, m.u32(0x5C922C + 4 * static_cast<u32>(signed_byte(m, e + 25))), 0.0f, 0.0f, 9, 0);
    }
    arcade_panel_4c0a10(race, e);
}

void arcade_fn9_disp_4c22e0(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    if (m.u32(0x8449E8) != 0) draw(race, 0x2E0050, 0.0f, 0.0f, 10, m.u32(0x84A238) != 0 ? m.u32(0x84A21C) : 0);
    // The byte is signed, so 0xFF counts as -1 and still shows the panel.
    if (signed_byte(m, e + 75) < 1)
        arcade_panel_4c0a10(race, e);
    else
        arcade_entries_4bf570(race);
}

void arcade_fn2_disp_4c1fa0(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    const u32 s = m.u8(e + 60);
    // Six cells per group: group 2, cell 3 gives index 15 in both the number table and the picture
    // table.
    const u32 c = 6 * s + m.u8(e + 61);
    const i32 v = signed_byte(m, 0x5C9308 + c);
    arcade_panel_4c0a10(race, e);
    image(race, 0x12003B, 56, 79, 3.0f);
    image(race, m.u32(0x5C94CC + 4 * s), 56, 75, 4.0f);
    image_flags(race, m.u32(0x5C94B8 + 4 * s), 204, 367, 8.0f);
    if (m.u8(e + 62) != 1) return;
    image(race, m.u32(0x5C9440 + 4 * c), 56, 75, 5.0f);
    image_flags(race, 0x120006, 421, 370, 8.0f);
    // The digit pictures run downward from 0x120010 for zero, and the tens digit is fixed at 1. So
    // 15 draws 0x12000F and 0x12000B, 7 draws 0x120009 alone, and a negative value draws nothing.
    if (v > 9) image_flags(race, 0x12000F, 502, 370, 8.0f);
    if (v >= 0) image_flags(race, 0x120010 - static_cast<u32>(v % 10), 521, 370, 8.0f);
}

}  // namespace velora::platform
