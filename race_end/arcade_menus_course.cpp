// The arcade course choice (event fn6): ten courses on the scrolling list
// with the course's preview animations and picture, a variant selector
// within the course, the courses' car models loaded one at a time in the
// background, and in network play the other players' markers.
#include <cstring>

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

constexpr u32 kCourses = 0x5C91DC, kVariantTables = 0x5C9204, kKinds = 0x5C70A8, kVoiceIndex = 0x5C9408;
// The loader has its own order of courses; kLoaderSlot turns a list row into an index of the
// loader's state words.
constexpr u32 kModelCodes = 0x689AD4, kLoaderSlot = 0x689AFC, kLoaderNext = 0x689B24;
using race_end_local::kVoices;
constexpr u32 kAltList = 0x689AAC, kAltChosen = 0x689ABC;
// kCoursePhase runs once through the start-up, while kCourseChange starts again at 1 on each move
// of the list.
constexpr u32 kCoursePhase = 0x84A2E0, kCourseChange = 0x84A2E4, kStarted = 0x84A2D8, kNoKinds = 0x84A2DC;
constexpr u32 kLoader = 0x84A2E8, kTable = 0x84A208, kCourseMode = 0x84A218, kKind = 0x8449EC, kCourseVariant = 0x844954;
constexpr u32 kTapped = 0x844948, kHeldLong = 0x844928, kHoldCount = 0x84494E;
constexpr u32 kModel = 0x8449F0, kModelVariant = 0x844941;
using race_end_local::kStepSprites;
using race_end_local::kList;
constexpr u32 kCourse = 0x8449CC;
constexpr u32 kRest0 = 0x84497C, kRest1 = 0x844980, kRest2 = 0x844984, kRestRow = 0x84A2B8, kRestSpeed = 0x84A20C;
using race_end_local::kBanner;
using race_end_local::kBannerA;
using race_end_local::kBannerB;
constexpr u32 kPicture = 0x844A08;

u32 course(const PcRaceMemory& m, u32 row) { return m.u32(kCourses + 4 * row); }
// The words of a course record name its sprite rows: 4 and 12 for leaving it back or forward, 8
// for its loop, 16 for the chosen animation and 28 for rest.
u32 course_row(const PcRaceMemory& m, u32 row, u32 word) { return arcade_row(m.u32(course(m, row) + word)); }
u32 variants(const PcRaceMemory& m, u32 row) { return m.u32(kVariantTables + 4 * row); }
// Entries are 12 bytes long. A first word of 0 ends the table, and byte 8 is the low byte of the
// word that arcade_index_4bf370 compares.
u8 variant_byte(const PcRaceMemory& m, u32 table, u32 entry) { return m.u8(table + 12 * entry + 8); }
bool lan_variant(const PcRaceMemory& m) {
    const u32 v = m.u32(0x780258);
    return v == 3 || v == 4;
}
u32 colour(PcRaceContext& race) { return call(race, 0x455B00, {call(race, 0x455AD0, {}) & 0xFF}) & 0xFF; }
u32 course_list_code(PcRaceContext& race) {
    return lan_variant(race.memory) ? race.memory.u32(kAltList + 4 * colour(race)) : 0x2E0019;
}
// The resting sprite of the course under the cursor, with its row and speed reset.
void rest(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    m.put32(kRest2, create_row(race, course_row(m, cursor(m, event), 28), 4, 0));
    // Without a stored row, the next finished kRest0 goes straight to the resting sprite and skips
    // kRest1.
    m.put32(kRestRow, kNone);
    m.putf(kRestSpeed, m.f32(arcade_list::kStep));
}
// The model event of the course under the cursor with the variant of its
// kind (control phase 2; the menu's course change passes the kind kept).
void start_model(PcRaceContext& race, u32 event, bool kind_from_table) {
    PcRaceMemory& m = race.memory;
    const u32 c = cursor(m, event);
    const u32 model = m.u32(course(m, c));
    // Must come before the index search, which reads its table from kTable.
    m.put32(kTable, variants(m, c));
    const u32 mode = m.u32(kCourseMode);
    if (mode != 0) {
        // The table holds ten words for each mode: mode 2 and course 3 read word 23, at byte 92.
        if (kind_from_table) m.put32(kKind, m.u32(kKinds + 40 * mode + 4 * c));
        const u32 entry = arcade_index_4bf370(race, m.u32(kKind), static_cast<u8>(c));
        arcade_4bf340(race, model, variant_byte(m, m.u32(kTable), entry));
    } else {
        arcade_4bf340(race, model, variant_byte(m, m.u32(kTable), 0));
        m.put32(kNoKinds, 1);
    }
}
// Writes 16 floats: the step in the first three, b in the thirteenth and fourteenth, and 0 in the
// rest.
void float_record(const PcRaceMemory& m, u32 at) {
    const float s = m.f32(arcade_list::kStep), b = m.f32(0x5C6FDC);
    const float values[16] = {s, s, s, 0, 0, 0, 0, 0, 0, 0, 0, 0, b, b, 0, 0};
    for (u32 i = 0; i < 16; ++i) m.putf(at + 4 * i, values[i]);
}
// 0x449FA0 returns an address for each of 1 and 2, and the picture's address is stored there.
void picture_slots(PcRaceContext& race) {
    for (u32 k : {1u, 2u}) race.memory.put32(call(race, 0x449FA0, {k}), kPicture);
}

}  // namespace

// Entry 0 can end the search but is not compared, so a result of 0 means not found, and callers
// then use entry 0. Kind 4 is replaced only on rows 4 to 9: row 6 searches for 5, row 7 still for
// 4.
u32 arcade_index_4bf370(PcRaceContext& race, u32 kind, u8 row) {
    const PcRaceMemory& m = race.memory;
    if (kind == 4 && row >= 4 && row <= 9) {
        constexpr u32 kSubstitute[] = {5, 4, 5, 4, 5, 5};
        kind = kSubstitute[row - 4];
    }
    const u32 table = m.u32(kTable);
    // The search never passes the table's end entry, entry 0's included.
    for (u32 entry = 0;; ++entry) {
        if (m.u32(table + 12 * entry) == 0) return 0;
        if (entry >= 1 && m.u32(table + 12 * entry + 8) == kind) return entry;
    }
}

// Queues the model's own data and then the two fixed items 0xBA and 0xBB. Start-up phase 1 polls
// until it may go on.
void arcade_4bf2e0(PcRaceContext& race, u32 model) {
    call(race, 0x40EC60, {0});
    call(race, 0x44C0A0, {10});
    call(race, 0x49FA60, {});
    call(race, 0x44C0D0, {});
    const u32 r = call(race, 0x46BBE0, {model});
    call(race, 0x448AD0, {r, 0});
    call(race, 0x448AD0, {0xBA, 0});
    call(race, 0x448AD0, {0xBB, 0});
}

void arcade_4bf340(PcRaceContext& race, u32 model, u8 variant) {
    call(race, 0x49FA60, {});
    call(race, 0x4406A0, {model, variant});
    call(race, 0x440110, {0x181, 13});
    // Remembers which model and variant were passed on last.
    race.memory.put32(kModel, model);
    race.memory.put8(kModelVariant, variant);
}

// Advances one course by at most one state a call: 0 asks for its data, 1 polls, 2 is loaded. The
// index moves on only after a load, so a single request is outstanding at a time, and past index 9
// the call does nothing.
void arcade_models_4bf260(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 i = m.u32(kLoaderNext);
    if (i > 9) return;
    const u32 state = kLoader + 4 * i, code = m.u32(kModelCodes + 4 * i);
    switch (m.u32(state)) {
    case 0:
        call(race, 0x448AD0, {call(race, 0x46BBE0, {code}), 0});
        m.put32(state, 1);
        return;
    case 1:
        // Zero means not ready, so the same course is polled again on the next call.
        if (call(race, 0x448960, {call(race, 0x46BBE0, {code})}) == 0) return;
        m.put32(state, 2);
        m.put32(kLoaderNext, i + 1);
        return;
    default: return;
    }
}

// Replaces each preview sprite that has played through with its successor. It also clears
// kStepSprites, which the control function waits for before it takes any input.
void arcade_4bf030(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    const u32 c = cursor(m, event);
    if (sprite_done(race, kCourse)) {
        release(race, kCourse);
        // Only the first finish after opening rebuilds the list sprite, now over its full frame
        // range; later ones replace just the course sprite.
        if (m.u32(kStepSprites) != 0) {
            release(race, kList);
            m.put32(kList, call(race, 0x428460, {course_list_code(race), 7, 2, frame_word(m.f32(arcade_list::kBaseFrame)),
                                                 frame_word(m.f32(arcade_list::kEndFrame))}));
        }
        m.put32(kCourse, create_row(race, course_row(m, c, 8), 3, 0));
        m.put32(kStepSprites, 0);
    }
    if (sprite_done(race, kRest0)) {
        release_none(race, kRest0);
        if (m.u32(kRestRow) != kNone) {
            // The stored speed's comparison with kRowCentre decides whether the row plays forward
            // or with its frames exchanged.
            const bool forward = m.f32(kRestSpeed) > m.f32(arcade_list::kRowCentre);
            m.put32(kRest1, make(race, m.u32(arcade_row(m.u32(kRestRow))), 4, 1, arcade_row(m.u32(kRestRow)), !forward));
            // The speed is passed as the float's raw bits, since the call takes 32-bit words.
            call(race, 0x428800, {m.u32(kRest1), m.u32(kRestSpeed)});
        } else {
            rest(race, event);
        }
    }
    // Last link of the chain: kRest0, then kRest1 if a row was stored, then the resting sprite in
    // kRest2.
    if (sprite_done(race, kRest1)) {
        release_none(race, kRest1);
        rest(race, event);
    }
}

void arcade_fn6_init_4c18c0(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    m.put8(event + 31, 255);
    m.put8(event + 34, 255);
    for (u32 word : {0x844950u, kCourseVariant, kTapped, kHeldLong}) m.put32(word, 0);
    m.put32(kTable, 0x5C8EA8);
    m.put16(kHoldCount, 0);
    m.put32(kCoursePhase, 0);
    m.put32(kCourseChange, 0);
    call(race, 0x446D90, {4, 661, 8, 662, 16, 813, kNone, kNone}, kArcadeCaptions);
    clear_flags(m, event);
    m.put32(kBanner, 12);
    // The count that the control function tests; once it is below 1, the course under the cursor
    // is taken.
    m.put16(event + 16, 1200);
    m.put16(event + 18, 60);
    // With any other value at event+80 the shared list block is left as it stands.
    if (m.u32(event + 80) == 1)
        arcade_list_4bee90(race, course_list_code(race), 10, event, m.f32(0x689ACC), m.f32(0x689AD0), 0.0f, 7);
    m.put8(event + 27, static_cast<u8>(call(race, 0x456D60, {})));
    call(race, 0x401000, {0, 30, 1});
    arcade_sound_4bee60(race, 4);
    float_record(m, 0x844A38);
    float_record(m, 0x844A78);
    picture_slots(race);
    const u32 buffer = call(race, 0x4239C0, {0x59DAEC, 0x62563C});
    // If no buffer comes back, the picture memory is left untouched and the setup goes on.
    if (buffer != 0) {
        call(race, 0x423CB0, {kPicture, 176, 128, buffer});
        call(race, 0x423BD0, {buffer});
    }
    // Paired with the destroy function, which passes 0 for the same 0x100.
    call(race, 0x448FD0, {0x100, 0x4BFA20});
}

void arcade_fn6_dest_4bfdb0(PcRaceContext& race, u32) {
    call(race, 0x4556E0, {1});
    call(race, 0x448FD0, {0x100, 0});
    race.memory.put32(0x84A318, 0);
    call(race, 0x446D90, {4, 661, 8, 662, kNone, kNone, kNone, kNone}, kArcadeCaptions);
}

// Returns 0 while nothing is decided. On a choice, a timeout or the back button it swaps the list
// sprite for the closing animation, records the course and its kind, and sets the closing bits
// that make the next frame go to arcade_close_4c2c60.
u32 arcade_choose_4bfbd0(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    const bool back = pressed(race, 8) != 0;
    if (!back && result_input_4bfb20(race) == 0 && closing(m, event) != 1) return 0;
    const u32 d = cursor(m, event);
    if (!back) arcade_sound_4bee60(race, m.u32(m.u32(kVoices) + 4 * m.u32(kVoiceIndex + 4 * d)));
    for (u32 slot : {kList, kCourse, kRest0, kRest1}) release_none(race, slot);
    release(race, kRest2);
    const u32 code = lan_variant(m) ? m.u32(kAltChosen + 4 * colour(race)) : 0x2E001A;
    // Stored in the list's own slot, because the closing step waits for that sprite to finish.
    m.put32(kList, make(race, code, 3, 1, course_row(m, d, 16)));
    m.put8(event + 29, static_cast<u8>(d));
    // Finds the same word as start_model, counted in words here: mode 1 and course 3 give word 13.
    m.put8(event + 30, m.u8(kKinds + 4 * (d + 10 * m.u32(kCourseMode))));
    call(race, 0x48B130, {m.u8(course(m, d))});
    if (pressed(race, 8) != 0) {
        // 3 and 2 both contain the bit that starts the closing; the closing step tells back from
        // chosen by the exact value.
        set_closing(m, event, 3);
    } else {
        set_closing(m, event, 2);
        arcade_sound_4bee60(race, 64);
    }
    m.put16(event + 16, 0);
    return 1;
}

// Returns 0 as long as the list sprite is still playing; with no sprite in the slot it closes at
// once.
u32 arcade_close_4c2c60(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    if (m.u32(kList) != kNone) {
        if (call(race, 0x428880, {m.u32(kList)}) != kDone) return 0;
        m.put16(0x84494C, 1);
    }
    release(race, kList);
    release(race, kCourse);
    // A chosen course moves on to the next step, while going back selects 8.
    m.put8(event + 21, static_cast<u8>(closing(m, event) == 2 ? m.u8(event + 21) + 1 : 8));
    m.put8(event + 10, static_cast<u8>(m.u8(event + 10) | 1));
    // Reads event+21, so it has to follow the update above.
    arcade_sequence_4c2ac0(race, m.u32(event), m.u8(event + 21));
    call(race, 0x4401D0, {0x181});
    call(race, 0x440330, {8, 24});
    for (u32 callee : {0x44FD00u, 0x42EBF0u}) call(race, callee, {});
    call(race, 0x44FCC0, {0});
    for (u32 callee : {0x4489C0u, 0x44C3D0u, 0x44A1A0u, 0x4F2210u}) call(race, callee, {});
    m.put32(kBanner, 12);
    return 1;
}

// Handles the variant button, scrolls the list, starts the animation for a move, and then brings
// the model into line with the cursor. The button comes first because the scroll may clear the
// hold flag set here.
void arcade_course_4c1ac0(PcRaceContext& race, u32 event) {
    using namespace arcade_list;
    PcRaceMemory& m = race.memory;
    // 1: the variant button.
    if (held(race, 16) != 0) {
        std::uint16_t count = m.u16(kHoldCount);
        if (count < 10) m.put16(kHoldCount, ++count);
        // The tenth held frame raises the count to 10 and opens the selector in that same frame;
        // the count stops there, so it cannot overflow.
        if (count > 9) {
            m.put32(kTapped, 1);
            m.put32(kHeldLong, 1);
            m.put32(kTable, variants(m, cursor(m, event)));
            m.put8(kHoldFlag, 1);
            const i32 r = arcade_repeat_4bfac0(race);
            const bool up = pressed(race, 1024) != 0;
            const bool down = pressed(race, 2048) != 0;
            if (up || down || r != 0) {
                const u32 table = m.u32(kTable);
                // Down on the button or the stick wins over up when both are given.
                i32 index = static_cast<i32>(m.u32(kCourseVariant)) + (down || r < 0 ? -1 : 1);
                if (index < 0) {
                    u32 end = 0;
                    while (m.u32(table + 12 * end) != 0) ++end;
                    // Going below the first entry wraps to the last: with three entries, 0 becomes
                    // 2.
                    index = static_cast<i32>(end) - 1;
                } else if (m.u32(table + 12 * static_cast<u32>(index)) == 0) {
                    // Going past the last entry lands on the end entry and wraps to the first.
                    index = 0;
                }
                m.put32(kCourseVariant, static_cast<u32>(index));
            }
        }
    } else {
        const std::uint16_t count = m.u16(kHoldCount);
        // A release after one to nine held frames is a tap and selects the next variant. After a
        // longer hold the selector has done its work, so the variant stays.
        if (count >= 1 && count <= 9) {
            const u32 next = m.u32(kCourseVariant) + 1;
            m.put32(kCourseVariant, m.u32(m.u32(kTable) + 12 * next) == 0 ? 0 : next);
            m.put32(kTapped, 1);
        }
        m.put32(kHeldLong, 0);
        m.put16(kHoldCount, 0);
    }

    // 2, 3: the list and its move.
    arcade_scroll_4c0eb0(race, event, 0, 1);
    const u8 moved = m.u8(event + kMoved);
    if (moved != 0) {
        for (u32 slot : {kRest0, kRest1, kRest2}) release_none(race, slot);
        if (moved == 1 || moved == 2) {
            const bool forward = moved == 1;
            // The animation belongs to the course being left, hence the cursor before the move;
            // the table above it follows the new cursor.
            const u32 w = course_row(m, m.u8(event + kCursorBefore), forward ? 12 : 4);
            // An index into the old course's table may not exist in the new one, so it starts
            // again at 0.
            m.put32(kCourseVariant, 0);
            m.put32(kTable, variants(m, cursor(m, event)));
            release(race, kCourse);
            m.put32(kCourse, make(race, 0x2E0017, 3, 1, w, !forward));
            set_speed(race, kCourse, forward ? 1.0f : -1.0f);
            arcade_sound_4bee60(race, 1);
        }
    }

    // 4-6: the models and the course change.
    arcade_models_4bf260(race);
    if (m.u32(kStarted) == 0) return;
    if (m.u32(kNoKinds) == 1) {
        m.put32(kTable, variants(m, cursor(m, event)));
        // Rewritten every frame, so a variant changed above takes effect without another model
        // start.
        m.put8(m.u32(0x799D18) + 18, variant_byte(m, m.u32(kTable), m.u32(kCourseVariant)));
    }
    // A move drops the current model at once and restarts the change at 1, so scrolling quickly
    // through several courses starts no model for those passed on the way.
    if (moved != 0) {
        call(race, 0x4401D0, {0x181});
        call(race, 0x440330, {8, 24});
        // Stops the variant write above until start_model sets the flag again.
        m.put32(kNoKinds, 0);
        m.put32(kCourseChange, 1);
        return;
    }
    // One state a frame: a move in frame n gives 2 in n+1 and 3 in n+2, so the new model starts in
    // n+3 at the earliest.
    switch (m.u32(kCourseChange)) {
    case 1:
        m.put32(kCourseChange, 2);
        picture_slots(race);
        return;
    case 2: m.put32(kCourseChange, 3); return;
    case 3: {
        const u32 c = cursor(m, event);
        // Stays in this state until the background loader has finished this course's model.
        if (m.u32(kLoader + 4 * m.u32(kLoaderSlot + 4 * c)) != 2) return;
        // False keeps the kind already selected instead of reading the new course's own from
        // kKinds.
        start_model(race, event, false);
        m.put32(kCourseChange, 0);
        return;
    }
    default: return;
    }
}

// Phases 0 to 2 load and start the first model, and each returns before the list is touched. After
// that each frame looks after the previews, draws, and then closes, takes a choice or runs the
// course step, in that order.
void arcade_fn6_ctrl_4c2d20(PcRaceContext& race, u32 event) {
    PcRaceMemory& m = race.memory;
    switch (m.u32(kCoursePhase)) {
    case 0:
        arcade_4bf2e0(race, m.u32(course(m, cursor(m, event))));
        m.put32(kLoaderNext, 0);
        // All ten states return to 0, so the background loader begins again at its first course.
        for (u32 i = 0; i < 10; ++i) m.put32(kLoader + 4 * i, 0);
        m.put32(kCoursePhase, 1);
        return;
    case 1:
        if (call(race, 0x448980, {}) != 0 && call(race, 0x4F21B0, {}) != 0) m.put32(kCoursePhase, 2);
        return;
    case 2:
        start_model(race, event, true);
        m.put32(kStarted, 1);
        m.put32(kCoursePhase, 3);
        return;
    default: break;
    }
    const bool closing_now = (m.u16(event + 8) & 2) != 0;
    // Skipped while closing, because arcade_choose_4bfbd0 has released these sprites and the list
    // slot holds the closing animation.
    if (!closing_now) arcade_4bf030(race, event);
    arcade_banner_4c2430(race);
    m.put32(kBannerA, kNone);
    m.put32(kBannerB, kNone);
    if (m.u32(kStepSprites) != 0) return;
    call(race, 0x429530, {m.u8(event + 27) < 2 ? 0x2E0005u : 0x2C00E2u, 0, 0, 10, 0});
    const u32 slots = call(race, 0x456D60, {});
    if (slots >= 2) {
        const u32 own = call(race, 0x455AD0, {});
        constexpr u32 kColumns[] = {0x5C2138, 0x5C94F8, 0x6281C8, 0x5C94F4, 0x5C94F0,
                                    0x5C94EC, 0x5C94E8, 0x5C94E4, 0x5C2134, 0x5C94E0};
        // Draws a marker for each other player. Its offset is the number of other players with a
        // lower f, so values 5, 0 and 2 take places 2, 0 and 1 and the markers close up without
        // gaps; equal values share a place.
        for (u32 o = 0; o < slots; ++o) {
            if (o == own) continue;
            const i32 f = static_cast<i32>(call(race, 0x455B00, {o}));
            i32 below = 0;
            for (u32 i = 0; i < slots; ++i)
                if (i != own && i != o && static_cast<i32>(call(race, 0x455B00, {i})) < f) ++below;
            u32 kind = call(race, 0x4591F0, {o});
            // kColumns has ten entries, so a larger value falls back to the first.
            if (kind > 9) kind = 0;
            const float x = static_cast<float>(below) * m.f32(0x6281D0) + m.f32(kColumns[kind]);
            u32 xb, yb;
            const float y = 385.0f;
            // The call takes 32-bit words, so the coordinates' bits are copied, not converted to
            // integers.
            std::memcpy(&xb, &x, 4);
            std::memcpy(&yb, &y, 4);
            call(race, 0x429530, {0x2E0056, xb, yb, 10, static_cast<u32>(f)});
        }
    }
    if (closing_now) {
        arcade_close_4c2c60(race, event);
        return;
    }
    // An expired count sets bit 0, which arcade_choose_4bfbd0 reads just below as a choice.
    if (closing(m, event) == 0 && static_cast<std::int16_t>(m.u16(event + 16)) < 1)
        m.put16(event + 8, static_cast<std::uint16_t>(m.u16(event + 8) | 1));
    // Once a course is taken the course step is skipped, so the list does not scroll over the
    // closing animation.
    if (arcade_choose_4bfbd0(race, event) == 1) return;
    arcade_course_4c1ac0(race, event);
    // Sent after the course step, so it names the course the cursor has just moved to.
    call(race, 0x48B130, {m.u8(course(m, cursor(m, event)))});
}

}  // namespace velora::platform
