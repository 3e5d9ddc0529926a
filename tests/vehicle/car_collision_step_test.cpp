// The per-car collision step on the synthetic course: which of recovery,
// no response and wall response the body check points lead to.
#include "vehicle/car_collision_step.h"

#include "tests/support/course_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velora::driving {
namespace {

using test_support::CourseWorldFixture;

// The body context holds pointers to the query, wall and wrecker members and views into the byte
// vectors, so a rig has to stay where it was built: a copy's context would still point into the
// first one. The parameter block is only 16 bytes on purpose. When the check asks for the
// recovery, it refuses that view with a known text, and the tests read this text as proof that the
// recovery was chosen.
struct StepRig {
    CourseWorldFixture f;
    CourseWorldTables tables;
    EasyLctPredictionState prediction;
    CourseWorldQuery query;
    PcWallControllerContext wall;
    PcPlWreckerContext wrecker;
    std::vector<std::uint8_t> car_bytes = std::vector<std::uint8_t>(4336);
    std::vector<std::uint8_t> physical_bytes = std::vector<std::uint8_t>(2304);
    std::vector<std::uint8_t> parameter_bytes = std::vector<std::uint8_t>(16);
    std::vector<std::uint8_t> wheel_bytes = std::vector<std::uint8_t>(976);
    PcBodyWallContext body;

    // Members are initialised in declaration order, so the fixture exists before admitted() fills
    // it, and the tables exist before the query is built from them.
    StepRig() : tables(admitted(f)), query{tables, f.stack, prediction} {
        body.query = &query;
        body.wall = &wall;
        body.wrecker = &wrecker;
        body.parameters = Bytes(parameter_bytes.data(), parameter_bytes.size());
        body.wheel_block = Bytes(wheel_bytes.data(), wheel_bytes.size());
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The matrix takes bytes 16 to 79 of the physical block. As an identity it leaves points
        // unchanged, so the tests can give body points directly as course positions.
        std::memcpy(physical_bytes.data() + 16, identity, sizeof identity);
    }
    // The lane has to be admitted before the tables are taken, which is why both steps sit in one
    // function that the initialiser list can call.
    static CourseWorldTables admitted(CourseWorldFixture& f) {
        f.admit(0, test_support::flat_and_sloped_lane());
        return f.tables();
    }
    Bytes car() { return Bytes(car_bytes.data(), car_bytes.size()); }
    Bytes physical() { return Bytes(physical_bytes.data(), physical_bytes.size()); }
    // The count is at 1676 and the points follow from 1680 as three floats each, so point 1 starts
    // at 1692. The list length is not limited here.
    void points(const std::vector<CourseProbe>& list) {
        physical().puti(1676, static_cast<std::int32_t>(list.size()));
        for (std::size_t j = 0; j < list.size(); ++j) {
            physical().putf(1680 + 12 * j, list[j].x);
            physical().putf(1684 + 12 * j, list[j].y);
            physical().putf(1688 + 12 * j, list[j].z);
        }
    }
};

// Turns the outcome into text: the message of a thrown exception, or an empty string when the
// check returns normally.
std::string failure(StepRig& r) {
    try {
        car_body_wall_coli_check(r.car(), r.physical(), r.body);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(CarBodyWallCheck, CountDecidesBeforeTheStackIsTouched) {
    struct Case {
        const char* what;
        std::int32_t count;
        const char* text;
        // The change in stack depth, not the depth itself. A refused count leaves it at 0, so the
        // refusal comes before any push; the recovery's refusal comes after one push that is still
        // there, hence 1.
        std::int32_t depth_after;
    };
    const Case cases[] = {
        // No points: the AND of no flags has bit 0, so the recovery is asked
        // for and refuses the short parameter view.
        {"count 0 recovers", 0, "CarBodyWallColiCheck body parameter view too small", 1},
        {"count 9 refused", 9, "CarBodyWallColiCheck local contact count exceeds original stack capacity", 0},
        {"count 40 refused", 40, "CarBodyWallColiCheck local contact count exceeds original stack capacity", 0},
    };
    for (const Case& c : cases) {
        StepRig r;
        r.physical().puti(1676, c.count);
        const std::int32_t depth = r.f.stack.depth;
        EXPECT_EQ(failure(r), c.text) << c.what;
        EXPECT_EQ(r.f.stack.depth - depth, c.depth_after) << c.what;
    }
}

TEST(CarBodyWallCheck, EightRoadPointsWithFlagBitOneOnlySkipTheResponse) {
    StepRig r;
    std::vector<CourseProbe> on_road;
    // The points run from (-4, 0.5, -2) to (3, 0.5, -9), and eight is the largest number of points
    // these tests let through; nine is refused.
    for (int j = 0; j < 8; ++j) on_road.push_back({-4.0f + j, 0.5f, -2.0f - j});
    r.points(on_road);
    // Values that the check must visibly change: the word at 1648 has to become zero, the word at
    // 580 loses bits 3 to 5 (0xFF becomes 0xC7), and the car's flag word loses 0x20000 but keeps
    // 0x40.
    r.physical().put32(1648, 0xDEADBEEF);
    r.physical().put32(580, 0xFF);
    r.car().put32(4, 0x20000 | 0x40);
    const std::int32_t depth = r.f.stack.depth;
    EXPECT_EQ(failure(r), "");
    EXPECT_EQ(r.f.stack.depth, depth);
    EXPECT_EQ(r.physical().u32(1648), 0u);
    EXPECT_EQ(r.physical().u32(580), 0xC7u);
    EXPECT_EQ(r.car().u32(4), 0x40u);
    // Road points report flag bit 1 alone: no recovery, no wall response.
    EXPECT_EQ(r.car().u32(680), 0x2u);
}

TEST(CarBodyWallCheck, PointsOffTheCourseAskForTheRecovery) {
    // One point on the road and one far off it. The flags of the points are combined with AND, so
    // a single road point is enough to keep the recovery from being asked for.
    StepRig r;
    r.points({{0.0f, 0.5f, -2.0f}, {500.0f, 0.5f, 500.0f}});
    const std::string partly = failure(r);
    StepRig all;
    all.points({{500.0f, 0.5f, 500.0f}, {-500.0f, 0.5f, 500.0f}});
    EXPECT_EQ(failure(all), "CarBodyWallColiCheck body parameter view too small");
    // Only the recovery's text is excluded; whatever else the mixed case ends with is not fixed
    // here.
    EXPECT_NE(partly, "CarBodyWallColiCheck body parameter view too small");
}

// The recovery is handed the body parameters (5,628 bytes) and the wheel
// block (976) only when both are there whole; each is refused by name, a
// view whose size was set field by field over no bytes too.
TEST(CarBodyWallCheck, TheRecoveryNeedsWholeParameterAndWheelViews) {
    // Buffers of the full sizes, shared by all the cases, so that a view one byte short still
    // points at real memory.
    std::vector<std::uint8_t> parameters(5628), wheels(976);
    struct Case {
        const char* what;
        std::uint8_t* parameter_data;
        std::size_t parameter_bytes;
        std::uint8_t* wheel_data;
        std::size_t wheel_bytes;
        const char* text;  // empty: handed on to the recovery
    };
    const Case cases[] = {
        {"parameters a byte short", parameters.data(), 5627, wheels.data(), 976,
         "CarBodyWallColiCheck body parameter view too small"},
        {"parameters without their bytes", nullptr, 5628, wheels.data(), 976,
         "CarBodyWallColiCheck body parameter view too small"},
        {"wheels a byte short", parameters.data(), 5628, wheels.data(), 975, "CarBodyWallColiCheck wheel block too small"},
        {"wheels without their bytes", parameters.data(), 5628, nullptr, 976, "CarBodyWallColiCheck wheel block too small"},
        {"both whole", parameters.data(), 5628, wheels.data(), 976, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepRig r;
        r.physical().puti(1676, 0);  // no points: the recovery is asked for
        // The fields are set one by one so that a case can pair a null pointer with a full size,
        // which a check of the size alone would let through.
        r.body.parameters.data = c.parameter_data;
        r.body.parameters.size = c.parameter_bytes;
        r.body.wheel_block.data = c.wheel_data;
        r.body.wheel_block.size = c.wheel_bytes;
        const std::string text = failure(r);
        if (*c.text != 0) {
            EXPECT_EQ(text, c.text);
        } else {
            // The recovery may still fail for reasons of its own, so the case only requires that
            // the text does not start with the check's own name; rfind with position 0 looks at
            // the start alone.
            EXPECT_NE(text.rfind("CarBodyWallColiCheck", 0), 0u) << text;
        }
    }
}

TEST(CarBodyWallCheck, NullRecordsAreRefusedByName) {
    struct Case {
        const char* text;
        // A plain function pointer is enough because the lambdas capture nothing; each one clears
        // a single pointer of a fresh rig.
        void (*clear)(StepRig&);
    };
    const Case cases[] = {
        {"PcBodyWallContext.query is null", [](StepRig& r) { r.body.query = nullptr; }},
        {"PcBodyWallContext.wall is null", [](StepRig& r) { r.body.wall = nullptr; }},
        {"PcBodyWallContext.wrecker is null", [](StepRig& r) { r.body.wrecker = nullptr; }},
    };
    for (const Case& c : cases) {
        StepRig r;
        r.points({{0.0f, 0.5f, -2.0f}});
        // Sets the bit that a completed check clears, so finding it still set shows that the
        // refusal came before the first write.
        r.car().put32(4, 0x20000);
        c.clear(r);
        EXPECT_EQ(failure(r), c.text);
        EXPECT_EQ(r.car().u32(4), 0x20000u) << "written before the refusal";
    }
}

TEST(ColiCarStep, RefusesNullRecordsAndSeparateStacks) {
    StepRig r;
    r.points({{0.0f, 0.5f, -2.0f}});
    // Uses the fixture's stack, the same one the body's query was built with, so this context
    // passes the shared-stack check.
    GroundCollisionContext ground{CourseWorldQuery{r.tables, r.f.stack, r.prediction}};
    std::vector<std::uint8_t> other_arena(16 * 64);
    // A usable stack of its own over a separate arena, so that being a different stack is the only
    // reason for the refusal.
    PcMatrixStack other{other_arena.data(), other_arena.size(), 0, 0, 16};
    GroundCollisionContext apart{CourseWorldQuery{r.tables, other, r.prediction}};
    struct Case {
        GroundCollisionContext* ground;
        PcBodyWallContext* body;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, &r.body, "PcColiCarContext.ground is null"},
        {&ground, nullptr, "PcColiCarContext.body is null"},
        {&apart, &r.body, "ColiCar ground/body contexts must share one matrix stack"},
    };
    for (const Case& c : cases) {
        PcColiCarContext context{c.ground, c.body, {}, {}};
        const std::int32_t depth = r.f.stack.depth;
        try {
            coli_car(r.car(), r.physical(), context);
            // Reached only when no exception was thrown. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // Each refusal has to come before a push, or a matrix would stay behind on the shared
        // stack.
        EXPECT_EQ(r.f.stack.depth, depth);
    }
}

}  // namespace
}  // namespace velora::driving
