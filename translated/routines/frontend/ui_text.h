// The toolkit's text routines that run as translations: the text cursor
// read, the clip span of drawn glyphs, the small-scale measure, the advance
// of one character, the two ways a text widget draws its lines through the
// shared line table, and the scrolling text box that lays a text out by
// measured width in buffers of its own.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/frontend/frontend_widgets.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace ui_text {
// Text state words: the cursor's current position (the line start sits
// four bytes lower) and the glyph clip span.
inline constexpr u32 kCursorX = 0x956BB8, kCursorY = 0x956BBA;
inline constexpr u32 kClipLeft = 0x95B21C, kClipRight = 0x76F7E4;
inline constexpr u32 kScreenWidth = 640;

// Text services, all caller-popped.
inline constexpr u32 kTextWidth = 0x42C480;  // eax = text, one float argument
inline constexpr u32 kSetFlags = 0x42C360, kSelectFont = 0x42CA60, kSetScale = 0x42CC60, kSetMode = 0x42CCB0,
                     kSetColour = 0x42CCA0, kPen = 0x42CC00, kDraw = 0x42CDD0;
inline constexpr u32 kSmallScale = 0x3E99999A;  // 0.3

// The shared line table the split and wrap routines fill.
inline constexpr u32 kLineTable = 0x8303E8, kLineBytes = 128, kLines = 16;
inline constexpr u32 kSplit = 0x48EA50;  // ecx = widget, the text's address, pops it
inline constexpr u32 kWrapLines = 0x48EB60;

// Text widget fields beyond the format record's.
inline constexpr u32 kText = 0x4E, kLineHeight = 0x484;

// The scrolling box's game strings: the draw format and the word space.
inline constexpr u32 kLineFormat = 0x626468, kSpace = 0x62646C;
inline constexpr u32 kMaxLine = 255;

// Font record fields the advance reads.
inline constexpr u32 kFontWidths = 4, kFontKerning = 8, kFontKernRow = 32, kFontScale = 36, kFontFirst = 52,
                     kFontCount = 56, kFontSpacing = 60;

// Truncation toward zero of an x87 value to a 32-bit integer; outside the
// range (and NaN) the integer indefinite 0x80000000.
inline i32 trunc32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return static_cast<i32>(0x80000000u);
    return static_cast<i32>(v);
}
}  // namespace ui_text

// 0x42CC30: the text cursor into two optional words. ECX and EDX end
// holding what was stored (as they were when nothing is).
template <class S>
u32 F_42cc30(Ctx<S>& k, u32 x_out, u32 y_out) {
    using namespace ui_text;
    if (x_out != 0) {
        k.c.ecx = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(kCursorX))));
        k.w32(x_out, k.c.ecx);
    }
    if (y_out != 0) {
        k.c.edx = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(kCursorY))));
        k.w32(y_out, k.c.edx);
    }
    return y_out;
}

// 0x42C820: the columns drawn glyphs are cut to; EAX = left, ECX = right.
template <class S>
u32 F_42c820(Ctx<S>& k, u32 left, u32 right) {
    k.w32(ui_text::kClipLeft, left);
    k.w32(ui_text::kClipRight, right);
    k.c.ecx = right;
    return left;
}

// 0x42C840: the clip span back to the whole screen width.
template <class S>
void F_42c840(Ctx<S>& k) {
    k.w32(ui_text::kClipLeft, 0);
    k.w32(ui_text::kClipRight, ui_text::kScreenWidth);
}

// 0x42C370: a text's width at the small scale; the measure leaves its
// float argument for this routine's caller frame to drop.
template <class S>
u32 F_42c370(Ctx<S>& k, u32 text) {
    return k.external(ui_text::kTextWidth, kit::Eax{text}, ui_text::kSmallScale);
}

// 0x42C410: the advance of character c followed by `next` (0: none) in the
// font at eax. A kerned pair takes the kerning byte off and no spacing;
// otherwise the font's spacing is added. The product with the font's scale
// is left on the x87 stack for the runtime's conversion, which truncates.
// A name byte from a peer may lie outside the font: such a character
// advances by nothing, and such a following character takes no kerning,
// so neither index walks past the tables the record's glyph count sizes.
template <class S>
kit::Tail F_42c410(Ctx<S>& k, kit::Eax font, kit::Ecx c, kit::Edi next) {
    using namespace ui_text;
    const u32 first = k.r32(font + kFontFirst);
    const u32 count = k.r32(font + kFontCount);
    const u32 d = c - first;
    if (d >= count) return k.done(0);
    const i32 w = static_cast<std::int8_t>(k.r8(k.r32(font + kFontWidths) + 2 * d + 1));
    const u32 kerning = k.r32(font + kFontKerning);
    if (kerning != 0 && next != 0 && next - first < count) {
        const i32 row = static_cast<std::int16_t>(k.r16(font + kFontKernRow));
        const i32 kern = static_cast<std::int8_t>(k.r8(kerning + d * static_cast<u32>(row) + (next - first)));
        k.fld(static_cast<double>(static_cast<i32>(static_cast<u32>(w) - static_cast<u32>(kern))));
    } else {
        k.fld(static_cast<double>(w));
        k.fadd(k.rf(font + kFontSpacing));
    }
    k.fmul(k.rf(font + kFontScale));
    return k.template jump<0x582194>();
}

namespace ui_text {
// A line goes to the draw as its format, with no values. A "%" that starts
// anything but "%%" (a peer's name may hold one) is drawn as written, as the
// native widgets draw it: the line goes as a copy on the stack with that
// "%" doubled, so that no value the call never passed is read and no
// conversion the draw does not know refuses the draw. A line without one
// goes as it stands.
template <class S>
u32 draw_line(Ctx<S>& k, u32 line) {
    const auto pair_at = [&](u32 i) { return i + 1 < kLineBytes && k.r8(line + i + 1) == '%'; };
    bool stray = false;
    for (u32 i = 0; i < kLineBytes && !stray && k.r8(line + i) != 0; ++i) {
        if (k.r8(line + i) != '%') continue;
        if (pair_at(i))
            ++i;
        else
            stray = true;
    }
    if (!stray) return k.external(kDraw, line);
    Locals copy(k.c, 2 * kLineBytes + 1);
    u32 n = 0;
    for (u32 i = 0; i < kLineBytes && k.r8(line + i) != 0; ++i) {
        const u8 ch = k.r8(line + i);
        k.w8(copy.at(n++), ch);
        if (ch != '%') continue;
        k.w8(copy.at(n++), '%');
        if (pair_at(i)) ++i;
    }
    k.w8(copy.at(n), 0);
    return k.external(kDraw, copy.at(0));
}

// Pixel position of a text widget, truncated toward zero.
template <class S>
std::pair<i32, i32> widget_pen(Ctx<S>& k, u32 widget) {
    return {trunc32(k.rf(widget + widget::kX)), trunc32(k.rf(widget + widget::kY))};
}
}  // namespace ui_text

// 0x48F040: the widget's text split by character count into the line
// table, each non-empty line drawn at its own row (an empty one keeps its
// place). EAX is the last line's draw, 0 when the last line is empty.
template <class S>
u32 F_48f040(Ctx<S>& k, u32 self) {
    using namespace ui_text;
    k.c.ecx = self;
    k.external_pops(kSplit, self + kText);
    const auto [x, y] = widget_pen(k, self);
    u32 eax = 0;
    for (u32 i = 0; i < kLines; ++i) {
        const u32 line = kLineTable + kLineBytes * i;
        if (k.r8(line) == 0) {
            eax = 0;
            continue;
        }
        const u32 height = k.r32(self + kLineHeight);
        k.external(kPen, static_cast<u32>(x), static_cast<u32>(y) + i * height);
        eax = draw_line(k, line);
    }
    return eax;
}

// 0x48F0B0: the widget's text wrapped to its clip width, the block of lines
// centred on the widget's y (flag 0x1000) or standing on it (0x2000); the
// block's height counts every line up to the last non-empty one.
template <class S>
u32 F_48f0b0(Ctx<S>& k, u32 self) {
    using namespace ui_text;
    k.c.ecx = self;
    k.external(kWrapLines);
    u32 eax = k.external(kSetFlags, k.r32(self + widget::kFlags));
    const auto [x, y] = widget_pen(k, self);
    const u32 flags = k.r32(self + widget::kFlags);
    i32 offset = 0;
    if ((flags & 0x3000) != 0) {
        u32 n = 0;
        for (u32 i = 0; i < kLines; ++i)
            if (k.r8(kLineTable + kLineBytes * i) != 0) n = i + 1;
        const i32 h = static_cast<i32>(n * k.r32(self + kLineHeight));
        offset = (flags & 0x1000) != 0 ? h / 2 : h;
    }
    for (u32 i = 0; i < kLines; ++i) {
        const u32 line = kLineTable + kLineBytes * i;
        if (k.r8(line) == 0) continue;
        k.external(kSetFlags, k.r32(self + widget::kFlags));
        const u32 height = k.r32(self + kLineHeight);
        k.external(kPen, static_cast<u32>(x), static_cast<u32>(y) + i * height - static_cast<u32>(offset));
        eax = draw_line(k, line);
    }
    return eax;
}

namespace ui_text {
// The scrolling box's walk: its rectangle, pen row and the two guest-stack
// buffers of the line and word being assembled.
template <class S>
struct ScrollBox {
    Ctx<S>& k;
    u32 widget;
    i32 x0, y0, y1;
    i32 y;
    u32 line, word;
    u32 below = 0;

    u32 flags() const { return k.r32(widget + widget::kFlags) | 0x100; }
    i32 height() const { return static_cast<i32>(k.r32(widget + kLineHeight)); }
    // A line inside the box is drawn, one below it counted, one above it
    // (scrolled off) skipped.
    void emit() {
        const i32 h = height();
        // The last row a line fits from, in 32 bits as the game takes it.
        const i32 last = static_cast<i32>(static_cast<u32>(y1) - static_cast<u32>(h));
        if (y >= y0 && y <= last) {
            k.external(kPen, static_cast<u32>(x0), static_cast<u32>(y));
            k.external(kDraw, kLineFormat, line);
            k.external(kSetFlags, flags());
        } else if (y > last) {
            ++below;
        }
        y = static_cast<i32>(static_cast<u32>(y) + static_cast<u32>(h));
    }
    i32 measure(u32 text) { return static_cast<i32>(k.template call<0x42c370>(text)); }
};
}  // namespace ui_text

// 0x48E6D0: `text` laid out in the rectangle (x0, y0)-(x1, y1) in the
// widget's style, breaking at spaces and newlines by measured width and
// starting `scroll` lines above the top; the result counts the lines that
// fell below the rectangle. A word wider than the box is cut where it stops
// fitting; a character wider than the box on its own is put on a line by
// itself, so the walk always moves on.
template <class S>
u32 F_48e6d0(Ctx<S>& k, u32 self, u32 text, i32 x0, i32 y0, i32 x1, i32 y1, i32 scroll) {
    using namespace ui_text;
    // Word buffer (256 bytes) then line buffer (260), the frame on 8 bytes.
    constexpr u32 kWordBytes = 256, kFrame = kWordBytes + 260;
    Locals frame(k.c, kFrame + ((k.c.esp - kFrame) & 7));
    ScrollBox<S> box{k, self, x0, y0, y1, 0, frame.at(kWordBytes), frame.at(0)};

    k.external(kSelectFont, k.r32(self + widget::kFont));
    k.external(kSetScale, k.r32(self + widget::kScaleX), k.r32(self + widget::kScaleY));
    k.external(kSetMode, k.r32(self + widget::kMode));
    k.external(kSetColour, k.r32(self + widget::kColour));
    k.external(kSetFlags, box.flags());
    box.y = static_cast<i32>(static_cast<u32>(y0) - static_cast<u32>(scroll) * static_cast<u32>(box.height()));
    const i32 available = static_cast<i32>(static_cast<u32>(x1) - static_cast<u32>(x0));
    const i32 space = box.measure(kSpace);

    const u32 word = box.word, line = box.line;
    k.w8(word, 0);
    u32 c = 0, n_word = 0;
    i32 width = 0;
    u32 n = 0;
    while (k.r8(text + n) != 0) ++n;

    for (u32 index = 0; index <= n;) {
        const u8 ch = k.r8(text + index);
        const bool separator = ch == 0 || ch == '\n' || ch == ' ';
        if (!separator && n_word + c != kMaxLine) {
            k.w8(word + n_word, ch);
            k.w8(word + n_word + 1, 0);
            const i32 w = box.measure(word);
            if (w + width <= available) {
                ++n_word;
            } else if (c > 0) {
                k.w8(line + c, 0);
                box.emit();
                width = 0;
                c = 0;
                ++n_word;
            } else if (n_word > 0) {
                // The piece that fits goes out; the character starts the next word.
                k.w8(word + n_word, 0);
                k.copy(line, word, n_word);
                k.w8(line + n_word, 0);
                box.emit();
                c = 0;
                n_word = 0;
                continue;
            } else {
                // Wider than the box alone: a line of its own.
                k.w8(line, ch);
                k.w8(line + 1, 0);
                box.emit();
                c = 0;
            }
            ++index;
            continue;
        }
        k.copy(line + c, word, n_word);
        const u32 end = c + n_word;
        const i32 kept = box.measure(word);  // the previous word again after two separators
        if (end != kMaxLine && ch != 0 && ch != '\n') {
            k.w8(line + end, ' ');
            width = static_cast<i32>(static_cast<u32>(width) + static_cast<u32>(space) + static_cast<u32>(kept));
            c = end + 1;
        } else {
            k.w8(line + end, 0);
            box.emit();
            width = 0;
            c = 0;
        }
        n_word = 0;
        ++index;
    }
    return box.below;
}

}  // namespace vlrx86::body
