// The network-car set's float helpers, the angles of a matrix and of a
// direction, the foot of a point on a line, and the table lookups of lanes
// and player slots.
#include <cmath>

#include "bridge/pc_matrix_angles.h"
#include "bridge/x87.h"
#include "vehicle/course_surface.h"
#include "network_cars_fixture.h"
#include "support/guest_ranges.h"
#include "support/twin_rulings_traffic.h"

namespace velora::test {
namespace {

using driving::X87;
constexpr std::uint32_t kOut = kNcData, kM = kNcData + 0x40, kB = kNcData + 0x80, kC = kNcData + 0x90, kN = kNcData + 0xA0;
constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class NetworkCarsAnglesTest : public NetworkCarsTest {
protected:
    std::array<std::uint32_t, 3> angles() const { return vec_bits(kOut); }
};

TEST_F(NetworkCarsAnglesTest, FloatToIntegerRemovesItsArgument) {
    struct Case {
        float x;
        std::uint32_t want;
    };
    for (const Case& c : std::vector<Case>{{2147483648.0f, 0x80000000u}, {-3.0e9f, 0x80000000u}, {NAN, 0x80000000u},
                                           {-2147483648.0f, 0x80000000u}, {-1.5f, 0xFFFFFFFFu}, {7.99f, 7u}}) {
        const auto r = f.run(0x4493B0, 0, {nc_bits(c.x)});
        EXPECT_EQ(r.eax, c.want) << c.x;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
}

TEST_F(NetworkCarsAnglesTest, SmallFloatRoutines) {
    struct Case {
        const char* name;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::uint32_t ecx;
        double want;
    };
    const std::vector<Case> cases = {
        {"abs", 0x449390, {nc_bits(-2.5f)}, 0, 2.5},
        {"abs of -0", 0x449390, {0x80000000u}, 0, 0.0},
        {"sqrt", 0x449380, {nc_bits(2.0f)}, 0, driving::x87_sqrt(X87(2.0f)).value},
        {"integer from ecx", 0x4493A0, {nc_bits(99.0f)}, static_cast<std::uint32_t>(-7), -7.0},
        {"integer kept exact", 0x4493A0, {}, 16777217u, 16777217.0},
        {"atan2 +0", 0x449330, {nc_bits(0.0f), nc_bits(-1.0f)}, 0, driving::x87_atan2(X87(0.0f), X87(-1.0f))},
        {"atan2 -0", 0x449330, {0x80000000u, nc_bits(-1.0f)}, 0, driving::x87_atan2(X87(-0.0f), X87(-1.0f))},
        {"sine", 0x449360, {nc_bits(0.5f)}, 0, driving::x87_sin(X87(0.5f))},
        {"cosine", 0x449370, {nc_bits(0.5f)}, 0, driving::x87_cos(X87(0.5f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = leaf(c.x86, c.args, c.ecx, 0x0EAA0EAA);
        EXPECT_EQ(r.fpu_top, 7u);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.st0), std::bit_cast<std::uint64_t>(c.want));
        EXPECT_EQ(r.eax, 0x0EAA0EAAu);
        EXPECT_EQ(r.ecx, c.ecx);
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    }
    EXPECT_GT(leaf(0x449330, {nc_bits(0.0f), nc_bits(-1.0f)}).st0, 3.14159);
    EXPECT_LT(leaf(0x449330, {0x80000000u, nc_bits(-1.0f)}).st0, -3.14159);
    const auto nan = leaf(0x449390, {0xFFC12345u});
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(nan.st0)), 0x7FC12345u);
    EXPECT_TRUE(std::isnan(leaf(0x449380, {nc_bits(-1.0f)}).st0));
}

// 0x449640 beside the native rewrite on the same matrix: rows normalised
// in place and the three angles, in each branch.
TEST_F(NetworkCarsAnglesTest, MatrixAnglesInEachBranchMatchTheNativeRewrite) {
    struct Case {
        const char* name;
        std::array<float, 16> m;
    };
    const std::vector<Case> cases = {
        {"identity", kIdentity},
        {"general", {2.0f, 0.5f, -1.0f, 0, 0.3f, 3.0f, 0.2f, 0, 0.1f, -0.4f, 1.5f, 0, 5, 6, 7, 1}},
        {"upside down", {-1.0f, 0.1f, 0.0f, 0, 0.1f, -1.0f, 0.0f, 0, 0.0f, 0.3f, -1.0f, 0, 0, 0, 0, 1}},
        {"m5 small, m1 not", {0.0f, 1.0f, 0.0f, 0, -1.0f, 0.00001f, 0.2f, 0, 0.0f, 0.5f, 1.0f, 0, 0, 0, 0, 1}},
        {"m9 up", {1.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 1.0f, 0, 0.0f, 1.0f, 0.0f, 0, 0, 0, 0, 1}},
        {"m9 down", {1.0f, 0.0f, 0.2f, 0, 0.0f, 0.0f, -1.0f, 0, 0.0f, -1.0f, 0.0f, 0, 0, 0, 0, 1}},
        {"m9 zero", {1.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_matrix(kM, c.m);
        std::array<float, 16> twin = c.m;
        const std::array<float, 3> want =
            driving::pc_matrix_angles_449640(driving::Bytes(reinterpret_cast<std::uint8_t*>(twin.data()), 48));
        const auto r = leaf(0x449640, {kOut, kM});
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(angles(), (std::array<std::uint32_t, 3>{nc_bits(want[0]), nc_bits(want[1]), nc_bits(want[2])}));
        EXPECT_EQ(bits(matrix(kM)), bits(twin));
    }
    // The traffic rulings name a triple over the matrix's rows (the game
    // feeds its first angles into the later ones there), and only that.
    EXPECT_FALSE(test_support::traffic_rulings::output_shifted_over_input(0x449640, std::array<std::uint32_t, 2>{kOut, kM}.data(), 2));
    EXPECT_TRUE(test_support::traffic_rulings::output_shifted_over_input(0x449640, std::array<std::uint32_t, 2>{kM, kM}.data(), 2));
    EXPECT_TRUE(test_support::traffic_rulings::output_shifted_over_input(0x449640, std::array<std::uint32_t, 2>{kM + 40, kM}.data(), 2));
    EXPECT_FALSE(test_support::traffic_rulings::output_shifted_over_input(0x449640, std::array<std::uint32_t, 2>{kM + 48, kM}.data(), 2));
    put_matrix(kM, kIdentity);
    leaf(0x449640, {kOut, kM});
    EXPECT_EQ(angles(), (std::array<std::uint32_t, 3>{0, 0, 0}));
    put_matrix(kM, cases[4].m);
    leaf(0x449640, {kOut, kM});
    EXPECT_EQ(angles(), (std::array<std::uint32_t, 3>{nc_bits(-1.5707964f), nc_bits(0.0f), 0}));
    put_matrix(kM, cases[6].m);
    leaf(0x449640, {kOut, kM});
    EXPECT_EQ(angles()[0], nc_bits(1.5707964f));
}

TEST_F(NetworkCarsAnglesTest, MatrixAnglesOfTheCurrentMatrixLeaveTheStack) {
    const std::array<float, 16> m = {0.0f, 0.0f, -2.0f, 0, 0.0f, 1.0f, 0.0f, 0, 2.0f, 0.0f, 0.0f, 0, 1, 2, 3, 1};
    stack_at(2, 2);
    put_matrix(current(), m);
    const auto slots = f.read(kNcSlots, 64 * 64);
    std::array<float, 16> twin = m;
    const auto want = driving::pc_matrix_angles_449640(driving::Bytes(reinterpret_cast<std::uint8_t*>(twin.data()), 48));
    leaf(0x449640, {kOut, 0});
    EXPECT_EQ(angles(), (std::array<std::uint32_t, 3>{nc_bits(want[0]), nc_bits(want[1]), nc_bits(want[2])}));
    EXPECT_EQ(f.read(kNcSlots, 64 * 64), slots);
    EXPECT_EQ(current(), kNcSlots + 128);
    EXPECT_EQ(depth(), 2);
}

TEST_F(NetworkCarsAnglesTest, DirectionAngles) {
    struct Case {
        float x, y, z;
        float a0, a1;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 1, -0.0f, 0.0f}, {0, 1, 0, -1.5707964f, 0.0f}}) {
        put_vec(kB, c.x, c.y, c.z);
        put_vec(kOut, 9, 9, 9);
        f.put32(kOut + 12, 0xA5A5A5A5);  // the word after the angles, so a write past them shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x449800, {kOut, kB});
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kOut, c.a0).f32(kOut + 4, c.a1).u32(kOut + 8, 0)));
    }
    put_vec(kB, 3.0f, -4.0f, 0.5f);
    put_vec(kOut, 9, 9, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    leaf(0x449800, {kOut, kB});
    const float r = static_cast<float>(driving::x87_sqrt(X87(3.0f * 3.0f + 0.5f * 0.5f)).value);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(kOut, static_cast<float>(-driving::x87_atan2(X87(-4.0f), X87(r))))
                               .f32(kOut + 4, static_cast<float>(driving::x87_atan2(X87(3.0f), X87(0.5f))))
                               .u32(kOut + 8, 0)));
}

TEST_F(NetworkCarsAnglesTest, FootOfAPointOnALine) {
    put_vec(kB, 3.0f, 4.0f, 5.0f);
    put_vec(kC, 1.0f, 1.0f, 1.0f);
    for (const auto& n : std::vector<std::array<float, 3>>{{0, 0, 0}, {1e-8f, 0, 1e-8f}}) {
        put_vec(kN, n[0], n[1], n[2]);
        put_vec(kOut, 9, 9, 9);
        // The point C is the foot, into out alone; without out, nothing.
        auto diff = test_support::GuestDiff::writable(f.memory);
        auto r = leaf(0x449860, {kOut, kB, kC, kN});
        EXPECT_EQ(r.st0, 0.0);
        EXPECT_EQ(r.fpu_top, 7u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kOut, 1.0f).f32(kOut + 4, 1.0f).f32(kOut + 8, 1.0f)));
        diff = test_support::GuestDiff::writable(f.memory);
        r = leaf(0x449860, {0, kB, kC, kN});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        put_vec(kOut, 9, 9, 9);
    }
    put_vec(kN, 0.0f, 2.0f, 0.0f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = leaf(0x449860, {kOut, kB, kC, kN});
    // D = (2, 3, 4), D.N = 6, N.N = 4: t = 1.5, the foot C + 1.5 N, into out
    // alone: B, C and N are only read.
    EXPECT_EQ(r.st0, 1.5);
    EXPECT_EQ(r.fpu_top, 7u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kOut, 1.0f).f32(kOut + 4, 4.0f).f32(kOut + 8, 1.0f)));
    // A dot product past the single range (4e38) divides as it stands on
    // the x87 stack: t = 1, the foot N itself.
    put_vec(kB, 2e19f, 0.0f, 0.0f);
    put_vec(kC, 0.0f, 0.0f, 0.0f);
    put_vec(kN, 2e19f, 0.0f, 0.0f);
    EXPECT_EQ(leaf(0x449860, {kOut, kB, kC, kN}).st0, 1.0);
    EXPECT_EQ(vec_bits(kOut), (std::array<std::uint32_t, 3>{nc_bits(2e19f), 0, 0}));
    put_vec(kB, 3.0f, 4.0f, 5.0f);
    put_vec(kC, 1.0f, 1.0f, 1.0f);
    put_vec(kN, 0.0f, 2.0f, 0.0f);
    // A NaN component is not below the threshold: the line path runs.
    put_vec(kN, NAN, 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(leaf(0x449860, {0, kB, kC, kN}).st0));
}

TEST_F(NetworkCarsAnglesTest, TableLookups) {
    f.block(0x780200, 0x40);
    f.block(0x957A60, 0x48);
    constexpr std::uint32_t kLane2 = kNcData + 0x200;
    f.put32(0x780228 + 8, kLane2);
    for (std::uint16_t i = 0; i < 8; ++i) f.memory.put16(kLane2 + 2 * i, static_cast<std::uint16_t>(0x8000 + 17 * i));
    auto r = leaf(0x401810, {2, 5});
    EXPECT_EQ(r.eax, 0x8000u + 85u);
    EXPECT_EQ(r.ecx, 2u);
    EXPECT_EQ(r.edx, kLane2);
    EXPECT_EQ(static_cast<std::int16_t>(r.eax), static_cast<std::int16_t>(0x8055));
    // The native twin over the same lane table.
    EXPECT_EQ(r.eax & 0xFFFF, driving::course_length(f.memory.bytes(kLane2, 16), 5, true));
    // The whole polygon word indexes the table, and its upper half stays
    // in EAX.
    f.block(kLane2 + 0x20000, 0x10);
    f.memory.put16(kLane2 + 0x20004, 0x4321);
    EXPECT_EQ(leaf(0x401810, {2, 0x00010002}).eax, 0x00014321u);
    // Polygon -1 reads nothing, not even the lane table of a lane that has
    // none.
    r = leaf(0x401810, {3, 0xFFFFFFFF});
    EXPECT_EQ(r.eax, 0xFFFF0000u);
    EXPECT_EQ(r.ecx, 0x0ECC0ECCu);
    // A lane that is not loaded reads low memory: a fault.
    EXPECT_THROW(leaf(0x401810, {3, 4}), std::exception);

    f.put32(0x780208 + 4, 1234);
    EXPECT_EQ(leaf(0x43D4C0, {1}).eax, 1234u);

    f.put32(0x957A6C + 12, 0x0ABCDEF0);
    f.put32(0x957AA0, 3);
    EXPECT_EQ(leaf(0x42E030, {3}).eax, 0x0ABCDEF0u);
    EXPECT_EQ(leaf(0x42E030, {0xFFFFFFFF}).eax, 0x0ABCDEF0u);

    EXPECT_EQ(leaf(0x4164F0, {}, 0x659930, 0x200).eax, 0x201u);
}

}  // namespace
}  // namespace velora::test

namespace velora::test {
namespace {

// The runtime's conversion: ST(0) toward zero into EDX:EAX whatever the
// rounding mode, popped.
TEST_F(NetworkCarsAnglesTest, RuntimeFloatToInteger) {
    struct Case {
        double v;
        std::uint64_t want;
    };
    for (const Case& c : std::vector<Case>{{-2.75, static_cast<std::uint64_t>(-2)},
                                           {5e12 + 0.5, 5000000000000ull},
                                           {0.999, 0}}) {
        f.fpu = {c.v};
        const auto r = leaf(0x582194, {});
        EXPECT_EQ((std::uint64_t{r.edx} << 32) | r.eax, c.want) << c.v;
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(r.ecx, 0x0ECC0ECCu);
    }
    f.fpu.clear();
}

// The grid cell and the course type history, run within the set.
TEST_F(NetworkCarsAnglesTest, GridCellAndCourseTypeHistory) {
    for (const auto& [x, want] : std::vector<std::pair<float, std::uint32_t>>{{-3072.0f, 0}, {-3049.0f, 0}, {-3048.0f, 257}}) {
        EXPECT_EQ(leaf(0x43CB40, {nc_bits(x), nc_bits(x)}).eax, want) << x;
    }
    f.block(0x7801A0, 0xA8);
    std::uint32_t predicted = 0;
    for (int i = 0; i < 16; ++i) {
        f.registers.edx = 2;
        predicted = leaf(0x43CBC0, {}).eax;
    }
    f.registers.edx = 0xD0D0D0D0;
    EXPECT_EQ(predicted, 1u);
    EXPECT_EQ(f.u32(0x78023C), 1u);
}

}  // namespace
}  // namespace velora::test
