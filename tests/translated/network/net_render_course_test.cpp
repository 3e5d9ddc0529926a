// The network set's course geometry: grid cells and the lane history, plane
// heights, the runs and neighbours of a cross-section, the spline height and
// surface, and the ground query beside the native query on the same bytes.
#include <bit>
#include <cmath>
#include <limits>

#include "bridge/pc_matrix_stack.h"
#include "vehicle/course_surface.h"
#include "net_render_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

namespace drv = velora::driving;

// Lane 0 and lane 1 of a small course: three cross-sections of two flat
// 10 x 10 road quads (section r at z from -10 r to 10 - 10 r, polygon
// 2 r + c at x from 10 c), every grid cell pointing at one list of all six;
// lane 0's transform lifts its frame by 100, the other lanes' by 200.
class NetCourseTest : public NetRenderTest {
protected:
    // One lane's tables laid out from a single base. Polygons take 64 bytes each, four 12-byte
    // corners first and a flag half word at byte 60; normals take 48 bytes, kinds one, sections
    // two and runs four. Six polygons fill 0x180 of the 0x400 bytes before the normals. The grid
    // ends at base + 0x30000, so the two bases, 0x100000 apart, do not overlap.
    struct Lane {
        std::uint32_t base;
        std::uint32_t polygons() const { return base; }
        std::uint32_t normals() const { return base + 0x400; }
        std::uint32_t kinds() const { return base + 0x800; }
        std::uint32_t sections() const { return base + 0x900; }
        std::uint32_t runs() const { return base + 0xA00; }
        std::uint32_t header() const { return base + 0xB00; }
        std::uint32_t lists() const { return base + 0xC00; }
        std::uint32_t grid() const { return base + 0x10000; }
    };
    // Sizes the native spans as well as the guest tables. A polygon list packs a count and six
    // indices, 2 + 2 * 6 = 14 bytes, into a 16-byte entry; beyond seven polygons the stride in
    // put_lane would have to grow. The three runs are written separately and do not follow this
    // number.
    static constexpr std::uint32_t kPolygons = 6;
    Lane lanes[2] = {{0x0E000000}, {0x0E100000}};

    void SetUp() override {
        NetRenderTest::SetUp();
        f.block(0x780100, 0x160);
        f.block(0x7D2D00, 0x600);
        f.block(0x67D94C, 8);
        putf(0x67D94C, 0.5f);
        putf(0x67D950, 0.25f);
        // Sixteen zeroed words, indexed below by guest address: 0x599434 is 0x14 bytes in, so word
        // 5. A word not set here, such as 0x599438, reaches the image as zero.
        std::vector<std::uint32_t> course(0x10, 0);
        const auto c = [&](std::uint32_t a) -> std::uint32_t& { return course[(a - 0x599420) / 4]; };
        c(0x599420) = bits(3072.0f);
        c(0x599424) = bits(1.01f);
        c(0x599428) = bits(-0.01f);
        c(0x59942C) = bits(1.001f);
        c(0x599430) = bits(-0.001f);
        c(0x599434) = bits(1e-5f);
        // The height a search returns when no polygon lies under the point; the road condition
        // test expects exactly this value.
        c(0x59943C) = bits(3.4028235e38f);
        // The height left in the probe when neither lane answers, checked by both ground query
        // tests.
        c(0x599440) = bits(-0.1f);
        f.image32(0x599420, course);
        f.image32(0x5C1D40, {bits(-3.0f)});
        f.image32(0x619A34, {0});
        // The translation sits in the last row, so 100 and 200 are lifts along y. Because they
        // differ, a lane taken through the other lane's transform would give another height.
        put_matrix(0x7D2DA0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 100, 0, 1});
        put_matrix(0x7D3190, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 200, 0, 1});
        put_lane(0, 1.0f);
        put_lane(1, 5.0f);
        // Must agree with run_count in native_lane, which is written there as a constant and not
        // read back from this address.
        f.put32(0x780238, 3);
    }
    // Rewrites a lane's tables and its eight pointers, so calling it again undoes both drop_lane
    // and a test's edits to that lane. Polygon 3, for example, lands in section 1 with x from 10
    // to 20 and z from -10 to 0. The run count at 0x780238 is not restored here.
    void put_lane(std::uint32_t lane, float y) {
        const Lane& l = lanes[lane];
        f.block(l.base, 0x10000);
        f.block(l.grid(), 0x20000);
        for (std::uint32_t p = 0; p < kPolygons; ++p) {
            const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
            // Corners go round the outline from low x and low z. V3 V2 is therefore the high-z
            // edge, and it lies on the V0 V1 edge of the same column in the section before:
            // polygon 2 ends at z = 0, where polygon 0 begins.
            put_quad(lane, p, {{{x0, y, z0}, {x0 + 10, y, z0}, {x0 + 10, y, z0 + 10}, {x0, y, z0 + 10}}});
            for (std::uint32_t v = 0; v < 4; ++v) vec(l.normals() + 48 * p + 12 * v, 0.0f, 1.0f, 0.0f);
            f.put8(l.kinds() + p, 1);
            f.memory.put16(l.sections() + 2 * p, static_cast<std::uint16_t>(p / 2));
        }
        // A run holds its first and last polygon, both inclusive: section 1 is stored as 2, 3.
        for (std::uint32_t r = 0; r < 3; ++r) {
            f.memory.put16(l.runs() + 4 * r, static_cast<std::uint16_t>(2 * r));
            f.memory.put16(l.runs() + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
        }
        f.put32(l.header() + 8, kPolygons);
        f.put32(l.header() + 12, kPolygons);
        // Both list entries hold all six polygons although the grid uses only the second. The
        // filled first one gives the zero-offset test its force: a query that followed offset 0
        // would find road there.
        for (const std::uint32_t e : {0u, 1u}) {
            f.memory.put16(l.lists() + 16 * e, static_cast<std::uint16_t>(kPolygons));
            for (std::uint32_t p = 0; p < kPolygons; ++p)
                f.memory.put16(l.lists() + 16 * e + 2 + 2 * p, static_cast<std::uint16_t>(p));
        }
        // The offset counts half words: 8 * 2 = 16 bytes, the start of list 1.
        for (std::uint32_t cell = 0; cell < 65536; ++cell) f.memory.put16(l.grid() + 2 * cell, 8);
        f.put32(0x780100 + 4 * lane, l.kinds());
        f.put32(0x780110 + 4 * lane, l.polygons());
        f.put32(0x780120 + 4 * lane, l.normals());
        f.put32(0x780140 + 4 * lane, l.header());
        f.put32(0x7801E8 + 4 * lane, l.grid());
        f.put32(0x7801F8 + 4 * lane, l.lists());
        f.put32(0x780218 + 4 * lane, l.runs());
        f.put32(0x780228 + 4 * lane, l.sections());
    }
    // Writes the 48 corner bytes only, so the flag half word at byte 60 keeps whatever a test last
    // put there.
    void put_quad(std::uint32_t lane, std::uint32_t p, const std::array<std::array<float, 3>, 4>& v) {
        for (std::uint32_t i = 0; i < 4; ++i) vec(lanes[lane].polygons() + 64 * p + 12 * i, v[i][0], v[i][1], v[i][2]);
    }
    // Clears the lane's pointers and leaves its tables in place. Both the guest code and
    // native_lane then see the lane as not loaded until put_lane runs again.
    void drop_lane(std::uint32_t lane) {
        for (const std::uint32_t t : {0x780100u, 0x780110u, 0x780120u, 0x780140u, 0x7801E8u, 0x7801F8u, 0x780218u, 0x780228u})
            f.put32(t + 4 * lane, 0);
    }
    // Describes the guest's own bytes to the native code, so both sides read the same course. It
    // must be called after the lanes are put or dropped, since the header pointer is looked at
    // here.
    drv::CourseCollisionTables native_lane(std::uint32_t lane) const {
        const Lane& l = lanes[lane];
        drv::CourseCollisionTables t;
        // A dropped lane is handed over as the default tables, without the valid mark set below.
        if (f.u32(0x780140 + 4 * lane) == 0) return t;
        t.header = f.memory.bytes(l.header(), 64);
        t.length_table = f.memory.bytes(l.sections(), 2 * kPolygons);
        t.run_table = f.memory.bytes(l.runs(), 4 * 3);
        t.run_count = 3;
        t.run_flag_a = f.u8(0x780190);
        t.run_flag_b = 1;
        t.kind_table = f.memory.bytes(l.kinds(), kPolygons);
        t.polygon_table = f.memory.bytes(l.polygons(), 64 * kPolygons);
        t.normal_table = f.memory.bytes(l.normals(), 48 * kPolygons);
        t.area_lists = f.memory.bytes(l.lists(), 0x100);
        t.lane = lane;
        t.valid = 1;
        return t;
    }
    // Grid and lane are marked valid separately, each from its own pointer. The transforms and the
    // two scale factors come from the addresses SetUp filled.
    drv::CourseWorldTables native_world() const {
        drv::CourseWorldTables w;
        for (std::uint32_t lane = 0; lane < 2; ++lane) {
            w.lanes[lane] = native_lane(lane);
            if (f.u32(0x7801E8 + 4 * lane) != 0) {
                w.grids[lane] = f.memory.bytes(lanes[lane].grid(), 0x20000);
                w.valid[lane] = 1;
            }
        }
        w.transform0 = f.memory.bytes(0x7D2DA0, 64);
        w.transform1 = f.memory.bytes(0x7D3190, 64);
        w.scale = {fl(0x67D94C), fl(0x67D950)};
        return w;
    }
};

TEST_F(NetCourseTest, GridCellsAndTheLaneHistory) {
    struct Cell {
        float x, z;
        std::uint32_t cell;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cell is the z row times 256 plus the x column, with cells 24 wide over 6144 units. An x
    // of 47.9 past the edge gives 47.9 / 24 = 1.99, column 1, and 23.5 before it gives -0.98,
    // which truncates to 0. Out of range does not mean the nearest edge on both sides: 1e10
    // answers column 0, not 255, and a NaN z answers row 0.
    for (const Cell& c : std::vector<Cell>{{-3072, -3072, 0},
                                           {3071.9f, 3071.9f, 0xFFFF},
                                           {-3100, 0, 128 << 8},
                                           {1e10f, 0, 128 << 8},
                                           {0, nan, 128},
                                           {47.9f - 3072.0f, -3072, 1},
                                           {-23.5f - 3072.0f, -3072, 0}}) {
        SCOPED_TRACE(c.x);
        // The snapshot has to be taken before the run; an empty GuestWrites then states that
        // nothing changed.
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x43CB40, 0, {bits(c.x), bits(c.z)});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << "a cell asked for writes nothing";
        EXPECT_EQ(r.eax, c.cell);
        EXPECT_EQ(r.ecx, c.cell & 0xFF);
    }
    // Slot 15 is written in its turn but not counted.
    for (std::uint32_t call = 1; call <= 16; ++call) {
        f.registers.edx = 1;
        const auto r = f.run(0x43CBC0, 0, {});
        // Each call records a 1. The answer turns to 1 at the eighth, a majority of the fifteen
        // counted slots. Call 1 fills slot 1, so call 15 fills slot 15 and the count stays at 14;
        // call 16 fills slot 0 and brings it to 15.
        EXPECT_EQ(r.eax, call >= 8 ? 1u : 0u) << call;
        EXPECT_EQ(r.ecx, call < 15 ? call : call - 1) << call;
        EXPECT_EQ(r.edx, call >= 15 ? 1u : 0u) << call;
    }
    EXPECT_EQ(f.u32(0x780240), 0u);  // wrapped: the sixteenth entry went to slot 0
}

TEST_F(NetCourseTest, PlaneHeightsOverATriangleAndAQuad) {
    // A tilted quad, split along V0-V2: the two halves differ in height.
    const std::uint32_t q = kRenderData + 0x400;
    // The plane through V0, V1 and V2 is y = 0.2x + 0.2z, and the one through V0, V2 and V3 is y =
    // 0.4x. At (7, 3) they give 2 and 2.8, so the wrong plane shows; at (5, 5), on the diagonal,
    // both give 2.
    vec(q, 0, 0, 0), vec(q + 12, 10, 2, 0), vec(q + 24, 10, 4, 10), vec(q + 36, 0, 0, 10);
    struct Case {
        std::uint32_t x86;
        float x, z;
    };
    for (const Case& c : std::vector<Case>{{0x43CC90, 7, 3}, {0x43CC90, -20, 40}, {0x43DE80, 7, 3}, {0x43DE80, 3, 7},
                                           {0x43DE80, 5, 5}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.x86 << " " << c.x << " " << c.z);
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.x86, 0, {bits(c.x), bits(c.z)}, q);
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites()));
        // The side of the V0-V2 diagonal, which here reduces to 10z - 10x: -40 at (7, 3), 40 at
        // (3, 7) and 0 at (5, 5). Zero counts with the positive side and so expects the triangle's
        // plane.
        const float d = (10.0f - 0.0f) * (c.z - 0.0f) - (10.0f - 0.0f) * (c.x - 0.0f);
        const bool first = c.x86 == 0x43CC90 || d >= 0.0f;
        float want;
        if (first) {
            std::vector<std::uint8_t> tri = f.read(q, 36);
            want = drv::course_triangle_plane_y(drv::Bytes(tri.data(), 36), c.x, c.z);
        } else {
            std::vector<std::uint8_t> quad = f.read(q, 48);
            want = drv::course_quad_plane_y(drv::Bytes(quad.data(), 48), c.x, c.z);
        }
        EXPECT_EQ(bits(r.xmm0), bits(want));
    }
}

TEST_F(NetCourseTest, RoadConditionPicksTheNearestTakeAtOnceAndTheSplineWithoutNeighbours) {
    // The word at h works both ways: it carries the reference height in and the chosen height out,
    // so it must be set again before each run.
    const std::uint32_t h = kRenderData + 0x500, idx = h + 4, fl_at = h + 8;
    // Stacked polygons: 0 at height 1, 1 (same outline) at height 9.
    put_quad(0, 1, {{{0, 9, 0}, {10, 9, 0}, {10, 9, 10}, {0, 9, 10}}});
    struct Case {
        const char* name;
        float reference;
        std::uint16_t flags1;
        std::uint32_t method;
        std::int32_t polygon;
        float height;
    };
    // Distances decide between heights 1 and 9: reference 2 is 1 and 7 away, 8 is 7 and 1 away,
    // and 5 is 4 from both, where the first in the list stays. In the last case flag 4 on polygon
    // 1 beats polygon 0 although that is only 1 away.
    for (const Case& c : std::vector<Case>{{"nearer below", 2.0f, 0, 256, 0, 1.0f},
                                           {"nearer above", 8.0f, 0, 256, 1, 9.0f},
                                           {"a tie keeps the earlier", 5.0f, 0, 0, 0, 1.0f},
                                           {"take at once wins over the nearer", 2.0f, 4, 256, 1, 9.0f}}) {
        SCOPED_TRACE(c.name);
        f.memory.put16(lanes[0].polygons() + 64 + 60, c.flags1);
        putf(h, c.reference);
        f.put32(idx, 0xA5A5A5A5), f.put32(fl_at, 0xA5A5A5A5);
        const auto picked = test_support::GuestDiff::writable(f.memory);
        // The trailing 8 is the list offset that put_lane stores in the grid; here the list is
        // given directly and no cell is looked up.
        const auto r = f.run(0x43E7E0, 0, {c.method, bits(5.0f), h, bits(5.0f), idx, fl_at, 0}, 8);
        EXPECT_EQ(static_cast<std::int32_t>(r.eax), c.polygon);
        // The height, the polygon and its flags' half word, and nothing more.
        EXPECT_TRUE(picked.wrote(test_support::GuestWrites()
                                     .f32(h, c.height)
                                     .u32(idx, static_cast<std::uint32_t>(c.polygon))
                                     .u16(fl_at, c.polygon == 1 ? c.flags1 : 0)));
    }
    // Spline on lane 1 (no neighbours there): the flat polygon's height.
    putf(h, 0.0f);
    // The pattern fills whole words, so the check on fl_at also proves that its upper half is left
    // alone.
    f.put32(idx, 0xA5A5A5A5), f.put32(fl_at, 0xA5A5A5A5);
    auto picked = test_support::GuestDiff::writable(f.memory);
    const auto spline = f.run(0x43E7E0, 0, {1024, bits(5.0f), h, bits(5.0f), idx, fl_at, 1}, 8);
    EXPECT_EQ(spline.eax, 0u);
    EXPECT_TRUE(picked.wrote(test_support::GuestWrites().f32(h, 5.0f).u32(idx, 0).u16(fl_at, 0)));
    // Outside every polygon: the no-surface height.
    f.put32(idx, 0xA5A5A5A5), f.put32(fl_at, 0xA5A5A5A5);
    picked = test_support::GuestDiff::writable(f.memory);
    // An x of 500 is far outside the course, whose road ends at x = 20. The index comes back as
    // all ones and the flags as zero, so a caller must look at the index before using the height.
    const auto none = f.run(0x43E7E0, 0, {256, bits(500.0f), h, bits(5.0f), idx, fl_at, 0}, 8);
    EXPECT_EQ(none.eax, 0xFFFFFFFFu);
    EXPECT_TRUE(picked.wrote(test_support::GuestWrites().f32(h, 3.4028235e38f).u32(idx, 0xFFFFFFFF).u16(fl_at, 0)));
}

// The ground query beside the native query on the same bytes: the lane that
// answers, the height carried back, the outputs, the history and the stack.
TEST_F(NetCourseTest, GroundQueryBesideTheNativeQuery) {
    struct Case {
        const char* name;
        float x, z;
        std::uint32_t method, predicted;
        bool lane0, lane1;
        bool answers;  // a polygon found, not the height of no road
    };
    const std::vector<Case> cases = {
        {"lane 0 first", 5, 5, 256, 0, true, true, true},
        {"lane 1 predicted", 15, -5, 256, 1, true, true, true},
        {"spline", 5, -15, 1024, 0, true, true, true},
        {"off the road: the other lane", 500, 5, 256, 0, true, true, false},
        {"no lanes loaded", 5, 5, 256, 0, false, false, false},
        {"only lane 1", 5, 5, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lanes are rebuilt for each case because drop_lane in an earlier one leaves null
        // pointers behind.
        put_lane(0, 1.0f);
        put_lane(1, 5.0f);
        if (!c.lane0) drop_lane(0);
        if (!c.lane1) drop_lane(1);
        // A fresh history, as the native query's: the sixteen slots and the
        // index, leaving the lane tables that follow the slots.
        f.block(0x7801A8, 0x40);
        f.put32(0x780240, 0);
        f.put32(0x78023C, c.predicted);
        set_up_stack();
        const std::uint32_t probe = kRenderData + 0x600, outs = probe + 16;
        vec(probe, c.x, 300.0f, c.z);
        // Three different marks, also given to the native query below, so that an output left
        // untouched on one side must be left untouched on the other.
        f.put32(outs, 0xAAAA), f.put32(outs + 4, 0xBBBB), f.put32(outs + 8, 0xCCCC);
        const auto before = f.read(kRenderBase, 0x1010);

        // The native query: its own stack over a copy, its history.
        std::vector<std::uint8_t> arena(64 * 64);
        drv::PcMatrixStack stack;
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.offset = 64;
        stack.depth = 1;
        stack.limit = 64;
        drv::EasyLctPredictionState prediction;
        prediction.predicted = c.predicted;
        // Taken after the lanes are dropped, so that the native side sees the same lanes loaded as
        // the guest does.
        const drv::CourseWorldTables world = native_world();
        drv::CourseWorldQuery query{world, stack, prediction};
        drv::CourseProbe p{c.x, 300.0f, c.z};
        std::uint32_t polygon = 0xAAAA, run = 0xBBBB, mask = 0xCCCC;
        const std::uint32_t lane = drv::get_y_position_prog(query, c.method, p, &polygon, &run, &mask);

        const auto r = f.run(0x43EB60, 0, {c.method, probe, outs, outs + 4, outs + 8});
        EXPECT_EQ(r.eax, lane);
        // Agreement alone would also hold if both sides found nothing, so each case states whether
        // a polygon is expected.
        EXPECT_EQ(f.u32(outs) != 0xFFFFFFFFu, c.answers);
        EXPECT_EQ(f.u32(probe + 4), bits(p.y));
        EXPECT_EQ(fl(probe), c.x);
        EXPECT_EQ(f.u32(outs), polygon);
        EXPECT_EQ(f.u32(outs + 4), run);
        EXPECT_EQ(f.u32(outs + 8), mask);
        EXPECT_EQ(f.u32(0x78023C), prediction.predicted);
        EXPECT_EQ(f.u32(0x780240), prediction.index);
        for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f.u32(0x7801A8 + 4 * i), prediction.slots[i]) << i;
        EXPECT_EQ(current(), kRenderFirstCurrent);
        EXPECT_EQ(depth(), 1);
        EXPECT_TRUE(f.calls.empty());
        // With no lane loaded the query still answers lane 1 and writes the polygon and the mask,
        // but the run output keeps its mark. The run therefore means nothing when the polygon is
        // all ones.
        if (!c.lane0 && !c.lane1) {
            EXPECT_EQ(r.eax, 1u);
            EXPECT_EQ(fl(probe + 4), -0.1f);
            EXPECT_EQ(f.u32(outs), 0xFFFFFFFFu);
            EXPECT_EQ(f.u32(outs + 4), 0xBBBBu);
            EXPECT_EQ(f.u32(outs + 8), 1u);
        }
        (void)before;
    }
}

TEST_F(NetCourseTest, AnAreaOffsetOfZeroNeverAnswers) {
    // The point (5, 5) lies over polygon 0, and list 0 does contain it, so only the zero offset
    // itself can keep the query from answering.
    for (std::uint32_t lane = 0; lane < 2; ++lane)
        for (std::uint32_t cell = 0; cell < 65536; ++cell) f.memory.put16(lanes[lane].grid() + 2 * cell, 0);
    f.block(0x7801A8, 0x40);
    const std::uint32_t probe = kRenderData + 0x600;
    vec(probe, 5, 300, 5);
    // The three outputs are null, which the query accepts on this path. The history index stays at
    // 0 as well: a query without an answer records no entry.
    EXPECT_EQ(f.run(0x43EB60, 0, {256, probe, 0, 0, 0}).eax, 1u);
    EXPECT_EQ(fl(probe + 4), -0.1f);
    EXPECT_EQ(f.u32(0x780240), 0u);
}

// Runs and neighbours of a cross-section: lengths 7, 7, 7 then 8, 8, 8, or
// 8, 8 when the next section has two polygons; the shared edge's gap.
TEST_F(NetCourseTest, NeighboursAcrossSectionsAndTheEdgeGap) {
    const std::uint32_t out = kRenderData + 0x700;
    // Three polygons in section 7 and next_count in section 8, side by side along x. The gap moves
    // the second row away: at 0.5 its near edge lies at z = -0.5, while the first row's edge is at
    // 0.
    const auto build = [&](std::uint32_t next_count, float gap) {
        const Lane& l = lanes[0];
        const std::uint32_t n = 3 + next_count;
        for (std::uint32_t p = 0; p < n; ++p) {
            const bool first = p < 3;
            const std::uint32_t col = first ? p : p - 3;
            const float x0 = 10.0f * static_cast<float>(col), z0 = first ? 0.0f : -10.0f - gap;
            put_quad(0, p, {{{x0, 0, z0}, {x0 + 10, 0, z0}, {x0 + 10, 0, z0 + 10}, {x0, 0, z0 + 10}}});
            f.put8(l.kinds() + p, 1);
            f.memory.put16(l.sections() + 2 * p, first ? 7 : 8);
            f.memory.put16(l.polygons() + 64 * p + 60, 0);
        }
        // The count has to follow n. After a case with three polygons ahead, the old entry for
        // polygon 5 still says section 8; with two ahead, n = 5 is what keeps it out of the run.
        // Counted in, it would make the runs equal in length and the case would find a neighbour.
        f.put32(l.header() + 8, n);
        f.put32(l.header() + 12, n);
        // Raised from 3 so that the section numbers 7 and 8 lie below the count.
        f.put32(0x780238, 10);
        f.put8(0x780190, 0);
    };
    struct Case {
        const char* name;
        std::uint32_t next;
        float gap;
        std::uint32_t x86, polygon, found, answer;
    };
    // A neighbour across sections needs runs of equal length and edges that meet: polygon 1 pairs
    // with 4, the same column, while 3 against 2 gives none. The limit of 0.5 is itself allowed.
    // Left and right stay inside the run, so its first and last polygons have no neighbour on the
    // outer side.
    const std::vector<Case> cases = {
        {"forward of the middle", 3, 0.0f, 0x43E0D0, 4, 1, 1},
        {"back of the middle", 3, 0.0f, 0x43DF20, 1, 1, 4},
        {"a gap of 0.5 passes", 3, 0.5f, 0x43DF20, 1, 1, 4},
        {"a gap of 0.5001 fails", 3, 0.5001f, 0x43DF20, 1, 0, 0},
        {"two polygons ahead: none", 2, 0.0f, 0x43DF20, 1, 0, 0},
        {"left of the middle", 3, 0.0f, 0x43E250, 1, 1, 0},
        {"no left at the run's first", 3, 0.0f, 0x43E250, 0, 0, 0},
        {"right of the middle", 3, 0.0f, 0x43E300, 1, 1, 2},
        {"no right at the run's last", 3, 0.0f, 0x43E300, 2, 0, 0},
        {"lane 1 has none", 3, 0.0f, 0x43E300, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.next, c.gap);
        // The mark differs from each expected answer, so a found neighbour 0 can be told from no
        // write.
        f.put32(out, 0x5555);
        // The lane is chosen by the case's name. Renaming that case would send it to lane 0, where
        // polygon 1 does have a right neighbour, 2.
        const std::uint32_t lane = std::string(c.name) == "lane 1 has none" ? 1u : 0u;
        const auto neighbour = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(c.x86, 0, {out, c.polygon, lane}).eax, c.found);
        // The neighbour found, or nothing at all.
        test_support::GuestWrites w;
        if (c.found) w.u32(out, c.answer);
        EXPECT_TRUE(neighbour.wrote(w));
    }
}

TEST_F(NetCourseTest, SecondaryRunsByCourseCode) {
    const Lane& l = lanes[1];
    const std::uint32_t first = kRenderData + 0x800, last = first + 4, query = first + 8;
    struct Case {
        const char* name;
        std::vector<std::uint16_t> lengths;
        std::vector<std::uint16_t> flags;
        std::uint32_t code;
        std::int16_t value;
        std::uint32_t size, first, last;
    };
    // Code 0 stops at the first match, while 101 takes the whole stretch: value 5 over 5, 5, 5, 6
    // gives 0 to 2, size 3. Flags 0x400 on polygon 3 and 0x800 on 5 make a block of 3 to 5; value
    // 4 inside it is passed over, value 5 at its end is found. A miss leaves first and last at the
    // polygon count, 6, and still answers size 1, so the size alone does not tell a miss.
    const std::vector<Case> cases = {
        {"code 0 over 5, 5, 5, 6", {5, 5, 5, 6}, {0, 0, 0, 0}, 0, 5, 1, 0, 0},
        {"code 101 over 5, 5, 5, 6", {5, 5, 5, 6}, {0, 0, 0, 0}, 101, 5, 3, 0, 2},
        {"code 101: a value inside a block is stepped over", {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0x400, 0, 0x800}, 101, 4, 1, 6, 6},
        {"code 101: a value at a block's end is found", {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0x400, 0, 0x800}, 101, 5, 1, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t n = static_cast<std::uint32_t>(c.lengths.size());
        for (std::uint32_t p = 0; p < n; ++p) {
            f.memory.put16(l.sections() + 2 * p, c.lengths[p]);
            f.memory.put16(l.polygons() + 64 * p + 60, c.flags[p]);
        }
        // Clears the entry just past the end, which otherwise keeps a section number from put_lane
        // or an earlier case.
        f.memory.put16(l.sections() + 2 * n, 0);
        f.put32(l.header() + 12, n);
        // The query block is a word, the code at byte 4 and a signed half word at byte 8, the
        // value searched for.
        f.put32(query, 1), f.put32(query + 4, c.code), f.memory.put16(query + 8, static_cast<std::uint16_t>(c.value));
        f.put32(first, 0xA5A5A5A5), f.put32(last, 0xA5A5A5A5);
        const auto ran = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x43D6E0, 0, {first, last}, query).eax, c.size);
        EXPECT_TRUE(ran.wrote(test_support::GuestWrites().u32(first, c.first).u32(last, c.last)));
    }
}

// The spline height of the unit square: H = 0, the linear branch.
TEST_F(NetCourseTest, SplineHeightOfTheSquare) {
    const std::uint32_t sq = kRenderData + 0x900, normals = sq + 0x40;
    vec(sq, 0, 0, 0), vec(sq + 12, 1, 0, 0), vec(sq + 24, 1, 0, 1), vec(sq + 36, 0, 0, 1);
    for (std::uint32_t v = 0; v < 4; ++v) vec(normals + 12 * v, 0, 1, 0);
    const drv::CourseQuad square = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
    const drv::CourseQuad up = {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};
    // On the unit square z is itself the position along V0 V3. The points lie inside, between the
    // limits 1.001 and 1.01 from SetUp, and beyond both.
    for (const auto& [x, z] : std::vector<std::array<float, 2>>{{0.25f, 0.75f}, {0.25f, 1.005f}, {0.25f, 1.02f}}) {
        SCOPED_TRACE(z);
        // The polygon is passed in esi, not on the stack, while the normals and the four absent
        // neighbours are ordinary arguments.
        f.registers.esi = sq;
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x43CD50, 0, {bits(x), bits(z), normals, 0, 0, 0, 0});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << "the height is answered on the stack alone";
        EXPECT_EQ(r.st0, static_cast<double>(drv::calc_y_pos_spl(x, z, square, up, {}, {fl(0x67D94C), fl(0x67D950)})));
        // The x87 top goes from 0 to 7 when one value is pushed, so 7 means that the result, and
        // nothing else, is left on the register stack.
        EXPECT_EQ(r.fpu_top, 7u);
    }
}

// A tangent the neighbours' path leaves unwritten (coincident corners, no
// neighbour to stand in) is zero, not the stack's old bytes: the height no
// longer depends on what ran before.
TEST_F(NetCourseTest, UnwrittenTangentsAreClearedFirst) {
    f.block(platform::kGuestStackBase, platform::kGuestStackSize);
    const std::uint32_t poly = kRenderData + 0xA00, normals = poly + 0x40, point = poly + 0x80;
    const std::uint32_t back = poly + 0x100, forward = poly + 0x140;
    vec(poly, 0, 0, 0), vec(poly + 12, 10, 1, 0), vec(poly + 24, 10, 2, 10), vec(poly + 36, 0, 0, 10);
    for (std::uint32_t v = 0; v < 4; ++v) vec(normals + 12 * v, 0, 1, 0);
    // The forward neighbour's V0 on this polygon's V3: that direction has
    // no length, so its tangent (slot 4) is left unwritten.
    vec(forward, 0, 0, 10), vec(forward + 12, 10, 2, 20), vec(forward + 24, 10, 3, 30), vec(forward + 36, 0, 1, 30);
    vec(back, 0, 0, -20), vec(back + 12, 10, 1, -20), vec(back + 24, 10, 1, -10), vec(back + 36, 0, 0, -10);
    vec(point, 4, 0, 3);
    std::vector<std::uint64_t> heights;
    // Three fills for the same call: a height that read even one stale stack word could differ
    // between them.
    for (const std::uint32_t old : {0x00000000u, 0x40404040u, 0xC0C0C0C0u}) {
        // Refilled before each run, since a run leaves its own values in this area.
        for (std::uint32_t a = platform::kGuestStackTop - 0x800; a < platform::kGuestStackTop; a += 4) f.put32(a, old);
        // The two fractions match the point: x = 4 and z = 3 on a polygon 10 wide give 0.4 and
        // 0.3. The neighbours follow in the order back, forward and two absent, as in the native
        // call below.
        const auto r = f.run(0x4953F0, 0, {point, bits(0.4f), bits(0.3f), poly, normals, back, forward, 0, 0});
        heights.push_back(std::bit_cast<std::uint64_t>(r.st0));
    }
    // The heights are compared as bits, where identical NaNs would pass as equal, so NaN is ruled
    // out first.
    EXPECT_FALSE(std::isnan(std::bit_cast<double>(heights[0])));
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
    // The native twin takes the unwritten tangent as zero too.
    const drv::CourseQuad q = {{{0, 0, 0}, {10, 1, 0}, {10, 2, 10}, {0, 0, 10}}};
    const drv::CourseQuad up = {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}};
    const drv::CourseQuad b = {{{0, 0, -20}, {10, 1, -20}, {10, 1, -10}, {0, 0, -10}}};
    const drv::CourseQuad a = {{{0, 0, 10}, {10, 2, 20}, {10, 3, 30}, {0, 1, 30}}};
    const float native = drv::calc_hermite2({4, 0, 3}, 0.4f, 0.3f, q, up, {&b, &a, nullptr, nullptr},
                                            {fl(0x67D94C), fl(0x67D950)});
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(native)), heights[0]);
}

// The network set's spline height beside the native one at coordinates of a
// course's size: V0 V3 along z (u over x), along x (u over z), and the tie
// of the roots, which takes the second.
TEST_F(NetCourseTest, SplineHeightAtCourseCoordinates) {
    const std::uint32_t poly = kRenderData + 0x900, normals = poly + 0x40;
    // The normals differ from corner to corner, so corners taken in the wrong order would change
    // the height.
    const drv::CourseQuad tilted = {{{0.1f, 0.99f, 0}, {0, 0.98f, 0.2f}, {-0.1f, 0.97f, 0.1f}, {0, 1, 0}}};
    for (std::uint32_t v = 0; v < 4; ++v) vec(normals + 12 * v, tilted[v].x, tilted[v].y, tilted[v].z);
    struct Case {
        const char* what;
        drv::CourseQuad q;
        float x, z;
    };
    // In the first case V0 V3 runs about 0.7 along x and 10.1 along z, in the second about 9.7
    // along x and 0.6 along z, so the two take different axes for the division.
    const std::vector<Case> cases = {
        {"V0 V3 along z",
         {{{-2361.347412109375f, -4.913325786590576f, 111.4970474243164f},
           {-2347.34375f, -3.6464035511016846f, 110.7974624633789f},
           {-2346.93310546875f, -4.168267726898193f, 122.43733215332031f},
           {-2360.678466796875f, -1.3383948802947998f, 121.61260223388672f}}},
         -2351.7854f, 115.062248f},
        {"V0 V3 along x",
         {{{1872.6241455078125f, -1.399999976158142f, -2290.501708984375f},
           {1874.7342529296875f, -0.8999999761581421f, -2279.431640625f},
           {1883.9041748046875f, -2.299999952316284f, -2277.28173828125f},
           {1882.2841796875f, -1.7000000476837158f, -2289.931640625f}}},
         1878.2913f, -2285.0969f},
        {"a tie of the roots", {{{0, 0, -1}, {0, 1, -2}, {0, 2, 0}, {-1, 3, 0}}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t v = 0; v < 4; ++v) vec(poly + 12 * v, c.q[v].x, c.q[v].y, c.q[v].z);
        f.registers.esi = poly;
        const auto r = f.run(0x43CD50, 0, {bits(c.x), bits(c.z), normals, 0, 0, 0, 0});
        const float native = drv::calc_y_pos_spl(c.x, c.z, c.q, tilted, {}, {fl(0x67D94C), fl(0x67D950)});
        // Compared bit for bit after narrowing to float, so extra precision in st0 beyond a float
        // is not held against the guest code here, unlike in the square's test.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)), std::bit_cast<std::uint32_t>(native));
    }
}

}  // namespace
}  // namespace velora::test
