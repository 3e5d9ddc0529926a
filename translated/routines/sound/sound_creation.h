// Sound creation and buffer filling: the primary buffer's format, a sound of
// several voices over a wave or Ogg Vorbis image in memory, a streaming
// sound over a named file, the fill of a buffer from its sound's file and
// the restore of a lost buffer. A creation that fails after it made
// something gives back what it made.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/sound/sound_records.h"

namespace vlrx86::body {

using kit::Ctx;

namespace sound {
inline constexpr u32 kSleepSlot = 0x596100;  // import slot: the system's sleep, one word
inline constexpr u32 kRestoreTries = 1000;   // answers of a lost buffer before giving up
inline constexpr u32 kEffects = 0x200, kPrecisePlay = 0x10000, kPrimary = 1;
inline constexpr u32 kDescBytes = 36;
inline bool failed(u32 r) { return static_cast<i32>(r) < 0; }

// The restore of a lost buffer from its status on: Restore until it holds,
// sleeping between answers of a lost buffer. kOk once restored, kFalse when
// not lost, a failing GetStatus unchanged, or kBufferLost after
// kRestoreTries such answers (an object that never restores would hang
// the host).
template <class S>
u32 restore_lost(Ctx<S>& k, u32 buffer) {
    kit::Locals local(k.c, 4);
    k.w32(local.at(0), 0);
    const u32 got = com(k, buffer, kGetStatus, local.at(0));
    if (failed(got)) return got;
    if ((k.r32(local.at(0)) & kLost) == 0) return kFalse;
    u32 lost = 0;
    for (;;) {
        if (com(k, buffer, kRestore) != kBufferLost) break;
        if (++lost == kRestoreTries) return kBufferLost;
        k.indirect(k.r32(kSleepSlot), true, 10u);
        if (com(k, buffer, kRestore) != kBufferLost) break;
        if (++lost == kRestoreTries) return kBufferLost;
    }
    return kOk;
}

// A new sound file record of `kind` (1 wave, 3 Ogg Vorbis): its address,
// or 0 with the result in `why`.
template <class S>
u32 new_file(Ctx<S>& k, u32 kind, u32& why) {
    if (kind != 1 && kind != 3) {
        why = kInvalidArg;
        return 0;
    }
    const u32 file = k.external(kNew, kind == 1 ? 152u : 736u);
    if (file == 0) {
        why = kOutOfMemory;
        return 0;
    }
    if (kind == 1)
        k.template call<0x413070>(kit::Eax{file});
    else
        k.template call_pops<0x4138B0>(file);
    return file;
}
template <class S>
void delete_file(Ctx<S>& k, u32 file) {
    file_call(k, file, kSlotDelete, 1u);
}
template <class S>
void describe(Ctx<S>& k, u32 desc, u32 flags, u32 bytes, u32 format, u32 g0, u32 g1, u32 g2, u32 g3) {
    const u32 words[9] = {kDescBytes, flags, bytes, 0, format, g0, g1, g2, g3};
    for (u32 i = 0; i < 9; ++i) k.w32(desc + 4 * i, words[i]);
}
}  // namespace sound

// 0x411BD0: the primary buffer's format from ebx channels, esi bits and edi
// samples per second.
template <class S>
u32 F_411bd0(Ctx<S>& k, kit::Ebx channels, kit::Esi bits, kit::Edi rate, u32 device) {
    using namespace sound;
    const u32 ds = k.r32(device);
    if (ds == 0) return kNotInitialized;
    const u32 guard = k.guard_load();
    kit::Locals local(k.c, kDescBytes + 4 + 20);
    const u32 desc = local.at(0), primary = local.at(kDescBytes), format = local.at(kDescBytes + 4);
    k.fill(desc, 0, kDescBytes + 4 + 20);
    k.w32(desc, kDescBytes);
    k.w32(desc + 4, kPrimary);
    u32 r = com(k, ds, kCreateBuffer, desc, primary, 0u);
    if (!failed(r)) {
        k.w16(format + 0, 1);
        k.w16(format + 2, channels);
        k.w32(format + 4, rate);
        k.w16(format + 14, bits);
        const u16 align = static_cast<u16>(static_cast<u16>(bits / 8) * static_cast<u16>(channels));
        k.w16(format + 12, align);
        k.w32(format + 8, rate * align);
        const u32 buffer = k.r32(primary);
        r = com(k, buffer, kSetFormat, format);
        // The primary buffer is let go whether its format took or not.
        com(k, buffer, kRelease);
        if (!failed(r)) r = kOk;
    }
    k.guard_check(guard);
    return r;
}

// 0x411CD0: a sound of `count` voices over an image in memory; ecx the kind.
template <class S>
u32 F_411cd0(Ctx<S>& k, kit::Ecx kind, u32 device, u32 result, u32 data, u32 bytes, u32 format, u32 flags, u32 g0,
             u32 g1, u32 g2, u32 g3, u32 count) {
    using namespace sound;
    const u32 ds = k.r32(device);
    if (ds == 0) return kNotInitialized;
    if (data == 0 || result == 0 || count == 0) return kInvalidArg;
    const u32 guard = k.guard_load();
    kit::Locals local(k.c, kDescBytes + 12);
    const u32 desc = local.at(0), frame = local.at(kDescBytes);
    k.seh_link(frame, kCreateHandler);
    k.w32(frame + 8, 0);
    const auto leave = [&](u32 r) {
        k.seh_unlink(frame);
        k.guard_check(guard);
        return r;
    };
    const u32 array = k.external(kNewArray, count * 4);
    if (array == 0) return leave(kOutOfMemory);
    u32 why = 0;
    const u32 file = new_file(k, kind, why);
    if (file == 0) {
        k.external(kDeleteArray, array);
        return leave(why);
    }
    file_call(k, file, kSlotOpenMemory, data, bytes, format, 1u);
    describe(k, desc, flags, bytes, format, g0, g1, g2, g3);
    u32 made = 0;
    u32 r = com(k, ds, kCreateBuffer, desc, array, 0u);
    if (!failed(r)) made = 1;
    for (u32 i = 1; i < count && !failed(r); ++i) {
        r = (flags & kEffects) != 0 ? com(k, ds, kCreateBuffer, desc, array + 4 * i, 0u)
                                    : com(k, ds, kDuplicate, k.r32(array), array + 4 * i);
        if (!failed(r)) made = i + 1;
    }
    if (failed(r)) {
        for (u32 i = 0; i < made; ++i) com(k, k.r32(array + 4 * i), kRelease);
        delete_file(k, file);
        k.external(kDeleteArray, array);
        return leave(r);
    }
    const u32 sound = k.external(kNew, 32u);
    if (sound != 0)
        k.template call_pops<0x4123B0>(kit::Esi{sound}, kit::Edi{count}, kit::Ebx{array}, bytes, file, flags);
    k.w32(result, sound);
    k.external(kDeleteArray, array);
    return leave(kOk);
}

// 0x411F60: a streaming sound over a named file; edx the device record, ecx
// the chunk count.
template <class S>
u32 F_411f60(Ctx<S>& k, kit::Edx device, kit::Ecx chunks, u32 result, u32 name, u32 kind, u32 flags, u32 g0, u32 g1,
             u32 g2, u32 g3, u32 chunk) {
    using namespace sound;
    const u32 ds = k.r32(device);
    if (ds == 0) return kNotInitialized;
    if (result == 0 || name == 0) return kInvalidArg;
    const u32 guard = k.guard_load();
    kit::Locals local(k.c, kDescBytes + 4 + 12);
    const u32 desc = local.at(0), buffer = local.at(kDescBytes), frame = local.at(kDescBytes + 4);
    k.seh_link(frame, kCreateHandler);
    k.w32(frame + 8, 0);
    const auto leave = [&](u32 r) {
        k.seh_unlink(frame);
        k.guard_check(guard);
        return r;
    };
    u32 why = 0;
    const u32 file = new_file(k, kind, why);
    if (file == 0) return leave(why);
    file_call(k, file, kSlotOpen, name, 0u, 1u);
    const u32 bytes = chunk * chunks;
    describe(k, desc, flags | kPrecisePlay, bytes, k.r32(file + kFormat), g0, g1, g2, g3);
    const u32 r = com(k, ds, kCreateBuffer, desc, buffer, 0u);
    if (failed(r)) {
        delete_file(k, file);
        return leave(r);
    }
    const u32 stream = k.external(kNew, 56u);
    if (stream != 0)
        k.template call_pops<0x412CE0>(kit::Esi{stream}, kit::Ebx{chunk}, k.r32(buffer), bytes, file, flags);
    k.w32(result, stream);
    return leave(kOk);
}

// 0x4124E0: fills a buffer from the sound's file (eax the sound record),
// the file repeated to the end when `repeat` is set, else silence after it.
template <class S>
u32 F_4124e0(Ctx<S>& k, kit::Eax self, u32 buffer, u32 repeat) {
    using namespace sound;
    if (buffer == 0) return kNotInitialized;
    const u32 restored = restore_lost(k, buffer);
    if (failed(restored) && restored != kBufferLost) return restored;
    kit::Locals local(k.c, 12);
    const u32 area = local.at(0), size = local.at(4), got = local.at(8);
    u32 r = com(k, buffer, kLock, 0u, k.r32(self + kBufferBytes), area, size, 0u, 0u, 0u);
    if (failed(r)) return r;
    const u32 file = k.r32(self + kFile);
    const u32 to = k.r32(area), n = k.r32(size);
    file_call(k, file, kSlotRewind);
    r = file_call(k, file, kSlotRead, to, n, got);
    if (failed(r)) return r;
    const u32 silence = k.r16(k.r32(file + kFormat) + 14) == 8 ? 128u : 0u;
    u32 filled = k.r32(got);
    if (filled == 0) {
        k.fill(to, silence, n);
    } else if (filled < n) {
        if (repeat != 0) {
            while (filled < n) {
                r = file_call(k, file, kSlotRewind);
                if (failed(r)) return r;
                r = file_call(k, file, kSlotRead, to + filled, n - filled, got);
                if (failed(r)) return r;
                // A file that gives nothing after its rewind would loop for
                // ever: the rest is silence.
                if (k.r32(got) == 0) break;
                filled += k.r32(got);
            }
        }
        if (filled < n) k.fill(to + filled, silence, n - filled);
    }
    com(k, buffer, kUnlock, to, n, 0u, 0u);
    return kOk;
}

// 0x412690: restores a lost buffer (esi); ebx, when not 0, receives 1 when
// it was restored.
template <class S>
u32 F_412690(Ctx<S>& k, kit::Esi buffer, kit::Ebx flag) {
    using namespace sound;
    if (buffer == 0) return kNotInitialized;
    if (flag != 0) k.w32(flag, 0);
    const u32 r = restore_lost(k, buffer);
    if (r == kOk && flag != 0) k.w32(flag, 1);
    return r;
}

}  // namespace vlrx86::body
