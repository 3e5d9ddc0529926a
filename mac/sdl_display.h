// The game's window: an SDL window with an SDL renderer (accelerated when
// one is available, software otherwise), a cache of textures keyed by the
// address of the caller's pixel source, the few drawing operations the
// renderer composes a frame from, presentation held to at most 60 frames a
// second, and screenshots on request.
//
// The coordinate space is the logical size given at opening; SDL scales it
// to the window, which the player may resize.
//
// Opened for GPU frames, the window has an OpenGL context that becomes the
// process's GL context (metal/gl_context.h) and an OpenGL renderer sharing
// its objects: the 3D frame is copied on the GPU into one of the renderer's
// textures and composed under the 2D layers there, with no read-back.
#pragma once

#include "frontend/mesh_preview.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velora::mac_runtime {

// One frame every 1/60 s at most. A late present restarts the schedule
// rather than letting the following frames catch up.
inline constexpr std::uint64_t kPresentPeriodNs = 16666666;

struct PresentPacer {
    std::uint64_t deadline = 0;  // steady-clock ns; 0 before the first present
    // Moves the deadline on from a present at `now`.
    void advance(std::uint64_t now) {
        if (deadline == 0) deadline = now;
        deadline += kPresentPeriodNs;
        if (deadline < now) deadline = now;
    }
    // Time left until the deadline, 0 when it has passed.
    std::uint64_t wait_ns(std::uint64_t now) const { return deadline > now ? deadline - now : 0; }
};

// The clock the pacing reads and sleeps on; the steady clock and a thread
// sleep unless a test installs its own.
struct DisplayClock {
    void* user = nullptr;
    std::uint64_t (*now_ns)(void* user) = nullptr;
    void (*sleep_ns)(void* user, std::uint64_t ns) = nullptr;
};
DisplayClock system_display_clock();

// A colour channel 0..1 as a byte: below 0 (or not a number) 0, above 1
// 255, else rounded to nearest.
std::uint8_t display_colour_byte(float channel);
// A corner in the -1..1 space as an SDL vertex in a logical space of
// `width` x `height`.
SDL_Vertex display_vertex(const platform::MeshPreviewVertex& corner, unsigned int width, unsigned int height);

class SdlDisplay {
public:
    SdlDisplay() = default;
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // `gpu_frames` asks for the window with an OpenGL context; where SDL
    // or GL cannot give one (or the process has a GL context already), the
    // window is opened without, says why, and gpu_frames() is false.
    bool open(unsigned int width, unsigned int height, std::string& error, bool gpu_frames = false);
    // Whether frames can be handed over on the GPU (gpu_frame).
    bool gpu_frames() const { return gl_.adopted; }

    // Drawing: each throws std::runtime_error with SDL's text on failure.
    void clear();
    SDL_Texture* upload(const void* key, const unsigned char* rgba, unsigned int width, unsigned int height,
                        bool update);
    // A texture of block-compressed or plain texels, decoded the first time
    // `key` is seen; later calls with the same key return that texture and
    // ignore their bytes.
    SDL_Texture* texels(const void* key, platform::MeshPreviewTextureFormat format, unsigned int width,
                        unsigned int height, const std::vector<unsigned char>& bytes);
    // The trailing sizes are what the callers know of the texture; the
    // drawing does not depend on them.
    void quad(const std::array<platform::MeshPreviewVertex, 4>& corners, SDL_Texture* texture, unsigned int,
              unsigned int);
    void rgba(const void* key, const unsigned char* pixels, unsigned int width, unsigned int height, int x, int y,
              int w, int h, bool opaque);
    // Draws an opaque `width` x `height` picture at (x, y, w, h) that `fill`
    // copies on the GPU into the window renderer's 2D texture `name` (kept
    // per `key`); `fill` answers false with the reason, which is thrown.
    using GpuFill = bool (*)(void* user, unsigned int name, std::string& error);
    void gpu_frame(const void* key, unsigned int width, unsigned int height, int x, int y, int w, int h, GpuFill fill,
                   void* user);

    bool read_pixels(std::vector<unsigned char>& out, std::string& error);
    bool present(std::string& error);

    void set_clock(const DisplayClock& clock) { clock_ = clock; }
    std::uint64_t present_deadline() const { return pacer_.deadline; }
    std::size_t cached_textures() const { return cache_.size(); }
    SDL_Renderer* renderer() const { return renderer_; }
    unsigned int width() const { return width_; }
    unsigned int height() const { return height_; }

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        unsigned int gl_name = 0;  // of a gpu_frame texture
    };

    // The window's own GL context, handed to the GPU executor.
    struct GlWindow {
        SDL_Window* window = nullptr;
        SDL_GLContext context = nullptr;
        bool adopted = false;
    };

    struct ScreenshotRequest {
        bool wanted = false;
        std::string folder;
        bool every_frame = false;
        bool frame_valid = false;
        unsigned long frame = 0;
    };

    void destroy();
    static bool make_gl_current(void* user);
    bool open_gl_window(int width, int height, std::string& why);
    bool write_screenshot(std::uint32_t frame, const char* folder, std::string& error);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    GlWindow gl_;
    std::map<const void*, CachedTexture> cache_;
    unsigned int width_ = 0;
    unsigned int height_ = 0;
    PresentPacer pacer_;
    DisplayClock clock_ = system_display_clock();
    ScreenshotRequest shots_;
};

// Presents counted from 0 again (they number the screenshots), as in a fresh
// process; for tests that run one after another in one process.
void sdl_display_reset_for_tests();

}  // namespace velora::mac_runtime
