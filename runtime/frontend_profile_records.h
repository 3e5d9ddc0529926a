// The licence profiles' save data as the context's frontend state holds it:
// the four stored licence records, the common block (the game's 0x7B17F8)
// and the active licence record (the game's 0x7C23E0), with the counters the
// status report prints. The operations on them are the frontend's
// (frontend/frontend_profiles.h); the data lives here, below the frontend,
// so the context can hold it and map the two game blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velora::platform {

inline constexpr std::size_t kLicenseRecordSize = 1036;
inline constexpr std::size_t kLicenseCommonSize = 68580;
inline constexpr std::size_t kLicenseSlots = 4;

using LicenseRecord = std::array<std::uint8_t, kLicenseRecordSize>;
using LicenseCommonBlock = std::array<std::uint8_t, kLicenseCommonSize>;

// Fields of a licence record that the profile code itself reads or writes.
inline constexpr std::size_t kLicenseNameOffset = 0;      // 16 bytes, zero-terminated
inline constexpr std::size_t kLicenseKeyOffset = 16;      // u32: the key the bank gave the slot
inline constexpr std::size_t kLicenseMilesOffset = 36;    // f32
inline constexpr std::size_t kLicenseUnlockOffset = 40;   // unlock bit n: bit n % 8 of byte 40 + n / 8
inline constexpr std::size_t kLicenseUnlockBytes = 150;   // +40 to +189
inline constexpr std::size_t kLicenseRewardsOffset = 284; // u32: the mission rewards already recorded
inline constexpr std::size_t kLicenseGradesOffset = 471;  // grade bytes up to +676; 7 = no grade
inline constexpr std::size_t kLicenseGradesEnd = 677;
inline constexpr std::size_t kLicenseCourseWordsOffset = 878;  // 66 u16, four 4-bit request grades each
inline constexpr std::size_t kLicenseCourseWords = 66;
inline constexpr std::size_t kLicenseFlagsOffset = 1012;  // bit 0 in use, bit 1 changed since saved

// Common block: +0 is the active slot (-1 when no licence is active).
inline constexpr std::size_t kLicenseCommonActiveOffset = 0;

struct FrontendProfiles {
    std::array<LicenseRecord, kLicenseSlots> licences{};
    LicenseCommonBlock common{};
    LicenseRecord active{};

    // Bit 1: the active licence changed (a mission reward was recorded).
    std::uint8_t flags = 0;
    // The bank was given its defaults and keys (x86 0x4162D0).
    std::uint8_t initialized = 0;
    // The welcome screen's reload ran since the screen last opened.
    std::uint8_t reloaded = 0;
    // The common block and the active record hold their start-up defaults
    // (the game's 0x448730 sequence, which the native start-up skips).
    std::uint8_t started = 0;

    // Counters of the status report.
    std::uint32_t queried = 0;  // reloads run
    std::uint32_t loaded = 0;   // licence files the last reload took
    std::uint32_t files = 0;    // valid files taken by all reloads, common.dat included
    std::uint32_t invalid = 0;  // files met that were truncated, too long or had a wrong length word
    std::uint32_t saves = 0;    // files written and put in place
    std::uint32_t deletes = 0;  // licence files removed
    int error = 0;              // errno of the last failed file operation, 0 when none
};

}  // namespace velora::platform
