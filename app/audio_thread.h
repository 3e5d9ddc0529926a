// The audio lock, the audio thread and the pump that feeds the sound output.
//
// The mixer and the game's sound state are shared by the main thread and the
// audio thread, so both work under one process-wide recursive lock. The
// main thread holds it at all times except while it presents a frame; the
// audio thread takes it around each pump, so mixing runs while the main
// thread presents.
#pragma once

#include "app/game_host.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velora::runtime {

// Timed, so that the audio thread can notice a stop request while it waits.
std::recursive_timed_mutex& audio_mutex();
// The main thread's hold on the audio lock; acquiring twice or releasing
// without a hold does nothing.
void audio_main_acquire();
void audio_main_release();
bool audio_main_holds();

// The output queue is kept within 100 ms of sound; later frames are dropped.
inline constexpr std::uint32_t kAudioQueueCeilingFrames = 4800;
inline constexpr std::uint64_t kAudioPumpPeriodNs = 4000000;

class AudioThread {
public:
    AudioThread() = default;
    ~AudioThread() { stop(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void start(GameHost& host);
    void stop();

    bool running() const { return running_.load(); }
    bool failed() const { return failed_.load(); }
    std::uint64_t pumps() const { return pump_count_.load(); }

private:
    void loop(GameHost& host);

    std::thread thread_;
    std::function<void()> stop_function_;
    std::atomic<bool> running_{false};
    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> pump_count_{0};
};
AudioThread& audio_thread();

// True on the thread that runs the pump loop.
bool on_audio_thread();

// Mixes the frames that are due and hands them to the output; true when the
// output took them.
bool pump_audio(GameHost& host);

// A file of the installation's Sound folder, its name matched ignoring
// letter case when the exact one is missing.
bool read_sound_file(GameHost& host, const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace velora::runtime
