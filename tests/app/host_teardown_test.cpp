// Taking the presentation down, as start-up does when the frontend fails to
// open and as shutdown does: the scene renderer goes before the renderer
// whose device it draws on.
#include "app/game_host.h"
#include "app/video_settings.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace velora;

// The scene renderer's deleter receives nothing but the pointer being destroyed, so what it needs
// and what it finds out travel through these globals. The renderer pointer must be set before the
// host holds a scene renderer, because the deleter dereferences it without a check.
mac_runtime::MacRenderer* g_renderer = nullptr;
int g_destroyed = 0;
bool g_renderer_alive_at_destruction = false;

void record_destruction(platform::PcSceneRenderer*) {
    ++g_destroyed;
    // The renderer's error text serves as the probe for its state: the same text is expected after
    // the take-down, so seeing it here would mean the renderer had gone first.
    g_renderer_alive_at_destruction = mac_runtime::mac_renderer_pc_error(*g_renderer) != "macOS renderer not initialized";
}

TEST(Teardown, SceneRendererIsDestroyedWhileTheRendererStillExists) {
    g_destroyed = 0;
    g_renderer_alive_at_destruction = false;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    mac_runtime::MacRenderer renderer;
    std::string error;
    ASSERT_TRUE(mac_runtime::mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr))
        << error;
    g_renderer = &renderer;
    enhancements::GpuVideoBackend backend("/nonexistent/options.ini", enhancements::VideoSettings{});
    int attached_calls = 0;
    backend.attach([&](unsigned, unsigned, bool, unsigned, bool) { ++attached_calls; });
    enhancements::set_video_backend(&backend);

    runtime::GameHost host;
    mac_runtime::MacPresenter presenter(renderer);
    host.presenter = &presenter;
    // The address of a local char gives a non-null pointer to own; the deleter never reads through
    // it.
    char stand_in = 0;
    host.scene_renderer = runtime::SceneRendererPtr(reinterpret_cast<platform::PcSceneRenderer*>(&stand_in),
                                                    runtime::SceneRendererDeleter{&record_destruction});

    // Attaching can already call the function, so the count is taken as a baseline. Taking it
    // before the take-down also catches a push made during the take-down itself.
    const int calls_before = attached_calls;
    mac_runtime::take_down_presentation(host, backend, renderer);

    EXPECT_EQ(g_destroyed, 1);
    EXPECT_TRUE(g_renderer_alive_at_destruction);
    EXPECT_FALSE(host.scene_renderer);
    EXPECT_EQ(host.presenter, nullptr);
    EXPECT_EQ(enhancements::video_backend(), nullptr);
    EXPECT_EQ(mac_runtime::mac_renderer_pc_error(renderer), "macOS renderer not initialized");
    // The back end no longer reaches the renderer.
    backend.push();
    EXPECT_EQ(attached_calls, calls_before);
    SDL_Quit();
}

}  // namespace
