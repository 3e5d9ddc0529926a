// The keyed set-up exchange the lobby runs with a peer: its kind 6 and
// kind 10 requests (nonce, set-up id, identity hash and, for kind 6, a
// proof of the key), the fixed-field packers, the decrypting wrapper, the
// reply record's unpacker and the reply processing. One body per game
// routine, instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_values.h"

namespace vlrx86::body {

namespace nls {
// The check word both ends encrypt; the default key stands in for a key
// text the caller does not give. Both are the game's own bytes: a peer
// running the game's code derives the same proof from them.
inline constexpr u32 kCheckWord = 0x5EBC88, kDefaultKey = 0x5EBC70;
inline constexpr u32 kDigest = 0x565230, kKeyOf = 0x52DAB0, kEncrypt = 0x5652E0;
inline constexpr u32 kMessageBytes = 20;
inline constexpr u32 kReplyKey = 28, kSecondReplyKey = 52, kOutput = 24;
inline constexpr u32 kProcessed = 700;
inline constexpr u32 kFile = 0x5EBBC4, kFunction = 0x5EBBD8;
}  // namespace nls

// Fixed-field packer: the buffer zeroed, then consecutive fields of the
// record (of the given byte counts, from +0 on) copied to its start with
// the bounded copy; a field that does not fit is reported and ends the
// copying.
template <class S, u32 Line, u32 Place, u32... Counts>
Al pack_fields(Ctx<S>& k, u32 self, u32 buffer, u32 size) {
    for (u32 i = 0; i < size / 4; ++i) k.w32(buffer + 4 * i, 0);
    for (u32 i = size / 4 * 4; i < size; ++i) k.w8(buffer + i, 0);
    Locals position(k.c, 4);
    k.w32(position.base, 0);
    bool ok = true;
    u32 from = 0;
    for (const u32 count : {Counts...}) {
        ok = ok && (k.template call<0x525ad0>(buffer, size, k.r32(position.base), position.base, self + from, count) &
                    0xFF) != 0;
        from += count;
    }
    lib_assert(k, ok, {0x5EBC8C, Place, Line, 0x627E10, 0x5EAB1C});
    return {0};
}

// A new untyped set-up request of the kind, with its nonce and the set-up
// id written and the nonce's digest at `digest`; the message and its first
// stream are held in the two slots.
template <class S>
void setup_request(Ctx<S>& k, u32 kind, u32 message_slot, u32 stream_slot, u32 nonce_at, u32 id_at, u32 digest) {
    const u32 block = k.external(kAllocEntry, nls::kMessageBytes);
    if (block == 0) allocation_failed(k);
    const u32 message = k.template method<0x55c690>(block, kind, 0u);
    take_reference(k, message);
    k.w32(message_slot, message);
    k.template method<0x55c950>(message, stream_slot);
    const u32 stream = k.r32(stream_slot);
    k.w32(nonce_at, k.template method<0x525a30>(k.template call<0x5242d0>()));
    if (digest != 0) k.external(nls::kDigest, k.r32(nonce_at), digest);
    k.template method<0x523cd0>(stream, 8u);
    k.template method<0x5236e0>(stream, nonce_at, 32u);
    k.template method<0x523cd0>(stream, 8u);
    k.template method<0x5236e0>(stream, id_at, 32u);
}

// The identity hash of the text, packed into `packed` by the packer.
template <class S, u32 Packer>
void identity_hash(Ctx<S>& k, u32 text, u32 scratch, u32 packed) {
    const u32 low = k.template call<0x52dcf0>(text);
    const u32 high = k.c.edx;
    k.w32(scratch, low);
    k.w32(scratch + 4, high);
    k.template method<Packer>(scratch, packed, 8u);
}

// The request moved to the result slot, the step's own references dropped.
template <class S>
u32 setup_request_done(Ctx<S>& k, u32 result, u32 message_slot, u32 stream_slot) {
    const u32 message = k.r32(message_slot);
    k.w32(result, message);
    take_reference(k, message);
    release_word(k, stream_slot);
    release_word(k, message_slot);
    return result;
}

// 0x52CAD0: a kind 6 request: nonce, set-up id, identity hash and the key
// proof, the check word encrypted under the key text's digest (the default
// key without a text) with the nonce's digest as IV.
template <class S>
u32 F_52cad0(Ctx<S>& k, u32, u32 result, u32 id, u32 identity, u32 key_text) {
    Locals frame(k.c, 4 + 4 + 4 + 4 + 24 + 8 + 8 + 8 + 24 + 8);
    const u32 message = frame.at(0), stream = frame.at(4), nonce = frame.at(8), id_at = frame.at(12),
              digest = frame.at(16), scratch = frame.at(40), hash = frame.at(48), block = frame.at(56),
              key = frame.at(64), proof = frame.at(88);
    k.w32(id_at, id);
    k.w32(stream, 0);
    setup_request(k, 6, message, stream, nonce, id_at, digest);
    identity_hash<S, 0x52e0d0>(k, identity, scratch, hash);
    k.template method<0x52e170>(nls::kCheckWord, block, 8u);
    k.external(nls::kKeyOf, key_text, key);
    k.external(nls::kEncrypt, key, digest, block, proof, 8u);
    k.template method<0x5236e0>(k.r32(stream), hash, 64u);
    k.template method<0x5236e0>(k.r32(stream), proof, 64u);
    return setup_request_done(k, result, message, stream);
}

// 0x52CCC0: a kind 10 request: nonce, set-up id and identity hash.
template <class S>
u32 F_52ccc0(Ctx<S>& k, u32, u32 result, u32 id, u32 identity) {
    Locals frame(k.c, 4 + 4 + 4 + 4 + 8 + 8);
    const u32 message = frame.at(0), stream = frame.at(4), nonce = frame.at(8), id_at = frame.at(12),
              scratch = frame.at(16), hash = frame.at(24);
    k.w32(id_at, id);
    k.w32(stream, 0);
    setup_request(k, 10, message, stream, nonce, id_at, 0);
    identity_hash<S, 0x52e210>(k, identity, scratch, hash);
    k.template method<0x5236e0>(k.r32(stream), hash, 64u);
    return setup_request_done(k, result, message, stream);
}

// 0x565360: CBC decryption with the set-up cipher and a 24-byte key; AL 1
// when it succeeded.
template <class S>
Al F_565360(Ctx<S>& k, u32 key, u32 iv, u32 input, u32 output, u32 length) {
    Locals frame(k.c, 16 + 4);
    const u32 cipher = frame.at(0), length_at = frame.at(16);
    k.w32(length_at, length);
    k.template method<0x566170>(cipher);
    const u32 r = k.template method<0x566080>(cipher, key, 24u, iv, input, output, length_at);
    k.template method<0x566710>(cipher);
    return {static_cast<u8>(r & 0xFF)};
}

// 0x52F980: a reply record from a 128-byte block's first 121 bytes; AL 1
// when every field was copied.
template <class S>
Al F_52f980(Ctx<S>& k, u32 self, u32 block) {
    struct Field {
        u32 offset, count;
    };
    static constexpr Field kFields[] = {{0, 4}, {4, 1}, {8, 4}, {12, 4}, {16, 4}, {24, 8}, {32, 8}, {40, 64}, {104, 24}};
    Locals position(k.c, 4);
    k.w32(position.base, 0);
    for (const Field& f : kFields)
        if ((k.template call<0x525b30>(block, 128u, k.r32(position.base), position.base, self + f.offset, f.count) &
             0xFF) == 0)
            return {0};
    return {1};
}

// 0x52CE50: a set-up reply. Status 700 carries the reply nonce and a data
// block: kind 15 decrypts it into the output object; kinds 11 and 13
// decrypt it, kind 17 takes it plain, and each must open with the check
// word before the second block and the record's fields reach the output
// object. The result is 700, the peer's own status, or the kind's mismatch
// code. Every local starts zeroed, so a read that fails decides no branch
// by a stale byte, and a block that fails to decrypt or unpack fails the
// check. A message without a payload stream has no status to read: it is
// refused as a reply whose status could not be read is, with 0, as the
// record inbox answers such a message.
template <class S>
u32 F_52ce50(Ctx<S>& k, u32 self, u32 message) {
    Locals frame(k.c, 4 + 4 + 4 + 4 + 24 + 128 + 128 + 128);
    const u32 message_slot = frame.at(0), stream_slot = frame.at(4), status = frame.at(8), nonce = frame.at(12),
              iv = frame.at(16), block = frame.at(40), plain = frame.at(168), record = frame.at(296);
    k.fill(frame.base, 0, frame.bytes);
    k.w32(message_slot, message);
    k.template method<0x55c950>(message, stream_slot);
    const u32 stream = k.r32(stream_slot);
    if (stream != 0 && (k.template method<0x523580>(stream, 8u) & 0xFF) != 0)
        k.template method<0x523300>(stream, status, 32u);
    u32 result = k.r32(status);
    if (result != nls::kProcessed) {
        lib_log(k, nls::kFile, nls::kFunction, 754u, 0x5EA764u, 0x5EBB98u, 0x5EBBA0u, result);
        release_word(k, stream_slot);
        release_word(k, message_slot);
        return result;
    }
    const u32 kind = k.template method<0x525f30>(message) & 0xFF;
    if (kind == 11 || kind == 13 || kind == 15 || kind == 17) {
        k.template method<0x523690>(stream, nonce);
        k.external(nls::kDigest, k.r32(nonce), iv);
        if ((k.template method<0x523300>(stream, block, 1024u) & 0xFF) == 0) {
            const u32 line = kind == 11 ? 613 : kind == 13 ? 695 : kind == 15 ? 739 : 656;
            lib_log(k, nls::kFile, nls::kFunction, line, 0x5EA6B8u, 0x5EBC38u, 0x5EBC44u);
        } else if (kind == 15) {
            // The output takes the decryption only when there is one.
            if ((k.template call<0x565360>(self + nls::kReplyKey, iv, block, plain, 128u) & 0xFF) != 0) {
                const u32 output = k.r32(self + nls::kOutput);
                k.copy(output + 16, plain, 128);
                k.w32(output + 8, 0);
                k.w32(output + 12, k.r32(nonce));
            }
        } else {
            bool opened = true;
            u32 source = block;
            if (kind != 17) {
                const u32 key = self + (kind == 11 ? nls::kReplyKey : nls::kSecondReplyKey);
                opened = (k.template call<0x565360>(key, iv, block, plain, 128u) & 0xFF) != 0;
                source = plain;
            }
            opened = (k.template method<0x52f980>(record, source) & 0xFF) != 0 && opened;
            if (!opened || k.r32(record) != k.r32(nls::kCheckWord)) {
                release_word(k, stream_slot);
                release_word(k, message_slot);
                return kind == 11 ? 716 : kind == 13 ? 706 : 715;
            }
            const u32 output = k.r32(self + nls::kOutput);
            k.copy(output + 144, record + 104, 24);
            k.template method<0x523300>(stream, output + 16, 1024u);
            k.w32(output + 8, k.r32(record + 8));
            k.w32(output + 12, k.r32(nonce));
        }
    }
    lib_log(k, nls::kFile, nls::kFunction, 758u, 0x5EA764u, 0x5EBB98u, 0x5EBB78u);
    release_word(k, stream_slot);
    release_word(k, message_slot);
    return nls::kProcessed;
}

}  // namespace vlrx86::body
