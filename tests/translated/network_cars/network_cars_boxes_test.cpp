// The network-car set's box tests of two cars: the edge a corner's path
// crossed, the corner test and the overlap test with its contacts in world
// coordinates, and the separation; each through the translation and the
// native traffic twin from the same bytes.
#include <cmath>

#include "network_cars_contacts_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t A = kNcCarA, B = kNcCarB;
constexpr std::uint32_t kBlock = kNcData, kP1 = kNcData + 0xE0, kP2 = kNcData + 0xF0;
constexpr std::uint32_t kBoxA = kNcData + 0x100, kDir = kNcData + 0x120, kTwinRecord = kNcData + 0x140;

using V3 = std::array<float, 3>;

class NetcarBoxesTest : public NetworkCarsContactsTest {
protected:
    void SetUp() override {
        NetworkCarsContactsTest::SetUp();
        f.block(0x59943C, 4);
        f.image32(0x5E0AB8, {nc_bits(0.01f)});
        f.image32(0x6280C4, {nc_bits(-1.0f)});
        putf(0x59943C, 3.4028235e38f);
        stack_at(0, 0);
        put_matrix(kNcSlots, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    void box(std::uint32_t at, float x_min, float x_max, float z_min, float z_max) {
        putf(at + 0, x_max), putf(at + 4, 1.0f), putf(at + 8, z_max), putf(at + 12, x_min), putf(at + 20, z_min);
    }
    void clear_block(std::uint32_t r) {
        f.put32(r, 0);
        for (std::uint32_t j = 0; j < 4; ++j) {
            const std::uint32_t rec = r + 4 + 52 * j;
            f.put32(rec, 0), f.put32(rec + 4, 0), f.put32(rec + 8, 0xFFFFFFFFu);
        }
    }
    std::vector<std::uint8_t> crossing(std::uint32_t r) const {
        std::vector<std::uint8_t> out = f.read(r + 8, 8);
        const std::vector<std::uint8_t> point = f.read(r + 28, 12);
        out.insert(out.end(), point.begin(), point.end());
        return out;
    }
};

TEST_F(NetcarBoxesTest, EdgeCrossingTakesTheNearestEdgeAndMatchesTheTwin) {
    const struct Case {
        const char* name;
        V3 p1, p2, dir;
        std::int32_t edge;
        float along;
        float z_max = 2;  // A's box
    } cases[] = {
        {"into x max from outside", {2, 0, 1}, {0.5f, 0, 1}, {-1, 1, -1}, 0, 0.25f},
        {"into x min", {-2, 0, -1}, {-0.5f, 0, -1}, {1, 1, 1}, 2, 0.75f},
        {"into z max", {0.5f, 0, 3}, {0.5f, 0, 1.5f}, {-1, 1, -1}, 3, 0.25f},
        {"into z min", {-0.5f, 0, -3}, {-0.5f, 0, -1.5f}, {1, 1, 1}, 1, 0.75f},
        {"along x less than eps: z max", {0.5f, 0, 2.5f}, {0.5078125f, 0, 1.5f}, {-1, 1, -1}, 3, 0.248046875f},
        {"a diagonal away from x max: x min beyond the path", {2, 0, 1}, {0.5f, 0, 1}, {1, 1, 1}, 2, 0.25f},
        {"a diagonal along z: no x edge", {2, 0, 1}, {0.5f, 0, 1}, {0, 1, -1}, -1, 0},
        {"outside both times: none", {3, 0, 0}, {2, 0, 0}, {-1, 1, -1}, -1, 0},
        {"beyond the edge's extent, outside", {2, 0, 5}, {1.5f, 0, 3}, {-1, 1, -1}, -1, 0},
        {"inside both times: t bounded one side", {0.5f, 0, 0}, {0.25f, 0, 0.25f}, {-1, 1, -1}, 0, 0.625f},
        {"across two edges: the nearer", {1.5f, 0, 3}, {0.5f, 0, 1}, {-1, 1, -1}, 0, 0.0f},
        {"on a corner: slot 0 first", {2, 0, 3}, {0, 0, 1}, {-1, 1, -1}, 0, 0.0f},
        {"a NaN diagonal component passes", {2, 0, 1}, {0.5f, 0, 1}, {NAN, 1, -1}, 0, 0.25f},
        {"a NaN extent: the crossing is on it, outside", {2, 0, 1}, {0.5f, 0, 1}, {-1, 1, -1}, 0, NAN, NAN},
        {"into x max, ending on it", {2, 0, 1}, {1, 0, 1}, {-1, 1, -1}, 0, 0.25f},
        {"from on x max through the box and out", {1, 0, 1}, {-1.5f, 0, 1}, {-1, 1, -1}, 0, 0.25f},
        {"a NaN extent: out through x max, ending on it", {0.5f, 0, 1}, {1, 0, 1}, {-1, 1, -1}, 0, NAN, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box(kBoxA, -1, 1, -2, c.z_max);
        put_vec(kP1, c.p1[0], c.p1[1], c.p1[2]);
        put_vec(kP2, c.p2[0], c.p2[1], c.p2[2]);
        put_vec(kDir, c.dir[0], c.dir[1], c.dir[2]);
        const std::uint32_t inside = c.p2[0] >= -1 && c.p2[0] <= 1 && c.p2[2] >= -2 && c.p2[2] <= c.z_max;
        for (const std::uint32_t r : {kBlock + 4, kTwinRecord}) {
            f.put32(r + 8, 0x12345678);
            put_vec(r + 28, 7, 7, 7);
            putf(r + 12, 9);
        }
        // The twin first, with the corner at p2 now and p1 before.
        const float cur[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float prev[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.p1[0] - c.p2[0], c.p1[1] - c.p2[1], c.p1[2] - c.p2[2], 1};
        twin.edge_hit_4f86c0(kTwinRecord, prev, cur, {c.p2[0], c.p2[1], c.p2[2]}, {c.dir[0], c.dir[1], c.dir[2]}, kBoxA);
        f.registers.edi = kP1;
        f.registers.esi = kBoxA;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4F86C0, 0, {kBlock + 4, kP2, kDir, inside, inside});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(static_cast<std::int32_t>(f.u32(kBlock + 12)), c.edge);
        if (c.edge >= 0) {
            if (std::isnan(c.along))
                EXPECT_TRUE(std::isnan(fl(kBlock + 16)));
            else
                EXPECT_EQ(fl(kBlock + 16), c.along);
            EXPECT_EQ(fl(kBlock + 4 + 32), 0.0f);
        } else {
            EXPECT_EQ(fl(kBlock + 16), 9.0f);  // kept
            EXPECT_EQ(fl(kBlock + 4 + 28), 7.0f);
        }
        const auto changed = diff.changed();
        EXPECT_EQ(crossing(kBlock + 4), crossing(kTwinRecord));
        // The call's whole guest difference: the crossing's edge, position
        // and point as the twin's record holds them, and nothing else (not
        // the record's flag or normal, not the box, nor any matrix). A byte
        // already holding the twin's value is stated only where it changed.
        test_support::GuestWrites writes;
        for (const auto& [from, n] : {std::pair<std::uint32_t, std::uint32_t>{8, 8}, {28, 12}})
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t at = kBlock + 4 + from + i;
                const std::uint8_t want = f.memory.u8(kTwinRecord + from + i);
                if (f.memory.u8(at) != want || changed.count(at) != 0) writes.u8(at, want);
            }
        EXPECT_TRUE(diff.wrote(writes));
    }
    // A crossing whose distance is not below the largest float is never taken.
    box(kBoxA, -1, 1, -2, 2);
    putf(0x59943C, 0.5f);
    put_vec(kP1, 2, 0, 1), put_vec(kP2, 0.5f, 0, 1), put_vec(kDir, -1, 1, -1);
    f.run(0x4F86C0, 0, {kBlock + 4, kP2, kDir, 1, 1});
    EXPECT_EQ(static_cast<std::int32_t>(f.u32(kBlock + 12)), -1);
    // A NaN diagonal component passes the direction test.
    putf(0x59943C, 3.4028235e38f);
    put_vec(kDir, NAN, 1, -1);
    f.run(0x4F86C0, 0, {kBlock + 4, kP2, kDir, 1, 1});
    EXPECT_EQ(f.u32(kBlock + 12), 0u);
}

// Two cars side by side along x, B's box moving into A's between the poses.
class NetcarBoxPairTest : public NetcarBoxesTest {
protected:
    // The angles about x and z (tilt) are the same in both poses, as is the yaw.
    void pose(std::uint32_t w, V3 before, V3 now, std::int16_t yaw = 0, float extra = 0, std::int16_t tilt_x = 0,
              std::int16_t tilt_z = 0) {
        put_vec(w + 364, before[0], before[1], before[2]);
        put_vec(w + 20, now[0], now[1], now[2]);
        f.memory.put16(w + 46, static_cast<std::uint16_t>(yaw));
        f.memory.put16(w + 382, static_cast<std::uint16_t>(yaw));
        for (const std::uint32_t at : {44u, 380u}) f.memory.put16(w + at, static_cast<std::uint16_t>(tilt_x));
        for (const std::uint32_t at : {48u, 384u}) f.memory.put16(w + at, static_cast<std::uint16_t>(tilt_z));
        putf(w + 744, extra);
        for (const std::uint32_t m : {3216u, 3280u})
            put_matrix(w + m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1});
    }
    void SetUp() override {
        NetcarBoxesTest::SetUp();
        for (const std::uint32_t w : {A, B}) {
            box(w + 824, -1, 1, -2, 2);
            box(w + 824 + 492, -0.5f, 0.5f, -1, 1);
            f.memory.put8(w + 821, 2);
        }
    }
};

TEST_F(NetcarBoxPairTest, OverlapTestFillsTheBlockInWorldCoordinatesAsTheTwin) {
    const struct Case {
        const char* name;
        V3 b_before, b_now;
        std::int16_t yaw_a, yaw_b;
        float extra;
        std::uint32_t ia, ib;
        std::uint32_t hit;
        std::int16_t tilt_x = 0, tilt_z = 0;  // B's
        std::int16_t a_tilt_z = 0;
    } cases[] = {
        {"B's front corners enter A's x max", {3, 0, 0}, {1.5f, 0, 0.25f}, 0, 0, 0, 0, 0, 1},
        {"apart both times", {5, 0, 0}, {4, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"B's corners end on A's z bounds", {3, 0, 0.125f}, {1.5f, 0, 0.125f}, 0, 0, 0, 0, 0, 1},
        {"turned cars", {3, 0, 0}, {1.5f, 0, 0.25f}, 0x1000, -0x0800, 0, 0, 0, 1},
        {"+744 in both poses", {3, 0, 0}, {1.5f, 0, 0.25f}, 0, 0, 0.25f, 0, 0, 1},
        {"box index 1 of both", {3, 0, 0}, {0.75f, 0, 0.5f}, 0, 0, 0, 1, 1, 1},
        {"B tilted about x and z by different angles", {3, 0, 0}, {1.5f, 0, 0.25f}, 0x0400, 0, 0, 0, 0, 1, 0x1800, -0x0C00},
        {"A tilted about z", {3, 0, 0}, {1.5f, 0, 0.25f}, 0, 0, 0, 0, 0, 1, 0, 0, 0x0C00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pose(A, {0, 0, 0}, {0, 0, 0.125f}, c.yaw_a, c.extra, 0, c.a_tilt_z);
        pose(B, c.b_before, c.b_now, c.yaw_b, c.extra, c.tilt_x, c.tilt_z);
        for (const std::uint32_t w : {A, B})
            for (std::uint32_t j = 0; j < 4; ++j) f.put32(w + 824 + 492 * c.ib + 476 + 4 * j, 0);
        clear_block(kBlock);
        f.registers.edi = A;
        f.registers.ebx = B;
        const auto r = both(0x4F9000, 0, {kBlock, c.ia, c.ib}, 0, [&] {
            EXPECT_EQ(twin.boxes_4f9000(kBlock, A, B, c.ia, c.ib), c.hit);
        });
        EXPECT_EQ(r.eax, c.hit);
        EXPECT_EQ(f.u32(kBlock), c.hit);
        if (c.hit == 0) {
            for (std::uint32_t j = 0; j < 4; ++j) {
                EXPECT_EQ(f.u32(kBlock + 4 + 52 * j + 4), 0u);
                EXPECT_EQ(f.u32(kBlock + 4 + 52 * j + 8), 0xFFFFFFFFu);
            }
        }
    }
}

TEST_F(NetcarBoxPairTest, CornerTestWritesEveryHitFlagAndLeavesM2Current) {
    const std::uint32_t m1 = kNcData + 0x200, m2 = kNcData + 0x240;
    f.block(kNcData + 0x1000, 0x100);
    put_matrix(m1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1});
    put_matrix(m2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    box(kBoxA, -1, 1, -2, 2);
    const std::uint32_t box_b = kNcData + 0x180;
    box(box_b, -0.5f, 0, -1, 1);
    clear_block(kBlock);
    f.put32(kBlock, 0x55);
    for (std::uint32_t j = 0; j < 4; ++j) f.put32(kBlock + 4 + 52 * j + 4, 7), put_vec(kBlock + 4 + 52 * j + 40, 9, 9, 9);
    const auto r = f.run(0x4F8E70, 0, {kBlock, box_b, m1, m2}, kBoxA);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(f.u32(kBlock), 0x55u);  // the any-hit word is the caller's
    // B's x max corners (diagonal +x) move from 2 to 1, onto A's bound, and
    // find A's x min edge beyond their path; its x min corners, inside from
    // 1.5 to 0.5, cross A's x max edge behind them.
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t rec = kBlock + 4 + 52 * j;
        SCOPED_TRACE(j);
        EXPECT_EQ(f.u32(rec + 4), 1u);
        EXPECT_EQ(f.u32(rec + 8), j < 2 ? 2u : 0u);
        EXPECT_EQ(fl(rec + 40), j < 2 ? 1.0f : 0.5f);
        EXPECT_EQ(fl(rec + 48), j == 0 || j == 3 ? 1.0f : -1.0f);
    }
    EXPECT_EQ(matrix(current()), matrix(m2));
    // Standing still: no edge for any corner, every hit flag rewritten to 0,
    // the corner points kept.
    for (std::uint32_t j = 0; j < 4; ++j) put_vec(kBlock + 4 + 52 * j + 40, 9, 9, 9);
    EXPECT_EQ(f.run(0x4F8E70, 0, {kBlock, box_b, m2, m2}, kBoxA).eax, 0u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(f.u32(kBlock + 4 + 52 * j + 4), 0u);
        EXPECT_EQ(fl(kBlock + 4 + 52 * j + 40), 9.0f);
    }
}

TEST_F(NetcarBoxPairTest, SeparationPushesBAndThenAAsTheTwin) {
    std::uint32_t mask = 4;
    answer(0x43EB60, [&](const PcRaceCall& c) {
        f.memory.putf(c.args[1] + 4, -0.5f);
        f.put32(c.args[4], mask);
        return 0u;
    });
    answer(0x4A2650, 0);
    unlogged = {0x43EB60};  // its words are each body's own locals
    const std::uint32_t first = kBlock, second = kNcData + 0x200;
    f.block(kNcData + 0x1000, 0x100);
    const auto hit = [&](std::uint32_t blk, std::uint32_t j, V3 contact, V3 corner, V3 dir) {
        const std::uint32_t r = blk + 4 + 52 * j;
        f.put32(r + 4, 1);
        put_vec(r + 16, dir[0], dir[1], dir[2]);
        put_vec(r + 28, contact[0], contact[1], contact[2]);
        put_vec(r + 40, corner[0], corner[1], corner[2]);
    };
    const struct Case {
        const char* name;
        bool h1, h2;
        float l1, l2;
        float ratio;
        std::uint32_t flags_a, flags_b, mask;
        std::uint32_t result;
        // The second penetration's x (its length from both components), and
        // whether the first block's push is the one taken (B keeps its z).
        float l2x = 0;
        bool first_taken = false;
    } cases[] = {
        {"neither block", false, false, 0, 0, 0.5f, 0, 0, 4, 0},
        {"the first only", true, false, 1, 0, 0.25f, 0, 0, 4, 1},
        {"the second only, negated", false, true, 0, 1, 0.25f, 0, 0, 4, 1},
        {"equal lengths take the second", true, true, 1, 1, 0.25f, 0, 0, 4, 1},
        {"the first longer", true, true, 2, 1, 0.75f, 0, 0, 4, 1, 0, true},
        {"w 0: A not pushed", true, false, 1, 0, 0.0f, 0, 0, 4, 1},
        {"w c1: B not pushed", true, false, 1, 0, 1.0f, 0, 0, 4, 1},
        {"flag 2 keeps the height", true, false, 1, 0, 0.5f, 2, 2, 4, 1},
        {"kind mask 1 keeps the height", true, false, 1, 0, 0.5f, 0, 0, 1, 1},
        // Below the singles' normal range the x87 length keeps bits a single
        // drops: only the first length is rounded before the comparison, so
        // a second of 80^0.5 (8.94) units of the smallest single stays below
        // a first of 9 even though it rounds to 9.
        {"subnormal: the second just below the first, rounding to it: the first", true, true, 0x9p-149f, 0x8p-149f,
         0.25f, 0, 0, 4, 1, 0x4p-149f, true},
        {"subnormal: the second (3, 4) as long as the first: the second", true, true, 0x5p-149f, 0x4p-149f, 0.25f,
         0, 0, 4, 1, 0x3p-149f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_block(first), clear_block(second);
        if (c.h1) hit(first, 2, {c.l1, 0, 0.5f}, {0, 0, 0.5f}, {0, 0, -1});
        if (c.h2) hit(second, 1, {c.l2x, 0, c.l2}, {0, 0, 0}, {-1, 0, 0});
        put_vec(A + 20, 0, 1, 0), put_vec(B + 20, 3, 1, 0);
        f.put32(A + 4, c.flags_a), f.put32(B + 4, c.flags_b);
        mask = c.mask;
        const auto r = both(0x4F8490, 0, {A, B, first, second, nc_bits(c.ratio)}, 0, [&] {
            EXPECT_EQ(twin.separate_4f8490(A, B, first, second, c.ratio), c.result);
        });
        EXPECT_EQ(r.eax, c.result);
        if (c.result == 0) {
            EXPECT_EQ(fl(B + 20), 3.0f);
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        const std::size_t queries = f.calls_to(0x43EB60).size();
        EXPECT_EQ(queries, c.flags_a == 2 ? 0u : 2u);
        ASSERT_EQ(f.calls_to(0x4A2650).size(), 2u);
        EXPECT_EQ(f.calls_to(0x4A2650)[0].args[0], B);
        EXPECT_EQ(fl(B + 24), c.flags_b == 2 || c.mask == 1 ? 1.0f : -0.5f);
        if (c.ratio == 0.0f) {
            EXPECT_EQ(fl(A + 20), 0.0f);
        }
        if (c.ratio == 1.0f) {
            EXPECT_EQ(fl(B + 20), 3.0f);
        }
        // The first push runs along x and moves no z; the second's z moves B.
        if (c.h1 && c.h2) {
            EXPECT_EQ(fl(B + 28) == 0.0f, c.first_taken);
        }
    }
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

TEST_F(NetcarBoxPairTest, OverlapTestOnTurnedPosesMatchesTheTwin) {
    std::uint32_t state = 12345;
    const auto next = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const float ax = next(-1, 1), az = next(-1, 1);
        pose(A, {ax, 0, az}, {ax + next(-0.3f, 0.3f), 0, az + next(-0.3f, 0.3f)},
             static_cast<std::int16_t>(next(-30000, 30000)));
        pose(B, {next(-3, 3), 0, next(-3, 3)}, {next(-2, 2), 0, next(-2, 2)}, static_cast<std::int16_t>(next(-30000, 30000)));
        f.memory.put16(B + 46, static_cast<std::uint16_t>(static_cast<std::int16_t>(next(-30000, 30000))));
        clear_block(kBlock);
        for (std::uint32_t j = 0; j < 4; ++j) f.put32(B + 824 + 476 + 4 * j, 0);
        f.registers.edi = A;
        f.registers.ebx = B;
        both(0x4F9000, 0, {kBlock, 0, 0}, 0, [&] { twin.boxes_4f9000(kBlock, A, B, 0, 0); });
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace velora::test
