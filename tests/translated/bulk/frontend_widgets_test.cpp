// The widget base, the placed widget and the text widget's own routines:
// destructors, constructor, position, font and the text format record.
#include <cstring>
#include <string>

#include "frontend/frontend_text_widget.h"
#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kRelease = 0x5801A7;
constexpr std::uint32_t kWidget = 0x0B000000, kFormat = 0x0B001000;
constexpr std::uint32_t kBase = 0x5C18C8, kPlaced = 0x5C1888, kText = 0x5C18A0;

class WidgetTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(kWidget, 0x1000);
        f.block(kFormat, 0x1000);
        f.stand_in(kRelease, 0);
    }
};

// Only bit 0 of the flags decides the release: 1 and 3 free the widget, while 2 and 0xFFFFFFFE,
// both non-zero with bit 0 clear, do not. A plain test for non-zero flags would fail here.
TEST_F(WidgetTest, DeletingDestructorsFreeOnlyWithBitZero) {
    const struct {
        std::uint32_t routine, vtable, flags;
        bool frees;
    } cases[] = {
        {0x48F5D0, kBase, 0, false}, {0x48F5D0, kBase, 1, true},  {0x48F5D0, kBase, 3, true},
        {0x48E570, kPlaced, 0, false}, {0x48E570, kPlaced, 3, true}, {0x48E570, kPlaced, 2, false},
        {0x48EF70, kText, 0, false},  {0x48EF70, kText, 3, true},   {0x48EF70, kText, 0xFFFFFFFE, false},
    };
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(kWidget, c.vtable);
        // A marker in the word that holds a placed widget's x, to show that destruction leaves the
        // fields as they were.
        f.put32(kWidget + 0x34, 0x11223344);
        const auto r = f.run(c.routine, kWidget, {c.flags}, 0x5555);
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " flags " << c.flags);
        EXPECT_EQ(r.eax, kWidget);
        // The routine itself takes its one flags argument, four bytes, off the stack.
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kWidget), kBase);  // every level ends in the base destructor
        EXPECT_EQ(f.u32(kWidget + 0x34), 0x11223344u);
        if (c.frees)
            expect_log({{kRelease, kAnyEcx, {kWidget}}});
        else
            expect_log({});
    }
}

TEST_F(WidgetTest, BaseDestructorOnlyStoresTheBaseVtable) {
    for (std::uint32_t vtable : {kText, kBase}) {  // the second: already destroyed
        f.put32(kWidget, vtable);
        f.put32(kWidget + 4, 0x77);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48F4D0, kWidget, {}, 0x1234);
        test_support::GuestWrites base;
        // The diff holds changed values only: storing the base vtable over itself leaves no trace,
        // so the second case expects an empty set of writes.
        if (vtable != kBase) base.u32(kWidget, kBase);
        EXPECT_TRUE(diff.wrote(base));
        EXPECT_EQ(f.u32(kWidget), kBase);
        // The eax given to the run comes back untouched, so this destructor returns nothing a
        // caller could use.
        EXPECT_EQ(r.eax, 0x1234u);
        EXPECT_EQ(r.removed, 0u);
    }
    f.put32(kWidget, kText);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48E630, kWidget, {}, 0x4321);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kWidget, kBase)));
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(WidgetTest, PlacedWidgetStartsAtZeroUntilItsPositionIsSet) {
    // Stands in for the base constructor, which clears 0x0C to 0x33 only. Its answer 0x9999
    // differs from the widget's address, so the eax check below proves that the placed constructor
    // returns the widget and not its callee's leftover.
    f.stand_in(0x48F480, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, kBase);
        for (std::uint32_t o = 0x0C; o < 0x34; o += 4) x.put32(c.ecx + o, 0);
        return 0x9999u;
    });
    // With junk everywhere first, the zeros at 0x34 to 0x40 can only come from the placed
    // constructor, and the word at 4 shows that neither routine touches it.
    for (std::uint32_t o = 0; o < 0x44; o += 4) f.put32(kWidget + o, 0xCDCDCDCD);
    auto r = f.run(0x48E4D0, kWidget, {});
    expect_log({{0x48F480, kWidget, {}}});
    EXPECT_EQ(r.eax, kWidget);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(kWidget), kPlaced);
    for (std::uint32_t o : {0x34u, 0x38u, 0x3Cu, 0x40u}) EXPECT_EQ(f.u32(kWidget + o), 0u) << o;
    EXPECT_EQ(f.u32(kWidget + 4), 0xCDCDCDCDu);

    // The position is copied as words: a negative zero and a NaN pattern
    // stay; nothing else is written.
    const auto placed = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48E510, kWidget, {0x80000000, 0x7FC01234}, 0x42);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(placed.wrote(test_support::GuestWrites().u32(kWidget + 0x34, 0x80000000).u32(kWidget + 0x38, 0x7FC01234)));
}

TEST_F(WidgetTest, FontIsStoredUncheckedAndReturned) {
    // Filled about the font word, so that a write beside it shows.
    for (std::uint32_t o = 0x440; o < 0x460; o += 4) f.put32(kWidget + o, 0xA5A5A5A5);
    // 0xFFFFFFFF goes in as readily as 3, so a caller must pass a usable font itself.
    for (std::uint32_t font : {3u, 10u, 0xFFFFFFFFu}) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48EE70, kWidget, {font});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kWidget + 0x450, font)));
        EXPECT_EQ(r.eax, font);
        EXPECT_EQ(r.removed, 4u);
    }
}

// A text format record with the constructor's defaults, then the case's text
// and clip.
void format_record(TranslatedFixture& x, const std::string& text, const std::int32_t (&clip)[4]) {
    // Cleared first because the text is copied without its terminator. The 1080 bytes are 0x438,
    // which ends just after the text flags at 0x434. A text must stay below 0x400 bytes, or the
    // font word overwrites it.
    for (std::uint32_t o = 0; o < 1080; ++o) x.put8(kFormat + o, 0);
    x.write(kFormat, std::vector<std::uint8_t>(text.begin(), text.end()));
    x.put32(kFormat + 0x400, 4);           // font
    x.put32(kFormat + 0x404, 7);           // mode
    x.put32(kFormat + 0x408, 300);         // line limit
    for (int i = 0; i < 4; ++i) x.put32(kFormat + 0x40C + 4 * i, static_cast<std::uint32_t>(clip[i]));
    x.put8(kFormat + 0x41C, 0x5A);         // flag byte
    x.put32(kFormat + 0x420, 0xFF3F474A);  // colour
    x.put32(kFormat + 0x424, 0x3FC00000);  // scale x 1.5
    x.put32(kFormat + 0x428, 0x40000000);  // scale y 2.0
    x.put32(kFormat + 0x42C, 0x42C80000);  // x 100.0
    x.put32(kFormat + 0x430, 0xC1200000);  // y -10.0
    x.put32(kFormat + 0x434, 0x1001);      // text flags
}

TEST_F(WidgetTest, FormatRecordIsAppliedAndOnlySetsTheWrapFlag) {
    // The text is printed by the native text widget routine.
    f.stand_in(0x48EE80, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        // The 1164 bytes are 0x48C, the widget up to and including its first-line word at 0x488.
        // The format's text lies at offset 0 of the record, so the record's address serves as the
        // format string.
        platform::frontend_text_print_48ee80(x.memory, x.memory.bytes(c.args[0], 1164), c.args[1]);
        return 0u;
    });
    // The flag is set when the third clip value exceeds the first and the fourth exceeds the
    // second, compared as signed. For 10,5,11,5 the second pair is equal, so it stays 0; for
    // 0,0,-1,640 an unsigned comparison would wrongly set it. Where the clip fails the test, a
    // flag already 1 stays 1.
    const struct {
        std::int32_t clip[4];
        std::uint8_t wrap_before, wrap_after;
    } cases[] = {
        {{0, 0, 480, 640}, 0, 1},  {{0, 0, 0, 0}, 0, 0},      {{0, 0, 0, 0}, 1, 1},
        {{10, 5, 11, 5}, 0, 0},    {{-5, -9, -1, -8}, 0, 1}, {{0, 0, -1, 640}, 0, 0},
        {{5, 0, 4, 640}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip[0] << "," << c.clip[1] << "," << c.clip[2] << "," << c.clip[3]);
        f.calls.clear();
        // The doubled percent sign prints as one, which shows that the text goes through
        // formatting and is not copied as it stands.
        format_record(f, "100%%", c.clip);
        f.put8(kWidget + 0x4C, 0);        // visible
        f.put8(kWidget + 0x4D, c.wrap_before);
        // The record has no line height or first line, so these two values, like the visible byte,
        // must come through unchanged.
        f.put32(kWidget + 0x484, 22);     // line height
        f.put32(kWidget + 0x488, 3);      // first line
        const auto r = f.run(0x48F2D0, kWidget, {kFormat});
        expect_log({{0x48EE80, kAnyEcx, {kWidget, kFormat}}});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u8(kWidget + 0x4D), c.wrap_after);
        char text[8] = {};
        // Five bytes are read for four characters: the fifth must be the terminator, or the
        // comparison sees a longer text.
        for (int i = 0; i < 5; ++i) text[i] = static_cast<char>(f.u8(kWidget + 0x4E + i));
        EXPECT_STREQ(text, "100%");
        EXPECT_EQ(f.u32(kWidget + 0x458), 4u);
        EXPECT_EQ(f.u32(kWidget + 0x45C), 300u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.u32(kWidget + 0x460 + 4 * i), static_cast<std::uint32_t>(c.clip[i]));
        EXPECT_EQ(f.u32(kWidget + 0x450), 4u);
        EXPECT_EQ(f.u32(kWidget + 0x454), 7u);
        EXPECT_EQ(f.u8(kWidget + 0x470), 0x5A);
        EXPECT_EQ(f.u32(kWidget + 0x474), 0xFF3F474Au);
        EXPECT_EQ(f.u32(kWidget + 0x478), 0x3FC00000u);
        EXPECT_EQ(f.u32(kWidget + 0x47C), 0x40000000u);
        // The record's position lands in the same two words that the placed widget's position
        // routine writes.
        EXPECT_EQ(f.u32(kWidget + 0x34), 0x42C80000u);
        EXPECT_EQ(f.u32(kWidget + 0x38), 0xC1200000u);
        EXPECT_EQ(f.u32(kWidget + 0x480), 0x1001u);
        EXPECT_EQ(f.u8(kWidget + 0x4C), 0);
        EXPECT_EQ(f.u32(kWidget + 0x484), 22u);
        EXPECT_EQ(f.u32(kWidget + 0x488), 3u);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
