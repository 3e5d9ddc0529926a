// The environment projection and the car shadow's render from the light:
// the stage states, the light camera against a plain double-precision
// model of it, the saved target, depth surface, viewport and matrices, and
// what a failure leaves behind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "race_core/course_passes.h"
#include "bridge/d3dx_math.h"
#include "install/exe_image.h"
#include "runtime/race_records.h"
#include "tests/race_core/course_pass_fixture.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kShadowRender = 0x422820, kShadowRenderEnd = 0x422F20;
constexpr std::uint32_t kLightMatrix = kRecord + 176;

struct Light {
    const char* name;
    float x, y, z;
};
// Elevations 30 and 60 degrees straight ahead, and one below the horizon
// to the side.
constexpr Light kThirty = {"elevation 30", 0.0f, 0.5f, -0.8660254f};
constexpr Light kSixty = {"elevation 60", 0.0f, 0.8660254f, -0.5f};
constexpr Light kLow = {"low and to the side", 0.6f, -0.48f, -0.64f};

using D = std::array<double, 16>;

D mul(const D& a, const D& b) {
    D r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}

std::array<double, 3> transform(const Matrix& m, const std::array<double, 3>& p) {
    std::array<double, 3> r{};
    for (int j = 0; j < 3; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    return r;
}

// The Part's shadow angle in degrees, in plain doubles.
double shadow_angle(const Light& l, double angle_y) {
    const double h = std::hypot(l.x, l.z);
    const double elevation = std::atan2(l.y, h), heading = std::atan2(-l.x, -l.z);
    const double pd = elevation * 180 / M_PI, hd = heading * 180 / M_PI;
    double m = std::fabs(std::fmod(pd, 45.0));
    if (static_cast<long>(std::trunc(std::fabs(pd) / 45)) % 2 != 0) m = 45 - m;
    const double u = m * (1 - std::log10(1 + std::fabs(hd) * 0.1));
    const bool below = elevation >= M_PI / 2 || (elevation >= -M_PI / 2 && elevation < 0);
    return (below ? pd - u : pd + u) - angle_y * 360.0 / 65536.0;
}

// Rz(s) x the off-centre orthographic projection of half width w, half
// height h, near n and far f.
D projection(double s, double w, double h, double n, double f) {
    const double r = s * M_PI / 180;
    const D rz = {std::cos(r), std::sin(r), 0, 0, -std::sin(r), std::cos(r), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const D ortho = {1 / w, 0, 0, 0, 0, -1 / h, 0, 0, 0, 0, 1 / (n - f), 0, 0, 0, n / (n - f), 1};
    return mul(rz, ortho);
}

std::string hex(const Matrix& m) {
    std::string s;
    char b[12];
    for (float f : m) {
        std::snprintf(b, sizeof b, "%08x ", std::bit_cast<std::uint32_t>(f));
        s += b;
    }
    return s;
}

class CourseShadow : public CoursePassFixture {
protected:
    void SetUp() override {
        CoursePassFixture::SetUp();
        renderer->globals.w(0x95AFC4) = 0x61;
        renderer->globals.w(0x95AFCC) = 0x62;
        renderer->globals.put_matrix(0x95D860, translation(1, 2, 3));
        renderer->globals.put_matrix(0x95D8A0, scaling(3));
    }
    void light(const Light& l) { renderer->sun_lights.light_direction = {l.x, l.y, l.z}; }
    // The environment record's target point and angles (mode other than 24).
    void aim(float x, float y, float z, std::uint16_t ax, std::uint16_t ay, std::uint16_t az) {
        driving::Bytes e = car_view();
        e.putf(20, x);
        e.putf(24, y);
        e.putf(28, z);
        std::memcpy(car.data() + 44, &ax, 2);
        std::memcpy(car.data() + 46, &ay, 2);
        std::memcpy(car.data() + 48, &az, 2);
    }
    // Two robots in works 0 and 1 whose bone 15 stands at their own
    // translations.
    void robots(const Matrix& first, const Matrix& second) {
        NativeRaceRobots& r = context->race.robots;
        context->events.slots[8].argument = 0x7804B0;
        context->events.slots[385].argument = 0x79FE10;
        const std::uint32_t bones = r.heap.malloc(20 * 848);
        const Matrix unit = translation(0, 0, 0);
        for (int b = 0; b < 20; ++b) std::memcpy(r.heap.blocks[0].bytes.data() + 848 * b, unit.data(), 64);
        std::memcpy(r.robot.works.data() + 16, first.data(), 64);
        std::memcpy(r.robot.works.data() + 144 + 16, second.data(), 64);
        std::uint8_t* motion = r.robot.globals.data() + (0x82F5F0 - 0x82F0F0);
        motion[104] = 20;
        std::memcpy(motion + 116, &bones, 4);
        r.ending_pair = {0x7A01E0, 0x7A01E0 + 144};
    }
    // Runs the shadow render and checks the light camera against the
    // double model; returns the three results as hex for the goldens.
    std::string check_camera(const Light& l, const float* set, double angle_y,
                             const std::array<double, 3>& target_point, const std::array<double, 3>& reach) {
        device.log.clear();
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        const double s = shadow_angle(l, angle_y);
        const float stored = renderer->globals.f(0x95AF00);
        EXPECT_NEAR(stored, s, 2e-3) << l.name;
        const Matrix p = renderer->globals.matrix(0x95D8A0);
        const D expected = projection(stored, set[3], set[2], set[4], set[5]);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], expected[i], 1e-5) << l.name << " P' " << i;
        // The view looks from F - P1 x d at F = T + reach: F lands on the
        // view's axis at distance P1, the eye at the origin.
        const Matrix v = renderer->globals.matrix(0x95D860);
        const std::array<double, 3> focus = {target_point[0] + reach[0], target_point[1] + reach[1],
                                             target_point[2] + reach[2]};
        const std::array<double, 3> eye = {focus[0] - set[1] * l.x, focus[1] - set[1] * l.y,
                                           focus[2] - set[1] * l.z};
        const auto f = transform(v, focus), e = transform(v, eye);
        EXPECT_NEAR(f[0], 0, 1e-3) << l.name;
        EXPECT_NEAR(f[1], 0, 1e-3) << l.name;
        EXPECT_NEAR(f[2], -set[1], 1e-3) << l.name;
        for (double c : e) EXPECT_NEAR(c, 0, 1e-3) << l.name;
        EXPECT_EQ(record_matrix(176), driving::pc_d3dx_matrix_multiply(v, p)) << l.name;
        EXPECT_TRUE(d.diff->wrote(light_camera_writes(d, stored, p, v))) << l.name;
        char angle[16];
        std::snprintf(angle, sizeof angle, "%08x", std::bit_cast<std::uint32_t>(stored));
        return std::string(angle) + " | " + hex(p) + "| " + hex(v);
    }
    // The renderer's globals and the context's guest blocks at the game's
    // addresses, with the car's environment and camera views (from
    // 0x10000000 and 0x10100000), before a step: its whole difference.
    struct PassDiff {
        std::unique_ptr<PcRaceMemory> memory = std::make_unique<PcRaceMemory>();
        std::unique_ptr<test_support::GuestDiff> diff;
        explicit PassDiff(CourseShadow& t) {
            map_native_runtime_guest_blocks(*t.context, *memory);
            test_support::map_render_globals(t.renderer->globals, *memory);
            if (!t.car.empty()) memory->map(0x10000000, t.car.data(), t.car.size());
            memory->map(0x10100000, t.camera.data(), t.camera.size());
            diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(*memory));
        }
    };
    // What setting the view `v` over the projection `p` writes, from the
    // row's matrices: the projection and the view in their slots, the view
    // times the projection in the view-projection slot, and what the view
    // derives from its inverse (kept by value, its bytes the inverse's own):
    // the inverse's slot, its copy among the texture transforms, the camera
    // position (its last row), and the environment transform made from them
    // (the environment routine's, named as the range it fills).
    // `slots_moved` false: the two slots get back what they held, a write
    // the difference cannot show.
    static test_support::GuestWrites view_set_writes(const PassDiff& d, const Matrix& p, const Matrix& v,
                                                     bool slots_moved = true) {
        const auto now = [&](std::uint32_t at, std::uint32_t n) {
            std::vector<std::uint8_t> b(n);
            for (std::uint32_t k = 0; k < n; ++k) b[k] = d.memory->u8(at + k);
            return b;
        };
        test_support::GuestWrites w;
        if (slots_moved) w.bytes(kSlot(1), bytes(p)).bytes(kSlot(0), bytes(v));
        w.bytes(kSlot(10), bytes(driving::pc_d3dx_matrix_multiply(v, p)));
        Matrix inverse;
        std::memcpy(inverse.data(), now(kSlot(13), 64).data(), 64);
        const Matrix unit = driving::pc_d3dx_matrix_multiply(v, inverse);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(unit[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << "inverse " << i;
        w.bytes(kSlot(13), bytes(inverse)).bytes(kInverseViewCopy, bytes(inverse));
        w.f32(kCameraPosition, inverse[12]).f32(kCameraPosition + 4, inverse[13]).f32(kCameraPosition + 8, inverse[14]);
        w.bytes(kEnvironmentTransform, now(kEnvironmentTransform, 64));
        return w;
    }
    // The light camera's whole difference: the angle, the view set over
    // the rotated projection, and the view times the projection in the
    // record.
    static test_support::GuestWrites light_camera_writes(const PassDiff& d, float angle, const Matrix& p,
                                                         const Matrix& v) {
        test_support::GuestWrites w = view_set_writes(d, p, v);
        w.f32(kShadowAngle, angle).bytes(kLightMatrix, bytes(driving::pc_d3dx_matrix_multiply(v, p)));
        return w;
    }
    static std::vector<std::uint8_t> bytes(const Matrix& m) {
        std::vector<std::uint8_t> b(64);
        std::memcpy(b.data(), m.data(), 64);
        return b;
    }
    static constexpr std::uint32_t kSlot(std::uint32_t s) { return 0x95D860 + 64 * s; }
    static constexpr std::uint32_t kShadowAngle = 0x95AF00, kCameraPosition = 0x95DC50;
    static constexpr std::uint32_t kEnvironmentTransform = 0x95BF98, kInverseViewCopy = 0x95BFD8;
    static constexpr float kSetA[6] = {2.0f, 40.0f, 6.0f, 8.0f, 1.0f, 100.0f};
    static constexpr float kSetB[6] = {1.0f, 30.0f, 5.0f, 5.0f, 2.0f, 80.0f};
};

TEST_F(CourseShadow, EnvironmentProjectionSetsStageThree) {
    sprite_bank(3);
    driving::Bytes(record(304 + 128), 4).put32(0, 0x30001);
    renderer->globals.put_matrix(0x95D860, translation(0, 0, 0));
    put_matrix(304 + 64, translation(0, 0, 0));
    struct Case {
        const char* name;
        float blend;  // the environment record's f32 at 712
        std::uint32_t texture;
    } cases[] = {{"texture while the blend is not above 0", 0.0f, 0x77}, {"none above 0", 0.5f, 0}};
    for (const Case& c : cases) {
        car_view().putf(712, c.blend);
        device.log.clear();
        EXPECT_TRUE(leaf(0x40C550, kRecord + 304));
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_EQ(renderer->globals.matrix(0x95D860 + 5 * 64), kEnvironmentBias) << c.name;
        for (std::uint32_t state : {1u, 2u, 3u}) EXPECT_EQ(device.get_sampler_state(3, state), 4u) << state;
        for (std::uint32_t state : {5u, 6u}) EXPECT_EQ(device.get_sampler_state(3, state), 2u) << state;
        EXPECT_EQ(device.get_texture(3), c.texture) << c.name;
    }
    // Without the service's views, or with an empty environment record:
    // refused, and no guest byte written.
    views_answer = false;
    {
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(0x40C550, kRecord + 304));
        EXPECT_TRUE(d.diff->wrote(test_support::GuestWrites()));
    }
    EXPECT_EQ(stats().last_failure, "course pass 0040C550: unmapped PC address 00799D18");
    views_answer = true;
    car.clear();
    {
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(0x40C550, kRecord + 304));
        EXPECT_TRUE(d.diff->wrote(test_support::GuestWrites()));
    }
    EXPECT_EQ(stats().failures, 2u);
    EXPECT_EQ(stats().last_failure, "course pass 0040C550: unmapped PC address 00799D18");
}

TEST_F(CourseShadow, ElevationsThirtyAndSixtyFoldIntoThirty) {
    // 30 degrees: m = 30 (30 / 45 truncates to 0, even); 60: m = 45 - 15.
    // Straight ahead the heading is 0 and k = 1, so s = 2 x 30 and 60 + 30.
    aim(0, 0, 0, 0, 0, 0);
    for (const auto& [l, s] : {std::pair{kThirty, 60.0}, std::pair{kSixty, 90.0}}) {
        light(l);
        for (std::uint32_t k = 0; k < 3; ++k) renderer->globals.putf(kCameraPosition + 4 * k, 99.0f);  // apart
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
        EXPECT_NEAR(renderer->globals.f(0x95AF00), s, 2e-3) << l.name;
        // Its whole difference, the projection and view as the light camera
        // made them (the two goldens' rows check their values).
        EXPECT_TRUE(d.diff->wrote(light_camera_writes(d, renderer->globals.f(0x95AF00), renderer->globals.matrix(0x95D8A0),
                                                      renderer->globals.matrix(0x95D860))))
            << l.name;
        EXPECT_TRUE(leaf(kShadowRenderEnd));
    }
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(CourseShadow, LightCameraOutsideTheEnding) {
    renderer->frame_mode = 3;
    aim(10, 1, -5, 0x4000, 0x0800, 0);
    // The angles rotate (0, 0, P0): y by 0x800 (11.25 degrees) after x by a
    // quarter turn, which points the offset down the y axis.
    const std::array<double, 3> reach = {0, -2.0, 0};
    struct Case {
        Light l;
        const char* golden;
    } cases[] = {
        {kThirty,
         "42430000 | "
         "3da8cae3 be005062 00000000 00000000 bdc07893 bde10e84 00000000 00000000 00000000 00000000 bc257eb5 00000000 00000000 00000000 bc257eb5 3f800000 | "
         "3f7fffff 00000000 00000000 00000000 00000000 3f5db3d6 bf000000 00000000 80000000 3effffff 3f5db3d7 00000000 c11fffff 40576cf4 c210adf2 3f800000 "},
        {kLow,
         "c23f3c4d | "
         "3dabee5a 3dfce598 00000000 00000000 3dbdac32 bde53dce 00000000 00000000 00000000 00000000 bc257eb5 00000000 00000000 00000000 bc257eb5 3f800000 | "
         "3f3ac2f3 3ea815db bf19999a 00000000 80000000 3f6094aa 3ef5c28f 00000000 3f2f16c4 beb34a83 3f23d70a 00000000 c0780ae4 c085025a c1f28f5c 3f800000 "},
    };
    for (const Case& c : cases) {
        light(c.l);
        const std::string got = check_camera(c.l, kSetA, 0x0800, {10, 1, -5}, reach);
        EXPECT_EQ(got, c.golden) << c.l.name;
        EXPECT_TRUE(leaf(kShadowRenderEnd));
    }
}

TEST_F(CourseShadow, LightCameraOfTheEndingAimsBetweenTheRobots) {
    renderer->frame_mode = 24;
    robots(translation(5, 1, -2), translation(1, 3, 4));
    // Set B's angles: x a quarter turn, y 0x1000 (22.5 degrees), z three
    // quarters: (0, 0, P0 = 1) ends on the y axis.
    const std::array<double, 3> reach = {0, -1.0, 0};
    struct Case {
        Light l;
        const char* golden;
    } cases[] = {
        {kThirty,
         "42160000 | "
         "3e227a90 bdf95943 00000000 00000000 bdf95943 be227a90 00000000 00000000 00000000 00000000 bc520d21 00000000 00000000 00000000 bcd20d21 3f800000 | "
         "3f800000 00000000 00000000 00000000 00000000 3f5db3d8 bf000000 00000000 80000000 3f000000 3f5db3d8 00000000 c0400000 bfaed9e8 c1f2eda0 3f800000 "},
        {kLow,
         "c26c3c4d | "
         "3dd2993f 3e2fa7fc 00000000 00000000 3e2fa7fc bdd2993f 00000000 00000000 00000000 00000000 bc520d21 00000000 00000000 00000000 bcd20d21 3f800000 | "
         "3f3ac2f3 3ea815db bf19999a 00000000 80000000 3f6094aa 3ef5c290 00000000 3f2f16c4 beb34a83 3f23d70a 00000000 c037d7e4 bfc18818 c1ea8f5c 3f800000 "},
    };
    for (const Case& c : cases) {
        light(c.l);
        const std::string got = check_camera(c.l, kSetB, 0x1000, {3, 2, 1}, reach);
        EXPECT_EQ(got, c.golden) << c.l.name;
        EXPECT_TRUE(leaf(kShadowRenderEnd));
    }
}

TEST_F(CourseShadow, TheEndPutsTargetDepthViewportAndMatricesBack) {
    renderer->frame_mode = 3;
    light(kThirty);
    const Matrix view = renderer->globals.matrix(0x95D860), projected = renderer->globals.matrix(0x95D8A0);
    EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
    for (const char* line : {"rt 0 61", "ds 62", "clear 7 0 1 0", "vp 0 0 512 512 0 3f800000", "rs 168 0"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(device.get_render_state(22), 2u);
    EXPECT_EQ(renderer->matrix_save.count, 2u);
    device.log.clear();
    const PassDiff d(*this);
    EXPECT_TRUE(leaf(kShadowRenderEnd));
    // The end's whole difference: the saved projection and view set back.
    EXPECT_TRUE(d.diff->wrote(view_set_writes(d, projected, view)));
    for (const char* line : {"rs 168 f", "rt 0 51", "ds 52", "release 51", "release 52", "vp 0 0 640 480 0 3f800000"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(renderer->matrix_save.count, 0u);
    EXPECT_EQ(renderer->globals.matrix(0x95D8A0), projected);
    EXPECT_EQ(renderer->globals.matrix(0x95D860), view);
    EXPECT_EQ(stats().runs, 2u);
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(CourseShadow, NothingIsSetUpWithoutTableEnvironmentOrTarget) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        bool table, views, target;
    } cases[] = {
        // The table-less cases last: the table, once forgotten, stays so.
        {"no environment", 3, true, false, true},
        {"a zero target surface", 3, true, true, false},
        {"no table", 3, false, true, true},
        {"no table in the ending", 24, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.table) {
            exe_image_testing::reset();
            course_pass_table_forget_for_tests();
        }
        renderer->frame_mode = c.mode;
        views_answer = c.views;
        renderer->globals.w(0x95AFC4) = c.target ? 0x61 : 0;
        device.log.clear();
        const std::uint32_t runs = stats().runs;
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
        EXPECT_TRUE(leaf(kShadowRenderEnd));
        EXPECT_TRUE(d.diff->wrote(test_support::GuestWrites()));  // nor any guest byte
        EXPECT_TRUE(device.log.empty());
        EXPECT_EQ(renderer->matrix_save.count, 0u);
        EXPECT_EQ(stats().runs, runs + 2);
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
    }
}

// Outside the ending the shadow needs the car's environment: an empty one,
// or a renderer with no views to ask, sets nothing up, as none does; the
// ending needs none.
TEST_F(CourseShadow, AnEmptyEnvironmentOrNoViewsSetNothingUp) {
    light(kThirty);
    struct Case {
        const char* name;
        std::uint32_t mode;
        bool hook;
        std::size_t environment;
        bool set_up;
    } cases[] = {
        {"an environment", 3, true, 4336, true},
        {"an empty environment", 3, true, 0, false},
        {"no views to ask", 3, false, 4336, false},
        {"the ending with an empty environment", 24, true, 0, true},
    };
    const auto views = renderer->car_camera_views;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->frame_mode = c.mode;
        if (c.mode == 24) robots(translation(5, 1, -2), translation(1, 3, 4));
        car.assign(c.environment, 0);
        if (c.hook)
            renderer->car_camera_views = views;
        else
            renderer->car_camera_views = nullptr;
        device.log.clear();
        EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
        EXPECT_EQ(logged("rt 0 61"), c.set_up);
        EXPECT_EQ(renderer->matrix_save.count, c.set_up ? 2u : 0u);
        EXPECT_TRUE(leaf(kShadowRenderEnd));
        EXPECT_EQ(renderer->matrix_save.count, 0u);
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
    }
}

TEST_F(CourseShadow, AFailureAfterTheSaveStillLetsTheEndRestore) {
    // The ending without its robots: the bone lookup fails once the target
    // is switched; the end still puts the target, depth surface and
    // viewport back, and the stack is as it was.
    renderer->frame_mode = 24;
    light(kThirty);
    const std::int64_t offset = renderer->matrix_stack.offset;
    const std::int32_t depth = renderer->matrix_stack.depth;
    const Matrix view = renderer->globals.matrix(0x95D860), projected = renderer->globals.matrix(0x95D8A0);
    put_matrix(176, translation(7, 8, 9));  // last frame's light matrix, which the failure must leave
    {
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
        EXPECT_TRUE(d.diff->wrote({}));  // failed before any guest byte was written
    }
    EXPECT_EQ(stats().failures, 1u);
    EXPECT_EQ(stats().last_failure.rfind("course pass 00422820: ", 0), 0u) << stats().last_failure;
    EXPECT_EQ(renderer->matrix_stack.offset, offset);
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_TRUE(logged("rt 0 61"));
    device.log.clear();
    {
        const PassDiff d(*this);
        EXPECT_TRUE(leaf(kShadowRenderEnd));
        // The view and projection saved before the failure set back: the
        // slots keep their matrices, what the view derives is made anew.
        EXPECT_TRUE(d.diff->wrote(view_set_writes(d, projected, view, false)));
    }
    EXPECT_TRUE(logged("rt 0 51"));
    EXPECT_TRUE(logged("ds 52"));
    EXPECT_TRUE(logged("vp 0 0 640 480 0 3f800000"));
    EXPECT_EQ(renderer->matrix_save.count, 0u);
}

TEST_F(CourseShadow, TheSaveStackKeepsWhatFits) {
    renderer->frame_mode = 3;
    light(kThirty);
    renderer->matrix_save.count = PcMatrixSaveStack::kCapacity - 1;
    EXPECT_TRUE(leaf(kShadowRender, kLightMatrix));
    // Only the view fitted; the end gives it back as the projection and the
    // entry below it as the view.
    EXPECT_EQ(renderer->matrix_save.count, PcMatrixSaveStack::kCapacity);
    EXPECT_EQ(renderer->matrix_save.buffer.back(), translation(1, 2, 3));
    // The entry below, an older view the stack held.
    renderer->matrix_save.buffer[PcMatrixSaveStack::kCapacity - 2] = translation(4, 5, 6);
    const PassDiff d(*this);
    EXPECT_TRUE(leaf(kShadowRenderEnd));
    EXPECT_TRUE(d.diff->wrote(view_set_writes(d, translation(1, 2, 3), translation(4, 5, 6))));
    EXPECT_EQ(renderer->matrix_save.count, PcMatrixSaveStack::kCapacity - 2);
    EXPECT_EQ(renderer->globals.matrix(0x95D8A0), translation(1, 2, 3));
}

}  // namespace
}  // namespace velora::platform
