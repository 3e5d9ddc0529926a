/*
 * Checks two routines on raw byte records: one fills a road record for a run of a course, the
 * other advances a place along a course and between the main road and its branches. A rig for each
 * owns the buffers and builds a context of pointers into itself. Its run call first writes type
 * and length into the place bytes, and for the advance the lane too, then calls the routine. Tests
 * read results back from those bytes at fixed offsets. Refusal tests snapshot the output bytes
 * before the call, so a throw after a partial write fails them.
 */
#include "vehicle/course_surface.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"

#include "tests/support/course_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::driving {
namespace {

using test_support::CourseWorldFixture;

struct Buffer {
    std::vector<std::uint8_t> bytes;
    explicit Buffer(std::size_t n, std::uint8_t fill = 0) : bytes(n, fill) {}
    // The view borrows the vector's storage, so it holds only while the buffer lives and is not
    // resized.
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// Stores the low byte first. The value goes through an unsigned type before the shift, so a
// negative one splits cleanly: -20 is 0xFFEC and gives the bytes EC, FF. The write goes straight
// through the data pointer with no range check, so the caller must leave two bytes at the offset.
void put16(Bytes v, std::size_t at, std::int16_t value) {
    v.data[at] = static_cast<std::uint8_t>(value);
    v.data[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
}

// A one-lane world with only course type 0 admitted, which is why a request for type 2 is refused
// further down. The context keeps the addresses of this rig's tables and matrix stack, so a copied
// rig would still point at the first one; build each rig in place.
struct RoadRig {
    CourseWorldFixture f;
    CourseWorldTables tables;
    PcRoadInfoContext context;
    // The fill of 0xEE marks bytes the routine has not written: a zero in the record was put there
    // by the call, and a remaining 0xEE was left alone.
    Buffer record{100, 0xEE};
    Buffer place{16};
    RoadRig() {
        f.admit(0, test_support::flat_and_sloped_lane());
        tables = f.tables();
        context = PcRoadInfoContext{&tables, &f.stack, 0.0f, 0.0f};
    }
    // Only bytes 0..3 (type) and 8..9 (length) of the place are set; the others keep the zeros of
    // the buffer. The hint is handed on to the run search, and only the case without a matching
    // run passes one.
    int run(std::uint32_t type, std::int16_t length, int hint = -1) {
        place.view().put32(0, type);
        put16(place.view(), 8, length);
        return pc_get_cs_road_info_by_cs_len(record.view(), place.view(), hint, context);
    }
    float at(std::size_t offset) { return record.view().f32(offset); }
};

TEST(RoadInfo, FlatRunOfTheBuilderCourse) {
    struct Case {
        const char* what;
        std::int16_t length;
        int first, last;
        float back_z, front_z, y;
    };
    const Case cases[] = {
        {"first run", 0, 0, 2, 0.0f, -4.0f, 0.0f},
        {"second run", 1, 3, 5, -4.0f, -8.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadRig rig;
        ASSERT_EQ(rig.run(0, c.length), 1);
        EXPECT_EQ(rig.record.view().i32(0), c.first);
        EXPECT_EQ(rig.record.view().i32(4), c.last);
        // The expected centre lies halfway between the run's two edges: (0 + -4) / 2 = -2 for the
        // first run, (-4 + -8) / 2 = -6 for the second.
        const float mid_z = (c.back_z + c.front_z) / 2;
        EXPECT_EQ(rig.at(8), 0.0f);
        EXPECT_EQ(rig.at(12), c.y);
        EXPECT_EQ(rig.at(16), mid_z);
        EXPECT_EQ(rig.at(20), 0.0f);  // the road runs straight
        EXPECT_NEAR(rig.at(28), 1.0f, 1e-3f);  // flat road faces up
        // The four corners span the whole width of the run.
        EXPECT_EQ(rig.at(36), -6.0f);
        EXPECT_EQ(rig.at(48), 6.0f);
        EXPECT_EQ(rig.at(72), 6.0f);
        EXPECT_EQ(rig.at(60), -6.0f);
        // The width is the distance between the side edges: 6 - (-6) = 12.
        EXPECT_EQ(rig.at(84), 12.0f);
        // The last field is the float at 84, which ends at byte 87, so 88 is the first byte that
        // must keep the fill.
        EXPECT_EQ(rig.record.bytes[88], 0xEE);  // nothing past the record
        // Whatever the call pushed on the matrix stack has to be popped again, on the failing
        // paths below as well.
        EXPECT_EQ(rig.f.stack.depth, 0);
    }
}

TEST(RoadInfo, TableNotReadyLeavesZeroCentreAndHeading) {
    RoadRig rig;
    // The run itself can still be found, so the call writes its bounds 3 and 5 before it gives up
    // with 0. A caller must test the result and not take filled bounds for success.
    rig.tables.lanes[0].valid = 0;
    EXPECT_EQ(rig.run(0, 1), 0);
    EXPECT_EQ(rig.record.view().i32(0), 3);  // as the run finder left them
    EXPECT_EQ(rig.record.view().i32(4), 5);
    // Bytes 8..19 are the three floats of the centre. They are cleared even when the call fails,
    // so the 0xEE fill is gone here but still present from the normal at 24.
    for (std::size_t at = 8; at < 20; ++at) EXPECT_EQ(rig.record.bytes[at], 0) << at;
    EXPECT_EQ(rig.record.bytes[24], 0xEE);  // the normal is not touched
    EXPECT_EQ(rig.f.stack.depth, 0);

    // A ready table without a run of that length: the same, the bounds as
    // the record held them.
    RoadRig none;
    EXPECT_EQ(none.run(0, -1, 3), 0);
    EXPECT_EQ(none.record.view().u32(0), 0xEEEEEEEEu);
    EXPECT_EQ(none.record.view().u32(4), 0xEEEEEEEEu);
    for (std::size_t at = 8; at < 20; ++at) EXPECT_EQ(none.record.bytes[at], 0) << at;
    EXPECT_EQ(none.record.bytes[24], 0xEE);
}

TEST(RoadInfo, RefusedBeforeAnyWrite) {
    struct Case {
        const char* what;
        bool null_tables, null_stack;
        std::uint32_t type;
        const char* text;
    };
    const Case cases[] = {
        {"course type 4", false, false, 4, "road-info course type"},
        {"type not loaded", false, false, 2, "road-info course view mismatch"},
        {"no tables", true, false, 0, "PcRoadInfoContext.tables is null"},
        {"no stack", false, true, 0, "PcRoadInfoContext.stack is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadRig rig;
        if (c.null_tables) rig.context.tables = nullptr;
        if (c.null_stack) rig.context.stack = nullptr;
        // The snapshot covers all 100 bytes, so even the early writes that a plain failure makes,
        // such as the cleared centre, would show up here.
        const std::vector<std::uint8_t> before = rig.record.bytes;
        try {
            rig.run(c.type, 0);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            // Matching the exact text proves that each case was stopped by its own check and not
            // by another one that also throws.
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_EQ(rig.record.bytes, before);
    }
}

// Eight bytes have room for two floats. The third would need bytes 8..11 and throws, but the first
// two stay written: the helper checks float by float and does not roll back.
TEST(RoadInfo, Write3StopsAtTheFirstFloatThatDoesNotFit) {
    Buffer b(8, 0xAA);
    EXPECT_THROW(write3(b.view(), 0, {1, 2, 3}), std::out_of_range);
    EXPECT_EQ(b.view().f32(0), 1.0f);
    EXPECT_EQ(b.view().f32(4), 2.0f);
}

// A course whose end position is 100 and a stage whose property is 2; the
// route word of stage 2 holds the choice.
struct AdvanceRig {
    Buffer header{16}, keys{2};
    std::array<PcCourseEndView, 4> ends;
    PcStageViews stages;
    Buffer cache{8};
    Buffer words{56}, links{52}, records{872};
    PcRouteContext route;
    PcCourseAdvanceContext context;
    Buffer place{16};
    AdvanceRig(std::uint32_t choice, std::int8_t threshold, std::uint8_t branch_return) {
        header.view().puti(12, 1);
        put16(keys.view(), 0, 100);
        // All four course types share one header and one key, so every type ends at position 100
        // and the cases can switch type without other set-up.
        for (PcCourseEndView& e : ends) e = PcCourseEndView{header.view(), true, keys.view()};
        cache.view().put32(0, 7);  // stage 7 has property 2
        cache.view().put32(4, 2);
        // Route words are four bytes each, so the word for property 2 sits at 2 * 4 = 8.
        words.view().put32(8, choice);
        route = PcRouteContext{words.view(), links.view(), records.view(), 0, 0, 0, {0, 0, 0}};
        // The context points at this rig's ends, stages and route, so the rig must not be copied
        // or moved after construction.
        context = PcCourseAdvanceContext{&ends, &stages, cache.view(), &route, 7, threshold, branch_return};
        place.view().put32(12, 7);
    }
    int run(std::uint32_t type, std::int16_t length, std::uint8_t lane, int step) {
        place.view().put32(0, type);
        put16(place.view(), 8, length);
        place.bytes[10] = lane;
        return pc_advance_on_road_place(place.view(), step, context);
    }
    std::uint32_t type() { return place.view().u32(0); }
    std::int16_t length() { return place.view().i16(8); }
    std::uint8_t lane() { return place.bytes[10]; }
};

TEST(RoadAdvance, AlongAndOffTheCourse) {
    struct Case {
        const char* what;
        std::uint32_t type;
        std::int16_t length;
        std::uint8_t lane;
        int step;
        std::uint32_t choice;
        std::int8_t threshold;
        int result;
        std::uint32_t type_after;
        std::int16_t length_after;
        std::uint8_t lane_after;
    };
    // Positions run from 0 to 100 inclusive, so crossing the end costs one more unit: 90 + 13 =
    // 103 leaves 103 - 101 = 2. On type 0 a threshold of 2 reaches the stage property 2 and enters
    // a branch, while 1 does not and the place stays on type 0. Coming back from types 1 to 3,
    // choice 1 turns lane 4 into 1 and 9 into 3, choice 0 turns 1 into 4 and 8 into 2; otherwise
    // the lane stays and the result is 0.
    const Case cases[] = {
        {"below the start clamps to 0", 0, 5, 7, -20, 0, 0, 1, 0, 0, 7},
        {"exactly the end stays", 0, 90, 7, 10, 0, 0, 1, 0, 100, 7},
        {"one past the end enters a branch", 0, 90, 7, 11, 0, 2, 1, 1, 0, 1},
        {"threshold below the property", 0, 90, 4, 13, 0, 1, 0, 1, 2, 4},
        {"branch return, lane 4 with choice 1", 1, 100, 4, 1, 1, 0, 9, 0, 0, 1},
        {"branch return, lane 4 with choice 0", 1, 100, 4, 1, 0, 0, 0, 0, 0, 4},
        {"branch return, lane 1 with choice 0", 2, 100, 1, 1, 0, 0, 9, 0, 0, 4},
        {"branch return, lane 1 with choice 1", 2, 100, 1, 1, 1, 0, 0, 0, 0, 1},
        {"branch return, lane 8 with choice 0", 3, 100, 8, 1, 0, 0, 9, 0, 0, 2},
        {"branch return, lane 8 with choice 1", 3, 100, 8, 1, 1, 0, 0, 0, 0, 8},
        {"branch return, lane 9 with choice 1", 1, 100, 9, 1, 1, 0, 9, 0, 0, 3},
        {"branch return, lane 9 with choice 0", 1, 100, 9, 1, 0, 0, 0, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The branch return value is 9 so that it cannot be mistaken for the plain results 0 and
        // 1.
        AdvanceRig rig(c.choice, c.threshold, 9);
        rig.place.view().put32(12, 7);
        EXPECT_EQ(rig.run(c.type, c.length, c.lane, c.step), c.result);
        EXPECT_EQ(rig.type(), c.type_after);
        EXPECT_EQ(rig.length(), c.length_after);
        EXPECT_EQ(rig.lane(), c.lane_after);
    }
}

TEST(RoadAdvance, ReturnFromABranchTakesTheCurrentStage) {
    // The branch's place starts on stage 3, the context on stage 7: leaving
    // the branch writes the context's stage into the place.
    AdvanceRig rig(1, 0, 1);
    rig.context.current_stage = 7;
    rig.place.view().put32(12, 3);
    rig.run(1, 100, 4, 1);
    EXPECT_EQ(rig.place.view().u32(12), 7u);
    // The stage id changes even though the lane cannot follow the route.
    AdvanceRig other(0, 0, 1);
    other.context.current_stage = 7;
    other.place.view().put32(12, 12);
    other.run(2, 100, 4, 5);
    EXPECT_EQ(other.place.view().u32(12), 7u);
    // 100 + 5 goes past the end, and the new position is 105 - 101 = 4.
    EXPECT_EQ(other.length(), 4);
    EXPECT_EQ(other.lane(), 4);
}

TEST(RoadAdvance, RefusedBeforeAnyWrite) {
    struct Case {
        const char* what;
        int missing;  // 0 none, 1 ends, 2 stages, 3 route
        std::uint32_t type;
        const char* text;
    };
    const Case cases[] = {
        {"course type 4", 0, 4, "advance course type"},
        {"no course ends", 1, 0, "PcCourseAdvanceContext.ends is null"},
        {"no stages", 2, 0, "PcCourseAdvanceContext.stages is null"},
        {"no route", 3, 0, "PcCourseAdvanceContext.route is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvanceRig rig(0, 0, 0);
        if (c.missing == 1) rig.context.ends = nullptr;
        if (c.missing == 2) rig.context.stages = nullptr;
        if (c.missing == 3) rig.context.route = nullptr;
        rig.place.view().put32(0, c.type);
        // Position 99 with a step of 50 would cross the end, so a call that wrote anything before
        // refusing would change these bytes.
        put16(rig.place.view(), 8, 99);
        const std::vector<std::uint8_t> before = rig.place.bytes;
        try {
            // Called directly because the rig's run would itself write into the place, and the
            // snapshot has to hold the inputs already.
            pc_advance_on_road_place(rig.place.view(), 50, rig.context);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_EQ(rig.place.bytes, before);
    }
}

}  // namespace
}  // namespace velora::driving
