// The host's sound output: an SDL audio device opened in queued mode at
// 48 kHz, signed 16-bit stereo. Each mixed block is appended to the device's
// queue; SDL plays the queue on its own thread.
#pragma once

#include "app/audio_output.h"

#include <SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velora::mac_runtime {

inline constexpr int kAudioRate = 48000;
inline constexpr int kAudioChannels = 2;
inline constexpr std::uint32_t kAudioFrameBytes = 4;
inline constexpr std::uint16_t kAudioDeviceFrames = 1024;
// Two seconds of sound: a block, together with what is still queued, may not
// exceed this, so a device that stopped playing cannot grow the queue
// without bound.
inline constexpr std::uint32_t kAudioQueueLimitBytes = 384000;

class MacAudio {
public:
    MacAudio() = default;
    ~MacAudio();
    MacAudio(const MacAudio&) = delete;
    MacAudio& operator=(const MacAudio&) = delete;

    bool open(std::string& error);
    bool submit(const std::vector<short>& samples, std::string& error);
    void close();
    std::uint32_t queued_frames() const;
    std::uint64_t submitted_frames() const { return submitted_; }
    bool is_open() const { return device_ != 0; }

private:
    SDL_AudioDeviceID device_ = 0;  // 0: closed, never a device SDL opened
    std::uint64_t submitted_ = 0;
};

// The AudioOutput that main hands to the host.
class MacAudioOutput final : public runtime::AudioOutput {
public:
    bool open(std::string& error) override { return audio_.open(error); }
    bool submit(const std::vector<short>& samples, std::string& error) override {
        return audio_.submit(samples, error);
    }
    void close() override { audio_.close(); }
    std::uint64_t submitted_frames() const override { return audio_.submitted_frames(); }
    std::uint32_t queued_frames() const override { return audio_.queued_frames(); }

private:
    MacAudio audio_;
};

}  // namespace velora::mac_runtime
