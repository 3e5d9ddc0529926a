// The audio pump on a fake output, mixer and clock; the audio thread and
// its hand-over of the audio lock; sound files of the installation.
#include "app/audio_thread.h"
#include "app/profile.h"
#include "tests/support/synthetic_install.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::runtime;

struct FakeOutput : AudioOutput {
    std::uint32_t queued = 0;
    bool accept = true;
    std::vector<std::size_t> blocks;  // samples per accepted block
    std::uint64_t frames = 0;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>& samples, std::string& error) override {
        if (!accept) {
            error = "output refused";
            return false;
        }
        blocks.push_back(samples.size());
        frames += samples.size() / 2;
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return frames; }
    std::uint32_t queued_frames() const override { return queued; }
};

struct FakeMixer : AudioMixer {
    std::uint64_t mixed = 0;
    std::atomic<int> calls{0};
    bool fail = false;
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string& error) override {
        ++calls;
        if (fail) {
            error = "mixer refused";
            return false;
        }
        pcm.assign(frames * 2, 7);
        mixed += frames;
        return true;
    }
    std::uint64_t mixed_frames() const override { return mixed; }
};

std::uint64_t g_now = 0;
std::uint64_t fake_now() { return g_now; }
constexpr std::uint64_t kMs = 1000000;

struct PumpHost {
    FakeOutput output;
    FakeMixer mixer;
    GameHost host;
    PumpHost() {
        g_now = 5000 * kMs;
        host.audio_output = &output;
        host.menu_audio = &mixer;
        host.audio_open = true;
        host.audio_clock_ns = &fake_now;
    }
};

TEST(AudioPump, FirstPumpStartsTheClockAndMixesNothing) {
    PumpHost p;
    ASSERT_TRUE(pump_audio(p.host)) << p.host.audio_error;
    EXPECT_TRUE(p.host.audio_clock_started);
    EXPECT_EQ(p.host.audio_start_ns, g_now);
    EXPECT_EQ(p.mixer.mixed, 0u);
    ASSERT_EQ(p.output.blocks.size(), 1u);
    EXPECT_EQ(p.output.blocks[0], 0u);

    // 48 frames a millisecond from then on.
    g_now += 10 * kMs + 999;  // part of a microsecond more is not a frame more
    ASSERT_TRUE(pump_audio(p.host)) << p.host.audio_error;
    EXPECT_EQ(p.mixer.mixed, 480u);
    EXPECT_EQ(p.output.blocks.back(), 960u);
}

TEST(AudioPump, FramesBeyondTheQueueCeilingAreDropped) {
    PumpHost p;
    ASSERT_TRUE(pump_audio(p.host));
    struct Step {
        std::uint64_t advance_ms;
        std::uint32_t queued;
        std::uint64_t mixed;       // frames mixed by this pump
        std::uint64_t dropped;     // total dropped after it
        std::uint64_t drop_events; // total after it
    };
    const Step steps[] = {
        {25, 4000, 800, 400, 1},  // 1,200 due, 4,000 queued: 400 late frames go
        {25, 0, 1200, 400, 1},    // the dropped frames are never mixed later
        {10, 4800, 0, 880, 2},    // a full queue takes nothing: all 480 go
        {10, 6000, 0, 1360, 3},   // never more than is due
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance_ms);
        g_now += s.advance_ms * kMs;
        p.output.queued = s.queued;
        const std::uint64_t before = p.mixer.mixed;
        ASSERT_TRUE(pump_audio(p.host)) << p.host.audio_error;
        EXPECT_EQ(p.mixer.mixed - before, s.mixed);
        EXPECT_EQ(p.output.blocks.back(), s.mixed * 2);
        EXPECT_EQ(p.host.dropped_frames, s.dropped);
        EXPECT_EQ(p.host.drop_events, s.drop_events);
        // Mixed and dropped together always match the wall clock.
        EXPECT_EQ(p.mixer.mixed + p.host.dropped_frames, (g_now - p.host.audio_start_ns) / 1000 * 6 / 125);
    }
}

TEST(AudioPump, Refusals) {
    {
        PumpHost p;
        p.host.audio_open = false;
        EXPECT_FALSE(pump_audio(p.host));
        EXPECT_FALSE(p.host.audio_clock_started);
    }
    {
        PumpHost p;
        p.host.audio_output = nullptr;
        EXPECT_FALSE(pump_audio(p.host));
    }
    {
        PumpHost p;
        ASSERT_TRUE(pump_audio(p.host));
        p.mixer.mixed = 100;  // more mixed than the clock has made due
        EXPECT_FALSE(pump_audio(p.host));
        EXPECT_EQ(p.host.audio_error, "audio clock moved backwards");
        EXPECT_EQ(p.mixer.calls, 1);
    }
    {
        PumpHost p;
        p.mixer.fail = true;
        EXPECT_FALSE(pump_audio(p.host));
        EXPECT_EQ(p.host.audio_error, "mixer refused");
        EXPECT_TRUE(p.output.blocks.empty());
    }
    {
        PumpHost p;
        p.output.accept = false;
        EXPECT_FALSE(pump_audio(p.host));
        EXPECT_EQ(p.host.audio_error, "output refused");
    }
}

TEST(AudioPump, PresentedFramesDriveTheTargetWhenAsked) {
    // The switch is read once per process: the case runs in a child that
    // starts with it set, whatever this process has read already.
    if (std::getenv("VLR_HOST_PCM") == nullptr) {
        const velora::test_support::RunResult r = velora::test_support::run_process(
            {velora::test_support::self_exe(), "--gtest_filter=AudioPump.PresentedFramesDriveTheTargetWhenAsked"},
            {"VLR_HOST_PCM=1"}, {}, 60000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return;
    }
    PumpHost p;
    p.host.presented_frames = 100;
    ASSERT_TRUE(pump_audio(p.host)) << p.host.audio_error;
    // 80,000 frames are due at once: the queue ceiling lets 4,800 through.
    EXPECT_EQ(p.mixer.mixed + p.host.dropped_frames, 80000u);
    EXPECT_EQ(p.mixer.mixed, kAudioQueueCeilingFrames);
    // The wall clock changes nothing; a present adds 800 frames.
    g_now += 1000 * kMs;
    p.host.presented_frames = 101;
    ASSERT_TRUE(pump_audio(p.host)) << p.host.audio_error;
    EXPECT_EQ(p.mixer.mixed + p.host.dropped_frames, 80800u);
}

// Waits, up to a generous bound, for a condition another thread makes true.
template <class F>
bool eventually(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(AudioThread, StopWithoutStartDoesNothing) {
    AudioThread thread;
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(audio_main_holds());
    EXPECT_EQ(thread.pumps(), 0u);
}

TEST(AudioThread, PumpsOnlyWhileTheMainThreadLetsGo) {
    PumpHost p;
    p.host.audio_clock_ns = nullptr;  // the real clock: the thread pumps at its own pace
    std::thread::id hook_thread;
    p.host.audio_thread_start = [&] { hook_thread = std::this_thread::get_id(); };
    AudioThread& thread = audio_thread();
    thread.start(p.host);
    ASSERT_TRUE(thread.running());
    EXPECT_TRUE(audio_main_holds());
    thread.start(p.host);  // running: nothing more

    // The main thread's present window: the lock is free and the thread pumps.
    audio_main_release();
    ASSERT_TRUE(eventually([&] { return thread.pumps() >= 3; }));
    audio_main_acquire();
    // Taking the lock back waits for the pump in progress, so from here the
    // mixer is the main thread's alone.
    const int calls = p.mixer.calls;
    const std::uint64_t pumps = thread.pumps();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(p.mixer.calls, calls);
    EXPECT_LE(thread.pumps(), pumps + 1);  // a pass that had finished mixing may still count itself

    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_TRUE(audio_main_holds());  // given back as it was
    EXPECT_NE(hook_thread, std::thread::id());
    EXPECT_NE(hook_thread, std::this_thread::get_id());
    EXPECT_FALSE(thread.failed());
    audio_main_release();
}

TEST(AudioThread, FailureStopsPumpingUntilTheNextStart) {
    PumpHost p;
    p.host.audio_clock_ns = nullptr;
    p.mixer.fail = true;
    AudioThread& thread = audio_thread();
    thread.start(p.host);
    audio_main_release();
    ASSERT_TRUE(eventually([&] { return thread.failed() && thread.pumps() >= 3; }));
    EXPECT_EQ(p.mixer.calls, 1);  // the pump that failed was the last
    EXPECT_EQ(p.host.audio_error, "mixer refused");
    thread.stop();
    EXPECT_FALSE(audio_main_holds());  // not held at the stop, not taken again

    p.mixer.fail = false;
    thread.start(p.host);
    EXPECT_FALSE(thread.failed());
    audio_main_release();
    ASSERT_TRUE(eventually([&] { return p.mixer.calls >= 2; }));
    thread.stop();
}

TEST(AudioThread, LauncherRunsTheLoopAndStopsIt) {
    PumpHost p;
    p.host.audio_clock_ns = nullptr;
    std::thread launched;
    int stops = 0;
    p.host.audio_thread_launcher = [&](std::function<void()> loop) {
        launched = std::thread(std::move(loop));
        return std::function<void()>([&] {
            ++stops;
            launched.join();
        });
    };
    AudioThread& thread = audio_thread();
    thread.start(p.host);
    audio_main_release();
    ASSERT_TRUE(eventually([&] { return thread.pumps() >= 1; }));
    thread.stop();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(launched.joinable());
    thread.stop();  // again: nothing
    EXPECT_EQ(stops, 1);
}

TEST(AudioThread, StopReturnsWhileTheLockIsHeldTwice) {
    PumpHost p;
    p.host.audio_clock_ns = nullptr;
    AudioThread& thread = audio_thread();
    thread.start(p.host);
    // A menu sound callback on the main thread takes the lock again; a stop
    // from inside it still ends the thread instead of waiting forever.
    audio_mutex().lock();
    thread.stop();
    EXPECT_FALSE(thread.running());
    audio_mutex().unlock();
    audio_main_release();
}

TEST(AudioThread, ALauncherThatFailsLeavesNothingRunning) {
    PumpHost p;
    p.host.audio_thread_launcher = [](std::function<void()>) -> std::function<void()> {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread constructor failed");
    };
    AudioThread& thread = audio_thread();
    EXPECT_THROW(thread.start(p.host), std::system_error);
    EXPECT_FALSE(thread.running());
    EXPECT_FALSE(audio_main_holds());
}

// The frame profile times the pumps of the main thread (the frame and menu
// callbacks) as the host's audio zone; the audio thread's own pumps run
// outside any frame and are left out.
TEST(AudioPump, TimedInTheFrameProfileOnlyOffTheAudioThread) {
    const std::uint64_t key = (std::uint64_t{3} << 56) | 5;  // host zone 5
    FrameProfile& profile = frame_profile();
    profile.clear();
    profile.frame_start(true, 16);
    PumpHost main_side;
    ASSERT_TRUE(pump_audio(main_side.host)) << main_side.host.audio_error;
    ASSERT_EQ(profile.buckets.count(key), 1u);
    EXPECT_EQ(profile.buckets[key].calls, 1u);

    PumpHost threaded;
    threaded.host.audio_clock_ns = nullptr;
    AudioThread& thread = audio_thread();
    thread.start(threaded.host);
    audio_main_release();
    ASSERT_TRUE(eventually([&] { return threaded.mixer.calls >= 3; }));
    thread.stop();
    EXPECT_EQ(profile.buckets[key].calls, 1u);
    profile.clear();
}

TEST(SoundFiles, ExactThenAnyLetterCase) {
    velora::test_support::OpenedInstall opened;
    opened.install.write("Sound/MENU.PAK", "menu bank");
    opened.install.write("Sound/fe.pak", "frontend bank");
    GameHost host;
    host.sound_store = &opened.store;
    struct Case {
        const char* name;
        bool found;
        const char* content;
    };
    const Case cases[] = {
        {"MENU.PAK", true, "menu bank"},
        {"menu.pak", true, "menu bank"},
        {"FE.PAK", true, "frontend bank"},
        {"none.pak", false, "Sound/none.pak missing"},
        {"../Scripts/bin/Races.bin", false, "Sound/../Scripts/bin/Races.bin missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_EQ(read_sound_file(host, c.name, bytes, error), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
        } else {
            EXPECT_EQ(error, c.content);
        }
    }
}

TEST(SoundFiles, AtMostSixtyFourMebibytes) {
    velora::test_support::OpenedInstall opened;
    opened.install.write("Sound/EDGE.PAK", "");
    opened.install.write("Sound/OVER.PAK", "");
    // Sparse files: the size is all that matters here.
    std::filesystem::resize_file(opened.install.path("Sound/EDGE.PAK"), 0x4000000);
    std::filesystem::resize_file(opened.install.path("Sound/OVER.PAK"), 0x4000001);
    GameHost host;
    host.sound_store = &opened.store;
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"EDGE.PAK", true}, {"edge.pak", true}, {"OVER.PAK", false}, {"over.pak", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_EQ(read_sound_file(host, c.name, bytes, error), c.found) << error;
        EXPECT_EQ(bytes.size(), c.found ? 0x4000000u : 0u);
        if (!c.found) {
            EXPECT_EQ(error, "retail file exceeds size limit");
        }
    }
}

TEST(SoundFiles, NoSoundFolder) {
    velora::test_support::OpenedInstall opened;
    GameHost host;
    host.sound_store = &opened.store;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(read_sound_file(host, "menu.pak", bytes, error));
    EXPECT_EQ(error, "Sound folder missing");
    GameHost without;
    EXPECT_FALSE(read_sound_file(without, "menu.pak", bytes, error));
    EXPECT_EQ(error, "Sound folder missing");
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
