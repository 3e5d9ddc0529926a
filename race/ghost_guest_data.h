// The ghost and recorded-car state in guest memory as named places: the
// ghost globals, the ghost record, the recorded-car record, pool and slots,
// and the records work. The native ghost runtime and the translated ghost
// and recorded-car routines read and write the same bytes, so both take
// their addresses and offsets from here.
#pragma once

#include <cstdint>

namespace velora::platform {

inline constexpr std::uint32_t kGhostRecordSize = 40108;
inline constexpr std::uint32_t kGhostMagic = 0x544F484E;  // "NHOT"
inline constexpr std::uint32_t kRecordMagic = 0x544F4851;  // "QHOT"
inline constexpr std::uint32_t kCarRecordSize = 4052;
inline constexpr std::uint32_t kGhostCrcTable = 0x5A27D8;

namespace ghost_data {
// Ghost globals.
inline constexpr std::uint32_t kSaveHandle = 0x7F8D80, kBestLatched = 0x7F8EF0, kPacketCounter = 0x7F8EF4;
inline constexpr std::uint32_t kBestCarModel = 0x7F91D0, kBestCarVariant = 0x7F9204, kBestDriverName = 0x7F9208;
inline constexpr std::uint32_t kLoadedGhosts = 0x7F9224, kRecordingGhost = 0x7F9228;
inline constexpr std::uint32_t kGhostRaceKind = 0x7F92B8, kBestKept = 0x7F92BC, kSaveSlotOpen = 0x7F92C0;
inline constexpr std::uint32_t kSavePending = 0x7F92C4, kSealHold = 0x7F8EF8;
inline constexpr std::uint32_t kRecordingName = 0x830C10, kGhostPathCourse = 0x64BFED;
// Ghost record fields.
inline constexpr std::uint32_t kMagic = 0x000, kTotalTime = 0x004, kSectionTimes = 0x008, kPacketCount = 0x0F8;
inline constexpr std::uint32_t kCrc = 0x0FC, kLength = 0x100, kDriverName = 0x104, kCarModel = 0x11B;
inline constexpr std::uint32_t kCarVariant = 0x11C, kCourseCode = 0x11D;
inline constexpr std::uint32_t kPackets = 0x120, kHeadBytes = 288;
inline constexpr std::uint32_t kSectionRows = 15, kSectionColumns = 4;
// The heap block a seal takes its CRC in.
inline constexpr std::uint32_t kSealBlockBytes = 40448;
// Recorded-car records and their pool.
inline constexpr std::uint32_t kRecordPool = 0x813740, kPoolEntrySize = 2 * kCarRecordSize;
inline constexpr std::uint32_t kRecordVersion = 0x24, kRecordCarModel = 0x28, kRecordInitials = 0x2B;
inline constexpr std::uint32_t kRecordCarVariant = 0x31, kRecordVersionValue = 306;
inline constexpr std::uint32_t kDefaultInitials = 0x5B4490;
// Records work and its recorded-car slots.
inline constexpr std::uint32_t kSlots = 0x80FB48, kSlotSize = 164, kWorkWords = 578;
inline constexpr std::uint32_t kSlotRecord = 0x90, kSlotCarIndex = 0x9C, kSlotFreeRun = 0xA0;
inline constexpr std::uint32_t kBoundSlot = 0x810124, kRecordsState = 0x810128, kStepWords = 0x8101BC, kStepSize = 156;
inline constexpr std::uint32_t kBoundCar = 0x810438, kRecordsFrame = 0x81043C, kRecordsMode = 0x810444;
inline constexpr std::uint32_t kPlaybackResult = 0x81044C, kRaceSettingByte = 0x78024C;
// Car work fields a free-running recorded car changes.
inline constexpr std::uint32_t kCarFlags = 0x004, kCarModelByte = 0x011, kCarPosition = 0x014, kCarVelocity = 0x020;
inline constexpr std::uint32_t kCarAngles = 0x02C, kWheelAngleA = 0x040, kWheelAngleB = 0x044, kCarSection = 0x064;
inline constexpr std::uint32_t kPrevPosition = 0x16C, kPrevAngles = 0x17C, kCourseBase = 0x25E;
inline constexpr std::uint32_t kCourseProgress = 0x260, kPrevCourseProgress = 0x262;
inline constexpr std::uint32_t kPlayerCarWord = 0x799D18;
// The car model records of the image, and their wheel radius.
inline constexpr std::uint32_t kModelRecords = 0x650500, kModelRecordSize = 68, kWheelRadius = 0x08;
}  // namespace ghost_data

}  // namespace velora::platform
