// Ground height queries over a course of three lanes: lane 0 the standard
// lane around the origin; lanes 1 and 2 two flat runs in transform group 1,
// moved by (8, 5, 0), lane 2 one unit above lane 1. In world space lane 1
// covers x 2..14, z -8..0 at height 5 (lane 2 at 6), overlapping lane 0 for
// x 2..6.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/course_builder.h"
#include "tests/support/thrown.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::driving;
using namespace velora::test_support;

// kNone is what a query writes as the polygon when it finds no road. kUntouched is a different
// value set beforehand, so an output that was never written can be told from one written as
// "none".
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kUntouched = 0xABCDu;

// Two default runs, each three quads wide and of kind 1, starting at height y in the lane's own
// space. The transform group moves them into place.
CourseLanePlan side_lane(float y) {
    CourseLanePlan layout;
    layout.start_y = y;
    layout.runs.resize(2);
    return layout;
}

struct Course {
    CourseWorldFixture f;
    CourseWorldTables tables;
    EasyLctPredictionState prediction;
    explicit Course(bool with_lane2 = true) {
        f.admit(0, flat_and_sloped_lane());
        std::array<float, 16> moved = velora::platform::course_world_identity_transform();
        // Elements 12 to 14 of the row-vector matrix hold the translation. Only x and y are set,
        // so the side lanes keep their own z.
        moved[12] = 8;
        moved[13] = 5;
        f.transforms[1] = moved;
        f.admit(1, side_lane(0));
        if (with_lane2) f.admit(2, side_lane(1));
        // Taken after the last admit and after the group's transform is set, so the tables cover
        // all the lanes loaded here.
        tables = f.tables();
    }
    // The query works on this Course's own prediction state: finds show up in c.prediction, and a
    // value a test sets there between two calls takes effect on the next. The Course has to
    // outlive the query.
    CourseWorldQuery query() { return CourseWorldQuery{tables, f.stack, prediction}; }
};

struct Outputs {
    std::uint32_t polygon = kUntouched, run = kUntouched, mask = kUntouched;
};

// "Only" is meant against lane 0, which ends at x = 6. Lane 2 lies over the same x and z as lane
// 1, one unit higher.
const CourseProbe kLane1Only{10, 0, -2};
const CourseProbe kBoth{4, 0, -2};
const CourseProbe kNowhere{100, 0, 100};

// The ordinary query asks the predicted type first and then its alternate. At first it predicts 0,
// so a point on lane 1 alone is found on the second try, and each such find puts a non-zero type
// in the history. The eighth one turns the prediction to 1.
TEST(CourseQueries, PredictorFlipsAfterEightFinds) {
    Course c;
    auto q = c.query();
    Outputs o;
    CourseProbe p = kBoth;
    EXPECT_EQ(get_y_position_prog(q, kRoadModePlane, p, &o.polygon, &o.run, &o.mask), 0u);
    EXPECT_EQ(p.y, 0.0f);
    for (int n = 1; n <= 8; ++n) {
        // The query overwrites y with the height it finds, so each round starts from a fresh copy
        // of the probe.
        CourseProbe a = kLane1Only;
        EXPECT_EQ(get_y_position_prog(q, kRoadModePlane, a, &o.polygon, &o.run, &o.mask), 1u);
        EXPECT_EQ(a.y, 5.0f);
        EXPECT_EQ(c.prediction.predicted, n >= 8 ? 1u : 0u) << n;  // the find of type 0 counts for nothing
    }
    // Type 1 is now tried first where both lie.
    p = kBoth;
    EXPECT_EQ(get_y_position_prog(q, kRoadModePlane, p, &o.polygon, &o.run, &o.mask), 1u);
    EXPECT_EQ(p.y, 5.0f);
}

// An update moves the index on by one, wrapping at 16, writes the type into the new slot and then
// recounts. Eight non-zero slots among 0 to 14 give a prediction of 1. From index 7 with slots 1
// to 7 set, slot 8 is written and makes eight; from index 3 with nine set, writing 0 to slot 4
// still leaves eight.
TEST(CourseQueries, PredictionTable) {
    struct Case {
        std::uint32_t index;
        std::vector<std::uint32_t> set;  // slots holding a non-zero type before the update
        std::uint32_t type;
        std::uint32_t predicted;
    };
    const Case cases[] = {
        {0, {}, 1, 0},
        {7, {1, 2, 3, 4, 5, 6, 7}, 1, 1},          // the eighth non-zero slot
        {6, {1, 2, 3, 4, 5, 6}, 0, 0},
        {14, {0, 1, 2, 3, 4, 5, 6}, 1, 0},         // slot 15 is written but never counted
        {15, {1, 2, 3, 4, 5, 6, 7}, 3, 1},         // the index wraps to slot 0
        {3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 1},    // overwriting one of nine leaves eight
        {3, {0, 1, 2, 4, 5, 6, 7}, 0, 0},
    };
    for (const Case& c : cases) {
        EasyLctPredictionState s;
        s.index = c.index;
        for (std::uint32_t i : c.set) s.slots[i] = 1;
        update_easy_lct_prediction_table(s, c.type);
        EXPECT_EQ(s.index, (c.index + 1) & 15) << c.index;
        EXPECT_EQ(s.slots[s.index], c.type) << c.index;
        EXPECT_EQ(s.predicted, c.predicted) << c.index;
    }
}

TEST(CourseQueries, DefaultsWhenNothingIsUnderThePoint) {
    // One Course serves all the cases, because a miss leaves the predictor as it was. The check of
    // the index at the end of the loop confirms this.
    Course c;
    auto q = c.query();
    struct Case {
        const char* what;
        std::function<std::uint32_t(CourseProbe&, Outputs&)> call;
        std::uint32_t type;
        std::uint32_t height_bits;
    };
    // Without road the return value is the type tried last: 1 when the search starts at 0, and 0
    // when it starts at 1 or 3. The height is the caller's fallback for 43ed20 and -0.1f, whose
    // bits are 0xBDCCCCCD, for the other entries.
    const Case cases[] = {
        {"prog",
         [&](CourseProbe& p, Outputs& o) { return get_y_position_prog(q, 256, p, &o.polygon, &o.run, &o.mask); },
         1, 0xBDCCCCCD},
        {"43ed20 from type 1",
         [&](CourseProbe& p, Outputs& o) {
             return get_y_position_43ed20(q, 1, 256, p, &o.polygon, &o.run, &o.mask, 7.5f);
         },
         0, std::bit_cast<std::uint32_t>(7.5f)},
        {"43ed20 from type 3",
         [&](CourseProbe& p, Outputs& o) {
             return get_y_position_43ed20(q, 3, 256, p, &o.polygon, &o.run, &o.mask, 2.0f);
         },
         0, std::bit_cast<std::uint32_t>(2.0f)},
        {"branch 1", [&](CourseProbe& p, Outputs& o) {
             return get_y_position_branch_43f110(q, 1, 256, p, &o.polygon, &o.run, &o.mask);
         },
         0, 0xBDCCCCCD},
        {"spline with retries",
         [&](CourseProbe& p, Outputs& o) { return get_y_position_spl_chk(q, p, &o.polygon, &o.run, &o.mask); }, 1,
         0xBDCCCCCD},
    };
    for (const Case& k : cases) {
        Outputs o;
        CourseProbe p = kNowhere;
        EXPECT_EQ(k.call(p, o), k.type) << k.what;
        // Comparing bits pins down the exact float, where a comparison by value would also accept
        // 0.0f for -0.0f.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p.y), k.height_bits) << k.what;
        EXPECT_EQ(p.x, kNowhere.x) << k.what;
        EXPECT_EQ(o.polygon, kNone) << k.what;
        EXPECT_EQ(o.mask, 1u) << k.what;
        EXPECT_EQ(o.run, kUntouched) << k.what;
        EXPECT_EQ(c.prediction.index, 0u) << k.what;  // a miss records nothing
    }
}

TEST(CourseQueries, EntriesAndTheTypesTheyTry) {
    struct Case {
        const char* what;
        bool lane2;
        std::function<std::uint32_t(CourseWorldQuery&, CourseProbe&, Outputs&)> call;
        std::uint32_t type;
        float height;
        bool records;  // the predictor took the find
    };
    auto branch = [](std::uint32_t b) {
        // b is captured by value because the returned lambda outlives the call that made it.
        return [b](CourseWorldQuery& q, CourseProbe& p, Outputs& o) {
            return get_y_position_branch_43f110(q, b, 256, p, &o.polygon, &o.run, &o.mask);
        };
    };
    auto bk = [](PcBkQueryContext ctx) {
        return [ctx](CourseWorldQuery& q, CourseProbe& p, Outputs& o) {
            return get_y_position_prog_bk(q, ctx, 256, p, &o.polygon, &o.run, &o.mask);
        };
    };
    // At kBoth lanes 0, 1 and 2 lie at heights 0, 5 and 6, so the height confirms which type
    // answered. Branch 0 asks type 2 and branch 1 type 3, each falling back to 0, while branch 2
    // goes through the predictor. 43ed20 is the one entry here that leaves the history alone.
    const Case cases[] = {
        {"43ed20 from type 1, no record", true,
         [](CourseWorldQuery& q, CourseProbe& p, Outputs& o) {
             return get_y_position_43ed20(q, 1, 256, p, &o.polygon, &o.run, &o.mask, 0.0f);
         },
         1, 5.0f, false},
        {"branch 0 tries type 2", true, branch(0), 2, 6.0f, true},
        {"branch 1 tries type 3, not loaded, then 0", true, branch(1), 0, 0.0f, true},
        {"branch 2 is the ordinary query", true, branch(2), 0, 0.0f, true},
        {"branch 0 without lane 2 falls to type 0", false, branch(0), 0, 0.0f, true},
        {"body-wall kind 4 with its flag word", true, bk({4, 0, 1, 0, 0, 0}), 2, 6.0f, true},
        {"body-wall kind 4 without it", true, bk({4, 0, 0, 0, 0, 0}), 0, 0.0f, true},
        {"body-wall undecided branch", true, bk({4, 2, 1, 0, 0, 0}), 0, 0.0f, true},
        {"body-wall kind 1: predicted 0 decides", true, bk({1, 0, 1, 0, 1, 0}), 0, 0.0f, true},
    };
    for (const Case& k : cases) {
        // A new Course for each case, since a recorded find moves the index that is compared with
        // 1 below.
        Course c(k.lane2);
        auto q = c.query();
        Outputs o;
        CourseProbe p = kBoth;
        EXPECT_EQ(k.call(q, p, o), k.type) << k.what;
        EXPECT_EQ(p.y, k.height) << k.what;
        EXPECT_EQ(c.prediction.index, k.records ? 1u : 0u) << k.what;
        EXPECT_EQ(o.mask, 2u) << k.what;   // kind 1
        EXPECT_EQ(o.run, o.polygon) << k.what;
    }
    // With the predictor on type 1 a body-wall query of kind 1 and a flag
    // takes the branch path.
    Course c;
    c.prediction.predicted = 1;
    auto q = c.query();
    CourseProbe p = kBoth;
    Outputs o;
    EXPECT_EQ(get_y_position_prog_bk(q, {1, 1, 0, 0, 0, 1}, 256, p, &o.polygon, &o.run, &o.mask), 0u);
    // The previous find was recorded, and the recount found fewer than eight non-zero slots and
    // set the prediction back to 0. It has to be set again before each query that is meant to
    // start from type 1.
    c.prediction.predicted = 1;
    EXPECT_EQ(get_y_position_prog_bk(q, {1, 0, 0, 0, 0, 1}, 256, p, &o.polygon, &o.run, &o.mask), 2u);
    // Kind 3 takes it without a flag (branch 0: type 2); kind 1 without one,
    // and kind 3 on an undecided branch, take the ordinary query, which asks
    // the predicted type 1 first.
    for (const auto& [ctx, type] : {std::pair{PcBkQueryContext{3, 0, 0, 0, 0, 0}, 2u},
                                    std::pair{PcBkQueryContext{1, 0, 0, 0, 0, 0}, 1u},
                                    std::pair{PcBkQueryContext{3, 2, 0, 0, 0, 0}, 1u}}) {
        c.prediction.predicted = 1;
        p = kBoth;
        EXPECT_EQ(get_y_position_prog_bk(q, ctx, 256, p, &o.polygon, &o.run, &o.mask), type)
            << "kind " << ctx.kind << ", branch " << ctx.branch;
    }
}

// When a try misses, the point is tried again 0.001 further in x, then in z, then in both. x =
// -6.0005 becomes -5.9995, just inside the left edge, and z = -24.0005 becomes -23.9995, inside
// the last run, whose first polygon is 15 at height 1.2.
TEST(CourseQueries, SplineRetriesNudgeThePoint) {
    struct Case {
        const char* what;
        CourseProbe probe;
        std::uint32_t type;
        std::uint32_t polygon;
    };
    // Lane 0's left edge is x = -6 and its far end z = -24.
    const Case cases[] = {
        {"found at once", {-5.0f, 0, -2}, 0, 0},
        {"x + 0.001", {-6.0005f, 0, -2}, 0, 0},
        {"z + 0.001", {-5.0f, 0, -24.0005f}, 0, 15},
        {"both", {-6.0005f, 0, -24.0005f}, 0, 15},
    };
    for (const Case& k : cases) {
        Course c;
        auto q = c.query();
        Outputs o;
        CourseProbe p = k.probe;
        EXPECT_EQ(get_y_position_spl_chk(q, p, &o.polygon, &o.run, &o.mask), k.type) << k.what;
        EXPECT_EQ(o.polygon, k.polygon) << k.what;
        EXPECT_EQ(o.mask, 2u) << k.what;
        EXPECT_EQ(o.run, k.polygon) << k.what;
        EXPECT_EQ(p.x, k.probe.x) << k.what;  // the caller's probe keeps its x and z
        EXPECT_EQ(p.z, k.probe.z) << k.what;
        EXPECT_NEAR(p.y, k.polygon == 15 ? 1.2f : 0.0f, 1e-6f) << k.what;
    }
}

TEST(CourseQueries, SplineRetriesThroughACallback) {
    struct Recorder {
        std::vector<CourseProbe> probes;
        int misses = 0;  // answers with mask 1 before the find
    };
    auto callback = [](std::uint32_t mode, const CourseProbe* probe, void* user) {
        auto* r = static_cast<Recorder*>(user);
        EXPECT_EQ(mode, kRoadModeSpline);
        r->probes.push_back(*probe);
        const bool miss = static_cast<int>(r->probes.size()) <= r->misses;
        const auto calls = static_cast<std::uint32_t>(r->probes.size());
        // Height and polygon number both follow the call count, so the outputs show which call's
        // answer was kept. Mask 1 is the answer that makes the caller try again.
        return CourseQueryAnswer{static_cast<float>(calls), 2, 40u + calls, 0, miss ? 1u : 1u << 20};
    };
    const CourseProbe start{1.0f, 2.0f, 3.0f};
    // Computed with the same float addition as the nudge itself, so the recorded probes can be
    // compared exactly. Each try starts from the original point: the third has the old x again,
    // not x1.
    const float x1 = start.x + 0.001f, z1 = start.z + 0.001f;
    const std::vector<CourseProbe> nudges = {
        {start.x, 2.0f, start.z}, {x1, 2.0f, start.z}, {start.x, 2.0f, z1}, {x1, 2.0f, z1}};
    for (int misses = 0; misses <= 4; ++misses) {
        Recorder r;
        r.misses = misses;
        CourseQuery cq{callback, &r};
        CourseProbe p = start;
        Outputs o;
        std::uint32_t type = kUntouched;
        ASSERT_TRUE(get_y_position_spl_chk(p, &o.polygon, &o.run, &o.mask, cq, &type));
        // There are at most four tries. One miss takes two calls and three misses take four; with
        // four misses the search stops as well and the fourth answer is written although it is a
        // miss, giving height 4 and polygon 44.
        const std::size_t calls = static_cast<std::size_t>(std::min(misses + 1, 4));
        ASSERT_EQ(r.probes.size(), calls) << misses;
        for (std::size_t i = 0; i < calls; ++i) {
            EXPECT_EQ(r.probes[i].x, nudges[i].x) << misses << "/" << i;
            EXPECT_EQ(r.probes[i].z, nudges[i].z) << misses << "/" << i;
        }
        EXPECT_EQ(p.y, static_cast<float>(calls));
        EXPECT_EQ(p.x, start.x);
        EXPECT_EQ(type, 2u);
        EXPECT_EQ(o.polygon, 40u + calls);
        EXPECT_EQ(o.run, misses < 4 ? 40u + calls : kUntouched);  // kind 20 is a run kind; mask 1 is not
    }
    CourseProbe p = start;
    Outputs o;
    // A query without a callback returns false and writes nothing, so p is still the start point
    // for the call further down.
    EXPECT_FALSE(get_y_position_spl_chk(p, &o.polygon, &o.run, &o.mask, CourseQuery{}, nullptr));
    EXPECT_EQ(p.y, start.y);
    EXPECT_EQ(o.polygon, kUntouched);
    // A run-kind answer with no run polygon asked for: the rest is written.
    Recorder r;
    CourseQuery cq{callback, &r};
    // The new recorder has no misses set, so the first call answers: polygon 40 + 1 and height 1.
    // The run and type pointers may both be null.
    ASSERT_TRUE(get_y_position_spl_chk(p, &o.polygon, nullptr, &o.mask, cq, nullptr));
    EXPECT_EQ(o.polygon, 41u);
    EXPECT_EQ(p.y, 1.0f);
}

TEST(CourseQueries, AFailedQueryLeavesEverythingAsItWas) {
    Course c;
    // Lane 1's record says it is lane 2: found only after lane 0 misses.
    c.tables.lanes[1].lane = 2;
    // A varied pattern makes stray writes visible, also in the part of the arena above the top of
    // the stack. The first 64 bytes, the size of one 4x4 float matrix, keep their contents.
    for (std::size_t i = 64; i < c.f.arena.size(); ++i) c.f.arena[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> arena = c.f.arena;
    const PcMatrixStack before = c.f.stack;
    // A non-zero slot in the history means that a predictor reset to its starting state would be
    // noticed too.
    c.prediction.slots[3] = 1;
    const EasyLctPredictionState prediction = c.prediction;
    auto q = c.query();
    CourseProbe p = kLane1Only;
    Outputs o;
    EXPECT_EQ(thrown<std::invalid_argument>([&] { get_y_position_prog(q, 256, p, &o.polygon, &o.run, &o.mask); }),
              "selected course type/view mismatch");
    EXPECT_EQ(c.f.arena, arena);
    EXPECT_EQ(c.f.stack.offset, before.offset);
    EXPECT_EQ(c.f.stack.depth, before.depth);
    EXPECT_EQ(c.f.stack.limit, before.limit);
    EXPECT_EQ(c.prediction.slots, prediction.slots);
    EXPECT_EQ(c.prediction.index, prediction.index);
    EXPECT_EQ(p.y, kLane1Only.y);
    EXPECT_EQ(o.polygon, kUntouched);
    EXPECT_EQ(o.mask, kUntouched);

    // The entries' own range checks.
    c.tables.lanes[1].lane = 1;
    // Types run from 0 to 3, so 4 is the first value outside. A stored prediction is checked in
    // the same way as a type passed by the caller, each with its own message.
    c.prediction.predicted = 4;
    EXPECT_EQ(thrown<std::out_of_range>([&] { get_y_position_spl_chk(q, p, nullptr, nullptr, nullptr); }),
              "initial predicted course type outside four explicit tables");
    EXPECT_EQ(thrown<std::out_of_range>([&] {
                  get_y_position_43ed20(q, 4, 256, p, nullptr, nullptr, nullptr, 0.0f);
              }),
              "selected course type outside four explicit tables");
}

// The mask is one bit shifted by the kind, so kind 0 gives 1, the same value as a miss. The retry
// loop looks at the mask and therefore goes through all four tries, although each of them finds
// polygon 0.
TEST(CourseQueries, KindZeroCountsAsAMissForTheRetries) {
    CourseWorldFixture f;
    CourseLanePlan layout = flat_and_sloped_lane();
    // Only the first run changes, and the probe at x = -5, z = -2 stays inside its polygon 0 with
    // each nudge of 0.001.
    layout.runs[0].kind = 0;
    f.admit(0, layout);
    const CourseWorldTables tables = f.tables();
    EasyLctPredictionState prediction;
    CourseWorldQuery q{tables, f.stack, prediction};
    CourseProbe p{-5.0f, 0, -2};
    Outputs o;
    // Four finds of a kind 0 polygon, each recorded; the run output stays.
    EXPECT_EQ(get_y_position_spl_chk(q, p, &o.polygon, &o.run, &o.mask), 0u);
    EXPECT_EQ(o.mask, 1u);
    // The polygon output tells the two cases apart: a real miss would have given kNone here.
    EXPECT_EQ(o.polygon, 0u);
    EXPECT_EQ(o.run, kUntouched);
    EXPECT_EQ(prediction.index, 4u);
}

}  // namespace
