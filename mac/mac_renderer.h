// The window's renderer: owns the SDL display, keeps the frontend's 2D
// material merged into one texture bank, and composes each frame in a
// 1280 x 720 window: the START loading scene alone, or the 3D frame, the
// title-movie frame and the frontend layers. Every operation on a handle
// that is not initialised does nothing and answers false (or its empty
// value).
//
// The 3D scene is drawn on the renderer's MetalD3D9Device (640 x 480 times
// VLR_MAC_RENDER_SCALE) by the scene callback; its presentation pixels are
// shown under the frontend layers. Until the game draws its own sprites and
// text through the device, the renderer paints the frontend itself, the
// sprite slots and window icons included. List images index the image
// bank's textures after the fonts', so an image bank is taken only with the
// font pack, and list images are refused while none is loaded.
#pragma once

#include "app/renderer_stats.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "mac/sdl_display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {
class PcD3D9Device;
struct FrontendSprites;
}  // namespace velora::platform

namespace velora::mac_runtime {

// The widescreen flag of the last video settings.
extern bool g_widescreen;

struct RendererImpl;

struct MacRenderer {
    MacRenderer();
    ~MacRenderer();
    MacRenderer(const MacRenderer&) = delete;
    MacRenderer& operator=(const MacRenderer&) = delete;
    std::unique_ptr<RendererImpl> impl;
};

// Every source but the START pack may be null.
bool mac_renderer_initialize(MacRenderer& renderer, const char* preview_pack_path, std::string& error,
                             const std::vector<unsigned char>* start_loading_pack, const char* shared_ui_pack_path,
                             const char* font_pack_path, const char* image_bank_path);
void mac_renderer_set_video(MacRenderer& renderer, unsigned int width, unsigned int height, bool widescreen,
                            unsigned int samples, bool fxaa);
bool mac_renderer_set_start_loading_scene(MacRenderer& renderer, unsigned int scene);
bool mac_renderer_set_start_loading_visible(MacRenderer& renderer, bool visible);
bool mac_renderer_set_frontend_visible(MacRenderer& renderer, bool visible);
bool mac_renderer_set_frontend_glyphs(MacRenderer& renderer, const std::vector<platform::FrontendGlyph>& glyphs);
bool mac_renderer_set_frontend_images(MacRenderer& renderer, const std::vector<platform::FrontendListImage>& images);
bool mac_renderer_set_frontend_icons(MacRenderer& renderer, const std::vector<platform::FrontendWindowIcon>& icons);
bool mac_renderer_set_frontend_token(MacRenderer& renderer, unsigned int token);
bool mac_renderer_set_frontend_overlay(MacRenderer& renderer, unsigned int token, float frame);
bool mac_renderer_set_frontend_game_backdrop(MacRenderer& renderer, bool backdrop);
bool mac_renderer_set_movie_frame(MacRenderer& renderer, const unsigned char* rgba, unsigned int width,
                                  unsigned int height);
bool mac_renderer_set_pc_scene(MacRenderer& renderer, std::function<void(platform::PcD3D9Device&)> scene);
bool mac_renderer_attach_frontend_sprites(MacRenderer& renderer, platform::FrontendSprites& sprites);
void mac_renderer_set_pc_sprites(MacRenderer& renderer, bool on);
void mac_renderer_set_pc_text(MacRenderer& renderer, bool on);
bool mac_renderer_pc_sprites();
bool mac_renderer_pc_text();
// The renderer's 3D device; null on an uninitialised handle.
platform::PcD3D9Device* mac_renderer_pc_device(MacRenderer& renderer);
// The font pack when one was loaded, else null.
const platform::FrontendFontPack* mac_renderer_frontend_fonts(const MacRenderer& renderer);
std::string mac_renderer_pc_error(const MacRenderer& renderer);
// The window's display, for reading back what a frame put on it; null on
// an uninitialised handle.
SdlDisplay* mac_renderer_display(MacRenderer& renderer);
// Finishes the 3D scene drawn so far (MSAA resolve or FXAA) before the 2D
// overlay is drawn over it.
void mac_renderer_scene_to_frame(MacRenderer& renderer);
MacRendererStats mac_renderer_stats(const MacRenderer& renderer);
bool mac_renderer_draw(MacRenderer& renderer);
void mac_renderer_shutdown(MacRenderer& renderer);
// The clock that the display's and the renderer's pacing read and sleep on.
void mac_renderer_set_clock(MacRenderer& renderer, const DisplayClock& clock);

// VLR_MAC_RENDER_SCALE: a decimal integer from 1 to 4 with nothing after
// it; unset gives 3.
bool mac_render_scale(const char* value, unsigned int& scale, std::string& error);

// VLR_MAC_DRAW_THREADS: how many threads the tile executor draws with, a
// decimal integer up to 64; unset, 0 or anything else lets it take the
// machine's hardware threads. Any count draws the same bytes.
unsigned mac_draw_threads(const char* value);

// Which frames are rendered (VLR_MAC_RENDER_EVERY, _BEGIN, _END).
struct RenderSelection {
    bool every_set = false;
    std::uint32_t every = 1;
    bool begin_set = false;
    std::uint32_t begin = 0;
    bool end_set = false;
    std::uint32_t end = 0;
};
RenderSelection render_selection(const char* every, const char* begin, const char* end);
bool render_frame_selected(const RenderSelection& selection, std::uint32_t frame);

// A draw of the 640 x 480 menu canvas as a quad of the window's -1..1 space,
// 4:3 and centred; texture coordinates for a texture of that size.
std::array<platform::MeshPreviewVertex, 4> animated_frontend_quad(const std::array<float, 8>& corners, float crop_x0,
                                                                   float crop_y0, float crop_x1, float crop_y1,
                                                                   unsigned int texture_width,
                                                                   unsigned int texture_height, bool visible,
                                                                   float opacity);

// RGBA pixels of one top-level DXT1, DXT3 or DXT5 image; false when the
// blocks are too few for the size.
bool decode_dxt_rgba(const std::uint8_t* blocks, std::size_t size, unsigned int width, unsigned int height,
                     unsigned int format, std::vector<std::uint8_t>& rgba);

}  // namespace velora::mac_runtime
