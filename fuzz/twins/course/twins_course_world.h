// One course world laid twice from the input, for the course differential
// target's surface queries: the guest lane tables the network-car set's
// routines read (polygons, normals, kinds, sections, runs, header, the
// area grid and lists, the two lane matrices and the tangent scales) on one
// copy, and the native course world's views over the same bytes of a
// second copy (CourseWorldTables, as the installed world views its loaded
// lanes). Lanes 0 to 2 each hold three runs of two quads (run r at z from
// -10 r to 10 - 10 r, polygon 2 r + c at x from 10 c to 10 + 10 c), every
// grid cell naming one area list of all six; lane 3 is not loaded.
//
// Input (from byte 1): the road height query's first type (byte 1, 0 to
// 3) and mode (byte 2: 0 the mode 256, else the byte), byte 3 drops lane
// 2's grid (bit 0), lane 1's (bit 3) or lane 0's (bit 4), zeroes a cell's
// area entry under the probe (bit 1) and clears lane 1's polygon table
// (bit 2), the probe (three floats at 4),
// each lane's height and the two lane matrices' lifts (floats at 16 to 32),
// each lane's six polygon kinds (bytes 36 to 53), then per lane six
// vertex-height offsets added to each quad's first corner (floats at 56),
// and per lane six polygon flag bytes (from 128). Byte 3's bit 5 lays
// every lane's sections as runs of one, two and three polygons, bit 6 a
// header of no section polygons: tables a course file may hold; bit 7 the
// six polygons in one column, polygon p from z = -10 p.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "fuzz/twins/course/twins_course_constants.h"
#include "install/course_collision.h"
#include "install/course_world.h"
#include "support/twin_rulings_traffic.h"
#include "vehicle/course_surface.h"

namespace twins_course_world {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using velora::platform::PcRaceMemory;

inline constexpr u32 kLaneMatrix0 = 0x7D2DA0, kLaneMatrixBranch = 0x7D3190, kTangentScales = 0x67D94C;
inline constexpr u32 kRecord = 0x89B564, kSlots = 0x0D000000, kData = 0x0C000000;
inline constexpr u32 kProbe = kData + 0x400, kOuts = kData + 0x440;
inline constexpr u32 kPolygonCount = 6, kLanes = 3;
inline constexpr u32 kUnwritten = 0xEEEEEEEEu;

inline u32 bits(float v) {
    u32 b;
    std::memcpy(&b, &v, 4);
    return b;
}
inline u32 word_of(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}
inline float float_of(const u8* data, std::size_t size, std::size_t at) {
    const u32 w = word_of(data, size, at);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

struct Lane {
    u32 base;
    u32 polygons() const { return base; }
    u32 normals() const { return base + 0x400; }
    u32 kinds() const { return base + 0x800; }
    u32 sections() const { return base + 0x900; }
    u32 runs() const { return base + 0xA00; }
    u32 header() const { return base + 0xB00; }
    u32 lists() const { return base + 0xC00; }
    u32 grid() const { return base + 0x10000; }
};
inline constexpr Lane kLane[kLanes] = {{0x0E000000}, {0x0E100000}, {0x0E200000}};

// One copy of the world's guest state.
struct World {
    PcRaceMemory memory;
    std::vector<std::vector<u8>> blocks;
    std::array<u8*, kLanes> grids{};
    std::vector<u8>& block(u32 guest, u32 size) {
        blocks.emplace_back(size);
        memory.map(guest, blocks.back().data(), size);
        return blocks.back();
    }
    World() {
        blocks.reserve(32);
        block(velora::platform::kGuestStackBase, velora::platform::kGuestStackSize);
        block(kData, 0x1000);
        block(kSlots, 64 * 64);
        block(0x89B560, 0x20);
        block(0x780100, 0x160);
        block(0x7D2D00, 0x600);
        block(0x67D000, 0x1000);
        block(0x628000, 0x300);
        block(0x599000, 0x1000);
        for (u32 lane = 0; lane < kLanes; ++lane) {
            block(kLane[lane].base, 0x10000);
            grids[lane] = block(kLane[lane].grid(), 0x20000).data();
        }
        // The image's word 0 (read as the float 0.0) the spline height reads.
        block(0x619000, 0x1000);
        // The game image's constants these routines read.
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x6281E8, 0.5f);
        memory.putf(0x6281F0, 1.1920929e-7f);
        twins_course_constants::put_ground(memory);
    }

    void lay(const u8* in, std::size_t size) {
        // The lanes and the record blocks anew; the image constants stay.
        // (A memset: the fill, inlined into this unit, stays a loop that
        // the sanitizer and the coverage count a byte at a time.)
        for (std::size_t b = 1; b < blocks.size(); ++b)
            if ((b < 7 || b > 8) && !is_grid(blocks[b])) std::memset(blocks[b].data(), 0, blocks[b].size());
        memory.put32(kRecord, kSlots);
        memory.put32(kRecord + 4, 0);
        memory.put32(kRecord + 8, 64);
        memory.putf(kTangentScales, 0.5f);
        memory.putf(kTangentScales + 4, 0.25f);
        const float lift0 = float_of(in, size, 28), lift1 = float_of(in, size, 32);
        const float m0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, lift0, 0, 1};
        const float m1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, lift1, 0, 1};
        for (u32 i = 0; i < 16; ++i) memory.putf(kLaneMatrix0 + 4 * i, m0[i]), memory.putf(kLaneMatrixBranch + 4 * i, m1[i]);
        memory.put32(0x780238, 3);
        const u8 drop = size > 3 ? in[3] : 0;
        for (u32 lane = 0; lane < kLanes; ++lane) {
            const Lane& l = kLane[lane];
            const float y = float_of(in, size, 16 + 4 * lane);
            for (u32 p = 0; p < kPolygonCount; ++p) {
                // Bit 7 of byte 3: the polygons in one column, each in front
                // of the one before it (the strips' neighbours).
                const bool column = (drop & 0x80) != 0;
                const float x0 = column ? 0.0f : 10.0f * static_cast<float>(p % 2),
                            z0 = -10.0f * static_cast<float>(column ? p : p / 2);
                const float lift = float_of(in, size, 56 + 24 * lane + 4 * p);
                const float v[4][3] = {{x0, y + lift, z0}, {x0 + 10, y, z0}, {x0 + 10, y, z0 + 10}, {x0, y, z0 + 10}};
                for (u32 i = 0; i < 4; ++i)
                    for (u32 c = 0; c < 3; ++c) memory.putf(l.polygons() + 64 * p + 12 * i + 4 * c, v[i][c]);
                for (u32 i = 0; i < 4; ++i) memory.putf(l.normals() + 48 * p + 12 * i + 4, 1.0f);
                // The polygon's flags (+60: its split, its take-at-once and the
                // others), each byte both halves.
                const std::size_t flags_at = 128 + 6 * lane + p;
                const u8 flags = flags_at < size ? in[flags_at] : 0;
                memory.put16(l.polygons() + 64 * p + 60, static_cast<std::uint16_t>(flags | flags << 8));
                const std::size_t kind_at = 36 + 6 * lane + p;
                memory.put8(l.kinds() + p, kind_at < size ? in[kind_at] : 1);
                memory.put16(l.sections() + 2 * p, static_cast<std::uint16_t>(p / 2));
            }
            for (u32 r = 0; r < 3; ++r) {
                memory.put16(l.runs() + 4 * r, static_cast<std::uint16_t>(2 * r));
                memory.put16(l.runs() + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
            }
            memory.put32(l.header() + 8, kPolygonCount);
            memory.put32(l.header() + 12, kPolygonCount);
            // Byte 3's bit 5: runs of one, two and three polygons, the run
            // table as the loader makes it from the sections; bit 6: no
            // section polygons (the loader admits a count of 0).
            static constexpr std::uint16_t kUneven[kPolygonCount] = {0, 1, 1, 2, 2, 2};
            if ((drop & 0x20) != 0) {
                const std::uint16_t runs[6] = {0, 0, 1, 2, 3, 5};
                for (u32 p = 0; p < kPolygonCount; ++p) memory.put16(l.sections() + 2 * p, kUneven[p]);
                for (u32 i = 0; i < 6; ++i) memory.put16(l.runs() + 2 * i, runs[i]);
            }
            if ((drop & 0x40) != 0) memory.put32(l.header() + 12, 0);
            for (const u32 e : {0u, 1u}) {
                memory.put16(l.lists() + 2 * e * 8, static_cast<std::uint16_t>(kPolygonCount));
                for (u32 p = 0; p < kPolygonCount; ++p)
                    memory.put16(l.lists() + 2 * e * 8 + 2 + 2 * p, static_cast<std::uint16_t>(p));
            }
            // The queries only read the grids: one is copied again only
            // where its bytes changed (the input's dropped cell), so that a
            // run starts from the laid grid without 128 KB written a lane.
            if (std::memcmp(grids[lane], grid_pattern().data(), grid_pattern().size()) != 0)
                std::memcpy(grids[lane], grid_pattern().data(), grid_pattern().size());
            memory.put32(0x780100 + 4 * lane, l.kinds());
            memory.put32(0x780110 + 4 * lane, (lane == 1 && (drop & 4) != 0) ? 0 : l.polygons());
            memory.put32(0x780120 + 4 * lane, l.normals());
            memory.put32(0x780140 + 4 * lane, l.header());
            // Bit 0 drops lane 2's grid, bit 3 lane 1's, bit 4 lane 0's.
            const bool no_grid = (drop >> (lane == 2 ? 0 : lane == 1 ? 3 : 4) & 1u) != 0;
            memory.put32(0x7801E8 + 4 * lane, no_grid ? 0 : l.grid());
            memory.put32(0x7801F8 + 4 * lane, l.lists());
            memory.put32(0x780218 + 4 * lane, l.runs());
            memory.put32(0x780228 + 4 * lane, l.sections());
        }
        const float px = float_of(in, size, 4), py = float_of(in, size, 8), pz = float_of(in, size, 12);
        memory.putf(kProbe, px), memory.putf(kProbe + 4, py), memory.putf(kProbe + 8, pz);
        // A cell whose area entry is 0 under the probe, in every lane: it
        // never counts as found, though list 0 holds the polygon.
        if ((drop & 2) != 0 && std::isfinite(px) && std::isfinite(pz)) {
            const u32 cell = velora::driving::calc_collision_area(px, pz);
            if (cell < 65536)
                for (const Lane& l : kLane) memory.put16(l.grid() + 2 * cell, 0);
        }
        for (u32 o = 0; o < 12; o += 4) memory.put32(kOuts + o, kUnwritten);
    }

    // The native view of a lane over this copy's bytes.
    velora::driving::CourseCollisionTables native_lane(u32 lane) const {
        velora::driving::CourseCollisionTables t;
        if (lane >= kLanes || memory.u32(0x780140 + 4 * lane) == 0) return t;
        const Lane& l = kLane[lane];
        t.header = memory.bytes(l.header(), 64);
        t.length_table = memory.bytes(l.sections(), 2 * kPolygonCount);
        t.run_table = memory.bytes(l.runs(), 4 * 3);
        t.run_count = memory.u32(0x780238);
        t.run_flag_a = memory.u8(0x780190);
        t.run_flag_b = 1;
        t.kind_table = memory.bytes(l.kinds(), kPolygonCount);
        t.normal_table = memory.bytes(l.normals(), 48 * kPolygonCount);
        // The area lists' section as a course file lays it: ending with the
        // last list (entry 8's count and its six polygons).
        t.area_lists = memory.bytes(l.lists(), 2 * 8 + 2 + 2 * kPolygonCount);
        t.lane = lane;
        if (memory.u32(0x780110 + 4 * lane) != 0) {
            t.polygon_table = memory.bytes(l.polygons(), 64 * kPolygonCount);
            t.valid = 1;
        }
        return t;
    }
    velora::driving::CourseWorldTables native_world() const {
        velora::driving::CourseWorldTables w;
        for (u32 lane = 0; lane < kLanes; ++lane) {
            w.lanes[lane] = native_lane(lane);
            if (memory.u32(0x7801E8 + 4 * lane) != 0) {
                w.grids[lane] = memory.bytes(kLane[lane].grid(), 0x20000);
                w.valid[lane] = 1;
            }
        }
        w.transform0 = memory.bytes(kLaneMatrix0, 64);
        w.transform1 = memory.bytes(kLaneMatrixBranch, 64);
        w.scale = {memory.f32(kTangentScales), memory.f32(kTangentScales + 4)};
        return w;
    }
    // Whether every block a query may write holds the same bytes in both
    // copies, but for the matrix slots (block 2), each side's scratch: what
    // `bytes()` compares, without making the two.
    static bool same_written(const World& a, const World& b) {
        for (std::size_t k = 1; k < a.blocks.size(); ++k) {
            if (k == 2 || a.is_grid(a.blocks[k])) continue;
            if (a.blocks[k].size() != b.blocks[k].size() ||
                std::memcmp(a.blocks[k].data(), b.blocks[k].data(), a.blocks[k].size()) != 0)
                return false;
        }
        return true;
    }
    // Whether the two runs left other bytes where a query may write, the
    // matrix slots (each side's scratch, block 2 after the data block) left
    // out, and words that differ only where both hold a NaN kept (the
    // traffic family's ruling: which NaN comes out follows each body's
    // operand order).
    static bool written_differ(const World& a, const World& b) {
        if (same_written(a, b)) return false;
        const std::vector<u8> ab = a.written(), bb = b.written();
        return !velora::test_support::traffic_rulings::nan_words_only(ab.data(), bb.data(), ab.size());
    }
    // What `bytes()` holds with the matrix slots (each side's scratch)
    // cleared.
    std::vector<u8> written() const {
        std::vector<u8> b = bytes();
        std::fill(b.begin() + 0x1000, b.begin() + 0x1000 + 64 * 64, 0);
        return b;
    }
    // Every block a query may write (the grids are only read).
    std::vector<u8> bytes() const {
        std::vector<u8> out;
        for (std::size_t b = 1; b < blocks.size(); ++b)
            if (!is_grid(blocks[b])) out.insert(out.end(), blocks[b].begin(), blocks[b].end());
        return out;
    }
    bool is_grid(const std::vector<u8>& b) const {
        return b.data() == grids[0] || b.data() == grids[1] || b.data() == grids[2];
    }
    // Every cell naming area list 1 (its entry 8).
    static const std::vector<u8>& grid_pattern() {
        static const std::vector<u8> g = [] {
            std::vector<u8> v(0x20000, 0);
            for (std::size_t cell = 0; cell < 65536; ++cell) v[2 * cell] = 8;
            return v;
        }();
        return g;
    }

};

// What a run of either twin leaves: the answer, a refusal and why, and
// the calls it made out.
struct Outcome {
    bool refused = false;
    std::string why;
    u32 answer = 0;
    std::vector<u32> calls;
};

}  // namespace twins_course_world
