// The differences the course run lookups keep between their native body
// (find_primary_course_run / find_secondary_course_run over the collision
// tables) and the game's routines 0x43D4D0 / 0x43D6E0 over guest memory:
// each a predicate over the laid guest state with its reason, read by the
// course twin table and by the course differential target, so that both
// pass exactly the inputs named here.
#pragma once

#include <cstdint>
#include <optional>

#include "bridge/pc_race_memory.h"

namespace velora::test_support::course_rulings {

inline constexpr std::uint32_t kHeaders = 0x780140, kSections = 0x780228, kHeaderSections = 12;
inline constexpr std::uint32_t kPlaceLane = 0, kPlaceRoute = 4, kPlaceLength = 8;

// A guest read that answers nothing where no mapping serves it: the
// predicates never fault where the bodies they judge would.
inline std::optional<std::uint32_t> word(const platform::PcRaceMemory& m, std::uint32_t at, std::size_t n) {
    if (m.find(at, n) == nullptr) return std::nullopt;
    return n == 2 ? m.u16(at) : m.u32(at);
}

// The plain branch lookup (any route code but 101 and 103) ends its run
// where the u16 across two section entries (byte offset 2 last + 1: the high
// byte of one entry and the low byte of the next) stops equalling the
// length index, as the game reads it; the native body over the installed
// tables extends over whole entries, so a run of a length index other than
// 0 is one polygon in the game and the whole run natively. Both are kept:
// the game's lookup serves the translated sets' callers on their guest
// bytes, the native one the native course queries whose neighbours and
// road info rely on whole runs. Holds when the two end tests end the run
// at different polygons, or one of them meets the table's end and the other
// does not (both bodies agree wherever they coincide).
inline bool plain_branch_run_end_differs(const platform::PcRaceMemory& m, std::uint32_t place) {
    const auto lane = word(m, place + kPlaceLane, 4), route = word(m, place + kPlaceRoute, 4);
    const auto length = word(m, place + kPlaceLength, 2);
    if (!lane || !route || !length || *lane > 3 || *route == 101 || *route == 103) return false;
    const auto header = word(m, kHeaders + 4 * *lane, 4), table = word(m, kSections + 4 * *lane, 4);
    if (!header || !table || *header == 0) return false;
    const auto count = word(m, *header + kHeaderSections, 4);
    if (!count || *count > 0x7FFFFFFFu) return false;
    const std::int64_t n = *count;
    const std::int32_t j = static_cast<std::int16_t>(*length);
    const auto entry = [&](std::int64_t offset) { return word(m, *table + static_cast<std::uint32_t>(offset), 2); };
    std::int64_t first = 0;
    for (; first < n; ++first) {
        const auto s = entry(2 * first);
        if (!s) return false;
        if (static_cast<std::int32_t>(*s) == j) break;
    }
    // Each end walk's last polygon, or nothing where it meets the table's end.
    const auto walk = [&](std::int64_t step) -> std::optional<std::int64_t> {
        std::int64_t last = first;
        while (last < n - 1) {
            const auto s = entry(2 * last + step);
            if (!s) return std::nullopt;
            if (static_cast<std::int32_t>(*s) != j) break;
            ++last;
        }
        return last;
    };
    return walk(2) != walk(1);
}

// A lane whose area grid is set while its polygon table word is 0 (a lane
// the installed world never holds: its loader sets both or neither): the
// game's surface search reads the polygon records from address 0 and
// faults there, which the translation keeps on guest memory (the game's
// own walk); the native course world views such a lane without its
// polygon part and finds no polygon in it. Holds when any lane has a grid
// and no polygon table; there the two agree, or the translation faults
// while the native body runs.
inline bool lane_grid_without_polygons(const platform::PcRaceMemory& m) {
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const auto grid = word(m, 0x7801E8 + 4 * lane, 4), polygons = word(m, 0x780110 + 4 * lane, 4);
        if (grid && polygons && *grid != 0 && *polygons == 0) return true;
    }
    return false;
}

}  // namespace velora::test_support::course_rulings
