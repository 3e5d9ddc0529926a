/*
 * Draws the screens around the end of a race, one frame per call. native_race_end_gad_display runs
 * gad_display_4998c0, which turns the mode into one display routine. The goal and time-over
 * routines are state machines kept in race memory: kPhase selects the stage, kClock adds up ticks,
 * and a negative banner handle marks a display that has not begun. Beginning one stores the race
 * time and resets the phase, so that comes before any phase is drawn. Voices and unfinished tables
 * keep extending the hold timer through hold_timer. Numbers become text in format_5802dd and are
 * drawn one character at a time.
 */
#include "race_end/gad_displays.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using race_end_local::bits;

using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::X87;
using gad_detail::format_5802dd;

constexpr u32 kGadMode = 0x78026C;
using race_end_local::kVariant;
using race_end_local::kCarPointer;
// A 16-bit tick count that runs on across phases, so the limits in later phases count from the
// same start as those in earlier ones.
constexpr u32 kClock = 0x836630;
constexpr u32 kPhase = 0x836698;
constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kYellow = 0xFFFFFF00;
constexpr u32 kGreen = 0xFF00FF00;

// The nine formats of the result displays.
constexpr u32 kFormat03d = 0x5B0334;
constexpr u32 kFormatTime = 0x5C20E4;
constexpr u32 kFormat07d = 0x5C20F4;
constexpr u32 kFormatPercent = 0x5C2104;
constexpr u32 kFormat08d = 0x5C210C;
constexpr u32 kFormat02d = 0x5C2120;
constexpr u32 kFormat2d = 0x5C212C;
constexpr u32 kFormatD = 0x5C2130;
constexpr u32 kFormatAverage = 0x5C21E0;
// The complete list that format_5802dd accepts; a new format address has to be added here or the
// call throws.
constexpr u32 kFormats[] = {kFormat03d, kFormatTime, kFormat07d, kFormatPercent, kFormat08d,
                            kFormat02d, kFormat2d,   kFormatD,   kFormatAverage};

u32 word(i32 v) { return static_cast<u32>(v); }
// The integer part of an x87 value: truncation, the integer indefinite for
// NaN or a value out of range.
i32 part(X87 x) { return driving::truncate_or(x.value); }
i32 part(float f) { return driving::truncate_or(static_cast<double>(f)); }

// The goal and time-over routines go by the low half of the variant word, while the stage table
// and ranking rows compare the whole word.
u32 variant16(PcRaceMemory& m) { return m.u32(kVariant) & 0xFFFF; }
void hud_draw(PcRaceContext& race, u32 code, float x, float y, u32 layer, u32 frame) {
    call(race, 0x429530, {code, bits(x), bits(y), layer, frame});
}
void sound(PcRaceContext& race, u32 id) { call(race, 0x424940, {id}); }
void release_handle(PcRaceContext& race, u32 handle) { call(race, 0x4285A0, {handle}); }
void hold_timer(PcRaceContext& race, u32 frames) { call(race, 0x43F900, {frames}); }
u32 low_byte(u32 v) { return v & 0xFF; }

void phase_step(PcRaceMemory& m) { m.put16(kPhase, static_cast<std::uint16_t>(m.u16(kPhase) + 1)); }
void clock_step(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 ticks = call(race, 0x43FA00, {});
    // Adds the ticks that 0x43FA00 reports, not a fixed one per call; the sum is cut to 16 bits.
    m.put16(kClock, static_cast<std::uint16_t>(m.u16(kClock) + ticks));
}
void phase_clock_step(PcRaceContext& race) {
    phase_step(race.memory);
    clock_step(race);
}

// The digit style: font 3, scale 1, the colour given.
void text_font3(PcRaceContext& race, u32 colour) {
    call(race, 0x42CCB0, {0});
    call(race, 0x42CA60, {3});
    call(race, 0x42CC60, {bits(1.0f), bits(1.0f)});
    call(race, 0x42CCA0, {colour});
}
// A string drawn one character at a time with a fixed advance.
void text_4b9200(PcRaceContext& race, const std::string& text, u32 x, u32 y, u32 step) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The advance is fixed whatever the glyph's width: "100%" at x 470 with step 20 lands at
        // 470, 490, 510 and 530.
        call(race, 0x42CC00, {x + static_cast<u32>(i) * step, y});
        // The cast to an unsigned byte keeps characters above 127 from being sign-extended into a
        // large code.
        call(race, 0x42CCC0, {static_cast<std::uint8_t>(text[i])});
    }
}
void digit_row(PcRaceContext& race, const std::string& text, u32 x, u32 y, u32 colour) {
    text_font3(race, colour);
    text_4b9200(race, text, x, y, 20);
}
std::string time_text(PcRaceMemory& m, const gad_detail::TimeSplit& t) {
    return format_5802dd(m, kFormatTime, {t.minutes, t.seconds, t.milliseconds});
}

void gad_time_4973c0(PcRaceContext& race, u32 x, u32 y, u32 colour) {
    PcRaceMemory& m = race.memory;
    // Reads the fields that store_race_time saved, so the time shown stays still while the display
    // runs.
    const std::string text = format_5802dd(m, kFormatTime, {m.u16(0x8366EC), m.u16(0x836634), m.u16(0x8366E4)});
    digit_row(race, text, x, y, colour);
}
void gad_ghost_time_497430(PcRaceContext& race, u32 x, u32 y, u32 colour) {
    gad_detail::TimeSplit t{0, 0, 0, 0};
    // If 0x465F70 answers 0, the time keeps its zeros and is still drawn.
    if (call(race, 0x465F70, {2}) != 0) t = gad_detail::split_ms(call(race, 0x466190, {2}));
    digit_row(race, time_text(race.memory, t), x, y, colour);
}
void gad_score_4974e0(PcRaceContext& race, u32 who, u32 x, u32 y, u32 colour) {
    // The cap keeps the score to seven digits, the width this column is laid out for.
    const i32 score = std::min<i32>(static_cast<i32>(call(race, 0x4B99D0, {who})), 9999999);
    digit_row(race, format_5802dd(race.memory, kFormat07d, {score}), x, y, colour);
}

// ---- Start, pause, countdown, game over -------------------------------------------------

constexpr u32 kStartCounter = 0x836CE4;
constexpr u32 kPlayerCount = 0x8367F0;

// ---- Stage table -------------------------------------------------------------------------

constexpr u32 kTableClock = 0x8366E8;
// The row whose filling sound is running, or -1 for none. gad_stage_table_4979e0 uses it to send
// the start and the end once each.
constexpr u32 kSoundRow = 0x67EF60;
constexpr u32 kWindow = 0x67EF64;
constexpr u32 kTicksPerRow = 0x67EF68;
// Sprite handles, one per stage row; a negative word means the row has no mark.
constexpr u32 kMarks = 0x836658;

void percent_text(PcRaceContext& race, i32 percent, u32 y) {
    call(race, 0x42CCB0, {0});
    call(race, 0x42CA60, {3});
    call(race, 0x42CC60, {bits(1.0f), bits(1.0f)});
    // Exactly 100 uses a fixed text, and other values go through the image's format.
    const std::string text = percent == 100 ? std::string("100%") : format_5802dd(race.memory, kFormatPercent, {percent});
    text_4b9200(race, text, 470, y, 20);
}
void bar(PcRaceContext& race, u32 yb, u32 y_bar, float percent) {
    call(race, 0x42D280, {0x30002, 344, yb, 0, 0, kWhite});
    call(race, 0x42D200, {0x30003, 346, y_bar, bits(percent), 0, 0, kWhite});
}

// ---- Goal and time over --------------------------------------------------------------------

constexpr u32 kGoalBanner = 0x836694;
constexpr u32 kGoalStart = 0x67EE3A;
constexpr u32 kGoalSound = 0x67EF6C;
constexpr u32 kOverBanner = 0x836650;
constexpr u32 kOverSound = 0x67EF6D;

void store_race_time(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Split once, at the start of a display. Hours are stored too, though gad_time_4973c0 draws
    // only minutes, seconds and milliseconds.
    const gad_detail::TimeSplit t = gad_detail::split_ms(call(race, 0x451180, {0}));
    m.put16(0x8366E4, t.milliseconds);
    m.put16(0x8366A8, t.hours);
    m.put16(0x8366EC, t.minutes);
    m.put16(0x836634, t.seconds);
}
u32 sprite(PcRaceContext& race, u32 code, u32 group, u32 play) { return call(race, 0x428320, {code, group, play}); }
void place_in_window(PcRaceContext& race, u32 handle, float x, float y) {
    // The matrix is written at Locals::kBase and passed on by address, so the window has to last
    // until the call is over.
    Locals window(race.memory);
    translation(race.memory, Locals::kBase, x, y, 0.0f);
    call(race, 0x4287B0, {handle, Locals::kBase});
}

// The goal voices: true while a request is still being served.
bool goal_voice_49a190(PcRaceContext& race) {
    // Request 4 is asked about in every variant. Variants 2 and 5 then ask about 0x8405, and 4 and
    // 6 about 0x889C; callers extend the hold timer while this is true.
    if (call(race, 0x427700, {0x0004}) != 0) return true;
    const u32 v = variant16(race.memory);
    if (v == 2 || v == 5) return call(race, 0x427700, {0x8405}) != 0;
    if (v == 4 || v == 6) return call(race, 0x427700, {0x889C}) != 0;
    return false;
}

// The ranking list of the LAN and grade variants.
void rank_list(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const i32 n = static_cast<i32>(call(race, 0x496440, {}));
    // At most six rows fit. The background frame is the row count less one, so four rows use frame
    // 3.
    const i32 shown = std::min(n, 6);
    hud_draw(race, 0x2C00FB, 0.0f, 0.0f, 0, word(shown - 1));
    for (i32 r = 0; r < shown; ++r) {
        // Row heights come from a table. The digits are drawn 9 above the name in the same row.
        const u32 y = m.u32(0x5C1E40 + 4 * static_cast<u32>(r));
        gad_rank_row_497560(race, 555, static_cast<u32>(r), 128, y, kWhite, y - 9);
    }
}

// The average text of the medal variant.
void average_text(PcRaceContext& race, u32 medal) {
    PcRaceMemory& m = race.memory;
    const i32 a = static_cast<i32>(call(race, 0x45B830, {}));
    const i32 b = static_cast<i32>(call(race, 0x45B840, {}));
    // A zero divisor shows 0; INT_MIN / -1 is the game's overflow, kept in range here.
    const i32 average = b == 0 ? 0 : (b == -1 ? static_cast<i32>(0u - static_cast<u32>(a)) : a / b);
    const std::string text = format_5802dd(m, kFormatAverage, {average});
    call(race, 0x42CA60, {3});
    call(race, 0x42CC60, {bits(1.0f), bits(1.0f)});
    call(race, 0x42CCB0, {9});
    // Each medal has its own x, y pair of 8 bytes.
    text_4b9200(race, text, m.u32(0x5C21A0 + 8 * medal), m.u32(0x5C21A4 + 8 * medal), 20);
}

// The stage-table phases of variants 0, 1, 8 and 9 (and 7 away from its ghost).
void goal_table_phases(PcRaceContext& race, u32 v) {
    PcRaceMemory& m = race.memory;
    if (m.u16(kPhase) != 0) {
        clock_step(race);
        return;
    }
    const bool score_panel = v == 1 || v == 9;
    if (score_panel) {
        // Variants 1 and 9 draw nothing while 0x43F910 still answers more than 1020.
        if (static_cast<i32>(call(race, 0x43F910, {})) > 1020) return;
        call(race, 0x4B8E30, {0});
    } else if (call(race, 0x4BEA50, {}) != 0) {
        return;
    }
    // The clock stands still during the voice and the table, and the hold timer is put back to 180
    // on each of these frames so the display cannot run out first.
    if (goal_voice_49a190(race)) {
        hold_timer(race, 180);
        return;
    }
    if (!gad_stage_table_4979e0(race)) {
        hold_timer(race, 180);
        return;
    }
    // The byte is cleared as the sound is requested, so later frames stay silent.
    if (m.u8(kGoalSound) != 0) {
        m.put8(kGoalSound, 0);
        sound(race, 176);
    }
    const float factor = m.f32(0x5C403C);
    if (score_panel) {
        const float y0 = v == 1 ? m.f32(0x5C20E0) : 0.0f;
        hud_draw(race, 0x2C00B4, 0.0f, y0, 0, 0);
        gad_time_4973c0(race, 338, word(part(X87(y0) + X87(m.f32(0x5C2230)))), kWhite);
        // The animated value at 0x8366C4 is the x of the score, which slides in while the time
        // above it stays put. The other variants slide the time instead, using the record at
        // 0x8366D4.
        gad_detail::anim_497220(m, 0x8366C4, m.f32(0x5C222C), factor, m.f32(0x5C2228), 358.0f);
        gad_score_4974e0(race, m.u32(kCarPointer), word(part(m.f32(0x8366C4))),
                         word(part(X87(y0) + X87(m.f32(0x5C2224)))), kYellow);
    } else {
        hud_draw(race, 0x2C00B5, 0.0f, 0.0f, 0, 0);
        gad_detail::anim_497220(m, 0x8366D4, m.f32(0x5C2220), factor, m.f32(0x5C221C), 338.0f);
        gad_time_4973c0(race, word(part(m.f32(0x8366D4))), 385, kYellow);
    }
    clock_step(race);
}

// The ghost phases of variant 7; `sound_byte` is the display's own.
void ghost_phases(PcRaceContext& race, u32 handle_word, u32 sound_byte, bool goal) {
    PcRaceMemory& m = race.memory;
    std::uint16_t p = m.u16(kPhase);
    if (p == 0) {
        // Without a ghost the hold timer is set to 0 and the phase stays 0.
        if (call(race, 0x465F70, {2}) == 0) {
            hold_timer(race, 0);
            return;
        }
        m.put16(handle_word, static_cast<std::uint16_t>(call(race, 0x428460, {0x2B0061, 0, 1, 0, 70})));
        phase_step(m);
        // The local copy must follow the stored phase, because the switch below uses it and phase
        // 1 is meant to run in the same frame.
        p = 1;
    }
    switch (p) {
    case 1:
        // While the sprite reports 1 the timer is held at 180; another answer moves on.
        if (call(race, 0x428880, {m.u16(handle_word)}) == 1)
            hold_timer(race, 180);
        else
            phase_step(m);
        break;
    case 2:
        if (goal_voice_49a190(race)) {
            hold_timer(race, 180);
            break;
        }
        if (m.u8(sound_byte) != 0) {
            m.put8(sound_byte, 0);
            sound(race, 176);
        }
        gad_ghost_time_497430(race, 205, 245, kWhite);
        // Only the goal display goes on to release the sprite, once the hold timer is under 10.
        // Time over stays in this phase.
        if (goal && static_cast<i32>(call(race, 0x43F910, {})) < 10) phase_step(m);
        break;
    case 3:
        release_handle(race, m.u16(handle_word));
        phase_step(m);
        break;
    default: break;
    }
}

void goal_medals(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 c = m.u16(kClock);
    switch (m.u16(kPhase)) {
    case 0: {
        hud_draw(race, 0x2C006C, 0.0f, 0.0f, 9, 0);
        {
            Locals window(m);
            for (u32 i = 0; i < 5; ++i) {
                // The five marks start 30 ticks apart. Mark 2 is absent before tick 60, cycles
                // through the pictures from 60 to 90, and shows its real level from 91.
                if (c < 30 * i) continue;
                u32 code;
                if (c <= 30 * i + 30) {
                    // The picture changes every second tick over the table's eight entries: tick
                    // 75 gives 37 % 8 = 5.
                    code = m.u32(0x5C21E8 + 4 * ((c / 2) % 8));
                } else {
                    const i32 count = m.i32(0x7F2564 + 68 * i);
                    const i32 divisor = static_cast<std::int8_t>(m.u8(0x7F2588 + 68 * i));
                    // A zero divisor reads the first word; the game's INT_MIN / -1 kept in range.
                    const i32 level = divisor == 0 ? 0 : (divisor == -1 ? static_cast<i32>(0u - static_cast<u32>(count)) : count / divisor);
                    code = m.u32(0x5C21E8 + 4 * static_cast<u32>(level));
                }
                // 0x4294C0 gets the addresses of these two floats. Zeroing them first means the
                // sprite is simply not shifted if they are left unwritten.
                m.putf(Locals::kBase, 0.0f);
                m.putf(Locals::kBase + 4, 0.0f);
                call(race, 0x4294C0, {code, Locals::kBase + 4, Locals::kBase});
                const float half_w = m.f32(Locals::kBase + 4), half_h = m.f32(Locals::kBase);
                const float y = static_cast<float>(m.u32(0x5C2208 + 4 * i));
                hud_draw(race, code, (X87(80.0f) + X87(half_w)).stored(), ((X87(y) - X87(240.0f)).stored() + X87(half_h)).stored(), 9, 0);
            }
        }
        if (c < 300)
            clock_step(race);
        else
            phase_clock_step(race);
        break;
    }
    case 1: {
        // The banner and the marks are released before the medal sprite takes their place.
        release_handle(race, m.u32(kGoalBanner));
        for (u32 j = 0; j < 5; ++j) release_handle(race, m.u32(kMarks + 4 * j));
        const u32 medal = call(race, 0x45BF30, {4});
        m.put32(0x83664C, sprite(race, m.u32(m.u32(0x83669C) + 4 * medal), 8, 5));
        sound(race, 168);
        phase_clock_step(race);
        break;
    }
    case 2:
        // The clock was not reset after the 300 ticks of phase 0, so the medal's sound follows
        // about 44 ticks later.
        if (c < 344) {
            clock_step(race);
            break;
        }
        phase_step(m);
        sound(race, m.u16(0x5C1E30 + 2 * call(race, 0x45BF30, {4})));
        clock_step(race);
        break;
    case 3:
        // Nothing leads out of this phase, so the average is redrawn on every frame.
        average_text(race, call(race, 0x45BF30, {4}));
        clock_step(race);
        break;
    default: clock_step(race); break;
    }
}

// Phase 0 shows the list with the clock held at 0 until 0x456D70 answers 1. Phase 1 adds the
// rank's sound, and later phases stop drawing the list.
void goal_lan(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x4B9C80, {0});
    const std::uint16_t p = m.u16(kPhase);
    if (p > 1) {
        clock_step(race);
        return;
    }
    if (p == 0) {
        if (call(race, 0x456D70, {}) == 1) phase_step(m);
        m.put16(kClock, 0);
        rank_list(race);
        return;
    }
    rank_list(race);
    const u32 x = call(race, 0x496510, {});
    // A result of 0 plays nothing and leaves the sound byte set, so the sound can still come on a
    // later frame.
    if (x != 0 && m.u8(kGoalSound) == 1) {
        m.put8(kGoalSound, 0);
        sound(race, m.u16(0x67EE2C + 2 * x));
    }
    clock_step(race);
}

void goal_grades(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 c = m.u16(kClock);
    switch (m.u16(kPhase)) {
    case 0: {
        const u32 k = call(race, 0x495B20, {});
        const u32 n = call(race, 0x496440, {});
        // Kinds 1 and 6 have no ranking list here.
        if (k != 1 && k != 6) rank_list(race);
        if (m.u8(kGoalSound) == 1 && k != 2 && k != 3 && k != 6) {
            m.put8(kGoalSound, 0);
            const u32 x = call(race, 0x496510, {});
            // With fewer than seven entries, a result of 0 takes its sound from entry 7 - n: four
            // entries give entry 3. In other cases the result itself is the index.
            const u32 i = x == 0 && static_cast<i32>(n) < 7 ? 7 - n : x;
            sound(race, m.u16(0x67EE2C + 2 * i));
        }
        // The limits 180, 240 and 360 are all on one running clock, so each phase lasts only the
        // difference.
        if (c < 180)
            clock_step(race);
        else
            phase_clock_step(race);
        break;
    }
    case 1:
        release_handle(race, m.u32(kGoalBanner));
        // The same picture table that time over reads, one entry further on: 0x5C2184 here is
        // entry 1 of 0x5C2180. The sounds at 0x5C1E22 and 0x5C1E20 are paired alike.
        m.put32(kGoalBanner, sprite(race, m.u32(0x5C2184 + 4 * call(race, 0x496510, {})), 8, 5));
        sound(race, 168);
        phase_clock_step(race);
        break;
    case 2:
        if (c < 240) {
            clock_step(race);
            break;
        }
        sound(race, m.u16(0x5C1E22 + 2 * call(race, 0x496510, {})));
        phase_clock_step(race);
        break;
    case 3:
        if (c < 360) {
            clock_step(race);
            break;
        }
        release_handle(race, m.u32(kGoalBanner));
        hold_timer(race, 60);
        phase_clock_step(race);
        break;
    default: clock_step(race); break;
    }
}

void standard_banner(PcRaceContext& race) {
    const u32 handle = call(race, 0x428460, {0x2C000F, 2, 1, 0, 90});
    race.memory.put32(kGoalBanner, handle);
    place_in_window(race, handle, 0.0f, -130.0f);
}

// The time-over grade: the player's grade plus one in a graded race.
u32 over_grade(PcRaceContext& race) { return call(race, 0x495B20, {}) == 1 ? call(race, 0x496510, {}) + 1 : 0; }

}  // namespace

namespace gad_detail {

// Takes one of the listed formats and at most three values, or throws std::logic_error. The text
// is written to a temporary window that is unmapped before returning, so the caller gets its own
// copy.
std::string format_5802dd(PcRaceMemory& memory, u32 format, std::initializer_list<int> values) {
    if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats) || values.size() > 3)
        throw std::logic_error("5802DD format not modelled");
    // The game's sprintf over the format text the image holds, into a
    // window of its own for this call.
    constexpr u32 kOut = 0x7FFC0000;
    std::array<std::uint8_t, 128> out{};
    // Remembered before mapping so that both ways out can cut the map back. Leaving the window in
    // place would keep a pointer to `out` after this function ends.
    const std::size_t count = memory.count();
    memory.map(kOut, out.data(), out.size());
    // Five words in fixed places: output, format and three values, with unused ones passed as 0.
    std::array<u32, 5> args{kOut, format, 0, 0, 0};
    u32 n = 2;
    for (int v : values) args[n++] = static_cast<u32>(v);
    while (n < 5) args[n++] = 0;
    try {
        crt_sprintf_5802dd(memory, args.data(), n);
    } catch (...) {
        memory.truncate(count);
        throw;
    }
    memory.truncate(count);
    // Forces an end to the text, so the string built from it cannot run past the 128 bytes.
    out.back() = 0;
    return std::string(reinterpret_cast<const char*>(out.data()));
}

// Takes the larger units away one by one: 3,725,678 ms gives 1 hour, 62 - 60 = 2 minutes, 3725 -
// 3600 - 120 = 5 seconds and 678 ms. The arithmetic is 64-bit, so the products cannot overflow.
TimeSplit split_ms(u32 time) {
    const std::int64_t ms = static_cast<i32>(time);
    const std::int64_t h = ms / 3600000;
    const std::int64_t minutes = ms / 60000 - 60 * h;
    const std::int64_t seconds = ms / 1000 - 3600 * h - 60 * minutes;
    return {static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(minutes), static_cast<std::uint16_t>(seconds),
            static_cast<std::uint16_t>(ms % 1000)};
}

// Moves one value per call toward `rest` and lets it bounce there. The record at r holds position,
// allowance, velocity and stage in four words. It is built for a value falling from above: it
// speeds up, brakes below `start`, and keeps its speed once below `brake`.
void anim_497220(PcRaceMemory& m, u32 r, float start, float bounce, float rest, float brake) {
    const X87 eps(m.f32(0x67EE54));
    X87 position(m.f32(r)), allowance(m.f32(r + 4)), velocity(m.f32(r + 8));
    u32 stage = m.u32(r + 12);
    // The two tests run in sequence, so a fast value can pass from stage 0 to 2 in one call and
    // skip the braking.
    if (X87(start) > position && stage == 0) stage = 1;
    if (X87(brake) > position && stage == 1) stage = 2;
    // A velocity of -10 becomes -7 in stage 1 and -10.2 in stage 0. Each result is rounded by
    // stored() before further use, and dropping that would change later positions.
    if (stage == 1)
        velocity = X87((velocity * X87(0.7f)).stored());
    else if (stage == 0)
        velocity = X87((velocity * X87(1.02f)).stored());
    // Turns round below `rest` only while still falling, otherwise it would flip again on the way
    // back up. With a bounce of 0.5, -8 becomes 4.
    if (X87(rest) > position && velocity < X87(0.0f)) {
        velocity = X87((-(X87(bounce) * velocity)).stored());
        allowance = X87((allowance * X87(0.7f)).stored());
    }
    // The upper turn lies at rest plus the allowance. Each turn cuts the allowance to 0.7 of
    // itself, 10 to 7 to 4.9, so the swing dies down.
    if (position > X87(rest) + allowance && velocity > X87(0.0f)) {
        velocity = X87((-(X87(bounce) * velocity)).stored());
        allowance = X87((allowance * X87(0.7f)).stored());
    }
    position = X87((position + velocity).stored());
    // Both speed and distance must be under the tolerance; a value passing `rest` at speed is not
    // caught.
    if (-eps < velocity && velocity < eps && X87(rest) - eps < position && position < X87(rest) + eps) {
        position = X87(rest);
        velocity = X87(0.0f);
    }
    m.putf(r, position.stored());
    m.putf(r + 4, allowance.stored());
    m.putf(r + 8, velocity.stored());
    m.put32(r + 12, stage);
}

}  // namespace gad_detail

// ---- Shared rows ---------------------------------------------------------------------------

void gad_row_time_497330(PcRaceContext& race, u32 stage, u32 x, u32 y, u32 colour) {
    const gad_detail::TimeSplit t = gad_detail::split_ms(call(race, 0x4505A0, {stage}));
    digit_row(race, time_text(race.memory, t), x, y, colour);
}

// ---- Dispatch ------------------------------------------------------------------------------

void gad_display_4998c0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 mode = m.u32(kGadMode);
    // Keeps the table index within its 23 entries.
    if (mode < 13 || mode > 35) return;
    // Indexed by mode less 13: mode 23 reads entry 10, which is 5, the countdown. Entries 1 and 9
    // have no case and draw nothing.
    static constexpr std::uint8_t kSelector[23] = {0, 9, 9, 9, 1, 2, 3, 4, 4, 3, 5, 1,
                                                   1, 1, 6, 9, 9, 9, 9, 9, 7, 8, 1};
    switch (kSelector[mode - 13]) {
    case 0: gad_start_499a30(race); break;
    case 2:
        if (mode == 18) call(race, 0x4289B0, {0x2C00E3, 12, 0, 0});
        break;
    case 3: gad_goal_498670(race); break;
    case 4: gad_time_over_499020(race); break;
    case 5: gad_countdown_497900(race); break;
    case 6: gad_game_over_497960(race); break;
    case 7:
        if (m.u32(0x836D14) == 0) call(race, 0x48C5F0, {}, 0x836D30);
        break;
    case 8: miles_digits_497fa0(race); break;
    default: break;
    }
}

// ---- Start, pause, countdown, game over ----------------------------------------------------

void gad_start_499a30(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (low_byte(call(race, 0x43F860, {})) == 0) return;
    const u32 a = m.u32(kStartCounter);
    m.put32(kStartCounter, a + 1);
    u32 frame = 0;
    bool ended = false;
    // The first 50 counted calls show frame 0, then the frame rises by one a call up to five per
    // player. With four players it reaches 20 at a = 69, and `ended` is true from a = 70.
    if (a >= 50) {
        const u32 p = m.u16(kPlayerCount);
        frame = std::min(a - 49, 5 * p);
        ended = a - 49 > 5 * p;
    }
    hud_draw(race, 0x490001, 0.0f, 0.0f, 4, frame);
    // Refreshed after the animation was worked out, so the frame above used the count stored by
    // the previous call.
    m.put16(kPlayerCount, static_cast<std::uint16_t>(low_byte(call(race, 0x456D60, {}))));
    if (m.u16(kPlayerCount) < 2) return;
    if (ended) {
        for (u32 i = 0; i < m.u16(kPlayerCount); ++i) {
            const u32 s = call(race, 0x455AE0, {i});
            // Bit 0x80 excludes the slot, but i still moves on, so its line stays empty.
            if (s & 0x80) continue;
            call(race, 0x45A2B0, {i});
            const i32 e = static_cast<std::int8_t>(call(race, 0x4591F0, {i}));
            const i32 cars = static_cast<std::int8_t>(call(race, 0x4591C0, {i}) - 1);
            const u32 y = m.u32(0x67F624) * i + m.u32(0x67F620);
            hud_draw(race, m.u32(0x67F648 + 4 * static_cast<u32>(e)), static_cast<float>(m.i32(0x67F618)),
                     static_cast<float>(static_cast<i32>(y)), 5, m.u32(0x67F6C0 + 4 * static_cast<u32>(cars)));
            // This sprite's position has 320 and 240 taken off, whereas the draw above passes its
            // coordinates unshifted.
            hud_draw(race, 0x490000, static_cast<float>(static_cast<i32>(m.u32(0x67F61C) - 320)),
                     static_cast<float>(static_cast<i32>(y - 240)), 5, word(static_cast<std::int8_t>(s)));
        }
    }
    call(race, 0x4BB7C0, {});
}

void gad_pause_49a060(PcRaceContext& race) { call(race, 0x4289B0, {0x2C00E3, 12, 0, 0}); }

void gad_countdown_497900(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x42D5C0, {0x30000, 0, 0, bits(5.0f), kWhite});
    const i32 t = static_cast<i32>(call(race, 0x43F910, {}));
    // The timer runs at 60 per second and the division rounds down, so 599 shows 9.
    const std::string text = format_5802dd(m, kFormatD, {t / 60});
    Locals window(m);
    // The text routine takes an address in race memory, so the string is copied into the window.
    // One byte is kept back for the closing zero.
    for (std::size_t i = 0; i < text.size() && i + 1 < Locals::kBytes; ++i)
        m.put8(Locals::kBase + static_cast<u32>(i), static_cast<std::uint8_t>(text[i]));
    m.put8(Locals::kBase + static_cast<u32>(std::min<std::size_t>(text.size(), Locals::kBytes - 1)), 0);
    call(race, 0x4BC990, {3, 284, 270, Locals::kBase});
}

void gad_game_over_497960(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // A handle of 0 or more means the sprite was already made, so everything below happens once.
    if (m.i32(0x836644) >= 0) return;
    u32 code = 0x2C0011;
    if (low_byte(call(race, 0x43F860, {})) == 0 && call(race, 0x450240, {}) != 7) code = 0x34001F;
    m.put32(0x836644, sprite(race, code, 0, 1));
    call(race, 0x4B8E20, {});
    // Cleared as it is used, so the sound is requested once for each time the word is set to 1.
    if (m.u32(0x67EE3C) == 1) {
        m.put32(0x67EE3C, 0);
        const u32 v = m.u32(kVariant);
        call(race, 0x4249F0, {v == 4 || v == 6 ? 484u : 340u});
    }
}

// ---- Stage table and ranking rows ----------------------------------------------------------

bool gad_stage_table_4979e0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    const float y0 = v == 1 ? m.f32(0x5C20E0) : 0.0f;
    const u32 t = m.u32(kTableClock);
    const u32 R = m.u32(kTicksPerRow);
    i32 n = 0;
    // Counts the finished stages from the first up to the first gap, so n is also the index of the
    // stage not completed.
    for (i32 stages = static_cast<i32>(call(race, 0x4EF710, {}));
         n < stages && call(race, 0x4506A0, {word(n)}) != 0; stages = static_cast<i32>(call(race, 0x4EF710, {})))
        ++n;
    // The row being filled, held at n once the finished rows are through. A row time of 0 is kept
    // out of the divisions.
    const i32 shown = std::min<i32>(R == 0 ? 0 : static_cast<i32>(t / R), n);
    const i32 window = static_cast<i32>(m.u32(kWindow));
    // The row just above the visible ones. Row 6 with a window of 5 gives 1, so rows 2 to 6 show;
    // the floor of -1 starts the list at row 0.
    const i32 first = std::max(shown - window, -1);
    const float scale = m.f32(0x6282CC);
    const float progress = R == 0 ? 0.0f : (X87((X87(scale) / X87(R)).stored()) * X87(t % R)).stored();
    auto row_y = [&](i32 k) { return (X87(y0) + X87(38 * (k - first - 1))).stored(); };

    for (i32 k = first + 1; k < first + 1 + window; ++k) {
        const float y = row_y(k);
        hud_draw(race, 0x2C0013, 0.0f, y, 0, 0);
        hud_draw(race, m.u32(0x5C2144 + 4 * static_cast<u32>(k)), 0.0f, y, 0, 0);
    }
    const u32 car = m.u32(kCarPointer);
    for (i32 j = first + 1; j <= shown; ++j) {
        const i32 C = 38 * (j - first - 1);
        const u32 F = R * static_cast<u32>(j);
        u32 flag = 0;
        if (v == 0) {
            Locals window_scope(m);
            call(race, 0x47EE70, {Locals::kBase});
            // Only variant 0 sets the flag, where the stage's word in the block from 0x47EE70 is
            // 0. It brings the mark and the green time.
            flag = m.u32(Locals::kBase + 4 * static_cast<u32>(j)) == 0 ? 1 : 0;
        }
        const bool finished = call(race, 0x4506A0, {word(j)}) != 0;
        // An unfinished stage takes only its driven share of the row time: half of 60 ticks is 30.
        // The bar then stops where the final value drawn below leaves it.
        const u32 L = finished ? R : word(part(X87(m.f32(car + 4140)) * X87(R)));
        const u32 end = F + L;
        const u32 mark = kMarks + 4 * static_cast<u32>(j);
        const u32 yb = word(part(X87(y0) + X87(C) + X87(m.f32(0x5C2140))));
        const u32 y_bar = word(part(X87(y0) + X87(C) + X87(m.f32(0x5C213C))));
        if (F <= t && t < end) {
            bar(race, yb, y_bar, progress);
            percent_text(race, part(progress), yb);
            // Starts the filling sound only if no row has it, and notes the row. The branch below
            // ends it when that same row completes.
            if (m.i32(kSoundRow) == -1) {
                m.put32(kSoundRow, word(j));
                sound(race, 0x8AD);
            }
        } else if (t >= end) {
            if (m.i32(kSoundRow) == j) {
                m.put32(kSoundRow, 0xFFFFFFFF);
                sound(race, 0x80AD);
            }
            // The negative handle is what limits the mark and its sound to one per row.
            if (m.i32(mark) < 0 && flag == 1 && finished) {
                m.put32(mark, sprite(race, 0x2C00BD, 0, 1));
                sound(race, 175);
            }
            if (finished && v == 9) {
                hud_draw(race, 0x2C00FC, 68.0f, (X87(C) - X87(m.f32(0x5C2138))).stored(), 9,
                         call(race, 0x4B0100, {word(j)}));
            } else if (finished) {
                gad_row_time_497330(race, word(j), 338, yb, flag == 1 ? kGreen : kWhite);
            } else {
                const float p = (X87(m.f32(car + 4140)) * X87(scale)).stored();
                bar(race, yb, y_bar, p);
                percent_text(race, part(p), yb);
            }
        }
        const u32 record = call(race, 0x44C8D0, {call(race, 0x450560, {word(j)})});
        if (record != 0) {
            const u32 value = m.u32(record);
            hud_draw(race, 0x2C004D, 267.0f, (X87(y0) + X87(C) + X87(m.f32(0x5C2134))).stored(), 0,
                     m.u32(0x67EE58 + 4 * value));
            if (m.i32(mark) >= 0) {
                Locals window_scope(m);
                // Placed again on every frame because the row's height changes as the table
                // scrolls.
                translation(m, Locals::kBase, 492.0f, (X87(m.f32(0x62810C)) + X87(C)).stored(), 0.0f);
                call(race, 0x4287B0, {m.u32(mark), Locals::kBase});
            }
        }
    }
    // Releases marks whose rows are not visible. The fifteen words end exactly at kGoalBanner,
    // 0x836658 + 60 = 0x836694, so a higher limit would release the banner as well.
    for (i32 l = 0; l < 15; ++l) {
        const u32 mark = kMarks + 4 * static_cast<u32>(l);
        if (m.i32(mark) >= 0 && (l < first + 1 || l > shown)) {
            release_handle(race, m.u32(mark));
            m.put32(mark, 0xFFFFFFFF);
        }
    }
    const u32 next = t + call(race, 0x43FA00, {});
    m.put32(kTableClock, next);
    // Covers the n finished rows and the one after them: with n = 3 and R = 60 it is true once the
    // clock passes 240.
    return next > R * static_cast<u32>(n + 1);
}

// Draws one ranking line: the name from name_x, the figures ending at x. Variant 4 takes its data
// from the LAN block, the others from the record 0x476710 returns. A rank that is not found draws
// nothing.
void gad_rank_row_497560(PcRaceContext& race, u32 x, u32 rank, u32 name_x, u32 name_y, u32 colour, u32 y) {
    PcRaceMemory& m = race.memory;
    auto digits = [&](const std::string& text, u32 at) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            call(race, 0x42CC00, {at + 16 * static_cast<u32>(i), y});
            call(race, 0x42CCC0, {static_cast<std::uint8_t>(text[i])});
        }
    };
    auto time = [&](u32 ticks) {
        const u32 seconds_total = ticks / 60;
        const u32 minutes = seconds_total / 60;
        const u32 seconds = seconds_total - 60 * minutes;
        // Ticks are sixtieths of a second: 7384 ticks make 123 seconds and 4 ticks over, shown as
        // 2'03"066.
        const u32 thousandths = (ticks - 60 * seconds_total) * 1000 / 60;
        digits(format_5802dd(m, kFormat2d, {static_cast<int>(minutes)}), x - 128);
        digits("'", x - 99);
        digits(format_5802dd(m, kFormat02d, {static_cast<int>(seconds)}), x - 90);
        digits("\"", x - 58);
        // Three digits of 16 starting at x - 48 end at x, and the eight-digit figure further down
        // starts at x - 128 for the same reason.
        digits(format_5802dd(m, kFormat03d, {static_cast<int>(thousandths)}), x - 48);
    };
    // A name is drawn through the format "%s" with the name as its value, so
    // a '%' in it (a peer's name in a LAN race) is only a character.
    auto name = [&](u32 address) {
        Locals window(m);
        m.put8(Locals::kBase, '%');
        m.put8(Locals::kBase + 1, 's');
        m.put8(Locals::kBase + 2, 0);
        call(race, 0x42CDD0, {Locals::kBase, address});
    };
    if (m.u32(kVariant) != 4) {
        const u32 e = call(race, 0x476710, {rank});
        if (e == 0) return;
        const u32 name_word = m.u32(e + 24);
        call(race, 0x42CCB0, {0});
        call(race, 0x42CC60, {bits(1.0f), bits(1.0f)});
        call(race, 0x42CCA0, {colour});
        call(race, 0x42CC00, {name_x, name_y});
        call(race, 0x42CA60, {9});
        // An entry with no name pointer uses the text at 0x5C2114.
        name(name_word != 0 ? name_word : 0x5C2114);
        call(race, 0x42CA60, {3});
        const u32 kind = call(race, 0x495B20, {});
        // Kind 0 shows a time and kinds 2 and 3 a number; the remaining kinds show the name alone.
        if (kind == 0) {
            time(m.u32(e + 4));
        } else if (kind == 2 || kind == 3) {
            call(race, 0x42CA60, {3});
            digits(format_5802dd(m, kFormat08d, {static_cast<int>(m.u32(e + 20))}), x - 128);
        }
        return;
    }
    const u32 c = low_byte(call(race, 0x456D60, {}));
    u32 i = 0;
    while (i < c && low_byte(call(race, 0x45A0B0, {i})) != rank) ++i;
    // i reaching c means no player holds this rank.
    if (i >= c) return;
    call(race, 0x42CCB0, {0});
    call(race, 0x42CA60, {9});
    call(race, 0x42CC60, {bits(1.0f), bits(1.0f)});
    call(race, 0x42CCA0, {colour});
    call(race, 0x42CC00, {name_x, name_y});
    // Player entries are 108 bytes apart and the name starts 15 bytes in, counting from the block
    // at 0x7DE418.
    name(0x7DE427 + 108 * i);
    call(race, 0x42CA60, {3});
    const u32 ticks = m.u32(0x7DE458 + 108 * i);
    if (ticks != 0 && m.u32(0x7DE454 + 108 * i) != 0) {
        time(ticks);
        return;
    }
    const u32 s = call(race, 0x465EB0, {0x438});
    // Without a time a text is shown instead, moved left by its measured width so that it too ends
    // at x.
    call(race, 0x42CC00, {x - call(race, 0x42C370, {s}), y});
    call(race, 0x42CDD0, {s});
}

// ---- Goal ------------------------------------------------------------------------------------

void gad_goal_498670(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = variant16(m);
    // Two conditions start the display. The start byte matters in variant 5, which may create no
    // banner: without it the block would run again on every frame.
    if (m.i32(kGoalBanner) < 0 && m.u8(kGoalStart) != 0) {
        if (v == 5) {
            if (call(race, 0x4957F0, {}) != 0) standard_banner(race);
        } else if (v == 6) {
            const u32 k = call(race, 0x495B20, {});
            if (k == 1 && call(race, 0x496510, {}) == 0) {
                m.put32(kGoalBanner, sprite(race, call(race, 0x495830, {}), 0, 1));
                sound(race, 496);
            } else if (k == 6) {
                m.put32(kGoalBanner, sprite(race, call(race, 0x495830, {}), 0, 1));
            } else {
                standard_banner(race);
            }
        } else {
            standard_banner(race);
        }
        if (v != 1 && v != 3 && v != 4) call(race, 0x4B8E20, {});
        // Saved before the switch, because the table phases already read these fields for the time
        // they draw.
        store_race_time(race);
        m.put16(kPhase, 0);
        m.put8(kGoalSound, 1);
        sound(race, 160);
        m.put8(kGoalStart, 0);
    }
    switch (v) {
    case 0:
    case 1:
    case 8:
    case 9: goal_table_phases(race, v); break;
    case 7:
        // Variant 7 uses the ghost phases only if 0x48B350 is nonzero; otherwise it shares the
        // stage table.
        if (call(race, 0x48B350, {}) == 0)
            goal_table_phases(race, v);
        else
            ghost_phases(race, 0x836710, kGoalSound, true);
        break;
    case 2: goal_medals(race); break;
    case 4: goal_lan(race); break;
    case 5:
        call(race, 0x46C220, {});
        clock_step(race);
        break;
    case 6: goal_grades(race); break;
    default: clock_step(race); break;
    }
}

// ---- Time over -------------------------------------------------------------------------------

void gad_time_over_499020(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = variant16(m);
    // Here the handle alone marks the first frame, unlike the goal, which also has a start byte.
    if (m.i32(kOverBanner) < 0) {
        u32 code = 0x2C0012, id = v == 4 ? 483u : 341u;
        if (v == 6) {
            const u32 k = call(race, 0x495B20, {});
            // Variant 6 picks picture and sound by kind: 1 and 6 have their own, and the rest use
            // the common picture with sound 483.
            code = k == 1 ? 0x2B0054 : k == 6 ? 0x2B004E : 0x2C0012;
            id = k == 1 ? 496 : k == 6 ? 534 : 483;
        }
        const u32 handle = sprite(race, code, 0, 1);
        m.put32(kOverBanner, handle);
        sound(race, id);
        place_in_window(race, handle, 0.0f, 0.0f);
        if (call(race, 0x4957F0, {}) != 0 || v == 0 || v == 1 || v == 2 || v == 7 || v == 8 || v == 9)
            call(race, 0x4B8E20, {});
        store_race_time(race);
        m.put16(kPhase, 0);
        m.put8(kOverSound, 1);
    }
    // Returns ahead of every phase, so neither the clock nor the table moves while a voice is
    // pending.
    if (goal_voice_49a190(race)) {
        hold_timer(race, v == 2 || v == 5 ? 600 : 240);
        return;
    }
    const u32 c = m.u16(kClock);
    const std::uint16_t p = m.u16(kPhase);
    auto table_phases = [&] {
        if (p != 0) {
            clock_step(race);
            return;
        }
        // Called even after the 300 ticks are up because the call also draws the table. The banner
        // goes only when both the table and the clock are done.
        const bool done = gad_stage_table_4979e0(race);
        if (!done || c < 300) {
            hold_timer(race, 180);
            clock_step(race);
            return;
        }
        release_handle(race, m.u32(kOverBanner));
        phase_clock_step(race);
    };
    switch (v) {
    case 0:
    case 1:
    case 8:
    case 9: table_phases(); break;
    case 7:
        if (call(race, 0x48B350, {}) == 0)
            table_phases();
        else
            ghost_phases(race, 0x836714, kOverSound, false);
        break;
    case 2: {
        auto medal = [&] {
            const u32 value = call(race, 0x44C940, {m.u32(m.u32(kCarPointer) + 0x68)}) & 0xFFFF;
            // The value from 0x44C940 is lowered by one before the lookup, where the goal display
            // passes a fixed 4.
            return call(race, 0x45BF30, {value - 1});
        };
        switch (p) {
        case 0:
            if (c < 299)
                clock_step(race);
            else
                phase_clock_step(race);
            break;
        case 1:
            release_handle(race, m.u32(kOverBanner));
            m.put32(kOverBanner, sprite(race, m.u32(m.u32(0x83669C) + 4 * medal()), 8, 1));
            sound(race, 168);
            phase_clock_step(race);
            break;
        case 2:
            if (c < 344) {
                clock_step(race);
                break;
            }
            sound(race, m.u16(0x5C1E30 + 2 * medal()));
            phase_clock_step(race);
            break;
        case 3:
            average_text(race, medal());
            clock_step(race);
            break;
        default: clock_step(race); break;
        }
        break;
    }
    case 4:
        if (p > 1) {
            clock_step(race);
            break;
        }
        if (p == 0) {
            // Phase 0 lasts a single frame here and arms this display's own sound byte; the clock
            // does not move in it.
            phase_step(m);
            m.put8(0x836712, 1);
            rank_list(race);
            break;
        }
        rank_list(race);
        {
            const u32 x = call(race, 0x496510, {});
            // The rank's sound waits until tick 61 and is skipped for a result of 0.
            if (c > 60 && x != 0 && m.u8(0x836712) == 1) {
                m.put8(0x836712, 0);
                sound(race, m.u16(0x67EE2C + 2 * x));
            }
        }
        // From tick 660 the phase goes to 2, so later frames return early and the list is no
        // longer drawn.
        if (c > 659) {
            phase_step(m);
            release_handle(race, m.u32(kOverBanner));
        }
        clock_step(race);
        break;
    case 5:
        if (p == 0) {
            // The banner stays until tick 119; the next step comes at 180 on the same clock, about
            // 61 ticks later.
            if (c < 119) {
                clock_step(race);
                break;
            }
            release_handle(race, m.u32(kOverBanner));
            call(race, 0x46C420, {});
            sound(race, 168);
            phase_clock_step(race);
        } else if (p == 1) {
            if (c < 180) {
                clock_step(race);
                break;
            }
            const u32 i = call(race, 0x46C440, {});
            call(race, 0x45BD30, {m.u32(0x5E0D94 + 4 * i), 60, 15});
            phase_clock_step(race);
        } else {
            clock_step(race);
        }
        break;
    case 6:
        if (p == 0) {
            if (c < 119) {
                clock_step(race);
                break;
            }
            release_handle(race, m.u32(kOverBanner));
            // over_grade gives 0 for an ungraded race, so entry 0 serves that case and the grades
            // follow from entry 1.
            m.put32(kOverBanner, sprite(race, m.u32(0x5C2180 + 4 * over_grade(race)), 8, 5));
            sound(race, 168);
            phase_clock_step(race);
        } else if (p == 1) {
            if (c < 180) {
                clock_step(race);
                break;
            }
            sound(race, m.u16(0x5C1E20 + 2 * over_grade(race)));
            phase_clock_step(race);
        } else {
            clock_step(race);
        }
        break;
    default: clock_step(race); break;
    }
}

// ---- Entry -----------------------------------------------------------------------------------

bool native_race_end_gad_display(NativeRuntimeContext& context, std::vector<RaceHudDraw>& draws,
                                 std::vector<FrontendGlyph>& glyphs, unsigned int& failed) {
    NativeRaceEnd& end = native_race_end(context);
    // A latched race end runs nothing more and reports the dispatch's address, so the caller sees
    // a failure without any drawing.
    if (end.latched()) {
        failed = 0x4998C0;
        return false;
    }
    // Not named again but needed: the object must live until the run below is over.
    const DisplayLists lists(end, draws, glyphs);
    failed = 0;
    bool faulted = false;
    u32 address = 0;
    RaceEndRunOptions options;
    options.record_only = true;
    options.faulted = &faulted;
    options.fault_address = &address;
    options.other_fault = 0x4998C0;
    // A fault does not come back as a return value; it is written through the two pointers in the
    // options, which is why both locals are set before the call.
    run_end_with(context, [](PcRaceContext& race) { gad_display_4998c0(race); }, options);
    if (!faulted) return true;
    failed = address;
    return false;
}

}  // namespace velora::platform
