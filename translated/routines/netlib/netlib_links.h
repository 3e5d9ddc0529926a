// The network library's peer links as its connection manager meets them:
// the link status with its session's, the link description, the close with
// the registry's removal by endpoint, the received-datagram step, the
// listener notification and the peer connection object. One body per game
// routine, instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_connections.h"

namespace vlrx86::body {

inline constexpr u32 kPeerConnectionVtable = 0x608DC8;
inline constexpr u32 kCounterQueueVtable = 0x609CBC;
inline constexpr u32 kMarkQueueVtable = 0x609C28;
inline constexpr u32 kStageVtable = 0x60D004;
inline constexpr u32 kClosedText = 0x60AD58, kOpenText = 0x60AD68;
// The receive buffer of one datagram.
inline constexpr u32 kDatagramRoom = 1304;
// What a datagram costs beyond its bytes in the received byte counter.
inline constexpr u32 kDatagramOverhead = 28;

// Peer link fields.
inline constexpr u32 kLinkState = 0x08, kLinkAddress = 0x0C, kLinkEndpoint = 0x14, kLinkValue = 0x18;

template <class S>
void log_line(Ctx<S>& k, u32 file, u32 routine, u32 line, u32 category, u32 channel, u32 format) {
    Locals record(k.c, 16);
    k.template method<0x523e40>(record.base, file, routine, line, category);
    k.template call<0x523fb0>(record.base, channel, format);
}

// ---- Peer link status ----------------------------------------------------------

// 0x566FD0: a link's description: its peer address once established,
// otherwise one of two fixed texts by its endpoint's flag; a link without an
// endpoint (closed) takes the unflagged one. Answers the full text length.
template <class S>
u32 F_566fd0(Ctx<S>& k, u32 ref, u32 buffer, u32 size) {
    const u32 link = k.r32(ref);
    if (k.r32(link + kLinkState) == 3) return k.template method<0x525000>(link + kLinkAddress, buffer, size);
    const u32 endpoint = k.r32(link + kLinkEndpoint);
    const bool flag = endpoint != 0 && (k.template method<0x5274d0>(endpoint) & 0xFF) != 0;
    const u32 text = flag ? kOpenText : kClosedText;
    k.external(0x431BA0, buffer, text, size);
    u32 length = 0;
    while (k.r8(text + length) != 0) ++length;
    return length;
}

// 0x56B220: the link status a handshake session's state stands for.
template <class S>
u32 F_56b220(Ctx<S>& k, u32 self) {
    switch (k.r32(self + 0x38)) {
    case 0: return 3;
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: log_line(k, 0x60BB6C, 0x60BB90, 105, 0x5EA554, 0x60BBD4, 0x60BBE4); return 3;
    }
}

// 0x56BDC0: a counted copy of the session's link reference into `out`.
template <class S>
u32 F_56bdc0(Ctx<S>& k, u32 self, u32 out) {
    const u32 link = k.r32(self + 0x34);
    k.w32(out, link);
    take_reference(k, link);
    return out;
}

// 0x5690A0: the link status of a connection's peer link: from the link's
// state, and for an established link from its session in the session map.
template <class S>
u32 F_5690a0(Ctx<S>& k, u32 self, u32 ref) {
    const u32 registry = k.template call<0x55dc10>();
    Locals text(k.c, 22);
    k.c.ecx = registry;
    k.template call_pops<0x566fd0>(ref, text.base, 22u);
    const u32 link = k.r32(ref);
    const auto report = [&](u32 line, u32 category, u32 format) {
        Locals record(k.c, 16);
        k.template method<0x523e40>(record.base, 0x60B004u, 0x60B3D8u, line, category);
        k.template call<0x523fb0>(record.base, 0x60B01Cu, format, text.base);
    };
    switch (k.r32(link + kLinkState)) {
    case 0: return 0;
    case 1: return 1;
    case 2: report(90, 0x5EA764, 0x60B480); return 3;
    case 3: {
        const u32 node = k.template method<0x5678c0>(self + 0xE0, link + kLinkAddress);
        if (node != 0 && k.r32(node) != 0) return k.template method<0x56b220>(k.r32(node));
        report(106, 0x5EA554, 0x60B46C);
        return 3;
    }
    case 4: report(112, 0x5EA764, 0x60B440); return 3;
    default: return 0;
    }
}

// ---- Peer link close -------------------------------------------------------------

// 0x567330: the registry entry of an endpoint removed, keyed by its id. An
// empty reference has no id and removes nothing.
template <class S>
Al F_567330(Ctx<S>& k, u32 self, u32 ref) {
    const u32 endpoint = k.r32(ref);
    if (endpoint == 0) return {0};
    const u32 id = k.template method<0x524370>(endpoint);
    const u32 count = k.r32(self + kMapCount);
    u32 link = k.r32(self + kMapHeads) + 4 * (id & (k.r32(self + kMapBuckets) - 1));
    u32 steps = 0;
    for (u32 node = k.r32(link); node != 0; link = node + 8, node = k.r32(node + 8)) {
        walk_step(k, steps, count);
        if (k.template method<0x524370>(k.r32(node + 4)) != id) continue;
        k.w32(link, k.r32(node + 8));
        k.template method<0x55cab0>(node);
        k.template call<0x523200>(node);
        k.w32(self + kMapCount, k.r32(self + kMapCount) - 1);
        return {1};
    }
    return {0};
}

// 0x567720: a link closed: its registry entry gone, its endpoint let go, its
// state 4 and its value 0. A second close has no endpoint and removes
// nothing.
template <class S>
Al F_567720(Ctx<S>& k, u32 self, u32 ref) {
    const u32 link = k.r32(ref);
    Locals endpoint(k.c, 4);
    const u32 e = k.r32(link + kLinkEndpoint);
    k.w32(endpoint.base, e);
    take_reference(k, e);
    k.template method<0x567330>(self + 4, endpoint.base);
    drop_reference(k, k.r32(link + kLinkEndpoint));
    k.w32(link + kLinkEndpoint, 0);
    k.w32(link + kLinkState, 4);
    k.w32(link + kLinkValue, 0);
    k.w32(link + kLinkValue + 4, 0);
    drop_reference(k, k.r32(endpoint.base));
    return {1};
}

// ---- Received datagram --------------------------------------------------------

// 0x55CC60: one datagram of the connection handed to the manager's handler
// with the connection's peer link; the handler's errors logged. Answers the
// bytes received. The connection's by-value reference is let go.
template <class S>
u32 F_55cc60(Ctx<S>& k, u32 self, u32 connection) {
    Locals frame(k.c, 4 + kDatagramRoom);
    const u32 link = frame.base, buffer = frame.base + 4;
    const u32 l = k.r32(connection + kLinkRef);
    k.w32(link, l);
    take_reference(k, l);
    const u32 n = k.virtual_call(connection, 8, buffer, kDatagramRoom);
    // A receive that claims more than the buffer took would have the handler
    // read past it.
    if (n > kDatagramRoom) throw kit::error(k.x86, "receive answered more bytes than its buffer holds");
    if (n != 0) {
        k.template method<0x55e300>(connection + kStats, n + kDatagramOverhead);
        const i32 s = static_cast<i32>(k.virtual_call(self, 3, link, buffer, n));
        const auto report = [&](u32 line, u32 category, u32 format) {
            log_line(k, 0x6083B8, 0x608458, line, category, 0x608408, format);
        };
        if (s == -1)
            report(261, 0x5EA6B8, 0x607F2C);
        else if (s == -2)
            report(265, 0x5EA6B8, 0x608448);
        else if (s == -3)
            report(253, 0x5EA6B8, 0x607F80);
        else if (s == -7) {
            report(256, 0x5EA764, 0x607F3C);
            k.virtual_call(connection, 7);
        } else if (s <= -8)
            report(275, 0x5EA6B8, 0x607F2C);
    }
    drop_reference(k, k.r32(link));
    drop_reference(k, connection);
    return n;
}

// ---- Listener notification ----------------------------------------------------

// 0x5615E0: a connection that came up (1) or went down (3) told to every
// listener, through slot 1 or 3, each with a reference of its own; the count
// is read again after every call, so a listener added meanwhile is told too.
template <class S>
void F_5615e0(Ctx<S>& k, u32 self) {
    const u32 state = k.r32(self + kNotice);
    if (state != 1 && state != 3) return;
    for (u32 i = 0; i < k.r32(self + kListeners + 8); ++i) {
        take_reference(k, self);
        const u32 listener = k.r32(k.template method<0x55aed0>(self + kListeners, i));
        k.virtual_call(listener, state, self);
    }
    k.w32(self + kNotice, state + 1);
}

// ---- Peer connection ------------------------------------------------------------

// Removes first elements until the count at `count_at` is 0; a removal that
// leaves the count as it was is a broken list, refused.
template <class S, u32 RemoveFirst>
void empty_list(Ctx<S>& k, u32 list, u32 count_at) {
    for (u32 count = k.r32(count_at); count != 0;) {
        k.template method<RemoveFirst>(list);
        const u32 now = k.r32(count_at);
        if (now >= count) throw kit::error(k.x86, "list keeps its count after a removal");
        count = now;
    }
}

// 0x5602A0: a peer connection, born reset.
template <class S>
u32 F_5602a0(Ctx<S>& k, u32 self) {
    k.template method<0x55aae0>(self);
    k.w32(self, kPeerConnectionVtable);
    k.template method<0x5634b0>(self + 0x6C);
    k.template method<0x562da0>(self + 0x80);
    k.w32(self + 0x94, 0);
    k.w32(self + 0x98, 0);
    k.w32(self + 0x9C, 0);
    k.template method<0x565b80>(self + 0xA0);
    k.template method<0x565b80>(self + 0xB0);
    k.w32(self + 0xC0, 0);
    for (const u32 timer : {0xD0u, 0xE8u, 0x100u, 0x118u}) k.template method<0x565b80>(self + timer);
    k.w32(self + 0x128, 0);
    k.template method<0x560170>(self);
    return self;
}

// 0x560170: the lists emptied, the queues reset, the first two timers
// started, the flags cleared and a new random id drawn; answers the id.
template <class S>
u32 F_560170(Ctx<S>& k, u32 self) {
    k.w32(self + 0x68, 0);
    k.w32(self + 0x64, 0);
    empty_list<S, 0x55f320>(k, self + 0x94, self + 0x9C);
    k.template method<0x562d60>(self + 0x80);
    k.template method<0x563480>(self + 0x6C);
    k.template method<0x565af0>(self + 0xA0);
    k.template method<0x565af0>(self + 0xB0);
    for (const u32 flag : {0xE0u, 0xF8u, 0x110u}) k.w8(self + flag, 0);
    const u32 source = k.template call<0x5242d0>();
    const u32 id = k.template method<0x525a30>(source);
    k.w32(self + 0xC4, id);
    k.w32(self + 0xC8, 0);
    k.w32(self + 0x12C, 0);
    k.w32(self + 0x130, 0);
    return id;
}

// 0x5634B0: an empty counter queue.
template <class S>
u32 F_5634b0(Ctx<S>& k, u32 self) {
    k.w32(self, kCounterQueueVtable);
    k.w16(self + 4, 0);
    k.w32(self + 8, 0);
    k.w32(self + 0x0C, 0);
    k.w32(self + 0x10, 0);
    return self;
}

// 0x563480: the counter 0 and the queue emptied.
template <class S>
u32 F_563480(Ctx<S>& k, u32 self) {
    k.w16(self + 4, 0);
    empty_list<S, 0x562bb0>(k, self + 8, self + 0x10);
    return 0;
}

// 0x562DA0: an empty mark queue, its mark -1.
template <class S>
u32 F_562da0(Ctx<S>& k, u32 self) {
    k.w32(self, kMarkQueueVtable);
    k.template method<0x566230>(self + 4, 0xFFFFFFFFu);
    k.w32(self + 8, 0);
    k.w32(self + 0x0C, 0);
    k.w32(self + 0x10, 0);
    return self;
}

// 0x562D60: the mark back to -1 and the queue emptied.
template <class S>
u32 F_562d60(Ctx<S>& k, u32 self) {
    {
        Locals mark(k.c, 4);
        k.template method<0x566230>(mark.base, 0xFFFFFFFFu);
        k.w32(self + 4, k.r32(mark.base));
    }
    empty_list<S, 0x562bb0>(k, self + 8, self + 0x10);
    return 0;
}

// 0x566230: a one-word value.
template <class S>
u32 F_566230(Ctx<S>& k, u32 self, u32 value) {
    k.w32(self, value);
    return self;
}

// 0x56EDA0: the stages' common interface.
template <class S>
u32 F_56eda0(Ctx<S>& k, u32 self) {
    k.w32(self, kStageVtable);
    return self;
}

// 0x567E80: continues in the answer entry destructor.
template <class S>
Tail F_567e80(Ctx<S>& k) {
    return k.template jump<0x567c70>();
}

// 0x569F40: continues in the handshake entry destructor.
template <class S>
Tail F_569f40(Ctx<S>& k) {
    return k.template jump<0x5698f0>();
}

}  // namespace vlrx86::body
