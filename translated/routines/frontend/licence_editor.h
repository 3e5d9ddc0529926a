// The licence editor's teardown, display, closing, frame and name keyboard
// steps and its three value pickers with their cursor displays; the
// transmission screen's deleting destructor; the licence chooser's leave
// steps, list records, free slot and panel destructor. The native frontend
// refuses the editor and runs the chooser itself, calling none of these; the
// bodies answer the addresses wherever game code reaches them.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/frontend/frontend_screens_3.h"

namespace vlrx86::body {

using kit::Ctx;

namespace editor {
inline constexpr u32 kVtable = 0x5CD9F8, kHandler = 0x591021;
inline constexpr u32 kPhase = 56, kMenuCursor = 60, kFirstValue = 76, kSecondValue = 236, kThirdValue = 396,
                     kDone = 556, kFirstCursor = 716, kSecondCursor = 876, kThirdCursor = 1036, kFrame = 1196,
                     kLayer = 1356, kName = 1516, kKeyboard = 2680, kTyping = 4484;
inline constexpr u32 kMenuPhase = 1, kClosingPhase = 6;
inline constexpr u32 kFrames = 0x5CD8F0, kDoneIndex = 8;
inline constexpr u32 kLicenceName = 0x7C23E0, kChangeFlags = 0x7C27D4, kChanged = 2, kNameBytes = 16;
inline constexpr u32 kKeyboardLimits = 0x468780, kKeyboardName = 0x468710, kKeyboardTyped = 0x468770,
                     kKeyboardPlace = 0x4687C0, kKeyboardInUse = 0x468D70, kTextValue = 0x48EEC0,
                     kTextPrint = 0x48EE80, kEffect = 0x4249F0, kUiTick = 0x4659F0;
// The name keyboard's result codes.
inline constexpr u32 kAccepted = 1, kCancelled = 2, kLastTyping = 5;

template <class S>
u32 on(Ctx<S>& k, u32 routine, u32 object) {
    k.c.ecx = object;
    return k.external(routine);
}
template <class S>
void keyboard_in_use(Ctx<S>& k, u32 self, u32 v) {
    k.c.ecx = self + kKeyboard;
    k.external_pops(kKeyboardInUse, v);
}

// The three value pickers: one rule over each member's constants.
struct Picker {
    u32 phase, value, columns, cursor, cursor_image, menu, menu_image;
    float x, y;
    u32 licence_word;
};
inline constexpr Picker kPickers[3] = {
    {3, 64, 2, kFirstCursor, 0x440072, kFirstValue, 0x44006A, -199.0f, -8.0f, 0x7C2400},
    {4, 68, 4, kSecondCursor, 0x440074, kSecondValue, 0x440077, -216.0f, 44.0f, 0x7C23FC},
    {5, 72, 3, kThirdCursor, 0x440071, kThirdValue, 0x440078, -182.0f, 44.0f, 0x7C23F8},
};
// Input action codes.
inline constexpr u32 kConfirm = 0, kCancel = 1, kUp = 2, kLeft = 3, kDown = 4, kRight = 5;

// A move's new value, each member's tests in their own form; false when refused.
inline bool move(u32 member, u32 code, i32 v, i32& to) {
    const u32 uv = static_cast<u32>(v);
    switch (member) {
    case 0:
        if (code == kUp) return v > 1 ? (to = v - 2, true) : false;
        if (code == kDown) return v <= 3 ? (to = v + 2, true) : false;
        if (code == kLeft) return (v & 1) != 0 ? (to = v - 1, true) : false;
        return (v & 1) == 0 ? (to = v | 1, true) : false;
    case 1:
        if (code == kUp) return v > 3 ? (to = v - 4, true) : false;
        if (code == kDown) return v <= 21 ? (to = v + 4, true) : false;
        if (code == kLeft) return (v & 3) != 0 ? (to = v - 1, true) : false;
        return (v & 3) != 3 && v <= 24 ? (to = v + 1, true) : false;
    default:
        if (code == kUp) return v > 2 ? (to = v - 3, true) : false;
        if (code == kDown) return v <= 8 ? (to = v + 3, true) : false;
        if (code == kLeft) return uv < 10 && ((0x249u >> uv) & 1) != 0 ? false : (to = v - 1, true);
        return uv <= 11 && ((0x924u >> uv) & 1) != 0 ? false : (to = v + 1, true);
    }
}

template <class S>
void cursor_display(Ctx<S>& k, u32 self, u32 member, u32 v) {
    const Picker& p = kPickers[member];
    screens3::show(k, self + p.cursor, p.cursor_image, v + 1, v + 1, 4u, 0u, 0u, 0u, screens3::kOne, screens3::kOne,
                   screens3::kOne, 0u);
    k.external(kEffect, 1u);
}

template <class S>
void picker(Ctx<S>& k, u32 self, u32 member, u32 code) {
    const Picker& p = kPickers[member];
    on(k, kUiTick, self + p.cursor);
    const i32 v = static_cast<i32>(k.r32(self + p.value));
    switch (code) {
    case kConfirm:
        screens3::show(k, self + p.menu, p.menu_image, static_cast<u32>(v), static_cast<u32>(v), 4u, 0u,
                       screens3::bits(p.x), screens3::bits(p.y), screens3::kOne, screens3::kOne, screens3::kOne, 0u);
        screens3::reset(k, self + p.cursor);
        k.w32(p.licence_word, static_cast<u32>(v));
        k.w8(kChangeFlags, k.r8(kChangeFlags) | kChanged);
        k.w32(self + kPhase, kMenuPhase);
        return;
    case kCancel:
        k.w32(self + kPhase, kMenuPhase);
        screens3::reset(k, self + p.cursor);
        return;
    case kUp:
    case kLeft:
    case kDown:
    case kRight: {
        i32 to = 0;
        if (!move(member, code, v, to)) return;
        k.w32(self + p.value, static_cast<u32>(to));
        if (member == 0) k.template method<0x4dda40>(self, static_cast<u32>(to));
        if (member == 1) k.template method<0x4dda90>(self, static_cast<u32>(to));
        if (member == 2) k.template method<0x4ddae0>(self, static_cast<u32>(to));
        return;
    }
    default: return;
    }
}
}  // namespace editor

// 0x4DD6C0: the licence editor's destructor: the keyboard, the name text,
// the nine UI resources from the last to the first, then the base.
template <class S>
void F_4dd6c0(Ctx<S>& k, u32 self) {
    using namespace editor;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    k.w32(self, kVtable);
    k.w32(state, 10);
    k.template method<0x4690a0>(self + kKeyboard);
    k.w32(state, 9);
    k.template method<0x48e630>(self + kName);
    u32 s = 8;
    for (u32 at : {kLayer, kFrame, kThirdCursor, kSecondCursor, kFirstCursor, kDone, kThirdValue, kSecondValue,
                   kFirstValue}) {
        k.w32(state, s--);
        screens3::reset(k, self + at);
    }
    k.w32(state, 0xFFFFFFFF);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4DD890: the menu's values ticked, then the name text's display.
template <class S>
u32 F_4dd890(Ctx<S>& k, u32 self) {
    using namespace editor;
    for (u32 at : {kFirstValue, kThirdValue, kSecondValue, kDone}) on(k, kUiTick, self + at);
    return k.virtual_call(self + kName, 3);
}

// 0x4DD8D0: the closing: the menu taken down and both frame layers played
// backwards; the picker cursors stay.
template <class S>
void F_4dd8d0(Ctx<S>& k, u32 self) {
    using namespace editor;
    using screens3::kOne;
    for (u32 at : {kFirstValue, kThirdValue, kSecondValue, kDone, kFrame, kLayer}) screens3::reset(k, self + at);
    screens3::configure(k, self + kFrame, 0x440073, 51u, 0u, 5u, 1u, 0u, 0u, kOne, kOne, screens3::kMinusOne, 0u);
    screens3::configure(k, self + kLayer, 0x440081, 51u, 0u, 5u, 1u, screens3::bits(-8.0f), 0u, kOne, kOne,
                        screens3::kMinusOne, 0u);
    k.w32(self + kPhase, kClosingPhase);
}

// 0x4DD990: a record of the menu frame table shown (the index unchecked);
// index 8 also marks the done item.
template <class S>
void F_4dd990(Ctx<S>& k, u32 self, u32 index) {
    using namespace editor;
    using screens3::kOne;
    const u32 r = kFrames + 12 * index;
    screens3::show(k, self + kFrame, k.r32(r), k.r32(r + 4), k.r32(r + 8), 5u, 0u, 0u, 0u, kOne, kOne, kOne, 0u);
    if (index == kDoneIndex)
        screens3::show(k, self + kDone, 0x440076, 2u, 2u, 4u, 0u, screens3::bits(-84.0f), screens3::bits(110.0f),
                       kOne, kOne, kOne, 0u);
    k.external(kEffect, 1u);
}

// 0x4DDA40, 0x4DDA90, 0x4DDAE0: a picker's grid cursor on value v.
template <class S>
void F_4dda40(Ctx<S>& k, u32 self, u32 v) {
    editor::cursor_display(k, self, 0, v);
}
template <class S>
void F_4dda90(Ctx<S>& k, u32 self, u32 v) {
    editor::cursor_display(k, self, 1, v);
}
template <class S>
void F_4ddae0(Ctx<S>& k, u32 self, u32 v) {
    editor::cursor_display(k, self, 2, v);
}

// 0x4DDB30: the name keyboard opened over the name now shown.
template <class S>
void F_4ddb30(Ctx<S>& k, u32 self) {
    using namespace editor;
    const u32 keyboard = self + kKeyboard;
    k.w8(self + kTyping, 0);
    k.virtual_call(keyboard, 1);
    k.w8(self + kTyping, 1);
    k.c.ecx = keyboard;
    k.external_pops(kKeyboardLimits, 1u, kNameBytes);
    const u32 name = on(k, kTextValue, self + kName);
    k.c.ecx = keyboard;
    k.external_pops(kKeyboardName, name);
    k.c.ecx = keyboard;
    k.external_pops(kKeyboardPlace, 0.0f, 60.0f);
    keyboard_in_use(k, self, 1);
}

// 0x4DDB90: the name keyboard's result: the name stored on acceptance (all
// 16 bytes of the shown text), dropped on cancel, followed while typing.
template <class S>
u32 F_4ddb90(Ctx<S>& k, u32 self, u32 code) {
    using namespace editor;
    if (code == kAccepted || code == kCancelled) {
        k.w8(self + kTyping, 0);
        keyboard_in_use(k, self, 0);
        if (code == kCancelled) return 0;
        const u32 name = on(k, kTextValue, self + kName);
        k.w8(kChangeFlags, k.r8(kChangeFlags) | kChanged);
        for (u32 w = 0; w < kNameBytes; w += 4) k.w32(kLicenceName + w, k.r32(name + w));
        return 0;
    }
    if (code > kLastTyping || k.r8(self + kTyping) == 0) return 0;
    const u32 typed = on(k, kKeyboardTyped, self + kKeyboard);
    return k.external(kTextPrint, self + kName, typed);
}

// 0x4DDEF0, 0x4DE020, 0x4DE160: the value pickers of editor phases 3 to 5.
template <class S>
void F_4ddef0(Ctx<S>& k, u32 self, u32 code) {
    editor::picker(k, self, 0, code);
}
template <class S>
void F_4de020(Ctx<S>& k, u32 self, u32 code) {
    editor::picker(k, self, 1, code);
}
template <class S>
void F_4de160(Ctx<S>& k, u32 self, u32 code) {
    editor::picker(k, self, 2, code);
}

// ---- Licence chooser ------------------------------------------------------------------------

namespace chooser {
inline constexpr u32 kPhase = 0x38, kLeaving = 5, kBand = 0x258, kTitle = 0x2F8, kEntries = 0x9C94, kEntryBytes = 12;
inline constexpr u32 kPanelZero[4] = {0x3300, 0x33A0, 0x3440, 0x34E0};
inline constexpr u32 kRecords = 0x7B17F0, kActiveSlot = 0x7B17F8, kActive = 0x7C23E0, kRecordBytes = 1036,
                     kInUse = 1012, kSlots = 4;
// Licence panel.
inline constexpr u32 kPanelHandler = 0x591229;
inline constexpr u32 kPanelResources[4] = {0x21BC, 0x211C, 0x207C, 0x1FDC};
inline constexpr u32 kPanelTexts[7] = {0x1B50, 0x16C4, 0x1238, 0xDAC, 0x920, 0x494, 0x8};

template <class S>
void leave(Ctx<S>& k, u32 self) {
    screens3::reset(k, self + kBand);
    screens3::reset(k, self + kTitle);
    k.w32(self + kPhase, kLeaving);
}
}  // namespace chooser

// 0x4E0A40: the first licence slot not in use, or -1.
template <class S>
u32 F_4e0a40(Ctx<S>& k) {
    using namespace chooser;
    const u32 records = k.r32(kRecords);
    for (u32 i = 0; i < kSlots; ++i)
        if ((k.r8(records + kInUse + kRecordBytes * i) & 1) == 0) return i;
    return 0xFFFFFFFF;
}

// 0x4E0B90: a licence panel's destructor: its resources, then its texts,
// the reverse of their construction.
template <class S>
void F_4e0b90(Ctx<S>& k, u32 self) {
    using namespace chooser;
    kit::Locals frame(k.c, screens3::Frame::kBytes);
    k.seh_link(frame.at(0), kPanelHandler);
    const u32 state = frame.at(screens3::Frame::kState);
    u32 s = 9;
    for (u32 at : kPanelResources) {
        k.w32(state, s--);
        screens3::reset(k, self + at);
    }
    for (u32 at : kPanelTexts) {
        k.w32(state, s--);
        k.template method<0x48e630>(self + at);
    }
    k.seh_unlink(frame.at(0));
}

// 0x4E1230: the chooser's leave, panels 1 to 3 released.
template <class S>
u32 F_4e1230(Ctx<S>& k, u32 self) {
    chooser::leave(k, self);
    return k.template method<0x4e0d80>(self);
}

// 0x4E1260: the chooser's leave, panel 0 released.
template <class S>
u32 F_4e1260(Ctx<S>& k, u32 self) {
    using namespace chooser;
    leave(k, self);
    u32 eax = 0;
    for (u32 at : kPanelZero) eax = screens3::reset(k, self + at);
    return eax;
}

// 0x4E1BB0: the stored record of a list entry, the active licence copied
// into it first when it is the active slot (the entry unchecked).
template <class S>
u32 F_4e1bb0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace chooser;
    const u32 slot = k.r32(self + kEntries + kEntryBytes * entry);
    const u32 record = k.r32(kRecords) + kRecordBytes * slot;
    if (slot == k.r32(kActiveSlot))
        for (u32 w = 0; w < kRecordBytes; w += 4) k.w32(record + w, k.r32(kActive + w));
    return record;
}

}  // namespace vlrx86::body
