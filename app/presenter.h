// What the host hands each frame's picture to, and then asks to draw. The
// operations keep the order in which the host's frame uses them; every
// result is a success flag unless said otherwise.
#pragma once

#include "frontend/frontend_items.h"

#include <functional>
#include <vector>

namespace velora::platform {
class PcD3D9Device;
}

namespace velora::runtime {

class Presenter {
public:
    virtual ~Presenter() = default;

    virtual bool set_start_loading_scene(unsigned int scene) = 0;
    virtual bool set_start_loading_visible(bool visible) = 0;
    virtual bool set_frontend_visible(bool visible) = 0;
    virtual bool set_frontend_glyphs(const std::vector<platform::FrontendGlyph>& glyphs) = 0;
    virtual bool set_frontend_images(const std::vector<platform::FrontendListImage>& images) = 0;
    virtual bool set_frontend_icons(const std::vector<platform::FrontendWindowIcon>& icons) = 0;
    virtual bool set_frontend_token(unsigned int token) = 0;
    // Token 0: no overlay.
    virtual bool set_frontend_overlay(unsigned int token, float frame) = 0;
    virtual bool set_frontend_game_backdrop(bool backdrop) = 0;
    // Null pixels: no movie frame.
    virtual bool set_movie_frame(const unsigned char* rgba, unsigned int width, unsigned int height) = 0;
    virtual bool set_pc_scene(std::function<void(platform::PcD3D9Device&)> scene) = 0;
    // Composes and presents one frame.
    virtual bool draw() = 0;
    virtual bool frontend_animation_complete() const = 0;
    // Finishes the 3D scene drawn so far into the frame.
    virtual void scene_to_frame() = 0;
    // Diagnostic hooks driven by the autoplay script.
    virtual void cycle_pc_diagnostic() = 0;
    virtual void disable_pc_specialised_shaders() = 0;
};

}  // namespace velora::runtime
