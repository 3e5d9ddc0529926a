// The network-car set's vector routines: the game's own groupings of each
// sum, the length floor of the unit vector, the scaling to a length and the
// projection, outputs that are inputs, and the native twins of the unit
// vector and the normalisation on the same bytes.
#include <cmath>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/x87.h"
#include "network_cars_fixture.h"
#include "support/guest_ranges.h"
#include "support/twin_rulings_traffic.h"
#include "vehicle/x87_vector.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kA = kNcData, kB = kNcData + 0x10, kOut = kNcData + 0x20;
using V3 = std::array<std::uint32_t, 3>;

V3 vb(float x, float y, float z) { return {nc_bits(x), nc_bits(y), nc_bits(z)}; }

class NetworkCarsVectorTest : public NetworkCarsTest {
protected:
    // The word after the argument words `first`, `second` in the top 4 KiB
    // of the guest stack, where the fixture pushed them.
    std::uint32_t third_slot(std::uint32_t first, std::uint32_t second) const {
        for (std::uint32_t a = kNcStackBase + 0xF000; a + 12 <= kNcStackBase + platform::kGuestStackSize; a += 4)
            if (f.u32(a) == first && f.u32(a + 4) == second) return f.u32(a + 8);
        ADD_FAILURE() << "arguments not found on the guest stack";
        return 0;
    }
};

TEST_F(NetworkCarsVectorTest, UnitVectorMultipliesByTheReciprocalAboveTheFloor) {
    struct Case {
        float x, y, z;
        float length;
        bool scaled;
    };
    const std::vector<Case> cases = {
        {1.0f, 0.0f, 6.0f, 6.08276272f, true},
        {0.0f, 0.0f, 0.0f, 0.0f, false},
        {0.00005f, 0.0f, 0.0f, 0.00005f, false},
        {NAN, 1.0f, 0.0f, NAN, false},
        {-3.0f, 4.0f, 0.0f, 5.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        put_vec(kA, c.x, c.y, c.z);
        f.put32(kA + 12, nc_bits(2.0f));  // the word after the vector, so a write past it shows
        driving::CourseProbe twin{c.x, c.y, c.z};
        const double native = driving::pc_unit_vector_40eeb0(twin).value;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x40EEB0, {kA});
        // Scaled, the vector's three words (as one write: a zero component
        // stays zero); below the floor, nothing.
        std::vector<std::uint8_t> scaled(12);
        const V3 want = vb(twin.x, twin.y, twin.z);
        std::memcpy(scaled.data(), want.data(), 12);
        EXPECT_TRUE(diff.wrote(c.scaled ? test_support::GuestWrites().bytes(kA, scaled) : test_support::GuestWrites()));
        EXPECT_EQ(r.fpu_top, 7u);
        EXPECT_EQ(r.ecx, kA);
        EXPECT_EQ(r.eax, 0x0EAA0EAAu);
        if (std::isnan(c.length)) {
            EXPECT_TRUE(std::isnan(r.st0));
        } else {
            EXPECT_EQ(r.st0, static_cast<double>(c.length));
        }
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.st0), std::bit_cast<std::uint64_t>(native));
    }
    // The reciprocal times 6, one unit above 6 divided by the length.
    put_vec(kA, 1.0f, 0.0f, 6.0f);
    leaf(0x40EEB0, {kA});
    EXPECT_EQ(fl(kA + 8), 0.986393929f);
    EXPECT_NE(fl(kA + 8), 6.0f / 6.08276272f);
}

TEST_F(NetworkCarsVectorTest, GroupingsOfLengthAndDistanceDiffer) {
    put_vec(kA, 0.1f, 0.2f, 0.3f);
    put_vec(kB, 0.0f, 0.0f, 0.0f);
    auto r = leaf(0x40F0E0, {kA});
    EXPECT_EQ(r.st0, static_cast<double>(0.374165773f));
    EXPECT_EQ(r.eax, kA);
    r = leaf(0x40F140, {kA, kB});
    EXPECT_EQ(r.st0, static_cast<double>(0.374165744f));
    EXPECT_EQ(r.eax, kA);
    EXPECT_EQ(r.ecx, kB);
    r = leaf(0x40F110, {kA});
    using driving::X87;
    EXPECT_EQ(r.st0, ((X87(0.1f) * X87(0.1f) + X87(0.2f) * X87(0.2f)) + X87(0.3f) * X87(0.3f)).value);
    EXPECT_EQ(r.fpu_top, 7u);
    put_vec(kB, 3.0f, -1.0f, 2.0f);
    r = leaf(0x40EFD0, {kA, kB});
    EXPECT_EQ(r.st0, ((X87(0.2f) * X87(-1.0f) + X87(0.3f) * X87(2.0f)) + X87(0.1f) * X87(3.0f)).value);
    EXPECT_EQ(r.eax, kA);
    EXPECT_EQ(r.ecx, kB);
}

TEST_F(NetworkCarsVectorTest, SumsDifferencesAndScaling) {
    struct Case {
        const char* name;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::uint32_t written;
        V3 want;
        std::uint32_t eax, ecx, edx;
    };
    const std::uint32_t kEdx = 0xD0D0D0D0;
    const std::vector<Case> cases = {
        {"add in place", 0x40EF10, {kA, kB}, kA, vb(1.5f + 0.25f, -2.0f + 8.0f, 1e-8f + 1.0f), kA, kB, kEdx},
        {"add", 0x40EF40, {kOut, kA, kB}, kOut, vb(1.5f + 0.25f, -2.0f + 8.0f, 1e-8f + 1.0f), kA, kB, kOut},
        {"subtract in place", 0x40EF70, {kA, kB}, kA, vb(1.5f - 0.25f, -2.0f - 8.0f, 1e-8f - 1.0f), kA, kB, kEdx},
        {"subtract", 0x40EFA0, {kOut, kA, kB}, kOut, vb(1.5f - 0.25f, -2.0f - 8.0f, 1e-8f - 1.0f), kA, kB, kOut},
        {"scale", 0x40F050, {kOut, kA, nc_bits(-0.5f)}, kOut, vb(-0.75f, 1.0f, -5e-9f), kA, kOut, kEdx},
        {"scale in place", 0x40F050, {kA, kA, nc_bits(3.0f)}, kA, vb(4.5f, -6.0f, 3e-8f), kA, kA, kEdx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_vec(kA, 1.5f, -2.0f, 1e-8f);
        put_vec(kB, 0.25f, 8.0f, 1.0f);
        put_vec(kOut, 9.0f, 9.0f, 9.0f);
        // The words after the vectors patterned, so a write past one shows.
        for (const std::uint32_t v : {kA, kB, kOut}) f.put32(v + 12, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(c.x86, c.args);
        // The written vector alone: its inputs are only read.
        std::vector<std::uint8_t> want(12);
        std::memcpy(want.data(), c.want.data(), 12);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(c.written, want)));
        EXPECT_EQ(r.eax, c.eax);
        EXPECT_EQ(r.ecx, c.ecx);
        EXPECT_EQ(r.edx, c.edx);
        EXPECT_EQ(r.fpu_top, 0u);
    }
}

TEST_F(NetworkCarsVectorTest, CrossProductIntoAnInput) {
    put_vec(kA, 1.0f, 2.0f, 3.0f);
    put_vec(kB, -4.0f, 0.5f, 6.0f);
    const auto r = leaf(0x40EFF0, {kA, kA, kB});
    const V3 want = vb(2.0f * 6.0f - 3.0f * 0.5f, 3.0f * -4.0f - 1.0f * 6.0f, 1.0f * 0.5f - 2.0f * -4.0f);
    EXPECT_EQ(vec_bits(kA), want);
    EXPECT_EQ(r.eax, kA);
    EXPECT_EQ(r.edx, want[1]);
    EXPECT_EQ(r.ecx, want[2]);
}

TEST_F(NetworkCarsVectorTest, WeightedSumFormsEveryProductFirst) {
    using driving::X87;
    put_vec(kA, 1.0f, 0.1f, -3.0f);
    put_vec(kB, 2.0f, 0.7f, 5.0f);
    const auto r = leaf(0x40F180, {kB, kA, nc_bits(0.5f), kB, nc_bits(0.25f)});
    EXPECT_EQ(r.eax, kB);
    const float ax[3] = {1.0f, 0.1f, -3.0f}, bx[3] = {2.0f, 0.7f, 5.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fl(kB + 4 * i), (X87(0.5f) * X87(ax[i]) + X87(0.25f) * X87(bx[i])).stored()) << i;
}

TEST_F(NetworkCarsVectorTest, ScaleToALengthLeavesTheFpuAsFound) {
    struct Case {
        float x, y, z, s;
        bool scaled;
    };
    for (const Case& c : std::vector<Case>{{3.0f, 0.0f, -4.0f, 10.0f, true}, {0.0f, 0.0f, 0.0f, 2.0f, false},
                                           {-1.0f, 2.0f, -0.5f, 0.0f, true}}) {
        put_vec(kA, c.x, c.y, c.z);
        put_vec(kOut, 9.0f, 9.0f, 9.0f);
        // The traffic rulings name the short vector, whose EAX the native
        // row does not give, and only it.
        EXPECT_EQ(test_support::traffic_rulings::short_vector_status_word(f.memory, 0x40F080, kA), !c.scaled);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(0x40F080, {kOut, kA, nc_bits(c.s)});
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_EQ(r.ecx, kA);
        if (!c.scaled) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a short vector writes nothing";
            // The status word of the comparison: C0 for below, TOP one
            // value down; the upper half kept.
            EXPECT_EQ(r.eax & 0xFFFF0000u, 0x0EAA0000u);
            EXPECT_EQ(r.eax & 0x4500u, 0x0100u);
            continue;
        }
        EXPECT_EQ(r.eax, kOut);
        using driving::X87;
        const X87 len = driving::x87_sqrt((X87(c.x) * X87(c.x) + X87(c.y) * X87(c.y)) + X87(c.z) * X87(c.z));
        const X87 k = X87(c.s) / len;
        const V3 scaled = vb((k * X87(c.x)).stored(), (k * X87(c.y)).stored(), (k * X87(c.z)).stored());
        std::vector<std::uint8_t> want(12);
        std::memcpy(want.data(), scaled.data(), 12);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kOut, want)));
    }
    // s = 0 keeps the signs of v.
    put_vec(kA, -1.0f, 2.0f, -0.5f);
    leaf(0x40F080, {kOut, kA, nc_bits(0.0f)});
    EXPECT_EQ(vec_bits(kOut), (V3{0x80000000u, 0u, 0x80000000u}));
}

TEST_F(NetworkCarsVectorTest, ProjectionKeepsTheSquareInItsThirdSlot) {
    using driving::X87;
    struct Case {
        float cx, cy, cz;
        bool zero;
    };
    // c.x = 1e20: its square overflows a single, and the sum takes the
    // square as stored (infinite), so the projection is 0.
    for (const Case& c : std::vector<Case>{{0.001f, 0.0f, 0.0f, true}, {0.0f, 0.0f, 0.0f, true}, {2.0f, -1.0f, 0.5f, false},
                                           {NAN, 0.0f, 0.0f, false}, {1e20f, 0.0f, 0.0f, false},
                                           {1e20f, 3.0f, -2.0f, false}}) {
        SCOPED_TRACE(c.cx);
        put_vec(kA, 3.0f, 4.0f, -1.0f);
        put_vec(kB, c.cx, c.cy, c.cz);
        put_vec(kOut, 9.0f, 9.0f, 9.0f);
        const auto r = leaf(0x40F1F0, {kOut, kA, kB});
        EXPECT_EQ(r.eax, kOut);
        // The third argument's slot, just above the two others, holds c.x
        // squared in place of c's address.
        EXPECT_EQ(third_slot(kOut, kA), nc_bits((X87(c.cx) * X87(c.cx)).stored()));
        if (c.zero) {
            EXPECT_EQ(vec_bits(kOut), (V3{0, 0, 0}));
            EXPECT_EQ(r.ecx, 0u);
            continue;
        }
        EXPECT_EQ(r.ecx, kB);
        const X87 q = (X87(c.cy) * X87(c.cy) + X87(c.cz) * X87(c.cz)) + X87((X87(c.cx) * X87(c.cx)).stored());
        const X87 d = (X87(4.0f) * X87(c.cy) + X87(-1.0f) * X87(c.cz)) + X87(3.0f) * X87(c.cx);
        const X87 k = d / q;
        const V3 want = vb((k * X87(c.cx)).stored(), (k * X87(c.cy)).stored(), (k * X87(c.cz)).stored());
        EXPECT_EQ(vec_bits(kOut), want);
        // The native twin over the same vectors.
        const driving::CourseProbe twin = driving::partial_vector_x87({3.0f, 4.0f, -1.0f}, {c.cx, c.cy, c.cz});
        EXPECT_EQ(vec_bits(kOut), vb(twin.x, twin.y, twin.z));
    }
}

TEST_F(NetworkCarsVectorTest, NormaliseThroughTheMathsImportMatchesItsTwin) {
    for (const auto& v : std::vector<driving::CourseProbe>{{3.0f, 4.0f, 12.0f}, {0.0f, 1.0f, 0.0f}, {1e-30f, 0.0f, 0.0f}}) {
        put_vec(kA, v.x, v.y, v.z);
        const auto r = leaf(0x40EF00, {kA});
        EXPECT_EQ(r.eax, kA);
        const driving::CourseProbe twin = driving::pc_normalize_vector_40ef00(v);
        EXPECT_EQ(vec_bits(kA), vb(twin.x, twin.y, twin.z));
    }
}

}  // namespace
}  // namespace velora::test
