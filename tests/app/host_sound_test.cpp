// The host's sound over the accepting presenter: the pump draws from the
// host's menu audio, the sound manager runs once a presented frame, and a
// title-movie request is shown frame by frame with its sound queued until
// a closing request ends it.
#include "app/audio_thread.h"
#include "app/game_host.h"
#include "audio/pc_sound.h"
#include "runtime/native_runtime_context.h"

#include "support/accepting_presenter.h"
#include "support/movie_writer.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;

std::uint64_t g_audio_ns = 0;
std::uint64_t audio_clock() { return g_audio_ns; }

class RecordingOutput final : public runtime::AudioOutput {
public:
    std::vector<short> samples;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>& block, std::string&) override {
        samples.insert(samples.end(), block.begin(), block.end());
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return samples.size() / 2; }
    std::uint32_t queued_frames() const override { return 0; }
};

class MoviePresenter final : public test_support::AcceptingPresenter {
public:
    std::vector<std::pair<unsigned, unsigned char>> movie_frames;  // width, first byte (0 when cleared)
    bool refuse_movie = false;
    bool set_movie_frame(const unsigned char* rgba, unsigned int width, unsigned int) override {
        movie_frames.emplace_back(width, rgba != nullptr ? rgba[0] : 0);
        return !refuse_movie;
    }
};

struct HostSound : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    MoviePresenter presenter;
    RecordingOutput output;
    double movie_clock = 0.0;

    void SetUp() override {
        g_audio_ns = 0;
        host.context = context.get();
        host.presenter = &presenter;
        host.audio_output = &output;
        host.audio_open = true;
        host.audio_clock_ns = audio_clock;
        host.title_movie_clock = [this](bool& resumed) {
            resumed = false;
            return movie_clock;
        };
        std::string err;
        ASSERT_TRUE(host.menu_mixer.load(test_support::write_menu_bank(false, 1000), err)) << err;
        host.menu_mixer.sound_manager = &context->sound;
    }
    void present() { runtime::frame_call(&host, 0x449050, nullptr, 0); }
    // The synthetic movie at the host's movie path, opened by request 1.
    void open_movie(const test_support::TempDir& dir, const test_support::MoviePlan& plan) {
        host.movie_path = dir.file("title.nut");
        std::string err;
        ASSERT_TRUE(test_support::write_movie(host.movie_path, plan, &err)) << err;
        host.title_movie = std::make_unique<platform::TitleMovie>("rawvideo", "nut");
        context->title_movie.id = 1;
    }
};

TEST_F(HostSound, PumpMixesTheMenuAudioAndTicksTheSoundManagerOnceAFrame) {
    context->sound.ready = 1;
    std::string err;
    context->sound.effect_volume = 128;
    ASSERT_TRUE(host.menu_mixer.command(0x800, err)) << err;  // sound 0, looping
    for (int frame = 1; frame <= 8; ++frame) {
        g_audio_ns = static_cast<std::uint64_t>(frame) * 4000000;  // 192 frames a present
        present();
        ASSERT_FALSE(host.host_failure) << host.audio_error;
    }
    EXPECT_EQ(context->sound.counters().ticks, 2u);  // every fourth frame
    EXPECT_EQ(host.presented_frames, 8u);
    EXPECT_EQ(output.samples.size(), 2u * 7u * 192u);  // the first pump starts the clock
    EXPECT_EQ(host.menu_mixer.counters().frames_mixed, 7u * 192u);
    const short level = platform::MenuAudio::store_sample(std::pow(10.0, -300 / 2000.0) * 1000.0);
    EXPECT_EQ(output.samples[0], level);
    EXPECT_EQ(output.samples.back(), level);
}

// The pump needs open audio, an output and a mixer: without any one of them
// it mixes nothing, starts no clock and answers false.
TEST_F(HostSound, APumpWithoutOpenAudioAnOutputOrAMixerMixesNothing) {
    struct Row {
        const char* name;
        bool open, output, mixer;
    };
    runtime::AudioMixer* const mixer = host.menu_audio;
    for (const Row& row : {Row{"closed", false, true, true}, Row{"no output", true, false, true},
                           Row{"no mixer", true, true, false}, Row{"all three", true, true, true}}) {
        SCOPED_TRACE(row.name);
        output.samples.clear();
        host.audio_clock_started = false;
        host.audio_open = row.open;
        host.audio_output = row.output ? &output : nullptr;
        host.menu_audio = row.mixer ? mixer : nullptr;
        g_audio_ns = 4000000;
        const bool all = row.open && row.output && row.mixer;
        EXPECT_EQ(runtime::pump_audio(host), all);
        EXPECT_EQ(host.audio_clock_started, all);
    }
}

TEST_F(HostSound, MovieRequestIsShownFrameByFrameWithItsSoundQueuedUntilClosed) {
    test_support::TempDir dir;
    test_support::MoviePlan plan;
    host.movie_path = dir.file("title.nut");
    std::string err;
    ASSERT_TRUE(test_support::write_movie(host.movie_path, plan, &err)) << err;
    host.title_movie = std::make_unique<platform::TitleMovie>("rawvideo", "nut");

    context->title_movie.id = 1;
    present();
    ASSERT_FALSE(host.host_failure) << host.audio_error;
    ASSERT_TRUE(host.title_movie->is_open());
    ASSERT_EQ(presenter.movie_frames.size(), 1u);
    EXPECT_EQ(presenter.movie_frames[0], std::make_pair(16u, test_support::movie_pixel(0, 0)));
    // The audio clock has not moved: nothing is mixed, all sound waits.
    const std::size_t queued = host.menu_mixer.movie_queued_samples();
    EXPECT_EQ(queued, 2 * host.title_movie->sound_frames());

    present();  // the same frame is due: nothing new to show
    EXPECT_EQ(presenter.movie_frames.size(), 1u);
    for (int k = 1; k <= 3; ++k) {
        movie_clock = k / 30.0 + 0.001;
        present();
        ASSERT_FALSE(host.host_failure) << host.audio_error;
        ASSERT_EQ(presenter.movie_frames.size(), 1u + k);
        EXPECT_EQ(presenter.movie_frames.back().second, test_support::movie_pixel(k, 0));
    }
    EXPECT_EQ(host.movie_decoded_frames, 4u);
    EXPECT_EQ(host.menu_mixer.movie_queued_samples(), 2 * host.title_movie->sound_frames());
    EXPECT_GT(host.menu_mixer.movie_queued_samples(), queued);

    context->title_movie.id = 2;
    context->title_movie.state = 2;
    present();
    EXPECT_FALSE(host.title_movie->is_open());
    EXPECT_EQ(host.menu_mixer.movie_queued_samples(), 0u);
    EXPECT_EQ(presenter.movie_frames.back(), std::make_pair(0u, static_cast<unsigned char>(0)));
    EXPECT_FALSE(host.host_failure);
}

TEST_F(HostSound, UnreadableMovieLeavesItClosedWithItsError) {
    host.movie_path = "/nonexistent/title.bik";
    context->title_movie.id = 5;
    present();
    EXPECT_FALSE(host.title_movie->is_open());
    EXPECT_EQ(host.audio_error, "cannot open original title movie");
    EXPECT_FALSE(host.host_failure);
}

// The movie's clock: the reset hook at each open, the steady clock since the
// open without a clock hook, and a resume after a pause dropping the sound
// queued before it.
TEST_F(HostSound, MovieClockHooksAndAResumeDropTheQueuedSound) {
    test_support::TempDir dir;
    open_movie(dir, {});
    int resets = 0;
    host.title_movie_clock_reset = [&] { ++resets; };
    movie_clock = 0.2;  // seven frames due, and their sound
    const auto before = host.movie_start;
    present();
    ASSERT_FALSE(host.host_failure) << host.audio_error;
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(host.movie_start, before);  // the hook, not the steady clock
    ASSERT_GT(host.menu_mixer.movie_queued_samples(), 0u);
    // Resumed with nothing new due: the queue is emptied and nothing added.
    host.title_movie_clock = [](bool& resumed) {
        resumed = true;
        return 0.2;
    };
    present();
    EXPECT_EQ(host.menu_mixer.movie_queued_samples(), 0u);
    EXPECT_EQ(presenter.movie_frames.size(), 1u);

    // No hooks: a new request takes the steady clock as the start, and the
    // frame due at once (the first) is shown.
    host.title_movie_clock_reset = nullptr;
    host.title_movie_clock = nullptr;
    presenter.movie_frames.clear();
    context->title_movie.id = 2;
    const auto at_open = std::chrono::steady_clock::now();
    present();
    ASSERT_FALSE(host.host_failure) << host.audio_error;
    EXPECT_EQ(resets, 1);
    EXPECT_GE(host.movie_start, at_open);
    ASSERT_EQ(presenter.movie_frames.size(), 1u);
    EXPECT_EQ(presenter.movie_frames[0].second, test_support::movie_pixel(0, 0));
}

// Each failing step of an open movie's frame fails the host and shows no
// frame after it; a frame already failed does not advance the movie.
TEST_F(HostSound, MovieStepsThatFailMarkTheHostFailed) {
    struct Case {
        const char* name;
        double clock;          // the clock hook's answer
        bool refuse_frame;     // the presenter refuses the movie picture
        bool failed_before;    // the host failed before the frame
        bool failed, shown, queued;
        const char* error;     // the host's error text after the frame
    };
    const Case cases[] = {
        {"a clock before the start", -1.0, false, false, true, false, false, "invalid title movie clock"},
        {"a clock that is no number", std::nan(""), false, false, true, false, false, "invalid title movie clock"},
        {"a picture the presenter refuses", 0.2, true, false, true, true, true, ""},
        {"a host failed already", 0.0, false, true, true, false, false, ""},
    };
    std::uint32_t request = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        open_movie(dir, {});
        context->title_movie.id = ++request;
        host.host_failure = c.failed_before;
        host.audio_error.clear();
        presenter.movie_frames.clear();
        presenter.refuse_movie = c.refuse_frame;
        movie_clock = c.clock;
        present();
        EXPECT_EQ(host.host_failure, c.failed);
        EXPECT_EQ(presenter.movie_frames.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(host.audio_error, c.error);
        EXPECT_EQ(host.menu_mixer.movie_queued_samples() != 0, c.queued);
        EXPECT_TRUE(host.title_movie->is_open());
        // A refused picture is not recorded as shown.
        if (c.refuse_frame) { EXPECT_EQ(host.movie_last_frame, ~std::uint64_t{0}); }
        host.host_failure = false;
        presenter.refuse_movie = false;
    }
}

// A movie without sound shows its frames and queues nothing; sound that
// the mixer's queue cannot take fails the host before the frame is shown.
TEST_F(HostSound, MovieSoundIsQueuedOnlyWhenTheMovieHasSoundAndTheQueueTakesIt) {
    {
        test_support::TempDir dir;
        test_support::MoviePlan silent;
        silent.sound_rate = 0;
        open_movie(dir, silent);
        present();
        ASSERT_FALSE(host.host_failure) << host.audio_error;
        EXPECT_FALSE(host.title_movie->has_audio());
        EXPECT_EQ(presenter.movie_frames.size(), 1u);
        EXPECT_EQ(host.menu_mixer.movie_queued_samples(), 0u);
    }
    // Nothing is mixed (the audio clock stands), so the looping movie's sound
    // piles up until the queue refuses it.
    test_support::TempDir dir;
    open_movie(dir, {});
    presenter.movie_frames.clear();
    context->title_movie.id = 7;
    int frame = 0;
    std::size_t shown = 0;
    for (; frame < 200 && !host.host_failure; ++frame) {
        shown = presenter.movie_frames.size();
        movie_clock = frame * 8 / 30.0;
        present();
    }
    ASSERT_TRUE(host.host_failure);
    EXPECT_EQ(host.audio_error, "movie mixer queue stalled or odd stereo count");
    EXPECT_EQ(presenter.movie_frames.size(), shown);  // the failing frame shows nothing
    EXPECT_LE(host.menu_mixer.movie_queued_samples(), platform::MenuAudio::kMovieQueueSamples);
}

}  // namespace
