// The object runtime's screen stack reset, the kind of its top screen and
// the embedded-slot record's UI resource release.
#include <map>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kRecord = 0x0B000000, kSlots = kRecord + 0x51C;
constexpr std::uint32_t kScreens = 0x0B010000, kVtable = 0x0B020000, kKindCopy = 0x7B15E0;
// Screen slots: destroy is the widget base's deleting destructor (a routine
// of the set with the slot's convention), the others stand-ins.
constexpr std::uint32_t kDestroy = 0x48F5D0, kInit = 0x4F0004, kControl = 0x4F0008, kDisplay = 0x4F000C,
                        kSuspend = 0x4F0010, kFree = 0x5801A7;
constexpr std::uint32_t kSlotsPop = 0x4464F0, kSlotsPush = 0x446FC0, kRelease = 0x441200, kLatch = 0x441130,
                        kCreate = 0x443EB0, kRefresh = 0x442E70, kKindOf = 0x564C90, kLayoutOf = 0x4432B0,
                        kHeader = 0x4447D0;

std::uint32_t screen(std::uint32_t kind) { return kScreens + 0x40 * kind; }

class ScreenStackTest : public FrontendTest {
protected:
    std::map<std::uint32_t, std::uint32_t> made;  // kind -> screen (absent: not made)

    void SetUp() override {
        f.block(kRecord, 0x1000);
        f.block(kScreens, 0x4000);
        f.block(kVtable, 0x20);
        f.block(kKindCopy, 512);
        for (std::uint32_t i = 0; i < 5; ++i)
            f.put32(kVtable + 4 * i, std::array{kDestroy, kInit, kControl, kDisplay, kSuspend}[i]);
        for (std::uint32_t kind = 0; kind < 83; ++kind) {
            f.put32(screen(kind), kVtable);
            f.put32(screen(kind) + 8, kind);
            made[kind] = screen(kind);
        }
        f.stand_in(kFree, 0);
        f.stand_in(kInit, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.stand_in(kSuspend, 0);
        f.stand_in(kSlotsPop, 0);
        f.stand_in(kSlotsPush, 0);
        f.stand_in(kRelease, 4);
        f.stand_in(kLatch, 0);
        f.stand_in(kCreate, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = made.find(c.args[0]);
            return it == made.end() ? 0u : it->second;
        });
        f.stand_in(kRefresh, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 128; ++i) x.put32(c.ecx + 0x0C + 4 * i, i < 3 ? i * 3 : 83);
            return 0u;
        });
        f.stand_in(kKindOf, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.u32(c.ecx + 8); });
        f.stand_in(kLayoutOf, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] == 8 ? 40u : 0xFFFFFFFFu;
        });
        f.stand_in(kHeader, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.put32(kRecord + 0x20C, 0xFFFFFFFF);
        f.put32(kRecord + 0xCE8, 0x5A5A5A5A);
        f.put8(kRecord + 0xCF0, 0x77);
        f.put8(kRecord + 0xCF1, 0x77);
    }
    std::uint32_t stacked(std::uint32_t level) { return f.u32(kRecord + 0x284 + 4 * level); }
    // An empty stack whose words the reset writes hold other values first,
    // so each store shows whole: the stack's entries and the history bytes
    // a pattern, the kinds and their copy a pattern.
    void empty_stack() {
        f.put32(kRecord + 0x04, 0);
        f.put32(kRecord + 0x20C, 0xFFFFFFFF);
        f.put32(kRecord + 0x484, 0);
        f.put8(kRecord + 0x220, 0);
        for (std::uint32_t level = 0; level < 4; ++level) {
            f.put32(kRecord + 0x284 + 4 * level, 0xA5A5A5A5);
            f.put8(kRecord + 0x221 + level, 0xA5);
            f.put8(kRecord + 0x241 + level, 0xA5);
        }
        for (std::uint32_t i = 0; i < 128; ++i) {
            f.put32(kRecord + 0x0C + 4 * i, 0xA5A5A5A5);
            f.put32(kKindCopy + 4 * i, 0xA5A5A5A5);
        }
    }
    // What every reset writes: the reset word, the header bits cleared, the
    // history's level `level` 0x0101 and the stacked roots.
    test_support::GuestWrites roots(std::uint32_t level, const std::vector<std::uint32_t>& kinds) const {
        test_support::GuestWrites w;
        w.u32(kRecord + 0x04, 1).u32(kRecord + 0x20C, 0xFFFFFFE7).u32(kRecord + 0x484, static_cast<std::uint32_t>(kinds.size()));
        w.u8(kRecord + 0x221 + level, 1).u8(kRecord + 0x241 + level, 1);
        for (std::uint32_t l = 0; l < kinds.size(); ++l) w.u32(kRecord + 0x284 + 4 * l, kinds[l] == 99 ? 0 : screen(kinds[l]));
        return w;
    }
    // The refresh's kinds (its stand-in's) and the reset's copy of them.
    static void refreshed(test_support::GuestWrites& w) {
        for (std::uint32_t i = 0; i < 128; ++i) {
            const std::uint32_t kind = i < 3 ? i * 3 : 83;
            w.u32(kRecord + 0x0C + 4 * i, kind).u32(kKindCopy + 4 * i, kind);
        }
    }
    std::uint32_t history(std::uint32_t level) {
        return f.u8(kRecord + 0x221 + level) | (f.u8(kRecord + 0x241 + level) << 8);
    }
};

TEST_F(ScreenStackTest, EmptyStackGetsTheRootsAndOpensTheTop) {
    const struct {
        std::uint32_t selector, fourth, layout;
        std::uint8_t valid;
    } cases[] = {{0, 8, 40, 1}, {5, 7, 0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        f.calls.clear();
        empty_stack();
        f.put32(kRecord + 0xCE8, 0x5A5A5A5A);
        f.put8(kRecord + 0xCF0, 0x77);
        f.put8(kRecord + 0xCF1, 0x77);
        for (std::uint32_t b = 0xCF2; b < 0xCF5; ++b) f.put8(kRecord + b, 0xA5);  // so a wide store of a byte shows
        f.put32(kRecord + 0x08, c.selector);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x444B20, kRecord, {0xFFFFFF00, 0x00000100, 0});  // only the low bytes count
        // The history's levels 0 and 1 both 0x0101 (the top opened), the top's
        // layout and its valid byte.
        auto writes = roots(0, {0, 1, 6, c.fourth});
        writes.u8(kRecord + 0x220, 1).u8(kRecord + 0x222, 1).u8(kRecord + 0x242, 1);
        writes.u32(kRecord + 0xCE8, c.layout).u8(kRecord + 0xCF0, c.valid).u8(kRecord + 0xCF1, 0);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 12u);
        const std::uint32_t top = screen(c.fourth);
        expect_log({{kCreate, kRecord, {0}},
                    {kCreate, kRecord, {1}},
                    {kCreate, kRecord, {6}},
                    {kCreate, kRecord, {c.fourth}},
                    {kInit, top, {}},
                    {kKindOf, top, {}},
                    {kLayoutOf, kRecord, {c.fourth}},
                    {kHeader, kRecord, {c.fourth}},
                    {kSlotsPush, kSlots, {}}});
    }
}

// An empty stack with the kinds refreshed still gets its root screens (the
// native row writes only their codes there): the three roots, the refresh
// and its copy, and the push, with no screen opened.
TEST_F(ScreenStackTest, EmptyStackRefreshedStillGetsTheRoots) {
    empty_stack();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x444B20, kRecord, {1, 1, 0});
    // No layout with a refresh.
    auto writes = roots(0, {0, 1, 6});
    writes.u8(kRecord + 0x220, 1).u8(kRecord + 0x222, 1).u8(kRecord + 0x242, 1);
    refreshed(writes);
    EXPECT_TRUE(diff.wrote(writes));
    EXPECT_EQ(r.removed, 12u);
    expect_log({{kCreate, kRecord, {0}},
                {kCreate, kRecord, {1}},
                {kCreate, kRecord, {6}},
                {kRefresh, kRecord, {}},
                {kSlotsPush, kSlots, {}}});
}

TEST_F(ScreenStackTest, UnwindSkipsZeroEntriesClosesTheOverlayAndRefreshesTheKinds) {
    f.put32(kRecord + 0x484, 3);
    f.put32(kRecord + 0x284, screen(20));
    f.put32(kRecord + 0x288, 0);
    f.put32(kRecord + 0x28C, screen(30));
    f.put8(kRecord + 0x220, 3);
    for (std::uint32_t level = 0; level <= 3; ++level) {
        f.put8(kRecord + 0x221 + level, static_cast<std::uint8_t>(0x10 + level));
        f.put8(kRecord + 0x241 + level, static_cast<std::uint8_t>(0x20 + level));
    }
    f.put32(kRecord + 0x488, 0x0B0A0000);
    f.put8(kRecord + 0x48C, 1);
    const auto r = f.run(0x444B20, kRecord, {1, 1, 1});
    EXPECT_EQ(r.removed, 12u);
    expect_log({{kSuspend, screen(30), {}},
                {kFree, kAnyEcx, {screen(30)}},  // destroyed with the argument 1
                {kSlotsPop, kSlots, {}},
                {kSuspend, screen(20), {}},
                {kFree, kAnyEcx, {screen(20)}},
                {kSlotsPop, kSlots, {}},
                {kRelease, kRecord, {0x0B0A0000}},
                {kLatch, kRecord, {}},
                {kCreate, kRecord, {0}},
                {kCreate, kRecord, {1}},
                {kCreate, kRecord, {6}},
                {kRefresh, kRecord, {}},
                {kSlotsPush, kSlots, {}}});
    EXPECT_EQ(f.u32(screen(30)), 0x5C18C8u);
    EXPECT_EQ(f.u32(kRecord + 0x484), 3u);
    EXPECT_EQ(f.u32(kRecord + 0x488), 0u);
    EXPECT_EQ(f.u8(kRecord + 0x48C), 0);
    EXPECT_EQ(f.u8(kRecord + 0x220), 2);
    EXPECT_EQ(history(0), 0x2010u);
    EXPECT_EQ(history(1), 0x0101u);
    EXPECT_EQ(history(2), 0x0101u);
    EXPECT_EQ(history(3), 0u);
    EXPECT_EQ(f.u32(kRecord + 0xCE8), 0x5A5A5A5Au);  // no layout with a refresh
    for (std::uint32_t i = 0; i < 128; ++i) EXPECT_EQ(f.u32(kKindCopy + 4 * i), f.u32(kRecord + 0x0C + 4 * i)) << i;
    EXPECT_EQ(f.u32(kKindCopy + 8), 6u);
}

TEST_F(ScreenStackTest, LastRootNotMadeLeavesZeroOnTopAndOpensNothing) {
    made.erase(7);
    f.put32(kRecord + 0x08, 1);
    empty_stack();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x444B20, kRecord, {0, 0, 0});
    // Zero on top and nothing opened: the history's level 0 alone, no layout.
    auto writes = roots(0, {0, 1, 6, 99});
    writes.u8(kRecord + 0x220, 1).u8(kRecord + 0x222, 1).u8(kRecord + 0x242, 1);
    EXPECT_TRUE(diff.wrote(writes));
    EXPECT_EQ(r.removed, 12u);
    expect_log({{kCreate, kRecord, {0}},
                {kCreate, kRecord, {1}},
                {kCreate, kRecord, {6}},
                {kCreate, kRecord, {7}},
                {kSlotsPush, kSlots, {}}});
}

TEST_F(ScreenStackTest, HistoryAtItsTopAndAnOverlayNotOpen) {
    f.put8(kRecord + 0x220, 31);
    f.put32(kRecord + 0x488, 0x0B0A0000);
    f.put8(kRecord + 0x48C, 0);
    empty_stack();
    f.put8(kRecord + 0x220, 31);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x444B20, kRecord, {1, 1, 1});
    // The history stays at its top, level 31 written 0x0101; the overlay's
    // word kept.
    auto writes = roots(31, {0, 1, 6});
    refreshed(writes);
    EXPECT_TRUE(diff.wrote(writes));
    expect_log({{kCreate, kRecord, {0}}, {kCreate, kRecord, {1}}, {kCreate, kRecord, {6}}, {kRefresh, kRecord, {}}});
}

TEST_F(ScreenStackTest, KindOfTheTopScreen) {
    const struct {
        std::uint32_t depth, kind;
        bool asks;
    } cases[] = {{0, 83, false}, {0xFFFFFFFF, 83, false}, {1, 12, true}, {2, 44, true}};
    f.put32(kRecord + 0x284, screen(12));
    f.put32(kRecord + 0x288, screen(44));
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(kRecord + 0x484, c.depth);
        const auto r = f.run(0x442EF0, kRecord, {});
        EXPECT_EQ(r.eax, c.kind) << c.depth;
        EXPECT_EQ(r.removed, 0u);
        if (c.asks)
            expect_log({{kKindOf, screen(c.kind), {}}});
        else
            expect_log({});
    }
}

TEST_F(ScreenStackTest, EmbeddedSlotResourcesGoThroughTheArrayIterator) {
    f.stand_in(0x58165D, 16, [](TranslatedFixture&, const PcRaceCall&) { return 0x31u; });
    const auto r = f.run(0x440DA0, kSlots, {});
    expect_log({{0x58165D, kSlots, {kSlots + 0x40C, 160, 4, 0x465250}}});
    EXPECT_EQ(r.eax, 0x31u);
    EXPECT_EQ(r.removed, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
