// The LAN ratings after a race: every participant's rating, opponents raced
// and grade, moved pairwise by finishing result and rating difference, with
// a factor by the rating's band.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

// The grade thresholds, scale and band factors of the game image, read
// from the run's map.
class LanRating {
public:
    explicit LanRating(const PcRaceMemory& memory) : memory_(memory) {}
    // The first of the 24 thresholds (0x5CED30) that `r` is below;
    // 0xFFFFFFFF when it is below none.
    unsigned grade_of(float r) const;
    // The rating (0 for a negative `r`) and its grade.
    void settle(float* rating, unsigned* grade, float r) const;
    // x86 0x4EF1E0: `r` moved by its band factor times 0, then settled.
    void set_4ef1e0(float* rating, unsigned* grade, float r) const;
    // The band factor of a rating.
    float factor(float rating) const;
    float scale() const;

private:
    const PcRaceMemory& memory_;
};

// The CommRace block holds this many whole 108-byte participant records.
inline constexpr std::uint32_t kLanRatingRecords = 75;

// x86 0x498410: the ratings of one LAN result; sets 0x83670C to 1.
void lan_ratings_498410(PcRaceContext& race);

}  // namespace velora::platform
