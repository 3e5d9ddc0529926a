// The carousel screens as the game's routines: the owner's member accessor,
// the carousel steps, the welcome teardown, the fixed-choice and network
// menus, the music select and the car select teardown.
#include "runtime/object_records.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;

constexpr std::uint32_t kCarousel = kScreen + 0x34, kItemTable = 0x0B100000;
constexpr std::uint32_t kBaseVtable = 0x5C18C8, kNameBuffer = 0x830C10;

// A widget destroyed: a bare frontend widget, the base's table its word;
// a frontend window destroyed: itself and its four text widgets.
using test_support::kWindowTexts;
void widget_destroyed(test_support::GuestWrites& w, std::uint32_t at) { w.u32(at, kBaseVtable); }
void window_destroyed(test_support::GuestWrites& w, std::uint32_t at) { test_support::window_ended(w, at, kBaseVtable); }
// The network name buffer copied into: the name and its NUL, the rest of the
// buffer as it was.
void name_copied(test_support::GuestWrites& w, const std::string& name) { w.text(kNameBuffer, name); }

class CarouselScreensBulk : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        f.block(kItemTable, 0x100);
        for (std::uint32_t e = 0; e < 10; ++e) {
            f.put32(kItemTable + 12 * e, 0x4400DD);
            f.put32(kItemTable + 12 * e + 4, 20 * (e / 2));
            f.put32(kItemTable + 12 * e + 8, 20 * ((e + 1) / 2));
        }
        // Slot 20 of the three network menus' vtables is the base input action.
        for (std::uint32_t vt : {0x5C96C0u, 0x5C9744u, 0x5C97A8u})
            f.image32(vt, {0, 0, 0, 0, 0, kInput});
    }
};

TEST_F(CarouselScreensBulk, MemberAccessorAnswersThisPlusFour) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    for (std::uint32_t self : {0u, kOwner, 0xFFFFFFFEu}) {
        const auto r = f.run(0x535EF0, self, {});
        EXPECT_EQ(r.eax, self + 4);
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CarouselScreensBulk, CarouselStepsPlayTheMoveAndStopAtTheEnds) {
    const struct {
        std::uint32_t routine;
        std::int32_t current;
        bool moves;
        std::int32_t after;
        std::uint32_t entry, from, to, speed;
    } cases[] = {
        {0x51BB10, 3, true, 4, 8, 80, 80, f32(1.0f)},    // item 3 to item 4: entry 8
        {0x51BB10, 4, false, 4, 0, 0, 0, 0},             // the last item
        {0x51BBA0, 4, true, 3, 8, 80, 80, f32(-1.0f)},  // back over the same entry, last frame first
        {0x51BBA0, 0, false, 0, 0, 0, 0, 0},             // item 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " from " << c.current);
        f.calls.clear();
        f.put32(kCarousel, kItemTable);
        f.put32(kCarousel + 0xAC, 4);
        f.put32(kCarousel + 0xB0, 0x55);
        f.put32(kCarousel + 0xB4, static_cast<std::uint32_t>(c.current));
        f.put32(kCarousel + 0xB8, 9);
        f.put32(kCarousel + 0xBC, f32(12.5f));
        f.put32(kCarousel + 0xC0, f32(-3.0f));
        f.put32(kCarousel + 0xE0, f32(1.0f));
        f.put32(kCarousel + 0xE4, f32(2.0f));
        // Entry 8 is the move from item 3 to item 4: frames 60 to 80 in the game's table.
        f.put32(kItemTable + 12 * 8 + 4, 60);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kCarousel, {});
        EXPECT_EQ(r.removed, 0u);
        if (!c.moves) {
            EXPECT_EQ(r.eax, static_cast<std::uint32_t>(c.current));
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
            expect_log({});
            continue;
        }
        const bool forward = c.routine == 0x51BB10;
        EXPECT_EQ(r.eax, 0x49F0u);
        // The previous and the current item: the table and the rest of the
        // carousel only read.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kCarousel + 0xB0, static_cast<std::uint32_t>(c.current))
                                   .u32(kCarousel + 0xB4, static_cast<std::uint32_t>(c.after))));
        expect_log({{0x465250, kCarousel + 4, {}},
                    {0x465860, kCarousel + 4,
                     {0x4400DD, forward ? 60u : 80u, forward ? 80u : 60u, 9, 3, f32(12.5f), f32(-3.0f), f32(1.0f),
                      f32(2.0f), c.speed, 0}},
                    {kCommit, kCarousel + 4, {}},
                    {kEffect, kAnyEcx, {1}}});
    }
}

TEST_F(CarouselScreensBulk, WelcomeDestructorRunsTheSuspendThenTheKeyboard) {
    f.put32(kScreen, 0x5C9518);
    f.put32(kScreen + 0x34, 0xA5A5A5A5);  // the keyboard's table word as built
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4C5420, kScreen, {1});
    EXPECT_EQ(r.eax, kScreen);
    EXPECT_EQ(r.removed, 4u);
    // The screen and its keyboard bare widgets; the suspend is the native's.
    test_support::GuestWrites w;
    widget_destroyed(w, kScreen);
    widget_destroyed(w, kScreen + 0x34);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    const auto order = addresses();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), 0x4C5350u);  // the suspend first, every time
    EXPECT_EQ(f.calls.front().ecx, kScreen);
    EXPECT_EQ(order[1], 0x468F20u);  // then the keyboard at +0x34
    EXPECT_EQ(f.calls[1].ecx, kScreen + 0x34);
    EXPECT_EQ(order.back(), 0x5801A7u);
    f.calls.clear();
    f.run(0x4C5420, kScreen, {0});
    EXPECT_TRUE(only(0x5801A7, 1).empty());
}

TEST_F(CarouselScreensBulk, KindOneInitShowsTheRememberedItemAndForgetsKindTwo) {
    for (std::uint32_t bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        f.calls.clear();
        f.put32(kMenuWord, 0xFFFFFF00u | (bits << 2) | 0xE3);
        f.put8(kScreen + 0x14C, 1);
        f.put32(kScreen + 0x150, 5);
        for (std::uint32_t b = 1; b < 4; ++b) f.put8(kScreen + 0x14C + b, 0xA5);  // the bytes after the chosen flag
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C5450, kScreen, {}, 0xABCDEF00);
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // Kind 2's bits of the menu word, the chosen flag and the result.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kMenuWord, 0xFFFFFF00u | (bits << 2) | 0x03)
                                   .u8(kScreen + 0x14C, 0)
                                   .u32(kScreen + 0x150, 0)));
        std::vector<Logged> want = {{0x51B7B0, kCarousel, {0x5C9530, 0, 10}}};
        if (bits <= 4) want.push_back({0x51BDB0, kCarousel, {bits}});
        want.push_back({0x442F20, kOwner, {1, 1}});
        want.push_back({0x447000, kOwner + 0x51C, {1, 0}});
        want.push_back({0x440EA0, kOwner, {4, 661, 0x8000, 663, 0x4000, 666, 8, 662}});
        std::vector<Logged> got;
        for (const PcRaceCall& c : f.calls) {
            if (c.address == 0x4035F0) continue;
            const std::size_t n = got.size() < want.size() ? want[got.size()].args.size() : 0;
            got.push_back({c.address, c.ecx, std::vector<std::uint32_t>(c.args, c.args + n)});
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(only(0x4035F0, 0).size(), 5u);  // each step fetches the owner anew
    }
}

TEST_F(CarouselScreensBulk, KindTwoInitDecodesItsItemAndResetsTheRecordManager) {
    const std::int32_t item_of[8] = {0, 1, 2, -1, 3, -1, 4, -1};  // bits 5-7; -1 selects nothing
    for (std::uint32_t d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        f.calls.clear();
        f.put32(kMenuWord, (d << 5) | 0x1F);
        f.put8(kScreen + 0x14C, 1);
        f.put32(kScreen + 0x150, 2);
        for (std::uint32_t b = 1; b < 4; ++b) f.put8(kScreen + 0x14C + b, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C58B0, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // The chosen flag alone: the choice result and the menu word keep
        // their values.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x14C, 0)));
        EXPECT_EQ(only(0x51B7B0, 3), (std::vector<Logged>{{0x51B7B0, kCarousel, {0x5C95E8, 0, 10}}}));
        const auto selects = only(0x51BDB0, 1);
        if (item_of[d] < 0)
            EXPECT_TRUE(selects.empty());
        else
            EXPECT_EQ(selects, (std::vector<Logged>{{0x51BDB0, kCarousel, {static_cast<std::uint32_t>(item_of[d])}}}));
        EXPECT_EQ(only(0x4940D0, 0), (std::vector<Logged>{{0x4940D0, kRecordManager, {}}}));
    }
}

TEST_F(CarouselScreensBulk, FixedChoiceSuspendAndDestructors) {
    f.put8(kScreen + 0x14C, 1);
    for (std::uint32_t b = 1; b < 4; ++b) f.put8(kScreen + 0x14C + b, 0xA5);
    const auto suspended = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4C5530, kScreen, {});
    EXPECT_EQ(r.eax, 0xC30u);  // as the release answered
    EXPECT_TRUE(suspended.wrote(test_support::GuestWrites().u8(kScreen + 0x14C, 0)));
    const struct {
        std::uint32_t routine, vtable;
        bool clears;
    } kinds[] = {{0x4C5890, 0x5C95CC, true}, {0x4C5BB0, 0x5C966C, false}};
    for (const auto& k : kinds) {
        for (std::uint32_t flags : {0u, 1u}) {
            f.calls.clear();
            f.put32(kScreen, k.vtable);
            f.put8(kScreen + 0x14C, 1);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            r = f.run(k.routine, kScreen, {flags});
            EXPECT_EQ(r.eax, kScreen);
            EXPECT_EQ(r.removed, 4u);
            // A bare widget; kind 1 also lowers its chosen flag.
            test_support::GuestWrites w;
            widget_destroyed(w, kScreen);
            if (k.clears) w.u8(kScreen + 0x14C, 0);
            EXPECT_TRUE(diff.wrote(w));
            std::vector<Logged> want = {{kRelease, kCarousel, {}}, {0x465250, kScreen + 0x38, {}}};
            if (flags) want.push_back({0x5801A7, kAnyEcx, {kScreen}});
            expect_log(want);
            EXPECT_EQ(f.u32(kTib), kEndOfChain);
        }
    }
}

// ---- Network menus -------------------------------------------------------------

TEST_F(CarouselScreensBulk, NetworkMenuConstructorsAndInits) {
    const struct {
        std::uint32_t construct, vtable, code, init, table, entries;
        bool overlay;
    } kinds[] = {{0x4C5CD0, 0x5C96C0, 6, 0x4C5BD0, 0x5C9684, 4, false},
                 {0x4C5EF0, 0x5C9744, 7, 0x4C5DC0, 0x5C96D8, 6, false},
                 {0x4C60B0, 0x5C97A8, 8, 0x4C5FE0, 0x5C9760, 4, true}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.code);
        f.calls.clear();
        for (std::uint32_t o = 0; o < 12; o += 4) f.put32(kScreen + o, 0xA5A5A5A5);
        auto diff = test_support::GuestDiff::writable(f.memory);
        auto r = f.run(k.construct, kScreen, {});
        EXPECT_EQ(r.eax, kScreen);
        // The table and the screen code; the next-screen word as it was.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kScreen, k.vtable).u32(kScreen + 8, k.code)));
        std::vector<Logged> want = {{0x48F480, kScreen, {}}, {0x465160, kScreen + 0x38, {}}};
        if (k.overlay) want.push_back({0x465160, kScreen + 0x14C, {}});
        expect_log(want);

        f.calls.clear();
        f.put32(0x68C81C, 9);
        f.put8(0x84AA00, 1);
        f.put8(kScreen + 0x1EC, 1);
        f.put32(kScreen + 0x1F0, 2);
        diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(k.init, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // Next screen 83; kind 7 the menu choice 3 and the room flag down;
        // kind 8 its leaving flag and leave result cleared.
        test_support::GuestWrites w;
        w.u32(kScreen + 4, 83);
        if (k.code == 7) w.u32(0x68C81C, 3).u8(0x84AA00, 0);
        if (k.overlay) w.u8(kScreen + 0x1EC, 0).u32(kScreen + 0x1F0, 0);
        EXPECT_TRUE(diff.wrote(w));
        want = {{0x51B7B0, kCarousel, {k.table, 0, k.entries}}};
        if (k.overlay)
            want.push_back({0x465860, kScreen + 0x14C,
                            {0x4400DF, 0, 14, 4, 3, 0, 0, f32(1.0f), f32(1.0f), f32(1.0f), 0}}),
                want.push_back({kCommit, kScreen + 0x14C, {}});
        expect_log(want);
    }
}

TEST_F(CarouselScreensBulk, KindSixConfirmLeadsByItemAndNetwork) {
    f.put32(0x68C164, 7);
    f.put32(0x68C16C, 8);
    const struct {
        std::uint32_t item, network, result, next, mode, no_network;
    } cases[] = {{0, 1, 1, 7, 1, 0}, {0, 0, 4, 22, 1, 1}, {1, 0, 1, 8, 0, 0}, {1, 1, 1, 8, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " network " << c.network);
        f.calls.clear();
        f.put32(kScreen, 0x5C96C0);
        f.put32(kScreen + 0xE8, c.item);
        f.put8(0x7D68BC, static_cast<std::uint8_t>(c.network));
        f.put32(0x63AA6C, 0);
        f.put32(kScreen + 4, 0);
        actions = {0};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C5BF0, kScreen, {});
        EXPECT_EQ(r.eax, c.result);
        // The next screen, and without the network the offline word; the
        // owner's mode word is its own routine's.
        test_support::GuestWrites w;
        w.u32(kScreen + 4, c.next);
        if (c.no_network != 0) w.u32(0x63AA6C, c.no_network);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x440E00, 1), (std::vector<Logged>{{0x440E00, kOwner, {c.mode}}}));
        EXPECT_EQ(only(kInput, 1), (std::vector<Logged>{{kInput, kScreen, {1}}}));
        EXPECT_EQ(f.calls.front().address, 0x51BE30u);  // the carousel tick first
    }
    // Cancel, the steps and the other actions.
    const struct {
        std::uint32_t action, result, step;
    } others[] = {{1, 2, 0}, {3, 0, 0x465250}, {5, 0, 0x465250}, {2, 0, 0}, {12, 0, 0}};
    for (const auto& o : others) {
        f.calls.clear();
        f.put32(kCarousel, kItemTable);
        f.put32(kCarousel + 0xAC, 1);
        f.put32(kCarousel + 0xB0, 0x55);
        const std::uint32_t from = o.action == 3 ? 1 : 0;
        f.put32(kCarousel + 0xB4, from);
        actions = {o.action};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4C5BF0, kScreen, {}).eax, o.result) << o.action;
        // A step keeps the item it leaves and takes its neighbour; the rest
        // of the actions write nothing.
        test_support::GuestWrites w;
        if (o.step != 0) w.u32(kCarousel + 0xB0, from).u32(kCarousel + 0xB4, o.action == 3 ? 0 : 1);
        EXPECT_TRUE(diff.wrote(w)) << o.action;
        EXPECT_EQ(only(0x465250, 0).size(), o.step != 0 ? 1u : 0u) << o.action;
        EXPECT_TRUE(only(0x440E00, 1).empty());
    }
}

TEST_F(CarouselScreensBulk, KindSevenCopiesTheNameBeforeItLooksAtTheItem) {
    const struct {
        std::uint32_t item, result, choice, room, lobby, next;
        std::uint32_t service;
    } cases[] = {{0, 0, 0, 0, 22, 83, 0x454140}, {1, 4, 1, 1, 5, 26, 0}, {2, 0, 2, 0, 22, 83, 0x454100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        f.calls.clear();
        f.put32(kScreen, 0x5C9744);
        f.put32(kScreen + 4, 83);
        f.put32(kScreen + 0xE8, c.item);
        f.put32(0x7D68D8, 5);
        f.put32(0x68C81C, 9);
        f.put8(0x84AA00, 0xA5);
        put_text(kNameBuffer, "OLD NAME");
        put_text(0x830C20, "Kim");
        actions = {0};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C5DF0, kScreen, {});
        EXPECT_EQ(r.eax, c.result);
        // The name and its NUL (the old name's tail kept), the menu choice,
        // the room flag, and the lobby state or the next screen.
        test_support::GuestWrites w;
        name_copied(w, "Kim");
        w.u32(0x68C81C, c.choice).u8(0x84AA00, static_cast<std::uint8_t>(c.room));
        if (c.lobby != 5) w.u32(0x7D68D8, c.lobby);
        if (c.next != 83) w.u32(kScreen + 4, c.next);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x440E00, 1), (std::vector<Logged>{{0x440E00, kOwner, {1}}}));
        if (c.service == 0x454140) { EXPECT_EQ(only(0x454140, 2).at(0).args, (std::vector<std::uint32_t>{1, 1})); }
        if (c.service == 0x454100) { EXPECT_EQ(only(0x454100, 1).at(0).args, (std::vector<std::uint32_t>{1})); }
        if (c.service == 0) { EXPECT_TRUE(only(0x454140, 0).empty() && only(0x454100, 0).empty()); }
    }
    // The room flag is cleared on every control call, before the input.
    f.put8(0x84AA00, 1);
    actions = {12};
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C5DF0, kScreen, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x84AA00, 0)));
}

TEST_F(CarouselScreensBulk, NameCopiesStopAtFifteenCharacters) {
    // A name without its NUL inside the buffer's 16 bytes: the words behind
    // the buffer (0x830C20 on) keep their bytes.
    put_text(0x830C20, "ABCDEFGHIJKLMNOPQRSTUVWX");
    f.write(kNameBuffer, std::vector<std::uint8_t>(16, 0xA5));
    f.put32(kScreen, 0x5C9744);
    f.put32(kScreen + 0xE8, 1);
    actions = {0};
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C5DF0, kScreen, {});
    // Fifteen characters and the NUL in the buffer's last byte; item 1's
    // choice, room flag and next screen.
    test_support::GuestWrites w;
    name_copied(w, "ABCDEFGHIJKLMNO");
    w.u32(0x68C81C, 1).u8(0x84AA00, 1).u32(kScreen + 4, 26);
    EXPECT_TRUE(diff.wrote(w));

    std::string licence(40, 'z');
    put_text(0x7C23E0, licence);
    f.put32(kScreen, 0x5C97A8);
    f.put32(kScreen + 0x154, 0xFFFFFFFF);
    f.put8(0x830C30, 1);
    f.write(kNameBuffer, std::vector<std::uint8_t>(16, 0xA5));
    actions = {0};
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C61A0, kScreen, {});
    // The licence name cut the same way (the ready flag behind the buffer
    // stays) and item 1's lobby state.
    w = test_support::GuestWrites();
    name_copied(w, std::string(15, 'z'));
    w.u32(0x7D68D8, 22);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(CarouselScreensBulk, KindEightPhasesIntroMenuAndOutro) {
    f.put32(kScreen, 0x5C97A8);
    f.run(0x4C5FE0, kScreen, {});
    // Intro: not ready with an open animation: no input is read.
    ready = 0;
    f.put32(kScreen + 0x154, 7);
    actions = {1};
    f.calls.clear();
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C61A0, kScreen, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x4659F0, kReady}));
    EXPECT_EQ(f.calls[0].ecx, kScreen + 0x14C);
    // Menu phase, once the overlay is ready or while not ready with no
    // animation open: cancel starts the outro and answers 0.
    const struct {
        const char* name;
        std::uint32_t ready, handle;
    } menus[] = {{"ready", 1, 7}, {"not ready, no animation open", 0, 0xFFFFFFFF}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.name);
        f.run(0x4C5FE0, kScreen, {});
        ready = m.ready;
        f.put32(kScreen + 0x154, m.handle);
        actions = {1};
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4C61A0, kScreen, {}).eax, 0u);
        // The leave result 2 and the leaving flag; the outro is the overlay's.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kScreen + 0x1F0, 2).u8(kScreen + 0x1EC, 1)));
        EXPECT_EQ(only(0x465860, 11),
                  (std::vector<Logged>{{0x465860, kScreen + 0x14C,
                                        {0x4400DF, 14, 0, 4, 3, 0, 0, f32(1.0f), f32(1.0f), f32(-1.0f), 0}}}));
        EXPECT_EQ(only(kRelease, 0).size(), 1u);
    }
    f.put32(kScreen + 0x154, 7);
    // Outro playing: 0; after it: the leave result on every call.
    ready = 0;
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C61A0, kScreen, {}).eax, 0u);
    ready = 1;
    for (int i = 0; i < 2; ++i) {
        f.calls.clear();
        EXPECT_EQ(f.run(0x4C61A0, kScreen, {}).eax, 2u);
        EXPECT_TRUE(only(kInput, 0).empty());
    }
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the outro and the leave result only read";
}

TEST_F(CarouselScreensBulk, KindEightConfirmStartsItsServiceOrTheErrorNotice) {
    const struct {
        std::uint32_t item, ready;
        std::vector<std::uint32_t> services;
    } cases[] = {{0, 1, {0x454140}}, {1, 1, {0x454220, 0x454100}}, {0, 0, {}}, {1, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " ready " << c.ready);
        f.calls.clear();
        f.put32(kScreen, 0x5C97A8);
        f.put8(kScreen + 0x1EC, 0);
        f.put32(kScreen + 0xE8, c.item);
        f.put32(kScreen + 0x154, 0xFFFFFFFF);
        f.put8(0x830C30, static_cast<std::uint8_t>(c.ready));
        f.put32(0x830C34, 0);  // no error code: the notice opens nothing
        f.put32(0x7D68D8, 3);
        put_text(0x7C23E0, "Driver");
        f.write(kNameBuffer, std::vector<std::uint8_t>(16, 0xA5));
        actions = {0};
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4C61A0, kScreen, {}).eax, 0u);
        // The name written before the ready test; ready, the lobby state 22.
        test_support::GuestWrites w;
        name_copied(w, "Driver");
        if (c.ready) w.u32(0x7D68D8, 22);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(only(0x440E00, 1), (std::vector<Logged>{{0x440E00, kOwner, {0}}}));
        std::vector<std::uint32_t> services;
        for (std::uint32_t a : addresses())
            if (a == 0x454140 || a == 0x454220 || a == 0x454100) services.push_back(a);
        EXPECT_EQ(services, c.services);
        if (c.item == 0 && c.ready) { EXPECT_EQ(only(0x454140, 2).at(0).args, (std::vector<std::uint32_t>{0, 1})); }
        if (c.item == 1 && c.ready) {
            EXPECT_EQ(only(0x454220, 1).at(0).args, (std::vector<std::uint32_t>{1}));
            EXPECT_EQ(only(0x454100, 1).at(0).args, (std::vector<std::uint32_t>{0}));
        }
    }
}

TEST_F(CarouselScreensBulk, NetworkMenuDestructorsFreeOnlyWithBitZero) {
    const struct {
        std::uint32_t routine;
        bool overlay;
    } kinds[] = {{0x4C5DA0, false}, {0x4C5FC0, false}, {0x4C62E0, true}};
    for (const auto& k : kinds) {
        for (std::uint32_t flags : {0u, 1u}) {
            f.calls.clear();
            f.put32(kScreen, 0xA5A5A5A5);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(k.routine, kScreen, {flags});
            EXPECT_EQ(r.eax, kScreen);
            EXPECT_EQ(r.removed, 4u);
            test_support::GuestWrites w;
            widget_destroyed(w, kScreen);
            EXPECT_TRUE(diff.wrote(w)) << "a bare widget; the resources are their own routines'";
            std::vector<Logged> want = {{kRelease, kCarousel, {}}};
            if (k.overlay) want.push_back({0x465250, kScreen + 0x14C, {}});
            want.push_back({0x465250, kScreen + 0x38, {}});
            if (flags) want.push_back({0x5801A7, kAnyEcx, {kScreen}});
            expect_log(want);
        }
    }
}

// ---- Music and car select -------------------------------------------------------

TEST_F(CarouselScreensBulk, MusicSelectPlaysTheGroupsTrack) {
    f.put8(0x68F36C, 9);
    f.put8(0x68F36D, 7);
    for (std::uint32_t i = 0; i < 28; ++i) f.put32(0x68F370 + 4 * i, 100 + i);
    const struct {
        std::uint16_t group, t0, t1, t2;
        std::uint32_t index;
    } cases[] = {{2, 0, 0, 3, 19}, {1, 5, 2, 0, 11}, {0, 4, 2, 3, 4}, {5, 6, 2, 3, 6}, {0xFFFF, 1, 2, 3, 1}};
    for (const auto& c : cases) {
        for (std::uint32_t routine : {0x4C99D0u, 0x4C9A30u}) {
            SCOPED_TRACE(testing::Message() << "group " << c.group << " routine " << std::hex << routine);
            f.calls.clear();
            f.memory.put16(0x84B0F4, c.group);
            f.memory.put16(0x84B0EC, c.t0);
            f.memory.put16(0x84B0EE, c.t1);
            f.memory.put16(0x84B0F0, c.t2);
            f.put32(kScreen + 0x34, 0xA5A501A5);  // the preview byte set, its neighbours too
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(routine, kScreen, {});
            EXPECT_EQ(r.removed, 0u);
            expect_log({{0x401000, kAnyEcx, {0, 100 + c.index + 33, 1}}});
            test_support::GuestWrites w;
            if (routine == 0x4C99D0) w.u8(kScreen + 0x35, 0);  // the preview byte
            EXPECT_TRUE(diff.wrote(w));
        }
    }
}

TEST_F(CarouselScreensBulk, MusicSelectTeardownResetsTheOpenResourceTwice) {
    for (std::uint32_t handle : {3u, 0xFFFFFFFFu}) {
        f.calls.clear();
        f.put32(kScreen + 0x224, handle);
        f.put32(kScreen, 0x5C9F3C);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4CA2E0, kScreen, {1});
        EXPECT_EQ(r.eax, kScreen);
        test_support::GuestWrites w;
        widget_destroyed(w, kScreen);
        EXPECT_TRUE(diff.wrote(w)) << "a bare widget, the resources reset by their own routine";
        std::vector<Logged> want = {{kRelease, kScreen + 0x35C, {}}, {0x465250, kScreen + 0x3C, {}}};
        if (handle != 0xFFFFFFFF) want.push_back({0x465250, kScreen + 0x21C, {}});
        for (std::uint32_t o : {0x360u, 0x2BCu, 0x21Cu, 0x17Cu, 0xDCu, 0x3Cu}) want.push_back({0x465250, kScreen + o, {}});
        want.push_back({0x5801A7, kAnyEcx, {kScreen}});
        expect_log(want);
    }
}

TEST_F(CarouselScreensBulk, CarSelectTeardownRepeatsTheSuspendThenTheMembers) {
    for (std::uint8_t open : {1, 0}) {
        f.calls.clear();
        f.put8(kScreen + 0x15D0, open);
        f.put8(0x84B0EA, 1);
        f.put32(kScreen + 0x1E0, 0x12345678);
        for (std::uint32_t o : kWindowTexts) f.put32(kScreen + 0x1E0 + o, 0xA5A5A5A5);
        f.put32(kScreen, 0x5C9A70);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C8FF0, kScreen, {0});
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        // The open byte and the global byte cleared, the window and the
        // screen left bare widgets.
        test_support::GuestWrites w;
        w.u8(0x84B0EA, 0);
        if (open) w.u8(kScreen + 0x15D0, 0);
        window_destroyed(w, kScreen + 0x1E0);
        widget_destroyed(w, kScreen);
        EXPECT_TRUE(diff.wrote(w));
        std::vector<Logged> want = {{0x48C450, kScreen + 0x34, {}}, {0x465250, kScreen + 0x1530, {}},
                                    {kRelease, kScreen + 0xC8, {}}};
        if (open) want.push_back({0x465250, kScreen + 0x15D4, {}});
        want.push_back({0x4C5110, kAnyEcx, {}});
        for (std::uint32_t o : {0x15D4u, 0x1530u, 0x1490u}) want.push_back({0x465250, kScreen + o, {}});
        // The window's own destructor runs in the set; its calls leave through
        // the service after these.
        std::vector<Logged> got = log(want);
        got.resize(std::min(got.size(), want.size()));
        EXPECT_EQ(got, want);
        const auto order = addresses();
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[order.size() - 2], 0x465250u);
        EXPECT_EQ(f.calls[order.size() - 2].ecx, kScreen + 0xCC);
        EXPECT_EQ(order.back(), 0x49A650u);
        EXPECT_EQ(f.calls.back().ecx, kScreen + 0x34);
    }
}

// ---- Arcade class car test ------------------------------------------------------------

TEST_F(CarouselScreensBulk, ArcadeClassCarTestWalksTheClassListToItsEnd) {
    constexpr std::uint32_t kLists = 0x0B200000;
    f.block(0x689F00, 0x100);
    f.block(0x5C9200, 0x40);
    f.block(kLists, 12 * 200);
    f.put8(0x689FA8 + 3, 2);
    f.put32(0x5C9204 + 8, kLists);
    auto list = [&](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            f.put32(kLists + 12 * i, entries[i].first);
            f.put32(kLists + 12 * i + 8, entries[i].second);
        }
    };
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;  // first word, car id
        std::uint32_t car, answer;
    } cases[] = {
        {"the first entry's car, whatever its first word", {{0, 4}, {1, 8}, {0, 0}}, 4, 1},
        {"the end entry's car is never compared", {{1, 4}, {1, 5}, {0, 8}}, 8, 0},
        {"a car further down the list", {{1, 4}, {1, 5}, {1, 6}, {0, 0}}, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.entries);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4BFA70, 0, {3, c.car});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the test only reads";
        EXPECT_EQ(r.eax, c.answer);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty());
    }
    // A list without an end entry: the walk stops after entry 127.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> endless;
    for (std::uint32_t i = 0; i < 200; ++i) endless.push_back({1, 100 + i});
    list(endless);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4BFA70, 0, {3, 100 + 127}).eax, 1u);
    EXPECT_EQ(f.run(0x4BFA70, 0, {3, 100 + 128}).eax, 0u);
    EXPECT_EQ(f.run(0x4BFA70, 0, {3, 100 + 199}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Made by their factories, driven through their vtables ---------------------------

TEST_F(CarouselScreensBulk, NetworkMenusFromTheirFactoriesThroughTheirSlots) {
    // The test's vtables: the classes' slots, the base's suspend at a
    // stand-in address, slot 20 the base input action.
    constexpr std::uint32_t kBaseSuspend = 0x48F500, kHeap = 0x0C000000;
    f.stand_in(kBaseSuspend, 0);
    f.image32(0x5C96C0, {0x4C5DA0, 0x4C5BD0, 0x4C5BF0, 0, kBaseSuspend, kInput});
    f.image32(0x5C9744, {0x4C5FC0, 0x4C5DC0, 0x4C5DF0, 0, kBaseSuspend, kInput});
    f.image32(0x5C97A8, {0x4C62E0, 0x4C5FE0, 0x4C61A0, 0, kBaseSuspend, kInput});
    f.block(kHeap, 0x1000);
    f.put32(0x68C164, 7);
    f.put32(0x68C16C, 8);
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
        r.next += 0x400;
        return at;
    };
    // Each constructor's whole difference: its class's table and screen code
    // (the base's and the resources' constructors are the rig's, writing
    // nothing).
    services.construct = [](void* user, std::uint32_t constructor, std::uint32_t handle) {
        TranslatedFixture& fx = *static_cast<Rig*>(user)->f;
        const auto diff = test_support::GuestDiff::writable(fx.memory);
        const std::uint32_t eax = fx.run(constructor, handle, {}).eax;
        const std::uint32_t code = constructor == 0x4C5CD0 ? 6 : constructor == 0x4C5EF0 ? 7 : 8;
        const std::uint32_t vtable = code == 6 ? 0x5C96C0 : code == 7 ? 0x5C9744 : 0x5C97A8;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(handle, vtable).u32(handle + 8, code)))
            << std::hex << constructor;
        return eax;
    };
    const struct {
        std::uint32_t (*factory)(const driving::PcFactoryServices&);
        std::uint32_t code, size;
        std::vector<std::uint32_t> script;   // the actions slot 20 answers, in turn
        std::vector<std::uint32_t> readies;  // the overlay's ready answer at each control call
        std::vector<std::uint32_t> results;
    } kinds[] = {{driving::object_factory_441570, 6, 332, {5, 0}, {1, 1}, {0, 1}},
                 {driving::object_factory_4415d0, 7, 332, {4, 0}, {1, 1}, {0, 0}},
                 // Intro (no input read), cancel, outro playing, the leave result.
                 {driving::object_factory_441630, 8, 500, {1}, {0, 1, 0, 1}, {0, 0, 0, 2}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.code);
        f.calls.clear();
        const std::uint32_t obj = k.factory(services);
        ASSERT_NE(obj, 0u);
        EXPECT_EQ(rig.sizes.back(), k.size);
        EXPECT_EQ(f.u32(obj + 8), k.code);
        const std::uint32_t vtable = f.u32(obj);
        auto slot = [&](std::uint32_t offset, std::vector<std::uint32_t> args = {}) {
            return f.run(f.u32(vtable + offset), obj, args);
        };
        EXPECT_EQ(slot(4).eax & 0xFF, 1u);
        // The carousel as its init leaves it: the table, the last item 1.
        f.put32(obj + 0x34, kItemTable);
        f.put32(obj + 0x34 + 0xAC, 1);
        f.put32(obj + 0x154, 7);  // the overlay's animation is open
        actions = k.script;
        for (std::size_t i = 0; i < k.results.size(); ++i) {
            ready = k.readies[i];
            EXPECT_EQ(slot(8).eax, k.results[i]) << "control call " << i;
        }
        EXPECT_TRUE(actions.empty());
        if (k.code == 7) { EXPECT_EQ(only(0x454140, 2).size(), 1u); }
        if (k.code == 6) { EXPECT_EQ(f.u32(obj + 4), 8u); }  // item 1 after the step right: kind 8
        f.calls.clear();
        slot(16);
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kBaseSuspend}));
        f.calls.clear();
        EXPECT_EQ(slot(0, {1}).removed, 4u);
        EXPECT_EQ(only(0x5801A7, 1), (std::vector<Logged>{{0x5801A7, f.calls.back().ecx, {obj}}}));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
