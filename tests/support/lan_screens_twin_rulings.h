// The differences the project keeps between a LAN screen or widget row's
// native body and its translation: each a predicate over the call (the
// routine, its object and argument words, the guest state before it) with
// what it lets differ and why. Read by the screens' differential target,
// which passes exactly the calls a ruling names, and by the screens' twin
// table, whose cases of a ruled call check each side's own answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"
#include "support/lan_twin_rulings.h"
#include "tests/support/twin_ruled_bytes.h"
#include "frontend/frontend_text_widget.h"
#include "install/race_asset_packs.h"
#include "lan/lan_screens.h"

namespace velora::test_support {

struct ScreensRulingInput {
    std::uint32_t routine = 0, self = 0;
    const std::uint32_t* args = nullptr;
    std::uint32_t count = 0;
    const platform::PcRaceMemory* memory = nullptr;  // the state before the call
    // For a choice list's draw: the guest sprite table whose entries the
    // native list object copied at its set-up (0: it copied none), and the
    // words of the entries it copied, three an entry.
    std::uint32_t copied_table = 0;
    const std::uint32_t* copied_words = nullptr;
    std::uint32_t copied_count = 0;
    // The module's heap as the call finds it (null: not known).
    const platform::GuestHeap* heap = nullptr;
    // The frontend's progress tables the case lays (null: the rig's own,
    // which know no mission).
    const platform::LicenseProgressTables* progress = nullptr;
};

// What a ruling lets differ: the list images alone (kScreensRuledImages)
// or every draw.
inline constexpr unsigned kScreensRuledAnswer = 1, kScreensRuledBytes = 2, kScreensRuledCalls = 4,
                          kScreensRuledRefusal = 8, kScreensRuledDraws = 16, kScreensRuledClippedGlyphs = 32,
                          kScreensRuledImages = 64;

struct ScreensTwinRuling {
    std::uint32_t routine;
    unsigned what;
    bool (*applies)(const ScreensRulingInput&);
    const char* reason;
    // The kept outcome: what the ruling lets differ only holds when the
    // native row refused (else both are compared whole)...
    bool native_refuses = false;
    // ... or when the translation refused. Neither run's bytes are
    // compared where one of them refused: such a ruling names no bytes.
    bool translation_refuses = false;
    // With kScreensRuledBytes: only these bytes may differ, and those
    // `bytes_of` names for the call.
    std::uint32_t bytes_at = 0, bytes_length = 0;
    void (*bytes_of)(const ScreensRulingInput&, void (*)(void*, std::uint32_t, std::uint32_t), void*) = nullptr;
    // With kScreensRuledBytes: the module heap's block lists may differ too
    // (a row one side adds and the other not); the heap's bytes are let
    // differ only as listed.
    bool heap_blocks = false;
};

namespace lan_screens_twin_rulings_detail {
inline bool always(const ScreensRulingInput&) { return true; }
// The scrolling draw's widget, unless it is in font 9 at scale 1 (a scale
// of 0.0 leaves the 1.0 the font's selection set, on either side).
// A widget not mapped whole is no widget of another style: both bodies
// meet the same edge, and are compared.
inline bool widget_measured_otherwise(const ScreensRulingInput& in, std::uint32_t widget) {
    if (in.memory == nullptr || in.memory->find(widget, 1164) == nullptr) return false;
    const float across = in.memory->f32(widget + 0x478);
    return in.memory->u32(widget + 0x450) != 9 || (across != 1.0f && across != 0.0f);
}
inline bool measured_otherwise(const ScreensRulingInput& in) { return widget_measured_otherwise(in, in.self); }
// The panel's message scroll draws through the scrolling draw on the
// panel's message widget (+0x4D4); the message box's draw through its
// panel's (+0x70) when its text is long (+0x1322).
inline bool message_measured_otherwise(const ScreensRulingInput& in) {
    return widget_measured_otherwise(in, in.self + 0x4D4);
}
inline bool box_message_measured_otherwise(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return false;
    if (in.memory->find(in.self + 0x1322, 1) == nullptr || in.memory->u8(in.self + 0x1322) == 0) return false;
    return widget_measured_otherwise(in, in.self + 0x70 + 0x4D4);
}
// A choice list whose native copy of the sprite table is not the table its
// record names (the record names another, or the object copied none), or
// holds other words than that table now does for an entry the draw reads;
// and whose draw reads an entry: its markers are on (every shown row's
// marker), its arrows are on over a table (the selected marker's width), or
// a chained row shows a sprite (entry other than -1). Over the same table
// with the same words both read the same entries, and everything is
// compared; an entry past the copy is the next ruling's.
inline bool tables_differ_for_rows_shown(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(in.self, 1144) == nullptr) return false;
    const std::uint32_t table = m.u32(in.self + 12);
    const bool same_table = table == in.copied_table;
    // Whether the draw's reading of `entry` finds other words than the copy.
    const auto differs = [&](std::uint32_t entry) {
        if (!same_table) return true;
        if (entry >= in.copied_count / 3 || m.find(table + 12 * entry, 12) == nullptr) return false;
        for (std::uint32_t k = 0; k < 3; ++k)
            if (m.u32(table + 12 * entry + 4 * k) != in.copied_words[3 * entry + k]) return true;
        return false;
    };
    const bool markers = m.u8(in.self + 24) != 0;
    if (markers && (differs(m.u32(in.self + 16)) || differs(m.u32(in.self + 20)))) return true;
    if (m.u8(in.self + 29) != 0 && table != 0 && differs(m.u32(in.self + 16))) return true;
    std::uint32_t row = m.u32(in.self + 8);
    for (std::uint32_t n = 0; row != 0 && n < 4096; ++n) {
        if (m.find(row, 1504) == nullptr) return false;
        const std::uint32_t entry = m.u32(row + 12);
        if (entry != 0xFFFFFFFFu && differs(entry)) return true;
        row = m.u32(row + 1500);
    }
    return false;
}
// A choice list whose draw may look up a sprite entry outside the 64 the
// native list copies: its markers on with a marker entry outside them, or
// a chained row showing a sprite entry outside them (-1 shows none).
inline bool entry_outside_the_copy_at(const ScreensRulingInput& in, std::uint32_t list) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(list, 1144) == nullptr) return false;
    const auto outside = [](std::uint32_t entry) { return entry >= 64; };
    if (m.u8(list + 24) != 0 && (outside(m.u32(list + 16)) || outside(m.u32(list + 20)))) return true;
    std::uint32_t row = m.u32(list + 8);
    for (std::uint32_t n = 0; row != 0 && n < 4096; ++n) {
        if (m.find(row, 1504) == nullptr) return false;
        const std::uint32_t entry = m.u32(row + 12);
        if (entry != 0xFFFFFFFFu && outside(entry)) return true;
        row = m.u32(row + 1500);
    }
    return false;
}
inline bool entry_outside_the_copy(const ScreensRulingInput& in) { return entry_outside_the_copy_at(in, in.self); }
// A list without a sprite table (+12 is 0) whose rows would take sprites
// from it: a framed list, or a row of a style. The translation reads the
// table at address 0 onwards and faults there, as the game's routine
// would; the native list draws no sprite. The lists that draw sprites are
// given their table when they are made.
// A list whose sprite table word (+12) names no mapped table: the native
// list keeps the table it was made with, the translation reads the table
// the word names and faults there, as the game's routine would. A list's
// table is set when it is made.
inline bool table_not_mapped_at(const ScreensRulingInput& in, std::uint32_t list, bool or_none) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(list, 1144) == nullptr) return false;
    const std::uint32_t table = m.u32(list + 12);
    return table == 0 ? or_none : m.find(table, 12) == nullptr;
}
inline bool table_not_mapped(const ScreensRulingInput& in) { return table_not_mapped_at(in, in.self, false); }
// The rooms' displays draw their command list (+1396) through the list's
// draw, so meet the same table word there; and their lists, made with a
// table, meet a word of 0 as one naming no table mapped (under the list's
// draw alone the ruling of tables that differ names that).
inline bool room_table_not_mapped(const ScreensRulingInput& in) {
    return table_not_mapped_at(in, in.self + 1396, true);
}
// So does the host list's display, over its list at +7552, made with the
// list's table too.
inline bool hosts_table_not_mapped(const ScreensRulingInput& in) {
    return table_not_mapped_at(in, in.self + 7552, true);
}
// A list with scroll arrows and a sprite table whose selected-row marker
// entry lies outside the 64 the native list copies: the arrows' place
// takes that marker's width, which the native list measures as 0 and the
// translation reads from the table at that entry, wherever it lands. The
// host list, the one list with arrows, names entries of its table.
inline bool arrows_over_an_entry_outside_the_copy(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(in.self, 1144) == nullptr) return false;
    return m.u8(in.self + 29) != 0 && m.u32(in.self + 12) != 0 && m.u32(in.self + 16) >= 64;
}
// The rooms' and the host list's displays draw their lists (the rooms'
// command list at +1396, the hosts at +7552).
inline bool room_entry_outside_the_copy(const ScreensRulingInput& in) {
    return entry_outside_the_copy_at(in, in.self + 1396);
}
inline bool hosts_entry_outside_the_copy(const ScreensRulingInput& in) {
    return entry_outside_the_copy_at(in, in.self + 7552);
}

// A choice list (at `list`) with a row whose text widget (+336) holds
// another class table than the text widget's own (0x5C18A0): the list's
// row add builds each row's widget with its constructor, and nothing after
// stores that word. The native draw shows the row's text through the
// module's own widget; the translation calls the display slot through the
// class table the row holds, as the game does, wherever that lands.
inline bool row_text_of_another_class_at(const ScreensRulingInput& in, std::uint32_t list) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(list + 8, 4) == nullptr) return false;
    std::uint32_t row = m.u32(list + 8);
    for (std::uint32_t n = 0; row != 0 && n < 4096; ++n) {
        if (m.find(row, 1504) == nullptr) return false;
        if (m.u32(row + 336) != 0x5C18A0) return true;
        row = m.u32(row + 1500);
    }
    return false;
}
inline bool row_text_of_another_class(const ScreensRulingInput& in) { return row_text_of_another_class_at(in, in.self); }
inline bool room_row_text_of_another_class(const ScreensRulingInput& in) {
    return row_text_of_another_class_at(in, in.self + 1396);
}
inline bool hosts_row_text_of_another_class(const ScreensRulingInput& in) {
    return row_text_of_another_class_at(in, in.self + 7552);
}

// A room whose kind word (+8) is not the one its own constructor stores: 12
// for the host room's slots, 13 (anything but 12) for the guest room's.
inline bool room_of_another_kind(const ScreensRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(in.self + 8, 4) == nullptr) return false;
    const bool host_kind = in.memory->u32(in.self + 8) == 12;
    return (in.routine < 0x4C8000) == !host_kind;
}

// A scrolling draw handed no text (its first word 0).
inline bool no_text(const ScreensRulingInput& in) { return in.count >= 1 && in.args[0] == 0; }

// A label text setter handed a text whose bytes, up to its end, lie over
// the label's fields the setter writes (the width +16, the length +24, the
// text +36 to +135). The game's routine writes those fields as it goes, so
// its count and its copy read its own writes; the native row takes the
// text as it stood. Every caller hands a text of another record (a
// player's name, a looked-up text).
inline bool text_over_its_label(const ScreensRulingInput& in) {
    if (in.memory == nullptr || in.count < 1) return false;
    const platform::PcRaceMemory& m = *in.memory;
    const std::uint64_t text = in.args[0], label = in.self;
    // The text's last byte read: its end, or the last mapped byte before
    // one (the translation stops at 65,536 characters).
    std::uint64_t last = text;
    while (last < text + 0x10000 && last <= 0xFFFFFFFFu && m.find(static_cast<std::uint32_t>(last), 1) != nullptr &&
           m.u8(static_cast<std::uint32_t>(last)) != 0)
        ++last;
    const auto over = [&](std::uint64_t from, std::uint64_t to) { return text < label + to && last >= label + from; };
    return over(16, 20) || over(24, 28) || over(36, 136);
}

// A message box whose panel (+112) holds a class table whose slot at
// `slot` names another routine than the panel's own table (0x5C1838)
// does there: only the panel's constructor stores that word.
inline bool box_panel_slot_moved(const ScreensRulingInput& in, std::uint32_t slot) {
    constexpr std::uint32_t kPanelTable = 0x5C1838;
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(in.self + 112, 4) == nullptr) return false;
    const std::uint32_t table = m.u32(in.self + 112);
    if (table == kPanelTable) return false;
    // A slot outside the map refuses both alike.
    if (std::uint64_t{table} + slot + 4 > 0x100000000ull || m.find(table + slot, 4) == nullptr) return false;
    return m.find(kPanelTable + slot, 4) == nullptr || m.u32(table + slot) != m.u32(kPanelTable + slot);
}
// The box's set-up calls the panel's reset (+4), its draw the panel's
// motion step (+8) and display (+12), its suspension the panel's (+16).
inline bool box_panel_reset_moved(const ScreensRulingInput& in) { return box_panel_slot_moved(in, 4); }
inline bool box_panel_draw_moved(const ScreensRulingInput& in) {
    return box_panel_slot_moved(in, 8) || box_panel_slot_moved(in, 12);
}
inline bool box_panel_suspend_moved(const ScreensRulingInput& in) { return box_panel_slot_moved(in, 16); }

// The records the native rows take whole (a panel, a choice list and its
// rows, a menu and its rows, a text widget, a label, a bar, the error
// screen with its panel at +0x38, the message box's suspension with its
// panel at +0x70), by the routines that take them as their object, and
// their sizes.
struct ScreensWholeRecord {
    std::uint32_t routine, size;
};
inline constexpr ScreensWholeRecord kScreensWholeRecords[] = {
    {0x48C490, 4784}, {0x48C5B0, 4784}, {0x48D0C0, 4784}, {0x48CEF0, 4784}, {0x48CC00, 4784}, {0x48D420, 4784},
    {0x48C5F0, 4784}, {0x48C520, 4784}, {0x48CED0, 4784}, {0x48CE20, 4784}, {0x48CBC0, 4784}, {0x48E310, 1144},
    {0x48DA80, 1144}, {0x48DDA0, 1144}, {0x48E490, 1144}, {0x48E4D0, 68}, {0x492B70, 0x70 + 4784}, {0x48DAD0, 1504}, {0x48DA20, 1504}, {0x4ED950, 60},   {0x4ED080, 60},
    {0x4ED3E0, 60},   {0x4ED100, 376},  {0x4ED020, 376},  {0x48E590, 1164}, {0x48E640, 1164}, {0x48F2D0, 1164},
    {0x48E6D0, 1164}, {0x48EA50, 1164}, {0x48EB60, 1164}, {0x48EF90, 1164}, {0x48F040, 1164}, {0x48F0B0, 1164},
    {0x48F3C0, 1164}, {0x4EDC80, 140},  {0x4EDAF0, 140},  {0x4EDCF0, 140},  {0x4EDD50, 140},  {0x4EDB90, 140},
    {0x51F580, 52},   {0x51F5B0, 52},   {0x4DCC00, 4840}, {0x4DCC60, 4840}, {0x4DCCC0, 4840}, {0x4DCD60, 4840},
    {0x4DD190, 4840}, {0x4DD1B0, 4840}, {0x4DD1C0, 4840},
};
// A mission group's grade (groups 4 to 6): the native row takes the
// mission's stages from the host's progress tables (its flag 1, its fifteen
// courses), the translation from the game's stage-record word of the
// mission (0: not loaded) and the course of each of its fifteen records.
// The frontend builds both from the same race data: only a stage-record
// word the tables do not mirror (records where the tables know no stages
// or other courses, none where they know them) tells them apart.
inline bool group_mission_records_read(const ScreensRulingInput& in) {
    if (in.count == 0 || in.args[0] < 4 || in.args[0] > 6) return false;
    return lan_twin_rulings_detail::stage_records_unmirrored(in.memory, in.progress, in.args[0] - 4);
}
// The routine's object not mapped whole for writing: the native row
// refuses a record that runs past the map, or lies in the image's
// read-only constants, before it reads a field; the translation reads and
// writes the fields it reaches, wherever the record ends. Every caller
// hands a record of its own object or block.
inline bool record_not_whole(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return false;
    for (const ScreensWholeRecord& r : kScreensWholeRecords)
        if (r.routine == in.routine) {
            const platform::PcRaceMemory::Region* whole = in.memory->find(in.self, r.size);
            return whole == nullptr || !whole->writable;
        }
    return false;
}
// The text style's format record (its argument, 1,080 bytes) that no one
// writable window holds whole: the native row takes the record whole before
// it prints, the translation reads the fields it reaches wherever they lie,
// across two windows or in the image's read-only constants too. Every
// caller hands a record of its own stack frame or of its choice list (+0x30).
inline bool format_record_not_whole(const ScreensRulingInput& in) {
    if (in.memory == nullptr || in.count < 1) return false;
    const platform::PcRaceMemory::Region* whole = in.memory->find(in.args[0], 1080);
    return whole == nullptr || !whole->writable;
}

// The host list with its question up (state 3 at +8696), whose display
// draws the question's menu.
inline bool hosts_asking(const ScreensRulingInput& in) {
    return in.memory != nullptr && in.memory->find(in.self + 8696, 4) != nullptr && in.memory->u32(in.self + 8696) == 3;
}

// The host list whose choice list (at +7552) holds a row: its display
// draws the rows through the list object.
inline bool hosts_list_with_rows(const ScreensRulingInput& in) {
    return in.memory != nullptr && in.memory->find(in.self + 7552 + 8, 4) != nullptr &&
           in.memory->u32(in.self + 7552 + 8) != 0;
}

// The hosts found, as the search's count word holds them, below zero.
inline bool negative_host_count(const ScreensRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x659930, 4) != nullptr &&
           static_cast<std::int32_t>(in.memory->u32(0x659930)) < 0;
}

// The texts of the rigs' table: ids from 0 up to this one less.
inline constexpr std::uint32_t kScreensTwinTexts = 1200;

// The guest room's control with its choice list focused on an item past
// the two that open screens and no 4 pending: an accept there leaves the
// room through its leave slot, whose frame animation the translation
// resets a second time.
inline bool guest_room_leaving_on_its_list(const ScreensRulingInput& in) {
    namespace scr = platform::lan::screen;
    constexpr std::uint32_t kFocus = scr::kListFocus, kItem = scr::kList, kPending = scr::kResult;
    if (in.memory == nullptr || in.memory->find(in.self, kPending + 4) == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    return m.u8(in.self + kFocus) != 0 && m.u32(in.self + kItem) > 1 && m.u32(in.self + kPending) != 4;
}

// A choice list whose window words (the first visible row +1136, the
// visible rows +1140), which its draw writes, lie over the game's line
// table (16 lines of 128 bytes at 0x8303E8). The native rows that split
// into the table or draw from it work on a host copy of it, loaded when
// the outermost of them starts and stored back when it ends, so the native
// draw's window words there are put back as the table held them; the
// translation's stay. Every list a caller draws is a screen's own, on the
// module's heap: none lies among the module's globals.
inline bool window_over_the_line_table(const ScreensRulingInput& in) {
    constexpr std::uint64_t kTable = 0x8303E8;
    constexpr std::uint64_t kTableEnd = kTable + platform::kTextLineCount * platform::kTextLineBytes;
    constexpr std::uint64_t kWindow = 1136, kWindowEnd = 1144;
    return std::uint64_t{in.self} + kWindow < kTableEnd && std::uint64_t{in.self} + kWindowEnd > kTable;
}

// A choice list placed or spaced off the finite floats: its position, its
// spacing, or the position after any of its chained rows.
inline bool placed_off_the_floats(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return true;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(in.self, 1144) == nullptr) return false;
    float x = m.f32(in.self + 36), y = m.f32(in.self + 40);
    const float spacing = m.f32(in.self + 32);
    const bool vertical = m.u8(in.self + 25) != 0;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(spacing)) return true;
    std::uint32_t row = m.u32(in.self + 8);
    for (std::uint32_t n = 0; row != 0 && n < 4096; ++n) {
        (vertical ? y : x) += spacing;
        if (!std::isfinite(x) || !std::isfinite(y)) return true;
        if (m.find(row, 1504) == nullptr) return false;
        row = m.u32(row + 1500);
    }
    return false;
}
// A panel whose message box starts off the finite floats: its left (+0x1280)
// with the message's inset (the image's f32 at 0x628074), or its top
// (+0x1284) with the 38.0 below it, summed in single precision as the
// native row sums them.
inline bool message_placed_off_the_floats(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return false;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(in.self, 4784) == nullptr || m.find(0x628074, 4) == nullptr) return false;
    const float left = m.f32(in.self + 0x1280) + m.f32(0x628074), top = m.f32(in.self + 0x1284) + 38.0f;
    return !std::isfinite(left) || !std::isfinite(top);
}

// The byte lists: each hands `out` the ranges a ruling lets differ.
using RuledOut = void (*)(void*, std::uint32_t, std::uint32_t);
// A choice list's chained rows, each handed to `each` (at most the 4,096
// the draw walks, and only while each row is mapped whole).
template <class F>
void each_row(const platform::PcRaceMemory& m, std::uint32_t list, F&& each) {
    if (m.find(list + 8, 4) == nullptr) return;
    std::uint32_t row = m.u32(list + 8);
    for (std::uint32_t n = 0; row != 0 && n < 4096; ++n) {
        if (m.find(row, 1504) == nullptr) return;
        each(row);
        row = m.u32(row + 1500);
    }
}
// The sprite and frame resources (+16 and +176, 160 bytes each) of the
// list's rows, which its draw configures: from another table's words, or
// at positions off the floats.
inline void row_sprites_at(const ScreensRulingInput& in, std::uint32_t list, RuledOut out, void* user) {
    if (in.memory == nullptr) return;
    each_row(*in.memory, list, [&](std::uint32_t row) { out(user, row + 16, 320); });
}
inline void row_sprites(const ScreensRulingInput& in, RuledOut out, void* user) { row_sprites_at(in, in.self, out, user); }
// The text widgets (+336, 1,164 bytes) of the list's rows: the object the
// display the row's class table names takes.
inline void row_texts_at(const ScreensRulingInput& in, std::uint32_t list, RuledOut out, void* user) {
    if (in.memory == nullptr) return;
    each_row(*in.memory, list, [&](std::uint32_t row) { out(user, row + 336, 1164); });
}
inline void row_texts(const ScreensRulingInput& in, RuledOut out, void* user) { row_texts_at(in, in.self, out, user); }
inline void room_row_texts(const ScreensRulingInput& in, RuledOut out, void* user) {
    row_texts_at(in, in.self + 1396, out, user);
}
inline void hosts_row_texts(const ScreensRulingInput& in, RuledOut out, void* user) {
    row_texts_at(in, in.self + 7552, out, user);
}
// The list's window words (+1136, +1140).
inline void window_words(const ScreensRulingInput& in, RuledOut out, void* user) { out(user, in.self + 1136, 8); }
// The label's fields its text setter writes: the width (+16), the length
// (+24) and the text (+36 to +135).
inline void label_text_fields(const ScreensRulingInput& in, RuledOut out, void* user) {
    out(user, in.self + 16, 4);
    out(user, in.self + 24, 4);
    out(user, in.self + 36, 100);
}
// The message box and its panel (+112), the object the routine its panel's
// slot names takes.
inline void box_and_panel(const ScreensRulingInput& in, RuledOut out, void* user) { out(user, in.self, 0x70 + 4784); }
// The rows a list's refill gives back and the rows one side adds and the
// other not: the list's chained rows (the refill frees them first), then
// the blocks the heap's first fit gives `rows` choice rows (1,504 bytes
// each) in turn from the free blocks with those rows given back, and the
// text ring their looked-up texts go to.
inline void rows_added(const ScreensRulingInput& in, std::uint32_t list, std::uint32_t rows, RuledOut out,
                       void* user) {
    out(user, platform::lan::kTextRing, platform::lan::kTextRingSize);
    if (in.heap == nullptr || in.memory == nullptr) return;
    constexpr std::uint32_t kRow = 1504;
    std::map<std::uint32_t, std::uint32_t> free = in.heap->free_blocks();
    // A block given back, merged with the free blocks on either side.
    const auto give_back = [&free](std::uint32_t at, std::uint32_t n) {
        std::uint64_t start = at, end = std::uint64_t{at} + n;
        auto next = free.lower_bound(at);
        if (next != free.end() && next->first == end) {
            end += next->second;
            next = free.erase(next);
        }
        if (next != free.begin()) {
            const auto before = std::prev(next);
            if (std::uint64_t{before->first} + before->second == start) {
                start = before->first;
                free.erase(before);
            }
        }
        free.emplace(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start));
    };
    each_row(*in.memory, list, [&](std::uint32_t row) {
        if (const std::uint32_t n = in.heap->size_of(row); n != 0) {
            out(user, row, n);
            give_back(row, n);
        }
    });
    for (std::uint32_t k = 0; k < rows; ++k)
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->second < kRow) continue;
            const std::uint32_t at = it->first, rest = it->second - kRow;
            out(user, at, kRow);
            free.erase(it);
            if (rest != 0) free.emplace(at + kRow, rest);
            break;
        }
}
// The host list's choice list words (+7552: the selected row, the count and
// the first row), its rows and the one row the native list adds.
inline void hosts_list_rows(const ScreensRulingInput& in, RuledOut out, void* user) {
    out(user, in.self + 7552, 12);
    rows_added(in, in.self + 7552, 1, out, user);
}
// A room's record (the host room's layout, the larger, from the object on),
// its command list's rows and the rows the host room's fill adds (four
// against the guest room's two), and the selected row as the game sees it
// (0x659940), which follows the cursor each layout reads.
inline void room_record(const ScreensRulingInput& in, RuledOut out, void* user) {
    out(user, in.self, 12744);
    rows_added(in, in.self + 1396, 4, out, user);
    out(user, 0x659940, 4);
}
// The three bytes after the flag byte (+1052) of the host list's text
// format, as the list holds it (+7552, its format record at +48).
inline void hosts_format_flag_word(const ScreensRulingInput& in, RuledOut out, void* user) {
    out(user, in.self + 7552 + 48 + 1053, 3);
}
}  // namespace lan_screens_twin_rulings_detail

inline constexpr const char* kPanelBase =
    "the native row builds the panel's frontend base in the module, the translation calls its constructor";
inline constexpr const char* kScreenParts =
    "the native rows build a screen's parts in the module, the translation calls the parts' constructors";
inline constexpr const char* kItemsFreed =
    "the native rows release and free the menu's items in their own steps, the translation through the menu's destructor";
inline constexpr const char* kScreenTakenDown =
    "the native rows take a screen's lists, rows, labels and image records down in the module, the translation "
    "through their destructors and the game's array destructor";
inline constexpr const char* kLeaveReset =
    "the translation resets the frame animation a second time before configuring it, the native row once: the "
    "resource is reset already";
inline constexpr const char* kFormatLeftovers =
    "the host list's text format is built in the fill's frame and copied whole: the three bytes after its flag byte "
    "are what the frame held, which no reader takes";
inline constexpr const char* kListSprites =
    "the native list resets and places its rows' sprites through the frontend's list object, which the call watch "
    "does not see; the translation calls the sprite routines";
inline constexpr const char* kTableNotMapped =
    "the native list keeps the table it was made with, the translation reads the one the word names, as the game does";
inline constexpr const char* kEntryOutside =
    "the native list refuses a sprite entry outside the 64 it copied, the translation reads the table at any entry";
inline constexpr const char* kRoomKind =
    "the native rooms take their layout from the kind word their constructors store, the translations from the "
    "routine they are";
inline constexpr const char* kNoText =
    "the native scrolling draw takes no text as an empty one, the translation reads guest address 0 as the game";
inline constexpr const char* kNegativeHosts =
    "the native host list adds one row for a negative host count, as max(1, count), the translation none, as the "
    "game's fill skips its loop";
inline constexpr const char* kRowTextClass =
    "a choice row whose text widget holds another class table: the native list draws the row's text itself, the "
    "translation calls the display through the table the row holds, as the game does";
inline constexpr const char* kTextOverItsLabel =
    "a label text over the label's own fields: the translation counts and copies it after its own writes to the "
    "label, as the game does, the native row as the text stood";
inline constexpr const char* kPanelSlotMoved =
    "a message box's panel of another class: the routine its slot names takes words its caller never pushed, "
    "which each side's stack holds otherwise";
inline constexpr const char* kRecordNotWhole =
    "a record not mapped whole: the native row refuses it, the translation reads and writes the fields it reaches";
inline constexpr const char* kFormatNotWhole =
    "a format record not mapped whole in one window: the native row refuses it, the translation reads the fields "
    "it reaches";
inline constexpr const char* kClipped = "the native draw's glyphs are not cut to the text layer's clip span";

inline constexpr ScreensTwinRuling kScreensTwinRulings[] = {
    // The scrolling draw measures its words with the text layer's width
    // routine, which the module's call service answers as the labels
    // measure, in font 9 at scale 1; the native row measures them in the
    // widget's own font and scale. For a widget of another font or scale
    // the two break the text at other places (the lines, the glyphs and
    // the count below the box differ); the screens draw their scrolling
    // messages in font 9 at scale 1.
    // The native text draws lay every glyph out where the pen puts it; the
    // game's text routine, which the translations call, cuts the glyphs to
    // the text layer's clip span (0 to 640 after a reset). What reaches the
    // screen is the same, and every native text draw of the frontend is of
    // the first kind: the glyphs are compared as the span shows them, both
    // lists, since a translation hands some draws to the module's rows (the
    // message box's answer menu), which lay their glyphs out uncut.
    {0x48E6D0, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48F040, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48F0B0, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48E6D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::measured_otherwise,
     "the width calls are answered in font 9 at scale 1, the native row measures in the widget's style"},
    // The panel's message scroll and the message box's draw reach the
    // scrolling draw: the same two rulings over the message widget.
    {0x48CE20, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x492FB0, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48CE20, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::message_measured_otherwise,
     "the width calls are answered in font 9 at scale 1, the native row measures in the widget's style"},
    {0x492FB0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::box_message_measured_otherwise,
     "the width calls are answered in font 9 at scale 1, the native row measures in the widget's style"},
    // The box's draw stores whether that count is non-zero as its
    // more-below byte (0x65E014), which so follows each side's measure as
    // well; the draw's other writes do not depend on it.
    {0x492FB0, kScreensRuledBytes, lan_screens_twin_rulings_detail::box_message_measured_otherwise,
     "the more-below byte is set from the count below the box, which each side measures in its own style", false, false, 0x65E014, 1},
    // The native list keeps its own copy of the sprite table, taken when
    // the list is set up (none for a list set up without a table, or for
    // a record the native rows meet first at its draw), and draws its
    // markers and sprite rows from that copy; the translation reads the
    // table the record names as it draws. Where the two tables differ for
    // the entries the draw reads, the rows' sprite and marker records, the
    // arrows' place and a refusal of an entry outside one table differ;
    // the text rows' glyphs and the line table are still compared whenever
    // both bodies draw.
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledImages | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::tables_differ_for_rows_shown,
     "the native list draws from the sprite table it copied at its set-up, the translation from the one its record names", false, false, 0, 0, lan_screens_twin_rulings_detail::row_sprites},
    // The native list copies the table's first 64 entries (as far as they
    // are mapped) and refuses a row or marker entry outside them; the
    // translation reads the table at any entry, as the game does, wherever
    // that lands in guest memory. The screens' rows and markers name
    // entries of their tables. Held only where the native row refused.
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::entry_outside_the_copy, kEntryOutside, true},
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::arrows_over_an_entry_outside_the_copy,
     "the native list places its arrows with no marker width for an entry outside its copy, the translation reads "
     "the table at that entry"},
    {0x4C7FB0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_entry_outside_the_copy, kEntryOutside, true},
    {0x4C8D00, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_entry_outside_the_copy, kEntryOutside, true},
    {0x4C6390, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::hosts_entry_outside_the_copy, kEntryOutside, true},
    // A table word naming no mapped table, under the list's draw and the
    // rooms' and the host list's displays that draw their lists. Held only
    // where the translation refused.
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::table_not_mapped,
     kTableNotMapped,
     false, true},
    {0x4C7FB0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_table_not_mapped,
     kTableNotMapped,
     false, true},
    {0x4C8D00, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_table_not_mapped,
     kTableNotMapped,
     false, true},
    {0x4C6390, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::hosts_table_not_mapped,
     kTableNotMapped,
     false, true},
    // A row's text widget of another class, under the list's draw and the
    // screens' displays that draw their lists.
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::row_text_of_another_class, kRowTextClass, false, false, 0, 0, lan_screens_twin_rulings_detail::row_texts},
    {0x4C7FB0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_row_text_of_another_class, kRowTextClass, false, false, 0, 0, lan_screens_twin_rulings_detail::room_row_texts},
    {0x4C8D00, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::room_row_text_of_another_class, kRowTextClass, false, false, 0, 0, lan_screens_twin_rulings_detail::room_row_texts},
    {0x4C6390, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::hosts_row_text_of_another_class, kRowTextClass, false, false, 0, 0, lan_screens_twin_rulings_detail::hosts_row_texts},
    // The native draw places its rows in the host's integers and refuses a
    // list whose position or spacing is not finite (or stops being so as
    // the rows advance); the translation hands the floats on to the
    // frontend as the game does. The screens place and space their lists
    // with constants of the image.
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::placed_off_the_floats,
     "the native list refuses a position or spacing that is not finite, the translation draws with it", false, false, 0, 0, lan_screens_twin_rulings_detail::row_sprites},
    // The list's window words over the game's line table: the native row's
    // store of its copy of the table puts them back as the table held them.
    {0x48DDA0, kScreensRuledBytes, lan_screens_twin_rulings_detail::window_over_the_line_table,
     "the native rows store their copy of the line table back when the draw ends, over the list's window words "
     "there", false, false, 0, 0, lan_screens_twin_rulings_detail::window_words},
    // The message box's panel: the native row builds the panel's frontend
    // base in the module, where the translation calls the base's
    // constructor, which the box's own base calls too. The calls to it
    // differ in number; the bytes both leave are compared.
    {0x4926F0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kPanelBase},
    {0x441C90, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kPanelBase},
    // So do the LAN screens' constructors and factories with their panels,
    // texts, lists and UI resources: the native rows build those parts in
    // the module, the translations call the parts' constructors.
    {0x441690, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4416F0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x441750, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x441D50, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x441DB0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4C6300, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4C6FD0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4C8030, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4DC080, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    {0x4DCC00, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenParts},
    // The answer menu's items: the native rows take each item down and give
    // it back in their own steps (the menu's object frees them in the
    // module, the box's body calls the reset and the free), the translation
    // through the menu's destructor and the item's. The calls out differ in
    // number and order; the bytes and heap blocks both leave are compared.
    {0x492B70, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kItemsFreed},
    {0x492750, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kItemsFreed},
    // The host list's and the rooms' destructors: the calls out differ in
    // number; the bytes, heap blocks and draws both leave are compared.
    {0x4C69C0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    {0x4C6C90, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    {0x4C7E30, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    {0x4C7F90, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    {0x4C8B90, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    {0x4C8CE0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kScreenTakenDown},
    // The guest room's leave through its list.
    {0x4C8360, kScreensRuledCalls, lan_screens_twin_rulings_detail::guest_room_leaving_on_its_list, kLeaveReset},
    // The rooms' shared native rows tell the host room from the guest room
    // by the kind word (+8), which only the constructors write; the game's
    // routines, and the translations, are one routine a room. A room whose
    // kind word is the other room's is no state a frontend reaches.
    {0x4C70F0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C73A0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C73E0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7410, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C76A0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7770, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7AB0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7E30, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7F30, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7F90, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C7FB0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8140, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8360, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C85F0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8630, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8660, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8710, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C87F0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8B90, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8C80, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8CE0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    {0x4C8D00, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledRefusal | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::room_of_another_kind, kRoomKind, false, false, 0, 0, lan_screens_twin_rulings_detail::room_record, true},
    // A scrolling draw of no text: the game's routine reads the text's
    // first byte at address 0 (a guest fault the translation keeps, as the
    // game's own behaviour on guest memory); the native row draws nothing.
    // Every caller hands a text. Held only where the translation refused.
    {0x48E6D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::no_text, kNoText, false, true},
    {0x48CE20, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::no_text, kNoText, false, true},
    // So does the label's text setter, which copies the text.
    {0x4EDD50, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::no_text, kNoText, false, true},
    // A mission group's grade takes the mission's stages from two places:
    // the host's progress tables, the game's stage-record words.
    {0x4E82A0, kScreensRuledAnswer | kScreensRuledRefusal, lan_screens_twin_rulings_detail::group_mission_records_read,
     "the native row grades a mission group from the host's progress tables, the translation from the stage records "
     "the game's table names"},
    // A widget routine over an object whose record is not mapped whole.
    // Held only where the native row refused.
    {0x48C490, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E490, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x492B70, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E4D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48C5B0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48D0C0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48CEF0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48CC00, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48D420, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48C5F0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48C520, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48CED0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48CE20, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48CBC0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E310, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48DA80, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48DDA0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48DAD0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48DA20, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4ED950, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4ED080, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4ED3E0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4ED100, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4ED020, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E590, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E640, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48F2D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48E6D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48EA50, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48EB60, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48EF90, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48F040, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48F0B0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x48F3C0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4EDC80, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4EDAF0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4EDCF0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4EDD50, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4EDB90, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x51F580, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x51F5B0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DCC00, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DCC60, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DCCC0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DCD60, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DD190, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DD1B0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    {0x4DD1C0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::record_not_whole, kRecordNotWhole, true},
    // The text style over a format record no one window holds.
    {0x48F2D0, kScreensRuledRefusal, lan_screens_twin_rulings_detail::format_record_not_whole, kFormatNotWhole, true},
    // The label's text setter over a text that lies on the label itself.
    {0x4EDD50, kScreensRuledBytes, lan_screens_twin_rulings_detail::text_over_its_label, kTextOverItsLabel, false, false, 0, 0, lan_screens_twin_rulings_detail::label_text_fields},
    // The message box's routines that call the panel's slots through the
    // class table the panel holds, over a table whose slot names another
    // routine: every outcome may differ.
    {0x4927B0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::box_panel_reset_moved, kPanelSlotMoved, false, false, 0, 0, lan_screens_twin_rulings_detail::box_and_panel},
    {0x492FB0, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::box_panel_draw_moved, kPanelSlotMoved, false, false, 0, 0, lan_screens_twin_rulings_detail::box_and_panel},
    {0x492B50, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::box_panel_suspend_moved, kPanelSlotMoved, false, false, 0, 0, lan_screens_twin_rulings_detail::box_and_panel},
    // The host list's fill for a count the search never stores (it counts
    // 0 to 25 hosts), and the slots that fill it: the open, the input and
    // the update's refill. The twin table rules the same rows.
    {0x4C6860, kScreensRuledAnswer | kScreensRuledBytes | kScreensRuledCalls | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::negative_host_count, kNegativeHosts, false, false, 0, 0, lan_screens_twin_rulings_detail::hosts_list_rows, true},
    {0x4C6A90, kScreensRuledBytes | kScreensRuledCalls | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::negative_host_count, kNegativeHosts, false, false, 0, 0, lan_screens_twin_rulings_detail::hosts_list_rows, true},
    {0x4C6B40, kScreensRuledBytes | kScreensRuledCalls | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::negative_host_count, kNegativeHosts, false, false, 0, 0, lan_screens_twin_rulings_detail::hosts_list_rows, true},
    {0x4C6CB0, kScreensRuledBytes | kScreensRuledCalls | kScreensRuledDraws,
     lan_screens_twin_rulings_detail::negative_host_count, kNegativeHosts, false, false, 0, 0, lan_screens_twin_rulings_detail::hosts_list_rows, true},
    // The host list's display draws its question's menu (the menu's own
    // sprite resets and places, unseen natively) between its own calls.
    {0x4C6390, kScreensRuledCalls, lan_screens_twin_rulings_detail::hosts_asking, kListSprites},
    // So does its list's display over a list with rows.
    {0x4C6390, kScreensRuledCalls, lan_screens_twin_rulings_detail::hosts_list_with_rows, kListSprites},
    // The rooms' display draws the command list between its own calls.
    {0x4C7FB0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kListSprites},
    {0x4C8D00, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kListSprites},
    // The rooms' open fills that list (its rows' sprites reset and
    // configured through the list object) between its own calls.
    {0x4C76A0, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kListSprites},
    {0x4C8710, kScreensRuledCalls, lan_screens_twin_rulings_detail::always, kListSprites},
    // The panel's message scroll over a panel placed off the finite floats:
    // the native row refuses it, the translation truncates the sum to the
    // integer indefinite and draws there, as the game does. Only the
    // panel's open, move and motion (native rows alone) place a panel: they
    // refuse a place, time or step that is not finite, and the screens hand
    // them the image's layout words, so no panel a screen opens stands
    // there. Held only where the native row refused.
    {0x48CE20, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::message_placed_off_the_floats,
     "the native message scroll refuses a panel placed off the finite floats, the translation draws at the "
     "integer indefinite",
     true},
    // The host list's fill builds its rows' text format in its frame, where
    // the format's constructor stores the flag (+1052) as a byte, and the
    // list's set-up copies the whole record: the three bytes after the flag
    // are what the frame held, the last call's leftovers in the game, which
    // the native frame and the translation's stack hold apart. Nothing
    // reads them (the flag is read as a byte). The screen's open and its
    // input (on a refill) reach the fill.
    {0x4C6860, kScreensRuledBytes, lan_screens_twin_rulings_detail::always, kFormatLeftovers, false, false, 0, 0,
     lan_screens_twin_rulings_detail::hosts_format_flag_word},
    {0x4C6A90, kScreensRuledBytes, lan_screens_twin_rulings_detail::always, kFormatLeftovers, false, false, 0, 0,
     lan_screens_twin_rulings_detail::hosts_format_flag_word},
    {0x4C6B40, kScreensRuledBytes, lan_screens_twin_rulings_detail::always, kFormatLeftovers, false, false, 0, 0,
     lan_screens_twin_rulings_detail::hosts_format_flag_word},
};

// What the rulings let differ for this call (0: nothing); the rulings that
// hold only where the native row refused, in `if_native_refused`, and only
// where the translation refused, in `if_translation_refused`.
inline unsigned lan_screens_twin_ruled(const ScreensRulingInput& input, unsigned* if_native_refused = nullptr,
                                       unsigned* if_translation_refused = nullptr) {
    unsigned what = 0;
    for (const ScreensTwinRuling& r : kScreensTwinRulings) {
        if (r.routine != input.routine || !r.applies(input)) continue;
        if (r.native_refuses) {
            if (if_native_refused != nullptr) *if_native_refused |= r.what;
        } else if (r.translation_refuses) {
            if (if_translation_refused != nullptr) *if_translation_refused |= r.what;
        } else {
            what |= r.what;
        }
    }
    return what;
}

// The byte ranges the rulings let differ for this call, cut to the bytes a
// twin can write (a ruling names its bytes through the words the call finds,
// which may lead into read-only or unmapped memory, where neither twin
// writes). What the rulings let differ holds the bytes bit for them, but
// only the bytes listed here are let differ. True where a ruling lets the
// heap's block lists differ too.
template <class Out>
bool lan_screens_twin_ruled_bytes(const ScreensRulingInput& input, Out&& out) {
    bool heap_blocks = false;
    TwinWritableCut<Out> cut{input.memory, out};
    for (const ScreensTwinRuling& r : kScreensTwinRulings) {
        if (r.routine != input.routine || (r.what & kScreensRuledBytes) == 0 || r.native_refuses ||
            r.translation_refuses || !r.applies(input))
            continue;
        heap_blocks = heap_blocks || r.heap_blocks;
        if (r.bytes_length != 0) cut(r.bytes_at, r.bytes_length);
        if (r.bytes_of != nullptr)
            r.bytes_of(input, &TwinWritableCut<Out>::emit, static_cast<void*>(&cut));
    }
    return heap_blocks;
}

// The reason of the first ruling of a routine, or null.
inline const char* lan_screens_twin_ruling_reason(std::uint32_t routine) {
    for (const ScreensTwinRuling& r : kScreensTwinRulings)
        if (r.routine == routine) return r.reason;
    return nullptr;
}

}  // namespace velora::test_support
