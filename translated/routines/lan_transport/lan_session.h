// The LAN game session: the network service object and its host
// description, the session object with its chain of listeners, the guest
// object's connect step, update and host reply, the listener's join frame
// and the blank player record.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_lobby_requests.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace lansess {
inline constexpr u32 kSession = 0x98A650, kGuest = 0x98A628, kServiceWord = 0x98A6FC;
inline constexpr u32 kSessionVtable = 0x627EB8, kGuestVtable = 0x627EA4, kDescriptionVtable = 0x627C78,
                     kHostReplyVtable = 0x627FB0, kWriterVtable = 0x627C48;
inline constexpr u32 kCurrent = 0x7D68AC, kFirstRegistered = 0x7D68B0, kLobbyState = 0x7D68D8;
inline constexpr u32 kEventObject = 0x830BF0, kClosingEvent = 0x988F00;
inline constexpr u32 kHosts = 0x7DBDB8, kHostEntry = 144, kHostCount = 0x659930, kHostCursor = 0x659934,
                     kMostHosts = 25;
inline constexpr u32 kTargetIdentity = 0x7DCBC8, kTargetIp = 0x7D689C, kTargetPort = 0x7D6898, kPort = 41455;
inline constexpr u32 kNew = 0x5802CF, kFree = 0x5801A7;
// The chain of a registered session, in the order of its walks.
inline constexpr u32 kListeners[] = {0x98AB70, 0x98AB00, 0x98AAE0, 0x988ED4, 0x988EFC, 0x988F1C,
                                     0x988F40, 0x98A708, 0x98AAA0, 0x98A628, 0x830BEC};

// An event record reset to {0, 0, -1}, then given its code and detail.
template <class S>
void session_post(Ctx<S>& k, u32 record, u32 code, u32 detail) {
    k.template method<0x48f8e0>(record);
    k.w32(record, code);
    k.w32(record + 4, detail);
}

// The host description's own words after the library part is built.
template <class S>
void session_description(Ctx<S>& k, u32 d) {
    k.template method<0x5276b0>(d);
    k.w32(d + 36, 0);
    for (u32 i = 0; i < 13; ++i) k.w32(d + 76 + 4 * i, 0);
    k.w32(d, kDescriptionVtable);
}
}  // namespace lansess

// ---- Network service object ---------------------------------------------------

// 0x435C70: the object with no reference and its host description built.
template <class S>
u32 F_435c70(Ctx<S>& k, u32 n) {
    k.w32(n, 0);
    lansess::session_description(k, n + 12);
    return n;
}

// 0x435CF0: the description destroyed and the reference dropped; the memory
// stays the caller's.
template <class S>
void F_435cf0(Ctx<S>& k, u32 n) {
    k.w32(n + 12, lansess::kDescriptionVtable);
    k.template method<0x527770>(n + 12);
    const u32 held = k.r32(n);
    if (held == 0) return;
    const u32 count = k.r32(held + 4) - 1;
    k.w32(held + 4, count);
    if (count == 0) {
        k.virtual_call(held, 0, 1u);
        k.w32(n, 0);
    }
}

// 0x435B90: the session's service object replaced by a new, empty one.
template <class S>
u32 F_435b90(Ctx<S>& k, u32 s) {
    using namespace lansess;
    const u32 old = k.r32(s + 172);
    if (old != 0) {
        k.template method<0x435cf0>(old);
        k.external(kFree, old);
    }
    u32 n = k.external(kNew, 168u);
    if (n != 0) n = k.template call_pops<0x435c70>(n);
    k.w32(s + 172, n);
    if (n == 0) return 0;
    for (u32 at : {4u, 8u, 140u, 144u, 148u, 152u, 156u, 160u, 164u}) k.w32(n + at, 0);
    return n;
}

// ---- Session object -------------------------------------------------------------

// 0x435B70 (object in ESI): the session base, then the game session's class.
template <class S>
u32 F_435b70(Ctx<S>& k, kit::Esi o) {
    k.c.ecx = o;
    k.external(0x4545D0);
    k.w32(o, lansess::kSessionVtable);
    k.w32(o + 172, 0);
    return o;
}

// 0x435AE0: the game session made current; the open itself is slot 3's,
// which gets this routine's stack and returns to its caller.
template <class S>
kit::Tail F_435ae0(Ctx<S>& k, u8 reset) {
    using namespace lansess;
    k.w32(kCurrent, kSession);
    k.w32(0x77FFEC, 1);
    if (reset != 0)
        for (u32 i = 0; i < 13; ++i) k.w32(0x77FFF0 + 4 * i, 0xFFFFFFFF);
    k.c.ecx = kSession;
    return k.jump_to(k.r32(k.r32(kSession) + 12));
}

// 0x435D60: the chain filled once, then every listener reset.
template <class S>
kit::Tail F_435d60(Ctx<S>& k, u32 s) {
    using namespace lansess;
    if (k.r32(s + 12) == 0)
        for (u32 l : lansess::kListeners) k.template method<0x453c10>(s, l);
    if (k.r32(kFirstRegistered) == 0) k.w32(kFirstRegistered, s);
    k.w8(s + 4, 0);
    k.w8(0x7D68BD, 0);
    k.c.ecx = s;
    return k.template jump<0x453c40>();
}

// 0x435E80: a leave goes through the base; a full close marks the session
// closing and releases it with the session as the argument.
template <class S>
kit::Tail F_435e80(Ctx<S>& k, u32 s, u8 full) {
    const u32 slot = k.entry_esp + 4;
    if (full == 0) {
        k.w8(0x7D68BF, 0);
        k.w32(slot, 0);
        k.c.ecx = s;
        return k.jump_to(0x453D20);
    }
    k.w8(0x7D68BF, 1);
    k.w8(s + 4, 1);
    k.w8(0x7D68BD, 0);
    if (k.r8(s + 5) != 0) k.virtual_call(s, 5);
    k.w32(slot, s);
    return k.template jump<0x435e20>();
}

// 0x435E20: the game session's listeners reset, the words naming it cleared
// and its service object destroyed.
template <class S>
void F_435e20(Ctx<S>& k, u32 s) {
    using namespace lansess;
    k.template method<0x453c40>(kSession);
    if (k.r32(kCurrent) == kSession) k.w32(kCurrent, 0);
    if (k.r32(kFirstRegistered) == kSession) k.w32(kFirstRegistered, 0);
    const u32 n = k.r32(s + 172);
    if (n == 0) return;
    k.template method<0x435cf0>(n);
    k.external(kFree, n);
    k.w32(s + 172, 0);
}

// 0x435EC0: while closing, the event that stands for the session; else the
// base's search of the chain.
template <class S>
kit::Tail F_435ec0(Ctx<S>& k, u32 s) {
    using namespace lansess;
    if (k.r8(s + 4) != 0) return k.done(k.r32(kClosingEvent) != 0 ? kClosingEvent : 0);
    k.c.ecx = s;
    return k.jump_to(0x453CD0);
}

// 0x435EE0: made current, then the host side's settings published.
template <class S>
kit::Tail F_435ee0(Ctx<S>& k, u32 s) {
    k.w32(lansess::kCurrent, s);
    k.c.ecx = 0x988ED4;
    return k.jump_to(0x431850);
}

// 0x435EF0: made current, and the listener at 0x988F1C armed.
template <class S>
void F_435ef0(Ctx<S>& k, u32 s) {
    k.w32(lansess::kCurrent, s);
    k.w32(0x988F34, 0);
    k.w32(0x988F3C, 1);
    k.template method<0x48f8e0>(0x988F20u);
    k.w32(0x988F20, 1);
}

// ---- Guest object and connect step ----------------------------------------------

// 0x4355D0 (object in ESI): a LAN listener of the guest's class, idle.
template <class S>
u32 F_4355d0(Ctx<S>& k, kit::Esi g) {
    k.template method<0x491ca0>(g.value);
    k.w32(g + 36, 0);
    k.w8(g + 32, 0);
    k.w32(g, lansess::kGuestVtable);
    return g;
}

// 0x491CC0: a LAN listener idle with its event cleared.
template <class S>
void F_491cc0(Ctx<S>& k, u32 l) {
    k.w32(l + 20, 0);
    k.template method<0x48f900>(l);
}

// 0x4355F0: inactive, then the listener's close; the host index and a
// pending handle stay.
template <class S>
void F_4355f0(Ctx<S>& k, u32 g) {
    k.w8(g + 32, 0);
    k.template method<0x491cc0>(g);
}

// 0x526120: the host lookup, service 5 operation 4: the byte 0 and the 8
// bytes at `p` as a blob; the handle, or 0 when none was free.
template <class S>
u32 F_526120(Ctx<S>& k, u32 c, u32 p) {
    Locals local(k.c, nlq::kStreamBytes + 8);
    const u32 stream = local.base, handle = local.at(nlq::kStreamBytes), cell = local.at(nlq::kStreamBytes + 4);
    k.template method<0x523a50>(stream, 0u, 1u);
    k.w32(cell, 0);
    put_field(k, stream, nlq::kTagU8, cell, 8);
    k.template method<0x523cd0>(stream, nlq::kTagBlob);
    k.w32(cell, 8);
    put_field(k, stream, nlq::kTagU32, cell, 32);
    k.template method<0x5236e0>(stream, p, 64u);
    k.w32(handle, 0);
    k.w32(c + 4, k.template method<0x52e620>(k.r32(c), handle, 5u, 4u, stream));
    k.template method<0x523520>(stream);
    return k.r32(handle);
}

// 0x4359F0: a host from the table is known at once; a negative index asks
// the library. An index past the table's 25 entries is refused as a refused
// lookup is, without a copy.
template <class S>
void F_4359f0(Ctx<S>& k, u32 g) {
    using namespace lansess;
    const std::int32_t i = static_cast<std::int32_t>(k.r32(g + 28));
    if (i < 0) {
        const u32 n = k.r32(kServiceWord);
        k.c.ecx = k.r32(n + 140);
        k.w32(n + 4, k.external(0x526670, kit::Eax{n}));
        const u32 h = k.template method<0x526120>(k.r32(n + 4), 0x989328u);
        k.w32(g + 36, h);
        if (h != 0)
            lansess::session_post(k, g + 4, 1, 0);
        else
            lansess::session_post(k, g + 4, 7, 15);
        k.w32(g + 20, 1);
        return;
    }
    if (static_cast<u32>(i) >= kMostHosts) {
        lansess::session_post(k, g + 4, 7, 15);
        k.w32(g + 20, 1);
        return;
    }
    const u32 e = kHosts + kHostEntry * static_cast<u32>(i);
    for (u32 w = 0; w < 6; ++w) k.w32(kTargetIdentity + 4 * w, k.r32(e + 8 + 4 * w));
    k.w32(kTargetIp, k.r32(e + 32));
    k.w32(kTargetPort, kPort);
    lansess::session_post(k, g + 4, 1, 0);
    k.w32(g + 20, 2);
}

// 0x491E50: nothing.
template <class S>
void F_491e50(Ctx<S>&, u32) {}

// 0x435F20: the host to join and the guest started through slot 3, or
// through the join target when not active.
template <class S>
void F_435f20(Ctx<S>& k, u32 s, u32 index, u8 active) {
    using namespace lansess;
    k.w32(kGuest + 28, index);
    k.w32(kCurrent, s);
    k.w8(kGuest + 32, active);
    k.w8(0x98A700, 0);
    if (active != 0) {
        k.virtual_call(kGuest, 3);
        k.c.ecx = kGuest;
        k.template call_pops<0x491e50>(0u);
    } else {
        k.template method<0x491e60>(kGuest);
    }
}

// ---- Guest update and host reply ----------------------------------------------

// 0x437A40: the reply item base, then a host description behind the vtable.
template <class S>
u32 F_437a40(Ctx<S>& k, u32 x) {
    k.template method<0x5272b0>(x);
    k.w32(x, lansess::kHostReplyVtable);
    lansess::session_description(k, x + 4);
    k.w8(x + 132, 0);
    return x;
}

// 0x435990: the description's and the base's destructors.
template <class S>
void F_435990(Ctx<S>& k, u32 x) {
    k.w32(x + 4, lansess::kDescriptionVtable);
    k.template method<0x527770>(x + 4);
    k.template method<0x5272c0>(x);
}

// 0x435600: the guest's per-frame step: the lookup's reply read and the
// address to join chosen, then the join.
template <class S>
u32 F_435600(Ctx<S>& k, u32 g) {
    using namespace lansess;
    const u32 state = k.r32(g + 20);
    if (state == 2) {
        k.w32(g + 20, 5);
        return 0;
    }
    if (state != 1) {
        const u32 r = k.template method<0x491cd0>(g);
        if (k.r32(g + 20) == 7) k.w8(g + 32, 0);
        return r;
    }
    const u32 h = k.r32(g + 36);
    if (h == 0) return 0;
    const u32 status = k.template method<0x48c360>(h);
    if (status != 2) return status;
    const u32 n = k.r32(kServiceWord);
    // The reply, the address list, one holder and four address records.
    Locals local(k.c, 136 + 16 + 4 + 16 + 4);
    const u32 x = local.base, list = local.at(136), holder = local.at(152), a1 = local.at(156), a2 = local.at(160),
              a3 = local.at(164), a4 = local.at(168), buffer = local.at(172);
    k.template call_pops<0x437a40>(x);
    bool failed = true;
    if ((k.template method<0x526340>(k.r32(n + 4), h, x) & 0xFF) == 0) {
        const u32 word = k.template method<0x48f4e0>(k.r32(n + 4));
        k.external(0x58171F, buffer, 4u, 0x627D4Cu, word);
        lansess::session_post(k, g + 4, 7, 9);
    } else if (k.r8(x + 132) == 0) {
        lansess::session_post(k, g + 4, 7, 13);
    } else {
        std::int32_t places = k.template method<0x5274d0>(x + 4) & 0xFF;
        if ((k.virtual_call(g, 4) & 0xFF) != 0) places += k.template method<0x5274f0>(x + 4) & 0xFF;
        if (places <= 0) {
            lansess::session_post(k, g + 4, 7, 5);
        } else {
            const u32 id = k.template method<0x535ef0>(x + 4);
            for (u32 w = 0; w < 2; ++w) k.w32(kTargetIdentity + 4 * w, k.r32(id + 4 * w));
            const u32 value = k.template method<0x535cd0>(x + 4);
            for (u32 w = 0; w < 4; ++w) k.w32(kTargetIdentity + 8 + 4 * w, k.r32(value + 4 * w));
            k.template method<0x5277f0>(x + 4, holder);
            k.template method<0x433940>(list, k.external(0x524380, kit::Ecx{k.r32(holder)}));
            k.template method<0x55e5d0>(holder);
            // A reply without an address offers nothing to join: no element
            // is read past the list.
            if (k.r32(list + 8) == 0) {
                k.template method<0x433a00>(list);
                lansess::session_post(k, g + 4, 7, 9);
            } else {
                const u32 first = k.template method<0x4339a0>(list, 0u);
                k.template method<0x570ac0>(first);
                k.template method<0x524d00>(a1, first);
                k.template method<0x5277f0>(x + 4, holder);
                k.template method<0x524d00>(a2, k.template method<0x56f230>(k.r32(holder)));
                k.template method<0x55e5d0>(holder);
                k.template method<0x5300e0>(k.r32(n + 8), holder);
                k.template method<0x524d00>(a3, k.template method<0x56f230>(k.r32(holder)));
                k.template method<0x55e5d0>(holder);
                k.template method<0x524cd0>(a4);
                const bool same = k.template method<0x48c360>(a2) == k.template method<0x48c360>(a3);
                k.w32(a4, k.r32(same ? a1 : a2));
                k.w32(kTargetIp, k.r32(a4));
                k.w32(kTargetPort, kPort);
                k.w32(g + 20, 2);
                for (u32 a : {a4, a3, a2, a1}) k.template method<0x524cf0>(a);
                k.template method<0x433a00>(list);
                failed = false;
            }
        }
    }
    if (failed) k.w32(kLobbyState, 32);
    k.template method<0x525f80>(h);
    k.w32(g + 36, 0);
    k.template call_pops<0x435990>(x);
    return 0;
}

// ---- Join frame -------------------------------------------------------------------

// 0x491CD0: state 5 takes a player record for the host at the target
// address; state 6 waits for the join, a failure or the 601st frame.
template <class S>
u32 F_491cd0(Ctx<S>& k, u32 l) {
    using namespace lansess;
    const u32 s = k.r32(kCurrent);
    const u32 state = k.r32(l + 20);
    if (state == 5) {
        k.virtual_call(s, 7, 0u);
        const u32 p = k.external(0x453DF0, kit::Ecx{s});
        if (p == 0) {
            // No record left for the host: the join fails as a timeout does.
            lansess::session_post(k, kEventObject, 7, 9);
            k.w32(l + 20, 0);
            k.template method<0x48f8e0>(l + 4);
            return 0;
        }
        k.w32(s + 92, p);
        k.template method<0x4917a0>(p + 580, kTargetIp, u32{k.r16(kTargetPort)}, 0u, 0u);
        k.w32(l + 20, 6);
        k.w32(l + 24, 0);
        return 0;
    }
    if (state != 6) return 0;
    const u32 own = k.r32(s + 88);
    if (own != 0 && k.r32(own + 8) != 0) {
        k.w32(l + 20, 7);
        k.template method<0x48f8e0>(l + 4);
        return 0;
    }
    if (k.r32(kEventObject) >= 2) {
        k.w32(l + 20, 0);
        k.template method<0x48f8e0>(l + 4);
        return 0;
    }
    const u32 waited = k.r32(l + 24) + 1;
    k.w32(l + 24, waited);
    if (static_cast<std::int32_t>(waited) <= 600) return 0;
    const u32 owner = k.external(0x4035F0);
    const u32 mode = k.external(0x442EF0, kit::Ecx{owner});
    if (mode != 7 || k.r32(0x68C81C) != 0) {
        lansess::session_post(k, kEventObject, 7, 9);
        k.w32(l + 20, 0);
        k.template method<0x48f8e0>(l + 4);
        return 0;
    }
    k.w32(l + 20, 0);
    k.template method<0x48f8e0>(l + 4);
    std::int32_t i = static_cast<std::int32_t>(k.r32(kHostCursor)) + 1;
    k.w32(kHostCursor, static_cast<u32>(i));
    const std::int32_t count = static_cast<std::int32_t>(k.r32(kHostCount));
    const std::int32_t end = count < static_cast<std::int32_t>(kMostHosts) ? count : kMostHosts;
    for (; i < end; ++i)
        if (i >= 0 && k.r32(kHosts + kHostEntry * static_cast<u32>(i) + 36) != 0) break;
    k.w32(kHostCursor, static_cast<u32>(i));
    if (i >= 0 && i < end) {
        k.w32(0x659938, static_cast<u32>(count));
        k.w32(0x65993C, static_cast<u32>(i));
        k.external_pops(0x48FF00, 33u);
    } else {
        k.w32(0x659938, 0);
        k.w32(0x65993C, 0);
        k.external_pops(0x48FF00, 34u);
    }
    return 0;
}

// ---- Player record ------------------------------------------------------------------

// 0x433270: a blank player record whose writer takes 1,304 bytes behind it.
template <class S>
u32 F_433270(Ctx<S>& k, u32 r) {
    k.w16(r, 0);
    for (u32 at : {72u, 208u, 344u, 480u}) k.w16(r + at, 0);
    k.w16(r + 584, lansess::kPort);
    for (u32 at : {612u, 614u, 616u, 618u}) k.w16(r + at, 0);
    k.w32(r + 676, 1304);
    k.w32(r + 668, r + 684);
    k.w32(r + 680, 0);
    k.w32(r + 672, 0);
    k.w32(r + 664, lansess::kWriterVtable);
    k.w32(r + 2024, 0);
    return r;
}

}  // namespace vlrx86::body
