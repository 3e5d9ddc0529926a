// The lobby records between a LAN session's host and its guests: on a guest
// the host's sequenced updates (lobby counters, race settings, players,
// online ids, the stored line-up, the line-up table and the ready mark), the
// welcome, the start, another player's state and the sync; on the host the
// join, the where-are-you answer, the acknowledgement, the guest's state and
// its state byte.
//
// A peer's record is read through the bounded packet reader: a record
// shorter than its fields raises the malformed-datagram error, which drops
// that datagram alone. Lists whose entries would not fit the tables they
// fill are refused whole before anything of them is stored, and an answer
// goes to the address the datagram came from, never to one it names.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"
#include "translated/routines/lan_transport/lan_transport.h"

namespace vlrx86::body {

namespace lanmsg {
inline constexpr u32 kLobbySettings = 0x77FF90, kRaceSettings = 0x65A7A4;
inline constexpr u32 kStoredLineUp = 0x63AA78, kLineUpTable = 0x850B1C, kLineUpRace = 0x850B30;
inline constexpr u32 kLineUpCount = 0x850B34, kLineUpCountCopy = 0x850B38, kLineUpIn = 0x850B2C;
inline constexpr u32 kReady = 0x850B24, kRaceNumber = 0x7D68A4, kJoinedRace = 0x7D68A8;
inline constexpr u32 kModeRecord = 0x659930;
// Session record fields.
inline constexpr u32 kIdList = 64, kIdCount = 84, kOwn = 88, kHost = 92, kSequences = 104, kMissing = 134,
                     kResync = 132, kSyncValue = 164, kWelcomed = 6;
// Player record fields.
inline constexpr u32 kKey = 4, kReserved = 20, kSlots = 24, kPending = 600, kAsked = 612, kPort = 584;
inline constexpr u32 kPlayerBytes = 2160, kQueueBytes = 1304;
// The line-up table holds six entries of 32 bytes; the stored line-up
// record holds the type byte, the sequence, the race number and limit, the
// race settings and six records' ids and six entries.
inline constexpr u32 kLineUpMost = 6, kStoredMost = 5 + 8 + 40 + 1 + 2 * 6 + 1 + 27 * 6;
// The where-are-you answer always names this port.
inline constexpr u32 kAnswerPort = 41455;

// Bytes of the record not read yet (0 once the position is past its end).
template <class S>
u32 left(Ctx<S>& k, u32 reader) {
    const u32 held = k.r32(reader + 4), at = k.r32(reader + 12);
    return at >= held ? 0 : held - at;
}
template <class S>
bool more(Ctx<S>& k, u32 reader) {
    return static_cast<i32>(k.r32(reader + 12)) < static_cast<i32>(k.r32(reader + 4));
}
// A value of one to four bytes read through the packet reader.
template <class S>
u32 take(Ctx<S>& k, u32 reader, u32 cell, u32 bytes) {
    k.w32(cell, 0);
    k.template method<0x491860>(reader, cell, bytes);
    return k.r32(cell);
}
// The session's player count, never past its ten records.
template <class S>
u32 players(Ctx<S>& k, u32 session) {
    const i32 n = static_cast<i32>(k.r32(session + 0x14));
    return n <= 0 ? 0 : n > static_cast<i32>(lantr::kMostPlayers) ? lantr::kMostPlayers : static_cast<u32>(n);
}
}  // namespace lanmsg

// ---- Host updates on a guest ------------------------------------------------------------

// 0x5153E0: the lobby's slot counters, on the LAN session object only; the
// settings words after them are made anew from the race settings.
template <class S>
Al F_5153e0(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    if (k.r32(lantr::kSession) == lantr::kLanSession) {
        k.template method<0x491860>(reader, kLobbySettings, 20u);
        k.template method<0x434eb0>(kLobbySettings);
    }
    return {1};
}

// 0x515410: the race settings, for any session.
template <class S>
Al F_515410(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    k.template method<0x491860>(reader, kRaceSettings, 40u);
    if (k.r32(lantr::kSession) == lantr::kLanSession) k.template method<0x434eb0>(kLobbySettings);
    return {1};
}

// 0x515440: the host's list of its players, in id order, mirrored by one
// forward walk of the session's list: players the host no longer names
// leave (the own and the host player stay), those it names take their state
// byte, and ids without a record wait in the four missing-id words. AL 0
// when an id could not be placed, so the host's next copy is applied again.
template <class S>
Al F_515440(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    // Three bytes an entry, ten entries at most: the id list has room for ten.
    const u32 rest = left(k, reader);
    if (rest % 3 != 0) lantr::malformed("player list of broken entries");
    if (rest > 3 * lantr::kMostPlayers) lantr::malformed("player list of more than ten entries");
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    u32 session = k.r32(lantr::kSession);
    k.w32(session + kIdCount, 0);
    u8 result = 1;
    u32 i = 0;
    // Passes over or removes the player at i; a removal shortens the list.
    auto pass_or_remove = [&](u32 p) {
        session = k.r32(lantr::kSession);
        if (p == k.r32(session + kOwn) || p == k.r32(session + kHost)) {
            ++i;
            return;
        }
        const u32 before = players(k, session);
        k.template method<0x454bb0>(session, p);
        session = k.r32(lantr::kSession);
        if (players(k, session) >= before) ++i;  // a list that did not shrink is walked on
    };
    while (more(k, reader)) {
        const u32 id = take(k, reader, cell, 2);
        const u32 byte = take(k, reader, cell, 1);
        const u32 count = k.r32(session + kIdCount);
        k.w16(session + kIdList + 2 * count, id);
        k.w32(session + kIdCount, count + 1);
        while (i < players(k, session)) {
            const u32 p = lantr::player_at(k, session, i);
            if (k.r16(p) >= id) break;
            pass_or_remove(p);
        }
        const u32 own = k.r32(session + kOwn), host = k.r32(session + kHost);
        const u32 p = i < players(k, session) ? lantr::player_at(k, session, i) : 0;
        if (p != 0 && k.r16(p) == id) {
            if (p != own) k.template method<0x4f4740>(p, byte);
            ++i;
            continue;
        }
        if ((own != 0 && k.r16(own) == id) || (host != 0 && k.r16(host) == id)) continue;
        for (u32 slot = 0; slot < 4; ++slot) {
            const u32 at = session + kMissing + 2 * slot;
            if (k.r16(at) == 0) {
                k.w16(at, id);
                break;
            }
        }
        result = 0;
    }
    while (i < players(k, session)) pass_or_remove(lantr::player_at(k, session, i));
    return {result};
}

// 0x5155A0: each slot's online id, stored in the slot of the player whose
// id the slot id names; the own player's slots keep theirs. AL 0 when a
// slot id names no player.
template <class S>
Al F_5155a0(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    if (left(k, reader) % 6 != 0) lantr::malformed("online ids of broken entries");
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 session = k.r32(lantr::kSession);
    const u32 own = k.r32(session + kOwn);
    u8 result = 1;
    u32 i = 0;
    while (more(k, reader)) {
        const u32 slot_id = take(k, reader, cell, 2);
        const u32 online = take(k, reader, cell, 4);
        const u32 id = slot_id & 0xFFFC;
        while (i < players(k, session) && k.r16(lantr::player_at(k, session, i)) < id) ++i;
        const u32 p = i < players(k, session) ? lantr::player_at(k, session, i) : 0;
        if (p != 0 && k.r16(p) == id) {
            if (p != own) k.w32(p + 88 + 136 * (slot_id & 3), online);
        } else {
            result = 0;
        }
    }
    return {result};
}

// 0x515660: the whole race line-up record kept, from its type byte on, for
// the race start to read; a record longer than the buffer takes is refused.
template <class S>
Al F_515660(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    const u32 length = k.r32(reader + 4);
    const u32 capacity = k.r32(kStoredLineUp + 8);
    const u32 buffer = k.r32(kStoredLineUp);
    if (length > kStoredMost || (capacity != 0 && length > capacity))
        lantr::malformed("race line-up longer than its buffer");
    if (buffer == 0) lantr::malformed("race line-up without a buffer");
    k.w32(kStoredLineUp + 4, length);
    k.w32(kStoredLineUp + 12, 0);
    const u32 from = k.r32(reader);
    u32 n = 0;
    for (; n + 4 <= length; n += 4) k.w32(buffer + n, k.r32(from + n));
    for (; n < length; ++n) k.w8(buffer + n, k.r8(from + n));
    return {1};
}

// 0x5156A0: the line-up table replaced by the record's entries: every byte
// the table's six entries take is copied, whole entries counted.
template <class S>
Al F_5156a0(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 race = take(k, reader, cell, 1);
    const u32 rest = left(k, reader);
    const u32 room = 32 * kLineUpMost;
    const u32 copied = rest < room ? rest : room;
    const u32 table = k.r32(kLineUpTable);
    if (table != 0 && copied != 0) k.template method<0x491860>(reader, table, copied);
    k.w32(reader + 12, k.r32(reader + 4) > k.r32(reader + 12) ? k.r32(reader + 4) : k.r32(reader + 12));
    const u32 entries = table != 0 ? copied / 32 : 0;
    k.w32(kLineUpCount, entries);
    k.w32(kLineUpCountCopy, entries);
    k.w8(kLineUpIn, 1);
    k.w32(kLineUpRace, race);
    return {1};
}

// 0x515780: the ready mark, when the byte is the low byte of the race
// number (the host sends no more of it).
template <class S>
Al F_515780(Ctx<S>& k, u32 reader) {
    using namespace lanmsg;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 race = take(k, reader, cell, 1);
    if ((k.r32(kRaceNumber) & 0xFF) == race) k.w8(kReady, 1);
    return {1};
}

// 0x5157B0: a host update of type `type` applied only when its sequence is
// newer (signed) than the one held, and while the own player takes part;
// the sequence is kept only when its handler placed everything.
template <class S>
u32 F_5157b0(Ctx<S>& k, kit::Ebx type, kit::Esi reader, u32 handler) {
    using namespace lanmsg;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 sequence = take(k, reader, cell, 4);
    const u32 session = k.r32(lantr::kSession);
    if (session == 0) return 0;
    const u32 own = k.r32(session + kOwn);
    if (own == 0 || k.r32(own + lantr::kState) == 0 || type > 6) return session;
    const u32 held = session + kSequences + 4 * type;
    if (static_cast<i32>(k.r32(held)) >= static_cast<i32>(sequence)) return session;
    const u32 result = k.indirect(handler, false, static_cast<u32>(reader));
    if ((result & 0xFF) != 0) k.w32(held, sequence);
    return result;
}

// ---- The host's other records on a guest ---------------------------------------------------

// 0x515B60: the welcome: the own player takes its id and is prepared, takes
// the port the host names, and answers with its state block.
template <class S>
void F_515b60(Ctx<S>& k, kit::Esi reader) {
    using namespace lanmsg;
    Locals locals(k.c, 4 + 12 + 20 + kQueueBytes);
    const u32 cell = locals.at(0), address = locals.at(4), w = locals.at(16);
    if (left(k, reader) < 12) lantr::malformed("welcome shorter than its fields");
    const u32 session = k.r32(lantr::kSession);
    const u32 own = k.r32(session + kOwn);
    const u32 id = take(k, reader, cell, 2);
    if (own == 0) return;
    k.template method<0x4f46a0>(own, id);
    k.template method<0x4f4590>(own);
    k.fill(address, 0, 12);
    k.w16(address + 4, kAnswerPort);
    k.template method<0x491800>(address, static_cast<u32>(reader));
    if (k.r16(own + kPort) != k.r16(address + 4)) k.w16(own + kPort, k.r16(address + 4));
    const u32 host = k.r32(k.r32(lantr::kSession) + kHost);
    if (host == 0) return;
    lantr::inline_packet(k, w, kQueueBytes);
    lantr::put_value(k, w, cell, 12, 1);
    k.template method<0x4f4790>(own, w);
    k.template method<0x4f4ed0>(host, w);
}

// 0x5152B0: the start: the joined race number and the host's state block;
// the own player becomes active and the session welcomed.
template <class S>
void F_5152b0(Ctx<S>& k, kit::Esi reader) {
    using namespace lanmsg;
    // The race number and the state block's head, whole before either is kept.
    if (left(k, reader) < 4 + 15) lantr::malformed("start shorter than its fields");
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 session = k.r32(lantr::kSession);
    const u32 number = take(k, reader, cell, 4);
    const u32 host = k.r32(session + kHost), own = k.r32(session + kOwn);
    if (host == 0) return;
    k.w32(kJoinedRace, number);
    k.template method<0x4f4950>(host, static_cast<u32>(reader));
    if (own != 0 && k.r32(own + lantr::kState) == 0) k.w32(own + lantr::kState, 2);
    k.w8(session + kWelcomed, 1);
}

// 0x515300: another player's state block, into its record or a free one;
// 0 when all ten records are taken.
template <class S>
u32 F_515300(Ctx<S>& k, kit::Esi reader) {
    using namespace lanmsg;
    if (left(k, reader) < 2) lantr::malformed("player state without its id");
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 at = k.r32(reader + 12);
    const u32 id = take(k, reader, cell, 2);
    k.w32(reader + 12, at);
    const u32 session = k.r32(lantr::kSession);
    u32 p = k.template method<0x453e70>(session, id);
    if (p == 0) p = k.template method<0x453df0>(session);
    if (p == 0) return 0;
    return k.template method<0x4f4950>(p, static_cast<u32>(reader));
}

// 0x515350: the host's sum of its held sequences and the sync value; a sum
// above the guest's (signed) asks the guest's frame for an acknowledgement.
template <class S>
u32 F_515350(Ctx<S>& k, kit::Eax reader) {
    using namespace lanmsg;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    const u32 sum = take(k, reader, cell, 4);
    const u32 session = k.r32(lantr::kSession);
    const u32 value = more(k, reader) ? take(k, reader, cell, 2) : 0xFFFFFFFFu;
    if (session == 0) return 0;
    k.w32(session + kSyncValue, value);
    u32 own = 0;
    for (u32 t = 0; t < 7; ++t) own += k.r32(session + kSequences + 4 * t);
    if (static_cast<i32>(sum) > static_cast<i32>(own)) k.w8(session + kResync, 1);
    return own;
}

// ---- Guests' records on the host -------------------------------------------------------------

// 0x516850: a join: a key that is not the record's retires it; a new guest
// is admitted when the slots it asks for are free (on the LAN session
// object reserved slots counted apart), takes an id and is welcomed; an
// admitted guest repeating its join is welcomed again. The guest is where
// its datagram came from: the address it names is kept as its second one.
template <class S>
void F_516850(Ctx<S>& k, kit::Eax key, kit::Ecx reader, kit::Esi player, u32 sender) {
    using namespace lanmsg;
    if (key != k.r32(player + kKey)) {
        k.template method<0x4f4cd0>(static_cast<u32>(player), 5u);
        return;
    }
    if (left(k, reader) < 12) lantr::malformed("join shorter than its fields");
    Locals locals(k.c, 4 + 8 + 20 + kQueueBytes);
    const u32 cell = locals.at(0), counts = locals.at(4), w = locals.at(12);
    const u32 n = take(k, reader, cell, 1);
    const u32 reserved = take(k, reader, cell, 1);
    k.template method<0x491800>(player + 580, static_cast<u32>(reader));
    if (sender != 0) {
        k.w32(player + 580, k.r32(sender));
        if (k.r16(player + kPort) != k.r16(sender + 4)) k.w16(player + kPort, k.r16(sender + 4));
    }
    // One to four local players: none would leave an admitted guest without
    // a slot, more would write past its record's four.
    if (n == 0 || n > 4) {
        k.template method<0x4f4cd0>(static_cast<u32>(player), 1u);
        return;
    }
    const u32 session = k.r32(lantr::kSession);
    if (k.r32(player + kSlots) == 0) {
        if (session == lantr::kLanSession) {
            const i32 most = static_cast<i32>(k.r32(kLobbySettings)), held = static_cast<i32>(k.r32(kLobbySettings + 4));
            const i32 taken = static_cast<i32>(k.r32(kLobbySettings + 8));
            const i32 held_taken = static_cast<i32>(k.r32(kLobbySettings + 12));
            // The seat sums in 32 bits, as the game subtracts them.
            const auto minus = [](i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); };
            const i32 free = minus(minus(most, taken), reserved != 0 ? held_taken : held);
            if (static_cast<i32>(n) > free) {
                k.template method<0x4f4cd0>(static_cast<u32>(player), 1u);
                return;
            }
            i32 j = 0;
            if (reserved != 0) j = minus(held, held_taken) < static_cast<i32>(n) ? minus(held, held_taken) : static_cast<i32>(n);
            k.w32(kLobbySettings + 8, static_cast<u32>(taken) + n - static_cast<u32>(j));
            k.w32(kLobbySettings + 12, static_cast<u32>(held_taken) + static_cast<u32>(j));
            k.w32(player + kReserved, static_cast<u32>(j));
        } else {
            k.template method<0x453f80>(session, counts, counts + 4);
            if (static_cast<i32>(n) > static_cast<i32>(k.r32(counts + 4))) {
                k.template method<0x4f4cd0>(static_cast<u32>(player), 1u);
                return;
            }
            k.w32(player + kReserved, 0);
        }
        k.w32(player + kSlots, n);
        k.w32(cell, 0);
        // The native row takes the word's address on the stack.
        k.external(0x453FE0, kit::Ecx{cell}, cell);
        k.template method<0x4f46a0>(static_cast<u32>(player), u32{k.r16(cell)});
    } else if (n != k.r32(player + kSlots)) {
        k.template method<0x4f4cd0>(static_cast<u32>(player), 5u);
        return;
    }
    lantr::inline_packet(k, w, kQueueBytes);
    lantr::put_value(k, w, cell, 11, 1);
    lantr::put_value(k, w, cell, k.r16(player), 2);
    k.template method<0x4917d0>(player + 580, w);
    k.template method<0x4f4ed0>(static_cast<u32>(player), w);
}

// 0x516B10: the where-are-you answer, one datagram with the host's address
// and the session port, sent to where the request came from. With no known
// source nobody is answered: the address the request names is only the
// sender's word, and answering it would aim replies at anyone.
template <class S>
Al F_516b10(Ctx<S>& k, kit::Esi sender, u32 reader) {
    using namespace lanmsg;
    if (left(k, reader) < 10) lantr::malformed("where-are-you shorter than its address");
    Locals locals(k.c, 2 * kPlayerBytes + 20 + 20 + 4);
    const u32 asker = locals.at(0), own = locals.at(kPlayerBytes), w = locals.at(2 * kPlayerBytes);
    const u32 cell = locals.at(2 * kPlayerBytes + 40);
    k.template method<0x433270>(asker);
    k.template method<0x491800>(asker + 580, reader);
    if (sender == 0) return {0};
    k.w32(asker + 580, k.r32(sender));
    if (k.r16(asker + kPort) != k.r16(sender + 4)) k.w16(asker + kPort, k.r16(sender + 4));
    k.w32(w, lantr::kWriterVtable);
    k.w32(w + 4, w + 20);
    k.w32(w + 8, 0);
    k.w32(w + 12, 20);
    k.w32(w + 16, 0);
    k.template method<0x433270>(own);
    const u32 session = k.r32(lantr::kSession);
    const u32 host = session != 0 ? k.r32(session + kHost) : 0;
    k.w32(cell, 0);
    k.template method<0x4917a0>(own + 580, host != 0 ? host + 580 : cell, kAnswerPort, 0u, 0u);
    k.w32(own + 588, 0);
    lantr::put_value(k, w, cell, 11, 2);
    lantr::put_value(k, w, cell, 18, 1);
    k.template method<0x4917d0>(own + 580, w);
    return {static_cast<u8>(k.template method<0x491b60>(w, asker + 580, 0u, 0u))};
}

// 0x516460: an acknowledgement: the updates the guest is behind on (signed)
// are marked for sending again, and the ids it has no record for, four at
// most, are kept for the host's frame to answer. A record whose ids end in
// a stray byte is refused before anything of it is stored.
template <class S>
void F_516460(Ctx<S>& k, kit::Esi reader, u32 player) {
    using namespace lanmsg;
    const u32 rest = left(k, reader);
    if (rest < 28) lantr::malformed("acknowledgement shorter than its seven sequences");
    // A record lies inside one datagram: a view whose ids would be walked
    // past a datagram's bytes is no record the parse made.
    if (more(k, reader) && rest > kQueueBytes) lantr::malformed("acknowledgement longer than a datagram");
    if ((rest - 28) % 2 != 0) lantr::malformed("acknowledgement ids of broken entries");
    const u32 session = k.r32(lantr::kSession);
    if (session == 0) return;
    Locals locals(k.c, 4);
    const u32 cell = locals.at(0);
    for (u32 t = 0; t < 7; ++t) {
        const u32 theirs = take(k, reader, cell, 4);
        if (static_cast<i32>(theirs) < static_cast<i32>(k.r32(session + kSequences + 4 * t)))
            k.w8(player + kPending + t, 1);
    }
    u32 u = 0;
    while (more(k, reader)) {
        const u32 id = take(k, reader, cell, 2);
        if (u < 4) k.w16(player + kAsked + 2 * u++, id);
    }
    for (; u < 4; ++u) k.w16(player + kAsked + 2 * u, 0);
}

// 0x516A10: the guest's state block; the guest becomes active and is
// answered with the start, the race number (less one while the LAN mode
// word has bit 0 or 2) and the host's state block.
template <class S>
void F_516a10(Ctx<S>& k, kit::Eax reader, kit::Esi player) {
    using namespace lanmsg;
    k.template method<0x4f4950>(static_cast<u32>(player), static_cast<u32>(reader));
    if (k.r32(player + lantr::kState) == 0) k.w32(player + lantr::kState, 2);
    const u32 session = k.r32(lantr::kSession);
    const u32 host = session != 0 ? k.r32(session + kHost) : 0;
    if (host == 0) return;
    Locals locals(k.c, 4 + 20 + kQueueBytes);
    const u32 cell = locals.at(0), w = locals.at(4);
    lantr::inline_packet(k, w, kQueueBytes);
    lantr::put_value(k, w, cell, 13, 1);
    const u32 behind = (k.template method<0x56ee70>(kModeRecord) & 5) != 0 ? 1 : 0;
    lantr::put_value(k, w, cell, k.r32(kRaceNumber) - behind, 4);
    k.template method<0x4f4790>(host, w);
    k.template method<0x4f4ed0>(static_cast<u32>(player), w);
}

// 0x516500: the guest's state byte, taken once the tagged values after it
// are known to be whole; the values are read and not used.
template <class S>
void F_516500(Ctx<S>& k, kit::Esi reader, u32 player) {
    using namespace lanmsg;
    Locals locals(k.c, 8);
    const u32 tag = locals.at(0), value = locals.at(4);
    const u32 byte = take(k, reader, tag, 1);
    const u32 data = k.r32(reader), held = k.r32(reader + 4);
    for (std::uint64_t at = k.r32(reader + 12); at < held;) {
        at += 1 + (k.r8(data + static_cast<u32>(at)) >> 6) + 1;
        if (at > held) lantr::malformed("tagged value past the record");
    }
    k.template method<0x4f4740>(player, byte);
    while (more(k, reader)) k.template method<0x491c50>(static_cast<u32>(reader), tag, value);
}

}  // namespace vlrx86::body
