/*
 * Keeps a menu's choice list inside guest memory: builds and frees its rows, steps the selection
 * and turns the rows into sprite requests, glyphs and arrow images. The record holds the state
 * between calls, while the row links live in the rows themselves, so operations rebuild the
 * address cache from the chain before relying on it. A list is constructed, initialised over a
 * sprite table, filled, then stepped and drawn each frame; it must be cleared before it is
 * initialised again. Exceptions from the byte views or the store end as a false or empty result.
 */
#include "frontend/frontend_choice_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

#include "frontend/frontend_record_words.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace cl = choice_list;
namespace ci = choice_item;
namespace tw = text_widget;
namespace tf = text_format;

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kOne = 0x3F800000u;     // 1.0f
constexpr float kSpacing = 16.0f;     // the game's f32 at 0x5B018C
// Added to a position counted from the screen's centre, this and the next constant give one
// counted from the corner: (0, 0) becomes (320, 240). Texts and arrows need that form, while
// sprite requests keep the centred one.
constexpr float kHalfWidth = 320.0f;  // 0x6281C8
constexpr float kHalfHeight = 240.0f; // 0x6281CC
constexpr float kArrowInset = 5.0f;   // 0x628138
constexpr std::int32_t kUnscrolledRows = 96;
constexpr std::int32_t kDefaultGroup = 12;
constexpr u32 kMoveSound = 1;

// The class words the text widget's destructor chain leaves behind, in turn.
constexpr u32 kTextVtables[3] = {0x5C18A0, 0x5C1888, 0x5C18C8};

using record_words::bits;
using record_words::get8;
using record_words::put8;
using record_words::trunc_i32;

// Tells the shared chain helpers which offsets this kind of list and row use, and the row limit.
constexpr FrontendListChain kChain{cl::kFirst, cl::kCount, cl::kSelected, ci::kNext, cl::kMostRows};

// The label as a plain text: up to its first 0 byte, a longer one than the
// widget holds cut to its first 1,023, as the print of the game's row does.
void plain_length(std::string_view label, std::size_t& length) {
    // Without a 0 byte `find` gives the largest size there is, so it drops out of the minimum:
    // "abc" gives 3. Stopping at capacity less one leaves room for the closing 0.
    length = std::min({label.find('\0'), label.size(), std::size_t{tw::kTextCapacity - 1}});
}

void put_text(Bytes widget, std::string_view label, std::size_t length) {
    Bytes text = widget.sub(tw::kText, length + 1);
    if (length != 0) std::memcpy(text.data, label.data(), length);
    text.data[length] = 0;
    widget.puti(tw::kLength, static_cast<std::int32_t>(length));
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_choice_item_construct_48dad0(Bytes item, u32& previous_action) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(item, ci::kSize)) return false;
    title_ui_resource_construct_465160(item.sub(ci::kSprite, ui_resource::kSize).data, ui_resource::kSize);
    title_ui_resource_construct_465160(item.sub(ci::kMarker, ui_resource::kSize).data, ui_resource::kSize);
    return title_widget_construct_48e590(item.sub(ci::kText, tw::kSize), previous_action);
}

bool frontend_choice_item_destroy_48da20(FrontendUiResources& ui, Bytes item) {
    using namespace VLR_UNITY_ID;
    item.require(ci::kSize);
    // All three words go to the same offset, so the last one is what stays.
    for (u32 vtable : kTextVtables) item.put32(ci::kText, vtable);
    // Both results are taken before they are combined; joining the calls with && would skip the
    // sprite when the marker is refused.
    const bool marker = frontend_ui_reset(ui, item.sub(ci::kMarker, ui_resource::kSize));
    const bool sprite = frontend_ui_reset(ui, item.sub(ci::kSprite, ui_resource::kSize));
    return marker && sprite;
}

std::uint32_t frontend_arrow_colour(float clock) {
    using namespace VLR_UNITY_ID;
    // The clock's whole part toward zero; the integer indefinite past 32 bits.
    const std::int32_t t = trunc_i32(clock);
    // The product is taken unsigned so that a large clock wraps instead of overflowing a signed
    // integer. Clock 0 gives m = 0 and alpha 255, clock 16 gives 64 and 191, clock 32 gives 128
    // and 127, clock 48 is back at 191.
    const std::int32_t m = static_cast<std::int32_t>(static_cast<u32>(t) * 4u) % 256;
    const std::int32_t alpha = (m < 128 ? 128 - m : m - 128) + 127;
    return static_cast<u32>(alpha) * 0x1000000u + 0xFFFFFFu;
}

FrontendListImage frontend_arrow_image(std::int32_t x, std::int32_t y, u32 frame, float depth, u32 colour) {
    using namespace VLR_UNITY_ID;
    FrontendListImage record;
    record.routine = 0x42D280;
    // The list image's own order: the image, the colour, x, y, the frame
    // and the depth.
    record.args = {0, 0x3004B, colour, static_cast<u32>(x), static_cast<u32>(y), frame, 0, 0, bits(depth)};
    return record;
}

bool frontend_list_step_row(FrontendItemStore& store, const std::vector<u32>& rows, u32 selectable_at,
                            std::int64_t count, std::int64_t most, std::int64_t selected, bool down,
                            std::int64_t& chosen) {
    // With `count` within `most`, the last try is the starting row itself, so a list whose one
    // selectable row is already selected succeeds and returns that row.
    const std::int64_t limit = std::min<std::int64_t>(count, most);
    std::int64_t s = selected;
    for (std::int64_t tries = 0; tries < limit; ++tries) {
        if (down) {
            s = s + 1;
            // Of 5 rows, a step down from 4 lands on 0. The range test also catches a start
            // outside the list: from -1 a step down gives 0 and a step up gives 4.
            if (s >= count || s < 0) s = 0;
        } else {
            s = s - 1;
            if (s < 0 || s >= count) s = count - 1;
        }
        // The chain can be shorter than the count. A position without a row is passed over like an
        // unselectable one, and still uses up a try.
        if (s < static_cast<std::int64_t>(rows.size()) &&
            store.item(rows[static_cast<std::size_t>(s)]).i32(selectable_at) != 0) {
            chosen = s;
            return true;
        }
    }
    return false;
}

void frontend_list_window(Bytes list, const FrontendListWindowFields& at, std::int32_t unscrolled,
                          std::int64_t& first, std::int64_t& visible) {
    using namespace VLR_UNITY_ID;
    const std::int64_t count = list.i32(at.count);
    const std::int64_t selected = list.i32(at.selected);
    first = list.i32(at.first_visible);
    visible = list.i32(at.visible);
    if (get8(list, at.scrolling) != 0) {
        // One row per frame towards the selected row; the window's end and
        // steps in 32 bits, as the game adds them.
        const auto wrap = [](std::int64_t v) { return std::int64_t{static_cast<std::int32_t>(static_cast<u32>(v))}; };
        // With first 0, visible 5 and row 5 of 10 selected, the end is 5, so first becomes 1; next
        // frame the end is 6 and the window rests. With first 4 and row 2 selected, it goes to 3,
        // then 2.
        if (selected >= wrap(first + visible)) {
            // A selection at or past the row count does not pull the window down.
            if (selected < count) first = wrap(first + 1);
        } else if (selected < first) {
            first = wrap(first - 1);
        } else if (first < 0) {
            first = 0;
        }
        list.put32(at.first_visible, static_cast<u32>(first));
    } else {
        // Both values are written back too, so a list switched to scrolling later starts from the
        // top with this many rows.
        visible = unscrolled;
        first = 0;
        list.puti(at.visible, unscrolled);
        list.puti(at.first_visible, 0);
    }
}

bool frontend_list_advance(bool vertical, float spacing, float& x, float& y) {
    if (vertical)
        y = y + spacing;
    else
        x = x + spacing;
    return std::isfinite(x) && std::isfinite(y);
}

bool title_transform_construct_48e310(std::uint8_t* list, std::size_t length) {
    using namespace VLR_UNITY_ID;
    if (list == nullptr || length < cl::kSize) return false;
    // Clearing comes first because it covers the whole record, including the format and the fields
    // set below. The row count, first row and flags get their starting 0 from it.
    std::memset(list, 0, cl::kSize);
    const Bytes l(list, cl::kSize);
    frontend_text_format_construct_48d570(l.sub(cl::kFormat, tf::kSize));
    l.puti(cl::kSelected, -1);
    l.puti(cl::kSelectedMarker, -1);
    l.puti(cl::kRowMarker, -1);
    put8(l, cl::kVertical, 1);
    l.putf(cl::kSpacing, kSpacing);
    l.puti(cl::kGroup, kDefaultGroup);
    l.puti(cl::kVisible, kUnscrolledRows);
    return true;
}

FrontendChoiceList::FrontendChoiceList(Bytes list, std::shared_ptr<FrontendUiResources> ui, const FrontendFontPack* fonts,
                                       FrontendItemAllocator allocator)
    : list_(list), ui_(std::move(ui)), fonts_(fonts), store_(choice_item::kSize, choice_list::kMostRows, allocator) {
    // Room for the longest chain is taken once, so the walks made each frame need not grow the
    // vector.
    rows_.reserve(choice_list::kMostRows);
}

FrontendChoiceList::~FrontendChoiceList() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return;
        walk();
        std::vector<u32> rows = rows_;
        // A looping chain can name a row more than once; sorting and dropping repeats keeps a row
        // from being released twice.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (u32 address : rows) {
            const Bytes row = store_.item(address);
            for (u32 vtable : kTextVtables) row.put32(ci::kText, vtable);
            // Without UI resources the sprites cannot be reset, but the row's memory is still
            // given back.
            if (ui_ != nullptr) {
                frontend_ui_reset(*ui_, row.sub(ci::kMarker, ui_resource::kSize));
                frontend_ui_reset(*ui_, row.sub(ci::kSprite, ui_resource::kSize));
            }
            store_.release(address);
        }
        // The record belongs to the caller and can outlive this object, so it must not keep the
        // address of a released row.
        list_.put32(cl::kFirst, 0);
    } catch (const std::exception&) {
        // A destructor reports nothing: rows it could not reach stay where they are.
    }
}

// Refills `rows_` from the links as they stand now. They are guest bytes and can change between
// calls, so addresses from an earlier walk are not reused.
void FrontendChoiceList::walk() { using namespace VLR_UNITY_ID; frontend_list_walk(store_, list_, kChain, rows_); }

bool FrontendChoiceList::initialize_48d970(u32 table, std::span<const FrontendSpriteEntry> sprites, bool vertical,
                                           std::int32_t selected_marker, std::int32_t row_marker, bool scrolling,
                                           std::int32_t visible, Bytes format, std::uint8_t texts) {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return false;
        // Setting up writes 0 to the first-row link, which would lose rows still chained there;
        // they have to be cleared beforehand.
        if (visible < 0 || list_.u32(cl::kFirst) != 0) return false;
        const bool formatted = format.data != nullptr;
        if (formatted && format.size < tf::kSize) return false;
        // Copied before the record is touched: if the copy runs out of memory, the record's fields
        // are as they were.
        sprites_.assign(sprites.begin(), sprites.end());
        list_.put32(cl::kTable, table);
        list_.puti(cl::kCount, 0);
        list_.puti(cl::kSelected, -1);
        list_.puti(cl::kSelectedMarker, selected_marker);
        list_.puti(cl::kRowMarker, row_marker);
        put8(list_, cl::kMarkers, selected_marker != -1 && row_marker != -1 ? 1 : 0);
        put8(list_, cl::kVertical, vertical ? 1 : 0);
        put8(list_, cl::kScrolling, scrolling ? 1 : 0);
        list_.putf(cl::kSpacing, kSpacing);
        put8(list_, cl::kHidden, 0);
        put8(list_, cl::kPlainSelected, 0);
        list_.putf(cl::kX, 0.0f);
        list_.putf(cl::kY, 0.0f);
        list_.puti(cl::kGroup, kDefaultGroup);
        list_.puti(cl::kIndent, 0);
        list_.puti(cl::kFirstVisible, 0);
        list_.puti(cl::kVisible, visible);
        list_.put32(cl::kFirst, 0);
        put8(list_, cl::kTexts, 0);
        // Without a format the texts byte stays 0 and the old format bytes remain; text rows then
        // show no text.
        if (formatted) {
            put8(list_, cl::kTexts, texts);
            std::memcpy(list_.sub(cl::kFormat, tf::kSize).data, format.data, tf::kSize);
        }
        // Arrows are switched off at every set-up, so the byte has to be set after this call.
        put8(list_, cl::kArrows, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendChoiceList::append(u32 row, u32& index) {
    using namespace VLR_UNITY_ID;
    // If this throws, the caller's handler still has the row's address and gives the row back.
    frontend_list_append(store_, list_, kChain, rows_, row, index);
    return true;
}

bool FrontendChoiceList::new_row(std::int32_t sprite, u32& previous_action, u32& row) {
    using namespace VLR_UNITY_ID;
    // Both false returns leave 0 here, so the callers have nothing to release after a plain
    // refusal. After an exception a non-zero address tells their handlers that a row was
    // allocated.
    row = 0;
    const std::int32_t count = list_.i32(cl::kCount);
    if (count >= cl::kMostRows) return false;
    row = store_.allocate();
    if (row == 0) return false;
    const Bytes item = store_.item(row);
    frontend_choice_item_construct_48dad0(item, previous_action);
    // The count is read before the row is chained, so a row added to a list of three gets id 3.
    item.puti(ci::kId, count);
    item.puti(ci::kShown, 1);
    item.puti(ci::kSelectable, 1);
    item.puti(ci::kEntry, sprite);
    return true;
}

bool FrontendChoiceList::add_sprite_48e390(std::int32_t sprite, u32& previous_action, u32& index) {
    u32 row = 0;
    try {
        if (!whole()) return false;
        FrontendSpriteEntry unused;
        // Checked before anything is allocated. A negative entry is refused here, so -1 cannot
        // make a text row by this path.
        if (!frontend_sprite_entry(sprites_, sprite, unused)) return false;
        if (!new_row(sprite, previous_action, row)) return false;
        return append(row, index);
    } catch (const std::exception&) {
        if (row != 0) store_.release(row);
        return false;
    }
}

bool FrontendChoiceList::add_text_48db30(std::string_view label, u32& previous_action, u32& index) {
    using namespace VLR_UNITY_ID;
    u32 row = 0;
    try {
        if (!whole()) return false;
        std::size_t length = 0;
        plain_length(label, length);
        // Entry -1 marks the row as text, which the draw tests for.
        if (!new_row(-1, previous_action, row)) return false;
        const Bytes text = store_.item(row).sub(ci::kText, tw::kSize);
        frontend_text_init_48e640(text);
        frontend_text_apply_format(text, list_.sub(cl::kFormat, tf::kSize));
        put_text(text, label, length);
        return append(row, index);
    } catch (const std::exception&) {
        if (row != 0) store_.release(row);
        return false;
    }
}

bool FrontendChoiceList::clear_48e440() {
    using namespace VLR_UNITY_ID;
    try {
        // Unlike the destructor, this needs the UI resources, and without them leaves the rows
        // chained.
        if (ui_ == nullptr || !whole()) return false;
        walk();
        // A chain that meets itself names a row twice: each is freed once.
        std::vector<u32> rows;
        frontend_list_distinct(rows_, rows);
        bool done = true;
        for (u32 address : rows) {
            const Bytes row = store_.item(address);
            const Bytes sprite = row.sub(ci::kSprite, ui_resource::kSize);
            const Bytes marker = row.sub(ci::kMarker, ui_resource::kSize);
            // The reset comes before `done` so that an earlier refusal does not skip it. A refused
            // row is freed all the same; the refusal shows in the result alone.
            done = frontend_ui_reset(*ui_, sprite) && done;
            done = frontend_ui_reset(*ui_, marker) && done;
            for (u32 vtable : kTextVtables) row.put32(ci::kText, vtable);
            // The second pair of resets repeats the row destructor's order: class words, marker,
            // then sprite.
            done = frontend_ui_reset(*ui_, marker) && done;
            done = frontend_ui_reset(*ui_, sprite) && done;
            store_.release(address);
        }
        list_.put32(cl::kFirst, 0);
        return done;
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendChoiceList::step_selection(bool down, u32& chosen) {
    using namespace VLR_UNITY_ID;
    // After a clear the count can still be positive while the chain is empty; the step then finds
    // no row and fails, leaving `chosen` untouched.
    walk();
    std::int64_t s = 0;
    if (!frontend_list_step_row(store_, rows_, ci::kSelectable, list_.i32(cl::kCount), cl::kMostRows,
                                list_.i32(cl::kSelected), down, s))
        return false;
    chosen = static_cast<u32>(s);
    return true;
}

bool FrontendChoiceList::move(bool down, bool& moved) {
    using namespace VLR_UNITY_ID;
    moved = false;
    try {
        if (!whole()) return false;
        const std::int32_t selected = list_.i32(cl::kSelected);
        // A list without a selection is refused here, whereas the sounding step accepts -1 and
        // goes on to an end of the list.
        if (list_.i32(cl::kCount) <= 0 || selected < 0) return false;
        u32 chosen = 0;
        if (!step_selection(down, chosen)) return false;
        list_.put32(cl::kSelected, chosen);
        // A step that comes round to the same row is a success with `moved` false.
        moved = static_cast<std::int32_t>(chosen) != selected;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendChoiceList::step_sounding(bool down, u32 sound) {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return false;
        u32 chosen = 0;
        // Having nothing to choose counts as success, so false is left for real failures.
        if (list_.i32(cl::kCount) <= 0 || !step_selection(down, chosen)) return true;
        // Stored before the sound is asked for, so the new selection stands even when the sound is
        // refused. The sound is also played when the step came back to the same row.
        list_.put32(cl::kSelected, chosen);
        if (sound == 0) return true;
        return ui_ != nullptr && ui_->play_sound(kMoveSound);
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendChoiceList::next_48dc60(u32 sound) { return step_sounding(true, sound); }
bool FrontendChoiceList::prev_48dc10(u32 sound) { return step_sounding(false, sound); }

// Without an image list no arrows are drawn, so the clock passed here has no effect on the result.
bool FrontendChoiceList::display_48dda0(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs) {
    return draw(step, lines, glyphs, nullptr, 0.0f);
}

bool FrontendChoiceList::display_48dda0(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs,
                                        std::vector<FrontendListImage>& images, float clock) {
    return draw(step, lines, glyphs, &images, clock);
}

// Half the width of the selected row's marker sprite, whole pixels halved
// (x86 0x4294C0 on the scene of marker entry +16); 0 without a sprite table,
// with an entry outside it or a scene the banks do not hold.
float FrontendChoiceList::marker_half_width() const {
    using namespace VLR_UNITY_ID;
    FrontendSpriteEntry look;
    // `ui_` is used without a null test; the draw has made that test before calling.
    if (list_.u32(cl::kTable) == 0 || ui_->sprites == nullptr ||
        !frontend_sprite_entry(sprites_, list_.i32(cl::kSelectedMarker), look))
        return 0.0f;
    FrontendSpriteTiming timing;
    // The bound keeps the cast below within 32 bits, as converting a larger float is undefined. A
    // width of 33.7 becomes 33 and gives 16.5.
    if (!ui_->sprites->bank_scene(look.scene, timing) || !std::isfinite(timing.width) ||
        !(std::fabs(timing.width) < 2147483648.0f))
        return 0.0f;
    return static_cast<float>(static_cast<std::int32_t>(timing.width)) * 0.5f;
}

// Draws one frame in a single pass over the chain, moving x and y as it goes. A false return part
// way undoes nothing: the window step, sprite requests and glyphs already made remain.
bool FrontendChoiceList::draw(float step, FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs,
                              std::vector<FrontendListImage>* images, float clock) {
    using namespace VLR_UNITY_ID;
    try {
        if (!std::isfinite(step) || ui_ == nullptr || !whole()) return false;
        const std::int64_t selected = list_.i32(cl::kSelected);
        std::int64_t first = 0, visible = 0;
        frontend_list_window(list_, {cl::kCount, cl::kSelected, cl::kFirstVisible, cl::kVisible, cl::kScrolling},
                             kUnscrolledRows, first, visible);
        // The window's end in 32 bits, as the game adds it.
        const std::int64_t end = static_cast<std::int32_t>(static_cast<u32>(first) + static_cast<u32>(visible));
        float x = list_.f32(cl::kX), y = list_.f32(cl::kY);
        const float spacing = list_.f32(cl::kSpacing);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(spacing)) return false;
        // Read unsigned so that adding 1 for the rows' layer cannot overflow a signed value.
        const u32 group = list_.u32(cl::kGroup);
        const float indent = static_cast<float>(list_.i32(cl::kIndent));
        const bool markers = get8(list_, cl::kMarkers) != 0;
        const bool hidden = get8(list_, cl::kHidden) != 0;
        const bool plain = get8(list_, cl::kPlainSelected) != 0;
        const bool texts = get8(list_, cl::kTexts) != 0;
        const bool vertical = get8(list_, cl::kVertical) != 0;
        const float format_x = list_.f32(cl::kFormatX), format_y = list_.f32(cl::kFormatY);
        const bool arrows = images != nullptr && get8(list_, cl::kArrows) != 0;
        const float lift = spacing * 0.5f;  // the game's f32 at 0x628064
        const float arrow_depth = static_cast<float>(static_cast<std::int32_t>(group)) + 1.0f;
        const u32 arrow_colour = frontend_arrow_colour(clock);
        float arrow_x = 0.0f;
        if (arrows) {
            // With x at 0 and a marker 32 pixels wide this is 0 - 5 - 16 + 320 = 299.
            arrow_x = ((x - kArrowInset) - marker_half_width()) + kHalfWidth;
            // Placed before the loop because y still holds the start position: at y 0 and spacing
            // 16 the arrow goes to 240 - 8 - 5 = 227.
            if (first != 0 && !hidden)
                images->push_back(frontend_arrow_image(trunc_i32(arrow_x),
                                                       trunc_i32(((y + kHalfHeight) - lift) - kArrowInset), 0,
                                                       arrow_depth, arrow_colour));
        }

        // The game's draw follows the chain to its end, not the row count:
        // the rows past a count that fell short still show, and one the
        // chain lacks is not drawn. The most a list takes still bounds a
        // chain that loops. Each row's link is read once that row is done,
        // as the game reads it, so a row whose resources lie over a later
        // row's link changes the chain the draw goes on with.
        std::int64_t index = 0;
        for (u32 address = list_.u32(cl::kFirst); address != 0 && index < cl::kMostRows;
             address = store_.item(address).u32(ci::kNext), ++index) {
            const Bytes row = store_.item(address);
            const Bytes sprite = row.sub(ci::kSprite, ui_resource::kSize);
            const Bytes marker = row.sub(ci::kMarker, ui_resource::kSize);
            // Done before the visibility test, so a row that has scrolled out or been hidden loses
            // the sprites it had last frame.
            if (!frontend_ui_reset(*ui_, sprite) || !frontend_ui_reset(*ui_, marker)) return false;
            // Skipped rows do not advance the position, so the first row drawn always sits at the
            // list's own x and y.
            if (index < first || index >= end || row.i32(ci::kShown) == 0 || hidden) continue;
            const std::int32_t sprite_entry = row.i32(ci::kEntry);
            const bool chosen = index == selected;
            FrontendSpriteEntry look;
            if (markers) {
                // A text row with texts off falls through both branches and shows its marker
                // alone.
                if (sprite_entry == -1 && texts) {
                    const Bytes text = row.sub(ci::kText, tw::kSize);
                    // The format's own offset is added at draw time from the list record, so
                    // moving it shifts the texts but not the sprites.
                    text.putf(tw::kX, ((format_x + kHalfWidth) + x) - indent);
                    text.putf(tw::kY, (format_y + kHalfHeight) + y);
                    text.put32(tw::kMode, group + 1);
                    if (!frontend_text_display_48f3c0(text, fonts_, lines, glyphs)) return false;
                } else if (sprite_entry != -1) {
                    if (!frontend_sprite_entry(sprites_, sprite_entry, look)) return false;
                    const u32 words[11] = {look.scene, look.first, look.last, group + 1, 1, bits(x - indent),
                                           bits(y), kOne, kOne, kOne, 0};
                    if (!frontend_ui_configure_commit(*ui_, sprite, words)) return false;
                }
                // The marker goes one group below the row's content. Both kinds of marker must
                // name a valid entry, since a bad one ends the draw.
                const std::int32_t mark = list_.i32(chosen && !plain ? cl::kSelectedMarker : cl::kRowMarker);
                if (!frontend_sprite_entry(sprites_, mark, look)) return false;
                const u32 words[11] = {look.scene, look.first, look.last, group, 1, bits(x), bits(y),
                                       kOne, kOne, kOne, 0};
                if (!frontend_ui_configure_commit(*ui_, marker, words)) return false;
            } else if (sprite_entry != -1) {
                if (!frontend_sprite_entry(sprites_, sprite_entry, look)) return false;
                // Without markers the frame shows the selection, so the entry's own frame words
                // are ignored, and the indent is not applied.
                const u32 frame = chosen ? 2 : 1;
                const u32 words[11] = {look.scene, frame, frame, group + 1, 1, bits(x), bits(y),
                                       kOne, kOne, kOne, 0};
                if (!frontend_ui_configure_commit(*ui_, sprite, words)) return false;
            }
            // Reached also by a shown row that had nothing to draw, which therefore leaves a gap.
            if (!frontend_list_advance(vertical, spacing, x, y)) return false;
        }
        // `index` now counts the rows passed. With the window ending at 5, a chain of 10 gives 10
        // > 5 and an arrow, one of exactly 5 gives none. Here y lies past the last row drawn: five
        // rows of 16 from 0 give 80 + 240 - 8 = 312.
        if (arrows && index > end && !hidden)
            images->push_back(frontend_arrow_image(trunc_i32(arrow_x), trunc_i32((y + kHalfHeight) - lift), 2,
                                                   arrow_depth, arrow_colour));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Bytes FrontendChoiceList::item(std::int32_t index) {
    try {
        if (!whole()) return {};
        walk();
        // The view points into the store's memory, so it must not be used once the row is
        // released.
        return frontend_list_row(store_, rows_, index);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace velora::platform
