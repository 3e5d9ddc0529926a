// The LAN lobby's menu and query screens as the game's own classes: the
// lobby menu, the name keyboard screen's members, the query answer menu, the
// query text screen (which is also the eight-row choice screen) and the
// licence screen object of 6,984 bytes. The native frontend does not build
// these classes; their routines run wherever game code builds the objects
// through the object runtime's factories.
#pragma once

#include "translated/routines/lan_screens/frontend_screens_5.h"

namespace vlrx86::body {

namespace screens5 {
inline constexpr u32 kResourceReset = 0x465250, kResourceReady = 0x4652E0, kArrayMake = 0x5816BD,
                     kArrayEach = 0x58165D, kStrncat = 0x582550;
inline constexpr u32 kChoiceInit = 0x48D970, kChoiceAdd = 0x48E390, kChoiceDraw = 0x48DDA0, kChoiceClear = 0x48E440,
                     kChoiceBack = 0x48DC10, kChoiceOn = 0x48DC60, kOpenObject = 0x4459F0, kReturnWord = 0x4E5B10;
inline constexpr u32 kMessageBox = 0x830D48, kQueryText = 0x830D54;
inline constexpr u32 kBuffer = 256;

// A LAN peer's text formatted into a 256-byte buffer: at most 255
// characters and the zero, however long the text.
template <class S>
void bounded_print(Ctx<S>& k, u32 buffer, u32 format, u32 value) {
    kit::Locals words(k.c, 4);
    k.w32(words.base, value);
    k.external(kBoundedPrint, buffer, kBuffer - 1, format, words.base);
    k.w8(buffer + kBuffer - 1, 0);
}
}  // namespace screens5

// ---- Lobby menu screen (kind 31) --------------------------------------------------------

namespace lobby_menu {
inline constexpr u32 kVtable = 0x5CDB60, kHandler = 0x59118C, kKind = 31, kGate = 22;
inline constexpr u32 kList = 0x34, kFirstLabel = 0x70, kSecondLabel = 0xFC, kWord = 0x188, kWindow = 0x18C,
                     kStepFlag = 0x143C, kStepWord = 0x1440;
inline constexpr u32 kX = 0x698444, kY = 0x698448, kWidth = 0x69844C, kHeight = 0x698450;
inline constexpr u32 kEntry = 0x659948, kTitle = 979, kSessionStep = 0x454B00;
}  // namespace lobby_menu

// 0x4E0680: the lobby menu's constructor.
template <class S>
u32 F_4e0680(Ctx<S>& k, u32 self) {
    using namespace lobby_menu;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kListMake, self + kList);
    frame.state(1);
    k.template method<0x570ac0>(self + kFirstLabel);
    frame.state(2);
    k.template method<0x570ac0>(self + kSecondLabel);
    frame.state(3);
    on(k, kWindowMake, self + kWindow);
    k.w32(self + 8, kKind);
    k.w8(self + kStepFlag, 0);
    k.w32(self + kStepWord, 2);
    k.w32(self + kWord, 0);
    return self;
}

// 0x4E0720: the lobby menu's destructor.
template <class S>
void F_4e0720(Ctx<S>& k, u32 self) {
    using namespace lobby_menu;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(3);
    k.template method<0x48c520>(self + kWindow);
    frame.state(2);
    on(k, kLabelEnd, self + kSecondLabel);
    frame.state(1);
    on(k, kLabelEnd, self + kFirstLabel);
    frame.state(0);
    on(k, kListDestroy, self + kList);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4E07A0: init: the window opened and sized to the list's rows and two more.
template <class S>
kit::Al F_4e07a0(Ctx<S>& k, u32 self) {
    using namespace lobby_menu;
    using namespace screens5;
    k.w8(self + kStepFlag, 0);
    k.w32(self + kWord, 0);
    transition(k);
    k.w32(self + kWord, 0);
    const u32 window = self + kWindow, list = self + kList;
    k.virtual_call(window, kReset);
    const u32 title = text(k, kTitle);
    on_pops(k, kWindowOpen, window, title, kNoText, 0u, k.r32(kX), k.r32(kY), k.r32(kWidth), k.r32(kHeight), 7u, 0u);
    on_pops(k, kListInit, list, 0u, content_width(k, window), 1u, 1u, 12u);
    k.w8(list + 0x13, 0);
    const float x = static_cast<float>(list_left(k, window));
    const float y = static_cast<float>(list_top(k, window)) + k.rf(kListGap);
    place_list(k, list, x, y, 13u);
    k.w8(list + 0x15, 1);
    fit_rows(k, window, on(k, kShownRows, list) + 2);
    hints(k, 661u);
    return {1};
}

// 0x4E0920: suspend: list emptied, window closed, both labels reset.
template <class S>
u32 F_4e0920(Ctx<S>& k, u32 self) {
    using namespace lobby_menu;
    using namespace screens5;
    on(k, kListClear, self + kList);
    k.virtual_call(self + kWindow, kClose);
    on(k, kLabelReset, self + kFirstLabel);
    return on(k, kLabelReset, self + kSecondLabel);
}

// 0x4E0970: control: the LAN step once another party has asked for it, else
// the list's selection moves.
template <class S>
u32 F_4e0970(Ctx<S>& k, u32 self) {
    using namespace lobby_menu;
    using namespace screens5;
    if (k.r8(self + kStepFlag) != 0 && k.r32(self + kStepWord) == 1) {
        const u32 state = k.r32(kLobbyState);
        if (k.r8(kServiceUp) == 0 || state == 3 || state == 4) return 2;
        const u32 entry = k.r32(kEntry);
        if (entry == kNone) {
            k.w32(self + 4, kGate);
            return 4;
        }
        lobby_login::host_state(k);
        k.external(kSessionStep, entry, 0u);
        return 2;
    }
    const u32 code = k.virtual_call(self, kInputSlot, 1u);
    if (code == kPrevious) on(k, kListBack, self + kList);
    if (code == kNext) on(k, kListOn, self + kList);
    return 0;
}

// ---- Name keyboard screen (kind 40): its members -------------------------------------------

namespace name_keys {
inline constexpr u32 kVtable = 0x5CDD9C, kHandler = 0x5915E9;
inline constexpr u32 kResources[] = {0x34, 0xD4, 0x174};
inline constexpr u32 kText = 0x224, kList = 0x6B0, kWindow = 0x6F0, kKeyboard = 0x19A4;
}  // namespace name_keys

// 0x4E5590: the name keyboard screen's constructor; it stores no kind word.
template <class S>
u32 F_4e5590(Ctx<S>& k, u32 self) {
    using namespace name_keys;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    u32 state = 1;
    for (u32 at : kResources) {
        on(k, kResourceMake, self + at);
        frame.state(state++);
    }
    on(k, kTextMake, self + kText);
    frame.state(state++);
    on(k, kListMake, self + kList);
    frame.state(state++);
    on(k, kWindowMake, self + kWindow);
    frame.state(state++);
    on(k, kKeyboardMake, self + kKeyboard);
    return self;
}

// 0x4E5640: the name keyboard screen's destructor.
template <class S>
void F_4e5640(Ctx<S>& k, u32 self) {
    using namespace name_keys;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(6);
    k.template method<0x4690a0>(self + kKeyboard);
    frame.state(5);
    k.template method<0x48c520>(self + kWindow);
    frame.state(4);
    on(k, kListDestroy, self + kList);
    frame.state(3);
    k.template method<0x48e630>(self + kText);
    for (u32 i = 3; i-- > 0;) {
        frame.state(i);
        on(k, kResourceReset, self + kResources[i]);
    }
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// ---- Query answer menu (kind 41) -------------------------------------------------------------

namespace query_answer {
inline constexpr u32 kVtable = 0x5CDDB4, kHandler = 0x591613, kKind = 41, kListScreen = 33, kQueryScreen = 42;
inline constexpr u32 kWindow = 0x34, kDone = 0x12E4, kResult = 0x12E8, kChoices = 0x12EC, kCursor = 0x1764;
inline constexpr u32 kHiddenX = 0x69A8C8, kShownX = 0x69A8CC, kY = 0x69A8D0, kWidth = 0x69A8D4, kHeight = 0x69A8D8,
                     kPictures = 0x69A838;
inline constexpr u32 kTitle = 927, kShowFormat = 1068, kMessageKind = 15, kMessageScreen = 10;
inline constexpr u32 kYes = 8, kNo = 9;
}  // namespace query_answer

// 0x4E5720: the query answer menu's constructor.
template <class S>
u32 F_4e5720(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kWindowMake, self + kWindow);
    frame.state(1);
    on(k, kChoiceMake, self + kChoices);
    k.w32(self + 8, kKind);
    return self;
}

// 0x4E5790: the query answer menu's destructor.
template <class S>
void F_4e5790(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(1);
    k.template method<0x48e490>(self + kChoices);
    frame.state(0);
    k.template method<0x48c520>(self + kWindow);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4E5800: init: the window slides in with the five answers.
template <class S>
kit::Al F_4e5800(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    k.w8(self + kDone, 0);
    const u32 window = self + kWindow;
    k.virtual_call(window, kReset);
    const u32 title = text(k, kTitle);
    on_pops(k, kWindowOpen, window, title, kNoText, 0u, k.r32(kHiddenX), k.r32(kY), k.r32(kWidth), k.r32(kHeight),
            11u, 0u);
    on_pops(k, kWindowMove, window, k.r32(kShownX), k.r32(kY), 0.15f);
    k.w32(self + 4, kListScreen);
    on_pops(k, kChoiceInit, self + kChoices, kPictures, 1u, 10u, 9u, 0u, 96u, 0u, 0u);
    for (u32 e = 0; e < 5; ++e) on_pops(k, kChoiceAdd, self + kChoices, e);
    k.w32(self + kCursor, 0);
    return {1};
}

// 0x4E58D0: control: no input while the window slides; a confirm or cancel
// hands the result over on the next frame.
template <class S>
u32 F_4e58d0(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    k.virtual_call(self + kWindow, kMotion);
    if (at_rest(k, self + kWindow) == 0) return 0;
    if (k.r8(self + kDone) != 0) {
        k.w8(self + kDone, 0);
        return k.r32(self + kResult);
    }
    const u32 code = k.virtual_call(self, kInputSlot, 1u);
    switch (code) {
        case kConfirm: {
            const u32 entry = k.r32(self + kChoices);
            k.w32(self + 4, kListScreen);
            k.w8(self + kDone, 1);
            k.w32(self + kResult, 4);
            if (entry == 0) {
                k.template method<0x491fe0>(kMessageBox, kYes, 0u);
            } else if (entry == 1) {
                k.template method<0x491fe0>(kMessageBox, kNo, 0u);
            } else if (entry == 2) {
                kit::Locals message(k.c, kBuffer);
                bounded_print(k, message.base, text(k, kShowFormat), k.r32(kQueryText));
                k.template call<0x492690>(kMessageKind, message.base, kNone, kMessageScreen);
                on_pops(k, kOpenObject, owner(k), 0u);
            } else if (entry == 4) {
                k.external(kReturnWord, kKind);
                k.w32(self + 4, kQueryScreen);
            }
            return 0;
        }
        case kCancel:
            k.w32(self + kResult, 4);
            k.w32(self + 4, kListScreen);
            k.w8(self + kDone, 1);
            return 0;
        case kPrevious:
            on_pops(k, kChoiceBack, self + kChoices, 1u);
            k.w32(self + kCursor, k.r32(self + kChoices));
            return 0;
        case kNext:
            on_pops(k, kChoiceOn, self + kChoices, 1u);
            k.w32(self + kCursor, k.r32(self + kChoices));
            return 0;
        default:
            return 0;
    }
}

// 0x4E5A90: display: the answers only while the window rests and nothing is chosen.
template <class S>
u32 F_4e5a90(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    const u32 eax = k.virtual_call(self + kWindow, kDisplay);
    if (at_rest(k, self + kWindow) == 0 || k.r8(self + kDone) != 0) return eax;
    return on(k, kChoiceDraw, self + kChoices);
}

// 0x4E5AD0: suspend: the answers cleared, the window closed.
template <class S>
u32 F_4e5ad0(Ctx<S>& k, u32 self) {
    using namespace query_answer;
    using namespace screens5;
    on(k, kChoiceClear, self + kChoices);
    return k.virtual_call(self + kWindow, kClose);
}

// ---- Query text screen, the eight-row choice screen (kind 42) --------------------------------

namespace query_text {
inline constexpr u32 kVtable = 0x5CDEF0, kHandler = 0x59164E, kKind = 42, kListScreen = 33, kMessageScreen = 46;
inline constexpr u32 kWindow = 0x34, kDone = 0x12E4, kResult = 0x12E8, kRows = 0x12EC, kHighlights = 0x17EC,
                     kMessage = 0x1CEC, kRecord = 160, kRowCount = 8;
inline constexpr u32 kHiddenX = 0x69AF88, kShownX = 0x69AF8C, kY = 0x69AF90, kWidth = 0x69AF94, kHeight = 0x69AF98,
                     kFirstRowY = 0x69AF84, kReturnTo = 0x69AF9C, kSelected = 0x84B344, kSprites = 0x5CDDD0,
                     kSeparator = 0x62646C;
inline constexpr u32 kOpening = 830, kTitle = 926, kFewRows = 973, kManyRows = 1118, kMessageKind = 12,
                     kMessageLayer = 13;
inline constexpr u32 kPlain = 11, kChosen = 12, kRowSprite = 16;
inline constexpr u32 kLongest = 254;  // the message's characters, the query's last

template <class S>
void each(Ctx<S>& k, u32 array) {
    k.external_pops(screens5::kArrayEach, array, kRecord, kRowCount, screens5::kResourceReset);
}
template <class S>
void reset_rows(Ctx<S>& k, u32 self) {
    for (u32 i = 0; i < kRowCount; ++i) {
        screens3::reset(k, self + kRows + kRecord * i);
        screens3::reset(k, self + kHighlights + kRecord * i);
    }
}
// One row's record from its sprite descriptor at the row's height.
template <class S>
void show_row(Ctx<S>& k, u32 resource, u32 descriptor, u32 group, float y) {
    using screens3::kOne;
    const u32 d = kSprites + 12 * descriptor;
    screens3::show(k, resource, k.r32(d), k.r32(d + 4), k.r32(d + 8), group, 1u, 0u, screens3::bits(y), kOne, kOne,
                   kOne, 0u);
}
}  // namespace query_text

// 0x4E5B20: the query text screen's constructor: no row selected yet.
template <class S>
u32 F_4e5b20(Ctx<S>& k, u32 self) {
    using namespace query_text;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kWindowMake, self + kWindow);
    frame.state(1);
    k.external_pops(kArrayMake, self + kRows, kRecord, kRowCount, kResourceMake, kResourceReset);
    frame.state(2);
    k.external_pops(kArrayMake, self + kHighlights, kRecord, kRowCount, kResourceMake, kResourceReset);
    k.w8(self + kDone, 0);
    k.w32(self + 8, kKind);
    k.w32(kSelected, kNone);
    return self;
}

// 0x4E5BD0: the query text screen's destructor: the second array first.
template <class S>
void F_4e5bd0(Ctx<S>& k, u32 self) {
    using namespace query_text;
    using namespace screens5;
    Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(2);
    each(k, self + kHighlights);
    frame.state(1);
    each(k, self + kRows);
    frame.state(0);
    k.template method<0x48c520>(self + kWindow);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x4E5C70: init: the message made of text 830, the separator's first
// character and as much of the query's text as leaves the whole within 254
// characters; the window slides in over it. The opening text is cut at 255
// characters and the separator kept out of a full buffer, so a long text of
// the table cannot carry the message past its 256 bytes either.
template <class S>
kit::Al F_4e5c70(Ctx<S>& k, u32 self) {
    using namespace query_text;
    using namespace screens5;
    k.w8(self + kDone, 0);
    const u32 message = self + kMessage;
    k.external(kStrncpy, message, text(k, kOpening), kBuffer);
    k.w8(message + kBuffer - 1, 0);
    if (length(k, message) < kBuffer - 1) k.external(kStrncat, message, kSeparator, 1u);
    const u32 n = length(k, message);
    const u32 q = k.template method<0x563b10>(kMessageBox);
    k.external(kStrncat, message, q, n < kLongest ? kLongest - n : 0u);
    const u32 window = self + kWindow;
    k.virtual_call(window, kReset);
    const u32 title = text(k, kTitle);
    on_pops(k, kWindowOpen, window, title, message, 0u, k.r32(kHiddenX), k.r32(kY), k.r32(kWidth), k.r32(kHeight), 9u,
            0u);
    on_pops(k, kWindowMove, window, k.r32(kShownX), k.r32(kY), 0.15f);
    k.w32(self + 4, kListScreen);
    k.w32(kSelected, 0);
    return {1};
}

// 0x4E5D50: display: 1 once the window stands still.
template <class S>
u32 F_4e5d50(Ctx<S>& k, u32 self) {
    k.virtual_call(self + query_text::kWindow, screens5::kDisplay);
    return k.template method<0x48cbb0>(self + query_text::kWindow);
}

// 0x4E5D70: suspend: the sixteen row records reset, the window closed.
template <class S>
u32 F_4e5d70(Ctx<S>& k, u32 self) {
    using namespace query_text;
    reset_rows(k, self);
    k.w8(self + kDone, 0);
    return k.virtual_call(self + kWindow, screens5::kClose);
}

// 0x4E5DB0: close towards a screen: the rows go, the window slides out.
template <class S>
void F_4e5db0(Ctx<S>& k, u32 self, u32 next) {
    using namespace query_text;
    using namespace screens5;
    reset_rows(k, self);
    on_pops(k, kWindowMove, self + kWindow, k.r32(kHiddenX), k.r32(kY), 0.15f);
    k.w8(self + kDone, 1);
    k.w32(self + 4, next);
    k.w32(self + kResult, 4);
}

// 0x4E5E40: control: the eight rows and their highlights, then the input;
// a decide leaves a message for screen 46 about the message box's name.
template <class S>
u32 F_4e5e40(Ctx<S>& k, u32 self) {
    using namespace query_text;
    using namespace screens5;
    k.virtual_call(self + kWindow, kMotion);
    if (at_rest(k, self + kWindow) == 0) return 0;
    if (k.r8(self + kDone) != 0) return k.r32(self + kResult);
    const i32 selected = static_cast<i32>(k.r32(kSelected));
    for (u32 i = 0; i < kRowCount; ++i) {
        const float y = k.rf(kFirstRowY) + 16.0f * static_cast<float>(i);
        const u32 row = self + kRows + kRecord * i;
        if (k.r32(row + 8) == kNone || on(k, kResourceReady, row) != 0) show_row(k, row, kRowSprite + i, 14u, y);
        const bool chosen = static_cast<i32>(i) == selected;
        show_row(k, self + kHighlights + kRecord * i, chosen ? kChosen : kPlain, 13u, y);
    }
    switch (k.virtual_call(self, kInputSlot, 1u)) {
        case kConfirm: {
            const u32 name = k.template method<0x563b10>(kMessageBox);
            const u32 format = text(k, selected <= 1 ? kFewRows : kManyRows);
            kit::Locals message(k.c, kBuffer);
            bounded_print(k, message.base, format, name);
            k.template call<0x492690>(kMessageKind, message.base, k.r32(kReturnTo), kMessageLayer);
            k.template method<0x4e5db0>(self, kMessageScreen);
            break;
        }
        case kCancel:
            k.template method<0x4e5db0>(self, k.r32(kReturnTo));
            break;
        case kPrevious:
            k.w32(kSelected, static_cast<u32>(selected < 1 ? 7 : selected - 1));
            break;
        case kNext:
            k.w32(kSelected, static_cast<u32>(selected < 7 ? selected + 1 : 0));
            break;
        default:
            break;
    }
    return 0;
}

// ---- The licence screen object of 6,984 bytes ------------------------------------------------

namespace licence_screen {
inline constexpr u32 kVtable = 0x5CDF08;
inline constexpr u32 kFirst = 52, kFour = 212, kLast = 852, kText = 1012, kWindow = 2176;
}  // namespace licence_screen

// 0x4E60C0: its constructor; the next-screen and kind words stay unwritten.
template <class S>
u32 F_4e60c0(Ctx<S>& k, u32 self) {
    using namespace licence_screen;
    using namespace screens5;
    Frame<S> frame(k, 0);
    on(k, kBaseMake, self);
    frame.state(0);
    k.w32(self, kVtable);
    on(k, kResourceMake, self + kFirst);
    frame.state(1);
    k.external_pops(kArrayMake, self + kFour, 160u, 4u, kResourceMake, kResourceReset);
    frame.state(2);
    on(k, kResourceMake, self + kLast);
    frame.state(3);
    on(k, kTextMake, self + kText);
    frame.state(4);
    on(k, kWindowMake, self + kWindow);
    return self;
}

// 0x4E6160: its destructor, in the reverse order.
template <class S>
void F_4e6160(Ctx<S>& k, u32 self) {
    using namespace licence_screen;
    using namespace screens5;
    Frame<S> frame(k, 0);
    k.w32(self, kVtable);
    frame.state(4);
    k.template method<0x48c520>(self + kWindow);
    frame.state(3);
    k.template method<0x48e630>(self + kText);
    frame.state(2);
    on(k, kResourceReset, self + kLast);
    frame.state(1);
    k.external_pops(kArrayEach, self + kFour, 160u, 4u, kResourceReset);
    frame.state(0);
    on(k, kResourceReset, self + kFirst);
    frame.state(kNone);
    k.template method<0x48f4d0>(self);
}

// 0x563B10: an object's word +0xC (the message box's current text).
template <class S>
u32 F_563b10(Ctx<S>& k, u32 self) {
    return k.r32(self + 0xC);
}

}  // namespace vlrx86::body
