// The LAN race options screen (kind 26): ten option rows in a choice list,
// each with its value label and arrows, and a ready position below the last
// row. Confirming from the ready position stores the ten values in the race
// option indices, converts them into the race configuration words and hands
// over to the lobby; cancelling leaves with the finish code 2.
#pragma once

#include <bit>
#include <cmath>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace raceoptions {
// The screen.
inline constexpr u32 kVtable = 0x5C1C48, kList = 0x34, kDim = 0x4F, kPicture = 0x4AC, kText = 0x54C;
inline constexpr u32 kLists = 0x9D8, kListBytes = 20, kLabels = 0xAA0, kLabelBytes = 140, kChanged = 0x1018;
inline constexpr u32 kWindow = 0x101C, kReady = 0x22CC, kLeaving = 0x22CD, kExit = 0x22D0;
inline constexpr u32 kRows = 10, kHiddenRow = 3;
inline constexpr u32 list(u32 screen, u32 i) { return screen + kLists + kListBytes * i; }
inline constexpr u32 label(u32 screen, u32 i) { return screen + kLabels + kLabelBytes * i; }

// Outside routines.
inline constexpr u32 kRuntime = 0x4035F0, kTransition = 0x440F70, kLatch = 0x441130, kTitleEnd = 0x48F4D0;
inline constexpr u32 kResourceReset = 0x465250, kConfigure = 0x465860, kCommit = 0x465970, kMove = 0x4653C0;
inline constexpr u32 kTick = 0x4659F0, kLookup = 0x465EB0, kFree = 0x5801A7, kArrayEnd = 0x58165D;
inline constexpr u32 kLabelEnd = 0x49A650, kWindowOpen = 0x48D0C0, kStyleMake = 0x48D570, kTop = 0x48CAE0;
inline constexpr u32 kListInit = 0x48D970, kListAdd = 0x48DB30, kListPad = 0x48E250, kListInsets = 0x48E260;
inline constexpr u32 kListSpacing = 0x48E280, kListRows = 0x48E2A0, kListClear = 0x48E440, kListFree = 0x48E490;
inline constexpr u32 kListPrevious = 0x48DC10, kListNext = 0x48DC60;
inline constexpr u32 kPrint = 0x48EE80, kTextPlace = 0x48E530, kTextColour = 0x48EF30;
inline constexpr u32 kLabelInit = 0x4EDAF0, kLabelDraw = 0x4EDB90, kLabelPlace = 0x4EDCC0, kLabelText = 0x4EDCF0;
inline constexpr u32 kConvert = 0x48F950, kNetworkGame = 0x659930, kLobbyOpen = 0x454140;

// Game data.
inline constexpr u32 kOptionIndices = 0x8360D8, kLobbyState = 0x7D68D8, kBodyText = 0x6255D5;
inline constexpr u32 kWindowRect = 0x65E71C, kRowTable = 0x65E6C4, kStyleWord1068 = 0x5C1C74, kStyleWord1072 = 0x5C1C70;
inline constexpr u32 kRowStep = 0x62806C, kTopOffset = 0x6281CC, kFirstLineDrop = 0x5C1C68, kTextDrop = 0x5C1C6C;
inline constexpr u32 kPictureDrop = 0x5C1C60;
inline constexpr u32 kRowTexts[kRows] = {227, 231, 259, 273, 281, 288, 397, 390, 402, 410};
inline constexpr u32 kNoCourseChoice = 282, kNoSecondChoice = 398, kNoSecondChoice2 = 399, kLineStep = 17;

struct Table {
    u32 address, count;
};
// Lists 5 and 7 choose theirs (count 0: chosen).
inline constexpr Table kTables[kRows] = {{0x65E72C, 3}, {0x65E748, 26}, {0x65E818, 6}, {0x65E848, 3}, {0x65E860, 4},
                                         {0, 0},        {0x65E988, 3},  {0, 0},        {0x65E9E8, 3}, {0x65EA00, 3}};
inline constexpr Table list5_table(u32 v) {
    return v == 2 ? Table{0x65E898, 21} : v == 3 ? Table{0x65E940, 5} : v == 4 ? Table{0x65E968, 4} : Table{0x65E880, 3};
}
inline constexpr Table list7_table(u32 v) { return v == 3 ? Table{0x65E9D0, 3} : Table{0x65E9A0, 6}; }

template <class S>
u32 on(Ctx<S>& k, u32 address, u32 object) {
    k.c.ecx = object;
    return k.external(address);
}
template <class S>
u32 text(Ctx<S>& k, u32 id) {
    return k.external(kLookup, id);
}
template <class S>
float window_top(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kWindow;
    return static_cast<float>(k.external_st0(kTop));
}
template <class S>
u32 shown_text(Ctx<S>& k, u32 self, u32 i) {
    return k.template method<0x4461D0>(list(self, i));
}
// Line 5 hides while list 4 offers no choice for it, line 7 while list 6
// shows either of its two texts without one.
template <class S>
bool line5_hidden(Ctx<S>& k, u32 self) {
    return shown_text(k, self, 4) == kNoCourseChoice;
}
template <class S>
bool line7_hidden(Ctx<S>& k, u32 self) {
    const u32 t = shown_text(k, self, 6);
    return t == kNoSecondChoice2 || t == kNoSecondChoice;
}
// The window's height follows the rows shown, one step per row and one more.
template <class S>
void row_marker(Ctx<S>& k, u32 self) {
    const i32 shown = static_cast<i32>(k.template method<0x48E200>(self + kList));
    const i32 h = velora::driving::truncate_or(static_cast<float>(shown + 1) * k.rf(kRowStep));
    k.template method<0x48CAC0>(self + kWindow, static_cast<u32>(h));
}
template <class S>
void enter_ready(Ctx<S>& k, u32 self) {
    k.w8(self + kList + 0x1B, 1);
    k.w8(self + kReady, 1);
}
template <class S>
void leave_ready_at(Ctx<S>& k, u32 self, u32 row) {
    k.template method<0x4F1CE0>(self + kList, row);
    k.w8(self + kDim, 0);
    k.w8(self + kReady, 0);
}
}  // namespace raceoptions

// 0x4930D0: the screen's members taken down in reverse.
template <class S>
void F_4930d0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    k.w32(self, kVtable);
    k.template method<0x48C520>(self + kWindow);
    k.external_pops(kArrayEnd, self + kLabels, kLabelBytes, kRows, kLabelEnd);
    k.template method<0x48E630>(self + kText);
    on(k, kResourceReset, self + kPicture);
    on(k, kListFree, self + kList);
    on(k, kTitleEnd, self);
}

// 0x493690: destroy; bit 0 of the flags frees the memory as well.
template <class S>
u32 F_493690(Ctx<S>& k, u32 self, u32 flags) {
    using namespace raceoptions;
    k.template method<0x4930D0>(self);
    if ((flags & 1) != 0) k.external(kFree, self);
    return self;
}

// 0x4931E0: each list on its table at the stored index's entry (entry 0
// without one), its label on that entry's text; the ready position left.
template <class S>
u32 F_4931e0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    for (u32 i = 0; i < kRows; ++i) {
        Table t = kTables[i];
        if (i == 5) t = list5_table(k.r32(kOptionIndices + 4 * 4));
        if (i == 7) t = list7_table(k.template method<0x4461C0>(list(self, 6)));
        k.template method<0x446120>(list(self, i), t.address, t.count, 0u, 10u);
        k.template method<0x4461E0>(list(self, i), k.r32(kOptionIndices + 4 * i));
        const u32 shown = text(k, shown_text(k, self, i));
        const u32 y = static_cast<u32>(velora::driving::truncate_or(static_cast<float>(i) * k.rf(kRowStep)));
        k.c.ecx = label(self, i);
        k.external_pops(kLabelInit, shown, 320u, y, 134u, 0xFF3F474Au);
        k.template method<0x4F1CE0>(label(self, i), 10u);
    }
    k.w8(self + kReady, 0);
    k.w8(self + kDim, 0);
    return self;
}

// 0x4935A0: list 5 on the table list 4's value chooses, at its first entry.
template <class S>
void F_4935a0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    const Table t = list5_table(k.template method<0x4461C0>(list(self, 4)));
    k.template method<0x446120>(list(self, 5), t.address, t.count, 0u, 10u);
}

// 0x493640: list 7 on the table list 6's value chooses, at its first entry.
template <class S>
void F_493640(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    const Table t = list7_table(k.template method<0x4461C0>(list(self, 6)));
    k.template method<0x446120>(list(self, 7), t.address, t.count, 0u, 10u);
}

// 0x4936B0: init: the window, the ten rows (row 3 never selectable), the
// lists from the stored indices, the caption and the opening transition.
template <class S>
Al F_4936b0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    k.w8(self + kLeaving, 0);
    const u32 window = self + kWindow, rows = self + kList, caption = self + kText;
    const u32 title = text(k, 931);
    k.c.ecx = window;
    k.external_pops(kWindowOpen, title, kBodyText, 0u, k.r32(kWindowRect), k.r32(kWindowRect + 4),
                    k.r32(kWindowRect + 8), k.r32(kWindowRect + 12), 8u, 0u);
    Locals style(k.c, 1080);
    on(k, kStyleMake, style.base);
    k.fill(style.base, 0, 1024);
    k.w32(style.at(1024), 9);
    k.w32(style.at(1028), 13);
    k.w32(style.at(1056), 0xFF3F474A);
    k.w32(style.at(1068), k.r32(kStyleWord1068));
    k.w32(style.at(1072), k.r32(kStyleWord1072));
    k.c.ecx = rows;
    k.external_pops(kListInit, kRowTable, 1u, 2u, 1u, 0u, 96u, style.base, 1u);
    k.w8(self + kDim, 0);
    const float top = window_top(k, self) - k.rf(kTopOffset);
    k.c.ecx = rows;
    k.external_pops(kListInsets, 0.0f, top + k.rf(kRowStep));
    k.c.ecx = rows;
    k.external_pops(kListSpacing, -122.0f, -8.0f);
    k.c.ecx = rows;
    k.external_pops(kListPad, 17.0f);
    k.w32(rows + 0x468, 12);
    k.c.ecx = rows;
    k.external_pops(kListRows, 9u);
    for (const u32 id : kRowTexts) {
        const u32 t = text(k, id);
        k.c.ecx = rows;
        k.external_pops(kListAdd, t);
    }
    k.template method<0x48DD20>(rows, kHiddenRow);
    k.template method<0x4931E0>(self);
    row_marker(k, self);
    k.virtual_call(caption, 1);
    k.template method<0x48f2d0>(caption, style.base);
    k.external(kPrint, caption, text(k, 419));
    k.c.ecx = caption;
    k.external_pops(kTextPlace, 200.0f, top + k.rf(kTextDrop));
    k.template call<0x4C50E0>(5u);
    k.c.ecx = k.external(kRuntime);
    k.external_pops(kTransition, 1u, 30u, 7u);
    k.w8(self + kChanged, 1);
    return {1};
}

// 0x493170: suspend: the rows and the picture gone, then the window's own.
template <class S>
void F_493170(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    on(k, kListClear, self + kList);
    on(k, kResourceReset, self + kPicture);
    k.virtual_call(self + kWindow, 4);
}

// 0x4931A0: leave: rows and picture gone, the transition latched, token 7.
template <class S>
void F_4931a0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    on(k, kListClear, self + kList);
    on(k, kResourceReset, self + kPicture);
    on(k, kLatch, k.external(kRuntime));
    k.template call<0x4C50E0>(7u);
    k.w8(self + kLeaving, 1);
}

// 0x4933A0: the value lines down from the window's top, hidden lines
// taking no space, new texts when due; the picture and the caption below.
template <class S>
void F_4933a0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    const i32 top = velora::driving::truncate_or(window_top(k, self) - k.rf(kTopOffset));
    i32 y = velora::driving::truncate_or(static_cast<float>(top + 240) + k.rf(kFirstLineDrop));
    for (u32 i = 0; i < kRows; ++i) {
        const u32 l = label(self, i), options = list(self, i);
        k.c.ecx = l;
        k.external_pops(kLabelPlace, 320u, static_cast<u32>(y));
        if (i == kHiddenRow || (i == 5 && line5_hidden(k, self)) || (i == 7 && line7_hidden(k, self))) continue;
        const u32 t = text(k, shown_text(k, self, i));
        k.template method<0x446220>(options, 320u, static_cast<u32>(y), 151u);
        if (k.r8(self + kChanged) != 0) {
            k.c.ecx = l;
            k.external_pops(kLabelText, t);
        }
        on(k, kLabelDraw, l);
        y += kLineStep;
    }
    k.w8(self + kChanged, 0);
    const u32 picture = self + kPicture, frame = k.r8(self + kReady) != 0 ? 46u : 45u;
    on(k, kResourceReset, picture);
    k.c.ecx = picture;
    k.external_pops(kConfigure, 0x440066u, frame, frame, 9u, 1u, -82.0f, 120.0f, 1.0f, 1.0f, 1.0f, 0u);
    on(k, kCommit, picture);
    const double drop =
        std::fabs(std::bit_cast<double>(u64{k.r32(kPictureDrop)} | (u64{k.r32(kPictureDrop + 4)} << 32)));
    const i32 p = velora::driving::truncate_or(drop + static_cast<double>(y - 240));
    k.c.ecx = picture;
    k.external_pops(kMove, -82.0f, static_cast<float>(p), 0.0f, 0.0f);
    on(k, kTick, picture);
    const u32 caption = self + kText;
    k.c.ecx = caption;
    k.external_pops(kTextPlace, 238.0f, static_cast<float>(p + 240));
    k.w32(caption + 0x480, 12);
}

// 0x493BB0: display: nothing once leaving; the rows, the caption in the
// ready colour, the value lines, then the window.
template <class S>
void F_493bb0(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    if (k.r8(self + kLeaving) != 0) return;
    k.template method<0x48DDA0>(self + kList);
    const u32 caption = self + kText;
    k.c.ecx = caption;
    k.external_pops(kTextColour, k.r8(self + kReady) != 0 ? 0xFFE9C627u : 0xFFFFFFFFu);
    k.virtual_call(caption, 3);
    k.template method<0x4933A0>(self);
    k.virtual_call(self + kWindow, 3);
}

// 0x493920: control: once leaving, the exit state (the applied options
// hand over to the lobby every call); otherwise rows 5 and 7 follow their
// lists, then the frame's action moves in the ring of rows and the ready
// position, changes the current row's value, applies or cancels.
template <class S>
u32 F_493920(Ctx<S>& k, u32 self) {
    using namespace raceoptions;
    if (k.r8(self + kLeaving) != 0) {
        const u32 exit = k.r32(self + kExit);
        if (exit != 4) return exit;
        k.w32(kLobbyState, 22);
        const u32 mode = k.template method<0x564C90>(k.external(kRuntime));
        k.external(kLobbyOpen, mode, 0u);
        return 0;
    }
    const u32 rows = self + kList;
    k.virtual_call(self + kWindow, 2);
    if (line5_hidden(k, self))
        k.template method<0x48DD20>(rows, 5u);
    else
        k.template method<0x48DD50>(rows, 5u);
    if (line7_hidden(k, self))
        k.template method<0x48DD20>(rows, 7u);
    else
        k.template method<0x48DD50>(rows, 7u);
    row_marker(k, self);
    const u32 code = k.virtual_call(self, 5, 1u);
    const i32 r = static_cast<i32>(k.r32(rows)), n = static_cast<i32>(k.r32(rows + 4));
    const bool ready = k.r8(self + kReady) != 0;
    switch (code) {
    case 0:
        if (!ready) {
            enter_ready(k, self);
            k.w32(self + kExit, 0);
            return 0;
        }
        for (u32 i = 0; i < kRows; ++i) k.w32(kOptionIndices + 4 * i, k.template method<0x4461C0>(list(self, i)));
        k.c.ecx = kNetworkGame;
        k.external(kConvert);
        k.w32(self + kExit, 4);
        k.template method<0x4931A0>(self);
        return 0;
    case 1:
        k.w32(self + kExit, 2);
        k.template method<0x4931A0>(self);
        return 0;
    case 2:
        if (ready) {
            leave_ready_at(k, self, static_cast<u32>(n - 1));
        } else if (r >= 1) {
            k.w8(self + kDim, 0);
            k.c.ecx = rows;
            k.external_pops(kListPrevious, 1u);
            k.w8(self + kReady, 0);
        } else {
            enter_ready(k, self);
        }
        return 0;
    case 4:
        if (r == n - 1 && !ready) {
            enter_ready(k, self);
        } else if (ready) {
            leave_ready_at(k, self, 0);
        } else {
            k.c.ecx = rows;
            k.external_pops(kListNext, 1u);
            k.w8(self + kDim, 0);
        }
        return 0;
    case 3:
    case 5:
        if (ready) return 0;
        if (code == 3)
            k.template method<0x446190>(list(self, static_cast<u32>(r)));
        else
            k.template method<0x446150>(list(self, static_cast<u32>(r)));
        k.w8(self + kChanged, 1);
        if (r == 4) k.template method<0x4935A0>(self);
        if (r == 6) k.template method<0x493640>(self);
        return 0;
    default: return 0;
    }
}

}  // namespace vlrx86::body
