// The title movie: a Bink file decoded against the host's clock into an
// RGBA picture and 48 kHz signed 16-bit stereo sound, looping by seeking
// back to its start. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {

class TitleMovie {
public:
    TitleMovie();
    // Tests only: admits one more video codec and one more single-file
    // container by their FFmpeg names (no Bink encoder exists to make test
    // movies with).
    TitleMovie(std::string extra_video_codec, std::string extra_container);
    ~TitleMovie();
    TitleMovie(const TitleMovie&) = delete;
    TitleMovie& operator=(const TitleMovie&) = delete;

    bool open(const std::string& path, std::string& err);
    bool advance(double seconds, std::string& err);
    void close();

    bool is_open() const;
    const std::vector<std::uint8_t>& picture() const { return picture_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Interleaved stereo at 48 kHz not yet taken; the host swaps it out.
    std::vector<std::int16_t>& samples() { return samples_; }
    std::uint64_t sound_frames() const { return sound_frames_; }
    bool has_audio() const { return has_audio_; }
    std::uint64_t frames() const { return frames_; }

    struct Av;

private:
    bool fail(std::string& err, const char* text);
    bool sound_packet(std::string& err);

    std::unique_ptr<Av> av_;
    std::vector<std::uint8_t> picture_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::int16_t> samples_;
    std::uint64_t sound_frames_ = 0;
    bool has_audio_ = false;
    std::uint64_t frames_ = 0;
    std::string extra_codec_;
    std::string extra_container_;
};

}  // namespace velora::platform
