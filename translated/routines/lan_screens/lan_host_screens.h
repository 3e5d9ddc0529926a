// The LAN screens' common base (its construction, close and destruction,
// the seven setting labels and the setting picture), the settings poll and
// label refresh, the LAN setup's course and car lists, the setup check that
// keeps a room's course, car and option bytes inside them, the start
// prompt a host sees when its start was refused, and the host room's player
// rows and notice panel.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace lanscreen {
// The screen base's fields.
inline constexpr u32 kBaseVtable = 0x5CED04, kChanged = 0x34, kFrames = 0x38, kLabels = 0xD8, kLabelBytes = 140;
inline constexpr u32 kLabelCount = 7, kWords = 0x4AC, kPicture = 0x4C8, kPlayers = 0x568, kCursor = 0x56C;
inline constexpr u32 kFocus = 0x570, kList = 0x574, kBackdrop = 0x9EC, kDone = 0xA8C, kCode = 0xA90;
inline constexpr u32 kNotLoaded = 0xFFFFFFFE;
inline constexpr u32 label(u32 screen, u32 i) { return screen + kLabels + kLabelBytes * i; }

// Outside routines, ecx = the part they work on.
inline constexpr u32 kTitleMake = 0x48F480, kTitleEnd = 0x48F4D0, kResourceMake = 0x465160, kReset = 0x465250;
inline constexpr u32 kReady = 0x4652E0, kConfigure = 0x465860, kCommit = 0x465970, kTick = 0x4659F0;
inline constexpr u32 kListMake = 0x48E310, kListClear = 0x48E440, kListFree = 0x48E490;
inline constexpr u32 kArrayMake = 0x5816BD, kArrayEnd = 0x58165D, kLabelMake = 0x570AC0, kLabelEnd = 0x49A650;
inline constexpr u32 kVolume = 0x42FC90, kLabelInit = 0x4EDAF0, kLabelDraw = 0x4EDB90, kLabelText = 0x4EDCF0;
inline constexpr u32 kLookup = 0x465EB0, kSprintf = 0x5802DD, kFree = 0x5801A7;

// Game data.
inline constexpr u32 kMusicLevel = 0x7C24B0, kOpenFactor = 0x6280EC, kClosedFactor = 0x62813C;
inline constexpr u32 kPictureX = 0x6A3320, kPictureY = 0x6A3324, kLabelWidth = 0x6A3328, kLabelStep = 0x5C1C44;
inline constexpr u32 kLabelTop = 0x6281CC, kLabelStart = 0x6255D5, kTwoNumbers = 0x5C9828, kOneNumber = 0x5C2130;
inline constexpr u32 kPictures = 0x440068, kOne = 0x3F800000;

// The race settings the host publishes, and the lists built from them.
inline constexpr u32 kSessionWord = 0x7D68AC, kSessionPlayers = 20;
inline constexpr u32 kGroupSelector = 0x65A7AB, kFixedLists = 0x65A7AC, kAvailable = 0x65A7B4, kGroups = 0x5E3104;
inline constexpr u32 kCourseList = 0x84B800, kCourseCount = 0x84B878, kCarList = 0x84B880, kCarCount = 0x84B8F8;
inline constexpr u32 kCourses = 30, kCars = 8, kProfile = 0x7C23E0, kArcadeCar = 0x4BFA70;
// The setting bytes, each with the screen word it is copied to.
inline constexpr u32 kSettingBytes[6] = {0x65A7A8, 0x65A7A9, 0x65A7AC, 0x65A7AD, 0x65A7AF, 0x65A7B1};
// The availability bit of each course; courses 1 and 4 need none.
inline constexpr i32 kCourseBits[30] = {4,  -1, 8,  24, -1, 28, 10, 6,  26, 22, 12, 14, 16, 18, 20,
                                        5,  1,  9,  25, 3,  29, 11, 7,  27, 23, 13, 15, 17, 19, 21};
// The setting picture's frames of categories 1 and 2 by item.
inline constexpr u32 kCategoryOne[20] = {10, 11, 12, 14, 13, 29, 25, 27, 28, 26,
                                         40, 41, 42, 44, 43, 59, 55, 57, 58, 56};
inline constexpr u32 kCategoryTwo[4] = {13, 26, 30, 45};

// The setup check's option bytes, through their accessors.
inline constexpr u32 kGetCourse = 0x48B140, kSetCourse = 0x48B130, kGetCar = 0x48B160, kSetCar = 0x48B150;
inline constexpr u32 kGetOnOff = 0x48B180, kSetOnOff = 0x48B170, kSetSecondHalf = 0x48B190, kDefaultCar = 0x46BD20;
inline constexpr u32 kFixedGroupWord = 0x84B390, kGroupWord = 0x84B394;

inline i32 s8(u32 b) { return static_cast<std::int8_t>(static_cast<u8>(b)); }

// The music level, clamped in place to 0 when above 10 (or negative), times
// one of the two factors: exact in double, rounded once to the pushed single.
template <class S>
void music(Ctx<S>& k, u32 factor) {
    u32 level = k.r32(kMusicLevel);
    if (level > 10) {
        k.w32(kMusicLevel, 0);
        level = 0;
    }
    k.external(kVolume, static_cast<float>(static_cast<double>(level) * static_cast<double>(k.rf(factor))));
}

template <class S>
u32 on(Ctx<S>& k, u32 address, u32 object) {
    k.c.ecx = object;
    return k.external(address);
}
}  // namespace lanscreen

// 0x4EE5D0: the base built: title base, frame animation, the seven labels as
// an array, the setting picture, the choice list and the backdrop; cursor,
// focus and finish flag cleared (not the finish code); the music at the
// level times the open factor.
template <class S>
u32 F_4ee5d0(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    on(k, kTitleMake, self);
    k.w32(self, kBaseVtable);
    on(k, kResourceMake, self + kFrames);
    k.external_pops(kArrayMake, self + kLabels, kLabelBytes, kLabelCount, kLabelMake, kLabelEnd);
    on(k, kResourceMake, self + kPicture);
    on(k, kListMake, self + kList);
    on(k, kResourceMake, self + kBackdrop);
    k.w8(self + kFocus, 0);
    k.w8(self + kDone, 0);
    k.w32(self + kCursor, 0);
    music(k, kOpenFactor);
    return self;
}

// 0x4EE6C0: the base's suspend steps; the setting picture is reset twice
// and the finish flag and code cleared.
template <class S>
void F_4ee6c0(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    on(k, kReset, self + kFrames);
    on(k, kReset, self + kPicture);
    k.w32(self + kCursor, 0);
    k.w8(self + kFocus, 0);
    on(k, kListClear, self + kList);
    on(k, kReset, self + kBackdrop);
    on(k, kReset, self + kPicture);
    k.w8(self + kDone, 0);
    k.w32(self + kCode, 0);
}

// 0x4EE850: the base taken down in reverse, after the music is set from
// the closed factor.
template <class S>
void F_4ee850(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    k.w32(self, kBaseVtable);
    music(k, kClosedFactor);
    k.template method<0x4EE6C0>(self);
    on(k, kReset, self + kBackdrop);
    on(k, kListFree, self + kList);
    on(k, kReset, self + kPicture);
    k.external_pops(kArrayEnd, self + kLabels, kLabelBytes, kLabelCount, kLabelEnd);
    on(k, kReset, self + kFrames);
    on(k, kTitleEnd, self);
}

// 0x4EE2E0: the seven labels placed down the screen with the initial text
// on layer 1, every setting word not loaded, the picture reset and the
// labels due for a rewrite. The label's y is summed in singles, a rounding
// a step, and truncated.
template <class S>
void F_4ee2e0(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    const float step = k.rf(kLabelStep), top = k.rf(kLabelTop);
    for (u32 i = 0; i < kLabelCount; ++i) {
        const float y = static_cast<float>(i) * step + top;
        k.c.ecx = label(self, i);
        k.external_pops(kLabelInit, kLabelStart, 467u, static_cast<u32>(velora::driving::truncate_or(y)),
                        k.r32(kLabelWidth), 0xFFFFFFFFu);
        k.template method<0x4F1CE0>(label(self, i), 1u);
        k.w32(self + kWords + 4 * i, kNotLoaded);
    }
    on(k, kReset, self + kPicture);
    k.w32(self + kPlayers, 0);
    k.w8(self + kChanged, 1);
}

// 0x4EE090: the setting picture of the category and item, configured when
// none is yet or when the last one is done; then the seven labels.
template <class S>
void F_4ee090(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    const u32 category = k.r32(self + kWords), item = k.r32(self + kWords + 4);
    u32 frame = 0;
    switch (category) {
    case 0: frame = item == 0 ? 63 : item == 1 ? 64 : 0; break;
    case 1: frame = item < 20 ? kCategoryOne[item] : 0; break;
    case 2: frame = item < 4 ? kCategoryTwo[item] : 0; break;
    case 3: frame = item < 3 ? 60 + item : 0; break;
    default: break;
    }
    const u32 picture = self + kPicture;
    on(k, kTick, picture);
    if (k.r32(picture + 8) == 0xFFFFFFFF || on(k, kReady, picture) != 0) {
        on(k, kReset, picture);
        const float x = static_cast<float>(static_cast<i32>(k.r32(kPictureX)));
        const float y = static_cast<float>(static_cast<i32>(k.r32(kPictureY)));
        k.c.ecx = picture;
        k.external_pops(kConfigure, kPictures, frame, frame, 1u, 3u, x, y, 1.0f, 1.0f, 1.0f, 0.0f);
        on(k, kCommit, picture);
    }
    for (u32 i = 0; i < kLabelCount; ++i) on(k, kLabelDraw, label(self, i));
}

// 0x4EDE20: the text id of setting line n (lines 5 and 6: the word itself);
// EDX the base added, 0 where none is.
template <class S>
u64 F_4ede20(Ctx<S>& k, u32 self, u8 line) {
    using namespace lanscreen;
    const auto word = [&](u32 i) { return k.r32(self + kWords + 4 * i); };
    const auto with = [](u32 value, u32 base) { return (u64{base} << 32) | u32(value + base); };
    switch (line) {
    case 0: return with(word(0), 99);
    case 1: {
        static constexpr u32 kBases[4] = {105, 108, 190, 195};
        const u32 category = word(0);
        return with(word(1), category < 4 ? kBases[category] : 0);
    }
    case 2: return with(word(2), 211);
    case 3: return with(word(3), 214);
    case 4: return with(word(4), 220);
    case 5: return word(5);
    case 6: return word(6);
    default: return 0;
    }
}

// 0x4EE380: the setting picture's reset, as a jump, so its answer is this
// routine's.
template <class S>
kit::Tail F_4ee380(Ctx<S>& k, u32 self) {
    k.c.ecx = self + lanscreen::kPicture;
    return k.jump_to(lanscreen::kReset);
}

// 0x4EE390: may course c be chosen under the published settings: inside
// the 30, past the group selector, then courses 1 and 4 always and every
// other by its availability bit.
template <class S>
kit::Al F_4ee390(Ctx<S>& k, u32 course) {
    using namespace lanscreen;
    if (course >= kCourses) return {0};
    const u32 group = k.r32(kGroups + 4 * course);
    bool passes = true;
    switch (s8(k.r8(kGroupSelector))) {
    case 1: passes = group == 14; break;
    case 2: passes = group == 15 || group == 16; break;
    case 3: passes = group == 17 || group == 18; break;
    case 4: passes = course >= 15; break;
    default: break;
    }
    if (!passes) return {0};
    if (kCourseBits[course] < 0) return {1};
    return {static_cast<u8>((k.r32(kAvailable) >> kCourseBits[course]) & 1)};
}

// 0x4EE720: the allowed courses in rising order; the fixed form is the
// first ten.
template <class S>
void F_4ee720(Ctx<S>& k) {
    using namespace lanscreen;
    k.w32(kCourseCount, 0);
    if (s8(k.r8(kFixedLists)) == 1) {
        for (u32 c = 0; c < 10; ++c) k.w32(kCourseList + 4 * c, c);
        k.w32(kCourseCount, 10);
        return;
    }
    for (u32 c = 0; c < kCourses; ++c) {
        if ((k.template call<0x4EE390>(c) & 0xFF) == 0) continue;
        const u32 n = k.r32(kCourseCount);
        k.w32(kCourseList + 4 * n, c);
        k.w32(kCourseCount, n + 1);
    }
}

// 0x4EE7D0: the cars 1 to 8 allowed on a course: the arcade class test in
// the fixed form, else the profile's car test.
template <class S>
void F_4ee7d0(Ctx<S>& k, u32 course) {
    using namespace lanscreen;
    k.w32(kCarCount, 0);
    const bool fixed = s8(k.r8(kFixedLists)) == 1;
    for (u32 car = 1; car <= kCars; ++car) {
        const bool allowed = fixed ? k.external(kArcadeCar, course, car) != 0
                                   : (k.template method<0x447730>(kProfile, course, car) & 0xFF) != 0;
        if (!allowed) continue;
        const u32 n = k.r32(kCarCount);
        k.w32(kCarList + 4 * n, car);
        k.w32(kCarCount, n + 1);
    }
}

// 0x4EDF00: the settings copied into the screen's words, and the session's
// player count; the changed flag replaced and answered.
template <class S>
kit::Al F_4edf00(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    u8 changed = 0;
    for (u32 i = 0; i < 6; ++i) {
        const u32 value = static_cast<u32>(s8(k.r8(kSettingBytes[i])));
        if (k.r32(self + kWords + 4 * i) != value) {
            k.w32(self + kWords + 4 * i, value);
            changed = 1;
        }
    }
    if (const u32 session = k.r32(kSessionWord); session != 0) {
        const u32 players = k.r32(session + kSessionPlayers);
        if (k.r32(self + kPlayers) != players) {
            k.w32(self + kPlayers, players);
            changed = 1;
        }
    }
    k.w8(self + kChanged, changed);
    return {changed};
}

// 0x4EDFC0: the words polled through the screen's own slot, then, when
// they changed, lines 0 to 4 from their texts and line 5 printed from the
// session's count and the limit (the limit alone without a session).
template <class S>
void F_4edfc0(Ctx<S>& k, u32 self) {
    using namespace lanscreen;
    k.virtual_call(self, 8);
    if (k.r8(self + kChanged) != 0) {
        Locals buffer(k.c, 256);
        for (u32 i = 0; i < 5; ++i) {
            const u32 id = k.template method<0x4EDE20>(self, i);
            const u32 text = k.external(kLookup, id);
            k.c.ecx = label(self, i);
            k.external_pops(kLabelText, text);
        }
        const u32 limit = k.r32(self + kWords + 4 * 5);
        if (const u32 session = k.r32(kSessionWord); session != 0)
            k.external(kSprintf, buffer.base, kTwoNumbers, k.r32(session + kSessionPlayers), limit);
        else
            k.external(kSprintf, buffer.base, kOneNumber, limit);
        k.c.ecx = label(self, 5);
        k.external_pops(kLabelText, buffer.base);
    }
    k.w8(self + kChanged, 0);
}

// 0x4EE930: the room's course, car and option bytes brought back inside
// the lists of the current settings.
template <class S>
void F_4ee930(Ctx<S>& k) {
    using namespace lanscreen;
    k.template call<0x4EE720>();
    const i32 chosen = s8(k.external(kGetCourse));
    const i32 courses = static_cast<i32>(k.r32(kCourseCount));
    u32 index = 0;
    bool found = false;
    for (i32 i = 0; i < courses; ++i)
        if (static_cast<i32>(k.r32(kCourseList + 4 * static_cast<u32>(i))) == chosen) {
            index = static_cast<u32>(i);
            found = true;
            break;
        }
    if (found) {
        k.external_pops(kSetCourse, k.r32(kCourseList + 4 * index) & 0xFF);
    } else {
        k.external_pops(kSetCourse, k.r32(kCourseList) & 0xFF);
        k.external_pops(kSetCar, 1u);
    }
    const u32 flag = k.r32(kFixedGroupWord) == 1 ? (k.r32(kGroupWord) == 1 ? 1 : 0)
                                                 : (s8(k.external(kGetCourse)) >= 15 ? 1 : 0);
    k.external_pops(kSetSecondHalf, flag);
    k.template call<0x4EE7D0>(k.r32(kCourseList + 4 * index));
    const i32 car = s8(k.external(kGetCar));
    const i32 cars = static_cast<i32>(k.r32(kCarCount));
    bool car_found = false;
    u32 at = 0;
    for (i32 i = 0; i < cars; ++i)
        if (static_cast<i32>(k.r32(kCarList + 4 * static_cast<u32>(i))) == car) {
            car_found = true;
            at = static_cast<u32>(i);
            break;
        }
    if (car_found)
        k.external_pops(kSetCar, k.r32(kCarList + 4 * at) & 0xFF);
    else if (s8(k.r8(kFixedLists)) == 1)
        k.external_pops(kSetCar, k.external(kDefaultCar, index) & 0xFF);
    else
        k.external_pops(kSetCar, k.r32(kCarList) & 0xFF);
    if ((k.external(kGetOnOff) & 0xFE) != 0) k.external_pops(kSetOnOff, 0u);
}

// 0x4EEA50: the base's deleting destructor.
template <class S>
u32 F_4eea50(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x4EE850>(self);
    if ((flags & 1) != 0) k.external(lanscreen::kFree, self);
    return self;
}

// ---- The start prompt -------------------------------------------------------------

namespace startprompt {
inline constexpr u32 kKind = 0x08, kMenu = 0x34, kMenuHighlight = 0x13, kWindow = 0x70, kPromptKind = 19;
inline constexpr u32 kMessage = 0x68DC70, kFirstMessage = 500, kLastMessage = 502, kWindowBox = 0x68DC74;
inline constexpr u32 kItems = 0x5C9908, kHeading = 0x6255D5, kRecordManager = 0x65F0C0;
inline constexpr u32 kMenuDown = 0x5B4354, kSessionWord = 0x7D68AC, kSessionPlayers = 0x14;
inline constexpr u32 kWindowOpen = 0x48D0C0, kWindowWidth = 0x48CA90, kWindowLeft = 0x48CAD0, kWindowTop = 0x48CAE0;
inline constexpr u32 kMenuInit = 0x4ECFB0, kMenuPlace = 0x4ED8A0, kMenuSpacing = 0x4ED880, kMenuLayer = 0x4ED8C0;
inline constexpr u32 kMenuAdd = 0x4ED160, kMenuPrevious = 0x4ED250, kMenuNext = 0x4ED2A0, kMenuDraw = 0x4ED3E0;
inline constexpr u32 kMenuClear = 0x4EDA60, kManagerReset = 0x4940D0, kLookup = 0x465EB0;
}  // namespace startprompt

// 0x4C6DC0: the prompt's window with the message the start check left (any
// other word shown as 500, and so corrected), its menu below the window's
// text with one item for 500 and two for the others, and the record
// manager reset.
template <class S>
kit::Al F_4c6dc0(Ctx<S>& k, u32 self) {
    using namespace startprompt;
    const u32 window = self + kWindow, menu = self + kMenu;
    k.w32(self + kKind, kPromptKind);
    const i32 message = static_cast<i32>(k.r32(kMessage));
    if (message < static_cast<i32>(kFirstMessage) || message > static_cast<i32>(kLastMessage))
        k.w32(kMessage, kFirstMessage);
    k.virtual_call(window, 1);
    const u32 text = k.external(kLookup, k.r32(kMessage));
    k.c.ecx = window;
    k.external_pops(kWindowOpen, kHeading, text, 0.0f, k.r32(kWindowBox), k.r32(kWindowBox + 4), k.r32(kWindowBox + 8),
                    k.r32(kWindowBox + 12), 5u, 0u);
    const float width = static_cast<float>(static_cast<i32>(lanscreen::on(k, kWindowWidth, window)));
    k.c.ecx = menu;
    k.external_pops(kMenuInit, kItems, width, 1u, 0u, 0.0f);
    k.w8(menu + kMenuHighlight, 0);
    k.c.ecx = window;
    const float x = static_cast<float>(k.external_st0(kWindowLeft));
    k.c.ecx = window;
    k.fld(k.external_st0(kWindowTop));
    k.fadd(k.rf(kMenuDown));
    const float y = static_cast<float>(k.fpop());
    k.c.ecx = menu;
    k.external_pops(kMenuPlace, x, y);
    k.c.ecx = menu;
    k.external_pops(kMenuSpacing, 17.0f);
    k.c.ecx = menu;
    k.external_pops(kMenuLayer, 7u);
    const auto item = [&](u32 id) {
        const u32 t = k.external(kLookup, id);
        k.c.ecx = menu;
        k.external_pops(kMenuAdd, t, 0u);
    };
    if (k.r32(kMessage) == kFirstMessage) {
        item(499);
    } else {
        item(497);
        item(498);
    }
    lanscreen::on(k, kManagerReset, kRecordManager);
    return {1};
}

// 0x4C6EF0: closes (2) once a session has fewer than two players, on
// cancel, and on confirm of the second item or of message 500's one item;
// confirm on the first item of 501 or 502 starts a new race and keeps the
// prompt.
template <class S>
u32 F_4c6ef0(Ctx<S>& k, u32 self) {
    using namespace startprompt;
    const u32 window = self + kWindow, menu = self + kMenu;
    k.virtual_call(window, 2);
    if (const u32 session = k.r32(kSessionWord);
        session != 0 && static_cast<i32>(k.r32(session + kSessionPlayers)) < 2)
        return 2;
    const u32 code = k.virtual_call(self, 5, 1u);
    const bool one_item = k.r32(kMessage) == kFirstMessage;
    switch (code) {
    case 0:
        if (k.r32(menu) == 0 && !one_item) {
            k.template call<0x4F50D0>();
            return 0;
        }
        return 2;
    case 1: return 2;
    case 2:
        if (!one_item) lanscreen::on(k, kMenuPrevious, menu);
        return 0;
    case 4:
        if (!one_item) lanscreen::on(k, kMenuNext, menu);
        return 0;
    default: return 0;
    }
}

// 0x4C6F90: the menu, then the window over it.
template <class S>
void F_4c6f90(Ctx<S>& k, u32 self) {
    using namespace startprompt;
    lanscreen::on(k, kMenuDraw, self + kMenu);
    k.virtual_call(self + kWindow, 3);
}

// 0x4C6FB0: menu cleared, window suspended, the message back to 500.
template <class S>
void F_4c6fb0(Ctx<S>& k, u32 self) {
    using namespace startprompt;
    lanscreen::on(k, kMenuClear, self + kMenu);
    k.virtual_call(self + kWindow, 4);
    k.w32(kMessage, kFirstMessage);
}

// ---- The host room's player rows and its notice panel -----------------------------

namespace hostrows {
inline constexpr u32 kBars = 0xA94, kPictures = 0xE54, kThirds = 0x1214, kResourceBytes = 0xA0;
inline constexpr u32 kImages = 0x15D4, kImageBytes = 0x3C, kNames = 0x173C, kNameBytes = 0x8C, kRows = 6;
inline constexpr u32 kCursor = 0x1A84, kFocus = 0x570, kPanel = 0x1F14, kPanelOpen = 0x31C4;
inline constexpr u32 kSessionWord = 0x7D68AC, kSessionPlayers = 0x14, kSessionList = 0x18;
inline constexpr u32 kPitch = 0x628100, kOrigin = 0x6282CC, kMarkDrop = 0x68DC84, kDown = 0x6281CC;
inline constexpr u32 kNameDrop = 0x628248, kImageIds = 0x6A3290, kPanelWindow = 0x68DC88;
inline constexpr u32 kBarSprite = 0x440063, kPictureLow = 0x440065, kPictureHigh = 0x4400CD, kThirdSprite = 0x440062;
inline constexpr u32 kPlace = 0x4653C0, kColour = 0x465770, kTimer = 0x4AF500, kLabelPlace = 0x4EDCC0;
inline constexpr u32 kOwner = 0x4035F0, kSlotsPush = 0x446FC0, kSlotsPop = 0x4464F0, kBytesPush = 0x440E10;
inline constexpr u32 kBytesPop = 0x440E60, kHints = 0x440EA0, kDepthPair = 0x442F20, kOwnerSlots = 0x51C;
inline constexpr u32 kWindowText = 0x48CBC0;

inline u32 bar(u32 s, u32 r) { return s + kBars + kResourceBytes * r; }
inline u32 picture(u32 s, u32 r) { return s + kPictures + kResourceBytes * r; }
inline u32 third(u32 s, u32 r) { return s + kThirds + kResourceBytes * r; }

// The bar's pulse: the timer's whole part times 4, its signed remainder by
// 256 folded about 128, in 32-bit unsigned arithmetic so that any timer
// (negative, huge) gives a colour without an overflow or a bad shift.
inline u32 pulse(double timer) {
    const u32 t = velora::driving::pc_ftol2_582194(timer);
    const i32 p = static_cast<i32>(t * 4u) % 256;
    const u32 a = p < 128 ? static_cast<u32>(128 - p) : static_cast<u32>(p - 128);
    return (a << 24) | ((a + 127u) << 16) | 0x4040u;
}

template <class S>
void configure(Ctx<S>& k, u32 resource, u32 sprite, u32 first, u32 last, u32 layer, float x, float y) {
    k.c.ecx = resource;
    k.external_pops(lanscreen::kConfigure, sprite, first, last, layer, 0u, x, y, 1.0f, 1.0f, 1.0f, 0u);
}
}  // namespace hostrows

// 0x4C7360: every row's bar, picture and third column reset.
template <class S>
void F_4c7360(Ctx<S>& k, u32 self) {
    using namespace hostrows;
    for (u32 r = 0; r < kRows; ++r) {
        lanscreen::on(k, lanscreen::kReset, bar(self, r));
        lanscreen::on(k, lanscreen::kReset, picture(self, r));
        lanscreen::on(k, lanscreen::kReset, third(self, r));
    }
}

namespace hostrows {
// A player's row as both rooms draw it, the state mark dropped by the
// room's own amount.
template <class S>
void player_row(Ctx<S>& k, u32 self, u32 r, u32 selected, u32 mark_drop) {
    lanscreen::on(k, lanscreen::kReset, bar(self, r));
    lanscreen::on(k, lanscreen::kReset, picture(self, r));
    lanscreen::on(k, lanscreen::kReset, third(self, r));
    const float y = static_cast<float>(static_cast<i32>(r)) * k.rf(kPitch) - k.rf(kOrigin);
    const float mark_y = y - k.rf(mark_drop) + k.rf(kDown);
    const u32 session = k.r32(kSessionWord);
    const u32 player = session != 0 ? k.r32(session + kSessionList + 4 * r) : 0;
    const bool joining = player != 0 && k.r32(player + 0x0C) != 0;
    const bool s = (selected & 0xFF) != 0;
    const bool h = session != 0 ? s != joining : s;
    const u32 label = self + kNames + kNameBytes * r;
    k.template method<0x4EDDA0>(label, h ? 0xFF3F474Au : 0xFFFFFFFFu);
    configure(k, bar(self, r), kBarSprite, h ? 1u : 0u, h ? 1u : 0u, 3u, 0.0f, 0.0f);
    k.c.ecx = bar(self, r);
    k.external_pops(kPlace, -122.0f, y, 0u, 0u);
    lanscreen::on(k, lanscreen::kCommit, bar(self, r));
    u32 colour = 0xFFFFFFFF;
    if (session == 0 || joining) colour = pulse(k.external_st0(kTimer));
    k.c.ecx = bar(self, r);
    k.external_pops(kColour, colour);
    if (player == 0) return;

    const u32 state = k.r32(player + 0x08);
    const u32 index = state <= 1 ? 16 : state == 2 ? 15 : state <= 4 ? 13 : 3;
    const u32 image = k.r32(kImageIds + 4 * index);
    const i32 c = static_cast<i32>(k.r32(player + 0x94));
    const u32 within = k.r32(player + 0x98);
    const bool low = c <= 14;
    const u32 frame = within + 8u * static_cast<u32>(low ? c : c - 15) - 1u;
    configure(k, picture(self, r), low ? kPictureLow : kPictureHigh, frame, frame, 4u, -22.0f, y);
    const u32 f = k.r32(player + 0x9C);
    configure(k, third(self, r), kThirdSprite, f, f, 4u, -57.0f, y);
    const u32 widget = self + kImages + kImageBytes * r;
    k.template method<0x51BF50>(widget, image, 4u, 0u, 228.0f, mark_y, 0xFFFFFFFFu);
    lanscreen::on(k, lanscreen::kCommit, picture(self, r));
    lanscreen::on(k, lanscreen::kCommit, third(self, r));
    k.template method<0x51BFD0>(widget);

    k.template method<0x4EDD50>(label, player + 0x20);
    const float name_y = y - k.rf(kNameDrop) + k.rf(kDown);
    k.c.ecx = label;
    k.external_pops(kLabelPlace, 71u, static_cast<u32>(velora::driving::truncate_or(name_y)));
    k.template method<0x4F1CE0>(label, 4u);
    lanscreen::on(k, lanscreen::kLabelDraw, label);
}
}  // namespace hostrows

// 0x4C7B20: one player's row: the bar lit by the cursor (inverted while the
// player joins) and pulsing while it joins, the state image, the picture
// and third column the record names, and the name label. An empty entry of
// the player list draws its bar alone.
template <class S>
void F_4c7b20(Ctx<S>& k, u32 self, u32 r, u32 selected) {
    hostrows::player_row(k, self, r, selected, hostrows::kMarkDrop);
}

// 0x4C7F30: the rows of at most six players, the cursor's lit while the
// rows have the focus; the player count (0 without a session).
template <class S>
u32 F_4c7f30(Ctx<S>& k, u32 self) {
    using namespace hostrows;
    const u32 session = k.r32(kSessionWord);
    if (session == 0) return 0;
    k.template method<0x4C7360>(self);
    const i32 count = static_cast<i32>(k.r32(session + kSessionPlayers));
    if (count <= 0) return static_cast<u32>(count);
    for (u32 r = 0; r < kRows; ++r) {
        const u32 now = k.r32(kSessionWord);
        if (now == 0 || static_cast<i32>(r) >= static_cast<i32>(k.r32(now + kSessionPlayers))) break;
        const u32 lit = k.r32(self + kCursor) == r && k.r8(self + kFocus) == 0 ? 1 : 0;
        k.template method<0x4C7B20>(self, r, lit);
    }
    const u32 now = k.r32(kSessionWord);
    return now != 0 ? k.r32(now + kSessionPlayers) : 0;
}

// 0x4C7570: the notice panel opened over the room with its window and text,
// and the object runtime's input taken for it.
template <class S>
void F_4c7570(Ctx<S>& k, u32 self) {
    using namespace hostrows;
    const u32 panel = self + kPanel;
    k.w8(self + kPanelOpen, 1);
    k.virtual_call(panel, 1);
    const u32 second = k.external(lanscreen::kLookup, 838u);
    const u32 first = k.external(lanscreen::kLookup, 837u);
    k.c.ecx = panel;
    k.external_pops(startprompt::kWindowOpen, first, second, 1u, k.r32(kPanelWindow), k.r32(kPanelWindow + 4),
                    k.r32(kPanelWindow + 8), k.r32(kPanelWindow + 12), 6u, 0u);
    const u32 text = k.external(lanscreen::kLookup, 528u);
    k.c.ecx = panel;
    k.external_pops(kWindowText, text);
    const u32 owner = k.external(kOwner);
    lanscreen::on(k, kSlotsPush, owner + kOwnerSlots);
    lanscreen::on(k, kBytesPush, owner);
    k.c.ecx = owner;
    k.external_pops(kHints, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                    0xFFFFFFFFu);
    k.c.ecx = owner;
    k.external_pops(kDepthPair, 0u, 0u);
}

// 0x4C7630: the open panel closed and the object runtime's input given back.
template <class S>
void F_4c7630(Ctx<S>& k, u32 self) {
    using namespace hostrows;
    if (k.r8(self + kPanelOpen) == 0) return;
    k.w8(self + kPanelOpen, 0);
    k.virtual_call(self + kPanel, 4);
    const u32 owner = k.external(kOwner);
    lanscreen::on(k, kSlotsPop, owner + kOwnerSlots);
    lanscreen::on(k, kBytesPop, owner);
}

// 0x4C7670: the open panel's frame; it closes once its control answers.
template <class S>
void F_4c7670(Ctx<S>& k, u32 self) {
    using namespace hostrows;
    if (k.r8(self + kPanelOpen) == 0) return;
    if (k.virtual_call(self + kPanel, 2) != 0) k.template method<0x4C7630>(self);
}

}  // namespace vlrx86::body
