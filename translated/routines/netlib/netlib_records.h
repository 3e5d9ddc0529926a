// The network library's request send path and what its replies become:
// the kind-5 sender and the channel's send of one counted message, arrays of
// counted references, the result readers with their record, the record type
// registry and the record inbox. One body per game routine, instantiated by
// every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_client.h"

namespace vlrx86::body {

namespace nrec {
// Request channel: ten 12-byte slots from +4, the sending connection at +124.
inline constexpr u32 kSlots = 4, kSlotBytes = 12, kSlotCount = 10, kSender = 124;
// Type tags of the typed fields.
inline constexpr u32 kTagFlag = 1, kTagByte = 3, kTagWord = 8, kTagLong = 10, kTagBlock = 19;
// Result record: size, fields and buffer.
inline constexpr u32 kRecordBytes = 184, kRecordBaseVtable = 0x5EC43C;
inline constexpr u32 kFirstLong = 8, kFirstWord = 16, kSecondWord = 20, kFirstFlag = 24, kSecondFlag = 28,
                     kSecondLong = 32, kText = 40, kTextRoom = 128, kBufferSize = 168, kBuffer = 176;
inline constexpr u32 kFlagUnread = 2;
// Record type registry and its factories.
inline constexpr u32 kRegistryWord = 0x85DECC, kRegistryBytes = 32, kRegistryBaseVtable = 0x5EC28C,
                     kRegistryVtable = 0x5EC36C, kCleanUp = 0x528150;
inline constexpr u32 kFactoryVtables = 0x5EB7E8, kFactoryStep = 12, kRecordTypes = 29;
// Record inbox: its records array from +8; a record's id at +24 and +28.
inline constexpr u32 kInboxRecords = 8, kIdLow = 24, kIdHigh = 28;
}  // namespace nrec

// One counted reference dropped: the last one destroys the object through
// its slot 0 with 1.
template <class S>
void release_reference(Ctx<S>& k, u32 object) {
    if (object == 0) return;
    const u32 refs = k.r32(object + kRefs) - 1;
    k.w32(object + kRefs, refs);
    if (refs == 0) k.virtual_call(object, 0, 1u);
}

// A truth value a callee left in AL.
inline bool al_set(u32 eax) {
    return (eax & 0xFF) != 0;
}

// The typed check of a tag on a stream.
template <class S>
bool tag_matches(Ctx<S>& k, u32 stream, u32 tag) {
    return al_set(k.template method<0x523580>(stream, tag));
}

// A tag check and then `bits` bits into `destination`.
template <class S>
bool read_typed(Ctx<S>& k, u32 stream, u32 tag, u32 destination, u32 bits) {
    return tag_matches(k, stream, tag) && al_set(k.template method<0x523300>(stream, destination, bits));
}

// ---- Library messages and the request send path -------------------------------

// 0x52E620: one request through the first free slot of the channel: the
// header (slot, sequence, operation), the body, 32 zero bits, handed to the
// sending connection as a counted message. 1 when every slot is busy; the
// slot is marked and its sequence raised only when the connection took it.
template <class S>
u32 F_52e620(Ctx<S>& k, u32 self, u32 out, u32 kind, u8 operation, u32 body) {
    using namespace nrec;
    u32 slot = 0;
    u32 index = 0;
    for (; index < kSlotCount; ++index) {
        slot = self + kSlots + kSlotBytes * index;
        if (k.template method<0x48c360>(slot) == 0) break;
    }
    if (index == kSlotCount) return 1;
    Locals local(k.c, 36);
    const u32 stream = local.base;
    k.template method<0x523a50>(stream, 0u, 1u);
    const u32 sequence = k.template method<0x525f30>(slot) & 0xFF;
    k.template call<0x52e480>(stream, index, sequence);
    k.template method<0x523cd0>(stream, kTagByte);
    write_word(k, stream, operation, 8);
    k.template method<0x5239f0>(stream, body);
    write_word(k, stream, 0, 32);
    const u32 message = make_object(k, 20, [&](u32 block) {
        return k.template method<0x55c790>(block, kind, k.r32(stream + kData), k.r32(stream + kCount), 1u, 0u, 0u);
    });
    take_reference(k, message);
    bool taken = false;
    if (message != 0) {
        take_reference(k, message);
        taken = al_set(k.virtual_call(k.r32(self + kSender), 2, message, 1u));
    }
    release_reference(k, message);
    k.template method<0x523520>(stream);
    if (taken) {
        k.template method<0x525f20>(slot, (sequence + 1) & 0xFF);
        k.template method<0x4f1ce0>(slot, 1u);
        k.w32(out, slot);
    }
    return 0;
}

// 0x526200: a kind-5 request: the tagged sub-operation and the body's own
// fields with two zero bytes, sent through the service's channel; the slot
// used, or 0 when the request did not go out.
template <class S>
u32 F_526200(Ctx<S>& k, u32 self, u8 sub_operation, u32 body, u8 operation) {
    using namespace nrec;
    Locals local(k.c, 36 + 4);
    const u32 stream = local.base, slot = local.at(36);
    k.template method<0x523a50>(stream, 0u, 1u);
    k.template method<0x523cd0>(stream, kTagByte);
    write_word(k, stream, sub_operation, 8);
    if (body != 0) {
        k.virtual_call(body, 1, stream);
        write_word(k, stream, 0, 8);
        write_word(k, stream, 0, 8);
    }
    k.w32(slot, 0);
    k.w32(self + 4, k.template method<0x52e620>(k.r32(self), slot, 5u, operation, stream));
    k.template method<0x523520>(stream);
    return k.r32(slot);
}

// ---- Arrays of counted references ---------------------------------------------

// 0x5283B0: element address; an index past the count is reported and
// refused.
template <class S>
u32 F_5283b0(Ctx<S>& k, u32 self, u32 index) {
    element_assert(k, index < k.r32(self + 8), {0x5EA868, 0x5EB948, 104, 0x627E10, 0x627D5C});
    return k.r32(self) + 4 * index;
}

// 0x5281F0: n references copied into raw slots, one reference taken per
// object; the address after the last slot.
template <class S>
u32 F_5281f0(Ctx<S>& k, u32, u32 destination, u32 source, u32 n) {
    for (u32 i = 0; i < n; ++i) {
        if (destination + 4 * i == 0) continue;
        const u32 object = k.r32(source + 4 * i);
        k.w32(destination + 4 * i, object);
        take_reference(k, object);
    }
    return destination + 4 * n;
}

// The live references moved into a new block of `capacity` slots: copied,
// the old ones released, the old block freed. A refused block (or a size past
// 32 bits) leaves the storage and the capacity as they were.
template <class S>
void counted_storage(Ctx<S>& k, u32 self, u64 capacity) {
    if (capacity * 4 > 0xFFFFFFFFull) return;
    const u32 block = k.external(kAllocEntry, static_cast<u32>(capacity * 4));
    if (block == 0) return;
    const u32 old = k.r32(self), count = k.r32(self + 8);
    k.template method<0x5281f0>(self, block, old, count);
    k.template method<0x437a00>(self, old, count);
    k.template call<0x523200>(old);
    k.w32(self + 4, static_cast<u32>(capacity));
    k.w32(self, block);
}

// 0x52A130: growth to capacity + max(capacity, request).
template <class S>
void F_52a130(Ctx<S>& k, u32 self, u32 request) {
    const u64 capacity = k.r32(self + 4);
    counted_storage(k, self, capacity + std::max<u64>(capacity, request));
}

// 0x52A190: below a quarter in use, the capacity falls by
// max(capacity / 2, min(request, capacity - count)).
template <class S>
void F_52a190(Ctx<S>& k, u32 self, u32 request) {
    const u32 capacity = k.r32(self + 4), count = k.r32(self + 8);
    if (u64{capacity} <= 4 * u64{count}) return;
    const u32 decrease = std::max(capacity / 2, std::min(request, capacity - count));
    counted_storage(k, self, capacity - decrease);
}

// 0x52A9B0: element i removed, the last one moved into its place.
template <class S>
void F_52a9b0(Ctx<S>& k, u32 self, u32 index) {
    const u32 count = k.r32(self + 8);
    if (index >= count) return;
    const u32 data = k.r32(self);
    if (index != count - 1) {
        release_reference(k, k.r32(data + 4 * index));
        const u32 last = k.r32(data + 4 * (count - 1));
        k.w32(data + 4 * index, last);
        take_reference(k, last);
    }
    k.w32(self + 8, count - 1);
    k.template method<0x437a00>(self, data + 4 * (count - 1), 1u);
    k.template method<0x52a190>(self, 0u);
}

// A counted record appended to an array, growing it by one when full; a
// growth that found no memory leaves the record out. True when appended.
template <class S>
bool append_counted(Ctx<S>& k, u32 array, u32 object) {
    if (k.r32(array + 8) == k.r32(array + 4)) k.template method<0x52a130>(array, 1u);
    const u32 count = k.r32(array + 8);
    if (count == k.r32(array + 4)) return false;
    k.w32(k.r32(array) + 4 * count, object);
    take_reference(k, object);
    k.w32(array + 8, count + 1);
    return true;
}

// ---- Result readers and result records ----------------------------------------

// 0x527310: a tag-19 byte block: its 32-bit length stored, then its bytes.
template <class S>
Al F_527310(Ctx<S>& k, u32 self, u32 destination, u32 length) {
    using namespace nrec;
    if (!tag_matches(k, self, kTagBlock)) return {0};
    if (!read_typed(k, self, kTagWord, length, 32)) return {0};
    return {static_cast<u8>(al_set(k.template method<0x523300>(self, destination, k.r32(length) * 8)))};
}

// The length of the byte block ahead, read raw and the read position put
// back: true when a block of more than 0 bytes would not fit the record's
// buffer (or the record has none). The length comes from the server. A
// block whose tags do not match is left to the reader, which reports it.
template <class S>
bool block_overruns(Ctx<S>& k, u32 stream, u32 record) {
    using namespace nrec;
    const u32 position = k.r32(stream + kReadPos);
    const u8 failed = k.r8(stream + kReadFailed);
    Locals word(k.c, 4);
    auto next = [&](u32 bits) -> i64 {
        k.w32(word.base, 0);
        if (!al_set(k.template method<0x523300>(stream, word.base, bits))) return -1;
        return k.r32(word.base);
    };
    bool read = true;
    if (k.r8(stream + kTyped) == 1) read = next(5) == kTagBlock && next(5) == kTagWord;
    const i64 n = read ? next(32) : -1;
    k.w32(stream + kReadPos, position);
    k.w8(stream + kReadFailed, failed);
    return n > 0 && (k.r32(record + kBuffer) == 0 || static_cast<u64>(n) > k.r32(record + kBufferSize));
}

// The bits a stream still holds from its read position: its bit length
// and its bytes in use both bound them.
template <class S>
u64 bits_left(Ctx<S>& k, u32 stream) {
    const u64 end = std::min<u64>(k.r32(stream + kBitLength), u64{k.r32(stream + kCount)} * 8);
    const u64 at = k.r32(stream + kReadPos);
    return at < end ? end - at : 0;
}

// 0x52BA40: N result records read and appended; AL 1 when every one was
// read. A record that failed is not appended, and no record follows it.
// Each record's size comes from the server and sizes a buffer on the
// network heap before its block is read: a size that the reply's remaining
// bytes could not fill, besides what the buffers of the records before it
// were left short, is refused before anything is made of it, so a reply
// never claims more of the heap than it carries. A well-formed reply's
// blocks fill their buffers and pass.
template <class S>
Al F_52ba40(Ctx<S>& k, u32 self, u32 n, u32 stream) {
    using namespace nrec;
    if (n == 0) {
        release_reference(k, stream);
        return {1};
    }
    bool ok = true;
    u64 unfilled = 0;
    Locals local(k.c, 8);
    const u32 size = local.base, bit = local.at(4);
    for (u32 i = 0; i < n && ok; ++i) {
        k.w32(size, 0);
        ok = read_typed(k, stream, kTagWord, size, 32);
        if (ok && (k.r32(size) + unfilled) * 8 > bits_left(k, stream)) {
            ok = false;
            break;
        }
        const u32 record = make_object(k, kRecordBytes, [&](u32 block) {
            return k.template method<0x52c1b0>(block, k.r32(size));
        });
        take_reference(k, record);
        ok = ok && record != 0;
        ok = ok && read_typed(k, stream, kTagLong, record + kFirstLong, 64);
        ok = ok && read_typed(k, stream, kTagWord, record + kFirstWord, 32);
        ok = ok && read_typed(k, stream, kTagWord, record + kSecondWord, 32);
        for (const u32 field : {kFirstFlag, kSecondFlag}) {
            ok = ok && read_typed(k, stream, kTagFlag, bit, 1);
            if (ok) k.w32(record + field, k.r8(bit) != 0 ? 1 : 0);
        }
        ok = ok && read_typed(k, stream, kTagLong, record + kSecondLong, 64);
        ok = ok && al_set(k.template method<0x52b9f0>(stream, record + kText, kTextRoom));
        ok = ok && !block_overruns(k, stream, record);
        ok = ok && al_set(k.template method<0x527310>(stream, k.r32(record + kBuffer), record + kBufferSize));
        // A list that cannot take the record has not received it.
        if (ok) ok = append_counted(k, self + 4, record);
        if (ok) unfilled += k.r32(size) - std::min(k.r32(size), k.r32(record + kBufferSize));
        release_reference(k, record);
    }
    release_reference(k, stream);
    return {static_cast<u8>(ok ? 1 : 0)};
}

// 0x52C2D0: one tagged 64-bit result, unless none was announced.
template <class S>
Al F_52c2d0(Ctx<S>& k, u32 self, u32 n, u32 stream) {
    const bool ok = n == 0 || read_typed(k, stream, nrec::kTagLong, self + 8, 64);
    release_reference(k, stream);
    return {static_cast<u8>(ok ? 1 : 0)};
}

// 0x52F920: the result record's base part: everything 0, both flags unread.
template <class S>
u32 F_52f920(Ctx<S>& k, u32 self) {
    using namespace nrec;
    k.w32(self, kRecordBaseVtable);
    for (const u32 o : {4u, 8u, 12u, 16u, 20u, 32u, 36u}) k.w32(self + o, 0);
    for (u32 o = kText; o < kText + kTextRoom; o += 4) k.w32(self + o, 0);
    k.w32(self + kFirstFlag, kFlagUnread);
    k.w32(self + kSecondFlag, kFlagUnread);
    k.w32(self + kBufferSize, 0);
    return self;
}

// ---- Record type registry -----------------------------------------------------

// 0x52EFF0: an empty registry: its map of 4 buckets at +4.
template <class S>
u32 F_52eff0(Ctx<S>& k, u32 self) {
    using namespace nrec;
    k.w32(self, kRegistryBaseVtable);
    k.template method<0x52ec30>(self + 4, 4u, 0.75f);
    k.w32(self, kRegistryVtable);
    return self;
}

// 0x52A240: the registry, made on first use with its clean-up registered
// (unless the service registry is closed); 0 when its block was refused.
template <class S>
u32 F_52a240(Ctx<S>& k) {
    using namespace nrec;
    if (const u32 registry = k.r32(kRegistryWord); registry != 0) return registry;
    const u32 block = k.external(kAllocEntry, kRegistryBytes);
    k.w32(kRegistryWord, block != 0 ? k.template method<0x52eff0>(block) : 0);
    // A service registry whose block was refused has no list to join.
    const u32 services = k.template call<0x438c60>();
    if (services != 0 && k.r8(services + kRegistryClosed) == 0) {
        const u32 list = services + 4;
        if (k.r32(list + 8) == k.r32(list + 4)) k.template method<0x567c10>(list, 1u);
        k.w32(k.r32(list) + 4 * k.r32(list + 8), kCleanUp);
        k.w32(list + 8, k.r32(list + 8) + 1);
    }
    return k.r32(kRegistryWord);
}

// 0x528150: the registry's clean-up: destroyed, its word cleared.
template <class S>
void F_528150(Ctx<S>& k) {
    using namespace nrec;
    if (const u32 registry = k.r32(kRegistryWord); registry != 0) {
        k.virtual_call(registry, 0, 1u);
        k.w32(kRegistryWord, 0);
    }
}

// ---- Record inbox -------------------------------------------------------------

// 0x52A2E0: an empty inbox; the 29 record types registered anew, each with a
// factory of its own. A refused factory or registry registers nothing.
template <class S>
u32 F_52a2e0(Ctx<S>& k, u32 self, u32 owner) {
    using namespace nrec;
    k.w32(self + 4, owner);
    for (const u32 o : {8u, 12u, 16u}) k.w32(self + o, 0);
    for (u32 number = 1; number <= kRecordTypes; ++number) {
        const u32 factory = k.external(kAllocEntry, 4u);
        if (factory != 0) k.w32(factory, kFactoryVtables + kFactoryStep * (number - 1));
        const u32 registry = k.template call<0x52a240>();
        if (factory != 0 && registry != 0) k.virtual_call(registry, 1, number, factory);
    }
    return self;
}

// 0x529B00: AL 1 when no held record carries the 64-bit id.
template <class S>
Al F_529b00(Ctx<S>& k, u32 self, u32 low, u32 high) {
    using namespace nrec;
    const u32 count = k.r32(self + kInboxRecords + 8);
    for (u32 i = 0; i < count; ++i) {
        const u32 record = k.r32(k.template method<0x5283b0>(self + kInboxRecords, i));
        if (k.r32(record + kIdLow) == low && k.r32(record + kIdHigh) == high) return {0};
    }
    return {1};
}

// 0x52A800: one typed record from the stream: its number, the record its
// factory makes, read by itself and kept unless a record of its nonzero id
// is held. AL 0 when the number or the record's own reading failed.
template <class S>
Al F_52a800(Ctx<S>& k, u32 self, u32 stream) {
    using namespace nrec;
    Locals number(k.c, 4);
    k.w32(number.base, 0);
    bool ok = read_typed(k, stream, kTagWord, number.base, 32);
    // A registry whose block was refused has no factories to ask.
    const u32 registry = k.template call<0x52a240>();
    const u32 record = registry != 0 ? k.template method<0x52efe0>(registry, k.r32(number.base)) : 0;
    if (record != 0) {
        take_reference(k, record);
        if (ok) {
            take_reference(k, stream);
            ok = al_set(k.virtual_call(record, 1, stream));
        }
        const u32 low = k.r32(record + kIdLow), high = k.r32(record + kIdHigh);
        const bool fresh = (k.template method<0x529b00>(self, low, high) & 0xFF) == 1 || (low | high) == 0;
        if (fresh) append_counted(k, self + kInboxRecords, record);
        release_reference(k, record);
    }
    release_reference(k, stream);
    return {static_cast<u8>(ok ? 1 : 0)};
}

// 0x52A940: the one record of a pushed message's payload. A message without
// a payload stream answers 0 unread.
template <class S>
Al F_52a940(Ctx<S>& k, u32 self, u32 message) {
    bool ok = false;
    {
        Locals slot(k.c, 4);
        const u32 stream = k.r32(k.template method<0x55c950>(message, slot.base));
        if (stream != 0) ok = al_set(k.template method<0x52a800>(self, stream));
    }
    release_reference(k, message);
    return {static_cast<u8>(ok ? 1 : 0)};
}

}  // namespace vlrx86::body
