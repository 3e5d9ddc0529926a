// The LAN screens' choice list draw: the scroll window stepped towards the
// selection, the visible items' sprites, texts and highlight frames handed
// to the frontend's UI resources, and the pulsing scroll arrows.
#pragma once

#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace chl {
inline constexpr u32 kC1 = 0x628138, kPitchScale = 0x628064, kXOffset = 0x6281C8, kYOffset = 0x6281CC,
                     kDepthBias = 0x62806C;
inline constexpr u32 kHalfExtents = 0x4294C0, kListImage = 0x42D280, kResourceReset = 0x465250,
                     kResourceConfigure = 0x465860, kResourceCommit = 0x465970, kFrontendTime = 0x4AF500;
inline constexpr u32 kTextPosition = 0x48E530, kTextDepth = 0x48EF40;
inline constexpr u32 kArrowSprite = 0x3004B;
// The most items a list takes, as the frontend's own lists: a chain that
// loops or runs on stops there.
inline constexpr u32 kMostItems = 4096;
inline constexpr u32 kNext = 1500, kSprite = 16, kFrame = 176, kText = 336;
inline constexpr u32 kUnknown = 0xFFFFFFFF;

// A word made float and a float added, rounded once as the game's
// integer-operand arithmetic does.
inline float plus_word(float v, i32 word) { return static_cast<float>(static_cast<double>(v) + word); }
inline float minus_word(float v, i32 word) { return static_cast<float>(static_cast<double>(v) - word); }

// The list image takes its place in whole pixels: toward zero, the
// integer indefinite past the 32-bit range.
inline u32 whole(float v) { return static_cast<u32>(velora::driving::truncate_or(v)); }

// One UI resource configured with a style's three words and committed.
template <class S>
void sprite(Ctx<S>& k, u32 resource, u32 id, u32 first, u32 second, u32 depth, float x, float y) {
    k.c.ecx = resource;
    k.external_pops(kResourceConfigure, id, first, second, depth, 1u, x, y, 1.0f, 1.0f, 1.0f, 0.0f);
    k.c.ecx = resource;
    k.external(kResourceCommit);
}
}  // namespace chl

// 0x48DDA0: the list drawn for this frame. An item of no style (-1, a text
// item) has no row of the style table: it configures no sprite, so a list of
// text rows without a table draws rather than reading before address 0.
template <class S>
void F_48dda0(Ctx<S>& k, u32 self) {
    using namespace chl;
    auto word = [&](u32 at) { return static_cast<i32>(k.r32(at)); };
    // The scroll window moves at most one item a draw.
    if (k.r8(self + 1132) == 0) {
        k.w32(self + 1140, 96);
        k.w32(self + 1136, 0);
    } else {
        // The window's end and steps in 32 bits, as the game adds them.
        const i32 s = word(self), f = word(self + 1136), v = word(self + 1140);
        const u32 fu = static_cast<u32>(f);
        if (s >= static_cast<i32>(fu + static_cast<u32>(v))) {
            if (s < word(self + 4)) k.w32(self + 1136, fu + 1);
        } else if (s < f) {
            k.w32(self + 1136, fu - 1);
        } else if (f < 0) {
            k.w32(self + 1136, 0);
        }
    }
    float x = k.rf(self + 36), y = k.rf(self + 40);
    const float pitch = k.rf(self + 32);
    const float lift = pitch * k.rf(kPitchScale);
    const i32 t = velora::driving::truncate_or(k.external_st0(kFrontendTime));
    const i32 m = static_cast<i32>(static_cast<u32>(t) * 4u) % 256;
    const u32 alpha = static_cast<u32>((m - 128 < 0 ? 128 - m : m - 128) + 127);
    const u32 colour = alpha * 0x1000000u + 0xFFFFFFu;
    const bool hidden = k.r8(self + 26) != 0, arrows = k.r8(self + 29) != 0;
    const u32 table = k.r32(self + 12);
    const i32 depth = word(self + 44);
    const float arrow_depth = plus_word(k.rf(kDepthBias), depth);
    float ax = 0;
    if (arrows) {
        float half = 0;
        if (table != 0) {
            Locals extents(k.c, 8);
            const u32 id = k.r32(table + 12 * static_cast<u32>(word(self + 16)));
            u32 answer = k.external(kHalfExtents, id, extents.at(0), extents.at(4));
            if (answer == kUnknown) answer = k.external(kHalfExtents, id, extents.at(0), extents.at(4));
            if (answer != kUnknown) half = k.rf(extents.at(0));
        }
        ax = ((x - k.rf(kC1)) - half) + k.rf(kXOffset);
        if (word(self + 1136) != 0 && !hidden)
            k.external(kListImage, kArrowSprite, whole(ax), whole(((y + k.rf(kYOffset)) - lift) - k.rf(kC1)), 0u,
                       arrow_depth, colour);
    }
    const i32 first = word(self + 1136), visible = word(self + 1140), selected = word(self);
    // The window's end in 32 bits, as the game adds it.
    const i32 end = static_cast<i32>(static_cast<u32>(first) + static_cast<u32>(visible));
    const bool frames = k.r8(self + 24) != 0, vertical = k.r8(self + 25) != 0;
    const i32 indent = word(self + 1128);
    i32 i = 0;
    for (u32 item = k.r32(self + 8); item != 0 && i < static_cast<i32>(kMostItems); item = k.r32(item + kNext), ++i) {
        k.c.ecx = item + kSprite;
        k.external(kResourceReset);
        k.c.ecx = item + kFrame;
        k.external(kResourceReset);
        if (i < first || i >= end || k.r32(item + 4) == 0 || hidden) continue;
        const i32 style = word(item + 12);
        const u32 entry = table + 12 * static_cast<u32>(style);
        if (frames) {
            if (style == -1 && k.r8(self + 28) != 0) {
                const u32 text = item + kText;
                const float tx = minus_word((k.rf(self + 1116) + k.rf(kXOffset)) + x, indent);
                const float ty = (k.rf(self + 1120) + k.rf(kYOffset)) + y;
                k.c.ecx = text;
                k.external_pops(kTextPosition, tx, ty);
                k.c.ecx = text;
                k.external_pops(kTextDepth, static_cast<u32>(depth + 1));
                k.virtual_call(text, 3);
            } else if (style != -1) {
                sprite(k, item + kSprite, k.r32(entry), k.r32(entry + 4), k.r32(entry + 8),
                       static_cast<u32>(depth + 1), minus_word(x, indent), y);
            }
            const i32 look = i == selected && k.r8(self + 27) == 0 ? word(self + 16) : word(self + 20);
            const u32 frame = table + 12 * static_cast<u32>(look);
            sprite(k, item + kFrame, k.r32(frame), k.r32(frame + 4), k.r32(frame + 8), static_cast<u32>(depth), x, y);
        } else if (style != -1) {
            const u32 look = i == selected ? 2u : 1u;
            sprite(k, item + kSprite, k.r32(entry), look, look, static_cast<u32>(depth + 1), x, y);
        }
        if (vertical)
            y += pitch;
        else
            x += pitch;
    }
    if (arrows && i > end && !hidden)
        k.external(kListImage, kArrowSprite, whole(ax), whole((y + k.rf(kYOffset)) - lift), 2u, arrow_depth, colour);
}

}  // namespace vlrx86::body
