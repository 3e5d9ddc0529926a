// The race attack's result level after a finished race (race index not 0),
// by the level before and the player's race position: one table for the
// native variant and the bulk set's translation.
#pragma once

#include <cstdint>

namespace velora::test_support {

struct RaceAttackLevelCase {
    std::uint32_t level, place, after;
};

// Up for a win while above 1, for places 0 to 2 while at most 1; else down
// for places up to 4 while above 0; never below 0, no upper bound.
inline constexpr RaceAttackLevelCase kRaceAttackLevelCases[] = {
    {2, 1, 3}, {2, 0, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 2}, {7, 1, 8}, {3, 3, 2}, {1, 0, 2},
    {1, 2, 2}, {1, 3, 0}, {1, 4, 0}, {1, 5, 1}, {0, 0, 1}, {0, 2, 1}, {0, 3, 0}, {0, 4, 0}, {0, 9, 0},
};

}  // namespace velora::test_support
