// The menu items and value bars, the list routines, the grades, the LAN
// race settings screen and the player menu as translations of the network
// set, through the fixture with every outside callee stood in.
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "frontend/frontend_text_widget.h"
#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The lists in this part lie in one scratch area. The menu head is at W + 0x100. The items are 376
// bytes (0x178) each, so a stride of 0x200 keeps neighbours apart, and item_at(5) is W + 0x1A00.
// Later sections reuse offsets of the same area for other records, which works because no test
// uses both layouts.
constexpr std::uint32_t W = kScreensRecords;
constexpr std::uint32_t kMenu = W + 0x100, kItems = W + 0x1000;  // items 0x200 apart
constexpr std::uint32_t item_at(std::uint32_t i) { return kItems + 0x200 * i; }

// ---- Menu items, value bars and the list routines ---------------------------

class LanMenuItemsTest : public NetScreensTest {
protected:
    LanMenuItemsTest() = default;
    explicit LanMenuItemsTest(NetSet set) : NetScreensTest(set) {}
    // One entry per call of the drawing routine 0x42D300, holding its first nine argument words in
    // call order. Nothing empties it by itself, so a test that draws several times clears it
    // before each draw.
    std::vector<std::vector<std::uint32_t>> quads;
    void SetUp() override {
        NetScreensTest::SetUp();
        for (const std::uint32_t a : {0x465160u, 0x465250u}) watch(a);
        f.stand_in(0x42D300, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            quads.push_back(std::vector<std::uint32_t>(c.args, c.args + 9));
            return 0u;
        });
        f.image32(0x5C1854, {bits(14.0f)});
        f.block(0x7B1180, 0x60);  // the allocation-state stack
        // The allocator is stood in by the fixture's bump memory. The size asked for is the first
        // argument, and the address returned is where a new item will lie.
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
    }
    // A menu of `flags.size()` items chained in order: each {shown, selectable}.
    void menu_of(const std::vector<std::pair<int, int>>& flags, std::int32_t selection) {
        // The head of a menu is three words: the selection (-1 for none), the item count and the
        // first item. Only these are written here, so other menu fields, such as the scroll byte
        // at +48 and the row count at +56, survive a second call.
        f.put32(kMenu, static_cast<std::uint32_t>(selection));
        f.put32(kMenu + 4, static_cast<std::uint32_t>(flags.size()));
        f.put32(kMenu + 8, flags.empty() ? 0 : item_at(0));
        for (std::uint32_t i = 0; i < flags.size(); ++i) {
            // An item holds its index at +0, the shown word at +8, the selectable word at +12 and
            // the link to the next item at +372. The last link is 0, which is how a walk knows it
            // has reached the end.
            f.put32(item_at(i), i);
            f.put32(item_at(i) + 8, static_cast<std::uint32_t>(flags[i].first));
            f.put32(item_at(i) + 12, static_cast<std::uint32_t>(flags[i].second));
            f.put32(item_at(i) + 372, i + 1 < flags.size() ? item_at(i + 1) : 0);
        }
    }
    std::int32_t selection() const { return static_cast<std::int32_t>(f.u32(kMenu)); }
};

// The same cases over the network set and over the bulk set, whose copies
// of these routines run the same bodies.
class LanMenuItemsSetsTest : public LanMenuItemsTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanMenuItemsSetsTest() : LanMenuItemsTest(GetParam()) {}
};

// Each TEST_P of this suite runs once per set with the same guest addresses and expectations, so a
// case that holds for only one set fails under that set's name.
INSTANTIATE_TEST_SUITE_P(Sets, LanMenuItemsSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanMenuItemsSetsTest, ItemsAreBuiltChainedAndReleased) {
    const std::uint32_t a = item_at(0), b = item_at(1);
    // Filled, so that a write beside a field shows.
    for (std::uint32_t i = 0; i < 376; ++i) f.put8(a + i, 0x5A), f.put8(b + i, 0x5A);
    // Offsets 228 and 229 are the bar's bytes +48 and +49, as the bar lies 180 bytes into the
    // item. They start at 1 so that clearing them is a change. The comparison sees changed bytes,
    // not writes that leave a value as it was.
    f.put8(a + 228, 1), f.put8(a + 229, 1);
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4ED100, a, {}).eax, a);
    // The bar's two flags: the UI resource is a stand-in, the label's
    // constructor writes nothing.
    EXPECT_TRUE(built.wrote(test_support::GuestWrites().u8(a + 228, 0).u8(a + 229, 0)));
    // A count of 7 and a selection of 3 do not fit the empty chain on purpose. The adder must
    // leave both alone, and any change to them would show as an extra write. The two links get
    // different garbage, so the adder is also seen to end the chain itself.
    f.put32(kMenu + 4, 7), f.put32(kMenu, 3);
    f.put32(a + 372, 0xDEAD), f.put32(b + 372, 0xBEEF);
    const auto first = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4ED080, kMenu, {a}).removed, 4u);
    // An empty head takes the item; the count and the selection are the
    // caller's.
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u32(kMenu + 8, a).u32(a + 372, 0)));
    const auto second = test_support::GuestDiff::writable(f.memory);
    f.run(0x4ED080, kMenu, {b});
    // The second item goes behind the first: a's link takes b, and b's own link becomes the 0 that
    // ends the chain. The menu's head word is not touched this time.
    EXPECT_TRUE(second.wrote(test_support::GuestWrites().u32(a + 372, b).u32(b + 372, 0)));
    f.put8(a + 228, 1), f.put8(a + 229, 1);
    seen.clear();
    const auto released = test_support::GuestDiff::writable(f.memory);
    f.run(0x4ED020, a, {});
    // The link stays readable.
    EXPECT_TRUE(released.wrote(test_support::GuestWrites().u8(a + 228, 0).u8(a + 229, 0)));
    // Releasing the item makes one watched call, on the label 20 bytes into it. The list was
    // cleared just before, so the calls made while building the item do not count here.
    EXPECT_EQ(seen, (std::vector<Seen>{{0x465250, a + 20, 0}}));
}

TEST_P(LanMenuItemsSetsTest, ChainWalksThatMeetThemselvesAreRefusedInBoundedTime) {
    menu_of({{0, 1}, {1, 0}, {0, 0}}, 0);
    // The chain now runs 0, 1, 2, 1, 2 and so on without a 0 link. A walk that only looks for the
    // end would never return, so each call below has to stop by another bound.
    f.put32(item_at(2) + 372, item_at(1));  // 2 leads back to 1
    f.put32(item_at(5) + 372, 0xBEEF);
    // The exception is caught by hand because the test also checks its text, which tells the
    // refusal by count from any other runtime error.
    try {
        f.run(0x4ED080, kMenu, {item_at(5)});
        ADD_FAILURE() << "a chain that meets itself took an item";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    // An accepted item has its link set to 0, so 0xBEEF still being there shows that the walk is
    // finished, and has failed, before the first write.
    EXPECT_EQ(f.u32(item_at(5) + 372), 0xBEEFu) << "the refused item's link is not written";
    EXPECT_EQ(f.u32(item_at(2) + 372), item_at(1));
    EXPECT_ANY_THROW(f.run(0x4ED0D0, kMenu, {100000}));
    // With a count this large the count no longer stops the walk in practice, yet the calls below
    // must still throw. That covers a damaged count together with a damaged chain.
    f.put32(kMenu + 4, 0x7FFFFFFF);
    EXPECT_ANY_THROW(f.run(0x4ED810, kMenu, {}));
    // No item is both shown and selectable: item 0 is hidden, item 1 is disabled and item 2 is
    // both. The search for a usable entry therefore has no reason to stop inside the loop.
    EXPECT_ANY_THROW(f.run(0x4ED8D0, kMenu, {})) << "no usable entry, the walk runs on";
    EXPECT_ANY_THROW(f.run(0x4ED360, kMenu, {5000}));
}

// The set-up and draw of a bar: a hidden bar, a highlight before set-up, a
// width of 20 and a position that is not a number.
TEST_P(LanMenuItemsSetsTest, ValueBarCases) {
    // The bar is the 52 bytes at +180 of an item. Its position is kept as raw float bits, so a NaN
    // can be passed and compared word for word, which a float comparison could not do.
    const std::uint32_t bar = item_at(0) + 180, nan = bits(std::numeric_limits<float>::quiet_NaN());
    struct Case {
        const char* name;
        std::uint32_t x, y;
        std::int32_t width;
        bool set_up, highlight_before;
        std::uint32_t highlight;  // the 51F6A0 word after set-up (none: 0xFFFF)
        std::vector<std::vector<std::uint32_t>> quads;
    };
    // L is 9.0 as float bits. The layer is handed to set-up as the integer 9 and reaches the
    // drawing routine as a float.
    const std::uint32_t unlit = 0xFF8B9091, lit = 0xFFFFCE0A, L = bits(9.0f);
    // A bar is drawn as three quads: a 14 wide end, a middle and another end. For x 10.5 and width
    // 100 the middle starts at 24.5 and is 100 - 28 = 72 wide, and the right end starts at 10.5 +
    // 100 - 14 = 96.5. Positions are cut to whole numbers, giving 10, 24 and 96. A width of 20
    // makes the middle 20 - 28 = -8 wide and puts the right end at 16. The highlight 0x180 keeps
    // only its low byte 0x80, which still counts as lit.
    const std::vector<Case> cases = {
        {"a bar never set up draws nothing", bits(10.0f), bits(20.0f), 100, false, false, 0xFFFF, {}},
        {"a highlight before set-up is lost",
         bits(10.5f),
         bits(20.75f),
         100,
         true,
         true,
         0xFFFF,
         {{0, 0x30048, 10, 20, bits(14.0f), bits(15.0f), 0, L, unlit},
          {1, 0x30049, 24, 20, bits(72.0f), bits(15.0f), 0, L, unlit},
          {0, 0x30047, 96, 20, bits(14.0f), bits(15.0f), 0, L, unlit}}},
        {"any nonzero highlight lights it",
         bits(10.0f),
         bits(20.0f),
         100,
         true,
         false,
         0x100 | 0x80,
         {{0, 0x30048, 10, 20, bits(14.0f), bits(15.0f), 0, L, lit},
          {1, 0x30049, 24, 20, bits(72.0f), bits(15.0f), 0, L, lit},
          {0, 0x30047, 96, 20, bits(14.0f), bits(15.0f), 0, L, lit}}},
        {"a width of 20 draws as it falls",
         bits(10.0f),
         bits(20.0f),
         20,
         true,
         false,
         0xFFFF,
         {{0, 0x30048, 10, 20, bits(14.0f), bits(15.0f), 0, L, unlit},
          {1, 0x30049, 24, 20, bits(-8.0f), bits(15.0f), 0, L, unlit},
          {0, 0x30047, 16, 20, bits(14.0f), bits(15.0f), 0, L, unlit}}},
        {"NaN positions draw at 0x80000000",
         nan,
         nan,
         40,
         true,
         false,
         0xFFFF,
         {{0, 0x30048, 0x80000000, 0x80000000, bits(14.0f), bits(15.0f), 0, L, unlit},
          {1, 0x30049, 0x80000000, 0x80000000, bits(12.0f), bits(15.0f), 0, L, unlit},
          {0, 0x30047, 0x80000000, 0x80000000, bits(14.0f), bits(15.0f), 0, L, unlit}}},
    };
    for (const Case& c : cases) {
        // The cases share one bar, so it is filled again before each. This wipes the previous
        // case's fields and makes every byte the constructor writes visible.
        for (std::uint32_t i = 0; i < 52; ++i) f.put8(bar + i, 0x5A);
        const auto made = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x51F560, bar, {}).eax, bar) << c.name;
        EXPECT_TRUE(made.wrote(test_support::GuestWrites().u8(bar + 48, 0).u8(bar + 49, 0))) << c.name;
        if (c.highlight_before) {
            const auto early = test_support::GuestDiff::writable(f.memory);
            f.run(0x51F6A0, bar, {1});
            // The highlight is stored even before set-up. It is the set-up below that clears it,
            // which is why that case ends up drawn in the unlit colour.
            EXPECT_TRUE(early.wrote(test_support::GuestWrites().u8(bar + 49, 1))) << c.name;
        }
        if (c.set_up) {
            const auto set = test_support::GuestDiff::writable(f.memory);
            // The four arguments are x, y, the width and the layer. The routine takes them off the
            // stack itself, 4 words or 16 bytes.
            EXPECT_EQ(f.run(0x51F580, bar, {c.x, c.y, static_cast<std::uint32_t>(c.width), 9}).removed, 16u);
            // Placed at once: the position and the target (x, y), the third
            // coordinate, its target and the steps 0.0, the moving byte;
            // then the width, the layer and the flags.
            test_support::GuestWrites placed;
            placed.u32(bar, c.x).u32(bar + 4, c.y).u32(bar + 8, 0).u32(bar + 12, c.x).u32(bar + 16, c.y);
            // This covers the four words at +20, +24, +28 and +32: the target of the third
            // coordinate and the three steps. All are 0 because nothing is left to travel.
            for (std::uint32_t o = 20; o <= 32; o += 4) placed.u32(bar + o, 0);
            placed.u8(bar + 36, 1).u32(bar + 40, static_cast<std::uint32_t>(c.width)).u32(bar + 44, 9).u8(bar + 48, 1);
            if (c.highlight_before) placed.u8(bar + 49, 0);  // the lost highlight; else already 0
            EXPECT_TRUE(set.wrote(placed)) << c.name;
        }
        if (c.highlight != 0xFFFF) {
            const auto lighting = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(0x51F6A0, bar, {c.highlight});
            // Only the low byte is compared, since the argument is treated as a byte: 0x180 comes
            // back, and is stored, as 0x80.
            EXPECT_EQ(r.eax & 0xFF, c.highlight & 0xFF) << c.name;
            EXPECT_EQ(r.removed, 4u);
            EXPECT_TRUE(lighting.wrote(test_support::GuestWrites().u8(bar + 49, c.highlight & 0xFF))) << c.name;
        }
        quads.clear();
        const auto drawn = test_support::GuestDiff::writable(f.memory);
        f.run(0x51F5B0, bar, {});
        EXPECT_EQ(quads, c.quads) << c.name;
        EXPECT_TRUE(drawn.wrote(test_support::GuestWrites())) << c.name << ": drawing writes nothing";
    }
    // The last case leaves the highlight at 0, and clearing a 0 would not show as a change, so it
    // is raised first. The set-up byte at +48 is still 1 from that case. A new last case must also
    // set the bar up, or the expectation below fails.
    f.put8(bar + 49, 1);
    const auto gone = test_support::GuestDiff::writable(f.memory);
    f.run(0x51F570, bar, {});
    EXPECT_TRUE(gone.wrote(test_support::GuestWrites().u8(bar + 48, 0).u8(bar + 49, 0)));
}

TEST_P(LanMenuItemsSetsTest, ListRoutineCases) {
    using Flags = std::vector<std::pair<int, int>>;
    // A routine is called on a menu built from the flags with the given selection. The index is
    // used only by routines that take one, and want_selection equal to selection means that the
    // cursor must not be written.
    struct Case {
        const char* name;
        Flags flags;
        std::int32_t selection;
        std::uint32_t routine, index;
        std::int32_t want_selection;
        std::uint32_t result = 0;  // compared when not 0xFFFFFFFF
    };
    // Five entries, each shown and selectable, for the cases where only the position matters.
    const Flags five(5, {1, 1});
    // An entry is usable when it is both shown and selectable. In the "never backward" case entry
    // 2 is disabled and entry 0 is usable, yet the cursor stays on the entry just disabled. The
    // position counts the shown entries before the selection: with 0 and 2 hidden, entry 3 is at
    // position 1. The row count takes in disabled entries but not hidden ones, so five entries
    // with one hidden give 4. Scrolling is still off for all these cases; it is switched on only
    // after the loop.
    const std::vector<Case> cases = {
        {"disabling the selected last entry keeps the selection", five, 4, 0x4ED300, 4, 4, 0xFFFFFFFF},
        {"disabling the selected entry moves forward", five, 2, 0x4ED300, 2, 3, 0xFFFFFFFF},
        {"never backward", {{1, 1}, {1, 1}, {1, 0}}, 1, 0x4ED300, 1, 1, 0xFFFFFFFF},
        {"an entry not selected moves nothing", {{0, 0}, {1, 1}, {1, 1}}, 0, 0x4ED300, 1, 0, 0xFFFFFFFF},
        {"hiding disables too", five, 1, 0x4ED360, 1, 2, 0xFFFFFFFF},
        {"the position with hidden entries 0 and 2", {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, 3, 0x4ED7C0, 0, 3, 1},
        {"the position of no selection", five, -1, 0x4ED7C0, 0, -1, 0xFFFFFFFF},
        {"rows of a menu that does not scroll", {{1, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 0}}, 0, 0x4ED810, 0, 0, 4},
        {"the first usable entry", {{0, 1}, {1, 0}, {1, 1}, {1, 1}}, 0, 0x4ED8D0, 0, 2, 0xFFFFFFFF},
        {"all entries hidden or disabled", {{0, 1}, {1, 0}, {0, 0}}, 1, 0x4ED8D0, 0, 1, 0xFFFFFFFF},
        {"an entry past the chain", {{1, 1}, {1, 1}}, 0, 0x4ED0D0, 2, 0, 0},
        {"the entry at an index", {{1, 1}, {1, 1}}, 0, 0x4ED0D0, 1, 0, item_at(1)},
    };
    for (const Case& c : cases) {
        menu_of(c.flags, c.selection);
        // The position, row count and first-usable routines take only the menu in ecx. The others
        // take an index and pop its 4 bytes, and the removed check below depends on that split.
        const bool takes = c.routine != 0x4ED7C0 && c.routine != 0x4ED810 && c.routine != 0x4ED8D0;
        const auto listed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kMenu, takes ? std::vector<std::uint32_t>{c.index} : std::vector<std::uint32_t>{});
        EXPECT_EQ(r.removed, takes ? 4u : 0u) << c.name;
        // Disabling clears the entry's selectable word, hiding its shown word
        // too; the cursor moves when the case says so; the queries write
        // nothing.
        test_support::GuestWrites moved;
        const bool disables = c.routine == 0x4ED300 || c.routine == 0x4ED360;
        // A flag that was already 0 is left out of the expectation, because writing 0 over 0 does
        // not show in the comparison.
        if (disables && c.flags[c.index].second != 0) moved.u32(item_at(c.index) + 12, 0);
        if (c.routine == 0x4ED360 && c.flags[c.index].first != 0) moved.u32(item_at(c.index) + 8, 0);
        if (c.want_selection != c.selection) moved.u32(kMenu, static_cast<std::uint32_t>(c.want_selection));
        EXPECT_TRUE(listed.wrote(moved)) << c.name;
        if (c.result != 0xFFFFFFFF) {
            EXPECT_EQ(r.eax, c.result) << c.name;
        }
    }
    // Hiding then showing restores both flags, not a selection that moved.
    menu_of(Flags(5, {1, 1}), 1);
    const auto hidden = test_support::GuestDiff::writable(f.memory);
    f.run(0x4ED360, kMenu, {1});
    // Hiding entry 1 clears its shown and selectable words and moves the cursor to 2, the next
    // usable entry.
    EXPECT_TRUE(hidden.wrote(test_support::GuestWrites().u32(item_at(1) + 8, 0).u32(item_at(1) + 12, 0).u32(kMenu, 2)));
    const auto shown = test_support::GuestDiff::writable(f.memory);
    f.run(0x4ED390, kMenu, {1});
    EXPECT_TRUE(shown.wrote(test_support::GuestWrites().u32(item_at(1) + 8, 1).u32(item_at(1) + 12, 1)))
        << "the selection stays where hiding moved it";
    // Scrolling: the fixed rows or one more than the shown ones.
    menu_of(Flags(10, {1, 1}), 0);
    // Byte +48 turns scrolling on and the word at +56 sets 6 fixed rows. With ten entries shown,
    // one more than the shown ones would be 11, so the result is the fixed 6.
    f.put8(kMenu + 48, 1), f.put32(kMenu + 56, 6);
    EXPECT_EQ(f.run(0x4ED810, kMenu, {}).eax, 6u);
    // The menu is rebuilt, but the scroll byte and the 6 stay set. Four shown entries plus one
    // make 5, which is below 6 and is the result. With scrolling off below, the same menu gives a
    // plain 4.
    menu_of(Flags(4, {1, 1}), 0);
    EXPECT_EQ(f.run(0x4ED810, kMenu, {}).eax, 5u);
    f.put8(kMenu + 48, 0);
    EXPECT_EQ(f.run(0x4ED810, kMenu, {}).eax, 4u);
}

TEST_P(LanMenuItemsSetsTest, PictureEntriesAreAddedInsideTheAllocationState) {
    // The selection starts at -1, so it can be seen to become 0 with the first entry. Later
    // entries must not move it.
    f.put32(kMenu, 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto r = f.run(0x4ED9B0, kMenu, {10 + i, 4 * i});
        EXPECT_EQ(r.eax, i);
        EXPECT_EQ(r.removed, 8u);
    }
    EXPECT_EQ(selection(), 0) << "the first entry only";
    EXPECT_EQ(f.u32(kMenu + 4), 3u);
    std::uint32_t p = f.u32(kMenu + 8);
    // The walk follows the links the routine made, so it proves the order as well as the contents.
    // The pointer must be 0 after the third item.
    for (std::uint32_t i = 0; i < 3; ++i, p = f.u32(p + 372)) {
        ASSERT_NE(p, 0u);
        // The first 20 bytes of an item are five little-endian words: the index, the second
        // argument, shown, selectable and the first argument. The numbers used stay below 256, so
        // one byte each is enough. Item 2, for example, holds 2, 8, 1, 1 and 12.
        EXPECT_EQ(f.read(p, 20), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(i), 0, 0, 0,
                                                            static_cast<std::uint8_t>(4 * i), 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                                            0, 0, static_cast<std::uint8_t>(10 + i), 0, 0, 0}));
    }
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(f.u32(0x7B11C0), 0u) << "pushed and popped";
}

// ---- Grades -------------------------------------------------------------------

class LanSettingsGradesTest : public NetScreensTest {
protected:
    static constexpr std::uint32_t kLicence = W + 0x4000, kStages = W + 0x6000;
    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x836340, 0x40);
        f.block(0x84B7E0, 0x10);
        f.block(0x7C23E0, 0x410);
        // For each of the fifteen stages, the number of sub-grade fields that count: one for
        // stages 0 to 2, two for 3 to 5, three for 6 to 9 and four for 10 to 14. The total is 3 +
        // 6 + 12 + 20 = 41, the number the mission grades below are built on.
        f.image32(0x5CE954, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4});
        f.image(0x5C1D6C, {'r', 0});
        f.stand_in(0x4F1260, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x1234u; });
    }
    // The race data loaded with `races` races of category 0.
    void races(std::uint32_t n) {
        const std::uint32_t index = W + 0x3000, base = W + 0x3100, selectors = W + 0x3800;
        // The index entry holds the key, the number of races and 0x40, the offset of the first
        // race from the base. Races are 68 bytes apart, and each starts with 77, the value the
        // selector list also holds. Until this has run, the pointers at 0x836350 onward stay 0,
        // which the tests use as data not loaded.
        f.put32(index, 0x1234), f.put32(index + 4, n), f.put32(index + 8, 0x40);
        f.put32(base, 1);
        for (std::uint32_t i = 0; i < n; ++i) f.put32(base + 0x40 + 68 * i, 77);
        f.put32(selectors, 77);
        f.put32(0x836350, index), f.put32(0x836354, base), f.put32(0x836358, 3), f.put32(0x836370, selectors);
    }
    // Mission 0's fifteen stages on stage key 3, every sub-grade g but the
    // fields `missing` of stage 14 (7).
    void mission(std::uint32_t g, std::uint32_t missing_fields = 0) {
        f.put32(0x84B7E0, kStages);
        // Each stage record is 120 bytes with its key at +28. Stages 0 to 13 share key 3, so one
        // grade word serves them all, while stage 14 has key 4 and can lose fields without
        // changing the others.
        for (std::uint32_t s = 0; s < 15; ++s) f.put32(kStages + 120 * s + 28, s == 14 ? 4 : 3);
        // Grade words start at +878 of the licence, two bytes per key, so key 3 is at +884 and key
        // 4 at +886. A word packs four sub-grades of four bits each, and g * 0x1111 puts g in all
        // four: g = 6 gives 0x6666.
        f.memory.put16(kLicence + 878 + 6, static_cast<std::uint16_t>(g * 0x1111));
        std::uint32_t last = g * 0x1111;
        // Fields are replaced with 7 from the lowest up. For g = 1 and one field missing, 0x1111
        // becomes 0x1117.
        for (std::uint32_t i = 0; i < missing_fields; ++i) last = (last & ~(15u << (4 * i))) | (7u << (4 * i));
        f.memory.put16(kLicence + 878 + 8, static_cast<std::uint16_t>(last));
    }
};

TEST_F(LanSettingsGradesTest, CategoryGradeCases) {
    // The grades of the category's first three races. Two races give 5, the lower of 6 and 5. The
    // third race's 7 turns the whole category to 7 rather than being ignored as the highest
    // number.
    f.put8(kLicence + 477, 6), f.put8(kLicence + 478, 5), f.put8(kLicence + 479, 7);
    // The grade of category 0, a question only.
    const auto grade = [&] {
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E81D0, 0, {0, kLicence});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites()));
        return r;
    };
    EXPECT_EQ(grade().eax, 7u) << "the race data not loaded";
    races(0);
    EXPECT_EQ(grade().eax, 7u) << "count 0";
    races(2);
    const auto r = grade();
    EXPECT_EQ(r.eax, 5u) << "6 and 5";
    EXPECT_EQ(r.removed, 0u);
    races(3);
    EXPECT_EQ(grade().eax, 7u) << "one race graded 7";
}

TEST_F(LanSettingsGradesTest, MissionGradeCases) {
    struct Case {
        const char* name;
        std::uint32_t g, missing, grade;
    };
    // A field of grade 7 adds 0 and any other adds its grade plus 1, summed over the 41 fields.
    // All 0 gives 41 and all 6 gives 41 * 7 = 287. The sum divided by 41 in whole numbers, less 1,
    // is the grade. One missing field makes 40, which does not reach 41 and stays 7. With g = 1
    // the sum is 82 - 2 = 80, still short of 82, so the grade is 0.
    for (const Case& c : std::vector<Case>{{"sum 0", 7, 0, 7},
                                           {"sum 41", 0, 0, 0},
                                           {"sum 287", 6, 0, 6},
                                           {"sum 40", 0, 1, 7},
                                           {"sum 80", 1, 1, 0}}) {
        mission(c.g, c.missing);
        EXPECT_EQ(f.run(0x4E8230, 0, {0, kLicence}).eax, c.grade) << c.name;
    }
    f.put32(0x84B7E0, 0);
    auto asked = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E8230, 0, {0, kLicence}).eax, 7u) << "a stage list of 0";
    EXPECT_TRUE(asked.wrote(test_support::GuestWrites()));
    // The word 0x4321 holds 1, 2, 3 and 4 in fields 0 to 3, lowest four bits first. Asking for
    // field 4 or 5 gives 1, the same as field 0.
    f.memory.put16(kLicence + 878 + 2 * 5, 0x4321);
    asked = test_support::GuestDiff::writable(f.memory);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const auto r = f.run(0x4E9DE0, kLicence, {5, i});
        EXPECT_EQ(r.eax, i == 1 ? 2u : i == 2 ? 3u : i == 3 ? 4u : 1u) << "field " << i;
        EXPECT_EQ(r.removed, 8u);
    }
    // Stages 0 to 2 read field 0 only, 10 to 14 all four.
    f.memory.put16(kLicence + 878 + 2 * 5, 0x7321);
    for (std::uint32_t s : {0u, 1u, 2u}) EXPECT_EQ(f.run(0x4E9FD0, 0, {s, 5, kLicence}).eax, 2u) << s;
    for (std::uint32_t s = 10; s <= 14; ++s) EXPECT_EQ(f.run(0x4E9FD0, 0, {s, 5, kLicence}).eax, 2u + 3u + 4u) << s;
    EXPECT_TRUE(asked.wrote(test_support::GuestWrites().u16(kLicence + 878 + 2 * 5, 0x7321)))
        << "the field the case set, and nothing the grades wrote";
}

// ---- The LAN race settings screen ---------------------------------------------

constexpr std::uint32_t kScreen = W + 0x8000, kRuntime = W + 0x100, kTexts = 0x0D000000;
// The fixture's slots with their pops: one without stack words for the
// window's, caption's and keyboard's, told apart by ecx, and the input's.
constexpr std::uint32_t kSlot = kSlotBare, kInputSlot = kSlotOne;
// Three tables let one shared slot tell its callers apart by the first word of the object in ecx.
// They are 0x40 apart, which leaves room for the slots filled in SetUp.
constexpr std::uint32_t kWindowVtable = W + 0x200, kWidgetVtable = W + 0x240, kKeysVtable = W + 0x280;
// kWords holds one setting word per row. Twelve words take 0x30 bytes, so the name follows them
// directly at 0x84B3A0. kSession is a pointer: 0 means no session, otherwise byte +7 of the object
// it points to says whether the session has started.
constexpr std::uint32_t kWords = 0x84B370, kName = 0x84B3A0, kRecord = 0x65A7A4, kSession = 0x7D68AC;

class LanRaceSettingsTest : public NetScreensTest {
protected:
    LanRaceSettingsTest() = default;
    explicit LanRaceSettingsTest(NetSet set) : NetScreensTest(set) {}
    std::uint32_t child = 12, mode = 1, input = 12, keys_result = 0, name_ok = 1;
    std::vector<std::uint32_t> window_calls, label_texts, arrows_y, checked;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // label, y
    std::uint32_t published = 0, input_word = 0, keys_opened = 0;

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x84B340, 0x80);
        f.block(0x65A7A0, 0x40);
        f.block(0x7D6800, 0x100);
        f.block(0x988ED0, 0x20);
        f.block(0x7C23E0, 0x410);
        f.block(0x7B1180, 0x60);
        f.block(kTexts, 0x1000);
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.image32(0x5CDF20, {0x4E6810, 0x4E6E60, 0x4E71F0, 0x4E6830, 0x4E63A0, kInputSlot});
        // Option tables: entry i of each is {text 1000 + 16 r + i, value i}.
        const std::pair<std::uint32_t, std::uint32_t> tables[] = {
            {0x69BD54, 2}, {0x69BD68, 26}, {0x69BE38, 1}, {0x69BE40, 5}, {0x69BE68, 6}, {0x69BE98, 2}, {0x69BEA8, 3},
            {0x69BEC0, 2}, {0x69BED0, 20}, {0x69BF70, 4},  {0x69BF90, 3}, {0x69BFA8, 2}, {0x69BFCC, 2}, {0x69BFDC, 2},
            {0x69BFEC, 2}};
        std::vector<std::uint32_t> words((0x69C000 - 0x69BD54) / 4, 0);
        // Each table gets its own range of 32 text numbers, more than the 26 entries of the
        // longest, so a text number belongs to one entry only. The value of an entry equals its
        // position, which lets a test write an expected value as an index.
        for (std::uint32_t t = 0; t < std::size(tables); ++t)
            for (std::uint32_t i = 0; i < tables[t].second; ++i) {
                words[(tables[t].first - 0x69BD54) / 4 + 2 * i] = 1000 + 32 * t + i;
                words[(tables[t].first - 0x69BD54) / 4 + 2 * i + 1] = i;
            }
        for (std::uint32_t i = 0; i < 5; ++i) words[(0x69BFB8 - 0x69BD54) / 4 + i] = 900 + i;
        f.image32(0x69BD54, words);
        f.image32(0x69BD3C, {bits(300.0f), bits(310.0f), bits(100.0f), bits(90.0f), bits(440.0f), bits(300.0f)});
        f.image32(0x5C1C60, {0, 0xC0240000});  // -10.0
        f.image32(0x5C1C70, {bits(2.0f)});
        f.image32(0x5CDF38, {bits(3.0f)});
        f.image32(0x6280C0, {bits(5.0f)});
        f.image32(0x6281C8, {bits(7.0f)});
        f.image32(0x628074, {bits(17.5f)});
        f.image32(0x5E3104, std::vector<std::uint32_t>(30, 0));
        f.image(0x6255D5, {'-', 0});
        f.put32(kRuntime + 8, mode);
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kRuntime; });
        f.stand_in(0x442EF0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return child; });
        // A text is answered as kTexts plus its number and not as real characters. A test can then
        // tell from the pointer which text was asked for, as with kTexts + 42.
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kTexts + c.args[0]; });
        for (const std::uint32_t a : {0x465160u, 0x465250u, 0x465970u, 0x4659F0u, 0x441130u, 0x4EDA60u,
                                      0x4ED3E0u, 0x4EDB90u, 0x48F930u, 0x48F4D0u, 0x4ED250u, 0x4ED2A0u})
            watch(a);
        // The caption's format block as the game's constructor leaves it.
        f.stand_in(0x48D570, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::frontend_text_format_construct_48d570(x.memory.bytes(c.ecx, 1080));
            return c.ecx;
        });
        f.stand_in(0x48F940, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ++published, 0u; });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 263u; });
        for (const std::uint32_t a : {0x48CAD0u, 0x48CAE0u})
            f.stand_in(a, 0, [](TranslatedFixture&, const PcRaceCall& c) {
                // The result is handed back in the floating-point register ST0, so the returned 0
                // in eax carries no meaning.
                platform::pc_answer_st0(c, 40.0);
                return 0u;
            });
        // The second number is how many argument bytes the routine removes from the stack. It has
        // to match the call: 36 stands for nine words, and a wrong number would shift the stack
        // for the rest of the calling routine.
        for (const auto& [a, pops] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48D0C0, 36}, {0x4ECFB0, 20}, {0x4ED880, 4}, {0x4ED8A0, 8}, {0x4ED8C0, 4}, {0x48E530, 8},
                 {0x440F70, 12}, {0x465860, 44}, {0x4653C0, 16}, {0x468780, 8}, {0x468710, 4}, {0x4687C0, 8},
                 {0x4EDAF0, 20}})
            f.stand_in(a, pops);
        f.stand_in(0x48EE80, 0);
        f.stand_in(0x4249F0, 0);
        f.stand_in(0x48EF30, 4);
        f.stand_in(0x468D70, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return input_word = c.args[0], 0u; });
        // The label is known by its ecx and only its y is kept. A label placed twice would appear
        // twice, so the size of the list counts placements.
        f.stand_in(0x4EDCC0, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            placed.push_back({c.ecx, c.args[1]});
            return 0u;
        });
        f.stand_in(0x4EDCF0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            label_texts.push_back(c.args[0]);
            return 0u;
        });
        f.stand_in(0x48FEA0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            checked.push_back(c.args[0]);
            return name_ok;
        });
        // This copies like strncpy: after the first 0 the rest of the count is filled with 0, and
        // a source as long as the count leaves no terminator. The test of sixteen-character names
        // relies on that.
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                if (b == 0) ended = true;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        // The menu's text entries, chained as the native adder does.
        f.stand_in(0x4ED160, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t menu = c.ecx, n = x.u32(menu + 4), item = x.bump(376);
            // The entry looks like those of the native adder, with -1 at +16, where a picture
            // entry keeps its first argument. Its link is not written, so the chain ends only
            // because fresh bump memory is 0 there.
            x.put32(item, n), x.put32(item + 8, 1), x.put32(item + 12, 1), x.put32(item + 16, 0xFFFFFFFF);
            std::uint32_t at = menu + 8;
            while (x.u32(at) != 0) at = x.u32(at) + 372;
            x.put32(at, item);
            x.put32(menu + 4, n + 1);
            if (n == 0) x.put32(menu, 0);
            return n;
        });
        for (std::uint32_t i = 1; i <= 4; ++i) {
            f.put32(kWindowVtable + 4 * i, kSlot);
            f.put32(kWidgetVtable + 4 * i, kSlot);
            f.put32(kKeysVtable + 4 * i, kSlot);
        }
        f.stand_in(kSlot, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            // Keyboard calls are counted and answered with keys_result, window calls are only
            // recorded, and the caption's get 0.
            if (x.u32(c.ecx) == kKeysVtable) return ++keys_opened, keys_result;
            if (x.u32(c.ecx) == kWindowVtable) window_calls.push_back(c.ecx);
            return 0u;
        });
        f.stand_in(kInputSlot, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            input_word = c.args[0];
            return input;
        });
    }
    // A screen as the constructor leaves it, with its window, caption and
    // keyboard classes, then its init.
    void open(std::uint32_t over, std::uint32_t mode_word) {
        child = over, mode = mode_word;
        f.put32(kRuntime + 8, mode);
        // The whole object of 9976 bytes is cleared first, since tests open the screen several
        // times and flags such as closing at +9968 would carry over. The tables at +272, +3360 and
        // +8164 must be in place before init runs, because it calls through those parts.
        for (std::uint32_t i = 0; i < 9976; ++i) f.put8(kScreen + i, 0);
        f.put32(kScreen, 0x5CDF20);
        f.put32(kScreen + 8, 25);
        f.put32(kScreen + 52, 0xFFFFFFFF);
        f.put32(kScreen + 272, kWidgetVtable);
        f.put32(kScreen + 3360, kWindowVtable);
        f.put32(kScreen + 8164, kKeysVtable);
        EXPECT_EQ(f.run(0x4E6E60, kScreen, {}).eax & 0xFF, 1u);
    }
    // The row's list is 20 bytes: a pointer to the entries at +0, their count at +4 and the chosen
    // position at +8. Entries are pairs of text and value, so the value is 4 bytes into the pair.
    // The position must be within the count.
    std::uint32_t row_value(std::uint32_t row) {
        const std::uint32_t list = kScreen + 1436 + 20 * row;
        return f.u32(f.u32(list) + 8 * f.u32(list + 8) + 4);
    }
    std::uint32_t control() { return f.run(0x4E71F0, kScreen, {}).eax; }
    std::uint8_t flag(std::uint32_t offset) const { return f.u8(kScreen + offset); }
};

// The same cases over the network set and over the bulk set, whose copies
// of these routines run the same bodies.
class LanRaceSettingsSetsTest : public LanRaceSettingsTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanRaceSettingsSetsTest() : LanRaceSettingsTest(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Sets, LanRaceSettingsSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanRaceSettingsSetsTest, InitHidesTheRowsOfTheModeAndBuildsTheRows) {
    for (const std::uint32_t m : {0u, 1u}) {
        f.put32(kWords + 12, 2);  // row 3 on value 2
        open(12, m);
        std::uint32_t shown = 0;
        // The chain starts at +8 of the menu, which lies at +52 of the screen. All twelve rows are
        // in it, and the mode decides only which of them have a nonzero shown word.
        for (std::uint32_t p = f.u32(kScreen + 52 + 8); p != 0; p = f.u32(p + 372)) shown += f.u32(p + 8) != 0;
        EXPECT_EQ(shown, m == 0 ? 8u : 11u) << "mode " << m;
        const auto opened = f.calls_to(0x48D0C0);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().ecx, kScreen + 3360) << "the window opened on itself";
        EXPECT_EQ(opened.back().args[0], kTexts + 42);
        EXPECT_EQ(opened.back().args[7], 8u);
        // The flags after init for a host: +8162 marks the host, +8161 and +71 together say that
        // the cursor is on the button, and +3356 asks for a refresh that the first display then
        // takes back.
        EXPECT_EQ(flag(8162), 1u);
        EXPECT_EQ(flag(8161), 0u);
        EXPECT_EQ(flag(71), 0u);
        EXPECT_EQ(row_value(3), 2u);
        EXPECT_EQ(flag(3356), 1u);
        // The rows draw: the drawn rows from y 112 in steps of 17, and the
        // window's height from the rows drawn.
        placed.clear(), label_texts.clear();
        f.run(0x4E6830, kScreen, {});
        std::vector<std::uint32_t> ys;
        std::uint32_t last = 0;
        for (const auto& [label, y] : placed) ys.push_back(y), last = y;
        EXPECT_EQ(ys.size(), 12u) << "every label is placed";
        EXPECT_EQ(label_texts.size(), m == 0 ? 8u : 11u);
        EXPECT_EQ(last, 112u + 17u * (m == 0 ? 7u : 10u)) << "the skipped rows keep the y";
        // The height is 17.5 per drawn row, cut to a whole number, plus 80. Mode 0 gives 8 * 17.5
        // = 140 and 220 in all, while mode 1 gives 192.5, cut to 192, and 272.
        EXPECT_EQ(f.u16(kScreen + 3360 + 0x38), static_cast<std::uint16_t>(static_cast<std::int32_t>((m == 0 ? 8 : 11) * 17.5f) + 80));
        EXPECT_EQ(flag(3356), 0u);
    }
    open(13, 1);
    EXPECT_EQ(flag(8162), 0u);
    EXPECT_EQ(flag(8161), 1u);
    EXPECT_EQ(flag(71), 1u);
    // A child that is neither 12 nor 13 is not treated as a host either.
    open(10, 1);
    EXPECT_EQ(flag(8162), 0u);
}

// The caption takes the format block init builds: the block's text printed
// first, then its words over the constructor's defaults; its position the
// block's (the placing after it is a stand-in); then text 226 is printed.
TEST_P(LanRaceSettingsSetsTest, InitStylesTheCaptionFromItsFormatBlock) {
    constexpr std::uint32_t kCaption = kScreen + 272;
    open(12, 1);
    const auto prints = f.calls_to(0x48EE80);
    // Init prints into the caption twice, and the order matters: the block comes first because it
    // carries the style, the text second.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].args[0], kCaption);
    const auto made = f.calls_to(0x48D570);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(prints[0].args[1], made.back().ecx) << "the block init built";
    EXPECT_EQ(prints[1].args[0], kCaption);
    EXPECT_EQ(prints[1].args[1], kTexts + 226);
    EXPECT_EQ(f.u32(kCaption), kWidgetVtable);
    expect_block_style(kCaption, 9, 10, 0xFF3F474A, 3.0f, 2.0f);
}

TEST_P(LanRaceSettingsSetsTest, NamesAtInit) {
    // A rejected name is cleared; an empty one is not checked; sixteen
    // characters end at the buffer's seventeenth byte.
    f.write(kName, {'b', 'a', 'd', 0});
    name_ok = 0;
    open(12, 1);
    EXPECT_EQ(f.read(kName, 32), std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(f.u8(kScreen + 8144), 0u);
    checked.clear();
    // The name is still empty from the rejection above, so this second opening depends on the
    // first.
    open(12, 1);
    EXPECT_TRUE(checked.empty()) << "an empty name is not checked";
    name_ok = 1;
    // Sixteen characters are written without a terminator; the byte after them is 0 because the
    // rejection cleared all 32. The screen's copy starts at +8144 and its seventeenth byte is
    // +8160, just before the button flag at +8161, so a longer copy would overwrite that flag.
    f.write(kName, std::vector<std::uint8_t>(16, 'n'));
    open(12, 1);
    EXPECT_EQ(f.read(kScreen + 8144, 17), [] {
        std::vector<std::uint8_t> v(16, 'n');
        v.push_back(0);
        return v;
    }());
}

TEST_P(LanRaceSettingsSetsTest, ArrowsOnlyOverAStartedSession) {
    f.stand_in(0x42D280, 0);
    // The three states are no session, a session whose byte +7 is 0, and one whose byte is 1. Only
    // the last may reach the arrow drawing at 0x42D280.
    for (const int started : {0, 1, 2}) {
        f.put32(kSession, started == 0 ? 0 : W + 0x500);
        f.put8(W + 0x507, started == 2 ? 1 : 0);
        open(12, 1);
        f.calls.clear();
        f.run(0x4E6410, kScreen, {});
        EXPECT_EQ(f.calls_to(0x42D280).empty(), started != 2) << started;
    }
}

TEST_P(LanRaceSettingsSetsTest, ControlCases) {
    // A guest: accept and back close with 2, up and down stay on the button.
    for (const std::uint32_t a : {0u, 1u}) {
        open(13, 1);
        input = a;
        EXPECT_EQ(control(), 0u);
        // Closing takes two calls. The first sets the flag at +9968 and still returns 0, and the
        // next returns the code 2.
        EXPECT_EQ(flag(9968), 1u);
        EXPECT_EQ(control(), 2u) << "the close code once closing";
    }
    open(13, 1);
    for (const std::uint32_t a : {2u, 4u, 3u, 5u}) {
        f.calls.clear();
        input = a;
        control();
        EXPECT_EQ(flag(8161), 1u) << a;
        EXPECT_EQ(flag(71), 1u) << a;
        EXPECT_EQ(flag(9968), 0u);
        EXPECT_TRUE(f.calls_to(0x4249F0).empty()) << a << ": a guest moves silently";
    }
    EXPECT_EQ(published, 0u);
    // A host: up from the button takes the last of the twelve rows, down
    // from it the first shown and selectable one, each with the sound; up
    // from the first shown row and down from the last go to the button
    // with the sound; between them the menu steps, silently.
    const struct {
        const char* what;
        std::uint32_t action, row;
        bool on_button;
        std::uint32_t row_after;
        // The rows where back or on is 1 expect an unchanged row, because the menu's own step
        // routines are only watched here and do not move the cursor.
        bool on_button_after;
        std::size_t sounds, back, on;  // the sound, the menu's step back and on
    } moves[] = {
        {"up from the button", 2, 4, true, 11, false, 1, 0, 0},
        {"up from the first row", 2, 0, false, 0, true, 1, 0, 0},
        {"up from row 6, the fifth shown", 2, 6, false, 6, false, 0, 1, 0},
        {"down from the button", 4, 4, true, 0, false, 1, 0, 0},
        {"down from the last row", 4, 11, false, 11, true, 1, 0, 0},
        {"down from row 10, the last but one shown", 4, 10, false, 10, false, 0, 0, 1},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.what);
        open(12, 1);
        f.put32(kScreen + 52, c.row);
        // The button state is kept in two bytes, +8161 and +71, so a test that moves the cursor by
        // hand sets both alike.
        f.put8(kScreen + 8161, c.on_button ? 1 : 0);
        f.put8(kScreen + 71, c.on_button ? 1 : 0);
        f.calls.clear(), seen.clear();
        input = c.action;
        EXPECT_EQ(control(), 0u);
        EXPECT_EQ(f.u32(kScreen + 52), c.row_after);
        EXPECT_EQ(flag(8161), c.on_button_after ? 1u : 0u);
        EXPECT_EQ(flag(71), c.on_button_after ? 1u : 0u);
        EXPECT_EQ(f.calls_to(0x4249F0).size(), c.sounds);
        std::size_t back = 0, on = 0;
        for (const Seen& w : seen) {
            // Only steps on this screen's menu count, hence the check of ecx as well as the
            // address.
            back += w.address == 0x4ED250 && w.ecx == kScreen + 52;
            on += w.address == 0x4ED2A0 && w.ecx == kScreen + 52;
        }
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(on, c.on);
    }
    // A host accepting on row 0 goes to the button silently; on the name row
    // the keyboard opens.
    open(12, 1);
    input = 0;
    f.calls.clear();
    control();
    EXPECT_EQ(flag(8161), 1u);
    EXPECT_TRUE(f.calls_to(0x4249F0).empty());
    open(12, 1);
    // Row 2 is the name row. The input is still 0, accept, from the case above, and +8163 is the
    // flag that the keyboard is open.
    f.put32(kScreen + 52, 2);
    control();
    EXPECT_EQ(flag(8163), 1u);
    EXPECT_EQ(input_word, 1u);
    // With the keyboard open: the input action gets -1, the keyboard's 2
    // restores the name before.
    f.write(kName, {'o', 'l', 'd', 0});
    // The stored name is "old" and the edited copy on the screen is "new". Leaving the keyboard
    // with 2 copies the stored name back over the edit.
    f.write(kScreen + 8144, {'n', 'e', 'w', 0});
    keys_result = 2;
    control();
    EXPECT_EQ(input_word, 0u) << "the keyboard's input word cleared";
    EXPECT_EQ(flag(8163), 0u);
    EXPECT_EQ(f.read(kScreen + 8144, 4), (std::vector<std::uint8_t>{'o', 'l', 'd', 0}));
    // Publishing: no session closes without it; another session started
    // publishes without the name check; the host's session with a rejected
    // new name replaces it and does not publish.
    for (const int session : {0, 1, 2}) {
        f.put32(kSession, session == 0 ? 0 : session == 1 ? W + 0x500 : 0x98A650);
        f.put8(W + 0x507, 1);
        if (session == 2) f.block(0x98A650, 0x10), f.put8(0x98A657, 1);
        // The name is accepted while init runs, so init leaves it alone, and rejected only
        // afterwards. The differing names "x" and "y" force the check on closing, and the counters
        // are reset here so that calls made by init do not count.
        name_ok = 1;
        open(12, 1);
        f.write(kName, {'x', 0});
        f.write(0x65A7B8, {'y', 0});
        name_ok = 0;
        published = 0;
        checked.clear();
        f.put8(kScreen + 8161, 1);
        input = 0;
        control();
        EXPECT_EQ(flag(9968), 1u) << session;
        EXPECT_EQ(published, session == 1 ? 1u : 0u) << session;
        EXPECT_EQ(checked.size(), session == 2 ? 1u : 0u) << session;
        if (session == 2) {
            EXPECT_EQ(f.u32(0x7D68D8), 30u);
            EXPECT_EQ(f.u32(0x988ED8), 2u);
            EXPECT_EQ(f.u32(0x988EDC), 14u);
            EXPECT_EQ(f.u8(kName), '-');
        }
    }
    // Rows 3 and 4 kept apart by at most one.
    f.put32(kSession, 0);
    f.put32(kWords + 12, 1), f.put32(kWords + 16, 3);
    // Record bytes 3 and 14 belong to settings 3 and 4, so the record agrees with the words just
    // written.
    f.put8(kRecord + 3, 1), f.put8(kRecord + 14, 3);
    open(12, 1);
    // Init keeps 1 and 3 although they are two apart. The first control call then brings row 4
    // down to 1 + 1 = 2.
    EXPECT_EQ(row_value(4), 3u);
    input = 12;
    control();
    EXPECT_EQ(row_value(4), 2u);
    f.put32(kScreen + 52, 4);
    // Raising row 4 from 2 to 3 puts it two above row 3. This time row 4 was the one changed, so
    // it stays and row 3 follows to 3 - 1 = 2.
    input = 5;
    control();
    EXPECT_EQ(row_value(4), 3u);
    EXPECT_EQ(row_value(3), 2u) << "moved in the same frame";
    // While the window moves, the action is lost.
    f.put8(kScreen + 3360 + 0x12A4, 1);
    input = 1;
    EXPECT_EQ(control(), 0u);
    EXPECT_EQ(flag(9968), 0u);
}

TEST_P(LanRaceSettingsSetsTest, ClosingNamesAndTyping) {
    // While closing, display draws nothing at all.
    open(12, 1);
    f.put8(kScreen + 9968, 1);
    f.calls.clear();
    window_calls.clear();
    f.run(0x4E6830, kScreen, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(window_calls.empty());
    // A name equal to the published one is not checked, even by the host's
    // own session.
    f.block(0x98A650, 0x10);
    f.put8(0x98A657, 1);
    f.put32(kSession, 0x98A650);
    open(12, 1);
    f.write(kName, {'s', 'a', 'm', 'e', 0});
    f.write(0x65A7B8, {'s', 'a', 'm', 'e', 0});
    // The check would fail if it were made, so publishing once with no name checked shows that the
    // comparison with the published name comes first.
    name_ok = 0;
    checked.clear();
    published = 0;
    f.put8(kScreen + 8161, 1);
    input = 0;
    control();
    EXPECT_TRUE(checked.empty());
    EXPECT_EQ(published, 1u);
    name_ok = 1;
    // Typing that keeps the length refreshes nothing; a longer name does.
    f.put32(kSession, 0);
    open(12, 1);
    f.put8(kScreen + 8163, 1);
    f.write(kScreen + 8144, {'a', 'b', 0});
    f.put8(kScreen + 3356, 0);
    // The keyboard keeps its text at +0x5F4. The two cases build on each other: "ab" to "ac" keeps
    // two characters, then "ac" to "acd" makes three. The name is copied both times, and only the
    // change of length raises the refresh flag.
    for (const auto& [typed, refresh] : std::vector<std::pair<std::vector<std::uint8_t>, int>>{
             {{'a', 'c', 0}, 0}, {{'a', 'c', 'd', 0}, 1}}) {
        f.write(kScreen + 8164 + 0x5F4, typed);
        f.run(0x4E6720, kScreen, {0});
        EXPECT_EQ(f.read(kScreen + 8144, static_cast<std::uint32_t>(typed.size())), typed);
        EXPECT_EQ(flag(3356), refresh);
    }
}

// The host's row 9 offers value 0 and the value of each group an open
// course is in: here the always-open courses 1 and 4, in groups 14 and 17.
TEST_P(LanRaceSettingsSetsTest, HostRowNineOffersTheGroupsOfTheOpenCourses) {
    std::vector<std::uint32_t> groups(30, 0);
    groups[1] = 14, groups[4] = 17;
    // The groups must be in place before open(), because init builds the row's list from them.
    f.image32(0x5E3104, groups);
    open(12, 1);
    const std::uint32_t list = kScreen + 1436 + 20 * 9;
    std::vector<std::uint32_t> offered;
    for (std::uint32_t i = 0; i < f.u32(list + 4); ++i) offered.push_back(f.u32(f.u32(list) + 8 * i + 4));
    // Value 0 is there without any course, and the two groups add 1 and 3. Value 2 is left out, as
    // no open course is in its group.
    EXPECT_EQ(offered, (std::vector<std::uint32_t>{0, 1, 3}));
}

TEST_P(LanRaceSettingsSetsTest, GuestRowsFollowThePublishedRecord) {
    open(13, 1);
    // Byte 7 is 0xFD, which is -3 when read as signed. It becomes setting word 9 through the pair
    // {7, 9} below.
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(kRecord + i, static_cast<std::uint8_t>(i == 7 ? 0xFD : 1));
    f.put8(kRecord + 8, 0);
    // The record copy stood in: record bytes into words as the setting
    // mapping gives them.
    f.stand_in(0x48F930, 0, [](TranslatedFixture& x, const PcRaceCall&) {
        const std::uint32_t map[][2] = {{0, 0}, {1, 1}, {2, 5}, {3, 3}, {4, 6}, {5, 7}, {7, 9}, {8, 8}, {9, 10},
                                        {11, 11}, {14, 4}};
        for (const auto& [b, w] : map)
            x.put32(0x84B370 + 4 * w, static_cast<std::uint32_t>(static_cast<std::int8_t>(x.u8(0x65A7A4 + b))));
        return 0u;
    });
    input = 12;
    control();
    EXPECT_EQ(row_value(3), 1u);
    // The index is signed: -3 words from 0x69BFB8 is 0x69BFAC, which lies in the table before it.
    // There it is the value word of the first entry, 0 in this set-up.
    EXPECT_EQ(f.u32(0x84B348), f.u32(0x69BFB8 + 4 * static_cast<std::uint32_t>(-3))) << "view form, w = -3";
    EXPECT_EQ(f.u32(kScreen + 1436 + 20 * 9 + 4), 0u) << "a count of 0";
}

// ---- The player menu ---------------------------------------------------------

constexpr std::uint32_t kPlayerMenu = W + 0x4000;

class LanPlayerMenuTest : public LanRaceSettingsTest {
protected:
    void SetUp() override {
        LanRaceSettingsTest::SetUp();
        f.block(0x659940, 4);
        // Eight player rows of 184 bytes. Byte +6 of a row is the flag that decides whether entry
        // 2 of the menu is shown.
        f.block(0x830E28, 184 * 8);
        f.block(0x65D000, 0x1020);
        f.image32(0x69D504, {bits(200.0f), bits(150.0f), bits(240.0f), bits(120.0f)});
        f.image32(0x5CE094, {0x4E8110, 0x4E7DC0, 0x4E7EF0, 0x4E8040, 0x4E8070, kInputSlot});
    }
    // The row and the session must be written before init runs, because init decides from them
    // whether entry 1 is shown. The menu lies at +60 and the panel at +124 of the object.
    void open_menu(std::uint32_t row, std::uint32_t session) {
        for (std::uint32_t i = 0; i < 4908; ++i) f.put8(kPlayerMenu + i, 0);
        f.put32(kPlayerMenu, 0x5CE094);
        f.put32(kPlayerMenu + 8, 34);
        f.put32(kPlayerMenu + 124, kWindowVtable);
        f.put32(0x659940, row);
        f.put32(kSession, session);
        EXPECT_EQ(f.run(0x4E7DC0, kPlayerMenu, {}).eax & 0xFF, 1u);
    }
    bool shown(std::uint32_t i) {
        std::uint32_t p = f.u32(kPlayerMenu + 60 + 8);
        // The walk does not test for the end of the chain, so the index must be that of an
        // existing entry.
        for (std::uint32_t k = 0; k < i; ++k) p = f.u32(p + 372);
        return f.u32(p + 8) != 0;
    }
    std::uint32_t menu_control() { return f.run(0x4E7EF0, kPlayerMenu, {}).eax; }
    std::uint32_t sel() { return f.u32(kPlayerMenu + 60); }
};

TEST_F(LanPlayerMenuTest, EntryOneFollowsTheRowAndTheSession) {
    open_menu(3, 0);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    open_menu(0, 0);
    EXPECT_FALSE(shown(1)) << "the first row";
    f.put8(W + 0x507, 0);
    open_menu(3, W + 0x500);
    EXPECT_FALSE(shown(1)) << "a session without its byte +7";
    f.put8(W + 0x507, 1);
    open_menu(3, W + 0x500);
    EXPECT_TRUE(shown(1));
}

TEST_F(LanPlayerMenuTest, ACursorOnEntryTwoAsItHidesGoesToTheShownEntryBefore) {
    struct Case {
        const char* name;
        std::uint32_t row;
        std::uint8_t session_byte7;  // with a session object
        std::uint32_t want;
    };
    // Entry 1 is shown when the row is not the first and the session, if there is one, has its
    // byte +7 set. If it is hidden, the cursor has to go on to entry 0, and a fixed step back by
    // one would leave it on a hidden entry.
    const Case cases[] = {
        {"entry 1 shown", 3, 1, 1},
        {"entry 1 hidden for the first row", 0, 1, 0},
        {"entry 1 hidden for a session without its byte +7", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put8(W + 0x507, c.session_byte7);
        open_menu(c.row, W + 0x500);
        input = 12;
        // The first control call shows entry 2, so the cursor can be put on it. The flag is then
        // cleared, and the second call has to move the cursor and hide the entry in the same
        // frame.
        f.put8(0x830E2E + 184 * c.row, 1);
        menu_control();
        ASSERT_TRUE(shown(2));
        f.put32(kPlayerMenu + 60, 2);
        f.put8(0x830E2E + 184 * c.row, 0);
        menu_control();
        EXPECT_FALSE(shown(2));
        EXPECT_EQ(sel(), c.want);
    }
}

// The destructor's parts come down under its exception frame, linked on
// the caller's chain, its state naming the parts still standing at each
// step, and unlinked at the end. The panel's own destructor links its frame
// over it.
TEST_F(LanPlayerMenuTest, TheDestructorTakesThePartsDownUnderItsFrame) {
    open_menu(3, 0);
    using Chain = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // {handler, state}, innermost first
    // emplace keeps the first chain stored for a key, so a routine called again on the same object
    // does not overwrite it. The name hides the fixture's own list of calls inside this test.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Chain> seen;        // {routine, ecx}: the chain it met first
    const auto watch = [&](std::uint32_t address) {
        f.stand_in(address, 0, [&seen](TranslatedFixture& x, const PcRaceCall& c) {
            Chain chain;
            // Each exception record holds the next record at +0, the handler at +4 and the state
            // at +8, and the chain starts at the first word of the thread block. The limit of 4
            // stops the walk if a link is bad.
            for (std::uint32_t r = x.u32(kNetTib); r != kNetEndOfChain && chain.size() < 4; r = x.u32(r))
                chain.push_back({x.u32(r + 4), x.u32(r + 8)});
            seen.emplace(std::pair{c.address, c.ecx}, chain);
            return 0u;
        });
    };
    for (const std::uint32_t address : {0x4EDA60u, 0x48F4D0u, 0x465250u, 0x5801A7u}) watch(address);
    f.run(0x4E8090, kPlayerMenu, {});
    // A pair that was not called gives an empty chain, so a missing call fails the comparison.
    const auto met = [&seen](std::uint32_t routine, std::uint32_t ecx) { return seen[{routine, ecx}]; };
    // The state falls as the parts go: 2 while the menu is emptied, 1 while the panel comes down
    // and -1 for the base, when no part is left to clean up.
    EXPECT_EQ(met(0x4EDA60, kPlayerMenu + 60), (Chain{{0x5917AE, 2}})) << "the menu emptied";
    const Chain panel = met(0x48F4D0, kPlayerMenu + 124);
    ASSERT_EQ(panel.size(), 2u) << "the panel's base, under the panel's frame";
    // Entry 0 of this chain is the frame of the panel's own destructor. The menu's frame is the
    // one beneath it.
    EXPECT_EQ(panel[1], (std::pair{0x5917AEu, 1u}));
    EXPECT_EQ(met(0x48F4D0, kPlayerMenu), (Chain{{0x5917AE, 0xFFFFFFFF}})) << "the base";
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
    EXPECT_EQ(f.u32(kPlayerMenu), 0x5CE094u);
}

TEST_F(LanPlayerMenuTest, ControlCases) {
    open_menu(3, 0);
    input = 12;
    f.put8(0x830E28 + 184 * 3 + 6, 1);
    menu_control();
    EXPECT_TRUE(shown(2)) << "entry 2 follows the flag";
    f.put32(kPlayerMenu + 60, 2);
    f.put8(0x830E28 + 184 * 3 + 6, 0);
    menu_control();
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(sel(), 1u) << "to entry 1 before entry 2 is hidden";
    // The word at +120 is a copy of the selection. It is still 0 although the cursor has just
    // moved to 1, since that move did not come from up or down.
    EXPECT_EQ(f.u32(kPlayerMenu + 120), 0u) << "the copy follows only up and down";
    // Entry 2 accepted does nothing.
    f.put8(0x830E28 + 184 * 3 + 6, 1);
    menu_control();
    f.put32(kPlayerMenu + 60, 2);
    input = 0;
    EXPECT_EQ(menu_control(), 0u);
    // The follow-up at +4 is still 0, so accepting entry 2 has not chosen a next screen.
    EXPECT_EQ(f.u32(kPlayerMenu + 4), 0u);
    // Entry 0: 0 on that frame, 1 on the next ready one, follow-up 21.
    f.put32(kPlayerMenu + 60, 0);
    EXPECT_EQ(menu_control(), 0u);
    EXPECT_EQ(f.u32(kPlayerMenu + 4), 21u);
    // With the choice made, the result 1 waits until the panel stands still. The moving byte is
    // set and then cleared to show both sides.
    f.put8(kPlayerMenu + 124 + 0x12A4, 1);
    EXPECT_EQ(menu_control(), 0u) << "the window moving";
    f.put8(kPlayerMenu + 124 + 0x12A4, 0);
    EXPECT_EQ(menu_control(), 1u);
    // Entry 1: the message, follow-up 46, result 4.
    f.put32(kPlayerMenu + 60, 1);
    // Unlike entry 0, this one gives its result in the same call, with the message words already
    // filled in.
    EXPECT_EQ(menu_control(), 4u);
    EXPECT_EQ(f.u32(kPlayerMenu + 4), 46u);
    EXPECT_EQ(f.u32(0x65D008), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(0x65E00C), 22u);
    EXPECT_EQ(f.u32(0x65E010), 10u);
    input = 1;
    // Back returns 2 at once, while action 3 has no effect on the result.
    EXPECT_EQ(menu_control(), 2u);
    input = 3;
    EXPECT_EQ(menu_control(), 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
