// The rankings modes menu (class 51) slot by slot: the object it builds,
// the carousel init on the saved item, the moves and choices under scripted
// input with what they leave in the owner's ranking-mode bits and the
// globals, the leave codes, the refusals and the release slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_rankings_rankings_modes.h"
#include "tests/frontend/ranking_boards_fixture.h"

namespace {

using namespace velora::ranking_boards_fixture;
namespace mm = velora::platform::rankings::mm;
namespace pfl = velora::platform;

// Drives one menu through its five slots over the Rig's owner word, globals and log. The usual
// order is open, then frame for each scripted press; suspend and destroy are called where a test
// needs them.
struct Menu : Rig {
    u32 out = 0xFFFFFFFF;

    bool construct() { return pfl::frontend_modes_construct_4ce170(state, services()); }
    bool init() { return pfl::frontend_modes_init_4cdc10(state, services()); }
    bool control(u32 buttons) {
        // Reset before the call, so a control that refuses without answering leaves 0xFFFFFFFF,
        // which matches none of the leave codes 0, 1 and 2.
        out = 0xFFFFFFFF;
        return pfl::frontend_modes_control_4cdf40(state, services(buttons), out);
    }
    bool suspend() { return pfl::frontend_modes_suspend_4cdd50(state, services()); }
    bool destroy() { return pfl::frontend_modes_destroy_4cdea0(state, services()); }

    // The two globals go in before construct and init, because init picks the table and the
    // starting item from them. The log and sounds are emptied last, so a test sees just what its
    // own frames cause. A failed ASSERT here returns from open alone; the calling test carries on.
    void open(bool book, std::uint8_t saved) {
        globals[g::kBookMode] = book ? 1 : 0;
        globals[g::kSavedItem] = saved;
        ASSERT_TRUE(construct()) << std::hex << state.fault;
        ASSERT_TRUE(init()) << std::hex << state.fault;
        log.clear();
        sounds.clear();
    }
    // A refused frame is reported with its fault address but does not stop the test, so a script
    // of several presses runs to its end.
    u32 frame(u32 buttons) {
        EXPECT_TRUE(control(buttons)) << std::hex << "fault 0x" << state.fault;
        return out;
    }
    std::int32_t item() { return int_at(mm::kItem); }
    u32 mode_bits() { return (owner_word() >> 5) & 7; }
};

TEST(ModesMenu, ConstructBuildsTheGameObjectInItsLayout) {
    Menu m;
    // A stale fault and a non-zero entries byte are planted first; finding both at 0 afterwards
    // shows that construct writes them rather than relying on a fresh state.
    m.state.fault = 0x4CDF40;
    m.globals[g::kGhostEntries] = 1;
    ASSERT_TRUE(m.construct());
    EXPECT_EQ(m.state.fault, 0u);
    EXPECT_EQ(m.state.constructed, 1);
    EXPECT_EQ(m.state.buffer.size(), 163740u) << "the runtime's buffer; the menu uses its first 162,240 bytes";
    EXPECT_EQ(m.word(0), 0x5CA2BCu);
    EXPECT_EQ(m.word(8), 51u);
    EXPECT_EQ(m.globals[g::kGhostEntries], 0);
    EXPECT_EQ(m.handle(mm::kCarousel + 4), -1);
    EXPECT_EQ(m.handle(mm::kResource), -1);

    // The expected bytes come from running the widget's own constructor on a separate zeroed
    // buffer, so the comparison covers the whole widget, not a few chosen fields.
    std::vector<std::uint8_t> widget(pfl::text_widget::kSize, 0);
    u32 previous = 0;
    ASSERT_TRUE(pfl::title_widget_construct_48e590(Bytes(widget.data(), widget.size()), previous));
    for (std::size_t at : {mm::kText, mm::kText2})
        EXPECT_EQ(0, std::memcmp(m.state.buffer.data() + at, widget.data(), widget.size())) << at;
    // The reference list is built over a Rig of its own, so its service calls do not mix with
    // those of the menu under test.
    Rig reference;
    std::vector<std::uint8_t> list(rk::list::kSize, 0);
    ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(Bytes(list.data(), list.size()), reference.services()));
    EXPECT_EQ(0, std::memcmp(m.state.buffer.data() + mm::kList, list.data(), list.size()));

    struct Range {
        std::size_t begin, end;
    };
    // Half-open ranges that construct may fill. The carousel's range starts at +4: its first word,
    // the table address, must still be 0 here because init sets it. The last range runs from the
    // first text to the end of the second, so bytes lying between the two are not checked.
    const Range written[] = {{0, 12},
                             {mm::kCarousel + 4, mm::kCarousel + 164},
                             {mm::kResource, mm::kResource + 160},
                             {mm::kList, mm::kList + rk::list::kSize},
                             {mm::kText, mm::kText2 + pfl::text_widget::kSize}};
    std::size_t stray = 0;
    // Counts non-zero bytes outside the ranges, giving one total instead of a failure per byte. A
    // zero written outside would not show.
    for (std::size_t i = 0; i < m.state.buffer.size(); ++i) {
        bool inside = false;
        for (const Range& r : written) inside = inside || (i >= r.begin && i < r.end);
        if (!inside && m.state.buffer[i] != 0) ++stray;
    }
    EXPECT_EQ(stray, 0u);
}

TEST(ModesMenu, InitStartsOnTheSavedItem) {
    struct Row {
        const char* name;
        bool book;
        std::uint8_t saved;
        u32 table;
        std::int32_t highest;
        std::int32_t item;
    };
    // The saved item is kept while it does not exceed the highest item of the table in use,
    // otherwise the menu starts on 0. A saved 4 is kept with five items (highest 4) but becomes 0
    // in book mode (highest 2).
    const Row rows[] = {
        {"five items, item 0", false, 0, 0x5CA198, 4, 0},
        {"five items, saved 3", false, 3, 0x5CA198, 4, 3},
        {"five items, saved 4", false, 4, 0x5CA198, 4, 4},
        {"book mode, saved 2", true, 2, 0x5CA250, 2, 2},
        {"book mode ignores a saved 4", true, 4, 0x5CA250, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Menu m;
        // Filled with a non-zero pattern, so that zeros after open prove the eight bytes were
        // cleared.
        for (std::size_t i = 20; i < 28; ++i) m.globals[i] = 0xEE;
        m.open(r.book, r.saved);
        EXPECT_EQ(m.word(mm::kCarousel), r.table);
        EXPECT_EQ(m.int_at(mm::kCarousel + 172), r.highest);
        EXPECT_EQ(m.item(), r.item);
        for (std::size_t i = 20; i < 28; ++i) EXPECT_EQ(m.globals[i], 0) << i;
        // 83 stays as the next board unless a confirm replaces it with 48; leaving by back keeps
        // it.
        EXPECT_EQ(m.word(mm::kNext), 83u);
        EXPECT_EQ(m.word(mm::kStep), fbits(1.0f));
        EXPECT_EQ(m.int_at(mm::kList + rk::list::kKind), 6);
        EXPECT_EQ(m.int_at(mm::kList + rk::list::kCount), 0) << "the list is never filled here";
        EXPECT_EQ(m.byte(156433), 0);
        // These coordinates are whole numbers that a float holds exactly, so plain equality needs
        // no tolerance.
        EXPECT_EQ(m.object().f32(mm::kText + pfl::text_widget::kY), 342.0f);
        EXPECT_EQ(m.object().f32(mm::kText2 + pfl::text_widget::kY), 82.0f);
        EXPECT_EQ(m.object().f32(mm::kText2 + pfl::text_widget::kX), 60.0f);
        EXPECT_EQ(m.text(mm::kText), "");
    }
}

// Both texts take the boards' format: font 9, size 13, colour 0xFF3F474A,
// the format's flag byte 0, each at its place.
TEST(ModesMenu, InitFormatsBothTexts) {
    Menu m;
    m.open(false, 0);
    const struct {
        std::size_t at;
        float y;
    } texts[] = {{mm::kText, 342.0f}, {mm::kText2, 82.0f}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.at);
        EXPECT_EQ(m.word(t.at + pfl::text_widget::kFont), 9u);
        EXPECT_EQ(m.word(t.at + pfl::text_widget::kMode), 13u);
        EXPECT_EQ(m.word(t.at + pfl::text_widget::kColour), 0xFF3F474Au);
        EXPECT_EQ(m.byte(t.at + pfl::text_widget::kFlagByte), 0);
        EXPECT_EQ(m.object().f32(t.at + pfl::text_widget::kX), 60.0f);
        EXPECT_EQ(m.object().f32(t.at + pfl::text_widget::kY), t.y);
        EXPECT_EQ(m.text(t.at), "");
    }
}

TEST(ModesMenu, MovesAndChoicesWriteTheRankingMode) {
    // The owner word's other bits (0 to 4 and bytes 525 to 527) hold a
    // pattern that must survive; globals +50 starts at 7 so that a row that
    // does not write it shows.
    constexpr u32 kOther = 0xA5C3E11F;
    // The modes are the plain three-bit values before they are shifted into bits 5 to 7 of the
    // owner word: mode 1 is 0x20 there and mode 4 is 0x80.
    struct Row {
        const char* name;
        bool book;
        std::uint8_t saved;
        u32 mode_before;
        std::vector<u32> buttons;
        std::int32_t item;
        u32 mode_after;
        // In these rows moves leave this byte alone, a confirm leaves the chosen item in it and
        // back sets it to 0. Two rights and a confirm from item 0 take it from 0 to 2.
        std::uint8_t saved_after;  // globals +49
        // 1 when the write was for item 2, 0 when it was for item 0 or 1, and still 7 when the
        // path wrote nothing.
        std::uint8_t item_two;     // globals +50
        std::vector<u32> sounds;
        u32 leave;                 // out of the frame after the script
    };
    // With five items a right move writes the new item plus 1, while a left move or confirm on
    // items 0 to 2 writes 1 << item. Item 2 therefore gives 3 when reached from the left and 4
    // when reached from the right, and confirming it turns the 3 into 4. In book mode right also
    // writes 1 << item. Right stops at item 2 even with five items, so the rows for items 3 and 4
    // start there through the saved item.
    const Row rows[] = {
        {"right from item 0", false, 0, 0, {kRight}, 1, 2, 0, 7, {1}, 0},
        {"right onto item 2 gives 3", false, 0, 0, {kRight, kRight}, 2, 3, 0, 7, {1, 1}, 0},
        {"right on item 2 does nothing", false, 0, 0, {kRight, kRight, kRight}, 2, 3, 0, 7, {1, 1}, 0},
        {"left onto item 2 gives 4", false, 3, 0, {kLeft}, 2, 4, 3, 1, {1}, 0},
        {"left onto item 1", false, 2, 0, {kLeft}, 1, 2, 2, 0, {1}, 0},
        {"left onto item 0", false, 1, 0, {kLeft}, 0, 1, 1, 0, {1}, 0},
        {"left on item 0 does nothing", false, 0, 6, {kLeft}, 0, 6, 0, 7, {}, 0},
        {"right from item 3 gives 5", false, 3, 0, {kRight}, 4, 5, 3, 7, {1}, 0},
        {"right at item 4 stays but still writes 5", false, 4, 2, {kRight}, 4, 5, 4, 7, {}, 0},
        {"left onto item 3 gives 4", false, 4, 0, {kLeft}, 3, 4, 4, 7, {1}, 0},
        {"confirm item 0", false, 0, 6, {kConfirm}, 0, 1, 0, 0, {}, 1},
        {"confirm item 2: 1 << 2", false, 0, 0, {kRight, kRight, kConfirm}, 2, 4, 2, 1, {1, 1}, 1},
        {"confirm item 3 keeps the bits", false, 3, 6, {kConfirm}, 3, 6, 3, 7, {}, 1},
        {"confirm item 4 keeps the bits", false, 4, 2, {kConfirm}, 4, 2, 4, 7, {}, 1},
        {"back stores item 0", false, 3, 5, {kBack}, 3, 5, 0, 7, {}, 2},
        {"book: right onto item 1", true, 0, 0, {kRight}, 1, 2, 0, 0, {1}, 0},
        {"book: right onto item 2", true, 0, 0, {kRight, kRight}, 2, 4, 0, 1, {1, 1}, 0},
        {"book: right on item 2 does nothing", true, 2, 0, {kRight}, 2, 0, 2, 7, {}, 0},
        {"book: left onto item 1", true, 2, 0, {kLeft}, 1, 2, 2, 0, {1}, 0},
        {"book: confirm item 2", true, 2, 0, {kConfirm}, 2, 4, 2, 1, {}, 1},
        {"book: back", true, 2, 4, {kBack}, 2, 4, 0, 7, {}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Menu m;
        // Puts the row's mode into bits 5 to 7 and the pattern everywhere else. Mode 6 is 0xC0
        // after the shift, so the word starts as 0xA5C3E1DF.
        m.set_owner_word((kOther & ~0xE0u) | (r.mode_before << 5));
        m.globals[g::kItemTwo] = 7;
        m.open(r.book, r.saved);
        // Even the frame that takes a confirm or back answers 0; the leave code comes out one
        // frame later.
        for (u32 button : r.buttons) EXPECT_EQ(m.frame(button), 0u);
        EXPECT_EQ(m.item(), r.item);
        EXPECT_EQ(m.owner_word(), (kOther & ~0xE0u) | (r.mode_after << 5));
        EXPECT_EQ(m.globals[g::kSavedItem], r.saved_after);
        EXPECT_EQ(m.globals[g::kItemTwo], r.item_two);
        EXPECT_EQ(m.sounds, r.sounds);
        // Asked after the state checks, so those see what the buttons alone left behind. The idle
        // frame then gives 1 after a confirm, 2 after back and 0 when the menu stays open.
        EXPECT_EQ(m.frame(kIdle), r.leave);
        EXPECT_EQ(m.word(mm::kNext), r.leave == 1 ? 48u : 83u);
    }
}

TEST(ModesMenu, OnceLeavingEveryControlAnswersTheLeaveCode) {
    Menu m;
    m.open(false, 1);
    EXPECT_EQ(m.frame(kConfirm), 0u) << "the choice frame answers 0";
    EXPECT_EQ(m.byte(mm::kLeaving), 1);
    EXPECT_EQ(m.handle(mm::kCarousel + 4), -1) << "the carousel was released";
    const u32 owner = m.owner_word();
    // Once a confirm is taken, later input is ignored: back does not turn the code into 2 or reset
    // the saved item, and right does not move.
    for (u32 button : {kIdle, kRight, kBack, kConfirm}) {
        EXPECT_EQ(m.frame(button), 1u);
        EXPECT_EQ(m.item(), 1);
        EXPECT_EQ(m.owner_word(), owner);
        EXPECT_EQ(m.globals[g::kSavedItem], 1);
    }
    EXPECT_TRUE(m.sounds.empty());
    // A suspend clears the leaving flag; the next init starts over.
    ASSERT_TRUE(m.suspend());
    EXPECT_EQ(m.byte(mm::kLeaving), 0);
    // Init is run again without a construct, because suspend leaves the object constructed. The
    // idle frame answering 0 shows that the earlier choice is no longer pending.
    ASSERT_TRUE(m.init());
    EXPECT_EQ(m.frame(kIdle), 0u);
}

// The entries come in pairs, one pair per item: entry 2i leads to the item and entry 2i + 1 rests
// on it at the single value 10 + 30i. For item 2, entry 4 runs from 40 to 70 and entry 5 stays at
// 70. Ten entries thus make five items and six make three.
TEST(ModesMenu, TheCarouselTables) {
    struct Row {
        const pfl::FrontendCarouselTable& table;
        u32 guest, count, scene;
    };
    const Row rows[] = {{rk::Carousel5ca198, 0x5CA198, 10, 0x44007B}, {rk::Carousel5ca250, 0x5CA250, 6, 0x44007C}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.guest);
        EXPECT_EQ(r.table.guest, r.guest);
        // Fatal, because the loop below indexes the entries by this count.
        ASSERT_EQ(r.table.count, r.count);
        EXPECT_EQ(r.table.entries[0].first, 0u);
        EXPECT_EQ(r.table.entries[0].last, 10u);
        for (u32 i = 0; 2 * i + 1 < r.count; ++i) {
            EXPECT_EQ(r.table.entries[2 * i + 1].scene, r.scene);
            EXPECT_EQ(r.table.entries[2 * i + 1].first, 10 + 30 * i) << i;
            EXPECT_EQ(r.table.entries[2 * i + 1].last, 10 + 30 * i) << i;
            // Item 0 has no predecessor, and i - 1 would wrap around in unsigned arithmetic; its
            // leading entry, 0 to 10, is checked above.
            if (i > 0) {
                EXPECT_EQ(r.table.entries[2 * i].first, 10 + 30 * (i - 1)) << i;
                EXPECT_EQ(r.table.entries[2 * i].last, 10 + 30 * i) << i;
            }
        }
    }
}

// The latched address names the routine that refused, which may lie below the slot that was
// called: a confirm can end in the slot's own 0x4CDF40 or in the feedback's 0x440ED0. The state
// and the services must report the same one.
TEST(ModesMenu, EveryRefusedPathLatchesItsAddress) {
    struct Row {
        const char* condition;
        u32 address;
        void (*run)(Menu&);
    };
    const Row rows[] = {
        {"init before construct", 0x4CDC10, [](Menu& m) { m.init(); }},
        {"control before construct", 0x4CDF40, [](Menu& m) { m.control(kConfirm); }},
        {"construct over a 40-byte object: the base refuses", 0x48F480,
         [](Menu& m) {
             m.state.buffer.assign(40, 0);
             m.construct();
         }},
        {"construct over an object too short for its list", 0x4CE170,
         [](Menu& m) {
             // Long enough to get past the base part that refuses 40 bytes, so the fault carries
             // the menu's own address instead of 0x48F480.
             m.state.buffer.assign(1000, 0);
             m.construct();
         }},
        // A held button: the input feedback (which needs 540 bytes) is not
        // asked again, so the owner word is the first thing out of view.
        {"confirm held with an owner view of 527 bytes", 0x4CDF40,
         [](Menu& m) {
             m.open(false, 1);
             // The owner word takes bytes 524 to 527, and a view of 527 bytes ends at 526, so its
             // last byte is missing.
             m.owner.resize(527);
             // Matching the last action to the button pressed makes it count as held: 0 for
             // confirm here, 3 for left in the next row.
             m.last_action = 0;
             m.control(kConfirm);
         }},
        {"left held with an owner view of 527 bytes", 0x4CDF40,
         [](Menu& m) {
             m.open(false, 1);
             m.owner.resize(527);
             m.last_action = 3;
             m.control(kLeft);
         }},
        {"a new confirm with an owner view of 527 bytes: the feedback refuses first", 0x440ED0,
         [](Menu& m) {
             m.open(false, 1);
             m.owner.resize(527);
             m.control(kConfirm);
         }},
        {"book mode switched on under a carousel on item 4: the idle entry is outside the table", 0x51BE30,
         [](Menu& m) {
             m.open(false, 4);
             // Item 4 rests on entry 2 * 4 + 1 = 9, but the book table has just entries 0 to 5.
             m.globals[g::kBookMode] = 1;
             m.control(kIdle);
         }},
        {"the carousel's move sound refused", 0x4249F0,
         [](Menu& m) {
             m.open(false, 0);
             m.sound_accepted = false;
             m.control(kRight);
         }},
        {"the input feedback refused (an owner of 2,000 bytes showing its hints)", 0x446F30,
         [](Menu& m) {
             m.open(false, 0);
             m.owner.resize(2000);
             // Resizing may move the bytes, so the view is taken again before the hint value is
             // written through it.
             m.sv.owner = Bytes(m.owner.data(), m.owner.size());
             m.sv.owner.put32(536, 2);
             m.control(kConfirm);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.condition);
        // A fresh menu for each row, since a latched fault or a shortened owner would spill into
        // the next one.
        Menu m;
        r.run(m);
        EXPECT_EQ(m.state.fault, r.address);
        EXPECT_EQ(m.sv.fault_out, r.address);
    }
}

// Both slots succeed without touching anything here, unlike init and control, which refuse before
// a construct.
TEST(ModesMenu, SuspendAndDestroyOfAnUnconstructedMenuDoNothing) {
    Menu m;
    EXPECT_TRUE(m.suspend());
    EXPECT_TRUE(m.destroy());
    EXPECT_TRUE(m.log.empty());
    EXPECT_EQ(m.state.fault, 0u);
}

TEST(ModesMenu, SuspendReleasesTheCarouselAndDestroyTheRest) {
    Menu m;
    m.open(false, 2);
    // A frame has to run first to give the carousel a live handle; without one, the -1 after
    // suspend would prove nothing.
    m.frame(kIdle);
    ASSERT_NE(m.handle(mm::kCarousel + 4), -1) << "the tick started the idle animation";
    ASSERT_TRUE(m.suspend());
    EXPECT_EQ(m.handle(mm::kCarousel + 4), -1);
    EXPECT_EQ(m.state.constructed, 1);
    // Drops what suspend logged, so the resets examined below belong to destroy.
    m.log.clear();
    ASSERT_TRUE(m.destroy());
    EXPECT_EQ(m.state.constructed, 0);
    const auto resets = m.logged(0x465250);
    // Fatal, because the checks below read the first and the last two records, and size() - 2
    // would wrap around on a shorter list.
    ASSERT_GE(resets.size(), 3u);
    EXPECT_EQ(resets.front().object, mm::kList + rk::list::kFrame) << "the list's records go first";
    EXPECT_EQ(resets[resets.size() - 2].object, mm::kResource);
    // The carousel's handle is reset last, even though suspend had already released it.
    EXPECT_EQ(resets.back().object, mm::kCarousel + 4);
    // Destroy puts the menu back to refusing control with the same address as one that was never
    // constructed.
    EXPECT_FALSE(m.control(kIdle));
    EXPECT_EQ(m.state.fault, 0x4CDF40u);
}

}  // namespace
