// The first-launch window under SDL's dummy video driver.
#include "mac/headless.h"
#include "mac/setup_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <utility>

namespace {

using velora::mac_runtime::SetupDisplay;
using velora::platform::SetupScreen;

struct SdlVideo {
    bool ok;
    SdlVideo() : ok(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
    ~SdlVideo() { SDL_Quit(); }
};

TEST(SetupDisplay, OpensAWindowOnFirstShowAndClosesIt) {
    ASSERT_TRUE(velora::mac::headless());  // tests run with the dummy driver
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SetupDisplay display;
    EXPECT_FALSE(display.window_open());
    SetupScreen screen(1280, 720);
    screen.set_steps({"Find your VLRPCGTDW.EXE"});
    screen.render();
    display.show(screen);
    ASSERT_TRUE(display.window_open());
    EXPECT_TRUE(display.pump());

    // Another screen size is not uploaded into the smaller texture.
    SetupScreen other(64, 48);
    display.show(other);

    display.close();
    EXPECT_FALSE(display.window_open());
    display.close();  // again: nothing
    display.show(screen);  // a later show opens a new window
    EXPECT_TRUE(display.window_open());
}

// The window the display opened, found by its title; nullptr when none.
SDL_Window* setup_window() {
    for (Uint32 id = 1; id < 4096; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(w)) == "Velora PC Tidewater") return w;
    return nullptr;
}

// The window's middle pixel as presented, 0xAABBGGRR.
std::uint32_t presented_middle(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || SDL_LockSurface(surface) != 0) return 0;
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + surface->pitch * (surface->h / 2);
    Uint32 pixel = 0;
    std::memcpy(&pixel, row + surface->format->BytesPerPixel * (surface->w / 2), surface->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    SDL_UnlockSurface(surface);
    return 0xFF000000u | std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r;
}

// Each screen of the window's size is presented as it is drawn; one of
// another size is not, and what was shown stays.
TEST(SetupDisplay, EachScreenOfTheWindowsSizeIsPresented) {
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SetupDisplay display;
    SetupScreen screen(320, 240);
    screen.fill(0, 0, 320, 240, SetupScreen::red);
    display.show(screen);
    SDL_Window* window = setup_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(presented_middle(window), SetupScreen::red);
    screen.fill(0, 0, 320, 240, SetupScreen::light_grey);
    display.show(screen);
    EXPECT_EQ(presented_middle(window), SetupScreen::light_grey);
    for (const auto& [w, h] : {std::pair{320, 200}, std::pair{160, 240}, std::pair{640, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetupScreen other(w, h);
        other.fill(0, 0, w, h, SetupScreen::mid_grey);
        display.show(other);
        EXPECT_EQ(presented_middle(window), SetupScreen::light_grey);
    }
    // The window's size with fewer pixels than it needs is not read.
    SetupScreen short_screen(320, 240);
    short_screen.fill(0, 0, 320, 240, SetupScreen::mid_grey);
    short_screen.pixels.pop_back();
    display.show(short_screen);
    EXPECT_EQ(presented_middle(window), SetupScreen::light_grey);
}

TEST(SetupDisplay, AQuitEventClosesForGood) {
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SetupDisplay display;
    SetupScreen screen(320, 240);
    display.show(screen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(display.pump());
    EXPECT_TRUE(display.closed());
    EXPECT_FALSE(display.pump());  // the flag stays set
    display.wait_for_close();      // returns at once
}

// A quit or the window's close closes; another window event does not.
TEST(SetupDisplay, TheWindowsCloseEventClosesAndItsOtherEventsDoNot) {
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    struct Case {
        Uint8 window_event;
        bool closes;
    };
    for (const Case c : {Case{SDL_WINDOWEVENT_MOVED, false}, Case{SDL_WINDOWEVENT_FOCUS_LOST, false},
                         Case{SDL_WINDOWEVENT_CLOSE, true}}) {
        SCOPED_TRACE(int{c.window_event});
        SetupDisplay display;
        display.show(SetupScreen(320, 240));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.window_event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(display.pump(), !c.closes);
        EXPECT_EQ(display.closed(), c.closes);
    }
}

TEST(SetupDisplay, WaitForCloseReturnsAtOnceWhenHeadless) {
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SetupDisplay display;
    display.show(SetupScreen(320, 240));
    const auto start = std::chrono::steady_clock::now();
    display.wait_for_close();  // nobody could press a key: no wait
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// With a person in front of the screen but no window opened (its creation
// failed, or nothing was shown yet), there is nothing to close or type into:
// the wait must not hold the failure report back.
TEST(SetupDisplay, WaitForCloseWithoutAWindowReturnsAtOnce) {
    // Events only: with SDL's video up on its dummy driver the run would
    // count as headless, which is not the case under test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    const char* forced = std::getenv("VLR_HOST_HEADLESS");
    const std::string forced_value = forced ? forced : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);  // read by headless() only; SDL's video is not started
    unsetenv("VLR_HOST_HEADLESS");
    const bool headless = velora::mac::headless();

    SetupDisplay display;
    ASSERT_FALSE(display.window_open());
    auto waiting = std::async(std::launch::async, [&] { display.wait_for_close(); });
    const bool returned = waiting.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!returned) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);  // release the wait so the test can end
        waiting.wait();
    }
    if (driver.empty()) unsetenv("SDL_VIDEODRIVER"); else setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    if (forced) setenv("VLR_HOST_HEADLESS", forced_value.c_str(), 1);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_FALSE(headless);
    EXPECT_TRUE(returned);
}

TEST(SetupDisplay, PlatformHooksReachTheDisplay) {
    SdlVideo sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SetupDisplay display;
    const auto p = display.platform();
    EXPECT_EQ(p.message, "Press any key or close this window to quit.");
    ASSERT_TRUE(p.show && p.pump && p.wait_for_close);
    p.show(SetupScreen(320, 240));
    EXPECT_TRUE(display.window_open());
    EXPECT_TRUE(p.pump());
    p.wait_for_close();
}

TEST(Headless, FollowsTheVideoDriverAndTheSwitch) {
    struct Case {
        const char* driver;  // null: unset
        const char* forced;  // null: unset
        bool headless;
    };
    const Case cases[] = {
        {"dummy", nullptr, true},   {"offscreen", nullptr, true}, {"x11", nullptr, false},
        {nullptr, nullptr, false},  {"x11", "1", true},           {"x11", "", false},
        {nullptr, "yes", true},     {"DUMMY", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "(unset)") + " / " + (c.forced ? c.forced : "(unset)"));
        if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1); else unsetenv("SDL_VIDEODRIVER");
        if (c.forced) setenv("VLR_HOST_HEADLESS", c.forced, 1); else unsetenv("VLR_HOST_HEADLESS");
        EXPECT_EQ(velora::mac::headless(), c.headless);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("VLR_HOST_HEADLESS");
}

// Without a display SDL falls back to a driver that shows nothing; once it
// runs on one, nobody can answer a window, whatever the environment says.
TEST(Headless, AlsoWhileSdlRunsOnADriverThatShowsNothing) {
    for (const char* fallback : {"offscreen", "dummy"}) {
        SCOPED_TRACE(fallback);
        setenv("SDL_VIDEODRIVER", fallback, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("VLR_HOST_HEADLESS");
        EXPECT_TRUE(velora::mac::headless());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_FALSE(velora::mac::headless()) << "with SDL's video down only the environment counts";
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
