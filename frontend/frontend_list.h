// The game's frontend list: a 60-byte record (selected item, item count,
// the chain of 376-byte items, the look and place of its rows and its
// scrolling window) that menus and dialogs show as rows of scrolling labels
// or pictures, each over an item bar. The record is kept byte for byte in
// the game's layout through a bounded view; its items are guest bytes of an
// item store (frontend_item_store.h), chained through their guest
// addresses.
//
// The chain is walked from the first item and never past the item count
// (nor past 4,096 items, the most a list takes here), so a chain that loops
// or runs longer than the count cannot hold the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_item_store.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

namespace frontend_list {
inline constexpr std::uint32_t kSize = 60;
inline constexpr std::uint32_t kSelected = 0;       // i32, -1 none
inline constexpr std::uint32_t kCount = 4;          // i32
inline constexpr std::uint32_t kFirst = 8;          // u32 guest address of item 0, 0 none
inline constexpr std::uint32_t kTable = 12;         // u32 guest address of the sprite table
inline constexpr std::uint32_t kBars = 16;          // u8: rows drawn over item bars
inline constexpr std::uint32_t kVertical = 17;      // u8
inline constexpr std::uint32_t kHidden = 18;        // u8
inline constexpr std::uint32_t kPlainSelected = 19; // u8: no highlight on the selected row
inline constexpr std::uint32_t kArrows = 21;        // u8: scroll arrows
inline constexpr std::uint32_t kWidth = 24;         // f32 row width
inline constexpr std::uint32_t kSpacing = 28;       // f32
inline constexpr std::uint32_t kX = 32, kY = 36;    // f32
inline constexpr std::uint32_t kLayer = 40;         // i32
inline constexpr std::uint32_t kShift = 44;         // i32 taken off the x of centred pictures
inline constexpr std::uint32_t kScrolling = 48;     // u8
inline constexpr std::uint32_t kFirstVisible = 52;  // i32
inline constexpr std::uint32_t kVisible = 56;       // i32: the row limit
inline constexpr std::int32_t kMostItems = 4096;
}  // namespace frontend_list

namespace list_item {
inline constexpr std::uint32_t kSize = 376;
inline constexpr std::uint32_t kIndex = 0;       // i32: the item count when added
inline constexpr std::uint32_t kIndent = 4;      // i32 pixels from the list's left edge
inline constexpr std::uint32_t kShown = 8;       // i32
inline constexpr std::uint32_t kSelectable = 12; // i32
inline constexpr std::uint32_t kEntry = 16;      // i32 sprite entry, -1 a text item
inline constexpr std::uint32_t kSprite = 20;     // UI resource
inline constexpr std::uint32_t kBar = 180;       // item bar (52 bytes)
inline constexpr std::uint32_t kLabel = 232;     // scrolling label (140 bytes)
inline constexpr std::uint32_t kNext = 372;      // u32 guest address of the next item, 0 ends
}  // namespace list_item

namespace item_bar {
inline constexpr std::uint32_t kSize = 52;
inline constexpr std::uint32_t kX = 0, kY = 4;   // f32, the mover's position
inline constexpr std::uint32_t kTargetX = 12, kTargetY = 16;
inline constexpr std::uint32_t kMoving = 36;     // u8
inline constexpr std::uint32_t kWidth = 40;      // i32
inline constexpr std::uint32_t kLayer = 44;      // i32
inline constexpr std::uint32_t kShown = 48;      // u8
inline constexpr std::uint32_t kHighlighted = 49;// u8
}  // namespace item_bar

// x86 0x4ED100: a menu row's sprite resource (+20, as 0x465160) with its
// bar neither shown nor highlighted (+228, +229). False, nothing written,
// for a view under 376 bytes.
bool frontend_list_item_construct_4ed100(driving::Bytes item);

// x86 0x4ED020: the row's bar flags cleared and its sprite resource reset.
// False when the reset was refused; a short view raises its range error.
bool frontend_list_item_destroy_4ed020(FrontendUiResources& ui, driving::Bytes item);


// x86 0x445E60 (target x, y, duration): the motion record (position +0,
// target +12, velocity +24, each three floats, moving +36) sent towards
// (x, y, 0): moving, the target's and velocity's z 0; over `duration`,
// with k = unit / duration, velocity x = k (x - position x) and velocity
// y = (y - position y) k, `unit` being the game's 1.0 (guest 0x62806C),
// each operation with the processor's NaN rule (of two NaNs the first
// operand's); with no duration it stands there at once, velocity 0. A view
// under 37 bytes raises its range error.
void frontend_motion_445e60(driving::Bytes record, float x, float y, float duration, float unit = 1.0f);

// x86 0x51F580: the bar stands at (x, y) at once (the mover with no
// duration: moving, velocity 0), with its width and layer, shown and not
// highlighted. A view under 52 bytes raises its range error.
void frontend_bar_set_51f580(driving::Bytes bar, float x, float y, std::int32_t width, std::int32_t layer);

// x86 0x51F5B0: a shown bar as three list images (routine 0x42D300): the
// left end, the stretched middle and the right end, in 0xFFFFCE0A when
// highlighted, else 0xFF8B9091, on its layer. Nothing for a hidden bar.
void frontend_bar_draw_51f5b0(driving::Bytes bar, std::vector<FrontendListImage>& images);

// x86 0x4ED950: the empty list: selected item -1, no items, bars on,
// spacing 16.0, layer 12; every other byte 0. False, nothing written, for a
// null view or one under 60 bytes.
bool title_list_construct_4ed950(std::uint8_t* list, std::size_t length);

// The setters by x86 address, with their stack words: 0x4ED880 (f32 bits)
// the spacing; 0x4ED8A0 (x, y as f32 bits) the position; 0x4ED8C0 (word)
// the layer. False, nothing stored, for another routine, fewer words than
// it takes or a view under 60 bytes.
bool frontend_list_setter(std::uint32_t routine, driving::Bytes list, const std::uint32_t* words,
                          std::size_t count);

class FrontendList {
public:
    // Works on the list record `list` (60 bytes or more) with `ui` for the
    // pictures and `fonts` (font 9) for the labels; items in `allocator`'s
    // memory when it is complete, else in a heap of the list's own. The
    // list shares `ui`, which its end resets the items' pictures through.
    FrontendList(driving::Bytes list, std::shared_ptr<FrontendUiResources> ui, const FrontendFontPack* fonts,
                 FrontendItemAllocator allocator = {});
    // Releases every item still chained (as x86 0x4EDAB0 does).
    ~FrontendList();

    FrontendList(const FrontendList&) = delete;
    FrontendList& operator=(const FrontendList&) = delete;

    // x86 0x4ECFB0: keeps a copy of `sprites` (the native entries of the
    // guest table at `table`) and sets the list up empty over it: the row
    // width, vertical, scrolling and the row limit; bars on, spacing 16.0,
    // position (0, 0), layer 12, the other bytes and words 0. Items already
    // chained are not released, as the game leaves them. False for a view
    // under 60 bytes.
    bool initialize_4ecfb0(std::uint32_t table, std::span<const FrontendSpriteEntry> sprites, float width,
                           std::uint8_t vertical, std::uint8_t scrolling, std::int32_t visible);

    // x86 0x4ED160: appends a shown, selectable text item with `indent`;
    // with a text (a view with data), its label holds it at (x, spacing x
    // count + y), as wide as the row, in 0xFF3F474A. The first item becomes
    // the selected one. False, nothing added, with no room for an item or
    // (with a text) no font 9 or 4,096 items already.
    bool add_text_4ed160(std::string_view text, std::int32_t indent, std::uint32_t& index);

    // x86 0x4ED9B0: the same for a picture item of sprite entry `entry`. An
    // entry outside the sprite table adds nothing and leaves `index` as it
    // was, as the game's routine does nothing for it.
    bool add_sprite_4ed9b0(std::int32_t entry, std::int32_t indent, std::uint32_t& index);

    // x86 0x4ED390: item `index` shown and selectable again (nothing when the
    // chain ends before it). The selection stays.
    bool show_4ed390(std::int32_t index);

    // x86 0x4ED8D0: the first shown and selectable item becomes the selected
    // one; with none the selection stays.
    bool reset_selection_4ed8d0();

    // x86 0x4ED810: the shown items among the first item-count ones; with
    // scrolling, the smaller of the row limit and that number plus 1.
    std::int32_t height_count_4ed810();

    // x86 0x4ED7C0: the selected item less the hidden items before it (the
    // selection itself when the list is empty).
    std::int32_t visible_index_4ed7c0();

    // x86 0x4ED250 and 0x4ED2A0: the previous (next) selectable item, wrapping,
    // then menu sound 1 when the list holds more than one item. A list
    // without a selectable item keeps its selection and plays nothing. False
    // when the sound was refused.
    bool prev_4ed250();
    bool next_4ed2a0();

    // x86 0x4ED3E0: moves the scrolling window one row towards the selected
    // item (without scrolling the window is rows 0 to 95), resets every
    // item's picture and, for each shown item inside the window: over bars,
    // a label placed at the running position plus its indent and 7, or a
    // picture centred in the row, then its bar (highlighted for the selected
    // item unless +19 is set) as three list images; without bars, the
    // picture's scene with frames 2, 2 for the selected item and 1, 1 for
    // the others. Scroll arrows (image 0x3004B, in white pulsing with
    // `clock`, the game's frame clock) above and below when rows lie beyond
    // the window. A picture item whose sprite entry lies outside the table
    // ends the drawing there without a refusal, as the game's routine does.
    // False for a position that is not finite, a label that cannot be drawn
    // or a refused picture.
    bool display_4ed3e0(float clock, std::vector<FrontendGlyph>& glyphs, std::vector<FrontendListImage>& images);

    // x86 0x4EDA60: resets every item's picture, unlinks it, hides its bar
    // and frees it; then no items and an item count of 0 (the selection
    // stays).
    bool clear_4eda60();

    // The game routines above by x86 address, with their stack words:
    // 0x4ED9B0 (entry, indent), 0x4ED390 (index), 0x4ED8D0, 0x4ED810,
    // 0x4ED7C0, 0x4ED250, 0x4ED2A0, 0x4EDA60 and the setters 0x4ED880,
    // 0x4ED8A0, 0x4ED8C0; `result` is the routine's eax (the new index, the
    // count, the position) or 0. False for another routine, missing words or
    // a refusal.
    bool call(std::uint32_t routine, const std::uint32_t* words, std::size_t count, std::uint32_t& result);

    // The item at `index` (a view of its 376 bytes), or an empty view when
    // the chain ends before it.
    driving::Bytes item(std::int32_t index);

    driving::Bytes list() const { return list_; }
    FrontendItemStore& store() { return store_; }

private:
    void walk();
    bool append(std::uint32_t item, std::uint32_t& index);
    bool new_item(std::int32_t entry, std::int32_t indent, std::uint32_t& address);
    bool step(bool forward);
    bool whole() const { return record_words::holds(list_, frontend_list::kSize); }

    driving::Bytes list_;
    std::shared_ptr<FrontendUiResources> ui_;
    const FrontendFontPack* fonts_;
    FrontendItemStore store_;
    std::vector<FrontendSpriteEntry> sprites_;
    std::vector<std::uint32_t> items_;  // filled by walk(), kept between frames
};

}  // namespace velora::platform
