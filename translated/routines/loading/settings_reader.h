// The settings text file: whitespace-separated tokens read through a
// 2,048-byte window, key = value pairs for seven keys.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace settings {
inline constexpr u32 kFile = 0x95AD58;
inline constexpr u32 kOffset = 0x95A550;    // file offset of the window's first byte
inline constexpr u32 kWindow = 0x95A558;    // 2,048 bytes
inline constexpr u32 kWindowBytes = 2048;
inline constexpr u32 kPosition = 0x95A54C;  // next byte to scan
inline constexpr u32 kLength = 0x95B260;    // valid bytes of the window
inline constexpr u32 kFopen = 0x580762, kFclose = 0x580B71, kFseek = 0x580ADC, kFread = 0x58085E;
inline constexpr u32 kStrtok = 0x581279, kAtoi = 0x5813B6, kAtof = 0x5813BB;
inline constexpr u32 kMode = 0x627110;

enum class Read : u8 { atoi, atof, integer };
struct Key {
    u32 text;
    u32 characters;
    Read read;
    u32 destination;
};
inline constexpr Key kKeys[7] = {
    {0x625628, 10, Read::atoi, 0x95AF00},    {0x625618, 12, Read::atof, 0x740C8C}, {0x625608, 13, Read::atof, 0x740C90},
    {0x625600, 6, Read::atoi, 0x740C88},     {0x6255F0, 15, Read::atoi, 0x95AF04},
    {0x6255E4, 8, Read::integer, 0x740CA0},  {0x6255D8, 11, Read::integer, 0x95AF08},
};
inline constexpr u32 kLimitedKey = 0x6255E4;  // its value is kept within 0 to 5

inline bool separator(u8 b) { return b == 9 || b == 10 || b == 32; }

// The token against the key's characters and the NUL after them.
template <class S>
bool matches(Ctx<S>& k, u32 token, const Key& key) {
    for (u32 i = 0; i <= key.characters; ++i)
        if (k.r8(token + i) != k.r8(key.text + i)) return false;
    return true;
}
}  // namespace settings

// 0x4304D0: the next window of the file from the file offset, zero-filled
// past what was read, cut back to end after its last space, tab or line
// feed. A window without any of them keeps what it read, at most all but
// its last byte, and ends in a NUL: its one token then ends inside the
// window, the byte cut off starts the next one, and the offset always
// advances. 0 at the end of the file.
template <class S>
u32 F_4304d0(Ctx<S>& k) {
    const u32 file = k.r32(settings::kFile);
    k.external(settings::kFseek, file, k.r32(settings::kOffset), 0u);
    u32 n = k.external(settings::kFread, settings::kWindow, 1u, settings::kWindowBytes, file);
    if (n > settings::kWindowBytes) n = settings::kWindowBytes;  // more than was asked for is no read
    k.fill(settings::kWindow + n, 0, settings::kWindowBytes - n);
    k.w32(settings::kLength, n);
    if (n == 0) return 0;
    k.w32(settings::kPosition, 0);
    u32 kept = n;
    while (kept > 0 && !settings::separator(k.r8(settings::kWindow + kept - 1))) --kept;
    if (kept == 0 && n < settings::kWindowBytes) kept = n;  // the zero fill ends it
    if (kept == 0) {
        kept = settings::kWindowBytes - 1;
        k.w8(settings::kWindow + kept, 0);
    }
    k.w32(settings::kOffset, k.r32(settings::kOffset) + kept);
    k.w32(settings::kLength, kept);
    return 1;
}

namespace settings {
// Whether only delimiters lie from the position to the window's length: a
// token looked for there would be taken from beyond the valid bytes (the
// cut bytes that start the next window, the NUL a window without a
// separator ends in, or what follows the window), so the window is used up
// and the next one is read. The byte after the valid ones cannot tell the
// file's end: that NUL and the zero fill look alike, and only the refill
// knows, answering 0.
template <class S>
bool only_delimiters_left(Ctx<S>& k, u32 position, u32 length) {
    for (u32 i = position; i < length; ++i) {
        const u8 b = k.r8(kWindow + i);
        if (!separator(b) && b != '\r') return false;
    }
    return true;
}
}  // namespace settings

// 0x4303F0: the next token of the file (its address in the window,
// NUL-terminated), or 0 at the end. A position at or past the length is
// the end of the window, and so is a rest of only delimiters: every token
// lies inside the valid bytes, and the file ends only where the refill
// finds nothing more.
template <class S>
u32 F_4303f0(Ctx<S>& k) {
    const kit::Locals delimiters(k.c, 8);
    const u8 text[6] = {' ', '\t', '\n', '\r', '\n', 0};
    for (u32 i = 0; i < 6; ++i) k.w8(delimiters.base + i, text[i]);
    for (;;) {
        if (k.r32(settings::kPosition) >= k.r32(settings::kLength) && (k.template call<0x4304D0>() & 0xFF) == 0)
            return 0;
        if (k.r8(settings::kWindow + k.r32(settings::kPosition)) == 0xFF) return 0;
        if (!settings::only_delimiters_left(k, k.r32(settings::kPosition), k.r32(settings::kLength))) break;
        k.w32(settings::kPosition, k.r32(settings::kLength));
    }
    const u32 at = settings::kWindow + k.r32(settings::kPosition);
    const u32 token = k.external(settings::kStrtok, at, delimiters.base);
    if (token == 0) {
        k.w32(settings::kPosition, k.r32(settings::kLength));
        return 0;
    }
    u32 end = token;
    while (k.r8(end) != 0) ++end;
    k.w32(settings::kPosition, end + 1 - settings::kWindow);
    return token;
}

// 0x4304B0: the next token as a decimal integer into *out: AL 1, or EAX 0
// when there is no token.
template <class S>
kit::Tail F_4304b0(Ctx<S>& k, u32 out) {
    const u32 token = k.template call<0x4303F0>();
    if (token == 0) return k.done(0);
    k.w32(out, k.external(settings::kAtoi, token));
    return k.done_al({1});
}

// 0x40E4D0: reads the settings file once per run: key, equals sign, value,
// for the seven keys; AL 1 when read to its end.
template <class S>
kit::Al F_40e4d0(Ctx<S>& k, u32 name) {
    const u32 cookie = k.guard_load();
    auto leave = [&](u8 al) {
        k.guard_check(cookie);
        return kit::Al{al};
    };
    if (k.r32(settings::kFile) != 0) return leave(0);
    const u32 file = k.external(settings::kFopen, name, settings::kMode);
    k.w32(settings::kFile, file);
    if (file == 0) return leave(0);
    k.w32(settings::kOffset, 0);
    k.w32(settings::kLength, 0);
    for (;;) {
        const u32 token = k.template call<0x4303F0>();
        if (token == 0) break;
        const settings::Key* key = nullptr;
        for (const settings::Key& candidate : settings::kKeys)
            if (settings::matches(k, token, candidate)) {
                key = &candidate;
                break;
            }
        if (key == nullptr) continue;
        const u32 equals = k.template call<0x4303F0>();
        bool ok = equals != 0 && k.r8(equals) == '=';
        if (ok && key->read == settings::Read::integer) {
            ok = (k.template call<0x4304B0>(key->destination) & 0xFF) != 0;
            if (ok && key->text == settings::kLimitedKey && k.r32(key->destination) > 5)
                k.w32(key->destination, 0);  // below 0 is above 5 unsigned
        } else if (ok) {
            const u32 value = k.template call<0x4303F0>();
            ok = value != 0;
            if (ok && key->read == settings::Read::atoi) k.w32(key->destination, k.external(settings::kAtoi, value));
            if (ok && key->read == settings::Read::atof)
                k.wf(key->destination, static_cast<float>(k.external_st0(settings::kAtof, value)));
        }
        if (!ok) {
            k.external(settings::kFclose, file);
            return leave(0);
        }
    }
    k.external(settings::kFclose, file);
    return leave(1);
}

}  // namespace vlrx86::body
