// The ranking list's rows and display: the frame lookup over its 172-byte
// region, the fetch from every ranking table and from the records book,
// the row texts with their guards against the player's common.dat, the
// cell frames, and the display as glyphs and list images with its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/x87.h"
#include "tests/frontend/ranking_rows_fixture.h"

namespace {

using namespace velora::ranking_rows_fixture;
namespace tw = vp::text_widget;
using velora::driving::Bytes;

// Images and log entries hold this number as raw float bits in u32 slots, so the tests compare the
// bit pattern: args[8] of an image, words[4] of its log entry.
constexpr u32 kTenBits = 0x41200000;  // 10.0f

// Runs `body` and answers the address of the Fault it stops with, 0 when it
// does not stop.
template <class Body>
u32 fault_of(Body&& body) {
    // Only rk::Fault is caught. A std::out_of_range from a Bytes view passes through, which is why
    // the range tests use EXPECT_THROW rather than this helper. A Fault whose address was 0 would
    // look the same as a clean run.
    try {
        body();
    } catch (const rk::Fault& f) {
        return f.address;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Frame lookup

struct LookupCase {
    const char* what;
    std::int32_t kind, value;
    u32 choice;           // owner word bits 0 to 1
    std::uint8_t book;    // globals +46
    // Compared even where `ok` is false: a refused badge still answers 4 and a refused course 120,
    // the base of its kind with nothing added, while a refused class answers 0.
    u32 frame;
    bool ok;
};

// Badge and course lookups index one byte region that holds B30 at bytes 4 to 33, B16 at 36 to 51
// and T4 from 52 to 171. An index may run out of its own table into the next and still succeed. It
// fails only on bytes 0 to 3, 34 and 35, whose values are unknown, or outside the 172 bytes.
TEST(RankingRowsFrame, LookupKindsAndRegionEdges) {
    // Badge n reads byte 36 + n, so 16 reads byte 52, the low byte 13 of T4[0], and answers 13 + 4
    // = 17. Course n reads byte 4 + n, plus 15 when the choice is not 0: course 29 with choice 1
    // reads 4 + 29 + 15 = 48, and course 17 with choice 3 reads byte 36, the start of B16.
    const LookupCase cases[] = {
        {"rank kind 0", 0, 5, 0, 0, 25, true},
        {"kind 10 as kind 0", 10, 5, 0, 0, 25, true},
        {"flag bit 0", 1, 1, 0, 0, 37, true},
        {"car", 2, 3, 0, 0, 41, true},
        {"the +88 cell", 5, 2, 0, 0, 94, true},
        {"rank index 19: a rank image", 6, 19, 0, 0, 113, true},
        {"rank index 20: the first drawn number", 6, 20, 0, 0, 114, true},
        {"kind 7", 7, 3, 0, 0, 117, true},
        {"kind 8 of 0", 8, 0, 0, 0, 35, true},
        {"flag bit 1 clear", 3, 0, 0, 0, 64, true},
        {"flag bit 1 set", 3, 1, 0, 0, 66, true},
        {"flag value in book mode 1", 3, 2, 0, 1, 66, true},
        {"flag value 1 in book mode 1", 3, 1, 0, 1, 65, true},
        {"class 0: T4[0] + 67", 4, 0, 0, 0, 80, true},
        {"class 29: T4[29] + 67", 4, 29, 0, 0, 73, true},
        {"class 30 is outside T4", 4, 30, 0, 0, 0, false},
        {"class -1 is outside T4", 4, -1, 0, 0, 0, false},
        {"badge 0: B16[0] + 4", 9, 0, 0, 0, 4, true},
        {"badge 15: B16[15] + 4", 9, 15, 0, 0, 19, true},
        {"badge 16 reads T4[0]'s low byte", 9, 16, 0, 0, 17, true},
        {"badge 17 reads T4[0]'s second byte", 9, 17, 0, 0, 4, true},
        {"badge 135: the region's last byte", 9, 135, 0, 0, 4, true},
        {"badge 136: past the region", 9, 136, 0, 0, 4, false},
        {"badge -1: region byte 35 unknown", 9, -1, 0, 0, 4, false},
        {"badge -2: region byte 34 unknown", 9, -2, 0, 0, 4, false},
        {"badge -3: region byte 33 (B30)", 9, -3, 0, 0, 29, true},
        {"course 0, choice 0: B30[0]", 11, 0, 0, 0, 144, true},
        {"course 29, choice 0: B30[29]", 11, 29, 0, 0, 145, true},
        {"course 30, choice 0: byte 34 unknown", 11, 30, 0, 0, 120, false},
        {"course -4, choice 0: byte 0 unknown", 11, -4, 0, 0, 120, false},
        {"course 29, choice 1: region byte 48 (B16)", 11, 29, 1, 0, 125, true},
        {"course 16, choice 2: byte 35 unknown", 11, 16, 2, 0, 120, false},
        {"course 17, choice 3: B16[0]", 11, 17, 3, 0, 120, true},
        {"course 152, choice 1: past the region", 11, 153, 1, 0, 120, false},
        {"another kind", 12, 7, 0, 0, 0, true},
        {"a negative kind", -1, 7, 0, 0, 0, true},
    };
    for (const LookupCase& c : cases) {
        Rig rig;
        rig.owner_word(c.choice, 0);
        rig.globals[46] = c.book;
        // Starts as the opposite of the expected answer, so a lookup that forgot to write `ok`
        // would fail the case whether it should succeed or be refused.
        bool ok = !c.ok;
        const u32 frame = rk::frontend_rankings_frame_51c710(c.kind, c.value, rig.services, ok);
        EXPECT_EQ(frame, c.frame) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

TEST(RankingRowsFrame, CourseLookupNeedsTheOwnerWord) {
    Rig rig;
    // The view is cut to 527 bytes while the vector behind it keeps its full size. The owner word
    // no longer fits in the view, so reading it throws instead of answering a wrong choice.
    rig.services.owner = Bytes(rig.owner.data(), 527);
    bool ok = true;
    EXPECT_THROW(rk::frontend_rankings_frame_51c710(11, 0, rig.services, ok), std::out_of_range);
    // The other kinds do not read it.
    EXPECT_EQ(rk::frontend_rankings_frame_51c710(9, 0, rig.services, ok), 4u);
}

// ---------------------------------------------------------------------------
// Fetch from the ranking tables

struct TableCase {
    const char* what;
    u32 mode;            // ranking mode (owner bits 5 to 7)
    std::uint8_t g15, g16;
    u32 u;               // table choice
    std::uint8_t c;      // course set
    std::int32_t a, b;   // entry words e[7], e[8]
    // Compared by address: the source must point at the very table object in rk, not at a copy
    // with equal fields.
    const rk::RankingTable* table;
    std::int64_t n;      // record number; -1: fault 0x51D0F0
};

// The record number is built from the choice u, the course set c and the entry words a and b. u
// and c join as u + 2c, which is scaled by 5 or 15 places, a is added, and the result times 10
// plus b is the record. Tables differ in which of these parts they use.
TEST(RankingRowsFetch, EachTablesIndexAtItsEdges) {
    // For the second case, u = 1 and c = 2 give 5, 5 x 5 + 3 = 28, and 28 x 10 + 4 = 284. The
    // narrowing to s8 comes before the factor of 10, so a sum of 128 turns into -128 and the
    // record into -1280. R88 and R32v leave a out, which their cases show with 7 and 99.
    const TableCase cases[] = {
        {"R48 first record", 4, 0, 0, 0, 0, 0, 0, &rk::R48, 0},
        {"R48 by choice, set, a, b", 4, 0, 0, 1, 2, 3, 4, &rk::R48, ((1 + 4) * 5 + 3) * 10 + 4},
        {"R48: a taken as s8 (255 is -1)", 4, 0, 0, 1, 0, 255, 9, &rk::R48, (5 - 1) * 10 + 9},
        {"R48: a taken as s16 first (0x10005 is 5)", 4, 0, 0, 0, 0, 0x10005, 0, &rk::R48, 50},
        {"R48: the sum truncated to s8 (25 x 5 + 3 = 128 is -128)", 4, 0, 0, 1, 12, 3, 0, &rk::R48, -1},
        {"R48: b negative below the record", 4, 0, 0, 0, 0, 0, -1, &rk::R48, -1},
        {"R88 (variant)", 6, 0, 1, 1, 3, 7, 5, &rk::R88, (6 + 1) * 10 + 5},
        {"R28 (ghosts)", 7, 1, 0, 2, 1, 4, 3, &rk::R28, (4 + 4 * 15) * 10 + 3},
        {"R28: the sum truncated to s8 (9 x 15 = 135 is -121)", 0 + 4, 1, 1, 1, 4, 0, 0, &rk::R28, -1},
        {"R48k1", 5, 0, 0, 3, 0, 2, 1, &rk::R48k1, (15 + 2) * 10 + 1},
        {"R28k1", 5, 1, 0, 0, 2, 1, 2, &rk::R28k1, (1 + 60) * 10 + 2},
        {"R32 (mode 1)", 1, 0, 0, 2, 0, 3, 7, &rk::R32, (10 + 3) * 10 + 7},
        {"R32: a negative", 1, 0, 0, 0, 0, -1, 5, &rk::R32, -1},
        {"R32v (mode 1, variant): a unused", 1, 0, 1, 3, 0, 99, 4, &rk::R32v, 34},
        {"R32m2 (mode 2)", 2, 0, 0, 1, 0, 0, 0, &rk::R32m2, 50},
        {"R32m3 (mode 3)", 3, 0, 0, 0, 0, 4, 9, &rk::R32m3, 49},
    };
    for (const TableCase& c : cases) {
        Rig rig;
        rig.owner_word(c.u, c.mode);
        rig.globals[15] = c.g15;
        rig.globals[16] = c.g16;
        rig.globals[28] = c.c;
        rk::EntryWords e = entry_words(0, 0, c.a, c.b);
        // -1 in the table stands for a record below 0, not for the exact number. No record is
        // stored for such a case because put_record would write in front of the table.
        if (c.n < 0) {
            EXPECT_EQ(fault_of([&] { rk::fetch_51d0f0(rig.view(), e, rig.services); }), 0x51D0F0u) << c.what;
            continue;
        }
        // The source is resolved on its own before the fetch, so a wrong table or index is
        // reported as such and not only as a wrong field later.
        const rk::EntrySource source = rk::entry_source_51d0f0(e, rig.services);
        EXPECT_EQ(source.table, c.table) << c.what;
        EXPECT_EQ(source.record, c.n) << c.what;
        // Flags 0x0B is binary 1011: bits 0 and 1 set both flags, and the bits from 2 up give
        // class 2. The two times differ so that the check can tell which column was read.
        rig.put_record(*c.table, c.n, "HIT", 1234, 5678, 7, 3, 0x0B);
        rk::fetch_51d0f0(rig.view(), e, rig.services);
        const Bytes got = rig.entry();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data + rk::entry::kName)), "HIT") << c.what;
        EXPECT_EQ(got.u32(rk::entry::kScore), 1234u) << c.what;
        // A table without a second time column has one value for both fields, so score and time
        // are then equal (1234). With the column, the first value is the score and the second the
        // time.
        EXPECT_EQ(got.u32(rk::entry::kTime), c.table->time2 >= 0 ? 5678u : 1234u) << c.what;
        EXPECT_EQ(got.data[rk::entry::kCar], 7) << c.what;
        // Where the table has no extra column the field must read 0, which the entry has from
        // being cleared first.
        EXPECT_EQ(got.data[rk::entry::kExtra], c.table->extra >= 0 ? 3 : 0) << c.what;
        EXPECT_EQ(got.data[rk::entry::kFlag0], 1) << c.what;
        EXPECT_EQ(got.data[rk::entry::kFlag1], 1) << c.what;
        EXPECT_EQ(got.data[rk::entry::kClass], 2) << c.what;
    }
}

TEST(RankingRowsFetch, EntryIsClearedAndNameBoundedTo16Bytes) {
    Rig rig;
    rig.owner_word(0, 1);
    // The entry is filled with 0xEE so that bytes the fetch does not clear stay visible. The
    // padding offsets checked below lie between the fields, where no field write would hide a
    // missed clear.
    std::memset(rig.entry().data, 0xEE, rk::list::kEntrySize);
    // Sixteen characters run straight into the car byte: the copy stops at
    // the field's 16 bytes.
    rig.put_record(rk::R32, 0, "ABCDEFGHIJKLMNOP", 1, 2, 0x41, 0x42, 0);
    rk::fetch_51d0f0(rig.view(), entry_words(0), rig.services);
    const Bytes e = rig.entry();
    EXPECT_EQ(std::memcmp(e.data + rk::entry::kName, "ABCDEFGHIJKLMNOP", 16), 0);
    // The car byte is 0x41 and follows the name directly in the record, so a copy that searched
    // for a NUL would carry it along. The two bytes checked here must be 0 instead.
    EXPECT_EQ(e.data[42], 0);
    EXPECT_EQ(e.data[43], 0);
    for (const std::size_t pad : {5u, 6u, 7u, 9u, 10u, 11u, 16u, 17u, 18u, 19u, 21u, 22u, 23u}) EXPECT_EQ(e.data[pad], 0) << pad;
    // A short name is NUL padded.
    rig.put_record(rk::R32, 0, "AB", 1, 2, 0, 0, 0);
    // The record now holds 'A', 'B', 0, 'Z'. A plain copy of 16 bytes would bring the 'Z' across;
    // the fetch must stop at the NUL and leave zeros behind it.
    rig.common->data()[rk::R32.base + 3] = 'Z';  // after the NUL: not copied
    rk::fetch_51d0f0(rig.view(), entry_words(0), rig.services);
    EXPECT_EQ(e.data[rk::entry::kName + 2], 0);
    EXPECT_EQ(e.data[rk::entry::kName + 3], 0);
}

// The limit is the end of the common block and not the end of a table. With choice 0 and a = 0, b
// alone is the record number and is not narrowed to 8 bits, so it can walk through the whole
// block.
TEST(RankingRowsFetch, RecordsBeyondTheCommonBlockAreRangeErrors) {
    Rig rig;
    // R32 starts at byte 4 with records of 32 bytes: (68580 - 4) / 32 = 2143 records fit, so the
    // last is 2142, which spans bytes 68,548 to 68,579.
    rig.owner_word(0, 1);
    // R32 record 2,142 ends at byte 68,580 exactly: it is read.
    const std::int32_t last = (68580 - 4) / 32 - 1;
    rig.put_record(rk::R32, last, "END", 9, 9, 0, 0, 0);
    rk::fetch_51d0f0(rig.view(), entry_words(0, 0, 0, last), rig.services);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.entry().data + rk::entry::kName)), "END");
    // The next one does not lie in the block.
    EXPECT_THROW(rk::fetch_51d0f0(rig.view(), entry_words(0, 0, 0, last + 1), rig.services), std::out_of_range);
    // A record past its own table reads the next table, as the game does.
    rig.put_record(rk::R32, (0x0C84 - 4) / 32, "NEXT", 0, 0, 0, 0, 0);
    rk::fetch_51d0f0(rig.view(), entry_words(0, 0, 0, (0x0C84 - 4) / 32), rig.services);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.entry().data + rk::entry::kName)), "NEXT");
}

// ---------------------------------------------------------------------------
// Fetch from the records book

struct BookCase {
    const char* what;
    u32 mode;
    std::uint8_t g16;
    u32 u;
    std::int32_t a, b, g20, g24;
    // The guest address the lookup must answer. 0 is free to mark a refusal because the book
    // starts at kRecordsBookBase, and a real address is required below to be at least that.
    u32 address;  // 0: a fault, `fault`
    u32 fault;
};

// With globals byte 46 set, the fetch reads the records book instead of the common block. The
// ranking mode selects the address lookup and the choice and variant its first argument. A mode
// without a lookup and an address outside the book stop with different faults.
TEST(RankingRowsFetch, BookAddresses) {
    // The lookup kinds for mode 4 are 1 for choice 0 and 0 for choice 1; with the variant they
    // become 3 and 2. Most expected addresses come from the sp_record functions, so those cases
    // check the arguments passed, while the literal ones also pin the address itself.
    const BookCase cases[] = {
        // Mode 4 (kind 0): 0x4F3870 with {kind, g20, g24, a, b}.
        {"kind 0, choice 0: lookup kind 1", 4, 0, 0, 1, 2, 0, 0, vp::sp_record_4f3870(1, 0, 0, 1, 2), 0},
        {"kind 0, choice 1: lookup kind 0", 4, 0, 1, 0, 3, 1, 0, vp::sp_record_4f3870(0, 1, 0, 0, 3), 0},
        {"kind 0, variant, choice 1: lookup kind 2", 4, 1, 1, 0, 5, 0, 8, vp::sp_record_4f3870(2, 0, 8, 0, 5), 0},
        {"kind 0, variant, choice 0: lookup kind 3", 4, 1, 0, 0, 0, 0, 6, vp::sp_record_4f3870(3, 0, 6, 0, 0), 0},
        // Mode 1 (kind 2): 0x4F3810 with {kind, a, b}.
        {"kind 2, choice 0: lookup kind 1", 1, 0, 0, 2, 3, 0, 0, vp::sp_record_4f3810(1, 2, 3), 0},
        {"kind 2, choice 1: lookup kind 0", 1, 0, 1, 0, 0, 0, 0, 0x84DF40, 0},
        {"kind 2, variant, choice 1: kind 2", 1, 1, 1, 0, 4, 0, 0, vp::sp_record_4f3810(2, 0, 4), 0},
        // Mode 2 (kind 3): 0x4F3910 with {choice 0 ? 1 : 0, a, b}.
        {"kind 3, choice 0", 2, 0, 0, 1, 1, 0, 0, vp::sp_record_4f3910(1, 1, 1), 0},
        {"kind 3, choice 2", 2, 0, 2, 0, 0, 0, 0, 0x8504C0, 0},
        {"kind 1 has no book lookup", 5, 0, 0, 0, 0, 0, 0, 0, 0x51DA50},
        {"kind 4 has no book lookup", 3, 0, 0, 0, 0, 0, 0, 0, 0x51DA50},
        {"below the book", 1, 0, 1, 0, -1, 0, 0, 0, 0x51DA33},
        {"past the book", 2, 0, 0, 9, 0, 0, 0, 0, 0x51DA33},
        {"guest words far outside", 4, 0, 0, 0, 0, 0x01000000, 0, 0, 0x51DA33},
    };
    for (const BookCase& c : cases) {
        Rig rig(true);
        rig.owner_word(c.u, c.mode);
        rig.globals[46] = 1;
        rig.globals[16] = c.g16;
        // The signed values are copied as bytes because the globals block is a plain byte array;
        // they occupy bytes 20 to 23 and 24 to 27.
        std::memcpy(&rig.globals[20], &c.g20, 4);
        std::memcpy(&rig.globals[24], &c.g24, 4);
        const rk::EntryWords e = entry_words(0, 0, c.a, c.b);
        if (c.address == 0) {
            EXPECT_EQ(fault_of([&] { rk::fetch_51d0f0(rig.view(), e, rig.services); }), c.fault) << c.what;
            continue;
        }
        // put_book writes without a bounds check, so a wrong expected address must end the test
        // here. The lower bound comes first: the subtraction on the next check is unsigned and
        // would wrap for an address below the base.
        ASSERT_GE(c.address, rk::kRecordsBookBase) << c.what;
        ASSERT_LE(c.address - rk::kRecordsBookBase + 16, rk::kRecordsBookSize) << c.what;
        EXPECT_EQ(rk::entry_source_51d0f0(e, rig.services).address, c.address) << c.what;
        // score 0x123456, extra 5, class 0xC; car 0x15, both flags, mode-2 value 0xABC.
        rig.put_book(c.address, 0xC5123456, 83456, (0x15u << 12) | (3u << 17) | 0xABC, "BOOK");
        rk::fetch_51d0f0(rig.view(), e, rig.services);
        const Bytes got = rig.entry();
        // Mode 2 takes its score from the low 12 bits of the third word and leaves the score of
        // the first word unused; the other modes keep the mode 2 field at 0.
        EXPECT_EQ(got.u32(rk::entry::kScore), c.mode == 2 ? 0xABCu : 0x123456u) << c.what;
        EXPECT_EQ(got.u16(rk::entry::kMode2), c.mode == 2 ? 0xABC : 0) << c.what;
        EXPECT_EQ(got.u32(rk::entry::kTime), 83456u) << c.what;
        EXPECT_EQ(got.data[rk::entry::kExtra], 5) << c.what;
        EXPECT_EQ(got.data[rk::entry::kClass], 0xC) << c.what;
        EXPECT_EQ(got.data[rk::entry::kCar], 0x15) << c.what;
        EXPECT_EQ(got.data[rk::entry::kFlag0], 1) << c.what;
        EXPECT_EQ(got.data[rk::entry::kFlag1], 1) << c.what;
        // A book name has four bytes and no terminator when it is full. Reading it back as a C
        // string works only because the entry byte after it is 0.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data + rk::entry::kName)), "BOOK") << c.what;
    }
}

TEST(RankingRowsFetch, BookModeWithoutABook) {
    Rig rig;  // the book view stays empty, as the board entries pass it
    rig.owner_word(0, 1);
    rig.globals[46] = 2;
    EXPECT_EQ(fault_of([&] { rk::fetch_51d0f0(rig.view(), entry_words(0), rig.services); }), 0x51D7D5u);
}

// ---------------------------------------------------------------------------
// Add: texts and cells

struct AddCase {
    const char* what;
    u32 time;
    u32 score;
    const char* name;
    const char* time_text;
    const char* score_text;
};

TEST(RankingRowsAdd, TextsOverSyntheticEntries) {
    // The time splits into minutes, seconds and milliseconds, the minutes padded to two places
    // with a blank. 0xFFFFFC18 is -1000: the signed quotient -1, read as unsigned, is
    // 4,294,967,295 seconds, or 71,582,788 minutes and 15 seconds, with remainder 0. For -1 the
    // quotient is 0 and the remainder -1, printed as -001.
    const AddCase cases[] = {
        {"83,456 ms: a blank before one minute", 83456, 0, "ANN", " 1'23'456", "0"},
        {"3,723,456 ms: minutes not wrapped at 60", 3723456, 12345678, "BOB", "62'03'456", "2345678"},
        {"zero", 0, 9999999, "C", " 0'00'000", "9999999"},
        {"score mod 10,000,000", 59999, 10000000, "D", " 0'59'999", "0"},
        {"a time above 2^31 ms: seconds from t / 1000 as unsigned", 0xFFFFFC18, 7, "E", "71582788'15'000", "7"},
        {"a negative time's milliseconds", 0xFFFFFFFF, 0xFFFFFFFF, "F", " 0'00'-001", "-1"},
        {"a negative score keeps its remainder's sign", 0, 0x80000000, "G", " 0'00'000", "-7483648"},
        {"16 characters shown whole", 61000, 1, "ABCDEFGHIJKLMNOP", " 1'01'000", "1"},
        {"an empty name", 1, 1, "", " 0'00'001", "1"},
    };
    for (const AddCase& c : cases) {
        Rig rig;
        rig.owner_word(0, 1);
        // For R32 the first time column is the score and the second the time, so the score is
        // passed first here.
        rig.put_record(rk::R32, 0, c.name, c.score, c.time, 0, 0, 0);
        ASSERT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(0), rig.services); }), 0u) << c.what;
        const Bytes r = rig.row(rk::list::kBankA, 0);
        EXPECT_EQ(text_of(r.sub(rk::row::kTextB, tw::kSize)), c.name) << c.what;
        EXPECT_EQ(text_of(r.sub(rk::row::kTextC, tw::kSize)), c.time_text) << c.what;
        EXPECT_EQ(text_of(r.sub(rk::row::kTextA, tw::kSize)), c.score_text) << c.what;
        for (const std::size_t w : {rk::row::kTextA, rk::row::kTextB, rk::row::kTextC}) {
            EXPECT_EQ(r.u32(w + tw::kFont), 9u) << c.what;
            EXPECT_EQ(r.u32(w + tw::kColour), 0xFFFFFFFFu) << c.what;
            EXPECT_EQ(r.u32(w + tw::kMode), 11u) << c.what;
        }
        // The score text was the last through the scratch buffer.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.globals.data())), c.score_text) << c.what;
    }
}

// The name reaches the text setter as its format string, so a percent sign must stop the add with
// a fault instead of being expanded.
TEST(RankingRowsAdd, APercentInANameIsNeverAFormat) {
    Rig rig;
    rig.owner_word(0, 1);
    rig.put_record(rk::R32, 0, "A%sB", 1, 1, 0, 0, 0);
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(0), rig.services); }), 0x48F280u);
    // The row was not added.
    EXPECT_EQ(rig.view().i32(rk::list::kCount), 0);
}

TEST(RankingRowsAdd, ScratchTextHolds31Characters) {
    Rig rig;
    const std::string fits(31, '7');
    rk::scratch_text(rig.services.globals, fits);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.globals.data())), fits);
    // Fills 33 bytes, one more than the 32 that 31 characters and their NUL need, so that both the
    // start of the buffer and the byte just past it can be checked.
    std::memset(rig.globals.data(), 0x55, 33);
    EXPECT_EQ(fault_of([&] { rk::scratch_text(rig.services.globals, std::string(32, '7')); }), 0x5802DDu);
    // Nothing was written.
    EXPECT_EQ(rig.globals[0], 0x55);
    EXPECT_EQ(rig.globals[32], 0x55);
}

// In ranking mode 0 the fetch leaves the entry in the list as the last add filled it. The two
// later adds ask for record 1 (SECOND) but show FIRST again, while the row index still follows the
// count.
TEST(RankingRowsAdd, ModeZeroRepeatsThePreviousEntry) {
    Rig rig;
    rig.owner_word(0, 1);
    rig.put_record(rk::R32, 0, "FIRST", 100, 61000, 0, 0, 0);
    rig.put_record(rk::R32, 1, "SECOND", 200, 62000, 0, 0, 0);
    rk::list_add_51e140(rig.view(), entry_words(0, 0, 0, 0), rig.services);
    // Only the owner word changes between the adds; the entry and the rows already in the list
    // stay.
    rig.owner_word(0, 0);
    rk::list_add_51e140(rig.view(), entry_words(0, 1, 0, 1), rig.services);
    rk::list_add_51e140(rig.view(), entry_words(0, 2, 0, 1), rig.services);
    for (std::int32_t i = 0; i < 3; ++i) {
        const Bytes r = rig.row(rk::list::kBankA, i);
        EXPECT_EQ(text_of(r.sub(rk::row::kTextB, tw::kSize)), "FIRST") << i;
        EXPECT_EQ(text_of(r.sub(rk::row::kTextA, tw::kSize)), "100") << i;
        EXPECT_EQ(r.i32(rk::row::kIndex), i);
    }
    EXPECT_EQ(rig.view().i32(rk::list::kCount), 3);
}

TEST(RankingRowsAdd, RowRecordAndPlacement) {
    Rig rig;
    rig.owner_word(0, 1);
    rig.globals[16] = 0;
    // Set to 1 beforehand so that the 0 stored by the add can be told from a value nobody wrote.
    rig.globals[17] = 1;
    rig.put_record(rk::R32, 0, "ROW", 1, 1, 4, 0, 0);
    const Bytes r1 = rig.row(rk::list::kBankA, 1);
    // Garbage over the start of the row makes a field that the add skips show up as 0xCC bytes.
    // The view r1 points into the list itself, so the checks below see what the add wrote.
    std::memset(r1.data, 0xCC, 104);
    // The add writes to the slot named by the count, so a count of 1 directs it to row 1 with row
    // 0 left unused.
    rig.view().puti(rk::list::kCount, 1);
    rk::list_add_51e140(rig.view(), entry_words(0, 3), rig.services);
    EXPECT_EQ(r1.i32(rk::row::kIndex), 1);
    EXPECT_EQ(r1.u32(rk::row::kVisible), 0u);
    EXPECT_EQ(r1.f32(rk::row::kStep), 0.0f);
    EXPECT_EQ(r1.i32(rk::row::kHighlight), 0);
    EXPECT_EQ(r1.data[rk::row::kVariant], 0);
    EXPECT_EQ(r1.u16(57), 0);
    EXPECT_EQ(r1.data[59], 0);
    EXPECT_EQ(r1.i32(rk::row::kKind), 0);
    for (const std::size_t at : {rk::row::kPosition, rk::row::kTarget}) {
        // Position and target are set alike, at (99, -64, 0), and the velocity is 0, so a new row
        // rests above the page until something places it.
        EXPECT_EQ(r1.f32(at), 99.0f);
        EXPECT_EQ(r1.f32(at + 4), -64.0f);
        EXPECT_EQ(r1.f32(at + 8), 0.0f);
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r1.f32(rk::row::kVelocity + 4 * i), 0.0f);
    EXPECT_EQ(r1.u32(rk::row::kMoving), 1u);
    EXPECT_EQ(rig.view().i32(rk::list::kCount), 2);
    // e[9]'s low byte (0) into the title flag.
    EXPECT_EQ(rig.globals[17], 0);
    EXPECT_EQ(rig.list[rk::list::kTitleVisible], 1);
}

// The owner word is 0 here, so nothing is fetched and the adds depend on the entry words and the
// count alone. The list has 15 slots: from a count of 14 one more add succeeds and the next is
// refused.
TEST(RankingRowsAdd, RefusedEntriesAndAFullList) {
    Rig rig;
    rk::EntryWords e = entry_words(0);
    e[9] = 0x100;  // only the low byte counts
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), e, rig.services); }), 0u);
    e[9] = 1;
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), e, rig.services); }), 0x51E1A0u);
    rig.view().puti(rk::list::kCount, 14);
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(0), rig.services); }), 0u);
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(0), rig.services); }), 0x51E140u);
    rig.view().puti(rk::list::kCount, 0);
    EXPECT_TRUE(rk::frontend_rankings_list_add_51e140(rig.view(), entry_words(0), rig.services));
    EXPECT_EQ(rig.view().i32(rk::list::kCount), 1);
}

struct CellCase {
    const char* what;
    std::int32_t kind;
    // These go into entry words 1, 6 and 7. The second feeds the +88 cell: e6 = 1 gives frame 92 +
    // 1 = 93.
    std::int32_t rank, e6, a;
    std::uint8_t variant;       // globals +16 (mode 0: no fetch, so the tables are not read)
    u32 choice;
    std::uint8_t car, flags, extra;
    // In order: the rank, the course, flag 0, the car, flag 1, the class, the +88 cell and the
    // badge.
    std::array<std::int32_t, 8> frames;  // +64 ... +92; -2: left as it was
    std::uint8_t title;
};

// The row kind decides the first two cells, the last one and the title flag; the five between come
// from the entry and entry word 6 in the same way for these kinds. Of the kinds listed, only kind
// 2 fills the course cell.
TEST(RankingRowsAdd, CellFramesByKind) {
    // In the first case rank index 19 gives 94 + 19 = 113, car 5 gives 38 + 5 = 43, and class 0
    // gives 13 + 67 = 80. Flags 0x74 have both low bits clear and 0x74 >> 2 = 29 as the class,
    // which gives frame 73.
    const CellCase cases[] = {
        {"kind 0, rank index 19", 0, 19, 1, 0, 0, 0, 5, 0, 0, {113, -2, 36, 43, 64, 80, 93, 92}, 1},
        {"kind 0, rank index 20", 0, 20, 0, 0, 0, 0, 0, 1, 0, {114, -2, 37, 38, 64, 80, 92, 92}, 1},
        {"kind 1: badge from the extra value", 1, 0, 0, 0, 0, 0, 0, 2, 5, {114, -2, 36, 38, 66, 80, 92, 13}, 0},
        {"kind 4 with the variant: badge 35", 4, 2, 0, 0, 1, 0, 0, 0, 5, {116, -2, 36, 38, 64, 80, 92, 35}, 0},
        {"kind 6: rank image and badge", 6, 0, 0, 0, 0, 0, 0, 0, 15, {94, -2, 36, 38, 64, 80, 92, 19}, 1},
        {"kind 2 with a = 29, choice 0: course 145", 2, 1, 0, 29, 0, 0, 0, 0, 0, {21, 145, 36, 38, 64, 80, 92, 92}, 0},
        {"kind 2 with a = 29, choice 1: course 125 through region byte 48", 2, 1, 0, 29, 0, 1, 0, 0, 0,
         {21, 125, 36, 38, 64, 80, 92, 92}, 0},
        {"kind 7: the last cell from a", 7, 0, 0, 4, 0, 0, 0, 0, 0, {94, -2, 36, 38, 64, 80, 92, 24}, 1},
        {"kind 3", 3, 4, 0, 0, 0, 0, 0, 0, 0, {98, -2, 36, 38, 64, 80, 92, 92}, 1},
        {"kind 9: the rank cell untouched", 9, 4, 0, 0, 0, 0, 0, 0, 0, {-2, -2, 36, 38, 64, 80, 92, 92}, 0},
        {"class 29 (flags 0x74)", 0, 0, 0, 0, 0, 0, 0, 0x74, 0, {94, -2, 36, 38, 64, 73, 92, 92}, 1},
    };
    for (const CellCase& c : cases) {
        Rig rig;
        rig.owner_word(c.choice, 0);  // mode 0: the entry at list +4 stays
        rig.globals[16] = c.variant;
        const Bytes e = rig.entry();
        e.data[rk::entry::kCar] = c.car;
        e.data[rk::entry::kFlag0] = c.flags & 1;
        e.data[rk::entry::kFlag1] = (c.flags >> 1) & 1;
        e.data[rk::entry::kClass] = c.flags >> 2;
        e.data[rk::entry::kExtra] = c.extra;
        const Bytes r = rig.row(rk::list::kBankA, 0);
        // -2 is no frame that these cases expect from a lookup, so a cell that still holds it was
        // left alone by the add.
        for (std::size_t i = 0; i < 8; ++i) r.puti(rk::row::kFrames + 4 * i, -2);
        rk::EntryWords s = entry_words(c.kind, c.rank, c.a);
        s[6] = c.e6;
        ASSERT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), s, rig.services); }), 0u) << c.what;
        for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r.i32(rk::row::kFrames + 4 * i), c.frames[i]) << c.what << " cell " << i;
        EXPECT_EQ(rig.list[rk::list::kTitleVisible], c.title) << c.what;
        EXPECT_EQ(r.data[rk::row::kVariant], c.variant) << c.what;
    }
}

TEST(RankingRowsAdd, FailedLookupDumpsWhenAsked) {
    // Both settings run in one process, first without and then with the variable. The dump must
    // therefore look at the environment at the time of the failure; a value cached on the first
    // failure would break the second pass.
    for (const bool dump : {false, true}) {
        Rig rig;
        rig.owner_word(0, 0);
        // Written straight into the entry: in mode 0 no fetch follows that would clear it. The
        // class lookup is kind 4, hence the kind in the dump.
        rig.entry().data[rk::entry::kClass] = 30;  // outside T4
        if (dump)
            setenv("VLR_FE_DUMP", "1", 1);
        else
            unsetenv("VLR_FE_DUMP");
        testing::internal::CaptureStderr();
        const u32 f = fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(0), rig.services); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f, 0x51C710u);
        EXPECT_EQ(err, dump ? "51C710 kind=4 v=30\n" : "");
        EXPECT_EQ(rig.view().i32(rk::list::kCount), 0);
    }
    // The environment belongs to the whole process, so the variable is removed again to keep other
    // tests from printing dumps.
    unsetenv("VLR_FE_DUMP");
    // A course outside the region, with the lookup's value as the game had it.
    Rig rig;
    setenv("VLR_FE_DUMP", "", 1);
    testing::internal::CaptureStderr();
    // The course is taken as a signed 16-bit value: the low half of 0x1FFE2 is 0xFFE2, or -30.
    // That points at region byte 4 - 30 = -26, so the lookup refuses it, and the dump shows the
    // narrowed value.
    EXPECT_EQ(fault_of([&] { rk::list_add_51e140(rig.view(), entry_words(2, 0, 0x1FFE2), rig.services); }), 0x51C710u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "51C710 kind=11 v=-30\n");
    unsetenv("VLR_FE_DUMP");
}

// ---------------------------------------------------------------------------
// Display

// The characters of the glyphs, by the cell each character of the test
// font draws.
std::string glyph_text(const std::vector<vp::FrontendGlyph>& glyphs, std::size_t from, std::size_t count,
                       const vp::FrontendFont& font) {
    // Glyphs carry a cell of the font image and no character, so the map is built backwards by
    // asking the font for the glyph of each printable character. The blank is left out because it
    // draws nothing. A cell not in the map comes out as '?'.
    std::map<std::pair<std::int32_t, std::int32_t>, char> cells;
    for (int c = 33; c < 127; ++c) {
        vp::FrontendGlyph g;
        if (vp::frontend_text_glyph_42c720(font, 9, {}, {}, static_cast<std::uint8_t>(c), g))
            cells[{g.cell_x0, g.cell_y0}] = static_cast<char>(c);
    }
    std::string out;
    for (std::size_t i = from; i < from + count && i < glyphs.size(); ++i) {
        const auto it = cells.find({glyphs[i].cell_x0, glyphs[i].cell_y0});
        out += it == cells.end() ? '?' : it->second;
    }
    return out;
}

struct Drawn {
    std::string text;
    float x, y;
};

// Consecutive glyphs of one y as texts with their first glyph's position.
std::vector<Drawn> drawn_texts(const std::vector<vp::FrontendGlyph>& glyphs, const vp::FrontendFont& font) {
    // A run continues while the next glyph has the same y and lies exactly 10 to the right, the
    // fixed advance of the test font. A blank inside a text would leave a gap of 20 and split it
    // in two. j starts past i, so each round consumes at least one glyph.
    std::vector<Drawn> out;
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t j = i + 1;
        while (j < glyphs.size() && glyphs[j].y == glyphs[i].y && glyphs[j].x == glyphs[j - 1].x + 10) ++j;
        out.push_back({glyph_text(glyphs, i, j - i, font), glyphs[i].x, glyphs[i].y});
        i = j;
    }
    return out;
}

// Rows from the R32 table in ranking mode 1: names, scores and times by
// row, all shown.
void add_rows(Rig& rig, const std::vector<std::pair<std::string, std::int32_t>>& rows, std::int32_t kind = 0) {
    // The owner word is left in mode 1, and the display reads it too: a test that wants another
    // mode sets it after this call. The list must be empty on entry, because show() copies rows 0
    // to n - 1 and not the ones just added.
    rig.owner_word(0, 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row i gets score 10 x (i + 1) and time 61000 + i, so the texts tell the rows apart: row
        // 1 shows 20 and row 2 shows 30.
        rig.put_record(rk::R32, static_cast<std::int64_t>(i), rows[i].first, 10 * (static_cast<u32>(i) + 1),
                       61000 + static_cast<u32>(i), 0, 0, 0);
        // The second of the pair is the rank index. The record comes from b = i, so the rank shown
        // does not depend on the order in the table.
        rk::list_add_51e140(rig.view(), entry_words(kind, rows[i].second, 0, static_cast<std::int32_t>(i)), rig.services);
    }
    // Adding fills bank A, while the display draws bank B, so without this copy nothing would
    // appear.
    rig.show(static_cast<std::int32_t>(rows.size()));
}

// Places on the page go to visible rows only: with row 0 hidden, row 1 takes the first place at y
// = 124 and row 2 the next, 36 lower at 160. The rank number sits 8 below the y of its row.
TEST(RankingRowsDisplay, RowsAsGlyphsAndRankNumbersAsImages) {
    Rig rig;
    add_rows(rig, {{"ANN", 0}, {"BOB", 20}, {"CY", 110}});
    // Row 1 is off the page: it is not drawn and does not count.
    rig.row(rk::list::kBankB, 0).put32(rk::row::kVisible, 0);
    ASSERT_TRUE(rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services));
    const vp::FrontendRankingsOutput& out = vp::frontend_rankings_output(rig.state);
    const std::vector<Drawn> texts = drawn_texts(out.glyphs, rig.fonts.fonts[9]);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "BOB");
    EXPECT_EQ(texts[0].x, 316.0f);
    EXPECT_EQ(texts[0].y, 124.0f);
    EXPECT_EQ(texts[1].text, "20");  // the score of ranking mode 1
    EXPECT_EQ(texts[1].x, 484.0f);
    EXPECT_EQ(texts[1].y, 124.0f);
    EXPECT_EQ(texts[2].text, "CY");
    EXPECT_EQ(texts[2].y, 160.0f);
    EXPECT_EQ(texts[3].text, "30");
    EXPECT_EQ(texts[3].y, 160.0f);
    // Rank index 20 is 21 in two large digits; 110 is 111 in three.
    struct Img {
        u32 image;
        std::int32_t x, y;
    };
    // A 1 advances by 8 and the 2 by 14, so 21 has its digits at 248 and 262, and 111 at 248, 256
    // and 264.
    const std::vector<Img> want = {{0x4405E5, 248, 132}, {0x4405EB, 262, 132},
                                   {0x4405EB, 248, 168}, {0x4405EB, 256, 168}, {0x4405EB, 264, 168}};
    ASSERT_EQ(out.images.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const vp::FrontendListImage expected = vp::frontend_list_image_42d280(want[i].image, want[i].x, want[i].y);
        // The whole image is compared with one built by the routine itself; the checks after it
        // name the field that differs and pin the values independently of that routine.
        EXPECT_EQ(std::memcmp(&out.images[i], &expected, sizeof expected), 0) << i;
        EXPECT_EQ(out.images[i].routine, 0x42D280u) << i;
        EXPECT_EQ(out.images[i].args[1], want[i].image) << i;
        EXPECT_EQ(out.images[i].args[2], 0xFFFFFFFFu) << i;
        EXPECT_EQ(static_cast<std::int32_t>(out.images[i].args[3]), want[i].x) << i;
        EXPECT_EQ(static_cast<std::int32_t>(out.images[i].args[4]), want[i].y) << i;
        EXPECT_EQ(out.images[i].args[8], kTenBits) << i;
    }
    // The widgets were placed: the name at (316, Y), the others at (484, y).
    const Bytes r2 = rig.row(rk::list::kBankB, 2);
    EXPECT_EQ(r2.f32(rk::row::kTextB + tw::kX), 316.0f);
    EXPECT_EQ(r2.f32(rk::row::kTextB + tw::kY), 160.0f);
    EXPECT_EQ(r2.f32(rk::row::kTextC + tw::kX), 484.0f);
    EXPECT_EQ(r2.f32(rk::row::kTextA + tw::kY), 160.0f);
}

// Numbers below 1000 use large digits with at least two places, so 5 is drawn as 05. From four
// digits on the small set is used, 4 lower, where a 1 advances by 5 and the other digits shown
// here by 9.
TEST(RankingRowsDisplay, NumbersInLargeAndSmallDigits) {
    struct NumberCase {
        std::int32_t value;
        std::vector<std::pair<u32, std::int32_t>> digits;  // image, x
        std::int32_t y;
    };
    const NumberCase cases[] = {
        {21, {{0x4405E5, 248}, {0x4405EB, 262}}, 132},
        {5, {{0x4405E6, 248}, {0x4405E9, 262}}, 132},
        {101, {{0x4405EB, 248}, {0x4405E6, 256}, {0x4405EB, 270}}, 132},
        {1234, {{0x44060B, 248}, {0x440609, 253}, {0x440608, 262}, {0x440607, 271}}, 136},
        {99999, {{0x440603, 248}, {0x440603, 257}, {0x440603, 266}, {0x440603, 275}, {0x440603, 284}}, 136},
        {10000, {{0x44060B, 248}, {0x440602, 253}, {0x440602, 262}, {0x440602, 271}, {0x440602, 280}}, 136},
    };
    for (const NumberCase& c : cases) {
        Rig rig;
        std::vector<vp::FrontendListImage> images;
        // Called directly with a place, so y is given as it will be drawn. Only the 4 for small
        // digits is added: 132 becomes 136.
        rk::draw_number_51cc40(c.value, 248, 132, images, rig.services);
        ASSERT_EQ(images.size(), c.digits.size()) << c.value;
        ASSERT_EQ(rig.log.size(), c.digits.size()) << c.value;
        for (std::size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].args[1], c.digits[i].first) << c.value << " digit " << i;
            EXPECT_EQ(static_cast<std::int32_t>(images[i].args[3]), c.digits[i].second) << c.value << " digit " << i;
            EXPECT_EQ(static_cast<std::int32_t>(images[i].args[4]), c.y) << c.value;
            const rk::LogEntry& l = rig.log[i];
            EXPECT_EQ(l.routine, 0x42D280u);
            EXPECT_EQ(l.object, 0u);
            // The logged words have their own order: image, x and y first, then 0, the 10.0f and
            // the colour. The image itself holds the same values at other positions in args.
            const std::array<u32, 12> words = {c.digits[i].first, static_cast<u32>(c.digits[i].second),
                                               static_cast<u32>(c.y), 0, kTenBits, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0};
            EXPECT_EQ(l.words, words) << c.value;
        }
    }
}

// The number is the rank index plus one, limited to 99,999, so a huge index draws five nines.
TEST(RankingRowsDisplay, TheRankCapIs99999) {
    Rig rig;
    rig.owner_word(0, 0);
    // Large but 255 short of the s32 limit: the add still computes the rank frame as 94 + index,
    // here 0x7FFFFF5E, without overflow.
    rk::list_add_51e140(rig.view(), entry_words(0, 0x7FFFFF00), rig.services);
    rig.show(1);
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    const auto& images = vp::frontend_rankings_output(rig.state).images;
    ASSERT_EQ(images.size(), 5u);
    for (const auto& i : images) EXPECT_EQ(i.args[1], 0x440603u);
}

struct ShownCase {
    const char* what;
    std::int32_t kind;
    u32 mode;
    std::uint8_t book;
    // Without a text only the name is left, so one drawn text is expected instead of two.
    const char* text;  // null: none
    std::size_t images;
};

// Whether a row shows its score, its time or nothing depends on the row kind, the ranking mode and
// the book byte at the moment of display. The rank number depends on the kind: the kinds that draw
// it give two images for rank index 20, the digits of 21.
TEST(RankingRowsDisplay, WhichTextAndWhetherTheRankNumber) {
    const ShownCase cases[] = {
        {"kind 0 in mode 1: the score and the number", 0, 1, 0, "10", 2},
        {"kind 0 in mode 4: the time", 0, 4, 0, " 1'01'000", 2},
        {"kind 0 in mode 4 with book mode 2: the score", 0, 4, 2, "10", 2},
        {"kind 3: no text, the number", 3, 1, 0, nullptr, 2},
        {"kind 5", 5, 1, 0, "10", 2},
        {"kind 7", 7, 1, 0, "10", 2},
        {"kind 1: the text, never the number", 1, 1, 0, "10", 0},
        {"kind 2", 2, 1, 0, "10", 0},
        {"kind 8", 8, 1, 0, "10", 0},
    };
    for (const ShownCase& c : cases) {
        Rig rig(true);
        rig.owner_word(0, 1);
        rig.put_record(rk::R32, 0, "X", 10, 61000, 0, 0, 0);
        rk::list_add_51e140(rig.view(), entry_words(c.kind, 20), rig.services);
        rig.show(1);
        // kinds 1 and 2 pick other rank frames: make them all drawable.
        rig.row(rk::list::kBankB, 0).puti(rk::row::kFrames, 114);
        // Mode and book byte are changed only after the add. The row was filled from R32 in mode 1
        // with both score and time, so the cases differ in nothing but what the display chooses.
        rig.owner_word(0, c.mode);
        rig.globals[46] = c.book;
        ASSERT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }), 0u)
            << c.what;
        const auto& out = vp::frontend_rankings_output(rig.state);
        const std::vector<Drawn> texts = drawn_texts(out.glyphs, rig.fonts.fonts[9]);
        ASSERT_EQ(texts.size(), c.text ? 2u : 1u) << c.what;
        EXPECT_EQ(texts[0].text, "X") << c.what;
        if (c.text) {
            // A leading blank draws nothing: the text starts one advance on.
            const std::string want = std::string(c.text).substr(c.text[0] == ' ' ? 1 : 0);
            EXPECT_EQ(texts[1].text, want) << c.what;
        }
        EXPECT_EQ(out.images.size(), c.images) << c.what;
    }
}

// A ticker belongs to the row index, while its position follows the visible place: row 1 uses slot
// 1 but is drawn at y = 124 because row 0 is hidden. The log names a ticker by its offset in the
// list.
TEST(RankingRowsDisplay, TickerTakesTheNameAndIsLogged) {
    Rig rig;
    add_rows(rig, {{"ABCDEFGHIJKLMNOP", 0}, {"Q", 1}});
    rig.row(rk::list::kBankB, 0).put32(rk::row::kVisible, 0);
    // Covers the text bytes 36 to 135 of slot 1 with a pattern, so that bytes which the display
    // does not clear after the name can be seen.
    std::memset(rig.view().sub(rk::list::kTickers + 140 + 36, 100).data, 0xAB, 100);
    rig.log.clear();
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    // Slot 1 is the second row's, drawn at the first visible place.
    const Bytes ticker = rig.view().sub(rk::list::kTickers + 140, 140);
    EXPECT_EQ(ticker.u32(4), 316u);
    EXPECT_EQ(ticker.i32(8), 124);
    EXPECT_EQ(ticker.i32(16), 10);  // width: one character of 10 pixels (0.3 truncates away)
    EXPECT_EQ(ticker.u32(24), 1u);
    EXPECT_EQ(ticker.data[36], 'Q');
    for (std::size_t i = 37; i < 136; ++i) EXPECT_EQ(ticker.data[i], 0) << i;
    // Slot 0 was not touched.
    EXPECT_EQ(rig.list[rk::list::kTickers + 36], 0);
    ASSERT_FALSE(rig.log.empty());
    EXPECT_EQ(rig.log[0].routine, 0x4EDB90u);
    EXPECT_EQ(rig.log[0].object, static_cast<u32>(rk::list::kTickers + 140));
    // A 16-character name: width 160, all of it in the ticker.
    rig.row(rk::list::kBankB, 0).put32(rk::row::kVisible, 1);
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    const Bytes first = rig.view().sub(rk::list::kTickers, 140);
    EXPECT_EQ(first.i32(16), 160);
    EXPECT_EQ(first.u32(24), 16u);
    // Seventeen bytes are compared: the sixteen characters and the zero after them.
    EXPECT_EQ(std::memcmp(first.data + 36, "ABCDEFGHIJKLMNOP", 17), 0);
}

// The ticker's 100 text bytes are zero past the name up to and including
// the last, and the scroll text's colour word after them stays the scroll
// text's own.
TEST(RankingRowsDisplay, TheTickersTextEndsInZeroAndLeavesTheColourWord) {
    for (const std::string name : {"Q", "ABCDEFGHIJKLMNOP"}) {
        Rig rig;
        add_rows(rig, {{name, 0}});
        const Bytes ticker = rig.view().sub(rk::list::kTickers, 140);
        std::memset(ticker.data + 36, 0xAB, 100);
        // 0x88 is 136, the first byte after the text (36 + 100). A clear that ran one byte too far
        // would change this word.
        ticker.put32(0x88, 0x12345678);
        rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
        EXPECT_EQ(ticker.u32(24), name.size());
        EXPECT_EQ(std::memcmp(ticker.data + 36, name.data(), name.size()), 0) << name;
        for (std::size_t i = 36 + name.size(); i < 136; ++i) EXPECT_EQ(ticker.data[i], 0) << name << " byte " << i;
        EXPECT_EQ(ticker.u32(0x88), 0x12345678u) << name;
    }
}

TEST(RankingRowsDisplay, ClockAdvancesInSingleSteps) {
    Rig rig;
    const auto clock = [](float step) {
        // The product is formed in X87 and narrowed to float once. The comparisons below are
        // exact, so an expected value computed with another rounding could differ in the last bit.
        return static_cast<float>(velora::driving::X87(step) * velora::driving::X87(0.016611294820904732));
    };
    rig.services.step = 1.0f;
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    EXPECT_EQ(rig.view().f32(rk::list::kClockPrevious), 0.0f);
    EXPECT_EQ(rig.view().f32(rk::list::kClockLast), 0.016611294820904732f);
    EXPECT_EQ(rig.view().f32(rk::list::kStep), 0.016611294820904732f);
    rig.services.step = 3.5f;
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    EXPECT_EQ(rig.view().f32(rk::list::kClockPrevious), 0.016611294820904732f);
    EXPECT_EQ(rig.view().f32(rk::list::kClockLast), clock(3.5f));
    EXPECT_EQ(rig.view().f32(rk::list::kStep), clock(3.5f) - 0.016611294820904732f);
}

TEST(RankingRowsDisplay, TitleOnlyWithBothFlags) {
    // Bit 0 of the loop value goes to globals byte 17 and bit 1 to the flag in the list, which
    // covers the four combinations. With no rows in the list, glyphs and log entries can only come
    // from the title.
    for (const std::uint8_t flags : {0, 1, 2, 3}) {
        Rig rig;
        const Bytes title = rig.view().sub(rk::list::kTitle, tw::kSize);
        vp::frontend_text_init_48e640(title);
        vp::frontend_text_set_48f280(title, "TOP", 9, 0xFF3F474A);
        rig.globals[17] = flags & 1;
        rig.list[rk::list::kTitleVisible] = (flags >> 1) & 1;
        rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
        const auto texts = drawn_texts(vp::frontend_rankings_output(rig.state).glyphs, rig.fonts.fonts[9]);
        if (flags != 3) {
            EXPECT_TRUE(texts.empty()) << int(flags);
            EXPECT_TRUE(rig.log.empty()) << int(flags);
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "TOP");
        EXPECT_EQ(texts[0].x, 280.0f);
        EXPECT_EQ(texts[0].y, 98.0f);
        ASSERT_EQ(rig.log.size(), 1u);
        EXPECT_EQ(rig.log[0].routine, 0x48F3C0u);
        EXPECT_EQ(rig.log[0].object, static_cast<u32>(rk::list::kTitle));
    }
}

// Missing fonts stop the display only when something has to be drawn, and the address tells
// whether a row or the title needed them.
TEST(RankingRowsDisplay, FaultsWithoutFontsOrOnRefusals) {
    {
        Rig rig;
        add_rows(rig, {{"A", 0}});
        rig.services.fonts = nullptr;
        EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }),
                  0x42CA60u);
    }
    {
        Rig rig;
        rig.globals[17] = 1;
        rig.list[rk::list::kTitleVisible] = 1;
        rig.services.fonts = nullptr;
        EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }),
                  0x48F3C0u);
    }
    {
        // A name character outside the font draws nothing: the list is
        // shown without it.
        Rig rig;
        add_rows(rig, {{"A", 0}});
        // Put into the shown row of bank B directly, so the character reaches the display without
        // passing through the add.
        rig.view().sub(rk::list::kBankB + rk::row::kTextB + tw::kText, 2).data[0] = static_cast<char>(0xC8);
        EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }), 0u);
    }
    {
        // No visible row: nothing needs the fonts.
        Rig rig;
        add_rows(rig, {{"A", 0}});
        rig.row(rk::list::kBankB, 0).put32(rk::row::kVisible, 0);
        rig.services.fonts = nullptr;
        EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }), 0u);
    }
    {
        // A row count beyond the fifteen records.
        Rig rig;
        // One more than the 15 records of a bank. The display must refuse the count before it
        // walks the rows, or it would run past the end of the bank.
        rig.view().puti(rk::list::kCount, 16);
        EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services); }),
                  0x51F280u);
    }
}

TEST(RankingRowsDisplay, LogsTickerTextAndImagesInOrder) {
    Rig rig;
    // Rank index 20 draws the number 21; 19 has a rank image (frame 113).
    add_rows(rig, {{"ANN", 20}, {"BOB", 19}});
    // Set after the rows are added, since add_rows needs mode 1 to read its R32 records.
    rig.owner_word(0, 4);  // mode 4: the time is shown
    rig.log.clear();
    rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
    // log_base is the start of the list, so a logged object is an offset into it. The expected
    // offsets lead into bank B, the bank that is drawn. Images have no object and log 0.
    const std::size_t row0 = rk::list::kBankB, row1 = rk::list::kBankB + rk::row::kSize;
    const std::vector<std::pair<u32, std::size_t>> want = {
        {0x4EDB90, rk::list::kTickers},       {0x48F3C0, row0 + rk::row::kTextC},
        {0x42D280, 0},                        {0x42D280, 0},
        {0x4EDB90, rk::list::kTickers + 140}, {0x48F3C0, row1 + rk::row::kTextC},
    };
    // Per row the order is ticker, text, then the number's digits. The second row adds no image
    // entry because rank index 19 has a ready rank image.
    ASSERT_EQ(rig.log.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rig.log[i].routine, want[i].first) << i;
        EXPECT_EQ(rig.log[i].object, want[i].second) << i;
    }
    EXPECT_EQ(rig.log[0].words[1], 316u);
    EXPECT_EQ(rig.log[4].words[2], 160u);
}

// Runs the real sequence on one list: construct, reset, add, fill, display, tick. The fill starts
// the page at row 1, so R0 is skipped, and five rows fit, which leaves R6 out.
TEST(RankingRowsDisplay, AFilledPageAndTheClockThatMovesItsRows) {
    Rig rig;
    ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(rig.view(), rig.services));
    ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(rig.view(), 0, false, rig.services));
    add_rows(rig, {{"R0", 0}, {"R1", 1}, {"R2", 2}, {"R3", 3}, {"R4", 4}, {"R5", 5}, {"R6", 6}});
    ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(rig.view(), 0, 1, false, rig.services));
    ASSERT_TRUE(rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services));
    std::vector<std::string> names;
    // Names start at x = 316 and scores at 484, so the x of a run is enough to pick out the names.
    for (const Drawn& d : drawn_texts(vp::frontend_rankings_output(rig.state).glyphs, rig.fonts.fonts[9]))
        if (d.x == 316.0f) names.push_back(d.text);
    EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));

    // The tick moves a row by the step of the last display.
    const Bytes r = rig.row(rk::list::kBankB, 1);
    r.putf(rk::row::kVelocity + 4, 60.0f);
    // The target is far off, so a single tick cannot reach it and the full movement can be
    // checked.
    r.putf(rk::row::kTarget + 4, 1000.0f);
    r.put32(rk::row::kMoving, 1);
    const float y = r.f32(rk::row::kPosition + 4);
    // The tick reads the step that the display stored, so a display must come first. Here it is
    // about 0.0166, and 60 x 0.0166 moves the row by just under 1.
    const float step = rig.view().f32(rk::list::kStep);
    ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(rig.view(), rig.services));
    using velora::driving::X87;
    EXPECT_EQ(r.f32(rk::row::kPosition + 4), static_cast<float>(X87(y) + X87(step) * X87(60.0f)));
}

TEST(RankingRowsDisplay, NullLogRecordsNothingAndDrawsTheSame) {
    std::vector<vp::FrontendGlyph> glyphs[2];
    std::vector<vp::FrontendListImage> images[2];
    for (int logged = 0; logged < 2; ++logged) {
        Rig rig;
        // Numbers 31 and 2001 take in both digit sets, large and small, so the comparison covers
        // both ways of drawing.
        add_rows(rig, {{"ANN", 30}, {"BOB", 2000}});
        // Disconnected only after the rows were added. That the log is still empty at the end of
        // this pass also shows that adding rows records nothing.
        if (!logged) rig.services.log = nullptr;
        rk::frontend_rankings_list_display_51edc0(rig.view(), rig.state, rig.services);
        // Copied out because the rig and its output end with this pass of the loop.
        glyphs[logged] = vp::frontend_rankings_output(rig.state).glyphs;
        images[logged] = vp::frontend_rankings_output(rig.state).images;
        EXPECT_EQ(rig.log.empty(), !logged);
    }
    // Equal sizes are required first: the byte comparison uses the length of the first vector for
    // both and would otherwise read past a shorter second one.
    ASSERT_EQ(glyphs[0].size(), glyphs[1].size());
    EXPECT_EQ(std::memcmp(glyphs[0].data(), glyphs[1].data(), glyphs[0].size() * sizeof(vp::FrontendGlyph)), 0);
    ASSERT_EQ(images[0].size(), images[1].size());
    EXPECT_EQ(std::memcmp(images[0].data(), images[1].data(), images[0].size() * sizeof(vp::FrontendListImage)), 0);
}

}  // namespace
