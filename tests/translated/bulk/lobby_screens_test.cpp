// The gate screen's slots, the saved login screen and its confirmation box,
// and the lobby login screen, as the game's routines over synthetic guest
// objects.
#include "lobby_screens_fixture.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace lobby_rig;

constexpr std::uint32_t kHosting = 0x84B21C, kServiceUp = 0x7D68CA, kLobbyState = 0x7D68D8, kHostKind = 0x63AA6C;
constexpr std::uint32_t kService = 0x83612C, kServiceRequested = 0x7D68C9;

class LobbyScreensBulk : public LobbyRig {
protected:
    void SetUp() override {
        LobbyRig::SetUp();
        f.stand_in(0x48F8E0, 0);
        // The list's first word is its cursor; the moves and the store act on it.
        f.stand_in(0x4F1CE0, 4, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, c.args[0]);
            return c.args[0];
        });
        f.stand_in(0x4ED2A0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, fx.u32(c.ecx) + 1);
            return 0u;
        });
        f.stand_in(0x4ED250, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.ecx, fx.u32(c.ecx) - 1);
            return 0u;
        });
    }
    // The texts the label text setter was given, as they stood at the call.
    std::vector<std::pair<std::uint32_t, std::string>> label_texts;
    void watch_labels() {
        f.stand_in(0x4EDCF0, 4, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            label_texts.push_back({c.ecx, guest_text(fx, c.args[0])});
            return 0u;
        });
    }
    // The window messages shown: (text id, number or -1).
    std::vector<std::pair<std::uint32_t, std::int32_t>> hints() const {
        std::vector<std::pair<std::uint32_t, std::int32_t>> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == 0x48CA40)
                out.push_back({c.args[1] - 0x7000000, static_cast<std::int32_t>(c.args[2])});
        return out;
    }
};

// The gate list fill's record over a gate object: the profile count, the
// cursor on the first entry and the entry count.
void gate_list_filled(test_support::GuestWrites& w, std::uint32_t gate, std::uint32_t names, std::uint32_t entries) {
    w.u32(gate + 0x34, names).u32(gate + 0x38, 0).u32(gate + 0x3C, entries);
}
// A text widget destroyed: a bare frontend widget, the base's table its word.
void widget_destroyed(test_support::GuestWrites& w, std::uint32_t at) { w.u32(at, kBaseVtable); }
// A frontend window destroyed: itself and its four text widgets bare widgets.
using test_support::kWindowTexts;
void window_destroyed(test_support::GuestWrites& w, std::uint32_t at) { test_support::window_ended(w, at, kBaseVtable); }
// The window and its text widgets as built: each its own table, so that
// each destruction shows.
void window_built(TranslatedFixture& f, std::uint32_t at) {
    f.put32(at, kWindowTable);
    for (std::uint32_t o : kWindowTexts) f.put32(at + o, kTextTable);
}

// ---- Gate screen ------------------------------------------------------------------------

constexpr std::uint32_t kGateList = kScreen + 0x38, kGateWindow = kScreen + 0x500, kGateCaption = kScreen + 0x74;

TEST_F(LobbyScreensBulk, GateInitCountsTheNamesBeforeTheFillAndFitsTheWindow) {
    const struct {
        std::uint32_t names, rows;
        float step;
        std::uint32_t entries, height;
    } cases[] = {
        {0, 1, 18.5f, 4, 98},       // four entries with no saved name
        {3, 8, 18.5f, 8, 228},      // 148 rows high
        {8, 8, 7.4875f, 13, 139},   // a product of 59.9 is cut to 59
        {5, 2, -0.25f, 10, 80},     // toward zero
        {1, 1, 3.0e9f, 6, 0x50},    // out of a word's range: 0x80000000, and 80 in the low half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        f.calls.clear();
        f.put32(kScreen, 0x5CDA88);
        f.put32(kGateWindow, kWindowTable);
        f.put32(kGateCaption, kTextTable);
        f.put32(kScreen + 0x17B0, 0xA5A5A501);  // the leaving byte and the three bytes behind it
        f.put32(kScreen + 0x17B4, 0x5A5A5A5A);  // the result word, which the init leaves
        f.put32(kScreen + 0x34, 77);
        f.put32(kGateList, 0xA5A5A5A5);      // the cursor, which the fill puts on the first entry
        f.put32(kGateList + 4, 0x5A5A5A5A);  // the entry count
        f.memory.put16(kGateWindow + 0x38, 0xA5A5);
        f.put32(0x98AB18, c.names);
        f.put32(0x628074, f32(c.step));
        rows_shown = c.rows;
        std::uint32_t count_at_fill = 0xFFFF;
        f.stand_in(0x438900, 4, [&](TranslatedFixture& fx, const PcRaceCall&) {
            EXPECT_EQ(fx.u32(kScreen + 0x34), 0u);  // cleared before the names are copied
            return 0u;
        });
        f.stand_in(0x4DED80, 0, [&](TranslatedFixture& fx, const PcRaceCall& call) {
            count_at_fill = fx.u32(call.ecx + 0x34);
            auto bytes = fx.read(call.ecx, 6072);
            driving::PcFrontendGateList list;
            driving::frontend_gate_list_initialize_4ded80(driving::Bytes(bytes.data(), bytes.size()), count_at_fill,
                                                          list);
            fx.write(call.ecx, bytes);
            return 0u;
        });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DEFE0, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(count_at_fill, c.names);
        // The leaving byte, the window's height and the fill's record over
        // the object's bytes (the count the init stored with it).
        test_support::GuestWrites w;
        w.u8(kScreen + 0x17B0, 0).u16(kGateWindow + 0x38, static_cast<std::uint16_t>(c.height));
        gate_list_filled(w, kScreen, c.names, c.entries);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x438900, 1), (std::vector<Logged>{{0x438900, 0x98AB00, {0x659952}}}));
        EXPECT_EQ(only(0x440F70, 3), (std::vector<Logged>{{0x440F70, kOwner, {1, 30, 7}}}));
        ASSERT_EQ(only(0x48F280, 4).size(), 1u);
        EXPECT_EQ(only(0x48F280, 4)[0].args, (std::vector<std::uint32_t>{kGateCaption, 0x5CDAA0, 0, 0xFFFFFFFF}));
        EXPECT_EQ(only(0x48E530, 2), (std::vector<Logged>{{0x48E530, kGateCaption, {f32(160.0f), f32(240.0f)}}}));
        EXPECT_EQ(only(0x48EF40, 1), (std::vector<Logged>{{0x48EF40, kGateCaption, {10}}}));
        EXPECT_EQ(only(0x48EED0, 1), (std::vector<Logged>{{0x48EED0, kGateCaption, {255}}}));
        EXPECT_EQ(only(0x48D0C0, 9)[0].args[0], 0x7000000u + 921);
        EXPECT_EQ(only(0x48D0C0, 9)[0].args[7], 8u);
        EXPECT_EQ(only(0x48CB00, 3)[0].args[2], f32(0.15f));
        EXPECT_EQ(only(0x440EA0, 8),
                  (std::vector<Logged>{{0x440EA0, kOwner, {4, 661, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662}}}));
        EXPECT_EQ(only(0x442F20, 2), (std::vector<Logged>{{0x442F20, kOwner, {0, 0}}}));
        EXPECT_EQ(ecx_of(slot(kTextSlot, 1)), (std::vector<std::uint32_t>{kGateCaption}));
    }
}

TEST_F(LobbyScreensBulk, GateDisplayDrawsTheListOnlyWhileTheWindowRestsAndTheScreenStays) {
    const struct {
        std::uint8_t leaving, busy;
        bool list;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.leaving) << int(c.busy));
        f.calls.clear();
        f.put32(kGateWindow, kWindowTable);
        f.put8(kScreen + 0x17B0, c.leaving);
        f.put8(kGateWindow + 0x12A4, c.busy);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DEEA0, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the display only draws";
        std::vector<std::uint32_t> want = {slot(kWindowSlot, 2), slot(kWindowSlot, 3)};
        if (c.list) want.push_back(0x4ED3E0);
        EXPECT_EQ(steps(), want);
        if (c.list) { EXPECT_EQ(f.calls.back().ecx, kGateList); }
    }
}

TEST_F(LobbyScreensBulk, GateSuspendAndLeaveStepEmptyTheListFirst) {
    f.put32(kGateWindow, kWindowTable);
    f.put32(0x696FF0, f32(-400.0f));
    f.put32(0x696FF4, f32(12.0f));
    f.put32(kScreen + 0x17B0, 0xA5A5A500);  // the leaving byte clear, the bytes behind it set
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DEEE0, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the suspend only calls";
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{slot(kWindowSlot, 4), 0x4EDA60, 0x441130}));
    EXPECT_EQ(f.calls.back().ecx, kOwner);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DEF10, kScreen, {});
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x4EDA60, 0x48CB00}));
    EXPECT_EQ(only(0x48CB00, 3), (std::vector<Logged>{{0x48CB00, kGateWindow, {f32(-400.0f), f32(12.0f), f32(0.15f)}}}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x17B0, 1)));
}

TEST_F(LobbyScreensBulk, GateDeletingDestructorClosesTheWindowBeforeDestroyingIt) {
    for (std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        f.put32(kScreen, 0x5CDA88);
        window_built(f, kGateWindow);
        f.put32(kGateCaption, kTextTable);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DEFC0, kScreen, {flags});
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        // The screen, its window with the window's texts and the caption
        // left bare widgets (the list's destructor only called); the
        // exception chain as it was.
        test_support::GuestWrites w;
        widget_destroyed(w, kScreen);
        window_destroyed(w, kGateWindow);
        widget_destroyed(w, kGateCaption);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
        std::vector<std::uint32_t> want = {slot(kWindowSlot, 4), 0x4EDAB0};
        if (flags) want.push_back(kFree);
        EXPECT_EQ(steps(), want);
        EXPECT_EQ(ecx_of(0x4EDAB0), (std::vector<std::uint32_t>{kGateList}));
    }
}

// The guest gate object and the native gate record share one layout: the
// native control, handed the bytes the bulk set's init and leave step left,
// moves over the filled list and reports the chosen entry's class.
TEST_F(LobbyScreensBulk, GateObjectBytesDriveTheNativeGateControl) {
    const struct {
        std::uint32_t names, moves, result, next;  // next 0: the next-screen word untouched
        std::uint32_t entries;                     // the fill's entry count
    } cases[] = {
        {3, 2, 2, 0, 8},    // a saved name
        {3, 5, 4, 30, 8},   // class 2
        {3, 6, 4, 30, 8},   // class 3
        {3, 7, 4, 29, 8},   // class 4: the saved login screen
        {0, 1, 4, 30, 4},   // with no names, entries 1 and 2 are the classes 2 and 3
        {0, 2, 4, 30, 4},
        {0, 3, 0, 0, 4},    // entry 3 is disabled then: the third move wraps to entry 0
        {8, 10, 4, 30, 13}, // entry 10 is disabled with eight names: the tenth move lands on 11
        {8, 11, 4, 29, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names << " names, " << c.moves << " moves");
        f.calls.clear();
        f.put32(kScreen, 0x5CDA88);
        f.put32(kGateWindow, kWindowTable);
        f.put32(kGateCaption, kTextTable);
        f.put32(kScreen + 4, 0);
        f.put32(kScreen + 0x17B4, 0);
        f.put32(0x98AB18, c.names);
        f.put8(kScreen + 0x17B0, 1);
        f.put32(kScreen + 0x34, 77);
        f.put32(kGateList, 0xA5A5A5A5);
        f.put32(kGateList + 4, 0x5A5A5A5A);
        f.memory.put16(kGateWindow + 0x38, 0xA5A5);
        driving::PcFrontendGateList list;
        f.stand_in(0x4DED80, 0, [&](TranslatedFixture& fx, const PcRaceCall& call) {
            auto bytes = fx.read(call.ecx, 6072);
            driving::frontend_gate_list_initialize_4ded80(driving::Bytes(bytes.data(), bytes.size()),
                                                          fx.u32(call.ecx + 0x34), list);
            fx.write(call.ecx, bytes);
            return 0u;
        });
        auto diff = test_support::GuestDiff::writable(f.memory);
        ASSERT_EQ(f.run(0x4DEFE0, kScreen, {}).eax & 0xFF, 1u);
        // The init as the gate init row states it: three rows shown, so 135 high.
        test_support::GuestWrites w;
        w.u8(kScreen + 0x17B0, 0).u16(kGateWindow + 0x38, 135);
        gate_list_filled(w, kScreen, c.names, c.entries);
        EXPECT_TRUE(diff.wrote(w));
        auto gate = f.read(kScreen, 6072);
        const driving::Bytes bytes(gate.data(), gate.size());
        for (std::uint32_t i = 0; i < c.moves; ++i)
            EXPECT_EQ(driving::frontend_gate_control_4df120(bytes, 4, true, false, 0, &list), 0u);
        f.write(kScreen, gate);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DEF10, kScreen, {});  // the leave step: the list goes, the leaving byte is set
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x17B0, 1)));
        gate = f.read(kScreen, 6072);
        const driving::Bytes left(gate.data(), gate.size());
        EXPECT_EQ(driving::frontend_gate_control_4df120(left, 12, true, false, 0, &list), c.result);
        EXPECT_EQ(left.u32(0x17B4), c.result);
        EXPECT_EQ(left.u32(4), c.next);
    }
}

// ---- Saved login screen ----------------------------------------------------------------

constexpr std::uint32_t kSavedList = kScreen + 0x34, kSavedWindow = kScreen + 0x74, kBox = kScreen + 0x1324,
                        kBoxWindow = kScreen + 0x1360;

TEST_F(LobbyScreensBulk, SavedLoginInitAddsTheCountedNamesAndNoSlotPastTheBuffer) {
    const struct {
        std::uint32_t count, added, rows, height;
    } cases[] = {
        {0, 0, 1, 98},           // no names: the row limit reports one row
        {3, 3, 4, 154},
        {8, 8, 8, 228},
        {20, 16, 8, 228},        // the buffer holds sixteen slots: the 17th is never read
        {0x80000000, 0, 1, 98},  // a negative count adds nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        f.calls.clear();
        f.put32(kSavedWindow, kWindowTable);
        f.put8(kScreen + 0x2710, 1);
        f.put8(kScreen + 0x2718, 1);
        f.put32(kScreen + 0x70, 0xA5A5A5A5);
        f.put32(kScreen + 0x2714, 2);  // the word the constructor left, which no init touches
        f.put8(kSavedList + 0x13, 0xA5);
        f.put8(kSavedList + 0x15, 0);
        f.memory.put16(kSavedWindow + 0x38, 0x5A5A);
        f.put32(0x98AB18, c.count);
        rows_shown = c.rows;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DF4E0, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // The count, both bytes cleared, the list's highlight and scroll
        // marker bytes and the window's height.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kScreen + 0x70, c.count)
                                   .u8(kScreen + 0x2710, 0)
                                   .u8(kScreen + 0x2718, 0)
                                   .u8(kSavedList + 0x13, 0)
                                   .u8(kSavedList + 0x15, 1)
                                   .u16(kSavedWindow + 0x38, static_cast<std::uint16_t>(c.height))));
        const auto adds = only(0x4ED160, 2);
        ASSERT_EQ(adds.size(), c.added);
        for (std::uint32_t i = 0; i < c.added; ++i) {
            EXPECT_EQ(adds[i], (Logged{0x4ED160, kSavedList, {0x659952 + 16 * i, 0}}));
        }
        EXPECT_EQ(only(0x4ECFB0, 5), (std::vector<Logged>{{0x4ECFB0, kSavedList, {0x5CDAAC, f32(203.0f), 1, 1, 8}}}));
        EXPECT_EQ(only(0x4ED8A0, 2)[0].args, (std::vector<std::uint32_t>{f32(100.0f), f32(50.0f)}));
        EXPECT_EQ(only(0x4ED8C0, 1)[0].args[0], 8u);
        EXPECT_EQ(only(0x440EA0, 2)[0].args, (std::vector<std::uint32_t>{4, 687}));
        EXPECT_TRUE(only(0x48CB00, 3).empty());  // the window opens in place
    }
}

TEST_F(LobbyScreensBulk, SavedLoginJoinStepIndexesBothTablesWithTheCursor) {
    for (std::uint32_t cursor : {0u, 3u, 7u}) {
        SCOPED_TRACE(cursor);
        f.calls.clear();
        f.put32(kSavedList, cursor);
        f.put32(kLobbyState, 0);
        std::uint32_t state_at_start = 99;
        f.stand_in(0x435D60, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            state_at_start = fx.u32(kLobbyState);
            return 0u;
        });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DF660, kScreen, {}).eax, 0u);
        EXPECT_EQ(state_at_start, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kLobbyState, 5))) << "the cursor kept";
        EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x435D60, 0x4390B0}));
        EXPECT_EQ(only(0x435D60, 0)[0].ecx, 0x98A650u);
        EXPECT_EQ(only(0x4390B0, 4),
                  (std::vector<Logged>{{0x4390B0, 0x98AB70, {2, 0x7C205C + 16 * cursor, 0x7C20DC + 8 * cursor, 0}}}));
    }
}

TEST_F(LobbyScreensBulk, SavedLoginDisplayDrawsNothingWhileLeavingAndTheBoxOnlyWhenShown) {
    const struct {
        std::uint8_t leaving, box;
        std::vector<std::uint32_t> calls;
    } cases[] = {
        {1, 1, {}},
        {1, 0, {}},
        {0, 0, {0x4ED3E0, slot(kWindowSlot, 2), slot(kWindowSlot, 3)}},
        {0, 1, {0x4ED3E0, slot(kWindowSlot, 2), slot(kWindowSlot, 3), 0x4ED3E0, slot(kWindowSlot, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.leaving) << int(c.box));
        f.calls.clear();
        f.put32(kSavedWindow, kWindowTable);
        f.put32(kBoxWindow, kWindowTable);
        f.put8(kScreen + 0x2710, c.leaving);
        f.put8(kScreen + 0x2718, c.box);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DFA60, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the display only draws";
        EXPECT_EQ(steps(), c.calls);
        if (c.box && !c.leaving) {
            EXPECT_EQ(ecx_of(0x4ED3E0), (std::vector<std::uint32_t>{kSavedList, kBox}));
            EXPECT_EQ(f.calls.back().ecx, kBoxWindow);
        }
    }
    // The suspend hides the box and lets both lists and windows go; the
    // leave step empties the list and latches the transition.
    f.calls.clear();
    f.put8(kScreen + 0x2718, 1);
    f.put8(kScreen + 0x2710, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DFAB0, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x2718, 0)));
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x4EDA60, slot(kWindowSlot, 4), 0x4EDA60, slot(kWindowSlot, 4)}));
    EXPECT_EQ(ecx_of(0x4EDA60), (std::vector<std::uint32_t>{kSavedList, kBox}));
    f.calls.clear();
    f.put8(kScreen + 0x2718, 1);  // the box-shown byte, which the leave step keeps
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DF6A0, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x2710, 1)));
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x4EDA60, 0x441130}));
}

TEST_F(LobbyScreensBulk, ConfirmationBoxStartsOnItsSecondAnswer) {
    f.put32(kBoxWindow, kWindowTable);
    f.put32(kBoxWindow + 0x12AC, 40);
    f.put32(0x6281E8, f32(6.5f));
    f.put32(kBox, 0xA5A5A5A5);
    f.put8(kBox + 0x12, 0x5A);
    f.put8(kBox + 0x13, 0xA5);
    f.put8(kBox + 0x14, 0x5A);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4DF6C0, kBox, {0x0B0F0000});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    // The cursor on the second answer (through the word store) and the
    // highlight byte.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kBox, 1).u8(kBox + 0x13, 0)));
    const auto open = only(0x48D0C0, 9);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].args[0], kNoText);
    EXPECT_EQ(open[0].args[1], 0x0B0F0000u);
    EXPECT_EQ(open[0].args[7], 10u);
    EXPECT_EQ(only(0x48CEF0, 2), (std::vector<Logged>{{0x48CEF0, kBoxWindow, {1, 25}}}));
    EXPECT_EQ(only(0x4ECFB0, 5), (std::vector<Logged>{{0x4ECFB0, kBox, {0, f32(203.0f), 1, 0, 0}}}));
    EXPECT_EQ(only(0x4ED8A0, 2)[0].args, (std::vector<std::uint32_t>{f32(100.0f), f32(46.5f)}));
    EXPECT_EQ(only(0x4ED8C0, 1)[0].args[0], 11u);
    EXPECT_EQ(only(0x4ED160, 2), (std::vector<Logged>{{0x4ED160, kBox, {0x7000000 + 497, 0}},
                                                       {0x4ED160, kBox, {0x7000000 + 498, 0}}}));
    EXPECT_EQ(ecx_of(slot(kWindowSlot, 1)), (std::vector<std::uint32_t>{kBoxWindow}));
}

TEST_F(LobbyScreensBulk, ConfirmationBoxStepAnswers) {
    const struct {
        std::uint32_t cursor, code, answer, cursor_after;
    } cases[] = {
        {1, 0, 2, 1},  // confirm without a move: the second answer
        {0, 0, 1, 0},  {0, 1, 2, 0}, {1, 1, 2, 1},  // cancel answers 2 on either entry
        {1, 2, 0, 0},  {0, 4, 0, 1},                // the moves
        {1, 3, 0, 1},  {1, 5, 0, 1}, {1, 12, 0, 1}, {1, 0xFFFFFFFF, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor << " code " << c.code);
        f.calls.clear();
        f.put32(kBoxWindow, kWindowTable);
        f.put32(kBox, c.cursor);
        f.put32(kBox + 4, 2);  // the two answers
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DF7B0, kBox, {c.code});
        EXPECT_EQ(r.eax, c.answer);
        EXPECT_EQ(r.removed, 4u);
        test_support::GuestWrites w;
        if (c.cursor_after != c.cursor) w.u32(kBox, c.cursor_after);
        EXPECT_TRUE(diff.wrote(w)) << "the cursor alone, by the moves";
        EXPECT_EQ(f.calls.front().address, slot(kWindowSlot, 2));
    }
}

// ---- Lobby login screen ------------------------------------------------------------------

constexpr std::uint32_t kLoginList = kScreen + 0x38, kKeys = kScreen + 0x74, kLoginWindow = kScreen + 0x780,
                        kNameLabel = kScreen + 0x1A30, kPasswordLabel = kScreen + 0x1ABC, kName = kScreen + 0x1B48,
                        kPassword = kScreen + 0x1B58, kNameEntry = kScreen + 0x1B61,
                        kPasswordEntry = kScreen + 0x1B62, kClosed = kScreen + 0x1B63, kStep = kScreen + 0x1B64;

class LobbyLoginBulk : public LobbyScreensBulk {
protected:
    void SetUp() override {
        LobbyScreensBulk::SetUp();
        f.put32(kScreen, 0x5CDB44);
        f.put32(kLoginWindow, kWindowTable);
        f.put32(kKeys, kKeyboardTable);
        f.put32(kStep, 2);
    }
    void fields(const std::string& name, const std::string& password) {
        f.write(kName, std::vector<std::uint8_t>(25, 0));
        put_text(kName, name);
        put_text(kPassword, password);
    }
    // The fields with every byte past their texts' ends set, so that a
    // field's zero fill shows, and a store past the field too.
    void filled_fields(const std::string& name, const std::string& password) {
        f.write(kName, std::vector<std::uint8_t>(25, 0xA5));
        put_text(kName, name);
        put_text(kPassword, password);
    }
    // A text as a field of n bytes holds it: zero-padded.
    static std::vector<std::uint8_t> padded(const std::string& s, std::size_t n) {
        std::vector<std::uint8_t> b(s.begin(), s.end());
        b.resize(n, 0);
        return b;
    }
};

TEST_F(LobbyLoginBulk, InitEmptiesBothFieldsAndAddsTheJoiningOrHostingRows) {
    for (std::uint8_t hosting : {0, 1}) {
        SCOPED_TRACE(int(hosting));
        f.calls.clear();
        label_texts.clear();
        watch_labels();
        filled_fields("Racer77", "pass99");
        f.put8(kClosed, 1);
        f.put8(kNameEntry, 1);
        f.put8(kPasswordEntry, 1);
        f.put32(kStep, 4);
        f.put32(kScreen + 0x34, 0xA5A5A5A5);
        f.put32(0x98AB18, 6);
        f.put32(kLoginList + 0x2C, 0);
        f.put32(kNameLabel, 0xA5A5A5A5);
        f.put32(kPasswordLabel, 0xA5A5A5A5);
        f.put8(kHosting, hosting);
        f.put32(0x697D74, f32(120.75f));
        f.put32(0x628074, f32(18.5f));
        f.put32(0x697D88, 180);
        f.put32(0x697D84, 0x1234);
        f.put32(kLoginWindow + 0x12AC, 70);
        f.put32(0x5CDB5C, f32(4.0f));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E0170, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // Both fields emptied with the byte after the password, the three
        // flags, the names counted, the list's word +0x2C and both labels'
        // layer 10 (through the word store); init keeps the login step.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .bytes(kName, padded("", 16))
                                   .bytes(kPassword, padded("", 9))
                                   .u8(kClosed, 0)
                                   .u8(kNameEntry, 0)
                                   .u8(kPasswordEntry, 0)
                                   .u32(kScreen + 0x34, 6)
                                   .u32(kLoginList + 0x2C, 0x1234)
                                   .u32(kNameLabel, 10)
                                   .u32(kPasswordLabel, 10)));
        EXPECT_EQ(label_texts, (std::vector<std::pair<std::uint32_t, std::string>>{{kNameLabel, ""},
                                                                                   {kPasswordLabel, ""}}));
        const std::uint32_t first = hosting ? 3 : 0;
        EXPECT_EQ(only(0x4ED9B0, 2), (std::vector<Logged>{{0x4ED9B0, kLoginList, {first, 0}},
                                                           {0x4ED9B0, kLoginList, {first + 1, 0}},
                                                           {0x4ED9B0, kLoginList, {first + 2, 0}}}));
        const auto open = only(0x48D0C0, 9);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].args[0], 0x7000000u + (hosting ? 981 : 922));
        EXPECT_EQ(open[0].args[1], 0x7000000u + (hosting ? 984 : 946));
        // Labels at 336 and the remembered y, truncated; the second a row below.
        EXPECT_EQ(only(0x4EDAF0, 5), (std::vector<Logged>{{0x4EDAF0, kNameLabel, {kNoText, 336, 120, 180, 0xFF3F474A}},
                                                           {0x4EDAF0, kPasswordLabel, {kNoText, 336, 139, 180, 0xFF3F474A}}}));
        EXPECT_EQ(only(0x4ED8A0, 2)[0].args, (std::vector<std::uint32_t>{f32(100.0f), f32(74.0f)}));
        EXPECT_EQ(only(0x48CEF0, 2)[0].args, (std::vector<std::uint32_t>{1, 68}));
        EXPECT_EQ(only(0x4687C0, 2), (std::vector<Logged>{{0x4687C0, kKeys, {f32(0.0f), f32(60.0f)}}}));
    }
}

TEST_F(LobbyLoginBulk, LabelsShowThePasswordMaskedAndTheyFollowTheWindow) {
    const struct {
        std::string password, shown;
    } cases[] = {{"", ""}, {"a", "#"}, {"abcde", "#####"}, {"abcdefg", "#######"}, {"abcdefgh", "########"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        f.calls.clear();
        label_texts.clear();
        watch_labels();
        f.write(kPassword, std::vector<std::uint8_t>(9, 0));
        put_text(kPassword, c.password);
        f.put32(kLoginWindow + 0x12AC, 90);
        f.put32(0x5CDB5C, f32(2.5f));
        f.put32(0x697D74, f32(-1.0f));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DFD10, kScreen, {});
        EXPECT_EQ(label_texts, (std::vector<std::pair<std::uint32_t, std::string>>{{kPasswordLabel, c.shown}}));
        // The name label's y alone: the masked text is built on the stack.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(0x697D74, 92.5f)));
        EXPECT_EQ(only(0x4EDCC0, 2), (std::vector<Logged>{{0x4EDCC0, kNameLabel, {336, 92}},
                                                           {0x4EDCC0, kPasswordLabel, {336, 111}}}));
        EXPECT_EQ(ecx_of(0x4EDB90), (std::vector<std::uint32_t>{kNameLabel, kPasswordLabel}));
    }
}

TEST_F(LobbyLoginBulk, ClearingTheNameEmptiesThePasswordsFirstByteAndLeavesItsLabel) {
    label_texts.clear();
    watch_labels();
    filled_fields("Racer77", "pass99");
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DFDE0, kScreen, {});
    // The 16 name bytes and the password's first byte.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kName, padded("", 16)).u8(kPassword, 0)));
    EXPECT_EQ(label_texts, (std::vector<std::pair<std::uint32_t, std::string>>{{kNameLabel, ""}}));
    label_texts.clear();
    filled_fields("Racer77", "pass99");
    f.put8(kPassword + 8, 9);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DFE10, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kPassword, padded("", 9)))) << "the name kept";
    EXPECT_EQ(label_texts, (std::vector<std::pair<std::uint32_t, std::string>>{{kPasswordLabel, ""}}));
}

TEST_F(LobbyLoginBulk, DisplayAndSuspend) {
    f.put8(kClosed, 1);
    f.put32(kLoginWindow + 0x12AC, 90);
    f.put32(0x5CDB5C, f32(2.5f));
    f.put32(0x697D74, f32(-1.0f));
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E0070, kScreen, {});
    EXPECT_TRUE(f.calls.empty());  // the closed list draws nothing at all
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    f.put8(kClosed, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E0070, kScreen, {});
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{0x4EDCC0, 0x4EDB90, 0x4EDCC0, kStrncpy, 0x4EDCF0, 0x4EDB90,
                                                   0x4ED3E0, slot(kWindowSlot, 3)}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(0x697D74, 92.5f))) << "the labels' y alone";
    f.calls.clear();
    filled_fields("Racer77", "pass99");
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4E0600, kScreen, {});
    // Both fields emptied, the byte after the password too.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kName, padded("", 16)).bytes(kPassword, padded("", 9))));
    EXPECT_EQ(steps(), (std::vector<std::uint32_t>{slot(kWindowSlot, 4), 0x4EDA60, slot(kKeyboardSlot, 4), 0x4EDCF0,
                                                   0x4EDCF0, 0x441130}));
}

TEST_F(LobbyLoginBulk, FieldChecksAndTheirHints) {
    const struct {
        std::string name, password;
        std::uint32_t row;
        std::uint8_t hosting;
        std::uint32_t name_check, password_check;
        std::pair<std::uint32_t, std::int32_t> hint;  // {0, 0}: none
    } cases[] = {
        {"Racer", "", 0, 0, 1, 1, {938, 6}},       // five characters
        {"Race r7", "", 0, 0, 2, 1, {939, -1}},    // a space
        {"Racer77", "", 0, 0, 0, 1, {937, -1}},
        {"", "", 0, 0, 1, 1, {943, 6}},
        {"", "pas", 1, 0, 1, 1, {941, 4}},
        {"", "pa ss", 1, 0, 1, 2, {942, -1}},
        {"", "pass", 1, 0, 1, 0, {940, -1}},
        {"", "", 1, 0, 1, 1, {944, 4}},
        {"Racer77", "pass", 2, 0, 0, 0, {945, -1}},
        {"Racer", "pass", 2, 0, 1, 0, {946, -1}},
        {"Racer", "pass", 2, 1, 1, 0, {984, -1}},
        {"Racer77", "pass", 2, 1, 0, 0, {984, -1}},
        {"Racer77", "pass", 1, 0, 0, 0, {940, -1}},
        {"Racer77", "pass", 3, 0, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "/" << c.password << " row " << c.row);
        f.calls.clear();
        fields(c.name, c.password);
        f.put32(kLoginList, c.row);
        f.put8(kHosting, c.hosting);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DFE40, kScreen, {}).eax, c.name_check);
        EXPECT_EQ(f.run(0x4DFE80, kScreen, {}).eax, c.password_check);
        f.calls.clear();
        f.run(0x4DFEC0, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the checks and the hint only read";
        const auto shown = hints();
        if (c.hint.first == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].first, c.hint.first);
            if (c.hint.second >= 0) { EXPECT_EQ(shown[0].second, c.hint.second); }
            EXPECT_EQ(only(0x48CA40, 1)[0].args[0], kLoginWindow);
        }
    }
}

TEST_F(LobbyLoginBulk, KeyboardAnswers) {
    enum Fields { kKept, kNameTyped, kPasswordTyped, kNameCleared, kPasswordCleared };
    const struct {
        std::uint8_t name_entry, password_entry;
        std::uint32_t code;
        Fields fields;
        bool closed;  // the keyboard switched off and both flags lowered
    } cases[] = {
        {1, 0, 0, kNameTyped, false},  // typing copies into the open field
        {1, 0, 3, kNameTyped, false},
        {0, 1, 5, kPasswordTyped, false},
        {1, 0, 1, kKept, true},         // accept keeps what was typed
        {1, 0, 2, kNameCleared, true},  // abandon empties the name and the first password byte
        {0, 1, 2, kPasswordCleared, true},
        {1, 0, 6, kKept, false},  // 6 and up mean nothing
        {0, 1, 0xFFFFFFFF, kKept, false},
        {0, 0, 0, kKept, false},  // no field open: nothing to copy into
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.name_entry) << int(c.password_entry) << " code " << c.code);
        f.calls.clear();
        filled_fields("Racer77", "pass99");
        put_text(kKeys + 0x5F4, "Typed12");
        f.put8(kNameEntry, c.name_entry);
        f.put8(kPasswordEntry, c.password_entry);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E00A0, kScreen, {c.code});
        EXPECT_EQ(r.removed, 4u);
        // The copies fill their field's 16 or 8 bytes; the clears take the
        // byte after the field too.
        test_support::GuestWrites w;
        if (c.fields == kNameTyped) w.bytes(kName, padded("Typed12", 16));
        if (c.fields == kPasswordTyped) w.bytes(kPassword, padded("Typed12", 8));
        if (c.fields == kNameCleared) w.bytes(kName, padded("", 16)).u8(kPassword, 0);
        if (c.fields == kPasswordCleared) w.bytes(kPassword, padded("", 9));
        if (c.closed && c.name_entry != 0) w.u8(kNameEntry, 0);
        if (c.closed && c.password_entry != 0) w.u8(kPasswordEntry, 0);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x468D70, 1).size(), c.closed ? 1u : 0u);
        if (c.closed) { EXPECT_EQ(only(0x468D70, 1)[0], (Logged{0x468D70, kKeys, {0}})); }
    }
}

TEST_F(LobbyLoginBulk, ControlCases) {
    const struct {
        const char* what;
        std::uint32_t row, code, step;
        std::uint8_t closed, service, hosting;
        std::uint32_t host_kind;
        std::string name, password;
        std::uint32_t result, step_after, state_after, next_after;
        std::uint8_t closed_after;
        std::vector<std::uint32_t> calls;  // of interest, in turn
    } cases[] = {
        {"confirm on the name row opens the keyboard", 0, 0, 2, 0, 0, 0, 0, "", "", 0, 2, 0, 0, 0,
         {slot(kKeyboardSlot, 1), 0x468780, 0x4687C0, 0x468870, 0x468D70}},
        {"OK with a short name only hints", 2, 0, 2, 0, 1, 0, 0, "Racer", "pass", 0, 2, 0, 0, 0, {0x48CA40}},
        {"OK while the service runs, hosting", 2, 0, 2, 0, 1, 1, 1, "Racer77", "pass", 0, 2, 7, 0, 1,
         {0x4EDA60, 0x4540A0}},
        {"OK while the service runs, joining", 2, 0, 2, 0, 1, 0, 1, "Racer77", "pass", 0, 1, 5, 0, 1,
         {0x4EDA60, 0x435D60, 0x4390B0}},
        // The event record's clear 0x48F8E0 runs within the set.
        {"OK with the service down asks for it", 2, 0, 2, 0, 0, 0, 1, "Racer77", "pass", 0, 0, 2, 0, 1,
         {0x4EDA60}},
        {"cancel", 1, 1, 2, 0, 0, 0, 0, "", "", 0, 4, 0, 22, 1, {0x4EDA60}},
        {"a closed list returns its step", 0, 12, 2, 1, 0, 0, 0, "", "", 2, 2, 0, 0, 0, {}},
        {"a closed list after a cancel returns 4", 0, 12, 4, 1, 0, 0, 0, "", "", 4, 4, 0, 0, 0, {}},
        {"host kind 3 leaves the lobby state", 2, 0, 2, 0, 1, 1, 3, "Racer77", "pass", 0, 2, 0, 0, 1,
         {0x4EDA60, 0x4540A0}},
        {"left does nothing", 1, 3, 2, 0, 0, 0, 0, "", "", 0, 2, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        fields(c.name, c.password);
        f.put32(kLoginList, c.row);
        f.put32(kStep, c.step);
        f.put8(kClosed, c.closed);
        f.put8(kServiceUp, c.service);
        f.put8(kHosting, c.hosting);
        f.put32(kHostKind, c.host_kind);
        f.put32(kLobbyState, 0);
        f.put32(kScreen + 4, 0);
        f.put8(kNameEntry, 0);
        f.put8(kPasswordEntry, 0);
        actions = {c.code};
        // The LAN service object's event, which its request clears.
        f.put32(kService + 4, 0xA5A5A5A5);
        f.put32(kService + 8, 0x5A5A5A5A);
        f.put32(kService + 12, 0x12345678);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E03A0, kScreen, {});
        EXPECT_EQ(r.eax, c.result);
        test_support::GuestWrites w;
        if (c.step_after != c.step) w.u32(kStep, c.step_after);
        if (c.state_after != 0) w.u32(kLobbyState, c.state_after);
        if (c.next_after != 0) w.u32(kScreen + 4, c.next_after);
        if (c.closed_after != c.closed) w.u8(kClosed, c.closed_after);
        if (c.row == 0 && c.code == 0 && c.closed == 0) w.u8(kNameEntry, 1);  // the name keyboard opened
        if (c.state_after == 2) {
            // The service requested: its event cleared, then its state 1;
            // its step 6 and the request flag (the service flag it lowers
            // is already 0 here).
            w.u32(kService + 4, 1).u32(kService + 8, 0).u32(kService + 12, 0xFFFFFFFF);
            w.u32(kService + 0x14, 6).u8(kServiceRequested, 1);
        }
        EXPECT_TRUE(diff.wrote(w));
        std::vector<std::uint32_t> seen;
        for (std::uint32_t a : steps())
            if (std::find(c.calls.begin(), c.calls.end(), a) != c.calls.end()) seen.push_back(a);
        EXPECT_EQ(seen, c.calls);
        EXPECT_EQ(only(kInput, 1)[0].args[0], 1u);
    }
}

// The login over frames: both fields typed, OK with the LAN service down,
// the session started the next frame and common.dat saved after it.
TEST_F(LobbyLoginBulk, LoginOverFrames) {
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        f.calls.clear();
        f.put32(kStep, 2);
        f.put8(kHosting, 0);
        f.put8(kServiceUp, 0);
        f.put32(kLobbyState, 0);
        f.put32(kScreen + 4, 0);
        f.put32(kLoginList, 0);  // the list's init puts its cursor on the first row
        // The LAN service object's event and step, which its request sets.
        f.put32(kService + 4, 0xA5A5A5A5);
        f.put32(kService + 8, 0x5A5A5A5A);
        f.put32(kService + 12, 0x12345678);
        f.put32(kService + 0x14, 0);
        f.put8(kServiceRequested, 0);
        ASSERT_EQ(f.run(0x4E0170, kScreen, {}).eax & 0xFF, 1u);
        std::string joined_name, joined_password;
        std::uint32_t state_at_lobby = 99;
        f.stand_in(0x435D60, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            state_at_lobby = fx.u32(kLobbyState);
            return 0u;
        });
        f.stand_in(0x4390B0, 16, [&](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, 0x98AB70u);
            EXPECT_EQ(c.args[0], 1u);
            joined_name = guest_text(fx, c.args[1]);
            joined_password = guest_text(fx, c.args[2]);
            return 0u;
        });
        f.stand_in(0x4164D0, 0, [saves](TranslatedFixture&, const PcRaceCall&) { return saves ? 1u : 0u; });
        // One frame and the whole difference it makes.
        auto frame = [&](std::vector<std::uint32_t> input, std::vector<std::uint32_t> typed,
                         const test_support::GuestWrites& want) {
            actions = input;
            keys = typed;
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const std::uint32_t eax = f.run(0x4E03A0, kScreen, {}).eax;
            EXPECT_TRUE(diff.wrote(want));
            return eax;
        };
        using W = test_support::GuestWrites;
        EXPECT_EQ(frame({0}, {}, W().u8(kNameEntry, 1)), 0u);  // the name row
        put_text(kKeys + 0x5F4, "Racer7");
        EXPECT_EQ(frame({}, {0}, W().bytes(kName, padded("Racer7", 16))), 0u);
        put_text(kKeys + 0x5F4, "Racer77");
        EXPECT_EQ(frame({}, {4}, W().bytes(kName, padded("Racer77", 16))), 0u);
        EXPECT_EQ(frame({}, {1}, W().u8(kNameEntry, 0)), 0u);  // accept
        EXPECT_EQ(text(kName), "Racer77");
        EXPECT_EQ(frame({4}, {}, W().u32(kLoginList, 1)), 0u);
        EXPECT_EQ(frame({0}, {}, W().u8(kPasswordEntry, 1)), 0u);  // the password row
        EXPECT_EQ(only(0x468780, 2).back().args, (std::vector<std::uint32_t>{4, 8}));
        put_text(kKeys + 0x5F4, "pass99");
        EXPECT_EQ(frame({}, {0}, W().bytes(kPassword, padded("pass99", 8))), 0u);
        EXPECT_EQ(frame({}, {1}, W().u8(kPasswordEntry, 0)), 0u);
        EXPECT_EQ(frame({4}, {}, W().u32(kLoginList, 2)), 0u);
        // OK, the LAN service down: the lobby state 2, the service asked for
        // (its event cleared and started, its step 6, the request flag), the
        // list closed and the login step 0.
        EXPECT_EQ(frame({0}, {},
                        W().u32(kLobbyState, 2)
                            .u32(kService + 4, 1)
                            .u32(kService + 8, 0)
                            .u32(kService + 12, 0xFFFFFFFF)
                            .u32(kService + 0x14, 6)
                            .u8(kServiceRequested, 1)
                            .u8(kClosed, 1)
                            .u32(kStep, 0)),
                  0u);
        EXPECT_TRUE(joined_name.empty());
        // The session starts: step 1 and the joining lobby state.
        EXPECT_EQ(frame({}, {}, W().u32(kStep, 1).u32(kLobbyState, 5)), 0u);
        EXPECT_EQ(state_at_lobby, 2u);
        EXPECT_EQ(joined_name, "Racer77");
        EXPECT_EQ(joined_password, "pass99");
        // common.dat: step 4 and the next screen 22; saved, the list opens again.
        W saved;
        saved.u32(kStep, 4).u32(kScreen + 4, 22);
        if (saves) saved.u8(kClosed, 0);
        EXPECT_EQ(frame({}, {}, saved), saves ? 4u : 0u);
        if (!saves) {
            EXPECT_EQ(frame({}, {}, W().u8(kClosed, 0)), 4u);  // the failed save still answers 4, a frame later
        }
        EXPECT_EQ(only(0x4164D0, 0).size(), 1u);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
