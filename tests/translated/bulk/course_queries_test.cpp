// The translated course queries over synthetic course tables of types 0 and
// 1: the placement of a position (its road height query run within the set
// over the course laid into guest memory, checked against the native
// road-height body), the world vertex normals, the world direction of a
// polygon and the two accessors.
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "guest_course.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "tests/support/course_builder.h"
#include "tests/support/thrown.h"
#include "vehicle/course_surface.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using Matrix = std::array<float, 16>;
using test_support::CourseLanePlan;

constexpr std::uint32_t kPointers = 0x780100;
constexpr std::uint32_t kPolygonTables = 0x780110, kNormalTables = 0x780120, kHeaders = 0x780140,
                        kLengthBases = 0x780208, kLengthTables = 0x780228;
constexpr std::uint32_t kArea = 0x7D2D00, kAreaMatrix0 = 0x7D2DA0, kAreaMatrix1 = 0x7D3190, kAngles0 = 0x7D3124,
                        kAngles1 = 0x7D3178;
constexpr std::uint32_t kNoRoadHeight = 0x599440, kAngleUnits = 0x6282C0;
constexpr std::uint32_t kTables = 0x0D000000;  // the course tables of the types, 64 KiB each
constexpr std::uint32_t kPosition = 0x0C000000, kPlace = 0x0C000010, kOut = 0x0C000100;
constexpr std::uint32_t kPush = 0x409EF0, kPop = 0x40A010, kLoad = 0x40A170, kDirection = 0x40A820;
constexpr std::uint32_t kStageKeyHere = 0x44BDD0, kStageNumber = 0x44BE00,
                        kMatrixOf = 0x44BED0, kAnglesOf = 0x44BEF0, kLevelOf = 0x44C940, kKeyOf = 0x450560,
                        kRouteOf = 0x451350;

std::uint32_t table(std::uint32_t type) { return kTables + 0x10000 * type; }

class CourseQueriesTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kPointers, 0x160);
        f.block(kArea, 0x600);
        f.block(kPosition, 0x200);
        f.image32(kAngleUnits, {f32(10430.378f)});
        f.image32(kNoRoadHeight, {f32(-123.5f)});
    }
};

TEST_F(CourseQueriesTest, Accessors) {
    f.block(table(0), 64);
    f.block(table(2), 64);
    f.put32(kHeaders, table(0));
    f.put32(table(0) + 0x0C, 12);
    f.put32(kHeaders + 8, table(2));  // a header whose primary count is 0
    const struct {
        std::uint32_t type, eax, ecx;
    } last[] = {{0, 11, table(0)}, {1, 0, 0}, {2, 0xFFFFFFFF, table(2)}};
    for (const auto& k : last) {
        const auto r = f.run(0x43D4A0, 0x0ECC0ECC, {k.type}, 0xEEEE);
        EXPECT_EQ(r.eax, k.eax) << k.type;
        EXPECT_EQ(r.ecx, k.ecx) << k.type;
        EXPECT_EQ(r.removed, 0u);
    }
    for (std::uint32_t t = 0; t < 4; ++t) f.put32(kLengthBases + 4 * t, 1000 * t + 7);
    for (std::uint32_t t = 0; t < 4; ++t) {
        const auto r = f.run(0x43D4C0, 0, {t});
        EXPECT_EQ(r.eax, 1000 * t + 7);
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseQueriesTest, DirectionAddsTheAreaYawUnreduced) {
    for (const std::uint32_t t : {0u, 1u, 3u}) {
        f.block(table(t), 0x400);
        f.put32(kPolygonTables + 4 * t, table(t));
    }
    f.stand_in(kAnglesOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] == 0 ? kAngles0 : kAngles1; });
    const auto product = [](float yaw) { return static_cast<float>(static_cast<double>(yaw) * 10430.378f); };
    const float three_half_pi = 4.712389f;
    const struct {
        const char* what;
        std::uint32_t type;
        float yaw;
        std::int16_t direction;
        std::uint32_t eax;
    } cases[] = {
        // 1.5 pi is 49,152 angle units less a fraction: with 30,000 beyond 65,535.
        {"above 16 bits", 0, three_half_pi, 30000,
         static_cast<std::uint32_t>(static_cast<std::int32_t>(product(three_half_pi))) + 30000},
        {"negative", 1, -0.5f, -32768,
         static_cast<std::uint32_t>(static_cast<std::int32_t>(product(-0.5f)) - 32768)},
        {"yaw past the integer range", 3, 1e10f, 5, 0x80000005u},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        f.calls.clear();
        putf((k.type == 0 ? kAngles0 : kAngles1) + 4, k.yaw);
        putf(k.type == 0 ? kAngles0 : kAngles1, 99.0f);  // the x and z angles are not read
        f.memory.put16(table(k.type) + 2 * 64 + 0x3E, static_cast<std::uint16_t>(k.direction));
        const auto r = f.run(0x43D340, 0, {2, k.type});
        EXPECT_EQ(r.eax, k.eax);
        EXPECT_EQ(r.removed, 0u);
        expect_log({{kAnglesOf, kAnyEcx, {k.type}}});
    }
    EXPECT_GT(cases[0].eax, 65535u);
    // No polygon table: 0, and the area is not asked.
    f.calls.clear();
    EXPECT_EQ(f.run(0x43D340, 0, {2, 2}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
}

// The matrix stack and area routines answered by a small host stack, so the
// normals come out turned by the loaded area matrix.
TEST_F(CourseQueriesTest, VertexNormalsTurnedByTheAreaMatrix) {
    std::vector<Matrix> stack{Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    f.stand_in(kPush, 0, [&](TranslatedFixture&, const PcRaceCall&) {
        stack.push_back(stack.back());
        return 0u;
    });
    f.stand_in(kPop, 0, [&](TranslatedFixture&, const PcRaceCall&) {
        stack.pop_back();
        return 0x7777u;
    });
    f.stand_in(kMatrixOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] != 0 ? kAreaMatrix1 : kAreaMatrix0; });
    f.stand_in(kLoad, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        stack.back() = matrix(c.args[0]);
        return 0u;
    });
    f.stand_in(kDirection, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        const Matrix& m = stack.back();
        for (std::uint32_t j = 0; j < 3; ++j)
            putf(c.args[0] + 4 * j, fl(c.args[1]) * m[j] + fl(c.args[1] + 4) * m[4 + j] + fl(c.args[1] + 8) * m[8 + j]);
        return 0u;
    });
    // Area 0 moves only; area 1 turns a quarter about y (x to -z) and moves.
    put_matrix(kAreaMatrix0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 40, 50, 1});
    put_matrix(kAreaMatrix1, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1});
    for (const std::uint32_t type : {0u, 1u}) {
        SCOPED_TRACE(type);
        f.calls.clear();
        f.block(table(type), 0x200);
        f.put32(kNormalTables + 4 * type, table(type));
        const std::uint32_t record = table(type) + 48 * 3;
        const std::array<std::array<float, 3>, 4> normals = {
            {{0, 1, 0}, {0.6f, 0.8f, 0}, {0, 0.8f, 0.6f}, {-1, 0, 0}}};
        for (std::uint32_t v = 0; v < 4; ++v)
            for (std::uint32_t i = 0; i < 3; ++i) putf(record + 12 * v + 4 * i, normals[v][i]);
        const std::vector<std::uint32_t> args = {3, type, kOut, kOut + 12, kOut + 24, kOut + 36};
        const auto r = f.run(0x43D2D0, 0, args, 0x1111);
        for (std::uint32_t v = 0; v < 4; ++v) {
            const auto& n = normals[v];
            const std::array<float, 3> want = type == 0 ? n : std::array<float, 3>{n[2], n[1], -n[0]};
            for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fl(kOut + 12 * v + 4 * i), want[i] + 0.0f) << v << " " << i;
        }
        EXPECT_EQ(stack.size(), 1u);
        EXPECT_EQ(r.eax, 0x7777u);  // the pop's answer: the routine ends in it
        EXPECT_EQ(r.removed, 0u);
        const std::uint32_t area = type == 0 ? kAreaMatrix0 : kAreaMatrix1;
        // The pop is entered by a jump: it finds the routine's own arguments.
        expect_log({{kPush, kAnyEcx, {}},
                    {kMatrixOf, kAnyEcx, {type}},
                    {kLoad, kAnyEcx, {area}},
                    {kDirection, kAnyEcx, {kOut, record}},
                    {kDirection, kAnyEcx, {kOut + 12, record + 12}},
                    {kDirection, kAnyEcx, {kOut + 24, record + 24}},
                    {kDirection, kAnyEcx, {kOut + 36, record + 36}},
                    {kPop, kAnyEcx, args}});
    }
}

CourseLanePlan side_lane() {
    CourseLanePlan layout;
    layout.runs.resize(2);
    return layout;
}

// Placement over lanes 0 and 1: lane 0 the standard lane around the origin
// (keys 0 to 5, four units a run toward -z), lane 1 two flat runs (keys 0
// and 1) moved by (8, 5, 0), so that in world space it covers x 2..14,
// z -8..0 at height 5.
class PlacementTest : public CourseQueriesTest {
protected:
    test_support::CourseWorldFixture course;
    driving::CourseWorldTables tables;
    driving::EasyLctPredictionState prediction;
    GuestCourse guest{f};
    std::uint32_t branch = 0;

    void build(std::uint8_t lane0_kind) {
        CourseLanePlan lane0 = test_support::flat_and_sloped_lane();
        for (auto& run : lane0.runs) run.kind = lane0_kind;
        course.admit(0, lane0);
        Matrix moved = platform::course_world_identity_transform();
        moved[12] = 8;
        moved[13] = 5;
        course.transforms[1] = moved;
        course.admit(1, side_lane());
        tables = course.tables();
        guest.place(course);
    }

    void SetUp() override {
        CourseQueriesTest::SetUp();
        // The road height runs within the set over the guest course: the
        // matrix stack, the area matrices and the plane heights' vector
        // routines answer outside it.
        guest.stand_in_all();
        f.stand_in(kStageKeyHere, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5Au; });
        f.stand_in(kStageNumber, 0, [](TranslatedFixture&, const PcRaceCall&) { return 3u; });
        f.stand_in(kKeyOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x1230u + c.args[0]; });
        f.stand_in(kLevelOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] & 0xF; });
        f.stand_in(kRouteOf, 0, [this](TranslatedFixture&, const PcRaceCall&) { return branch; });
    }

    TranslatedFixture::Result place(float x, float y, float z, std::uint32_t hint) {
        f.calls.clear();
        guest.carried.clear();
        putf(kPosition, x);
        putf(kPosition + 4, y);
        putf(kPosition + 8, z);
        // The record and the word after it filled, so that each word the
        // placement writes, and one past the record, shows.
        for (std::uint32_t o = 0; o < 20; o += 4) f.put32(kPlace + o, 0xCCCCCCCC);
        placed.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x43F730, 0x0ECC0ECC, {kPosition, kPlace, hint});
        EXPECT_EQ(r.removed, 0u);
        // The position is read, never written.
        EXPECT_EQ(fl(kPosition), x);
        EXPECT_EQ(fl(kPosition + 4), y);
        EXPECT_EQ(fl(kPosition + 8), z);
        // The road height's probe is a copy of the position, and it finds
        // what the native road height finds there: the lane, the polygon,
        // its kind mask and the height.
        EXPECT_EQ(guest.stack.size(), 1u) << "push and pop balanced";
        if (guest.carried.empty()) {
            ADD_FAILURE() << "the road height carried no probe into an area";
            return r;
        }
        const std::uint32_t probe = guest.carried[0].at;
        EXPECT_EQ(guest.carried[0].p, (GuestCourse::Vec{x, y, z}));
        driving::CourseWorldQuery q{tables, course.stack, prediction};
        driving::CourseProbe p{x, y, z};
        std::uint32_t polygon = 0xEEEE, road = 0xEEEE, mask = 0xEEEE;
        const std::uint32_t lane =
            driving::get_y_position_43ed20(q, hint == 4 ? 1 : hint, 256, p, &polygon, &road, &mask, -123.5f);
        EXPECT_EQ(f.u32(probe + 12), polygon);
        EXPECT_EQ(f.u32(probe + 20), mask);
        EXPECT_EQ(fl(probe + 4), p.y);
        if (mask != 1) {
            EXPECT_EQ(f.u32(kPlace), lane);
        }
        return r;
    }
    // The calls the placement makes besides the road height's own.
    std::vector<Logged> beside_road_height(const std::vector<Logged>& expected) const {
        std::vector<Logged> out;
        for (const PcRaceCall& c : f.calls) {
            if (GuestCourse::asked_by_road_height(c.address)) continue;
            const std::size_t n = out.size() < expected.size() ? expected[out.size()].args.size() : 0;
            out.push_back({c.address, kAnyEcx, std::vector<std::uint32_t>(c.args, c.args + n)});
        }
        return out;
    }
    // The area matrices the road height loaded, in order.
    std::vector<std::uint32_t> loaded() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(GuestCourse::kLoad)) out.push_back(c.args[0]);
        return out;
    }
    // Whether the last placement wrote its record as `want` and nothing
    // else of the guest's (the position read only; the probe on the stack).
    ::testing::AssertionResult wrote_record(const std::array<std::uint32_t, 4>& want) const {
        test_support::GuestWrites wr;
        for (std::uint32_t i = 0; i < 4; ++i) wr.u32(kPlace + 4 * i, want[i]);
        return placed->wrote(wr);
    }
    std::optional<test_support::GuestDiff> placed;  // over the last placement
};

TEST_F(PlacementTest, TypeZeroTakesTheAreasStageKey) {
    build(1);
    // Lane 0 only at x -4; z -10 lies in its third run (key 2). A hint of 1
    // falls back to type 0.
    for (const std::uint32_t hint : {0u, 1u}) {
        SCOPED_TRACE(hint);
        const auto r = place(-4, 3, -10, hint);
        EXPECT_EQ(r.eax, 1u);
        EXPECT_TRUE(wrote_record({0, 0, 2, 0x5A}));
        const std::vector<Logged> want = {{kStageKeyHere, kAnyEcx, {}}};
        EXPECT_EQ(beside_road_height(want), want);
        // Hint 1 asks lane 1 first, which has no road at x -4.
        const std::vector<std::uint32_t> areas =
            hint == 0 ? std::vector<std::uint32_t>{guest.matrix_at(0)}
                      : std::vector<std::uint32_t>{guest.matrix_at(1), guest.matrix_at(0)};
        EXPECT_EQ(loaded(), areas);
    }
}

TEST_F(PlacementTest, OtherTypesTakeTheStageAndItsBranch) {
    build(1);
    // Lane 1 only at x 10, z -6 (its second run, key 1); hint 4 stands for 1
    // and hint 0 falls back to 1.
    const struct {
        std::uint32_t hint, branch, route;
    } cases[] = {{4, 0, 100}, {1, 1, 101}, {0, 2, 0xFFFFFFFF}, {4, 7, 0xFFFFFFFF}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.hint) + " " + std::to_string(k.branch));
        branch = k.branch;
        const auto r = place(10, 0, -6, k.hint);
        EXPECT_EQ(r.eax, 1u);
        EXPECT_TRUE(wrote_record({1, k.route, 1, 0x1233}));
        const std::vector<Logged> want = {{kStageNumber, kAnyEcx, {}},
                                          {kKeyOf, kAnyEcx, {3}},
                                          {kLevelOf, kAnyEcx, {0x1233}},
                                          {kRouteOf, kAnyEcx, {3}}};
        EXPECT_EQ(beside_road_height(want), want);
        // Hint 0 asks lane 0 first, which has no road at x 10.
        const std::vector<std::uint32_t> areas =
            k.hint == 0 ? std::vector<std::uint32_t>{guest.matrix_at(0), guest.matrix_at(1)}
                        : std::vector<std::uint32_t>{guest.matrix_at(1)};
        EXPECT_EQ(loaded(), areas);
    }
}

TEST_F(PlacementTest, NoRoadLeavesTheRecordZero) {
    build(1);
    const auto r = place(100, 2, 100, 0);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(wrote_record({}));
    EXPECT_TRUE(beside_road_height({}).empty());
    // Both lanes searched, nothing carried back out of an area; the query
    // wrote the image's no-road height into the routine's own copy.
    EXPECT_EQ(loaded(), (std::vector<std::uint32_t>{guest.matrix_at(0), guest.matrix_at(1)}));
    EXPECT_TRUE(f.calls_to(GuestCourse::kOutOfArea).empty());
    ASSERT_FALSE(guest.carried.empty());
    EXPECT_EQ(fl(guest.carried[0].at + 4), -123.5f);
    EXPECT_EQ(f.u32(guest.carried[0].at + 12), 0xFFFFFFFFu);
}

TEST_F(PlacementTest, KindZeroPlacesNothing) {
    build(0);
    const auto r = place(-4, 0, -10, 0);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(wrote_record({}));
    EXPECT_TRUE(beside_road_height({}).empty());
    ASSERT_FALSE(guest.carried.empty());
    EXPECT_NE(f.u32(guest.carried[0].at + 12), 0xFFFFFFFFu);  // a polygon was found
    EXPECT_EQ(f.u32(guest.carried[0].at + 20), 1u);
    EXPECT_NE(fl(guest.carried[0].at + 4), -123.5f);  // on the road, not at the no-road height
}

// A callee that overwrites the routine's return address on the guest stack
// is caught at the routine's return, in the routine's name.
TEST_F(PlacementTest, AChangedReturnAddressFaults) {
    build(1);
    // The stage key asked once the road is found, from above the routine's
    // probe copy on the stack.
    f.stand_in(kStageKeyHere, 0, [this](TranslatedFixture& fx, const PcRaceCall&) {
        for (std::uint32_t a = guest.carried.at(0).at; a < kStackBase + platform::kGuestStackSize; a += 4)
            if (fx.u32(a) == kFixtureReturn) {
                fx.put32(a, 0x0BADC0DE);
                break;
            }
        return 0u;
    });
    const std::string text = test_support::thrown<std::runtime_error>([&] { place(-4, 0, -6, 0); });
    EXPECT_NE(text.find("translated code at 43F730: ret to an unknown address"), std::string::npos) << text;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
