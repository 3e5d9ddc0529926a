// Ogg Vorbis files for tests, encoded here, and a plain decode of any
// bytes through libvorbisfile to compare a player's output against.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test_support {

// `interleaved` holds frames of `channels` samples in -1..1.
std::vector<std::uint8_t> encode_ogg_vorbis(const std::vector<float>& interleaved, int channels, long rate);

// A sine of `frequency` Hz, the same on every channel.
std::vector<float> sine_frames(std::size_t frames, int channels, long rate, double frequency, double amplitude = 0.5);

struct DecodedVorbis {
    bool opened = false;
    long rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved as decoded
    bool failed = false;                // a read other than a hole failed before the end
};
// Reads until the end or a failure; holes are skipped.
DecodedVorbis decode_ogg_vorbis(const std::vector<std::uint8_t>& bytes);

}  // namespace velora::test_support
