// The course index list, car model list and room player menu screens over
// the bulk set and over the network set side by side, and the request
// select screen deleted through its class table by the bulk set. Each rig
// chains the other set behind it, so a routine one set holds and the other
// lacks runs one body in both runs; every outside callee answers as the
// game's would, writing what the game's writes. Every case runs in both
// rigs: the same answers, the same bytes of the screen, its heap and the
// globals, and the same calls that leave both sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/chained_sets.h"
#include "support/guest_ranges.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcRaceCall;

constexpr std::uint32_t kHeap = 0x0C000000, kHeapBytes = 0x40000, kRecords = 0x0B000000, kTib = 0x0EFB8000;
constexpr std::uint32_t kOwner = kRecords + 0x100, kTexts = kRecords + 0x1000, kNames = kRecords + 0x2000;
constexpr std::uint32_t kSession = kRecords + 0x3000;
// Test slots: the text widgets', the panel's (told apart by ecx) and the
// input query of the frontend base.
constexpr std::uint32_t kTextVtable = kRecords + 0x4000, kTextInit = 0x400400, kTextDraw = 0x400404,
                        kTextSlot = 0x400408, kPanelSlot = 0x400440, kInputSlot = 0x48F5F0;
constexpr std::uint32_t kCourseTable = 0x5CDF3C, kModelTable = 0x5CE07C, kMenuTable = 0x5CE094,
                        kRequestTable = 0x5CEC1C, kPanelTable = 0x5C1838, kBaseTable = 0x5C18C8;
constexpr std::uint32_t kRowBytes = 1164, kLabel = 0x12C50, kLabelFlag = 0x130E4;
constexpr std::uint32_t kMenuList = 0x3C, kMenuPanel = 0x7C, kBusy = 0x12A4;
constexpr std::uint32_t kPickedRow = 0x659940, kRoomRecords = 0x830E28;

struct Block {
    std::uint32_t at, size;
};
// The guest blocks the screens may write besides their heap.
constexpr Block kBlocks[] = {{0x635F00, 0x200}, {0x7D3300, 0x100}, {0x84A900, 0x200}, {0x655B00, 0x100},
                             {0x659900, 0x100}, {0x830E00, 0x800}, {0x7D6800, 0x100}, {0x7B1180, 0x60},
                             {0x65D000, 0x1020}, {kRecords, 0x5000}, {kTib, 64}};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

enum class Set { network, bulk };

class ListsRig {
public:
    explicit ListsRig(Set set)
        : f{set == Set::bulk ? platform::bulk_functions : platform::network_functions, pops(set)} {
        f.chain(set == Set::bulk ? platform::network_functions : platform::bulk_functions);
        f.block(kHeap, kHeapBytes);
        f.heap_next = kHeap + 0x10;
        f.heap_end = kHeap + kHeapBytes;
        f.module.tib = kTib;
        // A guest stack of the rig's own, zero when it starts: a call
        // without arguments would record as its first word whatever an
        // earlier test left on the thread's shared one.
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        for (const Block& b : kBlocks) f.block(b.at, b.size);
        f.put32(kTib, 0xFFFFFFFF);
        constants();
        answers();
    }

    TranslatedFixture f;
    std::uint32_t input = 12, held = 0, settle = 0;
    std::vector<std::uint32_t> freed, resets;

    // A screen made as its factory makes it: the bytes from the guest's
    // operator new, then the constructor.
    std::uint32_t make(std::uint32_t bytes, std::uint32_t ctor) {
        const std::uint32_t at = f.bump(bytes);
        EXPECT_EQ(f.run(ctor, at, {}).eax, at);
        return at;
    }
    std::uint32_t slot(std::uint32_t screen, std::uint32_t i, const std::vector<std::uint32_t>& args = {}) {
        return f.run(f.u32(f.u32(screen) + 4 * i), screen, args).eax;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out = f.read(kHeap, f.heap_next - kHeap);
        for (const Block& b : kBlocks) {
            const auto part = f.read(b.at, b.size);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    // The calls that left both sets: address, ecx and the first word.
    std::vector<std::uint32_t> outside_calls() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (test_support::outside_both_sets(c.address))
                out.insert(out.end(), {c.address, c.ecx, c.args[0]});
        return out;
    }
    void variant_tables(const std::vector<std::uint8_t>& one, const std::vector<std::uint8_t>& two) {
        std::vector<std::uint8_t> code(0x130, 0xCC);
        for (std::size_t i = 0; i < 20; ++i) code[i] = one[i], code[0x30 + i] = two[i];
        f.image(0x4E7920, code);
    }
    // Item n of a menu list (0 past its end).
    std::uint32_t item(std::uint32_t list, std::uint32_t n) const {
        std::uint32_t p = f.u32(list + 8);
        for (std::uint32_t i = 0; i < n && p != 0; ++i) p = f.u32(p + 372);
        return p;
    }

private:
    static const platform::TranslatedPops* pops(Set set) {
        static const std::vector<platform::TranslatedPops> network =
            test_support::chained_pops(false, {{kInputSlot, 4}, {kTextInit, 0}, {kTextDraw, 0}, {kTextSlot, 0}, {kPanelSlot, 0}});
        static const std::vector<platform::TranslatedPops> bulk = test_support::chained_pops(true, {{kInputSlot, 4}, {kTextInit, 0}, {kTextDraw, 0}, {kTextSlot, 0}, {kPanelSlot, 0}});
        return set == Set::network ? network.data() : bulk.data();
    }

    void constants() {
        f.image32(kCourseTable, {0x4E7A60, 0x4E76F0, 0x4E7800, 0x4E7A80, 0x4E7970, kInputSlot});
        f.image32(kModelTable, {0x4E7D30, 0x4E7B60, 0x4E7BF0, 0x4E7D50, 0x4E7970, kInputSlot});
        f.image32(kMenuTable, {0x4E8110, 0x4E7DC0, 0x4E7EF0, 0x4E8040, 0x4E8070, kInputSlot});
        f.image32(kRequestTable, {0x4EB0E0, 0x4EA330, 0x4EA3C0, 0x4EA610, 0x4EAEB0, kInputSlot});
        f.image32(kPanelTable, {0, kPanelSlot, kPanelSlot, kPanelSlot, kPanelSlot});
        f.image32(kBaseTable, {0, 0, 0, 0, 0, kInputSlot});
        for (std::uint32_t i = 0; i < 6; ++i) f.put32(kTextVtable + 4 * i, i == 1 ? kTextInit : i == 3 ? kTextDraw : kTextSlot);
        f.image32(0x69C6A4, {bits(16.0f), bits(40.0f)});
        f.image32(0x6280DC, {bits(460.0f)});
        f.image32(0x69CDD0, {bits(14.5f), bits(60.0f)});
        f.image32(0x628074, {bits(17.5f)});
        f.image32(0x5B018C, {bits(16.0f)});
        f.image32(0x69D504, {bits(200.0f), bits(150.0f), bits(240.0f), bits(120.0f)});
        f.image32(0x69D480, std::vector<std::uint32_t>(12, 0));
        f.image(0x626468, {'%', 's', 0});
        f.image(0x5CDF54, {'v', 0});
        f.image(0x6255D5, {'-', 0});
        std::vector<std::uint32_t> names(30);
        for (std::uint32_t r = 0; r < 30; ++r) names[r] = kNames + 0x800 + 16 * r;
        f.image32(0x69CD58, names);
        for (std::uint32_t n = 0; n < 66; ++n) f.put32(0x635F40 + 4 * n, kNames + 16 * n);
        variant_tables(std::vector<std::uint8_t>(20, 0), std::vector<std::uint8_t>(20, 0));
    }

    void answers() {
        auto keep = [](TranslatedFixture&, const PcRaceCall&) { return 0u; };
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.stand_in(0x5801A7, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return freed.push_back(c.args[0]), 0u; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kTexts + (c.args[0] & 0xFFF); });
        f.stand_in(0x48F480, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, kBaseTable);
            for (std::uint32_t i = 4; i < 52; i += 4) x.put32(c.ecx + i, 0);
            return c.ecx;
        });
        f.stand_in(0x48E590, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx, kTextVtable), c.ecx; });
        f.stand_in(0x5816BD, 20, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < c.args[2]; ++i) x.put32(c.args[0] + c.args[1] * i, kTextVtable);
            return 0u;
        });
        f.stand_in(0x58165D, 16, [this](TranslatedFixture& x, const PcRaceCall& c) {
            // Last to first, as the game's iterator runs.
            for (std::uint32_t i = c.args[2]; i-- > 0;) {
                const std::uint32_t e = c.args[0] + c.args[1] * i;
                if (c.args[3] == 0x465250) resets.push_back(e);
                else x.put32(e, kBaseTable);
            }
            return 0u;
        });
        f.stand_in(0x465250, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return resets.push_back(c.ecx), 0u; });
        f.stand_in(0x465160, 0, keep);
        // The text widget's print, place, layer and colour store what the
        // game's store.
        f.stand_in(0x48F280, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[0] + 0x450, c.args[2]);
            x.put32(c.args[0] + 0x474, c.args[3]);
            x.put32(c.args[0] + 0x10, c.args[4]);
            return 0u;
        });
        f.stand_in(0x48E530, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 0x34, c.args[0]), x.put32(c.ecx + 0x38, c.args[1]);
            return 0u;
        });
        f.stand_in(0x48EF40, 4, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx + 0x454, c.args[0]), 0u; });
        f.stand_in(0x48EF30, 4, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx + 0x474, c.args[0]), 0u; });
        f.stand_in(0x4536C0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] & held; });
        f.stand_in(0x48B130, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put8(0x655B59, static_cast<std::uint8_t>(c.args[0]));
            return c.args[0];
        });
        f.stand_in(kInputSlot, 4, [this](TranslatedFixture&, const PcRaceCall&) { return input; });
        // A widget's init marks it, its display counts its draws.
        f.stand_in(kTextInit, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx + 8, 1), 0u; });
        f.stand_in(kTextDraw, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return x.put32(c.ecx + 4, x.u32(c.ecx + 4) + 1), 0x700000u;
        });
        f.stand_in(kTextSlot, 0, keep);
        // The panel: busy for `settle` control steps after it opens.
        f.stand_in(kPanelSlot, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (settle > 0) --settle;
            x.put8(c.ecx + kBusy, settle > 0 ? 1 : 0);
            return 0u;
        });
        f.stand_in(0x48D0C0, 36, [this](TranslatedFixture& x, const PcRaceCall& c) {
            settle = 3;
            x.put8(c.ecx + kBusy, 1);
            x.put32(c.ecx + 0x40, c.args[0]);
            return 0u;
        });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 263u; });
        for (const std::uint32_t a : {0x48CAD0u, 0x48CAE0u})
            f.stand_in(a, 0, [a](TranslatedFixture&, const PcRaceCall& c) {
                platform::pc_answer_st0(c, a == 0x48CAD0u ? 30.0 : 40.0);
                return 0u;
            });
        f.stand_in(0x4ECFB0, 20, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx + 0x18, c.args[1]), 0u; });
        f.stand_in(0x4ED880, 4, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx + 0x1C, c.args[0]), 0u; });
        f.stand_in(0x4ED8A0, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 0x20, c.args[0]), x.put32(c.ecx + 0x24, c.args[1]);
            return 0u;
        });
        // Previous and next selectable item, wrapping.
        for (const std::uint32_t a : {0x4ED250u, 0x4ED2A0u})
            f.stand_in(a, 0, [this, a](TranslatedFixture& x, const PcRaceCall& c) {
                const std::uint32_t n = x.u32(c.ecx + 4);
                std::uint32_t s = x.u32(c.ecx);
                for (std::uint32_t k = 0; k < n; ++k) {
                    s = a == 0x4ED250u ? (s + n - 1) % n : (s + 1) % n;
                    if (x.u32(item(c.ecx, s) + 12) != 0) break;
                }
                x.put32(c.ecx, s);
                return 0u;
            });
        // The bounded copy of the frontend message's text.
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2] && i < 0x1000; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(0x4ED3E0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x710000u; });
        f.stand_in(0x4EDA60, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 4, 0), x.put32(c.ecx + 8, 0);
            return 0u;
        });
    }
};

// Both rigs through one step: the same answer, bytes and outside calls.
struct Pair {
    ListsRig network{Set::network}, bulk{Set::bulk};
    void each(const std::function<void(ListsRig&)>& set_up) { set_up(network), set_up(bulk); }
    std::uint32_t step(const std::string& what, const std::function<std::uint32_t(ListsRig&)>& run) {
        network.f.calls.clear(), bulk.f.calls.clear();
        const std::uint32_t a = run(network), b = run(bulk);
        EXPECT_EQ(a, b) << what;
        EXPECT_TRUE(network.bytes() == bulk.bytes()) << what << ": the bytes differ";
        EXPECT_EQ(network.outside_calls(), bulk.outside_calls()) << what;
        EXPECT_EQ(network.freed, bulk.freed) << what;
        return a;
    }
};

// ---- The course index list -------------------------------------------------------

struct CourseCase {
    const char* name;
    std::uint32_t row, held, action;
    std::uint8_t one, two;  // the variant tables' bytes of the row's index
    std::uint32_t result, selected;
    std::uint8_t flag;
    std::uint32_t choice, second, variant;
};

TEST(NetListsSets, TheCourseIndexListByRowButtonAndTables) {
    constexpr std::uint32_t U = 0xAAAA;
    const CourseCase cases[] = {
        {"row 1 is index 30", 1, 0, 0, 0, 0, 1, 1, 0, 30, 0, 0},
        {"row 59 is index 59", 59, 0, 0, 0, 0, 1, 59, 0, 59, 0, 0},
        {"row 60 is index 60", 60, 0, 0, 0, 0, 1, 60, 0, 60, 0, 0},
        {"button 0x10 below 10", 8, 0x10, 0, 0, 0, 1, 8, 0, 4, 0, 0},
        {"button 0x10 above 29", 39, 0x10, 0, 0, 0, 1, 39, 0, 49, 0, 0},
        {"index 10 takes the alternate mode", 20, 0x10, 0, 0, 0, 1, 20, 1, 10, 10, 1},
        {"the choice table says no", 38, 0x10, 0, 0, 1, 1, 38, 1, 19, 0, 0},
        {"the flag is taken before the move", 38, 0x10, 4, 0, 0, 0, 39, 1, U, U, U},
        {"the label table says no", 38, 0x10, 4, 1, 0, 0, 39, 0, U, U, U},
        {"up on row 0 wraps to 65", 0, 0, 2, 0, 0, 0, 65, 0, U, U, U},
        {"down on row 65 wraps to 0", 65, 0, 4, 0, 0, 0, 0, 0, U, U, U},
        {"back", 5, 0, 1, 0, 0, 2, 5, 0, U, U, U},
        {"left does nothing", 5, 0, 3, 0, 0, 0, 5, 0, U, U, U},
    };
    for (const CourseCase& t : cases) {
        Pair p;
        std::uint32_t screen = 0;
        p.each([&](ListsRig& r) {
            screen = r.make(78056, 0x4E7600);
            std::vector<std::uint8_t> one(20, 0), two(20, 0);
            const std::uint32_t n = t.row >= 60 ? t.row : t.row / 2 + (t.row % 2 ? 30 : 0);
            if (n >= 10 && n <= 29) one[n - 10] = t.one, two[n - 10] = t.two;
            r.variant_tables(one, two);
            r.f.put32(screen + 52, t.row);
            r.f.put32(screen + 4, 83);
            for (const std::uint32_t a : {0x635F34u, 0x635F38u, 0x7D33B0u}) r.f.put32(a, U);
            // The flag neither 0 nor 1, so its store shows whichever it is,
            // and its untouched neighbours filled, so a store beside it shows.
            for (std::uint32_t i = 0x130DC; i < 78056; i += 4) r.f.put32(screen + i, 0xA5A5A5A5);
            r.input = t.action, r.held = t.held;
        });
        const auto diff = test_support::GuestDiff::writable(p.bulk.f.memory);
        const std::uint32_t result = p.step(t.name, [&](ListsRig& r) { return r.slot(screen, 2); });
        EXPECT_EQ(result, t.result) << t.name;
        // The flag on every call, the cursor only when it moves, the choice
        // words, the owner's word and the next screen only on accept.
        test_support::GuestWrites wrote;
        wrote.u8(screen + kLabelFlag, t.flag);
        if (t.selected != t.row) wrote.u32(screen + 52, t.selected);
        if (t.result == 1)
            wrote.u32(0x635F34, t.choice).u32(0x635F38, t.second).u32(0x7D33B0, t.variant).u32(kOwner + 4, 3).u32(screen + 4, 28);
        EXPECT_TRUE(diff.wrote(wrote)) << t.name;
    }
}

TEST(NetListsSets, ACourseVariantByteOfTwoFaultsInBothSets) {
    for (const Set set : {Set::network, Set::bulk}) {
        ListsRig r(set);
        const std::uint32_t screen = r.make(78056, 0x4E7600);
        std::vector<std::uint8_t> one(20, 0);
        one[5] = 2;
        r.variant_tables(one, std::vector<std::uint8_t>(20, 0));
        r.f.put32(screen + 52, 30);  // index 15
        try {
            r.slot(screen, 2);
            ADD_FAILURE() << "no fault";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
        }
    }
}

// Row 1 shows index 30, row 59 index 59, row 60 index 60; with the cursor
// on row 40 only the rows inside the band are placed and drawn, and the
// label only while its flag is set.
TEST(NetListsSets, TheCourseIndexListShowsPairedIndicesAndDrawsTheBand) {
    Pair p;
    std::uint32_t screen = 0;
    p.each([&](ListsRig& r) { screen = r.make(78056, 0x4E7600); });
    const auto init = test_support::GuestDiff::writable(p.bulk.f.memory);
    EXPECT_EQ(p.step("init", [&](ListsRig& r) { return r.slot(screen, 1) & 0xFF; }), 1u);
    const TranslatedFixture& f = p.bulk.f;
    const auto row = [&](std::uint32_t i) { return screen + 56 + kRowBytes * i; };
    for (const auto& [rw, index] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 0}, {1, 30}, {2, 1}, {58, 29}, {59, 59}, {60, 60}, {65, 65}})
        EXPECT_EQ(f.u32(row(rw) + 0x10), kNames + 16 * index) << "row " << rw;
    // Each row marked by its init, texted in font 9 and white from its
    // index's name, placed at (75, 16 i + 40) and layered 8 + i / 5; the
    // label likewise in font 0 (as the constructor left it) and blue, at
    // (285, 40) on layer 10; the cursor 0 as constructed. Nothing else.
    test_support::GuestWrites wrote;
    const auto widget = [&](std::uint32_t w, std::uint32_t font, std::uint32_t colour, std::uint32_t arg, float x, float y,
                            std::uint32_t layer) {
        wrote.u32(w + 8, 1).u32(w + 0x474, colour).u32(w + 0x10, arg);
        if (font != 0) wrote.u32(w + 0x450, font);
        wrote.f32(w + 0x34, x).f32(w + 0x38, y).u32(w + 0x454, layer);
    };
    for (std::uint32_t i = 0; i < 66; ++i) {
        const std::uint32_t index = i >= 60 ? i : i / 2 + (i % 2 ? 30 : 0);
        widget(row(i), 9, 0xFFFFFFFF, kNames + 16 * index, 75.0f, 16.0f * static_cast<float>(i) + 40.0f, 8 + i / 5);
    }
    widget(screen + kLabel, 0, 0xFF0000FF, 0x5CDF54, 285.0f, 40.0f, 10);
    EXPECT_TRUE(init.wrote(wrote));
    for (const std::uint8_t flag : {0, 1}) {
        p.each([&](ListsRig& r) {
            r.f.put32(screen + 52, 40);
            r.f.put8(screen + kLabelFlag, flag);
            for (std::uint32_t i = 0; i < 66; ++i) r.f.put32(row(i) + 4, 0);
            r.f.put32(screen + kLabel + 4, 0);
        });
        const auto diff = test_support::GuestDiff::writable(p.bulk.f.memory);
        p.step("display", [&](ListsRig& r) { return r.slot(screen, 3); });
        // trunc(40 - 640) = -600: row i at 16 i - 600, drawn above -16 and
        // not below 460: rows 37 to 65, each placed (x 75 as init left it),
        // coloured (the cursor's row lit) and drawn once; a row outside the
        // band is not moved. The label drawn with its flag. The second pass
        // places and colours the rows as the first left them.
        test_support::GuestWrites wrote;
        for (std::uint32_t i = 37; i < 66; ++i) {
            wrote.u32(row(i) + 4, 1);
            if (flag == 0) {
                wrote.f32(row(i) + 0x38, 16.0f * static_cast<float>(i) - 600.0f);
                wrote.u32(row(i) + 0x474, i == 40 ? 0xFF80FFFFu : 0xFF808080u);
            }
        }
        if (flag != 0) wrote.u32(screen + kLabel + 4, 1);
        EXPECT_TRUE(diff.wrote(wrote)) << "flag " << int(flag);
        EXPECT_EQ(f.u32(row(40) + 0x38), bits(40.0f));
    }
}

// ---- The car model list ----------------------------------------------------------

TEST(NetListsSets, TheCarModelListByAction) {
    const struct {
        const char* name;
        std::uint32_t row, action, result, selected;
        std::uint8_t model;
        std::uint32_t follow, word;
    } cases[] = {
        {"accept on row 17", 17, 0, 5, 17, 17, 3, 0xFFFFFF3Fu | 0x20u},
        {"up on row 0 wraps to 29", 0, 2, 0, 29, 0xEE, 0, 0xFFFFFF1Fu},
        {"down on row 29 wraps to 0", 29, 4, 0, 0, 0xEE, 0, 0xFFFFFF1Fu},
        {"back", 3, 1, 2, 3, 0xEE, 0, 0xFFFFFF1Fu},
        {"right does nothing", 3, 5, 0, 3, 0xEE, 0, 0xFFFFFF1Fu},
    };
    for (const auto& t : cases) {
        Pair p;
        std::uint32_t screen = 0;
        p.each([&](ListsRig& r) {
            screen = r.make(34984, 0x4E7A90);
            r.f.put32(screen + 52, t.row);
            r.f.put32(screen + 4, 83);
            // The model byte's neighbours filled, so a store wider than it shows.
            for (std::uint32_t a = 0x655B54; a < 0x655B60; a += 4) r.f.put32(a, 0xA5A5A5A5);
            r.f.put8(0x655B59, 0xEE);
            r.f.put32(kOwner + 524, 0xFFFFFF1Fu);
            r.input = t.action;
        });
        const auto diff = test_support::GuestDiff::writable(p.bulk.f.memory);
        EXPECT_EQ(p.step(t.name, [&](ListsRig& r) { return r.slot(screen, 2); }), t.result) << t.name;
        // The cursor when it moves; the model byte and the owner's two words
        // on accept; nothing else, the next screen id (+0x04) included.
        test_support::GuestWrites wrote;
        if (t.selected != t.row) wrote.u32(screen + 52, t.selected);
        if (t.result == 5) wrote.u8(0x655B59, t.model).u32(kOwner + 4, t.follow).u32(kOwner + 524, t.word);
        EXPECT_TRUE(diff.wrote(wrote)) << t.name;
    }
}

// Far rows are still placed and drawn: with the cursor on row 29, row 0
// lies 29 steps above the list top.
TEST(NetListsSets, TheCarModelListDrawsEveryRow) {
    Pair p;
    std::uint32_t screen = 0;
    p.each([&](ListsRig& r) { screen = r.make(34984, 0x4E7A90); });
    // The init: each row marked, texted white from its model's name (font
    // 0, as constructed), placed at (75, 14.5 i + 60) and layered 8 + i / 5;
    // the cursor 0 as constructed. Nothing else.
    const auto init = test_support::GuestDiff::writable(p.bulk.f.memory);
    EXPECT_EQ(p.step("init", [&](ListsRig& r) { return r.slot(screen, 1) & 0xFF; }), 1u);
    {
        test_support::GuestWrites wrote;
        for (std::uint32_t i = 0; i < 30; ++i) {
            const std::uint32_t w = screen + 56 + kRowBytes * i;
            wrote.u32(w + 8, 1).u32(w + 0x474, 0xFFFFFFFF).u32(w + 0x10, kNames + 0x800 + 16 * i);
            wrote.f32(w + 0x34, 75.0f).f32(w + 0x38, static_cast<float>(i) * 14.5f + 60.0f).u32(w + 0x454, 8 + i / 5);
        }
        EXPECT_TRUE(init.wrote(wrote));
    }
    p.each([&](ListsRig& r) { r.f.put32(screen + 52, 29); });
    const auto diff = test_support::GuestDiff::writable(p.bulk.f.memory);
    p.step("display", [&](ListsRig& r) { return r.slot(screen, 3); });
    const auto row = [&](std::uint32_t i) { return screen + 56 + kRowBytes * i; };
    // trunc(60 - 29 x 14.5) = -360: every row placed at 14.5 i - 360 (x 75
    // as init left it), coloured (row 29, the cursor's, lit) and drawn
    // once; nothing else.
    test_support::GuestWrites wrote;
    for (std::uint32_t i = 0; i < 30; ++i) {
        wrote.f32(row(i) + 0x38, static_cast<float>(i) * 14.5f - 360.0f);
        wrote.u32(row(i) + 0x474, i == 29 ? 0xFF80FFFFu : 0xFF808080u).u32(row(i) + 4, 1);
    }
    EXPECT_TRUE(diff.wrote(wrote));
}

// ---- The room player menu --------------------------------------------------------

struct Menu {
    Pair p;
    std::uint32_t screen = 0;
    Menu(std::uint32_t row, bool session, std::uint8_t byte7) {
        p.each([&](ListsRig& r) {
            screen = r.make(4908, 0x4E7D60);
            r.f.put32(kPickedRow, row);
            r.f.put32(0x7D68AC, session ? kSession : 0);
            r.f.put8(kSession + 7, byte7);
        });
        EXPECT_EQ(p.step("init", [&](ListsRig& r) { return r.slot(screen, 1) & 0xFF; }), 1u);
    }
    bool shown(std::uint32_t n) const {
        const std::uint32_t it = p.bulk.item(screen + kMenuList, n);
        return it != 0 && p.bulk.f.u32(it + 8) != 0;
    }
    std::uint32_t control(std::uint32_t code) {
        p.each([code](ListsRig& r) { r.input = code; });
        return p.step("control", [&](ListsRig& r) { return r.slot(screen, 2); });
    }
    void settle() {
        while (p.bulk.f.u8(screen + kMenuPanel + kBusy) != 0) control(12);
    }
    std::uint32_t cursor() const { return p.bulk.f.u32(screen + kMenuList); }
    void record_byte(std::uint32_t row, std::uint8_t v) {
        p.each([&](ListsRig& r) { r.f.put8(kRoomRecords + 184 * row + 6, v); });
    }
};

TEST(NetListsSets, TheRoomPlayerMenuOffersItsItemsBySessionAndRow) {
    const struct {
        const char* name;
        std::uint32_t row;
        bool session;
        std::uint8_t byte7;
        bool one;
    } cases[] = {
        {"no session, the first entry", 0, false, 0, false},
        {"no session, entry 3", 3, false, 0, true},
        {"a session whose byte +7 is 0", 3, true, 0, false},
        {"a session whose byte +7 is set", 3, true, 1, true},
    };
    for (const auto& t : cases) {
        Menu m(t.row, t.session, t.byte7);
        EXPECT_TRUE(m.shown(0)) << t.name;
        EXPECT_EQ(m.shown(1), t.one) << t.name;
        EXPECT_FALSE(m.shown(2)) << t.name;
        EXPECT_EQ(m.p.bulk.f.u8(m.screen + 0x34), 0u) << t.name;
    }
}

TEST(NetListsSets, TheRoomPlayerMenuFollowsItemTwoAndAcceptsOnTheNextIdleCall) {
    Menu m(3, false, 0);
    EXPECT_EQ(m.control(12), 0u) << "the panel still moving";
    m.record_byte(3, 1);
    m.settle();
    EXPECT_TRUE(m.shown(2)) << "item 2 shown once the record's byte is set";
    m.p.each([&](ListsRig& r) { r.f.put32(m.screen + kMenuList, 2); });
    m.record_byte(3, 0);
    m.control(12);
    EXPECT_FALSE(m.shown(2));
    EXPECT_EQ(m.cursor(), 1u) << "the cursor moves to item 1, which is shown";
    EXPECT_EQ(m.control(4), 0u);
    EXPECT_EQ(m.cursor(), 0u) << "down wraps past the hidden item 2";
    EXPECT_EQ(m.p.bulk.f.u32(m.screen + 0x78), 0u);
    // Accept on item 0: 0 now, 1 on the next idle call, next screen 21.
    EXPECT_EQ(m.control(0), 0u);
    EXPECT_EQ(m.p.bulk.f.u32(m.screen + 4), 21u);
    m.p.each([&](ListsRig& r) { r.settle = 3; });
    EXPECT_EQ(m.control(12), 0u) << "the panel busy again";
    m.settle();
    // The settle loop's last call served the pending result; accept on 1.
    m.p.each([&](ListsRig& r) { r.f.put32(m.screen + kMenuList, 1); });
    EXPECT_EQ(m.control(0), 4u);
    EXPECT_EQ(m.p.bulk.f.u32(m.screen + 4), 46u);
    EXPECT_EQ(m.control(1), 2u);
    EXPECT_EQ(m.control(3), 0u);
}

TEST(NetListsSets, TheRoomPlayerMenuPendingResultIsServedOnce) {
    Menu m(3, false, 0);
    m.settle();
    // Accept on item 0: the next screen 21, the pending result 1 and the
    // leave armed; nothing else (the panel idle, the cursor where it was).
    auto diff = test_support::GuestDiff::writable(m.p.bulk.f.memory);
    EXPECT_EQ(m.control(0), 0u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(m.screen + 4, 21).u8(m.screen + 0x34, 1).u32(m.screen + 0x38, 1)));
    diff = test_support::GuestDiff::writable(m.p.bulk.f.memory);
    EXPECT_EQ(m.control(12), 1u) << "the pending result on the next idle call";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(m.screen + 0x34, 0))) << "the leave served";
    diff = test_support::GuestDiff::writable(m.p.bulk.f.memory);
    EXPECT_EQ(m.control(12), 0u) << "and only once";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// A list of fewer than three items has no item 2: the step changes nothing
// and reads nothing at the low guest addresses a missing item would give.
TEST(NetListsSets, TheRoomPlayerMenuWithoutItemTwoChangesNothing) {
    for (const std::uint32_t items : {0u, 1u, 2u}) {
        Menu m(3, false, 0);
        m.settle();
        m.p.each([&](ListsRig& r) {
            const std::uint32_t list = m.screen + kMenuList;
            if (items == 0) r.f.put32(list + 8, 0);
            else r.f.put32(r.item(list, items - 1) + 372, 0);
            r.f.put32(list + 4, items);
            r.f.put32(list, 2);
            r.f.put8(kRoomRecords + 184 * 3 + 6, 0);
        });
        const auto before = m.p.bulk.bytes();
        EXPECT_EQ(m.control(12), 0u) << items;
        EXPECT_TRUE(m.p.bulk.bytes() == before) << items << " items: something changed";
        m.record_byte(3, 1);
        EXPECT_EQ(m.control(12), 0u) << items;
        EXPECT_EQ(m.cursor(), 2u) << items;
    }
}

// ---- Deleting through slot 0 ----------------------------------------------------

TEST(NetListsSets, TheScreensDeletedThroughSlotZeroFreeOnlyWithBitZero) {
    // The members each screen's destructor takes down, every one left with
    // the frontend base's table: the course list's 66 rows and its label
    // (1,164 bytes apart from +0x38), the model list's 30 rows, the menu's
    // panel and its four text widgets.
    const struct {
        std::uint32_t bytes, ctor;
        std::uint32_t first, widgets;
        bool panel;
    } screens[] = {{78056, 0x4E7600, 0x38, 67, false}, {34984, 0x4E7A90, 0x38, 30, false},
                   {4908, 0x4E7D60, 0xC4, 4, true}};
    for (const auto& s : screens)
        for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
            Pair p;
            std::uint32_t screen = 0;
            p.each([&](ListsRig& r) { screen = r.make(s.bytes, s.ctor); });
            const auto label = ::testing::Message() << std::hex << s.ctor << " flags " << flags;
            const auto diff = test_support::GuestDiff::writable(p.bulk.f.memory);
            EXPECT_EQ(p.step("delete", [&](ListsRig& r) { return r.slot(screen, 0, {flags}); }), screen) << label;
            // Freed or not, the screen's bytes but these stay (the heap keeps
            // a freed block's).
            test_support::GuestWrites wrote;
            wrote.u32(screen, kBaseTable);
            for (std::uint32_t i = 0; i < s.widgets; ++i) wrote.u32(screen + s.first + kRowBytes * i, kBaseTable);
            if (s.panel) wrote.u32(screen + kMenuPanel, kBaseTable);
            EXPECT_TRUE(diff.wrote(wrote)) << label;
            EXPECT_EQ(p.bulk.freed, (flags & 1 ? std::vector<std::uint32_t>{screen} : std::vector<std::uint32_t>{}))
                << label;
        }
}

// The request select screen deleted by the bulk set through its class
// table: the suspend resets every resource, then the members go in the
// reverse order of their construction; freed once with bit 0.
TEST(NetListsSets, TheRequestSelectScreenDeletedThroughItsClassTable) {
    std::vector<std::uint32_t> members;
    for (std::uint32_t at : {60u, 220u, 380u, 540u}) members.push_back(at);
    const std::pair<std::uint32_t, std::uint32_t> arrays[] = {{700, 4}, {1340, 4}, {1980, 4}, {2620, 15}, {5020, 15}};
    for (const auto& [at, n] : arrays)
        for (std::uint32_t i = 0; i < n; ++i) members.push_back(at + 160 * i);
    for (std::uint32_t at : {7420u, 7580u, 7740u, 7900u}) members.push_back(at);
    for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
        ListsRig r(Set::bulk);
        const std::uint32_t screen = r.f.bump(9224);
        r.f.put32(screen, kRequestTable);
        r.f.put32(screen + 8, 60);
        r.f.put32(screen + 8060, kTextVtable);
        const std::uint32_t chain = r.f.u32(kTib);
        const auto diff = test_support::GuestDiff::writable(r.f.memory);
        const auto result = r.f.run(r.f.u32(r.f.u32(screen)), screen, {flags});
        // The frontend base's table over the screen's and the text widget's
        // (freed or not: the heap keeps a freed block's bytes); the
        // resources' resets are the runtime's and write nothing here.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(screen, kBaseTable).u32(screen + 8060, kBaseTable)));
        EXPECT_EQ(result.eax, screen);
        EXPECT_EQ(result.removed, 4u);
        EXPECT_EQ(r.f.u32(screen), kBaseTable) << "the frontend base's table afterwards";
        EXPECT_EQ(r.f.u32(kTib), chain) << "the frame unlinked";
        EXPECT_EQ(r.freed, (flags & 1 ? std::vector<std::uint32_t>{screen} : std::vector<std::uint32_t>{})) << flags;
        // Each resource twice: by the suspend, then as a member, last first.
        ASSERT_EQ(r.resets.size(), 2 * members.size()) << flags;
        std::vector<std::uint32_t> by_suspend(r.resets.begin(), r.resets.begin() + members.size());
        std::vector<std::uint32_t> as_members(r.resets.begin() + members.size(), r.resets.end());
        std::vector<std::uint32_t> want;
        for (auto it = members.rbegin(); it != members.rend(); ++it) want.push_back(screen + *it);
        EXPECT_EQ(as_members, want) << flags;
        std::sort(by_suspend.begin(), by_suspend.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(by_suspend, want) << flags;
        // The text widget goes before the resources: its base's table.
        EXPECT_EQ(r.f.u32(screen + 8060), kBaseTable);
    }
}

// The frontend runtime's return to the root screens (the bulk set's own
// routine) suspends the stacked request select screen and deletes it
// through slot 0 with flags 1: freed once, the suspend's fifty resets, then
// the destructor's suspend and the members', and the base's table left.
TEST(NetListsSets, TheBulkRuntimeDeletesAStackedRequestSelectScreen) {
    constexpr std::uint32_t kRuntime = kRecords + 0x4800, kStack = 0x284, kDepth = 0x484;
    ListsRig r(Set::bulk);
    r.f.block(kRuntime, 0x1000);
    r.f.block(0x7B1500, 0x400);  // the kind table's copy
    std::vector<std::uint32_t> created;
    r.f.stand_in(0x443EB0, 4, [&created](TranslatedFixture&, const PcRaceCall& c) {
        return created.push_back(c.args[0]), 0u;  // no root screen made
    });
    for (const std::uint32_t a : {0x442E70u, 0x446FC0u}) r.f.stand_in(a, 0);
    const std::uint32_t screen = r.f.bump(9224);
    r.f.put32(screen, kRequestTable);
    r.f.put32(screen + 8, 60);
    r.f.put32(screen + 8060, kTextVtable);
    r.f.put32(kRuntime + kStack, screen);
    r.f.put32(kRuntime + kDepth, 1);
    r.f.run(0x444B20, kRuntime, {1, 1, 0});
    EXPECT_EQ(r.freed, std::vector<std::uint32_t>{screen}) << "freed once";
    EXPECT_EQ(r.f.u32(screen), kBaseTable);
    EXPECT_EQ(r.resets.size(), 3u * 50u) << "the runtime's suspend, the destructor's, the members";
    EXPECT_EQ(r.resets.back(), screen + 60) << "the first member last";
    EXPECT_EQ(created, (std::vector<std::uint32_t>{0, 1, 6}));
}

// ---- Frame by frame ---------------------------------------------------------------

std::uint32_t scripted(std::uint32_t frame) {
    static constexpr std::uint32_t kCodes[] = {12, 4, 4, 2, 12, 4, 3, 5, 2, 2, 2, 12, 4, 4, 4, 4, 1, 12, 0, 12};
    return kCodes[frame % std::size(kCodes)];
}

TEST(NetListsSets, TheBulkSetGivesTheNetworkSetsBytesFrameByFrame) {
    const struct {
        const char* name;
        std::uint32_t bytes, ctor;
    } screens[] = {{"course index list", 78056, 0x4E7600}, {"car model list", 34984, 0x4E7A90},
                   {"room player menu", 4908, 0x4E7D60}};
    for (const auto& s : screens) {
        Pair p;
        std::uint32_t screen = 0;
        p.each([&](ListsRig& r) {
            screen = r.make(s.bytes, s.ctor);
            r.f.put32(kPickedRow, 2);
        });
        EXPECT_TRUE(p.network.bytes() == p.bulk.bytes()) << s.name << ": after construction";
        p.step(std::string(s.name) + " init", [&](ListsRig& r) { return r.slot(screen, 1) & 0xFF; });
        for (std::uint32_t frame = 0; frame < 40; ++frame) {
            const auto label = std::string(s.name) + " frame " + std::to_string(frame);
            p.each([&](ListsRig& r) {
                r.input = scripted(frame);
                r.held = frame % 7 < 3 ? 0x10 : 0;
                r.f.put8(kRoomRecords + 184 * 2 + 6, frame % 10 < 5 ? 1 : 0);
            });
            p.step(label, [&](ListsRig& r) {
                const std::uint32_t answer = r.slot(screen, 2);
                r.slot(screen, 3);
                return answer;
            });
            if (::testing::Test::HasFailure()) return;
        }
        if (s.ctor != 0x4E7A90) p.step(std::string(s.name) + " suspend", [&](ListsRig& r) { return r.slot(screen, 4) & 0xFF; });
        p.step(std::string(s.name) + " delete", [&](ListsRig& r) { return r.slot(screen, 0, {1}); });
        EXPECT_EQ(p.bulk.freed, std::vector<std::uint32_t>{screen}) << s.name;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
