// The camera work: fields of view, projection, the view matrix and the
// angle interpolation.
#include "vehicle/camera.h"

#include "tests/vehicle/camera_work_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using velora::test_support::GuestWrites;
using velora::test_vehicle::CameraWorkDiff;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr float kFifty = 0.87266463f;                     // 50 degrees
constexpr std::uint32_t kVerticalOfFiftyAt4By3 = 0x3F2C4133u;  // 2 atan(0.75 tan 25 degrees)

struct Stack {
    std::array<std::uint8_t, 4096> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
};

struct Tables {
    std::vector<std::uint8_t> es = std::vector<std::uint8_t>(kCameraEntriesBytes);
    std::vector<std::uint8_t> ds = std::vector<std::uint8_t>(kDriverTableBytes);
    std::vector<std::uint8_t> vs = std::vector<std::uint8_t>(kViewTableBytes);
    std::vector<std::uint8_t> e = std::vector<std::uint8_t>(kCameraEntriesBytes);
    std::vector<std::uint8_t> d = std::vector<std::uint8_t>(kDriverTableBytes);
    std::vector<std::uint8_t> v = std::vector<std::uint8_t>(kViewTableBytes);
    PcCameraTables views() {
        return {Bytes(es.data(), es.size()), Bytes(ds.data(), ds.size()), Bytes(vs.data(), vs.size()),
                Bytes(e.data(), e.size()),   Bytes(d.data(), d.size()),   Bytes(v.data(), v.size())};
    }
    Tables() {
        Bytes entries(es.data(), es.size());
        const std::size_t last = 30 * kCameraEntryBytes;
        const float values[] = {0.0f, 1.5f, 4.0f, 0.0f, 1.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.87266463f, 0.25f, 0.0f};
        for (std::size_t i = 0; i < 12; ++i) entries.putf(last + i * 4, values[i]);
        entries.put32(last + 48, 1);
        for (std::size_t i = 0; i < vs.size(); ++i) vs[i] = static_cast<std::uint8_t>(i * 7);
        for (std::size_t i = 0; i < ds.size(); ++i) ds[i] = static_cast<std::uint8_t>(i * 13 + 1);
        // The copies hold a pattern none of the sources' bytes keeps
        // everywhere, so every byte copied shows.
        std::fill(e.begin(), e.end(), 0xA5);
        std::fill(d.begin(), d.end(), 0xA5);
        std::fill(v.begin(), v.end(), 0xA5);
    }
};

struct Camera {
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(kCameraWorkBytes, 0xCD);
    Bytes view() { return Bytes(work.data(), work.size()); }
};

TEST(CameraFieldOfView, GoldenFieldsAt640By480AndWiderScreensWiden) {
    struct Case {
        float width, height;
        std::uint32_t horizontal, vertical;
    };
    const Case cases[] = {{640.0f, 480.0f, bits(kFifty), kVerticalOfFiftyAt4By3}};
    for (const Case& c : cases) {
        Camera cam;
        cam.view().putf(0x0AC, 0.87266463f);
        const CameraWorkDiff diff(cam.work);
        const float v = camera_fov_483c10(cam.view(), {c.width, c.height});
        // The two fields and nothing else.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x0A4, c.horizontal).u32(0x0A0, c.vertical)));
        EXPECT_EQ(bits(v), c.vertical);
    }
    Camera wide;
    wide.view().putf(0x0AC, 0.87266463f);
    const CameraWorkDiff diff(wide.work);
    const float v = camera_fov_483c10(wide.view(), {1280.0f, 720.0f});
    EXPECT_GT(wide.view().f32(0x0A4), 0.87266463f);
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x0A4, wide.view().f32(0x0A4)).f32(0x0A0, v)));
}

TEST(CameraAngles, WrapAndLerp) {
    struct Case {
        float a, b, t;
        float low, high;  // the answer lies in [low, high]
    };
    const Case cases[] = {
        {3.0f, -3.0f, 0.5f, 3.14159f, 3.1415930f},   // through pi, not through 0
        {-3.0f, 3.0f, 0.5f, -3.1415930f, -3.14159f},
        {0.0f, 1.0f, 0.25f, 0.25f, 0.25f},
        {7.0f, 7.0f, 0.5f, 7.0f - 6.2831855f, 7.0f - 6.2831855f},
    };
    for (const Case& c : cases) {
        const float r = camera_angle_lerp_449580(c.a, c.b, c.t);
        EXPECT_GE(r, c.low) << c.a << " " << c.b;
        EXPECT_LE(r, c.high) << c.a << " " << c.b;
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float nan_inputs[] = {inf, -inf, std::nanf(""), 134217728.0f * 1.5f, -2.0e9f};
    for (float a : nan_inputs) {
        EXPECT_TRUE(std::isnan(camera_angle_wrap(a))) << a;
        EXPECT_TRUE(std::isnan(camera_angle_lerp_449580(a, 0.0f, 0.5f))) << a;
        EXPECT_TRUE(std::isnan(camera_angle_lerp_449580(0.0f, a, 0.5f))) << a;
    }
    // The traffic library's cases: 3 to -3 at t = 0.5 ends on the single
    // pi exactly (the difference wraps to 0x3E90FDB0 first), and the product
    // is rounded before the sum.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(camera_angle_lerp_449580(3.0f, -3.0f, 0.5f)), 0x40490FDBu);
    const float d = 1.0f - 0.7f;
    EXPECT_EQ(camera_angle_lerp_449580(0.7f, 1.0f, 0.1f), 0.1f * d + 0.7f);
    EXPECT_TRUE(std::isnan(camera_angle_lerp_449580(0.0f, 1e30f, 0.5f)));
    // Right at 2^27 the loop still ends (one subtraction rounds back to a
    // smaller value), so it wraps as written.
    EXPECT_FALSE(std::isnan(camera_angle_wrap(100.0f)));
    EXPECT_LE(std::fabs(camera_angle_wrap(100.0f)), 3.1415927f);
    EXPECT_FALSE(std::isnan(camera_angle_wrap(134217728.0f)));
    EXPECT_LE(std::fabs(camera_angle_wrap(134217728.0f)), 3.1415927f);
}

TEST(CameraBlend, WeightRules) {
    struct Case {
        PcCameraBlend blend;
        float weight;
    };
    const Case cases[] = {
        {{1, 0, 0, 0.25f}, 1.0f}, {{0, 2, 3, 0.25f}, 1.0f}, {{0, 6, 3, 0.25f}, 1.0f},
        {{0, 1, 3, 0.25f}, 0.25f}, {{0, 2, 2, 0.25f}, 0.25f}, {{0, 0, 0, 0.5f}, 0.5f},
    };
    for (const Case& c : cases) EXPECT_EQ(camera_blend_4493e0(c.blend), c.weight);
}

TEST(CameraDevice, SlotsBelowTenFillTheArrayEveryStoreIsAppended) {
    Stack s;
    PcCameraDevice device;
    pc_matrix_identity(s.stack);
    pc_matrix_translate_vector(s.stack, {1.0f, 2.0f, 3.0f});
    for (unsigned slot : {0u, 9u, 10u, 42u}) camera_device_store(s.stack, device, slot);
    ASSERT_EQ(device.stores.size(), 4u);
    EXPECT_EQ(device.slots, (std::vector<std::uint32_t>{0, 9, 10, 42}));
    EXPECT_EQ(device.matrices[0][12], 1.0f);
    EXPECT_EQ(device.matrices[9][14], 3.0f);
    EXPECT_EQ(device.stores[2].slot, 10u);
    EXPECT_EQ(device.stores[2].matrix[13], 2.0f);
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(device.matrices[i][15], 0.0f);
}

TEST(CameraPlane, OrientationAndDistance) {
    struct Case {
        CourseProbe p1, p2, p3;
        PcVec4 plane;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1, -5}},
        {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {0, 0, -1, 5}},
        {{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {-1, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        const PcVec4 p = pc_d3dx_plane_from_points(c.p1, c.p2, c.p3);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i] + 0.0f, c.plane[i]) << i;
    }
}

// A slanted plane, where the order of the distance's three products shows
// in its last bit (x first would give 0x42DB8591).
TEST(CameraPlane, SlantedPlaneDistanceInTheGamesOrder) {
    const PcVec4 p = pc_d3dx_plane_from_points({77.625f, 87.375f, -32.0f}, {75.125f, 90.375f, -31.0f},
                                               {75.125f, 91.125f, -34.5f});
    EXPECT_EQ(bits(p[3]), 0x42DB8590u);
    // The normal, against the same cross product in double precision.
    const double u[3] = {2.5, -3.0, -1.0}, v[3] = {2.5, -3.75, 2.5};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], n[i] / len, 1e-6) << i;
}

// The four side planes of the perspective step: each through the eye and
// two corners of the near rectangle, in the corner order that makes every
// normal point into the frustum. Off-centre offsets keep the left and right
// (and top and bottom) planes from mirroring each other.
TEST(CameraPerspective, SidePlanesThroughTheEyeAndTwoNearCorners) {
    Stack s;
    PcCameraDevice device;
    const float fov = 0.87266463f, aspect = 1.3333334f, near_plane = 0.5f;
    camera_perspective_404310(s.stack, fov, aspect, near_plane, 5000.0f, 0.125f, -0.25f, device);
    const float left = device.frustum[0], right = device.frustum[1], bottom = device.frustum[2],
                top = device.frustum[3];
    ASSERT_LT(left, right);
    ASSERT_LT(bottom, top);
    ASSERT_NE(left, -right);
    ASSERT_NE(bottom, -top);
    struct Corner {
        double x, y, z;
    };
    const Corner lt{-left, -top, near_plane}, rt{-right, -top, near_plane}, rb{-right, -bottom, near_plane},
        lb{-left, -bottom, near_plane};
    const std::pair<Corner, Corner> through[4] = {{lt, lb}, {rb, rt}, {lb, rb}, {rt, lt}};
    // The middle of the near rectangle lies inside every side plane.
    const Corner inside{-(left + right) / 2.0, -(bottom + top) / 2.0, near_plane};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Corner a = through[k].first, b = through[k].second;
        // u = O - a, v = O - b.
        const double n[3] = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const PcVec4& plane = device.planes[k];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(plane[i], n[i] / len, 1e-6) << i;
        EXPECT_EQ(plane[3] + 0.0f, 0.0f);
        EXPECT_GT(plane[0] * inside.x + plane[1] * inside.y + plane[2] * inside.z, 0.0) << "normal points out";
    }
}

TEST(CameraWords, EveryWordIsCheckedAndTheTwoViewFormStopsAtThree) {
    std::array<std::uint8_t, 16> a{}, b{};
    for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(i + 1);
    copy_words(Bytes(a.data(), 16), 0, Bytes(b.data(), 16), 0, 4);
    EXPECT_EQ(a[11], 12);
    EXPECT_EQ(a[12], 0);
    EXPECT_THROW(copy_words(Bytes(a.data(), 16), 8, Bytes(b.data(), 16), 0, 3), std::out_of_range);
    EXPECT_THROW(copy_words(Bytes(a.data(), 16), 0, Bytes(b.data(), 16), 8, 3), std::out_of_range);
    EXPECT_THROW(copy_words(Bytes(b.data(), 16), 0, 12, 2), std::out_of_range);
    copy_words(Bytes(b.data(), 16), 0, 12, 1);
    EXPECT_EQ(b[0], 13);
}

// An eye, a target and a car position apart from each other and from the
// work's fill, and no rotation: the view matrix is the translation by the
// eye's negative and its inverse the translation by the eye.
constexpr float kEye[3] = {1.0f, 2.0f, 3.0f}, kTarget[3] = {4.0f, 5.0f, 6.0f}, kCarAt[3] = {7.0f, 8.0f, 9.0f};
void place_the_eye(Bytes w) {
    for (std::size_t i = 0; i < 3; ++i) {
        w.putf(0x0F8 + 4 * i, kEye[i]);
        w.putf(0x104 + 4 * i, kTarget[i]);
        w.putf(0x0D4 + 4 * i, kCarAt[i]);
        w.putf(0x128 + 4 * i, 0.0f);  // pitch, yaw, roll
    }
}

PcMatrix16 translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

struct Started {
    Stack s;
    Tables t;
    Camera cam;
    PcCameraDevice device;
    PcCameraTables tables = t.views();
    float focal = 0.0f;
    std::optional<CameraWorkDiff> diff;
    std::optional<velora::test_support::GuestDiff> entries, drivers, views;
    explicit Started(PcCameraBlend blend = {}, int keep = 0, void (*prepare)(Bytes) = nullptr) {
        if (prepare != nullptr) prepare(cam.view());
        diff.emplace(cam.work);
        entries.emplace(std::span<const std::uint8_t>(t.e), 0);
        drivers.emplace(std::span<const std::uint8_t>(t.d), 0);
        views.emplace(std::span<const std::uint8_t>(t.v), 0);
        focal = camera_init_484ee0(cam.view(), s.stack, device, {640.0f, 480.0f}, blend, keep, tables);
    }
};

// The camera entry the initialisation starts from (the last).
constexpr std::uint32_t kStart = 30 * kCameraEntryBytes;

// Every byte an initialisation at 640 by 480 writes to a camera work that
// place_the_eye prepared, from the start entry of the row's tables. With
// `lens` the base field of view becomes 50 degrees and the eye and target
// offsets the entry's; without it they are kept, and the fields of view and
// the vertical focal length are derived from the kept base (`derived`).
GuestWrites starting_record(const Started& c, bool lens, std::vector<std::pair<std::uint32_t, std::uint32_t>>& derived) {
    const Bytes es(const_cast<std::uint8_t*>(c.t.es.data()), c.t.es.size());
    const PcMatrix16 identity = translation(0, 0, 0);
    const auto matrix = [](const PcMatrix16& m) { return velora::test_vehicle::matrix_bytes(m); };
    const std::vector<std::uint8_t> zeros(60, 0);
    const auto clear = [&](GuestWrites& w, std::uint32_t at, std::uint32_t n) {
        w.bytes(at, std::vector<std::uint8_t>(zeros.begin(), zeros.begin() + n));
    };
    GuestWrites w;
    clear(w, 0x000, 12);
    clear(w, 0x018, 12);
    w.bytes(0x040, matrix(identity)).f32(0x080, 1.1235f).f32(0x084, 0.5f).f32(0x088, 3200.0f);
    clear(w, 0x08C, 8);
    w.u32(0x094, 0);
    if (lens) {
        w.u32(0x0A0, kVerticalOfFiftyAt4By3).f32(0x0A4, kFifty).f32(0x0A8, kFifty).f32(0x0AC, kFifty);
        // At 4:3 the two focal lengths agree.
        w.f32(0x0B4, c.focal);
        for (std::uint32_t i = 0; i < 3; ++i) {
            w.u32(0x0E0 + 4 * i, es.u32(kStart + 4 * i)).u32(0x110 + 4 * i, es.u32(kStart + 4 * i));
            w.u32(0x0EC + 4 * i, es.u32(kStart + 12 + 4 * i)).u32(0x11C + 4 * i, es.u32(kStart + 12 + 4 * i));
        }
    } else {
        derived.insert(derived.end(), {{0x0A0, 8}, {0x0B4, 4}});
    }
    w.f32(0x0B0, c.focal).f32(0x0B8, 640.0f / 480.0f).f32(0x0BC, 0.1f).f32(0x0C0, 5000.0f);
    w.u32(0x0C4, es.u32(kStart + 24)).u32(0x0CC, es.u32(kStart + 24));
    w.u32(0x0C8, es.u32(kStart + 28)).u32(0x0D0, es.u32(kStart + 28));
    w.bytes(0x140, matrix(translation(-kEye[0], -kEye[1], -kEye[2])));
    // The inverse's zeros carry the signs of its cofactors: its bytes are
    // the routine's; equal_to_the_inverse checks its values.
    derived.push_back({0x1C0, 64});
    for (std::uint32_t at : {0x180u, 0x200u, 0x240u, 0x280u, 0x2C0u}) w.bytes(at, matrix(identity));
    clear(w, 0x300, 0x33C - 0x300);
    clear(w, 0x33C, 8);
    clear(w, 0x344, 4);
    w.u16(0x348, 0).u8(0x34A, 30).u8(0x34B, 30).u32(0x34C, es.u32(kStart + 48)).u32(0x354, 0);
    w.u32(0x358, es.u32(kStart + 40)).u32(0x35C, es.u32(kStart + 40)).u16(0x368, 0);
    clear(w, 0x36C, 0x380 - 0x36C);
    w.f32(0x380, 1.0f);
    clear(w, 0x384, 12);
    for (std::uint32_t i = 0; i < 3; ++i)
        w.f32(0x390 + 4 * i, kEye[i]).f32(0x39C + 4 * i, kTarget[i]).f32(0x3A8 + 4 * i, kCarAt[i]);
    return w;
}

// The inverse view at +0x1C0, as values: the translation by the eye.
::testing::AssertionResult equal_to_the_inverse(Bytes w) {
    const PcMatrix16 want = translation(kEye[0], kEye[1], kEye[2]);
    for (std::size_t i = 0; i < 16; ++i)
        if (w.f32(0x1C0 + 4 * i) != want[i])
            return ::testing::AssertionFailure() << "element " << i << ": " << w.f32(0x1C0 + 4 * i);
    return ::testing::AssertionSuccess();
}

TEST(CameraInit, WritesTheStartingRecordAndCopiesTheTables) {
    Started c(PcCameraBlend{}, 0, &place_the_eye);
    Bytes w = c.cam.view();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> derived;
    EXPECT_TRUE(c.diff->wrote(starting_record(c, true, derived), derived));
    EXPECT_TRUE(equal_to_the_inverse(w));
    EXPECT_TRUE(c.entries->wrote(GuestWrites().bytes(0, c.t.es)));
    EXPECT_TRUE(c.drivers->wrote(GuestWrites().bytes(0, c.t.ds)));
    EXPECT_TRUE(c.views->wrote(GuestWrites().bytes(0, c.t.vs)));
    EXPECT_EQ(c.device.slots, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(c.device.matrices[0], translation(-kEye[0], -kEye[1], -kEye[2]));
    // 320 / tan(25 degrees), and the device's frustum at the near plane.
    EXPECT_NEAR(c.focal, 686.2f, 0.1f);
    EXPECT_NEAR(c.device.frustum[3], 0.1f * std::tan(0.5f * w.f32(0x0A0)), 1e-6f);
    EXPECT_EQ(c.s.stack.depth, 0);
}

// A kept lens keeps the base field of view and the four offsets; the
// fields of view are still derived from the kept base.
TEST(CameraInit, KeepLensWithAFixedBlendKeepsFieldsAndOffsets) {
    struct Case {
        std::uint32_t fixed;
        int keep;
        bool kept;
    };
    const Case cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixed * 10 + k.keep);
        Started c({k.fixed, 0, 0, 1.0f}, k.keep, [](Bytes w) {
            place_the_eye(w);
            w.putf(0x0AC, 0.6f);
            w.putf(0x0E0, 9.0f);
            w.putf(0x120, 8.0f);
        });
        Bytes w = c.cam.view();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> derived;
        EXPECT_TRUE(c.diff->wrote(starting_record(c, !k.kept, derived), derived));
        EXPECT_TRUE(equal_to_the_inverse(w));
        EXPECT_EQ(w.f32(0x0AC), k.kept ? 0.6f : kFifty);
        if (k.kept) {
            // At 4:3 the horizontal field is the base, the vertical one and
            // the focal lengths follow from it.
            EXPECT_NEAR(w.f32(0x0A4), 0.6f, 1e-6f);
            EXPECT_NEAR(w.f32(0x0A0), 2.0f * std::atan(0.75f * std::tan(0.3f)), 1e-6f);
            EXPECT_NEAR(w.f32(0x0B4), 240.0f / std::tan(0.5f * w.f32(0x0A0)), 1e-2f);
        }
    }
}

TEST(CameraInit, ShortOrMissingViewsAreRefusedBeforeTheDeviceIsTouched) {
    for (int which = 0; which < 7; ++which) {
        Stack s;
        Tables t;
        Camera cam;
        PcCameraDevice device;
        PcCameraTables tables = t.views();
        Bytes w = cam.view();
        Bytes* views[] = {&w, &tables.entries_source, &tables.drivers_source, &tables.views_source,
                          &tables.entries, &tables.drivers, &tables.views};
        views[which]->size -= 1;
        // Refused before anything is stored: the work and the three copies
        // keep every byte.
        const CameraWorkDiff work(cam.work), entries(t.e), drivers(t.d), copies(t.v);
        EXPECT_THROW(camera_init_484ee0(w, s.stack, device, {640, 480}, {}, 0, tables), std::out_of_range) << which;
        EXPECT_TRUE(work.wrote({}));
        EXPECT_TRUE(entries.wrote({}));
        EXPECT_TRUE(drivers.wrote({}));
        EXPECT_TRUE(copies.wrote({}));
        *views[which] = Bytes();
        EXPECT_ANY_THROW(camera_init_484ee0(w, s.stack, device, {640, 480}, {}, 0, tables));
        EXPECT_TRUE(device.stores.empty());
    }
}

// The view's whole difference: the view matrix (the translation by -p, no
// rotation), the last one as the previous view, this frame's eye as the
// previous eye, and on a snap the angles and car position as the previous
// ones (held apart from them before the call, so the snap shows).
TEST(CameraView, SnapsAboveTenAndInterpolatesAtTen) {
    struct Case {
        float jump;
        float expected_x;  // eye x the view matrix is built from
    };
    const Case cases[] = {{10.0f, 5.0f}, {10.5f, 10.5f}, {4.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        Started st(PcCameraBlend{}, 0, &place_the_eye);
        Bytes w = st.cam.view();
        for (std::size_t o : {0x0F8u, 0x104u, 0x390u, 0x39Cu, 0x128u, 0x384u}) copy_words(w, o, 0x000, 3);
        w.putf(0x0F8, c.jump);
        const bool snap = c.jump > 10.0f;
        std::fill(st.cam.work.begin() + 0x3A8, st.cam.work.begin() + 0x3B4, 0xA5);
        if (snap) std::fill(st.cam.work.begin() + 0x384, st.cam.work.begin() + 0x390, 0xA5);
        st.device = {};
        const CameraWorkDiff diff(st.cam.work);
        camera_view_482f20(w, st.s.stack, st.device, 0.5f);
        GuestWrites want;
        want.bytes(0x140, velora::test_vehicle::matrix_bytes(translation(-c.expected_x, 0.0f, 0.0f)));
        want.bytes(0x180, velora::test_vehicle::matrix_bytes(translation(-kEye[0], -kEye[1], -kEye[2])));
        want.f32(0x390, c.jump);
        if (snap) {
            want.bytes(0x384, std::vector<std::uint8_t>(12, 0));
            for (std::uint32_t i = 0; i < 3; ++i) want.f32(0x3A8 + 4 * i, kCarAt[i]);
        }
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(st.device.matrices[0], translation(-c.expected_x, 0.0f, 0.0f));
        // The view translates by -p.
        EXPECT_EQ(w.f32(0x140 + 48), -c.expected_x);
        EXPECT_EQ(w.f32(0x390), c.jump);
        EXPECT_EQ(st.device.slots, (std::vector<std::uint32_t>{0}));
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
