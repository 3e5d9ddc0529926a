// The network library's typed requests and their replies as the lobby sends
// and reads them: the request builders of the query client and the
// dispatcher, the reply readers and the typed string reader.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_lobby_records.h"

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
    drop_slot_reference(k, cell);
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
    drop_slot_reference(k, cell);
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

// ---- The remote services' request builders ---------------------------------

// Where a service context keeps its call channel and its status: services 4
// and 5 the channel first, services 8 and 10 the status first.
enum class Layout { channel_first, status_first };

// A typed request of a service context, as `submit_request` but without an
// exception frame and with the context's own layout. A context of 0 submits
// nothing and answers 0.
template <class S, class Fields>
u32 service_request(Ctx<S>& k, u32 self, Layout layout, u32 service, u32 operation, Fields fields) {
    if (self == 0) return 0;
    const u32 channel = layout == Layout::channel_first ? 0 : 4, status = layout == Layout::channel_first ? 4 : 0;
    Locals local(k.c, nlq::kStreamBytes + 4);
    const u32 stream = local.base, handle = local.at(nlq::kStreamBytes);
    k.template method<0x523a50>(stream, 0u, 1u);
    fields(stream);
    k.w32(handle, 0);
    k.w32(self + status, k.template method<0x52e620>(k.r32(self + channel), handle, service, operation, stream));
    k.template method<0x523520>(stream);
    return k.r32(handle);
}

// A field whose value is a word the builder makes: a zero byte, a flag byte,
// a length or a widened word.
template <class S>
void put_value(Ctx<S>& k, u32 stream, u32 tag, u64 value, u32 bits) {
    Locals word(k.c, 8);
    k.w32(word.base, static_cast<u32>(value));
    k.w32(word.at(4), static_cast<u32>(value >> 32));
    put_field(k, stream, tag, word.base, bits);
}

// The payload object writes itself into the stream.
template <class S>
void put_payload(Ctx<S>& k, u32 stream, u32 payload) {
    k.virtual_call(payload, 1, stream);
}

// 0x52B220: record service, operation 1: byte, word, 64-bit key and the
// payload object when there is one.
template <class S>
u32 F_52b220(Ctx<S>& k, u32 self, u32, u32, u32 payload, u32, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 1, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_field(k, s, 7, a + 4, 32);
        put_field(k, s, nlq::kTagU64, a + 12, 64);
        if (payload != 0) put_payload(k, s, payload);
    });
}

// 0x52B320: record service, operation 2: byte, word, 64-bit key.
template <class S>
u32 F_52b320(Ctx<S>& k, u32 self, u32, u32, u32, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 2, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_field(k, s, 7, a + 4, 32);
        put_field(k, s, nlq::kTagU64, a + 8, 64);
    });
}

// 0x52B410: record service, operation 3: word and 64-bit key.
template <class S>
u32 F_52b410(Ctx<S>& k, u32 self, u32, u32, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 3, [&](u32 s) {
        put_value(k, s, nlq::kTagU8, 0, 8);
        put_field(k, s, 7, a, 32);
        put_field(k, s, nlq::kTagU64, a + 4, 64);
    });
}

// 0x52B500: record service, operation 4: word, then a counted run of 64-bit
// keys; the count is read again from its stack slot at every step.
template <class S>
u32 F_52b500(Ctx<S>& k, u32 self, u32, u32 keys, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 4, [&](u32 s) {
        put_value(k, s, nlq::kTagU8, 0, 8);
        put_field(k, s, 7, a, 32);
        put_field(k, s, nlq::kTagU32, a + 8, 32);
        for (u32 i = 0; i < k.r32(a + 8); ++i) put_field(k, s, nlq::kTagU64, keys + 8 * i, 64);
    });
}

// 0x52B630: record service, operation 5: word, two 64-bit keys and a word
// widened to 64 bits.
template <class S>
u32 F_52b630(Ctx<S>& k, u32 self, u32, u32, u32, u32, u32, u32 last) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 5, [&](u32 s) {
        put_value(k, s, nlq::kTagU8, 0, 8);
        put_field(k, s, 7, a, 32);
        put_field(k, s, nlq::kTagU64, a + 4, 64);
        put_field(k, s, nlq::kTagU64, a + 12, 64);
        put_value(k, s, 9, last, 64);
    });
}

// 0x52B770: record service, operation 6: 64-bit key and the payload object
// when there is one.
template <class S>
u32 F_52b770(Ctx<S>& k, u32 self, u32, u32, u32 payload) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::channel_first, 4, 6, [&](u32 s) {
        put_value(k, s, nlq::kTagU8, 0, 8);
        put_field(k, s, nlq::kTagU64, a, 64);
        if (payload != 0) put_payload(k, s, payload);
    });
}

// 0x52E2D0: service 8, operation 1: byte and the payload object, which its
// caller always gives.
template <class S>
u32 F_52e2d0(Ctx<S>& k, u32 self, u32, u32 payload) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::status_first, 8, 1, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_payload(k, s, payload);
    });
}

// 0x52BD00: service 10, operation 1: byte, flag, a text of at most 128
// characters, flag, and the blob buffer's bytes.
template <class S>
u32 F_52bd00(Ctx<S>& k, u32 self, u32, u32 text, u32 blob, u32 second, u32 first) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::status_first, 10, 1, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_value(k, s, nlq::kTagBool, first == 1 ? 0xFF : 0, 1);
        u32 length = 0;
        while (length < 128 && k.r8(text + length) != 0) ++length;
        k.template method<0x431c10>(s, text, length);
        put_value(k, s, nlq::kTagBool, second == 1 ? 0xFF : 0, 1);
        k.template method<0x523cd0>(s, nlq::kTagBlob);
        put_field(k, s, nlq::kTagU32, blob + 168, 32);
        k.template method<0x5236e0>(s, k.r32(blob + 176), k.r32(blob + 168) * 8);
    });
}

// 0x52BE90 and 0x52BF60: service 10, operations 4 and 5: byte and 64-bit id.
template <class S>
u32 F_52be90(Ctx<S>& k, u32 self, u32, u32, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::status_first, 10, 4, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_field(k, s, nlq::kTagU64, a + 4, 64);
    });
}
template <class S>
u32 F_52bf60(Ctx<S>& k, u32 self, u32, u32, u32) {
    const u32 a = k.entry_esp + 4;
    return service_request(k, self, Layout::status_first, 10, 5, [&](u32 s) {
        put_field(k, s, nlq::kTagU8, a, 8);
        put_field(k, s, nlq::kTagU64, a + 4, 64);
    });
}

// 0x527B90: the record base's 64-bit key, written only when it changes.
template <class S>
u64 F_527b90(Ctx<S>& k, u32 self, u32 low, u32 high) {
    if (k.r32(self + 16) != low || k.r32(self + 20) != high) {
        k.w32(self + 16, low);
        k.w32(self + 20, high);
    }
    return (u64{high} << 32) | low;
}

// ---- Service contexts and the remote services' replies ----------------------

// A library log line from a site of four words and two texts.
template <class S>
void site_log(Ctx<S>& k, u32 w0, u32 w1, u32 line, u32 channel, u32 first, u32 second) {
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, w0, w1, line, channel);
    k.template call<0x523fb0>(record.base, first, second);
}

// A service context of the library client, made once its connection answers
// ready (state 2) and kept at `cached`; the context's channel is the
// client's +4. Without a ready connection the client logs and answers 0.
template <class S, class Make>
u32 service_context(Ctx<S>& k, u32 client, u32 cached, u32 function, u32 line, Make make) {
    const u32 connection = k.r32(client + 44);
    if (connection != 0 && k.virtual_call(connection, 4) == 2) {
        if (k.r32(client + cached) != 0) return k.r32(client + cached);
        const u32 block = k.external(kAllocEntry, 8u);
        const u32 context = block != 0 ? make(block, k.r32(client + 4)) : 0;
        k.w32(client + cached, context);
        return context;
    }
    site_log(k, 0x5EB244, function, line, 0x5EA6B8, 0x5EB2AC, 0x5EB2BC);
    return 0;
}

// 0x5264F0: the service-8 context of the library client.
template <class S>
u32 F_5264f0(Ctx<S>& k, u32 self) {
    return service_context(k, self, 8, 0x5EB260, 167,
                           [&](u32 block, u32 channel) { return k.template method<0x52e2b0>(block, channel); });
}

// 0x5268E0: the service-10 context of the library client.
template <class S>
u32 F_5268e0(Ctx<S>& k, u32 self) {
    return service_context(k, self, 36, 0x5EB3F8, 257,
                           [&](u32 block, u32 channel) { return k.template method<0x52aba0>(block, channel); });
}

// The opening of every remote reply: a reference to the handle's stream at
// `cell` and its status into the context's status word when it reads.
template <class S>
bool service_status(Ctx<S>& k, u32 handle, u32 cell, u32 word, u32 status_at) {
    k.template method<0x55e2e0>(handle, cell);
    k.w32(word, 0);
    const bool read = read_field(k, k.r32(cell), nlq::kTagU32, word, 32);
    if (read) k.w32(status_at, k.r32(word));
    return read;
}

// Items handed to a reply target's slot 1 with a new reference to the stream.
template <class S>
u32 hand_on(Ctx<S>& k, u32 target, u32 count, u32 stream) {
    k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
    return k.virtual_call(target, 1, count, stream);
}

// 0x52B850: the record service's reply: a kind of 1 to 6 carries a value
// that goes with the stream to the target; another kind is logged and
// accepted. A value meeting no target fails the read: the game would call
// through a null object.
template <class S>
Al F_52b850(Ctx<S>& k, u32 self, u32 handle, u32 target) {
    Locals local(k.c, 8);
    const u32 cell = local.base, word = local.at(4);
    service_status(k, handle, cell, word, self + 4);
    bool result = false;
    if (k.r32(self + 4) == 0) {
        const u32 stream = k.r32(cell);
        k.w32(word, 0);
        bool ok = read_field(k, stream, nlq::kTagU8, word, 8);
        if (ok) {
            const u32 kind = k.r8(word);
            if (kind >= 1 && kind <= 6) {
                k.w32(word, 0);
                ok = (k.template method<0x523690>(stream, word) & 0xFF) != 0;
                if (ok && k.r32(word) != 0)
                    ok = target != 0 && (hand_on(k, target, k.r32(word), stream) & 0xFF) != 0;
            } else {
                site_log(k, 0x5EBAAC, 0x5EBAC8, 224, 0x5EA6B8, 0x5EBB20, 0x5EBB28);
            }
        }
        result = ok && k.r32(self + 4) == 0;
    }
    drop_slot_reference(k, cell);
    return {static_cast<u8>(result)};
}

// 0x52C030: service 10's reply: the image's byte table after 0x52C1A3 tells
// for kinds 1 to 8 whether one result, a counted list or nothing follows.
template <class S>
Al F_52c030(Ctx<S>& k, u32 self, u32 handle, u32 target) {
    Locals local(k.c, 8);
    const u32 cell = local.base, word = local.at(4);
    service_status(k, handle, cell, word, self);
    if (k.r32(self) == 0) {
        const u32 stream = k.r32(cell);
        k.w32(word, 0);
        if (read_field(k, stream, nlq::kTagU8, word, 8)) {
            const u32 kind = k.r8(word);
            if (kind >= 1 && kind <= 8) {
                switch (k.r8(0x52C1A3 + kind)) {
                case 0:
                    if (target != 0) hand_on(k, target, 1, stream);
                    break;
                case 1:
                    if (target != 0) {
                        k.w32(word, 0);
                        if ((k.template method<0x523690>(stream, word) & 0xFF) != 0 && k.r32(word) != 0)
                            hand_on(k, target, k.r32(word), stream);
                    }
                    break;
                case 2: break;
                default: k.jump_table_fault();
                }
            }
        }
    }
    const bool result = k.r32(self) == 0;
    drop_slot_reference(k, cell);
    return {static_cast<u8>(result)};
}

// 0x52E380: service 8's reply: a byte, then the stream to the target.
template <class S>
Al F_52e380(Ctx<S>& k, u32 self, u32 handle, u32 target) {
    Locals local(k.c, 8);
    const u32 cell = local.base, word = local.at(4);
    service_status(k, handle, cell, word, self);
    if (k.r32(self) == 0) {
        const u32 stream = k.r32(cell);
        if (read_field(k, stream, nlq::kTagU8, word, 8) && target != 0) hand_on(k, target, 1, stream);
    }
    const bool result = k.r32(self) == 0;
    drop_slot_reference(k, cell);
    return {static_cast<u8>(result)};
}

}  // namespace vlrx86::body
