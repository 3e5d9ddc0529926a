// The host decoders behind the set's vorbisfile routines: one per open
// file, keyed by the guest memory it serves and the guest address of its
// decoder state. The encoded bytes reach it only through the guest's own
// stream calls (GuestIo), and only it decodes them.
#pragma once

#include <cstdint>
#include <exception>

namespace vlrx86::body::vorbis {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// The calls out that one vorbisfile call may make, bound to the running
// routine. A call out that faults stores the fault here and reports a
// failed read, seek or close to the library; the routine raises it once
// the library has returned, so nothing unwinds through the library.
struct GuestIo {
    void* ctx = nullptr;
    long (*read)(GuestIo& io, u32 stream, u8* to, long n) = nullptr;  // bytes read; -1 failed
    int (*seek)(GuestIo& io, u32 stream, i64 offset, int whence) = nullptr;
    long (*tell)(GuestIo& io, u32 stream) = nullptr;
    int (*close)(GuestIo& io, u32 stream) = nullptr;
    std::exception_ptr fault;
};

// The results the published functions give for a state without a decoder.
inline constexpr i32 kNotOpen = -131;  // OV_EINVAL

// The vorbis_info words the guest reads, in the 32-bit layout.
struct Info {
    i32 version, channels, rate, upper, nominal, lower, window, codec_setup;
};

// `memory` names the guest memory (one table per memory).
int open(const void* memory, u32 state, u32 stream, GuestIo& io, const u8* initial, long initial_bytes);
int clear(const void* memory, u32 state, GuestIo& io);
bool info(const void* memory, u32 state, int link, Info& out);
i64 pcm_total(const void* memory, u32 state, int link);
long read(const void* memory, u32 state, GuestIo& io, char* out, int bytes, int big_endian, int word, int sign,
          int& stream_number);
int time_seek(const void* memory, u32 state, GuestIo& io, double seconds);
// Open decoders in the table (for the tests of its life cycle).
std::size_t open_count();

}  // namespace vlrx86::body::vorbis
