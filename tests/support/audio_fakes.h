// Sound ends for tests that run the host's audio pump without a device:
// outputs that take every block (one of them counting the frames) and a
// mixer that yields silence and counts what it mixed.
#pragma once

#include "app/audio_output.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_support {

class NullOutput final : public runtime::AudioOutput {
public:
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>&, std::string&) override { return true; }
    void close() override {}
    std::uint64_t submitted_frames() const override { return 0; }
    std::uint32_t queued_frames() const override { return 0; }
};

class CountingOutput final : public runtime::AudioOutput {
public:
    std::uint64_t frames = 0;
    bool open(std::string&) override { return true; }
    bool submit(const std::vector<short>& samples, std::string&) override {
        frames += samples.size() / 2;
        return true;
    }
    void close() override {}
    std::uint64_t submitted_frames() const override { return frames; }
    std::uint32_t queued_frames() const override { return 0; }
};

class SilentMixer final : public runtime::AudioMixer {
public:
    std::uint64_t mixed = 0;
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string&) override {
        pcm.assign(frames * 2, 0);
        mixed += frames;
        return true;
    }
    std::uint64_t mixed_frames() const override { return mixed; }
};

}  // namespace velora::test_support
