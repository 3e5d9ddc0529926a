// The set-up window and the game's window on a display someone watches:
// SDL's X11 driver on a real or virtual X display (scripts/coverage.sh starts
// one and runs these cases there). Under the dummy driver the suite runs on
// elsewhere, every case skips.
#include "mac/headless.h"
#include "mac/screen_rate.h"
#include "mac/sdl_display.h"
#include "mac/setup_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using velora::mac_runtime::SdlDisplay;
using velora::mac_runtime::SetupDisplay;
using velora::platform::SetupScreen;

// SDL's video on the driver the environment names; the case skips unless it
// is one someone watches.
struct WatchedVideo {
    bool ok = false;
    std::string why;
    WatchedVideo() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
            why = std::string("no video driver: ") + SDL_GetError();
            return;
        }
        if (velora::mac::headless()) {
            why = std::string("the video driver ") + SDL_GetCurrentVideoDriver() + " shows nobody the window";
            return;
        }
        ok = true;
    }
    ~WatchedVideo() { SDL_Quit(); }
};

#define SKIP_UNLESS_WATCHED(video)                                                                        \
    if (!(video).ok) GTEST_SKIP() << (video).why << " (a windowed run: SDL_VIDEODRIVER=x11 on an X display)"

// The renderer the window titled `title` draws with; nullptr when none.
SDL_Renderer* renderer_of(const char* title) {
    for (Uint32 id = 1; id < 4096; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(w)) == title) return SDL_GetRenderer(w);
    return nullptr;
}

// The RGBA bytes of the renderer's middle pixel.
std::uint32_t middle_of(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return 0;
    SDL_RenderSetLogicalSize(renderer, 0, 0);  // read in output pixels
    SDL_Rect middle{w / 2, h / 2, 1, 1};
    std::uint32_t pixel = 0;
    if (SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_ABGR8888, &pixel, 4) != 0) return 0;
    return pixel;
}

Uint32 renderer_flags(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 ? info.flags : 0;
}

// The set-up message waits for a key, a pad's button, a quit or its
// window's close, and for nothing else: each row's events come from another
// thread while it waits, the closing one (if any) last, after a pause longer
// than one wait of the loop.
TEST(SetupDisplayWindowed, TheMessageWaitsForAKeyAButtonOrACloseAndNothingElse) {
    WatchedVideo video;
    SKIP_UNLESS_WATCHED(video);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_q;
    SDL_Event key_up = key;
    key_up.type = SDL_KEYUP;
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    SDL_Event button_up = button;
    button_up.type = SDL_CONTROLLERBUTTONUP;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event moved = close;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    struct Row {
        const char* what;
        std::vector<SDL_Event> ignored;  // pushed first; none may end the wait
        SDL_Event closing;
    };
    const Row rows[] = {
        {"a key", {}, key},
        {"a pad's button", {}, button},
        {"a quit", {}, quit},
        {"the window's close", {}, close},
        {"a key let go, a button let go, a move and the mouse, then a key", {key_up, button_up, moved, motion}, key},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetupDisplay display;
        SetupScreen screen(320, 240);
        display.show(screen);
        ASSERT_TRUE(display.window_open());
        ASSERT_TRUE(display.pump());
        std::atomic<bool> closing_pushed{false}, returned{false}, released{false};
        std::thread pusher([&] {
            for (SDL_Event e : row.ignored) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                SDL_PushEvent(&e);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            closing_pushed = true;
            SDL_Event e = row.closing;
            SDL_PushEvent(&e);
            // A wait the closing event did not end is let go by a quit, so
            // that the case fails rather than hangs.
            for (int i = 0; i < 60 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!returned) {
                released = true;
                SDL_Event q{};
                q.type = SDL_QUIT;
                SDL_PushEvent(&q);
            }
        });
        display.wait_for_close();
        const bool after_the_closing_one = closing_pushed;
        returned = true;
        pusher.join();
        EXPECT_TRUE(after_the_closing_one) << "the wait ended before the closing event";
        EXPECT_FALSE(released) << "the closing event did not end the wait";
        EXPECT_TRUE(display.closed());
        EXPECT_FALSE(display.pump());
    }
}

// The set-up window takes an accelerated renderer where the driver has one,
// and what it shows reaches it.
TEST(SetupDisplayWindowed, ShowsOnAnAcceleratedRenderer) {
    WatchedVideo video;
    SKIP_UNLESS_WATCHED(video);
    SetupDisplay display;
    SetupScreen screen(320, 240);
    screen.fill(0, 0, 320, 240, SetupScreen::red);
    display.show(screen);
    SDL_Renderer* renderer = renderer_of("Velora PC Tidewater");
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(renderer_flags(renderer) & SDL_RENDERER_ACCELERATED, 0u);
    EXPECT_EQ(middle_of(renderer), SetupScreen::red);
}

// The game's window without GPU frames takes an accelerated renderer where
// the driver has one, and draws and presents on it as on the software one.
TEST(SdlDisplayWindowed, APlainWindowTakesAnAcceleratedRenderer) {
    WatchedVideo video;
    SKIP_UNLESS_WATCHED(video);
    constexpr unsigned kW = 64, kH = 48;
    SdlDisplay display;
    std::string error;
    ASSERT_TRUE(display.open(kW, kH, error)) << error;
    EXPECT_FALSE(display.gpu_frames());
    EXPECT_NE(renderer_flags(display.renderer()) & SDL_RENDERER_ACCELERATED, 0u);
    std::vector<unsigned char> px(4 * 4 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = 0x21;
        px[i + 1] = 0x87;
        px[i + 2] = 0xC3;
        px[i + 3] = 0xFF;
    }
    int key = 0;
    display.clear();
    display.rgba(&key, px.data(), 4, 4, 0, 0, kW, kH, true);
    std::vector<unsigned char> out;
    ASSERT_TRUE(display.read_pixels(out, error)) << error;
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(display.renderer(), &w, &h), 0);
    const std::size_t at = (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + w / 2) * 4;
    ASSERT_GE(out.size(), at + 4);
    EXPECT_EQ(out[at], 0x21);
    EXPECT_EQ(out[at + 1], 0x87);
    EXPECT_EQ(out[at + 2], 0xC3);
    EXPECT_TRUE(display.present(error)) << error;
}

// A window asked for GPU frames on a GL below 3.3 (Mesa's override stands
// in for an older driver) opens without its context and says so; its frames
// are read back, and it draws as the plain window does.
TEST(SdlDisplayWindowed, GpuFramesOnAGlBelow33AreReadBack) {
    const char* before = std::getenv("MESA_GL_VERSION_OVERRIDE");
    const std::string kept = before ? before : "";
    setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    struct Restore {
        bool had;
        std::string value;
        ~Restore() {
            if (had) setenv("MESA_GL_VERSION_OVERRIDE", value.c_str(), 1);
            else unsetenv("MESA_GL_VERSION_OVERRIDE");
        }
    } restore{before != nullptr, kept};
    WatchedVideo video;
    SKIP_UNLESS_WATCHED(video);
    SdlDisplay display;
    std::string error;
    testing::internal::CaptureStdout();
    const bool opened = display.open(64, 48, error, true);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << error;
    if (display.gpu_frames()) GTEST_SKIP() << "the GL driver does not take Mesa's version override";
    EXPECT_EQ(out.rfind("macOS display: no OpenGL window (", 0), 0u) << out;
    EXPECT_NE(out.find("), frames read back\n"), std::string::npos) << out;
    ASSERT_NE(display.renderer(), nullptr);
    const std::vector<unsigned char> px = {0x5A, 0x3C, 0x96, 0xFF};
    int key = 0;
    display.clear();
    display.rgba(&key, px.data(), 1, 1, 0, 0, 64, 48, true);
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(display.read_pixels(pixels, error)) << error;
    ASSERT_GE(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], 0x5A);
    EXPECT_EQ(pixels[1], 0x3C);
    EXPECT_EQ(pixels[2], 0x96);
}

// The frame rate is the screen's under the window with the keyboard focus.
TEST(ScreenRateWindowed, TheFocusedWindowsScreenGivesTheRate) {
    WatchedVideo video;
    SKIP_UNLESS_WATCHED(video);
    SDL_Window* window = SDL_CreateWindow("focus", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetWindowInputFocus(window);
    for (int i = 0; i < 100 && SDL_GetKeyboardFocus() != window; ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), window) << "the window never took the focus";
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode), 0) << SDL_GetError();
    EXPECT_EQ(velora::mac_runtime::screen_max_frames_per_second(),
              mode.refresh_rate > 0 ? static_cast<unsigned>(mode.refresh_rate) : 60u);
    SDL_DestroyWindow(window);
}

}  // namespace
