// The menus' stepping widgets that run as translations: the option list
// over an array of two-word entries, the animated option widget that plays
// each item as intro, hold and outro frames of one sprite animation, and
// the slider's position and steps.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace ui_opt {
inline constexpr u32 kSound = 0x4249F0, kEffect = 1;
inline constexpr u32 kImage = 0x42D280, kArrow = 0x3004A, kWhite = 0xFFFFFFFF;
inline constexpr u32 kConfigure = 0x465860, kCommit = 0x465970, kTick = 0x4659F0, kReady = 0x4652E0,
                     kReset = 0x465250;
inline constexpr u32 kNone = 0xFFFFFFFF;
inline constexpr u32 kOne = 0x3F800000;  // 1.0f
inline constexpr u32 kLoop = 0, kOnce = 1, kOnceThenReset = 3;

// Option list record.
inline constexpr u32 kEntries = 0, kEntryCount = 4, kIndex = 8, kWrap = 12, kDepth = 16;

// Animated option widget.
inline constexpr u32 kMin = 0, kMax = 4, kCurrent = 8, kRange = 12, kOptWrap = 16, kArrowDepth = 20,
                     kResource = 24, kResourceHandle = 24 + 8, kAnimation = 184, kFramesPerItem = 188,
                     kHoldFrame = 192, kSpareByte = 196, kActive = 197;
inline constexpr u32 kItemGroup = 4, kInitialDepth = 15;

// Slider.
inline constexpr u32 kTable = 0, kSliderResource = 4, kSliderMin = 164, kPosition = 172, kSliderRange = 176,
                     kSliderX = 180, kSliderY = 184, kGroup = 188, kEntryBytes = 12;

template <class S>
u32 play_effect(Ctx<S>& k) {
    return k.external(kSound, kEffect);
}

// A UI resource configured with the eleven words of a sprite animation at
// (x, y), unit scale and speed, then committed; the commit's EAX.
template <class S>
u32 show(Ctx<S>& k, u32 resource, u32 id, u32 first, u32 last, u32 group, u32 mode, u32 x, u32 y) {
    k.c.ecx = resource;
    k.external_pops(kConfigure, id, first, last, group, mode, x, y, kOne, kOne, kOne, 0u);
    k.c.ecx = resource;
    return k.external(kCommit);
}

enum class Phase { intro, hold, outro };
// The frames of item c's phase: intro c·S + 1 .. c·S + B once, hold c·S + B
// looped, outro c·S + B .. (c + 1)·S once with the resource resetting itself.
template <class S>
u32 play(Ctx<S>& k, u32 self, Phase phase) {
    const u32 c = k.r32(self + kCurrent), s = k.r32(self + kFramesPerItem), b = k.r32(self + kHoldFrame);
    const u32 base = c * s, hold = base + b;
    u32 first = hold, last = hold, mode = kLoop;
    if (phase == Phase::intro) first = base + 1, mode = kOnce;
    if (phase == Phase::outro) last = base + s, mode = kOnceThenReset;
    return show(k, self + kResource, k.r32(self + kAnimation), first, last, kItemGroup, mode, 0u, 0u);
}

// The slider's refresh: its resource reset and set to the frame table's
// entry minimum + position, looping.
template <class S>
u32 slider_refresh(Ctx<S>& k, u32 self) {
    const u32 resource = self + kSliderResource;
    k.c.ecx = resource;
    k.external(kReset);
    const u32 e = k.r32(self + kTable) + kEntryBytes * (k.r32(self + kSliderMin) + k.r32(self + kPosition));
    return show(k, resource, k.r32(e), k.r32(e + 4), k.r32(e + 8), k.r32(self + kGroup), kLoop,
                k.r32(self + kSliderX), k.r32(self + kSliderY));
}
}  // namespace ui_opt

// 0x446120: an option list over `count` entries, at the first.
template <class S>
u32 F_446120(Ctx<S>& k, u32 self, u32 entries, u32 count, u32 wrap, u32 depth) {
    using namespace ui_opt;
    k.w32(self + kEntries, entries);
    k.w32(self + kEntryCount, count);
    k.w32(self + kDepth, depth);
    k.w32(self + kIndex, 0);
    k.w8(self + kWrap, wrap);
    return depth;
}

// 0x446150: the next entry, round to the first only with wrap.
template <class S>
kit::Tail F_446150(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const u32 n = k.r32(self + kEntryCount), i = k.r32(self + kIndex);
    if (i != n - 1) {
        k.w32(self + kIndex, i + 1);
    } else {
        if (k.r8(self + kWrap) == 0) return k.done_al({0});
        k.w32(self + kIndex, 0);
    }
    return k.done(play_effect(k));
}

// 0x446190: the previous entry, round to the last only with wrap.
template <class S>
u32 F_446190(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const u32 i = k.r32(self + kIndex);
    if (i != 0) {
        k.w32(self + kIndex, i - 1);
    } else {
        if (k.r8(self + kWrap) == 0) return 0;
        k.w32(self + kIndex, k.r32(self + kEntryCount) - 1);
    }
    return play_effect(k);
}

// 0x4461C0: the current entry's second word; ECX = the entry array.
template <class S>
u32 F_4461c0(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const u32 entries = k.r32(self + kEntries);
    k.c.ecx = entries;
    return k.r32(entries + 8 * k.r32(self + kIndex) + 4);
}

// 0x4461D0: the current entry's first word.
template <class S>
u32 F_4461d0(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    return k.r32(k.r32(self + kEntries) + 8 * k.r32(self + kIndex));
}

// 0x4461E0: the first entry whose second word is `value`; none selects the
// first entry.
template <class S>
kit::Al F_4461e0(Ctx<S>& k, u32 self, u32 value) {
    using namespace ui_opt;
    for (i32 i = 0; i < static_cast<i32>(k.r32(self + kEntryCount)); ++i) {
        if (k.r32(k.r32(self + kEntries) + 8 * static_cast<u32>(i) + 4) == value) {
            k.w32(self + kIndex, static_cast<u32>(i));
            return {1};
        }
    }
    k.w32(self + kIndex, 0);
    return {0};
}

// 0x446220: the arrows beside a line of width w, each only where a step
// that way would move (or always, with wrap); the right one mirrored.
template <class S>
void F_446220(Ctx<S>& k, u32 self, u32 x, u32 y, u32 w) {
    using namespace ui_opt;
    const bool wrap = k.r8(self + kWrap) != 0;
    const i32 i = static_cast<i32>(k.r32(self + kIndex));
    if (wrap || i >= 1) k.external(kImage, kArrow, x - 12, y + 3, 0u, k.r32(self + kDepth), kWhite);
    if (wrap || i < static_cast<i32>(k.r32(self + kEntryCount)) - 1)
        k.external(kImage, kArrow, x + w - 12, y + 3, 1u, k.r32(self + kDepth), kWhite);
}

// 0x4462A0: one phase of the current item (0 intro, 1 hold, else outro).
template <class S>
u32 F_4462a0(Ctx<S>& k, u32 self, u32 phase) {
    using ui_opt::Phase;
    return ui_opt::play(k, self, phase == 0 ? Phase::intro : phase == 1 ? Phase::hold : Phase::outro);
}

// 0x446710: the widget over items 0 to `max` of animation `id`, item 0's
// intro started.
template <class S>
u32 F_446710(Ctx<S>& k, u32 self, u32 id, u32 max, u32 frames, u32 hold, u32 wrap) {
    using namespace ui_opt;
    k.w32(self + kFramesPerItem, frames);
    k.w32(self + kMax, max);
    k.w32(self + kRange, max);
    k.w32(self + kAnimation, id);
    k.w32(self + kHoldFrame, hold);
    k.w8(self + kSpareByte, 0);
    k.w8(self + kActive, 1);
    k.w32(self + kMin, 0);
    k.w32(self + kCurrent, 0);
    k.w8(self + kOptWrap, wrap);
    k.w32(self + kArrowDepth, kInitialDepth);
    return play(k, self, Phase::intro);
}

// 0x4467A0: the per-frame tick: an ended intro goes on to the hold frame;
// an ended outro (the resource reset itself) starts the current item's intro.
template <class S>
kit::Tail F_4467a0(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    if (k.r8(self + kActive) == 0) return k.done_al({0});
    const u32 resource = self + kResource;
    k.c.ecx = resource;
    k.external(kTick);
    k.c.ecx = resource;
    if (k.external(kReady) != 0 && k.r32(self + kResourceHandle) != kNone) return k.done(play(k, self, Phase::hold));
    k.c.ecx = resource;
    const u32 ready = k.external(kReady);
    if (ready != 0 && k.r32(self + kResourceHandle) == kNone) return k.done(k.template method<0x4462a0>(self, 0u));
    return k.done(ready);
}

// 0x446830: the current item leaves, the resource is released and the
// widget stops.
template <class S>
u32 F_446830(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    play(k, self, Phase::outro);
    k.c.ecx = self + kResource;
    const u32 eax = k.external(kReset);
    k.w8(self + kActive, 0);
    return eax;
}

// 0x4468A0: the shown item's outro, then the next index (to the minimum only
// with wrap); at the end without wrap the outro still plays.
template <class S>
kit::Tail F_4468a0(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    play(k, self, Phase::outro);
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    const i32 end = static_cast<i32>(k.r32(self + kMin) + k.r32(self + kRange));
    if (c < end) {
        k.w32(self + kCurrent, static_cast<u32>(c + 1));
    } else {
        if (k.r8(self + kOptWrap) == 0) return k.done_al({0});
        k.w32(self + kCurrent, k.r32(self + kMin));
    }
    return k.done(play_effect(k));
}

// 0x446930: the shown item's outro, then the previous index (to the
// maximum only with wrap).
template <class S>
kit::Tail F_446930(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    play(k, self, Phase::outro);
    const i32 c = static_cast<i32>(k.r32(self + kCurrent));
    if (c > static_cast<i32>(k.r32(self + kMin))) {
        k.w32(self + kCurrent, static_cast<u32>(c - 1));
    } else {
        if (k.r8(self + kOptWrap) == 0) return k.done_al({0});
        k.w32(self + kCurrent, k.r32(self + kMax));
    }
    return k.done(play_effect(k));
}

// 0x446420: the slider's position.
template <class S>
u32 F_446420(Ctx<S>& k, u32 self) {
    return k.r32(self + ui_opt::kPosition);
}

// 0x4469F0: one step up, never past the range; the animation is set again
// either way.
template <class S>
u32 F_4469f0(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const i32 p = static_cast<i32>(k.r32(self + kPosition));
    if (p < static_cast<i32>(k.r32(self + kSliderRange))) {
        k.w32(self + kPosition, static_cast<u32>(p + 1));
        play_effect(k);
    }
    return slider_refresh(k, self);
}

// 0x446A20: one step down, never below 0; the animation is set again
// either way.
template <class S>
u32 F_446a20(Ctx<S>& k, u32 self) {
    using namespace ui_opt;
    const i32 p = static_cast<i32>(k.r32(self + kPosition));
    if (p > 0) {
        k.w32(self + kPosition, static_cast<u32>(p - 1));
        play_effect(k);
    }
    return slider_refresh(k, self);
}

}  // namespace vlrx86::body
