// The game's traffic records as this module reads them: guest addresses of
// the globals and tables, field offsets of the records and their sizes, all
// in one place so that every routine of the module names a field the same
// way. The layouts are the game's own; the checks below keep the offsets
// inside their records and the tables where the game's code expects them.
#pragma once

#include <cstdint>

namespace velora::platform::traffic_module::rec {

using u32 = std::uint32_t;

// ---- Event slots ---------------------------------------------------------
inline constexpr u32 kSlotCount = 410;           // also "no slot"
inline constexpr u32 kNoSlot = 410;
inline constexpr u32 kSlotFlags = 0x79FB48;      // + slot: bits 0-1 status (2 running)
inline constexpr u32 kSlotRecords = 0x799B30;    // 60-byte records
inline constexpr u32 kSlotRecordBytes = 60;
inline constexpr u32 kSlotWork = 0x799B38;       // + 60 slot: the slot's work pointer
inline constexpr u32 kPlayerSlot = 8;
inline constexpr u32 kPlayerWork = kSlotWork + kSlotRecordBytes * kPlayerSlot;  // 0x799D18
inline constexpr u32 kManagerSlot = 390;
inline constexpr u32 kManagerFlags = kSlotFlags + kManagerSlot;  // 0x79FCCE
inline constexpr u32 kCarCount = 24;             // cars 0..23 in slots 8..31
inline constexpr u32 work_of_slot(u32 slot) { return kSlotWork + kSlotRecordBytes * slot; }
static_assert(kPlayerWork == 0x799D18);
static_assert(kManagerFlags == 0x79FCCE);
static_assert(kSlotWork == kSlotRecords + 8);

// ---- Game state words ----------------------------------------------------
inline constexpr u32 kRacingCount = 0x680AD4;    // racing-car count (8, 6 or 4), also read as the traffic count
inline constexpr u32 kFurtherCount = 0x680AD8;
inline constexpr u32 kGameMode = 0x780258;       // race variant word
inline constexpr u32 kRaceState = 0x78026C;      // 16 while racing
inline constexpr u32 kCourseSet = 0x78024C;
inline constexpr u32 kRivalTuning = 0x64DF64;    // pointer: f32 +16, +20
inline constexpr u32 kRandomSeeds = 0x6A4E2C;    // u32 per stream

// ---- Car work (4,336 bytes) ----------------------------------------------
namespace car {
inline constexpr u32 kBytes = 4336;
inline constexpr u32 kSlot = 0;            // u32 event slot
inline constexpr u32 kFlagsA = 4;          // u32; bit 0 player-driven, bit 5 racer
inline constexpr u32 kFlagsB = 8;          // u32; bit 0 car off
inline constexpr u32 kFlagsC = 12;         // u32
inline constexpr u32 kPlayerNumber = 16;   // u8
inline constexpr u32 kModel = 17;          // u8
inline constexpr u32 kModelByte = 18;      // u8
inline constexpr u32 kX = 20, kY = 24, kZ = 28;
inline constexpr u32 kPitch = 44, kYaw = 46, kRoll = 48;  // s16
inline constexpr u32 kProbe = 92;          // 16-byte road probe
inline constexpr u32 kCourseType = 92;     // u32
inline constexpr u32 kBranch = 96;         // u32
inline constexpr u32 kPosition = 100;      // s16 course position (section)
inline constexpr u32 kLane = 102;          // s8
inline constexpr u32 kStageKey = 104;      // u32
inline constexpr u32 kMatrix = 112;        // 64 bytes
inline constexpr u32 kPrevProbe = 388;     // 16 bytes
inline constexpr u32 kSpeed = 452;         // f32
inline constexpr u32 kRoadIndex = 560;     // u32
inline constexpr u32 kRoadWord = 604;      // u16; bits 0x110 a ranking point
inline constexpr u32 kFirstPosition = 606; // u16
inline constexpr u32 kRoutePosition = 608; // u16 course position along the route
inline constexpr u32 kViewDepth = 768;     // f32
inline constexpr u32 kNext = 788, kPrevious = 792;
inline constexpr u32 kState = 804;         // u32 car state
inline constexpr u32 kPassCounter = 810;   // u8
inline constexpr u32 kLeaveTimer = 2916;   // s16
inline constexpr u32 kProgress = 3012;     // f32 whole plus fraction
inline constexpr u32 kFraction = 3036;     // f32
inline constexpr u32 kDistance = 3104;     // s32 distance to the player
inline constexpr u32 kAttribute = 3125;    // u8
inline constexpr u32 kPlace = 3126, kPreviousPlace = 3127;    // u8
inline constexpr u32 kRacerIndex = 3128;   // s8
inline constexpr u32 kOrder = 3136, kPreviousOrder = 3137;    // u8
inline constexpr u32 kFlagsD = 3164;       // u32; bit 0 leaving
inline constexpr u32 kNetProgress = 4176;  // f32
inline constexpr u32 kLine2 = 4224, kLine2End = 4236;  // f32 x 3 each
inline constexpr u32 kLine1 = 4248, kLine1End = 4260;
static_assert(kLine1End + 12 <= kBytes);
static_assert(kFlagsD + 4 <= kBytes && kNetProgress + 4 <= kBytes);
}  // namespace car

// ---- Road probe (16 bytes) -------------------------------------------------
namespace probe {
inline constexpr u32 kBytes = 16;
inline constexpr u32 kCourseType = 0;   // u32
inline constexpr u32 kBranch = 4;       // u32
inline constexpr u32 kPosition = 8;     // s16
inline constexpr u32 kLane = 10;        // u8
inline constexpr u32 kStageKey = 12;    // u32
static_assert(car::kProbe + kPosition == car::kPosition && car::kProbe + kStageKey == car::kStageKey);
}  // namespace probe

// ---- Traffic work and globals --------------------------------------------
inline constexpr u32 kFrameCounter = 0x802E08;
inline constexpr u32 kPairTable = 0x802AF0;     // f32 by slot words (24 a + b)
inline constexpr u32 pair_entry(u32 a, u32 b) { return kPairTable + 4 * (24 * a + b); }
static_assert(pair_entry(8, 8) == 0x802E10 && pair_entry(31, 31) == 0x80370C);
inline constexpr u32 kLeadFlag = 0x8037B8;
inline constexpr u32 kLiveList = 0x803750;
inline constexpr u32 kWrapLength = 0x804388;    // s16
inline constexpr u32 kLeader = 0x64E190, kLast = 0x64E194;  // s32 racer indexes

// ---- Density and speed records -------------------------------------------
namespace density {
inline constexpr u32 kRecord = 0x84CAB4;
inline constexpr u32 kBytes = 12;
inline constexpr u32 kRegions = 0x84BD08;       // 8 rows of 12 bytes
inline constexpr u32 kRegionRows = 8;
inline constexpr u32 kConstantRow = 0x6A5DC4;
inline constexpr u32 kCount = 4;                // s8
inline constexpr u32 kGap = 5;                  // s8
static_assert(kRegions + kBytes * kRegionRows == 0x84BD68);
}  // namespace density
namespace speed {
inline constexpr u32 kRecord = 0x84C6F8;
inline constexpr u32 kBytes = 70;               // 17 words and one u16
inline constexpr u32 kWords = 17;
inline constexpr u32 kRegions = 0x84BF60;       // 5 rows of 70 bytes
inline constexpr u32 kRegionRows = 5;
inline constexpr u32 kOverride = 0x84CC18;
static_assert(kWords * 4 + 2 == kBytes);
static_assert(kRecord + kBytes - 2 == 0x84C73C);
static_assert(kRegions + kBytes * kRegionRows == 0x84C0BE);
}  // namespace speed

// ---- Rival racers ----------------------------------------------------------
inline constexpr u32 kRacers = 0x80FB00;        // pointer to 160-byte records
inline constexpr u32 kRacerCount = 0x80FB04;
inline constexpr u32 kRivalRace = 0x80FB0C;     // pointer to the rival-race object
inline constexpr u32 kSpawned = 0x80FB14;
inline constexpr u32 kRankFilled = 0x80FB18;
inline constexpr u32 kRankList = 0x80FB1C;      // pointer to 20-byte entries
inline constexpr u32 kRankRows = 0x80FB20;      // pointer to 28-byte rows
inline constexpr u32 kRowsSorted = 0x80FB24;
inline constexpr u32 kRankCount = 0x80FB2C;
inline constexpr u32 kKeyList = 0x80FB30;       // pointer to 8-byte entries
namespace racer {
inline constexpr u32 kBytes = 160;
inline constexpr u32 kWhole = 60;          // u32
inline constexpr u32 kPosition = 64;       // f32
inline constexpr u32 kSpeed = 68;          // f32
inline constexpr u32 kDistance = 72;       // s32
inline constexpr u32 kSlot = 76;           // s32
inline constexpr u32 kActive = 84;         // u32
inline constexpr u32 kRanked = 108;        // u32
inline constexpr u32 kRankIndex = 112;     // u8
inline constexpr u32 kAttribute2 = 114, kAttribute3 = 115;  // u8
inline constexpr u32 kPlace = 116, kOrder = 117, kAttribute1 = 118;  // u8
inline constexpr u32 kBlock = 120;
inline constexpr u32 kKey = 152;           // u32
static_assert(kKey + 4 <= kBytes);
}  // namespace racer
namespace rank_entry {  // the rank list
inline constexpr u32 kBytes = 20;
inline constexpr u32 kWhole = 0, kFraction = 4, kSum = 8, kDistance = 12, kIndex = 16;
}  // namespace rank_entry
namespace row {  // the ranking rows
inline constexpr u32 kBytes = 28;
inline constexpr u32 kFirst = 0, kSecond = 4, kPlayer = 8, kId = 16, kAttributes = 17, kValue = 20, kAddress = 24;
inline constexpr std::uint8_t kFree = 0xFF;
static_assert(kAddress + 4 == kBytes);
}  // namespace row
namespace key_entry {
inline constexpr u32 kBytes = 8;
}
inline constexpr u32 kPlayerBlock = 0x7C23E0;

// ---- Progress scratch --------------------------------------------------------
// The course progress keeps its own 24 words below the scratch stack's top.
namespace progress {
inline constexpr u32 kFirst = 0x7FFC3FA0;
inline constexpr u32 kWords = 24;
inline constexpr u32 kLinePoint = 0x7FFC3FAC, kPoint = 0x7FFC3FB8, kDirection = 0x7FFC3FC4;
inline constexpr u32 kFoot1 = 0x7FFC3FD0, kFoot2 = 0x7FFC3FDC;
inline constexpr u32 kOffset1 = 0x7FFC3FE8, kOffset2 = 0x7FFC3FF4;
static_assert(kFirst + 4 * kWords == 0x7FFC4000);
static_assert(kOffset2 + 12 == kFirst + 4 * kWords);
}  // namespace progress

// ---- Request manager ---------------------------------------------------------
namespace requests {
inline constexpr u32 kBlock = 0x7F9460;
inline constexpr u32 kBlockBytes = 0x7700;
inline constexpr u32 kNetwork = 0x7F94C0;
inline constexpr u32 kCopyFlag = 0x7F94C8, kCopySource = 0x7F94D0, kCopyTarget = 0x7FEC70;
inline constexpr u32 kLoadData = 0x7F9500, kLoadFile = 0x7F9504, kLoadState = 0x7F9508;
inline constexpr u32 kStarted = 0x7F9564;  // + 4 n: course id of script n
inline constexpr u32 kSelector = 0x7F959C, kCourseId = 0x7F95A0, kTakeBack = 0x7F95A8;
inline constexpr u32 kPendingKey = 0x7F95C8, kPendingLevel = 0x7F95CC, kStartCount = 0x7F95D0;
inline constexpr u32 kHeap = 0xD000000;
inline constexpr u32 kHeapRange = 0x800000;
inline constexpr u32 kPathBlock = kHeap + kHeapRange - 256;  // 0xD7FFF00, a mapping of its own
inline constexpr u32 kPathBytes = 256;
inline constexpr u32 kScriptNames = 0x64EF38;  // 66 string addresses
inline constexpr u32 kCourseIds = 66;
static_assert(kBlock + kBlockBytes == 0x800B60);
static_assert(kPathBlock == 0xD7FFF00);
static_assert(kStartCount < kBlock + kBlockBytes && kCopyTarget < kBlock + kBlockBytes);
}  // namespace requests

}  // namespace velora::platform::traffic_module::rec
