// The UI resource record's numeric displays (three-digit numbers in four
// layouts, one a speed with its unit label) and the digit-string routine
// that draws a text's digits as images of a digit font.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/frontend/ui_text.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace num_display {
inline constexpr u32 kFormat = 0x5802DD, kImage = 0x42D280, kSpriteFrame = 0x429530, kPen = 0x42CC00;
inline constexpr u32 kDigitsFormat = 0x5B0334;  // "%03d"
inline constexpr u32 kUnitFlag = 0x7C24BC, kMileFactor = 0x5B033C, kUnitFactor = 0x62806C;
inline constexpr u32 kHudX = 0x64B270, kHudY = 0x64B274, kLabelDistance = 0x64B26C;
inline constexpr u32 kCentreX = 0x6281C8, kCentreY = 0x6281CC, kLowerLift = 0x6282D4, kUpperX = 0x5B032C,
                     kUpperY = 0x5B0330;
inline constexpr u32 kDigitFonts = 0x688DE0, kDigitFontBytes = 40, kDigitAdvance = 0x5C6F28;
inline constexpr u32 kFont = 2;
inline constexpr u32 kMileLabel = 0x3003C, kUnitLabel = 0x3003D;
inline constexpr u32 kMarker = 0x460062, kMarkerLayer = 11;
inline constexpr float kMarkerX = 180.0f, kMarkerY = -110.0f;
inline constexpr u32 kWhite = 0xFFFFFFFF, kLightRed = 0xFFFF8080;
inline constexpr u32 kNear = 5, kFar = 12;
inline constexpr float kLabelPriority = 5.0f;
inline constexpr u32 kNone = 0xFFFFFFFF;
// Twice the 8 bytes the game gave it: "%03d" of any i32 takes at most 12.
inline constexpr u32 kTextBytes = 16;

inline constexpr u32 kValue = 0x00, kSecond = 0x04, kHandle = 0x08, kKind = 0x24, kShowSecond = 0x28, kX = 0x40,
                     kY = 0x44;

using velora::driving::X87;
inline double add(double a, double b) { return (X87(a) + X87(b)).value; }
inline double sub(double a, double b) { return (X87(a) - X87(b)).value; }
inline u32 px(double v) { return static_cast<u32>(ui_text::trunc32(v)); }
}  // namespace num_display

// 0x4BAB40: the digits of `text` as images of digit font `font`, one
// advance apart from x; any other character moves the text cursor back to x
// one advance lower, and still takes its place.
template <class S>
void F_4bab40(Ctx<S>& k, u32 font, u32 x, u32 y, u32 text, u32 priority, u32 colour) {
    using namespace num_display;
    const u32 digits = kDigitFonts + kDigitFontBytes * font;
    const u32 advance = k.r32(kDigitAdvance + 4 * font);
    if (k.r8(text) == 0) return;
    const u32 depth = std::bit_cast<u32>(static_cast<float>(static_cast<i32>(priority)));
    u32 pen = x;
    for (u32 p = text;; ++p) {
        const auto c = static_cast<std::int8_t>(k.r8(p));
        if (c == 0) break;
        if (c >= '0' && c <= '9')
            k.external(kImage, k.r32(digits + 4 * static_cast<u32>(c - '0')), pen, y, 0u, depth, colour);
        else
            k.external(kPen, x, y + advance);
        pen += advance;
    }
}

// 0x465AA0: a committed numeric display drawn at its position from the
// screen centre plus the HUD offset: kind 1 one number, kind 2 one number
// low or (with its marker) two, kinds 3 and 4 a speed in the player's unit
// with the unit's label. Kind 0 (a sprite) and other kinds draw nothing.
template <class S>
void F_465aa0(Ctx<S>& k, u32 self) {
    using namespace num_display;
    const i32 kind = static_cast<i32>(k.r32(self + kKind));
    if (kind == 0 || k.r32(self + kHandle) == kNone) return;
    Locals buffer(k.c, kTextBytes);
    const u32 text = buffer.at(0);
    const bool miles = k.r32(kUnitFlag) != 0;
    const float factor = k.rf(miles ? kMileFactor : kUnitFactor);
    const u32 label = miles ? kMileLabel : kUnitLabel;

    const double x0 = static_cast<i32>(k.r32(kHudX)), y0 = static_cast<i32>(k.r32(kHudY));
    const double x = k.rf(self + kX), y = k.rf(self + kY);
    const double cx = k.rf(kCentreX), cy = k.rf(kCentreY);
    const double sx = add(x0, x), sy = add(y0, y);
    const auto format = [&](u32 value) { k.external(kFormat, text, kDigitsFormat, value); };
    const auto digits = [&](double at_x, double at_y, u32 priority, u32 colour) {
        k.template call<0x4bab40>(kFont, px(at_x), px(at_y), text, priority, colour);
    };

    const u32 value = k.r32(self + kValue);
    if (kind == 1) {
        format(value);
        digits(add(sx, cx), add(sy, cy), kNear, kWhite);
        return;
    }
    if (kind == 2) {
        const double lower = sub(add(sy, cy), k.rf(kLowerLift));
        if (k.r32(self + kSecond) != kNone && k.r32(self + kShowSecond) == 1) {
            k.external(kSpriteFrame, kMarker, kMarkerX, kMarkerY, kMarkerLayer, 0u);
            const double upper_x = add(sx, k.rf(kUpperX));
            format(value);
            digits(upper_x, add(sy, k.rf(kUpperY)), kFar, kWhite);
            format(k.r32(self + kSecond));
            digits(add(sx, k.rf(kUpperX)), sub(add(sy, cy), k.rf(kLowerLift)), kFar, kLightRed);
        } else {
            format(value);
            digits(add(sx, cx), lower, kFar, kWhite);
        }
        return;
    }
    const double speed = (X87(static_cast<i32>(value)) * X87(factor)).value;
    format(px(speed));
    u32 colour;
    if (kind == 4)
        colour = kWhite;
    else if (kind == 3)
        colour = kLightRed;
    else
        return;
    digits(add(sx, cx), add(sy, cy), kNear, colour);
    const double u = static_cast<i32>(k.r32(kLabelDistance));
    k.external(kImage, label, px(add(add(add(u, x0), x), cx)), px(add(sy, cy)), 0u, kLabelPriority, colour);
}

}  // namespace vlrx86::body
