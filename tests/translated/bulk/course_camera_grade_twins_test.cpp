// Bulk routines of the course, camera and Thrill Chase families beside the
// native bodies the router keeps for native callers, one case table each:
// the same inputs through both, the outputs compared, and the rows where
// the two part named in the table.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "thrill_chase/thrill_grade.h"
#include "vehicle/car_work_size.h"
#include "vehicle/race_camera.h"
#include "vehicle/road_info.h"
#include "bridge/x87.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// ---- The Thrill Chase pass grade ----------------------------------------------------------

class PassGradeTwinTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7F2400, 0x200);
        f.block(0x7F8A00, 0x200);
    }
};

// The translation answers the lesser of the score's grade and the mishap
// bound as it is, so three mishaps answer -2 (and a low score under two of
// them -1 or less); the native grade is clamped to 0 there, the grade its
// results and banners take.
TEST_F(PassGradeTwinTest, GradeOfScoreAndMishaps) {
    const struct {
        std::int32_t score;
        bool a, b, c;
        const char* apart;  // why the two differ, or nullptr
    } cases[] = {
        {-5, false, false, false, nullptr},
        {0, false, false, false, nullptr},
        {119999, false, false, false, nullptr},
        {120000, false, false, false, nullptr},
        {199999, false, false, false, nullptr},
        {200000, false, false, false, nullptr},
        {299999, false, false, false, nullptr},
        {300000, false, false, false, nullptr},
        {449999, false, false, false, nullptr},
        {450000, false, false, false, nullptr},
        {599999, false, false, false, nullptr},
        {600000, false, false, false, nullptr},
        {799999, false, false, false, nullptr},
        {800000, false, false, false, nullptr},
        {0x7FFFFFFF, false, false, false, nullptr},
        {900000, true, false, false, nullptr},
        {900000, false, true, false, nullptr},
        {900000, false, false, true, nullptr},
        {900000, true, true, false, nullptr},
        {900000, true, false, true, nullptr},
        {900000, false, true, true, nullptr},  // bound 0: both 0
        {150000, true, false, false, nullptr},  // the score's grade is the lesser
        {900000, true, true, true, "bound -2: the native clamps to 0"},
        {100000, true, true, true, "bound -2 under grade 1: the native clamps to 0"},
        {-80000, true, true, true, "a negative score and bound -2: the native clamps to 0"},
    };
    for (const auto& c : cases) {
        const std::string row = std::to_string(c.score) + " " + std::to_string(c.a) + std::to_string(c.b) +
                                std::to_string(c.c);
        SCOPED_TRACE(row);
        f.put32(0x7F8AFC, static_cast<std::uint32_t>(c.score));
        // Any non-zero count is a mishap.
        f.put32(0x7F24F4, c.a ? 3u : 0u);
        f.put32(0x7F24F8, c.b ? 1u : 0u);
        f.put32(0x7F24FC, c.c ? 0x80000000u : 0u);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto translated = static_cast<std::int32_t>(f.run(0x45C990, 0x0ECC0ECC, {}, 0x1234).eax);
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "the grade is the answer alone";
        const std::int16_t native = platform::traffic_module::thrill::request_grade(c.score, c.a, c.b, c.c);
        if (c.apart == nullptr) {
            EXPECT_EQ(translated, native);
        } else {
            EXPECT_EQ(translated, -2) << c.apart;
            EXPECT_EQ(native, 0) << c.apart;
        }
    }
}


// ---- The road info ------------------------------------------------------------------------

constexpr std::uint32_t kLaneBase[4] = {0x0CA00000, 0x0CA10000, 0x0CA20000, 0x0CA30000};
constexpr std::uint32_t kPlace = 0x0CA40000, kInfo = 0x0CA40100, kAngles = 0x0CA40200, kMatrix = 0x0CA40300;
constexpr float kUnit = 9.58738e-05f, kToUnits = 10430.378f;

// A small course of six 10-unit polygons in three runs on lane 0 and lane
// 2, placed in guest memory for the bulk set and viewed by the native
// body as its course tables; the lane matrix lifts by 100 on y on both
// sides (the guest side's point transform is stood in).
class RoadInfoTwinTest : public RaceSetupTest {
protected:
    static std::uint32_t polygons(std::uint32_t lane) { return kLaneBase[lane]; }
    static std::uint32_t sections(std::uint32_t lane) { return kLaneBase[lane] + 0x900; }
    static std::uint32_t runs(std::uint32_t lane) { return kLaneBase[lane] + 0xA00; }
    static std::uint32_t header(std::uint32_t lane) { return kLaneBase[lane] + 0xB00; }

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780100, 0x160);
        f.block(kPlace, 0x400);
        f.image32(0x628254, {f32(kUnit)});
        f.image32(0x6282C0, {f32(kToUnits)});
        f.put32(0x780238, 3);
        for (const std::uint32_t lane : {0u, 2u}) {
            f.block(kLaneBase[lane], 0x1000);
            f.put32(0x780110 + 4 * lane, polygons(lane));
            f.put32(0x780140 + 4 * lane, header(lane));
            f.put32(0x780218 + 4 * lane, runs(lane));
            f.put32(0x780228 + 4 * lane, sections(lane));
            f.put32(header(lane) + 12, 6);
            for (std::uint32_t p = 0; p < 6; ++p) {
                const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
                const float v[4][3] = {{x0, 1, z0}, {x0 + 10, 1, z0}, {x0 + 10, 1, z0 + 10}, {x0, 1, z0 + 10}};
                for (std::uint32_t i = 0; i < 4; ++i)
                    for (std::uint32_t a = 0; a < 3; ++a) putf(polygons(lane) + 64 * p + 12 * i + 4 * a, v[i][a]);
                f.memory.put16(sections(lane) + 2 * p, static_cast<std::uint16_t>(p / 2));
            }
            for (std::uint32_t r = 0; r < 3; ++r) {
                f.memory.put16(runs(lane) + 4 * r, static_cast<std::uint16_t>(2 * r));
                f.memory.put16(runs(lane) + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
            }
        }
        f.stand_in(0x44BED0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix; });
        f.stand_in(0x44BEF0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kAngles; });
        for (const std::uint32_t a : {0x409F90u, 0x40A010u}) f.stand_in(a, 0);
        f.stand_in(0x40A7D0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) + (i == 4 ? 100.0f : 0.0f));
            return c.args[0];
        });
        f.stand_in(0x40EF10, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return c.args[0];
        });
        f.stand_in(0x40F050, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * std::bit_cast<float>(c.args[2]));
            return c.args[0];
        });
        // The distance as the x87 takes it: the sum in extended precision.
        f.stand_in(0x40F140, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            driving::X87 s(0.0f);
            for (std::uint32_t i = 0; i < 12; i += 4) {
                const driving::X87 d = driving::X87(fx.memory.f32(c.args[0] + i)) - driving::X87(fx.memory.f32(c.args[1] + i));
                s = s + d * d;
            }
            platform::pc_answer_st0(c, std::sqrt(static_cast<double>(s.stored())));
            return 0u;
        });
        f.stand_in(0x43D390, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[2], 0.0f), fx.memory.putf(c.args[2] + 4, 1.0f), fx.memory.putf(c.args[2] + 8, 0.0f);
            return c.args[2];
        });
        f.stand_in(0x401810, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(fx.u16(sections(c.args[0]) + 2 * c.args[1]));
        });
    }
};

// Each row: the same place, hint, course bytes and record through both
// bodies; the 88 record bytes and the answer compared. The native normal
// comes from the lane's normal table, absent here, so (0, 1, 0) on both
// sides. Rows apart: a branch lane's plain runs, where the bulk routine's
// end test reads the u16 straddling the next polygon's length (kept as the
// game reads it) and ends each run at its first polygon; the native body
// reads the next polygon's length and runs on.
TEST_F(RoadInfoTwinTest, RunsHintsClampsAndHeadings) {
    enum Change { kNone, kOnePolygon, kHeadingWrap, kReversedRun, kYaw };
    const struct {
        const char* what;
        std::uint32_t lane, route;
        std::int16_t length;
        std::int32_t hint;
        Change change;
        bool apart;
        std::int32_t bulk_last, native_last;  // of a row apart
    } cases[] = {
        {"length index 0, no hint", 0, 0, 0, -1, kNone, false, 0, 0},
        {"length index 1, no hint", 0, 0, 1, -1, kNone, false, 0, 0},
        {"clamped to the last length index", 0, 0, 9, -1, kNone, false, 0, 0},
        {"hint in the run", 0, 0, 1, 3, kNone, false, 0, 0},
        {"hint before the run", 0, 0, 2, 1, kNone, false, 0, 0},
        {"hint past the run", 0, 0, 0, 5, kNone, false, 0, 0},
        {"a run of one polygon", 0, 0, 1, -1, kOnePolygon, false, 0, 0},
        {"the heading's 16-bit wrap", 0, 0, 0, -1, kHeadingWrap, false, 0, 0},
        {"an area yaw", 0, 0, 2, -1, kYaw, false, 0, 0},
        {"a run whose last lies below its first", 0, 0, 1, -1, kReversedRun, false, 0, 0},
        {"branch, grouped", 2, 101, 1, 0, kNone, false, 0, 0},
        {"branch, plain, length index 0", 2, 102, 0, 0, kNone, false, 0, 0},
        {"branch, plain, length index 1: the straddling u16", 2, 100, 1, 0, kNone, true, 2, 3},
        {"branch, plain, length index 2: the straddling u16", 2, 100, 2, 0, kNone, true, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.memory.put16(runs(0) + 4, 2), f.memory.put16(runs(0) + 6, 3);
        f.memory.put16(polygons(c.lane) + 62, 0);
        putf(kAngles + 4, 0.0f);
        if (c.change == kOnePolygon) f.memory.put16(runs(0) + 4, 3);
        if (c.change == kReversedRun) f.memory.put16(runs(0) + 4, 3), f.memory.put16(runs(0) + 6, 2);
        if (c.change == kHeadingWrap) f.memory.put16(polygons(c.lane) + 62, 30000);
        if (c.change == kHeadingWrap || c.change == kYaw) putf(kAngles + 4, c.change == kYaw ? -0.4f : 10000.0f / kToUnits);
        f.put32(kPlace, c.lane);
        f.put32(kPlace + 4, c.route);
        f.memory.put16(kPlace + 8, static_cast<std::uint16_t>(c.length));
        for (std::uint32_t i = 0; i < 22; ++i) f.put32(kInfo + 4 * i, 0x4444 + i);

        // The native side's view of the same bytes.
        std::vector<std::uint8_t> head = f.read(header(c.lane), 64), keys = f.read(sections(c.lane), 12),
                                  table = f.read(runs(c.lane), 12), quads = f.read(polygons(c.lane), 64 * 6),
                                  kinds(6, 0), record = f.read(kInfo, 88), place = f.read(kPlace, 16);
        std::array<std::uint8_t, 64> lift{};
        driving::Bytes m(lift.data(), 64);
        for (int i : {0, 5, 10, 15}) m.putf(std::size_t(i) * 4, 1.0f);
        m.putf(52, 100.0f);
        driving::CourseWorldTables world;
        driving::CourseCollisionTables& t = world.lanes[c.lane];
        t.header = driving::Bytes(head.data(), head.size());
        t.length_table = driving::Bytes(keys.data(), keys.size());
        t.run_table = driving::Bytes(table.data(), table.size());
        t.run_count = 3;
        t.run_flag_b = 1;
        t.kind_table = driving::Bytes(kinds.data(), kinds.size());
        t.polygon_table = driving::Bytes(quads.data(), quads.size());
        t.lane = c.lane;
        t.valid = 1;
        world.valid[c.lane] = 1;
        world.transform0 = m;
        world.transform1 = m;
        std::array<std::uint8_t, 8192> arena{};
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
        const float yaw = fl(kAngles + 4);
        driving::PcRoadInfoContext context{&world, &stack, yaw, yaw};
        const int native = driving::pc_get_cs_road_info_by_cs_len(driving::Bytes(record.data(), record.size()),
                                                                  driving::Bytes(place.data(), place.size()), c.hint,
                                                                  context);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x43E3B0, 0, {kInfo, kPlace, static_cast<std::uint32_t>(c.hint)});
        EXPECT_EQ(r.removed, 0u);

        if (c.apart) {
            std::int32_t first, last;
            std::memcpy(&first, record.data(), 4);
            std::memcpy(&last, record.data() + 4, 4);
            const auto bulk_first = static_cast<std::int32_t>(f.u32(kInfo));
            EXPECT_EQ(bulk_first, first);
            EXPECT_EQ(bulk_first, c.bulk_last) << "the bulk run ends at its first polygon";
            EXPECT_EQ(static_cast<std::int32_t>(f.u32(kInfo + 4)), c.bulk_last);
            EXPECT_EQ(last, c.native_last) << "the native run takes the next polygon of the same length";
            continue;
        }
        EXPECT_EQ(static_cast<int>(r.eax), native);
        // The record as the native body fills it, and nothing else: not the
        // place, not the course.
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites().bytes(kInfo, record)));
        const std::vector<std::uint8_t> translated = f.read(kInfo, 88);
        for (std::uint32_t o = 0; o < 88; o += 4) {
            std::uint32_t a, b;
            std::memcpy(&a, translated.data() + o, 4);
            std::memcpy(&b, record.data() + o, 4);
            EXPECT_EQ(a, b) << "record +" << o;
        }
    }
}

// ---- The demo camera ------------------------------------------------------------------------

constexpr std::uint32_t kCam = 0x0C900000, kCar = 0x0C920000, kScene = 0x0C930000, kEntries = 0x818FE8;
constexpr std::uint32_t kSceneCamera = 0x4B6F40, kPoint = 0x40A7D0, kSqrt = 0x449380, kIntToFloat = 0x4493A0;

void ground_at_zero(void*, driving::CourseProbe& p) { p.y = 0.0f; }

// The native side: a camera set up by its own init, the car, the camera
// tables and the demo record in host buffers.
struct DemoRig {
    std::array<std::uint8_t, 8192> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(driving::kCameraWorkBytes);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(driving::kCarWorkBytes);
    std::vector<std::uint8_t> es = std::vector<std::uint8_t>(driving::kCameraEntriesBytes), e = es;
    std::vector<std::uint8_t> ds = std::vector<std::uint8_t>(driving::kDriverTableBytes), d = ds;
    std::vector<std::uint8_t> vs = std::vector<std::uint8_t>(driving::kViewTableBytes), v = vs;
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(68);
    std::array<std::uint8_t, 64> shift{};  // x + 100, as the guest side's point transform
    std::uint32_t seed = 0;
    driving::PcCameraDevice device;
    driving::PcCameraScreen screen{640.0f, 480.0f};
    driving::PcCameraBlend blend{};
    driving::PcRaceCameraInputs in;

    driving::Bytes cam() { return driving::Bytes(camera.data(), camera.size()); }
    DemoRig() {
        driving::Bytes entries(es.data(), es.size());
        for (std::size_t i = 0; i < 31; ++i) {
            entries.putf(i * 52 + 8, 5.0f);
            entries.putf(i * 52 + 44, 1.5f);
        }
        driving::Bytes m(shift.data(), 64);
        for (int i : {0, 5, 10, 15}) m.putf(std::size_t(i) * 4, 1.0f);
        m.putf(48, 100.0f);
        driving::Bytes c(car.data(), car.size());
        c.putf(0x14, 5.0f), c.putf(0x18, 6.0f), c.putf(0x1C, 7.0f);
        std::memcpy(car.data() + 0xB0, shift.data(), 64);
        driving::PcCameraTables t{entries, driving::Bytes(ds.data(), ds.size()), driving::Bytes(vs.data(), vs.size()),
                                  driving::Bytes(e.data(), e.size()), driving::Bytes(d.data(), d.size()),
                                  driving::Bytes(v.data(), v.size())};
        driving::camera_init_484ee0(cam(), stack, device, screen, blend, 0, t);
        in.car = c;
        in.entries = t.entries;
        in.drivers = t.drivers;
        in.views = t.views;
        in.random_state = &seed;
        in.course_query = &ground_at_zero;
        in.anchor0 = m;
        in.anchor1 = m;
    }
};

class DemoCameraTwinTest : public RaceSetupTest {
protected:
    std::uint32_t scene = 0, seed = 0;
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kCam, 0x400);
        f.block(0x899900, 0x200);
        f.block(0x89B500, 0x100);
        f.block(kCar, 0x1100);
        f.block(kScene, 0x100);
        f.block(0x799D00, 0x40);
        f.block(0x818F00, 0x800);
        f.put32(0x89B564, 0x899900);
        f.put32(0x799D18, kCar);
        f.image32(0x628064, {f32(0.5f)});
        f.image32(0x62806C, {f32(1.0f)});
        f.image32(0x62813C, {f32(0.1f)});
        f.image32(0x62814C, {f32(4.5f), f32(0.0f), f32(1.0f / 32768)});
        f.image32(0x6281C0, {f32(0.5f), f32(0.017453292f), f32(320.0f), f32(240.0f)});
        f.image32(0x619A34, {f32(0.0f)});
        f.image32(0x62827C, {f32(1.0f / 1024)});
        f.image32(0x5B0058, {f32(0.25f)});
        f.image32(0x5B0068, {f32(3.0f)});
        f.image32(0x628120, {f32(-0.25f)});
        f.image32(0x6280E4, {f32(2.0f)});
        f.image32(0x628254, {f32(9.58738e-5f)});
        f.module.rand_seed = &seed;
        // The camera's own callees: the native bodies take host camera records.
        for (const std::uint32_t a : {0x409F30u, 0x40A3E0u, 0x40A410u, 0x40A440u, 0x40A310u, 0x40A0D0u, 0x409DF0u,
                                      0x409E00u, 0x40A010u, 0x409F90u, 0x40A020u, 0x40A2D0u, 0x4832F0u, 0x484A40u,
                                      0x485590u, 0x484DF0u, 0x484BD0u, 0x484810u})
            f.stand_in(a, 0);
        for (const std::uint32_t a : {0x40EF10u, 0x40EF70u})
            f.stand_in(a, 0, [a](TranslatedFixture& fx, const PcRaceCall& c) {
                for (std::uint32_t i = 0; i < 12; i += 4)
                    fx.memory.putf(c.args[0] + i, a == 0x40EF10u ? fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i)
                                                              : fx.memory.f32(c.args[0] + i) - fx.memory.f32(c.args[1] + i));
                return c.args[0];
            });
        f.stand_in(0x40F050, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float k = std::bit_cast<float>(c.args[2]);
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * k);
            return c.args[0];
        });
        f.stand_in(kSceneCamera, 0, [this](TranslatedFixture&, const PcRaceCall&) { return scene; });
        f.stand_in(kIntToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return c.ecx;
        });
        f.stand_in(kSqrt, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::sqrt(static_cast<double>(std::bit_cast<float>(c.args[0]))));
            return 0u;
        });
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D3190u; });
        f.stand_in(kPoint, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float x = fx.memory.f32(c.args[1]), y = fx.memory.f32(c.args[1] + 4), z = fx.memory.f32(c.args[1] + 8);
            fx.memory.putf(c.args[0], x + 100.0f), fx.memory.putf(c.args[0] + 4, y), fx.memory.putf(c.args[0] + 8, z);
            return c.args[0];
        });
    }
};

// Each row runs the demo camera over one camera, car, demo record and seed
// on both sides and compares what the routine itself decides: the view
// byte, the near plane, the car position copy, and on the fixed-point path
// the field of view, the eye and the target, and the draws taken. Not
// reproduced by a twin, so not compared: the car and view matrices, the
// eye look's eye and target, the view timers and switch, the angles and the
// projection (the native bodies run over host records and a host matrix
// stack; the guest side's callees are stood in). Of the field of view the
// routine stores twice, the base (+0xAC) is compared: the native
// projection's field-of-view step rewrites the horizontal one (+0xA4) from
// it, which the guest side's stand-in does not.
TEST_F(DemoCameraTwinTest, RecordKindsPresetsAndFixedPoints) {
    struct Vec {
        float x, y, z;
    };
    const struct {
        const char* what;
        bool record;
        std::uint32_t kind;
        std::uint8_t preset;
        float near_plane;
        Vec point, watched;
        float shake, far_fov, near_fov, zoom;
        std::uint32_t road;  // the car's course type: the anchor matrix
        std::uint16_t timer;
    } cases[] = {
        {"no record, the view timer 0", false, 0, 0, 0, {}, {}, 0, 0, 0, 0, 0, 0},
        {"no record, the view timer running", false, 0, 0, 0, {}, {}, 0, 0, 0, 0, 0, 5},
        {"a preset, no near plane", true, 1, 4, 0, {}, {}, 0, 0, 0, 0, 0, 0},
        {"a preset with its near plane", true, 1, 1, 2.5f, {}, {}, 0, 0, 0, 0, 0, 3},
        {"another kind: only the near plane", true, 2, 9, 2.5f, {}, {}, 0, 0, 0, 0, 0, 0},
        {"a negative near plane", true, 7, 0, -1.0f, {}, {}, 0, 0, 0, 0, 0, 0},
        {"a fixed point past its zoom", true, 0, 0, 0, {-100, 0, 0}, {-97, 4, 0}, 0, 60, 20, 5, 0, 0},
        {"a fixed point within its zoom", true, 0, 0, 0, {-100, 0, 0}, {-97, 4, 0}, 0, 60, 20, 10, 0, 0},
        {"a fixed point at an uneven distance", true, 0, 0, 0.3f, {-99, 2, 3}, {-97, 1, 0.5f}, 0, 45, 15, 8, 0, 0},
        {"a fixed point shaken, anchor 1", true, 0, 0, 0, {-100, 0, 0}, {-97, 4, 0}, 2, 60, 20, 10, 1, 0},
        {"a fixed point shaken by an uneven amount", true, 0, 0, 0, {-90, 1, 1}, {-97, 4, 2}, 0.3f, 60, 20, 30, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DemoRig rig;
        rig.seed = 77;
        seed = 77;
        driving::Bytes rec(rig.record.data(), rig.record.size());
        rec.put32(4, c.kind);
        auto put_vec = [&](std::size_t at, Vec p) { rec.putf(at, p.x), rec.putf(at + 4, p.y), rec.putf(at + 8, p.z); };
        put_vec(8, c.point);
        put_vec(20, c.watched);
        rec.putf(32, c.shake);
        rec.putf(36, c.far_fov);
        rec.putf(40, c.near_fov);
        rec.putf(44, c.zoom);
        rig.record[48] = c.preset;
        put_vec(52, {0.5f, 0.25f, 0.75f});
        rec.putf(64, c.near_plane);
        rig.in.demo = c.record ? rec : driving::Bytes();
        std::memcpy(rig.camera.data() + 0x340, &c.timer, 2);
        rig.cam().putf(0x0BC, 0.75f);
        driving::Bytes(rig.car.data(), rig.car.size()).put32(0x5C, c.road);
        // The same bytes on the guest side.
        f.write(kCam, rig.camera);
        f.write(kCar, rig.car);
        f.write(kEntries, rig.es);
        f.write(kScene, rig.record);
        scene = c.record ? kScene : 0;

        driving::race_camera_demo_485b40(rig.cam(), rig.stack, rig.device, rig.screen, rig.blend, rig.in);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x485B40, 0x0ECC0ECC, {}, kCam);
        EXPECT_EQ(r.removed, 0u);
        // Of what it writes the row compares the fields above; beyond them
        // it writes in the camera alone (not the car, the entries, the demo
        // record or the scene's).
        for (const auto& [a, v] : whole.changed())
            EXPECT_TRUE(a >= kCam && a < kCam + driving::kCameraWorkBytes) << std::hex << a << " written";

        auto native_f = [&](std::uint32_t o) { return rig.cam().f32(o); };
        EXPECT_EQ(f.u8(kCam + 0x34A), rig.camera[0x34A]);
        EXPECT_EQ(fl(kCam + 0xBC), native_f(0xBC));
        if (!c.record || c.kind == 1) {
            for (std::uint32_t o = 0xD4; o < 0xE0; o += 4) EXPECT_EQ(fl(kCam + o), native_f(o)) << std::hex << o;
        }
        if (c.record && c.kind == 0) {
            EXPECT_EQ(fl(kCam + 0xAC), native_f(0xAC));
            for (std::uint32_t o = 0xF8; o < 0x110; o += 4) EXPECT_EQ(fl(kCam + o), native_f(o)) << std::hex << o;
            EXPECT_EQ(seed, rig.seed) << "the same draws";
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
