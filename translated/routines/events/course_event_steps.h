// What a course event does to the course and the traffic while it runs, and
// what it leaves in the course records: the traffic appearance block kept
// aside and put back, the preparation of the script's course event records,
// the placement lists with their held traffic cars, the booking of a
// finished event with the course's grade and best rank and the run's mean
// grade, the event's voice lines and the player character's reaction to its
// grade, and the marks of a placement list.
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "translated/routines/race/frame_services.h"

namespace vlrx86::body {

namespace cev {
// ---- Traffic appearance blocks ------------------------------------------------------
inline constexpr u32 kAppearanceBlock = 0x84BD08, kAppearanceBackup = 0x84C8E8, kAppearanceWords = 24;
inline constexpr u32 kSpecialRecord = 0x6A5DC4, kSpecialDefault = 0x6A5DDC, kSpecialWords = 6;

// ---- Record preparation -----------------------------------------------------------------
inline constexpr u32 kPrepareCases = 0x5054F3;  // + kind, kinds 5..24
inline constexpr u32 kZ1 = 0x628064, kZ2 = 0x62806C, kZ3 = 0x628088, kZ4 = 0x6282A0;
inline constexpr u32 kPenaltyRates = 0x6AF9D0, kPenaltyRatesSize = 24;
inline constexpr u32 kPrepareFlag = 0xD8;
inline constexpr u32 kResultWords = 14;

// ---- Placement lists and held cars --------------------------------------------------------
inline constexpr u32 kPlacementBase = 0x7634, kPlacementIndex = 0x7638, kHeldResampled = 0x7640,
                     kPairedPlacement = 0x7654;
inline constexpr u32 kLastPlacementIndex = 99;
inline constexpr u32 kFirstSlot = 0x680AD4, kSlotCount = 0x680AD8, kSlotFlags = 0x79FB50, kSlotWorks = 0x799D18,
                     kSlotWorkSize = 60, kEventSlotOffset = 8;
inline constexpr u32 kSlotFree = 0, kSlotRunning = 2;
inline constexpr u32 kSpawn = 0x4FBBB0, kSlotDestructing = 0x440370, kRoadSampler = 0x470240, kDisplaySpeedFactor = 0x5A460C;
inline constexpr u32 kCarSpeed = 0x1C4, kCarDisplaySpeed = 0x1F4, kCarNext = 0x314, kCarB58 = 0xB58,
                     kCarLeaveTimer = 0xB64, kCarFlags = 0xC5C;
inline constexpr u32 kCarLeaving = 0x1, kCarHeld = 0x40000;
inline constexpr u32 kLeaveFrames = 60, kNearAhead = 30, kFarAhead = 100;
// A chain that never ends is bad guest data, not a car list.

// ---- Booking ------------------------------------------------------------------------------
inline constexpr u32 kStageBound = 16;  // the booking's own bound, one past stage_courses
inline constexpr u32 kRunMeanGrade = 0x5808, kMeanDivisor = 0x62806C;

// ---- Voices and reactions -----------------------------------------------------------------
inline constexpr u32 kVoiceLatch = 0x45BCC0, kVoiceRequest = 0x45BD30, kVoiceInterval = 60,
                     kAnnouncePriority = 15, kGradePriority = 10;
inline constexpr u32 kRand = 0x580F40;
inline constexpr u32 kVoiceSet = 0xF4, kGradePhrases = 0x5EA280, kPhrasesPerSet = 7;
inline constexpr u32 kHighCounter = 0x85B33C, kLowCounter = 0x85B338, kCounterGuards = 0x85B340;
inline constexpr u32 kLatchedCar = 0x85B344, kLatchGuard = 0x85B348, kPlayerCarWord = 0x799D18;
inline constexpr u32 kReactionFirst = 0x5EA2F0, kReactionSecond = 0x5EA30C, kReactionCases = 0x5218FA;
inline constexpr u32 kCarCharacter = 0x11, kRobotPrepare = 0x487DD0, kRobotAnimation = 0x487D60;
}  // namespace cev

// ---- Traffic appearance ---------------------------------------------------------------------

template <class S>
void copy_words(Ctx<S>& k, u32 to, u32 from, u32 words) {
    for (u32 i = 0; i < words; ++i) k.w32(to + 4 * i, k.r32(from + 4 * i));
}

// 0x4EFDB0: the live appearance block kept aside (flag 0 only).
template <class S>
void F_4efdb0(Ctx<S>& k, u32 flag) {
    if (flag == 0) copy_words(k, cev::kAppearanceBackup, cev::kAppearanceBlock, cev::kAppearanceWords);
}

// 0x4EFED0: the block put back (flag 0), or the special appearance record
// back to the game's default.
template <class S>
void F_4efed0(Ctx<S>& k, u32 flag) {
    using namespace cev;
    if (flag == 0)
        copy_words(k, kAppearanceBlock, kAppearanceBackup, kAppearanceWords);
    else
        copy_words(k, kSpecialRecord, kSpecialDefault, kSpecialWords);
}

// ---- Record preparation -----------------------------------------------------------------------

// 0x4FF130: a record's result block cleared; answers the block + 24. The
// second word is not read.
template <class S>
u32 F_4ff130(Ctx<S>& k, u32 block, u32) {
    for (u32 i = 0; i < cev::kResultWords; ++i) k.w32(block + 4 * i, 0);
    return block + 24;
}

// 0x5053A0: the record's course band from its kind's case and variant, the
// manager's flag for the kinds that raise it, and the kind record's penalty
// rates. The case byte comes from the game's own code.
template <class S>
void F_5053a0(Ctx<S>& k, u32 self, u32 record) {
    using namespace cev;
    using namespace reqm;
    const u32 kr = k.r32(record + kRequestKindRecord);
    if (kr == 0) return;
    const i32 kind = static_cast<i32>(k.r32(kr + kKrKind));
    const i32 w = static_cast<i32>(k.r32(kr + kKrVariant));
    const u32 c = kind >= 5 && kind <= 24 ? k.r8(kPrepareCases + static_cast<u32>(kind)) : 6;
    const auto band = [&](u32 kind_word, float a, float b) {
        k.w32(record + kCeBandKind, kind_word);
        k.wf(record + kCeBandAFirst, a);
        k.wf(record + kCeBandALast, a);
        k.wf(record + kCeBandBFirst, b);
        k.wf(record + kCeBandBLast, b);
    };
    switch (c) {
        case 0:
            if (w == 0) band(2, 0.0f, k.rf(kZ1));
            else if (w == 1) band(3, k.rf(kZ1), k.rf(kZ2));
            else if (w == 2) band(4, k.rf(kZ3), k.rf(kZ4));
            break;
        case 1:
            if (w == 2) k.w32(self + kPrepareFlag, 1);
            break;
        case 2: band(8, 0.0f, k.rf(kZ2)); break;
        case 3: k.w32(self + kPrepareFlag, 1); break;
        case 4: band(9, 0.0f, k.rf(kZ2)); break;
        case 5: break;
        case 6: band(0, 0.0f, 0.0f); break;
        default: k.jump_table_fault();
    }
    const i32 v = (kind == 2 || kind == 5 || kind == 16) ? 0 : (w < 2 ? w : 1);
    // The kind is the script's word: the entry's address wraps as the
    // game's address arithmetic does.
    k.w32(kr + kKrPenaltyRates, kPenaltyRates + kPenaltyRatesSize * (2 * static_cast<u32>(kind) + static_cast<u32>(v)));
}

// ---- Placement lists and held traffic cars ------------------------------------------------------

namespace cev {
// The traffic's event slots: slot k = first + i for i below the count, the
// count read afresh each time as the game reads it.
template <class S>
u32 slot_count(Ctx<S>& k) {
    return k.r32(kSlotCount);
}
template <class S>
u32 slot_flags(Ctx<S>& k, u32 slot) {
    return k.r8(kSlotFlags + slot) & 3;
}
template <class S>
u32 slot_car(Ctx<S>& k, u32 slot) {
    return k.r32(kSlotWorks + kSlotWorkSize * slot);
}
// An entry that ends the list: a negative road point or the end flag.
template <class S>
bool ends_list(Ctx<S>& k, u32 entry) {
    return static_cast<std::int16_t>(k.r16(entry + reqm::kPeRoadPoint)) < 0 || (k.r8(entry + reqm::kPeFlags) & reqm::kPeEnd) != 0;
}
}  // namespace cev

// 0x4FBB30: the last car of the player car's chain that is neither leaving
// nor waiting to leave; ECX 0.
template <class S>
u32 F_4fbb30(Ctx<S>& k, u32 self) {
    using namespace cev;
    u32 found = 0;
    if (const u32 player = k.r32(self + reqm::kPlayerWork); player != 0) {
        u32 steps = 0;
        for (u32 car = k.r32(player + kCarNext); car != 0; car = k.r32(car + kCarNext)) {
            kit::walk_step(k, steps, kit::kMostLinks);
            if ((k.r32(car + kCarFlags) & kCarLeaving) == 0 && static_cast<std::int16_t>(k.r16(car + kCarLeaveTimer)) < 1)
                found = car;
        }
    }
    k.c.ecx = 0;
    return found;
}

// 0x4FBB80: no placement list in use; answers 0.
template <class S>
u32 F_4fbb80(Ctx<S>& k, u32 self) {
    using namespace cev;
    for (const u32 o : {reqm::kActivePlacementList, kPlacementBase, kPlacementIndex, kHeldResampled}) k.w32(self + o, 0);
    return 0;
}

// 0x4FBBB0: the spawn of a placement entry. Placement lists bring no
// traffic car here: the entry is not spawned and waits for a later pass.
template <class S>
u32 F_4fbbb0(Ctx<S>&, u32, u32, u32) {
    return 0;
}

// 0x4FBFC0: a placement list installed from its first entry, its entries'
// done words cleared up to its end.
template <class S>
void F_4fbfc0(Ctx<S>& k, u32 self, u32 list, u32 base) {
    using namespace cev;
    k.w32(self + reqm::kActivePlacementList, list);
    k.w32(self + kPlacementBase, base);
    k.w32(self + kPlacementIndex, 0);
    k.w32(self + kHeldResampled, 0);
    if (list == 0) return;
    for (u32 j = 0; j < reqm::kPlacementEntries; ++j) {
        const u32 e = list + reqm::kPlacementEntrySize * j;
        if (ends_list(k, e)) return;
        k.w32(e + reqm::kPeDone, 0);
    }
}

// 0x4FC0B0: the placement pass: entries that have come within 30 to 100
// road points ahead of the player car are spawned (in pairs where asked,
// and then only while two traffic slots are free); entries already behind
// are passed over for good.
template <class S>
void F_4fc0b0(Ctx<S>& k, u32 self) {
    using namespace cev;
    using namespace reqm;
    const u32 list = k.r32(self + kActivePlacementList);
    if (list == 0 || static_cast<i32>(k.r32(self + kPlacementIndex)) > static_cast<i32>(kLastPlacementIndex)) return;
    // Without a player car there is no road point to place against.
    if (k.r32(self + kPlayerWork) == 0) return;
    const auto bump_index = [&] { k.w32(self + kPlacementIndex, k.r32(self + kPlacementIndex) + 1); };
    const auto free_slots = [&] {
        u32 free = 0;
        const u32 first = k.r32(kFirstSlot);
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(slot_count(k)) && free < 2; ++i) {
            const u32 slot = first + i;
            if (slot_flags(k, slot) == kSlotFree && k.external(kSlotDestructing, slot + kEventSlotOffset) == 0) ++free;
        }
        return free;
    };
    // The spawn leaves through the call service, which runs the set's
    // routine unless a native answer or a test's stand-in takes it.
    const auto spawn = [&](u32 entry, u32 previous) {
        k.c.ecx = self;
        return k.external_pops(kSpawn, entry, previous);
    };
    u32 prev = list;
    for (i32 j = static_cast<i32>(k.r32(self + kPlacementIndex)); j <= static_cast<i32>(kLastPlacementIndex); ++j) {
        const bool paired = k.r32(self + kPairedPlacement) != 0;
        if (paired) {
            if (j == static_cast<i32>(kLastPlacementIndex)) return;
            if (free_slots() < 2) return;
        }
        if (j > 0) prev = list + kPlacementEntrySize * static_cast<u32>(j - 1);
        const u32 e = list + kPlacementEntrySize * static_cast<u32>(j);
        if (k.r32(e + kPeDone) == 1) continue;
        if (ends_list(k, e)) return;
        const i32 q = static_cast<i32>(k.r32(self + kPlacementBase)) + static_cast<std::int16_t>(k.r16(e + kPeRoadPoint));
        const i32 p = static_cast<std::int16_t>(k.r16(k.r32(self + kPlayerWork) + kCarRoadPoint));
        if (q < p + static_cast<i32>(kNearAhead)) {
            k.w32(e + kPeDone, 1);
            bump_index();
            if (paired) {
                bump_index();
                ++j;
            }
            continue;
        }
        if (q > p + static_cast<i32>(kFarAhead)) return;
        if (spawn(e, prev) == 0) return;
        if (paired) {
            bump_index();
            spawn(e + kPlacementEntrySize, prev);
            ++j;
        }
        bump_index();
    }
}

// 0x4FC240: every running held traffic car takes its speed afresh from the
// road under it.
template <class S>
void F_4fc240(Ctx<S>& k, u32 self) {
    using namespace cev;
    using X87 = velora::driving::X87;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(slot_count(k)); ++i) {
        const u32 slot = k.r32(kFirstSlot) + i;
        if (slot_flags(k, slot) != kSlotRunning) continue;
        const u32 car = slot_car(k, slot);
        if ((k.r32(car + kCarFlags) & kCarHeld) == 0) continue;
        kit::Locals out(k.c, 28);
        k.external(kRoadSampler, car + reqm::kCarCoursePosition, 0.0f, out.at(0), out.at(12), out.at(24));
        const float speed = k.rf(out.at(24));
        k.wf(car + kCarSpeed, speed);
        k.fld((X87(speed) * X87(k.rf(kDisplaySpeedFactor))).stored());
        k.w32(car + kCarDisplaySpeed, k.template call_fpu<0x582194>());
        k.w32(car + kCarB58, 0);
    }
    k.w32(self + kHeldResampled, 1);
}

// 0x4FC310: every running held traffic car let go (leaving in 60 frames),
// and no placement list in use.
template <class S>
void F_4fc310(Ctx<S>& k, u32 self) {
    using namespace cev;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(slot_count(k)); ++i) {
        const u32 slot = k.r32(kFirstSlot) + i;
        if (slot_flags(k, slot) != kSlotRunning) continue;
        const u32 car = slot_car(k, slot);
        const u32 flags = k.r32(car + kCarFlags);
        if ((flags & kCarHeld) == 0) continue;
        k.w16(car + kCarLeaveTimer, kLeaveFrames);
        k.w32(car + kCarFlags, (flags & ~kCarHeld) | kCarLeaving);
    }
    for (const u32 o : {reqm::kActivePlacementList, kPlacementBase, kPlacementIndex, kHeldResampled}) k.w32(self + o, 0);
}

// ---- Booking ---------------------------------------------------------------------------------------

// 0x4FF490: the course grade of stage s's course, the mean of its events'
// grades (over the current stage's event count), and its best rank at the
// script level.
template <class S>
void F_4ff490(Ctx<S>& k, u32 self, u32 s) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const u32 stage = k.r32(self + kStageLevel);
    k.w32(self + kRatedStage, stage);
    const i32 n = static_cast<i32>(k.r32(current_course_record(k, self) + kCrCurrent));
    const u32 r = course_record(self, k.r32(self + kScriptHistory + 4 * s));
    float sum = 0.0f;
    // A record holds five events: a count beyond them adds no other words.
    for (i32 j = 0; j <= n && j < static_cast<i32>(kCourseEvents); ++j)
        sum = (X87(sum) + X87(static_cast<i32>(k.r32(r + kCrEventGrades + 4 * static_cast<u32>(j))))).stored();
    const i32 index = static_cast<i32>(k.r32(r + kCrCurrent));
    const i32 grade = velora::driving::truncate_or((X87(sum) / X87(index + 1)).value);
    k.w32(r + kCrCourseGrade, static_cast<u32>(grade));
    if (index < static_cast<i32>(k.r32(r + kCrRequestCount)) - 1) return;
    const u32 level = k.r32(self + kActiveCategory);
    if (level >= kRankLevels) return;  // a level outside the four rank slots writes no rank
    const u32 slot = r + kCrRanks + 4 * level;
    const i32 best = static_cast<i32>(k.r32(slot));
    if (best == static_cast<i32>(kNoGrade) || grade > best) k.w32(slot, static_cast<u32>(grade));
}

// 0x4FFC40: a finished event booked into the current stage's course record
// (points, grade, the grade counts), the course grade updated, and the
// run's mean grade over the stages so far.
template <class S>
void F_4ffc40(Ctx<S>& k, u32 self, u32 record) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const u32 s = k.r32(self + kStageLevel);
    const u32 points = k.r32(record + kCeBaseScore) + k.r32(record + kCeBonusScore);
    if (s < cev::kStageBound) {
        const u32 r = course_record(self, k.r32(self + kScriptHistory + 4 * s));
        const i32 i = static_cast<i32>(k.r32(r + kCrCurrent));
        k.w32(r + kCrCoursePoints, k.r32(r + kCrCoursePoints) + points);
        // Five event slots: an index outside them books no event entry.
        if (i >= 0 && i < static_cast<i32>(kCourseEvents)) {
            k.w32(r + kCrEventGrades + 4 * static_cast<u32>(i), k.r32(record + kCeGrade));
            k.w32(r + kCrEventPoints + 4 * static_cast<u32>(i), points);
        }
        for (u32 g = 0; g < kGrades; ++g) k.w32(r + kCrGradeCounts + 4 * g, 0);
        for (i32 j = 0; j <= i && j < static_cast<i32>(kCourseEvents); ++j) {
            const u32 counted = r + kCrGradeCounts + 4 * k.r32(r + kCrEventGrades + 4 * static_cast<u32>(j));
            k.w32(counted, k.r32(counted) + 1);
        }
    }
    k.template method<0x4FF490>(self, k.r32(self + kStageLevel));
    const i32 stage = static_cast<i32>(k.r32(self + kStageLevel));
    if (stage < 0) return;
    float sum = 0.0f;
    for (i32 j = 0; j <= stage; ++j) {
        const u32 r = course_record(self, k.r32(self + kScriptHistory + 4 * static_cast<u32>(j)));
        sum = (X87(sum) + X87(static_cast<i32>(k.r32(r + kCrCourseGrade)))).stored();
    }
    const X87 divisor = X87(stage) + X87(k.rf(cev::kMeanDivisor));
    k.w32(self + cev::kRunMeanGrade, static_cast<u32>(velora::driving::truncate_or((X87(sum) / divisor).value)));
}

// ---- Voices and reactions ----------------------------------------------------------------------------

// The announcement phrase of a kind record, 0 for none.
inline u32 announcement_phrase(i32 kind, i32 v, u32 b) {
    switch (kind) {
        case 1: return 375;
        case 2: return 229;
        case 3: return v == 0 ? 231 : v == 1 ? 396 : 0;
        case 4: return 376;
        case 5: return v == 0 ? 234 : v == 1 ? 235 : v == 2 ? 400 : 0;
        case 6: return 401;
        case 7: return 224;
        case 8: return 405;
        case 10: return 404;
        case 11: return v == 0 ? 422 : v == 1 ? 406 : 0;
        case 12: return 407;
        case 13: return 403;
        case 14: return 414;
        case 15: return 410;
        case 16: {
            static constexpr u32 kByVariant[6] = {417, 415, 418, 419, 416, 413};
            if (v >= 0 && v < 6) return kByVariant[v];
            if (v == 6) return b == 0 ? 455 : b == 1 ? 457 : b == 2 ? 456 : 0;
            return 0;
        }
        case 17: return 234;
        case 18: return 574;
        case 19: return 408;
        case 20: return 222;
        case 21: return 412;
        case 22: return 420;
        case 23: return 409;
        case 24: return 421;
        default: return 0;
    }
}

// 0x521420: the waiting voice lines dropped, and the course event announced
// by its kind's phrase where it has one.
template <class S>
void F_521420(Ctx<S>& k, u32 kr) {
    using namespace cev;
    k.template call<0x45BCC0>();
    const u32 phrase = announcement_phrase(static_cast<i32>(k.r32(kr + reqm::kKrKind)),
                                           static_cast<i32>(k.r32(kr + reqm::kKrVariant)), k.r8(kr + reqm::kKrSubVariant));
    if (phrase != 0) k.external(kVoiceRequest, phrase, kVoiceInterval, kAnnouncePriority);
}

// 0x5217E0: the grade voiced from the voice set's row: low grades
// alternate between two phrases, high grades cycle through three, each
// from a random start the first call draws. The kind is not read.
template <class S>
void F_5217e0(Ctx<S>& k, u32 self, u32, u32 grade) {
    using namespace cev;
    if ((k.r8(kCounterGuards) & 1) == 0) {
        k.w8(kCounterGuards, k.r8(kCounterGuards) | 1);
        k.w32(kHighCounter, k.external(kRand));
    }
    if ((k.r8(kCounterGuards) & 2) == 0) {
        k.w8(kCounterGuards, k.r8(kCounterGuards) | 2);
        k.w32(kLowCounter, k.r32(kHighCounter));
    }
    k.template call<0x45BCC0>();
    const i32 g = static_cast<i32>(grade);
    u32 column;
    if (g <= 1) {
        const u32 n = k.r32(kLowCounter) + 1;
        k.w32(kLowCounter, n);
        column = n & 1;
    } else if (g <= 3) {
        column = grade;
    } else {
        const u32 n = k.r32(kHighCounter) + 1;
        k.w32(kHighCounter, n);
        column = 4 + n % 3;
    }
    const u32 row = k.r32(self + kVoiceSet);
    k.external(kVoiceRequest, k.r32(kGradePhrases + 4 * (kPhrasesPerSet * row + column)), kVoiceInterval,
               kGradePriority);
}

// 0x521890: the player character's reaction to the grade, from the table
// its character byte picks (the car latched at the first reaction).
template <class S>
void F_521890(Ctx<S>& k, u32 grade) {
    using namespace cev;
    if ((k.r8(kLatchGuard) & 1) == 0) {
        k.w8(kLatchGuard, k.r8(kLatchGuard) | 1);
        k.w32(kLatchedCar, k.r32(kPlayerCarWord));
    }
    const u32 car = k.r32(kLatchedCar);
    const i32 b = static_cast<std::int8_t>(k.r8(car + kCarCharacter));
    u32 table = kReactionSecond;
    if (b >= 2 && b <= 9) {
        const u32 which = k.r8(kReactionCases + static_cast<u32>(b));
        if (which > 1) k.jump_table_fault();
        if (which == 0) table = kReactionFirst;
    }
    k.c.ecx = car;
    k.external(kRobotPrepare, 1u);
    k.external(kRobotAnimation, 1u, k.r32(table + 4 * grade));
}

// 0x521270: every entry of a placement list, up to its end or 100 entries,
// marked with the low byte of `mark`.
template <class S>
void F_521270(Ctx<S>& k, u32 list, u32 mark) {
    using namespace reqm;
    for (u32 j = 0; j < kPlacementEntries; ++j) {
        const u32 e = list + kPlacementEntrySize * j;
        if (cev::ends_list(k, e)) return;
        k.w8(e + kPeMark, mark & 0xFF);
        k.w32(e + kPeMarkData, 0);
    }
}

}  // namespace vlrx86::body
