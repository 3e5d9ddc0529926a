// Kind 16, lane choice: the lane test, the puzzles' start routines of the
// seven variants, their running checks against the lane signs, variant 6's
// value shuffle and variant 5's counted HUD figures.
#pragma once

#include <cstdint>

#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace lchoice {
// The object: two sets of 50 sign records, the markers, the HUD resources and
// the fields of variants 4 and 5.
inline constexpr u32 kClueSigns = 0x0C, kLaneSigns = 0x8A4, kSignBytes = 44, kMarkers = 0x113C, kCycle = 0x1204,
                     kResources = 0x1208, kResourceBytes = 160, kResourceCount = 10, kFigureTimer = 0x1848,
                     kTargetOrder = 0x184C;
// A sign record.
inline constexpr u32 kSymbols = 0x00, kSignActive = 0x18, kAnswerLane = 0x1C, kAnswerValue = 0x1D, kSetIndex = 0x20,
                     kSymbolCount = 0x24, kSignSample = 0x26;
// The request definition of kind 16.
inline constexpr u32 kVariant = 0x04, kFixedAnswer = 0x08, kSpeedCopy = 0x10, kEntryList = 0x5C,
                     kTrafficSpeed = 0x64, kRandomBound = 0x66, kClueCount = 0x70, kLaneCount = 0x72,
                     kResolved = 0x76, kPictureCount = 0x78, kTally = 0x7A;
inline constexpr u32 kRunSpeedsA = 0x1E, kRunSpeedsB = 0x2C;
// The request manager and the entry.
inline constexpr u32 kReactionsMuted = 0x164, kSpeedOverride = 0x19C, kHudWidget = 0x6048, kSuccess = 0x7590,
                     kLaneLock = 0x7644, kCar = 0x7660;
inline constexpr u32 kEntryWord = 0x04, kEntryState = 0x08, kEntryMeter = 0x28, kEntryData = 0x58;
// The car record.
inline constexpr u32 kCarPoint = 0x14, kCarRoad = 0x5C, kCarSample = 0x64;
// Game image words.
inline constexpr u32 kRaceArea = 0x7D3188, kAreaStage = 0x14, kLaneSpan = 0x62806C, kFullCredit = 0x6ADDC4,
                     kCreditShare = 0x6281DC, kSymbolRanges = 0x5E5C00, kValueRanges = 0x6B3AD4,
                     kRandScale = 0x628154, kHalfChance = 0x628064, kSymbolVoices = 0x5E5D48,
                     kTargetChance = 0x5B0058, kOtherChance = 0x62821C, kPictures4 = 0x5E5C20,
                     kFigureStep = 0x62813C, kFigureSounds = 0x5E5D98;
// Callees outside the set.
inline constexpr u32 kStageGate = 0x44F0F0, kDisplayMatrix = 0x44BED0, kPushMatrix = 0x409F90,
                     kIntoFrame = 0x40A840, kPopMatrix = 0x40A010, kSideTest = 0x479A70, kStageWindow = 0x44DDC0,
                     kPolygonPair = 0x43D920, kPolygonCorners = 0x43D1D0, kVecDifference = 0x40EFA0,
                     kRaceSound = 0x424940, kSpriteStart = 0x428320, kNaviVoice = 0x45BD30, kRand = 0x580F40,
                     kSpeedRecordAt = 0x4F0030, kSpeedRecordInForce = 0x4EF870, kUiReset = 0x465250,
                     kUiConfigure = 0x465860, kUiCommit = 0x465970, kUiTick = 0x4659F0, kRaceTime = 0x44FE40;
inline constexpr u32 kMissSound = 212, kFigureSound = 392, kPassSprite = 0x2C0002, kFigureScene = 0x46005A;
// A redraw loop of the puzzles gives up after this many draws: the request
// data then leaves no distinct value to find.
inline constexpr u32 kRedrawLimit = 65536;
}  // namespace lchoice

inline u32 lc_clue(u32 self, u32 index) {
    return self + lchoice::kClueSigns + lchoice::kSignBytes * index;
}
inline u32 lc_lane(u32 self, u32 index) {
    return self + lchoice::kLaneSigns + lchoice::kSignBytes * index;
}
template <class S>
i32 lc_count16(Ctx<S>& k, u32 at) {
    return static_cast<std::int16_t>(k.r16(at));
}
template <class S>
i32 lc_rand(Ctx<S>& k) {
    return static_cast<i32>(k.external(lchoice::kRand));
}
// The signed remainder the game takes of a draw. Its divisors come from
// request data and image tables; a zero one would trap the game's IDIV, so it
// ends in this routine's fault instead of the host's.
template <class S>
i32 lc_rem(Ctx<S>& k, i32 value, i32 divisor) {
    if (divisor == 0) k.fail("remainder by zero from the request data");
    if (divisor == -1) return 0;
    return value % divisor;
}
// One more draw of a redraw loop; bounded, so request data that leaves no
// acceptable value ends in a fault rather than a hang.
template <class S>
void lc_tick(Ctx<S>& k, u32& draws) {
    if (++draws > lchoice::kRedrawLimit) k.fail("a redraw that finds no distinct value");
}
// A draw stored and repeated while `again` holds for it, as the game's redraw
// loops do.
template <class S, class Draw, class Again>
void lc_redraw(Ctx<S>& k, u32 slot, Draw draw, Again again) {
    for (u32 n = 0;;) {
        lc_tick(k, n);
        const i32 v = draw();
        k.w32(slot, static_cast<u32>(v));
        if (!again(v)) return;
    }
}
// Whether v equals one of the first j symbols of a sign.
template <class S>
bool lc_seen(Ctx<S>& k, u32 sign, u32 j, i32 v) {
    for (u32 i = 0; i < j; ++i)
        if (static_cast<i32>(k.r32(sign + 4 * i)) == v) return true;
    return false;
}

// 0x50BFD0: whether the player's car lies strictly inside lane i of n equal
// lanes across the road, measured along the line between two corners of the
// course polygons around the car; a miss asks for sound 212.
template <class S>
u32 F_50bfd0(Ctx<S>& k, u32 self, i32 n, i32 i) {
    using namespace lchoice;
    const u32 car = k.r32(k.r32(self + revt::kOwner) + kCar);
    const u32 stage = k.r32(k.r32(k.r32(kRaceArea) + kAreaStage));
    const u32 sample = k.r16(car + kCarSample);
    Locals l(k.c, 68);
    const u32 local = l.at(0), first = l.at(12), second = l.at(16), p1 = l.at(20), p2 = l.at(32), w = l.at(44),
              scratch = l.at(56);
    u32 hint = 0xFFFFFFFF;
    if (k.external(kStageGate, stage, sample) != 0) {
        k.external(kPushMatrix, k.external(kDisplayMatrix, 0u));
        k.external(kIntoFrame, local, car + kCarPoint);
        k.external(kPopMatrix);
        if (k.external(kSideTest, local, car + kCarRoad, 0u, 3u) == 0) hint = k.external(kStageWindow, stage, sample);
    }
    k.external(kPolygonPair, first, second, car + kCarRoad, hint);
    k.external(kPolygonCorners, k.r32(first), 0u, scratch, scratch, scratch, p1);
    k.external(kPolygonCorners, k.r32(second), 0u, scratch, scratch, p2, scratch);
    k.external(kVecDifference, w, p2, p1);
    const float wx = k.rf(w), wy = k.rf(w + 4), wz = k.rf(w + 8);
    const float dx = k.rf(car + kCarPoint) - k.rf(p1), dy = k.rf(car + kCarPoint + 4) - k.rf(p1 + 4),
                dz = k.rf(car + kCarPoint + 8) - k.rf(p1 + 8);
    const float t = ((dz * wz + dy * wy) + dx * wx) / ((wz * wz + wy * wy) + wx * wx);
    const float width = k.rf(kLaneSpan) / static_cast<float>(n);
    const float lo = static_cast<float>(i) * width;
    if (t > lo) {
        const float hi = static_cast<float>(static_cast<i32>(static_cast<u32>(i) + 1)) * width;
        if (t < hi) return 1;
    }
    k.external(kRaceSound, kMissSound);
    return 0;
}

// ---- Start routines of variants 0 to 3 ----------------------------------------------

// 0x50C5C0: variant 0: each clue sign a random sequence of symbols 0..5; its
// lane sign that sequence in one half and a decoy sequence in the other.
template <class S>
void F_50c5c0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 l = 0; l < lc_count16(k, data + kClueCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l)), lane = lc_lane(self, static_cast<u32>(l));
        const i32 t = k.r8(clue + kSymbolCount);
        k.w8(lane + kSymbolCount, static_cast<u32>(2 * t));
        for (i32 j = 0; j < t; ++j) k.w32(clue + 4 * static_cast<u32>(j), static_cast<u32>(lc_rem(k, lc_rand(k), 6)));
        const i32 half = lc_rem(k, lc_rand(k), 2);
        k.w8(lane + kAnswerLane, static_cast<u32>(half));
        if (k.r8(lane + kSymbolCount) == 0) continue;
        i32 matches = 0;
        u32 decoy = 0, copied = 0;
        for (i32 j = 0; j < 2 * t; ++j) {
            const u32 slot = lane + 4 * static_cast<u32>(j);
            if (j >= half * t && j < (half + 1) * t) {
                const u32 v = k.r32(clue + 4 * copied++);
                k.w32(slot, v);
                k.w8(lane + kAnswerValue, v & 0xFF);
                continue;
            }
            const i32 against = static_cast<i32>(k.r32(clue + 4 * decoy));
            i32 v = lc_rem(k, lc_rand(k), 6);
            k.w32(slot, static_cast<u32>(v));
            if (v == against) ++matches;
            // A decoy that would complete the whole clue sequence is drawn again.
            for (u32 draws = 1; matches == t;) {
                lc_tick(k, draws);
                --matches;
                v = lc_rem(k, lc_rand(k), 6);
                k.w32(slot, static_cast<u32>(v));
                if (v == against) ++matches;
            }
            ++decoy;
        }
    }
}

// A decoy of variants 1 to 3: drawn, stored and drawn again while it equals
// the right value or an earlier lane's.
template <class S, class Draw>
void lc_distinct(Ctx<S>& k, u32 sign, u32 j, i32 answer, Draw draw) {
    lc_redraw(k, sign + 4 * j, draw, [&](i32 v) { return v == answer || lc_seen(k, sign, j, v); });
}

// 0x50C800: variant 1: one right symbol from one of two symbol ranges per
// lane sign, decoys from the other; the clue signs repeat the lane signs.
template <class S>
void F_50c800(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    const i32 size0 = static_cast<i32>(k.r32(kSymbolRanges)), size1 = static_cast<i32>(k.r32(kSymbolRanges + 4));
    auto from = [&](i32 range) { return range == 0 ? lc_rem(k, lc_rand(k), size0) : 9 + lc_rem(k, lc_rand(k), size1); };
    for (i32 l = 0; l < lc_count16(k, data + kLaneCount); ++l) {
        const u32 lane = lc_lane(self, static_cast<u32>(l));
        const i32 range = lc_rem(k, lc_rand(k), 2);
        const u32 n = k.r8(lane + kSymbolCount);
        const i32 answer_lane = lc_rem(k, lc_rand(k), static_cast<i32>(n));
        k.w8(lane + kAnswerLane, static_cast<u32>(answer_lane));
        const i32 a = from(range);
        k.w8(lane + kAnswerValue, static_cast<u32>(a));
        for (u32 j = 0; j < n; ++j) {
            if (static_cast<i32>(j) == answer_lane)
                k.w32(lane + 4 * j, static_cast<u32>(a));
            else
                lc_distinct(k, lane, j, a, [&] { return from(1 - range); });
        }
    }
    for (i32 l = 0; l < lc_count16(k, data + kClueCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l)), lane = lc_lane(self, static_cast<u32>(l));
        const u32 n = k.r8(lane + kSymbolCount);
        k.w8(clue + kSymbolCount, n);
        for (u32 j = 0; j < n; ++j) k.w32(clue + 4 * j, k.r32(lane + 4 * j));
    }
}

// 0x50CAC0: variant 2: one right symbol 0..6, fixed by the request or drawn,
// among distinct decoys; each clue sign shows the right symbol.
template <class S>
void F_50cac0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 l = 0; l < lc_count16(k, data + kLaneCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l)), lane = lc_lane(self, static_cast<u32>(l));
        const u32 n = k.r8(lane + kSymbolCount);
        const i32 answer_lane = lc_rem(k, lc_rand(k), static_cast<i32>(n));
        k.w8(lane + kAnswerLane, static_cast<u32>(answer_lane));
        i32 a = static_cast<std::int8_t>(k.r8(data + kFixedAnswer));
        if (a < 0) a = lc_rem(k, lc_rand(k), 7);
        k.w8(lane + kAnswerValue, static_cast<u32>(a));
        k.w32(clue, static_cast<u32>(a) & 0xFF);
        k.w8(clue + kSymbolCount, 1);
        for (u32 j = 0; j < n; ++j) {
            if (static_cast<i32>(j) == answer_lane)
                k.w32(lane + 4 * j, static_cast<u32>(a));
            else
                lc_distinct(k, lane, j, a, [&] { return lc_rem(k, lc_rand(k), 7); });
        }
    }
}

// 0x50CD40: variant 3: a signed number on each clue sign; each lane sign's
// right lane the sum of the clue numbers since the previous lane sign, among
// decoys near it.
template <class S>
void F_50cd40(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 l = 0; l < lc_count16(k, data + kClueCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l));
        const u32 kind = k.r8(clue + kSymbolCount);
        k.w8(clue + kSymbolCount, 1);
        const i32 low = static_cast<i32>(k.r32(kValueRanges + 8 * kind)),
                  high = static_cast<i32>(k.r32(kValueRanges + 8 * kind + 4));
        i32 v = 0;
        bool drawn = false;
        if (kind != 0) {
            const float p = static_cast<float>(lc_rand(k) & 0x7FFF) * k.rf(kRandScale);
            if (!(p < k.rf(kHalfChance))) {
                v = lc_rem(k, lc_rand(k), high);
                if (v == 0) v = 1;
                drawn = true;
            }
        }
        if (!drawn) v = low + lc_rem(k, lc_rand(k), static_cast<i32>(static_cast<u32>(high) - static_cast<u32>(low)));
        k.w32(clue, static_cast<u32>(v));
        if ((kind == 1 && lc_rem(k, lc_rand(k), 5) == 0) || (kind == 2 && lc_rem(k, lc_rand(k), 4) == 0))
            k.w32(clue, 0u - k.r32(clue));
    }
    for (i32 l = 0; l < lc_count16(k, data + kLaneCount); ++l) {
        const u32 lane = lc_lane(self, static_cast<u32>(l));
        const u32 n = k.r8(lane + kSymbolCount);
        const i32 answer_lane = lc_rem(k, lc_rand(k), static_cast<i32>(n));
        const u32 ans = static_cast<u32>(answer_lane);
        k.w8(lane + kAnswerLane, ans);
        for (u32 j = 0; j < n; ++j) k.w32(lane + 4 * j, 0);
        const i32 here = lc_count16(k, lane + kSignSample);
        for (i32 m = 0; m < lc_count16(k, data + kClueCount); ++m) {
            const u32 clue = lc_clue(self, static_cast<u32>(m));
            const i32 at = lc_count16(k, clue + kSignSample);
            if (at < here && (l == 0 || at > lc_count16(k, lc_lane(self, static_cast<u32>(l - 1)) + kSignSample)))
                k.w32(lane + 4 * ans, k.r32(lane + 4 * ans) + k.r32(clue));
        }
        k.w8(lane + kAnswerValue, k.r32(lane + 4 * ans) & 0xFF);
        const i32 sum = static_cast<i32>(k.r32(lane + 4 * ans));
        for (u32 j = 0; j < n; ++j)
            if (j != ans)
                lc_distinct(k, lane, j, sum, [&] {
                    return static_cast<i32>(static_cast<u32>(lc_rem(k, lc_rand(k), 10)) + static_cast<u32>(sum) - 5u);
                });
    }
}

// ---- Running checks -------------------------------------------------------------

// The lane sign check the running routines end with: every active lane sign
// the car has reached is tested once; a right pass adds one share of the
// request's credit and starts the pass sprite. `lanes` gives the lane count
// passed to the lane test for sign l.
template <class S, class Lanes>
void lc_lane_check(Ctx<S>& k, u32 self, u32 entry, bool count_resolved, Lanes lanes) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    const u32 manager = k.r32(self + revt::kOwner);
    const u32 car = k.r32(manager + kCar);
    for (i32 l = 0; l < lc_count16(k, data + kLaneCount); ++l) {
        const u32 lane = lc_lane(self, static_cast<u32>(l));
        if (k.r32(lane + kSignActive) == 0) continue;
        if (lc_count16(k, car + kCarSample) < lc_count16(k, lane + kSignSample)) continue;
        const i32 n = lanes(static_cast<u32>(l), lane);
        if (k.template method<0x50BFD0>(self, n, static_cast<i32>(k.r8(lane + kAnswerLane))) != 0) {
            const float share = (k.rf(kFullCredit) * k.rf(kCreditShare)) /
                                static_cast<float>(lc_count16(k, data + kLaneCount));
            k.wf(entry + kEntryMeter, share + k.rf(entry + kEntryMeter));
            k.w32(manager + kSuccess, 1);
            k.external(kSpriteStart, kPassSprite, 5u, 3u);
        }
        k.w32(lane + kSignActive, 0);
        if (count_resolved) k.w16(data + kResolved, k.r16(data + kResolved) + 1u);
    }
}
template <class S>
bool lc_running(Ctx<S>& k, u32 entry) {
    return k.r32(entry + lchoice::kEntryState) == 4;
}
template <class S>
i32 lc_own_count(Ctx<S>& k, u32 sign) {
    return static_cast<i32>(k.r8(sign + lchoice::kSymbolCount));
}

// 0x50C720: variant 0: the lane signs, each as many lanes as its symbols over
// its clue sign's (two halves); a clue sign without symbols gives no lanes,
// which the lane test misses.
template <class S>
void F_50c720(Ctx<S>& k, u32 self, u32 entry) {
    if (!lc_running(k, entry)) return;
    lc_lane_check(k, self, entry, false, [&](u32 l, u32 lane) {
        const u32 of = k.r8(lc_clue(self, l) + lchoice::kSymbolCount);
        return of == 0 ? 0 : static_cast<i32>(k.r8(lane + lchoice::kSymbolCount) / of);
    });
}

// 0x50C9B0: variant 1: the lane signs, then each clue sign 20 samples before
// it, showing the HUD widget.
template <class S>
void F_50c9b0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    if (!lc_running(k, entry)) return;
    lc_lane_check(k, self, entry, false, [&](u32, u32 lane) { return lc_own_count(k, lane); });
    const u32 data = k.r32(entry + kEntryData), manager = k.r32(self + revt::kOwner), car = k.r32(manager + kCar);
    for (i32 l = 0; l < lc_count16(k, data + kClueCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l));
        if (k.r32(clue + kSignActive) == 0) continue;
        if (lc_count16(k, car + kCarSample) >= lc_count16(k, clue + kSignSample) - 20) {
            k.w32(clue + kSignActive, 0);
            k.template method<0x4FE990>(manager);
        }
    }
}

// 0x50CC20: variant 2: each clue sign at its sample announces its symbol and
// shows the HUD widget; then the lane signs, each counted as resolved.
template <class S>
void F_50cc20(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    if (!lc_running(k, entry)) return;
    const u32 data = k.r32(entry + kEntryData), manager = k.r32(self + revt::kOwner), car = k.r32(manager + kCar);
    for (i32 l = 0; l < lc_count16(k, data + kClueCount); ++l) {
        const u32 clue = lc_clue(self, static_cast<u32>(l));
        if (k.r32(clue + kSignActive) == 0) continue;
        if (lc_count16(k, car + kCarSample) >= lc_count16(k, clue + kSignSample)) {
            k.external(kNaviVoice, k.r32(kSymbolVoices + 4 * k.r32(clue)), 60u, 11u);
            k.w32(clue + kSignActive, 0);
            k.template method<0x4FE990>(manager);
        }
    }
    lc_lane_check(k, self, entry, true, [&](u32, u32 lane) { return lc_own_count(k, lane); });
}

// 0x50CF90: variant 3: the lane signs.
template <class S>
void F_50cf90(Ctx<S>& k, u32 self, u32 entry) {
    if (!lc_running(k, entry)) return;
    lc_lane_check(k, self, entry, false, [&](u32, u32 lane) { return lc_own_count(k, lane); });
}

// 0x50D070: variant 4: the lane signs, each counted as resolved.
template <class S>
void F_50d070(Ctx<S>& k, u32 self, u32 entry) {
    if (!lc_running(k, entry)) return;
    lc_lane_check(k, self, entry, true, [&](u32, u32 lane) { return lc_own_count(k, lane); });
}

// The wrong lanes of a sign redrawn around the right value a: each lane but
// the right one gets (rand() % spread) + a - below, drawn again while it is
// below 1 or equals a. The count is read again after every lane.
template <class S>
void lc_wrong_lanes(Ctx<S>& k, u32 sign, i32 spread, i32 below) {
    using namespace lchoice;
    const u32 right = k.r8(sign + kAnswerLane);
    const i32 a = static_cast<i32>(k.r8(sign + kAnswerValue));
    for (u32 j = 0; j < k.r8(sign + kSymbolCount); ++j) {
        if (j == right) continue;
        lc_redraw(
            k, sign + 4 * j, [&] { return lc_rem(k, lc_rand(k), spread) + a - below; },
            [&](i32 v) { return v < 1 || v == a; });
    }
}

// 0x50D4B0: variant 6: the first lane sign's right lane follows the request's
// tally, its wrong lanes one off it; then the lane signs.
template <class S>
void F_50d4b0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    if (!lc_running(k, entry)) return;
    const u32 data = k.r32(entry + kEntryData), sign = lc_lane(self, 0);
    const i32 tally = lc_count16(k, data + kTally);
    const u32 right = sign + 4 * k.r8(sign + kAnswerLane);
    if (tally != static_cast<i32>(k.r32(right))) {
        k.w32(right, static_cast<u32>(tally));
        k.w8(sign + kAnswerValue, static_cast<u32>(tally) & 0xFF);
        lc_wrong_lanes(k, sign, 3, 1);
    }
    lc_lane_check(k, self, entry, false, [&](u32, u32 lane) { return lc_own_count(k, lane); });
}

// 0x50DA00: the entries of a request list given the wanted value v at the
// chance the image holds, else one of the two others by the parity of a
// second draw. The game leaves the others unset for a v outside 3..5; such a
// list is left as it is.
template <class S>
void F_50da00(Ctx<S>& k, u32 list, i32 v) {
    using namespace lchoice;
    if (v < 3 || v > 5) return;
    const u32 first = v == 4 ? 3 : 4, second = v == 5 ? 3 : 5;
    for (u32 i = 0; i < 100; ++i) {
        const u32 record = list + 8 + 20 * i;
        if (static_cast<std::int16_t>(k.r16(record)) < 0 || (k.r8(record + 2) & 0x80) != 0) break;
        const i32 r = lc_rand(k);
        if (k.rf(kHalfChance) > static_cast<float>(r & 0x7FFF) * k.rf(kRandScale))
            k.w8(record + 3, static_cast<u32>(v));
        else
            k.w8(record + 3, (lc_rand(k) & 1) != 0 ? first : second);
    }
}

// ---- Variant 5: counted HUD figures ---------------------------------------------------

// 0x50D150: variant 5's start: the HUD resources cleared, the timer at 0 and
// the first lane sign's right lane drawn with every lane at 0. A sign without
// lanes gets no right lane and no numbers.
template <class S>
void F_50d150(Ctx<S>& k, u32 self, u32) {
    using namespace lchoice;
    for (u32 i = 0; i < kResourceCount; ++i) k.template method<0x465790>(self + kResources + kResourceBytes * i);
    k.w32(self + kFigureTimer, 0);
    const i32 r = lc_rand(k);
    const u32 sign = lc_lane(self, 0);
    k.w8(sign + kAnswerValue, 0);
    const u32 n = k.r8(sign + kSymbolCount);
    if (n == 0) return;
    k.w8(sign + kAnswerLane, static_cast<u32>(r) % n);
    for (u32 j = 0; j < n; ++j) k.w32(sign + 4 * j, 0);
}

// 0x50D1C0: variant 5 running: the HUD widget while the entry asks for it,
// the resources reset at the end, and before the first lane sign's markers a
// burst of figures whenever the timer runs out, each adding one to the right
// lane; then the lane signs.
template <class S>
void F_50d1c0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    using X87 = velora::driving::X87;
    const u32 manager = k.r32(self + revt::kOwner), car = k.r32(manager + kCar), sign = lc_lane(self, 0);
    const i32 state = static_cast<i32>(k.r32(entry + kEntryState));
    auto resource = [&](u32 i) { return self + kResources + kResourceBytes * i; };
    if (k.r32(entry + kEntryWord) == 3) {
        k.template method<0x4FE920>(manager);
        k.w32(manager + kReactionsMuted, 1);
    } else if (state == 5) {
        for (u32 i = 0; i < kResourceCount; ++i) {
            k.c.ecx = resource(i);
            k.external(kUiReset);
        }
        k.c.ecx = manager + kHudWidget;
        k.external(kUiReset);
        k.w32(manager + kReactionsMuted, 0);
    } else if (state < 5) {
        const i32 pos = lc_count16(k, car + kCarSample);
        if (pos >= lc_count16(k, lc_clue(self, 0) + kSignSample) &&
            pos < static_cast<i32>(k.r32(self + kMarkers)) - 40) {
            if (k.r8(sign + kAnswerValue) < 200) k.w32(self + kFigureTimer, k.r32(self + kFigureTimer) - 1);
            if (static_cast<i32>(k.r32(self + kFigureTimer)) < 1) {
                for (u32 i = 0; i < kResourceCount; ++i) {
                    if (k.r32(resource(i) + 8) != 0xFFFFFFFF) continue;
                    const i32 r = lc_rem(k, lc_rand(k), 10);
                    const float v = (X87(r) * X87(k.rf(kFigureStep)) + X87(k.rf(kLaneSpan))).stored();
                    k.c.ecx = resource(i);
                    k.external_pops(kUiConfigure, kFigureScene, 0xFFFFFFFFu, 0xFFFFFFFFu, 9u, 3u, 0.0f, -50.0f,
                                    0.55f, 0.55f, v, 0.0f);
                    k.c.ecx = resource(i);
                    k.external(kUiCommit);
                    k.w32(self + kFigureTimer, static_cast<u32>(lc_rem(k, lc_rand(k), 40) + 30));
                    if (k.r8(sign + kSymbolCount) != 0) {
                        const u32 right = sign + 4 * k.r8(sign + kAnswerLane);
                        k.w32(right, k.r32(right) + 1);
                        k.w8(sign + kAnswerValue, k.r32(right) & 0xFF);
                        lc_wrong_lanes(k, sign, 8, 4);
                    }
                    k.external(kRaceSound, kFigureSound);
                    const i32 t = static_cast<i32>(k.external(kRaceTime));
                    k.external(kRaceSound, k.r32(kFigureSounds + 4 * static_cast<u32>(t % 3)));
                }
            }
        }
        for (u32 i = 0; i < kResourceCount; ++i) {
            k.c.ecx = resource(i);
            k.external(kUiTick);
        }
    }
    if (lc_running(k, entry))
        lc_lane_check(k, self, entry, false, [&](u32, u32 lane) { return lc_own_count(k, lane); });
}

// ---- Start routines of variants 4 and 6 -----------------------------------------

// 0x50E560: variant 4: the pictures shuffled, the target first; the clue
// signs filled with target, other and filler pictures until at least one
// target stands; each lane sign's right lane the count of targets since the
// previous lane sign; the HUD shows the target. A pass that cannot place a
// target (no clue symbols, or no chance of one) ends the filling.
template <class S>
void F_50e560(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData), order = self + kTargetOrder;
    auto swap = [&](u32 a, u32 b) {
        const u32 t = k.r32(order + 4 * a);
        k.w32(order + 4 * a, k.r32(order + 4 * b));
        k.w32(order + 4 * b, t);
    };
    for (u32 i = 0; i < 5; ++i) k.w32(order + 4 * i, i);
    swap(0, static_cast<u32>(lc_rem(k, lc_rand(k), 5)));
    const i32 pictures = k.r16(data + kPictureCount);
    for (i32 i = 1; i < pictures; ++i) swap(static_cast<u32>(i), 1 + static_cast<u32>(lc_rem(k, lc_rand(k), 4)));
    const float scale = k.rf(kRandScale), target_chance = k.rf(kTargetChance), other_chance = k.rf(kOtherChance);
    for (;;) {
        u32 targets = 0, slots = 0;
        for (i32 m = 0; m < lc_count16(k, data + kClueCount); ++m) {
            const u32 clue = lc_clue(self, static_cast<u32>(m));
            for (u32 j = 0; j < k.r8(clue + kSymbolCount); ++j) {
                ++slots;
                const float f = static_cast<float>(lc_rand(k) & 0x7FFF) * scale;
                u32 v = 5;
                if (f < target_chance) {
                    v = k.r32(order);
                    ++targets;
                } else if (f > other_chance && pictures > 1) {
                    v = k.r32(order + 4 * (1 + static_cast<u32>(lc_rem(k, lc_rand(k), pictures - 1))));
                }
                k.w32(clue + 4 * j, v);
            }
        }
        if (targets != 0 || slots == 0 || !(target_chance > 0.0f)) break;
    }
    const u32 target = k.r32(order);
    for (i32 l = 0; l < lc_count16(k, data + kLaneCount); ++l) {
        const u32 lane = lc_lane(self, static_cast<u32>(l));
        const u32 c = k.r8(lane + kSymbolCount);
        if (c == 0) continue;  // no lanes: nothing to set
        const u32 right = static_cast<u32>(lc_rem(k, lc_rand(k), static_cast<i32>(c)));
        k.w8(lane + kAnswerLane, right);
        k.w8(lane + kAnswerValue, target & 0xFF);
        for (u32 j = 0; j < c; ++j) k.w32(lane + 4 * j, 0);
        const i32 here = lc_count16(k, lane + kSignSample);
        for (i32 m = 0; m < lc_count16(k, data + kClueCount); ++m) {
            const u32 clue = lc_clue(self, static_cast<u32>(m));
            const u32 count = k.r8(clue + kSymbolCount);
            if (count == 0) continue;
            const i32 at = lc_count16(k, clue + kSignSample);
            if ((l == 0 || at > lc_count16(k, lc_lane(self, static_cast<u32>(l - 1)) + kSignSample)) && at < here)
                for (u32 j = 0; j < count; ++j)
                    if (k.r32(clue + 4 * j) == target) k.w32(lane + 4 * right, k.r32(lane + 4 * right) + 1);
        }
        const i32 answer = static_cast<i32>(k.r32(lane + 4 * right));
        for (u32 j = 0; j < c; ++j)
            if (j != right)
                lc_redraw(
                    k, lane + 4 * j, [&] { return lc_rem(k, lc_rand(k), 8) + answer - 4; },
                    [&](i32 v) { return v < 1 || v == answer; });
    }
    const u32 shown = lc_lane(self, static_cast<u32>(lc_count16(k, data + kResolved)));
    k.template method<0x4FE6C0>(k.r32(self + revt::kOwner), k.r32(kPictures4 + 4 * k.r8(shown + kAnswerValue)), 0u,
                                0.5f, 1u, 0u);
}

// 0x50E870: variant 6: the first lane sign's right lane drawn, its lanes at
// -1; the request list's values shuffled; the request's own traffic speed
// record in force and the manager's random table drawn. A first lane sign
// without lanes gets no right lane.
template <class S>
void F_50e870(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData), manager = k.r32(self + revt::kOwner), sign = lc_lane(self, 0);
    const i32 r = lc_rand(k);
    const u32 c = k.r8(sign + kSymbolCount);
    k.w16(data + kPictureCount, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(data + kFixedAnswer)))));
    k.w16(data + kTally, 0);
    k.w8(sign + kAnswerValue, 0);
    if (c != 0) {
        k.w8(sign + kAnswerLane, static_cast<u32>(r) % c);
        for (u32 j = 0; j < c; ++j) k.w32(sign + 4 * j, 0xFFFFFFFF);
    }
    const u32 list = k.r32(data + kEntryList);
    if (list != 0) k.template call_pops<0x50DA00>(list, static_cast<i32>(k.r16(data + kPictureCount)) + 3);
    const u32 record = k.external(kSpeedRecordAt, k.r32(manager + kCar) + kCarRoad, 0u);
    for (u32 i = 0; i < 17; ++i) k.w32(data + kSpeedCopy + 4 * i, k.r32(record + 4 * i));
    k.w16(data + kSpeedCopy + 68, k.r16(record + 68));
    i32 speed = lc_count16(k, data + kTrafficSpeed);
    if (speed == -1) speed = 260;
    for (u32 i = 0; i < 7; ++i) {
        k.w16(data + kRunSpeedsA + 2 * i, static_cast<u32>(speed));
        k.w16(data + kRunSpeedsB + 2 * i, static_cast<u32>(speed));
    }
    k.external(kSpeedRecordInForce, data + kSpeedCopy);
    k.w32(manager + kSpeedOverride, 1);
    i32 bound = lc_count16(k, data + kRandomBound);
    if (bound == -1) bound = 20;
    k.template method<0x4FC460>(manager, bound);
    k.w32(manager + kLaneLock, 1);
}

}  // namespace vlrx86::body
