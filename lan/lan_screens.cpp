// The network screen base that the host list and the rooms derive from: the
// seven setting labels, the preview picture chosen by the race kind, the
// screen's choice list and the music volume while a LAN screen is open; and
// the LAN setup's course and car lists that keep the chosen course and car
// valid. The labels, list and pictures are the frontend's widgets, reached
// through the calls out on the screen's own guest memory.
#include <array>
#include <bit>
#include <cstdint>

#include "lan/lan_local.h"
#include "lan/lan_screens.h"
#include "bridge/checked_convert.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_text.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

constexpr u32 kBaseTable = 0x5CED04;
constexpr u32 kWidgetBaseTable = 0x5C18C8;
constexpr u32 kOpenFactor = 0x6280EC;
// The two factors frame a screen's life: screen_4ee5d0 applies the open one and screen_free_4ee850
// the closed one.
constexpr u32 kClosedFactor = 0x62813C;
constexpr u32 kMusicLevel = 0x7C24B0;
constexpr u32 kLabelText = 0x6255D5;
constexpr u32 kLabelSpacing = 0x5C1C44;
constexpr u32 kLabelTop = 0x6281CC;
constexpr u32 kLabelWidth = 0x6A3328;
constexpr u32 kPreviewX = 0x6A3320;
constexpr u32 kPreviewY = 0x6A3324;
constexpr u32 kTwoNumbers = 0x5C9828;
constexpr u32 kOneNumber = 0x5C2130;

using lan_local::kCourseKinds;
// Each count word lies 120 bytes after the start of its list, which leaves room for 30 entries. A
// longer list would overwrite its own count.
constexpr u32 kCourseList = 0x84B800;
constexpr u32 kCourseCount = 0x84B878;
constexpr u32 kCarList = 0x84B880;
constexpr u32 kCarCount = 0x84B8F8;
constexpr u32 kChosenCourse = 0x655B59;
constexpr u32 kChosenCar = 0x655B5A;
constexpr u32 kSecondHalf = 0x83036D;
constexpr u32 kFrontendFlag = 0x830374;
constexpr u32 kFixedGroupWord = 0x84B390;
constexpr u32 kGroupWord = 0x84B394;
constexpr u32 kUnlockTable = 0x68EAC8;
constexpr u32 kProfileUnlocks = 0x7C2408;
constexpr u32 kProfile = 0x7C23E0;
constexpr u32 kCourseRows = 0x632E8C;
using lan_local::kCourses;

// The preview frames of race kinds 1 and 2 by choice.
constexpr std::array<u32, 20> kKindOneFrames = {10, 11, 12, 14, 13, 29, 25, 27, 28, 26,
                                                40, 41, 42, 44, 43, 59, 55, 57, 58, 56};
constexpr std::array<u32, 4> kKindTwoFrames = {13, 26, 30, 45};

using lan_local::kOne;  // 1.0f

// Record bytes are signed: 0xFF becomes -1 and so compares equal to a screen word of 0xFFFFFFFF.
std::int32_t sx8(u8 b) { return static_cast<std::int8_t>(b); }

// The setting words: record byte and screen word.
struct SettingRow {
    u32 record;
    u32 word;
};
// Six of the seven setting words are copied from the record. kSeventh has no row, so
// settings_4edf00 leaves it as it is.
constexpr SettingRow kSettingRows[] = {{0x65A7A8, screen::kKind},   {0x65A7A9, screen::kChoice},
                                       {0x65A7AC, screen::kOption8}, {0x65A7AD, screen::kOption9},
                                       {0x65A7AF, screen::kOption11}, {0x65A7B1, screen::kPlayerLimit}};

// Kind 1 with choice 5 gives frame 29, and kind 3 with choice 2 gives 62. The limits 20 and 4 must
// follow the table sizes. A pair outside the ranges, such as the -2 words that labels_4ee2e0
// leaves, gives frame 0.
u32 preview_frame(std::int32_t kind, std::int32_t choice) {
    switch (kind) {
    case 0: return choice == 0 ? 63 : choice == 1 ? 64 : 0;
    case 1: return choice >= 0 && choice < 20 ? kKindOneFrames[static_cast<u32>(choice)] : 0;
    case 2: return choice >= 0 && choice < 4 ? kKindTwoFrames[static_cast<u32>(choice)] : 0;
    case 3: return choice >= 0 && choice < 3 ? 60 + static_cast<u32>(choice) : 0;
    default: return 0;
    }
}

}  // namespace

// ---- Construction, close and destruction ----------------------------------------

void N::music_volume(u32 factor) {
    // The level runs from 0 to 10. A value above that is treated as 0, and the 0 is stored back,
    // so later readers of the word see the corrected level too.
    u32 level = memory.u32(kMusicLevel);
    if (level > 10) {
        memory.put32(kMusicLevel, 0);
        level = 0;
    }
    // The product of a small whole number and a single is exact before the
    // one rounding to single that the pushed argument makes.
    const float gain = static_cast<float>(static_cast<double>(level) * static_cast<double>(memory.f32(factor)));
    // A host without a music volume hook keeps its volume: the screen is
    // built all the same.
    const u32 word = std::bit_cast<u32>(gain);
    unsigned out = 0;
    native_frontend_owner_call(ctx, 0x42FC90, 0, &word, 1, out);
}

// Runs as a constructor: the base call comes first, then word 0 takes this screen's table over
// whatever that call left there, then the member widgets are set up. The screen's address is the
// answer, as a constructor returns it.
u32 N::screen_4ee5d0(u32 screen) {
    call(0x48F480, {}, screen);
    memory.put32(screen, kBaseTable);
    call(0x465160, {}, screen + screen::kImage);
    call(0x465160, {}, screen + screen::kPreview);
    call(0x48E310, {}, screen + screen::kList);
    call(0x465160, {}, screen + screen::kStrip);
    memory.put8(screen + screen::kListFocus, 0);
    memory.put8(screen + screen::kDone, 0);
    memory.put32(screen + screen::kCursor, 0);
    music_volume(kOpenFactor);
    return screen;
}

// Clears the widgets and the state words but leaves word 0 and the music volume alone. The preview
// gets 0x465250 twice here, and screen_free_4ee850 calls it again on the same widgets, so this
// sequence relies on that call being repeatable.
void N::screen_close_4ee6c0(u32 screen) {
    call(0x465250, {}, screen + screen::kImage);
    call(0x465250, {}, screen + screen::kPreview);
    memory.put32(screen + screen::kCursor, 0);
    memory.put8(screen + screen::kListFocus, 0);
    call(0x48E440, {}, screen + screen::kList);
    call(0x465250, {}, screen + screen::kStrip);
    call(0x465250, {}, screen + screen::kPreview);
    memory.put8(screen + screen::kDone, 0);
    memory.put32(screen + screen::kResult, 0);
}

void N::screen_free_4ee850(u32 screen) {
    // A derived screen has its own table in word 0. Putting the base table back first makes
    // virtual calls during the teardown reach the base's routines, as in a C++ base destructor.
    // The last line then hands the object to the widget base in the same way.
    memory.put32(screen, kBaseTable);
    music_volume(kClosedFactor);
    screen_close_4ee6c0(screen);
    call(0x465250, {}, screen + screen::kStrip);
    call(0x48E490, {}, screen + screen::kList);
    call(0x465250, {}, screen + screen::kPreview);
    call(0x465250, {}, screen + screen::kImage);
    call(0x48F4D0, {}, screen);
    memory.put32(screen, kWidgetBaseTable);
}

// ---- Labels -----------------------------------------------------------------------

void N::labels_4ee2e0(u32 screen) {
    const float spacing = memory.f32(kLabelSpacing);
    const float top = memory.f32(kLabelTop);
    const u32 width = memory.u32(kLabelWidth);
    for (u32 i = 0; i < screen::kLabels; ++i) {
        // Label i starts at screen + 216 + 140 * i, so label 2 is at +496. The seventh ends at
        // +1196, exactly where the setting words begin.
        const u32 label = screen::label(screen, i);
        // Singles, one rounding a step, as the game computes them.
        const float y_f = spacing * static_cast<float>(i) + top;
        const std::int32_t y = driving::truncate_or(y_f);
        call(0x4EDAF0, {kLabelText, 467, static_cast<u32>(y), width, 0xFFFFFFFF}, label);
        memory.put32(label, 1);
    }
    // These are the same words as kKind to kSeventh. The value is -2, which differs from every
    // sign-extended record byte except 0xFE, so the next settings_4edf00 finds a difference and
    // copies the settings in.
    for (u32 i = 0; i < screen::kLabels; ++i) memory.put32(screen + screen::kWords + 4 * i, 0xFFFFFFFE);
    call(0x465250, {}, screen + screen::kPreview);
    memory.put32(screen + screen::kPlayers, 0);
    memory.put8(screen + screen::kChanged, 1);
}

// Compares before it copies, so a pass over unchanged settings writes just the flag. The flag is
// written both ways: a 1 that labels_refresh_4edfc0 has not used yet is lost if this runs again
// and finds nothing new.
u32 N::settings_4edf00(u32 screen) {
    bool changed = false;
    for (const SettingRow& row : kSettingRows) {
        const std::int32_t value = sx8(memory.u8(row.record));
        if (memory.i32(screen + row.word) != value) {
            memory.put32(screen + row.word, static_cast<u32>(value));
            changed = true;
        }
    }
    const u32 session = memory.u32(kSessionWord);
    // Without a session the last player count stays in the screen and doesn't count as a change.
    if (session != 0) {
        const u32 players = memory.u32(session + 20);
        if (players != memory.u32(screen + screen::kPlayers)) {
            memory.put32(screen + screen::kPlayers, players);
            changed = true;
        }
    }
    memory.put8(screen + screen::kChanged, changed ? 1 : 0);
    return changed ? 1 : 0;
}

// Most settings give a text number: a base plus the setting's word. Settings 5 and 6 give the
// plain word instead, which is why labels_refresh_4edfc0 looks up texts for 0 to 4 and formats the
// sixth label as a number.
u32 N::setting_text_4ede20(u32 screen, u32 setting) {
    const auto word = [&](u32 offset) { return memory.u32(screen + offset); };
    // Only the low byte of the argument selects the setting, so 0x101 is read as 1.
    switch (setting & 0xFF) {
    case 0: return word(screen::kKind) + 99;
    case 1: {
        static constexpr u32 kBase[] = {105, 108, 190, 195};
        const u32 kind = word(screen::kKind);
        // The base depends on the race kind: kind 1 with choice 3 gives 108 + 3 = 111. The word is
        // compared unsigned, so a negative kind also falls outside the table and adds 0.
        return word(screen::kChoice) + (kind < 4 ? kBase[kind] : 0);
    }
    case 2: return word(screen::kOption8) + 211;
    case 3: return word(screen::kOption9) + 214;
    case 4: return word(screen::kOption11) + 220;
    case 5: return word(screen::kPlayerLimit);
    case 6: return word(screen::kSeventh);
    default: return 0;
    }
}

u32 N::setting_text_or_empty(u32 id) {
    // A setting that another copy sent may name a text the installation
    // lacks: the lookup at a label's site answers the empty text, copied
    // into the text ring as any other, so the label shows nothing and the
    // ring's next texts go where the game's lookups put them.
    state.lookup_may_miss = true;
    return call(0x465EB0, {id});
}

void N::labels_refresh_4edfc0(u32 screen, bool forced) {
    // The virtual call comes before the flag is tested, so a change it marks reaches the labels in
    // this same pass.
    vcall(screen, 32);
    if (memory.u8(screen + screen::kChanged) == 0) return;
    // The buffer lies in guest memory because the formatting and label calls take guest addresses.
    // It must stay alive until the sixth label has been given its text.
    Frame scratch(*this, 272);
    const u32 buffer = scratch.address();
    for (u32 i = 0; i < 5; ++i)
        call(0x4EDCF0, {setting_text_or_empty(setting_text_4ede20(screen, i))}, screen::label(screen, i));
    const u32 limit = memory.u32(screen + screen::kPlayerLimit);
    const u32 session = memory.u32(kSessionWord);
    // The sixth label has three forms. A forced refresh shows the limit and then kSeventh; in a
    // session it shows the session's player count and then the limit; otherwise it shows the limit
    // alone.
    if (forced)
        call(0x5802DD, {buffer, kTwoNumbers, limit, memory.u32(screen + screen::kSeventh)});
    else if (session != 0)
        call(0x5802DD, {buffer, kTwoNumbers, memory.u32(session + 20), limit});
    else
        call(0x5802DD, {buffer, kOneNumber, limit});
    call(0x4EDCF0, {buffer}, screen::label(screen, 5));
    // Cleared only after all the labels are written; until the flag is set again, a refresh ends
    // at the test above.
    memory.put8(screen + screen::kChanged, 0);
}

// The frame is worked out at each draw but used only when the picture is loaded again. A new kind
// or choice alone therefore doesn't replace a picture that is already up.
void N::screen_draw_4ee090(u32 screen) {
    const u32 frame = preview_frame(memory.i32(screen + screen::kKind), memory.i32(screen + screen::kChoice));
    const u32 preview = screen + screen::kPreview;
    call(0x4659F0, {}, preview);
    // A handle of -1 means there is no picture. The test stands first so that 0x4652E0 is asked
    // only about a preview that has one.
    const bool no_handle = memory.i32(preview + 8) == -1;
    if (no_handle || call(0x4652E0, {}, preview) != 0) {
        call(0x465250, {}, preview);
        call_list(0x465860,
                  {0x440068, frame, frame, 1, 3, memory.u32(kPreviewX), memory.u32(kPreviewY), kOne, kOne, kOne, 0},
                  preview);
        call(0x465970, {}, preview);
    }
    for (u32 i = 0; i < screen::kLabels; ++i) call(0x4EDB90, {}, screen::label(screen, i));
}

// ---- The LAN setup's choices ------------------------------------------------------

u32 N::course_allowed_4ee390(u32 course) {
    // The bound also guards the read of the kinds table below.
    if (course >= kCourses) return 0;
    const u32 group = memory.u8(0x65A7AB);
    const u32 kind = memory.u32(kCourseKinds + 4 * course);
    bool passes = true;
    // Groups 1 to 3 filter by the course's kind and group 4 by its index, so course 15 passes
    // group 4 whatever its kind. Other group values filter nothing. A course that passes must
    // still be accepted by setup_course_491090.
    switch (group) {
    case 1: passes = kind == 14; break;
    case 2: passes = kind == 15 || kind == 16; break;
    case 3: passes = kind == 17 || kind == 18; break;
    case 4: passes = course >= 15; break;
    default: break;
    }
    if (!passes) return 0;
    return setup_course_491090(*this, kSetupRecord, course);
}

void N::courses_4ee720() {
    memory.put32(kCourseCount, 0);
    u32 count = 0;
    // With this option at 1 the list is the fixed run of courses 0 to 9, and neither the group
    // filter nor the course check is asked.
    if (memory.u8(0x65A7AC) == 1) {
        for (u32 c = 0; c < 10; ++c) memory.put32(kCourseList + 4 * c, c);
        count = 10;
    } else {
        for (u32 c = 0; c < kCourses; ++c)
            if (course_allowed_4ee390(c) != 0) memory.put32(kCourseList + 4 * count++, c);
    }
    // The count goes in last. Until then it is 0, so the list reads as empty while it is being
    // rebuilt.
    memory.put32(kCourseCount, count);
}

void N::cars_4ee7d0(u32 course) {
    memory.put32(kCarCount, 0);
    const bool fixed = memory.u8(0x65A7AC) == 1;
    u32 count = 0;
    // Cars are numbered from 1 but the unlock table's columns from 0, hence car - 1: car 3 reads
    // column 2 of the row that kCourseRows gives for the course.
    for (u32 car = 1; car <= 8; ++car) {
        const bool allowed = fixed ? arcade_car_4bfa70(course, car) != 0
                                   : (unlocked_4c8fc0(memory.u8(kCourseRows + course), car - 1) & 0xFF) != 0;
        if (allowed) memory.put32(kCarList + 4 * count++, car);
    }
    memory.put32(kCarCount, count);
}

u32 N::unlocked_4c8fc0(u32 row, u32 column) {
    // A row is eight 16-bit entries, or 16 bytes: row 2, column 3 is read at 0x68EAC8 + 32 + 6 =
    // 0x68EAEE.
    const u32 u = memory.u16(kUnlockTable + 16 * row + 2 * column);
    // Two entry values settle the answer without the profile: 0xFFFE is locked and 0xFFFF is open.
    // Both must be tested before the entry is taken as a bit number.
    if (u == 0xFFFE) return 0;
    if (u == 0xFFFF) return 1;
    // The bit number is a signed 16-bit value, as the game takes it, and
    // read as the unlock test 0x4474E0 reads it: the byte by the signed
    // division, the bit by the number's low three bits.
    const std::int32_t bit = static_cast<std::int16_t>(u);
    // Bit number 13 is bit 5 of byte 1. Division rounds towards zero, so the entry 0xFFFD, which
    // is -3, reads bit 5 of byte 0.
    const std::int32_t byte = bit / 8;
    return (u32{memory.u8(kProfileUnlocks + static_cast<u32>(byte))} >> (static_cast<u32>(bit) & 7)) & 1;
}

// The order matters: the course list is rebuilt first, the chosen course is checked against it,
// and the car list is then built for the course that results. Checking the car earlier would test
// it against another course's list.
void N::setup_check_4ee930() {
    courses_4ee720();
    const u32 count = memory.u32(kCourseCount);
    const std::int32_t chosen = sx8(memory.u8(kChosenCourse));
    u32 index = 0;
    bool found = false;
    for (u32 i = 0; i < count && i < kCourses; ++i)
        if (memory.i32(kCourseList + 4 * i) == chosen) {
            index = i;
            found = true;
            break;
        }
    if (!found) {
        memory.put8(kChosenCourse, static_cast<u8>(memory.u32(kCourseList)));
        // A replaced course also resets the car to 1, which the check further down may replace
        // again.
        memory.put8(kChosenCar, 1);
        index = 0;
    }
    const std::int32_t course = sx8(memory.u8(kChosenCourse));
    // When the fixed group word is 1, the flag follows the group word. Otherwise it is 1 from
    // course 15 up, the same boundary that group 4 uses in course_allowed_4ee390.
    const u32 flag = memory.u32(kFixedGroupWord) == 1 ? (memory.u32(kGroupWord) == 1 ? 1 : 0) : (course > 14 ? 1 : 0);
    memory.put8(kSecondHalf, static_cast<u8>(flag));
    cars_4ee7d0(memory.u32(kCourseList + 4 * index));
    const u32 cars = memory.u32(kCarCount);
    const std::int32_t car = sx8(memory.u8(kChosenCar));
    bool car_found = false;
    for (u32 i = 0; i < cars && i < 8; ++i)
        if (memory.i32(kCarList + 4 * i) == car) car_found = true;
    if (!car_found) {
        // With the option at 1 the list is 0 to 9, so the index equals the course number, and the
        // replacement comes from the lookup at 0x46BD20. Otherwise it is the first car in the
        // list.
        const u32 replacement = memory.u8(0x65A7AC) == 1 ? call(0x46BD20, {index}) : memory.u32(kCarList);
        memory.put8(kChosenCar, static_cast<u8>(replacement));
    }
    if (memory.u8(kFrontendFlag) >= 2) memory.put8(kFrontendFlag, 0);
}

// ---- Dispatch rows ----------------------------------------------------------------

bool screen_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    PcRaceMemory& m = n.memory;
    const u32 self = ecx;
    // A missing argument reads as 0 instead of running past the array.
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    switch (address) {
    case 0x4EE5D0: return give(n.screen_4ee5d0(self));
    case 0x4EE6C0: n.screen_close_4ee6c0(self); return give(0);
    case 0x4EE850: n.screen_free_4ee850(self); return give(0);
    case 0x4EEA50:
        n.screen_free_4ee850(self);
        // Bit 0 of the argument asks for the memory to be released as well, as in a deleting
        // destructor. The address is still the answer either way.
        if ((arg(0) & 1) != 0) n.call(0x5801A7, {self});
        return give(self);
    case 0x4EE2E0: n.labels_4ee2e0(self); return give(0);
    case 0x4EDF00: return give(n.settings_4edf00(self));
    case 0x4EDFC0: n.labels_refresh_4edfc0(self, false); return give(0);
    case 0x4EDE20: return give(n.setting_text_4ede20(self, arg(0)));
    case 0x4EE090: n.screen_draw_4ee090(self); return give(0);
    case 0x4EDE00: n.call(0x48DC60, {1}, self + screen::kList); return give(0);
    case 0x4EDE10: n.call(0x48DC10, {1}, self + screen::kList); return give(0);
    case 0x4EE390: return give(n.course_allowed_4ee390(arg(0)));
    case 0x4EE720: n.courses_4ee720(); return give(0);
    case 0x4EE7D0: n.cars_4ee7d0(arg(0)); return give(0);
    case 0x4EE930: n.setup_check_4ee930(); return give(0);
    case 0x4C8FC0: return give(n.unlocked_4c8fc0(arg(0), arg(1)));
    case 0x447730:
        if (count < 2) return give(n.unlocked_4c8fc0(m.u8(kCourseRows), 0xFFFFFFFF));
        // The row takes a course and a car numbered from 1, and turns them into a table row and
        // column as cars_4ee7d0 does.
        return give(n.unlocked_4c8fc0(m.u8(kCourseRows + arg(0)), arg(1) - 1));
    case 0x46BD20: {
        // The table's byte at the index's signed low byte, through the map,
        // in AL over that byte's sign extension.
        const u32 i = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(arg(0) & 0xFF)));
        // Index 0x85 becomes 0xFFFFFF85, which reads the byte at 0x5B3979 and answers 0xFFFFFF00
        // with that byte in the low eight bits. setup_check_4ee930 keeps just those low bits.
        return give((i & 0xFFFFFF00u) | m.u8(0x5B39F4 + i));
    }
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
