// The record board of the name entry and of the arcade flow: ten rows of
// one table of the records book, five on screen, filled from the book's
// three fetches; the page fill with its two overview pages, the switch to
// another table, the arcade flow's set-up and the board's flag word. The
// board draws nothing: its display reads the rows.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace board {
inline constexpr u32 kRows = 0x8423C0, kRowSize = 72;
inline constexpr u32 kKind = 0x8426EC, kFirstRow = 0x8426F0, kSetupWord = 0x8426F4, kSlide = 0x8426F8,
                     kLeaving = 0x8426FC, kKeyA = 0x842708, kTitle = 0x84270C, kCaption0 = 0x842710,
                     kCaption1 = 0x842714, kCaption2 = 0x842718, kCaption3 = 0x84271C, kKeyD = 0x842720,
                     kEntryKeyD = 0x8427E0, kArcadeWord = 0x8427E4, kKeyB = 0x8427E8, kKeyC = 0x8427EC,
                     kFlag = 0x8427F0, kCaptionState = 0x8427F4;
inline constexpr u32 kNone = 0xFFFFFFFF;
inline constexpr u32 kOverviewSubTables = 5, kOverviewCategories = 6;
// Tables of the game image.
inline constexpr u32 kTitles = 0x5C62AC, kEndPositions = 0x5C5210, kStartY = 0x5C68F4;
// Callees outside the set: the records book's fetches, the name copy, the
// sprite release.
inline constexpr u32 kFetchKind0 = 0x4F3870, kFetchKind1 = 0x4F3810, kFetchKind2 = 0x4F3910, kNameCopy = 0x581780,
                     kReleaseSprite = 0x4285A0;
inline constexpr u32 kTenRowsKind1 = 0x4B2080;

// The row fields.
inline constexpr u32 kFilled = 0, kRankField = 4, kValue = 8, kWhole = 12, kLow = 16, kName = 20, kClear = 24,
                     kHigh = 26, kFlag17 = 27, kFlag18 = 28, kField = 32, kPosition = 36, kSlideStart = 44,
                     kSlideEnd = 52, kResource = 60, kSpriteSlot = 64, kRowKind = 68;

// A fetch's record: the routine's guest buffer (the book's fetches fill it)
// and the copy the rows are filled from, which keeps the last fetch's
// record; both start zeroed on every call of a board routine.
struct Record {
    kit::Locals space;
    template <class S>
    explicit Record(Ctx<S>& k) : space(k.c, 32) {
        for (u32 i = 0; i < 32; i += 4) k.w32(space.at(i), 0);
    }
    u32 buffer() const { return space.at(0); }
    u32 copy() const { return space.at(16); }
};

// The record of one rank from the fetch of the table's kind, copied; a kind
// outside 0 to 2 fetches nothing and keeps the copy.
template <class S>
void fetch(Ctx<S>& k, Record& r, u32 kind, u32 a, u32 b, u32 c, u32 d, u32 rank) {
    u32 at;
    switch (kind) {
        case 0: at = k.external(kFetchKind0, r.buffer(), a, b, c, d, rank); break;
        case 1: at = k.external(kFetchKind1, r.buffer(), a, d, rank); break;
        case 2: at = k.external(kFetchKind2, r.buffer(), a, d, rank); break;
        default: return;
    }
    for (u32 i = 0; i < 16; i += 4) k.w32(r.copy() + i, k.r32(at + i));
}

// The row written from the copy.
template <class S>
void fill(Ctx<S>& k, const Record& r, u32 row, u32 rank_field, u32 kind) {
    const u32 w0 = k.r32(r.copy()), w1 = k.r32(r.copy() + 4), w2 = k.r32(r.copy() + 8);
    k.w32(row + kFilled, 1);
    k.w32(row + kRankField, rank_field);
    k.w32(row + kValue, w0 & 0xFFFFFF);
    k.w32(row + kWhole, w1);
    k.w32(row + kLow, w2 & 0xFFF);
    k.external(kNameCopy, row + kName, r.copy() + 12, 4u);
    k.w8(row + kHigh, w0 >> 28);
    k.w8(row + kFlag17, (w2 >> 17) & 1);
    k.w8(row + kFlag18, (w2 >> 18) & 1);
    k.w32(row + kField, (w0 >> 24) & 0xF);
    k.w32(row + kResource, kNone);
    k.w32(row + kSpriteSlot, kNone);
    k.w32(row + kRowKind, kind);
}

// Ranks 0 to 9 of one table into ten rows from `rows`.
template <class S>
void ten_rows(Ctx<S>& k, u32 rows, u32 kind, u32 a, u32 b, u32 c, u32 d) {
    Record r(k);
    for (u32 n = 0; n < 10; ++n) {
        const u32 row = rows + kRowSize * n;
        fetch(k, r, kind, a, b, c, d, n);
        fill(k, r, row, n, kind);
        k.w8(row + kClear, 0);
    }
}

inline u32 row_at(u32 n) { return kRows + kRowSize * n; }

template <class S>
void release(Ctx<S>& k, u32 slot_word) {
    k.external(kReleaseSprite, k.r32(slot_word));
}
}  // namespace board

// 0x4B2080: ten rows of a table of kind 1 (keys A and D in EBX).
template <class S>
void F_4b2080(Ctx<S>& k, kit::Eax rows, kit::Ebx d, u32 a) {
    board::ten_rows(k, rows, 1, a, 0, 0, d);
}

// 0x4B2150: ten rows of a table of kind 2.
template <class S>
void F_4b2150(Ctx<S>& k, kit::Eax rows, kit::Ebx d, u32 a) {
    board::ten_rows(k, rows, 2, a, 0, 0, d);
}

// 0x4B2220: ten rows of a table of kind 0 (keys A, B, C and D in EBX).
template <class S>
void F_4b2220(Ctx<S>& k, kit::Eax rows, kit::Ebx d, u32 a, u32 b, u32 c) {
    board::ten_rows(k, rows, 0, a, b, c, d);
}

// 0x4B1B40: the page of five rows that holds rank r: the ranks of the
// board's table with key D = the page mode, or an overview page (5: the
// best of each sub-table; 6: the best of each category). The rank field is
// the place within the page.
template <class S>
void F_4b1b40(Ctx<S>& k, u32 kind, u32 mode, u32 rank) {
    using namespace board;
    // Category overview: (B, C, D) of the four kind-0 tables after the kind-1 best.
    static constexpr u32 kCategories[4][3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}};
    const i32 p = static_cast<i32>(rank) / 5 * 5;
    Record r(k);
    for (u32 l = 0; l < 5; ++l) {
        const u32 row = row_at(static_cast<u32>(p) + l);
        k.w32(row + kRowKind, kind);
        const u32 a = k.r32(kKeyA);
        if (mode == kOverviewCategories) {
            if (l == 0)
                fetch(k, r, 1, a, 0, 0, 0, 0);
            else
                fetch(k, r, 0, a, kCategories[l - 1][0], kCategories[l - 1][1], kCategories[l - 1][2], 0);
        } else if (mode == kOverviewSubTables) {
            fetch(k, r, kind, a, k.r32(kKeyB), k.r32(kKeyC), l, 0);
        } else {
            fetch(k, r, kind, a, k.r32(kKeyB), k.r32(kKeyC), mode, static_cast<u32>(p) + l);
        }
        fill(k, r, row, l, kind);
    }
}

// 0x4B1880: the board switched to another table, its ranks from f (6 or
// more: from 0) in rows 0 to 4, fetched with the key A the board held; the
// captions released when the table or key D changes, the slide restarted.
// A negative f only asks the rank shown first; overview page 5 refuses.
template <class S>
u32 F_4b1880(Ctx<S>& k, u32 kind, u32 a, u32 b, u32 c, u32 d, u32 first, u32 flag) {
    using namespace board;
    const u32 was_a = k.r32(kKeyA), was_kind = k.r32(kKind), was_b = k.r32(kKeyB), was_c = k.r32(kKeyC),
              was_d = k.r32(kKeyD), was_first = k.r32(kFirstRow);
    if (static_cast<i32>(first) < 0) return k.r32(row_at(was_first) + kRankField);
    if (was_d == kOverviewSubTables) return 0;
    const u32 f = static_cast<i32>(first) >= 6 ? 0 : first;
    k.w32(kFirstRow, 0);
    {
        Record r(k);
        for (u32 n = 0; n < 5; ++n) {
            const u32 row = row_at(n);
            k.w32(row + kRowKind, kind);
            fetch(k, r, kind, was_a, b, c, d, f + n);
            fill(k, r, row, f + n, kind);
        }
    }
    if (a != was_a || kind != was_kind || b != was_b || c != was_c) {
        for (const u32 w : {kCaption1, kCaption0, kCaption2, kCaption3}) release(k, w);
        for (const u32 w : {kCaption0, kCaption1, kCaption2, kCaption3}) k.w32(w, kNone);
        k.w32(kCaptionState, kNone);
    }
    if (d != was_d) {
        for (const u32 w : {kCaption2, kCaption3}) {
            release(k, w);
            k.w32(w, kNone);
        }
        k.w32(kKeyD, d);
    }
    k.w32(kKeyA, a);
    k.w32(kKeyC, c);
    k.w32(kKind, kind);
    k.w32(kFlag, flag);
    k.w32(kKeyB, b);
    k.w32(kSlide, 0);
    k.w32(kLeaving, was_first);
    k.w32(kTitle, k.r32(kTitles + 4 * (b + 2 * c + 4 * kind)));
    return was_first;
}

// 0x4B1DC0: the board's flag word.
template <class S>
u32 F_4b1dc0(Ctx<S>& k) {
    return k.r32(board::kFlag);
}

// 0x4B3E30: the arcade flow's board: the kind-1 table of keys 0, the page at
// row 0 placed at its slide start, the captions none.
template <class S>
void F_4b3e30(Ctx<S>& k) {
    using namespace board;
    k.w32(kKind, 1);
    k.w32(kArcadeWord, 1);
    for (const u32 w : {kFirstRow, kKeyA, kTitle, kKeyD, kEntryKeyD, kFlag, kKeyB, kKeyC}) k.w32(w, 0);
    for (const u32 w : {kCaption0, kCaption1, kCaption2, kCaption3, kCaptionState}) k.w32(w, kNone);
    k.template call<kTenRowsKind1>(kit::Eax{kRows}, kit::Ebx{0}, 0u);
    k.w32(kSetupWord, kNone);
    k.w32(kLeaving, kNone);
    k.w32(kSlide, 0);
    const u32 first = k.r32(kFirstRow);
    for (u32 r = 0; r < 5; ++r) {
        const u32 row = row_at(first + r);
        const u32 y = k.r32(kStartY - 4 * r);
        k.w32(row + kPosition, 0);  // 0.0f
        k.w32(row + kPosition + 4, y);
        k.w32(row + kSlideStart, 0);
        k.w32(row + kSlideStart + 4, y);
        k.w32(row + kSlideEnd, k.r32(kEndPositions + 8 * r));
        k.w32(row + kSlideEnd + 4, k.r32(kEndPositions + 8 * r + 4));
        k.w32(row + kSpriteSlot, kNone);
    }
}

}  // namespace vlrx86::body
