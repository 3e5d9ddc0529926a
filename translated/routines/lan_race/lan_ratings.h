// The LAN ratings after a race: every participant's rating moves by its
// tier's factor times the sum of actual less expected scores over all
// opponents, and maps to one of 24 grades. Also the array constructor the
// update builds its temporary records with and the runtime's power routine.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "bridge/x87_pow.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_ratings {
inline constexpr u32 kThresholds = 0x5CED30, kGrades = 24, kScale = 0x5CEDE0, kBase = 0x5CEDE8, kLowBand = 0x5CEDF4,
                     kMiddleBand = 0x5CEDF0, kLowFactor = 0x5B0424, kMiddleFactor = 0x5B4440,
                     kHighFactor = 0x5B018C, kDraw = 0x628064, kOne = 0x62806C;
inline constexpr u32 kOwnRecord = 0x7C24F0, kProfileFlags = 0x7C27D4, kDone = 0x83670C, kChange = 0x84BD00,
                     kFlagWord = 0x67EE3C, kCarPointer = 0x799D18, kParticipant = 16;
inline constexpr u32 kRating = 0, kOpponents = 4, kGrade = 8, kRecordSize = 12, kEntrySize = 8;
// The participants' records of the CommRace block.
inline constexpr u32 kBlockRecords = 75;
inline constexpr u32 kAllDone = 0x456D70, kCount = 0x456D60, kMalloc = 0x580253, kNew = 0x580C33,
                     kDelete = 0x580C38, kFree = 0x580BC2, kPlace = 0x45A0B0, kRecordConstructor = 0x4EF260,
                     kFrameHandler = 0x59010B;

template <class S>
float rating_factor(Ctx<S>& k, float r) {
    if (r < k.rf(kLowBand)) return k.rf(kLowFactor);
    if (r < k.rf(kMiddleBand)) return k.rf(kMiddleFactor);
    return k.rf(kHighFactor);
}

// The first threshold above r, or 24.
template <class S>
u32 rating_grade(Ctx<S>& k, float r) {
    for (u32 g = 0; g < kGrades; ++g)
        if (r < k.rf(kThresholds + 4 * g)) return g;
    return kGrades;
}

// A rating stored at 0.0 or above, with its grade (-1 past the last).
template <class S>
u32 rating_settle(Ctx<S>& k, u32 record, float r) {
    const float kept = r < 0.0f ? 0.0f : r;
    k.wf(record + kRating, kept);
    const u32 g = rating_grade(k, kept);
    k.w32(record + kGrade, g == kGrades ? 0xFFFFFFFFu : g);
    return g;
}

// A participant's rating before the race as its race entry holds it (0x457A30):
// a peer's word, so a NaN or an infinite one counts as 0 rather than spreading
// through every expected score into the player's licence.
template <class S>
float rating_before(Ctx<S>& k, u32 i) {
    const float r = static_cast<float>(k.template call_st0<0x457A30>(i));
    return std::isfinite(r) ? r : 0.0f;
}
}  // namespace lan_ratings

// 0x4035C0: a constructor (ECX each element) run over an array.
template <class S>
void F_4035c0(Ctx<S>& k, u32 first, u32 size, u32 count, u32 constructor) {
    for (u32 i = 0; i < count; ++i) {
        k.c.ecx = first + size * i;
        k.indirect(constructor, false);
    }
}

// 0x5826D0: ST(1) to the power ST(0), one register popped.
template <class S>
double F_5826d0(Ctx<S>& k) {
    const double exponent = k.fpop();
    const double base = k.fpop();
    bool domain = false;
    return velora::driving::x87_pow_5826d0(base, exponent, domain);
}

// 0x498400: the flag the ratings' display waits for.
template <class S>
void F_498400(Ctx<S>& k) {
    k.w32(lan_ratings::kFlagWord, 1);
}

// 0x4EF1E0: a rating record set to x (its tier's factor times a difference
// of 0 added) and graded; 24 when no threshold lies above it.
template <class S>
u32 F_4ef1e0(Ctx<S>& k, u32 record, float x) {
    using namespace lan_ratings;
    using velora::driving::X87;
    k.wf(record + kRating, x);
    const float step = (X87(rating_factor(k, x)) * X87(0.0f)).stored();
    return rating_settle(k, record, (X87(x) + X87(step)).stored());
}

// 0x4EF410: the player's rating change of the last update.
template <class S>
void F_4ef410(Ctx<S>& k, float change) {
    k.wf(lan_ratings::kChange, change);
}

// 0x4EEF70: the pairwise update of n participants' records, every
// difference taken from the ratings before the update; single precision but
// the power.
template <class S>
void F_4eef70(Ctx<S>& k, u32 entries, u32 n) {
    using namespace lan_ratings;
    using velora::driving::X87;
    if (static_cast<i32>(n) < 2) return;
    const u32 d = k.external(kMalloc, 4 * n);
    const float one = k.rf(kOne);
    for (u32 i = 0; i < n; ++i) {
        const float ri = k.rf(k.r32(entries + kEntrySize * i) + kRating);
        const i32 pi = static_cast<i32>(k.r32(entries + kEntrySize * i + 4));
        float expected = 0.0f, actual = 0.0f;
        for (u32 j = 0; j < n; ++j) {
            if (j == i) continue;
            const float rj = k.rf(k.r32(entries + kEntrySize * j) + kRating);
            const float y = (X87((X87(rj) - X87(ri)).stored()) * X87(k.rf(kScale))).stored();
            k.fld(std::bit_cast<double>(u64{k.r32(kBase)} | u64{k.r32(kBase + 4)} << 32));
            k.fld(y);
            k.template call_fpu<0x5826D0>();
            const double p = k.fpop();
            const float sum = (X87(p) + X87(one)).stored();
            const float e = (X87(one) / X87(sum)).stored();
            expected = (X87(expected) + X87(e)).stored();
            const i32 pj = static_cast<i32>(k.r32(entries + kEntrySize * j + 4));
            const float won = pj > pi ? one : pj == pi ? k.rf(kDraw) : 0.0f;
            actual = (X87(actual) + X87(won)).stored();
        }
        k.wf(d + 4 * i, (X87(actual) - X87(expected)).stored());
    }
    for (u32 i = 0; i < n; ++i) {
        const u32 record = k.r32(entries + kEntrySize * i);
        k.w32(record + kOpponents, k.r32(record + kOpponents) + n - 1);
        const float r = k.rf(record + kRating);
        const float step = (X87(rating_factor(k, r)) * X87(k.rf(d + 4 * i))).stored();
        rating_settle(k, record, (X87(r) + X87(step)).stored());
    }
    k.external(kFree, d);
}

// 0x498410: the ratings after a LAN race: the player's own record, temporary
// ones for the others from their ratings before the race, the pairwise
// update, the new ratings handed to the entries and the player's change. A
// player number not below the count rates nobody: the step is only marked
// done.
template <class S>
u32 F_498410(Ctx<S>& k) {
    using namespace lan_ratings;
    kit::Locals frame(k.c, 12);
    k.seh_link(frame.base, kFrameHandler);
    k.w32(frame.base + 8, 0xFFFFFFFF);
    struct Unlink {
        Ctx<S>& k;
        u32 base;
        ~Unlink() { k.seh_unlink(base); }
    } unlink{k, frame.base};
    if (k.external(kAllDone) == 0) return 0;
    const u32 me = k.r8(k.r32(kCarPointer) + kParticipant);
    // The count is a peer's byte: only the records the CommRace block holds
    // whole take part, as in the race end's native body, rather than reads
    // and writes of the ratings in the words after the block.
    const u32 n = std::min(k.external(lan_ratings::kCount) & 0xFF, kBlockRecords);
    if (me >= n) {
        k.w32(kDone, 1);
        return 1;
    }
    const u32 entries = k.external(kMalloc, kEntrySize * n);
    const u32 records = k.external(kNew, kRecordSize * n);
    if (records != 0) {
        k.w32(frame.base + 8, 0);
        k.template call_pops<0x4035C0>(records, kRecordSize, n, kRecordConstructor);
        k.w32(frame.base + 8, 0xFFFFFFFF);
    }
    for (i32 i = 0; i < static_cast<i32>(n); ++i) {
        const u32 u = static_cast<u32>(i);
        u32 record = kOwnRecord;
        if (u != me) {
            record = records + kRecordSize * u;
            k.template method<0x4EF1E0>(record, rating_before(k, u));
        }
        k.w32(entries + kEntrySize * u, record);
        k.w32(entries + kEntrySize * u + 4, k.external(kPlace, u) & 0xFF);
    }
    k.template call<0x4EEF70>(entries, n);
    for (u32 i = 0; i < n; ++i) k.template call<0x457A40>(i, k.rf(k.r32(entries + kEntrySize * i) + kRating));
    k.w32(kDone, 1);
    const float before = rating_before(k, me);
    k.template call<0x4EF410>((velora::driving::X87(k.rf(kOwnRecord)) - velora::driving::X87(before)).stored());
    k.w8(kProfileFlags, k.r8(kProfileFlags) | 2);
    k.template method<0x4EF1E0>(kOwnRecord, k.rf(k.r32(entries + kEntrySize * me) + kRating));
    k.external(kDelete, records);
    k.external(kFree, entries);
    return 1;
}

}  // namespace vlrx86::body
