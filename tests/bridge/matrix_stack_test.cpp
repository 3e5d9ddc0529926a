/*
 * Runs the matrix stack over small float arrays and checks slots, counters, error texts and
 * arithmetic, mostly bit for bit against reference formulas. An Arena owns the memory, while the
 * stack holds a raw pointer into it, a byte offset to the current 64-byte matrix, a depth and a
 * limit. Tests often set the offset and depth by hand to reach a state, run an operation, then
 * read the slots directly to see what was written. Offset and depth can drift apart, because some
 * pushes and pops change the count without moving, so both are checked.
 */
#include "bridge/pc_matrix_stack.h"

#include "tests/bridge/matrix_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velora::driving;
using namespace vlr_test;

namespace {

// An arena of `slots` matrices, each slot filled with a distinct marker
// matrix so that copies and stray writes show.
struct Arena {
    // Owns the memory that stack.arena points into. The vector must not be resized after
    // construction, and a copied Arena would still point at the floats of the one it was copied
    // from.
    std::vector<float> floats;
    PcMatrixStack stack;

    Arena(int slots, int limit) : floats(static_cast<std::size_t>(slots) * 16) {
        for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(1000 + i);
        stack.arena = reinterpret_cast<std::uint8_t*>(floats.data());
        // The size is in bytes: two slots are 32 floats, or 128 bytes, with slots at offsets 0 and
        // 64.
        stack.size = floats.size() * 4;
        stack.limit = limit;
    }
    // Reads a slot straight from the vector, whatever the stack's offset is, so a test can inspect
    // neighbours of the current matrix. The index is not checked and must lie inside the arena.
    PcMatrix16 at(int slot_index) const {
        PcMatrix16 m;
        std::memcpy(m.data(), floats.data() + 16 * slot_index, 64);
        return m;
    }
    void put(int slot_index, const PcMatrix16& m) { std::memcpy(floats.data() + 16 * slot_index, m.data(), 64); }
    // Follows the stack's offset, unlike at(), so the result depends on the pushes and pops made
    // so far.
    PcMatrix16 current() const {
        PcMatrix16 m;
        pc_matrix_get(stack, Bytes(m.data(), 64));
        return m;
    }
};

// Gives sixteen distinct values, so a misplaced element shows: sample(-3) runs from -3 to 0.75 in
// steps of 0.25.
PcMatrix16 sample(float base) {
    PcMatrix16 m;
    for (int i = 0; i < 16; ++i) m[i] = base + static_cast<float>(i) * 0.25f;
    return m;
}

// ---- push and pop ----

TEST(MatrixStack, PushAndPopFollowTheGameAtTheLimit) {
    // Push raises the depth first and compares the new value with the limit. With limit 2 the
    // first push gives 1 and moves, the second gives 2 and stays. Pop cannot tell which pushes
    // moved, so two pops take 128 bytes off an offset that rose by 64.
    Arena a(4, 2);
    const PcMatrix16 slot0 = a.at(0);
    struct Step {
        const char* op;
        std::int64_t offset;
        std::int32_t depth;
    };
    const Step steps[] = {
        {"push", 64, 1},   // copies slot 0 into slot 1
        {"push", 64, 2},   // at the limit: only counts
        {"pop", 0, 1},     // one slot back for every counted push...
        {"pop", -64, 0},   // ...so the stack now points below the arena
    };
    for (const Step& s : steps) {
        if (std::string(s.op) == "push")
            pc_matrix_push(a.stack);
        else
            pc_matrix_pop(a.stack);
        EXPECT_EQ(a.stack.offset, s.offset) << s.op;
        EXPECT_EQ(a.stack.depth, s.depth) << s.op;
    }
    // Pops move the offset but leave the popped slot's contents in place, so the copy made by the
    // first push can still be read.
    EXPECT_TRUE(same(a.at(1), slot0));
    // The pop itself accepted the offset of -64. The refusal comes when the current matrix is next
    // addressed.
    EXPECT_EQ(thrown<std::out_of_range>([&] { a.stack.current(); }), "matrix pointer precedes explicit native arena");
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_matrix_identity(a.stack); }),
              "matrix pointer precedes explicit native arena");
}

// The lambdas give the three pushes one signature, and the flags say where the new matrix comes
// from: the slot below, the identity or the given source.
TEST(MatrixStack, PushKindsFillTheNewSlot) {
    PcMatrix16 src = sample(-3.0f);
    struct Case {
        const char* name;
        void (*push)(PcMatrixStack&, Bytes);
        bool from_source, unit;
    };
    const Case cases[] = {
        {"push", [](PcMatrixStack& s, Bytes) { pc_matrix_push(s); }, false, false},
        {"push_unit", [](PcMatrixStack& s, Bytes) { pc_matrix_push_unit(s); }, false, true},
        {"push_load", [](PcMatrixStack& s, Bytes b) { pc_matrix_push_load(s, b); }, true, false},
    };
    for (const Case& c : cases) {
        Arena a(3, 8);
        const PcMatrix16 below = a.at(0);
        // Slot 2 lies just above the new slot, so a write that ran too far would change its marker
        // values.
        const PcMatrix16 untouched = a.at(2);
        c.push(a.stack, view(src));
        EXPECT_EQ(a.stack.offset, 64) << c.name;
        EXPECT_EQ(a.stack.depth, 1) << c.name;
        const PcMatrix16 expect = c.unit ? identity() : c.from_source ? src : below;
        EXPECT_TRUE(same(a.current(), expect)) << c.name;
        EXPECT_TRUE(same(a.at(0), below)) << c.name;
        EXPECT_TRUE(same(a.at(2), untouched)) << c.name;
    }
}

// Depth starts at 1 with limit 2, so the first push already reaches the limit, and three pushes
// take the depth to 4 with the offset still 64. The load and unit kinds must skip their write as
// well, or they would overwrite the matrix that is still current.
TEST(MatrixStack, PushAtTheLimitWritesNothing) {
    Arena a(3, 2);
    a.stack.offset = 64;
    a.stack.depth = 1;
    const PcMatrix16 before = a.current();
    const PcMatrix16 next = a.at(2);
    PcMatrix16 src = sample(5.0f);
    pc_matrix_push_load(a.stack, view(src));
    pc_matrix_push_unit(a.stack);
    pc_matrix_push(a.stack);
    EXPECT_EQ(a.stack.offset, 64);
    EXPECT_EQ(a.stack.depth, 4);
    EXPECT_TRUE(same(a.current(), before));
    EXPECT_TRUE(same(a.at(2), next));
}

// A pop moves the offset when the lowered depth is not negative. Here 0 becomes -1, so nothing
// moves, but the next push does move, and the stack ends one slot up at depth 0.
TEST(MatrixStack, PopAtDepthZeroOnlyCounts) {
    Arena a(3, 2);
    pc_matrix_pop(a.stack);
    EXPECT_EQ(a.stack.offset, 0);
    EXPECT_EQ(a.stack.depth, -1);
    pc_matrix_push(a.stack);  // depth 0 < limit: moves to the next slot
    EXPECT_EQ(a.stack.offset, 64);
    EXPECT_EQ(a.stack.depth, 0);
}

TEST(MatrixStack, FailedPushesAndPopsChangeNothing) {
    PcMatrix16 src = sample(1.0f);
    struct Case {
        const char* what;
        std::int64_t offset;
        std::int32_t depth, limit;
        int op;  // 0 push, 1 push_unit, 2 push_load, 3 push_load from a short view, 4 pop
        std::string text;
    };
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The arena is 128 bytes, so from offset 64 a new slot would start at its end. Depth 5 is past
    // limit 2, where a push would just count, yet the 63-byte source still fails. kMax - 63 + 64
    // is one above the largest value and kMin + 63 - 64 one below the smallest. In the last case
    // the new slot at 0 is valid, but the slot to copy from is not.
    const Case cases[] = {
        {"new slot past the arena", 64, 0, 8, 0, range_text(128, 64, 128)},
        {"unit slot past the arena", 64, 0, 8, 1, range_text(128, 64, 128)},
        {"loaded slot past the arena", 64, 0, 8, 2, range_text(128, 64, 128)},
        {"short source, checked before the depth", 0, 5, 2, 3, range_text(0, 64, 63)},
        {"offset overflow", kMax - 63, 0, 8, 0, "matrix pointer offset overflow"},
        {"offset overflow (unit)", kMax, 0, 8, 1, "matrix pointer offset overflow"},
        {"offset underflow", kMin + 63, 3, 8, 4, "matrix pointer offset underflow"},
        {"copy from below the arena", -64, 0, 8, 0, "matrix pointer precedes explicit native arena"},
    };
    for (const Case& c : cases) {
        Arena a(2, c.limit);
        a.stack.offset = c.offset;
        a.stack.depth = c.depth;
        const std::vector<float> before = a.floats;
        const std::string got = thrown<std::out_of_range>([&] {
            switch (c.op) {
                case 0: pc_matrix_push(a.stack); break;
                case 1: pc_matrix_push_unit(a.stack); break;
                case 2: pc_matrix_push_load(a.stack, view(src)); break;
                case 3: pc_matrix_push_load(a.stack, view(src, 63)); break;
                default: pc_matrix_pop(a.stack); break;
            }
        });
        EXPECT_EQ(got, c.text) << c.what;
        // Offset, depth and memory must change together or not at all, so that a caller who
        // catches the exception still has the stack it had before.
        EXPECT_EQ(a.stack.offset, c.offset) << c.what;
        EXPECT_EQ(a.stack.depth, c.depth) << c.what;
        EXPECT_EQ(std::memcmp(before.data(), a.floats.data(), before.size() * 4), 0) << c.what;
    }
}

TEST(MatrixStack, OffsetsAtTheExtremesStillMove) {
    // The last offset that does not overflow reaches the slot check (and
    // fails there, as it lies outside any arena); the last one that does not
    // underflow moves down normally.
    Arena a(2, 8);
    const std::int64_t top = std::numeric_limits<std::int64_t>::max() - 64;
    a.stack.offset = top;
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_matrix_push_unit(a.stack); }),
              range_text(std::numeric_limits<std::int64_t>::max(), 64, 128));
    EXPECT_EQ(a.stack.offset, top);
    a.stack.offset = std::numeric_limits<std::int64_t>::min() + 64;
    // The depth must be at least 1 here, because a pop that takes it below zero leaves the offset
    // alone.
    a.stack.depth = 1;
    pc_matrix_pop(a.stack);
    // Pop checks the subtraction for underflow but not whether the result lies in the arena.
    EXPECT_EQ(a.stack.offset, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(a.stack.depth, 0);
}

TEST(MatrixStack, DepthCountsLikeAGuestWord) {
    // The depth wraps as the game's 32-bit counter does, never overflowing.
    Arena a(2, 2);
    a.stack.depth = std::numeric_limits<std::int32_t>::max();
    pc_matrix_push(a.stack);
    EXPECT_EQ(a.stack.depth, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(a.stack.offset, 64);  // the wrapped depth is below the limit
    // One below the minimum wraps to the maximum, which is not negative, so the pop moves from 64
    // back to 0. Testing the old depth instead of the lowered one would leave the offset at 64.
    a.stack.depth = std::numeric_limits<std::int32_t>::min();
    pc_matrix_pop(a.stack);
    EXPECT_EQ(a.stack.depth, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(a.stack.offset, 0);
}

TEST(MatrixStack, SlotChecksInOrder) {
    Arena a(2, 2);
    struct Case {
        std::int64_t o;
        std::string text;
    };
    // Negative offsets have their own message. Offset 65 fails because 65 + 64 is 129, one byte
    // over, and 129 starts past the end. At the largest offset, adding 64 before comparing would
    // overflow, so the check has to work without that sum.
    const Case range_cases[] = {
        {-1, "matrix pointer precedes explicit native arena"},
        {std::numeric_limits<std::int64_t>::min(), "matrix pointer precedes explicit native arena"},
        {65, range_text(65, 64, 128)},
        {129, range_text(129, 64, 128)},
        {std::numeric_limits<std::int64_t>::max(), range_text(0x7fffffffffffffff, 64, 128)},
    };
    for (const Case& c : range_cases) EXPECT_EQ(thrown<std::out_of_range>([&] { slot(a.stack, c.o); }), c.text) << c.o;
    // Offset 64 is the last one that fits, since 64 + 64 is exactly the 128 bytes of the arena.
    EXPECT_EQ(slot(a.stack, 64).data, a.stack.arena + 64);
    EXPECT_EQ(slot(a.stack, 3).size, 64u);  // any offset inside, aligned or not

    PcMatrixStack null_stack;
    null_stack.size = 128;
    EXPECT_EQ(thrown<std::invalid_argument>([&] { slot(null_stack, 0); }), "null byte view");
    // The range check comes before the null check.
    EXPECT_EQ(thrown<std::out_of_range>([&] { slot(null_stack, 100); }), range_text(100, 64, 128));
}

// ---- loads, stores and element operations ----

TEST(MatrixStack, LoadsAndStoresTouchExactlyTheirElements) {
    PcMatrix16 src = sample(-7.0f);
    src[3] = fbits(0x7FC01234);  // a NaN payload must be copied as bits
    const PcMatrix16 start = sample(100.0f);
    struct Case {
        const char* name;
        void (*op)(PcMatrixStack&, Bytes);
        // expected current: 0 from current, 1 from source, 2 zero, 3 identity
        std::array<int, 16> from;
    };
    // load_rotation is handed 44 bytes, elements 0 to 10, so it cannot read the bottom row. It
    // zeroes elements 3, 7 and 11 and keeps 12 to 15, whereas unit_rotation leaves 3, 7 and 11 as
    // they were.
    const Case cases[] = {
        {"load", [](PcMatrixStack& s, Bytes b) { pc_matrix_load(s, b); }, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"load_rotation", [](PcMatrixStack& s, Bytes b) { pc_matrix_load_rotation(s, b.sub(0, 44)); },
         {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 0, 0, 0, 0}},
        {"identity", [](PcMatrixStack& s, Bytes) { pc_matrix_identity(s); }, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"unit_rotation", [](PcMatrixStack& s, Bytes) { pc_matrix_unit_rotation(s); },
         {3, 3, 3, 0, 3, 3, 3, 0, 3, 3, 3, 0, 0, 0, 0, 0}},
    };
    const PcMatrix16 id = identity();
    for (const Case& c : cases) {
        Arena a(2, 2);
        a.put(0, start);
        const PcMatrix16 other = a.at(1);
        c.op(a.stack, view(src));
        const PcMatrix16 got = a.at(0);
        for (int i = 0; i < 16; ++i) {
            const float want = c.from[i] == 0 ? start[i] : c.from[i] == 1 ? src[i] : c.from[i] == 2 ? 0.0f : id[i];
            // Compared as bits because a NaN is unequal to itself and 0.0 equals -0.0, so a float
            // comparison would fail on the first and miss the second.
            EXPECT_EQ(bits(got[i]), bits(want)) << c.name << " element " << i;
        }
        EXPECT_TRUE(same(a.at(1), other)) << c.name;
    }
}

TEST(MatrixStack, GetAndStoreRotationWriteTheDestination) {
    Arena a(1, 1);
    const PcMatrix16 cur = sample(2.0f);
    a.put(0, cur);
    PcMatrix16 dest = sample(-50.0f);
    const PcMatrix16 before = dest;
    // The 44-byte view ends after element 10. Elements 3 and 7 lie inside it but are not part of
    // the rotation, so the call must step over them and leave the destination's values.
    pc_matrix_store_rotation(a.stack, view(dest, 44));
    for (int i = 0; i < 16; ++i) {
        const bool rotation = i < 11 && i % 4 != 3;
        EXPECT_EQ(bits(dest[i]), bits(rotation ? cur[i] : before[i])) << i;
    }
    pc_matrix_get(a.stack, view(dest));
    EXPECT_TRUE(same(dest, cur));
}

// For get and store_rotation the view is the destination, for the others the source. Both kinds
// must refuse a view one byte short and accept one of exactly the needed width.
TEST(MatrixStack, ShortViewsAreRefused) {
    Arena a(1, 1);
    PcMatrix16 m = sample(1.0f);
    const PcMatrix16 before = a.at(0);
    struct Case {
        const char* name;
        void (*op)(PcMatrixStack&, Bytes);
        std::size_t width;
    };
    const Case cases[] = {
        {"load", [](PcMatrixStack& s, Bytes b) { pc_matrix_load(s, b); }, 64},
        {"load_rotation", [](PcMatrixStack& s, Bytes b) { pc_matrix_load_rotation(s, b); }, 44},
        {"get", [](PcMatrixStack& s, Bytes b) { pc_matrix_get(s, b); }, 64},
        {"store_rotation", [](PcMatrixStack& s, Bytes b) { pc_matrix_store_rotation(s, b); }, 44},
        {"multiply_current", [](PcMatrixStack& s, Bytes b) { pc_matrix_multiply_current(s, b); }, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown<std::out_of_range>([&] { c.op(a.stack, view(m, c.width - 1)); }), range_text(0, c.width, c.width - 1))
            << c.name;
        EXPECT_NO_THROW(c.op(a.stack, view(m, c.width))) << c.name;
        // The full-width call may change the matrix, so the slot is put back before the next case.
        a.put(0, before);
    }
    EXPECT_TRUE(same(a.at(0), before));
}

TEST(MatrixStack, TranslationIsABitCopy) {
    Arena a(1, 1);
    pc_matrix_identity(a.stack);
    // A NaN payload, a negative zero and the smallest subnormal float are values that arithmetic
    // or flushing to zero could alter, while a plain copy keeps them.
    const CourseProbe t{fbits(0x7FC0BEEF), -0.0f, 0x1p-149f};
    pc_matrix_set_translation(a.stack, t);
    const CourseProbe back = pc_matrix_translation(a.stack);
    EXPECT_EQ(bits(back.x), 0x7FC0BEEFu);
    EXPECT_EQ(bits(back.y), bits(-0.0f));
    EXPECT_EQ(bits(back.z), bits(0x1p-149f));
    // The translation fills elements 12 to 14, so element 15 keeps the 1 from the identity.
    EXPECT_EQ(a.at(0)[15], 1.0f);
}

// ---- products and rotations ----

TEST(MatrixStack, ProductMatchesTheX87OrderOnRandomAndEdgeInputs) {
    FloatSource src(99);
    int bad = 0;
    for (int i = 0; i < 30000; ++i) {
        // The two indices run at different speeds, so all sixteen pairs of matrix kinds come up in
        // every sixteen rounds.
        PcMatrix16 m = src.matrix(i % 4);
        PcMatrix16 c = src.matrix((i / 4) % 4);
        PcMatrix16 out{};
        multiply_into(view(out), view(m), view(c));
        const PcMatrix16 want = ref_multiply(m, c);
        // The counter rises on a mismatch alone. The first five are printed in full and the rest
        // just counted, which keeps a broken product from flooding the log.
        if (!same(out, want) && bad++ < 5) ADD_FAILURE() << "m " << hex(m) << "\nc " << hex(c) << "\ngot " << hex(out) << "\nwant " << hex(want);
    }
    EXPECT_EQ(bad, 0);
}

TEST(MatrixStack, ProductFallsBackWhereSinglePrecisionAloneIsWrong) {
    struct Case {
        const char* what;
        PcMatrix16 m, c;
    };
    // Element 0 sums -2^200 and 2^200. Both exceed the float range, so single precision would give
    // -inf + inf, a NaN, where the wider exponent range gives 0.
    PcMatrix16 cancel_m = identity(), cancel_c = identity();
    cancel_m[0] = cancel_m[3] = 0x1p100f;  // element 0: M03 C30 + M00 C00 + ...
    cancel_c[12] = -0x1p100f;
    cancel_c[0] = 0x1p100f;
    // Element 0 sums 2^-150 twice. Rounded to float, each product becomes 0, but the exact sum is
    // 2^-149, the smallest subnormal.
    PcMatrix16 tiny_m = identity(), tiny_c = identity();
    tiny_m[0] = tiny_m[3] = 0x1p-100f;
    tiny_c[0] = tiny_c[12] = 0x1p-50f;
    // 2^-140 is subnormal as a float, yet its product with 2^100 is 2^-40, an ordinary number.
    // Treating the factor as zero would lose it.
    PcMatrix16 sub_m = identity();
    sub_m[0] = 0x1p-140f;
    PcMatrix16 sub_c = identity();
    sub_c[0] = 0x1p100f;
    const Case cases[] = {
        {"cancelling overflow", cancel_m, cancel_c},
        {"summed underflow", tiny_m, tiny_c},
        {"subnormal factor", sub_m, sub_c},
    };
    for (const Case& k : cases) {
        PcMatrix16 m = k.m, c = k.c, out{};
        multiply_into(view(out), view(m), view(c));
        EXPECT_TRUE(same(out, ref_multiply(m, c))) << k.what << ": " << hex(out);
    }
}

// The output may be the same memory as either factor, so the product must not read an element it
// has already overwritten. Separate copies are used because each call destroys one of its inputs.
TEST(MatrixStack, ProductMayAliasEitherInput) {
    FloatSource src(5);
    for (int i = 0; i < 200; ++i) {
        const PcMatrix16 m = src.matrix(i % 4), c = src.matrix((i + 1) % 4);
        const PcMatrix16 want = ref_multiply(m, c);
        PcMatrix16 as_m = m, as_c = c, other_c = c, other_m = m;
        multiply_into(view(as_m), view(as_m), view(other_c));
        multiply_into(view(as_c), view(other_m), view(as_c));
        EXPECT_TRUE(same(as_m, want));
        EXPECT_TRUE(same(as_c, want));
    }
}

// The second case has both c and out too short and reports the 40 bytes of c, so the inputs are
// checked before the output.
TEST(MatrixStack, ProductChecksSizesBeforeWriting) {
    PcMatrix16 m = sample(1.0f), c = sample(2.0f), out = sample(3.0f);
    const PcMatrix16 before = out;
    struct Case {
        std::size_t m, c, out;
        std::string text;
    };
    const Case cases[] = {
        {63, 63, 63, range_text(0, 64, 63)},
        {64, 40, 10, range_text(0, 64, 40)},
        {64, 64, 10, range_text(0, 64, 10)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(thrown<std::out_of_range>([&] { multiply_into(view(out, k.out), view(m, k.m), view(c, k.c)); }), k.text);
        EXPECT_TRUE(same(out, before));
    }
}

TEST(MatrixStack, MultiplyCurrentPutsTheNewTransformFirst) {
    // After a push, a rotation and a translation, a point is translated,
    // then rotated, then taken through the matrices below.
    Arena a(2, 2);
    pc_matrix_identity(a.stack);
    PcMatrix16 base = identity();
    base[12] = 100.0f;
    pc_matrix_load(a.stack, view(base));
    pc_matrix_push(a.stack);
    PcMatrix16 quarter = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // exact quarter turn about z
    pc_matrix_multiply_current(a.stack, view(quarter));
    pc_matrix_translate_vector(a.stack, {1.0f, 2.0f, 3.0f});
    const CourseProbe p = pc_matrix_point(a.stack, {10.0f, 20.0f, 30.0f});
    // (11, 22, 33) turned: 11 row0 + 22 row1 + 33 row2 = (-22, 11, 33); then +100 in x.
    EXPECT_TRUE(same(p, CourseProbe{78.0f, 11.0f, 33.0f})) << hex(p);
    // The rotation and translation were applied to the pushed copy in slot 1, so popping brings
    // back base unchanged.
    pc_matrix_pop(a.stack);
    EXPECT_TRUE(same(a.current(), base));
}

TEST(MatrixStack, MultiplyCurrentMatchesTheProduct) {
    FloatSource src(11);
    for (int i = 0; i < 500; ++i) {
        Arena a(1, 1);
        const PcMatrix16 cur = src.matrix(i % 4);
        PcMatrix16 m = src.matrix((i + 2) % 4);
        a.put(0, cur);
        pc_matrix_multiply_current(a.stack, view(m));
        // The argument order matters: the given matrix is the left factor and the old current
        // matrix the right one.
        EXPECT_TRUE(same(a.at(0), ref_multiply(m, cur)));
    }
}

// Builds the expected rotation by choosing the two rows it mixes: 1 and 2 for x, 2 and 0 for y, 0
// and 1 for z. For z with s = 1 and c = 0 the first two rows become (0, 1, 0, 0) and (-1, 0, 0,
// 0).
PcMatrix16 rotation(int axis, float s, float c) {
    PcMatrix16 r = identity();
    const int i = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    const int j = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    r[4 * i + i] = c;
    r[4 * i + j] = s;
    // Negates by flipping the sign bit, which gives a definite bit pattern for zeros and NaNs too.
    r[4 * j + i] = fbits(bits(s) ^ 0x80000000u);
    r[4 * j + j] = c;
    return r;
}

TEST(MatrixStack, AxisRotationsAreTheGameMatrices) {
    void (*const rotate[3])(PcMatrixStack&, float) = {pc_matrix_rotate_x, pc_matrix_rotate_y, pc_matrix_rotate_z};
    FloatSource src(3);
    // The last angle is the largest float below 2^63, just inside the accepted range.
    const float angles[] = {std::numbers::pi_v<float> / 2, 0.0f, -1.0f, 300.0f, -1e10f, 0x1.fffffep62f};
    for (int axis = 0; axis < 3; ++axis)
        for (float angle : angles) {
            // Sine and cosine are rounded to float before the product. Keeping them wider would
            // change low bits of the result and break the exact comparison.
            const float s = static_cast<float>(x87_sin(X87(angle)));
            const float c = static_cast<float>(x87_cos(X87(angle)));
            Arena a(1, 1);
            const PcMatrix16 cur = src.matrix(0);
            a.put(0, cur);
            rotate[axis](a.stack, angle);
            EXPECT_TRUE(same(a.at(0), ref_multiply(rotation(axis, s, c), cur))) << axis << " " << angle;
        }
    // From the identity, a quarter turn about y has c and -s/s in the corners.
    Arena a(1, 1);
    pc_matrix_identity(a.stack);
    // The float nearest to pi/2 is not exactly pi/2, so the cosine is tiny but not zero. The
    // expected values are therefore computed rather than written as 0 and 1.
    const float half_pi = std::numbers::pi_v<float> / 2;
    pc_matrix_rotate_y(a.stack, half_pi);
    const float s = static_cast<float>(x87_sin(X87(half_pi))), c = static_cast<float>(x87_cos(X87(half_pi)));
    const PcMatrix16 got = a.at(0);
    EXPECT_EQ(bits(got[0]), bits(c));
    EXPECT_EQ(bits(got[2]), bits(-s));
    EXPECT_EQ(bits(got[8]), bits(s));
    EXPECT_EQ(bits(got[10]), bits(c));
    EXPECT_EQ(got[5], 1.0f);
}

TEST(MatrixStack, RotationAnglesOutsideTheFsincosDomainAreRefused) {
    void (*const rotate[3])(PcMatrixStack&, float) = {pc_matrix_rotate_x, pc_matrix_rotate_y, pc_matrix_rotate_z};
    const char* const names[3] = {"X", "Y", "Z"};
    // The bound itself is refused: 2^63 and -2^63 fail, as do larger magnitudes and the
    // infinities.
    const float refused[] = {kInf, -kInf, 0x1p63f, -0x1p63f, 0x1p100f};
    for (int axis = 0; axis < 3; ++axis)
        for (float angle : refused) {
            Arena a(1, 1);
            const PcMatrix16 before = a.at(0);
            EXPECT_EQ(thrown<std::domain_error>([&] { rotate[axis](a.stack, angle); }),
                      std::string(names[axis]) + " rotation outside finite original FSINCOS domain");
            // The angle must be checked before the current matrix is written, so a refused
            // rotation leaves it as it was.
            EXPECT_TRUE(same(a.at(0), before));
        }
    Arena a(1, 1);
    EXPECT_EQ(thrown<std::domain_error>([&] { pc_matrix_rotate_axis(a.stack, {0, 1, 0}, kInf); }),
              "axis rotation outside finite original FSINCOS domain");
    float s0 = 0, c0 = 0;
    // A caller without an axis name still gets the message, not a crash.
    EXPECT_EQ(thrown<std::domain_error>([&] { pc_sincos_matrix(kInf, s0, c0, nullptr); }),
              " rotation outside finite original FSINCOS domain");
    // A bad stack fails before the angle is looked at.
    a.stack.offset = -64;
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_matrix_rotate_x(a.stack, kInf); }),
              "matrix pointer precedes explicit native arena");
    // NaN is not refused: it multiplies in NaN sines and cosines.
    Arena n(1, 1);
    pc_matrix_identity(n.stack);
    pc_matrix_rotate_x(n.stack, kNaN);
    const PcMatrix16 got = n.at(0);
    for (int i : {5, 6, 9, 10}) EXPECT_TRUE(std::isnan(got[i])) << i;
    // Row 0 of an x rotation is (1, 0, 0, 0), so the NaN sine and cosine do not reach the first
    // row of the product.
    EXPECT_EQ(got[0], 1.0f);
    float s = 0, c = 0;
    pc_sincos_matrix(kNaN, s, c, "X");
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// The rotation about an axis, written from the game's formula.
PcMatrix16 ref_axis_rotation(CourseProbe axis, float angle) {
    // The axis is normalised first, so its length has no effect. For the axis (0, 0, 1) with s = 1
    // and c = 0 the terms below give r[1] = 1, r[4] = -1 and r[10] = 1, the same as the quarter
    // turn about z.
    const CourseProbe u = pc_normalize_vector_40ef00(axis);
    const X87 x = u.x, y = u.y, z = u.z;
    const X87 s = static_cast<float>(x87_sin(X87(angle))), c = static_cast<float>(x87_cos(X87(angle)));
    const X87 t = single(X87(1.0f) - c);
    // Where a value is rounded to single is part of the formula: t and xyt are rounded here, while
    // yzt and xzt stay wide until their sums. Making these lines uniform could change the last bit
    // of an element.
    const X87 xyt = single((x * y) * t);
    const X87 yzt = (y * z) * t, xzt = (x * z) * t;
    const X87 zs = z * s, ys = y * s, xs = x * s;
    PcMatrix16 r{};
    r[0] = single((x * x) * t + c);
    r[1] = single(zs + xyt);
    r[2] = single(xzt - ys);
    r[4] = single(xyt - zs);
    r[5] = single((y * y) * t + c);
    r[6] = single(yzt + xs);
    // Here ys is rounded before the addition, while r[2] subtracts the unrounded value, so the two
    // elements cannot share one expression.
    r[8] = single(xzt + X87(single(ys)));
    r[9] = single(yzt - xs);
    r[10] = single((z * z) * t + c);
    r[15] = 1.0f;
    return r;
}

TEST(MatrixStack, RotationAboutAnAxis) {
    FloatSource src(17);
    for (int i = 0; i < 2000; ++i) {
        const CourseProbe axis = src.probe(i % 2 ? 0 : 3);
        const float angle = src.tame();
        // Angles of this size are refused with an exception, so they are skipped here.
        if (std::fabs(angle) >= 0x1p63f) continue;
        Arena a(1, 1);
        const PcMatrix16 cur = src.matrix(i % 4);
        a.put(0, cur);
        pc_matrix_rotate_axis(a.stack, axis, angle);
        EXPECT_TRUE(same(a.at(0), ref_multiply(ref_axis_rotation(axis, angle), cur))) << hex(axis) << angle;
    }
    // The zero axis leaves only the cosine on the diagonal.
    Arena a(1, 1);
    // With x, y and z all zero, every product in the formula vanishes and c alone is left on the
    // diagonal. This also needs the normalisation to turn a zero vector into zeros rather than
    // NaNs.
    pc_matrix_identity(a.stack);
    const float angle = 0.75f;
    pc_matrix_rotate_axis(a.stack, {0, 0, 0}, angle);
    const float c = static_cast<float>(x87_cos(X87(angle)));
    const PcMatrix16 got = a.at(0);
    for (int i = 0; i < 16; ++i) {
        const float want = (i == 0 || i == 5 || i == 10) ? c : i == 15 ? 1.0f : 0.0f;
        EXPECT_EQ(got[i], want) << i;
    }
}

// ---- vector operations on the current matrix ----

TEST(MatrixStack, VectorOperationsUseTheCurrentMatrix) {
    FloatSource src(23);
    for (int i = 0; i < 2000; ++i) {
        Arena a(2, 2);
        PcMatrix16 m = src.matrix(i % 4);
        a.put(1, m);
        a.stack.offset = 64;  // the current matrix is not the first slot
        const CourseProbe p = src.probe(i % 4);
        EXPECT_TRUE(same(pc_matrix_vector(a.stack, p), ref_direction(m, p)));
        EXPECT_TRUE(same(pc_matrix_inverse_vector(a.stack, p), ref_inverse_direction(m, p)));
        EXPECT_TRUE(same(pc_matrix_inverse_point(a.stack, p), ref_inverse_point(m, p)));
        EXPECT_TRUE(same(pc_matrix_point(a.stack, p), ref_transform_point(m, p)));
    }
    Arena bad(1, 1);
    // A matrix at offset 32 would need bytes up to 96, but the arena has 64. The vector operations
    // must go through the same slot check as the writes.
    bad.stack.offset = 32;
    EXPECT_EQ(thrown<std::out_of_range>([&] { pc_matrix_point(bad.stack, {}); }), range_text(32, 64, 64));
}

// ---- the guest record mirror ----

TEST(MatrixStack, GuestRecordMirrorsTheStack) {
    Arena a(8, 8);
    a.stack.offset = 192;
    a.stack.depth = 3;
    std::array<std::uint8_t, 12> rec{};
    write_matrix_stack_record(a.stack, Bytes(rec.data(), rec.size()));
    // This is a view of rec, not a copy, so the puts below edit the record that is read back. The
    // record is three 32-bit words: guest address, depth and limit.
    const Bytes r(rec.data(), rec.size());
    EXPECT_EQ(r.u32(0), kMatrixArenaGuest + 192);
    EXPECT_EQ(r.i32(4), 3);
    EXPECT_EQ(r.i32(8), 8);

    // Translated code pushed twice and changed its limit word: the address
    // and the depth come back, the limit does not.
    r.put32(0, kMatrixArenaGuest + 320);
    r.puti(4, 5);
    r.puti(8, 1);
    read_matrix_stack_record(a.stack, r);
    // 320 is five slots of 64 bytes, matching the depth of 5. The offset is recovered by
    // subtracting the arena's guest address.
    EXPECT_EQ(a.stack.offset, 320);
    EXPECT_EQ(a.stack.depth, 5);
    EXPECT_EQ(a.stack.limit, 8);

    // An address below the arena comes back as a huge unsigned offset,
    // which the slot check then refuses.
    r.put32(0, kMatrixArenaGuest - 64);
    read_matrix_stack_record(a.stack, r);
    // The subtraction is done in 32 bits, where -64 becomes 0xFFFFFFC0, or 4294967232, and it is
    // widened without a sign. The offset is thus far past the 512-byte arena instead of below it.
    EXPECT_EQ(a.stack.offset, std::int64_t{0xFFFFFFC0});
    EXPECT_THROW(a.stack.current(), std::out_of_range);

    std::array<std::uint8_t, 11> short_rec{};
    // The record needs all twelve bytes, and the message names the whole width rather than the
    // single word that does not fit.
    EXPECT_EQ(thrown<std::out_of_range>([&] { write_matrix_stack_record(a.stack, Bytes(short_rec.data(), 11)); }),
              range_text(0, 12, 11));
}

}  // namespace
