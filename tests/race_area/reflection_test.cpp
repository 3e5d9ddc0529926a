// The car reflection's race entries on a renderer over the software device:
// the cube made once, the model cube before the first area init and after
// a destroy, the sky cube before a sky init, scenes counted once ready, one
// map rebuild per frame call, the fixed clock's counting time, and the
// faces a frame draws following the time callback.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "race/race_area_manager.h"
#include "render/pc_car_reflection.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;

struct Reflection : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> c;
    std::unique_ptr<platform::PcSoftD3D9Device> device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
        fresh();
    }
    // A new context, device and renderer, as at the start of a run.
    void fresh() {
        renderer.reset();
        device.reset();
        c = std::make_unique<platform::NativeRuntimeContext>();
        device = std::make_unique<platform::PcSoftD3D9Device>(64, 48);
        renderer = std::make_unique<platform::PcSceneRenderer>(*device);
    }
    platform::NativeRaceAreaRuntime& r() { return platform::native_race_area(*c); }
    // Both scenes ready over a map that has what they read: the current
    // record (the start record's copy, its own layout word), the player's
    // car work and the sky work.
    void ready() {
        r().area_ready = true;
        r().sky_ready = true;
        driving::Bytes::store32(r().area.globals.data() + (0x7D3188 - 0x7D2D80), 0x7D30A8);
        driving::Bytes::store32(c->game_mode.course.first_copy + 20, 0x7D30A8);
        c->events.slots[8].argument = 0x7804B0;
        c->events.slots[391].argument = 0x7D3B00;
    }
    platform::PcCarReflectionStats& stats() { return r().reflection_stats; }
    // Runs `frames` leaf calls whose model scenes each take at least
    // `delay` (the manager hook the scene reaches waits), and gives the
    // faces each call drew.
    std::vector<std::uint32_t> faces_per_frame(int frames, std::chrono::milliseconds delay) {
        ready();
        c->frontend.g_7804b0[92] = 1;
        driving::Bytes::store32(c->race.g_7d2e88.data(), 20);
        r().manager_hook = [delay](const platform::PcRaceCall& call, std::uint32_t& eax) {
            if (call.address != 0x451350) return false;
            std::this_thread::sleep_for(delay);
            eax = 0;
            return true;
        };
        std::vector<std::uint32_t> faces;
        for (int i = 0; i < frames; ++i) {
            const std::uint32_t before = stats().faces;
            platform::native_car_reflection_leaf(*c, *renderer);
            faces.push_back(stats().faces - before);
        }
        return faces;
    }
};

TEST_F(Reflection, TheCubeIsMadeOnceAndCountedByTheLeaf) {
    EXPECT_EQ(renderer->globals.w(platform::car_cube::kFlags) & 1, 0u);
    EXPECT_TRUE(platform::native_car_reflection_leaf(*c, *renderer));
    EXPECT_EQ(stats().initialisations, 1u);
    const std::uint32_t texture = renderer->globals.w(platform::car_cube::kTexture);
    EXPECT_NE(texture, 0u);
    platform::native_car_reflection_init(*renderer);  // made: nothing again
    EXPECT_TRUE(platform::native_car_reflection_leaf(*c, *renderer));
    EXPECT_EQ(renderer->globals.w(platform::car_cube::kTexture), texture);
    EXPECT_EQ(stats().initialisations, 1u);
    EXPECT_EQ(stats().frames, 2u);
}

TEST_F(Reflection, ModelCubesBeforeTheFirstInitAndAfterADestroy) {
    renderer->render_context->detail_threshold = 3;
    platform::native_car_reflection_leaf(*c, *renderer);
    EXPECT_GE(stats().skipped_model_cubes, 1u);
    EXPECT_EQ(renderer->render_context->detail_threshold, 7);
    EXPECT_EQ(r().aborts.count("44CD30 without a completed 44CB00"), 0u);
    EXPECT_GE(r().aborts.at("451C20 without a completed 451A30"), 1u);
    EXPECT_EQ(stats().model_scenes, 0u);

    r().destroy_count = 1;
    const std::uint32_t skipped = stats().skipped_model_cubes;
    platform::native_car_reflection_leaf(*c, *renderer);
    EXPECT_EQ(stats().skipped_model_cubes, skipped);
    EXPECT_GE(r().aborts.at("44CD30 without a completed 44CB00"), 1u);
    EXPECT_GE(stats().cube_aborts, 2u);
}

TEST_F(Reflection, ReadyScenesRunTheAreasRoutines) {
    ready();
    platform::native_car_reflection_leaf(*c, *renderer);
    EXPECT_GE(stats().model_scenes, 1u);
    EXPECT_GE(stats().sky_scenes, 1u);
    EXPECT_EQ(stats().cube_aborts, 0u);
    EXPECT_EQ(stats().error, "");
}

// The model scene runs first and rebuilds the map; the manager hook it
// reaches (the ending's branch choice) marks the map, and the sky scene of
// the same call finds the mark: it did not rebuild.
TEST_F(Reflection, TwoCubePassesInOneCallRebuildTheMapOnce) {
    ready();
    c->frontend.g_7804b0[92] = 1;
    driving::Bytes::store32(c->race.g_7d2e88.data(), 20);
    std::uint32_t asked = 0;
    r().manager_hook = [this, &asked](const platform::PcRaceCall& call, std::uint32_t& eax) {
        if (call.address != 0x451350) return false;
        ++asked;
        r().map_generation = 0xABCD;
        eax = 0;
        return true;
    };
    c->frame_number = 7;
    platform::native_car_reflection_leaf(*c, *renderer);
    ASSERT_GE(stats().model_scenes, 1u) << stats().error;
    EXPECT_EQ(asked, stats().model_scenes);
    EXPECT_GE(stats().sky_scenes, 1u);
    EXPECT_EQ(r().map_generation, 0xABCDu);
    EXPECT_EQ(stats().cube_aborts, 0u) << stats().error;
}

TEST_F(Reflection, TheFixedClockCountsOnePerCall) {
    ready();
    platform::dev_hooks().fixed_clock = true;
    for (int i = 0; i < 24 && stats().faces < 12; ++i) platform::native_car_reflection_leaf(*c, *renderer);
    platform::dev_hooks().fixed_clock = false;
    ASSERT_GE(stats().faces, 12u);
    // Each face is timed by two successive calls, one unit apart: a whole
    // cycle of six faces takes six.
    EXPECT_EQ(renderer->globals.f(platform::car_cube::kLastCycleTime), 6.0f);
}

// The reflection draws three cube faces a frame while the last whole cycle
// of six faces took less than its 1.4 ms budget, else two. On the host's
// steady clock that is how fast the machine is: faces slowed to 2 ms each
// drop to two a frame once a cycle has been timed, so a loaded machine
// creates fewer face surfaces and every later device handle (which the
// draw hash reads) moves. On the fixed clock a face takes one unit however
// long it really takes: the faces and the handles handed out are the same
// with and without the delay.
TEST_F(Reflection, TheFacesAFrameFollowTheTimeCallback) {
    using std::chrono::milliseconds;
    const std::vector<std::uint32_t> timed_once = {3, 3, 2, 2, 2, 2};
    {
        SCOPED_TRACE("steady clock, slow faces");
        fresh();
        const std::vector<std::uint32_t> faces = faces_per_frame(6, milliseconds(2));
        ASSERT_EQ(stats().cube_aborts, 0u) << stats().error;
        ASSERT_GE(stats().model_scenes, 12u);
        EXPECT_EQ(faces, timed_once);
        EXPECT_GE(renderer->globals.f(platform::car_cube::kLastCycleTime), 12.0f);
    }
    struct Case {
        const char* name;
        milliseconds delay;
    };
    std::vector<std::size_t> handles;
    for (const Case& k : {Case{"fixed clock, quick faces", milliseconds(0)},
                          Case{"fixed clock, slow faces", milliseconds(2)}}) {
        SCOPED_TRACE(k.name);
        fresh();
        platform::dev_hooks().fixed_clock = true;
        const std::vector<std::uint32_t> faces = faces_per_frame(6, k.delay);
        platform::dev_hooks().fixed_clock = false;
        ASSERT_EQ(stats().cube_aborts, 0u) << stats().error;
        EXPECT_EQ(faces, timed_once);
        EXPECT_EQ(renderer->globals.f(platform::car_cube::kLastCycleTime), 6.0f);
        handles.push_back(device->objects().size());
    }
    EXPECT_EQ(handles[0], handles[1]);
}

// While the scene-effect work is open and its record asks for the sun,
// each sky scene draws the sun through the object-draw callback: one
// 0x4056D0 record through the executor per scene that has the sun.
TEST_F(Reflection, TheSunIsDrawnThroughTheExecutor) {
    ready();
    c->events.slots[387].argument = 0x780280;
    c->effects_globals.g_780280[0] = 2;
    driving::Bytes::store32(c->effects_globals.g_780280.data() + 156, 0x3F000000);
    for (int i = 0; i < 3; ++i) platform::native_car_reflection_leaf(*c, *renderer);
    ASSERT_GE(stats().sky_scenes, 1u) << stats().error;
    EXPECT_EQ(stats().scenes_without_sun, 0u);
    EXPECT_EQ(r().draw_leaves[0x4056D0], stats().sky_scenes);
    EXPECT_EQ(stats().cube_aborts, 0u) << stats().error;

    c->events.slots[387].argument = 0;  // the work closed: no sun record
    const std::uint32_t drawn = r().draw_leaves[0x4056D0];
    platform::native_car_reflection_leaf(*c, *renderer);
    EXPECT_EQ(r().draw_leaves[0x4056D0], drawn);
    EXPECT_GE(stats().scenes_without_sun, 1u);
}

TEST_F(Reflection, TheSwitchOffDrawsNoFace) {
    c->race_area_inputs.reflection_switch = 0;
    platform::native_car_reflection_leaf(*c, *renderer);
    EXPECT_EQ(stats().frames, 0u);
    EXPECT_EQ(stats().model_scenes + stats().skipped_model_cubes, 0u);
}

}  // namespace
