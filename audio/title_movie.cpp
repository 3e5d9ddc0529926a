/*
 * Plays a looping movie by decoding it on demand through a runtime-loaded FFmpeg function table. A
 * successful open() has already decoded the first picture through advance(), which the caller then
 * drives with a running clock. advance() pulls packets from the file, turns video frames into RGBA
 * in picture_ and hands sound packets to sound_packet(), which appends 48 kHz stereo 16-bit
 * samples to samples_. At the end of the file it rewinds, while frames_ keeps counting across
 * loops so that the clock never has to restart.
 */
#include "audio/title_movie.h"

#include "audio/movie_codec_library.h"

#include <cmath>

namespace velora::platform {

namespace {

// Single-file demuxers only: a playlist, a concat list or an image
// sequence would let the "movie" name other files.
constexpr const char* kContainers = "bink,mov";
// Counts interleaved values, so 192000 samples are 96000 stereo frames, or two seconds at 48 kHz.
constexpr std::size_t kSoundCapSamples = 192000;
constexpr int kSoundCapFrames = 96000;

}  // namespace

// Owns every FFmpeg handle of one open movie. All handles start null, so open() can give up at any
// step and the destructor still releases just what exists. Copying is deleted because two owners
// would free the same handles. The function table is held by reference and must outlive this
// object.
struct TitleMovie::Av {
    explicit Av(const MovieCodecFunctions& functions) : f(functions) {}
    Av(const Av&) = delete;
    Av& operator=(const Av&) = delete;

    const MovieCodecFunctions& f;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int video_index = -1;
    // Video frames per second; advance() uses it to turn the clock into a frame number.
    double rate = 0.0;
    // True from the moment the video decoder is told there is no more input until the rewind
    // flushes it.
    bool draining = false;
    AVCodecContext* audio = nullptr;
    AVFrame* audio_frame = nullptr;
    SwrContext* resampler = nullptr;
    int audio_index = -1;

    // These FFmpeg calls accept null handles, so a partly built object needs no checks here.
    ~Av() {
        f.sws_freeContext(scaler);
        f.av_packet_free(&packet);
        f.av_frame_free(&frame);
        f.swr_free(&resampler);
        f.av_frame_free(&audio_frame);
        f.avcodec_free_context(&video);
        f.avcodec_free_context(&audio);
        f.avformat_close_input(&format);
    }
};

TitleMovie::TitleMovie() = default;
TitleMovie::TitleMovie(std::string extra_video_codec, std::string extra_container)
    : extra_codec_(std::move(extra_video_codec)), extra_container_(std::move(extra_container)) {}
// Defined below Av, because destroying the held object needs its complete type.
TitleMovie::~TitleMovie() { close(); }

// A failed open() closes again, so it reports false here; a failed advance() leaves the movie
// open.
bool TitleMovie::is_open() const { return av_ != nullptr; }

// Returns false so that a caller can set the message and leave in one statement.
bool TitleMovie::fail(std::string& err, const char* text) {
    err = text;
    return false;
}

// Can be called repeatedly or with nothing open. Clearing frames_ matters for the next movie,
// whose clock starts again at zero.
void TitleMovie::close() {
    av_.reset();
    picture_.clear();
    samples_.clear();
    width_ = height_ = 0;
    sound_frames_ = 0;
    has_audio_ = false;
    frames_ = 0;
}

bool TitleMovie::open(const std::string& path, std::string& err) {
    close();
    err.clear();
    // The lambda gives the many early returns one common exit, where a failure is cleaned up.
    const bool ok = [&]() -> bool {
        const MovieCodecLibrary& library = movie_codec_library();
        if (library.functions == nullptr) {
            err = "cannot open original title movie: " + library.error;
            return false;
        }
        const MovieCodecFunctions& f = *library.functions;
        av_ = std::make_unique<Av>(f);
        Av& av = *av_;
        // FFmpeg may take text before a colon as a protocol name, so "intro:1.bik" becomes
        // "file:intro:1.bik". A path without a colon, or one already starting with "file:", is
        // passed unchanged.
        const std::string url =
            path.find(':') != std::string::npos && path.rfind("file:", 0) != 0 ? "file:" + path : path;
        std::string containers = kContainers;
        if (!extra_container_.empty()) containers += "," + extra_container_;
        AVDictionary* options = nullptr;
        // Both whitelists must be in place before the open call, since that is where the protocol
        // and the container are chosen.
        f.av_dict_set(&options, "protocol_whitelist", "file", 0);
        f.av_dict_set(&options, "format_whitelist", containers.c_str(), 0);
        const int opened = f.avformat_open_input(&av.format, url.c_str(), nullptr, &options);
        // The open call leaves unused options in the dictionary, so it is freed whether or not the
        // open succeeded.
        f.av_dict_free(&options);
        if (opened < 0 || f.avformat_find_stream_info(av.format, nullptr) < 0)
            return fail(err, "cannot open original title movie");

        av.video_index = f.av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (av.video_index < 0) return fail(err, "title movie has no video stream");
        AVStream* stream = av.format->streams[av.video_index];
        const AVCodecID id = stream->codecpar->codec_id;
        const AVCodecDescriptor* extra =
            extra_codec_.empty() ? nullptr : f.avcodec_descriptor_get_by_name(extra_codec_.c_str());
        // Accepts Bink video or the one extra codec given to the constructor. An unknown extra
        // name yields a null descriptor and so matches nothing.
        if (id != AV_CODEC_ID_BINKVIDEO && !(extra != nullptr && extra->id == id))
            return fail(err, "title movie is not retail Bink video");
        const AVCodec* decoder = f.avcodec_find_decoder(id);
        if (decoder == nullptr || (av.video = f.avcodec_alloc_context3(decoder)) == nullptr ||
            f.avcodec_parameters_to_context(av.video, stream->codecpar) < 0 ||
            f.avcodec_open2(av.video, decoder, nullptr) < 0)
            return fail(err, "Bink decoder initialization failed");
        // These bounds also limit the RGBA picture allocated below to 1920 * 1080 * 4 = 8294400
        // bytes.
        if (av.video->width < 1 || av.video->width > 1920 || av.video->height < 1 || av.video->height > 1080)
            return fail(err, "title movie dimensions outside bounds");
        width_ = static_cast<std::uint32_t>(av.video->width);
        height_ = static_cast<std::uint32_t>(av.video->height);
        const AVRational r = stream->avg_frame_rate;
        // Dividing as doubles lets a missing rate through to the next check: 0/0 gives NaN and
        // 30/0 infinity, and both are refused. 30000/1001 gives about 29.97.
        av.rate = static_cast<double>(r.num) / static_cast<double>(r.den);
        if (!std::isfinite(av.rate) || !(av.rate > 0.0 && av.rate <= 120.0))
            return fail(err, "invalid title movie rate");
        av.frame = f.av_frame_alloc();
        av.packet = f.av_packet_alloc();
        if (av.frame == nullptr || av.packet == nullptr) return fail(err, "title movie allocation failed");

        // Sound is optional, but a movie that has a sound stream which cannot be decoded or
        // resampled fails to open.
        av.audio_index = f.av_find_best_stream(av.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (av.audio_index >= 0) {
            AVStream* sound = av.format->streams[av.audio_index];
            const AVCodec* sound_decoder = f.avcodec_find_decoder(sound->codecpar->codec_id);
            if (sound_decoder == nullptr || (av.audio = f.avcodec_alloc_context3(sound_decoder)) == nullptr ||
                f.avcodec_parameters_to_context(av.audio, sound->codecpar) < 0 ||
                f.avcodec_open2(av.audio, sound_decoder, nullptr) < 0 ||
                (av.audio_frame = f.av_frame_alloc()) == nullptr)
                return fail(err, "Bink audio initialization failed");
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (f.swr_alloc_set_opts2(&av.resampler, &stereo, AV_SAMPLE_FMT_S16, 48000, &av.audio->ch_layout,
                                    av.audio->sample_fmt, av.audio->sample_rate, 0, nullptr) < 0 ||
                f.swr_init(av.resampler) < 0)
                return fail(err, "Bink audio resampling initialization failed");
            has_audio_ = true;
        } else {
            // Replaces the library's negative error code; packet stream indexes are not negative,
            // so no packet will be taken for sound.
            av.audio_index = -1;
        }
        // Must be sized before advance(), which writes the scaled rows straight into it.
        picture_.assign(std::size_t{width_} * height_ * 4, 0);
        // At time zero one frame is due, so success means the first picture is ready.
        return advance(0.0, err);
    }();
    if (!ok) {
        const std::string keep = err;
        close();
        err = keep;
    }
    return ok;
}

// Decodes one packet into samples_. The packet stays the caller's to release, on failure too.
bool TitleMovie::sound_packet(std::string& err) {
    Av& av = *av_;
    const MovieCodecFunctions& f = av.f;
    if (f.avcodec_send_packet(av.audio, av.packet) < 0) return fail(err, "Bink audio packet rejected");
    for (;;) {
        const int got = f.avcodec_receive_frame(av.audio, av.audio_frame);
        // The decoder has given all it can for this packet, which is the normal way out.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return fail(err, "Bink audio decode failed");
        // An upper bound that includes samples still held in the resampler. The buffer grows to it
        // and is trimmed afterwards: an estimate of 1000 frames with 960 written adds 2000 values,
        // then keeps 1920.
        const int estimate = f.swr_get_out_samples(av.resampler, av.audio_frame->nb_samples);
        // The negative test comes first because the cast to size_t would turn a negative estimate
        // into a huge number. Here samples_ only grows, so it has to be emptied between calls or
        // this limit ends playback.
        if (estimate < 0 || estimate > kSoundCapFrames ||
            samples_.size() + 2 * static_cast<std::size_t>(estimate) > kSoundCapSamples) {
            f.av_frame_unref(av.audio_frame);
            return fail(err, "title audio consumer stalled");
        }
        const std::size_t at = samples_.size();
        samples_.resize(at + 2 * static_cast<std::size_t>(estimate));
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(samples_.data() + at);
        const int written =
            f.swr_convert(av.resampler, &out, estimate, const_cast<const std::uint8_t**>(av.audio_frame->extended_data),
                        av.audio_frame->nb_samples);
        f.av_frame_unref(av.audio_frame);
        if (written < 0) {
            // Drops the space just added, so that unwritten zeros are not heard as sound.
            samples_.resize(at);
            return fail(err, "Bink audio conversion failed");
        }
        samples_.resize(at + 2 * static_cast<std::size_t>(written));
        sound_frames_ += static_cast<std::uint64_t>(written);
    }
}

// Brings picture_ up to the given time, in seconds since the start. An earlier time than before
// leaves the picture as it is. True can also mean that the movie is still catching up.
bool TitleMovie::advance(double seconds, std::string& err) {
    err.clear();
    // The one-day limit, with at most 120 frames per second, keeps the conversion to an integer
    // below well in range.
    if (!av_ || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0)
        return fail(err, "invalid title movie clock");
    Av& av = *av_;
    const MovieCodecFunctions& f = av.f;
    // Frame 1 is due at time zero. At 30 frames per second, 0.5 seconds gives 15 + 1 = 16.
    const std::uint64_t due = static_cast<std::uint64_t>(seconds * av.rate) + 1;
    if (frames_ >= due) return true;
    bool looped = false;
    // Decodes at most 8 frames per call to bound the time spent. With frames_ at 10 and 30 due,
    // this call stops at 18 and the next goes on from there.
    for (int decoded = 0; decoded < 8;) {
        const int got = f.avcodec_receive_frame(av.video, av.frame);
        if (got == 0) {
            // picture_ was sized at open, so a larger frame would be written past its end.
            if (av.frame->width != static_cast<int>(width_) || av.frame->height != static_cast<int>(height_)) {
                f.av_frame_unref(av.frame);
                return fail(err, "title movie changed dimensions");
            }
            // Reuses the scaler while size and pixel format stay the same and replaces it
            // otherwise.
            av.scaler = f.sws_getCachedContext(av.scaler, av.frame->width, av.frame->height,
                                             static_cast<AVPixelFormat>(av.frame->format), av.frame->width,
                                             av.frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                             nullptr);
            if (av.scaler == nullptr) {
                f.av_frame_unref(av.frame);
                return fail(err, "title movie color conversion failed");
            }
            std::uint8_t* planes[4] = {picture_.data(), nullptr, nullptr, nullptr};
            const int strides[4] = {static_cast<int>(width_ * 4), 0, 0, 0};
            const int rows = f.sws_scale(av.scaler, av.frame->data, av.frame->linesize, 0, av.frame->height, planes,
                                       strides);
            f.av_frame_unref(av.frame);
            if (rows < static_cast<int>(height_)) return fail(err, "title movie incomplete RGBA frame");
            ++frames_;
            ++decoded;
            if (frames_ >= due) return true;
            // A movie shorter than one call's frames loops more than once;
            // only a loop that yields no frame at all means it has none.
            looped = false;
            continue;
        }
        if (got == AVERROR(EAGAIN)) {
            // A decoder that was told the input has ended should give frames or end of file;
            // asking for more input would otherwise loop forever.
            if (av.draining) return fail(err, "title movie stalled while draining");
            // Reads until one video packet has been sent or the file ends. Sound packets met on
            // the way are decoded at once, so sound is buffered in the order the file interleaves
            // it.
            for (;;) {
                const int read = f.av_read_frame(av.format, av.packet);
                if (read == AVERROR_EOF) {
                    av.draining = true;
                    // A null packet starts draining: the decoder then hands out the frames it
                    // still holds before it reports end of file.
                    if (f.avcodec_send_packet(av.video, nullptr) < 0) return fail(err, "title movie drain failed");
                    break;
                }
                if (read < 0) return fail(err, "title movie read failed");
                if (av.packet->stream_index == av.audio_index) {
                    const bool sound = sound_packet(err);
                    f.av_packet_unref(av.packet);
                    if (!sound) return false;
                    continue;
                }
                if (av.packet->stream_index != av.video_index) {
                    f.av_packet_unref(av.packet);
                    continue;
                }
                const int sent = f.avcodec_send_packet(av.video, av.packet);
                // The decoder keeps its own reference to the data, so the packet is released
                // before the result is checked and no path leaks it.
                f.av_packet_unref(av.packet);
                if (sent < 0) return fail(err, "title movie packet rejected");
                break;
            }
            continue;
        }
        if (got == AVERROR_EOF) {
            // Reaching the end twice with no frame in between means that rewinding would go on
            // forever.
            if (looped) return fail(err, "title movie contains no decodable frames");
            looped = true;
            if (f.av_seek_frame(av.format, av.video_index, 0, AVSEEK_FLAG_BACKWARD) < 0)
                return fail(err, "title movie rewind failed");
            // Clears decoder and resampler state left from the end of the movie, so it does not
            // run into the start. Samples already in samples_ stay and play on.
            if (av.audio != nullptr) {
                f.avcodec_flush_buffers(av.audio);
                f.swr_close(av.resampler);
                if (f.swr_init(av.resampler) < 0) return fail(err, "Bink audio rewind failed");
            }
            // After end of file the decoder takes no packets until it is flushed.
            f.avcodec_flush_buffers(av.video);
            av.draining = false;
            continue;
        }
        return fail(err, "title movie decode failed");
    }
    // Reached when the 8-frame limit ends the loop; being behind the clock is not an error.
    return true;
}

}  // namespace velora::platform
