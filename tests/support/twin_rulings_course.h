// The differences the course run lookups keep between their native body
// (find_primary_course_run / find_secondary_course_run over the collision
// tables) and the game's routines 0x43D4D0 / 0x43D6E0 over guest memory:
// each a predicate over the laid guest state with its reason, read by the
// course twin table and by the course differential target, so that both
// pass exactly the inputs named here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "vehicle/course_surface.h"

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

// The same for the length index of a polygon of a lane other than 0 or
// one either side of it, as the neighbour lookups ask the branch run
// lookup (route code 0) for them: the place record is laid at `place`.
inline bool plain_branch_run_end_differs_near(platform::PcRaceMemory& m, std::uint32_t lane, std::uint32_t polygon,
                                              std::uint32_t place) {
    if (lane == 0 || lane > 3) return false;
    const auto table = word(m, kSections + 4 * lane, 4);
    if (!table || *table == 0) return false;
    const auto length = word(m, *table + 2 * polygon, 2);
    if (!length) return false;
    const auto s = static_cast<std::int16_t>(*length);
    for (int d = -1; d <= 1; ++d) {
        m.put32(place + kPlaceLane, lane);
        m.put32(place + kPlaceRoute, 0);
        m.put16(place + kPlaceLength, static_cast<std::uint16_t>(s + d));
        if (plain_branch_run_end_differs(m, place)) return true;
    }
    return false;
}

// A lane whose area grid is set while its polygon table word is 0 (a lane
// the installed world never holds: its loader sets both or neither): the
// game's surface search reads the polygon records from address 0 and
// faults there, even under a cell whose area entry is 0 (it walks list 0),
// which the translation keeps on guest memory (the game's own walk); the
// native course world views such a lane without its polygon part, never
// searches a zero cell, and refuses a listed one. Holds when any lane has
// a grid and no polygon table; there the two agree, or the translation
// faults while the native body runs.
inline bool lane_grid_without_polygons(const platform::PcRaceMemory& m) {
    for (std::uint32_t lane = 0; lane < 4; ++lane) {
        const auto grid = word(m, 0x7801E8 + 4 * lane, 4), polygons = word(m, 0x780110 + 4 * lane, 4);
        if (grid && polygons && *grid != 0 && *polygons == 0) return true;
    }
    return false;
}

// The road info 0x43E3B0 of a placement whose lane is not loaded (its
// header word 0): the native body refuses, as the installed world holds no
// view of that lane to search; the game's run lookups find no run in a
// lane without a header, and its routine answers 0 with the centre zeroed,
// which the translation keeps on guest memory. Holds when the placement's
// lane is 0 to 3 and that lane's header word is 0; there the native body
// refuses and the translation answers 0.
inline bool road_info_lane_not_loaded(const platform::PcRaceMemory& m, std::uint32_t place) {
    const auto lane = word(m, place + kPlaceLane, 4);
    if (!lane || *lane > 3) return false;
    const auto header = word(m, kHeaders + 4 * *lane, 4);
    return header && *header == 0;
}

// The road info's centre 0x43E3B0 where a partial sum of the four corners
// leaves the float range: the native body adds the corners in x87 steps,
// each rounded to 24 bits in a double's exponent range (its own reading),
// and scales the sum by a quarter; the game adds them through its vector
// sum 0x40EF40, which stores each sum as a float, so a sum past the
// largest float becomes infinite and one below the smallest normal float
// loses bits. Kept: both agree wherever every partial sum is a normal float
// (any course within a million units of its origin), and the translation
// keeps the game's stores on guest memory. Holds when the four corners the
// record holds (+36, +48, +72, +60), summed per axis in that order, give a
// partial sum that is not zero and outside the normal float range; the
// answer and the corners agree there, the centre is kept apart.
inline bool road_centre_sum_leaves_floats(const platform::PcRaceMemory& m, std::uint32_t info) {
    if (m.find(info, 88) == nullptr) return false;
    for (std::uint32_t axis = 0; axis < 12; axis += 4) {
        driving::X87 sum(0.0f);
        for (const std::uint32_t corner : {36u, 48u, 72u, 60u}) {
            sum = sum + driving::X87(m.f32(info + corner + axis));
            const double v = sum.value < 0 ? -sum.value : sum.value;
            if (v != 0 && !(v >= 1.17549435e-38 && v <= 3.4028234663852886e38)) return true;
        }
    }
    return false;
}

// The road info 0x43E3B0 of a branch placement whose run lookup meets the
// table's end without the key: the game's lookup then answers one polygon
// at the keyed count, one past the lane's polygons, and its routine reads
// that polygon's corners from the guest bytes after the polygon table,
// which the translation keeps (the game's own reading); the native body
// views the installed polygon table and refuses the read past it. Holds
// when the record's first or last polygon, as the lookup wrote it, is not
// below the lane's polygon count (its header's word at +8); there the
// native body refuses and the translation answers.
inline bool road_info_run_past_polygons(const platform::PcRaceMemory& m, std::uint32_t place, std::uint32_t info) {
    const auto lane = word(m, place + kPlaceLane, 4);
    if (!lane || *lane > 3) return false;
    const auto header = word(m, kHeaders + 4 * *lane, 4);
    if (!header || *header == 0) return false;
    const auto count = word(m, *header + 8, 4), first = word(m, info, 4), last = word(m, info + 4, 4);
    if (!count || !first || !last) return false;
    const std::int64_t n = static_cast<std::int32_t>(*count);
    return static_cast<std::int32_t>(*first) >= n || static_cast<std::int32_t>(*last) >= n;
}

// 0x4FB090 (the road placement of a course position) where the primary
// course holds no run at the position (from the hint): the run geometry
// query zeroes the record's point and writes no corner, and the game's
// routine takes the corners from its own frame's leftovers, which its
// translation keeps on guest memory; the native body reads corners it
// zeroed, so its angles are those of empty rows. Kept: the game's callers
// place on runs the course holds, and the native body never hands on a
// stale value. Holds when the geometry query over the lane answers 0 for
// the position and hint; the point agrees there, the angles are kept apart.
inline bool placement_without_a_run(const driving::CourseCollisionTables& lane, std::int16_t position,
                                    std::uint32_t hint) {
    std::array<std::uint8_t, 12> selector{};
    std::array<std::uint8_t, 88> record{};
    selector[8] = static_cast<std::uint8_t>(position), selector[9] = static_cast<std::uint8_t>(position >> 8);
    try {
        return driving::course_run_geometry_43e570(lane, driving::Bytes(selector.data(), selector.size()),
                                                   driving::Bytes(record.data(), record.size()),
                                                   static_cast<std::int32_t>(hint)) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velora::test_support::course_rulings
