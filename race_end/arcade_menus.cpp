// The arcade scrolling list. Every sum and product below is one single-
// precision operation in the order the game forms it: the sprite's frames
// must come out bit for bit as the game's, so nothing is folded.
#include "race_end/arcade_menus.h"

#include <cmath>

#include "bridge/checked_convert.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using namespace arcade_list;
using arcade_menu::owner_word;

i8 s8(const PcRaceMemory& m, u32 address) { return static_cast<i8>(m.u8(address)); }
// Keeps only the low byte, so -1 is stored as 0xFF and s8 reads it back as -1.
void put_s8(const PcRaceMemory& m, u32 address, i32 value) { m.put8(address, static_cast<u8>(value)); }

// The values of one frame that the classifier and the motion share.
struct Frame {
    // A Frame is built by position in braces, so this field order must match the initialiser in
    // the frame step; only the tested position differs between its two classify calls.
    float a, k, m, o;  // margin_a, margin_b, scale, half_width
    std::uint8_t classify(float b) const { return arcade_edge_class(a, b, k, m, o); }
};

}  // namespace

// Walks the edges of a row upward and returns the first zone that holds b, so the order of the
// tests matters. With a=2, k=3, m=2 and o=10 the edges are 2, 5, 25, 28 and 30: b=1 gives 0, b=4
// gives 1, b=25 gives 2, b=27 gives 3 and b=29 gives 4. The first two edges belong to the zone
// above them, the other three to the zone below.
std::uint8_t arcade_edge_class(float a, float b, float k, float m, float o) {
    if (a > b) return 0;
    if (a + k > b) return 1;
    if ((o * m + a) + k >= b) return 2;
    if ((k * m + o * m) + a >= b) return 3;
    if ((a + k) * m + o * m >= b) return 4;
    // A position beyond the row's last edge counts as the middle, which moves at the plain step.
    return 2;
}

// Resets the whole list block for a new screen but makes no sprite. Wanted and current code start
// equal, so the frame step leaves the sprite slot alone until another code is wanted.
void arcade_list_4bee90(PcRaceContext& race, u32 code, i8 rows, u32 event, float half_width, float base_frame,
                        float alt_offset, u32 group) {
    PcRaceMemory& m = race.memory;
    m.putf(kSpeed, m.f32(kStep));
    m.put32(kCodeWanted, code);
    m.put32(kCodeCurrent, code);
    put_s8(m, kRows, rows);
    m.put32(kGroup, group);
    // Sample values used in the examples from here on: half width 10, margin A 2, margin B 3 and
    // scale 2 give a pitch of 30 frames a row.
    const float pitch = (half_width + (m.f32(kMarginB) + m.f32(kMarginA))) * m.f32(kScale);
    m.putf(kPitch, pitch);
    m.put8(kClassNow, 2);
    m.put8(kClassBefore, 2);
    m.putf(kLength, pitch * static_cast<float>(rows));
    // This equals the upper edge u that the frame step works out for row 0, the place where a row
    // comes to rest. With kRowCentre at 0.5 it is 10 + 15 = 25.
    const float start = half_width + pitch * m.f32(kRowCentre);
    m.putf(kPosition, start);
    m.putf(kShown, start);
    m.putf(kTravel, 0.0f);
    m.put8(kSettled, 1);
    // kAtFirst starts at 0 although the cursor is on row 0. The frame step rewrites both end flags
    // during the input delay, before it first asks the stick.
    for (u32 a : {kHoldForward, kHoldBack, kAtFirst, kAtLast, kHoldFlag}) m.put8(a, 0);
    m.putf(kHalfWidth, half_width);
    m.putf(kBaseFrame, base_frame);
    m.putf(kEndFrame, base_frame + pitch * static_cast<float>(rows));
    m.putf(kHoldLimit, 0.0f);
    m.put8(kFlipPlaying, 0);
    m.putf(kAltOffset, alt_offset);
    m.put8(kInputDelay, 10);
    m.put8(event + kCursor, 0);
    m.put8(event + kCursorBefore, 0);
}

// Clamps the row to 0..rows-1, so callers may pass cursor + 1 or cursor - 1 at the ends. In the
// sample, row 1 has its target at 20 + 30 + 3 + 2 = 55, so from position 25 the result is +30. It
// measures from kPosition in memory, so a position held in a local must be stored first.
float arcade_row_4bef90(PcRaceContext& race, i32 row) {
    const PcRaceMemory& m = race.memory;
    const i32 last = static_cast<i32>(s8(m, kRows)) - 1;
    const i32 x = row < 0 ? 0 : (row < last ? row : last);
    const float target = ((m.f32(kHalfWidth) * m.f32(kScale) + static_cast<float>(x) * m.f32(kPitch)) +
                          m.f32(kMarginB)) +
                         m.f32(kMarginA);
    return target - m.f32(kPosition);
}

// Advances kShown alone; the scroll position and the travel stay put. It does nothing unless the
// travel lies strictly inside the band. With limit 25, restart 5 and step 1, a shown frame of 24
// goes back to 5.
void arcade_4befe0(PcRaceContext& race, float limit, float restart) {
    const PcRaceMemory& m = race.memory;
    const float travel = m.f32(kTravel);
    if (!(m.f32(kBandLower) < travel && travel < m.f32(kBandUpper))) return;
    const float shown = m.f32(kShown) + m.f32(kStep);
    m.putf(kShown, limit <= shown ? restart : shown);
}

void arcade_scroll_4c0eb0(PcRaceContext& race, u32 event, u32 use_alt_offset, u32 check_channel) {
    arcade_scroll_with(race, event, use_alt_offset, check_channel, &arcade_stick_4c0bd0);
}

void arcade_scroll_with(PcRaceContext& race, u32 event, u32 use_alt_offset, u32 check_channel, ArcadeStick stick) {
    PcRaceMemory& m = race.memory;
    // The cursor as the frame began. Every edge and end test below uses this row, even after step
    // 10 has stored a new cursor.
    const i8 h = s8(m, event + kCursor);
    const i8 rows = s8(m, kRows);

    // 1-3: the analogue magnitude, the stick and the hold flag.
    const i32 v = owner_word(race) <= 0 ? static_cast<i32>(call(race, 0x453720, {0})) : 0;
    const double mag = std::fabs(static_cast<double>(v));
    // Cleared each frame, so a caller must read the move right after this call.
    m.put8(event + kMoved, 0);
    i32 g = 0;
    const u8 delay = m.u8(kInputDelay);
    // While the delay runs down, the stick is not asked and the frame takes the neutral path with
    // g at 0; the hold flag is also left as it is.
    if (delay != 0) {
        m.put8(kInputDelay, static_cast<u8>(delay - 1));
    } else {
        g = stick(race, 0);
        if (g == 0) {
            bool keep = false;
            if (check_channel != 0) {
                keep = owner_word(race) <= 0 && static_cast<i32>(call(race, 0x453720, {2})) > 128;
                if (!keep) {
                    const u32 variant = m.u32(0x780258);
                    keep = variant == 3 || variant == 4;
                }
            }
            if (!keep) m.put8(kHoldFlag, 0);
        }
    }

    // 4: the row's frames.
    const float p = m.f32(kPitch), o = m.f32(kHalfWidth), k = m.f32(kMarginB), a = m.f32(kMarginA);
    const float step = m.f32(kStep), scale = m.f32(kScale);
    // t is the middle of the row, s and u the ends of its resting loop, w and c the same widened
    // by margin B. In the sample, row 1 has t 45, s 35, u 55, w 32 and c 58.
    const float t = p * (m.f32(kRowCentre) + static_cast<float>(h));
    const float s = t - o, u = t + o;
    const float w = t - (k + o), c = t + (k + o);

    // 5: the direction.
    if (g != 0) {
        // A new target is accepted only once the last move has settled; until then a held stick
        // changes just the hold limit.
        if (m.u8(kSettled) == 1) {
            if (g > 0) {
                // The move speed is loaded when starting or turning round; a run already going
                // forward keeps its speed.
                if (m.f32(kTravel) <= 0.0f) m.putf(kSpeed, m.f32(kMoveSpeed));
                if (m.u8(kAtLast) == 1)
                    arcade_4befe0(race, u, s);
                else
                    m.putf(kTravel, arcade_row_4bef90(race, h + 1));
                // A step forward drops a pause that was being counted for the way back.
                m.put8(kHoldBack, 0);
                if (m.f32(kTravel) > 0.0f) m.put8(kSettled, 0);
            } else {
                if (m.f32(kTravel) >= 0.0f) m.putf(kSpeed, m.f32(kMoveSpeed));
                if (m.u8(kAtFirst) == 1)
                    arcade_4befe0(race, u, s);
                else
                    m.putf(kTravel, arcade_row_4bef90(race, h - 1));
                m.put8(kHoldForward, 0);
                if (m.f32(kTravel) < 0.0f) m.put8(kSettled, 0);
            }
        }
        // The pause at a row depends on how far the stick is pushed: below kStickSmall one byte
        // sets it, from there on the other. It is refreshed while a move is running too.
        const bool small = static_cast<double>(m.f32(kStickSmall)) > mag;
        m.putf(kHoldLimit, static_cast<float>(s8(m, small ? kHoldSmall : kHoldLarge)));
    } else {
        m.putf(kSpeed, step);
        arcade_4befe0(race, u, s);
        // Letting go during a pause abandons the rest of the run: the list snaps to the resting
        // edge of the cursor row, whichever way it was going.
        for (u32 hold : {kHoldForward, kHoldBack}) {
            if (m.u8(hold) == 0) continue;
            m.putf(kPosition, u);
            m.putf(kShown, u);
            m.putf(kTravel, 0.0f);
            m.put8(hold, 0);
        }
    }

    // 6: the edge classes.
    const Frame f{a, k, scale, o};
    // The class stored last frame picks this frame's step j; the new class below takes effect on
    // the step only in the next frame.
    const u8 now = m.u8(kClassNow);
    float j = step;
    if (now == 0 || now == 4)
        j = m.f32(kSpeed);
    else if (now == 1 || now == 3)
        j = m.f32(kEdgeSpeed);
    const float rel = m.f32(kPosition) - static_cast<float>(h) * p;
    m.put8(kClassBefore, now);
    const u8 class_now = f.classify(rel);
    m.put8(kClassNow, class_now);
    // Classifies where one more step in the travel direction would land, so steps 8 and 9 can
    // settle a frame before the edge is reached.
    const u8 next = f.classify(m.f32(kTravel) > 0.0f ? rel + j : rel - j);

    // 7: the ends.
    m.put8(kAtLast, h == rows - 1 ? 1 : 0);
    m.put8(kAtFirst, h == 0 ? 1 : 0);

    // Travel and position are worked on in locals and written back after step 9.
    float travel = m.f32(kTravel);
    float position = m.f32(kPosition);
    const float hold_limit = m.f32(kHoldLimit);
    if (travel > 0.0f) {
        // 8: forward.
        if (s8(m, kHoldForward) == 0) {
            // The last step is cut to what is left: travel 3 with j 5 gives -2, so the list moves
            // 5 - 2 = 3 and travel ends at 0.
            travel = travel - j;
            float moved = j;
            if (travel <= 0.0f) {
                moved = j + travel;
                travel = 0.0f;
                m.put8(kSettled, 1);
            }
            position = position + moved;
        }
        // The frames from s up to u are the row's resting loop, so a moving list jumps over them.
        // In row 1 of the sample, position 35 with travel 20 becomes position 55 with travel 0,
        // which settles the move.
        if (s <= position && position < u) {
            position = (position - s) + u;
            travel = travel - (u - s);
            if (travel <= 0.0f) {
                travel = 0.0f;
                m.put8(kSettled, 1);
            }
        }
        if (h != rows - 1) {
            i8 hold = s8(m, kHoldForward);
            // A pause starts on passing from class 0 to class 1 with at least a full row still to
            // go, and once started it goes on counting.
            if (((travel >= p && class_now == 1 && now == 0) || hold >= 1) && w <= position && position < c) {
                hold = static_cast<i8>(hold + 1);
                put_s8(m, kHoldForward, hold);
                // With a limit of 3 the count passes it on the fourth frame. The position then
                // leaps over the wide band, 33 to 59 in row 1.
                if (static_cast<float>(hold) > hold_limit) {
                    position = (position - w) + c;
                    // Must be stored before the next call, which measures the travel from
                    // kPosition and would otherwise use the old place.
                    m.putf(kPosition, position);
                    travel = arcade_row_4bef90(race, h + 1);
                    put_s8(m, kHoldForward, 0);
                }
            }
            // Stops the run at the list's end: ten sample rows give 300 - 5 = 295, the target of
            // row 9.
            const float end = m.f32(kLength) - (a + k);
            if (position >= end) position = end;
        }
        // During a pause the position stands still while the shown frame keeps cycling through the
        // row's loop; otherwise it follows the position.
        if (s8(m, kHoldForward) >= 1) {
            const float shown = m.f32(kShown) + j;
            m.putf(kShown, shown >= u ? s : shown);
        } else {
            m.putf(kShown, position);
        }
        // Settling here leaves the travel running, so a held stick can set the next row's target
        // without a stop between rows.
        if (next == 1) m.put8(kSettled, 1);
    } else if (travel < 0.0f) {
        // 9: back.
        if (s8(m, kHoldBack) == 0) {
            travel = travel + j;
            float moved = j;
            if (travel >= 0.0f) {
                moved = j - travel;
                travel = 0.0f;
                m.put8(kSettled, 1);
            }
            position = position - moved;
        }
        // The jump mirrored for the way back: row 1 rests at 55, one step gives 54 with travel
        // -29, and the jump leads to 34 with travel -9, which ends at row 0's 25.
        if (s <= position && position < u) {
            travel = travel + (u - s);
            position = s - (u - position);
            if (travel >= 0.0f) {
                travel = 0.0f;
                m.put8(kSettled, 1);
            }
        }
        if (h != 0) {
            i8 hold = s8(m, kHoldBack);
            if ((hold >= 1 || (travel <= -p && class_now == 3 && now == 4)) && w <= position && position < c) {
                hold = static_cast<i8>(hold + 1);
                put_s8(m, kHoldBack, hold);
                if (static_cast<float>(hold) > hold_limit) {
                    position = w - (c - position);
                    m.putf(kPosition, position);
                    travel = arcade_row_4bef90(race, h - 1);
                    put_s8(m, kHoldBack, 0);
                }
            }
            // Row 0's target again, but with margin A added before margin B, unlike
            // arcade_row_4bef90; keep each order, since rounding may differ.
            const float start = (o * scale + a) + k;
            if (position < start) position = start;
        }
        if (s8(m, kHoldBack) >= 1) {
            const float shown = m.f32(kShown) - j;
            // Wraps to one step below u, because u itself lies outside the loop.
            m.putf(kShown, shown < s ? u - step : shown);
        } else {
            m.putf(kShown, position);
        }
        if (next == 3) m.put8(kSettled, 1);
    }
    m.putf(kTravel, travel);
    m.putf(kPosition, position);

    // 10: the cursor, one row a frame at most.
    const i32 r = driving::truncate_or(static_cast<double>(position / p));
    // The sign of the travel, not r, decides which way the cursor goes, so a cursor several rows
    // behind catches up by one row a frame and stays put while travel is 0.
    if (r != h) {
        if (travel > 0.0f) {
            m.put8(event + kCursorBefore, static_cast<u8>(h));
            const i8 next_row = static_cast<i8>(h + 1);
            if (next_row < rows) {
                put_s8(m, event + kCursor, next_row);
                // Step 5 of the next frame reads this flag before step 7 rewrites it; left set, it
                // would turn a push back to row 0 into idle creep.
                m.put8(kAtFirst, 0);
            } else {
                put_s8(m, event + kCursor, rows - 1);
            }
            m.put8(event + kMoved, 1);
        } else if (travel < 0.0f) {
            m.put8(event + kCursorBefore, static_cast<u8>(h));
            const i8 next_row = static_cast<i8>(h - 1);
            if (next_row >= 0) {
                put_s8(m, event + kCursor, next_row);
                m.put8(kAtLast, 0);
            } else {
                put_s8(m, event + kCursor, 0);
            }
            m.put8(event + kMoved, 2);
        }
    }

    // 11, 12: the sprite and its frame.
    if (m.u32(kCodeWanted) != m.u32(kCodeCurrent)) {
        call(race, 0x4285A0, {m.u32(kSprite)});
        m.put32(kSprite, call(race, 0x428320, {m.u32(kCodeWanted), m.u32(kGroup), 2}));
        m.put32(kCodeCurrent, m.u32(kCodeWanted));
    }
    const float base = use_alt_offset != 0 ? m.f32(kAltOffset) + m.f32(kBaseFrame) : m.f32(kBaseFrame);
    const float x = base + m.f32(kShown);
    call(race, 0x4288C0, {m.u32(kSprite), static_cast<u32>(driving::truncate_or(static_cast<double>(x)))});
}

}  // namespace velora::platform
