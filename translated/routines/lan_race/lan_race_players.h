// The LAN race's player records as the machines exchange them: the state
// byte and the player state block, the player slot's fill and reset, the
// race state record, the race record totals, the race start handshake and
// race begin, and the host's update messages with their writers.
#pragma once

#include <cmath>
#include <cstdint>

#include "bridge/malformed_datagram.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Locals;

namespace lanrace {
inline constexpr u32 kCurrent = 0x7D68AC, kGameSession = 0x98A650;
inline constexpr u32 kWriterVtable = 0x627C48;
inline constexpr u32 kSlotBytes = 136, kMostSlots = 4, kBlockHead = 15, kBlockSlot = 75;
inline constexpr u32 kRaceNumber = 0x7D68A4, kRaceRecords = 0x7D68E0, kRaceRecordBytes = 20, kMostRecords = 6;
inline constexpr u32 kStartState = 0x850B10, kStarted = 0x850B04, kCountdown = 0x850B14, kStartTick = 0x850B18,
                     kRoundTrip = 0x850B20, kNewestEcho = 0x850B28;
inline constexpr u32 kUpdateBuffers = 0x63AFB0, kUpdateBufferBytes = 1328;
inline constexpr u32 kLineUp = 0x850B1C, kLineUpRace = 0x850B30, kLineUpCount = 0x850B34, kMostLineUp = 6;

// A plain writer over the bytes behind its 20-byte head.
template <class S>
void race_writer_on(Ctx<S>& k, u32 writer, u32 capacity) {
    k.w32(writer, kWriterVtable);
    k.w32(writer + 4, writer + 20);
    k.w32(writer + 8, 0);
    k.w32(writer + 12, capacity);
    k.w32(writer + 16, 0);
}
// The low n bytes of a value appended through the writer's first operation.
template <class S>
void race_append(Ctx<S>& k, u32 writer, u32 cell, u32 value, u32 n) {
    k.w32(cell, value);
    k.virtual_call(writer, 0, cell, n);
}
// A session lists at most ten players, whatever its count word says.
inline constexpr u32 kMostPlayers = 10;
template <class S>
u32 race_player_count(Ctx<S>& k, u32 session) {
    const std::int32_t n = static_cast<std::int32_t>(k.r32(session + 20));
    return n <= 0 ? 0 : (static_cast<u32>(n) < kMostPlayers ? static_cast<u32>(n) : kMostPlayers);
}
template <class S>
u32 race_slot_count(Ctx<S>& k, u32 player) {
    const std::int32_t n = static_cast<std::int32_t>(k.r32(player + 24));
    return n <= 0 ? 0 : (static_cast<u32>(n) < kMostSlots ? static_cast<u32>(n) : kMostSlots);
}
// Up to 16 characters and a NUL.
template <class S>
void race_name_copy(Ctx<S>& k, u32 to, u32 from) {
    for (u32 i = 0; i < 16; ++i) {
        const u32 c = k.r8(from + i);
        k.w8(to + i, c);
        if (c == 0) return;
    }
    k.w8(to + 16, 0);
}
}  // namespace lanrace

// ---- State byte and state block -----------------------------------------------

// 0x4F4700: the state, one flag per slot, and the secondary value plus one
// in bits 5 and 6 (shared with the flags of slots 1 and 2).
template <class S>
u32 F_4f4700(Ctx<S>& k, u32 p) {
    using namespace lanrace;
    u32 b = k.r32(p + 8) & 15;
    const u32 n = lanrace::race_slot_count(k, p);
    for (u32 i = 0; i < n; ++i)
        if (k.r8(p + 75 + kSlotBytes * i) != 0) b |= 16u << i;
    return b | ((k.r32(p + 12) * 32 + 32) & 0x60);
}

// 0x4F4740: the state byte unpacked; bits 5 and 6 at 0 leave the secondary
// value as it was.
template <class S>
void F_4f4740(Ctx<S>& k, u32 p, u8 b) {
    using namespace lanrace;
    k.w32(p + 8, b & 15u);
    if ((b & 0x60) != 0) k.w32(p + 12, ((b >> 5) & 3u) - 1);
    for (u32 i = 0; i < lanrace::race_slot_count(k, p); ++i) k.w8(p + 75 + kSlotBytes * i, (b >> (4 + i)) & 1u);
}

// 0x4F4B90: whether the player may be sent to now.
template <class S>
Al F_4f4b90(Ctx<S>& k, u32 p) {
    if (k.r32(p + 672) != 0) return {1};
    const u32 s = k.r32(lanrace::kCurrent);
    // Without a session there is no threshold to pass: nothing is read at 144.
    if (s != 0 && static_cast<std::int32_t>(k.r32(p + 596)) > static_cast<std::int32_t>(k.r32(s + 144))) return {1};
    if (static_cast<std::int32_t>(k.r32(p + 652)) > 7 && k.r32(p + 2136) != 0) return {1};
    return {0};
}

// 0x4F4680: the sort's comparator, by player id.
template <class S>
u32 F_4f4680(Ctx<S>& k, u32 a, u32 b) {
    return u32{k.r16(k.r32(a))} - u32{k.r16(k.r32(b))};
}

// 0x4F4950: a player state block read into the player record. A block
// shorter than its slots or with more than four is dropped before anything
// is stored, as is one that changes a joined guest's id or slots.
template <class S>
void F_4f4950(Ctx<S>& k, u32 p, u32 reader) {
    using namespace lanrace;
    using velora::platform::MalformedDatagram;
    const u64 at = k.r32(reader + 12), held = k.r32(reader + 4);
    if (at + kBlockHead > held) throw MalformedDatagram("malformed datagram: state block past its record");
    const u32 n = k.r8(k.r32(reader) + static_cast<u32>(at) + 2);
    if (n > kMostSlots) throw MalformedDatagram("malformed datagram: state block of more than four entries");
    if (at + kBlockHead + u64{kBlockSlot} * n > held)
        throw MalformedDatagram("malformed datagram: state block past its record");
    // The host gave a guest its id and its slots when it joined and counts
    // those slots as taken until it leaves: a block that says otherwise is
    // refused. Where the datagrams of a peer this copy talks to come from
    // stays its address.
    const u32 s = k.r32(kCurrent);
    const bool hosting = s != 0 && k.r8(s + 7) != 0;
    const bool peer = hosting || (s != 0 && p == k.r32(s + 92));
    if (hosting && k.r16(p) != 0) {
        const u32 block = k.r32(reader) + static_cast<u32>(at);
        const u32 id = k.r8(block) | u32{k.r8(block + 1)} << 8;
        const u32 slots = k.r32(p + 24);
        if (id != k.r16(p) || (slots != 0 && n != slots))
            throw MalformedDatagram("malformed datagram: state block changes the id or slots of its join");
    }

    Locals local(k.c, 4);
    const u32 cell = local.base;
    auto bytes = [&](u32 to, u32 count) { k.template method<0x491860>(reader, to, count); };
    auto byte_word = [&](u32 to) {
        k.w32(cell, 0);
        bytes(cell, 1);
        k.w32(to, k.r8(cell));
    };
    k.w32(cell, 0);
    bytes(cell, 2);
    k.external_pops(0x4F46A0, kit::Ecx{p}, u32{k.r16(cell)});
    byte_word(p + 24);
    if (peer) {
        bytes(cell, 4);
        bytes(cell, 2);
        bytes(p + 588, 4);
    } else {
        k.template method<0x491800>(p + 580, reader);
    }
    byte_word(p + 592);
    byte_word(p + 12);
    for (u32 i = 0; static_cast<std::int32_t>(i) < static_cast<std::int32_t>(k.r32(p + 24)); ++i) {
        const u32 slot = p + 32 + kSlotBytes * i;
        bytes(slot, 16);
        k.w8(slot + 16, 0);
        bytes(slot + 24, 16);
        k.w32(cell, 0);
        bytes(cell, 1);
        k.w8(slot + 42, k.r8(cell) != 0 ? 1 : 0);
        for (u32 off : {64u, 68u, 72u, 96u, 100u}) bytes(slot + off, 4);
        bytes(slot + 76, 16);
        k.w8(slot + 92, 0);
        for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) byte_word(slot + off);
    }
    for (u32 i = 0; static_cast<std::int32_t>(i) < static_cast<std::int32_t>(k.r32(p + 24)); ++i)
        k.w32(p + 76 + kSlotBytes * i, 0);
    if (k.r32(kCurrent) != 0) k.external(0x4549F0, p);
}

// ---- Player slot ------------------------------------------------------------------

// 0x520840: the slot filled from this machine's names, licence profile and
// frontend flags.
template <class S>
void F_520840(Ctx<S>& k, u32 s, u32) {
    using namespace lanrace;
    lanrace::race_name_copy(k, s, 0x830C10);
    if (k.r32(kCurrent) == kGameSession) {
        k.w32(s + 24, k.r32(0x98AB20));
        k.w32(s + 28, k.r32(0x98AB24));
    } else {
        k.w32(s + 24, k.r16(s + 40));
        k.w32(s + 28, 0);
    }
    k.w32(s + 32, 0);
    k.w8(s + 42, 0);
    k.w8(s + 43, 0);
    lanrace::race_name_copy(k, s + 76, 0x7C23E0);
    // The completion is the active licence profile's: the object goes in
    // ECX afresh, the mode word's call having left its own object there.
    if (k.template method<0x56ee70>(0x659930u) == 2) {
        k.c.ecx = 0x7C23E0;
        k.wf(s + 64, static_cast<float>(k.template call_st0<0x447400>()));
    }
    const float d = k.rf(0x7C24E8);
    if (!(d == 0.0f)) {
        const float ratio = k.rf(0x7C24E4) / d;
        k.wf(s + 68, ratio * k.rf(0x6282CC));
    } else {
        k.wf(s + 68, 0.0f);
    }
    k.w32(s + 72, k.r32(0x7C2404));
    k.w32(s + 96, k.r32(0x7C24F0));
    k.w32(s + 100, k.r32(0x7C24EC));
    k.w32(s + 104, k.r32(0x7C23FC));
    k.w32(s + 108, k.r32(0x7C2400));
    k.w32(s + 112, k.r32(0x7C23F8));
    const u32 at[] = {116, 120, 124};
    const u32 flags[] = {0x48B140, 0x48B160, 0x48B180};
    for (u32 i = 0; i < 3; ++i)
        k.w32(s + at[i], static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(k.external(flags[i]) & 0xFF))));
}

// 0x5207F0: the slot reset; the profile's values stay.
template <class S>
void F_5207f0(Ctx<S>& k, u32 s) {
    k.w8(s, 0);
    for (u32 at : {24u, 28u, 32u, 36u}) k.w32(s + at, 0);
    k.w16(s + 40, 0);
    k.w8(s + 42, 0);
    k.w8(s + 43, 0);
    k.w32(s + 44, 0);
    k.w32(s + 52, 0);
    k.w32(s + 56, 0xFFFFFFFF);
    k.w32(s + 60, 0xFFFFFFFF);
    k.w8(s + 128, 0);
    k.w32(s + 104, 0);
    for (u32 at : {116u, 120u, 124u}) k.w32(s + at, 0);
}

// ---- Race state record ------------------------------------------------------------

// 0x4F5A60: one race state record for every connected player but this
// machine's, summed and queued.
template <class S>
void F_4f5a60(Ctx<S>& k, u32 data, u32 size) {
    using namespace lanrace;
    if (k.r32(kCurrent) == 0) return;
    Locals local(k.c, 20 + 256 + 80 + 4);
    const u32 writer = local.base, body = local.at(276), cell = local.at(356);
    for (u32 i = 0;; ++i) {
        const u32 s = k.r32(kCurrent);
        if (static_cast<std::int32_t>(i) >= static_cast<std::int32_t>(k.r32(s + 20))) break;
        const u32 p = k.r32(s + 24 + 4 * i);
        const u32 id = k.r16(p);
        if (k.external(0x4575B0, id) == 0 || p == k.r32(s + 88)) continue;
        k.w32(s + 148, 0);
        lanrace::race_writer_on(k, writer, 256);
        lanrace::race_append(k, writer, cell, 23, 1);
        const u32 n = k.external(0x457600, id, body, data, size);
        k.template method<0x491900>(writer, body, n);
        const u32 sum = k.template method<0x491840>(writer + 4, 0u, k.r32(writer + 16)) & 0xFF;
        lanrace::race_append(k, writer, cell, sum, 1);
        k.template method<0x4f4ed0>(p, writer);
    }
}

// ---- Race record totals -------------------------------------------------------------

// 0x4F4FC0: a value stored in race record `index`; a change recomputes
// every slot's total from the flagged records.
template <class S>
void F_4f4fc0(Ctx<S>& k, u32 index, u32 v, u8 own) {
    using namespace lanrace;
    const u32 r = kRaceRecords + kRaceRecordBytes * index;
    if (v == k.r32(r + 8)) {
        if (own == 0 || k.r8(r + 12) != 0) return;
        k.w8(r + 12, 1);
    } else {
        if (own == 0 && k.r8(r + 12) != 0) return;
        k.w32(r + 8, v);
        if (own != 0) k.w8(r + 12, 1);
    }
    if (k.r8(k.r32(kCurrent) + 100) != 0) return;
    Locals local(k.c, 4 * kMostRecords);
    auto records = [&] {
        const std::int32_t n = static_cast<std::int32_t>(k.r32(k.r32(kCurrent) + 96));
        return n <= 0 ? 0u : (static_cast<u32>(n) < kMostRecords ? static_cast<u32>(n) : kMostRecords);
    };
    for (u32 j = 0; j < records(); ++j) {
        const u32 rj = kRaceRecords + kRaceRecordBytes * j;
        k.w32(local.at(4 * j), 0);
        const u32 id = k.r16(rj);
        const u32 p = k.external_pops(0x453E70, kit::Ecx{k.r32(kCurrent)}, id & 0xFFFCu);
        if (p == 0 || k.r8(rj + 12) == 0) continue;
        const u32 slot = p + 32 + kSlotBytes * (id & 3);
        k.w32(slot + 52, k.r32(slot + 52) - k.r32(rj + 16));
        k.w32(local.at(4 * j), slot);
    }
    for (u32 j = 0; j < records(); ++j) {
        const u32 slot = k.r32(local.at(4 * j));
        if (slot == 0) continue;
        const u32 rj = kRaceRecords + kRaceRecordBytes * j;
        const std::int32_t value = static_cast<std::int32_t>(k.r32(rj + 8));
        const u32 c = value > 0 ? static_cast<u32>(value) : 0;
        k.w32(rj + 16, c);
        k.w32(slot + 52, k.r32(slot + 52) + c);
    }
}

// ---- Race start handshake and race begin ----------------------------------------------

// 0x4F5360: armed from state 0; the state on entry either way.
template <class S>
u32 F_4f5360(Ctx<S>& k) {
    using namespace lanrace;
    const u32 state = k.r32(kStartState);
    if (state == 0) {
        k.w8(kStarted, 0);
        k.w32(kStartState, 2);
    }
    return state;
}

// 0x4F53A0: whether the start failed.
template <class S>
Al F_4f53a0(Ctx<S>& k) {
    return {static_cast<u8>(k.r32(lanrace::kStartState) == 1 ? 1 : 0)};
}

// 0x4F55D0: a start ask to the host, stamped with the start tick.
template <class S>
void F_4f55d0(Ctx<S>& k) {
    using namespace lanrace;
    // Without a session, or once its host has left, there is no one to ask.
    const u32 s = k.r32(kCurrent);
    if (s == 0 || k.r32(s + 92) == 0) return;
    Locals local(k.c, 20 + 256 + 4);
    const u32 writer = local.base, cell = local.at(276);
    lanrace::race_writer_on(k, writer, 256);
    lanrace::race_append(k, writer, cell, 24, 1);
    lanrace::race_append(k, writer, cell, 2, 1);
    lanrace::race_append(k, writer, cell, k.r32(kRaceNumber), 4);
    lanrace::race_append(k, writer, cell, k.r32(kStartTick), 4);
    k.template method<0x4f4ed0>(k.r32(s + 92), writer);
}

// 0x4F53C0: the sync clock, which the race start sets to 1 and the frame
// counts on.
template <class S>
u32 F_4f53c0(Ctx<S>& k) {
    return k.r32(lanrace::kStartTick);
}

// 0x4F53D0: a start ask echoed by the host; on a guest, the host's echo
// keeps the countdown in step. Nothing happens without a session.
template <class S>
void F_4f53d0(Ctx<S>& k, u32 pl, u32 sender) {
    using namespace lanrace;
    const u32 s = k.r32(kCurrent);
    if (s == 0) return;
    const u32 race = k.r32(kRaceNumber);
    if (k.r8(s + 7) != 0) {
        // An ask from no known player has no one to answer.
        if (k.r32(kStartState) != 7 || k.r32(pl) != race || sender == 0) return;
        Locals local(k.c, 20 + 256 + 4);
        const u32 writer = local.base, cell = local.at(276);
        lanrace::race_writer_on(k, writer, 256);
        lanrace::race_append(k, writer, cell, 24, 1);
        lanrace::race_append(k, writer, cell, 2, 1);
        lanrace::race_append(k, writer, cell, k.r32(pl), 4);
        lanrace::race_append(k, writer, cell, k.r32(pl + 4), 4);
        lanrace::race_append(k, writer, cell, k.r32(kCountdown), 2);
        k.template method<0x4f4ed0>(sender, writer);
        return;
    }
    if (sender != k.r32(s + 92) || k.r32(kStartState) != 9 || k.r32(pl) != race) return;
    const u32 stamp = k.r32(pl + 4);
    if (!(k.r32(kNewestEcho) < stamp)) return;
    k.w32(kNewestEcho, stamp);
    const u32 trip = (k.r32(kStartTick) - stamp) << 10;
    const u32 host = u32{k.r16(pl + 8)} << 11;
    const u32 average = k.r32(kRoundTrip);
    if (average == 0xFFFFFFFF) {
        k.w32(kRoundTrip, trip);
        k.w32(kCountdown, host - trip);
        return;
    }
    const std::int32_t a = static_cast<std::int32_t>(trip + average) / 2;
    k.w32(kRoundTrip, static_cast<u32>(a));
    k.w32(kCountdown, static_cast<u32>(static_cast<std::int32_t>(k.r32(kCountdown) + host - static_cast<u32>(a)) / 2));
}

// 0x516550: the start answer to the host: the low bytes of the race number
// and of this machine's first slot id.
template <class S>
void F_516550(Ctx<S>& k) {
    using namespace lanrace;
    const u32 s = k.r32(kCurrent);
    // Without a session, its host or its own player there is no answer to
    // send.
    if (s == 0 || k.r32(s + 92) == 0 || k.r32(s + 88) == 0) return;
    Locals local(k.c, 20 + 1304 + 4);
    const u32 writer = local.base, cell = local.at(1324);
    lanrace::race_writer_on(k, writer, 1304);
    lanrace::race_append(k, writer, cell, 22, 1);
    lanrace::race_append(k, writer, cell, k.r32(kRaceNumber), 1);
    lanrace::race_append(k, writer, cell, k.r16(k.r32(s + 88) + 72), 1);
    k.template method<0x4f4ed0>(k.r32(s + 92), writer);
}

// 0x516440: update 6, all ready.
template <class S>
void F_516440(Ctx<S>& k) {
    const u32 ebx = k.c.ebx;
    k.template call<0x5162f0>(kit::Ebx{6u}, 0x5162D0u);
    k.c.ebx = ebx;
}

// 0x4F5270: the race set up from the host's line-up once it is there.
template <class S>
void F_4f5270(Ctx<S>& k) {
    using namespace lanrace;
    if (k.r32(kCurrent) == 0) return;
    k.external(0x490290);
    k.external(0x456CB0);
    k.external(0x4F5320);
    k.w32(0x850B00, static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(k.r8(0x65A7A6)))));
    k.w32(0x7D68A8, k.r32(kRaceNumber));
    k.external_pops(0x4EDCE0, kit::Ecx{0x659930u}, 4u);
    k.external(0x49B450, 1u);
    k.external(0x4F5150);
    k.wf(0x7C24E8, k.rf(0x7C24E8) + k.rf(0x62806C));
    k.w8(k.r32(kCurrent) + 8, 1);
}

// ---- Host update messages -----------------------------------------------------------

// 0x5162F0 (type in EBX): update `type` rebuilt in its buffer by `writer`; a
// changed build spends a sequence and is pending for every other player.
template <class S>
void F_5162f0(Ctx<S>& k, kit::Ebx type, u32 writer) {
    using namespace lanrace;
    const u32 t = type;
    const u32 b = kUpdateBuffers + kUpdateBufferBytes * t;
    const u32 s = k.r32(kCurrent);
    // Without a session there is no held sequence: nothing is built.
    if (s == 0) return;
    k.w16(b + 20, k.r32(b + 8));
    k.w8(b + 22, 0);
    k.template method<0x491890>(b);
    Locals local(k.c, 4);
    const u32 sequence = s + 104 + 4 * t;
    lanrace::race_append(k, b, local.base, t, 1);
    k.virtual_call(b, 0, sequence, 4u);
    k.indirect(writer, false, b);
    const u32 before = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int16_t>(k.r16(b + 20))));
    if (k.r8(b + 22) == 0 && k.r32(b + 8) == before) return;
    k.w32(sequence, k.r32(sequence) + 1);
    k.w32(b + 16, 1);
    k.virtual_call(b, 0, sequence, 4u);
    for (u32 i = 0; i < lanrace::race_player_count(k, s); ++i) {
        const u32 p = k.r32(s + 24 + 4 * i);
        if (p != k.r32(s + 88)) k.w8(p + 600 + t, 1);
    }
}

// 0x515EC0: update 0, the lobby settings of the game session.
template <class S>
void F_515ec0(Ctx<S>& k, u32 b) {
    if (k.r32(lanrace::kCurrent) == lanrace::kGameSession) k.virtual_call(b, 0, 0x77FF90u, 20u);
}

// 0x515EE0: update 1, the race settings.
template <class S>
void F_515ee0(Ctx<S>& k, u32 b) {
    k.virtual_call(b, 0, 0x65A7A4u, 40u);
}

// 0x515EF0: update 2, each active player's id and state byte, of the ten
// players a session lists at most.
template <class S>
void F_515ef0(Ctx<S>& k, u32 b) {
    using namespace lanrace;
    Locals local(k.c, 4);
    for (u32 i = 0;; ++i) {
        const u32 s = k.r32(kCurrent);
        if (i >= lanrace::race_player_count(k, s)) break;
        const u32 p = k.r32(s + 24 + 4 * i);
        const u32 state = k.r32(p + 8);
        if (state == 0 || state == 7) continue;
        k.virtual_call(b, 0, p, 2u);
        lanrace::race_append(k, b, local.base, k.template method<0x4f4700>(p), 1);
    }
}

// 0x515F70: update 3, the online id of every slot of the game session's
// active players: at most ten players, and four slots each.
template <class S>
void F_515f70(Ctx<S>& k, u32 b) {
    using namespace lanrace;
    const u32 s = k.r32(kCurrent);
    if (s != kGameSession) return;
    for (u32 i = 0; i < lanrace::race_player_count(k, s); ++i) {
        const u32 p = k.r32(s + 24 + 4 * i);
        const u32 state = k.r32(p + 8);
        if (state == 0 || state == 7) continue;
        for (u32 n = 0; n < lanrace::race_slot_count(k, p); ++n) {
            k.virtual_call(b, 0, p + 72 + kSlotBytes * n, 2u);
            k.virtual_call(b, 0, p + 88 + kSlotBytes * n, 4u);
        }
    }
}

// 0x516040 (buffer in ESI): update 4's page of the race line-up; the table
// is filled once per race number, with at most its six entries.
template <class S>
void F_516040(Ctx<S>& k, kit::Esi buffer, u32 page) {
    using namespace lanrace;
    const u32 b = buffer;
    const u32 s = k.r32(kCurrent);
    const u32 race = k.r32(kRaceNumber);
    k.virtual_call(b, 0, kRaceNumber, 4u);
    k.virtual_call(b, 0, 0x7D688Cu, 4u);
    k.virtual_call(b, 0, 0x65A7A4u, 40u);
    if (k.r32(kLineUpRace) != race) {
        k.w32(kLineUpRace, race);
        const std::int32_t players = static_cast<std::int32_t>(k.r32(s + 20));
        const u32 n = players <= 0 ? 0 : (static_cast<u32>(players) < kMostLineUp ? static_cast<u32>(players) : kMostLineUp);
        k.w32(kLineUpCount, n);
        for (u32 i = 0; i < n; ++i) {
            const u32 p = k.r32(s + 24 + 4 * i);
            k.external(0x580F92, 0x5E6B60u, p + 32);
            const u32 e = k.r32(kLineUp) + 32 * i;
            k.w32(e + 4, i);
            k.w32(e, k.r16(p));
            k.w8(e + 24, k.r8(p + 148));
            k.w8(e + 25, k.r8(p + 152));
            k.w32(e + 28, k.r32(p + 128));
            for (u32 w = 0; w < 4; ++w) k.w32(e + 8 + 4 * w, k.r32(p + 32 + 4 * w));
        }
    }
    Locals local(k.c, 4);
    const u32 cell = local.base;
    const std::int32_t c = static_cast<std::int32_t>(k.r32(s + 96));
    const std::int32_t first = static_cast<std::int32_t>(6 * page);
    const std::int32_t end = c < first + 6 ? c : first + 6;
    lanrace::race_append(k, b, cell, static_cast<u32>(end) + 250 * page, 1);
    for (std::int32_t i = first; i < end; ++i) k.virtual_call(b, 0, kRaceRecords + kRaceRecordBytes * static_cast<u32>(i), 2u);
    const u32 count = k.r32(kLineUpCount);
    const u32 entries = count < kMostLineUp ? count : kMostLineUp;
    lanrace::race_append(k, b, cell, entries, 1);
    for (u32 i = 0; i < entries; ++i) {
        const u32 e = k.r32(kLineUp) + 32 * i;
        k.virtual_call(b, 0, e + 4, 1u);
        k.virtual_call(b, 0, e, 4u);
        k.virtual_call(b, 0, e + 24, 1u);
        k.virtual_call(b, 0, e + 25, 1u);
        k.virtual_call(b, 0, e + 28, 4u);
        k.virtual_call(b, 0, e + 8, 16u);
    }
}

// 0x5162B0: update 4, page 0.
template <class S>
void F_5162b0(Ctx<S>& k, u32 b) {
    const u32 esi = k.c.esi;
    k.template call_pops<0x516040>(kit::Esi{b}, 0u);
    k.c.esi = esi;
}

// 0x5162D0: update 6, the low byte of the race number.
template <class S>
void F_5162d0(Ctx<S>& k, u32 b) {
    Locals local(k.c, 4);
    lanrace::race_append(k, b, local.base, k.r32(lanrace::kRaceNumber), 1);
}

}  // namespace vlrx86::body
