// The widget record, the list item lookup and the return-screen word, and
// the network player list screen (kind 32): construction and teardown,
// init, display and drawing, the control over the entry list and the action
// menu, as the game's routines over synthetic guest objects.
#include <cmath>
#include <memory>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace net_screens;

constexpr std::uint32_t kObj = kScreen, kVtable32 = 0x5CDD20, kTestVtable = 0x0B300200;
constexpr std::uint32_t kCursor = 0x34, kCount = 0x38, kFirst = 0x3C, kLeaving = 0x318C, kLeaveCode = 0x3190,
                        kMenuClosing = 0x4480, kHandOver = 0x4481, kMenuOpen = 0x4482, kMenuResult = 0x4484,
                        kTicksWord = 0x4488, kActionList = 0x4444;

class PlayerListBulk : public NetScreensRig {
protected:
    void SetUp() override {
        NetScreensRig::SetUp();
        f.block(0x65D000, 0x2000);  // the frontend message
        f.stand_in(0x581780, 0);
        f.stand_in(0x434CD0, 0);
        f.block(kTestVtable, 0x100);
        f.put32(kTestVtable + 20, kInput);
        f.put32(kObj, kTestVtable);
        lay_out(kObj);
        f.put32(kGame, kLobby);
    }
    // The screen as init leaves it, the list window at rest.
    void browsing(std::uint32_t count, std::uint32_t cursor = 0, std::uint32_t first = 0) {
        f.run(0x4E3BC0, kObj, {});
        rest(kObj);
        f.put32(kObj, kTestVtable);
        f.put32(kObj + kCount, count);
        f.put32(kObj + kCursor, cursor);
        f.put32(kObj + kFirst, first);
        f.calls.clear();
    }
    std::uint32_t control() { return f.run(0x4E4150, kObj, {}).eax; }
    // Entries [from, to) given a status byte and flag bytes of their own,
    // and the rows' flags and places a pattern, so a row's fill shows whole
    // and a flag taken from another entry shows.
    void distinct_rows(std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t n = from; n < to; ++n) {
            f.put8(entry(n) + 0x1C, static_cast<std::uint8_t>(0x80 + n));
            for (std::uint32_t b = 0; b < 11; ++b) f.put8(entry(n) + 0x20 + b, static_cast<std::uint8_t>(0x10 * n + b + 1));
        }
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t b = 0; b < 12; ++b) f.put8(row(kObj, r) + 0x918 + b, 0xA5);
            f.put32(row(kObj, r) + 0x924, 0xA5A5A5A5);
            f.put32(row(kObj, r) + 0x928, 0xA5A5A5A5);
        }
    }
    // Row `r` filled from entry `n`: its status byte the entry's +0x1C, its
    // eleven flag bytes the entry's from +0x20, and placed at the row's
    // position of the list.
    void row_filled(test_support::GuestWrites& w, std::uint32_t r, std::uint32_t n) const {
        w.u8(row(kObj, r) + 0x918, f.u8(entry(n) + 0x1C)).bytes(row(kObj, r) + 0x919, f.read(entry(n) + 0x20, 11));
        w.f32(row(kObj, r) + 0x924, 50.0f).f32(row(kObj, r) + 0x928, 100.0f + 40.0f * static_cast<float>(r));
    }
};


// ---- Widget record, list items, return-screen word -----------------------------------

TEST_F(PlayerListBulk, WidgetRecordsListItemsAndTheReturnScreenWord) {
    constexpr std::uint32_t w = kTexts;
    // The constructor and the destructor leave the same record; the destructor answers 0.
    for (std::uint32_t routine : {0x51C000u, 0x51BF10u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        for (std::uint32_t i = 0; i < 60; i += 4) f.put32(w + i, 0xDEADBEEF);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, w, {});
        EXPECT_EQ(r.eax, routine == 0x51C000 ? w : 0u);
        // The record at rest and nothing else: the step (+0x18), the moving
        // byte's neighbours and the layer value (+0x30) are not written.
        test_support::GuestWrites writes;
        widget_at_rest(writes, w);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // Motion steps: (moving, step, current, target) -> (current after, moving after).
    f.put32(kOwner + 0xDA0, f32(0.5f));
    const struct {
        const char* name;
        bool moving;
        float step[3], current[3], target[3];
        float after[3];
        bool still;
    } steps[] = {
        {"at rest", false, {2, 2, 2}, {1, 1, 1}, {9, 9, 9}, {1, 1, 1}, false},
        {"no x, y step: snaps z too", true, {0, 0, 4}, {1, 2, 3}, {5, 6, 7}, {5, 6, 7}, false},
        {"on its way", true, {2, 2, 0}, {1, 1, 0}, {9, 9, 0}, {2, 2, 0}, true},
        {"arrives", true, {4, -4, 0}, {8, 2, 0}, {9, 1, 0}, {9, 1, 0}, false},
    };
    f.stand_in(0x40F050, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const float dt = std::bit_cast<float>(c.args[2]);
        for (std::uint32_t i = 0; i < 3; ++i)
            x.put32(c.args[0] + 4 * i, std::bit_cast<std::uint32_t>(std::bit_cast<float>(x.u32(c.args[1] + 4 * i)) * dt));
        return 0u;
    });
    f.stand_in(0x40EF10, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            const float a = std::bit_cast<float>(x.u32(c.args[0] + 4 * i)) + std::bit_cast<float>(x.u32(c.args[1] + 4 * i));
            x.put32(c.args[0] + 4 * i, std::bit_cast<std::uint32_t>(a));
        }
        return 0u;
    });
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        for (std::uint32_t i = 0; i < 3; ++i) {
            f.put32(w + 4 * i, f32(s.current[i]));
            f.put32(w + 12 + 4 * i, f32(s.target[i]));
            f.put32(w + 24 + 4 * i, f32(s.step[i]));
        }
        f.put8(w + 0x24, s.moving);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x51BFB0, w, {});
        // The position moved (or snapped to the target), and the moving
        // byte cleared on arrival; nothing else.
        test_support::GuestWrites writes;
        for (std::uint32_t i = 0; i < 3; ++i)
            if (s.after[i] != s.current[i]) writes.f32(w + 4 * i, s.after[i]);
        if (s.moving && !s.still) writes.u8(w + 0x24, 0);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // List items by position: an empty list, then three chained items.
    constexpr std::uint32_t list = kTexts + 0x1000, items = kTexts + 0x2000;
    const auto looked = test_support::GuestDiff::writable(f.memory);
    for (std::uint32_t p : {0u, 1u, 5u}) EXPECT_EQ(f.run(0x4ED0D0, list, {p}).eax, 0u);
    EXPECT_TRUE(looked.wrote(test_support::GuestWrites()));  // a reader
    f.put32(list + 8, items);
    f.put32(items + 0x174, items + 0x200);
    f.put32(items + 0x200 + 0x174, items + 0x400);
    const std::uint32_t expected[] = {items, items + 0x200, items + 0x400, 0};
    for (std::uint32_t p = 0; p < 4; ++p) {
        const auto r = f.run(0x4ED0D0, list, {p});
        EXPECT_EQ(r.eax, expected[p]) << p;
        EXPECT_EQ(r.removed, 4u);
    }
    // The return-screen word, under a pattern so the whole word's store shows.
    f.put32(0x69AF9C, 0xA5A5A5A5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4E5B10, 0, {41});
    EXPECT_EQ(r.eax, 41u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x69AF9C, 41)));
}

// ---- Construction and teardown ------------------------------------------------------

TEST_F(PlayerListBulk, ConstructionAndTeardownOfTheScreenAndItsRows) {
    f.put32(kObj, 0);
    // Every widget record and the leave words hold a pattern, so each store shows.
    for (std::uint32_t a : widget_records(kObj))
        for (std::uint32_t i = 0; i < 60; ++i) f.put8(a + i, 0xA5);
    f.put8(kObj + kLeaving, 0xA5);
    f.put32(kObj + kLeaveCode, 0xA5A5A5A5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto made = f.run(0x4E3AC0, kObj, {});
    // The table, the kind, the leave byte and code, and every widget record
    // built at rest: three markers, the emblem, three per row. The windows,
    // texts and list are their constructors' (stood in) to build; the chain
    // word ends as it began.
    test_support::GuestWrites built;
    built.u32(kObj, kVtable32).u32(kObj + 8, 32).u8(kObj + kLeaving, 0).u32(kObj + kLeaveCode, 2);
    for (std::uint32_t a : widget_records(kObj)) widget_at_rest(built, a);
    EXPECT_TRUE(diff.wrote(built));
    EXPECT_EQ(made.eax, kObj);
    std::vector<std::uint32_t> texts;
    for (const Logged& l : only(0x48E590, 0)) texts.push_back(l.ecx);
    EXPECT_EQ(texts, (std::vector<std::uint32_t>{row(kObj, 0), row(kObj, 0) + 0x48C, row(kObj, 1),
                                                 row(kObj, 1) + 0x48C, row(kObj, 2), row(kObj, 2) + 0x48C}));
    ASSERT_GE(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].address, 0x48F480u);
    EXPECT_EQ(only(0x5816BD, 5)[0].args, (std::vector<std::uint32_t>{kObj + 0x40, 60, 3, 0x51C000, 0x51BF10}));
    EXPECT_EQ(only(0x5816BD, 5)[1].args, (std::vector<std::uint32_t>{kObj + kRows, kRowBytes, 3, 0x4E32A0, 0x4E3320}));
    std::vector<std::uint32_t> order;
    for (std::uint32_t a : addresses())
        if (a == 0x48C490 || a == 0x4ED950 || a == 0x5816BD) order.push_back(a);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0x5816BD, 0x48C490, 0x5816BD, 0x48C490, 0x4ED950}));

    // The deleting destructor: reverse order, the base table left, freed on bit 0 only.
    for (std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        lay_out(kObj);
        f.put32(kObj, kVtable32);
        // The windows' texts and every widget record hold other words, so
        // each store of the teardown shows.
        for (std::uint32_t win : {kListWindow, kMenuWindow})
            for (std::uint32_t o : {0x48u, 0x4D4u, 0x960u, 0xDECu}) f.put32(kObj + win + o, kTextVtable);
        for (std::uint32_t a : widget_records(kObj))
            for (std::uint32_t i = 0; i < 60; ++i) f.put8(a + i, 0xA5);
        diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E3BA0, kObj, {flags});
        // The base table on the screen, its two windows and their texts and
        // the rows' two texts; every widget record left at rest.
        test_support::GuestWrites taken_down;
        taken_down.u32(kObj, 0x5C18C8);
        window_teardown(taken_down, kObj + kListWindow);
        window_teardown(taken_down, kObj + kMenuWindow);
        for (std::uint32_t r0 = 0; r0 < 3; ++r0) taken_down.u32(row(kObj, r0), 0x5C18C8).u32(row(kObj, r0) + 0x48C, 0x5C18C8);
        for (std::uint32_t a : widget_records(kObj)) widget_at_rest(taken_down, a);
        EXPECT_TRUE(diff.wrote(taken_down));
        EXPECT_EQ(r.eax, kObj);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(only(0x5801A7, 1).size(), flags);
        std::vector<std::uint32_t> down;
        for (const PcRaceCall& c : f.calls)
            if (c.address == 0x4EDAB0 || c.address == 0x58165D) down.push_back(c.address == 0x4EDAB0 ? c.ecx : c.args[0]);
        EXPECT_EQ(down, (std::vector<std::uint32_t>{kObj + kActionList, kObj + kRows, kObj + 0x40}));
    }
}

// Each builder and taker-down of the two screens (the screen's own and a
// row's) links its record into the guest exception chain and unlinks it
// before it returns: the chain head is the outer routine's record again.
// A row's call changes nothing but the fields it builds or takes down: the
// three widget records' resting fields (the constructor and the destructor
// leave the same), and on the way down the two texts' base table.
TEST_F(PlayerListBulk, EachBuilderLeavesTheExceptionChainWhereItFoundIt) {
    using test_support::GuestDiff;
    using test_support::GuestRanges;
    using test_support::GuestWrites;
    constexpr std::uint32_t kOuter = kTib + 0x20;  // an outer routine's record
    f.put32(kOuter, kEndOfChain);
    f.put32(kOuter + 4, 0x5A1B2C3D);
    f.put32(kOuter + 8, 0x00030002);
    const std::uint32_t r = row(kObj, 1);
    const struct {
        const char* name;
        std::uint32_t routine;
        bool down;
    } rows[] = {
        {"a player list row built", 0x4E32A0, false},
        {"a player list row taken down", 0x4E3320, true},
        {"a network list row built", 0x4E4330, false},
        {"a network list row taken down", 0x4E43B0, true},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        f.put32(kTib, kOuter);
        for (std::uint32_t i = 0; i < kRowBytes; ++i) f.put8(r + i, static_cast<std::uint8_t>(0xA5 ^ i));
        const auto diff = GuestDiff::writable(f.memory);
        const auto ran = f.run(c.routine, r, {});
        if (!c.down) { EXPECT_EQ(ran.eax, r); }
        GuestWrites w;
        for (std::uint32_t i = 0; i < 3; ++i) widget_at_rest(w, r + 0x92C + 60 * i);
        if (c.down) w.u32(r, 0x5C18C8).u32(r + 0x48C, 0x5C18C8);
        EXPECT_TRUE(diff.wrote(w));
    }
    // The screens themselves: the chain's words are as they were.
    for (std::uint32_t routine : {0x4E3AC0u, 0x4E33A0u, 0x4E4C60u, 0x4E4430u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        lay_out(kObj);
        f.put32(kObj, kVtable32);
        f.put32(kTib, kOuter);
        const GuestDiff chain(f.memory, GuestRanges{{{kTib, 64}}});
        f.run(routine, kObj, {});
        EXPECT_TRUE(chain.wrote(GuestWrites{}));
        EXPECT_EQ(f.u32(kTib), kOuter);
    }
}

// ---- Init, display and drawing -------------------------------------------------------

TEST_F(PlayerListBulk, InitDisplayAndDrawingCases) {
    // Init with no game object: the lobby becomes current before the refresh.
    f.put32(kGame, 0);
    sessions(2);
    f.put8(kObj + kMenuOpen, 1);
    f.put32(kObj + kCursor, 7);
    // Every field the init sets holds a pattern first, so that each write
    // shows; the format record the rows' reset builds is given its
    // constructor's defaults (the stand-in otherwise leaves the frame's
    // bytes in it).
    for (const std::uint32_t o : {kLeaving, kMenuClosing, kHandOver, kMenuOpen, kMenuWindow + 0x34u})
        f.put8(kObj + o, 0xA5);
    for (const std::uint32_t o : {kCursor, kFirst, kTicksWord}) f.put32(kObj + o, 0xA5A5A5A5);
    for (std::uint32_t r0 = 0; r0 < 3; ++r0) {
        const std::uint32_t w = row(kObj, r0);
        for (const std::uint32_t o : {0x34u, 0x38u, 0x450u, 0x454u, 0x45Cu, 0x460u, 0x464u, 0x468u, 0x46Cu, 0x474u,
                                      0x478u, 0x47Cu, 0x480u, 0x924u, 0x928u})
            f.put32(w + o, 0xA5A5A5A5);
        for (const std::uint32_t o : {0x4Du, 0x470u, 0x9E0u}) f.put8(w + o, 0xA5);
        for (std::uint32_t i = 0; i < 12; ++i) f.put8(w + 0x918 + i, 0xA5);
    }
    // The display entries the refresh fills (two) and resets (the third),
    // and the fourth, which it leaves.
    const std::uint32_t display = kEntries - 12;
    for (std::uint32_t n = 0; n < 4; ++n)
        for (std::uint32_t i = 0; i < kEntryBytes; ++i) f.put8(display + kEntryBytes * n + i, 0xA5);
    f.drop_stand_in(0x48D570);
    f.stand_in(0x48D570, 0, text_format_defaults_48d570);
    test_support::GuestWrites want;
    for (const std::uint32_t o : {kLeaving, kMenuClosing, kHandOver, kMenuOpen, kMenuWindow + 0x34u}) want.u8(kObj + o, 0);
    for (const std::uint32_t o : {kCursor, kFirst, kTicksWord}) want.u32(kObj + o, 0);
    want.u32(kGame, kLobby).u32(kObj + kCount, 2).u8(kObj + kListWindow + kMoving, 1).u32(kOwner + 0x214, 2);
    // The session list's two information records (the slots), none of a
    // player: the arrays, the count, two display entries filled from them
    // (no received entry, not a player: the record's own flag), the third
    // reset to the empty text.
    want.u32(kListedInfos, kNameSlots).u32(kListedInfos + 4, kNameSlots + kSlotBytes).u32(kBox + 21384, 2);
    for (std::uint32_t n = 0; n < 3; ++n) {
        const std::uint32_t e = display + kEntryBytes * n, record = kNameSlots + kSlotBytes * n;
        if (n < 2) {
            for (std::uint32_t o = 0; o < 32; o += 4) want.u32(e + o, o == 8 || o == 12 ? record : 0);
            want.u8(e + 40, 0);
        }
        if (n == 2) want.u32(e + 12, kEmptyText);
        for (std::uint32_t o = 41; o <= 55; ++o) want.u8(e + o, o == 43 && n < 2 ? 1 : 0);
    }
    // Each row: the reset's format applied to its label (the clip rectangle
    // wraps, font 9, mode 10, the colour, scales and position 1.0, flag 0,
    // text flags 1), its entry flags and place cleared, active.
    for (std::uint32_t r0 = 0; r0 < 3; ++r0) {
        const std::uint32_t w = row(kObj, r0);
        want.u32(w + 0x45C, 1024).u32(w + 0x460, 0).u32(w + 0x464, 0).u32(w + 0x468, 480).u32(w + 0x46C, 640);
        want.u8(w + 0x4D, 1).u32(w + 0x450, 9).u32(w + 0x474, 0xFF3F474A).u32(w + 0x454, 10).u8(w + 0x470, 0);
        want.f32(w + 0x478, 1.0f).f32(w + 0x47C, 1.0f).f32(w + 0x34, 1.0f).f32(w + 0x38, 1.0f).u32(w + 0x480, 1);
        want.bytes(w + 0x918, std::vector<std::uint8_t>(12, 0)).f32(w + 0x924, 0.0f).f32(w + 0x928, 0.0f);
        want.u8(w + 0x9E0, 1);
    }
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4E3BC0, kObj, {});
    EXPECT_TRUE(diff.wrote(want));
    f.drop_stand_in(0x48D570);
    f.stand_in(0x48D570, 0);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(f.u32(kGame), kLobby);
    EXPECT_EQ(f.u32(kObj + kCount), 2u);
    EXPECT_EQ(f.u32(kObj + kCursor), 0u);
    EXPECT_EQ(f.u8(kObj + kMenuOpen), 0u);
    EXPECT_EQ(f.u32(kOwner + 0x214), 2u);
    // The session list filled both lists from the two name slots, with no player records.
    EXPECT_EQ(f.u32(kListedInfos), kNameSlots);
    EXPECT_EQ(f.u32(kListedInfos + 4), kNameSlots + kSlotBytes);
    EXPECT_EQ(f.u32(kListedPlayers), 0u);
    EXPECT_EQ(f.u32(kListedPlayers + 4), 0u);
    EXPECT_EQ(only(kOpen, 9), (std::vector<Logged>{{kOpen, kObj + kListWindow,
                                                     {0x7000000 + 924, kEmptyText, 4, f32(-400), f32(60), f32(360),
                                                      f32(200), 8, 0}}}));
    EXPECT_EQ(only(kSlide, 3), (std::vector<Logged>{{kSlide, kObj + kListWindow, {f32(40), f32(60), f32(0.15f)}}}));
    EXPECT_EQ(widget_sprites(kObj + 0xF4), (std::vector<std::uint32_t>{0x2C0014}));
    for (std::uint32_t r2 = 0; r2 < 3; ++r2) EXPECT_EQ(f.u8(row(kObj, r2) + 0x9E0), 1u);

    // Display cases: (count, cursor, first, flags of row 1) -> markers and arrows.
    const struct {
        const char* name;
        std::uint32_t count, cursor, first;
        std::vector<std::uint32_t> markers;  // the sprites set on the markers, in turn
        std::vector<std::uint32_t> images;   // the decorations drawn
        std::uint32_t rows_drawn;
    } cases[] = {
        {"no entries", 0, 0, 0, {}, {0x2C0252, 0x2C0251}, 0},
        {"five entries, cursor 4 from 2", 5, 4, 2, {0x2C01BD, 0x2C0209, 0x2C01BC}, {0x2C0252, 0x2C0251, 0x2C0253}, 3},
        {"two entries, cursor 0", 2, 0, 0, {0x2C01BC, 0x2C0209}, {0x2C0252, 0x2C0251, 0x2C0254}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browsing(c.count, c.cursor, c.first);
        f.put8(row(kObj, 1) + 0x91F, 1);  // entry byte +0x26 of row 1
        auto drew = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        f.run(0x4E34E0, kObj, {});
        EXPECT_EQ(sprites_drawn(), c.images);
        f.calls.clear();
        f.run(0x4E4060, kObj, {});
        // Drawing stores nothing: the markers and images are the services'.
        EXPECT_TRUE(drew->wrote(test_support::GuestWrites()));
        std::vector<std::uint32_t> markers;
        for (std::uint32_t m = 0; m < 3; ++m)
            for (std::uint32_t s : widget_sprites(kObj + 0x40 + 60 * m)) markers.push_back(s);
        EXPECT_EQ(markers, c.markers);
        EXPECT_EQ(only(kWidgetDraw, 0).size(), 1 + c.markers.size());
        EXPECT_EQ(only(0x42CC00, 2).size(), c.rows_drawn);
    }

    // Row drawing: the status text by the entry's bytes +0x1C and +0x20.
    const struct {
        std::uint8_t status, choice;
        std::vector<std::uint32_t> said;
    } rows[] = {{0, 1, {}}, {1, 0, {0x7000000 + 1137}}, {1, 1, {0x7000000 + 1150}}};
    for (const auto& c : rows) {
        f.calls.clear();
        const std::uint32_t r0 = row(kObj, 0);
        f.put32(r0 + 0x924, f32(50));
        f.put32(r0 + 0x928, f32(100));
        f.put8(r0 + 0x918, c.status);
        f.put8(r0 + 0x919, c.choice);
        const auto drew = test_support::GuestDiff::writable(f.memory);
        f.run(0x4E3930, r0, {});
        EXPECT_TRUE(drew.wrote(test_support::GuestWrites()));
        std::vector<std::uint32_t> said;
        for (const Logged& l : only(kSay, 1)) said.push_back(l.args[0]);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(only(0x48E530, 2)[0].args, (std::vector<std::uint32_t>{f32(74.5f), f32(100)}));
        EXPECT_EQ(only(0x42CC00, 2)[0].args, (std::vector<std::uint32_t>{300, 103}));  // 300.25 and 103.75 truncated
    }
    f.put8(row(kObj, 0) + 0x9E0, 0);
    f.calls.clear();
    f.run(0x4E3930, row(kObj, 0), {});
    EXPECT_TRUE(f.calls.empty());

    // The open menu's content: the waiting text while the record waits.
    for (std::uint8_t waiting : {1, 0}) {
        f.calls.clear();
        f.put8(0x830D70, waiting);
        const auto drew = test_support::GuestDiff::writable(f.memory);
        f.run(0x4E36F0, kObj, {});
        EXPECT_TRUE(drew.wrote(test_support::GuestWrites()));
        ASSERT_EQ(only(0x48CA40, 1).size(), 1u);
        EXPECT_EQ(only(0x48CA40, 1)[0].args[0], waiting ? 0x7000000u + 623 : kEmptyText);
        EXPECT_EQ(only(0x4ED3E0, 0).size(), waiting ? 0u : 1u);
        if (!waiting) {
            EXPECT_EQ(only(0x4ED8A0, 2)[0].args, (std::vector<std::uint32_t>{f32(300), f32(168.5f)}));
        }
    }

    // A corner coordinate of 40000.7 is drawn at the signed 16-bit value of 40000.
    f.put32(0x69930C, f32(40000.7f - 360.0f));
    f.put32(0x5B4354, f32(0));
    f.calls.clear();
    f.run(0x4E34E0, kObj, {});
    EXPECT_EQ(f.calls_to(kImage)[0].args[1], static_cast<std::uint32_t>(-25536));
    // Leaving: only the list window draws.
    f.put8(kObj + kLeaving, 1);
    f.calls.clear();
    const auto left = f.run(0x4E4060, kObj, {});
    EXPECT_EQ(left.eax, 0x901u);  // the window's answer with 1 in its low byte
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kWindowSlots + 12}));
}

// ---- Control and the entry list ------------------------------------------------------

TEST_F(PlayerListBulk, CursorRulesOverTenEntries) {
    // (input, cursor before, first before) -> (cursor, first)
    const struct {
        std::uint32_t input, cursor, first, cursor_after, first_after;
    } cases[] = {
        {4, 0, 0, 1, 0}, {4, 1, 0, 2, 0}, {4, 2, 0, 3, 1}, {4, 8, 6, 9, 7}, {4, 9, 7, 9, 7},
        {2, 9, 7, 8, 7}, {2, 8, 7, 7, 7}, {2, 7, 7, 6, 6}, {2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " from " << c.cursor << "/" << c.first);
        browsing(10, c.cursor, c.first);
        distinct_rows(c.first, c.first + 3);
        f.put32(kSelectedRow, 0xA5A5A5A5);
        actions = {c.input};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 0u);
        // The frame's tick counted; the selected word follows cursor +
        // first of the frame before the input, and so do the rows' fills;
        // then the cursor and the first shown entry move.
        test_support::GuestWrites writes;
        writes.u32(kObj + kTicksWord, 1).u32(kSelectedRow, c.cursor + c.first);
        for (std::uint32_t r = 0; r < 3; ++r) row_filled(writes, r, c.first + r);
        if (c.cursor_after != c.cursor) writes.u32(kObj + kCursor, c.cursor_after);
        if (c.first_after != c.first) writes.u32(kObj + kFirst, c.first_after);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(PlayerListBulk, ControlCases) {
    // Confirm with no entries does nothing but count the frame's tick; with
    // one it opens the menu whatever the cursor.
    browsing(0);
    actions = {0};
    f.put32(kSelectedRow, 0);
    for (std::uint32_t b = 1; b < 4; ++b) f.put8(kObj + kMenuOpen + b, 0xA5);  // so a wider store of the open byte shows
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control();
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(kObj + kTicksWord, 1)));
    EXPECT_TRUE(f.calls_to(0x48CA90).empty());
    browsing(1, 5);
    distinct_rows(0, 0);  // the rows patterned; the entries as the refresh leaves them
    f.put32(kSelectedRow, 0xA5A5A5A5);
    f.put32(kObj + kMenuWindow + 0x38, 0xA5A5A5A5);
    actions = {0};
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control();
    // The frame's fill (the selected word, row 0 from entry 0), the tick,
    // and the menu opened: its window sliding in (the rig's slide marks it
    // moving) at the height of one item over the least, 30 + 80.
    test_support::GuestWrites opened;
    opened.u32(kSelectedRow, 5).u32(kObj + kTicksWord, 1);
    row_filled(opened, 0, 0);
    opened.u8(kObj + kMenuOpen, 1).u8(kObj + kMenuWindow + kMoving, 1).u16(kObj + kMenuWindow + 0x38, 30 + 80);
    EXPECT_TRUE(diff->wrote(opened));
    EXPECT_EQ(only(kOpen, 1)[0].args[0], 0x7000000u + 929);

    // No game object: the count is 0 every frame and the network is not
    // asked; over the forty frames only the count and the selected word
    // stored, no row filled.
    browsing(4);
    distinct_rows(0, 0);
    f.put32(kSelectedRow, 0xA5A5A5A5);
    f.put32(kGame, 0);
    sessions(1);
    f.put32(kListedInfos, 0xDEAD);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    for (int i = 0; i < 40; ++i) control();
    test_support::GuestWrites idle;
    idle.u32(kSelectedRow, 0).u32(kObj + kCount, 0);
    EXPECT_TRUE(diff->wrote(idle));
    sessions(0);

    // Two ticks a frame: the refresh runs on every 16th frame.
    f.put32(kGame, kLobby);
    for (std::uint32_t per : {1u, 2u}) {
        browsing(0);
        ticks = per;
        std::vector<int> frames;
        sessions(1);
        for (int i = 1; i <= 48; ++i) {
            f.calls.clear();
            f.put32(kListedInfos, 0xDEAD);
            control();
            if (f.u32(kListedInfos) != 0xDEAD) frames.push_back(i);
        }
        sessions(0);
        EXPECT_EQ(frames, (per == 1 ? std::vector<int>{31} : std::vector<int>{16, 32, 48}));
    }
    ticks = 1;

    // Left and right: the leave code 4 and kind 33 only once the window has slid out; cancel 2.
    // The leaving frame: the selected word, the rows filled and placed,
    // then emptied; the list window slides out (the rig's slide marks it
    // moving), the leave byte and code set, the tick counted; a sideways
    // leave names kind 33 next. Then a frame of the slide, the window at
    // rest, and nothing more stored.
    for (std::uint32_t input : {3u, 5u, 1u}) {
        SCOPED_TRACE(input);
        browsing(3);
        distinct_rows(0, 3);
        f.put32(kSelectedRow, 0xA5A5A5A5);
        f.put32(kObj + kLeaveCode, 0xA5A5A5A5);
        f.put32(kObj + 4, 0xA5A5A5A5);
        actions = {input};
        const std::uint32_t code = input == 1 ? 2 : 4;
        std::vector<std::uint32_t> results;
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        test_support::GuestWrites leaving;
        leaving.u32(kSelectedRow, 0).u32(kObj + kTicksWord, 1);
        for (std::uint32_t r = 0; r < 3; ++r) {
            row_filled(leaving, r, r);
            leaving.u8(row(kObj, r) + 0x9E0, 0);
        }
        leaving.u8(kObj + kListWindow + kMoving, 1).u8(kObj + kLeaving, 1).u32(kObj + kLeaveCode, code);
        if (input != 1) leaving.u32(kObj + 4, 33);
        EXPECT_TRUE(diff->wrote(leaving));
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u8(kObj + kListWindow + kMoving, 0)));
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
        EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, code, code}));
        EXPECT_EQ(only(kLatch, 0).size(), 1u);
    }

    // Buttons 6 and 8: the network message with text 885 (kind 3, its id
    // -1 as the text stands in the buffer, layer 10; the text's copy is the
    // bounded copy's, stood in); the rows filled and placed and the tick
    // counted as on every frame.
    for (std::uint32_t input : {6u, 8u, 7u}) {
        SCOPED_TRACE(input);
        browsing(3);
        distinct_rows(0, 3);
        f.put32(kSelectedRow, 0xA5A5A5A5);
        for (std::uint32_t a : {0x65D008u, 0x65E00Cu, 0x65E010u}) f.put32(a, 0xA5A5A5A5);
        actions = {input};
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        control();
        test_support::GuestWrites writes;
        writes.u32(kSelectedRow, 0).u32(kObj + kTicksWord, 1);
        for (std::uint32_t r = 0; r < 3; ++r) row_filled(writes, r, r);
        if (input != 7) writes.u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 3).u32(0x65E010, 10);
        EXPECT_TRUE(diff->wrote(writes));
        EXPECT_EQ(only(kMessageScreen, 1).size(), input == 7 ? 0u : 1u);
    }
}

TEST_F(PlayerListBulk, RowsShowTheirEntriesTextsAsTheyStand) {
    browsing(2, 0, 0);
    put_entry(0, "100%", "", 1, {1});
    put_entry(1, "%s%n%x", "", 0, {0, 0, 0, 0, 0, 1});
    // The rows' flags and places, and the selected word, hold a pattern.
    distinct_rows(2, 2);
    f.put32(kSelectedRow, 0xA5A5A5A5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E3D80, kObj, {});
    // The selected entry published; the two shown rows filled from their
    // entries and placed, the third left.
    test_support::GuestWrites writes;
    writes.u32(kSelectedRow, 0);
    row_filled(writes, 0, 0);
    row_filled(writes, 1, 1);
    EXPECT_TRUE(diff.wrote(writes));
    EXPECT_EQ(prints(row(kObj, 0)), (std::vector<std::pair<std::uint32_t, std::string>>{{kPlainFormat, "100%"}}));
    EXPECT_EQ(prints(row(kObj, 1)), (std::vector<std::pair<std::uint32_t, std::string>>{{kPlainFormat, "%s%n%x"}}));
    EXPECT_TRUE(prints(row(kObj, 2)).empty());
    // The flags as put_entry left them: entry 0's status 1 and first flag,
    // entry 1's sixth flag.
    EXPECT_EQ(f.u8(row(kObj, 0) + 0x918), 1u);
    EXPECT_EQ(f.u8(row(kObj, 0) + 0x919), 1u);
    EXPECT_EQ(f.u8(row(kObj, 1) + 0x91E), 1u);
    // An inactive row is not filled and answers 0.
    f.put8(row(kObj, 0) + 0x9E0, 0);
    f.calls.clear();
    EXPECT_EQ(f.run(0x4E3A00, row(kObj, 0), {0}).eax & 0xFF, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.run(0x4E3A00, row(kObj, 1), {1}).removed, 4u);
}

// ---- The action menu -----------------------------------------------------------------

TEST_F(PlayerListBulk, ActionMenuCases) {
    // The built list shows item 0 alone; the height is the larger of the least and one item.
    browsing(2);
    // The menu window's height word and the two bytes past it hold a
    // pattern, so a store of the height narrower or wider than 16 bits shows.
    f.put32(kObj + kMenuWindow + 0x38, 0xA5A5A5A5);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E3DE0, kObj, {});
    // The menu open, its window sliding in (the rig's slide marks it
    // moving) at the height of one item over the least: 30 + 80.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()
                                .u8(kObj + kMenuOpen, 1)
                                .u8(kObj + kMenuWindow + kMoving, 1)
                                .u16(kObj + kMenuWindow + 0x38, 30 + 80)));
    std::vector<std::uint32_t> added;
    for (const Logged& l : only(0x4ED9B0, 2)) added.push_back(l.args[0]);
    EXPECT_EQ(added, (std::vector<std::uint32_t>{6, 10, 8}));
    EXPECT_EQ(only(0x4ECFB0, 5)[0].args, (std::vector<std::uint32_t>{0x6991D8, f32(203), 1, 0, 0}));
    EXPECT_EQ(item_shown, (std::map<std::uint32_t, std::uint32_t>{{1, 0}, {2, 0}}));
    list_items = 2;
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E3610, kObj, {});
    // Only the height: 2 x 17.6 = 35.2, truncated, plus 80.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u16(kObj + kMenuWindow + 0x38, 35 + 80)));
    list_items = 1;

    // Menu frames over the action list's records: item 1 follows byte 0x830D76.
    constexpr std::uint32_t items = kTexts + 0x4000;
    f.put32(kObj + kActionList + 8, items);
    f.put32(items + 0x174, items + 0x200);
    const auto menu_frame = [&](std::vector<std::uint32_t> input) {
        rest(kObj);
        actions = std::move(input);
        f.calls.clear();
        return control();
    };
    f.put8(0x830D76, 1);
    rest(kObj);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({});
    // Only the menu window's height follows the items shown: one item's least, 30 + 80.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u16(kObj + kMenuWindow + 0x38, 30 + 80)));
    EXPECT_EQ(only(kShow, 1), (std::vector<Logged>{{kShow, kObj + kActionList, {1}}}));
    f.put32(items + 0x200 + 8, 1);
    f.put8(0x830D76, 0);
    rest(kObj);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({});
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));  // the height stands
    EXPECT_EQ(only(kHide, 1), (std::vector<Logged>{{kHide, kObj + kActionList, {1}}}));

    // Confirm on item 0: (0x830D7E, box state) -> answer, message, closing.
    f.put32(kBox, kInfos);
    f.put32(kBox + 8, kInfos);
    const struct {
        std::uint8_t answered;
        std::uint32_t state;
        bool message, closes;
    } confirms[] = {{1, 0, false, true}, {0, 120, true, false}, {0, 99, false, true}};
    for (const auto& c : confirms) {
        SCOPED_TRACE(c.state);
        f.put8(kObj + kMenuOpen, 1);
        f.put8(kObj + kMenuClosing, 0);
        f.put32(kObj + kActionList, 0);
        f.put8(0x830D7E, c.answered);
        f.put32(kReceivedCount, c.state);
        f.put32(0x98A610, 0);
        // The message words, the query request's fields and its event hold
        // other values, so each store shows.
        for (std::uint32_t a : {0x65D008u, 0x65E00Cu, 0x65E010u, 0x98A5F8u, 0x98A5FCu, 0x98A61Cu, 0x988F48u, 0x988F4Cu})
            f.put32(a, 0xA5A5A5A5);
        f.put32(0x988F44, 0);  // the query's event idle
        f.put8(0x98A60D, 0xA5);
        f.put32(kObj + kMenuResult, 0xA5A5A5A5);
        rest(kObj);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(menu_frame({0}), 0u);
        // A busy record (state 120) shows message kind 29 (id -1 as the text
        // stands in the buffer, layer 10) and keeps the menu; otherwise the
        // answer posts a query request, kind 2 (answer 4) with the words +16
        // and +20 of the received record or kind 1 (answer 1) with the words
        // +24 and +28 of the listed one, its event posted, and the menu
        // closes, its window sliding out (the rig's slide marks it moving).
        test_support::GuestWrites writes;
        writes.u32(kObj + kMenuResult, 0);  // item 0 answers no result of its own
        if (c.message) writes.u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 29).u32(0x65E010, 10);
        if (c.closes) {
            const std::uint32_t record = c.answered ? f.u32(kBox) : f.u32(kBox + 8), at = c.answered ? 16 : 24;
            writes.u32(0x98A5F8, f.u32(record + at)).u32(0x98A5FC, f.u32(record + at + 4));
            writes.u32(0x98A610, c.answered ? 2 : 1).u8(0x98A60D, 0).u32(0x98A61C, 0);
            writes.u32(0x988F44, 1).u32(0x988F48, 0).u32(0x988F4C, 0xFFFFFFFF);
            writes.u8(kObj + kMenuClosing, 1).u8(kObj + kMenuWindow + kMoving, 1);
        }
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(only(kMessageScreen, 1).size(), c.message ? 1u : 0u);
    }
    f.put32(kReceivedCount, 0);

    // Item 1 or 2: next-screen kind 83, the menu closes and the screen stays in its list.
    for (std::uint32_t item : {1u, 2u, 3u}) {
        SCOPED_TRACE(item);
        f.put32(kObj + 4, 0);
        f.put8(kObj + kMenuOpen, 1);
        f.put8(kObj + kMenuClosing, 0);
        f.put32(kObj + kActionList, item);
        f.put32(kObj + kMenuResult, 0xA5A5A5A5);
        rest(kObj);
        auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        EXPECT_EQ(menu_frame({0}), 0u);
        // Items 1 and 2 name kind 83 next; each closes with the result 2,
        // the menu window sliding out (the rig's slide marks it moving).
        test_support::GuestWrites chosen;
        if (item != 3) chosen.u32(kObj + 4, 83);
        chosen.u32(kObj + kMenuResult, 2).u8(kObj + kMenuClosing, 1).u8(kObj + kMenuWindow + kMoving, 1);
        EXPECT_TRUE(diff->wrote(chosen));
        // Once out: the control starts closing once more and answers 0; the
        // menu shut, its window sliding again.
        rest(kObj);
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        EXPECT_EQ(menu_frame({}), 0u);
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u8(kObj + kMenuOpen, 0).u8(kObj + kMenuWindow + kMoving, 1)));
        EXPECT_EQ(only(0x4EDA60, 0).size(), 1u);
    }

    // Cancel while the menu slides in has no effect until it rests.
    browsing(2);
    f.run(0x4E3DE0, kObj, {});
    actions = {1};
    control();
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_EQ(f.u8(kObj + kMenuClosing), 0u);
    control();
    control();
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(f.u8(kObj + kMenuClosing), 1u);

    // The hand-over flag (set by nobody here) hands over to kind 42 with the return word 32.
    f.put8(kObj + kMenuOpen, 1);
    f.put8(kObj + kMenuClosing, 1);
    f.put8(kObj + kHandOver, 1);
    f.put32(0x69AF9C, 0xA5A5A5A5);
    f.put32(kObj + 4, 0xA5A5A5A5);
    rest(kObj);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(menu_frame({}), 4u);
    // The next kind 42, the return word 32, the menu shut.
    EXPECT_TRUE(diff->wrote(
        test_support::GuestWrites().u32(kObj + 4, 42).u32(0x69AF9C, 32).u8(kObj + kMenuOpen, 0)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
