// The arcade option list (event fn5): three or five rows on the scrolling
// list, each in two variants that a toggle flips with an animation; taking
// a row writes the two results, tells the game and moves the sequence on.
#include "race_end/arcade_menus.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::cursor;

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using namespace arcade_menu;

// Each variant's block is five rows of three words (60 bytes), five taken rows (20) and one
// closing row (4), which makes the 84 bytes. Changing the number of rows would move all three
// addresses and the stride.
constexpr u32 kRowBlock = 0x689DA8, kTakenRows = 0x689DE4, kClosingRow = 0x689DF8, kVariantBytes = 84;
constexpr u32 kRowCode = 0x84A23C, kListCodes = 0x689E50, kListKind = 0x844944, kTakenCodes = 0x84A24C;
constexpr u32 kOverlayCodes = 0x689E58, kRowOverlay = 0x2E0024;
constexpr u32 kRowsMode = 0x8449E0;
using race_end_local::kList;
using race_end_local::kRowSprite;
constexpr u32 kOverlay = 0x8449D8;
using race_end_local::kStepSprites;
using race_end_local::kBanner;
using race_end_local::kBannerA;
using race_end_local::kBannerB;
using race_end_local::kVoices;

u32 list_code(const PcRaceMemory& m) { return m.u32(kListCodes + 4 * m.u32(kListKind)); }
u32 taken_code(const PcRaceMemory& m, u32 d) { return m.u32(kTakenCodes + 8 * m.u32(kListKind) + 4 * d); }
u32 overlay_code(const PcRaceMemory& m, u32 d) { return m.u32(kOverlayCodes + 4 * d); }
// Row c's words of variant d: 0 the forward move, 4 the looping, 8 the back move.
u32 row_of(const PcRaceMemory& m, u32 c, u32 d, u32 word) {
    return arcade_row(m.u32(kRowBlock + kVariantBytes * d + 12 * c + word));
}
u32 taken_row(const PcRaceMemory& m, u32 c, u32 d) { return arcade_row(m.u32(kTakenRows + kVariantBytes * d + 4 * c)); }
// Gives the raw table word, unlike its two neighbours, so a caller that needs the row itself must
// put it through arcade_row.
u32 closing_row(const PcRaceMemory& m, u32 d) { return m.u32(kClosingRow + kVariantBytes * d); }

}  // namespace

// Puts the row sprite and its overlay on the looping animation of the current row and variant. The
// cursor is not checked and must be below 5, since row 5 would read into the taken rows.
void arcade_4bf400(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    release(race, kRowSprite);
    release(race, kOverlay);
    const u32 r = row_of(m, cursor(m, event), m.u8(event + 62), 4);
    m.put32(kRowSprite, make(race, m.u32(kRowCode), 4, 0, r));
    m.put32(kOverlay, make(race, kRowOverlay, 9, 1, r));
}

void arcade_fn5_init_4c01e0(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    clear_flags(m, event);
    m.put16(event + 16, 900);
    m.put16(event + 18, 60);
    m.put16(event + 60, 0);
    // 255 stands for no result yet; the closing step writes the real one.
    m.put8(event + 31, 255);
    m.put32(0x844950, 0);
    const u32 mode = m.u32(kRowsMode);
    // Mode 0 shows three rows, modes 1 and 2 show five, and a higher mode builds no list.
    if (mode < 3)
        arcade_list_4bee90(race, list_code(m), mode == 0 ? 3 : 5, event, m.f32(0x689E74), m.f32(0x689E70), 1080.0f, 7);
    for (u32 offset : {62u, 63u, 64u, 65u, 25u, 26u, 39u}) m.put8(event + offset, 0);
    arcade_sound_4bee60(race, 4);
    call(race, 0x446D90, {4, 661, 8, 662, 32, kNone, kNone, kNone}, kArcadeCaptions);
}

// Runs in three stages: the opening, until kStepSprites is zero; then input; then closing, once
// bit 2 of event+8 is set. Row c and variant d are read once at entry, so a scroll or flip later
// in the call does not change them.
void arcade_fn5_ctrl_4c3dc0(PcRaceContext& race, u32 event) {
    using namespace arcade_list;
    PcRaceMemory& m = race.memory;
    const u32 d = m.u8(event + 62);
    const u32 c = cursor(m, event);
    if (m.u32(kRowsMode) == 1) {
        m.put8(kRows, 5);
        m.put32(kCodeWanted, list_code(m));
    }
    const bool closing_now = (m.u16(event + 8) & 2) != 0;
    if (!closing_now && sprite_done(race, kRowSprite)) {
        arcade_4bf400(race, event);
        // Set only during the opening, so later row animations that finish restart the row but
        // leave the list alone.
        if (m.u32(kStepSprites) != 0) {
            release(race, kList);
            m.put32(kList, call(race, 0x428460, {list_code(m), 7, 2, frame_word(m.f32(kBaseFrame)),
                                                 frame_word(m.f32(kEndFrame))}));
            call(race, 0x48B170, {m.u8(event + 34)});
        }
        m.put32(kStepSprites, 0);
    }
    if (c < 5) {
        constexpr u32 kBanners[] = {12, 12, 12, 11, 11};
        m.put32(kBanner, kBanners[c]);
    }
    arcade_banner_4c2430(race);
    m.put32(kBannerA, kNone);
    m.put32(kBannerB, kNone);
    if (m.u32(kStepSprites) != 0) return;

    if (closing_now) {
        const u8 phase = m.u8(event + 65);
        const bool kept = c == 2 || c == 4;  // the rows whose looping animation stays
        if (phase == 0) {
            // Waits for the taken row's animation, which the input stage put in this slot.
            if (!sprite_absent_or_done(race, kRowSprite)) return;
            m.put16(0x84494C, 1);
            if (kept) {
                release_none(race, kRowSprite);
                // The kept rows do not play the closing row now; its raw word and the two codes
                // are stored in the event instead.
                m.put32(event + 88, closing_row(m, d));
                m.put32(event + 92, taken_code(m, d));
                m.put32(event + 96, overlay_code(m, d));
                m.put32(kRowSprite, make(race, m.u32(kRowCode), 4, 0, row_of(m, c, d, 4)));
            } else {
                release(race, kRowSprite);
                release(race, kOverlay);
                const u32 l = arcade_row(closing_row(m, d));
                m.put32(kRowSprite, make(race, taken_code(m, d), 4, 1, l));
                m.put32(kOverlay, make(race, overlay_code(m, d), 9, 1, l));
            }
            m.put8(event + 65, 1);
            return;
        }
        if (phase != 1) return;
        // Kept rows are on a looping animation, so they skip the wait and go on with the call
        // after phase 0.
        if (!kept && m.u32(kRowSprite) != kNone && call(race, 0x428880, {m.u32(kRowSprite)}) != kDone) return;
        release_none(race, kRowSprite);
        release_none(race, kOverlay);
        if (c < 5) {
            // Row and variant together give the two results. Row 3 with variant 1 gives first 1
            // and second 3, and second 3 picks course 6 below. This runs for going back as well,
            // replacing the 0xFF written at event+31 when the list was left.
            constexpr u8 kFirst[] = {1, 2, 0, 1, 0};
            m.put8(event + 31, kFirst[c]);
            if (d < 2) m.put8(event + 39, static_cast<u8>(c >= 3 ? d + 2 : d));
        }
        m.put8(event + 10, static_cast<u8>(m.u8(event + 10) | 1));
        const u32 bits = closing(m, event);
        u8 step = m.u8(event + 21);
        // Going back steps over an entry of 0xFFFFFFFF, but only one: from step 5 with such an
        // entry at 4 it lands on 3. The step must be above 0, as the byte would wrap to 255.
        if (bits == 3) {
            --step;
            if (m.u32(m.u32(event) + 4u * step) == 0xFFFFFFFF) --step;
        } else if (bits == 2) {
            ++step;
        }
        m.put8(event + 21, step);
        arcade_sequence_4c2ac0(race, m.u32(event), step);
        call(race, 0x43F940, {m.u8(event + 31)});
        const u32 second = m.u8(event + 39);
        call(race, 0x43F950, {second});
        constexpr u32 kCourses[] = {0, 1, 5, 6};
        // The bound protects the four-entry table, because event+39 keeps its earlier value when
        // the variant is above 1.
        if (second < 4) call(race, 0x44DA00, {kCourses[second], 0});
        call(race, 0x44C0B0, {});
        return;
    }

    if (closing(m, event) == 0 && static_cast<std::int16_t>(m.u16(event + 16)) < 1)
        m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) | 1));
    // Decided before any scrolling, so a press in the same call takes the row already shown and
    // the move is dropped. A take is also accepted while a flip is playing.
    const bool taken = pressed(race, 8) != 0 || result_input_4bfb20(race) != 0 || closing(m, event) == 1;
    if (!taken) {
        m.put8(event + kMoved, 0);
        // No scroll or new flip is read until the flip animation ends; then the list and the row
        // both go back to their looping frames.
        if (m.u8(kFlipPlaying) != 0) {
            if (sprite_done(race, kList)) {
                restart_list(race, event);
                arcade_4bf400(race, event);
                m.put8(kFlipPlaying, 0);
            }
        } else {
            arcade_scroll_4c0eb0(race, event, static_cast<u32>(static_cast<std::int8_t>(m.u8(event + 64))), 0);
            if (pressed(race, 0x40000) != 0 && m.u8(kInputDelay) == 0) {
                m.put8(kInputDelay, 9);
                const u8 toggle = m.u8(event + 64);
                m.put8(event + 64, static_cast<u8>(toggle ^ 1));
                // The toggle still holds its old value here, so 0 means switching to variant 1
                // (move 3) and 1 means switching back (move 4).
                m.put8(event + kMoved, toggle == 1 ? 4 : 3);
            }
        }
        const u8 moved = m.u8(event + kMoved);
        if (moved == 3 || moved == 4) {
            const bool on = moved == 3;
            m.put8(event + 62, on ? 1 : 0);
            release(race, kRowSprite);
            release(race, kOverlay);
            release(race, kList);
            // Switching back plays the same frames in reverse: the ends are swapped and the speed
            // is -1. The list sprite runs 1110 to 1139 both ways.
            const u32 f = on ? 1110 : 1139, l = on ? 1139 : 1110;
            m.put32(kRowSprite, call(race, 0x428460, {m.u32(kRowCode), 4, 1, f, l}));
            m.put32(kOverlay, call(race, 0x428460, {kRowOverlay, 9, 1, f, l}));
            m.put32(kList, call(race, 0x428460, {list_code(m), 7, 1, 1110, 1139}));
            set_speed(race, kRowSprite, on ? 1.0f : -1.0f);
            set_speed(race, kOverlay, on ? 1.0f : -1.0f);
            arcade_sound_4bee60(race, 1);
            m.put8(kFlipPlaying, 1);
        } else if (moved == 1 || moved == 2) {
            release(race, kRowSprite);
            if (c < 5) {
                const bool forward = moved == 1;
                m.put32(kRowSprite,
                        make(race, m.u32(kRowCode), 4, 1, row_of(m, c, d, forward ? 0 : 8), !forward));
                set_speed(race, kRowSprite, forward ? 1.0f : -1.0f);
            }
            arcade_sound_4bee60(race, 1);
        }
        return;
    }

    // Taking the row.
    m.put8(event + 35, 0xFF);
    const u32 r = c < 5 ? taken_row(m, c, d) : arcade_row(0);
    // Rows 0 and 3 share a voice, as do rows 2 and 4. The voice is played only when the row is
    // taken, not when going back.
    constexpr u32 kVoiceOffsets[] = {60, 64, 68, 60, 68};
    const u32 voice = c < 5 ? m.u32(m.u32(kVoices) + kVoiceOffsets[c]) : 0;
    release(race, kRowSprite);
    release(race, kOverlay);
    release(race, kList);
    m.put32(kRowSprite, make(race, taken_code(m, d), 4, 1, r));
    m.put32(kOverlay, make(race, overlay_code(m, d), 9, 1, r));
    arcade_sound_4bee60(race, 64);
    if (pressed(race, 8) != 0) {
        // Either value sets bit 2, so the next call enters the closing stage; the low bit then
        // tells it which way to move the sequence.
        set_closing(m, event, 3);
        for (u32 offset : {34u, 31u, 39u}) m.put8(event + offset, 0xFF);
        m.put16(event + 16, 0);
    } else {
        arcade_sound_4bee60(race, voice);
        m.put16(event + 16, 0);
        set_closing(m, event, 2);
    }
}

}  // namespace velora::platform
