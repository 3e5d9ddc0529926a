// Road placement from a course run's geometry: the run query, the point and
// the angles of the road's frame, run also through the native placement
// over the same course; the road's direction and bank at a run.
// The vector library stands in with the native helpers' own arithmetic.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_angles.h"
#include "race_core/race_variants.h"
#include "race_setup_fixture.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "tests/support/course_builder.h"
#include "tests/support/twin_rulings_course.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using driving::CourseProbe;
using driving::X87;

constexpr std::uint32_t kGeometry = 0x43E570, kWeighted = 0x40F180, kSub = 0x40EFA0, kUnit = 0x40EEB0,
                        kCross = 0x40EFF0, kAngles = 0x449640;
constexpr std::uint32_t kOut = 0x0C000000;

float sub(float a, float b) { return (X87(a) - X87(b)).stored(); }
float mul(float a, float b) { return (X87(a) * X87(b)).stored(); }

class CourseRunPlacementTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7D2000, 0x2000);
        f.block(kOut, 0x1000);
        course.admit(0, test_support::flat_and_sloped_lane());
        tables = course.tables();
        // The run geometry as the race's router answers it, over the course.
        f.stand_in(kGeometry, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            queries.push_back({fx.u32(c.args[1]), fx.u32(c.args[1] + 4), fx.u16(c.args[1] + 8)});
            if (fixed_record) {
                fx.write(c.args[0], record);
                return 1u;
            }
            return static_cast<std::uint32_t>(driving::course_run_geometry_43e570(
                tables.lanes[0], fx.memory.bytes(c.args[1], 12), fx.memory.bytes(c.args[0], 88),
                static_cast<std::int32_t>(c.args[2])));
        });
        f.stand_in(kWeighted, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put(c.args[0], driving::weighted_sum_40f180(get(c.args[1]), std::bit_cast<float>(c.args[2]), get(c.args[3]),
                                                        std::bit_cast<float>(c.args[4])));
            return c.args[0];
        });
        f.stand_in(kSub, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const CourseProbe a = get(c.args[1]), b = get(c.args[2]);
            put(c.args[0], {sub(a.x, b.x), sub(a.y, b.y), sub(a.z, b.z)});
            return c.args[0];
        });
        f.stand_in(kUnit, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            CourseProbe v = get(c.args[0]);
            const X87 l = driving::pc_unit_vector_40eeb0(v);
            put(c.args[0], v);
            platform::pc_answer_st0(c, l.value);
            return c.eax;
        });
        f.stand_in(kCross, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const CourseProbe a = get(c.args[1]), b = get(c.args[2]);
            put(c.args[0], {sub(mul(a.y, b.z), mul(a.z, b.y)), sub(mul(a.z, b.x), mul(a.x, b.z)),
                            sub(mul(a.x, b.y), mul(a.y, b.x))});
            return c.args[0];
        });
        f.stand_in(kAngles, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::array<float, 3> a = driving::pc_matrix_angles_449640(fx.memory.bytes(c.args[1], 48));
            put(c.args[0], {a[0], a[1], a[2]});
            return c.args[0];
        });
    }
    CourseProbe get(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put(std::uint32_t a, const CourseProbe& v) {
        putf(a, v.x), putf(a + 4, v.y), putf(a + 8, v.z);
    }
    void corners(const std::array<CourseProbe, 4>& p36_48_60_72) {
        record.assign(88, 0);
        driving::Bytes r(record.data(), record.size());
        for (std::uint32_t i = 0; i < 4; ++i) {
            r.putf(36 + 12 * i, p36_48_60_72[i].x);
            r.putf(40 + 12 * i, p36_48_60_72[i].y);
            r.putf(44 + 12 * i, p36_48_60_72[i].z);
        }
        fixed_record = true;
    }
    struct Query {
        std::uint32_t flag, mode, run;
        bool operator==(const Query&) const = default;
    };
    test_support::CourseWorldFixture course;
    driving::CourseWorldTables tables;
    std::vector<Query> queries;
    std::vector<std::uint8_t> record;
    bool fixed_record = false;
};

// The point and angles of runs of the standard lane, flat and sloped, from
// the translation and from the native placement over the same course.
TEST_F(CourseRunPlacementTest, PointAndAnglesMatchTheNativePlacement) {
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    test_support::CourseWorldFixture native_course;
    native_course.admit(0, test_support::flat_and_sloped_lane());
    context->game_mode.world = std::move(native_course.world);
    struct Case {
        std::uint32_t run;  // the first word; only its low 16 bits count
        std::uint32_t hint;
    };
    for (const Case& c : {Case{0, 0xFFFFFFFF}, Case{3, 0xFFFFFFFF}, Case{0xABC0003, 5}, Case{5, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.run);
        queries.clear();
        f.calls.clear();
        // The outputs and the word between them patterned: a write beside
        // a field shows.
        for (std::uint32_t o = 0; o < 32; o += 4) f.put32(kOut + o, 0xEEEEEEEEu);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4FB090, 0, {c.run, 0, kOut, kOut + 16, c.hint});
        EXPECT_EQ(r.removed, 20u);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0], (Query{0, 0, c.run & 0xFFFF}));
        EXPECT_EQ(f.calls_to(kGeometry).at(0).args[2], c.hint);
        CourseProbe point;
        std::array<float, 3> angles{};
        platform::road_place_4fb090(*context, static_cast<std::int16_t>(c.run & 0xFFFF), c.hint, point, angles);
        // The native placement's point and angles, and nothing else.
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                    .f32(kOut, point.x)
                                    .f32(kOut + 4, point.y)
                                    .f32(kOut + 8, point.z)
                                    .f32(kOut + 16, angles[0])
                                    .f32(kOut + 20, angles[1])
                                    .f32(kOut + 24, angles[2])));
        std::vector<std::uint32_t> order;
        for (const PcRaceCall& k : f.calls) order.push_back(k.address);
        EXPECT_EQ(order, (std::vector<std::uint32_t>{kGeometry, kWeighted, kWeighted, kWeighted, kWeighted, kSub, kSub,
                                                     kUnit, kUnit, kCross, kAngles}));
    }
    // The sloped run turns the frame about x: its first angle is not 0.
    f.run(0x4FB090, 0, {3, 0, kOut, kOut + 16, 0xFFFFFFFF});
    EXPECT_NE(fl(kOut + 16), 0.0f);
    // Any non-zero flag asks for the secondary course, mode 101.
    queries.clear();
    corners({});
    f.run(0x4FB090, 0, {2, 7, kOut, kOut + 16, 0xFFFFFFFF});
    EXPECT_EQ(queries.at(0), (Query{7, 101, 2}));
}

// placement_without_a_run: a position the course holds no run at, searched
// from a hint (the standard lane with its third run's key one further on, so
// key 2 is missing). The geometry query zeroes the point and writes no
// corner: the game's routine takes the corners from its own frame's
// leftovers (two fills of the guest stack give two answers), the native
// body from its zeroed record (one answer). A key the lane holds is no part
// of the ruling.
TEST_F(CourseRunPlacementTest, APositionWithoutARunKeepsEachTwinsRecord) {
    test_support::CourseLanePlan gapped = test_support::flat_and_sloped_lane();
    gapped.runs.at(2).key_step = 2;
    course.admit(0, gapped);
    tables = course.tables();
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    test_support::CourseWorldFixture native_course;
    native_course.admit(0, gapped);
    context->game_mode.world = std::move(native_course.world);
    struct Case {
        std::uint32_t run, hint;
        bool ruled;
    };
    for (const Case& c : {Case{2, 0, true}, Case{2, 1, true}, Case{3, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.run << " from " << c.hint);
        EXPECT_EQ(test_support::course_rulings::placement_without_a_run(tables.lanes[0], static_cast<std::int16_t>(c.run),
                                                                        c.hint),
                  c.ruled);
        CourseProbe point{9, 9, 9};
        std::array<float, 3> angles{};
        platform::road_place_4fb090(*context, static_cast<std::int16_t>(c.run), c.hint, point, angles);
        // The translation over two fills of its stack: a ramp, then its
        // reverse.
        std::array<std::array<std::uint32_t, 6>, 2> answers{};
        for (std::uint32_t fill = 0; fill < 2; ++fill) {
            for (std::uint32_t a = kStackBase, i = 0; a < kStackBase + platform::kGuestStackSize; a += 4, ++i)
                putf(a, static_cast<float>(fill == 0 ? i % 97 : 97 - i % 97));
            for (std::uint32_t o = 0; o < 28; o += 4) f.put32(kOut + o, 0xEEEEEEEEu);
            f.run(0x4FB090, 0, {c.run, 0, kOut, kOut + 16, c.hint});
            for (std::uint32_t i = 0; i < 3; ++i) answers[fill][i] = f.u32(kOut + 4 * i), answers[fill][3 + i] = f.u32(kOut + 16 + 4 * i);
        }
        const std::array<std::uint32_t, 6> native = {
            std::bit_cast<std::uint32_t>(point.x),   std::bit_cast<std::uint32_t>(point.y),
            std::bit_cast<std::uint32_t>(point.z),   std::bit_cast<std::uint32_t>(angles[0]),
            std::bit_cast<std::uint32_t>(angles[1]), std::bit_cast<std::uint32_t>(angles[2])};
        for (const auto& answer : answers)
            for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(answer[i], native[i]) << "the point, word " << i;
        if (c.ruled) {
            EXPECT_EQ(point.x, 0.0f) << "the zeroed point";
            EXPECT_EQ(point.y, 0.0f);
            EXPECT_EQ(point.z, 0.0f);
            EXPECT_NE(answers[0], answers[1]) << "the angles of the frame's leftovers";
        } else {
            EXPECT_EQ(answers[0], native);
            EXPECT_EQ(answers[1], native);
        }
    }
}

// The road direction at a run: the geometry's corners, the course's matrix
// pushed for the transform and popped after, the bank across the run's start.
class CourseRunDirectionTest : public CourseRunPlacementTest {
protected:
    static constexpr std::uint32_t kPrimary = 0x7D2DA0, kSecondary = 0x7D3190, kPrimaryOf = 0x44BEA0,
                                   kSecondaryOf = 0x44BEC0, kPushLoad = 0x409F90, kDistance = 0x40F140,
                                   kAtan2 = 0x449330, kDirection = 0x40A820, kPop = 0x40A010;
    std::vector<std::uint32_t> stack;  // the matrices pushed and not yet popped

    void SetUp() override {
        CourseRunPlacementTest::SetUp();
        // The primary course's frame is the identity; the secondary's swaps
        // x and z, so a turned direction shows which one was used.
        put_matrix(kPrimary, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        put_matrix(kSecondary, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
        f.stand_in(kPrimaryOf, 0, [](TranslatedFixture&, const PcRaceCall&) { return kPrimary; });
        f.stand_in(kSecondaryOf, 0, [](TranslatedFixture&, const PcRaceCall&) { return kSecondary; });
        f.stand_in(kPushLoad, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            stack.push_back(c.args[0]);
            return 0u;
        });
        f.stand_in(kPop, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            if (!stack.empty()) stack.pop_back();
            return c.eax;
        });
        f.stand_in(kDistance, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const CourseProbe a = get(c.args[0]), b = get(c.args[1]);
            const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
            platform::pc_answer_st0(c, std::sqrt(dx * dx + dy * dy + dz * dz));
            return c.eax;
        });
        f.stand_in(kAtan2, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::atan2(double(std::bit_cast<float>(c.args[0])),
                                                  double(std::bit_cast<float>(c.args[1]))));
            return c.eax;
        });
        // The vector turned by the current matrix's rotation rows.
        f.stand_in(kDirection, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const std::array<float, 16> m = matrix(stack.empty() ? 0 : stack.back());
            const CourseProbe v = get(c.args[1]);
            put(c.args[0], {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                            v.x * m[2] + v.y * m[6] + v.z * m[10]});
            return c.args[0];
        });
    }
};

// The run's corners: start P36 (0, 3, 0) and P60 (4, 0, 0), end P48 (0, 7, 3)
// on P36's side. The side climbs 4 over 3; the start banks 3 across 5.
TEST_F(CourseRunDirectionTest, DirectionAndBankOfARun) {
    struct Case {
        const char* what;
        std::uint32_t run, secondary, keep_height;
        std::array<CourseProbe, 4> corners;  // P36, P48, P60, P72
        Query query;
        std::uint32_t frame;
        CourseProbe direction;  // after the course's frame
        double bank;
    };
    const std::array<CourseProbe, 4> sloped = {{{0, 3, 0}, {0, 7, 3}, {4, 0, 0}, {4, 4, 3}}};
    const std::array<CourseProbe, 4> level = {{{0, 3, 0}, {0, 7, 3}, {5, 3, 0}, {5, 7, 3}}};
    const Case cases[] = {
        {"slope kept, primary", 5, 0, 1, sloped, {0, 0, 5}, kPrimary, {0, 0.8f, 0.6f}, std::atan2(3.0, 5.0)},
        {"any keep value keeps the slope", 5, 0, 0x100, sloped, {0, 0, 5}, kPrimary, {0, 0.8f, 0.6f},
         std::atan2(3.0, 5.0)},
        {"keep-height 0 levels it", 5, 0, 0, sloped, {0, 0, 5}, kPrimary, {0, 0, 1}, std::atan2(3.0, 5.0)},
        {"only the low 16 bits of the run", 0xABCD0009, 0, 0, sloped, {0, 0, 9}, kPrimary, {0, 0, 1},
         std::atan2(3.0, 5.0)},
        {"secondary course: mode 101 and its frame", 2, 7, 1, sloped, {7, 101, 2}, kSecondary, {0.6f, 0.8f, 0},
         std::atan2(3.0, 5.0)},
        {"a level start has no bank", 2, 0, 1, level, {0, 0, 2}, kPrimary, {0, 0.8f, 0.6f}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queries.clear();
        f.calls.clear();
        corners(c.corners);
        putf(kOut, 99.0f), putf(kOut + 4, 99.0f), putf(kOut + 8, 99.0f), putf(kOut + 12, 99.0f);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4FB280, 0, {c.run, c.secondary, kOut, c.keep_height});
        EXPECT_EQ(r.removed, 16u);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0], c.query);
        std::vector<std::uint32_t> order;
        for (const PcRaceCall& k : f.calls) order.push_back(k.address);
        EXPECT_EQ(order, (std::vector<std::uint32_t>{kGeometry, c.secondary ? kSecondaryOf : kPrimaryOf, kPushLoad,
                                                     kDistance, kAtan2, kSub, kUnit, kDirection, kPop}));
        EXPECT_EQ(f.calls.at(0).args[2], 0xFFFFFFFFu) << "no hint";
        EXPECT_EQ(f.calls.at(2).args[0], c.frame);
        EXPECT_TRUE(stack.empty()) << "the matrix popped";
        // The arc tangent's operands: the rise, then the width across.
        EXPECT_EQ(std::bit_cast<float>(f.calls.at(4).args[0]), sub(c.corners[0].y, c.corners[2].y));
        EXPECT_EQ(std::bit_cast<float>(f.calls.at(4).args[1]), 5.0f);
        EXPECT_EQ(f.calls.at(7).args[0], kOut);
        EXPECT_EQ(f.calls.at(7).args[1], kOut);
        EXPECT_FLOAT_EQ(fl(kOut), c.direction.x);
        EXPECT_FLOAT_EQ(fl(kOut + 4), c.direction.y);
        EXPECT_FLOAT_EQ(fl(kOut + 8), c.direction.z);
        // The direction, as near as the turn's rounding gives it, is all
        // the call writes.
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(kOut, f.u32(kOut)).u32(kOut + 4, f.u32(kOut + 4)).u32(kOut + 8, f.u32(kOut + 8))));
        EXPECT_EQ(r.st0, static_cast<double>(static_cast<float>(c.bank)));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
