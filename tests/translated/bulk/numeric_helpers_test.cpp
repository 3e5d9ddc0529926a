// The small numeric helpers: truncation, the counter interval, the side of a
// point against a segment and the straddle test, and the success report.
#include <cmath>
#include <limits>

#include "race_setup_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Checks each helper by its register and stack effects as well as its answer: the starting eax is
// often a marker value, so a result that leaves part of the register behind shows up. The counter
// and factor words are guest memory the tests rewrite for each case, while the scale is placed in
// the image. The segment and the two points share one small block. None of the helpers may call
// out, so every test ends by requiring an empty call list.
constexpr std::uint32_t kNow = 0x7D2690, kThen = 0x7D26A0, kFactor = 0x7D2688, kScale = 0x628098;
constexpr std::uint32_t kSegment = 0x0C000000, kP = 0x0C000010, kQ = 0x0C000018;

class NumericHelpersTest : public RaceSetupTest {
protected:
    // The base set-up runs first, then the blocks are added. The first covers the factor and both
    // counters, the second the segment and both points.
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7D2680, 0x30);
        f.block(kSegment, 0x40);
    }
    // Low word first, as a little-endian 64-bit value or double is laid out.
    void put64(std::uint32_t a, std::uint64_t v) {
        f.put32(a, static_cast<std::uint32_t>(v));
        f.put32(a + 4, static_cast<std::uint32_t>(v >> 32));
    }
    void put_points(std::uint32_t a, std::initializer_list<float> xy) {
        std::uint32_t o = 0;
        for (const float v : xy) putf(a + 4 * o++, v);
    }
};

// NaN, infinity and values outside the signed 32-bit range give 0x80000000, the same word as the
// valid minimum -2^31, so a caller cannot tell these apart from the answer.
TEST_F(NumericHelpersTest, TruncationRemovesItsArgument) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x;
        std::uint32_t eax;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, static_cast<std::uint32_t>(-2)},
        {-0.5f, 0},
        {2147483520.0f, 2147483520u},  // the largest float below 2^31
        {2147483648.0f, 0x80000000u},
        {-2147483648.0f, 0x80000000u},  // the in-range minimum
        {nan, 0x80000000u},
        {-std::numeric_limits<float>::infinity(), 0x80000000u},
        {1e10f, 0x80000000u},
    };
    for (const auto& k : cases) {
        const auto r = f.run(0x4493B0, 0, {f32(k.x)}, 0x12345678);
        EXPECT_EQ(r.eax, k.eax) << k.x;
        EXPECT_EQ(r.removed, 4u) << k.x;
        // A top of 0 means no value was left on the floating-point stack; the answer travels in
        // eax.
        EXPECT_EQ(r.fpu_top, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NumericHelpersTest, CounterInterval) {
    const std::uint64_t scale = std::bit_cast<std::uint64_t>(1000.0);
    f.image32(kScale, {static_cast<std::uint32_t>(scale), static_cast<std::uint32_t>(scale >> 32)});
    const double below_one = std::nextafter(1.0, 0.0);  // 1 - 2^-53
    // Each product is close to no single-precision midpoint here, so the
    // double product narrowed to float is the single-precision product.
    const auto times_scale = [](float first) { return static_cast<float>(static_cast<double>(first) * 1000.0); };
    // Two roundings are modelled: the difference times the factor is narrowed to float, and that
    // float times 1000 is narrowed again. For 12345678 ticks at 1e-7 this gives about 1234.57.
    const auto oracle = [&](std::int64_t d, double factor) {
        return times_scale(static_cast<float>(static_cast<double>(d) * factor));
    };
    // This needs 54 significant bits, one more than a double holds, so its expected value is
    // written out below instead of going through the oracle.
    const std::uint64_t big = (std::uint64_t{1} << 62) + (std::uint64_t{1} << 39) + (std::uint64_t{1} << 38) + 512;
    const struct {
        const char* what;
        std::uint64_t now, then;
        double factor;
        float st0;
    } cases[] = {
        {"equal", 0x0000000500000007, 0x0000000500000007, 1e-7, 0.0f},
        {"ticks to milliseconds", 12345678 + 1000, 1000, 1e-7, oracle(12345678, 1e-7)},
        {"borrow into the high word", 0x0000000100000000, 0x0000000000000001, 0.3, oracle(0xFFFFFFFF, 0.3)},
        {"backwards", 10, 15, 0.25, -1250.0f},
        // Beyond 2^53 the difference is loaded exactly; its product with
        // 1 - 2^-53 lies just below the midpoint 2^62 + 2^39 + 2^38, where a
        // product first rounded to 64 bits would round to even, upward.
        {"64-bit difference", big, 0, below_one, times_scale(std::ldexp(1.0f, 62) + std::ldexp(1.0f, 39))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        put64(kNow, k.now);
        put64(kThen, k.then);
        put64(kFactor, std::bit_cast<std::uint64_t>(k.factor));
        const auto r = f.run(0x449E30, 0x0ECC0ECC, {}, 0xEEEE);
        const std::uint64_t d = k.now - k.then;
        // The integer difference is also left in eax and ecx, low and high. For 10 - 15 they hold
        // 0xFFFFFFFB and 0xFFFFFFFF.
        EXPECT_EQ(r.eax, static_cast<std::uint32_t>(d));
        EXPECT_EQ(r.ecx, static_cast<std::uint32_t>(d >> 32));
        EXPECT_EQ(r.fpu_top, 7u);  // one value pushed
        // Compared as bits, so the match is exact and a negative zero would fail the equal case.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)), std::bit_cast<std::uint32_t>(k.st0));
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NumericHelpersTest, SideAndStraddle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With this direction the cross product 10 * (y - 1) - 5 * (x - 1) gives 30 for (3, 5), -70
    // for (3, -5) and 0 for (21, 11), matching the expected signs.
    put_points(kSegment, {1, 1, 11, 6});  // A, B: direction (10, 5)
    const struct {
        const char* what;
        float px, py;
        std::uint32_t side;
    } points[] = {
        {"left", 3, 5, 1},
        {"right", 3, -5, 0xFFFFFFFF},
        {"on the line beyond B", 21, 11, 0},
        {"on the line before A", -9, -4, 0},
        {"not a number", nan, 0, 0},
    };
    for (const auto& p : points) {
        put_points(kP, {p.px, p.py});
        const auto r = f.run(0x449C40, kP, {}, kSegment);
        EXPECT_EQ(r.eax, p.side) << p.what;
    }
    for (const auto& p : points)
        for (const auto& q : points) {
            SCOPED_TRACE(std::string(p.what) + " / " + q.what);
            put_points(kP, {p.px, p.py});
            put_points(kQ, {q.px, q.py});
            // The straddle test takes the segment in esi, whereas the side routine above takes it
            // in eax.
            f.registers.esi = kSegment;
            const auto r = f.run(0x449CD0, kP, {kQ}, 0x12345678);
            // Unsigned wrap keeps the sign rule: right with right is 0xFFFFFFFF squared, which
            // wraps to 1, so the answer is 0. Left with right gives -1 and the answer 1. A point
            // on the line or not a number has side 0, which counts as straddling with every
            // partner.
            const std::int32_t product = static_cast<std::int32_t>(p.side * q.side);
            EXPECT_EQ(r.eax, product < 1 ? 1u : 0u);
            EXPECT_EQ(r.removed, 0u);
        }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NumericHelpersTest, SuccessReportSetsOnlyAl) {
    // The start 0x2FF tells setting al to 1 apart from adding 1, which would give 0x300, and from
    // or-ing 1 in, which would leave 0x2FF.
    for (const auto& [in, out] : {std::pair{0x200u, 0x201u}, {0x2FFu, 0x201u}, {0xFFFFFF00u, 0xFFFFFF01u}}) {
        const auto r = f.run(0x4164F0, 0, {}, in);
        EXPECT_EQ(r.eax, out);
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
