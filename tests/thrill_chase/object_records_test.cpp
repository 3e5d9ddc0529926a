// Course object works: placement from the two lists, blank works, matrices,
// animated objects and their channel sampler, hoops, the movable kind table,
// the ball shape, the rigid body's set-up and the course section.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "object_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "thrill_chase/rigid_body.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectScene;
namespace w = velora::platform::traffic_module::object;
namespace body = velora::platform::traffic_module::body;
using u32 = std::uint32_t;

// Each test gets its own ObjectScene, so the bump allocator, the call log and the guest memory
// start afresh. Cases looped inside one test share them unless the loop builds its own scene or
// resets them.
struct Objects : ::testing::Test, ObjectScene {
    // Every writable guest byte but the scratch stack's, whose words a call
    // leaves behind as its temporaries.
    static GuestDiff outside_scratch(const velora::platform::PcRaceMemory& m) {
        return GuestDiff::writable_but(m, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
};

// The event number picks both the list and the record: events from 282 on index the second list,
// earlier ones the first, each counted from its list's first event. So 281 - 100 gives record 181,
// and 282 - 282 gives record 0.
TEST_F(Objects, WorkOfTheCurrentEventByList) {
    // The record lies at (1, 2, 3). Under the first list's base, moved by 100 in x, it lands at x
    // 101; under the second's, moved by 200 in z, at z 203. The two raw types keep the list's own
    // coordinates and get no matrix.
    struct Case {
        const char* name;
        u32 event;
        bool second;
        u32 n, type, cls;
        u32 mode, size;
        float x, z;  // world position
        bool matrix;
    } cases[] = {
        {"281: first list", 281, false, 181, 5, 1, 7, 0x80, 101, 3, true},
        {"282: second list", 282, true, 0, 5, 2, 2, 0x100, 1, 203, true},
        {"type 3 raw", 150, false, 50, 3, 1, 7, 0x80, 1, 3, false},
        {"type 62 raw", 300, true, 18, 62, 2, 2, 0x100, 1, 3, false},
    };
    for (const Case& c : cases) {
        // A new scene for each case makes the first allocation come back at kWorks and leaves one
        // entry in the allocation log.
        ObjectScene s;
        // The fill reaches past the larger work size, 0x100, so the byte just after the work shows
        // whether the clearing ran too far.
        for (u32 i = 0; i < 0x1000; ++i) s.f.memory.put8(kWorks + i, 0xAA);
        // The size table is indexed by work class in 4-byte steps: class 1 takes 0x80 bytes, class
        // 2 takes 0x100.
        s.f.memory.put32(0x5DA2A0 + 4, 0x80);
        s.f.memory.put32(0x5DA2A0 + 8, 0x100);
        // A type entry is 8 bytes, the kind id first and the parameter after it; both are copied
        // into the work.
        s.f.memory.put32(0x5DA0A8 + 8 * c.type, 0x570000 + c.type);
        s.f.memory.put32(0x5DA0AC + 8 * c.type, 0x1234);
        s.record(c.second, c.n, 1, 2, 3, 0.5f, c.type, c.cls, 9);
        s.event = c.event;
        const u32 work = s.f.t.object_work_4f0660();
        EXPECT_EQ(work, kWorks) << c.name;
        // This has to stop the test on failure, because the next line reads the first entry.
        ASSERT_EQ(s.allocations.size(), 1u);
        EXPECT_EQ(s.allocations[0], std::make_pair(c.size, c.mode)) << c.name;
        EXPECT_EQ(s.f.memory.u8(work + c.size), 0xAA) << c.name;  // zeroed up to the size only
        EXPECT_EQ(s.f.memory.u32(work + w::kList), c.second ? 1u : 0u) << c.name;
        EXPECT_EQ(s.x(work + w::kPosition), c.x) << c.name;
        EXPECT_EQ(s.x(work + w::kPosition + 8), c.z) << c.name;
        EXPECT_EQ(s.f.memory.u32(work + w::kType), c.type);
        EXPECT_EQ(s.f.memory.u32(work + w::kKind), 0x570000 + c.type);
        EXPECT_EQ(s.f.memory.u32(work + w::kTypeParameter), 0x1234u);
        EXPECT_EQ(s.f.memory.u32(work + w::kSubKind), 0xFFFFFFFFu);
        EXPECT_EQ(s.f.memory.u32(work + w::kFlags), 0u) << c.name;  // not marked placed
        // The record holds animation 9 in every case, but it reaches the work for class 2 alone;
        // class 1 keeps the cleared 0.
        EXPECT_EQ(s.f.memory.u32(work + w::kAnimation), c.cls == 2 ? 9u : 0u) << c.name;
        EXPECT_EQ(s.x(work + w::kScale), 1.0f);
        if (c.matrix) {
            EXPECT_EQ(s.x(work + 48), c.x) << c.name;
            EXPECT_EQ(s.x(work + 56), c.z) << c.name;
            EXPECT_NEAR(s.x(work + w::kAngles + 4), 0.5f, 1e-6) << c.name;
            // The first matrix element is cos(0.5), so the record's y angle went into the matrix
            // as well as into the stored angles.
            EXPECT_NEAR(s.x(work), std::cos(0.5f), 1e-6) << c.name;
        } else {
            EXPECT_EQ(s.x(work + w::kAngles + 4), 0.5f) << c.name;
            // For a raw type the matrix words are still the zeros of the allocation, not an
            // identity.
            for (u32 i = 0; i < 16; ++i) EXPECT_EQ(s.f.memory.u32(work + 4 * i), 0u) << c.name;
        }
        // Matrix stack and scratch pointer must be back at their starting values on both the
        // placed and the raw path, or later calls would build on leftovers.
        EXPECT_EQ(s.f.stack.depth, 0);
        EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
    }
}

TEST_F(Objects, PlacedRecordByListFlag) {
    // The same first-list record serves both passes below, so it is the list argument, not the
    // record's address, that selects the base matrix.
    const u32 r = record(false, 0, 1, 2, 3, 0.0f, 5, 2, 4);
    // Type 5's entry: 5 x 8 = 40 bytes into the type table. Its parameter word stays 0, which the
    // expected writes rely on.
    f.memory.put32(0x5DA0A8 + 40, 0x77);
    const auto none = outside_scratch(f.memory);
    f.t.object_record_4f07f0(20, r, 0);  // no work: nothing
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(none.wrote(GuestWrites()));
    for (u32 list : {0u, 1u}) {
        const u32 work = work_of(20 + list);
        const auto diff = outside_scratch(f.memory);
        f.t.object_record_4f07f0(20 + list, r, list);
        // The record's point under the list's base, unturned: the matrix is
        // the identity moved there.
        const float px = list == 0 ? 101.0f : 1.0f, pz = list == 0 ? 3.0f : 203.0f;
        GuestWrites placed;
        for (u32 i = 0; i < 16; ++i) placed.f32(work + w::kMatrix + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        placed.f32(work + w::kMatrix + 48, px).f32(work + w::kMatrix + 52, 2.0f).f32(work + w::kMatrix + 56, pz);
        placed.f32(work + w::kPosition, px).f32(work + w::kPosition + 4, 2.0f).f32(work + w::kPosition + 8, pz);
        // The flags word goes from the fill 0xAAAAAAAA to 0xAAAAAAAB: placement sets bit 0 and
        // must keep the other bits. Unlike the allocating path, nothing is cleared here first.
        placed.u32(work + w::kTypeParameter, 0).f32(work + w::kScale, 1.0f).u32(work + w::kFlags, 0xAAAAAAABu);
        placed.u32(work + w::kList, list).u32(work + w::kType, 5).u32(work + w::kSubKind, 0xFFFFFFFFu);
        placed.u32(work + w::kKind, 0x77).f32(work + w::kAngles, 0).f32(work + w::kAngles + 4, 0).f32(work + w::kAngles + 8, 0);
        placed.u32(work + w::kAnimation, 4);
        EXPECT_TRUE(diff.wrote(placed)) << list;
        // The count runs over both passes. It is 0 after list 0 and 1 after list 1, so the routine
        // that answers with the second base matrix is asked for the second list alone.
        EXPECT_EQ(f.count(0x44BEC0), list);
    }
    EXPECT_EQ(f.stack.depth, 0);
}

// The size is rounded up to whole words with a minimum of one: 5 bytes clear 8, and 0 bytes still
// clear 4. The allocator is nevertheless handed the unrounded size.
TEST_F(Objects, BlankWorkWritesWholeWordsAtLeastOne) {
    const struct {
        u32 size, words;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
    for (const auto& c : cases) {
        // Rewinding the allocator puts each case's work back on the bytes refilled just below.
        next_work = kWorks;
        for (u32 i = 0; i < 32; ++i) f.memory.put8(kWorks + i, 0xAA);
        f.t.blank_work(c.size, 3);
        for (u32 i = 0; i < 4 * c.words; ++i) EXPECT_EQ(f.memory.u8(kWorks + i), 0u) << c.size;
        EXPECT_EQ(f.memory.u8(kWorks + 4 * c.words), 0xAA) << c.size;
        EXPECT_EQ(allocations.back(), std::make_pair(c.size, 3u));
    }
}

TEST_F(Objects, PlaceMatrixAndAnimatedObject) {
    const u32 work = work_of(40);
    f.putv(work + w::kPosition, 1, 2, 3);
    f.putv(work + w::kAngles, 0, 0, 0);
    f.t.place_matrix(work);
    // With zero angles the first three rows are the identity: i % 5 == 0 picks elements 0, 5 and
    // 10. The position goes into the fourth row, so its y is at byte 52.
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(x(work + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(x(work + 52), 2.0f);
    EXPECT_EQ(f.stack.depth, 0);

    // End time from the list's animation table; 0.0 when the list has none.
    f.memory.put32(work + w::kList, 1);
    // Animation entries are 8 bytes with the end time in the second word, so index 2 reads the
    // float at 16 + 4 = 20.
    f.memory.put32(work + w::kAnimation, 2);
    f.memory.put32(0x84D6C4, kAnimTable);
    f.memory.putf(kAnimTable + 8 * 2 + 4, 6.5f);
    f.t.anim_init_4a9bd0(work);
    EXPECT_EQ(x(work + w::kAnimEnd), 6.5f);
    EXPECT_EQ(x(work + w::kAnimTime), 0.0f);
    const u32 words[][2] = {{0x80, 0}, {0x84, 1}, {0x88, 0}, {0x8C, 1}};
    for (const auto& o : words) EXPECT_EQ(f.memory.u32(work + o[0]), o[1]);
    EXPECT_EQ(f.memory.u16(work + 0x92), 1u);
    EXPECT_EQ(x(work + 0xA0), 1.0f);
    EXPECT_EQ(x(work + 0xE0 + 60), 1.0f);
    EXPECT_EQ(f.memory.u32(work + 0xE0 + 4), 0u);
    // The work still holds end time 6.5 from list 1, so the second start must write 0.0 over it
    // rather than leave the word alone.
    f.memory.put32(work + w::kList, 0);
    f.t.anim_init_4a9bd0(work);
    EXPECT_EQ(x(work + w::kAnimEnd), 0.0f);
}

TEST_F(Objects, MotionChannelSamplesItsKeys) {
    // Channel table, keys and time share one 0x100-byte block. The time is passed by guest
    // address, not as a float.
    const u32 table = kAnimTable, keys = kAnimTable + 0x60, time = kAnimTable + 0xF0;
    // Channel 2: two keys 0 -> 1 and 1 -> 3, flat tangents.
    const float k[8] = {0, 1, 0, 0, 1, 3, 0, 0};
    // A key is four floats: time, value and two tangents. With flat tangents the curve is
    // symmetric, so halfway between 1 and 3 it gives exactly 2.
    for (u32 i = 0; i < 8; ++i) f.memory.putf(keys + 4 * i, k[i]);
    // Channel entries are 8 bytes, a 16-bit key count and then the key address at offset 4;
    // channel 2 therefore starts at 16 and channel 3 at 24.
    f.memory.put16(table + 16, 2);
    f.memory.put32(table + 20, keys);
    const struct {
        float t, value;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 3.0f}, {0.5f, 2.0f}};
    for (const auto& c : cases) {
        f.memory.putf(time, c.t);
        EXPECT_EQ(f.t.motion_channel(table, time, 2), c.value) << c.t;
    }
    // A channel without keys goes to the sampler as it is, which refuses it.
    f.memory.put16(table + 24, 0);
    f.memory.put32(table + 28, 0xDEAD0000);  // never read
    EXPECT_EQ(velora::test_support::thrown<std::out_of_range>([&] { f.t.motion_channel(table, time, 3); }),
              "crash sampler needs at least one key");
}

TEST_F(Objects, HoopLiftsScalesAndTakesItsFrames) {
    const u32 work = work_of(41);
    identity(work, 10, 0, 0);
    f.answers[0x429780] = [this](const PcRaceCall& c) {
        f.memory.put32(c.args[1], 30);
        f.memory.put32(c.args[2], 45);
        return 0u;
    };
    f.t.hoop_init_4aacd0(work);
    // The lift of 2 goes on before the scaling by 1.5, and the scaling touches the three axis rows
    // alone: the translation stays (10, 2, 0), not (15, 3, 0).
    const float m[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.5f, 0, 10, 2, 0, 1};
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(x(work + 4 * i), m[i]) << i;
    EXPECT_EQ(f.calls.back().args[0], 0x2C0006u);
    const u32 words[][2] = {{0x80, 0xFFFFFFFF}, {0x60, 0xFFFFFFFF}, {0x78, 214}, {0x7C, 0}, {0x94, 1},
                            {0x98, 30},         {0x9C, 30},         {0xA0, 45},  {0xBC, 1}, {0xC0, 0},
                            {0xC4, 1}};
    for (const auto& o : words) EXPECT_EQ(f.memory.u32(work + o[0]), o[1]) << std::hex << o[0];
    EXPECT_EQ(x(work + 0x90), 1.25f);
    // The enlargement lives in the matrix; the work's own scale word is still 1.
    EXPECT_EQ(x(work + w::kScale), 1.0f);
    EXPECT_EQ(f.stack.depth, 0);
}

TEST_F(Objects, MovableKindTable) {
    // Each parameter block gets its own mass, each point table its own count.
    const u32 blocks[] = {0x5C3F1C, 0x5C3F34, 0x5C3F4C, 0x5C3F64, 0x5C3F7C};
    // Masses 2 to 6 and, below, counts 10 to 13 tell which block and which table a kind picked.
    // Kind 0, for example, shows mass 3 and count 11: second block, second table. The inertias
    // must not be zero, because their inverses are taken.
    for (u32 i = 0; i < 5; ++i) {
        f.memory.putf(blocks[i], 2.0f + static_cast<float>(i));
        for (u32 j = 1; j < 4; ++j) f.memory.putf(blocks[i] + 4 * j, 1.0f);
    }
    const u32 tables[] = {0x5C37B8, 0x5C3A30, 0x5C3CA8, 0x6812D0};
    for (u32 i = 0; i < 4; ++i) f.memory.put32(tables[i], 10 + i);
    struct Case {
        u32 kind;
        u32 sound, sub, solid;
        float mass;
        u32 count;
        float y;  // 0 placed, plus lift
        float ball;  // radius the shared ball table holds after, 0: untouched
    } cases[] = {
        {0x57001A, 0x4E, 0x57001A, 1, 2, 10, 0.5f, 0},   {0x570024, 0x4E, 0x570024, 1, 2, 10, 0.5f, 0},
        {0, 0xAAAAAAAA, 0xFFFFFFFF, 1, 3, 11, 0.75f, 0}, {0x57002B, 0x4E, 0x57002B, 1, 4, 12, 0.0f, 0},
        {0x570039, 0x50, 0x570039, 1, 2, 10, 0.5f, 0},   {0x1EE0001, 0x187, 0x1EE0001, 0, 6, 26, 0.0f, 2},
        {0x1EE0004, 0x50, 0x1EE0004, 1, 5, 13, 0.0f, 3}, {0x570025, 0x50, 0xFFFFFFFF, 1, 2, 10, 0.5f, 0},
    };
    for (const Case& c : cases) {
        // The shared ball table is wiped before each case, so a radius found there afterwards was
        // written by this kind. Its first point is (radius, 0, 0), which is why reading one float
        // is enough.
        f.memory.put32(0x681548, 0);
        f.memory.putf(0x681548 + 4, 0.0f);
        const u32 work = work_of(42);
        f.memory.put32(work + w::kKind, c.kind);
        f.memory.put32(work + w::kType, 5);
        f.putv(work + w::kPosition, 0, 0, 0);
        f.putv(work + w::kAngles, 0, 0, 0);
        // The matrix height, 4, differs from the position's height, 0, so the checks can tell
        // which of the two a routine used.
        f.putv(work + 0x30, 0, 4.0f, 0);
        f.t.movable_init_4aba80(work);
        const u32 r = work + body::kInWork;
        EXPECT_EQ(f.memory.u32(work + w::kHitSound), c.sound) << std::hex << c.kind;
        EXPECT_EQ(f.memory.u32(work + w::kSubKind), c.sub) << std::hex << c.kind;
        EXPECT_EQ(f.memory.u32(work + w::kSolid), c.solid) << std::hex << c.kind;
        EXPECT_EQ(f.memory.u32(work + w::kLastCar), 0xFFFFFFFFu);
        EXPECT_EQ(f.memory.u32(work + w::kHit), 0u);
        EXPECT_EQ(f.memory.u32(work + w::kSteps), 0u);
        EXPECT_EQ(x(r + body::kMass), c.mass) << std::hex << c.kind;
        // Kind 0x1EE0001 has the ball's 26 points. Kind 0x1EE0004 also rebuilds the ball table,
        // with radius 3, yet takes its contact points from the fourth table, hence 13.
        EXPECT_EQ(f.memory.u32(work + body::kPointsInWork), c.count) << std::hex << c.kind;
        EXPECT_EQ(x(r + body::kPosition + 4), c.y) << std::hex << c.kind;
        EXPECT_EQ(x(0x681548 + 4), c.ball) << std::hex << c.kind;
        // Kind 0x1EE0001 raises its drawn matrix by 1.25 while its body stays at the placed
        // height, 0.
        EXPECT_EQ(x(work + 0x34), c.kind == 0x1EE0001 ? 5.25f : 4.0f) << std::hex << c.kind;
        EXPECT_EQ(f.memory.u32(r + body::kAwake), 0u);
        EXPECT_EQ(x(work + w::kScale), 1.0f);
    }
    EXPECT_EQ(f.stack.depth, 0);
}

TEST_F(Objects, BallShapeBitForBit) {
    // The angles are k x step rounded (the offset is 0 here); each product
    // with the radius is rounded once from the exact sine and cosine.
    f.t.ball_shape_4a8ea0(2.0f);
    // 6 axis points, three rings of 4 and 8 turned points make 26.
    EXPECT_EQ(f.memory.u32(0x681548), 26u);
    // The table is a count word followed by points of three floats. Raw bits are compared because
    // a float comparison would take -0 for 0.
    const auto pt = [&](u32 i, u32 c) { return f.memory.u32(0x681548 + 4 + 12 * i + 4 * c); };
    const auto bits = [](float v) { return std::bit_cast<u32>(v); };
    const float axes[6][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, -2}, {0, 2, 0}, {0, -2, 0}};
    for (u32 i = 0; i < 6; ++i)
        for (u32 c = 0; c < 3; ++c) EXPECT_EQ(pt(i, c), bits(axes[i][c])) << i;
    for (u32 k = 0; k < 4; ++k) {
        const float a = static_cast<float>(k) * 1.5707964f;
        // The product is formed in long double and narrowed afterwards; narrowing the cosine first
        // would round twice and could change the last bit.
        const float cr = static_cast<float>(std::cos(static_cast<long double>(a)) * 2.0L);
        const float sr = static_cast<float>(std::sin(static_cast<long double>(a)) * 2.0L);
        // The rings lie in the x-z, y-z and x-y planes, as points 6..9, 10..13 and 14..17.
        const float expect[3][3] = {{cr, 0, sr}, {0, sr, cr}, {cr, sr, 0}};
        for (u32 g = 0; g < 3; ++g)
            for (u32 c = 0; c < 3; ++c) EXPECT_EQ(pt(6 + 4 * g + k, c), bits(expect[g][c])) << k << " " << g << " " << c;
    }
    // Points 18..25: points 10..17 turned an eighth about y by the stack's
    // own rotation matrix R: each coordinate is one rounded product (the
    // other terms are exact zeros) and y is kept.
    velora::driving::pc_matrix_push_unit(f.stack);
    velora::driving::pc_matrix_rotate_y(f.stack, 0.7853982f);
    float r[16];
    // The matrix is copied out before the pop, which takes it off the stack.
    std::memcpy(r, f.stack.current().data, 64);
    velora::driving::pc_matrix_pop(f.stack);
    for (u32 i = 0; i < 8; ++i) {
        const float px = x(0x681548 + 4 + 12 * (10 + i)), py = x(0x681548 + 8 + 12 * (10 + i)),
                    pz = x(0x681548 + 12 + 12 * (10 + i));
        // Testing x for exact zero is enough: the float quarter turn is not exactly pi / 2, so the
        // x-y ring's cosines come out tiny, never 0.
        const bool on_z = px == 0.0f;  // points 10..13 lie in the y-z plane, 14..17 in x-y
        const float qx = on_z ? pz * r[8] : px * r[0];
        const float qz = on_z ? pz * r[10] : px * r[2];
        // The formulas above drop the z term for these points, which holds only while z is exactly
        // zero.
        if (!on_z) { ASSERT_EQ(pz, 0.0f); }
        EXPECT_EQ(pt(18 + i, 0), bits(qx)) << i;
        EXPECT_EQ(pt(18 + i, 1), bits(py)) << i;
        EXPECT_EQ(pt(18 + i, 2), bits(qz)) << i;
    }
    EXPECT_EQ(f.stack.depth, 0);
    // The table is shared: a second ball rewrites it.
    f.t.ball_shape_4a8ea0(3.0f);
    EXPECT_EQ(x(0x681548 + 4), 3.0f);
}

// A height of -999 or -998 asks for the ground: 7.5 plus the lift 0.5 gives 8. Other heights are
// used as they are, even the nearby -997, which gives -996.5. Types 14 and 22 get a pivot height
// of 0.25, type 5 gets 0.
TEST_F(Objects, BodyOnTheGroundOnlyAtTheMarkers) {
    const u32 params = 0x5C3F1C;
    // In order: mass, inertia about x, y and z, restitution, friction. The body also stores
    // inverses, so mass 4 gives 0.25 and y inertia 8 gives 0.125.
    const float p[6] = {4.0f, 2.0f, 8.0f, 0.5f, 0.25f, 0.75f};
    for (u32 i = 0; i < 6; ++i) f.memory.putf(params + 4 * i, p[i]);
    // Each of the 157 words has its own value, so a shifted or shortened copy shows up. That is
    // one count word plus room for 52 points of three floats.
    for (u32 i = 0; i < 157; ++i) f.memory.put32(0x5C37B8 + 4 * i, 0x1000 + i);
    struct Case {
        float y;
        u32 type;
        float body_y;
        bool queried;
        u32 pivot;
    } cases[] = {
        {-999.0f, 5, 8.0f, true, 0}, {-998.0f, 14, 8.0f, true, 0x3E800000}, {3.0f, 22, 3.5f, false, 0x3E800000},
        {-997.0f, 5, -996.5f, false, 0},
    };
    for (const Case& c : cases) {
        const u32 work = work_of(43);
        f.putv(work + w::kPosition, 1, c.y, 2);
        f.putv(work + w::kAngles, 0, 0, 0);
        f.memory.put32(work + w::kType, c.type);
        // The call log grows over the cases, so each case counts the ground queries added since
        // this point.
        const std::size_t before = f.count(0x43EB60);
        f.t.body_4a90b0(work, params, 0x5C37B8, 0.5f);
        const u32 r = work + body::kInWork;
        EXPECT_EQ(f.count(0x43EB60) - before, c.queried ? 1u : 0u) << c.y;
        EXPECT_EQ(x(r + body::kPosition), 1.0f);
        EXPECT_EQ(x(r + body::kPosition + 4), c.body_y) << c.y;
        EXPECT_EQ(x(r + body::kPosition + 8), 2.0f);
        EXPECT_EQ(x(r + body::kPosition + 12), 1.0f);
        EXPECT_EQ(x(r + body::kMatrix), 1.0f);
        EXPECT_EQ(f.memory.u32(r + body::kAwake), 0u);
        EXPECT_EQ(x(r + body::kInverseMass), 0.25f);
        EXPECT_EQ(x(r + body::kInverseInertia + 4), 0.125f);
        EXPECT_EQ(x(r + body::kInertia + 8), 0.5f);
        EXPECT_EQ(x(r + body::kRestitution), 0.25f);
        EXPECT_EQ(x(r + body::kFriction), 0.75f);
        EXPECT_EQ(f.memory.u32(r + body::kPivot + 4), c.pivot) << c.type;
        EXPECT_EQ(f.memory.u32(work + 0x170), 0x1000u);
        EXPECT_EQ(f.memory.u32(work + 0x170 + 4 * 156), 0x1000u + 156);
        // The word after the table keeps the fill, so the copy ends at exactly 157 words.
        EXPECT_EQ(f.memory.u32(work + 0x170 + 4 * 157), 0xAAAAAAAAu);
        EXPECT_EQ(f.stack.depth, 0);
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    }
}

// The ground query yields a segment, which indexes a table of 16-bit sections: segment 5 reads
// 0x4321 at byte 10. Segment 0xFFFFFFFF means none and gives 0 without indexing; segment 6 reads
// an entry left at zero.
TEST_F(Objects, SectionUnderAPosition) {
    const u32 pos = kAnimTable + 0x40;
    f.putv(pos, 1, 2, 3);
    f.memory.put32(0x780228 + 8, kAnimTable + 0x80);
    f.memory.put16(kAnimTable + 0x80 + 2 * 5, 0x4321);
    struct Case {
        u32 segment;
        u32 section;
    } cases[] = {{5, 0x4321}, {0xFFFFFFFF, 0}, {6, 0}};
    for (const Case& c : cases) {
        // This replaces the fixture's ground answer and reads the current case's segment by
        // reference.
        f.answers[0x43EB60] = [&](const PcRaceCall& call) {
            EXPECT_EQ(f.memory.u32(call.args[2]), pos);  // the segment word starts as the address
            // The query's second argument holds the position's coordinates, since its z is already
            // 3 on entry.
            EXPECT_EQ(f.memory.f32(call.args[1] + 8), 3.0f);
            f.memory.put32(call.args[2], c.segment);
            // The returned 2 matches none of the expected sections, so passing the call's result
            // straight through would fail.
            return 2u;
        };
        EXPECT_EQ(f.t.section_43f370(pos), c.section) << c.segment;
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    }
    EXPECT_EQ(f.memory.f32(pos + 4), 2.0f);  // the caller's position is not written
}

}  // namespace
