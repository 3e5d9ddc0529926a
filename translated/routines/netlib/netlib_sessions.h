// The network library's handshake sessions: the exported public key, the
// time stamps, the session messages (request, record and offer with their
// common header) as plain byte images, and the session's tick with its
// request and offer senders. One body per game routine, instantiated by
// every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

namespace nsess {
// Log and assert texts of the session routines, in the game's data.
inline constexpr u32 kKeyFile = 0x60A388, kKeyFunction = 0x60A4F0;
inline constexpr u32 kSessionFile = 0x60BB6C, kSessionChannel = 0x60BBD4, kWriteFormat = 0x5ECF28;
inline constexpr u32 kTickFunction = 0x60C938, kRequestFunction = 0x60BD40, kOfferFunction = 0x60C840;
inline constexpr u32 kWarn = 0x5EA6B8, kInfo = 0x5EA764, kAssertCategory = 0x627E10;
// The limits the tick reads afresh at every use.
inline constexpr u32 kTimeLimit = 0x628100, kResendInterval = 0x62806C, kAttemptLimit = 0x628138;
inline constexpr u32 kStampScale = 0x6282CC;
// Session message classes.
inline constexpr u32 kMessageBase = 0x60BBF0, kRequestVtable = 0x60D2EC, kRecordVtable = 0x60C1F4,
                     kOfferVtable = 0x60D658;
inline constexpr u32 kRequestBytes = 0x10, kRecordBytes = 0x28, kOfferBytes = 0xE1;
inline constexpr u32 kBlockBytes = 25, kLinkValueBytes = 8, kPublicKeyBytes = 140;
// The senders' datagram buffer.
inline constexpr u32 kDatagramRoom = 1328;
// Handshake session fields.
inline constexpr u32 kSocket = 0x08, kKeyObject = 0x10, kPeer = 0x2C, kLink = 0x34, kState = 0x38, kTimer = 0x40,
                     kRequestStamp = 0x50, kRequestTries = 0x54, kOfferStamp = 0x58, kOfferTries = 0x5C,
                     kRequestNumber = 0x5E, kOfferNumber = 0x60, kRecord = 0x70;
inline constexpr u32 kInvalidAddress = 0xFF00FF00;

inline bool ok(u32 eax) {
    return (eax & 0xFF) != 0;
}
}  // namespace nsess

// One log line of the library: the site record on the guest stack, then the
// log entry with its channel, format and arguments.
template <class S, class... W>
void session_log(Ctx<S>& k, u32 file, u32 function, u32 line, u32 category, u32 channel, u32 format, W... args) {
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, file, function, line, category);
    k.template call<0x523fb0>(record.base, channel, format, args...);
}

// ---- Exported public key ------------------------------------------------------

// 0x565840: the public half into the 140-byte field, zero-filled past the
// export; *len 140 and AL 1 on success, *len untouched on failure.
template <class S>
Al F_565840(Ctx<S>& k, u32 self, u32 out, u32 len) {
    Locals n(k.c, 4);
    k.w32(n.base, k.r32(len));
    if (k.external(0x5710A0, out, n.base, 1u, self + 4) != 0) {
        lib_assert(k, false, {nsess::kKeyFile, nsess::kKeyFunction, 119, nsess::kAssertCategory, 0x60A534});
        return {0};
    }
    const u32 written = k.r32(n.base);
    k.w32(len, written);
    if (written <= nsess::kPublicKeyBytes - 1) k.fill(out + written, 0, nsess::kPublicKeyBytes - written);
    lib_assert(k, k.r32(len) <= nsess::kPublicKeyBytes,
               {nsess::kKeyFile, nsess::kKeyFunction, 131, nsess::kAssertCategory, 0x60A4C8});
    k.w32(len, nsess::kPublicKeyBytes);
    return {1};
}

// ---- Time stamps --------------------------------------------------------------

// The low 32 bits of the counter in units of 100 counts.
template <class S>
u32 sess_stamp_now(Ctx<S>& k) {
    const u32 low = k.template call<0x534a90>();
    const u64 counter = u64{low} | u64{k.c.edx} << 32;
    return static_cast<u32>(counter / 100);
}

// 0x566480: the stamp set to now.
template <class S>
u32 F_566480(Ctx<S>& k, u32 self) {
    const u32 now = sess_stamp_now(k);
    k.w32(self, now);
    return now;
}

// 0x5664C0: the time since the stamp, scaled, never negative; both sides
// are taken as 32-bit values, so a wrap of now gives a difference of about
// 2^32 units.
template <class S>
float F_5664c0(Ctx<S>& k, u32 self) {
    const u32 now = sess_stamp_now(k);
    const float d = static_cast<float>(k.template call_st0<0x534ab0>(u64{k.r32(self)}, u64{now}));
    const float scaled = d * k.rf(nsess::kStampScale);
    return scaled < 0 ? -scaled : scaled;
}

// ---- Session messages ---------------------------------------------------------

// A field of n bytes into or out of the buffer at the current end offset.
template <class S>
bool sess_field_out(Ctx<S>& k, u32 buffer, u32 size, u32 end, u32 source, u32 n) {
    return nsess::ok(k.template call<0x525ad0>(buffer, size, k.r32(end), end, source, n));
}
template <class S>
bool sess_field_in(Ctx<S>& k, u32 buffer, u32 size, u32 end, u32 destination, u32 n) {
    return nsess::ok(k.template call<0x525b30>(buffer, size, k.r32(end), end, destination, n));
}

// 0x56F590: the header: kind, version 2 and the two header words.
template <class S>
u32 F_56f590(Ctx<S>& k, u32 self, u32 kind, u32 first, u32 second) {
    k.w32(self, nsess::kMessageBase);
    k.w8(self + 4, kind);
    k.w8(self + 5, 2);
    k.w16(self + 6, first);
    k.w16(self + 8, second);
    return self;
}

template <class S>
bool sess_header_fields(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 end,
                        bool (*move)(Ctx<S>&, u32, u32, u32, u32, u32)) {
    return move(k, buffer, size, end, self + 4, 1) && move(k, buffer, size, end, self + 5, 1) &&
           move(k, buffer, size, end, self + 6, 2) && move(k, buffer, size, end, self + 8, 2);
}

// 0x56F660: the 6-byte header written.
template <class S>
Al F_56f660(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (sess_header_fields<S>(k, self, buffer, size, end, &sess_field_out<S>)) return {1};
    k.w32(end, offset);
    return {0};
}

// 0x56F720: the header read, values taken as they come; a failure leaves
// the end offset at 0.
template <class S>
Al F_56f720(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (sess_header_fields<S>(k, self, buffer, size, end, &sess_field_in<S>)) return {1};
    k.w32(end, 0);
    return {0};
}

// 0x56F8F0: a session request (kind 1) carrying its number.
template <class S>
u32 F_56f8f0(Ctx<S>& k, u32 self, u32 number) {
    k.template method<0x56f590>(self, 1u, 0u, 0u);
    k.w16(self + 0x0C, number);
    k.w32(self, nsess::kRequestVtable);
    return self;
}

// 0x56F930: header, then the request number.
template <class S>
Al F_56f930(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (nsess::ok(k.template method<0x56f660>(self, buffer, size, offset, end)) &&
        sess_field_out(k, buffer, size, end, self + 0x0C, 2))
        return {1};
    k.w32(end, offset);
    return {0};
}

// 0x56BDE0: a session record copied with the source's own header.
template <class S>
u32 F_56bde0(Ctx<S>& k, u32 self, u32 source) {
    k.w32(self, nsess::kMessageBase);
    k.w8(self + 4, k.r8(source + 4));
    k.w8(self + 5, k.r8(source + 5));
    k.w16(self + 6, k.r16(source + 6));
    k.w16(self + 8, k.r16(source + 8));
    k.w32(self, nsess::kRecordVtable);
    k.w32(self + 0x0C, k.r32(source + 0x0C));
    k.w32(self + 0x10, k.r32(source + 0x10));
    for (u32 o = 0x14; o <= 0x1C; o += 2) k.w16(self + o, k.r16(source + o));
    k.template method<0x524ea0>(self + 0x20, source + 0x20);
    return self;
}

// The record's words after its header, in wire order.
template <class S>
bool sess_record_fields(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 end,
                        bool (*move)(Ctx<S>&, u32, u32, u32, u32, u32)) {
    if (!move(k, buffer, size, end, self + 0x0C, 4) || !move(k, buffer, size, end, self + 0x10, 4)) return false;
    for (u32 o = 0x14; o <= 0x1C; o += 2)
        if (!move(k, buffer, size, end, self + o, 2)) return false;
    return true;
}

// 0x570600: header, two words, five halfwords and the address record.
template <class S>
Al F_570600(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (nsess::ok(k.template method<0x56f660>(self, buffer, size, offset, end)) &&
        sess_record_fields<S>(k, self, buffer, size, end, &sess_field_out<S>) &&
        nsess::ok(k.template method<0x524f40>(self + 0x20, buffer, size, k.r32(end), end)))
        return {1};
    k.w32(end, offset);
    return {0};
}

// 0x570760: the same fields read; what was read before a failure stays.
template <class S>
Al F_570760(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (nsess::ok(k.template method<0x56f720>(self, buffer, size, offset, end)) &&
        sess_record_fields<S>(k, self, buffer, size, end, &sess_field_in<S>) &&
        nsess::ok(k.template method<0x524fa0>(self + 0x20, buffer, size, k.r32(end), end)))
        return {1};
    k.w32(end, offset);
    return {0};
}

// 0x5705F0: the record's address destroyed.
template <class S>
void F_5705f0(Ctx<S>& k, u32 self) {
    k.w32(self, nsess::kRecordVtable);
    k.template method<0x524cf0>(self + 0x20);
}

// 0x56BED0.
template <class S>
u32 F_56bed0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x5705f0>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x570A30: a session offer (kind 3) over a plain copy of the record, the
// address block, the link value and the exported key.
template <class S>
u32 F_570a30(Ctx<S>& k, u32 self, u32 number, u32 record, u32 block, u32 link_value, u32 key) {
    k.template method<0x56f590>(self, 3u, number, 0u);
    k.w32(self, nsess::kOfferVtable);
    k.template method<0x56bde0>(self + 0x0C, record);
    k.copy(self + 0x34, block, nsess::kBlockBytes);
    k.copy(self + 0x4D, link_value, nsess::kLinkValueBytes);
    for (u32 o = 0; o < nsess::kPublicKeyBytes; o += 4) k.w32(self + 0x55 + o, k.r32(key + o));
    return self;
}

// The offer's fields after the embedded record.
template <class S>
bool sess_offer_tail(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 end,
                     bool (*move)(Ctx<S>&, u32, u32, u32, u32, u32)) {
    return move(k, buffer, size, end, self + 0x34, nsess::kBlockBytes) &&
           move(k, buffer, size, end, self + 0x4D, nsess::kLinkValueBytes) &&
           move(k, buffer, size, end, self + 0x55, nsess::kPublicKeyBytes);
}

// 0x5708A0: header, the record through its own write, block, link value
// and key: 209 bytes.
template <class S>
Al F_5708a0(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (nsess::ok(k.template method<0x56f660>(self, buffer, size, offset, end)) &&
        nsess::ok(k.virtual_call(self + 0x0C, 0, buffer, size, k.r32(end), end)) &&
        sess_offer_tail<S>(k, self, buffer, size, end, &sess_field_out<S>))
        return {1};
    k.w32(end, offset);
    return {0};
}

// 0x570940: the same read.
template <class S>
Al F_570940(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    if (nsess::ok(k.template method<0x56f720>(self, buffer, size, offset, end)) &&
        nsess::ok(k.virtual_call(self + 0x0C, 1, buffer, size, k.r32(end), end)) &&
        sess_offer_tail<S>(k, self, buffer, size, end, &sess_field_in<S>))
        return {1};
    k.w32(end, offset);
    return {0};
}

// 0x570890: the embedded record's address destroyed.
template <class S>
void F_570890(Ctx<S>& k, u32 self) {
    k.w32(self, nsess::kOfferVtable);
    k.w32(self + 0x0C, nsess::kRecordVtable);
    k.template method<0x524cf0>(self + 0x2C);
}

// 0x570A10.
template <class S>
u32 F_570a10(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x570890>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// ---- Handshake sessions -------------------------------------------------------

// Whether a sender's attempt count, before its increase, is within the
// limit (a NaN limit is not).
template <class S>
bool sess_attempt_allowed(Ctx<S>& k, u32 tries) {
    return static_cast<float>(tries) <= k.rf(nsess::kAttemptLimit);
}

// 0x56B3D0: one session request sent, or the session given up.
template <class S>
void F_56b3d0(Ctx<S>& k, u32 self) {
    const u32 tries = k.r8(self + nsess::kRequestTries);
    k.w8(self + nsess::kRequestTries, tries + 1);
    if (!sess_attempt_allowed(k, tries)) {
        session_log(k, nsess::kSessionFile, nsess::kRequestFunction, 720, nsess::kInfo, nsess::kSessionChannel,
                    0x60BCF8u);
        k.w32(self + nsess::kState, 0);
        return;
    }
    Locals frame(k.c, nsess::kRequestBytes + nsess::kDatagramRoom + 4);
    const u32 request = frame.base, buffer = frame.at(nsess::kRequestBytes),
              end = frame.at(nsess::kRequestBytes + nsess::kDatagramRoom);
    k.template method<0x56f8f0>(request, k.r16(self + nsess::kRequestNumber));
    lib_assert(k, nsess::ok(k.template method<0x56f930>(request, buffer, nsess::kDatagramRoom, 0u, end)),
               {nsess::kSessionFile, nsess::kRequestFunction, 710, nsess::kAssertCategory, nsess::kWriteFormat});
    k.virtual_call(k.r32(self + nsess::kSocket), 4, self + nsess::kPeer, buffer, k.r32(end));
    k.template method<0x566480>(self + nsess::kRequestStamp);
    session_log(k, nsess::kSessionFile, nsess::kRequestFunction, 716, nsess::kInfo, nsess::kSessionChannel, 0x60BD20u,
                u32{k.r16(self + nsess::kRequestNumber)});
}

// The address block of no endpoint: three invalid records, an invalid
// primary and a zero byte.
template <class S>
void sess_empty_block(Ctx<S>& k, u32 block) {
    for (u32 o = 0; o < 24; o += 6) {
        k.w32(block + o, nsess::kInvalidAddress);
        k.w16(block + o + 4, 0);
    }
    k.w8(block + 24, 0);
}

// 0x56D0A0: one session offer sent to `dest` with the record's current
// contents, the session put into the offer phase; or the session given up.
template <class S>
void F_56d0a0(Ctx<S>& k, u32 self, u32 dest, u32 record) {
    const u32 tries = k.r8(self + nsess::kOfferTries);
    k.w8(self + nsess::kOfferTries, tries + 1);
    if (!sess_attempt_allowed(k, tries)) {
        session_log(k, nsess::kSessionFile, nsess::kOfferFunction, 847, nsess::kInfo, nsess::kSessionChannel,
                    0x60C7DCu);
        k.w32(self + nsess::kState, 0);
        return;
    }
    const u32 registry = k.template call<0x55dc10>();
    constexpr u32 kHeld = 0, kValue = 12, kBlock = 20, kKeyLength = 48, kKey = 52,
                  kOffer = kKey + nsess::kPublicKeyBytes, kBuffer = kOffer + 228, kEnd = kBuffer + nsess::kDatagramRoom,
                  kFrame = kEnd + 4;
    Locals frame(k.c, kFrame);
    const u32 own = frame.at(kHeld), peer = frame.at(kHeld + 4), peer_endpoint = frame.at(kHeld + 8);
    const u32 value = frame.at(kValue), block = frame.at(kBlock), key_length = frame.at(kKeyLength),
              key = frame.at(kKey), offer = frame.at(kOffer), buffer = frame.at(kBuffer), end = frame.at(kEnd);
    k.w32(own, 0);
    k.w32(peer, 0);
    k.w32(peer_endpoint, 0);
    k.template method<0x5240c0>(value);
    k.template method<0x566f00>(registry, own);
    k.template method<0x567060>(registry, self + nsess::kPeer, peer);
    k.template call_pops<0x566e60>(peer, peer_endpoint, value);
    // No own endpoint: the block that stands for none, not a read of guest 0.
    if (const u32 endpoint = k.r32(own); endpoint != 0)
        k.template method<0x524440>(endpoint, block);
    else
        sess_empty_block(k, block);
    k.w32(key_length, nsess::kPublicKeyBytes);
    k.fill(key, 0, nsess::kPublicKeyBytes);
    if (!nsess::ok(k.template method<0x565840>(k.r32(self + nsess::kKeyObject), key, key_length)) ||
        k.r32(key_length) != nsess::kPublicKeyBytes)
        session_log(k, nsess::kSessionFile, nsess::kOfferFunction, 827, nsess::kWarn, nsess::kSessionChannel,
                    0x60BE10u);
    k.template method<0x570a30>(offer, u32{k.r16(self + nsess::kOfferNumber)}, record, block, value, key);
    lib_assert(k, nsess::ok(k.template method<0x5708a0>(offer, buffer, nsess::kDatagramRoom, 0u, end)),
               {nsess::kSessionFile, nsess::kOfferFunction, 835, nsess::kAssertCategory, nsess::kWriteFormat});
    k.virtual_call(k.r32(self + nsess::kSocket), 4, dest, buffer, k.r32(end));
    session_log(k, nsess::kSessionFile, nsess::kOfferFunction, 839, nsess::kInfo, nsess::kSessionChannel, 0x60C80Cu,
                u32{k.r16(self + nsess::kRequestNumber)}, u32{k.r16(self + nsess::kOfferNumber)});
    k.w32(self + nsess::kState, 2);
    k.template method<0x566480>(self + nsess::kOfferStamp);
    k.template method<0x570890>(offer);
    drop_reference(k, k.r32(peer));
    drop_reference(k, k.r32(peer_endpoint));
    drop_reference(k, k.r32(own));
}

// 0x56D3B0: the peer link's state checked, the session's age limited, and
// the phase's message resent once its interval has passed.
template <class S>
void F_56d3b0(Ctx<S>& k, u32 self) {
    const u32 link = k.r32(self + nsess::kLink);
    const u32 link_state = k.r32(link + 8);
    if (link_state == 0 || link_state == 1) {
        Locals text(k.c, 24);
        k.template method<0x525000>(link + 0x0C, text.base, 22u);
        session_log(k, nsess::kSessionFile, nsess::kTickFunction, link_state == 0 ? 193u : 201u, nsess::kWarn,
                    nsess::kSessionChannel, link_state == 0 ? 0x60C968u : 0x60C900u, text.base);
        k.w32(self + nsess::kState, 0);
    } else if (link_state == 2) {
        session_log(k, nsess::kSessionFile, nsess::kTickFunction, 206, nsess::kWarn, nsess::kSessionChannel, 0x60C8F0u);
        k.w32(self + nsess::kState, 0);
    } else if (link_state == 4) {
        session_log(k, nsess::kSessionFile, nsess::kTickFunction, 213, nsess::kInfo, nsess::kSessionChannel, 0x60C8CCu);
        k.w32(self + nsess::kState, 0);
    }
    k.c.ecx = self + nsess::kTimer;
    if (k.template call_st0<0x565b50>() > static_cast<double>(k.rf(nsess::kTimeLimit))) {
        session_log(k, nsess::kSessionFile, nsess::kTickFunction, 221, nsess::kInfo, nsess::kSessionChannel, 0x60C8ACu);
        k.w32(self + nsess::kState, 0);
        return;
    }
    const u32 state = k.r32(self + nsess::kState);
    if (state == 1) {
        k.c.ecx = self + nsess::kRequestStamp;
        if (k.template call_st0<0x5664c0>() > static_cast<double>(k.rf(nsess::kResendInterval)))
            k.template method<0x56b3d0>(self);
    } else if (state == 2) {
        k.c.ecx = self + nsess::kOfferStamp;
        if (k.template call_st0<0x5664c0>() > static_cast<double>(k.rf(nsess::kResendInterval)))
            k.template method<0x56d0a0>(self, self + nsess::kPeer, k.r32(self + nsess::kRecord));
    }
}

}  // namespace vlrx86::body
