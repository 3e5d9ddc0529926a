// The menus' record manager (guest 0x65F0C0): the ranking board numbers,
// the request slot queue, the request builder, the row tests, the start of
// a row's detail and the idle test.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

using kit::Tail;

namespace records {
inline constexpr u32 kRowSize = 64, kRowEmpty = 20, kRowKey = 48, kRowPageKey = 56;
inline constexpr u32 kPrevRows = 0x13D20, kPagePosition = 0x13D28, kOther = 0x13D2C, kDirection = 0x13D36;
inline constexpr u32 kSlots = 0x1D9F4, kSlotSize = 20, kSlotLimit = 15, kSlotCount = 0x1DB20;
inline constexpr u32 kRequest = 0x98A708, kDetail = 0x98AAA0, kOwnKeyLow = 0x98AB20, kOwnKeyHigh = 0x98AB24;
inline constexpr u32 kRequestReset = 0x435FF0;
}  // namespace records

// 0x493C10: the ranking board number of a screen's choices (0 when S picks
// no family).
template <class S>
u32 F_493c10(Ctx<S>&, u32 a, u32 c, u32 x, u32 v, u32 p, u32 s) {
    enum Family { none, one, two, three, four };
    Family family = none;
    u32 base = 0;
    const auto pick = [&](Family f, u32 b) { family = f, base = b; };
    const auto by_s = [&] {
        switch (s) {
            case 0: pick(one, 1); break;
            case 1: pick(two, 13); break;
            case 2: pick(two, 23); break;
            case 3: pick(three, 0); break;
            case 4: pick(four, 0); break;
            case 5: pick(one, 197); break;
            case 6: pick(two, 209); break;
            case 7: pick(one, 219); break;
            default: break;
        }
    };
    if ((a & 0xFF) != 0) {
        switch (c) {
            case 1: pick(one, 1); break;
            case 2: pick(two, 13); break;
            case 7: pick(three, 0); break;
            case 8: pick(four, 0); break;
            case 9: pick(two, 23); break;
            default: by_s(); break;
        }
    } else {
        switch (c) {
            case 0: pick(one, 219); break;
            case 1: pick(one, 197); break;
            case 2: pick(two, 209); break;
            default: by_s(); break;
        }
    }
    const bool b = (s & 0xFF) != 0;
    const bool page = static_cast<i32>(p) >= 0;
    switch (family) {
        case one: return base + x + (v != 0 ? 6 : 0);
        case two: return base + x + (v != 0 ? 5 : 0);
        case three: {
            const u32 n = 33 + (v == 1 ? 42 : 0);
            return page ? n + 12 + p + (b ? 15 : 0) : n + x + (b ? 6 : 0);
        }
        case four:
            if (page) return (v == 1 ? 167 : 127) + p + (b ? 15 : 0);
            return 117 + (v == 1 ? 40 : 0) + x + (b ? 6 : 0);
        default: return 0;
    }
}

// 0x493DD0: the record request's reset, entered as a jump.
template <class S>
Tail F_493dd0(Ctx<S>& k) {
    k.c.ecx = records::kRequest;
    return k.jump_to(records::kRequestReset);
}

// 0x493DE0: queues a request slot; with fifteen in use it is dropped.
template <class S>
void F_493de0(Ctx<S>& k, u32 self, u32 board, u32 kind, u32 position, u32 count) {
    using namespace records;
    const i32 used = static_cast<i32>(k.r32(self + kSlotCount));
    if (used >= static_cast<i32>(kSlotLimit)) return;
    const u32 slot = self + kSlots + kSlotSize * static_cast<u32>(used);
    k.w32(slot, board);
    k.w32(slot + 4, kind);
    k.w8(slot + 8, 0);
    k.w32(slot + 12, position);
    k.w32(slot + 16, count);
    k.w32(self + kSlotCount, static_cast<u32>(used + 1));
}

// 0x493E50: hands the lowest pending slot to the record request; 0 when
// no slot is pending.
template <class S>
u32 F_493e50(Ctx<S>& k, u32 self) {
    using namespace records;
    const i32 used = static_cast<i32>(k.r32(self + kSlotCount));
    u32 slot = 0;
    for (i32 i = 0; i < used; ++i) {
        const u32 at = self + kSlots + kSlotSize * static_cast<u32>(i);
        if (k.r8(at + 8) == 0) {
            slot = at;
            break;
        }
    }
    if (slot == 0) return 0;
    const u32 board = k.r32(slot), kind = k.r32(slot + 4), position = k.r32(slot + 12), count = k.r32(slot + 16);
    // The request's set-up, which removes its six words.
    const auto operation = [&](u32 op, u32 low, u32 high, u32 start, u32 n) {
        k.template method<0x437110>(kRequest, op, board, low, high, start, n);
    };
    switch (kind) {
        case 0: operation(3, 0, 0, 1, 1); break;
        case 1: operation(3, 0, 0, position, count); break;
        case 2: operation(4, 0, 0, position, count); break;
        case 3: operation(1, k.r32(kOwnKeyLow), k.r32(kOwnKeyHigh), 0, count); break;
        case 4: {
            const i32 m = static_cast<i32>(position);
            u32 low = 0, high = 0, direction = 0;
            if (m > 1) {
                if (m <= static_cast<i32>(k.r32(self + kPagePosition))) {
                    low = k.r32(self + kRowPageKey);
                    high = k.r32(self + kRowPageKey + 4);
                    direction = 1;
                } else {
                    // The last row of the previous list; a previous list
                    // without rows has none, and the page starts from the
                    // top (the game would read the row before row 0).
                    const i32 previous = static_cast<i32>(k.r32(self + kPrevRows));
                    if (previous > 0) {
                        const u32 row = self + kRowSize * static_cast<u32>(previous - 1);
                        low = k.r32(row + kRowPageKey);
                        high = k.r32(row + kRowPageKey + 4);
                    }
                }
            }
            k.w8(self + kDirection, direction);
            k.w32(self + kPagePosition, position);
            operation(6, low, high, 0, count);
            break;
        }
        default: break;
    }
    if (kind != 4) {
        k.w32(self + kPagePosition, 0);
        k.w32(self + kOther, 0);
    }
    k.w8(slot + 8, 1);
    return 1;
}

// 0x494010: 1 when row r has a key.
template <class S>
u32 F_494010(Ctx<S>& k, u32 self, u32 row) {
    const u32 at = self + records::kRowSize * row + records::kRowKey;
    return k.r32(at) != 0 || k.r32(at + 4) != 0 ? 1 : 0;
}

// 0x494030: starts the record detail request for row r. The game continues
// in the detail request's start with its own argument word; here the start
// is called with the row (it removes its argument) and its EAX passed on.
template <class S>
u32 F_494030(Ctx<S>& k, u32 row) {
    return k.template method<0x4378c0>(records::kDetail, row);
}

// 0x494040: 1 when the record request and the record detail request are
// both idle.
template <class S>
u32 F_494040(Ctx<S>& k) {
    using namespace records;
    if ((k.template method<0x436240>(kRequest) & 0xFF) == 0) return 0;
    return (k.template method<0x437980>(kDetail) & 0xFF) != 0 ? 1 : 0;
}

// 0x4940B0: 1 when rows 0 to 4 are all empty.
template <class S>
u32 F_4940b0(Ctx<S>& k, u32 self) {
    for (u32 r = 0; r < 5; ++r)
        if (k.r32(self + records::kRowSize * r + records::kRowEmpty) != 0xFFFFFFFFu) return 0;
    return 1;
}

}  // namespace vlrx86::body
