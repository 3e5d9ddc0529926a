// The render leaves of the bulk set: the particle works' emission vectors
// bit for bit, the glow block's index clamp and power of two, and the flag
// cloth step (its constraints in order, the fall, the short cloths) against
// the robots' native flag control on the same bytes.
#include <cmath>
#include <cstring>
#include <limits>

#include "bridge/d3dx_math.h"
#include "race_setup_fixture.h"
#include "robots/robot_flag.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kWorks = 0x8A8D18, kWorkBytes = 132;
constexpr u32 kVectors = 0x0C000000;

class RenderLeavesTest : public RaceSetupTest {};

TEST_F(RenderLeavesTest, EmissionVectorsCopyBitForBit) {
    f.block(kWorks, kWorkBytes * 6);
    f.block(kVectors, 0x40);
    const u32 nan = 0x7FC01234, negative_zero = 0x80000000, denormal = 0x00000001;
    const struct {
        u32 routine, index, base_at, spread_at;
        bool same;  // edx and ecx name the same three floats
    } cases[] = {
        {0x418230, 0, 0x14, 0x2C, false},
        {0x418230, 4, 0x14, 0x2C, false},
        {0x418270, 0, 0x20, 0x38, false},
        {0x418270, 4, 0x20, 0x38, true},
    };
    for (const auto& c : cases) {
        for (u32 a = kWorks; a < kWorks + kWorkBytes * 6; a += 4) f.put32(a, 0xEEEEEEEE);
        const u32 base = kVectors, spread = c.same ? kVectors : kVectors + 16;
        f.put32(base, nan), f.put32(base + 4, negative_zero), f.put32(base + 8, f32(1.5f));
        if (!c.same) f.put32(spread, f32(-2.0f)), f.put32(spread + 4, denormal), f.put32(spread + 8, nan);
        f.registers.edx = base;
        const u32 work = kWorks + kWorkBytes * c.index;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, spread, {}, c.index);
        EXPECT_EQ(r.eax, work + c.spread_at) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
        // The two vectors bit for bit into the work, and nothing else of
        // any work or of the vectors changes.
        test_support::GuestWrites wrote;
        for (u32 i = 0; i < 3; ++i)
            wrote.u32(work + c.base_at + 4 * i, f.u32(base + 4 * i)).u32(work + c.spread_at + 4 * i, f.u32(spread + 4 * i));
        EXPECT_TRUE(diff.wrote(wrote)) << std::hex << c.routine << " " << c.index;
    }
    EXPECT_EQ(kWorks + kWorkBytes * 4, 0x8A8F28u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(RenderLeavesTest, PowerOfTwoAndIndexClamp) {
    const struct {
        u32 n, rounded;
    } sizes[] = {{0, 0},     {1, 1},     {2, 2},     {3, 4},           {4, 4},    {5, 8},
                 {16, 16},   {17, 32},   {100, 128}, {257, 512},       {512, 512}, {513, 1024},
                 {1024, 1024}, {0x80000000u, 1024}, {0xFFFFFFFFu, 1024}};
    for (const auto& s : sizes) {
        const auto r = f.run(0x414730, 0x5A5A5A5A, {}, s.n);
        EXPECT_EQ(r.eax, s.rounded) << s.n;
        EXPECT_EQ(r.removed, 0u);
    }
    constexpr u32 kObject = 0x0C000100;
    f.block(kObject, 216);
    const struct {
        u32 field, eax, after;
    } clamps[] = {{0, 0, 0}, {10, 10, 10}, {5, 5, 5}, {0xFFFFFFFFu, 0, 0}, {11, 0, 0}, {0x80000000u, 0, 0}};
    for (const auto& c : clamps) {
        f.put32(kObject + 204, 0x11111111), f.put32(kObject + 212, 0x22222222);
        f.put32(kObject + 208, c.field);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x414710, kObject, {});
        EXPECT_EQ(r.eax, c.eax) << static_cast<std::int32_t>(c.field);
        // The index word clamped when out of range; its neighbours kept.
        test_support::GuestWrites wrote;
        if (c.after != c.field) wrote.u32(kObject + 208, c.after);
        EXPECT_TRUE(diff.wrote(wrote)) << static_cast<std::int32_t>(c.field);
    }
    EXPECT_TRUE(f.calls.empty());
}

// ---- Flag cloth ---------------------------------------------------------------

// 0x401070 leaves the image's f32 at 0x62806C in ST(0) as it is stored
// there, whatever the value, and touches no register.
TEST_F(RenderLeavesTest, TheConstantRoutineLoadsTheImagesWord) {
    f.image32(0x628060, {0, 0, 0, f32(0.0027222f)});
    const auto r = f.run(0x401070, 0x5555, {}, 0x1234);
    EXPECT_EQ(r.fpu_top, 7u);  // one value pushed
    EXPECT_EQ(f32(static_cast<float>(r.st0)), f32(0.0027222f));
    EXPECT_EQ(r.st0, static_cast<double>(0.0027222f));
    EXPECT_EQ(r.eax, 0x1234u);
    EXPECT_EQ(r.ecx, 0x5555u);
    EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
}

constexpr u32 kCloth = platform::kRobFlagCloth;  // 0x95B270, 5 x 7, 3,248 bytes
constexpr u32 kGlobals = 0x95AEA0;               // slack 0x95AEAC, drift 0x95AEB8
constexpr u32 kMatrixWord = 0x89B560;            // the matrix stack record; current at 0x89B564
constexpr u32 kMatrix = 0x0C001000;
constexpr u32 kConstants = 0x737710;  // fall 0x73771C x 0x737720, velocity factor 0x737724
constexpr float kSag = 0.0027222f;

u32 vertex(u32 row, u32 column, u32 columns = 5) { return kCloth + 12 + 92 * (row * columns + column); }

class ClothTest : public RenderLeavesTest {
protected:
    std::array<float, 16> hand{};

    void SetUp() override {
        RenderLeavesTest::SetUp();
        f.block(kCloth, 3248);
        f.block(kGlobals, 0x30);
        f.block(kMatrixWord, 16);
        f.block(kMatrix, 64);
        f.put32(kMatrixWord + 4, kMatrix);
        // A turn about y with a lift and a shift: row 0 moves off its rest.
        const float c = 0.8f, s = 0.6f;
        hand = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.25f, 1.5f, -0.75f, 1};
        put_matrix(kMatrix, hand);
        f.stand_in(0x401720, 0, [](TranslatedFixture& fx, const PcRaceCall& call) {
            platform::spring_401720_at(fx.memory, call.eax, call.ecx, call.edx, std::bit_cast<float>(call.args[0]));
            return call.eax;
        });
    }
    // The cloth as the robots' set-up builds it along a pole from p0 to p1,
    // with a direction and drift weight so every term of the step moves.
    void build(u32 columns, u32 rows) {
        constexpr u32 kPoles = 0x0C002000;
        f.block(kPoles, 24);
        const float pole[6] = {0.1f, 0.2f, 0.0f, 0.5f, 0.9f, 0.05f};
        for (u32 i = 0; i < 6; ++i) putf(kPoles + 4 * i, pole[i]);
        platform::rob_flag_cloth_401080(f.memory, kCloth, columns, rows, kPoles, kPoles + 12);
        for (u32 r = 0; r < rows; ++r)
            for (u32 c = 0; c < columns; ++c) {
                putf(vertex(r, c, columns) + 64, 0.3f);
                putf(vertex(r, c, columns) + 68, -0.1f);
                putf(vertex(r, c, columns) + 72, 0.2f);
            }
        putf(kCloth + 3244, 0.01f);
        putf(0x95AEAC, 0.002f);
        putf(0x95AEB8, 0.004f), putf(0x95AEBC, -0.0005f), putf(0x95AEC0, 0.001f);
    }
    // The image's fall factors and velocity factor; placed once a test.
    void constants(float fall_b, float fall_a, float factor) {
        f.image32(kConstants, {0, 0, 0, f32(fall_b), f32(fall_a), f32(factor)});
    }
    std::array<float, 3> at(u32 a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
};

// Row 0 is the rest position turned by the current matrix; with R <= 1 the
// other rows do not exist and nothing else is touched.
TEST_F(ClothTest, ShortClothsMoveOnlyRowZero) {
    for (const std::int32_t rows : {1, 0, -1}) {
        build(5, 2);
        f.put32(kCloth + 8, static_cast<u32>(rows));
        const std::vector<std::uint8_t> row1 = f.read(vertex(1, 0), 92 * 5);
        f.calls.clear();
        f.registers.ebx = kCloth;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x401490, 0, {});
        EXPECT_EQ(r.removed, 0u);
        // Row 0's positions and nothing else: row 1 as it was.
        test_support::GuestWrites wrote;
        for (u32 c = 0; c < 5; ++c) {
            const driving::PcVec3 want = driving::pc_d3dx_vec3_transform_coord(
                {fl(vertex(0, c) + 40), fl(vertex(0, c) + 44), fl(vertex(0, c) + 48)},
                hand);
            for (u32 i = 0; i < 3; ++i) wrote.f32(vertex(0, c) + 4 + 4 * i, want[i]);
        }
        EXPECT_TRUE(diff.wrote(wrote)) << rows;
        EXPECT_EQ(f.read(vertex(1, 0), 92 * 5), row1) << rows;
        EXPECT_TRUE(f.calls.empty()) << rows;
    }
}

// Each neighbour bit adds its constraint, in the order next row, left,
// right; the previous row's comes last whatever the bits.
TEST_F(ClothTest, ConstraintsInTheirOrder) {
    build(5, 3);
    constants(1.0f, kSag, 1.0f);
    const u32 v = vertex(1, 2);
    putf(v + 76, 0.11f), putf(v + 80, 0.22f), putf(v + 84, 0.33f), putf(v + 88, 0.44f);
    const float left = (driving::X87(0.002f) + driving::X87(0.33f)).stored();
    const float right = (driving::X87(0.002f) + driving::X87(0.44f)).stored();
    const struct {
        u32 bits;
        std::vector<std::pair<u32, float>> springs;  // neighbour position, rest length
    } cases[] = {
        {0, {{vertex(0, 2) + 4, 0.11f}}},
        {1, {{vertex(0, 2) + 4, 0.11f}}},
        {2, {{vertex(2, 2) + 4, 0.22f}, {vertex(0, 2) + 4, 0.11f}}},
        {4 | 8, {{vertex(1, 1) + 4, left}, {vertex(1, 3) + 4, right}, {vertex(0, 2) + 4, 0.11f}}},
        {15, {{vertex(2, 2) + 4, 0.22f}, {vertex(1, 1) + 4, left}, {vertex(1, 3) + 4, right}, {vertex(0, 2) + 4, 0.11f}}},
    };
    constexpr u32 kWork = 0x0C003000;
    f.block(kWork, 12);
    f.drop_stand_in(0x401720);
    f.stand_in(0x401720, 0);  // the constraint moves nothing here
    for (const auto& c : cases) {
        f.put32(v, c.bits | 0xFFFFFF00u);  // only the low byte holds the bits
        f.calls.clear();
        f.registers.ebx = v + 4;
        f.registers.esi = kWork;
        f.registers.edi = v;
        // The working position filled, so its store shows in every case.
        for (u32 i = 0; i < 3; ++i) f.put32(kWork + 4 * i, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4015E0, 0, {5, f32(0.01f)}, 0x95AEB8);
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(f.calls.size(), c.springs.size()) << c.bits;
        for (std::size_t i = 0; i < c.springs.size(); ++i) {
            const PcRaceCall& s = f.calls[i];
            EXPECT_EQ(s.eax, kWork) << c.bits << " " << i;
            EXPECT_EQ(s.ecx, c.springs[i].first) << c.bits << " " << i;
            EXPECT_EQ(s.args[0], f32(c.springs[i].second)) << c.bits << " " << i;
            // edx names a copy of the position before the step.
            EXPECT_NE(s.edx, v + 4);
            EXPECT_EQ(s.edx >> 16, kStackBase >> 16);
        }
        // With no constraint acting: w = ((p + t x weight) + velocity) +
        // drift, in the working position alone; the vertex is its caller's
        // to write.
        const driving::PcVec3 t = driving::pc_d3dx_vec3_transform_normal({0.3f, -0.1f, 0.2f},
                                                                         hand);
        test_support::GuestWrites wrote;
        for (u32 i = 0; i < 3; ++i) {
            using driving::X87;
            const float want = (((X87(fl(v + 4 + 4 * i)) + X87(t[i]) * X87(0.01f)) + X87(fl(v + 28 + 4 * i))) +
                                X87(fl(0x95AEB8 + 4 * i)))
                                   .stored();
            wrote.f32(kWork + 4 * i, want);
        }
        EXPECT_TRUE(diff.wrote(wrote)) << c.bits;
    }
}

// The y velocity loses the same fall every step, whatever the motion.
TEST_F(ClothTest, TheFallIsTheSameEveryStep) {
    build(5, 3);
    constants(0.125f, 0.5f, 2.0f);
    f.drop_stand_in(0x401720);
    f.stand_in(0x401720, 0);
    const u32 v = vertex(2, 4);
    for (const float vy : {0.0f, 3.0f, -1.25f}) {
        putf(v + 32, vy);
        const auto old = at(v + 4);
        // The working position the step integrates to, no constraint acting.
        using driving::X87;
        const driving::PcVec3 t = driving::pc_d3dx_vec3_transform_normal({0.3f, -0.1f, 0.2f}, hand);
        std::array<float, 3> now{};
        for (u32 i = 0; i < 3; ++i)
            now[i] = (((X87(old[i]) + X87(t[i]) * X87(0.01f)) + X87(fl(v + 28 + 4 * i))) + X87(fl(0x95AEB8 + 4 * i)))
                         .stored();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x401530, v, {}, kCloth);
        EXPECT_EQ(r.removed, 0u);
        // The vertex's new velocity and its position, the working one;
        // nothing else.
        test_support::GuestWrites wrote;
        for (u32 i = 0; i < 3; ++i) {
            X87 want = (X87(now[i]) - X87(old[i])) * X87(2.0f);
            if (i == 1) want = want - X87(0.5f) * X87(0.125f);
            wrote.f32(v + 28 + 4 * i, want.stored()).f32(v + 4 + 4 * i, now[i]);
        }
        EXPECT_TRUE(diff.wrote(wrote)) << vy;
    }
}

// Sixty steps through the set and through the robots' own flag control,
// from the same bytes: the same cloth, bit for bit.
TEST_F(ClothTest, SixtyStepsMatchTheNativeFlagControl) {
    build(5, 7);
    constants(1.0f, kSag, 1.0f);  // the velocity factor 1 and the robots' fall of kSag
    // The native control reads the same globals and the hand's matrix.
    std::vector<std::uint8_t> cloth = f.read(kCloth, 3248), globals = f.read(kGlobals, 0x30);
    std::vector<std::uint8_t> mesh(1688), arena(64 * 4);
    platform::PcRaceMemory native;
    native.map(kCloth, cloth.data(), cloth.size());
    native.map(kGlobals, globals.data(), globals.size());
    native.map(platform::kRobFlagIndices, mesh.data(), mesh.size());
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    driving::pc_matrix_push_load(stack, driving::Bytes(reinterpret_cast<std::uint8_t*>(hand.data()), 64));
    platform::PcRaceContext ctx{native, stack, nullptr, nullptr};
    f.registers.ebx = kCloth;
    for (int step = 0; step < 60; ++step) {
        f.run(0x401490, 0, {});
        platform::rob_flag_ctrl_402140(ctx);
    }
    for (u32 r = 0; r < 7; ++r)
        for (u32 c = 0; c < 5; ++c) {
            const u32 p = vertex(r, c);
            for (u32 o : {4u, 8u, 12u, 28u, 32u, 36u, 52u, 56u, 60u})
                ASSERT_EQ(f.u32(p + o), native.u32(p + o)) << r << " " << c << " +" << o;
        }
    // And it moved: the bottom row hangs away from where it started.
    EXPECT_NE(f.u32(vertex(6, 0) + 8), f.u32(vertex(0, 0) + 8));
    // Rows 1 to 5: 3 + 4 + 4 + 4 + 3 constraints; row 6 has no next row.
    EXPECT_EQ(f.calls_to(0x401720).size(), 60u * (5u * 18u + 13u));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
