// Road placement from a course run's geometry: the run query, the point and
// the angles of the road's frame, run also through the native placement
// over the same course.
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
#include "tests/support/course_builder.h"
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
        const auto r = f.run(0x4FB090, 0, {c.run, 0, kOut, kOut + 16, c.hint});
        EXPECT_EQ(r.removed, 20u);
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0], (Query{0, 0, c.run & 0xFFFF}));
        EXPECT_EQ(f.calls_to(kGeometry).at(0).args[2], c.hint);
        CourseProbe point;
        std::array<float, 3> angles{};
        platform::road_place_4fb090(*context, static_cast<std::int16_t>(c.run & 0xFFFF), c.hint, point, angles);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fl(kOut)), std::bit_cast<std::uint32_t>(point.x));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fl(kOut + 4)), std::bit_cast<std::uint32_t>(point.y));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fl(kOut + 8)), std::bit_cast<std::uint32_t>(point.z));
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fl(kOut + 16 + 4 * i)), std::bit_cast<std::uint32_t>(angles[i])) << i;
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

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
