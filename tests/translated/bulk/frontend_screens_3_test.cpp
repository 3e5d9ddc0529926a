// The showroom's section titles, main menu, leave steps and item index, the
// title owner's teardown, release step and confirmation display, and the
// category and mission screens' teardowns and selection, as the game's
// routines over synthetic guest objects.
#include <initializer_list>
#include <limits>
#include <memory>

#include "frontend/frontend_requests.h"
#include "frontend/frontend_showroom.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;

constexpr std::uint32_t kVtable = 0x0B200000;  // a test vtable: slot 3 the window draw, slot 5 the input action
constexpr std::uint32_t kWindowDraw = 0x0B210000;
constexpr std::uint32_t kBaseVtable = 0x5C18C8, kFree = 0x5801A7, kReset = 0x465250, kConfigure = 0x465860;
constexpr std::uint32_t kSprites = 0x5CAE00;
constexpr std::uint32_t kMissionText = 16380;  // the mission screen's text widget

class Screens3Bulk : public ScreensRig {
protected:
    std::uint32_t chain_seen = 0, handler_seen = 0;  // fs:[0] and its handler while a teardown runs

    void SetUp() override {
        ScreensRig::SetUp();
        f.block(kVtable, 0x100);
        f.put32(kVtable + 12, kWindowDraw);
        f.put32(kVtable + 20, kInput);
        f.block(0x819000, 0x1000);  // the preview's word
        f.block(0x95B000, 0x1000);  // the menu audio byte
        f.block(0x780000, 0x1000);  // the mode word
        f.block(0x69E000, 0x1000);  // the mission screen's positions
        f.block(0x628000, 0x1000);  // the screen centre
        f.block(0x5CE000, 0x1000);  // the stage pictures
        std::vector<std::uint32_t> rows;
        for (std::uint32_t r = 0; r < 40; ++r) rows.insert(rows.end(), {0x440000 + r, 100 + r, 200 + r});
        f.image32(kSprites, rows);
        for (std::uint32_t a : {0x48DDA0u, 0x48E440u, 0x401030u, 0x4409C0u, 0x4C5440u, 0x4EDAB0u, 0x4E8A30u,
                                0x4E9BB0u})
            f.stand_in(a, 0);
        for (std::uint32_t a : {0x48DC10u, 0x48DC60u, 0x440DE0u}) f.stand_in(a, 4);
        f.stand_in(0x43F8F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x1234u; });
        f.stand_in(0x4C5440, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x5440000u + c.ecx - kScreen; });
        f.stand_in(kWindowDraw, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xD4Au; });
        f.stand_in(0x43F9E0, 0, [this](TranslatedFixture& fx, const PcRaceCall&) {
            chain_seen = fx.u32(kTib);
            handler_seen = fx.u32(chain_seen + 4);
            return 0u;
        });
    }
    // The configure words of every configure call to one resource.
    std::vector<std::vector<std::uint32_t>> configures(std::uint32_t resource) const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const Logged& l : only(kConfigure, 11))
            if (l.ecx == resource) out.push_back(l.args);
        return out;
    }
    std::vector<std::uint32_t> resets() const {
        std::vector<std::uint32_t> out;
        for (const Logged& l : only(kReset, 0)) out.push_back(l.ecx);
        return out;
    }
};

// The title owner's window and its four texts, whose own destructors put
// the base table back on the way down.
constexpr std::uint32_t kTitleWindow = 0x9BC;
constexpr std::uint32_t kTitleMembers[] = {kTitleWindow, kTitleWindow + 0x48, kTitleWindow + 0x4D4,
                                           kTitleWindow + 0x960, kTitleWindow + 0xDEC};
// The writes of a screen object's teardown: the base table on the object
// and on each member whose own destructor runs.
test_support::GuestWrites& base_tables(test_support::GuestWrites& w, std::uint32_t object,
                                       std::initializer_list<std::uint32_t> members) {
    w.u32(object, kBaseVtable);
    for (std::uint32_t m : members) w.u32(object + m, kBaseVtable);
    return w;
}
test_support::GuestWrites& title_owner_teardown(test_support::GuestWrites& w, std::uint32_t object) {
    base_tables(w, object, {});
    for (std::uint32_t m : kTitleMembers) w.u32(object + m, kBaseVtable);
    return w;
}

// ---- The deleting destructors ----------------------------------------------------------

TEST_F(Screens3Bulk, DeletingDestructorsDestroyFreeOnBitZeroAndRestoreTheChain) {
    const struct {
        std::uint32_t routine, flags;
    } cases[] = {{0x4D7240, 0}, {0x4D7240, 1}, {0x4E8F60, 1}, {0x4E9DC0, 0}, {0x4E9DC0, 3}};
    // The members whose own destructors put the base table back: the title
    // owner's window and its four texts, the mission screen's text widget.
    // Each holds another word first, so each store shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " flags " << c.flags);
        f.calls.clear();
        f.put32(kScreen, 0x12345678);
        for (std::uint32_t m : kTitleMembers) f.put32(kScreen + m, 0x12345678);
        f.put32(kScreen + kMissionText, 0x12345678);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {c.flags});
        test_support::GuestWrites writes;
        if (c.routine == 0x4D7240) title_owner_teardown(writes, kScreen);
        else if (c.routine == 0x4E9DC0) base_tables(writes, kScreen, {kMissionText});
        else base_tables(writes, kScreen, {});
        // The chain word ends as it began: its links live on the stack.
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(only(kFree, 1).size(), (c.flags & 1) ? 1u : 0u);
        if (c.flags & 1) {
            EXPECT_EQ(only(kFree, 1)[0].args[0], kScreen);
        }
    }
}

// ---- Showroom ----------------------------------------------------------------------

TEST_F(Screens3Bulk, SectionTitleStepsPlayTheBandAndTheRowInTheirOrder) {
    const std::uint32_t band = kScreen + 0x898, title = kScreen + 0x938, one = f32(1.0f), back = f32(-1.0f);
    const struct {
        std::uint32_t routine, row;
        std::vector<std::uint32_t> order;  // the resources reset, in turn
        std::uint32_t mode, speed;         // of the section title
        bool band_in;                      // the band retracts (in) or extends (out); none for the hold
        bool has_band;
    } cases[] = {
        {0x4D3DE0, 19, {band, title}, 1, one, true, true},
        {0x4D3E80, 20, {title}, 0, one, false, false},
        {0x4D3EE0, 21, {title, band}, 1, back, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {c.row});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the band and the title are their resources' to play
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, 0x970u);
        EXPECT_EQ(resets(), c.order);
        const std::vector<std::uint32_t> row = {0x440000 + c.row, 100 + c.row, 200 + c.row, 0, c.mode, 0, 0,
                                                one, one, c.speed, 0};
        ASSERT_EQ(configures(title).size(), 1u);
        EXPECT_EQ(configures(title)[0], row);
        if (!c.has_band) {
            EXPECT_TRUE(configures(band).empty());
            continue;
        }
        const std::vector<std::uint32_t> in = {0x44009A, 30, 0, 0, 1, 0, 0, one, one, back, 0};
        const std::vector<std::uint32_t> out = {0x44009A, 0, 30, 0, 1, 0, 0, one, one, one, 0};
        ASSERT_EQ(configures(band).size(), 1u);
        EXPECT_EQ(configures(band)[0], c.band_in ? in : out);
        EXPECT_EQ(only(0x465970, 0).size(), 2u);
    }
}

TEST_F(Screens3Bulk, MainMenuOpensTheSelectedSetUpAndStepsTheList) {
    const struct {
        std::uint32_t code, entry, result, phase;
        std::uint32_t list_call;  // 0x48DC10 or 0x48DC60, or 0
    } cases[] = {
        {0, 0, 1, 3, 0},  {0, 1, 1, 6, 0},  {0, 2, 1, 15, 0},     {0, 3, 1, 9, 0}, {0, 4, 1, 12, 0},
        {0, 5, 1, 1, 0},  // no set-up for entry 5: the phase stays and the answer is still 1
        {1, 0, 2, 2, 0},  {2, 3, 0, 1, 0x48DC10}, {4, 3, 0, 1, 0x48DC60}, {3, 3, 0, 1, 0}, {12, 3, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " entry " << c.entry);
        f.calls.clear();
        f.put32(kScreen, kVtable);
        // Phase 1 under a pattern, so a set-up phase stored narrower than
        // its word shows.
        constexpr std::uint32_t kPhaseOne = 0xA5A5A501;
        f.put32(kScreen + 0x37C, kPhaseOne);
        f.put32(kScreen + 0x380, c.entry);
        actions = {c.code};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D3F80, kScreen, {});
        // Only the phase moves: to the set-up's phase on a confirm, one on
        // for a cancel.
        test_support::GuestWrites writes;
        if (c.code == 1) writes.u32(kScreen + 0x37C, kPhaseOne + 1);
        else if (c.phase != 1) writes.u32(kScreen + 0x37C, c.phase);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.result);
        ASSERT_EQ(only(kInput, 1).size(), 1u);
        EXPECT_EQ(only(kInput, 1)[0].args[0], 1u);
        EXPECT_EQ(only(0x48DDA0, 0).size(), 1u);
        EXPECT_EQ(only(0x48DDA0, 0)[0].ecx, kScreen + 0x380);
        for (std::uint32_t a : {0x48DC10u, 0x48DC60u}) {
            const auto steps = only(a, 1);
            EXPECT_EQ(steps.size(), a == c.list_call ? 1u : 0u) << std::hex << a;
            if (!steps.empty()) {
                EXPECT_EQ(steps[0].ecx, kScreen + 0x380);
                EXPECT_EQ(steps[0].args[0], 0u);
            }
        }
    }
}

TEST_F(Screens3Bulk, LeaveStepsCloseTheirSubMenuAndReturnToPhaseZero) {
    const struct {
        std::uint32_t routine, row;
        std::vector<std::uint32_t> calls;  // the calls before the common tail, in turn
        bool word_cleared_first;           // the preview's word is 0 when the preview is suspended
    } cases[] = {
        {0x4D40C0, 21, {0x48C450, 0x48E440}, true},
        {0x4D4110, 24, {0x48E440}, false},
        {0x4D4140, 30, {0x401030, 0x48E440}, false},
        {0x4D4180, 33, {0x48C450, 0x48E440}, false},
        {0x4D41D0, 27, {0x48E440}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine);
        f.calls.clear();
        f.put32(kScreen + 0x37C, 0xA5A5A563);  // every byte set: a narrow store of phase 0 shows
        f.put32(0x819634, 0x77);
        std::uint32_t word_at_suspend = 0xFFFFFFFF;
        f.stand_in(0x48C450, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
            word_at_suspend = fx.u32(0x819634);
            return 0u;
        });
        const bool preview = c.routine == 0x4D40C0 || c.routine == 0x4D4180;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {});
        test_support::GuestWrites writes;
        writes.u32(kScreen + 0x37C, 0);
        if (preview) writes.u32(0x819634, 0);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 0u);
        std::vector<std::uint32_t> before;
        for (std::uint32_t a : addresses())
            if (a == 0x48C450 || a == 0x48E440 || a == 0x401030) before.push_back(a);
        EXPECT_EQ(before, c.calls);
        if (preview) {
            EXPECT_EQ(word_at_suspend, c.word_cleared_first ? 0u : 0x77u);
        }
        // The out step: the section title plays the step's row backwards.
        const auto title = configures(kScreen + 0x938);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0][0], 0x440000 + c.row);
        EXPECT_EQ(title[0][9], f32(-1.0f));
        if (c.routine == 0x4D4140) {
            EXPECT_EQ(only(0x401030, 1).at(0).args[0], 0u);
        }
        f.stand_in(0x48C450, 0);
    }
}

TEST_F(Screens3Bulk, ItemIndexTakesTheEntryTheOffsetOrTheRecordsItem) {
    const struct {
        std::uint32_t base, offset, entry, answer;
    } cases[] = {
        {207, 0, 3, 0}, {207, 0xFFFFFFFF, 3, 0}, {207, 40, 3, 0},  // no item whatever the offset
        {0, 0, 3, 3},   {40, 40, 3, 43},                          // the entry plus the offset
        {0xFFFFFFFF, 0xFFFFFFFF, 3, 0x3303},                      // the selected record's item number
        {0xFFFFFFFE, 0xFFFFFFFE, 0, 0x3300},
    };
    for (std::uint32_t i = 0; i < 30; ++i) f.put32(kScreen + 0x34 + 28 * i + 8, 0x3300 + i);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " offset " << c.offset);
        f.put32(kScreen + 0xBE0, c.base);
        f.put32(kScreen + 0x380, c.entry);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D4200, kScreen, {c.offset});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.eax, c.answer);
        EXPECT_EQ(r.removed, 4u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(Screens3Bulk, StripResourceResetIsTheResetOfTheStripsOwnResource) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4D3DD0, kScreen + 0x9D8, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kReset, kScreen + 0x9D8 + 0x18, {}}});
}

// ---- Title owner ---------------------------------------------------------------------

TEST_F(Screens3Bulk, TitleOwnerDestructorUndoesTheMembersInReverseOrder) {
    f.put32(kScreen, 0x55);
    for (std::uint32_t m : kTitleMembers) f.put32(kScreen + m, 0x12345678);
    // The sound flag byte the teardown clears holds a pattern, so its clear shows.
    f.put8(0x95B250, 0xA5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4D5C10, kScreen, {});
    test_support::GuestWrites writes;
    EXPECT_TRUE(diff.wrote(title_owner_teardown(writes, kScreen).u8(0x95B250, 0)));
    EXPECT_EQ(r.removed, 0u);
    EXPECT_NE(chain_seen, kEndOfChain);
    EXPECT_EQ(handler_seen, 0x590E42u);
    EXPECT_EQ(only(0x43F9E0, 1)[0].args[0], 0u);
    std::vector<std::uint32_t> resets_seen;
    for (const Logged& l : only(kReset, 0))
        if (l.ecx >= kScreen + 0x73C) resets_seen.push_back(l.ecx - kScreen);
    const std::vector<std::uint32_t> members = {0x1CAC, 0x8C0, 0x800, 0x740};
    EXPECT_EQ(resets_seen, members);
    ASSERT_EQ(only(0x4EDAB0, 0).size(), 1u);
    EXPECT_EQ(only(0x4EDAB0, 0)[0].ecx, kScreen + 0x1C6C);
    const auto labels = only(0x58165D, 4);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].args, (std::vector<std::uint32_t>{kScreen + 0x4AC, 140, 4, 0x49A650}));
}

TEST_F(Screens3Bulk, ReleaseStepEndsThePauseRestoresTheTokenAndReleasesTheSlots) {
    const struct {
        std::uint32_t menu, mode, pause, hand_over;
        bool resumes, token;
    } cases[] = {
        {3, 0, 0, 0, true, true},    // the pausing menu outside LAN play
        {3, 4, 0, 0, false, true},   // LAN play with no pause: left alone
        {1, 0, 1, 0, true, false},   // another menu holding the pause: ended, no token
        {3, 0, 1, 33, true, false},  // handing over to kind 33 keeps the token
        {1, 4, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << " mode " << c.mode << " pause " << c.pause);
        f.calls.clear();
        f.put32(kOwner + 0x218, c.menu);
        f.put32(0x780258, c.mode);
        f.put8(0x84B200, static_cast<std::uint8_t>(c.pause));
        f.put32(kScreen + 4, c.hand_over);
        // The pause byte's neighbours hold a pattern, so a store wider than
        // the byte shows.
        for (std::uint32_t a = 1; a < 4; ++a) f.put8(0x84B200 + a, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D5DB0, kScreen, {});
        // Only the pause byte, cleared where the events resume (a clear of
        // a byte already 0 cannot show).
        test_support::GuestWrites writes;
        if (c.resumes && c.pause != 0) writes.u8(0x84B200, 0);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, 0x5440000u + 0x8BC);
        EXPECT_EQ(only(0x4409C0, 0).size(), c.resumes ? 1u : 0u);
        const auto token = only(0x440DE0, 1);
        ASSERT_EQ(token.size(), c.token ? 1u : 0u);
        if (c.token) {
            EXPECT_EQ(token[0].ecx, kOwner);
            EXPECT_EQ(token[0].args[0], 0x1234u);
        }
        EXPECT_EQ(only(0x48E440, 0).at(0).ecx, kScreen + 0x34);
        std::vector<std::uint32_t> slots;
        for (const Logged& l : only(0x4C5440, 0)) slots.push_back(l.ecx - kScreen);
        EXPECT_EQ(slots, (std::vector<std::uint32_t>{0x73C, 0x7FC, 0x8BC}));
    }
}

TEST_F(Screens3Bulk, ConfirmationDisplayDrawsTheWindowOnlyWhileUndecided) {
    f.put32(kScreen + 0x9BC, kVtable);
    for (std::uint32_t word : {0u, 5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        f.calls.clear();
        f.put32(0x84B208, word);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D6510, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // it answers or draws, it stores nothing
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, word == 0 ? 0xD4Au : word);
        if (word == 0) {
            expect_log({{kWindowDraw, kScreen + 0x9BC, {}}});
        } else {
            expect_log({});
        }
    }
}

// ---- Category and mission screens ---------------------------------------------------------

TEST_F(Screens3Bulk, CategoryAndMissionDestructorsRunTheSuspendThenTheMembers) {
    // The chain word ends as it began: its links live on the stack.
    f.put32(kScreen, 0x55);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E8A80, kScreen, {});
    test_support::GuestWrites category;
    EXPECT_TRUE(diff->wrote(base_tables(category, kScreen, {})));
    EXPECT_EQ(addresses().front(), 0x4E8A30u);
    EXPECT_EQ(resets(), (std::vector<std::uint32_t>{kScreen + 1492, kScreen + 1332, kScreen + 1172}));
    EXPECT_EQ(only(0x58165D, 4).at(0).args, (std::vector<std::uint32_t>{kScreen + 52, 160, 7, kReset}));

    f.calls.clear();
    f.put32(kScreen, 0x55);
    f.put32(kScreen + kMissionText, 0x12345678);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4E9C60, kScreen, {});
    test_support::GuestWrites mission;
    EXPECT_TRUE(diff->wrote(base_tables(mission, kScreen, {kMissionText})));
    EXPECT_EQ(addresses().front(), 0x4E9BB0u);
    std::vector<std::uint32_t> singles;
    for (std::uint32_t a : resets()) singles.push_back(a - kScreen);
    // The text widget's own teardown resets nothing of the screen's records.
    std::vector<std::uint32_t> own;
    for (std::uint32_t a : singles)
        if (a == 16220 || a == 16060 || a == 15900 || a == 540 || a == 380 || a == 220 || a == 60) own.push_back(a);
    EXPECT_EQ(own, (std::vector<std::uint32_t>{16220, 16060, 15900, 540, 380, 220, 60}));
    std::uint32_t arrayed = 0;
    std::vector<std::uint32_t> arrays;
    for (const Logged& l : only(0x58165D, 4)) {
        arrays.push_back(l.args[0] - kScreen);
        arrayed += l.args[2];
        EXPECT_EQ(l.args[1], 160u);
        EXPECT_EQ(l.args[3], kReset);
    }
    EXPECT_EQ(arrays, (std::vector<std::uint32_t>{9500, 3100, 2300, 1500, 700}));
    EXPECT_EQ(arrayed + own.size(), 102u);
}

TEST_F(Screens3Bulk, MissionSelectionPlacesTheCursorOnTheListOrOnAStage) {
    const std::uint32_t one = f32(1.0f);
    f.put32(0x6281C8, f32(320.0f));
    f.put32(0x6281CC, f32(240.0f));
    f.put32(0x69E878, 0x4400C0);
    f.put32(0x69E848 + 4 * 2, 0x69E900);  // group 2's list positions
    for (std::uint32_t e = 0; e < 8; ++e) {
        f.put32(0x69E900 + 8 * e, f32(100.0f + e));
        f.put32(0x69E904 + 8 * e, f32(50.0f + 10 * e));
    }
    for (std::uint32_t j = 0; j < 5; ++j) {
        f.put32(0x69E2F4 + 8 * j, f32(400.5f + j));
        f.put32(0x69E2F8 + 8 * j, f32(10.0f * j));
        f.put32(0x5CE668 + 12 * j, 0x4400D0 + j);
        f.put32(0x5CE66C + 12 * j, j);
        f.put32(0x5CE670 + 12 * j, 10 + j);
    }
    f.put32(kOwner + 524, 0xFFFFF2FF);  // group 2 in bits 8 to 10
    f.put32(0x84B7F4, 5);
    const struct {
        std::uint8_t mode;
        std::uint32_t stage;
        std::uint32_t x, y;
        bool picture;
    } cases[] = {
        {0, 0, f32(105.0f - 320.0f), f32(100.0f - 240.0f), false},
        {1, 0, f32(400.5f - 320.0f), f32(0.0f - 240.0f), true},
        {1, 4, f32(404.5f - 320.0f), f32(40.0f - 240.0f), true},
        {0, 4, f32(105.0f - 320.0f), f32(100.0f - 240.0f), false},  // back on the list: the picture hidden
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " stage " << c.stage);
        f.calls.clear();
        f.put8(kScreen + 52, c.mode);
        f.put32(kScreen + 56, c.stage);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4E8F80, kScreen, {});
        // The records are the reset's and the configure's to change: the
        // selection itself writes nothing.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.eax, 0x970u);
        EXPECT_EQ(resets(), (std::vector<std::uint32_t>{kScreen + 540, kScreen + 380}));
        const auto cursor = configures(kScreen + 380);
        ASSERT_EQ(cursor.size(), 1u);
        EXPECT_EQ(cursor[0], (std::vector<std::uint32_t>{0x4400C0, 0, 52, c.mode ? 5u : 4u, 0, c.x, c.y, one, one,
                                                         one, 0}));
        const auto picture = configures(kScreen + 540);
        ASSERT_EQ(picture.size(), c.picture ? 1u : 0u);
        if (c.picture) {
            EXPECT_EQ(picture[0], (std::vector<std::uint32_t>{0x4400D0 + c.stage, c.stage, 10 + c.stage, 4, 0, 0,
                                                              0, one, one, one, 0}));
        }
    }
}

// ---- Showroom: ownership, purchase and the list phases ---------------------------------------

constexpr std::uint32_t kLicence = 0x7C23E0, kMiles = 0x7C2404, kBits = 0x7C2408, kChanges = 0x7C27D4,
                        kPrices = 0x84B920;
constexpr std::uint32_t kSlotOne = 0x0B210004, kSlotTwo = 0x0B210008;

class ShowroomBulk : public Screens3Bulk {
protected:
    void SetUp() override {
        Screens3Bulk::SetUp();
        f.put32(kVtable + 4, kSlotOne);
        f.put32(kVtable + 8, kSlotTwo);
        f.put32(kScreen, kVtable);
        f.put32(kScreen + 0xBEC, kVtable);   // the dialog window
        f.put32(kScreen + 0x1FE0, kVtable);  // the price text
        for (std::uint32_t a : {kSlotOne, kSlotTwo, 0x48C260u, 0x48F280u, 0x48C3F0u, 0x42E020u, 0x401000u})
            f.stand_in(a, 0);
        f.stand_in(0x48D0C0, 36);
        f.stand_in(0x48E530, 8);
        f.stand_in(0x48D970, 32);
        f.stand_in(0x48E390, 4);
        f.stand_in(0x48C290, 12);
        f.stand_in(0x4474E0, 4, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t n = c.args[0];
            return (fx.u8(kBits + n / 8) >> (n % 8)) & 1u;
        });
        // Model availability by the native showroom's rule.
        f.stand_in(0x4C8F90, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t model = c.args[0];
            if (model < 2) return 1u;
            if (model > 29) return 0u;
            const auto n = static_cast<std::uint32_t>(platform::VehicleMenuUnlocks[model]);
            return (fx.u8(kBits + n / 8) >> (n % 8)) & 1u;
        });
        std::vector<std::uint32_t> colours;
        for (std::uint32_t r = 0; r < 110; ++r) colours.insert(colours.end(), {r % 30, 0xCC000000u | (r & 0xFF)});
        f.image32(0x5CBA10, colours);
    }
    std::uint32_t record(std::uint32_t i) const { return kScreen + 0x34 + 28 * i; }
    void miles(float m) { f.put32(kMiles, f32(m)); }
    float rf(std::uint32_t a) const { return std::bit_cast<float>(f.u32(a)); }
    void own(std::uint32_t n) { f.put8(kBits + n / 8, static_cast<std::uint8_t>(f.u8(kBits + n / 8) | (1u << (n % 8)))); }
};

// The item strip (an animated option widget) as its set-up leaves it:
// items 0 to `last` of animation `sprite`, `frames` to an item, the hold on
// frame `hold`, item 0 current and its intro started, active.
test_support::GuestWrites& strip_set_up(test_support::GuestWrites& w, std::uint32_t strip, std::uint32_t sprite,
                                        std::uint32_t last, std::uint32_t frames, std::uint32_t hold,
                                        std::uint8_t wrap) {
    return w.u32(strip, 0)
        .u32(strip + 4, last)
        .u32(strip + 8, 0)
        .u32(strip + 12, last)
        .u8(strip + 16, wrap)
        .u32(strip + 20, 15)
        .u32(strip + 184, sprite)
        .u32(strip + 188, frames)
        .u32(strip + 192, hold)
        .u8(strip + 196, 0)
        .u8(strip + 197, 1);
}
// Fills the fields the strip's set-up writes (and their neighbours) with a
// pattern, leaving its UI resource be.
void strip_pattern(TranslatedFixture& f, std::uint32_t strip) {
    for (std::uint32_t i = 0; i < 24; ++i) f.put8(strip + i, 0xA5);
    for (std::uint32_t i = 184; i < 200; ++i) f.put8(strip + i, 0xA5);
}
// A text list's layout words: the row spacing, the offset and the size.
test_support::GuestWrites& list_layout(test_support::GuestWrites& w, std::uint32_t list, float spacing, float x,
                                       float y, std::uint32_t size) {
    return w.f32(list + 0x20, spacing).f32(list + 0x24, x).f32(list + 0x28, y).u32(list + 0x2C, size);
}

TEST_F(ShowroomBulk, ReachRefreshComparesWholeMilesWithEachPrice) {
    const struct {
        float miles;
        bool reach;  // a price of 100
    } cases[] = {{99.9f, false}, {100.0f, true}, {-5.0f, false}, {3.0e9f, false}, {2147483648.0f, false},
                 {1.0e6f, true}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (std::uint32_t i = 0; i < 30; ++i) {
        f.put32(record(i) + 8, i);
        f.put32(kPrices + 4 * i, 100);
        f.put8(record(i), i == 7 ? 1 : 0);  // record 7 unlocked: in reach at any price
    }
    f.put32(kPrices + 4 * 7, 0x7FFFFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.miles);
        miles(c.miles);
        // The reach byte and the three after it hold a pattern, so a store
        // wider than the byte shows.
        for (std::uint32_t i = 0; i < 30; ++i) f.put32(record(i) + 16, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4D43F0, kScreen, {});
        test_support::GuestWrites writes;
        for (std::uint32_t i = 0; i < 30; ++i) writes.u8(record(i) + 16, i == 7 || c.reach ? 1 : 0);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(ShowroomBulk, OwnershipBadgeShowsTheSelectedItemAndSkipsTheCommitWithoutAnItem) {
    const std::uint32_t one = f32(1.0f);
    const struct {
        std::uint32_t routine, base;
        bool owned, commit;
        std::uint32_t first, last, mode;
    } cases[] = {
        {0x4D4430, 28, true, true, 20, 35, 0},   {0x4D4430, 28, false, true, 0, 15, 0},
        {0x4D4430, 207, false, false, 0, 15, 0},  // item 0's state, not shown
        {0x4D4630, 28, true, true, 35, 20, 3},   {0x4D4630, 28, false, true, 15, 0, 3},
        {0x4D4630, 207, true, false, 35, 20, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " base " << std::dec << c.base << " owned "
                                        << c.owned);
        f.calls.clear();
        f.put8(kBits, 0);
        f.put8(kBits + 3, 0);
        f.put32(kScreen + 0xBE0, c.base);
        f.put32(kScreen + 0x380, 3);  // item 31, or item 0 with no item base
        if (c.owned) own(c.base == 207 ? 0 : 31);
        // The owned word and the price text's font word hold a pattern, so
        // each store shows whole.
        f.put32(kScreen + 0xB38, 0xA5A5A5A5);
        f.put32(kScreen + 0x1FE0 + 1104, 0xA5A5A5A5);
        const bool text = c.routine == 0x4D4430;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(c.routine, kScreen, {});
        // The badge's owned word, and the price text's font where the text
        // is made afresh; the rest is the services' to draw.
        test_support::GuestWrites writes;
        writes.u32(kScreen + 0xB38, c.owned ? 1 : 0);
        if (text) writes.u32(kScreen + 0x1FE0 + 1104, 9);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(only(0x4474E0, 1).at(0).args[0], c.base == 207 ? 0u : 31u);
        EXPECT_EQ(configures(kScreen + 0xB3C).at(0),
                  (std::vector<std::uint32_t>{0x440033, c.first, c.last, 0, c.mode, 0, 0, one, one, one, 0}));
        std::size_t commits = 0;
        for (const Logged& l : only(0x465970, 0)) commits += l.ecx == kScreen + 0xB3C;
        EXPECT_EQ(commits, c.commit ? 1u : 0u);
        EXPECT_EQ(only(kSlotOne, 0).size(), text ? 1u : 0u);
        EXPECT_EQ(only(0x48F280, 4).size(), text ? 1u : 0u);
        if (text) {
            EXPECT_EQ(only(0x48F280, 4)[0].args,
                      (std::vector<std::uint32_t>{kScreen + 0x1FE0, 0x5CBF04, 0, 0xFFFFFFFF}));
            EXPECT_EQ(only(0x48E530, 2).at(0).args, (std::vector<std::uint32_t>{f32(480.0f), f32(368.0f)}));
        }
    }
}

TEST_F(ShowroomBulk, PurchaseRequestGoesBackForOwnedItemsAndOpensTheDialogOtherwise) {
    const struct {
        float miles;
        bool owned, preview;
        std::uint32_t phase, frame, effect, affordable;
    } cases[] = {
        {500.0f, true, true, 7, 0, 0, 0},  // owned: straight back, no dialog
        {100.0f, false, true, 22, 0, 64, 1},
        {99.9f, false, false, 22, 4, 3, 0},
        {-1.0f, false, false, 22, 4, 3, 0},
    };
    f.put32(kPrices + 4 * 150, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.miles);
        f.calls.clear();
        f.put8(kBits + 150 / 8, 0);
        if (c.owned) own(150);
        miles(c.miles);
        f.put32(kScreen + 0xAA4, c.preview ? 1 : 0);
        f.put32(kScreen + 0x37C, 7);
        // The purchase words, the cursor and the affordable byte hold a
        // pattern, so each store shows whole.
        for (std::uint32_t a : {0xBE4u, 0xBE8u, 0x1F3Cu}) f.put32(kScreen + a, 0xA5A5A5A5);
        f.put8(kScreen + 0x28F8, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D46E0, kScreen, {150, 7});
        test_support::GuestWrites writes;
        writes.u32(kScreen + 0xBE4, 150).u32(kScreen + 0xBE8, 7);
        if (c.phase != 7) writes.u32(kScreen + 0x37C, c.phase);
        if (!c.owned) writes.u8(kScreen + 0x28F8, static_cast<std::uint8_t>(c.affordable)).u32(kScreen + 0x1F3C, 3);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 8u);
        const auto dialog = only(0x48D0C0, 9);
        if (c.owned) {
            EXPECT_TRUE(dialog.empty());
            continue;
        }
        EXPECT_EQ(only(0x48C260, 0).size(), c.preview ? 1u : 0u);
        ASSERT_EQ(dialog.size(), 1u);
        EXPECT_EQ(dialog[0].ecx, kScreen + 0xBEC);
        EXPECT_EQ(dialog[0].args, (std::vector<std::uint32_t>{0x7000000u + 933, 0x6255D5, 0, f32(330.0f), f32(180.0f),
                                                              f32(239.0f), f32(130.0f), 12, 0}));
        EXPECT_EQ(configures(kScreen + 0x1E9C).at(0)[1], c.frame);
        EXPECT_EQ(only(kEffect, 1).at(0).args[0], c.effect);
    }
}

TEST_F(ShowroomBulk, PurchaseDialogBuysOnTheBuyChoiceAndClosesOnConfirmOrCancel) {
    const struct {
        std::uint8_t affordable;
        std::uint32_t cursor, code;
        bool owned_before;
        std::uint32_t phase, cursor_after;
        bool refresh, bought;
    } cases[] = {
        {1, 3, 0, false, 23, 3, true, true},
        {1, 3, 0, true, 23, 3, true, false},  // the purchase fails: refreshed and closed, no change flag
        {1, 5, 0, false, 23, 5, false, false}, {1, 4, 0, false, 22, 4, false, false},
        {1, 3, 1, false, 23, 3, false, false}, {1, 3, 5, false, 22, 5, false, false},
        {1, 5, 3, false, 22, 3, false, false}, {1, 3, 3, false, 22, 3, false, false},
        {1, 3, 2, false, 22, 3, false, false}, {0, 3, 0, false, 23, 3, false, false},
        {0, 3, 1, false, 23, 3, false, false}, {0, 3, 5, false, 22, 3, false, false},
    };
    f.put32(kPrices + 4 * 150, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "affordable " << int(c.affordable) << " cursor " << c.cursor << " code "
                                        << c.code);
        f.calls.clear();
        miles(250.0f);
        f.put8(kBits + 150 / 8, 0);
        if (c.owned_before) own(150);
        f.put8(kChanges, 0x81);
        f.put8(kScreen + 0xBDC, 0);
        f.put8(kScreen + 0x28F8, c.affordable);
        f.put32(kScreen + 0x1F3C, c.cursor);
        f.put32(kScreen + 0xBE4, 150);
        f.put32(kScreen + 0x37C, 22);
        actions = {c.code};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D4840, kScreen, {});
        // A purchase takes the price off the miles, sets the item's bit and
        // the change flag's bit 1; the refresh byte, phase and cursor move
        // as the choice says.
        test_support::GuestWrites writes;
        if (c.phase != 22) writes.u32(kScreen + 0x37C, c.phase);
        if (c.cursor_after != c.cursor) writes.u32(kScreen + 0x1F3C, c.cursor_after);
        if (c.refresh) writes.u8(kScreen + 0xBDC, 1);
        if (c.bought) writes.f32(kMiles, 150.0f).u8(kBits + 150 / 8, 1u << (150 % 8)).u8(kChanges, 0x83);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax, 2u);
        EXPECT_EQ(only(kSlotTwo, 0).size(), 1u);
        EXPECT_EQ(only(kWindowDraw, 0).size(), 1u);
    }
}

TEST_F(ShowroomBulk, ListSetUpsFillTheListStripAndTitleAndAnswerOne) {
    const struct {
        std::uint32_t routine, base, a, b, first, last, sprite, l1, l2, title;
    } cases[] = {
        {0x4D4C50, 207, 0, 96, 40, 44, 0x44005E, 20, 10, 0},
        {0x4D4FB0, 138, 1, 7, 183, 216, 0x440060, 10, 9, 22},
        {0x4D5130, 172, 1, 7, 217, 237, 0x44008A, 10, 9, 28},
        {0x4D55E0, 193, 1, 7, 238, 251, 0x4400A4, 10, 9, 25},
    };
    f.put32(0x68F38C, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine);
        f.calls.clear();
        f.put32(kScreen + 0x37C, 9);
        f.put8(kScreen + 0xAA0, 7);
        f.put8(kScreen + 0xAA1, 7);
        // Every word the set-up writes holds a pattern, so each store shows
        // whole: the strip, the list's layout, the item base, the badge's
        // owned word and the price text's font.
        strip_pattern(f, kScreen + 0x9D8);
        for (std::uint32_t a = 0x3A0; a < 0x3B0; ++a) f.put8(kScreen + a, 0xA5);
        for (std::uint32_t a : {0xBE0u, 0xB38u, 0x1FE0u + 1104}) f.put32(kScreen + a, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {}, 0xABCDEF00);
        test_support::GuestWrites writes;
        writes.u32(kScreen + 0xBE0, c.base).u32(kScreen + 0x37C, 10);
        list_layout(writes, kScreen + 0x380, 19.0f, -180.0f, -50.0f, 1);
        strip_set_up(writes, kScreen + 0x9D8, c.sprite, c.last - c.first, c.l1, c.l2, 1);
        // The badge made afresh: nothing owned, the price text in font 9.
        writes.u32(kScreen + 0xB38, 0).u32(kScreen + 0x1FE0 + 1104, 9);
        const bool music = c.routine == 0x4D5130;
        if (music) writes.u8(kScreen + 0xAA0, 0).u8(kScreen + 0xAA1, 0);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(only(0x48D970, 8).at(0).args, (std::vector<std::uint32_t>{0x5CAE00, 1, 2, 1, c.a, c.b, 0, 0}));
        std::vector<std::uint32_t> entries, expected;
        for (const Logged& l : only(0x48E390, 1)) entries.push_back(l.args[0]);
        for (std::uint32_t e = c.first; e <= c.last; ++e) expected.push_back(e);
        EXPECT_EQ(entries, expected);
        const auto title = configures(kScreen + 0x938);
        EXPECT_EQ(title.size(), c.title ? 1u : 0u);
        if (c.title) {
            EXPECT_EQ(title[0][0], 0x440000 + c.title);
        }
        // The badge is made for the list (item 0 and uncommitted for the main menu).
        EXPECT_EQ(configures(kScreen + 0xB3C).size(), 1u);
        EXPECT_EQ(only(0x401000, 3).size(), music ? 1u : 0u);
        if (music) {
            EXPECT_EQ(only(0x401000, 3)[0].args, (std::vector<std::uint32_t>{0, 38, 1}));
            EXPECT_EQ(only(0x42E020, 3).at(0).args, (std::vector<std::uint32_t>{0, f32(1.0f), 1}));
        }
    }
}

TEST_F(ShowroomBulk, ListStepsPurchaseLeaveAndMoveWithTheirShowSteps) {
    const struct {
        std::uint32_t routine, code, hold, back;
        bool preview;
        std::uint32_t base, item;  // the purchase's item on confirm
        std::uint32_t phase;
        std::uint32_t selects;  // preview selects after the input
        std::uint8_t affordable;  // of the purchase's item on confirm (the dialog's byte)
    } cases[] = {
        {0x4D4E70, 0, 20, 4, true, 0xFFFFFFFF, 103, 22, 0, 0},
        {0x4D5060, 0, 23, 7, false, 207, 210, 22, 0, 1},  // base plus entry with no test of 207; no price
        {0x4D54E0, 0, 32, 13, true, 28, 31, 22, 0, 0},
        {0x4D5690, 0, 26, 16, false, 207, 0, 22, 0, 0},    // the item index gives 0 under 207
        {0x4D5690, 1, 26, 16, false, 193, 0, 41, 0, 0},    // cancel: the leave phase
        {0x4D54E0, 4, 32, 13, true, 28, 0, 40, 1, 0},      // a move shows the row's colour
        {0x4D4E70, 2, 20, 4, true, 0xFFFFFFFF, 0, 40, 1, 0},
        {0x4D5060, 4, 23, 7, false, 138, 0, 40, 0, 0},
    };
    for (std::uint32_t i = 0; i < 30; ++i) {
        f.put32(record(i) + 8, 100 + i);
        f.put32(record(i) + 12, 100 + i);
        f.put8(record(i) + 17, static_cast<std::uint8_t>(50 + i));
        f.put8(record(i), 0);  // locked, as the availability check answers for models past 29
    }
    for (std::uint32_t i = 0; i < 207; ++i) f.put32(kPrices + 4 * i, 1000000);
    miles(0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " code " << c.code);
        f.calls.clear();
        f.put32(kScreen + 0x37C, 40);
        f.put32(kScreen + 0x380, 3);
        f.put32(kScreen + 0xBE0, c.base);
        f.put8(kScreen + 0xBDC, 0);
        for (std::uint32_t i = 0; i < 30; ++i) f.put8(kBits + i / 8, 0);
        actions = {c.code};
        // The purchase's words, the dialog's cursor and affordable byte hold
        // a pattern, so each store shows whole and a stray one shows at all.
        for (std::uint32_t a : {0xBE4u, 0xBE8u, 0x1F3Cu}) f.put32(kScreen + a, 0xA5A5A5A5);
        f.put8(kScreen + 0x28F8, 0xA5);
        for (std::uint32_t a = 0xBDD; a < 0xBE0; ++a) f.put8(kScreen + a, 0xA5);  // past the refresh byte
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {});
        // A confirm opens the purchase (its item, the return phase, the
        // dialog's cursor on the buy choice and whether the miles reach the
        // price); a cancel steps the phase; a move marks the refresh.
        test_support::GuestWrites writes;
        if (c.phase != 40) writes.u32(kScreen + 0x37C, c.phase);
        if (c.code == 0)
            writes.u32(kScreen + 0xBE4, c.item).u32(kScreen + 0xBE8, c.back).u32(kScreen + 0x1F3C, 3).u8(
                kScreen + 0x28F8, c.affordable);
        if (c.code == 2 || c.code == 4) writes.u8(kScreen + 0xBDC, 1);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax, 0u);
        EXPECT_EQ(only(kInput, 1).at(0).args[0], 0u);
        EXPECT_EQ(only(0x48C3F0, 0).size(), c.preview ? 1u : 0u);
        EXPECT_EQ(configures(kScreen + 0x938).at(0)[0], 0x440000 + c.hold);
        const auto selects = only(0x48C290, 3);
        EXPECT_EQ(selects.size(), c.selects);
        if (c.selects && c.routine == 0x4D54E0) {
            // Colour row 3: record 3's model in the row's colour.
            EXPECT_EQ(selects[0].args, (std::vector<std::uint32_t>{103, 3, 1}));
        }
        if (c.selects && c.routine == 0x4D4E70) {
            EXPECT_EQ(selects[0].args, (std::vector<std::uint32_t>{103, 53, 1}));
        }
    }
}

// A pass over a showroom laid out as the native constructor leaves it: the
// main menu set up and confirmed, a car list step in which a model becomes
// available, and an affordable purchase confirmed.
TEST_F(ShowroomBulk, ScriptedPassBuysAnAffordableItem) {
    for (std::uint32_t i = 0; i < 30; ++i) {
        f.put32(record(i) + 8, 2 + i);    // item numbers
        f.put32(record(i) + 12, 2 + i);   // models
        f.put8(record(i), i < 2 ? 1 : 0);
        f.put32(kPrices + 4 * (2 + i), 300);
    }
    miles(1000.0f);
    f.put32(kScreen + 0x37C, 0);
    strip_pattern(f, kScreen + 0x9D8);
    for (std::uint32_t a = 0x3A0; a < 0x3B0; ++a) f.put8(kScreen + a, 0xA5);
    for (std::uint32_t a : {0xBE0u, 0xB38u, 0x1FE0u + 1104}) f.put32(kScreen + a, 0xA5A5A5A5);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(f.run(0x4D4C50, kScreen, {}).eax & 0xFF, 1u);
    // The main menu set up: no item, the list and the strip of its five
    // entries, the badge for item 0 (not owned), phase 1.
    test_support::GuestWrites menu;
    menu.u32(kScreen + 0xBE0, 207).u32(kScreen + 0x37C, 1).u32(kScreen + 0xB38, 0).u32(kScreen + 0x1FE0 + 1104, 9);
    list_layout(menu, kScreen + 0x380, 19.0f, -180.0f, -50.0f, 1);
    strip_set_up(menu, kScreen + 0x9D8, 0x44005E, 4, 20, 10, 1);
    EXPECT_TRUE(diff->wrote(menu));
    f.put32(kScreen + 0x380, 0);
    actions = {0};
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(f.run(0x4D3F80, kScreen, {}).eax, 1u);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(kScreen + 0x37C, 3)));  // the car list's set-up
    // The native car list set-up: negative item base, phase 4.
    f.put32(kScreen + 0xBE0, 0xFFFFFFFF);
    f.put32(kScreen + 0x37C, 4);
    f.put32(kScreen + 0x380, 5);  // model 7, whose unlock bit is item 2
    own(platform::VehicleMenuUnlocks[7]);
    f.calls.clear();
    actions = {12};
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4D4E70, kScreen, {});
    // Record 5 unlocked; the reach refresh puts every record in reach (1000
    // miles pay each price of 300, records 0 and 1 are unlocked).
    test_support::GuestWrites available;
    available.u8(record(5), 1);
    for (std::uint32_t i = 0; i < 30; ++i) available.u8(record(i) + 16, 1);
    EXPECT_TRUE(diff->wrote(available));
    EXPECT_EQ(only(0x48C290, 3).size(), 1u);
    // Confirm on record 9 (item 11): the dialog opens with the item affordable.
    f.put32(kScreen + 0x380, 9);
    actions = {0};
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4D4E70, kScreen, {});
    // The purchase of item 11 back to the car list: the dialog open on the
    // buy choice, the item affordable.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()
                                .u32(kScreen + 0xBE4, 11)
                                .u32(kScreen + 0xBE8, 4)
                                .u32(kScreen + 0x37C, 22)
                                .u32(kScreen + 0x1F3C, 3)
                                .u8(kScreen + 0x28F8, 1)));
    f.put8(kChanges, 0);
    actions = {0};
    const std::uint8_t bits_before = f.u8(kBits + 1);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    f.run(0x4D4840, kScreen, {});
    // Bought: the price off the miles, item 11's bit, the change flag's bit
    // 1, the refresh, phase 23.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()
                                .u32(kScreen + 0x37C, 23)
                                .u8(kScreen + 0xBDC, 1)
                                .u8(kChanges, 2)
                                .u8(kBits + 1, static_cast<std::uint8_t>(bits_before | (1u << 3)))
                                .f32(kMiles, 700.0f)));
}

// ---- Requests screen --------------------------------------------------------------------

constexpr std::uint32_t kStages = 0x0B300000, kCategoryRecords = 0x0B310000, kRequests = 0x0B320000;
constexpr std::uint32_t kPosition = 0x84B7F8, kGradeBytes = 0x7C23E0 + 878;

class RequestsBulk : public Screens3Bulk {
protected:
    std::uint32_t records = 0;  // what the record count answers

    void put16(std::uint32_t a, std::uint16_t v) {
        f.put8(a, static_cast<std::uint8_t>(v));
        f.put8(a + 1, static_cast<std::uint8_t>(v >> 8));
    }

    void SetUp() override {
        Screens3Bulk::SetUp();
        f.block(kStages, 0x1000);
        f.block(kCategoryRecords, 0x1000);
        f.block(kRequests, 0x1000);
        f.block(0x64F000, 0x100);
        f.block(0x626000, 0x1000);
        f.put32(kScreen, kVtable);
        f.put32(kScreen + 8060, kVtable);  // the text widget: slot 3 its display
        f.put32(kOwner + 524, 5u << 8);    // menu category 5
        f.put32(0x84B7D0 + 4 * 5, kStages);
        for (std::uint32_t i = 0; i < 15; ++i) {
            f.put32(kStages + 120 * i + 28, 30 + i);  // stage i runs course 30 + i
            f.put32(0x5CE954 + 4 * i, 3);
            put16(kGradeBytes + 2 * (30 + i), 0x7777);
        }
        f.put32(0x5CE950, 2);
        for (std::uint32_t k = 0; k < 4; ++k) f.put32(0x64F080 + 4 * k, 0x64F0C0 + 16 * k);
        for (std::uint32_t a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u, 0x42C360u, 0x42CC00u, 0x42CDD0u})
            f.stand_in(a, 0);
        f.stand_in(0x48EF40, 4);
        f.stand_in(0x48EF30, 4);
        f.stand_in(0x48EEE0, 16);
        f.stand_in(0x48E530, 8);
        f.stand_in(0x4F1A90, 0, [](TranslatedFixture&, const PcRaceCall&) { return kCategoryRecords; });
        f.stand_in(0x4F1BA0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return records; });
        f.stand_in(0x42CDD0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xDD0u; });
    }
    void grades(std::uint32_t course, std::uint32_t g0, std::uint32_t g1, std::uint32_t g2, std::uint32_t g3) {
        put16(kGradeBytes + 2 * course, static_cast<std::uint16_t>(g0 | g1 << 4 | g2 << 8 | g3 << 12));
    }
    void request(std::uint32_t e, std::uint32_t type, std::uint32_t parameter) {
        f.put32(kCategoryRecords + 116 * e + 88, kRequests + 8 * e);
        f.put32(kRequests + 8 * e, type);
        f.put32(kRequests + 8 * e + 4, parameter);
    }
};

TEST_F(RequestsBulk, ReachedCountIsOneMoreThanTheLastGradedCategory) {
    const struct {
        std::uint32_t count, g0, g1, g2, g3, reached;
    } cases[] = {
        {3, 7, 2, 7, 7, 2}, {3, 7, 7, 7, 0, 0},  // the fourth category lies past the stage's three
        {4, 7, 7, 7, 0, 4}, {1, 5, 7, 7, 7, 1}, {0, 1, 1, 1, 1, 0}, {2, 7, 7, 7, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << ": " << c.g0 << c.g1 << c.g2 << c.g3);
        f.put32(0x5CE954 + 4 * 6, c.count);
        grades(12, c.g0, c.g1, c.g2, c.g3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4EA030, 0, {6, 12}).eax, c.reached);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // a reader
    }
    EXPECT_THROW(f.run(0x4EA030, 0, {15, 12}), std::exception);
    // A count past the four categories a stage can list is refused, by the
    // native request screen too, before any grade is read.
    for (const std::uint32_t count : {5u, 200u}) {
        SCOPED_TRACE(count);
        f.put32(0x5CE954 + 4 * 6, count);
        grades(12, 1, 1, 1, 1);
        EXPECT_THROW(f.run(0x4EA030, 0, {6, 12}), std::exception);
    }
}

TEST_F(RequestsBulk, CaptionNumbersFollowTheRequestTypeAndParameter) {
    const struct {
        std::uint32_t type, parameter, caption;
    } cases[] = {{1, 0, 13}, {3, 1, 6}, {3, 2, 0}, {5, 0, 9}, {5, 2, 11}, {5, 7, 10}, {11, 1, 7}, {11, 0, 22},
                 {16, 0, 27}, {16, 6, 32}, {16, 7, 0}, {24, 0, 23}, {25, 0, 0}, {0, 0, 0}, {20, 9, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.parameter);
        f.calls.clear();
        request(1, c.type, c.parameter);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4EA070, 0, {12, 2, 1}).eax, c.caption);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // a reader
        EXPECT_EQ(only(0x4F1A90, 2).at(0).args, (std::vector<std::uint32_t>{0x64F0C0 + 32, 0x84B400 + 16 * 12}));
    }
}

TEST_F(RequestsBulk, SelectionPlacesTheCursorAndShowsTheListInCategoryMode) {
    const std::uint32_t one = f32(1.0f);
    f.put32(0x69EF64, 0x4400C7);
    f.put32(0x6281C8, f32(320.0f));
    f.put32(0x6281CC, f32(240.0f));
    f.put32(kPosition, 4);
    f.put32(0x5CE738 + 8 * 4, f32(-12.5f));
    f.put32(0x5CE73C + 8 * 4, f32(7.0f));
    f.put32(0x69EF24 + 8 * 2, f32(400.0f));
    f.put32(0x69EF28 + 8 * 2, f32(200.0f));
    for (std::uint32_t k = 0; k < 4; ++k) {
        f.put32(0x5CE990 + 12 * k, 0x4400E0 + k);
        f.put32(0x5CE994 + 12 * k, k);
        f.put32(0x5CE998 + 12 * k, k + 1);
    }
    f.put8(kScreen + 52, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4EA210, kScreen, {}).eax, 0x970u);
    // The cursor and the list are the records' to show: the selection
    // stores nothing of its own.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(resets(), (std::vector<std::uint32_t>{kScreen + 540, kScreen + 380}));
    EXPECT_TRUE(configures(kScreen + 540).empty());
    EXPECT_EQ(configures(kScreen + 380).at(0),
              (std::vector<std::uint32_t>{0x4400C7, 0, 52, 4, 0, f32(-12.5f), f32(7.0f), one, one, one, 0}));
    f.calls.clear();
    f.put8(kScreen + 52, 1);
    f.put32(kScreen + 56, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EA210, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(configures(kScreen + 540).at(0),
              (std::vector<std::uint32_t>{0x4400E2, 2, 3, 4, 0, 0, 0, one, one, one, 0}));
    EXPECT_EQ(configures(kScreen + 380).at(0),
              (std::vector<std::uint32_t>{0x4400C7, 0, 52, 5, 0, f32(80.0f), f32(-40.0f), one, one, one, 0}));
    // A map position or cursor past its table is the routine's fault.
    f.put32(kScreen + 56, 4);
    EXPECT_THROW(f.run(0x4EA210, kScreen, {}), std::exception);
    f.put8(kScreen + 52, 0);
    f.put32(kPosition, 16);
    EXPECT_THROW(f.run(0x4EA210, kScreen, {}), std::exception);
}

TEST_F(RequestsBulk, InitStartsInMapModeAndSetsTheTextWidget) {
    f.put32(kPosition, 9);
    const std::uint32_t text = kScreen + 8060;
    // The mode byte's neighbours and the text widget's fields hold a
    // pattern, so a store wider than its field shows.
    for (std::uint32_t a = 53; a < 56; ++a) f.put8(kScreen + a, 0xA5);
    for (std::uint32_t a = 1100; a < 1160; ++a) f.put8(text + a, 0xA5);
    f.put8(kScreen + 52, 1);
    f.put32(kScreen + 56, 0xA5A5A503);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4EA330, kScreen, {}, 0xABCDEF00);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kScreen + 52, 0)
                               .u32(kScreen + 56, 0)
                               .u32(text + 1104, 9)
                               .u8(text + 1136, 1)
                               .u32(text + 1152, 1)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(only(0x48EF40, 1).at(0).args[0], 5u);
    EXPECT_EQ(only(0x48EF30, 1).at(0).args[0], 0xFF3F474Au);
    EXPECT_EQ(only(0x48E530, 2).at(0).args, (std::vector<std::uint32_t>{f32(300.0f), f32(330.0f)}));
    EXPECT_EQ(only(0x48EEE0, 4).at(0).args, (std::vector<std::uint32_t>{300, 330, 570, 370}));
}

TEST_F(RequestsBulk, ControlMovesChoosesAndLeavesAsTheStateTableSays) {
    const struct {
        const char* name;
        std::uint8_t mode;
        std::uint32_t position, cursor, code;
        std::uint32_t result, mode_after, position_after, cursor_after;
        std::vector<std::uint32_t> effects;
        std::uint32_t settings_after;  // bits 12 to 20
    } cases[] = {
        {"decide on the start", 0, 0, 0, 0, 1, 0, 0, 0, {64}, 0},
        {"decide, nothing graded", 0, 2, 0, 0, 0, 0, 2, 0, {3}, 0x1FF000},
        {"decide into the categories", 0, 3, 0, 0, 0, 1, 3, 0, {64}, 0x1FF000},
        {"decide a category", 1, 3, 1, 0, 1, 1, 3, 1, {64}, (3u << 12) | (1u << 18)},
        {"cancel the categories", 1, 3, 1, 1, 0, 0, 3, 0, {}, 0x1FF000},
        {"cancel the map", 0, 3, 0, 1, 2, 0, 3, 0, {}, 0},
        {"left at 0", 1, 3, 0, 3, 0, 1, 3, 0, {}, 0x1FF000},
        {"right within reach", 1, 3, 0, 5, 0, 1, 3, 1, {1}, 0x1FF000},
        {"right at the last reached", 1, 3, 1, 5, 0, 1, 3, 1, {}, 0x1FF000},
        {"up among the categories", 1, 3, 1, 2, 0, 1, 3, 1, {}, 0x1FF000},
        {"map move", 0, 3, 0, 5, 0, 0, 9, 0, {1}, 0x1FF000},
        {"map move to nowhere", 0, 3, 0, 2, 0, 0, 3, 0, {}, 0x1FF000},
    };
    grades(32, 7, 4, 7, 7);  // stage 2 (map position 3): reached count 2
    for (std::uint32_t d = 0; d < 4; ++d) f.put32(0x5CE850 + 16 * 3 + 4 * d, d == 2 ? 9 : 0xFFFFFFFF);
    for (std::uint32_t a = 53; a < 56; ++a) f.put8(kScreen + a, 0xA5);  // so a store past the mode byte shows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear();
        const std::uint32_t settings = (5u << 8) | 0x1FF000 | 0x80000001u;
        f.put32(kOwner + 524, settings);
        f.put8(kScreen + 52, c.mode);
        f.put32(kScreen + 56, c.cursor);
        f.put32(kScreen + 4, 83);
        f.put32(kPosition, c.position);
        actions = {c.code};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EA3C0, kScreen, {});
        // Only the settings word's bits 12 to 20 move; the kind word takes
        // 10 on a choice.
        test_support::GuestWrites writes;
        if (c.mode_after != c.mode) writes.u8(kScreen + 52, c.mode_after);
        if (c.cursor_after != c.cursor) writes.u32(kScreen + 56, c.cursor_after);
        if (c.position_after != c.position) writes.u32(kPosition, c.position_after);
        if (c.settings_after != 0x1FF000) writes.u32(kOwner + 524, (settings & ~0x1FF000u) | c.settings_after);
        if (c.result == 1) writes.u32(kScreen + 4, 10);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax, c.result);
        EXPECT_EQ(only(kInput, 1).at(0).args[0], 0u);
        std::vector<std::uint32_t> effects;
        for (const Logged& l : only(kEffect, 1)) effects.push_back(l.args[0]);
        EXPECT_EQ(effects, c.effects);
    }
}

TEST_F(RequestsBulk, SuspendHidesAllFiftyRecords) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4EAEB0, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the resets are the records' own
    EXPECT_EQ(r.removed, 0u);
    std::vector<std::uint32_t> expected = {60, 220};
    for (std::uint32_t k = 0; k < 4; ++k) expected.insert(expected.end(), {700 + 160 * k, 1340 + 160 * k, 1980 + 160 * k});
    for (std::uint32_t i = 0; i < 15; ++i) expected.insert(expected.end(), {2620 + 160 * i, 5020 + 160 * i});
    expected.insert(expected.end(), {380, 540, 7420, 7580, 7740, 7900});
    for (auto& e : expected) e += kScreen;
    EXPECT_EQ(resets(), expected);
    EXPECT_EQ(expected.size(), 50u);
}

TEST_F(RequestsBulk, DisplayStageGradesAndRowsFollowTheLicenceGrades) {
    const struct {
        std::uint32_t count, g0, g1, g2, g3;
        bool marker;
        std::uint32_t grade;  // 7: none
    } cases[] = {
        {2, 0, 7, 7, 7, true, 0}, {2, 7, 7, 7, 7, false, 7}, {3, 6, 6, 6, 7, true, 6},
        {4, 1, 3, 7, 7, true, 0}, {1, 4, 7, 7, 7, true, 4},
    };
    for (std::uint32_t g = 0; g < 7; ++g) {
        f.put32(0x5CE9C0 + 12 * g, 0x4400F0 + g);
        f.put32(0x5CE9C4 + 12 * g, g);
        f.put32(0x5CE9C8 + 12 * g, g);
    }
    f.put32(0x5CE7C0 + 8 * 5, f32(10.0f));
    f.put32(0x5CE7C4 + 8 * 5, f32(20.0f));
    f.put32(0x6280B0, f32(2.5f));
    f.put32(kPosition, 6);  // stage 5 under the cursor
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << ": " << c.g0 << c.g1 << c.g2 << c.g3);
        f.calls.clear();
        f.put32(0x5CE954 + 4 * 5, c.count);
        grades(35, c.g0, c.g1, c.g2, c.g3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EA610, kScreen, {});
        // The display configures records and prints; it stores nothing.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        const auto marker = configures(kScreen + 2620 + 160 * 5);
        ASSERT_EQ(marker.size(), c.marker ? 1u : 0u);
        if (c.marker) {
            EXPECT_EQ(marker[0][0], 0x4400AEu);
            EXPECT_EQ(marker[0][5], f32(10.0f));
        }
        const auto grade = configures(kScreen + 5020 + 160 * 5);
        ASSERT_EQ(grade.size(), c.grade != 7 ? 1u : 0u);
        if (c.grade != 7) {
            EXPECT_EQ(grade[0][0], 0x4400F0 + c.grade);
            EXPECT_EQ(grade[0][5], f32(12.5f));
        }
        // Category rows: reached rows show frame 3 and the picture; the rest frame 5.
        std::uint32_t reached = 0;
        const std::uint32_t g[4] = {c.g0, c.g1, c.g2, c.g3};
        for (std::uint32_t j = 0; j < c.count; ++j)
            if (g[j] != 7) reached = j + 1;
        for (std::uint32_t j = 0; j < c.count && j < 4; ++j) {
            const auto row = configures(kScreen + 700 + 160 * j);
            ASSERT_EQ(row.size(), 1u);
            EXPECT_EQ(row[0][1], j < reached ? 3u : 5u);
            EXPECT_EQ(configures(kScreen + 1340 + 160 * j).size(), j < reached ? 1u : 0u);
            EXPECT_EQ(configures(kScreen + 1980 + 160 * j).size(), j < reached && g[j] != 7 ? 1u : 0u);
        }
        // The description: 1123 on a stage with a graded category, else 897.
        EXPECT_EQ(only(0x48EE80, 2).at(0).args[1], 0x7000000u + (reached ? 1123 : 897));
    }
}

TEST_F(RequestsBulk, DisplayOnTheStartEntryShowsTheStartTitleAndText) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        f.put32(0x5CEB38 + 12 * i, 0x440100 + i);
        f.put32(0x5CEB08 + 12 * i, 0x440200 + i);
    }
    f.put32(kPosition, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4EA610, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(r.eax, 0xD4Au);  // the text widget's display
    EXPECT_EQ(configures(kScreen + 60).at(0)[1], 0u);
    EXPECT_EQ(configures(kScreen + 220).at(0)[1], 0u);
    EXPECT_EQ(configures(kScreen + 7580).at(0)[0], 0x440101u);  // menu category 5
    EXPECT_EQ(configures(kScreen + 7580).at(0)[5], f32(-83.0f));
    EXPECT_EQ(configures(kScreen + 7900).at(0)[0], 0x440201u);
    EXPECT_EQ(only(0x48EE80, 2).at(0).args, (std::vector<std::uint32_t>{kScreen + 8060, 0x7000000u + 1122}));
    // Two rows for the start entry (the word at 0x5CE950), neither reached.
    EXPECT_EQ(configures(kScreen + 700).at(0)[1], 5u);
    EXPECT_EQ(configures(kScreen + 860).at(0)[1], 5u);
    EXPECT_TRUE(configures(kScreen + 1020).empty());
    // A menu category without a title row is the routine's fault.
    f.put32(kOwner + 524, 2u << 8);
    f.put32(0x84B7D0 + 4 * 2, kStages);
    EXPECT_THROW(f.run(0x4EA610, kScreen, {}), std::exception);
}

TEST_F(RequestsBulk, DisplayInCategoryModePrintsAtMostThreeCaptions) {
    const struct {
        std::uint32_t course, records, lines;
        std::uint32_t result;
    } cases[] = {{33, 2, 2, 0xDD0}, {33, 0, 0, 0}, {33, 5, 3, 0xDD0}, {60, 4, 0, 0}, {61, 4, 0, 0}};
    for (std::uint32_t e = 0; e < 5; ++e) request(e, 3, 1);  // caption 6
    f.put32(0x5CEB98 + 4 * 6, 4321);
    for (std::uint32_t e = 0; e < 3; ++e) {
        f.put32(0x5CE838 + 8 * e, f32(10.9f + e));
        f.put32(0x5CE83C + 8 * e, f32(-20.7f));
    }
    f.put32(kPosition, 4);
    f.put8(kScreen + 52, 1);
    f.put32(kScreen + 56, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.course << " with " << c.records);
        f.calls.clear();
        records = c.records;
        f.put32(kStages + 120 * 3 + 28, c.course);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EA610, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.eax, c.result);
        EXPECT_EQ(only(0x4F1BA0, 2).size(), c.course < 60 ? 1u : 0u);
        if (c.course < 60) {
            EXPECT_EQ(only(0x4F1BA0, 2)[0].args, (std::vector<std::uint32_t>{0x64F0D0, 0x84B400 + 16 * c.course}));
        }
        const auto count = configures(kScreen + 7740);
        ASSERT_EQ(count.size(), c.lines ? 1u : 0u);
        if (c.lines) {
            EXPECT_EQ(count[0][1], c.records - 1);
        }
        const auto prints = only(0x42CDD0, 2);
        ASSERT_EQ(prints.size(), c.lines);
        for (const Logged& l : prints) EXPECT_EQ(l.args, (std::vector<std::uint32_t>{0x626468, 0x7000000u + 4321}));
        const auto at = only(0x42CC00, 2);
        ASSERT_EQ(at.size(), c.lines);
        for (std::uint32_t e = 0; e < c.lines; ++e)
            EXPECT_EQ(at[e].args, (std::vector<std::uint32_t>{10 + e, static_cast<std::uint32_t>(-20)}));
        EXPECT_TRUE(only(0x48EE80, 2).empty());
    }
}

// ---- Requests screen against the native screen's rules ---------------------------------------

TEST_F(RequestsBulk, CaptionNumbersMatchTheNativeTable) {
    for (std::uint32_t type = 0; type <= 26; ++type)
        for (std::uint32_t parameter = 0; parameter <= 8; ++parameter) {
            SCOPED_TRACE(testing::Message() << type << "/" << parameter);
            request(0, type, parameter);
            EXPECT_EQ(f.run(0x4EA070, 0, {12, 0, 0}).eax, platform::frontend_requests_caption_4ea070(type, parameter));
        }
}

TEST_F(RequestsBulk, ReachedCountsMatchTheNativeCount) {
    std::vector<std::uint8_t> licence(1036);
    for (std::uint32_t count = 0; count <= 4; ++count)
        for (std::uint32_t word = 0; word < 0x10000; word += 0x0111) {
            SCOPED_TRACE(testing::Message() << count << " " << std::hex << word);
            f.put32(0x5CE954 + 4 * 6, count);
            put16(kGradeBytes + 2 * 12, static_cast<std::uint16_t>(word));
            licence[878 + 24] = static_cast<std::uint8_t>(word);
            licence[878 + 25] = static_cast<std::uint8_t>(word >> 8);
            EXPECT_EQ(f.run(0x4EA030, 0, {6, 12}).eax,
                      platform::frontend_requests_reached_4ea030(driving::Bytes(licence.data(), licence.size()), 12,
                                                                 count));
        }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
