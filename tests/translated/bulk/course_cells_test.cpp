// The collision grid cell, the lane history, the plane heights and the
// surface query over one area list, one table of cases run against the bulk
// set's bodies and the native rewrites that stand for the same game
// routines.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "install/course_collision.h"
#include "install/retail_asset_store.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "vehicle/course_surface.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The sixteen history words run from 0x7801A8 to 0x7801E7. The branch ground tests keep the
// per-lane grid pointers from 0x7801E8 on, so a slot number of 16 would land on lane 0's pointer;
// the index has to wrap at 15.
constexpr std::uint32_t kHistory = 0x7801A8, kIndex = 0x780240, kPredicted = 0x78023C;

// Base of the fixtures below. It maps the page at 0x780000 that holds the history, the per-lane
// table pointers and, in derived classes, a polygon record, and it wraps the two register-argument
// calls so that a test deals in plain values.
class CourseCellTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780000, 0x1000);
        // 0x40 words cover 0x599400 to 0x5994FF. Each constant's word index is its byte offset
        // divided by 4, so 0x599420 becomes word 8 and 0x59943C word 15.
        std::vector<std::uint32_t> image(0x40, 0);
        image[(0x599420 - 0x599400) / 4] = std::bit_cast<std::uint32_t>(3072.0f);
        // The largest finite float, which the surface query leaves as the height when no polygon
        // is found. It is also the best height the first candidate is compared with.
        image[(0x59943C - 0x599400) / 4] = std::bit_cast<std::uint32_t>(3.4028235e38f);
        // The height the branch ground routine writes when neither lane answers; an odd value, so
        // that it can't be mistaken for a polygon's height in these tests.
        image[(0x599440 - 0x599400) / 4] = std::bit_cast<std::uint32_t>(-123.5f);
        f.image32(0x599400, image);
    }
    // The routine answers in two registers: the whole cell in EAX and the column by itself in ECX.
    // The column pointer may be null when a caller needs just the cell.
    std::uint32_t cell(float x, float z, std::uint32_t* column = nullptr) {
        const auto r = f.run(0x43CB40, 0, {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(z)});
        EXPECT_EQ(r.removed, 0u);
        if (column) *column = r.ecx;
        return r.eax;
    }
    TranslatedFixture::Result record(std::uint32_t lane) {
        // The lane goes in through EDX, not the stack. The filler value is put back right after
        // the run so that a later call can't pick up a stale lane from the register.
        f.registers.edx = lane;
        const auto r = f.run(0x43CBC0, 0, {});
        f.registers.edx = 0xD0D0D0D0;
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
};

// A cell is 24 units wide and the grid starts at -3072 on both axes; the column is the low byte
// and the row the high byte. For x = 0: (0 + 3072) / 24 = 128.
TEST_F(CourseCellTest, GridCells) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, z;
        std::uint32_t cell;
    };
    // Results off the grid are held at its edge: z = 5000 gives 8072 / 24 = 336, held at 255, and
    // x = -3100 gives column 0. The exception is 1e10, far too large for a 32-bit integer, which
    // gives column 0 instead of 255, as NaN does. Sums truncate before the division, so -3024.1
    // gives 47.9, then 47, then column 1.
    const std::vector<Case> cases = {
        {-3072.0f, -3072.0f, 0},      {-3049.0f, -3049.0f, 0},  {-3048.0f, -3048.0f, 257},
        {3071.9f, 3071.9f, 0xFFFF},   {-3100.0f, 0.0f, 128 << 8}, {1e10f, 0.0f, 128 << 8},
        {0.0f, kNaN, 128},            {kNaN, kNaN, 0},          {-3024.1f, 0.0f, 1 | 128 << 8},
        {-3095.5f, 5000.0f, 255 << 8},  // -23.5 truncates to -23, then -23 / 24 is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        std::uint32_t column = 0;
        EXPECT_EQ(cell(c.x, c.z, &column), c.cell);
        EXPECT_EQ(column, c.cell & 0xFF);
        EXPECT_EQ(driving::calc_collision_area(c.x, c.z), c.cell);
    }
}

TEST_F(CourseCellTest, LaneHistory) {
    // The native state starts empty, like the guest's history, and is given the same records, so
    // the two can be compared after each step.
    driving::EasyLctPredictionState native;
    // Sixteen records of lane 1 from an empty history (index 0: the first
    // lands in slot 1). Slot 15 is written on the fifteenth but never
    // counted; the eighth counted slot makes the prediction 1.
    for (std::uint32_t i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        f.put32(kPredicted, 0xA5A5A5A5);  // so that the prediction's write shows
        // The snapshot has to follow the filler write above and come before the run; otherwise the
        // filler would itself count as a change made by the routine.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = record(1);
        driving::update_easy_lct_prediction_table(native, 1);
        // Slots 0 to 14 are counted. Records 1 to 14 fill slots 1 to 14; record 15 goes to slot
        // 15, so the count stays at 14; record 16 wraps to slot 0 and brings it to 15.
        const std::uint32_t counted = i <= 14 ? i : i == 15 ? 14 : 15;
        EXPECT_EQ(r.eax, counted > 7 ? 1u : 0u);
        EXPECT_EQ(r.ecx, counted);
        // EDX comes back with what slot 15 holds: 0 until the fifteenth record puts lane 1 there.
        EXPECT_EQ(r.edx, i >= 15 ? 1u : 0u);
        // The lane into the slot the index moves to, the index, the
        // prediction: nothing else.
        test_support::GuestWrites wr;
        wr.u32(kHistory + 4 * (i & 15), 1).u32(kIndex, i & 15).u32(kPredicted, r.eax);
        EXPECT_TRUE(diff.wrote(wr));
        EXPECT_EQ(native.predicted, r.eax);
        EXPECT_EQ(native.index, f.u32(kIndex));
    }
    // Eight non-zero slots, one of them slot 15: seven counted, prediction 0.
    for (std::uint32_t s = 0; s < 16; ++s) f.put32(kHistory + 4 * s, s < 7 || s == 15 ? 3 : 0);
    f.put32(kIndex, 14);
    driving::EasyLctPredictionState same;
    // The native copy is taken before the guest run, because that run overwrites slot 15 and moves
    // the index to 15.
    for (std::uint32_t s = 0; s < 16; ++s) same.slots[s] = f.u32(kHistory + 4 * s);
    same.index = 14;
    const auto r = record(0);  // slot 15 written again, with 0
    driving::update_easy_lct_prediction_table(same, 0);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, 7u);
    EXPECT_EQ(same.predicted, 0u);
    // With the index back at 14 the next record goes to slot 15 again, so the 5 recorded below is
    // not counted. The 9 in slot 7 makes the difference: slots 0 to 7 are then non-zero, eight in
    // all. The value itself doesn't matter, just that it isn't 0.
    f.put32(kIndex, 14);
    f.put32(kHistory + 4 * 7, 9);
    EXPECT_EQ(record(5).eax, 1u);  // an eighth counted slot
}

// The plane heights, the vector library standing in as the game's (single
// precision), each case also run through the native rewrites.
class PlaneHeightTest : public CourseCellTest {
protected:
    static constexpr std::uint32_t kRecord = 0x780800;
    using Vec = std::array<float, 3>;
    void SetUp() override {
        CourseCellTest::SetUp();
        std::vector<std::uint32_t> split(0x10, 0);
        f.image32(0x619A30, split);  // 0x619A34: 0.0
        // Subtracts in place: the first operand is also the destination. Its old value must be
        // saved before the write, since that is how the tests tell which vertices a plane was
        // built from.
        f.stand_in(0x40EF70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            subtracted.push_back(a);
            put_vec(c.args[0], {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
            return 0u;
        });
        // Cross product, with the destination as the first argument and its address as the return
        // value. Both operands are read into locals before anything is written, so the result is
        // right even if the destination overlaps one of them.
        f.stand_in(0x40EFF0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]), b = vec(c.args[2]);
            put_vec(c.args[0], {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
            return c.args[0];
        });
    }
    Vec vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put_vec(std::uint32_t a, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) putf(a + 4 * i, v[i]);
    }
    // Writes four vertices of three floats each, 12 bytes apart. That is the first 48 bytes of a
    // polygon record, as much as the plane routines are shown to need here.
    void put_record(const std::array<Vec, 4>& v) {
        for (std::uint32_t i = 0; i < 4; ++i) put_vec(kRecord + 12 * i, v[i]);
    }
    float height(std::uint32_t x86, float x, float z) {
        const auto r = f.run(x86, 0, {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(z)}, kRecord);
        EXPECT_EQ(r.removed, 0u);
        // The height comes back in XMM0, so the x87 stack has to be as empty after the call as
        // before it.
        EXPECT_EQ(r.fpu_top, 0u);
        return r.xmm0;
    }
    // Gives the native rewrites the same bytes the guest routine read. The result is a view of the
    // member buffer, so it holds good until the next call refills that buffer.
    driving::Bytes record_bytes() {
        bytes = f.read(kRecord, 48);
        return driving::Bytes(bytes.data(), bytes.size());
    }
    // Compares bit patterns, so +0 and -0 count as different, but lets any NaN match any other,
    // since the payload and sign of a NaN carry no meaning here.
    static bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b)); }
    std::vector<Vec> subtracted;  // each difference's first operand, before it
    std::vector<std::uint8_t> bytes;
};

TEST_F(PlaneHeightTest, TrianglePlane) {
    struct Case {
        std::array<Vec, 4> v;
        float x, z, want;
    };
    const float kInf = std::numeric_limits<float>::infinity();
    // Two wanted values are markers: infinity accepts any result that is not finite, and 0 leaves
    // the check to the native answer alone. In the second row the edges (10, 5, 0) and (10, 0, 10)
    // have the cross product (50, -100, -50), so y = (50x - 50z) / 100, and (2, 8) gives -3.
    const std::vector<Case> cases = {
        {{{{0, 2, 0}, {1, 2, 0}, {0, 2, 1}, {}}}, 5, -7, 2},
        {{{{0, 0, 0}, {10, 5, 0}, {10, 0, 10}, {}}}, 2, 8, -3},           // y = x / 2 - z / 2
        {{{{1.5f, 0.25f, -3}, {7.25f, 1.75f, 2}, {-2, 3.5f, 4.5f}, {}}}, 0.3f, 0.7f, 0},  // native's answer
        {{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {}}}, 1, 1, kInf},           // degenerate: unguarded, not finite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.calls.clear(), subtracted.clear();
        put_record(c.v);
        const float y = height(0x43CC90, c.x, c.z);
        const float native = driving::course_triangle_plane_y(record_bytes(), c.x, c.z);
        EXPECT_TRUE(same(y, native)) << y << " " << native;
        if (std::isinf(c.want)) {
            EXPECT_FALSE(std::isfinite(y));
        } else if (c.want != 0) {
            EXPECT_EQ(y, c.want);
        }
        // The edges are formed from V1 first and V2 second. Swapping them would flip the normal
        // without moving the plane, so the height alone would not reveal the change.
        EXPECT_EQ(subtracted, (std::vector<Vec>{c.v[1], c.v[2]}));
    }
}

TEST_F(PlaneHeightTest, QuadSplitsAtTheDiagonal) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // V0 V1 V2: y = x / 2 - z / 2; V0 V2 V3: y = z / 2 - x / 2. d = 10 z - 10 x.
    put_record({{{0, 0, 0}, {10, 5, 0}, {10, 0, 10}, {0, 5, 10}}});
    struct Case {
        float x, z, want;
        bool first_side;
    };
    // (2, 8) gives d = 60 and the plane through V0 V1 V2: 1 - 4 = -3. (8, 1) gives d = -70 and the
    // other plane: 0.5 - 4 = -3.5. On the diagonal d is 0 and the first plane is taken; a NaN
    // fails the comparison and falls to the second.
    const std::vector<Case> cases = {
        {2, 8, -3, true}, {8, 1, -3.5f, false}, {5, 5, 0, true}, {kNaN, 1, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.calls.clear(), subtracted.clear();
        const float y = height(0x43DE80, c.x, c.z);
        EXPECT_TRUE(same(y, c.want)) << y;
        EXPECT_TRUE(same(y, driving::course_quad_plane_y(record_bytes(), c.x, c.z)));
        // Two subtractions mean that one plane was worked out. Their first operands then show
        // which triangle it was, which matters at (5, 5), where both planes give 0.
        ASSERT_EQ(subtracted.size(), 2u);
        EXPECT_EQ(subtracted[0], c.first_side ? Vec({10, 5, 0}) : Vec({10, 0, 10}));
        EXPECT_EQ(subtracted[1], c.first_side ? Vec({10, 0, 10}) : Vec({0, 5, 10}));
    }
}

// The surface query over lane 2's tables: polygon records, one area list
// at a time, the absolute value as the game's x87 routine gives it. Plane
// and first-vertex modes also run through the native rewrite.
class SurfaceQueryTest : public PlaneHeightTest {
protected:
    static constexpr std::uint32_t kLane = 2, kPolygons = 0x0D000000, kLists = 0x0D001000, kNormals = 0x0D002000;
    static constexpr std::uint32_t kOut = 0x0D003000;  // height in and out, polygon, flags
    static constexpr std::uint16_t kTriangle = 1, kQuadSplit = 2, kAtOnce = 4;
    // Input for one 64-byte polygon record. The record holds the four corners in its first 48
    // bytes and the flags as 16 bits at offset 0x3C.
    struct Polygon {
        float x0, z0, size;       // a square in x and z, V0 to V3 counter-clockwise
        std::array<float, 4> y;   // the corners' heights
        std::uint16_t flags;
    };
    void SetUp() override {
        PlaneHeightTest::SetUp();
        f.block(kPolygons, 0x4000);
        f.put32(0x780110 + 4 * kLane, kPolygons);
        f.put32(0x7801F8 + 4 * kLane, kLists);
        f.put32(0x780120 + 4 * kLane, kNormals);
        f.stand_in(0x449390, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::fabs(std::bit_cast<float>(c.args[0])));
            return c.eax;
        });
    }
    void put_polygons(const std::vector<Polygon>& ps) {
        for (std::uint32_t i = 0; i < ps.size(); ++i) {
            const Polygon& p = ps[i];
            const std::uint32_t r = kPolygons + 64 * i;
            const float xs[4] = {p.x0, p.x0 + p.size, p.x0 + p.size, p.x0};
            const float zs[4] = {p.z0, p.z0, p.z0 + p.size, p.z0 + p.size};
            for (std::uint32_t v = 0; v < 4; ++v) put_vec(r + 12 * v, {xs[v], p.y[v], zs[v]});
            f.memory.put16(r + 0x3C, p.flags);
        }
        // Kept so that native() can give its view of the table the right length.
        polygon_count = static_cast<std::uint32_t>(ps.size());
    }
    // The area list at entry `entry`: a count, then the polygons.
    void put_list(std::uint32_t entry, const std::vector<std::uint16_t>& list) {
        f.memory.put16(kLists + 2 * entry, static_cast<std::uint16_t>(list.size()));
        for (std::uint32_t i = 0; i < list.size(); ++i) f.memory.put16(kLists + 2 * entry + 2 + 2 * i, list[i]);
    }
    struct Found {
        float height;
        std::uint32_t polygon;
        std::uint16_t flags;
    };
    // One word serves as both reference height and result, so it is set again for every query. The
    // other two outputs start as filler, which shows whether the routine wrote them and how wide
    // each write was.
    Found query(std::uint32_t entry, std::uint32_t mode, float x, float z, float reference) {
        putf(kOut, reference);
        f.put32(kOut + 4, 0xCCCCCCCC);
        f.put32(kOut + 8, 0xCCCCCCCC);
        const auto r = f.run(0x43E7E0, 0, {mode, std::bit_cast<std::uint32_t>(x), kOut, std::bit_cast<std::uint32_t>(z),
                                           kOut + 4, kOut + 8, kLane},
                             0xABCD0000u | entry);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(r.eax, f.u32(kOut + 4));
        EXPECT_EQ(f.u16(kOut + 10), 0xCCCCu) << "the flags are 16 bits";
        return {fl(kOut), f.u32(kOut + 4), f.u16(kOut + 8)};
    }
    driving::RoadCondition native(std::uint32_t entry, std::uint32_t mode, float x, float z, float reference) {
        driving::CourseCollisionTables lane;
        // At least one record's worth of bytes is viewed, so the table isn't empty even before any
        // polygons have been put.
        lane.polygon_table = f.memory.bytes(kPolygons, 64 * std::max<std::uint32_t>(polygon_count, 1));
        lane.area_lists = f.memory.bytes(kLists, 0x1000);
        lane.lane = kLane;
        lane.valid = 1;
        return driving::get_road_cond(lane, static_cast<std::uint16_t>(entry), mode, x, reference, z, {});
    }
    std::uint32_t abs_calls() const { return static_cast<std::uint32_t>(f.calls_to(0x449390).size()); }
    std::uint32_t polygon_count = 0;
};

TEST_F(SurfaceQueryTest, PicksTheContainingPolygonNearestInHeight) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // 0 and 1 meet at x 10 (heights 2 and 4); 2 covers 0's square at 9,
    // taken at once; 3 is a triangle over 0's square (x >= z only); 4 a
    // quad whose V3 is raised: y = z through V0 V1 V2, y = x through V0 V2 V3.
    put_polygons({{0, 0, 10, {2, 2, 2, 2}, 0},
                  {10, 0, 10, {4, 4, 4, 4}, 0},
                  {0, 0, 10, {9, 9, 9, 9}, kAtOnce},
                  {0, 0, 10, {6, 6, 6, 6}, kTriangle},
                  {0, 0, 10, {0, 0, 10, 0}, 0},
                  {0, 0, 10, {0, 0, 10, 0}, kQuadSplit}});
    struct Case {
        const char* what;
        std::vector<std::uint16_t> list;
        std::uint32_t mode;
        float x, z, reference;
        float height;
        std::uint32_t polygon;
        std::uint16_t flags;
        std::uint32_t abs_calls;
    };
    // A compared candidate costs two absolute values, its own distance and that of the best so
    // far, and must be strictly nearer to win. With reference 3.5 the distances are 1.5 and 0.5,
    // so the second wins; with 3 both are 1 and the first listed stays. In the mode 7 row polygon
    // 4 counts as its V0 height 0, although its plane gives 5 at that point.
    const std::vector<Case> cases = {
        {"count 0", {}, 256, 5, 5, 0, 3.4028235e38f, kNone, 0, 0},
        {"outside every polygon", {0, 1}, 256, 25, 5, 0, 3.4028235e38f, kNone, 0, 0},
        {"on the shared edge, nearer the second", {0, 1}, 256, 10, 5, 3.5f, 4, 1, 0, 4},
        {"on the shared edge, equal: the first listed", {0, 1}, 256, 10, 5, 3, 2, 0, 0, 4},
        {"equal, the other order", {1, 0}, 256, 10, 5, 3, 4, 1, 0, 4},
        {"take-at-once ends the search", {0, 2, 1}, 256, 5, 5, 2, 9, 2, kAtOnce, 2},
        {"take-at-once first: no comparison", {2, 0}, 256, 5, 5, 2, 9, 2, kAtOnce, 0},
        {"triangle: inside", {3}, 256, 8, 2, 0, 6, 3, kTriangle, 2},
        {"triangle: past V2 V0", {3}, 256, 2, 8, 0, 3.4028235e38f, kNone, 0, 0},
        {"quad without the split: V0 V1 V2 only", {4}, 256, 8, 2, 0, 2, 4, 0, 2},
        {"quad with the split", {5}, 256, 8, 2, 0, 8, 5, kQuadSplit, 2},
        {"other modes: V0's height", {4, 1}, 7, 10, 5, 0, 0, 4, 0, 4},
        {"a NaN point is inside, its NaN height replaces nothing", {0}, 256, kNaN, 5, 0, 3.4028235e38f, kNone, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        put_list(40, c.list);
        const Found got = query(40, c.mode, c.x, c.z, c.reference);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.polygon, c.polygon);
        EXPECT_EQ(got.flags, c.flags);
        EXPECT_EQ(abs_calls(), c.abs_calls);
        const driving::RoadCondition n = native(40, c.mode, c.x, c.z, c.reference);
        EXPECT_EQ(n.height, got.height);
        // The native result marks "none" with a negative polygon number; as an unsigned word, -1
        // becomes the 0xFFFFFFFF the guest routine leaves.
        EXPECT_EQ(static_cast<std::uint32_t>(n.polygon), got.polygon);
        EXPECT_EQ(n.flags, got.flags);
    }
    // Entry 0 is searched like any other.
    put_list(0, {1});
    EXPECT_EQ(query(0, 256, 15, 5, 0).polygon, 1u);
}

// Spline mode asks the four neighbours outside the set, forward first, and
// hands the spline routine the record in ESI with back, forward, left and
// right; its ST(0) answer is the candidate's height.
TEST_F(SurfaceQueryTest, SplineModeAsksTheNeighboursAndTheSpline) {
    put_polygons({{0, 0, 10, {2, 2, 2, 2}, 0}, {0, 0, 10, {0, 0, 0, 0}, 0}, {0, 0, 10, {0, 0, 0, 0}, 0},
                  {0, 0, 10, {0, 0, 0, 0}, 0}});
    put_list(8, {3});
    const std::uint32_t lookups[4] = {0x43DF20, 0x43E0D0, 0x43E250, 0x43E300};
    const std::uint32_t neighbour[4] = {1, 0, 2, 0};  // forward 1, no back, left 2, no right
    for (std::uint32_t i = 0; i < 4; ++i)
        f.stand_in(lookups[i], 0, [n = neighbour[i]](TranslatedFixture& fx, const PcRaceCall& c) {
            if (n == 0) return 0u;
            fx.put32(c.args[0], n);
            return 1u;
        });
    f.stand_in(0x43CD50, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        platform::pc_answer_st0(c, 7.25);
        return c.eax;
    });
    const Found got = query(8, 1024, 5, 5, 0);
    EXPECT_EQ(got.polygon, 3u);
    EXPECT_EQ(got.height, 7.25f);
    std::vector<std::uint32_t> order;
    // The absolute-value calls are left out, since they belong to the comparison of heights and
    // not to the neighbour sequence under test.
    for (const PcRaceCall& c : f.calls)
        if (c.address != 0x449390) order.push_back(c.address);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43CD50}));
    for (std::uint32_t i = 0; i < 4; ++i) {
        const PcRaceCall c = f.calls_to(lookups[i]).at(0);
        EXPECT_EQ(c.args[1], 3u);
        EXPECT_EQ(c.args[2], kLane);
    }
    const PcRaceCall spline = f.calls_to(0x43CD50).at(0);
    EXPECT_EQ(spline.esi, kPolygons + 64 * 3);
    // The order of the arguments differs from the order of the lookups: back (0) comes before
    // forward (polygon 1). Neighbours are passed as record addresses, 64 bytes per polygon, while
    // the normals are 48 bytes per polygon, hence the offset of 48 * 3 for polygon 3.
    EXPECT_EQ(std::vector<std::uint32_t>(spline.args, spline.args + 7),
              (std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(5.0f), std::bit_cast<std::uint32_t>(5.0f),
                                          kNormals + 48 * 3, 0, kPolygons + 64, kPolygons + 128, 0}));
}

// The road height with the branch prediction over lanes 0, 2 and 3: one
// polygon each, a square in area space (100 units, 400 on lane 0) whose
// first vertex gives the height (mode 7); area 0 moved by (100, 0, 0), the branch lanes' area by
// (0, 5, 100); the matrix stack a list of those moves.
class BranchGroundTest : public SurfaceQueryTest {
protected:
    static constexpr std::uint32_t kLanes = 0x0E000000, kProbe = 0x0D003100, kWords = 0x0D003200;
    static constexpr std::uint32_t kMatrix0 = 0x0D003400, kMatrix1 = 0x0D003480, kPlayer = 0x0D003800;
    static constexpr std::uint32_t kEntry = 0x20;
    // Each lane gets 0x40000 bytes: polygons at 0, the grid at 0x10000, lists at 0x30000 and kinds
    // at 0x38000. The grid needs 65536 cells of 2 bytes, which is 0x20000 and fills the space up
    // to the lists exactly.
    static std::uint32_t lane_base(std::uint32_t t) { return kLanes + 0x40000 * t; }
    void SetUp() override {
        SurfaceQueryTest::SetUp();
        // Lane 1 gets no tables. For lane 2 these pointers replace the ones the base class set, so
        // this must run after the base SetUp.
        for (const std::uint32_t t : {0u, 2u, 3u}) {
            const std::uint32_t b = f.block(lane_base(t), 0x40000);
            f.put32(0x780110 + 4 * t, b);
            f.put32(0x7801E8 + 4 * t, b + 0x10000);
            f.put32(0x7801F8 + 4 * t, b + 0x30000);
            f.put32(0x780100 + 4 * t, b + 0x38000);
            const float xs[4] = {-50, 50, 50, -50}, zs[4] = {-50, -50, 50, 50};
            const float scale = t == 0 ? 4.0f : 1.0f;  // lane 0's square reaches (-100, 100)
            for (std::uint32_t v = 0; v < 4; ++v)
                put_vec(b + 12 * v, {scale * xs[v], 10.0f + static_cast<float>(t), scale * zs[v]});
            f.memory.put16(b + 0x30000 + 2 * kEntry, 1);
            f.memory.put16(b + 0x30000 + 2 * kEntry + 2, 0);
            // The mask a hit reports is 1 shifted by this kind: 2 for lanes 0 and 2, 0x100 for
            // lane 3.
            f.put8(b + 0x38000, t == 3 ? 8 : 1);  // kinds 1 (a road) and 8
            // Every probe of these tests lands in the cell of the area's origin.
            f.memory.put16(b + 0x10000 + 2 * driving::calc_collision_area(0, 0), kEntry);
        }
        // Lane 0 needs a second cell: a probe at (0, 0, 100), moved into area 0, becomes (-100, 0,
        // 100). That is column 2972 / 24 = 123 and row 3172 / 24 = 132.
        f.memory.put16(lane_base(0) + 0x10000 + 2 * driving::calc_collision_area(-100, 100), kEntry);
        f.block(0x799D00, 0x40);
        f.put32(0x799D18, kPlayer);
        put_vec(kMatrix0 + 48, {100, 0, 0});
        put_vec(kMatrix1 + 48, {0, 5, 100});
        f.stand_in(0x409EF0, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            stack.push_back(stack.back());
            return 0u;
        });
        f.stand_in(0x40A010, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            stack.pop_back();
            return 0u;
        });
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix0; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix1; });
        // Loading replaces the top of the stack instead of combining with it. That lets the
        // routine try a second area after the first under a single push.
        f.stand_in(0x40A170, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            stack.back() = vec(c.args[0] + 48);
            return 0u;
        });
        f.stand_in(0x40A840, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec p = vec(c.args[1]), m = stack.back();
            put_vec(c.args[0], {p[0] - m[0], p[1] - m[1], p[2] - m[2]});
            return 0u;
        });
        f.stand_in(0x40A7D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec p = vec(c.args[1]), m = stack.back();
            put_vec(c.args[0], {p[0] + m[0], p[1] + m[1], p[2] + m[2]});
            return 0u;
        });
        f.stand_in(0x450380, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x300 + c.args[0]; });
        f.stand_in(0x44C940, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 1; });
        f.stand_in(0x451350, 0, [this](TranslatedFixture&, const PcRaceCall&) { return route; });
        for (std::uint32_t i = 0; i < 3; ++i)
            f.stand_in(kFlags[i], 0, [this, i](TranslatedFixture&, const PcRaceCall&) { return flags[i]; });
        f.stand_in(0x43EB60, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5EED; });
    }
    struct Outcome {
        std::uint32_t eax, polygon, road, mask;
        float y;
    };
    // Runs the routine once on a fresh probe. Clearing the call log first lets a test take entry 0
    // of any address as belonging to this run. The y of the probe is replaced by the road height,
    // while x and z must come back unchanged even though the point was moved into area space and
    // back.
    Outcome ground(const Vec& at) {
        f.calls.clear();
        put_vec(kProbe, at);
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(kWords + 4 * i, 0xCCCCCCCC);
        const auto r = f.run(0x43EEE0, 0, {7, kProbe, kWords, kWords + 4, kWords + 8});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(stack.size(), 1u) << "push and pop balanced";
        EXPECT_EQ(fl(kProbe), at[0]);
        EXPECT_EQ(fl(kProbe + 8), at[2]);
        return {r.eax, f.u32(kWords), f.u32(kWords + 4), f.u32(kWords + 8), fl(kProbe + 4)};
    }
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> a;
        for (const PcRaceCall& c : f.calls)
            if (c.address != 0x449390) a.push_back(c.address);
        return a;
    }
    static constexpr std::uint32_t kFlags[3] = {0x4957F0, 0x48B310, 0x495490};
    std::vector<Vec> stack{Vec{0, 0, 0}};
    std::uint32_t route = 0;
    std::uint32_t flags[3] = {0, 0, 0};
};

TEST_F(BranchGroundTest, GatesAndTheQueryOfThePredictedLane) {
    const std::vector<std::uint32_t> asked = {0x450380, 0x44C940, 0x451350};
    struct Case {
        const char* what;
        std::uint32_t predicted, race_mode, player_type, route;
        std::array<std::uint32_t, 3> flags;
        std::vector<std::uint32_t> then;  // the calls after the route's three
        bool branch;
    };
    // The flags are asked in turn and the first with a non-zero low byte ends the asking, so 0x100
    // and 0x200 count as unset. Race modes 3 and 4 open the gate without asking them. A closed
    // gate hands the whole query to 0x43EB60; an open one shows by the push at 0x409EF0.
    const std::vector<Case> cases = {
        {"nothing predicted", 0, 3, 0, 0, {1, 1, 1}, {0x43EB60}, false},
        {"route 2 never searches the branch lanes", 1, 3, 0, 2, {1, 1, 1}, {0x43EB60}, false},
        {"no flag", 1, 0, 0, 0, {0x100, 0x200, 0}, {0x4957F0, 0x48B310, 0x495490, 0x43EB60}, false},
        {"the second flag's low byte", 1, 0, 0, 0, {0, 1, 0}, {0x4957F0, 0x48B310, 0x409EF0}, true},
        {"race mode 3", 1, 3, 0, 0, {0, 0, 0}, {0x409EF0}, true},
        {"race mode 4: the player's course type, not the prediction", 0, 4, 2, 0, {0, 0, 0}, {0x409EF0}, true},
        {"race mode 4 on course type 0", 1, 4, 0, 0, {1, 1, 1}, {0x43EB60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for every case, because a case that takes the branch records its lane and so
        // rewrites the prediction.
        f.put32(0x78023C, c.predicted);
        f.put32(0x780258, c.race_mode);
        f.put32(kPlayer + 0x5C, c.player_type);
        route = c.route;
        std::copy(c.flags.begin(), c.flags.end(), flags);
        const Outcome o = ground({0, 0, 100});
        std::vector<std::uint32_t> want = asked;
        want.insert(want.end(), c.then.begin(), c.then.end());
        const std::vector<std::uint32_t> got = order();
        // The comparison below builds a range as long as the wanted list, so a shorter log has to
        // stop the test here.
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
        EXPECT_EQ(f.calls[0].args[0], 8u);
        EXPECT_EQ(f.calls[1].args[0], 0x308u);
        EXPECT_EQ(f.calls[2].args[0], 0x309u);
        if (!c.branch) {
            // The routine's answer is that of 0x43EB60 unchanged, and the five arguments are
            // passed on as they came.
            EXPECT_EQ(o.eax, 0x5EEDu);
            const PcRaceCall q = f.calls_to(0x43EB60).at(0);
            EXPECT_EQ(std::vector<std::uint32_t>(q.args, q.args + 5),
                      (std::vector<std::uint32_t>{7, kProbe, kWords, kWords + 4, kWords + 8}));
        } else {
            EXPECT_EQ(o.eax, 2u);
            EXPECT_TRUE(f.calls_to(0x43EB60).empty());
        }
    }
}

TEST_F(BranchGroundTest, BranchLaneThenLaneZero) {
    // Race mode 4 on a branch course type: each record's new prediction
    // leaves the gate alone.
    f.put32(0x780258, 4);
    f.put32(kPlayer + 0x5C, 2);
    // Route 1: lane 3, kind 8 (no road polygon), 13 over area height plus 5.
    route = 1;
    // Taking (0, 5, 100) off the probe gives the area's origin, inside lane 3's square. V0's
    // height there is 10 + 3 = 13, and moving back adds 5 for 18.
    Outcome o = ground({0, 0, 100});
    EXPECT_EQ(o.eax, 3u);
    EXPECT_EQ(o.y, 18.0f);
    EXPECT_EQ(o.polygon, 0u);
    EXPECT_EQ(o.mask, 0x100u);
    EXPECT_EQ(o.road, 0xCCCCCCCCu);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x450380, 0x44C940, 0x451350, 0x409EF0, 0x44BEC0, 0x40A170,
                                                   0x40A840, 0x40A7D0, 0x40A010}));
    EXPECT_EQ(f.calls_to(0x40A170).at(0).args[0], kMatrix1);
    EXPECT_EQ(f.u32(0x7801A8 + 4 * f.u32(0x780240)), 3u) << "lane 3 in the history";

    // Route 0: lane 2, a road; the road polygon written too.
    route = 0;
    o = ground({0, 0, 100});
    EXPECT_EQ(o.eax, 2u);
    // Lane 2's V0 height is 12, plus the area's 5.
    EXPECT_EQ(o.y, 17.0f);
    EXPECT_EQ(o.mask, 2u);
    EXPECT_EQ(o.road, 0u);

    // Lane 2's cell answers list offset 0: not found, whatever that list
    // holds; lane 0 answers and 0 is recorded.
    const std::uint32_t grid2 = lane_base(2) + 0x10000 + 2 * driving::calc_collision_area(0, 0);
    f.memory.put16(grid2, 0);
    // A list holding polygon 0 is put at offset 0, so a routine that searched it would find lane
    // 2's road and answer 17. The expected 10 shows that it was skipped.
    f.memory.put16(lane_base(2) + 0x30000, 1);
    f.memory.put16(lane_base(2) + 0x30002, 0);
    o = ground({0, 0, 100});
    EXPECT_EQ(o.eax, 0u);
    EXPECT_EQ(o.y, 10.0f);
    EXPECT_EQ(o.polygon, 0u);
    EXPECT_EQ(f.u32(0x7801A8 + 4 * f.u32(0x780240)), 0u) << "lane 0 recorded";
    // One push and one pop cover both attempts. After the first fails, the second matrix is loaded
    // over it and the probe is moved again from world space.
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x450380, 0x44C940, 0x451350, 0x409EF0, 0x44BEC0, 0x40A170,
                                                   0x40A840, 0x44BEA0, 0x40A170, 0x40A840, 0x40A7D0, 0x40A010}));

    // Neither: the image's no-road height, polygon -1, mask 1, the road
    // polygon left, and 0.
    f.put32(0x7801E8, 0);
    o = ground({0, 0, 100});
    // 0 is also the answer when lane 0 is found, so the return value can't tell the two apart; the
    // polygon of -1 does.
    EXPECT_EQ(o.eax, 0u);
    EXPECT_EQ(o.y, -123.5f);
    EXPECT_EQ(o.polygon, 0xFFFFFFFFu);
    EXPECT_EQ(o.mask, 1u);
    EXPECT_EQ(o.road, 0xCCCCCCCCu);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x450380, 0x44C940, 0x451350, 0x409EF0, 0x44BEC0, 0x40A170,
                                                   0x40A840, 0x40A010}));
}

// Each success records its lane: the eighth counted non-zero slot turns the
// prediction to 1, a record of lane 0 over it back to 0.
TEST_F(BranchGroundTest, TheHistoryCrossesSeven) {
    f.put32(0x78023C, 1);
    f.put32(0x780258, 3);
    for (std::uint32_t s = 0; s < 16; ++s) f.put32(0x7801A8 + 4 * s, s < 7 ? 2 : 0);
    // Index 6 sends the next record to slot 7. Slots 0 to 6 already hold lane 2, so this record is
    // the eighth counted one.
    f.put32(0x780240, 6);
    f.put32(0x78023C, 0);
    f.put32(0x780258, 4);
    f.put32(kPlayer + 0x5C, 2);
    EXPECT_EQ(ground({0, 0, 100}).eax, 2u);
    EXPECT_EQ(f.u32(0x780240), 7u);
    EXPECT_EQ(f.u32(0x78023C), 1u);
    f.put32(0x7801E8 + 8, 0);  // lane 2 gone: lane 0 answers
    // Moving the index back makes lane 0's record overwrite the same slot 7, which leaves seven
    // counted and a prediction of 0.
    f.put32(0x780240, 6);
    // This probe lies at area 0's origin, in the cell that SetUp filled for every lane with
    // tables.
    EXPECT_EQ(ground({100, 0, 0}).eax, 0u);
    EXPECT_EQ(f.u32(0x78023C), 0u);
}

// Over the course collision tables of the player's own installation, when
// VLR_TEST_GAME_ROOT names one (never in CI): lane 0 of the first stage
// mapped where the game keeps its tables, the branch lane absent, probes at
// polygon centres in the car's mode 0, each answered as the native road
// condition of the same cell answers it.
TEST_F(BranchGroundTest, OverAnInstalledCourse) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    platform::RetailAssetStore store;
    std::string why;
    ASSERT_TRUE(platform::retail_asset_store_open(store, root, &why)) << why;
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(platform::retail_asset_read_relative_inflated(store, "Stage/BEAC/coli_CS_BEAC_bin.sz", block, 0x1000000,
                                                              &why))
        << why;
    platform::CourseCollisionPack pack;
    ASSERT_TRUE(platform::parse_pc_coli0200(block.data(), block.size(), pack, &why)) << why;
    const driving::CourseCollisionTables tables = platform::course_collision_tables(pack, 0);
    const driving::Bytes grid = platform::course_collision_grid(pack);
    constexpr std::uint32_t kSource = 0x10000000;
    f.block(kSource, static_cast<std::uint32_t>(pack.source.size()));
    f.write(kSource, pack.source);
    // Turns a native view into a guest address by its offset in the pack's source. It works for
    // views that point into that buffer, which was copied whole to kSource, so both sides read the
    // same bytes.
    const auto guest = [&](const driving::Bytes& v) {
        return kSource + static_cast<std::uint32_t>(v.data - pack.source.data());
    };
    f.put32(0x780110, guest(tables.polygon_table));
    f.put32(0x780100, guest(tables.kind_table));
    f.put32(0x7801F8, guest(tables.area_lists));
    f.put32(0x7801E8, guest(grid));
    // With lane 2's grid null the branch attempt fails for every probe and lane 0 has to answer.
    f.put32(0x7801E8 + 8, 0);
    // With no translation, area and world coordinates are the same, so heights can be compared bit
    // for bit without rounding from the move there and back.
    put_vec(kMatrix0 + 48, {0, 0, 0});
    f.put32(0x780258, 4);
    f.put32(kPlayer + 0x5C, 2);
    route = 0;

    std::uint32_t found = 0;
    const std::uint32_t n = pack.polygon_count;
    // Takes a spread of about a hundred polygons: with 1000 the step is 10. The lower bound of 1
    // matters for fewer than 97, where a step of 0 would loop forever.
    for (std::uint32_t p = 0; p < n; p += std::max<std::uint32_t>(1, n / 97)) {
        SCOPED_TRACE(p);
        const driving::Bytes r = tables.polygon_table.sub(64 * std::uint64_t{p}, 64);
        const float x = std::bit_cast<float>(r.u32(0x30)), z = std::bit_cast<float>(r.u32(0x38));
        // The reference height is half a unit above the polygon's first vertex. Where roads
        // overlap another polygon may still win, so the answer is checked against the native one
        // and not against p.
        const float y = std::bit_cast<float>(r.u32(4)) + 0.5f;
        const std::uint16_t entry = grid.u16(2 * std::uint64_t{driving::calc_collision_area(x, z)});
        const driving::RoadCondition want = driving::get_road_cond(tables, entry, 0, x, y, z, {});
        const Outcome o = ground({x, y, z});
        EXPECT_EQ(o.eax, 0u);
        // Entry 0 is tested separately because the native query would search that list, while the
        // ground routine takes it as not found.
        if (entry == 0 || want.polygon < 0) {
            EXPECT_EQ(o.polygon, 0xFFFFFFFFu);
            EXPECT_EQ(o.mask, 1u);
            EXPECT_EQ(o.y, -123.5f);
            continue;
        }
        ++found;
        EXPECT_EQ(o.polygon, static_cast<std::uint32_t>(want.polygon));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(o.y), std::bit_cast<std::uint32_t>(want.height));
        // The mask to 5 bits matches what an x86 shift does with its count, and keeps the C++
        // shift defined for kinds of 32 and more.
        EXPECT_EQ(o.mask, 1u << (tables.kind_table.data[want.polygon] & 31));
    }
    // Without this the test would pass even if every probe missed, since a miss is also an
    // accepted outcome above.
    EXPECT_GT(found, 0u) << "no probe found the road";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
