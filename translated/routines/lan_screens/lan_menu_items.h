// The menu's items and their value bars as the LAN screens build, chain,
// place, highlight and draw them, and the small list routines that look an
// entry up by its index, disable, hide or show it, tell where the selection
// stands among the shown entries and how many rows to draw, select the first
// usable entry and add a picture entry.
//
// Every walk of a chain in guest memory stops at the 4,096 items a list
// takes here: a chain that runs on past them meets itself, and the walk is
// refused rather than holding the host; a link is written only after the
// walk that finds its place.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace menuitem {
// The menu.
inline constexpr u32 kSelection = 0, kItemCount = 4, kHead = 8, kScrolling = 48, kRowsShown = 56;
// The item.
inline constexpr u32 kItemBytes = 376, kIndex = 0, kOffset = 4, kShown = 8, kSelectable = 12, kImage = 16;
inline constexpr u32 kResource = 20, kBar = 180, kNext = 372;
// The value bar.
inline constexpr u32 kBarX = 0, kBarY = 4, kBarWidth = 40, kBarLayer = 44, kVisible = 48, kHighlight = 49;
inline constexpr u32 kMostItems = 4096;
// Outside routines and game data.
inline constexpr u32 kResourceMake = 0x465160, kResourceReset = 0x465250, kQuad = 0x42D300, kNew = 0x5802CF;
inline constexpr u32 kBarJoin = 0x5C1854;
inline constexpr u32 kLit = 0xFFFFCE0A, kUnlit = 0xFF8B9091;
inline constexpr u32 kLeftEnd = 0x30048, kMiddle = 0x30049, kRightEnd = 0x30047;

inline i32 truncated(double v) { return velora::driving::truncate_or(v); }

// The entries at rising indexes: the walk goes on from the entry met last
// instead of from the head again, each link read once, ending at a link of
// 0 and refused past the 4,096th link, so a count walk stays linear in the
// entries.
template <class S>
struct Entries {
    Ctx<S>& k;
    u32 menu;
    u32 p = 0, steps = 0;
    bool started = false;
    u32 at(i32 i) {
        if (!started) p = k.r32(menu + kHead), started = true;
        while (static_cast<i64>(steps) < i && p != 0) {
            kit::walk_step(k, steps, kMostItems);
            p = k.r32(p + kNext);
        }
        return p;
    }
};

// The entry at index i: i links followed from the head, 0 when a link of 0
// ends the chain first.
template <class S>
u32 entry(Ctx<S>& k, u32 menu, i32 i) {
    return Entries<S>{k, menu}.at(i);
}
}  // namespace menuitem

// ---- Menu items and value bars ------------------------------------------------

// 0x51F560: a value bar built invisible and unlit.
template <class S>
u32 F_51f560(Ctx<S>& k, u32 bar) {
    using namespace menuitem;
    k.w8(bar + kVisible, 0);
    k.w8(bar + kHighlight, 0);
    return bar;
}

// 0x51F570: a value bar released: invisible and unlit again.
template <class S>
void F_51f570(Ctx<S>& k, u32 bar) {
    using namespace menuitem;
    k.w8(bar + kVisible, 0);
    k.w8(bar + kHighlight, 0);
}

// 0x4ED100: an item's picture resource and value bar built; the label
// needs nothing, the rest is the adder's.
template <class S>
u32 F_4ed100(Ctx<S>& k, u32 item) {
    using namespace menuitem;
    k.c.ecx = item + kResource;
    k.external(kResourceMake);
    k.template method<0x51F560>(item + kBar);
    return item;
}

// 0x4ED020: an item released in the reverse order; its fields and link
// stay readable until the caller frees it.
template <class S>
void F_4ed020(Ctx<S>& k, u32 item) {
    using namespace menuitem;
    k.template method<0x51F570>(item + kBar);
    k.c.ecx = item + kResource;
    k.external(kResourceReset);
}

// 0x4ED080: the item chained after the menu's last; count, selection and
// index are the caller's. The last is found before the item's link is
// cleared, so a chain refused leaves the item as it was.
template <class S>
void F_4ed080(Ctx<S>& k, u32 menu, u32 item) {
    using namespace menuitem;
    u32 p = k.r32(menu + kHead);
    u32 seen = 1;
    if (p != 0)
        while (k.r32(p + kNext) != 0) {
            kit::walk_step(k, seen, kMostItems);
            p = k.r32(p + kNext);
        }
    k.w32(item + kNext, 0);
    if (p == 0) {
        k.w32(menu + kHead, item);
        return;
    }
    k.w32(p + kNext, item);
}

// 0x51F580: the bar placed at once at (x, y), its width and layer stored,
// then unlit and visible: a highlight set before is lost.
template <class S>
void F_51f580(Ctx<S>& k, u32 bar, float x, float y, i32 width, i32 layer) {
    using namespace menuitem;
    k.template method<0x445E60>(bar, x, y, 0.0f);
    k.w32(bar + kBarWidth, static_cast<u32>(width));
    k.w32(bar + kBarLayer, static_cast<u32>(layer));
    k.w8(bar + kHighlight, 0);
    k.w8(bar + kVisible, 1);
}

// 0x51F6A0: the highlight byte; AL holds the flag.
template <class S>
Al F_51f6a0(Ctx<S>& k, u32 bar, u32 flag) {
    using namespace menuitem;
    k.w8(bar + kHighlight, flag & 0xFF);
    return {static_cast<u8>(flag)};
}

// 0x51F5B0: the bar as its left end, middle and right end. A bar under 28
// pixels draws its middle with a negative width and its right end left of
// the middle, as it falls; a position that is not a number draws at
// 0x80000000.
template <class S>
void F_51f5b0(Ctx<S>& k, u32 bar) {
    using namespace menuitem;
    if (k.r8(bar + kVisible) == 0) return;
    const u32 colour = k.r8(bar + kHighlight) != 0 ? kLit : kUnlit;
    const float x = k.rf(bar + kBarX), join = k.rf(kBarJoin);
    const u32 y = static_cast<u32>(truncated(k.rf(bar + kBarY)));
    const float layer = static_cast<float>(static_cast<i32>(k.r32(bar + kBarLayer)));
    const float middle = static_cast<float>(static_cast<i32>(k.r32(bar + kBarWidth) - 28u));
    const float joined = x + join;
    const float right = middle + x + join;
    k.external(kQuad, 0u, kLeftEnd, static_cast<u32>(truncated(x)), y, 14.0f, 15.0f, 0.0f, layer, colour);
    k.external(kQuad, 1u, kMiddle, static_cast<u32>(truncated(joined)), y, middle, 15.0f, 0.0f, layer, colour);
    k.external(kQuad, 0u, kRightEnd, static_cast<u32>(truncated(right)), y, 14.0f, 15.0f, 0.0f, layer, colour);
}

// ---- List routines --------------------------------------------------------------

// 0x4ED0D0: the entry at an index, 0 when the chain ends first.
template <class S>
u32 F_4ed0d0(Ctx<S>& k, u32 menu, i32 index) {
    using namespace menuitem;
    return entry(k, menu, index);
}

// 0x4ED300: an entry made unselectable; the selection moves one step
// forward when it stood there and the next entry takes it, never back.
template <class S>
void F_4ed300(Ctx<S>& k, u32 menu, i32 index) {
    using namespace menuitem;
    k.w32(entry(k, menu, index) + kSelectable, 0);
    const i32 selection = static_cast<i32>(k.r32(menu + kSelection));
    const i32 count = static_cast<i32>(k.r32(menu + kItemCount));
    if (selection != index || static_cast<i64>(index) + 1 >= count) return;
    if (k.r32(entry(k, menu, index + 1) + kSelectable) != 0) k.w32(menu + kSelection, static_cast<u32>(index + 1));
}

// 0x4ED360: an entry disabled, then hidden.
template <class S>
void F_4ed360(Ctx<S>& k, u32 menu, i32 index) {
    using namespace menuitem;
    k.template method<0x4ED300>(menu, index);
    k.w32(entry(k, menu, index) + kShown, 0);
}

// 0x4ED390: an entry selectable and shown again; the selection stays.
template <class S>
void F_4ed390(Ctx<S>& k, u32 menu, i32 index) {
    using namespace menuitem;
    k.w32(entry(k, menu, index) + kSelectable, 1);
    k.w32(entry(k, menu, index) + kShown, 1);
}

// 0x4ED7C0: the selection less the hidden entries before it.
template <class S>
i32 F_4ed7c0(Ctx<S>& k, u32 menu) {
    using namespace menuitem;
    const i32 selection = static_cast<i32>(k.r32(menu + kSelection));
    const i32 count = static_cast<i32>(k.r32(menu + kItemCount));
    if (count < 1) return selection;
    const i32 end = selection < count ? selection : count;
    i32 hidden = 0;
    Entries<S> entries{k, menu};
    for (i32 i = 0; i < end; ++i)
        if (k.r32(entries.at(i) + kShown) == 0) ++hidden;
    return selection - hidden;
}

// 0x4ED810: the shown entries, or when scrolling the smaller of the fixed
// rows and one more than them.
template <class S>
i32 F_4ed810(Ctx<S>& k, u32 menu) {
    using namespace menuitem;
    const i32 count = static_cast<i32>(k.r32(menu + kItemCount));
    i32 shown = 0;
    Entries<S> entries{k, menu};
    for (i32 i = 0; i < count; ++i)
        if (k.r32(entries.at(i) + kShown) != 0) ++shown;
    if (k.r8(menu + kScrolling) == 0) return shown;
    const i32 rows = static_cast<i32>(k.r32(menu + kRowsShown));
    return rows < shown + 1 ? rows : shown + 1;
}

// 0x4ED8D0: the first entry both shown and selectable becomes the
// selection; none such leaves it.
template <class S>
void F_4ed8d0(Ctx<S>& k, u32 menu) {
    using namespace menuitem;
    Entries<S> entries{k, menu};
    for (i32 i = 0; i < static_cast<i32>(k.r32(menu + kItemCount)); ++i) {
        const u32 item = entries.at(i);
        if (k.r32(item + kShown) != 0 && k.r32(item + kSelectable) != 0) {
            k.w32(menu + kSelection, static_cast<u32>(i));
            return;
        }
    }
}

// 0x4ED9B0: a picture entry added, shown and selectable, inside the
// allocation state 1; the first one becomes the selection. When the heap
// is full the fault ends the call with the state still pushed.
template <class S>
u32 F_4ed9b0(Ctx<S>& k, u32 menu, u32 image, u32 offset) {
    using namespace menuitem;
    k.template call<0x440D50>(1u);
    const u32 item = k.external(kNew, kItemBytes);
    if (item != 0) k.template method<0x4ED100>(item);
    const u32 count = k.r32(menu + kItemCount);
    k.w32(item + kIndex, count);
    k.w32(item + kImage, image);
    k.w32(item + kOffset, offset);
    k.w32(item + kSelectable, 1);
    k.w32(item + kShown, 1);
    k.template method<0x4ED080>(menu, item);
    k.w32(menu + kItemCount, count + 1);
    if (count == 0) k.w32(menu + kSelection, 0);
    k.template call<0x440D70>();
    return count;
}

}  // namespace vlrx86::body
