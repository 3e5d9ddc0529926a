// The movie codec libraries (FFmpeg's five), opened on first use rather than
// linked: linked, they and the hundred libraries they need cost every
// process of the program and of the test suite most of its start-up, while
// only the title movie and the tests' movie writer use them. Each library is
// opened by the soname of the major version the headers here declare, and
// every function is typed by its declaration in those headers, so the table
// cannot be called with another ABI than the one compiled against.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <cstddef>
#include <string>

namespace velora::platform {

// X(library, function): every function the program and its tests call, by
// the library that exports it. The version entries let a load check that the
// library it found is the one its name promises.
#define VLR_MOVIE_CODEC_FUNCTIONS(X)              \
    X(format, avformat_version)                   \
    X(format, avformat_open_input)                \
    X(format, avformat_find_stream_info)          \
    X(format, av_find_best_stream)                \
    X(format, av_read_frame)                      \
    X(format, av_seek_frame)                      \
    X(format, avformat_close_input)               \
    X(format, avformat_alloc_output_context2)     \
    X(format, avformat_new_stream)                \
    X(format, avformat_write_header)              \
    X(format, av_interleaved_write_frame)         \
    X(format, av_write_trailer)                   \
    X(format, avformat_free_context)              \
    X(format, avio_open)                          \
    X(format, avio_closep)                        \
    X(codec, avcodec_version)                     \
    X(codec, avcodec_descriptor_get_by_name)      \
    X(codec, avcodec_find_decoder)                \
    X(codec, avcodec_find_encoder)                \
    X(codec, avcodec_find_encoder_by_name)        \
    X(codec, avcodec_alloc_context3)              \
    X(codec, avcodec_parameters_to_context)       \
    X(codec, avcodec_parameters_from_context)     \
    X(codec, avcodec_open2)                       \
    X(codec, avcodec_free_context)                \
    X(codec, avcodec_send_packet)                 \
    X(codec, avcodec_receive_frame)               \
    X(codec, avcodec_send_frame)                  \
    X(codec, avcodec_receive_packet)              \
    X(codec, avcodec_flush_buffers)               \
    X(codec, av_packet_alloc)                     \
    X(codec, av_packet_free)                      \
    X(codec, av_packet_unref)                     \
    X(codec, av_packet_rescale_ts)                \
    X(scale, swscale_version)                     \
    X(scale, sws_getCachedContext)                \
    X(scale, sws_scale)                           \
    X(scale, sws_freeContext)                     \
    X(resample, swresample_version)               \
    X(resample, swr_alloc_set_opts2)              \
    X(resample, swr_init)                         \
    X(resample, swr_get_out_samples)              \
    X(resample, swr_convert)                      \
    X(resample, swr_close)                        \
    X(resample, swr_free)                         \
    X(util, avutil_version)                       \
    X(util, av_dict_set)                          \
    X(util, av_dict_free)                         \
    X(util, av_frame_alloc)                       \
    X(util, av_frame_free)                        \
    X(util, av_frame_unref)                       \
    X(util, av_frame_get_buffer)                  \
    X(util, av_channel_layout_default)

// The libraries, in the order their names are kept.
enum class MovieCodecLibraryId : int { format, codec, scale, resample, util };
inline constexpr std::size_t kMovieCodecLibraries = 5;

struct MovieCodecFunctions {
#define VLR_MOVIE_CODEC_MEMBER(library, function) decltype(&::function) function = nullptr;
    VLR_MOVIE_CODEC_FUNCTIONS(VLR_MOVIE_CODEC_MEMBER)
#undef VLR_MOVIE_CODEC_MEMBER
};

using MovieCodecSonames = std::array<std::string, kMovieCodecLibraries>;

// The sonames of the major versions the headers declare
// ("libavformat.so.59", ...).
MovieCodecSonames movie_codec_sonames();

// Opens the named libraries and fills every entry. On failure the table is
// untouched, the libraries this call opened are closed again and `error`
// names the library or function missing. Tests pass other names; the program
// goes through movie_codec_library().
bool load_movie_codec_functions(const MovieCodecSonames& sonames, MovieCodecFunctions& table, std::string& error);

struct MovieCodecLibrary {
    const MovieCodecFunctions* functions = nullptr;  // null when it could not be loaded
    std::string error;                               // why not
};

// The process's one load, made on the first call from any thread; later
// calls return it as it is, failed or not.
const MovieCodecLibrary& movie_codec_library();

}  // namespace velora::platform
