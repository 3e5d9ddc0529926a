// Eight of the arcade screens: the start (fn1), the two-level choice (fn2),
// the two toggles (fn3, fn7), the timed waits (fn4, fn8), the closing event
// that hands the selections to the race set-up (fn11) and the entry wait
// (fn12).
#include <bit>
#include <cstdlib>

#include "race_end/arcade_menus.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::entry_count;
using race_end_local::signed_byte;
using race_end_local::no_side_sprites;
using arcade_menu::release;
using arcade_menu::release_none;

using u32 = std::uint32_t;
using u16 = std::uint16_t;
using u8 = std::uint8_t;
using i32 = std::int32_t;

using race_end_local::kNone;
using race_end_local::kTitlesShown;
constexpr u32 kVoiceTable = 0x6898D8;
// Written by arcade_fn2_ctrl_4c3530 as a countdown in calls: while it is 1 or more, the closing
// voice of the second choice is skipped.
constexpr u32 kVoiceLock = 0x84A310;
using race_end_local::kEntryFlag;
constexpr u32 kCourseEntry = 0x84A240;
constexpr u32 kCourseRecords = 0x5C91DC;

// The low two bits of the word at e + 8 drive every screen here: 0 is running, 1 is timed out, 2
// is closing forward and 3 is closing back. The other bits of the word are not state and have to
// survive a change.
u32 state(const PcRaceMemory& m, u32 e) { return m.u16(e + 8) & 3u; }
void set_state(PcRaceMemory& m, u32 e, u32 s) {
    // State 3 has both bits set, so an OR on the low byte is enough. States 0 to 2 must clear the
    // old bits first, or going from 1 to 2 would leave 3 and close backwards.
    if (s == 3)
        m.put8(e + 8, static_cast<u8>(m.u8(e + 8) | 3));
    else
        m.put16(e + 8, static_cast<u16>((m.u16(e + 8) & ~3u) | s));
}
// Bit 1 is set in states 2 and 3 but not in 1, so a timed-out screen does not count as closing
// yet. Its control routine still has to make the final choice and set the closing state itself.
bool is_closing(const PcRaceMemory& m, u32 e) { return (m.u16(e + 8) & 2) != 0; }
// Sets bit 0 of e + 10, the mark that this screen is finished. clear_low_bits takes it off again
// when a later screen starts.
void hand_over(PcRaceMemory& m, u32 e) { m.put8(e + 10, static_cast<u8>(m.u8(e + 10) | 1)); }
// Steps the script position at e + 21, a single byte. The sum is cut to eight bits, so -1 takes 5
// to 4, and 0 would become 255.
void move(PcRaceMemory& m, u32 e, i32 by) { m.put8(e + 21, static_cast<u8>(m.u8(e + 21) + by)); }
// Runs the script step that e + 21 names now, so any move has to come before this call.
void run_script(PcRaceContext& race, u32 e) {
    arcade_sequence_4c2ac0(race, race.memory.u32(e), race.memory.u8(e + 21));
}
void clear_low_bits(PcRaceMemory& m, u32 e) {
    m.put16(e + 8, static_cast<u16>(m.u16(e + 8) & ~3u));
    m.put8(e + 10, static_cast<u8>(m.u8(e + 10) & ~3u));
}
// The countdown ran out in the running state: the time-out close.
void time_out(PcRaceMemory& m, u32 e) {
    // The countdown at e + 16 is only tested here, not decremented. Code that wants to end a
    // running screen early can therefore store 0 and let this turn state 0 into 1. A screen
    // already past state 0 is left alone.
    if (m.i16(e + 16) < 1 && state(m, e) == 0) set_state(m, e, 1);
}

// Masks with 0xFE, so results 0 and 1 both count as a single entry, and bits above the low byte
// are ignored.
bool one_entry(PcRaceContext& race) { return (call(race, 0x456D60, {}) & 0xFE) == 0; }

// The back button, read only while the owner does not hold the pad.
bool back_pressed(PcRaceContext& race) {
    const u32 owner = call(race, 0x4035F0, {});
    // The button query is reached only when the signed word at owner + 1304 is below 1, since &&
    // stops at the first false operand.
    return race.memory.i32(owner + 1304) < 1 && call(race, 0x4536F0, {8}) != 0;
}

// A negative handle gives false: with no sprite there is no ending to react to. This keeps the
// entrance steps from firing again once the handle has been cleared.
bool animation_ended(PcRaceContext& race, u32 handle_word) {
    const i32 h = race.memory.i32(handle_word);
    return h >= 0 && call(race, 0x428880, {static_cast<u32>(h)}) == 3;
}
// Differs from animation_ended in the negative case, which gives true here. A closing screen waits
// on this, and it must not hang when there is no closing sprite to wait for.
bool gone_or_ended(PcRaceContext& race, u32 handle_word) {
    const i32 h = race.memory.i32(handle_word);
    return h < 0 || call(race, 0x428880, {static_cast<u32>(h)}) == 3;
}
// Two reads: the word at kVoiceTable points to the table, and `offset` is in bytes within it, so
// offset 72 picks entry 18.
void voice(PcRaceContext& race, u32 offset) {
    arcade_sound_4bee60(race, race.memory.u32(race.memory.u32(kVoiceTable) + offset));
}
// A sprite of `code` with the frames of sprite row `row`, first and last
// exchanged when `reversed`.
u32 create_framed(PcRaceContext& race, u32 code, u32 a, u32 b, u32 row, bool reversed = false) {
    const PcRaceMemory& m = race.memory;
    const u32 first = m.u32(row + 4), last = m.u32(row + 8);
    return call(race, 0x428460, {code, a, b, reversed ? last : first, reversed ? first : last});
}

// ---- The two toggles ------------------------------------------------------------------

struct Toggle {
    // `title`, `option` and `shown` are addresses of global words or bytes, while `choice` is a
    // byte offset into the entry e. The two kinds must not be mixed up when a toggle is added.
    bool fn3;
    u32 group;
    u32 title, option, shown, choice;
};
constexpr Toggle kFn3{true, 12, 0x8449A0, 0x84499C, 0x84A2A8, 35};
constexpr Toggle kFn7{false, 8, 0x844990, 0x84498C, 0x844940, 34};

// The row numbers of fn3 come from the course entry step 2 chose.
u32 toggle_row(PcRaceContext& race, const Toggle& t, u32 fn3_offset, u32 fn7_row) {
    // fn3 treats the word at kCourseEntry as a pointer to a record and reads the row number at the
    // given byte offset. fn7 uses the fixed row it is passed and never touches that pointer.
    return t.fn3 ? race.memory.u32(race.memory.u32(kCourseEntry) + fn3_offset) : fn7_row;
}

// One call runs in this order: finish an entrance animation, wait for the titles, then either
// complete a close or read input. Input ends in a flip of the option, or in a stored choice and a
// closing state that later calls carry out.
void toggle_control(PcRaceContext& race, u32 e, const Toggle& t) {
    PcRaceMemory& m = race.memory;
    const u32 option = m.u8(e + 62);
    if (!is_closing(m, e) && animation_ended(race, t.title)) {
        release_none(race, t.title);
        // The entrance takes two animation ends. The first sets `shown` and starts the title
        // sprite for the current option; the next one creates the option sprite and clears
        // kTitlesShown, which lets input through. After a flip `shown` is still 1, so the end of
        // the flip animation goes straight to the second step. With option 1, fn7 uses row 110 and
        // then row 112.
        if (m.u8(t.shown) == 0) {
            const u32 row = toggle_row(race, t, option == 0 ? 4 : 8, option == 0 ? 109 : 110);
            m.put32(t.title, create_row(race, arcade_row(row), t.group, 1));
            m.put8(t.shown, 1);
            arcade_banner_4c2430(race);
            if (m.u32(kTitlesShown) != 0) return;
        } else {
            const u32 row = toggle_row(race, t, option == 0 ? 12 : 16, option == 0 ? 111 : 112);
            m.put32(t.option, create_row(race, arcade_row(row), t.group, 0));
            m.put32(kTitlesShown, 0);
        }
    }
    arcade_banner_4c2430(race);
    // While kTitlesShown is nonzero neither the close nor the input below is reached.
    if (m.u32(kTitlesShown) != 0) return;
    if (is_closing(m, e)) {
        if (!gone_or_ended(race, t.title)) return;
        release(race, t.title);
        hand_over(m, e);
        if (state(m, e) == 2) {
            // Forward is normally one step. fn7 with fewer than two entries goes two steps and so
            // passes over the step in between.
            move(m, e, t.fn3 || entry_count(race) >= 2 ? 1 : 2);
        } else if (state(m, e) == 3) {
            move(m, e, -1);
            // Going back from fn3 puts its choice byte, e + 35, back to the unset value 0xFF.
            if (t.fn3) m.put8(e + 35, 0xFF);
        }
        run_script(race, e);
        return;
    }
    // e + 24 is a one-call change mark: cleared on each call that reaches input and set again
    // below only when the option flips. e + 25 then holds the new option and e + 26 the previous
    // one.
    m.put8(e + 24, 0);
    // The stick is read only while the title word is -1, so a flip cannot start while a title
    // sprite is still held there.
    const i32 step = m.i32(t.title) == -1 ? arcade_stick_4c0bd0(race, 1) : 0;
    no_side_sprites(m);
    time_out(m, e);
    const bool back = back_pressed(race);
    // Back wins over confirm: when back is pressed the confirm input is not polled at all in this
    // call.
    const bool decide = back ? false : result_input_4bfb20(race) == 1;
    if (!back && !decide && state(m, e) != 1) {
        // The choice does not wrap: +1 acts only on option 0 and -1 only on option 1. Any other
        // stick result leaves without sound or change.
        if (!((step == 1 && option == 0) || (step == -1 && option == 1))) return;
        const u32 next = option ^ 1;
        m.put8(e + 26, m.u8(e + 25));
        m.put8(e + 62, static_cast<u8>(next));
        m.put8(e + 25, static_cast<u8>(next));
        m.put8(e + 24, 1);
        release(race, t.option);
        release(race, t.title);
        // One animation serves both directions. Towards option 1 it plays from 90 to 119 in fn7;
        // towards option 0 the end frames are exchanged and the speed is negated as well, so both
        // changes must stay together.
        const bool reversed = next == 0;
        if (t.fn3) {
            const u32 row = arcade_row(toggle_row(race, t, 20, 0));
            m.put32(t.title, create_framed(race, m.u32(row), t.group, 1, row, reversed));
        } else {
            m.put32(t.title, call(race, 0x428460, {0x2E004F, t.group, 1, reversed ? 119u : 90u, reversed ? 90u : 119u}));
        }
        const float speed = m.f32(0x6898D0);
        call(race, 0x428800, {m.u32(t.title), std::bit_cast<u32>(next == 1 ? speed : -speed)});
        arcade_sound_4bee60(race, 356);
        return;
    }
    // Confirm, back and time-out all arrive here, so a time-out accepts the option showing at that
    // moment. Back overwrites this byte with 0xFF further down.
    m.put8(e + t.choice, static_cast<u8>(option));
    release(race, t.option);
    m.put32(t.option, kNone);
    m.put32(t.title, kNone);
    // fn7 plays no voice and makes no closing sprite on back. Its title word stays at kNone, so
    // there is no animation to wait for.
    if (t.fn3 || !back) {
        voice(race, t.fn3 ? (option == 0 ? 72 : 76) : (option == 0 ? 48 : 52));
        const u32 row = toggle_row(race, t, option == 0 ? 24 : 28, option == 0 ? 114 : 115);
        m.put32(t.title, create_row(race, arcade_row(row), t.group, 1));
    }
    if (back) {
        set_state(m, e, 3);
        m.put8(e + t.choice, 0xFF);
    } else {
        set_state(m, e, 2);
    }
    m.put16(e + 16, 0);
    arcade_sound_4bee60(race, 64);
    no_side_sprites(m);
    if (t.fn3) {
        release(race, 0x8449CC);
        release(race, 0x8449D8);
        const u32 row = arcade_row(m.u32(e + 88));
        create_framed(race, m.u32(e + 92), 4, 3, row);
        create_framed(race, m.u32(e + 96), 9, 3, row);
    } else {
        m.put16(0x84494C, 1);
        release_none(race, 0x8449C4);
        release_none(race, 0x844984);
        u32 code = 0x2E001A;
        const u32 variant = m.u32(0x780258);
        // For variants 3 and 4 the sprite code comes from a table indexed by a looked-up byte;
        // other values keep the default code. Only the code varies: the frames come from the
        // course record's row either way.
        if (variant == 3 || variant == 4) {
            const u32 n = call(race, 0x455AD0, {}) & 0xFF;
            const u32 i = call(race, 0x455B00, {n}) & 0xFF;
            code = m.u32(0x689ABC + 4 * i);
        }
        const u32 course = m.u32(kCourseRecords + 4 * static_cast<u32>(signed_byte(m, e + 29)));
        create_framed(race, code, 4, 3, arcade_row(m.u32(course + 20)));
    }
}

// ---- The timed waits ------------------------------------------------------------------

void wait_control(PcRaceContext& race, u32 e, bool fn4) {
    PcRaceMemory& m = race.memory;
    // Any state other than 0 means the wait is over and the delay at e + 18 is running. It is
    // reduced before the test, so a stored 3 moves on at the third call, and 1 or 0 at the first.
    if (state(m, e) != 0) {
        const i32 delay = m.i16(e + 18) - 1;
        m.put16(e + 18, static_cast<u16>(delay));
        if (delay > 0) return;
        hand_over(m, e);
        move(m, e, 1);
        return;
    }
    if (result_input_4bfb20(race) == 1) {
        // Confirming empties the countdown, and the time_out call below then changes the state
        // within this same call. The closing delay starts counting from the next one.
        m.put16(e + 16, 0);
        if (fn4) arcade_sound_4bee60(race, 64);
    }
    time_out(m, e);
    if (fn4) {
        // Writes the letters A to D to e + 42 to e + 45 on each call that began in state 0, the
        // bytes arcade_fn1_init_4bfe00 cleared.
        for (u32 i = 0; i < 4; ++i) m.put8(e + 42 + i, static_cast<u8>('A' + i));
    } else {
        m.put8(e + 28, 0);
    }
}

// ---- fn11's two hand-overs --------------------------------------------------------------

void lan_settings(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x457A60, {});
    // Each pair reads a value for the index n and passes it straight to its setter. n is fetched
    // anew for each pair and cut to its low byte.
    for (const auto& [value, setter] : {std::pair{0x4591F0u, 0x48B130u}, {0x4591C0u, 0x48B150u}, {0x455AE0u, 0x48B170u}}) {
        const u32 n = call(race, 0x455AD0, {}) & 0xFF;
        call(race, setter, {call(race, value, {n})});
    }
    call(race, 0x48B200, {m.u8(0x65A7A9) + 1u});
    call(race, 0x455660, {static_cast<u32>(signed_byte(m, 0x65A7AD))});
    const u8 laps = m.u8(0x65A7A8);
    // The bound protects the four-entry table. A value above 3 leaves both 0x84A9C4 and 0x84A9B0
    // as they were; a value of 1 stores 5 in the first.
    if (laps <= 3) {
        constexpr u32 kKinds[] = {0, 5, 3, 4};
        m.put32(0x84A9C4, kKinds[laps]);
        m.put32(0x84A9B0, m.u8(0x65A7A9));
    }
    const u8 kind = m.u8(0x65A7A6);
    // Six entries, with 4 and 5 both giving 6. Larger values store nothing.
    if (kind <= 5) {
        constexpr u32 kValues[] = {0, 1, 2, 3, 6, 6};
        m.put32(0x84A9D0, kValues[kind]);
    }
    if (m.u8(0x65A7AF) == 0)
        m.put32(0x84A9BC, 1);
    else if (m.u8(0x65A7AF) == 1)
        m.put32(0x84A9BC, 0);
    m.put32(0x84A9B8, 0);
    m.put32(0x84A9B4, 0);
    m.putf(0x84A9D8, 0.0f);
    m.put32(0x84A9C0, m.u8(0x65A7AD) == 0 ? 1 : 0);
    const u8 pace = m.u8(0x65A7AA);
    m.put32(0x84A9DC, pace == 1 ? 5 : pace == 2 ? 10 : 3);
    m.put32(0x84A9C8, 0);
    m.put32(0x84A9CC, 0);
    m.put32(0x84A9D4, 0);
    m.put8(0x84A9E0, m.u8(0x65A7A4) == 0 ? 1 : 0);
    call(race, 0x43F940, {4});
    call(race, 0x4957D0, {});
    // Passes the address of the block filled above, from 0x84A9B0 to 0x84A9E0, so the stores have
    // to come before this call.
    call(race, 0x495A10, {0x84A9B0});
}

void single_settings(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    const u32 row = static_cast<u32>(signed_byte(m, e + 29));
    const u32 course = m.u32(kCourseRecords + 4 * row);
    call(race, 0x48B130, {m.u8(course)});
    // With one entry and a nonzero word at 0x844948, e + 30 is replaced from a per-course list of
    // 12-byte records, at byte 8 of the record. Index 2 reads offset 2 * 12 + 8 = 32.
    if (one_entry(race) && m.u32(0x844948) != 0)
        m.put8(e + 30, m.u8(m.u32(0x5C9204 + 4 * row) + 12 * m.u32(0x844954) + 8));
    const u32 kind = m.u32(course);
    // These four kinds turn a value of 4 into 5. It must happen before the setter below and before
    // the copy to 0x6898CE, so that both see the adjusted value.
    if ((kind == 3 || kind == 5 || kind == 6 || kind == 9) && m.u8(e + 30) == 4) m.put8(e + 30, 5);
    call(race, 0x48B150, {m.u8(e + 30)});
    call(race, 0x48B170, {m.u8(e + 34)});
    call(race, 0x48B190, {m.u8(e + 35)});
    call(race, 0x48B1B0, {m.u8(e + 33)});
    const u32 music = m.u8(e + 32);
    u32 table = 0x5C8D00, pick = music;
    // Values 7 and 15 draw one of the first seven entries of a table, picks 0 to 6, and 15 uses
    // the table 32 bytes further on. Other values index the first table directly. e + 32 keeps the
    // selected value, not the drawn one, and that is what gets stored at 0x6898CB.
    if (music == 15 || music == 7) {
        table = music == 15 ? 0x5C8D20 : 0x5C8D00;
        pick = call(race, 0x580F40, {}) % 7;
    }
    call(race, 0x48B1D0, {m.u8(m.u32(table + 4 * pick))});
    // 0xFF marks a selection nobody made, and 1 stands in for it. This has to precede the uses of
    // `option` below.
    if (m.u8(e + 31) == 0xFF) m.put8(e + 31, 1);
    const u32 option = m.u8(e + 31);
    call(race, 0x47EF20, {option == 0 ? 1u : 0u});
    if (one_entry(race)) {
        call(race, 0x43F940, {option});
        call(race, 0x4B6EE0, {option});
    }
    call(race, 0x452ED0, {option, m.u8(e + 39)});
    call(race, 0x452CD0, {option, m.u8(e + 39)});
    // Measures from the value arcade_fn1_init_4bfe00 saved at e + 12. The unsigned subtraction
    // survives a wrap of the counter: 0x10 - 0xFFFFFFF0 gives 32.
    const i32 distance = static_cast<i32>(call(race, 0x417F70, {}) - m.u32(e + 12));
    call(race, 0x452D20, {option, static_cast<u32>(std::abs(distance))});
    m.put8(0x6898C9, m.u8(e + 29));
    m.put8(0x6898CA, m.u8(e + 34));
    m.put8(0x6898CB, m.u8(e + 32));
    m.put8(0x6898CC, m.u8(e + 36));
    m.put8(0x6898CD, m.u8(e + 31));
    m.put8(0x6898CE, m.u8(e + 30));
    // The byte at e + 35 is passed on only when e + 31 is 0; otherwise 0xFF is stored in its
    // place.
    m.put8(0x6898CF, m.u8(e + 31) != 0 ? 0xFF : m.u8(e + 35));
    m.put8(0x84A2CD, m.u8(e + 37));
    m.put8(0x84A2CE, m.u8(e + 38));
    m.put8(0x84A2CF, m.u8(e + 39));
    m.put32(0x84A2D0, m.u32(0x844954));
    m.put32(0x84A2D4, m.u32(0x844948));
}

}  // namespace

// ---- fn1 ------------------------------------------------------------------------------

void arcade_fn1_init_4bfe00(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    call(race, 0x456D60, {});
    call(race, 0x40EC60, {0});
    // 0xFF means not chosen yet. Later steps test for it or restore it, for example
    // single_settings at e + 31.
    for (u32 offset : {28u, 29u, 34u, 32u, 31u, 35u, 41u}) m.put8(e + offset, 0xFF);
    m.put32(e + 88, kNone);
    m.put32(e + 42, 0);
    m.put8(e + 46, 0);
    m.put16(e + 8, static_cast<u16>(m.u16(e + 8) & ~3u));
    m.put32(0x844950, 0);
    m.put8(e + 30, 1);
    m.put8(e + 33, 1);
    m.put8(e + 36, 0xFF);
    m.put32(e, kArcadeScript);
    m.put8(e + 10, static_cast<u8>(m.u8(e + 10) & ~3u));
    m.put32(e + 12, call(race, 0x417F70, {}));
    m.put16(e + 16, 0);
    m.put16(e + 18, 0);
    m.put8(e + 20, 0);
    m.put8(e + 21, 0);
    m.put32(e + 4, m.u32(kArcadeScript));
    // Resets 31 handle words, both ends included, without releasing anything. The range covers the
    // title and option words of both toggles and the three sprites of fn2.
    for (u32 h = 0x844960; h <= 0x8449D8; h += 4) m.put32(h, kNone);
    call(race, 0x42CCB0, {4});
    m.put32(0x8449FC, 30);
    m.put32(0x844A00, 30);
    m.put32(0x844A04, 0);
    call(race, 0x401000, {0, 30, 1});
    m.put32(0x8449F4, 3);
    call(race, 0x48B130, {kNone});
}

void arcade_fn1_ctrl_4c3510(PcRaceContext& race, u32 e) {
    hand_over(race.memory, e);
    run_script(race, e);
}

// ---- fn2 ------------------------------------------------------------------------------

void arcade_fn2_init_4bff80(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    arcade_timed_init(race, e, 600);
    // Clears the first-level row (e + 60), the second-level row (e + 61), the level (e + 62) and
    // the two result bytes at e + 37 and e + 38.
    for (u32 offset : {60u, 61u, 62u, 37u, 38u}) m.put8(e + offset, 0);
    m.put32(kVoiceLock, 0);
}

// A choice in two levels held in e + 62: level 0 picks a row, level 1 a position within it. The
// closing sprite is created in one call, and later calls wait for its end before the script moves.
void arcade_fn2_ctrl_4c3530(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    if (!is_closing(m, e) && animation_ended(race, 0x8449D4)) {
        release(race, 0x8449D0);
        release(race, 0x8449C4);
        release(race, 0x8449D4);
        m.put32(0x8449D4, kNone);
        m.put32(0x8449D0, call(race, 0x428460, {0x2E001A, 4, 0, 31, 90}));
        m.put32(0x8449C4, call(race, 0x428460, {0x2E001A, 7, 0, 31, 60}));
        m.put32(kTitlesShown, 0);
    }
    arcade_banner_4c2430(race);
    no_side_sprites(m);
    if (m.u32(kTitlesShown) != 0) return;
    // Falls by one per call, but only on calls that get past the titles check, so it stands still
    // while titles are showing.
    if (m.i32(kVoiceLock) >= 1) m.put32(kVoiceLock, m.u32(kVoiceLock) - 1);
    if (is_closing(m, e)) {
        if (!gone_or_ended(race, 0x8449C4)) return;
        for (u32 h : {0x8449D0u, 0x8449D4u, 0x8449C4u}) release_none(race, h);
        if (state(m, e) == 2) move(m, e, 1);
        if (state(m, e) == 3) move(m, e, -1);
        hand_over(m, e);
        run_script(race, e);
        return;
    }
    time_out(m, e);
    const bool back = back_pressed(race);
    const bool decide = back ? false : result_input_4bfb20(race) == 1;
    if (!back && !decide && state(m, e) != 1) {
        const i32 step = arcade_stick_4c0bd0(race, 1);
        const u32 level = m.u8(e + 62);
        if (level == 0) {
            const u32 row = m.u8(e + 60);
            // Rows run from 0 to 4 and do not wrap. At either end the call returns, so no sprite
            // is rebuilt and no sound is played.
            if (step == 1 && row < 4)
                m.put8(e + 60, static_cast<u8>(row + 1));
            else if (step == -1 && row > 0)
                m.put8(e + 60, static_cast<u8>(row - 1));
            else
                return;
            release(race, 0x8449D0);
            m.put32(0x8449D0, create_row(race, arcade_row(177 + m.u8(e + 60)), 6, 0));
        } else if (level == 1) {
            const i32 second = m.u8(e + 61);
            // The byte table gives the number of positions for each row, so the highest index is
            // one less. The signed comparison matters: a count of 0 gives -1 and no step is
            // allowed.
            if (step == 1 && second < static_cast<i32>(m.u8(0x5C9510 + m.u8(e + 60))) - 1) {
                m.put8(e + 61, static_cast<u8>(second + 1));
                arcade_arrows_4bf780(race);
            } else if (step == -1 && second > 0) {
                m.put8(e + 61, static_cast<u8>(second - 1));
            } else {
                return;
            }
        } else {
            return;
        }
        arcade_sound_4bee60(race, 356);
        return;
    }
    if (m.u8(e + 62) == 0) {
        arcade_sound_4bee60(race, 64);
        const u32 c = m.u8(e + 60);
        m.put16(e + 16, 600);
        m.put16(e + 18, 60);
        m.put8(e + 62, 1);
        m.put8(e + 37, static_cast<u8>(c));
        voice(race, 84 + 4 * c);
        m.put32(kVoiceLock, 60);
        // Rows 1 to 3 stay open for the second level with a fresh countdown of 600. Rows 0 and 4
        // have no second choice to make and close in this same call. After a time-out the state is
        // still 1, so the next call that gets this far closes with the position in e + 61.
        if (c != 0 && c != 4) return;
    }
    for (u32 h : {0x8449D0u, 0x8449C4u, 0x8449D4u}) release(race, h);
    m.put32(0x8449D0, kNone);
    m.put32(0x8449D4, call(race, 0x428460, {0x2E001A, 4, 1, 481, 510}));
    m.put32(0x8449C4, call(race, 0x428460, {0x2E001A, 7, 1, 61, 90}));
    create_row(race, arcade_row(m.u32(0x5C94FC + 4 * m.u8(e + 60))), 9, 3);
    // The tables hold six positions per row, so row 2 with position 3 gives entry 15.
    const u32 k = 6 * m.u8(e + 60) + m.u8(e + 61);
    m.put8(e + 38, m.u8(e + 61));
    m.put8(e + 36, m.u8(0x5C9290 + 4 * k));
    // The lock was set to 60 when the row was confirmed, so a quick second choice stays silent.
    // Rows 0 and 4 get here with the lock just set and skip this voice.
    if (m.i32(kVoiceLock) < 1) voice(race, 100 + 4 * m.u8(0x5C9308 + k));
    set_state(m, e, back ? 3 : 2);
    m.put16(e + 16, 0);
    arcade_sound_4bee60(race, 64);
}

// ---- fn3, fn7 -------------------------------------------------------------------------

void arcade_fn3_init_4c2240(PcRaceContext& race, u32 e) {
    arcade_timed_init(race, e, 600);
    arcade_side_init(race, e, kFn3.shown);
}

void arcade_fn3_ctrl_4c3960(PcRaceContext& race, u32 e) { toggle_control(race, e, kFn3); }

void arcade_fn7_init_4c1f10(PcRaceContext& race, u32 e) {
    arcade_timed_init(race, e, 600);
    race.memory.put8(e + 31, 0xFF);
    race.memory.put8(e + 34, 0xFF);
    arcade_side_init(race, e, kFn7.shown);
}

void arcade_fn7_ctrl_4c30b0(PcRaceContext& race, u32 e) { toggle_control(race, e, kFn7); }

// ---- fn4, fn8 -------------------------------------------------------------------------

void arcade_fn4_ctrl_4c0090(PcRaceContext& race, u32 e) { wait_control(race, e, true); }
void arcade_fn8_ctrl_4c02e0(PcRaceContext& race, u32 e) { wait_control(race, e, false); }

// ---- fn11 -----------------------------------------------------------------------------

void arcade_fn11_init_4c05f0(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    // Arriving in state 3 means the player is going back, so no settings are handed over. The
    // state is left in place because arcade_fn11_dest_4bf510 tests it.
    if (state(m, e) == 3) return;
    clear_low_bits(m, e);
    if (call(race, 0x49B460, {}) != 0)
        lan_settings(race);
    else
        single_settings(race, e);
}

void arcade_fn11_dest_4bf510(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    call(race, 0x447090, {}, kArcadeCaptions);
    call(race, 0x401030, {0});
    // The calls below belong to the way back only. State 3 is cleared at the end so that the next
    // screen starts in state 0.
    if (state(m, e) != 3) return;
    call(race, 0x4401D0, {383});
    call(race, 0x42DFB0, {47});
    call(race, 0x4299C0, {47});
    call(race, 0x42DFB0, {21});
    call(race, 0x43F8C0, {32});
    m.put16(e + 8, static_cast<u16>(m.u16(e + 8) & ~3u));
}

// ---- fn12 -----------------------------------------------------------------------------

void arcade_fn12_init_4bfb90(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    clear_low_bits(m, e);
    call(race, 0x40EC60, {0});
    // This screen uses e + 60 and e + 62 as 16-bit words, a phase and a wait counter, where fn2
    // keeps separate bytes.
    m.put16(e + 60, 0);
    m.put16(e + 62, 0);
    m.put32(e + 64, kNone);
    if (m.u32(kEntryFlag) == 0) call(race, 0x4B88D0, {});
}

// Phase 0 waits for 0x455B40 to answer nonzero, phase 1 waits for a player or the time limit, and
// phase 3 is finished: later calls fall to the default case and change nothing here.
void arcade_fn12_ctrl_4c2b70(PcRaceContext& race, u32 e) {
    PcRaceMemory& m = race.memory;
    call(race, 0x455AB0, {});
    switch (m.u16(e + 60)) {
    case 0: {
        if (call(race, 0x455B40, {}) == 0) return;
        m.put16(e + 60, 1);
        // With more than one entry the phase has already moved to 1, and the script set-up, the
        // prompt sprite and its voice are skipped.
        if (!one_entry(race)) return;
        m.put32(0x84A218, 0);
        m.put32(e, kArcadeScript);
        const u32 player = call(race, 0x47F110, {});
        m.put32(0x84A244, player);
        if (player != 0 || m.u32(kEntryFlag) != 0) return;
        m.put32(e + 64, call(race, 0x428320, {0x2E004E, 7, 1}));
        voice(race, 240);
        return;
    }
    case 1: {
        const u32 player = call(race, 0x47F110, {});
        m.put32(0x84A244, player);
        if (m.u32(kEntryFlag) == 0) {
            if (player == 0) {
                const u16 waited = m.u16(e + 62);
                m.put16(e + 62, static_cast<u16>(waited + 1));
                // The old count is compared, so with no player the first 120 calls return and the
                // 121st goes on. When kEntryFlag is set this wait is bypassed altogether.
                if (waited != 120) return;
            }
            call(race, 0x4B89B0, {});
        }
        release(race, e + 64);
        move(m, e, 1);
        // Setting phase 3 keeps the step from being advanced a second time if this routine is
        // called again.
        m.put16(e + 60, 3);
        hand_over(m, e);
        m.put8(e + 24, 0);
        run_script(race, e);
        return;
    }
    default: return;
    }
}

}  // namespace velora::platform
