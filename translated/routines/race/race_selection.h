// The race selection bytes (stage, music track, the race car's two bytes)
// and the arcade flow's record choice, the choice of the fastest default
// recorded car into slot 0, the recorded-car slots' addresses and stub
// calls, the car event display and destroy entries; beside them the game's
// block copy, its 1.0 constant and the 2D image record initialiser their
// callers need.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace selection {
inline constexpr u32 kSecondCarByte = 0x83DAE8, kStage = 0x83DAE9, kMusicTrack = 0x83DB01, kCarModel = 0x83DB08;
inline constexpr u32 kChoice = 0x842850, kPairIndex = 0x842851, kArcadeStage = 0x842874, kPairs = 0x5C6B7C;
inline constexpr u32 kSlots = 0x83DB70, kSlotBytes = 4052, kSlot1 = kSlots + kSlotBytes;
inline constexpr u32 kSlotWords = 0x680BF4, kFrameCounters = 0x841F90, kFastForward = 0x841B40;
inline constexpr u32 kMagic = 0x544F4851;  // "QHOT"
inline constexpr u32 kSplit = 4, kModel = 40, kSecond = 49;
inline constexpr u32 kQueuedCar = 8;
inline constexpr u32 kOne = 0x62806C, kImageRecordBytes = 72;

inline constexpr u32 kPlaybackReset = 0x47F1E0, kRecordLoad = 0x480BC0, kEmpty = 0x49A650, kShadowFree = 0x46BB20,
                     kGhostDestroy = 0x470560, kCarDisplay = 0x46BD30, kBlockCopy = 0x449A60;
inline constexpr u32 kChoiceFlag = 0x4B7100, kArcadeStageByte = 0x4B7110, kRecordLevel = 0x4B7120,
                     kRecordKind = 0x4B7130, kStageByte = 0x49EEE0;

inline u32 with_al(u32 eax, u32 byte) { return (eax & 0xFFFFFF00u) | (byte & 0xFF); }
inline u32 slot(u32 k) { return kSlots + k * kSlotBytes; }

// Slot 1's record over slot 0 when it is valid and faster; slot 0's own
// validity is not looked at, so an empty slot 0 (time 0) keeps a valid
// candidate with a positive time out.
template <class S>
void keep_faster(Ctx<S>& k) {
    if (k.r32(kSlot1) == kMagic && static_cast<i32>(k.r32(kSlots + kSplit)) > static_cast<i32>(k.r32(kSlot1 + kSplit)))
        k.template call<kBlockCopy>(kSlots, kSlot1, kSlotBytes);
}
template <class S>
void load(Ctx<S>& k, u32 record, u32 stage, u32 level, u32 kind, u32 number) {
    k.external(kRecordLoad, record, stage, level, kind, number);
}
// The race's stage, asked afresh for each load.
template <class S>
u32 race_stage(Ctx<S>& k) {
    return k.template call<kStageByte>() & 0xFF;
}
}  // namespace selection

// 0x49EEE0, 0x49EEF0, 0x49EF00, 0x49EF10: the stage number, the music
// track, the race car's model and its second byte.
template <class S>
Al F_49eee0(Ctx<S>& k) {
    return {k.r8(selection::kStage)};
}
template <class S>
Al F_49eef0(Ctx<S>& k) {
    return {k.r8(selection::kMusicTrack)};
}
template <class S>
Al F_49ef00(Ctx<S>& k) {
    return {k.r8(selection::kCarModel)};
}
template <class S>
Al F_49ef10(Ctx<S>& k) {
    return {k.r8(selection::kSecondCarByte)};
}

// 0x49EF20, 0x49EF30: the race car's model and second byte from the low
// byte of the argument.
template <class S>
Al F_49ef20(Ctx<S>& k, u32 value) {
    k.w8(selection::kCarModel, value);
    return {static_cast<u8>(value)};
}
template <class S>
Al F_49ef30(Ctx<S>& k, u32 value) {
    k.w8(selection::kSecondCarByte, value);
    return {static_cast<u8>(value)};
}

// 0x4B7100: the arcade choice flag, sign-extended into the whole of EAX.
template <class S>
u32 F_4b7100(Ctx<S>& k) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(selection::kChoice))));
}

// 0x4B7110: the arcade flow's stage.
template <class S>
Al F_4b7110(Ctx<S>& k) {
    return {k.r8(selection::kArcadeStage)};
}

// 0x4B7120 and 0x4B7130: the record level and the record kind of the pair
// the arcade choice names; EAX is the signed index with its low byte
// replaced by the table's.
template <class S>
u32 pair_byte(Ctx<S>& k, u32 offset) {
    using namespace selection;
    const u32 i = static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(kPairIndex))));
    return with_al(i, k.r8(kPairs + 2 * i + offset));
}
template <class S>
u32 F_4b7120(Ctx<S>& k) {
    return pair_byte(k, 1);
}
template <class S>
u32 F_4b7130(Ctx<S>& k) {
    return pair_byte(k, 0);
}

// 0x49F830: the address of recorded-car slot n, unchecked.
template <class S>
u32 F_49f830(Ctx<S>&, u32 n) {
    return selection::slot(n);
}

// 0x49F510: the fastest default recorded car into slot 0 (by the arcade
// choice, or the race's stage in four level and kind passes), then the car's
// model and second byte through the two byte pointers (0 and 1 without a
// valid record).
template <class S>
void F_49f510(Ctx<S>& k, u32, u32 model_out, u32 second_out) {
    using namespace selection;
    // The local the routine's first push makes; a pass's number counts in
    // its low byte and the whole word goes as the argument.
    kit::Locals word(k.c, 4);
    k.w32(word.at(0), k.c.ecx);
    k.template call<kPlaybackReset>(0u);
    if (k.template call<kChoiceFlag>() != 0) {
        for (u32 number = 0; number < 2; ++number) {
            const u32 kind = k.template call<kRecordKind>();
            const u32 level = k.template call<kRecordLevel>();
            const auto stage = static_cast<std::int8_t>(k.template call<kArcadeStageByte>() & 0xFF);
            load(k, slot(number), static_cast<u32>(static_cast<i32>(stage)), level, kind, number);
        }
        keep_faster(k);
    } else {
        load(k, kSlots, race_stage(k), 1, 1, 0);
        load(k, kSlot1, race_stage(k), 1, 1, 1);
        keep_faster(k);
        constexpr u32 kPasses[3][2] = {{1, 0}, {0, 1}, {0, 0}};  // level, kind
        for (const auto& pass : kPasses) {
            k.w8(word.at(0), 0);
            while (k.r8(word.at(0)) != 2) {
                load(k, kSlot1, race_stage(k), pass[0], pass[1], k.r32(word.at(0)));
                keep_faster(k);
                k.w8(word.at(0), k.r8(word.at(0)) + 1);
            }
        }
    }
    k.w32(kFrameCounters, 0);
    k.w32(kFastForward, 0);
    const bool valid = k.r32(kSlots) == kMagic;
    k.w8(model_out, valid ? k.r8(kSlots + kModel) : 0);
    k.w8(second_out, valid ? k.r8(kSlots + kSecond) : 1);
}

// 0x49F800: the empty routine called for each recorded-car slot with its word.
template <class S>
void F_49f800(Ctx<S>& k) {
    using namespace selection;
    for (u32 n = 0; n < 4; ++n) k.external(kEmpty, slot(n), k.r32(kSlotWords + 4 * n));
}

// 0x49F780: the car event display entry, the race car display itself.
template <class S>
Tail F_49f780(Ctx<S>& k) {
    return k.template jump<selection::kCarDisplay>();
}

// 0x49F790: the car event destroy entry: a queued car's shadows, or a
// ghost car's release.
template <class S>
void F_49f790(Ctx<S>& k, u32 car) {
    using namespace selection;
    if (k.r32(car) == kQueuedCar) {
        k.external(kEmpty, car);
        k.external(kShadowFree, car);
    } else {
        k.external(kGhostDestroy, car);
    }
}

// 0x401070: the game's 1.0.
template <class S>
float F_401070(Ctx<S>& k) {
    return k.rf(selection::kOne);
}

// 0x449A60: the block copy: whole words forward, then the last 0 to 3
// bytes; EAX the count, ECX 0.
template <class S>
u32 F_449a60(Ctx<S>& k, u32 destination, u32 source, u32 count) {
    const u32 words = count / 4;
    for (u32 i = 0; i < words; ++i) k.w32(destination + 4 * i, k.r32(source + 4 * i));
    for (u32 i = 4 * words; i < count; ++i) k.w8(destination + i, k.r8(source + i));
    k.c.ecx = 0;
    return count;
}

// 0x42A070: the 2D image record's initialiser; nothing but the fields its
// caller writes is known of it, so the record starts zero.
template <class S>
u32 F_42a070(Ctx<S>& k, u32 record) {
    k.fill(record, 0, selection::kImageRecordBytes);
    return record;
}

}  // namespace vlrx86::body
