// The Ogg Vorbis sound file: the record that opens a named file with the
// game's C runtime and delivers signed 16-bit PCM, and the set's vorbisfile
// routines it calls. Those run the system's libvorbisfile, one host decoder
// per open file (vorbis_host.h), reading the guest stream through the
// game's fread, fseek, ftell and fclose over a scratch area of the guest
// stack.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "bridge/translation_kit.h"
#include "translated/routines/sound/sound_records.h"
#include "translated/routines/sound/vorbis_host.h"

namespace vlrx86::body {

using kit::Ctx;

namespace ogg {
inline constexpr u32 kFopen = 0x580762, kFclose = 0x580B71, kFseek = 0x580ADC, kFtell = 0x580A0C, kFread = 0x58085E;
inline constexpr u32 kReadMode = 0x62563C;  // "rb"
inline constexpr u32 kStart = 0x628090;     // f64: where a rewind seeks to
inline constexpr u32 kState = 16, kStream = 12;
inline constexpr u32 kScratch = 2048;  // guest bytes per fread
inline constexpr i32 kReadPiece = 4096;  // host bytes per ov_read
// Where ov_info leaves its record for the guest: the last 32 of the state's
// 720 bytes, which the host decoder does not use.
inline constexpr u32 kInfoAt = 720 - 32;

inline const void* memory_key(const Cpu& c) {
    return c.memory_user != nullptr ? c.memory_user : static_cast<const void*>(c.memory_base);
}

// The guest's stream calls for one vorbisfile call of routine context k.
template <class S>
struct Io {
    static Ctx<S>& ctx(vorbis::GuestIo& io) { return *static_cast<Ctx<S>*>(io.ctx); }
    template <class F>
    static auto guarded(vorbis::GuestIo& io, F&& f, decltype(f()) failed) {
        if (io.fault) return failed;
        try {
            return f();
        } catch (...) {
            io.fault = std::current_exception();
            return failed;
        }
    }
    static long read(vorbis::GuestIo& io, u32 stream, u8* to, long n) {
        return guarded(
            io,
            [&]() -> long {
                Ctx<S>& k = ctx(io);
                kit::Locals scratch(k.c, kScratch);
                long total = 0;
                while (total < n) {
                    const u32 want = static_cast<u32>(std::min<long>(n - total, kScratch));
                    const u32 got = k.external(kFread, scratch.at(0), 1u, want, stream);
                    if (got == 0) break;
                    if (got > want) return -1;  // more than asked: nothing of it is trusted
                    std::memcpy(to + total, host(k.c, scratch.at(0), got, false), got);
                    total += got;
                }
                return total;
            },
            -1L);
    }
    static int seek(vorbis::GuestIo& io, u32 stream, i64 offset, int whence) {
        if (offset < INT32_MIN || offset > INT32_MAX) return -1;
        return guarded(
            io,
            [&]() -> int {
                const u32 r = ctx(io).external(kFseek, stream, static_cast<u32>(offset), static_cast<u32>(whence));
                return r == 0 ? 0 : -1;
            },
            -1);
    }
    static long tell(vorbis::GuestIo& io, u32 stream) {
        return guarded(
            io, [&]() -> long { return static_cast<i32>(ctx(io).external(kFtell, stream)); }, -1L);
    }
    static int close(vorbis::GuestIo& io, u32 stream) {
        return guarded(
            io, [&]() -> int { return static_cast<int>(ctx(io).external(kFclose, stream)); }, -1);
    }
    static vorbis::GuestIo make(Ctx<S>& k) { return {&k, &read, &seek, &tell, &close, nullptr}; }
    // A fault of a call out, raised now that the library has returned.
    static void raise(const vorbis::GuestIo& io) {
        if (io.fault) std::rethrow_exception(io.fault);
    }
};
}  // namespace ogg

// 0x54B150: ov_open(stream, state, initial bytes, their count).
template <class S>
u32 F_54b150(Ctx<S>& k, u32 stream, u32 state, u32 initial, u32 initial_bytes) {
    vorbis::GuestIo io = ogg::Io<S>::make(k);
    const i32 n = static_cast<i32>(initial_bytes);
    const u8* bytes = n > 0 ? host(k.c, initial, static_cast<u32>(n), false) : nullptr;
    const int r = vorbis::open(ogg::memory_key(k.c), state, stream, io, bytes, n > 0 ? n : 0);
    ogg::Io<S>::raise(io);
    return static_cast<u32>(r);
}

// 0x549A60: ov_clear(state): the decoder dropped, its stream closed.
template <class S>
u32 F_549a60(Ctx<S>& k, u32 state) {
    vorbis::GuestIo io = ogg::Io<S>::make(k);
    const int r = vorbis::clear(ogg::memory_key(k.c), state, io);
    ogg::Io<S>::raise(io);
    return static_cast<u32>(r);
}

// 0x54AB70: ov_info(state, link): the address of the stream's information
// record, 0 without one.
template <class S>
u32 F_54ab70(Ctx<S>& k, u32 state, u32 link) {
    vorbis::Info info{};
    if (!vorbis::info(ogg::memory_key(k.c), state, static_cast<i32>(link), info)) return 0;
    const u32 at = state + ogg::kInfoAt;
    const i32 words[8] = {info.version, info.channels, info.rate,   info.upper,
                          info.nominal, info.lower,    info.window, info.codec_setup};
    for (u32 i = 0; i < 8; ++i) k.w32(at + 4 * i, static_cast<u32>(words[i]));
    return at;
}

// 0x549B60: ov_pcm_total(state, link), 64-bit.
template <class S>
u64 F_549b60(Ctx<S>& k, u32 state, u32 link) {
    return static_cast<u64>(vorbis::pcm_total(ogg::memory_key(k.c), state, static_cast<i32>(link)));
}

// 0x54ABB0: ov_read(state, buffer, length, big-endian, word, signed,
// stream number): at most one piece of PCM, written only inside the
// destination.
template <class S>
u32 F_54abb0(Ctx<S>& k, u32 state, u32 buffer, u32 length, u32 big_endian, u32 word, u32 sign, u32 number) {
    // Only 8- and 16-bit samples exist; the library divides by the width.
    if (word != 1 && word != 2) return static_cast<u32>(vorbis::kNotOpen);
    char piece[ogg::kReadPiece];
    const i32 asked = std::clamp(static_cast<i32>(length), 0, ogg::kReadPiece);
    vorbis::GuestIo io = ogg::Io<S>::make(k);
    int section = 0;
    const long r = vorbis::read(ogg::memory_key(k.c), state, io, piece, asked, static_cast<i32>(big_endian),
                                static_cast<i32>(word), static_cast<i32>(sign), section);
    ogg::Io<S>::raise(io);
    if (r > 0) {
        std::memcpy(host(k.c, buffer, static_cast<u32>(r), true), piece, static_cast<std::size_t>(r));
        if (number != 0) k.w32(number, static_cast<u32>(section));
    }
    return static_cast<u32>(static_cast<i32>(r));
}

// 0x54AA10: ov_time_seek(state, seconds).
template <class S>
u32 F_54aa10(Ctx<S>& k, u32 state, double seconds) {
    vorbis::GuestIo io = ogg::Io<S>::make(k);
    const int r = vorbis::time_seek(ogg::memory_key(k.c), state, io, seconds);
    ogg::Io<S>::raise(io);
    return static_cast<u32>(r);
}

// 0x4138B0: the Ogg Vorbis file record, with its own format block.
template <class S>
u32 F_4138b0(Ctx<S>& k, u32 self) {
    using namespace sound;
    kit::Locals frame(k.c, 12);
    k.seh_link(frame.at(0), kFrameHandler);
    k.w32(frame.at(8), 0);
    k.w32(self, kOggTable);
    k.w32(self + ogg::kStream, 0);
    k.w32(self + kFormat, k.external(kNew, 18u));
    k.w32(self + kPcmBytes, 0);
    k.seh_unlink(frame.at(0));
    return self;
}

// 0x413930: its destructor body: the format block freed, the decoder
// cleared.
template <class S>
void F_413930(Ctx<S>& k, u32 self) {
    using namespace sound;
    kit::Locals frame(k.c, 12);
    k.seh_link(frame.at(0), kFrameHandler);
    k.w32(frame.at(8), 0);
    k.w32(self, kOggTable);
    k.external(kFree, k.r32(self + kFormat));
    k.w32(self + kFormat, 0);
    k.template call<0x549A60>(self + ogg::kState);
    k.w32(self, kFileBaseTable);
    k.seh_unlink(frame.at(0));
}

// 0x413910: the deleting destructor.
template <class S>
u32 F_413910(Ctx<S>& k, u32 self, u32 flags) {
    k.template call_pops<0x413930>(self);
    if ((flags & 1) != 0) k.external(sound::kFree, self);
    return self;
}

// 0x413990: opens the named file; the format pointer and the mode are not
// used. A refused stream is closed, its handle kept at +12.
template <class S>
u32 F_413990(Ctx<S>& k, u32 self, u32 name, u32, u32) {
    using namespace sound;
    const u32 stream = k.external(ogg::kFopen, name, ogg::kReadMode);
    k.w32(self + ogg::kStream, stream);
    if (stream == 0) return kFail;
    const u32 state = self + ogg::kState;
    if (static_cast<i32>(k.template call<0x54B150>(stream, state, 0u, 0u)) < 0) {
        k.external(ogg::kFclose, stream);
        return kFail;
    }
    const u32 info = k.template call<0x54AB70>(state, 0xFFFFFFFFu);
    const u32 format = k.r32(self + kFormat);
    k.w16(format + 16, 18);
    k.w16(format + 0, 1);
    const u16 channels = static_cast<u16>(k.r32(info + 4));
    k.w16(format + 2, channels);
    k.w16(format + 14, 16);
    const u32 rate = k.r32(info + 8);
    k.w32(format + 4, rate);
    const u16 align = static_cast<u16>(static_cast<u16>(channels * 16) >> 3);
    k.w16(format + 12, align);
    k.w32(format + 8, rate * align);
    const u32 frames = k.template call<0x549B60>(state, 0xFFFFFFFFu);  // the low word of edx:eax
    k.w32(self + kPcmBytes, frames * align);
    return kOk;
}

// 0x413A60: close: the format block freed and the decoder cleared, which
// closes the stream.
template <class S>
u32 F_413a60(Ctx<S>& k, u32 self) {
    using namespace sound;
    k.external(kFree, k.r32(self + kFormat));
    k.w32(self + kFormat, 0);
    k.template call<0x549A60>(self + ogg::kState);
    return 0;
}

// 0x413A90: reads up to `count` bytes of PCM. A decoder error ends the read
// as the end of the data does: the bytes so far are reported.
template <class S>
u32 F_413a90(Ctx<S>& k, u32 self, u32 to, u32 count, u32 read) {
    u32 total = 0;
    if (count != 0) {
        kit::Locals number(k.c, 4);
        while (total < count) {
            const i32 r = static_cast<i32>(
                k.template call<0x54ABB0>(self + ogg::kState, to + total, count - total, 0u, 2u, 1u, number.at(0)));
            if (r <= 0) break;
            total += static_cast<u32>(r);
        }
    }
    k.w32(read, total);
    return sound::kOk;
}

// 0x413B00: rewinds to the time the image holds at 0x628090.
template <class S>
u32 F_413b00(Ctx<S>& k, u32 self) {
    const u64 bits = static_cast<u64>(k.r32(ogg::kStart)) | (static_cast<u64>(k.r32(ogg::kStart + 4)) << 32);
    const u32 r = k.template call<0x54AA10>(self + ogg::kState, std::bit_cast<double>(bits));
    return r != 0 ? sound::kFail : sound::kOk;
}

}  // namespace vlrx86::body
