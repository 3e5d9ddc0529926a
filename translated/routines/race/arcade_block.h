// The arcade flow block's small routines: the two set-ups that put the flow
// into state 0 (one clears the stage and record choice, the other applies
// it), the leave, the choice's input and panel, the fade level and its
// overlay, the four-car order, the timed notice sprite and the release of
// the second common sprite.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Tail;

namespace arcade {
// The arcade flow block.
inline constexpr u32 kFlowWord = 0x842820, kArmed = 0x842828, kProgress = 0x84282C, kOpen = 0x842830,
                     kOrderFrames = 0x842834, kFade = 0x842838, kFadeColour = 0x84283C, kState = 0x842840,
                     kOrder = 0x842844, kFadeStep = 0x842848, kEntryCount = 0x84284C, kChoice = 0x842850,
                     kPairIndex = 0x842851, kNotice = 0x842854, kFadeFrames = 0x842858, kTimerWord = 0x84285C,
                     kFlowWord2 = 0x842860, kSprite = 0x842864, kSpriteScene = 0x842868, kPage = 0x84286C,
                     kTarget = 0x842870, kStage = 0x842874, kFlowByte = 0x842875, kCounter = 0x842878,
                     kFirstRank = 0x84287C, kChosen = 0x842884, kCommonKind = 0x842888;
inline constexpr u32 kCommonFirst = 0x687774, kCommonSecond = 0x687778;
inline constexpr u32 kNoHandle = 0xFFFFFFFF;
inline constexpr u32 kSteadyState = 22, kLastStage = 14;
// Tables and constants of the game image.
inline constexpr u32 kPairs = 0x5C6B7C, kNoticeScenes = 0x5C6B68, kFadeMaximum = 0x5B43B8, kFadeFloor = 0x619A34,
                     kAlphaScale = 0x5A91B8, kOverlayA = 0x628148, kOverlayB = 0x628134, kFadeStepConstant = 0x6280E8;
inline constexpr u32 kCars = 0x799D18, kCarStride = 60, kOrderKey = 0x64, kCarNumber = 0x10;
inline constexpr u32 kImageRecordBytes = 72, kOverlayKind = 0x3000A, kTwo = 0x40000000;  // f32 2.0
inline constexpr u32 kPanelScene = 0x32000C;

// Callees outside the set.
inline constexpr u32 kSettingQuery = 0x455C20, kSetModeTimer = 0x43F900, kModeTimer = 0x43F910,
                     kCountModeTimer = 0x43FA90, kSetPlayMode = 0x43F940, kSetRaceKind = 0x43F950,
                     kCourseLoad = 0x44DA00, kCourseMatrix = 0x44C0D0, kCourseTable = 0x4EFB50, kPlayer = 0x47F110,
                     kPressed = 0x4536F0, kCourseMode = 0x44C0A0, kVehicleReset = 0x49FA60, kImageDraw = 0x42CFE0,
                     kSceneDraw = 0x429530, kRuntimeWord = 0x40EC60, kMusicStop = 0x401050, kEmpty = 0x49A650,
                     kCreateSprite = 0x428320, kReleaseSprite = 0x4285A0, kSpritesClear = 0x428600,
                     kSelection = 0x49EED0;
// Routines of the set.
inline constexpr u32 kImageRecord = 0x42A070, kToInteger = 0x582194, kSetStartTimer = 0x49B2A0, kRaceStage = 0x49EEE0,
                     kPanel = 0x4B7030;

inline std::int8_t as_i8(u32 v) { return static_cast<std::int8_t>(v & 0xFF); }

// The course steps both set-ups share, the start timer at 60.
template <class S>
void course_reset(Ctx<S>& k) {
    k.external(kVehicleReset);
    k.external(kEmpty);
    k.external(kCourseMatrix);
    k.external(kEmpty);
    k.external(kCourseTable, 0u);
    k.template call<kSetStartTimer>(60u);
}
// Flow state 0 with the flow open.
template <class S>
void flow_open(Ctx<S>& k) {
    k.w32(kState, 0);
    k.w32(kFlowWord2, 0);
    k.w32(kOpen, 1);
    k.w32(kFlowWord, 0);
}
template <class S>
void clear_counters(Ctx<S>& k) {
    k.w8(kFlowByte, 0);
    k.w32(kCounter, 0);
    k.w32(kTimerWord, 0);
    k.w32(kFirstRank, 0);
}
template <class S>
void release(Ctx<S>& k, u32 handle_word) {
    k.external(kReleaseSprite, k.r32(handle_word));
    k.w32(handle_word, kNoHandle);
}
template <class S>
void flip_page(Ctx<S>& k) {
    k.w8(kPage, k.r8(kPage) == 0 ? 1 : 0);
}
}  // namespace arcade

// 0x4B6E80: the timed notice sprite (released at 300 frames, shown at 1800
// for settings from 2 on), one step of the mode timer, then the timer set to
// 0 for player 0 (through the routine's own argument slot).
template <class S>
Tail F_4b6e80(Ctx<S>& k) {
    using namespace arcade;
    const u32 t = k.external(kModeTimer);
    if (t == 300) k.external(kReleaseSprite, k.r32(kNotice));
    if (t == 1800) {
        const u32 r = k.external(kSettingQuery);
        if (r >= 2) k.w32(kNotice, k.external(kCreateSprite, k.r32(kNoticeScenes + 4 * r), 9u, 2u));
    }
    k.external(kCountModeTimer);
    const u32 player = k.external(kPlayer);
    if (player != 0) return k.done(player);
    k.w32(k.entry_esp + 4, 0);
    return k.template jump<kSetModeTimer>();
}

// 0x4B6FA0: the stage and record choice's buttons: the first press arms the
// choice; then 0x40 steps the stage down and 0x80 up, wrapping through 0 and
// 14 with the page flag flipped.
template <class S>
void F_4b6fa0(Ctx<S>& k) {
    using namespace arcade;
    const u32 down = k.external(kPressed, 0x40u);
    const u32 up = k.external(kPressed, 0x80u);
    if (down == 0 && up == 0) return;
    if (k.r8(kArmed) == 0) {
        k.w8(kArmed, 1);
        return;
    }
    if (down != 0) {
        const u32 v = (k.r8(kStage) - 1) & 0xFF;
        k.w8(kStage, v);
        if ((v & 0x80) != 0) {
            k.w8(kStage, kLastStage);
            flip_page(k);
        }
    }
    if (up != 0) {
        const u32 v = (k.r8(kStage) + 1) & 0xFF;
        k.w8(kStage, v);
        if (as_i8(v) > static_cast<i32>(kLastStage)) {
            k.w8(kStage, 0);
            flip_page(k);
        }
    }
    k.w8(kChoice, 1);
}

// 0x4B7030: the choice panel, five frames of one scene: the race's stage
// and fixed pages, or the arcade stage, page and record pair.
template <class S>
void F_4b7030(Ctx<S>& k) {
    using namespace arcade;
    if (k.r8(kArmed) == 0) return;
    u32 frames[5] = {0, 0, 25, 28, 30};
    if (k.r8(kChoice) == 0) {
        frames[1] = (k.template call<kRaceStage>() & 0xFF) + 10;
    } else {
        const u32 pair = 2 * static_cast<u32>(static_cast<i32>(as_i8(k.r8(kPairIndex))));
        frames[1] = static_cast<u32>(as_i8(k.r8(kStage)) + 10);
        frames[2] = static_cast<u32>(as_i8(k.r8(kPage)) + 25);
        frames[3] = static_cast<u32>(as_i8(k.r8(kPairs + 1 + pair)) + 27);
        frames[4] = static_cast<u32>(as_i8(k.r8(kPairs + pair)) + 29);
    }
    for (const u32 frame : frames) k.external(kSceneDraw, kPanelScene, 0.0f, 0.0f, 2u, frame);
}

// 0x4B7440: the choice panel while the flow is in its steady state.
template <class S>
Tail F_4b7440(Ctx<S>& k) {
    if (k.r32(arcade::kState) == arcade::kSteadyState) return k.template jump<arcade::kPanel>();
    return k.done(k.c.eax);
}

// 0x4B7140: one fade step, held at the maximum (a NaN never holds); EAX the
// steps taken.
template <class S>
u32 F_4b7140(Ctx<S>& k) {
    using namespace arcade;
    const float v = k.rf(kFadeStep) + k.rf(kFade);
    k.wf(kFade, v);
    const u32 frames = k.r32(kFadeFrames) + 1;
    k.w32(kFadeFrames, frames);
    const float maximum = k.rf(kFadeMaximum);
    if (v >= maximum) k.wf(kFade, maximum);
    return frames;
}

// 0x4B7180: the fade overlay above the floor level: a 2D image record whose
// alpha is the fade level scaled, in the fade colour.
template <class S>
void F_4b7180(Ctx<S>& k) {
    using namespace arcade;
    if (!(k.rf(kFadeFloor) < k.rf(kFade))) return;
    kit::Locals record(k.c, kImageRecordBytes);
    const u32 r = record.at(0);
    k.template call<kImageRecord>(r);
    k.w32(r, kOverlayKind);
    k.fld(k.rf(kFade));
    k.fmul(k.rf(kAlphaScale));
    const u32 alpha = k.template call_fpu<kToInteger>();
    k.w32(r + 0x14, k.r32(kOverlayA));
    k.w32(r + 0x18, k.r32(kOverlayB));
    k.w32(r + 0x2C, (k.r32(kFadeColour) & 0x00FFFFFFu) | ((alpha & 0xFF) << 24));
    k.external(kImageDraw, r, kTwo);
}

// 0x4B7200: every 31st call, the four cars ordered by their key, largest
// first (equal keys keep their order), into the order bytes.
template <class S>
void F_4b7200(Ctx<S>& k) {
    using namespace arcade;
    const auto frames = static_cast<i32>(k.r32(kOrderFrames));
    if (frames >= 1) {
        k.w32(kOrderFrames, static_cast<u32>(frames - 1));
        return;
    }
    kit::Locals entries(k.c, 16);
    const auto entry = [&](u32 i) { return entries.at(4 * i); };
    for (u32 i = 0; i < 4; ++i) {
        const u32 car = k.r32(kCars + kCarStride * i);
        k.w16(entry(i), k.r16(car + kOrderKey));
        k.w8(entry(i) + 2, k.r8(car + kCarNumber));
    }
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = i + 1; j < 4; ++j)
            if (k.r16(entry(j)) > k.r16(entry(i))) {
                const u32 a = k.r32(entry(i));
                k.w32(entry(i), k.r32(entry(j)));
                k.w32(entry(j), a);
            }
    for (u32 i = 0; i < 4; ++i) k.w8(kOrder + i, k.r8(entry(i) + 2));
    k.w32(kOrderFrames, 30);
}

// 0x4B7360: the second common sprite released.
template <class S>
void F_4b7360(Ctx<S>& k) {
    arcade::release(k, arcade::kCommonSecond);
}

// 0x4B7380: set-up A: play mode 0 on the course, flow state 0, the flow
// sprite of the scene word the caller left in ECX (the routine's first
// stack word), and the choice cleared; EAX the sprite's handle.
template <class S>
u32 F_4b7380(Ctx<S>& k) {
    using namespace arcade;
    kit::Locals word(k.c, 4);
    k.w32(word.at(0), k.c.ecx);
    k.external(kRuntimeWord, kNoHandle);
    k.external(kSetPlayMode, 0u);
    k.external(kCourseMode, 0u);
    course_reset(k);
    flow_open(k);
    k.external(kSettingQuery);
    const u32 h = k.external(kCreateSprite, k.r32(word.at(0)), 4u, 1u);
    k.w8(kFlowByte, 0);
    k.w32(kCounter, 0);
    k.w32(kTimerWord, 0);
    k.w32(kFirstRank, 0);
    k.w32(kProgress, 0);
    k.w8(kChoice, 0);
    k.w8(kStage, 0);
    k.w8(kPage, 0);
    k.w8(kArmed, 0);
    k.w32(kSprite, h);
    k.w32(kTarget, 1);
    k.w8(kPairIndex, 3);
    return h;
}

// 0x4B7450: set-up B: the chosen stage (or the four-car variant) on the
// course, flow state 0, the flow sprite of the race word, the chosen entry
// clamped to the table and the fade reset.
template <class S>
void F_4b7450(Ctx<S>& k) {
    using namespace arcade;
    const u32 ebx = k.c.ebx;
    k.external(kSettingQuery);
    k.external(kRuntimeWord, kNoHandle);
    const u32 r = k.external(kSelection);
    k.c.ebx = 0;
    if (r == 4) {
        k.external(kSetPlayMode, 3u);
        k.external(kCourseMode, 1u);
    } else {
        if (k.r8(kChoice) != 0 && k.r8(kPage) != 0) {
            k.external(kSetRaceKind, 1u);
            k.external(kCourseLoad, 1u, 0u);
        }
        k.external(kSetPlayMode, 0u);
        const u32 stage = k.r8(kChoice) != 0 ? k.r8(kStage) : k.template call<kRaceStage>();
        k.external(kCourseMode, stage);
    }
    course_reset(k);
    k.external(kMusicStop);
    flow_open(k);
    const u32 r5 = k.external(kSelection);
    if (r5 == 3) k.w32(kSpriteScene, 0x320006);
    if (r5 == 4) k.w32(kSpriteScene, 0x320002);
    k.w32(kSprite, k.external(kCreateSprite, k.r32(kSpriteScene), 4u, 1u));
    if (k.external(kSelection) == 3) release(k, kCommonSecond);
    clear_counters(k);
    const i32 e = as_i8(k.r8(kChosen));
    if (e >= static_cast<i32>(k.r32(kEntryCount)) || e < 0) k.w8(kChosen, 0);
    const u32 r10 = k.external(kSelection);
    k.w32(kProgress, 0);
    if (r10 == 4) k.w32(kTarget, k.external(kSettingQuery) != 1 ? 1 : 0);
    if (r10 == 3) k.w32(kTarget, 1);
    k.wf(kFade, 0.0f);
    k.w32(kFadeFrames, 0);
    k.w32(kFadeColour, 0xFFFFFFFF);
    k.w32(kFadeStep, k.r32(kFadeStepConstant));
    k.c.ebx = ebx;
}

// 0x4B7660: the leave: every frontend sprite released, the flow closed and
// the common animation of kind 1 shown anew.
template <class S>
void F_4b7660(Ctx<S>& k) {
    using namespace arcade;
    k.external(kSpritesClear);
    k.external(kEmpty);
    k.external(kEmpty, 1u);
    k.w32(kFlowWord2, 0);
    k.w32(kOpen, 1);
    k.w32(kFlowWord, 0);
    release(k, kCommonFirst);
    release(k, kCommonSecond);
    if (static_cast<i32>(k.r32(kCommonFirst)) < 0) {
        k.w32(kCommonFirst, k.external(kCreateSprite, 0x330001u, 1u, 0u));
        if (static_cast<i32>(k.r32(kCommonSecond)) >= 0) {
            if (k.r32(kCommonKind) == 1) return;
            release(k, kCommonSecond);
        }
    }
    k.w32(kCommonSecond, k.external(kCreateSprite, 0x330000u, 1u, 0u));
    k.w32(kCommonKind, 1);
}

}  // namespace vlrx86::body
