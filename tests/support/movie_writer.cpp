/*
 * Builds a short synthetic movie file with FFmpeg, picture by picture, from formulas a test can
 * evaluate again to check what it decodes. write_movie sets up encoders and streams in a Writer,
 * writes the header, then for each picture encodes the video and its share of sound. Encoded
 * packets reach the container through Writer::drain, which the flush at the end uses too. The
 * Writer owns the FFmpeg objects, so an early return on failure releases them as a normal return
 * does.
 */
#include "support/movie_writer.h"

#include "audio/movie_codec_library.h"

namespace velora::test_support {

// The cast keeps the value modulo 256: picture 7, byte 0 is 259, stored as 3.
std::uint8_t movie_pixel(int index, std::size_t k) { return static_cast<std::uint8_t>(index * 37 + k * 11); }
// Runs from -2000 to 1999: k = 1 gives -1903, and k = 42 wraps, 4074 to 74, giving -1926.
std::int16_t movie_sample(std::size_t k) { return static_cast<std::int16_t>((k * 97) % 4000) - 2000; }

namespace {

using platform::MovieCodecFunctions;

// Holds one export's FFmpeg state. Copying is deleted because two copies would free the same
// pointers. Pointers still null when setup stops early are accepted by the free calls.
struct Writer {
    explicit Writer(const MovieCodecFunctions& functions)
        : f(functions), packet(f.av_packet_alloc()), frame(f.av_frame_alloc()) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Declared before packet and frame, whose initialisers call through it.
    const MovieCodecFunctions& f;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVCodecContext* audio2 = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVStream* audio2_stream = nullptr;
    AVPacket* packet;
    AVFrame* frame;
    ~Writer() {
        f.av_frame_free(&frame);
        f.av_packet_free(&packet);
        f.avcodec_free_context(&video);
        f.avcodec_free_context(&audio);
        f.avcodec_free_context(&audio2);
        if (format != nullptr) {
            // The output must be closed while the format context still holds its pointer; freeing
            // the context does not close it.
            if (format->pb != nullptr) f.avio_closep(&format->pb);
            f.avformat_free_context(format);
        }
    }
    // Moves every packet the encoder has ready into the container. EAGAIN means it wants another
    // frame and EOF that a flush is complete, so both count as success.
    bool drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int got = f.avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The muxer may replace a stream's time base when the header is written, so it is read
            // here for each packet. With 1/30 in the codec and 1/15360 in the stream, time 3
            // becomes 1536.
            f.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (f.av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

// Returns false so that callers can report and leave in one statement; a null error drops the
// text.
bool fail(std::string* error, const char* text) {
    if (error != nullptr) *error = text;
    return false;
}

}  // namespace

bool write_movie(const std::string& path, const MoviePlan& plan, std::string* error) {
    const platform::MovieCodecLibrary& library = platform::movie_codec_library();
    if (library.functions == nullptr) {
        if (error != nullptr) *error = library.error;
        return false;
    }
    const MovieCodecFunctions& f = *library.functions;
    Writer w(f);
    if (f.avformat_alloc_output_context2(&w.format, nullptr, plan.container.c_str(), path.c_str()) < 0)
        return fail(error, "no such container");
    const AVCodec* vc = f.avcodec_find_encoder_by_name(plan.video_codec.c_str());
    if (vc == nullptr) return fail(error, "no such video encoder");
    w.video = f.avcodec_alloc_context3(vc);
    w.video->width = plan.width;
    w.video->height = plan.height;
    const bool raw = plan.video_codec == "rawvideo";
    w.video->pix_fmt = raw ? AV_PIX_FMT_RGBA : AV_PIX_FMT_YUV420P;
    w.video->time_base = {1, plan.rate};
    w.video->framerate = {plan.rate, 1};
    // Must be set before the encoder opens, which then puts its headers in the extradata that the
    // stream parameters copy.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (f.avcodec_open2(w.video, vc, nullptr) < 0) return fail(error, "video encoder refused");
    w.video_stream = f.avformat_new_stream(w.format, nullptr);
    f.avcodec_parameters_from_context(w.video_stream->codecpar, w.video);
    w.video_stream->time_base = w.video->time_base;
    w.video_stream->avg_frame_rate = {plan.rate, 1};

    // A rate of 0 leaves both audio encoders null, which the later steps test for.
    if (plan.sound_rate > 0) {
        const AVCodec* ac = f.avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audio = f.avcodec_alloc_context3(ac);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = plan.sound_rate;
        f.av_channel_layout_default(&w.audio->ch_layout, 2);
        w.audio->time_base = {1, plan.sound_rate};
        if (f.avcodec_open2(w.audio, ac, nullptr) < 0) return fail(error, "audio encoder refused");
        w.audio_stream = f.avformat_new_stream(w.format, nullptr);
        f.avcodec_parameters_from_context(w.audio_stream->codecpar, w.audio);
        w.audio_stream->time_base = w.audio->time_base;
        if (plan.sound_tracks == 2) {
            w.audio2 = f.avcodec_alloc_context3(ac);
            w.audio2->sample_fmt = AV_SAMPLE_FMT_S16;
            w.audio2->sample_rate = plan.sound_rate;
            f.av_channel_layout_default(&w.audio2->ch_layout, 2);
            w.audio2->time_base = {1, plan.sound_rate};
            if (f.avcodec_open2(w.audio2, ac, nullptr) < 0) return fail(error, "audio encoder refused");
            w.audio2_stream = f.avformat_new_stream(w.format, nullptr);
            f.avcodec_parameters_from_context(w.audio2_stream->codecpar, w.audio2);
            w.audio2_stream->time_base = w.audio2->time_base;
        }
    }
    // The streams must all exist and the output be open before the header is written.
    if (f.avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(error, "cannot create the file");
    if (f.avformat_write_header(w.format, nullptr) < 0) return fail(error, "header refused");

    // Sample pairs for each picture, rounded down: 48000 at 30 gives 1600. The picture rate must
    // not be 0.
    const int per_frame = plan.sound_rate / plan.rate;
    // Counts single interleaved values, not pairs, and runs on across pictures.
    std::size_t sample = 0;
    for (int i = 0; i < plan.frames; ++i) {
        // Picture and sound share this frame, so its old fields and buffer reference are dropped
        // before each use.
        f.av_frame_unref(w.frame);
        w.frame->format = w.video->pix_fmt;
        w.frame->width = plan.width;
        w.frame->height = plan.height;
        if (f.av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "no frame buffer");
        if (raw) {
            // Rows may be padded, so linesize places the byte while the pattern index counts
            // visible bytes only: at width 16, row 1 starts at index 64.
            for (int y = 0; y < plan.height; ++y)
                for (int x = 0; x < plan.width * 4; ++x)
                    w.frame->data[0][y * w.frame->linesize[0] + x] =
                        movie_pixel(i, static_cast<std::size_t>(y * plan.width * 4 + x));
        } else {
            // Both chroma planes have half the width and height. The pattern index here is x + y,
            // not a running byte position.
            for (int p = 0; p < 3; ++p) {
                const int h = p == 0 ? plan.height : plan.height / 2;
                const int wd = p == 0 ? plan.width : plan.width / 2;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < wd; ++x) w.frame->data[p][y * w.frame->linesize[p] + x] = movie_pixel(i, x + y);
            }
        }
        w.frame->pts = i;
        if (f.avcodec_send_frame(w.video, w.frame) < 0 || !w.drain(w.video, w.video_stream))
            return fail(error, "video frame refused");
        if (w.audio != nullptr) {
            f.av_frame_unref(w.frame);
            w.frame->format = AV_SAMPLE_FMT_S16;
            w.frame->sample_rate = plan.sound_rate;
            f.av_channel_layout_default(&w.frame->ch_layout, 2);
            w.frame->nb_samples = per_frame;
            if (f.av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "no sound buffer");
            auto* out = reinterpret_cast<std::int16_t*>(w.frame->data[0]);
            // Taken before the loop advances the counter: at picture 3 with 1600 pairs each, 9600
            // / 2 = 4800.
            w.frame->pts = static_cast<std::int64_t>(sample / 2);
            for (int k = 0; k < 2 * per_frame; ++k) out[k] = movie_sample(sample++);
            if (f.avcodec_send_frame(w.audio, w.frame) < 0 || !w.drain(w.audio, w.audio_stream))
                return fail(error, "sound frame refused");
            // Sending leaves the frame with the caller, so the second track encodes the same
            // buffer.
            if (w.audio2 != nullptr &&
                (f.avcodec_send_frame(w.audio2, w.frame) < 0 || !w.drain(w.audio2, w.audio2_stream)))
                return fail(error, "sound frame refused");
        }
    }
    // A null frame tells an encoder that input has ended, releasing packets it held back; these
    // must be written before the trailer.
    f.avcodec_send_frame(w.video, nullptr);
    w.drain(w.video, w.video_stream);
    if (w.audio != nullptr) {
        f.avcodec_send_frame(w.audio, nullptr);
        w.drain(w.audio, w.audio_stream);
    }
    if (w.audio2 != nullptr) {
        f.avcodec_send_frame(w.audio2, nullptr);
        w.drain(w.audio2, w.audio2_stream);
    }
    if (f.av_write_trailer(w.format) < 0) return fail(error, "trailer refused");
    return true;
}

}  // namespace velora::test_support
