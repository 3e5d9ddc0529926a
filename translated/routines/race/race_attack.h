// The race flow's smaller pieces around a race: the navigation HUD's
// position switch, slipstream test and sector split; the course objects'
// events and the race tables' accessors; race variant 9, the race attack,
// with its init, control, display and destroy and the accessors other game
// code reads it through.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

// ---- Navigation HUD: position switch, slipstream, sector split ------------------

namespace hud_split {
inline constexpr u32 kPositionHidden = 0x688B3C, kSlipThreshold = 0x628304;
inline constexpr u32 kCarSlipstream = 0xE68, kCarCourseAngle = 0x162;
inline constexpr i32 kSlipAngle = 1500;
inline constexpr u32 kSplitBanner = 300, kSplitSound = 93;
inline constexpr u32 kSectorBanner = 0x450670, kSectorPanel = 0x4BA3A0, kRaceSound = 0x424940;
}  // namespace hud_split

// 0x4B8DE0: the word that hides the race position display.
template <class S>
u32 F_4b8de0(Ctx<S>& k, u32 value) {
    k.w32(hud_split::kPositionHidden, value);
    return value;
}

// 0x4B8EF0: 1 when the car's slipstream strength exceeds the threshold and
// it runs within 1500 angle units of the course direction. A NaN strength
// compares as not above.
template <class S>
u32 F_4b8ef0(Ctx<S>& k, u32 car) {
    using namespace hud_split;
    if (!(k.rf(kSlipThreshold) < k.rf(car + kCarSlipstream))) return 0;
    const i32 angle = static_cast<std::int16_t>(k.r16(car + kCarCourseAngle));
    return angle > -kSlipAngle && angle < kSlipAngle ? 1 : 0;
}

// 0x4BA790: at the one banner moment the sector time panel is prepared and
// its sound played.
template <class S>
u32 F_4ba790(Ctx<S>& k) {
    using namespace hud_split;
    const u32 banner = k.external(kSectorBanner);
    if (banner != kSplitBanner) return banner;
    k.external(kSectorPanel);
    return k.external(kRaceSound, kSplitSound);
}

// ---- Course-object events and the race tables -----------------------------------

namespace course_objects {
inline constexpr u32 kSlotFlags = 0x79FB48, kFirstSlot = 308, kLastSlot = 347;
inline constexpr u32 kTrafficTables = 0x6A6CE0, kKindWords = 0x84D6C0, kKindLists = 0x84D6CC;
inline constexpr u32 kRecords = 0x1C, kRecordBytes = 40;
// Game image: first slot and count of each kind; descriptor of each type.
inline constexpr u32 kKindSlots = 0x5DA050, kTypeDescriptors = 0x5DA068;
inline constexpr u32 kFrameCounter = 0x84D8E0, kScoreFirst = 0x84DF00, kCarsPassed = 0x84DF0C;
inline constexpr u32 kEventClose = 0x4401D0, kEventArm = 0x440110;
}  // namespace course_objects

// 0x4EF880: traffic table n.
template <class S>
u32 F_4ef880(Ctx<S>& k, u32 n) {
    return k.r32(course_objects::kTrafficTables + 4 * n);
}

// 0x4F0650: the first per-kind word of object kind k.
template <class S>
u32 F_4f0650(Ctx<S>& k, u32 kind) {
    return k.r32(course_objects::kKindWords + 4 * kind);
}

// 0x4F0BA0: every running course-object event is asked to close; one still
// pending its open, closing or free is left alone.
template <class S>
void F_4f0ba0(Ctx<S>& k) {
    using namespace course_objects;
    for (u32 s = kFirstSlot; s <= kLastSlot; ++s)
        if ((k.r8(kSlotFlags + s) & 3) == 2) k.external(kEventClose, s);
}

// 0x4F0D70: object i of kind k opens its event: the routine's own argument
// words become the slot and the type's descriptor, and the arming routine
// returns straight to the caller. A kind without an object list arms
// nothing and answers 0.
template <class S>
Tail F_4f0d70(Ctx<S>& k, u32 i, u32 kind) {
    using namespace course_objects;
    const u32 holder = k.r32(kKindLists + 4 * kind);
    if (holder == 0) return k.done(0);
    const u32 record = k.r32(holder) + kRecords + kRecordBytes * i;
    const u32 descriptor = k.r32(kTypeDescriptors + 4 * k.r32(record));
    const u32 slot = i + k.r32(kKindSlots + 8 * kind);
    k.w32(k.entry_esp + 4, slot);
    k.w32(k.entry_esp + 8, descriptor);
    return k.template jump<kEventArm>();
}

// 0x4F0DB0: the course-object frame counter.
template <class S>
u32 F_4f0db0(Ctx<S>& k) {
    return k.r32(course_objects::kFrameCounter);
}

// 0x4F0DC0: the course-object frame counter set.
template <class S>
u32 F_4f0dc0(Ctx<S>& k, u32 value) {
    k.w32(course_objects::kFrameCounter, value);
    return value;
}

// 0x4F2B00: the race score record's first word.
template <class S>
u32 F_4f2b00(Ctx<S>& k) {
    return k.r32(course_objects::kScoreFirst);
}

// 0x4F2B10: the race score record's cars-passed count.
template <class S>
u32 F_4f2b10(Ctx<S>& k) {
    return k.r32(course_objects::kCarsPassed);
}

// ---- Race variant 9, the race attack ---------------------------------------------

namespace attack {
// The block: a three-word record, the category file's record, the state,
// the start flag, the records and the result level; the message object and
// the countdown.
inline constexpr u32 kRecordA = 0x8421A0, kFile = 0x8421B0, kState = 0x8421C0, kStartFlag = 0x8421C4,
                     kCleared = 0x8421C8, kRecordCount = 0x8421CC, kFirst = 0x8421D0, kCurrent = 0x8421D4,
                     kLevel = 0x8421D8, kMessage = 0x8421E0, kCountdown = 0x842280;
inline constexpr u32 kIndex = 0x686254, kGoal = 0x686258, kLastPosition = 0x68625C, kStagePositions = 0x686260,
                     kRankFactors = 0x686274, kCategoryNames = 0x686298;
// Game image: the category file's name, the speed outside a race and 0.95.
inline constexpr u32 kFileName = 0x5C51F0, kIdleSpeed = 0x619A34, kBaseFactor = 0x5B43C8;
inline constexpr u32 kRecordBytes = 76, kStart = 20, kGoalField = 24, kEntries = 52, kEntryBytes = 40;
inline constexpr u32 kCarTable = 0x799D18, kCarEntry = 60, kCars = 16;
inline constexpr u32 kCarCourse = 100, kCarCourseRecord = 104, kCarSpeed = 452, kCarPosition = 3126;
inline constexpr u32 kRaceState = 0x78026C, kRacing = 16, kMarkers = 0x7F9460;
inline constexpr u32 kNoPosition = 7, kFinishPause = 150, kRaces = 10, kRestartIndex = 3, kPlayMode = 9;
inline constexpr u32 kFirstMessage = 0x2B003F;

// Callees outside the set.
inline constexpr u32 kSetPlayMode = 0x43F940, kUiTick = 0x4659F0, kUiConfigure = 0x465860, kUiCommit = 0x465970,
                     kCategoryLoad = 0x4F12A0, kCategoryRecords = 0x4F1A90, kCategoryCount = 0x4F1BA0,
                     kMarkTraffic = 0x4B0330, kStageRank = 0x44C940, kRoadMarker = 0x505CA0, kCarMarker = 0x4BBC70;
// Routines of the set; those another family builds are reached through the
// external-call hook, which finds their bodies once they are listed.
inline constexpr u32 kStartMarker = 0x45AF80, kGoalMarker = 0x45AF90, kReleaseTables = 0x4F1860;
inline constexpr u32 kCourseValue = 0x44B780, kRivalsUp = 0x47D950, kRivalsGone = 0x47DA40, kModelMarks = 0x477290,
                     kKindModel = 0x46C8A0;

template <class S>
u32 player(Ctx<S>& k) {
    return k.r32(kCarTable);
}
template <class S>
i32 course_position(Ctx<S>& k) {
    return static_cast<std::int16_t>(k.r16(player(k) + kCarCourse));
}

// The record words that init and destroy both leave: the two records
// empty, the result level and the start flag cleared.
template <class S>
void clear_records(Ctx<S>& k) {
    k.w32(kRecordA, 0);
    k.w32(kRecordA + 4, 0);
    k.w32(kFile, 0);
    k.w32(kFile + 4, 0);
    k.w32(kLevel, 0);
    k.w8(kStartFlag, 0);
    k.w32(kRecordA + 8, 1);
    k.w32(kFile + 8, 1);
}

// Race 0 becomes current; a goal word of -1 takes the course's value less
// 10, and the record keeps -1 after.
template <class S>
void select_first(Ctx<S>& k) {
    k.w32(kIndex, 0);
    if (k.r32(kRecordCount) == 0) {
        k.w32(kCurrent, 0);
        return;
    }
    const u32 record = k.r32(kFirst);
    k.w32(kCurrent, record);
    u32 goal = k.r32(record + kGoalField);
    if (goal == 0xFFFFFFFFu) goal = k.external(kCourseValue) - 10;
    k.w32(kGoal, goal);
    k.w32(record + kGoalField, 0xFFFFFFFFu);
}

// A finished race moves the result level by the player's position and
// stores the position for the stage.
template <class S>
void finish(Ctx<S>& k) {
    const u32 car = player(k);
    const u32 place = k.r8(car + kCarPosition);
    if (k.r32(kIndex) != 0) {
        const u32 level = k.r32(kLevel);
        if (static_cast<i32>(level) > 1 ? place == 1 : place <= 2)
            k.w32(kLevel, level + 1);
        else if (place <= 4 && level != 0)
            k.w32(kLevel, level - 1);
    }
    const u32 rank = k.external(kStageRank, k.r32(car + kCarCourseRecord));
    k.w32(kStagePositions + 4 * rank, place);
    k.w32(kLastPosition, place);
    k.external(kRivalsGone);
    k.w32(kCurrent, 0);
    if (k.r32(kIndex) < kRaces) {
        k.w32(kCountdown, kFinishPause);
        k.w32(kState, 6);
    } else {
        k.w32(kIndex, kRestartIndex);
    }
}
}  // namespace attack

// 0x4B0040 (and its event init entry 0x4B0400): the block reset and the
// play mode set to the race attack's.
template <class S>
u32 F_4b0040(Ctx<S>& k) {
    using namespace attack;
    for (const u32 a : {kCleared, kRecordCount, kFirst, kCurrent}) k.w32(a, 0);
    clear_records(k);
    k.w32(kState, 1);
    k.w32(kIndex, 0xFFFFFFFFu);
    for (u32 a = kLastPosition; a <= kStagePositions + 16; a += 4) k.w32(a, kNoPosition);
    return k.external(kSetPlayMode, kPlayMode);
}

// 0x4B00F0: the race position of the last finished race.
template <class S>
u32 F_4b00f0(Ctx<S>& k) {
    return k.r32(attack::kLastPosition);
}

// 0x4B01A0: a rival's start speed: while a race runs and its start flag is
// up, the player's speed times the rank's factor plus 0.95 (the sum rounded
// first); else the speed given, or outside a race the image's idle speed.
template <class S>
float F_4b01a0(Ctx<S>& k, float speed, u32 rank) {
    using namespace attack;
    using X87 = velora::driving::X87;
    const u32 state = k.r32(kState);
    k.c.eax = state;
    if (state != 5) return k.rf(kIdleSpeed);
    const u8 flag = k.r8(kStartFlag);
    k.c.eax = (k.c.eax & 0xFFFFFF00u) | flag;
    if (flag == 0) return speed;
    k.c.eax = rank;
    const float factor = (X87(k.rf(kRankFactors + 4 * rank)) + X87(k.rf(kBaseFactor))).stored();
    return (X87(factor) * X87(k.rf(player(k) + kCarSpeed))).stored();
}

// 0x4B01E0: the result message of levels 1 to 3 configured and put into
// effect by the message object's own commit; other levels show nothing.
template <class S>
Tail F_4b01e0(Ctx<S>& k) {
    using namespace attack;
    const u32 level = k.r32(kLevel);
    if (level - 1 >= 3) return k.done(level - 3);
    const u32 none = 0xFFFFFFFFu;
    k.external_pops(kUiConfigure, kit::Ecx{kMessage}, kFirstMessage + level, none, none, 10u, 3u, 0u, 0u, 1.0f,
                    1.0f, 1.0f, 0u);
    k.c.ecx = kMessage;
    return k.template jump<kUiCommit>();
}

// 0x4B02A0: the current race's goal position.
template <class S>
u32 F_4b02a0(Ctx<S>& k) {
    return k.r32(attack::kGoal);
}

// 0x4B02B0: the current race's rival cars set up, 0 without a race.
template <class S>
u32 F_4b02b0(Ctx<S>& k) {
    using namespace attack;
    const u32 record = k.r32(kCurrent);
    if (record == 0) return 0;
    return k.external(kRivalsUp, record);
}

// 0x4B02D0: the race records of a category loaded from the race attack's
// file: EAX 0 when the file does not load, AL 1 after.
template <class S>
Tail F_4b02d0(Ctx<S>& k, u32 index) {
    using namespace attack;
    if (k.external(kCategoryLoad, kFileName, kFile, 1u, 0u) == 0) return k.done(0);
    const u32 name = k.r32(kCategoryNames + 4 * index);
    const u32 first = k.external(kCategoryRecords, name, kFile);
    k.w32(kFirst, first);
    if (first != 0) k.w32(kRecordCount, k.external(kCategoryCount, name, kFile));
    return k.done_al({1});
}

// 0x4B0390: the models the races need marked in a byte array by model
// number: each record's model-table entry, then its entries' car kinds.
template <class S>
u32 F_4b0390(Ctx<S>& k, u32 flags) {
    using namespace attack;
    u32 count = k.r32(kRecordCount);
    for (u32 i = 0; i < count; count = k.r32(kRecordCount)) {
        const u32 record = k.r32(kFirst) + kRecordBytes * i;
        k.external(kModelMarks, flags, record);
        const u32 list = k.r32(record + kEntries);
        if (list != 0)
            for (u32 e = list; static_cast<i32>(k.r32(e)) >= 0; e += kEntryBytes)
                k.w8(flags + k.external(kKindModel, static_cast<u32>(k.r8(e))), 1);
        ++i;
    }
    return count;
}

// 0x4B0410 (and its event destroy entry 0x4B07A0): a running race's rivals
// released, the block cleared and the category tables released.
template <class S>
u32 F_4b0410(Ctx<S>& k) {
    using namespace attack;
    if (k.r32(kState) == 5) k.external(kRivalsGone);
    for (const u32 a : {kState, kCleared, kRecordCount, kFirst, kCurrent}) k.w32(a, 0);
    k.w32(kIndex, 0xFFFFFFFFu);
    k.template call<kReleaseTables>();
    clear_records(k);
    return 1;
}

// 0x4B0490 (and its event display entry 0x4B0790): while racing, the
// markers of the three leading rivals, then the road markers of the
// current race's start and, once under way, its goal.
template <class S>
void F_4b0490(Ctx<S>& k) {
    using namespace attack;
    const u32 state = k.r32(kState);
    if (k.r32(kRaceState) != kRacing || state < 3 || state > 5) return;
    if (state == 5)
        for (u32 place = 0; place < 3; ++place)
            for (u32 e = 1; e < kCars; ++e) {
                const u32 car = k.r32(kCarTable + kCarEntry * e);
                if (k.r8(car + kCarPosition) != place) continue;
                k.template call<0x4BDAA0>(player(k), car, place);
                break;
            }
    const u32 record = k.r32(kCurrent);
    if (record == 0) return;
    k.external(kRoadMarker, kit::Ecx{kMarkers}, k.r32(record + kStart), k.template call<kStartMarker>(), 0u, 1.0f,
               1.0f);
    if (k.r32(kState) == 5)
        k.external(kRoadMarker, kit::Ecx{kMarkers}, k.r32(kGoal), k.template call<kGoalMarker>(), 0u, 1.0f, 1.0f);
}

// 0x4B0590: the control, once a frame: loading, waiting for the player to
// get under way, the start at the race's start position, the finish at its
// goal and the result message after a pause.
template <class S>
void F_4b0590(Ctx<S>& k) {
    using namespace attack;
    const i32 countdown = static_cast<i32>(k.r32(kCountdown));
    if (countdown > 0) k.w32(kCountdown, static_cast<u32>(countdown - 1));
    k.external(kUiTick, kit::Ecx{kMessage});
    switch (k.r32(kState)) {
    case 1: k.w32(kState, 2); break;
    case 2: {
        const bool loaded = (k.template call<0x4B02D0>(1u) & 0xFF) != 0;
        select_first(k);
        if (loaded) k.w32(kState, 3);
        break;
    }
    case 3:
        if (k.r32(kCurrent) == 0 || course_position(k) <= 0) break;
        k.template call<0x4B02B0>();
        k.w32(kState, 4);
        break;
    case 4: {
        const i32 start = static_cast<i32>(k.r32(k.r32(kCurrent) + kStart) - 7);
        if (course_position(k) < (start > 10 ? start : 10)) break;
        k.external(kMarkTraffic);
        k.w32(kCountdown, k.r32(kCountdown) + 1);
        k.w8(kStartFlag, 1);
        k.w32(kState, 5);
        break;
    }
    case 5:
        if (course_position(k) >= static_cast<i32>(k.r32(kGoal))) finish(k);
        if (k.r32(kCountdown) == 0) k.w8(kStartFlag, 0);
        break;
    case 6:
        if (k.r32(kCountdown) != 0) break;
        k.template call<0x4B01E0>();
        k.w32(kState, 3);
        break;
    default: k.w32(kState, 3); break;
    }
}

// The event's entries, each repeating its routine's body: init 0x4B0400,
// display 0x4B0790 and destroy 0x4B07A0. The control entry 0x4B0780 has no
// body of its own; its work is 0x4B0590.
template <class S>
u32 F_4b0400(Ctx<S>& k) {
    return F_4b0040(k);
}
template <class S>
void F_4b0790(Ctx<S>& k) {
    F_4b0490(k);
}
template <class S>
u32 F_4b07a0(Ctx<S>& k) {
    return F_4b0410(k);
}

// 0x4BDAA0: a rival's marker on the HUD, the marker kinds 5 to 7 for the
// leading three, the rival's car in EDI.
template <class S>
u32 F_4bdaa0(Ctx<S>& k, u32 own, u32 rival, u32 place) {
    return k.external(attack::kCarMarker, own, place + 5, kit::Edi{rival});
}

}  // namespace vlrx86::body
