// The LAN transport: tagged values, the byte sum and the change-tracking
// append, the game's sockets, each player's outgoing queue and its flush,
// the player state record and the race-record feed, the in-race and lobby
// record handlers, the datagram parse, the receive loop, the host's and the
// guest's frames and the session close.
//
// Every read of a peer's bytes stays inside the datagram that carried them:
// a read that would leave it raises the malformed-datagram error, which the
// receive loop catches to drop that datagram alone.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "bridge/malformed_datagram.h"
#include "bridge/translation_kit.h"
#include "network/pc_network_services.h"
#include "translated/routines/lan_transport/lan_packets.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace lantr {
inline constexpr u32 kSession = 0x7D68AC, kLobbySession = 0x988DC8, kLanSession = 0x98A650;
inline constexpr u32 kWriterVtable = 0x627C48, kListenerVtable = 0x5C1BE8, kListenerEvent = 0x830BF0;
inline constexpr u32 kFrameCounter = 0x830BE8, kWinsock = 0x5961F8;
inline constexpr u32 kRaceRecords = 0x7D68E0, kStartGeneration = 0x7D68A4, kTickCounter = 0x7D68B4;
inline constexpr u32 kRaceSettingsCopy = 0x850B00, kStartState = 0x850B10, kJoinWord = 0x7D6888;
inline constexpr u32 kSecondLobbyWord = 0x98A644, kModeRecord = 0x659930, kHostMessages = 0x63AFB0;
inline constexpr u32 kHostMessageSize = 0x530, kPacketBytes = 1304, kPort = 41455;
inline constexpr u32 kFrameTicks = 0x43FA00;
// Player record fields.
inline constexpr u32 kState = 0x08, kConfirmed = 0x10, kJoinConfirmed = 0x11, kSubCount = 0x18, kAddress = 0x244,
                     kSilence = 0x254, kPending = 0x258, kForward = 0x264, kRemoval = 0x26C, kRemovalKind = 0x26D,
                     kSinceMessage = 0x288, kSinceFlush = 0x28C, kSinceStatus = 0x290, kOut = 0x298,
                     kOpenRecord = 0x7C4, kClosedLengths = 0x7C8, kClosedCount = 0x7E8, kTail = 0x7EC,
                     kTailTag = 0x854, kTailLength = 0x858;
// A race state record is at least this long, with its sum byte.
inline constexpr u32 kRaceStateLeast = 62;
// The receive loop takes at most this many datagrams a call: a flood waits
// for the next frames instead of holding this one.
inline constexpr u32 kMostDatagrams = 256;
// A session's player list holds ten records.
inline constexpr u32 kMostPlayers = 10;

[[noreturn]] inline void malformed(const char* what) {
    throw velora::platform::MalformedDatagram(std::string("malformed datagram: ") + what);
}

// Bytes appended through a packet's slot 0 from a guest cell.
template <class S>
void put_value(Ctx<S>& k, u32 packet, u32 cell, u32 value, u32 count) {
    k.w32(cell, value);
    k.virtual_call(packet, 0, cell, count);
}

// A packet over its own inline buffer (+0x14), empty.
template <class S>
void inline_packet(Ctx<S>& k, u32 packet, u32 capacity) {
    k.w32(packet, kWriterVtable);
    k.w32(packet + 4, packet + 20);
    k.w32(packet + 8, 0);
    k.w32(packet + 12, capacity);
    k.w32(packet + 16, 0);
}

template <class S>
u32 player_at(Ctx<S>& k, u32 session, u32 i) {
    return k.r32(session + 0x18 + 4 * i);
}

// No writer puts more records than this in one datagram.
inline constexpr u32 kMostRecords = 9;

// The records of the region [2, end) as the parse walks them, without
// touching a byte; past kMostRecords + 1 the count stops growing, and a
// region the walk cannot cross counts one record more (the parse refuses it
// anyway).
template <class S>
u32 records_in(Ctx<S>& k, u32 buffer, std::uint64_t end) {
    u32 records = 0;
    for (std::uint64_t position = 2; position < end && records <= kMostRecords;) {
        ++records;
        const u32 code = k.r8(buffer + static_cast<u32>(position)) & 0x60;
        std::uint64_t length = end - position;
        if (code == 0x40) {
            if (end < 2 || end - 2 <= position) return records + 1;
            end -= 2;
            length = k.r8(buffer + static_cast<u32>(end)) | u32{k.r8(buffer + static_cast<u32>(end) + 1)} << 8;
        } else if (code == 0x20) {
            if (end - 1 <= position) return records + 1;
            end -= 1;
            length = k.r8(buffer + static_cast<u32>(end));
        }
        if (length == 0 || position + length > end) return records + 1;
        position += length;
    }
    return records;
}
}  // namespace lantr

// ---- Packet fields ------------------------------------------------------------------

// 0x491840: the one-byte sum of count bytes from buffer + offset. Bytes at
// or past the reader's bytes held are refused; a count of 0 or less sums
// nothing.
template <class S>
Al F_491840(Ctx<S>& k, u32 self, u32 offset, u32 count) {
    const i32 n = static_cast<i32>(count);
    if (n <= 0) return {0};
    if (std::uint64_t{offset} + static_cast<u32>(n) > k.r32(self + 4)) lantr::malformed("checksum past the bytes held");
    const u32 data = k.r32(self);
    u32 sum = 0;
    for (i32 i = 0; i < n; ++i) sum += k.r8(data + offset + static_cast<u32>(i));
    return {static_cast<u8>(sum)};
}

// 0x4918A0: a tagged value: the header (tag, and the value's byte count - 1
// in bits 6 and 7), then the value's low bytes, least significant first.
template <class S>
void F_4918a0(Ctx<S>& k, u32 self, u32 tag, u32 value) {
    const u32 n = value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    lantr::put_value(k, self, cell, ((tag & 0xFF) | ((n - 1) << 6)) & 0xFF, 1);
    lantr::put_value(k, self, cell, value, n);
}

// 0x491940: the change-tracking append: bytes written over the buffer, the
// changed flag set by the first that differs from the byte it replaces.
template <class S>
u32 F_491940(Ctx<S>& k, u32 self, u32 source, u32 count) {
    const u32 data = k.r32(self + 4);
    u32 position = k.r32(self + 16);
    for (u32 i = 0; i < count; ++i, ++position) {
        const u32 b = k.r8(source + i);
        if (k.r8(data + position) != b) k.w8(self + 22, 1);
        k.w8(data + position, b);
    }
    k.w32(self + 16, position);
    if (static_cast<i32>(position) > static_cast<i32>(k.r32(self + 8))) k.w32(self + 8, position);
    return position;
}

// 0x491990: the socket of a kind (1 searches, 2 unused, any other the
// session's), opened and configured on first use through the game's
// Winsock imports; -1 when any step fails, with the half-open socket closed.
template <class S>
u32 F_491990(Ctx<S>& k, u32 kind) {
    using namespace lantr;
    const u32 word = kind == 1 ? 0x65B520 : kind == 2 ? 0x65B524 : 0x65B51C;
    const u32 port = kind == 1 ? 41456 : kind == 2 ? 41457 : 41455;
    if (k.r32(word) != 0xFFFFFFFFu) return k.r32(word);
    auto winsock = [&](u32 slot) { return k.r32(kWinsock + 4 * slot); };
    const u32 socket = k.indirect(winsock(4), true, 2u, 2u, 17u);
    k.w32(word, socket);
    if (socket == 0xFFFFFFFFu) return socket;
    Locals locals(k.c, 20);
    const u32 cell = locals.at(0), name = locals.at(4);
    auto give_up = [&] {
        k.indirect(winsock(8), true, socket);
        k.w32(word, 0xFFFFFFFFu);
        return 0xFFFFFFFFu;
    };
    if (kind == 1) {
        k.w32(cell, 1);
        if (k.indirect(winsock(19), true, socket, 0xFFFFu, 0x20u, cell, 4u) != 0) return give_up();
    }
    k.w16(name, 2);
    k.w16(name + 2, k.indirect(winsock(5), true, port));
    k.w32(name + 4, 0);
    if (static_cast<i32>(k.indirect(winsock(6), true, socket, name, 16u)) < 0) return give_up();
    k.w32(cell, 1);
    if (static_cast<i32>(k.indirect(winsock(7), true, socket, 0x8004667Eu, cell)) < 0) return give_up();
    return k.r32(word);
}

// 0x491C50: a tagged value read back: the tag into one word, the value's
// bytes into the other (cleared first). Bytes at or past the reader's bytes
// held are refused.
template <class S>
void F_491c50(Ctx<S>& k, u32 self, u32 tag_at, u32 value_at) {
    const u32 held = k.r32(self + 4), data = k.r32(self);
    u32 position = k.r32(self + 12);
    if (std::uint64_t{position} + 1 > held) lantr::malformed("read past the bytes held");
    const u32 h = k.r8(data + position++);
    k.w32(self + 12, position);
    k.w32(tag_at, h & 0x3F);
    const u32 n = (h >> 6) + 1;
    if (std::uint64_t{position} + n > held) lantr::malformed("read past the bytes held");
    k.w32(value_at, 0);
    for (u32 i = 0; i < n; ++i) k.w8(value_at + i, k.r8(data + position++));
    k.w32(self + 12, position);
}

// ---- The outgoing queue ---------------------------------------------------------------

// 0x4F4D80: the trailer (the closed records' lengths, last first), the head
// word, a waiting tail block that fits, one datagram to the player, and the
// packet emptied whether or not it was sent.
template <class S>
void F_4f4d80(Ctx<S>& k, u32 player) {
    using namespace lantr;
    const u32 out = player + kOut;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    k.w32(out + 16, k.r32(out + 8));
    for (u32 n = k.r32(player + kClosedCount); n != 0; n = k.r32(player + kClosedCount)) {
        const u32 length = k.r32(player + kClosedLengths + 4 * (n - 1));
        put_value(k, out, cell, length, length <= 255 ? 1 : 2);
        k.w32(player + kClosedCount, n - 1);
    }
    const u32 head = k.r32(out + 8);
    k.w32(out + 16, 0);
    put_value(k, out, cell, static_cast<i32>(head) < 3 ? 0 : head - 2, 2);
    // The tail goes behind the head word, where the datagram's layout puts
    // it: over a packet of fewer than two bytes (one that held only a
    // waiting tail) the head write has raised the length to 2, and a tail
    // stored from the length before it would overwrite the head.
    const u32 s = k.r32(out + 8);
    const u32 t = k.r32(player + kTailLength);
    // In 64 bits: a tail length near the top of its word must not wrap
    // into a false fit.
    if (t != 0 && std::uint64_t{t} + s + 1 <= k.r32(out + 12)) {
        const u32 data = k.r32(out + 4);
        k.w8(data + s, k.r8(player + kTailTag));
        k.copy(data + s + 1, player + kTail, t);
        k.w32(out + 8, s + 1 + t);
        k.w32(player + kTailLength, 0);
    }
    k.template method<0x491b60>(out, player + kAddress, 0u, 0u);
    k.template method<0x491890>(out);
    k.w32(player + kSinceFlush, 0);
}

// 0x4F4ED0: one record appended to the player's packet, the open record
// closed first (its length code in its header, its length in a slot); a
// packet that cannot take it, or holds eight closed records, is flushed
// first; a record that could never fit is dropped.
template <class S>
void F_4f4ed0(Ctx<S>& k, u32 player, u32 record) {
    using namespace lantr;
    const u32 out = player + kOut;
    const std::uint64_t length = k.r32(record + 8);
    {
        // The room test in 64 bits: guest words must not wrap into a fit.
        const std::uint64_t s = k.r32(out + 8), n = k.r32(player + kClosedCount), t = k.r32(player + kTailLength);
        const std::uint64_t capacity = k.r32(out + 12);
        const std::uint64_t need = s + length + 2 * n + 2 + (t != 0 ? t + 1 : 0);
        if (need > capacity || n > 7) {
            if (capacity < length + 2) return;
            k.template method<0x4f4d80>(player);
        }
    }
    const u32 s = k.r32(out + 8);
    if (s != 0) {
        const u32 open = k.r32(player + kOpenRecord);
        const u32 m = s - open;
        const u32 header = k.r32(out + 4) + open;
        k.w8(header, k.r8(header) | (m < 256 ? 0x20 : 0x40));
        const u32 n = k.r32(player + kClosedCount);
        k.w32(player + kClosedLengths + 4 * n, m);
        k.w32(player + kClosedCount, n + 1);
    } else {
        Locals locals(k.c, 4);
        lantr::put_value(k, out, locals.at(0), 0, 2);
    }
    const u32 at = k.r32(out + 8);
    k.w32(player + kOpenRecord, at);
    k.copy(k.r32(out + 4) + at, k.r32(record + 4), static_cast<u32>(length));
    k.w32(out + 8, at + static_cast<u32>(length));
}

// ---- The player state record and the race-record feed -----------------------------------

// 0x4F4790: the serialised player record through the packet's slot 0: id,
// sub-player count, address, two state bytes, then each sub-player's fields.
// The count is the record's own, trusted (the record holds four entries).
template <class S>
u32 F_4f4790(Ctx<S>& k, u32 player, u32 packet) {
    using namespace lantr;
    auto put = [&](u32 at, u32 n) { k.virtual_call(packet, 0, at, n); };
    put(player, 2);
    put(player + kSubCount, 1);
    k.template method<0x4917d0>(player + kAddress, packet);
    put(player + 0x250, 1);
    put(player + 0x0C, 1);
    static constexpr u32 kFields[15][2] = {{0x00, 16}, {0x18, 16}, {0x2A, 1}, {0x40, 4}, {0x44, 4},
                                           {0x48, 4},  {0x60, 4},  {0x64, 4}, {0x4C, 16}, {0x68, 1},
                                           {0x6C, 1},  {0x70, 1},  {0x74, 1}, {0x78, 1},  {0x7C, 1}};
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(player + kSubCount)); ++i) {
        const u32 entry = player + 0x20 + 136 * i;
        for (const auto& f : kFields) put(entry + f[0], f[1]);
    }
    return k.r32(player + kSubCount);
}

// 0x4F51E0: the host hands the own player's race-record values to the
// race-record update, every call while the race setting is on, else once
// per 60 session ticks. A guest's walk of the table hands nothing and is
// left out. The table holds six records: a count past them would hand the
// player records behind it over as race records.
template <class S>
void F_4f51e0(Ctx<S>& k) {
    using namespace lantr;
    const u32 session = k.r32(kSession);
    if (session == 0 || k.r8(session + 7) == 0) return;
    if (k.r32(kRaceSettingsCopy) == 0 && static_cast<i32>(k.r32(kTickCounter)) % 60 != 0) return;
    for (u32 i = 0; i < 6 && static_cast<i32>(i) < static_cast<i32>(k.r32(session + 0x60)); ++i) {
        const u32 entry = kRaceRecords + 20 * i;
        const u32 own = k.r32(session + 0x58);
        if (own == 0) return;
        const u32 id = k.r16(own);
        const u32 value = k.r32(entry + 4);
        if ((k.r16(entry + 2) & 0xFFFC) != id || k.r8(session + 7) == 0 || static_cast<i32>(value) < 0) continue;
        const u32 own_side = (k.r16(entry) & 0xFFFC) == id ? 1 : 0;
        k.template call<0x4f4fc0>(i, value, own_side);
    }
}

// ---- In-race records ----------------------------------------------------------------------

// 0x515700: a start-ready record marks, in race-start state 10, the player
// whose owner code's low byte the record names (the wire carries only that
// byte); without a session nothing is marked. The parse passes the player
// the datagram came from as a second argument: a known sender answers for
// itself alone, and only when the byte is its own; a record of no known
// sender takes the first player whose low byte matches.
template <class S>
Al F_515700(Ctx<S>& k, u32 view, u32 sender) {
    using namespace lantr;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    k.template method<0x491860>(view, cell, 1u);
    k.template method<0x491860>(view, cell, 1u);
    const u32 code = k.r8(cell);
    if (k.r32(kStartState) != 10) return {0};
    const u32 session = k.r32(kSession);
    if (session == 0) return {0};
    if (sender != 0) {
        if ((k.r16(sender + 0x48) & 0xFF) == code) k.w8(sender + 0x240, 1);
        return {1};
    }
    const u32 count = k.r32(session + 0x14);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(count) && i < kMostPlayers; ++i) {
        const u32 p = player_at(k, session, i);
        if ((k.r16(p + 0x48) & 0xFF) != code) continue;
        k.w8(p + 0x240, 1);
        break;
    }
    return {1};
}

// 0x4F5910: a race state record whose sum byte matches goes to the sender's
// race entry, the header and the sum left out. A record shorter than any
// race state, or whose length disagrees with its flags byte, is refused.
template <class S>
void F_4f5910(Ctx<S>& k, u32 view, u32 sender) {
    using namespace lantr;
    const u32 length = k.r32(view + 4), start = k.r32(view + 12), data = k.r32(view);
    if (static_cast<i32>(length) < static_cast<i32>(kRaceStateLeast)) malformed("race state shorter than 62 bytes");
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    k.w32(view + 12, length - 1);
    k.template method<0x491860>(view, cell, 1u);
    const u32 sum = k.template method<0x491840>(view, 0u, length - 1) & 0xFF;
    if (sum != k.r8(cell)) {
        ++velora::platform::native_network_stats().dropped;  // dropped unread, and counted
        return;
    }
    const std::int64_t payload = std::int64_t{length} - start - 1;
    if (payload < 1) malformed("race state whose length disagrees with its flags");
    const u32 flags = k.r8(data + start + static_cast<u32>(payload) - 1);
    const u32 expected = 59 + ((flags & 1) != 0 ? 5 : 0) + ((flags & 2) != 0 ? 3 : 0) + 1;
    if (payload != expected) malformed("race state whose length disagrees with its flags");
    k.w32(view + 12, start);
    k.template call<0x457210>(data + start, static_cast<u32>(payload), u32{k.r16(sender)});
}

// 0x4F6020: a race control record: a ping's clock, a start sync, or a
// progress mark, which the player it describes relays to every waiting
// player. A mark is trusted for what its source backs: on a host it is its
// sender's, whatever id it names; a guest takes one only from its host.
// Each sub-type's fields must lie within the record.
template <class S>
void F_4f6020(Ctx<S>& k, u32 view, u32 sender) {
    using namespace lantr;
    const u32 session = k.r32(kSession);
    if (session == 0) return;
    Locals locals(k.c, 20 + 256 + 12);
    const u32 relay = locals.at(0), relay_data = locals.at(20), cell = locals.at(276);
    k.template method<0x491860>(view, cell, 1u);
    const u32 kind = k.r8(cell);
    auto rest = [&](u32 needed) {
        const u32 at = k.r32(view + 12);
        if (std::uint64_t{at} + needed > k.r32(view + 4)) malformed("race control shorter than its fields");
        return k.r32(view) + at;
    };
    switch (kind) {
    case 0: {
        const u32 clock = rest(4);
        if (sender != 0) k.template call<0x457410>(clock, u32{k.r16(sender)});
        break;
    }
    // A guest's ask carries the race number and its ask counter; the host's
    // answer adds its countdown.
    case 2: k.template call<0x4f53d0>(rest(k.r8(session + 7) != 0 ? 8 : 10), sender); break;
    case 1: {
        k.template method<0x491860>(view, cell, 4u);
        const u32 id = k.r32(cell);
        // A mark is taken for what its source backs: any sender's about
        // itself; on the host, the host's own relayed back by a guest that
        // saw it waiting; on a guest, any its host relays. A mark about a
        // third player from a peer that is not the host, or one that names
        // nobody, is passed over.
        const u32 named = k.template method<0x453e70>(session, id);
        const bool hosting = k.r8(session + 7) != 0;
        const bool relayed = hosting ? named == k.r32(session + 0x58) : sender != 0 && sender == k.r32(session + 0x5C);
        u32 player = 0;
        if (named != 0 && (named == sender || relayed)) player = named;
        if (player == 0) return;
        k.template method<0x491860>(view, cell + 4, 4u);
        k.template method<0x491860>(view, cell + 8, 1u);
        const u32 value = k.r32(cell + 4), flags = k.r8(cell + 8);
        k.w8(player + 0x864, flags >> 7);
        k.w8(player + 0x85C, 1);
        k.w32(player + 0x860, value);
        k.w32(player + 0x868, flags & 3);
        if (player != sender) return;
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(session + 0x14)) && i < kMostPlayers; ++i) {
            const u32 q = player_at(k, session, i);
            const u32 state = k.r32(q + kState);
            if (q == k.r32(session + 0x58) || (state != 1 && state != 2)) continue;
            k.w32(relay, kWriterVtable);
            k.w32(relay + 4, relay_data);
            k.w32(relay + 8, 0);
            k.w32(relay + 12, 256);
            k.w32(relay + 16, 0);
            lantr::put_value(k, relay, cell + 4, 24, 1);
            lantr::put_value(k, relay, cell + 4, 1, 1);
            put_value(k, relay, cell + 4, id, 4);
            put_value(k, relay, cell + 4, value, 4);
            put_value(k, relay, cell + 4, flags, 1);
            k.template method<0x4f4ed0>(q, relay);
        }
        break;
    }
    default: break;
    }
}

// 0x4F5970: a result record's five fields to the sender's race entry.
template <class S>
void F_4f5970(Ctx<S>& k, u32 view, u32 sender) {
    Locals locals(k.c, 20);
    const u32 cell = locals.at(0);
    k.fill(cell, 0, 20);
    k.template method<0x491860>(view, cell, 2u);
    k.template method<0x491860>(view, cell + 4, 2u);
    k.template method<0x491860>(view, cell + 8, 2u);
    k.template method<0x491860>(view, cell + 12, 4u);
    k.template method<0x491860>(view, cell + 16, 4u);
    k.template call<0x457790>(k.r32(cell), k.r32(cell + 4), k.r32(cell + 8), k.r32(cell + 12), u32{k.r16(sender)},
                              k.r32(cell + 16));
}

// 0x4F59F0: a finish record's four fields to the sender's race entry.
template <class S>
void F_4f59f0(Ctx<S>& k, u32 view, u32 sender) {
    Locals locals(k.c, 16);
    const u32 cell = locals.at(0);
    k.fill(cell, 0, 16);
    k.template method<0x491860>(view, cell, 2u);
    k.template method<0x491860>(view, cell + 4, 2u);
    k.template method<0x491860>(view, cell + 8, 4u);
    k.template method<0x491860>(view, cell + 12, 4u);
    k.template call<0x4578d0>(k.r32(cell), k.r32(cell + 4), k.r32(cell + 8), u32{k.r16(sender)}, k.r32(cell + 12));
}

// ---- Lobby records ----------------------------------------------------------------------

// 0x515C30: a guest takes a record from its host: host messages through
// their version gate, the welcome, the host's answer and states, its status
// and its leave; nothing while either side is gone.
template <class S>
Al F_515c30(Ctx<S>& k, u32 type, u32 view) {
    using namespace lantr;
    static constexpr u32 kHandlers[7] = {0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660, 0x5156A0, 0x515780};
    const u32 session = k.r32(kSession);
    if (session == 0) return {0};
    const u32 own = k.r32(session + 0x58), host = k.r32(session + 0x5C);
    if (own == 0 || host == 0) return {0};
    if (k.r32(own + kState) == 7 || k.r32(host + kState) == 7) return {0};
    if (type <= 6) {
        k.template call_pops<0x5157b0>(kit::Ebx{type}, kit::Esi{view}, kHandlers[type]);
        return {1};
    }
    switch (type) {
    case 11: k.template call<0x515b60>(kit::Esi{view}); return {1};
    case 13: k.template call<0x5152b0>(kit::Esi{view}); return {1};
    case 14: k.template call<0x515300>(kit::Esi{view}); return {1};
    case 15: k.template call<0x515350>(kit::Eax{view}); return {1};
    case 17: {
        const u32 reason = k.template method<0x430780>(view) & 0xFF;
        if (reason > 4) return {1};
        k.template method<0x4f4cd0>(host, 5u);
        if (reason != 0) {
            k.template method<0x48f8e0>(kListenerEvent);
            k.w32(kListenerEvent, 7);
            k.w32(kListenerEvent + 4, reason + 4);
        }
        return {1};
    }
    case 20: return {1};
    default: return {0};
    }
}

// 0x516C10: the host takes a record from a guest of the session; nothing
// from a guest that is gone, and no acknowledgement, type 9 or status from
// one that does not take part yet.
template <class S>
Al F_516c10(Ctx<S>& k, u32 type, u32 view, u32 guest, u32 sender) {
    const u32 state = k.r32(guest + lantr::kState);
    if (state == 7) return {0};
    switch (type) {
    case 8:
        if (state == 0) return {0};
        k.template call<0x516460>(kit::Esi{view}, guest);
        return {1};
    case 9: return {static_cast<u8>(state != 0 ? 1 : 0)};
    case 10: {
        const u32 join = k.template method<0x48ffd0>(view);
        k.template call<0x516850>(kit::Eax{join}, kit::Ecx{view}, kit::Esi{guest}, sender);
        return {1};
    }
    case 12: k.template call<0x516a10>(kit::Eax{view}, kit::Esi{guest}); return {1};
    case 16:
        if (state == 0) return {0};
        k.template call<0x516500>(kit::Esi{view}, guest);
        return {1};
    case 17:
        if ((k.template method<0x430780>(view) & 0xFF) == 0) k.template method<0x4f4cd0>(guest, 5u);
        return {1};
    case 18: k.template call<0x516b10>(kit::Esi{sender}, view); return {1};
    default: return {0};
    }
}

// 0x516CF0: the host answers a where record from a sender outside the
// session; nothing else is taken here.
template <class S>
Al F_516cf0(Ctx<S>& k, u32 type, u32 view, u32 sender) {
    if (type != 18) return {0};
    k.template call<0x516b10>(kit::Esi{sender}, view);
    return {1};
}

// 0x516AC0: a join record from a sender outside the session takes a free
// player record; with none free it is refused.
template <class S>
Al F_516ac0(Ctx<S>& k, u32 type, u32 view, u32 sender) {
    if (type != 10) return {0};
    const u32 player = k.template method<0x453df0>(k.r32(lantr::kSession));
    if (player == 0) return {0};
    k.template method<0x491860>(view, player + 4, 4u);
    k.template call<0x516850>(kit::Eax{k.r32(player + 4)}, kit::Ecx{view}, kit::Esi{player}, sender);
    return {1};
}

// ---- The parse ------------------------------------------------------------------------

// 0x4F4B80: the state message read into the sender's record.
template <class S>
u32 F_4f4b80(Ctx<S>& k, u32 view, u32 player) {
    return k.template method<0x4f4950>(player, view);
}

// 0x490000: the LAN link listener: an event base of its own class, no close
// request.
template <class S>
u32 F_490000(Ctx<S>& k, u32 self) {
    k.template method<0x48f910>(self);
    k.w32(self, lantr::kListenerVtable);
    k.w8(self + 20, 0);
    return self;
}

// 0x490020: the listener back to its first state, the network frame counter
// zeroed, then its event cleared.
template <class S>
kit::Tail F_490020(Ctx<S>& k, u32 self) {
    k.w8(self + 20, 0);
    k.w32(lantr::kFrameCounter, 0);
    return k.template jump<0x48f900>();
}

// 0x490030: one datagram split into its records, front to back, their
// lengths taken from the trailer at the back, each handed to its handler
// through a record view. A datagram shorter than its head, a region past the
// bytes held, a record of length 0 and a trailer or record outside the
// region are refused, and so is a datagram of more records than any writer
// sends. On the host a datagram makes at most one join and earns at most one
// answer to a where-are-you, however many such records it carries (a
// stranger's datagram would otherwise be a flood of them). AL 1 when the
// datagram was taken.
template <class S>
Al F_490030(Ctx<S>& k, u32, u32 reader, u32 sender) {
    using namespace lantr;
    const std::uint64_t held = k.r32(reader + 4);
    if (held < 2) malformed("shorter than its head");
    Locals locals(k.c, 24 + 4);
    const u32 view = locals.at(0), cell = locals.at(24);
    k.w32(cell, 0);
    k.template method<0x491860>(reader, cell, 2u);
    const u32 buffer = k.r32(reader);
    const std::uint64_t region = std::uint64_t{k.r16(cell)} + 2;
    if (region > held) malformed("region past the bytes held");
    if (records_in(k, buffer, region) > kMostRecords) malformed("more records than any writer sends");
    const u32 session = k.r32(kSession);
    bool joined = false, answered = false;
    std::uint64_t end = region;
    for (std::uint64_t position = 2; position < end;) {
        const u32 at = buffer + static_cast<u32>(position);
        const u32 h = k.r8(at);
        k.w8(at, h & 0x9F);
        const u32 type = h & 0x9F;
        std::uint64_t length = 0;
        switch (h & 0x60) {
        case 0x40:
            if (end < 2 || end - 2 <= position) malformed("trailer outside the region");
            end -= 2;
            length = k.r8(buffer + static_cast<u32>(end)) | u32{k.r8(buffer + static_cast<u32>(end) + 1)} << 8;
            break;
        case 0x20:
            if (end - 1 <= position) malformed("trailer outside the region");
            end -= 1;
            length = k.r8(buffer + static_cast<u32>(end));
            break;
        default: length = end - position; break;
        }
        if (length == 0) malformed("record of length 0");
        if (position + length > end) malformed("record outside the region");
        k.w32(view, at);
        k.w32(view + 4, static_cast<u32>(length));
        k.w32(view + 8, static_cast<u32>(length));
        k.w32(view + 12, 1);
        k.w16(view + 20, kPort);
        switch (type) {
        case 19:
            k.template method<0x491860>(view, cell, 1u);
            if (sender != 0 && k.r8(cell) == 1) k.w8(sender + kJoinConfirmed, 1);
            break;
        case 21: return {0};
        case 22:
            if (sender != 0) k.template call<0x515700>(view, sender);
            return {1};
        case 23:
            if (sender == 0) return {0};
            k.template call<0x4f5910>(view, sender);
            break;
        case 24:
            if (sender != 0) k.template call<0x4f6020>(view, sender);
            break;
        case 25:
            if (sender != 0) k.template call<0x4f4b80>(view, sender);
            break;
        case 28:
            if (sender != 0) k.template call<0x4f5970>(view, sender);
            break;
        case 29:
            if (sender != 0) k.template call<0x4f59f0>(view, sender);
            break;
        default:
            if (session == 0) break;
            if (k.r8(session + 7) == 0) {
                // A guest hears its host alone; before the session knows
                // its host, a sender outside the session is not it.
                if (sender == 0 || sender != k.r32(session + 0x5C)) break;
                if ((k.template call<0x515c30>(type, view) & 0xFF) == 0) return {0};
                break;
            }
            if (type == 18 || type == 10) {
                bool& once = type == 18 ? answered : joined;
                if (once) break;
                once = true;
            }
            if (sender != 0) {
                if ((k.template call<0x516c10>(type, view, sender, reader + 16) & 0xFF) == 0) return {0};
            } else if ((k.template call<0x516cf0>(type, view, reader + 16) & 0xFF) == 0 &&
                       (k.template call<0x516ac0>(type, view, reader + 16) & 0xFF) == 0) {
                return {0};
            }
            break;
        }
        position += length;
        k.w32(reader + 12, static_cast<u32>(position));
    }
    return {static_cast<u8>(region >= held ? 1 : 0)};
}

// ---- Receiving ----------------------------------------------------------------------------

// 0x490690: every waiting datagram, at most 256 a call: a hosting lobby
// answers searches, the sender is matched to a player (its silence reset),
// the datagram parsed; a refused one is answered with a leave unless it is a
// leave or its byte 3 is 0. A datagram shorter than its head, or whose
// handling raises any error, is dropped and counted: the guest stack,
// registers and exception chain go back to the loop's, and no leave is sent.
template <class S>
u32 F_490690(Ctx<S>& k, u32 self, u8 drain) {
    using namespace lantr;
    Locals locals(k.c, 24 + 12 + 2048 + 24 + 4 + 4);
    const u32 reader = locals.at(0), sender = locals.at(24), buffer = locals.at(36);
    const u32 leave = locals.at(36 + 2048), leave_data = locals.at(36 + 2048 + 24), cell = locals.at(36 + 2048 + 28);
    k.w32(reader, buffer);
    k.w32(reader + 4, 0);
    k.w32(reader + 8, 2048);
    k.w32(reader + 12, 0);
    k.w16(reader + 20, kPort);
    k.w16(sender + 4, kPort);
    u32 answer = 0;
    for (u32 taken = 0; taken < kMostDatagrams; ++taken) {
        answer = k.template method<0x491a90>(reader, 0u, sender, 0u);
        if ((answer & 0xFF) == 0) break;
        const u32 esp = k.c.esp, ebx = k.c.ebx, esi = k.c.esi, edi = k.c.edi, chain = k.r32(k.c.fs_base);
        try {
            const u32 held = k.r32(reader + 4);
            if (held < 2) malformed("shorter than its head");
            bool taken_here = false;
            const u32 session = k.r32(kSession);
            if (session == kLobbySession && k.r8(kLobbySession + 5) != 0 && k.r8(kLobbySession + 7) != 0) {
                k.w32(reader + 12, 2);
                if ((k.template method<0x430770>(kLobbySession, reader) & 0xFF) != 0)
                    taken_here = true;
                else
                    k.w32(reader + 12, 0);
            }
            if (!taken_here && drain == 0) {
                u32 player = session != 0 ? k.template method<0x453ee0>(session, sender) : 0;
                if (player != 0 && player == k.r32(session + 0x58)) player = 0;
                if (player != 0) {
                    k.w32(player + kSilence, 0);
                    k.w8(player + kConfirmed, 1);
                }
                taken_here = (k.template method<0x490030>(self, reader, player) & 0xFF) != 0;
            }
            // Bytes 2 and 3 count only when they were received.
            if (!taken_here && held >= 4 && k.r8(buffer + 2) != 17 && k.r8(buffer + 3) != 0) {
                k.w32(leave, kWriterVtable);
                k.w32(leave + 4, leave_data);
                k.w32(leave + 8, 0);
                k.w32(leave + 12, 4);
                k.w32(leave + 16, 0);
                put_value(k, leave, cell, 2, 2);
                put_value(k, leave, cell, 17, 1);
                put_value(k, leave, cell, 0, 1);
                k.template method<0x491b60>(leave, sender, 0u, 0u);
            }
        } catch (const std::exception& e) {
            // The calls that threw left their frames on the guest stack and
            // the registers and exception records their callers keep.
            k.c.esp = esp;
            k.c.ebx = ebx, k.c.esi = esi, k.c.edi = edi;
            k.w32(k.c.fs_base, chain);
            // Counted, and kept by the type of the record the parse stood
            // at, so a handler's own fault is seen and not only counted.
            const u32 at = k.r32(reader + 12), held = k.r32(reader + 4);
            using velora::platform::NativeNetworkStats;
            const u32 type = at >= 2 && at < held && held <= 2048 ? k.r8(buffer + at) & 0x9F : NativeNetworkStats::kNoRecord;
            velora::platform::native_network_count_drop(type, e.what());
        }
    }
    return answer;
}

// ---- The host's and the guest's frames ------------------------------------------------

// 0x5163C0: host messages 0 to 3 rebuilt, 4 too once a race has started;
// the session's status word from the network mode.
template <class S>
u32 F_5163c0(Ctx<S>& k) {
    using namespace lantr;
    static constexpr u32 kPayloads[5] = {0x515EC0, 0x515EE0, 0x515EF0, 0x515F70, 0x5162B0};
    for (u32 m = 0; m < 4; ++m) k.template call<0x5162f0>(kit::Ebx{m}, kPayloads[m]);
    if (k.r32(kStartGeneration) != 0) k.template call<0x5162f0>(kit::Ebx{4u}, kPayloads[4]);
    const u32 flags = k.template method<0x56ee70>(kModeRecord);
    const u32 word = (flags & 1) != 0 ? 100 : 0xFFFFFFFFu;
    const u32 session = k.r32(kSession);
    if (session != 0) k.w32(session + 0xA4, word);
    return word;
}

// 0x5165F0: the host's frame for one player: gone, removed, or silent past
// its limit; else one forwarded state or one pending host message per eight
// frames, host message 2 while the own state is new, and a status record
// every eleven frames. AL 0 when the player is to be removed.
template <class S>
Al F_5165f0(Ctx<S>& k, u32 player, u32) {
    using namespace lantr;
    const u32 state = k.r32(player + kState);
    if (state == 7) return {0};
    if (k.r8(player + kRemoval) != 0) {
        k.template method<0x4f4cd0>(player, k.r8(player + kRemovalKind) != 0 ? 3u : 2u);
        return {1};
    }
    const u32 session = k.r32(kSession);
    if (session == 0) return {1};
    const u32 host = k.r32(session + 0x5C);
    const bool racing = state == 3 && host != 0 && k.r32(host + kState) == 3;
    const u32 silence = k.r32(player + kSilence) + k.external(kFrameTicks);
    k.w32(player + kSilence, silence);
    // A join that is never finished holds a player record: it times out on
    // the silence that ends any other player.
    if (state == 0) return {static_cast<i32>(silence) >= 360 ? u8{0} : u8{1}};
    if (static_cast<i32>(silence) >= (racing ? 240 : 360)) return {0};
    const bool may = (k.template method<0x4f4b90>(player) & 0xFF) != 0;
    Locals locals(k.c, 20 + kPacketBytes + 4);
    const u32 packet = locals.at(0), cell = locals.at(20 + kPacketBytes);
    if (may && static_cast<i32>(k.r32(player + kSinceMessage)) > 7) {
        for (u32 slot = 0; slot < 4; ++slot) {
            const u32 at = player + kForward + 2 * slot;
            const u32 id = k.r16(at);
            if (id == 0) continue;
            const u32 other = k.template method<0x453e70>(session, id);
            if (other != 0 && other != player && other != host) {
                k.template method<0x430ac0>(packet);
                put_value(k, packet, cell, 14, 1);
                k.template method<0x4f4790>(other, packet);
                k.template method<0x4f4ed0>(player, packet);
            }
            k.w16(at, 0);
            k.w32(player + kSinceMessage, 0);
            break;
        }
    }
    u32 sum = 0;
    for (u32 m = 0; m < 7; ++m) {
        const bool pending = may && k.r8(player + kPending + m) != 0 && static_cast<i32>(k.r32(player + kSinceMessage)) > 7;
        if (pending || (m == 2 && static_cast<i32>(k.r32(session + 0x98)) < 6)) {
            k.template method<0x4f4ed0>(player, kHostMessages + kHostMessageSize * m);
            k.w8(player + kPending + m, 0);
            k.w32(player + kSinceMessage, 0);
        }
        sum += k.r32(session + 0x68 + 4 * m);
    }
    if (may && static_cast<i32>(k.r32(player + kSinceStatus)) > 10) {
        inline_packet(k, packet, kPacketBytes);
        put_value(k, packet, cell, 15, 1);
        put_value(k, packet, cell, sum, 4);
        if (state == 1 || state == 2) put_value(k, packet, cell, k.r32(session + 0xA4), 2);
        k.template method<0x4f4ed0>(player, packet);
        k.w32(player + kSinceStatus, 0);
    }
    return {1};
}

// 0x515800: the guest's frame: join records while it does not take part;
// then the host's silence limit, acknowledgements of host messages and its
// own status records. AL 0 when the link to the host is lost.
template <class S>
Al F_515800(Ctx<S>& k) {
    using namespace lantr;
    const u32 session = k.r32(kSession);
    if (session == 0) return {1};
    const u32 host = k.r32(session + 0x5C), own = k.r32(session + 0x58);
    if (host == 0 || own == 0) return {1};
    if (k.r32(host + kState) == 7) return {0};
    Locals locals(k.c, 20 + kPacketBytes + 4);
    const u32 packet = locals.at(0), cell = locals.at(20 + kPacketBytes);
    if (k.r32(own + kState) == 0) {
        if (static_cast<i32>(k.r32(host + kSinceStatus)) > 4) {
            k.template method<0x430ac0>(packet);
            put_value(k, packet, cell, 10, 1);
            k.virtual_call(packet, 0, kJoinWord, 4u);
            put_value(k, packet, cell, 1, 1);
            const bool second = session == kLanSession && static_cast<i32>(k.r32(kSecondLobbyWord)) < 0;
            put_value(k, packet, cell, second ? 1 : 0, 1);
            k.template method<0x4917d0>(own + kAddress, packet);
            k.template method<0x4f4ed0>(host, packet);
            k.w32(host + kSinceStatus, 0);
        }
        return {1};
    }
    const u32 silence = k.r32(host + kSilence) + k.external(kFrameTicks);
    k.w32(host + kSilence, silence);
    if (static_cast<i32>(silence) >= 300) {
        k.template method<0x4f4cd0>(host, 0u);
        return {0};
    }
    const bool may = (k.template method<0x4f4b90>(host) & 0xFF) != 0;
    bool wanted = k.r8(session + 0x84) != 0;
    for (u32 w = 0; w < 4; ++w) wanted = wanted || k.r16(session + 0x86 + 2 * w) != 0;
    if (wanted && may && static_cast<i32>(k.r32(host + kSinceMessage)) > 7) {
        k.template method<0x430ac0>(packet);
        put_value(k, packet, cell, 8, 1);
        for (u32 m = 0; m < 7; ++m) k.virtual_call(packet, 0, session + 0x68 + 4 * m, 4u);
        for (u32 w = 0; w < 4; ++w) {
            const u32 at = session + 0x86 + 2 * w;
            if (k.r16(at) == 0) continue;
            k.virtual_call(packet, 0, at, 2u);
            k.w16(at, 0);
        }
        k.template method<0x4f4ed0>(host, packet);
        k.w8(session + 0x84, 0);
        k.w32(host + kSinceMessage, 0);
    }
    if ((may && static_cast<i32>(k.r32(host + kSinceStatus)) > 10) || static_cast<i32>(k.r32(session + 0x98)) < 6) {
        k.template method<0x430ac0>(packet);
        put_value(k, packet, cell, 16, 1);
        put_value(k, packet, cell, k.template method<0x4f4700>(own) & 0xFF, 1);
        const u32 third = static_cast<u32>(static_cast<i32>(k.r32(kStartGeneration)) % 3);
        // The table holds six race records, the most the native row walks.
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(session + 0x60)) && i < 6; ++i) {
            const u32 entry = kRaceRecords + 20 * i;
            const u32 value = k.r32(entry + 4);
            const u32 id = k.r16(own);
            if (static_cast<i32>(value) < 0) continue;
            if ((k.r16(entry) & 0xFFFC) != id && (k.r16(entry + 2) & 0xFFFC) != id) continue;
            k.template method<0x4918a0>(packet, i + 20 * third, value);
        }
        k.template method<0x4f4ed0>(host, packet);
        k.w32(host + kSinceStatus, 0);
    }
    return {1};
}

// ---- Closing ----------------------------------------------------------------------------

// 0x490530: the session ended: leaves sent when asked, the lobby object that
// served it shut, its players removed (ten at most: the list holds no more),
// the session reset; then the listener's slot 1 either way.
template <class S>
u32 F_490530(Ctx<S>& k, u32 self, u8 farewell) {
    using namespace lantr;
    const u32 session = k.r32(kSession);
    if (session != 0 && k.r8(session + 5) != 0) {
        const bool hosting = k.r8(session + 7) != 0;
        if (farewell != 0) {
            if (hosting) {
                for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(session + 0x14)) && i < kMostPlayers; ++i) {
                    const u32 p = player_at(k, session, i);
                    if (p != k.r32(session + 0x58) && k.r32(p + kState) != 7) k.template method<0x4f4cd0>(p, 4u);
                }
            } else {
                const u32 host = k.r32(session + 0x5C);
                if (host != 0 && k.r32(host + kState) != 7) k.template method<0x4f4cd0>(host, 0u);
            }
        }
        if (session == kLobbySession) {
            if (hosting) {
                k.template method<0x48f900>(0x988E78);
            } else {
                k.w32(0x988EC8, 0);
                k.template method<0x48f900>(0x988EB4);
            }
        } else if (session == kLanSession) {
            if (hosting) {
                k.template method<0x431380>(0x988ED4);
                if (farewell != 0) k.template method<0x432c60>(0x988EFC);
            } else {
                k.template method<0x4355f0>(0x98A628);
            }
        }
        for (u32 removed = 0; removed < kMostPlayers && static_cast<i32>(k.r32(session + 0x14)) > 0; ++removed)
            k.template method<0x454bb0>(session, k.r32(session + 0x18));
        k.w32(session + 0x58, 0);
        k.w32(session + 0x5C, 0);
        k.template method<0x454200>(session);
    }
    return k.virtual_call(self, 1);
}

}  // namespace vlrx86::body
