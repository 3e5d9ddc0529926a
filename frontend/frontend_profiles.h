// The licence profiles: their defaults, their save files and the licence
// queries (unlock bits, group grades, completion, mission reward).
//
// Save files live in the save folder: License1.dat to License4.dat (one
// 1,036-byte licence record each) and common.dat (the 68,580-byte common
// block), each a 32-bit little-endian length followed by the payload. A file
// is valid only when its length word equals both the file's size less 4 and
// the record's size. A save writes and flushes "<file>.new", makes the
// current file the ".bak" (a hard link, or a flushed copy where links are
// not possible) without the file ever being absent, then renames ".new" over
// it: whatever step a save is cut short at, the old or the new record
// survives whole, in the file or its ".bak". A reload takes the ".bak" when
// the file is missing or invalid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "runtime/frontend_profile_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The file operations a save and a reload use; tests replace them to fail or
// cut a save short after any step. Every operation answers false, with
// `error` set to an errno value, when it fails.
class ProfileFileOps {
public:
    virtual ~ProfileFileOps() = default;
    // Reads the file when its size is at most `limit`; `size` receives the
    // file's size in every case it exists (bytes stay empty above the limit).
    // `missing` is set when there is no such file.
    virtual bool read(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
                      std::uint64_t& size, bool& missing, int& error) = 0;
    // Creates or truncates the file, writes the bytes and flushes them to
    // the disk.
    virtual bool write(const std::string& path, const std::uint8_t* data, std::size_t size, int& error) = 0;
    // Removes the file; a file that is not there counts as removed.
    virtual bool remove(const std::string& path, int& error) = 0;
    // Makes `to` a second name of `from` (which must exist; `to` must not).
    virtual bool link(const std::string& from, const std::string& to, int& error) = 0;
    // Puts `from` in place of `to` in one step.
    virtual bool rename(const std::string& from, const std::string& to, int& error) = 0;
    // Flushes the folder's entries to the disk.
    virtual bool sync_folder(const std::string& folder, int& error) = 0;
};

// The operations on the host's file system.
ProfileFileOps& profile_file_ops_posix();

// Writes `record` behind its u32 length as folder/name without ever leaving
// a half-written file in its place: the bytes go to name.new (flushed), a
// sound current file is kept as name.bak, name.new is renamed over name and
// the folder is flushed. `placed` turns true once the new file is in place;
// false, with `error` set to an errno value, when a step fails (ENOENT for
// an empty folder).
bool profile_save_file(ProfileFileOps& ops, const std::string& folder, const std::string& name,
                       const std::uint8_t* record, std::size_t record_size, int& error, bool& placed);

// The file names: "License1.dat" to "License4.dat" for slots 0 to 3, and
// "common.dat".
std::string frontend_license_file_name(std::uint32_t slot);
inline constexpr const char* kLicenseCommonFile = "common.dat";

// Checks one save file's bytes: true, with `payload` pointing just past the
// length word, when the length word equals `size` - 4 and `record_size`.
bool frontend_profiles_parse_file(const std::uint8_t* data, std::uint64_t size, std::uint64_t record_size,
                                  const std::uint8_t*& payload);

// The first frontend state: 1 when a stored licence is in use (bit 0 of its
// byte +1012), else 21.
std::uint32_t frontend_profiles_next_key(const FrontendProfiles& profiles);
// The report's "selected" (1 when the common block's active slot is 0 to 3)
// and "active" (the number of stored licences in use).
std::uint32_t frontend_profiles_selected(const FrontendProfiles& profiles);
std::uint32_t frontend_profiles_active(const FrontendProfiles& profiles);

// x86 0x4471A0: the default licence: every byte 0 (empty name, miles 0.0,
// unlock bits +40 to +189 clear, not in use) but the grade bytes +471 to
// +676 at 7 (no grade) and the 66 course words at 0x7777 (no request
// grade). A view under 1,036 bytes raises its range error.
void frontend_license_reset_4471a0(driving::Bytes licence);

// x86 0x447100: one 176-byte record of the common block: byte +0 and the
// words +4 to +108 zero, then eight pairs {-32767, 32768}.
void frontend_common_record_reset_447100(driving::Bytes record);

// x86 0x4485E0: the common block's defaults: +0 = -1 (no active licence),
// the entry fields of the ranking and record tables cleared, the four
// 176-byte records from +67876 reset; the rest is left alone.
void frontend_common_defaults_4485e0(driving::Bytes common);

// The start-up defaults (the game's sequence 0x448730 without its data
// file, which the native start-up does not run): the common block's defaults
// and the default licence in the active record, once; later calls change
// nothing.
void frontend_profiles_start(FrontendProfiles& profiles);

// x86 0x4162D0: each of the four stored licences becomes the default
// licence with its own key (`keys[i]` at +16); marks the bank initialised.
void frontend_profiles_initialize_bank_4162d0(FrontendProfiles& profiles, const std::array<std::uint32_t, 4>& keys);

// x86 0x416380: reloads the four licences and the common block from
// `folder`. A licence file (or its .bak) that is valid replaces the stored
// record; a missing or invalid one leaves it as it was. A valid common.dat
// replaces the common block; then, when its active slot is 0 to 3, the
// active record becomes a copy of that stored licence. Counts the query, the
// licence files taken (`loaded`), every valid file (`files`) and every
// invalid one (`invalid`). Answers the number of licence files taken.
std::uint32_t frontend_profiles_reload_416380(FrontendProfiles& profiles, const std::string& folder,
                                              ProfileFileOps& ops = profile_file_ops_posix());

// x86 0x416420: saves the active licence: with the common block's active
// slot s at 0 to 3, the active record (its change bit 1 of +1012 cleared)
// becomes stored licence s and is written to its file. False when no slot is
// active, the folder is empty or a file operation failed (`error` holds its
// errno); the records in memory change only when the file was put in place.
bool frontend_profiles_save_416420(FrontendProfiles& profiles, const std::string& folder,
                                   ProfileFileOps& ops = profile_file_ops_posix());

// x86 0x4164D0: writes the common block to common.dat. True when saved.
bool frontend_profiles_save_common_4164d0(FrontendProfiles& profiles, const std::string& folder,
                                          ProfileFileOps& ops = profile_file_ops_posix());

// x86 0x4474E0: unlock bit n of a licence record: bit n % 8 of byte
// 40 + n / 8. A bit past the record raises std::out_of_range ("array::at").
std::uint8_t unlocked_4474e0(const LicenseRecord& licence, std::uint32_t n);

// x86 0x4E81D0: the grade of race category c (0 to 39): 7 when c is above
// 39, the tables are not valid, the category has no stages or a stage is
// ungraded; else the integer mean of its stage grades (+477 + 5 c + j).
std::uint32_t frontend_category_grade_4e81d0(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                             std::uint32_t category);
// x86 0x4E8230: the grade of mission m (0 to 2) from its fifteen stage
// scores; 7 when the mission's stages are not known or the sum is below 41.
std::uint32_t frontend_mission_grade_4e8230(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                            std::uint32_t mission);
// x86 0x4E82A0: the grade (0 to 6) of group g (0 to 3 category runs of 5,
// 9, 11 and 15; 4 to 6 missions 0 to 2) in `out`; false with `out` = 7 when
// the group has no grade.
bool frontend_group_grade_4e82a0(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                 std::uint32_t group, std::uint32_t& out);
// Whether the group grade above reads the licence record at all: only a
// category the tables count races for, or a mission they mark, is graded
// from it; any other answers 7 by the tables alone.
bool frontend_group_grade_reads_licence(const LicenseProgressTables& tables, std::uint32_t group);
// x86 0x447400: the licence's completion in percent: outside game state 32
// (the tables' mode word) 0.0; otherwise the single-precision sum of the
// seven groups' grade points (10, 20, 30, 40, 60, 80, 100; none 0) times
// 1/7 (0x3E124925), rounded to single. Answers 1.
std::uint32_t frontend_license_completion_447400(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                                 double& out);

// Builds the licence progress tables of the context: the mode word preset
// to 32, then built from the attached race packs and the four course tables
// in the current game mode. False when the build fails.
bool native_license_progress_tables(const NativeRuntimeContext& context, LicenseProgressTables& tables);

// x86 0x499730: the mission reward grade of the active licence (0 to 6, 8
// for all seven groups at grade 6), or 0xFFFFFFFF for none, a failed table
// build, or a reward already recorded (bit `reward & 31` of +284). With
// `record` a new reward is recorded and bit 1 of the profile flags set.
std::uint32_t native_mission_reward_499730(NativeRuntimeContext& context, bool record);

// 0 when the tables cannot be built; else the completion routine's answer,
// with the completion in `out`.
std::uint32_t native_runtime_license_completion(const NativeRuntimeContext& context, const LicenseRecord& licence,
                                                double& out);

}  // namespace velora::platform
