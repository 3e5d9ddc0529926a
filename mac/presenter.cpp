/*
 * Passes presenter calls straight to the renderer's free functions and handles both ends of the
 * scene device's life. The presenter holds only a renderer reference, so the results it returns
 * come from the renderer. attach_scene_device borrows the renderer's 3D device to build the scene
 * on, and take_down_presentation releases what uses that device before it shuts the renderer down.
 */
#include "mac/presenter.h"

#include "app/pc_scene_attach.h"
#include "app/pc_scene_switches.h"

#include <utility>

namespace velora::mac_runtime {

bool MacPresenter::set_start_loading_scene(unsigned int scene) {
    return mac_renderer_set_start_loading_scene(renderer_, scene);
}
bool MacPresenter::set_start_loading_visible(bool visible) {
    return mac_renderer_set_start_loading_visible(renderer_, visible);
}
bool MacPresenter::set_frontend_visible(bool visible) { return mac_renderer_set_frontend_visible(renderer_, visible); }
bool MacPresenter::set_frontend_glyphs(const std::vector<platform::FrontendGlyph>& glyphs) {
    return mac_renderer_set_frontend_glyphs(renderer_, glyphs);
}
bool MacPresenter::set_frontend_images(const std::vector<platform::FrontendListImage>& images) {
    return mac_renderer_set_frontend_images(renderer_, images);
}
bool MacPresenter::set_frontend_icons(const std::vector<platform::FrontendWindowIcon>& icons) {
    return mac_renderer_set_frontend_icons(renderer_, icons);
}
bool MacPresenter::set_frontend_token(unsigned int token) { return mac_renderer_set_frontend_token(renderer_, token); }
bool MacPresenter::set_frontend_overlay(unsigned int token, float frame) {
    return mac_renderer_set_frontend_overlay(renderer_, token, frame);
}
bool MacPresenter::set_frontend_game_backdrop(bool backdrop) {
    return mac_renderer_set_frontend_game_backdrop(renderer_, backdrop);
}
bool MacPresenter::set_movie_frame(const unsigned char* rgba, unsigned int width, unsigned int height) {
    return mac_renderer_set_movie_frame(renderer_, rgba, width, height);
}
// The callable is moved on, so the presenter keeps no copy of the scene.
bool MacPresenter::set_pc_scene(std::function<void(platform::PcD3D9Device&)> scene) {
    return mac_renderer_set_pc_scene(renderer_, std::move(scene));
}
bool MacPresenter::draw() { return mac_renderer_draw(renderer_); }
bool MacPresenter::frontend_animation_complete() const {
    return mac_renderer_stats(renderer_).animation_complete != 0;
}
void MacPresenter::scene_to_frame() { mac_renderer_scene_to_frame(renderer_); }

bool attach_scene_device(runtime::GameHost& host, platform::NativeRuntimeContext& context,
                         platform::RetailAssetStore& store, MacRenderer& renderer) {
    platform::PcD3D9Device* device = mac_renderer_pc_device(renderer);
    // Without a device nothing is changed: no scene is attached and the sprite and text switches
    // stay as they were.
    if (device == nullptr) return false;
    if constexpr (runtime::kAttachPcScene) runtime::attach_pc_scene(host, context, store, *device);
    if constexpr (runtime::kPcSpritesAndText) {
        mac_renderer_set_pc_sprites(renderer, true);
        mac_renderer_set_pc_text(renderer, true);
    }
    // Tests the host rather than the switches above, so sprites and text can be on while this
    // returns false, as when kAttachPcScene is false and the host has no scene renderer.
    return host.scene_renderer != nullptr;
}

void take_down_presentation(runtime::GameHost& host, enhancements::GpuVideoBackend& backend, MacRenderer& renderer) {
    host.scene_renderer.reset();
    host.device_bridge.reset();  // before the device it lends goes
    // The global back end pointer is cleared first, then an empty callback replaces the link, both
    // while the renderer still exists.
    enhancements::set_video_backend(nullptr);
    backend.attach(enhancements::VideoCallback());
    mac_renderer_shutdown(renderer);
    host.presenter = nullptr;
}

}  // namespace velora::mac_runtime
