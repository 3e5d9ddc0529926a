// A presenter whose every operation succeeds and shows nothing, for tests
// that care about one or two of its calls and override only those.
#pragma once

#include "app/presenter.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace velora::test_support {

class AcceptingPresenter : public runtime::Presenter {
public:
    bool set_start_loading_scene(unsigned int) override { return true; }
    bool set_start_loading_visible(bool) override { return true; }
    bool set_frontend_visible(bool) override { return true; }
    bool set_frontend_glyphs(const std::vector<platform::FrontendGlyph>&) override { return true; }
    bool set_frontend_images(const std::vector<platform::FrontendListImage>&) override { return true; }
    bool set_frontend_icons(const std::vector<platform::FrontendWindowIcon>&) override { return true; }
    bool set_frontend_token(unsigned int) override { return true; }
    bool set_frontend_overlay(unsigned int, float) override { return true; }
    bool set_frontend_game_backdrop(bool) override { return true; }
    bool set_movie_frame(const unsigned char*, unsigned int, unsigned int) override { return true; }
    bool set_pc_scene(std::function<void(platform::PcD3D9Device&)>) override { return true; }
    bool draw() override { return true; }
    bool frontend_animation_complete() const override { return false; }
    void scene_to_frame() override {}
    void cycle_pc_diagnostic() override {}
    void disable_pc_specialised_shaders() override {}
};

// Holds the present open a little, as a real draw does, so that another
// thread waiting for the host's lock gets it.
class SlowPresenter final : public AcceptingPresenter {
public:
    bool draw() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
};

}  // namespace velora::test_support
