// The per-frame paths (the audio pump, and presenting with the frame's
// picture re-uploaded) allocate nothing from the C++ heap once warm.
#include "app/audio_thread.h"
#include "mac/sdl_display.h"
#include "tests/mac/audio_sdl_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t t_allocations = 0;
}

void* operator new(std::size_t size) {
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The no-throw form too, so that what it gives is freed by the delete
// above and not by another allocator's.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace velora::runtime;

struct QuietOutput : AudioOutput {
    std::uint32_t queued = 0;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>&, std::string&) override { return true; }
    void close() override {}
    std::uint64_t submitted_frames() const override { return 0; }
    std::uint32_t queued_frames() const override { return queued; }
};

struct SilentMixer : AudioMixer {
    std::uint64_t mixed = 0;
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string&) override {
        pcm.resize(frames * 2);
        mixed += frames;
        return true;
    }
    std::uint64_t mixed_frames() const override { return mixed; }
};

std::uint64_t g_now = 0;
std::uint64_t fake_now() { return g_now; }

TEST(FrameAllocations, AudioPumpOnceWarm) {
    QuietOutput output;
    SilentMixer mixer;
    GameHost host;
    host.audio_output = &output;
    host.menu_audio = &mixer;
    host.audio_open = true;
    host.audio_clock_ns = &fake_now;
    ASSERT_TRUE(pump_audio(host));
    const std::size_t cold = t_allocations;
    g_now += 200000000;  // far more than the queue ceiling: the largest block
    ASSERT_TRUE(pump_audio(host));
    ASSERT_GT(t_allocations, cold);  // the counter sees the block's first growth

    const std::size_t before = t_allocations;
    for (int i = 0; i < 100; ++i) {
        g_now += 4000000 + static_cast<std::uint64_t>(i) * 1000;
        output.queued = static_cast<std::uint32_t>(i * 97 % 6000);
        ASSERT_TRUE(pump_audio(host)) << host.audio_error;
    }
    EXPECT_EQ(t_allocations, before);
}

TEST(FrameAllocations, PresentWithTheFrameReuploaded) {
    velora::test::SdlSession sdl(SDL_INIT_VIDEO);
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    unsetenv("VLR_MAC_SCREENSHOT_DIR");
    velora::mac_runtime::SdlDisplay display;
    std::string error;
    ASSERT_TRUE(display.open(64, 48, error)) << error;
    display.set_clock(velora::mac_runtime::DisplayClock{
        nullptr, [](void*) { return std::uint64_t{1000000000}; }, [](void*, std::uint64_t) {}});
    std::vector<unsigned char> frame(32 * 24 * 4, 200);
    display.rgba(&frame, frame.data(), 32, 24, 0, 0, 64, 48, true);  // first sight of the key
    ASSERT_TRUE(display.present(error)) << error;

    const std::size_t before = t_allocations;
    for (int i = 0; i < 20; ++i) {
        display.clear();
        frame[0] = static_cast<unsigned char>(i);
        display.rgba(&frame, frame.data(), 32, 24, 0, 0, 64, 48, true);
        ASSERT_TRUE(display.present(error)) << error;
    }
    EXPECT_EQ(t_allocations, before);
}

}  // namespace
