// Voice control of a sound record: the free-voice search, the stop at
// once, the playing test and the volume, frequency and pan setters. An
// index of 0 or more names one voice (trusted to lie below the count); a
// negative one every voice, for the setters every voice that plays.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/sound/sound_records.h"

namespace vlrx86::body {

using kit::Ctx;

namespace sound {
// The status of one buffer, the word cleared first where `cleared` (a
// failing GetStatus then reads as silent).
template <class S>
u32 status_of(Ctx<S>& k, u32 buffer, bool cleared) {
    kit::Locals local(k.c, 4);
    if (cleared) k.w32(local.at(0), 0);
    com(k, buffer, kGetStatus, local.at(0));
    return k.r32(local.at(0));
}

// The setters' one shape: the control flag, then the method on the named
// voice or on every voice that plays, the results OR-ed.
template <class S>
u32 set_voices(Ctx<S>& k, u32 self, u32 which, u32 value, u32 control, u32 method) {
    if ((k.r8(self + kFlags) & control) == 0) return kFail;
    if (static_cast<i32>(which) >= 0) return com(k, k.r32(voice(k.r32(self + kVoices), which)), method, value);
    u32 result = 0;
    const u32 count = k.r32(self + kVoiceCount);
    for (u32 i = 0; i < count; ++i) {
        if (k.template call<0x412AD0>(kit::Esi{self}, kit::Eax{i}) == 1)
            result |= com(k, k.r32(voice(k.r32(self + kVoices), i)), method, value);
    }
    return result;
}
}  // namespace sound

// 0x412700: the first voice that does not play (its index kept at +24), -1
// when all play (+24 kept), 0 without a voice array.
template <class S>
u32 F_412700(Ctx<S>& k, kit::Esi self) {
    using namespace sound;
    const u32 array = k.r32(self + kVoices);
    if (array == 0) return 0;
    const u32 count = k.r32(self + kVoiceCount);
    for (u32 i = 0; i < count; ++i) {
        const u32 buffer = k.r32(voice(array, i));
        if (buffer == 0) continue;
        if ((status_of(k, buffer, true) & kPlaying) == 0) {
            k.w32(self + kFound, i);
            return i;
        }
    }
    return 0xFFFFFFFFu;
}

// 0x412930: stops the voice, or every voice, that plays; the results OR-ed.
template <class S>
u32 F_412930(Ctx<S>& k, kit::Esi self, kit::Eax which) {
    using namespace sound;
    const u32 array = k.r32(self + kVoices);
    if (array == 0) return kNotInitialized;
    if (static_cast<i32>(which.value) >= 0) {
        const u32 buffer = k.r32(voice(array, which));
        return (status_of(k, buffer, false) & kPlaying) != 0 ? com(k, buffer, kStop) : kOk;
    }
    u32 result = 0;
    const u32 count = k.r32(self + kVoiceCount);
    for (u32 i = 0; i < count; ++i) {
        const u32 buffer = k.r32(voice(array, i));
        if ((status_of(k, buffer, false) & kPlaying) != 0) result |= com(k, buffer, kStop);
    }
    return result;
}

// 0x412AD0: 1 when the voice, or any voice, plays.
template <class S>
u32 F_412ad0(Ctx<S>& k, kit::Esi self, kit::Eax which) {
    using namespace sound;
    const u32 array = k.r32(self + kVoices);
    if (array == 0) return 0;
    if (static_cast<i32>(which.value) >= 0) {
        const u32 buffer = k.r32(voice(array, which));
        return buffer == 0 ? 0 : status_of(k, buffer, true) & kPlaying;
    }
    u32 result = 0;
    const u32 count = k.r32(self + kVoiceCount);
    for (u32 i = 0; i < count; ++i) {
        const u32 buffer = k.r32(voice(array, i));
        if (buffer != 0) result |= status_of(k, buffer, true) & kPlaying;
    }
    return result;
}

// 0x412B60, 0x412BE0, 0x412C60: volume, frequency and pan.
template <class S>
u32 F_412b60(Ctx<S>& k, u32 self, kit::Eax which, u32 volume) {
    return sound::set_voices(k, self, which, volume, 0x80, sound::kSetVolume);
}
template <class S>
u32 F_412be0(Ctx<S>& k, u32 self, kit::Eax which, u32 frequency) {
    return sound::set_voices(k, self, which, frequency, 0x20, sound::kSetFrequency);
}
template <class S>
u32 F_412c60(Ctx<S>& k, u32 self, kit::Eax which, u32 pan) {
    return sound::set_voices(k, self, which, pan, 0x40, sound::kSetPan);
}

}  // namespace vlrx86::body
