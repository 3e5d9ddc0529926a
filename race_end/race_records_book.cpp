// The records book's routines: its reset with the default rows, the copies
// between the book and the record tables, the settings and statistics
// words, the book's row copies, and the ranking of new results. All of it is
// game arithmetic on guest memory: indices wrap as the game's do, and every
// access goes through the run's map.
#include "race_end/race_records_book.h"

#include <utility>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "runtime/race_services.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using Row = std::array<u32, 4>;

// A row is four 32-bit words.
constexpr u32 kRow = 16;
constexpr u32 kNames = 0x5DA328;       // N: three default name words
constexpr u32 kSelections = 0x5DA318;  // S: four default selection values
constexpr u32 kRoutes = 0x5DA334;      // R: five default route numbers

// One family of lists: its offset in the book, its table address and size.
struct Family {
    // An offset from the address held in the book pointer, while `table` is an absolute guest
    // address.
    u32 book;
    u32 table;
    u32 bytes;
};
// The sizes follow from 16-byte rows in lists of ten: 2 modes by 5 lists by 10 rows give 1600
// bytes, and the times multiply that by 4 for the two flags a and b. The book offsets are
// contiguous, so 204 + 1600 = 1804 starts the next family; the row-offset helpers below repeat
// these bases and must change with them.
constexpr Family kFamilies[5] = {
    {204, 0x84DF40, 1600},    // score lists, modes 0-1
    {1804, 0x8504C0, 1600},   // value lists, modes 0-1
    {3404, 0x84E580, 6400},   // time lists, modes 0-1
    {9804, 0x84FE80, 320},    // score lists, modes 2-3
    {10124, 0x84FFC0, 1280},  // time lists, modes 2-3
};

u32 book(const PcRaceMemory& memory) { return memory.u32(kBookPointer); }
std::int32_t s(u32 v) { return static_cast<std::int32_t>(v); }

// Copies upwards one word at a time, so the size must be a multiple of 4 and the destination must
// not overlap the source from above.
void copy_words(PcRaceMemory& memory, u32 from, u32 to, u32 bytes) {
    for (u32 i = 0; i < bytes; i += 4) memory.put32(to + i, memory.u32(from + i));
}

// Bit 17 of word 2 in the default rows of the score and value lists.
bool row_flag(u32 r) { return r == 0 || r == 3 || r == 6 || r == 7 || r == 9; }

// Word 0 of a default row: score 100000 under the default selection and route.
// The image's tables are read in one order: selection, route, name.
void default_row(PcRaceMemory& memory, u32 row, u32 selection, u32 route, u32 time, u32 word2, u32 name) {
    const u32 s_value = memory.u32(kSelections + 4 * selection) & 15u;
    const u32 r_value = memory.u32(kRoutes + 4 * route) & 15u;
    const u32 n_value = memory.u32(kNames + 4 * name);
    // The score fills the low 24 bits, the route bits 24 to 27 and the selection bits 28 to 31.
    // Route 3 with selection 2 gives 0x230186A0. The masks to 4 bits above keep one field from
    // spilling into the next.
    memory.put32(row, 100000u | r_value << 24 | s_value << 28);
    memory.put32(row + 4, time);
    memory.put32(row + 8, word2);
    memory.put32(row + 12, n_value);
}

// The first row address of a list of the record tables, as the row-address
// routines give it.
u32 list_of(u32 kind, u32 m, u32 c, u32 a, u32 b) {
    // Kind 1 picks the score lists, kind 2 the value lists and any other kind the time lists. Only
    // the times depend on a and b.
    if (kind == 1) return sp_record_4f3810(s(m), s(c), 0);
    if (kind == 2) return sp_record_4f3910(s(m), s(c), 0);
    return sp_record_4f3870(s(m), s(a), s(b), s(c), 0);
}

// The key of a row by list kind, and whether `x` is strictly better than `y`.
u32 key(const Row& row, u32 kind) {
    // Masks off the route and selection bits, which would otherwise outweigh the score.
    if (kind == 1) return row[0] & 0xFFFFFFu;
    if (kind == 2) return row[2] & 0xFFFu;
    return row[1];
}
// Scores and values rank higher when larger, times when smaller. Equal keys are not better in
// either direction.
bool better(u32 x, u32 y, u32 kind) { return kind == 1 || kind == 2 ? x > y : x < y; }

// Best first by exchange: equal keys keep their order.
void sort_candidates(Row* rows, u32 count, u32 kind) {
    // Each outer pass leaves the best remaining row at position i. Testing `i + 1 < count` avoids
    // an unsigned underflow when the count is 0.
    for (u32 i = 0; i + 1 < count; ++i)
        for (u32 j = i + 1; j < count; ++j)
            if (better(key(rows[j], kind), key(rows[i], kind), kind)) std::swap(rows[i], rows[j]);
}

Row read_row(const PcRaceMemory& memory, u32 address) {
    return {memory.u32(address), memory.u32(address + 4), memory.u32(address + 8), memory.u32(address + 12)};
}

// The first row of the list whose key is strictly worse than `t`, or -1.
std::int32_t place_in(const PcRaceMemory& memory, u32 list, u32 kind, u32 t) {
    // Because the test is strict, a tie goes behind the rows it equals. Against ten times of
    // 290000, a time of 289999 gets place 0 and another 290000 gets -1.
    for (u32 r = 0; r < 10; ++r)
        if (better(t, key(read_row(memory, list + kRow * r), kind), kind)) return static_cast<std::int32_t>(r);
    return -1;
}

u32 route_of(const Row& row) { return (row[0] >> 24) & 15u; }

// Sets bytes 0 to 24 of the header, where the two 32-bit writes cover bytes 2 to 5 and 21 to 24.
// Bytes 25 to 47 are left to the callers, which clear the header first.
void write_head(PcRaceMemory& memory, u32 at) {
    memory.put16(at, 11);
    memory.put32(at + 2, 0x02020202);
    for (u32 o : {9u, 13u, 16u, 18u, 17u}) memory.put8(at + o, 0);
    for (u32 o : {19u, 20u}) memory.put8(at + o, 2);
    for (u32 o : {7u, 6u, 8u, 10u}) memory.put8(at + o, 1);
    memory.put8(at + 11, 0x80);
    for (u32 o : {12u, 14u, 15u}) memory.put8(at + o, 1);
    memory.put32(at + 21, 0x02020202);
}

// Mode 1, list 2, row 3 is row (1 * 5 + 2) * 10 + 3 = 73, at offset 204 + 73 * 16 = 1372.
u32 score_row_01(u32 m, u32 c, u32 r) { return 204 + ((m * 5 + c) * 10 + r) * kRow; }
u32 score_row_23(u32 m, u32 r) { return 9804 + ((m - 2) * 10 + r) * kRow; }
u32 value_row(u32 m, u32 c, u32 r) { return 1804 + ((m * 5 + c) * 10 + r) * kRow; }
// The indices nest as mode, a, b, list, row. For 1, 0, 1, 2, 3 this is row 273, at offset 3404 +
// 4368 = 7772.
u32 time_row_01(u32 m, u32 a, u32 b, u32 c, u32 r) { return 3404 + ((((m * 2 + a) * 2 + b) * 5 + c) * 10 + r) * kRow; }
u32 time_row_23(u32 m, u32 a, u32 b, u32 r) { return 10124 + ((((m - 2) * 2 + a) * 2 + b) * 10 + r) * kRow; }
// Modes 2 and 3 have a single list each, so c is ignored for them. Any other mode uses the first
// formula without a range check.
u32 score_book_row(u32 m, u32 c, u32 r) { return m == 2 || m == 3 ? score_row_23(m, r) : score_row_01(m, c, r); }
u32 time_book_row(u32 m, u32 a, u32 b, u32 c, u32 r) {
    return m == 2 || m == 3 ? time_row_23(m, a, b, r) : time_row_01(m, a, b, c, r);
}

// The book routines use only the low half of an index argument, so 0x10002 selects 2.
u32 lo16(u32 v) { return v & 0xFFFFu; }

}  // namespace

// The order matters. The header comes first because the settings words are read from it, and the
// lists come last because the default rows are built in the tables and reach the book only through
// the final copy.
void sp_book_init_453440(PcRaceMemory& memory) {
    const u32 at = book(memory);
    for (u32 o = 0; o < 48; ++o) memory.put8(at + o, 0);
    write_head(memory, at);
    sp_tables_defaults_4f3ea0(memory);
    sp_stats_from_book_453210(memory);
    // Clears the area that holds the counts from +64 and the averages from +160. The bytes at 200
    // to 203 lie between this area and the lists and are left alone.
    for (u32 o = 48; o < 200; ++o) memory.put8(at + o, 0);
    memory.put16(at + 48, 18);
    sp_book_from_tables_4f3ad0(memory);
}

void sp_book_header_452b80(PcRaceMemory& memory) {
    const u32 at = book(memory);
    for (u32 o = 0; o < 48; ++o) memory.put8(at + o, 0);
    write_head(memory, at);
    // Unlike the full reset, this leaves byte 16 at 1, and nothing beyond the 48 header bytes is
    // touched.
    memory.put8(at + 16, 1);
}

void sp_tables_defaults_4f3ea0(PcRaceMemory& memory) {
    // The tables are loaded from the book first because the default rows keep some bits of word 2,
    // and those bits must come from the book.
    sp_tables_from_book_4f3cc0(memory);
    // Reads word 2 of the existing row, so it has to be evaluated before `default_row` overwrites
    // that word; as a call argument it is.
    auto keep2 = [&](u32 row, u32 clear, u32 set) { return (memory.u32(row + 8) & ~clear) | set; };
    for (u32 m = 0; m < 2; ++m)
        for (u32 c = 0; c < 5; ++c)
            for (u32 r = 0; r < 10; ++r) {
                const u32 flag = row_flag(r) ? 1u << 17 : 0;
                const u32 score = sp_record_4f3810(s(m), s(c), s(r));
                // Score rows get zero in the low 12 bits of word 2 and the flag in bit 17; the
                // other bits are kept. The selection index starts at c + r here, one later in the
                // value lists and two later in the time lists.
                default_row(memory, score, (c + r) % 4, c, 290000, keep2(score, 0xFFFu | 1u << 17, flag), (c + r) % 3);
                const u32 value = sp_record_4f3910(s(m), s(c), s(r));
                // The low 12 bits are the ranking key of this list, and all its default rows share
                // the value 250.
                default_row(memory, value, (c + r + 1) % 4, c, 290000, keep2(value, 0xFFFu | 1u << 17, 250u | flag),
                            (c + r) % 3);
                for (u32 a = 0; a < 2; ++a)
                    for (u32 b = 0; b < 2; ++b) {
                        const u32 time = sp_record_4f3870(s(m), s(a), s(b), s(c), s(r));
                        // The low 19 bits are replaced, with a in bit 17 and b in bit 18, so both
                        // set give 0x60000.
                        default_row(memory, time, (c + r + 2) % 4, c, 290000, keep2(time, 0x7FFFFu, a << 17 | b << 18),
                                    (c + r) % 3);
                    }
            }
    for (u32 m = 2; m < 4; ++m)
        for (u32 r = 0; r < 10; ++r) {
            const u32 flag = row_flag(r) ? 1u << 17 : 0;
            const u32 score = sp_record_4f3810(s(m), 0, s(r));
            // Here m - 1 takes the place of the list index, so mode 2 uses route entry 1 and mode
            // 3 uses entry 2.
            default_row(memory, score, (m - 1 + r) % 4, m - 1, 880000, keep2(score, 0xFFFu | 1u << 17, flag),
                        (m - 1 + r) % 3);
            for (u32 a = 0; a < 2; ++a)
                for (u32 b = 0; b < 2; ++b) {
                    const u32 time = sp_record_4f3870(s(m), s(a), s(b), 0, s(r));
                    default_row(memory, time, (m + 1 + r) % 4, m - 1, 880000, keep2(time, 0x7FFFFu, a << 17 | b << 18),
                                (m - 1 + r) % 3);
                }
        }
}

void sp_tables_from_book_4f3cc0(PcRaceMemory& memory) {
    const u32 at = book(memory);
    // Overwrites all the tables with the book's lists; `sp_book_from_tables_4f3ad0` is the exact
    // reverse.
    for (const Family& f : kFamilies) copy_words(memory, at + f.book, f.table, f.bytes);
}

void sp_book_from_tables_4f3ad0(PcRaceMemory& memory) {
    const u32 at = book(memory);
    for (const Family& f : kFamilies) copy_words(memory, f.table, at + f.book, f.bytes);
}

void sp_stats_from_book_453210(PcRaceMemory& memory) {
    const u32 at = book(memory);
    struct Copy {
        u32 word;
        u32 head;
    };
    constexpr Copy copies[] = {{0x7D672C, 3},  {0x7D6730, 9},  {0x7D6734, 14}, {0x7D6738, 17},
                               {0x7D673C, 19}, {0x7D6740, 20}, {0x7D6748, 16}, {0x7D674C, 18},
                               {0x7D6750, 6},  {0x7D6754, 7},  {0x7D6758, 8}};
    // Each header byte widens to a full word. After `write_head`, byte 14 makes 0x7D6734 one and
    // byte 17 makes 0x7D6738 zero, the two words the race-mode callbacks test for their timed
    // calls and for a quit.
    for (const Copy& c : copies) memory.put32(c.word, memory.u8(at + c.head));
    // This word has no byte in the header and is set to 1 whatever the book says.
    memory.put32(0x7D6744, 1);
}

void sp_stats_set_452ed0(PcRaceMemory& memory, u32 first, u32 second) {
    memory.put16(0x7D6728, static_cast<std::uint16_t>(first));
    memory.put16(0x7D6720, static_cast<std::uint16_t>(second));
}

void sp_stats_count_452cd0(PcRaceMemory& memory, u32 i, u32 j) {
    // A grid of words with 12 columns: i = 2 and j = 1 give offset 64 + 14 * 4 = 120. The raised
    // count goes only to 0x7D675C, and the book keeps the old one.
    const u32 word = book(memory) + 64 + (lo16(j) * 12 + lo16(i)) * 4;
    memory.put32(0x7D675C, memory.u32(word) + 1);
}

// Relies on `sp_stats_count_452cd0` having stored the new count, which includes this result and
// must not be zero because it is the divisor.
void sp_stats_average_452d20(PcRaceMemory& memory, u32 i, u32 value) {
    using driving::X87;
    // Each unsigned load is rounded to single precision, as every
    // intermediate result of the game's x87 code is.
    const X87 n(static_cast<float>(memory.u32(0x7D675C)));
    const X87 average(static_cast<float>(memory.u32(book(memory) + 160 + lo16(i) * 4)));
    const X87 v(static_cast<float>(value));
    // The old average is weighted by the earlier results: an average of 100, a count of 4 and a
    // value of 200 give (100 * 3 + 200) / 4 = 125.
    const X87 result = (average * (n - X87(1.0f)) + v) / n;
    memory.put32(0x7D6724, driving::pc_ftol2_582194(result.value));
}

void sp_book_record_453090(PcRaceMemory& memory, u32 destination, u32 m, u32 c, u32 r) {
    copy_words(memory, book(memory) + score_book_row(lo16(m), lo16(c), lo16(r)), destination, kRow);
}
void sp_book_record_453120(PcRaceMemory& memory, u32 destination, u32 m, u32 c, u32 r) {
    copy_words(memory, book(memory) + value_row(lo16(m), lo16(c), lo16(r)), destination, kRow);
}
void sp_book_record_453170(PcRaceMemory& memory, u32 destination, u32 m, u32 a, u32 b, u32 c, u32 r) {
    copy_words(memory, book(memory) + time_book_row(lo16(m), lo16(a), lo16(b), lo16(c), lo16(r)), destination, kRow);
}
// Changes the book alone; the record tables keep their row until the lists are copied across.
void sp_book_store_452f00(PcRaceMemory& memory, u32 source, u32 m, u32 c, u32 r) {
    copy_words(memory, source, book(memory) + score_book_row(lo16(m), lo16(c), lo16(r)), kRow);
}
void sp_book_store_452f70(PcRaceMemory& memory, u32 source, u32 m, u32 c, u32 r) {
    copy_words(memory, source, book(memory) + value_row(lo16(m), lo16(c), lo16(r)), kRow);
}
void sp_book_store_452fc0(PcRaceMemory& memory, u32 source, u32 m, u32 a, u32 b, u32 c, u32 r) {
    copy_words(memory, source, book(memory) + time_book_row(lo16(m), lo16(a), lo16(b), lo16(c), lo16(r)), kRow);
}

// Ranks one to four new rows and inserts those that earn a place. A bad count or mixed routes
// return -1 before anything is written.
std::int32_t sp_rank_insert_4f3010(PcRaceMemory& memory, std::int32_t count, u32 source, u32 out, u32 kind, u32 m,
                                   u32 c, u32 a, u32 b) {
    if (count < 1 || count > 4) return -1;
    const u32 n = static_cast<u32>(count);
    const u32 list = list_of(kind, m, c, a, b);
    // The low half of byte 3 holds bits 24 to 27 of word 0, the same route that `route_of`
    // extracts.
    const u32 route = memory.u8(source + 3) & 15u;
    for (u32 i = 1; i < n; ++i)
        if ((memory.u8(source + kRow * i + 3) & 15u) != route) return -1;
    Row rows[4];
    for (u32 i = 0; i < n; ++i) rows[i] = read_row(memory, source + kRow * i);
    // From here on the order is best first, so the places written to `out` follow the sorted rows
    // and not their order in `source`.
    if (n > 1) sort_candidates(rows, n, kind);
    for (u32 i = 0; i < n; ++i) {
        // Each row is placed against a list that already holds the better ones. With times 10, 20,
        // 30 and so on, the new times 15 and 25 get places 1 and 3. Later rows are no better than
        // earlier ones, so they land behind them and the places already reported stay right.
        const std::int32_t place = place_in(memory, list, kind, key(rows[i], kind));
        if (place >= 0) {
            // Rows move down from the bottom so that none is overwritten before it is copied; the
            // old tenth row drops out. Place 9 moves nothing.
            for (u32 r = 9; r > static_cast<u32>(place); --r) copy_words(memory, list + kRow * (r - 1), list + kRow * r, kRow);
            for (u32 w = 0; w < 4; ++w) memory.put32(list + kRow * static_cast<u32>(place) + 4 * w, rows[i][w]);
        }
        memory.put32(out + 4 * i, static_cast<u32>(place));
    }
    return 0;
}

// Takes its candidates by value, so the sorting does not disturb the caller's rows, and the list
// is only read. Every candidate meets the unchanged list, so times 15 and 25 against 10, 20, 30
// get places 1 and 2, where the insertion would report 1 and 3. On -1 the caller's `places` are
// left as they were.
std::int32_t sp_rank_query_4f3440(const PcRaceMemory& memory, std::vector<Row> candidates,
                                  std::vector<std::int32_t>& places, u32 kind, u32 m, u32 c, u32 a, u32 b) {
    const std::size_t n = candidates.size();
    if (n < 1 || n > 4) return -1;
    const u32 list = list_of(kind, m, c, a, b);
    for (std::size_t i = 1; i < n; ++i)
        if (route_of(candidates[i]) != route_of(candidates[0])) return -1;
    if (n > 1) sort_candidates(candidates.data(), static_cast<u32>(n), kind);
    places.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) places[i] = place_in(memory, list, kind, key(candidates[i], kind));
    return 0;
}

void sp_store_record(PcRaceMemory& memory, u32 destination, const Row& row) {
    const u32 car = memory.u32(0x7C23FC) & 31u;
    memory.put32(destination, row[0]);
    memory.put32(destination + 4, row[1]);
    // The car number replaces bits 12 to 16 of word 2, between the 12-bit key below and the flag
    // bit 17 above. Car 3 adds 0x3000.
    memory.put32(destination + 8, (row[2] & ~(31u << 12)) | car << 12);
    memory.put32(destination + 12, row[3]);
}

}  // namespace velora::platform
