// The lobby's small text routines (the bounded copy and the two formatters),
// the record rows and record pages, the address holder's destructor, and
// the LAN session's base constructor and start.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/netlib/netlib_records.h"

namespace vlrx86::body {

namespace lanstart {
// The guest C runtime's formatted length of a format and its argument list,
// and its bounded formatted print.
inline constexpr u32 kFormattedLength = 0x580F62, kBoundedPrint = 0x580265;
// The formatter's buffer: from 0x735740 up to the stack guard's word.
inline constexpr u32 kTextBuffer = 0x735740, kTextBufferBytes = 0x735A00 - 0x735740;
// The runtime's array construction and destruction.
inline constexpr u32 kConstructArray = 0x5816BD, kDestroyArray = 0x58165D;
inline constexpr u32 kRowVtable = 0x627D20, kPageVtable = 0x627D38, kValueVtable = 0x5EB724;
inline constexpr u32 kRowBytes = 232, kPageRows = 16, kRows = 16, kRowFlag = 144;
// Session fields and globals.
inline constexpr u32 kSessionVtable = 0x627C08, kGameSession = 0x98A650, kCurrentSession = 0x7D68AC;
inline constexpr u32 kNetContext = 172, kService = 8, kAddress = 580, kPlayerState = 8;
inline constexpr u32 kLocalIp = 0x7D6894, kPublicIp = 0x7D68A0, kOwnIp = 0x7D6890;
inline constexpr u32 kRaceRecords = 0x7D68E0, kHostMessages = 0x63AFB0, kHostMessageBytes = 1328;
inline constexpr u32 kColours = 0x63D9C8, kStateRecord = 0x659930, kPort = 41455;
// Callees of the start outside the set.
inline constexpr u32 kRaceRecordReset = 0x4F58F0, kHostMessageClear = 0x491890, kNewPlayer = 0x453DF0,
                     kOwnPlayer = 0x4F4590, kNewId = 0x453FE0, kSetId = 0x4F46A0;
}  // namespace lanstart

// ---- Text -------------------------------------------------------------------

// 0x431BA0: copies at most size - 1 characters and terminates a destination
// of nonzero size; the source's whole length, so a caller sees a cut.
template <class S>
u32 F_431ba0(Ctx<S>& k, u32 destination, u32 source, u32 size) {
    u32 length = 0;
    while (k.r8(source + length) != 0) ++length;
    if (size == 0) return length;
    const u32 n = length < size - 1 ? length : size - 1;
    k.copy(destination, source, n);
    k.w8(destination + n, 0);
    return length;
}

// 0x431BF0: a diagnostic text formatted into the fixed buffer, bounded by
// the buffer and always terminated; what the runtime's print answers.
template <class S>
u32 F_431bf0(Ctx<S>& k, u32 format) {
    using namespace lanstart;
    const u32 values = k.entry_esp + 8;
    const u32 written = k.external(kBoundedPrint, kTextBuffer, kTextBufferBytes, format, values);
    k.w8(kTextBuffer + kTextBufferBytes - 1, 0);
    return written;
}

// 0x432360: a text formatted into a buffer of the given size, cut and
// terminated; the length of the whole formatted text.
template <class S>
u32 F_432360(Ctx<S>& k, u32 buffer, u32 size, u32 format) {
    using namespace lanstart;
    const u32 values = k.entry_esp + 16;
    const u32 length = k.external(kFormattedLength, format, values);
    k.external(kBoundedPrint, buffer, size, format, values);
    if (size != 0) k.w8(buffer + size - 1, 0);
    return length;
}

// ---- Record rows and pages ----------------------------------------------------

// 0x4323D0: a row with an empty value record.
template <class S>
u32 F_4323d0(Ctx<S>& k, u32 self) {
    k.template method<0x527b20>(self);
    k.w32(self, lanstart::kRowVtable);
    return self;
}

// 0x432410 (row in ESI, value in EAX): a row with its value, eight words
// and the flag.
template <class S>
u32 F_432410(Ctx<S>& k, kit::Esi row, kit::Eax value, u32 w1, u32 w2, u32 w3, u32 w4, u32 w5, u32 w6, u32 w7,
             u32 w8, u32 flag) {
    const u32 self = row.value;
    k.template method<0x527b50>(self, value.value, 0u);
    k.w32(self + 104, 0);
    k.w32(self + 108, 0);
    const u32 words[8] = {w1, w2, w3, w4, w5, w6, w7, w8};
    for (u32 i = 0; i < 8; ++i) k.w32(self + 112 + 4 * i, words[i]);
    k.w8(self + lanstart::kRowFlag, flag & 0xFF);
    k.w32(self, lanstart::kRowVtable);
    return self;
}

// 0x432490: a row destroyed down to the record base.
template <class S>
void F_432490(Ctx<S>& k, u32 self) {
    k.w32(self, lanstart::kRowVtable);
    k.w32(self, lanstart::kValueVtable);
    k.template method<0x527dd0>(self);
}

// 0x432840 (page on the stack, flag in BL): sixteen default rows, each with
// the flag.
template <class S>
u32 F_432840(Ctx<S>& k, kit::Ebx flag, u32 page) {
    using namespace lanstart;
    k.template method<0x527e20>(page);
    k.w32(page + 8, 0);
    k.external_pops(kConstructArray, page + 16, kRowBytes, kRows, 0x4323D0u, 0x432490u);
    k.w32(page, kPageVtable);
    for (u32 i = 0; i < kRows; ++i) k.w8(page + 16 + kRowBytes * i + kRowFlag, flag.value & 0xFF);
    return page;
}

// 0x4328E0 (page on the stack): its rows destroyed last first, then the
// empty record's destructor.
template <class S>
void F_4328e0(Ctx<S>& k, u32 page) {
    using namespace lanstart;
    k.external_pops(kDestroyArray, page + 16, kRowBytes, kRows, 0x432490u);
    k.template method<0x527e30>(page);
}

// 0x432CF0: an address holder's destructor: its address marked destroyed.
template <class S>
Tail F_432cf0(Ctx<S>& k, u32) {
    return k.template jump<0x524cf0>();
}

// ---- The LAN session ----------------------------------------------------------

// 0x4545D0: the session's base constructor.
template <class S>
u32 F_4545d0(Ctx<S>& k, u32 s) {
    k.w32(s, lanstart::kSessionVtable);
    for (u32 i = 0; i < 10; ++i) k.w16(s + 64 + 2 * i, 0);
    for (u32 i = 0; i < 4; ++i) k.w16(s + 134 + 2 * i, 0);
    k.w32(s + 12, 0);
    for (u32 b : {9u, 4u, 5u, 7u}) k.w8(s + b, 0);
    k.w32(s + 20, 0);
    k.w32(s + 88, 0);
    k.w32(s + 92, 0);
    k.w32(0x7D68D8, 0);
    k.w32(s + 16, 0);
    k.w8(s + 6, 0);
    k.w32(s + 84, 0xFFFFFFFF);
    k.w32(0x7DD130, 0);
    return s;
}

// The start's library branch: this machine's public address from the
// service's connection, its local one from the connection's first own
// address. An empty array, or a copy whose block did not come, reads no
// element: the local address then stays the one already chosen.
template <class S>
void session_library_address(Ctx<S>& k, u32 player) {
    using namespace lanstart;
    const u32 service = k.r32(k.r32(kGameSession + kNetContext) + kService);
    Locals local(k.c, 4 + 12 + 4 + 4);
    const u32 reference = local.at(0), copy = local.at(4), own = local.at(16), outside = local.at(20);
    k.template method<0x5300e0>(service, reference);
    const u32 addresses = k.template method<0x524380>(k.r32(reference));
    const u32 capacity = k.r32(addresses + 4), count = k.r32(addresses + 8);
    k.w32(copy + 4, capacity);
    k.w32(copy + 8, count);
    const u32 block = k.external(kAllocEntry, capacity * 8);
    k.w32(copy, block);
    if (block != 0) k.template call_pops<0x433a40>(block, k.r32(addresses), count);
    release_reference(k, k.r32(reference));
    const bool have_own = block != 0 && count != 0;
    if (have_own) k.template method<0x524d00>(own, k.template method<0x4339a0>(copy, 0u));
    k.template method<0x5300e0>(service, reference);
    k.template method<0x524d00>(outside, k.r32(reference) + 20);
    release_reference(k, k.r32(reference));
    k.w32(kPublicIp, k.template method<0x48c360>(outside));
    if (have_own) k.w32(kLocalIp, k.template method<0x48c360>(own));
    k.template method<0x4917a0>(player + kAddress, kPublicIp, kPort, 0u, kLocalIp);
    k.w32(kOwnIp, k.r32(kPublicIp));
    k.template method<0x524cf0>(outside);
    if (have_own) k.template method<0x524cf0>(own);
    if (block != 0)
        for (u32 i = 0; i < count; ++i) k.template method<0x524cf0>(block + 8 * i);
    k.template call<0x523200>(block);
}

// 0x454C60: the session started: its per-session words and the global
// session tables reset, this machine's player taken and addressed, and on
// the hosting machine given its id and the host state.
template <class S>
void F_454c60(Ctx<S>& k, u32 s, u32 hosting) {
    using namespace lanstart;
    k.w32(s + 20, 0);
    k.w32(s + 84, 0xFFFFFFFF);
    k.w32(s + 88, 0);
    k.w32(s + 92, 0);
    k.w32(s + 96, 0);
    k.w8(s + 100, 0);
    for (u32 i = 0; i < 6; ++i) {
        k.c.ecx = kRaceRecords + 20 * i;
        k.external(kRaceRecordReset);
    }
    auto clear_message = [&](u32 m) {
        k.w16(m + 20, 0);
        k.w8(m + 22, 0);
        k.c.ecx = m;
        k.external(kHostMessageClear);
    };
    for (u32 i = 0; i < 7; ++i) {
        k.w32(s + 104 + 4 * i, 0);
        clear_message(kHostMessages + kHostMessageBytes * i);
    }
    for (u32 a : {0x7D68A4u, 0x850B30u, 0x850B34u, 0x7D68A8u, 0x7D688Cu, 0x63AA7Cu}) k.w32(a, 0);
    clear_message(kHostMessages + kHostMessageBytes * 7);
    k.w8(s + 132, 0);
    k.w8(s + 133, 0);
    k.w32(s + 134, 0);
    k.w32(s + 138, 0);
    const u32 index = (k.template method<0x56ee70>(kStateRecord) & 1) != 0 ? k.r32(s + 96) : 0;
    k.w32(s + 144, k.r32(kColours + 4 * index));
    k.w8(s + 7, hosting & 0xFF);
    k.w32(s + 148, 3600);
    k.w32(s + 152, 3600);
    k.w32(s + 156, 0);
    k.w32(s + 160, 2);
    k.w32(s + 164, 0xFFFFFFFF);
    k.w8(s + 5, 1);
    k.w8(s + 6, 0);
    k.c.ecx = s;
    const u32 player = k.external(kNewPlayer);
    k.w32(s + 88, player);
    k.c.ecx = player;
    k.external(kOwnPlayer);
    if (k.r32(kCurrentSession) == kGameSession)
        session_library_address(k, player);
    else
        k.template method<0x4917a0>(player + kAddress, kLocalIp, kPort, 0u, kLocalIp);
    if ((hosting & 0xFF) == 0) return;
    k.w32(s + 92, k.r32(s + 88));
    // The id is drawn into the argument's own stack slot.
    const u32 slot = k.entry_esp + 4;
    k.external(kNewId, slot);
    k.c.ecx = k.r32(s + 88);
    k.external_pops(kSetId, static_cast<u32>(k.r16(slot)));
    k.w32(k.r32(s + 88) + kPlayerState, 2);
}

}  // namespace vlrx86::body
