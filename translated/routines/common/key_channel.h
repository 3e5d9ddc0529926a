// The key channel sampler: the two keys around a time found with a cursor,
// their values blended with the cubic Hermite basis from the first key's
// outgoing tangent and the second key's incoming one.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

namespace keych {
// The channel: key count, first key.
inline constexpr u32 kChannelCount = 0x00, kChannelKeys = 0x04;
// A key: time, value, incoming and outgoing tangents.
inline constexpr u32 kKeyBytes = 16, kKeyTime = 0x00, kKeyValue = 0x04, kKeyIn = 0x08, kKeyOut = 0x0C;
// The cursor built for each sample.
inline constexpr u32 kCursorBytes = 20, kCursorCount = 0x02, kCursorKeys = 0x08, kCursorStart = 0x0C,
                     kCursorEnd = 0x10;
inline constexpr u32 kCursorMark = 1, kCursorRate = 60;
// The basis's numbers 1, 2 and 3, as the image holds them.
inline constexpr u32 kOne = 0x62806C, kTwo = 0x6280B0, kThree = 0x6282A4;
}  // namespace keych

// 0x513590: the cursor's segment for time t, searched from its end key up.
template <class S>
void F_513590(Ctx<S>& k, u32 cursor, float t) {
    using namespace keych;
    const i32 n = static_cast<std::int16_t>(k.r16(cursor + kCursorCount));
    if (n == 0) {
        k.w32(cursor + kCursorStart, 0);
        k.w32(cursor + kCursorEnd, 0);
        return;
    }
    u32 key = k.r32(cursor + kCursorEnd);
    u32 before = k.r32(cursor + kCursorStart);
    for (i32 i = 0; i < n - 1; ++i) {
        if (k.rf(key + kKeyTime) >= t) {
            k.w32(cursor + kCursorStart, before);
            k.w32(cursor + kCursorEnd, key);
            return;
        }
        before = key;
        key += kKeyBytes;
    }
    // Past every key examined: the segment ends at the key after them, and
    // collapses onto it past its time too.
    if (t > k.rf(key + kKeyTime)) before = key;
    k.w32(cursor + kCursorStart, before);
    k.w32(cursor + kCursorEnd, key);
}

// 0x5134C0: the Hermite blend of keys a and b at time t; one key's value
// when both ends are the same key.
template <class S>
float F_5134c0(Ctx<S>& k, u32 a, u32 b, float t) {
    using namespace keych;
    using velora::driving::X87;
    if (a == b) return k.rf(a + kKeyValue);
    const X87 one = X87(k.rf(kOne));
    const X87 x = X87(t) - X87(k.rf(a + kKeyTime));
    const X87 inv = one / (X87(k.rf(b + kKeyTime)) - X87(k.rf(a + kKeyTime)));
    const X87 xx = x * x;
    const X87 s2 = (inv * inv) * xx;
    const X87 c = s2 * x;
    const X87 d = xx * inv;
    const X87 e = c - d;
    const X87 g = (c * inv) * X87(k.rf(kTwo));
    const X87 h = s2 * X87(k.rf(kThree));
    X87 r = ((e - d) + x) * X87(k.rf(a + kKeyOut));
    r = r + ((g - h) + one) * X87(k.rf(a + kKeyValue));
    r = r + (h - g) * X87(k.rf(b + kKeyValue));
    r = r + e * X87(k.rf(b + kKeyIn));
    return r.stored();
}

// 0x513650: one sample of a channel at time t, through a fresh cursor.
template <class S>
float F_513650(Ctx<S>& k, u32 channel, float t) {
    using namespace keych;
    Locals cursor(k.c, kCursorBytes);
    const u32 c = cursor.at(0);
    const u32 keys = k.r32(channel + kChannelKeys);
    k.w8(c, kCursorMark);
    k.w8(c + 1, kCursorRate);
    k.w16(c + kCursorCount, k.r16(channel + kChannelCount));
    k.w32(c + 0x04, 0);
    k.w32(c + kCursorKeys, keys);
    k.w32(c + kCursorStart, keys);
    k.w32(c + kCursorEnd, keys);
    k.template call<0x513590>(c, t);
    return static_cast<float>(
        k.template call_st0<0x5134C0>(k.r32(c + kCursorStart), k.r32(c + kCursorEnd), t));
}

}  // namespace vlrx86::body
