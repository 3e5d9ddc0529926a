// The session service's side of the LAN lobby: the session search listener
// (its request, the host entries made from its reply, the probe round and
// the compaction of the hosts heard), and the withdraw listener that takes
// the host's announcement back.
#pragma once

#include "bridge/malformed_datagram.h"
#include "bridge/translation_kit.h"
#include "network/pc_network_services.h"
#include "translated/routines/lan_lobby/lan_lobby.h"
#include "translated/routines/netlib/netlib_lobby_records.h"

namespace vlrx86::body {

namespace lanmatch {
inline constexpr u32 kNetContext = 0x98A6FC, kSender = 4, kService = 8, kInfo = 12, kClient = 140;
inline constexpr u32 kHostCount = 0x659930, kHosts = 0x7DBDB8, kHostEntry = 144, kMostHosts = 25;
inline constexpr u32 kEntryIp = 32, kEntryAnswered = 136;
inline constexpr u32 kPublicIp = 0x7D68A0, kLocalIp = 0x7D6894, kConnectionClass = 0x659A54;
inline constexpr u32 kConnectionMatrix = 0x77C32C, kConnectionClasses = 3;
inline constexpr u32 kSearchFilter = 0x77FFF0, kAnyValue = 0x7FFFFFFF;
inline constexpr u32 kFrameTicks = 0x43FA00;
inline constexpr u32 kPort = 41455, kProbe = 18, kProbeLength = 11;
inline constexpr u32 kBufferBytes = 1304, kProbeBuffer = 20, kPlayerBytes = 2160, kPlayerAddress = 580;
inline constexpr u32 kPlayerReset = 0x433270;
inline constexpr u32 kListBytes = 6408;
// The search object's fields and its outcomes.
inline constexpr u32 kSearchVtable = 0x627D50, kSearchRequest = 20, kWaitTicks = 24, kProbeTicks = 28, kPhase = 32;
inline constexpr u32 kSearchFailed = 23;
inline constexpr i32 kRequestWait = 1200, kHeardWait = 240, kProbeRound = 4;
// The withdraw object's fields and its outcome.
inline constexpr u32 kWithdrawVtable = 0x627D40, kWithdrawRequest = 20, kHostSlot = 24, kWithdrawTicks = 28;
inline constexpr u32 kWithdrawFailed = 12, kQueryPollCode = 0x98AB04;
// The search's request record.
inline constexpr u32 kQueryVtable = 0x627FC0, kQueryBytes = 64, kQueryCriteria = 12;

template <class S>
u32 frame_ticks(Ctx<S>& k) {
    return k.external(kFrameTicks);
}
template <class S>
void release_request(Ctx<S>& k, u32 word) {
    const u32 handle = k.r32(word);
    if (handle == 0) return;
    k.template method<0x525f80>(handle);
    k.w32(word, 0);
}
// The event record cleared and a failure stored.
template <class S>
void fail(Ctx<S>& k, u32 self, u32 param) {
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 2);
    k.w32(self + 8, param);
}
// A connection's own-address array copied into a local array; an array
// whose storage did not come counts no element.
template <class S>
void copy_addresses(Ctx<S>& k, u32 connection, u32 copy) {
    const u32 addresses = k.template method<0x524380>(connection);
    const u32 capacity = k.r32(addresses + 4), count = k.r32(addresses + 8);
    const u32 block = k.external(kAllocEntry, capacity * 8);
    k.w32(copy, block);
    k.w32(copy + 4, capacity);
    k.w32(copy + 8, block != 0 ? count : 0);
    if (block != 0) k.template call_pops<0x433a40>(block, k.r32(addresses), count);
}
// The IPv4 word of the public address of a connection held at `member`
// of `owner` (a reference taken and dropped around the copy).
template <class S>
u32 public_ip(Ctx<S>& k, u32 owner, bool session_info, u32 reference, u32 address) {
    if (session_info)
        k.template method<0x5277f0>(owner, reference);
    else
        k.template method<0x5300e0>(owner, reference);
    k.template method<0x524d00>(address, k.template method<0x56f230>(k.r32(reference)));
    k.template method<0x55e5d0>(reference);
    return k.template method<0x48c360>(address);
}
}  // namespace lanmatch

// ---- The search request and the host entries ------------------------------------

// 0x433760: the search submitted with the player's choices as criteria
// (a negative choice: any value), for at most 25 sessions; `code` 1 when a
// request went out, the record left cleared otherwise.
template <class S>
void F_433760(Ctx<S>& k, u32 search) {
    using namespace lanmatch;
    Locals query(k.c, kQueryBytes);
    k.template method<0x527d40>(query.base, 1u, kMostHosts);
    k.w32(query.base, kQueryVtable);
    for (u32 j = 0; j < 13; ++j) {
        const i32 choice = static_cast<i32>(k.r32(kSearchFilter + 4 * j));
        k.w32(query.base + kQueryCriteria + 4 * j, choice >= 0 ? static_cast<u32>(choice) : kAnyValue);
    }
    const u32 ctx = k.r32(kNetContext);
    k.w32(ctx + kSender, k.template method<0x526670>(k.r32(ctx + kClient)));
    const u32 handle = k.template method<0x526320>(k.r32(ctx + kSender), query.base);
    k.w32(search + kSearchRequest, handle);
    k.template method<0x48f8e0>(search + 4);
    if (handle != 0) k.w32(search + 4, 1);
    k.template method<0x527dd0>(query.base);
}

// 0x433320 (listed session in ECX): one entry of the host table from a
// listed session, reached at its first own address when it shares this
// machine's public address and at its public one otherwise; a session with
// no own address, or behind another public address that the connection
// classes do not allow, is given back. Connection classes other than 0 to
// 2 allow nothing. AL 1 always.
template <class S>
Al F_433320(Ctx<S>& k, u32 info) {
    using namespace lanmatch;
    const i32 listed = static_cast<i32>(k.r32(kHostCount));
    if (listed >= static_cast<i32>(kMostHosts)) return {1};
    k.w32(kHostCount, static_cast<u32>(listed + 1));
    const u32 entry = kHosts + kHostEntry * static_cast<u32>(listed);
    k.w8(entry + kEntryAnswered, 0);
    Locals local(k.c, 4 + 12 + 16);
    const u32 reference = local.at(0), copy = local.at(4), host_local = local.at(16), host_public = local.at(20),
              own_public = local.at(24), chosen = local.at(28);
    k.template method<0x5277f0>(info, reference);
    copy_addresses(k, k.r32(reference), copy);
    k.template method<0x55e5d0>(reference);
    if (k.r32(copy + 8) == 0) {
        k.w32(kHostCount, k.r32(kHostCount) - 1);
    } else {
        k.template method<0x524d00>(host_local, k.template method<0x4339a0>(copy, 0u));
        const u32 theirs = public_ip(k, info, true, reference, host_public);
        const u32 ours = public_ip(k, k.r32(k.r32(kNetContext) + kService), false, reference, own_public);
        const bool same = theirs == ours;
        bool allowed = same;
        if (!same) {
            const u32 mine = k.r32(kConnectionClass), host = k.r32(info + 76 + 4 * 12);
            allowed = mine < kConnectionClasses && host < kConnectionClasses &&
                      k.r16(kConnectionMatrix + 2 * (mine + kConnectionClasses * host)) != 0;
        }
        if (!allowed) {
            k.w32(kHostCount, k.r32(kHostCount) - 1);
        } else {
            k.w32(entry, 0);
            k.w32(entry + 4, 0);
            for (u32 i = 0; i < 2; ++i) k.w32(entry + 8 + 4 * i, k.r32(info + 4 + 4 * i));
            for (u32 i = 0; i < 4; ++i) k.w32(entry + 16 + 4 * i, k.r32(info + 12 + 4 * i));
            k.template method<0x524cd0>(chosen);
            k.template method<0x524d00>(chosen, same ? host_local : host_public);
            k.w32(entry + kEntryIp, k.template method<0x48c360>(chosen));
            k.w32(entry + 36, k.template method<0x5274d0>(info) & 0xFF);
            k.w32(entry + 40, k.template method<0x5274f0>(info) & 0xFF);
            k.w32(entry + 44, (k.template method<0x527540>(info) & 0xFF) + (k.template method<0x527510>(info) & 0xFF));
            k.template call_pops<0x431ce0>(kit::Eax{info}, entry + 48);
            k.template call_pops<0x431db0>(kit::Eax{info}, entry + 65);
            k.w8(entry + 82, k.r32(info + 36) != 0 ? 1 : 0);
            for (u32 j = 0; j < 13; ++j) k.w32(entry + 84 + 4 * j, k.r32(info + 76 + 4 * j));
        }
        for (const u32 a : {chosen, own_public, host_public, host_local}) k.template method<0x524cf0>(a);
    }
    k.template method<0x433a00>(copy);
    return {1};
}

// 0x433690: only the entries whose host answered kept, in their order;
// the new count.
template <class S>
u32 F_433690(Ctx<S>& k) {
    using namespace lanmatch;
    const u32 cookie = k.guard_load();
    u32 kept = 0;
    {
        Locals temporary(k.c, kHostEntry);
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kHostCount)); ++i) {
            const u32 entry = kHosts + kHostEntry * i;
            if (k.r8(entry + kEntryAnswered) == 0) continue;
            k.template method<0x5240c0>(temporary.base + 8);
            k.template method<0x524120>(temporary.base + 16);
            k.copy(temporary.base, entry, kHostEntry);
            k.copy(kHosts + kHostEntry * kept, temporary.base, kHostEntry);
            ++kept;
        }
    }
    k.w32(kHostCount, kept);
    k.guard_check(cookie);
    return kept;
}

// ---- The session search ----------------------------------------------------------

// 0x432D00 (object in ESI): idle, no request, its counts 0.
template <class S>
u32 F_432d00(Ctx<S>& k, kit::Esi self) {
    using namespace lanmatch;
    k.template method<0x48f910>(self.value);
    k.w32(self, kSearchVtable);
    for (const u32 at : {kSearchRequest, kWaitTicks, kProbeTicks, kPhase}) k.w32(self + at, 0);
    return self;
}

// 0x432D20: the search stopped: its request released, the host table
// emptied, idle; the probe count kept.
template <class S>
void F_432d20(Ctx<S>& k, u32 self) {
    using namespace lanmatch;
    release_request(k, self + kSearchRequest);
    k.w32(kHostCount, 0);
    k.w32(self + kWaitTicks, 0);
    k.w32(self + kPhase, 0);
    k.template method<0x48f8e0>(self + 4);
}

// This machine's public and first own addresses from the service's
// connection. With no own address listed, the local address stays the one
// the session start chose; no element past the array is read.
template <class S>
void learn_own_addresses(Ctx<S>& k) {
    using namespace lanmatch;
    const u32 service = k.r32(k.r32(kNetContext) + kService);
    Locals local(k.c, 4 + 12 + 8);
    const u32 reference = local.at(0), copy = local.at(4), own = local.at(16), outside = local.at(20);
    k.template method<0x5300e0>(service, reference);
    copy_addresses(k, k.r32(reference), copy);
    k.template method<0x55e5d0>(reference);
    const bool have_own = k.r32(copy + 8) != 0;
    if (have_own) k.template method<0x524d00>(own, k.template method<0x4339a0>(copy, 0u));
    const u32 ip = public_ip(k, service, false, reference, outside);
    k.w32(kPublicIp, ip);
    if (have_own) k.w32(kLocalIp, k.template method<0x48c360>(own));
    k.template method<0x524cf0>(outside);
    if (have_own) k.template method<0x524cf0>(own);
    k.template method<0x433a00>(copy);
}

// One probe to every listed host not heard from yet: this machine's
// address to the host's on port 41455.
template <class S>
void probe_round(Ctx<S>& k) {
    using namespace lanmatch;
    Locals local(k.c, 2 * kPlayerBytes + 20 + kProbeBuffer + 4);
    const u32 own = local.at(0), target = local.at(kPlayerBytes), writer = local.at(2 * kPlayerBytes);
    const u32 buffer = writer + 20, cell = buffer + kProbeBuffer;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kHostCount)); ++i) {
        const u32 entry = kHosts + kHostEntry * i;
        if (k.r8(entry + kEntryAnswered) != 0) continue;
        for (const u32 player : {own, target}) {
            k.c.ecx = player;
            k.external(kPlayerReset);
        }
        lobby::writer_over(k, writer, buffer, kProbeBuffer);
        lobby::append_value(k, writer, cell, kProbeLength, 2);
        lobby::append_value(k, writer, cell, kProbe, 1);
        k.template method<0x4917a0>(own + kPlayerAddress, kPublicIp, kPort, 0u, kLocalIp);
        k.template method<0x4917d0>(own + kPlayerAddress, writer);
        k.template method<0x4917a0>(target + kPlayerAddress, entry + kEntryIp, kPort, 0u, 0u);
        k.template method<0x491b60>(writer, target + kPlayerAddress, 0u, 0u);
    }
}

// One datagram of the probe phase: a probe answer marks every entry of its
// sender's address as heard. A datagram too short to hold its type is
// dropped and counted.
template <class S>
void take_probe_answer(Ctx<S>& k) {
    using namespace lanmatch;
    Locals local(k.c, 24 + 12 + kBufferBytes);
    const u32 packet = local.at(0), sender = local.at(24), buffer = local.at(36);
    k.w32(packet, buffer);
    k.w32(packet + 4, 0);
    k.w32(packet + 8, kBufferBytes);
    k.w32(packet + 12, 0);
    k.w16(packet + 20, kPort);
    k.w16(sender + 4, kPort);
    if ((k.template method<0x491a90>(packet, 0u, sender, 0u) & 0xFF) == 0) return;
    const u32 esp = k.c.esp, ebx = k.c.ebx, esi = k.c.esi, edi = k.c.edi;
    try {
        if (k.r32(packet + 4) < 3)
            throw velora::platform::MalformedDatagram("malformed datagram: a probe answer without its type");
        if ((k.template call<0x433300>(kit::Esi{packet}) & 0xFF) == 0) return;
    } catch (const velora::platform::MalformedDatagram&) {
        // A read that threw left its frames on the guest stack.
        k.c.esp = esp;
        k.c.ebx = ebx, k.c.esi = esi, k.c.edi = edi;
        ++velora::platform::native_network_stats().dropped;
        return;
    }
    const u32 ip = k.r32(sender);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kHostCount)); ++i)
        if (k.r32(kHosts + kHostEntry * i + kEntryIp) == ip) k.w8(kHosts + kHostEntry * i + kEntryAnswered, 1);
}

// 0x432D50: one frame of the search. Phase 1 submits the request and
// turns the reply's sessions into host entries; phase 2 listens for the
// listed hosts and probes those not heard; phase 3 keeps the hosts heard.
// Nothing goes on while the library's connection is not ready, and the
// whole search fails after 1,200 ticks without a reply.
template <class S>
void F_432d50(Ctx<S>& k, u32 self) {
    using namespace lanmatch;
    if (k.r32(self + 4) != 1) return;
    const u32 cookie = k.guard_load();
    const u32 ctx = k.r32(kNetContext);
    if (k.template method<0x526d10>(k.r32(ctx + kClient)) == 2) {
        const u32 phase = k.r32(self + kPhase);
        if (phase == 2) {
            bool round = false;
            if (static_cast<i32>(k.r32(self + kProbeTicks)) > kProbeRound) {
                probe_round(k);
                k.w32(self + kProbeTicks, 0);
                round = true;
            }
            k.w32(self + kProbeTicks, k.r32(self + kProbeTicks) + frame_ticks(k));
            if (round || static_cast<i32>(k.r32(self + kWaitTicks)) > kHeardWait)
                k.w32(self + kPhase, 3);
            else
                take_probe_answer(k);
        } else if (phase == 1) {
            if (k.r32(self + kSearchRequest) == 0) k.template call_pops<0x433760>(self);
            const u32 request = k.r32(self + kSearchRequest);
            if (request != 0 && k.template method<0x48c360>(request) == 2) {
                Locals list(k.c, kListBytes);
                k.template call_pops<0x437d40>(list.base);
                if ((k.template method<0x526340>(k.r32(ctx + kSender), request, list.base) & 0xFF) == 0) {
                    fail(k, self, kSearchFailed);
                } else {
                    k.w32(kHostCount, 0);
                    if (static_cast<i32>(k.r32(list.base + 4)) > 0) {
                        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(list.base + 4)); ++i)
                            k.template method<0x433320>(list.base + 8 + 128 * i);
                    } else {
                        k.template method<0x48f8e0>(self + 4);
                    }
                    k.w32(self + kWaitTicks, 0);
                    learn_own_addresses(k);
                    k.w32(self + kPhase, 2);
                }
                release_request(k, self + kSearchRequest);
                k.template call_pops<0x433210>(list.base);
            }
        } else {
            k.template call<0x433690>();
            k.w32(self + kPhase, 0);
            k.template method<0x48f8e0>(self + 4);
        }
    }
    const u32 waited = k.r32(self + kWaitTicks) + frame_ticks(k);
    k.w32(self + kWaitTicks, waited);
    if (static_cast<i32>(waited) > kRequestWait) {
        fail(k, self, kSearchFailed);
        release_request(k, self + kSearchRequest);
    }
    k.guard_check(cookie);
}

// ---- The withdraw ------------------------------------------------------------------

// 0x432A90 (object in ESI): no request; the slot and the count as the
// zeroed storage leaves them.
template <class S>
u32 F_432a90(Ctx<S>& k, kit::Esi self) {
    using namespace lanmatch;
    k.template method<0x48f910>(self.value);
    k.w32(self, kWithdrawVtable);
    k.w32(self + kWithdrawRequest, 0);
    return self;
}

// 0x432AB0: the request released and the record cleared; the slot and
// the count kept.
template <class S>
void F_432ab0(Ctx<S>& k, u32 self) {
    lanmatch::release_request(k, self + lanmatch::kWithdrawRequest);
    k.template method<0x48f8e0>(self + 4);
}

// 0x432C60: this machine's announcement to be withdrawn.
template <class S>
void F_432c60(Ctx<S>& k, u32 self) {
    k.w32(self + lanmatch::kHostSlot, 0xFFFFFFFF);
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 1);
}

// The withdraw request naming a session id, sent while the query poll's
// listener is idle or busy (code 0 or 1).
template <class S>
void withdraw_request(Ctx<S>& k, u32 self, u32 id) {
    using namespace lanmatch;
    const u32 ctx = k.r32(kNetContext);
    k.w32(ctx + kSender, k.template method<0x526670>(k.r32(ctx + kClient)));
    const u32 handle = k.template method<0x526040>(k.r32(ctx + kSender), 0u, id);
    k.w32(self + kWithdrawRequest, handle);
    k.template method<0x48f8e0>(self + 4);
    if (handle != 0) k.w32(self + 4, 1);
}

// 0x432BF0 (object in EAX and ESI): the request for this machine's
// announced session.
template <class S>
void F_432bf0(Ctx<S>& k, kit::Eax self) {
    using namespace lanmatch;
    if (k.r32(kQueryPollCode) > 1) return;
    withdraw_request(k, self.value, k.r32(kNetContext) + kInfo + 4);
}

// 0x432C80 (object in EAX and ESI): the request for the session of the
// host table's entry `host_slot`.
template <class S>
void F_432c80(Ctx<S>& k, kit::Eax self) {
    using namespace lanmatch;
    if (k.r32(kQueryPollCode) > 1) return;
    withdraw_request(k, self.value, kHosts + 8 + kHostEntry * k.r32(self + kHostSlot));
}

// 0x432AD0: one frame of the withdraw: the request sent once the
// connection is ready, its reply read (`code` 0, or 2 with 12 when
// refused), and a failure after 1,200 ticks.
template <class S>
void F_432ad0(Ctx<S>& k, u32 self) {
    using namespace lanmatch;
    if (k.r32(self + 4) != 1) return;
    const u32 ctx = k.r32(kNetContext);
    if (k.template method<0x526d10>(k.r32(ctx + kClient)) == 2) {
        if (k.r32(self + kWithdrawRequest) == 0) {
            if (static_cast<i32>(k.r32(self + kHostSlot)) < 0)
                k.template call<0x432bf0>(kit::Eax{self}, kit::Esi{self});
            else
                k.template call<0x432c80>(kit::Eax{self}, kit::Esi{self});
        }
        const u32 request = k.r32(self + kWithdrawRequest);
        if (request != 0 && k.template method<0x48c360>(request) == 2) {
            if ((k.template method<0x526340>(k.r32(k.r32(kNetContext) + kSender), request, 0u) & 0xFF) != 0)
                k.template method<0x48f8e0>(self + 4);
            else
                fail(k, self, kWithdrawFailed);
            release_request(k, self + kWithdrawRequest);
            k.w32(self + kWithdrawTicks, 0);
        }
    }
    const u32 waited = k.r32(self + kWithdrawTicks) + frame_ticks(k);
    k.w32(self + kWithdrawTicks, waited);
    if (static_cast<i32>(waited) > kRequestWait) {
        fail(k, self, kWithdrawFailed);
        release_request(k, self + kWithdrawRequest);
        k.w32(self + kWithdrawTicks, 0);
    }
}

}  // namespace vlrx86::body
