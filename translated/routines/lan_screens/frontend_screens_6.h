// The network player list screen (kind 32) and the network list screen
// (kind 33): both show the network message box record's entries three rows
// at a time beside an action menu in a second window, and hand over to each
// other sideways. Where the two classes take the same steps (the screens'
// and rows' construction and teardown, leave steps, decorations, markers,
// cursor rules, the menu window's fit) one body serves both, over each
// class's own offsets and tables. Also here: the widget record's motion
// step and the return-screen word.
//
// An entry's texts come from LAN peers: every one of them reaches the text
// print only as the argument of the plain-string format, never as a format.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace netrows {
// Services outside the set.
inline constexpr u32 kOwner = 0x4035F0, kLookup = 0x465EB0, kBaseMake = 0x48F480, kWindowMake = 0x48C490,
                     kListMake = 0x4ED950, kListEnd = 0x4EDAB0, kTextMake = 0x48E590;
inline constexpr u32 kArrayMake = 0x5816BD, kArrayEnd = 0x58165D;
inline constexpr u32 kWidgetSet = 0x51BF50, kWidgetDraw = 0x51BFD0, kImage = 0x42D280;
inline constexpr u32 kFont = 0x42CA60, kMode = 0x42CCB0, kColour = 0x42CCA0, kAlign = 0x42C360, kAt = 0x42CC00,
                     kSay = 0x42CDD0;
inline constexpr u32 kTextFormat = 0x48D570, kTextPlace = 0x48E530, kPrint = 0x48EE80, kBoundedPrint = 0x580265;
inline constexpr u32 kWindowOpen = 0x48D0C0, kWindowPrompt = 0x48CBC0, kWindowMove = 0x48CB00, kWindowWidth = 0x48CA90,
                     kWindowLeft = 0x48CAD0, kWindowTop = 0x48CAE0, kWindowMessage = 0x48CA40;
inline constexpr u32 kListInit = 0x4ECFB0, kListAdd = 0x4ED9B0, kListLayer = 0x4ED8C0, kListSpacing = 0x4ED880,
                     kListPlace = 0x4ED8A0, kListHide = 0x4ED360, kListShow = 0x4ED390, kListFirst = 0x4ED8D0,
                     kListShown = 0x4ED810, kListBack = 0x4ED250, kListOn = 0x4ED2A0, kListClear = 0x4EDA60,
                     kListDraw = 0x4ED3E0, kListSelect = 0x4F1CE0;
inline constexpr u32 kTransition = 0x440F70, kPromptPair = 0x442F20, kPrompts = 0x440EA0, kLatch = 0x441130,
                     kNextKind = 0x440DF0, kMessageScreen = 0x4459F0, kTicks = 0x43FA00;
inline constexpr u32 kSessionList = 0x454800, kQueryEnd = 0x434B10;

// Game data.
inline constexpr u32 kEmptyText = 0x6255D5, kPlainFormat = 0x626468, kNameFormat = 0x624CE8;
inline constexpr u32 kLabelX = 0x628138, kStatusX = 0x5CDD38, kStatusY = 0x6280B0, kCornerX1 = 0x5B4354,
                     kCornerX2 = 0x6281D0, kArrowX = 0x628100, kArrowY = 0x628244, kArrowGap = 0x628248,
                     kListDown = 0x5B4438, kItemHeight = 0x628074, kLeastHeight = 0x5CDB5C;
inline constexpr float kSlide = 0.15f, kRowSpacing = 17.0f;

// The network message box record and the LAN globals around it.
inline constexpr u32 kBox = 0x830D48, kEntries = 0x830E0C, kEntryBytes = 184, kQueryText = 0x830D54,
                     kPlayerLow = 0x830D58, kPlayerHigh = 0x830D5C, kWaiting = 0x830D70, kItemFlag = 0x830D76,
                     kAnswered = 0x830D7E, kInfos = 0x835900, kPlayers = 0x835770;
inline constexpr u32 kGame = 0x7D68AC, kLobby = 0x98A650, kOnline = 0x7D68BC, kLobbyState = 0x7D68D8,
                     kSelectedRow = 0x659940, kRefreshRequest = 0x8360D4, kQuery = 0x988F40, kQueryBusy = 0x989318,
                     kOffered = 0x95AD7C, kKeyboardMode = 0x84B340, kReturnScreen = 0x69AF9C;
inline constexpr u32 kLobbyOpen = 0x05, kLobbyHosting = 0x07, kLobbyCount = 0x14, kLobbyPlayers = 0x18,
                     kPlayerId = 0x38;

// The screens' shared shape (both classes hold these at the same offsets).
inline constexpr u32 kNext = 0x04, kKindWord = 0x08, kCursor = 0x34, kCount = 0x38, kFirst = 0x3C, kMarkers = 0x40,
                     kEmblem = 0xF4, kListWindow = 0x130, kRows = 0x13E0, kLeaving = 0x318C, kLeaveCode = 0x3190,
                     kMenuWindow = 0x3194;
inline constexpr u32 kWidgetBytes = 60, kRowBytes = 2532, kWindowShown = 0x34;
inline constexpr u32 kOwnerHints = 0x214;
// The list row.
inline constexpr u32 kLabel = 0x000, kName = 0x48C, kFlags = 0x918, kRowX = 0x924, kRowY = 0x928,
                     kRowWidgets = 0x92C, kActive = 0x9E0;
// The widget record.
inline constexpr u32 kWidgetOrigin = 0x51C000, kWidgetEnd = 0x51BF10;
// Sprites.
inline constexpr u32 kPlainMarker = 0x2C01BD, kSelectedMarker = 0x2C01BC, kFlaggedMarker = 0x2C0209,
                     kEmblemSprite = 0x2C0014, kCorner2 = 0x2C0252, kCorner1 = 0x2C0251, kUpArrow = 0x2C0253,
                     kDownArrow = 0x2C0254;
inline constexpr u32 kTextColour = 0xFF3F474A, kWhite = 0xFFFFFFFF, kNoFrame = 0xFFFFFFFF;
// Input codes of slot 5.
inline constexpr u32 kConfirm = 0, kCancel = 1, kUp = 2, kLeft = 3, kDown = 4, kRight = 5, kHelp = 6, kHelp2 = 8;
inline constexpr u32 kInputSlot = 5;

// What differs between the two classes.
struct Class {
    u32 vtable, handler, row_handler, kind;
    u32 row_make, row_end;
    u32 action_list;
    u32 layout;      // {start x, rest x, y, width, height} of the list window, then of the menu window
    u32 positions;   // {x, y} of rows 0, 1 and 2
    u32 first_flag;  // the row byte that holds entry byte +0x20
};
inline constexpr Class kPlayerList{0x5CDD20, 0x5914D3, 0x591462, 32, 0x4E32A0, 0x4E3320,
                                   0x4444,   0x699308, 0x5CDCE0, 0x919};
inline constexpr Class kNetList{0x5CDD84, 0x591583, 0x591512, 33, 0x4E4330, 0x4E43B0, 0x4454, 0x699ABC, 0x5CDD44, 0x918};
// The layout's words.
inline constexpr u32 kStartX = 0x00, kRestX = 0x04, kY = 0x08, kWidth = 0x0C, kHeight = 0x10, kMenuRestX = 0x14,
                     kMenuY = 0x18, kMenuWidth = 0x1C, kMenuHeight = 0x20;

inline i32 truncated(double v) { return velora::driving::truncate_or(v); }
// A screen coordinate: truncated to 32 bits, then its low 16 bits as signed.
inline u32 short_coordinate(float v) { return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(truncated(v)))); }

template <class S>
u32 owner(Ctx<S>& k) {
    return k.external(kOwner);
}
template <class S>
u32 lookup(Ctx<S>& k, u32 id) {
    return k.external(kLookup, id);
}
template <class S>
bool idle(Ctx<S>& k, u32 window) {
    return k.template method<0x48cbb0>(window) != 0;
}
inline u32 row(u32 self, u32 r) { return self + kRows + kRowBytes * r; }
inline u32 entry(u32 n) { return kEntries + kEntryBytes * n; }

// The guest exception-registration record {previous, handler, state} of a
// routine that builds or takes down several members.
template <class S>
struct Frame {
    Ctx<S>& k;
    kit::Locals frame;
    Frame(Ctx<S>& ctx, u32 handler, u32 first) : k(ctx), frame(ctx.c, 12) {
        k.seh_link(frame.base, handler);
        state(first);
    }
    ~Frame() { k.seh_unlink(frame.base); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    void state(u32 value) { k.w32(frame.base + 8, value); }
};

// The owner's prompt pair and button hint row (confirm 661, cancel 662).
template <class S>
void hints(Ctx<S>& k) {
    k.external_pops(kPromptPair, kit::Ecx{owner(k)}, 0u, 0u);
    k.external_pops(kPrompts, kit::Ecx{owner(k)}, 4u, 661u, kNoFrame, kNoFrame, kNoFrame, kNoFrame, 8u, 662u);
}

template <class S>
void widget_set(Ctx<S>& k, u32 widget, u32 sprite, u32 x, u32 y) {
    k.external_pops(kWidgetSet, kit::Ecx{widget}, sprite, 9u, 0u, x, y, kWhite);
}

// The network message box record refreshed: (from received, kind), then the mode.
template <class S>
void box_refresh(Ctx<S>& k, u32 from, u32 kind) {
    k.template method<0x492520>(kBox, from, kind);
    k.template method<0x4920e0>(kBox, kind);
}

// The message of the network message screen, then the screen opened.
template <class S>
void message(Ctx<S>& k, u32 type, u32 text) {
    k.template call<0x492690>(type, text, 0xFFFFFFFFu, 10u);
    k.external_pops(kMessageScreen, kit::Ecx{owner(k)}, 0u);
}

// A game text with one text argument into a 256-byte buffer: at most 255
// characters and the terminator.
template <class S>
u32 formatted(Ctx<S>& k, u32 buffer, u32 format, u32 argument) {
    kit::Locals args(k.c, 4);
    k.w32(args.base, argument);
    k.external(kBoundedPrint, buffer, 255u, format, args.base);
    k.w8(buffer + 255, 0);
    return buffer;
}

// The window slides to (x, y).
template <class S>
void slide(Ctx<S>& k, u32 window, u32 x, u32 y) {
    k.external_pops(kWindowMove, kit::Ecx{window}, x, y, kSlide);
}

// ---- Shared steps --------------------------------------------------------------

// The screen built: base, row markers, emblem, list window, rows, menu
// window, action list; the kind, the leaving flag and the leave code.
template <class S>
u32 construct(Ctx<S>& k, u32 self, const Class& c) {
    Frame<S> frame(k, c.handler, 0xFFFFFFFF);
    k.external(kBaseMake, kit::Ecx{self});
    frame.state(0);
    k.w32(self, c.vtable);
    k.external_pops(kArrayMake, self + kMarkers, kWidgetBytes, 3u, kWidgetOrigin, kWidgetEnd);
    frame.state(1);
    k.template method<0x51c000>(self + kEmblem);
    frame.state(2);
    k.external(kWindowMake, kit::Ecx{self + kListWindow});
    frame.state(3);
    k.external_pops(kArrayMake, self + kRows, kRowBytes, 3u, c.row_make, c.row_end);
    frame.state(4);
    k.external(kWindowMake, kit::Ecx{self + kMenuWindow});
    frame.state(5);
    k.external(kListMake, kit::Ecx{self + c.action_list});
    k.w32(self + kKindWord, c.kind);
    k.w8(self + kLeaving, 0);
    k.w32(self + kLeaveCode, 2);
    return self;
}

// The screen taken down in the reverse order of its construction.
template <class S>
void destruct(Ctx<S>& k, u32 self, const Class& c) {
    Frame<S> frame(k, c.handler, 0xFFFFFFFF);
    k.w32(self, c.vtable);
    frame.state(5);
    k.external(kListEnd, kit::Ecx{self + c.action_list});
    frame.state(4);
    k.template method<0x48c520>(self + kMenuWindow);
    frame.state(3);
    k.external_pops(kArrayEnd, self + kRows, kRowBytes, 3u, c.row_end);
    frame.state(2);
    k.template method<0x48c520>(self + kListWindow);
    frame.state(1);
    k.template method<0x51bf10>(self + kEmblem);
    frame.state(0);
    k.external_pops(kArrayEnd, self + kMarkers, kWidgetBytes, 3u, kWidgetEnd);
    frame.state(0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
}

// A list row built: label and name texts, three widget records.
template <class S>
u32 row_construct(Ctx<S>& k, u32 r, const Class& c) {
    Frame<S> frame(k, c.row_handler, 0xFFFFFFFF);
    k.external(kTextMake, kit::Ecx{r + kLabel});
    frame.state(0);
    k.external(kTextMake, kit::Ecx{r + kName});
    frame.state(1);
    k.template method<0x51c000>(r + kRowWidgets);
    frame.state(2);
    k.template method<0x51c000>(r + kRowWidgets + kWidgetBytes);
    frame.state(3);
    k.template method<0x51c000>(r + kRowWidgets + 2 * kWidgetBytes);
    return r;
}

template <class S>
void row_destruct(Ctx<S>& k, u32 r, const Class& c) {
    Frame<S> frame(k, c.row_handler, 3);
    k.template method<0x51bf10>(r + kRowWidgets + 2 * kWidgetBytes);
    frame.state(2);
    k.template method<0x51bf10>(r + kRowWidgets + kWidgetBytes);
    frame.state(1);
    k.template method<0x51bf10>(r + kRowWidgets);
    frame.state(0);
    k.template method<0x48e630>(r + kName);
    frame.state(0xFFFFFFFF);
    k.template method<0x48e630>(r + kLabel);
}

// The row markers and the emblem placed as init leaves them.
template <class S>
void markers_reset(Ctx<S>& k, u32 self, const Class& c) {
    for (u32 m = 0; m < 3; ++m)
        widget_set(k, self + kMarkers + kWidgetBytes * m, kPlainMarker, k.r32(c.positions + 8 * m),
                   k.r32(c.positions + 8 * m + 4));
    widget_set(k, self + kEmblem, kEmblemSprite, std::bit_cast<u32>(80.0f), std::bit_cast<u32>(132.0f));
}

// A row's text format: the empty text in font 9, mode 10, the row colour;
// `clear` also zeroes the four words +1036 to +1048.
template <class S>
void row_format(Ctx<S>& k, u32 block, bool clear) {
    k.external(kTextFormat, kit::Ecx{block});
    k.w8(block, 0);
    k.w32(block + 1024, 9);
    k.w32(block + 1028, 10);
    if (clear)
        for (u32 at = 1036; at <= 1048; at += 4) k.w32(block + at, 0);
    k.w8(block + 1052, 0);
    k.w32(block + 1056, kTextColour);
}

// The row's flags cleared, placed at 0, active.
template <class S>
void row_clear(Ctx<S>& k, u32 r, u32 flags) {
    for (u32 i = 0; i < flags; ++i) k.w8(r + kFlags + i, 0);
    k.wf(r + kRowX, 0.0f);
    k.wf(r + kRowY, 0.0f);
    k.w8(r + kActive, 1);
}

// The marker of each shown row: selected, else flagged (entry bytes +0x25,
// +0x26, +0x29 or +0x2A set), else plain; the selected one wins.
template <class S>
void markers(Ctx<S>& k, u32 self, const Class& c) {
    const i32 count = static_cast<i32>(k.r32(self + kCount));
    if (count <= 0) return;
    const i32 first = static_cast<i32>(k.r32(self + kFirst)), cursor = static_cast<i32>(k.r32(self + kCursor));
    for (i32 w = 0; w < 3 && w < count; ++w) {
        const u32 r = row(self, static_cast<u32>(w));
        const u32 f = r + c.first_flag - 0x20;
        u32 sprite = kPlainMarker;
        if (static_cast<i64>(first) + w == cursor)
            sprite = kSelectedMarker;
        else if (k.r8(f + 0x25) || k.r8(f + 0x26) || k.r8(f + 0x29) || k.r8(f + 0x2A))
            sprite = kFlaggedMarker;
        const u32 marker = self + kMarkers + kWidgetBytes * static_cast<u32>(w);
        widget_set(k, marker, sprite, k.r32(c.positions + 8 * static_cast<u32>(w)),
                   k.r32(c.positions + 8 * static_cast<u32>(w) + 4));
        k.external(kWidgetDraw, kit::Ecx{marker});
    }
}

// The row's label placed and drawn, then the immediate text set up at the
// status position; the status text itself is the caller's.
template <class S>
void row_label(Ctx<S>& k, u32 r) {
    const float x = k.rf(r + kRowX), y = k.rf(r + kRowY);
    const float label_x = x + k.rf(kLabelX);
    k.external_pops(kTextPlace, kit::Ecx{r + kLabel}, label_x, y);
    k.virtual_call(r + kLabel, 3);
    k.external(kFont, 9u);
    k.external(kMode, 10u);
    k.external(kColour, kTextColour);
    k.external(kAlign, 2u);
    const float sx = x + k.rf(kStatusX), sy = y + k.rf(kStatusY);
    k.external(kAt, static_cast<u32>(truncated(sx)), static_cast<u32>(truncated(sy)));
}

// The two corner sprites and the scroll arrows, while the list window rests.
template <class S>
void decorations(Ctx<S>& k, u32 self, const Class& c) {
    if (!idle(k, self + kListWindow)) return;
    const float right = k.rf(c.layout + kRestX) + k.rf(c.layout + kWidth);
    const float bottom = k.rf(c.layout + kY) + k.rf(c.layout + kHeight);
    const auto draw = [&](u32 sprite, float x, float y) {
        k.external(kImage, sprite, short_coordinate(x), short_coordinate(y), 0u, 14.0f, kWhite);
    };
    draw(kCorner2, right - k.rf(kCornerX1), bottom - k.rf(kStatusY));
    draw(kCorner1, right - k.rf(kCornerX2), bottom - k.rf(kStatusY));
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    const i32 last = static_cast<i32>(k.r32(self + kCount) - 1);
    const float arrow_x = right - k.rf(kArrowX), up_y = bottom - k.rf(kArrowY);
    if (cursor >= 1) draw(kUpArrow, arrow_x, up_y);
    if (cursor < last) draw(kDownArrow, arrow_x, up_y + k.rf(kArrowGap));
}

// The cursor one entry up; the view follows it.
template <class S>
void cursor_up(Ctx<S>& k, u32 self) {
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor < 1) return;
    k.w32(self + kCursor, static_cast<u32>(cursor - 1));
    const i32 first = static_cast<i32>(k.r32(self + kFirst));
    if (cursor - 1 < first) k.w32(self + kFirst, static_cast<u32>(first) - 1);
}

// The cursor one entry down; from the fourth entry on the view follows it
// while entries remain below, and never past `first_cap` when given.
// Counts wrap as the game's 32-bit sums do.
inline constexpr i32 kNoCap = std::numeric_limits<i32>::max();
template <class S>
void cursor_down(Ctx<S>& k, u32 self, i32 first_cap) {
    const u32 count = k.r32(self + kCount);
    const i32 cursor = static_cast<i32>(k.r32(self + kCursor));
    if (cursor >= static_cast<i32>(count - 1)) return;
    const i32 moved = static_cast<i32>(static_cast<u32>(cursor) + 1);
    k.w32(self + kCursor, static_cast<u32>(moved));
    const i32 first = static_cast<i32>(k.r32(self + kFirst));
    if (moved >= 3 && first < static_cast<i32>(count - 3) && first < first_cap)
        k.w32(self + kFirst, static_cast<u32>(first) + 1);
}

// The rows emptied, the transition latched, the list window out; leaving.
template <class S>
void leave(Ctx<S>& k, u32 self, const Class& c) {
    for (u32 r = 0; r < 3; ++r) k.w8(row(self, r) + kActive, 0);
    k.external(kLatch, kit::Ecx{owner(k)});
    slide(k, self + kListWindow, k.r32(c.layout + kStartX), k.r32(c.layout + kY));
    k.w8(self + kLeaving, 1);
}

// The menu window's height for the action list's shown items: n item
// heights truncated, at least the least height, plus 80.
template <class S>
void menu_fit(Ctx<S>& k, u32 self, const Class& c) {
    const u32 shown = k.external(kListShown, kit::Ecx{self + c.action_list});
    k.fld(static_cast<double>(static_cast<i32>(shown)));
    k.fmul(k.rf(kItemHeight));
    float h = static_cast<float>(truncated(k.fpop()));
    const float least = k.rf(kLeastHeight);
    if (!(least < h)) h = least;
    k.template method<0x48cac0>(self + kMenuWindow, static_cast<u32>(truncated(h)));
}

// The action list placed below the menu window's caption line.
template <class S>
void menu_place(Ctx<S>& k, u32 self, const Class& c) {
    const u32 window = self + kMenuWindow;
    const float x = static_cast<float>(k.external_st0(kWindowLeft, kit::Ecx{window}));
    k.fld(k.external_st0(kWindowTop, kit::Ecx{window}));
    k.fadd(k.rf(kListDown));
    const float y = static_cast<float>(k.fpop());
    k.external_pops(kListPlace, kit::Ecx{self + c.action_list}, x, y);
}

// The action list started over the item table at the menu window's width.
template <class S>
void menu_list(Ctx<S>& k, u32 self, const Class& c, u32 table) {
    const u32 list = self + c.action_list;
    const float width = static_cast<float>(static_cast<i32>(k.external(kWindowWidth, kit::Ecx{self + kMenuWindow})));
    k.external_pops(kListInit, kit::Ecx{list}, table, width, 1u, 0u, 0u);
}
template <class S>
void menu_add(Ctx<S>& k, u32 self, const Class& c, u32 row) {
    k.external_pops(kListAdd, kit::Ecx{self + c.action_list}, row, 0u);
}
template <class S>
void menu_hide(Ctx<S>& k, u32 self, const Class& c, u32 item) {
    k.external_pops(kListHide, kit::Ecx{self + c.action_list}, item);
}
// The item shown while `wanted`, looked up anew each frame.
template <class S>
void menu_follow(Ctx<S>& k, u32 self, const Class& c, u32 item, bool wanted) {
    const u32 list = self + c.action_list;
    const u32 record = k.template method<0x4ed0d0>(list, item);
    const bool shown = k.r32(record + 8) != 0;
    if (wanted && !shown) k.external_pops(kListShow, kit::Ecx{list}, item);
    if (!wanted && shown) k.external_pops(kListHide, kit::Ecx{list}, item);
}
}  // namespace netrows

// ---- Widget record and the return-screen word ------------------------------------

// 0x51BFB0: one motion step of a widget record, none while it rests.
template <class S>
void F_51bfb0(Ctx<S>& k, u32 self) {
    if (k.template method<0x445ee0>(self) != 0) return;
    k.template method<0x445ef0>(self);
}

// 0x4E5B10: the screen kind a following screen goes back to.
template <class S>
u32 F_4e5b10(Ctx<S>& k, u32 kind) {
    k.w32(netrows::kReturnScreen, kind);
    return kind;
}

}  // namespace vlrx86::body
