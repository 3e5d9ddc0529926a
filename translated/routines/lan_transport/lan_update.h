// The LAN link listener's frame: datagrams read, the own player's join
// advanced, the host's or the guest's frame, the race start, the own state
// sent and the players' queues flushed; with the race-record ownership
// check, the two-byte packet and the entry announcer it alone uses.
//
// The session's counts come from peers (the required ids from the host's
// message): every walk keeps to the session's ten player slots, its ten
// required ids and the six race records.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_transport/lan_transport.h"

namespace vlrx86::body {

namespace lanup {
inline constexpr u32 kJoinTicks = 0x830C04, kUpdateCount = 0x850B18, kStatePacket = 0x63D930;
inline constexpr u32 kStartHandled = 0x7D68A8, kSlots = 0x7DCBE0, kSlotCount = 0x7DD130, kSlotBytes = 136;
inline constexpr u32 kLobby = 0x988DB4, kLobbyClass = 0x98AB00;
inline constexpr u32 kMostRequired = 10, kMostRaceRecords = 6, kJoinCountdown = 720;
inline constexpr u32 kSubState = 0x0C;

template <class S>
u32 bounded(Ctx<S>& k, u32 at, u32 most) {
    const i32 n = static_cast<i32>(k.r32(at));
    return n <= 0 ? 0 : static_cast<u32>(n) < most ? static_cast<u32>(n) : most;
}
template <class S>
u32 player_count(Ctx<S>& k, u32 session) {
    return bounded(k, session + 0x14, lantr::kMostPlayers);
}
template <class S>
u32 mode_flags(Ctx<S>& k) {
    return k.template method<0x56ee70>(lantr::kModeRecord);
}
}  // namespace lanup

// 0x4904E0: does the own player own a race record? Without one the start
// generation counts as handled.
template <class S>
Al F_4904e0(Ctx<S>& k) {
    using namespace lanup;
    const u32 session = k.r32(lantr::kSession);
    // Out of a session there is no line-up to be in; a session whose own
    // player left names none, and its id is 0.
    if (session != 0) {
        const u32 own = k.r32(session + 0x58);
        const u32 id = own == 0 ? 0 : k.r16(own);
        const u32 n = bounded(k, session + 0x60, kMostRaceRecords);
        for (u32 i = 0; i < n; ++i)
            if ((k.r16(lantr::kRaceRecords + 20 * i) & 0xFFFC) == id) return {1};
    }
    k.w32(kStartHandled, k.r32(lantr::kStartGeneration));
    return {0};
}

// 0x490670: an empty packet over its own two-byte buffer; ECX 0 after.
template <class S>
u32 F_490670(Ctx<S>& k, u32 self) {
    k.w32(self + 4, self + 0x14);
    k.w32(self + 12, 2);
    k.w32(self + 16, 0);
    k.w32(self + 8, 0);
    k.w32(self, lantr::kWriterVtable);
    k.c.ecx = 0;
    return self;
}

// 0x490810: one entry announced a call: the machine's own player slots from
// the last, else the first unannounced sub-player of a taking-part peer.
template <class S>
void F_490810(Ctx<S>& k) {
    using namespace lanup;
    if ((mode_flags(k) & 2) == 0 && (mode_flags(k) & 1) == 0) return;
    for (u32 i = bounded(k, kSlotCount, lantr::kMostPlayers); i-- > 0;) {
        const u32 slot = kSlots + kSlotBytes * i;
        if (k.r8(slot + 0x80) == 0) {
            k.w8(slot + 0x80, 1);
            return;
        }
    }
    const u32 session = k.r32(lantr::kSession);
    for (u32 i = 0; i < player_count(k, session); ++i) {
        const u32 p = lantr::player_at(k, session, i);
        if (p == k.r32(session + 0x58) || p == k.r32(session + 0x5C)) continue;
        const u32 state = k.r32(p + lantr::kState);
        if (state == 0 || state == 7) continue;
        const u32 entries = bounded(k, p + lantr::kSubCount, 4);
        for (u32 e = 0; e < entries; ++e) {
            const u32 entry = p + 0x20 + kSlotBytes * e;
            if (k.r8(entry + 0x80) == 0) {
                k.w8(entry + 0x80, 1);
                return;
            }
        }
    }
}

namespace lanup {
// The own player's join substate advanced one frame (a guest's).
template <class S>
void advance_join(Ctx<S>& k, u32 session, u32 own) {
    using namespace lantr;
    switch (k.r32(own + kSubState)) {
    case 0: {
        const u32 sum = k.r32(kJoinTicks) + k.external(kFrameTicks);
        k.w32(kJoinTicks, sum);
        if (sum <= 6) return;
        Locals locals(k.c, 20 + 4 + 4);
        const u32 packet = locals.at(0), cell = locals.at(24);
        for (u32 i = 0; i < player_count(k, session); ++i) {
            const u32 p = player_at(k, session, i);
            if (k.r32(p + kSubState) != 1) continue;
            k.template method<0x490670>(packet);
            put_value(k, packet, cell, 19, 1);
            put_value(k, packet, cell, k.r8(p + kConfirmed) != 0 ? 1 : 0, 1);
            k.template method<0x4f4ed0>(p, packet);
        }
        k.w32(kJoinTicks, k.r32(kJoinTicks) % 6);
        return;
    }
    case 1: {
        const u32 sum = k.r32(kJoinTicks) + k.external(kFrameTicks);
        k.w32(kJoinTicks, sum > 6 ? sum % 6 : sum);
        const u32 host = k.r32(session + 0x5C), id = k.r16(own);
        bool unheard = false;
        for (u32 i = 0; i < player_count(k, session) && !unheard; ++i) {
            const u32 p = player_at(k, session, i);
            unheard = p != host && k.r16(p) < id && k.r8(p + kConfirmed) == 0;
        }
        if (!unheard) {
            k.w32(own + kSubState, 0);
            return;
        }
        const i32 left = static_cast<i32>(k.r32(session + 0xA8)) - static_cast<i32>(k.external(kFrameTicks));
        k.w32(session + 0xA8, static_cast<u32>(left));
        // A session that names no host record has no one to leave.
        if (left < 1 && host != 0) k.template method<0x4f4cd0>(host, 0u);
        return;
    }
    case 2: {
        if (static_cast<i32>(k.r32(session + 0x54)) == -1) return;
        const u32 id = k.r16(own), listed = bounded(k, session + 0x54, kMostRequired);
        for (u32 r = 0; r < listed; ++r) {
            const u32 wanted = k.r16(session + 0x40 + 2 * r);
            if (wanted > id) continue;
            bool present = false;
            for (u32 i = 0; i < player_count(k, session) && !present; ++i) {
                const u32 p = player_at(k, session, i);
                present = k.r16(p) == wanted && k.r32(p + kState) != 0;
            }
            if (!present) return;
        }
        for (u32 i = 0; i < player_count(k, session); ++i) {
            const u32 p = player_at(k, session, i);
            if (p == own) {
                k.w32(own + kSubState, 1);
                k.w32(session + 0xA8, kJoinCountdown);
                return;
            }
            const u32 sub = k.r32(p + kSubState);
            if (sub == 1 || sub == 2) return;
        }
        return;
    }
    default: return;
    }
}
}  // namespace lanup

// 0x490940: the listener's frame. Without a running session, with a close
// asked or an event waiting, it only drains the socket (and closes when
// asked).
template <class S>
u32 F_490940(Ctx<S>& k, u32 self) {
    using namespace lantr;
    using namespace lanup;
    const u32 session = k.r32(kSession);
    if (session == 0 || k.r8(session + 5) == 0 || k.r8(self + 0x14) != 0 || k.r32(self + 4) > 1) {
        k.template method<0x490690>(self, 1u);
        if (k.r8(self + 0x14) != 0) k.template method<0x490530>(self, 1u);
        k.w32(kFrameCounter, 0);
        return 0;
    }
    k.template method<0x454060>(session);
    k.template method<0x490690>(self, 0u);
    k.template call<0x490810>();
    k.template method<0x4f4590>(k.r32(session + 0x58));
    const bool hosting = k.r8(session + 7) != 0;
    const u32 own = k.r32(session + 0x58);
    if (hosting)
        k.w32(own + kSubState, 0);
    else
        advance_join(k, session, own);

    if ((mode_flags(k) & 1) != 0) {
        const u32 state = k.r32(own + kState);
        if (state != 0 && state != 7) k.template call<0x4f51e0>();
    }
    k.w32(session + 0x94, k.r32(session + 0x94) + 1);
    k.w32(kUpdateCount, k.r32(kUpdateCount) + 1);
    for (u32 i = 0; i < player_count(k, session); ++i) {
        const u32 p = player_at(k, session, i);
        for (const u32 at : {kSinceMessage, kSinceFlush, kSinceStatus}) k.w32(p + at, k.r32(p + at) + 1);
    }
    const u32 state = k.r32(own + kState), sub = k.r32(own + kSubState);
    if (state == k.r32(session + 0x9C) && sub == k.r32(session + 0xA0)) {
        k.w32(session + 0x98, k.r32(session + 0x98) + 1);
    } else {
        k.w32(session + 0x9C, state);
        k.w32(session + 0xA0, sub);
        k.w32(session + 0x98, 0);
    }

    if (hosting) {
        k.template call<0x5163c0>();
        // A removal closes the list up; the list holds ten, so no more than
        // ten removals can be real.
        u32 removals = 0;
        for (u32 j = 0; j < player_count(k, session);) {
            const u32 p = player_at(k, session, j);
            if (p == k.r32(session + 0x58)) {
                ++j;
            } else if ((k.template call<0x5165f0>(p, j) & 0xFF) != 0) {
                ++j;
            } else {
                k.template method<0x454bb0>(session, p);
                if (++removals == kMostPlayers) break;
            }
        }
    } else if ((k.template call<0x515800>() & 0xFF) == 0) {
        if (session == kLanSession)
            k.template method<0x438510>(kLobbyClass);
        else
            k.template method<0x4305b0>(kLobby);
        const u32 kind = k.r32(self + 4);
        if (kind > 1) return kind;
        k.template method<0x48f8e0>(self + 4);
        const u32 own_state = k.r32(k.r32(session + 0x58) + kState);
        k.w32(self + 4, 7);
        k.w32(self + 8, own_state == 0 ? 9 : own_state == 7 ? 8 : 10);
        return own_state;
    }

    if ((mode_flags(k) & 2) != 0) {
        const bool taken = (k.template method<0x490290>(kModeRecord) & 0xFF) != 0;
        if (taken || (static_cast<i32>(k.r32(kStartGeneration)) > static_cast<i32>(k.r32(kStartHandled)) &&
                      (k.template call<0x4904e0>() & 0xFF) != 0))
            k.template method<0x4541f0>(session);
    }

    const u32 packet = kStatePacket;
    k.w16(packet + 0x14, k.r32(packet + 8) & 0xFFFF);
    k.w8(packet + 0x16, 0);
    k.template method<0x491890>(packet);
    Locals locals(k.c, 4);
    put_value(k, packet, locals.at(0), 25, 1);
    k.template method<0x4f4790>(k.r32(session + 0x58), packet);
    const i32 before = static_cast<std::int16_t>(k.r16(packet + 0x14));
    if (k.r8(packet + 0x16) != 0 || static_cast<i32>(k.r32(packet + 8)) != before) {
        for (u32 i = 0; i < player_count(k, session); ++i) {
            const u32 p = player_at(k, session, i);
            if (p != k.r32(session + 0x58)) k.template method<0x4f4ed0>(p, packet);
        }
    }
    for (u32 i = 0; i < player_count(k, session); ++i) {
        const u32 p = player_at(k, session, i);
        if (k.r32(p + 0x2A0) != 0 || (k.r32(p + kTailLength) != 0 && static_cast<i32>(k.r32(p + kSinceFlush)) > 7))
            k.template method<0x4f4d80>(p);
    }
    const u32 frames = k.r32(kFrameCounter) + 1;
    k.w32(kFrameCounter, frames);
    return frames;
}

}  // namespace vlrx86::body
