// The network library's connections and their set-up: the digests of texts
// and values, the request cipher and the random value, the connection
// objects with their buffers and registration array, and the two set-up
// message builders with the writers of their plain records. One body per
// game routine, instantiated by every translation set that holds it.
#pragma once

#include <initializer_list>
#include <utility>

#include "translated/routines/netlib/netlib_address.h"
#include "translated/routines/netlib/netlib_records.h"

namespace vlrx86::body {

namespace nset {
// The default digest of a missing text and the record's check word, both in
// the game's data: peers running the game derive the same key from them.
inline constexpr u32 kDefaultDigest = 0x5EBC70, kCheckWord = 0x5EBC88;
inline constexpr u32 kDigestFormat = 0x5EBCF4, kWriterFormat = 0x5EAB1C, kSetupFile = 0x5EBC8C;
// Cipher wrapper vtables.
inline constexpr u32 kCipherVtable = 0x60A6B4;
inline constexpr u32 kCipherHandler = 0x594028;
// Connection requester fields.
inline constexpr u32 kCurrent = 0x04, kBuilderWord = 0x08, kGiven = 0x0C, kBusy = 0x10, kBufferA = 0x50,
                     kBufferB = 0x54, kBufferSize = 0x58;
// Connection: size, vtable, members.
inline constexpr u32 kConnectionBytes = 0x94, kConnectionVtable = 0x607EC8, kHalfWord = 0x6C, kSocket = 0x70,
                     kRecordB = 0x64, kRecordA = 0x68, kRegistered = 0x50;
inline constexpr u32 kCreateHandler = 0x5927C6, kOverHandler = 0x59346B, kOwnHandler = 0x593441;
// Connection buffer record and the size of a buffer of its own.
inline constexpr u32 kBufferRecordBytes = 28, kOwnBufferBytes = 0xFADC;
// The set-up messages.
inline constexpr u32 kNameHandler = 0x592833, kDigestHandler = 0x592883;
inline constexpr u32 kNameRecordBytes = 92, kNamePlainBytes = 96, kDigestRecordBytes = 28, kDigestPlainBytes = 32;
inline constexpr u32 kNameRoom = 64, kNameLimit = 63;
}  // namespace nset

template <class S>
u32 text_length(Ctx<S>& k, u32 text) {
    u32 n = 0;
    while (k.r8(text + n) != 0) ++n;
    return n;
}

// One use of a hash object of its own: `length` bytes at `input` hashed
// into `digest` (24 bytes of room), the failure asserted at the site; the
// digest's length word after the hash.
template <class S>
u32 digest_once(Ctx<S>& k, u32 input, u32 length, u32 digest, const LogSite& site) {
    Locals frame(k.c, 8);
    const u32 hash = frame.base, room = frame.at(4);
    k.template method<0x525c30>(hash);
    k.w32(room, kDigestSize);
    const bool hashed = al_set(k.template call_pops<0x525ba0>(input, length, digest, room));
    lib_assert(k, hashed, site);
    const u32 result = k.r32(room);
    k.w32(hash, kHashVtable);
    k.template method<0x525f10>(hash);
    return result;
}

// ---- Digests of the connection set-up -----------------------------------------

// 0x565230: the digest of a value's four bytes, straight into the buffer.
template <class S>
Al F_565230(Ctx<S>& k, u32, u32 out) {
    digest_once(k, k.entry_esp + 4, 4, out, {0x60A280, 0x60A2A0, 26, 0x627E10, nset::kDigestFormat});
    return {0};
}

// 0x52D9A0: the first eight digest bytes of a text; 0 for no text.
template <class S>
u64 F_52d9a0(Ctx<S>& k, u32 text) {
    using namespace nset;
    if (text == 0) return 0;
    Locals frame(k.c, kDigestSize + 8 + 4);
    const u32 digest = frame.base, value = frame.at(kDigestSize), next = frame.at(kDigestSize + 8);
    const u32 room = digest_once(k, text, text_length(k, text), digest, {kSetupFile, 0x5EBCB0, 38, 0x627E10, kDigestFormat});
    k.w32(value, 0);
    k.w32(value + 4, 0);
    k.template call<0x525b30>(digest, room, 0u, next, value, 8u);
    return u64{k.r32(value)} | u64{k.r32(value + 4)} << 32;
}

// 0x52DAB0: the digest of a text, or the default digest for no text.
template <class S>
void F_52dab0(Ctx<S>& k, u32 text, u32 out) {
    using namespace nset;
    if (text == 0) {
        k.copy(out, kDefaultDigest, kDigestSize);
        return;
    }
    Locals digest(k.c, kDigestSize);
    digest_once(k, text, text_length(k, text), digest.base, {kSetupFile, 0x5EBD10, 63, 0x627E10, kDigestFormat});
    for (u32 o = 0; o < kDigestSize; o += 4) k.w32(out + o, k.r32(digest.base + o));
}

// 0x52DBF0: the digest of a text (always given).
template <class S>
void F_52dbf0(Ctx<S>& k, u32 text, u32 out) {
    using namespace nset;
    Locals digest(k.c, kDigestSize);
    digest_once(k, text, text_length(k, text), digest.base, {kSetupFile, 0x5EBD50, 78, 0x627E10, kDigestFormat});
    for (u32 o = 0; o < kDigestSize; o += 4) k.w32(out + o, k.r32(digest.base + o));
}

// ---- Request cipher and random value ------------------------------------------

// 0x5652E0: length bytes encrypted in CBC mode under a 24-byte key, keyed
// afresh from the IV; AL 1 when encrypted.
template <class S>
Al F_5652e0(Ctx<S>& k, u32 key, u32 iv, u32 input, u32 output, u32 length) {
    using namespace nset;
    SehFrame<S> seh(k, kCipherHandler);
    Locals frame(k.c, 8);
    const u32 wrapper = frame.base, count = frame.at(4);
    k.template method<0x566170>(wrapper);
    k.w32(count, length);
    const bool done = al_set(k.template method<0x565f20>(wrapper, key, kDigestSize, iv, input, output, count));
    k.w32(wrapper, kCipherVtable);
    k.template method<0x566710>(wrapper);
    return {static_cast<u8>(done ? 1 : 0)};
}

// 0x5653E0: a random 32-bit value of the shared random source.
template <class S>
Tail F_5653e0(Ctx<S>& k) {
    k.c.ecx = k.template call<0x5242d0>();
    return k.template jump<0x525a30>();
}

// ---- Connection objects -------------------------------------------------------

// The connection's buffer record over `begin`, `size` bytes.
template <class S>
void buffer_record(Ctx<S>& k, u32 record, bool supplied, u32 begin, u32 size) {
    k.w8(record, supplied ? 1 : 0);
    k.w32(record + 4, size);
    k.w32(record + 8, begin);
    k.w32(record + 12, begin + size);
    k.w32(record + 16, begin);
    k.w32(record + 20, begin);
    k.w8(record + 0x18, supplied ? 0 : 1);
}

// What both constructors begin with: the base over a copy of the reference,
// the vtable, the socket wrapper.
template <class S>
void connection_base(Ctx<S>& k, u32 self, u32 given) {
    using namespace nset;
    take_reference(k, given);
    k.template method<0x55ab50>(self, given);
    k.w32(self, kConnectionVtable);
    k.w16(self + kHalfWord, 0);
    k.template method<0x565d30>(self + kSocket);
}

// And what they end with: the socket wrapper opened and set, the reference
// given by value dropped.
template <class S>
void connection_open(Ctx<S>& k, u32 self, u32 given) {
    using namespace nset;
    k.virtual_call(self + kSocket, 1);
    k.virtual_call(self + kSocket, 8, 0u);
    release_reference(k, given);
}

// 0x55B460: a connection over the requester's two buffers.
template <class S>
u32 F_55b460(Ctx<S>& k, u32 self, u32 given, u32 a, u32 b, u32 size) {
    using namespace nset;
    SehFrame<S> seh(k, kOverHandler);
    connection_base(k, self, given);
    for (const auto& [field, begin] : {std::pair{kRecordA, a}, std::pair{kRecordB, b}}) {
        const u32 record = k.external(kAllocEntry, kBufferRecordBytes);
        if (record != 0) buffer_record(k, record, true, begin, size);
        k.w32(self + field, record);
    }
    connection_open(k, self, given);
    return self;
}

// 0x55B290: a connection with two buffers of its own.
template <class S>
u32 F_55b290(Ctx<S>& k, u32 self, u32 given) {
    using namespace nset;
    SehFrame<S> seh(k, kOwnHandler);
    connection_base(k, self, given);
    for (const auto& [field, line] : {std::pair{kRecordA, 29u}, std::pair{kRecordB, 31u}}) {
        const u32 record = k.external(kAllocEntry, kBufferRecordBytes);
        if (record != 0) buffer_record(k, record, false, k.external(kAllocEntry, kOwnBufferBytes), kOwnBufferBytes);
        k.w32(self + field, record);
        lib_assert(k, record != 0, {0x60799C, 0x607E50, line, 0x627E10, 0x607EAC});
    }
    connection_open(k, self, given);
    return self;
}

// 0x55AAB0: a value appended to the registration array at +0x50.
template <class S>
void F_55aab0(Ctx<S>& k, u32 self, u32 value) {
    const u32 array = self + nset::kRegistered;
    const u32 count = k.r32(array + 8);
    if (count == k.r32(array + 4)) k.template method<0x567c10>(array, 1u);
    k.w32(k.r32(array) + 4 * count, value);
    k.w32(array + 8, count + 1);
}

// 0x55ABE0: every element equal to the value removed from the array at
// +0x50, by the library's generic removal.
template <class S>
Tail F_55abe0(Ctx<S>& k, u32 self, u32) {
    k.c.ecx = self + nset::kRegistered;
    return k.template jump<0x5340c0>();
}

// 0x52C440: the requester's connection made current (the previous one
// dropped), the requester registered in it, the connection started. No
// connection when its block was refused: the requester is then left without
// one and nothing is started.
template <class S>
void F_52c440(Ctx<S>& k, u32 self) {
    using namespace nset;
    SehFrame<S> seh(k, kCreateHandler);
    const u32 block = k.external(kAllocEntry, kConnectionBytes);
    u32 connection = 0;
    if (block != 0) {
        const u32 given = k.r32(self + kGiven);
        take_reference(k, given);
        k.w32(seh.frame.base + 8, 0);
        connection = k.r32(self + kBufferSize) == 0
                         ? k.template method<0x55b290>(block, given)
                         : k.template method<0x55b460>(block, given, k.r32(self + kBufferA), k.r32(self + kBufferB),
                                                       k.r32(self + kBufferSize));
        k.w32(seh.frame.base + 8, nlc::kNoState);
    }
    handle_store(k, self + kCurrent, connection);
    if (connection == 0) return;
    k.template method<0x55aab0>(connection, self);
    k.w32(self + kBusy, 1);
    k.virtual_call(connection, 5);
}

// ---- Connection set-up messages ---------------------------------------------------

// The buffer zero-filled, then the pieces laid at the running offset while
// they fit; a piece that does not fit is reported at the writer's line.
template <class S>
void lay_plain(Ctx<S>& k, u32 buffer, u32 size, std::initializer_list<std::pair<u32, u32>> pieces, u32 site,
               u32 line) {
    using namespace nset;
    k.fill(buffer, 0, size);
    Locals next(k.c, 4);
    k.w32(next.base, 0);
    bool laid = true;
    for (const auto& [source, count] : pieces) {
        laid = al_set(k.template call<0x525ad0>(buffer, size, k.r32(next.base), next.base, source, count));
        if (!laid) break;
    }
    lib_assert(k, laid, {kSetupFile, site, line, 0x627E10, kWriterFormat});
}

// 0x52DDF0: the 64-bit value at this laid into the zero-filled buffer.
template <class S>
void F_52ddf0(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    lay_plain(k, buffer, size, {{self, 8}}, 0x5EBDD0, 107);
}

// 0x52DF70: the same, at its own line.
template <class S>
void F_52df70(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    lay_plain(k, buffer, size, {{self, 8}}, 0x5EBE90, 153);
}

// 0x52DE90: the sealed name record's plain form: check word, name, digest.
template <class S>
void F_52de90(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    lay_plain(k, buffer, size, {{self, 4}, {self + 4, nset::kNameRoom}, {self + 0x44, kDigestSize}}, 0x5EBE30, 130);
}

// The frame of a set-up builder.
struct SetupFrame {
    static constexpr u32 kMessage = 0, kStream = 4, kRandom = 8, kPrefixValue = 12, kIv = 20, kPrefix = 44,
                         kKey = 52, kRecord = 76, kPlain = 168, kSealed = 264, kGuard = 360, kBytes = 364;
};

// A set-up message of `kind`: the random value and the requester word in
// the clear, the prefix, then the record sealed under the key from the
// random value's digest. `seal` builds the plain record and the key into the
// frame and answers the sealed length. A refused message (or payload) leaves
// the result slot empty.
template <class S, class Prefix, class Seal>
u32 setup_message(Ctx<S>& k, u32 handler, u32 kind, u32 slot, u32 word, Prefix prefix, Seal seal) {
    using F = SetupFrame;
    SehFrame<S> seh(k, handler);
    Locals frame(k.c, F::kBytes);
    const u32 at = frame.base;
    k.w32(at + F::kGuard, k.guard_load());
    const u32 message = make_object(k, 20, [&](u32 block) { return k.template method<0x55c690>(block, kind, 0u); });
    take_reference(k, message);
    const u32 stream = message != 0 ? k.r32(k.template method<0x55c950>(message, at + F::kStream)) : 0;
    k.w32(slot, 0);
    if (stream != 0) {
        k.w32(at + F::kRandom, k.template call<0x5653e0>());
        k.template call<0x565230>(k.r32(at + F::kRandom), at + F::kIv);
        k.template method<0x523cd0>(stream, nrec::kTagWord);
        k.template method<0x5236e0>(stream, at + F::kRandom, 32u);
        k.template method<0x523cd0>(stream, nrec::kTagWord);
        write_word(k, stream, word, 32);
        prefix(at + F::kPrefixValue, at + F::kPrefix);
        const u32 length = seal(at + F::kRecord, at + F::kPlain, at + F::kKey);
        // A cipher that fails leaves the block as cleared: zeros go out, never
        // the frame's old bytes.
        k.fill(at + F::kSealed, 0, length);
        k.template call<0x5652e0>(at + F::kKey, at + F::kIv, at + F::kPlain, at + F::kSealed, length);
        k.template method<0x5236e0>(stream, at + F::kPrefix, 64u);
        k.template method<0x5236e0>(stream, at + F::kSealed, length * 8);
        k.w32(slot, message);
        take_reference(k, message);
        release_reference(k, stream);
    }
    release_reference(k, message);
    k.guard_check(k.r32(at + F::kGuard));
    return slot;
}

// 0x52C630: the mode-1 set-up message: prefix and key from text3 (the
// default key without it), the record of text1 and the digest of text2.
template <class S>
u32 F_52c630(Ctx<S>& k, u32, u32 slot, u32 word, u32 text1, u32 text2, u32 text3) {
    using namespace nset;
    return setup_message(
        k, kNameHandler, 0, slot, word,
        [&](u32 value, u32 prefix) {
            k.template call<0x52d9a0>(text3);
            k.w32(value, k.c.eax);
            k.w32(value + 4, k.c.edx);
            k.template method<0x52ddf0>(value, prefix, 8u);
        },
        [&](u32 record, u32 plain, u32 key) {
            k.w32(record, k.r32(kCheckWord));
            k.fill(record + 4, 0, kNameRoom);
            const u32 m = std::min(text_length(k, text1), kNameLimit);
            k.copy(record + 4, text1, m);
            k.w8(record + 4 + m, 0);
            k.template call<0x52dbf0>(text2, record + 0x44);
            k.template method<0x52de90>(record, plain, kNamePlainBytes);
            k.template call<0x52dab0>(text3, key);
            return kNamePlainBytes;
        });
}

// 0x52C8A0: the mode-4 set-up message: the prefix from text1, the record of
// the digest of text3, the key from text2.
template <class S>
u32 F_52c8a0(Ctx<S>& k, u32, u32 slot, u32 word, u32 text1, u32 text2, u32 text3) {
    using namespace nset;
    return setup_message(
        k, kDigestHandler, 2, slot, word,
        [&](u32 value, u32 prefix) {
            k.template call<0x52dcf0>(text1);
            k.w32(value, k.c.eax);
            k.w32(value + 4, k.c.edx);
            k.template method<0x52df70>(value, prefix, 8u);
        },
        [&](u32 record, u32 plain, u32 key) {
            k.w32(record, k.r32(kCheckWord));
            k.template call<0x52dbf0>(text3, record + 4);
            k.template method<0x52e010>(record, plain, kDigestPlainBytes);
            k.template call<0x52dbf0>(text2, key);
            return kDigestPlainBytes;
        });
}

}  // namespace vlrx86::body
