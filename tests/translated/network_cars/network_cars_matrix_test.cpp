// The network-car set's matrix stack: pushes and pops at and past the
// limit, the identity, copies out and in, composition, the inverse, the
// translations and rotations, and points through and into the current
// frame, each beside the native stack's own operation on the same bytes.
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <functional>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "network_cars_fixture.h"
#include "support/guest_ranges.h"
#include "support/twin_rulings_traffic.h"

namespace velora::test {
namespace {

using Matrix = std::array<float, 16>;

constexpr std::uint32_t kSource = kNcData, kVec = kNcData + 0x100, kOut = kNcData + 0x110;

Matrix distinct(float base) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = base + 0.375f * static_cast<float>(i) - 2.5f * static_cast<float>(i % 3);
    return m;
}
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A rotation about Y by a quarter turn and a translation: rigid.
constexpr Matrix kRigid = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3.5f, -2.25f, 10.0f, 1};

class NetworkCarsMatrixTest : public NetworkCarsTest {
protected:
    void SetUp() override {
        NetworkCarsTest::SetUp();
        for (std::uint32_t k = 0; k < 64; ++k) put_matrix(kNcSlots + 64 * k, distinct(100.0f + static_cast<float>(k)));
        stack_at(3, 3);
    }
    // The native stack over a copy of the guest slots, in the record's state.
    driving::PcMatrixStack native(std::vector<std::uint8_t>& arena) const {
        arena = f.read(kNcSlots, 64 * 64);
        driving::PcMatrixStack s;
        s.arena = arena.data();
        s.size = arena.size();
        s.offset = static_cast<std::int64_t>(current()) - kNcSlots;
        s.depth = depth();
        s.limit = static_cast<std::int32_t>(f.u32(kNcLimit));
        return s;
    }
public:
    driving::Bytes view(std::uint32_t a) { return f.memory.bytes(a, 64); }
};

TEST_F(NetworkCarsMatrixTest, PushesFillTheNextSlotBelowTheLimit) {
    put_matrix(kSource, distinct(-7.0f));
    struct Case {
        const char* name;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        Matrix filled;
        std::uint32_t eax_moved;  // 0: the new current matrix
        std::uint32_t ecx_moved;
    };
    const Matrix start = matrix(kNcSlots + 64 * 3);
    const std::vector<Case> cases = {
        {"duplicate", 0x409EF0, {}, start, 0, 0},
        {"unit", 0x409F30, {}, kIdentity, 0, 0x3F800000},
        {"load", 0x409F90, {kSource}, distinct(-7.0f), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack_at(3, 3);
        put_matrix(kNcSlots + 64 * 4, distinct(104.0f));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(c.x86, c.args);
        // The next slot filled, the record moved to it; no other slot.
        std::vector<std::uint8_t> filled(64);
        std::memcpy(filled.data(), c.filled.data(), 64);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .bytes(kNcSlots + 64 * 4, filled)
                                   .u32(kNcRecord, kNcSlots + 64 * 4)
                                   .u32(kNcDepth, 4)));
        EXPECT_EQ(r.eax, c.eax_moved == 0 ? kNcSlots + 64 * 4 : c.eax_moved);
        EXPECT_EQ(r.ecx, c.ecx_moved);
        EXPECT_EQ(f.u32(kNcLimit), 64u);
    }
}

TEST_F(NetworkCarsMatrixTest, PushAtTheLimitCountsOnlyAndTheNextPopMovesDown) {
    for (const std::uint32_t x86 : {0x409EF0u, 0x409F30u, 0x409F90u}) {
        SCOPED_TRACE(x86);
        stack_at(63, 63);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(x86, x86 == 0x409F90 ? std::vector<std::uint32_t>{kSource} : std::vector<std::uint32_t>{});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kNcDepth, 64))) << "the depth counted, nothing else";
        EXPECT_EQ(r.eax, 64u);
        EXPECT_EQ(r.ecx, 64u);
        // The depth and the current matrix disagree from here on, as the
        // game leaves them.
        leaf(0x40A010, {});
        EXPECT_EQ(depth(), 63);
        EXPECT_EQ(current(), kNcSlots + 64 * 62);
    }
}

TEST_F(NetworkCarsMatrixTest, PopBelowZeroKeepsTheMatrixAndEveryRegister) {
    stack_at(5, 0);
    f.registers.edx = 0x12345678;
    f.registers.ebx = 0x0B0B0B0B;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = leaf(0x40A010, {}, 0x0C0C0C0C, 0x0A0A0A0A);
    // The depth alone: the current matrix, its slot and every other stay.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kNcDepth, 0xFFFFFFFFu)));
    EXPECT_EQ(r.eax, 0x0A0A0A0Au);
    EXPECT_EQ(r.ecx, 0x0C0C0C0Cu);
    EXPECT_EQ(r.edx, 0x12345678u);
    // The following push makes the depth 0 and copies the current matrix
    // one slot up.
    const Matrix five = matrix(kNcSlots + 64 * 5);
    leaf(0x409EF0, {});
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(current(), kNcSlots + 64 * 6);
    EXPECT_EQ(bits(matrix(kNcSlots + 64 * 6)), bits(five));
}

// A matrix's 64 bytes, as a write states them.
std::vector<std::uint8_t> matrix_bytes(const Matrix& m) {
    std::vector<std::uint8_t> out(64);
    std::memcpy(out.data(), m.data(), 64);
    return out;
}

TEST_F(NetworkCarsMatrixTest, IdentityCopiesAndLoads) {
    using test_support::GuestDiff, test_support::GuestWrites;
    const std::uint32_t m = current();
    auto diff = GuestDiff::writable(f.memory);
    auto r = leaf(0x40A020, {});
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(m, matrix_bytes(kIdentity))));
    EXPECT_EQ(r.eax, m);
    EXPECT_EQ(r.ecx, 0x3F800000u);

    put_matrix(m, distinct(9.0f));
    diff = GuestDiff::writable(f.memory);
    r = leaf(0x40A0D0, {0});
    EXPECT_EQ(r.eax, m);
    EXPECT_EQ(r.ecx, 0x0ECC0ECCu);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "no copy without a destination";
    diff = GuestDiff::writable(f.memory);
    r = leaf(0x40A0D0, {kOut});
    EXPECT_EQ(r.eax, kOut);
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(kOut, matrix_bytes(distinct(9.0f)))));

    put_matrix(kSource, distinct(-3.0f));
    diff = GuestDiff::writable(f.memory);
    r = leaf(0x40A170, {kSource}, 0x0ECC0ECC, 0x0EAA0EAA);
    // The current slot alone: the record (current, depth) stays.
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(m, matrix_bytes(distinct(-3.0f)))));
    EXPECT_EQ(r.eax, 0x0EAA0EAAu);
    EXPECT_EQ(r.ecx, 0u);
}

TEST_F(NetworkCarsMatrixTest, CompositionAndInverse) {
    const std::uint32_t m = current();
    const Matrix start = distinct(1.25f);
    put_matrix(m, start);
    put_matrix(kSource, distinct(0.5f));
    auto r = leaf(0x40A220, {kSource});
    EXPECT_EQ(r.eax, m);
    EXPECT_EQ(bits(matrix(m)), bits(driving::pc_d3dx_matrix_multiply(distinct(0.5f), start)));

    // M = current: the product squares it.
    put_matrix(m, start);
    leaf(0x40A220, {m});
    EXPECT_EQ(bits(matrix(m)), bits(driving::pc_d3dx_matrix_multiply(start, start)));

    put_matrix(m, kRigid);
    r = leaf(0x40A240, {});
    EXPECT_EQ(r.eax, m);
    Matrix inverse{};
    ASSERT_TRUE(driving::pc_d3dx_matrix_inverse(inverse, kRigid));
    EXPECT_EQ(bits(matrix(m)), bits(inverse));

    // A singular matrix answers 0 and stays.
    Matrix singular{};
    singular[0] = 2;
    put_matrix(m, singular);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    r = leaf(0x40A240, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a singular matrix writes nothing";
}

TEST_F(NetworkCarsMatrixTest, TranslationsComposeTheGivenOrNegatedWords) {
    const std::uint32_t m = current();
    struct Case {
        std::uint32_t x86;
        float x, y, z;
        std::array<std::uint32_t, 3> row;  // the translation row of T
    };
    const std::vector<Case> cases = {
        {0x40A2D0, 0.0f, 2.0f, -0.0f, {0, nc_bits(2.0f), 0x80000000}},
        {0x40A310, 0.0f, 2.0f, 0.0f, {0x80000000, nc_bits(-2.0f), 0x80000000}},
        {0x40A310, -1.5f, 0.25f, 7.0f, {nc_bits(1.5f), nc_bits(-0.25f), nc_bits(-7.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x86);
        put_matrix(m, kRigid);
        put_vec(kVec, c.x, c.y, c.z);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = leaf(c.x86, {kVec});
        EXPECT_EQ(r.eax, m);
        Matrix t = kIdentity;
        for (int i = 0; i < 3; ++i) std::memcpy(&t[12 + i], &c.row[i], 4);
        // The current matrix alone: the words are only read.
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().bytes(m, matrix_bytes(driving::pc_d3dx_matrix_multiply(t, kRigid)))));
    }
}

// The local matrix lies 16-aligned whatever the caller's stack: the
// rotations give the same bytes from any esp, and leave esp and ebp as they
// found them (the fixture checks both).
TEST_F(NetworkCarsMatrixTest, RotationsMatchTheNativeStack) {
    using Native = void (*)(driving::PcMatrixStack&, float);
    const std::vector<std::pair<std::uint32_t, Native>> rows = {
        {0x40A3E0, driving::pc_matrix_rotate_x}, {0x40A410, driving::pc_matrix_rotate_y}, {0x40A440, driving::pc_matrix_rotate_z}};
    for (const auto& [x86, twin] : rows)
        for (const float angle : {0.0f, 0.7f, -2.9f, 3.1415927f}) {
            SCOPED_TRACE(x86);
            put_matrix(current(), distinct(angle));
            std::vector<std::uint8_t> arena;
            driving::PcMatrixStack s = native(arena);
            EXPECT_FALSE(test_support::traffic_rulings::rotation_outside_sincos_domain(x86, nc_bits(angle)));
            const auto r = leaf(x86, {nc_bits(angle)});
            twin(s, angle);
            EXPECT_EQ(r.eax, current());
            EXPECT_EQ(f.read(kNcSlots, 64 * 64), arena);
        }
    // Past the sine's domain the twins part as the traffic rulings say: the
    // game's maths import turns by the operand the x87 leaves, the native
    // stack refuses; 2^63 is the first angle the ruling names, NaN none.
    for (const auto& [x86, twin] : rows)
        for (const float angle : {0x1p63f, -std::numeric_limits<float>::infinity(), 0x1.fffffep62f,
                                  std::numeric_limits<float>::quiet_NaN()}) {
            SCOPED_TRACE(testing::Message() << x86 << " " << angle);
            const bool ruled = test_support::traffic_rulings::rotation_outside_sincos_domain(x86, nc_bits(angle));
            EXPECT_EQ(ruled, std::isinf(angle) || std::fabs(angle) >= 0x1p63f);
            put_matrix(current(), distinct(0.5f));
            std::vector<std::uint8_t> arena;
            driving::PcMatrixStack s = native(arena);
            EXPECT_NO_THROW(leaf(x86, {nc_bits(angle)}));
            if (ruled) {
                EXPECT_THROW(twin(s, angle), std::domain_error);
                continue;
            }
            twin(s, angle);
            const std::vector<std::uint8_t> translated = f.read(kNcSlots, 64 * 64);
            EXPECT_TRUE(translated == arena ||
                        test_support::traffic_rulings::nan_words_only(translated.data(), arena.data(), arena.size()));
        }
}

// One table of stack operations, each run here and by the native stack on
// the same bytes: the slots, the depth and the current matrix agree.
TEST_F(NetworkCarsMatrixTest, StackOperationsMatchTheNativeStack) {
    put_matrix(kSource, distinct(-11.0f));
    struct Row {
        const char* name;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::function<void(driving::PcMatrixStack&, NetworkCarsMatrixTest&)> twin;
    };
    const std::vector<Row> rows = {
        {"push", 0x409EF0, {}, [](auto& s, auto&) { driving::pc_matrix_push(s); }},
        {"push unit", 0x409F30, {}, [](auto& s, auto&) { driving::pc_matrix_push_unit(s); }},
        {"push load", 0x409F90, {kSource}, [](auto& s, auto& t) { driving::pc_matrix_push_load(s, t.view(kSource)); }},
        {"pop", 0x40A010, {}, [](auto& s, auto&) { driving::pc_matrix_pop(s); }},
        {"identity", 0x40A020, {}, [](auto& s, auto&) { driving::pc_matrix_identity(s); }},
        {"load", 0x40A170, {kSource}, [](auto& s, auto& t) { driving::pc_matrix_load(s, t.view(kSource)); }},
        {"multiply", 0x40A220, {kSource}, [](auto& s, auto& t) { driving::pc_matrix_multiply_current(s, t.view(kSource)); }},
    };
    for (const Row& row : rows)
        for (const std::int32_t d : {0, 3, 63}) {
            SCOPED_TRACE(std::string(row.name) + " at depth " + std::to_string(d));
            stack_at(d, d);
            std::vector<std::uint8_t> arena;
            driving::PcMatrixStack s = native(arena);
            leaf(row.x86, row.args);
            row.twin(s, *this);
            EXPECT_EQ(f.read(kNcSlots, 64 * 64), arena);
            EXPECT_EQ(depth(), s.depth);
            EXPECT_EQ(current(), kNcSlots + static_cast<std::uint32_t>(s.offset));
        }
}

TEST_F(NetworkCarsMatrixTest, PointsThroughAndIntoTheCurrentFrame) {
    const std::uint32_t m = current();
    Matrix projective = kRigid;
    projective[3] = 0.5f;  // w varies with x: the point transform divides by it
    struct Case {
        Matrix current;
        float x, y, z;
    };
    for (const Case& c : std::vector<Case>{{kRigid, 1.0f, 2.0f, 3.0f}, {projective, 0.1f, -0.2f, 0.3f}, {distinct(0.3f), 5.0f, -6.0f, 7.5f}}) {
        put_matrix(m, c.current);
        put_vec(kVec, c.x, c.y, c.z);
        std::vector<std::uint8_t> arena;
        driving::PcMatrixStack s = native(arena);
        const driving::CourseProbe p{c.x, c.y, c.z};

        auto r = leaf(0x40A7D0, {kOut, kVec});
        EXPECT_EQ(r.eax, kOut);
        const driving::PcVec3 coord = driving::pc_d3dx_vec3_transform_coord({c.x, c.y, c.z}, c.current);
        EXPECT_EQ(vec_bits(kOut), (std::array<std::uint32_t, 3>{nc_bits(coord[0]), nc_bits(coord[1]), nc_bits(coord[2])}));
        if (c.current[3] == 0) {
            const driving::CourseProbe q = driving::pc_matrix_point(s, p);
            EXPECT_EQ(vec_bits(kOut), (std::array<std::uint32_t, 3>{nc_bits(q.x), nc_bits(q.y), nc_bits(q.z)}));
        }

        r = leaf(0x40A820, {kOut, kVec});
        EXPECT_EQ(r.eax, kOut);
        const driving::CourseProbe d = driving::pc_matrix_vector(s, p);
        EXPECT_EQ(vec_bits(kOut), (std::array<std::uint32_t, 3>{nc_bits(d.x), nc_bits(d.y), nc_bits(d.z)}));

        // Into the frame, in place: the output may be the input.
        r = leaf(0x40A840, {kVec, kVec});
        EXPECT_EQ(r.eax, m);
        EXPECT_EQ(r.ecx, kVec);
        const driving::CourseProbe i = driving::pc_matrix_inverse_point(s, p);
        EXPECT_EQ(vec_bits(kVec), (std::array<std::uint32_t, 3>{nc_bits(i.x), nc_bits(i.y), nc_bits(i.z)}));
    }
    // A pure translation gives the rounded differences.
    Matrix t = kIdentity;
    t[12] = 0.1f, t[13] = 1e8f, t[14] = -3.0f;
    put_matrix(m, t);
    put_vec(kVec, 0.3f, 1.0f, -0.0f);
    leaf(0x40A840, {kOut, kVec});
    EXPECT_EQ(vec_bits(kOut), (std::array<std::uint32_t, 3>{nc_bits(0.3f - 0.1f), nc_bits(1.0f - 1e8f), nc_bits(3.0f)}));
}

}  // namespace
}  // namespace velora::test
