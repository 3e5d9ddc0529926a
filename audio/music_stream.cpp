/*
 * Decodes one track block by block through a MusicDecoder and adds it to the mixer's accumulator.
 * Both ways of opening drop the old track first, check the layout and end in take, which installs
 * the decoder. From then on mix_add drives the work: it calls refill when interpolation runs short
 * of frames, moves a fractional position on and discards frames it has passed. The buffer's start
 * is tracked as a track frame index, so position, index and buffer have to change together.
 */
#include "audio/music_stream.h"

#include "install/exe_image.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <exception>
#include <limits>

namespace velora::platform {

namespace {

constexpr int kReadBytes = 8192;
// Passed frames are erased in batches above this size, because erasing at the front of the vector
// moves everything behind it.
constexpr std::uint64_t kCompactFrames = 4096;

// libvorbisfile over the file's bytes in memory.
class VorbisDecoder final : public MusicDecoder {
public:
    explicit VorbisDecoder(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ~VorbisDecoder() override {
        if (open_) ov_clear(&file_);
    }
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // 0, or the failure text.
    const char* open() {
        // The callbacks get `this` as their source, so the object must stay at one address while
        // the file is open. There is no close callback because the bytes belong to this object.
        const ov_callbacks callbacks = {&VorbisDecoder::read_cb, &VorbisDecoder::seek_cb, nullptr,
                                        &VorbisDecoder::tell_cb};
        if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0) {
            position_ = 0;
            return "music: not an Ogg Vorbis stream";
        }
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        // refill handles one or two channels and no more, so other layouts are refused here.
        if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate < 8000 ||
            info->rate > 192000) {
            ov_clear(&file_);
            open_ = false;
            position_ = 0;
            return "music: unsupported Vorbis layout";
        }
        rate_ = static_cast<std::uint32_t>(info->rate);
        channels_ = static_cast<std::uint32_t>(info->channels);
        return nullptr;
    }

    std::uint32_t rate() const override { return rate_; }
    std::uint32_t channels() const override { return channels_; }
    long read(char* out, int bytes) override {
        int section = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, the format refill
        // copies out.
        return ov_read(&file_, out, bytes, 0, 2, 1, &section);
    }
    int rewind() override { return ov_raw_seek(&file_, 0); }

private:
    static size_t read_cb(void* out, size_t size, size_t count, void* source) {
        auto& self = *static_cast<VorbisDecoder*>(source);
        if (size == 0) return 0;
        // Cannot wrap: position_ stays at or below the size, since reads stop at the end and
        // seek_cb refuses targets beyond it.
        const std::uint64_t left = self.bytes_.size() - self.position_;
        std::uint64_t asked;
        if (__builtin_mul_overflow(std::uint64_t{size}, std::uint64_t{count}, &asked))
            asked = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t copied = asked < left ? asked : left;
        if (copied != 0) std::memcpy(out, self.bytes_.data() + self.position_, copied);
        self.position_ += copied;
        // Counts whole items, as fread does. With 10 bytes left, a request for 3 items of 4 bytes
        // copies 10 and returns 2.
        return static_cast<size_t>(copied / size);
    }
    static int seek_cb(void* source, ogg_int64_t offset, int whence) {
        auto& self = *static_cast<VorbisDecoder*>(source);
        std::int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<std::int64_t>(self.position_);
        else if (whence == SEEK_END) base = static_cast<std::int64_t>(self.bytes_.size());
        std::int64_t target;
        if (__builtin_add_overflow(base, static_cast<std::int64_t>(offset), &target)) return -1;
        // The end itself is a valid target; libvorbisfile seeks there to learn the length. A
        // refused seek leaves the position as it was.
        if (target < 0 || static_cast<std::uint64_t>(target) > self.bytes_.size()) return -1;
        self.position_ = static_cast<std::uint64_t>(target);
        return 0;
    }
    static long tell_cb(void* source) { return static_cast<long>(static_cast<VorbisDecoder*>(source)->position_); }

    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
    OggVorbis_File file_{};
    bool open_ = false;
    std::uint32_t rate_ = 0;
    std::uint32_t channels_ = 0;
};

}  // namespace

// Buffered frame k is track frame first + k. For a looping track both first and position keep
// counting up past the end, because the repeated data is simply appended.
struct MusicStream::Impl {
    std::unique_ptr<MusicDecoder> decoder;
    std::uint8_t open = 0;
    std::uint8_t loop = 0;
    std::uint8_t ended = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::vector<std::int16_t> frames;  // interleaved stereo
    std::uint64_t first = 0;           // track index of the first buffered frame
    double position = 0.0;             // in frames of the track
    char scratch[kReadBytes];

    std::uint64_t buffered() const { return frames.size() / 2; }
};

MusicStream::MusicStream() : impl_(std::make_unique<Impl>()) { impl_->frames.reserve(2 * 16384); }
MusicStream::~MusicStream() = default;

bool MusicStream::is_open() const { return impl_->open != 0; }
std::size_t MusicStream::buffered_frames() const { return static_cast<std::size_t>(impl_->buffered()); }
bool MusicStream::playing() const { return impl_->open != 0 && impl_->ended == 0; }

// Rate, channel count and counters keep their last values, so the public getters still describe
// the previous track after a stop.
void MusicStream::clear() {
    Impl& m = *impl_;
    m.decoder.reset();
    m.open = 0;
    m.ended = 0;
    m.frames.clear();
    m.first = 0;
    m.position = 0.0;
}

bool MusicStream::open(std::vector<std::uint8_t> bytes, bool loop, std::string& err) {
    clear();
    auto decoder = std::make_unique<VorbisDecoder>(std::move(bytes));
    if (const char* failure = decoder->open()) {
        err = failure;
        return false;
    }
    return take(std::move(decoder), loop, err);
}

bool MusicStream::open_decoder(std::unique_ptr<MusicDecoder> decoder, bool loop, std::string& err) {
    clear();
    // A null decoder counts as zero channels and fails the layout check below.
    const std::uint32_t channels = decoder ? decoder->channels() : 0;
    const std::uint32_t rate = decoder ? decoder->rate() : 0;
    if ((channels != 1 && channels != 2) || rate < 8000 || rate > 192000) {
        err = "music: unsupported Vorbis layout";
        return false;
    }
    return take(std::move(decoder), loop, err);
}

bool MusicStream::take(std::unique_ptr<MusicDecoder> decoder, bool loop, std::string&) {
    Impl& m = *impl_;
    // Rate and channels must be read before the decoder is moved away two lines below.
    m.rate = rate_ = decoder->rate();
    m.channels = channels_ = decoder->channels();
    m.decoder = std::move(decoder);
    m.open = 1;
    m.loop = loop ? 1 : 0;
    m.ended = 0;
    ++counters_.opens;
    return true;
}

void MusicStream::stop() {
    if (impl_->open) ++counters_.stops;
    clear();
}

// Appends one decoded block, or sets ended when an unlooped track has run out; both return true,
// so callers must check ended. Holes and rewinds each use up one of the four reads, which bounds
// the loop for a track that yields no data.
bool MusicStream::refill(std::string& err) {
    Impl& m = *impl_;
    if (!m.decoder) {
        err = "music: Vorbis decode error";
        return false;
    }
    for (int read = 0; read < 4; ++read) {
        const long got = m.decoder->read(m.scratch, kReadBytes);
        if (got > 0) {
            // Caps the count at the scratch size, whatever the decoder reports. A full 8192 bytes
            // give 2048 stereo frames, or 4096 frames from mono.
            const std::size_t bytes = static_cast<std::size_t>(got > kReadBytes ? kReadBytes : got);
            const std::size_t samples = bytes / 2;
            for (std::size_t k = 0; k < samples; ++k) {
                std::int16_t s;
                std::memcpy(&s, m.scratch + 2 * k, 2);
                m.frames.push_back(s);
                if (m.channels == 1) m.frames.push_back(s);
            }
            return true;
        }
        if (got == MusicDecoder::kHole) continue;
        if (got < 0) {
            err = "music: Vorbis decode error";
            return false;
        }
        if (!m.loop) {
            m.ended = 1;
            ++counters_.track_ends;
            return true;
        }
        if (m.decoder->rewind() != 0) {
            err = "music: loop seek failed";
            return false;
        }
        ++counters_.loop_restarts;
    }
    err = "music: no data after a loop seek";
    return false;
}

bool MusicStream::mix_add(double* accumulator, std::size_t frames, double gain, std::string& err) {
    Impl& m = *impl_;
    if (!m.open || m.ended) return true;
    // Track frames per output frame. At 44100 Hz it is 0.91875, so output frame 1 lies 0.91875 of
    // the way from track frame 0 to 1.
    const double step = m.rate / 48000.0;
    const std::uint8_t ended_before = m.ended;
    double* out = accumulator;
    for (std::size_t j = 0; j < frames; ++j, out += 2) {
        const std::uint64_t e = static_cast<std::uint64_t>(m.position);
        const std::uint64_t index = e - m.first;
        // Interpolation needs the frame and its successor. One block may not be enough, hence the
        // loop.
        while (!m.ended && m.buffered() < index + 2) {
            const std::uint64_t before = m.buffered();
            if (!refill(err)) return false;
            // A read shorter than a frame would leave this loop spinning.
            if (!m.ended && m.buffered() == before) {
                err = "music: Vorbis decode error";
                return false;
            }
        }
        const std::uint64_t count = m.buffered();
        if (index >= count) break;
        // The last frame of an ended track has no successor and is held instead.
        const std::uint64_t next = index + 1 < count ? index + 1 : index;
        const std::int16_t* c = &m.frames[2 * index];
        const std::int16_t* n = &m.frames[2 * next];
        const double f = m.position - static_cast<double>(e);
        out[0] += gain * (f * (n[0] - c[0]) + c[0]);
        out[1] += gain * (f * (n[1] - c[1]) + c[1]);
        m.position += step;
        ++counters_.frames_mixed;
    }
    // With rates above 48000 the position can step past the last buffered frame, so done is
    // checked against the buffer before erasing. At position 5000.3 with first 0, 5000 frames go,
    // first becomes 5000 and the next index is 0.
    const std::uint64_t done = static_cast<std::uint64_t>(m.position) - m.first;
    if (done > kCompactFrames && done <= m.buffered()) {
        m.frames.erase(m.frames.begin(), m.frames.begin() + static_cast<std::ptrdiff_t>(2 * done));
        m.first += done;
    }
    // A track played to its end closes itself here, without counting as a stop.
    if (!ended_before && m.ended && static_cast<std::uint64_t>(m.position) - m.first >= m.buffered()) clear();
    return true;
}

const char* music_track_name_771ad8(unsigned index) {
    if (index > 66) return nullptr;
    try {
        const std::uint32_t address = exe_image_u32(0x771AD8 + 4 * index);
        if (address < kExeImageBase || address >= kExeImageEnd) return nullptr;
        const std::uint32_t room = kExeImageEnd - address;
        const char* text = reinterpret_cast<const char*>(exe_image_bytes(address, room));
        // The search is bounded by the bytes left in the image, so text without a terminator gives
        // null instead of a read past the end.
        if (std::memchr(text, 0, room) == nullptr) return nullptr;
        return text;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace velora::platform
