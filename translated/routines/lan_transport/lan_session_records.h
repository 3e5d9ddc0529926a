// The LAN session's records as both sessions keep them: the busy test of a
// session's listener chain, its players looked up, marked, reset and
// removed, the table of players recently met (its slots inserted, removed,
// dropped and refilled when a player leaves), the lobby state word handed
// on to the current session, and the network object's methods on its fixed
// race settings and criteria records.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"
#include "translated/routines/lan_transport/lan_packets.h"
#include "translated/routines/lan_lobby/lan_race_criteria.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace lanrec {
inline constexpr u32 kCurrent = 0x7D68AC, kLobby = 0x988DC8, kGame = 0x98A650, kLobbyState = 0x7D68D8;
inline constexpr u32 kNetworkHolder = 0x830BEC;
inline constexpr u32 kSlots = 0x7DCBE0, kSlotBytes = 136, kSlotCount = 0x7DCBE0 + 1360, kMostSlots = 10;
inline constexpr u32 kOccupied = 0x77FF98, kCounted = 0x77FF9C;
inline constexpr u32 kSetGate = 0x454220;
inline constexpr u32 kInfoReset = 0x5207F0;
// The network object's fixed records.
inline constexpr u32 kRaceSettings = 0x65A7A4, kCriteria = 0x77FFEC;
// A session lists at most ten players, whatever its count word says.
inline constexpr u32 kMostPlayers = 10;

inline u32 info_of(u32 player, u32 j) { return player + 32 + kSlotBytes * j; }

// A signed count word, never past what its array holds.
template <class S>
u32 bounded_count(Ctx<S>& k, u32 at, u32 most) {
    const i32 n = static_cast<i32>(k.r32(at));
    return n <= 0 ? 0 : static_cast<u32>(n) > most ? most : static_cast<u32>(n);
}
// A player record's information records (four at most).
template <class S>
u32 infos_of(Ctx<S>& k, u32 player) {
    return bounded_count(k, player + 24, 4);
}
}  // namespace lanrec

// ---- The listener chain ------------------------------------------------------

// 0x453CA0: AL 1 at the first busy listener (event state 1). The network
// event holder counts only while the session is open.
template <class S>
Al F_453ca0(Ctx<S>& k, u32 self) {
    u32 steps = 0;
    for (u32 l = k.r32(self + 12); l != 0; l = k.r32(l + 16)) {
        kit::walk_step(k, steps, lanpk::kChainLimit);
        if (l == lanrec::kNetworkHolder && k.r8(self + 5) == 0) continue;
        if (k.r32(l + 4) == 1) return {1};
    }
    return {0};
}

// ---- Players ---------------------------------------------------------------

// 0x453E70: the player whose 16-bit id, widened, equals the id word; 0 when
// none of the session's players has it, or there is no session. The walk
// stops at the ten players a session lists.
template <class S>
u32 F_453e70(Ctx<S>& k, u32 self, u32 id) {
    if (self == 0) return 0;
    const i32 n = static_cast<i32>(k.r32(self + 20));
    const u32 count = n <= 0 ? 0 : n > static_cast<i32>(lanrec::kMostPlayers) ? lanrec::kMostPlayers : static_cast<u32>(n);
    for (u32 i = 0; i < count; ++i) {
        const u32 player = k.r32(self + 24 + 4 * i);
        if (k.r16(player) == id) return player;
    }
    return 0;
}

// 0x453EB0: the player marked as leaving, with the reason's low byte.
template <class S>
u32 F_453eb0(Ctx<S>& k, u32 self, u32 id, u32 reason) {
    const u32 player = k.template method<0x453e70>(self, id);
    if (player != 0) {
        k.w8(player + 620, 1);
        k.w8(player + 621, reason & 0xFF);
    }
    return player;
}

// 0x4F4BD0: a player record made free: ids, state and counts, its four
// information records, its address, timers and packet stream; ready 2.
template <class S>
void F_4f4bd0(Ctx<S>& k, u32 p) {
    k.w16(p, 0);
    k.w32(p + 4, 0);
    k.w32(p + 8, 0);
    k.w32(p + 24, 0);
    k.w32(p + 20, 0);
    for (u32 j = 0; j < 4; ++j) k.template method<lanrec::kInfoReset>(lanrec::info_of(p, j));
    for (u32 off : {580u, 584u, 588u, 596u, 600u}) k.w32(p + off, 0);
    k.w16(p + 604, 0);
    k.w8(p + 606, 0);
    k.w32(p + 612, 0);
    k.w32(p + 616, 0);
    k.w32(p + 624, 0xFFFFFFFFu);
    k.w32(p + 636, 0xFFFFFFFFu);
    for (u32 off : {620u, 621u, 622u}) k.w8(p + off, 0);
    k.w32(p + 628, 0);
    k.w32(p + 632, 3600);
    k.w32(p + 640, 0);
    for (u32 i = 0; i < 4; ++i) k.w32(p + 644 + 4 * i, 3600);
    k.template method<0x491890>(p + 664);
    for (u32 off : {1988u, 2024u, 2132u, 2136u}) k.w32(p + off, 0);
    for (u32 off : {576u, 2140u, 16u, 17u}) k.w8(p + off, 0);
    k.w32(p + 12, 2);
}

// 0x454BB0: a player taken out of the session: its machine's players
// remembered, the host's places given back, the record reset, the own and
// host words cleared and the array closed up. A player the array does not
// hold still goes through the first steps.
template <class S>
void F_454bb0(Ctx<S>& k, u32 s, u32 p) {
    using namespace lanrec;
    k.template call<0x454a90>(p);
    if (s == kGame && k.r8(kGame + 7) != 0) {
        const u32 counted = k.r32(p + 20);
        k.w32(kCounted, k.r32(kCounted) - counted);
        k.w32(kOccupied, k.r32(kOccupied) + counted - k.r32(p + 24));
    }
    k.template method<0x4f4bd0>(p);
    if (k.r32(s + 88) == p) k.w32(s + 88, 0);
    if (k.r32(s + 92) == p) k.w32(s + 92, 0);
    // The list holds ten players, whatever the count word says.
    const u32 count = lanrec::bounded_count(k, s + 20, lanrec::kMostPlayers);
    for (u32 i = 0; i < count; ++i) {
        if (k.r32(s + 24 + 4 * i) != p) continue;
        for (u32 j = i; j + 1 < count; ++j) k.w32(s + 24 + 4 * j, k.r32(s + 28 + 4 * j));
        k.w32(s + 20, count - 1);
        return;
    }
}

// ---- The players recently met ------------------------------------------------

// 0x454490: a record copied into slot `index`, the slots from there up moved
// one on. The table has room for ten: an insert into a full table, or past
// its used slots, would write over the count and what follows it, and is
// refused before anything moves.
template <class S>
void F_454490(Ctx<S>& k, u32 table, u32 index, u32 record) {
    using namespace lanrec;
    const u32 count = k.r32(table + 1360);
    if (count >= kMostSlots || index > count) throw kit::error(k.x86, "name slot insert outside the table");
    k.w32(table + 1360, count + 1);
    for (u32 i = count; i > index; --i) k.copy(table + kSlotBytes * i, table + kSlotBytes * (i - 1), kSlotBytes);
    k.copy(table + kSlotBytes * index, record, kSlotBytes);
}

// 0x4544F0: slot `index` taken out, the slots above it moved down; the last
// used slot keeps its bytes. An index not below the count, or a count past
// the ten slots, would move bytes from beyond the table: refused.
template <class S>
void F_4544f0(Ctx<S>& k, u32 table, u32 index) {
    using namespace lanrec;
    const u32 count = k.r32(table + 1360);
    if (index >= count || count > kMostSlots) throw kit::error(k.x86, "name slot remove outside the table");
    k.w32(table + 1360, count - 1);
    for (u32 i = index; i + 1 < count; ++i)
        k.copy(table + kSlotBytes * i, table + kSlotBytes * (i + 1), kSlotBytes);
}

// 0x454550: the ten records of the players recently met made, as the
// table's static initialiser makes them in one call: the word at +40 of each
// cleared, nothing else touched; the table back.
template <class S>
u32 F_454550(Ctx<S>& k, u32 self) {
    using namespace lanrec;
    for (u32 i = 0; i < kMostSlots; ++i) k.w16(self + kSlotBytes * i + 40, 0);
    return self;
}

// 0x4549F0: every slot holding one of the player's own records (the same
// key pair) taken out; the index is looked at again after a removal.
template <class S>
void F_4549f0(Ctx<S>& k, u32 p) {
    using namespace lanrec;
    // The table holds ten slots and a player four records, whatever the
    // count words say.
    for (u32 i = 0; i < lanrec::bounded_count(k, kSlotCount, kMostSlots);) {
        const u32 slot = kSlots + kSlotBytes * i;
        bool same = false;
        for (u32 j = 0; !same && j < lanrec::infos_of(k, p); ++j) {
            const u32 info = info_of(p, j);
            same = k.r32(slot + 24) == k.r32(info + 24) && k.r32(slot + 28) == k.r32(info + 28);
        }
        if (same)
            k.template method<0x4544f0>(kSlots, i);
        else
            ++i;
    }
}

// 0x454A90: a leaving player's records put at the front of the table, the
// last first, after its older copies are dropped; not for this machine's
// own player, and not while the lobby session is current.
template <class S>
void F_454a90(Ctx<S>& k, u32 p) {
    using namespace lanrec;
    k.template call<0x4549f0>(p);
    for (u32 j = 0; j < lanrec::infos_of(k, p); ++j) {
        const u32 info = info_of(p, j);
        if (k.r8(info) == 0) continue;
        const u32 s = k.r32(kCurrent);
        // Without a current session there is no own player to leave out.
        if (s != 0 && k.r32(s + 88) == p) continue;
        if (s == kLobby) continue;
        const u32 count = k.r32(kSlotCount);
        if (static_cast<i32>(count) > 9) k.w32(kSlotCount, count - 1);
        k.template method<0x454490>(kSlots, 0u, info);
        k.w8(kSlots + 128, 0);
    }
}

// ---- The lobby state -----------------------------------------------------------

// 0x48FF00: the lobby state stored, the network gate opened (not while this
// machine hosts the game session) and the change handed to the current
// session's slot 1 with 0 in place of the state; that call is the answer.
template <class S>
Tail F_48ff00(Ctx<S>& k, u32 state) {
    using namespace lanrec;
    k.w32(kLobbyState, state);
    u32 s = k.r32(kCurrent);
    if (s == 0) return k.done(k.external(kSetGate, 1u));
    if (s != kGame || k.r8(kGame + 7) == 0) {
        k.external(kSetGate, 1u);
        s = k.r32(kCurrent);
    }
    k.w32(k.entry_esp + 4, 0);
    k.c.ecx = s;
    return k.jump_to(k.r32(k.r32(s) + 4));
}

// ---- The network object's settings methods ----------------------------------

// 0x48F930, 0x48F940 and 0x48F960: the network object's unpack, pack and
// random settings, each the record routine on the race settings record.
template <class S>
Tail F_48f930(Ctx<S>& k, u32) {
    k.c.ecx = lanrec::kRaceSettings;
    return k.template jump<0x490f50>();
}
template <class S>
Tail F_48f940(Ctx<S>& k, u32) {
    k.c.ecx = lanrec::kRaceSettings;
    return k.template jump<0x491370>();
}
template <class S>
Tail F_48f960(Ctx<S>& k, u32) {
    k.c.ecx = lanrec::kRaceSettings;
    return k.template jump<0x490fd0>();
}

// 0x48F950: the network object's criteria record filled from the option
// indices; EAX the last index less 2, 0 when it is at most 2.
template <class S>
u32 F_48f950(Ctx<S>& k, u32) {
    lancrit::race_criteria(k, lanrec::kCriteria);
    const u32 last = k.r32(lancrit::kIndices + 36);
    return last <= 2 ? 0 : last - 2;
}

// 0x48F970: the network object's check of a name edited in the message box:
// no edited name is taken here (AL 0), and nothing else changes.
template <class S>
kit::Al F_48f970(Ctx<S>&, u32) {
    return kit::Al{0};
}

}  // namespace vlrx86::body
