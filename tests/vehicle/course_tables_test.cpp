// Course collision tables: grid cells, run searches, run corners, course end
// and the per-polygon accessors, over blocks written by the course builder.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "tests/support/course_builder.h"
#include "tests/support/thrown.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::driving;
using velora::test_support::BuiltCourseLane;
using velora::test_support::CourseLanePlan;
using velora::test_support::CourseRunPlan;
using velora::test_support::thrown;
using velora::test_support::CourseWorldFixture;

// Polygons 0..5 keyed 0, 0, 1, 1, 2, 2: three runs of two quads.
CourseLanePlan paired_runs() {
    CourseLanePlan layout;
    CourseRunPlan run;
    run.quads = 2;
    layout.runs = {run, run, run};
    return layout;
}

TEST(CourseTables, GridCell) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        std::uint32_t cell;
    };
    const Case cases[] = {
        {-3072.0f, -3072.0f, 0},
        {3071.9f, 3071.9f, 255 | 255 << 8},
        {-3100.0f, 0.0f, 0 | 128 << 8},       // -28 / 24 truncates to -1, clamped to 0
        {-3048.1f, -3048.0f, 0 | 1 << 8},     // 23.9 truncates to 23, 24 to 24
        {0.0f, 5000.0f, 128 | 255 << 8},
        {nan, 0.0f, 0 | 128 << 8},            // NaN sums count as 0
        {0.0f, nan, 128},
        {3e9f, -3e9f, 0},                     // beyond 32 bits counts as 0, not the clamp's 255
        {-3e9f, 3e9f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(calc_collision_area(c.x, c.z), c.cell) << c.x << ", " << c.z;
}

struct RunCase {
    short key;
    int hint;
    int count, first, last;
};

TEST(CourseTables, PrimaryRunByHintAndByRangeTable) {
    CourseWorldFixture f;
    f.admit(0, paired_runs());
    const CourseCollisionTables lane = f.tables().lanes[0];
    // The range table answers differently from the keys, so each case shows
    // which source it used: every entry points at polygon 7.
    std::array<std::uint8_t, 12> odd{};
    for (int e = 0; e < 3; ++e) odd[4 * e] = odd[4 * e + 2] = 7;
    CourseCollisionTables ranged = lane;
    ranged.run_table = Bytes(odd.data(), odd.size());

    const RunCase by_keys[] = {
        {1, 2, 2, 2, 3},    // hint carries the key: the run around it
        {1, 3, 2, 2, 3},
        {2, 0, 2, 4, 5},    // hint below: walk forward
        {0, 5, 2, 0, 1},    // hint above: walk back
        {9, 1, 2, 4, 5},    // key clamped to the last key
        {-1, 3, 0, -5, -5}, // nothing below: none
    };
    for (const RunCase& c : by_keys) {
        int first = -5, last = -5;
        EXPECT_EQ(find_primary_course_run(ranged, c.key, c.hint, first, last), c.count) << c.key << "/" << c.hint;
        EXPECT_EQ(first, c.first) << c.key << "/" << c.hint;
        EXPECT_EQ(last, c.last) << c.key << "/" << c.hint;
    }
    const RunCase by_table[] = {{1, -1, 1, 7, 7}, {1, 6, 1, 7, 7}, {2, 99, 1, 7, 7}};
    for (const RunCase& c : by_table) {
        int first = -5, last = -5;
        EXPECT_EQ(find_primary_course_run(ranged, c.key, c.hint, first, last), c.count) << c.hint;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    // The real table agrees with the keys.
    int first = 0, last = 0;
    EXPECT_EQ(find_primary_course_run(lane, 1, -1, first, last), 2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    // The direct-range flag sends even a good hint to the table.
    ranged.run_flag_a = 1;
    EXPECT_EQ(find_primary_course_run(ranged, 1, 2, first, last), 1);
    EXPECT_EQ(first, 7);

    EXPECT_EQ(thrown<std::out_of_range>([&] { find_primary_course_run(lane, 1, -2, first, last); }),
              "invalid negative course hint");
    EXPECT_EQ(thrown<std::out_of_range>([&] { find_primary_course_run(lane, -1, -1, first, last); }),
              "negative course range index");
    // Keys 0, 2 and 4 (a step of 2): key 3, looked for from a hint below or
    // above it, is not there.
    CourseLanePlan gaps = paired_runs();
    for (std::size_t r = 1; r < gaps.runs.size(); ++r) gaps.runs[r].key_step = 2;
    CourseWorldFixture g;
    g.admit(0, gaps);
    const CourseCollisionTables stepped = g.tables().lanes[0];
    for (const int hint : {0, 5}) {
        first = -5, last = -5;
        EXPECT_EQ(find_primary_course_run(stepped, 3, hint, first, last), 0) << hint;
        EXPECT_EQ(first, -5) << hint;
        EXPECT_EQ(last, -5) << hint;
    }
    first = last = 0;
    EXPECT_EQ(find_primary_course_run(stepped, 4, 0, first, last), 2);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 5);
    CourseCollisionTables absent = lane;
    absent.run_flag_b = 0;
    EXPECT_EQ(find_primary_course_run(absent, 1, 2, first, last), 0);
    CourseCollisionTables empty = lane;
    empty.run_count = 0;
    EXPECT_EQ(thrown<std::out_of_range>([&] { find_primary_course_run(empty, 1, 2, first, last); }),
              "course length domain is empty");
}

TEST(CourseTables, SecondaryRunAndItsBlocks) {
    CourseWorldFixture f;
    BuiltCourseLane built = velora::test_support::build_course_lane(paired_runs());
    // Polygon 1 opens a block that polygon 3 closes.
    built.plan.polygons[1].attribute = kPolygonBlockOpen;
    built.plan.polygons[3].attribute = kPolygonBlockClose;
    f.admit_block(1, velora::test_support::write_coli0200(built.plan));
    const CourseCollisionTables lane = f.tables().lanes[1];
    struct Case {
        short key;
        int mode, count, first, last;
    };
    const Case cases[] = {
        {1, 0, 2, 2, 3},
        {2, 0, 2, 4, 5},
        {7, 0, 1, 6, 6},     // no polygon has the key: first = last = k
        {1, 101, 1, 3, 3},   // the block 1..3 is stepped over to its closing polygon
        {1, 103, 1, 3, 3},
        {0, 101, 4, 0, 3},   // the run walks on into the block and stops at its closing polygon
        {7, 101, 1, 6, 6},
    };
    for (const Case& c : cases) {
        int first = -5, last = -5;
        EXPECT_EQ(find_secondary_course_run(lane, c.key, c.mode, first, last), c.count) << c.key << "/" << c.mode;
        EXPECT_EQ(first, c.first) << c.key << "/" << c.mode;
        EXPECT_EQ(last, c.last) << c.key << "/" << c.mode;
    }
    // Without the polygon part there are no flags: nothing is stepped over.
    CourseCollisionTables bare = lane;
    bare.valid = 0;
    for (const Case& c : {Case{1, 101, 2, 2, 3}, Case{0, 103, 2, 0, 1}}) {
        int first = -5, last = -5;
        EXPECT_EQ(find_secondary_course_run(bare, c.key, c.mode, first, last), c.count) << "bare " << c.key;
        EXPECT_EQ(first, c.first) << "bare " << c.key;
        EXPECT_EQ(last, c.last) << "bare " << c.key;
    }
    // Polygon 3 opens a block that never closes: it runs to k (6), and the
    // search reads nothing past polygon 5.
    BuiltCourseLane open = velora::test_support::build_course_lane(paired_runs());
    open.plan.polygons[3].attribute = kPolygonBlockOpen;
    CourseWorldFixture g;
    g.admit_block(1, velora::test_support::write_coli0200(open.plan));
    const CourseCollisionTables unclosed = g.tables().lanes[1];
    for (const Case& c : {Case{2, 101, 1, 6, 6}, Case{1, 101, 5, 2, 6}, Case{0, 103, 2, 0, 1}}) {
        int first = -5, last = -5;
        EXPECT_EQ(find_secondary_course_run(unclosed, c.key, c.mode, first, last), c.count) << "unclosed " << c.key;
        EXPECT_EQ(first, c.first) << "unclosed " << c.key;
        EXPECT_EQ(last, c.last) << "unclosed " << c.key;
    }
    int first = 0, last = 0;
    CourseCollisionTables bad = lane;
    bad.lane = 4;
    EXPECT_EQ(thrown<std::out_of_range>([&] { find_secondary_course_run(bad, 1, 0, first, last); }),
              "course load type outside four selected tables");
}

TEST(CourseTables, SelectedRunFollowsTheSelector) {
    CourseWorldFixture f;
    f.admit(0, paired_runs());
    BuiltCourseLane built = velora::test_support::build_course_lane(paired_runs());
    built.plan.polygons[1].attribute = kPolygonBlockOpen;
    built.plan.polygons[3].attribute = kPolygonBlockClose;
    f.admit_block(2, velora::test_support::write_coli0200(built.plan));
    const CourseWorldTables world = f.tables();
    struct Case {
        std::uint32_t type;
        std::int32_t secondary;
        short key;
        int hint, count, first;
    };
    const Case cases[] = {
        {0, 101, 1, 5, 2, 2},  // type 0: primary with the caller's hint, the secondary hint unused
        {2, 0, 1, 5, 2, 2},
        {2, 101, 1, -1, 1, 3}, // the secondary hint is the search mode
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 10> sel{};
        Bytes s(sel.data(), sel.size());
        s.put32(0, c.type);
        s.puti(4, c.secondary);
        sel[8] = static_cast<std::uint8_t>(c.key);
        int first = -1, last = -1;
        EXPECT_EQ(find_selected_course_run(world, s, c.hint, first, last), c.count) << c.type;
        EXPECT_EQ(first, c.first) << c.type;
    }
    for (std::uint32_t type : {1u, 4u}) {  // lane 1 not loaded; 4 no lane at all
        std::array<std::uint8_t, 10> sel{};
        Bytes s(sel.data(), sel.size());
        s.put32(0, type);
        int first = 0, last = 0;
        EXPECT_EQ(thrown<std::invalid_argument>([&] { find_selected_course_run(world, s, 0, first, last); }),
                  "ground collision course selector/view mismatch");
    }
}

struct RunRecord {
    std::array<std::uint8_t, 10> selector{};
    std::array<std::uint8_t, 88> run{};
    Bytes sel() { return Bytes(selector.data(), selector.size()); }
    Bytes rec() { return Bytes(run.data(), run.size()); }
};

TEST(CourseTables, RunGeometryClampsTheKeyAndReadsTheCorners) {
    CourseWorldFixture f;
    f.admit(0, velora::test_support::flat_and_sloped_lane());
    const CourseCollisionTables lane = f.tables().lanes[0];
    RunRecord r;
    r.sel().put32(0, 0);
    r.selector[8] = 50;  // above the end key 5
    r.rec().putf(12, 9.0f);
    ASSERT_EQ(course_run_geometry_43e570(lane, r.sel(), r.rec(), -1), 1);
    EXPECT_EQ(r.sel().i16(8), 5);
    const Bytes run = r.rec();
    EXPECT_EQ(run.i32(0), 15);
    EXPECT_EQ(run.i32(4), 17);
    struct Corner {
        std::size_t at;
        float x, y, z;
    };
    // The last run: z from -20 (back) to -24 (front), height 1.2 (float sums).
    const float top = 0.4f + 0.4f + 0.4f;
    const Corner corners[] = {
        {36, -6, top, -24}, {48, 6, top, -24}, {60, -6, top, -20}, {72, 6, top, -20}, {8, 0, top, -22}};
    for (const Corner& c : corners) {
        EXPECT_EQ(run.f32(c.at), c.x) << c.at;
        EXPECT_EQ(run.f32(c.at + 4), c.y) << c.at;
        EXPECT_EQ(run.f32(c.at + 8), c.z) << c.at;
    }
    EXPECT_EQ(run.f32(84), 12.0f);
    // Bytes 20..35 are not written.
    for (int b = 20; b < 36; ++b) EXPECT_EQ(r.run[b], 0) << b;
}

TEST(CourseTables, RunWidthReadsOnlyTheRecordsCorners) {
    CourseWorldFixture f;
    f.admit(0, velora::test_support::flat_and_sloped_lane());
    const CourseCollisionTables lane = f.tables().lanes[0];
    RunRecord r;
    r.selector[8] = 1;
    const Bytes run = r.rec();
    for (std::size_t o = 60; o < 84; o += 4) run.putf(o, 0.0f);
    run.putf(60, 3.0f);   // back-left (3, 0, 0)
    run.putf(80, 4.0f);   // back-right (0, 0, 4)
    run.putf(8, 7.0f);    // the centre is cleared all the same
    ASSERT_EQ(course_run_length_43e6c0(lane, r.sel(), run, 0), 1);
    EXPECT_EQ(run.f32(84), 5.0f);
    EXPECT_EQ(run.f32(8), 0.0f);
    EXPECT_EQ(run.i32(0), 3);
    EXPECT_EQ(run.i32(4), 5);
    EXPECT_EQ(run.f32(36), 0.0f);  // corners untouched
}

TEST(CourseTables, RunRecordWhenNothingIsFound) {
    CourseWorldFixture f;
    f.admit(0, velora::test_support::flat_and_sloped_lane());
    const CourseCollisionTables lane = f.tables().lanes[0];
    RunRecord r;
    r.selector[8] = 0xFF;  // key -1
    r.selector[9] = 0xFF;
    r.rec().puti(0, 77);
    r.rec().puti(4, 88);
    r.rec().putf(16, 1.0f);
    // A hint above finds no polygon of key -1: first and last keep their values.
    EXPECT_EQ(course_run_geometry_43e570(lane, r.sel(), r.rec(), 4), 0);
    EXPECT_EQ(r.rec().i32(0), 77);
    EXPECT_EQ(r.rec().i32(4), 88);
    EXPECT_EQ(r.rec().f32(16), 0.0f);
    // Without the polygon part the search is stored and the answer is false.
    CourseCollisionTables no_polygons = lane;
    no_polygons.valid = 0;
    r.selector[8] = 2;
    r.selector[9] = 0;
    EXPECT_EQ(course_run_geometry_43e570(no_polygons, r.sel(), r.rec(), -1), 0);
    EXPECT_EQ(r.rec().i32(0), 6);
    // Short views fail before anything is written.
    std::array<std::uint8_t, 9> short_selector{};
    short_selector[8] = 50;
    EXPECT_THROW(course_run_geometry_43e570(lane, Bytes(short_selector.data(), 9), r.rec(), -1), std::out_of_range);
    EXPECT_EQ(short_selector[8], 50);
    EXPECT_THROW(course_run_geometry_43e570(lane, r.sel(), Bytes(r.run.data(), 87), -1), std::out_of_range);
    // A search refused by its checks writes nothing but the key clamp.
    RunRecord refused;
    refused.selector[8] = 50;
    refused.rec().putf(8, 4.0f);
    EXPECT_THROW(course_run_geometry_43e570(lane, refused.sel(), refused.rec(), -2), std::out_of_range);
    EXPECT_EQ(refused.sel().i16(8), 5);
    EXPECT_EQ(refused.rec().f32(8), 4.0f);
}

TEST(CourseTables, OffsetDirection) {
    CourseWorldFixture f;
    CourseLanePlan layout = velora::test_support::flat_and_sloped_lane();
    layout.runs[1].direction = -300;
    f.admit(0, layout);
    const Bytes geometry = f.tables().lanes[0].polygon_table;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        unsigned polygon;
        float angle;
        bool present;
        std::int32_t result;
    };
    const Case cases[] = {
        {0, 1.5707964f, true, 16384},   // the product is rounded to single before truncation
        {0, -1.0f, true, -10430},
        {4, -1.0f, true, -10730},
        {4, 0.0f, false, 0},
        {0, nan, true, INT32_MIN},
        {4, 1e9f, true, static_cast<std::int32_t>(0x80000000u - 300u)},  // wraps as the game's register does
        {0, -1e9f, true, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(course_collision_offset_direction(geometry, c.polygon, c.angle, c.present), c.result) << c.angle;
    EXPECT_THROW(course_collision_offset_direction(geometry, 18, 0.0f, true), std::out_of_range);
}

TEST(CourseTables, PolygonAccessors) {
    CourseWorldFixture f;
    CourseLanePlan layout = velora::test_support::flat_and_sloped_lane();
    layout.runs[2].flags = 0x1234;
    f.admit(0, layout);
    const CourseCollisionTables lane = f.tables().lanes[0];
    struct Case {
        int polygon;
        bool present;
        std::uint16_t key, flags;
    };
    const Case cases[] = {{7, true, 2, 0x1234}, {17, true, 5, 0}, {-1, true, 0, 0}, {7, false, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(course_length(lane.length_table, c.polygon, c.present), c.key) << c.polygon;
        EXPECT_EQ(course_collision_ext_flags(lane.polygon_table, c.polygon, c.present), c.flags) << c.polygon;
    }
    EXPECT_EQ(thrown<std::out_of_range>([&] { course_length(lane.length_table, -2, true); }),
              "negative course polygon index");
    EXPECT_EQ(thrown<std::out_of_range>([&] { course_collision_ext_flags(lane.polygon_table, -7, true); }),
              "negative course polygon index");
    EXPECT_THROW(course_length(lane.length_table, 18, true), std::out_of_range);
    EXPECT_THROW(course_length(lane.length_table, 0x7FFFFFFF, true), std::out_of_range);
    EXPECT_THROW(course_collision_ext_flags(lane.polygon_table, 0x7FFFFFFF, true), std::out_of_range);

    EXPECT_EQ(course_quad_vertices(lane, 4).f32(0), -6.0f + 4.0f);
    EXPECT_EQ(thrown<std::out_of_range>([&] { course_quad_vertices(lane, -1); }), "negative course polygon index");
    CourseCollisionTables no_polygons = lane;
    no_polygons.valid = 0;
    EXPECT_EQ(thrown<std::invalid_argument>([&] { course_quad_vertices(no_polygons, 0); }),
              "missing course polygon table");
}

TEST(CourseTables, CourseEnd) {
    CourseWorldFixture f;
    CourseLanePlan layout = velora::test_support::flat_and_sloped_lane();
    layout.extra.push_back(velora::test_support::flat_quad(40, 40, 0));  // unkeyed: not the end
    f.admit(0, layout);
    const CourseCollisionTables lane = f.tables().lanes[0];
    std::array<std::uint8_t, 64> zero_header{};
    struct Case {
        Bytes header;
        bool present;
        std::uint16_t end;
    };
    const Case cases[] = {
        {lane.header, true, 5},
        {lane.header, false, 0},
        {Bytes(zero_header.data(), 64), true, 0},  // k = 0
    };
    for (const Case& c : cases) EXPECT_EQ(pc_course_end_position({c.header, c.present, lane.length_table}), c.end);
}

}  // namespace
