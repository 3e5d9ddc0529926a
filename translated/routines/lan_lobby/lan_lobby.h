// The LAN lobby block: its constructors and destructors, making a lobby the
// current session, the lobby's session start and tick, the broadcast host
// search with its host table, the hosting lobby's search answer, the join of
// a host, and the packet reader's and self-contained writer's helpers the
// transport uses.
#pragma once

#include <cstdint>

#include "bridge/malformed_datagram.h"
#include "bridge/translation_kit.h"
#include "network/pc_network_services.h"
#include "translated/routines/lan_transport/lan_packets.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace lobby {
inline constexpr u32 kTicker = 0x988DB4, kLobby = 0x988DC8, kHostEvent = 0x988E78, kSearch = 0x988E8C,
                     kJoin = 0x988EB4, kJoinSlot = 0x988ED0, kHostOnlyEvent = 0x830BEC;
inline constexpr u32 kTickerVtable = 0x627BFC, kLobbyVtable = 0x627BC8, kHostEventVtable = 0x627C3C,
                     kSearchVtable = 0x627C4C, kJoinVtable = 0x627C58, kSessionVtable = 0x627C08;
inline constexpr u32 kTickCount = 0x98ABDC, kStateRecord = 0x659930, kStateGetter = 0x56EE70;
inline constexpr u32 kHostCount = 0x659930, kHosts = 0x7DBDB8, kHostEntry = 144, kMostHosts = 25;
inline constexpr u32 kJoinIp = 0x7D689C, kJoinPort = 0x7D6898;
inline constexpr u32 kPlayerName = 0x7C23E0, kRoomText = 0x65A7B8, kNameBytes = 17;
inline constexpr u32 kSessionBase = 0x4545D0, kSessionEnd = 0x435B60, kSessionStart = 0x454C60, kFree = 0x5801A7;
inline constexpr u32 kBufferBytes = 1304, kPort = 41455;
// Head, type and the answer's fields: an answer shorter than this makes no
// entry.
inline constexpr u32 kAnswerBytes = 63;
inline constexpr u32 kQuery = 26, kAnswer = 27;

// A writer over a buffer, as the routines build them in their frames.
template <class S>
void writer_over(Ctx<S>& k, u32 writer, u32 buffer, u32 capacity) {
    k.w32(writer, lanpk::kWriterVtable);
    k.w32(writer + 4, buffer);
    k.w32(writer + 8, 0);
    k.w32(writer + 12, capacity);
    k.w32(writer + 16, 0);
}
// A value appended through the writer's slot 0: its low n bytes as they
// lie in a guest word.
template <class S>
void append_value(Ctx<S>& k, u32 writer, u32 cell, u32 value, u32 n) {
    k.w32(cell, value);
    k.virtual_call(writer, 0, cell, n);
}
}  // namespace lobby

// ---- Constructors and destructors --------------------------------------------

// 0x4305F0 (object in ESI): the lobby ticker, a listener of its own class.
template <class S>
u32 F_4305f0(Ctx<S>& k, kit::Esi self) {
    k.template method<0x48f910>(self.value);
    k.w32(self, lobby::kTickerVtable);
    return self;
}

// 0x430600 (object in ESI): the lobby, a session of its own class.
template <class S>
u32 F_430600(Ctx<S>& k, kit::Esi self) {
    k.template method<0x4545d0>(self.value);
    k.w32(self, lobby::kLobbyVtable);
    return self;
}

// 0x4307A0 (object in ESI): the lobby's host event.
template <class S>
u32 F_4307a0(Ctx<S>& k, kit::Esi self) {
    k.template method<0x48f910>(self.value);
    k.w32(self, lobby::kHostEventVtable);
    return self;
}

// 0x430AE0 (object in ESI): the host search, aimed at port 41455 and idle.
template <class S>
u32 F_430ae0(Ctx<S>& k, kit::Esi self) {
    k.template method<0x48f910>(self.value);
    k.w32(self, lobby::kSearchVtable);
    k.w16(self + 32, lobby::kPort);
    k.w32(self + 20, 0);
    return self;
}

// 0x430ED0 (object in ESI): the lobby's join object.
template <class S>
u32 F_430ed0(Ctx<S>& k, kit::Esi self) {
    k.template method<0x491ca0>(self.value);
    k.w32(self, lobby::kJoinVtable);
    return self;
}

// 0x430590: a listener's deleting destructor: the base class back, the
// object freed on bit 0.
template <class S>
u32 F_430590(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, lanpk::kEventVtable);
    if ((flags & 1) != 0) k.external(lobby::kFree, self);
    return self;
}

// 0x430570: a session's deleting destructor.
template <class S>
u32 F_430570(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, lobby::kSessionVtable);
    if ((flags & 1) != 0) k.external(lobby::kFree, self);
    return self;
}

// 0x430610: the lobby's deleting destructor: the session's destructor body
// (object in EAX), which leaves the session's class, not the lobby's.
template <class S>
u32 F_430610(Ctx<S>& k, u32 self, u32 flags) {
    k.external(lobby::kSessionEnd, kit::Eax{self});
    if ((flags & 1) != 0) k.external(lobby::kFree, self);
    return self;
}

// ---- Making a lobby current, its start and its tick ---------------------------

// 0x430630: the five listeners appended once, while the chain is empty; the
// session made current, its host-only byte cleared, then every listener
// reset.
template <class S>
kit::Tail F_430630(Ctx<S>& k, u32 self) {
    using namespace lobby;
    if (k.r32(self + 12) == 0)
        for (const u32 l : {kTicker, kHostEvent, kSearch, kJoin, kHostOnlyEvent}) k.template method<0x453c10>(self, l);
    k.w32(lanpk::kCurrentSession, self);
    k.w8(self + 4, 0);
    k.c.ecx = self;
    return k.template jump<0x453c40>();
}

// 0x430690: the lobby's session started as host.
template <class S>
void F_430690(Ctx<S>& k) {
    k.template method<0x454c60>(lobby::kLobby, 1u);
}

// 0x4305B0: acts on every 62nd call: clears the object's event while the
// LAN state is 2, and restarts the count whatever the state.
template <class S>
void F_4305b0(Ctx<S>& k, u32 self) {
    using namespace lobby;
    const i32 seen = static_cast<i32>(k.r32(kTickCount));
    k.w32(kTickCount, static_cast<u32>(seen + 1));
    if (seen <= 60) return;
    k.c.ecx = kStateRecord;
    if (k.external(kStateGetter) == 2) k.template method<0x48f8e0>(self + 4);
    k.w32(kTickCount, 0);
}

// ---- The host search ------------------------------------------------------------

// 0x4306A0: a search cycle of 60 ticks armed over an emptied table.
template <class S>
u32 F_4306a0(Ctx<S>& k, u32) {
    using namespace lobby;
    k.w8(kSearch + 24, 0);
    k.w32(kHostCount, 0);
    k.w32(kSearch + 20, 60);
    k.template method<0x48f900>(kSearch);
    k.w32(kSearch + 4, 1);
    return 0;
}

// 0x4306D0: the search aimed at one address (0: broadcast); its second
// address is left.
template <class S>
void F_4306d0(Ctx<S>& k, u32, u32 ip) {
    Locals cell(k.c, 4);
    k.w32(cell.base, ip);
    k.template method<0x4917a0>(lobby::kSearch + 28, cell.base, lobby::kPort, 0u, 0u);
}

// 0x430B00: the search idle, its event cleared and aimed back at the
// broadcast address; the table keeps its hosts.
template <class S>
void F_430b00(Ctx<S>& k, u32 self) {
    k.w32(self + 20, 0);
    k.template method<0x48f900>(self);
    Locals cell(k.c, 4);
    k.w32(cell.base, 0);
    k.template method<0x4917a0>(self + 28, cell.base, lobby::kPort, 0u, 0u);
}

// 0x430CB0 (search in EAX, packet in EDI): one answer into the host table.
// The first answer of a cycle empties the table; a host already listed, or a
// table of 25, takes nothing more. An answer too short to hold its fields is
// refused before anything is touched.
template <class S>
void F_430cb0(Ctx<S>& k, kit::Eax search, kit::Edi packet, u32 sender) {
    using namespace lobby;
    if (k.r32(packet + 4) < kAnswerBytes)
        throw velora::platform::MalformedDatagram("malformed datagram: search answer too short");
    const u32 cookie = k.guard_load();
    {
        Locals locals(k.c, 16);
        const u32 address = locals.at(0), cell = locals.at(12);
        k.w16(address + 4, kPort);
        k.template method<0x491800>(address, packet.value);
        const u32 ip = k.r32(sender);
        if (k.r8(search + 24) == 0) {
            k.w32(kHostCount, 0);
            k.w8(search + 24, 1);
        }
        const i32 count = static_cast<i32>(k.r32(kHostCount));
        bool listed = false;
        for (i32 i = 0; i < count && !listed; ++i) listed = k.r32(kHosts + kHostEntry * static_cast<u32>(i) + 32) == ip;
        if (!listed && count <= 24) {
            const u32 e = kHosts + kHostEntry * static_cast<u32>(count);
            k.w32(kHostCount, static_cast<u32>(count + 1));
            k.w32(e + 32, ip);
            auto byte = [&] {
                k.w32(cell, 0);
                k.template method<0x491860>(packet.value, cell, 1u);
                return k.r32(cell);
            };
            k.w32(e + 36, byte());
            k.w32(e + 40, 0);
            k.w32(e + 44, byte());
            k.template method<0x491860>(packet.value, e + 48, kNameBytes);
            k.w8(e + 64, 0);
            k.template method<0x491860>(packet.value, e + 65, kNameBytes);
            k.w8(e + 81, 0);
            k.w8(e + 82, byte() != 0 ? 1 : 0);
            for (u32 i = 0; i < 13; ++i) k.w32(e + 84 + 4 * i, byte());
        }
    }
    k.guard_check(cookie);
}

// 0x430B40: one tick of a search cycle: a query every 15 ticks, at most one
// datagram taken (the main socket first, then the broadcast one), an answer
// stored; the table emptied at the end of a cycle that stored nothing. A
// datagram too short for what is read of it is dropped and counted; the
// cycle goes on.
template <class S>
void F_430b40(Ctx<S>& k, u32 self) {
    using namespace lobby;
    const u32 countdown = k.r32(self + 20);
    if (countdown == 0) {
        k.template method<0x48f900>(self);
        return;
    }
    const u32 cookie = k.guard_load();
    {
        Locals locals(k.c, 2 * kBufferBytes + 72);
        const u32 writer = locals.at(0), packet = locals.at(20), sender = locals.at(44), cell = locals.at(56);
        const u32 out = locals.at(72), in = locals.at(72 + kBufferBytes);
        if (countdown % 15 == 0) {
            writer_over(k, writer, out, kBufferBytes);
            append_value(k, writer, cell, 1, 2);
            append_value(k, writer, cell, kQuery, 1);
            const u32 target = k.r32(self + 28) != 0 ? self + 28 : 0;
            k.template method<0x491b60>(writer, target, 0u, 0u);
        }
        k.w32(packet, in);
        k.w32(packet + 4, 0);
        k.w32(packet + 8, kBufferBytes);
        k.w32(packet + 12, 0);
        k.w16(packet + 20, kPort);
        k.w16(sender + 4, kPort);
        bool got = (k.template method<0x491a90>(packet, 0u, sender, 0u) & 0xFF) != 0;
        if (!got) got = (k.template method<0x491a90>(packet, 1u, sender, 0u) & 0xFF) != 0;
        if (got) {
            const u32 esp = k.c.esp, ebx = k.c.ebx, esi = k.c.esi, edi = k.c.edi;
            try {
                k.template method<0x491860>(packet, cell, 2u);
                k.w32(cell, 0);
                k.template method<0x491860>(packet, cell, 1u);
                if (k.r8(cell) == kAnswer) k.template call_pops<0x430cb0>(kit::Eax{self}, kit::Edi{packet}, sender);
            } catch (const velora::platform::MalformedDatagram&) {
                // The reads that threw left their frames on the guest stack
                // and the registers the answer's callers keep.
                k.c.esp = esp;
                k.c.ebx = ebx, k.c.esi = esi, k.c.edi = edi;
                ++velora::platform::native_network_stats().dropped;
            }
        }
    }
    const u32 left = countdown - 1;
    k.w32(self + 20, left);
    if (left == 0) {
        if (k.r8(self + 24) == 0) k.w32(kHostCount, 0);
        k.template method<0x48f900>(self);
    }
    k.guard_check(cookie);
}

// ---- The search answer ------------------------------------------------------------

// 0x4307B0 (packet in ECX, its cursor on the type): a hosting, started lobby
// answers a search query with its address, places, names, state flag and
// race settings, 63 bytes back to where the query came from. AL 1 when the
// datagram was a query.
template <class S>
Al F_4307b0(Ctx<S>& k, u32 packet) {
    using namespace lobby;
    const u32 s = k.r32(lanpk::kCurrentSession);
    if (s != kLobby || k.r8(s + 5) == 0 || k.r8(s + 7) == 0) return {0};
    const u32 cookie = k.guard_load();
    bool answered = false;
    {
        Locals locals(k.c, kBufferBytes + 40);
        const u32 writer = locals.at(0), cell = locals.at(20), used = locals.at(24), free = locals.at(28);
        const u32 out = locals.at(40);
        k.w32(cell, 0);
        k.template method<0x491860>(packet, cell, 1u);
        if (k.r8(cell) == kQuery) {
            writer_over(k, writer, out, kBufferBytes);
            append_value(k, writer, cell, 0, 2);
            append_value(k, writer, cell, kAnswer, 1);
            k.template method<0x4917d0>(k.r32(s + 88) + 580, writer);
            k.template method<0x453f80>(s, used, free);
            k.virtual_call(writer, 0, free, 1u);
            k.virtual_call(writer, 0, used, 1u);
            k.template method<0x491900>(writer, kPlayerName, kNameBytes);
            k.template method<0x491900>(writer, kRoomText, kNameBytes);
            k.c.ecx = kStateRecord;
            append_value(k, writer, cell, (k.external(kStateGetter) & 5) != 0 ? 1 : 0, 1);
            for (u32 i = 0; i < 13; ++i) k.virtual_call(writer, 0, lanpk::kRaceSettings + i, 1u);
            const i32 rest = static_cast<i32>(k.r32(writer + 8)) - 2;
            k.w32(writer + 16, 0);
            append_value(k, writer, cell, rest < 0 ? 0u : static_cast<u32>(rest), 2);
            k.template method<0x491b60>(writer, packet + 16, 0u, 0u);
            answered = true;
        }
    }
    k.guard_check(cookie);
    return {static_cast<u8>(answered)};
}

// 0x430770: the lobby's receive hook: the search answer's AL.
template <class S>
Al F_430770(Ctx<S>& k, u32, u32 packet) {
    return {static_cast<u8>(k.template method<0x4307b0>(packet))};
}

// ---- Joining a host ---------------------------------------------------------------

// 0x430700: a host-table entry joined on port 41455. An index outside the
// table names no host: the join goes to address 0.
template <class S>
void F_430700(Ctx<S>& k, u32, u32 index, u32) {
    using namespace lobby;
    k.w32(kJoinSlot, index);
    k.w32(kJoinIp, index < kMostHosts ? k.r32(kHosts + kHostEntry * index + 32) : 0);
    k.w32(kJoinPort, kPort);
    k.template method<0x491e60>(kJoin);
}

// 0x430740: an address joined with its own port; no table entry.
template <class S>
void F_430740(Ctx<S>& k, u32, u32 record) {
    using namespace lobby;
    k.w32(kJoinSlot, 0xFFFFFFFFu);
    k.w32(kJoinIp, k.r32(record));
    k.w32(kJoinPort, k.r16(record + 4));
    k.template method<0x491e60>(kJoin);
}

// 0x430EE0: a join object's start: busy, in join state 5.
template <class S>
void F_430ee0(Ctx<S>& k, u32 self) {
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 1);
    k.w32(self + 20, 5);
}

// ---- The transport's packet helpers ----------------------------------------------

// 0x430780: one byte from the packet, in AL.
template <class S>
Al F_430780(Ctx<S>& k, u32 self) {
    Locals cell(k.c, 4);
    k.w32(cell.base, 0);
    k.template method<0x491860>(self, cell.base, 1u);
    return {k.r8(cell.base)};
}

// 0x430AC0: a writer over the 1,304 bytes that follow it; ECX 0 after.
template <class S>
u32 F_430ac0(Ctx<S>& k, u32 self) {
    k.w32(self + 4, self + 20);
    k.w32(self + 12, lobby::kBufferBytes);
    k.w32(self + 16, 0);
    k.w32(self + 8, 0);
    k.w32(self, lanpk::kWriterVtable);
    k.c.ecx = 0;
    return self;
}

}  // namespace vlrx86::body
