// The queued SDL sound output under SDL's dummy audio driver.
#include "mac/mac_audio.h"
#include "tests/mac/audio_sdl_session.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velora::mac_runtime::MacAudio;
using velora::mac_runtime::MacAudioOutput;

struct SdlAudio : velora::test::SdlSession {
    SdlAudio() : SdlSession(SDL_INIT_AUDIO) {}
};

std::vector<short> frames(std::size_t count) { return std::vector<short>(count * 2, 0x1234); }

TEST(MacAudio, BlockSizesAgainstTheTwoSecondQueue) {
    SdlAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    MacAudio audio;
    std::string error = "stale";
    ASSERT_TRUE(audio.open(error)) << error;
    EXPECT_TRUE(error.empty());

    // One sample more than two seconds is refused on its own size, whatever
    // the queue holds, and leaves the count alone.
    EXPECT_FALSE(audio.submit(frames(96001), error));
    EXPECT_EQ(error, "macOS audio queue stalled");
    EXPECT_EQ(audio.submitted_frames(), 0u);
    EXPECT_EQ(audio.queued_frames(), 0u);

    // Exactly two seconds on an empty queue is taken.
    ASSERT_TRUE(audio.submit(frames(96000), error)) << error;
    EXPECT_EQ(audio.submitted_frames(), 96000u);
    EXPECT_GT(audio.queued_frames(), 0u);
    EXPECT_LE(audio.queued_frames(), 96000u);

    // A second full block would need the first to have played out.
    EXPECT_FALSE(audio.submit(frames(96000), error));
    EXPECT_EQ(error, "macOS audio queue stalled");
    EXPECT_EQ(audio.submitted_frames(), 96000u);
}

TEST(MacAudio, RefusalsInTheirOrder) {
    SdlAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    MacAudio audio;
    std::string error;
    // Closed: refused before anything else is looked at.
    EXPECT_FALSE(audio.submit(std::vector<short>(3), error));
    EXPECT_EQ(error, "macOS audio output not open");
    EXPECT_EQ(audio.queued_frames(), 0u);

    ASSERT_TRUE(audio.open(error)) << error;
    struct Case {
        std::size_t samples;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {3, false, "odd stereo sample count"},
        {192003, false, "odd stereo sample count"},  // odd comes before the size test
        {0, true, ""},
        {2, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const std::uint64_t before = audio.submitted_frames();
        error.clear();
        EXPECT_EQ(audio.submit(std::vector<short>(c.samples), error), c.accepted);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(audio.submitted_frames(), before + (c.accepted ? c.samples / 2 : 0));
    }

    audio.close();
    EXPECT_FALSE(audio.is_open());
    EXPECT_EQ(audio.queued_frames(), 0u);
    EXPECT_FALSE(audio.submit(frames(1), error));
    EXPECT_EQ(error, "macOS audio output not open");
    audio.close();  // again: nothing
}

// An output SDL cannot open (here its audio is not started) is refused
// with SDL's reason and stays closed.
TEST(MacAudio, AnOutputSdlCannotOpenIsRefusedWithItsReason) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    MacAudio audio;
    std::string error;
    EXPECT_FALSE(audio.open(error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(audio.is_open());
    EXPECT_FALSE(audio.submit(frames(1), error));
    EXPECT_EQ(error, "macOS audio output not open");
}

TEST(MacAudio, ReopeningRestartsTheCountAndDropsTheQueue) {
    SdlAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    MacAudioOutput output;
    velora::runtime::AudioOutput& out = output;
    std::string error;
    ASSERT_TRUE(out.open(error)) << error;
    ASSERT_TRUE(out.submit(frames(48000), error)) << error;
    EXPECT_EQ(out.submitted_frames(), 48000u);
    ASSERT_TRUE(out.open(error)) << error;
    EXPECT_EQ(out.submitted_frames(), 0u);
    EXPECT_EQ(out.queued_frames(), 0u);
    out.close();
    EXPECT_FALSE(out.submit(frames(1), error));
}

}  // namespace
