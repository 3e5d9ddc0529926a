// The dispatch rows of the network screens' widgets and of the race setup
// record. Texts, labels and bars keep the frontend's bodies: each row takes
// a bounded byte view of the object in the network module's memory and
// hands it to the frontend's routine, with the glyphs and images going to
// the frontend's frame lists and one line table shared by every widget.
// The allocation-state stack and the vector steps live on network memory
// and are answered here.
#include "lan/lan_widgets.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "lan/lan_local.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/x87_vector.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::as_float;
using lan_local::refused;

using driving::Bytes;
namespace tw = text_widget;

constexpr u32 kStackSlots = 0x7B1194;
constexpr u32 kStackCount = 0x7B11C0;
constexpr u32 kStackDepth = 4;
constexpr u32 kUnit = 0x62806C;  // the game's 1.0
constexpr u32 kPrintWords = 16;
using lan_local::kWordSpace;  // the game's word space text

Bytes view(N& n, u32 address, u32 size) { return n.memory.bytes(address, size); }

FrontendTextLines& lines(N& n) { return n.state.widgets.lines; }

// The rows that read or fill the line table.
bool uses_lines(u32 address) {
    switch (address) {
    case 0x48EA50: case 0x48EB60: case 0x48EF90: case 0x48F040: case 0x48F0B0: case 0x48F3C0:
    case 0x48DDA0: case 0x48D0C0: case 0x48CEF0: case 0x48C5F0:
        return true;
    default:
        return false;
    }
}

// The line table is the game's, at guest 0x8303E8 where the module maps
// it: the translations split into it and draw from it, so a native row
// that uses it works on a host copy loaded from there and stores it back
// when it ends (a refusal included), and a translated draw after a native
// split sees the split's lines. Only the outermost such row loads and
// stores; a row it reaches in turn works on the same copy.
class SharedLines {
public:
    SharedLines(N& n, u32 address) : n_(n) {
        if (!uses_lines(address) || depth_ > 0) return;
        const Bytes table = guest_table();
        if (table.data == nullptr) return;
        active_ = true;
        ++depth_;
        for (u32 i = 0; i < kTextLineCount; ++i)
            for (u32 k = 0; k < kTextLineBytes; ++k) lines(n_)[i][k] = static_cast<char>(table.data[i * kTextLineBytes + k]);
    }
    ~SharedLines() {
        if (!active_) return;
        --depth_;
        const Bytes table = guest_table();
        if (table.data == nullptr) return;
        for (u32 i = 0; i < kTextLineCount; ++i)
            for (u32 k = 0; k < kTextLineBytes; ++k) table.data[i * kTextLineBytes + k] = static_cast<std::uint8_t>(lines(n_)[i][k]);
    }
    SharedLines(const SharedLines&) = delete;
    SharedLines& operator=(const SharedLines&) = delete;

private:
    static constexpr u32 kTable = 0x8303E8;
    Bytes guest_table() const {
        if (n_.memory.find(kTable, kTextLineCount * kTextLineBytes) == nullptr) return {};
        return n_.memory.bytes(kTable, kTextLineCount * kTextLineBytes);
    }
    N& n_;
    bool active_ = false;
    static inline u32 depth_ = 0;
};
std::vector<FrontendGlyph>& glyphs(N& n) { return native_frontend_lists(n.ctx).glyphs; }
std::vector<FrontendListImage>& images(N& n) { return native_frontend_lists(n.ctx).images; }
const FrontendFontPack* fonts(N& n) { return n.ctx.frontend.font_pack; }

const FrontendFont* font_of(N& n, u32 index) {
    const FrontendFontPack* pack = fonts(n);
    if (pack == nullptr || index > 9 || pack->fonts[index].index != index) return nullptr;
    return &pack->fonts[index];
}

// Prints a format with up to 16 argument words into the widget through the
// frontend's body, which cuts a text of 1,024 characters or more to 1,023:
// a long name or message leaves the widget holding its start rather than
// its old text. With `style`, the font and colour are stored too.
void print(N& n, u32 address, u32 widget, u32 format, const u32* words, u32 count, bool style, u32 font,
           u32 colour) {
    const Bytes w = view(n, widget, tw::kSize);
    const FrontendFormatValues values{words, count < kPrintWords ? count : kPrintWords};
    const bool ok = style ? frontend_text_set_48f280(n.memory, w, format, font, colour, values)
                          : frontend_text_print_48ee80(n.memory, w, format, values);
    if (!ok) refused(address);
}

}  // namespace

// ---- The allocation-state stack: four slots and a count on network memory.
void push_440d50(N& n, u32 value) {
    const u32 count = n.memory.u32(kStackCount);
    if (count > kStackDepth - 1) return;
    n.memory.put32(kStackSlots + 4 * count, value);
    n.memory.put32(kStackCount, count + 1);
}

// A pop lowers the count without a bound, as the game does (an unbalanced
// pop wraps it, and every later push is then dropped), and answers the
// word above the old top, which no caller reads; the word is read before
// the count is written, so a count that sends it off the map refuses the
// call before anything is written.
u32 pop_440d70(N& n) {
    const u32 count = n.memory.u32(kStackCount);
    const u32 above = n.memory.u32(kStackSlots + 4 * count);
    n.memory.put32(kStackCount, count - 1);
    return above;
}

namespace {

// Component by component, each read and written before the next, as the
// game's routines go: vectors that overlap read what the earlier
// components wrote.
void vadd_40ef10(N& n, u32 destination, u32 source) {
    using driving::X87;
    for (const u32 o : {0u, 4u, 8u})
        n.memory.putf(destination + o, (X87(n.memory.f32(destination + o)) + X87(n.memory.f32(source + o))).stored());
}

void vscale_40f050(N& n, u32 destination, u32 source, u32 factor) {
    using driving::X87;
    const X87 s(as_float(factor));
    for (const u32 o : {0u, 4u, 8u}) n.memory.putf(destination + o, (s * X87(n.memory.f32(source + o))).stored());
}

// The motion record through the frontend's one body, with the game's 1.0
// read from the image.
void mover_445e60(N& n, u32 record, u32 tx_bits, u32 ty_bits, u32 duration_bits) {
    frontend_motion_445e60(n.memory.bytes(record, 37), as_float(tx_bits), as_float(ty_bits), as_float(duration_bits),
                           n.memory.f32(kUnit));
}

}  // namespace

u32 text_width_42c370(N& n, u32 text) {
    const FrontendFont* font = font_of(n, 9);
    if (font == nullptr) throw std::runtime_error("network: 42C370 font 9 not loaded");
    FrontendTextStyle style;
    style.mode = 4;
    style.flags = 0x100;
    return static_cast<u32>(frontend_text_width_42c480(*font, style, guest_string(n.memory, text), 0.3f));
}

bool widget_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    PcRaceMemory& m = n.memory;
    const u32 self = ecx;
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    auto check = [&](bool ok) {
        if (!ok) refused(address);
    };
    const SharedLines shared(n, address);
    switch (address) {
    // ---- Text widget and text format record
    case 0x48D570:
        frontend_text_format_construct_48d570(view(n, self, text_format::kSize));
        return give(self);
    case 0x48E590:
        check(title_widget_construct_48e590(view(n, self, tw::kSize), n.ctx.frontend.screens.input_word));
        return give(self);
    case 0x48E640: frontend_text_init_48e640(view(n, self, tw::kSize)); return give(0);
    case 0x48EE80:
        print(n, address, arg(0), arg(1), count > 2 ? args + 2 : nullptr, count > 2 ? count - 2 : 0, false, 0, 0);
        return give(0);
    case 0x48F280:
        print(n, address, arg(0), arg(1), count > 4 ? args + 4 : nullptr, count > 4 ? count - 4 : 0, true, arg(2),
              arg(3));
        return give(0);
    case 0x48E4D0:
        check(frontend_placed_construct_48e4d0(view(n, self, kPlacedWidgetSize), n.ctx.frontend.screens.input_word));
        return give(self);
    case 0x48F1B0: {
        FrontendTextBox box;
        for (u32 i = 0; i < 12; ++i) box.words[i] = arg(1 + i);
        const FrontendFormatValues values{count > 13 ? args + 13 : nullptr,
                                          count > 13 ? std::min<u32>(count - 13, kPrintWords) : 0};
        check(frontend_text_box_48f1b0(m, view(n, arg(0), tw::kSize), box, values));
        return give(0);
    }
    case 0x48F2D0: check(frontend_text_style_48f2d0(m, view(n, self, tw::kSize), arg(0))); return give(0);
    case 0x48E6D0: {
        const Bytes w = view(n, self, tw::kSize);
        const u32 index = w.u32(tw::kFont);
        const FrontendFont* font = font_of(n, index);
        if (font == nullptr) refused(address);
        u32 below = 0;
        check(frontend_text_scroll_48e6d0(w, *font, index, guest_string(m, arg(0)), guest_string(m, kWordSpace),
                                          static_cast<std::int32_t>(arg(1)), static_cast<std::int32_t>(arg(2)),
                                          static_cast<std::int32_t>(arg(3)), static_cast<std::int32_t>(arg(4)),
                                          static_cast<std::int32_t>(arg(5)), glyphs(n), below));
        return give(below);
    }
    case 0x48EA50:
        frontend_text_split_48ea50(view(n, self, tw::kSize), guest_string(m, arg(0)), lines(n));
        return give(0);
    case 0x48EB60: {
        const Bytes w = view(n, self, tw::kSize);
        const FrontendFont* font = font_of(n, w.u32(tw::kFont));
        if (font == nullptr) refused(address);
        frontend_text_wrap_48eb60(w, *font, frontend_text_style(w), lines(n));
        return give(0);
    }
    case 0x48EF90: {
        std::int32_t height = 0;
        check(frontend_text_height_48ef90(view(n, self, tw::kSize), fonts(n), lines(n), height));
        return give(static_cast<u32>(height));
    }
    // Without the widget's font (no font pack loaded) the text is still
    // split, and the draw refused only at a line to draw, as the text layer
    // refuses a draw without a font: a text of no line answers. The wrap
    // measures its words in the font, and refuses without it.
    case 0x48F040: {
        const Bytes w = view(n, self, tw::kSize);
        const u32 index = w.u32(tw::kFont);
        check(frontend_text_draw_split_48f040(w, font_of(n, index), index, lines(n), glyphs(n)));
        return give(0);
    }
    case 0x48F0B0: {
        const Bytes w = view(n, self, tw::kSize);
        const u32 index = w.u32(tw::kFont);
        const FrontendFont* font = font_of(n, index);
        if (font == nullptr) refused(address);
        check(frontend_text_draw_wrapped_48f0b0(w, *font, index, lines(n), glyphs(n)));
        return give(0);
    }
    case 0x48F3C0:
        check(frontend_text_display_48f3c0(view(n, self, tw::kSize), fonts(n), lines(n), glyphs(n)));
        return give(0);

    // ---- Scrolling label
    case 0x4EDC80: check(frontend_scroll_text_construct_4edc80(view(n, self, scroll_text::kSize))); return give(self);
    case 0x4EDAF0:
        check(frontend_scroll_text_init_4edaf0(view(n, self, scroll_text::kSize), font_of(n, 9),
                                               guest_string(m, arg(0)), static_cast<std::int32_t>(arg(1)),
                                               static_cast<std::int32_t>(arg(2)), static_cast<std::int32_t>(arg(3)),
                                               arg(4)));
        return give(0);
    case 0x4EDCF0:
        check(frontend_scroll_text_set_4edcf0(view(n, self, scroll_text::kSize), font_of(n, 9), guest_string(m, arg(0))));
        return give(0);
    case 0x4EDD50:
        check(label_text_4edd50(view(n, self, scroll_text::kSize), font_of(n, 9), guest_string(m, arg(0))));
        return give(0);
    case 0x4EDB90:
        check(frontend_scroll_text_draw_4edb90(view(n, self, scroll_text::kSize), font_of(n, 9), glyphs(n)));
        return give(0);

    // ---- Value bar
    case 0x51F580:
        // x and y are the callers' f32 bits; width and layer integers.
        frontend_bar_set_51f580(view(n, self, item_bar::kSize), std::bit_cast<float>(arg(0)),
                                std::bit_cast<float>(arg(1)), static_cast<std::int32_t>(arg(2)),
                                static_cast<std::int32_t>(arg(3)));
        return give(0);
    case 0x51F5B0: frontend_bar_draw_51f5b0(view(n, self, item_bar::kSize), images(n)); return give(0);

    // ---- Allocation-state stack, vectors and motion
    case 0x440D50: push_440d50(n, arg(0)); return give(0);
    case 0x440D70: return give(pop_440d70(n));
    case 0x40EF10: vadd_40ef10(n, arg(0), arg(1)); return give(0);
    case 0x40F050: vscale_40f050(n, arg(0), arg(1), arg(2)); return give(0);
    case 0x445E60: mover_445e60(n, self, arg(0), arg(1), arg(2)); return give(0);

    // ---- Race setup record and name checks
    case 0x48F930: setup_unpack_490f50(n, kSetupRecord); return give(0);
    case 0x48F940: return give(setup_pack_491370(n, kSetupRecord));
    case 0x48F950: return give(race_configuration_48f950(n, kRaceConfiguration));
    case 0x48F960: setup_random_490fd0(n, kSetupRecord); return give(0);
    case 0x490F50: setup_unpack_490f50(n, self); return give(0);
    case 0x490FD0: setup_random_490fd0(n, self); return give(0);
    case 0x491090: return give(setup_course_491090(n, self, arg(0)));
    case 0x491280: return give(setup_groups_491280(n, self));
    case 0x491370: return give(setup_pack_491370(n, self));
    case 0x447520: return give(course_open_447520(n, self, arg(0)));
    case 0x48FD90: return give(name_map_48fd90(n, arg(0), arg(1)));
    case 0x48FDF0: return give(name_banned_48fdf0(n, arg(0)));
    case 0x48FEA0: return give(name_ok_48fea0(n, arg(0)));
    case 0x492690: message_492690(n, arg(0), arg(1), arg(2), arg(3)); return give(1);
    default: return list_native(n, address, ecx, args, count, r);
    }
}

}  // namespace lan
}  // namespace velora::platform
