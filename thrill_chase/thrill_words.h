// The Thrill Chase mode's guest words, named once for the control, the
// scheduler, the quest commands and the grading. The layout is the game's.
#pragma once

#include <cstdint>

namespace velora::platform::traffic_module::thrill {

using u32 = std::uint32_t;

// ---- Player car work fields --------------------------------------------
inline constexpr u32 kFlags = 0x4;          // bit 17, 19 hit, 20/22, 26
inline constexpr u32 kX = 0x14;
inline constexpr u32 kBranch = 0x5C;        // 0 on the main road
inline constexpr u32 kPosition = 0x64;      // s16
inline constexpr u32 kStage = 0x68;
inline constexpr u32 kSpeed = 0x1C4;        // f32
inline constexpr u32 kSpeedometer = 0x1F8;  // f32
inline constexpr u32 kWheels = 0x24C;       // four u32
inline constexpr u32 kIndex = 0x260;        // u16
inline constexpr u32 kStateFlags = 0x2A8;
inline constexpr u32 kHit = 0x2F0;
inline constexpr u32 kSlide = 0xD36;        // s8
inline constexpr u32 kPartner = 0xDD4;

// ---- Course object works ------------------------------------------------
inline constexpr u32 kFirstObject = 32, kObjectEnd = 308;
inline constexpr u32 kType = 0x5C;
inline constexpr u32 kHitTick = 0x3F8, kHitBy = 0x3FC;

// ---- Game words ----------------------------------------------------------
inline constexpr u32 kClock = 0x842110;        // f32 frame clock
inline constexpr u32 kRobot = 0x79F04C;        // passenger's robot work
inline constexpr u32 kNetObject = 0x7F9460;
inline constexpr u32 kNetGate = 0x7F95C4;
inline constexpr u32 kTrafficGate = 0x64E08C;
inline constexpr u32 kSpeedOverride = 0x84CC18;
inline constexpr u32 kPassCounters[2] = {0x84DF00, 0x84DF0C};

// ---- Mode work -----------------------------------------------------------
inline constexpr u32 kPhase = 0x7F1C38, kSine = 0x7F1C40;
inline constexpr u32 kPreviousScore = 0x7F1C3C;
inline constexpr u32 kStatPoints = 0x7F1C54, kStatHits = 0x7F1C58, kStatStart = 0x7F1C5A;
inline constexpr u32 kStatSlide = 0x7F1C5C, kStatSlideLast = 0x7F1C5E;
inline constexpr u32 kStatWheels = 0x7F1C60, kStatWheelsLast = 0x7F1C62;
inline constexpr u32 kVoiceRead = 0x7F1C64, kVoiceWrite = 0x7F1994, kVoiceEntries = 0x7F1998;
inline constexpr u32 kVoiceStart = 0x7F8B40;
inline constexpr u32 kShown = 0x7F1C80, kShownDirection = 0x7F1CAC;
inline constexpr u32 kTotal = 0x7F23C4;
inline constexpr u32 kKind = 0x7F2428, kQuest = 0x7F242C, kEntry = 0x7F2430;
inline constexpr u32 kLevelWithBonus = 0x7F2434;  // + 4 level; +0 the -1 word
inline constexpr u32 kLevelShown = 0x7F2448;      // + 4 level
inline constexpr u32 kLevelSoFar = 0x7F2460, kLevelSoFarShown = 0x7F2464, kLevelBase = 0x7F2468;
inline constexpr u32 kStartPosition = 0x7F246C, kFrames = 0x7F2470, kWord2474 = 0x7F2474;
inline constexpr u32 kRaceEndPaid = 0x7F2478, kLevelStage = 0x7F247C;
inline constexpr u32 kSpawnTable = 0x7F24B8, kSpawnCursor = 0x7F24BC, kSpawnNumber = 0x7F24C0,
                     kSpawned = 0x7F24C4;
inline constexpr u32 kTaken = 0x7F24C8, kRequestCount = 0x7F24CC;
inline constexpr u32 kFrameA = 0x7F24D0, kFrameB = 0x7F24D4, kFrameA2 = 0x7F24D8, kFrameB2 = 0x7F24DC;
inline constexpr u32 kLowestSpeed = 0x7F24E0, kNextEntry = 0x7F24E4, kPenalty = 0x7F24E8;
inline constexpr u32 kMishaps = 0x7F24EC, kMishapA = 0x7F24F4, kMishapB = 0x7F24F8, kMishapC = 0x7F24FC,
                     kWheelMishaps = 0x7F2500, kMishapD = 0x7F2504, kMishapE = 0x7F2508;
inline constexpr u32 kEscortSpeeds = 0x7F250C, kCooldown = 0x7F2510, kStartSpeed = 0x7F2514,
                     kMeanSpeed = 0x7F2518, kSpeedSum = 0x7F251C, kSpeedFrames = 0x7F2520;
inline constexpr u32 kDisplayCallback = 0x7F2524, kModeCallback = 0x7F2528;
inline constexpr u32 kLevels = 0x7F2548, kLevelBytes = 68;
inline constexpr u32 level_record(u32 level) { return kLevels + kLevelBytes * level; }

// ---- Other words of the mode ---------------------------------------------
inline constexpr u32 kMeterState = 0x7F19F8;
inline constexpr u32 kScore = 0x7F8AFC;
inline constexpr u32 kResultTimer = 0x7F8B28, kLastGrade = 0x7F8B2C, kResultValue = 0x7F8B30;
inline constexpr u32 kBranchFrames = 0x7F8B34;
inline constexpr u32 kBannerA = 0x7F8BB4, kBannerB = 0x7F8BB8, kBannerC = 0x7F8BBA;
// The request banner: bob countdown (A), bob phase (B) and its step (C)
// above; its sprites, timings, offsets and last matrix below.
inline constexpr u32 kBannerWithText = 0x7F8B48, kBannerPhase = 0x7F8B4C, kBannerTimer = 0x7F8B50;
inline constexpr u32 kBannerFrame = 0x7F8B54, kBannerText = 0x7F8B58;
inline constexpr u32 kBannerHold1 = 0x7F8B5C, kBannerHold2 = 0x7F8B5E;
inline constexpr u32 kBannerNumber = 0x7F8B60, kBannerStyle = 0x7F8B64, kBannerColour = 0x7F8B68;
inline constexpr u32 kBannerOffsetX = 0x7F8B6C, kBannerOffsetY = 0x7F8B70, kBannerMatrix = 0x7F8B74;
inline constexpr u32 kBannerBob = kBannerA, kBannerCleared = 0x7F8BB6;
inline constexpr u32 kIconAnchorX = 0x7F8BBC, kIconAnchorY = 0x7F8BC0;
inline constexpr u32 kBannerTextX = 0x5B02A4, kBannerTextY = 0x5B02A0, kBannerAnchorBase = 0x5B029C;
// Screen effects: sixteen 56-byte records, the active count and the next
// record to try.
inline constexpr u32 kEffects = 0x7F2038, kEffectBytes = 56, kEffectCount = 16;
inline constexpr u32 kEffectsActive = 0x7F8B20, kEffectsNext = 0x7F8B24;
// The thrill meter's twenty sprite records (0 the main sprite, 1..19 icons).
inline constexpr u32 kMeterX = 0x7F19FC, kMeterY = 0x7F1A00;
inline constexpr u32 kMeterRecords = 0x7F1A08, kMeterRecordBytes = 28;
inline constexpr u32 kMeterLevel = 0x7F1CA8;
inline constexpr u32 kAnimations = 0x5A9468;
inline constexpr u32 kPassengerLatched = 0x7F8BC8, kPassengerCar = 0x7F8BC4;

// ---- Game data -------------------------------------------------------------
inline constexpr u32 kBank0 = 0x5A94D8, kBank1 = 0x5AC818;
inline constexpr u32 kQuestBytes = 320, kEntryBytes = 10;
inline constexpr u32 kSpawnTables0 = 0x63EE68, kSpawnTables1 = 0x644C28;
inline constexpr u32 kSpeedReset = 0x6282BC;
inline constexpr u32 kCallback19 = 0x461940, kDisplay17 = 0x45CA70;

// ---- Game routines ---------------------------------------------------------
inline constexpr u32 kLevelOf = 0x44C940, kCourseNumber = 0x44DC50, kRaceOver = 0x44FF10;
inline constexpr u32 kSound = 0x424940, kNetWord = 0x55A930, kRandom = 0x580F40;

inline constexpr u32 kIdle = 3;

}  // namespace velora::platform::traffic_module::thrill
