// The arcade flow's per-frame routine: an entry step that keeps the flow
// sprite and its progress count, then one step of the flow state machine
// (music, resources, the course scene's lanes, the race's cars and event
// slots, the start camera) or, once the race runs, its steady body (record
// board and its buttons, the four-car HUD, the fade, the mode timer). Also
// the second music gate, which this system never closes (the first is the
// statistics word the LAN group records keep).
#pragma once

#include <cmath>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace flow {
// The arcade flow block.
inline constexpr u32 kState = 0x842840, kSprite = 0x842864, kProgress = 0x84282C, kTarget = 0x842870;
// kEntries holds the address of the entry table, not the table itself, and kChosen is a single
// byte that indexes it.
inline constexpr u32 kEntries = 0x842824, kChosen = 0x842884, kSubTable = 0x842878, kFirstRank = 0x84287C;
inline constexpr u32 kOrderFrames = 0x842834, kFade = 0x842838, kFadeStep = 0x842848, kFadeFrames = 0x842858;
inline constexpr u32 kChoice = 0x842850, kChoicePage = 0x84286C, kNotice = 0x842854, kTimerWord = 0x84285C;
// Other guest words and image tables.
inline constexpr u32 kRaceKind = 0x78024C, kPlayerCar = 0x799D18, kCarStates = 0x79FB50;
inline constexpr u32 kCameraKinds = 0x5C6B58, kNoticeScenes = 0x5C6B68, kFadeMaximum = 0x5B43B8;
// Offsets inside a car record. kPlayerCar is a guest word holding the record's address, so it must
// be read before either offset is added.
inline constexpr u32 kCourseType = 0x5C, kCoursePosition = 0x64;
// kSteady is the first value past the switch's last state, 21, so F_4b7d20 sends it to steady.
// kBoardMark is compared with the mode timer.
inline constexpr u32 kSteady = 22, kBoardMark = 2400;

// Callees outside the set.
inline constexpr u32 kSettingQuery = 0x455C20, kCourseField = 0x44C220, kSetModeTimer = 0x43F900, kModeTimer = 0x43F910,
                     kCountModeTimer = 0x43FA90, kPressed = 0x4536F0, kArmResource = 0x448AD0,
                     kResourcesLoaded = 0x448980, kResourceId = 0x46BBE0, kFrontendId = 0x488090, kWorldId = 0x44DBB0,
                     kLoaderRequest = 0x44FCC0, kCollisionReset = 0x43DB00, kCollisionLane = 0x43DBA0,
                     kEnvironmentLanes = 0x44AA80, kGeometryLane = 0x44C310, kObjectsOpen = 0x4F10D0,
                     kObjectsLane = 0x4F0430, kEnvironmentReset = 0x44A080, kGeometryReset = 0x44C2E0,
                     kObjectsReset = 0x4F0380, kObjectsReset2 = 0x4F0400, kOwnerReady = 0x4F21B0,
                     kRequestBank = 0x42DEB0, kBanksLoaded = 0x42DF90, kEventSetup = 0x440110, kRuntimeReady = 0x4518A0,
                     kGameWord = 0x4872E0, kWordR = 0x44C2C0, kStartTimer = 0x49B2D0, kCourseEnd = 0x43D470,
                     kArmObjects = 0x4F0D10, kMotionGroup = 0x4F2020, kLocalPlayer = 0x455C10, kCreateSprite = 0x428320,
                     kReleaseSprite = 0x4285A0, kSpriteStatus = 0x428880, kStartCamera = 0x4871A0,
                     kCommonAnimation = 0x4B72F0, kReleaseCommon = 0x4B7630, kMusicStart = 0x401000,
                     kMusicVolume = 0x427AA0, kMusicFade = 0x42E020, kBindBank = 0x429920, kSelection = 0x49EED0,
                     kBoardSlide = 0x4B0970;
// Routines of the set (some not written yet: their calls leave the set).
inline constexpr u32 kMusicGate = 0x453300, kMusicBlock = 0x455B20, kFlowResources = 0x499C00,
                     kStartCountdown = 0x49B2B0, kMusicTrack = 0x49EEF0, kCarModel = 0x49EF00,
                     kSecondCarByte = 0x49EF10, kSetCarModel = 0x49EF20, kSetSecondByte = 0x49EF30,
                     kDefaultCar = 0x49F510, kSelectSlot = 0x49F800, kSlotRecord = 0x49F830, kBoard = 0x4B1880,
                     kBoardFlag = 0x4B1DC0, kBoardSetup = 0x4B3E30, kFadeStepCall = 0x4B7140, kFourCarOrder = 0x4B7200,
                     kReleaseSecond = 0x4B7360, kHudStart = 0x4BC9C0, kHudFrame = 0x4BEAD0, kPlayerCars = 0x440480,
                     kFourCars = 0x440590, kRunningGate = 0x455940, kTrafficTest = 0x4FA890;

inline constexpr u32 kKind8[5] = {186, 87, 0, 1, 187};  // the middle two through 0x488090
inline constexpr u32 kWorldKinds[7] = {0, 2, 6, 10, 1, 3, 7};
inline constexpr u32 kMotionGroups[9][2] = {{6, 0},  {4, 0},  {35, 1}, {36, 1}, {37, 1},
                                            {38, 1}, {39, 1}, {34, 1}, {32, 0}};
// The ninth pair must stay last: cars_and_events sets up nine slots when r is 0 and the first
// eight otherwise.
inline constexpr u32 kEventSlots[9][2] = {{359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27},
                                          {387, 52}, {362, 56}, {363, 58}, {364, 59}};

// Just the low two bits count: 2, 6 and 10 pass, while 3 fails although it has bit 1 set.
inline bool running(u32 state) { return (state & 3) == 2; }

// The chosen entry of the entry table: four words of the record board.
struct Entry {
    u32 w[4];
};
// The index is a signed byte and a record takes 16 bytes, so index 2 reads from the table address
// plus 32. There is no range check here; F_4b7450 resets an index that is negative or not below
// the entry count to 0.
template <class S>
Entry chosen(Ctx<S>& k) {
    const u32 e = k.r32(kEntries) + 16 * static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(kChosen))));
    return {{k.r32(e), k.r32(e + 4), k.r32(e + 8), k.r32(e + 12)}};
}
// The sub-table is an argument, so a caller can show one without storing it in kSubTable. The
// first rank is read from its guest word at the call, so a caller that wants it reset must write
// it beforehand.
template <class S>
void board(Ctx<S>& k, const Entry& e, u32 sub_table, u32 page) {
    k.template call<kBoard>(e.w[0], e.w[1], e.w[2], e.w[3], sub_table, k.r32(kFirstRank), page);
}

// The entry step: true when the call ends there (the four-car hold).
template <class S>
bool entry_step(Ctx<S>& k, u32 v) {
    if (v != 3 && v != 4) return false;
    bool next_sprite = false;
    if (k.external(kSpriteStatus, k.r32(kSprite)) == 3) {
        // The comparisons are signed, so the released mark 0xFFFFFFFF counts as no sprite. The
        // progress count limits the replacements: with target 1 and progress 0 one new sprite is
        // made, progress becomes 1 and the test fails from then on.
        next_sprite = static_cast<i32>(k.r32(kSprite)) >= 0 &&
                      static_cast<i32>(k.r32(kProgress)) < static_cast<i32>(k.r32(kTarget));
    } else if (v != 4) {
        return false;
    }
    if (next_sprite) {
        k.w32(kProgress, k.r32(kProgress) + 1);
        k.external(kReleaseSprite, k.r32(kSprite));
        if (v == 3) {
            k.w32(kSprite, k.external(kCreateSprite, 0x320000u, 4u, 1u));
            k.external(kCommonAnimation, 2u);
            return false;
        }
        // For selection 4, F_4b7450 sets the target to 0 when this setting is 1, so a replacement
        // normally happens with other settings. Only from 2 on is the second common sprite
        // released as well.
        if (k.external(kSettingQuery) >= 2) {
            k.w32(kSprite, k.external(kCreateSprite, 0x320007u, 4u, 1u));
            k.template call<kReleaseSecond>();
        } else {
            k.w32(kSprite, k.external(kCreateSprite, 0x320002u, 4u, 1u));
        }
    } else if (v != 4) {
        return false;
    }
    // The four-car hold.
    if (k.external(kSettingQuery) != 1) return false;
    // With this setting both outcomes return true, so the state machine does not run in this
    // frame. The mode timer is set to 0 just when progress has met the target and the current
    // sprite reports status 3.
    if (k.r32(kProgress) != k.r32(kTarget)) return true;
    if (k.external(kSpriteStatus, k.r32(kSprite)) != 3) return true;
    k.external(kSetModeTimer, 0u);
    return true;
}

// State 0: the race's music when the gates allow it, then the default
// recorded car.
template <class S>
void music_and_car(Ctx<S>& k, u32 v) {
    // The tests short-circuit in this order: the block is asked only when the gate is open, and
    // the setting only for selection 4.
    const bool silent = k.template call<kMusicGate>() == 0 || k.template call<kMusicBlock>() != 0 ||
                        (v == 4 && k.external(kSettingQuery) == 1);
    if (!silent) {
        k.external(kMusicStart, 0u, k.template call<kMusicTrack>() & 0xFF, 0u);
        // The callee returns the volume on the floating-point stack, so it is fetched as a double
        // and narrowed to a float for the next call.
        const double volume = k.external_st0(kMusicVolume, k.template call<kMusicTrack>() & 0xFF);
        k.external(kMusicFade, 0u, static_cast<float>(volume), 0u);
    }
    k.external(kLoaderRequest, 0u);
    k.external(kCollisionReset, 0u);
    // kDefaultCar gets the addresses of the two words; their contents are read back afterwards and
    // handed to the two setters.
    kit::Locals words(k.c, 8);
    k.template call<kDefaultCar>(8u, words.at(0), words.at(4));
    k.template call<kSetCarModel>(k.r32(words.at(0)));
    k.template call<kSetSecondByte>(k.r32(words.at(4)));
}

// State 18: the race's resources, banks and robot motion groups.
template <class S>
void resources(Ctx<S>& k, u32 v, u32 r) {
    if (v == 4) {
        const u32 p = k.external(kLocalPlayer);
        // Player numbers count from 1 and slots from 0, so player 1 uses slot 0. The slot is
        // selected before its record is looked up, and the model byte in it is sign-extended.
        k.template call<kSelectSlot>(p - 1);
        const u32 slot = k.template call<kSlotRecord>(p - 1);
        const auto model = static_cast<std::int8_t>(k.r8(slot + 0x28));
        k.external(kArmResource, k.external(kResourceId, static_cast<u32>(static_cast<i32>(model))), 8u);
        k.template call<kFlowResources>();
    } else {
        k.external(kArmResource, k.external(kResourceId, k.template call<kCarModel>() & 0xFF), 0u);
    }
    for (u32 i = 0; i < 5; ++i) {
        const u32 id = i == 2 || i == 3 ? k.external(kFrontendId, kKind8[i]) : kKind8[i];
        k.external(kArmResource, id, 8u);
    }
    for (const u32 kind : kWorldKinds) k.external(kArmResource, k.external(kWorldId, kind), 9u);
    // These banks are the reason state 19 also asks kBanksLoaded for selection 4. Each bank is
    // requested before it is bound.
    if (v == 4) {
        k.external(kArmResource, 188u, 8u);
        for (const u32 bank : {45u, 43u}) {
            k.external(kRequestBank, bank, 8u);
            k.external(kBindBank, bank, 8u);
        }
    }
    for (const auto& g : kMotionGroups) k.external(kMotionGroup, g[0], g[1]);
    if (r == 0) {
        const u32 kind = k.r32(kRaceKind);
        k.external(kArmResource, kind == 1 || kind == 3 ? 195u : 299u, 9u);
        k.external(kMotionGroup, 23u, 1u);
        k.external(kMotionGroup, 33u, 1u);
    }
}

// State 20: the cars, the race's event slots and the start camera; the
// flow sprite and the common sprites released.
template <class S>
void cars_and_events(Ctx<S>& k, u32 v, u32 r) {
    if (v == 4) {
        const u32 p = k.external(kLocalPlayer);
        // Only the low byte is decremented, with no borrow from the upper bits: 0x100 becomes
        // 0x1FF, where a plain subtraction would give 0xFF.
        k.template call<kFourCars>((p & 0xFFFFFF00u) | ((p - 1) & 0xFF));
    } else {
        const u32 second = k.template call<kSecondCarByte>();
        const u32 model = k.template call<kCarModel>() & 0xFF;
        k.template call<kPlayerCars>(model, second);
    }
    k.external(kArmObjects, 0u);
    k.external(kArmObjects, 1u);
    for (u32 i = 0; i < (r == 0 ? 9u : 8u); ++i) k.external(kEventSetup, kEventSlots[i][0], kEventSlots[i][1]);
    k.external(kRuntimeReady);
    // Selection 4 goes through state 21, which waits for all four cars to run; the others enter
    // the steady state directly.
    u32 next = 21;
    if (v != 4) {
        next = kSteady;
        // The start camera is skipped when a choice was made and its page is nonzero. Otherwise
        // the table byte for r is read as signed, so 0 and 0xFF (-1) start none.
        if (k.r8(kChoice) == 0 || k.r8(kChoicePage) == 0) {
            const auto kind = static_cast<std::int8_t>(k.r8(kCameraKinds + r));
            if (kind >= 1) k.external(kStartCamera, static_cast<u32>(static_cast<u8>(kind)));
        }
    }
    k.w32(kState, next);
    k.external(kReleaseSprite, k.r32(kSprite));
    k.external(kReleaseCommon);
}

// The steady body of a running race.
template <class S>
void steady(Ctx<S>& k) {
    // This value serves the board tests below; later tests ask for the timer again. The timer is
    // advanced at the end of the routine, so the equality tests see the value from before this
    // frame's step.
    const i32 t = static_cast<i32>(k.external(kModeTimer));
    if (t == static_cast<i32>(kBoardMark)) {
        const Entry e = chosen(k);
        // Cleared before board runs, because board reads this word for its rank argument.
        k.w32(kFirstRank, 0);
        const u32 q = k.external(kSettingQuery);
        const u32 v = k.external(kSelection);
        if (v == 3) {
            k.template call<kBoardSetup>(0u);
            board(k, e, k.r32(kSubTable), 0);
        } else if (v == 4 && q >= 2) {
            k.w32(kNotice, k.external(kCreateSprite, k.r32(kNoticeScenes + 4 * q), 9u, 2u));
        }
        k.w32(kTimerWord, kBoardMark);
    }
    if (k.external(kSelection) == 4) {
        k.template call<kFourCarOrder>();
        k.template call<kHudFrame>();
        k.template call<kTrafficTest>();
    } else if (t < static_cast<i32>(kBoardMark)) {
        const u32 down = k.external(kPressed, 0x40u), up = k.external(kPressed, 0x80u);
        // At 900 sub-table 5 is shown, outside the 0 to 4 cycle of the buttons, and kSubTable is
        // left alone. This branch wins over a press in the same frame.
        if (k.template call<kBoardFlag>() != 0 && k.external(kModeTimer) == 900) {
            const Entry e = chosen(k);
            // Clearing bit 0 maps both 2 and 3 to 2, so entries whose second word is either value
            // are not shown here.
            if ((e.w[1] & ~1u) != 2) board(k, e, 5, 1);
        } else if (down != 0 || up != 0) {
            // Up is applied before down, each with its own wrap. From 4, up gives 5 and wraps to
            // 0; from 0, down gives -1 and wraps to 4. Both together therefore restore the old
            // sub-table, and the board is still drawn again.
            if (up != 0) {
                k.w32(kSubTable, k.r32(kSubTable) + 1);
                if (static_cast<i32>(k.r32(kSubTable)) > 4) k.w32(kSubTable, 0);
            }
            if (down != 0) {
                k.w32(kSubTable, k.r32(kSubTable) - 1);
                if (static_cast<i32>(k.r32(kSubTable)) < 0) k.w32(kSubTable, 4);
            }
            board(k, chosen(k), k.r32(kSubTable), 1);
        }
    }
    k.external(kBoardSlide);
    // Only the low 16 bits of the start timer count, read as signed, so 0xFFFF is -1 and starts no
    // countdown.
    if (k.external(kGameWord) == 0 && static_cast<std::int16_t>(k.external(kStartTimer)) > 0)
        k.template call<kStartCountdown>(1u);
    if (running(k.r8(kCarStates))) {
        const u32 player = k.r32(kPlayerCar);
        // For timer values below 60 the fade steps unconditionally; from 60 on it depends on the
        // car's course position and the running gate.
        if (static_cast<i32>(k.external(kModeTimer)) < 60) {
            const float v =
                static_cast<float>((velora::driving::X87(k.rf(kFadeStep)) + velora::driving::X87(k.rf(kFade))).value);
            k.wf(kFade, v);
            const float maximum = k.rf(kFadeMaximum);
            // Written as a negation so that a NaN on either side leaves the sum in place. A sum
            // equal to or above the maximum is held at it, as in F_4b7140.
            if (!(std::isnan(maximum) || std::isnan(v) || maximum > v)) k.wf(kFade, maximum);
            k.w32(kFadeFrames, k.r32(kFadeFrames) + 1);
        } else {
            const u32 end = k.external(kCourseEnd, k.r32(player + kCourseType)) & 0xFFFF;
            const i32 at = static_cast<std::int16_t>(k.r16(player + kCoursePosition));
            // The flag turns to 1 within the last 30 units before the end: with an end of 500,
            // position 469 gives 0 and 470 gives 1. The end is taken as unsigned 16 bits and the
            // position as signed.
            const u32 flag = at < static_cast<i32>(end) - 30 ? 0 : 1;
            if (k.template call<kRunningGate>(flag) != 0) k.template call<kFadeStepCall>();
        }
    }
    if (k.external(kModeTimer) == 60) k.external(kMusicFade, 0u, 0.0f, 60u);
    k.external(kCountModeTimer);
}
}  // namespace flow

// 0x455B20: the second music gate, which would block the music; it never
// does here.
template <class S>
u32 F_455b20(Ctx<S>&) {
    // A nonzero answer would make music_and_car skip the music, so with 0 the decision rests on
    // its other tests.
    return 0;
}

// 0x4B7D20: one frame of the arcade flow: the entry step, then the states
// from the flow state word on until one waits or ends the call.
template <class S>
void F_4b7d20(Ctx<S>& k) {
    using namespace flow;
    const u32 r = k.external(kWordR);
    const u32 v = k.external(kSelection);
    if (entry_step(k, v)) return;
    // Read after the entry step and then mirrored by go, which writes the guest word and the local
    // together. A state that returns without go is therefore entered again in the next frame. The
    // numbers are not in running order: from 0 the path is 18, 19, 1, 4 to 9, 12, 20, then 21 for
    // selection 4, and 22.
    u32 state = k.r32(kState);
    const auto go = [&](u32 next) { k.w32(kState, state = next); };
    for (;;) {
        if (state > 21) return steady(k);
        switch (state) {
            case 0:
                music_and_car(k, v);
                go(18);
                break;
            case 18:
                resources(k, v, r);
                go(19);
                break;
            case 19:
                // Here 0 means not ready, the reverse of the lane calls below, where a nonzero
                // answer means wait.
                if (k.external(kResourcesLoaded) == 0) return;
                if (k.external(kOwnerReady) == 0) return;
                if (v == 4 && k.external(kBanksLoaded) == 0) return;
                go(1);
                break;
            case 1:
                if (k.external(kCollisionLane, k.external(kCourseField, 0u), 0u) != 0) return;
                go(4);
                break;
            case 2:
            case 3:
                go(4);
                break;
            case 4:
                // The reset has a state of its own so that it runs once, while the lane call in
                // the next state is repeated each frame until it answers 0.
                k.external(kEnvironmentReset);
                go(5);
                break;
            case 5: {
                // Separate statements fix the call order at 7, 6, 5; nested in the argument list,
                // the order would be left to the compiler.
                const u32 c = k.external(kCourseField, 7u);
                const u32 b = k.external(kCourseField, 6u);
                const u32 a = k.external(kCourseField, 5u);
                if (k.external(kEnvironmentLanes, a, b, c) != 0) return;
                go(6);
                break;
            }
            case 6:
                k.external(kGeometryReset);
                go(7);
                break;
            case 7:
                // The second lane is not called until the first answers 0. While the second is
                // still busy, the first is called again in each frame.
                if (k.external(kGeometryLane, k.external(kCourseField, 4u), 0u) != 0) return;
                if (k.external(kGeometryLane, k.external(kCourseField, 12u), 1u) != 0) return;
                go(8);
                break;
            case 8:
                k.external(kObjectsReset, 0u);
                k.external(kObjectsReset2, 0u);
                go(9);
                break;
            case 9:
                if (k.external(kObjectsOpen, k.external(kCourseField, 8u), 0u) != 0) return;
                if (k.external(kObjectsLane, k.external(kCourseField, 10u), 0u) != 0) return;
                go(12);
                break;
            case 10:
            case 11:
                go(12);
                break;
            case 20:
                return cars_and_events(k, v, r);
            case 21:
                for (u32 i = 0; i < 4; ++i)
                    if (!running(k.r8(kCarStates + i))) return;
                // A count of 0 makes F_4b7200 sort at once instead of counting down, so the order
                // bytes are fresh before the HUD starts.
                k.w32(kOrderFrames, 0);
                k.template call<kFourCarOrder>();
                k.template call<kHudStart>();
                k.w32(kState, kSteady);
                return;
            default:  // 12 to 17
                // Waits until entry_step has made its replacements and the last sprite reports
                // status 3. With target 1, the first sprite's status 3 only brings the
                // replacement; the replacement's own status 3 opens state 20.
                if (k.r32(kTarget) != k.r32(kProgress)) return;
                if (k.external(kSpriteStatus, k.r32(kSprite)) != 3) return;
                go(20);
                break;
        }
    }
}

}  // namespace vlrx86::body
