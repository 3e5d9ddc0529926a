// The course table and course list screens through the fixture: the row
// pairing, the wrap of up and down, the variant flag and its two tables, an
// invalid variant byte, accept and back, the band of rows drawn, the hidden
// title, the deleting destructors, and the course list's accept words.
#include <map>
#include <tuple>
#include <vector>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kScreen = kScreensRecords, kTextVtable = kScreensRecords + 0x18000;
constexpr std::uint32_t kScreenVtable = kScreensRecords + 0x18100, kOwner = 0x0B01A000;
constexpr std::uint32_t kTextInit = 0x400400, kTextDraw = 0x400404, kNames = 0x0B01B000;
constexpr std::uint32_t kTableRows = 66, kListRows = 30, kTitle = 76880, kVariant = 78052;

class LanCourseTablesTest : public NetScreensTest {
protected:
    std::uint32_t action = 12, held = 0;
    std::map<std::uint32_t, std::pair<float, float>> placed;
    std::map<std::uint32_t, std::uint32_t> colour, mode, printed;
    std::vector<std::uint32_t> drawn, inits;

    static std::uint32_t row(std::uint32_t r) { return kScreen + 56 + 1164 * r; }

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x635F00, 0x200);
        f.block(0x7D3300, 0x100);
        f.block(0x84A900, 0x200);
        f.block(kOwner, 0x1000);
        f.block(kNames, 0x1000);
        f.image32(0x69C6A4, {bits(16.0f), bits(40.0f)});
        f.image32(0x6280DC, {bits(460.0f)});
        f.image32(0x69CDD0, {bits(14.5f), bits(60.0f)});
        std::vector<std::uint32_t> names(kTableRows);
        for (std::uint32_t n = 0; n < kTableRows; ++n) names[n] = kNames + 16 * n;
        for (std::uint32_t n = 0; n < kTableRows; ++n) f.put32(0x635F40 + 4 * n, names[n]);
        std::vector<std::uint32_t> list(kListRows);
        for (std::uint32_t r = 0; r < kListRows; ++r) list[r] = kNames + 0x800 + 16 * r;
        list[7] = 0;  // a zero name word is printed as it stands
        f.image32(0x69CD58, list);
        variant_tables(std::vector<std::uint8_t>(20, 0), std::vector<std::uint8_t>(20, 0));
        f.image32(kTextVtable, {0, kTextInit, 0, kTextDraw});
        f.image32(kScreenVtable, {0, 0, 0, 0, 0, 0x48F5F0});
        f.stand_in(kTextInit, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return inits.push_back(c.ecx), 0u; });
        f.stand_in(kTextDraw, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            drawn.push_back(c.ecx);
            return 0x700000u + static_cast<std::uint32_t>(drawn.size());
        });
        f.stand_in(0x48F5F0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            return action;
        });
        f.stand_in(0x4536C0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] & held; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        f.stand_in(0x48F280, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 0x626468u);
            printed[c.args[0]] = c.args[4];
            return 0u;
        });
        f.stand_in(0x48E530, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            placed[c.ecx] = {real(c.args[0]), real(c.args[1])};
            return 0u;
        });
        f.stand_in(0x48EF30, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return colour[c.ecx] = c.args[0]; });
        f.stand_in(0x48EF40, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return mode[c.ecx] = c.args[0]; });
        f.stand_in(0x48B130, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put8(0x655B59, static_cast<std::uint8_t>(c.args[0]));
            return c.args[0];
        });
        f.block(0x655B00, 0x100);
    }
    void variant_tables(const std::vector<std::uint8_t>& one, const std::vector<std::uint8_t>& two) {
        std::vector<std::uint8_t> code(0x130, 0xCC);
        for (std::size_t i = 0; i < 20; ++i) code[i] = one[i], code[0x30 + i] = two[i];
        f.image(0x4E7920, code);
    }
    // A screen object of `rows` text rows, each with the test's text vtable.
    void screen(std::uint32_t rows, bool title) {
        f.put32(kScreen, kScreenVtable);
        for (std::uint32_t r = 0; r < rows; ++r) f.put32(row(r), kTextVtable);
        if (title) f.put32(kScreen + kTitle, kTextVtable);
    }
    void clear() { placed.clear(), colour.clear(), mode.clear(), printed.clear(), drawn.clear(), inits.clear(); }
};

TEST_F(LanCourseTablesTest, TheTableInitPairsEntriesAndPlacesRows) {
    screen(kTableRows, true);
    f.put32(kScreen + 52, 0x09090909);
    const auto opened = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4E76F0, kScreen, {});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The first row selected; the rows' and the title's texts are stand-ins.
    EXPECT_TRUE(opened.wrote(test_support::GuestWrites().u32(kScreen + 52, 0)));
    EXPECT_EQ(inits.size(), kTableRows + 1);
    for (const auto& [rw, n] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 0}, {1, 30}, {2, 1}, {58, 29}, {59, 59}, {60, 60}, {65, 65}}) {
        EXPECT_EQ(printed[row(rw)], kNames + 16 * n) << rw;
        EXPECT_EQ(placed[row(rw)].first, 75.0f);
        EXPECT_EQ(placed[row(rw)].second, static_cast<float>(rw) * 16.0f + 40.0f) << rw;
        EXPECT_EQ(mode[row(rw)], 8 + rw / 5) << rw;
    }
    EXPECT_EQ(mode[row(65)], 21u);
    EXPECT_EQ(printed[kScreen + kTitle], 0x5CDF54u);
    EXPECT_EQ(placed[kScreen + kTitle], std::make_pair(285.0f, 40.0f));
    EXPECT_EQ(mode[kScreen + kTitle], 10u);
    const auto title_print = f.calls_to(0x48F280).back();
    EXPECT_EQ(title_print.args[2], 0u);
    EXPECT_EQ(title_print.args[3], 0xFF0000FFu);
    EXPECT_EQ(f.calls_to(0x48F280).front().args[2], 9u);
}

// Row, held buttons, action, table-1 byte, table-2 byte of the row's entry:
// the result, the selection after, the variant flag, and the three words.
struct TableCase {
    std::uint32_t row, held, action;
    std::uint8_t one, two;
    std::uint32_t result, selected;
    std::uint8_t flag;
    std::uint32_t choice, second, variant;
};

TEST_F(LanCourseTablesTest, TheTableControlByRowButtonAndTables) {
    const std::uint32_t kUntouched = 0xAAAA;
    for (const TableCase& t : std::vector<TableCase>{
             {1, 0, 0, 0, 0, 1, 1, 0, 30, 0, 0},                    // row 1 is entry 30, no variant
             {2, 0, 0, 0, 0, 1, 2, 0, 1, 0, 0},                     // row 2 is entry 1
             {59, 0, 0, 0, 0, 1, 59, 0, 59, 0, 0},                  // row 59 is entry 59
             {60, 0, 0, 0, 0, 1, 60, 0, 60, 0, 0},                  // row 60 is entry 60
             {8, 0x10, 0, 0, 0, 1, 8, 0, 4, 0, 0},                  // entry 4: button ignored
             {18, 0x10, 0, 0, 0, 1, 18, 0, 9, 0, 0},                // entry 9: below 10
             {59, 0x10, 0, 0, 0, 1, 59, 0, 59, 0, 0},               // entry 59: button ignored
             {20, 0x10, 0, 0, 0, 1, 20, 1, 10, 10, 1},              // entry 10: the variant
             {39, 0x10, 0, 0, 0, 1, 39, 0, 49, 0, 0},               // entry 49: above 29
             {38, 0x10, 0, 0, 0, 1, 38, 1, 19, 19, 1},              // entry 19: the variant
             {58, 0x10, 0, 0, 0, 1, 58, 1, 29, 29, 1},              // entry 29, the last with one
             {38, 0x10, 0, 0, 1, 1, 38, 1, 19, 0, 0},               // table 2 says no
             {38, 0x10, 4, 1, 0, 0, 39, 0, kUntouched, kUntouched, kUntouched},  // table 1 says no
             {38, 0x01, 0, 0, 0, 1, 38, 0, 19, 0, 0},               // another button
             {0, 0, 2, 0, 0, 0, 65, 0, kUntouched, kUntouched, kUntouched},   // up wraps
             {65, 0, 4, 0, 0, 0, 0, 0, kUntouched, kUntouched, kUntouched},   // down wraps
             {5, 0, 2, 0, 0, 0, 4, 0, kUntouched, kUntouched, kUntouched},
             {5, 0, 4, 0, 0, 0, 6, 0, kUntouched, kUntouched, kUntouched},
             {5, 0, 1, 0, 0, 2, 5, 0, kUntouched, kUntouched, kUntouched},    // back
             {5, 0, 3, 0, 0, 0, 5, 0, kUntouched, kUntouched, kUntouched},
             {5, 0, 12, 0, 0, 0, 5, 0, kUntouched, kUntouched, kUntouched},
         }) {
        screen(0, false);
        std::vector<std::uint8_t> one(20, 0), two(20, 0);
        const std::uint32_t n = t.row >= 60 ? t.row : t.row / 2 + (t.row % 2 ? 30 : 0);
        if (n >= 10 && n <= 29) one[n - 10] = t.one, two[n - 10] = t.two;
        variant_tables(one, two);
        f.put32(kScreen + 52, t.row);
        f.put32(kScreen + 4, 83);
        f.put8(kScreen + kVariant, 7);
        f.write(kScreen + kVariant + 1, {0x5A, 0x5A, 0x5A});  // beside the variant byte
        f.put32(0x635F34, kUntouched), f.put32(0x635F38, kUntouched), f.put32(0x7D33B0, kUntouched);
        f.put32(kOwner + 4, 0);
        action = t.action, held = t.held;
        const auto ctl = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E7800, kScreen, {});
        const auto label = ::testing::Message() << "row " << t.row << " action " << t.action;
        EXPECT_EQ(r.eax, t.result) << label;
        // The variant byte each frame; the selection when it moves; a chosen
        // entry's three words, the follow-up and the runtime's word.
        test_support::GuestWrites moved;
        moved.u8(kScreen + kVariant, t.flag);
        if (t.selected != t.row) moved.u32(kScreen + 52, t.selected);
        if (t.choice != kUntouched) moved.u32(0x635F34, t.choice).u32(0x635F38, t.second).u32(0x7D33B0, t.variant);
        if (t.result == 1) moved.u32(kScreen + 4, 28).u32(kOwner + 4, 3);
        EXPECT_TRUE(ctl.wrote(moved)) << label;
    }
}

// A variant byte other than 0 or 1 is no case of the game's switch.
TEST_F(LanCourseTablesTest, AVariantByteOfTwoFaultsAsAJumpTableIndex) {
    screen(0, false);
    std::vector<std::uint8_t> one(20, 0);
    one[5] = 2;
    variant_tables(one, std::vector<std::uint8_t>(20, 0));
    f.put32(kScreen + 52, 30);  // entry 15
    f.put8(kScreen + kVariant, 7);  // a flag the fault must leave
    action = 12;
    const auto faulted = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(0x4E7800, kScreen, {});
        FAIL() << "no fault";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(faulted.wrote(test_support::GuestWrites())) << "nothing stored before the fault";
}

// Selection 40 puts row 40 at the list top; rows above -d or below the
// lowest y are left where they were; the title shows only with the flag.
TEST_F(LanCourseTablesTest, TheTableDisplayDrawsTheBandThroughBothEntries) {
    for (const std::uint32_t entry : {0x4E7A80u, 0x4E7980u}) {
        for (const std::uint8_t flag : {0, 1}) {
            screen(kTableRows, true);
            clear();
            f.put32(kScreen + 52, 40);
            f.put8(kScreen + kVariant, flag);
            const auto shown = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(entry, kScreen, {}, 0x12345678);
            EXPECT_TRUE(shown.wrote(test_support::GuestWrites())) << std::hex << entry << ": the labels are stand-ins";
            // y0 = trunc(40 - 640) = -600; row r at 16r - 600: drawn when above
            // -16 and not above 460, so rows 37 to 66 - 1.
            std::vector<std::uint32_t> want;
            for (std::uint32_t rw = 37; rw < kTableRows; ++rw) want.push_back(row(rw));
            if (flag) want.push_back(kScreen + kTitle);
            EXPECT_EQ(drawn, want) << std::hex << entry;
            EXPECT_EQ(placed.count(row(36)), 0u);
            EXPECT_EQ(placed[row(40)].second, 40.0f);
            EXPECT_EQ(placed[row(37)].second, -8.0f);
            EXPECT_EQ(colour[row(40)], 0xFF80FFFFu);
            EXPECT_EQ(colour[row(41)], 0xFF808080u);
            EXPECT_EQ(colour.count(row(10)), 0u);
            if (flag)
                EXPECT_EQ(r.eax, 0x700000u + want.size());
            else
                EXPECT_EQ(r.eax & 0xFF, 0u);
        }
    }
}

TEST_F(LanCourseTablesTest, SuspendClearsTheTransitionByteAndAnswersIt) {
    for (const std::uint8_t active : {0, 1, 9}) {
        f.put8(0x84A9FD, active);
        f.put8(0x84A9FC, 0xCC), f.put8(0x84A9FE, 0xCC);  // about the byte
        const auto aside = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E7970, kScreen, {}).eax & 0xFF, active);
        test_support::GuestWrites cleared;
        if (active != 0) cleared.u8(0x84A9FD, 0);
        EXPECT_TRUE(aside.wrote(cleared)) << int(active);
    }
}

TEST_F(LanCourseTablesTest, TheDeletingDestructorsFreeOnlyWithBitZero) {
    f.stand_in(0x58165D, 16, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x48F4D0, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx, 0x5C18C8), 0u; });
    f.stand_in(0x5801A7, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    for (const auto& [address, vtable, rows] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0x4E7A60, 0x5CDF3C, 66}, {0x4E7D30, 0x5CE07C, 30}}) {
        for (const std::uint32_t flags : {0u, 1u}) {
            f.calls.clear();
            screen(0, rows == 66);
            f.put32(kScreen + 52, 9);
            const auto destroyed = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(address, kScreen, {flags});
            EXPECT_EQ(r.eax, kScreen);
            EXPECT_EQ(r.removed, 4u);
            // The screen, and the table's title, down to the widget base's
            // class (its destructor the stand-in that stores it); the rows'
            // array teardown is a stand-in; nothing else, the selection kept.
            test_support::GuestWrites w;
            w.u32(kScreen, 0x5C18C8);
            if (rows == 66) w.u32(kScreen + kTitle, 0x5C18C8);
            EXPECT_TRUE(destroyed.wrote(w)) << std::hex << address << " " << flags;
            const auto arrays = f.calls_to(0x58165D);
            ASSERT_EQ(arrays.size(), 1u);
            EXPECT_EQ(arrays[0].args[0], kScreen + 56);
            EXPECT_EQ(arrays[0].args[2], rows);
            // The title's base goes down before the screen's own.
            std::vector<std::uint32_t> bases;
            for (const auto& c : f.calls_to(0x48F4D0)) bases.push_back(c.ecx);
            const std::vector<std::uint32_t> want =
                rows == 66 ? std::vector<std::uint32_t>{kScreen + kTitle, kScreen} : std::vector<std::uint32_t>{kScreen};
            EXPECT_EQ(bases, want);
            EXPECT_EQ(f.calls_to(0x5801A7).size(), flags);
        }
    }
}

TEST_F(LanCourseTablesTest, TheListInitPrintsEveryCourseName) {
    screen(kListRows, false);
    f.put32(kScreen + 52, 0x04040404);
    const auto opened = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E7B60, kScreen, {}).eax & 0xFF, 1u);
    // The first row selected; the rows' texts are stand-ins.
    EXPECT_TRUE(opened.wrote(test_support::GuestWrites().u32(kScreen + 52, 0)));
    EXPECT_EQ(inits.size(), kListRows);
    EXPECT_EQ(printed[row(7)], 0u);
    EXPECT_EQ(printed[row(29)], kNames + 0x800 + 16 * 29);
    EXPECT_EQ(placed[row(29)].second, 29.0f * 14.5f + 60.0f);
    EXPECT_EQ(mode[row(29)], 13u);
    EXPECT_EQ(f.calls_to(0x48F280).front().args[2], 0u);
}

// Row, action: result, selection after, the chosen course byte, the
// runtime's follow-up word and bit word (which starts at all ones but the
// course list's field).
TEST_F(LanCourseTablesTest, TheListControlByAction) {
    for (const auto& [rw, act, result, selected, course, follow, word] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t,
                                std::uint32_t>>{
             {17, 0, 5, 17, 17, 3, 0xFFFFFF3Fu | 0x20u},
             {0, 2, 0, 29, 0xEE, 0, 0xFFFFFF1Fu},
             {29, 4, 0, 0, 0xEE, 0, 0xFFFFFF1Fu},
             {3, 1, 2, 3, 0xEE, 0, 0xFFFFFF1Fu},
             {3, 3, 0, 3, 0xEE, 0, 0xFFFFFF1Fu},
             {3, 5, 0, 3, 0xEE, 0, 0xFFFFFF1Fu},
             {3, 6, 0, 3, 0xEE, 0, 0xFFFFFF1Fu},
             {3, 12, 0, 3, 0xEE, 0, 0xFFFFFF1Fu},
         }) {
        screen(0, false);
        f.put32(kScreen + 52, rw);
        f.put32(kScreen + 4, 83);
        f.put8(0x655B59, 0xEE);
        f.put32(kOwner + 4, 0);
        f.put32(kOwner + 524, 0xFFFFFF1Fu);
        f.put32(kOwner + 520, 0x5A5A5A5A), f.put32(kOwner + 528, 0x5A5A5A5A);  // about the bit word
        action = act;
        const auto listed = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E7BF0, kScreen, {}).eax, result) << rw << " " << act;
        // The selection, the course byte, the follow-up and the bit word
        // where the case moves them; the screen's own follow-up stays.
        test_support::GuestWrites moved;
        if (selected != rw) moved.u32(kScreen + 52, selected);
        if (course != 0xEE) moved.u8(0x655B59, course);
        if (follow != 0) moved.u32(kOwner + 4, follow);
        if (word != 0xFFFFFF1Fu) moved.u32(kOwner + 524, word);
        EXPECT_TRUE(listed.wrote(moved)) << rw << " " << act;
    }
}

// Every row is drawn, wherever it lands; the last draw's answer comes back.
TEST_F(LanCourseTablesTest, TheListDisplayDrawsEveryRow) {
    screen(kListRows, false);
    f.put32(kScreen + 52, 29);
    const auto shown = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4E7D50, kScreen, {});
    EXPECT_TRUE(shown.wrote(test_support::GuestWrites())) << "the rows' placing, colour and draw are stand-ins";
    ASSERT_EQ(drawn.size(), kListRows);
    EXPECT_EQ(r.eax, 0x700000u + kListRows);
    // y0 = trunc(60 - 29 x 14.5) = trunc(-360.5) = -360.
    EXPECT_EQ(placed[row(0)].second, -360.0f);
    EXPECT_EQ(placed[row(29)].second, 29.0f * 14.5f - 360.0f);
    EXPECT_EQ(colour[row(29)], 0xFF80FFFFu);
    EXPECT_EQ(colour[row(0)], 0xFF808080u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
