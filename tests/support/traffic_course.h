// A small traffic course on a bare frame, shared by the traffic tests, the
// benchmark and the fuzz target: the main road's six and the branch road's
// twelve lane tables, the two preloaded tables, the display matrices of both
// roads, the image constants the lane routines read (chosen values) and the
// course queries (road ends, current piece, stage and limit bytes, route)
// answered from the fixture's own words and its stages' levels.
#pragma once

#include <cstdint>
#include <cstring>

#include "traffic/frame_fixture.h"

namespace velora::test_support {

struct LaneCourse : FrameFixture {
    static constexpr u32 kMain = 0x804480, kBranch = 0x80A670, kPreload = 0x800DA8;
    static constexpr u32 kMainMatrix = 0x7D2DA0, kBranchMatrix = 0x7D3190;
    static constexpr u32 kCarA = 0x100000, kCarB = 0x102000, kOut = 0x104000;

    // Chosen constants: a point unit is 1/8 (0.5 x 0.25), lane speeds 0.75
    // and 3, the threshold 0.5, the bend limit 4 with factor 0.5, the units
    // -1 and 1, the no-line value 999.
    static constexpr float kS = 0.5f, kL = 0.25f, kSlow = 0.75f, kFast = 3.0f, kThreshold = 0.5f;
    static constexpr float kBendLimit = 4.0f, kBendFactor = 0.5f, kNoLine = 999.0f;

    u32 main_end = 99, branch_end = 49;  // last index of each road
    u32 piece = 0x200, stage = 3, limit = 3, far_stage = 1, route = 1;

    LaneCourse() {
        block(0x800000, 0x11000);  // traffic words, lane tables and the racer block
        block(0x100000, 0x8000);   // car works and outputs
        block(0x7D2000, 0x2000);   // display matrices
        block(0x599000, 0x1000);
        block(0x5A2000, 0x3000);
        block(0x5B3000, 0x2000);  // the family table runs into the lane speeds
        block(0x628000, 0x1000);
        memory.putf(0x62818C, kS);
        memory.putf(0x5A29EC, kL);
        memory.putf(0x5B4378, kSlow);
        memory.putf(0x5B437C, kFast);
        memory.putf(0x6281F0, kThreshold);
        memory.putf(0x6281A8, kBendLimit);
        memory.putf(0x599438, kBendFactor);
        memory.putf(0x6280C4, -1.0f);
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x59943C, kNoLine);
        matrix(kMainMatrix, 0, 0, 0);
        matrix(kBranchMatrix, 1000, 0, 0);
        answers[0x44BED0] = [](const platform::PcRaceCall& c) { return c.args[0] == 0 ? kMainMatrix : kBranchMatrix; };
        answers[0x43D470] = [this](const platform::PcRaceCall& c) { return c.args[0] == 0 ? main_end : branch_end; };
        answers[0x44BDD0] = [this](const platform::PcRaceCall&) { return piece; };
        answers[0x44C940] = [this](const platform::PcRaceCall& c) { return level_of(c.args[0]); };
        answers[0x44BE00] = [this](const platform::PcRaceCall&) { return limit; };
        answers[0x44BE50] = [this](const platform::PcRaceCall&) { return far_stage; };
        answers[0x451350] = [this](const platform::PcRaceCall&) { return route; };
        // Every lane of both roads exists; point i of a lane lies at
        // x = lane, z = i, y 0, the slow lane speed.
        for (u32 lane = 0; lane < 6; ++lane) table(main_table(lane), 120, static_cast<std::int16_t>(8 * lane));
        for (u32 lane = 0; lane < 12; ++lane) table(branch_table(lane), 60, static_cast<std::int16_t>(8 * lane));
    }

    // The stage level of a stage key: the course's forking stages, keys 0
    // to 14, at the levels the game's succession numbers them (one stage at
    // level 0, each level one stage wider: 0; 1 and 2; 3 to 5; 6 to 9; 10 to
    // 14), so that two cars can be up to four levels apart; any other key
    // (the current piece's, a test's own) names a stage at level `stage`.
    static constexpr u32 kCourseLevels = 5, kCourseStages = 15;
    u32 level_of(u32 key) const { return key < kCourseStages ? course_level(key) : stage; }
    // Level n's first key is n(n + 1) / 2.
    static constexpr u32 course_level(u32 key) {
        u32 level = 0;
        while (level + 1 < kCourseLevels && (level + 1) * (level + 2) / 2 <= key) ++level;
        return level;
    }

    static u32 main_table(u32 lane) { return kMain + 4144 * lane; }
    static u32 branch_table(u32 lane) { return kBranch + 1804 * lane; }

    void matrix(u32 at, float tx, float ty, float tz) {
        for (u32 i = 0; i < 16; ++i) memory.putf(at + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        memory.putf(at + 48, tx);
        memory.putf(at + 52, ty);
        memory.putf(at + 56, tz);
    }
    void table(u32 at, std::uint16_t count, std::int16_t x) {
        memory.put16(at, 0x4F53);
        memory.put16(at + 2, count);
        for (u32 i = 0; i < count; ++i) point(at, i, x, static_cast<std::int16_t>(8 * i), 0);
    }
    void point(u32 table_at, u32 i, std::int16_t x, std::int16_t z, std::uint16_t word) {
        const u32 p = table_at + 4 + 6 * i;
        memory.put16(p, static_cast<std::uint16_t>(x));
        memory.put16(p + 2, static_cast<std::uint16_t>(z));
        memory.put16(p + 4, word);
    }
    // A course position at `at`: branch, route, index, lane, road piece.
    void position(u32 at, u32 branch, u32 route_word, std::int16_t index, std::uint8_t lane, u32 road_piece) {
        memory.put32(at, branch);
        memory.put32(at + 4, route_word);
        memory.put16(at + 8, static_cast<std::uint16_t>(index));
        memory.put8(at + 10, lane);
        memory.put8(at + 11, 0);
        memory.put32(at + 12, road_piece);
    }
    float fx(u32 at) const { return memory.f32(at); }
};

}  // namespace velora::test_support
