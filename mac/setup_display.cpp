#include "mac/setup_display.h"

#include "mac/headless.h"

#include <SDL.h>

namespace velora::mac_runtime {

namespace {
bool is_close_event(const SDL_Event& e) {
    return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}
}  // namespace

SetupDisplay::~SetupDisplay() { close(); }

void SetupDisplay::handle_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (is_close_event(e)) closed_ = true;
    }
}

void SetupDisplay::show(const velora::platform::SetupScreen& screen) {
    if (!window_) {
        window_ = SDL_CreateWindow("Velora PC Tidewater", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screen.width, screen.height, SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return;  // nothing shown; the next show tries again
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_) {
            SDL_RenderSetLogicalSize(renderer_, screen.width, screen.height);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                         screen.width, screen.height);
            if (texture_) {
                texture_w_ = screen.width;
                texture_h_ = screen.height;
            }
        }
    }
    handle_events();
    // A screen of another size than the texture would make the upload read
    // past its buffer; such a screen is not shown.
    if (texture_ && screen.width == texture_w_ && screen.height == texture_h_ &&
        screen.pixels.size() == static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height)) {
        SDL_UpdateTexture(texture_, nullptr, screen.pixels.data(), screen.width * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }
}

bool SetupDisplay::pump() {
    handle_events();
    return !closed_;
}

void SetupDisplay::wait_for_close() {
    if (closed_) return;
    // Nobody is there to press a key in a headless run.
    if (velora::mac::headless()) return;
    // No window could be opened: nothing is on screen to close or type into,
    // so waiting would only hold back the failure report for good.
    if (!window_) return;
    SDL_Event e;
    while (!closed_) {
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        if (is_close_event(e) || e.type == SDL_KEYDOWN || e.type == SDL_CONTROLLERBUTTONDOWN) closed_ = true;
    }
}

void SetupDisplay::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    texture_w_ = texture_h_ = 0;
}

velora::platform::SetupPlatform SetupDisplay::platform() {
    velora::platform::SetupPlatform p;
    p.show = [this](const velora::platform::SetupScreen& screen) { show(screen); };
    p.pump = [this] { return pump(); };
    p.wait_for_close = [this] { wait_for_close(); };
    p.message = "Press any key or close this window to quit.";
    return p;
}

}  // namespace velora::mac_runtime
