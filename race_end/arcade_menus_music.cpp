// The arcade music list (event fn9): two pages of eight tracks on the
// scrolling list, the music following the cursor, a page flip, the gear
// selector behind a held button, and in network play a wait for the other
// player slots before the sequence goes on.
#include "race_end/arcade_menus.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using namespace arcade_menu;

// Holds one pointer per track record. In a record the word at 4 is the music number, while 8, 12
// and 16 give the rows for moving onto the track, resting on it and taking it.
constexpr u32 kTracks = 0x5C8D00;
constexpr u32 kClosingFirst = 0x5C82A4, kClosingSecond = 0x5C8310;
using race_end_local::kVoices;
constexpr u32 kSaveWords = 0x84492C, kSaveCursor = 0x84493C, kSaveBefore = 0x84493D;
constexpr u32 kGearState = 0x84A21C, kGearCount = 0x84A248, kGearHeld = 0x84A238, kGearActive = 0x8449E8;
using race_end_local::kList;
using race_end_local::kRowSprite;
using race_end_local::kStepSprites;
using race_end_local::kBannerA;
using race_end_local::kBannerB;
using race_end_local::kWanted;
using race_end_local::kPlaying;
constexpr u32 kPoll = 0x84A2AC;
constexpr u32 kListCode = 0x2E0028;

u32 track(const PcRaceMemory& m, u32 index) { return m.u32(kTracks + 4 * index); }
u32 track_row(const PcRaceMemory& m, u32 index, u32 word) { return arcade_row(m.u32(track(m, index) + word)); }
// Turns the cursor, which counts inside one page, into a track index. With 8 rows and the page
// byte at event+72 set, cursor 3 gives 11; with it clear, 3.
u32 index_now(const PcRaceMemory& m, u32 event) {
    const u32 cursor = m.u8(event + arcade_list::kCursor);
    return m.u8(event + 72) != 0 ? cursor + m.u8(arcade_list::kRows) : cursor;
}

// Runs the gear step first, so that event+33 and kGearHeld are current when they are passed on.
void tail(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    arcade_gear_4c0340(race, event);
    call(race, 0x48B1B0, {m.u8(event + 33)});
    const u32 a = call(race, 0x48B1C0, {});
    // The closing bit is tested too, because the gear step returns early once kGearActive is zero
    // and can leave an old 1 in kGearHeld.
    const u32 flag = m.u32(kGearHeld) != 0 && (m.u16(event + 8) & 2) == 0 ? 1 : 0;
    call(race, 0x427B10, {a, m.u32(kPlaying), flag});
}

// Moves the sequence step by two, back when the closing bits are 3 and forward otherwise: step 6
// becomes 4 or 8. The step must be written before arcade_sequence_4c2ac0 is given it.
void finish(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    m.put8(event + 10, static_cast<u8>(m.u8(event + 10) | 1));
    if (closing(m, event) == 3) {
        m.put8(event + 32, 0xFF);
        m.put8(event + 35, 0xFF);
        m.put8(event + 21, static_cast<u8>(m.u8(event + 21) - 2));
    } else {
        m.put8(event + 21, static_cast<u8>(m.u8(event + 21) + 2));
    }
    // Music 30 is started directly here, so kPlaying is set by hand to match; tail passes it on
    // below.
    m.put32(kPlaying, 30);
    call(race, 0x401000, {0, 30, 1});
    arcade_sequence_4c2ac0(race, m.u32(event), m.u8(event + 21));
    tail(race, event);
}

// The state steps of the gear value: 1 -> 3 -> 2 -> 1 forward, the other
// way back.
u32 gear_forward(u32 s) { return s == 1 ? 3 : s == 2 ? 1 : s == 3 ? 2 : s; }
// Undoes gear_forward, so both in one call cancel out: 1 goes to 3 and back to 1. Values outside 1
// to 3 pass through unchanged.
u32 gear_back(u32 s) { return s == 1 ? 2 : s == 2 ? 3 : s == 3 ? 1 : s; }

}  // namespace

// Tells a tap from a hold by counting calls in kGearCount. From the tenth held call on, the pad or
// stick picks the gear; a shorter press steps it back once on release. With kGearActive zero
// nothing changes, not even the count.
void arcade_gear_4c0340(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    if (m.u32(kGearActive) == 0) return;
    m.put32(kGearHeld, 0);
    m.put8(arcade_list::kHoldFlag, 0);
    // Keeps two copies in step: kGearState runs from 1 to 3, the byte at event+33 from 0 to 2.
    auto set = [&](u32 state) {
        m.put32(kGearState, state);
        m.put8(event + 33, static_cast<u8>(state - 1));
    };
    i8 count = static_cast<i8>(m.u8(kGearCount));
    if (held(race, 16) != 0) {
        // The count stops at 10, so a long hold cannot overflow the signed byte.
        if (count <= 9) m.put8(kGearCount, static_cast<u8>(++count));
        if (count > 9) {
            m.put32(kGearHeld, 1);
            m.put8(arcade_list::kHoldFlag, 1);
            const i32 r = arcade_repeat_4bfac0(race);
            if (pressed(race, 1024) != 0 || r >= 1) set(gear_forward(m.u32(kGearState)));
            if (pressed(race, 2048) != 0 || r < 0) set(gear_back(m.u32(kGearState)));
        }
        return;
    }
    // Reached only with the button up. A count of 10 means the gear was being picked by hand, so
    // letting go keeps it.
    if (count >= 1 && count <= 9) set(gear_back(m.u32(kGearState)));
    m.put8(kGearCount, 0);
}

// The word at event+84 chooses between resuming and starting fresh. Taking a track leaves it at 1,
// so a return restores the saved place; going back clears it, so the next entry builds the list
// anew.
void arcade_fn9_init_4c04d0(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    m.put32(0x8449F4, 3);
    if (m.u32(event + 84) != 0) {
        clear_flags(m, event);
        m.put32(kBannerA, kNone);
        m.put32(kBannerB, kNone);
        // Four words span event+60 to event+75, so the wait state, page byte, toggle and closing
        // phase all come back with them.
        for (u32 w = 0; w < 4; ++w) m.put32(event + 60 + 4 * w, m.u32(kSaveWords + 4 * w));
        m.put8(event + 25, m.u8(kSaveCursor));
        m.put8(event + 26, m.u8(kSaveBefore));
    } else {
        m.put32(0x844950, 0);
        arcade_list_4bee90(race, kListCode, 8, event, m.f32(0x689E7C), m.f32(0x689E78), 740.0f, 7);
        clear_flags(m, event);
        m.put16(event + 16, 1200);
        m.put16(event + 18, 60);
        for (u32 offset : {25u, 26u, 72u, 73u, 74u, 75u}) m.put8(event + offset, 0);
        m.put32(event + 60, 0);
        m.put32(event + 68, 0);
        m.put32(kWanted, m.u32(track(m, 0) + 4));
        m.put32(event + 84, 1);
    }
    call(race, 0x446D90, {4, 661, 8, 662, 16, 814, 32, 1059}, kArcadeCaptions);
    m.put32(kGearActive, 0);
    m.put32(kGearHeld, 0);
    m.put8(kGearCount, 0);
    m.put32(kGearState, 2);
}

// Each call swaps a finished row animation for the resting one, updates the music, and then runs
// either closing or input. Bit 2 of event+8 selects closing, and both 2 (taken) and 3 (going back)
// carry it.
void arcade_fn9_ctrl_4c4880(PcRaceContext& race, u32 event) {
    using namespace arcade_list;
    PcRaceMemory& m = race.memory;
    const bool closing_now = (m.u16(event + 8) & 2) != 0;
    const u32 i = index_now(m, event);
    if (!closing_now && sprite_done(race, kRowSprite)) {
        release(race, kRowSprite);
        m.put32(kRowSprite, create_row(race, track_row(m, i, 12), 4, 0));
        set_speed(race, kRowSprite, 1.0f);
        // A nonzero kStepSprites marks the opening. The first row animation to finish ends it and
        // puts the list on its base frames; until then the return below holds off input, closing
        // and the gear.
        if (m.u32(kStepSprites) != 0) {
            release(race, kList);
            m.put32(kList, call(race, 0x428460, {kListCode, 7, 2, frame_word(m.f32(kBaseFrame)),
                                                 frame_word(m.f32(kEndFrame))}));
        }
        m.put32(kGearActive, 1);
        m.put32(kStepSprites, 0);
    }
    m.put32(kBannerA, kNone);
    m.put32(kBannerB, kNone);
    arcade_music_4bf970(race);
    if (m.u32(kStepSprites) != 0) return;

    if (closing_now) {
        const u8 phase = m.u8(event + 75);
        if (phase == 0) {
            // At this point kList holds the taken row's animation, which must end before the
            // closing one takes over the slot.
            if (sprite_absent_or_done(race, kList)) {
                m.put32(kBannerA, kNone);
                m.put32(kBannerB, kNone);
                m.put16(0x84494C, 1);
                release_none(race, kList);
                m.put32(kList, create_row(race, i < 8 ? kClosingFirst : kClosingSecond, 4, 1));
                m.put8(event + 75, 1);
            }
            tail(race, event);
            return;
        }
        if (phase >= 2) {
            tail(race, event);
            return;
        }
        // The slot is emptied once the animation ends, so this test passes at once on later calls,
        // while the network wait runs.
        if (m.u32(kList) != kNone && call(race, 0x428880, {m.u32(kList)}) != kDone) return;
        release_none(race, kList);
        const u32 slots = call(race, 0x456D60, {});
        if (slots < 2) {
            release_none(race, kRowSprite);
            finish(race, event);
            return;
        }
        call(race, 0x48B1D0, {m.u8(event + 32)});
        if (m.u32(kPoll) != 0) {
            m.put32(kPoll, 0);
            const u32 own = call(race, 0x455AD0, {});
            // Stops at the first other slot whose low byte is 0xFF; only a pass that gets to the
            // last slot sets state 2. With three slots and own 1, slots 0 and 2 are asked.
            for (u32 slot = 0; slot < slots; ++slot) {
                if (slot != own && (call(race, 0x48F970, {slot}) & 0xFF) == 0xFF) break;
                if (slot == slots - 1) m.put32(event + 60, 2);
            }
        }
        // State 2 can be reached by the poll or by the count in state 1, so being there does not
        // prove that the other slots have answered. It then holds until 0x45AA50 returns nonzero.
        switch (m.u32(event + 60)) {
        case 0:
            m.put32(event + 64, call(race, 0x428460, {0x2E004B, 12, 1, 0, 30}));
            m.put32(event + 60, 1);
            return;
        case 1:
            if (m.u32(event + 68) == 30) {
                m.put32(event + 60, 2);
                call(race, 0x4285A0, {m.u32(event + 64)});
                m.put32(event + 64, call(race, 0x428460, {0x2E004B, 12, 0, 31, 60}));
                // The increment below still runs and leaves 1 here; state 2 clears the count again
                // before state 3 uses it.
                m.put32(event + 68, 0);
            }
            m.put32(event + 68, m.u32(event + 68) + 1);
            return;
        case 2:
            if (call(race, 0x45AA50, {}) != 0) {
                m.put32(event + 68, 0);
                m.put32(event + 60, 3);
            }
            return;
        case 3:
            if (m.u32(event + 68) == 30) {
                m.put32(event + 60, 4);
                m.put32(event + 64, kNone);
            }
            m.put32(event + 68, m.u32(event + 68) + 1);
            return;
        default: finish(race, event); return;
        }
    }

    arcade_banner_4c2430(race);
    m.put8(event + kMoved, 0);
    if (m.u8(kFlipPlaying) != 0) {
        if (sprite_done(race, kList)) {
            restart_list(race, event);
            m.put8(kFlipPlaying, 0);
        }
    } else {
        arcade_scroll_4c0eb0(race, event, static_cast<u32>(static_cast<i8>(m.u8(event + 74))), 1);
        if (pressed(race, 0x40000) != 0 && m.u8(kInputDelay) == 0) {
            m.put8(kInputDelay, 9);
            const u8 toggle = m.u8(event + 74);
            m.put8(event + 74, static_cast<u8>(toggle ^ 1));
            m.put8(event + kMoved, toggle == 0 ? 3 : 4);
            m.put8(event + 72, toggle == 0 ? 1 : 0);
        }
    }
    const u8 moved = m.u8(event + kMoved);
    // Read again, because a scroll or flip may have changed the selection since i was taken.
    const u32 now = index_now(m, event);
    if (moved == 1 || moved == 2) {
        release(race, kRowSprite);
        m.put32(kRowSprite, create_row(race, track_row(m, now, 8), 4, 1));
        set_speed(race, kRowSprite, 1.0f);
    } else if (moved == 3 || moved == 4) {
        release(race, kList);
        release(race, kRowSprite);
        const u32 f = moved == 3 ? 780 : 1520, l = moved == 3 ? 799 : 1539;
        m.put32(kList, call(race, 0x428460, {m.u32(kCodeWanted), 7, 1, f, l}));
        m.put32(kRowSprite, call(race, 0x428460, {0x2E0027, 4, 1, f, l}));
        set_speed(race, kList, 1.0f);
        if (moved == 3) set_speed(race, kRowSprite, 1.0f);
        m.put8(kFlipPlaying, 1);
        m.put32(kGearActive, 0);
    }
    if (moved != 0) {
        // This only names the new music; arcade_music_4bf970 starts it on a later call, after its
        // silent stretch.
        m.put32(kWanted, m.u32(track(m, now) + 4));
        arcade_sound_4bee60(race, 3);
    }
    // Running out of time sets the closing bits to 1, which the next test treats like a press, so
    // the track under the cursor is taken.
    if (static_cast<std::int16_t>(m.u16(event + 16)) < 1 && closing(m, event) == 0)
        m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) | 1));
    if (!(pressed(race, 8) != 0 || result_input_4bfb20(race) != 0 || closing(m, event) == 1)) {
        tail(race, event);
        return;
    }
    release(race, kList);
    release_none(race, kRowSprite);
    m.put8(event + 32, static_cast<u8>(now));
    m.put32(kList, create_row(race, track_row(m, now, 16), 4, 1));
    m.put32(kGearActive, 0);
    // Tested first, so going back wins when another input or the time limit falls in the same
    // call.
    if (pressed(race, 8) != 0) {
        set_closing(m, event, 3);
        m.put32(event + 84, 0);
    } else {
        arcade_sound_4bee60(race, m.u32(m.u32(kVoices) + 4 * m.u8(event + 32) + 172));
        set_closing(m, event, 2);
    }
    m.put16(event + 16, 0);
    arcade_sound_4bee60(race, 64);
    call(race, 0x43F950, {m.u8(event + 39)});
    tail(race, event);
}

}  // namespace velora::platform
