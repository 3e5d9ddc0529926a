// The race choice screen a player sees before a LAN race: four rows (the
// course, an on/off pick, the car and an unlockable entry) in a window, each
// row's allowed values listed from the host's published settings as the
// screen opened them and from the licence profile, the value labels, the
// arrows, and the commit of the picks into the frontend flag bytes.
#pragma once

#include <bit>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"
#include "translated/routines/lan_screens/lan_host_screens.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;
using kit::Tail;

namespace racechoice {
// The screen's fields.
inline constexpr u32 kListA = 0x34, kListB = 0xB0, kListC = 0x12C, kListCount = 120, kMenu = 0x1A8, kWindow = 0x1E4;
inline constexpr u32 kLabels = 0x1494, kLabelBytes = 140, kCopy = 0x16C4, kCopyBytes = 40;
inline constexpr u32 kCopySelector = 0x16CB, kCopyClassForm = 0x16CC, kCopyAvailable = 0x16D4;
inline constexpr u32 kWidgets = 0x16EC, kWidgetBytes = 24, kTexts = 0x174C, kTextBytes = 1164, kCar = 0x297C;
inline constexpr u32 kMenuNoHighlight = 19;
// Game data and state.
inline constexpr u32 kRecord = 0x65A7A4, kGroups = 0x5E3104, kUnlockBits = 0x5C9AB0, kStoredBytes = 0x68F370;
inline constexpr u32 kProfile = 0x7C23E0, kRoleBlock = 0x659930, kFixedGroupWord = 0x84B390, kGroupWord = 0x84B394;
inline constexpr u32 kRowWidth = 0x6A1E7C, kLabelWidth = 0x6A1E80, kLeftX = 0x6A1E94, kRowStep = 0x628074;
inline constexpr u32 kRowZero = 0x628138, kWindowBox = 0x6A1E84, kImages = 0x6A1E4C, kScaleX = 0x5C1C74;
inline constexpr u32 kScaleY = 0x5C1C70, kEmpty = 0x6255D5;
inline constexpr u32 kLabelOffsets[4] = {0x628138, 0x5CECF8, 0x5CED00, 0x5CECFC};
inline constexpr u32 kLabelIds[4] = {421, 0, 457, 467};
inline constexpr u32 kRowTitles[4] = {420, 451, 457, 466};
inline constexpr u32 kColour = 0xFF3F474A, kArrow = 0x3004A, kNoColour = 0xFFFFFFFF, kCourses = 30, kEntries = 28;
// Outside routines.
inline constexpr u32 kOwner = 0x4035F0, kLookup = 0x465EB0, kApply = 0x48F930, kWindowOpen = 0x48D0C0;
inline constexpr u32 kFormatMake = 0x48D570, kWindowWidth = 0x48CA90, kWindowLeft = 0x48CAD0, kWindowTop = 0x48CAE0;
inline constexpr u32 kMenuInit = 0x4ECFB0, kMenuPlace = 0x4ED8A0, kMenuStep = 0x4ED880, kMenuLayer = 0x4ED8C0;
inline constexpr u32 kMenuAdd = 0x4ED160, kMenuPrevious = 0x4ED250, kMenuNext = 0x4ED2A0, kMenuDraw = 0x4ED3E0;
inline constexpr u32 kMenuClear = 0x4EDA60, kPlace = 0x48E530, kLabelInit = 0x4EDAF0;
inline constexpr u32 kLabelDraw = 0x4EDB90, kImage = 0x42D280, kTransition = 0x440F70, kLatch = 0x441130;
inline constexpr u32 kGetCourse = 0x48B140, kSetCourse = 0x48B130, kGetCar = 0x48B160, kSetCar = 0x48B150;
inline constexpr u32 kGetOnOff = 0x48B180, kSetOnOff = 0x48B170, kSetHalf = 0x48B190, kGetEntry = 0x48B1E0;
inline constexpr u32 kSetEntry = 0x48B1D0, kClassCar = 0x46BD20;

inline u32 option(u32 self, u32 row) { return self + kWidgets + kWidgetBytes * row; }
inline i32 s8(u32 b) { return static_cast<std::int8_t>(static_cast<u8>(b)); }

template <class S>
i32 index(Ctx<S>& k, u32 self, u32 row) {
    return static_cast<i32>(k.template method<0x446080>(option(self, row)));
}
template <class S>
u32 entry(Ctx<S>& k, u32 list, i32 i) {
    return k.r32(list + 4 * static_cast<u32>(i));
}
template <class S>
void append(Ctx<S>& k, u32 list, u32 value) {
    const u32 n = k.r32(list + kListCount);
    k.w32(list + 4 * n, value);
    k.w32(list + kListCount, n + 1);
}
// The first entry equal to v, or -1.
template <class S>
i32 find(Ctx<S>& k, u32 list, i32 v) {
    const i32 n = static_cast<i32>(k.r32(list + kListCount));
    for (i32 i = 0; i < n && i < static_cast<i32>(kCourses); ++i)
        if (static_cast<i32>(entry(k, list, i)) == v) return i;
    return -1;
}
// A row's widget over its list: an index from 0 to count - 1, no wrap.
template <class S>
void span(Ctx<S>& k, u32 self, u32 row, u32 list) {
    k.template method<0x445FE0>(option(self, row), 0u, k.r32(list + kListCount) - 1, 0u, 7u);
}
// An index outside its list stands for entry 0.
template <class S>
i32 clamped(Ctx<S>& k, u32 self, u32 row, u32 list) {
    const i32 i = index(k, self, row);
    return i < 0 || i >= static_cast<i32>(k.r32(list + kListCount)) ? 0 : i;
}
template <class S>
double content_top(Ctx<S>& k, u32 self) {
    k.c.ecx = self + kWindow;
    return k.external_st0(kWindowTop);
}
// The window's content top + r row steps + row 0's offset, in singles.
template <class S>
float row_y(Ctx<S>& k, u32 self, u32 r) {
    k.fld(content_top(k, self));
    k.fld(static_cast<double>(r));
    k.fmul(k.rf(kRowStep));
    k.faddp();
    k.fadd(k.rf(kRowZero));
    return static_cast<float>(k.fpop());
}
template <class S>
i32 whole(double v) {
    return velora::driving::truncate_or(v);
}
}  // namespace racechoice

// ---- The rows ---------------------------------------------------------------------

// 0x4EBF90: the course rule over the screen's copy of the published settings.
template <class S>
Al F_4ebf90(Ctx<S>& k, u32 self, u32 c) {
    using namespace racechoice;
    if (c > 29) return {0};
    const u32 group = k.r32(kGroups + 4 * c);
    switch (k.r8(self + kCopySelector)) {
    case 1:
        if (group != 14) return {0};
        break;
    case 2:
        if (group != 15 && group != 16) return {0};
        break;
    case 3:
        if (group != 17 && group != 18) return {0};
        break;
    case 4:
        if (c < 15) return {0};
        break;
    default: break;
    }
    if (c == 1 || c == 4) return {1};
    return {static_cast<u8>((k.r32(self + kCopyAvailable) >> lanscreen::kCourseBits[c]) & 1)};
}

// 0x4ECB90: row 0's courses (0 to 9 in class form), the chosen course kept
// when the list holds it; then row 2 for the new course.
template <class S>
Tail F_4ecb90(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    const u32 list = self + kListA;
    k.w32(list + kListCount, 0);
    if (k.r8(self + kCopyClassForm) == 1) {
        for (u32 c = 0; c < 10; ++c) k.w32(list + 4 * c, c);
        k.w32(list + kListCount, 10);
    } else {
        for (u32 c = 0; c < kCourses; ++c)
            if (static_cast<u8>(k.template method<0x4EBF90>(self, c)) != 0) append(k, list, c);
    }
    span(k, self, 0, list);
    const i32 at = find(k, list, s8(k.external(kGetCourse)));
    k.template method<0x446100>(option(self, 0), static_cast<u32>(at < 0 ? 0 : at));
    k.c.ecx = self;
    return k.template jump<0x4EC470>();
}

// 0x4EC470: row 2's cars for the course of row 0, the current car kept when
// the list holds it (in class form the class's own car next), stored back.
template <class S>
Al F_4ec470(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    const u32 list = self + kListB, courses = self + kListA;
    const bool class_form = k.r8(self + kCopyClassForm) == 1;
    k.w32(list + kListCount, 0);
    for (u32 n = 1; n <= 8; ++n) {
        const u32 course = entry(k, courses, index(k, self, 0));
        bool allowed = false;
        if (class_form) {
            allowed = k.template call<0x4BFA70>(course, n) != 0;
        } else {
            k.c.ecx = kProfile;
            allowed = static_cast<u8>(k.template call_pops<0x447730>(course, n)) != 0;
        }
        if (allowed) append(k, list, n);
    }
    span(k, self, 2, list);
    const i32 at = find(k, list, s8(k.r8(self + kCar)));
    if (at >= 0) {
        k.template method<0x446100>(option(self, 2), static_cast<u32>(at));
    } else if (class_form) {
        const u32 course = entry(k, courses, index(k, self, 0)) & 0xFF;
        const i32 car = s8(k.external(kClassCar, course));
        k.template method<0x446100>(option(self, 2), static_cast<u32>(find(k, list, car)));
    } else {
        k.template method<0x446100>(option(self, 2), 0u);
    }
    const u8 car = static_cast<u8>(entry(k, list, index(k, self, 2)));
    k.w8(self + kCar, car);
    return {car};
}

// 0x4EC5B0: row 3's entries: the first seven always, the rest by their
// licence unlock bit; the stored pick kept when the list holds it.
template <class S>
void F_4ec5b0(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    const u32 list = self + kListC;
    k.w32(list + kListCount, 0);
    for (u32 n = 0; n < kEntries; ++n) {
        const bool open = n < 7 || static_cast<u8>(k.template method<0x4474E0>(kProfile, k.r32(kUnlockBits + 4 * n))) != 0;
        if (open) append(k, list, n);
    }
    const i32 at = find(k, list, s8(k.external(kGetEntry)));
    span(k, self, 3, list);
    k.template method<0x446100>(option(self, 3), static_cast<u32>(at));
}

// 0x4EC2D0: row r's value label, from its widget's value, at its own height.
template <class S>
void F_4ec2d0(Ctx<S>& k, u32 self, u32 r) {
    using namespace racechoice;
    const i32 i0 = index(k, self, 0), i2 = index(k, self, 2), i3 = index(k, self, 3);
    if (r > 3) return;
    k.fld(content_top(k, self));
    k.fadd(k.rf(kLabelOffsets[r]));
    const i32 y = whole<S>(static_cast<double>(static_cast<float>(k.fpop())));
    const i32 x = whole<S>(k.rf(kLeftX));
    u32 id = 0;
    switch (r) {
    case 0: id = kLabelIds[0] + entry(k, self + kListA, i0); break;
    case 1: id = k.template method<0x564C90>(option(self, 1)); break;
    case 2: id = kLabelIds[2] + entry(k, self + kListB, i2); break;
    default: id = kLabelIds[3] + entry(k, self + kListC, i3); break;
    }
    const u32 text = k.external(kLookup, id);
    k.c.ecx = self + kLabels + kLabelBytes * r;
    k.external_pops(kLabelInit, text, static_cast<u32>(x), static_cast<u32>(y), k.r32(kLabelWidth), kColour);
}

// 0x4ECA10: the picks stored, each index outside its list standing for entry
// 0; the course half flag from the fixed group or the course number.
template <class S>
void F_4eca10(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    k.external_pops(kSetCourse, entry(k, self + kListA, clamped(k, self, 0, self + kListA)) & 0xFF);
    u32 half = 0;
    if (k.r32(kFixedGroupWord) == 1)
        half = k.r32(kGroupWord) == 1 ? 1 : 0;
    else
        half = s8(k.external(kGetCourse)) >= 15 ? 1 : 0;
    k.external_pops(kSetHalf, half);
    k.external_pops(kSetCar, entry(k, self + kListB, clamped(k, self, 2, self + kListB)) & 0xFF);
    k.external_pops(kSetOnOff, static_cast<u32>(index(k, self, 1)));
    const u32 c = entry(k, self + kListC, clamped(k, self, 3, self + kListC));
    k.external_pops(kSetEntry, static_cast<u32>(k.r8(kStoredBytes + 4 * c)));
}

// 0x4EC220: a row's arrows: left above the first value, right below the last.
template <class S>
void F_4ec220(Ctx<S>& k, u32 self, u32 v, u32 x, u32 y, u32 w, u32 layer) {
    using namespace racechoice;
    const i32 at = static_cast<i32>(v), count = static_cast<i32>(k.r32(self + kListCount));
    if (at >= 1) k.external(kImage, kArrow, x - 12, y + 3, 0u, layer, kNoColour);
    if (at < count - 1) k.external(kImage, kArrow, x + w - 12, y + 3, 1u, layer, kNoColour);
}

// ---- The screen ---------------------------------------------------------------------

// 0x4ECD30: the window, the menu of row titles, the four text objects, the
// rows built from the copy of the published settings and the picks, the
// transition token and the runtime's float transition, the four labels.
template <class S>
void F_4ecd30(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    for (u32 i = 0; i < kCopyBytes; i += 4) k.w32(self + kCopy + i, k.r32(kRecord + i));
    const u32 window = self + kWindow, menu = self + kMenu;
    const u32 title = k.external(kLookup, 44u);
    k.c.ecx = window;
    k.external_pops(kWindowOpen, title, kEmpty, 0u, k.r32(kWindowBox), k.r32(kWindowBox + 4), k.r32(kWindowBox + 8),
                    k.r32(kWindowBox + 12), 5u, 0u);
    Locals format(k.c, 1080);
    const u32 rec = format.base;
    k.c.ecx = rec;
    k.external(kFormatMake);
    k.w8(rec, 0);
    k.w32(rec + 1024, 9);
    k.w32(rec + 1028, 7);
    k.w32(rec + 1056, kColour);
    k.w32(rec + 1068, k.r32(kScaleX));
    k.w32(rec + 1072, k.r32(kScaleY));
    k.w32(rec + 1076, 9);
    k.c.ecx = window;
    const float width = static_cast<float>(static_cast<i32>(k.external(kWindowWidth)));
    k.c.ecx = menu;
    k.external_pops(kMenuInit, kImages, width, 1u, 0u, 0u);
    k.w8(menu + kMenuNoHighlight, 0);
    k.c.ecx = window;
    const float left = static_cast<float>(k.external_st0(kWindowLeft));
    k.fld(content_top(k, self));
    k.fadd(k.rf(kRowZero));
    const float top = static_cast<float>(k.fpop());
    k.c.ecx = menu;
    k.external_pops(kMenuPlace, left, top);
    k.c.ecx = menu;
    k.external_pops(kMenuStep, 17.0f);
    k.c.ecx = menu;
    k.external_pops(kMenuLayer, 6u);
    for (const u32 id : kRowTitles) {
        const u32 text = k.external(kLookup, id);
        k.c.ecx = menu;
        k.external_pops(kMenuAdd, text, 0u);
    }
    for (u32 r = 0; r < 4; ++r) {
        const u32 t = self + kTexts + kTextBytes * r;
        k.virtual_call(t, 1);
        k.template method<0x48f2d0>(t, rec);
        const float y = row_y(k, self, r);
        k.c.ecx = t;
        k.external_pops(kPlace, k.rf(kLeftX), y);
    }
    k.w8(self + kCar, static_cast<u8>(k.external(kGetCar)));
    k.template method<0x4ECB90>(self);
    k.template method<0x4EC5B0>(self);
    k.template method<0x445FE0>(option(self, 1), 452u, 453u, 0u, 7u);
    k.template method<0x446100>(option(self, 1), static_cast<u32>(s8(k.external(kGetOnOff))));
    k.template call<0x4C50E0>(5u);
    k.c.ecx = k.external(kOwner);
    k.external_pops(kTransition, 1u, 30u, 7u);
    for (u32 r = 0; r < 4; ++r) k.template method<0x4EC2D0>(self, r);
}

// 0x4ECF90: the published settings applied to the race options, then the
// init body.
template <class S>
Al F_4ecf90(Ctx<S>& k, u32 self) {
    k.c.ecx = racechoice::kRoleBlock;
    k.external(racechoice::kApply);
    k.template method<0x4ECD30>(self);
    return {1};
}

// 0x4EC850 (next value) and 0x4EC930 (previous value): the selected row's
// widget stepped; a course step rebuilds the car row; the car follows row 2;
// the selected row's label rebuilt.
template <class S, u32 Step>
void step_row(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    const u32 s = k.r32(self + kMenu);
    k.template method<Step>(option(self, s));
    const u32 now = k.r32(self + kMenu);
    if (now == 0) {
        k.template method<0x4EC470>(self);
        k.template method<0x4EC2D0>(self, 2u);
    }
    if (now == 2) k.w8(self + kCar, static_cast<u8>(entry(k, self + kListB, index(k, self, 2))));
    k.template method<0x4EC2D0>(self, now);
}

// 0x4ECB00 and 0x4ECD20: the window runs, then the action: accept commits and
// ends, back ends, up and down move the menu, left and right step the row.
template <class S>
u32 race_choice_control(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    k.virtual_call(self + kWindow, 2);
    switch (k.virtual_call(self, 5, 1u)) {
    case 0: k.template method<0x4ECA10>(self); return 2;
    case 1: return 2;
    case 2: k.c.ecx = self + kMenu; k.external(kMenuPrevious); return 0;
    case 3: k.template method<0x4EC930>(self); return 0;
    case 4: k.c.ecx = self + kMenu; k.external(kMenuNext); return 0;
    case 5: k.template method<0x4EC850>(self); return 0;
    default: return 0;
    }
}

// 0x4EC650 and 0x4ECAF0: the menu and the window, each row's arrows (row 0
// from a clamped index, rows 2 and 3 from their raw ones) and the labels.
template <class S>
void race_choice_display(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    k.c.ecx = self + kMenu;
    k.external(kMenuDraw);
    k.virtual_call(self + kWindow, 3);
    const i32 i0 = clamped(k, self, 0, self + kListA);
    const i32 i2 = index(k, self, 2), i3 = index(k, self, 3);
    const u32 width = k.r32(kRowWidth), layer = std::bit_cast<u32>(7.0f);
    for (u32 r = 0; r < 4; ++r) {
        const u32 y = static_cast<u32>(whole<S>(row_y(k, self, r)));
        const u32 x = static_cast<u32>(whole<S>(k.rf(kLeftX)));
        switch (r) {
        case 0: k.template method<0x4EC220>(self + kListA, static_cast<u32>(i0), x, y, width, layer); break;
        case 1: k.template method<0x446090>(option(self, 1), x, y, width); break;
        case 2: k.template method<0x4EC220>(self + kListB, static_cast<u32>(i2), x, y, width, layer); break;
        default: k.template method<0x4EC220>(self + kListC, static_cast<u32>(i3), x, y, width, layer); break;
        }
    }
    for (u32 r = 0; r < 4; ++r) {
        const u32 label = self + kLabels + kLabelBytes * r;
        k.template method<0x4F1CE0>(label, 7u);
        k.c.ecx = label;
        k.external(kLabelDraw);
    }
}

// 0x4EC290: the menu emptied, the window put aside, the runtime's float
// transition latched and the leaving token written.
template <class S>
void F_4ec290(Ctx<S>& k, u32 self) {
    using namespace racechoice;
    k.c.ecx = self + kMenu;
    k.external(kMenuClear);
    k.virtual_call(self + kWindow, 4);
    k.c.ecx = k.external(kOwner);
    k.external(kLatch);
    k.template call<0x4C50E0>(7u);
}

}  // namespace vlrx86::body
