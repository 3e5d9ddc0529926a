// A LAN race's entry table: one 108-byte entry per racer, built from the race
// player slots at the race start and fed by what each peer sends; the race
// clock, the connected tests and counts, and the race progress message that
// carries the four newest car states with 16-bit floats, the race progress
// and two blocks repeated until acknowledged. A progress message is a peer's
// bytes: its length must agree with its flags byte before anything is taken,
// and only entries 0 to 5 own a state history.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_entries {
inline constexpr u32 kClock = 0x7F1938, kTable = 0x7DE418, kSession = 0x7D68AC, kSlots = 0x850B1C,
                     kSlotCount = 0x850B34, kOwnIndex = 0x7DD138;
inline constexpr u32 kHistories = 0x7EE240, kHistorySize = 2304, kOwnHistory = 0x7DF350, kLags = 0x7DF334,
                     kHistorySlot = 0x7F1954, kStateSize = 36, kHistoryRecords = 64, kHistoried = 6;
inline constexpr u32 kSendScale = 0x5A9214, kReceiveScale = 0x628130;
inline constexpr u32 kShownIndex = 0x7EE1F0, kWriteIndex = 0x7EE1F4, kDisplayTimer = 0x7EE1F8, kPending = 0x7EE204;
inline constexpr u32 kFoundFormat = 0x5A91C0, kSlotFormat = 0x5A91E4, kOverflowFormat = 0x5A9204;
// Table and entry layout.
inline constexpr u32 kEntrySize = 108, kEntryWords = 27, kEntriesBuilt = 6, kEntryRoom = 8;
inline constexpr u32 kGoalReported = 876, kTableWordA = 880, kTableWordB = 884;
inline constexpr u32 kPlayerRecord = 0, kPlayerId = 4, kInUse = 8, kSetupA = 9, kSetupB = 10, kName = 11,
                     kNameEnd = 27, kSetupValue = 28, kPeerClock = 36, kEchoClock = 40, kStatusStamp = 44,
                     kStatusWord = 48, kStatusFirst2 = 52, kBlock2A = 68, kBlock2B = 72, kBlock2Stamp = 76,
                     kFrameWord = 80, kHeardClock = 84, kFinished = 88, kProgressHigh = 90, kStateByte = 96,
                     kProgress = 100, kPeerProgress = 104;
// Session, player record and race player slot fields.
inline constexpr u32 kSessionPlayers = 20, kSessionPlayer = 24, kPlayerState = 8, kPlayerName = 32,
                     kPlayerSetupValue = 128, kPlayerSetupA = 148, kPlayerSetupB = 152;
inline constexpr u32 kSlotSize = 32, kSlotName = 8, kSlotSetupA = 24, kSlotSetupB = 25, kSlotSetupValue = 28;
// lan_car_state fields.
inline constexpr u32 kStamp = 0, kX = 4, kZ = 8, kXRate = 12, kZRate = 16, kHeading = 20, kHeadingRate = 24,
                     kFlags = 28, kCourseWord = 32;
inline constexpr u32 kStateBlock = 50, kPayloadLeast = 60, kEmptyStamp = 0x7FFF, kStaleAge = 255;
// Callees.
inline constexpr u32 kVersus = 0x4F53B0, kPrintf = 0x580F92, kToInteger = 0x582194, kClearPose = 0x4F6250;

inline u32 race_entry(u32 table, u32 i) { return table + 4 + kEntrySize * i; }

// The first entry among the count that carries the id, or -1.
template <class S>
i32 race_entry_of(Ctx<S>& k, u32 id) {
    const u32 n = k.r32(kTable);
    for (u32 i = 0; i < n; ++i)
        if (k.r32(race_entry(kTable, i) + kPlayerId) == id) return static_cast<i32>(i);
    return -1;
}

// Whether car slot c's work names race entry i. A slot with no work, or
// with one outside guest memory, names none: the walks over the car slots
// pass it over as the module's own walk does, so that no peer's record can
// make them read where no car is.
template <class S>
bool car_names(Ctx<S>& k, u32 c, u32 i) {
    constexpr u32 kCarSlots = 0x799D18, kCarSlotSize = 60, kLanIndex = 4180;
    const u32 work = k.r32(kCarSlots + kCarSlotSize * c);
    if (work == 0) return false;
    try {
        return k.r32(work + kLanIndex) == i;
    } catch (const velora::platform::PcRaceUnmapped&) {
        return false;
    }
}

// The connected test of one entry (the versus flag asked once per entry).
template <class S>
bool entry_connected(Ctx<S>& k, u32 e) {
    const i32 age = static_cast<i32>(k.r32(kClock) - k.r32(e + kHeardClock));
    const u32 versus = k.template call<kVersus>() & 0xFF;
    const u32 p = k.r32(e + kPlayerRecord);
    // An entry whose id no session player holds names no player record:
    // it is not live, and there is no record to read.
    if (p == 0) return false;
    if (k.r32(e + kPlayerId) != k.r16(p)) return false;
    if (k.r32(p + kPlayerState) - 3 >= 2) return false;
    return !(versus != 0 && age >= static_cast<i32>(kStaleAge));
}

// The 16-bit float of the state block: the float's exponent 102..133 and the
// upper ten mantissa bits; smaller is 0, larger 0xFFFF.
constexpr u32 half_from_bits(u32 bits) {
    const u32 e = (bits >> 23) & 0xFF;
    if (e < 102) return 0;
    if (e > 133) return 0xFFFF;
    return (bits >> 31) << 15 | (e - 102) << 10 | (bits & 0x7FFFFF) >> 13;
}
constexpr u32 bits_from_half(u32 h) {
    if (h == 0) return 0;
    u32 bits = (h >> 15) << 31 | (((h >> 10) & 0x1F) + 102) << 23 | (h & 0x3FF) << 13;
    if ((h & 1) != 0) bits |= 0x1FFF;
    return bits;
}

// A half float written, with the runtime's diagnostic line on overflow.
template <class S>
void put_half(Ctx<S>& k, u32 at, u32 bits) {
    const u32 h = half_from_bits(bits);
    if (h == 0xFFFF) k.external(kPrintf, kOverflowFormat);
    k.w16(at, h);
}

// The runtime's conversion toward zero, its low 16 bits.
template <class S>
u32 low16(Ctx<S>& k, float v) {
    k.fld(v);
    return k.template call_fpu<kToInteger>() & 0xFFFF;
}

// A float's integer toward zero, its low 16 bits as a signed value (0 when
// outside the 32-bit range).
inline i32 signed16(float v) {
    return static_cast<std::int16_t>(velora::driving::truncate_or(v, 0));
}

inline u32 payload_length(u32 flags) { return kPayloadLeast + ((flags & 1) != 0 ? 5 : 0) + ((flags & 2) != 0 ? 3 : 0); }

inline u32 sign_extended(u32 byte) { return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(byte))); }
}  // namespace lan_entries

// ---- Clock and table ---------------------------------------------------------------

// 0x455D30, 0x455D40: the LAN race clock.
template <class S>
u32 F_455d30(Ctx<S>& k, u32 value) {
    k.w32(lan_entries::kClock, value);
    return value;
}
template <class S>
u32 F_455d40(Ctx<S>& k) {
    return k.r32(lan_entries::kClock);
}

// 0x456560: one entry from a race player slot, named after the session's
// player with the slot's id or, failing that, after the slot. Without a
// session the entry names no player record.
template <class S>
u32 F_456560(Ctx<S>& k, u32 e, u32 slot) {
    using namespace lan_entries;
    for (u32 w = 0; w < kEntryWords; ++w) k.w32(e + 4 * w, 0);
    const u32 id = k.r32(slot);
    k.w32(e + kPlayerId, id);
    k.w32(e + kPlayerRecord, 0);
    const u32 session = k.r32(kSession);
    u32 p = 0;
    if (session != 0) {
        const i32 n = static_cast<i32>(k.r32(session + kSessionPlayers));
        for (i32 j = 0; j < n; ++j) {
            const u32 q = k.r32(session + kSessionPlayer + 4 * static_cast<u32>(j));
            if (k.r16(q) == id) {
                p = q;
                break;
            }
        }
    }
    u32 from = 0;
    if (p != 0) {
        k.w32(e + kPlayerRecord, p);
        k.external(kPrintf, kFoundFormat, p + kPlayerName);
        k.w8(e + kSetupA, k.r8(p + kPlayerSetupA));
        k.w8(e + kSetupB, k.r8(p + kPlayerSetupB));
        k.w32(e + kSetupValue, k.r32(p + kPlayerSetupValue));
        from = p + kPlayerName;
    } else {
        k.external(kPrintf, kSlotFormat, slot + kSlotName);
        k.w32(e + kPlayerRecord, session != 0 ? k.r32(session + kSessionPlayer) : 0);
        k.w8(e + kSetupA, k.r8(slot + kSlotSetupA));
        k.w8(e + kSetupB, k.r8(slot + kSlotSetupB));
        k.w32(e + kSetupValue, k.r32(slot + kSlotSetupValue));
        from = slot + kSlotName;
    }
    for (u32 w = 0; w < 4; ++w) k.w32(e + kName + 4 * w, k.r32(from + 4 * w));
    k.w8(e + kNameEnd, 0);
    k.w32(e + kHeardClock, k.r32(kClock));
    k.w8(e + kInUse, 1);
    return k.r32(kClock);
}

// 0x4566C0: the table rebuilt from the race player slots, at most the six
// entries that own a state history.
template <class S>
u32 F_4566c0(Ctx<S>& k, u32 table) {
    using namespace lan_entries;
    u32 n = k.r32(kSlotCount);
    if (n > kEntriesBuilt) n = kEntriesBuilt;
    k.w32(table, n);
    for (u32 i = 0; i < k.r32(table); ++i) k.template method<0x456560>(race_entry(table, i), k.r32(kSlots) + kSlotSize * i);
    k.w8(table + kGoalReported, 0);
    k.w32(table + kTableWordA, 0);
    k.w32(table + kTableWordB, 0);
    return 0;
}

// 0x456CB0: the race communication reset: the table and the race message
// display.
template <class S>
u32 F_456cb0(Ctx<S>& k) {
    using namespace lan_entries;
    k.template method<0x4566C0>(kTable);
    k.w32(kShownIndex, 0);
    k.w32(kWriteIndex, 0);
    k.w32(kDisplayTimer, 240);
    k.w32(kPending, 0);
    return 0;
}

// 0x456CE0: the table emptied.
template <class S>
void F_456ce0(Ctx<S>& k) {
    k.w32(lan_entries::kTable, 0);
}

// 0x456AE0: whether entry i is connected.
template <class S>
kit::Al F_456ae0(Ctx<S>& k, u32 table, u32 i) {
    return {static_cast<u8>(lan_entries::entry_connected(k, lan_entries::race_entry(table, i)) ? 1 : 0)};
}

// 0x456B40: the connected entries.
template <class S>
u32 F_456b40(Ctx<S>& k, u32 table) {
    u32 n = 0;
    for (u32 i = 0; i < k.r32(table); ++i)
        if (lan_entries::entry_connected(k, lan_entries::race_entry(table, i))) ++n;
    return n;
}

// 0x456C30: the entries finished or connected.
template <class S>
u32 F_456c30(Ctx<S>& k, u32 table) {
    using namespace lan_entries;
    u32 n = 0;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (k.r8(e + kFinished) != 0 || entry_connected(k, e)) ++n;
    }
    return n;
}

// 0x4575B0: whether the first entry with the player id is connected.
template <class S>
u32 F_4575b0(Ctx<S>& k, u32 id) {
    using namespace lan_entries;
    const u32 n = k.r32(kTable);
    if (n == 0) return 0;
    for (u32 i = 0; i < n; ++i)
        if (k.r32(race_entry(kTable, i) + kPlayerId) == id) return (k.template method<0x456AE0>(kTable, i) & 0xFF) != 0 ? 1 : 0;
    return 0;
}

// ---- Race progress messages ----------------------------------------------------------

// 0x456E40: the 50-byte state block of four consecutive car states at
// `records`, oldest first, written at EAX.
template <class S>
u32 F_456e40(Ctx<S>& k, kit::Eax out, u32 records) {
    using namespace lan_entries;
    const u32 q = out;
    for (u32 j = 0; j < 4; ++j) {
        const u32 r = records + kStateSize * j, at = q + 10 * j;
        put_half(k, at, k.r32(r + kXRate));
        put_half(k, at + 2, k.r32(r + kZRate));
        k.w16(at + 4, low16(k, k.rf(r + kHeadingRate)));
        k.w32(at + 6, k.r32(r + kCourseWord) | (k.r32(r + kFlags) & 1) << 24);
    }
    const u32 newest = records + kStateSize * 3;
    k.w32(q + 40, k.r32(newest + kX));
    k.w32(q + 44, k.r32(newest + kZ));
    k.w16(q + 48, low16(k, k.rf(newest + kHeading)));
    return kStateBlock;
}

// 0x457600: the race progress payload for one peer; its length. A peer
// without an entry gets none: 0 and nothing written.
template <class S>
u32 F_457600(Ctx<S>& k, u32 peer, u32 b, u32 records) {
    using namespace lan_entries;
    const i32 found = race_entry_of(k, peer);
    if (found < 0) return 0;
    const u32 p = race_entry(kTable, static_cast<u32>(found));
    const u32 clock = k.r32(kClock);
    k.w32(b, clock);
    k.template call<0x456E40>(kit::Eax{b + 4}, records);
    k.w8(b + 54, clock - k.r32(p + kPeerClock));
    const u32 own = race_entry(kTable, k.r8(kOwnIndex));
    const float scaled = (velora::driving::X87(k.rf(own + kProgress)) * velora::driving::X87(k.rf(kSendScale))).stored();
    const u32 v = static_cast<u32>(velora::driving::truncate_or(scaled));
    k.w8(b + 55, v);
    k.w8(b + 56, v >> 8);
    k.w8(b + 57, v >> 16);
    k.w8(b + 58, k.r8(own + kStateByte));
    const u32 seen = k.r32(p + kEchoClock) - 2;
    u32 flags = 0, next = 59;
    const u32 status = k.r32(own + kStatusStamp);
    if (status >= seen && clock - status <= kStaleAge) {
        k.w8(b + 59, clock - status);
        k.w32(b + 60, k.r32(own + kStatusWord));
        flags |= 1;
        next = 64;
    }
    const u32 block2 = k.r32(own + kBlock2Stamp);
    if (block2 >= seen && clock - block2 <= kStaleAge) {
        k.w8(b + next, clock - block2);
        k.w8(b + next + 1, k.r32(own + kBlock2A));
        k.w8(b + next + 2, k.r32(own + kBlock2B));
        flags |= 2;
        next += 3;
    }
    k.w8(b + next, flags);
    return next + 1;
}

// 0x457010: the state block at EAX into four history records stamped o-4 to
// o-1; the older positions and headings are worked back from the newest.
template <class S>
u32 F_457010(Ctx<S>& k, kit::Eax block, u32 records, u32 o) {
    using namespace lan_entries;
    using velora::driving::X87;
    const u32 d = block;
    for (u32 j = 0; j < 4; ++j) {
        const u32 r = records + kStateSize * j, at = d + 10 * j;
        k.w32(r + kStamp, o - 4 + j);
        k.w32(r + kXRate, bits_from_half(k.r16(at)));
        k.w32(r + kZRate, bits_from_half(k.r16(at + 2)));
        k.wf(r + kHeadingRate, static_cast<float>(k.r16(at + 4)));
        const u32 top = k.r8(at + 9);
        k.w32(r + kFlags, top & 1);
        k.w32(r + kCourseWord, (k.r32(at + 6) & 0x00FFFFFF) | (top & 0xEF) << 24);
    }
    const u32 newest = records + kStateSize * 3;
    k.w32(newest + kX, k.r32(d + 40));
    k.w32(newest + kZ, k.r32(d + 44));
    k.wf(newest + kHeading, static_cast<float>(k.r16(d + 48)));
    for (u32 j = 3; j > 0; --j) {
        const u32 r = records + kStateSize * j, older = r - kStateSize;
        k.wf(older + kX, (X87(k.rf(r + kX)) - X87(k.rf(r + kXRate))).stored());
        k.wf(older + kZ, (X87(k.rf(r + kZ)) - X87(k.rf(r + kZRate))).stored());
        k.wf(older + kHeading, static_cast<float>(signed16(k.rf(r + kHeading)) - signed16(k.rf(r + kHeadingRate))));
    }
    return kStateBlock;
}

// 0x4567D0: a peer's status word, taken unless its stamp is older. The
// table has room for eight entries: an index past them names no entry, and
// nothing is read or written.
template <class S>
u32 F_4567d0(Ctx<S>& k, u32 table, u32 i, u32 word, u32 stamp) {
    using namespace lan_entries;
    const u32 e = race_entry(table, i);
    if (i >= kEntryRoom) return e;
    if (stamp < k.r32(e + kStatusStamp)) return e;
    k.w32(e + kStatusWord, word);
    u32 first = 14;
    for (u32 g = 0; g < 14; ++g)
        if (((word >> (2 * g)) & 3) == 2) {
            first = g;
            break;
        }
    k.w32(e + kStatusFirst2, first);
    k.w32(e + kStatusStamp, stamp);
    return e;
}

// 0x457210: a peer's race progress payload into its history and entry. A
// payload shorter than the fixed part, or whose length disagrees with its
// flags byte, is refused whole; a stale one fills the history only.
template <class S>
void F_457210(Ctx<S>& k, u32 m, u32 length, u32 sender) {
    using namespace lan_entries;
    using velora::driving::X87;
    if (length < kPayloadLeast) return;
    const i32 found = race_entry_of(k, sender);
    if (found < 0) return;
    const u32 flags = k.r8(m + length - 1);
    if (length != payload_length(flags)) return;
    const u32 i = static_cast<u32>(found);
    const u32 o = k.r32(m);
    if (i < kHistoried) {
        const u32 t = k.r32(kHistorySlot);
        k.template call<0x457010>(kit::Eax{m + 4}, kHistories + kHistorySize * i + kStateSize * t, o);
        k.w32(kLags + 4 * i, 3);
        k.w32(kHistorySlot, (t + 4) & 63);
    }
    const u32 lag = sign_extended(k.r8(m + 54));
    const u32 v = k.r8(m + 55) | k.r8(m + 56) << 8 | k.r8(m + 57) << 16;
    const float progress = (X87(static_cast<i32>(v)) * X87(k.rf(kReceiveScale))).stored();
    const u32 state = k.r8(m + 58);
    const u32 e = race_entry(kTable, i);
    if (k.r32(e + kPeerClock) >= o) return;
    k.w32(e + kEchoClock, o - lag);
    k.w32(e + kHeardClock, k.r32(kClock));
    k.w8(e + kStateByte, state);
    k.w32(e + kPeerClock, o);
    k.w32(e + kFrameWord, 0);
    k.wf(e + kPeerProgress, progress);
    k.w16(e + kProgressHigh, v >> 8);
    u32 at = m + 59;
    if ((flags & 1) != 0) {
        k.template method<0x4567D0>(kTable, i, k.r32(at + 1), o - sign_extended(k.r8(at)));
        at += 5;
    }
    if ((flags & 2) != 0) {
        k.w32(e + kBlock2A, k.r8(at + 1));
        k.w32(e + kBlock2B, k.r8(at + 2));
        k.w32(e + kBlock2Stamp, o - sign_extended(k.r8(at)));
    }
}

// 0x455EF0: every state history emptied (stamps 0x7FFF), the lags and the
// clock 0.
template <class S>
u32 F_455ef0(Ctx<S>& k) {
    using namespace lan_entries;
    for (u32 n = 0; n < kHistoryRecords; ++n) {
        for (u32 h = 0; h < kHistoried; ++h) k.w32(kHistories + kHistorySize * h + kStateSize * n, kEmptyStamp);
        k.w32(kOwnHistory + kStateSize * n, kEmptyStamp);
    }
    for (u32 h = 0; h < kHistoried; ++h) k.w32(kLags + 4 * h, 0);
    k.w32(kClock, 0);
    return 0;
}

// 0x455C30: one car pose record (ESI) reset: its fifteen pose blocks
// cleared, the words and bytes around them zeroed, +8 to -1.
template <class S>
u32 F_455c30(Ctx<S>& k, kit::Esi pose) {
    using namespace lan_entries;
    const u32 c = pose;
    constexpr u32 kBlocks[] = {12, 52, 92, 132, 172, 212, 292, 372, 412, 452, 552, 592, 632, 672, 752};
    for (u32 b : kBlocks) k.external(kClearPose, c + b);
    for (u32 w : {532u, 536u, 540u, 544u}) k.w32(c + w, 0);
    k.w16(c + 548, 0);
    k.w8(c + 550, 0);
    k.w8(c + 551, 0);
    k.w32(c + 792, 0);
    k.w32(c + 0, 0);
    k.w32(c + 4, 0);
    k.w32(c + 8, 0xFFFFFFFF);
    for (u32 w : {800u, 804u, 808u}) k.w32(c + w, 0);
    k.w16(c + 812, 0);
    return 0;
}

}  // namespace vlrx86::body
