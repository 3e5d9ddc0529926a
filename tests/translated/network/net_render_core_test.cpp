// The network set's render core: the matrix stack kept in guest memory
// beside the native stack on the same bytes, the D3DX import thunks, the
// camera projection beside its native twin, the renderer's transform slots
// with the constants each brings, and the small answers.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_view_projection.h"
#include "net_render_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using Matrix = std::array<float, 16>;
namespace drv = velora::driving;

constexpr Matrix kUnit = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Fills a matrix whose 16 values all differ, so a swapped row, column or element shows. The values
// are eighths and thus exact for the small bases used: distinct(10) begins 10, 7.875, 5.75,
// 11.125.
Matrix distinct(float base) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = base + 0.375f * static_cast<float>(i) - 2.5f * static_cast<float>(i % 3);
    return m;
}
// A quarter turn about Y with a translation, then scaled by 2 on x: not
// rigid, so the frame routine's transpose shows.
constexpr Matrix kScaled = {0, 0, -2, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3.5f, -2.25f, 10.0f, 1};

// Floats as one write at an address, so that one left as it was still
// belongs to it.
test_support::GuestWrites floats_at(std::uint32_t at, const std::vector<float>& v) {
    // Spells each float out in little-endian order, lowest byte first, as the guest keeps it: 1.0f
    // is 0x3F800000 and becomes 00 00 80 3F.
    std::vector<std::uint8_t> b;
    for (const float x : v)
        for (std::uint32_t i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(x) >> (8 * i)));
    return test_support::GuestWrites().bytes(at, b);
}

// The source matrix takes the first 64 bytes and the vectors lie 16 bytes apart for their 12. A
// whole matrix written to kOut runs on over kOut2 but leaves kVec and kSource alone, because both
// lie below it.
constexpr std::uint32_t kSource = kRenderData, kVec = kRenderData + 0x100, kOut = kRenderData + 0x110,
                        kOut2 = kRenderData + 0x120;

// Gives each of the 64 guest slots a different matrix, so that a copy taken from or put into the
// wrong slot is visible, and can build a native stack that continues from the guest's present
// state.
class NetRenderStackTest : public NetRenderTest {
protected:
    void SetUp() override {
        NetRenderTest::SetUp();
        for (std::uint32_t k = 0; k < 64; ++k) put_matrix(kRenderBase + 64 * k, distinct(10.0f + static_cast<float>(k)));
    }
    // Copies the slots and turns the guest's current address into an offset into that copy. It
    // reads depth, limit and current as they stand, so it must be called after a test has set them
    // and before the translated routine runs. The arena must outlive the returned stack.
    drv::PcMatrixStack native(std::vector<std::uint8_t>& arena) const {
        arena = f.read(kRenderBase, 64 * 64);
        drv::PcMatrixStack s;
        s.arena = arena.data();
        s.size = arena.size();
        s.offset = static_cast<std::int64_t>(current()) - kRenderBase;
        s.depth = depth();
        s.limit = static_cast<std::int32_t>(f.u32(kRenderLimit));
        return s;
    }
};

TEST_F(NetRenderStackTest, TheSixtyThirdPushOnlyCountsAndItsPopComesBackOneSlotLower) {
    const Matrix first = matrix(kRenderFirstCurrent);
    // Depth starts at 1, so 62 pushes bring it to 63. A push answers the address of the new
    // current slot, 64 bytes higher each time, and the assertions stop the loop at the first wrong
    // step.
    for (int i = 0; i < 62; ++i) {
        const auto r = f.run(0x409EF0, 0, {});
        ASSERT_EQ(r.eax, kRenderFirstCurrent + 64u * static_cast<std::uint32_t>(i + 1));
        ASSERT_EQ(r.ecx, 0u);
    }
    EXPECT_EQ(current(), 0x89B520u);
    EXPECT_EQ(depth(), 63);
    // A push copies the current matrix into the next slot, so after 62 copies the top still holds
    // the first matrix, although the slots were filled with different ones.
    EXPECT_EQ(as_bits(matrix(0x89B520)), as_bits(first));
    const auto pushed = test_support::GuestDiff::writable(f.memory);
    // At depth 63 there is no slot left to move to: the count becomes 64 and the current slot
    // stays 0x89B520. The pop that follows steps down regardless, to 0x89B4E0, so this push and
    // pop do not cancel out: the caller ends one slot lower.
    const auto full = f.run(0x409EF0, 0, {});
    EXPECT_EQ(full.eax, 64u);
    EXPECT_EQ(full.ecx, 64u);
    EXPECT_TRUE(pushed.wrote(test_support::GuestWrites().u32(kRenderDepth, 64))) << "counted, nothing copied or moved";
    const auto popped = test_support::GuestDiff::writable(f.memory);
    f.run(0x40A010, 0, {});
    EXPECT_TRUE(popped.wrote(test_support::GuestWrites().u32(kRenderDepth, 63).u32(kRenderRecord, 0x89B4E0)));
    EXPECT_TRUE(f.calls.empty());
}

// Each check sets its own matrix or depth on top of a freshly set stack and returns nothing; it
// reports through expectations. The checks hold the fixture by reference and run while the test
// body is alive.
TEST_F(NetRenderStackTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"get into destination 0 answers current and copies nothing",
         [&] {
             const auto got = test_support::GuestDiff::writable(f.memory);
             EXPECT_EQ(f.run(0x40A0D0, 0, {0}).eax, kRenderFirstCurrent);
             EXPECT_TRUE(got.wrote(test_support::GuestWrites()));
         }},
        {"frame point in place equals the point apart",
         [&] {
             // The same point is put at kVec and at kOut, so the call with separate addresses can
             // be compared with the one whose source is also its output. In place, the routine has
             // to read the three coordinates before it stores the first.
             put_matrix(kRenderFirstCurrent, kScaled);
             vec(kVec, 1.25f, -7.5f, 3.0f);
             vec(kOut, 1.25f, -7.5f, 3.0f);
             // Transposed rows, not the inverse: row 0's scale multiplies.
             const std::vector<float> point = {(3.0f - 10.0f) * -2.0f, -7.5f - -2.25f, 1.25f - 3.5f};
             // Point minus translation is (-2.25, -5.25, -7), and its products with the three rows
             // are 14, -5.25 and -2.25. A true inverse would divide by the scale of 2 and give 3.5
             // for x, so the two methods cannot be confused.
             auto framed = test_support::GuestDiff::writable(f.memory);
             const auto apart = f.run(0x40A840, 0, {kOut2, kVec});
             EXPECT_TRUE(framed.wrote(floats_at(kOut2, point))) << "the point apart, its source left";
             framed = test_support::GuestDiff::writable(f.memory);
             const auto same = f.run(0x40A840, 0, {kOut, kOut});
             EXPECT_TRUE(framed.wrote(floats_at(kOut, point))) << "the point in place, the same";
             EXPECT_EQ(apart.eax, kRenderFirstCurrent);
             EXPECT_EQ(same.ecx, kOut);
         }},
        {"translate by minus (1, 2, 3) on the unit matrix",
         [&] {
             // On a unit matrix the result is simply the negated vector in floats 12 to 14, at
             // +48. Any other start would mix the rotation into the expected numbers.
             put_matrix(kRenderFirstCurrent, kUnit);
             vec(kVec, 1, 2, 3);
             const auto moved = test_support::GuestDiff::writable(f.memory);
             EXPECT_EQ(f.run(0x40A310, 0, {kVec}).eax, kRenderFirstCurrent);
             // The translation row alone; its w and the rest stay the unit's.
             EXPECT_TRUE(moved.wrote(floats_at(kRenderFirstCurrent + 48, {-1.0f, -2.0f, -3.0f})));
         }},
        {"a singular matrix keeps the old slot",
         [&] {
             // A matrix of zeros has determinant 0 and no inverse. The routine must answer 0 and
             // write nothing, so the caller goes on with the matrix it had.
             Matrix zero{};
             put_matrix(kRenderFirstCurrent, zero);
             const auto kept = test_support::GuestDiff::writable(f.memory);
             EXPECT_EQ(f.run(0x40A240, 0, {}).eax, 0u);
             EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
         }},
        {"a pop below 0 keeps the slot and a push comes back to 0 and copies",
         [&] {
             // A pop at depth 0 only lowers the count, to -1. The push after it copies the unit
             // matrix and moves one slot up, so here, too, the pair does not return to the slot it
             // started from. The 0x3F800000 left in ecx is the bit pattern of 1.0.
             f.put32(kRenderDepth, 0);
             auto stepped = test_support::GuestDiff::writable(f.memory);
             f.run(0x40A010, 0, {});
             EXPECT_TRUE(stepped.wrote(test_support::GuestWrites().u32(kRenderDepth, static_cast<std::uint32_t>(-1))))
                 << "the slot kept";
             stepped = test_support::GuestDiff::writable(f.memory);
             EXPECT_EQ(f.run(0x409F30, 0, {}).ecx, 0x3F800000u);
             // Back to 0, the next slot current and the unit matrix copied in.
             test_support::GuestWrites pushed = floats_at(kRenderFirstCurrent + 64, std::vector<float>(kUnit.begin(), kUnit.end()));
             pushed.u32(kRenderDepth, 0).u32(kRenderRecord, kRenderFirstCurrent + 64);
             EXPECT_TRUE(stepped.wrote(pushed));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks leave the depth, the current slot or the matrix changed, so the stack is set
        // up again before each one; without it the results would depend on the order of the list.
        set_up_stack();
        c.check();
    }
}

// Each routine of the stack beside the native stack's operation on a copy of
// the same slots, bit for bit: slots, record and output.
TEST_F(NetRenderStackTest, TwinOfTheNativeStack) {
    // The native function receives the stack and an output buffer. It leaves the buffer empty when
    // the routine's only result is the stack itself, and the loop then skips the comparison of the
    // output.
    struct Case {
        const char* name;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::function<void(drv::PcMatrixStack&, std::vector<std::uint8_t>&)> native;
    };
    put_matrix(kSource, distinct(-3.0f));
    vec(kVec, 0.75f, -12.5f, 4.125f);
    // Reads the matrix afresh for each use, so a native operation gets a buffer of its own and
    // cannot alter the source that the translated routine reads afterwards.
    const auto source = [&] { return f.read(kSource, 64); };
    const auto probe = drv::CourseProbe{0.75f, -12.5f, 4.125f};
    // Takes the first 12 bytes of the probe as the output, which relies on x, y and z being its
    // first three floats without gaps, the same layout the guest writes.
    const auto out = [](std::vector<std::uint8_t>& o, const drv::CourseProbe& p) {
        o.resize(12);
        std::memcpy(o.data(), &p, 12);
    };
    // The guest's translation at 0x40A310 subtracts its vector while the native one adds, so the
    // native side is given the probe negated. The angles are passed to the guest as their raw
    // float bits.
    const std::vector<Case> cases = {
        {"push", 0x409EF0, {}, [](auto& s, auto&) { drv::pc_matrix_push(s); }},
        {"push unit", 0x409F30, {}, [](auto& s, auto&) { drv::pc_matrix_push_unit(s); }},
        {"push source", 0x409F90, {kSource},
         [&](auto& s, auto&) {
             auto m = source();
             drv::pc_matrix_push_load(s, drv::Bytes(m.data(), 64));
         }},
        {"pop", 0x40A010, {}, [](auto& s, auto&) { drv::pc_matrix_pop(s); }},
        {"load", 0x40A170, {kSource},
         [&](auto& s, auto&) {
             auto m = source();
             drv::pc_matrix_load(s, drv::Bytes(m.data(), 64));
         }},
        {"get", 0x40A0D0, {kOut},
         [](auto& s, auto& o) {
             o.resize(64);
             drv::pc_matrix_get(s, drv::Bytes(o.data(), 64));
         }},
        {"translate by minus v", 0x40A310, {kVec},
         [&](auto& s, auto&) { drv::pc_matrix_translate_vector(s, {-probe.x, -probe.y, -probe.z}); }},
        {"rotate x", 0x40A3E0, {bits(0.3f)}, [](auto& s, auto&) { drv::pc_matrix_rotate_x(s, 0.3f); }},
        {"rotate y", 0x40A410, {bits(-1.1f)}, [](auto& s, auto&) { drv::pc_matrix_rotate_y(s, -1.1f); }},
        {"rotate z", 0x40A440, {bits(2.5f)}, [](auto& s, auto&) { drv::pc_matrix_rotate_z(s, 2.5f); }},
        {"point", 0x40A7D0, {kOut, kVec}, [&](auto& s, auto& o) { out(o, drv::pc_matrix_point(s, probe)); }},
        {"frame point", 0x40A840, {kOut, kVec},
         [&](auto& s, auto& o) { out(o, drv::pc_matrix_inverse_point(s, probe)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has changed slots, so they are filled again. Starting at slot 5 leaves
        // used slots on both sides: a push goes to 6 and a pop to 4, and neither meets an end of
        // the stack.
        for (std::uint32_t k = 0; k < 64; ++k) put_matrix(kRenderBase + 64 * k, distinct(10.0f + static_cast<float>(k)));
        f.put32(kRenderRecord, kRenderBase + 64 * 5);
        f.put32(kRenderDepth, 5);
        std::vector<std::uint8_t> arena, output;
        // The native stack is taken after the record and depth are written, because it copies
        // them, and before the translated routine runs, because that one changes the guest slots
        // the copy has to start from.
        drv::PcMatrixStack s = native(arena);
        c.native(s, output);
        f.run(c.x86, 0, c.args);
        // Compares the whole 4096 bytes and not just the current slot, so a stray write into
        // another slot fails as well.
        EXPECT_EQ(f.read(kRenderBase, 64 * 64), arena);
        EXPECT_EQ(current(), kRenderBase + static_cast<std::uint32_t>(s.offset));
        EXPECT_EQ(depth(), s.depth);
        if (!output.empty()) {
            // The native result sets the length to compare: 64 bytes for the matrix copied out, 12
            // for the two point routines.
            EXPECT_EQ(f.read(kOut, static_cast<std::uint32_t>(output.size())), output);
        }
    }
}

// Every thunk hands its call to the bridge's answer: it removes what the
// import removes and answers its output, as the bridge's own functions do.
TEST_F(NetRenderTest, ThunksAnswerAsTheImportsTheyJumpTo) {
    const Matrix a = distinct(1.0f), b = distinct(-4.0f);
    // Matrices lie 64 bytes apart and the three vectors 12, packed without gaps, so that input and
    // output ranges do not overlap.
    const std::uint32_t ma = kRenderData + 0x200, mb = kRenderData + 0x240, out = kRenderData + 0x280;
    const std::uint32_t p1 = kRenderData + 0x300, p2 = p1 + 12, p3 = p1 + 24;
    struct Case {
        std::uint32_t thunk, removed;
        std::vector<std::uint32_t> args;
    };
    // The bytes removed are four times the number of arguments, for example 28 for the seven of
    // 0x43937C: these imports clear their own arguments, and a wrong count would shift the stack
    // of whoever called.
    const std::vector<Case> cases = {
        {0x43937C, 28, {out, bits(-1), bits(1), bits(-0.75f), bits(0.75f), bits(1), bits(100)}},
        {0x439388, 16, {out, p1, p2, p3}},
        {0x43938E, 12, {out, 0, ma}},
        {0x439394, 12, {out, ma, mb}},
        {0x43939A, 12, {out, p1, ma}},
        {0x4393A6, 16, {out, bits(1), bits(2), bits(3)}},
        {0x4393B8, 8, {out, bits(0.5f)}},
        {0x4393BE, 8, {out, bits(0.5f)}},
        {0x4393D0, 8, {out, ma}},
        {0x4393DC, 8, {out, bits(0.5f)}},
        {0x4393E2, 12, {out, p1, ma}},
        {0x4393E8, 8, {out, p1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.thunk);
        // Inputs are written again before each call, so no case depends on what an earlier one did
        // to them.
        put_matrix(ma, a);
        put_matrix(mb, b);
        vec(p1, 1, 2, 3), vec(p2, 4, -1, 0.5f), vec(p3, -2, 7, 1);
        const auto r = f.run(c.thunk, 0, c.args);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_EQ(r.eax, out);
    }
    // The product, bit for bit.
    f.run(0x439394, 0, {out, ma, mb});
    // The order of the factors matters, since a * b and b * a differ for these matrices. This is
    // the one place in the test where the content of an output is checked; the loop above looks at
    // the return value and the stack.
    EXPECT_EQ(as_bits(matrix(out)), as_bits(drv::pc_d3dx_matrix_multiply(a, b)));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NetRenderTest, ProjectionBesideItsNativeTwin) {
    struct Case {
        const char* name;
        float fov, aspect, near, far, sx, sy;
    };
    // The last angle is 0xDCD = 3533 of the smallest float steps. Its half, 1766.5 steps, falls
    // between two floats and is rounded when passed on as a single, while a wider type would keep
    // it.
    const std::vector<Case> cases = {
        {"zero shifts", 1.0471976f, 4.0f / 3.0f, 0.5f, 1000.0f, 0.0f, 0.0f},
        {"shifted", 0.87266463f, 1.6f, 1.25f, 400.0f, 0.25f, -0.125f},
        {"640 x 480 at 50 degrees", 0.87266463f, 640.0f / 480.0f, 1.0f, 5000.0f, 0.0f, 0.0f},
        // Half a subnormal angle is not a single: the tangent routine takes
        // it rounded, and the near distance then sets the two apart.
        {"a subnormal field of view", std::bit_cast<float>(0x00000DCDu), 1.0f, 2.75f, 100.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_stack();
        // The guest slot starts out with other values while the twin's arena is all zeros. Both
        // must end with the same matrix, which shows that the projection replaces the current
        // matrix and does not multiply into it.
        put_matrix(kRenderFirstCurrent, distinct(2.0f));
        const auto projected = test_support::GuestDiff::writable(f.memory);
        f.run(0x40A980, 0, {bits(c.fov), bits(c.aspect), bits(c.near), bits(c.far), bits(c.sx), bits(c.sy)});
        std::vector<std::uint8_t> arena(64 * 64, 0);
        drv::PcMatrixStack s;
        s.arena = arena.data();
        s.size = arena.size();
        // Slot 1 of the arena answers to the guest's first current slot; its bytes 64 to 127 are
        // what is compared below.
        s.offset = 64;
        s.depth = 1;
        s.limit = 64;
        const drv::PcPerspectiveFrustum twin = drv::pc_perspective_404310(s, c.fov, c.aspect, c.near, c.far, c.sx, c.sy);
        EXPECT_EQ(f.read(kRenderFirstCurrent, 64), std::vector<std::uint8_t>(arena.begin() + 64, arena.begin() + 128));
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.u32(kRenderCamera + 4 * i), bits(twin.bounds[i])) << i;
        // The four planes follow the six bounds, so they start at +0x18, 16 bytes each: component
        // 2 of plane 1 is at 0x18 + 16 + 8 = +0x30.
        for (std::uint32_t p = 0; p < 4; ++p)
            for (std::uint32_t i = 0; i < 4; ++i)
                EXPECT_EQ(f.u32(kRenderCamera + 0x18 + 16 * p + 4 * i), bits(twin.planes[p][i])) << p << " " << i;
        // The current matrix, the six bounds and the four planes, and nothing else.
        std::vector<float> camera(twin.bounds.begin(), twin.bounds.end());
        for (const auto& plane : twin.planes) camera.insert(camera.end(), plane.begin(), plane.end());
        // The bounds and planes lie end to end and are expected as one run of 22 floats, 88 bytes.
        test_support::GuestWrites w = floats_at(kRenderCamera, camera);
        w.bytes(kRenderFirstCurrent, std::vector<std::uint8_t>(arena.begin() + 64, arena.begin() + 128));
        EXPECT_TRUE(projected.wrote(w));
        // Without a shift the view is symmetric, so the bounds come in pairs of opposite sign: 0
        // against 1 and 2 against 3. The shifted cases do not have this property and are left out.
        if (c.sx == 0.0f && c.sy == 0.0f) {
            EXPECT_EQ(fl(kRenderCamera), -fl(kRenderCamera + 4));
            EXPECT_EQ(fl(kRenderCamera + 8), -fl(kRenderCamera + 12));
        }
    }
    // The projection changes guest memory alone; none of the cases hands a matrix to the device.
    EXPECT_TRUE(transforms.empty());
}

TEST_F(NetRenderTest, TheTangentAndTheConstantAnswers) {
    // A value already lies on the floating point stack when the tangent is called, and the answer
    // must still arrive on top of it. The stack is emptied again before the last call.
    f.fpu = {7.0};
    const auto t = f.run(0x449320, 0, {bits(0.5f)});
    EXPECT_EQ(t.st0, std::tan(0.5));
    EXPECT_EQ(t.removed, 0u);
    const auto zero = f.run(0x403A50, 0, {0x12345678}, 0xEEEE);
    EXPECT_EQ(zero.eax, 0u);
    EXPECT_EQ(zero.removed, 4u);
    f.fpu.clear();
    // Only the low byte of the answer is set, to 1. The upper three bytes, 0xAABBCC, come back as
    // they were handed in.
    EXPECT_EQ(f.run(0x4164F0, 0, {}, 0xAABBCC00).eax, 0xAABBCC01u);
}

TEST_F(NetRenderTest, LaneWordOfIndexMinusOneReadsNoTable) {
    // The lane tables are not mapped: a read would fault.
    const auto r = f.run(0x401810, 0x0ECC, {2, 0xFFFFFFFF});
    EXPECT_EQ(r.eax, 0xFFFF0000u);
    EXPECT_EQ(r.ecx, 0x0ECCu);
    f.block(0x780228, 0x10);
    f.block(0x0B600000, 0x100);
    // Table 2 is found through the pointer at 0x780228 + 4 * 2, and its entries are 16-bit words,
    // so index 5 lies at byte 10. The answer is the word with its upper half clear.
    f.put32(0x780228 + 8, 0x0B600000);
    f.memory.put32(0x0B600000 + 2 * 5, 0xBEEF);
    const auto asked = test_support::GuestDiff::writable(f.memory);
    const auto w = f.run(0x401810, 0, {2, 5});
    EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << "the lane word is read, not written";
    EXPECT_EQ(w.eax, 0xBEEFu);
    EXPECT_EQ(w.ecx, 2u);
    EXPECT_EQ(w.edx, 0x0B600000u);
}

TEST_F(NetRenderTest, DeviceTransformStateOfEachSlot) {
    // These are Direct3D's transform states: 2 view, 3 projection, 16 to 19 textures, 256 to 259
    // world matrices. Slots 0 to 9 have one each, while 10 and the last entry, run as slot -1,
    // fall back to the view's 2.
    const std::uint32_t states[] = {2, 3, 16, 17, 18, 19, 256, 257, 258, 259, 2, 2};
    for (std::uint32_t slot = 0; slot < 12; ++slot) {
        transforms.clear();
        const auto asked = test_support::GuestDiff::writable(f.memory);
        f.run(0x409E00, 0, {slot == 11 ? 0xFFFFFFFFu : slot});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << slot << ": the device takes the matrix";
        ASSERT_EQ(transforms.size(), 1u);
        EXPECT_EQ(transforms[0][0], states[slot]) << slot;
        // The device is handed the address of the current slot itself and not that of a copy.
        EXPECT_EQ(transforms[0][1], kRenderFirstCurrent);
    }
}

// Fills the 16 transform slots with different matrices and then makes slot 1 a unit matrix, so
// that a product with it equals the other factor and can be written down directly.
class NetRenderSlotsTest : public NetRenderTest {
protected:
    static constexpr std::uint32_t slot(std::uint32_t n) { return kRenderSlots + 64 * n; }
    void SetUp() override {
        NetRenderTest::SetUp();
        for (std::uint32_t n = 0; n < 16; ++n) put_matrix(slot(n), distinct(static_cast<float>(n)));
        put_matrix(slot(1), kUnit);
        put_matrix(0x95C018, kUnit);
    }
    // Lists the first register of each upload in the order of the calls, so a comparison checks
    // the order and the number of uploads as well as their targets.
    std::vector<std::uint32_t> registers() const {
        std::vector<std::uint32_t> r;
        for (const Upload& u : uploads) r.push_back(u.first);
        return r;
    }
};

TEST_F(NetRenderSlotsTest, ATextureSlotStoresAndStartsNoFollowUp) {
    // Slot 3 holds distinct(3) from the set-up, so storing distinct(50) from the top of the stack
    // is a change that the difference can see.
    put_matrix(kRenderFirstCurrent, distinct(50.0f));
    const auto stored = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x409DF0, 0, {3});
    const Matrix m = distinct(50.0f);
    EXPECT_TRUE(stored.wrote(floats_at(slot(3), std::vector<float>(m.begin(), m.end())))) << "slot 3 alone";
    EXPECT_EQ(r.ecx, 3u);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(NetRenderSlotsTest, AViewBringsItsProductsInverseEyeAndEnvironment) {
    const Matrix view = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, 5, 1};
    put_matrix(kRenderData, view);
    // edx chooses the slot and the last argument gives the matrix: slot 0 is the view.
    f.registers.edx = 0;
    f.run(0x410F90, 0, {}, kRenderData);
    EXPECT_EQ(as_bits(matrix(slot(0))), as_bits(view));
    EXPECT_EQ(as_bits(matrix(slot(10))), as_bits(drv::pc_d3dx_matrix_multiply(view, kUnit)));
    drv::PcMatrix16 inverse{};
    ASSERT_TRUE(drv::pc_d3dx_matrix_inverse(inverse, view));
    EXPECT_EQ(as_bits(matrix(slot(13))), as_bits(inverse));
    EXPECT_EQ(as_bits(matrix(0x95BFD8)), as_bits(inverse));
    // The eye is the translation row of the inverse. For this view, a quarter turn with the
    // translation (3, 4, 5), it is (5, -4, -3): the point that the view carries to the origin.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u32(0x95DC50 + 4 * i), bits(inverse[12 + i]));
    // The environment matrix is the inverse view with its third column negated and its translation
    // dropped, so it turns directions and does not move them.
    Matrix env = inverse;
    for (int e : {2, 6, 10}) env[e] = -env[e];
    env[12] = env[13] = env[14] = 0;
    EXPECT_EQ(as_bits(matrix(0x95BF98)), as_bits(env));
    EXPECT_TRUE(uploads.empty());
}

TEST_F(NetRenderSlotsTest, TwoSpotLightsWriteThirtySevenThirtyNineThirtyNineFortyOne) {
    f.put32(0x95DC68, 1);
    f.put32(0x95DC68 + 8, 1);
    // Light records are 208 bytes apart and their switches 8. The direction at +64 is (0, -3, 4),
    // of length 5, which makes the normalised result exact to write: (0, -0.6, 0.8).
    for (const std::uint32_t light : {0x95DC7Cu, 0x95DC7Cu + 208}) {
        f.put32(light, 2);
        vec(light + 52, 1, 2, 3);
        vec(light + 64, 0, -3, 4);
    }
    put_matrix(kRenderData, kUnit);
    f.registers.edx = 6;
    f.run(0x410F90, 0, {}, kRenderData);
    // The order is part of the expectation: uploads 3 and 4 both start at register 39, and the
    // later one is what the register holds in the end.
    EXPECT_EQ(registers(), (std::vector<std::uint32_t>{64, 17, 37, 39, 39, 41}));
    // Light 2's direction, normalised and with w 0, in register 39.
    EXPECT_EQ(uploads[4].values, (std::vector<float>{0.0f, -0.6f, 0.8f, 0.0f}));
}

TEST_F(NetRenderSlotsTest, TextureStagesByFlagsAndIndex) {
    struct Case {
        const char* name;
        std::uint32_t flags, index;
        bool follows;
    };
    const std::vector<Case> cases = {
        {"flags 0: the unit matrix", 0, 0x30000, false},
        {"camera-space normal", 1, 0x10000, true},
        {"camera-space position", 1, 0x20000, true},
        {"reflection", 1, 0x30000, true},
        {"the index compared whole", 1, 0x10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uploads.clear();
        f.put32(0x95DED4 + 4, c.index);
        // The mark starts at 7, neither of the two possible results, so a call that did not write
        // it would fail for both.
        f.put32(0x95DEF4 + 4, 7);
        const Matrix texture = matrix(slot(3));
        f.run(0x411230, 0, {1}, c.flags);
        EXPECT_EQ(f.u32(0x95DEE4 + 4), c.flags);
        EXPECT_EQ(f.u32(0x95DEF4 + 4), c.follows ? 1u : 0u);
        ASSERT_EQ(uploads.size(), 1u);
        // The registers of a stage start at 68 + 4 * stage: 72 for stage 1 here and 76 for stage 2
        // in the next test. A matrix takes four of them.
        EXPECT_EQ(uploads[0].first, 72u);
        EXPECT_EQ(uploads[0].count, 4u);
        // Rebuilds the expected constants. Flags 0 give the unit matrix. Otherwise slot 11 is
        // multiplied by the stage's texture matrix, without its translation for the normal and the
        // reflection, which are directions, and with it for the position. An index outside the
        // three, such as 0x10001, uses the texture matrix alone. The result is transposed for
        // upload.
        Matrix expected = kUnit;
        if (c.flags != 0) {
            Matrix m = matrix(slot(11));
            if (c.index == 0x10000 || c.index == 0x30000) m[12] = m[13] = m[14] = 0;
            const Matrix product = c.follows ? Matrix(drv::pc_d3dx_matrix_multiply(m, texture)) : texture;
            expected = drv::pc_d3dx_matrix_transpose(product);
        }
        std::vector<float> want(expected.begin(), expected.end());
        EXPECT_EQ(uploads[0].values, want);
    }
}

TEST_F(NetRenderSlotsTest, AReflectionStageIsRebuiltAtEveryWorldMatrix) {
    f.put32(0x95DED4 + 8, 0x30000);
    // Switching the stage on makes an upload of its own, which the clearing inside the loop
    // removes. It also leaves the mark that makes later world matrices rebuild the stage.
    f.run(0x411230, 0, {2}, 1);
    put_matrix(kRenderData, distinct(9.0f));
    // The second round shows that the mark is not used up: register 76 is uploaded again and the
    // mark is still 1.
    for (int round = 0; round < 2; ++round) {
        uploads.clear();
        f.registers.edx = 6;
        f.run(0x410F90, 0, {}, kRenderData);
        EXPECT_EQ(registers(), (std::vector<std::uint32_t>{64, 17, 76}));
        EXPECT_EQ(f.u32(0x95DEF4 + 8), 1u);
    }
}

TEST_F(NetRenderSlotsTest, FurtherWorldSlotsUploadAgainstTheInverseWorld) {
    put_matrix(kRenderData, distinct(3.0f));
    for (std::uint32_t n = 7; n <= 9; ++n) {
        uploads.clear();
        f.registers.edx = n;
        const auto r = f.run(0x410F90, 0, {}, kRenderData);
        EXPECT_EQ(r.ecx, n);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].first, 4 * n + 56);
        // Slots 7, 8 and 9 upload to registers 84, 88 and 92. The expected constants are the new
        // matrix times the one in slot 14, in that order, and then transposed.
        const Matrix expected = drv::pc_d3dx_matrix_transpose(drv::pc_d3dx_matrix_multiply(distinct(3.0f), matrix(slot(14))));
        EXPECT_EQ(uploads[0].values, std::vector<float>(expected.begin(), expected.end()));
    }
}

class NetRenderDamagedTableTest : public NetRenderTest {
protected:
    // The flag is set in the constructor because GoogleTest runs that before SetUp, so the base
    // set-up already finds it.
    NetRenderDamagedTableTest() { damaged_follow_ups = true; }
};

TEST_F(NetRenderDamagedTableTest, AFollowUpByteOutsideTheJumpFaults) {
    // With the ordinary tables slot 9 uploads its matrix, as the test of the further world slots
    // shows. With the damaged table the same call has to end in an exception.
    f.registers.edx = 9;
    EXPECT_THROW(f.run(0x410F90, 0, {}, kRenderData), std::runtime_error);
}
}  // namespace
}  // namespace velora::test
