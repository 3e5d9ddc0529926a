// The network library's records and counted references as the lobby reaches
// them: the record base and its small classes, the session info record with
// its wire form, the reference getters and drop, the dispatcher's message
// list, the reply list and the one-word accessors.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_client.h"

namespace vlrx86::body {

namespace nlr {
inline constexpr u32 kRecordVtable = 0x5EB7B8, kValueVtable = 0x5EB724, kPairVtable = 0x5EB7AC,
                     kEmptyVtable = 0x5EB7C4, kReplyListVtable = 0x5EB7CC, kSessionInfoVtable = 0x5EB5D0;
// Session info record fields.
inline constexpr u32 kId = 4, kKey = 12, kConnection = 28, kCounts = 32;
inline constexpr u32 kIdBytes = 8, kKeyBytes = 16, kConnectionForm = 25, kConnectionBytes = 40;
// Exception handlers of the record's frames.
inline constexpr u32 kInfoBuildHandler = 0x59242E, kInfoDestroyHandler = 0x592448, kInfoReadHandler = 0x592468;
// The read's log texts.
inline constexpr u32 kReadFunction = 0x5EB64C, kReadFile = 0x5EB678, kReadSuffix = 0x5EB6D0;
inline constexpr u32 kChannelMain = 0x5EA554, kChannelDetail = 0x5EA764;
inline constexpr u32 kFormatLength = 0x5EB6E8, kFormatDetail = 0x5EB5F8, kFormatFailed = 0x5EB5DC;
// Tags of the typed stream.
inline constexpr u32 kTagI32 = 7, kTagU32 = 8, kTagBlob = 19;
}  // namespace nlr

// One reference less on the object held at `slot`; at the last one the object
// is destroyed through its slot 0 and the slot cleared.
template <class S>
void drop_slot_reference(Ctx<S>& k, u32 slot) {
    const u32 p = k.r32(slot);
    if (p == 0) return;
    const u32 refs = k.r32(p + kRefs) - 1;
    k.w32(p + kRefs, refs);
    if (refs != 0) return;
    const u32 again = k.r32(slot);
    if (again != 0) k.virtual_call(again, 0, 1u);
    k.w32(slot, 0);
}

// A new counted reference to the word at `member`, stored at `out`.
template <class S>
u32 take_reference(Ctx<S>& k, u32 member, u32 out) {
    const u32 w = k.r32(member);
    k.w32(out, w);
    if (w != 0) k.w32(w + kRefs, k.r32(w + kRefs) + 1);
    return out;
}

// ---- Record base and the small record classes --------------------------

// 0x527DC0: the record base's constructor.
template <class S>
u32 F_527dc0(Ctx<S>& k, u32 self) {
    k.w32(self, nlr::kRecordVtable);
    return self;
}

// 0x527DD0: the record base's destructor; EAX is left as it came.
template <class S>
void F_527dd0(Ctx<S>& k, u32 self) {
    k.w32(self, nlr::kRecordVtable);
}

// 0x527B20: value record, every word zero.
template <class S>
u32 F_527b20(Ctx<S>& k, u32 self) {
    k.template method<0x527dc0>(self);
    for (u32 o = 8; o < 32; o += 4) k.w32(self + o, 0);
    k.w32(self, nlr::kValueVtable);
    return self;
}

// 0x527B50: value record holding a 64-bit value; the word at +4 is not the
// constructor's.
template <class S>
u32 F_527b50(Ctx<S>& k, u32 self, u32 low, u32 high) {
    k.template method<0x527dc0>(self);
    for (u32 o : {8u, 12u, 24u, 28u}) k.w32(self + o, 0);
    k.w32(self, nlr::kValueVtable);
    k.w32(self + 16, low);
    k.w32(self + 20, high);
    return self;
}

// 0x527B80: value record destructor, ending in the base's.
template <class S>
Tail F_527b80(Ctx<S>& k, u32 self) {
    k.w32(self, nlr::kValueVtable);
    return k.template jump<0x527dd0>();
}

// 0x527D40: pair record.
template <class S>
u32 F_527d40(Ctx<S>& k, u32 self, u32 first, u32 second) {
    k.template method<0x527dc0>(self);
    k.w32(self + 4, first);
    k.w32(self, nlr::kPairVtable);
    k.w32(self + 8, second);
    return self;
}

// 0x527E20: empty record.
template <class S>
u32 F_527e20(Ctx<S>& k, u32 self) {
    k.w32(self, nlr::kEmptyVtable);
    return self;
}

// 0x527E30: empty record destructor; EAX is left as it came.
template <class S>
void F_527e30(Ctx<S>& k, u32 self) {
    k.w32(self, nlr::kEmptyVtable);
}

// ---- Counted references, the message list and small accessors -------------

// 0x55E2E0: a new reference to the object at +4.
template <class S>
u32 F_55e2e0(Ctx<S>& k, u32 self, u32 out) {
    return take_reference(k, self + 4, out);
}

// 0x5277F0: a new reference to the session record's connection.
template <class S>
u32 F_5277f0(Ctx<S>& k, u32 self, u32 out) {
    return take_reference(k, self + nlr::kConnection, out);
}

// 0x5300E0: a new reference to the client's connection at +44.
template <class S>
u32 F_5300e0(Ctx<S>& k, u32 self, u32 out) {
    return take_reference(k, self + 44, out);
}

// 0x55E5D0: drops the reference held in the word `self`.
template <class S>
void F_55e5d0(Ctx<S>& k, u32 self) {
    drop_slot_reference(k, self);
}

// 0x529AD0: a new reference to queued message `index`. The game's assert
// logs an index past the count and, with the retry flag set, repeats for
// ever; that spin is refused before the call, and an index past the count is
// refused after the log rather than counting a word that is no message.
template <class S>
u32 F_529ad0(Ctx<S>& k, u32 self, u32 out, u32 index) {
    const bool inside = index < k.r32(self + 16);
    if (!inside && k.r8(kAssertRetry) != 0) throw kit::error(k.x86, "assertion retry would never end");
    const u32 element = k.template method<0x5283b0>(self + 8, index);
    if (!inside) throw kit::error(k.x86, "message index past the count");
    return take_reference(k, element, out);
}

// 0x52AA20: removes queued message `index`, unordered.
template <class S>
void F_52aa20(Ctx<S>& k, u32 self, u32 index) {
    k.template method<0x52a9b0>(self + 8, index);
}

// 0x563B20: the word at +16 (a dispatcher's queued messages).
template <class S>
u32 F_563b20(Ctx<S>& k, u32 self) {
    return k.r32(self + 16);
}

// 0x56EE70: the word at +20.
template <class S>
u32 F_56ee70(Ctx<S>& k, u32 self) {
    return k.r32(self + 20);
}

// 0x535CD0, 0x535EF0, 0x56F230: addresses of members.
template <class S>
u32 F_535cd0(Ctx<S>&, u32 self) {
    return self + 12;
}
template <class S>
u32 F_535ef0(Ctx<S>&, u32 self) {
    return self + 4;
}
template <class S>
u32 F_56f230(Ctx<S>&, u32 self) {
    return self + 20;
}

// 0x527F60: the reply list over the reply target base, its items empty.
template <class S>
u32 F_527f60(Ctx<S>& k, u32 self) {
    k.template method<0x5272b0>(self);
    k.w32(self, nlr::kReplyListVtable);
    k.w32(self + 4, 0);
    k.w32(self + 8, 0);
    k.w32(self + 12, 0);
    return self;
}

// ---- Session info record ---------------------------------------------------

// 0x5276B0: id and key of 0x01 bytes, no counts, and a fresh connection
// object held once (0 when the allocation failed).
template <class S>
u32 F_5276b0(Ctx<S>& k, u32 self) {
    using namespace nlr;
    SehFrame<S> frame(k, kInfoBuildHandler);
    k.template method<0x527dc0>(self);
    k.w32(self, kSessionInfoVtable);
    k.template method<0x5240c0>(self + kId);
    k.template method<0x524120>(self + kKey);
    k.w32(self + kConnection, 0);
    k.w32(self + kCounts, 0);
    const u32 block = k.external(kAllocEntry, kConnectionBytes);
    const u32 connection = block != 0 ? k.template method<0x524810>(block) : 0;
    handle_store(k, self + kConnection, connection);
    return self;
}

// 0x527770: the record's reference to its connection given back.
template <class S>
void F_527770(Ctx<S>& k, u32 self) {
    using namespace nlr;
    SehFrame<S> frame(k, kInfoDestroyHandler);
    k.w32(self, kSessionInfoVtable);
    const u32 connection = k.r32(self + kConnection);
    if (connection != 0) {
        const u32 refs = k.r32(connection + kRefs) - 1;
        k.w32(connection + kRefs, refs);
        if (refs == 0) {
            k.virtual_call(connection, 0, 1u);
            k.w32(self + kConnection, 0);
        }
    }
    k.template method<0x527dd0>(self);
}

template <class S>
void write_blob(Ctx<S>& k, u32 stream, u32 source, u32 bytes) {
    k.template method<0x523cd0>(stream, nlr::kTagBlob);
    k.template method<0x523cd0>(stream, nlr::kTagU32);
    write_word(k, stream, bytes, 32);
    k.template method<0x5236e0>(stream, source, bytes * 8);
}

// 0x527550: the record's wire form: the connection's 25 bytes, id and key as
// blobs, then the four counts as 32-bit integers.
template <class S>
void F_527550(Ctx<S>& k, u32 self, u32 stream) {
    using namespace nlr;
    const u32 cookie = k.guard_load();
    {
        Locals form(k.c, kConnectionForm);
        k.template method<0x524440>(k.r32(self + kConnection), form.base);
        write_blob(k, stream, form.base, kConnectionForm);
        write_blob(k, stream, self + kId, kIdBytes);
        write_blob(k, stream, self + kKey, kKeyBytes);
        for (u32 i = 0; i < 4; ++i) {
            k.template method<0x523cd0>(stream, kTagI32);
            write_word(k, stream, k.r8(self + kCounts + i), 32);
        }
    }
    k.guard_check(cookie);
}

// Whether the next blob of the stream fits `room` bytes: its tags and length
// read on the stream's read position, which is then put back as it was, so
// the blob reader that follows sees the stream untouched. A length that
// cannot be read fits: the blob reader fails on it by itself.
template <class S>
bool blob_fits(Ctx<S>& k, u32 stream, u32 room) {
    const u32 position = k.r32(stream + kReadPos);
    const u8 failed = k.r8(stream + kReadFailed);
    Locals length(k.c, 4);
    k.w32(length.base, 0);
    const bool read = (k.template method<0x523580>(stream, nlr::kTagBlob) & 0xFF) != 0 &&
                      (k.template method<0x523690>(stream, length.base) & 0xFF) != 0;
    const u32 bytes = k.r32(length.base);
    k.w32(stream + kReadPos, position);
    k.w8(stream + kReadFailed, failed);
    return !read || bytes <= room;
}

// A blob into `room` bytes at `destination`, its length at `length`.
template <class S>
bool read_blob(Ctx<S>& k, u32 stream, u32 destination, u32 room, u32 length) {
    if (!blob_fits(k, stream, room)) return false;
    return (k.template method<0x527310>(stream, destination, length) & 0xFF) != 0;
}

template <class S>
void read_log(Ctx<S>& k, u32 line, u32 channel, u32 format) {
    using namespace nlr;
    Locals site(k.c, 16);
    k.template method<0x523e40>(site.base, kReadFunction, kReadFile, line, channel);
    k.template call<0x523fb0>(site.base, kReadSuffix, format);
}

// 0x5278C0: the record read back from a stream whose reference the routine
// owns. A connection form of another length than 25 is logged and not
// decoded; the counts take the last word read even where the read failed.
// A blob longer than its field fails the read instead of overrunning it.
template <class S>
Al F_5278c0(Ctx<S>& k, u32 self, u32 stream) {
    using namespace nlr;
    const u32 argument = k.entry_esp + 4;
    const u32 cookie = k.guard_load();
    bool ok;
    {
        SehFrame<S> frame(k, kInfoReadHandler);
        Locals local(k.c, 40);
        const u32 form = local.base, length = local.at(28), value = local.at(32), host = local.at(36);
        k.w32(length, 0);
        ok = read_blob(k, stream, form, kConnectionForm, length);
        if (ok && k.r32(length) == kConnectionForm) {
            const u32 client = k.external(0x45ac10);
            k.template method<0x5300e0>(client, host);
            ok = (k.template method<0x524b20>(k.r32(self + kConnection), k.r32(host), form) & 0xFF) != 0;
        } else if (ok) {
            read_log(k, 78, kChannelMain, kFormatLength);
            read_log(k, 79, kChannelDetail, kFormatDetail);
        }
        if (ok) ok = read_blob(k, stream, self + kId, kIdBytes, length);
        if (ok) ok = read_blob(k, stream, self + kKey, kKeyBytes, length);
        k.w32(value, 0);
        for (u32 i = 0; i < 4; ++i) {
            if (ok)
                ok = (k.template method<0x523580>(stream, kTagI32) & 0xFF) != 0 &&
                     (k.template method<0x523300>(stream, value, 32u) & 0xFF) != 0;
            k.w8(self + kCounts + i, k.r8(value));
        }
        if (!ok) read_log(k, 100, kChannelMain, kFormatFailed);
        drop_slot_reference(k, argument);
    }
    k.guard_check(cookie);
    return {static_cast<u8>(ok)};
}

// 0x527810: the connection set from a reference the routine owns.
template <class S>
void F_527810(Ctx<S>& k, u32 self, u32) {
    const u32 argument = k.entry_esp + 4;
    SehFrame<S> frame(k, nlr::kInfoReadHandler);
    if (argument != self + nlr::kConnection) handle_store(k, self + nlr::kConnection, k.r32(argument));
    drop_slot_reference(k, argument);
}

// ---- IPv4 records and host-name resolution ---------------------------------

// 0x534A20: an IPv4 record, marked invalid.
template <class S>
u32 F_534a20(Ctx<S>& k, u32 self) {
    k.w32(self, 0xFF00FF00);
    return self;
}

// 0x524E00: an IPv4 record holding a word.
template <class S>
u32 F_524e00(Ctx<S>& k, u32 self, u32 address) {
    k.template method<0x534a20>(self);
    k.w32(self, address);
    return self;
}

// 0x524EC0: address and port record; the two bytes past the port are not
// written.
template <class S>
u32 F_524ec0(Ctx<S>& k, u32 self, u32 address, u32 port) {
    k.template method<0x524d00>(self, address);
    k.w16(self + 4, static_cast<u16>(port));
    return self;
}

// 0x5349B0: a host name's addresses, at most `max` of them, through the
// system's host lookup; a name that does not begin like one is converted
// from dotted text, its word stored whatever it is.
template <class S>
u32 F_5349b0(Ctx<S>& k, u32 name, u32 out, u32 max) {
    const u32 first = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(name))));
    if (k.external(0x58249b, first) == 0) {
        k.w32(out, k.indirect(k.r32(0x596238), true, name));
        return 1;
    }
    const u32 host = k.indirect(k.r32(0x596234), true, name);
    if (host == 0 || max == 0) return 0;
    const u32 list = k.r32(host + 12);
    for (u32 i = 0; i < max; ++i) {
        const u32 entry = k.r32(list + 4 * i);
        if (entry == 0) return i;
        k.w32(out + 4 * i, k.r32(entry));
    }
    return max;
}

}  // namespace vlrx86::body
