// Small routines beside the toolkit: the save buffer write, the stream read
// and the allocation hooks, the input setting byte, the LAN room's ready
// marks, the current slot set's words, the object table's order, the ghost
// state words and the input device base teardown.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;

// ---- Save buffer write, stream read, allocation hooks --------------------------------

namespace save_io {
inline constexpr u32 kBuffer = 0x130, kSize = 0x134, kChanged = 0x138;
inline constexpr u32 kPosition = 0x04, kCounter = 0x08, kEnd = 0x10, kMethods = 0x2C, kReadSlot = 0x08;
inline constexpr u32 kAllocate = 0x753D2C, kRelease = 0x753D30;
}  // namespace save_io

// 0x423100: n bytes from the source into the record's buffer at o; a write
// that would reach the buffer's end is refused. On success ECX ends 0 and
// EDX the count, as the copy leaves them.
template <class S>
kit::Al F_423100(Ctx<S>& k, kit::Eax record, kit::Ecx count, kit::Edx offset, u32 source) {
    using namespace save_io;
    const i32 o = static_cast<i32>(offset.value);
    if (o < 0) return {0};
    if (static_cast<i32>(offset.value + count.value) >= static_cast<i32>(k.r32(record + kSize))) return {0};
    const u32 n = count.value;
    const u32 to = k.r32(record + kBuffer) + offset.value;
    for (u32 i = 0; i < n / 4; ++i) k.w32(to + 4 * i, k.r32(source + 4 * i));
    for (u32 i = n & ~3u; i < n; ++i) k.w8(to + i, k.r8(source + i));
    k.w8(record + kChanged, 1);
    k.c.ecx = 0;
    k.c.edx = n;
    return {1};
}

// 0x423F40: size x count bytes through the stream's read method; the
// answer counts bytes, and only a positive one moves the stream on.
template <class S>
u32 F_423f40(Ctx<S>& k, u32 destination, u32 size, u32 count, u32 handle) {
    using namespace save_io;
    if (handle == 0) return 0;
    const u32 stream = k.r32(handle);
    const u32 read = k.r32(k.r32(stream + kMethods) + kReadSlot);
    if (read == 0) return 0;
    const u32 got = k.indirect(read, false, destination, size * count, stream);
    if (static_cast<i32>(got) > 0) {
        k.w32(stream + kCounter, k.r32(stream + kCounter) + got);
        const u32 position = k.r32(stream + kPosition) + got;
        k.w32(stream + kPosition, position);
        if (k.r32(stream + kEnd) < position) k.w32(stream + kEnd, position);
    }
    return got;
}

// 0x4231B0: the allocation hook: count x size bytes from the game's allocator.
template <class S>
u32 F_4231b0(Ctx<S>& k, u32 opaque, u32 count, u32 size) {
    (void)opaque;
    return k.indirect(k.r32(save_io::kAllocate), false, count * size);
}

// 0x4231D0: the release hook.
template <class S>
u32 F_4231d0(Ctx<S>& k, u32 opaque, u32 block) {
    (void)opaque;
    return k.indirect(k.r32(save_io::kRelease), false, block);
}

// 0x4537B0: the input setting byte, sign-extended.
template <class S>
u32 F_4537b0(Ctx<S>& k) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(0x7C24CA))));
}

// ---- LAN room ready marks ---------------------------------------------------------

namespace ready_marks {
inline constexpr u32 kSession = 0x7D68AC, kSlotCount = 20, kSlotList = 24;
inline constexpr u32 kState = 8, kShown = 2140, kTime = 2144, kStyle = 2148, kMark = 2152;
inline constexpr u32 kInRoom = 3;
inline constexpr u32 kMarks = 0x59DCB4, kStyledScale = 0x6281E8, kPlainScale = 0x59DCCC;
inline constexpr u32 kStyledHeading = 0x4400C2, kPlainHeading = 0x4400C3;
inline constexpr u32 kDrawScene = 0x429530;

// An x87 truncation: outside the i32 range, the integer indefinite.
inline i32 truncate(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return static_cast<i32>(0x80000000u);
    return static_cast<i32>(v);
}
}  // namespace ready_marks

// 0x4465E0: the heading and one mark per player in the room, all at (x, y).
template <class S>
u32 F_4465e0(Ctx<S>& k, u32 x, u32 y, u32 layer) {
    using namespace ready_marks;
    using velora::driving::X87;
    u32 session = k.r32(kSession);
    if (session == 0) return 0;
    const float fx = static_cast<float>(static_cast<i32>(x)), fy = static_cast<float>(static_cast<i32>(y));
    bool heading = true;
    for (i32 i = 0; i < static_cast<i32>(k.r32(session + kSlotCount)); ++i) {
        const u32 player = k.r32(session + kSlotList + 4 * static_cast<u32>(i));
        if (player == 0 || k.r32(player + kState) != kInRoom || k.r8(player + kShown) == 0) continue;
        const bool styled = k.r8(player + kStyle) != 0;
        if (heading) {
            k.external(kDrawScene, styled ? kStyledHeading : kPlainHeading, fx, fy, layer, 0u);
            heading = false;
        }
        const float scale = k.rf(styled ? kStyledScale : kPlainScale);
        const i32 frame = truncate((X87(k.rf(player + kTime)) * X87(scale)).value);
        const u32 mark = k.r32(kMarks + 4 * k.r32(player + kMark));
        k.external(kDrawScene, mark, fx, fy, layer, static_cast<u32>(frame));
        session = k.r32(kSession);
    }
    return session;
}

// 0x4464D0: word w of the current slot set; EDX ends w sign-extended.
template <class S>
u32 F_4464d0(Ctx<S>& k, u32 self, u32 word) {
    const i32 w = static_cast<std::int8_t>(word & 0xFF);
    k.c.edx = static_cast<u32>(w);
    return k.r32(self + 0x008 + 32 * k.r32(self + 0x408) + 4 * static_cast<u32>(w));
}

// 0x448A50: the object table's order: hashes compared signed.
template <class S>
u32 F_448a50(Ctx<S>& k, u32 a, u32 b) {
    const i32 ha = static_cast<i32>(k.r32(a)), hb = static_cast<i32>(k.r32(b));
    if (ha < hb) return 0xFFFFFFFF;
    return ha > hb ? 1 : 0;
}

// 0x465F10: the new-best-ghost flag, in AL only.
template <class S>
kit::Al F_465f10(Ctx<S>& k) {
    return {k.r8(0x7F8EF0)};
}

// 0x465F30: the ghost record being written.
template <class S>
u32 F_465f30(Ctx<S>& k) {
    return k.r32(0x7F9228);
}

// ---- Input device base teardown ------------------------------------------------------

namespace input_base {
inline constexpr u32 kBaseMethods = 0x624AD8, kSlot3 = 0x624AE4, kInput = 0x8606E8;
inline constexpr u32 kCreated = 0x04, kDevice = 0x0C, kReleaseMethod = 0x08;
}  // namespace input_base

// 0x402300: a base object again; its device let go when the slot-3 routine
// allows. The slot-3 routine and the device's Release lie at addresses only
// the image and the device give, so no line can name the word each removes:
// the bridge leaves it, and it is taken off here, the stack ending as it
// would.
template <class S>
void F_402300(Ctx<S>& k, u32 self) {
    using namespace input_base;
    k.w32(self, kBaseMethods);
    const u32 device = k.r32(self + kDevice);
    if (k.r32(kInput) != 0 && device != 0) {
        k.c.ecx = self;
        if ((k.indirect(k.r32(kSlot3), false, 0u) & 0xFF) != 0) {
            const u32 interface_now = k.r32(self + kDevice);
            k.indirect(k.r32(k.r32(interface_now) + kReleaseMethod), false, interface_now);
            k.w32(self + kDevice, 0);
        }
    }
    k.w8(self + kCreated, 0);
}

}  // namespace vlrx86::body
