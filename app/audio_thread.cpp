/*
 * Mixes the sound that has fallen due by a clock and submits it to the output, from a thread that
 * pumps about every 4 ms. The loop, the pump and the main thread meet at one recursive lock, and a
 * flag tracks the main thread's hold on it. A pump works out its frames from the time passed, what
 * the mixer has already mixed and what was dropped. Reading sound files is separate and takes no
 * lock.
 */
#include "app/audio_thread.h"

#include "app/app_local.h"
#include "app/profile.h"
#include "install/directories.h"
#include "install/retail_asset_store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace velora::runtime {

namespace {

using app_local::steady_ns;

// Keeps the main thread's hold one level deep: a second acquire does not lock again, so one
// release really frees the recursive lock for the audio thread.
bool g_main_holds = false;  // main thread only
thread_local bool t_audio_thread = false;

constexpr std::uint64_t kSoundFileLimit = 0x4000000;  // 64 MiB

bool pcm_follows_presents() {
    static const bool set = std::getenv("VLR_HOST_PCM") != nullptr;
    return set;
}

}  // namespace

// Recursive because the loop already holds it when pump_audio locks it again.
std::recursive_timed_mutex& audio_mutex() {
    static std::recursive_timed_mutex mutex;
    return mutex;
}

void audio_main_acquire() {
    if (g_main_holds) return;
    audio_mutex().lock();
    g_main_holds = true;
}

void audio_main_release() {
    if (!g_main_holds) return;
    g_main_holds = false;
    audio_mutex().unlock();
}

bool audio_main_holds() { return g_main_holds; }

bool on_audio_thread() { return t_audio_thread; }

AudioThread& audio_thread() {
    // The lock is made first so that it outlives the thread object, whose
    // destruction at exit may still have to hand it back.
    audio_mutex();
    static AudioThread thread;
    return thread;
}

void AudioThread::loop(GameHost& host) {
    t_audio_thread = true;
    if (host.audio_thread_start) host.audio_thread_start();
    while (running_.load()) {
        // A bounded wait, so that a stop request is seen even while the
        // main thread keeps the lock longer than one frame. Polled with
        // try_lock: the timed lock goes through a call ThreadSanitizer
        // cannot see, which would hide every ordering the lock gives.
        bool locked = audio_mutex().try_lock();
        for (int k = 0; !locked && k < 10 && running_.load(); ++k) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            locked = audio_mutex().try_lock();
        }
        if (locked) {
            // running_ is read again because a stop may have come during the wait. A failed pump
            // latches failed_, after which the thread goes on looping without pumping until a stop
            // and a new start() clear it.
            if (running_.load() && host.audio_open && !failed_.load()) {
                if (!pump_audio(host)) failed_.store(true);
            }
            audio_mutex().unlock();
            pump_count_.fetch_add(1);
        } else {
            continue;
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(kAudioPumpPeriodNs));
    }
}

void AudioThread::start(GameHost& host) {
    if (running_.load()) return;
    running_.store(true);
    failed_.store(false);
    const bool held_before = audio_main_holds();
    // Taking the lock before the launch keeps the new thread from pumping until the main thread
    // lets go. After a successful start the hold stays, even if there was none before.
    audio_main_acquire();
    try {
        if (host.audio_thread_launcher) {
            stop_function_ = host.audio_thread_launcher([this, &host] { loop(host); });
        } else {
            try {
                thread_ = std::thread([this, &host] { loop(host); });
            } catch (const std::system_error& e) {
                throw std::system_error(e.code(), "thread constructor failed");
            }
        }
    } catch (...) {
        // No thread runs: nothing is left claiming to run, and the lock goes
        // back to where it was.
        running_.store(false);
        if (!held_before) audio_main_release();
        throw;
    }
}

void AudioThread::stop() {
    if (!running_.load()) return;
    const bool held = audio_main_holds();
    if (held) audio_main_release();
    running_.store(false);
    if (stop_function_) {
        std::function<void()> stop_function = std::move(stop_function_);
        // Cleared explicitly because a moved-from function has no defined content, and a leftover
        // one would keep a later stop() from joining thread_.
        stop_function_ = nullptr;
        stop_function();
    } else if (thread_.joinable()) {
        thread_.join();
    }
    if (held) audio_main_acquire();
}

bool pump_audio(GameHost& host) {
    std::lock_guard<std::recursive_timed_mutex> lock(audio_mutex());
    std::optional<ProfileScope> zone;
    if (!on_audio_thread()) zone.emplace(host_zone_key(kHostZoneAudioMix));

    if (!host.audio_open || host.audio_output == nullptr || host.menu_audio == nullptr) return false;
    const std::uint64_t now = host.audio_clock_ns ? host.audio_clock_ns() : steady_ns();
    if (!host.audio_clock_started) {
        host.audio_start_ns = now;
        host.audio_clock_started = true;
    }

    const std::uint64_t mixed = host.menu_audio->mixed_frames();
    std::uint64_t target;
    if (pcm_follows_presents()) {
        // 800 frames a present make 48000 at 60 presents a second; the maximum keeps the target
        // from falling below what is already mixed.
        target = std::max(host.presented_frames * 800, mixed);
    } else {
        const std::uint64_t micros = now > host.audio_start_ns ? (now - host.audio_start_ns) / 1000 : 0;
        // Counted from the start each time, so rounding does not add up: 4000 microseconds give
        // 192 frames.
        target = micros * 6 / 125;  // 48 frames a millisecond
    }
    // Dropped frames were never mixed; without taking them off, the next pump would find them due
    // again.
    const std::uint64_t due = target > host.dropped_frames ? target - host.dropped_frames : 0;
    if (due < mixed) {
        host.audio_error = "audio clock moved backwards";
        return false;
    }

    std::uint64_t frames = due - mixed;
    const std::uint64_t queued = host.audio_output->queued_frames();
    // With 4700 queued and 192 due, 92 are dropped and 100 mixed. If the queue alone is over the
    // ceiling, the minimum limits the drop to the frames due, so the subtraction cannot wrap.
    if (queued + frames > kAudioQueueCeilingFrames) {
        const std::uint64_t excess = std::min(queued + frames - kAudioQueueCeilingFrames, frames);
        host.dropped_frames += excess;
        ++host.drop_events;
        frames -= excess;
    }

    if (!host.menu_audio->mix(static_cast<unsigned long>(frames), host.audio_pcm, host.audio_error)) return false;
    return host.audio_output->submit(host.audio_pcm, host.audio_error);
}

bool read_sound_file(GameHost& host, const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (host.sound_store == nullptr) {
        error = "Sound folder missing";
        return false;
    }
    platform::RetailAssetStore& store = *host.sound_store;
    if (platform::retail_asset_read_relative(store, "Sound/" + name, bytes, kSoundFileLimit, error)) return true;

    bool opened = false;
    const std::vector<std::string> names =
        platform::directory_names(platform::retail_asset_path(store, "Sound"), &opened);
    if (!opened) {
        error = "Sound folder missing";
        return false;
    }
    // The first entry that matches decides, even when reading it fails.
    for (const std::string& entry : names) {
        if (platform::equal_ignoring_ascii_case(entry, name))
            return platform::retail_asset_read_relative(store, "Sound/" + entry, bytes, kSoundFileLimit, error);
    }
    error = "Sound/" + name + " missing";
    return false;
}

}  // namespace velora::runtime
