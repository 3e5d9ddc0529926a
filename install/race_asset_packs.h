// The races file (Scripts/bin/Races.bin: 94 race records, each linked to
// the course records of its route) and the race-assignment file (the 40
// race keys the menus offer) as the runtime holds them, the race queries
// answered from them, the frontend's request-course tables, the licence
// progress tables and the course field query.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

inline constexpr std::uint32_t kRaceRecordCount = 94;
inline constexpr std::uint32_t kRaceRecordSize = 68;
inline constexpr std::uint32_t kRaceAssignmentCount = 40;
inline constexpr std::uint32_t kCourseRecordSize = 120;
inline constexpr std::uint64_t kRacesFileLimit = 2097152;
inline constexpr std::uint64_t kRaceAssignmentFileLimit = 65536;

struct RaceAssetPack {
    std::vector<std::uint8_t> bytes;   // a private copy of the whole file
    std::uint64_t records_offset = 0;  // of the "Races" records
    std::uint32_t count = 0;           // 94 in a valid pack
};

struct RaceAssignmentPack {
    std::vector<std::uint32_t> keys;
    std::uint32_t count = 0;  // 40 in a valid pack
};

struct RaceCourseSelection {
    std::uint32_t race_index = 0;  // 0..93
    std::uint32_t kind = 0;        // the race record's kind word
    std::uint32_t count = 0;       // course records, 1..15
    std::vector<std::uint8_t> records;
};

struct FrontendCourseTable {
    std::vector<std::uint8_t> records;  // 120 bytes each
    std::uint32_t count = 0;
};

struct LicenseProgressTables {
    std::array<std::uint8_t, 40> race_counts{};  // races carrying each slot's key
    std::array<std::uint32_t, 45> championship_types{};  // word 7 of request tables 0..2, 15 records each
    std::array<std::uint8_t, 4> flags{};
    std::uint32_t mode = 0;
};

// Parsers clear `error` first and change `pack` only on success.
bool parse_race_asset_pack(const std::uint8_t* data, std::uint64_t size, RaceAssetPack& pack,
                           std::string* error = nullptr);
bool load_race_asset_pack_file(const char* path, RaceAssetPack& pack, std::string* error = nullptr);
bool parse_race_assignment_pack(const std::uint8_t* data, std::uint64_t size, RaceAssignmentPack& pack,
                                std::string* error = nullptr);
bool load_race_assignment_pack_file(const char* path, RaceAssignmentPack& pack, std::string* error = nullptr);

// The target of the relocation entry at `location`, when one exists and
// its target lies inside the file.
bool race_asset_pointer(const RaceAssetPack& pack, std::uint32_t location, std::uint32_t& target);

// Queries answer false (or 0) without a message.
bool race_course_select_4965a0(const RaceAssetPack& pack, std::uint32_t key, std::uint32_t variant,
                               RaceCourseSelection& selection);
bool race_record_type(const RaceAssetPack& pack, std::uint32_t key, std::uint32_t variant, std::uint32_t& type);
// The one count of 0x495930: its other entries (the runtime's race category
// record, the network row) only choose the key. 0 unless the pack is loaded.
std::uint32_t race_count_with_key_495930(const RaceAssetPack& pack, std::uint32_t key);
bool race_menu_choice_4eeb50(const RaceAssetPack& races, const RaceAssignmentPack& assignment, std::uint32_t slot,
                             std::uint32_t choice, std::uint32_t& key, std::uint32_t& variant);
bool race_menu_type_4958c0(const RaceAssetPack& races, const RaceAssignmentPack& assignment, std::uint32_t slot,
                           std::uint32_t variant, std::uint32_t& type);

// Request-course table `index`: 0 "Request_Course_SP", 1
// "Request_Course_VLR", 2 "Req_Course_MIX_PS2", 3 "Req_Course_MIX_PSP".
bool parse_frontend_course_table(std::uint32_t index, const std::uint8_t* data, std::uint64_t size,
                                 FrontendCourseTable& table, std::string* error = nullptr);

// With a mode other than 32 the tables are zero but for the mode. `out`
// changes only when the answer is true.
bool frontend_license_progress_tables(const RaceAssetPack* races, const RaceAssignmentPack* assignment,
                                      const std::array<FrontendCourseTable, 4>& tables, std::uint32_t mode,
                                      LicenseProgressTables& out);

// Field 0..15 of a course record pair; a field above 15 gives 0.
bool course_field_44c220(const std::uint8_t* first, std::uint64_t first_size, const std::uint8_t* second,
                         std::uint64_t second_size, std::uint32_t field, std::uint32_t& value);

}  // namespace velora::platform
