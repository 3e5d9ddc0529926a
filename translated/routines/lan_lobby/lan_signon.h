// The lobby's sign-on to the online services: the request connection (its
// construction, poll and reply status) and the starters of its requests,
// the counted holder assignment, the library client and the opening of its
// connection, the sign-on object with its steps, the stored entry table and
// the entry request object that adds or removes stored entries.
//
// Nothing here writes outside the stored entry table's eight slots: a name
// goes in with at most 15 characters and a text with at most 7, and a slot
// index outside the table writes nothing. A request that lost its memory
// fails instead of running on without it.
#pragma once

#include <algorithm>

#include "bridge/translation_kit.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/netlib/netlib_base.h"

namespace vlrx86::body {

namespace signon {
inline constexpr u32 kServiceObject = 0x98A6FC, kNetClient = 8, kLibClient = 140, kContext8 = 144, kConnection = 148;
inline constexpr u32 kAlloc = 0x5231D0, kCrtFree = 0x5801A7, kHolderVtable = 0x627C30;
inline constexpr u32 kConnectionVtable = 0x5EBB64, kResultVtable = 0x628000, kClientVtable = 0x5EB4A8;
inline constexpr u32 kSignOnVtable = 0x627FEC, kSignOnSecond = 0x627FD8, kInterfaceVtable = 0x628004;
inline constexpr u32 kEntryVtable = 0x628058, kClientWord = 0x85DEC8, kClientCleanUp = 0x438CD0;
inline constexpr u32 kServiceHost = 0x628038, kClientHost = 0x628018, kPort = 3074, kConnectionValue = 281;
inline constexpr u32 kOpenFirst = 0x66912C, kOpenSecond = 0x65F480, kOpenNumber = 40108;
inline constexpr u32 kNames = 0x7C205C, kTexts = 0x7C20DC, kSlots = 8, kNameRoom = 16, kTextRoom = 8;
inline constexpr u32 kSignOn = 0x98AB00, kEntryCount = 0x98AB18, kSignedIn = 0x7D68BC, kSelected = 0x7D68BD;
inline constexpr u32 kLobbyByte = 0x98A5F5, kQuiet = 0x98A654, kQueryObject = 0x988F40, kOtherEvent = 0x836130;
inline constexpr u32 kModeRecord = 0x659930, kMostUpdates = 1200, kWrap = 60;
inline constexpr u32 kFailed = 700, kRefused = 716;
// Sign-on object fields.
inline constexpr u32 kState = 28, kOwnLow = 32, kOwnHigh = 36, kOpen = 40, kResult = 44, kHandle = 48, kName = 52,
                     kText = 69, kIndex = 88, kUpdates = 92, kRetries = 96, kSkip = 106;
// Entry request object fields.
inline constexpr u32 kEntryName = 20, kEntryText = 37, kReplacement = 54, kHeld = 72, kEntryUpdates = 76,
                     kOperation = 80, kIssued = 84;

template <class S>
u32 service(Ctx<S>& k) {
    return k.r32(kServiceObject);
}
// A NUL-terminated text copied within `room` bytes (the last one a NUL when
// the text is longer).
template <class S>
void copy_text(Ctx<S>& k, u32 to, u32 from, u32 room) {
    for (u32 i = 0; i < room; ++i) {
        const u32 c = i + 1 == room ? 0u : k.r8(from + i);
        k.w8(to + i, c);
        if (c == 0) return;
    }
}
// Two texts equal up to and including their NUL.
template <class S>
bool same_text(Ctx<S>& k, u32 a, u32 b, u32 room) {
    for (u32 i = 0; i < room; ++i) {
        const u32 x = k.r8(a + i);
        if (x != k.r8(b + i)) return false;
        if (x == 0) return true;
    }
    return true;
}
// A holder pointed at `object`: the old target let go, the new one taken.
template <class S>
void hold(Ctx<S>& k, u32 holder, u32 object) {
    const u32 old = k.r32(holder);
    if (old == object) return;
    drop_reference(k, old);
    k.w32(holder, object);
    take_reference(k, object);
}
// A request result object, 0 without memory.
template <class S>
u32 result_object(Ctx<S>& k) {
    const u32 object = k.external(kAlloc, 168u);
    if (object == 0) return 0;
    k.w32(object, kResultVtable);
    k.w32(object + 4, 0);
    k.w32(object + 8, 0);
    k.w32(object + 12, 0);
    return object;
}
// The request connection deleted and its word cleared.
template <class S>
void drop_connection(Ctx<S>& k, u32 s) {
    if (s == 0) return;
    if (const u32 connection = k.r32(s + kConnection); connection != 0) {
        k.virtual_call(connection, 0, 1u);
        k.w32(s + kConnection, 0);
    }
}
// A host name resolved to one address and made an address and port record
// at `record` (8 bytes), its IPv4 record at `ipv4`; false when the name did
// not resolve to exactly one address.
template <class S>
bool resolve(Ctx<S>& k, u32 host, u32 first, u32 ipv4, u32 record) {
    k.template method<0x534a20>(first);
    if (k.template call<0x5349b0>(host, first, 1u) != 1) return false;
    k.template method<0x524e00>(ipv4, k.r32(first));
    k.template method<0x524ec0>(record, ipv4, kPort);
    return true;
}
// The request connection made for the service host at the service object's
// word; 0 when the name did not resolve or there was no memory.
template <class S>
u32 make_connection(Ctx<S>& k, u32 s) {
    Locals local(k.c, 28);
    const u32 first = local.at(0), ipv4 = local.at(4), record = local.at(8), copy = local.at(16);
    if (!resolve(k, kServiceHost, first, ipv4, record)) return 0;
    const u32 memory = k.external(kAlloc, 92u);
    u32 connection = 0;
    if (memory != 0) {
        k.template method<0x524ea0>(copy, record);
        connection = k.template method<0x52c370>(memory, kConnectionValue, k.r32(copy), k.r32(copy + 4));
    }
    k.w32(s + kConnection, connection);
    k.template method<0x524cf0>(record);
    k.template method<0x524cf0>(ipv4);
    return connection;
}
}  // namespace signon

// ---- Request connection ----------------------------------------------------------------------

// 0x52C370: the request connection for an address and port, holding one
// reference to its endpoint; a refused endpoint block leaves it without.
template <class S>
u32 F_52c370(Ctx<S>& k, u32 self, u32 value, u32, u32) {
    using namespace signon;
    const u32 record = k.entry_esp + 8;
    k.w32(self, kConnectionVtable);
    k.w32(self + 4, 0);
    k.w32(self + 12, 0);
    k.w32(self + 20, 0);
    k.w32(self + 80, 0);
    k.w32(self + 84, 0);
    k.w32(self + 88, 0);
    k.w32(self + 8, value);
    const u32 memory = k.external(kAlloc, 40u);
    const u32 endpoint = memory != 0 ? k.template method<0x524a10>(memory, record) : 0u;
    hold(k, self + 12, endpoint);
    k.w32(self + 16, 0);
    k.template method<0x524cf0>(record);
    return self;
}

// 0x52C360: the status of the last reply.
template <class S>
u32 F_52c360(Ctx<S>& k, u32 self) {
    return k.r32(self + 76);
}

// 0x52D8F0: one received message processed as the reply; the word that
// tells a request is still outstanding.
template <class S>
u32 F_52d8f0(Ctx<S>& k, u32 self) {
    Locals cell(k.c, 4);
    k.w32(cell.base, 0);
    if (const u32 transport = k.r32(self + 4); transport != 0) {
        if ((k.virtual_call(transport, 3, cell.base) & 0xFF) != 0) {
            const u32 message = k.r32(cell.base);
            take_reference(k, message);
            k.w32(self + 76, k.template method<0x52ce50>(self, message));
            k.w32(self + 16, 0);
        }
    }
    drop_reference(k, k.r32(cell.base));
    return k.r32(self + 16);
}

// ---- Request starters -------------------------------------------------------------------------

namespace signon {
// A request built by a set-up step into `slot` and started, unless one is
// outstanding.
template <class S, class Build>
Al start(Ctx<S>& k, u32 connection, u32 slot, Build build) {
    if (k.r32(connection + 16) != 0) return {0};
    k.w32(slot, 0);
    const u32 built = build(slot);
    if (built != connection + 20) {
        drop_reference(k, k.r32(connection + 20));
        const u32 request = k.r32(built);
        k.w32(connection + 20, request);
        take_reference(k, request);
    }
    drop_reference(k, k.r32(slot));
    k.w32(slot, 0);
    k.template method<0x52c440>(connection);
    return {1};
}
}  // namespace signon

// 0x52D500: a request of set-up step 0x52C630.
template <class S>
Al F_52d500(Ctx<S>& k, u32 self, u32 a1, u32 a2, u32 a3) {
    Locals slot(k.c, 4);
    return signon::start(k, self, slot.base, [&](u32 at) {
        return k.template method<0x52c630>(self, at, k.r32(self + 8), a1, a2, a3);
    });
}

// 0x52D5F0: a request of set-up step 0x52C8A0.
template <class S>
Al F_52d5f0(Ctx<S>& k, u32 self, u32 a1, u32 a2, u32 a3) {
    Locals slot(k.c, 4);
    return signon::start(k, self, slot.base, [&](u32 at) {
        return k.template method<0x52c8a0>(self, at, k.r32(self + 8), a1, a2, a3);
    });
}

// 0x52D6E0: a request of set-up step 0x52CAD0.
template <class S>
Al F_52d6e0(Ctx<S>& k, u32 self, u32 a1, u32 a2) {
    Locals slot(k.c, 4);
    return signon::start(k, self, slot.base, [&](u32 at) {
        return k.template method<0x52cad0>(self, at, k.r32(self + 8), a1, a2);
    });
}

// 0x52D7C0: a request of set-up step 0x52CCC0, after the digest of the
// text and the result object (no reference kept for it) are stored; the
// reference passed is given back either way.
template <class S>
Al F_52d7c0(Ctx<S>& k, u32 self, u32 name, u32 text, u32 result) {
    k.template call<0x52dbf0>(text, self + 28);
    k.w32(self + 24, result);
    Locals slot(k.c, 4);
    const Al started = signon::start(k, self, slot.base, [&](u32 at) {
        return k.template method<0x52ccc0>(self, at, k.r32(self + 8), name);
    });
    drop_reference(k, result);
    return started;
}

// 0x526A50: a holder given a new target; the target it already holds
// changes nothing.
template <class S>
u32 F_526a50(Ctx<S>& k, u32 holder, u32 object) {
    const u32 old = k.r32(holder);
    if (old == object) return object;
    if (old != 0) {
        const u32 refs = k.r32(old + kRefs) - 1;
        k.w32(old + kRefs, refs);
        if (refs == 0) {
            if (const u32 again = k.r32(holder); again != 0) k.virtual_call(again, 0, 1u);
        }
    }
    k.w32(holder, object);
    take_reference(k, object);
    return object;
}

// ---- Library client ---------------------------------------------------------------------------

// 0x526E50: the library client built empty.
template <class S>
u32 F_526e50(Ctx<S>& k, u32 self) {
    k.w32(self, signon::kClientVtable);
    for (u32 at = 4; at <= 48; at += 4) k.w32(self + at, 0);
    return self;
}

// 0x438BC0: the library client, made on first use with its clean-up
// recorded in the service registry (unless the registry is closed).
template <class S>
u32 F_438bc0(Ctx<S>& k) {
    using namespace signon;
    if (const u32 client = k.r32(kClientWord); client != 0) return client;
    const u32 memory = k.external(kAlloc, 52u);
    k.w32(kClientWord, memory != 0 ? k.template method<0x526e50>(memory) : 0u);
    const u32 registry = k.template call<0x438c60>();
    if (registry != 0 && k.r8(registry + 16) == 0) {
        const u32 list = registry + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        k.w32(k.r32(list) + 4 * k.r32(list + 8), kClientCleanUp);
        k.w32(list + 8, k.r32(list + 8) + 1);
    }
    return k.r32(kClientWord);
}

// 0x438CD0: the library client's clean-up.
template <class S>
void F_438cd0(Ctx<S>& k) {
    if (const u32 client = k.r32(signon::kClientWord); client != 0) {
        k.virtual_call(client, 0, 1u);
        k.w32(signon::kClientWord, 0);
    }
}

// 0x526A80: the client's connection opened to an address and port, once;
// AL 1 when it was made now and its open answered true. Without memory for
// the connection nothing is opened.
template <class S>
Al F_526a80(Ctx<S>& k, u32 self, u32, u32, u32 reference, u32 first, u32 second, u32 number) {
    using namespace signon;
    const u32 record = k.entry_esp + 4;
    if (self + 48 != k.entry_esp + 12) hold(k, self + 48, reference);
    const u32 memory = k.external(kAlloc, 40u);
    const u32 endpoint = memory != 0 ? k.template method<0x524a10>(memory, record) : 0u;
    take_reference(k, endpoint);
    u8 opened = 0;
    if (k.r32(self + 44) == 0) {
        const u32 block = k.external(kAlloc, 148u);
        if (block != 0) {
            take_reference(k, endpoint);
            const u32 connection = k.template method<0x55b460>(block, endpoint, first, second, number);
            hold(k, self + 44, connection);
            k.template method<0x55aab0>(connection, self);
            opened = static_cast<u8>(k.virtual_call(connection, 5) & 0xFF);
        }
    }
    drop_reference(k, endpoint);
    k.template method<0x524cf0>(record);
    drop_reference(k, reference);
    return {opened};
}

// ---- Sign-on object ---------------------------------------------------------------------------

// 0x4380A0 (object in ESI): built idle, with no stored entry selected.
template <class S>
u32 F_4380a0(Ctx<S>& k, kit::Esi object) {
    using namespace signon;
    const u32 self = object.value;
    k.template method<0x48f910>(self);
    k.w32(self + 20, kInterfaceVtable);
    k.w32(self, kSignOnVtable);
    k.w32(self + 20, kSignOnSecond);
    k.w32(self + kResult, 0);
    k.w8(self + kSkip, 0);
    k.w32(self + kHandle, 0);
    k.w32(self + kIndex, 0xFFFFFFFF);
    return self;
}

// 0x5230C0: the interface base's destructor.
template <class S>
void F_5230c0(Ctx<S>& k, u32 self) {
    k.w32(self, signon::kInterfaceVtable);
}

// 0x438020: the sign-on object's destructor.
template <class S>
void F_438020(Ctx<S>& k, u32 self) {
    using namespace signon;
    drop_reference(k, k.r32(self + kResult));
    k.w32(self + kResult, 0);
    k.template method<0x5230c0>(self + 20);
    k.w32(self, kHolderVtable);
}

// 0x4380D0: the deleting destructor.
template <class S>
u32 F_4380d0(Ctx<S>& k, u32 self, u32 flags) {
    k.template call_pops<0x438020>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x4380F0: the interface base's deleting destructor.
template <class S>
u32 F_4380f0(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x5230c0>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x438000: the request result object's deleting destructor.
template <class S>
u32 F_438000(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, signon::kResultVtable);
    k.template method<0x525140>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x438110: the reset: idle, its request handle let go; the entry, the
// own identifier and the result reference stay.
template <class S>
void F_438110(Ctx<S>& k, u32 self) {
    using namespace signon;
    k.template method<0x48f900>(self);
    k.w32(self + kUpdates, 0);
    k.w32(self + kRetries, 0);
    k.w32(self + kState, 0);
    lanrec::release(k, self + kHandle);
    k.w32(self + 100, 0);
    k.w8(self + 104, 0);
    k.w8(self + 105, 0);
}

namespace signon {
// The counter's wrap past 60: the event record cleared on a quiet LAN game.
template <class S>
void wrap(Ctx<S>& k, u32 self) {
    const u32 n = k.r32(self + kUpdates) + 1;
    k.w32(self + kUpdates, n);
    if (n <= kWrap) return;
    if (k.r8(kQuiet) == 0 && k.template method<0x56ee70>(kModeRecord) == 2) k.template method<0x48f8e0>(self + 4);
    k.w32(self + kUpdates, 0);
}
}  // namespace signon

// 0x438510: the tick the network update runs.
template <class S>
void F_438510(Ctx<S>& k, u32 self) {
    signon::wrap(k, self);
}

// 0x4F1F00: the network client's state.
template <class S>
u32 F_4f1f00(Ctx<S>& k, u32 self) {
    return k.r32(self + 160);
}

// 0x438990 (object in EAX): the sign-on failed for a reason: everything it
// holds let go, event {2, detail}.
template <class S>
void F_438990(Ctx<S>& k, kit::Eax object, u32 reason) {
    using namespace signon;
    const u32 self = object.value;
    lanrec::release(k, self + kHandle);
    k.w8(self + kOpen, 0);
    k.w32(self + kRetries, 0);
    k.w32(self + kState, 0);
    drop_reference(k, k.r32(self + kResult));
    k.w32(self + kResult, 0);
    if (const u32 s = service(k); s != 0) {
        drop_connection(k, s);
        if (k.r32(s + kContext8) != 0) k.w32(s + kContext8, 0);
    }
    k.template method<0x48f8e0>(self + 4);
    k.w32(self + 4, 2);
    const bool other = k.r32(kOtherEvent) == 2 && k.r32(kOtherEvent + 4) == 3;
    k.w32(self + 8, reason == kRefused ? 45u : other ? 3u : 38u);
}

// 0x438550 (result byte at EDI): the service host resolved and the request
// connection made; the byte 0 when either failed.
template <class S>
Al F_438550(Ctx<S>& k, kit::Edi result) {
    const u32 s = signon::service(k);
    k.w8(result, s != 0 && signon::make_connection(k, s) != 0 ? 1 : 0);
    return {1};
}

// 0x438650 (object in EAX): the sign-on request started with the entry
// name and text, or those of the selected stored entry.
template <class S>
Al F_438650(Ctx<S>& k, kit::Eax object) {
    using namespace signon;
    const u32 self = object.value, s = service(k);
    if (s == 0 || k.template method<0x4f1f00>(k.r32(s + kNetClient)) != 2) return {0};
    k.w32(s + kLibClient, k.template call<0x438bc0>());
    hold(k, self + kResult, result_object(k));
    const i32 index = static_cast<i32>(k.r32(self + kIndex));
    u32 name = self + kName, text = self + kText;
    if (index != -1) {
        // An index outside the table names no entry.
        if (index < 0 || index >= static_cast<i32>(kSlots)) return {0};
        name = kNames + kNameRoom * static_cast<u32>(index);
        text = kTexts + kTextRoom * static_cast<u32>(index);
        copy_text(k, self + kName, name, kNameRoom);
    }
    const u32 connection = k.r32(s + kConnection);
    if (connection == 0) return {0};
    const u32 result = k.r32(self + kResult);
    take_reference(k, result);
    return {static_cast<u8>(k.template method<0x52d7c0>(connection, name, text, result) & 0xFF)};
}

// 0x438760 (result byte at ESI): the second host resolved and the library
// client's connection opened to it; the byte is the open's answer.
template <class S>
Al F_438760(Ctx<S>& k, kit::Esi result, u32 self) {
    using namespace signon;
    Locals local(k.c, 28);
    const u32 first = local.at(0), ipv4 = local.at(4), record = local.at(8), copy = local.at(16);
    const u32 s = service(k);
    if (s == 0 || !resolve(k, kClientHost, first, ipv4, record)) {
        k.w8(result, 0);
        return {1};
    }
    k.template method<0x524ea0>(copy, record);
    const u32 reference = k.r32(self + kResult);
    take_reference(k, reference);
    const u32 opened = k.template method<0x526a80>(k.r32(s + kLibClient), k.r32(copy), k.r32(copy + 4), reference,
                                                   kOpenFirst, kOpenSecond, kOpenNumber);
    k.w8(result, opened & 0xFF);
    k.template method<0x524cf0>(record);
    k.template method<0x524cf0>(ipv4);
    return {1};
}

// 0x438860 (object in EAX): the opened connection's two texts emptied, the
// client marked open and the counter restarted.
template <class S>
void F_438860(Ctx<S>& k, kit::Eax object) {
    using namespace signon;
    const u32 self = object.value, s = service(k);
    const u32 client = s != 0 ? k.r32(s + kLibClient) : 0u;
    const u32 connection = client != 0 ? k.r32(client + 44) : 0u;
    take_reference(k, connection);
    if (connection != 0) {
        for (const u32 at : {100u, 104u})
            if (const u32 text = k.r32(connection + at); text != 0) k.w8(text, 0);
    }
    k.w8(self + kOpen, 1);
    k.w32(self + kUpdates, 0);
    drop_reference(k, connection);
}

// 0x4388A0 (handle in ESI): a finished service-8 request read and let go.
template <class S>
Al F_4388a0(Ctx<S>& k, kit::Esi handle, u32 target) {
    using namespace signon;
    if (handle.value == 0 || k.template method<0x48c360>(handle.value) != 2) return {0};
    const u32 s = service(k);
    k.template method<0x52e380>(s != 0 ? k.r32(s + kContext8) : 0u, handle.value, target);
    k.template method<0x525f80>(handle.value);
    return {1};
}

namespace signon {
// The success of a sign-on: what it held let go, the own identifier from
// the entry name, the entry recorded when the table lacks it.
template <class S>
void signed_on(Ctx<S>& k, u32 self, u32 s) {
    drop_reference(k, k.r32(self + kResult));
    k.w32(self + kResult, 0);
    drop_connection(k, s);
    const u32 low = k.template call<0x52dcf0>(self + kName);
    const u32 high = k.c.edx;
    k.w32(self + kOwnLow, low);
    k.w32(self + kOwnHigh, high);
    k.w8(self + kOpen, 1);
    k.w8(kSignedIn, 1);
    k.w32(s + kContext8, 0);
    k.w32(self + kState, 8);
    k.template method<0x48f8e0>(self + 4);
    k.w8(kLobbyByte, 0);
    k.template method<0x434b10>(kQueryObject, 1u);
    const i32 n = static_cast<i32>(k.r32(self + 24));
    for (i32 i = 0; i < n && i < static_cast<i32>(kSlots); ++i)
        if (same_text(k, kNames + kNameRoom * static_cast<u32>(i), self + kName, kNameRoom)) return;
    // Slot N past the table would be text slot 0: nothing is written.
    const u32 slot = n <= 0 ? 0u : static_cast<u32>(n);
    if (slot >= kSlots) return;
    copy_text(k, kNames + kNameRoom * slot, self + kName, kNameRoom);
    copy_text(k, kTexts + kTextRoom * slot, self + kText, kTextRoom);
}
}  // namespace signon

// 0x438140: the sign-on's update: one step, or a few running on, while a
// sign-on is running; the signed-on counter's wrap.
template <class S>
void F_438140(Ctx<S>& k, u32 self) {
    using namespace signon;
    const auto fail = [&](u32 reason) { k.template call_pops<0x438990>(kit::Eax{self}, reason); };
    const auto timeout = [&] {
        if (static_cast<i32>(k.r32(self + kUpdates)) > static_cast<i32>(kMostUpdates)) fail(kFailed);
    };
    if (k.r32(self + 4) == 1) {
        const u32 s = service(k);
        u32 state = k.r32(self + kState);
        const auto to = [&](u32 next) { k.w32(self + kState, state = next); };
        if (state == 1) {
            const u32 retries = k.r32(self + kRetries) + 1;
            k.w32(self + kRetries, retries);
            if (retries > 3) {
                to(2);
                k.w32(self + kRetries, 0);
            }
        } else if (state >= 2 && state <= 7 && s == 0) {
            fail(kFailed);
        } else if (state >= 2 && state <= 7) {
            bool running = true;
            if (state == 2) {
                if (k.template method<0x4f1f00>(k.r32(s + kNetClient)) != 2) {
                    fail(kFailed);
                    running = false;
                } else {
                    to(3);
                }
            }
            if (running && state == 3) {
                Locals byte(k.c, 4);
                k.w8(byte.base, 0);
                k.template call<0x438550>(kit::Edi{byte.base});
                if (k.r8(byte.base) == 0) {
                    fail(kFailed);
                    running = false;
                } else {
                    to(4);
                }
            }
            if (running && state == 4) {
                if ((k.template call<0x438650>(kit::Eax{self}) & 0xFF) == 0) fail(kFailed);
                to(5);
                running = false;
            }
            if (running && state == 5) {
                running = false;
                const u32 connection = k.r32(s + kConnection);
                if (connection == 0) {
                    fail(kFailed);
                } else if (k.template method<0x52d8f0>(connection) != 0) {
                    timeout();
                } else if (const u32 status = k.template method<0x52c360>(connection); status == kFailed) {
                    to(k.r8(self + kOpen) != 0 ? 7 : 6);
                } else {
                    fail(status);
                }
            }
            if (running && state == 6) {
                Locals byte(k.c, 4);
                k.w8(byte.base, 0);
                k.template call_pops<0x438760>(kit::Esi{byte.base}, self);
                if (k.r8(byte.base) == 0) {
                    fail(kFailed);
                    running = false;
                } else {
                    k.template call<0x438860>(kit::Eax{self});
                    to(7);
                }
            }
            if (running && state == 7) {
                bool done = k.template method<0x526d10>(k.r32(s + kLibClient)) == 2;
                if (done) {
                    if (k.r32(s + kContext8) == 0) k.w32(s + kContext8, k.template method<0x5264f0>(k.r32(s + kLibClient)));
                    if (k.r8(self + kSkip) == 0) {
                        if (k.r32(self + kHandle) == 0) {
                            Locals payload(k.c, 8);
                            k.template method<0x527dc0>(payload.base);
                            k.w32(self + kHandle,
                                  k.template method<0x52e2d0>(k.r32(s + kContext8), 0u, payload.base));
                            k.template method<0x527dd0>(payload.base);
                        }
                        done = (k.template call_pops<0x4388a0>(kit::Esi{k.r32(self + kHandle)}, 0u) & 0xFF) != 0;
                    }
                }
                if (done) signed_on(k, self, s);
                timeout();
            }
        }
        k.w32(self + kUpdates, k.r32(self + kUpdates) + 1);
    }
    if (k.r32(self + kState) == 8) wrap(k, self);
}

// ---- Stored entry table -----------------------------------------------------------------------

// 0x438900: the stored names counted up to the first empty one and copied
// out for the lobby screens; the rest of the buffer emptied.
template <class S>
u32 F_438900(Ctx<S>& k, u32 self, u32 buffer) {
    using namespace signon;
    u32 n = 0;
    k.w32(self + 24, 0);
    while (n < kSlots && k.r8(kNames + kNameRoom * n) != 0) k.w32(self + 24, ++n);
    for (u32 i = 0; i < n; ++i) copy_text(k, buffer + kNameRoom * i, kNames + kNameRoom * i, kNameRoom);
    for (u32 i = n; i < kSlots; ++i) k.w8(buffer + kNameRoom * i, 0);
    return n;
}

// 0x439270 (entry request object in ESI): its name and text written into
// the slot after the counted entries; a full table takes nothing.
template <class S>
void F_439270(Ctx<S>& k, kit::Esi object) {
    using namespace signon;
    const u32 n = k.r32(kEntryCount);
    if (n >= kSlots) return;
    copy_text(k, kNames + kNameRoom * n, object.value + kEntryName, kNameRoom);
    copy_text(k, kTexts + kTextRoom * n, object.value + kEntryText, kTextRoom);
}

// 0x4392B0 (entry request object in EAX): the entry of its name removed,
// the later ones moved down.
template <class S>
void F_4392b0(Ctx<S>& k, kit::Eax object) {
    using namespace signon;
    const i32 n = std::min(static_cast<i32>(k.r32(kEntryCount)), static_cast<i32>(kSlots));
    i32 found = -1;
    for (i32 i = 0; i < n && found < 0; ++i)
        if (same_text(k, object.value + kEntryName, kNames + kNameRoom * static_cast<u32>(i), kNameRoom)) found = i;
    if (found < 0) return;
    for (u32 i = static_cast<u32>(found); i + 1 < static_cast<u32>(n); ++i) {
        k.copy(kNames + kNameRoom * i, kNames + kNameRoom * (i + 1), kNameRoom);
        k.copy(kTexts + kTextRoom * i, kTexts + kTextRoom * (i + 1), kTextRoom);
    }
    for (u32 i = static_cast<u32>(n - 1); i < kSlots; ++i) k.w8(kNames + kNameRoom * i, 0);
}

// 0x438A80: a stored entry selected and the sign-on started; without a
// network client the sign-on fails at once (reason 700).
template <class S>
Tail F_438a80(Ctx<S>& k, u32 self, u32 index) {
    using namespace signon;
    const u32 previous = k.r32(self + kIndex);
    k.w32(self + kIndex, index);
    k.w8(self + kSkip, previous == index ? 1 : 0);
    k.w8(self + kOpen, 0);
    k.w8(self + kOpen + 1, 0);
    k.w8(kSelected, 1);
    const u32 s = service(k);
    if (s != 0 && k.r32(s + kNetClient) != 0) {
        k.w32(self + kUpdates, 0);
        k.w32(self + kRetries, 0);
        k.w32(self + kState, 1);
        lanrec::event(k, self, 1, 0);
        return k.done(k.c.eax);
    }
    k.w32(k.entry_esp + 4, kFailed);
    k.c.eax = self;
    return k.template jump<0x438990>();
}

// 0x438D10: the deleting destructor entered through the interface part.
template <class S>
Tail F_438d10(Ctx<S>& k, u32 self, u32) {
    k.c.ecx = self - 20;
    return k.template jump<0x4380d0>();
}

// ---- Entry request object ---------------------------------------------------------------------

// 0x438D80 (object in ESI): built idle.
template <class S>
u32 F_438d80(Ctx<S>& k, kit::Esi object) {
    using namespace signon;
    const u32 self = object.value;
    k.template method<0x48f910>(self);
    k.w32(self, kEntryVtable);
    k.w32(self + kHeld, 0);
    k.w32(self + kOperation, 0);
    k.w8(self + kIssued, 0);
    return self;
}

// 0x438D20: the destructor.
template <class S>
void F_438d20(Ctx<S>& k, u32 self) {
    using namespace signon;
    drop_reference(k, k.r32(self + kHeld));
    k.w32(self + kHeld, 0);
    k.w32(self, kHolderVtable);
}

// 0x438DA0: the deleting destructor.
template <class S>
u32 F_438da0(Ctx<S>& k, u32 self, u32 flags) {
    k.template call_pops<0x438d20>(self);
    if ((flags & 1) != 0) k.external(signon::kCrtFree, self);
    return self;
}

// 0x438DC0: the reset.
template <class S>
u32 F_438dc0(Ctx<S>& k, u32 self) {
    using namespace signon;
    k.template method<0x48f900>(self);
    k.w32(self + kEntryUpdates, 0);
    k.w8(self + kIssued, 0);
    k.w32(self + kOperation, 0);
    return 0;
}

// 0x439120 (object in ESI): the operation finished for a reason.
template <class S>
void F_439120(Ctx<S>& k, kit::Esi object, u32 reason) {
    using namespace signon;
    const u32 self = object.value;
    drop_reference(k, k.r32(self + kHeld));
    k.w32(self + kHeld, 0);
    drop_connection(k, service(k));
    lanrec::event(k, self, 2, 0);
    u32 code = 0;
    switch (k.r32(self + kOperation)) {
        case 1: code = reason == 707 ? 43 : reason == 709 ? 44 : 39; break;
        case 2:
            if (reason == 704) {
                k.template call<0x4392b0>(kit::Eax{self});
                lanrec::event(k, self, 0, 0);
            } else {
                code = 40;
            }
            break;
        case 3: code = 42; break;
        case 4: code = 41; break;
        default: break;
    }
    if (code != 0) k.w32(self + 8, code);
    k.w32(self + kOperation, 0);
}

// 0x438DE0: the entry request's update: the request connection made when
// missing, the reply read, the operation's request started. A connection
// that cannot be made finishes the operation (reason 700), and operations
// 3 and 4 end with their connection.
template <class S>
void F_438de0(Ctx<S>& k, u32 self) {
    using namespace signon;
    const auto finish = [&](u32 reason) { k.template call_pops<0x439120>(kit::Esi{self}, reason); };
    if (k.r32(self + 4) != 1) return;
    const u32 s = service(k);
    if (s == 0) return finish(kFailed);
    if (k.r32(s + kConnection) == 0 && make_connection(k, s) == 0) return finish(kFailed);
    k.c.eax = s;
    if (k.template method<0x52d8f0>(k.r32(s + kConnection)) == 0) {
        if (k.r8(self + kIssued) != 0) {
            k.w8(self + kIssued, 0);
            const u32 status = k.template method<0x52c360>(k.r32(s + kConnection));
            if (status != kFailed) return finish(status);
            drop_reference(k, k.r32(self + kHeld));
            k.w32(self + kHeld, 0);
            drop_connection(k, s);
            k.template method<0x48f8e0>(self + 4);
            const u32 operation = k.r32(self + kOperation);
            k.w32(self + kOperation, 0);
            if (operation == 1) k.template call<0x439270>(kit::Esi{self});
            if (operation == 2) k.template call<0x4392b0>(kit::Eax{self});
        }
        const u32 connection = k.r32(s + kConnection);
        const u32 name = self + kEntryName, text = self + kEntryText;
        bool issued = true;
        switch (connection != 0 ? k.r32(self + kOperation) : 0u) {
            case 1: k.template method<0x52d500>(connection, name, text, 0u); break;
            case 2: k.template method<0x52d6e0>(connection, name, text); break;
            case 3: {
                k.template method<0x526a50>(self + kHeld, result_object(k));
                const u32 held = k.r32(self + kHeld);
                take_reference(k, held);
                k.template method<0x52d7c0>(connection, name, text, held);
                break;
            }
            case 4:
                k.template method<0x52d5f0>(connection, name, text, self + kReplacement);
                copy_text(k, text, self + kReplacement, 17);
                break;
            default: issued = false; break;
        }
        if (issued) k.w8(self + kIssued, 1);
    }
    if (static_cast<i32>(k.r32(self + kEntryUpdates)) > static_cast<i32>(kMostUpdates)) finish(kFailed);
    k.w32(self + kEntryUpdates, k.r32(self + kEntryUpdates) + 1);
}

}  // namespace vlrx86::body
