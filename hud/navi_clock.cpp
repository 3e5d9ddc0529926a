// The race clock, the split time at the last checkpoint, the ghost and lap
// announcements, the remaining-time countdown and the stage banner.
#include <cstdio>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/time_split.h"
#include "hud/navi_display.h"
#include "runtime/display_rate.h"
#include "runtime/frontend_records.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

using hud_local::kFrameStep;
using hud_local::kPreset;
using hud_local::kRaceState;
using hud_local::kVariant;
// Guest addresses of 16-bit counters, read below as signed so that a step past zero counts as run
// out.
constexpr u32 kSplitTimer = 0x8446E8, kLapTimer = 0x8447F4;

using navi_draw::bits;
using navi_draw::colour;
using navi_draw::latch;
using navi_draw::record;
using navi_draw::scene;

// A sprite over frames 0 to 240; 0x428460 without the sprite table.
u32 timed_sprite(N& n, u32 sprite, u32 group) {
    // Without a table the fault is latched and kNone comes back, so a caller that goes on to use
    // the handle must test for it.
    if (n.s.sprites == nullptr) {
        latch(n, 0x428460);
        return FrontendSprites::kNone;
    }
    return n.s.sprites->create(sprite, group, 3, 0, 240, true, n.s.sprite_option);
}

}  // namespace

u32 navi_player_car(const PcRaceMemory& m) { return m.u32(0x799D18); }
// The car's first word picks a 60-byte entry whose first word is the result: index 2 reads
// 0x799BB0.
u32 navi_event_work(const PcRaceMemory& m, u32 car) { return m.u32(0x799B38 + 60 * m.u32(car)); }

std::string time_text(const char* format, int a, int b, int c) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

bool clock_4bd900(N& n) {
    PcRaceMemory& m = n.m;
    // A non-zero stop word, chosen by variant, or 0x7D39F4 switches the clock from the running
    // count to the stored milliseconds. Minutes wrap at the hour: 3,661,005 ms shows as 1 01 005.
    const u32 stopped = m.u32(kVariant) == 0 ? 0x7D3998 : 0x7D3994;
    int minutes, seconds, millis;
    if (m.u32(stopped) != 0 || m.u32(0x7D39F4) != 0) {
        const u32 ms = m.u32(0x7D393C);
        minutes = static_cast<int>(ms / 60000 % 60);
        seconds = static_cast<int>(ms / 1000 % 60);
        millis = static_cast<int>(ms % 1000);
    } else {
        // The split comes back packed in 16-bit fields; the lowest is dropped and the next three
        // are minutes, seconds and milliseconds.
        const std::uint64_t t = driving::pc_time_split_449b30(m.u32(0x7D39DC), 0.0f);
        minutes = static_cast<int>(t >> 16 & 0xFFFF);
        seconds = static_cast<int>(t >> 32 & 0xFFFF);
        millis = static_cast<int>(t >> 48 & 0xFFFF);
    }
    return navi_digits_4ba9d0_impl(n, 10, 70, 73, time_text("%2d %02d %03d", minutes, seconds, millis), 9, 1.0f);
}

void split_4b9320(N& n, u32 kind) {
    PcRaceMemory& m = n.m;
    const bool green = kind == 0 && m.u8(0x8448A5) != 0;
    const s32 timer = static_cast<std::int16_t>(m.u16(kSplitTimer));
    // True only while the timer is within one frame step of 240: with a step of 2, 240 passes and
    // 238 does not. A timer above 240 turns into a huge unsigned value and fails too.
    if (green && static_cast<u32>(240 - timer) < m.u32(kFrameStep)) {
        const u32 handle = timed_sprite(n, 0x2C00BD, 2);
        if (n.s.sprites != nullptr && handle != FrontendSprites::kNone)
            n.s.sprites->set_matrix(handle, sprani_translation(387.0f, 162.0f));
        n.sound(175);
    }
    const u32 ms = m.u32(0x7D387C);
    m.put16(0x844738, static_cast<std::uint16_t>(ms / 3600000));
    m.put16(0x84473A, static_cast<std::uint16_t>(ms / 60000 % 60));
    m.put16(0x84473C, static_cast<std::uint16_t>(ms / 1000 % 60));
    m.put16(0x84473E, static_cast<std::uint16_t>(ms % 1000));
    const int hours = m.u16(0x844738), minutes = m.u16(0x84473A), seconds = m.u16(0x84473C),
              millis = m.u16(0x84473E);
    const u32 c = green ? 0xFF00FF00u : 0xFFFFFFFFu;
    n.emit(record(0x42CA60, {3}));
    n.emit(record(0x42CC60, {bits(1.0f), bits(1.0f)}));
    n.emit(record(0x42CCB0, {2}));
    n.emit(record(0x42CCA0, {c}));
    colour(n, c);
    // The layout has room for one minutes digit, so ten minutes or more is capped: 754,321 ms is
    // drawn as 9 59 999, while the stored words keep 12 34 321.
    const bool shown = hours == 0 && minutes < 10;
    const std::string text =
        time_text("% 2d %02d %03d", shown ? minutes : 9, shown ? seconds : 59, shown ? millis : 999);
    for (std::size_t i = 0; i < text.size(); ++i) {
        n.text_position(218 + 20 * static_cast<s32>(i), 206);
        n.emit(record(0x42CCC0, {static_cast<std::uint8_t>(text[i])}));
    }
    scene(n, 0x2C00BC, 0.0f, 30.0f, 2, 1);
    // Back to white, so the green of a split does not carry over to later draws.
    colour(n, 0xFFFFFFFFu);
}

void ghost_4ba7b0(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u8(0x8448A6) != 0 || m.u32(0x810124) == 0) return;
    static constexpr u32 kSprites[6] = {0x2C0025, 0x2C0026, 0x2C0027, 0x2C0028, 0x2C0029, 0x2C0024};
    const u32 preset = m.u32(kPreset);
    u32 index = 5;
    // Other presets use the event work's value less 10: 12 gives 0x2C0027, and 15 the same sprite
    // as presets 2 and 3. Below 10 the subtraction wraps and is rejected by the same test; the
    // done byte then stays clear, so a later call tries again.
    if (preset != 2 && preset != 3) {
        index = m.u32(navi_event_work(m, navi_player_car(m)) + 0x68) - 10;
        if (index > 5) return;
    }
    n.sprite_create(kSprites[index], 4, 3);
    n.sound(219);
    m.put8(0x8448A6, 1);
}

bool lap_4b9630(N& n) {
    PcRaceMemory& m = n.m;
    const u32 variant = m.u32(kVariant);
    if (variant == 2 && m.u32(0x844774) == 1) return true;
    const std::int16_t timer = static_cast<std::int16_t>(m.u16(kLapTimer));
    // A request raised during the count waits until the timer runs out. The sprite is made at
    // exactly 180, on the call after the one that armed it.
    if (timer > 0) {
        if (timer == 180) timed_sprite(n, 0x2C00B2, 6);
        if (m.u8(0x780248) == 0)
            m.put16(kLapTimer, static_cast<std::uint16_t>(static_cast<u32>(timer) - m.u32(kFrameStep)));
        return n.s.missing == 0;
    }
    if (m.u8(0x84490C) != 0) {
        // The request is consumed and the timer armed before the variant test, so even a failing
        // call leaves the next one in the timer branch.
        m.put8(0x84490C, 0);
        m.put16(kLapTimer, 180);
        if (variant == 3 || variant == 4) {
            latch(n, 0x4B96AA);
            return false;
        }
    }
    return true;
}

bool countdown_4bda30(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u32(kRaceState) != 16) return true;
    const u32 variant = m.u32(kVariant);
    if ((variant == 3 || variant == 4) && m.u8(0x7DE784) != 0) {
        latch(n, 0x4BDA5F);
        return false;
    }
    if (static_cast<s32>(m.u32(0x844908)) >= static_cast<s32>(m.u32(0x688B38))) return true;
    const s32 frames = static_cast<s32>(m.u32(0x7D394C));
    // Negative frames count as zero. The offset shifts where the number changes: 40 frames give
    // 1.004 and show 01, 39 give 0.988 and show 00.
    const float left = static_cast<float>(frames > 0 ? frames : 0) * 0.016611295f + 0.34f;
    const s32 count = driving::truncate_or(left);
    const bool narrow = count <= 99;
    return navi_digits_4ba9d0_impl(n, 0, narrow ? 301 : 276, 89, time_text(narrow ? "%02d" : "%03d", count, 0, 0),
                                   9, 1.0f);
}

void stage_banner_4b9450(N& n, u32 car) {
    PcRaceMemory& m = n.m;
    constexpr u32 kState = 0x844900, kCounter = 0x844708;
    s32 x0 = -340;
    if (m.u8(0x836374) != 0 && m.u32(kVariant) != 4) x0 = navi_sub(static_cast<s32>(m.u32(0x688B4C)), 340);
    // A zero word here rearms the banner, which otherwise stays in its steady state.
    if (m.u32(car + 0x5C) == 0) {
        m.put16(kState, 0);
        return;
    }
    const u32 course = m.u32(0x7D3188);
    const u32 stage = course == 0 ? 15 : m.u32(course + 4);
    if (stage == m.u32(navi_event_work(m, car) + 0x68)) return;
    const std::uint16_t state = m.u16(kState);
    // The first call only arms the blink and draws nothing.
    if (state == 0) {
        m.put16(kState, 1);
        m.put16(kCounter, 1);
        return;
    }
    const u32 sprite = m.u32(0x6890E0 + 4 * m.u32(m.u32(course + 0x14)));
    const std::uint16_t counter = m.u16(kCounter);
    // Bit 4 gives 16 counts hidden, then 16 shown: 1 to 15 are blank, 16 to 31 visible.
    const bool draw = state == 2 || (state == 1 && (counter & 0x10) != 0);
    if (draw) {
        FrontendSpriteTiming timing;
        s32 w = 0, y = -235;
        if (n.s.sprites != nullptr && n.s.sprites->bank_scene(sprite, timing)) {
            w = driving::truncate_or(timing.width) / 2;
            // Half the height plus a margin of 5, from a centred origin: a height of 40 gives
            // -215. Without bank data the height counts as zero, hence the default -235.
            y = driving::truncate_or(timing.height) / 2 + 5 - 240;
        }
        scene(n, sprite, static_cast<float>(navi_sub(navi_add(x0, w), 320)), static_cast<float>(y), 5, 0);
    }
    // The blink's last counted frame (120, bit 4 set) still shows before the
    // banner turns steady, so it ends without a blank frame.
    if (state == 1 && counter == 120) {
        m.put16(kState, 2);
        m.put16(kCounter, 121);
        return;
    }
    // At most one count per call, however many ticks passed, so the equality test for 120 cannot
    // be jumped over.
    if (enhancements::display_ticks() >= 1) m.put16(kCounter, static_cast<std::uint16_t>(counter + 1));
}

}  // namespace velora::platform
