// The network library's session layer helpers: the cipher and HMAC wrappers
// over the crypto library's entries with the wrapper classes' destructors,
// the association tag, the 29-byte handshake message with its tag and
// cached size, the send budget and the contact broadcast. One body per game
// routine, instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_sessions.h"

namespace vlrx86::body {

namespace nlayer {
// The crypto library's entries (cdecl).
inline constexpr u32 kRegisterCipher = 0x5729F0, kFindCipher = 0x572800, kCbcStart = 0x572740, kCbcEncrypt = 0x572600,
                     kCbcDecrypt = 0x572880, kErrorText = 0x5720E0;
inline constexpr u32 kRegisterHash = 0x5361C0, kFindHash = 0x536140, kHmacInit = 0x573CA0, kHmacProcess = 0x573A90,
                     kHmacDone = 0x573B00;
// Descriptors and their names, in the game's data.
inline constexpr u32 kCipherDescriptor = 0x60D780, kCipherName = 0x60A7B8;
inline constexpr u32 kHashDescriptor = 0x616348, kHashName = 0x60AB14;
// Wrapper classes.
inline constexpr u32 kCipherWrapper = 0x60A6B4, kCipherBase = 0x60A6A8, kHmacWrapper = 0x60A9E4, kHmacBase = 0x60A9D8,
                     kStageInterface = 0x60D004;
inline constexpr u32 kCbcStateBytes = 4 + 4 + 128 + 4256;
inline constexpr u32 kHmacWrapperBytes = 568;
// Log texts.
inline constexpr u32 kCipherFile = 0x60A6DC, kCipherChannel = 0x60A794, kHmacFile = 0x60A9F0, kHmacChannel = 0x60AA64,
                     kPlain = 0x5EA554;
inline constexpr u32 kMessageFile = 0x60D15C, kBroadcastFile = 0x60B604, kBroadcastFunction = 0x60B620,
                     kBroadcastChannel = 0x5ECFB0;
// The handshake message and its cached wire size.
inline constexpr u32 kMessageBytes = 36, kCachedSize = 0x85EBC4, kTagBytes = 10;
inline constexpr u32 kTagKeyBytes = 130;
}  // namespace nlayer

// ---- Cipher wrapper -----------------------------------------------------------

// 0x566170: the wrapper, its cipher registered (a full table is logged).
template <class S>
u32 F_566170(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kCipherWrapper);
    if (k.external(nlayer::kRegisterCipher, nlayer::kCipherDescriptor) == 0xFFFFFFFF)
        session_log(k, nlayer::kCipherFile, 0x60A870u, 22u, nlayer::kPlain, nlayer::kCipherChannel, 0x60A89Cu);
    return self;
}

// One CBC pass of `len` bytes with a state keyed afresh on the stack;
// `decrypt` chooses the entry and the logs of each failure.
template <class S>
Al sess_cbc_pass(Ctx<S>& k, bool decrypt, u32 key, u32 key_length, u32 iv, u32 input, u32 output, u32 len) {
    const u32 function = decrypt ? 0x60A7C0u : 0x60A6F8u;
    const u32 index = k.external(nlayer::kFindCipher, nlayer::kCipherName);
    Locals state(k.c, nlayer::kCbcStateBytes);
    u32 error = k.external(nlayer::kCbcStart, index, iv, key, key_length, 0u, state.base);
    if (error != 0) {
        session_log(k, nlayer::kCipherFile, function, decrypt ? 93u : 50u, nlayer::kPlain, nlayer::kCipherChannel,
                    0x60A7A0u);
        if (!decrypt)
            session_log(k, nlayer::kCipherFile, function, 51u, nlayer::kPlain, nlayer::kCipherChannel, 0x60A6D4u,
                        k.external(nlayer::kErrorText, error));
        return {0};
    }
    error = k.external(decrypt ? nlayer::kCbcDecrypt : nlayer::kCbcEncrypt, input, output, k.r32(len), state.base);
    if (error != 0) {
        if (decrypt) {
            session_log(k, nlayer::kCipherFile, function, 107u, nlayer::kPlain, nlayer::kCipherChannel, 0x60A85Cu);
        } else {
            session_log(k, nlayer::kCipherFile, function, 64u, nlayer::kPlain, nlayer::kCipherChannel, 0x60A6C0u);
            session_log(k, nlayer::kCipherFile, function, 65u, nlayer::kPlain, nlayer::kCipherChannel, 0x60A6D4u,
                        k.external(nlayer::kErrorText, error));
        }
        return {0};
    }
    return {1};
}

// 0x565F20: CBC encryption; AL 1 when done.
template <class S>
Al F_565f20(Ctx<S>& k, u32, u32 key, u32 key_length, u32 iv, u32 input, u32 output, u32 len) {
    return sess_cbc_pass(k, false, key, key_length, iv, input, output, len);
}

// 0x566080: CBC decryption.
template <class S>
Al F_566080(Ctx<S>& k, u32, u32 key, u32 key_length, u32 iv, u32 input, u32 output, u32 len) {
    return sess_cbc_pass(k, true, key, key_length, iv, input, output, len);
}

// 0x565F10 and 0x5664F0: the derived vtable, then on into the base's.
template <class S>
Tail F_565f10(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kCipherWrapper);
    return k.template jump<0x566710>();
}
template <class S>
Tail F_5664f0(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kHmacWrapper);
    return k.template jump<0x566720>();
}

// 0x566710, 0x566720 and 0x56EDB0: base destructors, each its vtable.
template <class S>
void F_566710(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kCipherBase);
}
template <class S>
void F_566720(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kHmacBase);
}
template <class S>
void F_56edb0(Ctx<S>& k, u32 self) {
    k.w32(self, nlayer::kStageInterface);
}

// ---- HMAC wrapper -------------------------------------------------------------

// 0x5665F0: the wrapper with its HMAC started under the key; constructed
// whatever the entries answer.
template <class S>
u32 F_5665f0(Ctx<S>& k, u32 self, u32 key, u32 key_length) {
    k.w32(self, nlayer::kHmacWrapper);
    if (k.external(nlayer::kRegisterHash, nlayer::kHashDescriptor) == 0xFFFFFFFF)
        session_log(k, nlayer::kHmacFile, 0x60AB20u, 21u, nlayer::kPlain, nlayer::kHmacChannel, 0x60AB74u);
    const u32 index = k.external(nlayer::kFindHash, nlayer::kHashName);
    if (const u32 error = k.external(nlayer::kHmacInit, self + 8, index, key, key_length); error != 0)
        session_log(k, nlayer::kHmacFile, 0x60AB20u, 29u, nlayer::kPlain, nlayer::kHmacChannel, 0x60AAF8u,
                    k.external(nlayer::kErrorText, error));
    return self;
}

// 0x566500: data added; AL 1 when added.
template <class S>
Al F_566500(Ctx<S>& k, u32 self, u32 data, u32 length) {
    if (const u32 error = k.external(nlayer::kHmacProcess, self + 8, data, length); error != 0) {
        session_log(k, nlayer::kHmacFile, 0x60AA10u, 43u, nlayer::kPlain, nlayer::kHmacChannel, 0x60AA70u,
                    k.external(nlayer::kErrorText, error));
        return {0};
    }
    return {1};
}

// 0x566570: the MAC, truncated to *len; *len gets the bytes written.
template <class S>
Al F_566570(Ctx<S>& k, u32 self, u32 out, u32 len) {
    Locals n(k.c, 4);
    k.w32(n.base, k.r32(len));
    if (const u32 error = k.external(nlayer::kHmacDone, self + 8, out, n.base); error != 0) {
        session_log(k, nlayer::kHmacFile, 0x60AA90u, 55u, nlayer::kPlain, nlayer::kHmacChannel, 0x60AAD4u,
                    k.external(nlayer::kErrorText, error));
        return {0};
    }
    k.w32(len, k.r32(n.base));
    return {1};
}

// ---- Association tag ----------------------------------------------------------

// 0x5691E0: ten bytes of the HMAC under the stage's key over the value and
// the two address records' wire forms.
template <class S>
Al F_5691e0(Ctx<S>& k, u32 self, u32, u32 first, u32 second, u32 out) {
    const u32 value_slot = k.entry_esp + 4;  // the value, read where the caller put it
    Locals frame(k.c, nlayer::kHmacWrapperBytes + 8 + 4 + 4);
    const u32 wrapper = frame.base, buffer = frame.at(nlayer::kHmacWrapperBytes),
              n = frame.at(nlayer::kHmacWrapperBytes + 8), tag_length = frame.at(nlayer::kHmacWrapperBytes + 12);
    k.template method<0x5665f0>(wrapper, self + 0x40, nlayer::kTagKeyBytes);
    k.template method<0x566500>(wrapper, value_slot, 4u);
    for (const u32 record : {first, second}) {
        k.w32(n, 0);
        k.template method<0x524f40>(record, buffer, 8u, k.r32(n), n);
        k.template method<0x566500>(wrapper, buffer, k.r32(n));
    }
    k.w32(tag_length, nlayer::kTagBytes);
    const u32 done = k.template method<0x566570>(wrapper, out, tag_length) & 0xFF;
    k.w32(wrapper, nlayer::kHmacWrapper);
    k.template method<0x566720>(wrapper);
    return {static_cast<u8>(done)};
}

// ---- Handshake message --------------------------------------------------------

// 0x56F290: kind, the constant 2, the id and copies of both addresses; the
// tag is the sender's.
template <class S>
u32 F_56f290(Ctx<S>& k, u32 self, u32 kind, u32 id, u32 first, u32 second) {
    k.w8(self, k.r8(kind));
    k.w16(self + 2, 2);
    k.w32(self + 0x10, id);
    k.template method<0x524ea0>(self + 0x14, first);
    k.template method<0x524ea0>(self + 0x1C, second);
    return self;
}

// 0x56F370: the 29 wire bytes; a field that does not fit ends it with the
// end offset back at the start and what fitted before it written.
template <class S>
Al F_56f370(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    Locals local(k.c, 4);
    k.w8(local.base, k.r8(self));
    bool fitted = sess_field_out(k, buffer, size, end, local.base, 1);
    if (fitted) {
        k.w16(local.base, k.r16(self + 2));
        fitted = sess_field_out(k, buffer, size, end, local.base, 2);
    }
    fitted = fitted && sess_field_out(k, buffer, size, end, self + 4, nlayer::kTagBytes);
    if (fitted) {
        k.w32(local.base, k.r32(self + 0x10));
        fitted = sess_field_out(k, buffer, size, end, local.base, 4);
    }
    fitted = fitted && nsess::ok(k.template method<0x524f40>(self + 0x14, buffer, size, k.r32(end), end)) &&
             nsess::ok(k.template method<0x524f40>(self + 0x1C, buffer, size, k.r32(end), end));
    if (fitted) return {1};
    k.w32(end, offset);
    return {0};
}

// 0x56F300: the 10-byte tag stored. A shorter tag is copied as given and
// the rest of the field zeroed, so nothing past the caller's bytes is read.
template <class S>
void F_56f300(Ctx<S>& k, u32 self, u32 tag, u32 length) {
    lib_assert(k, length == nlayer::kTagBytes, {nlayer::kMessageFile, 0x60D188, 135, nsess::kAssertCategory, 0x60D1E0});
    if (length >= nlayer::kTagBytes) {
        k.w32(self + 4, k.r32(tag));
        k.w32(self + 8, k.r32(tag + 4));
        k.w16(self + 0x0C, k.r16(tag + 8));
        return;
    }
    k.copy(self + 4, tag, length);
    k.fill(self + 4 + length, 0, nlayer::kTagBytes - length);
}

// 0x56F500: the wire size, measured once without a buffer and kept.
template <class S>
u32 F_56f500(Ctx<S>& k, u32 self) {
    if (const u32 cached = k.r32(nlayer::kCachedSize); cached != 0) return cached;
    const bool measured = nsess::ok(k.template method<0x56f370>(self, 0u, 0xFFFFu, 0u, nlayer::kCachedSize));
    lib_assert(k, measured && k.r32(nlayer::kCachedSize) != 0,
               {nlayer::kMessageFile, 0x60D208, 97, nsess::kAssertCategory, 0x60D24C});
    return k.r32(nlayer::kCachedSize);
}

// 0x56F220.
template <class S>
u32 F_56f220(Ctx<S>&, u32 self) {
    return self + 0x1C;
}

// ---- Send budget --------------------------------------------------------------

// 0x56F170 and 0x56F180: nothing left, nothing charged.
template <class S>
u32 F_56f170(Ctx<S>& k, u32 self) {
    k.w32(self, 0);
    k.w8(self + 4, 0);
    return self;
}
template <class S>
void F_56f180(Ctx<S>& k, u32 self) {
    k.w32(self, 0);
    k.w8(self + 4, 0);
}

// 0x56F1D0: whether any bytes are left; the count asked for is not looked at.
template <class S>
u32 F_56f1d0(Ctx<S>& k, u32 self, u32) {
    return static_cast<i32>(k.r32(self)) > 0 ? 1u : 0u;
}

// 0x56F1E0: charged without a lower limit.
template <class S>
void F_56f1e0(Ctx<S>& k, u32 self, u32 n) {
    k.w32(self, k.r32(self) - n);
    k.w8(self + 4, 1);
}

// 0x56F190: one allowance while the budget holds less than twice it and was
// charged or is spent. The quotient is signed, so a budget driven below
// zero is due for an allowance; an allowance of 0 refills nothing.
template <class S>
void F_56f190(Ctx<S>& k, u32 self, u32 allowance) {
    const i32 left = static_cast<i32>(k.r32(self));
    if (allowance != 0) {
        const i64 quotient = i64{left} / i64{allowance};
        if (quotient <= 1 && (left <= 0 || k.r8(self + 4) != 0)) k.w32(self, static_cast<u32>(left) + allowance);
    }
    k.w8(self + 4, 0);
}

// ---- Contact broadcast --------------------------------------------------------

// 0x569980: one kind-14 message with a zero tag and empty addresses to every
// contact, the broadcast timer restarted; AL 0 when a send fell short.
template <class S>
Al F_569980(Ctx<S>& k, u32 self) {
    k.template method<0x565af0>(self + 0x30);
    if (k.r32(self + 0x10) == 0) return {1};
    session_log(k, nlayer::kBroadcastFile, nlayer::kBroadcastFunction, 378u, nsess::kInfo, nlayer::kBroadcastChannel,
                0x60B658u);
    constexpr u32 kFirst = 4, kSecond = 12, kMessage = 20, kBuffer = kMessage + nlayer::kMessageBytes,
                  kEnd = kBuffer + nsess::kDatagramRoom;
    Locals frame(k.c, kEnd + 4);
    const u32 kind = frame.base, first = frame.at(kFirst), second = frame.at(kSecond), message = frame.at(kMessage),
              buffer = frame.at(kBuffer), end = frame.at(kEnd);
    k.fill(message, 0, nlayer::kMessageBytes);
    k.w8(kind, 14);
    k.template method<0x524e80>(first);
    k.template method<0x524e80>(second);
    k.template method<0x56f290>(message, kind, 0u, first, second);
    k.template method<0x524cf0>(second);
    k.template method<0x524cf0>(first);
    k.template method<0x56f370>(message, buffer, nsess::kDatagramRoom, 0u, end);
    u8 all = 1;
    for (u32 i = 0; i < k.r32(self + 0x10); ++i) {
        const u32 contact = k.template method<0x4339a0>(self + 8, i);
        if (k.virtual_call(k.r32(self + 0x14), 4, contact, buffer, k.r32(end)) != k.r32(end)) {
            session_log(k, nlayer::kBroadcastFile, nlayer::kBroadcastFunction, 392u, nsess::kWarn,
                        nlayer::kBroadcastChannel, 0x60B5E4u);
            all = 0;
        }
    }
    k.template method<0x524cf0>(message + 0x1C);
    k.template method<0x524cf0>(message + 0x14);
    return {all};
}

}  // namespace vlrx86::body
