// The ranking list's rows: the entry a row is made from (read from the
// saved ranking tables of the profiles' common block or from the race
// end's records book), the frame lookup of its cells, its three texts, and
// the rank numbers the display draws with digit images. The list's own
// operations and the entry points are declared with the list in
// frontend_rankings_shared.h; these are the steps they are built from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/bytes.h"
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {

// The fetched entry (44 bytes at list +4): the last entry an add read.
namespace entry {
inline constexpr std::size_t kScore = 0;   // u32, shown by text A
inline constexpr std::size_t kExtra = 4;   // u8, badge of kinds 1, 4, 6
inline constexpr std::size_t kClass = 8;   // u8, flags >> 2
inline constexpr std::size_t kTime = 12;   // u32 milliseconds, shown by text C
inline constexpr std::size_t kMode2 = 16;  // u16, ranking mode 2's value from the book
inline constexpr std::size_t kCar = 20;    // u8
inline constexpr std::size_t kFlag0 = 24;  // u8
inline constexpr std::size_t kFlag1 = 25;  // u8
inline constexpr std::size_t kName = 26;   // char[16], not terminated when 16 long
inline constexpr std::size_t kNameSize = 16;
}  // namespace entry

// The records book as the services' view holds it: 11,200 bytes whose
// first byte is guest 0x84DF40.
inline constexpr std::uint32_t kRecordsBookBase = 0x84DF40;
inline constexpr std::uint32_t kRecordsBookSize = 11200;

// One saved ranking table of the common block: the offset of record 0, the
// record size and the fields' offsets in a record (-1: the table has none).
struct RankingTable {
    const char* label;
    std::uint32_t base;
    std::uint32_t size;
    std::int32_t extra;
    std::int32_t time2;
    std::uint32_t flags;
};
// Every record holds the name at +0, the car at +16 and the time at +20.
inline constexpr RankingTable R32{"R32", 0x0004, 32, 17, 24, 28};
inline constexpr RankingTable R32v{"R32v", 0x0C84, 32, -1, 24, 28};
inline constexpr RankingTable R32m2{"R32m2", 0x0F04, 32, 17, 24, 28};
inline constexpr RankingTable R32m3{"R32m3", 0x1B84, 32, 17, 24, 28};
inline constexpr RankingTable R48{"R48", 0x2804, 48, 17, -1, 44};
inline constexpr RankingTable R28{"R28", 0x4D84, 28, -1, -1, 24};
inline constexpr RankingTable R88{"R88", 0x9154, 88, -1, -1, 84};
inline constexpr RankingTable R48k1{"R48k1", 0x9F14, 48, 17, -1, 44};
inline constexpr RankingTable R28k1{"R28k1", 0xC494, 28, -1, -1, 24};

// Where the fetch reads: a table and a record number, or a book record's
// guest address. Faults as the fetch.
struct EntrySource {
    const RankingTable* table = nullptr;  // null: the records book
    std::int64_t record = 0;
    std::uint32_t address = 0;  // book record
};
EntrySource entry_source_51d0f0(const EntryWords& entry_words, const FrontendRankingServices& services);

// x86 0x51D0F0: the ranking entry of the entry words under the owner word's mode,
// into a cleared 44-byte entry at list +4. Faults 0x51D1C4 (no table for
// the mode), 0x51D0F0 (negative record number), 0x51D7D5 (no book),
// 0x51DA50 (no book lookup for the mode), 0x51DA33 (record outside the
// book); a table record beyond the common block raises the view's range
// error.
void fetch_51d0f0(driving::Bytes list, const EntryWords& entry_words, const FrontendRankingServices& services);

// The frame lookup's data, one 172-byte region as the game's data segment
// holds it: B30 at bytes 4 to 33, B16 at 36 to 51, thirty s32 T4 at 52 to
// 171; bytes 0 to 3, 34 and 35 hold no known value.
extern const std::array<std::uint8_t, 172> Region51c710;
bool region_known_51c710(std::uint32_t index);

// A row text (font 9, white, mode 11) from `text`: the widget is
// initialised first. Fault 0x48F280 for a '%' in the text (a text shown
// here is never a format) or a text the widget refuses.
void row_text(driving::Bytes widget, std::string_view text);

// Copies `text` and a NUL into the globals' 32-byte text buffer (+0) and
// answers the copy. Fault 0x5802DD when the text has 32 characters or more.
std::string_view scratch_text(driving::Bytes globals, std::string_view text);

// A time in milliseconds as the list shows it: "%2d'%.2d'%.3d" of minutes
// (not wrapped at 60), seconds and milliseconds, the first two from
// t / 1000 taken as unsigned.
std::string_view time_text(std::int32_t ms, std::array<char, 64>& buffer);

// A score as the list shows it: the decimal digits of (score as s32) mod
// 10,000,000, at least one; a negative remainder gets '-' and the digits of
// its magnitude.
std::string_view score_text(std::uint32_t score, std::array<char, 16>& buffer);

// The digit images of the rank numbers and their advances.
struct Digit {
    std::uint32_t image;
    std::int32_t advance;
};
extern const std::array<Digit, 10> LargeDigits;
extern const std::array<Digit, 10> SmallDigits;

// x86 0x51CC40: draws `value` (0 to 99,999) at (x, y0) as list images: two
// large digits below 100, three below 1,000, else four or five small ones
// at y0 + 4, each logged under 0x42D280.
void draw_number_51cc40(std::int32_t value, std::int32_t x, std::int32_t y0, std::vector<FrontendListImage>& images,
                        const FrontendRankingServices& services);

}  // namespace velora::platform::rankings
