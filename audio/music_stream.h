// One Ogg Vorbis music track held whole in memory, decoded on demand,
// looped when asked and resampled to 48 kHz by linear interpolation into
// the mixer's stereo accumulator. Used under the host's audio lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {

// The decoder under the stream: reads of signed 16-bit little-endian
// samples with libvorbisfile's results (bytes, 0 at the end, negative on a
// fault, the hole result for a gap) and the rewind of a looping track.
class MusicDecoder {
public:
    static constexpr long kHole = -3;
    virtual ~MusicDecoder() = default;
    virtual std::uint32_t rate() const = 0;
    virtual std::uint32_t channels() const = 0;
    virtual long read(char* out, int bytes) = 0;
    // 0 on success.
    virtual int rewind() = 0;
};

class MusicStream {
public:
    struct Counters {
        std::uint64_t opens = 0, stops = 0, frames_mixed = 0, loop_restarts = 0, track_ends = 0;
    };

    MusicStream();
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    bool open(std::vector<std::uint8_t> bytes, bool loop, std::string& err);
    // Opens over a decoder of the caller's (tests put a stand-in here).
    bool open_decoder(std::unique_ptr<MusicDecoder> decoder, bool loop, std::string& err);
    bool mix_add(double* accumulator, std::size_t frames, double gain, std::string& err);
    void stop();
    bool playing() const;
    bool decoder_available() const { return true; }
    bool refill(std::string& err);

    const Counters& counters() const { return counters_; }
    std::uint32_t rate() const { return rate_; }
    std::uint32_t channels() const { return channels_; }
    bool is_open() const;
    std::size_t buffered_frames() const;

    struct Impl;

private:
    void clear();
    bool take(std::unique_ptr<MusicDecoder> decoder, bool loop, std::string& err);

    Counters counters_;
    std::uint32_t rate_ = 0;
    std::uint32_t channels_ = 0;
    std::unique_ptr<Impl> impl_;
};

// File name of music track `index` from the game's table of 67 names at
// 0x771AD8; null above 66, or when the entry does not lead to a
// zero-terminated string inside the image.
const char* music_track_name_771ad8(unsigned index);

}  // namespace velora::platform
