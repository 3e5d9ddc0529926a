// The per-frame camera control and the camera modes it dispatches to.
#include "vehicle/race_camera.h"

#include "tests/vehicle/camera_work_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;

void ground_from_context(void* c, CourseProbe& p) { p.y = *static_cast<float*>(c); }

std::uint32_t lcg(std::uint32_t& s) {
    s = s * 214013u + 2531011u;
    return (s >> 16) & 0x7FFFu;
}

// The fields a save copies: {saved, current, words}.
struct SavedField {
    std::uint32_t to, from, words;
};
constexpr SavedField kSaved[] = {{0x110, 0x0E0, 3}, {0x11C, 0x0EC, 3}, {0x134, 0x130, 1}, {0x350, 0x34C, 1},
                                 {0x0A8, 0x0A4, 1}, {0x0CC, 0x0C4, 2}, {0x35C, 0x358, 1}};

struct Rig {
    std::array<std::uint8_t, 8192> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(kCameraWorkBytes);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(kCarWorkBytes);
    std::vector<std::uint8_t> es = std::vector<std::uint8_t>(kCameraEntriesBytes), e = es;
    std::vector<std::uint8_t> ds = std::vector<std::uint8_t>(kDriverTableBytes), d = ds;
    std::vector<std::uint8_t> vs = std::vector<std::uint8_t>(kViewTableBytes), v = vs;
    std::vector<std::uint8_t> demo;
    std::array<std::uint8_t, 64> anchor{};
    std::uint32_t seed = 12345;
    float ground = 0.0f;
    PcCameraDevice device;
    PcCameraScreen screen{640.0f, 480.0f};
    PcCameraBlend blend{};
    PcRaceCameraInputs in;

    Bytes cam() { return Bytes(camera.data(), camera.size()); }
    Bytes cw() { return Bytes(car.data(), car.size()); }
    std::int8_t view() { return static_cast<std::int8_t>(camera[0x34A]); }

    Rig() {
        Bytes entries(es.data(), es.size());
        for (std::size_t i = 0; i < 31; ++i) {
            const std::size_t o = i * kCameraEntryBytes;
            entries.putf(o + 4, 1.5f);
            entries.putf(o + 8, 5.0f + 0.1f * float(i));
            entries.putf(o + 16, 1.0f);
            entries.putf(o + 20, -4.0f);
            entries.putf(o + 36, 0.87266463f);
            entries.putf(o + 44, 0.5f);
            entries.put32(o + 48, i % 2);
        }
        Bytes views(vs.data(), vs.size());
        for (std::size_t i = 0; i < 600; ++i) {
            const std::size_t o = i * kViewEntryBytes;
            views.putf(o + 4, 2.0f);
            views.putf(o + 8, 6.0f);
            views.putf(o + 16, 1.0f);
            views.putf(o + 20, -3.0f);
            views.putf(o + 24, 0.5f);
            views.putf(o + 28, 10.0f);
            views.putf(o + 32, -10.0f);
        }
        Bytes drivers(ds.data(), ds.size());
        for (std::size_t i = 0; i < 30; ++i) {
            drivers.putf(i * 36 + 4, 1.1f);
            drivers.putf(i * 36 + 12, 0.5f);
            drivers.putf(i * 36 + 16, 1.5f);
            drivers.putf(i * 36 + 20, 1.0f);
            drivers.putf(i * 36 + 24, -0.5f);
            drivers.putf(i * 36 + 28, 0.0f);
            drivers.putf(i * 36 + 32, -1.0f);
        }
        for (int i : {0, 5, 10, 15}) Bytes(anchor.data(), 64).putf(std::size_t(i) * 4, 1.0f);
        Bytes c = cw();
        c.putf(0x14, 10.0f);
        c.putf(0x1C, -20.0f);
        for (int i : {0, 5, 10, 15}) c.putf(0xB0 + std::size_t(i) * 4, 1.0f);
        car[0x11] = 3;
        PcCameraTables t{Bytes(es.data(), es.size()), Bytes(ds.data(), ds.size()), Bytes(vs.data(), vs.size()),
                         Bytes(e.data(), e.size()),   Bytes(d.data(), d.size()),   Bytes(v.data(), v.size())};
        camera_init_484ee0(cam(), stack, device, screen, blend, 0, t);
        in.car = cw();
        in.entries = t.entries;
        in.drivers = t.drivers;
        in.views = t.views;
        in.course_query = &ground_from_context;
        in.course_context = &ground;
        in.random_state = &seed;
        in.anchor0 = Bytes(anchor.data(), 64);
        in.anchor1 = Bytes(anchor.data(), 64);
        in.race_view = 4;
    }
    // The previous view, angles, eye, target and car position, the frame
    // selector and the blend weight, apart from what a camera mode gives
    // them; the car off
    // the ground, and the device cleared of the initialisation's stores.
    void apart() {
        std::fill(camera.begin() + 0x180, camera.begin() + 0x1C0, 0xA5);
        std::fill(camera.begin() + 0x384, camera.begin() + 0x3B4, 0xA5);
        cam().put32(0x34C, 0xA5A5A5A5u);
        cam().put32(0x364, 0xA5A5A5A5u);
        cw().putf(0x18, 0.5f);
        device = {};
    }
    // The saved fields apart from the current ones, so that a save shows.
    void saved_apart() {
        float fill = 0.25f;
        for (const SavedField& s : kSaved)
            for (std::uint32_t k = 0; k < s.words; ++k) cam().putf(s.to + 4 * k, fill += 0.5f);
    }
    // What a save leaves: the current fields, as they stand now, saved.
    void saved(velora::test_support::GuestWrites& w) {
        for (const SavedField& s : kSaved)
            for (std::uint32_t k = 0; k < s.words; ++k) w.u32(s.to + 4 * k, cam().u32(s.from + 4 * k));
    }
    // What a camera mode's projection leaves, after apart(): the view
    // matrix as the device took it, the one before it as the previous view,
    // and this frame's angles, eye and target as the previous ones, and on
    // a snap (the eye moved more than 10 from the apart values) the car
    // position copy too.
    void projected(velora::test_support::GuestWrites& w, const std::vector<std::uint8_t>& before, bool snap = true) {
        const Bytes c = cam();
        w.bytes(0x140, velora::test_vehicle::matrix_bytes(device.matrices[0]));
        w.bytes(0x180, std::vector<std::uint8_t>(before.begin() + 0x140, before.begin() + 0x180));
        for (std::uint32_t k = 0; k < 3; ++k)
            w.u32(0x384 + 4 * k, c.u32(0x128 + 4 * k))
                .u32(0x390 + 4 * k, c.u32(0x0F8 + 4 * k))
                .u32(0x39C + 4 * k, c.u32(0x104 + 4 * k));
        if (snap)
            for (std::uint32_t k = 0; k < 3; ++k) w.u32(0x3A8 + 4 * k, c.u32(0x0D4 + 4 * k));
    }
    PcCameraControl control(std::uint32_t mode, bool race = true) {
        PcCameraControl c;
        c.mode = mode;
        c.car = cw();
        c.drivers = Bytes(ds.data(), ds.size());
        c.race = race ? &in : nullptr;
        return c;
    }
};

// The ranges a camera mode's transforms fill, whose values only its own
// rotations, look-at and inverse give: the eye and target, the pitch and
// yaw from them, the inverse view, the three car frames and the reference
// frame.
const std::vector<std::pair<std::uint32_t, std::uint32_t>> kTransformed = {
    {0x0F8, 24}, {0x128, 8}, {0x1C0, 64}, {0x200, 0xC0}, {0x2C0, 64}};

// The eye and look-at's whole difference on view 30's direct path after
// Rig::apart() (the history aside): the entry's eye z less the pivot, its
// frame selector, no blend weight, and the eye (at height `eye_y`) and the
// target placed by frame C, still the initialisation's identity.
velora::test_support::GuestWrites view30_direct(Rig& r, float eye_y) {
    const Bytes entry = r.in.entries.sub(30 * kCameraEntryBytes, kCameraEntryBytes);
    const float eye_z = entry.f32(8) - entry.f32(44);
    velora::test_support::GuestWrites w;
    w.f32(0x0E8, eye_z).u32(0x34C, entry.u32(48)).f32(0x364, 0.0f);
    const auto vec3 = [&](std::uint32_t at, float x, float y, float z) {
        std::vector<std::uint8_t> b(12);
        const float f[3] = {x, y, z};
        std::memcpy(b.data(), f, 12);
        w.bytes(at, b);
    };
    vec3(0x0F8, entry.f32(0), eye_y, eye_z);
    vec3(0x104, entry.f32(12), entry.f32(16), entry.f32(20));
    return w;
}

bool expected_handled(std::uint32_t m, bool unlocked, bool race, bool debug) {
    if (debug) return true;
    if (!unlocked) return false;
    if (m == 10 || m == 24 || m == 32 || m == 36) return true;
    const bool cabin = m <= 2 || (m >= 4 && m <= 9) || m == 11 || m == 12 || m == 15 || m == 23 || m == 25 ||
                       m == 26 || (m >= 28 && m <= 31) || m == 33 || m > 36;
    if (cabin) return true;
    const bool needs_race = m == 3 || m == 13 || m == 14 || (m >= 16 && m <= 22) || m == 27 || m == 34 || m == 35;
    return needs_race && race;
}

TEST(CameraControl, ModeFlagsWithLocksAndTheDebugCamera) {
    struct Locks {
        std::uint32_t l1, l2, l3;
    };
    const Locks locks[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Locks& l : locks) {
        for (std::uint32_t m = 0; m < 42; ++m) {
            for (int with_race = 0; with_race < 2; ++with_race) {
                for (int debug = 0; debug < 2; ++debug) {
                    Rig r;
                    r.cam().put32(0x094, l.l1);
                    r.cam().put32(0x098, l.l2);
                    r.cam().put32(0x09C, l.l3);
                    const std::vector<std::uint8_t> before = r.camera, car_before = r.car;
                    PcCameraControl c = r.control(m, with_race != 0);
                    c.debug_camera = static_cast<std::uint8_t>(debug);
                    r.device = {};
                    const bool unlocked = l.l1 == 0 && l.l2 == 0 && l.l3 == 0;
                    const bool want = expected_handled(m, unlocked, with_race != 0, debug != 0 && l.l1 == 0);
                    EXPECT_EQ(camera_control_485fe0(r.cam(), r.stack, r.device, r.screen, r.blend, c), want)
                        << m << " locks " << l.l1 << l.l2 << l.l3 << " race " << with_race << " debug " << debug;
                    if (!want) {
                        EXPECT_EQ(r.camera, before) << m;
                        EXPECT_EQ(r.car, car_before) << m;  // the cabin test never ran
                        EXPECT_TRUE(r.device.stores.empty());
                    }
                }
            }
        }
    }
}

TEST(CameraControl, PresetsAndTheRefusalText) {
    for (std::int32_t preset : {0, 1, 2, -1, 7}) {
        Rig r;
        PcCameraControl c = r.control(32);
        c.preset = preset;
        const std::vector<std::uint8_t> before = r.camera, car_before = r.car;
        if (preset == 0 || preset == 1) {
            r.apart();
            r.cam().put32(0x354, 0xA5A5A5A5u);  // the shake inhibit, which the cabin test clears
            r.cam().putf(0x12C, 0.5f);          // a yaw and a roll the preset's replace
            r.cam().putf(0x130, 0.25f);
            const std::vector<std::uint8_t> before = r.camera;
            const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
            EXPECT_TRUE(camera_control_485fe0(r.cam(), r.stack, r.device, r.screen, r.blend, c));
            // The whole difference: the previous car position (the preset's
            // own copy, whether the view snaps or not), the cabin test (the
            // eye offset outside the cabin: no inhibit; the car's display
            // bits 0x40 with no fade), the preset's eye, angles and 35-degree
            // lens, and the projection, whose vertical field and focal
            // lengths follow from the lens.
            const float eye[2][3] = {{-1.55f, 5.75f, 2.75f}, {-3.0f, 7.15f, 7.0f}};
            velora::test_support::GuestWrites w;
            w.bytes(0x3A8, std::vector<std::uint8_t>(before.begin() + 0x0D4, before.begin() + 0x0E0));
            w.u32(0x354, 0);
            for (std::uint32_t k = 0; k < 3; ++k) w.f32(0x0F8 + 4 * k, eye[preset][k]);
            w.f32(0x128, -0.19198622f).f32(0x12C, 0.0f).f32(0x130, 0.0f);
            w.f32(0x0A4, 0.61086524f).f32(0x0AC, 0.61086524f);
            r.projected(w, before, false);
            EXPECT_TRUE(diff.wrote(w, {{0x0A0, 4}, {0x0B0, 8}, {0x1C0, 64}}));
            EXPECT_TRUE(car.wrote(velora::test_support::GuestWrites().u32(0x04, 0x4000).f32(0xE9C, 1.0f)));
            EXPECT_EQ(r.cam().f32(0x0F8), preset == 0 ? -1.55f : -3.0f);
            EXPECT_EQ(r.cam().f32(0x0A4), 0.61086524f);
        } else {
            try {
                camera_control_485fe0(r.cam(), r.stack, r.device, r.screen, r.blend, c);
                ADD_FAILURE() << preset;
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "camera preset 819634 outside the two authored entries");
            }
            EXPECT_EQ(r.camera, before);
            EXPECT_EQ(r.car, car_before);
        }
    }
}

TEST(CameraControl, DemoModeRunsTheEndingOnlyWithAFixedBlendAtRaceEnd) {
    struct Case {
        std::uint32_t race_end, fixed;
        bool ending;
    };
    const Case cases[] = {{4, 1, true}, {3, 1, true}, {4, 0, false}, {2, 1, false}};
    for (const Case& k : cases) {
        Rig r;
        r.in.race_end = k.race_end;
        r.blend.fixed = k.fixed;
        r.cam().putf(0x0E0, 77.0f);
        r.apart();
        r.cam().put32(0x354, 0xA5A5A5A5u);  // the shake inhibit, which the cabin test clears
        r.cam().putf(0x0D4, 55.0f);         // a car position copy apart from the eye offset
        const std::vector<std::uint8_t> before = r.camera;
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        EXPECT_TRUE(camera_control_485fe0(r.cam(), r.stack, r.device, r.screen, r.blend, r.control(3)));
        if (k.ending) {
            // The ending's whole difference: the control's previous car
            // position and cabin test (the eye offset far outside the cabin;
            // the car's display bits 0x40, no fade), the eye and the car
            // position copy at the eye offset, the target at the target
            // offset, frame selector 1, and the projection (a snap).
            velora::test_support::GuestWrites w;
            w.bytes(0x3A8, std::vector<std::uint8_t>(before.begin() + 0x0D4, before.begin() + 0x0E0));
            w.u32(0x354, 0);
            w.bytes(0x0F8, std::vector<std::uint8_t>(before.begin() + 0x0E0, before.begin() + 0x0EC));
            w.bytes(0x104, std::vector<std::uint8_t>(before.begin() + 0x0EC, before.begin() + 0x0F8));
            w.bytes(0x0D4, std::vector<std::uint8_t>(before.begin() + 0x0E0, before.begin() + 0x0EC));
            w.u32(0x34C, 1);
            r.projected(w, before);
            EXPECT_TRUE(diff.wrote(w, {{0x128, 8}, {0x1C0, 64}})) << k.race_end;
            EXPECT_TRUE(car.wrote(velora::test_support::GuestWrites().u32(0x04, 0x4000).f32(0xE9C, 1.0f)));
        }
        // The ending camera puts the eye at the eye offset; the demo camera
        // switches to view 2.
        EXPECT_EQ(r.cam().f32(0x0F8) == 77.0f, k.ending);
        EXPECT_EQ(r.view() == 2, !k.ending);
    }
}

TEST(RaceCameraStart, CounterSavesAt181AndTakesTheViewAt299OrLan359) {
    struct Case {
        std::uint16_t counter;
        std::uint32_t mode_word;
        std::int8_t view_after;
        bool saved_without_blend;
    };
    const Case cases[] = {{181, 0, 30, true},  {299, 0, 4, false}, {359, 0, 30, false}, {299, 3, 30, false},
                          {359, 4, 4, false},  {181, 3, 30, true}, {200, 4, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter * 10 + c.mode_word);
        Rig r;
        r.in.start_counter = c.counter;
        r.in.mode_word = c.mode_word;
        r.cam().puti(0x33C, 0x00050005);
        const bool lan = c.mode_word == 3 || c.mode_word == 4;
        // The saved view and fields, the car frames and the car position
        // copy apart from what the call gives them.
        r.apart();
        r.saved_apart();
        r.cam().sub(0x34B, 1).data[0] = 0xEE;
        std::fill(r.camera.begin() + 0x200, r.camera.begin() + 0x2C0, 0xA5);
        r.cam().putf(0x0D4, 99.0f);
        const std::vector<std::uint8_t> before = r.camera;
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        race_camera_mode16(r.cam(), r.stack, r.device, r.screen, r.blend, r.in);
        EXPECT_EQ(r.view(), c.view_after);
        EXPECT_EQ(r.cam().i16(0x33C) == 0, c.saved_without_blend);
        EXPECT_EQ(r.cam().u32(0x34C), 1u);
        // The whole difference: the car position copy (the car's, or none
        // on the LAN start with unit frames), frame selector 1, the
        // projection, and at 181 the save with no blend (one more save
        // counted, the blend having run), at the view's counter the race's
        // view. Frame A is the car's (or the unit), so the eye, target and
        // angles are the transforms'.
        velora::test_support::GuestWrites w;
        if (lan) {
            w.bytes(0x0D4, std::vector<std::uint8_t>(12, 0));
            const std::vector<std::uint8_t> unit = velora::test_vehicle::matrix_bytes({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
            for (std::uint32_t at : {0x200u, 0x240u, 0x280u}) w.bytes(at, unit);
        } else {
            for (std::uint32_t k = 0; k < 3; ++k) w.u32(0x0D4 + 4 * k, r.cw().u32(0x14 + 4 * k));
        }
        w.u32(0x34C, 1);
        r.projected(w, before, !lan);
        if (c.saved_without_blend) {
            r.saved(w);
            w.u8(0x34B, 30).u16(0x33C, 0).u16(0x368, 1);
        }
        if (c.view_after != 30) w.u8(0x34A, static_cast<std::uint8_t>(c.view_after));
        // No reference frame: the start cameras place through frame A.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> transformed = {{0x0F8, 24}, {0x128, 8}, {0x1C0, 64}};
        if (!lan) transformed.push_back({0x200, 0xC0});
        EXPECT_TRUE(diff.wrote(w, transformed));
        EXPECT_TRUE(car.wrote({}));  // the car work is only read
    }
    Rig lan;
    lan.in.start_counter = 200;
    lan.in.mode_word = 4;
    race_camera_mode16(lan.cam(), lan.stack, lan.device, lan.screen, lan.blend, lan.in);
    EXPECT_EQ(lan.cam().f32(0x0D4), 0.0f);
    Rig race;
    race.in.start_counter = 180;
    race_camera_mode16(race.cam(), race.stack, race.device, race.screen, race.blend, race.in);
    EXPECT_EQ(race.cam().f32(0x0D4), 10.0f);
}

TEST(RaceCameraEyeLook, ViewChangeBlendsThirtyFramesThenHoldsDirect) {
    Rig r;
    r.cam().sub(0x34A, 1).data[0] = 5;
    race_camera_save_4833e0(r.cam(), 30);
    r.apart();
    std::vector<float> weights;
    // Each frame's whole difference: its weight and the frames left (the
    // last frame, direct, takes the entry's frame selector); the blended
    // offsets, eye, target, reference frame, roll and lens fields are the
    // blend's, named as the ranges they fill, which a frame may leave as
    // they were.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> blended = {
        {0x0A4, 4}, {0x0AC, 4}, {0x0C4, 8}, {0x0E0, 24}, {0x0F8, 24}, {0x130, 4}, {0x2C0, 64}, {0x358, 4}};
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        race_camera_eye_look_485590(r.cw(), r.cam(), r.in.entries.sub(5 * kCameraEntryBytes, kCameraEntryBytes), 30,
                                    r.stack, r.in);
        weights.push_back(r.cam().f32(0x364));
        velora::test_support::GuestWrites w;
        w.f32(0x364, i < 30 ? float(30 - i) / 30.0f : 0.0f);
        if (i < 30) w.u16(0x33C, static_cast<std::uint16_t>(29 - i));
        else w.u32(0x34C, r.in.entries.u32(5 * kCameraEntryBytes + 48));
        EXPECT_TRUE(diff.wrote(w, blended, true));
        EXPECT_TRUE(car.wrote({}));
    }
    for (int i = 0; i < 30; ++i) EXPECT_EQ(weights[i], float(30 - i) / 30.0f) << i;
    EXPECT_EQ(weights[30], 0.0f);
    EXPECT_EQ(r.stack.depth, 0);
}

TEST(RaceCameraEyeLook, EyeIsLiftedToThreeQuartersAboveTheCourse) {
    struct Case {
        float ground;
        bool lifted;
    };
    // 1.0 lifts the eye above its 1.5; 0.75 meets it.
    const Case cases[] = {{1.0f, true}, {0.75f, true}, {0.5f, true}, {0.25f, true}, {0.0f, false}, {-3.0f, false}};
    for (const Case& c : cases) {
        Rig r;
        r.ground = c.ground;
        r.cam().sub(0x34A, 1).data[0] = 30;  // entry eye y 1.5 in an identity frame
        const float unclamped = 1.5f;
        r.apart();
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        race_camera_eye_look_485590(r.cw(), r.cam(), r.in.entries.sub(30 * kCameraEntryBytes, kCameraEntryBytes),
                                    30, r.stack, r.in);
        EXPECT_TRUE(diff.wrote(view30_direct(r, c.lifted ? std::max(c.ground + 0.75f, unclamped) : unclamped)))
            << c.ground;
        EXPECT_TRUE(car.wrote({}));
        if (c.lifted) { EXPECT_EQ(r.cam().f32(0x0FC), std::max(c.ground + 0.75f, unclamped)) << c.ground; }
        else EXPECT_EQ(r.cam().f32(0x0FC), unclamped) << c.ground;
    }
}

// The time-over camera keeps a view of 26 to 29 (the ending's own); any
// other is saved (+0x34B, a 30-frame blend) and replaced by view 26. The
// whole difference: the saved fields (filled apart from the current ones,
// so each copy shows), the blend or direct path's fields of the view's
// entry, the pitch history's shift, and the projection's tail; the car
// frames, the reference frame, eye, target, angles and the inverse view
// are the routine's transforms, named as ranges it writes.
TEST(RaceCameraTimeover, KeepsTheEndingViewsAndSwitchesTheRestTo26) {
    for (const std::uint8_t view : {5, 25, 26, 27, 28, 29, 30}) {
        SCOPED_TRACE(int{view});
        Rig r;
        Bytes c = r.cam();
        c.sub(0x34A, 1).data[0] = view;
        c.sub(0x34B, 1).data[0] = 0xEE;
        r.saved_apart();
        const auto put16 = [&](std::size_t at, std::uint16_t v) {
            c.data[at] = static_cast<std::uint8_t>(v);
            c.data[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        put16(0x368, 7);
        for (int i = 0; i < 30; ++i) put16(0x300 + 2 * std::size_t(i), static_cast<std::uint16_t>(100 + i));
        r.apart();
        const std::vector<std::uint8_t> before = r.camera;
        const auto was32 = [&](std::uint32_t at) { return Bytes(const_cast<std::uint8_t*>(before.data()), before.size()).u32(at); };
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        race_camera_timeover_485830(r.cam(), r.stack, r.device, r.screen, r.blend, r.in);
        const bool kept = view >= 26 && view <= 29;
        const std::uint8_t now = kept ? view : 26;
        const Bytes entry = r.in.entries.sub(std::size_t(now) * kCameraEntryBytes, kCameraEntryBytes);

        velora::test_support::GuestWrites w;
        // Car position copy, the car's position.
        for (std::uint32_t k = 0; k < 3; ++k) w.u32(0x0D4 + 4 * k, r.cw().u32(0x14 + 4 * k));
        if (kept) {
            // The direct path: the entry's offsets and frame selector.
            w.u32(0x34C, entry.u32(48)).f32(0x0E8, entry.f32(8) - entry.f32(44)).f32(0x364, 0.0f);
        } else {
            w.u8(0x34A, 26).u8(0x34B, view);
            for (const SavedField& s : kSaved)
                for (std::uint32_t k = 0; k < s.words; ++k) w.u32(s.to + 4 * k, was32(s.from + 4 * k));
            // A blend of 30 frames from the current offsets and lens, one
            // frame of it gone, at its whole weight: nothing of them moves.
            w.u16(0x33C, 29).u16(0x368, 0).f32(0x364, 1.0f);
        }
        // The pitch history moves down one; the newest is the car's pitch.
        w.u16(0x300, r.cw().u16(0x1FC));
        for (std::uint32_t i = 1; i < 30; ++i) w.u16(0x300 + 2 * i, static_cast<std::uint16_t>(100 + i - 1));
        r.projected(w, before);
        EXPECT_TRUE(diff.wrote(w, kTransformed));
        EXPECT_TRUE(car.wrote({}));  // the car work is only read
        EXPECT_EQ(r.cam().sub(0x34A, 1).data[0], now);
        EXPECT_EQ(r.cam().sub(0x34B, 1).data[0], kept ? 0xEE : view);
        EXPECT_EQ(r.device.slots, (std::vector<std::uint32_t>{1, 0}));
        EXPECT_EQ(r.stack.depth, 0);
    }
}

TEST(RaceCameraEyeLook, HeadingHistoryShiftsDownOneAndTakesTheNewest) {
    Rig r;
    r.cam().sub(0x34A, 1).data[0] = 30;
    for (int i = 0; i < 30; ++i) r.camera[0x300 + 2 * i] = static_cast<std::uint8_t>(100 + i);  // high bytes 0
    r.car[0x1FC] = 77;
    r.apart();
    const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
    race_camera_eye_look_485590(r.cw(), r.cam(), r.in.entries.sub(30 * kCameraEntryBytes, kCameraEntryBytes), 30,
                                r.stack, r.in);
    EXPECT_EQ(r.cam().i16(0x300), 77);
    for (int i = 1; i < 30; ++i) EXPECT_EQ(r.cam().i16(0x300 + 2 * i), 99 + i) << i;
    velora::test_support::GuestWrites w = view30_direct(r, 1.5f);
    w.u16(0x300, 77);
    for (std::uint32_t i = 1; i < 30; ++i) w.u16(0x300 + 2 * i, static_cast<std::uint16_t>(99 + i));
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_TRUE(car.wrote({}));
}

TEST(RaceCameraModes, FaultTexts) {
    struct Case {
        const char* text;
        void (*prepare)(Rig&);
    };
    const Case cases[] = {
        {"485590 needs the 43EB60 course query", [](Rig& r) { r.in.course_query = nullptr; }},
        {"camera: rand() without the CRT state",
         [](Rig& r) {
             r.in.random_state = nullptr;
             r.cam().put32(0x378, 1);
             r.cam().puti(0x37C, 4);
         }},
        {"camera shake: division by a zero frame count",
         [](Rig& r) {
             r.cam().put32(0x378, 1);
             r.cam().puti(0x37C, 0);
         }},
    };
    for (const Case& c : cases) {
        Rig r;
        r.in.race_flag = 1;
        c.prepare(r);
        try {
            race_camera_race_4858d0(r.cam(), r.stack, r.device, r.screen, r.blend, r.in);
            ADD_FAILURE() << c.text;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(RaceCameraShake, FourDrawsAFrameAndOneLastFrameClears) {
    struct Case {
        std::int32_t frames;
        bool active_after;
    };
    const Case cases[] = {{1, false}, {2, true}, {9, true}};
    for (const Case& c : cases) {
        Rig r;
        r.in.race_flag = 1;
        r.cam().sub(0x34A, 1).data[0] = 30;
        r.cam().put32(0x378, 1);
        r.cam().puti(0x37C, c.frames);
        r.cam().putf(0x380, 2.0f);
        std::uint32_t s = r.seed;
        lcg(s);
        const std::uint32_t after_first = s;
        const int cx = int(lcg(s)) % c.frames - c.frames / 2;
        const float u = float(lcg(s)) / 32768.0f;
        const int cz = int(lcg(s)) % c.frames - c.frames / 2;
        r.apart();
        std::fill(r.camera.begin() + 0x36C, r.camera.begin() + 0x378, 0xA5);  // last frame's offsets
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        const std::vector<std::uint8_t> before = r.camera;
        race_camera_race_4858d0(r.cam(), r.stack, r.device, r.screen, r.blend, r.in);
        EXPECT_EQ(r.seed, s);
        const float h = float(c.frames) * 0.5f;
        const float v = (after_first & 0x10000u) == 0 ? h * u : -h * u;
        EXPECT_EQ(r.cam().f32(0x36C), 2.0f * 0.5f * float(cx));
        EXPECT_EQ(r.cam().f32(0x370), 4.0f * (h + v));
        EXPECT_EQ(r.cam().f32(0x374), 2.0f * 0.5f * float(cz));
        EXPECT_EQ(r.cam().u32(0x378) != 0, c.active_after);
        EXPECT_EQ(r.cam().i32(0x37C), c.active_after ? c.frames - 1 : 0);
        // The whole difference: the car position copy, view 30's entry on
        // the direct path (its eye z less the pivot, its frame selector, no
        // blend weight), the shake's offsets, switch and frames, and the
        // projection; the transforms are the routine's.
        const Bytes entry = r.in.entries.sub(30 * kCameraEntryBytes, kCameraEntryBytes);
        velora::test_support::GuestWrites w;
        for (std::uint32_t k = 0; k < 3; ++k) w.u32(0x0D4 + 4 * k, r.cw().u32(0x14 + 4 * k));
        w.f32(0x0E8, entry.f32(8) - entry.f32(44)).u32(0x34C, entry.u32(48)).f32(0x364, 0.0f);
        w.f32(0x36C, 2.0f * 0.5f * float(cx)).f32(0x370, 4.0f * (h + v)).f32(0x374, 2.0f * 0.5f * float(cz));
        if (!c.active_after) w.u32(0x378, 0);
        w.u32(0x37C, c.active_after ? std::uint32_t(c.frames - 1) : 0u);
        r.projected(w, before);
        EXPECT_TRUE(diff.wrote(w, kTransformed)) << c.frames;
        EXPECT_TRUE(car.wrote({}));  // the car work is only read
    }
}

TEST(RaceCameraDemo, FixedCameraAtTheZoomDistanceUsesTheFarField) {
    struct Case {
        float zoom;
        float fov;
    };
    const Case cases[] = {{10.0f, 40.0f * 0.017453292f}, {9.0f, 40.0f * 0.017453292f}};
    for (const Case& c : cases) {
        Rig r;
        r.demo.assign(68, 0);
        Bytes rec(r.demo.data(), r.demo.size());
        rec.putf(28, 10.0f - 20.0f + 20.0f);  // target z in the car's space, with the car at z -20
        rec.putf(20 + 8, 10.0f);
        rec.putf(36, 40.0f);
        rec.putf(40, 20.0f);
        rec.putf(44, c.zoom);
        for (std::size_t o : {52u, 56u, 60u}) rec.putf(o, 0.5f);
        r.in.demo = rec;
        for (int i : {0, 5, 10, 15}) r.cw().putf(0xB0 + std::size_t(i) * 4, 1.0f);
        r.apart();
        const std::vector<std::uint8_t> before = r.camera;
        const velora::test_vehicle::CameraWorkDiff diff(r.camera), car(r.car);
        race_camera_demo_485b40(r.cam(), r.stack, r.device, r.screen, r.blend, r.in);
        EXPECT_EQ(r.cam().f32(0x0AC), c.fov);
        EXPECT_EQ(r.cam().f32(0x100), 5.0f);
        // The whole difference of the fixed camera: the target at the
        // record's point in the unit car frame, the eye half way to it from
        // the anchor at the origin, the far field of view as the base lens,
        // and the projection (the eye within 10 of the apart one: no snap),
        // whose two fields of view (the horizontal one the base's to within
        // its rounding), focal lengths and angles follow; the near plane
        // stays at its 0.1.
        velora::test_support::GuestWrites w;
        w.f32(0x100, 5.0f).f32(0x10C, 10.0f).f32(0x0AC, c.fov);
        r.projected(w, before, false);
        EXPECT_TRUE(diff.wrote(w, {{0x0A0, 8}, {0x0B0, 8}, {0x128, 8}, {0x1C0, 64}})) << c.zoom;
        EXPECT_NEAR(r.cam().f32(0x0A4), c.fov, 1e-6f);
        EXPECT_TRUE(car.wrote({}));
    }
    Rig near;
    near.demo.assign(68, 0);
    Bytes rec(near.demo.data(), near.demo.size());
    rec.putf(28, 5.0f);
    rec.putf(36, 40.0f);
    rec.putf(40, 20.0f);
    rec.putf(44, 10.0f);
    near.in.demo = rec;
    race_camera_demo_485b40(near.cam(), near.stack, near.device, near.screen, near.blend, near.in);
    EXPECT_LT(near.cam().f32(0x0AC), 40.0f * 0.017453292f);
    EXPECT_GT(near.cam().f32(0x0AC), 20.0f * 0.017453292f);

    Rig shortrec;
    shortrec.demo.assign(67, 0);
    shortrec.in.demo = Bytes(shortrec.demo.data(), shortrec.demo.size());
    shortrec.cam().putf(0x0BC, 0.5f);  // a near plane apart from the default a refusal must not store
    const velora::test_vehicle::CameraWorkDiff refused(shortrec.camera), refused_car(shortrec.car);
    EXPECT_THROW(race_camera_demo_485b40(shortrec.cam(), shortrec.stack, shortrec.device, shortrec.screen,
                                         shortrec.blend, shortrec.in),
                 std::out_of_range);
    EXPECT_TRUE(refused.wrote({}));  // refused before anything is stored
    EXPECT_TRUE(refused_car.wrote({}));
}

std::uint64_t fnv(std::uint64_t h, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

TEST(RaceCameraTrace, ThreeHundredRaceFramesAreLocked) {
    Rig r;
    r.in.race_flag = 1;
    r.in.pull_back = 0.4f;
    r.cam().sub(0x34A, 1).data[0] = 2;
    std::uint64_t h = 0xCBF29CE484222325ull;
    std::vector<int> views;
    int shaken = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Bytes c = r.cw();
        c.putf(0x14, 10.0f + 0.05f * float(frame));
        c.putf(0x1C4, 0.001f * float(frame % 20));
        c.put32(0x2F0, frame == 150 ? (1u | (2u << 2)) : 0u);
        std::memcpy(r.car.data() + 0x2E, &frame, 2);
        r.in.input_bits = (frame % 70 == 10) ? 0x40000u : 0u;
        if (frame == 40) {
            r.cam().put32(0x378, 1);
            r.cam().puti(0x37C, 12);
        }
        r.device = {};
        const std::uint32_t seed_before = r.seed;
        EXPECT_TRUE(camera_control_485fe0(r.cam(), r.stack, r.device, r.screen, r.blend, r.control(16)));
        h = fnv(h, r.camera.data(), r.camera.size());
        if (views.empty() || views.back() != r.view()) views.push_back(r.view());
        if (r.seed != seed_before) ++shaken;
        for (const PcCameraStore& s : r.device.stores) h = fnv(h, s.matrix.data(), 64);
    }
    EXPECT_EQ(r.stack.depth, 0);
    // The run passes through player view changes and an event sequence,
    // and shakes for its twelve frames.
    EXPECT_GE(views.size(), 5u);
    EXPECT_NE(std::find(views.begin(), views.end(), 27), views.end());
    EXPECT_EQ(shaken, 12);
    EXPECT_EQ(h, 0x9e23f7df9f1a58edull) << std::hex << h;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
