// The record board over stand-ins for the records book's three fetches
// (each record says which fetch made it), the name copy and the sprite
// release.
#include <bit>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The ten 72-byte rows start at kRows and end at 0x84268F, below the board's words. The four
// captions are consecutive words, which is why the tests reach them as kCaption0 + 4 * i, with key
// D in the word after them.
constexpr std::uint32_t kRows = 0x8423C0, kKind = 0x8426EC, kFirstRow = 0x8426F0, kSetupWord = 0x8426F4,
                        kSlide = 0x8426F8, kLeaving = 0x8426FC, kKeyA = 0x842708, kTitle = 0x84270C,
                        kCaption0 = 0x842710, kCaption1 = 0x842714, kCaption2 = 0x842718, kCaption3 = 0x84271C,
                        kKeyD = 0x842720, kEntryKeyD = 0x8427E0, kArcadeWord = 0x8427E4, kKeyB = 0x8427E8,
                        kKeyC = 0x8427EC, kFlag = 0x8427F0, kCaptionState = 0x8427F4;
// The digit in a fetch's name is the kind it serves, not its place in memory: kFetch1 lies below
// kFetch0.
constexpr std::uint32_t kFetch0 = 0x4F3870, kFetch1 = 0x4F3810, kFetch2 = 0x4F3910, kNameCopy = 0x581780,
                        kRelease = 0x4285A0;

// What a fetch was asked, as its record's w1 says it: the routine's kind,
// the keys and the rank.
struct Asked {
    // The order matters, since the tests build these by position: kind, A, B, C, D, rank.
    std::uint32_t kind, a, b, c, d, rank;
    bool operator==(const Asked&) const = default;
};
// Rank, D, C and B take four bits each, A takes eight and the kind sits above them. {1, 3, 0, 0,
// 2, 5} packs to 0x01030025. A rank or a key B, C or D above 15 would run into its neighbour; the
// largest rank expected here is 9.
std::uint32_t encode(const Asked& q) {
    return q.rank | q.d << 4 | q.c << 8 | q.b << 12 | q.a << 16 | q.kind << 24;
}

class RecordBoardTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // Covers the rows and the board's words together, 0x842300 to 0x8427FF, so a test can
        // compare the whole block before and after a run.
        f.block(0x842300, 0x500);
        // Each title word carries its own index, so the word the board stores tells which entry
        // was picked: 0x703 is entry 3.
        std::vector<std::uint32_t> titles;
        for (std::uint32_t i = 0; i < 16; ++i) titles.push_back(0x700 + i);
        f.image32(0x5C62AC, titles);
        // Pairs for rows 0 to 4, which the arcade set-up is expected to copy to a row's +52 and
        // +56: row 2 gets 102 and 220.
        std::vector<std::uint32_t> ends;
        for (std::uint32_t r = 0; r < 5; ++r) {
            ends.push_back(std::bit_cast<std::uint32_t>(100.0f + r));
            ends.push_back(std::bit_cast<std::uint32_t>(200.0f + 10 * r));
        }
        f.image32(0x5C5210, ends);
        // Start y of rows 0 to 4 at 0x5C68F4 down to 0x5C68E4.
        f.image32(0x5C68E4, {std::bit_cast<std::uint32_t>(54.0f), std::bit_cast<std::uint32_t>(53.0f),
                             std::bit_cast<std::uint32_t>(52.0f), std::bit_cast<std::uint32_t>(51.0f),
                             std::bit_cast<std::uint32_t>(50.0f)});
        const auto fetch = [this](std::uint32_t kind) {
            // Captures this, so w0, w2 and name are read when the fetch is called and a test may
            // change them after SetUp.
            return [this, kind](TranslatedFixture& fx, const PcRaceCall& c) {
                // The kind-0 fetch takes buffer, A, B, C, D and rank. The other two take buffer,
                // A, D and rank, so their B and C are recorded as 0 whatever the board holds.
                Asked q = kind == 0 ? Asked{0, c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]}
                                    : Asked{kind, c.args[1], 0, 0, c.args[2], c.args[3]};
                fx.put32(c.args[0], w0);
                fx.put32(c.args[0] + 4, encode(q));
                fx.put32(c.args[0] + 8, w2);
                fx.write(c.args[0] + 12, name);
                return c.args[0];
            };
        };
        f.stand_in(kFetch0, 0, fetch(0));
        f.stand_in(kFetch1, 0, fetch(1));
        f.stand_in(kFetch2, 0, fetch(2));
        f.stand_in(kNameCopy, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // Works as strncpy does: exactly the asked count is written, zeros follow the first
            // zero, and a name that fills the count gets no terminator.
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : fx.u8(c.args[1] + i);
                fx.put8(c.args[0] + i, b);
                ended = ended || b == 0;
            }
            return c.args[0];
        });
        f.stand_in(kRelease, 0);
    }
    TranslatedFixture::Result run(std::uint32_t routine, std::vector<std::uint32_t> args = {}) {
        // Clears the log first, so asked() and released() report this run alone. The ten-row fills
        // are run directly instead, because they need the extra kRows argument that this helper
        // does not pass.
        f.calls.clear();
        const auto r = f.run(routine, 0, args);
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    std::uint32_t row(std::uint32_t n) const { return kRows + 72 * n; }
    // The fields a fill writes in row n from the fetched record (the fetch
    // stand-in's words and name), its rank field `place`, of a table of
    // `kind`: the bytes +24, +25, +29 to +31 and the positions not among them.
    void filled(test_support::GuestWrites& w, std::uint32_t n, std::uint32_t place, std::uint32_t kind,
                const Asked& q) const {
        const std::uint32_t r = row(n);
        // The second word is stored whole at +12, while the first and third are split into bit
        // fields. The place is passed separately because it is not always the rank that was asked.
        w.u32(r, 1).u32(r + 4, place).u32(r + 8, w0 & 0xFFFFFF).u32(r + 12, encode(q)).u32(r + 16, w2 & 0xFFF);
        // Expects the name bytes unchanged, which holds for a name without a zero in it; after a
        // zero the copy would write zeros instead.
        w.bytes(r + 20, name).u8(r + 26, static_cast<std::uint8_t>(w0 >> 28));
        w.u8(r + 27, (w2 >> 17) & 1).u8(r + 28, (w2 >> 18) & 1).u32(r + 32, (w0 >> 24) & 0xF);
        w.u32(r + 60, 0xFFFFFFFF).u32(r + 64, 0xFFFFFFFF).u32(r + 68, kind);
    }
    // The fetches made, in order.
    std::vector<Asked> asked() const {
        std::vector<Asked> out;
        for (const PcRaceCall& c : f.calls) {
            if (c.address == kFetch0) out.push_back({0, c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]});
            if (c.address == kFetch1) out.push_back({1, c.args[1], 0, 0, c.args[2], c.args[3]});
            if (c.address == kFetch2) out.push_back({2, c.args[1], 0, 0, c.args[2], c.args[3]});
        }
        return out;
    }
    std::vector<std::uint32_t> released() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kRelease)) out.push_back(c.args[0]);
        return out;
    }
    // A board showing a table: kind, keys, key D as shown, first row, captions.
    void showing(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t first) {
        f.put32(kKind, kind);
        f.put32(kKeyA, a);
        f.put32(kKeyB, b);
        f.put32(kKeyC, c);
        f.put32(kKeyD, d);
        f.put32(kFirstRow, first);
        // Four different values, so the order of the releases can be read from their arguments.
        // The caption state of 7 likewise makes a reset to -1 visible.
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kCaption0 + 4 * i, 0x50 + i);
        f.put32(kCaptionState, 7);
    }

    // The first word splits into 0xBCDEF1 (low 24 bits, row +8), 0xA (next four, +32) and 5 (top
    // four, +26). The third gives 0xABC (low 12 bits, +16) and has bits 17 and 18 set, for the
    // ones at +27 and +28.
    std::uint32_t w0 = 0x5ABCDEF1, w2 = 0x00060ABC;
    std::vector<std::uint8_t> name = {'N', 'A', 'M', 'E'};
};

TEST_F(RecordBoardTest, RowFieldsFromTheRecord) {
    // A byte follows the zero, so a plain four-byte copy would leave 0x43 in the row where the
    // padded copy leaves 0.
    name = {0x41, 0x42, 0x00, 0x43};
    f.write(row(0), std::vector<std::uint8_t>(72, 0xCC));
    // The ten-row fills take key D in ebx and the other keys as arguments, so this 2 comes back as
    // D in the record's word, 0x01030020.
    f.registers.ebx = 2;
    const auto r = f.run(0x4B2080, kRows, {3}, kRows);
    EXPECT_EQ(r.removed, 0u);
    const std::vector<std::uint8_t> got = f.read(row(0), 72);
    std::vector<std::uint8_t> want(72, 0xCC);
    const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) want[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 1);
    put32(4, 0);
    put32(8, 0xBCDEF1);
    put32(12, encode({1, 3, 0, 0, 2, 0}));
    put32(16, 0xABC);
    want[20] = 0x41, want[21] = 0x42, want[22] = 0, want[23] = 0;  // bytes after the zero are zero
    want[24] = 0;
    want[26] = 5;
    want[27] = 1;
    want[28] = 1;
    put32(32, 0xA);
    put32(60, 0xFFFFFFFF);
    put32(64, 0xFFFFFFFF);
    put32(68, 1);
    EXPECT_EQ(got, want);  // +25, +29 to +31 and the positions untouched
    // Each fetch's buffer is what the copy's source follows.
    const auto copies = f.calls_to(kNameCopy);
    // One copy for each of the ten rows, although only row 0 is compared byte by byte here.
    ASSERT_EQ(copies.size(), 10u);
    EXPECT_EQ(copies[0].args[0], row(0) + 20);
    EXPECT_EQ(copies[0].args[2], 4u);
}

TEST_F(RecordBoardTest, TenRowFillsByKind) {
    // The fills for kinds 1 and 2 take key A alone; the one for kind 0 takes A, B and C.
    const struct {
        std::uint32_t routine, kind;
        std::vector<std::uint32_t> args;
    } cases[] = {
        {0x4B2080, 1, {3}},
        {0x4B2150, 2, {3}},
        {0x4B2220, 0, {3, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        f.registers.ebx = 4;
        f.calls.clear();
        f.write(kRows, std::vector<std::uint8_t>(72 * 10, 0xCC));
        // Taken after the 0xCC fill, so the fill itself does not count as a change made by the
        // routine.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(c.routine, 0, c.args, kRows);
        std::vector<Asked> want;
        for (std::uint32_t n = 0; n < 10; ++n)
            want.push_back({c.kind, 3, c.kind == 0 ? 1u : 0u, c.kind == 0 ? 1u : 0u, 4, n});
        EXPECT_EQ(asked(), want);
        // The ten rows, each with its byte +24 cleared, and nothing else.
        test_support::GuestWrites writes;
        for (std::uint32_t n = 0; n < 10; ++n) {
            filled(writes, n, n, c.kind, want[n]);
            writes.u8(row(n) + 24, 0);
        }
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(RecordBoardTest, PageFill) {
    f.put32(kKeyA, 3);
    f.put32(kKeyB, 1);
    f.put32(kKeyC, 0);
    // A mode below 5 is used as key D, and the page is the block of five ranks that holds the
    // given rank: 7 gives 5 to 9. In modes 5 and 6 each fetch asks rank 0 with D running from 0 to
    // 4, and the rank argument still picks which five rows are written.
    const struct {
        const char* what;
        std::uint32_t kind, mode, rank, first_row;
        std::vector<Asked> fetches;
    } cases[] = {
        {"rank 7 of key D 2: rows 5 to 9", 1, 2, 7, 5,
         {{1, 3, 0, 0, 2, 5}, {1, 3, 0, 0, 2, 6}, {1, 3, 0, 0, 2, 7}, {1, 3, 0, 0, 2, 8}, {1, 3, 0, 0, 2, 9}}},
        {"rank 4 of kind 0: rows 0 to 4", 0, 3, 4, 0,
         {{0, 3, 1, 0, 3, 0}, {0, 3, 1, 0, 3, 1}, {0, 3, 1, 0, 3, 2}, {0, 3, 1, 0, 3, 3}, {0, 3, 1, 0, 3, 4}}},
        {"page mode 6: the best of each category, whatever the kind", 2, 6, 7, 5,
         {{1, 3, 0, 0, 0, 0}, {0, 3, 0, 0, 1, 0}, {0, 3, 1, 0, 2, 0}, {0, 3, 0, 1, 3, 0}, {0, 3, 1, 1, 4, 0}}},
        {"page mode 5: the best of each sub-table", 2, 5, 4, 0,
         {{2, 3, 0, 0, 0, 0}, {2, 3, 0, 0, 1, 0}, {2, 3, 0, 0, 2, 0}, {2, 3, 0, 0, 3, 0}, {2, 3, 0, 0, 4, 0}}},
        {"page mode 5 of kind 0 keeps keys B and C", 0, 5, 0, 0,
         {{0, 3, 1, 0, 0, 0}, {0, 3, 1, 0, 1, 0}, {0, 3, 1, 0, 2, 0}, {0, 3, 1, 0, 3, 0}, {0, 3, 1, 0, 4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed so that the word at +0 tells a filled row from one outside the page.
        f.write(kRows, std::vector<std::uint8_t>(72 * 10, 0));
        run(0x4B1B40, {c.kind, c.mode, c.rank});
        EXPECT_EQ(asked(), c.fetches);
        for (std::uint32_t n = 0; n < 10; ++n) {
            const bool on_page = n >= c.first_row && n < c.first_row + 5;
            EXPECT_EQ(f.u32(row(n)), on_page ? 1u : 0u) << n;
            if (!on_page) continue;
            EXPECT_EQ(f.u32(row(n) + 4), n - c.first_row);  // the place within the page
            // The row keeps the kind passed in, even in page mode 6, where the fetches themselves
            // are of kinds 1 and 0.
            EXPECT_EQ(f.u32(row(n) + 68), c.kind);
            EXPECT_EQ(f.u32(row(n) + 12), encode(c.fetches[n - c.first_row]));
        }
    }
}

TEST_F(RecordBoardTest, KindOutsideTheBookWritesZeroRecords) {
    f.write(kRows, std::vector<std::uint8_t>(72 * 10, 0xCC));
    showing(1, 0, 0, 0, 0, 0);
    // No fetch serves kind 3, so the record fields come out zero, yet the rows are still marked,
    // numbered from the first rank (2 to 6) and given kind 3.
    run(0x4B1880, {3, 0, 0, 0, 0, 2, 0});
    EXPECT_TRUE(asked().empty());
    for (std::uint32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(f.u32(row(n)), 1u);
        EXPECT_EQ(f.u32(row(n) + 4), 2 + n);
        EXPECT_EQ(f.u32(row(n) + 8), 0u);
        EXPECT_EQ(f.u32(row(n) + 12), 0u);
        EXPECT_EQ(f.u32(row(n) + 20), 0u);
        EXPECT_EQ(f.u32(row(n) + 68), 3u);
    }
    // The page fill too; a second call starts from zero again.
    run(0x4B1B40, {3, 2, 0});
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(f.u32(row(0) + 12), 0u);
}

TEST_F(RecordBoardTest, SwitchShowsTheNewTableFromItsFirstRank) {
    const struct {
        std::uint32_t first, rank_from;
    } cases[] = {{5, 5}, {0, 0}, {6, 0}, {0x7FFFFFFF, 0}};
    // The last first rank that still leaves five ranks in a table of ten is 5. From 6 upwards the
    // switch starts at rank 0 instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        showing(1, 3, 0, 0, 2, 5);
        f.write(kRows, std::vector<std::uint8_t>(72 * 10, 0xCC));
        for (std::uint32_t w : {kSlide, kLeaving, kFlag, kTitle}) f.put32(w, 0xA5A5A5A5);  // so each store shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = run(0x4B1880, {0, 3, 1, 1, 2, c.first, 0x77});
        EXPECT_EQ(r.eax, 5u);  // the row shown first before
        std::vector<Asked> want;
        // The new table goes into rows 0 to 4 whatever its first rank, so with a first rank of 5,
        // row 0 holds rank 5. Unlike in the page fill, the word at +4 is then the rank itself.
        for (std::uint32_t n = 0; n < 5; ++n) want.push_back({0, 3, 1, 1, 2, c.rank_from + n});
        EXPECT_EQ(asked(), want);
        // Rows 0 to 4 and the board's words; key A and key D as they were,
        // rows 5 to 9 untouched. Another table: all four captions released,
        // in their order.
        test_support::GuestWrites writes;
        for (std::uint32_t n = 0; n < 5; ++n) filled(writes, n, c.rank_from + n, 0, want[n]);
        // The first row shown before, 5, moves to kLeaving as the new table starts at row 0, and
        // the call's last argument lands in kFlag.
        writes.u32(kFirstRow, 0).u32(kLeaving, 5).u32(kSlide, 0).u32(kFlag, 0x77).u32(kKind, 0);
        writes.u32(kKeyB, 1).u32(kKeyC, 1).u32(kTitle, 0x700u + 1 + 2);  // B + 2C + 4 kind
        for (std::uint32_t i = 0; i < 4; ++i) writes.u32(kCaption0 + 4 * i, 0xFFFFFFFF);
        writes.u32(kCaptionState, 0xFFFFFFFF);
        EXPECT_TRUE(diff.wrote(writes));
        // Caption 1 goes before caption 0, so the order is not that of the addresses.
        EXPECT_EQ(released(), (std::vector<std::uint32_t>{0x51, 0x50, 0x52, 0x53}));
    }
}

TEST_F(RecordBoardTest, SwitchQueryAndRefusal) {
    showing(1, 3, 0, 0, 2, 5);
    // Differs from the row's index, 5, so the answer must come from the row's word at +4.
    f.put32(row(5) + 4, 0x35);
    const std::vector<std::uint8_t> before = f.read(0x842300, 0x500);
    // A negative first rank asks the rank shown first.
    EXPECT_EQ(run(0x4B1880, {0, 9, 1, 1, 4, 0xFFFFFFFF, 1}).eax, 0x35u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.read(0x842300, 0x500), before);
    // Overview page 5 refuses the switch.
    f.put32(kKeyD, 5);
    const std::vector<std::uint8_t> on_page5 = f.read(0x842300, 0x500);
    EXPECT_EQ(run(0x4B1880, {0, 9, 1, 1, 4, 0, 1}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.read(0x842300, 0x500), on_page5);
}

TEST_F(RecordBoardTest, SwitchOfKeyDAloneAndOfKeyA) {
    // Key D alone: only the two sprites of key D released.
    showing(1, 3, 0, 0, 2, 0);
    // D goes from 2 to 4 with kind, A, B and C equal, so captions 0 and 1 and the caption state
    // must stay.
    run(0x4B1880, {1, 3, 0, 0, 4, 0, 0});
    EXPECT_EQ(released(), (std::vector<std::uint32_t>{0x52, 0x53}));
    EXPECT_EQ(f.u32(kCaption0), 0x50u);
    EXPECT_EQ(f.u32(kCaption1), 0x51u);
    EXPECT_EQ(f.u32(kCaption2), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kCaption3), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kCaptionState), 7u);
    EXPECT_EQ(f.u32(kKeyD), 4u);
    // Nothing changed: nothing released.
    showing(1, 3, 0, 0, 2, 0);
    run(0x4B1880, {1, 3, 0, 0, 2, 0, 0});
    EXPECT_TRUE(released().empty());
    // A new key A: the records still come with the key A the board held.
    showing(1, 3, 0, 0, 2, 0);
    run(0x4B1880, {1, 8, 0, 0, 2, 0, 0});
    for (const Asked& q : asked()) EXPECT_EQ(q.a, 3u);
    EXPECT_EQ(f.u32(kKeyA), 8u);
    EXPECT_EQ(released().size(), 4u);
    EXPECT_EQ(f.u32(kCaption2), 0xFFFFFFFFu);
}

TEST_F(RecordBoardTest, ArcadeSetUpAndFlagWord) {
    // The whole block is compared at the end, so a byte the set-up leaves alone must still read
    // 0xAB, and a stray store within the block shows.
    f.write(0x842300, std::vector<std::uint8_t>(0x500, 0xAB));
    const std::vector<std::uint8_t> before = f.read(0x842300, 0x500);
    run(0x4B3E30, {0});
    // The ten kind-1 rows of keys 0, made through the set's own fill.
    std::vector<Asked> want;
    for (std::uint32_t n = 0; n < 10; ++n) want.push_back({1, 0, 0, 0, 0, n});
    EXPECT_EQ(asked(), want);
    // The byte image of the board's globals and the page's positions.
    std::vector<std::uint8_t> img = before;
    // Takes full addresses and subtracts the block's start, unlike the helper of the same name in
    // the row test, which takes offsets within a row.
    const auto put32 = [&](std::uint32_t a, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) img[a - 0x842300 + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(kKind, 1);
    put32(kArcadeWord, 1);
    for (const std::uint32_t a : {kFirstRow, kKeyA, kTitle, kKeyD, kEntryKeyD, kFlag, kKeyB, kKeyC}) put32(a, 0);
    // The captions, their state, the set-up word and the leaving row start at -1; the keys, title,
    // flag and first row start at 0.
    for (const std::uint32_t a : {kCaption0, kCaption1, kCaption2, kCaption3, kCaptionState, kSetupWord, kLeaving})
        put32(a, 0xFFFFFFFF);
    put32(kSlide, 0);
    for (std::uint32_t n = 0; n < 10; ++n) {
        const std::uint32_t r = row(n);
        put32(r, 1);
        put32(r + 4, n);
        put32(r + 8, w0 & 0xFFFFFF);
        put32(r + 12, encode(want[n]));
        put32(r + 16, w2 & 0xFFF);
        for (std::uint32_t i = 0; i < 4; ++i) img[r - 0x842300 + 20 + i] = name[i];
        img[r - 0x842300 + 24] = 0;
        img[r - 0x842300 + 26] = 5;
        img[r - 0x842300 + 27] = 1;
        img[r - 0x842300 + 28] = 1;
        put32(r + 32, 0xA);
        put32(r + 60, 0xFFFFFFFF);
        put32(r + 64, 0xFFFFFFFF);
        put32(r + 68, 1);
        // Positions are set for the first five rows alone; +36 to +59 of rows 5 to 9 keep their
        // 0xAB.
        if (n < 5) {
            // The start y comes from the table stored in descending order, so row 2 gets 52 at
            // both +40 and +48, beside an x of 0.
            const std::uint32_t y = std::bit_cast<std::uint32_t>(50.0f + n);
            put32(r + 36, 0);
            put32(r + 40, y);
            put32(r + 44, 0);
            put32(r + 48, y);
            put32(r + 52, std::bit_cast<std::uint32_t>(100.0f + n));
            put32(r + 56, std::bit_cast<std::uint32_t>(200.0f + 10 * n));
        }
    }
    EXPECT_EQ(f.read(0x842300, 0x500), img);

    // The routine hands back the word that a switch fills from its last argument.
    f.put32(kFlag, 0x1DC0);
    EXPECT_EQ(run(0x4B1DC0).eax, 0x1DC0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
