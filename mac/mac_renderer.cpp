// One job whose steps are long: the window's renderer, its 2D bank loaded, the items handed in kept, frames composed.
#include "mac/mac_renderer.h"

#include "runtime/display_rate.h"
#include "app/profile.h"
#include "d3d9/pc_dds.h"
#include "frontend/frontend_toolkit.h"
#include "install/gui_pack.h"
#include "install/preview_pack.h"
#include "mac/metal_d3d9_device.h"
#include "mac/screen_rate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace velora::mac_runtime {

// Shared by the whole process, not held per renderer: the video setter writes it, and both the
// device frame and the composition read it.
bool g_widescreen = false;

namespace {

// While set, the slots of the attached sprite table are neither evaluated in update nor painted in
// compose. Window icons do not depend on it.
bool g_pc_sprites = false;
// While set, compose leaves out the glyphs, the list images and the window icons. Their setters
// still check and store them.
bool g_pc_text = false;

constexpr std::uint32_t kStartTextureOffset = 129;
// Bank lookups go by id alone, so each merged source is moved by a base of its own: entry 3 of the
// shared UI becomes 0x10003, font 3 becomes 0x20003 and image 3 becomes 0x30003.
constexpr std::uint32_t kSharedTextureBase = 0x10000;
// This is sprite tag 44 (0x2C) in the high half, so a shared scene's bank id equals its sprite
// token: scene 5 is 0x2C0005.
constexpr std::uint32_t kSharedSceneBase = 0x2C0000;
constexpr std::uint32_t kFontTextureBase = 0x20000;
constexpr std::uint32_t kImageTextureBase = 0x30000;
constexpr std::uint32_t kFontCount = 10;
// Layers run from 0 to 20 inclusive. With 64 sprite slots to a layer, compose reads up to slot 20
// * 64 + 63 = 1343, so the sprite table has to hold at least 1344 slots.
constexpr std::uint32_t kTopLayer = 20;
constexpr std::uint32_t kFirstFrontendToken = 0x440094;
// Glyphs and list images share this limit as a sum; window icons are held to it on their own.
constexpr std::size_t kFrontendItemLimit = 560;
// Slightly longer than a sixtieth of a second (16666667 ns), so paced frames come no faster than
// 60 a second.
constexpr std::uint64_t kPacingPeriodNs = 16667000;

}  // namespace

// The frontend's own 2D material and the items of the frame. As the base of
// the renderer's state it is destroyed last, after the display.
struct MenuGraphics {
    bool game_backdrop = false;  // recorded; composition does not consult it
    platform::GameUiPack shared_ui;
    platform::FrontendFontPack fonts;
    bool fonts_loaded = false;
    platform::FrontendImageBank image_bank;
    bool image_bank_loaded = false;
    std::vector<platform::FrontendGlyph> glyphs;
    std::vector<platform::FrontendListImage> images;
    std::vector<platform::FrontendWindowIcon> icons;
    // The window icons as sprite records, with the layer of each beside it.
    std::vector<platform::FrontendSprite> icon_sprites;
    // Runs index for index with `icon_sprites`; the two may only be replaced together.
    std::vector<std::uint32_t> icon_layers;
};

// The whole state of one renderer. `decoded` matches `bank.textures` by index and the display is
// handed pointers into that vector, so no texture may be added once initialize has finished. The
// functions below take this state directly; the public ones first test that it exists.
struct RendererImpl : MenuGraphics {
    SdlDisplay display;
    // Destroyed after the scene callback and before the display.
    std::unique_ptr<mac::MetalD3D9Device> device;
    // Optional. It runs inside device_frame, also for frames that are not selected, but not while
    // the loading screen is shown.
    std::function<void(platform::PcD3D9Device&)> scene;
    std::string last_error;
    // The device's errors already printed or judged: a frame fails only on
    // the errors its own scene added.
    std::size_t errors_seen = 0;

    // The texture bank every 2D source is merged into, with each texture's
    // pixels decoded once, on first use.
    platform::FrontendPreviewPack bank;
    // An empty entry means not decoded yet, which is how texture_pixels tells a first use from a
    // later one.
    std::vector<std::vector<std::uint8_t>> decoded;
    platform::GameUiPack preview_view;
    platform::GameUiPack start_view;
    // The preview pack is merged first, so its scenes are exactly the first `preview_scenes`
    // entries of the bank. The token setter relies on this to search no further.
    std::uint32_t preview_scenes = 0;
    std::uint32_t preview_textures = 0;
    std::uint32_t first_start_scene = 0;
    // Font i is the bank texture at this index plus i.
    std::size_t first_font_texture = 0;

    // Movie frame.
    std::vector<std::uint8_t> movie;
    unsigned int movie_width = 0;
    unsigned int movie_height = 0;
    bool movie_present = false;

    // Frontend state.
    bool frontend_visible = true;
    // Takes over the whole frame: the 3D scene callback is not run, and neither the movie nor the
    // frontend is composed.
    bool start_visible = false;
    std::uint32_t start_scene = 0;
    float start_frame = 0;
    bool has_current_scene = false;
    std::uint32_t current_scene = 0;
    // Playing position of the current scene. It moves one step per update until the scene's end
    // and goes back to 0 when another scene is chosen.
    float token_frame = 0;
    std::uint32_t overlay_token = 0;
    float overlay_frame = 0;
    // Not owned: the attached table has to outlive its use here. Null selects the other way of
    // drawing, one current scene from the preview pack.
    platform::FrontendSprites* sprites = nullptr;

    // Video state.
    unsigned int video_width = 0;
    unsigned int video_height = 0;
    unsigned int samples = 1;
    bool fxaa = false;
    // Set by the video setter and consumed by the next device frame, so the back buffer is resized
    // only between frames.
    bool video_changed = false;

    // Pacing and timing.
    DisplayClock clock = system_display_clock();
    unsigned int screen_rate = 60;
    std::uint32_t presents = 0;
    // 0 means nothing has been presented yet, which keeps the first frame from being paced.
    std::uint64_t last_present_ns = 0;
    std::uint32_t presented = 0;
    std::uint64_t total_draw_us = 0;
    std::uint64_t peak_draw_us = 0;
    RenderSelection selection;

    // Scratch of one frame, kept to avoid allocating per frame.
    std::vector<platform::GameUiDraw> draws;
    // Shared scratch, like `draws`: the glyph and image setters overwrite it while checking their
    // input, so its content means nothing from one call to the next.
    std::array<platform::MeshPreviewVertex, 4> quad{};

    MacRendererStats stats;
};

// Constructor and destructor are defined here because destroying the held state needs RendererImpl
// to be a complete type.
MacRenderer::MacRenderer() = default;
MacRenderer::~MacRenderer() = default;

namespace {

// Linear search in which the first matching id wins. `index` is written only on a hit, and the
// pointer holds only as long as the bank's texture vector does not grow.
const platform::FrontendPreviewTexture* bank_texture(const RendererImpl& r, std::uint32_t id, std::size_t& index) {
    for (std::size_t i = 0; i < r.bank.textures.size(); ++i) {
        if (r.bank.textures[i].id == id) {
            index = i;
            return &r.bank.textures[i];
        }
    }
    return nullptr;
}

// Preview-pack texture formats: 1 DXT1, 2 DXT3, 3 DXT5, anything else
// plain RGBA rows.
const std::vector<std::uint8_t>* texture_pixels(RendererImpl& r, std::size_t index) {
    std::vector<std::uint8_t>& out = r.decoded[index];
    // The reference stays valid on later calls because `decoded` is sized once, at the end of the
    // bank's loading.
    if (!out.empty()) return &out;
    const platform::FrontendPreviewTexture& t = r.bank.textures[index];
    if (t.width == 0 || t.height == 0) return nullptr;
    if (t.format >= 1 && t.format <= 3) {
        if (!decode_dxt_rgba(t.data.data(), t.data.size(), t.width, t.height, t.format, out)) return nullptr;
    } else {
        // Multiplied in 64 bits so that large dimensions cannot wrap and pass the size test. A 64
        // by 32 texture needs 8192 bytes; bytes beyond the need are dropped.
        const std::uint64_t bytes = std::uint64_t{t.width} * t.height * 4;
        if (t.data.size() < bytes) return nullptr;
        out.assign(t.data.begin(), t.data.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
    return &out;
}

void set_stats_bank(RendererImpl& r) {
    r.stats.bank_textures = static_cast<std::uint32_t>(r.bank.textures.size()) + 1;
    r.stats.bank_textures_copy = r.stats.bank_textures;
}

// A preview scene's place in the animation view is the low half of its
// token, not its position in the bank: tokens need not start at 0 or run
// without gaps.
std::uint32_t view_scene(std::uint32_t token) { return token & 0xFFFF; }

// Makes bank scene `i` the current one, with its figures in the statistics.
void select_scene(RendererImpl& r, std::uint32_t i) {
    // `i` must be inside the bank. The playing position is left alone, so a caller that really
    // changes scenes has to reset `token_frame` itself.
    const platform::FrontendPreviewScene& s = r.bank.scenes[i];
    r.has_current_scene = true;
    r.current_scene = i;
    r.stats.scene_draws = s.draw_count;
    r.stats.scene_token = s.id;
    r.stats.scene_width = s.width;
    r.stats.scene_height = s.height;
}

// All frame timing goes through the replaceable clock, so a substituted clock governs both the
// measurements and the pacing sleep.
std::uint64_t now_ns(const RendererImpl& r) { return r.clock.now_ns(r.clock.user); }

// Draws one evaluated draw whose texture id is `id`; false when the bank
// has no such texture.
bool draw_quad(RendererImpl& r, const platform::GameUiDraw& d, std::uint32_t id) {
    // Two kinds of failure are kept apart: an unknown id returns false and leaves the decision to
    // the caller, while a texture that is present but cannot be decoded throws and fails the
    // frame.
    std::size_t index = 0;
    const platform::FrontendPreviewTexture* t = bank_texture(r, id, index);
    if (t == nullptr) return false;
    const std::vector<std::uint8_t>* pixels = texture_pixels(r, index);
    if (pixels == nullptr) throw std::runtime_error("frontend texture cannot be decoded");
    SDL_Texture* texture = r.display.upload(t, pixels->data(), t->width, t->height, false);
    r.display.quad(animated_frontend_quad(d.corners, static_cast<float>(d.x0), static_cast<float>(d.y0),
                                          static_cast<float>(d.x1), static_cast<float>(d.y1), t->width, t->height,
                                          d.visible != 0, d.opacity),
                   texture, t->width, t->height);
    return true;
}

// The pack and scene index that a sprite token names: tag 44 the shared UI
// pack, tag 68 a scene of the preview pack in its animation view. False for
// any other token.
bool sprite_scene(const RendererImpl& r, std::uint32_t token, const platform::GameUiPack*& pack,
                  std::uint32_t& index) {
    // Token 0x440094 splits into tag 0x44 = 68 and index 0x94 = 148. For tag 44 the index is
    // tested against the scene count; for tag 68 the whole token is looked up in the bank, because
    // preview tokens may have gaps.
    const std::uint32_t tag = token >> 16;
    index = token & 0xFFFF;
    if (tag == 44) {
        pack = &r.shared_ui;
        return index < r.shared_ui.scene_count;
    }
    if (tag == 68) {
        pack = &r.preview_view;
        return r.preview_view.scene_count != 0 && platform::find_frontend_preview_scene(r.bank, token) != nullptr;
    }
    return false;
}

// Paints one sprite (a slot or an icon): its scene at its frame time, each
// draw placed by the sprite's matrix. A token that names no scene is
// skipped, as is a draw whose texture is missing.
void paint_sprite(RendererImpl& r, const platform::FrontendSprite& s, bool dump) {
    // Prints the sprite before its token is tested, so a token that paints nothing still shows in
    // the dump.
    if (dump)
        std::fprintf(stderr, "fe%u inst token=%08x frame=%.1f canvas=%.0fx%.0f m=[%.3f %.3f %.3f %.3f | %.1f %.1f]\n",
                     r.stats.frames, s.token, static_cast<double>(s.frame_time), static_cast<double>(s.canvas_width),
                     static_cast<double>(s.canvas_height), static_cast<double>(s.matrix[0]),
                     static_cast<double>(s.matrix[1]), static_cast<double>(s.matrix[4]),
                     static_cast<double>(s.matrix[5]), static_cast<double>(s.matrix[12]),
                     static_cast<double>(s.matrix[13]));
    const platform::GameUiPack* pack = nullptr;
    std::uint32_t index = 0;
    if (!sprite_scene(r, s.token, pack, index)) return;
    std::string error;
    if (!platform::game_ui_scene_frame_draws(*pack, index, s.frame_time, r.draws, &error))
        throw std::runtime_error(error);
    // A draw names its texture as its own pack does. Shared UI textures were moved by a base when
    // merged into the bank, while preview textures kept their ids and need no offset.
    const std::uint32_t offset = pack == &r.shared_ui ? kSharedTextureBase : 0;
    for (platform::GameUiDraw& d : r.draws) {
        // Changes the draw in place. The scene is therefore evaluated afresh for every sprite;
        // reusing the list would apply two matrices.
        platform::frontend_sprite_transform(d, s, s.canvas_width, s.canvas_height);
        draw_quad(r, d, d.atlas + offset);
    }
}

// Paints the glyphs of one layer on their font textures. The setter checked
// every glyph against its font, so a refusal here would mean the list and
// the fonts disagree; such a glyph is left out rather than failing the frame.
void paint_glyphs(RendererImpl& r, std::uint32_t layer) {
    // The whole list is walked once per layer, which keeps the submitted order among glyphs of the
    // same layer.
    for (const platform::FrontendGlyph& g : r.glyphs) {
        if (g.font >= kFontCount || platform::frontend_glyph_layer(g) != layer) continue;
        // Needs no search by id, since initialize appended the fonts in one unbroken run. Before
        // fonts are loaded the first index is meaningless, so compose calls this only when they
        // are.
        const std::size_t index = r.first_font_texture + g.font;
        if (index >= r.bank.textures.size()) continue;
        const platform::FrontendPreviewTexture& t = r.bank.textures[index];
        if (!platform::frontend_glyph_quad(g, r.fonts.fonts[g.font].texture, r.quad)) continue;
        const std::vector<std::uint8_t>* pixels = texture_pixels(r, index);
        if (pixels == nullptr) throw std::runtime_error("frontend font texture cannot be decoded");
        SDL_Texture* texture = r.display.upload(&t, pixels->data(), t.width, t.height, false);
        r.display.quad(r.quad, texture, t.width, t.height);
    }
}

// Paints the list images of one layer (the layer value truncated and
// clamped to 0..20) on the image bank's textures. The setter checked every
// image against the bank, so one refused here is left out.
void paint_images(RendererImpl& r, std::uint32_t layer) {
    for (const platform::FrontendListImage& image : r.images) {
        // A layer of 7.9 paints with layer 7, -3 with layer 0 and 35 with layer 20. The setter has
        // refused values that are not finite, so the conversion is defined.
        const std::int64_t at = std::clamp<std::int64_t>(static_cast<std::int64_t>(image.layer()), 0, kTopLayer);
        if (static_cast<std::uint32_t>(at) != layer) continue;
        unsigned int bank_index = 0;
        if (!platform::frontend_image_quad(image, r.image_bank, r.quad, bank_index)) continue;
        std::size_t index = 0;
        const platform::FrontendPreviewTexture* t = bank_texture(r, kImageTextureBase + bank_index, index);
        if (t == nullptr) continue;
        const std::vector<std::uint8_t>* pixels = texture_pixels(r, index);
        if (pixels == nullptr) throw std::runtime_error("frontend image texture cannot be decoded");
        SDL_Texture* texture = r.display.upload(t, pixels->data(), t->width, t->height, false);
        r.display.quad(r.quad, texture, t->width, t->height);
    }
}

// Builds the bank in a fixed order: preview pack, loading pack, shared UI, fonts, images; then it
// opens the display and creates the device. A null path or pack skips that source. On failure the
// state is left half built and the caller must discard it.
bool initialize(RendererImpl& r, const char* preview_pack_path, std::string& error,
                const std::vector<unsigned char>* start_pack, const char* shared_ui_pack_path,
                const char* font_pack_path, const char* image_bank_path) {
    if (preview_pack_path != nullptr) {
        if (!platform::load_frontend_preview_pack_file(preview_pack_path, r.bank, &error)) return false;
        r.preview_scenes = static_cast<std::uint32_t>(r.bank.scenes.size());
        r.preview_textures = static_cast<std::uint32_t>(r.bank.textures.size());
        if (!r.bank.animation_source.empty() &&
            !platform::make_frontend_animation_view(r.bank, r.preview_view, &error))
            return false;
    }
    if (start_pack != nullptr) {
        platform::FrontendPreviewPack start;
        std::string parse_error;
        const bool parsed = platform::parse_frontend_preview_pack(start_pack->data(), start_pack->size(), start,
                                                                   &parse_error);
        // The pack has to match these figures exactly. The constants written to the statistics
        // below, and the scene limit that the loading scene setter takes from them, are true only
        // because of this test.
        if (!parsed || start.texture_id_limit != 5 || start.scene_limit != 9 || start.textures.size() != 5 ||
            start.scenes.size() != 9 || start.draws.size() != 171 || start.scenes[0].id != 0x2F0000) {
            error = "START loading scene pack does not match original 2F/2 archive";
            return false;
        }
        // Made before the loops below, which move the textures out of `start`. The view therefore
        // keeps the pack's own ids, and compose adds the offset when it draws: view texture 2 is
        // bank texture 131.
        if (!platform::make_frontend_animation_view(start, r.start_view, &error)) return false;
        r.first_start_scene = static_cast<std::uint32_t>(r.bank.scenes.size());
        r.stats.start_scenes = 9;
        r.stats.start_textures = 5;
        r.stats.start_draws = 171;
        const auto draws_before = static_cast<std::uint32_t>(r.bank.draws.size());
        for (platform::FrontendPreviewTexture& t : start.textures) {
            t.id += kStartTextureOffset;
            r.bank.textures.push_back(std::move(t));
        }
        for (platform::FrontendPreviewDraw d : start.draws) {
            d.texture_id += kStartTextureOffset;
            r.bank.draws.push_back(d);
        }
        for (platform::FrontendPreviewScene s : start.scenes) {
            // A scene points at its draws by position, so it moves by the number of draws already
            // in the bank: with 400 there, a first draw of 10 becomes 410.
            s.first_draw += draws_before;
            r.bank.scenes.push_back(s);
        }
    }
    if (shared_ui_pack_path != nullptr) {
        if (!platform::load_shared_ui_pack_file(shared_ui_pack_path, r.shared_ui, &error)) return false;
        for (std::size_t i = 0; i < r.shared_ui.textures.size(); ++i) {
            const platform::GameUiTexture& t = r.shared_ui.textures[i];
            platform::FrontendPreviewTexture bt;
            bt.id = kSharedTextureBase + static_cast<std::uint32_t>(i);
            bt.width = t.width;
            bt.height = t.height;
            bt.format = t.format;
            bt.data = t.blocks;
            r.bank.textures.push_back(std::move(bt));
        }
        for (std::uint32_t i = 0; i < r.shared_ui.scene_count; ++i) {
            platform::GameUiScene scene;
            std::vector<platform::GameUiDraw> draws;
            if (!platform::game_ui_scene(r.shared_ui, i, scene) ||
                !platform::game_ui_scene_frame_draws(r.shared_ui, i, 0.0f, draws, &error)) {
                // game_ui_scene is given no error string, so a refusal from it leaves the text
                // empty and gets this one.
                if (error.empty()) error = "shared UI scene cannot be read";
                return false;
            }
            // The first draw is the bank's size before the loop below appends, so the scene's
            // range starts exactly at its own draws. These are the draws at frame 0; sprites
            // evaluate the shared pack itself at their own frame time.
            r.bank.scenes.push_back(platform::FrontendPreviewScene{kSharedSceneBase + i, scene.width, scene.height,
                                                                   static_cast<std::uint32_t>(r.bank.draws.size()),
                                                                   static_cast<std::uint32_t>(draws.size())});
            for (const platform::GameUiDraw& d : draws) {
                platform::FrontendPreviewDraw bd;
                bd.texture_id = d.atlas + kSharedTextureBase;
                bd.x0 = static_cast<std::uint32_t>(d.x0);
                bd.y0 = static_cast<std::uint32_t>(d.y0);
                bd.x1 = static_cast<std::uint32_t>(d.x1);
                bd.y1 = static_cast<std::uint32_t>(d.y1);
                bd.corners = d.corners;
                r.bank.draws.push_back(bd);
            }
        }
    }
    if (font_pack_path != nullptr) {
        if (!platform::load_frontend_font_pack(font_pack_path, r.fonts, &error)) return false;
        r.fonts_loaded = true;
        // Has to be read before the fonts are appended: font i is then found at this position plus
        // i.
        r.first_font_texture = r.bank.textures.size();
        for (std::uint32_t i = 0; i < kFontCount; ++i) {
            const platform::GameUiTexture& t = r.fonts.fonts[i].texture;
            platform::FrontendPreviewTexture bt;
            bt.id = kFontTextureBase + i;
            bt.width = t.width;
            bt.height = t.height;
            bt.format = t.format;
            bt.data = t.blocks;
            r.bank.textures.push_back(std::move(bt));
        }
        // Adds 560 identical one-texel draws on font 0. They go at the end, so the draw positions
        // already stored in scenes stay right.
        platform::FrontendPreviewDraw placeholder;
        placeholder.texture_id = kFontTextureBase;
        placeholder.x1 = 1;
        placeholder.y1 = 1;
        r.bank.draws.insert(r.bank.draws.end(), kFrontendItemLimit, placeholder);
    }
    if (image_bank_path != nullptr) {
        // Compose paints images only when fonts are loaded, so an image bank without them is
        // refused here instead of never showing.
        if (!r.fonts_loaded) {
            error = "raw menu images require the font submission page";
            return false;
        }
        if (!platform::load_frontend_image_bank(image_bank_path, r.image_bank, &error)) return false;
        // With the 10 fonts counted in, the image bank may hold at most 246 textures.
        if (r.image_bank.textures.size() + kFontCount > 256) {
            error = "frontend image bank holds too many textures";
            return false;
        }
        r.image_bank_loaded = true;
        for (std::size_t i = 0; i < r.image_bank.textures.size(); ++i) {
            const platform::GameUiTexture& t = r.image_bank.textures[i];
            platform::FrontendPreviewTexture bt;
            bt.id = kImageTextureBase + static_cast<std::uint32_t>(i);
            bt.width = t.width;
            bt.height = t.height;
            bt.format = t.format;
            bt.data = t.blocks;
            r.bank.textures.push_back(std::move(bt));
        }
    }
    // Must come after the last texture is added to the bank, because texture_pixels indexes this
    // vector with bank positions.
    r.decoded.assign(r.bank.textures.size(), {});
    r.stats.shared_scenes = r.shared_ui.scene_count;
    r.stats.fonts = r.fonts_loaded ? kFontCount : 0;
    set_stats_bank(r);
    // The state starts zero-filled, so without the menu's first scene the
    // current scene is the bank's first; only a found scene reaches the
    // statistics.
    r.has_current_scene = !r.bank.scenes.empty();
    r.current_scene = 0;
    for (std::uint32_t i = 0; i < r.bank.scenes.size(); ++i) {
        const platform::FrontendPreviewScene& s = r.bank.scenes[i];
        if (s.id == kFirstFrontendToken) {
            select_scene(r, i);
            break;
        }
    }

    // The window gets a GL context of its own unless the processor is asked
    // for: the GPU executor then draws in it and frames skip the read-back.
    const char* executor = std::getenv("VLR_MAC_EXECUTOR");
    // An unset variable counts as "gpu"; any other text, the empty one included, turns GPU frames
    // off.
    const bool gpu_frames = executor == nullptr || std::string(executor) == "gpu";
    if (!r.display.open(1280, 720, error, gpu_frames)) return false;
    unsigned int scale = 3;
    // An invalid scale stops initialization, whereas an unreadable thread count below merely
    // becomes 0.
    if (!mac_render_scale(std::getenv("VLR_MAC_RENDER_SCALE"), scale, error)) return false;
    try {
        r.device = std::make_unique<mac::MetalD3D9Device>(640u, 480u, scale,
                                                          mac_draw_threads(std::getenv("VLR_MAC_DRAW_THREADS")));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // Both sides have to agree: the display must be able to take GPU frames and the device must
    // run on the GPU. Otherwise compose copies the frame through `presentation_pixels`.
    r.device->gpu_presentation = r.display.gpu_frames() && r.device->on_gpu() ? 1 : 0;
    // Two runs are compared draw by draw: every draw extends the device's
    // state hash, and the frame the switch names prints its draws.
    if (std::getenv("VLR_HOST_DRAWHASH_DUMP") != nullptr) r.device->draw_hash_enabled = 1;
    std::printf("Metal GPU: %s; 3D resolution %ux%u\n", r.device->device_name().c_str(),
                r.device->presentation_width(), r.device->presentation_height());
    r.selection = render_selection(std::getenv("VLR_MAC_RENDER_EVERY"), std::getenv("VLR_MAC_RENDER_BEGIN"),
                                   std::getenv("VLR_MAC_RENDER_END"));
    return true;
}

// Step 2 of a frame: the state the frame shows. False fails the frame.
bool update(RendererImpl& r) {
    // The states are tried in order of precedence: loading screen, hidden frontend, attached
    // sprite table, single current scene. Each of the first three returns, so the overlay is
    // handled here only along with the single scene.
    if (r.start_visible) {
        ++r.stats.start_frames;
        return true;
    }
    if (!r.frontend_visible) {
        ++r.stats.frames_without_2d;
        return true;
    }
    if (r.sprites != nullptr) {
        r.stats.glyphs = static_cast<std::uint32_t>(r.glyphs.size());
        if (!r.glyphs.empty()) ++r.stats.glyph_frames;
        if (!g_pc_sprites) {
            r.stats.sprite_instances = 0;
            r.stats.sprite_draws = 0;
            // Token 0 stands for no current scene; the comparison below also tests
            // `has_current_scene`, so a sprite with token 0 is not taken for it.
            const std::uint32_t current_token =
                r.has_current_scene && r.current_scene < r.bank.scenes.size() ? r.bank.scenes[r.current_scene].id : 0;
            for (std::uint32_t slot = 0; slot < platform::FrontendSprites::kSlots; ++slot) {
                const platform::FrontendSprite& s = *r.sprites->get(slot);
                if (s.in_use == 0 || s.shown == 0) continue;
                const platform::GameUiPack* pack = nullptr;
                std::uint32_t index = 0;
                // Stricter than paint_sprite, which skips such a token: here it fails the frame,
                // before anything is drawn on the device.
                if (!sprite_scene(r, s.token, pack, index)) {
                    std::fprintf(stderr, "frontend unsupported instance token=%08x\n", s.token);
                    r.last_error = "frontend unsupported instance token";
                    return false;
                }
                std::string error;
                // Evaluated for checking and counting only. Compose evaluates the scene again,
                // since `draws` holds one sprite at a time.
                if (!platform::game_ui_scene_frame_draws(*pack, index, s.frame_time, r.draws, &error)) {
                    std::fprintf(stderr, "frontend token=%08x frame=%f: %s\n", s.token,
                                 static_cast<double>(s.frame_time), error.c_str());
                    r.last_error = error;
                    return false;
                }
                for (platform::GameUiDraw& d : r.draws)
                    platform::frontend_sprite_transform(d, s, s.canvas_width, s.canvas_height);
                ++r.stats.sprite_instances;
                r.stats.sprite_draws += static_cast<std::uint32_t>(r.draws.size());
                // The animation figures come from the slot that shows the current scene; when
                // several do, the last one stands.
                if (r.has_current_scene && s.token == current_token) {
                    ++r.stats.animation_updates;
                    r.stats.animation_frame = s.frame_time;
                    r.stats.animation_end = s.end_frame;
                    r.stats.animation_complete = s.status != platform::kSpritePlaying ? 1 : 0;
                }
                // Called from here and not from compose, so a shown slot is reported for frames
                // that are not selected as well. A slot that fails above is not reported.
                r.sprites->drawn(slot);
            }
        }
        ++r.stats.sprite_frames;
        ++r.stats.frontend_frames;
        return true;
    }
    // With nothing to play, the animation is reported as finished.
    if (r.preview_view.scene_count == 0 || !r.has_current_scene) {
        r.stats.animation_complete = 1;
    } else {
        const platform::FrontendPreviewScene& scene = r.bank.scenes[r.current_scene];
        // The scene is evaluated at frame 0 first, to learn its length. A draw count that differs
        // from the bank's fails the frame, and if that leaves no error text mac_renderer_draw
        // supplies a general one.
        if (!platform::game_ui_scene_frame_draws(r.preview_view, view_scene(scene.id), 0.0f, r.draws,
                                                 &r.last_error) ||
            r.draws.size() != scene.draw_count)
            return false;
        float end = 0;
        bool animated = false;
        for (const platform::GameUiDraw& d : r.draws) {
            // The scene ends with its longest draw, and negative end frames count as 0. It is
            // treated as animated when a draw is keyed or ends after frame 1.
            end = std::max(end, static_cast<float>(std::max<std::int16_t>(d.end_frame, 0)));
            if (d.keyed != 0 || d.end_frame > 1) animated = true;
        }
        r.stats.animation_end = end;
        if (animated) {
            // With an end of 3, four updates show frames 0, 1, 2 and 3. The fourth reports
            // completion, and later updates stay on frame 3 because the position no longer
            // advances.
            const float at = std::min(end, r.token_frame);
            if (!platform::game_ui_scene_frame_draws(r.preview_view, view_scene(scene.id), at, r.draws,
                                                     &r.last_error))
                return false;
            ++r.stats.animation_updates;
            r.stats.animation_frame = at;
            r.stats.animation_complete = end <= at ? 1 : 0;
            if (r.token_frame < end) r.token_frame += 1.0f;
        } else {
            r.stats.animation_frame = 0;
            r.stats.animation_complete = 1;
        }
    }
    // The overlay's scene, its evaluation and its texture indices are all tested here, so a bad
    // overlay is refused before the device frame begins.
    if (r.overlay_token != 0 && r.preview_view.scene_count != 0) {
        const platform::FrontendPreviewScene* s = platform::find_frontend_preview_scene(r.bank, r.overlay_token);
        if (s == nullptr) return false;
        if (!platform::game_ui_scene_frame_draws(r.preview_view, view_scene(s->id), r.overlay_frame, r.draws,
                                                 &r.last_error))
            return false;
        for (const platform::GameUiDraw& d : r.draws)
            if (d.atlas >= r.preview_view.textures.size()) return false;
        ++r.stats.overlay_frames;
        r.stats.overlay_token = r.overlay_token;
        r.stats.overlay_draws = static_cast<std::uint32_t>(r.draws.size());
    }
    ++r.stats.frontend_frames;
    return true;
}

// Step 7: composes the frame on the display.
void compose(RendererImpl& r) {
    if (r.start_visible) {
        // The position in the bank serves only as a bounds test; the drawing itself takes
        // `start_scene` directly from the loading pack's own view.
        const std::uint32_t index = r.first_start_scene + r.start_scene;
        if (index >= r.bank.scenes.size()) throw std::runtime_error("loading scene index outside bank");
        std::string error;
        if (!platform::game_ui_scene_frame_draws(r.start_view, r.start_scene, r.start_frame, r.draws, &error))
            throw std::runtime_error(error);
        for (const platform::GameUiDraw& d : r.draws) {
            if (!draw_quad(r, d, d.atlas + kStartTextureOffset))
                throw std::runtime_error("loading texture outside bank");
        }
        r.stats.start_frame = r.start_frame;
        // Advances only when a frame is composed, so frames skipped by the selection do not move
        // the loading animation. The count is not held at the scene's end.
        r.start_frame += 1.0f;
        ++r.stats.start_updates;
        return;
    }
    if (r.device != nullptr && r.device->gpu_presentation != 0) {
        mac::MetalD3D9Device& d = *r.device;
        const auto fill = [](void* device, unsigned int name, std::string& why) {
            return static_cast<mac::MetalD3D9Device*>(device)->present_to_gl(name, why);
        };
        // In the 1280 by 720 layout the normal picture is 960 wide with 160 left on either side,
        // which is 4:3; widescreen uses the full width.
        const int x = g_widescreen ? 0 : 160, width = g_widescreen ? 1280 : 960;
        r.display.gpu_frame(&d, d.presentation_width(), d.presentation_height(), x, 0, width, 720, fill, &d);
    } else if (r.device != nullptr) {
        const mac::MetalD3D9Device& d = *r.device;
        const std::vector<std::uint8_t>& pixels = d.presentation_pixels();
        const std::uint32_t w = d.presentation_width(), h = d.presentation_height();
        // The size is computed in 64 bits and tested first, because the display gets only a bare
        // pointer and the dimensions.
        if (pixels.size() < std::uint64_t{w} * h * 4u) throw std::runtime_error("presentation pixels missing");
        if (g_widescreen) r.display.rgba(r.device.get(), pixels.data(), w, h, 0, 0, 1280, 720, true);
        else r.display.rgba(r.device.get(), pixels.data(), w, h, 160, 0, 960, 720, true);
    }
    // Drawn after the 3D picture and before the frontend, so it lies between them. It keeps the
    // 4:3 area even in widescreen.
    if (r.movie_present)
        r.display.rgba(&r.movie, r.movie.data(), r.movie_width, r.movie_height, 160, 0, 960, 720, false);
    if (!r.frontend_visible) return;
    if (r.sprites != nullptr) {
        const bool dump = std::getenv("VLR_HOST_FE_DUMP") != nullptr;
        // Layers are painted from 0 upwards, so higher ones cover lower ones. Within a layer the
        // order is images, glyphs, icons and then sprite slots; changing it changes what covers
        // what.
        for (std::uint32_t layer = 0; layer <= kTopLayer; ++layer) {
            if (!g_pc_text && r.fonts_loaded) {
                paint_images(r, layer);
                paint_glyphs(r, layer);
            }
            if (!g_pc_text)
                for (std::size_t i = 0; i < r.icon_sprites.size(); ++i)
                    if (r.icon_layers[i] == layer) paint_sprite(r, r.icon_sprites[i], dump);
            // The layer of a slot follows from its number alone: layer 2 owns slots 128 to 191.
            if (!g_pc_sprites)
                for (std::uint32_t slot = layer * 64; slot < layer * 64 + 64; ++slot) {
                    const platform::FrontendSprite& s = *r.sprites->get(slot);
                    if (s.in_use != 0 && s.shown != 0) paint_sprite(r, s, dump);
                }
        }
    } else if (r.has_current_scene && r.preview_view.scene_count != 0) {
        std::string error;
        // Update has already moved `token_frame` on, so the smaller value is the frame it
        // evaluated: after the first update these are 0 and 1, and frame 0 is drawn.
        if (!platform::game_ui_scene_frame_draws(r.preview_view, view_scene(r.bank.scenes[r.current_scene].id),
                                                 std::min(r.stats.animation_frame, r.token_frame), r.draws, &error))
            throw std::runtime_error(error);
        for (const platform::GameUiDraw& d : r.draws)
            if (!draw_quad(r, d, d.atlas)) throw std::runtime_error("frontend texture outside bank");
    }
    // Painted last and outside the layers, so the overlay covers everything else in the frame.
    if (r.overlay_token != 0 && r.preview_view.scene_count != 0) {
        const platform::FrontendPreviewScene* s = platform::find_frontend_preview_scene(r.bank, r.overlay_token);
        if (s == nullptr) throw std::runtime_error("frontend overlay outside bank");
        std::string error;
        if (!platform::game_ui_scene_frame_draws(r.preview_view, view_scene(s->id),
                                                 r.overlay_frame, r.draws, &error))
            throw std::runtime_error(error);
        for (const platform::GameUiDraw& d : r.draws)
            if (!draw_quad(r, d, d.atlas)) throw std::runtime_error("frontend texture outside bank");
    }
}

// Records the text for mac_renderer_pc_error and prints it. The constant false lets callers return
// its result directly.
bool fail(RendererImpl& r, const char* what) {
    r.last_error = what;
    std::fprintf(stderr, "macOS renderer: %s\n", what);
    return false;
}

// Errors the device gathered outside a scene (a texture refused while a
// bank loads in a tick) do not fail a frame: each is printed once.
void print_outside_errors(RendererImpl& r) {
    // `errors_seen` is a position in the device's list and works only while that list grows at its
    // end.
    const std::vector<std::string>& errors = r.device->errors();
    for (; r.errors_seen < errors.size(); ++r.errors_seen)
        std::fprintf(stderr, "Direct3D 9 device: %s\n", errors[r.errors_seen].c_str());
}

// Step 4 of a frame: the frame on the device, drawn or (unselected)
// discarded. Raises what the device or the scene raise.
void device_frame(RendererImpl& r, bool selected) {
    mac::MetalD3D9Device& d = *r.device;
    // A frame that is not selected still begins, runs its scene and ends. Only its draws are
    // suppressed, so state that the scene sets up along the way is not lost.
    d.suppress_draws = selected ? 0 : 1;
    if (r.video_changed) {
        // Cleared before the resize, so a resize that throws is not tried again on the next frame.
        r.video_changed = false;
        d.resize_back_buffer(r.video_width, r.video_height);
    }
    d.widescreen = g_widescreen ? 1 : 0;
    d.fxaa = r.fxaa ? 1 : 0;
    // Sample counts other than 2 and 4 fall back to 1: a request for 8 gives no multisampling.
    d.msaa_samples = r.samples == 2 || r.samples == 4 ? r.samples : 1;
    // Numbered as the presents and their screenshots are, from 1.
    d.dump_frame = r.presents + 1;
    d.begin_frame();
    // Has to run before the scene. It moves the mark past earlier errors, so that only what the
    // scene adds is judged below.
    print_outside_errors(r);
    if (!r.start_visible && r.scene) {
        runtime::ProfileScope zone(runtime::host_zone_key(runtime::kHostZoneRecord));
        d.clear(3, 0xFF000000u, 1.0f, 0);
        const std::size_t before = d.errors().size();
        try {
            r.scene(d);
        } catch (...) {
            // Moves the mark before passing the exception on; otherwise the next frame would print
            // this scene's errors as if they had arisen outside a scene.
            r.errors_seen = d.errors().size();
            throw;
        }
        r.errors_seen = d.errors().size();
        // All new errors count as one failed frame, and only the newest gives its text.
        if (r.errors_seen > before) throw std::runtime_error(d.errors().back());
    }
    {
        runtime::ProfileScope zone(runtime::host_zone_key(runtime::kHostZoneFenceWait));
        // The inner block limits the profile zone to this call, apart from the recording zone
        // above.
        d.end_frame();
    }
}

}  // namespace

// Turns a draw on the 640 by 480 canvas into four vertices, taking the corners in the order top
// left, top right, bottom right, bottom left. The texture rectangle x0..x1, y0..y1 is given in
// texels.
std::array<platform::MeshPreviewVertex, 4> animated_frontend_quad(const std::array<float, 8>& corners, float x0,
                                                                   float y0, float x1, float y1,
                                                                   unsigned int tw, unsigned int th, bool visible,
                                                                   float opacity) {
    std::array<platform::MeshPreviewVertex, 4> q{};
    const float u[4] = {x0, x1, x1, x0};
    const float v[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        platform::MeshPreviewVertex& c = q[static_cast<std::size_t>(i)];
        // Canvas x of 0, 320 and 640 becomes -0.675, 0 and 0.675. Canvas y of 0 and 480 becomes
        // 0.9 and -0.9, so the vertical axis turns over.
        c.x = corners[static_cast<std::size_t>(2 * i)] / 640.0f * 1.35f - 0.675f;
        c.y = 0.9f - corners[static_cast<std::size_t>(2 * i + 1)] / 480.0f * 1.8f;
        c.z = 0;
        c.spare[0] = 0.401422f;
        c.spare[1] = 0.752666f;
        c.spare[2] = 0.521849f;
        // Texel 64 of a 256-wide texture gives 0.25. The vertical coordinate is turned over like
        // the position, so row 0 gives 1. A texture without size gives 0 in place of a division by
        // zero.
        c.u = tw != 0 ? u[i] / static_cast<float>(tw) : 0.0f;
        c.v = th != 0 ? 1.0f - v[i] / static_cast<float>(th) : 0.0f;
        c.r = c.g = c.b = 1.0f;
        // A hidden draw is still returned, but fully transparent.
        c.a = visible ? opacity : 0.0f;
        c.spare_w = 8.0f;
    }
    return q;
}

bool decode_dxt_rgba(const std::uint8_t* blocks, std::size_t size, unsigned int width, unsigned int height,
                     unsigned int format, std::vector<std::uint8_t>& rgba) {
    if (format < 1 || format > 3 || width == 0 || height == 0 || blocks == nullptr) return false;
    // The device's own decoder, so the frontend and the 3D scene show a
    // texture alike; it decodes nothing from blocks too few for the size.
    platform::PcDdsTexture texture;
    texture.format = format == 1 ? platform::kPcDdsDxt1 : format == 2 ? platform::kPcDdsDxt3 : platform::kPcDdsDxt5;
    texture.width = width;
    texture.height = height;
    texture.level_count = 1;
    texture.faces.resize(1);
    // The blocks are copied into a texture of one face and one level, the shape the decoder takes.
    texture.faces[0].push_back({width, height, std::vector<std::uint8_t>(blocks, blocks + size)});
    std::vector<std::uint8_t> out = platform::pc_dds_rgba(texture, 0, 0);
    // Detects blocks too short for the size. `rgba` is assigned only after this test, so a failed
    // decode leaves the cache entry empty.
    if (out.size() != std::uint64_t{width} * height * 4) return false;
    rgba = std::move(out);
    return true;
}

bool mac_renderer_initialize(MacRenderer& renderer, const char* preview_pack_path, std::string& error,
                             const std::vector<unsigned char>* start_loading_pack, const char* shared_ui_pack_path,
                             const char* font_pack_path, const char* image_bank_path) {
    // The old renderer goes before the new one is built, so two displays never exist at once. If
    // the new one fails, `renderer` stays empty and pointers obtained from the old one are dead.
    renderer.impl.reset();
    std::unique_ptr<RendererImpl> state(new (std::nothrow) RendererImpl);
    if (!state) {
        error = "renderer allocation failed";
        return false;
    }
    if (!initialize(*state, preview_pack_path, error, start_loading_pack, shared_ui_pack_path, font_pack_path,
                    image_bank_path))
        return false;
    renderer.impl = std::move(state);
    return true;
}

// Only stores the request; the next device_frame applies it. Without an initialized renderer
// nothing is kept, not even the widescreen flag.
void mac_renderer_set_video(MacRenderer& renderer, unsigned int width, unsigned int height, bool widescreen,
                            unsigned int samples, bool fxaa) {
    if (!renderer.impl) return;
    RendererImpl& r = *renderer.impl;
    r.video_width = width;
    r.video_height = height;
    r.samples = samples;
    r.fxaa = fxaa;
    r.video_changed = true;
    g_widescreen = widescreen;
}

bool mac_renderer_set_start_loading_scene(MacRenderer& renderer, unsigned int scene) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    // Without a loading pack the count is 0 and every scene is refused. Naming the scene already
    // set keeps its playing position.
    if (scene >= r.stats.start_scenes) return false;
    if (scene != r.start_scene) r.start_frame = 0;
    r.start_scene = scene;
    return true;
}

bool mac_renderer_set_start_loading_visible(MacRenderer& renderer, bool visible) {
    if (!renderer.impl) return false;
    if (visible && renderer.impl->stats.start_scenes == 0) return false;
    renderer.impl->start_visible = visible;
    return true;
}

// Hides the sprites, text, single scene and overlay together. The 3D picture and the movie are
// still composed.
bool mac_renderer_set_frontend_visible(MacRenderer& renderer, bool visible) {
    if (!renderer.impl) return false;
    renderer.impl->frontend_visible = visible;
    return true;
}

bool mac_renderer_set_frontend_game_backdrop(MacRenderer& renderer, bool backdrop) {
    if (!renderer.impl) return false;
    renderer.impl->game_backdrop = backdrop;
    return true;
}

bool mac_renderer_set_frontend_glyphs(MacRenderer& renderer, const std::vector<platform::FrontendGlyph>& glyphs) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    // The sum uses the images currently held: 500 glyphs pass beside 60 images but not beside 61.
    // A caller replacing 500 glyphs with 500 images must clear the glyphs first.
    if (glyphs.size() + r.images.size() > kFrontendItemLimit) return false;
    if (!glyphs.empty() && !r.fonts_loaded) return false;
    for (const platform::FrontendGlyph& g : glyphs) {
        if (g.font >= kFontCount) return false;
        if (!platform::frontend_glyph_quad(g, r.fonts.fonts[g.font].texture, r.quad)) return false;
    }
    // Assigned after all glyphs have passed, so a refused list leaves the previous one in place.
    r.glyphs = glyphs;
    return true;
}

bool mac_renderer_set_frontend_images(MacRenderer& renderer, const std::vector<platform::FrontendListImage>& images) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    if (r.glyphs.size() + images.size() > kFrontendItemLimit) return false;
    if (!images.empty() && !r.image_bank_loaded) return false;
    for (const platform::FrontendListImage& image : images) {
        const float layer = image.layer();
        // Converting a float that does not fit an integer is undefined, so such layers, NaN
        // included, are refused before paint_images converts them.
        if (!std::isfinite(layer) || layer < -2147483648.0f || layer >= 2147483648.0f) return false;
        unsigned int texture = 0;
        if (!platform::frontend_image_quad(image, r.image_bank, r.quad, texture)) return false;
    }
    r.images = images;
    r.stats.images = static_cast<std::uint32_t>(images.size());
    return true;
}

bool mac_renderer_set_frontend_icons(MacRenderer& renderer, const std::vector<platform::FrontendWindowIcon>& icons) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    if (icons.size() > kFrontendItemLimit) return false;
    std::uint32_t draws = 0;
    std::vector<platform::FrontendSprite> sprites;
    std::vector<std::uint32_t> layers;
    sprites.reserve(icons.size());
    layers.reserve(icons.size());
    for (const platform::FrontendWindowIcon& icon : icons) {
        // Icon scenes come only from the shared UI pack, hence the fixed tag. Unlike an image's
        // layer, an icon's layer above 20 is refused and not clamped.
        if (icon.layer > 20 || icon.frame < 0 || !std::isfinite(icon.x) || !std::isfinite(icon.y) || icon.tag != 44)
            return false;
        platform::GameUiScene scene;
        if (!platform::game_ui_scene(r.shared_ui, icon.scene, scene)) return false;
        platform::FrontendSprite s;
        s.in_use = 1;
        s.shown = 1;
        // Builds the same token form that sprite_scene takes apart: tag 44 with scene 7 gives
        // 0x2C0007.
        s.token = std::uint32_t{icon.tag} << 16 | icon.scene;
        s.frame_time = static_cast<float>(icon.frame);
        s.canvas_width = static_cast<float>(scene.width);
        s.canvas_height = static_cast<float>(scene.height);
        s.matrix[12] = icon.x;
        s.matrix[13] = icon.y;
        // Proves now that the scene can be evaluated at this frame, since a failure in
        // paint_sprite would fail the whole frame.
        if (!platform::game_ui_scene_frame_draws(r.shared_ui, icon.scene, s.frame_time, r.draws)) return false;
        for (platform::GameUiDraw& d : r.draws) platform::frontend_sprite_transform(d, s, s.canvas_width, s.canvas_height);
        draws += static_cast<std::uint32_t>(r.draws.size());
        sprites.push_back(s);
        layers.push_back(icon.layer);
    }
    // The three lists change together once every icon has passed; compose reads the layer of icon
    // i from the second by the sprite's index in the first.
    r.icons = icons;
    r.icon_sprites = std::move(sprites);
    r.icon_layers = std::move(layers);
    r.stats.icons = static_cast<std::uint32_t>(icons.size());
    r.stats.sprite_draws = draws;
    return true;
}

bool mac_renderer_set_frontend_token(MacRenderer& renderer, unsigned int token) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    // Without a preview pack any token is accepted and ignored.
    if (r.preview_scenes == 0) return true;
    for (std::uint32_t i = 0; i < r.preview_scenes; ++i) {
        const platform::FrontendPreviewScene& s = r.bank.scenes[i];
        if (s.id != token) continue;
        // Only a real change restarts the animation, so a caller may repeat the same token on
        // every frame.
        if (!r.has_current_scene || r.current_scene != i) {
            ++r.stats.scene_changes;
            r.token_frame = 0;
            r.stats.animation_complete = 0;
        }
        select_scene(r, i);
        r.stats.preview_textures = r.preview_textures;
        r.stats.preview_scenes = r.preview_scenes;
        return true;
    }
    return false;
}

// Token 0 removes the overlay. Its frame does not advance by itself: the caller passes the new
// position each time.
bool mac_renderer_set_frontend_overlay(MacRenderer& renderer, unsigned int token, float frame) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    if (!std::isfinite(frame) || frame < 0) return false;
    if (r.preview_scenes == 0) return true;
    if (token != 0 && platform::find_frontend_preview_scene(r.bank, token) == nullptr) return false;
    r.overlay_token = token;
    r.overlay_frame = frame;
    return true;
}

bool mac_renderer_set_movie_frame(MacRenderer& renderer, const unsigned char* rgba, unsigned int width,
                                  unsigned int height) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    // Null removes the movie whatever the dimensions; the stored pixels stay but are not drawn.
    if (rgba == nullptr) {
        r.movie_present = false;
        return true;
    }
    if (width < 1 || width > 1920 || height < 1 || height > 1080) return false;
    // The frame is copied, so the caller's buffer has to last only for this call, but it must hold
    // width * height * 4 bytes: 8294400 at 1920 by 1080.
    r.movie.assign(rgba, rgba + std::size_t{width} * height * 4);
    r.movie_width = width;
    r.movie_height = height;
    r.movie_present = true;
    return true;
}

// An empty function removes the scene, and device_frame then skips the clear along with the call.
bool mac_renderer_set_pc_scene(MacRenderer& renderer, std::function<void(platform::PcD3D9Device&)> scene) {
    if (!renderer.impl) return false;
    renderer.impl->scene = std::move(scene);
    return true;
}

// Binds the preview animation view under tag 68 and the shared UI pack
// under tag 44, each when it has scenes; a refused bind refuses the table.
bool mac_renderer_attach_frontend_sprites(MacRenderer& renderer, platform::FrontendSprites& sprites) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    if (r.preview_view.scene_count != 0 && !sprites.bind(68, r.preview_view)) return false;
    if (r.shared_ui.scene_count != 0 && !sprites.bind(44, r.shared_ui)) return false;
    // Kept only after both binds succeed, so a refusal leaves the previously attached table in
    // use. The renderer stores a bare pointer, not a copy.
    r.sprites = &sprites;
    return true;
}

// The renderer argument is ignored: the switch applies to the whole process and works before
// initialization.
void mac_renderer_set_pc_sprites(MacRenderer&, bool on) { g_pc_sprites = on; }
void mac_renderer_set_pc_text(MacRenderer&, bool on) { g_pc_text = on; }
bool mac_renderer_pc_sprites() { return g_pc_sprites; }
bool mac_renderer_pc_text() { return g_pc_text; }

// The device belongs to the renderer, so the pointer ends with a shutdown or another
// initialization.
platform::PcD3D9Device* mac_renderer_pc_device(MacRenderer& renderer) {
    return renderer.impl ? renderer.impl->device.get() : nullptr;
}

const platform::FrontendFontPack* mac_renderer_frontend_fonts(const MacRenderer& renderer) {
    if (!renderer.impl || !renderer.impl->fonts_loaded) return nullptr;
    return &renderer.impl->fonts;
}

SdlDisplay* mac_renderer_display(MacRenderer& renderer) {
    return renderer.impl ? &renderer.impl->display : nullptr;
}

std::string mac_renderer_pc_error(const MacRenderer& renderer) {
    if (!renderer.impl) return "macOS renderer not initialized";
    return renderer.impl->last_error;
}

void mac_renderer_scene_to_frame(MacRenderer& renderer) {
    if (renderer.impl && renderer.impl->device) renderer.impl->device->finish_scene();
}

MacRendererStats mac_renderer_stats(const MacRenderer& renderer) {
    if (!renderer.impl) return MacRendererStats{};
    return renderer.impl->stats;
}

void mac_renderer_set_clock(MacRenderer& renderer, const DisplayClock& clock) {
    if (!renderer.impl) return;
    renderer.impl->clock = clock;
    // The display gets the same clock, so its timing and the pacing here do not drift apart.
    renderer.impl->display.set_clock(clock);
}

// Runs one frame in fixed order: update the 2D state, draw on the device, compose, present, pace.
// Each step uses what the one before left behind, and a failure ends the frame at once with false.
bool mac_renderer_draw(MacRenderer& renderer) {
    if (!renderer.impl) return false;
    RendererImpl& r = *renderer.impl;
    // Counts every call from 1, and the frame selection uses this number: with every = 2, frames
    // 2, 4 and 6 are shown.
    ++r.stats.frames;
    if (r.movie_present) ++r.stats.movie_frames;
    if (!update(r)) {
        if (r.last_error.empty()) r.last_error = "frontend scene update failed";
        return false;
    }
    // Read after update, so the measured time leaves that step out; it does include the pacing
    // sleep below.
    const std::uint64_t start = now_ns(r);

    const bool selected = render_frame_selected(r.selection, r.stats.frames);
    try {
        device_frame(r, selected);
    } catch (const std::exception& e) {
        return fail(r, e.what());
    }
    // A skipped frame counts as success but is not presented, paced or timed.
    if (!selected) return true;
    r.stats.gpu_ns = r.device->gpu_nanoseconds();
    {
        const runtime::ProfileClock& clock = runtime::profile_clock();
        // Converts nanoseconds to profile ticks, multiplying first to keep precision; 128 bits
        // keep the product from overflowing. At 24000000 ticks a second, 5 ms becomes 120000.
        const unsigned __int128 ticks =
            static_cast<unsigned __int128>(r.stats.gpu_ns) * clock.per_second / 1000000000u;
        runtime::frame_profile().add(runtime::host_zone_key(runtime::kHostZoneGpuTime),
                                     static_cast<std::uint64_t>(ticks));
    }

    // The present throws too: the screenshot folder's creation does.
    std::string error;
    try {
        r.display.clear();
        compose(r);
        if (!r.display.present(error)) return fail(r, error.c_str());
    } catch (const std::exception& e) {
        return fail(r, e.what());
    }

    // Asked on the first present and then once every 120, so a change of screen is noticed without
    // a query on each frame.
    if (r.presents % 120 == 0) r.screen_rate = screen_max_frames_per_second();
    ++r.presents;
    if (enhancements::display_rate() <= 60 && r.screen_rate > 99 && r.last_present_ns != 0) {
        const std::uint64_t due = r.last_present_ns + kPacingPeriodNs;
        const std::uint64_t now = now_ns(r);
        // With the last present at 100000000 ns the next is due at 116667000; at 108000000 the
        // thread sleeps 8667000 ns. A late frame does not sleep.
        if (due > now) r.clock.sleep_ns(r.clock.user, due - now);
    }
    // Taken after the sleep, so the next period counts from here and lost time is not made up by
    // shorter frames.
    r.last_present_ns = now_ns(r);
    ++r.presented;
    const std::uint64_t us = (r.last_present_ns - start) / 1000;
    r.total_draw_us += us;
    r.peak_draw_us = std::max(r.peak_draw_us, us);
    return true;
}

void mac_renderer_shutdown(MacRenderer& renderer) {
    // The totals have to be read before the reset below destroys the device. A second shutdown
    // finds no state and does nothing.
    if (renderer.impl && renderer.impl->device) {
        const RendererImpl& r = *renderer.impl;
        const mac::MetalD3D9Device& d = *r.device;
        std::printf("macOS raster: presented=%u total_us=%llu peak_us=%llu pixels=%llu live_objects=%zu errors=%zu\n",
                    r.presented, static_cast<unsigned long long>(r.total_draw_us),
                    static_cast<unsigned long long>(r.peak_draw_us), static_cast<unsigned long long>(d.debug_shaded()),
                    static_cast<std::size_t>(d.live_objects()), d.errors().size());
    }
    renderer.impl.reset();
}

}  // namespace velora::mac_runtime
