// The first-launch progress window: shows the setup's software-drawn screen
// in an SDL window and waits for the player when the setup has to stop.
#pragma once

#include "install/exe_setup_screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace velora::mac_runtime {

class SetupDisplay {
public:
    SetupDisplay() = default;
    ~SetupDisplay();
    SetupDisplay(const SetupDisplay&) = delete;
    SetupDisplay& operator=(const SetupDisplay&) = delete;

    void show(const velora::platform::SetupScreen& screen);
    bool pump();
    void wait_for_close();
    void close();
    velora::platform::SetupPlatform platform();

    bool window_open() const { return window_ != nullptr; }
    bool closed() const { return closed_; }

private:
    void handle_events();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool closed_ = false;
    int texture_w_ = 0;
    int texture_h_ = 0;
};

}  // namespace velora::mac_runtime
