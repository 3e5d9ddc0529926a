// Small movies written with libavformat for the title movie's tests:
// RGBA raw video (or MPEG-4 video) with optional 16-bit PCM sound, in NUT,
// MP4 or any container FFmpeg can write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_support {

struct MoviePlan {
    std::string container = "nut";
    std::string video_codec = "rawvideo";  // RGBA; "mpeg4" writes YUV 4:2:0
    int width = 16;
    int height = 8;
    int rate = 30;  // frames a second
    int frames = 12;
    int sound_rate = 48000;  // 0: no sound stream
    int sound_tracks = 1;    // 2: the same sound again in a second stream
};

// Byte k of the RGBA picture of frame `index`.
std::uint8_t movie_pixel(int index, std::size_t k);
// Interleaved stereo sample k of the whole sound track.
std::int16_t movie_sample(std::size_t k);

// False with the reason when FFmpeg cannot write it.
bool write_movie(const std::string& path, const MoviePlan& plan, std::string* error = nullptr);

}  // namespace velora::test_support
