// The end of a Thrill Chase request: its grade from the score and the
// mishap counters, the raw score of its kind, the thrills that score is
// worth on the stage, the level's bookkeeping, the passenger's voice and
// reaction, the result banner, and the bonus paid when a level is left.
// Integer terms wrap as the game's 32-bit arithmetic; a single that is out
// of range or not a number converts to 0x80000000.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "bridge/checked_convert.h"
#include "thrill_chase/thrill_grade.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
using s16 = std::int16_t;
namespace VLR_UNITY_ID {
using namespace thrill;

// Turns a finished request into a grade, a raw score and thrills, then stores them and clears the
// request state. request_end_by_kind computes the raw score for each kind, with eval_passes doing
// so for kinds 9 and 11; most results pass through result_thrills_45dce0 and then
// request_end_462f10. That last step resets the kind, frames and mishap words, so everything
// computed from them must be read before it. The grade counts it leaves in the level record are
// what level_bonus_45d360 later tests.
s32 trunc(float v) { return driving::truncate_or(static_cast<double>(v)); }

using driving::wrap_add;
using driving::wrap_mul;
// Subtracts as unsigned so that an overflow wraps instead of being undefined, which matters when
// one side is the 0x80000000 of a failed conversion.
s32 minus(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }
// The display forms of a result: (u + u / 2) * 10 / 7 and u * 20 / 7.
s32 shown_a(s32 u) { return wrap_mul(wrap_add(u, u / 2), 10) / 7; }
// For u = 80, shown_a gives 120 * 10 / 7 = 171 and shown_b gives 1600 / 7 = 228.
s32 shown_b(s32 u) { return wrap_mul(u, 20) / 7; }

// The stage bonus of a result of grade 5 and more.
s32 stage_bonus(u32 stage) {
    static constexpr s32 kBonus[15] = {0, 0, 10, 0, 10, 20, 0, 10, 20, 30, 0, 10, 20, 30, 50};
    // The stage is unsigned, so a value of -1 also falls outside the table and earns 0.
    return stage < 15 ? kBonus[stage] : 0;
}

// Grade bounds of the score.
s32 score_grade(s32 s) {
    static constexpr s32 kBounds[6] = {120000, 200000, 300000, 450000, 600000, 800000};
    // A score equal to a bound belongs to the higher grade: 300000 is not below 300000 and gives
    // 4. Negative scores give 1.
    for (s32 g = 0; g < 6; ++g)
        if (s < kBounds[g]) return g + 1;
    return 7;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The mishaps lower a ceiling, not the grade itself. A score of 500000 grades 5; with only
// mishap_b the ceiling is 4 and the result 4, while with only mishap_a the ceiling is 5 and
// nothing is lost. All three make the ceiling -2, which is raised to 0.
s16 thrill::request_grade(s32 score, bool mishap_a, bool mishap_b, bool mishap_c) {
    using namespace VLR_UNITY_ID;
    s32 best = 7;
    if (mishap_a) best -= 2;
    if (mishap_b) best -= 3;
    if (mishap_c) best -= 4;
    return static_cast<s16>(std::max(std::min(score_grade(score), best), 0));
}

// Returns the cap below the lower bound, 0 from the upper bound on, and between them a line
// falling towards the upper bound, held at the cap.
float T::speed_keep(float x) {
    const float cap = image_f32(0x62806C);
    if (x < image_f32(0x628244)) return cap;
    const float upper = image_f32(0x628100);
    // Written as a negated comparison so that a value that is not a number also returns 0.
    if (!(x < upper)) return 0.0f;
    return std::min(cap, (upper - x) * image_f32(0x628128));
}

// Uses the same bounds and slope as speed_keep, but as points: 700000 wherever the line reaches
// the cap, otherwise the line times a factor, truncated.
std::int32_t T::speed_bonus(float x) {
    using namespace VLR_UNITY_ID;
    if (x < image_f32(0x628244)) return 700000;
    const float upper = image_f32(0x628100);
    if (x < upper) {
        const float a = (upper - x) * image_f32(0x628128);
        if (a >= image_f32(0x62806C)) return 700000;
        return trunc(a * image_f32(0x5B0310));
    }
    return trunc(image_f32(0x5B0310) * 0.0f);
}

void T::request_end_by_kind(u32 level) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 kind = m.u32(kKind);
    const s32 s = m.i32(kScore);
    const s16 grade = request_grade(s, m.u32(kMishapA) != 0, m.u32(kMishapB) != 0, m.u32(kMishapC) != 0);
    // Grade 7 needs a score of at least 800000 and mishap words A, B and C all 0. In the full
    // branches n is therefore at least 80.
    const bool full = grade == 7;
    const s32 S = std::max(s, 0);
    // n counts whole ten thousands: a score of 437000 gives 43, and a negative score gives 0.
    const s32 n = S / 10000;
    const u32 player = m.u32(rec::kPlayerWork);
    const float loss = m.f32(kStartSpeed) - m.f32(player + kSpeedometer);
    // The grade is held to 0 to 7, which keeps this read within eight words. The cap is in ten
    // thousands and is used by kinds 6 and 19.
    const s32 cap = static_cast<s32>(image_u32(0x5B0038 + 4 * static_cast<u32>(grade)));

    // Common ending: raw decides the thrills, shown is only the displayed value, and graded may
    // differ from the score's grade. The thrills are handed on in units of ten thousand.
    auto finish = [&](s32 raw, s32 shown, s16 graded) {
        const s32 t = result_thrills_45dce0(static_cast<u32>(raw), graded);
        m.put32(kResultValue, static_cast<u32>(shown));
        m.put32(kResultTimer, 120);
        request_end_462f10(graded, level, static_cast<u32>(t / 10000));
    };
    // The common "not full marks" form of several kinds.
    auto plain = [&] { finish(wrap_mul(n, 10000), shown_a(n), grade); };

    switch (kind) {
    case 0:
        if (full) {
            const float r = static_cast<float>(m.i32(0x7F8AB0)) /
                            static_cast<float>(static_cast<s16>(m.u16(0x7F8AB6) - m.u16(0x7F8AB4)));
            // A ratio that is not a number fails the comparison below, so the raw score stays at
            // 800000 before the speed term.
            s32 raw = 800000;
            if (image_f32(0x6280F0) <= r)
                raw = wrap_add(trunc((r - image_f32(0x6280F0)) * image_f32(0x628244) * image_f32(0x5B030C)), 800000);
            raw = minus(raw, trunc(speed_keep(loss) * image_f32(0x5B0308)));
            finish(raw, shown_a(n), grade);
        } else {
            finish(S, shown_a(n), grade);
        }
        return;
    case 2: case 22:
        if (full) {
            // f is in ten thousands, with 25 for each of two clean pairs of counters. kMishapA is
            // already 0 at grade 7, so kMishapD decides the second pair.
            s32 f = m.u32(kWheelMishaps) == 0 && m.u32(kMishapE) == 0 ? 25 : 0;
            if (m.u32(kMishapD) == 0 && m.u32(kMishapA) == 0) f += 25;
            const s32 x = static_cast<s32>(m.u32(kPassCounters[0]) + m.u32(kPassCounters[1]) - m.u32(0x7F2988));
            const s32 y = m.i16(0x7F1C52), a = m.i16(0x7F1C50);
            // Below the goal y the term follows the share of the way from a to y; from the goal on
            // it is 20 plus 5 for each one more. With y = 10 and x = 12 it is 30.
            const s32 z = x < y ? trunc(image_f32(0x6282D4) * static_cast<float>(minus(x, a)) /
                                        static_cast<float>(y - a))
                                : wrap_add(wrap_mul(minus(x, y), 5), 20);
            // With both 25s and z = 30 this is 160, a raw score of 1600000, while the displayed
            // value stays at shown_a(80) = 171.
            f = wrap_add(wrap_add(f, z), 80);
            finish(wrap_mul(f, 10000), shown_a(80), grade);
        } else {
            plain();
        }
        return;
    case 6:
        if (full) {
            s32 v = 800000;
            if (m.u32(kMishapD) == 0 && m.u32(kWheelMishaps) == 0 && m.u32(kMishapE) == 0) v = 1200000;
            const s32 raw =
                minus(v, trunc(speed_keep(m.f32(kStartSpeed) - m.f32(kMeanSpeed)) * image_f32(0x5B0318)));
            finish(raw, shown_a(n), grade);
        } else {
            // The cap limits the raw score only when it is lower than n. For a score of 625000, a
            // cap of 50 gives 500000, while a cap of 70 leaves the score unrounded.
            finish(cap < n ? wrap_mul(cap, 10000) : S, shown_a(std::min(n, cap)), grade);
        }
        return;
    case 7: case 24: case 16: case 25:
        finish(full ? wrap_add(S, speed_bonus(loss)) : S, shown_b(n), grade);
        return;
    case 8: case 23:
        if (full) {
            float f = image_f32(0x628244) * (static_cast<float>(m.i32(0x7F2540)) /
                                             static_cast<float>(static_cast<s16>(m.u16(0x7F2532) - m.u16(0x7F2530))));
            f = std::min(f, image_f32(0x62806C));
            const s32 raw = wrap_add(wrap_add(trunc(f * image_f32(0x5B030C)), trunc(speed_keep(loss) * image_f32(0x5B0314))),
                                 800000);
            finish(raw, shown_a(80), grade);
        } else {
            plain();
        }
        return;
    case 9:
        // The three addresses are the count, floor and goal words, in that order. The last
        // argument decides whether the mishap-free base survives when the goal is missed.
        eval_passes(level, 0x7F23D2, 0x7F23D0, 0x7F23D4, false);
        return;
    case 11:
        eval_passes(level, 0x7F1CBA, 0x7F1CB8, 0x7F1CBC, true);
        return;
    case 14:
        if (full) {
            const float F = image_f32(0x5AFC4C);
            s32 e = m.u32(kMishaps) == 0 ? 200000 : 0;
            const s32 d = m.i32(kMishapD), w = m.i32(kWheelMishaps);
            // Each counter earns for every step it stays below 60, so 60 or more adds nothing and
            // cannot turn the term negative.
            if (d <= 59) e = wrap_add(e, trunc(F * static_cast<float>(60 - d) * image_f32(0x5B031C)));
            if (w <= 59) e = wrap_add(e, trunc(F * static_cast<float>(60 - w) * image_f32(0x5B030C)));
            finish(wrap_add(e, 800000), shown_a(80), grade);
        } else {
            plain();
        }
        return;
    case 15: {
        s32 e = 0;
        if (full) {
            const s32 a = static_cast<std::int8_t>(m.u8(0x7F1CA3)), b = static_cast<std::int8_t>(m.u8(0x7F1CA2));
            const s32 c = static_cast<std::int8_t>(m.u8(0x7F1CA1)), x = static_cast<std::int8_t>(m.u8(0x7F1CA0));
            // Equal counts give the full 700000 directly, which also keeps 0 / 0 out of the
            // division.
            e = a == b ? 700000 : trunc(static_cast<float>(a) / static_cast<float>(b) * image_f32(0x5B0310));
            if (x < c + a) {
                const std::optional<s32> extra = driving::truncate_checked(
                    static_cast<double>(image_f32(0x628064) * static_cast<float>(c + a - x)));
                // An extra that does not fit an integer is left out, unlike trunc, which would
                // feed 0x80000000 into the sum.
                if (extra) e = wrap_add(e, wrap_mul(*extra, 10000));
            }
        }
        // u stops at 80 for any score from 800000 up, even when mishaps lower the grade: 950000
        // still counts as 80.
        const s32 u = S < 800000 ? n : 80;
        finish(wrap_add(e, wrap_mul(u, 10000)), shown_b(u), grade);
        return;
    }
    case 17:
        // Raw score 0 with grade 0 earns no bonus, so the thrills are 0 whatever the request
        // count.
        finish(0, 0, 0);
        return;
    case 18:
        m.put32(kResultValue, static_cast<u32>(shown_b(n)));
        m.put32(kResultTimer, 120);
        // Bypasses result_thrills_45dce0 and adds no thrills. The grade is n / 8, so n = 43 gives
        // 5, and values above 7 are clamped in the request end.
        request_end_462f10(static_cast<s16>(static_cast<s16>(n) / 8), level, 0);
        return;
    case 19:
        if (full) {
            const s32 o = m.i16(0x7F8AE0), q = m.i16(0x7F8AE2), u = m.i16(0x7F8ADE);
            const s32 z = q < o ? trunc(image_f32(0x6280F4) / static_cast<float>(o - u) * static_cast<float>(q - u))
                                : wrap_add(wrap_mul(q - o, 10000), 70);
            const s32 hits = static_cast<std::int8_t>(m.u8(0x7F8AE4));
            const s32 raw = wrap_add(minus(z, trunc(image_f32(0x599440) * static_cast<float>(hits * 10000))), 800000);
            // 228 is shown_b(80) written as a number, so it has to change along with that formula.
            finish(raw, 228, grade);
        } else {
            finish(cap < n ? wrap_mul(cap, 10000) : S, shown_b(std::min(n, cap)), grade);
        }
        return;
    case 20:
        if (full) {
            const s32 q = m.i16(0x7F198C), r0 = m.i16(0x7F198E), u = m.i16(0x7F1990);
            s32 o = 0;
            // Nothing is earned up to r0. From u on it is 700000 plus 50000 for each one more: q =
            // u + 2 gives 800000, and 1600000 with the base.
            if (r0 < q)
                o = q < u ? trunc(image_f32(0x5B0310) * static_cast<float>(q - r0) / static_cast<float>(u - r0))
                          : wrap_add(wrap_mul(q - u, 50000), 700000);
            finish(wrap_add(o, 800000), shown_b(80), grade);
        } else {
            finish(wrap_mul(n, 10000), shown_b(n), grade);
        }
        return;
    case 21: {
        // This grade is not held to 7: n = 80 gives 10, which passes the test for 5 in the thrill
        // result and is clamped later.
        const s16 by_score = static_cast<s16>(static_cast<s16>(n) / 8);
        finish(n, shown_b(n), by_score);
        return;
    }
    default:
        // An unlisted kind still ends the request with grade 0, but leaves the result value and
        // timer as they were.
        request_end_462f10(0, level, 0);
        return;
    }
}

// 0x4633A0 and 0x4634B0: the ends of the two pass requests (kinds 9 and
// 11), over their floor, count and goal words. The grade handed on is held
// at 0, where the game's own grade routine may answer below it: the request
// end clamps it to 0 to 7 and the thrill result tests it only against 5, so
// either leaves one state.
void T::eval_passes(u32 level, u32 count, u32 floor, u32 target, bool keep_base) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const s32 s = m.i32(kScore);
    const s16 grade = request_grade(s, m.u32(kMishapA) != 0, m.u32(kMishapB) != 0, m.u32(kMishapC) != 0);
    const s32 n = std::max(s, 0) / 10000;
    s32 t = 0, u = n;
    if (grade == 7) {
        // The base of 400000 requires both kMishapD and kMishaps to be 0.
        const s32 base = m.u32(kMishapD) != 0 ? 0 : m.u32(kMishaps) == 0 ? 400000 : 0;
        t = base;
        const s32 c = m.i16(count), a = m.i16(floor);
        if (c > a) {
            const s32 e = m.i16(target);
            // From the goal on: base 400000, goal 10 and count 12 give 400000 + 100000 + 300000 =
            // 800000. In the other branch the count lies between floor and goal, so the divisor is
            // above 0.
            t = c >= e ? wrap_add(wrap_add(base, wrap_mul(c - e, 50000)), 300000)
                       : wrap_add(trunc(static_cast<float>(c - e) / static_cast<float>(e - a) * image_f32(0x5B030C)),
                              keep_base ? base : 0);
        }
        u = 80;
    }
    const s32 r = wrap_add(t, wrap_mul(u, 10000));
    const s32 thrills = result_thrills_45dce0(static_cast<u32>(r), grade);
    m.put32(kResultValue, static_cast<u32>(shown_a(u)));
    m.put32(kResultTimer, 120);
    request_end_462f10(grade, level, static_cast<u32>(thrills / 10000));
}

// Converts a raw score into thrills, adding a stage and class bonus from grade 5 up. It must run
// before request_end_462f10, while the request's state is still in place.
std::int32_t T::result_thrills_45dce0(u32 raw, std::int16_t grade) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 stage = m.u32(m.u32(rec::kPlayerWork) + kStage);
    const u32 level = call(kLevelOf, {stage});
    s32 f = 0;
    if (grade >= 5) {
        const auto cls = static_cast<std::int8_t>(m.u8(level_record(level)));
        const s32 class_bonus = static_cast<s32>(image_u32(0x5B0088 + 4 * static_cast<u32>(static_cast<s32>(cls))));
        f = wrap_mul(wrap_add(stage_bonus(stage), class_bonus), 30000);
    }
    const s32 r = static_cast<s32>(raw);
    // Fewer requests make each one worth more. With r = 800000 and f = 300000 the result is 900000
    // for a count of 3, 1400000 for 2 and 2700000 for 1. Any other count returns r without the
    // bonus.
    switch (m.u32(kRequestCount)) {
    case 3: return wrap_add(r, f / 3);
    case 2: return wrap_add(wrap_mul(f / 3, 2), wrap_mul(r, 3) / 2);
    case 1: return wrap_add(f, wrap_mul(r, 3));
    default: return r;
    }
}

void T::request_end_462f10(std::int16_t a, u32 level, u32 thrills) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    banner_close_45bec0();
    // The clamp protects more than the record: the voice and reaction tables start 32 bytes apart,
    // eight words each, so a larger g would read from the next table.
    const u32 g = static_cast<u32>(std::clamp<s32>(a, 0, 7));
    const u32 kind = m.u16(kKind);
    u32 table = 0x5B00D8;
    switch (kind) {
    case 0: table = 0x5B00F8; break;
    case 2: case 9: case 22: table = 0x5B00B8; break;
    case 7: case 8: case 15: case 16: case 19: case 20: case 23: case 24: case 25: table = 0x5B0098; break;
    default: break;
    }
    voice_45bd30(image_u32(table + 4 * g), 9);

    // Bit 0 makes this happen once: the passenger's car is taken at the first request end and kept
    // while the bit stays set.
    if ((m.u32(kPassengerLatched) & 1) == 0) {
        m.put32(kPassengerLatched, m.u32(kPassengerLatched) | 1);
        m.put32(kPassengerCar, m.u32(rec::kPlayerWork));
    }
    const u32 character = m.u8(m.u32(kPassengerCar) + 17);
    if (!(a == 5 && character == 9)) {
        m.put32(m.u32(kRobot) + 124, 0);
        // Tests the unclamped grade, so 0 or less plays no reaction, although the word at +124 has
        // already been cleared.
        if (a >= 1) {
            u32 base = 0x5B0138;
            switch (character) {
            case 2: case 3: case 5: case 8: case 9: case 12: case 15: case 17: case 18: case 24: base = 0x5B0118; break;
            default: break;
            }
            rob_anim_487d60(image_u32(base + 4 * g));
        }
    }

    const u32 r = level_record(level);
    // Bytes +56 to +63 count the results of each grade, and +64 counts all results.
    m.put8(r + 56 + g, static_cast<std::uint8_t>(m.u8(r + 56 + g) + 1));
    // kTaken is still the index of this request; it is advanced further down. The grade words lie
    // between +8 and the sum at +28, which leaves room for five.
    m.put32(r + 8 + 4 * m.u32(kTaken), g);
    m.put32(r + 28, m.u32(r + 28) + g);
    const u32 results = m.u8(r + 64);
    m.put32(r + 32 + 4 * results, thrills);
    // The record keeps thrills in ten thousands while the total is in full units: 90 adds 900000.
    m.put32(kTotal, m.u32(kTotal) + thrills * 10000u);
    m.put8(r + 64, static_cast<std::uint8_t>(results + 1));

    // Banner number and style by grade; grades 0 and 1 share a pair. No entry has banner 0, which
    // banner_open_460970 would ignore.
    static constexpr u32 kBanner[8][2] = {{11, 1}, {11, 1}, {10, 1}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}};
    banner_open_460970(1, kBanner[g][0], kBanner[g][1], 0xFFFFFFFFu, 120);

    m.put16(kLastGrade, static_cast<std::uint16_t>(g));
    // Clears the run of counters from kMishaps through kMishapD. kMishapE is reset by its own line
    // below.
    for (u32 w = kMishaps; w <= kMishapD; w += 4) m.put32(w, 0);
    m.put32(kKind, kIdle);
    m.put32(kLevelWithBonus, 0xFFFFFFFFu);
    m.put32(kFrames, 0);
    m.put32(kWord2474, 0);
    m.put32(kPenalty, 0);
    m.putf(kLowestSpeed, image_f32(kSpeedReset));
    m.put32(kMishapE, 0);
    m.put32(kTaken, m.u32(kTaken) + 1);
    m.put32(kFrameA, 0);
    m.put32(kFrameB, 0);
    m.put32(kMeterState, 2);
    m.put32(kSpeedOverride, 0);
}

// Adds to kStatPoints and returns the running total, not just the amount added, so a second call
// for the same level adds the bonus again.
std::int32_t T::level_bonus_45d360(u32 level) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 r = level_record(level);
    // One result of grade 5 or lower cancels the bonus and returns 0 with the points untouched. A
    // level with no results passes this test.
    for (u32 g = 0; g <= 5; ++g)
        if (m.u8(r + 56 + g) != 0) return 0;
    const u32 player = m.u32(rec::kPlayerWork);
    const float d = image_f32(0x5B0068);
    const float span = static_cast<float>(static_cast<s32>(m.u16(player + 608)) - m.i16(kStatStart));
    const s32 x = trunc(static_cast<float>(m.i16(kStatWheels)) / (d * (image_f32(0x62821C) * span)));
    s32 y = trunc(static_cast<float>(m.i16(kStatSlide)) / (d * (image_f32(0x5C403C) * span)));
    y = std::min(y, 5);
    // Takes the larger of the two rates, at most 5: x = 7 and y = 3 give 5, x = 2 and y = 4 give
    // 4.
    const s32 add = x < y ? y : std::min(x, 5);
    // A span of 0 makes both rates 0x80000000; ten times that wraps to 0, so no points are added.
    m.put32(kStatPoints, m.u32(kStatPoints) + static_cast<u32>(wrap_mul(10, add)));
    const float h = m.f32(0x7D3838 + 4 * level) * m.f32(m.u32(player + 692) + 9272);
    const float low = image_f32(0x5B0074);
    // Each whole unit of h above the bound is worth 2 points: an excess of 12.7 adds 24. An excess
    // too large for an integer adds nothing.
    if (low < h) {
        if (const std::optional<s32> v = driving::truncate_checked(static_cast<double>(h - low)))
            m.put32(kStatPoints, m.u32(kStatPoints) + static_cast<u32>(wrap_mul(*v, 2)));
    }
    return m.i32(kStatPoints);
}

}  // namespace velora::platform::traffic_module
