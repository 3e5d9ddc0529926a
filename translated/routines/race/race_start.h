// The START sequence of game mode 13 (course, banks, the loading picture,
// the request manager's race data, vehicles and event slots, the start
// camera, the countdown), the routines beside it (the arcade resource
// requests and the two-choice prompt mode), and the race start's timers:
// the start timer's accessors, the network-race flag, the restart set-up
// and the continue mode.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Tail;

namespace start {
// Guest words.
inline constexpr u32 kState = 0x8367A8, kStartTimer = 0x8367BC, kStepCounter = 0x83DAD0, kArmedWord = 0x836CE4;
inline constexpr u32 kNetworkRace = 0x8369C0, kPlayMode = 0x780258, kRaceKind = 0x78024C;
inline constexpr u32 kManager = 0x7F9460, kNetworkSetting = 0x659930;
// The game image's index table of the state dispatch.
inline constexpr u32 kDispatch = 0x49E320;

// Callees outside the set.
inline constexpr u32 kRequestMode = 0x43F8C0, kModeState = 0x43F980, kCountModeTimer = 0x43FA90,
                     kEventSetup = 0x440110, kEventClose = 0x4401D0, kCourseLoad = 0x44DA00,
                     kArmResource = 0x448AD0, kResourceLoaded = 0x448960, kPlayModeTest = 0x4999A0,
                     kLoadingClose = 0x4999F0, kSpritesClear = 0x428600, kRuntimeReady = 0x4518A0,
                     kWorldReady = 0x4557F0, kLoaderIdle = 0x45A920, kDescriptor = 0x44C2D0, kSelector = 0x48B140,
                     kAreaLoader = 0x44FCE0, kNetworkSet = 0x4EDCE0, kVoiceSet = 0x427DB0, kControlFlag = 0x43F9C0,
                     kSceneStep = 0x49BA80, kMission4 = 0x4962A0, kMission6 = 0x4962D0, kFlagByte = 0x43F860,
                     kManagerReady = 0x55A930, kPlayers = 0x456D60, kSetupFlagA = 0x4957F0,
                     kSetupFlagB = 0x48B310, kSetupFlagC = 0x495490, kObjectsOpen = 0x4F0D10,
                     kObjectsLane = 0x4F03A0, kVehicles = 0x440380, kVersus = 0x4F53B0, kManagerReadyStep = 0x46C4D0,
                     kRequestBank = 0x42DEB0, kBindBank = 0x429920, kBanksLoaded = 0x42DF90, kBanksBound = 0x4299A0,
                     kReleaseBank = 0x42DFB0, kUnbindBank = 0x4299C0, kStartCamera = 0x4871A0,
                     kGhostEvents = 0x440880, kRecordedEvents = 0x440870, kLanArm = 0x4F5360, kLanStep = 0x4F53A0,
                     kLanWork = 0x4F5150;
// Routines of the set (or reached through it).
inline constexpr u32 kRequestStart = 0x46C2C0, kCourseData = 0x46C2F0, kRequestScript = 0x46C240,
                     kManagerWork = 0x46C380, kLanReset = 0x459210, kLoadingPicture = 0x499CC0;

// The event slots state 60 arms, with their routine descriptors, in order.
inline constexpr u32 kRaceSlots[9][2] = {{359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27},
                                         {388, 14}, {383, 23}, {387, 52}, {362, 55}};
// The start camera's kind by the frontend selector; the routine keeps it
// on its stack.
inline constexpr u32 kCameraKinds[30] = {11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11,
                                         11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11};
inline constexpr u32 kCameraBytes = 4 * 30;
// The courses state 0 loads by race kind.
inline constexpr u32 kCourses[4] = {0, 1, 5, 6};

template <class S>
bool manager_ready(Ctx<S>& k) {
    k.c.ecx = kManager;
    return k.external(kManagerReady) != 0;
}
template <class S>
void arm(Ctx<S>& k, u32 slot, u32 descriptor) {
    k.external(kEventSetup, slot, descriptor);
}
inline bool lan_play_mode(u32 p) { return p == 3 || p == 4; }

// State 0: the course by race kind for play modes 0 to 2; true when done.
template <class S>
bool course_load(Ctx<S>& k) {
    if (k.r32(kPlayMode) <= 2) {
        const u32 c = k.r32(kRaceKind);
        if (c <= 3 && (k.external(kCourseLoad, kCourses[c], 1u) & 0xFF) == 0) return false;
    }
    k.w32(kState, 1);
    return true;
}

// State 1: the loading bank, 73 in a LAN race, else 47 unless the flag byte
// is set.
template <class S>
void loading_banks(Ctx<S>& k) {
    const u32 f = k.external(kFlagByte) & 0xFF;
    const u32 bank = k.r32(kNetworkRace) != 0 ? 73 : f == 0 ? 47 : 0;
    if (bank != 0) {
        k.external(kRequestBank, bank, 2u);
        k.external(kBindBank, bank, 2u);
    }
    k.w32(kState, 2);
}

// State 2: once the banks are loaded and bound, the first slot and the
// loading picture.
template <class S>
void banks_ready(Ctx<S>& k) {
    if (k.external(kBanksLoaded) == 0) return;
    if (k.external(kBanksBound) == 0) return;
    k.w32(kArmedWord, 0);
    arm(k, 389, 15);
    k.template call<kLoadingPicture>();
    k.w16(kStepCounter, 0);
    k.w32(kState, 3);
}

// State 3: with two players or more (or in play mode 4) the frame whose
// counter was 120 does nothing more; then the race's resources.
template <class S>
void resources(Ctx<S>& k) {
    if ((k.external(kPlayers) & 0xFF) >= 2 || k.r32(kPlayMode) == 4) {
        const u32 before = k.r16(kStepCounter);
        k.w16(kStepCounter, before + 1);
        if (before == 120) return;
    }
    k.w32(kState, 4);
    if (manager_ready(k)) {
        k.template call_pops<kRequestStart>(0u);
        k.external(kArmResource, 494u, 7u);
    }
}

// State 5: the request manager's steps, the scene, the managers' work and
// the LAN records; each wait repeats the steps before it next frame.
template <class S>
void race_data(Ctx<S>& k, u32 local) {
    if (manager_ready(k) && k.external(kResourceLoaded, 494u) == 0) return;
    if (manager_ready(k) && k.template call<kCourseData>() == 0) return;
    if (manager_ready(k) && k.template call<kRequestScript>() == 0) return;
    if (manager_ready(k) && k.template call<kManagerReadyStep>() == 0) return;
    if (k.external(kSceneStep) == 0) return;
    k.external(kEventClose, 383u);
    if (k.r32(kPlayMode) == 5) {
        if (k.template call<kManagerWork>(local) != 0) return;
        k.external(kObjectsLane, local, 0u);
    }
    if (k.r32(kNetworkRace) != 0) {
        k.template call<kLanReset>();
        k.external(kLanArm);
    }
    k.w32(kState, 59);
}

// State 59: the LAN handshake and the world; true when done.
template <class S>
bool handshake(Ctx<S>& k) {
    if (k.r32(kNetworkRace) != 0 && (k.external(kVersus) & 0xFF) == 0 && (k.external(kLanStep) & 0xFF) == 0)
        return false;
    if (k.external(kWorldReady) == 0) return false;
    if (k.r32(kNetworkRace) != 0) k.external(kLanWork);
    k.w32(kState, 60);
    return true;
}

// State 60: vehicles, ghost or recorded-car events, race objects, the
// race's event slots and the start camera, all in one call.
template <class S>
void vehicles_and_events(Ctx<S>& k, u32 table) {
    k.external(kVehicles);
    const u32 p = k.r32(kPlayMode);
    if (p == 7)
        k.external(kGhostEvents);
    else if (p == 0)
        k.external(kRecordedEvents);
    else if ((k.external(kMission4) & 0xFF) != 0)
        k.external(kGhostEvents);
    k.external(kObjectsOpen, 0u);
    k.external(kObjectsOpen, 1u);
    for (const auto& s : kRaceSlots) arm(k, s[0], s[1]);
    // Slot 363: for a type-6 mission, else only when none of the four
    // set-up tests holds (the first that holds ends the tests).
    const bool arm_363 = (k.external(kMission6) & 0xFF) != 0 ||
                         ((k.external(kPlayModeTest, k.r32(kPlayMode)) & 0xFF) == 0 &&
                          (k.external(kSetupFlagA) & 0xFF) == 0 && (k.external(kSetupFlagB) & 0xFF) == 0 &&
                          (k.external(kSetupFlagC) & 0xFF) == 0);
    if (arm_363) arm(k, 363, 57);
    if (lan_play_mode(k.r32(kPlayMode))) arm(k, 394, 60);
    arm(k, 364, 59);
    if (manager_ready(k)) arm(k, 400, 31);
    k.external(kRuntimeReady);
    u32 kind = 10;
    if ((k.external(kPlayers) & 0xFF) < 2) {
        for (u32 i = 0; i < 30; ++i) k.w32(table + 4 * i, kCameraKinds[i]);
        const u32 i = k.external(kSelector) & 0xFF;
        // A selector beyond the table's 30 entries reads nothing past it.
        kind = i < 30 ? k.r32(table + 4 * i) : 11;
        if (kind == 12 || kind == 13) {
            const u32 d = k.external(kDescriptor);
            if (d != 0 && d != 15) kind = 11;
        }
    }
    k.external(kStartCamera, kind);
    k.w32(kState, 64);
}

// State 64: once the loader is idle, the loading resources released; true
// when done.
template <class S>
bool release(Ctx<S>& k) {
    if (k.external(kLoaderIdle) == 0) return false;
    k.w32(kState, 65);
    k.external(kLoadingClose);
    k.external(kSpritesClear);
    k.external(kReleaseBank, 21u);
    k.external(kReleaseBank, 47u);
    k.external(kUnbindBank, 47u);
    k.external(kReleaseBank, 73u);
    k.external(kUnbindBank, 73u);
    return true;
}

// State 65: the race mode once the mode timer has run out, and the start
// timer's frame.
template <class S>
void countdown(Ctx<S>& k) {
    if (k.external(kCountModeTimer) != 0) {
        k.external(kRequestMode, 16u);
        if (lan_play_mode(k.r32(kPlayMode))) {
            k.c.ecx = kNetworkSetting;
            k.external_pops(kNetworkSet, 1u);
        }
        k.w16(kStartTimer, 180);
    }
    if ((k.external(kControlFlag) & 0xFF) == 0) k.w16(kStartTimer, k.r16(kStartTimer) - 1);
}
}  // namespace start

// 0x49E370: one frame of START: the body the state's index byte names, the
// states that hand over within the frame run on, then the end steps.
template <class S>
void F_49e370(Ctx<S>& k) {
    using namespace start;
    // The frame's locals: the request manager's word, then the camera table.
    kit::Locals frame(k.c, 4 + kCameraBytes);
    const u32 s = k.r32(kState);
    u32 body = 9;
    if (s <= 64) {
        body = k.r8(kDispatch + s);
        if (body > 9) k.jump_table_fault();
    }
    switch (body) {
        case 0:
            if (!course_load(k)) break;
            [[fallthrough]];
        case 1:
            loading_banks(k);
            [[fallthrough]];
        case 2:
            banks_ready(k);
            break;
        case 3:
            resources(k);
            break;
        case 4:
            k.external(kVoiceSet);
            k.w32(kState, 5);
            [[fallthrough]];
        case 5:
            race_data(k, frame.at(0));
            break;
        case 6:
            if (!handshake(k)) break;
            [[fallthrough]];
        case 7:
            vehicles_and_events(k, frame.at(4));
            break;
        case 8:
            if (!release(k)) break;
            [[fallthrough]];
        default:
            countdown(k);
            break;
    }
    if (k.r32(kState) == 65) k.external(kAreaLoader, 0u);
    if (k.external(kModeState) != 0) k.external(kRequestMode, 29u);
}

namespace prompt {
inline constexpr u32 kFlags = 0x8367C0, kPlayMode = 0x780258, kRaceKind = 0x78024C, kPictures = 0x499D74;
inline constexpr u32 kState = 0x8369A8, kCounter = 0x836918, kChoice = 0x8367EC;
inline constexpr u32 kArmResource = 0x448AD0, kFlagByte = 0x43F860, kSelector = 0x48B140, kSpriteRange = 0x428460,
                     kSetModeTimer = 0x43F900, kReduceModeTimer = 0x43F920, kCountModeTimer = 0x43FA90,
                     kSound = 0x424940, kAnalog = 0x453720, kButtons = 0x4536C0, kConfirm = 0x4BFB20,
                     kGameTime = 0x44FE30, kRequestMode = 0x43F8C0, kModeState = 0x43F980,
                     kRequestModeClear = 0x43F990, kPauseClear = 0x4409C0;
inline constexpr u32 kResources[10] = {135, 131, 136, 133, 130, 132, 137, 129, 134, 128};
inline constexpr u32 kPictureScenes[4] = {0x2F0002, 0x2F0003, 0x2F0000, 0x2F0001};
inline constexpr u32 kTimeout = 480;

inline std::int8_t as_i8(u32 v) { return static_cast<std::int8_t>(v & 0xFF); }

// Adds 1 to the frame counter; the new count as a signed byte.
template <class S>
std::int8_t tick(Ctx<S>& k) {
    const u32 v = (k.r8(kCounter) + 1) & 0xFF;
    k.w8(kCounter, v);
    return as_i8(v);
}
template <class S>
void enter_state(Ctx<S>& k, u32 state) {
    k.w8(kState, state);
    k.w8(kCounter, 0);
}
// Confirm takes the whole timer away; true when the timer has run out.
template <class S>
bool confirm_or_timeout(Ctx<S>& k) {
    if (k.external(kConfirm) != 0) k.external(kReduceModeTimer, kTimeout);
    return k.external(kCountModeTimer) != 0;
}
template <class S>
void take_choice(Ctx<S>& k) {
    k.external(kSetModeTimer, 0u);
    k.external(kSound, 64u);
    enter_state(k, 2);
}
}  // namespace prompt

// 0x499C00: the arcade result sequence's ten resource requests, each marked.
template <class S>
void F_499c00(Ctx<S>& k) {
    using namespace prompt;
    for (u32 i = 0; i < 10; ++i) {
        k.external(kArmResource, kResources[i], 8u);
        k.w8(kFlags + i, 1);
    }
}

// 0x499CC0: the START loading picture of the race kind, for the play modes
// the image's table gives one.
template <class S>
void F_499cc0(Ctx<S>& k) {
    using namespace prompt;
    const u32 ecx = k.c.ecx;
    if ((k.external(kFlagByte) & 0xFF) == 0) {
        k.external(kSelector);
        const u32 p = k.r32(kPlayMode);
        const u32 c = k.r32(kRaceKind);
        if (p < 10) {
            const u32 index = k.r8(kPictures + p);
            if (index > 1) k.jump_table_fault();
            // A race kind beyond the four pictures shows none.
            if (index == 0 && c <= 3) k.external(kSpriteRange, kPictureScenes[c], 2u, 0u, 0u, 119u);
        }
    }
    k.c.ecx = ecx;
}

// 0x499E80: the prompt mode's enter: first choice, intro state, the timer.
template <class S>
void F_499e80(Ctx<S>& k) {
    using namespace prompt;
    k.w32(kChoice, 0);
    k.w8(kState, 0);
    k.w8(kCounter, 0);
    k.external(kSetModeTimer, kTimeout);
    k.external(kSound, 0u);
}

// 0x499EB0: one frame of the prompt: intro, choosing, a moved choice, then
// the hand-back to the race mode.
template <class S>
void F_499eb0(Ctx<S>& k) {
    using namespace prompt;
    switch (k.r8(kState)) {
        case 0:
            if (tick(k) < 29) break;
            enter_state(k, 1);
            [[fallthrough]];
        case 1: {
            const i32 x = static_cast<i32>(k.external(kAnalog, 0u));
            const u32 before = k.r32(kChoice);
            if (x < -64 || k.external(kButtons, 64u) != 0)
                k.w32(kChoice, 1);
            else if (x > 64 || k.external(kButtons, 128u) != 0)
                k.w32(kChoice, 0);
            if (k.r32(kChoice) != before) {
                enter_state(k, 3);
                break;
            }
            if (tick(k) >= 59) k.w8(kCounter, 0);
            if (confirm_or_timeout(k)) take_choice(k);
            break;
        }
        case 3:
            tick(k);
            if (confirm_or_timeout(k)) {
                take_choice(k);
                break;
            }
            if (as_i8(k.r8(kCounter)) <= 14) break;
            k.external(kSound, 356u);
            k.w8(kState, 1);
            break;
        case 2:
            if (tick(k) < 29) break;
            if (k.r32(kChoice) != 0) k.external(kGameTime, static_cast<u32>(-100));
            k.external(kRequestMode, 16u);
            k.external(kPauseClear);
            break;
        default:
            break;
    }
    if (k.external(kModeState) != 0) k.external(kRequestModeClear, 29u);
}

namespace restart {
inline constexpr u32 kStartTimer = 0x8367BC, kNetworkRace = 0x8369C0, kStartState = 0x8367A8, kPlayMode = 0x780258;
inline constexpr u32 kArcadeWords = 0x8367C0, kRestartWord = 0x836718, kContinues = 0x8367B0;
inline constexpr u32 kCleared[4] = {0x83679C, 0x8369AC, 0x8369B0, 0x836798};
inline constexpr u32 kPlayerCar = 0x799D18, kTimeWord = 0x7C24C0, kOne = 0x62806C, kManager = 0x7F9460;
inline constexpr u32 kCarFlag = 0x5C, kCarDistance = 0x64, kCarCourse = 0x68;
inline constexpr u32 kControlFlag = 0x43F9C0, kManagerReady = 0x55A930, kCourseMode = 0x44C090,
                     kVehicleReset = 0x49FA60, kEmpty = 0x49A650, kCourseMatrix = 0x44C0D0, kCourseTable = 0x4EFB50,
                     kSetModeTimer = 0x43F900, kCountModeTimer = 0x43FA90, kMusicStop = 0x401050,
                     kSoundStop = 0x401030, kMusicFade = 0x42E020, kEventSetup = 0x440110, kRequestMode = 0x43F8C0,
                     kModeState = 0x43F980, kRequestModeClear = 0x43F990, kScore = 0x4B99D0, kAddScore = 0x4B9770,
                     kSideLength = 0x44DD60, kExtendedTime = 0x44DC70, kStageLevel = 0x44C940,
                     kTimeAdjust = 0x450600, kGameTime = 0x44FE30, kRaceFlag0 = 0x44FE50, kRaceFlag1 = 0x450110,
                     kRaceFlag3 = 0x450140, kRaceFlag2 = 0x44FEF0, kRaceOver = 0x450230, kStartCamera = 0x4871A0;
inline constexpr u32 kReleaseEvents = 0x46C2D0, kOneConstant = 0x401070, kRaceClose = 0x49A4F0;
}  // namespace restart

// 0x49B2A0: sets the start timer; AX = the frames.
template <class S>
u32 F_49b2a0(Ctx<S>& k, u32 frames) {
    k.w16(restart::kStartTimer, frames);
    return (k.c.eax & 0xFFFF0000u) | (frames & 0xFFFF);
}

// 0x49B2B0: counts the start timer down by the frames (16 bits, wrapping)
// unless the game-control flag is set.
template <class S>
u32 F_49b2b0(Ctx<S>& k, u32 frames) {
    const u32 flag = k.external(restart::kControlFlag);
    if ((flag & 0xFF) != 0) return flag;
    k.w16(restart::kStartTimer, k.r16(restart::kStartTimer) - frames);
    return (flag & 0xFFFF0000u) | (frames & 0xFFFF);
}

// 0x49B450: the network-race flag.
template <class S>
u32 F_49b450(Ctx<S>& k, u32 value) {
    k.w32(restart::kNetworkRace, value);
    return value;
}

// 0x49C780: the restart set-up: the race event objects released, the race
// reset, and START left at its race data (state 5).
template <class S>
void F_49c780(Ctx<S>& k) {
    using namespace restart;
    k.c.ecx = kManager;
    if (k.external(kManagerReady) != 0) {
        const u32 mode = k.external(kCourseMode) & 0xFF;
        k.template call<kReleaseEvents>(mode);
    }
    k.external(kVehicleReset);
    k.external(kEmpty);
    k.external(kCourseMatrix);
    k.external(kEmpty);
    k.external(kCourseTable, 0u);
    const u32 p = k.r32(kPlayMode);
    const bool lan = p == 3 || p == 4;
    k.external(kSetModeTimer, lan ? 180u : 120u);
    k.w16(kStartTimer, lan ? 360 : 300);
    k.external(kMusicStop);
    for (u32 i = 0; i < 11; ++i) k.w32(kArcadeWords + 4 * i, 0);
    k.w32(kRestartWord, 5);
    for (const u32 a : kCleared) k.w32(a, 0);
    k.w32(kStartState, 5);
    k.external(kEventSetup, 1u, 28u);
}

// 0x49D2E0: continues into the race close with the caller's stack.
template <class S>
Tail F_49d2e0(Ctx<S>& k) {
    return k.template jump<restart::kRaceClose>();
}

// 0x49D2F0: the continue mode's enter: the score cleared, a remaining time
// from the part of the stage still ahead, the race flags cleared, the music
// back and the start camera.
template <class S>
void F_49d2f0(Ctx<S>& k) {
    using namespace restart;
    using X87 = velora::driving::X87;
    const u32 ecx = k.c.ecx;
    const u32 car = k.r32(kPlayerCar);
    const u32 mode = k.r32(kPlayMode);
    const u32 score = k.external(kScore, car);
    k.external(kAddScore, car, 0u, 0u - score, 0xFFFFFFFFu);
    const u32 course = k.r32(car + kCarCourse);
    const u32 r1 = k.external(kSideLength, course, 1u);
    const u32 r2 = k.external(kSideLength, course, 0u);
    const auto length = static_cast<std::int16_t>(r1 + r2);
    auto ahead = static_cast<std::int16_t>(k.r16(car + kCarDistance));
    if (k.r32(car + kCarFlag) != 0) ahead = static_cast<std::int16_t>(ahead + k.external(kSideLength, course, 0u));
    // q = 1 - a / L in single precision; a whole stage behind gives 0.
    float q = (X87(k.rf(kOne)) - X87(ahead) / X87(length)).stored();
    if (q < 0.0f) q = 0.0f;
    const u32 extended = k.external(kExtendedTime, mode, course, k.r32(kTimeWord));
    const X87 product = X87(q) * X87(static_cast<i32>(extended));
    u32 t0 = static_cast<u32>(velora::driving::truncate_or(product.value)) + 60;
    if (k.external(kStageLevel, course) == 4) t0 += 600;
    u32 t;
    if (static_cast<i32>(t0) < 1200) {
        k.external(kTimeAdjust, 1200 - t0);
        t = 1800;
    } else {
        k.external(kTimeAdjust, 0u);
        t = t0 + 600;
    }
    k.external(kGameTime, t);
    for (const u32 flag : {kRaceFlag0, kRaceFlag1, kRaceFlag3, kRaceFlag2, kRaceOver}) k.external(flag, 0u);
    k.external(kSetModeTimer, 240u);
    k.w16(kContinues, k.r16(kContinues) + 1);
    k.w16(kStartTimer, 300);
    const auto volume = static_cast<float>(k.template call_st0<kOneConstant>());
    k.external(kMusicFade, 0u, volume, 60u);
    k.external(kSoundStop, 1u);
    k.external(kEmpty);
    k.external(kStartCamera, 7u);
    k.c.ecx = ecx;
}

// 0x49D460: one frame of the continue mode.
template <class S>
void F_49d460(Ctx<S>& k) {
    using namespace restart;
    if (k.external(kCountModeTimer) != 0) k.external(kRequestMode, 16u);
    if (k.external(kModeState) != 0) k.external(kRequestModeClear, 29u);
    if ((k.external(kControlFlag) & 0xFF) == 0) k.w16(kStartTimer, k.r16(kStartTimer) - 1);
}

}  // namespace vlrx86::body
