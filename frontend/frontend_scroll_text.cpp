#include "frontend/frontend_scroll_text.h"

#include <algorithm>
#include <cstring>

#include "frontend/frontend_record_words.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_wrap.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace st = scroll_text;

// The label's width measure (x86 0x42C370 with the text flags 0x100) adds
// this to every unkerned advance.
constexpr float kMeasureSpacing = 0.3f;
// The marquee's gap between the end of the text and its second copy is the
// window width, but never more than this.
constexpr std::int32_t kMaxGap = 32;
// The text flags the label draws with.
constexpr std::uint32_t kDrawFlags = 1;

bool whole(Bytes label) { return record_words::holds(label, st::kSize); }

std::string_view until_zero(std::string_view text) {
    const std::size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::int32_t measure(const FrontendFont& font, std::string_view text) {
    FrontendTextStyle style;
    style.flags = 0x100;
    return frontend_text_width_42c480(font, style, text, kMeasureSpacing);
}

// The guest strncpy of `count` bytes into the text buffer: the text's
// bytes, then zeros up to `count`.
void copy_padded(Bytes label, std::string_view text, std::size_t count) {
    const Bytes area = label.sub(st::kText, st::kTextBytes);
    const std::size_t n = std::min(text.size(), count);
    if (n != 0) std::memcpy(area.data, text.data(), n);
    std::memset(area.data + n, 0, count - n);
}

// Width and length of the whole text, and the copy of the text itself: at
// most 99 characters, the buffer's last byte always the end.
void store_text(Bytes label, const FrontendFont& font, std::string_view text) {
    text = until_zero(text);
    label.puti(st::kTextWidth, measure(font, text));
    label.put32(st::kLength, static_cast<std::uint32_t>(text.size()));
    copy_padded(label, text, st::kTextBytes - 1);
    label.data[st::kText + st::kTextBytes - 1] = 0;
}

// One copy of the text from the pen at (x, y), its glyphs cut to the
// columns from `left` to `right`.
void draw_clipped(const FrontendFont& font, const FrontendTextStyle& style, std::string_view text, std::int32_t x,
                  std::int32_t y, std::int32_t left, std::int32_t right, std::vector<FrontendGlyph>& glyphs) {
    FrontendTextCursor cursor;
    // The pen is a pair of 16-bit words.
    cursor.line_x = cursor.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x)));
    cursor.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(y)));
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        FrontendGlyph g;
        if (c != '\n' && frontend_text_glyph_42c860(font, font.index, style, cursor, c, left, right, g))
            glyphs.push_back(g);
        frontend_text_advance_42c5a0(font, style, cursor, c);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_scroll_text_construct_4edc80(Bytes label) {
    using namespace VLR_UNITY_ID;
    if (!whole(label)) return false;
    std::memset(label.data, 0, st::kSize);
    label.puti(st::kWindow, st::kDefaultWindow);
    label.put32(st::kColour, 0xFFFFFFFF);
    return true;
}

bool frontend_scroll_text_init_4edaf0(Bytes label, const FrontendFont* font, std::string_view text, std::int32_t x,
                                      std::int32_t y, std::int32_t width, std::uint32_t colour) {
    using namespace VLR_UNITY_ID;
    if (!whole(label) || font == nullptr) return false;
    label.put32(st::kLayer, st::kInitLayer);
    label.puti(st::kX, x);
    label.puti(st::kY, y);
    for (const std::uint32_t o : {st::kOffset, st::kTextWidth, st::kLength, st::kSpare, st::kRestart})
        label.put32(o, 0);
    label.puti(st::kWindow, width);
    store_text(label, *font, text);
    label.put32(st::kColour, colour);
    return true;
}

bool frontend_scroll_text_set_4edcf0(Bytes label, const FrontendFont* font, std::string_view text) {
    using namespace VLR_UNITY_ID;
    if (!whole(label) || font == nullptr) return false;
    store_text(label, *font, text);
    label.put32(st::kRestart, 0);
    label.put32(st::kOffset, 0);
    return true;
}

bool label_text_4edd50(Bytes label, const FrontendFont* font, std::string_view text) {
    using namespace VLR_UNITY_ID;
    if (!whole(label) || font == nullptr) return false;
    store_text(label, *font, text);
    return true;
}

void frontend_scroll_text_move_4edcc0(Bytes label, std::int32_t x, std::int32_t y) {
    using namespace VLR_UNITY_ID;
    label.require(st::kY + 4);
    label.puti(st::kX, x);
    label.puti(st::kY, y);
}

std::uint32_t frontend_scroll_text_layer_4f1ce0(Bytes record, std::uint32_t value) {
    record.put32(0, value);
    return value;
}

std::string_view frontend_scroll_text_value(Bytes label) {
    using namespace VLR_UNITY_ID;
    const Bytes area = label.sub(st::kText, st::kTextBytes);
    return until_zero(std::string_view(reinterpret_cast<const char*>(area.data), area.size));
}

bool frontend_scroll_text_draw_4edb90(Bytes label, const FrontendFont* font, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    if (!whole(label) || font == nullptr) return false;
    // A label shows names from peers and stored records; a byte the font
    // lacks draws nothing and takes no room (its width counted none), and
    // the rest of the name is drawn.
    const std::string_view text = frontend_scroll_text_value(label);
    FrontendTextStyle style;
    style.mode = label.u32(st::kLayer);
    style.colour = label.u32(st::kColour);
    style.flags = kDrawFlags;
    const std::int32_t x = label.i32(st::kX);
    const std::int32_t y = label.i32(st::kY);
    const std::int32_t window = label.i32(st::kWindow);
    const std::int32_t width = label.i32(st::kTextWidth);
    if (window >= width) {
        FrontendTextCursor cursor;
        cursor.line_x = cursor.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x)));
        cursor.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(y)));
        frontend_text_draw_shown(*font, font->index, style, cursor, text, glyphs);
        return true;
    }
    const std::int32_t gap = std::min(window, kMaxGap);
    std::int32_t offset = wrapping::add(label.i32(st::kOffset), -1);
    if (offset <= -static_cast<std::int64_t>(width)) offset = wrapping::add(offset, wrapping::add(width, gap));
    label.puti(st::kOffset, offset);
    const std::int32_t left = x;
    const std::int32_t right = wrapping::add(x, window);
    const std::int32_t first = wrapping::add(x, offset);
    draw_clipped(*font, style, text, first, y, left, right, glyphs);
    draw_clipped(*font, style, text, wrapping::add(first, wrapping::add(gap, width)), y, left, right, glyphs);
    return true;
}

}  // namespace velora::platform
