// The network-car set's course routines over a small course: the run
// lookups, the neighbours, the surface query, the road height with its lane
// fallback, the course placement, the road info and the course start point,
// each beside its native twin where there is one.
#include <cmath>
#include <cstring>
#include <limits>

#include "bridge/x87.h"
#include "network_cars_course_fixture.h"
#include "support/guest_ranges.h"
#include "support/twin_rulings_course.h"
#include "vehicle/road_info.h"

namespace velora::test {
namespace {

using driving::X87;
constexpr std::uint32_t kPlace = kNcData + 0x300, kFirst = kNcData + 0x340, kLast = kNcData + 0x344;
constexpr std::uint32_t kProbe = kNcData + 0x400, kOuts = kNcData + 0x440, kInfo = kNcData + 0x500;

class NetworkCarsCourseRoutinesTest : public NetworkCarsCourseTest {
protected:
    void place(std::uint32_t lane, std::uint32_t route, std::int16_t length) {
        f.put32(kPlace, lane);
        f.put32(kPlace + 4, route);
        f.memory.put16(kPlace + 8, static_cast<std::uint16_t>(length));
    }
    struct RunResult {
        std::uint32_t count, first, last;
    };
    // A run lookup writes its two words with an answer and nothing at all
    // without one: the whole guest difference of every call.
    static test_support::GuestWrites run_writes(const RunResult& r) {
        return r.count == 0 ? test_support::GuestWrites() : test_support::GuestWrites().u32(kFirst, r.first).u32(kLast, r.last);
    }
    RunResult lane0_run(std::uint32_t hint) {
        f.put32(kFirst, 0xEEEE), f.put32(kLast, 0xEEEE);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x43D4D0, {kFirst, kLast}, kPlace, hint);
        const RunResult got{r.eax, f.u32(kFirst), f.u32(kLast)};
        EXPECT_TRUE(diff.wrote(run_writes(got)));
        return got;
    }
    RunResult branch_run() {
        f.put32(kFirst, 0xEEEE), f.put32(kLast, 0xEEEE);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x43D6E0, {kFirst, kLast}, 0, kPlace);
        const RunResult got{r.eax, f.u32(kFirst), f.u32(kLast)};
        EXPECT_TRUE(diff.wrote(run_writes(got)));
        return got;
    }
    // A refused lookup writes nothing anywhere.
    void refused(std::uint32_t x86, std::uint32_t eax, std::uint32_t ecx) {
        f.put32(kFirst, 0xEEEE), f.put32(kLast, 0xEEEE);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(leaf(x86, {kFirst, kLast}, eax, ecx), std::exception);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    // A neighbour found is its one word written; none found, nothing.
    std::uint32_t neighbour(std::uint32_t x86, std::uint32_t polygon, std::uint32_t lane, std::uint32_t& out) {
        f.put32(kOuts, 0xEEEE);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(x86, {kOuts, polygon, lane});
        out = f.u32(kOuts);
        EXPECT_TRUE(diff.wrote(r.eax != 0 ? test_support::GuestWrites().u32(kOuts, out) : test_support::GuestWrites()))
            << std::hex << x86;
        return r.eax;
    }
};

TEST_F(NetworkCarsCourseRoutinesTest, Lane0RunsFromTheTableOrAroundTheHint) {
    struct Case {
        const char* what;
        std::int16_t length;
        std::uint32_t hint;
        std::uint8_t table_flag;
        RunResult want;
    };
    const std::vector<Case> cases = {
        {"no hint: the run table", 1, 0xFFFFFFFF, 0, {2, 2, 3}},
        {"hint beyond the polygons: the table", 2, 6, 0, {2, 4, 5}},
        {"table flag set", 1, 5, 1, {2, 2, 3}},
        {"hint in the run", 1, 3, 0, {2, 2, 3}},
        {"run after the hint", 2, 1, 0, {2, 4, 5}},
        {"run before the hint", 0, 5, 0, {2, 0, 1}},
        {"clamped to the last length index", 9, 0, 0, {2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put8(0x780190, c.table_flag);
        place(0, 0, c.length);
        const RunResult got = lane0_run(c.hint);
        EXPECT_EQ(got.count, c.want.count);
        EXPECT_EQ(got.first, c.want.first);
        EXPECT_EQ(got.last, c.want.last);
        int first = -7, last = -7;
        const int n = driving::find_primary_course_run(native_lane(0), std::min<std::int16_t>(c.length, 2),
                                                       static_cast<int>(c.hint), first, last);
        EXPECT_EQ(static_cast<std::uint32_t>(n), got.count);
        EXPECT_EQ(static_cast<std::uint32_t>(first), got.first);
    }
    // A section count with its top bit set (a damaged course file) and the
    // table flag clear: every hint would fall to the run table at the length
    // index, which lies before the table when that index is negative. Both
    // twins refuse, nothing written; with the flag set the table answers.
    for (const std::uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        f.put32(lanes[0].header() + 12, count);
        for (const std::uint32_t hint : {0xFFFFFFFFu, 0u, 3u}) {
            for (const std::int16_t length : {std::int16_t{-1}, std::int16_t{1}}) {
                SCOPED_TRACE(testing::Message() << std::hex << count << " " << hint << " " << std::dec << length);
                f.put8(0x780190, 0);
                place(0, 0, length);
                refused(0x43D4D0, kPlace, hint);
                int first = -7, last = -7;
                EXPECT_THROW(driving::find_primary_course_run(native_lane(0), length, static_cast<int>(hint), first, last),
                             std::out_of_range);
                EXPECT_EQ(first, -7);
            }
        }
        SCOPED_TRACE(testing::Message() << std::hex << count << ", table flag set");
        f.put8(0x780190, 1);
        place(0, 0, 1);
        const RunResult got = lane0_run(3);
        EXPECT_EQ(got.count, 2u);
        EXPECT_EQ(got.first, 2u);
        EXPECT_EQ(got.last, 3u);
        int first = -7, last = -7;
        EXPECT_EQ(driving::find_primary_course_run(native_lane(0), 1, 3, first, last), 2);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 3);
    }
    f.put32(lanes[0].header() + 12, kPolygonCount);
    // Any non-zero flag byte takes the run table, which here says otherwise
    // than the search around the hint would.
    f.memory.put16(lanes[0].runs() + 4, 3);
    for (const std::uint8_t flag : {1, 2, 0x80}) {
        SCOPED_TRACE(testing::Message() << "flag " << int{flag});
        f.put8(0x780190, flag);
        place(0, 0, 1);
        const RunResult got = lane0_run(2);
        EXPECT_EQ(got.count, 1u);
        EXPECT_EQ(got.first, 3u);
        int first = -7, last = -7;
        EXPECT_EQ(driving::find_primary_course_run(native_lane(0), 1, 2, first, last), 1);
        EXPECT_EQ(first, 3);
        EXPECT_EQ(last, 3);
    }
    f.memory.put16(lanes[0].runs() + 4, 2);
    f.put8(0x780190, 0);
    // Indices that would reach before the run or section table, refused by
    // both twins with nothing written: no length index at all (a count
    // below 1, the top bit set included), a negative length index taken
    // from the run table, a hint below -1.
    struct Refused {
        const char* what;
        std::uint32_t count;
        std::int16_t length;
        std::uint32_t hint;
        std::uint8_t table_flag;
    };
    for (const Refused& c : {Refused{"no length index, from the table", 0, 1, 0xFFFFFFFF, 0},
                             Refused{"no length index, around a hint", 0, 1, 3, 0},
                             Refused{"a count with its top bit set", 0x80000002u, 1, 3, 0},
                             Refused{"negative length index, table flag set", 3, -1, 3, 1},
                             Refused{"negative length index, no hint", 3, -2, 0xFFFFFFFF, 0},
                             Refused{"hint below -1", 3, 1, 0xFFFFFFFE, 0}}) {
        SCOPED_TRACE(c.what);
        f.put32(0x780238, c.count);
        f.put8(0x780190, c.table_flag);
        place(0, 0, c.length);
        refused(0x43D4D0, kPlace, c.hint);
        int first = -7, last = -7;
        EXPECT_THROW(driving::find_primary_course_run(native_lane(0), c.length, static_cast<int>(c.hint), first, last),
                     std::out_of_range);
        EXPECT_EQ(first, -7);
    }
    f.put32(0x780238, 3);
    f.put8(0x780190, 0);
    // Nothing after the hint of that length index: 0, nothing written.
    f.memory.put16(lanes[0].sections() + 8, 0), f.memory.put16(lanes[0].sections() + 10, 0);
    place(0, 0, 2);
    RunResult none = lane0_run(1);
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.first, 0xEEEEu);
    // No header: 0, nothing written.
    f.put32(0x780140, 0);
    none = lane0_run(0xFFFFFFFF);
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.last, 0xEEEEu);
}

TEST_F(NetworkCarsCourseRoutinesTest, BranchRunsPlainAndGrouped) {
    // Plain: the end test reads the u16 across two entries, so a run of
    // length index 0 goes on over following zeros and any other ends at
    // its first polygon.
    struct Case {
        std::uint32_t route;
        std::int16_t length;
        RunResult want;
    };
    // The native twin scans whole entries: where the plain lookup's end
    // test ends the run elsewhere the course ruling holds (ruled true).
    struct Twin {
        Case c;
        bool ruled;
    };
    for (const auto& [c, ruled] : std::vector<Twin>{{{100, 1, {1, 2, 2}}, true},
                                                     {{100, 0, {2, 0, 1}}, false},
                                                     {{100, 7, {1, 6, 6}}, false},
                                                     {{101, 1, {2, 2, 3}}, false},
                                                     {{103, 2, {2, 4, 5}}, false},
                                                     {{101, 7, {1, 6, 6}}, false}}) {
        SCOPED_TRACE(testing::Message() << c.route << " " << c.length);
        place(2, c.route, c.length);
        EXPECT_EQ(test_support::course_rulings::plain_branch_run_end_differs(f.memory, kPlace), ruled);
        const RunResult got = branch_run();
        EXPECT_EQ(got.count, c.want.count);
        EXPECT_EQ(got.first, c.want.first);
        EXPECT_EQ(got.last, c.want.last);
        if (ruled) continue;
        int first = -7, last = -7;
        const int n = driving::find_secondary_course_run(native_lane(2), c.length, static_cast<int>(c.route), first, last);
        EXPECT_EQ(static_cast<std::uint32_t>(n), got.count);
        EXPECT_EQ(static_cast<std::uint32_t>(first), got.first);
        EXPECT_EQ(static_cast<std::uint32_t>(last), got.last);
    }
    // A group from polygon 0 to 2 is stepped over by the grouped lookup.
    f.memory.put16(lanes[2].polygons() + 60, 0x400);
    f.memory.put16(lanes[2].polygons() + 64 * 2 + 60, 0x800);
    place(2, 101, 1);
    const RunResult grouped = branch_run();
    EXPECT_EQ(grouped.first, 2u);
    EXPECT_EQ(grouped.last, 3u);
    // A group from polygon 3 closing on the last polygon 5 ends the run of
    // length index 1 (polygons 2, 3) there, by both twins: the entry after
    // the last polygon lies past the section count, even when it holds the
    // length index.
    f.memory.put16(lanes[2].polygons() + 60, 0), f.memory.put16(lanes[2].polygons() + 64 * 2 + 60, 0);
    f.memory.put16(lanes[2].polygons() + 64 * 3 + 60, 0x400);
    f.memory.put16(lanes[2].polygons() + 64 * 5 + 60, 0x800);
    f.memory.put16(lanes[2].sections() + 2 * kPolygonCount, 1);
    place(2, 101, 1);
    const RunResult closing = branch_run();
    EXPECT_EQ(closing.count, 4u);
    EXPECT_EQ(closing.first, 2u);
    EXPECT_EQ(closing.last, 5u);
    {
        int first = -7, last = -7;
        EXPECT_EQ(driving::find_secondary_course_run(native_lane(2), 1, 101, first, last), 4);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 5);
    }
    f.memory.put16(lanes[2].sections() + 2 * kPolygonCount, 0);
    f.memory.put16(lanes[2].polygons() + 64 * 3 + 60, 0), f.memory.put16(lanes[2].polygons() + 64 * 5 + 60, 0);
    f.memory.put16(lanes[2].polygons() + 60, 0x400), f.memory.put16(lanes[2].polygons() + 64 * 2 + 60, 0x800);
    // Without the lane's polygon table no group is stepped over, by either
    // twin: length index 0 runs over polygons 0 and 1 as if no flag were set.
    f.put32(0x780110 + 4 * 2, 0);
    place(2, 101, 0);
    const RunResult flat = branch_run();
    EXPECT_EQ(flat.count, 2u);
    EXPECT_EQ(flat.first, 0u);
    EXPECT_EQ(flat.last, 1u);
    {
        int first = -7, last = -7;
        EXPECT_EQ(driving::find_secondary_course_run(native_lane(2), 0, 101, first, last), 2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 1);
    }
    f.put32(0x780110 + 4 * 2, lanes[2].polygons());
    // A section count with its top bit set (n - 1 would wrap to the top and
    // let the end scan walk on) is refused by both twins, nothing written.
    for (const std::uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        for (const std::uint32_t route : {100u, 101u}) {
            SCOPED_TRACE(testing::Message() << std::hex << count << " " << std::dec << route);
            f.put32(lanes[2].header() + 12, count);
            place(2, route, 0);
            refused(0x43D6E0, 0, kPlace);
            int first = -7, last = -7;
            EXPECT_THROW(driving::find_secondary_course_run(native_lane(2), 0, static_cast<int>(route), first, last),
                         std::out_of_range);
            EXPECT_EQ(first, -7);
        }
    }
    f.put32(lanes[2].header() + 12, kPolygonCount);
    f.put32(0x780140 + 8, 0);
    EXPECT_EQ(branch_run().count, 0u);
}

TEST_F(NetworkCarsCourseRoutinesTest, NeighboursAlongAndAcrossTheRoad) {
    struct Case {
        const char* what;
        std::uint32_t x86, polygon, lane;
        std::uint32_t found, out;
        bool twin = true;
    };
    // On a branch lane the runs come from the plain branch lookup, whose run
    // of a length index other than 0 is one polygon: no neighbour across,
    // and along only one polygon back, whose edge does not meet. The native
    // twin takes whole runs there (twin false).
    const std::vector<Case> cases = {
        {"forward a run", 0x43DF20, 1, 0, 1, 3},
        {"forward from the last run", 0x43DF20, 4, 0, 0, 0xEEEE},
        {"back a run", 0x43E0D0, 5, 0, 1, 3},
        {"back from the first run", 0x43E0D0, 0, 0, 0, 0xEEEE},
        {"left", 0x43E250, 3, 0, 1, 2},
        {"left of the first", 0x43E250, 2, 0, 0, 0xEEEE},
        {"right", 0x43E300, 2, 0, 1, 3},
        {"right of the last", 0x43E300, 3, 0, 0, 0xEEEE},
        {"branch lane, run 0: right", 0x43E300, 0, 2, 1, 1},
        {"branch lane: back", 0x43E0D0, 5, 2, 0, 0xEEEE, false},
        {"branch lane: right", 0x43E300, 2, 2, 0, 0xEEEE, false},
    };
    const auto twin = [&](std::uint32_t x86, std::uint32_t polygon, std::uint32_t lane, int& out) {
        const driving::CourseCollisionTables t = native_lane(lane);
        const int p = static_cast<int>(polygon);
        return x86 == 0x43DF20   ? driving::coli_get_forward_polygon_number(t, p, out)
               : x86 == 0x43E0D0 ? driving::coli_get_back_polygon_number(t, p, out)
               : x86 == 0x43E250 ? driving::coli_get_left_polygon_number(t, p, out)
                                 : driving::coli_get_right_polygon_number(t, p, out);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t out = 0;
        EXPECT_EQ(neighbour(c.x86, c.polygon, c.lane, out), c.found);
        EXPECT_EQ(out, c.out);
        int native = 0xEEEE;
        if (!c.twin) continue;
        EXPECT_EQ(twin(c.x86, c.polygon, c.lane, native), c.found == 1);
        EXPECT_EQ(static_cast<std::uint32_t>(native), c.out);
    }
    // Lane 1 has no neighbours, whatever its tables hold.
    put_course(1, 0.0f);
    std::uint32_t out = 0;
    for (const std::uint32_t x86 : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) EXPECT_EQ(neighbour(x86, 2, 1, out), 0u);

    // The shared edge: exactly 0.5 apart passes, anything more refuses.
    put_quad(0, 3, {{{10.0f, 1, -10}, {20, 1, -10}, {20.5f, 1, 0}, {10, 1, 0}}});
    EXPECT_EQ(neighbour(0x43DF20, 1, 0, out), 1u);
    put_quad(0, 3, {{{10.0f, 1, -10}, {20, 1, -10}, {20.500002f, 1, 0}, {10, 1, 0}}});
    EXPECT_EQ(neighbour(0x43DF20, 1, 0, out), 0u);
    int native = 0;
    EXPECT_FALSE(driving::coli_get_forward_polygon_number(native_lane(0), 1, native));
    // A corner of NaN: its distance compares false against one half, so the
    // edge meets, in both.
    put_quad(0, 3, {{{10.0f, 1, -10}, {20, 1, -10}, {20, 1, 0}, {10, std::nanf(""), 0}}});
    EXPECT_EQ(neighbour(0x43DF20, 1, 0, out), 1u);
    EXPECT_EQ(out, 3u);
    native = 0;
    EXPECT_TRUE(driving::coli_get_forward_polygon_number(native_lane(0), 1, native));
    EXPECT_EQ(native, 3);
    put_quad(0, 3, {{{10.0f, 1, -10}, {20, 1, -10}, {20, 1, 0}, {10, 1, 0}}});

    // Side kinds step one polygon where the length indices follow; other
    // kinds have no neighbours along the road and none across.
    f.put8(lanes[2].kinds() + 2, 8);
    EXPECT_EQ(neighbour(0x43E0D0, 2, 2, out), 0u);  // polygon 1 is beside it, not behind: the edges do not meet
    f.memory.put16(lanes[2].sections() + 2 * 3, 2);
    f.put8(lanes[2].kinds() + 3, 8);
    put_quad(2, 3, {{{0.0f, 5, -20}, {10, 5, -20}, {10, 5, -10}, {0, 5, -10}}});
    EXPECT_EQ(neighbour(0x43DF20, 2, 2, out), 1u);
    EXPECT_EQ(out, 3u);
    EXPECT_EQ(neighbour(0x43E250, 3, 2, out), 0u);
    // Back from that side kind: the polygon before it where the length
    // indices follow; none where they do not, though the edges still meet.
    EXPECT_EQ(neighbour(0x43E0D0, 3, 2, out), 1u);
    EXPECT_EQ(out, 2u);
    f.memory.put16(lanes[2].sections() + 2 * 3, 4);
    EXPECT_EQ(neighbour(0x43E0D0, 3, 2, out), 0u);
    EXPECT_EQ(out, 0xEEEEu);
    f.memory.put16(lanes[2].sections() + 2 * 3, 2);
    f.put8(lanes[0].kinds() + 1, 0);
    EXPECT_EQ(neighbour(0x43DF20, 1, 0, out), 0u);
    EXPECT_EQ(neighbour(0x43E300, 0, 0, out), 1u);
}

// A branch lane whose header counts no section polygons keeps the
// sections its file left (the loader reads none of them), so its first
// polygon, of a run kind, may stand above section 0: the run behind it would
// begin before the polygon table. Neither twin looks there; both answer no
// neighbour and write nothing.
TEST_F(NetworkCarsCourseRoutinesTest, BackNeighbourOfTheFirstPolygonAboveSectionZero) {
    f.put32(lanes[2].header() + 12, 0);
    for (const std::uint16_t section : {std::uint16_t{1}, std::uint16_t{8}}) {
        SCOPED_TRACE(section);
        f.memory.put16(lanes[2].sections(), section);
        std::uint32_t out = 0;
        EXPECT_EQ(neighbour(0x43E0D0, 0, 2, out), 0u);
        EXPECT_EQ(out, 0xEEEEu);
        int native = 0xEEEE;
        EXPECT_FALSE(driving::coli_get_back_polygon_number(native_lane(2), 0, native));
        EXPECT_EQ(native, 0xEEEE);
    }
}

// A section table a file left falling: the header counts five section
// polygons of six and the last, of a run kind, falls back to section 0, so
// its run ahead (section 1, of two polygons as section 0's) would end past
// the polygon table. A record laid there whose edge meets would show a
// read; both twins answer no neighbour and write nothing. A polygon whose
// run ahead ends inside the table keeps its neighbour.
TEST_F(NetworkCarsCourseRoutinesTest, ForwardNeighbourOfTheLastPolygonOverAFallingSectionTable) {
    f.put32(lanes[0].header() + 12, kPolygonCount - 1);
    f.memory.put16(lanes[0].sections() + 2 * (kPolygonCount - 1), 0);
    // Record 7, past the six: its back edge on polygon 5's front edge.
    put_quad(0, 7, {{{10.0f, 1, -30}, {20, 1, -30}, {20, 1, -20}, {10, 1, -20}}});
    struct Case {
        const char* what;
        std::uint32_t polygon;
        std::uint8_t table_flag;
        std::uint32_t found, out;
    };
    const std::vector<Case> cases = {
        {"the last, from the run table", 5, 0, 0, 0xEEEE},
        {"the last, the table flag set", 5, 1, 0, 0xEEEE},
        {"a run ahead inside the table", 1, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put8(0x780190, c.table_flag);
        std::uint32_t out = 0;
        EXPECT_EQ(neighbour(0x43DF20, c.polygon, 0, out), c.found);
        EXPECT_EQ(out, c.out);
        int native = 0xEEEE;
        EXPECT_EQ(driving::coli_get_forward_polygon_number(native_lane(0), static_cast<int>(c.polygon), native),
                  c.found == 1);
        EXPECT_EQ(static_cast<std::uint32_t>(native), c.out);
    }
    // Runs of one polygon for sections 0 and 1 (sections 0, 1, 2, 2, 2 and
    // the fallen 0): the run ahead of the last polygon is the one record
    // just past the table, laid to meet it.
    const std::uint16_t sections[kPolygonCount] = {0, 1, 2, 2, 2, 0};
    for (std::uint32_t p = 0; p < kPolygonCount; ++p) f.memory.put16(lanes[0].sections() + 2 * p, sections[p]);
    const std::uint16_t runs[6] = {0, 0, 1, 1, 2, 4};
    for (std::uint32_t i = 0; i < 6; ++i) f.memory.put16(lanes[0].runs() + 2 * i, runs[i]);
    put_quad(0, kPolygonCount, {{{10.0f, 1, -30}, {20, 1, -30}, {20, 1, -20}, {10, 1, -20}}});
    for (const std::uint8_t flag : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "one-polygon runs, table flag " << int{flag});
        f.put8(0x780190, flag);
        std::uint32_t out = 0;
        EXPECT_EQ(neighbour(0x43DF20, 5, 0, out), 0u);
        EXPECT_EQ(out, 0xEEEEu);
        int native = 0xEEEE;
        EXPECT_FALSE(driving::coli_get_forward_polygon_number(native_lane(0), 5, native));
        EXPECT_EQ(native, 0xEEEE);
    }
}

TEST_F(NetworkCarsCourseRoutinesTest, SurfaceQueryMatchesItsTwin) {
    constexpr std::uint32_t kOut = kNcData + 0x600;
    for (const std::uint32_t mode : {256u, 7u}) {
        for (const auto& [x, z] : std::vector<std::pair<float, float>>{{5, 5}, {15, -5}, {10, 0}, {25, 5}}) {
            SCOPED_TRACE(testing::Message() << mode << " " << x << " " << z);
            putf(kOut, 0.5f);
            const auto r = leaf(0x43E7E0, {mode, nc_bits(x), kOut, nc_bits(z), kOut + 4, kOut + 8, 0}, 0, 0xABCD0008);
            const driving::RoadCondition n = driving::get_road_cond(native_lane(0), 8, mode, x, 0.5f, z, tuning());
            EXPECT_EQ(r.eax, static_cast<std::uint32_t>(n.polygon));
            EXPECT_EQ(fl(kOut), n.height);
            EXPECT_EQ(f.u16(kOut + 8), n.flags);
            EXPECT_EQ(r.fpu_top, 0u);
        }
    }
}

// Over the same falling section table the last polygon lies past its run
// (section 0's, polygons 0 and 1), so its right neighbour is numbered 6, one
// past the polygon table. The game passes that record to the spline unread
// (side records serve only with a back and a forward neighbour, and a
// polygon at section 0 has no back one): the bytes laid past the table
// change nothing, and the native twin answers the same height rather than
// refusing.
TEST_F(NetworkCarsCourseRoutinesTest, SplineOfTheLastPolygonOverAFallingSectionTable) {
    constexpr std::uint32_t kOut = kNcData + 0x600;
    for (const std::uint32_t lane : {0u, 2u}) {
        f.put32(lanes[lane].header() + 12, kPolygonCount - 1);
        f.memory.put16(lanes[lane].sections() + 2 * (kPolygonCount - 1), 0);
    }
    for (const std::uint32_t lane : {0u, 2u}) {
        SCOPED_TRACE(lane);
        std::uint32_t out = 0;
        ASSERT_EQ(neighbour(0x43E300, 5, lane, out), 1u);
        ASSERT_EQ(out, kPolygonCount);
        std::vector<float> heights;
        for (const float lift : {0.0f, 40.0f}) {
            put_quad(lane, kPolygonCount, {{{20.0f, lift, -20}, {30, lift, -20}, {30, lift, -10}, {20, lift, -10}}});
            putf(kOut, 0.5f);
            const auto r = leaf(0x43E7E0, {1024, nc_bits(15), kOut, nc_bits(-15), kOut + 4, kOut + 8, lane}, 0, 0xABCD0008);
            EXPECT_EQ(r.eax, 5u);
            heights.push_back(fl(kOut));
        }
        EXPECT_EQ(heights[0], heights[1]) << "a record past the table was read";
        const driving::RoadCondition n = driving::get_road_cond(native_lane(lane), 8, 1024, 15, 0.5f, -15, tuning());
        EXPECT_EQ(n.polygon, 5);
        EXPECT_EQ(n.height, heights[0]);
    }
}

TEST_F(NetworkCarsCourseRoutinesTest, RoadHeightTriesTheLaneThenTheFallback) {
    driving::EasyLctPredictionState prediction;
    struct Case {
        const char* what;
        std::uint32_t lane;
        float x, z;
        std::vector<std::uint32_t> dropped;
        std::uint32_t answered;
        float y;
        std::uint32_t polygon, mask;
        std::uint32_t matrix;  // the lane matrix the query put on the matrix stack last
    };
    const std::vector<Case> cases = {
        {"lane 0", 0, 15, -5, {}, 0, 101.0f, 3, 2, kLaneMatrix0},
        {"lane 2", 2, 5, -15, {}, 2, 205.0f, 4, 2, kLaneMatrixBranch},
        {"lane 2 without a grid: lane 0", 2, 5, 5, {2}, 0, 101.0f, 0, 2, kLaneMatrix0},
        {"lane 3 falls back to lane 0, not to 2", 3, 5, 5, {}, 0, 101.0f, 0, 2, kLaneMatrix0},
        {"nothing under the probe: the default", 0, 500, 500, {}, 1, -123.5f, 0xFFFFFFFF, 1, kLaneMatrixBranch},
        {"nothing, no lane 1: still the lane tried last", 0, 500, 500, {}, 1, -123.5f, 0xFFFFFFFF, 1, kLaneMatrix0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        if (i == 4) put_course(1, 0.0f);
        if (i == 5) drop_lane(1);
        for (const std::uint32_t d : c.dropped) f.put32(0x7801E8 + 4 * d, 0);
        put_vec(kProbe, c.x, 150.0f, c.z);
        f.put32(kOuts, 0xEEEE), f.put32(kOuts + 4, 0xEEEE), f.put32(kOuts + 8, 0xEEEE);
        f.calls.clear();
        // The slot above the current one patterned: the query's matrix
        // there shows whole.
        for (std::uint32_t b = 0; b < 64; ++b) f.put8(kNcSlots + 64 + b, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x43ED20, 0, {c.lane, 256, kProbe, kOuts, kOuts + 4, kOuts + 8});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.answered);
        // The height alone of the probe; the road word only on the road.
        auto writes = test_support::GuestWrites().f32(kProbe + 4, c.y).u32(kOuts, c.polygon).u32(kOuts + 8, c.mask);
        if (c.mask == 2) writes.u32(kOuts + 4, c.polygon);
        writes.bytes(kNcSlots + 64, f.read(c.matrix, 64));
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(depth(), 0);
        EXPECT_EQ(current(), kNcSlots);
        // The native rewrite over the same tables and a stack of its own.
        std::vector<std::uint8_t> arena(64 * 64);
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
        const driving::CourseWorldTables world = native_world();
        driving::CourseWorldQuery query{world, stack, prediction};
        driving::CourseProbe probe{c.x, 150.0f, c.z};
        std::uint32_t polygon = 0xEEEE, road = 0xEEEE, mask = 0xEEEE;
        const std::uint32_t lane = driving::get_y_position_43ed20(query, c.lane, 256, probe, &polygon, &road, &mask, -123.5f);
        EXPECT_EQ(lane, c.answered);
        EXPECT_EQ(probe.y, c.y);
        EXPECT_EQ(polygon, c.polygon);
        EXPECT_EQ(mask, c.mask);
        for (const std::uint32_t d : c.dropped) f.put32(0x7801E8 + 4 * d, lanes[d].grid());
    }
}

TEST_F(NetworkCarsCourseRoutinesTest, RoadHeightEntryZeroAndKindZero) {
    // A cell whose entry is 0 never counts as found, even though list 0
    // holds the polygon under the probe.
    const std::uint32_t cell = driving::calc_collision_area(5.0f, 5.0f);
    f.memory.put16(lanes[0].grid() + 2 * cell, 0);
    drop_lane(1);
    put_vec(kProbe, 5.0f, 0.0f, 5.0f);
    auto r = f.run(0x43ED20, 0, {0, 256, kProbe, kOuts, 0, kOuts + 8});
    EXPECT_EQ(f.u32(kOuts), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kOuts + 8), 1u);
    f.memory.put16(lanes[0].grid() + 2 * cell, 8);
    // Kind 0 gives mask 1, as nothing found does, but the height is found;
    // no road polygon for a mask off the road.
    f.put8(lanes[0].kinds(), 0);
    f.put32(kOuts, 0xEEEE), f.put32(kOuts + 4, 0xEEEE), f.put32(kOuts + 8, 0xEEEE);
    for (std::uint32_t b = 0; b < 64; ++b) f.put8(kNcSlots + 64 + b, 0xA5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x43ED20, 0, {0, 256, kProbe, kOuts, kOuts + 4, kOuts + 8});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kOuts, 0)
                               .u32(kOuts + 8, 1)
                               .f32(kProbe + 4, 101.0f)
                               .bytes(kNcSlots + 64, f.read(kLaneMatrix0, 64))));
}

class NetworkCarsPlacementTest : public NetworkCarsCourseRoutinesTest {
protected:
    std::uint32_t branch = 0;
    void SetUp() override {
        NetworkCarsCourseRoutinesTest::SetUp();
        f.stand_in(0x44BDD0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x51u; });
        f.stand_in(0x44BE00, 0, [](TranslatedFixture&, const PcRaceCall&) { return 7u; });
        f.stand_in(0x450560, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x100 + c.args[0]; });
        f.stand_in(0x44C940, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 1; });
        f.stand_in(0x451350, 0, [this](TranslatedFixture&, const PcRaceCall&) { return branch; });
    }
};

TEST_F(NetworkCarsPlacementTest, LaneFallbacksRoutesAndNothingFound) {
    put_course(1, 3.0f);
    struct Case {
        const char* what;
        std::uint32_t hint;
        float x, z;
        std::vector<std::uint32_t> dropped;
        std::uint32_t branch;
        std::uint32_t found;
        std::array<std::uint32_t, 4> record;  // lane, route, length index word, stage key
        std::uint32_t matrix;                  // the lane matrix the height query put on the stack last
    };
    const std::vector<Case> cases = {
        {"hint 0: lane 0", 0, 5, -5, {}, 0, 1, {0, 0, 1, 0x51}, kLaneMatrix0},
        {"hint 4: lane 1", 4, 15, -15, {}, 0, 1, {1, 100, 2, 0x107}, kLaneMatrixBranch},
        {"hint 2, branch 1", 2, 5, 5, {}, 1, 1, {2, 101, 0, 0x107}, kLaneMatrixBranch},
        {"hint 2, branch 2", 2, 5, 5, {}, 2, 1, {2, 0xFFFFFFFF, 0, 0x107}, kLaneMatrixBranch},
        {"hint 2 without lane 2: lane 0", 2, 5, -5, {2}, 1, 1, {0, 0, 1, 0x51}, kLaneMatrix0},
        {"hint 4 without lane 1: lane 0", 4, 5, -15, {1}, 1, 1, {0, 0, 2, 0x51}, kLaneMatrix0},
        {"nothing found", 0, 500, 5, {}, 0, 0, {0, 0, 0, 0}, kLaneMatrixBranch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        branch = c.branch;
        for (const std::uint32_t d : c.dropped) f.put32(0x7801E8 + 4 * d, 0);
        put_vec(kProbe, c.x, 7.0f, c.z);
        // The record and the word after it patterned: a write past its four
        // words shows.
        for (std::uint32_t i = 0; i < 20; i += 4) f.put32(kPlace + i, 0xCCCCCCCC);
        for (std::uint32_t b = 0; b < 64; ++b) f.put8(kNcSlots + 64 + b, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x43F730, 0, {kProbe, kPlace, c.hint});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.found);
        // The record's four words and the height query's matrix; the
        // position is only read.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kPlace, c.record[0])
                                   .u32(kPlace + 4, c.record[1])
                                   .u32(kPlace + 8, c.record[2])
                                   .u32(kPlace + 12, c.record[3])
                                   .bytes(kNcSlots + 64, f.read(c.matrix, 64))));
        EXPECT_EQ(depth(), 0);
        for (const std::uint32_t d : c.dropped) f.put32(0x7801E8 + 4 * d, lanes[d].grid());
    }
}

TEST_F(NetworkCarsCourseRoutinesTest, RoadInfoOfARunThroughTheLaneMatrix) {
    struct Case {
        std::uint32_t lane;
        std::int16_t length;
        float lift;
    };
    f.block(0x7D3120, 0x70);
    putf(0x7D3124 + 4, 0.5f);   // lane 0's area angle
    putf(0x7D3178 + 4, -1.0f);  // the branches'
    for (const Case& c : std::vector<Case>{{0, 1, 100.0f}, {2, 0, 200.0f}}) {
        SCOPED_TRACE(c.lane);
        f.memory.put16(lanes[c.lane].polygons() + 64 * 2 * c.length + 62, 0x7FF0);
        place(c.lane, 0, c.length);
        f.calls.clear();
        const auto r = f.run(0x43E3B0, 0, {kInfo, kPlace, 0xFFFFFFFF});
        EXPECT_EQ(r.eax, 1u);
        const float y = (c.lane == 0 ? 1.0f : 5.0f) + c.lift;
        const float z0 = -10.0f * static_cast<float>(c.length) + 0.0f;
        EXPECT_EQ(f.u32(kInfo), 2u * c.length);
        EXPECT_EQ(f.u32(kInfo + 4), 2u * c.length + 1);
        EXPECT_EQ(vec_bits(kInfo + 36), (std::array<std::uint32_t, 3>{nc_bits(0), nc_bits(y), nc_bits(z0)}));
        EXPECT_EQ(vec_bits(kInfo + 48), (std::array<std::uint32_t, 3>{nc_bits(20), nc_bits(y), nc_bits(z0)}));
        EXPECT_EQ(vec_bits(kInfo + 60), (std::array<std::uint32_t, 3>{nc_bits(0), nc_bits(y), nc_bits(z0 + 10)}));
        EXPECT_EQ(vec_bits(kInfo + 72), (std::array<std::uint32_t, 3>{nc_bits(20), nc_bits(y), nc_bits(z0 + 10)}));
        EXPECT_EQ(vec_bits(kInfo + 8), (std::array<std::uint32_t, 3>{nc_bits(10), nc_bits(y), nc_bits(z0 + 5)}));
        EXPECT_EQ(fl(kInfo + 84), 20.0f);
        EXPECT_EQ(vec_bits(kInfo + 24), (std::array<std::uint32_t, 3>{0, nc_bits(1.0f), 0}));
        // The heading: the area angle in angle units, truncated, plus the
        // polygon's direction, cut to 16 bits and back to radians.
        const float angle = c.lane == 0 ? 0.5f : -1.0f;
        const std::int32_t units = static_cast<std::int32_t>((X87(angle) * X87(10430.378f)).stored()) + 0x7FF0;
        const float heading = (X87(static_cast<std::int16_t>(units)) * X87(std::bit_cast<float>(0x38C90FDBu))).stored();
        EXPECT_EQ(fl(kInfo + 20), heading);
        EXPECT_EQ(f.calls_to(0x44BED0).size(), 1u);
        EXPECT_EQ(f.calls_to(0x44BED0)[0].args[0], c.lane);
        EXPECT_EQ(f.calls_to(0x43D390)[0].args[0], 2u * c.length);
        EXPECT_EQ(depth(), 0);
    }
    // No polygon table: 0, the centre zeroed.
    put_vec(kInfo + 8, 9, 9, 9);
    f.put32(0x780110, 0);
    place(0, 0, 1);
    f.calls.clear();
    EXPECT_EQ(f.run(0x43E3B0, 0, {kInfo, kPlace, 0xFFFFFFFF}).eax, 0u);
    EXPECT_EQ(vec_bits(kInfo + 8), (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_TRUE(f.calls.empty());
}

// The course target's rulings, each on the case it names and on a case
// beside it that it does not: each twin's kept outcome asserted there.
class NetworkCarsCourseRulingsTest : public NetworkCarsCourseRoutinesTest {
protected:
    struct Twins {
        bool native_refused = false, translated_refused = false;
        std::uint32_t native = 0, translated = 0;
        std::array<std::uint8_t, driving::kRoadInfoBytes> native_record{}, translated_record{};
    };
    // The road info of the laid placement on both sides, each record
    // starting from the same unwritten bytes.
    Twins road_info() {
        Twins t;
        const auto unwritten = [this] {
            for (std::uint32_t o = 0; o < driving::kRoadInfoBytes; o += 4) f.put32(kInfo + o, 0xEEEEEEEEu);
        };
        unwritten();
        std::vector<std::uint8_t> arena(64 * 64);
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
        const driving::CourseWorldTables world = native_world();
        driving::PcRoadInfoContext road{&world, &stack, 0.0f, 0.0f};
        try {
            t.native = static_cast<std::uint32_t>(driving::pc_get_cs_road_info_by_cs_len(
                f.memory.bytes(kInfo, driving::kRoadInfoBytes), f.memory.bytes(kPlace, driving::kRoadPlaceBytes), -1, road));
        } catch (const std::exception&) {
            t.native_refused = true;
        }
        std::memcpy(t.native_record.data(), f.memory.at(kInfo, driving::kRoadInfoBytes, false), driving::kRoadInfoBytes);
        unwritten();
        f.calls.clear();
        try {
            t.translated = f.run(0x43E3B0, 0, {kInfo, kPlace, 0xFFFFFFFF}).eax;
        } catch (const std::exception&) {
            t.translated_refused = true;
        }
        std::memcpy(t.translated_record.data(), f.memory.at(kInfo, driving::kRoadInfoBytes, false),
                    driving::kRoadInfoBytes);
        return t;
    }
    static std::uint32_t word(const std::array<std::uint8_t, driving::kRoadInfoBytes>& r, std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, r.data() + at, 4);
        return w;
    }
};

// lane_grid_without_polygons: a lane whose grid stands without its polygon
// table. Under a cell whose area entry is 0 the translation still walks
// list 0 and reads its polygons from address 0, where it faults; the
// native query never searches such a cell and answers as for nothing found
// (the other type, lane 1, is not loaded: the default height). Under a
// cell naming a list both read the missing table and refuse, and a query
// of another lane agrees under the same ruling.
TEST_F(NetworkCarsCourseRulingsTest, ALaneGridWithoutPolygonsFaultsOnlyInTheTranslation) {
    struct Case {
        const char* what;
        std::uint32_t type;
        float x, z;
        bool zero_cell, translation_faults, native_refuses;
        std::uint32_t answered;
        float y;
        std::uint32_t polygon, mask;
    };
    const std::vector<Case> cases = {
        {"a zero cell of the lane without polygons", 0, 5, 5, true, true, false, 1, -123.5f, 0xFFFFFFFF, 1},
        {"a listed cell of the lane without polygons", 0, 5, 5, false, true, true, 0, 0, 0, 0},
        {"the branch lane, whole", 2, 5, -15, false, false, false, 2, 205.0f, 4, 2},
    };
    EXPECT_FALSE(test_support::course_rulings::lane_grid_without_polygons(f.memory));
    f.put32(0x780110, 0);
    EXPECT_TRUE(test_support::course_rulings::lane_grid_without_polygons(f.memory));
    driving::EasyLctPredictionState prediction;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t cell = driving::calc_collision_area(c.x, c.z);
        f.memory.put16(lanes[0].grid() + 2 * cell, c.zero_cell ? 0 : 8);
        std::vector<std::uint8_t> arena(64 * 64);
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
        const driving::CourseWorldTables world = native_world();
        driving::CourseWorldQuery query{world, stack, prediction};
        driving::CourseProbe probe{c.x, 150.0f, c.z};
        std::uint32_t polygon = 0xEEEE, road = 0xEEEE, mask = 0xEEEE, lane = 0;
        bool refused = false;
        try {
            lane = driving::get_y_position_43ed20(query, c.type, 256, probe, &polygon, &road, &mask, -123.5f);
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.native_refuses);
        if (!refused) {
            EXPECT_EQ(lane, c.answered);
            EXPECT_EQ(probe.y, c.y);
            EXPECT_EQ(polygon, c.polygon);
            EXPECT_EQ(mask, c.mask);
        }

        put_vec(kProbe, c.x, 150.0f, c.z);
        f.put32(kOuts, 0xEEEE), f.put32(kOuts + 4, 0xEEEE), f.put32(kOuts + 8, 0xEEEE);
        f.calls.clear();
        if (c.translation_faults) {
            EXPECT_THROW(f.run(0x43ED20, 0, {c.type, 256, kProbe, kOuts, kOuts + 4, kOuts + 8}), std::exception);
            continue;
        }
        const auto r = f.run(0x43ED20, 0, {c.type, 256, kProbe, kOuts, kOuts + 4, kOuts + 8});
        EXPECT_EQ(r.eax, lane);
        EXPECT_EQ(fl(kProbe + 4), probe.y);
        EXPECT_EQ(f.u32(kOuts), polygon);
        EXPECT_EQ(f.u32(kOuts + 8), mask);
    }
}

// road_info_lane_not_loaded: the native body refuses a lane the world does
// not hold, the translation answers 0 with the centre zeroed; a loaded lane
// is no part of the ruling, and there both answer the same record.
TEST_F(NetworkCarsCourseRulingsTest, RoadInfoOfALaneNotLoadedRefusesOnlyNatively) {
    struct Case {
        const char* what;
        std::uint32_t lane;
        bool ruled;
    };
    for (const Case& c : {Case{"lane 3, no header", 3, true}, Case{"lane 1, no header", 1, true},
                          Case{"lane 0, loaded", 0, false}}) {
        SCOPED_TRACE(c.what);
        place(c.lane, 0, 1);
        EXPECT_EQ(test_support::course_rulings::road_info_lane_not_loaded(f.memory, kPlace), c.ruled);
        const Twins t = road_info();
        EXPECT_FALSE(t.translated_refused);
        if (c.ruled) {
            EXPECT_TRUE(t.native_refused);
            EXPECT_EQ(t.translated, 0u);
            for (std::size_t at = 8; at < 20; at += 4) EXPECT_EQ(word(t.translated_record, at), 0u) << at;
        } else {
            EXPECT_FALSE(t.native_refused);
            EXPECT_EQ(t.native, 1u);
            EXPECT_EQ(t.translated, t.native);
            EXPECT_EQ(t.translated_record, t.native_record);
        }
    }
}

// road_info_run_past_polygons: a grouped branch placement whose key the
// lane does not hold. The lookup answers one polygon at the keyed count,
// one past the lane's six; the translation reads its corners from the
// bytes after the table (zeros here, lifted by the lane matrix), the native
// body refuses. A key the lane holds is no part of the ruling.
TEST_F(NetworkCarsCourseRulingsTest, RoadInfoOfARunPastThePolygonsRefusesOnlyNatively) {
    struct Case {
        const char* what;
        std::int16_t key;
        bool ruled;
    };
    for (const Case& c : {Case{"a key the lane does not hold", 7, true}, Case{"a key it holds", 1, false}}) {
        SCOPED_TRACE(c.what);
        place(2, 101, c.key);
        const Twins t = road_info();
        EXPECT_EQ(test_support::course_rulings::road_info_run_past_polygons(f.memory, kPlace, kInfo), c.ruled);
        ASSERT_FALSE(t.translated_refused);
        EXPECT_EQ(t.translated, 1u);
        if (c.ruled) {
            EXPECT_TRUE(t.native_refused);
            EXPECT_EQ(word(t.translated_record, 0), kPolygonCount);
            EXPECT_EQ(word(t.translated_record, 4), kPolygonCount);
            EXPECT_EQ(std::bit_cast<float>(word(t.translated_record, 40)), 200.0f) << "a zero corner, lifted";
        } else {
            EXPECT_FALSE(t.native_refused);
            EXPECT_EQ(t.translated_record, t.native_record);
        }
    }
}

// road_centre_sum_leaves_floats: corners high enough that the sum of four
// passes the largest float. The native body sums in the x87's exponent
// range and keeps the quarter (the corners' height); the game's vector sum
// stores each partial sum as a float and ends infinite. Every other word of
// the record agrees; below the range nothing differs.
TEST_F(NetworkCarsCourseRulingsTest, RoadCentrePastTheFloatRangeIsInfiniteOnlyInTheTranslation) {
    struct Case {
        const char* what;
        float height;
        bool ruled;
    };
    for (const Case& c : {Case{"a sum past the largest float", 2e38f, true},
                          Case{"every partial sum a normal float", 5e37f, false}}) {
        SCOPED_TRACE(c.what);
        put_course(0, c.height);
        place(0, 0, 1);
        // The ruling reads the corners the translation left in the record.
        const Twins t = road_info();
        EXPECT_EQ(test_support::course_rulings::road_centre_sum_leaves_floats(f.memory, kInfo), c.ruled);
        ASSERT_FALSE(t.native_refused);
        ASSERT_FALSE(t.translated_refused);
        EXPECT_EQ(t.native, 1u);
        EXPECT_EQ(t.translated, 1u);
        const float y = std::bit_cast<float>(word(t.native_record, 40));
        if (c.ruled) {
            EXPECT_EQ(std::bit_cast<float>(word(t.native_record, 12)), y) << "the quarter of the four corners";
            EXPECT_EQ(std::bit_cast<float>(word(t.translated_record, 12)), std::numeric_limits<float>::infinity());
            for (std::size_t at = 0; at < driving::kRoadInfoBytes; at += 4)
                if (at < 8 || at >= 20) {
                    EXPECT_EQ(word(t.translated_record, at), word(t.native_record, at)) << at;
                }
        } else {
            EXPECT_EQ(t.translated_record, t.native_record);
        }
    }
}

TEST_F(NetworkCarsCourseRoutinesTest, AreaAnglesAndTheHeadingOfAPolygon) {
    EXPECT_EQ(leaf(0x44BEF0, {0}).eax, 0x7D3124u);
    EXPECT_EQ(leaf(0x44BEF0, {3}).eax, 0x7D3178u);
    f.block(0x7D3120, 0x70);
    putf(0x7D3178 + 4, 1e10f);  // no 32-bit integer: 0x80000000
    f.memory.put16(lanes[2].polygons() + 64 * 4 + 62, 0xFFFF);
    EXPECT_EQ(leaf(0x43D340, {4, 2}).eax, 0x7FFFFFFFu);
    f.put32(0x780110 + 8, 0);
    EXPECT_EQ(leaf(0x43D340, {4, 2}).eax, 0u);
}

TEST_F(NetworkCarsCourseRoutinesTest, CourseStartPointAndTheStageOffset) {
    f.block(0x680AE8, 0x40);
    putf(0x680AE8 + 32, 3.0f);
    putf(0x680AE8 + 36, -4.0f);
    f.stand_in(0x44C2C0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
    const std::uint32_t kPos = kNcData + 0x700;
    put_vec(kPos, 9, 9, 9);
    f.run(0x49F3A0, 0, {kPos, 0});
    EXPECT_EQ(vec_bits(kPos), (std::array<std::uint32_t, 3>{nc_bits(9), nc_bits(9), nc_bits(9)}));
    f.calls.clear();
    f.run(0x44C190, 0, {kPos, 0});
    // Corners C (0, 101, 10) and D (20, 101, 10) of run 0: their midpoint.
    EXPECT_EQ(vec_bits(kPos), (std::array<std::uint32_t, 3>{nc_bits(10), nc_bits(101), nc_bits(10)}));
    EXPECT_EQ(f.calls_to(0x44C2C0).size(), 1u);
    f.run(0x44C190, 0, {kPos, 1});
    EXPECT_EQ(vec_bits(kPos), (std::array<std::uint32_t, 3>{nc_bits(13), nc_bits(97), nc_bits(10)}));

    // The sum of the two corners is rounded to a single before it is
    // halved: corners whose x sum overflows give an infinite x, as the
    // native LAN car start computes it; z stays exact.
    put_vec(lanes[0].polygons() + 12 * 3, 3e38f, 1.0f, 10.0f);
    put_vec(lanes[0].polygons() + 64 + 12 * 2, 3e38f, 1.0f, 10.0f);
    f.run(0x44C190, 0, {kPos, 0});
    EXPECT_EQ(fl(kPos), std::numeric_limits<float>::infinity());
    EXPECT_EQ(fl(kPos + 8), 10.0f);
    put_vec(lanes[0].polygons() + 12 * 3, 0.0f, 1.0f, 10.0f);
    put_vec(lanes[0].polygons() + 64 + 12 * 2, 20.0f, 1.0f, 10.0f);

    // Without lane-0 data the road info writes no corner: the midpoint is
    // that of whatever the frame held, here the words left on the stack.
    f.put32(0x780140, 0);
    std::vector<std::uint8_t> old(0x1000);
    for (std::size_t i = 0; i < old.size(); i += 4) {
        const std::uint32_t two = nc_bits(2.0f);
        std::memcpy(old.data() + i, &two, 4);
    }
    f.write(kNcStackBase + 0xF000, old);
    f.run(0x44C190, 0, {kPos, 0});
    EXPECT_EQ(vec_bits(kPos), (std::array<std::uint32_t, 3>{nc_bits(2), nc_bits(2), nc_bits(2)}));
}

}  // namespace
}  // namespace velora::test
