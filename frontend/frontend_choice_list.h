// The game's choice list: a 1,144-byte record (selected row, row count,
// the chain of 1,504-byte rows, the look of its rows and its scrolling
// window) that the menus show as a column or row of pictures or texts with
// a marker on each row. The record is kept byte for byte in the game's
// layout through a bounded view; its rows are guest bytes of an item store
// (frontend_item_store.h), chained through their guest addresses.
//
// The chain is walked from the first row and never past the row count (nor
// past 4,096 rows, the most a list takes), so a chain that loops or runs
// longer than the count cannot hold the host; the draw alone follows the
// chain to its end, as the game's does, within the 4,096 rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_item_store.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

namespace choice_list {
inline constexpr std::uint32_t kSize = 1144;
inline constexpr std::uint32_t kSelected = 0;        // i32, -1 none
inline constexpr std::uint32_t kCount = 4;           // i32
inline constexpr std::uint32_t kFirst = 8;           // u32 guest address of row 0, 0 none
inline constexpr std::uint32_t kTable = 12;          // u32 guest address of the sprite table
inline constexpr std::uint32_t kSelectedMarker = 16; // i32 sprite entry of the selected row's marker
inline constexpr std::uint32_t kRowMarker = 20;      // i32 sprite entry of the other rows' markers
inline constexpr std::uint32_t kMarkers = 24;        // u8: both marker entries given
inline constexpr std::uint32_t kVertical = 25;       // u8: rows advance along y, else x
inline constexpr std::uint32_t kHidden = 26;         // u8: nothing drawn
inline constexpr std::uint32_t kPlainSelected = 27;  // u8: the selected row wears the other rows' marker
inline constexpr std::uint32_t kTexts = 28;          // u8: rows without a sprite show their text
inline constexpr std::uint32_t kArrows = 29;         // u8: scroll arrows
inline constexpr std::uint32_t kSpacing = 32;        // f32
inline constexpr std::uint32_t kX = 36, kY = 40;     // f32, from the screen's centre
inline constexpr std::uint32_t kGroup = 44;          // i32 sprite group (the markers'; rows use +1)
inline constexpr std::uint32_t kFormat = 48;         // text format record of the rows' texts
inline constexpr std::uint32_t kFormatX = 1116, kFormatY = 1120;  // f32, its position
inline constexpr std::uint32_t kIndent = 1128;       // i32 taken off the x of rows with markers
inline constexpr std::uint32_t kScrolling = 1132;    // u8
inline constexpr std::uint32_t kFirstVisible = 1136; // i32
inline constexpr std::uint32_t kVisible = 1140;      // i32
inline constexpr std::int32_t kMostRows = 4096;
}  // namespace choice_list

namespace choice_item {
inline constexpr std::uint32_t kSize = 1504;
inline constexpr std::uint32_t kId = 0;          // i32: the row count when added
inline constexpr std::uint32_t kShown = 4;       // i32
inline constexpr std::uint32_t kSelectable = 8;  // i32
inline constexpr std::uint32_t kEntry = 12;      // i32 sprite entry, -1 a text row
inline constexpr std::uint32_t kSprite = 16;     // UI resource of the row's sprite
inline constexpr std::uint32_t kMarker = 176;    // UI resource of its marker
inline constexpr std::uint32_t kText = 336;      // text widget
inline constexpr std::uint32_t kNext = 1500;     // u32 guest address of the next row, 0 ends
}  // namespace choice_item

// An entry of a list's sprite table: a scene and two frame words.
struct FrontendSpriteEntry {
    std::uint32_t scene = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// Entry `index` of a list's sprite table into `out`; false, `out` as it
// was, when the table holds no such entry.
inline bool frontend_sprite_entry(std::span<const FrontendSpriteEntry> table, std::int32_t index,
                                  FrontendSpriteEntry& out) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return false;
    out = table[static_cast<std::size_t>(index)];
    return true;
}

// The lists' scroll arrows: image 0x3004B of the image bank (x86
// 0x42D280) at (x, y), frame 0 (up) or 2 (down), on `depth`, in white whose
// alpha runs from 255 down to 127 and back every 64 ticks of the game's
// frame clock `clock`.
std::uint32_t frontend_arrow_colour(float clock);
FrontendListImage frontend_arrow_image(std::int32_t x, std::int32_t y, std::uint32_t frame, float depth,
                                       std::uint32_t colour);

// Where a list record keeps the fields that place its window of rows.
struct FrontendListWindowFields {
    std::uint32_t count, selected, first_visible, visible, scrolling;
};

// The window of rows both lists draw this frame, stored back in the record:
// scrolling, the first visible row moves one row a frame towards the
// selected one (and up to 0 from below); not scrolling, `unscrolled` rows
// from the top.
void frontend_list_window(driving::Bytes list, const FrontendListWindowFields& at, std::int32_t unscrolled,
                          std::int64_t& first, std::int64_t& visible);

// The row a step down (or up) from `selected` lands on, wrapping, over
// rows whose word at `selectable_at` is zero; tries at most min(`count`,
// `most`) rows. False when none is selectable.
bool frontend_list_step_row(FrontendItemStore& store, const std::vector<std::uint32_t>& rows,
                            std::uint32_t selectable_at, std::int64_t count, std::int64_t most,
                            std::int64_t selected, bool down, std::int64_t& chosen);

// The running position past a row drawn: `spacing` on along y (vertical)
// or x. False when the position is no longer finite.
bool frontend_list_advance(bool vertical, float spacing, float& x, float& y);

// x86 0x48E310: the empty list: selected row -1, no rows, no sprite table,
// marker entries -1, vertical, spacing 16.0, position (0, 0), group 12, the
// text format's defaults at +48, 96 visible rows; every other byte 0.
// False, nothing written, for a null view or one under 1,144 bytes.
bool title_transform_construct_48e310(std::uint8_t* list, std::size_t length);

// x86 0x48DAD0: a row's sprite and marker resources (+16, +176, as
// 0x465160) and its text widget (+336, as 0x48E590, which sets
// `previous_action` to 12). False, nothing written, for a view under
// 1,504 bytes.
bool frontend_choice_item_construct_48dad0(driving::Bytes item, std::uint32_t& previous_action);

// x86 0x48DA20: the row's text widget taken down (its class words
// 0x5C18A0, 0x5C1888, 0x5C18C8 in turn), then its marker and sprite reset.
// False when a reset was refused; a short view raises its range error.
bool frontend_choice_item_destroy_48da20(FrontendUiResources& ui, driving::Bytes item);

class FrontendChoiceList {
public:
    // Works on the list record `list` (1,144 bytes or more), with `ui` for
    // the rows' sprites and `fonts` for their texts; rows in `allocator`'s
    // memory when it is complete, else in a heap of the list's own. The
    // list shares `ui`: its end resets the rows' sprites through it, so it
    // must not go before the list, whatever order its holder drops them in.
    FrontendChoiceList(driving::Bytes list, std::shared_ptr<FrontendUiResources> ui, const FrontendFontPack* fonts,
                       FrontendItemAllocator allocator = {});
    // Releases every row still chained (as x86 0x48E490 does).
    ~FrontendChoiceList();

    FrontendChoiceList(const FrontendChoiceList&) = delete;
    FrontendChoiceList& operator=(const FrontendChoiceList&) = delete;

    // x86 0x48D970: keeps a copy of `sprites` (the native entries of the
    // guest table at `table`) and sets the list up empty over it: the two
    // marker entries (markers on when neither is -1), vertical, scrolling,
    // the visible rows, spacing 16.0, position (0, 0), group 12, and with a
    // format (a view of 1,080 bytes or more) its copy at +48 and the texts
    // byte `texts`. False, nothing changed, for a negative visible-row
    // count, a list that still chains rows, or a format under 1,080 bytes.
    bool initialize_48d970(std::uint32_t table, std::span<const FrontendSpriteEntry> sprites, bool vertical,
                           std::int32_t selected_marker, std::int32_t row_marker, bool scrolling,
                           std::int32_t visible, driving::Bytes format, std::uint8_t texts);

    // x86 0x48E390: appends a shown, selectable row showing sprite entry
    // `entry` (its text widget built, which sets `previous_action` to 12);
    // the first row becomes the selected one. `index` is the new row's.
    // False, nothing added, for an entry outside the sprite table, a list of
    // 4,096 rows or no room for the row.
    bool add_sprite_48e390(std::int32_t entry, std::uint32_t& previous_action, std::uint32_t& index);

    // x86 0x48DB30: the same for a text row (entry -1): its text styled by
    // the list's format (font at row +1440, scales at +1480) and holding
    // `label`, a label of 1,024 bytes or more cut to its first 1,023.
    bool add_text_48db30(std::string_view label, std::uint32_t& previous_action, std::uint32_t& index);

    // x86 0x48E440: resets both sprites of every row, takes its text widget
    // down, frees it and empties the chain; the row count and the selected
    // row keep their values (the list is set up again before new rows).
    bool clear_48e440();

    // Steps the selected row down (or up), wrapping, over rows that cannot
    // be chosen; `moved` tells whether it changed. False for an empty list,
    // no selected row or no row that can be chosen.
    bool move(bool down, bool& moved);

    // x86 0x48DC60 and 0x48DC10: the next (previous) row that can be chosen,
    // wrapping, from the selected one; with `sound` non-zero menu sound 1
    // follows. An empty list, or one without a row that can be chosen, keeps
    // its selection and plays nothing. False when the sound was refused.
    bool next_48dc60(std::uint32_t sound);
    bool prev_48dc10(std::uint32_t sound);

    // x86 0x48DDA0: moves the scrolling window one row towards the selected
    // row (without scrolling the window is rows 0 to 95), resets both sprites
    // of every row, and for each shown row inside the window: with markers,
    // its text (entry -1 with texts on) at its place plus (320, 240) or its
    // sprite in group +44 + 1 at the running position less the indent, and
    // the marker (the selected row's or the others') in group +44 at the
    // running position; without, its sprite's scene with frames 2, 2 for the
    // selected row and 1, 1 for the others. The position starts at (+36, +40)
    // and advances by the spacing along y (vertical) or x after each row
    // drawn. The rows are the chain's, to its end (at most 4,096), whatever
    // the row count says; the window steps by the count. False for a step
    // or a position that is not finite, a sprite entry outside the table, a
    // text that cannot be drawn or a refused sprite request.
    bool display_48dda0(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs);

    // The same, with the scroll arrows (byte +29) appended to `images`: the
    // up arrow when the window does not start at row 0, the down arrow below
    // the last row drawn when the chain holds rows past the window, both left
    // of the list by 5 and half the width of the selected row's marker
    // (`clock` is the game's frame clock).
    bool display_48dda0(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs,
                        std::vector<FrontendListImage>& images, float clock);

    // The row at `index` (a view of its 1,504 bytes), or an empty view when
    // the chain ends before it.
    driving::Bytes item(std::int32_t index);

    driving::Bytes list() const { return list_; }
    FrontendItemStore& store() { return store_; }
    // The sprite table as the list copied it at its set-up, which its rows
    // and markers are drawn from.
    const std::vector<FrontendSpriteEntry>& sprites() const { return sprites_; }

private:
    // The guest addresses of the chained rows, in order, at most the row
    // count (and 4,096) of them.
    void walk();
    bool append(std::uint32_t row, std::uint32_t& index);
    // A row of sprite entry `sprite` (-1 for a text row), its sprite, marker
    // and text widget built, shown and selectable, not chained yet; false
    // for a list of 4,096 rows or no room. `row` holds the address once it
    // is allocated, for the caller to give back when a later step fails.
    bool new_row(std::int32_t sprite, std::uint32_t& previous_action, std::uint32_t& row);
    bool step_selection(bool down, std::uint32_t& chosen);
    // next_48dc60 and prev_48dc10 in one body.
    bool step_sounding(bool down, std::uint32_t sound);
    bool draw(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs,
              std::vector<FrontendListImage>* images, float clock);
    float marker_half_width() const;
    bool whole() const { return record_words::holds(list_, choice_list::kSize); }

    driving::Bytes list_;
    std::shared_ptr<FrontendUiResources> ui_;
    const FrontendFontPack* fonts_;
    FrontendItemStore store_;
    std::vector<FrontendSpriteEntry> sprites_;
    std::vector<std::uint32_t> rows_;  // filled by walk(), kept between frames
};

}  // namespace velora::platform
