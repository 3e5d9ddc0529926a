// The LAN screens' notices: the frontend message, the error notice, the
// owner page, the record-request message code, the index mapping, the
// network game object's no-answer method and the event holder base.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

using kit::Al;

namespace notice {
inline constexpr u32 kKind = 0x65D008, kText = 0x65D00C, kTextSize = 4096, kType = 0x65E00C, kPanel = 0x65E010;
inline constexpr u32 kErrorCode = 0x830C34, kResumeByte = 0x659951;
inline constexpr u32 kStrncpy = 0x581780, kTextLookup = 0x465EB0, kObjectRuntime = 0x4035F0,
                     kCurrentPlayer = 0x47F110, kOpenBox = 0x4459F0, kAddObject = 0x4440F0;
inline constexpr u32 kHolderVtable = 0x627C30;
}  // namespace notice

// 0x492690 (EAX 1): the frontend message the message box shows. The kind is stored
// before the text is copied; a text of 4,096 bytes or more fills the buffer
// without a terminator.
template <class S>
u32 F_492690(Ctx<S>& k, u32 type, u32 text, u32 kind, u32 panel) {
    using namespace notice;
    // The text is read as far as the copy will read it before the first
    // word changes: one that runs off its memory is refused with the
    // request kept whole.
    for (u32 i = 0; i < kTextSize && k.r8(text + i) != 0; ++i) {
    }
    k.w32(kKind, kind);
    k.external(kStrncpy, kText, text, kTextSize);
    k.w32(kType, type);
    k.w32(kPanel, panel);
    return 1;
}

// 0x49E4D0: asks the object runtime to add an object of a kind.
template <class S>
u32 F_49e4d0(Ctx<S>& k, u32 kind) {
    using namespace notice;
    k.c.ecx = k.external(kObjectRuntime);
    return k.external_pops(kAddObject, kind);
}

// 0x48FC70: the last LAN error as a message in the message box. Code 6 asks
// for the object of kind 70 instead. The game has texts for the codes 1 to 7
// only: any other code sets no message and opens nothing.
template <class S>
u32 F_48fc70(Ctx<S>& k, u8 flag) {
    using namespace notice;
    const i32 code = static_cast<i32>(k.r32(kErrorCode));
    u32 text_id = 0;
    switch (code) {
        case 1: text_id = 1089; break;
        case 2: text_id = flag != 0 ? 1131 : 620; break;
        case 3: text_id = k.external(kCurrentPlayer) == 1 ? 1077 : 619; break;
        case 4: text_id = k.external(kCurrentPlayer) == 1 ? 1079 : 1078; break;
        case 5: text_id = 1155; break;
        case 6:
            k.w8(kResumeByte, 0);
            k.template call<0x49e4d0>(70u);
            return 0;
        case 7: text_id = 1145; break;
        default: return 0;
    }
    const u32 text = k.external(kTextLookup, text_id);
    k.template call<0x492690>(24u, text, 0xFFFFFFFFu, 10u);
    k.c.ecx = k.external(kObjectRuntime);
    k.external_pops(kOpenBox, 0u);
    return 1;
}

// 0x48F990: the message code for a record request's state.
template <class S>
u32 F_48f990(Ctx<S>&, u32, i32 state, u8 flag) {
    switch (state) {
        case 2: return 2;
        case 3: return flag != 0 ? 1 : 9;
        case 4: return flag != 0 ? 0 : 7;
        case 5: return flag != 0 ? 1 : 8;
        default: return 1;
    }
}

// 0x48FA00: a value's index: the number of bits of a 4-bit set (16 gives 5),
// or its place within its block of the board numbers.
template <class S>
u32 F_48fa00(Ctx<S>&, i32 value, u8 flag_a, i32 kind, u8 flag_b, u32 direct) {
    if (flag_a == 0) {
        const u32 v = static_cast<u32>(value);
        if (v == 16) return 5;
        if (v > 16) return 0;
        return static_cast<u32>(__builtin_popcount(v));
    }
    if (flag_b != 0 && kind == 6) return direct;
    if (value < 0 || value > 83) return 0;
    if (value >= 80) return 5;
    if (value >= 60) return static_cast<u32>(value - 60) % 5;
    return static_cast<u32>(value % 15);
}

// 0x48F980: the network game object's method that always answers no.
template <class S>
Al F_48f980(Ctx<S>&, u32, u32, u32, u32, u32) {
    return {0};
}

// 0x48F910: the event holder base: state and value 0, marker -1.
template <class S>
u32 F_48f910(Ctx<S>& k, u32 self) {
    k.w32(self, notice::kHolderVtable);
    k.w32(self + 4, 0);
    k.w32(self + 8, 0);
    k.w32(self + 12, 0xFFFFFFFFu);
    k.w32(self + 16, 0);
    return self;
}

// 0x48FFF0: the event holder base's destructor body.
template <class S>
void F_48fff0(Ctx<S>& k, u32 self) {
    k.w32(self, notice::kHolderVtable);
}

}  // namespace vlrx86::body
