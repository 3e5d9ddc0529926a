/*
 * Checks a car's display matrix, the vector and angle helpers beside it, and the rebuild of a
 * car's posture from the course, on byte blocks filled by hand. The matrix tests write a current
 * and a previous posture into a car block, run the calculation with a blend between them, and read
 * the matrix and origin back from the same block. The rebuild tests place a car over a small
 * course and read the basis, ground face and wheel values out of the physical and wheel blocks.
 * Both paths work on a matrix stack owned by the rig, so its depth is checked afterwards.
 */
#include "vehicle/camera.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"

#include "runtime/module_entries.h"
#include "tests/support/course_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

using test_support::CourseWorldFixture;

// Comparing bit patterns is stricter than comparing floats: +0 and -0 differ, and a result one
// unit off in the last place fails.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DisplayMatrixVectors, NormalisationCases) {
    struct Case {
        const char* what;
        CourseProbe in;
        CourseProbe out;
    };
    const float below_one = from_bits(0x3F7FFFFF);  // squared: exactly 2^-23 under 1
    const float above_one = from_bits(0x3F800001);  // squared: 2^-22 over 1
    // The squared length decides the path. 1e-20 squared is about 1e-40, below the smallest normal
    // single of about 1.18e-38, so the vector counts as zero; {3, 4, 0} has length 5 and becomes
    // 0.6 and 0.8.
    const Case cases[] = {
        {"unit vector returned as it is", {1, 0, 0}, {1, 0, 0}},
        {"zero stays zero", {0, 0, 0}, {0, 0, 0}},
        {"squared length under the smallest normal", {1e-20f, 0, 0}, {0, 0, 0}},
        {"NaN squared length gives zero", {kNaN, 1, 0}, {0, 0, 0}},
        {"3-4-5", {3, 4, 0}, {from_bits(0x3F19999A), from_bits(0x3F4CCCCD), 0}},
        {"long axis scaled down", {0, 0, -8}, {0, 0, -1}},
        {"within 2^-23 of unit length kept", {below_one, 0, 0}, {below_one, 0, 0}},
        {"just outside the tolerance rescaled", {above_one, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CourseProbe r = d3dx_normalized_wrecker(c.in);
        EXPECT_EQ(bits(r.x), bits(c.out.x));
        EXPECT_EQ(bits(r.y), bits(c.out.y));
        EXPECT_EQ(bits(r.z), bits(c.out.z));
    }
}

TEST(DisplayMatrixVectors, WeightedSum) {
    struct Case {
        const char* what;
        CourseProbe p;
        float a;
        CourseProbe q;
        float b;
        CourseProbe out;
    };
    // Each output component is p * a + q * b: in the first row x is 2 * 0.5 + 4 * 0.25 = 2. In the
    // last row 0x3EAAAAAB is the single just above 1/3; three times it is 1 + 2^-25, which rounds
    // to 1.
    const Case cases[] = {
        {"halves", {2, 4, 6}, 0.5f, {4, 8, 12}, 0.25f, {2, 4, 6}},
        {"only the first", {1, -2, 3}, 1.0f, {9, 9, 9}, 0.0f, {1, -2, 3}},
        {"only the second", {9, 9, 9}, 0.0f, {1, -2, 3}, 1.0f, {1, -2, 3}},
        // Each product is rounded to single before the sum: 1/3 * 3 + 0.
        {"products rounded first", {3, 0, 0}, from_bits(0x3EAAAAAB), {0, 0, 0}, 1.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CourseProbe r = weighted_sum_40f180(c.p, c.a, c.q, c.b);
        EXPECT_EQ(bits(r.x), bits(c.out.x));
        EXPECT_EQ(bits(r.y), bits(c.out.y));
        EXPECT_EQ(bits(r.z), bits(c.out.z));
    }
}

TEST(AngleLerp, ShorterArcAndWrap) {
    struct Case {
        const char* what;
        float from, to, t;
        std::uint32_t out;
    };
    // From 3 to -3 the plain difference is -6, but the short way is +0.2832 across pi, so the
    // midpoint is pi itself, 0x40490FDB. The second row goes a quarter of that arc the other way,
    // to about -3.0708. In the third row t = 0 returns the start, yet 7 comes back as 7 - 2 pi,
    // about 0.7168, so the start is wrapped even without any blending.
    const Case cases[] = {
        {"through pi from the positive side", 3.0f, -3.0f, 0.5f, 0x40490FDB},
        {"through pi from the negative side", -3.0f, 3.0f, 0.25f, 0xC04487EE},
        {"start wrapped once", 7.0f, 0.0f, 0.0f, 0x3F378128},
        {"plain blend", 0.0f, 1.0f, 0.5f, 0x3F000000},
        {"t = 1 reaches the target", -1.0f, 2.0f, 1.0f, 0x40000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bits(camera_angle_lerp_449580(c.from, c.to, c.t)), c.out);
    }
}

TEST(AngleLerp, AnglesThatCannotBeWrappedAnswerNaN) {
    struct Case {
        const char* what;
        float from, to;
        bool nan;
    };
    // 2^27 is 134217728 and singles are 16 apart just above it, so -134217744 is the first value
    // past the limit on the negative side. 1000 still wraps: 159 turns come off and leave about
    // 0.97.
    const Case cases[] = {
        {"infinite start", kInf, 0.0f, true},
        {"infinite target", 0.0f, -kInf, true},
        {"above 2^27", 268435456.0f, 0.0f, true},
        {"negative, above 2^27", 0.0f, -134217744.0f, true},
        {"NaN passes through", kNaN, 0.0f, true},
        {"large but wrappable", 1000.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float r = camera_angle_lerp_449580(c.from, c.to, 0.5f);
        EXPECT_EQ(std::isnan(r), c.nan);
        // A NaN would fail this comparison, so the bound is checked only where a number is
        // expected.
        if (!c.nan) { EXPECT_LE(std::fabs(r), 3.1415927f); }
    }
}

// A car work block and a stack of eight slots, the first the identity.
struct DisplayRig {
    // The smallest block the calculation takes: the vector at 4160 ends at 4172, and
    // RefusedBeforeAnyWrite shows that 4171 bytes are refused.
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4172, 0);
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(8 * 64, 0);
    PcMatrixStack stack;
    DisplayRig() {
        // The diagonal elements are 0, 5, 10 and 15, so the ones go to byte offsets 0, 20, 40 and
        // 60. The other bytes are already zero, which reads as 0.0f.
        for (int i = 0; i < 4; ++i) Bytes(arena.data(), 64).putf(4 * (5 * i), 1.0f);
        // The stack is given the arena's address, so a rig must not be copied: the copy's stack
        // would still refer to the first rig's arena.
        stack = PcMatrixStack{arena.data(), arena.size(), 0, 0, 8};
    }
    Bytes view() { return Bytes(car.data(), car.size()); }
    void put3(std::size_t at, CourseProbe p) {
        view().putf(at, p.x);
        view().putf(at + 4, p.y);
        view().putf(at + 8, p.z);
    }
    // Stores the low byte first: -0x0800 is 0xF800 as an unsigned value and becomes the bytes 0x00
    // and 0xF8.
    void put16(std::size_t at, std::int16_t v) {
        car[at] = static_cast<std::uint8_t>(v);
        car[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    // Current posture at +20/+44.., previous at +364/+380...
    void posture(bool current, CourseProbe p, std::int16_t pitch, std::int16_t yaw, std::int16_t roll) {
        // The angles start 24 bytes after the position in the current frame but 16 bytes after it
        // in the previous one, so one base offset could not serve both.
        put3(current ? 20 : 364, p);
        put16(current ? 44 : 380, pitch);
        put16(current ? 46 : 382, yaw);
        put16(current ? 48 : 384, roll);
    }
    std::array<float, 16> matrix() {
        std::array<float, 16> m;
        for (int i = 0; i < 16; ++i) m[i] = view().f32(176 + 4 * i);
        return m;
    }
    CourseProbe origin() { return {view().f32(3368), view().f32(3372), view().f32(3376)}; }
    void run(float blend, std::uint8_t scene = 0) {
        PcDispMatrixContext context{&stack, blend, scene};
        pc_calc_disp_matrix(view(), context);
    }
};

TEST(DisplayMatrix, BlendEndsShowOneFrameOnly) {
    struct Case {
        const char* what;
        float blend;
        bool current_level;  // which frame is the level one at the origin
    };
    const Case cases[] = {{"blend 1 shows the current frame", 1.0f, true},
                          {"blend 0 shows the previous frame", 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRig rig;
        const CourseProbe level{1.5f, 2.0f, -3.0f};
        rig.posture(c.current_level, level, 0, 0, 0);
        // The frame that must not show is far away and turned on three axes, so even a small share
        // of it in the blend would change the matrix.
        rig.posture(!c.current_level, {40, 50, 60}, 0x1234, 0x2000, -0x0800);
        rig.run(c.blend);
        const std::array<float, 16> m = rig.matrix();
        // A level frame has no rotation, which leaves the identity with the position in elements
        // 12 to 14.
        const std::array<float, 16> expected{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, level.x, level.y, level.z, 1};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(bits(m[i]), bits(expected[i])) << "element " << i;
        const CourseProbe o = rig.origin();
        EXPECT_EQ(o.x, level.x);
        EXPECT_EQ(o.y, level.y);
        EXPECT_EQ(o.z, level.z);
        // What the calculation pushes it must also pop, or the next user of the stack would start
        // from the wrong slot.
        EXPECT_EQ(rig.stack.depth, 0);
        EXPECT_EQ(rig.stack.offset, 0);
    }
}

TEST(DisplayMatrix, BlendZeroIgnoresTheCurrentFrame) {
    DisplayRig a, b;
    // The rigs share the previous frame and differ only in the current one, so equal matrices at
    // blend 0 mean that nothing of the current frame got through.
    for (DisplayRig* r : {&a, &b}) r->posture(false, {5, -2, 7}, -0x0300, 0x1000, 0x0400);
    a.posture(true, {1, 2, 3}, 0x0100, 0x3000, -0x0200);
    b.posture(true, {-9, 8, 0}, 0x7000, -0x2000, 0x0010);
    a.run(0.0f);
    b.run(0.0f);
    EXPECT_EQ(a.matrix(), b.matrix());
    EXPECT_EQ(a.matrix()[12], 5.0f);
    // At blend 0.5 the origin is the mean of the two positions: x is (2 + 0) / 2 = 1 and y is (0 +
    // 4) / 2 = 2.
    DisplayRig half;
    half.posture(true, {2, 0, 0}, 0, 0, 0);
    half.posture(false, {0, 4, 0}, 0, 0, 0);
    half.run(0.5f);
    EXPECT_EQ(half.origin().x, 1.0f);
    EXPECT_EQ(half.origin().y, 2.0f);
}

TEST(DisplayMatrix, OffsetAlongTheBody) {
    struct Case {
        const char* what;
        float offset;
        float origin_z;
    };
    // With a level pose the body's long axis is the world z axis, so an offset of 2 takes z from
    // -3 to -1 and leaves x alone.
    const Case cases[] = {
        {"no offset leaves the blended position", 0.0f, -3.0f},
        {"offset not above 2^-23 ignored", 0x1p-23f, -3.0f},
        {"offset moves the origin along z", 2.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRig rig;
        rig.posture(true, {1, 2, -3}, 0, 0, 0);
        rig.view().putf(3364, c.offset);
        rig.run(1.0f);
        EXPECT_EQ(rig.origin().x, 1.0f);
        EXPECT_EQ(rig.origin().z, c.origin_z);
        EXPECT_EQ(rig.matrix()[14], c.origin_z);
    }
}

TEST(DisplayMatrix, CrashPoseShownAndItsRotationOrder) {
    auto crash_matrix = [](std::uint32_t flags, std::uint8_t scene) {
        DisplayRig rig;
        rig.view().put32(4, flags);
        // The pose is stored twice, at 728 to 748 and at 4148 to 4160. Both copies get the same
        // values, so the result does not depend on which one is read.
        rig.put3(728, {1, 0, 0});
        rig.put3(4160, {1, 0, 0});
        // Rotations about different axes do not commute, so with three non-zero angles the two
        // orders give different matrices. With a single non-zero angle they would be equal.
        for (std::size_t at : {740u, 4148u}) rig.view().putf(at, 0.3f);
        for (std::size_t at : {744u, 4152u}) rig.view().putf(at, 0.7f);
        for (std::size_t at : {748u, 4156u}) rig.view().putf(at, -0.4f);
        rig.run(1.0f, scene);
        return rig.matrix();
    };
    const auto none = crash_matrix(0x00000001, 0);
    // These two matrices are the references for the rows below: bit 23 alone selects one order,
    // bit 31 alone the other.
    const auto y_first = crash_matrix(0x00800000, 0);
    const auto z_first = crash_matrix(0x80000000, 0);
    EXPECT_EQ(none[0], 1.0f);  // no pose without either flag bit
    EXPECT_EQ(none[12], 0.0f);
    EXPECT_EQ(z_first[12], 1.0f);  // the pose's offset is applied
    EXPECT_NE(y_first, z_first);
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint8_t scene;
        bool y_order;
    };
    // In scenes 0 and 3 bit 23 decides, even with bit 31 set as well. In scenes 6 and 15 the pose
    // is still shown, but in the order that bit 31 selects.
    const Case cases[] = {
        {"bit 23 outside the demonstration scenes", 0x00800000, 3, true},
        {"bit 23 and bit 31", 0x80800000, 0, true},
        {"bit 23 in scene 6", 0x00800000, 6, false},
        {"bit 23 in scene 15", 0x00800000, 15, false},
        {"bit 31 alone", 0x80000000, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crash_matrix(c.flags, c.scene), c.y_order ? y_first : z_first);
    }
}

TEST(DisplayMatrix, RefusedBeforeAnyWrite) {
    DisplayRig rig;
    rig.posture(true, {1, 2, 3}, 0, 0, 0);
    // Taken after the posture is written, so a refusal that came after some output had been stored
    // would show up in the comparison at the end.
    const std::vector<std::uint8_t> before = rig.car;
    PcDispMatrixContext no_stack{nullptr, 1.0f, 0};
    try {
        pc_calc_disp_matrix(rig.view(), no_stack);
        ADD_FAILURE() << "a null stack was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("PcDispMatrixContext.stack"), std::string::npos);
    }
    PcDispMatrixContext context{&rig.stack, 1.0f, 0};
    EXPECT_THROW(pc_calc_disp_matrix(Bytes(rig.car.data(), 4171), context), std::exception);
    EXPECT_EQ(rig.car, before);
    EXPECT_EQ(rig.stack.depth, 0);
}

TEST(DisplayMatrix, HostEntryReachesIt) {
    auto entry = platform::native_module_entries().calc_disp_matrix;
    ASSERT_NE(entry, nullptr);
    DisplayRig host, direct;
    for (DisplayRig* r : {&host, &direct}) {
        r->posture(true, {1, 2, 3}, 0x0400, 0x2000, 0);
        r->posture(false, {0, 2, 3}, 0, 0x1000, 0);
    }
    // The entry takes stack, blend and scene as separate arguments. At blend 0.25 the x position
    // is 0.25, while exchanged frames would give 0.75.
    entry(host.view(), host.stack, 0.25f, 0);
    direct.run(0.25f);
    EXPECT_EQ(host.car, direct.car);
}

// Posture rebuild on the builder's flat course.
struct PostureRig {
    CourseWorldFixture f;
    CourseWorldTables tables;
    EasyLctPredictionState prediction;
    // The four sizes are the smallest accepted; ShortViewsFailInValidation takes one byte off each
    // in turn. The wheel block is four records of 244 bytes.
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(696, 0);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(1612, 0);
    std::vector<std::uint8_t> parameters = std::vector<std::uint8_t>(2968, 0);
    std::vector<std::uint8_t> wheels = std::vector<std::uint8_t>(976, 0);
    PostureRig() {
        f.admit(0, test_support::flat_and_sloped_lane());
        tables = f.tables();
    }
    Bytes b(std::vector<std::uint8_t>& v) { return Bytes(v.data(), v.size()); }
    void place(float x, float z, std::int16_t heading) {
        b(car).putf(20, x);
        // Height 5 is above the flat ground at 0, so the drop onto the road can be seen in the
        // result.
        b(car).putf(24, 5.0f);
        b(car).putf(28, z);
        // Clears four bytes before the 16-bit heading goes into the lower two, which leaves 354
        // and 355 zero.
        b(car).putf(352, 0.0f);
        car[352] = static_cast<std::uint8_t>(heading);
        car[353] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(heading) >> 8);
    }
    void run() {
        // The query is new for each run but works on the fixture's own stack, which is why the
        // tests read the depth from f.stack.
        CourseWorldQuery query{tables, f.stack, prediction};
        pc_reconstruct_posture_matrix_and_face_work(b(car), b(physical), b(parameters), b(wheels), query);
    }
    CourseProbe at(std::size_t offset) {
        return {b(physical).f32(offset), b(physical).f32(offset + 4), b(physical).f32(offset + 8)};
    }
};

TEST(PostureRebuild, BasisFollowsTheRoadHeading) {
    struct Case {
        const char* what;
        std::int16_t heading;
        CourseProbe forward;
    };
    // A full turn is 0x10000 heading units: 0x4000 turns forward from +z to +x, and 0x8000,
    // written as -0x8000 in a signed 16-bit value, turns it to -z.
    const Case cases[] = {
        {"heading 0", 0, {0, 0, 1}},
        {"quarter turn", 0x4000, {1, 0, 0}},
        {"half turn", -0x8000, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostureRig rig;
        rig.place(0.0f, -2.0f, c.heading);
        rig.b(rig.parameters).putf(608, 0.5f);
        rig.b(rig.parameters).putf(2888, 0.4f);
        rig.b(rig.parameters).putf(2964, 0.45f);
        rig.b(rig.physical).putf(548, 0.1f);
        for (std::size_t w = 0; w < 4; ++w) rig.b(rig.wheels).putf(244 * w + 8, 1.0f);
        rig.run();
        EXPECT_EQ(rig.b(rig.car).f32(24), 0.0f);  // dropped onto the flat run
        EXPECT_EQ(rig.at(64).y, 0.5f);            // body above the ground by the offset
        EXPECT_EQ(rig.at(1600).y, 0.0f);
        EXPECT_EQ(rig.at(1576).y, 1.0f);  // the ground faces up
        EXPECT_EQ(rig.at(32).y, 1.0f);
        EXPECT_EQ(rig.at(1588).y, 0.01f);
        const CourseProbe f = rig.at(48);
        EXPECT_NEAR(f.x, c.forward.x, 1e-6f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-6f);
        const CourseProbe right = rig.at(16);
        EXPECT_NEAR(right.x, c.forward.z, 1e-6f);  // n x forward with n straight up
        EXPECT_NEAR(right.z, -c.forward.x, 1e-6f);
        const CourseProbe v = rig.at(92);
        // Compared exactly with the forward vector read back, not with the ideal one, because the
        // stored forward is only near the ideal.
        EXPECT_EQ(v.x, f.x * -1.3f);
        EXPECT_EQ(v.z, f.z * -1.3f);
        for (std::size_t w = 0; w < 4; ++w) {
            SCOPED_TRACE(w);
            // Front wheels get 0.4 - 0.1 = 0.3 and rear wheels 0.45 - 0.1 = 0.35. Taken from the
            // 1.0 at offset 8, that leaves 0.7 in front and 0.65 at the rear at offset 24.
            const float reach = (w < 2 ? 0.4f : 0.45f) - 0.1f;
            const Bytes wheel = rig.b(rig.wheels).sub(244 * w, 244);
            EXPECT_EQ(wheel.f32(40), reach);
            EXPECT_EQ(wheel.f32(44), -0.1f);
            EXPECT_EQ(wheel.f32(24), 1.0f - reach);
        }
        EXPECT_EQ(rig.f.stack.depth, 0);
    }
}

TEST(PostureRebuild, NoGroundNamesTheStageAndPolygon) {
    PostureRig rig;
    // This point is off the lane, so no polygon is found; the message then prints 2^32 - 1 as the
    // polygon number.
    rig.place(100.0f, 100.0f, 0);
    try {
        rig.run();
        ADD_FAILURE() << "a car off the course was rebuilt";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "ReconstructPostureMatrixAndFaceWork/CopColiPoint: polygon=4294967295 type=1 polygon_bytes=0");
    }
    // The failure follows the push, so the stack stays one level deeper.
    EXPECT_EQ(rig.f.stack.depth, 1);
    EXPECT_EQ(rig.physical[1576], 0);  // the face was never written
}

TEST(PostureRebuild, ShortViewsFailInValidation) {
    struct Case {
        const char* what;
        std::size_t car, physical, parameters, wheels;
    };
    const Case cases[] = {
        {"car", 695, 1612, 2968, 976},
        {"physical work", 696, 1611, 2968, 976},
        {"parameters", 696, 1612, 2967, 976},
        {"wheels", 696, 1612, 2968, 975},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostureRig rig;
        rig.place(0.0f, -2.0f, 0);
        // Only the views are short. The vectors behind them keep their full size, so a write made
        // before the refusal would land in real memory and be noticed.
        const std::vector<std::uint8_t> car = rig.car;
        CourseWorldQuery query{rig.tables, rig.f.stack, rig.prediction};
        try {
            pc_reconstruct_posture_matrix_and_face_work(Bytes(rig.car.data(), c.car),
                                                        Bytes(rig.physical.data(), c.physical),
                                                        Bytes(rig.parameters.data(), c.parameters),
                                                        Bytes(rig.wheels.data(), c.wheels), query);
            ADD_FAILURE() << "short view accepted";
        } catch (const std::runtime_error& e) {
            // Searching from position 0 can match only at the very start, so this tests the prefix
            // and leaves the rest of the message open.
            EXPECT_EQ(std::string(e.what()).rfind("ReconstructPostureMatrixAndFaceWork/input validation: ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(rig.car, car);
        // Validation comes before the push, so the depth is still 0 here, while the failure on
        // missing ground leaves it at 1.
        EXPECT_EQ(rig.f.stack.depth, 0);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::driving
