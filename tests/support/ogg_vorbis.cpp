/*
 * Makes sine test signals, encodes interleaved float samples to an Ogg Vorbis stream in memory and
 * decodes such a stream back to 16-bit samples, with no file on disk. Encoding pushes samples
 * through the Vorbis analysis state into packets, packets into an Ogg stream, and finished pages
 * into the output vector. Decoding runs vorbisfile over callbacks that share one cursor on the
 * caller's bytes. A layout the encoder refuses throws, while decoding reports its failures in the
 * returned struct.
 */
#include "support/ogg_vorbis.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::test_support {

namespace {

// The page points into the stream's own storage, so it is copied out before the next call on that
// stream.
void append_page(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Both callbacks that move the cursor keep it between 0 and the size, so the subtraction in the
// read cannot wrap.
struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

size_t memory_read(void* out, size_t size, size_t count, void* source) {
    auto& m = *static_cast<Memory*>(source);
    if (size == 0) return 0;
    const std::size_t want = size * count;
    const std::size_t left = m.bytes->size() - m.at;
    const std::size_t n = want < left ? want : left;
    std::memcpy(out, m.bytes->data() + m.at, n);
    m.at += n;
    return n / size;
}

// A target equal to the size is allowed, since vorbisfile seeks to the end to learn the length. A
// refused seek leaves the cursor where it was.
int memory_seek(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<Memory*>(source);
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(m.at)
                                                                       : static_cast<long long>(m.bytes->size());
    const long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(m.bytes->size())) return -1;
    m.at = static_cast<std::size_t>(target);
    return 0;
}

long memory_tell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

}  // namespace

// Every channel of a frame gets the same value. At rate 48000 and frequency 12000, frame 1 is
// sin(pi/2), the full amplitude.
std::vector<float> sine_frames(std::size_t frames, int channels, long rate, double frequency, double amplitude) {
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t j = 0; j < frames; ++j)
        for (int c = 0; c < channels; ++c)
            out[j * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(j) / rate));
    return out;
}

std::vector<std::uint8_t> encode_ogg_vorbis(const std::vector<float>& interleaved, int channels, long rate) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Layouts of more than two channels are written without channel
    // coupling: the encoder library's six-channel coupled set-up loses a
    // block it allocates (libvorbisenc 1.3.7), which the leak checker of a
    // sanitizer build reports. The stream stays a valid Vorbis stream.
    int no_coupling = 0;
    // The order matters: coupling can be changed only after the mode is chosen and before
    // setup_init fixes it.
    if (vorbis_encode_setup_vbr(&info, channels, rate, 0.4f) != 0 ||
        (channels > 2 && vorbis_encode_ctl(&info, OV_ECTL_COUPLING_SET, &no_coupling) != 0) ||
        vorbis_encode_setup_init(&info) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis encoder refused the layout");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5EED);

    std::vector<std::uint8_t> out;
    ogg_packet header, header_comment, header_code;
    // The three headers must come before any audio; the flush below ends their page so that audio
    // starts on a new one.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

    // Samples short of a whole frame are dropped: 7 samples in 2 channels give 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    ogg_packet packet;
    // Takes out every block the encoder has ready. Packets come through the bitrate layer, hence
    // the null packet given to the analysis.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append_page(out, page);
            }
        }
    };
    for (std::size_t at = 0; at < frames; at += 1024) {
        const std::size_t n = frames - at < 1024 ? frames - at : 1024;
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t j = 0; j < n; ++j)
            for (int c = 0; c < channels; ++c)
                buffer[c][j] = interleaved[(at + j) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // A write of zero frames marks the end of the input; the drain after it yields the remaining
    // blocks and the last packet.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

DecodedVorbis decode_ogg_vorbis(const std::vector<std::uint8_t>& bytes) {
    DecodedVorbis d;
    Memory memory{&bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks = {memory_read, memory_seek, nullptr, memory_tell};
    // Nothing needs clearing after a failed open.
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return d;
    d.opened = true;
    const vorbis_info* info = ov_info(&file, -1);
    d.rate = info->rate;
    d.channels = info->channels;
    char buffer[4096];
    for (;;) {
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples.
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        // A hole is a gap in the data, after which decoding can go on; other negative results end
        // the loop, keeping the samples already decoded.
        if (got == OV_HOLE) continue;
        if (got < 0) {
            d.failed = true;
            break;
        }
        if (got == 0) break;
        // The count is in bytes over all channels, so a full buffer of 4096 holds 2048 samples.
        const std::size_t n = static_cast<std::size_t>(got) / 2;
        const std::size_t base = d.samples.size();
        d.samples.resize(base + n);
        std::memcpy(d.samples.data() + base, buffer, 2 * n);
    }
    ov_clear(&file);
    return d;
}

}  // namespace velora::test_support
