// The licence editor's teardown, display, closing, frame and name keyboard
// steps and its three value pickers, the transmission screen's delete, and
// the licence chooser's leave steps, list records, free slot, panel
// destructor and delete, as the game's routines over synthetic objects.
#include <string>

#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;
using u32 = std::uint32_t;

constexpr u32 kUiReset = 0x465250, kUiConfigure = 0x465860, kUiTick = 0x4659F0, kFree = 0x5801A7;
constexpr u32 kWidgetVtable = 0x0B200000, kWidgetSlot = 0x0B210000;  // slot n answers kWidgetSlot + n
constexpr u32 kName = kScreen + 1516, kKeyboard = kScreen + 2680, kTyping = kScreen + 4484;
constexpr u32 kLicenceName = 0x7C23E0, kChanges = 0x7C27D4, kShownText = 0x0B300000, kTypedText = 0x0B300100;

class EditorBulk : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        f.block(kWidgetVtable, 0x40);
        f.block(kShownText, 0x1000);
        f.block(0x5CD000, 0x1000);
        for (u32 n = 1; n <= 4; ++n) {
            f.put32(kWidgetVtable + 4 * n, kWidgetSlot + n);
            f.stand_in(kWidgetSlot + n, 0, [n](TranslatedFixture&, const PcRaceCall&) { return kWidgetSlot + n; });
        }
        f.put32(kName, kWidgetVtable);
        f.put32(kKeyboard, kWidgetVtable);
        f.stand_in(0x48EEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kShownText; });
        f.stand_in(0x468770, 0, [](TranslatedFixture&, const PcRaceCall&) { return kTypedText; });
        f.stand_in(0x468780, 8);
        f.stand_in(0x468710, 4);
        f.stand_in(0x4687C0, 8);
        f.stand_in(0x468D70, 4);
        f.stand_in(0x4DD1E0, 0);
        // Ten entries of three words, 12 bytes apart, with values that name their entry: entry 3
        // holds 0x440203, 3 and 23. A routine that reads the wrong row or column therefore shows
        // it in its arguments.
        for (u32 i = 0; i < 10; ++i) f.put32(0x5CD8F0 + 12 * i, 0x440200 + i), f.put32(0x5CD8F4 + 12 * i, i),
                                     f.put32(0x5CD8F8 + 12 * i, 20 + i);
    }
    // Keeps the eleven-argument configure calls made on one resource, in call order. Callers take
    // the first with at(0), which throws when there was no such call instead of reading past the
    // end.
    std::vector<std::vector<u32>> configures(u32 resource) const {
        std::vector<std::vector<u32>> out;
        for (const Logged& l : only(kUiConfigure, 11))
            if (l.ecx == resource) out.push_back(l.args);
        return out;
    }
    // The UI resource calls as (routine, offset) in turn.
    std::vector<std::pair<u32, u32>> ui_calls() const {
        std::vector<std::pair<u32, u32>> out;
        // The range is inclusive and is meant to span the UI resource routines, so commits appear
        // among the resets, configures and ticks. Offsets are taken from kScreen, which lets
        // expectations be written as member offsets.
        for (const PcRaceCall& c : f.calls)
            if (c.address >= 0x465160 && c.address <= 0x4659F0) out.push_back({c.address, c.ecx - kScreen});
        return out;
    }
    std::vector<u32> effects() const {
        std::vector<u32> out;
        for (const Logged& l : only(kEffect, 1)) out.push_back(l.args[0]);
        return out;
    }
};

TEST_F(EditorBulk, DestructorsTearDownEveryMemberInReverseOrder) {
    u32 handler = 0;  // at the editor's own resets (the keyboard's destructor links a frame of its own)
    f.stand_in(kUiReset, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        const u32 head = fx.u32(kTib);
        // The head of the exception chain points at the newest frame, whose second word is its
        // handler. It is sampled at the reset of +1356, the first of the nine, while the
        // destructor's own frame is still linked.
        if (head != kEndOfChain && c.ecx == kScreen + 1356) handler = fx.u32(head + 4);
        return 0u;
    });
    for (u32 flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        // A marker in the vtable word, so the base vtable found there afterwards must have been
        // written by this run.
        f.put32(kScreen, 0x12345678);
        const auto r = f.run(0x4DDED0, kScreen, {flags});
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(handler, 0x591021u);
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
        std::vector<u32> resets;
        // The bounds take in the nine resources, which lie 160 bytes apart from +76 to +1356, and
        // drop resets made on anything outside them.
        for (const Logged& l : only(kUiReset, 0))
            if (l.ecx >= kScreen + 76 && l.ecx <= kScreen + 1356) resets.push_back(l.ecx - kScreen);
        EXPECT_EQ(resets, (std::vector<u32>{1356, 1196, 1036, 876, 716, 556, 396, 236, 76}));
        EXPECT_EQ(f.u32(kScreen), 0x5C18C8u);  // the base destructor last
        // The flag doubles as the expected count: 0 destroys without freeing, 1 frees once.
        EXPECT_EQ(only(kFree, 1).size(), flags);
        // The transmission screen's delete runs its own destructor within
        // the set: +0x14C released before +0x38.
        f.calls.clear();
        EXPECT_EQ(f.run(0x4DD480, kScreen, {flags}).eax, kScreen);
        std::vector<Logged> want = {{kUiReset, kScreen + 0x14C, {}}, {kUiReset, kScreen + 0x38, {}}};
        if (flags) want.push_back({kFree, kAnyEcx, {kScreen}});
        expect_log(want);
    }
}

TEST_F(EditorBulk, DisplayClosingAndFrameSteps) {
    // Float arguments are compared as their 32-bit patterns, so the sign and the exact value both
    // count.
    const u32 one = f32(1.0f), back = f32(-1.0f);
    auto r = f.run(0x4DD890, kScreen, {});
    // The name widget is reached through vtable slot 3, and that slot's answer is still in eax
    // when the routine returns.
    EXPECT_EQ(r.eax, kWidgetSlot + 3);
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiTick, 76}, {kUiTick, 396}, {kUiTick, 236}, {kUiTick, 556}}));
    EXPECT_EQ(only(kWidgetSlot + 3, 0).at(0).ecx, kName);

    f.calls.clear();
    // Starts from a phase other than 6, so the 6 read below must come from the routine.
    f.put32(kScreen + 56, 3);
    f.run(0x4DD8D0, kScreen, {});
    EXPECT_EQ(f.u32(kScreen + 56), 6u);
    std::vector<std::pair<u32, u32>> want;
    // The six resets come before the first configure, and 396 precedes 236, so the order does not
    // follow the offsets. Then the two remaining panels are configured and committed one after the
    // other.
    for (u32 at : {76u, 396u, 236u, 556u, 1196u, 1356u}) want.push_back({kUiReset, at});
    want.insert(want.end(), {{kUiConfigure, 1196}, {kCommit, 1196}, {kUiConfigure, 1356}, {kCommit, 1356}});
    EXPECT_EQ(ui_calls(), want);  // the picker cursors untouched
    EXPECT_EQ(configures(kScreen + 1196).at(0), (std::vector<u32>{0x440073, 51, 0, 5, 1, 0, 0, one, one, back, 0}));
    EXPECT_EQ(configures(kScreen + 1356).at(0),
              (std::vector<u32>{0x440081, 51, 0, 5, 1, f32(-8.0f), 0, one, one, back, 0}));

    // Index 8 is the case that also configures the resource at +556. Index 9, the table's last
    // entry, shows that the test is for 8 itself and not for 8 and above.
    for (u32 index : {0u, 3u, 8u, 9u}) {
        SCOPED_TRACE(index);
        f.calls.clear();
        f.run(0x4DD990, kScreen, {index});
        // The first three arguments come from the table row: index 3 gives 0x440203, 3 and 23.
        EXPECT_EQ(configures(kScreen + 1196).at(0),
                  (std::vector<u32>{0x440200 + index, index, 20 + index, 5, 0, 0, 0, one, one, one, 0}));
        const auto done = configures(kScreen + 556);
        ASSERT_EQ(done.size(), index == 8 ? 1u : 0u);
        if (index == 8) {
            EXPECT_EQ(done[0], (std::vector<u32>{0x440076, 2, 2, 4, 0, f32(-84.0f), f32(110.0f), one, one, one, 0}));
        }
        EXPECT_EQ(effects(), (std::vector<u32>{1}));
        // The phase set by the closing step above is left alone by the frame step.
        EXPECT_EQ(f.u32(kScreen + 56), 6u);
    }
}

TEST_F(EditorBulk, NameKeyboardOpensOverTheShownNameAndHandsItsResultOver) {
    // Neither 0 nor 1, so the check shows the flag is set to 1 and not merely kept or counted up.
    f.put8(kTyping, 7);
    f.run(0x4DDB30, kScreen, {});
    EXPECT_EQ(f.u8(kTyping), 1u);
    // The order matters here: the keyboard's slot 1 runs before its setup, and the shown text must
    // be fetched from the name widget before its address can be handed to the keyboard. The last
    // call passes 1, which the closing codes below answer with 0.
    expect_log({{kWidgetSlot + 1, kKeyboard, {}},
                {0x468780, kKeyboard, {1, 16}},
                {0x48EEC0, kName, {}},
                {0x468710, kKeyboard, {kShownText}},
                {0x4687C0, kKeyboard, {0, f32(60.0f)}},
                {0x468D70, kKeyboard, {1}}});

    // The shown text with bytes behind its zero: all sixteen go to the licence.
    const std::vector<std::uint8_t> shown = {'N', 'E', 'W', 0, 'x', 'y', 'z', 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE};
    // Code 1 stores and closes, and code 2 closes without storing. Codes 0, 4 and 5 copy the typed
    // text to the name widget while the typing flag is set. With the flag clear, code 0 does
    // nothing, and codes 6 and 12 do nothing even with it set.
    const struct {
        u32 code;
        std::uint8_t typing;
        bool stored, printed, closed;
    } cases[] = {
        {1, 1, true, false, true},   {1, 0, true, false, true},  // accepted: stored whatever the flag
        {2, 1, false, false, true},  {0, 1, false, true, false}, {4, 1, false, true, false},
        {5, 1, false, true, false},  {0, 0, false, false, false}, {3, 0, false, false, false},
        {6, 1, false, false, false}, {12, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " typing " << int(c.typing));
        f.write(kShownText, shown);
        std::vector<std::uint8_t> old(16, 'o');
        f.write(kLicenceName, old);
        // The top bit is set beforehand so that 0x82 proves bit 0x02 is merged in, where a plain
        // store would lose 0x80.
        f.put8(kChanges, 0x80);
        f.put8(kTyping, c.typing);
        f.calls.clear();
        const auto r = f.run(0x4DDB90, kScreen, {c.code});
        EXPECT_EQ(r.removed, 4u);
        const std::vector<std::uint8_t> name = f.read(kLicenceName, 16);
        // Sixteen bytes are compared and not a string, since the copy does not stop at the zero
        // after "NEW". When nothing is stored the old 'o' bytes must survive in full.
        EXPECT_EQ(name, c.stored ? std::vector<std::uint8_t>(shown.begin(), shown.begin() + 16) : old);
        EXPECT_EQ(f.u8(kChanges), c.stored ? 0x82u : 0x80u);
        EXPECT_EQ(f.read(kLicenceName + 16, 1).at(0), 0u);  // the seventeenth byte is not the licence's to take
        const auto prints = only(0x48EE80, 2);
        EXPECT_EQ(prints.size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(prints[0].args, (std::vector<u32>{kName, kTypedText}));
        }
        // A code that neither prints nor closes makes no call whatever and returns 0.
        if (!c.printed && !c.closed) {
            EXPECT_TRUE(f.calls.empty());
            EXPECT_EQ(r.eax, 0u);
        }
        EXPECT_EQ(f.u8(kTyping), c.closed ? 0u : c.typing);
        const auto in_use = only(0x468D70, 1);
        EXPECT_EQ(in_use.size(), c.closed ? 1u : 0u);
        if (c.closed) {
            EXPECT_EQ(in_use[0].args[0], 0u);
        }
    }
}

// ---- Value pickers ---------------------------------------------------------------------

struct Member {
    // One row describes one picker. The value, cursor and menu fields are offsets from kScreen,
    // while licence_word is an absolute address in the working licence. The last two floats are
    // the position at which the menu resource is configured on confirm.
    u32 routine, display, value, cursor, cursor_image, menu, menu_image, licence_word;
    float x, y;
};
// A picker's row number also gives its phase, 3 plus the row. The licence words run downwards as
// the rows go up, so they cannot be worked out from the value offsets by adding a constant.
constexpr Member kMembers[3] = {
    {0x4DDEF0, 0x4DDA40, 64, 716, 0x440072, 76, 0x44006A, 0x7C2400, -199.0f, -8.0f},
    {0x4DE020, 0x4DDA90, 68, 876, 0x440074, 236, 0x440077, 0x7C23FC, -216.0f, 44.0f},
    {0x4DE160, 0x4DDAE0, 72, 1036, 0x440071, 396, 0x440078, 0x7C23F8, -182.0f, 44.0f},
};

TEST_F(EditorBulk, PickerMovesFollowEachMembersTests) {
    const u32 none = 0xFFFFFFFF;
    // Codes 3 and 5 step by minus and plus one. Codes 2 and 4 step by minus and plus a row: two
    // for the first picker, four for the second, three for the third. For the third, code 4 takes
    // 8 to 11, but code 5 from 8 is refused because 8 ends the row 6, 7, 8.
    const struct {
        u32 member, code;
        std::int32_t from;
        u32 to;  // none: refused
    } cases[] = {
        {0, 2, 1, none}, {0, 2, 2, 0},  {0, 4, 4, none}, {0, 4, 3, 5},   {0, 5, 5, none}, {0, 5, 4, 5},
        {0, 3, 4, none}, {0, 3, 3, 2},  {0, 5, 7, none}, {0, 4, -4, 0xFFFFFFFE},  // below the grid: moves by the tests
        {1, 5, 25, none}, {1, 4, 22, none}, {1, 4, 23, none}, {1, 4, 21, 25}, {1, 3, 24, none}, {1, 3, 25, 24},
        {1, 2, 3, none}, {1, 2, 7, 3},   {1, 5, 23, none}, {1, 5, 30, none},  // past the grid: refused by v <= 24
        {2, 3, 9, none}, {2, 3, 10, 9},  {2, 5, 11, none}, {2, 4, 11, none}, {2, 4, 8, 11}, {2, 2, 2, none},
        {2, 5, 2, none}, {2, 5, 1, 2},   {2, 3, -1, 0xFFFFFFFE}, {2, 5, 12, 13}, {2, 3, 0, none},
        {2, 3, 3, none}, {2, 3, 6, none}, {2, 3, 7, 6},  {2, 5, 5, none}, {2, 5, 8, none}, {2, 5, 9, 10},
    };
    for (const auto& c : cases) {
        const Member& m = kMembers[c.member];
        SCOPED_TRACE(testing::Message() << "member " << c.member << " code " << c.code << " from " << c.from);
        f.put32(kScreen + m.value, static_cast<u32>(c.from));
        f.put32(kScreen + 56, 3 + c.member);
        f.put32(m.licence_word, 0x55);
        f.calls.clear();
        // Taken after the inputs are placed and right before the run, so that the test's own
        // writes do not count as the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(m.routine, kScreen, {c.code});
        EXPECT_EQ(r.removed, 4u);
        // The cursor is ticked first whatever the code, even when the move is then refused.
        EXPECT_EQ(ui_calls().at(0), (std::pair<u32, u32>{kUiTick, m.cursor}));
        // A move stores the member's value alone (the phase and the licence
        // kept); a refusal stores nothing.
        test_support::GuestWrites writes;
        if (c.to != none) writes.u32(kScreen + m.value, c.to);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(effects(), c.to == none ? std::vector<u32>{} : std::vector<u32>{1});
        const auto cursor = configures(kScreen + m.cursor);
        // This has to be an ASSERT, because the element read below exists just when the move was
        // accepted.
        ASSERT_EQ(cursor.size(), c.to == none ? 0u : 1u);
        if (c.to != none) {
            const u32 one = f32(1.0f);
            // Picker values count from 0 and the cursor's frames from 1, so a move to 5 configures
            // frame 6. The sum is unsigned: the move to -2 expects 0xFFFFFFFF.
            EXPECT_EQ(cursor[0], (std::vector<u32>{m.cursor_image, c.to + 1, c.to + 1, 4, 0, 0, 0, one, one, one, 0}));
        }
    }
}

TEST_F(EditorBulk, PickerConfirmStoresTheValueAndCancelKeepsTheMovedPosition) {
    const u32 one = f32(1.0f);
    for (u32 member = 0; member < 3; ++member) {
        const Member& m = kMembers[member];
        SCOPED_TRACE(member);
        // Code 0 confirms and code 1 cancels. Codes 6 and 12 stand for input the picker ignores
        // apart from its tick.
        for (u32 code : {0u, 1u, 6u, 12u}) {
            SCOPED_TRACE(code);
            f.put32(kScreen + m.value, 1);
            f.put32(kScreen + 56, 3 + member);
            f.put32(m.licence_word, 1);  // the value already stored: confirm still marks the change
            f.put8(kChanges, 0x80);
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            f.run(m.routine, kScreen, {code});
            // Confirm and cancel go back to the menu phase; confirm marks the
            // change (its store of the value over the same value cannot show).
            test_support::GuestWrites writes;
            // Starting phases run from 3 to 5, so the return to phase 1 shows as a write for each
            // picker.
            if (code <= 1) writes.u32(kScreen + 56, 1);
            if (code == 0) writes.u8(kChanges, 0x82);
            EXPECT_TRUE(diff.wrote(writes));
            std::vector<std::pair<u32, u32>> want = {{kUiTick, m.cursor}};
            // Confirm rebuilds the menu resource before it releases the cursor, while cancel
            // releases the cursor and leaves the menu as it was.
            if (code == 0)
                want.insert(want.end(), {{kUiReset, m.menu}, {kUiConfigure, m.menu}, {kCommit, m.menu},
                                         {kUiReset, m.cursor}});
            if (code == 1) want.push_back({kUiReset, m.cursor});
            EXPECT_EQ(ui_calls(), want);
            if (code == 0) {
                EXPECT_EQ(configures(kScreen + m.menu).at(0),
                          (std::vector<u32>{m.menu_image, 1, 1, 4, 0, f32(m.x), f32(m.y), one, one, one, 0}));
            }
        }
        // Moves and a cancel: the licence keeps the confirmed value, the picker the moved one.
        f.put32(kScreen + m.value, 0);
        // Value and licence word start equal at 0. Code 4 is an accepted move from 0 in all three
        // pickers, so after the cancel a nonzero value beside a zero licence word shows that
        // cancelling neither undoes the move nor stores it.
        f.put32(m.licence_word, 0);
        f.run(m.routine, kScreen, {4});
        f.run(m.routine, kScreen, {1});
        EXPECT_NE(f.u32(kScreen + m.value), 0u);
        EXPECT_EQ(f.u32(m.licence_word), 0u);
        // The cursor displays, on their own.
        f.calls.clear();
        f.run(m.display, kScreen, {7});
        EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiReset, m.cursor}, {kUiConfigure, m.cursor},
                                                               {kCommit, m.cursor}}));
        // The display routine takes a value and adds one for the frame, as a move does: 7 gives
        // frame 8.
        EXPECT_EQ(configures(kScreen + m.cursor).at(0)[1], 8u);
        EXPECT_EQ(effects(), (std::vector<u32>{1}));
    }
}

// ---- Licence chooser --------------------------------------------------------------------

constexpr u32 kStored = 0x0B380000, kActiveSlot = 0x7B17F8;

class ChooserBulk : public EditorBulk {
protected:
    void SetUp() override {
        EditorBulk::SetUp();
        f.block(0x7B1000, 0x1000);
        f.block(kStored, 0x2000);
        f.put32(0x7B17F0, kStored);
        f.stand_in(0x4E0D80, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xD80u; });
        f.stand_in(0x4E2000, 0);
    }
};

TEST_F(ChooserBulk, LeaveStepsReleaseTheirOwnPanels) {
    for (u32 routine : {0x4E1230u, 0x4E1260u}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        // Put back for each routine, so both must move the phase from 2 to 5 themselves.
        f.put32(kScreen + 0x38, 2);
        f.calls.clear();
        const auto r = f.run(routine, kScreen, {});
        EXPECT_EQ(f.u32(kScreen + 0x38), 5u);
        std::vector<std::pair<u32, u32>> want = {{kUiReset, 0x258}, {kUiReset, 0x2F8}};
        // Both routines release the same two panels first, and the second goes on to four more in
        // ascending order.
        if (routine == 0x4E1260) {
            for (u32 at : {0x3300u, 0x33A0u, 0x3440u, 0x34E0u}) want.push_back({kUiReset, at});
        }
        EXPECT_EQ(ui_calls(), want);
        // The first routine calls 0x4E0D80 on the same screen and returns that call's answer,
        // which the marker 0xD80 makes recognisable.
        EXPECT_EQ(only(0x4E0D80, 0).size(), routine == 0x4E1230 ? 1u : 0u);
        if (routine == 0x4E1230) {
            EXPECT_EQ(r.eax, 0xD80u);
            EXPECT_EQ(only(0x4E0D80, 0)[0].ecx, kScreen);
        }
    }
}

TEST_F(ChooserBulk, ListRecordsFreeSlotPanelAndDelete) {
    // The entries' records: the active slot's copied from the working licence first.
    std::vector<std::uint8_t> active(1036), stored(4 * 1036, 0x11);
    // Seven is odd, so the pattern takes 256 different byte values before it repeats, and a
    // shifted or shortened copy would not match.
    for (u32 i = 0; i < active.size(); ++i) active[i] = static_cast<std::uint8_t>(i * 7);
    // The list's entries are 12 bytes apart and begin with a slot number: entry 0 names slot 2,
    // the active one, and entry 1 names slot 0.
    f.put32(kScreen + 0x9C94, 2);
    f.put32(kScreen + 0x9C94 + 12, 0);
    f.put32(kActiveSlot, 2);
    for (u32 entry : {1u, 0u}) {
        SCOPED_TRACE(entry);
        f.write(0x7C23E0, active);
        // Rewritten for each entry, so a copy made in one pass cannot be mistaken for one made in
        // the next.
        f.write(kStored, stored);
        const auto r = f.run(0x4E1BB0, kScreen, {entry});
        EXPECT_EQ(r.removed, 4u);
        const u32 slot = entry == 0 ? 2 : 0;
        EXPECT_EQ(r.eax, kStored + 1036 * slot);
        // Checking the four records shows that the copy stays within slot 2 for entry 0, and that
        // entry 1, whose slot is not active, copies nothing.
        for (u32 s = 0; s < 4; ++s)
            EXPECT_EQ(f.read(kStored + 1036 * s, 1036),
                      s == 2 && entry == 0 ? active : std::vector<std::uint8_t>(1036, 0x11))
                << s;
    }
    // The first free slot.
    const struct {
        // The low bit of the byte at +1012 marks a slot as taken. In 3, 0xFF, 2, 1 the first even
        // byte is at index 2, so slot 2 is free, and 0xFE counts as free too. With four odd bytes
        // the answer is 0xFFFFFFFF.
        std::uint8_t in_use[4];
        u32 free;
    } slots[] = {{{1, 1, 1, 1}, 0xFFFFFFFF}, {{0, 1, 1, 1}, 0}, {{0, 0, 0, 0}, 0}, {{3, 0xFF, 2, 1}, 2}, {{1, 1, 1, 0xFE}, 3}};
    for (const auto& c : slots) {
        for (u32 s = 0; s < 4; ++s) f.put8(kStored + 1036 * s + 1012, c.in_use[s]);
        EXPECT_EQ(f.run(0x4E0A40, 0, {}).eax, c.free);
    }
    // The panel's destructor: its resources, then its texts, reverse of construction.
    u32 handler = 0;
    f.stand_in(kUiReset, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        // +0x21BC is the first resource released, so the panel's own frame is at the head of the
        // chain at this moment.
        if (c.ecx == kScreen + 0x21BC) handler = fx.u32(fx.u32(kTib) + 4);
        return 0u;
    });
    const u32 kTextVtable = 0x5C18A0;
    // Seven text widgets, 0x48C bytes apart, get a vtable other than the one their teardown
    // leaves, so the change to 0x5C18C8 can be seen on each.
    for (u32 at : {0x1B50u, 0x16C4u, 0x1238u, 0xDACu, 0x920u, 0x494u, 0x8u}) f.put32(kScreen + at, kTextVtable);
    f.calls.clear();
    f.run(0x4E0B90, kScreen, {});
    EXPECT_EQ(handler, 0x591229u);
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{
                              {kUiReset, 0x21BC}, {kUiReset, 0x211C}, {kUiReset, 0x207C}, {kUiReset, 0x1FDC}}));
    for (u32 at : {0x1B50u, 0x16C4u, 0x1238u, 0xDACu, 0x920u, 0x494u, 0x8u})
        EXPECT_EQ(f.u32(kScreen + at), 0x5C18C8u) << at;  // each text widget taken down
    // The chooser's delete leaves for its destructor.
    for (u32 flags : {0u, 1u}) {
        f.calls.clear();
        // Whichever flag is passed, the object's address comes back, even after the free.
        EXPECT_EQ(f.run(0x4E2950, kScreen, {flags}).eax, kScreen);
        std::vector<Logged> want = {{0x4E2000, kScreen, {}}};
        if (flags) want.push_back({kFree, kAnyEcx, {kScreen}});
        expect_log(want);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
