// The network library's crypto object and its start-up: a Yarrow seeded
// with 128 random bytes and a 128-byte Diffie-Hellman key pair, through the
// game's crypto library entries. One body per game routine, instantiated by
// every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_startup.h"

namespace vlrx86::body {

// The crypto library's entries (cdecl) and the descriptors the start-up
// names.
inline constexpr u32 kRegisterPrng = 0x572570, kYarrowStart = 0x572180, kYarrowAddEntropy = 0x5721F0,
                     kYarrowReady = 0x5722D0, kErrorText = 0x5720E0, kFindPrng = 0x572100, kDhMakeKey = 0x570EA0;
inline constexpr u32 kYarrowDescriptor = 0x60D708, kYarrowName = 0x60A594;
inline constexpr u32 kRandomSource = 0x5242D0, kRandomFill = 0x525A10;
inline constexpr u32 kEntropyBytes = 128, kKeyBytes = 128;
// The start-up's frame as the stack probe reserves it.
inline constexpr u32 kCryptoFrame = 0x337C;

// 0x5656B0: not ready.
template <class S>
u32 F_5656b0(Ctx<S>& k, u32 self) {
    k.w8(self, 0);
    return self;
}

template <class S>
void crypto_warning(Ctx<S>& k, u32 line, u32 format, u32 error) {
    const u32 text = k.external(kErrorText, error);
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, 0x60A388u, 0x60A59Cu, line, 0x5EA554u);
    k.template call<0x523fb0>(record.base, 0x60A3F0u, format, text);
}

// 0x565940: AL 1 with the key pair made. The entropy is wiped from the
// frame as soon as the generator has taken it.
template <class S>
Al F_565940(Ctx<S>& k, u32 self) {
    Locals frame(k.c, kCryptoFrame);
    const u32 cookie = k.guard_load();
    const u32 entropy = frame.base, state = frame.base + kEntropyBytes;
    k.w32(frame.base + kCryptoFrame - 4, cookie);
    u8 made = 0;
    if (k.external(kRegisterPrng, kYarrowDescriptor) != 0xFFFFFFFF) {
        const u32 source = k.template call<kRandomSource>();
        k.template method<kRandomFill>(source, entropy, kEntropyBytes);
        u32 error = k.external(kYarrowStart, state);
        if (error != 0) {
            crypto_warning(k, 46, 0x60A5EC, error);
        } else {
            error = k.external(kYarrowAddEntropy, entropy, kEntropyBytes, state);
            k.fill(entropy, 0, kEntropyBytes);
            if (error != 0) {
                crypto_warning(k, 52, 0x60A5D4, error);
            } else if ((error = k.external(kYarrowReady, state)) != 0) {
                crypto_warning(k, 58, 0x60A5C4, error);
            } else {
                const u32 index = k.external(kFindPrng, kYarrowName);
                if (k.external(kDhMakeKey, state, index, kKeyBytes, self + 4) == 0) {
                    k.w8(self, 1);
                    made = 1;
                } else {
                    lib_assert(k, false, {0x60A388, 0x60A59C, 64, 0x627E10, 0x60A564});
                }
            }
        }
        k.fill(entropy, 0, kEntropyBytes);
    }
    k.guard_check(k.r32(frame.base + kCryptoFrame - 4));
    return {made};
}

}  // namespace vlrx86::body
