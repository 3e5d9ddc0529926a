// The records book: its reset with the default rows, the copies between book
// and tables, the settings and statistics routines, the row copies, and the
// ranking of new results in the record tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race_end/race_records_book.h"
#include "runtime/race_services.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using Row = std::array<std::uint32_t, 4>;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// The book, the tables, the settings block, the book pointer and the default
// rows at their guest addresses, with S = {1, 2, 3, 4}, R = {5, 6, 7, 8, 9}
// and N = "AAAA", "BBBB", "CCCC" unless a case places others.
struct BookGuest {
    // The vectors are sized once and start zeroed. The memory map works directly on their storage,
    // so a test can write through memory and then read the same bytes from book or tables.
    // Resizing one after the constructor would leave the map on freed storage.
    std::vector<std::uint8_t> book = std::vector<std::uint8_t>(kBookBytes);
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(kTablesBytes);
    std::vector<std::uint8_t> settings = std::vector<std::uint8_t>(68);
    std::vector<std::uint8_t> defaults = std::vector<std::uint8_t>(kDefaultRowsBytes);
    std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(256);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4);
    // This array lies inside the object itself and is mapped by its address, so a BookGuest has to
    // stay where it was built. A copy's memory would still refer to the first object's buffers.
    std::uint8_t pointer[4];
    PcRaceMemory memory;

    BookGuest() {
        velora::driving::Bytes::store32(pointer, kBookAddress);
        memory.map(kBookAddress, book.data(), book.size());
        memory.map(kTablesAddress, tables.data(), tables.size());
        memory.map(kSettingsAddress, settings.data(), settings.size());
        memory.map(kBookPointer, pointer, 4);
        memory.map(kDefaultRows, defaults.data(), defaults.size());
        // The scratch block holds the rows passed in from its start and the returned places from
        // offset 0x80. Five rows of 16 bytes end at 0x50, so the two don't overlap.
        memory.map(0x7FFC0000, scratch.data(), scratch.size());
        memory.map(0x7C23FC, car.data(), 4);
        // The three groups lie back to back: four S words from 0x5DA318, three N words from
        // 0x5DA328 and five R words from 0x5DA334. The N words come out as 0x41414141, 0x82828282
        // and 0xC3C3C3C3, the values in kN.
        for (std::uint32_t k = 0; k < 4; ++k) memory.put32(0x5DA318 + 4 * k, k + 1);
        for (std::uint32_t k = 0; k < 5; ++k) memory.put32(0x5DA334 + 4 * k, k + 5);
        for (std::uint32_t k = 0; k < 3; ++k) memory.put32(0x5DA328 + 4 * k, 0x41414141u * (k + 1));
    }
    Row row(std::uint32_t address) const {
        return {memory.u32(address), memory.u32(address + 4), memory.u32(address + 8), memory.u32(address + 12)};
    }
    void put(std::uint32_t address, const Row& r) {
        for (std::uint32_t w = 0; w < 4; ++w) memory.put32(address + 4 * w, r[w]);
    }
};

constexpr std::uint32_t kN[3] = {0x41414141, 0x82828282, 0xC3C3C3C3};

// Word 0 packs three fields: the low 24 bits hold 100000, bits 24 to 27 the R value (r + 5) and
// bits 28 to 31 the S value (s + 1). For s = 0 and r = 0 that is 0x150186A0. The shifts bind
// tighter than the ORs.
std::uint32_t word0(std::uint32_t s, std::uint32_t r) { return 100000u | (r + 5) << 24 | (s + 1) << 28; }
// In the default lists, bit 17 is set by row number alone: rows 0, 3, 6, 7 and 9 carry it whatever
// the mode or course.
std::uint32_t flag17(std::uint32_t r) { return (r == 0 || r == 3 || r == 6 || r == 7 || r == 9) ? 1u << 17 : 0; }

TEST(RecordsBook, FirstResetFillsEveryListWithTheDefaultRows) {
    BookGuest g;
    sp_book_init_453440(g.memory);
    // Modes 0 and 1 have five courses each, modes 2 and 3 a single one, and every list has ten
    // rows.
    for (std::uint32_t m = 0; m < 4; ++m)
        for (std::uint32_t c = 0; c < (m < 2 ? 5u : 1u); ++c)
            for (std::uint32_t r = 0; r < 10; ++r) {
                SCOPED_TRACE(testing::Message() << m << "/" << c << "/" << r);
                const std::int32_t im = static_cast<std::int32_t>(m), ic = static_cast<std::int32_t>(c),
                                   ir = static_cast<std::int32_t>(r);
                const std::uint32_t time = m < 2 ? 290000u : 880000u;
                // The names rotate with course plus row. Modes 2 and 3 have no course to add, so m
                // - 1 stands in for it: mode 2 starts at kN[1], mode 3 at kN[2]. The route below
                // follows the same rule.
                const std::uint32_t n = kN[m < 2 ? (c + r) % 3 : (m - 1 + r) % 3];
                const std::uint32_t route = m < 2 ? c : m - 1;
                const Row score = g.row(sp_record_4f3810(im, ic, ir));
                EXPECT_EQ(score, (Row{word0(m < 2 ? (c + r) % 4 : (m - 1 + r) % 4, route), time, flag17(r), n}));
                // The value lists exist for modes 0 and 1 only, so the row address must not be
                // asked for with m = 2 or 3.
                if (m < 2) {
                    const Row value = g.row(sp_record_4f3910(im, ic, ir));
                    EXPECT_EQ(value, (Row{word0((c + r + 1) % 4, route), time, 250u | flag17(r), n}));
                }
                for (std::uint32_t a = 0; a < 2; ++a)
                    for (std::uint32_t b = 0; b < 2; ++b) {
                        const Row t = g.row(sp_record_4f3870(im, static_cast<std::int32_t>(a),
                                                             static_cast<std::int32_t>(b), ic, ir));
                        // The S index starts one step further on in each family: +0 for scores, +1
                        // for values, +2 for times. For modes 2 and 3, m + 1 is (m - 1) + 2. Word
                        // 2 of a time row holds the list's own flags, a in bit 17 and b in bit 18.
                        EXPECT_EQ(t, (Row{word0(m < 2 ? (c + r + 2) % 4 : (m + 1 + r) % 4, route), time,
                                          a << 17 | b << 18, n}));
                    }
            }
    // The book holds the same lists, in its own family order.
    EXPECT_TRUE(std::equal(g.tables.begin(), g.tables.begin() + 1600, g.book.begin() + 204));
    // The value lists are the last 1600 bytes of the tables but come second in the book, at 1804.
    // Everything between scores and values therefore moves as one block of 8000 bytes, from 1600
    // in the tables to 3404 in the book.
    EXPECT_TRUE(std::equal(g.tables.begin() + 11200 - 1600, g.tables.end(), g.book.begin() + 1804));
    EXPECT_TRUE(std::equal(g.tables.begin() + 1600, g.tables.begin() + 9600, g.book.begin() + 3404));
    // Head and settings.
    const std::uint8_t head[25] = {11, 0, 2, 2, 2, 2, 1, 1, 1, 0, 1, 0x80, 1, 0, 1, 1, 0, 0, 0, 2, 2, 2, 2, 2, 2};
    for (std::uint32_t o = 0; o < 25; ++o) EXPECT_EQ(g.book[o], head[o]) << o;
    EXPECT_EQ(g.memory.u16(kBookAddress + 48), 18);
    EXPECT_EQ(g.memory.u32(0x7D672C), 2u);
    EXPECT_EQ(g.memory.u32(0x7D6734), 1u);
    EXPECT_EQ(g.memory.u32(0x7D673C), 2u);
    EXPECT_EQ(g.memory.u32(0x7D6744), 1u);
    EXPECT_EQ(g.memory.u32(0x7D6750), 1u);
}

TEST(RecordsBook, RowAddressesAtTheEndsOfEachFamily) {
    struct Case {
        std::uint32_t got, want;
    };
    // Checking both ends pins the size of each family: 2 modes x 5 courses x 10 rows gives last
    // index 99, and the two flags multiply that to 399. With one course the last indexes are 19
    // and 79.
    const Case cases[] = {
        {sp_record_4f3810(0, 0, 0), 0x84DF40},
        {sp_record_4f3810(1, 4, 9), 0x84DF40 + 99 * 16},
        {sp_record_4f3810(2, 0, 0), 0x84FE80},
        {sp_record_4f3810(3, 0, 9), 0x84FE80 + 19 * 16},
        {sp_record_4f3870(0, 0, 0, 0, 0), 0x84E580},
        {sp_record_4f3870(1, 1, 1, 4, 9), 0x84E580 + 399 * 16},
        {sp_record_4f3870(2, 0, 0, 0, 0), 0x84FFC0},
        {sp_record_4f3870(3, 1, 1, 0, 9), 0x84FFC0 + 79 * 16},
        {sp_record_4f3910(0, 0, 0), 0x8504C0},
        {sp_record_4f3910(1, 4, 9), 0x8504C0 + 99 * 16},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.want;
    // The last row of the last family ends the tables.
    EXPECT_EQ(sp_record_4f3910(1, 4, 9) + 16, kTablesAddress + kTablesBytes);

    // The book's rows at the same ends, through the row copies.
    BookGuest g;
    // The lambdas capture nothing, so they convert to a plain function pointer, and one loop can
    // drive three store routines with different index lists.
    struct BookCase {
        void (*store)(BookGuest&, std::uint32_t);
        std::uint32_t offset;
    };
    const BookCase book_cases[] = {
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452f00(b.memory, s, 0, 0, 0); }, 204},
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452f00(b.memory, s, 1, 4, 9); }, 204 + 99 * 16},
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452f00(b.memory, s, 3, 0, 9); }, 9804 + 19 * 16},
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452f70(b.memory, s, 1, 4, 9); }, 1804 + 99 * 16},
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452fc0(b.memory, s, 1, 1, 1, 4, 9); }, 3404 + 399 * 16},
        {[](BookGuest& b, std::uint32_t s) { sp_book_store_452fc0(b.memory, s, 3, 1, 1, 0, 9); }, 10124 + 79 * 16},
    };
    // Case k stores the words 4k + 1 to 4k + 4, so no two rows are alike and a store to a wrong
    // row shows. The reads at the end rely on this: the last case, k = 5, left 21 to 24.
    std::uint32_t tag = 1;
    for (const BookCase& c : book_cases) {
        g.put(0x7FFC0000, {tag, tag + 1, tag + 2, tag + 3});
        c.store(g, 0x7FFC0000);
        EXPECT_EQ(g.row(kBookAddress + c.offset), (Row{tag, tag + 1, tag + 2, tag + 3})) << c.offset;
        tag += 4;
    }
    EXPECT_EQ(10124 + 80 * 16, 11404);  // the book's last four bytes belong to no list
    sp_book_record_453170(g.memory, 0x7FFC0010, 3, 1, 1, 0, 9);
    EXPECT_EQ(g.row(0x7FFC0010), (Row{21, 22, 23, 24}));
    sp_book_record_453120(g.memory, 0x7FFC0020, 1, 4, 9);
    EXPECT_EQ(g.row(0x7FFC0020), (Row{13, 14, 15, 16}));
    sp_book_record_453090(g.memory, 0x7FFC0030, 3, 0, 9);
    EXPECT_EQ(g.row(0x7FFC0030), (Row{9, 10, 11, 12}));
}

TEST(RecordsBook, HeadResetDiffersOnlyInByteSixteen) {
    BookGuest full, head;
    sp_book_init_453440(full.memory);
    sp_book_init_453440(head.memory);
    // The head's 48 bytes hold what no reset writes, so each of its stores
    // shows; byte 48 on, the lists and the settings are kept.
    std::fill(head.book.begin(), head.book.begin() + 48, 0xA5);
    // One marker each in the book past the head, in the tables and in the settings would be lost
    // if the head reset reached beyond its 48 bytes.
    head.book[48] = 0x5A;
    head.tables[100] = 0x77;
    head.settings[12] = 0x66;
    // The snapshot has to come after the markers and before the call, or the test's own writes
    // would count as the routine's.
    const auto diff = GuestDiff::writable(head.memory);
    sp_book_header_452b80(head.memory);
    std::vector<std::uint8_t> want(full.book.begin(), full.book.begin() + 48);
    // The full reset leaves 0 in byte 16, the head reset 1. The other 47 bytes are expected to be
    // equal.
    want[16] = 1;
    EXPECT_TRUE(diff.wrote(GuestWrites().bytes(kBookAddress, want)));
}

TEST(RecordsBook, StatisticsRoutines) {
    BookGuest g;
    sp_book_init_453440(g.memory);
    // Counter (i, j) at 64 + (j * 12 + i) * 4; the book keeps it.
    g.memory.put32(kBookAddress + 64 + (1 * 12 + 3) * 4, 41);
    for (const auto& [i, j] : {std::pair{0x10003u, 0x20001u}, std::pair{3u, 1u}}) {  // the low 16 bits count
        // The result word is spoiled before each pass, so the second pass can't succeed on the 42
        // left by the first. Both passes read the same 41, because the routine puts the sum in
        // 0x7D675C and leaves the book's counter alone.
        g.memory.put32(0x7D675C, 0xA5A5A5A5);
        const auto counted = GuestDiff::writable(g.memory);
        sp_stats_count_452cd0(g.memory, i, j);
        EXPECT_TRUE(counted.wrote(GuestWrites().u32(0x7D675C, 42))) << std::hex << i;
    }

    // The expected value is (average * (n - 1) + value) / n, with n already counting the new
    // value. For n = 2, average 10 and value 20 it is (10 + 20) / 2 = 15.
    struct Case {
        std::uint32_t n, average, value, want;
    };
    const Case cases[] = {
        {0, 10, 20, 0},                // count 0: infinite or NaN stores 0
        {0, 0, 0, 0},
        {1, 99, 5, 5},
        {1, 0, 16777217, 16777216},    // the value rounded to single
        {2, 10, 20, 15},
        {3, 10, 11, 10},               // 31 / 3 truncated
        {0x80000000u, 0, 0x7FFFFFFF, 1},  // both loads round to 2^31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.average << " " << c.value);
        // The average takes its count from 0x7D675C, the word the count routine stores to, so in
        // use the count has to come first.
        g.memory.put32(0x7D675C, c.n);
        // The old averages are words from book offset 160. The index passed below is 0x10002, of
        // which the low 16 bits count, so it selects word 2.
        g.memory.put32(kBookAddress + 160 + 2 * 4, c.average);
        // A nonzero filler makes a stored 0 visible in the cases with count 0.
        g.memory.put32(0x7D6724, 0xDEAD);
        const auto averaged = GuestDiff::writable(g.memory);
        sp_stats_average_452d20(g.memory, 0x10002, c.value);
        EXPECT_TRUE(averaged.wrote(GuestWrites().u32(0x7D6724, c.want)));
    }

    g.memory.put32(0x7D6728, 0xAAAA0000);
    g.memory.put32(0x7D6720, 0xBBBB0000);
    const auto set = GuestDiff::writable(g.memory);
    // Both stores are 16 bits wide: the upper halves 0xAAAA and 0xBBBB stay, and the words end as
    // 0xAAAA5678 and 0xBBBBDEF0.
    sp_stats_set_452ed0(g.memory, 0x12345678, 0x9ABCDEF0);
    EXPECT_TRUE(set.wrote(GuestWrites().u16(0x7D6728, 0x5678).u16(0x7D6720, 0xDEF0)));
}

// A time list of ten rows 1000, 2000, ..., 10000 ms; a score list of scores
// 900, 800, ..., 0.
void fill_lists(BookGuest& g) {
    // Times rise down the list while scores and values fall, so row 0 is the best in each. The
    // last word numbers the rows by list: 0x100, 0x200 and 0x300 upwards.
    for (std::int32_t r = 0; r < 10; ++r) {
        const std::uint32_t ur = static_cast<std::uint32_t>(r);
        g.put(sp_record_4f3870(0, 1, 0, 2, r), {2u << 24, 1000 * (ur + 1), 0, 0x100 + ur});
        g.put(sp_record_4f3810(3, 0, r), {900 - 100 * ur, 0, 0, 0x200 + ur});
        g.put(sp_record_4f3910(1, 0, r), {0, 0, 0x90 - 0x10 * ur, 0x300 + ur});
    }
}

// The route goes into bits 24 and up of word 0, above the score, so the score must stay below
// 2^24.
Row candidate(std::uint32_t score, std::uint32_t time, std::uint32_t value, std::uint32_t route = 2) {
    return {score | route << 24, time, value, 0};
}

TEST(RecordsBook, RankInsertion) {
    struct Case {
        const char* name;
        // Kind 0 ranks by time, 1 by score and 2 by value. The rank routines take the course
        // before the two flags, while sp_record_4f3870 takes the flags first.
        std::uint32_t kind, m, c, a, b;
        std::vector<Row> rows;
        std::int32_t result;
        // Places are listed from the better result to the worse, not in the order passed: 4500 and
        // 1500 give 1 and 5. A result that misses the list gets -1, though the call itself still
        // returns 0.
        std::vector<std::int32_t> places;
        // Key of the changed list's rows after it, by the list's own key.
        std::vector<std::uint32_t> keys;
    };
    const std::vector<std::uint32_t> times = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    // A tie goes below the rows already there, so equalling row 9 earns no place. Calls with no
    // rows, with five rows or with mixed routes return -1 and leave the list as it was.
    const Case cases[] = {
        {"equal to row 4 goes below it", 0, 0, 2, 1, 0, {candidate(0, 5000, 0)}, 0, {5},
         {1000, 2000, 3000, 4000, 5000, 5000, 6000, 7000, 8000, 9000}},
        {"faster than row 0 takes it", 0, 0, 2, 1, 0, {candidate(0, 999, 0)}, 0, {0},
         {999, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}},
        {"slower than all", 0, 0, 2, 1, 0, {candidate(0, 10001, 0)}, 0, {-1}, times},
        {"equal to the last", 0, 0, 2, 1, 0, {candidate(0, 10000, 0)}, 0, {-1}, times},
        {"two: the better first", 0, 0, 2, 1, 0, {candidate(0, 4500, 0), candidate(0, 1500, 0)}, 0, {1, 5},
         {1000, 1500, 2000, 3000, 4000, 4500, 5000, 6000, 7000, 8000}},
        {"two equal", 0, 0, 2, 1, 0, {candidate(0, 1500, 0), candidate(0, 1500, 0)}, 0, {1, 2},
         {1000, 1500, 1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000}},
        {"routes differ", 0, 0, 2, 1, 0, {candidate(0, 1500, 0), candidate(0, 1500, 0, 3)}, -1, {}, times},
        {"five", 0, 0, 2, 1, 0, std::vector<Row>(5, candidate(0, 1500, 0)), -1, {}, times},
        {"none", 0, 0, 2, 1, 0, {}, -1, {}, times},
        {"score list of mode 3", 1, 3, 0, 0, 0, {candidate(850, 0, 0)}, 0, {1},
         {900, 850, 800, 700, 600, 500, 400, 300, 200, 100}},
        {"value list", 2, 1, 0, 0, 0, {candidate(0, 0, 0x75 | 1u << 17)}, 0, {2},
         {0x90, 0x80, 0x75, 0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookGuest g;
        fill_lists(g);
        for (std::size_t i = 0; i < c.rows.size() && i < 4; ++i) g.put(0x7FFC0000 + 16 * i, c.rows[i]);
        for (std::size_t i = 4; i < c.rows.size(); ++i) g.put(0x7FFC0000 + 16 * i, c.rows[i]);
        for (std::uint32_t i = 0; i < 4; ++i) g.memory.put32(0x7FFC0080 + 4 * i, 0xEEEEEEEE);
        // The query first, on the unchanged list.
        std::vector<std::int32_t> queried = {7};
        // The query must run before the insertion, which shifts the rows. It takes its results as
        // a host vector, the insertion as guest addresses. The starting 7 shows that a refused
        // query leaves the vector untouched.
        const std::int32_t q = sp_rank_query_4f3440(g.memory, c.rows, queried, c.kind, c.m, c.c, c.a, c.b);
        EXPECT_EQ(q, c.result);
        if (c.result != 0) {
            EXPECT_EQ(queried, std::vector<std::int32_t>{7});
        }
        const std::int32_t r = sp_rank_insert_4f3010(g.memory, static_cast<std::int32_t>(c.rows.size()), 0x7FFC0000,
                                                     0x7FFC0080, c.kind, c.m, c.c, c.a, c.b);
        EXPECT_EQ(r, c.result);
        // The insertion writes one output word per result passed. The words after that keep the
        // filler, and after a refusal all four do.
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint32_t out = g.memory.u32(0x7FFC0080 + 4 * static_cast<std::uint32_t>(i));
            if (i < c.places.size())
                EXPECT_EQ(static_cast<std::int32_t>(out), c.places[i]) << i;
            else
                EXPECT_EQ(out, 0xEEEEEEEEu) << i;
        }
        const std::uint32_t list = c.kind == 1 ? sp_record_4f3810(3, 0, 0)
                                   : c.kind == 2 ? sp_record_4f3910(1, 0, 0)
                                                 : sp_record_4f3870(0, 1, 0, 2, 0);
        for (std::uint32_t row = 0; row < 10; ++row) {
            const Row got = g.row(list + 16 * row);
            // The key is only part of its word for two kinds: the low 24 bits of word 0 for
            // scores, without the route, and the low 12 bits of word 2 for values, without the
            // flags. Thus 0x75 with bit 17 set ranks as 0x75.
            const std::uint32_t k = c.kind == 1 ? got[0] & 0xFFFFFF : c.kind == 2 ? got[2] & 0xFFF : got[1];
            EXPECT_EQ(k, c.keys[row]) << row;
        }
        // A single query agrees with the insertion's place; two equal ones
        // share it.
        if (c.result == 0 && c.rows.size() == 1) { EXPECT_EQ(queried, c.places); }
        // The query ranks each result against the stored list alone, so two times of 1500 both get
        // 1. The insertion also counts the first one and gives 1 and 2.
        if (std::string(c.name) == "two equal") {
            EXPECT_EQ(queried, (std::vector<std::int32_t>{1, 1}));
        }
    }
}

TEST(RecordsBook, DefaultTimeListTakesOneMillisecondUnderItsTime) {
    BookGuest g;
    sp_book_init_453440(g.memory);
    struct Case {
        std::uint32_t time;
        std::int32_t place;
    };
    // All ten default rows hold 290000. One millisecond less beats row 0, while an equal time
    // falls below the tenth row and gets -1.
    for (const Case& c : {Case{289999, 0}, Case{290000, -1}}) {
        std::vector<std::int32_t> places;
        EXPECT_EQ(sp_rank_query_4f3440(g.memory, {candidate(0, c.time, 0, 0)}, places, 0, 1, 0, 0, 1), 0);
        EXPECT_EQ(places, std::vector<std::int32_t>{c.place}) << c.time;
    }
}

TEST(RecordsBook, StoredRowTakesTheCarFromTheLicence) {
    BookGuest g;
    g.memory.put32(0x7C23FC, 0xFFFFFFF5);  // low five bits 0x15
    const std::uint32_t at = sp_record_4f3810(0, 0, 0);
    const auto diff = GuestDiff::writable(g.memory);
    // The value word goes in with every bit set, to show that bits 12 to 16 are replaced and not
    // merely ORed. With car bits 0x15 it becomes 0xFFFF5FFF; the value below and the flags above
    // are kept.
    sp_store_record(g.memory, at, {1, 2, 0xFFFFFFFF, 0x44434241});
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(at, 1).u32(at + 4, 2).u32(at + 8, 0xFFFE0FFFu | 0x15u << 12).u32(at + 12, 0x44434241)));
}

// The name entry asks the query of its time list: mode word 0x78024C, the
// run's route as the course, its flags.
TEST(RecordsBook, NameEntryQualifiesForTheFirstFiveRows) {
    struct Case {
        std::uint32_t variant, time;
        std::uint32_t want;
    };
    // Against rows of 1000 to 10000, 4999 takes place 4 and qualifies. 5000 ties with row 4, goes
    // to place 5 and doesn't. With the variant word at 1, even 999 gives 0.
    const Case cases[] = {{0, 4999, 1}, {0, 5000, 0}, {0, 999, 1}, {1, 999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        BookGuest g;
        fill_lists(g);
        std::vector<std::uint8_t> words(36);
        g.memory.map(0x78024C, words.data(), words.size());
        g.memory.put32(0x78024C, 0);
        g.memory.put32(0x780258, c.variant);
        velora::driving::PcMatrixStack stack;
        // The answers select the one time list that fill_lists fills: mode 0, flag A 1, flag B 0,
        // course 2. Any other call gets 0. The lambda holds c by reference, so race must not
        // outlive this pass of the loop.
        PcRaceContext race{g.memory, stack, [&](const PcRaceCall& call) -> std::uint32_t {
                               switch (call.address) {
                               case 0x451180: return c.time;
                               case 0x48B180: return 1;  // flag A
                               case 0x450320: return 2;  // route: course 2
                               default: return 0;
                               }
                           }};
        EXPECT_EQ(name_entry_record_4b1dd0(race), c.want);
    }
}

}  // namespace
