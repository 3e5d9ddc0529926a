/*
 * Drives MusicStream in two ways: with Vorbis files encoded on the spot, whose mixed output must
 * equal the test's own decode and interpolation, and with a ScriptedDecoder, which forces read
 * results that real files seldom give. mix_blocks() pulls the stream's output and expected_mix()
 * computes what it should be; the two are compared without a tolerance. The stream is opened
 * first, then mixed, and its counters show whether a track ended, looped or was stopped. The last
 * test looks up track names in a synthetic image that it patches before installing.
 */
#include "audio/music_stream.h"

#include "support/ogg_vorbis.h"
#include "support/synthetic_image.h"
#include "support/synthetic_image_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace velora::platform {
namespace {

using test_support::decode_ogg_vorbis;
using test_support::encode_ogg_vorbis;
using test_support::sine_frames;

// What the stream should add at gain 1, frame by frame, from the test's
// own decode of the same bytes: stereo frames (mono doubled), played
// `repeats` times back to back, stepped by rate / 48000 and interpolated
// toward the next frame (the last toward itself).
std::vector<double> expected_mix(const test_support::DecodedVorbis& d, int repeats, std::size_t frames) {
    std::vector<std::int16_t> stereo;
    for (int r = 0; r < repeats; ++r) {
        if (d.channels == 2) {
            stereo.insert(stereo.end(), d.samples.begin(), d.samples.end());
        } else {
            for (std::int16_t s : d.samples) {
                stereo.push_back(s);
                stereo.push_back(s);
            }
        }
    }
    const std::size_t total = stereo.size() / 2;
    std::vector<double> out;
    // Source frames per output frame: 44100 / 48000 is 0.91875, so 22050 source frames last for
    // 24000 output frames.
    const double step = d.rate / 48000.0;
    double position = 0.0;
    for (std::size_t j = 0; j < frames; ++j) {
        const std::size_t e = static_cast<std::size_t>(position);
        if (e >= total) break;
        const std::size_t n = e + 1 < total ? e + 1 : e;
        const double f = position - static_cast<double>(e);
        for (int side = 0; side < 2; ++side) {
            const double c = stereo[2 * e + side];
            out.push_back(f * (stereo[2 * n + side] - c) + c);
        }
        // Adding the step each time carries its rounding along. Computing j * step instead could
        // change the low bits of a value, or the frame count at the end, and the comparisons are
        // exact.
        position += step;
    }
    return out;
}

struct Mixed {
    // Interleaved left and right values. After a failure they still include what the failing call
    // produced before it gave up.
    std::vector<double> samples;
    bool ok = true;
    std::string error;
};

// Mixes `frames` frames in 192-frame blocks (4 ms) at gain 1, keeping only
// the frames the stream actually produced.
Mixed mix_blocks(MusicStream& stream, std::size_t frames) {
    Mixed m;
    for (std::size_t done = 0; done < frames; done += 192) {
        const std::size_t n = std::min<std::size_t>(192, frames - done);
        // mix_add adds to what the buffer holds, so each block has to start from zero for the
        // result to be the stream's own output.
        std::vector<double> acc(2 * n, 0.0);
        // The growth of this counter tells how many frames of the block are real. Without it the
        // zeros left after a track's end would count as samples. Calls go on after the end, and
        // must then succeed while adding no frames.
        const std::uint64_t before = stream.counters().frames_mixed;
        if (!stream.mix_add(acc.data(), n, 1.0, m.error)) {
            m.ok = false;
            acc.resize(2 * (stream.counters().frames_mixed - before));
            m.samples.insert(m.samples.end(), acc.begin(), acc.end());
            break;
        }
        acc.resize(2 * (stream.counters().frames_mixed - before));
        m.samples.insert(m.samples.end(), acc.begin(), acc.end());
    }
    return m;
}

TEST(MusicStreamTest, OutputMatchesTheReferenceDecodeThroughTheInterpolation) {
    struct Case {
        const char* name;
        long rate;
        int channels;
        std::size_t source_frames;
        bool loop;
        int repeats;
        std::size_t output_frames;
    };
    // A track without a loop is asked for more frames than it has, so that its end is reached. For
    // a loop, repeats has to cover the request, or the expected mix stops early: 3000 frames
    // played 4 times give 12000 for the 10000 asked.
    const Case cases[] = {
        {"44.1 kHz stereo", 44100, 2, 22050, false, 1, 30000},
        {"48 kHz stereo", 48000, 2, 12000, false, 1, 14000},
        {"44.1 kHz mono", 44100, 1, 11025, false, 1, 14000},
        {"48 kHz mono", 48000, 1, 9000, false, 1, 10000},
        {"48 kHz stereo loop", 48000, 2, 3000, true, 4, 10000},
        {"44.1 kHz mono loop", 44100, 1, 4410, true, 3, 11000},
    };
    for (const Case& c : cases) {
        const auto bytes = encode_ogg_vorbis(sine_frames(c.source_frames, c.channels, c.rate, 440.0), c.channels, c.rate);
        const auto reference = decode_ogg_vorbis(bytes);
        ASSERT_TRUE(reference.opened) << c.name;
        MusicStream stream;
        std::string err;
        ASSERT_TRUE(stream.open(bytes, c.loop, err)) << c.name << ": " << err;
        EXPECT_EQ(stream.rate(), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(stream.channels(), static_cast<std::uint32_t>(c.channels));
        const Mixed mixed = mix_blocks(stream, c.output_frames);
        ASSERT_TRUE(mixed.ok) << c.name << ": " << mixed.error;
        const std::vector<double> expected = expected_mix(reference, c.repeats, c.output_frames);
        ASSERT_EQ(mixed.samples.size(), expected.size()) << c.name;
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(mixed.samples[k], expected[k]) << c.name << " sample " << k;
        if (c.channels == 1) {
            for (std::size_t k = 0; k + 1 < expected.size(); k += 2) ASSERT_EQ(mixed.samples[k], mixed.samples[k + 1]);
        }
        if (c.loop) {
            EXPECT_TRUE(stream.playing()) << c.name;
            // A lower bound, since the stream buffers ahead of what it mixes and may have
            // restarted once more than the output shows.
            EXPECT_GE(stream.counters().loop_restarts, static_cast<std::uint64_t>(c.repeats - 1)) << c.name;
        } else {
            EXPECT_FALSE(stream.playing()) << c.name;
            EXPECT_FALSE(stream.is_open()) << c.name;  // ran out within the last call: closed itself
            EXPECT_EQ(stream.counters().track_ends, 1u) << c.name;
        }
    }
}

TEST(MusicStreamTest, FortyEightKilohertzCopiesSamplesExactly) {
    const auto bytes = encode_ogg_vorbis(sine_frames(4800, 2, 48000, 1000.0), 2, 48000);
    const auto reference = decode_ogg_vorbis(bytes);
    MusicStream stream;
    std::string err;
    ASSERT_TRUE(stream.open(bytes, false, err));
    // At 48 kHz the step is exactly 1, so the fraction stays 0 and the interpolation returns each
    // 16-bit sample unchanged. The 1000 frames asked for lie well inside the 4800 encoded, so the
    // end plays no part.
    std::vector<double> acc(2 * 1000, 0.0);
    ASSERT_TRUE(stream.mix_add(acc.data(), 1000, 1.0, err));
    for (std::size_t k = 0; k < acc.size(); ++k) ASSERT_EQ(acc[k], reference.samples[k]);
}

TEST(MusicStreamTest, RefusedFilesAndTruncatedFile) {
    MusicStream stream;
    std::string err;
    // Real files on each side of the layouts the mixer takes.
    const std::pair<int, long> layouts[] = {{6, 48000}, {2, 7999}, {1, 192001}, {1, 8000}, {2, 192000}};
    for (const auto& [channels, rate] : layouts) {
        const auto file = encode_ogg_vorbis(sine_frames(4800, channels, rate, 300.0), channels, rate);
        ASSERT_FALSE(file.empty()) << channels << " " << rate;
        const bool takes = channels <= 2 && rate >= 8000 && rate <= 192000;
        // Cleared so that an accepted layout is compared with an empty string and not with the
        // message of the refusal before it.
        err.clear();
        EXPECT_EQ(stream.open(file, false, err), takes) << channels << " " << rate;
        EXPECT_EQ(err, takes ? "" : "music: unsupported Vorbis layout") << channels << " " << rate;
        EXPECT_EQ(stream.is_open(), takes) << channels << " " << rate;
        stream.stop();
    }
    // Counts accepted files only: the two layouts at the exact bounds. The refusals further down
    // must leave it at 2.
    EXPECT_EQ(stream.counters().opens, 2u);

    std::vector<std::uint8_t> noise(20000);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(stream.open(noise, false, err));
    EXPECT_EQ(err, "music: not an Ogg Vorbis stream");
    EXPECT_FALSE(stream.open({}, false, err));
    EXPECT_EQ(err, "music: not an Ogg Vorbis stream");
    EXPECT_EQ(stream.counters().opens, 2u);

    auto bytes = encode_ogg_vorbis(sine_frames(44100, 2, 44100, 440.0), 2, 44100);
    // Cut inside a page, the file opens or is refused as the reference
    // decode of the same bytes is.
    const std::vector<std::uint8_t> mid(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 + 7));
    EXPECT_EQ(stream.open(mid, false, err), decode_ogg_vorbis(mid).opened) << err;
    stream.stop();
    // Cut at the first page that starts past the middle: the file ends
    // without its last pages.
    std::size_t cut = bytes.size() / 2;
    while (cut + 4 < bytes.size() && std::memcmp(bytes.data() + cut, "OggS", 4) != 0) ++cut;
    // Drops everything from the page found onward, leaving the file to end on a page boundary. The
    // search stops 4 bytes before the end so that memcmp stays inside the vector.
    bytes.resize(cut);
    const auto reference = decode_ogg_vorbis(bytes);
    ASSERT_TRUE(reference.opened);
    ASSERT_TRUE(stream.open(bytes, false, err)) << err;
    // One second at 44.1 kHz makes about 48000 output frames, so asking for 60000 runs past the
    // end even of the uncut track.
    const Mixed mixed = mix_blocks(stream, 60000);
    const std::vector<double> expected = expected_mix(reference, 1, 60000);
    // Whether the shortened file counts as an error is left to the reference decoder; the stream
    // has to come to the same verdict. On an error it may deliver fewer samples than expected, but
    // never more.
    if (reference.failed) {
        EXPECT_FALSE(mixed.ok);
        EXPECT_EQ(mixed.error, "music: Vorbis decode error");
        ASSERT_LE(mixed.samples.size(), expected.size());
    } else {
        EXPECT_TRUE(mixed.ok) << mixed.error;
        ASSERT_EQ(mixed.samples.size(), expected.size());
    }
    // The last four expected values, which are two stereo frames, are left out of this comparison.
    for (std::size_t k = 0; k < mixed.samples.size() && k + 4 < expected.size(); ++k)
        ASSERT_EQ(mixed.samples[k], expected[k]) << k;
}

// A decoder that answers from a script of read results.
struct ScriptedDecoder : MusicDecoder {
    std::uint32_t channels_ = 1;
    std::uint32_t rate_ = 48000;
    std::deque<long> reads;  // positive: that many bytes of value 0x0101
    // 0 lets a loop restart succeed, -1 makes it fail. Rewinding does not refill the script: reads
    // go on from where they were.
    int rewind_result = 0;
    std::uint32_t rate() const override { return rate_; }
    std::uint32_t channels() const override { return channels_; }
    long read(char* out, int bytes) override {
        // An exhausted script reports the end of the track from then on, and goes on doing so
        // after a rewind.
        if (reads.empty()) return 0;
        const long r = reads.front();
        reads.pop_front();
        // The fill is capped at the buffer's size while the full count is still returned, which
        // lets a script claim more bytes than were asked for without writing past the buffer.
        if (r > 0) std::fill(out, out + std::min<long>(r, bytes), 1);
        return r;
    }
    int rewind() override { return rewind_result; }
};

TEST(MusicStreamTest, DecoderResultsThatMakeNoProgressFailInsteadOfSpinning) {
    struct Case {
        const char* name;
        std::vector<long> reads;
        bool loop;
        int rewind_result;
        const char* error;
    };
    // Each script would keep a loop that simply retries busy for nothing. One byte is less than a
    // 2-byte mono frame, and a looping track that answers 0 after its rewind answers 0 again. Four
    // holes in a row fail even without a loop, with the message used for an empty restart, whereas
    // a single hole is skipped in a later test.
    const Case cases[] = {
        {"a read shorter than a frame", {1, 1, 1, 1, 1, 1}, false, 0, "music: Vorbis decode error"},
        {"a decoder fault", {-132}, false, 0, "music: Vorbis decode error"},
        {"four holes", {-3, -3, -3, -3}, false, 0, "music: no data after a loop seek"},
        {"a loop whose restart yields nothing", {0, 0, 0, 0}, true, 0, "music: no data after a loop seek"},
        {"a failed loop seek", {0}, true, -1, "music: loop seek failed"},
    };
    for (const Case& c : cases) {
        auto decoder = std::make_unique<ScriptedDecoder>();
        decoder->reads.assign(c.reads.begin(), c.reads.end());
        // The script has to be complete before open_decoder, which takes ownership of the decoder.
        decoder->rewind_result = c.rewind_result;
        MusicStream stream;
        std::string err;
        // Opening succeeds with every script, so the fault has to come out of mix_add.
        ASSERT_TRUE(stream.open_decoder(std::move(decoder), c.loop, err));
        std::vector<double> acc(2 * 64, 0.0);
        EXPECT_FALSE(stream.mix_add(acc.data(), 64, 1.0, err)) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
    }
}

// A decoder that answers more bytes than it was asked for gives only what
// fits the read it was given.
TEST(MusicStreamTest, ReadLongerThanAskedTakesOnlyTheAskedBytes) {
    auto decoder = std::make_unique<ScriptedDecoder>();
    decoder->reads = {1L << 20};
    MusicStream stream;
    std::string err;
    ASSERT_TRUE(stream.open_decoder(std::move(decoder), false, err));
    std::vector<double> acc(2 * 64, 0.0);
    ASSERT_TRUE(stream.mix_add(acc.data(), 64, 1.0, err)) << err;
    // Still the whole buffer after 64 frames were mixed, so frames already played are counted as
    // well.
    EXPECT_EQ(stream.buffered_frames(), 4096u);  // 8192 bytes of mono samples
    EXPECT_NE(acc[0], 0.0);
    EXPECT_EQ(acc[0], acc[1]);
}

// A stream of one or two channels at 8 to 192 kHz opens; any other
// layout is refused and leaves the stream closed.
TEST(MusicStreamTest, LayoutsOnEachSideOfTheBounds) {
    struct Case {
        std::uint32_t channels, rate;
        bool opens;
    };
    // Both rate bounds are inclusive: 8000 and 192000 open, one less or one more does not. The
    // rows with 0 and 3 channels use a good rate, so the channel count alone decides them.
    const Case cases[] = {
        {1, 8000, true},    {2, 192000, true},  {1, 7999, false},  {2, 7999, false}, {1, 192001, false},
        {2, 192001, false}, {0, 48000, false},  {3, 48000, false}, {2, 48000, true},
    };
    for (const Case& c : cases) {
        auto decoder = std::make_unique<ScriptedDecoder>();
        decoder->channels_ = c.channels;
        decoder->rate_ = c.rate;
        MusicStream stream;
        std::string err;
        EXPECT_EQ(stream.open_decoder(std::move(decoder), false, err), c.opens) << c.channels << " " << c.rate;
        EXPECT_EQ(stream.is_open(), c.opens) << c.channels << " " << c.rate;
        EXPECT_EQ(err, c.opens ? "" : "music: unsupported Vorbis layout") << c.channels << " " << c.rate;
    }
    MusicStream stream;
    std::string err;
    // A null decoder is refused with the layout message and must not be dereferenced.
    EXPECT_FALSE(stream.open_decoder(nullptr, false, err));
    EXPECT_EQ(err, "music: unsupported Vorbis layout");
    EXPECT_FALSE(stream.is_open());
}

TEST(MusicStreamTest, HoleIsSkippedAndEndedTrackStaysSilentUntilStopped) {
    auto decoder = std::make_unique<ScriptedDecoder>();
    decoder->channels_ = 2;
    decoder->rate_ = 24000;     // half a frame a step
    decoder->reads = {-3, 16};  // a hole, then 4 frames
    MusicStream stream;
    std::string err;
    ASSERT_TRUE(stream.open_decoder(std::move(decoder), false, err));
    // Six output frames at half a frame a step sit at 0, 0.5, 1, 1.5, 2 and 2.5. They need source
    // frames 0 to 3 and nothing beyond, so the end has not been met yet.
    std::vector<double> acc(2 * 6, 0.0);
    ASSERT_TRUE(stream.mix_add(acc.data(), 6, 1.0, err)) << err;
    // Each sample is 0x0101, which is 257, and blending equal neighbours keeps it at 257. Finding
    // it in the first frame shows that the hole added no silence.
    EXPECT_EQ(acc[0], 257.0);
    EXPECT_EQ(stream.counters().track_ends, 0u);
    // The end is met while the last frame is still to be mixed: the track
    // ends but stays open, silent.
    std::vector<double> more(2 * 1, 0.0);
    // This frame sits at 3.0, on the last source frame, and its next neighbour would be frame 4.
    // Looking for that one finds the end, so the frame is blended with itself and stays 257.
    ASSERT_TRUE(stream.mix_add(more.data(), 1, 1.0, err));
    EXPECT_EQ(more[0], 257.0);
    EXPECT_EQ(stream.counters().track_ends, 1u);
    EXPECT_FALSE(stream.playing());
    EXPECT_TRUE(stream.is_open());
    std::vector<double> silent(2 * 8, 0.0);
    // Mixing an ended track still succeeds; it just adds nothing to the 8 frames of two values
    // each.
    ASSERT_TRUE(stream.mix_add(silent.data(), 8, 1.0, err));
    EXPECT_EQ(std::count(silent.begin(), silent.end(), 0.0), 16);
    stream.stop();
    EXPECT_FALSE(stream.is_open());
    // Only the explicit stop() is counted; the track's own end went into track_ends.
    EXPECT_EQ(stream.counters().stops, 1u);
}

TEST(MusicStreamTest, TrackNamesComeFromTheImage) {
    test_support::SyntheticImage image;
    // Entry 3 points outside the image; entry 4 at a name that runs to the
    // image's end without a terminator.
    image.put32(test_support::kMusicTableAddress + 12, 0x300000);
    // Four bytes of 0x41 starting here fill the image exactly to its end, so a search for the
    // terminator has to stop at that bound and give no name.
    const std::uint32_t tail = kExeImageEnd - 4;
    image.put32(test_support::kMusicTableAddress + 16, tail);
    image.put32(tail, 0x41414141);
    // Entries 5 and 6 point at the image's end and far past it.
    image.put32(test_support::kMusicTableAddress + 20, kExeImageEnd);
    // So close to the top of the 32-bit range that adding 16 wraps round to 0; a bounds check that
    // adds to the address before comparing could let it through.
    image.put32(test_support::kMusicTableAddress + 24, 0xFFFFFFF0u);
    std::string error;
    // The patches come first because the identity is computed from the image's bytes as they stand
    // now.
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    // Has to hold before the next line, since building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(music_track_name_771ad8(0), nullptr);
    EXPECT_EQ(std::string(music_track_name_771ad8(0)), test_support::default_music_name(0));
    EXPECT_EQ(std::string(music_track_name_771ad8(66)), test_support::default_music_name(66));
    EXPECT_EQ(music_track_name_771ad8(3), nullptr);
    EXPECT_EQ(music_track_name_771ad8(4), nullptr);
    EXPECT_EQ(music_track_name_771ad8(5), nullptr);
    EXPECT_EQ(music_track_name_771ad8(6), nullptr);
    // Index 66 has a name and 67 must give null, so the valid range ends at 66.
    EXPECT_EQ(music_track_name_771ad8(67), nullptr);
}

}  // namespace
}  // namespace velora::platform
