// A small course for the network-car set's course routines: lane 0 and
// branch lane 2, each three runs of two flat road quads (run r at z from
// -10 r to 10 - 10 r, polygon 2 r + c at x from 10 c to 10 + 10 c; the next
// run's polygons meet a polygon's V0 V1 edge with their V3 V2 edge), every
// grid cell pointing at one area list of all six polygons, the two lane
// matrices lifting the lane frame by 100 (lane 0) and 200 (branches), and
// stand-ins for the race area's matrices, normal and stage routines.
#pragma once

#include <cmath>

#include "install/course_collision.h"
#include "install/course_world.h"
#include "vehicle/course_surface.h"
#include "network_cars_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kLaneMatrix0 = 0x7D2DA0, kLaneMatrixBranch = 0x7D3190;
inline constexpr std::uint32_t kStageCourseWord = 0x7D30AC;
inline constexpr std::uint32_t kTangentScales = 0x67D94C;

class NetworkCarsCourseTest : public NetworkCarsTest {
protected:
    struct Lane {
        std::uint32_t base;  // its blocks from here
        std::uint32_t polygons() const { return base; }
        std::uint32_t normals() const { return base + 0x400; }
        std::uint32_t kinds() const { return base + 0x800; }
        std::uint32_t sections() const { return base + 0x900; }
        std::uint32_t runs() const { return base + 0xA00; }
        std::uint32_t header() const { return base + 0xB00; }
        std::uint32_t lists() const { return base + 0xC00; }
        std::uint32_t grid() const { return base + 0x10000; }
    };
    static constexpr std::uint32_t kPolygonCount = 6;
    Lane lanes[4] = {{0x0E000000}, {0x0E100000}, {0x0E200000}, {0x0E300000}};

    void SetUp() override {
        NetworkCarsTest::SetUp();
        f.block(0x780100, 0x160);
        f.block(0x7D2D00, 0x600);
        f.block(kTangentScales, 8);
        putf(kTangentScales, 0.5f);
        putf(kTangentScales + 4, 0.25f);
        stack_at(0, 0);
        const std::array<float, 16> lift0 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 100, 0, 1};
        const std::array<float, 16> lift1 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 200, 0, 1};
        put_matrix(kLaneMatrix0, lift0);
        put_matrix(kLaneMatrixBranch, lift1);
        put_course(0, 1.0f);
        put_course(2, 5.0f);
        f.put32(0x780238, 3);
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kLaneMatrix0; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kLaneMatrixBranch; });
        f.stand_in(0x44BED0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] == 0 ? kLaneMatrix0 : kLaneMatrixBranch;
        });
        f.stand_in(0x43D390, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[2], 0.0f), fx.memory.putf(c.args[2] + 4, 1.0f), fx.memory.putf(c.args[2] + 8, 0.0f);
            return c.args[2];
        });
    }

    // Polygon 2 r + c of a lane: a flat 10 x 10 quad at height y.
    void put_course(std::uint32_t lane, float y) {
        const Lane& l = lanes[lane];
        f.block(l.base, 0x10000);
        f.block(l.grid(), 0x20000);
        for (std::uint32_t p = 0; p < kPolygonCount; ++p) {
            const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
            put_quad(lane, p, {{{x0, y, z0}, {x0 + 10, y, z0}, {x0 + 10, y, z0 + 10}, {x0, y, z0 + 10}}});
            for (std::uint32_t v = 0; v < 4; ++v) put_vec(l.normals() + 48 * p + 12 * v, 0.0f, 1.0f, 0.0f);
            f.put8(l.kinds() + p, 1);
            f.memory.put16(l.sections() + 2 * p, static_cast<std::uint16_t>(p / 2));
        }
        for (std::uint32_t r = 0; r < 3; ++r) {
            f.memory.put16(l.runs() + 4 * r, static_cast<std::uint16_t>(2 * r));
            f.memory.put16(l.runs() + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
        }
        f.put32(l.header() + 8, kPolygonCount);
        f.put32(l.header() + 12, kPolygonCount);
        // List 1: all six; list 0 the same, reached only by a zero cell.
        for (const std::uint32_t e : {0u, 1u}) {
            f.memory.put16(l.lists() + 2 * e * 8, static_cast<std::uint16_t>(kPolygonCount));
            for (std::uint32_t p = 0; p < kPolygonCount; ++p)
                f.memory.put16(l.lists() + 2 * e * 8 + 2 + 2 * p, static_cast<std::uint16_t>(p));
        }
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
    void put_quad(std::uint32_t lane, std::uint32_t p, const std::array<std::array<float, 3>, 4>& v) {
        for (std::uint32_t i = 0; i < 4; ++i) put_vec(lanes[lane].polygons() + 64 * p + 12 * i, v[i][0], v[i][1], v[i][2]);
    }
    void drop_lane(std::uint32_t lane) {
        for (const std::uint32_t t : {0x780100u, 0x780110u, 0x780120u, 0x780140u, 0x7801E8u, 0x7801F8u, 0x780218u, 0x780228u})
            f.put32(t + 4 * lane, 0);
    }

    // The native view of a lane over the same guest bytes.
    driving::CourseCollisionTables native_lane(std::uint32_t lane) const {
        const Lane& l = lanes[lane];
        driving::CourseCollisionTables t;
        if (f.u32(0x780140 + 4 * lane) == 0) return t;
        t.header = f.memory.bytes(l.header(), 64);
        t.length_table = f.memory.bytes(l.sections(), 2 * kPolygonCount);
        t.run_table = f.memory.bytes(l.runs(), 4 * 3);
        t.run_count = f.u32(0x780238);
        t.run_flag_a = f.u8(0x780190);
        t.run_flag_b = 1;
        t.kind_table = f.memory.bytes(l.kinds(), kPolygonCount);
        t.normal_table = f.memory.bytes(l.normals(), 48 * kPolygonCount);
        t.area_lists = f.memory.bytes(l.lists(), 0x100);
        t.lane = lane;
        // A lane whose polygon table pointer is cleared has no polygon part.
        if (f.u32(0x780110 + 4 * lane) != 0) {
            t.polygon_table = f.memory.bytes(l.polygons(), 64 * kPolygonCount);
            t.valid = 1;
        }
        return t;
    }
    driving::CourseWorldTables native_world() const {
        driving::CourseWorldTables w;
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            w.lanes[lane] = native_lane(lane);
            if (f.u32(0x7801E8 + 4 * lane) != 0) {
                w.grids[lane] = f.memory.bytes(lanes[lane].grid(), 0x20000);
                w.valid[lane] = 1;
            }
        }
        w.transform0 = f.memory.bytes(kLaneMatrix0, 64);
        w.transform1 = f.memory.bytes(kLaneMatrixBranch, 64);
        w.scale = {fl(kTangentScales), fl(kTangentScales + 4)};
        return w;
    }
    driving::CourseQuad quad(std::uint32_t at) const {
        driving::CourseQuad q;
        for (std::uint32_t i = 0; i < 4; ++i) q[i] = {fl(at + 12 * i), fl(at + 12 * i + 4), fl(at + 12 * i + 8)};
        return q;
    }
    driving::CourseSplineTuning tuning() const { return {fl(kTangentScales), fl(kTangentScales + 4)}; }
};

}  // namespace velora::test
