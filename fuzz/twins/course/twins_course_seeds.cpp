// The seeds of the course differential target (twins_course_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The course twin table's lane: six polygons in three runs of two
// (sections 0, 0, 1, 1, 2, 2; run table entries (0, 1), (2, 3), (4, 5)),
// three length indices; each lookup of the table's cases around a hint,
// from the run table and over the branch lookup's route codes.
void course_lane_table_seeds(const std::string& folder) {
    std::vector<std::uint8_t> lane(32 + 64 + 64 + 32, 0);
    const auto put32 = [&lane](std::size_t at, std::uint32_t v) { std::memcpy(lane.data() + at, &v, 4); };
    const auto put16 = [&lane](std::size_t at, std::uint16_t v) { std::memcpy(lane.data() + at, &v, 2); };
    for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, static_cast<std::uint16_t>(p / 2));
    for (std::uint16_t r = 0; r < 3; ++r)
        put16(96 + 4 * r, static_cast<std::uint16_t>(2 * r)), put16(96 + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
    put32(16, 3), put32(20, 6), put32(24, 6);
    struct Lookup {
        const char* name;
        std::uint8_t branch, lane, flag;
        std::int16_t length;
        std::uint32_t route, hint;
    };
    for (const Lookup& l : {Lookup{"primary_no_hint", 0, 0, 0, 1, 0, 0xFFFFFFFF},
                            Lookup{"primary_hint_beyond", 0, 0, 0, 2, 0, 6},
                            Lookup{"primary_table_flag", 0, 0, 1, 1, 0, 5},
                            Lookup{"primary_hint_in_run", 0, 0, 0, 1, 0, 3},
                            Lookup{"primary_after_hint", 0, 0, 0, 2, 0, 1},
                            Lookup{"primary_before_hint", 0, 0, 0, 0, 0, 5},
                            Lookup{"primary_clamped", 0, 0, 0, 9, 0, 0},
                            Lookup{"primary_hint_below_minus_one", 0, 0, 0, 1, 0, 0xFFFFFFFE},
                            Lookup{"branch_plain_0", 1, 2, 0, 0, 100, 0},
                            Lookup{"branch_plain_1", 1, 2, 0, 1, 100, 0},
                            Lookup{"branch_grouped_101", 1, 2, 0, 1, 101, 0},
                            Lookup{"branch_grouped_103", 1, 2, 0, 2, 103, 0}}) {
        lane[0] = l.branch, lane[1] = l.lane, lane[2] = l.flag;
        put16(6, static_cast<std::uint16_t>(l.length));
        put32(8, l.route), put32(12, l.hint);
        write(folder, "twins_course_fuzz", l.name, lane, false);
    }
    // A group from polygon 0 to 2, stepped over by the grouped lookup.
    put16(160, 0x400), put16(164, 0x800);
    lane[0] = 1, lane[1] = 2;
    put16(6, 1), put32(8, 101);
    write(folder, "twins_course_fuzz", "branch_group_0_to_2", lane, false);
    // The road height in spline mode on lane 2, whose runs past length
    // index 0 are each twin's own (the plain branch run's end): only the
    // probe's height differs, as the ruling keeps.
    write(folder, "twins_course_fuzz", "road_height_spline_branch_lane",
          std::vector<std::uint8_t>{0xC7, 0x05, 0x02, 0x01, 0xF6, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false);
    // The last run (sections 2) under a group that closes on the last
    // polygon and under one that never closes, both route codes; and the
    // grouped lookup on a lane whose polygon table the file left out.
    put16(160, 0), put16(164, 0);
    for (const std::uint16_t close : {0x800, 0})
        for (const std::uint32_t route : {101u, 103u}) {
            put16(168, 0x400), put16(170, close);
            put16(6, 2), put32(8, route);
            write(folder, "twins_course_fuzz",
                  std::string("branch_last_run_group_") + (close != 0 ? "closed_" : "unclosed_") + std::to_string(route),
                  lane, false);
        }
    put16(168, 0), put16(170, 0);
    // A group opening inside the run of length index 1 (polygons 2 and
    // 3) at its second polygon, that never closes and that closes on
    // the last polygon.
    for (const std::uint16_t close : {0, 0x800}) {
        put16(166, 0x400), put16(170, close);
        put16(6, 1), put32(8, 101);
        write(folder, "twins_course_fuzz",
              std::string("branch_group_opening_in_the_run_") + (close != 0 ? "closed_on_the_last" : "unclosed"), lane,
              false);
    }
    put16(166, 0), put16(170, 0);
    lane[3] = 2;
    put16(6, 1), put32(8, 101);
    write(folder, "twins_course_fuzz", "branch_grouped_without_polygons", lane, false);
    // A header whose section polygon count has its top bit set, for the
    // lane-0 lookup from a hint and without one and for the branch
    // lookup: both twins refuse it.
    lane[3] = 0;
    put32(24, 0xFFFFFFFF);
    for (const std::uint32_t hint : {3u, 0xFFFFFFFFu}) {
        lane[0] = 0, lane[1] = 0, lane[2] = 0;
        put16(6, 1), put32(8, 0), put32(12, hint);
        write(folder, "twins_course_fuzz",
              std::string("primary_negative_polygon_count_") + (hint == 3 ? "hint" : "no_hint"), lane, false);
    }
    lane[0] = 1, lane[1] = 2;
    put16(6, 1), put32(8, 100);
    write(folder, "twins_course_fuzz", "branch_negative_polygon_count", lane, false);
    // The largest section count a header holds that is still looked up:
    // the run of length index 0 opens the table, so both twins find it
    // there, end it alike and read nothing past the table.
    put32(24, 0x7FFFFFFF);
    put16(6, 0);
    write(folder, "twins_course_fuzz", "branch_largest_polygon_count", lane, false);
    put32(24, 6);
    // Both lookups on a lane whose header the file left out, which find
    // no run; the grouped lookup of a length index no polygon holds; the
    // lane-0 lookup of a negative length index from a hint.
    lane[3] = 1;
    lane[0] = 0, lane[1] = 0;
    put16(6, 1), put32(8, 0), put32(12, 0xFFFFFFFF);
    write(folder, "twins_course_fuzz", "primary_without_header", lane, false);
    lane[0] = 1, lane[1] = 2;
    put32(8, 100);
    write(folder, "twins_course_fuzz", "branch_without_header", lane, false);
    lane[3] = 0;
    put16(6, 7), put32(8, 101);
    write(folder, "twins_course_fuzz", "branch_grouped_no_such_length", lane, false);
    lane[0] = 0, lane[1] = 0;
    put16(6, static_cast<std::uint16_t>(-1)), put32(8, 0), put32(12, 3);
    write(folder, "twins_course_fuzz", "primary_negative_length_from_a_hint", lane, false);
    // Sections 0, 0, 2, 2, 3, 3: length index 1 held by no polygon,
    // sought from a hint before it and from one after it.
    const std::uint16_t gapped[6] = {0, 0, 2, 2, 3, 3};
    for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, gapped[p]);
    for (const std::uint32_t hint : {0u, 4u}) {
        put16(6, 1), put32(12, hint);
        write(folder, "twins_course_fuzz",
              std::string("primary_missing_length_") + (hint == 0 ? "after_the_hint" : "before_the_hint"), lane, false);
    }
    for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, static_cast<std::uint16_t>(p / 2));
}

// The course target's race area answers (byte 0 from 0x80): the two
// course transforms, and the area angles of lane 0 and of lane 2.
void course_race_area_seeds(const std::string& folder) {
    for (const auto& [pick, lane, name] : {std::tuple<std::uint8_t, std::uint8_t, const char*>{0x80, 0, "area_transform_0"},
                                           {0x81, 0, "area_transform_other"},
                                           {0x82, 0, "area_angles_lane_0"},
                                           {0x82, 2, "area_angles_lane_2"}})
        write(folder, "twins_course_fuzz", name, std::vector<std::uint8_t>{pick, lane, 0, 0, 0}, false);
}

// The time-mark cues of counts 0 (both), 100, 160, 339 and 340 (none).
void course_time_mark_cue_seeds(const std::string& folder) {
    for (const std::int32_t count : {0, 100, 160, 339, 340}) {
        std::vector<std::uint8_t> in(5, 0x83);
        std::memcpy(in.data() + 1, &count, 4);
        write(folder, "twins_course_fuzz", "cues_" + std::to_string(count), in, false);
    }
}

// Its road height at a course type over the laid world (byte 0 from
// 0xC0): lanes at heights 1, 0 and 5 lifted by 100 and 200, every kind 1;
// the twin table's probes: lane 0, lane 2, lane 2 without its grid, lane
// 3 falling back to lane 0, nothing under the probe, a zero area entry,
// a kind-0 polygon, and nothing under the probe without lane 1's grid.
void course_road_height_seeds(const std::string& folder) {
    struct Height {
        const char* name;
        std::uint8_t type, drop;
        float x, z;
        std::uint8_t kind0;
    };
    for (const Height& h : {Height{"height_lane_0", 0, 0, 15, -5, 1}, Height{"height_lane_2", 2, 0, 5, -15, 1},
                            Height{"height_lane_2_no_grid", 2, 1, 5, 5, 1}, Height{"height_lane_3", 3, 0, 5, 5, 1},
                            Height{"height_nothing_under", 0, 0, 500, 500, 1},
                            Height{"height_zero_entry", 0, 2, 5, 5, 1}, Height{"height_kind_0", 0, 0, 5, 5, 0},
                            Height{"height_nothing_no_lane_1_grid", 0, 8, 500, 500, 1}}) {
        std::vector<std::uint8_t> in(56 + 72, 0);
        const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
        in[0] = 0xC0, in[1] = h.type, in[2] = 0, in[3] = h.drop;
        putf(4, h.x), putf(8, 150.0f), putf(12, h.z);
        putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
        for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
        in[36] = h.kind0;
        write(folder, "twins_course_fuzz", h.name, in, false);
    }
    // The ground under the probe by the predicted lane (byte 0 0xC2):
    // lane 0 predicted, lane 1 predicted, and a history of nine lane-1
    // slots that turns the prediction to lane 1.
    for (const auto& [name, index_and_lane, slots] :
         {std::tuple<const char*, std::uint8_t, std::uint16_t>{"ground_lane_0", 0x00, 0},
          {"ground_lane_1", 0x10, 0}, {"ground_history_to_lane_1", 0x03, 0x01FF}, {"ground_zero_entry", 0x00, 0}}) {
        std::vector<std::uint8_t> in(56 + 72, 0);
        const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
        in[0] = 0xC2, in[1] = index_and_lane;
        // The last: the cell under the probe names area entry 0, whose
        // list holds the polygon the surface query then finds.
        if (std::string(name) == "ground_zero_entry") in[3] = 2;
        putf(4, 15.0f), putf(8, 150.0f), putf(12, -5.0f);
        putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
        for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
        std::memcpy(in.data() + 54, &slots, 2);
        write(folder, "twins_course_fuzz", name, in, false);
    }
    // The road info of a placement over the same world (odd byte 0):
    // lane 0 by the run table and around a hint, lane 2 by its plain
    // and grouped routes, lane 3 not loaded.
    struct Info {
        const char* name;
        std::uint8_t lane, route;
        std::int16_t length, hint;
        // Byte 3 of the world (twins_course_world.h): 4 clears lane 1's
        // polygon table, its run found all the same.
        std::uint8_t drop = 0;
    };
    for (const Info& i : {Info{"road_info_lane_0", 0, 0, 1, -1}, Info{"road_info_lane_0_hint", 0, 0, 2, 3},
                          Info{"road_info_lane_2_plain", 2, 1, 1, -1}, Info{"road_info_lane_2_grouped", 2, 2, 0, -1},
                          Info{"road_info_lane_3", 3, 0, 1, -1},
                          Info{"road_info_lane_1_without_polygons", 1, 0, 1, -1, 4}}) {
        std::vector<std::uint8_t> in(56 + 72, 0);
        const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
        in[0] = 0xC1, in[1] = i.lane, in[2] = i.route, in[3] = i.drop;
        std::memcpy(in.data() + 4, &i.length, 2);
        std::memcpy(in.data() + 6, &i.hint, 2);
        putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
        for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
        write(folder, "twins_course_fuzz", i.name, in, false);
    }
    // The road placement over the context's course world (byte 0 0xC3):
    // six runs of three kind-1 quads, four units long, flat then
    // climbing, keys 0 to 5; a position on a flat run and on a climbing
    // one without a hint, one from a hint, one past the last key, and
    // one over corners lifted apart (a banked run).
    struct Place {
        const char* name;
        std::int16_t position;
        std::uint8_t hint;
        bool banked;
    };
    for (const Place& p : {Place{"placement_flat", 1, 0x80, false}, Place{"placement_climbing", 3, 0x80, false},
                           Place{"placement_from_a_hint", 4, 9, false}, Place{"placement_past_the_keys", 9, 0x80, false},
                           Place{"placement_banked", 2, 0x80, true}}) {
        std::vector<std::uint8_t> in(40 + 2 * 18, 0);
        in[0] = 0xC3, in[1] = 5, in[2] = 2;
        std::memcpy(in.data() + 3, &p.position, 2);
        in[5] = p.hint;
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        if (p.banked)
            for (std::size_t q = 6; q < 9; ++q) in[40 + 2 * q] = 16, in[41 + 2 * q] = static_cast<std::uint8_t>(-8);
        write(folder, "twins_course_fuzz", p.name, in, false);
    }
    // The route progress (0xC4) and the local player's (0xC5) over the
    // same course: a car a quarter into the first run, one midway along
    // a climbing run, one on a banked run, and a length index past the
    // keys.
    struct Progress {
        const char* name;
        std::uint8_t pick;
        float x, z;
        std::int16_t length;
        bool banked;
    };
    for (const Progress& g : {Progress{"progress_first_run", 0xC4, 0, -1, 0, false},
                              Progress{"progress_climbing", 0xC4, 2, -14, 3, false},
                              Progress{"progress_banked", 0xC4, -1, -10, 2, true},
                              Progress{"progress_past_the_keys", 0xC4, 0, -1, 9, false},
                              Progress{"progress_local_player", 0xC5, 1, -6, 1, false},
                              Progress{"progress_local_banked", 0xC5, -1, -10, 2, true},
                              // The local player's through the player car
                              // control's call service (0xCA), and one
                              // before the first key, which both refuse.
                              Progress{"control_progress_local_player", 0xCA, 1, -6, 1, false},
                              Progress{"control_progress_banked", 0xCA, -1, -10, 2, true},
                              Progress{"control_progress_before_the_keys", 0xCA, 0, -1, -1, false}}) {
        std::vector<std::uint8_t> in(96, 0);
        in[0] = g.pick, in[1] = 5, in[2] = 2;
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        if (g.banked)
            for (std::size_t q = 6; q < 9; ++q) in[40 + 2 * q] = 16, in[41 + 2 * q] = static_cast<std::uint8_t>(-8);
        const float y = 0.5f;
        std::memcpy(in.data() + 76, &g.x, 4);
        std::memcpy(in.data() + 80, &y, 4);
        std::memcpy(in.data() + 84, &g.z, 4);
        std::memcpy(in.data() + 89, &g.length, 2);
        const std::uint16_t course = static_cast<std::uint16_t>(g.length * 4);
        std::memcpy(in.data() + 91, &course, 2);
        in[93] = 2;
        write(folder, "twins_course_fuzz", g.name, in, false);
    }
    // A car far from the run its placement names (a course position
    // beyond 256): its two distances are large and their sum the run's
    // length, and the two rules' quotients part by far more than a
    // ten-thousandth of the progress, within the bound of their roundings.
    {
        std::vector<std::uint8_t> in(96, 0);
        in[0] = 0xC4, in[1] = 5, in[2] = 2;
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        const float x = 0.0f, y = -131073.0f, z = 131073.0f;
        const std::int16_t length = 1;
        const std::uint16_t course = 257;
        std::memcpy(in.data() + 76, &x, 4);
        std::memcpy(in.data() + 80, &y, 4);
        std::memcpy(in.data() + 84, &z, 4);
        std::memcpy(in.data() + 89, &length, 2);
        std::memcpy(in.data() + 91, &course, 2);
        in[93] = 1;
        write(folder, "twins_course_fuzz", "progress_far_from_its_run", in, false);
    }
    // The route progress and the local player's of a car on a branch
    // lane (the course's block admitted as lane 2 too, byte 7's bit 0),
    // by the plain and the grouped route, and past the branch's keys.
    struct Branch {
        const char* name;
        std::uint8_t pick, route;
        std::int16_t length;
    };
    for (const Branch& b : {Branch{"progress_branch_plain", 0xC4, 1, 1}, Branch{"progress_branch_grouped", 0xC4, 2, 2},
                            Branch{"progress_branch_past_its_keys", 0xC4, 1, 20},
                            Branch{"progress_local_branch", 0xC5, 1, 1}, Branch{"control_progress_branch", 0xCA, 1, 1}}) {
        std::vector<std::uint8_t> in(96, 0);
        in[0] = b.pick, in[1] = 5, in[2] = 2, in[7] = 1;
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        const float x = 0.0f, y = 0.5f, z = -1.0f;
        std::memcpy(in.data() + 76, &x, 4);
        std::memcpy(in.data() + 80, &y, 4);
        std::memcpy(in.data() + 84, &z, 4);
        in[88] = b.route;
        std::memcpy(in.data() + 89, &b.length, 2);
        const std::uint16_t course = static_cast<std::uint16_t>(b.length * 4);
        std::memcpy(in.data() + 91, &course, 2);
        in[93] = 2, in[94] = 1;
        write(folder, "twins_course_fuzz", b.name, in, false);
    }
    // The route progress of a car a subnormal distance from its run's
    // C-D edge, at course position 0: the progress is subnormal, and
    // the two rules' values, a 24-bit midpoint of the float's grid on
    // one side and a double beside it on the other, store one step of
    // 2^-149 apart (0x2A81 against 0x2A82 steps; then twice the first
    // negative step against -0, under two normals). The inputs as found.
    for (const auto& [name, hex] : std::initializer_list<std::pair<const char*, const char*>>{
             {"progress_subnormal_on_a_midpoint",
              "c405020000000000000c000100000c000100000c030100000c030000000c030100000c00010000000001010000000000"
              "00000000000000000000000000000000000000000000c00281000000c30502000000000006aa00800000000000000000"
              "0000000000000000000000000000000000000000000000000000000000000000000000ffffffffffffffffffffffffff"
              "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
              "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffff010c1900000000800000000c19ff"},
             {"progress_half_a_step_below_zero",
              "c405020000002c00000c000100000c000100000c030100000000000000c30502040f0009b300000000000c0001000000"
              "000000000000000000ffffffffffffffffffff0000000000000000b3870d00000000000002"},
             {"progress_half_a_step_below_zero_other_normal",
              "c405020000000000000c0001000100000d030100000c0001000000000000000000000c0001000100000d030100000c00"
              "010000000000000000000000000000000000000000000000000000008000000000000000020000"}})
        write(folder, "twins_course_fuzz", name, hex_bytes(hex), false);
    // The ground queries through the traffic router's rows over the
    // same course (0xC6 0x43EB60, 0xC7 0x43ED20, 0xC8 0x43F110 on the
    // ordinary road), and a wheel's ground through the passenger-mode
    // control (0xC9): a probe over a flat run and over a climbing one
    // from a polygon, off the course with and without a polygon word,
    // in the spline mode, each word the caller may leave out left out
    // alone and all three, the first types of 0x43ED20 (lane 0, lanes 1
    // and 3 not loaded), a prediction of lane 1 and a history turning
    // to it; each wheel of a car at (0, 0.5, -2) with its radius, one
    // over no road and one on a lane not loaded.
    struct Ground {
        std::string name;
        std::uint8_t pick, mode, first, outs, prediction;
        float x, z;
        std::uint8_t polygon;
        std::uint16_t slots;
    };
    std::vector<Ground> grounds;
    for (const std::uint8_t pick : {0xC6, 0xC7, 0xC8}) {
        const std::string row = pick == 0xC6 ? "43EB60" : pick == 0xC7 ? "43ED20" : "43F110";
        const auto named = [&](const char* what) { return "ground_router_" + row + "_" + what; };
        grounds.push_back({named("flat"), pick, 0, 0, 0, 0, 0.0f, -1.0f, 0x80, 0});
        grounds.push_back({named("climbing_from_a_polygon"), pick, 0, 0, 0, 0, 2.0f, -14.0f, 7, 0});
        grounds.push_back({named("off_the_course"), pick, 0, 0, 0, 0, 500.0f, 500.0f, 0x80, 0});
        grounds.push_back({named("off_the_course_from_a_polygon"), pick, 0, 0, 0, 0, 500.0f, 500.0f, 3, 0});
        grounds.push_back({named("spline"), pick, 1, 0, 0, 0, 1.0f, -6.0f, 0x80, 0});
        for (const std::uint8_t outs : {1, 2, 4, 7})
            grounds.push_back({"ground_router_" + row + "_words_left_out_" + std::to_string(outs), pick, 0, 0, outs, 0,
                               0.0f, -1.0f, 0x80, 0});
        grounds.push_back({named("all_left_out_off_the_course"), pick, 0, 0, 7, 0, 500.0f, 500.0f, 0x80, 0});
        grounds.push_back({named("predicted_lane_1"), pick, 0, 0, 0, 0x10, 0.0f, -1.0f, 0x80, 0});
        grounds.push_back({named("history_to_lane_1"), pick, 0, 0, 0, 0x03, 0.0f, -1.0f, 0x80, 0x01FF});
    }
    // 0x43EB60 as the race HUD's navigation sight asks it (bit 6 of
    // the prediction byte): over a flat run, a climbing one from a
    // polygon, off the course, and with a history turning to lane 1.
    grounds.push_back({"ground_sight_flat", 0xC6, 0, 0, 0, 0x40, 0.0f, -1.0f, 0x80, 0});
    grounds.push_back({"ground_sight_climbing_from_a_polygon", 0xC6, 0, 0, 0, 0x40, 2.0f, -14.0f, 7, 0});
    grounds.push_back({"ground_sight_off_the_course", 0xC6, 0, 0, 0, 0x40, 500.0f, 500.0f, 0x80, 0});
    grounds.push_back({"ground_sight_history_to_lane_1", 0xC6, 0, 0, 0, 0x43, 0.0f, -1.0f, 0x80, 0x01FF});
    for (const std::uint8_t first : {1, 3}) {
        grounds.push_back({first == 1 ? "ground_router_43ED20_type_1" : "ground_router_43ED20_type_3", 0xC7, 0, first,
                           0, 0, 0.0f, -1.0f, 0x80, 0});
    }
    // Over the course with its block as the branch lane 2 too: that
    // lane first, and the prediction of lane 2.
    const std::size_t plain = grounds.size();
    grounds.push_back({"ground_router_43ED20_branch_type_2", 0xC7, 0, 2, 0, 0, 0.0f, -1.0f, 0x80, 0});
    grounds.push_back({"ground_router_43EB60_branch_predicted", 0xC6, 0, 0, 0, 0x20, 0.0f, -1.0f, 0x80, 0});
    grounds.push_back({"ground_router_43F110_branch_predicted", 0xC8, 0, 0, 0, 0x20, 0.0f, -1.0f, 0x80, 0});
    for (const Ground& g : grounds) {
        std::vector<std::uint8_t> in(100, 0);
        in[0] = g.pick, in[1] = 5, in[2] = 2, in[3] = g.mode, in[4] = g.first, in[5] = g.outs, in[6] = g.prediction;
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        const float y = 10.0f;
        std::memcpy(in.data() + 76, &g.x, 4);
        std::memcpy(in.data() + 80, &y, 4);
        std::memcpy(in.data() + 84, &g.z, 4);
        in[88] = g.polygon;
        std::memcpy(in.data() + 97, &g.slots, 2);
        if (static_cast<std::size_t>(&g - grounds.data()) >= plain) in[7] = 1;
        write(folder, "twins_course_fuzz", g.name, in, false);
    }
    struct Wheel {
        const char* name;
        std::uint8_t wheel, lane;
        float x, z;
        std::uint8_t polygon;
    };
    for (const Wheel& w : {Wheel{"wheel_front_left", 0, 0, -1.0f, -1.0f, 0x80}, Wheel{"wheel_front_right", 1, 0, 1.0f, -1.0f, 0x80},
                           Wheel{"wheel_rear_left", 2, 0, -1.0f, 1.0f, 3}, Wheel{"wheel_rear_right", 3, 0, 1.0f, 1.0f, 4},
                           Wheel{"wheel_over_no_road", 0, 0, 400.0f, 400.0f, 0x80},
                           Wheel{"wheel_on_a_lane_not_loaded", 1, 2, 1.0f, -1.0f, 0x80}}) {
        std::vector<std::uint8_t> in(120, 0);
        in[0] = 0xC9, in[1] = 5, in[2] = 2, in[3] = w.wheel, in[4] = w.lane;
        // The car's model, and its layout's radii 0.3 to 0.6.
        in[103] = static_cast<std::uint8_t>(2 + 7 * w.wheel);
        for (std::size_t k = 0; k < 4; ++k) {
            const float radius = 0.3f + 0.1f * static_cast<float>(k);
            std::memcpy(in.data() + 104 + 4 * k, &radius, 4);
        }
        for (std::size_t r = 0; r < 6; ++r) {
            in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
            in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
            in[11 + 5 * r] = 1;
        }
        const float body[3] = {0.0f, 0.5f, -2.0f}, point[3] = {w.x, 0.0f, w.z};
        std::memcpy(in.data() + 76, body, 12);
        in[88] = w.polygon;
        std::memcpy(in.data() + 89, point, 12);
        write(folder, "twins_course_fuzz", w.name, in, false);
    }
}

// The course target's surface pairs (byte 0 from 0xA0, by its
// remainder by 20, twins_course_surface.h) over the road height's world:
// a quad of a course's size with tilted normals and four neighbours
// beside it, each row once, then the patch with every neighbour, the
// surface query in spline and first-vertex modes, on a branch lane and
// on entry 0, and each neighbour and the section lookup at every polygon
// byte.
void course_surface_seeds(const std::string& folder) {
    constexpr std::uint32_t kSurfaceRows[] = {0x43CB40, 0x43CBC0, 0x43CC90, 0x43DE80, 0x43CD50, 0x4953F0,
                                              0x494B90, 0x495340, 0x4951D0, 0x494E20, 0x494D30, 0x494EE0,
                                              0x401810, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E7E0,
                                              0x494A70, 0x43D340};
    struct Surface {
        std::string name;
        std::uint32_t row;
        std::uint8_t lane, polygon, entry, mode, given;
        float x, z;
        // The six polygon kinds of each lane: every one of run kind 1,
        // else this list's (0 neither a run nor a strip, 8 a strip, 20
        // a run of the upper kinds).
        std::array<std::uint8_t, 6> kinds{1, 1, 1, 1, 1, 1};
        // The lanes' tables as a course file may lay them otherwise
        // (byte 3's bits 5 and 6, twins_course_world.h) and the polygons
        // in one column (bit 7): 0 as laid.
        std::uint8_t tables = 0;
        // The polygon an axis-aligned rectangle: its opposite edges
        // parallel, so the patch's parameter along z is a straight
        // line's, not a quadratic's root.
        bool rectangle = false;
        // Five section polygons of six and a last section falling back
        // to 0 (byte 164's bit 4).
        bool falling = false;
        // Lane 2's header counting no section polygons, its sections
        // what the file left (byte 164's bit 5).
        bool unread = false;
        // With the falling sections, the last polygon a run polygon
        // rather than a strip (byte 164's bit 6).
        bool run_last = false;
        // The course-wide probe's x and z (floats at 4 and 12).
        float probe_x = 5.5f, probe_z = -4.75f;
        // Every polygon's flag byte (bytes 128 to 145): 1 a triangle,
        // 2 a split quad, 4 taken at once.
        std::uint8_t flags = 0;
        // The record's corners where neither of the two above.
        const float* corners = nullptr;
        // The lane history's sixteen slots (bytes 232 to 247, over the
        // normals' first words, which the history's row does not read),
        // its index (byte 165) and the lane it predicted last (byte 166).
        bool history = false;
        std::array<std::uint8_t, 16> slots{};
        std::uint8_t index = 0, predicted = 0;
    };
    const float quad[12] = {1234.375f, 2.5f, -871.25f, 1246.5f, 3.0f, -870.75f,
                            1245.875f, 4.25f, -860.5f, 1233.75f, 3.5f, -861.125f};
    const float rectangle[12] = {1234.0f, 2.5f, -871.0f, 1246.0f, 3.0f, -871.0f,
                                 1246.0f, 4.25f, -861.0f, 1234.0f, 3.5f, -861.0f};
    const float normals[12] = {0.1f, 0.99f, 0.0f, 0.0f, 0.98f, 0.2f, -0.1f, 0.97f, 0.1f, 0.0f, 1.0f, 0.0f};
    // A trapezoid turned so that its front and back edges run along z;
    // a quad whose edges cross; a quad of one point.
    const float turned[12] = {1234.0f, 2.5f, -871.0f, 1234.0f, 3.0f, -861.0f,
                              1244.0f, 4.25f, -863.0f, 1244.0f, 3.5f, -869.0f};
    const float crossed[12] = {1236.0f, 2.5f, -869.0f, 1240.0f, 3.0f, -873.0f,
                               1235.0f, 4.25f, -867.0f, 1241.0f, 3.5f, -863.0f};
    const float point[12] = {1240.0f, 3.0f, -866.0f, 1240.0f, 3.0f, -866.0f,
                             1240.0f, 3.0f, -866.0f, 1240.0f, 3.0f, -866.0f};
    std::vector<Surface> surfaces;
    // The patch parameters over them: the turned trapezoid's at a point
    // within it, the crossed quad's where its first root is the nearer
    // the middle, the point's (no parameters: the centre), each with
    // and without the neighbours.
    for (const auto& [name, corners, x, z] :
         {std::tuple<const char*, const float*, float, float>{"turned_trapezoid", turned, 1239.0f, -866.0f},
          {"crossed_quad", crossed, 1238.09383f, -870.50356f},
          {"one_point", point, 1240.0f, -866.0f}})
        for (const std::uint8_t given : {0, 15}) {
            Surface q{std::string("surface_spline_") + name + (given != 0 ? "_every_neighbour" : ""), 0x43CD50, 0, 0, 1,
                      0, given, x, z};
            q.corners = corners;
            surfaces.push_back(q);
        }
    for (const std::uint32_t row : kSurfaceRows) {
        char name[32];
        std::snprintf(name, sizeof name, "surface_%X", static_cast<unsigned>(row));
        surfaces.push_back({name, row, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
    }
    surfaces.push_back({"surface_spline_every_neighbour", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
    surfaces.push_back({"surface_patch_every_neighbour", 0x4953F0, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
    surfaces.push_back({"surface_directions_every_neighbour", 0x494A70, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
    // The quad's plane height at a point on the diagonal its two
    // triangles share (the midpoint of V0 and V2, exactly on it).
    surfaces.push_back({"surface_43DE80_on_its_diagonal", 0x43DE80, 0, 0, 1, 0, 0, 1240.125f, -865.875f});
    // The rectangle's patch at a point within it, before and past its
    // z edges by more than the straight line's tolerance (the centre
    // taken instead), and on its first edge in x (no offset across).
    for (const auto& [name, x, z] : {std::tuple<const char*, float, float>{"surface_spline_rectangle", 1240.0f, -866.0f},
                                     {"surface_spline_rectangle_before_its_edge", 1240.0f, -875.0f},
                                     {"surface_spline_rectangle_past_its_edge", 1240.0f, -850.0f},
                                     {"surface_spline_rectangle_on_its_first_edge", 1234.0f, -866.0f}}) {
        Surface r{name, 0x43CD50, 0, 0, 1, 0, 15, x, z};
        r.rectangle = true;
        surfaces.push_back(r);
    }
    // The quad's patch (a quadratic's root along z) at points before and
    // past its z edges by more than the tolerance.
    surfaces.push_back({"surface_spline_before_its_edge", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -875.0f});
    surfaces.push_back({"surface_spline_past_its_edge", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -850.0f});
    surfaces.push_back({"surface_query_spline", 0x43E7E0, 0, 0, 1, 1, 0, 1240.0f, -866.0f});
    surfaces.push_back({"surface_query_spline_branch", 0x43E7E0, 2, 0, 1, 1, 0, 1240.0f, -866.0f});
    surfaces.push_back({"surface_query_first_vertex", 0x43E7E0, 0, 0, 1, 7, 0, 1240.0f, -866.0f});
    surfaces.push_back({"surface_query_entry_0", 0x43E7E0, 0, 0, 0, 0, 0, 1240.0f, -866.0f});
    // The surface query over triangles, over split quads and over
    // polygons taken at once; the grid cell of a point outside the grid
    // on both sides; the forward and back neighbours on lane 1, which
    // has none.
    for (const auto& [name, flags] : {std::pair<const char*, std::uint8_t>{"surface_query_triangles", 1},
                                      {"surface_query_split_quads", 2},
                                      {"surface_query_taken_at_once", 4}}) {
        Surface q{name, 0x43E7E0, 0, 0, 1, 0, 0, 1240.0f, -866.0f};
        q.flags = flags;
        surfaces.push_back(q);
    }
    surfaces.push_back({"surface_43CB40_outside_the_grid", 0x43CB40, 0, 0, 1, 0, 0, -5000.0f, 5000.0f});
    surfaces.push_back({"surface_43DF20_lane_1", 0x43DF20, 1, 1, 1, 0, 0, 1240.0f, -866.0f});
    surfaces.push_back({"surface_43E0D0_lane_1", 0x43E0D0, 1, 1, 1, 0, 0, 1240.0f, -866.0f});
    // The lane history as the races' calls leave it: seven answers of
    // lane 1 and the prediction still lane 0, then an eighth answer of a
    // branch lane that turns it; and eight answers of lane 1 predicting
    // it, then lane 0 over the eighth that turns it back.
    {
        Surface turns{"surface_43CBC0_eighth_branch_answer_turns_the_prediction", 0x43CBC0, 0, 0, 1, 0, 0,
                      1240.0f, -866.0f};
        turns.history = true;
        for (std::size_t i = 0; i < 7; ++i) turns.slots[i] = 1;
        turns.index = 6, turns.predicted = 0;
        surfaces.push_back(turns);
        Surface back{"surface_43CBC0_lane_0_answer_turns_the_prediction_back", 0x43CBC0, 0, 0, 1, 0, 0, 0.0f, -866.0f};
        back.history = true;
        for (std::size_t i = 0; i < 8; ++i) back.slots[i] = 1;
        back.index = 6, back.predicted = 1;
        surfaces.push_back(back);
    }
    // (Byte 0 is each row's own seed above.)
    for (std::uint8_t polygon = 1; polygon < 7; ++polygon)
        for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u}) {
            char name[40];
            std::snprintf(name, sizeof name, "surface_%X_polygon_byte_%d", static_cast<unsigned>(row), polygon);
            surfaces.push_back({name, row, 0, polygon, 1, 0, 0, 1240.0f, -866.0f});
        }
    surfaces.push_back({"surface_length_lane_not_loaded", 0x401810, 3, 3, 1, 0, 0, 1240.0f, -866.0f});
    // The neighbours over strips, over runs beside strips and over
    // polygons of neither kind, on the first lane and on the third.
    const std::pair<const char*, std::array<std::uint8_t, 6>> kind_rows[] = {
        {"strips", {8, 8, 8, 8, 8, 8}},
        {"runs_beside_strips", {1, 1, 9, 11, 20, 20}},
        {"strip_then_runs", {12, 13, 1, 1, 8, 1}},
        {"neither", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [kind_name, kinds] : kind_rows)
        for (const std::uint8_t lane : {0, 2})
            for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
                for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
                    char name[64];
                    std::snprintf(name, sizeof name, "surface_%X_%s_lane_%d_polygon_byte_%d",
                                  static_cast<unsigned>(row), kind_name, lane, polygon);
                    Surface s{name, row, lane, polygon, 1, 0, 0, 1240.0f, -866.0f};
                    s.kinds = kinds;
                    surfaces.push_back(s);
                }
    // Every neighbour and the section lookup over each of those tables,
    // over runs and over strips; the surface query's spline over them.
    for (std::uint8_t tables = 1; tables < 8; ++tables)
        for (const bool strips : {false, true})
            for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
                for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u, 0x43E7E0u}) {
                    if (row == 0x43E7E0 && polygon != 0) continue;
                    char name[64];
                    std::snprintf(name, sizeof name, "surface_%X_tables_%d_%s_polygon_byte_%d",
                                  static_cast<unsigned>(row), tables, strips ? "strips" : "runs", polygon);
                    Surface s{name, row, 0, polygon, 1, static_cast<std::uint8_t>(row == 0x43E7E0 ? 1 : 0), 0,
                              1240.0f, -866.0f};
                    if (strips) s.kinds = {8, 8, 8, 8, 8, 8};
                    s.tables = tables;
                    surfaces.push_back(s);
                }
    // The neighbours over strips whose last polygon lies past the keyed
    // ones, its section fallen back to 0.
    for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
        for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
            char name[64];
            std::snprintf(name, sizeof name, "surface_%X_falling_sections_polygon_byte_%d", static_cast<unsigned>(row),
                          polygon);
            Surface s{name, row, 0, polygon, 1, 0, 0, 1240.0f, -866.0f};
            s.kinds = {8, 8, 8, 8, 8, 8};
            s.falling = true;
            surfaces.push_back(s);
        }
    // And over runs whose last polygon, fallen back to section 0, has
    // its run ahead end past the polygon table, on the first lane (the
    // run table) and the third (the plain branch lookup); over the
    // sections of runs of one, two and three (byte 3's bit 5) the third
    // lane's forward run is one polygon, just past the table.
    for (const std::uint8_t tables : {0, 1})
        for (const std::uint8_t lane : {0, 2})
            for (std::uint8_t polygon = 4; polygon < 7; ++polygon)
                for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
                    if (tables != 0 && (lane != 2 || row != 0x43DF20)) continue;
                    char name[80];
                    std::snprintf(name, sizeof name, "surface_%X_falling_runs_%s_lane_%d_polygon_byte_%d",
                                  static_cast<unsigned>(row), tables != 0 ? "uneven" : "even", lane, polygon);
                    Surface s{name, row, lane, polygon, 1, 0, 0, 1240.0f, -866.0f};
                    s.tables = tables;
                    s.falling = true;
                    s.run_last = true;
                    surfaces.push_back(s);
                }
    // The surface query's spline over that last polygon, the probe on
    // it: its right neighbour is numbered past the polygon table.
    for (const std::uint8_t lane : {0, 1, 2}) {
        Surface s{"surface_43E7E0_falling_runs_lane_" + std::to_string(lane), 0x43E7E0, lane, 0, 1, 1, 0,
                  1240.0f, -866.0f};
        s.falling = true;
        s.run_last = true;
        s.probe_x = 15.0f, s.probe_z = -15.0f;
        surfaces.push_back(s);
    }
    // The neighbours, the section lookup and the surface query's
    // spline on the third lane when its header counts no section
    // polygons and its sections hold values the loader never read (the
    // first above 0, two past 0x7FFF), over runs and over strips, the
    // polygons in one column so that each meets the next.
    for (const bool strips : {false, true})
        for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
            for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u, 0x43E7E0u}) {
                if (row == 0x43E7E0 && polygon != 0) continue;
                char name[64];
                std::snprintf(name, sizeof name, "surface_%X_unread_sections_%s_polygon_byte_%d",
                              static_cast<unsigned>(row), strips ? "strips" : "runs", polygon);
                Surface s{name, row, 2, polygon, 1, static_cast<std::uint8_t>(row == 0x43E7E0 ? 1 : 0), 0,
                          1240.0f, -866.0f};
                if (strips) s.kinds = {8, 8, 8, 8, 8, 8};
                s.tables = 4;
                s.unread = true;
                surfaces.push_back(s);
            }
    // The curve parameter (0x494D30) of a cubic whose turning point
    // lies past the patch (the record's first vertex holds the cubic's
    // coefficients: -1, 6, 0.5, its turning point at 2).
    surfaces.push_back({"surface_494D30_turning_point_past_the_patch", 0x494D30, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
    const std::size_t turning = surfaces.size() - 1;
    // And one whose turning point lies on the patch's far edge (-1, 3,
    // 0.5: at exactly 1).
    surfaces.push_back({"surface_494D30_turning_point_on_the_far_edge", 0x494D30, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
    const std::size_t on_edge = surfaces.size() - 1;
    for (const Surface& c : surfaces) {
        std::vector<std::uint8_t> in(472, 0);
        const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
        std::size_t pick = 0;
        while (kSurfaceRows[pick] != c.row) ++pick;
        in[0] = static_cast<std::uint8_t>(0xA0 + pick);
        putf(4, c.probe_x), putf(8, 1.25f), putf(12, c.probe_z);
        putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
        for (std::size_t k = 36; k < 54; ++k) in[k] = c.kinds[(k - 36) % 6];
        in[3] = static_cast<std::uint8_t>(c.tables << 5);
        if (c.flags != 0)
            for (std::size_t k = 128; k < 146; ++k) in[k] = c.flags;
        in[160] = c.lane, in[161] = c.polygon, in[162] = c.entry, in[163] = c.mode,
        in[164] = static_cast<std::uint8_t>(c.given | (c.falling ? 0x10 : 0) | (c.unread ? 0x20 : 0) |
                                       (c.run_last ? 0x40 : 0));
        putf(168, c.x), putf(172, c.z), putf(176, 0.3f), putf(180, 0.6f);
        const float* corners = c.corners != nullptr ? c.corners : c.rectangle ? rectangle : quad;
        for (std::size_t i = 0; i < 12; ++i) putf(184 + 4 * i, corners[i]), putf(232 + 4 * i, normals[i]);
        if (c.history) {
            for (std::size_t i = 0; i < 16; ++i) in[232 + i] = c.slots[i];
            in[165] = c.index, in[166] = c.predicted;
        }
        if (&c == &surfaces[turning]) putf(184, -1.0f), putf(188, 6.0f), putf(192, 0.5f);
        if (&c == &surfaces[on_edge]) putf(184, -1.0f), putf(188, 3.0f), putf(192, 0.5f);
        for (std::size_t n = 0; n < 4; ++n)
            for (std::size_t i = 0; i < 12; ++i)
                putf(280 + 48 * n + 4 * i,
                     corners[i] + (i % 3 == 0 ? 12.0f * static_cast<float>(n + 1) : i % 3 == 1 ? 0.5f : 0.0f));
        write(folder, "twins_course_fuzz", c.name, in, false);
    }
}

// States the course seeds above hold no layout for: named inputs of
// twins_course_fuzz.
namespace course_laid {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

inline std::vector<std::uint8_t> from_hex(const char* hex) {
    std::vector<std::uint8_t> v;
    for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2) {
        const auto nibble = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
        v.push_back(static_cast<std::uint8_t>(nibble(p[0]) << 4 | nibble(p[1])));
    }
    return v;
}

// A polygon's direction (surface row 0xB3, 0x43D340) over the surface
// rows' world as the seed writer lays it for each row (the tilted quad, its
// neighbours, the lanes' tables), asked of lane 3 (byte 160), for which the
// course loaded no polygon table: the direction is 0.
inline std::vector<Seed> polygon_direction_on_a_lane_not_loaded_seeds() {
    return {{"surface_43D340_lane_not_loaded", from_hex(
        "b30000000000b0400000a03f000098c00000803f000000000000a0400000c84200004843010101010101010101010101"
        "010101010101000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000030001000000000000009b44008058c49a99993e9a99193f004c9a4400002040"
        "00d059c400d09b440000404000b059c400bc9b4400008840002057c400389a4400006040004857c4cdcccc3da4707d3f"
        "000000000000000048e17a3fcdcc4c3ecdccccbdec51783fcdcccc3d000000000000803f0000000000cc9b4400004040"
        "00d059c400509d440000604000b059c4003c9d4400009840002057c400b89b4400008040004857c4004c9d4400004040"
        "00d059c400d09e440000604000b059c400bc9e4400009840002057c400389d4400008040004857c400cc9e4400004040"
        "00d059c40050a0440000604000b059c4003ca04400009840002057c400b89e4400008040004857c4004ca04400004040"
        "00d059c400d0a1440000604000b059c400bca14400009840002057c40038a04400008040004857c4")}};
}

}  // namespace course_laid

void course_laid_state_seeds(const std::string& folder) {
    for (const auto& seeds : {course_laid::polygon_direction_on_a_lane_not_loaded_seeds()})
        for (const auto& [name, bytes] : seeds) write(folder, "twins_course_fuzz", name, bytes, false);
}

}  // namespace

void twins_course_seeds(const std::string& folder) {
    course_laid_state_seeds(folder);
    course_lane_table_seeds(folder);
    course_race_area_seeds(folder);
    course_time_mark_cue_seeds(folder);
    course_road_height_seeds(folder);
    course_surface_seeds(folder);
}

}  // namespace velora::fuzz::seeds
