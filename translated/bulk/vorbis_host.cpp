#include "translated/routines/sound/vorbis_host.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace vlrx86::body::vorbis {

namespace {

struct Decoder {
    OggVorbis_File file{};
    u32 stream = 0;
    GuestIo* io = nullptr;  // the calls out of the vorbisfile call running now
};

using Key = std::pair<const void*, u32>;

// Recursive: a call out may run guest code that reaches another decoder.
std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}
std::map<Key, std::unique_ptr<Decoder>>& table() {
    static std::map<Key, std::unique_ptr<Decoder>> t;
    return t;
}
Decoder* find(const void* memory, u32 state) {
    auto it = table().find({memory, state});
    return it == table().end() ? nullptr : it->second.get();
}

size_t read_cb(void* to, size_t size, size_t count, void* source) {
    Decoder& d = *static_cast<Decoder*>(source);
    const size_t want = size * count;
    if (want == 0) return 0;
    const long n = d.io->read(*d.io, d.stream, static_cast<u8*>(to), static_cast<long>(want));
    if (n < 0) {
        errno = EIO;
        return 0;
    }
    errno = 0;
    return static_cast<size_t>(n) / size;
}
int seek_cb(void* source, ogg_int64_t offset, int whence) {
    Decoder& d = *static_cast<Decoder*>(source);
    return d.io->seek(*d.io, d.stream, offset, whence);
}
int close_cb(void* source) {
    Decoder& d = *static_cast<Decoder*>(source);
    return d.io->close(*d.io, d.stream);
}
long tell_cb(void* source) {
    Decoder& d = *static_cast<Decoder*>(source);
    return d.io->tell(*d.io, d.stream);
}

// Binds the decoder's calls out to `io` for one library call.
struct Bound {
    Decoder& d;
    GuestIo* saved;
    Bound(Decoder& decoder, GuestIo& io) : d(decoder), saved(decoder.io) { d.io = &io; }
    ~Bound() { d.io = saved; }
};

void drop(const void* memory, u32 state, GuestIo& io) {
    auto it = table().find({memory, state});
    if (it == table().end()) return;
    std::unique_ptr<Decoder> d = std::move(it->second);
    table().erase(it);
    Bound bound(*d, io);
    ov_clear(&d->file);
}

}  // namespace

int open(const void* memory, u32 state, u32 stream, GuestIo& io, const u8* initial, long initial_bytes) {
    std::lock_guard guard(lock());
    drop(memory, state, io);
    auto d = std::make_unique<Decoder>();
    d->stream = stream;
    Bound bound(*d, io);
    const ov_callbacks callbacks = {&read_cb, &seek_cb, &close_cb, &tell_cb};
    const int r = ov_open_callbacks(d.get(), &d->file, reinterpret_cast<const char*>(initial), initial_bytes,
                                    callbacks);
    // A refused stream is the caller's to close; the library has let go.
    if (r < 0) return r;
    table()[{memory, state}] = std::move(d);
    return r;
}

int clear(const void* memory, u32 state, GuestIo& io) {
    std::lock_guard guard(lock());
    drop(memory, state, io);
    return 0;
}

bool info(const void* memory, u32 state, int link, Info& out) {
    std::lock_guard guard(lock());
    Decoder* d = find(memory, state);
    if (d == nullptr) return false;
    const vorbis_info* vi = ov_info(&d->file, link);
    if (vi == nullptr) return false;
    out = {vi->version,
           vi->channels,
           static_cast<i32>(vi->rate),
           static_cast<i32>(vi->bitrate_upper),
           static_cast<i32>(vi->bitrate_nominal),
           static_cast<i32>(vi->bitrate_lower),
           static_cast<i32>(vi->bitrate_window),
           0};
    return true;
}

i64 pcm_total(const void* memory, u32 state, int link) {
    std::lock_guard guard(lock());
    Decoder* d = find(memory, state);
    return d == nullptr ? kNotOpen : ov_pcm_total(&d->file, link);
}

long read(const void* memory, u32 state, GuestIo& io, char* out, int bytes, int big_endian, int word, int sign,
          int& stream_number) {
    std::lock_guard guard(lock());
    Decoder* d = find(memory, state);
    if (d == nullptr) return kNotOpen;
    Bound bound(*d, io);
    return ov_read(&d->file, out, bytes, big_endian, word, sign, &stream_number);
}

int time_seek(const void* memory, u32 state, GuestIo& io, double seconds) {
    std::lock_guard guard(lock());
    Decoder* d = find(memory, state);
    if (d == nullptr) return kNotOpen;
    Bound bound(*d, io);
    return ov_time_seek(&d->file, seconds);
}

std::size_t open_count() {
    std::lock_guard guard(lock());
    return table().size();
}

}  // namespace vlrx86::body::vorbis
