// The game's sound level, ducking and stop commands on its own sound state
// (the voice table, the ICS channel records, the global level), and the
// race sound's two helpers: the resume of its event slot and the NaN test
// of a vector. Volumes are DirectSound's hundredths of a decibel.
#pragma once

#include <cmath>

#include "bridge/translation_kit.h"
#include "translated/routines/sound/sound_records.h"

namespace vlrx86::body {

using kit::Ctx;

namespace levels {
inline constexpr u32 kReady = 0x95B248, kLevel = 0x957BE4, kRestoreLevel = 0x95A448, kDucked = 0x95B23C,
                     kMusicVolume = 0x95B240, kMusic = 0x95B24C, kFlagByte = 0x95B250;
inline constexpr u32 kScale = 0x62817C, kDecibels = 0x628178;  // f32 1/128, f32 2000
inline constexpr u32 kChannels = 0x957BFC, kChannelBytes = 608, kChannelCount = 17;
inline constexpr u32 kVoiceTable = 0x7763F0, kVoiceEntry = 20, kVoiceCount = 577, kSparedVoice = 64;
inline constexpr u32 kCurves = 0x42FA30;  // eax: the channel, esi: its record
inline constexpr u32 kStopChannels = 0xA0000400, kStopVoices = 0xA0000300, kSetLevel = 0xA0010000;
inline constexpr u32 kBuffersExist = 0x80;  // the voice record's flag byte +0x14
inline constexpr u32 kFail = 0x80004005;

inline u32 voice_record(u32 v) { return kVoiceTable + kVoiceEntry * v; }

// The level term of level n in the x87's single precision: x = n/128, then
// log10(x) as FYL2X forms it (log2(x) times log10(2), one rounding), then
// times 2000. Left in ST(0).
template <class S>
void level_term(Ctx<S>& k, i32 n) {
    k.fld(static_cast<double>(n));
    k.fmul(k.rf(kScale));
    const long double x = k.fpop();
    constexpr long double kLog10Of2 = 0.301029995663981195213738894724493026768L;
    k.fld(static_cast<double>(static_cast<float>(std::log2(x) * kLog10Of2)));
    k.fmul(k.rf(kDecibels));
}
// The volume of voice v from its step and the level term L: the offset as
// an integer, plus L, truncated toward zero by the runtime's conversion.
template <class S>
u32 voice_volume(Ctx<S>& k, u32 v, double term) {
    const i32 offset = static_cast<i32>(k.r16(voice_record(v) - 4)) * 300 - 4500;
    k.fld(static_cast<double>(offset));
    k.fadd(term);
    return k.template call_fpu<0x582194>();
}
}  // namespace levels

// 0x42EE10: the sound command in eax (ecx: the set-level parameter).
template <class S>
u32 F_42ee10(Ctx<S>& k, kit::Eax code, kit::Ecx parameter) {
    using namespace levels;
    if (k.r8(kReady) == 0) return kFail;
    if (code == kStopChannels) {
        for (u32 i = 0; i < kChannelCount; ++i) {
            const u32 record = kChannels + kChannelBytes * i;
            if (k.r32(record) == 0) continue;
            k.w32(record, 0);
            k.external(kCurves, kit::Eax{i}, kit::Esi{record});
        }
        return 0;
    }
    if (code == kStopVoices) {
        for (u32 v = 0; v < kVoiceCount; ++v) {
            if (v == kSparedVoice) continue;
            const u32 record = k.r32(voice_record(v));
            if (k.r16(voice_record(v) - 14) < 255 && record != 0)
                k.template call<0x412880>(kit::Esi{record}, kit::Eax{0xFFFFFFFFu});
        }
        return 0;
    }
    if (code != kSetLevel) return 0;
    const i32 v = static_cast<std::int16_t>(parameter.value & 0xFFFF);
    i32 level = v + 1;
    if (k.r32(kDucked) != 0) {
        k.w32(kRestoreLevel, static_cast<u32>(v));
        level = v >> 1;
    }
    k.w32(kLevel, static_cast<u32>(level));
    level_term(k, level);
    const double term = k.fpop();
    for (u32 voice = 0; voice < kVoiceCount; ++voice) {
        const u32 record = k.r32(voice_record(voice));
        if (record == 0) continue;
        const u32 volume = voice_volume(k, voice, term);
        const i32 buffers = static_cast<i32>(k.r32(record + 0x10));
        if ((k.r8(record + 0x14) & kBuffersExist) == 0 || buffers < 1) continue;
        for (i32 b = 0; b < buffers; ++b) {
            if (k.template call<0x412AD0>(kit::Esi{record}, kit::Eax{static_cast<u32>(b)}) == 0) continue;
            sound::com(k, k.r32(k.r32(record + 4) + 72 * static_cast<u32>(b)), sound::kSetVolume, volume);
        }
    }
    return 0;
}

// 0x42EF70: halves the level, keeping the old one; once only.
template <class S>
u32 F_42ef70(Ctx<S>& k) {
    using namespace levels;
    const u32 ducked = k.r32(kDucked);
    if (ducked != 0) return ducked;
    const i32 level = static_cast<i32>(k.r32(kLevel));
    k.w32(kRestoreLevel, static_cast<u32>(level - 1));
    const u32 r = k.template call<0x42EE10>(kit::Eax{kSetLevel}, kit::Ecx{static_cast<u32>(level >> 1)});
    k.w32(kDucked, 1);
    return r;
}

// 0x42EFC0: the level back from before the duck; the registers as they
// came when not ducked.
template <class S>
kit::Tail F_42efc0(Ctx<S>& k) {
    using namespace levels;
    if (k.r32(kDucked) != 1) return k.done(k.c.eax);
    k.w32(kDucked, 0);
    k.c.eax = kSetLevel;
    k.c.ecx = k.r32(kRestoreLevel);
    return k.template jump<0x42EE10>();
}

// 0x42F320: sets the sound flag byte: al the old value, cl the new.
template <class S>
kit::Al F_42f320(Ctx<S>& k, u32 value) {
    const u8 old = k.r8(levels::kFlagByte);
    k.w8(levels::kFlagByte, value & 0xFF);
    k.c.ecx = (k.c.ecx & ~0xFFu) | (value & 0xFF);
    return {old};
}

// 0x42FD90: every loaded voice's volume, and the music's, from the level.
template <class S>
kit::Al F_42fd90(Ctx<S>& k) {
    using namespace levels;
    if (k.r8(kReady) == 0) return {0};
    const u32 music = k.r32(kMusic);
    if (music != 0 && (k.r8(music + 0x14) & kBuffersExist) != 0)
        sound::com(k, k.r32(k.r32(music + 4)), sound::kSetVolume, k.r32(kMusicVolume));
    level_term(k, static_cast<i32>(k.r32(kLevel)));
    const double term = k.fpop();
    u32 last = 0;
    for (u32 voice = 0; voice < kVoiceCount; ++voice) {
        const u32 record = k.r32(voice_record(voice));
        if (record == 0) continue;
        const u32 volume = voice_volume(k, voice, term);
        last = k.template method<0x412B60>(record, kit::Eax{0xFFFFFFFFu}, volume);
    }
    return {static_cast<u8>(last)};
}

// 0x424B40: resumes the race sound's event slot.
template <class S>
void F_424b40(Ctx<S>& k) {
    k.external(0x440A30, 383u, 1u);
}

// 0x426AC0: 1 when one of the three floats at esi is a NaN, tested in
// order through the runtime's test.
template <class S>
u32 F_426ac0(Ctx<S>& k, kit::Esi vector) {
    for (u32 i = 0; i < 3; ++i) {
        const double component = k.rf(vector + 4 * i);
        if (k.external(0x5811AF, component) != 0) return 1;
    }
    return 0;
}

}  // namespace vlrx86::body
