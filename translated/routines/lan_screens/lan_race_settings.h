// The LAN race settings screen (object key 25): twelve setting rows, the
// name row edited with the name keyboard and a confirm button inside one
// window. Over the host room the host edits the rows and publishes them in
// the race settings record; over the guest room a guest reads what the host
// published and can only leave again.
#pragma once

#include <bit>
#include <cmath>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace racesettings {
// The screen.
inline constexpr u32 kVtable = 0x5CDF20, kMenu = 52, kNoHighlight = 71, kImage = 112, kCaption = 272;
inline constexpr u32 kOptions = 1436, kOptionBytes = 20, kLabels = 1676, kLabelBytes = 140, kRefresh = 3356;
inline constexpr u32 kWindow = 3360, kName = 8144, kConfirm = 8161, kHost = 8162, kKeysOpen = 8163;
inline constexpr u32 kKeyboard = 8164, kClosing = 9968, kCloseCode = 9972;
inline constexpr u32 kRows = 12, kNameRow = 2, kNeverShown = 5;
inline constexpr u32 option(u32 screen, u32 i) { return screen + kOptions + kOptionBytes * i; }
inline constexpr u32 label(u32 screen, u32 i) { return screen + kLabels + kLabelBytes * i; }

// Outside routines.
inline constexpr u32 kRuntime = 0x4035F0, kChildKey = 0x442EF0, kTransition = 0x440F70, kLatch = 0x441130;
inline constexpr u32 kTitleMake = 0x48F480, kTitleEnd = 0x48F4D0, kResourceMake = 0x465160;
inline constexpr u32 kResourceReset = 0x465250, kConfigure = 0x465860, kCommit = 0x465970, kMove = 0x4653C0;
inline constexpr u32 kTick = 0x4659F0, kLookup = 0x465EB0, kFree = 0x5801A7, kStrncpy = 0x581780;
inline constexpr u32 kArrayMake = 0x5816BD, kArrayEnd = 0x58165D, kLabelMake = 0x570AC0, kLabelEnd = 0x49A650;
inline constexpr u32 kWindowOpen = 0x48D0C0, kFormatMake = 0x48D570, kMenuInit = 0x4ECFB0, kContentWidth = 0x48CA90;
inline constexpr u32 kContentX = 0x48CAD0, kContentY = 0x48CAE0, kMenuPlace = 0x4ED8A0, kMenuStep = 0x4ED880;
inline constexpr u32 kMenuLayer = 0x4ED8C0, kMenuAdd = 0x4ED160, kMenuClear = 0x4EDA60, kMenuDraw = 0x4ED3E0;
inline constexpr u32 kMenuPrevious = 0x4ED250, kMenuNext = 0x4ED2A0, kNameCheck = 0x48FEA0;
inline constexpr u32 kPrint = 0x48EE80, kTextPlace = 0x48E530, kTextColour = 0x48EF30;
inline constexpr u32 kLabelInit = 0x4EDAF0, kLabelDraw = 0x4EDB90, kLabelPlace = 0x4EDCC0, kLabelText = 0x4EDCF0;
inline constexpr u32 kRecordToWords = 0x48F930, kWordsToRecord = 0x48F940, kEffect = 0x4249F0;
inline constexpr u32 kKeysLimits = 0x468780, kKeysName = 0x468710, kKeysPlace = 0x4687C0, kKeysInput = 0x468D70;

// Game data.
inline constexpr u32 kSessionWord = 0x7D68AC, kHostSession = 0x98A650, kLobbyState = 0x7D68D8;
inline constexpr u32 kEventRecord = 0x988ED8, kOptionWords = 0x84B370, kOptionName = 0x84B3A0;
inline constexpr u32 kPublishedName = 0x65A7B8, kBodyText = 0x6255D5, kMenuImages = 0x69BCEC;
inline constexpr u32 kCaptionX = 0x69BD3C, kImageX = 0x69BD40, kWindowRect = 0x69BD44;
inline constexpr u32 kImageDrop = 0x5C1C60, kCaptionY = 0x5C1C70, kCaptionX2 = 0x5CDF38, kMenuDrop = 0x6280C0;
inline constexpr u32 kCaptionShift = 0x6281C8, kRowHeight = 0x628074;
inline constexpr u32 kGroupTexts = 0x69BFB8, kFixedGroups = 0x69BFCC, kGroupBuffer = 0x84B348;
inline constexpr u32 kProfile = 0x7C23E0, kCourseGroups = 0x5E3104;
inline constexpr u32 kHostRoom = 12, kGuestRoom = 13, kRowStep = 17, kFirstRowY = 112;
inline constexpr u32 kLabelIds[kRows] = {47, 50, 77, 78, 84, 91, 98, 103, 209, 203, 213, 219};
struct Table {
    u32 address, count;
};
// Rows 7 and 9 choose theirs (count 0: chosen).
inline constexpr Table kTables[kRows] = {{0x69BD54, 2}, {0x69BD68, 26}, {0x69BE38, 1}, {0x69BE40, 5},
                                         {0x69BE68, 6}, {0x69BE98, 2},  {0x69BEA8, 3}, {0, 0},
                                         {0x69BFA8, 2}, {0, 0},         {0x69BFDC, 2}, {0x69BFEC, 2}};
inline constexpr Table row7_table(i32 v) {
    return v == 1 ? Table{0x69BED0, 20} : v == 2 ? Table{0x69BF70, 4} : v == 3 ? Table{0x69BF90, 3} : Table{0x69BEC0, 2};
}

inline u32 fbits(float v) { return std::bit_cast<u32>(v); }

template <class S>
u32 on(Ctx<S>& k, u32 address, u32 object) {
    k.c.ecx = object;
    return k.external(address);
}
template <class S>
u32 runtime(Ctx<S>& k) {
    return k.external(kRuntime);
}
// The runtime's mode word, through its member at +4.
template <class S>
u32 mode_word(Ctx<S>& k) {
    return k.r32(k.template method<0x535EF0>(runtime(k)) + 4);
}
template <class S>
u32 child_key(Ctx<S>& k) {
    return on(k, kChildKey, runtime(k));
}
template <class S>
u32 text(Ctx<S>& k, u32 id) {
    return k.external(kLookup, id);
}
template <class S>
bool session_started(Ctx<S>& k) {
    const u32 session = k.r32(kSessionWord);
    return session != 0 && k.r8(session + 7) != 0;
}
// The option word of row i.
inline constexpr u32 word(u32 i) { return kOptionWords + 4 * i; }

// The course groups among the open courses 0 to 14, and whether one of the
// courses 16 to 29 is open (15 is never tested).
template <class S>
bool open_groups(Ctx<S>& k, bool (&groups)[19]) {
    for (bool& g : groups) g = false;
    for (u32 c = 0; c < 15; ++c) {
        if ((k.template method<0x447520>(kProfile, c) & 0xFF) == 0) continue;
        const u32 group = k.r32(kCourseGroups + 4 * c);
        if (group < 19) groups[group] = true;
    }
    for (u32 c = 16; c < 30; ++c)
        if ((k.template method<0x447520>(kProfile, c) & 0xFF) != 0) return true;
    return false;
}

// Row 9's host form at the buffer: value 0 always, then each value whose
// courses are open.
template <class S>
Table host_groups(Ctx<S>& k) {
    bool g[19];
    const bool late = open_groups(k, g);
    u32 n = 0;
    auto add = [&](u32 value) {
        k.w32(kGroupBuffer + 8 * n, k.r32(kGroupTexts + 4 * value));
        k.w32(kGroupBuffer + 8 * n + 4, value);
        ++n;
    };
    add(0);
    if (g[14]) add(1);
    if (g[15] || g[16]) add(2);
    if (g[17] || g[18]) add(3);
    if (late) add(4);
    return {kGroupBuffer, n};
}

// Row 9's view form: one entry showing the published value w and offering
// none (count 0). A w outside 0 to 4 names a word past the five texts; the
// rows' lookups answer such an id with the empty text.
template <class S>
Table view_groups(Ctx<S>& k) {
    const u32 w = k.r32(word(9));
    k.w32(kGroupBuffer, k.r32(kGroupTexts + 4 * w));
    k.w32(kGroupBuffer + 4, w);
    return {kGroupBuffer, 0};
}

// Row 9's table by row 8's value: the host form over the host room, else
// the view form; any value but 0 takes the fixed table.
template <class S>
Table row9_table(Ctx<S>& k, u32 row8, bool host_room) {
    if (row8 != 0) return {kFixedGroups, 2};
    return host_room ? host_groups(k) : view_groups(k);
}

template <class S>
void cursor_to_confirm(Ctx<S>& k, u32 self, bool sound) {
    k.w8(self + kNoHighlight, 1);
    k.w8(self + kConfirm, 1);
    if (sound) k.external(kEffect, 1u);
}
}  // namespace racesettings

// 0x4E62F0: the screen's members taken down in reverse.
template <class S>
void F_4e62f0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    k.w32(self, kVtable);
    k.template method<0x4690A0>(self + kKeyboard);
    k.template method<0x48C520>(self + kWindow);
    k.external_pops(kArrayEnd, self + kLabels, kLabelBytes, kRows, kLabelEnd);
    k.template method<0x48E630>(self + kCaption);
    on(k, kResourceReset, self + kImage);
    k.template method<0x4EDAB0>(self + kMenu);
    on(k, kTitleEnd, self);
}

// 0x4E6810: destroy; bit 0 of the flags frees the memory as well.
template <class S>
u32 F_4e6810(Ctx<S>& k, u32 self, u32 flags) {
    using namespace racesettings;
    k.template method<0x4E62F0>(self);
    if ((flags & 1) != 0) k.external(kFree, self);
    return self;
}

// 0x4E6E60: init: the window, the menu of twelve rows (row 5 hidden, and
// rows 0, 1 and 4 too without the mode word), the rows, a name the check
// refuses cleared, the confirm caption and the fade.
template <class S>
Al F_4e6e60(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    k.w8(self + kClosing, 0);
    k.w8(self + kHost, 0);
    k.w8(self + kConfirm, 0);
    k.w8(self + kKeysOpen, 0);
    const u32 window = self + kWindow, menu = self + kMenu;
    const u32 title = text(k, 42);
    k.c.ecx = window;
    k.external_pops(kWindowOpen, title, kBodyText, 0u, k.r32(kWindowRect), k.r32(kWindowRect + 4),
                    k.r32(kWindowRect + 8), k.r32(kWindowRect + 12), 8u, 0u);
    Locals format(k.c, 1080);
    on(k, kFormatMake, format.base);
    k.w8(format.at(0), 0);
    k.w32(format.at(1024), 9);
    k.w32(format.at(1028), 10);
    k.w32(format.at(1056), 0xFF3F474A);
    k.w32(format.at(1068), k.r32(kCaptionX2));
    k.w32(format.at(1072), k.r32(kCaptionY));
    const float width = static_cast<float>(static_cast<i32>(on(k, kContentWidth, window)));
    k.c.ecx = menu;
    k.external_pops(kMenuInit, kMenuImages, width, 1u, 0u, 0u);
    k.w8(self + kNoHighlight, 0);
    k.c.ecx = window;
    const float x = static_cast<float>(k.external_st0(kContentX));
    k.c.ecx = window;
    const float y = static_cast<float>(k.external_st0(kContentY)) + k.rf(kMenuDrop);
    k.c.ecx = menu;
    k.external_pops(kMenuPlace, x, y);
    k.c.ecx = menu;
    k.external_pops(kMenuStep, 17.0f);
    k.c.ecx = menu;
    k.external_pops(kMenuLayer, 9u);
    for (u32 i = 0; i < kRows; ++i) {
        const u32 t = text(k, kLabelIds[i]);
        k.c.ecx = menu;
        k.external_pops(kMenuAdd, t, 0u);
    }
    k.template method<0x4ED360>(menu, kNeverShown);
    if (mode_word(k) == 0)
        for (u32 i : {0u, 1u, 4u}) k.template method<0x4ED360>(menu, i);
    k.template method<0x4E68B0>(self);
    if (k.r8(kOptionName) != 0 && (k.external_pops(kNameCheck, kOptionName) & 0xFF) == 0) k.fill(kOptionName, 0, 32);
    k.external(kStrncpy, self + kName, kOptionName, 16u);
    const u32 caption = self + kCaption;
    k.virtual_call(caption, 1);
    k.template method<0x48f2d0>(caption, format.base);
    k.external(kPrint, caption, text(k, 226));
    k.c.ecx = caption;
    k.external_pops(kTextPlace, k.r32(kCaptionX), 352.0f);
    k.c.ecx = runtime(k);
    k.external_pops(kTransition, 1u, 30u, 7u);
    k.w8(self + kRefresh, 1);
    return {1};
}

// 0x4E63A0: suspend: the window's own, the rows and the confirm image gone.
template <class S>
void F_4e63a0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    k.virtual_call(self + kWindow, 4);
    on(k, kMenuClear, self + kMenu);
    on(k, kResourceReset, self + kImage);
}

// 0x4E63D0: close start: rows and image gone, the fade latched, close code
// 2 and the closing flag.
template <class S>
void F_4e63d0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    on(k, kMenuClear, self + kMenu);
    on(k, kResourceReset, self + kImage);
    on(k, kLatch, runtime(k));
    k.w32(self + kCloseCode, 2);
    k.w8(self + kClosing, 1);
}

// 0x4E6410: rows draw: each shown row's label at x 320 down from y 112,
// its arrows while a started session is current (not on the name row),
// new texts when due; then the confirm image and caption below the last.
template <class S>
void F_4e6410(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    const bool no_mode = mode_word(k) == 0;
    u32 y = kFirstRowY;
    for (u32 i = 0; i < kRows; ++i) {
        const u32 l = label(self, i);
        k.c.ecx = l;
        k.external_pops(kLabelPlace, 320u, y);
        if (i == kNeverShown || (no_mode && (i == 0 || i == 1 || i == 4))) continue;
        u32 t;
        if (i == kNameRow) {
            t = self + kName;
        } else {
            t = text(k, k.template method<0x4461D0>(option(self, i)));
            if (session_started(k)) k.template method<0x446220>(option(self, i), 320u, y, 151u);
        }
        if (k.r8(self + kRefresh) != 0) {
            k.c.ecx = l;
            k.external_pops(kLabelText, t);
        }
        on(k, kLabelDraw, l);
        y += kRowStep;
    }
    k.w8(self + kRefresh, 0);
    const u32 image = self + kImage, frame = k.r8(self + kConfirm) != 0 ? 46u : 45u;
    on(k, kResourceReset, image);
    k.c.ecx = image;
    k.external_pops(kConfigure, 0x440066u, frame, frame, 9u, 1u, k.r32(kImageX), 120.0f, 1.0f, 1.0f, 1.0f, 0u);
    on(k, kCommit, image);
    const double drop = std::fabs(std::bit_cast<double>(u64{k.r32(kImageDrop)} | (u64{k.r32(kImageDrop + 4)} << 32)));
    const i32 b = velora::driving::truncate_or(
        static_cast<double>(static_cast<float>(drop + static_cast<double>(static_cast<i32>(y) - 240))));
    k.c.ecx = image;
    k.external_pops(kMove, k.r32(kImageX), static_cast<float>(b), 0.0f, 0u);
    on(k, kTick, image);
    const u32 caption = self + kCaption;
    k.c.ecx = caption;
    k.external_pops(kTextPlace, k.rf(kImageX) + k.rf(kCaptionShift), static_cast<float>(b + 240));
    k.w32(caption + 1152, 12);
}

// 0x4E6830: display: nothing once closing; the menu, the caption in the
// confirm colour, the rows, the window's height fitted to the rows drawn,
// then the window's own control and display.
template <class S>
void F_4e6830(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    if (k.r8(self + kClosing) != 0) return;
    on(k, kMenuDraw, self + kMenu);
    const u32 caption = self + kCaption;
    k.c.ecx = caption;
    k.external_pops(kTextColour, k.r8(self + kConfirm) != 0 ? 0xFFE9C627u : 0xFFFFFFFFu);
    k.virtual_call(caption, 3);
    k.template method<0x4E6410>(self);
    const i32 rows = static_cast<i32>(k.template method<0x4ED810>(self + kMenu));
    const i32 h = velora::driving::truncate_or(static_cast<float>(rows) * k.rf(kRowHeight));
    k.template method<0x48CAC0>(self + kWindow, static_cast<u32>(h));
    k.virtual_call(self + kWindow, 2);
    k.virtual_call(self + kWindow, 3);
}

// 0x4E68B0: rows build: the published record into the option words, each
// row's list on its table at the word's entry, its label on that text; the
// flags from the room below.
template <class S>
void F_4e68b0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    k.external(kRecordToWords);
    for (u32 i = 0; i < kRows; ++i) {
        const u32 list = option(self, i);
        const bool host_room = child_key(k) == kHostRoom;
        Table t = kTables[i];
        if (i == 7) t = row7_table(static_cast<i32>(k.r32(word(6))));
        if (i == 9) t = row9_table(k, host_room ? k.r32(word(8)) : k.template method<0x4461C0>(option(self, 8)), host_room);
        k.template method<0x446120>(list, t.address, t.count, 0u, 10u);
        k.template method<0x4461E0>(list, k.r32(word(i)));
        const u32 shown = text(k, k.template method<0x4461D0>(list));
        const u32 y = static_cast<u32>(velora::driving::truncate_or(static_cast<float>(i) * k.rf(kRowHeight)));
        k.c.ecx = label(self, i);
        k.external_pops(kLabelInit, shown, 320u, y, 136u, 0xFF3F474Au);
        k.template method<0x4F1CE0>(label(self, i), 10u);
        const u32 key = child_key(k);
        if (key == kHostRoom) {
            k.w8(self + kHost, 1);
            k.w8(self + kConfirm, 0);
            k.w8(self + kNoHighlight, 0);
        } else if (key == kGuestRoom) {
            k.w8(self + kConfirm, 1);
            k.w8(self + kNoHighlight, 1);
            k.w8(self + kHost, 0);
        } else {
            k.w8(self + kHost, 0);
        }
    }
}

// 0x4E6620: row 7 on the table of row 6's value, at its first entry.
template <class S>
void F_4e6620(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    const Table t = row7_table(static_cast<i32>(k.template method<0x4461C0>(option(self, 6))));
    k.template method<0x446120>(option(self, 7), t.address, t.count, 0u, 10u);
}

// 0x4E6C80: row 9 rebuilt by row 8's value: over the host room at its
// first entry, else at the word's entry.
template <class S>
void F_4e6c80(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    const bool host_room = child_key(k) == kHostRoom;
    const Table t = row9_table(k, k.template method<0x4461C0>(option(self, 8)), host_room);
    k.template method<0x446120>(option(self, 9), t.address, t.count, 0u, 10u);
    if (!host_room) k.template method<0x4461E0>(option(self, 9), k.r32(word(9)));
}

// 0x4E7130: rows sync: the host's lists into the option words; a guest's
// lists, name and row 9 from the published record.
template <class S>
void F_4e7130(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    if (k.r8(self + kHost) != 0) {
        for (u32 i = 0; i < kRows; ++i) k.w32(word(i), k.template method<0x4461C0>(option(self, i)));
        return;
    }
    k.external(kRecordToWords);
    for (u32 i = 0; i < kRows; ++i) k.template method<0x4461E0>(option(self, i), k.r32(word(i)));
    if (k.r8(kOptionName) == 0)
        k.w8(self + kName, 0);
    else
        k.external(kStrncpy, self + kName, kOptionName, 16u);
    k.template method<0x4E6C80>(self);
    k.template method<0x4461E0>(option(self, 9), k.r32(word(9)));
}

// 0x4E66C0: the name keyboard opened on the race option name, 0 to 16
// characters, at (0, 50), reading input.
template <class S>
void F_4e66c0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    const u32 keys = self + kKeyboard;
    k.w8(self + kKeysOpen, 0);
    k.virtual_call(keys, 1);
    k.w8(self + kKeysOpen, 1);
    k.c.ecx = keys;
    k.external_pops(kKeysLimits, 0u, 16u);
    k.c.ecx = keys;
    k.external_pops(kKeysName, kOptionName);
    k.c.ecx = keys;
    k.external_pops(kKeysPlace, 0.0f, 50.0f);
    k.c.ecx = keys;
    k.external_pops(kKeysInput, 1u);
}

// 0x4E6720: the keyboard's result: 1 takes the typed name, 2 restores the
// one before; 0 and 3 to 5 follow the typing, refreshing the labels when
// the length changed.
template <class S>
void F_4e6720(Ctx<S>& k, u32 self, u32 result) {
    using namespace racesettings;
    const u32 keys = self + kKeyboard;
    auto length = [&] {
        u32 n = 0;
        while (n < 17 && k.r8(self + kName + n) != 0) ++n;
        return n;
    };
    if (result == 1 || result == 2) {
        k.c.ecx = keys;
        k.external_pops(kKeysInput, 0u);
        k.w8(self + kKeysOpen, 0);
        if (result == 1)
            k.external(kStrncpy, kOptionName, self + kName, 16u);
        else
            k.external(kStrncpy, self + kName, kOptionName, 16u);
        k.w8(self + kRefresh, 1);
        return;
    }
    if (result > 5 || k.r8(self + kKeysOpen) == 0) return;
    const u32 before = length();
    k.template method<0x468750>(keys, self + kName, 16u);
    if (length() != before) k.w8(self + kRefresh, 1);
}

// 0x4E71F0: control: the frame's action (lost while the window moves),
// the close code once closing, the rows kept in step, rows 3 and 4 kept
// apart by at most one, the keyboard while open, then the action.
template <class S>
u32 F_4e71f0(Ctx<S>& k, u32 self) {
    using namespace racesettings;
    const u32 menu = self + kMenu, window = self + kWindow;
    const u32 action = k.virtual_call(self, 5, k.r8(self + kKeysOpen) != 0 ? 0xFFFFFFFFu : 1u);
    k.virtual_call(window, 2);
    if ((k.template method<0x48CBB0>(window) & 0xFF) == 0) return 0;
    if (k.r8(self + kClosing) != 0) return k.r32(self + kCloseCode);
    k.template method<0x4E7130>(self);
    auto value = [&](u32 row) { return static_cast<i32>(k.template method<0x4461C0>(option(self, row))); };
    {
        const i32 a = value(3), b = value(4);
        if (a < b - 1) k.template method<0x4461E0>(option(self, 4), static_cast<u32>(a + 1));
    }
    if (k.r8(self + kKeysOpen) != 0) {
        const u32 r = k.virtual_call(self + kKeyboard, 2);
        k.template method<0x4E6720>(self, r);
        return 0;
    }
    const bool host = k.r8(self + kHost) != 0, confirm = k.r8(self + kConfirm) != 0;
    switch (action) {
    case 0:
        if (confirm) {
            if (host && session_started(k)) {
                if (k.r32(kSessionWord) == kHostSession) {
                    k.w32(kLobbyState, 30);
                    bool differs = false;
                    for (u32 i = 0; i < 16; ++i) {
                        const u8 a = k.r8(kOptionName + i), b = k.r8(kPublishedName + i);
                        if (a != b) {
                            differs = true;
                            break;
                        }
                        if (a == 0) break;
                    }
                    if (k.r8(kOptionName) != 0 && differs &&
                        (k.external_pops(kNameCheck, kOptionName) & 0xFF) == 0) {
                        k.external(kStrncpy, kOptionName, kBodyText, 16u);
                        k.template method<0x48F8E0>(kEventRecord);
                        k.w32(kEventRecord, 2);
                        k.w32(kEventRecord + 4, 14);
                        k.template method<0x4E63D0>(self);
                        return 0;
                    }
                }
                k.external(kWordsToRecord);
            }
            k.template method<0x4E63D0>(self);
            return 0;
        }
        if (static_cast<i32>(k.r32(menu)) == static_cast<i32>(kNameRow))
            k.template method<0x4E66C0>(self);
        else
            cursor_to_confirm(k, self, false);
        return 0;
    case 1:
        k.w32(self + kCloseCode, 2);
        k.template method<0x4E63D0>(self);
        return 0;
    case 2: {
        if (!host) {
            cursor_to_confirm(k, self, false);
            return 0;
        }
        const i32 p = static_cast<i32>(k.template method<0x4ED7C0>(menu));
        if (confirm) {
            k.w8(self + kNoHighlight, 0);
            k.template method<0x4F1CE0>(menu, k.r32(menu + 4) - 1);
            k.w8(self + kConfirm, 0);
            k.external(kEffect, 1u);
        } else if (p > 0) {
            k.w8(self + kNoHighlight, 0);
            on(k, kMenuPrevious, menu);
            k.w8(self + kConfirm, 0);
        } else {
            cursor_to_confirm(k, self, true);
        }
        return 0;
    }
    case 4: {
        if (!host) {
            cursor_to_confirm(k, self, false);
            return 0;
        }
        const i32 n = static_cast<i32>(k.template method<0x4ED810>(menu));
        const i32 p = static_cast<i32>(k.template method<0x4ED7C0>(menu));
        if (confirm) {
            k.w8(self + kNoHighlight, 0);
            k.template method<0x4ED8D0>(menu);
            k.w8(self + kConfirm, 0);
            k.external(kEffect, 1u);
        } else if (p == n - 1) {
            cursor_to_confirm(k, self, true);
        } else {
            on(k, kMenuNext, menu);
            k.w8(self + kNoHighlight, 0);
        }
        return 0;
    }
    case 3:
    case 5: {
        if (!host || confirm) return 0;
        const u32 s = k.r32(menu);
        if (action == 3)
            k.template method<0x446190>(option(self, s));
        else
            k.template method<0x446150>(option(self, s));
        k.w8(self + kRefresh, 1);
        if (s == 6) {
            k.template method<0x4E6620>(self);
            return 0;
        }
        if (s == 8) {
            k.template method<0x4E6C80>(self);
            return 0;
        }
        const i32 a = value(3), b = value(4);
        if (action == 3 && s == 3 && a < b - 1) k.template method<0x4461E0>(option(self, 4), static_cast<u32>(a + 1));
        if (action == 5 && s == 4 && a < b - 1) k.template method<0x4461E0>(option(self, 3), static_cast<u32>(b - 1));
        return 0;
    }
    default: return 0;
    }
}

}  // namespace vlrx86::body
