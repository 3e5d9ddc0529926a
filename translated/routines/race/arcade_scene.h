// The arcade flow's scene loader, its restart and its entry countdown
// panel, the race selection block's reset with the arcade entry table it
// sets up, and the staged loader that a race set-up calls once a frame until
// it requests the race's mode.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Tail;

namespace scene {
// The arcade flow block.
inline constexpr u32 kFlowWord = 0x842820, kEntries = 0x842824, kArmed = 0x842828, kFade = 0x842838,
                     kFadeColour = 0x84283C, kFadeStep = 0x842848, kEntryCount = 0x84284C, kChoice = 0x842850,
                     kPairIndex = 0x842851, kFadeFrames = 0x842858, kFlowWord2 = 0x842860, kPage = 0x84286C,
                     kStage = 0x842874, kChosen = 0x842884, kCommonKind = 0x842888;
inline constexpr u32 kCommonFirst = 0x687774, kCommonSecond = 0x687778;
inline constexpr u32 kEntryTable = 0x5C6A90, kEntryTableCount = 12;
inline constexpr u32 kCommonFirstAnimation = 0x330001, kCommonSecondAnimation = 0x330000;
// The race selection block.
inline constexpr u32 kSecondCar = 0x83DAE8, kRaceStage = 0x83DAE9, kSelectionA = 0x83DAEA, kLanSetting = 0x83DAEB,
                     kLanValue = 0x83DAEC, kLoaderStep = 0x83DAF0, kSelectionWord = 0x83DAF4,
                     kCourseSelection = 0x83DAF8, kMusicSelection = 0x83DB00, kMusicTrack = 0x83DB01,
                     kNextMode = 0x83DB04, kCarModel = 0x83DB08, kSelectionB = 0x83DB09;
// The race area's category file slot.
inline constexpr u32 kAreaSlot = 0x7D2D84;
inline constexpr u32 kSlotEmpty = 1;
inline constexpr u32 kLastStep = 12, kRaceMode = 32, kBankTiming = 8;

// Callees outside the set.
inline constexpr u32 kSelection = 0x49EED0, kSpritesClear = 0x428600, kSoundStop = 0x401030,
                     kAttractRelease = 0x45AF40, kCameraReset = 0x487240, kReleaseSprite = 0x4285A0,
                     kCreateSprite = 0x428320, kArcadeReset = 0x4B6F80, kSoundBoot = 0x424600,
                     kSoundUnload = 0x4276B0, kVoiceSet = 0x427DB0, kRequestBank = 0x42DEB0, kBanksLoaded = 0x42DF90,
                     kAnimationsLoaded = 0x4299A0, kCourseLoad = 0x44DA00, kRobotFiles = 0x488B80,
                     kMilesInit = 0x4EF280, kRequestMode = 0x43F8C0;
// Routines of the set (some not written yet: their calls leave the set).
inline constexpr u32 kRunningGate = 0x455940, kTextState = 0x42CA00, kLanGoOn = 0x45A310, kSlotBLoad = 0x496130,
                     kEntrySetup = 0x4B6F60;

// The entry countdown panel, right after the arcade flow block.
inline constexpr u32 kPanelFrame = 0x84288C, kPanelCounter = 0x842894, kCountdownSound = 0x842898,
                     kEntered = 0x8428A0, kCountdown = 0x8428B0, kPanelStage = 0x8428B4;
inline constexpr u32 kMarkerRows = 0x687E04;
inline constexpr u32 kPanelFrameAnimation = 0x2E0046, kCountdownAnimation = 0x2E0055, kDigits = 0x2E000D,
                     kEnteredMarker = 0x2E0047, kFreeMarker = 0x2E0048;
inline constexpr u32 kNoSound = 0xFFFFFFFF, kCountdownSoundNumber = 31, kCountdownHold = 10, kPositions = 4;
inline constexpr u32 kCreateRange = 0x428460, kEntryTime = 0x455AB0, kPositionsShown = 0x455C20,
                     kOccupied = 0x4B89E0, kSoundStart = 0x401000, kSceneDraw = 0x429530,
                     kCommonRelease = 0x4B7630;

// The scene loader.
inline constexpr u32 kFlowState = 0x842840, kProgress = 0x84282C, kTarget = 0x842870, kFlowSprite = 0x842864,
                     kReplay = 0x842880;
inline constexpr u32 kSteadyState = 22, kReplayTimer = 4690, kFadeMark = 120;
inline constexpr u32 kCourseField = 0x44C220, kSetModeTimer = 0x43F900, kModeTimer = 0x43F910,
                     kCountModeTimer = 0x43FA90, kPlayer = 0x47F110, kArmResource = 0x448AD0,
                     kResourcesLoaded = 0x448980, kResourceId = 0x46BBE0, kFrontendId = 0x488090,
                     kWorldId = 0x44DBB0, kLoaderRequest = 0x44FCC0, kCollisionReset = 0x43DB00,
                     kCollisionLane = 0x43DBA0, kEnvironmentReset = 0x44A080, kEnvironmentLanes = 0x44AA80,
                     kGeometryReset = 0x44C2E0, kGeometryLane = 0x44C310, kObjectsReset = 0x4F0380,
                     kObjectsReset2 = 0x4F0400, kObjectListReset = 0x4EF860, kObjectListReset2 = 0x4EF850,
                     kObjectsOpen = 0x4F10D0, kObjectsLane = 0x4F0430, kOwnerReady = 0x4F21B0,
                     kEventSetup = 0x440110, kRuntimeReady = 0x4518A0, kRoadTables = 0x46FC30,
                     kStartTimer = 0x49B2D0, kMotionGroup = 0x4F2020, kSpriteStatus = 0x428880,
                     kStartCamera = 0x4871A0, kMusicFade = 0x42E020, kEmpty = 0x49A650, kReplayQueueReset = 0x4AD190;
inline constexpr u32 kReplayCars = 0x4404E0, kOneCar = 0x4404B0, kPlaybackReset = 0x47F1E0,
                     kFlowResources = 0x499C00, kStartCountdown = 0x49B2B0, kChoiceInput = 0x4B6FA0;
inline constexpr u32 kSceneWorlds[4] = {0, 2, 6, 10};
inline constexpr u32 kSceneMotionGroups[9][2] = {{6, 0},  {4, 0},  {35, 1}, {36, 1}, {37, 1},
                                                 {38, 1}, {39, 1}, {34, 1}, {32, 0}};
inline constexpr u32 kSceneEventSlots[8][2] = {{359, 50}, {385, 13}, {390, 67}, {391, 20},
                                               {397, 27}, {387, 52}, {362, 56}, {363, 58}};

// State 18: the scene's resources and robot motion groups.
template <class S>
void scene_resources(Ctx<S>& k) {
    k.external(kArmResource, k.external(kResourceId, 0u), 8u);
    k.template call<kFlowResources>();
    k.external(kArmResource, 186u, 8u);
    k.external(kArmResource, 87u, 8u);
    k.external(kArmResource, k.external(kFrontendId, 0u), 8u);
    k.external(kArmResource, k.external(kFrontendId, 1u), 8u);
    k.external(kArmResource, 187u, 8u);
    for (const u32 w : kSceneWorlds) k.external(kArmResource, k.external(kWorldId, w), 9u);
    for (const auto& g : kSceneMotionGroups) k.external(kMotionGroup, g[0], g[1]);
}
}  // namespace scene

// 0x4B7730: the arcade flow's scene loading, one step of the flow state a
// frame, on through every step that need not wait: the course scene's
// lanes, the cars (a recorded race's replay cars or one car), the event
// slots and the start camera, then the steady body (the timers, then the
// choice input, which returns to the caller).
template <class S>
Tail F_4b7730(Ctx<S>& k) {
    using namespace scene;
    k.external(kSelection);
    u32 state = k.r32(kFlowState);
    const auto go = [&](u32 next) { k.w32(kFlowState, state = next); };
    if (state > 20) {
        k.external(kCountModeTimer);
        if (k.external(kModeTimer) == kFadeMark) k.external(kMusicFade, 0u, 0u, kFadeMark);
        if (static_cast<std::int16_t>(k.external(kStartTimer) & 0xFFFF) > 0) k.template call<kStartCountdown>(1u);
        return k.template jump<kChoiceInput>();
    }
    for (;;) {
        u32 r = 0;
        switch (state) {
            case 0:
                k.external(kLoaderRequest, 0u);
                k.external(kCollisionReset, 0u);
                go(18);
                break;
            case 18:
                scene_resources(k);
                go(19);
                break;
            case 19:
                if ((r = k.external(kResourcesLoaded)) == 0) return k.done(r);
                if ((r = k.external(kOwnerReady)) == 0) return k.done(r);
                go(1);
                break;
            case 1:
                if ((r = k.external(kCollisionLane, k.external(kCourseField, 0u), 0u)) != 0) return k.done(r);
                go(2);
                break;
            case 2:
                k.external(kCollisionReset, 1u);
                go(3);
                break;
            case 3:
                if ((r = k.external(kCollisionLane, k.external(kCourseField, 1u), 1u)) != 0) return k.done(r);
                go(4);
                break;
            case 4:
                k.external(kEnvironmentReset);
                go(5);
                break;
            case 5: {
                const u32 c = k.external(kCourseField, 7u);
                const u32 b = k.external(kCourseField, 6u);
                const u32 a = k.external(kCourseField, 5u);
                if ((r = k.external(kEnvironmentLanes, a, b, c)) != 0) return k.done(r);
                go(6);
                break;
            }
            case 6:
                k.external(kGeometryReset);
                go(7);
                break;
            case 7:
                if ((r = k.external(kGeometryLane, k.external(kCourseField, 4u), 0u)) != 0) return k.done(r);
                if ((r = k.external(kGeometryLane, k.external(kCourseField, 12u), 1u)) != 0) return k.done(r);
                go(8);
                break;
            case 8:
                k.external(kObjectsReset, 0u);
                k.external(kObjectsReset2, 0u);
                k.external(kRoadTables, 0u);
                k.external(kObjectListReset);
                k.external(kObjectListReset2);
                go(9);
                break;
            case 9:
                if ((r = k.external(kObjectsOpen, k.external(kCourseField, 8u), 0u)) != 0) return k.done(r);
                if ((r = k.external(kObjectsLane, k.external(kCourseField, 10u), 0u)) != 0) return k.done(r);
                go(10);
                break;
            case 10:
                k.external(kObjectsReset, 1u);
                k.external(kObjectsReset2, 1u);
                k.external(kRoadTables, 1u);
                go(11);
                break;
            case 11:
                if ((r = k.external(kObjectsOpen, k.external(kCourseField, 9u), 1u)) != 0) return k.done(r);
                if ((r = k.external(kObjectsLane, k.external(kCourseField, 11u), 1u)) != 0) return k.done(r);
                go(12);
                k.external(kLoaderRequest, 0u);
                go(14);
                break;
            case 12:
            case 13:
                go(14);
                break;
            case 14:
                k.external(kEmpty);
                go(15);
                break;
            case 15:
                if ((r = k.external(kPlayer)) != 0) return k.done(r);
                go(17);
                break;
            case 16:
                go(17);
                break;
            case 17:
                if (k.r32(kProgress) != k.r32(kTarget)) return k.done(k.r32(kTarget));
                if ((r = k.external(kSpriteStatus, k.r32(kFlowSprite))) != 3) return k.done(r);
                go(20);
                break;
            default: {  // 20
                const bool replay = k.r32(kReplay) != 0;
                if (replay) {
                    k.external(kReplayQueueReset);
                    k.template call<kPlaybackReset>(0u);
                    k.template call<kReplayCars>(0u);
                    k.external(kSetModeTimer, kReplayTimer);
                } else {
                    k.template call<kOneCar>(0u, 1u);
                }
                for (const auto& e : kSceneEventSlots) k.external(kEventSetup, e[0], e[1]);
                k.external(kRuntimeReady);
                k.external(kStartCamera, replay ? 16u : 15u);
                k.w32(kFlowState, kSteadyState);
                k.external(kCommonRelease);
                k.w32(k.entry_esp + 4, k.r32(kFlowSprite));
                return k.template jump<kReleaseSprite>();
            }
        }
    }
}

// 0x4B8840: opens the entry countdown panel (its frame and the countdown
// animation playing its frames 0 to 10), then releases the two common
// sprites through 0x4B7630, which returns to the caller.
template <class S>
Tail F_4b8840(Ctx<S>& k) {
    using namespace scene;
    k.w32(kPanelFrame, k.external(kCreateRange, kPanelFrameAnimation, 2u, 0u, 0u, 0u));
    const u32 countdown = k.external(kCreateRange, kCountdownAnimation, 3u, 1u, 0u, kCountdownHold);
    k.w32(kPanelStage, 0);
    for (u32 p = 0; p < kPositions; ++p) k.w32(kEntered + 4 * p, 0);
    k.w32(kPanelCounter, 0);
    k.w32(kCountdown, countdown);
    k.w32(kCountdownSound, kNoSound);
    return k.template jump<kCommonRelease>();
}

// 0x4B8A20: one frame of the panel. The countdown sound runs from the first
// frame until the time is 0; at frame 10 the countdown animation is held on
// its last frame, and from the next frame on the seconds and the position
// markers are drawn while the time is not negative. An entered position
// stays entered.
template <class S>
u32 F_4b8a20(Ctx<S>& k) {
    using namespace scene;
    const i32 t = static_cast<std::int16_t>(k.external(kEntryTime) & 0xFFFF);
    const i32 n = static_cast<i32>(k.external(kPositionsShown));
    const u32 occupied = k.external(kOccupied);
    for (u32 p = 0; p < kPositions; ++p)
        if ((occupied >> p & 1) != 0) k.w32(kEntered + 4 * p, 1);
    if (k.r32(kPanelCounter) == 0 && k.r32(kCountdownSound) == kNoSound) {
        k.w32(kCountdownSound, kCountdownSoundNumber);
        k.external(kSoundStart, 0u, kCountdownSoundNumber, 1u);
    }
    if (t == 0 && k.r32(kCountdownSound) != kNoSound) {
        k.w32(kCountdownSound, kNoSound);
        k.external(kSoundStop, 0u);
    }
    if (k.r32(kPanelStage) == 0) {
        if (k.r32(kPanelCounter) == kCountdownHold) {
            k.w32(kPanelStage, 1);
            k.external(kReleaseSprite, k.r32(kCountdown));
            k.w32(kCountdown, k.external(kCreateRange, kCountdownAnimation, 3u, 1u, kCountdownHold, kCountdownHold));
        }
    } else if (k.r32(kPanelStage) == 1 && t >= 0) {
        k.external(kSceneDraw, kDigits, 300.0f, 231.0f, 5u, static_cast<u32>(t / 600 % 10));
        k.external(kSceneDraw, kDigits, 345.0f, 231.0f, 5u, static_cast<u32>(t / 60 % 10));
        // n is the setting's count of positions; the rows hold four, and a
        // count above 4 reads on past its row as the game does.
        for (i32 p = 0; p < n; ++p) {
            const u32 up = static_cast<u32>(p);
            const float x = static_cast<float>(static_cast<i32>(k.r32(kMarkerRows + 16 * static_cast<u32>(n) + 4 * up)));
            if (k.r32(kEntered + 4 * up) != 0) {
                const u32 frame = static_cast<u32>(static_cast<i32>(k.r32(kPanelCounter)) % 60) + 60 * up;
                k.external(kSceneDraw, kEnteredMarker, x, 340.0f, 5u, frame);
            } else {
                k.external(kSceneDraw, kFreeMarker, x, 340.0f, 5u, up);
            }
        }
    }
    const u32 counter = k.r32(kPanelCounter) + 1;
    k.w32(kPanelCounter, counter);
    return counter;
}

// 0x4B88B0: closes the panel. The countdown animation's handle goes over the
// caller's argument word, and 0x4285A0 releases it from there and returns to
// the caller; the caller's word is lost.
template <class S>
Tail F_4b88b0(Ctx<S>& k) {
    using namespace scene;
    k.external(kReleaseSprite, k.r32(kPanelFrame));
    k.w32(k.entry_esp + 4, k.r32(kCountdown));
    return k.template jump<kReleaseSprite>();
}

// 0x4B6F60: the arcade flow's entry table, the image's twelve entries.
template <class S>
void F_4b6f60(Ctx<S>& k) {
    using namespace scene;
    k.w32(kEntries, kEntryTable);
    k.w32(kEntryCount, kEntryTableCount);
}

// 0x4B86B0: the arcade flow back at its start for another race; in the
// selection that steps through the entries (4) the chosen entry moves on by
// one, wrapping to 0 at the count and on the byte's overflow.
template <class S>
u32 F_4b86b0(Ctx<S>& k) {
    using namespace scene;
    k.template call<kRunningGate>(1u);
    const u32 selection = k.external(kSelection);
    if (selection == 4) {
        const u32 next = (k.r8(kChosen) + 1) & 0xFF;
        k.w8(kChosen, next);
        const i32 e = static_cast<std::int8_t>(next);
        if (e >= static_cast<i32>(k.r32(kEntryCount)) || e < 0) k.w8(kChosen, 0);
    }
    k.external(kSpritesClear);
    k.external(kSoundStop, 0u);
    k.external(kAttractRelease);
    k.external(kCameraReset);
    k.w32(kFlowWord2, 0);
    k.w32(kFlowWord, 0);
    k.w8(kChoice, 0);
    k.w8(kStage, 0);
    k.w8(kPage, 0);
    k.w8(kArmed, 0);
    k.w8(kPairIndex, 3);
    k.w32(kFadeColour, 0xFFFFFFFF);
    k.w32(kFadeFrames, 0);
    k.w32(kFade, 0);  // 0.0f
    k.w32(kFadeStep, 0);
    for (const u32 handle : {kCommonFirst, kCommonSecond}) {
        k.external(kReleaseSprite, k.r32(handle));
        k.w32(handle, 0xFFFFFFFF);
    }
    k.w32(kCommonFirst, k.external(kCreateSprite, kCommonFirstAnimation, 1u, 0u));
    const u32 second = k.external(kCreateSprite, kCommonSecondAnimation, 1u, 0u);
    k.w32(kCommonSecond, second);
    k.w32(kCommonKind, selection == 4 ? 2 : 1);
    return second;
}

// 0x49E4F0: the race selection block at its first values, the arcade entry
// table and the arcade result bytes set up, the race area's category slot
// emptied. The loader's step word goes back to 0, so a reset starts it afresh.
template <class S>
u32 F_49e4f0(Ctx<S>& k) {
    using namespace scene;
    k.w32(kSelectionWord, 1);
    for (const u32 a : {kCourseSelection, kSelectionA, kMusicSelection, kSelectionB, kLanSetting, kRaceStage, kCarModel})
        k.w8(a, 0);
    k.w8(kMusicTrack, 1);
    k.w8(kSecondCar, 1);
    k.w8(kLanValue, 0);
    k.w32(kLoaderStep, 0);
    k.w32(kNextMode, 2);
    k.template call<kEntrySetup>();
    const u32 eax = k.external(kArcadeReset);
    k.w32(kAreaSlot + 12, 0);
    k.w32(kAreaSlot, 0);
    k.w32(kAreaSlot + 4, 0);
    k.w32(kAreaSlot + 8, kSlotEmpty);
    return eax;
}

// 0x49E6A0: the staged loader. Each call runs from the step word on until a
// poll must wait (answering 0, the step word left where it waits); the last
// step requests the race's mode and stays the step, so a further call runs
// it again. A step word past the last is answered as it stands.
template <class S>
u32 F_49e6a0(Ctx<S>& k) {
    using namespace scene;
    const u32 step = k.r32(kLoaderStep);
    if (step > kLastStep) return step;
    switch (step) {
    case 0:
        k.external(kSoundBoot);
        k.external(kSoundUnload);
        k.external(kVoiceSet);
        [[fallthrough]];
    case 1:
        k.w32(kLoaderStep, 2);
        [[fallthrough]];
    case 2:
        for (const u32 bank : {0u, 3u, 23u}) k.external(kRequestBank, bank, kBankTiming);
        k.w32(kLoaderStep, 3);
        [[fallthrough]];
    case 3:
        if (k.external(kBanksLoaded) == 0) return 0;
        if (k.external(kAnimationsLoaded) == 0) return 0;
        [[fallthrough]];
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        k.w32(kLoaderStep, 9);
        [[fallthrough]];
    case 9:
        k.template call<kTextState>();
        [[fallthrough]];
    case 10:
        k.w32(kLoaderStep, 11);
        [[fallthrough]];
    case 11:
        if (k.template call<kLanGoOn>() == 0) return 0;
        k.w32(kLoaderStep, kLastStep);
        [[fallthrough]];
    default:
        k.external(kCourseLoad, 0u, 0u);
        k.external(kRobotFiles);
        k.template call<kSlotBLoad>();
        k.external(kMilesInit);
        return k.external(kRequestMode, kRaceMode);
    }
}

}  // namespace vlrx86::body
