// The data packs built from the game executable image that the native
// runtime attaches: the event metadata, the stage-17 pack and the driving
// data (built once per installed image by a binding), and the course pack
// (descriptor table and course records, built while the game data loads).
// Their readers, and the one file-loader family every pack reader shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "install/driving_data.h"
#include "install/category_files.h"

namespace velora::platform {

inline constexpr std::uint32_t kStage17PackSize = 29996;
inline constexpr std::uint32_t kStage17RecordSize = 454;
inline constexpr std::uint32_t kDrivingPackSize = 12632;
inline constexpr std::uint32_t kDrivingHeaderSize = 192;
inline constexpr std::uint32_t kCoursePackHeaderSize = 48;
inline constexpr std::uint32_t kCourseBlobSize = 1820;
inline constexpr std::uint64_t kCoursePackLimit = 65536;

// Where the packs' tables stand in the image.
inline constexpr std::uint32_t kEventRecordsAddress = 0x599808;    // 410 x 24 bytes
inline constexpr std::uint32_t kEventFunctionsAddress = 0x59BE78;  // 128 x 20 bytes
inline constexpr std::uint32_t kGameModesAddress = 0x5995B4;       // 37 x 16 bytes
inline constexpr std::uint32_t kCourseDescriptorTable = 0x6A54E0;  // 66 descriptor addresses
inline constexpr std::uint32_t kCourseWordsAddress = 0x6A55E8;     // 77 course words
inline constexpr std::uint32_t kDrivingArenaAddress = 0x5E3140;
inline constexpr std::uint32_t kDrivingSelectorAddress = 0x5E3050;
inline constexpr std::uint32_t kDrivetrainAAddress = 0x5E94D8;
inline constexpr std::uint32_t kDrivetrainBAddress = 0x5E9760;
inline constexpr std::uint32_t kDrivetrainCAddress = 0x5E9DF0;

// The fixed identity that every driving data pack carries at byte 104.
extern const std::array<std::uint8_t, 32> kDrivingSourceDigest;

// The opened "VLC78TBL" descriptor table followed by the course record blob
// (1,820 bytes in a valid pack). The table's entries point at the table's
// own descriptor copies, so every copy and move re-points them at the
// target's storage: a pack never refers into another pack.
struct CourseAssetPack {
    driving::PcCourseDescriptorPackR078 descriptors;
    std::vector<std::uint8_t> course_blob;

    CourseAssetPack() = default;
    CourseAssetPack(const CourseAssetPack& other);
    CourseAssetPack(CourseAssetPack&& other) noexcept;
    CourseAssetPack& operator=(const CourseAssetPack& other);
    CourseAssetPack& operator=(CourseAssetPack&& other) noexcept;
    ~CourseAssetPack() = default;
};

// One stage's two tables, in the order of the course descriptors.
struct Stage17AssetRecord {
    std::uint32_t token_a = 0;
    std::array<std::uint8_t, 96> table_a{};
    std::uint32_t token_b = 0;
    std::array<std::uint8_t, 350> table_b{};
};

struct Stage17AssetPack {
    std::array<Stage17AssetRecord, 66> records{};
    std::uint32_t payload_crc = 0;
};

// The packs of the installed image. Valid from the end of the first
// successful build for the rest of the process; a build that fails leaves
// the earlier packs published and intact.
extern const std::uint8_t* EmbeddedEventMetadata;
extern std::size_t EmbeddedEventMetadataSize;
extern const std::uint8_t* EmbeddedStage17Assets;
extern std::size_t EmbeddedStage17AssetsSize;
extern const std::uint8_t* EmbeddedDrivingData;
extern std::size_t EmbeddedDrivingDataSize;

// Builds "VLREVT2", "VLRS17P1" and "VLRDRV1" from the installed image and
// publishes them. Registered as an image binding. Throws std::runtime_error
// when the image does not hold consistent tables.
void build_exe_packs();

// Unpublishes the packs, as in a fresh process; for tests that run one
// after another in one process.
void exe_packs_reset_for_tests();

// Builds the "VLRCRS3" course pack from the installed image and the course
// record blob (Scripts/bin/csc_data_cvt.bin). `out` is cleared first.
bool build_course_asset_pack(const std::vector<std::uint8_t>& blob, std::vector<std::uint8_t>& out,
                             std::string* error = nullptr);

// Readers. `error` is cleared on entry and receives the first failed
// check's message; `pack` changes only on success.
bool parse_course_asset_pack(const std::uint8_t* data, std::uint64_t size, CourseAssetPack& pack,
                             std::string* error = nullptr);
bool parse_stage17_asset_pack(const std::uint8_t* data, std::uint64_t size, Stage17AssetPack& pack,
                              std::string* error = nullptr);
bool parse_driving_data_pack(const std::uint8_t* data, std::uint64_t size, DrivingDataPack& pack,
                             std::string* error = nullptr);

bool load_course_asset_pack_file(const char* path, CourseAssetPack& pack, std::string* error = nullptr);
bool load_stage17_asset_pack_file(const char* path, Stage17AssetPack& pack, std::string* error = nullptr);
bool load_driving_data_pack_file(const char* path, DrivingDataPack& pack, std::string* error = nullptr);

// The standard CRC-32 (reflected, initial value and final inversion all
// ones) the pack builders write and the readers check.
std::uint32_t pack_crc32(const std::uint8_t* data, std::uint64_t size);

// The file-loader family: each member differs only in its size bounds and
// the five messages below.
struct PackFileRule {
    std::uint64_t min_size = 0;
    std::uint64_t max_size = 0;
    const char* null_path = "";
    const char* cannot_open = "";
    const char* cannot_size = "";
    const char* size_refused = "";
    const char* short_read = "";
};

// Reads the whole file into `out` (replaced only on success). The caller
// hands the bytes to its parser; `error` is cleared on entry.
bool read_pack_file(const char* path, const PackFileRule& rule, std::vector<std::uint8_t>& out, std::string* error);

}  // namespace velora::platform
