// The game's sound library on guest records: sound records holding one
// DirectSound buffer per voice, the streaming record over one buffer, the
// wave file record opened from memory, the sound file base's defaults, and
// the stop of a record's playing voices. What the player hears is the
// native sound manager's; these run for guest code that holds such records.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace sound {
// Method tables in the game's read-only data.
inline constexpr u32 kSoundTable = 0x625D40, kStreamTable = 0x625D3C, kWaveTable = 0x625D18,
                     kOggTable = 0x625CD0, kFileBaseTable = 0x625CF4;
// The game's C runtime: operator new (two entries), free, array delete.
inline constexpr u32 kNewArray = 0x580C33, kNew = 0x5802CF, kFree = 0x5801A7, kDeleteArray = 0x580C38;
inline constexpr u32 kWaveCleanup = 0x4135C0;  // the wave file's named-file state, ecx: the record
inline constexpr u32 kFrameHandler = 0x594AF8, kCreateHandler = 0x594B26;

// Sound record fields.
inline constexpr u32 kVoices = 4, kBufferBytes = 8, kFile = 12, kVoiceCount = 16, kFlags = 20, kFound = 24,
                     kSpare = 28;
inline constexpr u32 kVoiceBytes = 72;
// Streaming record fields beyond the sound record's.
inline constexpr u32 kLastCursor = 32, kProgress = 36, kChunk = 40, kWriteAt = 44, kSilent = 48, kRefillAt = 52;
// Sound file fields and method slots (byte offsets into the table).
inline constexpr u32 kFormat = 4, kPcmBytes = 8;
inline constexpr u32 kSlotDelete = 0, kSlotOpen = 4, kSlotOpenMemory = 8, kSlotRead = 16, kSlotSize = 24,
                     kSlotRewind = 28;

// COM results.
inline constexpr u32 kOk = 0, kFalse = 1, kFail = 0x80004005, kNotImpl = 0x80004001, kInvalidArg = 0x80070057,
                     kOutOfMemory = 0x8007000E, kUnexpected = 0x8000FFFF, kNotInitialized = 0x800401F0,
                     kBufferLost = 0x88780096;

// Method offsets: IUnknown, IDirectSound, IDirectSoundBuffer.
inline constexpr u32 kRelease = 8, kCreateBuffer = 12, kDuplicate = 20;
inline constexpr u32 kGetPosition = 16, kGetStatus = 36, kLock = 44, kSetFormat = 56, kSetVolume = 60, kSetPan = 64,
                     kSetFrequency = 68, kStop = 72, kUnlock = 76, kRestore = 80;
inline constexpr u32 kPlaying = 1, kLost = 2;

// A COM method of the interface at `object`: the object pushed after the
// arguments, the method removing them all.
template <class S, class... W>
u32 com(Ctx<S>& k, u32 object, u32 offset, W... args) {
    return k.indirect(k.r32(k.r32(object) + offset), true, object, args...);
}
// A method slot of a sound file record (this in ecx, callee pops).
template <class S, class... W>
u32 file_call(Ctx<S>& k, u32 file, u32 slot, W... args) {
    k.c.ecx = file;
    return k.indirect(k.r32(k.r32(file) + slot), true, args...);
}
inline u32 voice(u32 array, u32 i) { return array + kVoiceBytes * i; }
}  // namespace sound

// 0x412880: stops every selected voice that plays. eax: the voice (one at
// or past the count stops nothing), -1 for every voice; esi: the sound
// record. Nothing without a voice array.
template <class S>
u32 F_412880(Ctx<S>& k, kit::Esi self, kit::Eax which) {
    using namespace sound;
    const u32 array = k.r32(self + kVoices);
    if (array == 0) return 0;
    const u32 count = k.r32(self + kVoiceCount);
    kit::Locals local(k.c, 4);
    const auto stop = [&](u32 i) {
        const u32 buffer = k.r32(voice(array, i));
        if (buffer == 0) return;
        k.w32(local.at(0), 0);
        com(k, buffer, kGetStatus, local.at(0));
        if ((k.r32(local.at(0)) & kPlaying) != 0) com(k, buffer, kStop);
    };
    if (static_cast<i32>(which.value) >= 0) {
        // A voice at or past the count has no buffer of the record's: the
        // word there belongs to whatever follows the array.
        if (which.value < count) stop(which);
    } else {
        for (u32 i = 0; i < count; ++i) stop(i);
    }
    return 0;
}

// 0x4123B0: the sound record over `count` buffers from the caller's array;
// voice 0's buffer is filled from the file.
template <class S>
u32 F_4123b0(Ctx<S>& k, kit::Esi self, kit::Edi count, kit::Ebx buffers, u32 bytes, u32 file, u32 flags) {
    using namespace sound;
    k.w32(self, kSoundTable);
    if (count == 0) return self;
    const u32 array = k.external(kNewArray, count * kVoiceBytes);
    k.w32(self + kVoices, array);
    if (array != 0) {
        for (u32 i = 0; i < count; ++i) {
            k.w32(voice(array, i), k.r32(buffers + 4 * i));
            k.w32(voice(array, i) + 4, 0);
        }
        k.w32(self + kBufferBytes, bytes);
        k.w32(self + kFile, file);
        k.w32(self + kVoiceCount, count);
        k.w32(self + kFlags, flags);
        k.template call_pops<0x4124E0>(kit::Eax{self}, k.r32(array), 0u);
    }
    k.w32(self + kFound, 0);
    k.w32(self + kSpare, 0);
    return self;
}

// 0x412450: the sound record's destructor body: voices stopped, every
// interface released, the array and the file record deleted.
template <class S>
void F_412450(Ctx<S>& k, u32 self) {
    using namespace sound;
    k.w32(self, kSoundTable);
    k.template call<0x412880>(kit::Esi{self}, kit::Eax{0xFFFFFFFFu});
    const u32 count = k.r32(self + kVoiceCount);
    for (u32 i = 0; i < count; ++i) {
        const u32 v = voice(k.r32(self + kVoices), i);
        for (const u32 word : {v, v + 4}) {
            const u32 iface = k.r32(word);
            if (iface == 0) continue;
            com(k, iface, kRelease);
            k.w32(word, 0);
        }
    }
    k.external(kDeleteArray, k.r32(self + kVoices));
    k.w32(self + kVoices, 0);
    const u32 file = k.r32(self + kFile);
    if (file != 0) {
        file_call(k, file, kSlotDelete, 1u);
        k.w32(self + kFile, 0);
    }
}

// 0x412430: the sound record's deleting destructor.
template <class S>
u32 F_412430(Ctx<S>& k, u32 self, u32 flags) {
    k.template method_c<0x412450>(self);
    if ((flags & 1) != 0) k.external(sound::kFree, self);
    return self;
}

// 0x412CE0: the streaming record over one buffer; the fill at construction
// runs while the record still carries the sound record's table.
template <class S>
u32 F_412ce0(Ctx<S>& k, kit::Esi self, kit::Ebx chunk, u32 buffer, u32 bytes, u32 file, u32 flags) {
    using namespace sound;
    k.w32(self, kSoundTable);
    const u32 array = k.external(kNewArray, kVoiceBytes);
    k.w32(self + kVoices, array);
    if (array != 0) {
        k.w32(array, buffer);
        k.w32(array + 4, 0);
        k.w32(self + kBufferBytes, bytes);
        k.w32(self + kVoiceCount, 1);
        k.w32(self + kFile, file);
        k.w32(self + kFlags, flags);
        k.template call_pops<0x4124E0>(kit::Eax{self}, buffer, 0u);
    }
    for (const u32 field : {kFound, kSpare, kLastCursor, kProgress, kWriteAt, kSilent}) k.w32(self + field, 0);
    k.w32(self, kStreamTable);
    k.w32(self + kChunk, chunk);
    k.w32(self + kRefillAt, chunk);
    return self;
}

// 0x412D80: the streaming record's destructor body: the sound record's.
template <class S>
kit::Tail F_412d80(Ctx<S>& k, u32 self) {
    k.w32(self, sound::kStreamTable);
    return k.template jump<0x412450>();
}

// 0x412D60: the streaming record's deleting destructor.
template <class S>
u32 F_412d60(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self, sound::kStreamTable);
    k.template method_c<0x412450>(self);
    if ((flags & 1) != 0) k.external(sound::kFree, self);
    return self;
}

// 0x413070: the wave file record (ecx left 0, as the game's code leaves it).
template <class S>
u32 F_413070(Ctx<S>& k, kit::Eax self) {
    using namespace sound;
    k.w32(self, kWaveTable);
    for (const u32 field : {4u, 12u, 148u, 8u, 132u}) k.w32(self + field, 0);
    k.c.ecx = 0;
    return self;
}

// 0x4130B0: the wave file record's destructor body; the format block is the
// record's own only when the data was not read from memory.
template <class S>
void F_4130b0(Ctx<S>& k, u32 self) {
    using namespace sound;
    kit::Locals frame(k.c, 12);
    k.seh_link(frame.at(0), kFrameHandler);
    k.w32(frame.at(8), 0);
    k.w32(self, kWaveTable);
    k.external(kWaveCleanup, kit::Ecx{self});
    if (k.r32(self + 132) == 0) {
        k.external(kDeleteArray, k.r32(self + kFormat));
        k.w32(self + kFormat, 0);
    }
    k.w32(self, kFileBaseTable);
    k.seh_unlink(frame.at(0));
}

// 0x413090: the wave file record's deleting destructor.
template <class S>
u32 F_413090(Ctx<S>& k, u32 self, u32 flags) {
    k.template call_pops<0x4130B0>(self);
    if ((flags & 1) != 0) k.external(sound::kFree, self);
    return self;
}

// 0x413200: the wave file opened over bytes in memory; the fields are kept
// whatever the mode, and only reading is supported.
template <class S>
u32 F_413200(Ctx<S>& k, u32 self, u32 data, u32 bytes, u32 format, u32 mode) {
    using namespace sound;
    k.w32(self + kFormat, format);
    k.w32(self + 136, data);
    k.w32(self + 140, data);
    k.w32(self + 144, bytes);
    k.w32(self + 132, 1);
    return mode == 1 ? kOk : kNotImpl;
}

// 0x4138A0: the sound file base's destructor body.
template <class S>
void F_4138a0(Ctx<S>& k, u32 self) {
    k.w32(self, sound::kFileBaseTable);
}

// 0x411B40 and 0x411B50: the sound file base's defaults for operations a
// kind does not have.
template <class S>
u32 F_411b40(Ctx<S>&, u32, u32, u32, u32) {
    return sound::kFail;
}
template <class S>
u32 F_411b50(Ctx<S>&, u32, u32, u32) {
    return sound::kFail;
}

}  // namespace vlrx86::body
