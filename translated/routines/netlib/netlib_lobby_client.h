// The network library as the lobby's client reaches it: the type tag check
// of the bit stream, the session identity records and the session reply,
// the session info's counts, the connection's address array, the request
// sender's service-5 requests with its typed reply reader and the handle
// release, and the client's message pump with the request objects it makes
// on first use. One body per game routine, instantiated by every
// translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_lobby_records.h"
#include "translated/routines/netlib/netlib_records.h"
#include "translated/routines/netlib/netlib_values.h"

namespace vlrx86::body {

namespace lobclient {
inline constexpr u32 kReplyTargetVtable = 0x5EB5C0, kSessionReplyVtable = 0x5EB5C8;
// Client fields.
inline constexpr u32 kSubmitter = 4, kDispatcher = 12, kHold = 16, kSender = 20, kQueryClient = 28,
                     kLobbyClient = 36, kConnection = 44;
inline constexpr u32 kReady = 2;
// One pump takes at most this many messages; the rest wait for the next
// frame, so a connection that never runs dry cannot hold the frame.
inline constexpr u32 kPumpMessages = 256;
// The client's log texts.
inline constexpr u32 kClientFile = 0x5EB244, kClientSuffix = 0x5EB2AC, kNotReady = 0x5EB2BC, kKindFormat = 0x5EB48C;
inline constexpr u32 kPumpFunction = 0x5EB440, kDispatcherFunction = 0x5EB2D0, kSenderFunction = 0x5EB320,
                     kQueryFunction = 0x5EB3B0;
inline constexpr u32 kServiceChannel = 0x5EA6B8, kDetailChannel = 0x5EA764;
// Exception handlers of the frames.
inline constexpr u32 kPumpHandler = 0x592328, kMakeHandler = 0x5922AB, kLobbyHandler = 0x5922CB,
                     kBlobHandler = 0x592268, kReplyHandler = 0x592288, kSessionReplyHandler = 0x5923D8;
// Stream tags.
inline constexpr u32 kTagByte = 3, kTagWord = 8, kTagBlob = 19;
// Session info counts.
inline constexpr u32 kOpenPublic = 32, kJoinedPublic = 33, kOpenPrivate = 34, kJoinedPrivate = 35;

// The connection is there and says it is ready.
template <class S>
bool connection_ready(Ctx<S>& k, u32 client) {
    const u32 connection = k.r32(client + kConnection);
    return connection != 0 && k.virtual_call(connection, 4) == kReady;
}

// A request object of 8 bytes made once over the client's submitter.
template <u32 Constructor, class S>
u32 request_object(Ctx<S>& k, u32 client, u32 field) {
    if (k.r32(client + field) == 0) {
        const u32 submitter = k.r32(client + kSubmitter);
        k.w32(client + field, make_object(k, 8, [&](u32 block) { return k.template method<Constructor>(block, submitter); }));
    }
    return k.r32(client + field);
}
}  // namespace lobclient

// ---- Bit stream -----------------------------------------------------------------

// 0x523580: in typed mode the next 5 bits are a tag, which must be the one
// expected; a mismatch is logged with both tags' names. AL: whether the
// value that follows may be read.
template <class S>
Al F_523580(Ctx<S>& k, u32 self, u32 expected) {
    if (k.r8(self + kTyped) != 1) return {1};
    Locals cell(k.c, 4);
    k.w32(cell.base, 0);
    if (!al_set(k.template method<0x523840>(self, cell.base, 0u, 31u, 0u))) return {0};
    const u32 tag = k.r32(cell.base);
    if (tag == expected) return {1};
    Locals names(k.c, 80);
    k.template call<0x523410>(expected, names.at(0), 40u);
    k.template call<0x523410>(tag, names.at(40), 40u);
    lib_log(k, 0x5EA4E8, 0x5EA508, 508, 0x5EA554, 0x5EA55C, 0x5EA570, names.at(0), names.at(40));
    return {0};
}

// ---- Session identity, the session reply and the session info's counts -----

// 0x5240C0: session id, every byte 1.
template <class S>
u32 F_5240c0(Ctx<S>& k, u32 self) {
    for (u32 o = 0; o < 8; o += 4) k.w32(self + o, 0x01010101);
    return self;
}

// 0x524120: session key, every byte 1.
template <class S>
u32 F_524120(Ctx<S>& k, u32 self) {
    for (u32 o = 0; o < 16; o += 4) k.w32(self + o, 0x01010101);
    return self;
}

// 0x524380: the connection's address array, the member at +8.
template <class S>
u32 F_524380(Ctx<S>&, u32 self) {
    return self + 8;
}

// 0x5272C0: the reply target base's destructor.
template <class S>
void F_5272c0(Ctx<S>& k, u32 self) {
    k.w32(self, lobclient::kReplyTargetVtable);
}

// 0x527370: the session reply; its id and key are built, then cleared, so a
// new reply reads zero where a new session info reads ones.
template <class S>
u32 F_527370(Ctx<S>& k, u32 self) {
    k.template method<0x5272b0>(self);
    SehFrame<S> frame(k, lobclient::kSessionReplyHandler);
    k.w32(self, lobclient::kSessionReplyVtable);
    k.template method<0x5240c0>(self + 4);
    k.template method<0x524120>(self + 12);
    for (u32 o = 4; o < 28; o += 4) k.w32(self + o, 0);
    return self;
}

// 0x527490: the session id copied in, as two words.
template <class S>
void F_527490(Ctx<S>& k, u32 self, u32 source) {
    for (u32 o = 0; o < 8; o += 4) k.w32(self + 4 + o, k.r32(source + o));
}

// 0x5274B0: the session key copied in, as four words.
template <class S>
void F_5274b0(Ctx<S>& k, u32 self, u32 source) {
    for (u32 o = 0; o < 16; o += 4) k.w32(self + 12 + o, k.r32(source + o));
}

// The four slot counts: a byte getter and a setter that answers the byte.
template <class S, u32 Offset>
Al session_count_get(Ctx<S>& k, u32 self) {
    return {k.r8(self + Offset)};
}
template <class S, u32 Offset>
Al session_count_set(Ctx<S>& k, u32 self, u8 value) {
    k.w8(self + Offset, value);
    return {value};
}

// ---- Request sender, typed replies and the handle release -------------------

// 0x525F80: a handle released: its state cleared and its reply's reference
// dropped.
template <class S>
void F_525f80(Ctx<S>& k, u32 self) {
    k.w32(self, 0);
    release_reference(k, k.r32(self + 4));
    k.w32(self + 4, 0);
}

// 0x526040: a service-5 request of operation 3 carrying an 8-byte blob:
// the kind, then the blob with its length. The handle the submit filled in.
template <class S>
u32 F_526040(Ctx<S>& k, u32 self, u8 kind, u32 blob) {
    using namespace lobclient;
    SehFrame<S> frame(k, kBlobHandler);
    Locals local(k.c, 36 + 4);
    const u32 stream = local.base, handle = local.at(36);
    k.template method<0x523a50>(stream, 0u, 1u);
    k.w32(frame.frame.base + 8, 0);
    k.template method<0x523cd0>(stream, kTagByte);
    write_word(k, stream, kind, 8);
    k.template method<0x523cd0>(stream, kTagBlob);
    k.template method<0x523cd0>(stream, kTagWord);
    write_word(k, stream, 8, 32);
    k.template method<0x5236e0>(stream, blob, 64u);
    k.w32(handle, 0);
    k.w32(self + 4, k.template method<0x52e620>(k.r32(self), handle, 5u, 3u, stream));
    k.w32(frame.frame.base + 8, 0xFFFFFFFF);
    k.template method<0x523520>(stream);
    return k.r32(handle);
}

// 0x5262E0, 0x526300, 0x526320: an object's request of operation 1, 2, or
// 5 with kind 0.
template <class S>
u32 F_5262e0(Ctx<S>& k, u32 self, u8 kind, u32 object) {
    return k.template method<0x526200>(self, static_cast<u32>(kind), object, 1u);
}
template <class S>
u32 F_526300(Ctx<S>& k, u32 self, u8 kind, u32 object) {
    return k.template method<0x526200>(self, static_cast<u32>(kind), object, 2u);
}
template <class S>
u32 F_526320(Ctx<S>& k, u32 self, u32 object) {
    return k.template method<0x526200>(self, 0u, object, 5u);
}

// 0x526340: a reply read: its status (kept in last_status when it could be
// read), its kind, and for kinds 1, 4 and 5 a value that, when not 0, goes
// with the stream to the target. AL: the status is 0 and what was read
// succeeded. The reference taken on the stream is dropped on every path.
template <class S>
Al F_526340(Ctx<S>& k, u32 self, u32 handle, u32 target) {
    using namespace lobclient;
    SehFrame<S> frame(k, kReplyHandler);
    Locals local(k.c, 16);
    const u32 reference = local.at(0), status = local.at(4), kind_cell = local.at(8), value = local.at(12);
    k.template method<0x55e2e0>(handle, reference);
    const u32 stream = k.r32(reference);
    bool result = false;
    if (stream != 0) {
        k.w32(frame.frame.base + 8, 0);
        k.w32(status, 0);
        if (al_set(k.template method<0x523690>(stream, status))) k.w32(self + 4, k.r32(status));
        if (k.r32(self + 4) == 0) {
            k.w32(kind_cell, 0);
            bool ok = read_typed(k, stream, kTagByte, kind_cell, 8);
            const u32 kind = k.r8(kind_cell);
            if (ok && (kind == 1 || kind == 4 || kind == 5) && (target != 0 || kind == 5)) {
                k.w32(value, 0);
                ok = al_set(k.template method<0x523690>(stream, value));
                if (ok && target != 0 && k.r32(value) != 0) {
                    take_reference(k, stream);
                    ok = al_set(k.virtual_call(target, 1, k.r32(value), stream));
                }
            }
            result = ok;
        }
        k.w32(frame.frame.base + 8, 0xFFFFFFFF);
    }
    release_reference(k, k.r32(reference));
    return {static_cast<u8>(result ? 1 : 0)};
}

// ---- The client's pump and its request objects -------------------------------

// 0x526D10: every waiting message of the connection routed by its kind:
// kind 1 to the submitter, the others to the dispatcher unless it is held;
// each logged. The connection's state after the pump, 0 without one.
template <class S>
u32 F_526d10(Ctx<S>& k, u32 self) {
    using namespace lobclient;
    SehFrame<S> frame(k, kPumpHandler);
    Locals cell(k.c, 4);
    k.w32(cell.base, 0);
    const u32 connection = k.r32(self + kConnection);
    if (connection == 0) return 0;
    k.w32(frame.frame.base + 8, 0);
    for (u32 taken = 0; taken < kPumpMessages && al_set(k.virtual_call(connection, 3, cell.base)); ++taken) {
        const u32 message = k.r32(cell.base);
        if ((k.template method<0x525f30>(message) & 0xFF) == 1) {
            take_reference(k, message);
            k.virtual_call(k.r32(self + kSubmitter), 1, message);
        } else if (k.r32(self + kHold) == 0) {
            take_reference(k, message);
            k.template method<0x52a940>(k.r32(self + kDispatcher), message);
        }
        lib_log(k, kClientFile, kPumpFunction, 158, kDetailChannel, kClientSuffix, kKindFormat,
                k.template method<0x525f30>(message) & 0xFF);
    }
    const u32 state = k.virtual_call(connection, 4);
    k.w32(frame.frame.base + 8, 0xFFFFFFFF);
    release_reference(k, k.r32(cell.base));
    return state;
}

// 0x5265C0: the dispatcher, made on first use even while the connection is
// not ready (which is logged).
template <class S>
u32 F_5265c0(Ctx<S>& k, u32 self) {
    using namespace lobclient;
    SehFrame<S> frame(k, kMakeHandler);
    if (!connection_ready(k, self))
        lib_log(k, kClientFile, kDispatcherFunction, 182, kServiceChannel, kClientSuffix, kNotReady);
    if (k.r32(self + kDispatcher) == 0) {
        const u32 submitter = k.r32(self + kSubmitter);
        k.w32(self + kDispatcher,
              make_object(k, 20, [&](u32 block) { return k.template method<0x52a2e0>(block, submitter); }));
    }
    return k.r32(self + kDispatcher);
}

// 0x526670: the request sender, made on first use; 0 (logged) while the
// connection is missing or not ready.
template <class S>
u32 F_526670(Ctx<S>& k, u32 self) {
    using namespace lobclient;
    SehFrame<S> frame(k, kMakeHandler);
    if (connection_ready(k, self)) return request_object<0x52b200>(k, self, kSender);
    lib_log(k, kClientFile, kSenderFunction, 197, kServiceChannel, kClientSuffix, kNotReady);
    return 0;
}

// 0x526810: the query client, as the sender.
template <class S>
u32 F_526810(Ctx<S>& k, u32 self) {
    using namespace lobclient;
    SehFrame<S> frame(k, kMakeHandler);
    if (connection_ready(k, self)) return request_object<0x52aba0>(k, self, kQueryClient);
    lib_log(k, kClientFile, kQueryFunction, 241, kServiceChannel, kClientSuffix, kNotReady);
    return 0;
}

// 0x5269B0: the lobby client, made on first use whatever the connection;
// the dispatch hold takes the value given.
template <class S>
void F_5269b0(Ctx<S>& k, u32 self, u32 hold) {
    using namespace lobclient;
    SehFrame<S> frame(k, kLobbyHandler);
    request_object<0x52aba0>(k, self, kLobbyClient);
    k.w32(self + kHold, hold);
}

}  // namespace vlrx86::body
