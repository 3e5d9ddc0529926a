// The ghost module's translated routines: sealing the recording (its head,
// length and CRC-16), the questions about the three loaded ghosts, taking
// the third one over as the recording, the ghost save slot's open and write,
// and the end-of-race seal decision.
#pragma once

#include "bridge/translation_kit.h"
#include "race/ghost_guest_data.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace ghost_seals {
using namespace velora::platform::ghost_data;
using velora::platform::kGhostMagic;
using velora::platform::kGhostRecordSize;
inline constexpr u32 kCrcSeed = 0xFFFF, kMinFrames = 600, kPathBytes = 256;
inline constexpr u32 kRouteBit = 0x8000, kSpecialModels = 14;
// Callees.
inline constexpr u32 kRoute = 0x450320, kRaceTime = 0x451180, kSectionTime = 0x450610, kRaceFrames = 0x4505D0;
inline constexpr u32 kMalloc = 0x580253, kFree = 0x580BC2, kGhostLength = 0x4662F0, kCopy = 0x449A60, kCrc16 = 0x449A80;
inline constexpr u32 kSaveDecides = 0x465EC0, kRaceNumber = 0x48B320, kPlainSeal = 0x4665E0, kGuardedSeal = 0x4664B0;
inline constexpr u32 kPath = 0x466BE0, kSaveOpen = 0x416700, kSaveWrite = 0x4168D0, kSaveFlush = 0x4167F0;
inline constexpr u32 kMissionType4 = 0x4962A0, kNativeSeal = 0x4675F0;

// The steps both seals share; `guarded` adds the head's time, section
// times and packet count. The CRC covers the record as it then stands with
// its CRC word 0xFFFF. A heap that has no room for the work block gives the
// same CRC taken over the record itself, where the game would write
// through guest 0.
template <class S>
void seal(Ctx<S>& k, u32 race, bool guarded) {
    const u32 rec = k.r32(kRecordingGhost);
    for (u32 i = 0;; ++i) {
        const u8 b = k.r8(kRecordingName + i);
        k.w8(rec + kDriverName + i, b);
        if (b == 0) break;
    }
    k.w32(rec + kMagic, kGhostMagic);
    k.w8(rec + kCourseCode, (race & kRouteBit) != 0 ? k.external(kRoute) & 0xFF : race & 0xFF);
    if (guarded) {
        k.w32(rec + kTotalTime, k.external(kRaceTime, 1u));
        for (u32 r = 0; r < kSectionRows; ++r)
            for (u32 c = 0; c < kSectionColumns; ++c)
                k.w32(rec + kSectionTimes + 16 * r + 4 * c, k.external(kSectionTime, r, c));
        k.w32(rec + kPacketCount, k.r32(kPacketCounter));
    }
    const u32 block = k.external(kMalloc, kSealBlockBytes);
    const u32 length = k.external(kGhostLength, rec);
    k.w32(rec + kLength, length);
    if (block == 0) {
        k.w32(rec + kCrc, kCrcSeed);
        k.w32(rec + kCrc, k.external(kCrc16, rec, length) & 0xFFFF);
        return;
    }
    for (u32 i = 0; i < kSealBlockBytes; i += 4) k.w32(block + i, 0);
    k.template call<kCopy>(block, rec, kGhostRecordSize);
    k.w32(block + kCrc, kCrcSeed);
    const u32 crc = k.external(kCrc16, block, length) & 0xFFFF;
    k.w32(block + kCrc, crc);
    k.w32(rec + kCrc, crc);
    k.external(kFree, block);
}

template <class S>
bool is_ghost(Ctx<S>& k, u32 record) {
    return k.r32(record + kMagic) == kGhostMagic;
}
}  // namespace ghost_seals

// 0x4664B0: seals the recording when it holds packets and the race ran
// more than 600 frames, with its time, section times and packet count.
template <class S>
void F_4664b0(Ctx<S>& k, kit::Eax race) {
    using namespace ghost_seals;
    if (k.r32(k.r32(kRecordingGhost) + kPacketCount) == 0) return;
    if (static_cast<i32>(k.external(kRaceFrames)) <= static_cast<i32>(kMinFrames)) return;
    seal(k, race.value, true);
}

// 0x4665E0: seals the recording as it stands.
template <class S>
void F_4665e0(Ctx<S>& k, kit::Eax race) {
    ghost_seals::seal(k, race.value, false);
}

// 0x466D20: the driver name of loaded ghost i (the latched best ghost's
// while one is latched), 0 when there is none.
template <class S>
u32 F_466d20(Ctx<S>& k, u32 i) {
    using namespace ghost_seals;
    if (k.r8(kBestLatched) != 0) return kBestDriverName;
    const u32 loaded = k.r32(kLoadedGhosts);
    if (loaded == 0) return 0;
    const u32 g = loaded + kGhostRecordSize * i;
    return is_ghost(k, g) ? g + kDriverName : 0;
}

// 0x466D60: the car of loaded ghost i (a signed byte): its model, variant
// and whether the model is a special one (above 14).
template <class S>
u32 F_466d60(Ctx<S>& k, u32 i, u32 model_out, u32 variant_out, u32 special_out) {
    using namespace ghost_seals;
    const i32 index = static_cast<std::int8_t>(i & 0xFF);
    const u32 g = k.r32(kLoadedGhosts) + kGhostRecordSize * static_cast<u32>(index);
    if (!is_ghost(k, g)) return 0;
    if (model_out == 0) return 0;
    const bool latched = k.r8(kBestLatched) != 0;
    const u8 model = k.r8(latched ? kBestCarModel : g + kCarModel);
    const u8 variant = k.r8(latched ? kBestCarVariant : g + kCarVariant);
    k.w8(model_out, model);
    if (variant_out != 0) k.w8(variant_out, variant);
    if (special_out != 0) k.w8(special_out, static_cast<std::int8_t>(model) > static_cast<i32>(kSpecialModels) ? 1 : 0);
    return 1;
}

// 0x466DD0: in a ghost race, takes the third loaded ghost over as the
// recording and seals it when the save is to be made; AL 0 when that
// ghost is missing.
template <class S>
kit::Al F_466dd0(Ctx<S>& k) {
    using namespace ghost_seals;
    if (k.r32(kGhostRaceKind) == 0) return {1};
    const u32 loaded = k.r32(kLoadedGhosts);
    if (loaded == 0) return {0};
    const u32 third = loaded + 2 * kGhostRecordSize;
    if (!is_ghost(k, third)) return {0};
    if (k.external(kSaveDecides) == 0) return {1};
    const u32 rec = k.r32(kRecordingGhost);
    for (u32 i = 0; i < kGhostRecordSize; i += 4) k.w32(rec + i, k.r32(third + i));
    const u32 race = k.external(kRaceNumber);
    k.template call<kPlainSeal>(kit::Eax{race});
    k.w32(kSavePending, 0);
    return {1};
}

// 0x467760: opens the ghost save slot of the recording's course.
template <class S>
void F_467760(Ctx<S>& k, kit::Eax kind) {
    using namespace ghost_seals;
    Locals path(k.c, kPathBytes);
    const u32 course = k.r8(k.r32(kRecordingGhost) + kCourseCode);
    k.external(kPath, path.at(0), course, kind.value);
    k.w32(kSaveHandle, k.external(kSaveOpen, 0u, 0u, 0u, 0u, 0u, 0u, u32{k.r8(kGhostPathCourse)}));
}

// 0x4677B0: writes the recording into the open ghost save slot and flushes
// the save; the slot is not checked.
template <class S>
void F_4677b0(Ctx<S>& k, kit::Eax kind) {
    using namespace ghost_seals;
    Locals path(k.c, kPathBytes);
    const u32 course = k.r8(k.r32(kRecordingGhost) + kCourseCode);
    k.external(kPath, path.at(0), course, kind.value);
    const u32 rec = k.r32(kRecordingGhost);
    const u32 length = k.external(kGhostLength, rec);
    k.external(kSaveWrite, k.r32(kSaveHandle), rec, length);
    k.external(kSaveFlush);
}

// 0x467A50: at the race's end, outside a ghost race, seals the recording
// natively and then by the guarded seal when the save is to be made (a
// mission race of type 4 skips both); the save is then decided. When it is
// not to be made the pending mark stays.
template <class S>
kit::Al F_467a50(Ctx<S>& k) {
    using namespace ghost_seals;
    if (k.r32(kGhostRaceKind) != 0) return {1};
    if ((k.external(kMissionType4) & 0xFF) == 0) {
        if (k.external(kSaveDecides) == 0) return {1};
        k.external(kNativeSeal, kit::Eax{k.external(kRaceNumber)}, kRecordingName);
        k.template call<kGuardedSeal>(kit::Eax{k.external(kRaceNumber)});
    }
    k.w32(kSavePending, 0);
    return {1};
}

}  // namespace vlrx86::body
