// The UI resource record's methods that run as translations: copy, the
// follow-on animation, pause and resume, the position read, the sprite
// colour and the reset to defaults. The record's other methods are answered
// natively.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace ui_res {
inline constexpr u32 kSize = 160;
inline constexpr u32 kNone = 0xFFFFFFFF;
inline constexpr u32 kSpriteRelease = 0x4285A0, kSpriteSpeed = 0x428800, kSpriteColour = 0x428940;
inline constexpr u32 kUnit = 0x62806C;  // the game's 1.0

inline constexpr u32 kValue = 0x00, kSecond = 0x04, kHandle = 0x08, kFirstFrame = 0x0C, kLastFrame = 0x10,
                     kPlayMode = 0x18, kEndWatch = 0x1C, kPaused = 0x20, kKind = 0x24, kMarker = 0x28,
                     kFollowOn = 0x2C, kFollowFirst = 0x30, kFollowLast = 0x34, kFollowSpeed = 0x38, kSpeed = 0x3C,
                     kPosition = 0x40, kTarget = 0x4C, kScale = 0x64, kScaleTarget = 0x70, kMoving = 0x88,
                     kScaling = 0x8C, kResetAfterMove = 0x90, kResetAfterScale = 0x94, kSpare = 0x98,
                     kEveryFrame = 0x9C;
}  // namespace ui_res

// 0x465200: copies a whole record, word by word upwards; ECX ends at 0 (the
// count of its string move).
template <class S>
void F_465200(Ctx<S>& k, u32 self, u32 source) {
    for (u32 i = 0; i < ui_res::kSize / 4; ++i) k.w32(self + 4 * i, k.r32(source + 4 * i));
    k.c.ecx = 0;
}

// 0x465220: queues the animation that follows the running one-shot.
// EAX = the first frame, EDX = the last.
template <class S>
u32 F_465220(Ctx<S>& k, u32 self, u32 first, u32 last, u32 speed) {
    using namespace ui_res;
    k.w32(self + kFollowOn, 1);
    k.w32(self + kFollowFirst, first);
    k.w32(self + kFollowLast, last);
    k.w32(self + kFollowSpeed, speed);
    k.c.edx = last;
    return first;
}

// 0x465290: pause (non-zero) or resume. A sprite animation's speed goes to
// 0.0 or back to the record's speed; a record without a sprite keeps its
// paused flag and answers its handle, -1.
template <class S>
u32 F_465290(Ctx<S>& k, u32 self, u32 pause) {
    using namespace ui_res;
    const u32 handle = k.r32(self + kHandle);
    if (handle == kNone) return handle;
    u32 result = handle;
    if (k.r32(self + kKind) == 0)
        result = k.external(kSpriteSpeed, handle, pause != 0 ? 0u : k.r32(self + kSpeed));
    k.w32(self + kPaused, pause);
    return result;
}

// 0x465750: the position into a three-word vector, bits unchanged.
template <class S>
u32 F_465750(Ctx<S>& k, u32 self, u32 vector) {
    for (u32 i = 0; i < 3; ++i) k.w32(vector + 4 * i, k.r32(self + ui_res::kPosition + 4 * i));
    return vector;
}

// 0x465770: the sprite's colour, whatever the handle and the kind.
template <class S>
u32 F_465770(Ctx<S>& k, u32 self, u32 colour) {
    return k.external(ui_res::kSpriteColour, k.r32(self + ui_res::kHandle), colour);
}

// 0x465790: back to the defaults. An owned sprite is released; the group,
// the follow-on frames and speed, the speed and the move speeds stay; the
// follow-on flag stays when there was no sprite.
template <class S>
void F_465790(Ctx<S>& k, u32 self) {
    using namespace ui_res;
    k.w32(self + kValue, 0);
    k.w32(self + kSecond, 0);
    const u32 handle = k.r32(self + kHandle);
    if (handle != kNone) {
        if (k.r32(self + kKind) == 0) k.external(kSpriteRelease, handle);
        k.w32(self + kHandle, kNone);
        k.w32(self + kFollowOn, 0);
        k.w32(self + kMarker, 0);
    }
    for (u32 i = 0; i < 3; ++i) k.wf(self + kPosition + 4 * i, 0.0f);
    for (u32 i = 0; i < 3; ++i) k.w32(self + kTarget + 4 * i, k.r32(self + kPosition + 4 * i));
    const u32 unit = k.r32(kUnit);
    for (u32 i = 0; i < 3; ++i) k.w32(self + kScale + 4 * i, unit);
    for (u32 i = 0; i < 3; ++i) k.w32(self + kScaleTarget + 4 * i, k.r32(self + kScale + 4 * i));
    for (u32 field : {kEndWatch, kPaused, kKind, kMarker, kMoving, kScaling, kResetAfterMove, kResetAfterScale, kSpare,
                      kEveryFrame})
        k.w32(self + field, 0);
    k.w32(self + kHandle, kNone);
    k.w32(self + kFirstFrame, kNone);
    k.w32(self + kLastFrame, kNone);
    k.w32(self + kPlayMode, 1);
}

}  // namespace vlrx86::body
