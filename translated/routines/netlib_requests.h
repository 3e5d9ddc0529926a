// The network library's typed requests and their replies as the lobby sends
// and reads them: the request builders of the query client and the
// dispatcher, the reply readers and the typed string reader.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib_base.h"
#include "translated/routines/netlib_client.h"
#include "translated/routines/netlib_records.h"

namespace vlrx86::body {

namespace nlq {
inline constexpr u32 kStatus = 0, kSubmitter = 4;
inline constexpr u32 kStreamBytes = 36;
inline constexpr u32 kTagBool = 1, kTagU8 = 3, kTagU32 = 8, kTagU64 = 10, kTagString = 16, kTagBlob = 19;
// Exception handlers of the routines' frames.
inline constexpr u32 kQueryHandler = 0x592638, kFetchHandler = 0x592508, kQueryReplyHandler = 0x592658,
                     kFetchReplyHandler = 0x592618;
}  // namespace nlq

// Appends a tagged field whose bits lie at `source`.
template <class S>
void put_field(Ctx<S>& k, u32 stream, u32 tag, u32 source, u32 bits) {
    k.template method<0x523cd0>(stream, tag);
    k.template method<0x5236e0>(stream, source, bits);
}

// A typed request built in a stream on the stack by `fields`, then submitted
// to the object's submitter; the status goes to +0 and the handle the submit
// filled in is the answer. On an object of 0 (the connection not ready)
// nothing is built or submitted and the answer is 0: the game would read
// the submitter from guest address 4.
template <class S, class Fields>
u32 submit_request(Ctx<S>& k, u32 self, u32 handler, u32 service, u32 operation, Fields fields) {
    using namespace nlq;
    if (self == 0) return 0;
    SehFrame<S> frame(k, handler);
    Locals local(k.c, kStreamBytes + 4);
    const u32 stream = local.base, handle = local.at(kStreamBytes);
    k.template method<0x523a50>(stream, 0u, 1u);
    k.w32(handle, 0);
    fields(stream);
    const u32 status = k.template method<0x52e620>(k.r32(self + kSubmitter), handle, service, operation, stream);
    k.w32(self + kStatus, status);
    k.template method<0x523520>(stream);
    return k.r32(handle);
}

// The kind and the 64-bit id from the caller's stack slots.
template <class S>
u32 id_request(Ctx<S>& k, u32 self, u32 operation) {
    const u32 args = k.entry_esp + 4;
    return submit_request(k, self, nlq::kQueryHandler, 9, operation, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, args, 8);
        put_field(k, s, nlq::kTagU64, args + 4, 64);
    });
}

// 0x52ABB0, 0x52AC80, 0x52AD50, 0x52AE20: the per-id queries, operations 1
// to 4 of service 9.
template <class S>
u32 F_52abb0(Ctx<S>& k, u32 self, u32, u32, u32) {
    return id_request(k, self, 1);
}
template <class S>
u32 F_52ac80(Ctx<S>& k, u32 self, u32, u32, u32) {
    return id_request(k, self, 2);
}
template <class S>
u32 F_52ad50(Ctx<S>& k, u32 self, u32, u32, u32) {
    return id_request(k, self, 3);
}
template <class S>
u32 F_52ae20(Ctx<S>& k, u32 self, u32, u32, u32) {
    return id_request(k, self, 4);
}

// 0x52AEF0: the list query, operation 5, the kind alone.
template <class S>
u32 F_52aef0(Ctx<S>& k, u32 self, u32) {
    const u32 args = k.entry_esp + 4;
    return submit_request(k, self, nlq::kQueryHandler, 9, 5, [&](u32 s) { put_field(k, s, nlq::kTagU8, args, 8); });
}

// 0x52AF90: the query that carries an 8-byte blob after the id, operation 8.
template <class S>
u32 F_52af90(Ctx<S>& k, u32 self, u32, u32, u32, u32, u32) {
    const u32 args = k.entry_esp + 4;
    return submit_request(k, self, nlq::kQueryHandler, 9, 8, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, args, 8);
        put_field(k, s, nlq::kTagU64, args + 4, 64);
        k.template method<0x523cd0>(s, nlq::kTagBlob);
        Locals length(k.c, 4);
        k.w32(length.base, 8);
        put_field(k, s, nlq::kTagU32, length.base, 32);
        k.template method<0x5236e0>(s, args + 12, 64u);
    });
}

// 0x5282B0: the dispatcher's message fetch, service 6 operation 1: kind,
// a 32-bit value and a one-bit flag.
template <class S>
u32 F_5282b0(Ctx<S>& k, u32 self, u32, u32, u32 flag) {
    const u32 args = k.entry_esp + 4;
    return submit_request(k, self, nlq::kFetchHandler, 6, 1, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, args, 8);
        put_field(k, s, nlq::kTagU32, args + 4, 32);
        Locals bit(k.c, 4);
        k.w32(bit.base, (flag & 0xFF) != 0 ? 0xFF : 0);
        put_field(k, s, nlq::kTagBool, bit.base, 1);
    });
}

// A tag check and `bits` bits into `destination`.
template <class S>
bool read_field(Ctx<S>& k, u32 stream, u32 tag, u32 destination, u32 bits) {
    return (k.template method<0x523580>(stream, tag) & 0xFF) != 0 &&
           (k.template method<0x523300>(stream, destination, bits) & 0xFF) != 0;
}

// The reply's head: a reference to the handle's stream at `cell`, the status
// into +0 when it reads, and the kind when the status is 0. Answers whether
// the reader may go on; `ok` is whether everything so far read.
template <class S>
bool reply_head(Ctx<S>& k, u32 self, u32 handle, u32 cell, u32 word, bool& ok) {
    k.template method<0x55e2e0>(handle, cell);
    const u32 stream = k.r32(cell);
    k.w32(word, 0);
    ok = read_field(k, stream, nlq::kTagU32, word, 32);
    if (ok) k.w32(self + nlq::kStatus, k.r32(word));
    if (k.r32(self + nlq::kStatus) != 0) return false;
    k.w32(word, 0);
    if (ok) ok = read_field(k, stream, nlq::kTagU8, word, 8);
    return true;
}

// 0x52B0A0: a service-9 reply; a list reply (kind 5) is handed with its count
// and a new reference to the stream to the target's slot 1.
template <class S>
Al F_52b0a0(Ctx<S>& k, u32 self, u32 handle, u32 target) {
    bool ok = false, good = false;
    SehFrame<S> frame(k, nlq::kQueryReplyHandler);
    Locals local(k.c, 8);
    const u32 cell = local.base, word = local.at(4);
    if (reply_head(k, self, handle, cell, word, ok)) {
        if (ok && k.r8(word) == 5 && target != 0) {
            const u32 stream = k.r32(cell);
            k.w32(word, 0);
            ok = (k.template method<0x523690>(stream, word) & 0xFF) != 0;
            if (ok && k.r32(word) != 0) {
                k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
                ok = (k.virtual_call(target, 1, k.r32(word), stream) & 0xFF) != 0;
            }
        }
        good = ok;
    }
    drop_reference(k, cell);
    return {static_cast<u8>(good)};
}

// 0x52AA30: the fetch reply; kind 1 carries a count of messages, each read
// into the dispatcher's list until one fails (those read stay).
template <class S>
Al F_52aa30(Ctx<S>& k, u32 self, u32 handle) {
    bool ok = false, good = false;
    SehFrame<S> frame(k, nlq::kFetchReplyHandler);
    Locals local(k.c, 8);
    const u32 cell = local.base, word = local.at(4);
    if (reply_head(k, self, handle, cell, word, ok)) {
        if (ok && k.r8(word) == 1) {
            const u32 stream = k.r32(cell);
            ok = read_field(k, stream, nlq::kTagU32, word, 32);
            const u32 count = ok ? k.r32(word) : 0;
            for (u32 i = 0; i < count && ok; ++i) {
                k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
                ok = (k.template method<0x52a800>(self, stream) & 0xFF) != 0;
            }
        }
        good = ok;
    }
    drop_reference(k, cell);
    return {static_cast<u8>(good)};
}

// 0x52B9F0: a typed string of at most `maximum` characters; one character
// is read even at 0, and after `maximum` characters the zero stays unread.
template <class S>
Al F_52b9f0(Ctx<S>& k, u32 self, u32 destination, u32 maximum) {
    if ((k.template method<0x523580>(self, nlq::kTagString) & 0xFF) == 0) return {0};
    for (u32 i = 0;;) {
        if ((k.template method<0x523300>(self, destination + i, 8u) & 0xFF) == 0) return {0};
        if (k.r8(destination + i) == 0) return {1};
        if (++i >= maximum) return {1};
    }
}

}  // namespace vlrx86::body
