// The presenter over the window's renderer: every operation forwards to the
// renderer's function of the same name. It does not own the renderer.
#pragma once

#include "app/game_host.h"
#include "app/presenter.h"
#include "app/video_settings.h"
#include "mac/mac_renderer.h"

namespace velora::mac_runtime {

class MacPresenter final : public runtime::Presenter {
public:
    explicit MacPresenter(MacRenderer& renderer) : renderer_(renderer) {}

    bool set_start_loading_scene(unsigned int scene) override;
    bool set_start_loading_visible(bool visible) override;
    bool set_frontend_visible(bool visible) override;
    bool set_frontend_glyphs(const std::vector<platform::FrontendGlyph>& glyphs) override;
    bool set_frontend_images(const std::vector<platform::FrontendListImage>& images) override;
    bool set_frontend_icons(const std::vector<platform::FrontendWindowIcon>& icons) override;
    bool set_frontend_token(unsigned int token) override;
    bool set_frontend_overlay(unsigned int token, float frame) override;
    bool set_frontend_game_backdrop(bool backdrop) override;
    bool set_movie_frame(const unsigned char* rgba, unsigned int width, unsigned int height) override;
    bool set_pc_scene(std::function<void(platform::PcD3D9Device&)> scene) override;
    bool draw() override;
    bool frontend_animation_complete() const override;
    void scene_to_frame() override;
    void cycle_pc_diagnostic() override {}
    void disable_pc_specialised_shaders() override {}

private:
    MacRenderer& renderer_;
};

// Takes down what the presentation steps of start-up built: the scene
// renderer first (it draws through the renderer's device and must not
// outlive it), then the video back end's link, the renderer, and the
// host's presenter.
void take_down_presentation(runtime::GameHost& host, enhancements::GpuVideoBackend& backend, MacRenderer& renderer);

// When the renderer offers a 3D device: the scene renderer on it and, when
// the game draws them there, the frontend's sprites and text handed to the
// device. True when a scene renderer was attached.
bool attach_scene_device(runtime::GameHost& host, platform::NativeRuntimeContext& context,
                         platform::RetailAssetStore& store, MacRenderer& renderer);

}  // namespace velora::mac_runtime
