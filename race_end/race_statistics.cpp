/*
 * Works out a race's count and running average in words outside the book, then files them in the
 * book. bookkeeping_452dd0 has to run before bookkeeping_452e60, which divides by the count the
 * first one left; race_statistics_step later copies both results into the slots they were derived
 * from. Until that step the book's own count and average stay as they were, so working them out
 * again does not count a race twice.
 */
#include "race_end/race_statistics.h"

#include "bridge/x87.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using driving::X87;

constexpr u32 kRaces = 0x7D3AC4;
constexpr u32 kAccumulated = 0x7D3ACC;
constexpr u32 kCounters = 0x7D3AD0;
constexpr u32 kAverages = 0x7D3B30;
constexpr u32 kAccumulatedLan = 0x7D3B50;
constexpr u32 kLastAverage = 0x7D6724;
constexpr u32 kAverageIndex = 0x7D6728;
constexpr u32 kCurrentCount = 0x7D675C;
constexpr u32 kRaceCount = 0x7D6760;
constexpr u32 kLastStage = 0x7D6764;
constexpr u32 kRaceAverage = 0x7D6768;
constexpr u32 kRaceFrames = 0x8367F4;
using race_end_local::kVariant;
using race_end_local::kSelection;
constexpr u32 kStageBranches = 0x5A7AB4;

// An unsigned word as the x87 loads it (exactly, as a 64-bit integer) and
// stores it to single precision.
X87 single_of(u32 v) { return X87(static_cast<float>(static_cast<double>(v))); }

}  // namespace

void race_statistics_step(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 a = m.u32(kSelection) & 0xFFFF;
    const u32 v = m.u32(kVariant) & 0xFFFF;
    m.put16(kRaces, static_cast<std::uint16_t>(m.u16(kRaces) + 1));
    const u32 i = m.u16(kAverageIndex);
    m.put32(kCounters + 4 * (12 * a + i), m.u32(kCurrentCount));
    const u32 j = m.u16(kAverageIndex);
    m.put32(kAverages + 4 * j, m.u32(kLastAverage));
    // The slot that bookkeeping_452dd0 reads with its two arguments in the other order: a = 1 and
    // v = 2 give 4 * 14 = 56 bytes here, and 4 * 2 + 48 * 1 = 56 there.
    m.put32(0x7D3AE0 + 4 * (12 * a + v), m.u32(kRaceCount));
    m.put32(0x7D3AF0 + 4 * (12 * a + v), m.u32(kRaceAverage));
    bookkeeping_453370(race);
    const u32 result = call(race, 0x48B1F0, {});
    m.put32(kAccumulated, m.u32(kAccumulated) + result + m.u32(kRaceFrames));
    const u32 variant = m.u32(kVariant);
    if (variant == 3 || variant == 4) {
        const u32 again = call(race, 0x48B1F0, {});
        m.put32(kAccumulatedLan, m.u32(kAccumulatedLan) + again + m.u32(kRaceFrames));
    }
}

void bookkeeping_453370(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 stages[5] = {0, 0, 0, 0, 0};
    u32 n = 1;
    for (u32 k = 0; k < 4; ++k) {
        const u32 choice = call(race, 0x451350, {k}) & 0xFFFF;
        if (choice == 2) break;
        // Two 16-bit branches per stage, so choice 1 at stage 3 reads byte 14 of the table. At
        // most four choices follow the zero start, which makes stages[4] the last slot written.
        stages[n] = m.u16(kStageBranches + 4 * stages[n - 1] + 2 * choice);
        ++n;
    }
    // Without the last-stage word the final stage of the route is left out: choices 0, 1, 2 end
    // with n = 3, so three stages are walked with the word set and two without.
    const u32 count = m.u32(kLastStage) != 0 ? n : n - 1;
    for (u32 k = 0; k < count; ++k) {
        const u32 stage = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int16_t>(stages[k])));
        const std::int32_t level = static_cast<std::int32_t>(call(race, 0x44C940, {stage}));
        call(race, 0x4505A0, {k});
        if (level < 4)
            call(race, 0x4505F0, {k});
        else
            call(race, 0x4505E0, {});
    }
    m.put32(kLastStage, 0);
}

void bookkeeping_452dd0(PcRaceMemory& m, u32 a, u32 b) {
    m.put32(kRaceCount, m.u32(0x7D3AE0 + 4 * (a & 0xFFFF) + 48 * (b & 0xFFFF)) + 1);
}

void bookkeeping_452e60(PcRaceMemory& m, u32 a, u32 b, u32 value) {
    const X87 n = single_of(m.u32(kRaceCount));
    const X87 p = single_of(m.u32(0x7D3AF0 + 4 * (a & 0xFFFF) + 48 * (b & 0xFFFF)));
    // New average = (old * (n - 1) + value) / n: an old 100, count 3 and value 130 give 330 / 3 =
    // 110. Each intermediate passes through stored(), so merging the steps could change the
    // rounding.
    const X87 c = X87((n - X87(1.0f)).stored());
    const X87 t = X87((p * c).stored());
    const X87 u = X87((t + single_of(value)).stored());
    const double r = (u / n).stored();
    // Truncated to a signed 64-bit integer; what is not finite or lies
    // outside that range stores 0.
    std::int64_t whole = 0;
    if (r == r && r >= -9223372036854775808.0 && r < 9223372036854775808.0) whole = static_cast<std::int64_t>(r);
    m.put32(kRaceAverage, static_cast<u32>(whole));
}

// 3,725,250 ms splits into 1, 2, 5 and 250. Hours are not reduced; the largest 32-bit input gives
// 1193, which still fits its 16 bits.
void race_time_words_449ac0(PcRaceMemory& m, u32 hours, u32 minutes, u32 seconds, u32 millis, u32 ms) {
    m.put16(millis, static_cast<std::uint16_t>(ms % 1000));
    m.put16(hours, static_cast<std::uint16_t>(ms / 3600000));
    m.put16(minutes, static_cast<std::uint16_t>((ms / 60000) % 60));
    m.put16(seconds, static_cast<std::uint16_t>((ms / 1000) % 60));
}

}  // namespace velora::platform
