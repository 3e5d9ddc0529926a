// The race code (the number naming the coming race's course, goal set or
// continuous run) with its two tests, and race variant 8, in which the
// player earns points while driving fast: one or two points a frame into
// the sector slot's, the stage's and the total counter, which the
// navigation HUD shows through the two getters.
#pragma once

#include <bit>
#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace points {
// The points block.
inline constexpr u32 kSectors = 0x836154, kLoadState = 0x836164, kSpare = 0x836168, kSetWord = 0x83616C,
                     kRaceCode = 0x836174, kStages = 0x836178, kActive = 0x8361B4, kTotal = 0x8361B8;
inline constexpr u32 kSectorSlots = 4, kStageCount = 15;
inline constexpr u32 kRaceState = 0x78026C, kRaceRuns = 16, kPlayerCar = 0x799D18;
inline constexpr u32 kCarSpeed = 0x1C4, kCarState = 0xD36;
// Constants of the game image: speed to km/h, the lowest speed that counts.
inline constexpr u32 kKmh = 0x5A460C, kLowestSpeed = 0x628244;
inline constexpr i32 kFirstGoalCode = 60;

// Callees outside the set.
inline constexpr u32 kGoalCourse = 0x48B550, kRaceOver = 0x450240, kLatestSector = 0x450650, kFast = 0x4960A0;
// Routines of the set.
inline constexpr u32 kStep = 0x495520, kReleaseTables = 0x4F1860;

inline i32 code(u32 v) { return static_cast<i32>(v); }
}  // namespace points

// 0x495480: the race code.
template <class S>
u32 F_495480(Ctx<S>& k, u32 value) {
    k.w32(points::kRaceCode, value);
    return value;
}

// 0x4954A0: 1 for a course race (a code below 60); ECX the code.
template <class S>
u32 F_4954a0(Ctx<S>& k) {
    const u32 v = k.r32(points::kRaceCode);
    k.c.ecx = v;
    return points::code(v) < points::kFirstGoalCode ? 1 : 0;
}

// 0x4954B0: 1 for a reverse run (30 to 59, 70 to 79, 81 and 83); the rest
// of EAX the code's.
template <class S>
Al F_4954b0(Ctx<S>& k) {
    const u32 v = k.r32(points::kRaceCode);
    const i32 c = points::code(v);
    k.c.eax = v;
    const bool reverse = (c >= 30 && c <= 59) || (c >= 70 && c <= 79) || c == 81 || c == 83;
    return {static_cast<u8>(reverse ? 1 : 0)};
}

// 0x495500: the points of a sector slot (unchecked).
template <class S>
u32 F_495500(Ctx<S>& k, u32 slot) {
    return k.r32(points::kSectors + 4 * slot);
}

// 0x495510: the points of a stage (unchecked).
template <class S>
u32 F_495510(Ctx<S>& k, u32 stage) {
    return k.r32(points::kStages + 4 * stage);
}

// 0x495520: one frame's points: once the goal course is loaded, while the
// race runs and is not over and the player's car is in a counting state
// and faster than the lowest speed, 2 points when it is fast, else 1, into
// its sector slot, the total and its stage. A sector 3 counts as slot 0 of
// the next stage. The stage and sector index the counters as the race
// manager gives them, unchecked as the game has it.
template <class S>
void F_495520(Ctx<S>& k) {
    using namespace points;
    if ((k.external(kGoalCourse, kLoadState, k.r32(kRaceCode), 0u) & 0xFF) == 0) return;
    if (k.r32(kRaceState) != kRaceRuns) return;
    if (k.external(kRaceOver) != 0) return;
    const u32 car = k.r32(kPlayerCar);
    if (static_cast<std::int8_t>(k.r8(car + kCarState)) < 1) return;
    const float v = std::bit_cast<float>(k.r32(car + kCarSpeed)) * std::bit_cast<float>(k.r32(kKmh));
    if (!(v > std::bit_cast<float>(k.r32(kLowestSpeed)))) return;
    kit::Locals words(k.c, 8);
    k.external(kLatestSector, words.at(0), words.at(4));
    u32 stage = k.r32(words.at(0));
    u32 sector = k.r32(words.at(4));
    if (sector == 3) {
        stage += 1;
        sector = 0;
    }
    const u32 g = (k.external(kFast, car) & 0xFF) != 0 ? 2 : 1;
    k.w32(kSectors + 4 * sector, k.r32(kSectors + 4 * sector) + g);
    k.w32(kTotal, k.r32(kTotal) + g);
    k.w32(kStages + 4 * stage, k.r32(kStages + 4 * stage) + g);
}

// 0x495740: variant 8 starts: active, every counter 0, the race code kept.
template <class S>
u32 F_495740(Ctx<S>& k) {
    using namespace points;
    k.w8(kActive, 1);
    k.w32(kSetWord, 1);
    k.w32(kLoadState, 0);
    k.w32(kSpare, 0);
    k.w32(kTotal, 0);
    for (u32 s = 0; s < kStageCount; ++s) k.w32(kStages + 4 * s, 0);
    for (u32 s = 0; s < kSectorSlots; ++s) k.w32(kSectors + 4 * s, 0);
    k.c.ecx = 0;
    return 0;
}

// 0x495790: variant 8's frame, the points step itself.
template <class S>
Tail F_495790(Ctx<S>& k) {
    return k.template jump<points::kStep>();
}

// 0x4957A0: variant 8 ends: inactive, the race-attack tables released; the
// counters keep their values for the stage-end and goal routines and the HUD.
template <class S>
u32 F_4957a0(Ctx<S>& k) {
    using namespace points;
    k.w8(kActive, 0);
    const u32 eax = k.template call<kReleaseTables>();
    k.w32(kSetWord, 1);
    k.w32(kLoadState, 0);
    k.w32(kSpare, 0);
    return eax;
}

}  // namespace vlrx86::body
