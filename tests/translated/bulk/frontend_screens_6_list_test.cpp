// The network list screen (kind 33): construction and teardown, init,
// suspend, the rows' fill and drawing steps, the control and its action
// menu; and both network screens made by their factories and driven
// through their vtables, handing over to each other.
#include <memory>

#include "net_screens_fixture.h"
#include "runtime/object_records.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace net_screens;

constexpr std::uint32_t kObj = kScreen, kVtable33 = 0x5CDD84, kTestVtable = 0x0B300200;
constexpr std::uint32_t kCursor = 0x34, kCount = 0x38, kFirst = 0x3C, kLeaving = 0x318C, kLeaveCode = 0x3190,
                        kMenuClosing = 0x4444, kMenuResult = 0x4448, kMenuOpen = 0x444C, kSelection = 0x4450,
                        kActionList = 0x4454, kCounter = 0x4494, kRequest = 0x4498;
constexpr std::uint32_t kRefreshRequest = 0x8360D4, kOnline = 0x7D68BC, kLobbyState = 0x7D68D8,
                        kQueryBusy = 0x989318;

class NetListBulk : public NetScreensRig {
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
    }
    void browsing(std::uint32_t count, std::uint32_t cursor = 0, std::uint32_t first = 0) {
        f.run(0x4E4D60, kObj, {});
        rest(kObj);
        f.put32(kObj, kTestVtable);
        f.put32(kReceivedCount, count);
        f.put32(kObj + kCursor, cursor);
        f.put32(kObj + kFirst, first);
        f.calls.clear();
    }
    std::uint32_t control() { return f.run(0x4E5330, kObj, {}).eax; }
    // Entries [from, to) given flag bytes of their own, and the rows' flags
    // and places a pattern, so a row's fill shows whole and a flag taken
    // from another entry shows.
    void distinct_rows(std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t n = from; n < to; ++n)
            for (std::uint32_t b = 0; b < 11; ++b) f.put8(entry(n) + 0x20 + b, static_cast<std::uint8_t>(0x10 * n + b + 1));
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t b = 0; b < 12; ++b) f.put8(row(kObj, r) + 0x918 + b, 0xA5);
            f.put32(row(kObj, r) + 0x924, 0xA5A5A5A5);
            f.put32(row(kObj, r) + 0x928, 0xA5A5A5A5);
        }
    }
    // Row `r` filled from entry `n`: its eleven flag bytes the entry's from
    // +0x20, and placed at the row's position of the list.
    void row_filled(test_support::GuestWrites& w, std::uint32_t r, std::uint32_t n) const {
        w.bytes(row(kObj, r) + 0x918, f.read(entry(n) + 0x20, 11));
        w.f32(row(kObj, r) + 0x924, 60.0f).f32(row(kObj, r) + 0x928, 110.0f + 40.0f * static_cast<float>(r));
    }
};

// A row's text given the rows' text format as its constructor leaves it
// (the stand-in `text_format_defaults_48d570`), its clip rectangle's words
// cleared as this list's rows clear them: font 9, mode 10, the line limit,
// no clip (so no wrap), the colour, the scales and the position 1.0, the
// text flags 1. `pattern_text_format` fills those fields first, so each
// write shows.
constexpr std::uint32_t kFormatWords[] = {0x34, 0x38, 0x450, 0x454, 0x45C, 0x460, 0x464, 0x468, 0x46C, 0x474, 0x478,
                                          0x47C, 0x480};
void pattern_text_format(TranslatedFixture& f, std::uint32_t text) {
    for (std::uint32_t o : kFormatWords) f.put32(text + o, 0xA5A5A5A5);
    for (std::uint32_t o : {0x4Du, 0x470u}) f.put8(text + o, 0xA5);
}
void row_text_format(test_support::GuestWrites& w, std::uint32_t text) {
    w.u32(text + 0x45C, 1024).u32(text + 0x460, 0).u32(text + 0x464, 0).u32(text + 0x468, 0).u32(text + 0x46C, 0);
    w.u32(text + 0x450, 9).u32(text + 0x474, 0xFF3F474A).u32(text + 0x454, 10).u8(text + 0x470, 0);
    w.f32(text + 0x478, 1.0f).f32(text + 0x47C, 1.0f).f32(text + 0x34, 1.0f).f32(text + 0x38, 1.0f).u32(text + 0x480, 1);
}

// ---- Construction and teardown ------------------------------------------------------

TEST_F(NetListBulk, ConstructionAndTeardown) {
    // Every widget record and the leave words hold a pattern, so each store shows.
    for (std::uint32_t a : widget_records(kObj))
        for (std::uint32_t i = 0; i < 60; ++i) f.put8(a + i, 0xA5);
    f.put8(kObj + kLeaving, 0xA5);
    f.put32(kObj + kLeaveCode, 0xA5A5A5A5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto made = f.run(0x4E4C60, kObj, {});
    // The table, the kind, the leave byte and code, and every widget record
    // built at rest; the chain word ends as it began.
    test_support::GuestWrites built;
    built.u32(kObj, kVtable33).u32(kObj + 8, 33).u8(kObj + kLeaving, 0).u32(kObj + kLeaveCode, 2);
    for (std::uint32_t a : widget_records(kObj)) widget_at_rest(built, a);
    EXPECT_TRUE(diff.wrote(built));
    EXPECT_EQ(made.eax, kObj);
    EXPECT_EQ(only(0x5816BD, 5)[1].args, (std::vector<std::uint32_t>{kObj + kRows, kRowBytes, 3, 0x4E4330, 0x4E43B0}));
    EXPECT_EQ(only(0x4ED950, 0)[0].ecx, kObj + kActionList);
    for (std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        lay_out(kObj);
        f.put32(kObj, kVtable33);
        // The windows' texts and every widget record hold other words, so
        // each store of the teardown shows.
        for (std::uint32_t win : {kListWindow, kMenuWindow})
            for (std::uint32_t o : {0x48u, 0x4D4u, 0x960u, 0xDECu}) f.put32(kObj + win + o, kTextVtable);
        for (std::uint32_t a : widget_records(kObj))
            for (std::uint32_t i = 0; i < 60; ++i) f.put8(a + i, 0xA5);
        diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E4D40, kObj, {flags});
        // The base table on the screen, its two windows and their texts and
        // the rows' two texts; every widget record left at rest.
        test_support::GuestWrites taken_down;
        taken_down.u32(kObj, 0x5C18C8);
        window_teardown(taken_down, kObj + kListWindow);
        window_teardown(taken_down, kObj + kMenuWindow);
        for (std::uint32_t r0 = 0; r0 < 3; ++r0) taken_down.u32(row(kObj, r0), 0x5C18C8).u32(row(kObj, r0) + 0x48C, 0x5C18C8);
        for (std::uint32_t a : widget_records(kObj)) widget_at_rest(taken_down, a);
        EXPECT_TRUE(diff.wrote(taken_down));
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(only(0x5801A7, 1).size(), flags);
        std::vector<std::uint32_t> down;
        for (const PcRaceCall& c : f.calls)
            if (c.address == 0x4EDAB0 || c.address == 0x58165D) down.push_back(c.address == 0x4EDAB0 ? c.ecx : c.args[0]);
        EXPECT_EQ(down, (std::vector<std::uint32_t>{kObj + kActionList, kObj + kRows, kObj + 0x40}));
    }
}

// ---- Init, suspend, rows and drawing steps --------------------------------------------

TEST_F(NetListBulk, InitAndSuspend) {
    for (std::uint8_t online : {0, 1}) {
        SCOPED_TRACE(online);
        f.calls.clear();
        f.put8(kOnline, online);
        f.put8(kRefreshRequest, 0);
        f.put8(kObj + kRequest, 1);
        f.put32(kObj + kCounter, 77);
        // Every field the init sets holds a pattern first, so each write
        // shows; the rows' text format takes its constructor's defaults
        // (the stand-in otherwise leaves the frame's bytes in it).
        for (std::uint32_t o : {kLeaving, kMenuClosing, kMenuOpen}) f.put8(kObj + o, 0xA5);
        for (std::uint32_t o : {kCursor, kCount, kFirst, kSelection}) f.put32(kObj + o, 0xA5A5A5A5);
        f.put8(kObj + kListWindow + kMoving, 0xA5);
        f.put32(kLobbyState, 0xA5A5A5A5);
        f.put32(kOwner + 0x214, 0xA5A5A5A5);
        for (std::uint32_t r = 0; r < 3; ++r) {
            pattern_text_format(f, row(kObj, r));
            pattern_text_format(f, row(kObj, r) + 0x48C);
            for (std::uint32_t b = 0; b < 12; ++b) f.put8(row(kObj, r) + 0x918 + b, 0xA5);
            f.put32(row(kObj, r) + 0x924, 0xA5A5A5A5);
            f.put32(row(kObj, r) + 0x928, 0xA5A5A5A5);
            f.put8(row(kObj, r) + 0x9E0, 0xA5);
        }
        f.drop_stand_in(0x48D570);
        f.stand_in(0x48D570, 0, text_format_defaults_48d570);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4E4D60, kObj, {}).eax & 0xFF, 1u);
        f.drop_stand_in(0x48D570);
        f.stand_in(0x48D570, 0);
        // The state words back to 0, the list window sliding in, the lobby
        // in state 25, the hints up (the owner's word 1), a fresh list asked
        // for while online; each row's two texts in the rows' format, its
        // eleven flags and its place cleared, active.
        test_support::GuestWrites writes;
        for (std::uint32_t o : {kLeaving, kMenuClosing, kMenuOpen, kRequest}) writes.u8(kObj + o, 0);
        for (std::uint32_t o : {kCursor, kCount, kFirst, kSelection, kCounter}) writes.u32(kObj + o, 0);
        writes.u8(kObj + kListWindow + kMoving, 1).u32(kLobbyState, 25).u32(kOwner + 0x214, 1);
        if (online) writes.u8(kRefreshRequest, 1);
        for (std::uint32_t r = 0; r < 3; ++r) {
            row_text_format(writes, row(kObj, r));
            row_text_format(writes, row(kObj, r) + 0x48C);
            writes.bytes(row(kObj, r) + 0x918, std::vector<std::uint8_t>(11, 0));
            writes.f32(row(kObj, r) + 0x924, 0.0f).f32(row(kObj, r) + 0x928, 0.0f).u8(row(kObj, r) + 0x9E0, 1);
        }
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(only(kQueryEnd, 1), (online ? std::vector<Logged>{{kQueryEnd, 0x988F40, {0}}} : std::vector<Logged>{}));
        EXPECT_EQ(only(kOpen, 9)[0].args, (std::vector<std::uint32_t>{0x7000000 + 925, kEmptyText, 4, f32(-500), f32(70),
                                                                       f32(380), f32(210), 8, 0}));
        EXPECT_EQ(only(kSlide, 3)[0].args, (std::vector<std::uint32_t>{f32(30), f32(70), f32(0.15f)}));
        // Both texts of each row reset: their init slot, then the format applied.
        EXPECT_EQ(only(kTextSlots + 4, 0).size(), 6u);
    }
    f.calls.clear();
    f.stand_in(kLatch, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x1130u; });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4E4700, kObj, {}).eax, 0x1130u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the windows and the latch are their own
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kWindowSlots + 16, kWindowSlots + 16, 0x4035F0, kLatch}));
    EXPECT_EQ(f.calls[0].ecx, kObj + kListWindow);
    EXPECT_EQ(f.calls[1].ecx, kObj + kMenuWindow);
}

TEST_F(NetListBulk, RowsFillAndDrawingSteps) {
    // No entries: no row filled, no marker, neither arrow.
    browsing(0);
    f.put32(kObj + kCount, 0);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E4F00, kObj, {});
    f.run(0x4E48A0, kObj, {});
    f.run(0x4E4770, kObj, {});
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(kPrint).empty());
    EXPECT_TRUE(f.calls_to(kWidgetSet).empty());
    EXPECT_EQ(sprites_drawn(), (std::vector<std::uint32_t>{0x2C0252, 0x2C0251}));

    // Two entries: rows 0 and 1 filled, row 2 keeps its texts; a '%' in a
    // name or a text is shown unchanged; an empty name gets no text 649.
    f.calls.clear();
    f.put32(kObj + kCount, 2);
    put_entry(0, "50% off %s", "a%sb%n", 0, {1, 1, 0, 0, 0, 1});
    put_entry(1, "plain", "", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    distinct_rows(2, 2);  // the rows' flags and places patterned
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E4F00, kObj, {});
    // Rows 0 and 1 filled from their entries and placed; row 2 left.
    test_support::GuestWrites filled;
    row_filled(filled, 0, 0);
    row_filled(filled, 1, 1);
    EXPECT_TRUE(diff->wrote(filled));
    using Prints = std::vector<std::pair<std::uint32_t, std::string>>;
    EXPECT_EQ(prints(row(kObj, 0) + 0x48C), (Prints{{kPlainFormat, "a%sb%n"}, {kNameFormat, "a%sb%n"}}));
    EXPECT_EQ(only(kPrint, 4)[1].args[3], entry(0) + 0x2B);  // the name is the format's last argument
    EXPECT_EQ(prints(row(kObj, 0)), (Prints{{kPlainFormat, "50% off %s"}}));
    EXPECT_EQ(prints(row(kObj, 1) + 0x48C), (Prints{{kPlainFormat, ""}}));
    EXPECT_EQ(prints(row(kObj, 1)), (Prints{{kPlainFormat, "plain"}}));
    EXPECT_TRUE(prints(row(kObj, 2)).empty());
    EXPECT_EQ(f.u8(row(kObj, 0) + 0x918), 1u);
    EXPECT_EQ(f.u8(row(kObj, 0) + 0x91D), 1u);
    EXPECT_EQ(f.u8(row(kObj, 1) + 0x922), 1u);

    // Markers: the selected row shows the selected marker over its flags.
    const struct {
        std::uint32_t cursor;
        std::vector<std::uint32_t> sprites;
    } markers[] = {{0, {0x2C01BC, 0x2C0209}}, {1, {0x2C0209, 0x2C01BC}}, {5, {0x2C0209, 0x2C0209}}};
    for (const auto& m : markers) {
        f.calls.clear();
        f.put32(kObj + kCursor, m.cursor);
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        f.run(0x4E48A0, kObj, {});
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));  // the markers are the widget service's to set
        std::vector<std::uint32_t> got;
        for (const Logged& l : only(kWidgetSet, 6)) got.push_back(l.args[0]);
        EXPECT_EQ(got, m.sprites) << m.cursor;
        EXPECT_EQ(only(kWidgetDraw, 0).size(), 2u);
    }

    // Status texts: flags (0, any) 1137, (1, 0) 1150, (1, 1) 649; none for an inactive row.
    const struct {
        std::uint8_t f0, f1;
        std::uint32_t text;
    } status[] = {{0, 0, 1137}, {0, 1, 1137}, {1, 0, 1150}, {1, 1, 649}};
    for (const auto& s : status) {
        f.calls.clear();
        f.put8(row(kObj, 2) + 0x918, s.f0);
        f.put8(row(kObj, 2) + 0x919, s.f1);
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        f.run(0x4E4A70, row(kObj, 2), {});
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
        EXPECT_EQ(only(kSay, 1), (std::vector<Logged>{{kSay, f.calls_to(kSay)[0].ecx, {0x7000000 + s.text}}}));
        EXPECT_EQ(only(kTextSlots + 12, 0)[0].ecx, row(kObj, 2));
    }
    f.put8(row(kObj, 2) + 0x9E0, 0);
    f.calls.clear();
    EXPECT_EQ(f.run(0x4E4A70, row(kObj, 2), {}, 0xABCDEF77).eax, 0xABCDEF00u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.run(0x4E4B50, row(kObj, 2), {0}).eax & 0xFF, 0u);
    // The leave step empties the rows: nothing is filled after it.
    for (std::uint32_t r = 0; r < 3; ++r) f.put8(row(kObj, r) + 0x9E0, 0xA5);
    f.put8(kObj + kLeaving, 0);
    for (std::uint32_t b = 1; b < 4; ++b) f.put8(kObj + kLeaving + b, 0xA5);  // so a wider store of the byte shows
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E52E0, kObj, {});
    // The rows inactive and the leave byte set; the list window slides out
    // (the rig's slide marks it moving).
    test_support::GuestWrites left;
    for (std::uint32_t r = 0; r < 3; ++r) left.u8(row(kObj, r) + 0x9E0, 0);
    EXPECT_TRUE(diff->wrote(left.u8(kObj + kLeaving, 1).u8(kObj + kListWindow + kMoving, 1)));
    EXPECT_EQ(only(kSlide, 3).back().args, (std::vector<std::uint32_t>{f32(-500), f32(70), f32(0.15f)}));
    f.calls.clear();
    f.run(0x4E4F00, kObj, {});
    EXPECT_TRUE(f.calls_to(kPrint).empty());
}

// The display slot, frame by frame after init, each frame's control first:
// while the list window slides in only the two windows draw; at rest the
// emblem, the markers and the rows' label, status and name texts; the open
// menu's action list before them; while leaving the list window alone.
TEST_F(NetListBulk, DisplayDrawsTheScreensMembersFrameByFrame) {
    constexpr std::uint32_t kWindowDisplay = kWindowSlots + 12, kTextDisplay = kTextSlots + 12, kListDraw = 0x4ED3E0;
    const std::uint32_t list = kObj + kListWindow, menu = kObj + kMenuWindow;
    const auto entries = [&] {
        put_entry(0, "first", "ann", 0, {0, 1});
        put_entry(1, "second", "", 0, {1, 0, 0, 0, 0, 1});
        put_entry(2, "third", "cy", 0, {1, 1});
    };
    entries();
    f.put32(kReceivedCount, 3);
    f.run(0x4E4D60, kObj, {});
    f.put32(kObj, kTestVtable);
    // The action list's item records, for the menu's frames.
    constexpr std::uint32_t items = kTexts + 0x4000;
    f.put32(kObj + kActionList + 8, items);
    for (std::uint32_t i = 0; i < 6; ++i) f.put32(items + 0x200 * i + 0x174, items + 0x200 * (i + 1));
    // What a frame drew, in order: the windows' and texts' display slots
    // (by their object), the sprites set and drawn, the status texts, the
    // action list.
    const auto drawn = [&] {
        std::vector<Logged> out;
        for (const PcRaceCall& c : f.calls) {
            if (c.address == kWindowDisplay || c.address == kTextDisplay || c.address == kWidgetDraw ||
                c.address == kListDraw)
                out.push_back({c.address, c.ecx, {}});
            else if (c.address == kWidgetSet || c.address == kSay)
                out.push_back({c.address, c.address == kSay ? 0 : c.ecx, {c.args[0]}});
        }
        return out;
    };
    const auto frame = [&](std::vector<std::uint32_t> input) {
        actions = std::move(input);
        f.run(0x4E5330, kObj, {});
        f.calls.clear();
        // The display draws the screen's members and stores nothing.
        const auto shown = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x0B3F0020, kObj, {});
        EXPECT_TRUE(shown.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    };
    f.image_routine(0x0B3F0020, vlrx86::tr_bulk::V_5cdd84_3);
    const std::vector<Logged> windows_only = {{kWindowDisplay, list, {}}, {kWindowDisplay, menu, {}}};
    // At rest: emblem, markers (entry 0 selected, entry 1 flagged by its
    // byte +0x25, entry 2 plain), then each row's label, status and name.
    // Only as many rows as there are entries, up to three.
    const auto at_rest = [&](bool menu_open, std::uint32_t rows = 3) {
        std::vector<Logged> want = {{kWindowDisplay, list, {}}};
        if (menu_open) want.push_back({kListDraw, kObj + kActionList, {}});
        want.push_back({kWidgetDraw, kObj + 0xF4, {}});
        const std::uint32_t sprites[] = {0x2C01BC, 0x2C0209, 0x2C01BD};
        for (std::uint32_t m = 0; m < rows; ++m) {
            want.push_back({kWidgetSet, kObj + 0x40 + 60 * m, {sprites[m]}});
            want.push_back({kWidgetDraw, kObj + 0x40 + 60 * m, {}});
        }
        const std::uint32_t said[] = {1137, 1150, 649};
        for (std::uint32_t r = 0; r < rows; ++r) {
            want.push_back({kTextDisplay, row(kObj, r), {}});
            want.push_back({kSay, 0, {0x7000000 + said[r]}});
            want.push_back({kTextDisplay, row(kObj, r) + 0x48C, {}});
        }
        want.push_back({kWindowDisplay, menu, {}});
        return want;
    };

    EXPECT_EQ(frame({}), 0x903u) << "the menu window's answer";  // sliding in: one motion step left
    EXPECT_EQ(drawn(), windows_only);
    EXPECT_EQ(frame({}), 0x903u);  // at rest from this frame's motion step
    EXPECT_EQ(drawn(), at_rest(false));
    // The label placed at the row's x plus the label offset, the status text
    // below and beside it.
    EXPECT_EQ(only(0x48E530, 2)[1].args, (std::vector<std::uint32_t>{f32(60 + 24.5f), f32(150)}));
    EXPECT_EQ(only(0x42CC00, 2)[1].args, (std::vector<std::uint32_t>{310, 153}));
    frame({0});  // confirm asks for the action menu
    EXPECT_EQ(drawn(), at_rest(false));
    entries();  // as the record's refresh on the confirm brought them again
    frame({});  // the menu opens, its window at rest: the action list below its caption
    EXPECT_EQ(drawn(), at_rest(true));
    EXPECT_EQ(only(0x4ED8A0, 2).back().args, (std::vector<std::uint32_t>{f32(300), f32(168.5f)}));
    // The menu window sliding: no action list, the rest as before.
    f.put8(menu + kMoving, 1);
    frame({});
    EXPECT_EQ(drawn(), at_rest(false));
    f.put8(menu + kMoving, 0);
    frame({1});  // cancel in the menu: it closes, and is gone the frame after
    EXPECT_EQ(f.u8(kObj + kMenuClosing), 1u);
    EXPECT_EQ(drawn(), at_rest(true));
    frame({});
    EXPECT_EQ(f.u8(kObj + kMenuOpen), 0u);
    EXPECT_EQ(drawn(), at_rest(false));
    // The record down to two entries: the third row is neither marked nor
    // drawn.
    f.put32(kReceivedCount, 2);
    frame({});
    EXPECT_EQ(f.u32(kObj + kCount), 2u);
    EXPECT_EQ(drawn(), at_rest(false, 2));
    // Cancel leaves: the list window alone, the low byte 1 over its answer.
    EXPECT_EQ(frame({1}), 0x901u);
    EXPECT_EQ(f.u8(kObj + kLeaving), 1u);
    EXPECT_EQ(drawn(), (std::vector<Logged>{{kWindowDisplay, list, {}}}));
}

// ---- Control, leaving and action menu --------------------------------------------------

TEST_F(NetListBulk, CursorRules) {
    const struct {
        std::uint32_t count, input, cursor, first, cursor_after, first_after;
    } cases[] = {
        {10, 2, 0, 0, 0, 0},     {10, 4, 9, 7, 9, 7},     {10, 4, 0, 0, 1, 0},   {10, 4, 1, 0, 2, 0},
        {10, 4, 2, 0, 3, 1},     {10, 4, 7, 5, 8, 6},     {10, 4, 8, 6, 9, 7},   {200, 4, 102, 100, 103, 100},
        {200, 4, 198, 100, 199, 100}, {200, 4, 101, 99, 102, 100}, {10, 2, 5, 3, 4, 3}, {10, 2, 4, 3, 3, 3},
        {10, 2, 3, 3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << ": " << c.input << " from " << c.cursor << "/" << c.first);
        browsing(c.count, c.cursor, c.first);
        distinct_rows(c.first, c.first + 3);
        actions = {c.input};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 0u);
        // The count taken from the record, the frame counted, the shown
        // rows filled from the entries shown before the move, then the
        // cursor and the first shown entry moved.
        test_support::GuestWrites writes;
        writes.u32(kObj + kCount, c.count).u32(kObj + kCounter, 1);
        for (std::uint32_t r = 0; r < 3; ++r) row_filled(writes, r, c.first + r);
        if (c.cursor_after != c.cursor) writes.u32(kObj + kCursor, c.cursor_after);
        if (c.first_after != c.first) writes.u32(kObj + kFirst, c.first_after);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // Down 199 times over 200 entries: the first shown entry stops at 100.
    browsing(200);
    for (int i = 0; i < 250; ++i) {
        actions = {4};
        control();
    }
    EXPECT_EQ(f.u32(kObj + kCursor), 199u);
    EXPECT_EQ(f.u32(kObj + kFirst), 100u);
}

TEST_F(NetListBulk, ControlCases) {
    // Confirm with no entries: no network call, no menu; the frame only counted.
    browsing(0);
    actions = {0};
    sessions(1);
    f.put32(kListedInfos, 0xDEAD);
    f.put8(kObj + kRequest + 1, 0xA5);  // so a wider store of the request byte shows
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control();
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(kObj + kCounter, 1)));
    sessions(0);
    // A leaving frame over three entries: the count taken, the rows filled
    // and placed, then emptied; the list window slides out (the rig's slide
    // marks it moving), the leave byte and code set, the frame counted; a
    // sideways leave names kind 32 next.
    const auto leaving = [&](std::uint32_t code, bool sideways) {
        test_support::GuestWrites w;
        w.u32(kObj + kCount, 3).u32(kObj + kCounter, 1);
        for (std::uint32_t r = 0; r < 3; ++r) {
            row_filled(w, r, r);
            w.u8(row(kObj, r) + 0x9E0, 0);
        }
        w.u8(kObj + kListWindow + kMoving, 1).u8(kObj + kLeaving, 1).u32(kObj + kLeaveCode, code);
        if (sideways) w.u32(kObj + 4, 32);
        return w;
    };
    // The frames after: one of the slide, the window coming to rest, then
    // nothing more stored.
    const auto rest_then_nothing = [&](int frames, std::vector<std::uint32_t>& results) {
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u8(kObj + kListWindow + kMoving, 0)));
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        for (int i = 0; i < frames; ++i) results.push_back(control());
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    };
    // Cancel: 0 until the window rests, then 2 on every call.
    browsing(3);
    distinct_rows(0, 3);
    f.put32(kObj + kLeaveCode, 0xA5A5A5A5);
    actions = {1};
    std::vector<std::uint32_t> results;
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    results.push_back(control());
    EXPECT_TRUE(diff->wrote(leaving(2, false)));
    rest_then_nothing(1, results);
    EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 2, 2}));
    // Sideways: kind 32 and 4.
    for (std::uint32_t input : {3u, 5u}) {
        browsing(3);
        distinct_rows(0, 3);
        f.put32(kObj + kLeaveCode, 0xA5A5A5A5);
        f.put32(kObj + 4, 0xA5A5A5A5);
        actions = {input};
        results.clear();
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        results.push_back(control());
        EXPECT_TRUE(diff->wrote(leaving(4, true)));
        rest_then_nothing(0, results);
        EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 4}));
    }
    // Buttons 6 and 8: the message with text 885 (kind 3, its id -1 as the
    // text stands in the buffer, layer 10; the text's copy is the bounded
    // copy's, stood in); the count, the rows and the frame as on every frame.
    browsing(3);
    distinct_rows(0, 3);
    for (std::uint32_t a : {0x65D008u, 0x65E00Cu, 0x65E010u}) f.put32(a, 0xA5A5A5A5);
    actions = {6};
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control();
    test_support::GuestWrites message;
    message.u32(kObj + kCount, 3).u32(kObj + kCounter, 1);
    for (std::uint32_t r = 0; r < 3; ++r) row_filled(message, r, r);
    message.u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 3).u32(0x65E010, 10);
    EXPECT_TRUE(diff->wrote(message));
    EXPECT_EQ(only(kMessageScreen, 1).size(), 1u);
    // The count follows the record while the query connection is free, and
    // a pending refresh request is served then.
    browsing(3);
    f.put32(kQueryBusy, 1);
    f.put8(kRefreshRequest, 1);
    f.put32(kReceivedCount, 9);
    control();
    EXPECT_EQ(f.u32(kObj + kCount), 0u);  // as init left it
    EXPECT_EQ(f.u8(kRefreshRequest), 1u);
    f.put32(kQueryBusy, 0);
    control();
    EXPECT_EQ(f.u32(kObj + kCount), 9u);
    EXPECT_EQ(f.u8(kRefreshRequest), 0u);

    // The periodic refresh: every 301st frame while online; offline the
    // counter still wraps and nothing is touched.
    for (std::uint8_t online : {1, 0}) {
        SCOPED_TRACE(online);
        browsing(0);
        f.put8(kOnline, online);
        std::vector<int> ends;
        for (int i = 1; i <= 602; ++i) {
            f.calls.clear();
            control();
            if (!f.calls_to(kQueryEnd).empty()) ends.push_back(i);
            if (i == 301) {
                EXPECT_EQ(f.u32(kObj + kCounter), 0u);
            }
        }
        EXPECT_EQ(ends, (online ? std::vector<int>{301, 602} : std::vector<int>{}));
        EXPECT_EQ(only(kQueryEnd, 1), (online ? std::vector<Logged>{{kQueryEnd, 0x988F40, {1}}} : std::vector<Logged>{}));
        EXPECT_EQ(f.u32(kObj + kCounter), 0u);
    }
    f.put8(kOnline, 0);

    // Confirm: the entry selected and the menu opened the next frame.
    browsing(3, 2);
    constexpr std::uint32_t items = kTexts + 0x4000;  // the action list's items, as its adder leaves them
    f.put32(kObj + kActionList + 8, items);
    for (std::uint32_t i = 0; i < 6; ++i) f.put32(items + 0x200 * i + 0x174, items + 0x200 * (i + 1));
    actions = {0};
    control();
    EXPECT_EQ(f.u8(kObj + kRequest), 1u);
    EXPECT_EQ(f.u8(kObj + kMenuOpen), 0u);
    // The frame after: the request taken, the menu opened at the height of
    // one item over the least, 30 + 80; nothing else (the count and the rows
    // stand as the confirm's frame left them, and a frame with the menu
    // opening is not counted).
    f.put32(kObj + kMenuWindow + 0x38, 0xA5A5A5A5);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control();
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()
                                .u8(kObj + kRequest, 0)
                                .u8(kObj + kMenuOpen, 1)
                                .u16(kObj + kMenuWindow + 0x38, 30 + 80)));
    EXPECT_EQ(only(kOpen, 1)[0].args[0], 0x7000000u + 928);
}

TEST_F(NetListBulk, ActionMenuCases) {
    // Item 4: offered only for a player of the hosted lobby who is not in it yet.
    constexpr std::uint32_t player = kInfos + 0x1000;
    const auto lobby = [&](std::uint32_t game, std::uint8_t open, std::uint8_t hosting, std::uint32_t id_low,
                           std::uint32_t offered, std::uint32_t id_high = 8) {
        f.put32(kGame, game);
        f.put8(kLobby + 5, open);
        f.put8(kLobby + 7, hosting);
        f.put32(kLobby + 0x14, 1);
        f.put32(kLobby + 0x18, player);
        f.put32(player + 0x38, id_low);
        f.put32(player + 0x3C, id_high);
        f.put32(0x830D58, 7);
        f.put32(0x830D5C, 8);
        f.put32(0x95AD7C, offered);
    };
    const struct {
        const char* name;
        std::uint32_t game;
        std::uint8_t open, hosting;
        std::uint32_t id_low, offered;
        bool item4;
        std::uint32_t id_high = 8;
    } offers[] = {
        {"offered", kLobby, 1, 1, 6, 1, true},   {"no game object", 0, 1, 1, 6, 1, false},
        {"another object", kBox, 1, 1, 6, 1, false}, {"lobby not open", kLobby, 0, 1, 6, 1, false},
        {"not hosting", kLobby, 1, 0, 6, 1, false}, {"already a player", kLobby, 1, 1, 7, 1, false},
        {"word clear", kLobby, 1, 1, 6, 0, false},
        {"a player of the same low word only", kLobby, 1, 1, 7, 1, true, 0x80000008},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.name);
        browsing(3);
        item_shown.clear();
        lobby(o.game, o.open, o.hosting, o.id_low, o.offered, o.id_high);
        // The menu window's height word and the two bytes past it, and the
        // open byte's neighbours, hold a pattern, so each store shows whole.
        f.put32(kObj + kMenuWindow + 0x38, 0xA5A5A5A5);
        for (std::uint32_t b = 1; b < 4; ++b) f.put8(kObj + kMenuOpen + b, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4E44F0, kObj, {});
        // The menu open at the height of one item over the least: 30 + 80;
        // the items are the list's to add and show.
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().u8(kObj + kMenuOpen, 1).u16(kObj + kMenuWindow + 0x38, 30 + 80)));
        std::vector<std::uint32_t> added;
        for (const Logged& l : only(0x4ED9B0, 2)) added.push_back(l.args[0]);
        EXPECT_EQ(added, (std::vector<std::uint32_t>{8, 9, 16, 10, 11, 14, 15}));
        std::map<std::uint32_t, std::uint32_t> hidden = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}};
        if (!o.item4) hidden[4] = 0;
        EXPECT_EQ(item_shown, hidden);
        EXPECT_EQ(only(0x4F1CE0, 1)[0].args[0], o.item4 ? 4u : 6u);
        EXPECT_EQ(only(0x4ECFB0, 5)[0].args, (std::vector<std::uint32_t>{0x6999D8, f32(203), 1, 0, 0}));
        EXPECT_EQ(only(kOpen, 9)[0].args, (std::vector<std::uint32_t>{0x7000000 + 928, kEmptyText, 0, f32(430), f32(90),
                                                                       f32(190), f32(130), 11, 0}));
    }
    f.put32(kGame, 0);

    // Menu frames: item 5 follows byte 0x830D76; the window grows with it.
    constexpr std::uint32_t items = kTexts + 0x4000;
    browsing(3);
    f.run(0x4E44F0, kObj, {});
    f.put32(kObj + kActionList + 8, items);
    for (std::uint32_t i = 0; i < 6; ++i) f.put32(items + 0x200 * i + 0x174, items + 0x200 * (i + 1));
    const auto menu_frame = [&](std::vector<std::uint32_t> input) {
        rest(kObj);
        actions = std::move(input);
        f.calls.clear();
        return control();
    };
    f.put8(0x830D76, 1);
    list_items = 2;
    rest(kObj);
    distinct_rows(0, 0);  // the rows patterned
    auto framed = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({});
    // The first frame's count and rows (filled from the three entries and
    // placed); the menu window's height follows the items shown: 2 x 17.6
    // = 35.2, truncated, plus 80; then one item's least, 30 + 80.
    test_support::GuestWrites first_frame;
    first_frame.u32(kObj + kCount, 3).u16(kObj + kMenuWindow + 0x38, 35 + 80);
    for (std::uint32_t r = 0; r < 3; ++r) row_filled(first_frame, r, r);
    EXPECT_TRUE(framed->wrote(first_frame));
    EXPECT_EQ(only(kShow, 1), (std::vector<Logged>{{kShow, kObj + kActionList, {5}}}));
    f.put32(items + 0x200 * 5 + 8, 1);
    f.put8(0x830D76, 0);
    list_items = 1;
    rest(kObj);
    framed = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({});
    EXPECT_TRUE(framed->wrote(test_support::GuestWrites().u16(kObj + kMenuWindow + 0x38, 30 + 80)));
    EXPECT_EQ(only(kHide, 1), (std::vector<Logged>{{kHide, kObj + kActionList, {5}}}));

    // Confirm by the selection: (selection) -> result, next kind, keyboard mode, message type, menu open after.
    f.put32(kBox, kInfos);
    f.put32(0x830D54, kTexts + 0x8000);
    // Item 3's text tells a host of an open lobby from everyone else.
    const struct {
        std::uint32_t selection, result, next, mode, message;
        bool closing, open_after;
        std::uint32_t text = 0;
        std::uint32_t game = 0;
        std::uint8_t open = 0, hosting = 0;
    } confirms[] = {
        {0, 4, 40, 1, 0, true, true},  {1, 4, 40, 0, 0, true, true}, {2, 4, 40, 3, 0, true, true},
        {3, 0, 0, 9, 11, false, true, 658}, {4, 2, 0, 9, 0, true, false}, {5, 2, 0, 9, 0, true, true},
        {6, 2, 0, 9, 19, false, false, 1125},
        {3, 0, 0, 9, 11, false, true, 1096, kLobby, 1, 1},
        {3, 0, 0, 9, 11, false, true, 658, kLobby, 0, 1},
        {3, 0, 0, 9, 11, false, true, 658, kLobby, 1, 0},
    };
    for (const auto& c : confirms) {
        SCOPED_TRACE(testing::Message() << c.selection << " in game " << c.game << " open " << int{c.open}
                                        << " hosting " << int{c.hosting});
        f.put32(kGame, c.game);
        f.put8(kLobby + 5, c.open);
        f.put8(kLobby + 7, c.hosting);
        f.put8(kObj + kMenuOpen, 1);
        f.put8(kObj + kMenuClosing, 0);
        f.put32(kObj + kMenuResult, 0);
        f.put32(kObj + 4, 0);
        f.put32(0x84B340, 9);
        f.put32(0x65E00C, 0);
        f.put32(kObj + kActionList, c.selection);
        // The message words, the query request's fields and its event, and
        // the lobby state hold other values, so each store shows.
        for (std::uint32_t a : {0x65D008u, 0x65E010u, 0x98A5F8u, 0x98A5FCu, 0x98A61Cu, 0x988F48u}) f.put32(a, 0xA5A5A5A5);
        f.put8(0x98A60D, 0xA5);
        f.put32(kLobbyState, 0);
        const std::uint32_t selection_before = f.u32(kObj + kSelection);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(menu_frame({0}), 0u);
        // The selection taken; a hand-over's result 4 and next kind 40, or
        // a close's result 2; the keyboard mode; a message of its kind (id
        // -1 as the text stands in the buffer, layer 10); the closing byte;
        // the menu shut where the choice leaves it. Item 4 asks the query
        // object about the selected player (request kind 5 with the words
        // +16 and +20 of the record 0x830D48 points at, its event posted)
        // and puts the lobby in state 25.
        test_support::GuestWrites writes;
        if (c.selection != selection_before) writes.u32(kObj + kSelection, c.selection);
        if (c.result != 0) writes.u32(kObj + kMenuResult, c.result);
        if (c.next != 0) writes.u32(kObj + 4, c.next);
        if (c.mode != 9) writes.u32(0x84B340, c.mode);
        if (c.message != 0) writes.u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, c.message).u32(0x65E010, 10);
        if (c.closing) writes.u8(kObj + kMenuClosing, 1);
        if (!c.open_after) writes.u8(kObj + kMenuOpen, 0);
        if (c.selection == 4) {
            const std::uint32_t record = f.u32(kBox);
            writes.u32(0x98A5F8, f.u32(record + 16)).u32(0x98A5FC, f.u32(record + 20)).u32(0x98A610, 5);
            writes.u8(0x98A60D, 0).u32(0x98A61C, 0);
            writes.u32(0x988F44, 1).u32(0x988F48, 0).u32(0x988F4C, 0xFFFFFFFF);
            writes.u32(kLobbyState, 25);
        }
        EXPECT_TRUE(diff.wrote(writes));
        if (c.message != 0) {
            // The formatted message: the game text with the query text, bounded at 255.
            ASSERT_EQ(bounded.size(), 1u);
            EXPECT_EQ(bounded[0], (std::vector<std::uint32_t>{255, 0x7000000u + c.text, kTexts + 0x8000}));
            bounded.clear();
        }
        // While it closes the menu answers its result: 4 hands over, 2 closes.
        if (c.closing) {
            // A hand-over stores nothing more; a close shuts the menu, or
            // with the menu already shut the list's frame is counted.
            const std::uint32_t counter = f.u32(kObj + kCounter);
            const auto closing = test_support::GuestDiff::writable(f.memory);
            const std::uint32_t next = menu_frame({});
            test_support::GuestWrites closed;
            if (c.result == 2) {
                if (c.open_after) closed.u8(kObj + kMenuOpen, 0);
                else closed.u32(kObj + kCounter, counter + 1);
            }
            EXPECT_TRUE(closing.wrote(closed));
            EXPECT_EQ(next, c.result == 4 ? 4u : 0u);
            if (c.result == 2) {
                EXPECT_EQ(f.u8(kObj + kMenuOpen), 0u);
            }
        }
    }
    f.put32(kGame, 0);
    // Up and down move the list's selection and take it.
    f.put8(kObj + kMenuOpen, 1);
    f.put8(kObj + kMenuClosing, 0);
    f.stand_in(0x4ED2A0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, x.u32(c.ecx) + 1);
        return 0u;
    });
    f.put32(kObj + kActionList, 4);
    f.put32(kObj + kMenuResult, 0xA5A5A5A5);
    rest(kObj);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({4});
    // The list's selection stepped (the rig's step) and taken.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(kObj + kActionList, 5).u32(kObj + kSelection, 5)));
    rest(kObj);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    menu_frame({1});
    // Cancel closes with the result 2.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(kObj + kMenuResult, 2).u8(kObj + kMenuClosing, 1)));
}

// ---- Both screens from their factories -------------------------------------------------

TEST_F(NetListBulk, BothScreensFromTheirFactoriesHandOverSideways) {
    constexpr std::uint32_t kHeap = 0x0C000000, kSuspend32 = 0x0B3F0000, kDisplay33 = 0x0B3F0010;
    f.block(kHeap, 0x10000);
    f.stand_in(kSuspend32, 0);
    f.image_routine(kDisplay33, vlrx86::tr_bulk::V_5cdd84_3);
    f.image32(0x5CDD20, {0x4E3BA0, 0x4E3BC0, 0x4E4150, 0x4E4060, kSuspend32, kInput});
    f.image32(0x5CDD84, {0x4E4D40, 0x4E4D60, 0x4E5330, kDisplay33, 0x4E4700, kInput});
    f.put32(kGame, kLobby);
    struct Rig {
        TranslatedFixture* f;
        std::vector<std::uint32_t> sizes;
        std::uint32_t next = kHeap;
    } rig{&f, {}};
    driving::PcFactoryServices services;
    services.user = &rig;
    services.allocate = [](void* user, std::uint32_t, std::uint32_t size) {
        auto& r = *static_cast<Rig*>(user);
        r.sizes.push_back(size);
        const std::uint32_t at = r.next;
        r.next += 0x8000;
        return at;
    };
    services.construct = [](void* user, std::uint32_t constructor, std::uint32_t handle) {
        return static_cast<Rig*>(user)->f->run(constructor, handle, {}).eax;
    };
    const struct {
        std::uint32_t (*factory)(const driving::PcFactoryServices&);
        std::uint32_t kind, size, next;
    } screens[] = {{driving::object_factory_442170, 32, 17548, 33}, {driving::object_factory_4421d0, 33, 17564, 32}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.kind);
        f.calls.clear();
        // The block the allocator will hand over holds a pattern, so the
        // constructor's every store shows.
        for (std::uint32_t i = 0; i < s.size; ++i) f.put8(rig.next + i, 0xA5);
        const std::uint32_t block = rig.next;
        auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        const std::uint32_t obj = s.factory(services);
        ASSERT_EQ(obj, block);
        EXPECT_EQ(rig.sizes.back(), s.size);
        // The kind's table, the kind, the leave byte and code, and every
        // widget record built at rest; the windows, texts and list are their
        // constructors' (stood in) to build.
        test_support::GuestWrites built;
        built.u32(obj, s.kind == 32 ? 0x5CDD20 : 0x5CDD84).u32(obj + 8, s.kind).u8(obj + kLeaving, 0).u32(obj + kLeaveCode, 2);
        for (std::uint32_t a : widget_records(obj)) widget_at_rest(built, a);
        EXPECT_TRUE(diff->wrote(built));
        lay_out(obj);
        const std::uint32_t vtable = f.u32(obj);
        auto slot = [&](std::uint32_t offset, std::vector<std::uint32_t> args = {}) {
            return f.run(f.u32(vtable + offset), obj, args);
        };
        sessions(0);
        f.put32(kReceivedCount, 0);
        EXPECT_EQ(slot(4).eax & 0xFF, 1u);
        // Scripted entries, then frames: sliding in, browsing, a step down, sideways.
        f.put32(kReceivedCount, 4);
        for (std::uint32_t n = 0; n < 4; ++n) put_entry(n, "entry " + std::to_string(n), "p" + std::to_string(n), 1);
        if (s.kind == 32) f.put32(obj + kCount, 4);
        actions = {4, 5};
        std::vector<std::uint32_t> results;
        for (int i = 0; i < 7; ++i) {
            results.push_back(slot(8).eax);
            slot(12);
        }
        EXPECT_EQ(results, (std::vector<std::uint32_t>{0, 0, 0, 0, 4, 4, 4}));
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(f.u32(obj + 4), s.next);
        EXPECT_EQ(f.u32(obj + kCursor), 1u);
        const auto labels = prints(obj + kRows);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), (std::pair<std::uint32_t, std::string>{kPlainFormat, "entry 0"}));
        // Each kind's display, kind 33's the image-placed one, drew its markers.
        EXPECT_FALSE(f.calls_to(kWidgetDraw).empty());
        f.calls.clear();
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        const auto r = slot(0, {1});
        EXPECT_EQ(r.removed, 4u);
        // The base table on the screen, its two windows and their texts and
        // the rows' two texts (the widget records at rest already); freed by
        // the stood-in free, its bytes kept; the chain word as it began.
        test_support::GuestWrites taken_down;
        taken_down.u32(obj, 0x5C18C8);
        window_teardown(taken_down, obj + kListWindow);
        window_teardown(taken_down, obj + kMenuWindow);
        for (std::uint32_t r0 = 0; r0 < 3; ++r0) taken_down.u32(row(obj, r0), 0x5C18C8).u32(row(obj, r0) + 0x48C, 0x5C18C8);
        EXPECT_TRUE(diff->wrote(taken_down));
        EXPECT_EQ(only(0x5801A7, 1), (std::vector<Logged>{{0x5801A7, f.calls_to(0x5801A7)[0].ecx, {obj}}}));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
