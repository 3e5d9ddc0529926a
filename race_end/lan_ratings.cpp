#include "race_end/lan_ratings.h"

#include <array>
#include <cmath>

#include "bridge/x87.h"
#include "bridge/x87_pow.h"
#include "network/pc_network_services.h"
#include "race/race_end.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using driving::X87;

constexpr u32 kThresholds = 0x5CED30;
constexpr u32 kThresholdCount = 24;
constexpr u32 kRatingsScale = 0x5CEDE0;
constexpr u32 kLowBand = 0x5CEDF4;
constexpr u32 kMiddleBand = 0x5CEDF0;
constexpr u32 kLowFactor = 0x5B0424;
constexpr u32 kMiddleFactor = 0x5B4440;
constexpr u32 kHighFactor = 0x5B018C;

constexpr u32 kTableRating = 0x7DE438;
constexpr u32 kNewRating = 0x7DE43C;
constexpr u32 kRecordBytes = 108;
using race_end_local::kCarPointer;
constexpr u32 kProfileRating = 0x7C24F0;
constexpr u32 kProfileRaced = 0x7C24F4;
constexpr u32 kProfileGrade = 0x7C24F8;
using race_end_local::kProfileFlags;
constexpr u32 kRatingsDone = 0x83670C;
constexpr u32 kChange = 0x84BD00;

struct Working {
    float rating = 0.0f;
    u32 raced = 0;
    u32 grade = 0;
};

// A peer's rating before the race; a NaN one would spread into every
// expected score and the player's licence, and so would an infinite one
// (the power routine has no value for an infinite exponent), so either
// counts as 0.
float table_rating(const PcRaceMemory& m, u32 i) {
    const float r = m.f32(kTableRating + kRecordBytes * i);
    return std::isfinite(r) ? r : 0.0f;
}

}  // namespace

unsigned LanRating::grade_of(float r) const {
    for (u32 i = 0; i < kThresholdCount; ++i)
        if (r < memory_.f32(kThresholds + 4 * i)) return i;
    return 0xFFFFFFFF;
}

void LanRating::settle(float* rating, unsigned* grade, float r) const {
    *rating = r < 0.0f ? 0.0f : r;
    *grade = grade_of(*rating);
}

void LanRating::set_4ef1e0(float* rating, unsigned* grade, float r) const {
    // The step of the pairwise update for a score difference of 0, in the
    // game's arithmetic: a finite rating keeps its value, but a negative zero
    // comes out as +0 and a signalling NaN quietened.
    const float step = (X87(factor(r)) * X87(0.0f)).stored();
    settle(rating, grade, (X87(r) + X87(step)).stored());
}

float LanRating::factor(float rating) const {
    if (rating < memory_.f32(kLowBand)) return memory_.f32(kLowFactor);
    if (rating < memory_.f32(kMiddleBand)) return memory_.f32(kMiddleFactor);
    return memory_.f32(kHighFactor);
}

float LanRating::scale() const { return memory_.f32(kRatingsScale); }

void lan_ratings_498410(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (call(race, 0x456D70, {}) == 0) return;
    const u32 me = m.u8(m.u32(kCarPointer) + 16);
    // The count is a peer's byte: only the records the CommRace block holds
    // whole take part.
    u32 n = call(race, 0x456D60, {}) & 0xFF;
    if (n > kLanRatingRecords) n = kLanRatingRecords;
    if (n == 0 || me >= n) {
        // Without the player's own entry nothing is rated; the step is done.
        m.put32(kRatingsDone, 1);
        return;
    }
    const LanRating rating(m);
    std::array<Working, kLanRatingRecords> w{};
    std::array<u32, kLanRatingRecords> place{};
    for (u32 i = 0; i < n; ++i) {
        if (i == me) {
            w[i].rating = m.f32(kProfileRating);
            w[i].raced = m.u32(kProfileRaced);
            w[i].grade = m.u32(kProfileGrade);
        } else {
            rating.set_4ef1e0(&w[i].rating, &w[i].grade, table_rating(m, i));
        }
        place[i] = call(race, 0x45A0B0, {i}) & 0xFF;
    }
    if (n >= 2) {
        const float s = rating.scale();
        std::array<float, kLanRatingRecords> delta{};
        for (u32 i = 0; i < n; ++i) {
            float expected = 0.0f;
            float score = 0.0f;
            for (u32 j = 0; j < n; ++j) {
                if (j == i) continue;
                // The game's expected score: the difference, the product, the
                // sum and the quotient each stored to single, the power in
                // double from the runtime's power routine.
                const float difference = (X87(w[j].rating) - X87(w[i].rating)).stored();
                const float y = (X87(difference) * X87(s)).stored();
                bool domain = false;
                const double power = driving::x87_pow_5826d0(10.0, static_cast<double>(y), domain);
                const float sum = (X87(power) + X87(1.0f)).stored();
                const float term = (X87(1.0f) / X87(sum)).stored();
                expected = (X87(expected) + X87(term)).stored();
                const float won = place[j] > place[i] ? 1.0f : place[j] == place[i] ? 0.5f : 0.0f;
                score = (X87(score) + X87(won)).stored();
            }
            delta[i] = (X87(score) - X87(expected)).stored();
        }
        for (u32 j = 0; j < n; ++j) {
            w[j].raced += n - 1;
            const float k = rating.factor(w[j].rating);
            rating.settle(&w[j].rating, &w[j].grade, (X87(w[j].rating) + X87(k) * X87(delta[j])).stored());
        }
    }
    for (u32 i = 0; i < n; ++i) m.putf(kNewRating + kRecordBytes * i, w[i].rating);
    m.put32(kProfileRaced, w[me].raced);
    m.put32(kRatingsDone, 1);
    m.putf(kChange, (X87(w[me].rating) - X87(table_rating(m, me))).stored());
    m.put8(kProfileFlags, static_cast<std::uint8_t>(m.u8(kProfileFlags) | 2));
    // Last, the game sets the player's own record once more from its rating:
    // after a pairwise update that changes nothing, but alone in the race the
    // licence's kept rating is graded (and a negative one stored as 0), so a
    // grade the licence file holds at odds with its rating does not stay.
    float own = 0.0f;
    unsigned grade = 0;
    rating.set_4ef1e0(&own, &grade, w[me].rating);
    m.putf(kProfileRating, own);
    m.put32(kProfileGrade, grade);
}

unsigned native_race_end_lan_results_4985e4(NativeRuntimeContext& context, unsigned& done) {
    NativeRaceEnd& end = native_race_end(context);
    if (end.latched()) return 0xFFFFFFFF;
    unsigned result = 0;
    const bool ran = run_end(
        context,
        [&](PcRaceContext& race) {
            PcRaceMemory& m = race.memory;
            if (m.u8(0x65A7A4) != 0) return;
            const u32 object = call(race, 0x4035F0, {});
            if (m.u32(object + 8) != 1) return;
            if (done == 0) {
                lan_ratings_498410(race);
                if (native_network_u8(0x7D68BC) != 0 && done != 0)
                    throw EndUnported(0x49861E, "online ranking upload 494140 not ported");
            }
            result = 1;
        },
        nullptr, done == 0 ? &done : nullptr);
    return ran ? result : 0xFFFFFFFF;
}

}  // namespace velora::platform
