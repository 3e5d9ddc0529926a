// The Thrill Chase mode's small lookups: the road markers' models by
// language, the meter trend, the voice queue's skip, the grip-timer test,
// the thrill counts, the stage voice banks and the release of the mode's
// screen sprites. The mode's native code keeps the same words.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace thrill {
inline constexpr u32 kLanguageOf = 0x4493C0;
inline constexpr u32 kStartMarkers = 0x64A9E8, kEndMarkers = 0x64AA00, kExtraMarkers = 0x64AA18;
inline constexpr u32 kMeterTrend = 0x7F1CAC, kVoiceWriteIndex = 0x7F1994, kVoicePlayIndex = 0x7F1C64;
inline constexpr u32 kCarGripTimer = 0xD36;
inline constexpr u32 kStageThrills = 0x7F2438, kShownStageThrills = 0x7F244C, kShownCurrentThrills = 0x7F2464;
inline constexpr u32 kQuestClass = 0x45C7E0;
inline constexpr u32 kFirstBank[4] = {0x8443, 0x844F, 0x8458, 0x845D};
inline constexpr u32 kSecondBank[4] = {0x841A, 0x8426, 0x842F, 0x8434};
inline constexpr u32 kSpriteRelease = 0x4285A0;
inline constexpr u32 kEffectRecords = 0x7F2038, kEffectCount = 16, kEffectSize = 56, kEffectSprite = 0x24;
inline constexpr u32 kMeterSprites = 0x7F1A08, kMeterCount = 20, kMeterSize = 28, kMeterSprite = 0x14;
inline constexpr u32 kNoSprite = 0xFFFFFFFF;
}  // namespace thrill

// The marker model of the game's language in one of the three tables (the
// language is not range-checked: the game's are 0..5).
template <class S>
u32 marker_model(Ctx<S>& k, u32 table) {
    const u32 language = k.external(thrill::kLanguageOf);
    return k.r32(table + 4 * language);
}

// 0x45AF80: the start marker's model.
template <class S>
u32 F_45af80(Ctx<S>& k) {
    return marker_model(k, thrill::kStartMarkers);
}

// 0x45AF90: the end marker's model.
template <class S>
u32 F_45af90(Ctx<S>& k) {
    return marker_model(k, thrill::kEndMarkers);
}

// 0x45AFA0: the extra marker's model.
template <class S>
u32 F_45afa0(Ctx<S>& k) {
    return marker_model(k, thrill::kExtraMarkers);
}

// 0x45B850: the meter trend.
template <class S>
u32 F_45b850(Ctx<S>& k) {
    return k.r32(thrill::kMeterTrend);
}

// 0x45BCC0: drops the queued voice requests: the play index catches up with
// the write index, which it answers.
template <class S>
u32 F_45bcc0(Ctx<S>& k) {
    const u32 index = k.r32(thrill::kVoiceWriteIndex);
    k.w32(thrill::kVoicePlayIndex, index);
    return index;
}

// 0x45DF60: 1 while the car's grip timer, signed, is above 0; ECX the car,
// DL the timer byte.
template <class S>
u32 F_45df60(Ctx<S>& k, u32 car) {
    const u32 timer = k.r8(car + thrill::kCarGripTimer);
    k.c.ecx = car;
    k.c.edx = (k.c.edx & 0xFFFFFF00u) | timer;
    return static_cast<std::int8_t>(timer) > 0 ? 1 : 0;
}

// 0x45DF80: the shown thrills of the current stage.
template <class S>
u32 F_45df80(Ctx<S>& k) {
    return k.r32(thrill::kShownCurrentThrills);
}

// 0x45DF90: the thrills of finished stage i (not range-checked: 0..4).
template <class S>
u32 F_45df90(Ctx<S>& k, u32 i) {
    return k.r32(thrill::kStageThrills + 4 * i);
}

// 0x45DFA0: the shown thrills of finished stage i.
template <class S>
u32 F_45dfa0(Ctx<S>& k, u32 i) {
    return k.r32(thrill::kShownStageThrills + 4 * i);
}

// A stage's voice bank: the key plus the base of its request's quest kind;
// a kind outside 0..3 gives the kind-0 base in its low half and no key.
template <class S>
u32 stage_voice_bank(Ctx<S>& k, u32 key, const u32 (&bases)[4]) {
    const u32 kind = k.external(thrill::kQuestClass, key);
    if (kind < 4) return key + bases[kind];
    return (kind & 0xFFFF0000u) | bases[0];
}

// 0x45DFB0: the stage's first voice bank.
template <class S>
u32 F_45dfb0(Ctx<S>& k, u32 key) {
    return stage_voice_bank(k, key, thrill::kFirstBank);
}

// 0x45E000: the stage's second voice bank.
template <class S>
u32 F_45e000(Ctx<S>& k, u32 key) {
    return stage_voice_bank(k, key, thrill::kSecondBank);
}

// 0x45E290: releases the mode's screen sprites: the active effect records
// end inactive without a sprite; the meter records lose their sprite but
// keep their active word.
template <class S>
void F_45e290(Ctx<S>& k) {
    using namespace thrill;
    for (u32 i = 0; i < kEffectCount; ++i) {
        const u32 r = kEffectRecords + kEffectSize * i;
        if (k.r32(r) == 0) continue;
        k.external(kSpriteRelease, k.r32(r + kEffectSprite));
        k.w32(r + kEffectSprite, kNoSprite);
        k.w32(r, 0);
    }
    for (u32 i = 0; i < kMeterCount; ++i) {
        const u32 r = kMeterSprites + kMeterSize * i;
        if (k.r32(r) == 0) continue;
        k.external(kSpriteRelease, k.r32(r + kMeterSprite));
        k.w32(r + kMeterSprite, kNoSprite);
    }
}

}  // namespace vlrx86::body
