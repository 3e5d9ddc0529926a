// The audio thread mixing music, sound-manager and menu voices while the
// main thread loads banks, plays, ticks and presents. Built and run under
// ThreadSanitizer as its own step of the test command.
#include "app/audio_thread.h"
#include "app/game_host.h"
#include "app/profile.h"
#include "audio/pc_sound.h"
#include "runtime/native_runtime_context.h"

#include "support/accepting_presenter.h"
#include "support/ogg_vorbis.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;

class CountingOutput final : public runtime::AudioOutput {
public:
    std::uint64_t frames = 0;
    std::int64_t loud = 0;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>& block, std::string&) override {
        frames += block.size() / 2;
        for (short s : block)
            if (s != 0) ++loud;
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return frames; }
    std::uint32_t queued_frames() const override { return 0; }
};

// The frame profile is the main thread's: a pump there is timed in it, a
// pump on the audio thread is not (the profile is not the audio thread's
// to write).
TEST(HostAudioThreads, OnlyTheMainThreadsPumpsAreTimedInTheFrameProfile) {
    runtime::GameHost host;
    host.audio_open = true;  // no output: the pump fails once it is timed
    runtime::FrameProfile& profile = runtime::frame_profile();
    profile.clear();
    profile.active = true;
    const std::uint64_t key = runtime::host_zone_key(runtime::kHostZoneAudioMix);
    EXPECT_FALSE(runtime::pump_audio(host));
    ASSERT_EQ(profile.buckets[key].calls, 1u);
    runtime::AudioThread& thread = runtime::audio_thread();
    const std::uint64_t pumps = thread.pumps();
    thread.start(host);
    runtime::audio_main_release();
    for (int k = 0; k < 2000 && !thread.failed(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime::audio_main_acquire();
    EXPECT_TRUE(thread.failed());
    EXPECT_GT(thread.pumps(), pumps);
    // A frame presented while the failed thread still runs fails the host,
    // and gives the lock back to the main thread at its end.
    test_support::AcceptingPresenter presenter;
    host.presenter = &presenter;
    EXPECT_FALSE(host.host_failure);
    runtime::present_frame_449050(host);
    EXPECT_TRUE(host.host_failure);
    EXPECT_TRUE(runtime::audio_main_holds());
    thread.stop();
    runtime::audio_main_release();
    EXPECT_EQ(profile.buckets[key].calls, 1u);
    profile.clear();
}

// An output whose first block is refused; later ones are taken.
class RefusingFirstOutput final : public runtime::AudioOutput {
public:
    std::atomic<int> submits{0};
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>&, std::string& error) override {
        if (submits.fetch_add(1) == 0) {
            error = "device gone";
            return false;
        }
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return 0; }
    std::uint32_t queued_frames() const override { return 0; }
};

class SilentMixer final : public runtime::AudioMixer {
public:
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string&) override {
        pcm.assign(2 * frames, 0);
        mixed_ += frames;
        return true;
    }
    std::uint64_t mixed_frames() const override { return mixed_; }

private:
    std::uint64_t mixed_ = 0;
};

// Once a pump has failed the thread goes on taking the lock on its period
// but mixes and submits nothing more: the host reports the failure at its
// next present.
TEST(HostAudioThreads, AFailedThreadPumpsNoMore) {
    runtime::GameHost host;
    RefusingFirstOutput output;
    SilentMixer mixer;
    host.audio_open = true;
    host.audio_output = &output;
    host.menu_audio = &mixer;
    runtime::AudioThread& thread = runtime::audio_thread();
    thread.start(host);
    runtime::audio_main_release();
    for (int k = 0; k < 2000 && !thread.failed(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(thread.failed());
    const std::uint64_t pumps = thread.pumps();
    for (int k = 0; k < 2000 && thread.pumps() < pumps + 4; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime::audio_main_acquire();
    thread.stop();
    runtime::audio_main_release();
    EXPECT_GE(thread.pumps(), pumps + 4);
    EXPECT_EQ(output.submits.load(), 1);
    EXPECT_EQ(host.audio_error, "device gone");
}

// With audio closed the thread keeps its period but never pumps, so it
// never fails on the closed device.
TEST(HostAudioThreads, ClosedAudioIsNeverPumped) {
    runtime::GameHost host;
    RefusingFirstOutput output;
    SilentMixer mixer;
    host.audio_open = false;
    host.audio_output = &output;
    host.menu_audio = &mixer;
    runtime::AudioThread& thread = runtime::audio_thread();
    const std::uint64_t pumps = thread.pumps();
    thread.start(host);
    runtime::audio_main_release();
    for (int k = 0; k < 2000 && thread.pumps() < pumps + 4; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime::audio_main_acquire();
    thread.stop();
    runtime::audio_main_release();
    EXPECT_GE(thread.pumps(), pumps + 4);
    EXPECT_FALSE(thread.failed());
    EXPECT_EQ(output.submits.load(), 0);
    EXPECT_FALSE(host.audio_clock_started);
}

TEST(HostAudioThreads, AudioThreadMixesWhileTheMainThreadLoadsPlaysAndTicks) {
    std::string err;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&err)) << err;
    const platform::SoundTables& tables = platform::image_sound_tables();
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    test_support::SlowPresenter presenter;
    CountingOutput output;
    host.context = context.get();
    host.presenter = &presenter;
    host.audio_output = &output;
    host.audio_open = true;
    ASSERT_TRUE(host.menu_mixer.load(test_support::write_menu_bank(false, 800), err)) << err;

    platform::PcSound& sound = context->sound;
    sound.reader = [&tables](const std::string& name, std::vector<std::uint8_t>& bytes, std::string&) {
        for (const platform::SoundBankRecord& bank : tables.banks) {
            if (bank.name != name) continue;
            std::vector<test_support::SoundBankEntry> entries;
            for (std::uint32_t k = 0; k < bank.count; ++k)
                entries.push_back({tables.bank_ids[bank.first + k], test_support::ramp_samples(400, -200, 1)});
            bytes = test_support::write_sound_bank(entries);
            return true;
        }
        return false;
    };
    sound.ready = 1;
    sound.boot_424600();
    host.menu_mixer.sound_manager = &sound;
    const auto music = test_support::encode_ogg_vorbis(test_support::sine_frames(22050, 2, 44100, 330.0), 2, 44100);

    runtime::audio_thread().start(host);
    for (std::uint32_t frame = 0; frame < 160; ++frame) {
        // The main thread holds the audio lock here, as it does while the
        // game runs.
        const std::uint32_t bank = (frame / 16) % 8;
        sound.request_427700(bank | ((frame / 16) % 3) << 8);
        for (std::uint32_t id = 14 * bank; id < 14 * bank + 4; ++id) sound.effect_42f0d0(id | 0x800);
        if (frame % 7 == 0) sound.effect_42f0d0(14 * bank | 0x8000);
        sound.ics_42eff0(frame % 17, 0x100 + frame % 25, 0xA5000000);
        sound.ics_42eff0(frame % 17, frame, 0xA6000000);
        host.menu_mixer.command(frame % 3 == 0 ? 0x800 : 1, err);
        if (frame % 40 == 0) host.menu_mixer.music().open(music, frame % 80 == 0, err);
        if (frame % 40 == 30) host.menu_mixer.music().stop();
        if (frame % 50 == 49) {
            host.menu_mixer.load(test_support::write_menu_bank(false, 600), err);
            host.menu_mixer.stop_effects();
        }
        runtime::frame_call(&host, 0x449050, nullptr, 0);
        ASSERT_FALSE(host.host_failure) << host.audio_error;
    }
    runtime::audio_thread().stop();
    runtime::audio_main_release();

    EXPECT_FALSE(runtime::audio_thread().failed());
    EXPECT_GT(runtime::audio_thread().pumps(), 20u);
    EXPECT_GT(output.frames, 48u * 100u);
    EXPECT_GT(output.loud, 0);
    EXPECT_EQ(host.presented_frames, 160u);
    EXPECT_EQ(sound.counters().ticks, 40u);
    EXPECT_GT(sound.counters().loads, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
