// Road positions turned into geometry: the point and up vector on the road,
// a course object placed in the road's frame, the two table accessors, and
// the player car's band tests across the road.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rf;
using rm::kManager;

// The routines under test, entered through f.run. The addresses below are the services they call,
// which the fixture answers with small handlers so that each call and its arguments can be
// checked.
constexpr std::uint32_t kPoint = 0x5209A0, kPlaceObject = 0x520E60, kModelEntry = 0x520950, kModelWord = 0x520990,
                        kBandTest = 0x505510, kStretchTest = 0x5056B0;
// kGeometry and kRoadPlace get a handler only in the course object test, and kCorners only in
// BandTest. A routine that starts calling one of them elsewhere needs a handler installed there
// first.
constexpr std::uint32_t kGate = 0x44F0F0, kWindow = 0x44DDC0, kQuery = 0x43D920, kGeometry = 0x43E570,
                        kCorners = 0x43D1D0, kSide = 0x479A70, kChoice = 0x44BED0, kPushLoad = 0x409F90,
                        kIntoFrame = 0x40A840, kPop = 0x40A010, kBlend = 0x40F180, kScale = 0x40F050, kAdd = 0x40EF10,
                        kSub = 0x40EFA0, kCross = 0x40EFF0, kUnitLength = 0x40EEB0, kUnit = 0x40EF00,
                        kAngles = 0x449640, kRoadPlace = 0x520C30;
// kWork is shared out by offset: the road position at +0, the two output vectors at +0x100 and
// +0x110, the placed object at +0x200, and the band, its table and the tag word at +0x300, +0x400
// and +0x500.
constexpr std::uint32_t kSections = 0x00980000, kSecond = 0x00984000, kVectors = 0x00988000, kWork = 0x0098C000;
constexpr std::uint32_t kStageRecord = kArea + 0x80;

// Equality is exact on each component, so expected vectors must be values that float arithmetic
// reaches without rounding. A component that is not a number never compares equal.
struct V3 {
    float x, y, z;
    bool operator==(const V3&) const = default;
};

// Lays out two routes' tables and answers the services with plain vector arithmetic. The handlers
// read the members below at call time, so a test can change an answer between two runs without
// installing the handler again.
class RoadPlacementTest : public RequestFrameTest {
protected:
    // By default the query hands back polygons 3 and 4. 1275 is chosen to be recognisable when it
    // turns up as the query's fourth argument, and 0xFFFF in route_after means that the query
    // leaves the route word alone.
    std::uint32_t gate = 0, side = 1, window = 1275, a_index = 3, b_index = 4, route_after = 0xFFFF;
    void SetUp() override {
        RequestFrameTest::SetUp();
        for (const std::uint32_t a : {kSections, kSecond, kVectors}) f.block(a, 0x400);
        f.block(kWork, 0x1000);
        f.block(0x780100, 0x40);
        // Each entry is one 32-bit word, so its place in the list fixes its address: 1.0 is the
        // third word and lands at 0x62806C. Adding or dropping a zero would move the 2.0 away from
        // where the code reads it.
        f.image32(0x628064, {f32(0.5f), 0, f32(1.0f), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, f32(2.0f)});
        f.image32(0x62813C, {f32(0.1f)});
        f.put32(kAreaPointer, kArea);
        // The stage number is reached through two pointers: kAreaPointer to the area, then its
        // word +0x14 to the record whose first word is 28. The gate and window checks look for
        // that 28 as their first argument.
        f.put32(kArea + 0x14, kStageRecord);
        f.put32(kStageRecord, 28);
        // Two pointer tables indexed by route: polygons at 0x780110 + 4 * route, up vectors at
        // 0x780120 + 4 * route. The second route's vectors share the kVectors block, 0x200 further
        // on.
        f.put32(0x780110, kSections);
        f.put32(0x780114, kSecond);
        f.put32(0x780120, kVectors);
        f.put32(0x780124, kVectors + 0x200);
        f.stand_in(kGate, 0, [this](TranslatedFixture&, const PcRaceCall&) { return gate; });
        f.stand_in(kWindow, 0, [this](TranslatedFixture&, const PcRaceCall&) { return window; });
        f.stand_in(kSide, 0, [this](TranslatedFixture&, const PcRaceCall&) { return side; });
        f.stand_in(kQuery, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], a_index);
            fx.put32(c.args[1], b_index);
            // The route is changed in place through the caller's own position pointer, so the
            // caller sees the new route only if it reads that word again after the query.
            if (route_after != 0xFFFF) fx.put32(c.args[2], route_after);
            return 1u;
        });
        // Computes out = a * s + b * t from the arguments (out, a, s, b, t). The weights arrive as
        // raw 32-bit words, hence the bit_cast; a numeric conversion would give huge values.
        f.stand_in(kBlend, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float s = std::bit_cast<float>(c.args[2]), t = std::bit_cast<float>(c.args[4]);
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i,
                               fx.memory.f32(c.args[1] + 4 * i) * s + fx.memory.f32(c.args[3] + 4 * i) * t);
            return 0u;
        });
        f.stand_in(kScale, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, fx.memory.f32(c.args[1] + 4 * i) * std::bit_cast<float>(c.args[2]));
            return 0u;
        });
        // The destination is also the left operand here, unlike the subtraction below, which takes
        // two sources and a separate destination.
        f.stand_in(kAdd, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, fx.memory.f32(c.args[0] + 4 * i) + fx.memory.f32(c.args[1] + 4 * i));
            return 0u;
        });
        f.stand_in(kSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i,
                               fx.memory.f32(c.args[1] + 4 * i) - fx.memory.f32(c.args[2] + 4 * i));
            return 0u;
        });
        // Normalises in place and returns the old length on the x87 stack, not in eax. A zero
        // vector would divide 0 by 0, so tests that get here need edges of non-zero length.
        f.stand_in(kUnitLength, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const V3 v = get(c.args[0]);
            const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            put(c.args[0], {v.x / n, v.y / n, v.z / n});
            platform::pc_answer_st0(c, n);
            return 0u;
        });
        f.stand_in(kCross, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // Both operands are copied before the store, so the output may be the same vector as
            // one of them.
            const V3 a = get(c.args[1]), b = get(c.args[2]);
            put(c.args[0], {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
            return 0u;
        });
        // The angles: the matrix's diagonal, enough to see its rows.
        f.stand_in(kAngles, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // Rows are four floats, 16 bytes apart, so the diagonal lies at +0, 16 + 4 = 20 and 32
            // + 8 = 40.
            put(c.args[0], {fx.memory.f32(c.args[1]), fx.memory.f32(c.args[1] + 20), fx.memory.f32(c.args[1] + 40)});
            return 0u;
        });
        // These do no work. With kUnit idle the up vector stays as blended, which is why the tests
        // expect lengths other than 1.
        for (const std::uint32_t a : {kUnit, kChoice, kPushLoad, kIntoFrame, kPop}) f.stand_in(a, 0);
    }
    V3 get(std::uint32_t at) const { return {f.memory.f32(at), f.memory.f32(at + 4), f.memory.f32(at + 8)}; }
    void put(std::uint32_t at, V3 v) {
        f.memory.putf(at, v.x);
        f.memory.putf(at + 4, v.y);
        f.memory.putf(at + 8, v.z);
    }
    // A road position at kWork.
    // The writes of a vector.
    static void wrote(test_support::GuestWrites& w, std::uint32_t at, V3 v) {
        w.f32(at, v.x).f32(at + 4, v.y).f32(at + 8, v.z);
    }
    // Writes the lateral at +0, the 16-bit road point at +4, the route at +12 and the type at +16.
    // Bytes +6 to +11 and the words from +20 on keep what they held.
    void position(float lateral, std::uint16_t point, std::uint32_t route = 0, std::uint32_t type = 0) {
        f.memory.putf(kWork, lateral);
        f.memory.put16(kWork + 4, point);
        f.put32(kWork + 12, route);
        f.put32(kWork + 16, type);
    }
};

// Route 7 uses the second route's polygon pointer, cleared here. The outputs start as 9s so that
// the stored zeros count as writes, and the empty call list shows the fallback is decided before
// the gate is asked.
TEST_F(RoadPlacementTest, RouteWithoutTablesGivesTheFallback) {
    f.put32(0x780114, 0);
    position(0.3f, 40, 7);
    put(kWork + 0x100, {9, 9, 9});
    put(kWork + 0x110, {9, 9, 9});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kPoint, kWork, {kWork + 0x100, kWork + 0x110}).removed, 8u);
    test_support::GuestWrites w;
    wrote(w, kWork + 0x100, {0, 0, 0});
    wrote(w, kWork + 0x110, {0, 1.0f, 0});
    EXPECT_TRUE(diff.wrote(w)) << "the position kept";
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(RoadPlacementTest, PointBlendsTheTwoRoadEdges) {
    // Polygon records are 64 bytes and vector records 48, but both hold corners 12 bytes apart:
    // +36 is corner 3 and +24 corner 2. The blend weighs section a by 1 - lateral and section b by
    // lateral.
    put(kSections + 64 * 3 + 36, {1, 2, 3});   // point 3 of section a
    put(kSections + 64 * 4 + 24, {11, 12, 13}); // point 2 of section b
    put(kVectors + 48 * 3 + 36, {0, 1, 0});
    put(kVectors + 48 * 4 + 24, {0, 3, 0});
    for (const auto& [lateral, want] : std::vector<std::pair<float, V3>>{{0.0f, {1, 2, 3}}, {1.0f, {11, 12, 13}}}) {
        f.calls.clear();
        // The top bit of 0x8123 is set on purpose: sign extension would hand the gate 0xFFFF8123.
        position(lateral, 0x8123);
        put(kWork + 0x100, {9, 9, 9});
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // A zero second output pointer means no up vector is wanted, so one blend runs instead of
        // two and the normalise is skipped.
        f.run(kPoint, kWork, {kWork + 0x100, 0});
        test_support::GuestWrites w;
        wrote(w, kWork + 0x100, want);
        EXPECT_TRUE(diff.wrote(w)) << lateral;
        ASSERT_EQ(f.calls_to(kGate).size(), 1u);
        EXPECT_EQ(f.calls_to(kGate)[0].args[0], 28u);
        EXPECT_EQ(f.calls_to(kGate)[0].args[1], 0x8123u) << "the road point zero-extended";
        const PcRaceCall q = f.calls_to(kQuery)[0];
        EXPECT_EQ(q.args[3], 0xFFFFFFFFu);
        EXPECT_EQ(f.calls_to(kBlend).size(), 1u) << "no up vector asked for";
        EXPECT_TRUE(f.calls_to(kUnit).empty());
    }
    // The query's course position {route, 0, road point}.
    std::vector<std::uint32_t> seen;
    // Replaces the fixture's query to record the position it receives. It returns 0 where the
    // fixture's returns 1, and the point is still blended, so the result does not hang on that
    // return value.
    f.stand_in(kQuery, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        seen = {fx.u32(c.args[2]), fx.u32(c.args[2] + 4), fx.u16(c.args[2] + 8)};
        fx.put32(c.args[0], 3);
        fx.put32(c.args[1], 4);
        return 0u;
    });
    // Route 5 reaches the query as 1 and reads the second route's tables. With lateral 0.25 the x
    // is 0.75 * 1 + 0.25 * 5 = 2.
    position(0.25f, 77, 5);
    put(kSecond + 64 * 3 + 36, {1, 2, 3});
    put(kSecond + 64 * 4 + 24, {5, 6, 7});
    put(kWork + 0x110, {9, 9, 9});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kPoint, kWork, {kWork + 0x100, kWork + 0x110});
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 0, 77}));
    // The point, and the up vector blended from the second route's vectors
    // (0 here; its normalise is the service's).
    test_support::GuestWrites w;
    wrote(w, kWork + 0x100, {2.0f, 3.0f, 4.0f});
    wrote(w, kWork + 0x110, {0, 0, 0});
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(f.calls_to(kUnit).size(), 1u);
    EXPECT_EQ(f.calls_to(kUnit)[0].args[0], kWork + 0x110);
}

// The position starts on route 0, but the expected point comes from kSecond: 0.5 * 2 + 0.5 * 4 =
// 3. The tables must therefore be picked after the query returns; picked earlier, they would be
// the first route's, which this test leaves unfilled.
TEST_F(RoadPlacementTest, UpVectorAndTheRouteTheQueryLeaves) {
    route_after = 1;  // the query moves the position onto the second route
    put(kSecond + 64 * 3 + 36, {2, 0, 0});
    put(kSecond + 64 * 4 + 24, {4, 0, 0});
    put(kVectors + 0x200 + 48 * 3 + 36, {0, 1, 0});
    put(kVectors + 0x200 + 48 * 4 + 24, {0, 3, 0});
    position(0.5f, 10, 0);
    f.run(kPoint, kWork, {kWork + 0x100, kWork + 0x110});
    EXPECT_EQ(get(kWork + 0x100), (V3{3, 0, 0}));
    EXPECT_EQ(get(kWork + 0x110), (V3{0, 2, 0})) << "blended; the normalise is the service's";
}

// With the gate open, each half of the lateral range spans a full polygon edge. Up to and
// including 0.5 the weight is lateral * 2 and the query gets no window; above 0.5 it is lateral *
// 2 - 1 and the window's answer is passed on.
TEST_F(RoadPlacementTest, ForkThresholdAndJustAbove) {
    gate = 1;
    put(kSections + 64 * 3 + 36, {0, 0, 0});
    put(kSections + 64 * 4 + 24, {10, 0, 0});
    position(0.5f, 100);  // exactly the threshold: x = 0.5 * 2
    f.run(kPoint, kWork, {kWork + 0x100, 0});
    EXPECT_TRUE(f.calls_to(kWindow).empty());
    EXPECT_EQ(f.calls_to(kQuery)[0].args[3], 0xFFFFFFFFu);
    EXPECT_EQ(get(kWork + 0x100), (V3{10, 0, 0}));
    f.calls.clear();
    position(std::nextafter(0.5f, 1.0f), 100);
    f.run(kPoint, kWork, {kWork + 0x100, 0});
    ASSERT_EQ(f.calls_to(kWindow).size(), 1u);
    EXPECT_EQ(f.calls_to(kWindow)[0].args[0], 28u);
    EXPECT_EQ(f.calls_to(kQuery)[0].args[3], 1275u);
    // The next float after 0.5 is 0.5 + 2^-24, so x is exactly 2^-23 and 1 - x is exact too. That
    // is what lets the two weights be compared for equality.
    const float x = std::nextafter(0.5f, 1.0f) * 2.0f - 1.0f;
    EXPECT_EQ(std::bit_cast<float>(f.calls_to(kBlend)[0].args[2]), x);
    EXPECT_EQ(std::bit_cast<float>(f.calls_to(kBlend)[0].args[4]), 1.0f - x);
}

TEST_F(RoadPlacementTest, CourseObjectInTheRoadsFrame) {
    std::vector<std::uint32_t> types(16);
    for (std::uint32_t t = 0; t < 16; ++t) types[t] = 0x700 + t;
    f.image32(0x5EA1F0, types);
    // The callee pops its two pointer arguments, 8 bytes, and takes the road position in ecx. Its
    // up vector has length 10, so the lift shows whether the vector is used as it comes.
    f.stand_in(kRoadPlace, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, kWork);
        put(c.args[0], {1, 2, 3});
        put(c.args[1], {0, 10, 0});
        return 0u;
    });
    f.stand_in(kGeometry, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
        EXPECT_EQ(fx.u32(c.args[1]), 0u);
        EXPECT_EQ(fx.u32(c.args[1] + 4), 0u);
        EXPECT_EQ(fx.u16(c.args[1] + 8), 321u);
        EXPECT_EQ(c.args[2], 0xFFFFFFFFu);
        // The corner order in the record is 0, 1, 3, 2. The across edge is (4, 0, 0) and the along
        // edge (0, 0, 4), so both need normalising before they can serve as the rows checked at
        // the end.
        put(c.args[0] + 36, {0, 0, 0});  // point 0
        put(c.args[0] + 48, {4, 0, 0});  // point 1
        put(c.args[0] + 60, {0, 0, 4});  // point 3
        put(c.args[0] + 72, {4, 0, 4});  // point 2
        return 1u;
    });
    struct Case {
        std::uint32_t type, code, subcode, param;
    };
    // Several types share a row's values: 2 with 3, 5 with 8, and 10 with 14. Types 0 and 11 get
    // the same code and subcode as 5 and 8 but keep parameter 20 instead of 0.
    const Case cases[] = {{2, 6, 5, 20},  {3, 6, 5, 20},   {4, 7, 6, 20},   {5, 2, 1, 0},  {6, 11, 9, 20},
                          {7, 10, 8, 0},  {8, 2, 1, 0},    {9, 13, 11, 0},  {10, 14, 12, 0}, {14, 14, 12, 0},
                          {0, 2, 1, 20},  {11, 2, 1, 20}};
    for (const Case& c : cases) {
        position(0.5f, 321, 0, c.type);
        f.put32(kWork + 28, 0xEE);
        const std::uint32_t obj = kWork + 0x200;
        f.write(obj, std::vector<std::uint8_t>(0x30, 0xA5));  // each field shows, and a store past +36
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kPlaceObject, kWork, {obj}).removed, 4u);
        // Lifted 0.6 of the up vector; the angles (the stand-in gives the
        // frame's diagonal, type 9 none); the type's model, code,
        // subcode and parameter; the work word +28 cleared.
        test_support::GuestWrites w;
        // The height is 2 + 0.6 * 10 = 8, while x and z stay put because the up vector has only a
        // y part.
        wrote(w, obj, {1, 8, 3});
        wrote(w, obj + 12, c.type == 9 ? V3{0, 0, 0} : V3{1, 1, 1});
        w.u32(obj + 24, 0x700 + c.type).u32(obj + 28, c.code).u32(obj + 32, c.subcode).u32(obj + 36, c.param);
        w.u32(kWork + 28, 0);
        EXPECT_TRUE(diff.wrote(w)) << c.type;
    }
    // The frame: across, up and along in the rows, 16-byte aligned locals.
    const PcRaceCall angles = f.calls_to(kAngles).back();
    EXPECT_EQ(angles.args[1] % 16, 0u);
    EXPECT_EQ(get(angles.args[1]), (V3{1, 0, 0}));
    EXPECT_EQ(get(angles.args[1] + 16), (V3{0, 1, 0}));
    EXPECT_EQ(get(angles.args[1] + 32), (V3{0, 0, 1}));
    EXPECT_EQ(std::bit_cast<float>(f.calls_to(kScale).back().args[2]), 0.6f);
}

// The model entry index is the argument's low byte taken as signed, over 60-byte entries: 0xFF is
// -1 and gives -60, 0x102 is 2 and gives +120.
TEST_F(RoadPlacementTest, TableAccessors) {
    f.image32(0x5E99E8, {5, 6, 7, 8});
    EXPECT_EQ(f.run(kModelEntry, 0, {0xFF}).eax, 0x5E8A88u - 60);
    EXPECT_EQ(f.run(kModelEntry, 0, {0x102}).eax, 0x5E8A88u + 120) << "the low byte";
    EXPECT_EQ(f.run(kModelWord, 0, {3}).eax, 8u);
    EXPECT_EQ(f.run(kModelWord, 0, {3}).removed, 0u);
}

// Puts the player car beside an edge from (0, 0, 0) to (10, 0, 0). The car's place across the road
// is then t = x / 10, and the band tests compare that t with their bounds.
class BandTest : public RoadPlacementTest {
protected:
    void SetUp() override {
        RoadPlacementTest::SetUp();
        set_field(kPlayerCar, kCar);
        // Corner 4 of polygon 3 at (0, 0, 0), corner 3 of polygon 4 at (10, 0, 0).
        f.stand_in(kCorners, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 0u);
            // Any polygon other than 3 or 4 gets x = 99, so a wrong index shifts t. All four
            // corner outputs receive the same point, so these tests do not tell which corner the
            // routine uses.
            const float x = c.args[0] == 3 ? 0.0f : c.args[0] == 4 ? 10.0f : 99.0f;
            for (std::uint32_t i = 2; i < 6; ++i) put(c.args[i], {x, 0, 0});
            return 0u;
        });
    }
    void car(float x, std::int16_t point = 100) {
        // The edge runs along x, so the non-zero y and z leave t unchanged; they would show if the
        // routine measured plain distance instead.
        put(kCar + 0x14, {x, 5.0f, -3.0f});
        car_at(point);
    }
    std::uint32_t test(float lo, float hi) { return f.run(kBandTest, kManager, {f32(lo), f32(hi)}).eax; }
};

TEST_F(BandTest, StrictlyBetweenTheBounds) {
    for (const auto& [x, want] :
         std::vector<std::pair<float, std::uint32_t>>{{5.0f, 1}, {0.0f, 0}, {10.0f, 0}, {0.01f, 1}, {-1.0f, 0}}) {
        car(x);
        EXPECT_EQ(test(0.0f, 1.0f), want) << x;
    }
    EXPECT_EQ(f.run(kBandTest, kManager, {f32(0.0f), f32(1.0f)}).removed, 8u);
    car(2.0f);
    EXPECT_EQ(test(0.2f, 0.5f), 0u) << "t equal to lo is outside";
    // This also pins the precision: 0.2f is slightly above 0.2, so a t kept in wider precision
    // would fall below the bound and count as inside. It has to be rounded to float before the
    // comparison.
    EXPECT_EQ(test(0.1f, 0.2f), 0u) << "t equal to hi is outside";
    const PcRaceCall q = f.calls_to(kQuery).back();
    // The query gets the car's own position record, not a copy, so a query that changes the route
    // would change the car.
    EXPECT_EQ(q.args[2], kCar + 0x5C);
    EXPECT_EQ(q.args[3], 0xFFFFFFFFu);
    EXPECT_TRUE(f.calls_to(kPushLoad).empty()) << "gate 0: no matrix, side test or window";
    EXPECT_TRUE(f.calls_to(kSide).empty());
    EXPECT_TRUE(f.calls_to(kWindow).empty());
}

// With the gate open, the chosen matrix is pushed, the car's point is taken into its frame, and
// the side test judges the result. Side 0 asks for the window and passes 1275 to the query; side 1
// skips the window.
TEST_F(BandTest, ForkWindowFromTheSideTest) {
    gate = 1;
    car(5.0f, 300);
    side = 0;
    f.stand_in(kChoice, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
    EXPECT_EQ(test(0.0f, 1.0f), 1u);
    EXPECT_EQ(f.calls_to(kPushLoad)[0].args[0], 0x7D2DA0u);
    EXPECT_EQ(f.calls_to(kIntoFrame)[0].args[1], kCar + 0x14);
    const PcRaceCall s = f.calls_to(kSide)[0];
    EXPECT_EQ(s.args[0], f.calls_to(kIntoFrame)[0].args[0]);
    EXPECT_EQ(s.args[1], kCar + 0x5C);
    EXPECT_EQ(s.args[2], 0u);
    EXPECT_EQ(s.args[3], 3u);
    EXPECT_EQ(f.calls_to(kWindow)[0].args[1], 300u);
    EXPECT_EQ(f.calls_to(kQuery)[0].args[3], 1275u);
    // One pop for the one push: the routine must leave the matrix stack as deep as it found it.
    EXPECT_EQ(f.calls_to(kPop).size(), 1u);
    f.calls.clear();
    side = 1;
    test(0.0f, 1.0f);
    EXPECT_TRUE(f.calls_to(kWindow).empty());
    EXPECT_EQ(f.calls_to(kQuery)[0].args[3], 0xFFFFFFFFu);
}

TEST_F(BandTest, NoCarAndCoincidentCorners) {
    set_field(kPlayerCar, 0);
    f.calls.clear();
    EXPECT_EQ(test(-100.0f, 100.0f), 0u);
    EXPECT_EQ(f.run(kStretchTest, kManager, {0, 0, 0, 0}).eax, 0u);
    EXPECT_TRUE(f.calls.empty()) << "nothing read without a player car";
    set_field(kPlayerCar, kCar);
    // Both corners now coincide, so t is 0 / 0. Comparisons with it are false, so the routine must
    // ask whether t lies inside; asking whether it lies outside would let this case through.
    b_index = 3;  // len2 0: t is not a number
    car(5.0f);
    EXPECT_EQ(test(-100.0f, 100.0f), 0u);
}

// Covers both sources of the bounds: without a table they are interpolated between the band's two
// ends, and with one they are a table entry's centre plus and minus 0.1.
TEST_F(BandTest, StretchInterpolatedOrFromTheTable) {
    const std::uint32_t band = kWork + 0x300, table = kWork + 0x400, out = kWork + 0x500;
    // The band covers road points 100 up to but not including 110. The low bound runs from +0x10
    // to +0x14 and the high bound from +0x18 to +0x1C, so halfway, at 105, they are 0.45 and 0.65.
    f.memory.put16(band, 100);
    f.memory.put16(band + 2, 110);
    f.memory.putf(band + 0x10, 0.2f);
    f.memory.putf(band + 0x14, 0.7f);
    f.memory.putf(band + 0x18, 0.4f);
    f.memory.putf(band + 0x1C, 0.9f);
    const auto stretch = [&](std::uint32_t tbl, std::uint32_t count, std::uint32_t o) {
        return f.run(kStretchTest, kManager, {band, tbl, count, o}).eax;
    };
    car(3.0f, 110);
    EXPECT_EQ(stretch(0, 0, 0), 0u) << "the end point is outside";
    // Extended back to point 99 the bounds would be 0.15 and 0.35, which hold t = 0.3. The 0
    // therefore comes from the point range, not from the bounds.
    car(3.0f, 99);
    EXPECT_EQ(stretch(0, 0, 0), 0u);
    f.calls.clear();
    car(3.0f, 100);  // bounds 0.2 .. 0.4 at the first point
    EXPECT_EQ(stretch(0, 0, 0), 1u);
    EXPECT_EQ(f.calls_to(kQuery)[0].args[3], 0xFFFFFFFFu);
    // The stretch test never consults the gate, so its query always goes out without a window
    // here.
    EXPECT_TRUE(f.calls_to(kGate).empty());
    car(5.0f, 105);  // bounds 0.45 .. 0.65
    EXPECT_EQ(stretch(0, 0, 0), 1u);
    // t = 0.44 falls just below the interpolated 0.45; the first point's 0.2 would leave it above
    // the low bound.
    car(4.4f, 105);
    EXPECT_EQ(stretch(0, 0, 0), 0u);
    EXPECT_EQ(f.run(kStretchTest, kManager, {band, 0, 0, 0}).removed, 16u);
    // The table: entry min(p - first, count - 1); its tag written before the
    // comparison.
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Each entry is 8 bytes, a tag and then a centre: 0.2, 0.4 and 0.6 for entries 0 to 2.
        f.put32(table + 8 * i, 0x70 + i);
        f.memory.putf(table + 8 * i + 4, 0.2f * static_cast<float>(i + 1));
    }
    car(6.0f, 105);
    EXPECT_EQ(stretch(table, 3, out), 1u) << "the last entry, 0.5 .. 0.7";
    EXPECT_EQ(f.u32(out), 0x72u);
    // Point 101 picks entry 1, whose bounds exclude t = 0.2. The tag still arrives, so a caller
    // cannot take a written tag to mean that the car is inside.
    car(2.0f, 101);
    f.put32(out, 0);
    EXPECT_EQ(stretch(table, 3, out), 0u) << "entry 1, 0.3 .. 0.5";
    EXPECT_EQ(f.u32(out), 0x71u);
    // The point whose index is the count itself takes the last entry too,
    // never the word past the table (which here would not hold the car).
    f.put32(table + 8 * 3, 0x73);
    // Entry 3 would give bounds of 0.8 to 1.0, which exclude t = 0.6, so reading it would turn the
    // result to 0 and the tag to 0x73.
    f.memory.putf(table + 8 * 3 + 4, 0.9f);
    for (const std::uint16_t p : {102, 103}) {
        car(6.0f, p);
        f.put32(out, 0);
        EXPECT_EQ(stretch(table, 3, out), 1u) << p;
        EXPECT_EQ(f.u32(out), 0x72u) << p;
    }
    // A table without entries: nothing inside, nothing written or asked.
    f.put32(out, 0xAB);
    // The car is still at point 103, inside the band, so only the count can give 0. 0xFFFFFFFF has
    // to be read as -1; as an unsigned count it would let entry 3 be used.
    f.calls.clear();
    EXPECT_EQ(stretch(table, 0, out), 0u);
    EXPECT_EQ(stretch(table, 0xFFFFFFFF, out), 0u);
    EXPECT_EQ(f.u32(out), 0xABu);
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
