#include "frontend/frontend_text_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_wrap.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace tw = text_widget;
namespace tf = text_format;
using record_words::get8;
using record_words::put8;
using record_words::trunc_i32;

constexpr float kUnit = 1.0f;  // the game's constant at 0x62806C
constexpr std::size_t kFormatWords = 16;
// The width measure the wrap uses (x86 0x42C370) adds this to every
// unkerned advance.
constexpr float kMeasureSpacing = 0.3f;

// Stores a text that is known to be under 1,024 bytes, with its terminator
// and length.
void store_text(Bytes widget, std::string_view text) {
    Bytes area = widget.sub(tw::kText, tw::kTextCapacity);
    if (!text.empty()) std::memcpy(area.data, text.data(), text.size());
    area.data[text.size()] = 0;
    widget.puti(tw::kLength, static_cast<std::int32_t>(text.size()));
}

std::string format_guest(const PcRaceMemory& memory, std::uint32_t format, FrontendFormatValues values) {
    std::size_t next = 0;
    const std::size_t usable = std::min(values.count, kFormatWords);
    return guest_format(memory, format, [&]() -> std::uint32_t {
        const std::size_t i = next++;
        return i < usable && values.words != nullptr ? values.words[i] : 0u;
    });
}

// The text up to its first 0 byte.
std::string_view until_zero(std::string_view text) {
    const std::size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// The widget's text, up to its terminator or the end of its 1,024 bytes.
std::string_view widget_text(Bytes widget) {
    const Bytes area = widget.sub(tw::kText, tw::kTextCapacity);
    return until_zero(std::string_view(reinterpret_cast<const char*>(area.data), area.size));
}

void clear_lines(FrontendTextLines& lines, std::size_t from) {
    for (std::size_t i = from; i < kTextLineCount; ++i) lines[i].fill(0);
}

// A line drawn as a format without values: "%%" shows one "%". Any other
// directive is shown as written instead of reading values that were never
// passed.
std::string_view line_as_format(const std::array<char, kTextLineBytes>& line, std::array<char, kTextLineBytes>& out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kTextLineBytes && line[i] != 0; ++i) {
        out[n++] = line[i];
        if (line[i] == '%' && i + 1 < kTextLineBytes && line[i + 1] == '%') ++i;
    }
    return std::string_view(out.data(), n);
}

// A widget's text may be a room's or a player's name from a peer: a byte
// the font lacks draws nothing and the rest is drawn, so a draw is never
// refused for its characters.
bool draw_at(const FrontendFont& font, std::uint32_t font_index, const FrontendTextStyle& style, std::int32_t x,
             std::int32_t y, std::string_view text, std::vector<FrontendGlyph>& glyphs) {
    FrontendTextCursor cursor;
    // The pen is a pair of 16-bit words.
    cursor.line_x = cursor.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x)));
    cursor.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(y)));
    frontend_text_draw_shown(font, font_index, style, cursor, text, glyphs);
    return true;
}

std::int32_t measure(const FrontendFont& font, const FrontendTextStyle& style, std::string_view text) {
    return frontend_text_width_42c480(font, style, text, kMeasureSpacing);
}

// One more than the index of the last non-empty line; 0 when all are empty.
std::int32_t used_lines(const FrontendTextLines& lines) {
    for (std::size_t i = kTextLineCount; i > 0; --i)
        if (lines[i - 1][0] != 0) return static_cast<std::int32_t>(i);
    return 0;
}

const FrontendFont* valid_font(const FrontendFontPack* fonts, std::uint32_t index) {
    if (fonts == nullptr || !frontend_font_valid(*fonts, index)) return nullptr;
    return &fonts->fonts[index];
}

}  // namespace VLR_UNITY_ID
}  // namespace

void frontend_text_init_48e640(Bytes widget) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    put8(widget, tw::kVisible, 1);
    put8(widget, tw::kWrap, 0);
    put8(widget, tw::kText, 0);
    widget.put32(tw::kFont, 9);
    widget.put32(tw::kMode, 13);
    widget.puti(tw::kLength, 0);
    widget.puti(tw::kLineLimit, 1024);
    widget.puti(tw::kClipX0, 0);
    widget.puti(tw::kClipY0, 0);
    widget.puti(tw::kClipX1, 0);
    widget.puti(tw::kClipY1, 0);
    put8(widget, tw::kFlagByte, 1);
    widget.put32(tw::kColour, 0xFFDDDDDD);
    widget.putf(tw::kScaleX, kUnit);
    widget.putf(tw::kScaleY, kUnit);
    widget.put32(tw::kFlags, 1);
    widget.puti(tw::kLineHeight, 14);
    widget.puti(tw::kFirstLine, 0);
}

bool frontend_placed_construct_48e4d0(Bytes widget, std::uint32_t& previous_action) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(widget, kPlacedWidgetSize)) return false;
    if (!title_base_construct_48f480(widget.data, static_cast<std::size_t>(widget.size), previous_action))
        return false;
    widget.put32(0, tw::kPlacedVtable);
    widget.putf(tw::kX, 0.0f);
    widget.putf(tw::kY, 0.0f);
    widget.putf(tw::kZ, 0.0f);
    widget.putf(tw::kW, 0.0f);
    return true;
}

bool title_widget_construct_48e590(Bytes widget, std::uint32_t& previous_action) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(widget, tw::kSize)) return false;
    if (!frontend_placed_construct_48e4d0(widget, previous_action)) return false;
    frontend_text_init_48e640(widget);
    widget.put32(0, tw::kVtable);
    return true;
}

void frontend_text_format_construct_48d570(Bytes format) {
    using namespace VLR_UNITY_ID;
    format.require(tf::kSize);
    put8(format, 0, 0);
    format.put32(tf::kFont, 9);
    format.put32(tf::kMode, 4);
    format.puti(tf::kLineLimit, 1024);
    format.puti(tf::kClipX0, 0);
    format.puti(tf::kClipY0, 0);
    format.puti(tf::kClipX1, 480);
    format.puti(tf::kClipY1, 640);
    put8(format, tf::kFlagByte, 1);
    format.put32(tf::kColour, 0xFF3F474A);
    format.putf(tf::kScaleX, kUnit);
    format.putf(tf::kScaleY, kUnit);
    format.putf(tf::kX, kUnit);
    format.putf(tf::kY, kUnit);
    format.put32(tf::kFlags, 1);
}

bool frontend_text_print_48ee80(const PcRaceMemory& memory, Bytes widget, std::uint32_t format,
                                FrontendFormatValues values) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    std::string text = format_guest(memory, format, values);
    // The game's bounded formatter stops at its buffer: the start of a long
    // text stays, terminated.
    if (text.size() >= tw::kTextCapacity) text.resize(tw::kTextCapacity - 1);
    store_text(widget, text);
    return true;
}

void frontend_text_apply_format(Bytes widget, Bytes format) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    format.require(tf::kSize);
    for (std::uint32_t k = 0; k < 5; ++k) widget.put32(tw::kLineLimit + 4 * k, format.u32(tf::kLineLimit + 4 * k));
    if (widget.i32(tw::kClipX1) > widget.i32(tw::kClipX0) && widget.i32(tw::kClipY1) > widget.i32(tw::kClipY0))
        put8(widget, tw::kWrap, 1);
    widget.put32(tw::kFont, format.u32(tf::kFont));
    widget.put32(tw::kColour, format.u32(tf::kColour));
    widget.put32(tw::kMode, format.u32(tf::kMode));
    widget.put32(tw::kScaleY, format.u32(tf::kScaleY));
    widget.put32(tw::kScaleX, format.u32(tf::kScaleX));
    put8(widget, tw::kFlagByte, get8(format, tf::kFlagByte));
    widget.put32(tw::kX, format.u32(tf::kX));
    widget.put32(tw::kY, format.u32(tf::kY));
    widget.put32(tw::kFlags, format.u32(tf::kFlags));
}

bool frontend_text_style_48f2d0(const PcRaceMemory& memory, Bytes widget, std::uint32_t record) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    Bytes format;
    try {
        format = memory.bytes(record, tf::kSize);
    } catch (const PcRaceUnmapped&) {
        return false;
    }
    if (!frontend_text_print_48ee80(memory, widget, record, {})) return false;
    frontend_text_apply_format(widget, format);
    return true;
}

void frontend_text_apply_box(Bytes widget, const FrontendTextBox& box) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    const std::uint32_t* w = box.words;
    widget.put32(tw::kLineLimit, w[1]);
    widget.put32(tw::kClipX0, w[2]);
    widget.put32(tw::kClipY0, w[3]);
    widget.put32(tw::kClipX1, w[4]);
    widget.put32(tw::kClipY1, w[5]);
    const auto left = static_cast<std::int32_t>(w[2]), top = static_cast<std::int32_t>(w[3]);
    const auto right = static_cast<std::int32_t>(w[4]), bottom = static_cast<std::int32_t>(w[5]);
    if (left < right && top < bottom) put8(widget, tw::kWrap, 1);
    widget.put32(tw::kFont, w[7]);
    widget.put32(tw::kColour, w[9]);
    widget.put32(tw::kMode, w[8]);
    widget.put32(tw::kScaleX, w[10]);
    widget.put32(tw::kScaleY, w[11]);
    put8(widget, tw::kFlagByte, static_cast<std::uint8_t>(w[6]));
}

bool frontend_text_box_48f1b0(const PcRaceMemory& memory, Bytes widget, const FrontendTextBox& box,
                              FrontendFormatValues values) {
    if (!frontend_text_print_48ee80(memory, widget, box.words[0], values)) return false;
    frontend_text_apply_box(widget, box);
    return true;
}

bool frontend_text_set_48f280(const PcRaceMemory& memory, Bytes widget, std::uint32_t format, std::uint32_t font,
                              std::uint32_t colour, FrontendFormatValues values) {
    using namespace VLR_UNITY_ID;
    if (!frontend_text_print_48ee80(memory, widget, format, values)) return false;
    widget.put32(tw::kFont, font);
    widget.put32(tw::kColour, colour);
    return true;
}

bool frontend_text_set_48f280(Bytes widget, std::string_view text, std::uint32_t font, std::uint32_t colour) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    std::string_view plain = until_zero(text);
    if (plain.size() >= tw::kTextCapacity) plain = plain.substr(0, tw::kTextCapacity - 1);
    store_text(widget, plain);
    widget.put32(tw::kFont, font);
    widget.put32(tw::kColour, colour);
    return true;
}

std::string_view frontend_text_value_48eec0(Bytes widget) {
    using namespace VLR_UNITY_ID;
    const Bytes area = widget.sub(tw::kText, tw::kTextCapacity);
    const auto* begin = reinterpret_cast<const char*>(area.data);
    const void* end = std::memchr(begin, 0, tw::kTextCapacity);
    if (end == nullptr) throw std::out_of_range("unterminated text widget");
    return std::string_view(begin, static_cast<std::size_t>(static_cast<const char*>(end) - begin));
}

bool frontend_text_setter(std::uint32_t routine, Bytes widget, const std::uint32_t* words, std::size_t count) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    std::size_t takes = 0;
    switch (routine) {
        case 0x48E530: takes = 2; break;
        case 0x48EF30:
        case 0x48EF40:
        case 0x48EED0: takes = 1; break;
        case 0x48EEE0: takes = 4; break;
        default: return false;
    }
    if (count < takes || words == nullptr) return false;
    switch (routine) {
        case 0x48E530:
            widget.put32(tw::kX, words[0]);
            widget.put32(tw::kY, words[1]);
            break;
        case 0x48EF30: widget.put32(tw::kColour, words[0]); break;
        case 0x48EF40: widget.put32(tw::kMode, words[0]); break;
        case 0x48EED0: widget.put32(tw::kLineLimit, words[0]); break;
        case 0x48EEE0: {
            widget.put32(tw::kClipX0, words[0]);
            widget.put32(tw::kClipY0, words[1]);
            widget.put32(tw::kClipX1, words[2]);
            widget.put32(tw::kClipY1, words[3]);
            const auto left = static_cast<std::int32_t>(words[0]), top = static_cast<std::int32_t>(words[1]);
            const auto right = static_cast<std::int32_t>(words[2]), bottom = static_cast<std::int32_t>(words[3]);
            if (left < right && top < bottom) put8(widget, tw::kWrap, 1);
            break;
        }
    }
    return true;
}

void frontend_text_split_48ea50(Bytes widget, std::string_view text, FrontendTextLines& lines) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    std::int32_t limit = widget.i32(tw::kLineLimit);
    if (limit > 128) {
        limit = 128;
        widget.puti(tw::kLineLimit, limit);
    }
    clear_lines(lines, 0);
    if (limit < 2) return;
    const std::string_view s = until_zero(text);
    const std::size_t most = static_cast<std::size_t>(limit - 1);  // 1 to 127
    std::size_t p = 0;
    for (std::size_t i = 0; i < kTextLineCount && p < s.size(); ++i) {
        auto& line = lines[i];
        const std::string_view rest = s.substr(p);
        const std::size_t tag = rest.find(kTextLineBreakTag);
        std::size_t take = 0, skip = 0;
        if (tag != std::string_view::npos && tag < 31) {
            take = tag;
            skip = tag + kTextLineBreakTag.size();
        } else if (rest.size() < most) {
            take = skip = rest.size();
        } else {
            take = skip = most;
            // The text's terminator may be the character at the limit; it is
            // no space.
            for (std::size_t k = most; k >= 1; --k) {
                if (k < rest.size() && rest[k] == ' ') {
                    take = k;
                    skip = k + 1;
                    break;
                }
            }
        }
        if (take > 0) std::memcpy(line.data(), rest.data(), take);
        line[take] = 0;
        p += skip;
    }
}

void frontend_text_wrap_48eb60(Bytes widget, const FrontendFont& font, const FrontendTextStyle& style,
                               FrontendTextLines& lines) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    // Every line is refilled or emptied, whatever the first line says.
    clear_lines(lines, 0);
    const std::int32_t width = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(widget.i32(tw::kClipX1)) - static_cast<std::uint32_t>(widget.i32(tw::kClipX0)));
    const std::string_view s = widget_text(widget);
    FrontendTextStyle measure_style = style;
    measure_style.flags = 0x100;

    std::int64_t j = -static_cast<std::int64_t>(widget.i32(tw::kFirstLine));
    std::array<char, kTextLineBytes> word{};
    std::size_t wl = 0;  // characters in the word
    std::size_t c = 0;   // characters placed on the line
    std::int32_t placed = 0;  // width of the placed characters

    auto stored = [&]() { return j >= 0 && j < static_cast<std::int64_t>(kTextLineCount); };
    // Ends line j at c characters; false once the 16th line is done.
    auto end_line = [&]() {
        if (stored()) lines[static_cast<std::size_t>(j)][c] = 0;
        ++j;
        c = 0;
        placed = 0;
        return j < static_cast<std::int64_t>(kTextLineCount);
    };
    auto place_word = [&]() {
        if (stored() && wl > 0) std::memcpy(lines[static_cast<std::size_t>(j)].data() + c, word.data(), wl);
        c += wl;
    };

    std::size_t idx = 0;
    while (idx <= s.size()) {
        const char ch = idx < s.size() ? s[idx] : '\0';
        const bool is_break = ch == '\0' || ch == '\n' || ch == ' ' || ch == '-';
        if (!is_break && c + wl < 127) {
            word[wl++] = ch;
            const std::int32_t w = measure(font, measure_style, std::string_view(word.data(), wl));
            if (wrapping::add(placed, w) <= width) {
                ++idx;
                continue;
            }
            if (c > 0) {
                // The word, with this character, moves on to the next line.
                if (!end_line()) return;
                ++idx;
                continue;
            }
            // The word alone is too wide: it becomes a line of its own and the
            // character is read again.
            --wl;
            if (wl == 0) {
                // Not even this one character fits an empty line: every later
                // line would be empty as well.
                return;
            }
            place_word();
            wl = 0;
            if (!end_line()) return;
            continue;
        }
        // A break character, or a line that is full: the word goes onto it.
        const std::size_t word_length = wl;
        place_word();
        wl = 0;
        if (c >= 127 || ch == '\0' || ch == '\n') {
            // The character itself is not stored.
            if (!end_line()) return;
        } else {
            // A space or '-' follows the word on the line; c is below 127 here.
            word[word_length] = ch;
            placed =
                wrapping::add(placed, measure(font, measure_style, std::string_view(word.data(), word_length + 1)));
            if (stored()) lines[static_cast<std::size_t>(j)][c] = ch;
            ++c;
        }
        ++idx;
    }
}

FrontendTextStyle frontend_text_style(Bytes widget) {
    using namespace VLR_UNITY_ID;
    FrontendTextStyle style;
    // The draws select the widget's font, which sets both scales to 1.0,
    // then its scales, and the text layer keeps a scale it is handed as 0.0
    // (either sign): such a widget draws and measures at 1.0 on that axis.
    const float x = widget.f32(tw::kScaleX), y = widget.f32(tw::kScaleY);
    style.scale_x = x != 0.0f ? x : 1.0f;
    style.scale_y = y != 0.0f ? y : 1.0f;
    style.colour = widget.u32(tw::kColour);
    style.mode = widget.u32(tw::kMode);
    style.flags = widget.u32(tw::kFlags);
    return style;
}

bool frontend_text_draw_wrapped_48f0b0(Bytes widget, const FrontendFont& font, std::uint32_t font_index,
                                       FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    const FrontendTextStyle style = frontend_text_style(widget);
    frontend_text_wrap_48eb60(widget, font, style, lines);
    const std::uint32_t flags = widget.u32(tw::kFlags);
    const std::int32_t line_height = widget.i32(tw::kLineHeight);
    const std::int32_t x = trunc_i32(widget.f32(tw::kX));
    const std::int32_t y = trunc_i32(widget.f32(tw::kY));
    std::int32_t offset = 0;
    if ((flags & 0x3000) != 0) {
        const std::int32_t block = wrapping::mul(used_lines(lines), line_height);
        offset = (flags & 0x1000) != 0 ? block / 2 : block;
    }
    std::array<char, kTextLineBytes> shown{};
    for (std::size_t i = 0; i < kTextLineCount; ++i) {
        if (lines[i][0] == 0) continue;
        const std::int32_t line_y =
            wrapping::sub(wrapping::add(y, wrapping::mul(static_cast<std::int32_t>(i), line_height)), offset);
        if (!draw_at(font, font_index, style, x, line_y, line_as_format(lines[i], shown), glyphs)) return false;
    }
    return true;
}

bool frontend_text_draw_split_48f040(Bytes widget, const FrontendFont* font, std::uint32_t font_index,
                                     FrontendTextLines& lines, std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    // The split needs no font: with none, the lines are split all the same
    // and only a line to draw is refused, as the text layer refuses a draw
    // without a font.
    frontend_text_split_48ea50(widget, widget_text(widget), lines);
    const FrontendTextStyle style = frontend_text_style(widget);
    const std::int32_t line_height = widget.i32(tw::kLineHeight);
    const std::int32_t x = trunc_i32(widget.f32(tw::kX));
    const std::int32_t y = trunc_i32(widget.f32(tw::kY));
    std::array<char, kTextLineBytes> shown{};
    for (std::size_t i = 0; i < kTextLineCount; ++i) {
        if (lines[i][0] == 0) continue;
        const std::int32_t line_y = wrapping::add(y, wrapping::mul(static_cast<std::int32_t>(i), line_height));
        if (font == nullptr) return false;
        if (!draw_at(*font, font_index, style, x, line_y, line_as_format(lines[i], shown), glyphs)) return false;
    }
    return true;
}

bool frontend_text_display_48f3c0(Bytes widget, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                  std::vector<FrontendGlyph>& glyphs) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    if (get8(widget, tw::kVisible) == 0) return true;
    const std::uint32_t font_index = widget.u32(tw::kFont);
    const FrontendFont* font = valid_font(fonts, font_index);
    if (font == nullptr) return false;
    if (!std::isfinite(widget.f32(tw::kX)) || !std::isfinite(widget.f32(tw::kY))) return false;
    if (get8(widget, tw::kWrap) != 0) return frontend_text_draw_wrapped_48f0b0(widget, *font, font_index, lines, glyphs);
    const std::int32_t length = widget.i32(tw::kLength);
    const std::int32_t limit = widget.i32(tw::kLineLimit);
    if (length > 0 && (limit == 0 || length < limit)) {
        return draw_at(*font, font_index, frontend_text_style(widget), trunc_i32(widget.f32(tw::kX)),
                       trunc_i32(widget.f32(tw::kY)), widget_text(widget), glyphs);
    }
    if (limit > 1 && length > limit) return frontend_text_draw_split_48f040(widget, font, font_index, lines, glyphs);
    return true;
}

bool frontend_text_scroll_48e6d0(Bytes widget, const FrontendFont& font, std::uint32_t font_index,
                                 std::string_view text, std::string_view space, std::int32_t x, std::int32_t top,
                                 std::int32_t right, std::int32_t bottom, std::int32_t first,
                                 std::vector<FrontendGlyph>& glyphs, std::uint32_t& below) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    constexpr std::size_t kMost = 255;  // characters of a line with its word
    below = 0;
    FrontendTextStyle style = frontend_text_style(widget);
    style.flags |= 0x100;
    const std::int32_t space_width = measure(font, style, until_zero(space));
    const std::int32_t h = widget.i32(tw::kLineHeight);
    const std::int32_t width = wrapping::sub(right, x);
    std::int32_t y = wrapping::sub(top, wrapping::mul(first, h));
    const std::int32_t last_y = wrapping::sub(bottom, h);

    std::array<char, 272> line{}, word{};
    std::size_t ll = 0, wl = 0;
    // The word buffer's text as the game keeps it: only a word character
    // rewrites it, so a separator that finds no word (two in a row) counts
    // the width of what it still holds, the previous word, again.
    std::size_t held = 0;
    std::int32_t line_width = 0, word_width = 0;
    auto emit = [&]() {
        bool drawn = true;
        if (top <= y && y <= last_y)
            drawn = draw_at(font, font_index, style, x, y, std::string_view(line.data(), ll), glyphs);
        else if (y > last_y)
            ++below;
        y = wrapping::add(y, h);
        ll = 0;
        line_width = 0;
        return drawn;
    };

    const std::string_view s = until_zero(text);
    std::size_t idx = 0;
    while (idx <= s.size()) {
        const char ch = idx < s.size() ? s[idx] : '\0';
        const bool is_break = ch == '\0' || ch == '\n' || ch == ' ';
        if (!is_break && ll + wl < kMost) {
            word[wl++] = ch;
            held = wl;
            word_width = measure(font, style, std::string_view(word.data(), wl));
            if (wrapping::add(line_width, word_width) <= width) {
                ++idx;
                continue;
            }
            if (ll > 0) {
                // The word, with this character, moves on to the next line.
                if (!emit()) return false;
                ++idx;
                continue;
            }
            // The word alone is too wide: all but its last character make a
            // line of their own and that character is read again. A
            // character wider than the box on its own would make the game
            // emit empty lines for ever: it is a line of its own, and the
            // walk moves on.
            if (wl == 1) {
                line[0] = ch;
                ll = 1;
                wl = 0;
                word_width = 0;
                if (!emit()) return false;
                ++idx;
                continue;
            }
            --wl;
            held = wl;
            std::memcpy(line.data(), word.data(), wl);
            ll = wl;
            wl = 0;
            word_width = 0;
            if (!emit()) return false;
            continue;
        }
        // A break character, or a line that is full: the word goes onto it.
        if (wl > 0) std::memcpy(line.data() + ll, word.data(), wl);
        ll += wl;
        const std::int32_t placed = wl > 0 ? word_width : measure(font, style, std::string_view(word.data(), held));
        wl = 0;
        word_width = 0;
        if (ll >= kMost || ch == '\0' || ch == '\n') {
            if (!emit()) return false;
        } else {
            line[ll++] = ' ';
            line_width = wrapping::add(line_width, wrapping::add(space_width, placed));
        }
        ++idx;
    }
    return true;
}

bool frontend_text_height_48ef90(Bytes widget, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                 std::int32_t& height) {
    using namespace VLR_UNITY_ID;
    widget.require(tw::kSize);
    const std::int32_t line_height = widget.i32(tw::kLineHeight);
    const bool wrapped = get8(widget, tw::kWrap) != 0;
    const std::int32_t length = widget.i32(tw::kLength);
    const std::int32_t limit = widget.i32(tw::kLineLimit);
    if (!wrapped && length > 0 && (limit == 0 || length < limit)) {
        height = line_height;
        return true;
    }
    if (wrapped) {
        const FrontendFont* font = valid_font(fonts, widget.u32(tw::kFont));
        if (font == nullptr) return false;
        frontend_text_wrap_48eb60(widget, *font, frontend_text_style(widget), lines);
    }
    height = wrapping::mul(line_height, std::max<std::int32_t>(used_lines(lines), 1));
    return true;
}

}  // namespace velora::platform
