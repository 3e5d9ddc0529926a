// The wall face built from a wall polygon's corners, the push of the body
// out of the wall and the weighted contact point, on a wall standing along
// the x axis at z = 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/wall_contact.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// The four corners are both the input and the output of the face builder. The call writes its
// results over them, so each case needs a fresh set.
struct Corners {
    std::array<std::array<float, 3>, 4> p;
    // The views point into p without owning it, 12 bytes for each corner. What the builder writes
    // through them therefore shows in p, and the Corners object must outlive the views.
    std::array<Bytes, 4> views() {
        return {Bytes(p[0].data(), 12), Bytes(p[1].data(), 12), Bytes(p[2].data(), 12), Bytes(p[3].data(), 12)};
    }
};

// Corners in the wall polygon's order: one end (P0 low, P1 high), then the
// other end (P2 high, P3 low).
Corners wall_along_x() { return {{{{0, 0, 0}, {0, 5, 0}, {10, 5, 0}, {10, 0, 0}}}}; }

struct FaceCase {
    const char* what;
    float body_z;
    std::array<float, 3> normal, in_front, on_wall;
};

// The face comes back in the corner slots: the wall point in P0, the normal in P1 and the point
// 0.01 in front in P2. With the body at z = 1 the front point is the low corner (10, 0, 0) plus
// 0.01 times (0, 0, 1), which gives (10, 0, 0.01).
TEST(WallFace, NormalFacesTheBodySide) {
    const FaceCase cases[] = {
        {"body in front (+z): points swapped", 1.0f, {-0.0f, 0, 1}, {10, 0, 0.01f}, {10, 5, 0}},
        {"body on the midpoint line: test value 0 swaps too", 0.0f, {-0.0f, 0, 1}, {10, 0, 0.01f}, {10, 5, 0}},
        {"body behind (-z): points kept", -1.0f, {-0.0f, 0, -1}, {0, 0, -0.01f}, {0, 0, 0}},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Corners w = wall_along_x();
        calc_coli_wall_face(3.0f, c.body_z, w.views());
        for (int k = 0; k < 3; ++k) {
            // Comparing bits tells -0.0 from 0.0, which a float comparison would take as equal.
            // The expected normals carry a negative zero in x.
            EXPECT_EQ(bits(w.p[1][k]), bits(c.normal[k])) << k;
            EXPECT_EQ(bits(w.p[2][k]), bits(c.in_front[k])) << k;
            EXPECT_EQ(bits(w.p[0][k]), bits(c.on_wall[k])) << k;
        }
    }
}

TEST(WallFace, ShortViewRefusedBeforeAnyWrite) {
    Corners w = wall_along_x();
    std::array<Bytes, 4> v = w.views();
    // Only the last view is short, so a builder that checked each view just as it used it could
    // already have overwritten the earlier corners.
    v[3].size = 11;
    EXPECT_THROW(calc_coli_wall_face(3.0f, 1.0f, v), std::out_of_range);
    EXPECT_EQ(w.p[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(w.p[1], (std::array<float, 3>{0, 5, 0}));
}

// A matrix stack over a small arena, its current matrix the identity.
struct Stack {
    // The arena is declared before s because members are initialised in that order and s takes its
    // pointer and size. A copied Stack would still point into the first one's arena.
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 4);
    PcMatrixStack s{arena.data(), arena.size(), 0, 0, 4};
    Stack() { pc_matrix_identity(s); }
};

// The face after the body at +z: n = (0, 0, 1), A 0.01 in front, B on it.
std::array<float, 9> face_plus_z() { return {0, 0, 1, 10, 0, 0.01f, 10, 5, 0}; }

// The layout is a signed count at 0, then 12 bytes for each point from 4 on, so the y of point 1
// lies at 4 + 12 + 4 = 20. The count is stored as given and may disagree with the room, which lets
// the tests pass 0, -7 or 40. The points must not outnumber the room.
std::vector<std::uint8_t> hit_list(std::int32_t count, const std::vector<std::array<float, 3>>& points,
                                   std::size_t room) {
    std::vector<std::uint8_t> out(4 + 12 * room);
    Bytes v(out.data(), out.size());
    v.puti(0, count);
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k) v.putf(4 + 12 * i + 4 * k, points[i][k]);
    return out;
}

struct PushCase {
    const char* what;
    std::int32_t count;
    std::vector<std::array<float, 3>> points;
    // Point 0 owns bit 31, point 1 bit 30 and so on down, so the first two points together give
    // 0xC0000000.
    std::uint32_t mask;
    float depth;
};

// A point less than 0.01 in front of the wall sets its bit, but only one behind the wall adds
// depth. In the first case z = -0.2 and z = 0.005 set two bits, and the depth is 0.2 from the
// first alone. Where the count is 0 or negative, the second point at -3 would give depth 3 if it
// were read.
TEST(WallPushOut, DepthAndMask) {
    const PushCase cases[] = {
        {"one point 0.2 behind the wall, one in the skin", 2, {{0, 0, -0.2f}, {0, 0, 0.005f}}, 0xC0000000u, 0.2f},
        {"only the skin: mask without a push", 1, {{0, 0, 0.005f}}, 0x80000000u, 0.0f},
        {"clear of the wall", 1, {{0, 0, 1.0f}}, 0u, 0.0f},
        {"count 0 reads one point", 0, {{0, 0, -0.5f}, {0, 0, -3.0f}}, 0x80000000u, 0.5f},
        {"negative count reads one point", -7, {{0, 0, -0.5f}, {0, 0, -3.0f}}, 0x80000000u, 0.5f},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        CarBlocks b;
        // A place away from zero shows that the push is added to it: z goes from 3 to 3.2 in the
        // first case while x and y stay. The points are carried by the stack's matrix, here the
        // identity, so this place does not alter the depth.
        b.vec(b.pw(), 64, 1.0f, 2.0f, 3.0f);
        std::array<float, 9> face = face_plus_z();
        std::vector<std::uint8_t> hits = hit_list(c.count, c.points, c.points.size());
        Stack st;
        // One 64-bit result carries both answers: the mask in the low half and the bits of the
        // float depth in the high half.
        const std::uint64_t r =
            push_outpos_mat_obsolete(b.pw(), Bytes(face.data(), 36), Bytes(hits.data(), hits.size()), st.s);
        EXPECT_EQ(static_cast<std::uint32_t>(r), c.mask);
        EXPECT_EQ(static_cast<std::uint32_t>(r >> 32), bits(c.depth));
        EXPECT_EQ(b.pw().f32(64), 1.0f);
        EXPECT_EQ(b.pw().f32(68), 2.0f);
        EXPECT_EQ(bits(b.pw().f32(72)), bits(3.0f + c.depth));
    }
}

// The mask has 32 bits, one for each point, and a larger count is cut to that. The list holds
// exactly 32 points, so reading a 33rd would run past its view.
TEST(WallPushOut, CountFortyReadsThirtyTwoPoints) {
    std::vector<std::array<float, 3>> points(32, {0, 0, 1.0f});
    points[31] = {0, 0, -0.25f};  // the last point read
    CarBlocks b;
    std::array<float, 9> face = face_plus_z();
    Stack st;
    std::vector<std::uint8_t> hits = hit_list(40, points, 32);
    ASSERT_EQ(hits.size(), 4u + 384u);
    const std::uint64_t r =
        push_outpos_mat_obsolete(b.pw(), Bytes(face.data(), 36), Bytes(hits.data(), hits.size()), st.s);
    EXPECT_EQ(static_cast<std::uint32_t>(r), 1u);  // bit 31 - 31
    EXPECT_EQ(static_cast<std::uint32_t>(r >> 32), bits(0.25f));

    hits.pop_back();  // 4 + 383 bytes: one byte short of 32 points
    EXPECT_THROW(push_outpos_mat_obsolete(b.pw(), Bytes(face.data(), 36), Bytes(hits.data(), hits.size()), st.s),
                 std::out_of_range);
}

TEST(WallPushOut, BodyMatrixCarriesThePoints) {
    // The body moved 0.3 back through the wall: a point at the body origin
    // lies 0.3 behind it.
    CarBlocks b;
    std::array<float, 9> face = face_plus_z();
    Stack st;
    pc_matrix_set_translation(st.s, {0, 0, -0.3f});
    // Under the identity this point would lie on the wall with depth 0, so the whole 0.3 comes
    // from the matrix.
    std::vector<std::uint8_t> hits = hit_list(1, {{0, 0, 0}}, 1);
    const std::uint64_t r =
        push_outpos_mat_obsolete(b.pw(), Bytes(face.data(), 36), Bytes(hits.data(), hits.size()), st.s);
    EXPECT_EQ(static_cast<std::uint32_t>(r >> 32), bits(0.3f));
}

struct PressCase {
    const char* what;
    std::uint32_t mask;
    std::vector<std::array<float, 3>> points;
    bool result;
    std::array<float, 3> out;
};

// With v = (0, 0, -1) a point's weight comes out as its z. For (0, 0, 1) and (4, 0, 3) the weights
// are 1 and 3, so x = (0 + 12) / 4 = 3 and z = (1 + 9) / 4 = 2.5. A point with negative weight is
// skipped even when its mask bit is set.
TEST(WallContactPoint, WeightedByPressure) {
    const PressCase cases[] = {
        {"two equal pressing points meet halfway", 0xC0000000u, {{1, 0, 1}, {3, 0, 1}}, true, {2, 0, 1}},
        {"the deeper point weighs more", 0xC0000000u, {{0, 0, 1}, {4, 0, 3}}, true, {3, 0, 2.5f}},
        {"a point not pressing is left out", 0xC0000000u, {{1, 0, 1}, {9, 0, -1}}, true, {1, 0, 1}},
        {"an unmasked point is left out", 0x40000000u, {{9, 0, 1}, {1, 0, 2}}, true, {1, 0, 2}},
        {"mask 0 writes zeros", 0u, {{1, 0, 1}}, false, {0, 0, 0}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        CarBlocks b;
        b.identity_body();
        std::array<float, 3> v{0, 0, -1};
        // The sevens make a write visible, including the zeros expected for mask 0.
        std::array<float, 3> out{7, 7, 7};
        std::vector<std::uint8_t> hits =
            hit_list(static_cast<std::int32_t>(c.points.size()), c.points, c.points.size());
        Stack st;
        const bool r = coli_set_obsolete(b.pw(), Bytes(v.data(), 12), Bytes(hits.data(), hits.size()), c.mask, st.s,
                                         Bytes(out.data(), 12));
        EXPECT_EQ(r, c.result);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], c.out[k]) << k;
        // The stack must be back at its starting level whether or not a contact point was found.
        EXPECT_EQ(st.s.offset, 0);
        EXPECT_EQ(st.s.depth, 0);
    }
}

TEST(WallContactPoint, TwelvePairsFitThirteenDoNot) {
    for (std::int32_t n : {12, 13}) {
        SCOPED_TRACE(n);
        CarBlocks b;
        b.identity_body();
        std::array<float, 3> v{0, 0, -1};
        std::array<float, 3> out{7, 7, 7};
        // All points are equal, so their weighted mean is the point itself however many are
        // counted.
        std::vector<std::uint8_t> hits = hit_list(n, std::vector<std::array<float, 3>>(n, {1, 0, 1}), n);
        Stack st;
        auto call = [&] {
            return coli_set_obsolete(b.pw(), Bytes(v.data(), 12), Bytes(hits.data(), hits.size()), 0xFFFFFFFFu, st.s,
                                     Bytes(out.data(), 12));
        };
        if (n == 12) {
            EXPECT_TRUE(call());
            EXPECT_EQ(out, (std::array<float, 3>{1, 0, 1}));
        } else {
            try {
                call();
                ADD_FAILURE() << "thirteen pairs accepted";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "ColiSetObsolete exceeds original 12-hit local storage");
            }
            // The thirteenth pair is refused before the output is touched.
            EXPECT_EQ(out, (std::array<float, 3>{7, 7, 7}));
        }
    }
}

struct RefusalCase {
    const char* what;
    bool null_physical;
    std::int32_t limit;
    std::size_t arena;
    // A std::string makes the comparison with what() go by content; two char pointers would be
    // compared by address.
    std::string text;
};

// In the second case the limit of 4 would allow a push, but 64 bytes hold just one matrix. The
// next would start at byte 64, which the message gives in hex as +40.
TEST(WallContactPoint, RefusalsBeforeAnyWrite) {
    const RefusalCase cases[] = {
        {"null physical view", true, 4, 256, "null byte view"},
        {"the push would leave the arena", false, 4, 64, "PC field outside view (+40/40 of 40)"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        CarBlocks b;
        b.identity_body();
        std::array<float, 3> v{0, 0, -1};
        std::array<float, 3> out{7, 7, 7};
        std::vector<std::uint8_t> hits = hit_list(1, {{1, 0, 1}}, 1);
        std::vector<std::uint8_t> arena(c.arena);
        PcMatrixStack st{arena.data(), arena.size(), 0, 0, c.limit};
        try {
            coli_set_obsolete(c.null_physical ? Bytes() : b.pw(), Bytes(v.data(), 12), Bytes(hits.data(), hits.size()),
                              0x80000000u, st, Bytes(out.data(), 12));
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.text);
        }
        EXPECT_EQ(out, (std::array<float, 3>{7, 7, 7}));
    }
}

struct DotCase {
    std::array<float, 3> a, b;
    float expected;
};

TEST(WallHelpers, DotSumsZThenYThenX) {
    // Rounded step by step: z.z + y.y first, then x.x. With 2^24 in z the
    // unit in y is lost before x can cancel the large term.
    const DotCase cases[] = {
        {{1, 2, 3}, {4, 5, 6}, 32.0f},
        {{-16777216.0f, 1, 16777216.0f}, {1, 1, 1}, 0.0f},
        {{1, 1, 16777216.0f}, {-16777216.0f, 1, 1}, 0.0f},
    };
    // Summing x first would give 1 in the second case: -16777216 + 1 is exact, and adding 16777216
    // leaves 1. The expected 0 therefore pins the order.
    for (const DotCase& c : cases) {
        const CourseProbe a{c.a[0], c.a[1], c.a[2]}, b{c.b[0], c.b[1], c.b[2]};
        EXPECT_EQ(dot(a, b).stored(), c.expected);
    }
}

TEST(WallHelpers, CopyThreeChecksEachWord) {
    std::array<std::uint32_t, 3> src{1, 2, 3};
    std::array<std::uint32_t, 3> dst{9, 9, 9};
    copy3(Bytes(dst.data(), 12), Bytes(src.data(), 12));
    EXPECT_EQ(dst, src);
    dst = {9, 9, 9};
    // The third word needs bytes 8 to 11 and the view ends after 10. The copy checks word by word,
    // so a refusal can leave the target partly written.
    EXPECT_THROW(copy3(Bytes(dst.data(), 10), Bytes(src.data(), 12)), std::out_of_range);
    // The first two words went before the third was refused.
    EXPECT_EQ(dst, (std::array<std::uint32_t, 3>{1, 2, 9}));
}

}  // namespace
}  // namespace velora::test_vehicle
