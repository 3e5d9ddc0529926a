// The course band on the road: the gates of the two passes, the fade step
// and texture factor, the device states set and put back, the lateral and
// range builds with their vertex placement, and the strip never drawn past
// the vertices built.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "guest_course.h"
#include "render_core_fixture.h"
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using rm::kManager;

constexpr std::uint32_t kLateral = 0x505E90, kRanges = 0x5064E0;
constexpr std::uint32_t kQuery = 0x43D920, kCorners = 0x43D1D0, kSpline = 0x43CD50, kIdentity = 0x409F30,
                        kTransformRow = 0x409E00, kPop = 0x40A010, kAfterPop = 0x410670;
constexpr std::uint32_t kEvent = 0x00920000, kRangeList = 0x00921000, kTrack = 0x00922000, kNormals = 0x00930000;
constexpr std::uint32_t kVertices = kManager + 0x1A4, kTrackWord = kManager + 0x39FC, kRebuild = kManager + 0x3A08,
                        kFade = kManager + 0x3A0C, kRate = kManager + 0x3A10, kFrameTime = kManager + 0x184;
constexpr std::uint32_t kVertexCount = 0x854D1C, kQuadCount = 0x854D18;
constexpr float kFadeIn = 0.5f, kHalfWidth = 0.1f;

struct V3 {
    float x, y, z;
};

// The device calls of the band's pass, up to the draw.
class CourseBandTest : public RequestManagerTest {
protected:
    RecordingDevice device;
    platform::PcD3D9Bridge bridge{device};
    GuestCourse guest{f};
    float ground = 5.0f;  // the spline height under every probe
    std::vector<std::uint32_t> queried;  // road points of the section queries

    // Lane 0 holds no road: the road height tries lane 1 after it and
    // answers 1, and the band keeps its blended places.
    void off_the_road() { f.put32(GuestCourse::kGrids, 0); }

    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(0x89BD60, 4);
        bridge.install(f.memory);
        f.module.com = &bridge.bridge;
        f.block(kEvent, 0x100);
        f.block(kRangeList, 0x400);
        f.block(kTrack, 0x2000);
        f.block(kNormals, 0x20000);
        f.block(0x854D00, 0x40);
        f.block(0x780100, 0x160);
        // The road height runs within the set over lane 0, one run under
        // every band vertex (x -9 to 1431, quads 4 wide, z 4 to -4), and lane
        // 1 (an empty place) for the probes lane 0 does not hold; the spline
        // height of a probe is `ground`.
        test_support::CourseWorldFixture course;
        test_support::CourseLanePlan lane;
        lane.left_x = -9.0f, lane.start_z = 4.0f;
        lane.runs.push_back({1, 360, 8.0f});
        course.admit(0, lane);
        test_support::CourseLanePlan elsewhere;
        elsewhere.left_x = 2000.0f;
        elsewhere.runs.resize(1);
        course.admit(1, elsewhere);
        guest.place(course);
        f.put32(0x780120, kNormals);  // the band's own corner vectors; the spline below does not read them
        f.image32(0x599440, {f32(-123.5f)});
        // Colours by band kind (alpha 0xFF, kind 4 alpha 0x80), then the half
        // width of a tracked band; the fade-in rate and the whole fade.
        std::vector<std::uint32_t> colours;
        for (std::uint32_t i = 0; i < 10; ++i) colours.push_back((i == 4 ? 0x80000000u : 0xFF000000u) | (0x10203 * i));
        colours.push_back(f32(kHalfWidth));
        f.image32(0x5E5818, colours);
        f.image32(0x628064, {f32(kFadeIn), 0, f32(1.0f)});
        // Polygon A of road point r is 2r, B is 2r + 1; corner j of polygon
        // p is (p, j, 0); every corner vector points up.
        f.stand_in(kQuery, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t r = fx.memory.u16(c.args[2] + 8);
            queried.push_back(r);
            fx.put32(c.args[0], 2 * r);
            fx.put32(c.args[1], 2 * r + 1);
            return 0u;
        });
        f.stand_in(kCorners, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t j = 0; j < 4; ++j) {
                fx.memory.putf(c.args[2 + j], static_cast<float>(c.args[0]));
                fx.memory.putf(c.args[2 + j] + 4, static_cast<float>(j));
                fx.memory.putf(c.args[2 + j] + 8, 0.0f);
            }
            return 0u;
        });
        for (std::uint32_t i = 0; i + 3 <= 0x20000 / 4; i += 3) f.memory.putf(kNormals + 4 * i + 4, 1.0f);
        for (const std::uint32_t a : {0x409EF0u, 0x40A170u, 0x44BED0u, kIdentity, kTransformRow, kPop, kAfterPop})
            f.stand_in(a, 0);
        f.stand_in(0x40A820, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4) fx.put32(c.args[0] + i, fx.u32(c.args[1] + i));
            return 0u;
        });
        guest.stand_in_all();
        // The band's own area matrix: area 0's, the identity.
        f.stand_in(0x44BED0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return guest.matrix_at(0); });
        guest.stand_in_spline([this](float, float) { return ground; });
        const auto each = [](TranslatedFixture& fx, std::uint32_t to, auto fn) {
            for (std::uint32_t i = 0; i < 12; i += 4) fx.memory.putf(to + i, fn(i));
        };
        f.stand_in(0x40F180, 0, [each](TranslatedFixture& fx, const PcRaceCall& c) {
            const float s = std::bit_cast<float>(c.args[2]), t = std::bit_cast<float>(c.args[4]);
            each(fx, c.args[0], [&](std::uint32_t i) {
                return fx.memory.f32(c.args[1] + i) * s + fx.memory.f32(c.args[3] + i) * t;
            });
            return 0u;
        });
        f.stand_in(0x40F050, 0, [each](TranslatedFixture& fx, const PcRaceCall& c) {
            each(fx, c.args[0], [&](std::uint32_t i) { return fx.memory.f32(c.args[1] + i) * std::bit_cast<float>(c.args[2]); });
            return 0u;
        });
        f.stand_in(0x40EF10, 0, [each](TranslatedFixture& fx, const PcRaceCall& c) {
            each(fx, c.args[0], [&](std::uint32_t i) { return fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i); });
            return 0u;
        });
        f.stand_in(0x40EF40, 0, [each](TranslatedFixture& fx, const PcRaceCall& c) {
            each(fx, c.args[0], [&](std::uint32_t i) { return fx.memory.f32(c.args[1] + i) + fx.memory.f32(c.args[2] + i); });
            return 0u;
        });
        f.stand_in(0x40EFA0, 0, [each](TranslatedFixture& fx, const PcRaceCall& c) {
            each(fx, c.args[0], [&](std::uint32_t i) { return fx.memory.f32(c.args[1] + i) - fx.memory.f32(c.args[2] + i); });
            return 0u;
        });
        event(3, 100, 110);
        f.put32(kRebuild, 0);
        putf(kFade, 1.0f);
        putf(kFrameTime, 0.5f);
    }

    void event(std::uint32_t kind, std::int16_t start, std::int16_t end, float a0 = 0.25f, float a1 = 0.25f,
               float b0 = 0.75f, float b1 = 0.75f) {
        f.memory.put16(kEvent, static_cast<std::uint16_t>(start));
        f.memory.put16(kEvent + 2, static_cast<std::uint16_t>(end));
        f.put32(kEvent + 0x0C, kind);
        putf(kEvent + 0x10, a0);
        putf(kEvent + 0x14, a1);
        putf(kEvent + 0x18, b0);
        putf(kEvent + 0x1C, b1);
    }
    V3 vertex(std::uint32_t i) const { return {fl(kVertices + 12 * i), fl(kVertices + 12 * i + 4), fl(kVertices + 12 * i + 8)}; }
    void range(std::uint32_t i, std::int32_t first, std::int32_t last, float start_fraction = 0.5f,
               float end_fraction = 0.25f) {
        f.put32(kRangeList + 24 * i, static_cast<std::uint32_t>(first));
        f.put32(kRangeList + 24 * i + 4, static_cast<std::uint32_t>(last));
        putf(kRangeList + 24 * i + 8, start_fraction);
        putf(kRangeList + 24 * i + 12, end_fraction);
    }
    // The draw line of the pass: "draw up 5 <triangles> 12".
    std::vector<std::string> draws() const {
        std::vector<std::string> out;
        for (const std::string& l : device.log)
            if (l.rfind("draw up", 0) == 0) out.push_back(l);
        return out;
    }
    std::string factor_line() const {
        for (const std::string& l : device.log)
            if (l.rfind("set rs 60 ", 0) == 0) return l;
        return {};
    }
    static std::string draw_of(std::uint32_t triangles) { return "draw up 5 " + std::to_string(triangles) + " 12"; }
};

TEST_F(CourseBandTest, ClosedGatesDrawNothingAndLeaveTheFadeAlone) {
    putf(kRate, 0.25f);
    f.put32(kRebuild, 1);
    f.put32(kVertexCount, 7);  // the last build's strip
    struct Case {
        std::uint32_t routine, kind;
        std::vector<std::uint32_t> args;
    };
    for (const Case& c : {Case{kLateral, 0, {kEvent, 0}}, Case{kLateral, 9, {kEvent, 0}},
                          Case{kRanges, 0, {kEvent, kRangeList, 1}}, Case{kRanges, 3, {kEvent, kRangeList, 1}},
                          Case{kRanges, 9, {kEvent, 0, 1}}}) {
        f.put32(kEvent + 0x0C, c.kind);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kManager, c.args);
        EXPECT_EQ(r.removed, 4 * c.args.size());
        EXPECT_TRUE(device.log.empty()) << std::hex << c.routine << " kind " << c.kind;
        EXPECT_TRUE(f.calls.empty());
        // The fade, its rate and the rebuild flag, and every other byte.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << c.routine << " kind " << c.kind;
    }
}

TEST_F(CourseBandTest, PassSetsItsStatesDrawsAndPutsTheSixRenderStatesBack) {
    const std::uint32_t before[6][2] = {{27, 0}, {19, 2}, {20, 1}, {24, 0x40}, {14, 1}, {60, 0xFFFFFFFF}};
    for (const auto& s : before) device.set_render_state(s[0], s[1]);
    device.log.clear();
    const auto r = f.run(kLateral, kManager, {kEvent, 0});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(device.log,
              (std::vector<std::string>{"set tss 0 5 3", "set tss 0 2 3", "set tss 0 1 2", "set tss 0 4 2",
                                     "set tss 1 1 1", "set tss 1 4 1", "get rs 27", "get rs 19", "get rs 20",
                                     "get rs 24", "get rs 14", "get rs 60", "set rs 27 1", "set rs 19 5",
                                     "set rs 20 6", "set rs 24 0", "set rs 14 0", "set rs 60 ff030609", "fvf 2",
                                     "vertex shader 0", "texture 0 0", "draw up 5 20 12", "set rs 27 0",
                                     "set rs 19 2", "set rs 20 1", "set rs 24 40", "set rs 14 1",
                                     "set rs 60 ffffffff"}));
    for (const auto& s : before) EXPECT_EQ(device.get_render_state(s[0]), s[1]) << s[0];
    expect_log({{kIdentity, kAnyEcx, {}}, {kTransformRow, kAnyEcx, {6}}, {kPop, kAnyEcx, {}}, {kAfterPop, kAnyEcx, {}}});
    EXPECT_TRUE(queried.empty());  // no build without the rebuild flag
}

TEST_F(CourseBandTest, FadeStepClampsBothWaysAndScalesTheAlpha) {
    struct Case {
        std::uint32_t kind;
        float fade, rate, fade_after, rate_after;
        const char* factor;
    };
    for (const Case& c : {
             Case{3, 0.9f, 1.0f, 1.0f, 0.0f, "set rs 60 ff030609"},    // overshoot: the whole fade, rate 0
             Case{3, 0.1f, -1.0f, 0.0f, 0.0f, "set rs 60 30609"},      // undershoot: 0 and 0
             Case{3, 0.25f, 0.5f, 0.5f, 0.5f, "set rs 60 7f030609"},   // 255 x 0.5 = 127.5: 127
             Case{3, 1.0f, 0.0f, 1.0f, 0.0f, "set rs 60 ff030609"},    // steady
             Case{4, 1.0f, 0.0f, 1.0f, 0.0f, "set rs 60 8004080c"},    // alpha 0x80
             Case{3, 0.0f, 0.0f, 0.0f, 0.0f, "set rs 60 30609"},       // transparent, still drawn
         }) {
        event(c.kind, 100, 110);
        putf(kFade, c.fade);
        putf(kRate, c.rate);
        device.log.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kLateral, kManager, {kEvent, 0});
        // The fade and its rate where they move: nothing else, no build.
        test_support::GuestWrites wr;
        if (c.fade_after != c.fade) wr.f32(kFade, c.fade_after);
        if (c.rate_after != c.rate) wr.f32(kRate, c.rate_after);
        EXPECT_TRUE(diff.wrote(wr)) << c.fade << " " << c.rate;
        EXPECT_EQ(factor_line(), c.factor) << c.fade << " " << c.rate;
        EXPECT_EQ(draws(), std::vector<std::string>{draw_of(20)});
    }
}

TEST_F(CourseBandTest, BuildFrameDrawsWithTheOldFadeThenStartsTheFadeIn) {
    putf(kFade, 1.0f);
    f.put32(kRebuild, 1);
    f.run(kLateral, kManager, {kEvent, 0});
    EXPECT_EQ(factor_line(), "set rs 60 ff030609");
    EXPECT_EQ(fl(kFade), 0.0f);
    EXPECT_EQ(f.u32(kRebuild), 0u);
    EXPECT_EQ(fl(kRate), kFadeIn);
    EXPECT_EQ(queried.size(), 11u);
    // The next frame fades in by frame time x rate, and does not build.
    device.log.clear();
    queried.clear();
    f.run(kLateral, kManager, {kEvent, 0});
    EXPECT_EQ(fl(kFade), 0.25f);
    EXPECT_EQ(factor_line(), "set rs 60 3f030609");
    EXPECT_TRUE(queried.empty());
}

TEST_F(CourseBandTest, LateralBuildPairsAndTrianglesBySpan) {
    struct Case {
        std::int16_t end;  // start is 100
        std::uint32_t pairs, triangles;
    };
    f.put32(kTrackWord, 0x5E47);  // the word after the vertices
    for (const Case& c : {Case{100, 1, 0}, Case{110, 11, 20}, Case{700, 601, 1200}, Case{701, 601, 1200},
                          Case{97, 601, 0}}) {
        event(3, 100, c.end);
        f.put32(kRebuild, 1);
        queried.clear();
        device.log.clear();
        f.run(kLateral, kManager, {kEvent, 0});
        ASSERT_EQ(queried.size(), c.pairs) << c.end;
        for (std::uint32_t i = 0; i < c.pairs; ++i) ASSERT_EQ(queried[i], 100 + i);
        EXPECT_EQ(draws(), std::vector<std::string>{draw_of(c.triangles)}) << c.end;
        EXPECT_EQ(f.u32(kTrackWord), 0x5E47u);
        // The strip is drawn again from the event's span without a build.
        device.log.clear();
        f.run(kLateral, kManager, {kEvent, 0});
        EXPECT_EQ(draws(), std::vector<std::string>{draw_of(c.triangles)}) << c.end;
    }
}

TEST_F(CourseBandTest, LateralVerticesBlendTheEdgesSitOnTheGroundAndAreLifted) {
    // n = 2: a runs 0 -> 1 (the whole width U = 1), b 1 -> 0.5.
    event(3, 10, 12, 0.0f, 1.0f, 1.0f, 0.5f);
    f.put32(kRebuild, 1);
    for (std::uint32_t i = 0; i < 12 * 8; i += 4) f.put32(kVertices + i, 0xA5A5A5A5);  // seven and eight too
    // The range build's counts, which the lateral build leaves.
    f.put32(kVertexCount, 0x1234);
    f.put32(kQuadCount, 0x5678);
    const auto built = test_support::GuestDiff::writable(f.memory);
    f.run(kLateral, kManager, {kEvent, 0});
    const float lift = std::bit_cast<float>(0x3D8F5C29u);
    // Every byte of the six vertices (z 0 over the filled array), none past
    // them, the rebuild flag cleared and the fade begun: 0 at the rate of
    // the fade-in.
    {
        test_support::GuestWrites w;
        const float xs[6] = {20.0f, 21.0f, 22.5f, 22.75f, 25.0f, 24.5f};
        for (std::uint32_t i = 0; i < 6; ++i)
            w.f32(kVertices + 12 * i, xs[i]).f32(kVertices + 12 * i + 4, 5.0f + lift).f32(kVertices + 12 * i + 8, 0.0f);
        w.u32(kRebuild, 0).f32(kFade, 0.0f).f32(kRate, kFadeIn);
        EXPECT_TRUE(built.wrote(w));
    }
    // Road point 10: edge A (corner 4 of polygon 20) is x 20, edge B (corner
    // 3 of polygon 21) x 21; the ground is at 5.
    const V3 first = vertex(0), second = vertex(1);
    EXPECT_EQ(first.x, 20.0f);
    EXPECT_EQ(second.x, 21.0f);
    EXPECT_EQ(first.y, 5.0f + lift);
    EXPECT_EQ(second.y, 5.0f + lift);
    // Road point 11: a = 0.5, b = 0.75 across polygons 22 and 23.
    EXPECT_EQ(vertex(2).x, 22.5f);
    EXPECT_EQ(vertex(3).x, 22.75f);
    EXPECT_EQ(vertex(4).x, 25.0f);
    EXPECT_EQ(vertex(5).x, 24.5f);
    // Each vertex asked the spline height of lane 0's polygon under it,
    // the polygon record in ESI, at the vertex's x and z.
    const auto splines = f.calls_to(kSpline);
    ASSERT_EQ(splines.size(), 6u);
    EXPECT_EQ(std::bit_cast<float>(splines[0].args[0]), 20.0f);
    EXPECT_EQ(std::bit_cast<float>(splines[0].args[1]), 0.0f);
    EXPECT_EQ(splines[0].esi, f.u32(GuestCourse::kPolygons) + 64 * 7) << "x 20 in quad 7";
    EXPECT_EQ(guest.stack.size(), 1u);
    // Off lane 0's road the height query answers lane 1 and the blended
    // place is kept, lifted.
    off_the_road();
    f.put32(kRebuild, 1);
    f.calls.clear();
    f.run(kLateral, kManager, {kEvent, 0});
    EXPECT_EQ(vertex(0).y, 3.0f + lift);  // a = 0: edge A's own y
    EXPECT_TRUE(f.calls_to(kSpline).empty());
    std::uint32_t lane1 = 0;  // area 1's matrix loads: each probe searched lane 1
    for (const PcRaceCall& c : f.calls_to(GuestCourse::kLoad)) lane1 += c.args[0] == guest.matrix_at(1) ? 1 : 0;
    EXPECT_EQ(lane1, 6u);
}

TEST_F(CourseBandTest, TrackedBandKeepsItsWidthAboutTheTrackEntries) {
    event(7, 0, 2);
    for (std::uint32_t i = 0; i < 3; ++i) putf(kTrack + 4 + 8 * i, 0.2f * static_cast<float>(i + 1));
    off_the_road();
    f.put32(kRebuild, 1);
    f.run(kLateral, kManager, {kEvent, kTrack});
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float c = 0.2f * static_cast<float>(i + 1);
        const float a = c - kHalfWidth, b = c + kHalfWidth;
        const float ax = static_cast<float>(2 * i), bx = static_cast<float>(2 * i + 1);
        EXPECT_EQ(vertex(2 * i).x, bx * a + ax * (1.0f - a)) << i;
        EXPECT_EQ(vertex(2 * i + 1).x, bx * b + ax * (1.0f - b)) << i;
    }
    // Without a track, kind 7 runs the linear fractions.
    f.put32(kRebuild, 1);
    f.run(kLateral, kManager, {kEvent, 0});
    EXPECT_EQ(vertex(0).x, 1.0f * 0.25f + 0.0f * 0.75f);
}

TEST_F(CourseBandTest, RangeBuildJoinsStretchesWithRepeatedVertices) {
    event(9, 50, 60);
    range(0, 0, 1, 0.5f, 0.25f);
    range(1, 5, 6, 0.9f, 0.9f);  // its fractions are not read
    off_the_road();
    f.put32(kRebuild, 1);
    const auto r = f.run(kRanges, kManager, {kEvent, kRangeList, 2});
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(f.u32(kVertexCount), 16u);
    EXPECT_EQ(f.u32(kQuadCount), 7u);
    EXPECT_EQ(draws(), std::vector<std::string>{draw_of(14)});
    EXPECT_EQ(queried, (std::vector<std::uint32_t>{50, 51, 55, 56}));
    const auto same = [](V3 a, V3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // The start pair lies half-way from corner 4 to corner 1 of polygon A.
    EXPECT_EQ(vertex(0).y, 3.0f + (0.0f - 3.0f) * 0.5f + std::bit_cast<float>(0x3D8F5C29u));
    for (std::uint32_t i : {6u, 7u}) EXPECT_TRUE(same(vertex(i), vertex(4))) << i;
    for (std::uint32_t i : {8u, 9u}) EXPECT_TRUE(same(vertex(i), vertex(10))) << i;
    // The edge pair of road point 51: corner 4 of polygon A (102), corner 3 of polygon B (103).
    EXPECT_EQ(vertex(2).x, 102.0f);
    EXPECT_EQ(vertex(3).x, 103.0f);
    EXPECT_EQ(vertex(4).y, 3.0f + (0.0f - 3.0f) * 0.25f + std::bit_cast<float>(0x3D8F5C29u));
}

TEST_F(CourseBandTest, RangeCountsOfEmptyAndShortLists) {
    struct Case {
        std::uint32_t count;
        std::int32_t first, last;
        std::uint32_t vertices, steps;
    };
    for (const Case& c : {Case{0, 0, 3, 0, 0}, Case{0xFFFFFFFF, 0, 3, 0, 0}, Case{1, 4, 4, 2, 0},
                          Case{1, 0, 1, 6, 2}, Case{1, 3, 1, 0, 0}}) {
        f.put32(kVertexCount, 99);
        f.put32(kQuadCount, 99);
        event(9, 0, 10);
        range(0, c.first, c.last);
        f.put32(kRebuild, 1);
        device.log.clear();
        f.run(kRanges, kManager, {kEvent, kRangeList, c.count});
        EXPECT_EQ(f.u32(kVertexCount), c.vertices) << c.count << " " << c.first << " " << c.last;
        EXPECT_EQ(f.u32(kQuadCount), c.steps) << c.count << " " << c.first << " " << c.last;
        EXPECT_EQ(draws(), std::vector<std::string>{draw_of(2 * c.steps)});
    }
}

TEST_F(CourseBandTest, RangeListThatWouldOverflowEndsWithTheArrayFull) {
    f.put32(kTrackWord, 0x5E47);
    event(9, 0, 10);
    range(0, 0, 400);
    range(1, 0, 400);
    f.put32(kRebuild, 1);
    f.run(kRanges, kManager, {kEvent, kRangeList, 2});
    const std::uint32_t written = f.u32(kVertexCount);
    EXPECT_LE(written, 1202u);
    EXPECT_GE(written, 1198u);
    EXPECT_EQ(f.u32(kTrackWord), 0x5E47u);
    EXPECT_EQ(draws(), std::vector<std::string>{draw_of(written - 2)});
    // Counts a guest wrote past the array are drawn no further than it.
    f.put32(kVertexCount, 5000);
    f.put32(kQuadCount, 5000);
    device.log.clear();
    f.run(kRanges, kManager, {kEvent, kRangeList, 2});
    EXPECT_EQ(draws(), std::vector<std::string>{draw_of(1200)});
}

// The request manager's display, entered through its stub, reaches the band
// in the set: one strip, drawn while the car is near the event.
TEST_F(CourseBandTest, RequestDisplayDrawsTheBandThroughTheSet) {
    constexpr std::uint32_t kCar = 0x00923000;
    f.block(0x780200, 0x100);
    f.block(kCar, 0x100);
    f.put32(0x78026C, 16);
    f.put32(kManager + 0x80, kEvent);
    f.put32(kManager + 0x7660, kCar);
    f.put32(kEvent + 8, 2);
    f.memory.put16(kCar + 0x64, 71);
    f.run(0x46C210, 0, {});
    EXPECT_EQ(draws(), std::vector<std::string>{draw_of(20)});
    device.log.clear();
    f.memory.put16(kCar + 0x64, 70);  // not past start - 30
    f.run(0x46C210, 0, {});
    EXPECT_TRUE(draws().empty());
}

// The pass on the software device: the states it sets are ones the device
// takes, and the strips it draws raise no device error.
TEST_F(CourseBandTest, PassOnTheSoftwareDeviceRaisesNoDeviceError) {
    platform::PcSoftD3D9Device soft{64, 48};
    platform::PcD3D9Bridge soft_bridge{soft};
    soft_bridge.install(f.memory);
    f.module.com = &soft_bridge.bridge;
    for (const std::int16_t end : {100, 110, 700, 97}) {
        event(3, 100, end);
        f.put32(kRebuild, 1);
        f.run(kLateral, kManager, {kEvent, 0});
    }
    event(9, 0, 10);
    range(0, 0, 3);
    f.put32(kRebuild, 1);
    f.run(kRanges, kManager, {kEvent, kRangeList, 1});
    EXPECT_TRUE(soft.errors().empty()) << soft.errors().front();
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
