// The frontend window's translated routines (destruction, metrics, the
// message box), the choice list's items and item states, and the list-box
// widget that combines a window, a choice list and a caption.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/frontend/frontend_widgets.h"
#include "translated/routines/frontend/ui_text.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace ui_win {
// Exception-registration frame: {previous, handler, member counter, spare}.
inline constexpr u32 kFrameBytes = 16, kFrameCounter = 8;
inline constexpr u32 kNoMember = 0xFFFFFFFF;

// Frontend window.
inline constexpr u32 kWindowVtable = 0x5C1838, kWindowHandler = 0x58FE9F;
inline constexpr u32 kWidth = 0x36, kHeight = 0x38, kButtons = 0x41, kButtons2 = 0x42, kTitle = 0x48,
                     kMessage = 0x4D4, kCaption1 = 0x960, kCaption2 = 0xDEC, kWinX = 0x1280, kWinY = 0x1284,
                     kMoving = 0x12A4, kExtra = 0x12A8, kMessageBottom = 0x12AC;
inline constexpr u32 kMessageFlags = kMessage + widget::kFlags;
inline constexpr u32 kBoxX = 0x628074, kBoxY = 0x5C1858;  // game floats: the message box's offsets

// Choice list and items.
inline constexpr u32 kSelected = 0x00, kItemCount = 0x04, kFirst = 0x08, kListScale = 0x20, kListX = 0x24,
                     kListY = 0x28, kListSize = 0x2C, kListFormatX = 0x45C, kListFormatY = 0x460;
inline constexpr u32 kItemVisible = 0x004, kItemSelectable = 0x008, kItemSprite1 = 0x010, kItemSprite2 = 0x0B0,
                     kItemText = 0x150, kItemNext = 0x5DC;
inline constexpr u32 kItemHandler = 0x58FF39;
// The rows a list takes: a chain that runs on past them meets itself.
inline constexpr u32 kMostRows = 4096;

// List-box widget.
inline constexpr u32 kListBoxVtable = 0x5C1868, kListBoxMakeHandler = 0x58FED1, kListBoxEndHandler = 0x58FF0F;
inline constexpr u32 kBoxList = 0x038, kSlots = 0x4B0, kSlotCount = 0x4D0, kBoxCaption = 0x4D4, kBoxWindow = 0x960;
inline constexpr u32 kMaxSlots = 8;
inline constexpr u32 kScreenX = 0x65771C, kScreenY = 0x657720, kScreenW = 0x657730, kScreenH = 0x657734,
                     kInset = 0x628244, kOneShotMode = 0x8303E0, kEmptyText = 0x6255D5;
inline constexpr u32 kDefaultMode = 17;
inline constexpr u32 kFormatBytes = 1080;

// Outside routines, each with ecx = the record.
inline constexpr u32 kUiResourceMake = 0x465160, kUiResourceReset = 0x465250, kTextMake = 0x48E590,
                     kWindowMake = 0x48C490, kListMake = 0x48E310, kFormatMake = 0x48D570,
                     kWindowOpen = 0x48D0C0,  // nine words, pops them
                     kListDisplay = 0x48DDA0, kListClear = 0x48E440, kObjectState = 0x564C90;

inline bool has_buttons(u8 a, u8 b) { return a != 0 || b != 0; }

// The item i steps from the first, stopping early at the chain's end.
template <class S>
u32 item_at(Ctx<S>& k, u32 list, i32 index) {
    u32 p = k.r32(list + kFirst);
    u32 rows = 1;
    for (i32 j = 0; j < index; ++j) {
        const u32 next = k.r32(p + kItemNext);
        if (next == 0) break;
        kit::walk_step(k, rows, kMostRows);
        p = next;
    }
    return p;
}

// The chain's last item (0 for an empty list), read before anything is
// written.
template <class S>
u32 last_item(Ctx<S>& k, u32 list) {
    u32 last = k.r32(list + kFirst);
    if (last == 0) return 0;
    u32 rows = 1;
    for (u32 next = k.r32(last + kItemNext); next != 0; next = k.r32(last + kItemNext)) {
        kit::walk_step(k, rows, kMostRows);
        last = next;
    }
    return last;
}

template <class S>
void counter(Ctx<S>& k, u32 record, u32 value) {
    k.w32(record + kFrameCounter, value);
}

// A sum of two game floats in single precision, truncated.
inline i32 trunc_sum(float a, float b) {
    return ui_text::trunc32((velora::driving::X87(a) + velora::driving::X87(b)).value);
}
}  // namespace ui_win

// 0x48C520: the window destructor: its four texts, last built first, then
// the widget base; the member counter names what still stands.
template <class S>
void F_48c520(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kWindowHandler);
    k.w32(self, kWindowVtable);
    u32 member = 3;
    for (u32 text : {kCaption2, kCaption1, kMessage, kTitle}) {
        counter(k, record, member--);
        k.template method<0x48e630>(self + text);
    }
    counter(k, record, kNoMember);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(record);
}

// 0x48CED0: the window's deleting destructor.
template <class S>
u32 F_48ced0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x48c520>(self);
    return widget::release_if_asked(k, self, flags);
}

// 0x48CAA0: the height left for the message (the frame's 80 pixels and a
// button row's 32 off).
template <class S>
u32 F_48caa0(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    i32 h = static_cast<std::int16_t>(k.r16(self + kHeight)) - 80;
    if (has_buttons(k.r8(self + kButtons), k.r8(self + kButtons2))) h -= 32;
    return static_cast<u32>(h);
}

// 0x48CAC0: the height for a message area; no room is made for a button row.
template <class S>
u32 F_48cac0(Ctx<S>& k, u32 self, u32 area) {
    const u32 h = area + 80;
    k.w16(self + ui_win::kHeight, h);
    return h;
}

// 0x48CAF0: the message bottom as an x87 number (FILD of the word).
template <class S>
double F_48caf0(Ctx<S>& k, u32 self) {
    return static_cast<double>(static_cast<i32>(k.r32(self + ui_win::kMessageBottom)));
}

// 0x48CBB0: 1 once the window stands still; DL gets the moving flag.
template <class S>
u32 F_48cbb0(Ctx<S>& k, u32 self) {
    const u8 moving = k.r8(self + ui_win::kMoving);
    k.c.edx = (k.c.edx & 0xFFFFFF00u) | moving;
    return moving == 0 ? 1u : 0u;
}

// 0x48CE20: the window's message as a scrolling text box in the message
// text's style, inside the frame and above any button row.
template <class S>
u32 F_48ce20(Ctx<S>& k, u32 self, u32 text, u32 scroll, u32 narrow) {
    using namespace ui_win;
    const i32 x0 = trunc_sum(k.rf(self + kWinX), k.rf(kBoxX));
    const i32 y0 = trunc_sum(k.rf(self + kWinY), k.rf(kBoxY));
    const i32 width = static_cast<std::int16_t>(k.r16(self + kWidth));
    const u32 x1 = static_cast<u32>(x0) + static_cast<u32>(width) - ((narrow & 0xFF) != 0 ? 49u : 37u);
    i32 h = static_cast<std::int16_t>(k.r16(self + kHeight));
    if (has_buttons(k.r8(self + kButtons), k.r8(self + kButtons2))) h -= 32;
    const u32 y1 = static_cast<u32>(y0) + static_cast<u32>(h) - k.r32(self + kExtra) - 80;
    k.w32(self + kMessageFlags, 1);
    return k.template method<0x48e6d0>(self + kMessage, text, static_cast<u32>(x0), static_cast<u32>(y0), x1, y1,
                                       scroll);
}

// 0x48DAD0: a choice list item's members built in order; the id, flags and
// link are the add routine's.
template <class S>
u32 F_48dad0(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kItemHandler);
    counter(k, record, kNoMember);
    k.c.ecx = self + kItemSprite1;
    k.external(kUiResourceMake);
    counter(k, record, 0);
    k.c.ecx = self + kItemSprite2;
    k.external(kUiResourceMake);
    counter(k, record, 1);
    k.c.ecx = self + kItemText;
    k.external(kTextMake);
    k.seh_unlink(record);
    return self;
}

// 0x48DA20: an item's members destroyed last built first; the item itself
// is its owner's to free.
template <class S>
void F_48da20(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kItemHandler);
    counter(k, record, 1);
    k.template method<0x48e630>(self + kItemText);
    counter(k, record, 0);
    k.c.ecx = self + kItemSprite2;
    k.external(kUiResourceReset);
    counter(k, record, kNoMember);
    k.c.ecx = self + kItemSprite1;
    k.external(kUiResourceReset);
    k.seh_unlink(record);
}

// 0x48DA80: an item linked at the chain's end; EAX = the item before it (0
// for the first). The count is the caller's. The end is found before the
// item's link is cleared, so a chain refused leaves the item as it was.
template <class S>
u32 F_48da80(Ctx<S>& k, u32 self, u32 item) {
    using namespace ui_win;
    const u32 last = last_item(k, self);
    k.w32(item + kItemNext, 0);
    if (last == 0) {
        k.w32(self + kFirst, item);
        return 0;
    }
    k.w32(last + kItemNext, item);
    return last;
}

// 0x48E490: every item destroyed and freed in chain order, each link read
// before its item goes; count and selection stay. The chain is walked to
// its end first, so one that meets itself frees nothing.
template <class S>
void F_48e490(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    last_item(k, self);
    for (u32 p = k.r32(self + kFirst); p != 0;) {
        const u32 next = k.r32(p + kItemNext);
        k.template method<0x48da20>(p);
        k.external(widget::kRelease, p);
        p = next;
    }
    k.w32(self + kFirst, 0);
}

// 0x48DCC0: an item no longer selectable; a selection on it moves to the
// next item only when that one is selectable, else it stays where it is.
template <class S>
void F_48dcc0(Ctx<S>& k, u32 self, i32 index) {
    using namespace ui_win;
    k.w32(item_at(k, self, index) + kItemSelectable, 0);
    if (static_cast<i32>(k.r32(self + kSelected)) != index) return;
    if (index + 1 >= static_cast<i32>(k.r32(self + kItemCount))) return;
    if (k.r32(item_at(k, self, index + 1) + kItemSelectable) != 0) k.w32(self + kSelected, index + 1);
}

// 0x48DD20: an item hidden (and disabled first).
template <class S>
void F_48dd20(Ctx<S>& k, u32 self, i32 index) {
    k.template method<0x48dcc0>(self, static_cast<u32>(index));
    k.w32(ui_win::item_at(k, self, index) + ui_win::kItemVisible, 0);
}

// 0x48DD50: an item selectable and shown again; the selection stays.
template <class S>
void F_48dd50(Ctx<S>& k, u32 self, i32 index) {
    const u32 item = ui_win::item_at(k, self, index);
    k.w32(item + ui_win::kItemSelectable, 1);
    k.w32(item + ui_win::kItemVisible, 1);
}

// 0x48E200: the items counted less the hidden ones, each looked up from
// the first again.
template <class S>
u32 F_48e200(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    const i32 count = static_cast<i32>(k.r32(self + kItemCount));
    i32 hidden = 0;
    for (i32 n = 1; n <= count; ++n)
        if (k.r32(item_at(k, self, n - 1) + kItemVisible) == 0) ++hidden;
    return static_cast<u32>(count - hidden);
}

// 0x48E250, 0x48E260, 0x48E280, 0x48E2A0: the list's field setters.
template <class S>
void F_48e250(Ctx<S>& k, u32 self, u32 scale) {
    k.w32(self + ui_win::kListScale, scale);
}
template <class S>
void F_48e260(Ctx<S>& k, u32 self, u32 x, u32 y) {
    k.w32(self + ui_win::kListX, x);
    k.w32(self + ui_win::kListY, y);
}
template <class S>
void F_48e280(Ctx<S>& k, u32 self, u32 x, u32 y) {
    k.w32(self + ui_win::kListFormatX, x);
    k.w32(self + ui_win::kListFormatY, y);
}
template <class S>
u32 F_48e2a0(Ctx<S>& k, u32 self, u32 size) {
    k.w32(self + ui_win::kListSize, size);
    return size;
}

// 0x48D600: the window's per-frame update.
template <class S>
u32 F_48d600(Ctx<S>& k, u32 self) {
    k.virtual_call(self + ui_win::kBoxWindow, 2);
    return 0;
}

// 0x48D620: window, list, then the caption's own draw, which ends the routine.
template <class S>
kit::Tail F_48d620(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    k.virtual_call(self + kBoxWindow, 3);
    k.c.ecx = self + kBoxList;
    k.external(kListDisplay);
    const u32 caption = self + kBoxCaption;
    k.c.ecx = caption;
    return k.jump_to(k.r32(k.r32(caption) + 12));
}

namespace ui_win {
// The close steps the close slot and the destructor share, up to the
// window's close.
template <class S>
void close_list_and_caption(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kBoxList;
    k.external(kListClear);
    k.w32(self + kSlotCount, 0);
    k.virtual_call(self + kBoxCaption, 4);
}
}  // namespace ui_win

// 0x48D7E0: the close slot: the list emptied, the callbacks forgotten, the
// caption closed, and the window's close ends the routine.
template <class S>
kit::Tail F_48d7e0(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    close_list_and_caption(k, self);
    const u32 window = self + kBoxWindow;
    k.c.ecx = window;
    return k.jump_to(k.r32(k.r32(window) + 16));
}

// 0x48D650: the list box's members built in order under the member counter.
template <class S>
u32 F_48d650(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kListBoxMakeHandler);
    counter(k, record, kNoMember);
    k.c.ecx = self;
    k.external(widget::kBaseConstruct);
    counter(k, record, 0);
    k.w32(self, kListBoxVtable);
    k.c.ecx = self + kBoxList;
    k.external(kListMake);
    counter(k, record, 1);
    k.w32(self + kSlotCount, 0);
    k.c.ecx = self + kBoxCaption;
    k.external(kTextMake);
    counter(k, record, 2);
    k.c.ecx = self + kBoxWindow;
    k.external(kWindowMake);
    k.w32(self + kSlotCount, 0);
    k.seh_unlink(record);
    return self;
}

// 0x48D6D0: opens the list box over the screen rectangle of the game's
// globals: the caption restyled from a fresh format record whose clip words
// are the game's own (they mix the rectangle's x and y), then the window
// with the one-shot text mode, if one is set.
template <class S>
kit::Al F_48d6d0(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    k.w32(self + kSlotCount, 0);
    const u32 caption = self + kBoxCaption;
    k.virtual_call(caption, 1);
    {
        Locals format(k.c, kFormatBytes);
        const u32 rec = format.at(0);
        k.c.ecx = rec;
        k.external(kFormatMake);
        using velora::driving::X87;
        const float x = k.rf(kScreenX), y = k.rf(kScreenY), w = k.rf(kScreenW), h = k.rf(kScreenH);
        const float inset = k.rf(kInset);
        const auto less_inset = [&](float a, float b) {
            return ui_text::trunc32((X87((X87(a) + X87(b)).value) - X87(inset)).value);
        };
        k.w32(rec + widget::kFmtLineLimit + 4, static_cast<u32>(trunc_sum(x, inset)));
        k.w32(rec + widget::kFmtLineLimit + 8, static_cast<u32>(less_inset(x, w)));
        k.w32(rec + widget::kFmtLineLimit + 12, static_cast<u32>(trunc_sum(y, inset)));
        k.w32(rec + widget::kFmtLineLimit + 16, static_cast<u32>(less_inset(x, h)));
        k.template method<0x48f2d0>(caption, rec);
    }
    u32 mode = k.r32(kOneShotMode);
    if (mode != 0)
        k.w32(kOneShotMode, 0);
    else
        mode = kDefaultMode;
    k.c.ecx = self + kBoxWindow;
    k.external_pops(kWindowOpen, kEmptyText, kEmptyText, 0u, k.r32(kScreenX), k.r32(kScreenY), k.r32(kScreenW),
                    k.r32(kScreenH), mode, 0u);
    return {1};
}

// 0x48D820: whether one of the registered callback objects is in `state`.
// Only the eight slots are read, whatever the count says.
template <class S>
kit::Al F_48d820(Ctx<S>& k, u32 self, u32 state) {
    using namespace ui_win;
    for (i32 i = 0; i < static_cast<i32>(k.r32(self + kSlotCount)) && i < static_cast<i32>(kMaxSlots); ++i) {
        k.c.ecx = k.r32(self + kSlots + 4 * static_cast<u32>(i));
        if (k.external(kObjectState) == state) return {1};
    }
    return {0};
}

// 0x48D8A0: the list box's destructor: the close steps first, then the
// members last built first, then the widget base.
template <class S>
void F_48d8a0(Ctx<S>& k, u32 self) {
    using namespace ui_win;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kListBoxEndHandler);
    k.w32(self, kListBoxVtable);
    counter(k, record, 3);
    close_list_and_caption(k, self);
    k.virtual_call(self + kBoxWindow, 4);
    counter(k, record, 2);
    k.template method<0x48c520>(self + kBoxWindow);
    counter(k, record, 1);
    k.template method<0x48e630>(self + kBoxCaption);
    counter(k, record, 0);
    k.template method<0x48e490>(self + kBoxList);
    counter(k, record, kNoMember);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(record);
}

// 0x48D950: the list box's deleting destructor.
template <class S>
u32 F_48d950(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x48d8a0>(self);
    return widget::release_if_asked(k, self, flags);
}

}  // namespace vlrx86::body
