// The robots' display and race state (a robot's character with its two hand
// models under its matrix, the race-start reset of the robots' words, the
// horizontal direction between two points, the sort's comparison), the
// motion globals set around the robots' pose and save walks, and the car
// display's reflection textures and model draws under a car's matrix.
#pragma once

#include <cstdint>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace robots_shown {
inline constexpr u32 kPushLoad = 0x409F90, kPop = 0x40A010, kBatch = 0x4052B0, kFlush = 0x4052C0;
inline constexpr u32 kBoneWork = 0x514EB0, kPose = 0x514280, kBones = 0x513D10, kHand = 0x513E40;
inline constexpr u32 kDisplay = 0x514AC0, kNetworkNumber = 0x455C10, kUnitLength = 0x40EEB0;
inline constexpr u32 kCharacters = 0x82F5F0, kCharacterSize = 164, kMotions = 0x82F388;
inline constexpr u32 kDisplays = 0x8577D8, kDisplaySize = 96;
inline constexpr u32 kHandBoneA = 80, kHandBoneB = 84, kHandModelA = 88, kHandModelB = 92;
inline constexpr u32 kNumber = 0, kFlags = 4, kKind = 8, kMatrix = 16;
inline constexpr u32 kShown = 0x8000, kHiddenField = 2;
inline constexpr u32 kModeWord = 0x780258, kTrafficCount = 0x680AD4;
inline constexpr u32 kRecords = 0x82F120, kRecordSize = 32, kRecordCount = 8, kCarWords = 0x82F0F0;
inline constexpr u32 kLimitA = 0x5B3A1C, kLimitB = 0x628150;

// Car display.
inline constexpr u32 kReflection = 0x414040, kSetTexture = 0x406680, kLoaded = 0x499BA0, kMissionType4 = 0x4962A0;
inline constexpr u32 kModelSlots = 0x5B2FE4, kModelSlotSize = 8, kPairs = 0x5B3CB8, kModelIndexes = 44;
inline constexpr u32 kSharedSlot = 0xE0014, kPlayerWork = 0x799D18;
inline constexpr u32 kEndingDraw = 0x469FF0, kSelectDraw = 0x46A560, kLight = 0x4082B0, kEnvironment = 0x40D840;
inline constexpr u32 kCarMatrix = 176, kLightFactor = 88, kSceneLight = 2;

template <class S>
u32 model_of(Ctx<S>& k, u32 work) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(work + car::kModel))));
}
}  // namespace robots_shown

// 0x514AC0: one robot's character and its two hands under the robot's
// matrix (ECX the display record); nothing for a robot not shown.
template <class S>
void F_514ac0(Ctx<S>& k, kit::Ecx record, u32 robot) {
    using namespace robots_shown;
    const u32 d = record, p = robot;
    const u32 f = k.r32(p + kFlags);
    if ((f & kShown) == 0 || ((f >> 2) & 3) == kHiddenField) return;
    const u32 c = kCharacters + kCharacterSize * k.r32(p + kNumber);
    k.external(kPushLoad, p + kMatrix);
    k.external(kBatch);
    const u32 bones = k.external(kBoneWork, p, 0u, 0xFFFFFFFFu);
    k.external(kPose, c, k.r32(kMotions + 4 * k.r32(p + kKind)), bones);
    k.external(kBones, c);
    k.external(kHand, c, k.r32(d + kHandBoneA), k.r32(d + kHandModelA));
    k.external(kHand, c, k.r32(d + kHandBoneB), k.r32(d + kHandModelB));
    k.external(kFlush);
    k.external(kPop);
}

// 0x487910: the robot drawn with its own display record.
template <class S>
void F_487910(Ctx<S>& k, u32 robot) {
    using namespace robots_shown;
    (void)k.template method<kDisplay>(kDisplays + kDisplaySize * k.r32(robot + kNumber), robot);
}

// 0x488340: the robots' race state at the start of a race of mode 3 or 4.
template <class S>
void F_488340(Ctx<S>& k) {
    using namespace robots_shown;
    const u32 mode = k.r32(kModeWord);
    if (mode != 3 && mode != 4) return;
    const u32 g = k.external(kNetworkNumber);
    k.w32(0x82F248, g != 1 ? 1 : 0);
    if (g == 1 || g == 4) k.w32(0x82F248, 0);
    k.w32(0x82F24C, 0);
    k.w32(0x82F348, 0);
    for (u32 r = kRecords; r < kRecords + kRecordSize * kRecordCount; r += kRecordSize) {
        k.w32(r, 0), k.w32(r + 4, 0), k.w32(r + 16, 0xFFFFFFFFu), k.w32(r + 20, 0), k.w16(r + 24, 0), k.w32(r + 28, 0);
    }
    k.w32(0x82F254, 0xFFFFFFFFu);
    const i32 d = static_cast<i32>(k.r32(kTrafficCount));
    for (const u32 a : {0x82F250u, 0x82F224u, 0x82F110u, 0x82F5C8u, 0x82F5C4u}) k.w32(a, 0);
    k.w16(0x82F230, 0);
    k.w16(0x82F22C, 0);
    k.w8(0x82F118, 0);
    k.w16(0x82F2F0, 0);
    k.w16(0x82F260, 0);
    for (const u32 a : {0x82F5D0u, 0x82F25Cu, 0x82F220u}) k.w32(a, 0);
    k.w32(0x82F338, 600);
    k.w32(0x82F114, 0);
    for (i32 i = 0; i < d; ++i) k.w32(kCarWords + 4 * static_cast<u32>(i), 0);
    k.w32(0x82F33C, k.r32(kLimitA));
    k.w32(0x82F244, 0);
    k.w32(0x82F370, 0);
    k.w32(0x82F340, k.r32(kLimitB));
}

// 0x487790: the unit direction from the second point to the first in the
// ground plane; its z the image's 1.0 when the length is exactly the image's
// 0.0 (equal points).
template <class S>
void F_487790(Ctx<S>& k, float x1, float z1, float x2, float z2, u32 px, u32 pz) {
    using namespace robots_shown;
    kit::Locals v(k.c, 12);
    const u32 d = v.at(0);
    k.wf(d, x1 - x2);
    k.wf(d + 4, 0.0f);
    k.wf(d + 8, z1 - z2);
    const double length = k.external_st0(kUnitLength, d);
    k.w32(px, k.r32(d));
    k.w32(pz, length == static_cast<double>(k.rf(car::kTiny)) ? k.r32(car::kUnit) : k.r32(d + 8));
}

// 0x487920: -1 when the first word is less than the second, else 0 (never
// above); ECX the second.
template <class S>
u32 F_487920(Ctx<S>& k, u32 a, u32 b) {
    const u32 second = k.r32(b);
    k.c.ecx = second;
    return static_cast<i32>(k.r32(a)) < static_cast<i32>(second) ? 0xFFFFFFFFu : 0;
}

// 0x46BB90: the player's car model takes the car reflection texture.
template <class S>
void F_46bb90(Ctx<S>& k) {
    using namespace robots_shown;
    const u32 w = k.r32(kPlayerWork);
    const u32 t = k.external(kReflection);
    (void)k.template call<kSetTexture>(k.r32(kModelSlots + kModelSlotSize * model_of(k, w)), t);
}

// 0x477ED0: every loaded model with a slot in the pairs table takes the
// reflection texture, and the shared slot outside modes 0 and 7 to 9 and
// missions of type 4. The pair search has no end of its own.
template <class S>
void F_477ed0(Ctx<S>& k) {
    using namespace robots_shown;
    const u32 mode = k.r32(kModeWord);
    for (u32 i = 0; i < kModelIndexes; ++i) {
        if (k.external(kLoaded, i) == 0) continue;
        u32 p = kPairs;
        for (;; p += 8) {
            const i32 key = static_cast<i32>(k.r32(p));
            if (key >= 0 && static_cast<u32>(key) == i) break;
        }
        const u32 slot = k.r32(p + 4);
        (void)k.template call<kSetTexture>(slot, k.external(kReflection));
    }
    if (mode != 0 && (k.external(kMissionType4) & 0xFF) == 0 && (mode < 7 || mode > 9))
        (void)k.template call<kSetTexture>(kSharedSlot, k.external(kReflection));
}

// 0x46C060: a car's model by the ending screens' draw under its matrix; the
// pop's answer is the routine's.
template <class S>
kit::Tail F_46c060(Ctx<S>& k, u32 w) {
    using namespace robots_shown;
    k.external(kPushLoad, w + kCarMatrix);
    k.external(kEndingDraw, w, model_of(k, w));
    return k.template jump<kPop>();
}

// 0x46C090: a car's model by the car-select draw under a scene light
// brightened by the car's light factor, the light put back and the
// environment set up again with 2 over the routine's own argument word.
template <class S>
kit::Tail F_46c090(Ctx<S>& k, u32 w) {
    using namespace robots_shown;
    using velora::driving::X87;
    const u32 l = k.external(kLight, kSceneLight, 0u, 0u);
    u32 kept[4];
    for (u32 i = 0; i < 4; ++i) kept[i] = k.r32(l + 8 + 4 * i);
    const float f = k.rf(w + kLightFactor);
    for (u32 i = 0; i < 3; ++i) k.wf(l + 8 + 4 * i, (X87(k.rf(l + 8 + 4 * i)) * X87(f)).stored());
    k.external(kEnvironment, kSceneLight);
    k.external(kPushLoad, w + kCarMatrix);
    k.external(kSelectDraw, w, model_of(k, w), 0.0f);
    k.external(kPop);
    for (u32 i = 0; i < 4; ++i) k.w32(l + 8 + 4 * i, kept[i]);
    k.w32(k.entry_esp + 4, kSceneLight);
    return k.template jump<kEnvironment>();
}

namespace robots_shown {
inline constexpr u32 kWalkMode = 0x85B2E8, kBlend = 0x85B2BC, kBase = 0x85B2D4, kSecondsPerFrame = 0x6280E8;
inline constexpr u32 kPushIdentity = 0x409F30, kPoseWalk = 0x51B420, kSaveWalk = 0x51B260;
inline constexpr u32 kPlain = 0, kBlended = 2, kSave = 4, kRootBone = 28, kWalkWord = 22;

// The pose walk from the skeleton's root at frame `frame`, the base
// position cleared and an identity matrix pushed; the caller pops it.
template <class S>
void pose_walk(Ctx<S>& k, u32 block, float frame) {
    for (u32 i = 0; i < 3; ++i) k.wf(kBase + 4 * i, 0.0f);
    k.external(kPushIdentity);
    k.external(kPoseWalk, k.r32(block + kRootBone), frame * k.rf(kSecondsPerFrame), k.r16(block + kWalkWord));
}
}  // namespace robots_shown

// 0x51B650: the pose walk blended toward the saved pose by `blend`; the
// factor is written, and the mode set and put back, with no skeleton too.
template <class S>
void F_51b650(Ctx<S>& k, u32 block, float frame, u32 blend) {
    using namespace robots_shown;
    k.w32(kWalkMode, kBlended);
    k.w32(kBlend, blend);
    if (block != 0) {
        pose_walk(k, block, frame);
        k.external(kPop);
    }
    k.w32(kWalkMode, kPlain);
}

// 0x51B6D0: the plain pose walk; it ends in the pop.
template <class S>
kit::Tail F_51b6d0(Ctx<S>& k, u32 block, float frame) {
    using namespace robots_shown;
    k.w32(kWalkMode, kPlain);
    if (block == 0) return k.done(k.c.eax);
    pose_walk(k, block, frame);
    return k.template jump<kPop>();
}

// 0x51B3F0: the save walk. A null skeleton block would read its root from
// address 28: it is refused before the mode changes.
template <class S>
void F_51b3f0(Ctx<S>& k, u32 block) {
    using namespace robots_shown;
    if (block == 0) kit::fault_text(k.c, k.x86, "save walk of a null skeleton block");
    k.w32(kWalkMode, kSave);
    k.external(kSaveWalk, k.r32(block + kRootBone));
    k.w32(kWalkMode, kPlain);
}

}  // namespace vlrx86::body
