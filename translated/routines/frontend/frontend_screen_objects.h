// The frontend's carousel screens as the game's own routines: the carousel
// steps, the welcome screen's teardown, the two fixed-choice screens, the
// three network menus, the music select's track playback and teardown and
// the car select screen's teardown. The native frontend answers most of
// these screens' slots in its own code; these bodies run wherever game code
// reaches the addresses.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace screens {
// Services every screen calls.
inline constexpr u32 kOwner = 0x4035F0;          // the frontend owner's address
inline constexpr u32 kBaseConstruct = 0x48F480;  // frontend base object
inline constexpr u32 kBaseVtable = 0x5C18C8;
inline constexpr u32 kUiConstruct = 0x465160, kUiReset = 0x465250, kUiReady = 0x4652E0, kUiConfigure = 0x465860,
                     kUiCommit = 0x465970, kUiTick = 0x4659F0;
inline constexpr u32 kCarouselInit = 0x51B7B0, kCarouselRelease = 0x51BC30, kCarouselSelect = 0x51BDB0,
                     kCarouselTick = 0x51BE30;
inline constexpr u32 kSetMode = 0x440E00, kPromptPair = 0x442F20, kPromptBar = 0x447000, kPrompts = 0x440EA0;
inline constexpr u32 kEffect = 0x4249F0;
inline constexpr u32 kRecordManager = 0x65F0C0, kRecordReset = 0x4940D0;
inline constexpr u32 kSession = 0x659930;

// Frontend base object and owner fields.
inline constexpr u32 kNext = 0x04, kCode = 0x08, kNoScreen = 83;
inline constexpr u32 kMenuWord = 0x208;  // from the accessor's answer (owner + 4)
inline constexpr u32 kOwnerBar = 0x51C;
inline constexpr u32 kInputSlot = 5;     // slot 20: the input action

// Carousel widget fields.
inline constexpr u32 kTable = 0x00, kResource = 0x04, kLast = 0xAC, kPrevious = 0xB0, kCurrent = 0xB4,
                     kFourth = 0xB8, kPosX = 0xBC, kPosY = 0xC0, kScaleX = 0xE0, kScaleY = 0xE4;
inline constexpr u32 kForward = 0x3F800000, kBackward = 0xBF800000;  // play speeds 1.0 and -1.0
inline constexpr u32 kEntry = 12;

// Input action codes of slot 20.
inline constexpr u32 kConfirm = 0, kCancel = 1, kLeft = 3, kRight = 5;

template <class S>
u32 owner(Ctx<S>& k) {
    return k.external(kOwner);
}
// The owner's menu memory word's address, fetched anew as the game does.
template <class S>
u32 menu_word(Ctx<S>& k) {
    return k.template method<0x535ef0>(owner(k)) + kMenuWord;
}
template <class S>
u32 ui(Ctx<S>& k, u32 op, u32 resource) {
    k.c.ecx = resource;
    return k.external(op);
}
// Configure record of 0x465860 (eleven words), then the commit.
template <class S>
u32 ui_play(Ctx<S>& k, u32 resource, u32 motion, u32 from, u32 to, u32 fourth, u32 x, u32 y, u32 sx, u32 sy,
            u32 speed) {
    k.c.ecx = resource;
    k.external_pops(kUiConfigure, motion, from, to, fourth, 3u, x, y, sx, sy, speed, 0u);
    return ui(k, kUiCommit, resource);
}
template <class S>
void carousel_init(Ctx<S>& k, u32 carousel, u32 table, u32 entries) {
    k.c.ecx = carousel;
    k.external_pops(kCarouselInit, table, 0u, entries);
}
template <class S>
void carousel_select(Ctx<S>& k, u32 carousel, u32 item) {
    k.c.ecx = carousel;
    k.external_pops(kCarouselSelect, item);
}
template <class S>
u32 owner_mode(Ctx<S>& k, u32 value) {
    k.c.ecx = owner(k);
    return k.external_pops(kSetMode, value);
}
// The destructor's guest exception frame: linked for the destructor's run
// and taken out again, the chain as it was.
struct Frame {
    static constexpr u32 kBytes = 12;
};
template <class S>
void frame_link(Ctx<S>& k, const kit::Locals& frame) {
    k.seh_link(frame.at(0), 0);
}
}  // namespace screens

// ---- Screen objects -----------------------------------------------------------

// 0x51BB10: carousel step forward; nothing at the last item.
template <class S>
u32 F_51bb10(Ctx<S>& k, u32 self) {
    using namespace screens;
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c >= static_cast<i32>(k.r32(self + kLast))) return static_cast<u32>(c);
    k.w32(self + kPrevious, static_cast<u32>(c));
    k.w32(self + kCurrent, static_cast<u32>(c + 1));
    ui(k, kUiReset, self + kResource);
    const u32 e = k.r32(self + kTable) + kEntry * static_cast<u32>(2 * c + 2);
    ui_play(k, self + kResource, k.r32(e), k.r32(e + 4), k.r32(e + 8), k.r32(self + kFourth), k.r32(self + kPosX),
            k.r32(self + kPosY), k.r32(self + kScaleX), k.r32(self + kScaleY), kForward);
    return k.external(kEffect, 1u);
}

// 0x51BBA0: carousel step back: the move into the current item, played from
// its last frame to its first; nothing at item 0.
template <class S>
u32 F_51bba0(Ctx<S>& k, u32 self) {
    using namespace screens;
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c <= 0) return static_cast<u32>(c);
    k.w32(self + kPrevious, static_cast<u32>(c));
    k.w32(self + kCurrent, static_cast<u32>(c - 1));
    ui(k, kUiReset, self + kResource);
    const u32 e = k.r32(self + kTable) + kEntry * static_cast<u32>(2 * c);
    ui_play(k, self + kResource, k.r32(e), k.r32(e + 8), k.r32(e + 4), k.r32(self + kFourth), k.r32(self + kPosX),
            k.r32(self + kPosY), k.r32(self + kScaleX), k.r32(self + kScaleY), kBackward);
    return k.external(kEffect, 1u);
}

// ---- Welcome screen -----------------------------------------------------------

namespace welcome {
inline constexpr u32 kVtable = 0x5C9518, kSuspend = 0x4C5350, kKeyboard = 0x34;
}

// 0x4C53C0: the welcome destructor: its suspend always runs first.
template <class S>
void F_4c53c0(Ctx<S>& k, u32 self) {
    kit::Locals frame(k.c, screens::Frame::kBytes);
    screens::frame_link(k, frame);
    k.w32(self, welcome::kVtable);
    k.c.ecx = self;
    k.external(welcome::kSuspend);
    k.template method<0x4690a0>(self + welcome::kKeyboard);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// ---- Fixed-choice screens -----------------------------------------------------

namespace fixed {
inline constexpr u32 kVtable1 = 0x5C95CC, kVtable2 = 0x5C966C, kTable1 = 0x5C9530, kTable2 = 0x5C95E8;
inline constexpr u32 kCarousel = 0x34, kOwnResource = 0x38, kChosen = 0x14C, kResult = 0x150, kEntries = 10;
}

// 0x4C5450: kind-1 init: forgets kind 2's choice, shows the remembered item
// (bits 2-4; 5 to 7 stay on item 0) and the four prompts.
template <class S>
kit::Al F_4c5450(Ctx<S>& k, u32 self) {
    using namespace screens;
    k.w8(self + fixed::kChosen, 0);
    k.w32(self + fixed::kResult, 0);
    u32 word = menu_word(k);
    k.w32(word, k.r32(word) & ~0xE0u);
    carousel_init(k, self + fixed::kCarousel, fixed::kTable1, fixed::kEntries);
    word = menu_word(k);
    const u32 bits = k.r32(word) & 0x1C;
    if (bits <= 16) carousel_select(k, self + fixed::kCarousel, bits >> 2);
    k.c.ecx = owner(k);
    k.external_pops(kPromptPair, 1u, 1u);
    k.c.ecx = owner(k) + kOwnerBar;
    k.external_pops(kPromptBar, 1u, 0u);
    k.c.ecx = owner(k);
    k.external_pops(kPrompts, 4u, 661u, 0x8000u, 663u, 0x4000u, 666u, 8u, 662u);
    return {1};
}

// 0x4C5530: kind-1 suspend; answers what the carousel release answered.
template <class S>
u32 F_4c5530(Ctx<S>& k, u32 self) {
    const u32 eax = screens::ui(k, screens::kCarouselRelease, self + fixed::kCarousel);
    k.w8(self + fixed::kChosen, 0);
    return eax;
}

// 0x4C55B0: kind-1 destructor.
template <class S>
void F_4c55b0(Ctx<S>& k, u32 self) {
    using namespace screens;
    kit::Locals frame(k.c, Frame::kBytes);
    frame_link(k, frame);
    k.w32(self, fixed::kVtable1);
    ui(k, kCarouselRelease, self + fixed::kCarousel);
    k.w8(self + fixed::kChosen, 0);
    ui(k, kUiReset, self + fixed::kOwnResource);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// 0x4C58B0: kind-2 init: the remembered item in its encoded form (3, 5 and
// 7 select nothing), and the record manager reset on every init.
template <class S>
kit::Al F_4c58b0(Ctx<S>& k, u32 self) {
    using namespace screens;
    k.w8(self + fixed::kChosen, 0);
    carousel_init(k, self + fixed::kCarousel, fixed::kTable2, fixed::kEntries);
    const u32 d = k.r32(menu_word(k)) & 0xE0;
    if (d < 0x60)
        carousel_select(k, self + fixed::kCarousel, d >> 5);
    else if (d == 0x80)
        carousel_select(k, self + fixed::kCarousel, 3);
    else if (d == 0xC0)
        carousel_select(k, self + fixed::kCarousel, 4);
    ui(k, kRecordReset, kRecordManager);
    return {1};
}

// 0x4C59E0: kind-2 destructor; the chosen flag keeps its value.
template <class S>
void F_4c59e0(Ctx<S>& k, u32 self) {
    using namespace screens;
    kit::Locals frame(k.c, Frame::kBytes);
    frame_link(k, frame);
    k.w32(self, fixed::kVtable2);
    ui(k, kCarouselRelease, self + fixed::kCarousel);
    ui(k, kUiReset, self + fixed::kOwnResource);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// ---- Network menus ------------------------------------------------------------

namespace netmenu {
inline constexpr u32 kVtable6 = 0x5C96C0, kVtable7 = 0x5C9744, kVtable8 = 0x5C97A8;
inline constexpr u32 kTable6 = 0x5C9684, kTable7 = 0x5C96D8, kTable8 = 0x5C9760;
inline constexpr u32 kCarousel = 0x34, kOwnResource = 0x38, kItem = 0xE8;
inline constexpr u32 kOverlay = 0x14C, kOverlayHandle = 0x154, kLeaving = 0x1EC, kLeaveResult = 0x1F0;
inline constexpr u32 kOverlayMotion = 0x4400DF, kOverlayFourth = 4, kOne = 0x3F800000;
inline constexpr u32 kNextCodes = 0x68C164;    // 8-byte entries, word 0 the next screen
inline constexpr u32 kNetworkAvailable = 0x7D68BC, kNoNetwork = 0x63AA6C;
inline constexpr u32 kChoice = 0x68C81C, kRoomFlag = 0x84AA00, kLobbyState = 0x7D68D8, kStarting = 22;
inline constexpr u32 kNameBuffer = 0x830C10, kKind7Name = 0x830C20, kLicenceName = 0x7C23E0, kReady = 0x830C30;
inline constexpr u32 kNameChars = 15;  // the buffer holds 16 bytes
inline constexpr u32 kHost = 0x454140, kJoin = 0x454100, kGate = 0x454220;

// The name into the network name buffer: at most 15 characters and the NUL,
// so a name without its NUL in reach cannot run into the words behind it.
template <class S>
void copy_name(Ctx<S>& k, u32 from) {
    u32 i = 0;
    for (; i < kNameChars; ++i) {
        const u32 ch = k.r8(from + i);
        if (ch == 0) break;
        k.w8(kNameBuffer + i, ch);
    }
    k.w8(kNameBuffer + i, 0);
}

template <class S>
u32 construct(Ctx<S>& k, u32 self, u32 vtable, u32 code, bool overlay) {
    using namespace screens;
    k.c.ecx = self;
    k.external(kBaseConstruct);
    k.w32(self, vtable);
    ui(k, kUiConstruct, self + kOwnResource);
    if (overlay) ui(k, kUiConstruct, self + kOverlay);
    k.w32(self + kCode, code);
    return self;
}

template <class S>
void destroy(Ctx<S>& k, u32 self, u32 vtable, bool overlay) {
    using namespace screens;
    kit::Locals frame(k.c, Frame::kBytes);
    frame_link(k, frame);
    k.w32(self, vtable);
    ui(k, kCarouselRelease, self + kCarousel);
    if (overlay) ui(k, kUiReset, self + kOverlay);
    ui(k, kUiReset, self + kOwnResource);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// The carousel tick and the input action that open every kind's menu phase.
template <class S>
u32 menu_input(Ctx<S>& k, u32 self, bool kind7) {
    using namespace screens;
    ui(k, kCarouselTick, self + kCarousel);
    if (kind7) k.w8(kRoomFlag, 0);
    return k.virtual_call(self, kInputSlot, 1u);
}
}  // namespace netmenu

template <class S>
u32 F_4c5cd0(Ctx<S>& k, u32 self) {
    return netmenu::construct(k, self, netmenu::kVtable6, 6, false);
}
template <class S>
u32 F_4c5ef0(Ctx<S>& k, u32 self) {
    return netmenu::construct(k, self, netmenu::kVtable7, 7, false);
}
template <class S>
u32 F_4c60b0(Ctx<S>& k, u32 self) {
    return netmenu::construct(k, self, netmenu::kVtable8, 8, true);
}

// 0x4C5BD0: kind-6 init.
template <class S>
kit::Al F_4c5bd0(Ctx<S>& k, u32 self) {
    k.w32(self + screens::kNext, screens::kNoScreen);
    screens::carousel_init(k, self + netmenu::kCarousel, netmenu::kTable6, 4);
    return {1};
}

// 0x4C5DC0: kind-7 init.
template <class S>
kit::Al F_4c5dc0(Ctx<S>& k, u32 self) {
    k.w32(self + screens::kNext, screens::kNoScreen);
    screens::carousel_init(k, self + netmenu::kCarousel, netmenu::kTable7, 6);
    k.w8(netmenu::kRoomFlag, 0);
    k.w32(netmenu::kChoice, 3);
    return {1};
}

// 0x4C5FE0: kind-8 init: the intro plays on the overlay.
template <class S>
kit::Al F_4c5fe0(Ctx<S>& k, u32 self) {
    using namespace netmenu;
    k.w8(self + kLeaving, 0);
    k.w32(self + kLeaveResult, 0);
    k.w32(self + screens::kNext, screens::kNoScreen);
    screens::carousel_init(k, self + kCarousel, kTable8, 4);
    screens::ui_play(k, self + kOverlay, kOverlayMotion, 0, 14, kOverlayFourth, 0, 0, kOne, kOne, kOne);
    return {1};
}

// The steps of the menu phase all three kinds share; -1: a confirm.
template <class S>
i64 netmenu_common(Ctx<S>& k, u32 self, bool kind7) {
    using namespace screens;
    const u32 action = netmenu::menu_input(k, self, kind7);
    if (action == kLeft) {
        k.template method<0x51bba0>(self + netmenu::kCarousel);
        return 0;
    }
    if (action == kRight) {
        k.template method<0x51bb10>(self + netmenu::kCarousel);
        return 0;
    }
    if (action == kCancel) return -2;
    if (action == kConfirm) return -1;
    return 0;
}

// 0x4C5BF0: kind-6 control.
template <class S>
u32 F_4c5bf0(Ctx<S>& k, u32 self) {
    using namespace netmenu;
    const i64 common = netmenu_common(k, self, false);
    if (common == -2) return 2;
    if (common >= 0) return static_cast<u32>(common);
    const u32 item = k.r32(self + kItem);
    const u32 next = k.r32(kNextCodes + 8 * item);
    k.w32(self + screens::kNext, next);
    if (next == 8) {
        screens::owner_mode(k, 0);
        k.w32(self + screens::kNext, 8);
        return 1;
    }
    screens::owner_mode(k, 1);
    if (k.r8(kNetworkAvailable) != 0) {
        k.w32(self + screens::kNext, 7);
        return 1;
    }
    k.w32(kNoNetwork, 1);
    k.w32(self + screens::kNext, 22);
    return 4;
}

// 0x4C5DF0: kind-7 control: the name is copied before the item is looked at.
template <class S>
u32 F_4c5df0(Ctx<S>& k, u32 self) {
    using namespace netmenu;
    const i64 common = netmenu_common(k, self, true);
    if (common == -2) return 2;
    if (common >= 0) return static_cast<u32>(common);
    screens::owner_mode(k, 1);
    copy_name(k, kKind7Name);
    switch (k.r32(self + kItem)) {
    case 0:
        k.w32(kChoice, 0);
        k.w32(kLobbyState, kStarting);
        k.external(kHost, 1u, 1u);
        return 0;
    case 1:
        k.w32(kChoice, 1);
        k.w8(kRoomFlag, 1);
        k.w32(self + screens::kNext, 26);
        return 4;
    case 2:
        k.w32(kChoice, 2);
        k.w32(kLobbyState, kStarting);
        k.external(kJoin, 1u);
        return 0;
    default:
        return 0;
    }
}

// 0x4C6050: kind-8 leave: the outro is the intro backwards.
template <class S>
u32 F_4c6050(Ctx<S>& k, u32 self) {
    using namespace netmenu;
    screens::ui(k, screens::kCarouselRelease, self + kCarousel);
    screens::ui(k, screens::kUiReset, self + kOverlay);
    const u32 eax = screens::ui_play(k, self + kOverlay, kOverlayMotion, 14, 0, kOverlayFourth, 0, 0, kOne, kOne,
                                     screens::kBackward);
    k.w8(self + kLeaving, 1);
    return eax;
}

// 0x4C61A0: kind-8 control: no input while the overlay plays; after the
// outro the leave result on every call.
template <class S>
u32 F_4c61a0(Ctx<S>& k, u32 self) {
    using namespace netmenu;
    screens::ui(k, screens::kUiTick, self + kOverlay);
    const u32 ready = screens::ui(k, screens::kUiReady, self + kOverlay);
    if (ready == 0 && k.r32(self + kOverlayHandle) != 0xFFFFFFFFu) return 0;
    if (k.r8(self + kLeaving) != 0) return k.r32(self + kLeaveResult);
    const i64 common = netmenu_common(k, self, false);
    if (common == -2) {
        k.w32(self + kLeaveResult, 2);
        k.template method<0x4c6050>(self);
        return 0;
    }
    if (common >= 0) return static_cast<u32>(common);
    screens::owner_mode(k, 0);
    copy_name(k, kLicenceName);
    k.c.ecx = screens::kSession;
    k.template call<0x4164f0>();
    if (k.r8(kReady) == 0) {
        k.c.ecx = screens::kSession;
        k.template call_pops<0x48fc70>(0u);
        return 0;
    }
    switch (k.r32(self + kItem)) {
    case 0:
        k.w32(kLobbyState, kStarting);
        k.external(kHost, 0u, 1u);
        return 0;
    case 1:
        k.w32(kLobbyState, kStarting);
        k.external(kGate, 1u);
        k.external(kJoin, 0u);
        return 0;
    default:
        return 0;
    }
}

template <class S>
void F_4c5d30(Ctx<S>& k, u32 self) {
    netmenu::destroy(k, self, netmenu::kVtable6, false);
}
template <class S>
void F_4c5f50(Ctx<S>& k, u32 self) {
    netmenu::destroy(k, self, netmenu::kVtable7, false);
}
template <class S>
void F_4c6120(Ctx<S>& k, u32 self) {
    netmenu::destroy(k, self, netmenu::kVtable8, true);
}

// ---- Music select -------------------------------------------------------------

namespace music {
inline constexpr u32 kVtable = 0x5C9F3C, kPreview = 0x35, kCarousel = 0x35C, kCarouselResource = 0x360;
inline constexpr u32 kFirst = 0x3C, kSecond = 0xDC, kThird = 0x17C, kFourth = 0x21C, kFourthHandle = 0x224,
                     kFifth = 0x2BC;
inline constexpr u32 kTrack0 = 0x84B0EC, kTrack1 = 0x84B0EE, kTrack2 = 0x84B0F0, kGroup = 0x84B0F4;
inline constexpr u32 kCount0 = 0x68F36C, kCount1 = 0x68F36D, kTracks = 0x68F370, kMusic = 0x401000;
inline constexpr u32 kTrackBase = 33;

template <class S>
u32 play_selected(Ctx<S>& k) {
    const i32 g = static_cast<std::int16_t>(k.r16(kGroup));
    i32 index;
    if (g == 1)
        index = static_cast<i32>(k.r8(kCount0)) + static_cast<std::int16_t>(k.r16(kTrack1));
    else if (g == 2)
        index = static_cast<std::int16_t>(k.r16(kTrack2)) + static_cast<i32>(k.r8(kCount1)) + static_cast<i32>(k.r8(kCount0));
    else
        index = static_cast<std::int16_t>(k.r16(kTrack0));
    const u32 track = k.r32(kTracks + 4 * static_cast<u32>(index)) + kTrackBase;
    return k.external(kMusic, 0u, track, 1u);
}
}  // namespace music

// 0x4C99D0: the preview is no longer pending; the selected track plays.
template <class S>
u32 F_4c99d0(Ctx<S>& k, u32 self) {
    k.w8(self + music::kPreview, 0);
    return music::play_selected(k);
}

// 0x4C9A30: the selected track plays.
template <class S>
u32 F_4c9a30(Ctx<S>& k) {
    return music::play_selected(k);
}

// 0x4C9B40: the music select destructor.
template <class S>
void F_4c9b40(Ctx<S>& k, u32 self) {
    using namespace music;
    using screens::ui;
    kit::Locals frame(k.c, screens::Frame::kBytes);
    screens::frame_link(k, frame);
    k.w32(self, kVtable);
    ui(k, screens::kCarouselRelease, self + kCarousel);
    ui(k, screens::kUiReset, self + kFirst);
    if (k.r32(self + kFourthHandle) != 0xFFFFFFFFu) ui(k, screens::kUiReset, self + kFourth);
    for (u32 member : {kCarouselResource, kFifth, kFourth, kThird, kSecond, kFirst})
        ui(k, screens::kUiReset, self + member);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

// ---- Car select ---------------------------------------------------------------

namespace carsel {
inline constexpr u32 kVtable = 0x5C9A70, kShown = 0x84B0EA, kPreview = 0x34, kCarousel = 0xC8,
                     kCarouselResource = 0xCC, kWindow = 0x1E0, kFirst = 0x1490, kSecond = 0x1530, kThird = 0x15D4,
                     kThirdOpen = 0x15D0;
inline constexpr u32 kPreviewSuspend = 0x48C450, kTransitionClear = 0x4C5110, kEmpty = 0x49A650;
}

// 0x4C8E90: the car select destructor: the suspend's steps, then the members.
template <class S>
void F_4c8e90(Ctx<S>& k, u32 self) {
    using namespace carsel;
    using screens::ui;
    kit::Locals frame(k.c, screens::Frame::kBytes);
    screens::frame_link(k, frame);
    k.w32(self, kVtable);
    k.w8(kShown, 0);
    ui(k, kPreviewSuspend, self + kPreview);
    ui(k, screens::kUiReset, self + kSecond);
    ui(k, screens::kCarouselRelease, self + kCarousel);
    if (k.r8(self + kThirdOpen) != 0) ui(k, screens::kUiReset, self + kThird);
    k.w8(self + kThirdOpen, 0);
    k.external(kTransitionClear);
    ui(k, screens::kUiReset, self + kThird);
    ui(k, screens::kUiReset, self + kSecond);
    ui(k, screens::kUiReset, self + kFirst);
    k.template method<0x48c520>(self + kWindow);
    ui(k, screens::kUiReset, self + kCarouselResource);
    ui(k, kEmpty, self + kPreview);
    k.template method<0x48f4d0>(self);
    k.seh_unlink(frame.at(0));
}

}  // namespace vlrx86::body
