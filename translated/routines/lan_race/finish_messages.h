// The two LAN messages that close a player's race: the finish message to
// every other racing peer (type 29: frame, distance, two words) and the
// leave message to one peer (type 17 with its reason), each built in a
// packet buffer on the guest stack.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace finish {
inline constexpr u32 kSession = 0x7D68AC;
inline constexpr u32 kSessionPlayers = 20, kSessionPlayer = 24, kSessionOwn = 88;
inline constexpr u32 kPlayerId = 0, kPlayerState = 8, kPlayerAddress = 580;
inline constexpr u32 kRacing = 3, kLeft = 7;
inline constexpr u32 kBufferVtable = 0x627C48, kBufferSize = 20;
inline constexpr u32 kFrameCounter = 0x455D40, kConnected = 0x4575B0, kQueue = 0x4F4ED0, kSend = 0x491B60;
inline constexpr u32 kFinishType = 29, kLeaveType = 17, kLeaveHead = 2;
inline constexpr u32 kFinishCapacity = 4096, kLeaveCapacity = 4;
inline constexpr u32 kNoSend = 5, kLeaveSends = 6;

// An empty packet buffer at `buffer` writing into `data`.
template <class S>
void open_buffer(Ctx<S>& k, u32 buffer, u32 data, u32 capacity) {
    k.w32(buffer + 0, kBufferVtable);
    k.w32(buffer + 4, data);
    k.w32(buffer + 8, 0);
    k.w32(buffer + 12, capacity);
    k.w32(buffer + 16, 0);
}

// The low `n` bytes of v appended through the buffer's first virtual
// operation, from their little-endian form in the scratch word.
template <class S>
void append(Ctx<S>& k, u32 buffer, u32 scratch, u32 v, u32 n) {
    k.w32(scratch, v);
    k.virtual_call(buffer, 0, scratch, n);
}
}  // namespace finish

// 0x4F5F00: the finish message (frame and a in 16 bits, b, c) queued to
// every racing, connected player but the own; EAX the session pointer.
template <class S>
u32 F_4f5f00(Ctx<S>& k, u32 a, u32 b, u32 c) {
    using namespace finish;
    if (k.r32(kSession) == 0) return 0;
    kit::Locals frame(k.c, kBufferSize + 4 + kFinishCapacity);
    const u32 buffer = frame.at(0), scratch = frame.at(kBufferSize), data = frame.at(kBufferSize + 4);
    open_buffer(k, buffer, data, kFinishCapacity);
    append(k, buffer, scratch, kFinishType, 1);
    append(k, buffer, scratch, k.template call<kFrameCounter>(), 2);
    append(k, buffer, scratch, a, 2);
    append(k, buffer, scratch, b, 4);
    append(k, buffer, scratch, c, 4);
    for (u32 u = 0;; ++u) {
        const u32 session = k.r32(kSession);
        if (static_cast<i32>(u) >= static_cast<i32>(k.r32(session + kSessionPlayers))) break;
        const u32 p = k.r32(session + kSessionPlayer + 4 * u);
        if (k.r32(p + kPlayerState) != kRacing) continue;
        if ((k.template call<kConnected>(u32{k.r16(p + kPlayerId)}) & 0xFF) == 0) continue;
        if (p == k.r32(k.r32(kSession) + kSessionOwn)) continue;
        k.template method<kQueue>(p, buffer);
    }
    return k.r32(kSession);
}

// 0x4F4CD0: the leave message with its reason sent six times to player p,
// unacknowledged, and p marked as left; reason 5 only marks it.
template <class S>
void F_4f4cd0(Ctx<S>& k, u32 p, u8 reason) {
    using namespace finish;
    if (reason != kNoSend) {
        kit::Locals frame(k.c, kBufferSize + 4 + kLeaveCapacity);
        const u32 buffer = frame.at(0), scratch = frame.at(kBufferSize), data = frame.at(kBufferSize + 4);
        open_buffer(k, buffer, data, kLeaveCapacity);
        append(k, buffer, scratch, kLeaveHead, 2);
        append(k, buffer, scratch, kLeaveType, 1);
        append(k, buffer, scratch, reason, 1);
        for (u32 i = 0; i < kLeaveSends; ++i) {
            k.c.ecx = buffer;
            k.external_pops(kSend, p + kPlayerAddress, 0u, 0u);
        }
    }
    k.w32(p + kPlayerState, kLeft);
}

}  // namespace vlrx86::body
