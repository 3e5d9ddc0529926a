// The network screens' objects: the frontend panel built and taken down,
// the menu list and its release (a looping chain refused), the race settings
// record, every screen constructor's parts and fields, the factories with an
// operator new that answers and one that answers 0, and the deleting
// destructors of kinds 17 and 19.
#include <map>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test::net_screens_objects {
namespace {

constexpr std::uint32_t kObject = kScreensRecords;
constexpr std::uint32_t kPanelBytes = 4784, kPanelVtable = 0x5C1838, kWidgetBaseVtable = 0x5C18C8;

// Bytes no field of these records holds: never 0 and above every small
// word and vtable byte a constructor stores.
void fill_pattern(TranslatedFixture& f, std::uint32_t at, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i) f.put8(at + i, static_cast<std::uint8_t>(0x80 | (i * 0x1D)));
}

// The frontend widget base as the fixture's stand-in for 0x48F480 lays it:
// its vtable (which the kind's replaces) and +12 to +51 cleared.
void widget_base(test_support::GuestWrites& w, std::uint32_t at) {
    w.bytes(at + 12, std::vector<std::uint8_t>(40, 0));
}

// A frontend panel built at `at`: the widget base under the panel's vtable,
// kind 45 at +8 and the byte +0x12A5 cleared; its four text widgets are the
// stand-ins', which write nothing.
test_support::GuestWrites& panel(test_support::GuestWrites& w, std::uint32_t at) {
    widget_base(w, at);
    return w.u32(at, kPanelVtable).u32(at + 8, 45).u8(at + 0x12A5, 0);
}
// A menu list built empty at `at`: nothing selected, no items, the flag
// byte +16 set, the game's row step at +28 and draw layer 12 at +40, the
// other fields 0 (the bytes +22, +23 and +49 to +51 left).
constexpr std::uint32_t kListRowStep = 0x5B018C;  // the game's row step, which the fixture sets
constexpr float kRowStep = 18.5f;
test_support::GuestWrites& menu_list(test_support::GuestWrites& w, std::uint32_t at, float row_step) {
    return w.u32(at, 0xFFFFFFFF)
        .u32(at + 4, 0)
        .u32(at + 8, 0)
        .u32(at + 12, 0)
        .u8(at + 16, 1)
        .bytes(at + 17, {0, 0, 0, 0, 0})
        .u32(at + 24, 0)
        .f32(at + 28, row_step)
        .u32(at + 32, 0)
        .u32(at + 36, 0)
        .u32(at + 40, 12)
        .u32(at + 44, 0)
        .u8(at + 48, 0)
        .u32(at + 52, 0)
        .u32(at + 56, 0);
}
test_support::GuestWrites menu_list_built(std::uint32_t at, float row_step) {
    test_support::GuestWrites w;
    return menu_list(w, at, row_step);
}
test_support::GuestWrites panel_built(std::uint32_t at) {
    test_support::GuestWrites w;
    return panel(w, at);
}

// One array built or taken down by the guest's array routines.
struct Array {
    std::uint32_t at, size, count, ctor, dtor;
    bool operator==(const Array&) const = default;
};

class NetScreensObjectTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    NetScreensObjectTest() : NetScreensTest(GetParam()) {}
protected:
    std::uint32_t news_answer_zero = 0;
    std::vector<std::uint32_t> allocations;
    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(kListRowStep, 4);
        putf(kListRowStep, kRowStep);
        f.stand_in(0x48F480, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, 0});
            x.put32(c.ecx, 0x5C18C8);
            for (std::uint32_t i = 12; i < 52; ++i) x.put8(c.ecx + i, 0);
            return 0u;
        });
        f.stand_in(0x48F4D0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, 0});
            x.put32(c.ecx, 0x5C18C8);
            return 0x4D0u;
        });
        // The bases store their own vtables, which the kinds' replace.
        f.stand_in(0x4EE5D0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, 0});
            x.put32(c.ecx, 0x5CED04);
            return c.ecx;
        });
        f.stand_in(0x48D650, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, 0});
            x.put32(c.ecx, 0x5C1868);
            return c.ecx;
        });
        for (const std::uint32_t a : {0x48E590u, 0x48E310u, 0x468E40u, 0x4ED020u}) watch(a);
        f.stand_in(0x5816BD, 20, [this](TranslatedFixture& x, const PcRaceCall& c) {
            seen.push_back({c.address, c.args[0], c.args[2]});
            arrays.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
            // The state word of the innermost exception-registration record.
            array_states.push_back(x.u32(x.u32(kNetTib) + 8));
            return 0u;
        });
        f.stand_in(0x58165D, 16, [this](TranslatedFixture&, const PcRaceCall& c) {
            seen.push_back({c.address, c.args[0], c.args[2]});
            arrays.push_back({c.args[0], c.args[1], c.args[2], c.args[3], 0});
            return 0u;
        });
        f.stand_in(0x5802CF, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            allocations.push_back(c.args[0]);
            return news_answer_zero != 0 ? 0u : x.bump(c.args[0]);
        });
        f.stand_in(0x5801A7, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, c.args[0]});
            return 0u;
        });
    }
    std::vector<Array> arrays;
    std::vector<std::uint32_t> array_states;
    void fill_pattern(std::uint32_t at, std::uint32_t bytes) { net_screens_objects::fill_pattern(f, at, bytes); }
    std::vector<std::uint32_t> calls_of(std::uint32_t address) const {
        std::vector<std::uint32_t> v;
        for (const Seen& s : seen)
            if (s.address == address) v.push_back(s.ecx);
        return v;
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, NetScreensObjectTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(NetScreensObjectTest, PanelBuiltInZeroMemoryAndTakenDownInReverse) {
    // The text widget's destructor runs inside the bulk set, bound there:
    // its stand-in, which this case counts, is not reached.
    if (GetParam() == NetSet::bulk) GTEST_SKIP() << "0x48F4D0 is the bulk set's own";
    // The record and the bytes past it filled with bytes no field holds, so
    // each write shows and the bytes the constructor leaves (+52 to +72, the
    // motion words from +4728) are seen left.
    fill_pattern(kObject, kPanelBytes + 16);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48C490, kObject, {});
    EXPECT_EQ(r.eax, kObject);
    EXPECT_TRUE(diff.wrote(panel_built(kObject)));
    EXPECT_EQ(calls_of(0x48E590),
              (std::vector<std::uint32_t>{kObject + 72, kObject + 1236, kObject + 2400, kObject + 3564}));
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);  // the record unlinked
    seen.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x48C520, kObject, {});
    // Each text widget down to its base, last built first, then the panel's.
    EXPECT_EQ(calls_of(0x48F4D0), (std::vector<std::uint32_t>{kObject + 3564, kObject + 2400, kObject + 1236,
                                                               kObject + 72, kObject}));
    // The panel's vtable stored again (as it held), then the base
    // destructor's on each widget and on the panel: nothing freed, no other
    // byte touched.
    test_support::GuestWrites w;
    for (const std::uint32_t at : {kObject, kObject + 72, kObject + 1236, kObject + 2400, kObject + 3564})
        w.u32(at, kWidgetBaseVtable);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
}

TEST_P(NetScreensObjectTest, MenuListStartsEmptyAndReleasesItsChain) {
    const std::uint32_t L = kObject;
    // The list and the bytes past it filled, so each field shows and the
    // bytes it leaves (+22, +23, +49 to +51) and a write past +59 too.
    for (std::uint32_t i = 0; i < 64; ++i) f.put8(L + i, 0xEE);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4ED950, L, {}).eax, L);
    EXPECT_TRUE(diff.wrote(menu_list_built(L, fl(kListRowStep))));
    // Empty: only the first-item word written, with the 0 it held.
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EDAB0, L, {});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // Three items: released and freed in chain order, the count kept.
    const std::uint32_t items[3] = {kObject + 0x1000, kObject + 0x3000, kObject + 0x2000};
    f.put32(L + 4, 3);
    f.put32(L + 8, items[0]);
    f.put32(items[0] + 372, items[1]), f.put32(items[1] + 372, items[2]), f.put32(items[2] + 372, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EDAB0, L, {});
    EXPECT_EQ(seen, (std::vector<Seen>{{0x4ED020, items[0], 0}, {0x5801A7, items[0], items[0]},
                                      {0x4ED020, items[1], 0}, {0x5801A7, items[1], items[1]},
                                      {0x4ED020, items[2], 0}, {0x5801A7, items[2], items[2]}}));
    // The first-item word cleared; the count and the items' links kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(L + 8, 0)));
}

TEST_P(NetScreensObjectTest, MenuListReleaseRefusesALoopingChainBeforeFreeingAnything) {
    const std::uint32_t L = kObject, a = kObject + 0x1000, b = kObject + 0x2000;
    f.put32(L + 8, a);
    f.put32(a + 372, b), f.put32(b + 372, a);
    f.put32(L + 4, 2);  // a count held, so its clearing would show
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_ANY_THROW(f.run(0x4EDAB0, L, {}));
    EXPECT_TRUE(seen.empty());
    // Not the list's head or count, nor a link of the chain.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_P(NetScreensObjectTest, RaceSettingsRecordSetsFifteenBytesAndRemovesItsWord) {
    for (const std::uint32_t word : {0u, 0xFFFFFFFFu}) {
        // Each run over a filled record, so each of the fifteen bytes shows
        // and so would a sixteenth.
        for (std::uint32_t i = 0; i < 32; ++i) f.put8(kObject + i, 0xAA);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x490F10, kObject, {word});
        EXPECT_EQ(r.eax, kObject);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().bytes(kObject, {0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1, 6, 0})))
            << word;
    }
}

struct Kind {
    std::uint32_t kind, constructor, vtable;
    std::uint32_t base;  // 0x48F480, 0x4EE5D0 or 0x48D650
    std::vector<Array> arrays;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> singles;  // {offset, constructor}
    std::uint32_t size, factory;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cleared = {};  // {offset, bytes} set to 0 last
};

// The settings record's fifteen bytes as its constructor sets them.
const std::vector<std::uint8_t> kSettingsDefaults = {0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1, 6, 0};
constexpr std::uint32_t kSettingsAt = 5828;  // kind 17's

// Everything a kind's constructor writes over the object at `at`: the base
// (the frontend base's stand-in clears +12 to +51; the other bases' only
// store their vtables, which the kind's replaces), the kind's vtable, its
// kind word at +8 (not kinds 17 and 19), the set's own panels and menu
// lists among its parts, kind 17's settings record, and the fields it
// clears last. The arrays and the other parts are the stand-ins', which
// write nothing.
test_support::GuestWrites constructed(const Kind& k, std::uint32_t at) {
    test_support::GuestWrites w;
    if (k.base == 0x48F480) widget_base(w, at);
    w.u32(at, k.vtable);
    if (k.kind != 17 && k.kind != 19) w.u32(at + 8, k.kind);
    for (const auto& [offset, ctor] : k.singles) {
        if (ctor == 0x48C490) panel(w, at + offset);
        if (ctor == 0x4ED950) menu_list(w, at + offset, kRowStep);
    }
    if (k.kind == 17) w.bytes(at + kSettingsAt, kSettingsDefaults);
    for (const auto& [offset, bytes] : k.cleared) w.bytes(at + offset, std::vector<std::uint8_t>(bytes, 0));
    return w;
}

constexpr std::uint32_t kRes = 0x465160, kResEnd = 0x465250, kNum = 0x51C000, kNumEnd = 0x51BF10, kLab = 0x570AC0,
                        kLabEnd = 0x49A650, kText = 0x48E590, kTextEnd = 0x48E630;

std::vector<Kind> kinds() {
    const auto res = [](std::uint32_t at, std::uint32_t n = 6) { return Array{at, 160, n, kRes, kResEnd}; };
    const auto room = [&] {
        return std::vector<Array>{res(2708), res(3668), res(4628), {5588, 60, 6, kNum, kNumEnd},
                                  {5948, 140, 6, kLab, kLabEnd}};
    };
    return {
        {11, 0x4C6300, 0x5C97FC, 0x4EE5D0, {}, {{2708, 0x48C490}, {7492, 0x4ED950}, {7552, 0x48E310}}, 8704, 0x441690,
         {{2700, 1}, {8701, 1}}},
        {12, 0x4C6FD0, 0x5C9920, 0x4EE5D0, room(), {{6792, kText}, {7956, 0x48C490}}, 12744, 0x4416F0,
         {{1392, 1}, {2700, 1}, {6788, 4}}},
        {13, 0x4C8030, 0x5C9A28, 0x4EE5D0, room(), {{6788, kText}}, 7952, 0x441750, {{1392, 1}, {2700, 1}, {1388, 4}}},
        {14, 0x4DC080, 0x5CD834, 0x48F480, {res(56, 1)}, {}, 216, 0x441D50},
        {15, 0x4DCC00, 0x5CD84C, 0x48F480, {}, {{56, 0x48C490}}, 4840, 0x441DB0},
        {17, 0x4429B0, 0x59DABC, 0x48F480, {{5268, 140, 4, kLab, kLabEnd}, {5964, 1164, 4, kText, kTextEnd}},
         {{424, 0x4ED950}, {484, 0x48C490}}, 10624, 0x4434C0},
        {19, 0x442A60, 0x59DAD4, 0x48F480, {}, {{52, 0x4ED950}, {112, 0x48C490}}, 4896, 0x443520},
        {25, 0x4E6220, 0x5CDF20, 0x48F480, {res(112, 1), {1676, 140, 12, kLab, kLabEnd}},
         {{52, 0x4ED950}, {272, kText}, {3360, 0x48C490}, {8164, 0x468E40}}, 9976, 0x4423B0,
         {{9968, 1}, {8161, 3}}},
        {26, 0x493020, 0x5C1C48, 0x48F480, {res(1196, 1), {2720, 140, 10, kLab, kLabEnd}},
         {{52, 0x48E310}, {1356, kText}, {4124, 0x48C490}}, 8916, 0x442410, {{8909, 1}}},
        {27, 0x4E7600, 0x5CDF3C, 0x48F480, {{56, 1164, 66, kText, kTextEnd}}, {{76880, kText}}, 78056, 0x442470},
        {28, 0x4E7A90, 0x5CE07C, 0x48F480, {{56, 1164, 30, kText, kTextEnd}}, {}, 34984, 0x4424D0},
        {34, 0x4E7D60, 0x5CE094, 0x48F480, {}, {{60, 0x4ED950}, {124, 0x48C490}}, 4908, 0x442530},
        {46, 0x4926F0, 0x5C1C2C, 0x48F480, {}, {{52, 0x4ED950}, {112, 0x48C490}}, 4900, 0x441C90},
        {61, 0x4DE6F0, 0x5CDA30, 0x48F480, {}, {{56, 0x48C490}}, 4844, 0x441ED0, {{4840, 1}}},
        {65, 0x4EB100, 0x5CEC34, 0x48D650, {}, {{7184, 0x4ED950}}, 7244, 0x4426B0},
        {70, 0x4EB2E0, 0x5CEC54, 0x48D650, {}, {}, 7188, 0x4427D0},
        {71, 0x4EB5B0, 0x5CEC78, 0x48D650, {}, {}, 7184, 0x442830},
        {72, 0x4EB8D0, 0x5CEC98, 0x48D650, {}, {}, 7184, 0x442890},
        {73, 0x4EB9E0, 0x5CECB8, 0x48D650, {}, {}, 7184, 0x4428F0},
        {74, 0x4EBD10, 0x5CECD8, 0x48D650, {}, {}, 7184, 0x442950},
    };
}

TEST_P(NetScreensObjectTest, EveryConstructorBuildsItsPartsAndFields) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        fill_pattern(kObject, k.size + 16);
        seen.clear();
        arrays.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.constructor, kObject, {});
        EXPECT_TRUE(diff.wrote(constructed(k, kObject)));
        EXPECT_EQ(r.eax, kObject);
        EXPECT_EQ(r.removed, 0u);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), (Seen{k.base, kObject, 0}));
        EXPECT_EQ(f.u32(kObject), k.vtable);
        if (k.kind != 17 && k.kind != 19) {
            EXPECT_EQ(f.u32(kObject + 8), k.kind);  // theirs not written
        }
        std::vector<Array> want;
        for (const Array& a : k.arrays) want.push_back({kObject + a.at, a.size, a.count, a.ctor, a.dtor});
        EXPECT_EQ(arrays, want);
        // Singles by their constructors: the set's own panel and list leave
        // their marks, the others reach the stand-ins.
        for (const auto& [offset, ctor] : k.singles) {
            const std::uint32_t at = kObject + offset;
            if (ctor == 0x48C490) {
                EXPECT_EQ(f.u32(at), 0x5C1838u) << offset;
                EXPECT_EQ(f.u32(at + 8), 45u) << offset;
            } else if (ctor == 0x4ED950) {
                EXPECT_EQ(f.u32(at), 0xFFFFFFFFu) << offset;
                EXPECT_EQ(f.u32(at + 40), 12u) << offset;
            } else {
                const std::vector<std::uint32_t> at_calls = calls_of(ctor);
                EXPECT_NE(std::find(at_calls.begin(), at_calls.end(), at), at_calls.end()) << offset;
            }
        }
        EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
    }
}

TEST_P(NetScreensObjectTest, ConstructorsKeepTheirBuildOrderAndSettingsRecord) {
    // Kind 17: list, panel, four labels, the settings record, four texts.
    f.run(0x4429B0, kObject, {});
    EXPECT_EQ(f.u8(kObject + 5828 + 3), 4u);
    EXPECT_EQ(f.u8(kObject + 5828 + 13), 6u);
    for (std::uint32_t i = 52; i < 424; ++i) ASSERT_EQ(f.u8(kObject + i), 0u) << i;
    const std::vector<std::uint32_t> order = [&] {
        std::vector<std::uint32_t> v;
        for (const Seen& s : seen)
            if (s.address == 0x5816BD || s.address == 0x48E590) v.push_back(s.ecx - kObject);
        return v;
    }();
    EXPECT_EQ(order, (std::vector<std::uint32_t>{484 + 72, 484 + 1236, 484 + 2400, 484 + 3564, 5268, 5964}));
    // The state word counts the parts built: the labels after the list and
    // the panel, the texts after the labels (the settings record counts
    // nothing).
    EXPECT_EQ(array_states, (std::vector<std::uint32_t>{2, 3}));
    // Kind 12: its text at +6792 and 0 at +6788; kind 13 the text at +6788.
    for (std::uint32_t i = 0; i < 12744 + 16; i += 4) f.put32(kObject + i, 0xFFFFFFFF);
    array_states.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C6FD0, kObject, {});
    EXPECT_TRUE(diff.wrote(constructed(kinds()[1], kObject)));
    EXPECT_EQ(array_states, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(f.u32(kObject + 6788), 0u);
    EXPECT_EQ(f.u8(kObject + 1392), 0u);
    EXPECT_EQ(f.u8(kObject + 2700), 0u);
    EXPECT_EQ(f.u32(kObject + 8), 12u);
}

TEST_P(NetScreensObjectTest, FactoriesAllocateTheirSizeAndConstructWhatCameBack) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        allocations.clear();
        seen.clear();
        // The block to come filled, so the constructor's every write shows;
        // the object where the heap hands it out.
        const std::uint32_t block = f.heap_next;
        fill_pattern(block, TranslatedFixture::block_size(k.size));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(k.factory, 0xDEADBEEF, {});
        EXPECT_EQ(allocations, std::vector<std::uint32_t>{k.size});
        ASSERT_NE(r.eax, 0u);
        EXPECT_EQ(r.eax, block);
        EXPECT_TRUE(diff.wrote(constructed(k, block)));
        EXPECT_EQ(f.u32(r.eax), k.vtable);
        EXPECT_EQ(seen.front().ecx, r.eax);  // the base on the new block, not the incoming ECX
        EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
    }
    news_answer_zero = 1;
    seen.clear();
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4427D0, 0x1234, {}).eax, 0u);
    EXPECT_TRUE(seen.empty());  // no constructor on 0
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()));
}

TEST_P(NetScreensObjectTest, DeletingDestructorsFreeOnlyWhenBitZeroAsks) {
    struct Case {
        std::uint32_t routine, body_panel, body_list;
    };
    for (const Case c : {Case{0x443580, 484, 424}, Case{0x443640, 112, 52}}) {
        for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(flags);
            seen.clear();
            arrays.clear();
            // The object filled but for its vtable and the list's empty
            // chain, so each write shows.
            fill_pattern(kObject, c.routine == 0x443580 ? 10624 : 4896);
            f.put32(kObject, c.routine == 0x443580 ? 0x59DABC : 0x59DAD4);
            f.put32(kObject + c.body_list + 8, 0);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(c.routine, kObject, {flags});
            // The base destructor's vtable on the object, the panel and its
            // four texts (each as its stand-in leaves it); the kind's own
            // vtable stored first is the one it held; freeing writes nothing.
            test_support::GuestWrites w;
            for (const std::uint32_t at : {0u, c.body_panel, c.body_panel + 72, c.body_panel + 1236,
                                           c.body_panel + 2400, c.body_panel + 3564})
                w.u32(kObject + at, kWidgetBaseVtable);
            EXPECT_TRUE(diff.wrote(w));
            EXPECT_EQ(r.eax, kObject);
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.u32(kObject), 0x5C18C8u);
            EXPECT_EQ(calls_of(0x48F4D0).front(), kObject + c.body_panel + 3564);
            EXPECT_EQ(calls_of(0x5801A7).size(), (flags & 1) != 0 ? 1u : 0u);
            if (c.routine == 0x443580) {
                EXPECT_EQ(arrays, (std::vector<Array>{{kObject + 5964, 1164, 4, kTextEnd, 0},
                                                      {kObject + 5268, 140, 4, kLabEnd, 0}}));
            } else {
                EXPECT_TRUE(arrays.empty());
            }
            EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
        }
    }
}

// The bodies of kinds 17 and 19 take the panel down before the menu list,
// the frontend base last.
TEST_P(NetScreensObjectTest, TheBodiesTakeThePanelDownBeforeTheList) {
    struct Case {
        std::uint32_t routine, panel, list;
    };
    for (const Case c : {Case{0x4435A0, 484, 424}, Case{0x443660, 112, 52}}) {
        SCOPED_TRACE(c.routine);
        seen.clear();
        // The object filled, so each write shows.
        fill_pattern(kObject, c.routine == 0x4435A0 ? 10624 : 4896);
        const std::uint32_t item = kObject + 0x8000;
        f.put32(kObject + c.list + 8, item);
        f.put32(item + 372, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(c.routine, kObject, {});
        // The base destructor's vtable on the object, the panel and its four
        // texts; the list's chain emptied (its item released and freed by
        // the stand-ins, which write nothing).
        test_support::GuestWrites w;
        for (const std::uint32_t at : {0u, c.panel, c.panel + 72, c.panel + 1236, c.panel + 2400, c.panel + 3564})
            w.u32(kObject + at, kWidgetBaseVtable);
        w.u32(kObject + c.list + 8, 0);
        EXPECT_TRUE(diff.wrote(w));
        std::vector<Seen> order;
        for (const Seen& s : seen)
            if ((s.address == 0x48F4D0 && (s.ecx == kObject + c.panel || s.ecx == kObject)) || s.address == 0x4ED020)
                order.push_back({s.address, s.ecx, 0});
        EXPECT_EQ(order, (std::vector<Seen>{{0x48F4D0, kObject + c.panel, 0}, {0x4ED020, item, 0}, {0x48F4D0, kObject, 0}}));
        EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
    }
}

}  // namespace
}  // namespace velora::test::net_screens_objects
