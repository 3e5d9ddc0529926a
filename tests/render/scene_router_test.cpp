// The scene renderer's event router, race camera road and environment
// lists: which routines it claims, the fault texts its camera and
// environment events keep, a camera device replayed on the device, the
// replay of the camera on interpolated display frames, and the list tokens.
#include "flush_fixture.h"
#include "render/pc_scene_renderer.h"
#include "runtime/display_rate.h"
#include "runtime/event_control.h"
#include "vehicle/pc_scene_router.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::PcCameraDevice;
using velora::test_support::FlushTest;

// Logs every device transform: kind, then the matrix's first and last
// elements.
class TransformDevice : public velora::test_support::FlushDevice {
public:
    // Logs first and then passes the call on, so the base device still handles the transform. The
    // tests count with a space after the kind, as in `xf 2 `, so that kind 2 does not also match a
    // kind such as 20.
    void set_transform(std::uint32_t kind, const float matrix[16]) override {
        note("xf %u %g %g", kind, matrix[0], matrix[15]);
        FlushDevice::set_transform(kind, matrix);
    }
};

class SceneRouter : public FlushTest {
protected:
    void SetUp() override {
        FlushTest::SetUp();
        fresh();
    }
    // A new renderer over the same image and device, for the next case.
    void fresh() {
        // The old renderer is destroyed before the new one is built, as both use the same device.
        // What its destructor and the new start-up log is then dropped by the clear, so each case
        // begins with an empty log and counters at their initial values.
        renderer.reset();
        renderer = std::make_unique<PcSceneRenderer>(transforms);
        transforms.log.clear();
        camera.assign(1024, 0);
        events = velora::driving::PcEventControlState{};
    }
    void share_views() {
        // The views point into the fixture's own vectors and are made anew at each call, so a
        // camera resized by a test is seen at its new size. A renderer without this callback has
        // no shared views, and `fresh` drops it along with the old renderer.
        renderer->car_camera_views = [this](Bytes& c, Bytes& v) {
            c = Bytes(car.data(), car.size());
            v = Bytes(camera.data(), camera.size());
            return true;
        };
    }
    bool invoke(std::uint32_t routine, std::uint32_t mode = 16, std::uint32_t extra = 0) {
        return pc_scene_invoke(*renderer, routine, 0, 0, mode, extra);
    }
    void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t value) {
        Bytes(v.data(), v.size()).put32(at, value);
    }
    void putf(std::vector<std::uint8_t>& v, std::size_t at, float value) { Bytes(v.data(), v.size()).putf(at, value); }
    float f32(const std::vector<std::uint8_t>& v, std::size_t at) {
        // The cast is there because `Bytes` takes a mutable pointer; this helper only reads.
        return Bytes(const_cast<std::uint8_t*>(v.data()), v.size()).f32(at);
    }

    TransformDevice transforms;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);
    velora::driving::PcEventControlState events;
};

TEST_F(SceneRouter, ClaimsTheEnvironmentAndCameraEventsAndTheTwoQuietOnes) {
    struct Case {
        std::uint32_t routine;
        bool claimed;
        std::uint32_t PcSceneRenderer::*counter;  // the counter that moves, or null
    };
    const Case cases[] = {
        {0x449FC0, true, &PcSceneRenderer::environment_inits},
        {0x44A890, true, &PcSceneRenderer::environment_controls},  // mode 4: fog off
        {0x484EE0, true, &PcSceneRenderer::camera_faults},         // no shared views
        {0x485FE0, true, &PcSceneRenderer::camera_faults},
        {0x41BD40, true, nullptr},
        {0x49A650, true, nullptr},
        {0x4857C0, false, nullptr},
        {0x449050, false, nullptr},
        {0x000000, false, nullptr},
    };
    for (const Case& c : cases) {
        fresh();
        const std::uint32_t before = c.counter ? (*renderer).*c.counter : 0;
        EXPECT_EQ(invoke(c.routine, 4), c.claimed) << std::hex << c.routine;
        if (c.counter) { EXPECT_EQ((*renderer).*c.counter, before + 1) << std::hex << c.routine; }
        // The sum over all six counters must move by exactly one for a counted event, so an event
        // cannot count as both a control and a fault. It stays 0 for the two quiet routines, which
        // are claimed all the same, and for the unclaimed ones. This relies on the new renderer of
        // each case.
        const std::uint32_t moved = renderer->environment_inits + renderer->environment_controls +
                                    renderer->environment_faults + renderer->camera_inits +
                                    renderer->camera_controls + renderer->camera_faults;
        EXPECT_EQ(moved, c.counter ? 1u : 0u) << std::hex << c.routine;
    }
}

TEST_F(SceneRouter, CameraFaultsKeepTheirTextAndTheEventStaysClaimed) {
    struct Case {
        const char* name;
        std::uint32_t routine;
        std::uint32_t mode;
        bool views;
        std::uint8_t slot6;  // AUTOSCENE state
        bool first_frame;    // false: no frame yet (no event state)
        std::size_t camera_bytes;
        std::uint32_t lock;  // the camera lock word +98
        std::string text;    // the whole text, or its beginning
    };
    const Case cases[] = {
        {"no shared views", 0x484EE0, 16, false, 0, true, 1024, 0, "CAMERA event without the shared car/camera"},
        {"AUTOSCENE without its work", 0x485FE0, 16, true, 2, true, 1024, 0,
         "4B5FD0 needs the active AUTOSCENE work 799CA0"},
        {"before the first frame, mode 3 without inputs", 0x485FE0, 3, true, 0, false, 1024, 5,
         "485FE0 debug camera or race mode without inputs: mode 3 (view 7, +94/+98/+9C 0/5/0)"},
        {"error inside the control", 0x485FE0, 10, true, 0, true, 900, 0,
         "485FE0 failed (view 7): PC field outside view"},
    };
    for (const Case& c : cases) {
        fresh();
        // 900 bytes still hold the view byte at 842 and the lock word at 0x98, but not every field
        // the control reads. That case therefore fails inside the control, and the out-of-view
        // error has to come back as fault text, not as an exception.
        camera.assign(c.camera_bytes, 0);
        // This byte is the view number that the texts report as `view 7`, and the lock word set
        // next is the middle number of `0/5/0`.
        camera[842] = 7;
        put32(camera, 0x98, c.lock);
        if (c.views) share_views();
        events.slots[6].flags = c.slot6;
        renderer->event_state = c.first_frame ? &events : nullptr;
        EXPECT_TRUE(invoke(c.routine, c.mode)) << c.name;
        EXPECT_EQ(renderer->camera_faults, 1u) << c.name;
        // Only the beginning is compared. `substr` stops at the end of the string, so a fault text
        // that is too short fails the comparison instead of throwing.
        EXPECT_EQ(renderer->last_fault.substr(0, c.text.size()), c.text) << c.name;
        EXPECT_EQ(renderer->camera_inits + renderer->camera_controls, 0u) << c.name;
        // A fault must leave the device without a camera transform, so no half-applied camera is
        // shown.
        EXPECT_EQ(transforms.count("xf"), 0u) << c.name;
    }
}

TEST_F(SceneRouter, ARaceModeControlAppliesTheCamera) {
    share_views();
    // Mode 10 with the full 1024 bytes succeeds here; the same mode with 900 bytes is the last
    // fault case above.
    renderer->event_state = &events;
    EXPECT_TRUE(invoke(0x485FE0, 10));
    EXPECT_EQ(renderer->camera_controls, 1u);
    EXPECT_EQ(renderer->camera_faults, 0u);
    // Projection and view reach the device; the render view follows the eye.
    EXPECT_EQ(transforms.count("xf 3 "), 1u);
    EXPECT_EQ(transforms.count("xf 2 "), 1u);
    EXPECT_FLOAT_EQ(renderer->render_view.position[1], 4.65f);
}

TEST_F(SceneRouter, EnvironmentControlFaultsAreCountedWithTheirText) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        bool views;
        bool timer;
        std::string text;  // empty: the control ran
    };
    const Case cases[] = {
        {"table-0 gate", 3, true, true, "44A890 table-0 gate needs the 49EED0 bridge"},
        {"table-2 gate without the timer", 13, true, false, "44A890 table-2 gate needs the 49B2D0 timer"},
        {"owner update without views", 10, false, true, "44A8DF needs the shared car and camera"},
        {"table-2 gate at 300 keeps the environment", 13, false, true, ""},
        {"owner update", 10, true, true, ""},
        {"fog off", 4, false, false, ""},
    };
    for (const Case& c : cases) {
        fresh();
        if (c.views) share_views();
        // What a control needs depends on its mode: 3 fails even with views and timer, 13 runs
        // with the timer alone, 10 fails without views, and 4 needs neither.
        if (c.timer) renderer->timer_49b2d0 = [] { return std::uint16_t{300}; };
        EXPECT_TRUE(invoke(0x44A890, c.mode)) << c.name;
        // Exactly one of the two counters moves: a control that faults is not counted as run, and
        // one that ran leaves the fault text empty.
        EXPECT_EQ(renderer->environment_faults, c.text.empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(renderer->environment_controls, c.text.empty() ? 1u : 0u) << c.name;
        EXPECT_EQ(renderer->last_fault, c.text) << c.name;
    }
}

TEST_F(SceneRouter, ApplyCameraReplaysAHandFilledDevice) {
    PcCameraDevice device;
    velora::driving::PcMatrix16 view{}, projection{}, written{};
    // The two ramps make the matrices recognisable in the log, which prints the first and last
    // element: 1 and 16 for the view, 100 and 115 for the projection.
    for (int i = 0; i < 16; ++i) {
        view[i] = 1.0f + static_cast<float>(i);
        projection[i] = 100.0f + static_cast<float>(i);
        written[i] = 50.0f;
    }
    device.stores.push_back({7, written});
    // The slots are replayed in this order, not by number: slot 1 goes out as transform 3 with the
    // projection, then slot 0 as transform 2 with the view. Each slot number is also the index of
    // its matrix.
    device.slots = {1, 0, 12};  // 12 has no device transform
    device.matrices[0] = view;
    device.matrices[1] = projection;
    device.frustum = {-1.0f, 1.0f, -0.75f, 0.75f, 0.1f, 5000.0f};
    for (std::size_t p = 0; p < 4; ++p) device.planes[p] = {static_cast<float>(p), 0.0f, 1.0f, 0.0f};
    std::vector<std::uint8_t> view_bytes(272, 0);
    const float eye[6] = {1, 2, 3, 4, 5, 6};
    // Six floats from byte 248 end exactly at 272: the eye at 248 and the look-at point at 260.
    for (int i = 0; i < 6; ++i) putf(view_bytes, 248 + 4 * i, eye[i]);

    apply_camera(*renderer, device, Bytes(view_bytes.data(), view_bytes.size()));

    // The matrix write first (slot 7 is a vertex constant), then the device
    // transforms in the device's order.
    std::vector<std::string> replayed;
    for (const std::string& line : transforms.log)
        if (line.rfind("xf", 0) == 0 || line == "vsc 84 4") replayed.push_back(line);
    EXPECT_EQ(replayed, (std::vector<std::string>{"vsc 84 4", "xf 3 100 115", "xf 2 1 16"}));
    const PcRenderView& rv = renderer->render_view;
    EXPECT_EQ(rv.view, view);
    EXPECT_EQ(rv.projection, (std::array<float, 4>{-1.0f, 1.0f, -0.75f, 0.75f}));
    EXPECT_FLOAT_EQ(rv.near_distance, 0.1f);
    EXPECT_FLOAT_EQ(rv.far_distance, 5000.0f);
    EXPECT_FLOAT_EQ(rv.planes[3][0], 3.0f);
    EXPECT_EQ(rv.position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(rv.look_at, (std::array<float, 3>{4, 5, 6}));

    // A view without the look-at point is refused before anything is set.
    transforms.log.clear();
    // One byte short of those 272. The size has to be checked before the first transform, or the
    // device would keep part of a refused camera.
    std::vector<std::uint8_t> short_view(271, 0);
    EXPECT_THROW(apply_camera(*renderer, device, Bytes(short_view.data(), short_view.size())), std::out_of_range);
    EXPECT_EQ(transforms.count("xf"), 0u);
}

TEST_F(SceneRouter, ReplayBlendsTheCameraOnDisplayFramesAndPutsItBack) {
    namespace fx = velora::enhancements;
    // The rate is shared by the whole process, so it is set back to 60 at the end. The checks in
    // between are EXPECTs, which do not leave the test on failure, so the reset is still reached.
    fx::set_display_rate(120);
    struct Case {
        const char* name;
        float moved;  // how far the eye moved along x during the tick
        float expected_x;
    };
    const Case cases[] = {
        {"a short move is blended by the display fraction", 4.0f, 1.0f},
        {"a move whose square is above 100 is shown at once", 11.0f, 11.0f},
    };
    for (const Case& c : cases) {
        // The state before the tick is all zero, so the eye starts at x = 0. A move of 4 has the
        // square 16 and is blended: 0 + 0.25 * 4 = 1. A move of 11 has the square 121, above 100,
        // and is shown in full.
        std::vector<std::uint8_t> before(948, 0);
        camera.assign(1024, 0);
        putf(camera, 248, c.moved);
        // The look-at point moves as far as the eye, so the camera slides without turning and both
        // points have the same expected x.
        putf(camera, 260, c.moved);
        const std::vector<std::uint8_t> exact = camera;
        note_camera_replay(*renderer, Bytes(camera.data(), camera.size()), before);

        transforms.log.clear();
        // The blended values are written into the camera bytes themselves, not only to the device.
        // The call before the next tick must therefore put every byte back, or the tick would go
        // on from a camera that was only meant for display.
        fx::display_after_ticks(0.25f, 1);
        EXPECT_FLOAT_EQ(f32(camera, 248), c.expected_x) << c.name;
        EXPECT_FLOAT_EQ(f32(camera, 260), c.expected_x) << c.name;
        EXPECT_FLOAT_EQ(renderer->render_view.position[0], c.expected_x) << c.name;
        EXPECT_EQ(transforms.count("xf 2 "), 1u) << c.name;

        fx::display_before_tick();
        EXPECT_EQ(camera, exact) << c.name;
    }
    fx::set_display_rate(60);
}

TEST_F(SceneRouter, EnvironmentListsResolveOnlyTheNativeToken) {
    // Token 0 means no list: it gives an empty view and does not throw, even with no source
    // attached.
    EXPECT_EQ(environment_list(*renderer, 0).size, 0u);

    std::vector<std::uint8_t> source;
    // The renderer keeps the vector's address, so the bytes assigned further down are seen without
    // attaching it again.
    renderer->environment_list_source = &source;
    try {
        environment_list(*renderer, kNativeEnvironmentListToken);
        ADD_FAILURE() << "an empty native list resolved";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "environment list token 00844a08 not resolved natively");
    }
    source.assign(12, 0xAB);
    const Bytes list = environment_list(*renderer, kNativeEnvironmentListToken);
    // The same address shows that the list is a view of the source, not a copy. It has to be
    // fetched again after anything that reallocates the vector.
    EXPECT_EQ(list.data, source.data());
    EXPECT_EQ(list.size, 12u);
    // A token other than the native one is refused even though the source now holds data.
    EXPECT_THROW(environment_list(*renderer, 0x844A0C), std::runtime_error);
}

TEST_F(SceneRouter, WorkingTokensMirrorTheRuntimeWords) {
    std::uint32_t tokens[3] = {0x844A08, 0, 0};
    std::vector<std::uint8_t> source(176 * 2, 0);
    renderer->environment_tokens = tokens;
    renderer->environment_list_source = &source;
    // Copies the runtime's three tokens into the environment block as words from byte 2496 on, so
    // token 2 lies at 2496 + 2 * 4 = 2504, the word changed near the end of this test.
    pull_lists(*renderer);
    EXPECT_EQ(Bytes(renderer->environment.bytes.data(), renderer->environment.bytes.size()).u32(2496), 0x844A08u);

    // The step sees the working list of rank 0 as the second fog list, and
    // what it leaves in the tokens goes back to the runtime.
    Bytes seen;
    with_environment(*renderer, Bytes(car.data(), car.size()), Bytes(camera.data(), camera.size()),
                     [&](velora::driving::PcEnvironmentFrame& frame, const velora::driving::CourseCollisionTables&,
                         velora::driving::PcEnvironmentBlendContext& context) {
                         seen = frame.fog_lists[1];
                         // The step's results go back to three places: the total to the renderer's
                         // result, the phase to the word at byte 2532, and the countdown to a word
                         // where -1 reads as 0xFFFF.
                         context.total = 7.5f;
                         context.phase = 3;
                         context.countdown = -1;
                     });
    EXPECT_EQ(seen.data, source.data());
    EXPECT_FLOAT_EQ(renderer->environment_result, 7.5f);
    EXPECT_EQ(renderer->course_environment_word, 0xFFFFu);
    EXPECT_EQ(Bytes(renderer->environment.bytes.data(), renderer->environment.bytes.size()).u32(2532), 3u);
    // 0x1234 is not the native token, yet it must reach the runtime unchanged: pushing copies the
    // words and does not resolve them.
    Bytes(renderer->environment.bytes.data(), renderer->environment.bytes.size()).put32(2504, 0x1234);
    push_lists(*renderer);
    EXPECT_EQ(tokens[2], 0x1234u);
}

}  // namespace
