// The player list of the licence profile screens (guest 0x830D48): the four
// parallel arrays, the 100 display entries, the selected entry, and the box
// answer that acts on the selected player.
#pragma once

#include <algorithm>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

using kit::Locals;

namespace players {
// Player list fields.
inline constexpr u32 kEntry = 184, kEntries = 184, kEntryCount = 100;
inline constexpr u32 kReceivedArray = 18584, kPlayerArray = 18984, kInfoArray = 19384, kKeys = 19784,
                     kListed = 21384;
// Received entries of the query object.
inline constexpr u32 kReceived = 0x989330, kReceivedSize = 48, kReceivedCount = 0x98A5F0;
// Sessions.
inline constexpr u32 kSessionPointer = 0x7D68AC, kGameSession = 0x98A650, kSlotTable = 0x7DCBE0,
                     kSlotCount = 0x7DD130, kInfoSize = 136, kSelectedRow = 0x659940;
inline constexpr u32 kNetworkGame = 0x659930, kEmptyText = 0x6255D5;
// The query object's request.
inline constexpr u32 kQuery = 0x988F40, kQueryEvent = 0x988F44, kTargetLow = 0x98A5F8, kTargetHigh = 0x98A5FC,
                     kRequestFlag = 0x98A60D, kRequestKind = 0x98A610, kProgress = 0x98A61C;

inline u32 flags_of(u32 kind) { return kind == 0 ? 3 : 4; }

// The session list (same set, in the LAN session's routines) into two
// lists; it removes its arguments.
template <class S>
i32 session_list(Ctx<S>& k, u32 session, u32 infos, u32 player_records, u32 kind) {
    return static_cast<i32>(k.template method<0x454800>(session, infos, player_records, flags_of(kind), 0u));
}

// The received entry with an information record's identity pair, or 0.
template <class S>
u32 received_of(Ctx<S>& k, u32 self, u32 info) {
    Locals found(k.c, 4);
    k.template method<0x491f80>(self, k.r32(info + 24), k.r32(info + 28), k.r32(info + 32), k.r32(info + 36),
                                found.base);
    return k.r32(found.base);
}

// Posts a request of the query object for an identity pair and arms its
// event.
template <class S>
void post_request(Ctx<S>& k, u32 low, u32 high, u32 kind) {
    k.w32(kTargetLow, low);
    k.w32(kTargetHigh, high);
    k.w32(kRequestKind, kind);
    k.w8(kRequestFlag, 0);
    k.w32(kProgress, 0);
    k.template method<0x48f8e0>(kQueryEvent);
    k.w32(kQueryEvent, 1);
}
}  // namespace players

// 0x4920D0: the number of received entries.
template <class S>
u32 F_4920d0(Ctx<S>& k, u32) {
    return k.r32(players::kReceivedCount);
}

// 0x491F80: the received entry with an identity pair, stored through
// `result` (0 when none).
template <class S>
void F_491f80(Ctx<S>& k, u32, u32 w1, u32 w2, u32, u32, u32 result) {
    using namespace players;
    u32 found = 0;
    for (i32 i = 0; i < static_cast<i32>(k.r32(kReceivedCount)); ++i) {
        const u32 e = kReceived + kReceivedSize * static_cast<u32>(i);
        if (k.r32(e + 16) == w1 && k.r32(e + 20) == w2) {
            found = e;
            break;
        }
    }
    k.w32(result, found);
}

// 0x492410: the session player and information record with an identity
// pair: the open game session's players first (not the own one, nor those
// out of play), then the player slot table. The result words follow the
// search as it goes.
template <class S>
void F_492410(Ctx<S>& k, u32, u32 w1, u32 w2, u32, u32, u32 player_out, u32 info_out) {
    using namespace players;
    if (k.r32(kSessionPointer) == kGameSession && k.r8(kGameSession + 5) != 0) {
        for (i32 i = 0; i < static_cast<i32>(k.r32(kGameSession + 20)); ++i) {
            const u32 player = k.r32(kGameSession + 24 + 4 * static_cast<u32>(i));
            k.w32(player_out, player);
            const u32 state = k.r32(player + 8);
            if (state == 0 || state == 7 || player == k.r32(kGameSession + 88)) continue;
            for (i32 j = 0; j < static_cast<i32>(k.r32(player + 24)); ++j) {
                const u32 info = player + 32 + kInfoSize * static_cast<u32>(j);
                k.w32(info_out, info);
                if (k.r32(info + 24) == w1 && k.r32(info + 28) == w2) return;
            }
        }
        for (i32 j = 0; j < static_cast<i32>(k.r32(kSlotCount)); ++j) {
            const u32 info = kSlotTable + kInfoSize * static_cast<u32>(j);
            k.w32(info_out, info);
            if (k.r32(info + 24) == w1 && k.r32(info + 28) == w2) {
                k.w32(player_out, 0);
                return;
            }
        }
    }
    k.w32(player_out, 0);
    k.w32(info_out, 0);
}

// 0x491E70: fills one entry. Byte +41 takes the network game object's
// answer, which is always 0.
template <class S>
void F_491e70(Ctx<S>& k, u32 self, u32 received, u32 player, u32 info, u32 w1, u32 w2, u32 w3, u32 w4) {
    using namespace players;
    k.w32(self, received);
    k.w32(self + 4, player);
    k.w32(self + 8, info);
    k.w32(self + 16, w1);
    k.w32(self + 20, w2);
    k.w32(self + 24, w3);
    k.w32(self + 28, w4);
    k.w8(self + 40, received != 0 ? 1 : 0);
    k.w32(self + 12, received != 0 ? received + 32 : info != 0 ? info : kEmptyText);
    const u32 answer = k.template method<0x48f980>(kNetworkGame, w1, w2, w3, w4);
    k.w8(self + 41, answer & 0xFF);
    k.w8(self + 42, player != 0 ? 1 : 0);
    k.w8(self + 43, player == 0 && info != 0 ? 1 : 0);
    k.w8(self + 44, received != 0 && k.r32(received) != 0 ? 1 : 0);
    k.fill(self + 45, 0, 11);
    if (info != 0 && (player != 0 || received == 0)) k.w8(self + 46, k.r8(info + 43));
}

// 0x492520: rebuilds the four arrays from the received entries (answers the
// number processed) or from the session list (answers 0).
template <class S>
u32 F_492520(Ctx<S>& k, u32 self, u8 from_received, u32 kind) {
    using namespace players;
    if (from_received != 0) {
        i32 n = 0;
        for (; n < static_cast<i32>(k.r32(kReceivedCount)); ++n) {
            const u32 i = static_cast<u32>(n);
            const u32 e = kReceived + kReceivedSize * i;
            k.w32(self + kReceivedArray + 4 * i, e);
            for (u32 w = 0; w < 4; ++w) k.w32(self + kKeys + 16 * i + 4 * w, k.r32(e + 16 + 4 * w));
            k.template method<0x492410>(self, k.r32(e + 16), k.r32(e + 20), k.r32(e + 24), k.r32(e + 28),
                                        self + kPlayerArray + 4 * i, self + kInfoArray + 4 * i);
        }
        return static_cast<u32>(n);
    }
    const u32 session = k.r32(kSessionPointer);
    const i32 n = session != 0 ? session_list(k, session, self + kInfoArray, self + kPlayerArray, kind) : 0;
    k.w32(self + kListed, static_cast<u32>(n));
    for (i32 m = 0; m < n; ++m) {
        const u32 i = static_cast<u32>(m);
        const u32 info = k.r32(self + kInfoArray + 4 * i);
        for (u32 w = 0; w < 4; ++w) k.w32(self + kKeys + 16 * i + 4 * w, k.r32(info + 24 + 4 * w));
        k.template method<0x491f80>(self, k.r32(info + 24), k.r32(info + 28), k.r32(info + 32), k.r32(info + 36),
                                    self + kReceivedArray + 4 * i);
    }
    return 0;
}

// 0x4920E0: rebuilds the display entries: mode 2 from the arrays, modes 0
// and 1 from a fresh session list. The entry just past the last filled one
// is emptied; the ones after it keep their contents.
template <class S>
void F_4920e0(Ctx<S>& k, u32 self, u32 mode) {
    using namespace players;
    Locals lists(k.c, 2 * 64);
    const u32 infos = lists.base, player_records = lists.base + 64;
    i32 count = 0;
    if (mode != 2) {
        const u32 session = k.r32(kSessionPointer);
        if (session != 0) count = session_list(k, session, infos, player_records, mode);
    }
    for (u32 i = 0; i < kEntryCount; ++i) {
        const u32 entry = self + kEntries + kEntry * i;
        k.w32(entry + 12, kEmptyText);
        k.fill(entry + 41, 0, 15);
        if (mode == 2) count = static_cast<i32>(k.r32(kReceivedCount));
        if (static_cast<i32>(i) >= count) break;
        if (mode == 2) {
            const u32 key = self + kKeys + 16 * i;
            k.template method<0x491e70>(entry, k.r32(self + kReceivedArray + 4 * i), k.r32(self + kPlayerArray + 4 * i),
                                        k.r32(self + kInfoArray + 4 * i), k.r32(key), k.r32(key + 4), k.r32(key + 8),
                                        k.r32(key + 12));
        } else {
            const u32 info = k.r32(infos + 4 * i);
            const u32 received = received_of(k, self, info);
            k.template method<0x491e70>(entry, received, k.r32(player_records + 4 * i), info, k.r32(info + 24),
                                        k.r32(info + 28), k.r32(info + 32), k.r32(info + 36));
        }
    }
}

// 0x492280: selects the player of key i into the selected entry: from a
// fresh session list, or as a copy of the display entry of its received
// entry (which the display entries hold when built from the arrays).
template <class S>
void F_492280(Ctx<S>& k, u32 self, u32 index, u8 from_session, u32 kind) {
    using namespace players;
    const u32 key0 = k.r32(self + kKeys + 16 * index), key1 = k.r32(self + kKeys + 16 * index + 4);
    if (from_session != 0) {
        const u32 session = k.r32(kSessionPointer);
        if (session == 0) return;
        Locals lists(k.c, 2 * 64);
        const u32 infos = lists.base, player_records = lists.base + 64;
        const i32 n = session_list(k, session, infos, player_records, kind);
        for (i32 m = 0; m < n; ++m) {
            const u32 j = static_cast<u32>(m);
            const u32 info = k.r32(infos + 4 * j);
            if (k.r32(info + 24) != key0 || k.r32(info + 28) != key1) continue;
            const u32 received = received_of(k, self, info);
            k.template method<0x491e70>(self, received, k.r32(player_records + 4 * j), info, k.r32(info + 24),
                                        k.r32(info + 28), k.r32(info + 32), k.r32(info + 36));
            return;
        }
        return;
    }
    for (i32 l = 0; l < static_cast<i32>(k.r32(kReceivedCount)); ++l) {
        const u32 e = kReceived + kReceivedSize * static_cast<u32>(l);
        if (k.r32(e + 16) != key0 || k.r32(e + 20) != key1) continue;
        const u32 display = self + kEntries + kEntry * static_cast<u32>(l);
        for (u32 w = 0; w < kEntry / 4; ++w) k.w32(self + 4 * w, k.r32(display + 4 * w));
        return;
    }
}

// 0x491FE0: the message box's answer about the selected player: 0 marks the
// room's selected player as leaving, 1, 2 and 4 post requests of the query
// object, 8 to 10 answer its pending query; the others do nothing.
template <class S>
void F_491fe0(Ctx<S>& k, u32 self, u32 answer, u8 reason) {
    using namespace players;
    switch (answer) {
        case 0: {
            const u32 session = k.r32(kSessionPointer);
            if (session == 0) return;
            // The room screens keep the selection inside the player list
            // (room for ten); one outside it names no player.
            const i32 listed = static_cast<i32>(k.r32(session + 20));
            const u32 selected = k.r32(kSelectedRow);
            if (listed <= 0 || selected >= std::min<u32>(static_cast<u32>(listed), 10)) return;
            const u32 row = k.r32(session + 24 + 4 * selected);
            // The lookup compares the 16-bit id with the word it is given,
            // so the id goes as the 16 bits it is: widened with its sign, a
            // player whose id has its top bit set would not find itself.
            const u32 id = k.r16(row);
            const u32 player = k.template method<0x453e70>(session, id);
            if (player != 0) {
                k.w8(player + 620, 1);
                k.w8(player + 621, reason);
            }
            return;
        }
        case 1: {
            // With no entry selected there is nobody to ask about.
            const u32 info = k.r32(self + 8);
            if (info != 0) post_request(k, k.r32(info + 24), k.r32(info + 28), 1);
            return;
        }
        case 2: k.template method<0x434cd0>(kQuery); return;
        case 4: {
            const u32 received = k.r32(self);
            if (received != 0) post_request(k, k.r32(received + 16), k.r32(received + 20), 2);
            return;
        }
        case 8: k.template method<0x434c60>(kQuery, 1u); return;
        case 9: k.template method<0x434c60>(kQuery, 0u); return;
        case 10: k.template method<0x434c60>(kQuery, 2u); return;
        default: return;
    }
}

}  // namespace vlrx86::body
