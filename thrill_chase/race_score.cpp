// The player's race score: distance, overtakes, ranks, the stage-end bonus
// and the score lines the race display counts down. Every total and count is
// a guest word and wraps as the game's 32-bit arithmetic does.
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "race/race_score.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using s32 = std::int32_t;
namespace VLR_UNITY_ID {

// The score block.
constexpr u32 kStageDone = 0x84DF04;
constexpr u32 kPassed = 0x84DF0C;
constexpr u32 kRank = 0x84DF10;
constexpr u32 kCounter1 = 0x84DF1C;  // six words, then the fast-state frames
constexpr u32 kFastFrames = 0x84DF34;
constexpr u32 kPreviousRank = 0x84DF38;
// n counts from 1, so counter(1) is the first word and counter(7) falls on the fast-state frames;
// the loops over 1 to 7 below therefore read or clear that word together with the six counters.
constexpr u32 counter(u32 n) { return kCounter1 + 4 * (n - 1); }
static_assert(counter(6) == 0x84DF30 && counter(7) == kFastFrames);

constexpr u32 kTotals = 0x8447DC;  // s32 per car index
constexpr u32 kStageStartTotal = 0x8446FC;
constexpr u32 kStageScores = 0x8426D4;  // 15 words a car
constexpr u32 kCleanRun = 0x84BCF8;
// Record layout as score_4b9770 writes it: +0 row, +4 kind, +8 points, +12 timer, +16 an offset of
// 26 a row, +20 a single, +24 icon, +28 model, +32 attribute. A timer below 1 marks the record
// free.
constexpr u32 kLines = 0x8444C8;  // ten 36-byte records
constexpr u32 kLineBytes = 36;
constexpr u32 kLineCount = 10;
constexpr u32 kRankBonusIndex = 0x68625C;
constexpr u32 kManagerFlags = 0x7D39F0;
constexpr u32 kPlayerState = rec::kSlotFlags + rec::kPlayerSlot;  // 0x79FB50
static_assert(kPlayerState == 0x79FB50);
constexpr u32 kRequestManager = 0x7F9460;

// Singles of the game's data.
constexpr u32 kFramesToSeconds = 0x62812C;
constexpr u32 kNoClassFactor = 0x628064;
constexpr u32 kClassFactors[3] = {0x6280C0, 0x6282A4, 0x6280B0};
constexpr u32 kDistanceRate = 0x628244;
constexpr u32 kFastRate = 0x5C68E0;
constexpr u32 kFastThreshold = 0x628304;

// Car work fields the score reads.
constexpr u32 kSteer = 354;        // s16
constexpr u32 kPrevPosition = 396; // s16
constexpr u32 kStopFlags = 580;    // byte
constexpr u32 kSecondCounter = 610;
constexpr u32 kContact = 752;
constexpr u32 kPartnerValue = 2930;  // s16
constexpr u32 kPartnerSlot = 3540;
constexpr u32 kFastLimit = 3684, kFastValue = 3688;  // singles

// Bits of the passed car's kFlagsD word, not of the player's. pass_cars sets them and does not
// clear them, so a mark made in one frame still holds when the car is passed in a later one.
constexpr u32 kPassedMark = 0x40, kHalfPoints = 0x400000, kNoPoints = 0x800000;

bool player_running(const PcRaceMemory& m) { return (m.u8(kPlayerState) & 3u) == 2; }

// The steering limits are inclusive: 1499 still counts, 1500 does not. stats_4f2cd0 counts frames
// by this test and the distance score picks its rate by it.
bool fast_state(const T& t, u32 player) {
    const PcRaceMemory& m = *t.memory;
    const s32 steer = m.i16(player + kSteer);
    return m.f32(player + kFastValue) > t.image_f32(kFastThreshold) && steer >= -1499 && steer <= 1499;
}

// The add is unsigned, so a negative amount passed as a word subtracts, and an overflow wraps
// instead of being undefined.
void add_to(const PcRaceMemory& m, u32 at, u32 n) { m.put32(at, m.u32(at) + n); }

}  // namespace VLR_UNITY_ID
}  // namespace

// One frame of scoring: passes, ranks, stage end, counters, then distance. A nonzero low byte from
// the first call ends the whole frame, while the test before the distance part skips that part
// alone.
void T::score_4f2df0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if ((call(0x4957F0, {}) & 0xFFu) != 0) return;
    if ((call(0x4B00D0, {}) & 0xFFu) != 0) pass_cars(false);

    const u32 variant = m.u32(rec::kGameMode);
    if (player_running(m) && (variant == 3 || variant == 4)) {
        const u32 player = m.u32(rec::kPlayerWork);
        // The two rank-change bits are cleared first so that each lasts one frame. Going from rank
        // 3 to 2 sets 0x1000, from 2 to 3 sets 0x2000, and an unchanged rank leaves both clear.
        m.put32(player + rec::car::kFlagsA, m.u32(player + rec::car::kFlagsA) & ~u32{0x3000});
        const auto v = static_cast<std::int16_t>(call(0x49B2D0, {}));
        // From 61 up both rank words take the new rank, so no change is reported; below that the
        // old rank has to be read before kRank is overwritten.
        if (v >= 61) {
            const auto rank = static_cast<std::uint8_t>(call(0x45A2B0, {m.u8(player + rec::car::kPlayerNumber)}));
            m.put8(kRank, rank);
            m.put8(kPreviousRank, rank);
        } else {
            const std::uint8_t old = m.u8(kRank);
            m.put8(kPreviousRank, old);
            const auto rank = static_cast<std::uint8_t>(call(0x45A2B0, {m.u8(player + rec::car::kPlayerNumber)}));
            m.put8(kRank, rank);
            if (rank < old) m.put32(player + rec::car::kFlagsA, m.u32(player + rec::car::kFlagsA) | 0x1000u);
            if (rank > old) m.put32(player + rec::car::kFlagsA, m.u32(player + rec::car::kFlagsA) | 0x2000u);
        }
    }

    pass_cars(true);
    call(0x44FE40, {});

    const u32 g = m.u32(rec::kRaceState);
    // kStageDone is a latch: it is set before the bonus is paid, so further frames in state 19 pay
    // nothing. State 27 sets the same latch without a bonus.
    if (g == 19 && m.u32(kStageDone) == 0) {
        m.put32(kStageDone, 1);
        const X87 seconds = X87(image_f32(kFramesToSeconds)) * X87(static_cast<s32>(call(0x450570, {})));
        stage_bonus_4f2b20(driving::truncate_or(seconds.value));
    }
    if (g == 27 && m.u32(kStageDone) == 0) m.put32(kStageDone, 1);

    stats_4f2cd0();

    // The race state is read again here because the calls above may have changed it since g was
    // taken.
    if (!player_running(m) || call(0x44FF10, {}) != 0 || m.u32(rec::kRaceState) != 16) return;
    const u32 player = m.u32(rec::kPlayerWork);
    // The position difference and its magnitude are 16-bit: -32768 stays.
    const auto diff = static_cast<std::int16_t>(m.u16(player + rec::car::kPosition) - m.u16(player + kPrevPosition));
    // The subtraction wraps at 16 bits, so a step from 65535 to 2 counts as 3. Taking the
    // magnitude makes backward movement score like forward movement.
    const auto moved = static_cast<std::int16_t>(diff < 0 ? -diff : diff);
    float r = 1.0f;
    if (variant == 9) {
        if ((call(0x4B00E0, {}) & 0xFFu) != 0) {
            // A class of 3 or more has no entry in the table and keeps the factor 1, so the index
            // never runs past its three addresses.
            const std::uint8_t cls = m.u8(player + rec::car::kPlace);
            r = cls < 3 ? image_f32(kClassFactors[cls]) : 1.0f;
        } else {
            r = image_f32(kNoClassFactor);
        }
    }
    if ((m.u8(player + kStopFlags) & 0x9Cu) != 0) return;
    float rate = image_f32(kDistanceRate);
    // The fast rate needs the speed to exceed the car's own limit as well as the fast state;
    // otherwise the normal distance rate stays.
    if (fast_state(*this, player) && m.f32(player + rec::car::kSpeed) > m.f32(player + kFastLimit))
        rate = image_f32(kFastRate);
    const float along = rate * static_cast<float>(moved);
    // Kind 0 adds to the total without taking a score line, which a gain paid on each moving frame
    // would otherwise fill up.
    score_4b9770(player, 0, driving::truncate_or(r * along), 0);
}

// Scores the cars the player has just passed. The racing cars sit in slots from 8 and the further
// cars follow them: with 4 racing cars the first call walks 8 to 11 and the second starts at 12.
void T::pass_cars(bool further) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (!player_running(m)) return;
    const u32 player = m.u32(rec::kPlayerWork);
    // Cleared even when the range is empty, so after a call bit 0 tells whether that call found a
    // pass.
    m.put32(player + rec::car::kFlagsC, m.u32(player + rec::car::kFlagsC) & ~u32{3});
    const u32 count_word = further ? rec::kFurtherCount : rec::kRacingCount;
    if (m.i32(count_word) <= 0) return;
    const u32 first = further ? 8u + m.u32(rec::kRacingCount) : 8u;

    // The scratch mark is put back after the loop. The loop body must therefore leave by continue,
    // since a return from inside would keep the 32 bytes reserved.
    const u32 saved = scratch;
    const u32 d = reserve(32);
    const u32 u = d + 16;
    for (s32 j = 0; j < m.i32(count_word); ++j) {
        const u32 k = first + static_cast<u32>(j);
        if ((m.u8(rec::kSlotFlags + k) & 3u) != 2) continue;
        const u32 c = m.u32(rec::work_of_slot(k));
        if ((m.u32(c + rec::car::kFlagsD) & kPassedMark) != 0) continue;
        // The partner car is marked before the distance tests, so it is worth half or nothing even
        // if the pass itself is only found in a later frame, when the player's flags may differ.
        const u32 pflags = m.u32(player + rec::car::kFlagsA);
        if ((pflags & 0x10000u) != 0 && k == m.u32(player + kPartnerSlot))
            m.put32(c + rec::car::kFlagsD,
                    m.u32(c + rec::car::kFlagsD) | ((pflags & 0x4000000u) != 0 ? kNoPoints : kHalfPoints));
        // Positive when the player is further along the route. A car more than 2 units ahead is
        // dropped here, before the vector work; nearer ones are decided by the dot product.
        const s32 behind = s32{m.u16(player + rec::car::kRoutePosition)} - s32{m.u16(c + rec::car::kRoutePosition)};
        if (behind < -2) continue;

        sub_40efa0(d, c + rec::car::kX, player + rec::car::kX);
        const driving::CourseProbe dn = driving::pc_normalize_vector_40ef00(vec(d));
        const driving::CourseProbe un = driving::pc_normalize_vector_40ef00(vec(player + 32));
        for (const auto& [at, v] : {std::pair{d, dn}, std::pair{u, un}}) {
            m.putf(at, v.x);
            m.putf(at + 4, v.y);
            m.putf(at + 8, v.z);
        }
        const u32 type = m.u32(c + rec::car::kState);
        bool skip = false;
        // Type 5 has stricter terms: the second counters may differ by at most 1 and the player
        // must lead by at least 2 units, where other types can count from -2.
        if (type == 5)
            skip = s32{m.u16(player + kSecondCounter)} - s32{m.u16(c + kSecondCounter)} > 1 || behind < 2;
        if (skip || dot_40efd0(d, u).value > 0.0) continue;

        const u32 pc = m.u32(player + rec::car::kFlagsC);
        // Bits 4 to 7 take the type of the last car passed and bit 0 reports a pass: with type 5 a
        // word of 0x30 becomes 0x51.
        m.put32(player + rec::car::kFlagsC, (pc & ~u32{0xF0}) | 1u | ((type & 0xFu) << 4));
        add_to(m, kPassed, 1);
        const u32 marks = m.u32(c + rec::car::kFlagsD);
        m.put32(c + rec::car::kFlagsD, marks | kPassedMark);
        // A car marked for no points still raises the pass count and gets its passed mark; only
        // the score and its line are left out.
        if ((marks & kNoPoints) != 0) continue;

        const bool half = (marks & kHalfPoints) != 0;
        // A partner value below 1 gives the plain award and 1 or more doubles it, but the half
        // mark wins over both. For a further car of type 2 that makes 3750, 7500 or 15000.
        const bool low = m.i16(c + kPartnerValue) < 1;
        s32 points = 0, kind = 3;
        if (!further) {
            points = half ? 6250 : low ? 12500 : 25000;
        } else if (type == 5) {
            points = half ? 12500 : low ? 25000 : 50000;
        } else {
            const s32 base = type < 3 ? 7500 : 750;
            kind = type < 3 ? 2 : 1;
            points = half ? base / 2 : low ? base : 2 * base;
        }
        score_4b9770(player, c, points, kind);
    }
    scratch = saved;
}

// Pays the stage-end bonus and files the stage's score. With 45 seconds, counters 1 to 6 at zero
// and 120 fast frames it is 15000 + 32500 + 2000 = 49500 before the mode 9 extra.
void T::stage_bonus_4f2b20(s32 seconds) {
    using namespace VLR_UNITY_ID;
    static constexpr s32 G[8] = {100000, 50000, 25000, 12500, 12500, 12500, 12500, 750};
    PcRaceMemory& m = *memory;
    u32 c[7];
    for (u32 n = 1; n <= 7; ++n) c[n - 1] = m.u32(counter(n));
    const u32 a = static_cast<u32>(seconds);
    // Sums in unsigned words: the game's adds wrap, C++ signed ones may not.
    u32 bonus = seconds < 60 ? (60u - a) * 1000u : 0u;
    // Each award depends on its counter being exactly zero; a single counted frame loses it, and
    // more frames cost nothing further.
    if (c[0] == 0) bonus += 2500;
    if (c[1] == 0) bonus += 2500;
    if (c[2] == 0) bonus += 5000;
    if (c[3] == 0) bonus += 10000;
    if (c[4] == 0) bonus += 2500;
    if (c[5] == 0) bonus += 10000;
    bonus += static_cast<u32>(static_cast<s32>(c[6] * 1000u) / 60);

    // The clean-run word grows by at most 100 from the counters plus 40 for each second under 60,
    // so the 45-second example adds 700. It accumulates across calls rather than being replaced.
    if (call(0x55A930, {}, kRequestManager) == 0) {
        u32 clean = m.u32(kCleanRun);
        if (c[3] == 0) clean += 25;
        if (c[0] == 0) clean += 10;
        if (c[1] == 0) clean += 10;
        if (c[2] == 0) clean += 25;
        if (c[4] == 0) clean += 15;
        if (c[5] == 0) clean += 15;
        clean += (seconds < 60 ? 60u - a : 0u) * 40u;
        m.put32(kCleanRun, clean);
    }
    if (m.u32(rec::kGameMode) == 9) {
        // An index above 7 adds nothing, which also keeps the read inside the eight entries.
        const u32 index = m.u32(kRankBonusIndex);
        if (index <= 7) bonus += static_cast<u32>(G[index]);
    }
    const u32 player = m.u32(rec::kPlayerWork);
    if ((call(0x4957F0, {}) & 0xFFu) == 0) {
        // s32 / 10 cannot overflow; the product and the +10 wrap as words.
        const u32 shown = static_cast<u32>(static_cast<s32>(bonus) / 10) * 10u + 10u;
        score_4b9770(player, 0, static_cast<s32>(shown), 4);
    }

    // Filed after the bonus went into the total, so the stage's score includes it. The start total
    // then moves up: a start of 1000 and a total of 51000 store 50000, and the next stage counts
    // from 51000.
    const u32 i = m.u32(player + rec::car::kSlot);
    const u32 s = call(0x44C940, {m.u32(player + rec::car::kStageKey)});
    const u32 total = m.u32(kTotals + 4 * i);
    const u32 at = kStageScores + 60 * i + 4 * s + (m.u32(rec::kRaceState) == 19 ? 4u : 0u);
    m.put32(at, total - m.u32(kStageStartTotal));
    m.put32(kStageStartTotal, total);
}

// Counts frames in state 16 for the bonus above. A reset frame clears the counters first and then
// counts itself, so they restart from this frame's own result.
void T::stats_4f2cd0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (m.u32(rec::kRaceState) != 16) return;
    const u32 player = m.u32(rec::kPlayerWork);
    u32 d;
    if ((m.u32(kManagerFlags) & 2u) != 0 || (m.u8(player + rec::car::kFlagsA) & 8u) != 0) {
        for (u32 n = 1; n <= 7; ++n) m.put32(counter(n), 0);
        d = 1;
    } else {
        d = m.u32(kFastFrames) + 1;
    }
    if ((m.u8(player + kStopFlags) & 2u) == 0) add_to(m, counter(4), 1);
    const u32 flags = m.u32(player + rec::car::kFlagsA);
    if ((flags & 0x80000u) != 0 || (m.u8(player + kContact) & 1u) != 0) {
        // The code is bits 2 to 6 of the contact word: 0x15 has bit 0 set and gives code 5, which
        // raises counter 2.
        const u32 code = (m.u32(player + kContact) >> 2) & 0x1Fu;
        if (code == 1) add_to(m, counter(1), 1);
        if (code == 2 || code == 5 || code == 6 || code == 12 || code == 13) add_to(m, counter(2), 1);
    }
    if ((m.u8(player + 6) & 1u) != 0) add_to(m, counter(5), 1);
    if ((flags & 0x20000u) != 0) add_to(m, counter(3), 1);
    if ((flags & 0x400000u) != 0) add_to(m, counter(6), 1);
    // d is written only on a fast frame, so other frames leave the count standing rather than
    // restarting it.
    if (fast_state(*this, player)) m.put32(kFastFrames, d);
}

// Adds points to the car's total and, for a nonzero kind, opens a score line. The total is changed
// first, so points count even when the ten lines are in use.
void T::score_4b9770(u32 car, u32 other, s32 points, s32 kind) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    add_to(m, kTotals + 4 * m.u32(car + rec::car::kSlot), static_cast<u32>(points));
    if (kind == 0) return;
    // kLineCount doubles as "no free record". With three running lines at timers 30, 140 and 141,
    // lines is 3 and late is 2, so the new line gets row 3, offset 104 and timer 142.
    u32 line = kLineCount, lines = 0, late = 0;
    for (u32 k = 0; k < kLineCount; ++k) {
        const s32 timer = m.i32(kLines + kLineBytes * k + 12);
        if (timer < 1 && line == kLineCount) line = k;
        lines += timer >= 1;
        late += timer >= 140;
    }
    if (line == kLineCount) return;
    const u32 r = kLines + kLineBytes * line;
    m.put32(r + 0, lines);
    m.put32(r + 16, 26 * lines + 26);
    m.put32(r + 4, static_cast<u32>(kind));
    m.put32(r + 8, static_cast<u32>(points));
    m.put32(r + 12, 140 + late);
    m.putf(r + 20, 0.0f);
    m.put32(r + 24, 1);
    // Without a car, or for kind 4, the default icon 1 stays and no car fields are read; other
    // must not be used as an address past this point when it is 0.
    if (other == 0 || kind >= 4) {
        m.put32(r + 28, 0);
        m.put32(r + 32, 0);
        return;
    }
    m.put32(r + 28, m.u8(other + rec::car::kModel));
    const std::uint8_t attribute = m.u8(other + rec::car::kModelByte);
    m.put32(r + 32, attribute <= 2 ? attribute : 0u);
    // The same order as the points in pass_cars: the half mark is tested before the partner value,
    // so icon and award agree.
    u32 icon;
    if ((m.u32(other + rec::car::kFlagsD) & kHalfPoints) != 0)
        icon = kind == 3 ? 15 : 13;
    else if (m.i16(other + kPartnerValue) > 0)
        icon = kind == 3 ? 14 : 12;
    else
        icon = kind == 3 ? 17 : 1;
    m.put32(r + 24, icon);
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

// Adds up the positive averages of levels 0 to n, at most five, and divides by 5 whatever n is:
// averages of 80 and 70 with n = 1 give 30. A negative n gives 0.
std::int32_t navi_score_mean_45bf30(const PcRaceMemory& memory, std::int32_t n) {
    if (n < 0) return 0;
    constexpr std::uint32_t kLevels = 0x7F2548, kLevelBytes = 68;
    std::uint32_t sum = 0;
    for (std::int32_t level = 0; level <= n && level <= 4; ++level) {
        const std::uint32_t r = kLevels + kLevelBytes * static_cast<std::uint32_t>(level);
        const std::int32_t count = static_cast<std::int8_t>(memory.u8(r + 64));
        const std::int32_t grades = memory.i32(r + 28);
        // The divisor is at least 1, so INT32_MIN / it cannot overflow.
        const std::int32_t q = grades / (count < 2 ? 1 : count);
        if (q > 0) sum += static_cast<std::uint32_t>(q);
    }
    return static_cast<std::int32_t>(sum) / 5;
}

}  // namespace velora::platform
