// The network library's processing chain: its construction with the
// handshake and answer stages, its per-update step, the handshake stage's
// update with its request and probe senders, the handshake and answer
// tables' walks, erasures and listeners, the answer stage's update with its
// entry and message records, the teardown, and the chain's receive, which
// takes datagrams off the socket and hands none on. One body per game
// routine, instantiated by every translation set that holds it.
#pragma once

#include <cmath>

#include "network/pc_network_services.h"
#include "translated/routines/netlib/netlib_links.h"
#include "translated/routines/netlib/netlib_session_layer.h"

namespace vlrx86::body {

namespace nchain {
// Classes.
inline constexpr u32 kChainVtable = 0x60B3C4, kHandshakeStageVtable = 0x60B794, kAnswerStageVtable = 0x60CF6C,
                     kAnswerInterfaceVtable = 0x60CF74, kAnswerFirstVtable = 0x60AD78;
// Chain members.
inline constexpr u32 kSocket = 0x04, kHandshake = 0x08, kClientMap = 0xD0, kClientCrypto = 0xD4, kBudget = 0xD8,
                     kSessions = 0xE0, kConnections = 0xF8, kAnswer = 0x110, kStages = 0x1A0;
// Handshake stage members.
inline constexpr u32 kStageBudget = 0x04, kContacts = 0x08, kContactCount = 0x10, kStageSocket = 0x14,
                     kHandshakes = 0x18, kBroadcastTimer = 0x30, kTagKey = 0x40;
// Handshake entry fields, and the node's key and link after the entry.
inline constexpr u32 kState = 0x00, kSource = 0x04, kTarget = 0x08, kFirstListener = 0x0C, kSecondListener = 0x10,
                     kAttempts = 0x14, kStamp = 0x18, kBudgetFlag = 0x1C, kSpan = 0x20, kEntryBytes = 0x30,
                     kHandshakeKey = 0x30, kHandshakeNext = 0x34;
// Answer stage members, answer entry fields and the node's key and link.
inline constexpr u32 kRate = 0x08, kAnswerSocket = 0x0C, kAnswerStage = 0x10, kAnswerBudget = 0x14,
                     kRefillTimer = 0x20, kNotice = 0x38, kRecordMap = 0x5C, kAnswers = 0x74;
inline constexpr u32 kAnswerObject = 0x00, kAnswerRecord = 0x04, kAnswerListener = 0x1C, kAnswerTo = 0x20,
                     kSends = 0x28, kAnswerTimer = 0x30, kAnswerKey = 0x40, kAnswerNext = 0x44, kAnswerEntryBytes = 64;
// Endpoint fields.
inline constexpr u32 kEndpointAddresses = 0x08, kEndpointPrimary = 0x14, kEndpointId = 0x1C;
// Limits in the game's data.
inline constexpr u32 kBroadcastInterval = 0x6282B8, kOverallLimit = 0x6282D4, kResendInterval = 0x6280F0,
                     kRefillPeriod = 0x5B0068, kUnsignedCorrection = 0x628070;
// Log texts.
inline constexpr u32 kStepFile = 0x60B004, kStepFunction = 0x60B378, kStepChannel = 0x60B01C;
inline constexpr u32 kStageFile = 0x60B604, kStageFunction = 0x60B91C, kRequestFunction = 0x60B6A8,
                     kProbeFunction = 0x60B7C8, kStageChannel = 0x5ECFB0, kSerialiseFailed = 0x5ED400;
inline constexpr u32 kAnswerFile = 0x60CAA8, kAnswerFunction = 0x60CE70;
// Wire sizes: an address text, the IP and UDP headers charged on every
// datagram, the answer message, the most sends an answer entry gets.
inline constexpr u32 kAddressText = 22, kLongText = 100, kHeaderBytes = 28, kAnswerWire = 17, kAnswerTries = 4;
inline constexpr u32 kReceiveRoom = 1304, kReceivesPerCall = 256;
inline constexpr u32 kNoMore = 0xFFFFFFFE;
inline constexpr u32 kNoAddress = 0xFF00FF00;
}  // namespace nchain

// ---- Handshake and answer tables --------------------------------------------

// Both tables hash a key's four bytes in memory order, base 31.
inline u32 chain_key_hash(u32 key) {
    u32 h = 0;
    for (u32 i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
    return h;
}

// 0x569400, 0x56DA30: the node after *current in walk order (the rest of its
// chain, then the next non-empty bucket), 0 after the last.
template <class S, u32 KeyAt, u32 NextAt>
void key_map_advance(Ctx<S>& k, u32 self, u32 current) {
    const u32 node = k.r32(current);
    if (const u32 next = k.r32(node + NextAt); next != 0) {
        k.w32(current, next);
        return;
    }
    const u32 bucket = chain_key_hash(k.r32(node + KeyAt)) & (k.r32(self + kMapBuckets) - 1);
    k.w32(current, next_head(k, self, bucket + 1));
}

// 0x56A040, 0x56E2F0: the node of *key unlinked, its entry destroyed, the
// node freed; AL 1 when there was one.
template <class S, u32 KeyAt, u32 NextAt, u32 EntryDestructor>
Al key_map_erase(Ctx<S>& k, u32 self, u32 key_at) {
    const u32 key = k.r32(key_at);
    const u32 count = k.r32(self + kMapCount);
    u32 link = k.r32(self + kMapHeads) + 4 * (chain_key_hash(key) & (k.r32(self + kMapBuckets) - 1));
    u32 steps = 0;
    for (u32 node = k.r32(link); node != 0; link = node + NextAt, node = k.r32(node + NextAt)) {
        walk_step(k, steps, count);
        if (k.r32(node + KeyAt) != key) continue;
        k.w32(link, k.r32(node + NextAt));
        k.template method<EntryDestructor>(node);
        k.template call<0x523200>(node);
        k.w32(self + kMapCount, k.r32(self + kMapCount) - 1);
        return {1};
    }
    return {0};
}

// Every node of a table counted against its count, reading only. A walk that
// changes what it meets makes this pass first, so a chain that meets itself
// is refused before anything is sent, ticked or deleted.
template <class S>
void chain_table_walk(Ctx<S>& k, u32 table, u32 next_at) {
    const u32 count = k.r32(table + kMapCount);
    for (u32 i = 0, seen = 0; i < k.r32(table + kMapBuckets); ++i)
        for (u32 node = k.r32(k.r32(table + kMapHeads) + 4 * i); node != 0; node = k.r32(node + next_at))
            walk_step(k, seen, count);
}

// The first node of a table in walk order, or 0 when it is empty.
template <class S>
u32 key_map_first(Ctx<S>& k, u32 self) {
    return k.r32(self + kMapCount) == 0 ? 0 : next_head(k, self, 0);
}

// 0x56D9A0: the answer table's first node.
template <class S>
u32 F_56d9a0(Ctx<S>& k, u32 self) {
    return key_map_first(k, self);
}

// 0x5698F0: a handshake entry: its target, then its source.
template <class S>
void F_5698f0(Ctx<S>& k, u32 self) {
    release_word(k, self + nchain::kTarget);
    release_word(k, self + nchain::kSource);
}

// 0x569860: both listeners told with copies of the by-value reference,
// which is let go after; EAX = the second listener's answer, or 0.
template <class S>
u32 F_569860(Ctx<S>& k, u32 self, u32 reference) {
    take_reference(k, reference);
    k.virtual_call(k.r32(self + nchain::kFirstListener), 1, reference);
    u32 result = 0;
    if (const u32 second = k.r32(self + nchain::kSecondListener); second != 0) {
        take_reference(k, reference);
        result = k.virtual_call(second, 1, reference);
    }
    drop_reference(k, reference);
    return result;
}

// ---- Handshake message senders ----------------------------------------------

// 0x569350: a handshake message's two address records.
template <class S>
void F_569350(Ctx<S>& k, u32 self) {
    k.template method<0x524cf0>(self + 0x1C);
    k.template method<0x524cf0>(self + 0x14);
}

// Whether a budget-flagged entry may send now.
template <class S>
bool chain_budget_allows(Ctx<S>& k, u32 stage, u32 entry) {
    if (k.r8(entry + nchain::kBudgetFlag) == 0) return true;
    return k.template method<0x56f1d0>(k.r32(stage + nchain::kStageBudget), nlayer::kMessageBytes) != 0;
}

// The send counted on the entry: stamped now, one more attempt.
template <class S>
void chain_count_attempt(Ctx<S>& k, u32 entry) {
    k.template method<0x566480>(entry + nchain::kStamp);
    k.w32(entry + nchain::kAttempts, k.r32(entry + nchain::kAttempts) + 1);
}

// A budget-flagged entry's message charged at its wire size and headers.
template <class S>
void chain_charge_message(Ctx<S>& k, u32 stage, u32 entry, u32 message) {
    if (k.r8(entry + nchain::kBudgetFlag) == 0) return;
    const u32 size = k.template method<0x56f500>(message);
    k.template method<0x56f1e0>(k.r32(stage + nchain::kStageBudget), size + nchain::kHeaderBytes);
}

// 0x569B30: the handshake request (kind 10) to the first contact, carrying
// both endpoints' primary addresses under the association tag. AL 0 when
// the budget refuses, the send falls short or the tag cannot be made; a
// message without its tag is never sent.
template <class S>
Al F_569b30(Ctx<S>& k, u32 self, u32 entry) {
    lib_assert(k, k.r32(self + nchain::kContactCount) != 0,
               {nchain::kStageFile, nchain::kRequestFunction, 475, nsess::kAssertCategory, 0x60B704});
    if (!chain_budget_allows(k, self, entry)) return {0};
    chain_count_attempt(k, entry);
    const u32 source = k.r32(entry + nchain::kSource), target = k.r32(entry + nchain::kTarget);
    take_reference(k, source);
    take_reference(k, target);
    constexpr u32 kKind = 0, kSourceCopy = 4, kTargetCopy = 12, kMessage = 20, kTag = kMessage + nlayer::kMessageBytes,
                  kEnd = kTag + 12, kTexts = kEnd + 4, kBuffer = kTexts + 3 * 24,
                  kFrame = kBuffer + nsess::kDatagramRoom;
    Locals frame(k.c, kFrame);
    const u32 kind = frame.at(kKind), source_copy = frame.at(kSourceCopy), target_copy = frame.at(kTargetCopy),
              message = frame.at(kMessage), tag = frame.at(kTag), end = frame.at(kEnd), buffer = frame.at(kBuffer);
    const u32 id = k.r32(target + nchain::kEndpointId);
    k.template method<0x524ea0>(source_copy, source + nchain::kEndpointPrimary);
    k.template method<0x524ea0>(target_copy, target + nchain::kEndpointPrimary);
    k.fill(message, 0, nlayer::kMessageBytes);
    k.w8(kind, 10);
    k.template method<0x56f290>(message, kind, id, source_copy, target_copy);
    u8 result = 0;
    if (nsess::ok(k.template method<0x5691e0>(self, id, message + 0x14, message + 0x1C, tag))) {
        k.template method<0x56f300>(message, tag, nlayer::kTagBytes);
        k.w32(end, 0);
        const bool written =
            nsess::ok(k.template method<0x56f370>(message, buffer, nsess::kDatagramRoom, 0u, end));
        lib_assert(k, written,
                   {nchain::kStageFile, nchain::kRequestFunction, 506, nsess::kAssertCategory, nchain::kSerialiseFailed});
        chain_charge_message(k, self, entry, message);
        const u32 contact = k.template method<0x4339a0>(self + nchain::kContacts, 0u);
        if (k.virtual_call(k.r32(self + nchain::kStageSocket), 4, contact, buffer, k.r32(end)) == k.r32(end)) {
            const u32 texts[3] = {frame.at(kTexts), frame.at(kTexts + 24), frame.at(kTexts + 48)};
            k.template method<0x525000>(contact, texts[0], nchain::kAddressText);
            k.template method<0x525000>(message + 0x1C, texts[1], nchain::kAddressText);
            k.template method<0x525000>(message + 0x14, texts[2], nchain::kAddressText);
            session_log(k, nchain::kStageFile, nchain::kRequestFunction, 528u, nsess::kInfo, nchain::kStageChannel,
                        0x60B680u, texts[0], texts[1], texts[2]);
            result = 1;
        } else {
            session_log(k, nchain::kStageFile, nchain::kRequestFunction, 515u, nsess::kWarn, nchain::kStageChannel,
                        0x60B5E4u);
        }
    }
    k.template method<0x569350>(message);
    k.template method<0x524cf0>(target_copy);
    k.template method<0x524cf0>(source_copy);
    drop_reference(k, target);
    drop_reference(k, source);
    return {result};
}

// 0x56A2F0: a peer probe (kind 13) to every address of the target, its
// primary address last when valid; one budget test for all of them, each
// probe charged. AL 0 when the budget refuses or a send falls short.
template <class S>
Al F_56a2f0(Ctx<S>& k, u32 self, u32 entry) {
    if (!chain_budget_allows(k, self, entry)) return {0};
    chain_count_attempt(k, entry);
    const u32 source = k.r32(entry + nchain::kSource), target = k.r32(entry + nchain::kTarget);
    take_reference(k, source);
    take_reference(k, target);
    constexpr u32 kKind = 0, kSourceCopy = 4, kDestination = 12, kList = 20, kMessage = 32,
                  kTag = kMessage + nlayer::kMessageBytes, kEnd = kTag + 12, kText = kEnd + 4, kBuffer = kText + 24,
                  kFrame = kBuffer + nsess::kDatagramRoom;
    Locals frame(k.c, kFrame);
    const u32 kind = frame.at(kKind), source_copy = frame.at(kSourceCopy), destination = frame.at(kDestination),
              list = frame.at(kList), message = frame.at(kMessage), tag = frame.at(kTag), end = frame.at(kEnd),
              text = frame.at(kText), buffer = frame.at(kBuffer);
    const u32 id = k.r32(target + nchain::kEndpointId);
    const u32 source_first = k.template method<0x524390>(source + nchain::kEndpointAddresses, 0u);
    k.template method<0x524ea0>(source_copy, source_first);
    // The destinations: a copy of the target's list, its primary address
    // appended when valid.
    const u32 addresses = target + nchain::kEndpointAddresses;
    const u64 capacity = k.r32(addresses + 4);
    if (capacity * 8 > 0xFFFFFFFFull) throw kit::error(k.x86, "address array size beyond 32 bits");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(capacity * 8));
    if (block == 0 && capacity != 0) allocation_failed(k);
    const u32 copied = k.r32(addresses + 8);
    if (copied > capacity) throw kit::error(k.x86, "address array holds more than its capacity");
    k.w32(list, block);
    k.w32(list + 4, static_cast<u32>(capacity));
    k.w32(list + 8, copied);
    k.template call_pops<0x433a40>(block, k.r32(addresses), copied);
    if (nsess::ok(k.template method<0x524d50>(target + nchain::kEndpointPrimary))) {
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x524770>(list, 1u);
        k.template method<0x524ea0>(k.r32(list) + 8 * k.r32(list + 8), target + nchain::kEndpointPrimary);
        k.w32(list + 8, k.r32(list + 8) + 1);
    }
    u8 result = 1;
    for (u32 i = 0; i < k.r32(list + 8); ++i) {
        k.template method<0x524ea0>(destination, k.r32(list) + 8 * i);
        k.fill(message, 0, nlayer::kMessageBytes);
        k.w8(kind, 13);
        k.template method<0x56f290>(message, kind, id, source_copy, destination);
        if (!nsess::ok(k.template method<0x5691e0>(self, id, message + 0x14, message + 0x1C, tag))) {
            session_log(k, nchain::kStageFile, nchain::kProbeFunction, 466u, nsess::kWarn, nchain::kStageChannel,
                        0x60B79Cu);
        } else {
            k.template method<0x56f300>(message, tag, nlayer::kTagBytes);
            k.w32(end, 0);
            const bool written =
                nsess::ok(k.template method<0x56f370>(message, buffer, nsess::kDatagramRoom, 0u, end));
            lib_assert(k, written,
                       {nchain::kStageFile, nchain::kProbeFunction, 443, nsess::kAssertCategory, nchain::kSerialiseFailed});
            chain_charge_message(k, self, entry, message);
            if (k.virtual_call(k.r32(self + nchain::kStageSocket), 4, destination, buffer, k.r32(end)) == k.r32(end)) {
                k.template method<0x525000>(destination, text, nchain::kAddressText);
                session_log(k, nchain::kStageFile, nchain::kProbeFunction, 461u, nsess::kInfo, nchain::kStageChannel,
                            0x60B7B0u, text);
            } else {
                session_log(k, nchain::kStageFile, nchain::kProbeFunction, 452u, nsess::kWarn, nchain::kStageChannel,
                            0x60B5E4u);
                result = 0;
            }
        }
        k.template method<0x569350>(message);
        k.template method<0x524cf0>(destination);
    }
    for (u32 i = 0; i < k.r32(list + 8); ++i) k.template method<0x524cf0>(k.r32(list) + 8 * i);
    k.template call<0x523200>(k.r32(list));
    k.template method<0x524cf0>(source_copy);
    drop_reference(k, target);
    drop_reference(k, source);
    return {result};
}

// ---- Handshake stage update ----------------------------------------------------

template <class S>
void chain_stage_log(Ctx<S>& k, u32 line, u32 category, u32 format) {
    session_log(k, nchain::kStageFile, nchain::kStageFunction, line, category, nchain::kStageChannel, format);
}

// Every node still in a key list freed; the list's nodes link at +4.
template <class S>
void chain_free_keys(Ctx<S>& k, u32 list) {
    u32 steps = 0;
    const u32 count = k.r32(list + kListCount);
    for (u32 node = k.r32(list + kListHead); node != 0;) {
        walk_step(k, steps, count);
        const u32 next = k.r32(node + 4);
        k.template call<0x523200>(node);
        node = next;
    }
}

// Seconds of a timer routine's ST(0) answer, compared with a limit in the
// game's data: strictly greater.
template <class S, u32 A>
bool chain_past(Ctx<S>& k, u32 object, u32 limit) {
    k.c.ecx = object;
    const double seconds = k.template call_st0<A>();
    return seconds > static_cast<double>(k.rf(limit));
}

// 0x56A780: the contact broadcast when due, then one walk of the handshake
// table: each entry past its resend interval probed, moved on to requests
// or given up; budget-flagged entries given up past the overall limit. The
// entries given up leave the table after the walk. An entry without a
// target has no address: past the limit it is logged with an empty text,
// and past its resend interval it has nowhere to send, so it is given up
// (line 304 in state 1, 321 in state 2) before a sender would count an
// attempt and take references for it.
template <class S>
void F_56a780(Ctx<S>& k, u32 self) {
    if (chain_past<S, 0x565b50>(k, self + nchain::kBroadcastTimer, nchain::kBroadcastInterval))
        k.template method<0x569980>(self);
    constexpr u32 kKeys = 0, kCurrent = 12, kText = 16;
    Locals frame(k.c, kText + nchain::kLongText);
    const u32 keys = frame.at(kKeys), current = frame.at(kCurrent), text = frame.at(kText);
    k.fill(keys, 0, 12);
    const u32 table = self + nchain::kHandshakes;
    const u32 count = k.r32(table + kMapCount);
    k.w32(current, key_map_first(k, table));
    u32 steps = 0;
    while (const u32 node = k.r32(current)) {
        walk_step(k, steps, count);
        const u32 entry = node;
        bool give_up = false;
        const u32 target = k.r32(entry + nchain::kTarget);
        if (k.r8(entry + nchain::kBudgetFlag) != 0 &&
            chain_past<S, 0x565b30>(k, entry + nchain::kSpan, nchain::kOverallLimit)) {
            if (target != 0)
                k.template method<0x525000>(target + nchain::kEndpointPrimary, text, nchain::kLongText);
            else
                k.w8(text, 0);
            session_log(k, nchain::kStageFile, nchain::kStageFunction, 277u, nsess::kWarn, nchain::kStageChannel,
                        0x60B948u, text);
            give_up = true;
        } else if (chain_past<S, 0x5664c0>(k, entry + nchain::kStamp, nchain::kResendInterval)) {
            const u32 state = k.r32(entry + nchain::kState);
            if (state == 1) {
                if (target != 0 && k.r32(entry + nchain::kAttempts) <= 3) {
                    chain_stage_log(k, 311, nsess::kInfo, 0x60B824);
                    k.template method<0x56a2f0>(self, entry);
                } else if (target != 0 &&
                           nsess::ok(k.template method<0x524d50>(target + nchain::kEndpointPrimary)) &&
                           k.r32(self + nchain::kContactCount) != 0) {
                    chain_stage_log(k, 295, nsess::kInfo, 0x60B898);
                    k.w32(entry + nchain::kAttempts, 0);
                    k.w32(entry + nchain::kState, 2);
                    k.template method<0x569b30>(self, entry);
                } else {
                    chain_stage_log(k, 304, nsess::kInfo, 0x60B850);
                    give_up = true;
                }
            } else if (state == 2) {
                const u32 attempts = k.r32(entry + nchain::kAttempts);
                k.w32(entry + nchain::kAttempts, attempts + 1);
                if (target != 0 && attempts < 5) {
                    chain_stage_log(k, 327, nsess::kInfo, 0x60B8BC);
                    k.template method<0x569b30>(self, entry);
                } else {
                    chain_stage_log(k, 321, nsess::kInfo, 0x60B8E4);
                    give_up = true;
                }
            } else {
                lib_assert(k, false, {nchain::kStageFile, nchain::kStageFunction, 334, nsess::kAssertCategory, 0x60B90C});
            }
        }
        if (give_up) {
            take_reference(k, target);
            k.template method<0x569860>(entry, target);
            k.template method<0x569690>(keys, k.r32(keys + kListTail), node + nchain::kHandshakeKey);
        }
        k.template method<0x569400>(table, current);
    }
    while (k.r32(keys + kListCount) != 0) {
        k.template method<0x56a040>(table, k.template method<0x569ef0>(keys));
        k.template method<0x569f60>(keys);
    }
    chain_free_keys(k, keys);
}

// ---- Answer stage -------------------------------------------------------------

// 0x56DEA0: an entry holding nothing, its records all ones, its address
// invalid, its timer cleared.
template <class S>
u32 F_56dea0(Ctx<S>& k, u32 self) {
    k.w32(self + nchain::kAnswerObject, 0);
    k.template method<0x5240c0>(self + nchain::kAnswerRecord);
    k.template method<0x524120>(self + 0x0C);
    k.w32(self + nchain::kAnswerListener, 0);
    k.template method<0x524e80>(self + nchain::kAnswerTo);
    k.w32(self + nchain::kSends, 0);
    k.template method<0x565b80>(self + nchain::kAnswerTimer);
    k.template method<0x565b20>(self + nchain::kAnswerTimer);
    return self;
}

// 0x56DB00: assignment; the word at +0x2C is the entry's own.
template <class S>
u32 F_56db00(Ctx<S>& k, u32 self, u32 source) {
    if (self == source) return self;
    assign_reference(k, self + nchain::kAnswerObject, source + nchain::kAnswerObject);
    for (u32 at = 0x04; at <= 0x28; at += 4) k.w32(self + at, k.r32(source + at));
    for (u32 at = 0x30; at <= 0x3C; at += 4) k.w32(self + at, k.r32(source + at));
    return self;
}

// 0x570A90: an answer message of kind 40, stamped with the counter now.
template <class S>
u32 F_570a90(Ctx<S>& k, u32 self, u32 value, u32 key) {
    k.w8(self, 40);
    const u32 low = k.template call<0x534a90>();
    k.w32(self + 0x08, low);
    k.w32(self + 0x0C, k.c.edx);
    k.w32(self + 0x10, key);
    k.w32(self + 0x14, value);
    return self;
}

// 0x570AE0: the 17 wire bytes: kind, counter, key, value. A field that does
// not fit ends it with the end offset back at the start; a null buffer only
// measures.
template <class S>
Al F_570ae0(Ctx<S>& k, u32 self, u32 buffer, u32 size, u32 offset, u32 end) {
    k.w32(end, offset);
    const bool fitted = sess_field_out(k, buffer, size, end, self, 1) &&
                        sess_field_out(k, buffer, size, end, self + 0x08, 8) &&
                        sess_field_out(k, buffer, size, end, self + 0x10, 4) &&
                        sess_field_out(k, buffer, size, end, self + 0x14, 4);
    if (fitted) return {1};
    k.w32(end, offset);
    return {0};
}

// The answer table's node of a key, or 0.
template <class S>
u32 chain_answer_node(Ctx<S>& k, u32 table, u32 key) {
    const u32 count = k.r32(table + kMapCount);
    if (count == 0) return 0;
    u32 steps = 0;
    for (u32 node = k.r32(k.r32(table + kMapHeads) + 4 * (chain_key_hash(key) & (k.r32(table + kMapBuckets) - 1)));
         node != 0; node = k.r32(node + nchain::kAnswerNext)) {
        walk_step(k, steps, count);
        if (k.r32(node + nchain::kAnswerKey) == key) return node;
    }
    return 0;
}

// One answer message to an entry: sent whatever the socket answers, counted,
// its timer restarted and the budget charged.
template <class S>
void chain_send_answer(Ctx<S>& k, u32 self, u32 node, u32 frame) {
    constexpr u32 kRecord = 0, kValue = 8, kEnd = 12, kMessage = 16, kBuffer = 40;
    const u32 record = frame + kRecord, value = frame + kValue, end = frame + kEnd, message = frame + kMessage,
              buffer = frame + kBuffer;
    k.template method<0x5240d0>(record, node + nchain::kAnswerRecord);
    k.template call<0x525b30>(record, 8u, 0u, end, value, 4u);
    k.fill(message, 0, 24);
    k.template method<0x570a90>(message, k.r32(value), k.r32(node + nchain::kAnswerKey));
    k.w32(end, 0);
    const bool written = nsess::ok(k.template method<0x570ae0>(message, buffer, nsess::kDatagramRoom, k.r32(end), end));
    lib_assert(k, written, {nchain::kAnswerFile, nchain::kAnswerFunction, 213, nsess::kAssertCategory, 0x60CE98});
    const u32 length = k.r32(end);
    k.virtual_call(k.r32(self + nchain::kAnswerSocket), 4, node + nchain::kAnswerTo, buffer, length);
    k.w32(node + nchain::kSends, k.r32(node + nchain::kSends) + 1);
    k.template method<0x565af0>(node + nchain::kAnswerTimer);
    k.template method<0x56f1e0>(k.r32(self + nchain::kAnswerBudget), length + nchain::kHeaderBytes);
}

// 0x56E5E0: the budget refilled once a period from the byte rate, then one
// walk of the answer table while the budget lasts: new entries answered at
// once, the others past the resend interval again, up to four times. Those
// past it after the fourth are given up after the walk: the listener told
// with the entry's object, the entry erased. A key no longer in the table,
// or an entry without a listener, tells no one.
template <class S>
void F_56e5e0(Ctx<S>& k, u32 self) {
    const u32 budget = k.r32(self + nchain::kAnswerBudget);
    const u32 table = self + nchain::kAnswers;
    if (static_cast<i32>(k.r32(table + kMapCount)) > 0) chain_table_walk(k, table, nchain::kAnswerNext);
    if (chain_past<S, 0x565b50>(k, self + nchain::kRefillTimer, nchain::kRefillPeriod)) {
        const u32 rate = k.r32(self + nchain::kRate);
        k.fld(static_cast<double>(static_cast<i32>(rate)));
        if (static_cast<i32>(rate) < 0) k.fadd(k.rf(nchain::kUnsignedCorrection));
        k.fmul(k.rf(nchain::kRefillPeriod));
        const float product = static_cast<float>(k.fpop());
        const double whole = std::trunc(static_cast<double>(product));
        const u32 amount = whole >= 4294967296.0 || whole < -2147483648.0 ? 0x80000000u
                                                                           : static_cast<u32>(static_cast<i64>(whole));
        k.template method<0x56f190>(budget, amount);
        k.template method<0x565af0>(self + nchain::kRefillTimer);
    }
    if (static_cast<i32>(k.r32(table + kMapCount)) <= 0) return;
    if (k.template method<0x56f1d0>(budget, nchain::kHeaderBytes) == 0) return;
    constexpr u32 kKeys = 0, kCurrent = 12, kLocal = 16, kSend = kLocal + nchain::kAnswerEntryBytes;
    Locals frame(k.c, kSend + 40 + nsess::kDatagramRoom);
    const u32 keys = frame.at(kKeys), current = frame.at(kCurrent), local = frame.at(kLocal);
    k.fill(keys, 0, 12);
    const u32 count = k.r32(table + kMapCount);
    k.w32(current, k.template method<0x56d9a0>(table));
    u32 steps = 0;
    while (const u32 node = k.r32(current)) {
        walk_step(k, steps, count);
        if (k.template method<0x56f1d0>(budget, nchain::kHeaderBytes) == 0) break;
        const u32 sends = k.r32(node + nchain::kSends);
        if (sends == 0 || chain_past<S, 0x565b50>(k, node + nchain::kAnswerTimer, nchain::kResendInterval)) {
            if (sends < nchain::kAnswerTries)
                chain_send_answer(k, self, node, frame.at(kSend));
            else
                k.template method<0x569690>(keys, k.r32(keys + kListTail), node + nchain::kAnswerKey);
        }
        k.template method<0x56da30>(table, current);
    }
    while (k.r32(keys + kListCount) != 0) {
        k.template method<0x56dea0>(local);
        const u32 key = k.r32(k.template method<0x569ef0>(keys));
        if (const u32 node = chain_answer_node(k, table, key); node != 0) k.template method<0x56db00>(local, node);
        if (const u32 listener = k.r32(local + nchain::kAnswerListener); listener != 0) {
            const u32 object = k.r32(local + nchain::kAnswerObject);
            take_reference(k, object);
            k.virtual_call(listener, 1, object);
        }
        k.template method<0x56e2f0>(table, k.template method<0x569ef0>(keys));
        k.template method<0x569f60>(keys);
        k.template method<0x567c70>(local);
    }
    chain_free_keys(k, keys);
}

// ---- Processing chain step ------------------------------------------------------

// The session map's node after `node` in walk order: the rest of its chain,
// then the next non-empty bucket after the one its key hashes to.
template <class S>
u32 chain_session_next(Ctx<S>& k, u32 map, u32 node) {
    if (const u32 next = k.r32(node + 0x0C); next != 0) return next;
    const u32 bucket = k.template method<0x525050>(node + 4) & (k.r32(map + kMapBuckets) - 1);
    return next_head(k, map, bucket + 1);
}

// 0x568A30: both stages run, then every session ticked once; the finished
// ones have their peer link closed during the sweep and are deleted and
// erased after it, in the order met. A collected key with no node left is
// reported and skipped.
template <class S>
void F_568a30(Ctx<S>& k, u32 self) {
    if (k.r32(self + nchain::kSessions + kMapCount) != 0) chain_table_walk(k, self + nchain::kSessions, 0x0Cu);
    k.template method<0x56a780>(self + nchain::kHandshake);
    k.template method<0x56e5e0>(self + nchain::kAnswer);
    constexpr u32 kDrops = 0, kLink = 12, kText = 16;
    Locals frame(k.c, kText + 24);
    const u32 drops = frame.at(kDrops), link = frame.at(kLink), text = frame.at(kText);
    k.fill(drops, 0, 12);
    const u32 map = self + nchain::kSessions;
    if (const u32 count = k.r32(map + kMapCount); count != 0) {
        u32 steps = 0;
        for (u32 node = next_head(k, map, 0); node != 0; node = chain_session_next(k, map, node)) {
            walk_step(k, steps, count);
            const u32 session = k.r32(node);
            k.template method<0x56d3b0>(session);
            if (k.template method<0x56b220>(session) != 3) continue;
            k.w32(link, 0);
            k.template method<0x56bdc0>(session, link);
            k.template method<0x525000>(k.r32(link) + 0x0C, text, nchain::kAddressText);
            release_word(k, link);
            session_log(k, nchain::kStepFile, nchain::kStepFunction, 280u, nsess::kInfo, nchain::kStepChannel,
                        0x60B3A4u, text);
            k.w32(link, 0);
            k.template method<0x56bdc0>(session, link);
            k.w32(k.r32(link) + 0x08, 4);
            release_word(k, link);
            k.template method<0x567ef0>(drops, k.r32(drops + kListTail), node + 4);
        }
    }
    while (k.r32(drops + kListCount) != 0) {
        const u32 key = k.template method<0x567dd0>(drops);
        const u32 node = k.template method<0x5678c0>(map, key);
        lib_assert(k, node != 0, {nchain::kStepFile, nchain::kStepFunction, 298, nsess::kAssertCategory, 0x60B340});
        if (node != 0) {
            if (const u32 session = k.r32(node); session != 0) k.virtual_call(session, 0, 1u);
            k.template method<0x5683d0>(map, node + 4);
            k.template method<0x525000>(key, text, nchain::kAddressText);
            session_log(k, nchain::kStepFile, nchain::kStepFunction, 307u, nsess::kInfo, nchain::kStepChannel,
                        0x60B320u, text);
        }
        k.template method<0x5688e0>(drops);
    }
    k.template method<0x568540>(drops);
}

// ---- Teardown -------------------------------------------------------------------

// 0x56EE00: the kind-41 message's buffer freed, when it has one.
template <class S>
void F_56ee00(Ctx<S>& k, u32 self) {
    const u32 data = k.r32(self + 0x14);
    if (data == 0) return;
    k.template call<0x523200>(data);
    k.w32(self + 0x14, 0);
    k.w32(self + 0x18, 0);
}

// 0x568580: an array with a counted reference: the reference let go, the
// storage freed (also when 0), the array emptied.
template <class S>
void F_568580(Ctx<S>& k, u32 self) {
    release_word(k, self + 0x0C);
    k.template call<0x523200>(k.r32(self));
    k.w32(self, 0);
    k.w32(self + 8, 0);
    k.w32(self + 4, 0);
}

// 0x568D80: the answer stage: its tables, the kind-41 message's buffer, the
// interface base.
template <class S>
void F_568d80(Ctx<S>& k, u32 self) {
    k.template method<0x568940>(self + nchain::kAnswers);
    k.template call<0x523200>(k.r32(self + nchain::kAnswers + kMapHeads));
    k.template method<0x5689d0>(self + nchain::kRecordMap);
    k.template call<0x523200>(k.r32(self + nchain::kRecordMap + kMapHeads));
    k.template method<0x56ee00>(self + nchain::kNotice);
    k.template method<0x56edb0>(self + 4);
}

// 0x56A190: the handshake stage: every entry still in its table told to its
// listeners through a copy, then the table, the contacts and the base.
template <class S>
void F_56a190(Ctx<S>& k, u32 self) {
    const u32 table = self + nchain::kHandshakes;
    if (k.r32(table + kMapCount) != 0) chain_table_walk(k, table, nchain::kHandshakeNext);
    k.w32(self, nchain::kHandshakeStageVtable);
    if (const u32 count = k.r32(table + kMapCount); count != 0) {
        Locals frame(k.c, nchain::kEntryBytes + 4);
        const u32 copy = frame.base, current = frame.at(nchain::kEntryBytes);
        k.w32(current, next_head(k, table, 0));
        u32 steps = 0;
        while (const u32 node = k.r32(current)) {
            walk_step(k, steps, count);
            k.copy(copy, node, nchain::kEntryBytes);
            take_reference(k, k.r32(copy + nchain::kSource));
            take_reference(k, k.r32(copy + nchain::kTarget));
            const u32 target = k.r32(copy + nchain::kTarget);
            take_reference(k, target);
            k.template method<0x569860>(copy, target);
            k.template method<0x569400>(table, current);
            k.template method<0x5698f0>(copy);
        }
    }
    k.template method<0x569fc0>(table);
    k.template call<0x523200>(k.r32(table + kMapHeads));
    k.template method<0x433a00>(self + nchain::kContacts);
    k.template method<0x56edb0>(self);
}

// 0x568E10: the chain: every session deleted in place, the stage array's
// storage freed, the answer stage, both maps and the handshake stage.
template <class S>
void F_568e10(Ctx<S>& k, u32 self) {
    const u32 map = self + nchain::kSessions;
    if (k.r32(map + kMapCount) != 0) chain_table_walk(k, map, 0x0Cu);
    k.w32(self, nchain::kChainVtable);
    if (const u32 count = k.r32(map + kMapCount); count != 0) {
        u32 steps = 0;
        for (u32 node = next_head(k, map, 0); node != 0; node = chain_session_next(k, map, node)) {
            walk_step(k, steps, count);
            if (const u32 session = k.r32(node); session != 0) k.virtual_call(session, 0, 1u);
        }
    }
    k.template call<0x523200>(k.r32(self + nchain::kStages));
    k.w32(self + nchain::kStages, 0);
    k.w32(self + nchain::kStages + 8, 0);
    k.w32(self + nchain::kStages + 4, 0);
    k.template method<0x568d80>(self + nchain::kAnswer);
    k.template method<0x567e20>(self + nchain::kConnections);
    k.template call<0x523200>(k.r32(self + nchain::kConnections + kMapHeads));
    k.template method<0x568370>(map);
    k.template call<0x523200>(k.r32(map + kMapHeads));
    k.template method<0x56a190>(self + nchain::kHandshake);
}

// ---- Construction ---------------------------------------------------------------

// 0x56EDE0: the kind-41 message without a buffer.
template <class S>
u32 F_56ede0(Ctx<S>& k, u32 self) {
    k.w8(self, 41);
    k.w8(self + 0x10, 1);
    k.w32(self + 0x14, 0);
    k.w32(self + 0x18, 0);
    return self;
}

// 0x56A0C0: the handshake stage over a copy of the contacts; its first
// contact broadcast goes out at once, and its tag key is drawn from the
// shared random source.
template <class S>
u32 F_56a0c0(Ctx<S>& k, u32 self, u32 contacts, u32 socket, u32 budget) {
    k.template method<0x56eda0>(self);
    k.w32(self, nchain::kHandshakeStageVtable);
    k.w32(self + nchain::kStageBudget, budget);
    const u64 capacity = k.r32(contacts + 4);
    const u32 count = k.r32(contacts + 8);
    if (capacity * 8 > 0xFFFFFFFFull) throw kit::error(k.x86, "address array size beyond 32 bits");
    if (count > capacity) throw kit::error(k.x86, "address array holds more than its capacity");
    const u32 block = k.external(kAllocEntry, static_cast<u32>(capacity * 8));
    if (block == 0 && capacity != 0) allocation_failed(k);
    k.w32(self + nchain::kContacts, block);
    k.w32(self + nchain::kContacts + 4, static_cast<u32>(capacity));
    k.w32(self + nchain::kContacts + 8, count);
    k.template call_pops<0x433a40>(block, k.r32(contacts), count);
    k.w32(self + nchain::kStageSocket, socket);
    k.template method<0x569520>(self + nchain::kHandshakes, 4u, 0.75f);
    k.template method<0x565b80>(self + nchain::kBroadcastTimer);
    k.template method<0x569980>(self);
    const u32 source = k.template call<0x5242d0>();
    k.template method<0x525a10>(source, self + nchain::kTagKey, nlayer::kTagKeyBytes);
    return self;
}

// 0x56EB60: the answer stage at 16384 bytes a second, its refill timer
// started and the shared budget emptied.
template <class S>
u32 F_56eb60(Ctx<S>& k, u32 self, u32 socket, u32 stage, u32 budget) {
    k.w32(self, nchain::kAnswerFirstVtable);
    k.template method<0x56eda0>(self + 4);
    k.w32(self + 4, nchain::kAnswerInterfaceVtable);
    k.w32(self + nchain::kAnswerStage, stage);
    k.w32(self, nchain::kAnswerStageVtable);
    k.w32(self + nchain::kRate, 16384);
    k.w32(self + nchain::kAnswerSocket, socket);
    k.w32(self + nchain::kAnswerBudget, budget);
    k.w32(self + 0x18, 0);
    k.template method<0x565b80>(self + nchain::kRefillTimer);
    k.template method<0x56ede0>(self + nchain::kNotice);
    k.w32(self + 0x58, 0);
    k.template method<0x56dc50>(self + nchain::kRecordMap, 4u, 0.75f);
    k.template method<0x56dd80>(self + nchain::kAnswers, 4u, 0.75f);
    k.template method<0x565af0>(self + nchain::kRefillTimer);
    k.template method<0x56f180>(budget);
    return self;
}

// A stage pointer appended, the array grown by one when full.
template <class S>
void chain_stage_append(Ctx<S>& k, u32 array, u32 stage) {
    if (k.r32(array + 8) == k.r32(array + 4)) k.template method<0x567c10>(array, 1u);
    k.w32(k.r32(array) + 4 * k.r32(array + 8), stage);
    k.w32(array + 8, k.r32(array + 8) + 1);
}

// 0x568F60: the chain over the socket: handshake stage, the client's map and
// crypto object kept, budget, session and connection maps, answer stage, and
// the stage array of both stages' interfaces.
template <class S>
u32 F_568f60(Ctx<S>& k, u32 self, u32 socket, u32 client_map, u32 client_crypto, u32 contacts) {
    k.w32(self, nchain::kChainVtable);
    k.w32(self + nchain::kSocket, socket);
    k.template method<0x56a0c0>(self + nchain::kHandshake, contacts, socket, self + nchain::kBudget);
    k.w32(self + nchain::kClientMap, client_map);
    k.w32(self + nchain::kClientCrypto, client_crypto);
    k.template method<0x56f170>(self + nchain::kBudget);
    k.template method<0x567a10>(self + nchain::kSessions, 4u, 0.75f);
    k.template method<0x567b40>(self + nchain::kConnections, 4u, 0.75f);
    k.template method<0x56eb60>(self + nchain::kAnswer, socket, self + nchain::kHandshake, self + nchain::kBudget);
    const u32 stages = self + nchain::kStages;
    k.fill(stages, 0, 12);
    k.template method<0x567c10>(stages, 1u);
    chain_stage_append(k, stages, self + nchain::kHandshake);
    chain_stage_append(k, stages, self + nchain::kAnswer + 4);
    return self;
}

// ---- Receive --------------------------------------------------------------------

// The chain's receive (its slot 4): the session layer takes no peer's
// message, so every datagram waiting on the socket is read into the
// caller's buffer and dropped, at most 256 a call, and the caller is told
// to stop (-2). The sender slot is never written, so no peer connection is
// ever made from what arrives. A socket error is passed on as the socket
// gave it.
template <class S>
u32 chain_receive(Ctx<S>& k, u32 self, u32 /*sender*/, u32 buffer, u32 capacity) {
    Locals from(k.c, 8);
    const u32 socket = k.r32(self + nchain::kSocket);
    for (u32 i = 0; i < nchain::kReceivesPerCall; ++i) {
        const u32 got = k.virtual_call(socket, 5, from.base, buffer, capacity);
        if (static_cast<i32>(got) < 0) {
            const i32 status = static_cast<i32>(got);
            return status == -1 || status < -9 ? got : nchain::kNoMore;
        }
        ++velora::platform::native_network_stats().dropped_session;
    }
    return nchain::kNoMore;
}

}  // namespace vlrx86::body
