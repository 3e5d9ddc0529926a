// The streaming refill: a poll of the play cursor that, once the cursor has
// passed the next refill position, refills the chunk behind it from the
// file, looping the file or padding with silence at its end, counts the
// bytes played and stops the buffer once everything was heard. An early
// return after a successful Lock unlocks first.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/sound/sound_creation.h"

namespace vlrx86::body {

using kit::Ctx;

namespace sound {
inline constexpr u32 kGameRecord = 0x74358C;  // the game record whose byte +280 guards the poll
inline constexpr u32 kGuardedByte = 280;
}  // namespace sound

// 0x412D90: refills one chunk of the streaming record.
template <class S>
u32 F_412d90(Ctx<S>& k, u32 self, u32 loop) {
    using namespace sound;
    const u32 array = k.r32(self + kVoices), file = k.r32(self + kFile);
    if (array == 0 || file == 0) return kNotInitialized;
    const u32 buffer = k.r32(array);
    kit::Locals local(k.c, 28);
    const u32 restored = local.at(0), p1 = local.at(4), s1 = local.at(8), p2 = local.at(12), s2 = local.at(16),
              got = local.at(20), cursor = local.at(24);
    u32 r = k.template call<0x412690>(kit::Esi{buffer}, kit::Ebx{restored});
    if (failed(r)) return r;
    if (k.r32(restored) != 0) {
        r = k.template call_pops<0x4124E0>(kit::Eax{self}, buffer, 0u);
        return failed(r) ? r : kOk;
    }
    k.w32(p2, 0), k.w32(s2, 0);
    r = com(k, buffer, kLock, k.r32(self + kWriteAt), k.r32(self + kChunk), p1, s1, p2, s2, 0u);
    if (failed(r)) return r;
    const u32 to = k.r32(p1), n = k.r32(s1);
    const auto unlock_and = [&](u32 result) {
        com(k, buffer, kUnlock, to, n, k.r32(p2), k.r32(s2));
        return result;
    };
    if (k.r32(p2) != 0) return unlock_and(kUnexpected);
    const u32 silence = k.r16(k.r32(file + kFormat) + 14) == 8 ? 128u : 0u;
    u32 filled = 0;
    if (k.r32(self + kSilent) == 0) {
        r = file_call(k, file, kSlotRead, to, n, got);
        if (failed(r)) return unlock_and(r);
        filled = k.r32(got);
    } else {
        k.fill(to, silence, n);
        filled = n;
    }
    if (filled < n) {
        if (loop != 0) {
            while (filled < n) {
                r = file_call(k, file, kSlotRewind);
                if (failed(r)) return unlock_and(r);
                r = file_call(k, file, kSlotRead, to + filled, n - filled, got);
                if (failed(r)) return unlock_and(r);
                // A file that gives nothing after its rewind would loop for
                // ever: the rest of this chunk is silence.
                if (k.r32(got) == 0) {
                    k.fill(to + filled, silence, n - filled);
                    break;
                }
                filled += k.r32(got);
            }
        } else {
            k.fill(to + filled, silence, n - filled);
            k.w32(self + kSilent, 1);
        }
    }
    com(k, buffer, kUnlock, to, n, 0u, 0u);
    r = com(k, buffer, kGetPosition, cursor, 0u);
    if (failed(r)) return r;
    const u32 now = k.r32(cursor), last = k.r32(self + kLastCursor), size = k.r32(self + kBufferBytes);
    u32 played = now - last;
    if (now < last) played += size;
    k.w32(self + kProgress, k.r32(self + kProgress) + played);
    k.w32(self + kLastCursor, now);
    if (k.r32(self + kSilent) == 1) {
        const u32 total = file_call(k, file, kSlotSize);
        if (k.r32(self + kProgress) >= total) com(k, buffer, kStop);
    }
    k.w32(self + kWriteAt, k.div(u64{k.r32(self + kWriteAt)} + n, size).second);
    return kOk;
}

// 0x412FE0: polls the play cursor of the streaming record (esi) and
// refills at most one chunk once the cursor has passed the refill position.
template <class S>
u32 F_412fe0(Ctx<S>& k, kit::Esi self, u32 loop) {
    using namespace sound;
    kit::Locals local(k.c, 4);
    k.w32(local.at(0), 0);
    com(k, k.r32(k.r32(self + kVoices)), kGetPosition, local.at(0), 0u);
    const u32 cursor = k.r32(local.at(0));
    const u32 at = k.r32(self + kRefillAt), chunk = k.r32(self + kChunk);
    if (k.r8(k.r32(kGameRecord) + kGuardedByte) != 0) {
        i32 low = static_cast<i32>(at - 2 * chunk);
        if (low < 0) low += static_cast<i32>(file_call(k, k.r32(self + kFile), kSlotSize));
        if (cursor < static_cast<u32>(low) || at < cursor) return kFail;
    }
    const bool due = at != 0 ? at < cursor : cursor < chunk;
    if (due) {
        k.template call_pops<0x412D90>(self.value, loop);
        k.w32(self + kRefillAt, k.div(u64{at} + chunk, k.r32(self + kBufferBytes)).second);
    }
    return kOk;
}

}  // namespace vlrx86::body
