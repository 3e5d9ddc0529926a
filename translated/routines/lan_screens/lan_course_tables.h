// The course table screen (the 66 entries of the course table, paired k
// with k + 30, with a variant a held button picks for some entries) and the
// course list screen (the 30 courses, whose accept leaves the frontend for
// the course load): their init, control, display, suspend and destructors.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace coursetable {
// The objects' fields.
inline constexpr u32 kTableVtable = 0x5CDF3C, kListVtable = 0x5CE07C, kFollowUp = 4, kSelected = 52, kRows = 56;
inline constexpr u32 kTextBytes = 1164, kTableRows = 66, kListRows = 30, kTitle = 76880, kVariant = 78052;
// Game data and game state.
inline constexpr u32 kSpacing = 0x69C6A4, kTop = 0x69C6A8, kLowest = 0x6280DC, kFormat = 0x626468;
inline constexpr u32 kTitleText = 0x5CDF54, kVariantOne = 0x4E7916, kVariantTwo = 0x4E7946;
inline constexpr u32 kChoice = 0x635F34, kChoiceVariant = 0x635F38, kVariantWord = 0x7D33B0;
inline constexpr u32 kNames = 0x69CD58, kListSpacing = 0x69CDD0, kListTop = 0x69CDD4, kRuntimeBits = 524;
// Outside routines.
inline constexpr u32 kOwner = 0x4035F0, kPrint = 0x48F280, kPlace = 0x48E530, kColour = 0x48EF30;
inline constexpr u32 kMode = 0x48EF40, kHeld = 0x4536C0;
inline constexpr u32 kLit = 0xFF80FFFF, kDim = 0xFF808080, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;
inline constexpr u32 kHeldButton = 0x10, kCourseList = 28, kCourseLoad = 3;

inline u32 row(u32 self, u32 r) { return self + kRows + kTextBytes * r; }
// The course table entry of row r: k and k + 30 side by side, then 60 to 65.
inline u32 entry(i32 r) { return r >= 60 ? static_cast<u32>(r) : static_cast<u32>(r / 2 + (r % 2 != 0 ? 30 : 0)); }
inline bool variant_entry(u32 n) { return n >= 10 && n <= 29; }

// A variant table's byte of entry n: 0 or 1 are the game switch's two cases.
template <class S>
bool variant_open(Ctx<S>& k, u32 table, u32 n) {
    const u8 b = k.r8(table + n);
    if (b > 1) k.fail("jump table index");
    return b == 0;
}

// A text printed with the one-string format, in a font and colour.
template <class S>
void print(Ctx<S>& k, u32 text, u32 font, u32 colour, u32 string) {
    k.external(kPrint, text, kFormat, font, colour, string);
}

template <class S>
void place(Ctx<S>& k, u32 text, float x, float y) {
    k.c.ecx = text;
    k.external_pops(kPlace, x, y);
}

template <class S>
void text_mode(Ctx<S>& k, u32 text, u32 mode) {
    k.c.ecx = text;
    k.external_pops(kMode, mode);
}

// r x spacing + top, in singles.
template <class S>
float row_y(Ctx<S>& k, i32 r, float spacing, float top) {
    k.fld(static_cast<double>(r));
    k.fmul(spacing);
    k.fadd(top);
    return static_cast<float>(k.fpop());
}

// The list's offset that puts the selected row at the top, as a whole number
// (an out-of-range value gives the integer indefinite).
template <class S>
float first_y(Ctx<S>& k, i32 s, float spacing, float top) {
    k.fld(top);
    k.fld(static_cast<double>(s));
    k.fmul(spacing);
    k.fsubp();
    return static_cast<float>(velora::driving::truncate_or(k.fpop()));
}

// The up and down of both lists: each wraps at its ends.
template <class S>
u32 move(Ctx<S>& k, u32 self, u32 action, i32 last) {
    const i32 s = static_cast<i32>(k.r32(self + kSelected));
    if (action == 2) k.w32(self + kSelected, static_cast<u32>(s > 0 ? s - 1 : last));
    if (action == 4) k.w32(self + kSelected, static_cast<u32>(s < last ? s + 1 : 0));
    return 0;
}
}  // namespace coursetable

// ---- The course table screen -------------------------------------------------------

// 0x4E7680: the title and the 66 rows taken down, then the frontend base.
template <class S>
void F_4e7680(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    k.w32(self, kTableVtable);
    k.template method<netobj::kTextEnd>(self + kTitle);
    k.external_pops(netobj::kArrayEnd, self + kRows, kTextBytes, kTableRows, netobj::kTextEnd);
    k.c.ecx = self;
    k.external(netobj::kBaseEnd);
}

// 0x4E76F0: every row with its entry's name, placed down the list, deeper
// every five rows; the title in blue right of the list top; the first row.
template <class S>
Al F_4e76f0(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const float spacing = k.rf(kSpacing), top = k.rf(kTop);
    for (i32 r = 0; r < static_cast<i32>(kTableRows); ++r) {
        const u32 t = row(self, static_cast<u32>(r));
        k.virtual_call(t, 1);
        const u32 name = k.template call<0x44BE80>(entry(r));
        print(k, t, 9, kWhite, name);
        place(k, t, 75.0f, row_y(k, r, spacing, top));
        text_mode(k, t, static_cast<u32>(8 + r / 5));
    }
    const u32 title = self + kTitle;
    k.virtual_call(title, 1);
    print(k, title, 0, kBlue, kTitleText);
    place(k, title, 285.0f, k.rf(kTop));
    text_mode(k, title, 10);
    k.w32(self + kSelected, 0);
    return {1};
}

// 0x4E7800: the variant flag follows the held button on the entries that
// have a variant; accept stores the entry (and the variant where it
// applies), asks the runtime for the course load and opens the course list.
template <class S>
u32 F_4e7800(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const u32 n = entry(static_cast<i32>(k.r32(self + kSelected)));
    const u32 action = k.virtual_call(self, 5, 1u);
    const u32 held = k.external(kHeld, kHeldButton);
    const bool eligible = variant_entry(n) && variant_open(k, kVariantOne, n);
    k.w8(self + kVariant, held != 0 && eligible ? 1 : 0);
    switch (action) {
    case 0: {
        k.w32(kChoice, n);
        k.w32(kChoiceVariant, n);
        k.w32(kVariantWord, 0);
        if (variant_entry(n) && variant_open(k, kVariantTwo, n) && k.r8(self + kVariant) != 0)
            k.w32(kVariantWord, 1);
        else
            k.w32(kChoiceVariant, 0);
        k.template method<0x440DF0>(k.external(kOwner), kCourseLoad);
        k.w32(self + kFollowUp, kCourseList);
        return 1;
    }
    case 1: return 2;
    default: return move(k, self, action, static_cast<i32>(kTableRows) - 1);
    }
}

// 0x4E7970: suspended, the screen transition's active byte cleared when set.
template <class S>
Al F_4e7970(Ctx<S>& k, u32) {
    const u8 active = static_cast<u8>(k.template call<0x4C50C0>());
    if (active != 0) k.template call<0x4C5110>();
    return {active};
}

// 0x4E7980: the rows with the selected one at the list top, those outside
// the band left where they were; the title while the variant flag is up.
template <class S>
Tail F_4e7980(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const float spacing = k.rf(kSpacing), top = k.rf(kTop), lowest = k.rf(kLowest);
    const i32 s = static_cast<i32>(k.r32(self + kSelected));
    const float y0 = first_y(k, s, spacing, top);
    for (i32 r = 0; r < static_cast<i32>(kTableRows); ++r) {
        const float y = row_y(k, r, spacing, y0);
        if (!(y > -spacing) || y > lowest) continue;
        const u32 t = row(self, static_cast<u32>(r));
        place(k, t, 75.0f, y);
        k.c.ecx = t;
        k.external_pops(kColour, r == s ? kLit : kDim);
        k.virtual_call(t, 3);
    }
    const u8 flag = k.r8(self + kVariant);
    if (flag == 0) return k.done_al({flag});
    return k.done(k.virtual_call(self + kTitle, 3));
}

// 0x4E7A80: the display's entry, which runs straight into 0x4E7980.
template <class S>
Tail F_4e7a80(Ctx<S>& k, u32) {
    return k.template jump<0x4E7980>();
}

// ---- The course list screen --------------------------------------------------------

// 0x4E7B00: the 30 rows taken down, then the frontend base.
template <class S>
void F_4e7b00(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    k.w32(self, kListVtable);
    k.external_pops(netobj::kArrayEnd, self + kRows, kTextBytes, kListRows, netobj::kTextEnd);
    k.c.ecx = self;
    k.external(netobj::kBaseEnd);
}

// 0x4E7B60: every course's name down the list (a zero name word handed to
// the print as it stands), deeper every five rows; the first row.
template <class S>
Al F_4e7b60(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const float spacing = k.rf(kListSpacing), top = k.rf(kListTop);
    for (i32 r = 0; r < static_cast<i32>(kListRows); ++r) {
        const u32 t = row(self, static_cast<u32>(r));
        k.virtual_call(t, 1);
        print(k, t, 0, kWhite, k.r32(kNames + 4 * static_cast<u32>(r)));
        place(k, t, 75.0f, row_y(k, r, spacing, top));
        text_mode(k, t, static_cast<u32>(8 + r / 5));
    }
    k.w32(self + kSelected, 0);
    return {1};
}

// 0x4E7BF0: accept stores the course, asks the runtime for the course load
// with the course list's field of its bit word at 1, and leaves the
// frontend; back goes to the course table.
template <class S>
u32 F_4e7bf0(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const u32 action = k.virtual_call(self, 5, 1u);
    switch (action) {
    case 0: {
        k.external_pops(0x48B130, k.r32(self + kSelected) & 0xFF);
        k.template method<0x440DF0>(k.external(kOwner), kCourseLoad);
        const u32 owner = k.external(kOwner);
        k.w32(owner + kRuntimeBits, (k.r32(owner + kRuntimeBits) & ~0xE0u) | 0x20u);
        return 5;
    }
    case 1: return 2;
    default: return move(k, self, action, static_cast<i32>(kListRows) - 1);
    }
}

// 0x4E7D50: every row drawn, the selected one at the list top.
template <class S>
u32 F_4e7d50(Ctx<S>& k, u32 self) {
    using namespace coursetable;
    const float spacing = k.rf(kListSpacing);
    const i32 s = static_cast<i32>(k.r32(self + kSelected));
    const float y0 = first_y(k, s, spacing, k.rf(kListTop));
    u32 drawn = 0;
    for (i32 r = 0; r < static_cast<i32>(kListRows); ++r) {
        const u32 t = row(self, static_cast<u32>(r));
        place(k, t, 75.0f, row_y(k, r, spacing, y0));
        k.c.ecx = t;
        k.external_pops(kColour, r == s ? kLit : kDim);
        drawn = k.virtual_call(t, 3);
    }
    return drawn;
}

}  // namespace vlrx86::body
