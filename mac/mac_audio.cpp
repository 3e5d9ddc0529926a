/*
 * Plays mixed sound through one SDL device handle that is fed by queueing, not by a callback.
 * Opening starts playback at once, submitting appends a block and counts its frames, and closing
 * throws away what has not played. A zero handle means closed, and every call tests it before
 * touching SDL. Failures return false with the reason in `error`.
 */
#include "mac/mac_audio.h"

#include <SDL.h>

namespace velora::mac_runtime {

MacAudio::~MacAudio() { close(); }

bool MacAudio::open(std::string& error) {
    // Opening again first drops the earlier device and its queue.
    close();
    error.clear();
    submitted_ = 0;

    SDL_AudioSpec desired{};
    desired.freq = kAudioRate;
    desired.format = AUDIO_S16LSB;
    desired.channels = kAudioChannels;
    desired.samples = kAudioDeviceFrames;
    desired.callback = nullptr;  // queued mode
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (id == 0) {
        error = SDL_GetError();
        return false;
    }
    if (obtained.freq != kAudioRate || obtained.format != AUDIO_S16LSB || obtained.channels != kAudioChannels) {
        SDL_CloseAudioDevice(id);
        error = "macOS audio requires 48 kHz stereo S16";
        return false;
    }
    device_ = id;
    // SDL opens a device paused, so without this the queue would fill and never play.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

bool MacAudio::submit(const std::vector<short>& samples, std::string& error) {
    if (device_ == 0) {
        error = "macOS audio output not open";
        return false;
    }
    if (samples.size() % 2 != 0) {
        error = "odd stereo sample count";
        return false;
    }
    // Sizes in 64 bits: the block's byte count cannot wrap before the test.
    const std::uint64_t bytes = static_cast<std::uint64_t>(samples.size()) * sizeof(short);
    const std::uint64_t queued = SDL_GetQueuedAudioSize(device_);
    // A 1024-frame block is 4096 bytes: 93 of them fit the limit, and a 94th is refused until some
    // have played.
    if (bytes > kAudioQueueLimitBytes || bytes + queued > kAudioQueueLimitBytes) {
        error = "macOS audio queue stalled";
        return false;
    }
    if (samples.empty()) return true;
    if (SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(bytes)) != 0) {
        error = SDL_GetError();
        return false;
    }
    submitted_ += samples.size() / 2;
    return true;
}

void MacAudio::close() {
    if (device_ == 0) return;
    SDL_ClearQueuedAudio(device_);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

std::uint32_t MacAudio::queued_frames() const {
    if (device_ == 0) return 0;
    return SDL_GetQueuedAudioSize(device_) / kAudioFrameBytes;
}

}  // namespace velora::mac_runtime
