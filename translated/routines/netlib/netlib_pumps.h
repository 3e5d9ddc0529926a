// The network library's pumps: the task manager with its list dispatch and
// received message pair, the pump entries' accessors and entry messages, the
// service pump body, the connection manager with its per-connection calls,
// its datagram intake and its update, and the client pump's reference set
// with its iterator. One body per game routine, instantiated by every
// translation set that holds it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_links.h"

namespace vlrx86::body {

namespace npump {
// Task manager: its three vtables (the base part's first), lists and map.
inline constexpr u32 kTaskVtable = 0x5ECD44, kTaskSecond = 0x5ECD3C, kTaskThird = 0x5ECD28;
inline constexpr u32 kTaskBaseVtable = 0x5ECF20, kTaskBaseSecond = 0x5EC984, kTaskBaseThird = 0x628004;
inline constexpr u32 kListener = 8, kFirstList = 12, kEntries = 24, kEntryMap = 36, kEntryHasher = 56,
                     kEnabled = 60, kOwner = 64;
// Pointer lists: data, capacity, count.
inline constexpr u32 kPtrData = 0, kPtrCapacity = 4, kPtrCount = 8;
// Pump entry fields.
inline constexpr u32 kEntryLink = 8, kEntryOption = 13, kEntryTag = 14, kAsk23 = 16, kAsk24 = 17;
// Connection fields the pumps read.
inline constexpr u32 kSendAllowance = 92, kSentRecord = 16, kReadyHolder = 8, kReadyFlag = 32, kOpened = 108;
// Connection manager fields beyond the processing chain.
inline constexpr u32 kChainHashMap = 432, kChainCrypto = 436, kEndpointRef = 440, kConnections = 444,
                     kUnread = 464, kManagerListeners = 468;
inline constexpr u32 kPeerBytes = 312, kMessageBytes = 20, kRoom = 1304;
inline constexpr u32 kReallocate = 0x523210;
// A call takes at most this many receives; the rest wait for the next frame.
inline constexpr u32 kReceivesPerCall = 256;
// Reference set: root, nil node, count and the insertion walk's pointers.
inline constexpr u32 kRoot = 0, kNil = 4, kSetCount = 20, kCurrent = 24, kParent = 28, kGrand = 32,
                     kGreat = 36;
// Set nodes: element, left, right, colour (0 red, 1 black).
inline constexpr u32 kLeft = 4, kRight = 8, kColour = 12, kNodeBytes = 16;
// Iterator: set, current node and its stack of nodes (a pointer list).
inline constexpr u32 kWalkSet = 0, kWalkCurrent = 4, kWalkStack = 8;
// The log place of the connection manager's routines.
inline constexpr u32 kManagerFile = 0x6083B8, kManagerChannel = 0x608408;
}  // namespace npump

// ---- Task manager ------------------------------------------------------------

// 0x534540: the base part: its vtable alone.
template <class S>
u32 F_534540(Ctx<S>& k, u32 self) {
    k.w32(self, npump::kTaskBaseVtable);
    return self;
}

// 0x533510: a task manager, enabled, empty, registered in the owner's list.
template <class S>
u32 F_533510(Ctx<S>& k, u32 self, u32 owner) {
    using namespace npump;
    SehFrame<S> seh(k, 0x5930D4);
    k.template method<0x534540>(self);
    k.w32(self + 4, kTaskBaseSecond);
    k.w32(self + 8, kTaskBaseThird);
    k.w32(self, kTaskVtable);
    k.w32(self + 4, kTaskSecond);
    k.w32(self + 8, kTaskThird);
    for (u32 o = kFirstList; o < kEntryMap; o += 4) k.w32(self + o, 0);
    k.template method<0x531c10>(self + kEntryMap, 4u, 0.75f);
    k.w8(self + kEnabled, 1);
    k.w32(self + kOwner, owner);
    k.template method<0x534090>(owner, self);
    return self;
}

// 0x55E1C0: the pair holds its own reference to each; the two it was given
// are let go, the source first.
template <class S>
u32 F_55e1c0(Ctx<S>& k, u32 self, u32 source, u32 message) {
    k.w32(self, source);
    take_reference(k, source);
    k.w32(self + 4, message);
    take_reference(k, message);
    drop_reference(k, source);
    drop_reference(k, message);
    return self;
}

// 0x55E250: the message, then the source, let go.
template <class S>
void F_55e250(Ctx<S>& k, u32 self) {
    release_word(k, self + 4);
    release_word(k, self);
}

// 0x533F60: every message the source gives offered to the managers in their
// order until one takes it; one nobody takes is dropped. The source's
// by-value reference is let go.
template <class S>
void F_533f60(Ctx<S>& k, u32 self, u32 source) {
    SehFrame<S> seh(k, 0x5931F8);
    Locals frame(k.c, 4 + 8);
    const u32 message = frame.at(0), pair = frame.at(4);
    k.w32(message, 0);
    while ((k.virtual_call(source, 3, message) & 0xFF) != 0) {
        take_reference(k, source);
        const u32 m = k.r32(message);
        take_reference(k, m);
        k.template method<0x55e1c0>(pair, source, m);
        for (u32 i = 0; i < k.r32(self + npump::kPtrCount); ++i) {
            const u32 manager = k.r32(k.template method<0x533f00>(self, i));
            if ((k.virtual_call(manager, 1, pair) & 0xFF) != 0) break;
        }
        k.template method<0x55e250>(pair);
    }
    release_word(k, message);
    drop_reference(k, source);
}

// ---- Pump entries --------------------------------------------------------------

// 0x531AA0: element address of a pointer list, index-checked.
template <class S>
u32 F_531aa0(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + npump::kPtrCount), {0x5EA868, 0x5ECA00, 104, 0x627E10, 0x627D5C});
    return k.r32(self) + 4 * index;
}

// 0x534420, 0x534500, 0x534520: the counted reference at `Offset` copied
// into *out with a reference of its own.
template <class S, u32 Offset>
u32 held_reference(Ctx<S>& k, u32 self, u32 out) {
    const u32 object = k.r32(self + Offset);
    k.w32(out, object);
    take_reference(k, object);
    return out;
}

// 0x5344C0 to 0x5344F0: a pump entry's byte.
template <class S, u32 Offset>
Al pump_entry_byte(Ctx<S>& k, u32 self) {
    return {k.r8(self + Offset)};
}

// 0x534440: an entry-map key's hash: its object's word +28 plus its byte.
template <class S>
u32 F_534440(Ctx<S>& k, u32 /*self*/, u32 key) {
    SehFrame<S> seh(k, 0x593258);
    Locals slot(k.c, 4);
    k.template method<0x534420>(key, slot.base);
    const u32 sum = k.template method<0x524370>(k.r32(slot.base)) + k.r8(key + 4);
    release_word(k, slot.base);
    return sum;
}

// The entry map's node after `node` in walk order, or 0: the rest of its
// chain, else the first node of the next nonempty bucket above its own.
template <class S>
u32 entry_map_next(Ctx<S>& k, u32 manager, u32 node) {
    using namespace npump;
    if (const u32 next = k.r32(node + 12); next != 0) return next;
    const u32 map = manager + kEntryMap;
    const u32 buckets = k.r32(map + kMapBuckets);
    const u32 h = k.template method<0x534440>(manager + kEntryHasher, node + 4);
    for (u32 b = (h & (buckets - 1)) + 1; b < buckets; ++b)
        if (const u32 head = k.r32(k.r32(map + kMapHeads) + 4 * b); head != 0) return head;
    return 0;
}

// The first node of a map of `buckets` buckets at `heads`, or 0.
template <class S>
u32 map_first_node(Ctx<S>& k, u32 heads, u32 buckets) {
    for (u32 b = 0; b < buckets; ++b)
        if (const u32 head = k.r32(heads + 4 * b); head != 0) return head;
    return 0;
}

// 0x531CE0: unless an entry of the list or a value of the map already works
// over the connection, the manager's listener is attached to it (or every
// copy detached). The connection's by-value reference is let go.
template <class S>
void F_531ce0(Ctx<S>& k, u32 self, u32 connection, u8 attach) {
    using namespace npump;
    SehFrame<S> seh(k, 0x592EF0);
    Locals frame(k.c, 8);
    const u32 copy = frame.at(0), value = frame.at(4);
    bool found = false;
    const u32 n = k.r32(self + kEntries + kPtrCount);
    for (u32 i = 0; i < n && !found; ++i) {
        const u32 entry = k.r32(k.template method<0x531aa0>(self + kEntries, i));
        k.template method<0x534500>(entry, copy);
        found = k.r32(copy) == connection;
        release_word(k, copy);
    }
    const u32 map = self + kEntryMap;
    if (!found && k.r32(map + kMapCount) != 0) {
        const u32 count = k.r32(map + kMapCount);
        u32 steps = 0;
        for (u32 node = map_first_node(k, k.r32(map + kMapHeads), k.r32(map + kMapBuckets)); node != 0 && !found;) {
            walk_step(k, steps, count);
            k.template method<0x534420>(node, value);
            const u32 next = entry_map_next(k, self, node);
            k.template method<0x534520>(k.r32(value), copy);
            found = k.r32(copy) == connection;
            release_word(k, copy);
            release_word(k, value);
            node = next;
        }
    }
    if (!found) {
        if (attach != 0)
            k.template method<0x55aab0>(connection, self + kListener);
        else
            k.template method<0x55abe0>(connection, self + kListener);
    }
    drop_reference(k, connection);
}

// A new message of a kind in the library's 20-byte block, with the count
// of the reference `slot` takes; 0 when the block is refused.
template <class S>
u32 new_message(Ctx<S>& k, u8 kind, u32 slot) {
    const u32 block = k.external(kAllocEntry, npump::kMessageBytes);
    const u32 m = block != 0 ? k.template method<0x55c690>(block, u32{kind}, 0u) : 0;
    k.w32(slot, m);
    take_reference(k, m);
    return m;
}

// The type tag and the entry's tag byte at the head of a message's stream.
template <class S>
void entry_head(Ctx<S>& k, u32 stream, u32 tag_type, u32 entry, u32 scratch) {
    k.w8(scratch, static_cast<u8>(k.template method<0x5344d0>(entry)));
    k.template method<0x523cd0>(stream, tag_type);
    k.template method<0x5236e0>(stream, scratch, 8u);
}

// 0x532890 (kind 23), 0x532A30 (kind 24): the entry's message of the kind
// sent over its connection with the option 1, then the listener detached
// unless the connection is still worked over. AL: the send's result; a
// refused message block sends nothing. The entry's reference is let go.
template <class S, u8 Kind>
Al entry_message(Ctx<S>& k, u32 self, u32 entry) {
    SehFrame<S> seh(k, 0x592FCB);
    Locals frame(k.c, 16);
    const u32 mslot = frame.at(0), bslot = frame.at(4), cslot = frame.at(8), scratch = frame.at(12);
    u8 sent = 0;
    if (const u32 m = new_message(k, Kind, mslot); m != 0) {
        k.template method<0x55c950>(m, bslot);
        entry_head(k, k.r32(bslot), 3u, entry, scratch);
        k.template method<0x534500>(entry, cslot);
        const u32 connection = k.r32(cslot);
        take_reference(k, m);
        sent = static_cast<u8>(k.virtual_call(connection, 2, m, 1u));
        take_reference(k, connection);
        k.template method<0x531ce0>(self, connection, 0u);
        release_word(k, cslot);
        release_word(k, bslot);
    }
    release_word(k, mslot);
    drop_reference(k, entry);
    return {sent};
}

// ---- Service pump body ---------------------------------------------------------

// 0x55A950: a connection's send allowance.
template <class S>
u32 F_55a950(Ctx<S>& k, u32 self) {
    return k.r32(self + npump::kSendAllowance);
}

// 0x55A940: the record of what a connection has sent.
template <class S>
u32 F_55a940(Ctx<S>&, u32 self) {
    return self + npump::kSentRecord;
}

// 0x532EE0: each pump entry sends at most one message over its connection:
// the kind 23 or 24 it asks for, else, when the connection's allowance is
// not below what it has sent and the entry is ready, a kind 25 message whose
// payload the entry writes within the difference. The count is read again
// after each entry, so entries added meanwhile are served too.
template <class S>
void F_532ee0(Ctx<S>& k, u32 self) {
    using namespace npump;
    SehFrame<S> seh(k, 0x593043);
    if (k.r8(self + kEnabled) == 0 || k.r32(self + kEntries + kPtrCount) == 0) return;
    Locals frame(k.c, 24);
    const u32 eslot = frame.at(0), cslot = frame.at(4), mslot = frame.at(8), bslot = frame.at(12),
              dslot = frame.at(16), scratch = frame.at(20);
    for (u32 i = 0; i < k.r32(self + kEntries + kPtrCount); ++i) {
        const u32 entry = k.r32(k.template method<0x531aa0>(self + kEntries, i));
        k.w32(eslot, entry);
        take_reference(k, entry);
        k.template method<0x534500>(entry, cslot);
        const u32 connection = k.r32(cslot);
        const u32 allowance = k.template method<0x55a950>(connection);
        const u32 sent = k.template method<0x48f4e0>(k.template method<0x55a940>(connection));
        if ((k.template method<0x5344e0>(entry) & 0xFF) != 0) {
            take_reference(k, entry);
            k.template method<0x532890>(self, entry);
        } else if ((k.template method<0x5344f0>(entry) & 0xFF) != 0) {
            take_reference(k, entry);
            k.template method<0x532a30>(self, entry);
        } else if (allowance >= sent && (k.virtual_call(entry, 1) & 0xFF) != 0) {
            if (const u32 m = new_message(k, 25, mslot); m != 0) {
                k.template method<0x55c950>(m, bslot);
                k.template method<0x534520>(m, dslot);
                const u32 first = k.r32(bslot), second = k.r32(dslot);
                entry_head(k, first, 2u, entry, scratch);
                take_reference(k, first);
                take_reference(k, second);
                if ((k.virtual_call(entry, 2, first, second, allowance - sent) & 0xFF) != 0) {
                    take_reference(k, m);
                    k.virtual_call(connection, 2, m, k.template method<0x5344c0>(entry));
                }
                release_word(k, dslot);
                release_word(k, bslot);
            }
            release_word(k, mslot);
        }
        release_word(k, cslot);
        release_word(k, eslot);
    }
}

// ---- Connection manager ----------------------------------------------------------

// 0x55DCB0: the processing chain over the socket with the client's map,
// crypto context and server list; the endpoint kept here and in the shared
// registry; an empty connection map and listener array. The endpoint's
// by-value reference is let go.
template <class S>
u32 F_55dcb0(Ctx<S>& k, u32 self, u32 socket, u32 endpoint, u32 map, u32 crypto, u32 servers) {
    using namespace npump;
    SehFrame<S> seh(k, 0x59374D);
    k.template method<0x568f60>(self, socket, map, crypto, servers);
    k.w32(self + kChainCrypto, crypto);
    k.w32(self + kChainHashMap, map);
    k.w32(self + kEndpointRef, endpoint);
    take_reference(k, endpoint);
    k.w32(self + kUnread, 0);
    k.template method<0x55c9e0>(self + kConnections, 4u, 0.75f);
    for (u32 o = 0; o < 12; o += 4) k.w32(self + kManagerListeners + o, 0);
    take_reference(k, endpoint);
    const u32 registry = k.template call<0x55dc10>();
    k.template method<0x566f40>(registry, endpoint);
    drop_reference(k, endpoint);
    return self;
}

// 0x55E100: every connection dropped, one last update, the listener array
// freed, the map and the endpoint let go, the chain torn down. The block
// stays the caller's.
template <class S>
void F_55e100(Ctx<S>& k, u32 self) {
    using namespace npump;
    SehFrame<S> seh(k, 0x5937D2);
    k.template method<0x55d9e0>(self);
    k.template method<0x55dd90>(self);
    k.template call<0x523200>(k.r32(self + kManagerListeners));
    k.w32(self + kManagerListeners, 0);
    k.w32(self + kManagerListeners + 8, 0);
    k.w32(self + kManagerListeners + 4, 0);
    k.template method<0x55db00>(self + kConnections);
    release_word(k, self + kEndpointRef);
    k.template method<0x568e10>(self);
}

// The connection map's node after `node` in walk order, or 0.
template <class S>
u32 connection_map_next(Ctx<S>& k, u32 map, u32 node) {
    if (const u32 next = k.r32(node + 8); next != 0) return next;
    const u32 buckets = k.r32(map + kMapBuckets);
    const u32 h = k.r32(k.r32(node + 4) + kKeyHash);
    for (u32 b = (h & (buckets - 1)) + 1; b < buckets; ++b)
        if (const u32 head = k.r32(k.r32(map + kMapHeads) + 4 * b); head != 0) return head;
    return 0;
}

// 0x55CB40 (slot 6) and 0x55D9E0 (slot 7, then the map emptied): one call
// on every connection of the map, each held by a reference of the walk's
// own while it runs; the next node is read after the call.
template <class S, u32 Slot, u32 Place, u32 Line, u32 Format, bool Empty>
void each_connection(Ctx<S>& k, u32 self) {
    using namespace npump;
    SehFrame<S> seh(k, 0x593688);
    log_line(k, kManagerFile, Place, Line, 0x5EA764, kManagerChannel, Format);
    const u32 map = self + kConnections;
    if (const u32 count = k.r32(map + kMapCount); count != 0) {
        Locals slot(k.c, 4);
        u32 steps = 0;
        for (u32 node = map_first_node(k, k.r32(map + kMapHeads), k.r32(map + kMapBuckets)); node != 0;) {
            walk_step(k, steps, count);
            const u32 connection = k.r32(node);
            k.w32(slot.base, connection);
            take_reference(k, connection);
            k.virtual_call(connection, Slot);
            const u32 next = connection_map_next(k, map, node);
            release_word(k, slot.base);
            node = next;
        }
    }
    if constexpr (Empty) k.template method<0x55d8b0>(map);
}

// `report` = `connection`, its reference taken; the one it held let go.
template <class S>
void report_connection(Ctx<S>& k, u32 report, u32 connection) {
    const u32 old = k.r32(report);
    if (old == connection) return;
    drop_reference(k, old);
    k.w32(report, connection);
    take_reference(k, connection);
}

// 0x55D1F0: datagrams read until one belongs to a registered connection (a
// new sender's connection is registered when its first datagram brings it
// to state 2, otherwise it answers once and is let go); that connection is
// reported. With nothing more to read, the first ready connection of the map
// is reported instead. AL 1 when one was. A call takes at most 256 receives,
// so a flood cannot hold the frame; the rest wait for the next call.
template <class S>
Al F_55d1f0(Ctx<S>& k, u32 self, u32 report) {
    using namespace npump;
    SehFrame<S> seh(k, 0x593671);
    Locals frame(k.c, 12 + kRoom);
    const u32 sender = frame.at(0), found = frame.at(4), key = frame.at(8), buffer = frame.at(12);
    const u32 map = self + kConnections;
    bool stop = false, reported = false;
    k.w32(sender, 0);
    k.w32(found, 0);
    k.w32(key, 0);
    const auto log = [&](u32 line, u32 category, u32 format) {
        log_line(k, kManagerFile, 0x608678, line, category, kManagerChannel, format);
    };
    const auto lookup = [&] {
        k.w32(key, k.r32(sender));
        take_reference(k, k.r32(key));
        k.template method<0x55ce60>(map, key, found);
    };
    for (u32 receives = 0; !reported;) {
        if (stop || receives == kReceivesPerCall) {
            if (k.r32(map + kMapCount) != 0) {
                // The first ready connection in walk order.
                const u32 count = k.r32(map + kMapCount);
                u32 steps = 0;
                for (u32 node = map_first_node(k, k.r32(map + kMapHeads), k.r32(map + kMapBuckets));
                     node != 0 && !reported;) {
                    walk_step(k, steps, count);
                    const u32 connection = k.r32(node);
                    k.w32(found, connection);
                    take_reference(k, connection);
                    k.template method<0x534500>(connection, key);
                    const bool ready = (k.template method<0x5274d0>(k.r32(key)) & 0xFF) != 0;
                    release_word(k, key);
                    if (ready && k.r32(connection + kOpened) != 0) {
                        report_connection(k, report, connection);
                        reported = true;
                    }
                    const u32 next = connection_map_next(k, map, node);
                    release_word(k, found);
                    node = next;
                }
            }
            break;
        }
        ++receives;
        const i32 n = static_cast<i32>(k.virtual_call(self, 4, sender, buffer, kRoom));
        if (n > 0) {
            if (static_cast<u32>(n) > kRoom) throw kit::error(k.x86, "receive answered more bytes than its buffer holds");
            lookup();
            if (const u32 known = k.r32(found); known != 0) {
                k.virtual_call(known, 1, buffer, static_cast<u32>(n));
                report_connection(k, report, known);
                reported = true;
            } else if (const u32 block = k.external(kAllocEntry, kPeerBytes); block != 0) {
                const u32 connection = k.template method<0x5602a0>(block);
                k.w32(found, connection);
                take_reference(k, connection);
                for (u32 i = 0; i < k.r32(self + kManagerListeners + 8); ++i)
                    k.template method<0x55aab0>(connection,
                                                k.r32(k.template method<0x55aed0>(self + kManagerListeners, i)));
                k.template method<0x55a990>(connection, sender);
                k.virtual_call(connection, 1, buffer, static_cast<u32>(n));
                if (k.virtual_call(connection, 4) == 2) {
                    log(363, 0x5EA764, 0x608650);
                    k.template method<0x55d010>(map, key, found);
                    report_connection(k, report, connection);
                    reported = true;
                } else {
                    take_reference(k, connection);
                    k.template method<0x55cc60>(self, connection);
                }
            }
            // A refused block leaves no connection to take the datagram:
            // it is dropped and reading goes on.
            release_word(k, key);
            release_word(k, found);
            continue;
        }
        if (n == 0) continue;
        switch (n) {
        case -2:
        case -8:
        case -9: stop = true; break;
        case -5:
            log(309, 0x5EA764, 0x608158);
            lookup();
            if (const u32 known = k.r32(found); known != 0) k.virtual_call(known, 7);
            release_word(k, key);
            release_word(k, found);
            break;
        case -6: log(321, 0x5EA6B8, 0x60812C); break;
        default:
            log(332, 0x5EA6B8, 0x5ED238);
            stop = true;
            break;
        }
    }
    release_word(k, sender);
    return {static_cast<u8>(reported)};
}

// 0x55DD90: the chain's step, then every connection once: one still
// opening sends what its link asks for (2) or is given up (3); a ready one
// tells its listeners. Those whose state answers 4, and those given up, are
// dropped after the walk, forgotten by the map and reported closed to the
// shared registry. AL 1.
template <class S>
Al F_55dd90(Ctx<S>& k, u32 self) {
    using namespace npump;
    SehFrame<S> seh(k, 0x593790);
    Locals frame(k.c, 12 + 16);
    const u32 list = frame.at(0), current = frame.at(12), ready = frame.at(16), address = frame.at(20),
              key = frame.at(24);
    for (u32 o = 0; o < 28; o += 4) k.w32(list + o, 0);
    k.template method<0x568a30>(self);
    const u32 map = self + kConnections;
    const auto append = [&] { k.template method<0x55cf20>(list, k.r32(list + 4), current); };
    if (const u32 count = k.r32(map + kMapCount); count != 0) {
        u32 steps = 0;
        for (u32 node = map_first_node(k, k.r32(map + kMapHeads), k.r32(map + kMapBuckets)); node != 0;) {
            walk_step(k, steps, count);
            const u32 connection = k.r32(node);
            k.w32(current, connection);
            take_reference(k, connection);
            k.template method<0x534500>(connection, ready);
            const bool is_ready = (k.template method<0x5274d0>(k.r32(ready)) & 0xFF) != 0;
            release_word(k, ready);
            if (!is_ready) {
                const u32 r = k.template method<0x5690a0>(self, connection + kLinkRef);
                if (r == 0) {
                    log_line(k, kManagerFile, 0x6087A0, 176, 0x5EA6B8, kManagerChannel, 0x6087D4);
                } else if (r == 2) {
                    do take_reference(k, connection);
                    while (k.template method<0x55cc60>(self, connection) != 0);
                    if (k.virtual_call(connection, 4) == 4) append();
                } else if (r == 3) {
                    append();
                }
            } else {
                k.template method<0x5615e0>(connection);
                if (k.virtual_call(connection, 4) == 4) append();
            }
            const u32 next = connection_map_next(k, map, node);
            release_word(k, current);
            node = next;
        }
    }
    for (u32 left = k.r32(list + 8); left != 0;) {
        const u32 dropped = k.r32(k.template method<0x55ced0>(list));
        k.w32(current, dropped);
        take_reference(k, dropped);
        const u32 peer = k.r32(dropped + kLinkRef);
        k.w32(address, peer);
        take_reference(k, peer);
        k.virtual_call(dropped, 7);
        k.w32(key, peer);
        take_reference(k, peer);
        k.template method<0x55d910>(map, key);
        release_word(k, key);
        k.template method<0x567720>(k.template call<0x55dc10>(), address);
        k.template method<0x55d980>(list);
        release_word(k, address);
        release_word(k, current);
        const u32 now = k.r32(list + 8);
        if (now >= left) throw kit::error(k.x86, "list keeps its count after a removal");
        left = now;
    }
    k.template method<0x55d1b0>(list);
    return {1};
}

// ---- Reference set ----------------------------------------------------------------

template <class S>
u32 colour_of(Ctx<S>& k, u32 node) {
    return k.r32(node + npump::kColour);
}

// 0x52FC10: the node at *link rotated with its left child; answers the new
// subtree root.
template <class S>
u32 F_52fc10(Ctx<S>& k, u32 self, u32 link) {
    using namespace npump;
    const u32 p = k.r32(link), q = k.r32(p + kLeft);
    k.w32(p + kLeft, k.r32(q + kRight));
    k.w32(q + kRight, p);
    if (k.r32(self + kRoot) == p) k.w32(self + kRoot, q);
    k.w32(link, q);
    return q;
}

// 0x52FC40: the mirror, with the right child.
template <class S>
u32 F_52fc40(Ctx<S>& k, u32 self, u32 link) {
    using namespace npump;
    const u32 p = k.r32(link), q = k.r32(p + kRight);
    k.w32(p + kRight, k.r32(q + kLeft));
    k.w32(q + kLeft, p);
    if (k.r32(self + kRoot) == p) k.w32(self + kRoot, q);
    k.w32(link, q);
    return q;
}

// 0x52FEB0: the colour flip at the walk's current node and, under a red
// parent, the one or two rotations that mend it; the root stays black.
template <class S>
void F_52feb0(Ctx<S>& k, u32 self, u32 element) {
    using namespace npump;
    const u32 x = k.r32(element), nil = self + kNil;
    const u32 current = k.r32(self + kCurrent), parent = k.r32(self + kParent), grand = k.r32(self + kGrand),
              great = k.r32(self + kGreat);
    k.w32(current + kColour, 0);
    k.w32(k.r32(current + kLeft) + kColour, 1);
    k.w32(k.r32(current + kRight) + kColour, 1);
    if (colour_of(k, parent) == 0) {
        k.w32(grand + kColour, 0);
        const bool a = x < k.r32(parent), b = x < k.r32(grand);
        if (a != b) {
            if (a)
                k.template method<0x52fc10>(self, grand + kRight);
            else
                k.template method<0x52fc40>(self, grand + kLeft);
        }
        if (great == nil) {
            u32 top;
            if (b) {
                top = k.r32(grand + kLeft);
                k.w32(grand + kLeft, k.r32(top + kRight));
                k.w32(top + kRight, grand);
            } else {
                top = k.r32(grand + kRight);
                k.w32(grand + kRight, k.r32(top + kLeft));
                k.w32(top + kLeft, grand);
            }
            if (k.r32(self + kRoot) == grand) k.w32(self + kRoot, top);
            k.w32(self + kGrand, top);
            k.w32(top + kColour, 1);
        } else {
            const u32 link = great + (x < k.r32(great) ? kLeft : kRight);
            if (b)
                k.template method<0x52fc10>(self, link);
            else
                k.template method<0x52fc40>(self, link);
            k.w32(k.r32(link) + kColour, 1);
        }
    }
    k.w32(k.r32(self + kRoot) + kColour, 1);
}

// The search path of an element, read without a write: a path longer than
// the set's count is a tree that meets itself, refused before the insertion
// flips a colour or turns a node on its way down.
template <class S>
void set_search_path_bounded(Ctx<S>& k, u32 self, u32 x) {
    using namespace npump;
    const u32 nil = self + kNil, count = k.r32(self + kSetCount);
    u32 steps = 0;
    for (u32 node = k.r32(self + kRoot); node != nil;) {
        kit::walk_step(k, steps, count);
        const u32 held = k.r32(node);
        if (x == held) return;
        node = k.r32(node + (x < held ? kLeft : kRight));
    }
}

// Every node of a subtree met once, read without a write, within the set's
// count: a subtree that meets itself or holds more nodes than the count is
// refused before its destroy lets anything go. A red-black tree of a 32-bit
// count is at most 64 levels deep, so the right links waiting on the way
// down fit 64 words; more waiting is a tree that meets itself on its left
// links or holds more than any count, refused alike.
template <class S>
void set_subtree_bounded(Ctx<S>& k, u32 self, u32 top) {
    using namespace npump;
    const u32 nil = self + kNil, count = k.r32(self + kSetCount);
    std::array<u32, 64> waiting{};
    std::size_t waits = 0;
    u32 steps = 0;
    for (u32 node = top;;) {
        if (node == nil) {
            if (waits == 0) return;
            node = waiting[--waits];
            continue;
        }
        kit::walk_step(k, steps, count);
        if (const u32 right = k.r32(node + kRight); right != nil) {
            if (waits == waiting.size()) throw kit::error(k.x86, kit::kWalkRefused);
            waiting[waits++] = right;
        }
        node = k.r32(node + kLeft);
    }
}

// 0x530190: the element at *element added with a reference of its own,
// top-down: AL 0 when it is there already (nothing taken). A refused node
// block adds nothing and answers 0 too.
template <class S>
Al F_530190(Ctx<S>& k, u32 self, u32 element) {
    using namespace npump;
    const u32 x = k.r32(element), nil = self + kNil;
    set_search_path_bounded(k, self, x);
    k.w32(self + kCurrent, k.r32(self + kRoot));
    k.w32(self + kParent, nil);
    k.w32(self + kGrand, nil);
    k.w32(self + kGreat, nil);
    const u32 root = k.r32(self + kRoot);
    if (colour_of(k, k.r32(root + kLeft)) == 0 && colour_of(k, k.r32(root + kRight)) == 0) {
        k.w32(k.r32(root + kLeft) + kColour, 1);
        k.w32(k.r32(root + kRight) + kColour, 1);
    }
    bool less = false;
    // A tree deeper than its count is a corrupt one.
    for (u32 depth = 0; k.r32(self + kCurrent) != nil;) {
        kit::walk_step(k, depth, k.r32(self + kSetCount));
        const u32 current = k.r32(self + kCurrent);
        const u32 held = k.r32(current);
        if (x == held) return {0};
        less = x < held;
        k.w32(self + kGreat, k.r32(self + kGrand));
        k.w32(self + kGrand, k.r32(self + kParent));
        k.w32(self + kParent, current);
        const u32 next = k.r32(current + (less ? kLeft : kRight));
        k.w32(self + kCurrent, next);
        if (colour_of(k, k.r32(next + kLeft)) == 0 && colour_of(k, k.r32(next + kRight)) == 0)
            k.template method<0x52feb0>(self, element);
    }
    const u32 node = k.external(kAllocEntry, kNodeBytes);
    if (node == 0) return {0};
    k.w32(node, x);
    take_reference(k, x);
    k.w32(node + kLeft, nil);
    k.w32(node + kRight, nil);
    k.w32(node + kColour, 1);
    k.w32(self + kCurrent, node);
    k.w32(self + kSetCount, k.r32(self + kSetCount) + 1);
    if (k.r32(self + kRoot) == nil) {
        k.w32(self + kRoot, node);
        return {1};
    }
    const u32 parent = k.r32(self + kParent);
    k.w32(parent + (less ? kLeft : kRight), node);
    if (colour_of(k, parent) == 1)
        k.w32(node + kColour, 0);
    else
        k.template method<0x52feb0>(self, element);
    return {1};
}

// 0x5302E0: a subtree's references let go and its nodes freed, children
// first, once the subtree is known to hold no more nodes than the set.
template <class S>
void F_5302e0(Ctx<S>& k, u32 self, u32 node) {
    using namespace npump;
    if (node == self + kNil) return;
    set_subtree_bounded(k, self, node);
    k.template method<0x5302e0>(self, k.r32(node + kLeft));
    k.template method<0x5302e0>(self, k.r32(node + kRight));
    k.template method<0x55e5d0>(node);
    k.template call<0x523200>(node);
    k.w32(self + kSetCount, k.r32(self + kSetCount) - 1);
}

// 0x5307E0: the set emptied, once its whole tree is known to hold no more
// nodes than its count.
template <class S>
void F_5307e0(Ctx<S>& k, u32 self) {
    using namespace npump;
    SehFrame<S> seh(k, 0x592C7B);
    const u32 nil = self + kNil;
    if (const u32 root = k.r32(self + kRoot); root != nil) {
        set_subtree_bounded(k, self, root);
        k.template method<0x5302e0>(self, k.r32(root + kLeft));
        k.template method<0x5302e0>(self, k.r32(root + kRight));
        k.template method<0x55e5d0>(root);
        k.template call<0x523200>(root);
        k.w32(self + kSetCount, k.r32(self + kSetCount) - 1);
    }
    k.w32(self + kRoot, nil);
    k.template method<0x55e5d0>(nil);
}

// ---- Reference set iterator -------------------------------------------------------

// A node pushed on a walk's stack, its room doubled (at least 1) when full.
template <class S>
void walk_push(Ctx<S>& k, u32 stack, u32 node) {
    using namespace npump;
    const u32 capacity = k.r32(stack + kPtrCapacity), count = k.r32(stack + kPtrCount);
    if (count == capacity) {
        const u32 grown = capacity + std::max(capacity, 1u);
        if (grown > 0x3FFFFFFF) throw kit::error(k.x86, "walk stack beyond 32 bits");
        const u32 data = k.external(kAllocEntry, grown * 4);
        if (data == 0) allocation_failed(k);
        const u32 old = k.r32(stack + kPtrData);
        for (u32 i = 0; i < count; ++i) k.w32(data + 4 * i, k.r32(old + 4 * i));
        k.template call<0x523200>(old);
        k.w32(stack + kPtrData, data);
        k.w32(stack + kPtrCapacity, grown);
    }
    k.w32(k.r32(stack + kPtrData) + 4 * count, node);
    k.w32(stack + kPtrCount, count + 1);
}

// 0x530330: the walk restarted at the smallest element, its ancestors
// stacked; answers that node, 0 for an empty or absent set.
template <class S>
u32 F_530330(Ctx<S>& k, u32 self) {
    using namespace npump;
    const u32 stack = self + kWalkStack;
    k.w32(self + kWalkCurrent, 0);
    k.template call<0x523200>(k.r32(stack + kPtrData));
    for (u32 o = 0; o < 12; o += 4) k.w32(stack + o, 0);
    const u32 set = k.r32(self + kWalkSet);
    if (set == 0) return 0;
    const u32 nil = set + kNil;
    u32 current = k.r32(set + kRoot);
    const u32 limit = k.r32(set + kSetCount);
    for (u32 depth = 0; k.r32(current + kLeft) != nil;) {
        kit::walk_step(k, depth, limit);
        walk_push(k, stack, current);
        current = k.r32(current + kLeft);
    }
    if (current == nil) current = 0;
    k.w32(self + kWalkCurrent, current);
    return current;
}

// 0x531220: a walk of the set (0 allowed) positioned at its first element,
// handed back in `out` with a stack of its own. A left spine longer than the
// set's count, which the start would refuse part way, is refused before the
// local walk takes, frees or writes anything.
template <class S>
u32 F_531220(Ctx<S>& k, u32 self, u32 out) {
    using namespace npump;
    if (self != 0) {
        const u32 nil = self + kNil, limit = k.r32(self + kSetCount);
        u32 depth = 0;
        for (u32 node = k.r32(self + kRoot); k.r32(node + kLeft) != nil; node = k.r32(node + kLeft))
            kit::walk_step(k, depth, limit);
    }
    SehFrame<S> seh(k, 0x592DF1);
    Locals local(k.c, 20);
    const u32 w = local.base;
    k.w32(w + kWalkSet, self);
    for (u32 o = 4; o < 20; o += 4) k.w32(w + o, 0);
    if (self != 0)
        k.template method<0x530330>(w);
    else
        k.template call<0x523200>(0u);
    const u32 capacity = k.r32(w + kWalkStack + kPtrCapacity), count = k.r32(w + kWalkStack + kPtrCount);
    k.w32(out + kWalkCurrent, k.r32(w + kWalkCurrent));
    k.w32(out + kWalkSet, k.r32(w + kWalkSet));
    k.w32(out + kWalkStack + kPtrCapacity, capacity);
    k.w32(out + kWalkStack + kPtrCount, count);
    const u32 data = k.external(kAllocEntry, capacity * 4);
    if (data == 0 && capacity != 0) allocation_failed(k);
    const u32 from = k.r32(w + kWalkStack + kPtrData);
    for (u32 i = 0; i < count; ++i) k.w32(data + 4 * i, k.r32(from + 4 * i));
    k.w32(out + kWalkStack + kPtrData, data);
    k.template call<0x523200>(from);
    return out;
}

// 0x530030: element address of a walk's stack, index-checked.
template <class S>
u32 F_530030(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + npump::kPtrCount), {0x5EA364, 0x5EC648, 80, 0x627E10, 0x5EA3E8});
    return k.r32(self) + 4 * index;
}

// 0x530090: a stack less than a quarter full gives back at least half its
// room, or the slack when that is more (never below its count).
template <class S>
void F_530090(Ctx<S>& k, u32 self, u32 slack) {
    using namespace npump;
    const u32 capacity = k.r32(self + kPtrCapacity), count = k.r32(self + kPtrCount);
    if (u64{count} * 4 >= capacity) return;
    const u32 t = std::max(std::min(slack, capacity - count), capacity >> 1);
    const u32 kept = capacity - t;
    k.w32(self + kPtrCapacity, kept);
    const u32 data = k.external(kReallocate, k.r32(self + kPtrData), kept * 4);
    if (data == 0 && kept != 0) allocation_failed(k);
    k.w32(self + kPtrData, data);
}

// 0x530600: answers the walk's current node and moves on to the next in
// ascending order (0 at the end).
template <class S>
u32 F_530600(Ctx<S>& k, u32 self) {
    using namespace npump;
    const u32 old = k.r32(self + kWalkCurrent), set = k.r32(self + kWalkSet);
    if (set == 0 || old == 0) return old;
    const u32 nil = set + kNil, stack = self + kWalkStack;
    const u32 limit = k.r32(set + kSetCount);
    u32 current = k.r32(old + kRight);
    for (u32 depth = 0; current != nil;) {
        kit::walk_step(k, depth, limit);
        walk_push(k, stack, current);
        current = k.r32(current + kLeft);
    }
    if (const u32 count = k.r32(stack + kPtrCount); count == 0) {
        current = 0;
    } else {
        current = k.r32(k.template method<0x530030>(stack, count - 1));
        k.w32(stack + kPtrCount, count - 1);
        k.template method<0x530090>(stack, 0u);
    }
    k.w32(self + kWalkCurrent, current);
    return old;
}

}  // namespace vlrx86::body
