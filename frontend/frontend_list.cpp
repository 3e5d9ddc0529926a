/*
 * Runs a menu list held in a byte record, whose rows are separate item records chained by address
 * from the list's first-item word. A row carries either a scrolling text label or a picture from
 * the sprite table that initialize_4ecfb0 copies, so that call comes before any picture is added.
 * Operations that work on rows walk the chain into items_ first, and a row index is a position in
 * that walk. Display resets the rows' sprites, then configures those in the visible window and
 * appends glyphs and images to the caller's vectors. Record errors raised in the row operations
 * are caught and turned into false, 0 or an empty view.
 */
#include "frontend/frontend_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

#include "bridge/vlrx86_cpu.h"
#include "frontend/frontend_bank_image.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_wrap.h"

namespace velora::platform {

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace fl = frontend_list;
namespace li = list_item;
namespace ib = item_bar;
namespace st = scroll_text;

// 1.0 as raw f32 bits, because the UI configure words are passed as u32.
constexpr u32 kOne = 0x3F800000u;
constexpr float kSpacing = 16.0f;      // the game's f32 at 0x5B018C
constexpr float kBarEnd = 14.0f;       // 0x5C1854: the width of the bar's end, and the label's room
constexpr float kLabelInset = 7.0f;    // 0x5B4434
constexpr float kHalf = 0.5f;          // 0x628064
constexpr float kHalfWidth = 320.0f;   // 0x6281C8
constexpr float kHalfHeight = 240.0f;  // 0x6281CC
constexpr float kArrowInset = 10.0f;   // 0x628244
constexpr float kArrowDrop = 2.0f;     // 0x6280B0
constexpr float kDepthBias = 1.0f;     // 0x62806C
constexpr std::int32_t kUnscrolledRows = 96;
constexpr std::int32_t kDefaultLayer = 12;
constexpr u32 kLabelColour = 0xFF3F474A;
constexpr u32 kMoveSound = 1;
constexpr u32 kBarLeft = 0x30048, kBarMiddle = 0x30049, kBarRight = 0x30047;
constexpr u32 kBarColour = 0xFF8B9091, kBarHighlight = 0xFFFFCE0A;

using record_words::bits;
using record_words::get8;
using record_words::put8;
using record_words::trunc_i32;

// The initialisers are positional: first item, count, selection, the item's next word, then the
// row limit. The shared chain helpers find their fields through these offsets.
constexpr FrontendListChain kChain{fl::kFirst, fl::kCount, fl::kSelected, li::kNext, fl::kMostItems};

// Gives font 9 only when its slot is marked with index 9 and holds at least one glyph, otherwise
// null. Adding text is refused on null, while display hands the null on to the label drawing.
const FrontendFont* font9(const FrontendFontPack* fonts) {
    if (fonts == nullptr || fonts->fonts[9].index != 9 || fonts->fonts[9].glyph_count == 0) return nullptr;
    return &fonts->fonts[9];
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Stores (x, y) as the target and derives a velocity from the distance to the current position,
// scaled by unit / duration. Going from x = 10 to 50 with duration 8 and unit 2 gives k = 0.25 and
// a velocity of 10. A duration of 0 places the record at the target at once with zero velocity.
void frontend_motion_445e60(Bytes record, float x, float y, float duration, float unit) {
    using namespace VLR_UNITY_ID;
    // Byte 36 is the last one written, so 37 bytes must be there before the first write changes
    // anything.
    record.require(37);
    put8(record, 36, 1);
    record.putf(32, 0.0f);
    record.putf(20, 0.0f);
    record.putf(12, x);
    record.putf(16, y);
    // This test also keeps the division below from having a zero divisor.
    if (duration != 0.0f) {
        // Each step as its one SSE operation, in the game's operand order:
        // of two NaNs the first operand's comes out, whatever order the
        // compiler would pick for a plain product.
        const float dx = vlrx86::subss(x, record.f32(0)), dy = vlrx86::subss(y, record.f32(4));
        const float k = vlrx86::divss(unit, duration);
        record.putf(24, vlrx86::mulss(k, dx));
        record.putf(28, vlrx86::mulss(dy, k));
    } else {
        record.putf(0, x);
        record.putf(4, y);
        record.putf(8, 0.0f);
        record.putf(24, 0.0f);
        record.putf(28, 0.0f);
    }
}

// Places the bar without motion, by a duration of 0. It also clears the highlight, so a caller
// that wants a highlighted bar must set that flag afterwards, as display_4ed3e0 does.
void frontend_bar_set_51f580(Bytes bar, float x, float y, std::int32_t width, std::int32_t layer) {
    using namespace VLR_UNITY_ID;
    frontend_motion_445e60(bar, x, y, 0.0f);
    bar.puti(ib::kWidth, width);
    bar.puti(ib::kLayer, layer);
    put8(bar, ib::kHighlighted, 0);
    put8(bar, ib::kShown, 1);
}

// Builds the bar from two fixed ends of 14 and a stretched middle. At x = 100 with width 200 the
// left end covers 100 to 114, the middle 172 units up to 286, and the right end 286 to 300. A bar
// whose shown byte is 0 adds no image.
void frontend_bar_draw_51f5b0(Bytes bar, std::vector<FrontendListImage>& images) {
    using namespace VLR_UNITY_ID;
    if (get8(bar, ib::kShown) == 0) return;
    const u32 colour = get8(bar, ib::kHighlighted) != 0 ? kBarHighlight : kBarColour;
    const auto depth = static_cast<float>(bar.i32(ib::kLayer));
    const float x = bar.f32(ib::kX), y = bar.f32(ib::kY);
    const auto middle = static_cast<float>(wrapping::add(bar.i32(ib::kWidth), -28));
    const float height = 15.0f;
    images.push_back(frontend_bank_image_42d300(0, kBarLeft, trunc_i32(x), trunc_i32(y), kBarEnd, height, depth, colour));
    images.push_back(
        frontend_bank_image_42d300(1, kBarMiddle, trunc_i32(x + kBarEnd), trunc_i32(y), middle, height, depth, colour));
    // The grouping (middle + x) + end matters: floats round after each addition, so another order
    // could truncate to a different pixel.
    images.push_back(frontend_bank_image_42d300(0, kBarRight, trunc_i32((middle + x) + kBarEnd), trunc_i32(y), kBarEnd,
                                                height, depth, colour));
}

bool title_list_construct_4ed950(std::uint8_t* list, std::size_t length) {
    using namespace VLR_UNITY_ID;
    if (list == nullptr || length < fl::kSize) return false;
    // Every field, as the game writes them: the bytes between them (+22,
    // +23 and +49 to +51) keep what they held.
    std::memset(list, 0, 22);
    std::memset(list + 24, 0, 25);
    std::memset(list + 52, 0, 8);
    const Bytes l(list, fl::kSize);
    // These defaults are not zero, so they have to be written after the clearing above.
    l.puti(fl::kSelected, -1);
    put8(l, fl::kBars, 1);
    l.putf(fl::kSpacing, kSpacing);
    l.puti(fl::kLayer, kDefaultLayer);
    return true;
}

// Checks the record, the routine and the word count before it writes, so a refused call changes
// nothing. The words are stored raw, which carries f32 values over bit for bit. Only 0x4ED8A0, the
// position, needs two words.
bool frontend_list_setter(u32 routine, Bytes list, const u32* words, std::size_t count) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(list, fl::kSize)) return false;
    const std::size_t needed = routine == 0x4ED8A0 ? 2 : 1;
    if (routine != 0x4ED880 && routine != 0x4ED8A0 && routine != 0x4ED8C0) return false;
    if (words == nullptr || count < needed) return false;
    if (routine == 0x4ED880) {
        list.put32(fl::kSpacing, words[0]);
    } else if (routine == 0x4ED8A0) {
        list.put32(fl::kX, words[0]);
        list.put32(fl::kY, words[1]);
    } else {
        list.put32(fl::kLayer, words[0]);
    }
    return true;
}

// The list record stays the caller's and is held as a view. It must outlive this object, because
// the destructor still reads the chain from it and writes to it.
FrontendList::FrontendList(Bytes list, std::shared_ptr<FrontendUiResources> ui, const FrontendFontPack* fonts,
                           FrontendItemAllocator allocator)
    : list_(list), ui_(std::move(ui)), fonts_(fonts), store_(list_item::kSize, frontend_list::kMostItems, allocator) {
    items_.reserve(frontend_list::kMostItems);
}

FrontendList::~FrontendList() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return;
        walk();
        std::vector<u32> items = items_;
        std::sort(items.begin(), items.end());
        // An address that occurs twice in the chain must be released only once, hence the sort and
        // the removal of duplicates.
        items.erase(std::unique(items.begin(), items.end()), items.end());
        for (u32 address : items) {
            const Bytes item = store_.item(address);
            put8(item, li::kBar + ib::kShown, 0);
            put8(item, li::kBar + ib::kHighlighted, 0);
            if (ui_ != nullptr) frontend_ui_reset(*ui_, item.sub(li::kSprite, ui_resource::kSize));
            store_.release(address);
        }
        // The head word is cleared last, so the surviving list record does not point at released
        // rows.
        list_.put32(fl::kFirst, 0);
    } catch (const std::exception&) {
        // A destructor reports nothing: items it could not reach stay where they are.
    }
}

// Rebuilds items_ from the chain in the record, which is the authority; addresses left from an
// earlier walk may belong to rows released since.
void FrontendList::walk() { using namespace VLR_UNITY_ID; frontend_list_walk(store_, list_, kChain, items_); }

bool FrontendList::initialize_4ecfb0(u32 table, std::span<const FrontendSpriteEntry> sprites, float width,
                                     std::uint8_t vertical, std::uint8_t scrolling, std::int32_t visible) {
    using namespace VLR_UNITY_ID;
    if (!whole()) return false;
    // The entries are copied, so the caller's span need not live beyond this call.
    sprites_.assign(sprites.begin(), sprites.end());
    list_.put32(fl::kTable, table);
    put8(list_, fl::kVertical, vertical);
    list_.putf(fl::kWidth, width);
    put8(list_, fl::kScrolling, scrolling);
    list_.putf(fl::kSpacing, kSpacing);
    list_.puti(fl::kCount, 0);
    list_.puti(fl::kSelected, -1);
    put8(list_, fl::kBars, 1);
    for (u32 o = 18; o <= 21; ++o) put8(list_, o, 0);
    list_.putf(fl::kX, 0.0f);
    list_.putf(fl::kY, 0.0f);
    list_.puti(fl::kLayer, kDefaultLayer);
    list_.puti(fl::kShift, 0);
    list_.puti(fl::kFirstVisible, 0);
    list_.puti(fl::kVisible, visible);
    // Empties the chain by its head word alone, without visiting rows. Rows of an earlier fill are
    // released by clear_4eda60, which has to run before this.
    list_.put32(fl::kFirst, 0);
    return true;
}

// Prepares the sprite resource and the two bar flags only; new_item fills the index, indent, entry
// and visibility words.
bool frontend_list_item_construct_4ed100(Bytes item) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(item, li::kSize)) return false;
    title_ui_resource_construct_465160(item.sub(li::kSprite, ui_resource::kSize).data, ui_resource::kSize);
    put8(item, li::kBar + ib::kShown, 0);
    put8(item, li::kBar + ib::kHighlighted, 0);
    return true;
}

// Hides the bar and resets the sprite but does not free the item's memory, which remains the
// caller's task.
bool frontend_list_item_destroy_4ed020(FrontendUiResources& ui, Bytes item) {
    using namespace VLR_UNITY_ID;
    item.require(li::kSize);
    put8(item, li::kBar + ib::kShown, 0);
    put8(item, li::kBar + ib::kHighlighted, 0);
    return frontend_ui_reset(ui, item.sub(li::kSprite, ui_resource::kSize));
}

// Has no failing answer of its own: an error in the helper leaves as an exception, and the catch
// blocks of the two add methods then release the row.
bool FrontendList::append(u32 address, u32& index) {
    using namespace VLR_UNITY_ID;
    frontend_list_append(store_, list_, kChain, items_, address, index);
    return true;
}

// Allocates and fills a row that is not yet linked into the chain; append does that. The new row's
// index is the current count, so the fourth row gets 3.
bool FrontendList::new_item(std::int32_t entry, std::int32_t indent, u32& address) {
    using namespace VLR_UNITY_ID;
    address = 0;
    if (!whole() || list_.i32(fl::kCount) >= fl::kMostItems) return false;
    // The address goes straight into the caller's variable, so the caller can still release the
    // row if a later step here throws.
    address = store_.allocate();
    if (address == 0) return false;
    const Bytes item = store_.item(address);
    frontend_list_item_construct_4ed100(item);
    item.puti(li::kIndex, list_.i32(fl::kCount));
    item.puti(li::kIndent, indent);
    item.puti(li::kSelectable, 1);
    item.puti(li::kShown, 1);
    item.puti(li::kEntry, entry);
    return true;
}

bool FrontendList::add_text_4ed160(std::string_view text, std::int32_t indent, u32& index) {
    using namespace VLR_UNITY_ID;
    u32 address = 0;
    try {
        const FrontendFont* font = font9(fonts_);
        // A view with null data needs no font and makes a row without an initialised label. An
        // empty text with non-null data does need one.
        if (text.data() != nullptr && font == nullptr) return false;
        // Entry -1 marks the row as text, which is how display tells it from a picture.
        if (!new_item(-1, indent, address)) return false;
        if (text.data() != nullptr) {
            const Bytes label = store_.item(address).sub(li::kLabel, st::kSize);
            const float spacing = list_.f32(fl::kSpacing);
            const auto count = static_cast<float>(list_.i32(fl::kCount));
            // The label starts where its row will stand in a vertical list: with y = 100, spacing
            // 16 and three rows present, at 148.
            if (!frontend_scroll_text_init_4edaf0(label, font, text, trunc_i32(list_.f32(fl::kX)),
                                                  trunc_i32(spacing * count + list_.f32(fl::kY)),
                                                  trunc_i32(list_.f32(fl::kWidth)), kLabelColour)) {
                // The row is not linked yet, so releasing it leaves the chain and the count
                // untouched.
                store_.release(address);
                return false;
            }
        }
        return append(address, index);
    } catch (const std::exception&) {
        if (address != 0) store_.release(address);
        return false;
    }
}

bool FrontendList::add_sprite_4ed9b0(std::int32_t entry, std::int32_t indent, u32& index) {
    u32 address = 0;
    try {
        FrontendSpriteEntry unused;
        // An entry missing from the sprite table adds no row and leaves index unwritten, yet
        // answers true for a whole record. True alone therefore does not prove that a row was
        // added.
        if (!frontend_sprite_entry(sprites_, entry, unused)) return whole();
        if (!new_item(entry, indent, address)) return false;
        return append(address, index);
    } catch (const std::exception&) {
        if (address != 0) store_.release(address);
        return false;
    }
}

bool FrontendList::show_4ed390(std::int32_t index) {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return false;
        walk();
        const Bytes item = frontend_list_row(store_, items_, index);
        // An index without a row counts as done: true, nothing changed.
        if (item.data == nullptr) return true;
        item.puti(li::kSelectable, 1);
        item.puti(li::kShown, 1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Selects the first row that is both shown and selectable. With row 0 hidden, row 1 not selectable
// and row 2 both, the selection becomes 2; if no row qualifies, the old selection stays.
bool FrontendList::reset_selection_4ed8d0() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return false;
        walk();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Bytes item = store_.item(items_[i]);
            if (item.i32(li::kShown) != 0 && item.i32(li::kSelectable) != 0) {
                list_.puti(fl::kSelected, static_cast<std::int32_t>(i));
                break;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int32_t FrontendList::height_count_4ed810() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return 0;
        walk();
        std::int32_t shown = 0;
        for (u32 address : items_)
            if (store_.item(address).i32(li::kShown) != 0) ++shown;
        if (get8(list_, fl::kScrolling) == 0) return shown;
        // A scrolling list counts one more than its shown rows, up to its visible limit: with a
        // limit of 8, five shown rows give 6 and ten give 8.
        return std::min(list_.i32(fl::kVisible), shown + 1);
    } catch (const std::exception&) {
        return 0;
    }
}

std::int32_t FrontendList::visible_index_4ed7c0() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return 0;
        const std::int32_t selected = list_.i32(fl::kSelected);
        const std::int32_t count = list_.i32(fl::kCount);
        if (count < 1) return selected;
        walk();
        // The scan stops at the smallest of selection, stored count and rows walked, so it never
        // reads past items_. A selection of -1 skips the loop and comes back unchanged.
        const std::int64_t end = std::min<std::int64_t>({selected, count, static_cast<std::int64_t>(items_.size())});
        std::int32_t hidden = 0;
        for (std::int64_t i = 0; i < end; ++i)
            if (store_.item(items_[static_cast<std::size_t>(i)]).i32(li::kShown) == 0) ++hidden;
        // With row 5 selected and rows 1 and 3 hidden, the answer is 3.
        return wrapping::add(selected, -hidden);
    } catch (const std::exception&) {
        return 0;
    }
}

// Shared by prev and next. When the helper finds no row to move to, the answer is true and the
// selection stays.
bool FrontendList::step(bool forward) {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole()) return false;
        walk();
        const std::int64_t count = list_.i32(fl::kCount);
        std::int64_t s = 0;
        if (!frontend_list_step_row(store_, items_, li::kSelectable, count, fl::kMostItems, list_.i32(fl::kSelected),
                                    forward, s))
            return true;
        list_.puti(fl::kSelected, static_cast<std::int32_t>(s));
        // A list of one row stores its selection silently. With more rows the answer is that of
        // the sound request, so false can come back although the selection was already stored.
        if (count <= 1) return true;
        return ui_ != nullptr && ui_->play_sound(kMoveSound);
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendList::prev_4ed250() { return step(false); }
bool FrontendList::next_4ed2a0() { return step(true); }

bool FrontendList::display_4ed3e0(float clock, std::vector<FrontendGlyph>& glyphs,
                                  std::vector<FrontendListImage>& images) {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole() || ui_ == nullptr) return false;
        const std::int64_t count = list_.i32(fl::kCount);
        const std::int64_t selected = list_.i32(fl::kSelected);
        std::int64_t first = 0, visible = 0;
        frontend_list_window(list_, {fl::kCount, fl::kSelected, fl::kFirstVisible, fl::kVisible, fl::kScrolling},
                             kUnscrolledRows, first, visible);
        float x = list_.f32(fl::kX), y = list_.f32(fl::kY);
        const float spacing = list_.f32(fl::kSpacing), width = list_.f32(fl::kWidth);
        // Coordinates must be finite, since they are truncated to integers further down; otherwise
        // the call stops before drawing.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(spacing) || !std::isfinite(width)) return false;
        const std::int32_t layer = list_.i32(fl::kLayer);
        const float depth = kDepthBias + static_cast<float>(layer);
        const bool hidden = get8(list_, fl::kHidden) != 0;
        const bool arrows = get8(list_, fl::kArrows) != 0;
        const bool bars = get8(list_, fl::kBars) != 0;
        const bool plain = get8(list_, fl::kPlainSelected) != 0;
        const bool vertical = get8(list_, fl::kVertical) != 0;
        const auto shift = static_cast<float>(list_.i32(fl::kShift));
        const u32 colour = frontend_arrow_colour(clock);

        // This arrow needs the list's starting position, so it comes before the loop, which
        // advances x and y.
        if (arrows && first != 0 && !hidden)
            images.push_back(frontend_arrow_image(trunc_i32(x - kArrowInset), trunc_i32(y + kArrowDrop), 0, depth, colour));

        walk();
        std::int64_t drawn = 0, skipped = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Bytes item = store_.item(items_[i]);
            const Bytes sprite = item.sub(li::kSprite, ui_resource::kSize);
            // Rows outside the window are reset too, so a picture configured in an earlier frame
            // does not stay behind once its row scrolls out or is hidden.
            if (!frontend_ui_reset(*ui_, sprite)) return false;
            const auto index = static_cast<std::int64_t>(i);
            const bool shown = item.i32(li::kShown) != 0 && !hidden;
            // The window counts chain positions, hidden rows included. A hidden row inside it uses
            // up a position but does not advance x or y, so no gap appears.
            if (index < first || index >= first + visible) {
                if (!shown) ++skipped;
                continue;
            }
            if (!shown) {
                ++skipped;
                continue;
            }
            ++drawn;
            const std::int32_t entry = item.i32(li::kEntry);
            const std::int32_t indent = item.i32(li::kIndent);
            const bool chosen = index == selected;
            const bool picture_item = entry != -1;
            FrontendSpriteEntry look;
            // An entry without a sprite ends the drawing here and still answers true for a whole
            // record; what earlier rows appended stays in the vectors.
            if (picture_item && !frontend_sprite_entry(sprites_, entry, look)) return whole();
            if (bars) {
                if (!picture_item) {
                    const Bytes label = item.sub(li::kLabel, st::kSize);
                    frontend_scroll_text_move_4edcc0(label, trunc_i32(x + static_cast<float>(indent) + kLabelInset),
                                                     trunc_i32(y));
                    label.puti(st::kLayer, wrapping::add(layer, 1));
                    label.puti(st::kWindow, trunc_i32(width - kBarEnd));
                    if (!frontend_scroll_text_draw_4edb90(label, font9(fonts_), glyphs)) return false;
                } else {
                    // Over a bar the picture is placed relative to the screen centre, 320 by 240.
                    // With x = 100, y = 100, width 200 and no shift or indent, px is 100 + 100 -
                    // 320 = -120 and py is 107 - 240 = -133.
                    const float px = (((x + width * kHalf) - kHalfWidth) - shift) + static_cast<float>(indent);
                    const float py = (y + kLabelInset) - kHalfHeight;
                    const u32 words[11] = {look.scene, look.first, look.last, static_cast<u32>(wrapping::add(layer, 1)),
                                           1, bits(px), bits(py), kOne, kOne, kOne, 0};
                    if (!frontend_ui_configure_commit(*ui_, sprite, words)) return false;
                }
                const Bytes bar = item.sub(li::kBar, ib::kSize);
                // The indent moves the left edge and shortens the width by the same amount, so
                // right edges stay aligned: x = 100, width 200 and indent 20 give a bar from 120
                // to 300.
                frontend_bar_set_51f580(bar, static_cast<float>(wrapping::add(trunc_i32(x), indent)),
                                        static_cast<float>(trunc_i32(y)), trunc_i32(width - static_cast<float>(indent)),
                                        layer);
                // Must follow the bar set-up, which clears this flag.
                put8(bar, ib::kHighlighted, chosen && !plain ? 1 : 0);
                frontend_bar_draw_51f5b0(bar, images);
            } else if (picture_item) {
                // Without bars the selection shows as frame 2 of the picture instead of a
                // highlight. A text row draws nothing in this mode but still takes its space.
                const u32 frame = chosen ? 2 : 1;
                const u32 words[11] = {look.scene, frame, frame, static_cast<u32>(wrapping::add(layer, 1)), 1,
                                       bits(x + static_cast<float>(indent)), bits(y), kOne, kOne, kOne, 0};
                if (!frontend_ui_configure_commit(*ui_, sprite, words)) return false;
            }
            if (!frontend_list_advance(vertical, spacing, x, y)) return false;
        }
        // Uses the position after the last drawn row. With ten rows, none hidden, and five drawn,
        // first = 2 gives 7 < 10 and an arrow, while first = 5 gives 10 < 10 and none.
        if (arrows && drawn + first < count - skipped && !hidden)
            images.push_back(frontend_arrow_image(trunc_i32(x - kArrowInset), trunc_i32(y), 2, depth, colour));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool FrontendList::clear_4eda60() {
    using namespace VLR_UNITY_ID;
    try {
        if (!whole() || ui_ == nullptr) return false;
        walk();
        std::vector<u32> items;
        // Repeated addresses are dropped so that no row is released twice.
        frontend_list_distinct(items_, items);
        bool done = true;
        for (u32 address : items) {
            const Bytes item = store_.item(address);
            const Bytes sprite = item.sub(li::kSprite, ui_resource::kSize);
            // The reset stands left of && so that it runs for each row even after an earlier
            // refusal; one refusal still makes the final answer false.
            done = frontend_ui_reset(*ui_, sprite) && done;
            item.put32(li::kNext, 0);
            put8(item, li::kBar + ib::kShown, 0);
            put8(item, li::kBar + ib::kHighlighted, 0);
            done = frontend_ui_reset(*ui_, sprite) && done;
            store_.release(address);
        }
        // The selection is not touched here, so it has to be set again once the list is refilled.
        list_.put32(fl::kFirst, 0);
        list_.puti(fl::kCount, 0);
        return done;
    } catch (const std::exception&) {
        return false;
    }
}

// Dispatches by routine address. The first switch rejects unknown routines and calls with too few
// words, so word() never reads beyond the caller's array. Adding text is not among the routines,
// as it takes a string view.
bool FrontendList::call(u32 routine, const u32* words, std::size_t count, u32& result) {
    result = 0;
    auto word = [&](std::size_t k) { return static_cast<std::int32_t>(words[k]); };
    const bool enough = [&] {
        switch (routine) {
        case 0x4ED9B0: return words != nullptr && count >= 2;
        case 0x4ED390:
        case 0x4ED880:
        case 0x4ED8C0: return words != nullptr && count >= 1;
        case 0x4ED8A0: return words != nullptr && count >= 2;
        case 0x4ED8D0:
        case 0x4ED810:
        case 0x4ED7C0:
        case 0x4ED250:
        case 0x4ED2A0:
        case 0x4EDA60: return true;
        default: return false;
        }
    }();
    if (!enough) return false;
    switch (routine) {
    case 0x4ED9B0: return add_sprite_4ed9b0(word(0), word(1), result);
    case 0x4ED390: return show_4ed390(word(0));
    case 0x4ED8D0: return reset_selection_4ed8d0();
    case 0x4ED810: result = static_cast<u32>(height_count_4ed810()); return true;
    case 0x4ED7C0: result = static_cast<u32>(visible_index_4ed7c0()); return true;
    case 0x4ED250: return prev_4ed250();
    case 0x4ED2A0: return next_4ed2a0();
    case 0x4EDA60: return clear_4eda60();
    // The layer setter also hands its argument back as the result.
    case 0x4ED8C0: result = words[0]; return frontend_list_setter(routine, list_, words, count);
    // Only 0x4ED880 and 0x4ED8A0 arrive here, because the first switch has turned away other
    // addresses.
    default: return frontend_list_setter(routine, list_, words, count);
    }
}

// Gives a view into the row's own storage, not a copy, so it must not be used after the row is
// released. An unusable list or a record error gives an empty view.
Bytes FrontendList::item(std::int32_t index) {
    try {
        if (!whole()) return {};
        walk();
        return frontend_list_row(store_, items_, index);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace velora::platform
