// The window's renderer under the dummy video driver on a fake clock that
// only moves when the renderer reads it or waits, so frame pacing never
// sleeps; and what a test reads back from the window.
#pragma once

#include "mac/mac_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velora::renderer_test {

inline std::uint64_t g_now = 0;
inline std::uint64_t fake_now(void*) { return g_now += 1000; }
inline void fake_sleep(void*, std::uint64_t ns) { g_now += ns; }

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct RendererFixture : ::testing::Test {
    mac_runtime::MacRenderer renderer;
    std::string error;

    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override {
        mac_runtime::mac_renderer_shutdown(renderer);
        SDL_Quit();
    }
    void initialize(const char* preview, const std::vector<unsigned char>* start_loading, const char* fonts) {
        ASSERT_TRUE(mac_runtime::mac_renderer_initialize(renderer, preview, error, start_loading, nullptr, fonts,
                                                         nullptr))
            << error;
        mac_runtime::mac_renderer_set_clock(renderer, mac_runtime::DisplayClock{nullptr, fake_now, fake_sleep});
    }
    // Draws one frame and reads the window back, four bytes a pixel.
    std::vector<unsigned char> frame() {
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(mac_runtime::mac_renderer_draw(renderer)) << mac_runtime::mac_renderer_pc_error(renderer);
        std::string read_error;
        EXPECT_TRUE(mac_runtime::mac_renderer_display(renderer)->read_pixels(pixels, read_error)) << read_error;
        return pixels;
    }
};

}  // namespace velora::renderer_test
