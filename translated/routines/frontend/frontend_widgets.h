// The frontend widget toolkit's two root levels (the widget base and the
// placed widget) and the routines that act on a whole text widget: its
// destructors, the font setter and the application of a text format record.
// One body per game routine, instantiated by every translation set that
// holds it.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace widget {
inline constexpr u32 kBaseVtable = 0x5C18C8;
inline constexpr u32 kPlacedVtable = 0x5C1888;
inline constexpr u32 kTextVtable = 0x5C18A0;
inline constexpr u32 kBaseConstruct = 0x48F480;
inline constexpr u32 kRelease = 0x5801A7;  // the game's object release, caller pops
inline constexpr u32 kTextPrint = 0x48EE80;

// Placed widget position and text widget fields.
inline constexpr u32 kX = 0x34, kY = 0x38, kThird = 0x3C, kFourth = 0x40;
inline constexpr u32 kWrap = 0x4D, kFont = 0x450, kMode = 0x454, kLineLimit = 0x45C, kClip = 0x460,
                     kFlagByte = 0x470, kColour = 0x474, kScaleX = 0x478, kScaleY = 0x47C, kFlags = 0x480;

// Text format record fields.
inline constexpr u32 kFmtFont = 0x400, kFmtMode = 0x404, kFmtLineLimit = 0x408, kFmtFlagByte = 0x41C,
                     kFmtColour = 0x420, kFmtScaleX = 0x424, kFmtScaleY = 0x428, kFmtX = 0x42C, kFmtY = 0x430,
                     kFmtFlags = 0x434;

// The tail every deleting destructor shares: bit 0 of the flags frees the
// record; the result is the record.
template <class S>
u32 release_if_asked(Ctx<S>& k, u32 self, u32 flags) {
    if ((flags & 1) != 0) k.external(kRelease, self);
    return self;
}
}  // namespace widget

// 0x48F4D0: the widget base destructor; the record is a bare widget again.
template <class S>
void F_48f4d0(Ctx<S>& k, u32 self) {
    k.w32(self, widget::kBaseVtable);
}

// 0x48E500: the placed widget destructor, ending in the base's.
template <class S>
kit::Tail F_48e500(Ctx<S>& k, u32 self) {
    k.w32(self, widget::kPlacedVtable);
    return k.template jump<0x48f4d0>();
}

// 0x48E550: a placed widget's position into an 8-byte vector.
template <class S>
u32 F_48e550(Ctx<S>& k, u32 self, u32 vector) {
    k.w32(vector, k.r32(self + widget::kX));
    k.w32(vector + 4, k.r32(self + widget::kY));
    return vector;
}

// 0x48F5D0: the widget base deleting destructor.
template <class S>
u32 F_48f5d0(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, widget::kBaseVtable);
    return widget::release_if_asked(k, self, flags);
}

// 0x48E4D0: the placed widget constructor: the base, then its own vtable and
// a position of zero.
template <class S>
u32 F_48e4d0(Ctx<S>& k, u32 self) {
    k.c.ecx = self;
    k.external(widget::kBaseConstruct);
    k.w32(self, widget::kPlacedVtable);
    for (u32 field : {widget::kX, widget::kY, widget::kThird, widget::kFourth}) k.wf(self + field, 0.0f);
    return self;
}

// 0x48E510: the position, copied as words (the float bits are not looked at).
template <class S>
void F_48e510(Ctx<S>& k, u32 self, u32 x, u32 y) {
    k.w32(self + widget::kX, x);
    k.w32(self + widget::kY, y);
}

// 0x48E570: the placed widget deleting destructor.
template <class S>
u32 F_48e570(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, widget::kPlacedVtable);
    k.template method<0x48f4d0>(self);
    return widget::release_if_asked(k, self, flags);
}

// 0x48E630: the text widget destructor; its text lives inside the record,
// so nothing is freed.
template <class S>
void F_48e630(Ctx<S>& k, u32 self) {
    k.w32(self, widget::kTextVtable);
    k.w32(self, widget::kPlacedVtable);
    k.template method<0x48f4d0>(self);
}

// 0x48EF70: the text widget deleting destructor.
template <class S>
u32 F_48ef70(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x48e630>(self);
    return widget::release_if_asked(k, self, flags);
}

// 0x48EE70: the font index, stored unchecked (the draw tests it).
template <class S>
u32 F_48ee70(Ctx<S>& k, u32 self, u32 font) {
    k.w32(self + widget::kFont, font);
    return font;
}

// 0x48F2D0: applies a text format record to a text widget. A clip with
// room in both directions sets the wrap flag; nothing here clears it.
template <class S>
void F_48f2d0(Ctx<S>& k, u32 self, u32 record) {
    using namespace widget;
    k.external(kTextPrint, self, record);
    for (u32 i = 0; i < 5; ++i) k.w32(self + kLineLimit + 4 * i, k.r32(record + kFmtLineLimit + 4 * i));
    const i32 x0 = static_cast<i32>(k.r32(self + kClip)), y0 = static_cast<i32>(k.r32(self + kClip + 4));
    const i32 x1 = static_cast<i32>(k.r32(self + kClip + 8)), y1 = static_cast<i32>(k.r32(self + kClip + 12));
    if (x1 > x0 && y1 > y0) k.w8(self + kWrap, 1);
    k.w32(self + kFont, k.r32(record + kFmtFont));
    k.w32(self + kColour, k.r32(record + kFmtColour));
    k.w32(self + kMode, k.r32(record + kFmtMode));
    k.w32(self + kScaleY, k.r32(record + kFmtScaleY));
    k.w32(self + kScaleX, k.r32(record + kFmtScaleX));
    k.w8(self + kFlagByte, k.r8(record + kFmtFlagByte));
    k.template method<0x48e510>(self, k.r32(record + kFmtX), k.r32(record + kFmtY));
    k.w32(self + kFlags, k.r32(record + kFmtFlags));
}

}  // namespace vlrx86::body
