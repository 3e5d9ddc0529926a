/*
 * Turns quads and pictures into window frames through SDL's renderer and presents them at a
 * limited rate. open has to succeed first, because the drawing and presenting methods work on the
 * renderer it makes; a frame is then cleared, drawn back to front and presented. Textures stay in
 * cache_ under the caller's key, and upload, texels and gpu_frame share that map, so an entry's
 * size and GL name decide whether it can be reused. In GPU mode the window's own GL context is
 * lent to the process through metal::gl until destroy takes it back. Drawing failures are thrown,
 * while open and present report SDL failures through an error string.
 */
#include "mac/sdl_display.h"

#include "d3d9/pc_dds.h"
#include "metal/gl_context.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace velora::mac_runtime {

namespace {

constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ABGR8888;  // bytes R, G, B, A in memory

// SDL keeps only the latest error text, so this has to run before another SDL call can replace the
// message of the one that failed.
[[noreturn]] void throw_sdl() { throw std::runtime_error(SDL_GetError()); }

std::uint64_t steady_now(void*) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void thread_sleep(void*, std::uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

// Keeps texture coordinates inside the picture: 1.25 becomes 1 and samples the edge, so a texture
// is not repeated across a quad.
float unit_clamp(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // negative or not a number
    return value > 1.0f ? 1.0f : value;
}

constexpr unsigned int kGlTextureBinding2D = 0x8069;  // GL_TEXTURE_BINDING_2D

// A frame counter for file names and for the frame the player asked a
// screenshot of; it numbers presents of the whole process from 1.
std::uint32_t g_presents = 0;

}  // namespace

DisplayClock system_display_clock() { return DisplayClock{nullptr, &steady_now, &thread_sleep}; }

std::uint8_t display_colour_byte(float channel) {
    if (!(channel >= 0.0f)) return 0;  // NaN would make the conversion below undefined
    if (channel > 1.0f) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(channel * 255.0f + 0.5f));
}

// The y axis is flipped, since +1 is the top of the corner space and SDL counts down from the top.
// In a 1280 x 720 space the corner (0.5, 0.5) lands at x = 1.5 / 2 * 1280 = 960 and y = 0.5 / 2 *
// 720 = 180.
SDL_Vertex display_vertex(const platform::MeshPreviewVertex& corner, unsigned int width, unsigned int height) {
    SDL_Vertex v{};
    v.position.x = (corner.x + 1.0f) / 2.0f * static_cast<float>(width);
    v.position.y = (1.0f - corner.y) / 2.0f * static_cast<float>(height);
    v.color.r = display_colour_byte(corner.r);
    v.color.g = display_colour_byte(corner.g);
    v.color.b = display_colour_byte(corner.b);
    v.color.a = display_colour_byte(corner.a);
    v.tex_coord.x = unit_clamp(corner.u);
    v.tex_coord.y = unit_clamp(corner.v);
    return v;
}

SdlDisplay::~SdlDisplay() { destroy(); }

// Takes everything down in dependency order and nulls each handle, so it can run on a half-opened
// display and again from the destructor. Textures go before the renderer, because SDL frees a
// renderer's textures with it and the cached pointers would then dangle.
void SdlDisplay::destroy() {
    for (auto& [key, entry] : cache_) {
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    }
    cache_.clear();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // The process has to stop using the context before it is deleted. The flag is set only after a
    // successful adoption, so a display that failed to adopt does not release a context held by
    // another one.
    if (gl_.adopted) metal::gl::release_host_context();
    if (gl_.context != nullptr) SDL_GL_DeleteContext(gl_.context);
    gl_ = GlWindow{};
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

// The callback metal::gl uses to select the window's context; user is the address of gl_. Both
// context and window are compared because the renderer has a context of its own in the same
// window, and the switch is skipped when nothing would change.
bool SdlDisplay::make_gl_current(void* user) {
    const auto* gl = static_cast<const GlWindow*>(user);
    if (SDL_GL_GetCurrentContext() == gl->context && SDL_GL_GetCurrentWindow() == gl->window) return true;
    return SDL_GL_MakeCurrent(gl->window, gl->context) == 0;
}

// On failure this may leave a window, context or renderer behind; open calls destroy before it
// falls back to a plain window.
bool SdlDisplay::open_gl_window(int width, int height, std::string& why) {
    window_ = SDL_CreateWindow("Velora PC macOS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL);
    if (window_ == nullptr) {
        why = SDL_GetError();
        return false;
    }
    gl_.window = window_;
    // GL attributes are global to SDL and apply to contexts made later. The first reset drops
    // earlier settings, and the one after creation keeps the 3.3 core request away from the
    // renderer's context.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    gl_.context = SDL_GL_CreateContext(window_);
    SDL_GL_ResetAttributes();
    if (gl_.context == nullptr) {
        why = SDL_GetError();
        return false;
    }
    // SDL's OpenGL renderer, its context sharing objects with the one just
    // made (current now): only its textures can be written by the executor.
    int index = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        // The exact comparison matters: SDL's "opengles2" driver must not be taken for the desktop
        // one.
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "opengl") index = i;
    }
    if (index < 0) {
        why = "SDL has no OpenGL renderer";
        return false;
    }
    // Sharing is what makes a texture name from the renderer valid in gl_.context. It is switched
    // off again straight after, so that later contexts in the process do not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (renderer_ == nullptr) {
        why = SDL_GetError();
        return false;
    }
    // Adoption calls make_gl_current at once and keeps the address of gl_, so this object must
    // stay where it is until destroy releases the context.
    if (!metal::gl::adopt_host_context(metal::gl::HostContext{&gl_, &SdlDisplay::make_gl_current}, &why))
        return false;
    gl_.adopted = true;
    return true;
}

bool SdlDisplay::open(unsigned int width, unsigned int height, std::string& error, bool gpu_frames) {
    // A second open starts over with a new window; the old textures belong
    // to the old renderer and go with it.
    destroy();
    // A zero deadline makes the first present in the new window start a fresh schedule.
    pacer_ = PresentPacer{};
    // The screenshot request is fixed for the window's life: read here, not on
    // every present.
    shots_ = ScreenshotRequest{};
    if (const char* folder = std::getenv("VLR_MAC_SCREENSHOT_DIR")) {
        shots_.wanted = true;
        shots_.folder = folder;
        const char* wanted = std::getenv("VLR_MAC_SCREENSHOT_FRAME");
        shots_.every_frame = wanted == nullptr;
        if (!shots_.every_frame) {
            char* end = nullptr;
            shots_.frame = std::strtoul(wanted, &end, 10);
            // The whole text has to be a number: "12" selects frame 12, while "12a" or an empty
            // value leaves frame_valid false, and then no frame is captured rather than every
            // frame.
            shots_.frame_valid = end != wanted && *end == '\0';
        }
    }
    width_ = width;
    height_ = height;
    // SDL takes sizes as int, so larger values would not survive the casts below.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
        error = "invalid display size";
        return false;
    }
    if (gpu_frames) {
        std::string why;
        // A failed GPU attempt is not an error for the caller. Destroying the partial window sets
        // window_ to null, which leads into the plain path below.
        if (!open_gl_window(static_cast<int>(width), static_cast<int>(height), why)) {
            destroy();
            std::printf("macOS display: no OpenGL window (%s), frames read back\n", why.c_str());
        }
    }
    if (window_ == nullptr) {
        window_ = SDL_CreateWindow("Velora PC macOS", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(width), static_cast<int>(height),
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            error = SDL_GetError();
            return false;
        }
        // Any renderer will do: an accelerated one synchronised with the
        // display when the system has one, else SDL's software renderer.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    // The logical size gives display_vertex and the target rectangles their units. The draw blend
    // mode is what SDL applies to geometry without a texture; textures carry their own mode.
    if (renderer_ == nullptr ||
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(width), static_cast<int>(height)) != 0 ||
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) {
        error = SDL_GetError();
        destroy();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::printf("macOS display: SDL driver=%s, Metal D3D9 rasterisation + Metal composition%s\n",
                driver != nullptr ? driver : "", gl_.adopted ? ", frames handed over on the GPU" : "");
    return true;
}

// SDL's clear covers the whole target, including any bars beside the logical area when the window
// has another shape.
void SdlDisplay::clear() {
    if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_) != 0) throw_sdl();
}

// Returns the texture kept under key, made anew when the size has changed. With update false an
// existing texture of the same size keeps its old contents and the given pixels are ignored. The
// cache owns the result, so callers must not destroy it or hold it across a size change or a new
// open.
SDL_Texture* SdlDisplay::upload(const void* key, const unsigned char* rgba, unsigned int width, unsigned int height,
                                bool update) {
    // The pitch is width x 4 in an int; wider rows cannot be described to SDL.
    if (rgba == nullptr || width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
        throw std::runtime_error("invalid display texture");
    const int pitch = static_cast<int>(width) * 4;
    // This inserts an empty entry for a new key, which is why the failure paths below erase it
    // again.
    CachedTexture& entry = cache_[key];
    if (entry.texture != nullptr) {
        if (entry.width == width && entry.height == height) {
            if (update && SDL_UpdateTexture(entry.texture, nullptr, rgba, pitch) != 0) throw_sdl();
            return entry.texture;
        }
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                             static_cast<int>(width), static_cast<int>(height));
    if (texture == nullptr) {
        cache_.erase(key);
        throw_sdl();
    }
    if (SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) != 0 ||
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear) != 0 ||
        SDL_UpdateTexture(texture, nullptr, rgba, pitch) != 0) {
        // The message is copied first, because destroying the texture could change SDL's error
        // text.
        const std::string message = SDL_GetError();
        SDL_DestroyTexture(texture);
        cache_.erase(key);
        throw std::runtime_error(message);
    }
    entry = CachedTexture{texture, width, height};
    return texture;
}

SDL_Texture* SdlDisplay::texels(const void* key, platform::MeshPreviewTextureFormat format, unsigned int width,
                                unsigned int height, const std::vector<unsigned char>& bytes) {
    // The lookup comes before the decoding, so a repeated key costs no decompression.
    if (auto it = cache_.find(key); it != cache_.end() && it->second.texture != nullptr) return it->second.texture;
    platform::PcDdsTexture texture;
    texture.format = format == 1   ? platform::kPcDdsDxt1
                     : format == 2 ? platform::kPcDdsDxt3
                     : format == 3 ? platform::kPcDdsDxt5
                                   : platform::kPcDdsRgba;
    texture.width = width;
    texture.height = height;
    texture.level_count = 1;
    texture.faces.resize(1);
    texture.faces[0].push_back({width, height, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    const std::vector<std::uint8_t> rgba = platform::pc_dds_rgba(texture, 0, 0);
    // upload reads width * height * 4 bytes, so the decoded buffer must hold exactly that: 256 x
    // 128 needs 131072. The product is formed in 64 bits so that large sizes do not wrap.
    if (rgba.size() != std::uint64_t{width} * height * 4) throw std::runtime_error("DDS decode size mismatch");
    return upload(key, rgba.data(), width, height, false);
}

void SdlDisplay::quad(const std::array<platform::MeshPreviewVertex, 4>& corners, SDL_Texture* texture, unsigned int,
                      unsigned int) {
    // A corner off every scale would reach SDL's rasteriser as an integer
    // conversion of infinity; such a quad is not drawn.
    for (const platform::MeshPreviewVertex& c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
    }
    const SDL_Vertex vertices[4] = {display_vertex(corners[0], width_, height_),
                                    display_vertex(corners[1], width_, height_),
                                    display_vertex(corners[2], width_, height_),
                                    display_vertex(corners[3], width_, height_)};
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners have to follow
    // the outline of the quad in order.
    static constexpr int kIndices[6] = {0, 1, 2, 2, 3, 0};
    if (SDL_RenderGeometry(renderer_, texture, vertices, 4, kIndices, 6) != 0) throw_sdl();
}

void SdlDisplay::rgba(const void* key, const unsigned char* pixels, unsigned int width, unsigned int height, int x,
                      int y, int w, int h, bool opaque) {
    SDL_Texture* texture = upload(key, pixels, width, height, true);
    // The mode is set on every draw because it stays with the cached texture, and one key may be
    // drawn opaque once and blended the next time.
    if (SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND) != 0) throw_sdl();
    const SDL_Rect target{x, y, w, h};
    if (SDL_RenderCopy(renderer_, texture, nullptr, &target) != 0) throw_sdl();
}

void SdlDisplay::gpu_frame(const void* key, unsigned int width, unsigned int height, int x, int y, int w, int h,
                           GpuFill fill, void* user) {
    if (!gl_.adopted) throw std::runtime_error("the window has no OpenGL context for GPU frames");
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        throw std::runtime_error("invalid display texture");
    CachedTexture& entry = cache_[key];
    // A zero GL name marks a texture made by upload; it has no name to hand to fill, so it is
    // replaced even when the size matches.
    if (entry.texture != nullptr && (entry.width != width || entry.height != height || entry.gl_name == 0)) {
        SDL_DestroyTexture(entry.texture);
        entry = CachedTexture{};
    }
    if (entry.texture == nullptr) {
        SDL_Texture* texture = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC,
                                                 static_cast<int>(width), static_cast<int>(height));
        if (texture == nullptr) {
            cache_.erase(key);
            throw_sdl();
        }
        // The renderer's GL name for it: bound on the renderer's context.
        float scale_x = 0.0f, scale_y = 0.0f;
        int name = 0;
        // Binding through SDL exposes the texture to a GL query for its name. The scales must both
        // be 1, meaning that coordinates 0..1 span the whole texture; otherwise the copied frame
        // would not line up. If the query function is missing, name stays 0 and is rejected below.
        const bool bound = SDL_GL_BindTexture(texture, &scale_x, &scale_y) == 0;
        if (bound) {
            using GetIntegerv = void (*)(unsigned int, int*);
            if (auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv")))
                get(kGlTextureBinding2D, &name);
            SDL_GL_UnbindTexture(texture);
        }
        if (!bound || name <= 0 || scale_x != 1.0f || scale_y != 1.0f ||
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE) != 0 ||
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear) != 0) {
            const std::string message = bound ? "the window's renderer keeps no 2D texture the frame can be copied into"
                                              : SDL_GetError();
            SDL_DestroyTexture(texture);
            cache_.erase(key);
            throw std::runtime_error(message);
        }
        entry = CachedTexture{texture, width, height, static_cast<unsigned int>(name)};
    }
    std::string error;
    // fill has to finish before the copy below samples the texture. If it fails, the texture stays
    // cached and the next call with this key can use it.
    if (!fill(user, entry.gl_name, error)) throw std::runtime_error(error);
    const SDL_Rect target{x, y, w, h};
    if (SDL_RenderCopy(renderer_, entry.texture, nullptr, &target) != 0) throw_sdl();
}

// The buffer is sized by the renderer's output in real pixels, which on a high-density screen can
// exceed the logical width and height.
bool SdlDisplay::read_pixels(std::vector<unsigned char>& out, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (w <= 0 || h <= 0 || w > INT_MAX / 4) {
        error = "invalid display output size";
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, kTextureFormat, out.data(), w * 4) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool SdlDisplay::write_screenshot(std::uint32_t frame, const char* folder, std::string& error) {
    std::filesystem::create_directories(folder);  // throws the file system's error
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04u.bmp", static_cast<unsigned>(frame));
    const std::string path = std::string(folder) + name;
    // A failed read skips the file, and the error is taken before the surface is freed.
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, kTextureFormat, surface->pixels, surface->pitch) == 0 &&
                    SDL_SaveBMP(surface, path.c_str()) == 0;
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

void sdl_display_reset_for_tests() { g_presents = 0; }

// The frame number goes up even if the present then fails. A screenshot is read before presenting,
// since the back buffer's contents are not defined afterwards, and a failed one keeps the frame
// off the screen.
bool SdlDisplay::present(std::string& error) {
    const std::uint32_t frame = ++g_presents;

    if (shots_.wanted) {
        const bool take = shots_.every_frame || (shots_.frame_valid && shots_.frame == frame);
        if (take && !write_screenshot(frame, shots_.folder.c_str(), error)) return false;
    }

    // SDL_RenderPresent returns nothing, so failure shows only as error text; clearing it first
    // keeps an older error from being blamed on this present.
    SDL_ClearError();
    SDL_RenderPresent(renderer_);
    const char* text = SDL_GetError();
    if (text != nullptr && text[0] != '\0') {
        error = text;
        return false;
    }

    // With presents at 100 ms and 105 ms, the deadlines are about 116.7 and 133.3 ms, so the
    // second waits about 28.3 ms. One at 200 ms finds its deadline of 150 ms passed, moves it to
    // 200 and does not wait.
    pacer_.advance(clock_.now_ns(clock_.user));
    const std::uint64_t wait = pacer_.wait_ns(clock_.now_ns(clock_.user));
    if (wait > 0) clock_.sleep_ns(clock_.user, wait);
    return true;
}

}  // namespace velora::mac_runtime
