// The navigation HUD's routines of the race flow: the countdown seconds,
// the points lists of the points race, the markers over the visible
// opponents, the racer records (their set-up and per-frame update), the
// racers' rank marks and the HUD's start and frame step. Every draw is a call the running display
// answers; the routines keep nothing of their own between calls.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace navigation {
// Draw and query callees.
inline constexpr u32 kFormat = 0x5802DD, kDigits = 0x4BA9D0, kScene = 0x428980, kImage = 0x42D280;
inline constexpr u32 kColour = 0x4297F0, kLatestSector = 0x450650, kStageOf = 0x44C940;
inline constexpr u32 kSectorPoints = 0x495500, kStagePoints = 0x495510;
inline constexpr u32 kInSight = 0x4BA0E0, kMarker = 0x4BBC70, kRankOf = 0x45A2B0, kRanks = 0x4B99E0;
inline constexpr u32 kFurtherSetup = 0x4BA850, kRacerCount = 0x456D60, kRecordByte = 0x456E20, kSceneDraw = 0x429530;

// Countdown.
inline constexpr u32 kBlinkPhase = 0x844908, kBlinkLimit = 0x688B38;
inline constexpr u32 kSecondsPerFrame = 0x62812C, kSecondsBias = 0x5C7010;
inline constexpr u32 kTwoDigits = 0x5C2120, kThreeDigits = 0x5B0334, kPointsFormat = 0x5C210C;

// Points lists.
inline constexpr u32 kSectorIcons[4] = {0x2C004A, 0x2C0047, 0x2C0048, 0x2C0049};
inline constexpr u32 kBadge = 0x2C0042, kBadgeRows = 0x5C7080, kStageDigits = 0x5C7058;
inline constexpr u32 kNumberOffset = 0x689218, kDigitStep = 0x689214, kCompleted = 0x844895;
inline constexpr u32 kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// Racers.
inline constexpr u32 kCarWorks = 0x799D18, kCarWorkStride = 60, kKinds = 0x79FB50, kRacerSlots = 6;
inline constexpr u32 kCarEntry = 0x10, kCarShown = 0x12, kCarCourseRecord = 0x68, kCarStageFraction = 0x102C;
inline constexpr u32 kRecords = 0x842C18, kRecordSize = 632;
inline constexpr u32 kRaceKind = 0x78024C, kShortScale = 0x6281E8, kLongScale = 0x59DCCC;
inline constexpr u32 kRecordFinal = 0x5C6FDC, kHudStartValue = 0x5AFD30;
inline constexpr u32 kStartWord = 0x84477C, kFrameCounter = 0x844730;
inline constexpr u32 kSetupCleared = 0x844890, kSetupFloat = 0x84470C;
inline constexpr u32 kSetupNone[4] = {0x8447A8, 0x8446CC, 0x844704, 0x842A9C};

// Rank marks.
inline constexpr u32 kCarRaceRecord = 0x1054, kRankMarks = 0x5C6DDC;
inline constexpr u32 kShortBar = 0x2D0002, kLongBar = 0x2D0001, kBarLayer = 1, kMarkLayer = 4;
inline constexpr u32 kBarredKinds = 4;

inline bool running(u32 kind) { return (kind & 3) == 2; }

// The six racer slots' car works, slot 0 the player's, and the mask of
// those that take part: the player always, another when its event slot runs
// and its car is shown.
struct Racers {
    u32 car[kRacerSlots];
    u32 mask;
};
template <class S>
Racers racers(Ctx<S>& k) {
    Racers r{{}, 1};
    r.car[0] = k.r32(kCarWorks);
    for (u32 s = 1; s < kRacerSlots; ++s) {
        r.car[s] = k.r32(kCarWorks + kCarWorkStride * s);
        if (running(k.r8(kKinds + s)) && k.r8(r.car[s] + kCarShown) != 0) r.mask |= 1u << s;
    }
    return r;
}

template <class S>
u32 rank_of(Ctx<S>& k, u32 car) {
    return k.external(kRankOf, u32{k.r8(car + kCarEntry)}) & 0xFF;
}

// One number formatted into `buffer` and drawn with digit set `set`.
template <class S>
void number(Ctx<S>& k, u32 buffer, u32 format, u32 value, u32 set, u32 x, u32 y) {
    k.external(kFormat, buffer, format, value);
    k.external(kDigits, set, x, y, buffer, 9u, 1.0f);
}

template <class S>
void image(Ctx<S>& k, u32 id, u32 x, u32 y) {
    k.external(kImage, id, x, y, 0u, 5.0f, kWhite);
}

// The stage badge of row r with stage number n: the badge, a tens digit
// from 10 on, the units digit where a two-digit number has it.
template <class S>
void badge(Ctx<S>& k, u32 r, u32 n) {
    const u32 bx = k.r32(kBadgeRows + 8 * r), by = k.r32(kBadgeRows + 8 * r + 4);
    image(k, kBadge, bx, by);
    const u32 at = bx + k.r32(kNumberOffset);
    if (static_cast<i32>(n) > 9) image(k, k.r32(kStageDigits + 4 * (n / 10)), at, by);
    image(k, k.r32(kStageDigits + 4 * (n % 10)), at + k.r32(kDigitStep), by);
}

// Set-up of the racer records of the present racers among the first
// `slots` record slots.
template <class S>
void setup_records(Ctx<S>& k, u32 slots) {
    const Racers racers_now = racers(k);
    for (u32 s = 0; s < slots; ++s) {
        if ((racers_now.mask >> s & 1) == 0) continue;
        const u32 w = racers_now.car[s], rec = kRecords + kRecordSize * s;
        k.w32(rec + 0x00, 0);
        k.w32(rec + 0x04, 0);
        k.w16(rec + 0x08, 0);
        k.w16(rec + 0x0A, 0);
        k.wf(rec + 0x0C, 0.0f);
        k.w32(rec + 0x10, 0);
        k.w32(rec + 0x14, rank_of(k, w));
        k.w32(rec + 0x18, rank_of(k, w));
        k.w32(rec + 0x1C, 0);
        for (u32 i = 0; i < 15; ++i) {
            k.w32(rec + 0x20 + 4 * i, 0);
            k.w32(rec + 0x5C + 4 * i, 0xFFFFFFFF);
        }
        k.w32(rec + 0x25C, 0);
        for (const u32 o : {0x260u, 0x264u, 0x268u, 0x270u, 0x26Cu}) k.wf(rec + o, 0.0f);
        for (const u32 o : {0x98u, 0x9Cu}) k.w32(rec + o, 0);
        k.w32(rec + 0xA0, 0xFFFFFFFF);
        for (const u32 o : {0xA4u, 0xA8u, 0xACu}) k.w32(rec + o, 0);
        k.w32(rec + 0xB0, 0xFFFFFFFF);
        for (const u32 o : {0xB4u, 0xC0u, 0xC8u, 0xD0u, 0xD8u}) k.w32(rec + o, 0);
        k.w32(rec + 0x274, k.r32(kRecordFinal));
    }
    k.w32(kSetupCleared, 0);
    for (const u32 a : kSetupNone) k.w32(a, 0xFFFFFFFF);
    k.w32(kSetupFloat, k.r32(kHudStartValue));
}
}  // namespace navigation

// 0x4BD9B0: the remaining seconds of the race time, two digits below 100
// and three from 100 on, hidden in the blink's off phase.
template <class S>
void F_4bd9b0(Ctx<S>& k, i32 frames) {
    using namespace navigation;
    using velora::driving::X87;
    if (static_cast<i32>(k.r32(kBlinkPhase)) >= static_cast<i32>(k.r32(kBlinkLimit))) return;
    const X87 t = X87(frames) * X87(k.rf(kSecondsPerFrame)) + X87(k.rf(kSecondsBias));
    const i32 seconds = velora::driving::truncate_or(t.value);
    const bool two = seconds < 100;
    kit::Locals text(k.c, 8);
    number(k, text.at(0), two ? kTwoDigits : kThreeDigits, static_cast<u32>(seconds), 0, two ? 301u : 276u, 89u);
}

// 0x4BE0B0: the points of the current stage's sectors up to the race
// manager's sector, one row each with its icon; a sector without points
// leaves its row empty.
template <class S>
void F_4be0b0(Ctx<S>& k) {
    using namespace navigation;
    kit::Locals frame(k.c, 8 + 8 + 16);
    const u32 stage = frame.at(0), sector = frame.at(4), text = frame.at(8), icons = frame.at(16);
    for (u32 i = 0; i < 4; ++i) k.w32(icons + 4 * i, kSectorIcons[i]);
    k.external(kLatestSector, stage, sector);
    const i32 n = static_cast<i32>(k.r32(sector));
    for (i32 i = 0; i <= n; ++i) {
        const u32 points = k.template call<kSectorPoints>(static_cast<u32>(i));
        if (points == 0) continue;
        k.external(kFormat, text, kPointsFormat, points);
        k.external(kScene, k.r32(icons + 4 * static_cast<u32>(i)), 5u, 0u);
        k.external(kDigits, 9u, 471u, static_cast<u32>(332 + 17 * i), text, 9u, 1.0f);
    }
}

// 0x4BE270: the sector points, then the stage points: up to four completed
// stages before the car's (green where the stage's flag is set) and the
// current stage.
template <class S>
void F_4be270(Ctx<S>& k, u32 car) {
    using namespace navigation;
    k.template call<0x4BE0B0>();
    const auto stage_now = [&] { return static_cast<i32>(k.external(kStageOf, k.r32(car + kCarCourseRecord))); };
    const i32 stage = stage_now();
    const i32 first = stage - 4 > 0 ? stage - 4 : 0;
    kit::Locals text(k.c, 8);
    u32 r = 0;
    for (; first + static_cast<i32>(r) < stage_now(); ++r) {
        const u32 s = static_cast<u32>(first) + r, n = s + 1;
        badge(k, r, n);
        if (k.r8(kCompleted + n) != 0) k.external(kColour, kGreen);
        const u32 points = k.template call<kStagePoints>(s);
        number(k, text.at(0), kPointsFormat, points, 10, 460, 83 + 21 * r);
        k.external(kColour, kWhite);
    }
    badge(k, r, static_cast<u32>(first) + r + 1);
    const u32 points = k.template call<kStagePoints>(static_cast<u32>(stage_now()));
    number(k, text.at(0), kPointsFormat, points, 10, 460, 83 + 21 * r);
}

// 0x4BEA70: a marker over each running opponent's car in line of sight,
// in the marker slot of its entry byte (at most 3).
template <class S>
void F_4bea70(Ctx<S>& k, u32 reference) {
    using namespace navigation;
    for (u32 s = 1; s < kRacerSlots; ++s) {
        const u32 car = k.r32(kCarWorks + kCarWorkStride * s);
        // The entry byte is read only for a running slot: a free slot's car
        // work word may be 0, and the byte is not used for it.
        if (!running(k.r8(kKinds + s))) continue;
        const u32 entry = k.r8(car + kCarEntry);
        const u32 marker = entry < 3 ? entry : 3;
        if (k.external(kInSight, car) != 0) k.external(kMarker, kit::Edi{car}, reference, marker);
    }
}

// 0x4B99E0: with two racers or more, the progress bar (for the kinds that
// have one) and each present racer's rank mark on it, the player's first.
template <class S>
void F_4b99e0(Ctx<S>& k, u32 player) {
    namespace nv = navigation;
    if ((k.external(nv::kRacerCount) & 0xFE) == 0) return;
    nv::Racers r = nv::racers(k);
    r.car[0] = player;
    const u32 kind = k.r32(nv::kRaceKind);
    if (kind <= nv::kBarredKinds) {
        const u32 bar = (kind & 6) == 2 ? nv::kShortBar : nv::kLongBar;
        k.external(nv::kSceneDraw, bar, 0.0f, 0.0f, nv::kBarLayer, 0u);
    }
    for (u32 s = 0; s < nv::kRacerSlots; ++s) {
        if ((r.mask >> s & 1) == 0) continue;
        const u32 record = k.r32(r.car[s] + nv::kCarRaceRecord);
        const u32 frame = k.template call<nv::kRecordByte>(record) & 0xFF;
        k.external(nv::kSceneDraw, k.r32(nv::kRankMarks + 4 * record), 0.0f, 0.0f, nv::kMarkLayer, frame);
    }
}

// 0x4BC390: the racer records set up over all ten record slots; EAX -1.
template <class S>
u32 F_4bc390(Ctx<S>& k) {
    navigation::setup_records(k, 10);
    return 0xFFFFFFFF;
}

// 0x4BC5B0: the racer records set up over the six racer slots, then the
// HUD's further set-up step with EAX -1, whose EAX it answers.
template <class S>
u32 F_4bc5b0(Ctx<S>& k) {
    navigation::setup_records(k, navigation::kRacerSlots);
    return k.external(navigation::kFurtherSetup, kit::Eax{0xFFFFFFFF});
}

// 0x4BC7D0: every present racer's record brought up to date: stage, rank
// and, for the kinds with a progress bar, the progress along the course.
template <class S>
void F_4bc7d0(Ctx<S>& k, u32) {
    using namespace navigation;
    using velora::driving::X87;
    const Racers r = racers(k);
    for (u32 s = 0; s < kRacerSlots; ++s) {
        if ((r.mask >> s & 1) == 0) continue;
        const u32 w = r.car[s], rec = kRecords + kRecordSize * s;
        k.wf(rec + 0x10, 0.0f);
        if (k.external(kStageOf, k.r32(w + kCarCourseRecord)) != k.r32(rec + 0x04))
            k.w32(rec + 0x04, k.external(kStageOf, k.r32(w + kCarCourseRecord)));
        if (rank_of(k, w) != k.r32(rec + 0x14)) k.w32(rec + 0x14, rank_of(k, w));
        const u32 kind = k.r32(kRaceKind);
        if (kind <= 4) {
            const float scale = k.rf((kind & 6) == 2 ? kShortScale : kLongScale);
            const X87 p = (X87(static_cast<i32>(k.r32(rec + 0x04))) + X87(k.rf(w + kCarStageFraction))) * X87(scale);
            k.wf(rec + 0x0C, p.stored());
        }
    }
}

// 0x4BC9C0: the HUD start: start word and frame counter cleared around the
// racer records' set-up, whose EAX it answers.
template <class S>
u32 F_4bc9c0(Ctx<S>& k) {
    k.w32(navigation::kStartWord, 0);
    const u32 eax = k.template call<0x4BC390>();
    k.w32(navigation::kFrameCounter, 0);
    return eax;
}

// 0x4BEAD0: the HUD frame step: rank marks, racer records, opponent
// markers; EAX the frame counter after its step.
template <class S>
u32 F_4bead0(Ctx<S>& k) {
    using namespace navigation;
    const u32 player = k.r32(kCarWorks);
    k.template call<kRanks>(player);
    k.template call<0x4BC7D0>(kit::Eax{player}, player);
    k.template call<0x4BEA70>(player);
    const u32 frames = k.r32(kFrameCounter) + 1;
    k.w32(kFrameCounter, frames);
    return frames;
}

}  // namespace vlrx86::body
