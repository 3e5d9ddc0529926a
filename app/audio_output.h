// Where the host's mixed sound goes, and where it comes from.
//
// The audio pump mixes 48 kHz interleaved stereo 16-bit blocks from the
// mixer and hands them to the output; the output counts what it accepted
// and says how much is still waiting to be played, which the pump uses to
// keep latency down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::runtime {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // On failure `error` says why.
    virtual bool open(std::string& error) = 0;
    // Interleaved stereo samples: left, right, left, ...
    virtual bool submit(const std::vector<short>& samples, std::string& error) = 0;
    virtual void close() = 0;
    // Stereo frames accepted since the last open.
    virtual std::uint64_t submitted_frames() const = 0;
    // Stereo frames accepted and not yet played.
    virtual std::uint32_t queued_frames() const = 0;
};

// The mixer the pump draws from: the game's menu audio, which carries every
// voice of the system (menu sounds, the sound manager, movie sound, music).
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Mixes `frames` stereo frames into `pcm` (resized to frames x 2).
    virtual bool mix(unsigned long frames, std::vector<short>& pcm, std::string& error) = 0;
    // Frames mixed since the mixer was created.
    virtual std::uint64_t mixed_frames() const = 0;
};

}  // namespace velora::runtime
