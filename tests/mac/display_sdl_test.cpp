// The game window under SDL's dummy video driver (SDL's software renderer).
#include "mac/sdl_display.h"
#include "tests/mac/audio_sdl_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using velora::mac_runtime::DisplayClock;
using velora::mac_runtime::display_colour_byte;
using velora::mac_runtime::kPresentPeriodNs;
using velora::mac_runtime::SdlDisplay;
using velora::platform::MeshPreviewVertex;

// Kept small because the frame is read back for single pixels: 64 x 48 RGBA is 12,288 bytes. The
// unsigned type matches open(), so comparisons with SDL's int sizes need a cast.
constexpr unsigned kW = 64, kH = 48;

// A clock that only moves when the display sleeps on it or the test says so.
struct FakeClock {
    // In nanoseconds, so this is one second. Tests add to it directly to stand for work done
    // between presents.
    std::uint64_t now = 1000000000;
    std::vector<std::uint64_t> sleeps;
    static std::uint64_t read(void* user) { return static_cast<FakeClock*>(user)->now; }
    // A sleep moves the time on by exactly what was asked, with no overshoot, so the tests can
    // compare times for equality. The list keeps the length of each sleep; its size tells whether
    // a present slept at all.
    static void sleep(void* user, std::uint64_t ns) {
        auto* c = static_cast<FakeClock*>(user);
        c->sleeps.push_back(ns);
        c->now += ns;
    }
    // The returned clock points back at this object, which must stay where it is for as long as
    // the display may use it.
    DisplayClock clock() { return DisplayClock{this, &read, &sleep}; }
};

// A display ready for drawing, with its own SDL session and fake clock. Member order matters: sdl
// is built before display and destroyed after it, so the window and renderer are gone by the time
// SDL_Quit runs.
struct OpenDisplay {
    velora::test::SdlSession sdl{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
    SdlDisplay display;
    FakeClock clock;
    // The assertions sit in a function of their own because a fatal one needs a void return. It
    // leaves open() and not the calling test, which goes on with the failure recorded.
    void open() {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(display.open(kW, kH, error)) << error;
        // From here a present's waits go through the fake clock, so pacing tests take no real time
        // and see each sleep.
        display.set_clock(clock.clock());
    }
    // RGBA of the logical centre pixel (the output is the logical size
    // under the dummy driver).
    std::array<unsigned char, 4> centre() {
        std::vector<unsigned char> pixels;
        std::string error;
        EXPECT_TRUE(display.read_pixels(pixels, error)) << error;
        // Row 24, column 32: (24 * 64 + 32) * 4 = 6272, the offset of the red byte in tightly
        // packed rows.
        const std::size_t at = ((kH / 2) * kW + kW / 2) * 4;
        // A failed or short read has too few bytes to index. It gives four zeros, which look like
        // a black pixel, but a read that reports failure has already failed the test above.
        if (pixels.size() < at + 4) return {};
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }
};

std::vector<unsigned char> solid(unsigned w, unsigned h, unsigned char r, unsigned char g, unsigned char b) {
    // Widened before multiplying, so the byte count is computed in size_t and not in 32-bit
    // unsigned.
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return px;
}

// The whole logical space, in the corner order the renderer gives.
std::array<MeshPreviewVertex, 4> full_quad(float r, float g, float b, float a) {
    std::array<MeshPreviewVertex, 4> q{};
    // y runs upwards here while the texture's v runs downwards, so the first corner, top left at
    // (-1, 1), carries uv (0, 0). The corners then go clockwise; the two tables must keep the same
    // order or the picture is twisted.
    const float xy[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xy[i][0];
        q[i].y = xy[i][1];
        q[i].u = uv[i][0];
        q[i].v = uv[i][1];
        q[i].r = r;
        q[i].g = g;
        q[i].b = b;
        q[i].a = a;
    }
    return q;
}

TEST(SdlDisplayColour, ChannelsClampAndRound) {
    struct Case {
        float in;
        int out;
    };
    // Scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so 128, 0.1 gives 25.5 and so 26,
    // and 0.998 gives 254.49 and so 254. Out of range values and infinities go to the nearer end;
    // not a number becomes 0.
    const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}, {0.0f, 0}, {1.0f, 255},
                          {0.1f, 26},  {0.998f, 254}, {NAN, 0}, {INFINITY, 255}, {-INFINITY, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(display_colour_byte(c.in), c.out);
    }
}

TEST(SdlDisplayColour, CornersMapToTheLogicalSpace) {
    MeshPreviewVertex v{};
    v.x = -1;
    v.y = 1;
    v.u = -3;
    v.v = 2;
    // Positions go from -1..1 to pixels and texture coordinates are clamped to 0..1, so u = -3
    // becomes 0 and v = 2 becomes 1.
    SDL_Vertex s = velora::mac_runtime::display_vertex(v, 1280, 720);
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_EQ(s.position.y, 0.0f);
    EXPECT_EQ(s.tex_coord.x, 0.0f);
    EXPECT_EQ(s.tex_coord.y, 1.0f);
    v.x = 0.5f;
    v.y = -0.5f;
    v.u = NAN;
    s = velora::mac_runtime::display_vertex(v, 1280, 720);
    // (0.5 + 1) / 2 * 1280 = 960 across, and (1 + 0.5) / 2 * 720 = 540 down.
    EXPECT_EQ(s.position.x, 960.0f);  // three quarters across
    EXPECT_EQ(s.position.y, 540.0f);  // three quarters down: y runs upwards
    // A texture coordinate that is not a number falls to 0, unlike a position, which makes quad()
    // leave the whole shape out.
    EXPECT_EQ(s.tex_coord.x, 0.0f);
}

TEST(SdlDisplay, QuadColoursReachTheTargetClamped) {
    OpenDisplay d;
    d.open();
    // A white texture leaves the vertex colour unchanged when the two are multiplied, so the pixel
    // read back is the clamped colour itself.
    const auto white = solid(4, 4, 255, 255, 255);
    SDL_Texture* texture = d.display.upload(&white, white.data(), 4, 4, false);
    d.display.clear();
    d.display.quad(full_quad(1.5f, -0.2f, 0.5f, 1.0f), texture, 4, 4);
    const auto px = d.centre();
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_NEAR(px[2], 128, 1);  // the software modulation may round either way

    // A quad with a corner at infinity is left out, not drawn.
    d.display.clear();
    // The quad is white, so a centre that stays black after the clear shows that nothing was
    // drawn. The upload above stays usable across frames.
    auto bad = full_quad(1, 1, 1, 1);
    bad[2].x = INFINITY;
    EXPECT_NO_THROW(d.display.quad(bad, texture, 4, 4));
    EXPECT_EQ(d.centre()[0], 0);
    // So is one whose corner's height is not a number.
    bad = full_quad(1, 1, 1, 1);
    bad[1].y = NAN;
    EXPECT_NO_THROW(d.display.quad(bad, texture, 4, 4));
    EXPECT_EQ(d.centre()[0], 0);
}

TEST(SdlDisplay, OpenMakesTheGamesWindowAndSaysSo) {
    velora::test::SdlSession sdl(SDL_INIT_VIDEO);
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    SdlDisplay display;
    std::string error;
    testing::internal::CaptureStdout();
    // The result is kept and asserted after the capture has ended, so a failed open does not leave
    // the test's standard output redirected.
    const bool opened = display.open(kW, kH, error);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << error;
    // The driver's name is asked of SDL because the session keeps a video driver already named in
    // the environment.
    EXPECT_EQ(out, std::string("macOS display: SDL driver=") + SDL_GetCurrentVideoDriver() +
                       ", Metal D3D9 rasterisation + Metal composition\n");

    SDL_Window* window = SDL_RenderGetWindow(display.renderer());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Velora PC macOS");
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(display.renderer(), &w, &h);
    EXPECT_EQ(w, static_cast<int>(kW));
    EXPECT_EQ(h, static_cast<int>(kH));
    // Starts at a value other than the expected one, so the check cannot pass on the initial
    // value.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    ASSERT_EQ(SDL_GetRenderDrawBlendMode(display.renderer(), &blend), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);

    // Every texture: bytes R, G, B, A in memory, streaming, blended, linear.
    const std::vector<unsigned char> px(3 * 2 * 4, 9);
    SDL_Texture* texture = display.upload(&px, px.data(), 3, 2, false);
    Uint32 format = 0;
    int access = 0;
    ASSERT_EQ(SDL_QueryTexture(texture, &format, &access, &w, &h), 0);
    // SDL names packed formats from the highest byte down, so on a little-endian machine ABGR8888
    // lies in memory as R, G, B, A, the order solid() writes.
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    ASSERT_EQ(SDL_GetTextureBlendMode(texture, &blend), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    ASSERT_EQ(SDL_GetTextureScaleMode(texture, &scale), 0);
    EXPECT_EQ(scale, SDL_ScaleModeLinear);
}

TEST(SdlDisplay, TextureCacheReusesAndReplaces) {
    OpenDisplay d;
    d.open();
    // The address is the cache key; the number stored there plays no part.
    int key = 0;
    const auto red = solid(2, 2, 255, 0, 0);
    const auto blue = solid(2, 2, 0, 0, 255);
    SDL_Texture* first = d.display.upload(&key, red.data(), 2, 2, false);
    ASSERT_NE(first, nullptr);

    // Same key and size without update: the first texture, pixels untouched.
    EXPECT_EQ(d.display.upload(&key, blue.data(), 2, 2, false), first);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), first, 2, 2);
    EXPECT_EQ(d.centre()[0], 255);
    EXPECT_EQ(d.centre()[2], 0);

    // With update: the same texture, new pixels.
    EXPECT_EQ(d.display.upload(&key, blue.data(), 2, 2, true), first);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), first, 2, 2);
    EXPECT_EQ(d.centre()[0], 0);
    EXPECT_EQ(d.centre()[2], 255);
    EXPECT_EQ(d.display.cached_textures(), 1u);

    // Another size replaces the entry; another key adds one.
    const auto big = solid(3, 3, 0, 255, 0);
    // The update flag is false, yet the new pixels must show, since a cached texture of another
    // size cannot serve. Picture and count are checked instead of the pointer, because a new
    // texture may get the address of a destroyed one. The first pointer is not used again after
    // this.
    SDL_Texture* resized = d.display.upload(&key, big.data(), 3, 3, false);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), resized, 3, 3);
    EXPECT_EQ(d.centre()[1], 255);
    EXPECT_EQ(d.display.cached_textures(), 1u);
    // The same width at another height replaces it too.
    const auto flat = solid(3, 2, 255, 0, 255);
    // Width alone would match the 3 x 3 entry, so this fails if the cache compares only widths.
    SDL_Texture* lower = d.display.upload(&key, flat.data(), 3, 2, false);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), lower, 3, 2);
    EXPECT_EQ(d.centre()[0], 255);
    EXPECT_EQ(d.centre()[1], 0);
    EXPECT_EQ(d.display.cached_textures(), 1u);
    int other = 0;
    // Same size and pixels as the first upload, but another address, hence a second entry.
    d.display.upload(&other, red.data(), 2, 2, false);
    EXPECT_EQ(d.display.cached_textures(), 2u);
}

TEST(SdlDisplay, InvalidUploadsThrow) {
    OpenDisplay d;
    d.open();
    const auto px = solid(2, 2, 1, 2, 3);
    int key = 0;
    struct Case {
        const unsigned char* pixels;
        unsigned w, h;
    };
    // The large sizes sit on the limits of the row length in bytes. A width of 0x40000000 times 4
    // wraps to 0 in 32 bits, 0x20000000 times 4 is one more than an int holds, and a height of
    // 0x80000000 does not fit an int either. The buffer has just 16 bytes, so the refusal has to
    // come before any pixel is read.
    const Case cases[] = {{px.data(), 0, 2},           {px.data(), 2, 0},          {nullptr, 2, 2},
                          {px.data(), 0x40000000u, 1}, {px.data(), 0x20000000u, 1}, {px.data(), 1, 0x80000000u}};
    for (const Case& c : cases) {
        try {
            d.display.upload(&key, c.pixels, c.w, c.h, false);
            ADD_FAILURE() << c.w << "x" << c.h << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid display texture");
        }
    }
    // The cases share one key, and a refused upload must not leave an entry under it.
    EXPECT_EQ(d.display.cached_textures(), 0u);
}

// A display of no width or height, or one wider or higher than an int
// holds, is refused before any window; a GPU frame on a window without an
// adopted GL context is refused.
TEST(SdlDisplay, SizesAnIntCannotHoldAndGpuFramesWithoutGlAreRefused) {
    velora::test::SdlSession sdl(SDL_INIT_VIDEO);
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    // 0x80000000 is the first value past the largest int. Each side is tried alone with the other
    // one valid, so both have to be checked.
    const std::pair<unsigned, unsigned> sizes[] = {{0, kH}, {kW, 0}, {0x80000000u, kH}, {kW, 0x80000000u}};
    for (const auto& [w, h] : sizes) {
        SdlDisplay display;
        std::string error;
        EXPECT_FALSE(display.open(w, h, error)) << w << "x" << h;
        EXPECT_EQ(error, "invalid display size") << w << "x" << h;
        EXPECT_EQ(display.renderer(), nullptr) << w << "x" << h;
    }
    OpenDisplay d;
    d.open();
    int key = 0;
    try {
        // The callback reports success, so it cannot be the source of the error; the missing
        // context has to be noticed by gpu_frame itself.
        d.display.gpu_frame(&key, 4, 4, 0, 0, 4, 4, [](void*, unsigned, std::string&) { return true; }, nullptr);
        ADD_FAILURE() << "a GPU frame was taken without GL";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the window has no OpenGL context for GPU frames");
    }
}

TEST(SdlDisplay, RgbaRectanglesOpaqueAndBlended) {
    OpenDisplay d;
    d.open();
    int key = 0;
    std::vector<unsigned char> half = solid(2, 2, 255, 255, 255);
    // Starts at byte 3 and steps by 4, so just the alpha bytes change.
    for (std::size_t i = 3; i < half.size(); i += 4) half[i] = 0;  // fully transparent white
    // Opaque: the alpha is ignored, the rectangle is white.
    d.display.clear();
    d.display.rgba(&key, half.data(), 2, 2, 0, 0, kW, kH, true);
    EXPECT_EQ(d.centre()[0], 255);
    // Blended: nothing shows over the black.
    d.display.clear();
    // Same key and size as the opaque call before it, so the blending has to follow the last
    // argument of each call and not what the texture was first drawn with.
    d.display.rgba(&key, half.data(), 2, 2, 0, 0, kW, kH, false);
    EXPECT_EQ(d.centre()[0], 0);
    // Outside the rectangle stays black.
    d.display.clear();
    // A 4 x 4 rectangle at the top left corner, far from the centre pixel at (32, 24).
    d.display.rgba(&key, half.data(), 2, 2, 0, 0, 4, 4, true);
    EXPECT_EQ(d.centre()[0], 0);
}

TEST(SdlDisplay, PresentsAreHeldToSixtyAFrameSecond) {
    OpenDisplay d;
    d.open();
    std::string error;
    std::vector<std::uint64_t> returned;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.display.present(error)) << error;
        // The time after the present has slept. On the fake clock drawing takes no time, so the
        // gap between two returns is exactly one period.
        returned.push_back(d.clock.now);
    }
    ASSERT_EQ(d.clock.sleeps.size(), 3u);
    for (std::size_t i = 1; i < returned.size(); ++i) EXPECT_EQ(returned[i] - returned[i - 1], kPresentPeriodNs);

    // A present that comes 50 ms late does not sleep, and the schedule
    // starts again from it instead of catching up.
    d.clock.now = d.display.present_deadline() + 50000000;
    const std::uint64_t late = d.clock.now;
    ASSERT_TRUE(d.display.present(error)) << error;
    EXPECT_EQ(d.clock.sleeps.size(), 3u);
    EXPECT_EQ(d.display.present_deadline(), late);
    ASSERT_TRUE(d.display.present(error)) << error;
    ASSERT_EQ(d.clock.sleeps.size(), 4u);
    // One full period after the late present. Catching up would have shown here as a shorter wait
    // or none.
    EXPECT_EQ(d.clock.sleeps.back(), kPresentPeriodNs);
    EXPECT_EQ(d.display.present_deadline(), late + kPresentPeriodNs);

    // Work that takes part of a period shortens the wait by as much.
    d.clock.now += 10000000;
    ASSERT_TRUE(d.display.present(error)) << error;
    EXPECT_EQ(d.clock.sleeps.back(), kPresentPeriodNs - 10000000);
}

TEST(SdlDisplay, PacerRules) {
    velora::mac_runtime::PresentPacer p;
    struct Step {
        std::uint64_t now;
        std::uint64_t deadline;
        std::uint64_t wait;
    };
    // Each advance puts the deadline one period after the old one; if that has already passed, it
    // becomes now. Being 1 ns late in the third step keeps the schedule and shortens the wait to a
    // period less 1 ns. In the last step the next deadline would be near 67 ms, long before 900
    // ms, so the schedule restarts and the wait is 0.
    const Step steps[] = {
        {5, 5 + kPresentPeriodNs, kPresentPeriodNs},                        // first present
        {5 + kPresentPeriodNs, 5 + 2 * kPresentPeriodNs, kPresentPeriodNs},  // on time
        {5 + 2 * kPresentPeriodNs + 1, 5 + 3 * kPresentPeriodNs, kPresentPeriodNs - 1},
        {900000000, 900000000, 0},  // late: restart from now
    };
    // One pacer runs through the table, so each row starts from the deadline of the row before and
    // the order of rows matters.
    for (const Step& s : steps) {
        p.advance(s.now);
        EXPECT_EQ(p.deadline, s.deadline);
        EXPECT_EQ(p.wait_ns(s.now), s.wait);
    }
}

// A folder path for one test's screenshots, removed when the test ends. The process id and the
// test's name keep parallel runs apart. It can be built only while a test is running, since the
// current test info is null otherwise.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        path = std::filesystem::temp_directory_path() /
               ("vlr-shots-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left. The folder is not created here, so the
        // display has to make it.
        std::filesystem::remove_all(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Iterating over a missing folder would throw; no folder counts as no files.
        if (!std::filesystem::exists(path)) return out;
        for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before tests compare them with a
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(SdlDisplay, ScreenshotOnlyOfTheAskedFrame) {
    ScratchFolder folder;
    const std::filesystem::path shots = folder.path / "a" / "b";  // parents are made too
    setenv("VLR_MAC_SCREENSHOT_DIR", shots.c_str(), 1);
    setenv("VLR_MAC_SCREENSHOT_FRAME", "3", 1);
    OpenDisplay d;
    d.open();
    std::string error;
    const auto green = solid(2, 2, 0, 255, 0);
    int key = 0;
    for (int i = 0; i < 5; ++i) {
        d.display.clear();
        // Frames are numbered from 1, so the pass with i = 2 is frame 3. It alone is painted
        // green, which ties the saved file to that frame's content and not just to its name.
        if (i == 2) d.display.rgba(&key, green.data(), 2, 2, 0, 0, kW, kH, true);
        ASSERT_TRUE(d.display.present(error)) << error;
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(shots)) names.push_back(e.path().filename().string());
    ASSERT_EQ(names, std::vector<std::string>{"frame-0003.bmp"});

    SDL_Surface* bmp = SDL_LoadBMP((shots / "frame-0003.bmp").c_str());
    ASSERT_NE(bmp, nullptr) << SDL_GetError();
    EXPECT_EQ(bmp->w, static_cast<int>(kW));
    EXPECT_EQ(bmp->h, static_cast<int>(kH));
    Uint8 r = 0, g = 0, b = 0;
    SDL_LockSurface(bmp);
    // The row is found through the pitch, because surface rows may be padded beyond width times
    // pixel size.
    const Uint8* row = static_cast<const Uint8*>(bmp->pixels) + (kH / 2) * bmp->pitch;
    Uint32 pixel = 0;
    // A BMP may load with 3 bytes a pixel. Copying just that many into a zeroed word avoids taking
    // in a byte of the next pixel and any alignment trouble.
    std::memcpy(&pixel, row + (kW / 2) * bmp->format->BytesPerPixel, bmp->format->BytesPerPixel);
    SDL_GetRGB(pixel, bmp->format, &r, &g, &b);
    SDL_UnlockSurface(bmp);
    SDL_FreeSurface(bmp);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);  // the third frame's picture
}

// A screenshot that cannot be saved (its file's name taken by a folder)
// fails the present with SDL's reason, and nothing is presented; the next
// frame's goes on.
TEST(SdlDisplay, AScreenshotThatCannotBeSavedFailsThePresent) {
    ScratchFolder folder;
    // A folder under the first frame's file name makes the save fail without relying on
    // permissions.
    std::filesystem::create_directories(folder.path / "frame-0001.bmp");
    setenv("VLR_MAC_SCREENSHOT_DIR", folder.path.c_str(), 1);
    unsetenv("VLR_MAC_SCREENSHOT_FRAME");
    OpenDisplay d;
    d.open();
    std::string error;
    EXPECT_FALSE(d.display.present(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "frame-0001.bmp"));
    error.clear();
    // The failed present still used up its number, so this frame is saved as 0002 and does not run
    // into the folder again.
    EXPECT_TRUE(d.display.present(error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "frame-0002.bmp"));
    unsetenv("VLR_MAC_SCREENSHOT_DIR");
}

// A frame word that is not a whole number asks for no frame at all.
TEST(SdlDisplay, AFrameWordThatIsNoNumberShootsNothing) {
    // "3x" catches a parser that stops at the first letter and takes 3, and the empty word catches
    // one that treats it as unset and shoots each frame.
    for (const char* word : {"3x", "", "x3"}) {
        ScratchFolder folder;
        setenv("VLR_MAC_SCREENSHOT_DIR", folder.path.c_str(), 1);
        setenv("VLR_MAC_SCREENSHOT_FRAME", word, 1);
        OpenDisplay d;
        d.open();
        std::string error;
        // Four presents go past frame 3, so a word wrongly read as 3 would leave a file.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.display.present(error)) << error;
        // Whether the folder itself gets made is left open; it just must hold no files.
        EXPECT_TRUE(!std::filesystem::exists(folder.path) || folder.names().empty()) << word;
    }
    unsetenv("VLR_MAC_SCREENSHOT_DIR");
    unsetenv("VLR_MAC_SCREENSHOT_FRAME");
}

TEST(SdlDisplay, EveryFrameIsShotWithoutAFrameNumber) {
    ScratchFolder folder;
    setenv("VLR_MAC_SCREENSHOT_DIR", folder.path.c_str(), 1);
    unsetenv("VLR_MAC_SCREENSHOT_FRAME");
    OpenDisplay d;
    d.open();
    std::string error;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(d.display.present(error)) << error;
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"frame-0001.bmp", "frame-0002.bmp"}));
}

TEST(SdlDisplay, ClosedDisplayReportsInsteadOfPresenting) {
    velora::test::SdlSession sdl(SDL_INIT_VIDEO);
    ASSERT_TRUE(sdl.ok);
    SdlDisplay display;
    std::string error;
    // Never opened, so there is no renderer. Calls with an error string report through it and
    // return false, while clear() has none and throws.
    EXPECT_FALSE(display.present(error));
    EXPECT_FALSE(error.empty());
    std::vector<unsigned char> out;
    error.clear();
    EXPECT_FALSE(display.read_pixels(out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(display.clear(), std::runtime_error);
    // Opening twice leaves one working window with an empty cache.
    ASSERT_TRUE(display.open(kW, kH, error)) << error;
    const auto px = solid(1, 1, 1, 1, 1);
    display.upload(&px, px.data(), 1, 1, false);
    // The second open drops the textures of the first renderer, so pointers handed out before it
    // must not be used afterwards.
    ASSERT_TRUE(display.open(kW, kH, error)) << error;
    EXPECT_EQ(display.cached_textures(), 0u);
    EXPECT_NO_THROW(display.clear());
    EXPECT_FALSE(display.open(0, kH, error));
}

}  // namespace

namespace {

TEST(SdlDisplay, TexelsDecodeOncePerKeyAndRefuseAShortDecode) {
    OpenDisplay d;
    d.open();
    // One DXT1 block: colour 0 pure red, every texel index 0.
    const std::vector<unsigned char> red_block = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const std::vector<unsigned char> blue_block = {0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};
    int key = 0;
    SDL_Texture* first = d.display.texels(&key, 1, 4, 4, red_block);
    ASSERT_NE(first, nullptr);
    // A cached key keeps its texels whatever the new bytes say.
    EXPECT_EQ(d.display.texels(&key, 1, 4, 4, blue_block), first);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), first, 4, 4);
    const auto px = d.centre();
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);

    // Format 2 is DXT3: explicit alpha, then a colour block (pure blue).
    std::vector<unsigned char> dxt3(8, 0xFF);
    // Alpha half first, then colour half: 16 bytes for one 4 x 4 block.
    dxt3.insert(dxt3.end(), blue_block.begin(), blue_block.end());
    int dxt3_key = 0;
    SDL_Texture* third = d.display.texels(&dxt3_key, 2, 4, 4, dxt3);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), third, 4, 4);
    EXPECT_EQ(d.centre()[0], 0);
    EXPECT_EQ(d.centre()[2], 255);

    // Formats other than 1 to 3 are plain RGBA rows, copied.
    int raw_key = 0;
    const auto green = solid(2, 2, 0, 255, 0);
    SDL_Texture* raw = d.display.texels(&raw_key, 0, 2, 2, green);
    d.display.clear();
    d.display.quad(full_quad(1, 1, 1, 1), raw, 2, 2);
    EXPECT_EQ(d.centre()[1], 255);

    struct Case {
        const char* what;
        std::uint32_t format;
        unsigned width, height;
        std::vector<unsigned char> bytes;
    };
    // Each case has fewer bytes than its size needs. Raw 2 x 2 needs 16 and gets 12. DXT1 at 5 x 4
    // rounds up to two blocks, 16 bytes, and gets 8. One DXT5 block needs 16 and gets 8.
    const Case short_cases[] = {
        {"raw rows one pixel short", 0, 2, 2, std::vector<unsigned char>(12, 0)},
        {"DXT1 blocks too few for 5 x 4", 1, 5, 4, red_block},
        {"DXT5 needs 16 bytes a block", 3, 4, 4, red_block},
    };
    // A key of its own for each case, so no cached texture can answer in place of the decode.
    int keys[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Case& c = short_cases[i];
        SCOPED_TRACE(c.what);
        try {
            d.display.texels(&keys[i], c.format, c.width, c.height, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "DDS decode size mismatch");
        }
    }
    // The three are the red, blue and green textures from above; the refused decodes left no
    // entries.
    EXPECT_EQ(d.display.cached_textures(), 3u);
}

}  // namespace
