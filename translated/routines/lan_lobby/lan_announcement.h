// The hosted session's announcement record: the UTF-8 reader and the two
// name slots of the published settings, the record's constructor,
// destructors, write method, string field and name accessors, its read
// from a received stream, and the session search's reply list with its
// read.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_lobby/lan_utf8_reader.h"
#include "translated/routines/netlib/netlib_lobby_records.h"

namespace vlrx86::body {

namespace lanann {
inline constexpr u32 kInfoVtable = 0x627C78, kListVtable = 0x627FB8;
inline constexpr u32 kFlags = 36, kHostName = 40, kRoomName = 57, kSettings = 76, kSettingCount = 13;
inline constexpr u32 kInfoBytes = 128, kListInfos = 8, kListCount = 4, kMostInfos = 50;
// A stored name: 16 characters and a zero; what the reader takes of one.
inline constexpr u32 kNameChars = 16, kNameField = 17;
// A name of this length or more is reported by the accessors.
inline constexpr u32 kLongName = 18;
inline constexpr u32 kTagI32 = 7, kTagString = 16;
// The accessors' diagnostic formats.
inline constexpr u32 kHostNameFormat = 0x627CE8, kRoomNameFormat = 0x627C84, kNameCutFormat = 0x627CBC,
                     kStoredNameFormat = 0x625DF8;
// The name slots: their setting records, kinds and text buffers.
inline constexpr u32 kFirstSlot = 0x95AD98, kFirstText = 0x95AD5C, kSecondSlot = 0x95ADA8, kSecondText = 0x95AE8C;
inline constexpr u32 kNameUnits = 15;
// The guest C runtime's comparison and copy of 16-bit strings.
inline constexpr u32 kWideCompare = 0x5813F3, kWideCopy = 0x581425;
inline constexpr u32 kConstructArray = 0x5816BD;

// The length of a text as the accessors use it: counted only as far as
// the limit of 18 that decides what they do, so a field without its zero
// is not walked past what matters.
template <class S>
u32 name_length(Ctx<S>& k, u32 text) {
    u32 n = 0;
    while (n < kLongName && k.r8(text + n) != 0) ++n;
    return n;
}
}  // namespace lanann

// ---- The name slots ------------------------------------------------------------

// 0x430F00 (cdecl): a name slot set from a UTF-8 text, its first 15
// characters as 16-bit units; `changed` when forced or when the text
// differs from the slot's.
template <class S>
u32 F_430f00(Ctx<S>& k, u32, u32 selector, u32 force) {
    using namespace lanann;
    const u32 cursor = k.entry_esp + 4;
    const u32 cookie = k.guard_load();
    u32 changed;
    {
        Locals local(k.c, 2 * (kNameUnits + 1));
        const u32 text = local.base;
        u32 n = 0;
        for (u32 point = k.template call<0x48ff50>(cursor); point != 0 && n < kNameUnits;
             point = k.template call<0x48ff50>(cursor))
            k.w16(text + 2 * n++, point & 0xFFFF);
        k.w16(text + 2 * n, 0);
        const bool second = (selector & 0xFF) != 0;
        const u32 slot = second ? kSecondSlot : kFirstSlot, buffer = second ? kSecondText : kFirstText;
        k.w32(slot, second ? 2 : 1);
        if ((force & 0xFF) != 0)
            k.w8(slot + 4, 1);
        else
            k.w8(slot + 4, k.external(kWideCompare, text, buffer) != 0 ? 1 : 0);
        k.w32(slot + 8, buffer);
        k.external(kWideCopy, buffer, text);
        changed = k.r8(slot + 4);
    }
    k.guard_check(cookie);
    return changed;
}

// ---- The announcement record --------------------------------------------------

// 0x431C70: the library's session part, then the game's flag word and
// settings cleared; the names keep their bytes.
template <class S>
u32 F_431c70(Ctx<S>& k, u32 self) {
    using namespace lanann;
    k.template method<0x5276b0>(self);
    k.w32(self + kFlags, 0);
    for (u32 i = 0; i < kSettingCount; ++i) k.w32(self + kSettings + 4 * i, 0);
    k.w32(self, kInfoVtable);
    return self;
}

// 0x431CD0: the record's destructor, ending in the library part's.
template <class S>
kit::Tail F_431cd0(Ctx<S>& k, u32 self) {
    k.w32(self, lanann::kInfoVtable);
    k.c.ecx = self;
    return k.template jump<0x527770>();
}

// 0x431CB0: the deleting destructor; the memory given back on bit 0.
template <class S>
u32 F_431cb0(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, lanann::kInfoVtable);
    k.template method<0x527770>(self);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// 0x431C10 (stream in ECX): a typed string of at most `maximum`
// characters, then one zero byte.
template <class S>
void F_431c10(Ctx<S>& k, u32 stream, u32 text, u32 maximum) {
    k.template method<0x523cd0>(stream, lanann::kTagString);
    u32 n = 0;
    while (n < maximum && k.r8(text + n) != 0) ++n;
    k.template method<0x5236e0>(stream, text, 8 * n);
    Locals zero(k.c, 4);
    k.w8(zero.base, 0);
    k.template method<0x5236e0>(stream, zero.base, 8u);
}

// 0x431E80: the record written: the library's part, the flag word, the two
// names and the 13 settings, each tagged.
template <class S>
void F_431e80(Ctx<S>& k, u32 self, u32 stream) {
    using namespace lanann;
    k.template method<0x527550>(self, stream);
    {
        Locals copy(k.c, 4);
        k.w32(copy.base, k.r32(self + kFlags));
        k.template method<0x523cd0>(stream, kTagI32);
        k.template method<0x5236e0>(stream, copy.base, 32u);
    }
    k.template method<0x431c10>(stream, self + kHostName, kNameChars);
    k.template method<0x431c10>(stream, self + kRoomName, kNameChars);
    for (u32 i = 0; i < kSettingCount; ++i) {
        k.template method<0x523cd0>(stream, kTagI32);
        k.template method<0x5236e0>(stream, self + kSettings + 4 * i, 32u);
    }
}

// A name field set from a text: at most 16 characters and a zero; a text
// of 18 characters or more is reported with the two formats.
template <class S>
void set_announced_name(Ctx<S>& k, u32 text, u32 field, u32 format) {
    using namespace lanann;
    if (text == 0) return;
    const u32 length = name_length(k, text);
    const u32 n = length < kNameChars ? length : kNameChars;
    k.copy(field, text, n);
    k.w8(field + n, 0);
    if (length >= kLongName) {
        k.template call<0x431bf0>(format, text);
        k.template call<0x431bf0>(kNameCutFormat, text);
    }
}

// A name field copied out: at most 16 characters and a zero, whatever the
// field holds.
template <class S>
void get_announced_name(Ctx<S>& k, u32 field, u32 destination) {
    using namespace lanann;
    const u32 length = name_length(k, field);
    const u32 n = length < kNameChars ? length : kNameChars;
    k.copy(destination, field, n);
    k.w8(destination + n, 0);
    if (length >= kLongName) k.template call<0x431bf0>(kStoredNameFormat, field);
}

// 0x431D40 (text in EAX, record in EDX): the host's name set.
template <class S>
void F_431d40(Ctx<S>& k, kit::Eax text, kit::Edx record) {
    set_announced_name(k, text.value, record.value + lanann::kHostName, lanann::kHostNameFormat);
}

// 0x431E10 (text in EAX, record in EDX): the room's name set.
template <class S>
void F_431e10(Ctx<S>& k, kit::Eax text, kit::Edx record) {
    set_announced_name(k, text.value, record.value + lanann::kRoomName, lanann::kRoomNameFormat);
}

// 0x431CE0 (record in EAX): the host's name copied out.
template <class S>
void F_431ce0(Ctx<S>& k, kit::Eax record, u32 destination) {
    get_announced_name(k, record.value + lanann::kHostName, destination);
}

// 0x431DB0 (record in EAX): the room's name copied out.
template <class S>
void F_431db0(Ctx<S>& k, kit::Eax record, u32 destination) {
    get_announced_name(k, record.value + lanann::kRoomName, destination);
}

// ---- The record read from a stream ---------------------------------------------

// 0x432060: the record filled from a stream whose reference the routine
// owns, in the order the write method writes it; AL 1 when everything was
// read. A name is read into its whole 17-byte field, so a name of 16
// characters takes its zero with it and the fields behind it read.
template <class S>
Al F_432060(Ctx<S>& k, u32 self, u32 stream) {
    using namespace lanann;
    const u32 argument = k.entry_esp + 4;
    if (stream != 0) k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
    bool ok = (k.template method<0x5278c0>(self, stream) & 0xFF) != 0;
    auto word = [&](u32 field) {
        if (ok)
            ok = (k.template method<0x523580>(stream, kTagI32) & 0xFF) != 0 &&
                 (k.template method<0x523300>(stream, field, 32u) & 0xFF) != 0;
    };
    auto name = [&](u32 field) {
        if (ok) ok = (k.template method<0x52b9f0>(stream, field, kNameField) & 0xFF) != 0;
    };
    word(self + kFlags);
    name(self + kHostName);
    name(self + kRoomName);
    for (u32 i = 0; i < kSettingCount; ++i) word(self + kSettings + 4 * i);
    drop_slot_reference(k, argument);
    return {static_cast<u8>(ok)};
}

// ---- The session search's reply list ----------------------------------------------

// 0x437D40: the reply list: no records counted, its 50 records built.
template <class S>
u32 F_437d40(Ctx<S>& k, u32 list) {
    using namespace lanann;
    k.template method<0x5272b0>(list);
    k.w32(list + lanann::kListCount, 0);
    k.external_pops(kConstructArray, list + kListInfos, kInfoBytes, kMostInfos, 0x431C70u, 0x431CD0u);
    k.w32(list, kListVtable);
    return list;
}

// Slot 1 of the reply list: `count` records read from a stream whose
// reference the routine owns, each with the record's read, stopping at the
// first that fails. The list holds 50: a count above that reads 50 and no
// more, the rest left in the stream.
template <class S>
Al session_list_read(Ctx<S>& k, u32 list, u32 count, u32 stream) {
    using namespace lanann;
    const u32 argument = k.entry_esp + 8;
    const u32 most = count < kMostInfos ? count : kMostInfos;
    bool ok = true;
    u32 read = 0;
    while (ok && read < most) {
        if (stream != 0) k.w32(stream + kRefs, k.r32(stream + kRefs) + 1);
        ok = (k.template method<0x432060>(list + kListInfos + kInfoBytes * read, stream) & 0xFF) != 0;
        if (ok) ++read;
    }
    k.w32(list + lanann::kListCount, read);
    drop_slot_reference(k, argument);
    return {static_cast<u8>(ok)};
}

}  // namespace vlrx86::body
