// The single-player records book: a 204-byte head of settings and
// statistics and five families of ten-row ranking lists, kept at guest
// 0x7D3A90 (reached through the book pointer 0x63960C); the record tables
// at 0x84DF40 hold the same lists while the game runs, and the settings
// block at 0x7D6720 the head's settings as words. The file rankings.dat is
// the book behind its length word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

class ProfileFileOps;
struct NativeRuntimeContext;

inline constexpr std::uint32_t kBookPointer = 0x63960C;
inline constexpr std::uint32_t kBookAddress = 0x7D3A90;
inline constexpr std::uint32_t kBookBytes = 11408;
inline constexpr std::uint32_t kTablesAddress = 0x84DF40;
inline constexpr std::uint32_t kTablesBytes = 11200;
inline constexpr std::uint32_t kSettingsAddress = 0x7D6720;
inline constexpr std::uint32_t kDefaultRows = 0x5DA300;  // 96 bytes of the image
inline constexpr std::uint32_t kDefaultRowsBytes = 96;

// x86 0x453440: the full reset of the head, the lists and the settings.
void sp_book_init_453440(PcRaceMemory& memory);
// x86 0x452B80: the head alone, head byte 16 set to 1.
void sp_book_header_452b80(PcRaceMemory& memory);
// x86 0x4F3EA0: the tables from the book, then the default rows.
void sp_tables_defaults_4f3ea0(PcRaceMemory& memory);
// x86 0x4F3CC0 and 0x4F3AD0: every list, book to tables and back.
void sp_tables_from_book_4f3cc0(PcRaceMemory& memory);
void sp_book_from_tables_4f3ad0(PcRaceMemory& memory);
// x86 0x453210: the settings block from the head.
void sp_stats_from_book_453210(PcRaceMemory& memory);
// x86 0x452ED0: 16-bit stores of first at 0x7D6728 and second at 0x7D6720.
void sp_stats_set_452ed0(PcRaceMemory& memory, std::uint32_t first, std::uint32_t second);
// x86 0x452CD0: 0x7D675C = statistics word (i, j) + 1.
void sp_stats_count_452cd0(PcRaceMemory& memory, std::uint32_t i, std::uint32_t j);
// x86 0x452D20: 0x7D6724 = the running average i with `value`.
void sp_stats_average_452d20(PcRaceMemory& memory, std::uint32_t i, std::uint32_t value);
// x86 0x453090, 0x453120, 0x453170: a book row to a guest destination.
void sp_book_record_453090(PcRaceMemory& memory, std::uint32_t destination, std::uint32_t m, std::uint32_t c,
                           std::uint32_t r);
void sp_book_record_453120(PcRaceMemory& memory, std::uint32_t destination, std::uint32_t m, std::uint32_t c,
                           std::uint32_t r);
void sp_book_record_453170(PcRaceMemory& memory, std::uint32_t destination, std::uint32_t m, std::uint32_t a,
                           std::uint32_t b, std::uint32_t c, std::uint32_t r);
// x86 0x452F00, 0x452F70, 0x452FC0: 16 guest bytes into a book row.
void sp_book_store_452f00(PcRaceMemory& memory, std::uint32_t source, std::uint32_t m, std::uint32_t c,
                          std::uint32_t r);
void sp_book_store_452f70(PcRaceMemory& memory, std::uint32_t source, std::uint32_t m, std::uint32_t c,
                          std::uint32_t r);
void sp_book_store_452fc0(PcRaceMemory& memory, std::uint32_t source, std::uint32_t m, std::uint32_t a,
                          std::uint32_t b, std::uint32_t c, std::uint32_t r);

// x86 0x4F3010: enters `count` candidates from `source` into their list and
// writes each one's place (or -1) at `out`; -1 and nothing written for a
// count outside 1..4 or candidates of different routes.
std::int32_t sp_rank_insert_4f3010(PcRaceMemory& memory, std::int32_t count, std::uint32_t source,
                                   std::uint32_t out, std::uint32_t kind, std::uint32_t m, std::uint32_t c,
                                   std::uint32_t a, std::uint32_t b);
// Writes a row at `destination`, bits 12-16 of word 2 from the low 5 bits
// of the guest word 0x7C23FC.
void sp_store_record(PcRaceMemory& memory, std::uint32_t destination, const std::array<std::uint32_t, 4>& row);

// rankings.dat: the book behind its u32 length 11408, 11,412 bytes.
inline constexpr std::uint32_t kRankingsFileBytes = kBookBytes + 4;
inline constexpr const char* kRankingsFile = "rankings.dat";

// The payload of a rankings file's bytes: exactly 11,412 bytes whose first
// word is 11408; null otherwise.
const std::uint8_t* rankings_file_payload(const std::uint8_t* data, std::uint64_t size);

// Why a load took nothing: no file (nor backup), or only damaged ones.
enum class RankingsLoad { loaded, loaded_backup, missing, refused };
// Loads folder/rankings.dat, or its .bak when that is missing or refused,
// into `book` (11,408 bytes). A refused file changes nothing.
RankingsLoad rankings_load(ProfileFileOps& ops, const std::string& folder, std::uint8_t* book,
                           std::string* why = nullptr);
// Saves `book` as folder/rankings.dat: a new file, flushed, the sound old
// one kept as .bak, then renamed over the old. True once the new file is in
// place.
bool rankings_save(ProfileFileOps& ops, const std::string& folder, const std::uint8_t* book, int& error);

// x86 0x4165F0, the game's save request: the book at the book pointer goes
// to the save folder's rankings.dat (nothing without a save folder); a save
// counts once the new file is in place. Answers 1 whatever happens.
std::uint32_t sp_rankings_save_4165f0(NativeRuntimeContext& context, PcRaceMemory& memory,
                                      ProfileFileOps* ops = nullptr);

}  // namespace velora::platform
