// The LAN code's small records: the listener base and its event record, the
// join connection base, the session's listener chain and seat count, the
// peer address, the packet reader and writer byte streams (the stream reset
// and the word read among them), and one datagram
// received or sent through the game's socket imports.
#pragma once

#include <cstdint>

#include "bridge/malformed_datagram.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace lanpk {
inline constexpr u32 kEventVtable = 0x627C30, kJoinConnectionVtable = 0x5C1C18, kWriterVtable = 0x627C48;
inline constexpr u32 kCurrentSession = 0x7D68AC, kOwnIp = 0x7D6890, kJoinTarget = 0x830C08;
inline constexpr u32 kRaceSettings = 0x65A7A4;
inline constexpr u32 kSocketForKind = 0x491990;
inline constexpr u32 kSendTo = 0x5961FC, kRecvFrom = 0x596200, kNetToHost = 0x596204, kHostToNet = 0x59620C;
inline constexpr u32 kNoSocket = 0xFFFFFFFF, kMainPort = 41455;
// A chain in guest memory that loops must not hang the host: the native
// walks' bound, refused with the kit's one text.
inline constexpr u32 kChainLimit = 0x100000;
}  // namespace lanpk

// ---- The listener base and its event record --------------------------------

// 0x48F8E0: an event record given directly, cleared to {0, 0, -1}; EAX kept.
template <class S>
void F_48f8e0(Ctx<S>& k, u32 self) {
    k.w32(self, 0);
    k.w32(self + 4, 0);
    k.w32(self + 8, 0xFFFFFFFFu);
}

// 0x48F900: the event record of a listener cleared; vptr and link kept.
template <class S>
u32 F_48f900(Ctx<S>& k, u32 self) {
    k.w32(self + 4, 0);
    k.w32(self + 8, 0);
    k.w32(self + 12, 0xFFFFFFFFu);
    return 0;
}

// 0x491CA0: the join connection base: a listener, then its own class and
// join state 0 (the wait count is left).
template <class S>
u32 F_491ca0(Ctx<S>& k, u32 self) {
    k.template method<0x48f910>(self);
    k.w32(self, lanpk::kJoinConnectionVtable);
    k.w32(self + 20, 0);
    return self;
}

// 0x491E60: a join object made the join target, then started through its
// slot 3 on the caller's own stack.
template <class S>
kit::Tail F_491e60(Ctx<S>& k, u32 self) {
    k.w32(lanpk::kJoinTarget, self);
    k.c.ecx = self;
    return k.jump_to(k.r32(k.r32(self) + 12));
}

// 0x48F4E0: the object's second word.
template <class S>
u32 F_48f4e0(Ctx<S>& k, u32 self) {
    return k.r32(self + 4);
}

// ---- The session's listener chain and seat count ---------------------------

// 0x453C10: a listener appended where the chain ends; the word that now
// holds it.
template <class S>
u32 F_453c10(Ctx<S>& k, u32 self, u32 listener) {
    u32 at = self + 12;
    for (u32 steps = 0; k.r32(at) != 0; at = k.r32(at) + 16) kit::walk_step(k, steps, lanpk::kChainLimit);
    k.w32(at, listener);
    return at;
}

// 0x453C40: every listener's reset (slot 1) in chain order; the link is read
// after each reset, so a listener a reset appends is reset too. The chain is
// counted first, so one that meets itself is refused before any listener is
// reset; the resets' walk keeps the same bound.
template <class S>
void F_453c40(Ctx<S>& k, u32 self) {
    u32 counted = 0;
    for (u32 l = k.r32(self + 12); l != 0; l = k.r32(l + 16)) kit::walk_step(k, counted, lanpk::kChainLimit);
    u32 steps = 0;
    for (u32 l = k.r32(self + 12); l != 0; l = k.r32(l + 16)) {
        kit::walk_step(k, steps, lanpk::kChainLimit);
        k.virtual_call(l, 1);
    }
}

// 0x453F80: the seats the active machines fill, and the free ones the race
// settings leave (byte 3 signed, plus 2; negative when overfull). EAX the
// last player count read.
template <class S>
u32 F_453f80(Ctx<S>& k, u32 self, u32 used_at, u32 free_at) {
    u32 used = 0;
    k.w32(used_at, 0);
    u32 count = k.r32(self + 20);
    for (i32 i = 0; i < static_cast<i32>(count); ++i, count = k.r32(self + 20)) {
        const u32 player = k.r32(self + 24 + 4 * static_cast<u32>(i));
        const u32 state = k.r32(player + 8);
        if (state != 0 && state != 7) used += k.r32(player + 24);
        k.w32(used_at, used);
    }
    const i32 setting = static_cast<std::int8_t>(k.r8(lanpk::kRaceSettings + 3));
    k.w32(free_at, static_cast<u32>(setting) - used + 2);
    return count;
}

// ---- The peer address and the packet byte streams ---------------------------

// 0x4917A0: an address record set; its second address only when given.
template <class S>
Al F_4917a0(Ctx<S>& k, u32 self, u32 ip_at, u32 port, u32 head, u32 extra_at) {
    k.w16(self + 4, port);
    k.w32(self, k.r32(ip_at));
    k.w16(self + 6, head);
    if (extra_at != 0) k.w32(self + 8, k.r32(extra_at));
    return {1};
}

// 0x4917D0: the 10-byte address field through the writer's append: ip,
// port, second address.
template <class S>
u32 F_4917d0(Ctx<S>& k, u32 self, u32 writer) {
    k.virtual_call(writer, 0, self, 4u);
    k.virtual_call(writer, 0, self + 4, 2u);
    return k.virtual_call(writer, 0, self + 8, 4u);
}

// 0x491860: n bytes from the packet's cursor. A read that reaches past the
// bytes the packet holds is a malformed datagram: nothing is copied.
template <class S>
u32 F_491860(Ctx<S>& k, u32 self, u32 destination, u32 n) {
    const u32 cursor = k.r32(self + 12);
    if (std::uint64_t{cursor} + n > k.r32(self + 4))
        throw velora::platform::MalformedDatagram("malformed datagram: read past the bytes held");
    const u32 data = k.r32(self);
    for (u32 i = 0; i < n; ++i) k.w8(destination + i, k.r8(data + cursor + i));
    k.w32(self + 12, cursor + n);
    return destination + n;
}

// 0x491890: a packet stream emptied for the next record: the record's start
// and the bytes written back to 0; the buffer itself is left.
template <class S>
u32 F_491890(Ctx<S>& k, u32 self) {
    k.w32(self + 16, 0);
    k.w32(self + 8, 0);
    return 0;
}

// 0x48FFD0: a 32-bit word read from the packet's cursor, low byte first,
// through the byte read (and its bound).
template <class S>
u32 F_48ffd0(Ctx<S>& k, u32 self) {
    Locals word(k.c, 4);
    k.template method<0x491860>(self, word.base, 4u);
    return k.r32(word.base);
}

// 0x491800: the 10-byte address field read into the record; its head kept.
template <class S>
u32 F_491800(Ctx<S>& k, u32 self, u32 packet) {
    k.template method<0x491860>(packet, self, 4u);
    k.template method<0x491860>(packet, self + 4, 2u);
    return k.template method<0x491860>(packet, self + 8, 4u);
}

// 0x491900: n bytes appended at the writer's cursor; the length is the
// highest cursor reached (signed), not the number of appends.
template <class S>
u32 F_491900(Ctx<S>& k, u32 self, u32 source, u32 n) {
    const u32 data = k.r32(self + 4);
    u32 cursor = k.r32(self + 16);
    for (u32 i = 0; i < n; ++i) k.w8(data + cursor++, k.r8(source + i));
    k.w32(self + 16, cursor);
    if (static_cast<i32>(cursor) > static_cast<i32>(k.r32(self + 8))) k.w32(self + 8, cursor);
    return cursor;
}

// ---- One datagram -----------------------------------------------------------

// 0x491A90: one waiting datagram into the packet. On the main socket the
// head carries the sender's id (high byte first) and is replaced by the
// length of the rest; on the broadcast socket it stays and the id is 0.
template <class S>
Al F_491a90(Ctx<S>& k, u32 self, u8 broadcast, u32 sender, u32) {
    using namespace lanpk;
    const u32 socket = k.external(kSocketForKind, broadcast != 0 ? 1u : 0u);
    if (socket == lanpk::kNoSocket) return {0};
    Locals locals(k.c, 24);
    const u32 from = locals.at(0), from_length = locals.at(16), id_cell = locals.at(20);
    k.fill(from, 0, 16);
    k.w32(from_length, 16);
    const u32 data = k.r32(self);
    const u32 n = k.indirect(k.r32(kRecvFrom), true, socket, data, k.r32(self + 8), 0u, from, from_length);
    if (static_cast<i32>(n) < 1) return {0};
    u32 id = 0;
    if (broadcast == 0) {
        id = k.r8(data) * 256u + k.r8(data + 1);
        k.w16(data, n - 2);
    }
    k.w32(id_cell, id);
    if (sender != 0) {
        const u32 port = k.indirect(k.r32(kNetToHost), true, k.r16(from + 2)) & 0xFFFF;
        k.template method<0x4917a0>(sender, from + 4, port, id, 0u);
    }
    const u32 port = k.indirect(k.r32(kNetToHost), true, k.r16(from + 2)) & 0xFFFF;
    k.template method<0x4917a0>(self + 16, from + 4, port, id, 0u);
    k.w32(self + 4, n);
    k.w32(self + 12, 0);
    return {1};
}

// 0x491B60: the writer's bytes as one datagram: to a peer from the main
// socket with this machine's id in the head (the length put back after), or
// broadcast to port 41455 as written. A peer sharing this machine's public
// address is reached at its own-network address.
template <class S>
Al F_491b60(Ctx<S>& k, u32 self, u32 destination, u8 broadcast_flag, u32) {
    using namespace lanpk;
    const bool broadcast = destination == 0 || broadcast_flag != 0;
    const u32 socket = k.external(kSocketForKind, broadcast ? 1u : 0u);
    if (socket == lanpk::kNoSocket) return {0};
    Locals locals(k.c, 16);
    const u32 to = locals.at(0);
    k.fill(to, 0, 16);
    k.w16(to, 2);
    u32 address = 0xFFFFFFFFu, port = kMainPort;
    if (destination != 0) {
        const u32 own = k.r32(kOwnIp);
        if (own != 0 && own == k.r32(destination)) {
            address = k.r32(destination + 8);
        } else {
            address = k.r32(destination);
            port = k.r16(destination + 4);
        }
    }
    k.w16(to + 2, k.indirect(k.r32(kHostToNet), true, port));
    k.w32(to + 4, address);
    const u32 data = k.r32(self + 4), length = k.r32(self + 8);
    if (!broadcast) {
        const u32 session = k.r32(kCurrentSession);
        const u32 local = session != 0 ? k.r32(session + 88) : 0;
        const u32 id = local != 0 ? k.r16(local) : 0;
        k.w8(data, id >> 8);
        k.w8(data + 1, id);
    }
    const u32 sent = k.indirect(k.r32(kSendTo), true, socket, data, length, 0u, to, 16u);
    if (!broadcast) k.w16(data, length - 2);
    return {static_cast<u8>(sent == length)};
}

}  // namespace vlrx86::body
