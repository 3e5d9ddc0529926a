// The frontend window's translated routines, the choice list's items and
// item states, and the list-box widget.
#include <string>

#include "frontend/frontend_window.h"
#include "frontend_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
constexpr std::uint32_t kBaseVtable = 0x5C18C8, kTextVtable = 0x5C18A0, kWindowVtable = 0x5C1838,
                        kListBoxVtable = 0x5C1868;
constexpr std::uint32_t kRelease = 0x5801A7, kUiMake = 0x465160, kUiReset = 0x465250, kTextMake = 0x48E590,
                        kBaseMake = 0x48F480, kListMake = 0x48E310, kWindowMake = 0x48C490, kFormatMake = 0x48D570,
                        kWindowOpen = 0x48D0C0, kListDisplay = 0x48DDA0, kListClear = 0x48E440, kState = 0x564C90,
                        kPrint = 0x48EE80, kTextInit = 0x48E640, kTextDraw = 0x48F3C0, kTextClose = 0x48F3B0,
                        kWindowInit = 0x48C5B0, kWindowUpdate = 0x48D420, kWindowDraw = 0x48C5F0, kWindowClose = 0x48CA30,
                        kTextFlags = 0x42C360, kTextWidth = 0x42C480;
constexpr std::uint32_t kWindow = 0x0B000000, kBox = 0x0B010000, kList = 0x0B020000, kItems = 0x0B030000,
                        kObjects = 0x0B040000;
constexpr std::uint32_t kItemSize = 1504;

// The frame record a constructor or destructor has linked at fs:[0]: its
// member counter.
// kNoFrame when none is linked.
constexpr std::uint32_t kNoFrame = 0xEEEEEEEE;
std::uint32_t member_counter(const TranslatedFixture& f) {
    return f.u32(kTib) == kEndOfChain ? kNoFrame : f.u32(f.u32(kTib) + 8);
}

class WindowsTest : public FrontendTest {
protected:
    void SetUp() override {
        f.module.tib = kTib;
        f.block(kTib, 64);
        f.put32(kTib, kEndOfChain);
        // The classes' vtables as the image holds them (slots 0 to 4).
        f.image32(kTextVtable, {0x48EF70, kTextInit, 0x48E6A0, kTextDraw, kTextClose});
        f.image32(kWindowVtable, {0x48CED0, kWindowInit, kWindowUpdate, kWindowDraw, kWindowClose});
        f.image32(kListBoxVtable, {0x48D950, 0x48D6D0, 0x48D600, 0x48D620, 0x48D7E0});
        f.image32(0x628074, {f32(18.5f)});
        f.image32(0x5C1858, {f32(40.75f)});
        f.block(kWindow, 4784);
        f.block(kBox, 7184);
        f.block(kList, 1144);
        f.block(kItems, 8 * kItemSize);
        f.block(kObjects, 0x100);
        for (std::uint32_t a : {kRelease, kUiMake, kUiReset, kTextMake, kBaseMake, kListMake, kWindowMake, kListDisplay,
                                kListClear, kTextInit, kTextDraw, kTextClose, kWindowUpdate, kWindowDraw, kWindowClose,
                                kPrint, kFormatMake})
            f.stand_in(a, 0);
        f.stand_in(kWindowOpen, 36, [](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u; });
    }
    void height(std::int16_t h, bool buttons) {
        f.memory.put16(kWindow + 0x38, static_cast<std::uint16_t>(h));
        f.put8(kWindow + 0x41, 0);
        f.put8(kWindow + 0x42, buttons ? 1 : 0);
    }
    // A chain of n items, ids 0..n-1, visible and selectable.
    void chain(std::uint32_t n) {
        f.put32(kList + 4, n);
        f.put32(kList + 8, n ? kItems : 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t item = kItems + kItemSize * i;
            f.put32(item, i);
            f.put32(item + 4, 1);
            f.put32(item + 8, 1);
            f.put32(item + 0x5DC, i + 1 < n ? item + kItemSize : 0);
        }
    }
    std::uint32_t item(std::uint32_t i) const { return kItems + kItemSize * i; }
};

// ---- Window metrics and destruction ------------------------------------------

TEST_F(WindowsTest, MessageAreaHeights) {
    struct Case {
        const char* what;
        std::int16_t height;
        std::uint8_t b41, b42;
        std::int32_t want;
    } cases[] = {
        {"no button row", 200, 0, 0, 120},
        {"button flag +0x41", 200, 1, 0, 88},
        {"button flag +0x42", 200, 0, 1, 88},
        {"negative height", static_cast<std::int16_t>(0x8000), 0, 0, -32768 - 80},
    };
    for (const Case& c : cases) {
        f.memory.put16(kWindow + 0x38, static_cast<std::uint16_t>(c.height));
        f.put8(kWindow + 0x41, c.b41);
        f.put8(kWindow + 0x42, c.b42);
        const auto r = f.run(0x48CAA0, kWindow, {});
        EXPECT_EQ(static_cast<std::int32_t>(r.eax), c.want) << c.what;
        EXPECT_EQ(r.removed, 0u);
    }
    // Setting from a message area height makes no room for the button row.
    height(0, true);
    const auto r = f.run(0x48CAC0, kWindow, {120});
    EXPECT_EQ(r.eax, 200u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u16(kWindow + 0x38), 200u);
    EXPECT_EQ(f.run(0x48CAA0, kWindow, {}).eax, 88u);
}

TEST_F(WindowsTest, MessageBottomAndMotion) {
    f.put32(kWindow + 0x12AC, static_cast<std::uint32_t>(-75));
    f.fpu = {};
    auto r = f.run(0x48CAF0, kWindow, {}, 0x4444);
    EXPECT_EQ(r.st0, -75.0);
    EXPECT_EQ(r.fpu_top, 7u) << "one value pushed";
    EXPECT_EQ(r.eax, 0x4444u);

    f.registers.edx = 0x12345678;
    f.put8(kWindow + 0x12A4, 1);
    r = f.run(0x48CBB0, kWindow, {}, 0x9999);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0x12345601u);
    f.put8(kWindow + 0x12A4, 0);
    r = f.run(0x48CBB0, kWindow, {}, 0x9999);
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.edx, 0x12345600u);
}

TEST_F(WindowsTest, DestroyLeavesBaseVtablesAndTheChainRestored) {
    for (std::uint32_t flags : {0u, 1u, 0xFFu}) {
        f.calls.clear();
        f.put32(kWindow, kWindowVtable);
        for (std::uint32_t t : {0x48u, 0x4D4u, 0x960u, 0xDECu}) f.put32(kWindow + t, kTextVtable);
        const auto r = f.run(0x48CED0, kWindow, {flags});
        EXPECT_EQ(r.eax, kWindow);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kWindow), kBaseVtable);
        for (std::uint32_t t : {0x48u, 0x4D4u, 0x960u, 0xDECu}) EXPECT_EQ(f.u32(kWindow + t), kBaseVtable) << t;
        EXPECT_EQ(f.u32(kTib), kEndOfChain) << "fs:[0] restored";
        if (flags & 1)
            expect_log({{kRelease, kAnyEcx, {kWindow}}});
        else
            EXPECT_TRUE(f.calls.empty());
    }
}

// The translated destructor and the native one leave the same record.
TEST_F(WindowsTest, DestroyMatchesTheNativeDestructor) {
    std::vector<std::uint8_t> host(4784);
    for (std::uint32_t i = 0; i < host.size(); ++i) host[i] = static_cast<std::uint8_t>(i * 13 + 5);
    f.write(kWindow, host);
    f.run(0x48C520, kWindow, {});
    platform::frontend_window_destroy_48c520(driving::Bytes(host.data(), host.size()));
    EXPECT_EQ(f.read(kWindow, 4784), host);
    EXPECT_TRUE(f.calls.empty());
}

// The message box inside a window at (100.25, 60.5) (18.5 and 40.75 the
// game's offsets: x0 = 118, y0 = 101), the message's line height 10, every
// character 2 pixels wide. The text is a 300-letter word, cut into pieces
// as wide as the box, then 29 one-letter lines: the first piece shows x1,
// the count of lines below the box shows y1.
TEST_F(WindowsTest, MessageBoxRectangle) {
    f.put32(kWindow + 0x1280, f32(100.25f));
    f.put32(kWindow + 0x1284, f32(60.5f));
    f.put32(kWindow + 0x12A8, 6);
    f.put32(kWindow + 0x4D4 + 0x484, 10);
    f.put32(kWindow + 0x4D4 + 0x480, 0x77);
    std::string text(300, 'a');
    for (int i = 0; i < 29; ++i) text += "\na";
    f.block(0x0B050000, 0x1000);
    f.write(0x0B050000, std::vector<std::uint8_t>(text.begin(), text.end()));
    f.image(0x626468, {'%', 's', 0, 0, ' ', 0, 0, 0});
    f.stand_in(kTextWidth, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        std::uint32_t n = 0;
        while (fx.u8(c.eax + n) != 0) ++n;
        return 2 * n;
    });
    for (std::uint32_t a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u}) f.stand_in(a, 0);
    f.stand_in(kTextFlags, 0);
    std::vector<std::uint32_t> ys;
    std::uint32_t first_piece = 0, x = 0;
    f.stand_in(0x42CC00, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        x = c.args[0];
        ys.push_back(c.args[1]);
        return 0u;
    });
    f.stand_in(0x42CDD0, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        if (ys.size() == 1)
            while (fx.u8(c.args[1] + first_piece) != 0) ++first_piece;
        return 0u;
    });
    struct Case {
        const char* what;
        std::int16_t width, height;
        bool buttons;
        std::uint32_t narrow;
    } cases[] = {
        {"full width (narrow flag 0x100)", 300, 200, false, 0x100},
        {"narrow flag 0x01", 300, 200, false, 0x01},
        {"button row", 300, 200, true, 0},
        {"width 37: no room", 37, 200, false, 0},
    };
    for (const Case& c : cases) {
        f.memory.put16(kWindow + 0x36, static_cast<std::uint16_t>(c.width));
        height(c.height, c.buttons);
        ys.clear();
        first_piece = 0;
        f.calls.clear();
        const auto r = f.run(0x48CE20, kWindow, {0x0B050000, 0, c.narrow});
        EXPECT_EQ(r.removed, 12u) << c.what;
        EXPECT_EQ(f.u32(kWindow + 0x954), 1u) << c.what << ": the message's flags";
        EXPECT_EQ(f.calls_to(kTextFlags).at(0).args[0], 0x101u) << c.what;
        const std::int32_t room = c.width - ((c.narrow & 0xFF) ? 49 : 37);  // x1 - x0
        const std::int32_t y1 = 101 + c.height - (c.buttons ? 32 : 0) - 6 - 80;
        const std::uint32_t piece = room >= 2 ? static_cast<std::uint32_t>(room / 2) : 1;
        // Without room every letter is a line of its own, and the separator
        // after it (newline or the end) ends one more, empty.
        const std::uint32_t lines = room >= 2 ? (300 + piece - 1) / piece + 29 : 300 + 2 * 29 + 1;
        const std::uint32_t fit = static_cast<std::uint32_t>((y1 - 10 - 101) / 10 + 1);
        EXPECT_EQ(x, 118u) << c.what;
        EXPECT_EQ(ys.front(), 101u) << c.what;
        EXPECT_EQ(first_piece, piece) << c.what;
        EXPECT_EQ(ys.size(), fit) << c.what;
        EXPECT_EQ(r.eax, lines - fit) << c.what << ": the lines below the box";
    }
}

// ---- Choice list items ----------------------------------------------------------

TEST_F(WindowsTest, ItemBuiltAndDestroyedUnderItsCounter) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // (ecx, counter)
    for (std::uint32_t a : {kUiMake, kTextMake, kUiReset})
        f.stand_in(a, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
            seen.push_back({c.ecx, member_counter(fx)});
            return 0u;
        });
    const std::uint32_t it = item(0);
    auto r = f.run(0x48DAD0, it, {});
    EXPECT_EQ(r.eax, it);
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {it + 0x10, 0xFFFFFFFF}, {it + 0xB0, 0}, {it + 0x150, 1}}));
    seen.clear();
    f.put32(it + 0x150, kTextVtable);
    f.calls.clear();
    f.run(0x48DA20, it, {});
    EXPECT_EQ(f.u32(it + 0x150), kBaseVtable) << "the text destroyed first";
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{it + 0xB0, 0}, {it + 0x10, 0xFFFFFFFF}}));
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    EXPECT_TRUE(f.calls_to(kRelease).empty()) << "the item is its owner's to free";
}

TEST_F(WindowsTest, AppendAndDestroyTheChain) {
    // Appending to an empty list, then a second and third.
    auto r = f.run(0x48DA80, kList, {item(0)});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kList + 8), item(0));
    f.put32(item(1) + 0x5DC, 0xDEAD);
    EXPECT_EQ(f.run(0x48DA80, kList, {item(1)}).eax, item(0));
    EXPECT_EQ(f.run(0x48DA80, kList, {item(2)}).eax, item(1));
    EXPECT_EQ(f.u32(item(1) + 0x5DC), item(2));
    EXPECT_EQ(f.u32(item(2) + 0x5DC), 0u);
    EXPECT_EQ(f.u32(kList + 4), 0u) << "the count is the caller's";

    // Destroyed and freed in chain order; count and selection stay.
    f.put32(kList, 1);
    f.put32(kList + 4, 3);
    f.calls.clear();
    f.run(0x48E490, kList, {});
    std::vector<std::uint32_t> freed;
    for (const PcRaceCall& c : f.calls_to(kRelease)) freed.push_back(c.args[0]);
    EXPECT_EQ(freed, (std::vector<std::uint32_t>{item(0), item(1), item(2)}));
    EXPECT_EQ(f.calls_to(kUiReset).size(), 6u);
    EXPECT_EQ(f.u32(kList + 8), 0u);
    EXPECT_EQ(f.u32(kList + 4), 3u);
    EXPECT_EQ(f.u32(kList), 1u);
    // An empty list only stores 0.
    f.calls.clear();
    f.put32(kList + 8, 0);
    f.run(0x48E490, kList, {});
    EXPECT_TRUE(f.calls.empty());
}

// A chain whose last item points back to an earlier one: every walk of it
// is refused with the kit's one text, the append before it writes the new
// item's link, the destroy before it frees anything; and a chain of the
// 4,096 rows a list takes still walks to its end.
TEST_F(WindowsTest, ChainsThatMeetThemselvesAreRefusedBeforeAnyWrite) {
    struct Case {
        const char* what;
        std::uint32_t routine;
        std::vector<std::uint32_t> args;
    } cases[] = {
        {"append", 0x48DA80, {item(3)}},
        {"destroy", 0x48E490, {}},
        {"disable", 0x48DCC0, {0x7FFFFFFF}},
        {"hide", 0x48DD20, {0x7FFFFFFF}},
        {"show", 0x48DD50, {0x7FFFFFFF}},
        {"visible count", 0x48E200, {}},
    };
    for (const Case& c : cases) {
        chain(3);
        f.put32(item(2) + 0x5DC, item(1));
        f.put32(item(3) + 0x5DC, 0xBEEF);
        f.put32(kList + 4, 0x7FFFFFFF);  // a count that would have the lookups run on
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        try {
            f.run(c.routine, kList, c.args);
            ADD_FAILURE() << c.what << " walked a chain that meets itself";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos)
                << c.what << ": " << e.what();
        }
        // The new item's link, the list's head, every item's link and flag
        // as they were.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
        EXPECT_TRUE(f.calls_to(kRelease).empty()) << c.what;
        EXPECT_TRUE(f.calls_to(kUiReset).empty()) << c.what;
    }
    // 4,096 rows still take one more at their end; 4,097 are refused.
    constexpr std::uint32_t kRows = 0x0D000000;
    f.block(kRows, 4098 * kItemSize);
    const auto row = [](std::uint32_t i) { return kRows + kItemSize * i; };
    f.put32(kList + 8, row(0));
    for (std::uint32_t i = 0; i < 4096; ++i) f.put32(row(i) + 0x5DC, i + 1 < 4096 ? row(i + 1) : 0);
    EXPECT_EQ(f.run(0x48DCC0, kList, {4095}).removed, 4u);
    EXPECT_EQ(f.u32(row(4095) + 8), 0u);
    EXPECT_EQ(f.run(0x48DA80, kList, {row(4096)}).eax, row(4095));
    EXPECT_EQ(f.u32(row(4095) + 0x5DC), row(4096));
    f.put32(row(4097) + 0x5DC, 0xBEEF);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x48DA80, kList, {row(4097)}), std::runtime_error);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the new row's link and the last row's kept";
}

TEST_F(WindowsTest, DisableHideAndShow) {
    struct Case {
        const char* what;
        std::int32_t selected, index;
        bool next_selectable;
        std::int32_t want;
    } cases[] = {
        {"selection moves on", 1, 1, true, 2},
        {"next not selectable: stays", 1, 1, false, 1},
        {"last item: stays", 3, 3, true, 3},
        {"another item: stays", 0, 2, true, 0},
    };
    for (const Case& c : cases) {
        chain(4);
        f.put32(kList, static_cast<std::uint32_t>(c.selected));
        if (!c.next_selectable) f.put32(item(static_cast<std::uint32_t>(c.index) + 1) + 8, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48DCC0, kList, {static_cast<std::uint32_t>(c.index)});
        EXPECT_EQ(r.removed, 4u);
        // The item's selectable word, and the selection where it moves on.
        test_support::GuestWrites w;
        w.u32(item(static_cast<std::uint32_t>(c.index)) + 8, 0);
        if (c.want != c.selected) w.u32(kList, static_cast<std::uint32_t>(c.want));
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // Hide then show: visible and selectable again, the selection where the
    // disable left it.
    chain(4);
    f.put32(kList, 1);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x48DD20, kList, {1});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(item(1) + 4, 0).u32(item(1) + 8, 0).u32(kList, 2)));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x48DD50, kList, {1}).removed, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(item(1) + 4, 1).u32(item(1) + 8, 1)))
        << "the selection kept";
    // Visible count with items 0 and 2 hidden.
    f.put32(item(0) + 4, 0);
    f.put32(item(2) + 4, 0);
    EXPECT_EQ(f.run(0x48E200, kList, {}).eax, 2u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(WindowsTest, ListSetters) {
    // The words beside each setter's, filled so that a store one word off shows.
    for (std::uint32_t o = 0x1C; o < 0x34; o += 4) f.put32(kList + o, 0xA5A5A5A5);
    for (std::uint32_t o = 0x458; o < 0x468; o += 4) f.put32(kList + o, 0xA5A5A5A5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x48E250, kList, {f32(1.5f)}, 0x77);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kList + 0x20, 1.5f)));
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(r.removed, 4u);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48E260, kList, {f32(2.0f), f32(-3.0f)}, 0x77);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kList + 0x24, 2.0f).f32(kList + 0x28, -3.0f)));
    EXPECT_EQ(r.removed, 8u);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48E280, kList, {f32(4.0f), f32(5.0f)}, 0x77);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kList + 0x45C, 4.0f).f32(kList + 0x460, 5.0f)));
    EXPECT_EQ(r.eax, 0x77u);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48E2A0, kList, {33});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kList + 0x2C, 33)));
    EXPECT_EQ(r.eax, 33u);
    EXPECT_EQ(r.removed, 4u);
}

// ---- List box ------------------------------------------------------------------

class ListBoxTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        f.image32(0x65771C, {f32(100.0f), f32(50.0f)});
        f.image32(0x657730, {f32(200.0f), f32(120.0f)});
        f.image32(0x628244, {f32(8.0f)});
        f.block(0x8303E0, 8);
        f.put32(kBox + 0x4D4, kTextVtable);
        f.put32(kBox + 0x960, kWindowVtable);
    }
};

TEST_F(ListBoxTest, ConstructedUnderItsCounter) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (std::uint32_t a : {kBaseMake, kListMake, kTextMake, kWindowMake})
        f.stand_in(a, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
            seen.push_back({c.ecx, member_counter(fx)});
            return 0u;
        });
    f.put32(kBox + 0x4D0, 5);
    f.put32(kBox + 0x4B0, 0x1234);
    const auto r = f.run(0x48D650, kBox, {});
    EXPECT_EQ(r.eax, kBox);
    EXPECT_EQ(f.u32(kBox), kListBoxVtable);
    EXPECT_EQ(f.u32(kBox + 0x4D0), 0u);
    EXPECT_EQ(f.u32(kBox + 0x4B0), 0x1234u) << "the slots are not cleared";
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {kBox, 0xFFFFFFFF}, {kBox + 0x38, 0}, {kBox + 0x4D4, 1}, {kBox + 0x960, 2}}));
}

TEST_F(ListBoxTest, OpenStylesTheCaptionAndUsesTheOneShotMode) {
    for (const std::uint32_t mode_word : {0u, 5u}) {
        f.calls.clear();
        f.put32(0x8303E0, mode_word);
        f.put32(kBox + 0x4D0, 3);
        f.put8(kBox + 0x4D4 + 0x4D, 0);
        const auto r = f.run(0x48D6D0, kBox, {}, 0xABCDEF00);
        EXPECT_EQ(r.eax, 0xABCDEF01u) << "AL = 1";
        EXPECT_EQ(f.u32(kBox + 0x4D0), 0u);
        // The game's clip words, x and y mixed as it has them.
        const std::uint32_t caption = kBox + 0x4D4;
        EXPECT_EQ(f.u32(caption + 0x460), 108u);
        EXPECT_EQ(f.u32(caption + 0x464), 292u);
        EXPECT_EQ(f.u32(caption + 0x468), 58u);
        EXPECT_EQ(f.u32(caption + 0x46C), 212u);
        EXPECT_EQ(f.u8(caption + 0x4D), 0u) << "58 - 108 < 0: not wrapped";
        const std::uint32_t want_mode = mode_word ? mode_word : 17;
        ASSERT_EQ(f.calls_to(kWindowOpen).size(), 1u);
        const PcRaceCall open = f.calls_to(kWindowOpen)[0];
        EXPECT_EQ(open.ecx, kBox + 0x960);
        const std::vector<std::uint32_t> args(open.args, open.args + 9);
        EXPECT_EQ(args, (std::vector<std::uint32_t>{0x6255D5, 0x6255D5, 0, f32(100.0f), f32(50.0f), f32(200.0f),
                                                    f32(120.0f), want_mode, 0}));
        EXPECT_EQ(f.u32(0x8303E0), 0u);
        EXPECT_EQ(f.calls[0].address, kTextInit);
        EXPECT_EQ(f.calls[0].ecx, caption);
        EXPECT_EQ(f.calls_to(kFormatMake).size(), 1u);
    }
}

TEST_F(ListBoxTest, CallbackStates) {
    std::vector<std::uint32_t> asked;
    f.stand_in(kState, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        asked.push_back(c.ecx);
        return fx.u32(c.ecx + 8);
    });
    // None registered: no call.
    auto r = f.run(0x48D820, kBox, {7}, 0x11111100);
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(asked.empty());
    // Three objects in states 4, 7, 9: found on the second.
    for (std::uint32_t i = 0; i < 9; ++i) {
        f.put32(kObjects + 16 * i + 8, i == 0 ? 4 : i == 1 ? 7 : 9);
        f.put32(kBox + 0x4B0 + 4 * i, kObjects + 16 * i);  // slot 8 lies over the count, as in the record
    }
    f.put32(kBox + 0x4D0, 3);
    r = f.run(0x48D820, kBox, {7});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{kObjects, kObjects + 16}));
    // Nine "registered": only the eight slots are asked, never the count word.
    f.put32(kBox + 0x4D0, 9);
    asked.clear();
    r = f.run(0x48D820, kBox, {1});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.back(), kObjects + 16 * 7);
}

TEST_F(ListBoxTest, UpdateDrawAndClose) {
    auto r = f.run(0x48D600, kBox, {}, 0x55);
    EXPECT_EQ(r.eax, 0u);
    expect_log({{kWindowUpdate, kBox + 0x960, {}}});
    f.calls.clear();
    f.stand_in(kTextDraw, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x3D3Du; });
    r = f.run(0x48D620, kBox, {});
    EXPECT_EQ(r.eax, 0x3D3Du) << "the caption's draw ends the routine";
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kWindowDraw, kBox + 0x960, {}}, {kListDisplay, kBox + 0x38, {}}, {kTextDraw, kBox + 0x4D4, {}}});
    f.calls.clear();
    f.put32(kBox + 0x4D0, 4);
    f.put32(kBox + 0x4B0, 0x1234);
    f.stand_in(kWindowClose, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xC1u; });
    r = f.run(0x48D7E0, kBox, {});
    EXPECT_EQ(r.eax, 0xC1u);
    EXPECT_EQ(f.u32(kBox + 0x4D0), 0u);
    EXPECT_EQ(f.u32(kBox + 0x4B0), 0x1234u) << "the slots stay";
    expect_log({{kListClear, kBox + 0x38, {}}, {kTextClose, kBox + 0x4D4, {}}, {kWindowClose, kBox + 0x960, {}}});
}

TEST_F(ListBoxTest, DestroyClosesBeforeItDestroys) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // (address, counter)
    for (std::uint32_t a : {kListClear, kTextClose, kWindowClose, kRelease, kUiReset})
        f.stand_in(a, 0, [&, a](TranslatedFixture& fx, const PcRaceCall&) {
            seen.push_back({a, member_counter(fx)});
            return 0u;
        });
    for (const std::uint32_t flags : {0u, 1u}) {
        seen.clear();
        f.calls.clear();
        f.put32(kBox, kListBoxVtable);
        f.put32(kBox + 0x4D4, kTextVtable);
        f.put32(kBox + 0x960, kWindowVtable);
        // One item left in the list (the close's clear is a stand-in here).
        f.put32(kBox + 0x38 + 8, item(0));
        f.put32(item(0) + 0x5DC, 0);
        const auto r = f.run(0x48D950, kBox, {flags});
        EXPECT_EQ(r.eax, kBox);
        EXPECT_EQ(r.removed, 4u);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
            {kListClear, 3}, {kTextClose, 3}, {kWindowClose, 3},  // the close steps, all members standing
            {kUiReset, 0}, {kUiReset, 0xFFFFFFFF},                 // the item's own frame
            {kRelease, 0}};                                        // the list, the last member
        if (flags) want.push_back({kRelease, kNoFrame});
        EXPECT_EQ(seen, want) << flags;
        EXPECT_EQ(f.u32(kBox), kBaseVtable);
        EXPECT_EQ(f.u32(kBox + 0x4D4), kBaseVtable);
        EXPECT_EQ(f.u32(kBox + 0x960), kBaseVtable);
        EXPECT_EQ(f.u32(kBox + 0x38 + 8), 0u);
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
        if (flags) {
            EXPECT_EQ(f.calls_to(kRelease).back().args[0], kBox);
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
