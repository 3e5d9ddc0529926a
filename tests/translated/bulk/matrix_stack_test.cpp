// The matrix stack's translated routines: unit and loaded rotation, scale,
// three-angle rotation, perspective, the sine-cosine rotations, and the
// removal of a vector's normal component. The D3DX imports are the bridge's
// own answers, so no routine here reaches the call service.
#include <algorithm>
#include <cmath>
#include <string>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using Matrix = std::array<float, 16>;

constexpr std::uint32_t kSlots = 0x89A560, kRecord = 0x89B560;
constexpr std::uint32_t kArena = 0xFD00000;  // where the bridge maps a native stack's slots
constexpr std::uint32_t kVector = 0x0C000000, kNormal = 0x0C000010, kOut = 0x0C000020, kSource = 0x0C000040;

// A matrix with no zero and no two equal entries.
Matrix distinct(float base) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = base + 0.375f * static_cast<float>(i) - 2.5f * static_cast<float>(i % 3);
    return m;
}

Matrix multiply(const Matrix& a, const Matrix& b) { return driving::pc_d3dx_matrix_multiply(a, b); }
float sine(float a) { return static_cast<float>(driving::x87_sin(driving::X87(a))); }
float cosine(float a) { return static_cast<float>(driving::x87_cos(driving::X87(a))); }
// The D3DX rotations, from the single-precision sine and cosine.
Matrix rotation_x(float a) {
    const float s = sine(a), c = cosine(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
Matrix rotation_y(float a) {
    const float s = sine(a), c = cosine(a);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}
Matrix rotation_z(float a) {
    const float s = sine(a), c = cosine(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
Matrix from_view(void (*fill)(driving::Bytes, float, float, float, float), float a, float b, float c, float d) {
    Matrix m{};
    fill(driving::Bytes(reinterpret_cast<std::uint8_t*>(m.data()), 64), a, b, c, d);
    return m;
}
Matrix scaling(float x, float y, float z) {
    Matrix m{};
    driving::pc_d3dx_matrix_scaling(driving::Bytes(reinterpret_cast<std::uint8_t*>(m.data()), 64), x, y, z);
    return m;
}

class MatrixStackTest : public RaceSetupTest {
protected:
    std::uint32_t current = kSlots + 64 * 3;
    Matrix start = distinct(1.25f);
    std::vector<std::uint8_t> record;

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kSlots, 64 * 64 + 16);
        f.block(kVector, 0x100);
        f.image32(0x62806C, {f32(1.0f)});
        f.put32(kRecord, kSlots);
        f.put32(kRecord + 8, 3);
        f.put32(kRecord + 12, 64);
        use(current);
        for (std::uint32_t k = 0; k < 64; ++k)
            if (kSlots + 64 * k != current) put_matrix(kSlots + 64 * k, distinct(100.0f + static_cast<float>(k)));
    }
    void use(std::uint32_t m) {
        current = m;
        f.put32(kRecord + 4, m);
        put_matrix(m, start);
        record = f.read(kRecord, 16);
    }
    // Runs a routine of the stack: it removes nothing, answers nobody but
    // the bridge, leaves the record and every other slot as they were, and
    // writes no guest byte outside its output (`out_bytes` at `out`; the
    // current matrix when `out` is 0), whose whole value the row states.
    TranslatedFixture::Result run(std::uint32_t x86, const std::vector<std::uint32_t>& args, std::uint32_t out = 0,
                                  std::uint32_t out_bytes = 64) {
        if (out == 0) out = current;
        std::vector<Matrix> others;
        for (std::uint32_t k = 0; k < 64; ++k)
            if (kSlots + 64 * k != current) others.push_back(matrix(kSlots + 64 * k));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(x86, 0x0ECC0ECC, args);
        for (const auto& [at, v] : diff.changed())
            EXPECT_TRUE(at >= out && at - out < out_bytes) << std::hex << x86 << ": a write at " << at;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_TRUE(f.calls.empty());
        EXPECT_EQ(f.read(kRecord, 16), record);
        std::size_t i = 0;
        for (std::uint32_t k = 0; k < 64; ++k)
            if (kSlots + 64 * k != current) { EXPECT_EQ(bits(matrix(kSlots + 64 * k)), bits(others[i++])) << k; }
        return r;
    }
};

TEST_F(MatrixStackTest, UnitRotationOnEitherStore) {
    f.block(kArena, 0x400);
    for (const std::uint32_t at : {current, kArena + 0x40}) {
        use(at);
        const auto r = run(0x40A0A0, {});
        Matrix want = start;
        for (const int i : {0, 5, 10}) want[i] = 1.0f;
        for (const int i : {1, 2, 4, 6, 8, 9}) want[i] = 0.0f;
        EXPECT_EQ(bits(matrix(at)), bits(want));
        EXPECT_EQ(r.eax, at);
        EXPECT_EQ(r.ecx, 0u);
    }
}

TEST_F(MatrixStackTest, LoadRotationClearsTheProjectiveColumn) {
    const Matrix source = distinct(-40.0f);
    put_matrix(kSource, source);
    const auto r = run(0x40A190, {kSource});
    Matrix want = start;
    for (const int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) want[i] = source[i];
    for (const int i : {3, 7, 11}) want[i] = 0.0f;
    EXPECT_EQ(bits(matrix(current)), bits(want));
    EXPECT_EQ(bits(matrix(kSource)), bits(source));
    EXPECT_EQ(r.eax, current + 40);
}

TEST_F(MatrixStackTest, ProductsAreTheImportsInTheirOrder) {
    const float x = 0.3f, y = -1.1f, z = 2.5f;
    const float s = sine(0.7f), c = cosine(0.7f);
    putf(kVector, 2.0f);
    putf(kVector + 4, -3.0f);
    putf(kVector + 8, 0.7f);
    const struct {
        const char* what;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        Matrix want;
    } cases[] = {
        {"scale", 0x40A3A0, {kVector}, multiply(scaling(2.0f, -3.0f, 0.7f), start)},
        {"three angles", 0x40A470, {f32(x), f32(y), f32(z)},
         multiply(rotation_x(x), multiply(rotation_y(y), multiply(rotation_z(z), start)))},
        {"perspective", 0x40A950, {f32(0.9f), f32(4.0f / 3.0f), f32(0.5f), f32(3000.0f)},
         from_view(driving::pc_d3dx_perspective_fov_rh, 0.9f, 4.0f / 3.0f, 0.5f, 3000.0f)},
        {"about y", 0x40A9B0, {f32(s), f32(c)}, multiply(Matrix{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}, start)},
        {"about z", 0x40AA50, {f32(s), f32(c)}, multiply(Matrix{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, start)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        use(current);
        const auto r = run(k.x86, k.args);
        EXPECT_EQ(bits(matrix(current)), bits(k.want));
        EXPECT_EQ(r.eax, current);
    }
    // The angles rotate in the order Z, Y, X: swapping them changes the result.
    EXPECT_NE(bits(multiply(rotation_x(x), multiply(rotation_y(y), multiply(rotation_z(z), start)))),
              bits(multiply(rotation_z(z), multiply(rotation_y(y), multiply(rotation_x(x), start)))));
}

// The sine-cosine rotations give what the bridge's rotation imports give for
// the angle, reached through the three-angle rotation with the other two
// angles 0, whose identity factors multiply exactly.
TEST_F(MatrixStackTest, SineCosineRotationsMatchTheRotationImports) {
    for (const float a : {0.3f, -2.0f, 3.1415927f, 1000.5f}) {
        SCOPED_TRACE(a);
        use(current);
        run(0x40A470, {0, f32(a), 0});
        const Matrix through_import = matrix(current);
        use(current);
        run(0x40A9B0, {f32(sine(a)), f32(cosine(a))});
        EXPECT_EQ(bits(matrix(current)), bits(through_import));

        use(current);
        run(0x40A470, {0, 0, f32(a)});
        const Matrix z_import = matrix(current);
        use(current);
        run(0x40AA50, {f32(sine(a)), f32(cosine(a))});
        EXPECT_EQ(bits(matrix(current)), bits(z_import));
    }
    use(current);
    run(0x40A470, {0, 0, 0});
    EXPECT_EQ(bits(matrix(current)), bits(start));
}

// Whatever the caller's esp, the local matrix lies on a 16-byte boundary
// below it, and the routine's frame is gone when it returns.
TEST_F(MatrixStackTest, LocalMatrixIsSixteenByteAligned) {
    putf(kVector, 2.0f);
    putf(kVector + 4, 3.0f);
    putf(kVector + 8, 4.0f);
    const float s = 0.6f, c = 0.8f;
    const struct {
        const char* what;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        Matrix local;  // the last matrix the routine builds on its stack
    } cases[] = {
        {"scale", 0x40A3A0, {kVector}, scaling(2.0f, 3.0f, 4.0f)},
        {"three angles", 0x40A470, {f32(0.25f), f32(0.5f), f32(0.75f)}, rotation_x(0.25f)},
        {"about y", 0x40A9B0, {f32(s), f32(c)}, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}},
        {"about z", 0x40AA50, {f32(s), f32(c)}, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& k : cases) {
        std::vector<std::uint32_t> args = k.args;
        std::vector<std::uint32_t> seen;
        for (std::uint32_t padding = 0; padding < 4; ++padding) {
            SCOPED_TRACE(std::string(k.what) + " with " + std::to_string(padding) + " words more");
            clear_stack_top();
            use(current);
            run(k.x86, args);
            const auto places = stack_places(k.local);
            ASSERT_EQ(places.size(), 1u);
            EXPECT_EQ(places[0] % 16, 0u);
            seen.push_back(places[0]);
            args.push_back(0);  // one word more moves the caller's esp by 4
        }
        // Four entry alignments give no more than two places 16 bytes apart.
        for (const std::uint32_t a : seen) EXPECT_LE(a - std::min(seen[0], seen[3]), 16u) << k.what;
    }
}

TEST_F(MatrixStackTest, VectorLosesItsComponentAlongTheNormal) {
    using V = std::array<float, 3>;
    // The game's order, each step rounded to single: (vy ny + vx nx) + vz nz.
    const auto expected = [](const V& v, const V& n) {
        const float d = (v[1] * n[1] + v[0] * n[0]) + v[2] * n[2];
        return V{v[0] - d * n[0], v[1] - d * n[1], v[2] - d * n[2]};
    };
    const struct {
        const char* what;
        V v, n;
        bool in_place;
        V want;
    } cases[] = {
        {"normal along y", {1, 2, 3}, {0, 1, 0}, false, {1, 0, 3}},
        {"in place", {3, 4, 5}, {0.6f, 0.8f, 0}, true, expected({3, 4, 5}, {0.6f, 0.8f, 0})},
        // (1e8 - 1e8) + 1 = 1, where 1e8 + (-1e8 + 1) would give 0.
        {"summed in its order", {1e8f, 1e8f, 1}, {-1, 1, 1}, false, {1e8f + 1, 1e8f - 1, 0}},
        {"oblique", {-2.5f, 7.125f, 0.3f}, {0.267261f, 0.534522f, 0.801784f}, false,
         expected({-2.5f, 7.125f, 0.3f}, {0.267261f, 0.534522f, 0.801784f})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The word after each vector holds another value, so that a
            // write past the three components shows.
            putf(kVector + 4 * i, i < 3 ? k.v[i] : -55.0f);
            putf(kNormal + 4 * i, i < 3 ? k.n[i] : -66.0f);
            putf(kOut + 4 * i, -77.0f);
        }
        const std::uint32_t out = k.in_place ? kVector : kOut;
        const auto r = run(0x40F280, {out, kVector, kNormal}, out, 12);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fl(out + 4 * i)), std::bit_cast<std::uint32_t>(k.want[i])) << i;
            EXPECT_EQ(fl(kNormal + 4 * i), k.n[i]);
        }
        if (!k.in_place) {
            for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fl(kVector + 4 * i), k.v[i]);
        }
        EXPECT_EQ(r.eax, kVector);
        EXPECT_EQ(r.ecx, kNormal);
        EXPECT_EQ(r.edx, out);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
